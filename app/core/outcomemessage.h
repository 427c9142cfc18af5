#pragma once

#include "boxwords.h"
#include "operationverdict.h"
#include "packageoperation.h"
#include "sourcefiles.h"

#include <QString>
#include <QStringList>

// The words of a run's outcome: what its box says (icon, title, text, the tool's own lines
// quoted, the notes) and the lines that the program adds to the pane. The window only shows
// them.
class OutcomeMessage
{
public:
    // The tool's lines that a box quotes at most. Each is quoted whole and wraps in the box;
    // only a line longer than the pane's cut is cut, where the pane cuts it.
    static constexpr int quotedLines = 8;

    static BoxWords forOperation(PackageOperation operation, const OperationVerdict &verdict);
    // Empty for an update that succeeded: its reload and the pane say so. SOURCES are the
    // configured ones, which name a source that could not be fetched and count them.
    static BoxWords forUpdate(const OperationVerdict &verdict,
                              const QList<SourceFiles::Source> &sources = {});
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
    // lines dropped, at most quotedLines. A sentence whose only content is advice about the
    // tool's own command-line options ("You can force removal of this package with
    // -force-depends.") is left out: a pen user has no command line. It stays in the pane.
    static QStringList quoted(const QStringList &toolLines);
    // The names of the sources whose lists an update could not fetch (as the tool printed the
    // addresses), from the configured SOURCES; an address no source has stays as it is.
    static QStringList failedSourceNames(const OperationVerdict &verdict,
                                         const QList<SourceFiles::Source> &sources);

private:
    // The part of a failure box that tells why, in the tool's words.
    static QString toolSaid(const OperationVerdict &verdict);
};
