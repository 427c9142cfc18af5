#pragma once

#include "packagetool.h"

// A tool that did not say which it is: judged by the most cautious rules of all the known
// ones. A run did what it was asked only when it exits 0, prints no error line in any known
// form, and, where it prints the completion line, prints it last. It is told to take the
// defaults, as the classic tool must be: an opkg refuses that option and does nothing, which
// is reported, whereas a classic tool without it could wait forever for an answer. Its trial
// run is "--noaction" before those same arguments: opkg's spelling, in the two-dash form in
// which the classic tool is given "--force-defaults" too. An opkg then refuses the trial as it
// would refuse the real run, and the question says so.
class UnknownTool : public PackageTool
{
public:
    explicit UnknownTool(const QString &answer) : PackageTool(answer) {}

    QString name() const override { return QString(); }
    QStringList operationArguments(Operation operation, const QStringList &names) const override;
    OperationVerdict judgeList(ToolOutput run) const override;
    OperationVerdict judgeListLines(PackageLines &lines, ToolOutput run) const override;
    OperationVerdict judgeOperation(Operation operation, const ToolOutput &run) const override;
    OperationVerdict judgeUpdate(ToolOutput run) const override;
    // What either kind of tool reads.
    QStringList sourceFiles() const override;
    QString sourcesPlace() const override
    {
        return QStringLiteral("/opt/etc/ipkg or /opt/etc/opkg");
    }

private:
    static QStringList errorLines(const ToolOutput &run);
    // The output before its last completion line, or all of it when there is none.
    static QStringList entries(QStringList lines);
};
