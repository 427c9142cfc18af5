#pragma once

#include "opkgtool.h"

// OpenWrt's opkg: errors are collected on the error stream at its end, after "Collected errors:";
// it cannot upgrade all packages in one run.
class OpenWrtOpkg : public OpkgTool
{
public:
    explicit OpenWrtOpkg(const QString &versionLine) : OpkgTool(versionLine) {}

    QString name() const override;
    bool listsUpgradableFirst() const override { return true; }

protected:
    QStringList errorLines(const ToolOutput &run) const override;
};
