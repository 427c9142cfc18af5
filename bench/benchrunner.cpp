/*
 * Starts its own executable again for each measurement, reads the figures the child prints as
 * key=value words, and sets them out as text tables on standard output. The table methods share
 * one path: they build a case's arguments, hand them to runChild, take medians where a case is
 * repeated, and print Crateman's figure with the anchor's. The order of calls matters in a full
 * run: the listings are made before a case is timed, and the load table comes before the window
 * system line, because the platform name is learnt from the children's results. A failed case
 * shows up as a note or a word in its table, and the tables that follow still run.
 */
#include "benchrunner.h"

#include "benchutil.h"
#include "listingstore.h"

#include <QCoreApplication>
#include <QProcess>

#include <algorithm>

namespace {

// The order is relied on below: index 0 is Crateman and index 1 the anchor, both in the ratios and
// in the quit table's two columns. The words also go to the child as its who= argument.
const QStringList who{QStringLiteral("crateman"), QStringLiteral("anchor")};

// Takes the list by value because it sorts it; the caller's samples keep their order.
double median(QList<double> values)
{
    // No samples, as when each run failed, gives 0, which ratio() turns into "-" when it is the
    // anchor's figure.
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    // With an even count this is the upper of the two middle values: 1, 2, 3, 4 has size 4, index
    // 2, and gives 3. The repeat counts are odd, but a failed run can leave an even number of
    // samples.
    return values.at(values.size() / 2);
}

// The 'f' format keeps large values out of exponent notation, so that the columns stay readable;
// number(3.14159, 2) gives "3.14".
QString number(double value, int decimals = 1)
{
    return QString::number(value, 'f', decimals);
}

// Crateman's value as a share of the anchor's, so below 1 means Crateman needed less: 30 against
// 120 gives "0.25".
QString ratio(double value, double anchor)
{
    // An anchor figure of 0 stands for a missing one, so a dash is printed rather than a division
    // by zero.
    return anchor > 0 ? number(value / anchor, 2) : QStringLiteral("-");
}

} // namespace

BenchRunner::BenchRunner(const Options &options) : options(options), out(stdout) {}

// Runs one case to its end and turns its output into a ChildRun. It blocks the caller, so cases do
// not overlap and compete for the machine. Errors are not reported here: the caller judges by
// results, ended and exitCode.
BenchRunner::ChildRun BenchRunner::runChild(const QString &name, const QStringList &arguments,
                                            int timeoutMs)
{
    QProcess child;
    // Appended, so that the messages of successive cases gather in one log, the one the tables'
    // failure notes point to. It also keeps them apart from the RESULT lines on standard output.
    child.setStandardErrorFile(options.dataDir + QStringLiteral("/cases.log"), QIODevice::Append);
    // The program calls itself: the --case word and the name come first, then the key=value words,
    // with data= telling the child where the prepared listings lie.
    QStringList all{QStringLiteral("--case"), name, QStringLiteral("data=") + options.dataDir};
    all << arguments;
    child.start(QCoreApplication::applicationFilePath(), all);
    ChildRun run;
    // A child that does not start within 10 s comes back as the defaults of ChildRun: no results,
    // ended false and exitCode -1.
    if (!child.waitForStarted(10000))
        return run;
    run.ended = child.waitForFinished(timeoutMs);
    // Read directly after the wait, before any output is parsed, because quitTable takes this
    // moment as the end of the process.
    run.endNs = BenchUtil::monotonicNs();
    if (!run.ended) {
        child.kill();
        // Waits without a limit after the kill, so that the process is gone before the next case
        // is measured and its remaining output can be read.
        child.waitForFinished(-1);
    }
    // A crash or the kill above has no meaningful exit code and becomes -1, which quitTable tells
    // apart from a normal 0.
    run.exitCode = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
    // Read after the process has ended, also when it was killed: RESULT lines written before that
    // still count.
    const QList<QByteArray> lines = child.readAllStandardOutput().split('\n');
    for (const QByteArray &line : lines) {
        // The prefix is 11 characters long, so mid(11) is the bare number. The time is compared
        // with endNs, so the child must take it from the same clock as BenchUtil::monotonicNs().
        if (line.startsWith("QUIT_AT ns="))
            run.quitAtNs = line.mid(11).toLongLong();
        if (!line.startsWith("RESULT "))
            continue;
        // "RESULT ms=412.5 ok=1" becomes {ms: "412.5", ok: "1"}; values stay text until a table
        // converts them.
        Result result;
        for (const QByteArray &field : line.mid(7).split(' ')) {
            const int equals = field.indexOf('=');
            // Skips words without a key, among them the empty pieces that doubled spaces leave.
            // Only the first equals sign divides, so a value may hold more of them, but it cannot
            // hold a space.
            if (equals > 0)
                result.insert(QString::fromUtf8(field.left(equals)),
                              QString::fromUtf8(field.mid(equals + 1)));
        }
        run.results << result;
    }
    notePlatform(run);
    return run;
}

