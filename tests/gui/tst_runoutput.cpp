// What the window makes of tools that misbehave as real ones do: floods on either stream,
// endless lines, zero bytes and carriage returns, usage on the error stream, output past the
// cap. Each case checks the entries, the pane, the boxes and, where it matters, how much
// memory the run took.

#include "appfixture.h"
#include "toolrun.h"

#include <QtTest>

namespace {

const QString unknownError = QStringLiteral("Ipkg Unknown Error");
const QString tooMuch = QStringLiteral("Too Much Output");

// Reads one field of the process's status in kilobytes, or gives -1 when the file cannot be opened
// or lacks the field. From "VmRSS:   20480 kB" the part after the colon is trimmed and split at
// the space, which leaves 20480.
qint64 statusKb(const QByteArray &field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // The colon makes the whole field name match, not just the start of a longer one.
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// Starts the process's peak resident size afresh at its current size.
bool resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    // QFile buffers this byte and sends it when the file is closed on return, so the caller must
    // take its first reading after this function. A false result makes the caller skip the
    // measurement.
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

// AddressSanitizer adds shadow memory and holds back freed blocks, so the memory limits of the
// rows would mean nothing in such a build.
bool sanitized()
{
#if defined(__SANITIZE_ADDRESS__)
    return true;
#else
    return false;
#endif
}

} // namespace

// misbehavingListTool upsets the list run itself. The other tests let the listing succeed, because
// they need an entry to select, and upset the command that follows.
class tst_RunOutput : public QObject
{
    Q_OBJECT

private slots:
    void misbehavingListTool_data();
    void misbehavingListTool();
    void usageOnTheErrorStreamIsShown();
    void errorStreamNeverDecides_data();
    void errorStreamNeverDecides();
};

// A row with an entryCount of 0 or more has only its number of entries compared; with -1 the texts
// themselves are. A row without boxes expects a successful load.
void tst_RunOutput::misbehavingListTool_data()
{
    QTest::addColumn<QByteArray>("tool");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<int>("entryCount"); // checked when the entries are not listed
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QString>("paneHolds");
    QTest::addColumn<int>("paneLineLength"); // longest line in the pane, -1 unchecked
    QTest::addColumn<int>("peakMb");         // growth of the peak resident size, 0 unchecked

    // The limit of 24 MB lies well below the 40 million bytes written, so keeping the whole error
    // stream in memory would fail the row. The list that follows the flood must still be read.
    QTest::addRow("error-stream flood")
        << QByteArray("yes 'warning: something odd in the feed' | head -c 40000000 >&2\n"
                      "printf 'a - 1 - x\\nSuccessfully terminated.\\n'")
        << QStringList{"a - 1 - x"} << -1 << QStringList{} << QString() << -1 << 24;
    // This tool never ends by itself, so the row finishes only if the run is stopped. Its lines
    // look like packages, yet none may be listed from output that was broken off.
    QTest::addRow("output flood") << QByteArray("yes 'b - 1 - flood'") << QStringList{} << -1
                                  << QStringList{tooMuch}
                                  << "Ipkg wrote more output than Crateman can keep and was "
                                     "stopped.\n"
                                  << -1 << 120;
    // The line has neither an end nor a completion line after it, hence the unknown error. The
    // pane keeps paneLineCut characters and adds " [line cut]", which is 11 more.
    QTest::addRow("a 20 MB line") << QByteArray("head -c 20000000 /dev/zero | tr '\\0' x")
                                  << QStringList{} << -1 << QStringList{unknownError} << "xxxx"
                                  << ToolRun::paneLineCut + 11 << 0;
    QTest::addRow("package line longer than the pane's cut stays whole")
        << QByteArray("printf 'long - 1 - '; head -c 5000 /dev/zero | tr '\\0' d; echo\n"
                      "echo 'Successfully terminated.'")
        << QStringList{"long - 1 - " + QString(5000, QLatin1Char('d'))} << -1 << QStringList{}
        << QString() << -1 << 0;
    // Listed whole, though the list draws only its start: laying out 20 MB for one row would
    // stall the window at every paint.
    QTest::addRow("a 20 MB package line stays whole")
        << QByteArray("printf 'huge - 1 - '; head -c 20000000 /dev/zero | tr '\\0' h; echo\n"
                      "echo 'Successfully terminated.'")
        << QStringList{"huge - 1 - " + QString(20000000, QLatin1Char('h'))} << -1 << QStringList{}
        << QString() << -1 << 0;
    // A zero byte is dropped without a trace: "de", zero, "sc" becomes "desc". It neither ends the
    // line nor leaves a space.
    QTest::addRow("zero bytes") << QByteArray("printf 'a - 1 - de\\000sc\\nb - 2 - y\\n"
                                              "Successfully terminated.\\n'")
                                << QStringList{"a - 1 - desc", "b - 2 - y"} << -1 << QStringList{}
                                << QString() << -1 << 0;
    // The loop prints p0 to p399, and one more line, z, when i is 3: 400 + 1 = 401 entries.
    QTest::addRow("a zero byte in one description keeps every other entry")
        << QByteArray("i=0; while [ $i -lt 400 ]; do printf 'p%d - 1 - d\\n' $i;"
                      " [ $i = 3 ] && printf 'z - 1 - \\000d\\n'; i=$((i+1)); done\n"
                      "echo 'Successfully terminated.'")
        << QStringList{} << 401 << QStringList{} << QString() << -1 << 0;
    // Inside a line a carriage return becomes a space, unlike a zero byte.
    QTest::addRow("lone CR") << QByteArray("printf 'a - 1 - one\\rtwo\\nb - 2\\n"
                                           "Successfully terminated.\\n'")
                             << QStringList{"a - 1 - one two", "b - 2"} << -1 << QStringList{}
                             << QString() << -1 << 0;
    // Before a newline the carriage return belongs to the line's end and leaves no trailing space,
    // in the completion line as well.
    QTest::addRow("CRLF") << QByteArray("printf 'a - 1\\r\\nb - 2\\r\\nSuccessfully "
                                        "terminated.\\r\\n'")
                          << QStringList{"a - 1", "b - 2"} << -1 << QStringList{} << QString() << -1
                          << 0;
    // Were a carriage return taken as a line end, the description could add a busybox entry of its
    // own. It has to stay within the one entry.
    QTest::addRow("CR-forged line")
        << QByteArray("printf 'a - 1 - desc\\rbusybox - 99.0 - x\\nSuccessfully terminated.\\n'")
        << QStringList{"a - 1 - desc busybox - 99.0 - x"} << -1 << QStringList{} << QString() << -1
        << 0;
    // The output ends in a carriage return with no newline after it; the completion line must be
    // recognized all the same, so no box is expected.
    QTest::addRow("CR before the completion line's end")
        << QByteArray("printf 'a - 1\\nSuccessfully terminated.\\r'") << QStringList{"a - 1"} << -1
        << QStringList{} << QString() << -1 << 0;
}

void tst_RunOutput::misbehavingListTool()
{
    QFETCH(QByteArray, tool);
    QFETCH(QStringList, entries);
    QFETCH(int, entryCount);
    QFETCH(QStringList, boxes);
    QFETCH(QString, paneHolds);
    QFETCH(int, paneLineLength);
    QFETCH(int, peakMb);

    AppFixture app;
    app.sandbox.writeTool(tool);
    // The window is made before the load is started by hand, so that the memory it takes itself is
    // already in the baseline.
    app.create();
    // The peak is reset only for a row with a limit, in a build where the limit has a meaning. The
    // baseline is read next, before OnLoad starts the run.
    const bool measured = peakMb > 0 && !sanitized() && resetPeak();
    const qint64 before = statusKb("VmRSS");
    app.window->OnLoad();
    // The floods and 20 MB lines can take longer than the five seconds that QTRY macros wait by
    // default.
    QTRY_VERIFY_WITH_TIMEOUT(app.radiosEnabled() == QList<bool>(3, true), 60000);
    // Read before the checks below, whose copies of the pane and the entries would raise the peak.
    const qint64 peak = statusKb("VmHWM");

    QCOMPARE(app.boxes.titles(), boxes);
    if (entryCount >= 0)
        QCOMPARE(app.list()->count(), entryCount);
    else
        QCOMPARE(app.listTexts(), entries);
    const QString pane = app.pane()->toPlainText();
    if (boxes.isEmpty())
        QCOMPARE(pane, AppFixture::classicToolPane()); // a loaded list clears the pane
    QVERIFY2(pane.contains(paneHolds), qPrintable(pane.right(200)));
    // Text that ends with a newline has an empty block after it, hence the one above the limit.
    QVERIFY(app.pane()->blockCount() <= ToolRun::paneLines + 1);
    if (paneLineLength >= 0) {
        int longest = 0;
        for (const QString &line : pane.split(QLatin1Char('\n')))
            longest = qMax(longest, int(line.size()));
        QCOMPARE(longest, paneLineLength);
        QVERIFY(pane.contains(" [line cut]"));
    }
    if (measured) {
        // The status fields are in kilobytes and the division drops the remainder: growth of 24575
        // kB counts as 23 MB and passes a limit of 24, while 24576 kB fails it.
        const qint64 grownMb = (peak - before) / 1024;
        qInfo("peak resident size grew by %lld MB during the run", grownMb);
        QVERIFY2(grownMb < peakMb, qPrintable(QString::number(grownMb)));
    }
}

void tst_RunOutput::usageOnTheErrorStreamIsShown()
{
    AppFixture app;
    // Only the list command succeeds, so there is an entry to remove; the branch for the rest
    // writes to the error stream alone and exits with 1.
    app.sandbox.writeTool("case \"$1\" in\nlist) printf 'a - 1\\nSuccessfully terminated.\\n' ;;\n"
                          "*) echo 'ipkg: the remove command needs a package name' >&2\n"
                          "   echo 'usage: ipkg [options...] sub-command [arguments...]' >&2\n"
                          "   exit 1 ;;\nesac");
    app.start();
    QTRY_COMPARE(app.list()->count(), 1);
    app.list()->setCurrentRow(0);
    app.dispatch("pushButton_remove_clicked");
    QTRY_COMPARE(app.boxes.titles(), QStringList({"Remove Package", "Ipkg failed!"}));
    // The first line is the window's own heading; the tool's error lines follow it in the order
    // they were written.
    QCOMPARE(app.pane()->toPlainText(), "Removing a\u2026\n"
                                        "ipkg: the remove command needs a package name\n"
                                        "usage: ipkg [options...] sub-command [arguments...]\n");
}

// The rows mirror each other: the completion line counts on the output stream, whatever the error
// stream adds later, and does not count on the error stream. Neither script asks for a failing
// exit status, so that cannot explain the second row's failure.
void tst_RunOutput::errorStreamNeverDecides_data()
{
    QTest::addColumn<QByteArray>("commands");
    QTest::addColumn<QString>("box");

    QTest::addRow("errors after the completion line do not fail it")
        << QByteArray("echo 'Installing a'; echo 'Successfully terminated.'\n"
                      "echo 'warning: clock skew' >&2")
        << "Ipkg Completed!";
    QTest::addRow("a completion line on the error stream does not pass")
        << QByteArray("echo 'Collected errors:'; echo 'Successfully terminated.' >&2")
        << "Ipkg failed!";
}

void tst_RunOutput::errorStreamNeverDecides()
{
    QFETCH(QByteArray, commands);
    QFETCH(QString, box);

    AppFixture app;
    // The row's commands go into the branch for everything but the list, so the listing stays
    // intact.
    app.sandbox.writeTool("case \"$1\" in\nlist) printf 'a - 1\\nSuccessfully terminated.\\n' ;;\n"
                          "*)\n" +
                          commands + "\n;;\nesac");
    app.start();
    QTRY_COMPARE(app.list()->count(), 1);
    app.list()->setCurrentRow(0);
    app.dispatch("pushButton_install_clicked");
    // The question comes first and the box with the result second; only the second differs between
    // the rows.
    QTRY_COMPARE(app.boxes.titles(), QStringList({"Install Package", box}));
}

QTEST_MAIN(tst_RunOutput)
#include "tst_runoutput.moc"
