/*
 * Names the tool and finds its errors in standard output.
 */
#include "opkg01.h"

QString Opkg01::name() const
{
    return QStringLiteral("opkg 0.1");
}

QStringList Opkg01::errorLines(const ToolOutput &run) const
{
    return withoutConffileNotices(collectedErrors(run.lines));
}
