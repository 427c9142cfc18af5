#include "opkg04.h"

QString Opkg04::name() const
{
    return QStringLiteral("opkg 0.4");
}

// The notice of a kept configuration file comes on the output, as two plain lines.
QStringList Opkg04::errorLines(const ToolOutput &run) const
{
    return withoutConffileNotices(starLines(run.errorLines));
}
