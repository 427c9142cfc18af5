/*
 * Makes a run's output into PackageLines while it arrives, in short slices between which the event
 * loop runs. start() opens an empty list; arriving output is moved into it and made into lines,
 * and a zero-interval single-shot timer carries on while bytes are left. take() makes the rest at
 * once and hands the list over. A null m_lines means that no list is being loaded.
 */
#include "packagelistloader.h"

#include "toolrun.h"

#include <utility>

namespace {

// Bytes made between two looks at the clock: well under a millisecond.
const qsizetype pieceBytes = 64 * 1024;

qsizetype sliceBytesForTesting = 0;

} // namespace

void PackageListLoader::setSliceBytesForTesting(qsizetype bytes)
{
    sliceBytesForTesting = bytes;
}

PackageListLoader::PackageListLoader(ToolRun &run, QObject *parent) : QObject(parent), m_run(run)
{
    m_next.setSingleShot(true);
    m_next.setInterval(0);
    connect(&m_next, &QTimer::timeout, this, &PackageListLoader::makeSlice);
    connect(&run, &ToolRun::outputArrived, this, [this] {
        if (!m_lines)
            return;
        takeArrived();
        // An active timer already has a slice due, which will make these bytes too.
        if (!m_next.isActive())
            makeSlice();
    });
    // A run that never started writes nothing, and the run after it is another's.
    connect(&run, &ToolRun::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            stop();
    });
}

void PackageListLoader::start(const CharAdvances &advances)
{
    stop();
    m_lines = std::make_shared<PackageLines>(advances);
}

// A callback still waiting in m_done is dropped without being called.
void PackageListLoader::stop()
{
    m_next.stop();
    m_lines.reset();
    m_done = nullptr;
}

void PackageListLoader::takeArrived()
{
    if (m_run.bufferedSize() > 0)
        m_lines->addOutput(m_run.takeOutput());
}

bool PackageListLoader::caughtUp() const
{
    return !m_lines || (m_run.bufferedSize() == 0 && m_lines->allMade());
}

void PackageListLoader::whenCaughtUp(std::function<void()> done)
{
    if (caughtUp()) {
        done();
        return;
    }
    m_done = std::move(done);
    if (!m_next.isActive())
        m_next.start();
}

std::shared_ptr<PackageLines> PackageListLoader::take(QByteArray output)
{
    std::shared_ptr<PackageLines> lines = m_lines ? m_lines : std::make_shared<PackageLines>();
    // Whatever is still missing is made here (all of it when the loader was never started).
    if (m_lines)
        takeArrived();
    // These bytes go after those already taken, so `output` may hold only what follows them.
    if (!output.isEmpty())
        lines->addOutput(std::move(output));
    lines->finishOutput();
    // The local pointer keeps the list alive when stop() resets m_lines.
    stop();
    return lines;
}

void PackageListLoader::makeSlice()
{
    if (!m_lines)
        return;
    takeArrived();
    QElapsedTimer clock;
    clock.start();
    const qsizetype most = sliceBytesForTesting > 0 ? sliceBytesForTesting : pieceBytes;
    while (!m_lines->allMade()) {
        m_lines->makeLines(most);
        // Checked after a piece, so even a slow slice gets some bytes made.
        if (clock.elapsed() >= sliceMs || sliceBytesForTesting > 0)
            break;
    }
    if (!m_lines->allMade()) {
        m_next.start();
        return;
    }
    // m_done is emptied before the call, so a callback that calls whenCaughtUp() again keeps its
    // new one.
    if (m_done)
        std::exchange(m_done, nullptr)();
}
