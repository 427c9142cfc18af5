// One run of the tool on its own: how its standard output becomes lines, what the pane is
// given from both streams, the caps, silence, and ending the run with everything it started.

#include "childprocess.h"
#include "devicepaths.h"
#include "sandbox.h"
#include "toolrun.h"

#include <QSignalSpy>
#include <QtTest>

#include <signal.h>

namespace {

// A tool that starts a child, notes its pid, and waits for it.
QByteArray toolWithChild(const QByteArray &child)
{
    // The child's pid goes to the file before "started" is printed, so a test that has seen
    // "started" can read the pid. The final wait keeps the tool alive as long as its child, which
    // means neither ends on its own while a test looks at them.
    return "(" + child + ") &\necho $! > \"$ROOT/child\"\necho started\nwait\n";
}

// One tool run with the place it runs in and the pane text it has produced. The sandbox is
// declared before the run, so it is destroyed after it and outlives the process object that uses
// it.
struct Run
{
    Sandbox sandbox;
    ToolRun run;
    QString pane;

    Run()
    {
        // Pieces are joined in the order they arrive, so pane holds everything ever handed over,
        // not just what a pane would still show. The lambda keeps this, so a Run has to stay where
        // it was built.
        QObject::connect(&run, &ToolRun::paneText, [this](const QString &text) { pane += text; });
    }
    // The body is shell script and must be written before the process starts. The argument is
    // "list" for every run begun here, which is what refusedStartLeavesTheRunAlone looks for
    // afterwards.
    void start(const QByteArray &body)
    {
        sandbox.writeTool(body);
        run.start(DevicePaths::ipkg(), {QStringLiteral("list")});
    }
    // Meaningful only for a tool made by toolWithChild, and only once "started" has reached the
    // pane.
    qint64 childPid() const { return ChildProcess::pidFrom(sandbox.path(QStringLiteral("child"))); }
};

} // namespace

class tst_ToolRun : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after each test function and each data row, so the timings set by the
    // stop and silence tests do not carry over into the next one.
    void cleanup() { ToolRun::setTimingsForTesting(0, 0); }
    void outputBecomesLines_data();
    void outputBecomesLines();
    void crlfAcrossReadsIsOneLineEnd();
    void characterSplitAcrossReadsStaysWhole_data();
    void characterSplitAcrossReadsStaysWhole();
    void toolLeadsASessionAndIgnoresBrokenPipes();
    void errorStreamIsShownInOrderButNeverKept();
    void paneKeepsOnlyTheLastLines();
    void longPaneLineIsCutWithAMark();
    void longPaneLineOfWideCharactersIsCutBetweenThem();
    void paneLineIsTheSameWhereverItsReadsEnd_data();
    void paneLineIsTheSameWhereverItsReadsEnd();
    void outputPastTheCapStopsTheRun_data();
    void outputPastTheCapStopsTheRun();
    void stopEndsTheToolAndItsChildren_data();
    void stopEndsTheToolAndItsChildren();
    void endEndsTheGroupQuietly();
    void silenceIsNoticed();
    void refusedStartLeavesTheRunAlone();
};

