/*
 * Picks the package tool's dialect from what a version run printed. recognise() reduces each
 * stream to its first line with text, matches that against a version pattern, and chooses by tool
 * name, then by the shape of the number. The matched line goes to the dialect's constructor; a
 * failed run or no match ends in unrecognised(). The time limit is held for the whole process and
 * is only reported here, not enforced.
 */
#include "toolprobe.h"

#include "classicipkg.h"
#include "openwrtopkg.h"
#include "opkg01.h"
#include "opkg04.h"
#include "unknowntool.h"

#include <QRegularExpression>

namespace {

const int defaultProbeLimit = 10000;
int probeLimitMs = defaultProbeLimit;

// The first line of a stream that is not blank, trimmed.
QString firstLine(const QStringList &lines)
{
    for (const QString &line : lines) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            return trimmed;
    }
    return QString();
}

} // namespace

QStringList ToolProbe::probeArguments()
{
    return {QStringLiteral("--version")};
}

int ToolProbe::probeTimeLimit()
{
    return probeLimitMs;
}

void ToolProbe::setProbeTimeLimitForTesting(int ms)
{
    probeLimitMs = ms > 0 ? ms : defaultProbeLimit;
}

std::unique_ptr<PackageTool> ToolProbe::recognise(const ToolOutput &probe)
{
    // The classic tool answers on its error stream, the opkg lines on their output.
    const QString out = firstLine(probe.lines);
    const QString err = firstLine(probe.errorLines);
    const QString answer = out.isEmpty() ? err : out;
    if (probe.exitCode != 0)
        return unrecognised(answer);
    static const QRegularExpression version(QStringLiteral("^(ipkg|opkg) version (\\S+)(\\s|$)"));
    // Output goes first, but a notice there does not hide a version line on the error stream.
    for (const QString &line : {out, err}) {
        const QRegularExpressionMatch match = version.match(line);
        if (!match.hasMatch())
            continue;
        if (match.captured(1) == QLatin1String("ipkg"))
            return std::make_unique<ClassicIpkg>(line);
        const QString number = match.captured(2);
        static const QRegularExpression release(QStringLiteral("^\\d+(\\.\\d+)+$"));
        // A build from OpenWrt's tree names the commit it was built from, not a release.
        static const QRegularExpression commit(QStringLiteral("^[0-9a-f]{7,40}$"));
        // Must precede the release test, which 0.1.8 would pass too. The dot in the prefix keeps
        // 0.10.2 out, so that goes on to Opkg04.
        if (number == QLatin1String("0.1") || number.startsWith(QLatin1String("0.1.")))
            return std::make_unique<Opkg01>(line);
        if (release.match(number).hasMatch())
            return std::make_unique<Opkg04>(line);
        if (commit.match(number).hasMatch())
            return std::make_unique<OpenWrtOpkg>(line);
    }
    return unrecognised(answer);
}

std::unique_ptr<PackageTool> ToolProbe::unrecognised(const QString &answer)
{
    return std::make_unique<UnknownTool>(answer);
}
