#pragma once

#include "packagetool.h"

// What the three lines of opkg share: no completion line and no option before the command
// (they never ask and never read standard input; a changed configuration file is kept and the
// package's copy put beside it as NAME-opkg). A run did what it was asked when it exits 0 with
// no error line; where the error lines are is each line's own (errorLines()).
class OpkgTool : public PackageTool
{
public:
    bool listsUpgradable() const override { return true; }
    OperationVerdict judgeList(ToolOutput run) const override;
    OperationVerdict judgeListLines(PackageLines &lines, ToolOutput run) const override;
    OperationVerdict judgeOperation(Operation operation, const ToolOutput &run) const override;
    OperationVerdict judgeUpdate(ToolOutput run) const override;
    QStringList sourceFiles() const override;
    QString sourcesPlace() const override { return QStringLiteral("/opt/etc/opkg"); }
    QStringList packageListFiles() const override;
    QString statusFile() const override;

protected:
    explicit OpkgTool(const QString &versionLine) : PackageTool(versionLine) {}

    // The run's error lines, the notice of a kept configuration file left out.
    virtual QStringList errorLines(const ToolOutput &run) const = 0;
};
