#include "toolrun.h"

#include <QSignalBlocker>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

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
// The most bytes a line of a read takes on average for the read to be kept for the pane.
const int sharedLineBytes = 1024;

} // namespace

ToolRun::ToolRun(QObject *parent) : QObject(parent)
{
    // Runs in the child between fork and exec. The tool leads a session of its own, and so a
    // process group whose id is its pid: stopping it reaches whatever it starts, and no
    // hang-up of the window's terminal or session reaches it. It ignores SIGPIPE, as what it
    // starts inherits: should the window die (killed, crashed), its writes to the output
    // pipes fail with EPIPE instead of killing it halfway through a package operation.
    m_process.setChildProcessModifier([] {
        struct sigaction ignore = {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        ::sigaction(SIGPIPE, &ignore, nullptr);
        ::setsid();
    });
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
    m_errors.clear();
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
    m_paneCarry[Output].clear();
    m_paneCarry[Error].clear();
    m_group = 0;
    m_sinceWritten.start();

    m_process.start(program, arguments, QIODevice::ReadWrite);
    // The tool must never wait for an answer from us: a question it asks reads end-of-file.
    m_process.closeWriteChannel();
    // The child makes its group itself: a setpgid() from this side could come first and then
    // make its setsid() fail. Until the child has done so, signalGroup() reaches it by pid.
    m_group = m_process.processId();
}

QByteArray ToolRun::takeOutput()
{
    return std::exchange(m_output, QByteArray());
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
        QString line = QString::fromUtf8(p, length);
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
    if (m_group <= 0)
        return;
    // No such group yet: the child has not reached its setsid().
    if (::kill(-m_group, signal) != 0 && errno == ESRCH &&
        m_process.state() != QProcess::NotRunning)
        ::kill(pid_t(m_group), signal);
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
    } else {
        m_errors.add(bytes);
    }
    feedPane(std::move(bytes), channel);
    schedulePane();
    if (channel == Output)
        emit outputArrived();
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
                // A character begun before the dropped lines is lost with them.
                m_paneCarry[channel].clear();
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
    // Whole lines are kept as places in the read only while the read is made of short lines:
    // the bytes kept for the pane so stay near what the lines' text would take.
    const bool shareRead =
        size <= (std::count(data, data + size, '\n') + 1) * qsizetype(sharedLineBytes);
    while (size > 0) {
        const char *lf = static_cast<const char *>(std::memchr(data, '\n', size));
        const qsizetype length = lf ? lf - data : size;
        if (shareRead && lf && !m_paneHasOpenLine && m_paneCarry[channel].isEmpty()) {
            queueWholeLine(bytes, data - bytes.constData(), length);
        } else {
            addPaneSegment(data, length, channel);
            if (!lf)
                break;
            // A character left unfinished at the end of its line is shown as U+FFFD.
            addPaneText(QString::fromUtf8(std::exchange(m_paneCarry[channel], QByteArray())));
            endPaneLine();
        }
        data = lf + 1;
        size -= length + 1;
    }
}

namespace {

// Adds `text` to a pane line that has `length` characters, cutting the line with the mark
// where it grows past the cut; true when this text cut it.
bool addCutText(QString &line, int &length, bool &cut, const QString &text)
{
    if (text.isEmpty() || cut)
        return false;
    if (length + text.size() > ToolRun::paneLineCut) {
        qsizetype kept = ToolRun::paneLineCut - length;
        // Never half of a character that takes two UTF-16 units.
        if (kept > 0 && text.at(kept - 1).isHighSurrogate())
            --kept;
        line += QStringView(text).first(kept);
        line += cutMark;
        length = ToolRun::paneLineCut;
        cut = true;
        return true;
    }
    length += int(text.size());
    line += text;
    return false;
}

// Where a character that the end of `bytes` leaves unfinished begins; bytes.size() when
// none is.
qsizetype unfinishedCharacter(QByteArrayView bytes)
{
    const qsizetype end = bytes.size();
    qsizetype lead = end - 1;
    while (lead > 0 && lead > end - 4 && (uchar(bytes.at(lead)) & 0xc0) == 0x80)
        --lead;
    const uchar first = uchar(bytes.at(lead));
    const int length = first >= 0xf0 ? 4 : first >= 0xe0 ? 3 : first >= 0xc0 ? 2 : 1;
    return first >= 0xc2 && first <= 0xf4 && end - lead < length ? lead : end;
}

} // namespace

QString ToolRun::decodeWholeLine(QByteArrayView bytes)
{
    QString line;
    if (bytes.isEmpty())
        return line;
    // The same steps as for a line that addPaneSegment() begins and the line end completes:
    // decoded only as far as it is shown, an unfinished last character decoded on its own.
    bytes = bytes.first(std::min(bytes.size(), qsizetype(4 * paneLineCut + 4)));
    const qsizetype unfinished = unfinishedCharacter(bytes);
    int length = 0;
    bool cut = false;
    addCutText(line, length, cut, QString::fromUtf8(bytes.first(unfinished)));
    addCutText(line, length, cut, QString::fromUtf8(bytes.sliced(unfinished)));
    return line;
}

void ToolRun::queueWholeLine(const QByteArray &bytes, qsizetype from, qsizetype length)
{
    m_paneQueue.append({QString(), bytes, from, length});
    if (m_paneQueue.size() > paneLines) {
        m_paneQueue.removeFirst();
        m_paneDropped = true;
    }
}

void ToolRun::addPaneSegment(const char *data, qsizetype size, Channel channel)
{
    if (size == 0)
        return;
    m_paneHasOpenLine = true;
    if (m_paneLineCut)
        return;
    // A line far longer than the cut is decoded only as far as it is shown.
    const qsizetype wanted = paneLineCut - m_paneLineLength;
    QByteArray &carry = m_paneCarry[channel];
    QByteArray bytes = std::exchange(carry, QByteArray());
    bytes.append(data, std::min(size, 4 * wanted + 4));
    // A character that the read splits waits for the rest of its bytes in the next read. (Qt
    // 6.4's stateful decoder would do this, but drops the byte after an unfinished character
    // that the next read does not complete.)
    const qsizetype unfinished = unfinishedCharacter(bytes);
    if (unfinished < bytes.size()) {
        carry = bytes.mid(unfinished);
        bytes.truncate(unfinished);
    }
    addPaneText(QString::fromUtf8(bytes));
}

void ToolRun::addPaneText(QString text)
{
    if (text.isEmpty() || m_paneLineCut)
        return;
    m_paneHasOpenLine = true;
    if (addCutText(m_paneOpen, m_paneLineLength, m_paneLineCut, text))
        m_paneCarry[m_paneChannel].clear();
}

void ToolRun::endPaneLine()
{
    m_paneQueue.append({m_paneOpen, QByteArray(), 0, -1});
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
        for (const PaneLine &line : std::as_const(m_paneQueue)) {
            if (line.length < 0)
                text += line.text;
            else
                text += decodeWholeLine(QByteArrayView(line.read).sliced(line.from, line.length));
            text += QLatin1Char('\n');
        }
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
        // A character left unfinished at the very end is shown as U+FFFD.
        const QString rest = QString::fromUtf8(std::exchange(m_paneCarry[channel], QByteArray()));
        if (!rest.isEmpty()) {
            if (m_paneHasOpenLine && m_paneChannel != channel)
                endPaneLine();
            m_paneChannel = channel;
            addPaneText(rest);
        }
    }
    flushPane();
    m_errors.finish();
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
