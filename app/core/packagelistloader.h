#pragma once

#include "charadvances.h"
#include "packagelines.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>

class ToolRun;

// Makes the package lines of a list run from its output while the tool still writes: each
// piece of output is taken from the run as it arrives and becomes part of the lines' text, so
// that the output is held once, by the lines; it is made into lines (split and measured) in
// slices of a few milliseconds so that the window keeps answering however fast the tool
// writes, and when the run has ended only what is left of the last slices remains to be done.
class PackageListLoader : public QObject
{
    Q_OBJECT

public:
    // The longest that one slice keeps the event loop.
    static constexpr int sliceMs = 4;

    explicit PackageListLoader(ToolRun &run, QObject *parent = nullptr);

    // Begins the lines of the run that starts now, measured with `advances`. From now on the
    // run's output goes to the lines as it arrives, until take() or stop(), or until the run
    // fails to start.
    void start(const CharAdvances &advances);
    // Forgets the lines begun; nothing more is made.
    void stop();
    bool isActive() const { return m_lines != nullptr; }
    // Whether every byte of output so far has been made into lines.
    bool caughtUp() const;
    // Calls `done` once every byte of output is made into lines: at once when it is already.
    void whenCaughtUp(std::function<void()> done);
    // The lines made, `output` (what the run still holds of its standard output, all of it
    // when the loader was never started) added to their text first; the loader is stopped
    // after.
    std::shared_ptr<PackageLines> take(QByteArray output);

    // Test-only: at most this many bytes a slice (0 restores the time bound alone).
    static void setSliceBytesForTesting(qsizetype bytes);

private:
    void takeArrived();
    void makeSlice();

    ToolRun &m_run;
    std::shared_ptr<PackageLines> m_lines;
    std::function<void()> m_done;
    QTimer m_next;
};
