/*
 * Measures a package list window, either the program's or the plain anchor's, in four cases that
 * run() picks by name: loading a list, typing in the search field, staying responsive during heavy
 * output, and quitting in the middle of a run. Each case prepares a tool script, puts a Stage on
 * it, starts the first load and waits on conditions while events are handled. A list counts as
 * shown only once it has been painted after its last row change, which PaintCounter and
 * ChangeWatch establish together. The first three cases print their figures as RESULT lines; the
 * quit case prints the moment of the key press.
 */
#include "benchcases.h"

#include "benchsubject.h"
#include "benchutil.h"
#include "boxdismisser.h"
#include "latencyprobe.h"
#include "listingstore.h"
#include "paintcounter.h"
#include "toolsandbox.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <unistd.h>

using BenchUtil::printLine;

namespace BenchCases {

namespace {

// The limit for one search step, in milliseconds. Waits for a whole list take four times this,
// 240000.
const int stepTimeoutMs = 60000;

// Any value other than "anchor", or none at all, selects the program itself.
BenchSubject::Kind kindOf(const Arguments &arguments)
{
    return arguments.value(QStringLiteral("who")) == QLatin1String("anchor")
               ? BenchSubject::Anchor
               : BenchSubject::Crateman;
}

// The fallback serves both a missing argument and one that is not a whole number: "12x" gives the
// fallback, while "0" is a valid number and gives 0.
int intArgument(const Arguments &arguments, const char *name, int fallback)
{
    bool ok = false;
    const int value = arguments.value(QLatin1String(name)).toInt(&ok);
    return ok ? value : fallback;
}

// The program under test, shown at the device's size on a sandbox whose tool runs the given
// script body; the benchmark stops when either cannot be made.
struct Stage
{
    // laidOut() checks the sandbox inside the initialiser list, so a sandbox that failed stops the
    // benchmark before its paths reach the subject.
    Stage(const Arguments &arguments, const QString &body)
        : sandbox(body), subject(kindOf(arguments), laidOut(sandbox).root(), sandbox.tool(),
                                 arguments.value(QStringLiteral("way")) == QLatin1String("hide"))
    {
        if (!subject.show())
            qFatal("the window was never shown");
    }

    static const ToolSandbox &laidOut(const ToolSandbox &sandbox)
    {
        if (!sandbox.isValid())
            qFatal("cannot lay out the sandbox");
        return sandbox;
    }

    // The order of these two members matters: the sandbox is built first, since the subject needs
    // its paths, and is destroyed last, after the subject that runs the tool in it.
    ToolSandbox sandbox;
    BenchSubject subject;
};

// The body of a tool script that writes a prepared listing; empty when there is none.
QString listingTool(ListingStore &store, int lines)
{
    // The path is quoted because it becomes shell text. With exec, cat replaces the shell, so
    // ending the tool's process ends the writer itself and leaves no child behind.
    const QString listing = store.listing(lines);
    return listing.isEmpty() ? QString()
                             : QStringLiteral("exec cat ") + BenchUtil::shellQuoted(listing);
}

// The body of the tool script for a named heavy output.
QString toolBody(ListingStore &store, const Arguments &arguments, int *lines)
{
    // An output whose number of rows is not known in advance leaves lines at 0, which tells
    // latency() not to wait for a row count. An unknown tool name gives an empty body, on which
    // the callers stop.
    const QString tool = arguments.value(QStringLiteral("tool"), QStringLiteral("list"));
    *lines = 0;
    if (tool == QLatin1String("list")) {
        *lines = intArgument(arguments, "lines", 200000);
        return listingTool(store, *lines);
    }
    if (tool == QLatin1String("line")) {
        const QString line = store.longLine();
        return line.isEmpty() ? QString()
                              : QStringLiteral("exec cat ") + BenchUtil::shellQuoted(line);
    }
    // yes prints without end, so timeout sets the length of the flood. The default of 20 seconds
    // must match the one latency() uses to work out how long to wait.
    if (tool == QLatin1String("flood"))
        return QStringLiteral("exec timeout %1 yes").arg(intArgument(arguments, "seconds", 20));
    return QString();
}

// Notes the paint count at every change of the list's rows, so that "repainted since the last
// change" can be asked even when the change and the paint came in one batch of events.
class ChangeWatch
{
public:
    // Watches the model the list has at this moment, so the watch must be made after the list has
    // got its model. Hiding rows in the view is no change of the model and is not noted.
    ChangeWatch(QAbstractItemView *list, const PaintCounter &paints) : paints(paints)
    {
        QAbstractItemModel *model = list->model();
        const auto note = [this] { paintsAtChange = this->paints.count(); };
        QObject::connect(model, &QAbstractItemModel::rowsInserted, list, note);
        QObject::connect(model, &QAbstractItemModel::rowsRemoved, list, note);
        QObject::connect(model, &QAbstractItemModel::modelReset, list, note);
        QObject::connect(model, &QAbstractItemModel::layoutChanged, list, note);
    }

