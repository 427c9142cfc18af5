#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

// One program under measurement, started as a process of its own as a user starts it, and
// watched from outside only: its peak memory (VmHWM in /proc), and how late its event loop
// handles a message sent to its device channel every 20 ms while probes run (often enough that
// a stall of the loop shows in many of them, not in one). Both programs
// write each message they hear on the channel "crateman" to their error stream; a thread here
// reads that stream and notes when each probe's line came.
class SubjectRun
{
public:
    static constexpr int probeIntervalMs = 20;

    SubjectRun(const QString &program, const QStringList &arguments,
               const QProcessEnvironment &environment);
    ~SubjectRun();

    bool start();
    bool isRunning() const { return m_process.state() != QProcess::NotRunning; }
    // Peak resident memory of the process so far, in KiB; -1 when it cannot be read.
    qint64 peakKb() const;

    void startProbes();
    void stopProbes();
    // The delay of each probe sent from `fromNs` to `untilNs` (CLOCK_MONOTONIC), in
    // milliseconds; one not handled by `untilNs` counts as late as it was then.
    std::vector<double> probeDelaysMs(qint64 fromNs, qint64 untilNs) const;

    // Ends the program as a session's end does (SIGTERM), then for certain.
    void stop();

private:
    void readErrors();
    void sendProbes();

    QString m_program;
    QStringList m_arguments;
    QProcess m_process;
    int m_errorRead = -1;
    int m_errorWrite = -1;
    std::thread m_reader;
    std::thread m_sender;
    std::atomic<bool> m_probing{false};
    mutable std::mutex m_lock;
    std::vector<qint64> m_sentNs;
    std::vector<qint64> m_handledNs; // 0 until handled
};
