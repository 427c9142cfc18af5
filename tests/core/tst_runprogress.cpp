// How far a run has got, read from the tool's lines as they arrive: the step, the count against
// the trial's plan or the sources switched on, and the time, which goes on during silence.

#include "capturefiles.h"
#include "runprogress.h"

#include <QSignalSpy>
#include <QtTest>

using Operation = PackageOperation;
// Makes the operation type storable in a test table cell: addColumn and QFETCH below look it up by
// its meta type. The macro specialises a Qt template, so it has to stand outside the unnamed
// namespace.
Q_DECLARE_METATYPE(PackageOperation)

namespace {

// The pieces in which a capture reached the reader: its recorded reads where there are some,
// otherwise its lines one piece each.
QStringList piecesOf(const QString &folder, const QString &name)
{
    const CaptureFiles files(folder, name, QStringLiteral("/root"), QStringLiteral("/feeds"));
    // qFatal ends the whole program, so a mistyped capture name cannot turn into a row that
    // compares two empty lists.
    if (!files.isValid())
        qFatal("no capture %s/%s", qPrintable(folder), qPrintable(name));
    QStringList pieces;
    for (const CaptureFiles::Chunk &chunk : files.chunks()) {
        // Pieces of the error stream are left out; the reader is given only the other output,
        // still cut where the reads were cut.
        if (!chunk.errorStream)
            pieces << QString::fromUtf8(chunk.bytes);
    }
    // This is also reached when a capture has recorded reads but all of them belong to the error
    // stream.
    if (pieces.isEmpty()) {
        // The newline is put back because the reader takes up a line only once its end has
        // arrived, as lineSplitAcrossPieces shows.
        for (const QString &line : files.output().lines)
            pieces << line + QLatin1Char('\n');
    }
    return pieces;
}

SourceFiles::Source source(const QString &text, bool enabled = true)
{
    // The local variable hides the function of the same name from here on, which is harmless as
    // the function does not call itself.
    SourceFiles::Source source;
    source.text = text;
    source.enabled = enabled;
    return source;
}

// What a reader says after each piece: its step text, then how far as "[value/maximum]", or
// "[busy]" where it cannot say.
QStringList seenAfterEachPiece(RunProgress &progress, const QStringList &pieces)
{
    // Gives exactly one entry for each piece, so "pieces" and "seen" in a table row must be of
    // equal length; a piece that changes nothing repeats the entry before it.
    QStringList seen;
    for (const QString &piece : pieces) {
        progress.feed(piece);
        // The step text is used rather than text(), which appends the running time and would make
        // the result depend on the clock.
        seen << progress.stepText() +
                    (progress.isDeterminate()
                         ? QStringLiteral(" [%1/%2]").arg(progress.value()).arg(progress.maximum())
                         : QStringLiteral(" [busy]"));
    }
    return seen;
}

// The middle dot with its spaces stands between the step and its position, and in text() also
// before the time.
const QString dot = QStringLiteral(" \u00b7 ");

} // namespace

class tst_RunProgress : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this slot after each test function and after each row of a table, also when a
    // check has failed and left the function early.
    void cleanup();
    void operationSteps_data();
    void operationSteps();
    void updateSteps_data();
    void updateSteps();
    void lineSplitAcrossPieces();
    void timeCountsOnThroughSilence_data();
    void timeCountsOnThroughSilence();
    void changedComesEverySecondOfSilence();
    void trialHasNoSteps();
    void headings_data();
    void headings();
};

void tst_RunProgress::cleanup()
{
    // The test clock is static and its lambda refers to a local variable of
    // timeCountsOnThroughSilence, so it must be taken out before another test asks for the time.
    RunProgress::setClockForTesting({});
    RunProgress::setTickIntervalForTesting(0);
}

