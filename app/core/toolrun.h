#pragma once

#include "boundedlines.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QStringList>
#include <QTimer>

// One run of the package tool (or of the bootstrap script) at a time: the child process, in a
// process group of its own so that it can be ended with everything it started; the bytes of
// its standard output, which the run is judged from; the lines of its error stream, bounded,
// which some tools judge by too; and the text for the output pane, coalesced and bounded so that no
// tool can swamp the window.
class ToolRun : public QObject
{
    Q_OBJECT

public:
    enum class StopReason { None, User, OutputCap };
    Q_ENUM(StopReason)

    // The pane keeps this many lines of output at most, each cut at this many characters.
    static constexpr int paneLines = 500;
    static constexpr int paneLineCut = 2000;
    // A run that writes more than this, on both streams together, is stopped: far above the
    // 20 MB and quarter of a million lines of the largest package list.
    static constexpr qint64 outputCap = 64 * 1024 * 1024;
    static constexpr qint64 lineCap = 1000000;
    // Pane updates come at most this often while a tool writes.
    static constexpr int paneInterval = 250;

    explicit ToolRun(QObject *parent = nullptr);
    ~ToolRun() override;

    // Starts a run; while one is under way the process object refuses the start with a
    // warning, and the running one goes on unchanged.
    void start(const QString &program, const QStringList &arguments);
    QProcess::ProcessState state() const { return m_process.state(); }
    qint64 processId() const { return m_process.processId(); }

    // This run's standard output as lines: split on LF only, a CR right before an LF dropped,
    // any other CR shown as a space, zero bytes dropped, UTF-8 with each invalid byte read as
    // U+FFFD. A final LF ends the last line and adds no empty one.
    QStringList outputLines() const;
    // This run's standard output as it came so far, zero bytes dropped, less what was taken.
    const QByteArray &output() const { return m_output; }
    // The bytes of standard output that the run holds: output().size().
    qsizetype bufferedSize() const { return m_output.size(); }
    // Hands the output's bytes over, leaving none: a list's lines take them as they arrive
    // (PackageListLoader), so that they are held once.
    QByteArray takeOutput();
    // Frees the output's bytes once the lines have been taken.
    void releaseOutput();
    // This run's error stream as lines, split and read as the output is; only its first and
    // last lines are kept (BoundedLines).
    QStringList errorLines() const { return m_errors.lines(); }

    // True while the run is under way and has written nothing on either stream for the
    // silence threshold.
    bool isSilent() const;
    static int silenceThreshold();
    bool isStopping() const { return m_stopReason != StopReason::None; }

    // Ends the run's process group: SIGTERM, then SIGKILL after the grace time. The run then
    // reports stopped() instead of finished().
    void stop(StopReason reason);
    // Ends the run's process group at once and quietly, for a window that is closing: no
    // signal comes from this run afterwards.
    void end();

    // Test-only: shorter silence threshold and kill grace (milliseconds; 0 restores).
    static void setTimingsForTesting(int silenceMs, int killGraceMs);

signals:
    // Text to add at the end of the output pane, exactly after what came before it.
    void paneText(const QString &text);
    // More standard output has been added to output(); a receiver may take it at once.
    void outputArrived();
    void finished(int exitCode, QProcess::ExitStatus exitStatus);
    void errorOccurred(QProcess::ProcessError error);
    // The run was stopped by stop() and has ended.
    void stopped(ToolRun::StopReason reason);

private:
    enum Channel { Output, Error };

    void readChannel(Channel channel);
    void takeBytes(QByteArray bytes, Channel channel);
    void feedPane(QByteArray bytes, Channel channel);
    void addPaneSegment(const char *data, qsizetype size, Channel channel);
    void addPaneText(QString text);
    void endPaneLine();
    void queueWholeLine(const QByteArray &bytes, qsizetype from, qsizetype length);
    // A line that began and ended within one read, as addPaneSegment() and addPaneText()
    // would have made it.
    static QString decodeWholeLine(QByteArrayView bytes);
    void schedulePane();
    void flushPane();
    void processFinished(int exitCode, QProcess::ExitStatus exitStatus);
    void processError(QProcess::ProcessError error);
    void signalGroup(int signal) const;

    QProcess m_process;
    qint64 m_group = 0;
    qint64 m_killGroup = 0; // a stopped run's group, until its grace is over
    QByteArray m_output;
    BoundedLines m_errors;
    qint64 m_written = 0;
    qint64 m_outputLineCount = 0;
    QElapsedTimer m_sinceWritten;
    StopReason m_stopReason = StopReason::None;
    QTimer m_killTimer;

    // A whole line waiting for the next pane update. Most lines of a long output are dropped
    // from the queue before an update shows them, so a line that began and ended within one
    // read is kept as its place in that read's bytes, which the entry shares, and decoded
    // only when the update shows it; any other line is kept as its text.
    struct PaneLine
    {
        QString text;
        QByteArray read;
        qsizetype from = 0;
        qsizetype length = -1; // -1: the line is `text`
    };

    // Pane text waiting for the next update: whole lines, then the start of an open one.
    QList<PaneLine> m_paneQueue;
    QString m_paneOpen;
    bool m_paneHasOpenLine = false; // the pane's last line is this run's and still open
    bool m_paneShownOpen = false;   // part of that open line is already in the pane
    bool m_paneDropped = false;     // lines were dropped from the front of the queue
    Channel m_paneChannel = Output;
    int m_paneLineLength = 0;
    bool m_paneLineCut = false;
    bool m_pendingCr[2] = {false, false};
    // Each stream is UTF-8 text of its own: the start of a character that a read split,
    // until the next read brings the rest.
    QByteArray m_paneCarry[2];
    QTimer m_paneTimer;
    QElapsedTimer m_sincePane;
};
