#include "opkgtool.h"
#include "devicepaths.h"
#include "packagelines.h"

#include <QFile>
#include <QRegularExpression>

// The whole output is the list; an empty output is an empty list.
OperationVerdict OpkgTool::judgeList(ToolOutput run) const
{
    const QStringList errors = errorLines(run);
    if (run.exitCode != 0 || !errors.isEmpty())
        return failure(run, errors);
    OperationVerdict verdict = outcome(OperationVerdict::Outcome::Succeeded, run);
    verdict.entries = std::move(run.lines);
    return verdict;
}

// The same without decoding the list: every line is an entry unless the run failed, and only
// the lines that can tell why are read.
OperationVerdict OpkgTool::judgeListLines(PackageLines &lines, ToolOutput run) const
{
    const ToolOutput tail = failedListTail(lines, std::move(run));
    const QStringList errors = errorLines(tail);
    if (tail.exitCode != 0 || !errors.isEmpty()) {
        lines.truncate(0);
        return failure(tail, errors);
    }
    return outcome(OperationVerdict::Outcome::Succeeded, tail);
}

// Exit code 0 also ends a run that did nothing ("is up to date", "No packages removed.", an
// upgrade that prints nothing at all): a run without a line that changed a package changed
// nothing.
OperationVerdict OpkgTool::judgeOperation(Operation, const ToolOutput &run) const
{
    const QStringList errors = errorLines(run);
    // "No packages removed." comes on the output, the reasons on either stream.
    if (run.exitCode != 0 || !errors.isEmpty())
        return failure(run, didNothingLines(run.lines) + errors);
    if (!anyChangeLine(run.lines)) {
        OperationVerdict verdict = outcome(OperationVerdict::Outcome::NothingChanged, run);
        verdict.toolLines = nothingChangedLines(run.lines);
        return verdict;
    }
    OperationVerdict verdict = outcome(OperationVerdict::Outcome::Succeeded, run);
    verdict.keptFiles = keptFiles(run.lines + run.errorLines);
    return verdict;
}

// A source that could not be fetched fails the update with exit 1, though the others were
// updated.
OperationVerdict OpkgTool::judgeUpdate(ToolOutput run) const
{
    const QStringList errors = errorLines(run);
    if (run.exitCode != 0 || !errors.isEmpty()) {
        OperationVerdict verdict = failure(run, errors);
        verdict.failedSources = failedSources(run.lines);
        return verdict;
    }
    OperationVerdict verdict = outcome(OperationVerdict::Outcome::Succeeded, run);
    verdict.entries = std::move(run.lines);
    return verdict;
}

QStringList OpkgTool::sourceFiles() const
{
    return presentFiles(DevicePaths::opkgConfigFile(), DevicePaths::opkgConfigDir());
}

// The configuration may move the lists ("lists_dir ext /opt/var/opkg-lists", or "option
// lists_dir PATH"); the last such line counts, as the tool reads them in order.
QStringList OpkgTool::packageListFiles() const
{
    static const QRegularExpression listsDir(
        QStringLiteral("^\\s*(?:lists_dir\\s+\\S+|option\\s+lists_dir)\\s+(\\S+)"));
    QString dir = DevicePaths::opkgDatabase() + QStringLiteral("/lists");
    for (const QString &path : sourceFiles()) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        while (!file.atEnd()) {
            const QRegularExpressionMatch match =
                listsDir.match(QString::fromUtf8(file.readLine(4096)));
            if (match.hasMatch())
                dir = DevicePaths::onDevice(match.captured(1));
        }
    }
    return listFilesIn(dir);
}

QString OpkgTool::statusFile() const
{
    return DevicePaths::opkgDatabase() + QStringLiteral("/status");
}
