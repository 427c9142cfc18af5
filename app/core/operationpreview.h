#pragma once

#include "commandpreview.h"
#include "packagesizes.h"
#include "packagetool.h"
#include "packageupgrade.h"
#include "tooloutput.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// The trial run before an install, remove or upgrade and the question that follows it. The
// tool is first asked what the command would do without doing it (arguments()); once that run
// has ended, read() tells what it said (CommandPreview's question) and answer() whether the
// real run goes on. The command is held meanwhile, so that the real run gets exactly the
// arguments it would have had without the question (realArguments()).
class OperationPreview
{
public:
    enum class Answer {
        GoOn,        // the user chose to go on: start the real run
        Cancel,      // the user chose not to: nothing changes
        NothingToDo, // the trial found nothing to do, so the real run would change nothing
        Refused,     // the command would be refused: nothing changes
    };

    // NAMES go to the tool. An upgrade of everything (ALL) names none, or the upgradable
    // packages where the tool lists them first; KNOWN are the upgrades known so far, which
    // say what an upgrade brings when the trial run does not name them.
    void begin(PackageTool::Operation operation, const QStringList &names, bool all,
               const QList<PackageUpgrade> &known);

    // The question names NAME instead of the names given to the tool: a package file's
    // package rather than its path. Called after begin(), which forgets it.
    void setShownName(const QString &name) { m_shownName = name; }
    // The sizes of a package that no list holds (a package file's), for the room it needs.
    // Called after begin(), which forgets them.
    void setSizesOf(const QString &name, const PackageSizes::Sizes &sizes)
    {
        m_knownSizes.insert(name, sizes);
    }

    PackageTool::Operation operation() const { return m_operation; }
    QStringList names() const { return m_names; }
    QStringList arguments(const PackageTool &tool) const;
    QStringList realArguments(const PackageTool &tool) const;

    // What the trial run printed, read: its question() is what the user is asked. A trial
    // that crashed has failed, and the question says so.
    CommandPreview read(const ToolOutput &run, bool crashed) const;
    // What the button chosen in that question (an index into its buttons, -1 for none) means.
    static Answer answer(const CommandPreview &trial, int chosenButton);

    // The pane's last line when the user chose not to go on: the trial's lines above it name
    // changes that were not made.
    static QString cancelledLine();
    // The same for a command that would be refused: why, and that nothing changed.
    static QString refusedLine(const CommandPreview &trial);

    // The room that the trial's changes need beside what is free in /opt, from the tool's
    // package lists; none for a remove, or for a trial that names nothing to install.
    RoomCheck room(const CommandPreview &trial, const PackageTool &tool) const;
    // What the trial's lines leave out, from the tool's own files: the room an install or
    // upgrade needs (a change that does not fit is refused), and the installed packages that
    // depend on a package whose removal is refused where the tool does not name them.
    void complete(CommandPreview &trial, const PackageTool &tool) const;

private:
    PackageTool::Operation m_operation = PackageTool::Operation::Install;
    QStringList m_names;
    bool m_all = false;
    QList<PackageUpgrade> m_known;
    QString m_shownName;
    QHash<QString, PackageSizes::Sizes> m_knownSizes;
};
