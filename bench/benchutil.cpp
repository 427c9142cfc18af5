/*
 * Holds the small helpers for clock, memory, event loop and output that need no state between
 * calls.
 */
#include "benchutil.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <ctime>
#include <unistd.h>

namespace BenchUtil {

qint64 monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

namespace {

// Gives the field's number in kB, or -1 if it cannot be read: "VmHWM:   5120 kB" yields 5120.
qint64 statusFieldKb(const char *field)
{
    // A plain read: this runs on a watchdog thread while the main thread may be stuck.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // The colon keeps a name from matching a longer one that starts alike.
    const QByteArray name = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(name))
            return line.mid(name.size()).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

} // namespace

qint64 peakRssKb()
{
    return statusFieldKb("VmHWM");
}

qint64 currentRssKb()
{
    return statusFieldKb("VmRSS");
}

bool waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    // Wakes the loop now and then, so that the deadline is noticed when nothing else happens.
    QTimer wake;
    wake.start(20);
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        // Sleeps until an event arrives; the 20 ms timer therefore bounds how late an idle loop
        // sees the deadline.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

void drainEvents()
{
    // Handling events may post new ones, hence several passes.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

void printLine(const QString &line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    qsizetype done = 0;
    // write() may take only part of the bytes, so the rest is sent again from where it stopped.
    while (done < bytes.size()) {
        const ssize_t written =
            ::write(STDOUT_FILENO, bytes.constData() + done, size_t(bytes.size() - done));
        if (written <= 0)
            return;
        done += written;
    }
}

QString shellQuoted(const QString &word)
{
    QString quoted = word;
    // A single quote cannot be escaped inside single quotes, so it's becomes 'it'\''s'.
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

} // namespace BenchUtil
