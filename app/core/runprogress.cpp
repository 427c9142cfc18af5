/*
 * Turns the package tool's output, which arrives in arbitrary pieces, into a step, a subject and a
 * count that can be shown as words and as a bar. One of three public start calls says what the run
 * is and what it is counted against, then the private start() resets the per-run state and starts
 * the tick. From then on feed() cuts the text into lines, readLine() moves the state, and
 * changed() tells listeners to read the words and the value again. stop() freezes the time, and
 * text fed while no run is on is ignored.
 */
#include "runprogress.h"

#include <QElapsedTimer>
#include <QRegularExpression>

#include <algorithm>

namespace {

const int defaultTick = 1000;
// Read only when a run starts, so a new interval takes hold at the next run.
int tickInterval = defaultTick;
RunProgress::Clock testClock;
// A line longer than this is no step line; the rest of it is not kept.
const int longestStepLine = 4096;
const QString separator = QStringLiteral(" \u00b7 ");
const QChar ellipsis(0x2026);

// Counts from its own first call, so a value means something only as a difference from another
// one, as in elapsed().
qint64 monotonicNow()
{
    static QElapsedTimer timer;
    if (!timer.isValid())
        timer.start();
    return timer.elapsed();
}

QString verbing(PackageOperation operation)
{
    switch (operation) {
    // Install shares the return below the switch, so a value outside the enumeration still gets a
    // word.
    case PackageOperation::Install:
        break;
    case PackageOperation::Remove:
        return QStringLiteral("Removing");
    case PackageOperation::Upgrade:
        return QStringLiteral("Upgrading");
    }
    return QStringLiteral("Installing");
}

QString packagesCount(int count)
{
    return count == 1 ? QStringLiteral("1 package") : QStringLiteral("%1 packages").arg(count);
}

// "Installing aria2 and 8 more packages", "Upgrading 3 packages".
QString operationWords(PackageOperation operation, const QString &named,
                       const QStringList &packages)
{
    const QString verb = verbing(operation);
    if (named.isEmpty()) {
        if (packages.isEmpty())
            return verb + QStringLiteral(" every installed package");
        return verb + QLatin1Char(' ') + packagesCount(int(packages.size()));
    }
    QStringList others = packages;
    // The chosen names come joined by ", ". With "a, b" chosen and a plan of a, b and c, only c is
    // left, which gives "Installing a, b and 1 more package".
    for (const QString &name : named.split(QStringLiteral(", ")))
        others.removeAll(name);
    if (others.isEmpty())
        return verb + QLatin1Char(' ') + named;
    return QStringLiteral("%1 %2 and %3 more %4")
        .arg(verb, named)
        .arg(others.size())
        .arg(others.size() == 1 ? QStringLiteral("package") : QStringLiteral("packages"));
}

// The package a download is of, from its file name: "libssl3_3.0.8-r0_armv5te.ipk".
QString packageOfFile(const QString &address)
{
    QString file = address.section(QLatin1Char('/'), -1);
    const qsizetype underscore = file.indexOf(QLatin1Char('_'));
    // A name without an underscore, or with one only at its start, is kept whole. An address
    // ending in a slash gives an empty name, for which readLine() has a fallback.
    if (underscore > 0)
        file.truncate(underscore);
    return file;
}

} // namespace

RunProgress::RunProgress(QObject *parent) : QObject(parent)
{
    // The tick changes no state. It passes on changed() so that listeners read the elapsed time
    // again while the tool is silent.
    connect(&m_tick, &QTimer::timeout, this, &RunProgress::changed);
}

void RunProgress::setClockForTesting(Clock clock)
{
    testClock = std::move(clock);
}

void RunProgress::setTickIntervalForTesting(int milliseconds)
{
    tickInterval = milliseconds > 0 ? milliseconds : defaultTick;
}

// Called last by the three public start calls: it emits changed(), and a listener that asks for
// the text at once must find the kind of run, the plan and the total already set.
void RunProgress::start()
{
    m_running = true;
    m_seen.clear();
    m_step = Step::Starting;
    m_subject.clear();
    m_current = 0;
    m_done = 0;
    m_open.clear();
    // A negative value means the time is still running; elapsed() returns anything from 0 up as
    // the frozen time.
    m_stoppedAfter = -1;
    m_startedAt = testClock ? testClock() : monotonicNow();
    m_tick.start(tickInterval);
    emit changed();
}

void RunProgress::startOperation(PackageOperation operation, const QString &named,
                                 const QStringList &packages)
{
    m_update = false;
    m_trial = false;
    m_operation = operation;
    m_named = named;
    m_plan = packages;
    // A package named twice would raise the total, though ordinal() gives it only one place.
    m_plan.removeDuplicates();
    m_sources.clear();
    m_total = int(m_plan.size());
    // Kept apart from m_total, because ordinal() raises the total from 0 as names turn up. Without
    // this flag such a running tally would pass for a known count.
    m_counted = m_total > 0;
    start();
}

