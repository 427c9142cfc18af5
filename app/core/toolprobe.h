#pragma once

#include "packagetool.h"
#include "tooloutput.h"

#include <QString>
#include <QStringList>

#include <memory>

// Which tool the device has: the one short run that tells the tools apart, and the dialect
// that its answer names. A probe that failed, or an answer that names no known tool, gives the
// unknown tool.
class ToolProbe
{
public:
    static QStringList probeArguments();
    static std::unique_ptr<PackageTool> recognise(const ToolOutput &probe);
    static std::unique_ptr<PackageTool> unrecognised(const QString &answer = QString());
    // A probe that runs longer than this is stopped and its tool taken as unknown.
    static int probeTimeLimit();
    static void setProbeTimeLimitForTesting(int ms); // 0 restores
};