// Keeps the first platform name that a child reports; later children do not change it. It is a
// side effect of runChild, which is why run() can print the name without a case of its own.
void BenchRunner::notePlatform(const ChildRun &child)
{
    for (const Result &result : child.results) {
        if (platform.isEmpty() && result.contains(QStringLiteral("platform")))
            platform = result.value(QStringLiteral("platform"));
    }
}

// Returns 1 only when the prepared inputs cannot be made. Failed cases are noted in the tables and
// leave the return value at 0.
int BenchRunner::run()
{
    // Makes the inputs before the first case, so that the time to write them falls outside the
    // measurements. The four sizes are those the tables ask for: 0, 65,000 and 260,000 for loads,
    // the latter two for keystrokes, and 200,000 for latency and Quit.
    ListingStore store(options.dataDir);
    for (int lines : {0, 65000, 200000, 260000}) {
        if (store.listing(lines).isEmpty()) {
            out << "Cannot make the listing of " << lines << " lines in " << options.dataDir
                << "\n";
            return 1;
        }
    }
    if (store.longLine().isEmpty())
        return 1;

    out << (options.extrasOnly ? "Heavy outputs and Quit, measured inside" : "Crateman benchmarks")
        << (options.quick ? " (quick run)" : "")
        << ". Beside each figure: the anchor, a minimal Qt program doing the same in the same "
           "run (QProcess into one byte buffer, a shown list widget of uniform rows filled by "
           "addItems, a bare case-insensitive scan per key)"
        << (options.extrasOnly ? "; each case's window lives in a benchmark process of its own, "
                                 "which reads lower than the program's own process"
                               : "")
        << ".\n";
    // The stream buffers its text; flushing here and after the table parts lets the reader follow
    // a run that takes many minutes.
    out.flush();
    if (options.extrasOnly) {
        latencyTable();
        quitTable();
        out.flush();
        return 0;
    }
    // Must come before the window system line below, since its children are the first to report
    // the platform; otherwise the name would be "unknown".
    listLoadTable();
    const QString display = qEnvironmentVariable("DISPLAY");
    out << "Window system: " << (platform.isEmpty() ? QStringLiteral("unknown") : platform)
        << (platform == QLatin1String("xcb") && !display.isEmpty()
                ? QStringLiteral(", X display ") + display
                : QString())
        << (platform == QLatin1String("offscreen")
                ? " (no X server: Qt's offscreen platform, paints not shown on a screen)"
                : "")
        << "\n\n";
    keystrokeTable();
    latencyTable();
    quitTable();
    out.flush();
    return 0;
}

