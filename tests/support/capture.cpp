#include "capture.h"

#include <QFile>

Capture::Capture(const QString &dialect, const QString &name)
{
    const QString base = QStringLiteral(CRATEMAN_CAPTURES_DIR "/%1/%2.").arg(dialect, name);
    bool outFound = false;
    m_outputLines = linesOf(base + QStringLiteral("out"), &outFound);
    m_errorLines = linesOf(base + QStringLiteral("err"));
    const QStringList rc = linesOf(base + QStringLiteral("rc"));
    bool rcRead = false;
    m_exitCode = rc.isEmpty() ? -1 : rc.first().trimmed().toInt(&rcRead);
    m_exists = outFound && rcRead;
}

QStringList Capture::linesOf(const QString &path, bool *found)
{
    QFile file(path);
    const bool opened = file.open(QIODevice::ReadOnly);
    if (found)
        *found = opened;
    if (!opened)
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QStringList Capture::outputOf(const QString &dialect, const QString &name)
{
    const Capture capture(dialect, name);
    if (!capture.exists())
        qFatal("no capture %s/%s", qPrintable(dialect), qPrintable(name));
    return capture.outputLines();
}
