/*
 * Runs a child program and measures how late it reacts to numbered messages. One thread broadcasts
 * "probe N" on the session bus and stores the send time at index N; another reads the child's
 * error stream from a pipe and stamps the same index when N is echoed. The main thread turns both
 * lists into delays, so m_lock guards them. stop() winds everything down in a fixed order and may
 * run twice, as the destructor calls it too.
 */
#include "subjectrun.h"

#include "benchutil.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QFile>

#include <chrono>
#include <fcntl.h>
#include <unistd.h>

namespace {

const QByteArray probeMark = "\"probe ";

} // namespace

SubjectRun::SubjectRun(const QString &program, const QStringList &arguments,
                       const QProcessEnvironment &environment)
    : m_program(program), m_arguments(arguments)
{
    m_process.setProcessEnvironment(environment);
    m_process.setStandardOutputFile(QProcess::nullDevice());
    m_process.setStandardErrorFile(QProcess::nullDevice());
    int fds[2];
    // O_CLOEXEC keeps both ends out of programs this process executes; the copy that dup2() makes
    // in the child lacks the flag, so it survives as the error stream.
    if (::pipe2(fds, O_CLOEXEC) == 0) {
        m_errorRead = fds[0];
        m_errorWrite = fds[1];
    }
    // The error stream goes to a pipe of this process, read by a thread of its own, so that
    // the time a line comes is noted whatever the main thread does.
    const int write = m_errorWrite;
    m_process.setChildProcessModifier([write] {
        if (write >= 0)
            ::dup2(write, STDERR_FILENO);
    });
}

SubjectRun::~SubjectRun()
{
    stop();
}

bool SubjectRun::start()
{
    m_process.start(m_program, m_arguments);
    // Once the child has its copy, this end must go: while it is open, the reader never sees end
    // of file and stop() would wait in join() for ever.
    if (m_errorWrite >= 0) {
        ::close(m_errorWrite);
        m_errorWrite = -1;
    }
    if (!m_process.waitForStarted(10000))
        return false;
    m_reader = std::thread(&SubjectRun::readErrors, this);
    return true;
}

qint64 SubjectRun::peakKb() const
{
    QFile status(QStringLiteral("/proc/%1/status").arg(m_process.processId()));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // "VmHWM:   51234 kB" loses its six-character label and padding, then gives 51234.
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

void SubjectRun::readErrors()
{
    QByteArray pending;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(m_errorRead, buffer, sizeof buffer);
        if (got <= 0)
            break;
        // Taken before any parsing or locking, so that neither adds to the delay; lines that
        // arrive in one read share this time.
        const qint64 now = BenchUtil::monotonicNs();
        pending.append(buffer, got);
        qsizetype lineEnd;
        while ((lineEnd = pending.indexOf('\n')) >= 0) {
            const QByteArray line = pending.left(lineEnd);
            pending.remove(0, lineEnd + 1);
            const qsizetype at = line.indexOf(probeMark);
            if (at < 0)
                continue;
            bool ok = false;
            const qsizetype end = line.indexOf('"', at + probeMark.size());
            // For a line holding "probe 17" in quotes, the mark covers 7 characters and the
            // closing quote ends the number, leaving 17.
            const int index =
                line.mid(at + probeMark.size(), end - at - probeMark.size()).toInt(&ok);
            const std::lock_guard<std::mutex> locked(m_lock);
            // Only the first echo of an index counts, and an index that was not sent is ignored.
            if (ok && index >= 0 && size_t(index) < m_handledNs.size() && !m_handledNs[index])
                m_handledNs[index] = now;
        }
    }
}

void SubjectRun::startProbes()
{
    if (m_probing.exchange(true))
        return;
    m_sender = std::thread(&SubjectRun::sendProbes, this);
}

void SubjectRun::stopProbes()
{
    m_probing = false;
    if (m_sender.joinable())
        m_sender.join();
}

void SubjectRun::sendProbes()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    auto next = std::chrono::steady_clock::now();
    while (m_probing) {
        int index;
        {
            const std::lock_guard<std::mutex> locked(m_lock);
            index = int(m_sentNs.size());
            // Stored before the message goes out, so the entry exists when its echo arrives.
            m_sentNs.push_back(BenchUtil::monotonicNs());
            m_handledNs.push_back(0);
        }
        QDBusMessage message = QDBusMessage::createSignal(
            QStringLiteral("/QCop"), QStringLiteral("org.quillet.QCop"), QStringLiteral("Message"));
        message << QStringLiteral("crateman") << QStringLiteral("probe %1").arg(index)
                << QByteArray();
        bus.send(message);
        // Fixed steps from the start, so that a late wake-up does not stretch the ones after.
        next += std::chrono::milliseconds(probeIntervalMs);
        std::this_thread::sleep_until(next);
    }
}

std::vector<double> SubjectRun::probeDelaysMs(qint64 fromNs, qint64 untilNs) const
{
    const std::lock_guard<std::mutex> locked(m_lock);
    std::vector<double> delays;
    for (size_t i = 0; i < m_sentNs.size(); ++i) {
        if (m_sentNs[i] < fromNs || m_sentNs[i] > untilNs)
            continue;
        // Sent at 100 ms and still unanswered, with untilNs at 400 ms, a probe counts as 300 ms.
        const qint64 handled = m_handledNs[i] ? m_handledNs[i] : untilNs;
        delays.push_back(double(handled - m_sentNs[i]) / 1e6);
    }
    return delays;
}

void SubjectRun::stop()
{
    stopProbes();
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    // The child's end closes the pipe and lets the reader finish; only then may its descriptor be
    // closed.
    if (m_reader.joinable())
        m_reader.join();
    if (m_errorRead >= 0) {
        ::close(m_errorRead);
        m_errorRead = -1;
    }
    if (m_errorWrite >= 0) {
        ::close(m_errorWrite);
        m_errorWrite = -1;
    }
}