void tst_RunProgress::operationSteps_data()
{
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<QString>("named");
    QTest::addColumn<QStringList>("plan");
    QTest::addColumn<QStringList>("pieces");
    QTest::addColumn<QStringList>("seen");

    // The value counts the packages that are finished, not the one at work: during "2 of 2" it is
    // 1, and in these rows it reaches 2 only with the configuring.
    const QString classic = "ipkg-0.99.163";
    // The classic tool's reads as recorded: each install step, then the configuring.
    QTest::addRow("classic install, two packages, as read")
        << Operation::Install << "foo-app" << QStringList{"foo-app", "libfoo"}
        << piecesOf(classic, "07-install-foo-app")
        << QStringList{"Downloading foo-app" + dot + "1 of 2 [0/2]",
                       "Downloading libfoo" + dot + "2 of 2 [1/2]", "Configuring libfoo [2/2]",
                       "Configuring libfoo [2/2]"};
    // With a single package the bar goes straight from 0 to 1 when the configuring begins, and the
    // position "1 of 1" is dropped from the text.
    QTest::addRow("classic upgrade, as read")
        << Operation::Upgrade << "bar" << QStringList{"bar"} << piecesOf(classic, "20-upgrade-bar")
        << QStringList{"Downloading bar" + dot + "1 of 1 [0/1]", "Configuring bar [1/1]",
                       "Configuring bar [1/1]"};
    // A removal has no configuring step to fill the bar, so it stays at 0 of 1 to the last read;
    // the second read changes nothing.
    QTest::addRow("classic remove") << Operation::Remove << "hello" << QStringList{"hello"}
                                    << piecesOf(classic, "12-remove-hello")
                                    << QStringList{"Removing hello" + dot + "1 of 1 [0/1]",
                                                   "Removing hello" + dot + "1 of 1 [0/1]"};
    // opkg 0.4 names the dependency first and gives no revision; its download has a full stop.
    QTest::addRow("opkg 0.4 install, line by line")
        << Operation::Install << "demoapp" << QStringList{"libdemo", "demoapp"}
        << piecesOf("opkg-0.4.4", "install-dependency")
        << QStringList{"Installing libdemo" + dot + "1 of 2 [0/2]",
                       "Downloading libdemo" + dot + "1 of 2 [0/2]",
                       "Installing demoapp" + dot + "2 of 2 [1/2]",
                       "Downloading demoapp" + dot + "2 of 2 [1/2]"};
    // No package is named, yet the plan makes a count possible. The second "Upgrading" entry for
    // hello stays at 1 of 2: a package is counted once, however many of its lines arrive.
    QTest::addRow("opkg 0.4 upgrade of all, two lines a package")
        << Operation::Upgrade << "" << QStringList{"hello", "democonf"}
        << piecesOf("opkg-0.4.4", "upgrade-all")
        << QStringList{"Upgrading hello" + dot + "1 of 2 [0/2]",
                       "Upgrading hello" + dot + "1 of 2 [0/2]",
                       "Downloading hello" + dot + "1 of 2 [0/2]",
                       "Upgrading democonf" + dot + "2 of 2 [1/2]",
                       "Upgrading democonf" + dot + "2 of 2 [1/2]",
                       "Downloading democonf" + dot + "2 of 2 [1/2]"};
    // The version must not become part of the name that is shown, whatever form the tool gives it.
    QTest::addRow("OpenWrt remove, the version in brackets")
        << Operation::Remove << "hello" << QStringList{"hello"}
        << piecesOf("opkg-openwrt", "remove-installed")
        << QStringList{"Removing hello" + dot + "1 of 1 [0/1]"};
    // Before the tool says anything: what runs, and none of the count done.
    QTest::addRow("nothing said yet")
        << Operation::Install << "aria2"
        << QStringList{"aria2", "libssh2-1", "libxml2",      "libc-ares2", "libsqlite3",
                       "zlib",  "libgcrypt", "libgpg-error", "libssl3"}
        << QStringList{"Downlo"} << QStringList{"Installing aria2 and 8 more packages [0/9]"};
    // A package the trial did not name is counted all the same.
    QTest::addRow("a package the trial did not name")
        << Operation::Install << "a" << QStringList{"a"}
        << QStringList{"Installing a (1) to root...\n", "Installing b (1) to root...\n"}
        << QStringList{"Installing a" + dot + "1 of 1 [0/1]",
                       "Installing b" + dot + "2 of 2 [1/2]"};
    // An upgrade of everything that the trial could not count: no count, a busy bar.
    QTest::addRow("upgrade of all without a count")
        << Operation::Upgrade << "" << QStringList()
        << QStringList{"", "Upgrading busybox on root from 1.36.1-r0 to 1.36.1-r1...\n"}
        << QStringList{"Upgrading every installed package [busy]", "Upgrading busybox [busy]"};
    // The text from the start is kept. The plan of one package gives a maximum of 1 although no
    // position is shown, because no package has been seen yet.
    QTest::addRow("lines that are no step change nothing")
        << Operation::Remove << "hello" << QStringList{"hello"}
        << QStringList{"Collected errors:\n", " * something went wrong\n"}
        << QStringList{"Removing hello [0/1]", "Removing hello [0/1]"};
}

void tst_RunProgress::operationSteps()
{
    QFETCH(Operation, operation);
    QFETCH(QString, named);
    QFETCH(QStringList, plan);
    QFETCH(QStringList, pieces);

    RunProgress progress;
    // The plan has to be given before the first piece, as the maximum is taken from it.
    progress.startOperation(operation, named, plan);
    QVERIFY(progress.isRunning());
    // QTEST compares the whole list with the row's "seen" column, so the order and the number of
    // entries count as well as their texts.
    QTEST(seenAfterEachPiece(progress, pieces), "seen");
}

