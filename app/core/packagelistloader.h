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
// piece of output is folded and measured as it arrives, in slices of a few milliseconds so
// that the window keeps answering however fast the tool writes, and when the run has ended
// only what is left of the last slices remains to be done.
class PackageListLoader : public QObject
{
    Q_OBJECT

public:
    // The longest that one slice keeps the event loop.
    static constexpr int sliceMs = 4;

    explicit PackageListLoader(const ToolRun &run, QObject *parent = nullptr);

    // Begins the lines of the run that starts now, measured with `advances`.
    void start(const CharAdvances &advances);
    // Forgets the lines begun; nothing more is made.
    void stop();
    bool isActive() const { return m_lines != nullptr; }
    // Whether every byte of output so far has been made into lines.
    bool caughtUp() const;
    // Calls `done` once every byte of output is made into lines: at once when it is already.
    void whenCaughtUp(std::function<void()> done);
    // The lines made, with `output` (the run's whole standard output) as their text; the
    // loader is stopped after.
    std::shared_ptr<PackageLines> take(QByteArray output);

    // Test-only: at most this many bytes a slice (0 restores the time bound alone).
    static void setSliceBytesForTesting(qsizetype bytes);

private:
    void makeSlice();

    const ToolRun &m_run;
    std::shared_ptr<PackageLines> m_lines;
    qsizetype m_made = 0;
    std::function<void()> m_done;
    QTimer m_next;
};