void tst_ToolRun::outputBecomesLines_data()
{
    // The doubled backslashes leave escapes such as \n and \303 in the text for the shell's
    // printf, which turns them into the real bytes.
    QTest::addColumn<QByteArray>("printed");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("pane");

    QTest::addRow("lines") << QByteArray("a\\nb\\n") << QStringList{"a", "b"} << "a\nb\n";
    QTest::addRow("last line without line break")
        << QByteArray("a\\nb") << QStringList{"a", "b"} << "a\nb";
    // Three line breaks after "a" end one line and make two empty ones, so four lines come out.
    QTest::addRow("empty lines kept")
        << QByteArray("a\\n\\n\\nb\\n") << QStringList{"a", "", "", "b"} << "a\n\n\nb\n";
    QTest::addRow("CRLF ends a line")
        << QByteArray("a\\r\\nb\\r\\n") << QStringList{"a", "b"} << "a\nb\n";
    QTest::addRow("lone CR stays inside its line as a space")
        << QByteArray("one\\rtwo\\n") << QStringList{"one two"} << "one two\n";
    // If a CR began a new line, the text after it would read as a list entry for busybox that the
    // tool never printed as one.
    QTest::addRow("CR never starts an entry")
        << QByteArray("a - 1 - x\\rbusybox - 99.0 - y\\n")
        << QStringList{"a - 1 - x busybox - 99.0 - y"} << "a - 1 - x busybox - 99.0 - y\n";
    // No byte follows to show whether this CR belongs to a CRLF, so the end of the output settles
    // it as a lone one: a space.
    QTest::addRow("CR at the very end") << QByteArray("a\\r") << QStringList{"a "} << "a ";
    QTest::addRow("zero bytes dropped, not cut at")
        << QByteArray("de\\000sc\\nafter\\n") << QStringList{"desc", "after"} << "desc\nafter\n";
    QTest::addRow("UTF-8")
        << QByteArray("caf\\303\\251 cr\\303\\250me \\342\\202\\254 \\360\\237\\215\\265\\n")
        << QStringList{QString::fromUtf8("café crème € 🍵")}
        << QString::fromUtf8("café crème € 🍵\n");
    // Octal 351 is E9, which in UTF-8 opens a three-byte character. The line break after it is no
    // continuation byte, so E9 alone is replaced and the break still ends the line.
    QTest::addRow("a byte that is no UTF-8 reads as U+FFFD")
        << QByteArray("caf\\351\\nok\\n") << QStringList{QString::fromUtf8("caf\uFFFD"), "ok"}
        << QString::fromUtf8("caf\uFFFD\nok\n");
    QTest::addRow("a character unfinished at the line end reads as U+FFFD")
        << QByteArray("ut\\303\\nok\\n") << QStringList{QString::fromUtf8("ut\uFFFD"), "ok"}
        << QString::fromUtf8("ut\uFFFD\nok\n");
    // C3 waits for a second byte that never comes. The end of the run has to flush it, or the pane
    // would lose it without a trace.
    QTest::addRow("a character unfinished at the very end reads as U+FFFD")
        << QByteArray("ut\\303") << QStringList{QString::fromUtf8("ut\uFFFD")}
        << QString::fromUtf8("ut\uFFFD");
    // No output gives an empty list, not a list with one empty line.
    QTest::addRow("nothing") << QByteArray("") << QStringList{} << "";
}

void tst_ToolRun::outputBecomesLines()
{
    QFETCH(QByteArray, printed);
    QFETCH(QStringList, lines);
    QFETCH(QString, pane);

    Run r;
    QSignalSpy finished(&r.run, &ToolRun::finished);
    // The text stands in single quotes and is printf's format, so a row must hold neither a single
    // quote nor a stray percent sign.
    r.start("printf '" + printed + "'");
    QVERIFY(finished.wait());
    QCOMPARE(r.run.outputLines(), lines);
    QCOMPARE(r.pane, pane);
}

// A CR at the end of a read cannot be judged until the next byte is there. The first one is
// followed by a line break and vanishes into it; the second is followed by "c" and becomes a
// space, giving "b c".
void tst_ToolRun::crlfAcrossReadsIsOneLineEnd()
{
    Run r;
    QSignalSpy finished(&r.run, &ToolRun::finished);
    r.start("printf 'a\\r'\nrelease 1\nprintf '\\nb\\r'\nrelease 2\nprintf 'c\\n'");
    // Waiting for the pane before each release makes sure the first part has been read by itself.
    // Without it both parts could arrive in one read and the split would go untested.
    QTRY_COMPARE(r.pane, "a");
    r.sandbox.release("1");
    QTRY_COMPARE(r.pane, "a\nb");
    r.sandbox.release("2");
    QVERIFY(finished.wait());
    QCOMPARE(r.run.outputLines(), QStringList({"a", "b c"}));
    QCOMPARE(r.pane, "a\nb c\n");
}

void tst_ToolRun::characterSplitAcrossReadsStaysWhole_data()
{
    QTest::addColumn<QByteArray>("body");
    // What the pane shows before each release, in turn.
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QString>("pane");

    // "é" is C3 A9, "🍵" F0 9F 8D B5: each read ends inside a character.
    QTest::addRow("two bytes") << QByteArray("printf 'caf\\303'\nrelease 1\nprintf '\\251\\n'")
                               << QStringList{"caf"} << QString::fromUtf8("café\n");
    QTest::addRow("four bytes, cut after one")
        << QByteArray("printf 'tea \\360'\nrelease 1\nprintf '\\237\\215\\265!\\n'")
        << QStringList{"tea "} << QString::fromUtf8("tea 🍵!\n");
    QTest::addRow("four bytes, cut after three")
        << QByteArray("printf 'tea \\360\\237\\215'\nrelease 1\nprintf '\\265!\\n'")
        << QStringList{"tea "} << QString::fromUtf8("tea 🍵!\n");
    // Each stream is text of its own: the error stream's line comes between the two halves.
    QTest::addRow("the other stream between the halves")
        << QByteArray("printf 'caf\\303'\nrelease 1\necho 'warning' >&2\nrelease 2\n"
                      "printf '\\251\\n'")
        << QStringList{"caf", "caf\nwarning\n"} << QString::fromUtf8("caf\nwarning\né\n");
}