void tst_RunProgress::updateSteps_data()
{
    QTest::addColumn<QList<SourceFiles::Source>>("sources");
    QTest::addColumn<QStringList>("pieces");
    QTest::addColumn<QStringList>("seen");

    // Four entries, but the one named "off" is switched off, so the maximum is 3 and "extra" is
    // the third. The last has a plain entry without "/gz", and its address ends in a slash.
    const QList<SourceFiles::Source> three{source("/gz crateman file:///root/feed/main"),
                                           source("/gz testing file:///root/feed/testing"),
                                           source("/gz off file:///root/feed/off", false),
                                           source(" extra http://extra.example/feed/")};
    // The value rises in two ways: the "Updated" line takes it from 0 to 1 for crateman, while
    // testing has no such line and counts as done when the download for extra begins, which gives
    // 2.
    QTest::addRow("classic, three sources switched on")
        << three
        << QStringList{"Downloading file:///root/feed/main/Packages.gz\n",
                       "Updated list of available packages in /root/opt/lib/ipkg/lists/crateman\n",
                       "Downloading file:///root/feed/testing/Packages.gz\n",
                       "Downloading http://extra.example/feed/Packages\n"}
        << QStringList{"Updating crateman" + dot + "1 of 3 sources [0/3]",
                       "Updating crateman" + dot + "1 of 3 sources [1/3]",
                       "Updating testing" + dot + "2 of 3 sources [1/3]",
                       "Updating extra" + dot + "3 of 3 sources [2/3]"};
    // opkg ends the line of a download with a full stop and says "Updated source".
    QTest::addRow("opkg, one source")
        << QList<SourceFiles::Source>{source("/gz crateman file:///root/feed/main")}
        << QStringList{"Downloading file:///root/feed/main/Packages.gz.\n",
                       "Updated source 'crateman'.\n"}
        << QStringList{"Updating crateman" + dot + "1 of 1 source [0/1]",
                       "Updating crateman" + dot + "1 of 1 source [1/1]"};
    // Without sources there is neither a maximum nor a name to match the address with, so the
    // address itself is shown, less the file name, and the bar is busy.
    QTest::addRow("captured classic update, no source files: no count")
        << QList<SourceFiles::Source>() << piecesOf("ipkg-0.99.163", "03-update")
        << QStringList{"Updating file:///root/feed [busy]", "Updating file:///root/feed [busy]"};
}

void tst_RunProgress::updateSteps()
{
    QFETCH(QList<SourceFiles::Source>, sources);
    QFETCH(QStringList, pieces);

    RunProgress progress;
    progress.startUpdate(sources);
    // Before any piece is fed there is a step text already, without the ellipsis that
    // updateHeading() adds.
    QCOMPARE(progress.stepText(), "Updating the package lists");
    QTEST(seenAfterEachPiece(progress, pieces), "seen");
}

// The classic tool writes in blocks: a line can come in two reads.
void tst_RunProgress::lineSplitAcrossPieces()
{
    RunProgress progress;
    progress.startOperation(Operation::Install, "aria2", {"aria2", "libssl3"});
    // The second line has no end yet, so the step is still that of the first.
    progress.feed("Installing aria2 (1.37.0-r0) to root...\nDownloading file:///feed/aria2_1");
    QCOMPARE(progress.stepText(), "Installing aria2" + dot + "1 of 2");
    // The first half completes the download line, whose package name is cut out of the file name
    // aria2_1.37.0-r0_armv5te.ipk; "Installing libs" has to wait, or a package "libs" would be
    // shown and counted.
    progress.feed(".37.0-r0_armv5te.ipk\nInstalling libs");
    QCOMPARE(progress.stepText(), "Downloading aria2" + dot + "1 of 2");
    progress.feed("sl3 (3.0.8-r0) to root...\n");
    QCOMPARE(progress.stepText(), "Installing libssl3" + dot + "2 of 2");
    // The second package is at work, so one is done.
    QCOMPARE(progress.value(), 1);
}

void tst_RunProgress::timeCountsOnThroughSilence_data()
{
    QTest::addColumn<qint64>("after");
    QTest::addColumn<QString>("time");
    // The times are in milliseconds: 7400 is 7.4 seconds and shows as 0:07, without the fraction.
    QTest::addRow("seconds") << qint64(7400) << "0:07";
    QTest::addRow("minutes") << qint64(65000) << "1:05";
    QTest::addRow("ten minutes") << qint64(603000) << "10:03";
    // 3723 seconds are 1 hour, 2 minutes and 3 seconds; the minutes get a leading zero only when
    // hours stand before them.
    QTest::addRow("hours") << qint64(3723000) << "1:02:03";
}

