/*
 * Copies one captured run out of CaptureFiles, passing "$ROOT" and "$W" as their own replacements
 * so that they survive.
 */
#include "capture.h"

#include "capturefiles.h"

Capture::Capture(const QString &dialect, const QString &name)
{
    const CaptureFiles files(dialect, name, QStringLiteral("$ROOT"), QStringLiteral("$W"));
    m_exists = files.isValid();
    const ToolOutput output = files.output();
    m_outputLines = output.lines;
    m_errorLines = output.errorLines;
    // CaptureFiles gives 0 when files are missing, so -1 is set here.
    m_exitCode = m_exists ? files.exitCode : -1;
}

QStringList Capture::outputOf(const QString &dialect, const QString &name)
{
    const Capture capture(dialect, name);
    if (!capture.exists())
        qFatal("no capture %s/%s", qPrintable(dialect), qPrintable(name));
    return capture.outputLines();
}