void tst_ToolRun::characterSplitAcrossReadsStaysWhole()
{
    QFETCH(QByteArray, body);
    QFETCH(QStringList, shown);
    QFETCH(QString, pane);

    Run r;
    QSignalSpy finished(&r.run, &ToolRun::finished);
    r.start(body);
    // Release names count from 1, so the text at index 0 is awaited before release "1", matching
    // the scripts in the data rows.
    for (int i = 0; i < shown.size(); ++i) {
        QTRY_COMPARE(r.pane, shown.at(i));
        r.sandbox.release(QString::number(i + 1));
    }
    QVERIFY(finished.wait());
    QCOMPARE(r.pane, pane);
    // With one release the pane's first line is the output's first line. In the row with two, the
    // warning splits the pane after "caf", while the output's own line is still "café", so the "é"
    // is added here.
    QCOMPARE(r.run.outputLines().first(), pane.section(QLatin1Char('\n'), 0, 0) +
                                              (shown.size() > 1 ? QString::fromUtf8("é") : ""));
}

// Within the command substitution $$ still means the tool's main shell, so both printed ids, and
// the signal mask read by grep, belong to the process the run started.
void tst_ToolRun::toolLeadsASessionAndIgnoresBrokenPipes()
{
    Run r;
    QSignalSpy finished(&r.run, &ToolRun::finished);
    // The session id and the ignored signals of the tool's shell, as the kernel has them.
    r.start("ps_sid=$(cut -d' ' -f6 /proc/$$/stat)\necho \"pid $$ sid $ps_sid\"\n"
            "grep '^SigIgn:' /proc/$$/status");
    QVERIFY(finished.wait());
    const QStringList lines = r.run.outputLines();
    QCOMPARE(lines.size(), 2);
    // The line reads "pid N sid N", so the numbers are the words at 1 and 3.
    const QStringList ids = lines.at(0).split(QLatin1Char(' '));
    QCOMPARE(ids.size(), 4);
    QCOMPARE(ids.at(1), ids.at(3)); // its own session, and so its own process group
    bool ok = false;
    // The kernel writes the mask as hexadecimal after a tab. Signal n is bit n - 1, so SIGPIPE, 13
    // on Linux, shows as 0x1000.
    const qulonglong ignored = lines.at(1).section(QLatin1Char('\t'), 1).toULongLong(&ok, 16);
    QVERIFY2(ok, qPrintable(lines.at(1)));
    QVERIFY(ignored & (1ULL << (SIGPIPE - 1)));
}

void tst_ToolRun::errorStreamIsShownInOrderButNeverKept()
{
    Run r;
    QSignalSpy finished(&r.run, &ToolRun::finished);
    r.start("printf 'out one\\nhalf'\nrelease 1\necho 'usage: ipkg sub-command' >&2\nrelease 2\n"
            "echo 'Successfully terminated.' >&2\necho 'out two'\nexit 1");
    QTRY_COMPARE(r.pane, "out one\nhalf");
    r.sandbox.release("1");
    // The error stream's text begins a line of its own after the output's unfinished one.
    QTRY_COMPARE(r.pane, "out one\nhalf\nusage: ipkg sub-command\n");
    r.sandbox.release("2");
    QVERIFY(finished.wait());
    // An exit code other than 0 is still a normal finish and is passed on as the signal's first
    // argument.
    QCOMPARE(finished.first().at(0).toInt(), 1);
    // The output's own bytes stay as the tool wrote them, whatever came between.
    QCOMPARE(r.run.outputLines(), QStringList({"out one", "halfout two"}));
    // After the second release the tool writes to both streams without a pause, so the test asks
    // only that both texts are there, not which came first.
    QVERIFY(r.pane.contains("Successfully terminated.\n"));
    QVERIFY(r.pane.contains("out two\n"));
}

