#pragma once

#include <QString>

#include <functional>

// Small pieces that every benchmark case shares: clocks, memory figures, waiting on the event
// loop without sleeping, and result lines for the process that runs the cases.
namespace BenchUtil {

// CLOCK_MONOTONIC in nanoseconds: the same clock in every process, so a time taken in a case
// can be compared with one taken by the process that started it.
qint64 monotonicNs();

// Peak and current resident set of this process (VmHWM, VmRSS), in KiB.
qint64 peakRssKb();
qint64 currentRssKb();

// Runs the event loop until `done` holds, testing it after every batch of events; false when
// `timeoutMs` passed first.
bool waitUntil(const std::function<bool()> &done, int timeoutMs);

// Handles what is pending now, without waiting for more.
void drainEvents();

// Writes one line to standard output at once, safe from any thread and without locks.
void printLine(const QString &line);

// Shell quoting for one word of a generated script.
QString shellQuoted(const QString &word);

} // namespace BenchUtil