void tst_RunProgress::timeCountsOnThroughSilence()
{
    QFETCH(qint64, after);
    QFETCH(QString, time);

    qint64 now = 1000000;
    // The lambda holds a reference, so adding to "now" moves the clock. It is set before the
    // start, so that the start and the later readings come from the same clock.
    RunProgress::setClockForTesting([&now] { return now; });
    RunProgress progress;
    progress.startOperation(Operation::Install, "aria2", {"aria2", "libssl3"});
    QCOMPARE(progress.text(), "Installing aria2 and 1 more package" + dot + "0:00");
    progress.feed("Installing libssl3 (3.0.8-r0) to root...\n");
    // Nothing more comes; the time goes on.
    now += after;
    QCOMPARE(progress.text(), "Installing libssl3" + dot + "1 of 2" + dot + time);
    // Once the run is over, the time stands.
    progress.stop();
    QVERIFY(!progress.isRunning());
    // Another minute passes on the clock and must not show; the last step stays too.
    now += 60000;
    QCOMPARE(progress.text(), "Installing libssl3" + dot + "1 of 2" + dot + time);
}

void tst_RunProgress::changedComesEverySecondOfSilence()
{
    // The short interval, in milliseconds, is set before the run starts, so the test need not wait
    // for real seconds.
    RunProgress::setTickIntervalForTesting(20);
    RunProgress progress;
    QSignalSpy changed(&progress, &RunProgress::changed);
    progress.startUpdate({source("/gz crateman file:///feed")});
    // The start itself gives one signal, so the three waited for next include at least two ticks.
    QCOMPARE(changed.size(), 1);
    // Nothing is fed: the ticks alone tell that the time has moved on.
    QTRY_VERIFY(changed.size() >= 3);
    progress.stop();
    // Once the run is over, the ticks stop: none comes in five times their interval.
    changed.clear();
    // wait() returns true as soon as a signal comes, so false means that 100 ms went by without
    // one.
    QVERIFY(!changed.wait(100));
}

// The trial's lines name what the real run would do, not steps of its own.
void tst_RunProgress::trialHasNoSteps()
{
    RunProgress progress;
    progress.startTrial(Operation::Install, "demoapp");
    // Fed to a real run, these same lines would give "Downloading demoapp" with a position; here
    // they leave the text alone and the bar busy.
    progress.feed("Installing demoapp (1.0-1) to root...\nDownloading file:///f/demoapp_1.ipk\n");
    QCOMPARE(progress.stepText(), "Checking what installing demoapp would change");
    QVERIFY(!progress.isDeterminate());
    // Started again on the same object without a stop: the new trial replaces the text of the old
    // one.
    progress.startTrial(Operation::Upgrade, "");
    QCOMPARE(progress.stepText(), "Checking which packages can be upgraded");
}

void tst_RunProgress::headings_data()
{
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QString>("expected");
    const QString ellipsis = QStringLiteral("\u2026");
    // The list holds nine names including aria2 itself, which leaves eight more.
    QTest::addRow("install with eight more")
        << RunProgress::operationHeading(Operation::Install, "aria2",
                                         {"aria2", "b", "c", "d", "e", "f", "g", "h", "i"})
        << "Installing aria2 and 8 more packages" + ellipsis;
    // The named package may stand anywhere in the list, since a dependency can come first; one
    // other package takes the singular.
    QTest::addRow("install with one more")
        << RunProgress::operationHeading(Operation::Install, "aria2", {"libssl3", "aria2"})
        << "Installing aria2 and 1 more package" + ellipsis;
    QTest::addRow("remove alone") << RunProgress::operationHeading(Operation::Remove, "libc6",
                                                                   {"libc6"})
                                  << "Removing libc6" + ellipsis;
    // A name that occurs twice counts once, so three entries make 2 packages.
    QTest::addRow("upgrade of all, counted")
        << RunProgress::operationHeading(Operation::Upgrade, "", {"busybox", "nano", "nano"})
        << "Upgrading 2 packages" + ellipsis;
    QTest::addRow("upgrade of all, not counted")
        << RunProgress::operationHeading(Operation::Upgrade, "", {})
        << "Upgrading every installed package" + ellipsis;
    QTest::addRow("update") << RunProgress::updateHeading()
                            << "Updating the package lists" + ellipsis;
    QTest::addRow("trial of a remove") << RunProgress::trialHeading(Operation::Remove, "libc6")
                                       << "Checking what removing libc6 would change" + ellipsis;
}

// The headings come from static functions called while the table is built, so no run is started
// and only the finished strings are compared.
void tst_RunProgress::headings()
{
    QFETCH(QString, heading);
    QTEST(heading, "expected");
}

// Supplies main() with an application object, whose event loop the ticks need. The moc file is
// included below because the class with Q_OBJECT is defined in this source file.
QTEST_MAIN(tst_RunProgress)
#include "tst_runprogress.moc"
