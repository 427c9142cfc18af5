#pragma once

#include <QObject>

#include <atomic>
#include <memory>
#include <thread>

// How late the event loop of the main thread handles what arrives: a thread of its own posts
// an event every 10 ms, stamped with the time of posting, and the time from posting to
// handling is the wait that a key press or a tap would see at that moment. A loop blocked for
// a second thus gives a hundred samples spread from a second down to nothing, not one.
class LatencyProbe : public QObject
{
    Q_OBJECT

public:
    static constexpr int intervalMs = 10;

    explicit LatencyProbe(int maxSeconds);
    ~LatencyProbe() override;

    void start();
    void stop();

    struct Figures
    {
        int samples = 0;
        int unhandled = 0; // posted but still waiting; counted as late as they are by now
        double p50Ms = 0;
        double p95Ms = 0;
        double maxMs = 0;
    };
    // Safe from any thread, also while the main thread is stuck.
    Figures figures() const;

protected:
    void customEvent(QEvent *event) override;

private:
    void post();

    const int capacity;
    std::unique_ptr<std::atomic<qint64>[]> postedNs;
    std::unique_ptr<std::atomic<qint64>[]> handledNs;
    std::atomic<int> posted{0};
    std::atomic<bool> running{false};
    std::thread poster;
};
