#pragma once

#include "opkgtool.h"

// opkg 0.4: errors go to the error stream at once, each line beginning " * ", with no heading.
class Opkg04 : public OpkgTool
{
public:
    explicit Opkg04(const QString &versionLine) : OpkgTool(versionLine) {}

    QString name() const override;

protected:
    QStringList errorLines(const ToolOutput &run) const override;
};
