/*
 * The posting thread and the thread that owns the probe share two arrays of atomic times, indexed
 * by sample. post() stores the posting time, raises the count and queues an event; customEvent()
 * stores the handling time under the same index. figures() reads both up to the count, so it needs
 * no lock.
 */
#include "latencyprobe.h"

#include "benchutil.h"

#include <QCoreApplication>
#include <QEvent>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

const QEvent::Type probeEventType = QEvent::Type(QEvent::registerEventType());

class ProbeEvent : public QEvent
{
public:
    explicit ProbeEvent(int index) : QEvent(probeEventType), index(index) {}
    const int index;
};

double percentile(const std::vector<double> &sorted, double fraction)
{
    if (sorted.empty())
        return 0;
    // Truncates to an index and clamps it to the last element: 0.50 of four samples gives index 2,
    // the third smallest.
    const size_t at = std::min(sorted.size() - 1, size_t(fraction * double(sorted.size())));
    return sorted[at];
}

} // namespace

// For 10 seconds this holds 10 * 1000 / 10 + 16 = 1016 samples. The slots start at zero, which
// figures() reads as not yet handled.
LatencyProbe::LatencyProbe(int maxSeconds)
    : capacity(maxSeconds * 1000 / intervalMs + 16),
      postedNs(new std::atomic<qint64>[size_t(capacity)]()),
      handledNs(new std::atomic<qint64>[size_t(capacity)]())
{
}

LatencyProbe::~LatencyProbe()
{
    // The thread uses the members, and destroying a joinable std::thread ends the process.
    stop();
}

void LatencyProbe::start()
{
    running = true;
    poster = std::thread(&LatencyProbe::post, this);
}

void LatencyProbe::stop()
{
    running = false;
    if (poster.joinable())
        poster.join();
}

void LatencyProbe::post()
{
    auto next = std::chrono::steady_clock::now();
    while (running) {
        const int index = posted.load();
        if (index >= capacity)
            return;
        postedNs[index] = BenchUtil::monotonicNs();
        // Raised only after the time is stored, so figures() never counts a slot without one.
        posted = index + 1;
        QCoreApplication::postEvent(this, new ProbeEvent(index));
        // Fixed steps from the start, so a late wake-up does not stretch the ones after it.
        next += std::chrono::milliseconds(intervalMs);
        std::this_thread::sleep_until(next);
    }
}

void LatencyProbe::customEvent(QEvent *event)
{
    if (event->type() == probeEventType)
        handledNs[static_cast<ProbeEvent *>(event)->index] = BenchUtil::monotonicNs();
}

LatencyProbe::Figures LatencyProbe::figures() const
{
    const qint64 now = BenchUtil::monotonicNs();
    const int count = posted.load();
    std::vector<double> delays;
    delays.reserve(size_t(count));
    Figures figures;
    for (int i = 0; i < count; ++i) {
        qint64 handled = handledNs[i].load();
        if (handled == 0) {
            handled = now;
            ++figures.unhandled;
        }
        delays.push_back(double(handled - postedNs[i].load()) / 1e6);
    }
    std::sort(delays.begin(), delays.end());
    figures.samples = count;
    figures.p50Ms = percentile(delays, 0.50);
    figures.p95Ms = percentile(delays, 0.95);
    figures.maxMs = delays.empty() ? 0 : delays.back();
    return figures;
}
