/*
 * Tells whether a process has ended by probing it with signal 0 and then reading its state under
 * /proc, since a zombie still answers the probe.
 */
#include "childprocess.h"

#include <QFile>

#include <cerrno>
#include <signal.h>

bool ChildProcess::gone(qint64 pid)
{
    // An error other than ESRCH, such as a lack of permission, means that the process exists.
    if (::kill(pid_t(pid), 0) != 0)
        return errno == ESRCH;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    // The name in parentheses may itself hold a ')', so the state letter is sought after the last
    // one: "7 (a) b) Z 1" gives "Z".
    return line.mid(line.lastIndexOf(')') + 2, 1) == "Z";
}

qint64 ChildProcess::pidFrom(const QString &file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return 0;
    return in.readAll().trimmed().toLongLong();
}