// Measures the empty list first, as the base for the memory per line, then both programs at each
// size, and prints three rows per size from the medians.
void BenchRunner::listLoadTable()
{
    const int repeats = options.quick ? 1 : 5;
    out << "List load: tool start to the filled, repainted list (the list's viewport paint "
           "handled, which on Xvfb includes the flush of the window's backing store to the X "
           "server; the server's own drawing is not waited for), the tool a `cat` of a prepared "
           "listing; peak RSS (VmHWM) of the whole process. Median of "
        << repeats << " run(s), each case in a process of its own.\n";
    // Negative widths align to the left, positive ones to the right. The widths here and in the
    // row lambda below must be the same, or the headings no longer stand over their columns.
    out << QStringLiteral("%1  %2 %3 %4 %5  %6\n")
               .arg(QStringLiteral("lines"), 7)
               .arg(QStringLiteral("figure"), -34)
               .arg(QStringLiteral("crateman"), 10)
               .arg(QStringLiteral("anchor"), 10)
               .arg(QStringLiteral("ratio"), 7)
               .arg(QStringLiteral("goal"));
    out.flush();

    // The same program with an empty list: what it holds before any line arrives.
    QMap<QString, double> idleKb;
    for (const QString &subject : who) {
        QList<double> kb;
        for (int r = 0; r < repeats; ++r) {
            const ChildRun child =
                runChild(QStringLiteral("load"),
                         {QStringLiteral("who=") + subject, QStringLiteral("lines=0")}, 60000);
            if (!child.results.isEmpty())
                kb << child.results.first().value(QStringLiteral("hwm_kb")).toDouble();
        }
        // Kept in kB, the unit of hwm_kb; the rows below convert it.
        idleKb[subject] = median(kb);
    }

    for (int lines : {65000, 260000}) {
        QMap<QString, QList<double>> ms, kb;
        QMap<QString, bool> failed;
        // Alternating, so that a change of the machine's load falls on both alike.
        for (int r = 0; r < repeats; ++r) {
            for (const QString &subject : who) {
                const ChildRun child = runChild(
                    QStringLiteral("load"),
                    {QStringLiteral("who=") + subject, QStringLiteral("lines=%1").arg(lines)},
                    300000);
                // A run that crashed, timed out without a result or did not report ok=1 adds
                // neither time nor memory, so a partly filled list cannot make a median look
                // better. The median then rests on fewer runs.
                if (child.results.isEmpty() ||
                    child.results.first().value(QStringLiteral("ok")) != QLatin1String("1")) {
                    failed[subject] = true;
                    continue;
                }
                ms[subject] << child.results.first().value(QStringLiteral("ms")).toDouble();
                kb[subject] << child.results.first().value(QStringLiteral("hwm_kb")).toDouble();
            }
        }
        const auto row = [&](const QString &figure, double crateman, double anchor,
                             const QString &goal, int decimals) {
            out << QStringLiteral("%1  %2 %3 %4 %5  %6\n")
                       .arg(lines, 7)
                       .arg(figure, -34)
                       .arg(number(crateman, decimals), 10)
                       .arg(number(anchor, decimals), 10)
                       .arg(ratio(crateman, anchor), 7)
                       .arg(goal);
        };
        const QString c = who.at(0), a = who.at(1);
        row(QStringLiteral("tool start to filled list, ms"), median(ms[c]), median(ms[a]),
            QStringLiteral("<= 0.8"), 1);
        row(QStringLiteral("peak RSS, MB"), median(kb[c]) / 1024, median(kb[a]) / 1024,
            QStringLiteral("<= 0.7"), 1);
        // Subtracting the empty program leaves what the entries themselves cost. With 125,000 kB
        // loaded, 60,000 kB empty and 65,000 lines: 65,000 * 1024 / 65,000 = 1024 bytes a line.
        // The goal is empty because none is set for this figure.
        row(QStringLiteral("peak RSS above empty list, B/line"),
            (median(kb[c]) - idleKb[c]) * 1024 / lines, (median(kb[a]) - idleKb[a]) * 1024 / lines,
            QString(), 0);
        for (const QString &subject : who) {
            if (failed.value(subject))
                out << "        (" << subject << ": a run did not fill the list; see "
                    << options.dataDir << "/cases.log)\n";
        }
        out.flush();
    }
    // The base figures themselves, printed last under a line count of 0.
    out << QStringLiteral("%1  %2 %3 %4\n\n")
               .arg(0, 7)
               .arg(QStringLiteral("peak RSS with an empty list, MB"), -34)
               .arg(number(idleKb[who.at(0)] / 1024), 10)
               .arg(number(idleKb[who.at(1)] / 1024), 10);
    out.flush();
}