void tst_ToolRun::paneKeepsOnlyTheLastLines()
{
    Run r;
    QStringList pieces;
    // A second connection beside the one in Run: that one joins the text, this one keeps the
    // pieces apart so their number and size can be checked.
    QObject::connect(&r.run, &ToolRun::paneText, [&](const QString &text) { pieces << text; });
    QSignalSpy finished(&r.run, &ToolRun::finished);
    r.start("i=0; while [ $i -lt 20000 ]; do echo \"line $i\"; i=$((i+1)); done");
    QVERIFY(finished.wait(20000));
    // The limit on lines is the pane's alone; the output kept for the caller still has all 20000.
    QCOMPARE(r.run.outputLines().size(), 20000);
    QCOMPARE(r.run.outputLines().last(), "line 19999");
    // Few updates, none with more lines than the pane keeps, and the last lines all there.
    QVERIFY(pieces.size() < 200);
    for (const QString &piece : std::as_const(pieces))
        QVERIFY(piece.count(QLatin1Char('\n')) <= ToolRun::paneLines + 1);
    QStringList last;
    for (int i = 20000 - ToolRun::paneLines; i < 20000; ++i)
        last << QStringLiteral("line %1").arg(i);
    QVERIFY(r.pane.endsWith(last.join(QLatin1Char('\n')) + QLatin1Char('\n')));
}

void tst_ToolRun::longPaneLineIsCutWithAMark()
{
    Run r;
    QSignalSpy finished(&r.run, &ToolRun::finished);
    // The 300000 characters arrive without a line break. "next" follows to show that the cut ends
    // with its line and the pane goes on normally.
    r.start("head -c 300000 /dev/zero | tr '\\0' x; echo; echo next");
    QVERIFY(finished.wait());
    const QStringList paneLines = r.pane.split(QLatin1Char('\n'));
    // Two lines and the empty piece that split gives after the last line break.
    QCOMPARE(paneLines.size(), 3);
    QCOMPARE(paneLines.at(0), QString(ToolRun::paneLineCut, QLatin1Char('x')) + " [line cut]");
    QCOMPARE(paneLines.at(1), "next");
    // The run's own lines stay whole.
    QCOMPARE(r.run.outputLines().first().size(), 300000);
}

void tst_ToolRun::outputPastTheCapStopsTheRun_data()
{
    QTest::addColumn<QByteArray>("tool");
    QTest::addRow("lines without end") << QByteArray("yes");
    QTest::addRow("one endless line") << QByteArray("tr '\\0' x < /dev/zero");
    // Error output is not kept in outputLines, yet it counts towards the cap, so a tool flooding
    // only that stream is stopped too.
    QTest::addRow("error stream without end") << QByteArray("yes error >&2");
}

void tst_ToolRun::outputPastTheCapStopsTheRun()
{
    QFETCH(QByteArray, tool);

    Run r;
    QSignalSpy stopped(&r.run, &ToolRun::stopped);
    QSignalSpy finished(&r.run, &ToolRun::finished);
    QSignalSpy errors(&r.run, &ToolRun::errorOccurred);
    r.start(tool);
    // The tool has to write its way up to the cap first, so the wait is far longer than the
    // default of five seconds.
    QVERIFY(stopped.wait(60000));
    QCOMPARE(stopped.first().at(0).value<ToolRun::StopReason>(), ToolRun::StopReason::OutputCap);
    // A stopped run reports through stopped alone. Neither finished nor errorOccurred may come
    // with it, though the process was ended from outside.
    QCOMPARE(finished.size(), 0);
    QCOMPARE(errors.size(), 0);
    // A loose upper bound: 20 leaves room for the cut mark, which takes 11 characters, and the
    // factor 2 gives slack.
    QVERIFY(r.pane.size() <= (ToolRun::paneLines + 1) * (ToolRun::paneLineCut + 20) * 2);
}

void tst_ToolRun::stopEndsTheToolAndItsChildren_data()
{
    QTest::addColumn<QByteArray>("child");
    QTest::addRow("child ends on SIGTERM") << QByteArray("sleep 1000");
    // A signal ignored by the shell stays ignored in the programs it starts, so the sleep also
    // survives SIGTERM and only SIGKILL ends it.
    QTest::addRow("child ignores SIGTERM: SIGKILL after the grace")
        << QByteArray("trap '' TERM; sleep 1000; sleep 1000");
}

