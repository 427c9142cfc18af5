/*
 * Judges a run by looking for failure first and sorting only what is left into changed or
 * unchanged. The judging methods share errorLines(), which draws on both streams, and each fails a
 * run on a nonzero exit code or on a single line found there. A list or an update that passes has
 * its output cut at the completion line, and what remains are its entries.
 */
#include "unknowntool.h"
#include "classicipkg.h"
#include "devicepaths.h"
#include "packagelines.h"

QStringList UnknownTool::operationArguments(Operation operation, const QStringList &names) const
{
    return QStringList{QStringLiteral("--force-defaults")} +
           PackageTool::operationArguments(operation, names);
}

QStringList UnknownTool::errorLines(const ToolOutput &run)
{
    QStringList errors = collectedErrors(run.lines);
    const QStringList errorStream = collectedErrors(run.errorLines);
    // starLines() is asked about the error stream alone, and only when collectedErrors() finds
    // nothing there.
    errors += errorStream.isEmpty() ? starLines(run.errorLines) : errorStream;
    // Filtering comes last, so a run whose only findings are such notices ends with an empty list
    // and can still pass.
    return withoutConffileNotices(errors);
}

QStringList UnknownTool::entries(QStringList lines)
{
    ClassicIpkg::cutAtCompletionLine(lines);
    return lines;
}

OperationVerdict UnknownTool::judgeList(ToolOutput run) const
{
    const QStringList errors = errorLines(run);
    if (run.exitCode != 0 || !errors.isEmpty())
        return failure(run, errors);
    // The verdict is made before the lines are moved out, since outcome() is given the whole run.
    OperationVerdict verdict = outcome(OperationVerdict::Outcome::Succeeded, run);
    verdict.entries = entries(std::move(run.lines));
    return verdict;
}

// The same without decoding the list, as the known tools judge theirs: only the lines that can
// tell why it failed are read, and a completion line is looked for from the end.
OperationVerdict UnknownTool::judgeListLines(PackageLines &lines, ToolOutput run) const
{
    const ToolOutput tail = failedListTail(lines, std::move(run));
    const QStringList errors = errorLines(tail);
    if (tail.exitCode != 0 || !errors.isEmpty()) {
        // A failed list leaves the caller no lines to take for packages.
        lines.truncate(0);
        return failure(tail, errors);
    }
    const int completion = lines.lastCompletionLine();
    if (completion >= 0)
        lines.truncate(completion);
    return outcome(OperationVerdict::Outcome::Succeeded, tail);
}

OperationVerdict UnknownTool::judgeOperation(Operation, const ToolOutput &run) const
{
    const QStringList errors = errorLines(run);
    const QStringList refused = ClassicIpkg::refusalLines(run.lines);
    // A missing completion line is no failure; one that is present but not last is.
    const bool completionMisplaced =
        std::any_of(run.lines.cbegin(), run.lines.cend(), isCompletionLine) &&
        !ClassicIpkg::completionLineLast(run.lines);
    if (run.exitCode != 0 || !errors.isEmpty() || !refused.isEmpty() || completionMisplaced)
        return failure(run, didNothingLines(run.lines) + (errors.isEmpty() ? refused : errors));
    const QStringList nothing = nothingChangedLines(run.lines);
    // A run that has a change line as well did change something, so it goes on to Succeeded.
    if (!nothing.isEmpty() && !anyChangeLine(run.lines)) {
        OperationVerdict verdict = outcome(OperationVerdict::Outcome::NothingChanged, run);
        verdict.toolLines = nothing;
        return verdict;
    }
    OperationVerdict verdict = outcome(OperationVerdict::Outcome::Succeeded, run);
    verdict.keptFiles = keptFiles(run.lines + run.errorLines);
    return verdict;
}

OperationVerdict UnknownTool::judgeUpdate(ToolOutput run) const
{
    const QStringList errors = errorLines(run);
    if (run.exitCode != 0 || !errors.isEmpty()) {
        OperationVerdict verdict = failure(run, errors);
        verdict.failedSources = failedSources(run.lines);
        return verdict;
    }
    OperationVerdict verdict = outcome(OperationVerdict::Outcome::Succeeded, run);
    verdict.entries = entries(std::move(run.lines));
    return verdict;
}

QStringList UnknownTool::sourceFiles() const
{
    return presentFiles(DevicePaths::ipkgConfigFile(), DevicePaths::ipkgConfigDir()) +
           presentFiles(DevicePaths::opkgConfigFile(), DevicePaths::opkgConfigDir());
}