// Unlike the load table, the repeats happen inside one child: each way of filtering is one process
// per size, told the number of rounds, and it reports one RESULT line per step.
void BenchRunner::keystrokeTable()
{
    const int repeats = options.quick ? 3 : 9;
    out << "Keystrokes in the search field, each timed from the key until the list's viewport "
           "has repainted (its paint handled and flushed to the window system, as for the "
           "load; paints counted on listWidget_main's viewport; \"paints\" gives the fewest "
           "and most counted per step). Median of "
        << repeats
        << " rounds; each round starts with a fresh list run (a switch of list mode in "
           "Crateman), then types s, e, Backspace, Backspace, s and taps Clear. The anchor "
           "filters in two ways, by clear() + addItems() and by hiding rows; the faster of the "
           "two for each step is the one the ratio is taken against.\n";
    // These words must equal the step= values that the child prints, since they look up its
    // results; their order is the order of the rows. A step the child did not report is shown with
    // 0.00 ms and "?" for its paints.
    const QStringList steps{QStringLiteral("first_key"),    QStringLiteral("later_key_e"),
                            QStringLiteral("backspace_se"), QStringLiteral("backspace_s"),
                            QStringLiteral("later_key_s"),  QStringLiteral("clear")};
    const QMap<QString, QString> names{
        {QStringLiteral("first_key"), QStringLiteral("first key after a load: \"s\"")},
        {QStringLiteral("later_key_e"), QStringLiteral("later key: \"s\" -> \"se\"")},
        {QStringLiteral("backspace_se"), QStringLiteral("Backspace: \"se\" -> \"s\"")},
        {QStringLiteral("backspace_s"), QStringLiteral("Backspace: \"s\" -> \"\" (all)")},
        {QStringLiteral("later_key_s"), QStringLiteral("later key: \"\" -> \"s\" again")},
        {QStringLiteral("clear"), QStringLiteral("Clear: \"s\" -> \"\" (all)")},
    };
    out << QStringLiteral("%1  %2 %3 %4 %5 %6 %7 %8  %9\n")
               .arg(QStringLiteral("lines"), 7)
               .arg(QStringLiteral("step"), -34)
               .arg(QStringLiteral("crateman ms"), 12)
               .arg(QStringLiteral("paints"), 7)
               .arg(QStringLiteral("refill ms"), 10)
               .arg(QStringLiteral("hide ms"), 10)
               .arg(QStringLiteral("paints"), 7)
               .arg(QStringLiteral("ratio"), 7)
               .arg(QStringLiteral("goal"));
    out.flush();
    // Crateman, then the anchor refilling and the anchor hiding rows.
    const QList<QStringList> ways{{QStringLiteral("who=crateman")},
                                  {QStringLiteral("who=anchor"), QStringLiteral("way=refill")},
                                  {QStringLiteral("who=anchor"), QStringLiteral("way=hide")}};
    for (int lines : {65000, 260000}) {
        // Indexed like ways: 0 is Crateman, 1 the anchor refilling, 2 the anchor hiding rows. The
        // rows below use these numbers directly.
        QList<QMap<QString, Result>> byWay(ways.size());
        for (qsizetype w = 0; w < ways.size(); ++w) {
            // One child does the rounds of a whole way, hence the allowance of 1,800,000 ms, which
            // is 30 minutes.
            const ChildRun child =
                runChild(QStringLiteral("keys"),
                         ways.at(w) + QStringList{QStringLiteral("lines=%1").arg(lines),
                                                  QStringLiteral("repeats=%1").arg(repeats)},
                         1800000);
            for (const Result &result : child.results)
                byWay[w][result.value(QStringLiteral("step"))] = result;
            if (child.results.isEmpty())
                out << "        (" << ways.at(w).join(QLatin1Char(' '))
                    << ": the keystroke case failed; see " << options.dataDir << "/cases.log)\n";
        }
        // Gives one number when fewest and most agree, else a range: 1 and 3 become "1-3".
        const auto paints = [](const Result &result) {
            const QString least = result.value(QStringLiteral("paints_min"), QStringLiteral("?"));
            const QString most = result.value(QStringLiteral("paints_max"), QStringLiteral("?"));
            return least == most ? least : least + QLatin1Char('-') + most;
        };
        const auto ms = [](const Result &result) {
            return result.value(QStringLiteral("ms")).toDouble();
        };
        for (const QString &step : steps) {
            const Result &c = byWay[0][step];
            const Result &refill = byWay[1][step];
            const Result &hide = byWay[2][step];
            // A time of 0 means no figure, so it cannot win. Refill 120 and hide 80 choose hide;
            // refill 0 and hide 80 also choose hide; refill 120 and hide 0 choose refill. With
            // both at 0 the ratio becomes "-".
            const bool hideFaster = ms(hide) > 0 && (ms(refill) <= 0 || ms(hide) < ms(refill));
            const double anchor = hideFaster ? ms(hide) : ms(refill);
            // Qt reads %10 as the tenth marker, not as %1 and a zero. It stands directly after the
            // goal and stays empty unless Crateman's result counts timeouts other than "0".
            out << QStringLiteral("%1  %2 %3 %4 %5 %6 %7 %8  %9%10\n")
                       .arg(lines, 7)
                       .arg(names.value(step), -34)
                       .arg(number(ms(c), 2), 12)
                       .arg(paints(c), 7)
                       .arg(number(ms(refill), 2), 10)
                       .arg(number(ms(hide), 2), 10)
                       .arg(paints(hideFaster ? hide : refill), 7)
                       .arg(ratio(ms(c), anchor), 7)
                       .arg(QStringLiteral("<= 0.3"))
                       .arg(c.value(QStringLiteral("timeouts"), QStringLiteral("0")) != "0"
                                ? QStringLiteral("  (a step saw no paint)")
                                : QString());
        }
        // Both steps filter from an empty field to "s", so their ratio shows what the first key
        // after a load costs beyond the same key later: 12 ms against 10 ms gives 1.20, above the
        // goal of 1.0.
        const double first = ms(byWay[0][QStringLiteral("first_key")]);
        const double later = ms(byWay[0][QStringLiteral("later_key_s")]);
        out << QStringLiteral("%1  %2 %3 %4\n")
                   .arg(lines, 7)
                   .arg(QStringLiteral("crateman: first key / later \"s\""), -34)
                   .arg(ratio(first, later), 12)
                   .arg(QStringLiteral("goal <= 1.0"), 26);
        out.flush();
    }
    out << "\n";
}