void RunProgress::startTrial(PackageOperation operation, const QString &named)
{
    m_update = false;
    m_trial = true;
    m_operation = operation;
    m_named = named;
    m_plan.clear();
    m_sources.clear();
    m_total = 0;
    m_counted = false;
    start();
}

void RunProgress::startUpdate(const QList<SourceFiles::Source> &sources)
{
    m_trial = false;
    m_update = true;
    m_named.clear();
    m_plan.clear();
    m_sources.clear();
    for (const SourceFiles::Source &source : sources) {
        // Only switched-on sources are fetched, so counting the others would leave the bar short
        // of its end.
        if (source.enabled)
            m_sources << source;
    }
    m_total = int(m_sources.size());
    m_counted = m_total > 0;
    start();
}

void RunProgress::stop()
{
    // A second stop() keeps the time of the first and emits nothing.
    if (!m_running)
        return;
    m_stoppedAfter = elapsed();
    m_running = false;
    m_tick.stop();
    emit changed();
}

qint64 RunProgress::elapsed() const
{
    if (m_stoppedAfter >= 0)
        return m_stoppedAfter;
    const qint64 now = testClock ? testClock() : monotonicNow();
    // A clock that reads earlier than the start gives 0, not a negative time.
    return std::max<qint64>(0, now - m_startedAt);
}

void RunProgress::feed(const QString &text)
{
    if (!m_running || m_trial)
        return;
    // The state is compared before and after the whole piece, so a piece with many step lines
    // emits changed() once at most.
    const int stepBefore = int(m_step);
    const QString subjectBefore = m_subject;
    const int doneBefore = m_done;
    qsizetype from = 0;
    while (true) {
        const qsizetype end = text.indexOf(QLatin1Char('\n'), from);
        if (end < 0)
            break;
        // Joins the start kept from earlier pieces with the rest of the line: "Install" and then
        // "ing aria2 (1.0)" are read as one line.
        m_open += QStringView(text).mid(from, end - from);
        readLine(m_open);
        m_open.clear();
        from = end + 1;
    }
    // The limit applies to the unfinished tail held between calls, so output without line breaks
    // cannot make it grow without end.
    if (m_open.size() < longestStepLine)
        m_open += QStringView(text).mid(from).left(longestStepLine - m_open.size());
    if (int(m_step) != stepBefore || m_subject != subjectBefore || m_done != doneBefore)
        emit changed();
}

// Places follow the order in which names first appear, not the plan's order. A name met again
// keeps its place, so a package that is downloaded and later installed counts once. With a plan of
// 3, a fourth new name raises the total to 4.
int RunProgress::ordinal(const QString &name)
{
    qsizetype at = m_seen.indexOf(name);
    if (at < 0) {
        m_seen << name;
        at = m_seen.size() - 1;
        // A package or source that was not counted beforehand is counted now.
        m_total = std::max(m_total, int(m_seen.size()));
    }
    return int(at) + 1;
}

QString RunProgress::sourceOf(const QString &address) const
{
    for (const SourceFiles::Source &source : m_sources) {
        if (source.holds(address))
            return source.name();
    }
    return QString();
}

void RunProgress::readLine(const QString &rawLine)
{
    static const QRegularExpression installing(QStringLiteral("^Installing (\\S+) \\("));
    static const QRegularExpression upgrading(QStringLiteral("^Upgrading (\\S+) "));
    static const QRegularExpression removing(
        QStringLiteral("^Removing (?:package (\\S+) from|(\\S+) \\()"));
    // The lazy group leaves a closing full stop to the optional dot after it; a greedy one would
    // take the stop into the address.
    static const QRegularExpression downloading(QStringLiteral("^Downloading (\\S+?)\\.?$"));
    static const QRegularExpression configuring(QStringLiteral("^Configuring (\\S+?)\\.?$"));
    static const QRegularExpression updated(QStringLiteral("^Updated (?:list|source) "));

    const QString line = rawLine.trimmed();
    QRegularExpressionMatch match;
    if (m_update) {
        if ((match = downloading.match(line)).hasMatch()) {
            const QString address = match.captured(1);
            QString source = sourceOf(address);
            // An address that no source holds is named by its part before the last slash, so
            // several files from one place still count as one source.
            if (source.isEmpty())
                source = address.section(QLatin1Char('/'), 0, -2);
            const int at = ordinal(source);
            // A further file of the same source leaves the state as it is.
            if (at != m_current || m_step != Step::Updating) {
                m_step = Step::Updating;
                m_subject = source;
                m_current = at;
                // Starting the third source means two are finished. The maximum keeps the bar from
                // going back when an earlier source is named again.
                m_done = std::max(m_done, at - 1);
            }
        } else if (updated.match(line).hasMatch()) {
            // Sets the count to the current place instead of adding one, so several such lines for
            // one source count once.
            m_done = std::max(m_done, m_current);
        }
        return;
    }
    Step step = Step::Starting;
    QString name;
    if ((match = installing.match(line)).hasMatch()) {
        step = Step::Installing;
        name = match.captured(1);
    } else if ((match = upgrading.match(line)).hasMatch()) {
        step = Step::Upgrading;
        name = match.captured(1);
    } else if ((match = removing.match(line)).hasMatch()) {
        step = Step::Removing;
        // The two wordings capture the name in different groups, and the group that took no part
        // in the match is empty.
        name = match.captured(1).isEmpty() ? match.captured(2) : match.captured(1);
    } else if ((match = downloading.match(line)).hasMatch()) {
        step = Step::Downloading;
        name = packageOfFile(match.captured(1));
        // A file name that tells no package: the download of the package just named.
        if (name.isEmpty())
            name = m_subject;
    } else if ((match = configuring.match(line)).hasMatch()) {
        m_step = Step::Configuring;
        m_subject = match.captured(1);
        // Everything is in place once the tool configures.
        m_done = m_total;
        return;
    } else {
        return;
    }
    if (name.isEmpty())
        return;
    m_step = step;
    m_subject = name;
    m_current = ordinal(name);
    // If the third package is downloaded, 2 are done; if the first is then installed, the text
    // says 1 but the value stays at 2.
    m_done = std::max(m_done, m_current - 1);
}

