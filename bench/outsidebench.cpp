/*
 * Times whole programs from outside, as processes of their own, by watching screen pixels, sending
 * X input and reading their peak memory. run() first finds where each program's list lies and
 * chooses the letters to type for each list size; both must be ready before a measured run can
 * look at the right pixels or press keys. Each run starts one program on a sandboxed tool and
 * gives back one outcome, marked as filled only if the list appeared. The two tables repeat such
 * runs in turn for each kind of program and print medians beside the minimal program's.
 */
#include "outsidebench.h"

#include "anchorwindow.h"
#include "benchutil.h"
#include "devicepaths.h"
#include "listingstore.h"
#include "mainwindow.h"
#include "subjectrun.h"
#include "toolsandbox.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QFile>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>

#include <algorithm>
#include <ctime>
#include <unistd.h>

namespace {

// Covers the whole wait for a list to appear. The loops widen these limits to 64 bits before
// turning them into nanoseconds, as 180,000 ms is 1.8e11 ns and overflows an int.
const int fillTimeoutMs = 180000;
// Applies to each search step by itself, not to all the steps of a run.
const int stepTimeoutMs = 30000;
// Pixel rows of text that the list's part of the screen shows once it holds rows: a few lines.
const int filledInkRows = 40;
// The rows at the top of the list that a search step must change, so that the step shows.
const int watchedRows = 5;

// An X keysym, as the keys are sent through the X server and not as Qt key codes.
const quint32 keyBackspace = 0xff08;

// Wall clock time, needed because the tool's stamp comes from `date`, which cannot give the
// monotonic clock; runOnce() converts between the two.
qint64 realtimeNs()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Sorts its own copy, so the caller's order stays. No values give -1, which the tables print as a
// dash. With an even count the upper of the two middle values is taken: 1, 2, 3, 4 gives 3.
double median(std::vector<double> values)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Picks a measured value without interpolating: of 50 values, 0.95 gives index 47, the 48th
// smallest. A fraction of 1.0 would point one past the end, so the index is held to the last one,
// the largest value. Empty input gives -1.
double percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(fraction * double(values.size())))];
}

// A negative value stands for a missing figure, so the -1 from median() shows as a dash.
QString number(double value, int decimals = 1)
{
    return value < 0 ? QStringLiteral("-") : QString::number(value, 'f', decimals);
}

// Also a dash when the anchor is missing or zero, so nothing is divided by zero.
QString ratio(double value, double anchor)
{
    return value < 0 || anchor <= 0 ? QStringLiteral("-") : QString::number(value / anchor, 'f', 2);
}

// Waits without an event loop: the programs measured are other processes.
void pause(int ms)
{
    ::usleep(useconds_t(ms) * 1000);
}

QString whoName(OutsideBench::Who who)
{
    switch (who) {
    case OutsideBench::Who::Classic:
        return QStringLiteral("crateman, classic tool");
    case OutsideBench::Who::Unrecognised:
        return QStringLiteral("crateman, unrecognised tool");
    case OutsideBench::Who::Anchor:
        return QStringLiteral("minimal, refilling");
    case OutsideBench::Who::AnchorHiding:
        return QStringLiteral("minimal, hiding rows");
    }
    return QString();
}

// The listing's package lines, the completion line left out.
QStringList listingLines(const QString &path)
{
    QFile file(path);
    QStringList lines;
    if (!file.open(QIODevice::ReadOnly))
        return lines;
    for (const QByteArray &line : file.readAll().split('\n')) {
        // The break at the end of the file makes split() give an empty last piece, which is no
        // package.
        if (line.isEmpty() || line == "Successfully terminated.")
            continue;
        lines << QString::fromUtf8(line);
    }
    return lines;
}

// Returns the first `count` matches in listing order and stops there, so a common letter costs
// only a short scan. Fewer come back when the listing runs out.
QStringList firstMatches(const QStringList &lines, const QString &text, int count)
{
    QStringList found;
    for (const QString &line : lines) {
        if (found.size() >= count)
            break;
        if (line.contains(text, Qt::CaseInsensitive))
            found << line;
    }
    return found;
}

} // namespace

OutsideBench::OutsideBench(const Options &options) : options(options), out(stdout) {}