void tst_ToolRun::longPaneLineOfWideCharactersIsCutBetweenThem()
{
    Run r;
    QSignalSpy finished(&r.run, &ToolRun::finished);
    // One character before the cut takes one UTF-16 unit, so each of the two-unit ones that
    // follow ends on an odd count: the cut falls inside one of them unless it is kept whole.
    r.start("printf 'a'; i=0; while [ $i -lt 1500 ]; do printf '\\360\\237\\215\\265'; "
            "i=$((i+1)); done; echo; echo next");
    QVERIFY(finished.wait());
    const QStringList paneLines = r.pane.split(QLatin1Char('\n'));
    QCOMPARE(paneLines.size(), 3);
    QString expected = QStringLiteral("a");
    // Adds whole pairs while they fit. With a cut of 10 this would stop at 9 units, "a" and four
    // characters, since a fifth would make 11.
    while (expected.size() + 2 <= ToolRun::paneLineCut)
        expected += QString::fromUtf8("🍵");
    QCOMPARE(paneLines.at(0), expected + " [line cut]");
    QCOMPARE(paneLines.at(1), "next");
    QCOMPARE(r.run.outputLines().first().size(), 1 + 2 * 1500);
}

void tst_ToolRun::paneLineIsTheSameWhereverItsReadsEnd_data()
{
    QTest::addColumn<QByteArray>("line"); // as printf's format
    // The count is of bytes as written, not of characters, because the second half of the test
    // compares it with the size of the raw output.
    QTest::addColumn<qsizetype>("bytes"); // the line's bytes
    QTest::addColumn<QString>("shown");

    QString wide = QStringLiteral("a");
    while (wide.size() + 2 <= ToolRun::paneLineCut)
        wide += QString::fromUtf8("🍵");
    // Three bytes for "caf", two for "é", one space and four for the last character make 10.
    QTest::addRow("UTF-8") << QByteArray("caf\\303\\251 \\360\\237\\215\\265") << qsizetype(10)
                           << QString::fromUtf8("café 🍵");
    QTest::addRow("a byte that is no UTF-8")
        << QByteArray("caf\\351") << qsizetype(4) << QString::fromUtf8("caf\uFFFD");
    QTest::addRow("a character unfinished at the line end")
        << QByteArray("ut\\303") << qsizetype(3) << QString::fromUtf8("ut\uFFFD");
    QTest::addRow("a CR inside") << QByteArray("one\\rtwo") << qsizetype(7) << "one two";
    // The shell expands the substitution inside the double quotes the test puts round the line, so
    // printf gets all 9000 characters as its format.
    QTest::addRow("longer than the cut")
        << QByteArray("$(head -c 9000 /dev/zero | tr '\\0' x)") << qsizetype(9000)
        << QString(ToolRun::paneLineCut, QLatin1Char('x')) + " [line cut]";
    QTest::addRow("wide characters past the cut")
        << QByteArray("a$(i=0; while [ $i -lt 1500 ]; do printf '\\360\\237\\215\\265'; "
                      "i=$((i+1)); done)")
        << qsizetype(1 + 4 * 1500) << wide + " [line cut]";
}

void tst_ToolRun::paneLineIsTheSameWhereverItsReadsEnd()
{
    QFETCH(QByteArray, line);
    QFETCH(qsizetype, bytes);
    QFETCH(QString, shown);

    // Among short lines of the same read.
    {
        Run r;
        QSignalSpy finished(&r.run, &ToolRun::finished);
        // The %s takes the numbers 1 to 32, one on each line, so the tested line has short ones
        // before it and "last" after it. The line is part of the format and must hold no percent
        // sign.
        r.start("printf \"%s\\n" + line + "\\nlast\\n\" \"$(seq 32)\"");
        QVERIFY(finished.wait());
        QStringList before;
        for (int i = 1; i <= 32; ++i)
            before << QString::number(i);
        QCOMPARE(r.pane, before.join(QLatin1Char('\n')) + "\n" + shown + "\nlast\n");
    }
    // Begun in one read and ended by the next.
    {
        Run r;
        QSignalSpy finished(&r.run, &ToolRun::finished);
        r.start("printf \"" + line + "\"\nrelease 1\nprintf '\\nlast\\n'");
        // Waits on the raw output, not on the pane: the pane may hold back a CR or an unfinished
        // character, so its text does not tell when every byte has been read.
        QTRY_COMPARE(r.run.output().size(), bytes);
        r.sandbox.release("1");
        QVERIFY(finished.wait());
        QCOMPARE(r.pane, shown + "\nlast\n");
    }
}