    // Strictly greater: with 3 paints at the change, a count still at 3 means the new rows have
    // not been painted, and 4 means they have. Before the first change the mark is 0, so any paint
    // satisfies it; callers therefore also ask for the row count.
    bool paintedSinceChange() const { return paints.count() > paintsAtChange; }

private:
    const PaintCounter &paints;
    int paintsAtChange = 0;
};

// Fields are parted by single spaces, so a value must not contain one; latency() replaces those in
// its outcome for this reason.
QString resultLine(const QStringList &fields)
{
    return QStringLiteral("RESULT ") + fields.join(QLatin1Char(' '));
}

QString platformField()
{
    return QStringLiteral("platform=") + QGuiApplication::platformName();
}

} // namespace

// Times one load from the start of the tool to the paint of the full list. The line is printed
// even when the wait ran out, with ok=0, and the return value is then 1.
int listLoad(const Arguments &arguments)
{
    ListingStore store(arguments.value(QStringLiteral("data")));
    const int lines = intArgument(arguments, "lines", 65000);
    const QString body = listingTool(store, lines);
    if (body.isEmpty())
        qFatal("no listing of %d lines", lines);
    Stage stage(arguments, body);
    BenchSubject &subject = stage.subject;
    PaintCounter paints(subject.list()->viewport());
    ChangeWatch changes(subject.list(), paints);
    // Lets the paints due from showing the window pass before the clock starts.
    BenchUtil::drainEvents();

    QElapsedTimer clock;
    clock.start();
    subject.startFirstLoad();
    // An empty listing may bring no row change and no paint, so with 0 lines the paint is not
    // asked for.
    const bool filled = BenchUtil::waitUntil(
        [&] {
            return subject.loadDone() && subject.entries() == lines &&
                   (lines == 0 || changes.paintedSinceChange());
        },
        stepTimeoutMs * 4);
    const double ms = clock.nsecsElapsed() / 1e6;
    printLine(resultLine({QStringLiteral("ms=%1").arg(ms, 0, 'f', 1),
                          QStringLiteral("hwm_kb=%1").arg(BenchUtil::peakRssKb()),
                          QStringLiteral("entries=%1").arg(subject.entries()),
                          QStringLiteral("paints=%1").arg(paints.count()),
                          QStringLiteral("ok=%1").arg(filled ? 1 : 0), platformField()}));
    return filled ? 0 : 1;
}

// Times six search actions on a filled list, reloading the list before each round, and prints for
// each action the median time and the range of paints.
int keystrokes(const Arguments &arguments)
{
    ListingStore store(arguments.value(QStringLiteral("data")));
    const int lines = intArgument(arguments, "lines", 65000);
    const int repeats = intArgument(arguments, "repeats", 9);
    const QString body = listingTool(store, lines);
    if (body.isEmpty())
        qFatal("no listing of %d lines", lines);
    Stage stage(arguments, body);
    BenchSubject &subject = stage.subject;
    QAbstractItemView *list = subject.list();
    QLineEdit *search = subject.search();
    PaintCounter paints(list->viewport());
    ChangeWatch changes(list, paints);

    // Stops the benchmark if the list is not filled, since keystrokes timed on a partial list
    // could not be compared.
    const auto load = [&](bool first) {
        if (first)
            subject.startFirstLoad();
        else
            subject.startReload();
        if (!BenchUtil::waitUntil(
                [&] {
                    return subject.loadDone() && subject.entries() == lines &&
                           changes.paintedSinceChange();
                },
                stepTimeoutMs * 4))
            qFatal("a list run did not fill the list");
        BenchUtil::drainEvents();
    };

    // One action with its figures; ms and paints gain one entry in each round.
    struct Step
    {
        Step(const QString &name, std::function<void()> act) : name(name), act(std::move(act)) {}
        QString name;
        std::function<void()> act;
        QList<double> ms;
        QList<int> paints;
        int timeouts = 0;
    };
    // The order is part of the measurement, as each action starts from the text the last one left:
    // "s", "se", "s", empty, "s", empty. Moving one changes what the others filter.
    QList<Step> steps{
        {QStringLiteral("first_key"), [&] { QTest::keyClick(search, Qt::Key_S); }},
        {QStringLiteral("later_key_e"), [&] { QTest::keyClick(search, Qt::Key_E); }},
        {QStringLiteral("backspace_se"), [&] { QTest::keyClick(search, Qt::Key_Backspace); }},
        {QStringLiteral("backspace_s"), [&] { QTest::keyClick(search, Qt::Key_Backspace); }},
        {QStringLiteral("later_key_s"), [&] { QTest::keyClick(search, Qt::Key_S); }},
        {QStringLiteral("clear"),
         [&] { QTest::mouseClick(subject.clearButton(), Qt::LeftButton); }},
    };

    for (int r = 0; r < repeats; ++r) {
        load(r == 0);
        for (Step &step : steps) {
            BenchUtil::drainEvents();
            // Taken after pending events are drained and before the action, so a paint made while
            // the key is being handled already ends the wait.
            const int before = paints.count();
            QElapsedTimer clock;
            clock.start();
            step.act();
            // The key has been handled when act() returns; the step ends with the paint of the
            // list that follows it.
            if (!BenchUtil::waitUntil([&] { return paints.count() > before; }, stepTimeoutMs))
                ++step.timeouts;
            // The time stops at the first paint, whereas the paint count below is taken after
            // another drain and includes later repaints. A step that timed out still adds its
            // time, about 60000 ms.
            step.ms << clock.nsecsElapsed() / 1e6;
            BenchUtil::drainEvents();
            step.paints << paints.count() - before;
        }
        // Each round must leave the field empty, or the next one would start from a different
        // text.
        if (!search->text().isEmpty())
            qFatal("the search field is not empty after Clear");
    }

    for (Step &step : steps) {
        // Sorting makes the middle entry the median and the ends the least and the most. With 9
        // rounds size / 2 is 4, the fifth smallest; with 8 it is also 4, the upper of the middle
        // two. At least one round is needed for these entries to exist.
        std::sort(step.ms.begin(), step.ms.end());
        std::sort(step.paints.begin(), step.paints.end());
        printLine(
            resultLine({QStringLiteral("step=") + step.name,
                        QStringLiteral("ms=%1").arg(step.ms.at(step.ms.size() / 2), 0, 'f', 2),
                        QStringLiteral("paints_min=%1").arg(step.paints.first()),
                        QStringLiteral("paints_max=%1").arg(step.paints.last()),
                        QStringLiteral("timeouts=%1").arg(step.timeouts),
                        QStringLiteral("repeats=%1").arg(repeats), platformField()}));
    }
    return 0;
}

// Probes the event loop while the tool writes. The main thread runs the window, and a watchdog
// thread ends the process if the time or memory cap is passed.
int latency(const Arguments &arguments)
{
    ListingStore store(arguments.value(QStringLiteral("data")));
    int lines = 0;
    const QString body = toolBody(store, arguments, &lines);
    if (body.isEmpty())
        qFatal("no tool for this case");
    // Only a flood has a known length: 20 seconds become 20000 ms, before which the wait below
    // cannot succeed. For other tools the end of the load is enough.
    const int toolMs = arguments.value(QStringLiteral("tool")) == QLatin1String("flood")
                           ? intArgument(arguments, "seconds", 20) * 1000
                           : 0;
    const int capSeconds = intArgument(arguments, "cap", 90);
    // Widened before the multiplication so that a large cap does not overflow an int. The default
    // of 6144 MB comes to 6291456 KB.
    const qint64 rssCapKb = qint64(intArgument(arguments, "rss_cap_mb", 6144)) * 1024;
    Stage stage(arguments, body);
    BenchSubject &subject = stage.subject;
    PaintCounter paints(subject.list()->viewport());
    ChangeWatch changes(subject.list(), paints);
    BoxDismisser boxes;
    LatencyProbe probe(capSeconds + 10);
    BenchUtil::drainEvents();

    // Shared by both threads: the first to turn it true prints the result, and a later call of
    // report() returns at once.
    std::atomic<bool> reported{false};
    const qint64 startNs = BenchUtil::monotonicNs();
    // Entries and boxes are read only by the main thread; a capped report goes without them.
    const auto report = [&](bool capped, const QString &outcome) {
        if (reported.exchange(true))
            return;
        const LatencyProbe::Figures figures = probe.figures();
        printLine(resultLine(
            {QStringLiteral("p50=%1").arg(figures.p50Ms, 0, 'f', 1),
             QStringLiteral("p95=%1").arg(figures.p95Ms, 0, 'f', 1),
             QStringLiteral("max=%1").arg(figures.maxMs, 0, 'f', 1),
             QStringLiteral("samples=%1").arg(figures.samples),
             QStringLiteral("unhandled=%1").arg(figures.unhandled),
             QStringLiteral("hwm_kb=%1").arg(BenchUtil::peakRssKb()),
             QStringLiteral("elapsed_ms=%1").arg((BenchUtil::monotonicNs() - startNs) / 1000000),
             QStringLiteral("capped=%1").arg(capped ? 1 : 0), QStringLiteral("outcome=") + outcome,
             platformField()}));
    };
    // Ends the case from outside the event loop when the program is stuck or swells.
    std::thread watchdog([&] {
        // Polls every 50 ms, so a cap may be passed by about that much before it is noticed.
        while (!reported) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            const qint64 elapsedMs = (BenchUtil::monotonicNs() - startNs) / 1000000;
            const bool late = elapsedMs > qint64(capSeconds) * 1000;
            // When both caps are passed at the same check, the time cap is the one reported.
            if (late || BenchUtil::currentRssKb() > rssCapKb) {
                // The process then ends through _exit, which runs no destructors and so does not
                // depend on a main thread that may be stuck. The exit code is 0, so only capped=1
                // tells this end from a normal one.
                report(true, late ? QStringLiteral("time_cap") : QStringLiteral("memory_cap"));
                ::_exit(0);
            }
        }
    });

