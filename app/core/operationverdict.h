#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// What a run of the package tool did, as the tool's dialect reads its output (PackageTool):
// whether it did what it was asked, changed nothing, or failed, and the tool's own lines that
// say so. The same for every kind of run: lists, install, remove, upgrade and update.
struct OperationVerdict
{
    enum class Outcome { Succeeded, NothingChanged, Failed };

    // A configuration file that the user had changed and the tool kept, with the package's
    // own version put beside it.
    struct KeptFile
    {
        QString file;       // as the device names it
        QString newDefault; // where the package's version is, as the device names it
        bool operator==(const KeptFile &other) const
        {
            return file == other.file && newDefault == other.newDefault;
        }
    };

    Outcome outcome = Outcome::Failed;
    // Failed: the tool's lines that tell why, as it printed them. NothingChanged: its lines
    // that say so (none when it said nothing at all).
    QStringList toolLines;
    // Failed: toolLines are the tool's own report of what went wrong (its error lines, or a
    // line that says it did nothing), not only the last thing it printed.
    bool explained = false;
    QList<KeptFile> keptFiles;
    // An update: the sources whose package list could not be fetched.
    QStringList failedSources;
    // A list run: its package lines. An update: its lines, which the search works on in the
    // sources mode.
    QStringList entries;
    int exitCode = 0;

    bool succeeded() const { return outcome == Outcome::Succeeded; }

    // Whether a line, trimmed, is one with which the classic tool says that a command did
    // nothing: it found nothing to do ("No packages removed.", "... is up to date.") or
    // refused (ClassicIpkg::refusalLines()).
    static bool saysNothingWasDone(const QString &line);
};