void tst_ToolRun::stopEndsTheToolAndItsChildren()
{
    QFETCH(QByteArray, child);

    // Shortens the grace between SIGTERM and SIGKILL, so the row whose child ignores SIGTERM ends
    // soon.
    ToolRun::setTimingsForTesting(0, 300);
    Run r;
    QSignalSpy stopped(&r.run, &ToolRun::stopped);
    QSignalSpy errors(&r.run, &ToolRun::errorOccurred);
    r.start(toolWithChild(child));
    QTRY_COMPARE(r.pane, "started\n");
    // Both pids are taken while the processes live, for the checks after the stop.
    const qint64 tool = r.run.processId();
    const qint64 pid = r.childPid();
    QVERIFY(pid > 0);
    // Without this, a child that had died early would pass the check at the end.
    QVERIFY(!ChildProcess::gone(pid));

    r.run.stop(ToolRun::StopReason::User);
    // stop only begins the ending and returns; the stopped signal, awaited next, tells when it is
    // done.
    QVERIFY(r.run.isStopping());
    QVERIFY(stopped.wait());
    QCOMPARE(stopped.first().at(0).value<ToolRun::StopReason>(), ToolRun::StopReason::User);
    // The child may vanish a little later than the signal, so this check is repeated. The tool
    // itself must be gone by the time stopped was sent.
    QTRY_VERIFY(ChildProcess::gone(pid));
    QVERIFY(ChildProcess::gone(tool));
    QCOMPARE(errors.size(), 0);
}

void tst_ToolRun::endEndsTheGroupQuietly()
{
    Run r;
    QSignalSpy stopped(&r.run, &ToolRun::stopped);
    QSignalSpy finished(&r.run, &ToolRun::finished);
    QSignalSpy errors(&r.run, &ToolRun::errorOccurred);
    // The child ignores SIGTERM, so a polite request alone would leave it running.
    r.start(toolWithChild("trap '' TERM; sleep 1000"));
    QTRY_COMPARE(r.pane, "started\n");
    const qint64 pid = r.childPid();
    QVERIFY(pid > 0);

    r.run.end();
    // Checked with no wait between: unlike stop, end returns only when the process is no longer
    // running.
    QCOMPARE(r.run.state(), QProcess::NotRunning);
    QTRY_VERIFY(ChildProcess::gone(pid));
    // Gives any signal still queued the chance to arrive, so that the count of zero below means
    // something.
    QCoreApplication::processEvents();
    QCOMPARE(stopped.size() + finished.size() + errors.size(), 0);
}

void tst_ToolRun::silenceIsNoticed()
{
    ToolRun::setTimingsForTesting(1000, 0);
    QCOMPARE(ToolRun::silenceThreshold(), 1000);
    Run r;
    QSignalSpy finished(&r.run, &ToolRun::finished);
    r.start("echo one\nrelease 1\necho two\nrelease 2");
    QVERIFY(!r.run.isSilent());
    // The tool has written "one" and now waits for its release, so nothing more comes and the
    // threshold passes.
    QTRY_VERIFY(r.run.isSilent());
    // Anything written ends the silence, for as long as the threshold again.
    r.sandbox.release("1");
    QTRY_VERIFY(!r.run.isSilent());
    QTRY_VERIFY(r.run.isSilent());
    r.sandbox.release("2");
    QVERIFY(finished.wait());
    QCOMPARE(r.pane, "one\ntwo\n");
    // A run that has finished is not silent, however long ago it last wrote.
    QVERIFY(!r.run.isSilent());
}

void tst_ToolRun::refusedStartLeavesTheRunAlone()
{
    Run r;
    QSignalSpy finished(&r.run, &ToolRun::finished);
    r.start("echo first\nrelease 1\necho end");
    QTRY_COMPARE(r.pane, "first\n");
    // Has to be set before the second start. Qt Test also fails the test if the warning does not
    // come, so this checks the refusal as well.
    QTest::ignoreMessage(QtWarningMsg, "QProcess::start: Process is already running");
    r.run.start(DevicePaths::ipkg(), {QStringLiteral("other")});
    r.sandbox.release("1");
    QVERIFY(finished.wait());
    QCOMPARE(r.run.outputLines(), QStringList({"first", "end"}));
    // The sandbox noted a single call, with the first arguments; "other" never reached the tool.
    QCOMPARE(r.sandbox.toolRuns(), QStringList{"list"});
}

// The class with Q_OBJECT is declared in a .cpp, so the moc output has to be included here for the
// test to link.
QTEST_MAIN(tst_ToolRun)
#include "tst_toolrun.moc"