// Runs each heavy tool under both programs and prints one row for each. The list case is repeated
// and closed by a ratio row; the other cases run once and have no ratio.
void BenchRunner::latencyTable()
{
    const int lineCap = options.quick ? 30 : 90;
    out << "Event-loop latency during one run of a heavy tool: a thread posts an event every 10 "
           "ms, the wait until the window's loop handles it is one sample; from the tool's "
           "start to the run's handled end (+0.3 s), capped at the time given. Peak RSS "
           "(VmHWM) of the process. Each case in a process of its own; boxes answered Ok.\n";
    out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7  %8\n")
               .arg(QStringLiteral("tool"), -26)
               .arg(QStringLiteral("program"), -9)
               .arg(QStringLiteral("p50 ms"), 9)
               .arg(QStringLiteral("p95 ms"), 9)
               .arg(QStringLiteral("max ms"), 9)
               .arg(QStringLiteral("peak MB"), 8)
               .arg(QStringLiteral("span s"), 7)
               .arg(QStringLiteral("outcome (goal: p95 < 100 ms)"));
    out.flush();
    struct Case
    {
        QString label;
        QStringList arguments;
        // In seconds. It goes to the child as cap=, where the case is to stop by itself, and also
        // sets how long runChild waits.
        int capSeconds;
    };
    // The flood's cap is its own length plus the line cap, leaving time to work off the output
    // after the tool has stopped: 20 s of flood and 90 s make 110 s.
    const QList<Case> cases{
        {QStringLiteral("list of 200,000 lines"),
         {QStringLiteral("tool=list"), QStringLiteral("lines=200000")},
         60},
        {QStringLiteral("20 MB line, no line break"), {QStringLiteral("tool=line")}, lineCap},
        {QStringLiteral("%1 s of `yes`").arg(options.floodSeconds),
         {QStringLiteral("tool=flood"), QStringLiteral("seconds=%1").arg(options.floodSeconds)},
         options.floodSeconds + lineCap},
    };
    // The list's case, whose p95 is a goal beside the anchor's, is run several times.
    const int listRepeats = options.quick ? 1 : 3;
    for (const Case &latencyCase : cases) {
        // Decided from the arguments rather than the label, so the label can be reworded freely.
        const bool isList = latencyCase.arguments.contains(QStringLiteral("tool=list"));
        if (isList && options.extrasOnly)
            continue;
        // Filled per program in the loop below and read by the ratio row after it; an anchor
        // without results has no entry, reads as 0 and gives "-".
        QMap<QString, double> p95;
        for (const QString &subject : who) {
            // A copy for each program, so that who= and cap= do not pile up in the shared case.
            QStringList arguments = latencyCase.arguments;
            arguments << QStringLiteral("who=") + subject
                      << QStringLiteral("cap=%1").arg(latencyCase.capSeconds);
            QList<Result> results;
            for (int r = 0; r < (isList ? listRepeats : 1); ++r) {
                // Allows 60 s beyond the case's own cap for starting and closing down, so that a
                // case stopping at its cap can still report. For the list that is (60 + 60) * 1000
                // = 120,000 ms.
                const ChildRun child = runChild(QStringLiteral("latency"), arguments,
                                                (latencyCase.capSeconds + 60) * 1000);
                if (!child.results.isEmpty())
                    results << child.results.first();
            }
            if (results.isEmpty()) {
                out << QStringLiteral("%1 %2 (failed; see %3/cases.log)\n")
                           .arg(latencyCase.label, -26)
                           .arg(subject, -9)
                           .arg(options.dataDir);
                continue;
            }
            // Takes the median of each figure separately, so the numbers in one row may come from
            // different runs. With a single run it is just that run's value.
            const auto field = [&](const char *name) {
                QList<double> values;
                for (const Result &result : std::as_const(results))
                    values << result.value(QLatin1String(name)).toDouble();
                return median(values);
            };
            p95[subject] = field("p95");
            // The outcome is the first run's, while the figures beside it are medians over the
            // runs that gave a result. Outcomes other than the two caps are printed as the child
            // worded them.
            QString outcome = results.first().value(QStringLiteral("outcome"));
            if (outcome == QLatin1String("time_cap"))
                outcome =
                    QStringLiteral("still running at the %1 s cap").arg(latencyCase.capSeconds);
            else if (outcome == QLatin1String("memory_cap"))
                outcome = QStringLiteral("stopped at the 6 GB memory cap");
            if (results.size() > 1)
                outcome += QStringLiteral(" (median of %1 runs)").arg(results.size());
            out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7  %8\n")
                       .arg(latencyCase.label, -26)
                       .arg(subject, -9)
                       .arg(number(field("p50")), 9)
                       .arg(number(field("p95")), 9)
                       .arg(number(field("max")), 9)
                       .arg(number(field("hwm_kb") / 1024, 0), 8)
                       .arg(number(field("elapsed_ms") / 1000), 7)
                       .arg(outcome);
            out.flush();
        }
        // Width 19 covers the p50 and p95 columns, 9 + 1 + 9, so that the ratio ends under the p95
        // figures it is made from.
        if (isList)
            out << QStringLiteral("%1 %2 %3  %4\n")
                       .arg(latencyCase.label, -26)
                       .arg(QStringLiteral("ratio"), -9)
                       .arg(ratio(p95.value(who.at(0)), p95.value(who.at(1))), 19)
                       .arg(QStringLiteral("p95 beside the anchor's, goal <= 0.25"));
    }
    out << "\n";
}

