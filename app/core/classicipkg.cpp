#include "classicipkg.h"

#include "devicepaths.h"
#include "packagelines.h"
#include "toolphrases.h"

#include <QRegularExpression>

namespace {

// Given before the command of every run that may change packages: the tool then never asks
// about a changed configuration file, keeps the installed one (the question's default) and
// so cannot wait for an answer that never comes.
const QString forceDefaults = QStringLiteral("--force-defaults");

} // namespace

QString ClassicIpkg::name() const
{
    return QStringLiteral("the classic ipkg");
}

QStringList ClassicIpkg::operationArguments(Operation operation, const QStringList &names) const
{
    return QStringList{forceDefaults} + PackageTool::operationArguments(operation, names);
}

// The spelling of its own usage text.
QString ClassicIpkg::dryRunOption() const
{
    return QStringLiteral("-noaction");
}

bool ClassicIpkg::cutAtCompletionLine(QStringList &lines)
{
    for (qsizetype at = lines.size() - 1; at >= 0; --at) {
        if (isCompletionLine(lines.at(at))) {
            lines.resize(at);
            return true;
        }
    }
    return false;
}

bool ClassicIpkg::completionLineLast(const QStringList &lines)
{
    for (auto line = lines.crbegin(); line != lines.crend(); ++line) {
        if (!line->trimmed().isEmpty())
            return isCompletionLine(*line);
    }
    return false;
}

QStringList ClassicIpkg::refusalLines(const QStringList &lines)
{
    return ToolPhrases::refusalLines(lines);
}

// The list is every line before the last completion line; the exit code says little.
OperationVerdict ClassicIpkg::judgeList(ToolOutput run) const
{
    QStringList entries = std::move(run.lines);
    if (!cutAtCompletionLine(entries)) {
        run.lines = std::move(entries);
        return failure(run, collectedErrors(run.lines));
    }
    OperationVerdict verdict = outcome(OperationVerdict::Outcome::Succeeded, run);
    verdict.entries = std::move(entries);
    return verdict;
}

// A list with its completion line needs no other line read. One without it failed, and its
// verdict reads no line before the last "Collected errors:" line, or when there is none, before
// the last line that is not blank: only those lines are decoded, and only as far as the
// message about them can quote them.
OperationVerdict ClassicIpkg::judgeListLines(PackageLines &lines, ToolOutput run) const
{
    const int completion = lines.lastCompletionLine();
    if (completion >= 0) {
        lines.truncate(completion);
        return outcome(OperationVerdict::Outcome::Succeeded, run);
    }
    const ToolOutput tail = failedListTail(lines, std::move(run));
    lines.truncate(0);
    return failure(tail, collectedErrors(tail.lines));
}

// Done needs the completion line last, exit code 0 and no line that refuses; the tool prints
// the completion line and exits 0 after it refused a remove or found nothing to do, so those
// lines count as well.
OperationVerdict ClassicIpkg::judgeOperation(Operation, const ToolOutput &run) const
{
    const QStringList refused = refusalLines(run.lines);
    if (!completionLineLast(run.lines) || run.exitCode != 0 || !refused.isEmpty()) {
        const QStringList collected = collectedErrors(run.lines);
        QStringList said = collected.isEmpty() ? refused : collected;
        // A line that says nothing was done tells as much as the errors do.
        for (const QString &line : didNothingLines(run.lines)) {
            if (!said.contains(line))
                said.prepend(line);
        }
        return failure(run, said);
    }
    const QStringList nothing = nothingChangedLines(run.lines);
    if (!nothing.isEmpty() && !anyChangeLine(run.lines)) {
        OperationVerdict verdict = outcome(OperationVerdict::Outcome::NothingChanged, run);
        verdict.toolLines = nothing;
        return verdict;
    }
    return outcome(OperationVerdict::Outcome::Succeeded, run);
}

// An update counts as done with the completion line anywhere in its output, whatever follows
// it and whatever the exit code.
OperationVerdict ClassicIpkg::judgeUpdate(ToolOutput run) const
{
    QStringList entries = std::move(run.lines);
    if (!cutAtCompletionLine(entries)) {
        run.lines = std::move(entries);
        OperationVerdict verdict = failure(run, collectedErrors(run.lines));
        verdict.failedSources = failedSources(run.lines);
        return verdict;
    }
    OperationVerdict verdict = outcome(OperationVerdict::Outcome::Succeeded, run);
    verdict.entries = std::move(entries);
    return verdict;
}

QStringList ClassicIpkg::sourceFiles() const
{
    return presentFiles(DevicePaths::ipkgConfigFile(), DevicePaths::ipkgConfigDir());
}

QStringList ClassicIpkg::packageListFiles() const
{
    return listFilesIn(DevicePaths::ipkgDatabase() + QStringLiteral("/lists"));
}

QString ClassicIpkg::statusFile() const
{
    return DevicePaths::ipkgDatabase() + QStringLiteral("/status");
}
