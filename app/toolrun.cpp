#include "toolrun.h"

#include <QSignalBlocker>

#include <algorithm>
#include <cstring>

#include <signal.h>
#include <unistd.h>

namespace {

const int defaultSilence = 30000;
const int defaultKillGrace = 3000;
// A closing window waits this long for the tool to go after SIGTERM, then kills what is left:
// the program must be gone within a second of Quit.
const int quitGrace = 400;

int silenceMs = defaultSilence;
int killGraceMs = defaultKillGrace;

const QString cutMark = QStringLiteral(" [line cut]");

} // namespace

ToolRun::ToolRun(QObject *parent) : QObject(parent)
{
    // Runs in the child between fork and exec: the tool leads a group of its own, so that
    // stopping it reaches whatever it starts.
    m_process.setChildProcessModifier([] { ::setpgid(0, 0); });
    connect(&m_process, &QProcess::readyReadStandardOutput, this, [this] { readChannel(Output); });
    connect(&m_process, &QProcess::readyReadStandardError, this, [this] { readChannel(Error); });
    connect(&m_process, &QProcess::finished, this, &ToolRun::processFinished);
    connect(&m_process, &QProcess::errorOccurred, this, &ToolRun::processError);

    m_paneTimer.setSingleShot(true);
    connect(&m_paneTimer, &QTimer::timeout, this, &ToolRun::flushPane);
    m_killTimer.setSingleShot(true);
    connect(&m_killTimer, &QTimer::timeout, this, [this] {
        if (m_killGroup > 0)
            ::kill(-m_killGroup, SIGKILL);
        m_killGroup = 0;
    });
    m_sincePane.start();
}

ToolRun::~ToolRun()
{
    end();
}

void ToolRun::setTimingsForTesting(int silence, int killGrace)
{
    silenceMs = silence > 0 ? silence : defaultSilence;
    killGraceMs = killGrace > 0 ? killGrace : defaultKillGrace;
}

int ToolRun::silenceThreshold()
{
    return silenceMs;
}

void ToolRun::start(const QString &program, const QStringList &arguments)
{
    if (m_process.state() != QProcess::NotRunning) {
        // Refused with the process object's own warning; the run under way is left alone.
        m_process.start(program, arguments, QIODevice::ReadWrite);
        return;
    }
    m_output.clear();
    m_written = 0;
    m_outputLineCount = 0;
    m_stopReason = StopReason::None;
    m_pendingCr[Output] = m_pendingCr[Error] = false;
    m_paneQueue.clear();
    m_paneOpen.clear();
    m_paneHasOpenLine = false;
    m_paneShownOpen = false;
    m_paneDropped = false;
    m_paneLineLength = 0;
    m_paneLineCut = false;
    m_group = 0;
    m_sinceWritten.start();

    m_process.start(program, arguments, QIODevice::ReadWrite);
    // The tool must never wait for an answer from us: a question it asks reads end-of-file.
    m_process.closeWriteChannel();
    m_group = m_process.processId();
    // Also from this side, so that the group exists even before the child has run its part;
    // once the child has started the program this fails harmlessly.
    if (m_group > 0)
        ::setpgid(m_group, m_group);
}

void ToolRun::releaseOutput()
{
    m_output = QByteArray();
}

QStringList ToolRun::outputLines() const
{
    QStringList lines;
    lines.reserve(m_outputLineCount + 1);
    const char *p = m_output.constData();
    const char *const end = p + m_output.size();
    while (p < end) {
        const char *lf = static_cast<const char *>(std::memchr(p, '\n', end - p));
        qsizetype length = (lf ? lf : end) - p;
        if (lf && length > 0 && p[length - 1] == '\r')
            --length;
        QString line = QString::fromLatin1(p, length);
        if (std::memchr(p, '\r', length))
            line.replace(QLatin1Char('\r'), QLatin1Char(' '));
        lines.append(line);
        if (!lf)
            break;
        p = lf + 1;
    }
    return lines;
}

bool ToolRun::isSilent() const
{
    return m_process.state() != QProcess::NotRunning && m_sinceWritten.elapsed() >= silenceMs;
}

void ToolRun::stop(StopReason reason)
{
    if (m_process.state() == QProcess::NotRunning || m_stopReason != StopReason::None)
        return;
    m_stopReason = reason;
    if (m_killTimer.isActive() && m_killGroup > 0)
        ::kill(-m_killGroup, SIGKILL); // an earlier stopped run's leftovers
    if (m_group > 0) {
        signalGroup(SIGTERM);
        // The grace runs on after the tool itself has gone, for whatever it left behind.
        m_killGroup = m_group;
        m_killTimer.start(killGraceMs);
    } else {
        m_process.kill();
    }
}

void ToolRun::end()
{
    if (m_killTimer.isActive() && m_killGroup > 0)
        ::kill(-m_killGroup, SIGKILL);
    m_killTimer.stop();
    m_paneTimer.stop();
    if (m_process.state() == QProcess::NotRunning)
        return;
    // The process object reports the end from inside the waits below; none of it leaves.
    const QSignalBlocker quiet(this);
    if (m_group > 0) {
        signalGroup(SIGTERM);
        m_process.waitForFinished(quitGrace);
        signalGroup(SIGKILL);
    }
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(1000);
    }
}

void ToolRun::signalGroup(int signal) const
{
    if (m_group > 0)
        ::kill(-m_group, signal);
}

void ToolRun::readChannel(Channel channel)
{
    takeBytes(channel == Output ? m_process.readAllStandardOutput()
                                : m_process.readAllStandardError(),
              channel);
}