int RunProgress::value() const
{
    return std::min(m_done, m_total);
}

QString RunProgress::stepText() const
{
    QString step;
    switch (m_step) {
    case Step::Starting:
        if (m_update)
            return QStringLiteral("Updating the package lists");
        if (m_trial) {
            const QString heading = trialHeading(m_operation, m_named);
            // Cuts off the closing ellipsis, so the heading must go on ending in exactly one
            // character to drop.
            return heading.left(heading.size() - 1);
        }
        return operationWords(m_operation, m_named, m_plan);
    case Step::Installing:
        step = QStringLiteral("Installing");
        break;
    case Step::Upgrading:
        step = QStringLiteral("Upgrading");
        break;
    case Step::Removing:
        step = QStringLiteral("Removing");
        break;
    case Step::Downloading:
        step = QStringLiteral("Downloading");
        break;
    case Step::Configuring:
        return QStringLiteral("Configuring ") + m_subject;
    case Step::Updating:
        if (!m_counted)
            return QStringLiteral("Updating ") + m_subject;
        // The first call fills %1 and %2 together, and each later one fills the lowest marker
        // left, so the order of the calls matters.
        return QStringLiteral("Updating %1%2%3 of %4 %5")
            .arg(m_subject, separator)
            .arg(m_current)
            .arg(m_total)
            .arg(m_total == 1 ? QStringLiteral("source") : QStringLiteral("sources"));
    }
    // Without the trial's count, a count of what has come so far would only mislead.
    if (!m_counted)
        return step + QLatin1Char(' ') + m_subject;
    return QStringLiteral("%1 %2%3%4 of %5")
        .arg(step, m_subject, separator)
        .arg(m_current)
        .arg(m_total);
}

QString RunProgress::text() const
{
    return stepText() + separator + elapsedText(elapsed());
}

QString RunProgress::elapsedText(qint64 milliseconds)
{
    // Part seconds are cut off, not rounded: 65999 ms gives 65 seconds, shown as "1:05".
    const qint64 seconds = std::max<qint64>(0, milliseconds) / 1000;
    const auto twoDigits = [](qint64 value) {
        return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
    };
    if (seconds < 3600)
        return QString::number(seconds / 60) + QLatin1Char(':') + twoDigits(seconds % 60);
    // For 3725 seconds: 1 hour, 62 % 60 = 2 minutes and 5 seconds, shown as "1:02:05".
    return QString::number(seconds / 3600) + QLatin1Char(':') + twoDigits(seconds / 60 % 60) +
           QLatin1Char(':') + twoDigits(seconds % 60);
}

QString RunProgress::operationHeading(PackageOperation operation, const QString &named,
                                      const QStringList &packages)
{
    QStringList plan = packages;
    // Drops duplicates as startOperation() does, so the heading and the step text give the same
    // number.
    plan.removeDuplicates();
    return operationWords(operation, named, plan) + ellipsis;
}

QString RunProgress::updateHeading()
{
    return QStringLiteral("Updating the package lists") + ellipsis;
}

QString RunProgress::trialHeading(PackageOperation operation, const QString &named)
{
    if (named.isEmpty())
        return QStringLiteral("Checking which packages can be upgraded") + ellipsis;
    // The verb stands inside the sentence here, so its capital goes.
    return QStringLiteral("Checking what %1 %2 would change")
               .arg(verbing(operation).toLower(), named) +
           ellipsis;
}
