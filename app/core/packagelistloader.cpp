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

PackageListLoader::PackageListLoader(const ToolRun &run, QObject *parent)
    : QObject(parent), m_run(run)
{
    m_next.setSingleShot(true);
    m_next.setInterval(0);
    connect(&m_next, &QTimer::timeout, this, &PackageListLoader::makeSlice);
    connect(&run, &ToolRun::outputArrived, this, [this] {
        if (m_lines && !m_next.isActive())
            makeSlice();
    });
}

void PackageListLoader::start(const CharAdvances &advances)
{
    stop();
    m_lines = std::make_shared<PackageLines>(advances);
}

void PackageListLoader::stop()
{
    m_next.stop();
    m_lines.reset();
    m_made = 0;
    m_done = nullptr;
}

bool PackageListLoader::caughtUp() const
{
    return !m_lines || m_made >= m_run.output().size();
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
    lines->finishOutput(std::move(output));
    stop();
    return lines;
}

void PackageListLoader::makeSlice()
{
    if (!m_lines)
        return;
    const QByteArray &output = m_run.output();
    QElapsedTimer clock;
    clock.start();
    const qsizetype most = sliceBytesForTesting > 0 ? sliceBytesForTesting : pieceBytes;
    while (m_made < output.size()) {
        const qsizetype piece = std::min(most, output.size() - m_made);
        m_lines->appendOutput(QByteArrayView(output).first(m_made + piece));
        m_made += piece;
        if (clock.elapsed() >= sliceMs || sliceBytesForTesting > 0)
            break;
    }
    if (m_made < output.size()) {
        m_next.start();
        return;
    }
    if (m_done)
        std::exchange(m_done, nullptr)();
}