    probe.start();
    subject.startFirstLoad();
    QElapsedTimer clock;
    clock.start();
    // This limit lies 60 seconds above the watchdog's: with the default cap of 90 it is 150000 ms,
    // so the watchdog acts first on a run that never finishes.
    BenchUtil::waitUntil(
        [&] {
            return clock.elapsed() >= toolMs && subject.loadDone() &&
                   (lines == 0 || (subject.entries() == lines && changes.paintedSinceChange()));
        },
        capSeconds * 1000 + 60000);
    // What the window does right after the run's end counts as well.
    BenchUtil::waitUntil([] { return false; }, 300);
    probe.stop();
    QString outcome = QStringLiteral("entries:%1").arg(subject.entries());
    if (!boxes.titles().isEmpty())
        outcome += QStringLiteral(",box:") + boxes.titles().join(QLatin1Char('|'));
    // A box titled "A B" appears as box:A_B, which keeps the outcome a single field.
    outcome.replace(QLatin1Char(' '), QLatin1Char('_'));
    report(false, outcome);
    // The watchdog leaves its loop once it sees the report made, and a thread must be joined
    // before its object is destroyed.
    watchdog.join();
    return 0;
}

// Presses F1 a set time after the start and returns the event loop's exit code. How long the
// program took to end can be reckoned from the printed QUIT_AT time.
int quitDuringRun(const Arguments &arguments)
{
    ListingStore store(arguments.value(QStringLiteral("data")));
    int lines = 0;
    const QString body = toolBody(store, arguments, &lines);
    if (body.isEmpty())
        qFatal("no tool for this case");
    const int afterMs = intArgument(arguments, "after", 300);
    // Held by pointer so that the window and its sandbox can be taken down at a chosen point,
    // before this function returns.
    auto stage = std::make_unique<Stage>(arguments, body);
    BenchSubject *subject = &stage->subject;
    BoxDismisser boxes;
    BenchUtil::drainEvents();

    QWidget *window = subject->window();
    const qint64 startNs = BenchUtil::monotonicNs();
    // F1 arrives as a key from the window system does: queued for the event loop at a moment
    // of its own, however busy the loop is then.
    std::thread presser([window, startNs, afterMs] {
        // Waits for a fixed moment, not for a span from the thread's own start: with 300 it is
        // startNs plus 300000000 ns. This relies on monotonicNs() and steady_clock counting from
        // the same origin.
        std::this_thread::sleep_until(std::chrono::steady_clock::time_point(
            std::chrono::nanoseconds(startNs + qint64(afterMs) * 1000000)));
        printLine(QStringLiteral("QUIT_AT ns=%1").arg(BenchUtil::monotonicNs()));
        // postEvent may be called from another thread and takes ownership of the event.
        QCoreApplication::postEvent(window,
                                    new QKeyEvent(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier));
        QCoreApplication::postEvent(window,
                                    new QKeyEvent(QEvent::KeyRelease, Qt::Key_F1, Qt::NoModifier));
    });
    subject->startFirstLoad();
    // As the program's own main(): the event loop runs until the window has closed, then the
    // window goes and the program ends.
    const int code = QApplication::exec();
    // The thread posts to the window, so it must have finished before the stage is destroyed.
    presser.join();
    stage.reset();
    return code;
}

int run(const QString &name, const Arguments &arguments)
{
    if (name == QLatin1String("load"))
        return listLoad(arguments);
    if (name == QLatin1String("keys"))
        return keystrokes(arguments);
    if (name == QLatin1String("latency"))
        return latency(arguments);
    if (name == QLatin1String("quit"))
        return quitDuringRun(arguments);
    // qFatal ends the program, so the return after it is not reached.
    qFatal("no such case");
    return 2;
}

} // namespace BenchCases