bool OutsideBench::findLayouts()
{
    // Both windows laid out here as their programs lay them out, at the device's size, never
    // shown: neither program says where its list is. Without a window manager the programs'
    // windows sit at the screen's top left corner.
    QTemporaryDir root;
    // Set before the window is built and cleared only after the inner block has destroyed it, so
    // the root holds for the window's whole life.
    DevicePaths::setSandboxRoot(root.path());
    {
        MainWindow window;
        window.setAttribute(Qt::WA_DontShowOnScreen);
        window.show();
        window.resize(768, 988);
        // Showing and resizing take effect through events; positions read before these are handled
        // could be those of the old size.
        BenchUtil::drainEvents();
        auto *list = window.findChild<QAbstractItemView *>(QStringLiteral("listWidget_main"));
        auto *clear = window.findChild<QPushButton *>(QStringLiteral("pushButton_clear_search"));
        if (!list || !clear)
            return false;
        const QWidget *viewport = list->viewport();
        // Window coordinates, used as screen coordinates by the grabs and clicks, which holds only
        // while the windows sit at the screen's corner.
        cratemanLayout.list = QRect(viewport->mapTo(&window, QPoint(0, 0)), viewport->size());
        cratemanLayout.clear = clear->mapTo(&window, clear->rect().center());
    }
    DevicePaths::setSandboxRoot(QString());
    // A tool that prints nothing is enough, since only the geometry is wanted.
    AnchorWindow anchor(QStringLiteral("/bin/true"), false);
    anchor.setAttribute(Qt::WA_DontShowOnScreen);
    anchor.show();
    anchor.resize(768, 988);
    BenchUtil::drainEvents();
    const QWidget *viewport = anchor.list()->viewport();
    anchorLayout.list = QRect(viewport->mapTo(&anchor, QPoint(0, 0)), viewport->size());
    anchorLayout.clear =
        anchor.clearButton()->mapTo(&anchor, anchor.clearButton()->rect().center());
    // The same width of both lists is watched, from the left, where the names are.
    const int width = std::min({cratemanLayout.list.width(), anchorLayout.list.width(), 400});
    // Equal widths make both programs' grabs compare like areas: lists 700 and 650 pixels wide
    // would both be watched over 400.
    cratemanLayout.list.setWidth(width);
    anchorLayout.list.setWidth(width);
    return true;
}

// Returns two texts, the second being the first plus one letter, so that a run types them one key
// at a time. Each must match at least five lines and change the top five rows, because a step is
// timed by the change it makes on the screen.
OutsideBench::Typing OutsideBench::chooseTyping(const QString &listing) const
{
    // The letters in the order of their use in English: the first one that changes the top
    // rows, then a second after it that changes them again.
    const QString letters = QStringLiteral("etaoinsrhldcumfpgwybvk");
    const QStringList lines = listingLines(listing);
    const QStringList top = lines.mid(0, watchedRows);
    for (QChar first : letters) {
        const QStringList once = firstMatches(lines, QString(first), watchedRows);
        // If the top five rows all contain "e", typing it leaves them as they were and the step
        // could not be seen, so the next letter is tried.
        if (once == top || once.size() < watchedRows)
            continue;
        for (QChar second : letters) {
            const QString text = QString(first) + second;
            const QStringList twice = firstMatches(lines, text, watchedRows);
            if (twice != once && twice.size() == watchedRows)
                return {QString(first), text};
        }
    }
    // Reached when no pair of letters passes both tests; the steps still have something to type,
    // but may change nothing in the top rows.
    return {QStringLiteral("s"), QStringLiteral("se")};
}

