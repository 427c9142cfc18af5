/*
 * Names the tool and takes its error lines from the error stream.
 */
#include "openwrtopkg.h"

QString OpenWrtOpkg::name() const
{
    return QStringLiteral("OpenWrt's opkg");
}

QStringList OpenWrtOpkg::errorLines(const ToolOutput &run) const
{
    return withoutConffileNotices(collectedErrors(run.errorLines));
}
