#pragma once

#include "boxwords.h"
#include "operationverdict.h"
#include "packageoperation.h"

#include <QString>
#include <QStringList>

// The words of a run's outcome: what its box says (icon, title, text, the tool's own lines
// quoted, the notes) and the lines that the program adds to the pane. The window only shows
// them.
class OutcomeMessage
{
public:
    // The tool's lines that a box quotes at most, and the length each is cut at.
    static constexpr int quotedLines = 5;
    static constexpr int quotedLength = 120;

    static BoxWords forOperation(PackageOperation operation, const OperationVerdict &verdict);
    // Empty for an update that succeeded: its reload and the pane say so.
    static BoxWords forUpdate(const OperationVerdict &verdict);
    // Empty for a list run that succeeded.
    static BoxWords forList(const OperationVerdict &verdict);
    static BoxWords nothingSelected(PackageOperation operation);

    // The pane's line on which tool was found, or that none was.
    // NAME is empty for a tool that answered as none of the known ones; VERSIONLINE is its
    // answer to the question which tool it is.
    static QString toolLine(const QString &name, const QString &versionLine);
    // The pane's lines on the sources that an update could not fetch.
    static QStringList failedSourceLines(const OperationVerdict &verdict);
    // The pane's last line after an update, with the number of packages the reloaded list of
    // all packages holds, or without a number (-1) when another list was reloaded.
    static QString listsUpdatedLine(int packages);

    // The tool's lines as a box quotes them: the function names (" * name: ") left out, blank
    // lines dropped, each cut, at most quotedLines.
    static QStringList quoted(const QStringList &toolLines);

private:
    // The part of a failure box that tells why, in the tool's words.
    static QString toolSaid(const OperationVerdict &verdict);
};