// Does one complete run: prepare the tool, start the program, wait for its list, read memory and
// probes, then time the search steps. A failure before the list shows returns an outcome whose
// `filled` is not set. With `keys`, run() must have stored the typing for `lines` beforehand,
// because the letters are read from it by index.
OutsideBench::Outcome OutsideBench::runOnce(Who who, int lines, bool keys, bool probes,
                                            bool accessible)
{
    Outcome outcome;
    ListingStore store(options.dataDir);
    const QString listing = store.listing(lines);
    if (listing.isEmpty())
        return outcome;
    // The tool notes when it starts the list (the clock of the X server's machine, as here).
    QTemporaryDir stampDir;
    const QString stamp = stampDir.filePath(QStringLiteral("list-started"));
    // The test on all arguments joined lets only a plain "list" call write the stamp, so other
    // calls of the tool cannot overwrite it. `exec` puts cat in the shell's place, and no shell
    // waits beside it.
    const QString body = QStringLiteral("[ \"$*\" = list ] && date +%s%N > %1\nexec cat %2")
                             .arg(BenchUtil::shellQuoted(stamp), BenchUtil::shellQuoted(listing));
    ToolSandbox sandbox(body, who == Who::Unrecognised ? ToolSandbox::Answer::Unrecognised
                                                       : ToolSandbox::Answer::Classic);
    if (!sandbox.isValid())
        return outcome;

    // Starts from the caller's environment but drops the settings that would change what is
    // measured. Accessibility is removed here and put back only for runs that ask for it, so an
    // exported value cannot slip into the others.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.remove(QStringLiteral("QT_LOGGING_RULES"));
    environment.remove(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"));
    // Being owned here, the reader is also ended on an early return, as QProcess kills a process
    // still running when it is destroyed.
    std::unique_ptr<QProcess> reader;
    if (accessible) {
        environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        // A screen reader on the session: it hears every event and asks each program's list
        // for its rows.
        reader = std::make_unique<QProcess>();
        reader->setStandardErrorFile(QProcess::nullDevice());
        reader->start(options.client, {QStringLiteral("--rows")});
        // The first output is taken as the sign that the reader is at work, so the program starts
        // only after it. Ten seconds without output gives up the run.
        if (!reader->waitForReadyRead(10000))
            return outcome;
    }
    const bool crateman = who == Who::Classic || who == Who::Unrecognised;
    const Layout &layout = crateman ? cratemanLayout : anchorLayout;
    // The programs take different arguments: Crateman gets the sandbox's root, the minimal one the
    // path of the tool itself.
    SubjectRun subject(crateman ? options.program : options.anchor,
                       crateman ? QStringList{sandbox.root()}
                       : who == Who::AnchorHiding
                           ? QStringList{sandbox.tool(), QStringLiteral("--hide")}
                           : QStringList{sandbox.tool()},
                       environment);
    if (!subject.start())
        return outcome;
    if (probes)
        subject.startProbes();
    // The distance between the two clocks, to bring the tool's stamp onto the monotonic one. With
    // 1,000,500 on the wall clock and 500 on the monotonic one the offset is 1,000,000, and a
    // stamp of 1,000,700 becomes 700.
    const qint64 offsetNs = realtimeNs() - BenchUtil::monotonicNs();

    // Filled: the list's part of the screen shows lines of text, dark on light.
    const qint64 startNs = BenchUtil::monotonicNs();
    // Stays 0 when the time runs out or the program ends before its list shows.
    qint64 filledNs = 0;
    while (BenchUtil::monotonicNs() - startNs < qint64(fillTimeoutMs) * 1000000 &&
           subject.isRunning()) {
        if (XScreen::inkRows(screen.grab(layout.list)) >= filledInkRows) {
            // Read after the grab, so the time includes that grab and up to one 2 ms pause beyond
            // the moment the rows appeared.
            filledNs = BenchUtil::monotonicNs();
            break;
        }
        pause(2);
    }
    QFile started(stamp);
    // Read only now, since the tool writes the stamp while the loop above is watching. A file that
    // cannot be opened gives 0 and the run counts as not filled.
    const qint64 toolStartNs =
        started.open(QIODevice::ReadOnly) ? started.readAll().trimmed().toLongLong() - offsetNs : 0;
    if (filledNs == 0 || toolStartNs == 0) {
        subject.stop();
        return outcome;
    }
    outcome.filled = true;
    // Counted from the tool's start, not the program's, so the time the program needs to start up
    // is left out.
    outcome.loadMs = double(filledNs - toolStartNs) / 1e6;
    // What the program does right after the list (its marks) counts for memory and latency.
    pause(1000);
    // Must be read before the search steps: the peak never falls again, and typing could raise it.
    outcome.peakKb = subject.peakKb();
    if (probes) {
        subject.stopProbes();
        // Keeps the messages from the tool's start until 300,000,000 ns, or 0.3 s, after the list
        // showed. The probes are stopped before the search steps, so typing does not disturb them.
        outcome.probes = subject.probeDelaysMs(toolStartNs, filledNs + 300000000);
    }

    if (keys) {
        const Typing texts = typing.value(lines);
        // The pointer over the window, where the keys go.
        screen.moveTo(layout.clear);
        // For these plain letters the X keysym equals the character code, so no table is needed.
        const auto keyOf = [](QChar c) { return quint32(c.toLower().unicode()); };
        // The order matters, as each step starts from the text the last one left: with "e" and
        // "et" the field goes "", "e", "et", "e", "", "e", "". The names are the keys under which
        // both tables look the times up, so they must be spelled alike there.
        const QList<QPair<QString, std::function<void()>>> steps{
            {QStringLiteral("first key"), [&] { screen.key(keyOf(texts.first.at(0))); }},
            {QStringLiteral("later key"), [&] { screen.key(keyOf(texts.second.at(1))); }},
            {QStringLiteral("Backspace"), [&] { screen.key(keyBackspace); }},
            {QStringLiteral("Backspace to all"), [&] { screen.key(keyBackspace); }},
            {QStringLiteral("key again"), [&] { screen.key(keyOf(texts.first.at(0))); }},
            {QStringLiteral("Clear"), [&] { screen.click(layout.clear); }},
        };
        for (const auto &step : steps) {
            // Lets the redraw of the last step settle, or its late pixels would count as this
            // step's answer.
            pause(300);
            const QImage before = screen.grab(layout.list);
            // Taken before the input is sent, so the way through the X server is part of the
            // figure.
            const qint64 from = BenchUtil::monotonicNs();
            step.second();
            while (BenchUtil::monotonicNs() - from < qint64(stepTimeoutMs) * 1000000) {
                // Any changed pixel in the watched area ends the step. If none changes within 30
                // s, no entry is stored, the medians leave this step out, and the next one is
                // still tried.
                if (screen.grab(layout.list) != before) {
                    outcome.steps.insert(step.first, double(BenchUtil::monotonicNs() - from) / 1e6);
                    break;
                }
                pause(1);
            }
        }
    }
    subject.stop();
    if (reader) {
        // Asks first and waits up to 5 s; a reader still there after that is killed when its
        // QProcess is destroyed.
        reader->terminate();
        reader->waitForFinished(5000);
    }
    return outcome;
}

// Returns 1 when the display, a layout or a listing is missing, before anything is measured.
// Otherwise it returns 0, whatever the figures are: the goals are only printed.
int OutsideBench::run()
{
    if (!screen.isValid()) {
        out << "Measured from outside: needs an X display with the XTEST extension (Xvfb); "
               "none here.\n";
        return 1;
    }
    if (!findLayouts()) {
        out << "Cannot find the list in the program's window.\n";
        return 1;
    }
    ListingStore store(options.dataDir);
    // These sizes must cover those of both tables, since runOnce() takes its letters from this
    // map. Making every listing here also keeps that work out of the measured runs, which then
    // find the files ready.
    for (int lines : {2500, 65000, 200000, 260000}) {
        const QString listing = store.listing(lines);
        if (listing.isEmpty()) {
            out << "Cannot make the listing of " << lines << " lines in " << options.dataDir
                << "\n";
            return 1;
        }
        typing.insert(lines, chooseTyping(listing));
    }
    out << "Measured from outside" << (options.quick ? " (quick run)" : "")
        << ": each program started as a process of its own on this X display (xcb), its list "
           "seen on the screen, keys and taps sent through the X server, peak memory (VmHWM) "
           "from /proc; listings of the package tool stand-in with descriptions of 40 to 120 "
           "characters. \"minimal\" is bench_anchor, a minimal Qt program that reads the same "
           "tool output into a QListWidget.\n\n";
    // The runs take long, so the heading is sent out before they begin.
    out.flush();
    loadTable();
    latencyTable();
    return 0;
}

// Makes all runs first and prints afterwards, because the memory rows of the larger lists need the
// 2,500-line runs as their base.
void OutsideBench::loadTable()
{
    const int repeats = options.quick ? 1 : 3;
    const QList<int> sizes =
        options.quick ? QList<int>{2500, 65000} : QList<int>{2500, 65000, 260000};
    const QList<Who> all{Who::Classic, Who::Unrecognised, Who::Anchor, Who::AnchorHiding};
    QMap<int, QMap<Who, std::vector<Outcome>>> outcomes;
    for (int lines : sizes) {
        // Interleaved, so that a change of the machine's load falls on all alike.
        for (int r = 0; r < repeats; ++r) {
            for (Who who : all) {
                // The hiding variant differs from the refilling one in its search steps only.
                if (who == Who::AnchorHiding && lines == 2500)
                    continue;
                // Search steps are timed only above 2,500 lines; the smallest list gives a load
                // time and the memory base.
                outcomes[lines][who].push_back(runOnce(who, lines, lines > 2500, false, false));
            }
        }
    }

    // Runs that never showed a list are left out rather than counted as zero; with none left the
    // median is -1.
    const auto loads = [&](int lines, Who who) {
        std::vector<double> ms;
        for (const Outcome &o : outcomes[lines][who])
            if (o.filled)
                ms.push_back(o.loadMs);
        return median(ms);
    };
    // The kernel's figure is in KiB, hence the division by 1024.
    const auto peakMb = [&](int lines, Who who) {
        std::vector<double> kb;
        for (const Outcome &o : outcomes[lines][who])
            if (o.peakKb > 0)
                kb.push_back(double(o.peakKb));
        return kb.empty() ? -1 : median(kb) / 1024;
    };
    const auto step = [&](int lines, Who who, const QString &name) {
        std::vector<double> ms;
        for (const Outcome &o : outcomes[lines][who])
            if (o.steps.contains(name))
                ms.push_back(o.steps.value(name));
        return median(ms);
    };

    out << "List load and memory. Median of " << repeats
        << " interleaved run(s). \"above 2,500\": peak memory above the same program's with "
           "a 2,500-line list.\n";
    // One pattern serves heading and rows, so the columns line up. A positive width aligns to the
    // right, the -30 of the second column to the left.
    const QString header = QStringLiteral("%1  %2 %3 %4 %5 %6 %7  %8\n");
    out << header.arg(QStringLiteral("lines"), 7)
               .arg(QStringLiteral("figure"), -30)
               .arg(QStringLiteral("classic"), 9)
               .arg(QStringLiteral("unrecog."), 9)
               .arg(QStringLiteral("minimal"), 9)
               .arg(QStringLiteral("ratio c"), 7)
               .arg(QStringLiteral("ratio u"), 7)
               .arg(QStringLiteral("goal"));
    // Both Crateman columns are divided by the same minimal figure. The goal is text for the
    // reader and is not checked against the ratios.
    const auto row = [&](int lines, const QString &figure, double classic, double unknown,
                         double anchor, const QString &goal, int decimals) {
        out << header.arg(lines, 7)
                   .arg(figure, -30)
                   .arg(number(classic, decimals), 9)
                   .arg(number(unknown, decimals), 9)
                   .arg(number(anchor, decimals), 9)
                   .arg(ratio(classic, anchor), 7)
                   .arg(ratio(unknown, anchor), 7)
                   .arg(goal);
    };
    const Who c = Who::Classic, u = Who::Unrecognised, a = Who::Anchor;
    row(2500, QStringLiteral("tool start to list on screen, ms"), loads(2500, c), loads(2500, u),
        loads(2500, a), QString(), 1);
    row(2500, QStringLiteral("peak memory, MB"), peakMb(2500, c), peakMb(2500, u), peakMb(2500, a),
        QString(), 1);
    for (int lines : sizes) {
        if (lines == 2500)
            continue;
        row(lines, QStringLiteral("tool start to list on screen, ms"), loads(lines, c),
            loads(lines, u), loads(lines, a), QStringLiteral("<= 0.6"), 1);
        // A missing load stays negative through this scaling and still prints as a dash.
        row(lines, QStringLiteral("  the same per 1,000 lines, ms"), loads(lines, c) * 1000 / lines,
            loads(lines, u) * 1000 / lines, loads(lines, a) * 1000 / lines, QString(), 2);
        // Subtracting the same program's small-list peak removes what it needs without many rows.
        // Without either peak the result is -1.
        const auto above = [&](Who who) {
            const double base = peakMb(2500, who == Who::AnchorHiding ? a : who);
            const double peak = peakMb(lines, who);
            return base < 0 || peak < 0 ? -1 : peak - base;
        };
        row(lines, QStringLiteral("peak memory, MB"), peakMb(lines, c), peakMb(lines, u),
            peakMb(lines, a), QString(), 1);
        row(lines, QStringLiteral("peak memory above 2,500, MB"), above(c), above(u), above(a),
            QStringLiteral("<= 0.3"), 1);
        // 30 MB above the base at 65,000 lines is 30 * 1048576 / 65000, or about 484 bytes a line.
        row(lines, QStringLiteral("  the same per line, bytes"), above(c) * 1048576 / lines,
            above(u) * 1048576 / lines, above(a) * 1048576 / lines, QString(), 0);
        const Typing texts = typing.value(lines);
        // Each name is paired with the text before and after the step, for the row's label.
        const QList<QPair<QString, QString>> steps{
            {QStringLiteral("first key"), QStringLiteral("\"\" -> \"%1\"").arg(texts.first)},
            {QStringLiteral("later key"),
             QStringLiteral("\"%1\" -> \"%2\"").arg(texts.first, texts.second)},
            {QStringLiteral("Backspace"),
             QStringLiteral("\"%1\" -> \"%2\"").arg(texts.second, texts.first)},
            {QStringLiteral("Backspace to all"), QStringLiteral("\"%1\" -> \"\"").arg(texts.first)},
            {QStringLiteral("key again"), QStringLiteral("\"\" -> \"%1\"").arg(texts.first)},
            {QStringLiteral("Clear"), QStringLiteral("\"%1\" -> \"\"").arg(texts.first)},
        };
        for (const auto &[name, words] : steps) {
            const double refill = step(lines, a, name);
            const double hide = step(lines, Who::AnchorHiding, name);
            // The minimal program is judged by its faster way of searching: 120 ms refilling and
            // 80 ms hiding give 80. If one is missing the other counts, and if both are, the
            // result stays -1.
            const double anchor = refill < 0 ? hide : hide < 0 ? refill : std::min(refill, hide);
            // Cut to the width of the column: the label for "Backspace to all" from a one-letter
            // text fills all 30 characters and loses its ", ms".
            row(lines, QStringLiteral("key %1 %2, ms").arg(name, words).left(30),
                step(lines, c, name), step(lines, u, name), anchor, QStringLiteral("<= 0.25"), 1);
        }
        // Prints both ways of searching, in the order of `steps`, with a dash for a step that has
        // no time.
        out << QStringLiteral("%1  %2 refilling %3 ms, hiding rows %4 ms (the faster is the "
                              "minimal's figure above)\n")
                   .arg(QString(), 7)
                   .arg(QStringLiteral("  minimal's key steps:"), -30)
                   .arg([&] {
                       QStringList values;
                       for (const auto &s : steps)
                           values << number(step(lines, a, s.first));
                       return values.join(QLatin1Char('/'));
                   }())
                   .arg([&] {
                       QStringList values;
                       for (const auto &s : steps)
                           values << number(step(lines, Who::AnchorHiding, s.first));
                       return values.join(QLatin1Char('/'));
                   }());
        for (Who who : all) {
            for (const Outcome &o : outcomes[lines][who]) {
                // One note for each kind of program is enough, however many of its runs failed; it
                // tells the reader that the medians rest on fewer runs.
                if (!o.filled) {
                    out << "        (" << whoName(who) << ": a run never showed its list)\n";
                    break;
                }
            }
        }
        out.flush();
    }
    out << "\n";
}

// Runs the same load without and then with accessibility, and prints each half as soon as its runs
// are done.
void OutsideBench::latencyTable()
{
    const int repeats = options.quick ? 1 : 3;
    // Must be one of the sizes prepared in run(), as the accessible runs also type.
    const int lines = 200000;
    out << "Event loop during a " << lines << "-line load: a message on the device channel every "
        << SubjectRun::probeIntervalMs
        << " ms from outside, timed until the program has handled it (95th percentile and "
           "most, of the messages from the tool's start until 0.3 s after the list showed); "
           "with accessibility on, a screen reader's part is played on the session's "
           "accessibility bus (every event heard, each list asked for its rows). Median of "
        << repeats << " interleaved run(s).\n";
    const QString header = QStringLiteral("%1  %2 %3 %4 %5 %6 %7  %8\n");
    out << header.arg(QStringLiteral("a11y"), 7)
               .arg(QStringLiteral("figure"), -30)
               .arg(QStringLiteral("classic"), 9)
               .arg(QStringLiteral("unrecog."), 9)
               .arg(QStringLiteral("minimal"), 9)
               .arg(QStringLiteral("ratio c"), 7)
               .arg(QStringLiteral("ratio u"), 7)
               .arg(QStringLiteral("goal"));
    const QList<Who> all{Who::Classic, Who::Unrecognised, Who::Anchor};
    for (bool accessible : {false, true}) {
        QMap<Who, std::vector<Outcome>> outcomes;
        for (int r = 0; r < repeats; ++r) {
            // Keys are typed only in the accessible runs. The row-hiding variant is not run here,
            // so the step figures compare with the refilling one alone.
            for (Who who : all)
                outcomes[who].push_back(runOnce(who, lines, accessible, true, accessible));
        }
        // Takes the percentile within each run and then the median over the runs, so that one
        // disturbed run of three does not set the figure. Runs without a list or without probe
        // times are left out.
        const auto figure = [&](Who who, double fraction) {
            std::vector<double> each;
            for (const Outcome &o : outcomes[who])
                if (o.filled && !o.probes.empty())
                    each.push_back(percentile(o.probes, fraction));
            return median(each);
        };
        const auto load = [&](Who who) {
            std::vector<double> each;
            for (const Outcome &o : outcomes[who])
                if (o.filled)
                    each.push_back(o.loadMs);
            return median(each);
        };
        const auto row = [&](const QString &name, double c, double u, double a,
                             const QString &goal) {
            out << header.arg(accessible ? QStringLiteral("on") : QStringLiteral("off"), 7)
                       .arg(name, -30)
                       .arg(number(c), 9)
                       .arg(number(u), 9)
                       .arg(number(a), 9)
                       .arg(ratio(c, a), 7)
                       .arg(ratio(u, a), 7)
                       .arg(goal);
        };
        const Who c = Who::Classic, u = Who::Unrecognised, a = Who::Anchor;
        row(QStringLiteral("event loop p95, ms"), figure(c, 0.95), figure(u, 0.95), figure(a, 0.95),
            QStringLiteral("<= 0.1"));
        // A fraction of 1.0 picks the longest delay of each run, so this is the median of those,
        // not the worst over all runs.
        row(QStringLiteral("event loop most, ms"), figure(c, 1.0), figure(u, 1.0), figure(a, 1.0),
            QString());
        row(QStringLiteral("tool start to list on screen, ms"), load(c), load(u), load(a),
            QString());
        if (accessible) {
            // The search steps of the same runs, with the screen reader there.
            for (const QString &name :
                 {QStringLiteral("first key"), QStringLiteral("later key"),
                  QStringLiteral("Backspace"), QStringLiteral("Backspace to all"),
                  QStringLiteral("key again"), QStringLiteral("Clear")}) {
                // A step that timed out has no entry in its run, so the median covers only the
                // runs in which it showed.
                const auto step = [&](Who who) {
                    std::vector<double> each;
                    for (const Outcome &o : outcomes[who])
                        if (o.steps.contains(name))
                            each.push_back(o.steps.value(name));
                    return median(each);
                };
                row(QStringLiteral("key %1, ms").arg(name), step(c), step(u), step(a), QString());
            }
        }
        for (Who who : all) {
            for (const Outcome &o : outcomes[who]) {
                if (!o.filled) {
                    out << "        (" << whoName(who) << ": a run never showed its list)\n";
                    break;
                }
            }
        }
        out.flush();
    }
    out << "\n";
}
