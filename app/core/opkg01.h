#pragma once

#include "opkgtool.h"

// opkg 0.1: errors are collected on the standard output at its end, after "Collected errors:".
class Opkg01 : public OpkgTool
{
public:
    explicit Opkg01(const QString &versionLine) : OpkgTool(versionLine) {}

    QString name() const override;

protected:
    QStringList errorLines(const ToolOutput &run) const override;
};
