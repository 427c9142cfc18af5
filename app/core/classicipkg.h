#pragma once

#include "packagetool.h"

// The classic ipkg (0.99): a run is done when "Successfully terminated." is its output's last
// line and it exits 0; errors are collected on the output after that line. It asks about a
// changed configuration file on standard input unless told to take the defaults.
class ClassicIpkg : public PackageTool
{
public:
    explicit ClassicIpkg(const QString &versionLine) : PackageTool(versionLine) {}

    QString name() const override;
    QStringList operationArguments(Operation operation, const QStringList &names) const override;
    OperationVerdict judgeList(ToolOutput run) const override;
    OperationVerdict judgeListLines(PackageLines &lines, ToolOutput run) const override;
    OperationVerdict judgeOperation(Operation operation, const ToolOutput &run) const override;
    OperationVerdict judgeUpdate(ToolOutput run) const override;
    QStringList sourceFiles() const override;
    QString sourcesPlace() const override { return QStringLiteral("/opt/etc/ipkg"); }
    QStringList packageListFiles() const override;
    QString statusFile() const override;

    // The lines of an install, remove or upgrade that did not do what was asked although the
    // completion line follows them and the exit code is 0, trimmed.
    static QStringList refusalLines(const QStringList &lines);
    // The output's lines before its last completion line; false, the lines left as they are,
    // when there is none.
    static bool cutAtCompletionLine(QStringList &lines);
    using PackageTool::nothingChangedLines;
    // Whether the completion line is the output's last line that is not blank.
    static bool completionLineLast(const QStringList &lines);

protected:
    QString dryRunOption() const override;
};