// Combines two clock readings: the child reports when F1 was posted, and runChild notes when the
// process had ended. The closing of the process is thus part of the figure, which the child could
// not time itself.
void BenchRunner::quitTable()
{
    const int allowedSeconds = 30;
    out << "F1 during a list run: F1 is posted to the window from a thread of its own at the "
           "time given after the tool's start; time from then until the process has ended "
           "(seen by the starting process). Goal: within 1,000 ms.\n";
    out << QStringLiteral("%1 %2 %3 %4\n")
               .arg(QStringLiteral("tool"), -26)
               .arg(QStringLiteral("F1 at"), 7)
               .arg(QStringLiteral("crateman ms"), 14)
               .arg(QStringLiteral("anchor ms"), 14);
    struct Case
    {
        QString label;
        QStringList arguments;
        int afterMs;
    };
    // The last number is the delay in ms from the tool's start to F1. It goes to the child as
    // after= and is added to the time it is allowed.
    const QList<Case> cases{
        {QStringLiteral("list of 200,000 lines"),
         {QStringLiteral("tool=list"), QStringLiteral("lines=200000")},
         300},
        {QStringLiteral("20 MB line, no line break"), {QStringLiteral("tool=line")}, 1000},
        {QStringLiteral("%1 s of `yes`").arg(options.floodSeconds),
         {QStringLiteral("tool=flood"), QStringLiteral("seconds=%1").arg(options.floodSeconds)},
         1000},
    };
    for (const Case &quitCase : cases) {
        QStringList figures;
        for (const QString &subject : who) {
            QStringList arguments = quitCase.arguments;
            arguments << QStringLiteral("who=") + subject
                      << QStringLiteral("after=%1").arg(quitCase.afterMs);
            // The wait covers the delay before F1, the 30 s allowed for quitting and 10 s for the
            // start of the child: 300 + 30,000 + 10,000 = 40,300 ms for the list.
            const ChildRun child = runChild(QStringLiteral("quit"), arguments,
                                            quitCase.afterMs + allowedSeconds * 1000 + 10000);
            // The order of the tests matters: a killed child is named as such before its exit
            // code, then -1, could mark it as failed. A quitAtNs of 0 means that no QUIT_AT line
            // came, so there is nothing to subtract. Otherwise nanoseconds become ms: a difference
            // of 42,500,000 gives 42.5.
            if (!child.ended)
                figures << QStringLiteral("> %1 (killed)").arg(allowedSeconds * 1000);
            else if (child.quitAtNs == 0 || child.exitCode != 0)
                figures << QStringLiteral("failed");
            else
                figures << number((child.endNs - child.quitAtNs) / 1e6);
        }
        // Each branch above adds exactly one entry per program, so entry 0 is Crateman's and entry
        // 1 the anchor's, even after a failure.
        out << QStringLiteral("%1 %2 %3 %4\n")
                   .arg(quitCase.label, -26)
                   .arg(QStringLiteral("%1 ms").arg(quitCase.afterMs), 7)
                   .arg(figures.value(0), 14)
                   .arg(figures.value(1), 14);
        out.flush();
    }
    out << "\n";
}