void ToolRun::takeBytes(QByteArray bytes, Channel channel)
{
    // What comes after the cap is still read, so that the pipes never fill, and dropped.
    if (bytes.isEmpty() || m_stopReason == StopReason::OutputCap)
        return;
    m_sinceWritten.restart();
    if (m_written + bytes.size() > outputCap) {
        stop(StopReason::OutputCap);
        return;
    }
    m_written += bytes.size();
    if (std::memchr(bytes.constData(), '\0', bytes.size()))
        bytes.removeIf([](char c) { return c == '\0'; });
    if (channel == Output) {
        const qint64 lines = std::count(bytes.cbegin(), bytes.cend(), '\n');
        if (m_outputLineCount + lines > lineCap) {
            stop(StopReason::OutputCap);
            return;
        }
        m_outputLineCount += lines;
        m_output.append(bytes);
    }
    feedPane(std::move(bytes), channel);
    schedulePane();
}

void ToolRun::feedPane(QByteArray bytes, Channel channel)
{
    // A CR ending one read may be the first half of a CRLF that the next read completes.
    if (m_pendingCr[channel]) {
        m_pendingCr[channel] = false;
        if (!bytes.startsWith('\n'))
            bytes.prepend(' ');
    }
    if (bytes.endsWith('\r')) {
        bytes.chop(1);
        m_pendingCr[channel] = true;
    }
    if (bytes.contains('\r')) {
        bytes.replace("\r\n", "\n");
        bytes.replace('\r', ' ');
    }
    if (bytes.isEmpty())
        return;

    // The other stream's unfinished line ends where this stream's text begins.
    if (m_paneHasOpenLine && m_paneChannel != channel)
        endPaneLine();
    m_paneChannel = channel;

    const char *data = bytes.constData();
    qsizetype size = bytes.size();
    // Of a read with more lines than the pane keeps, only the last ones can stay in view.
    if (size > paneLines) {
        qsizetype at = size;
        int found = 0;
        while (at > 0) {
            const void *lf = memrchr(data, '\n', at);
            if (!lf)
                break;
            at = static_cast<const char *>(lf) - data;
            if (++found > paneLines) {
                m_paneQueue.clear();
                m_paneOpen.clear();
                m_paneHasOpenLine = false;
                m_paneLineLength = 0;
                m_paneLineCut = false;
                m_paneDropped = true;
                data += at + 1;
                size -= at + 1;
                break;
            }
        }
    }
    while (size > 0) {
        const char *lf = static_cast<const char *>(std::memchr(data, '\n', size));
        const qsizetype length = lf ? lf - data : size;
        addPaneSegment(data, length);
        if (!lf)
            break;
        endPaneLine();
        data = lf + 1;
        size -= length + 1;
    }
}

void ToolRun::addPaneSegment(const char *data, qsizetype size)
{
    if (size == 0)
        return;
    m_paneHasOpenLine = true;
    if (m_paneLineCut)
        return;
    if (m_paneLineLength + size > paneLineCut) {
        const qsizetype kept = paneLineCut - m_paneLineLength;
        m_paneOpen += QString::fromLatin1(data, kept);
        m_paneOpen += cutMark;
        m_paneLineLength = paneLineCut;
        m_paneLineCut = true;
        return;
    }
    m_paneOpen += QString::fromLatin1(data, size);
    m_paneLineLength += size;
}

void ToolRun::endPaneLine()
{
    m_paneQueue.append(m_paneOpen);
    m_paneOpen.clear();
    m_paneHasOpenLine = false;
    m_paneLineLength = 0;
    m_paneLineCut = false;
    if (m_paneQueue.size() > paneLines) {
        m_paneQueue.removeFirst();
        m_paneDropped = true;
    }
}

void ToolRun::schedulePane()
{
    if (m_paneTimer.isActive())
        return;
    const qint64 since = m_sincePane.elapsed();
    if (since >= paneInterval)
        flushPane();
    else
        m_paneTimer.start(int(paneInterval - since));
}

void ToolRun::flushPane()
{
    m_paneTimer.stop();
    m_sincePane.restart();
    if (m_paneQueue.isEmpty() && m_paneOpen.isEmpty()) {
        m_paneDropped = false;
        return;
    }
    QString text;
    // A line shown in part whose rest was dropped ends where the kept lines begin.
    if (m_paneDropped && m_paneShownOpen)
        text += QLatin1Char('\n');
    if (!m_paneQueue.isEmpty()) {
        text += m_paneQueue.join(QLatin1Char('\n'));
        text += QLatin1Char('\n');
    }
    text += m_paneOpen;
    m_paneQueue.clear();
    m_paneOpen.clear();
    m_paneDropped = false;
    m_paneShownOpen = m_paneHasOpenLine;
    emit paneText(text);
}

void ToolRun::processFinished(int exitCode, QProcess::ExitStatus exitStatus)
{
    // A CR that ended the output was no line end after all.
    for (Channel channel : {Output, Error}) {
        if (m_pendingCr[channel]) {
            m_pendingCr[channel] = false;
            feedPane(QByteArray(1, ' '), channel);
        }
    }
    flushPane();
    if (m_stopReason != StopReason::None) {
        emit stopped(m_stopReason);
        return;
    }
    emit finished(exitCode, exitStatus);
}

void ToolRun::processError(QProcess::ProcessError error)
{
    // A run that we stopped ends by our signal; that is no crash of the tool.
    if (m_stopReason != StopReason::None && error == QProcess::Crashed)
        return;
    flushPane();
    emit errorOccurred(error);
}
