// A list run's lines are made from its output as it arrives, and the output is held once: each
// piece goes from the run to the lines as it comes, so that the run holds none of it, and the
// tool's verdict is read from those lines, for every kind of tool.

#include "devicepaths.h"
#include "packagelines.h"
#include "packagelistloader.h"
#include "packagetool.h"
#include "sandbox.h"
#include "toolprobe.h"
#include "toolrun.h"

#include <QSignalSpy>
#include <QtTest>

#include <algorithm>

namespace {

// A listing of `count` lines of about a hundred bytes, as a large feed's.
QByteArray listing(int count)
{
    QByteArray bytes;
    for (int i = 0; i < count; ++i)
        bytes += "package" + QByteArray::number(i) + " - 1." + QByteArray::number(i % 97) +
                 "-r0 - a description of some seventy to eighty characters, as feeds have\n";
    return bytes;
}

} // namespace

class tst_PackageListLoader : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { PackageListLoader::setSliceBytesForTesting(0); }
    void outputIsHeldOnceByTheLines_data();
    void outputIsHeldOnceByTheLines();
    void loaderOfARunThatNeverStartedTakesNothingAfter();
};

void tst_PackageListLoader::outputIsHeldOnceByTheLines_data()
{
    QTest::addColumn<QByteArray>("probe"); // the first line of the tool's answer to --version
    QTest::addColumn<QByteArray>("tail");  // what the tool prints after the listing
    QTest::addColumn<qsizetype>("sliceBytes");

    const QByteArray completion = "Successfully terminated.\n";
    QTest::addRow("classic tool") << QByteArray("ipkg version 0.99.163") << completion
                                  << qsizetype(0);
    QTest::addRow("classic tool, lines made far behind the reads")
        << QByteArray("ipkg version 0.99.163") << completion << qsizetype(4096);
    QTest::addRow("opkg 0.4") << QByteArray("opkg version 0.4.4") << QByteArray() << qsizetype(0);
    QTest::addRow("unrecognised tool judged from the same single copy")
        << QByteArray("pkgtool 3.1 (vendor build)") << completion << qsizetype(0);
    QTest::addRow("unrecognised tool, lines made far behind the reads")
        << QByteArray("pkgtool 3.1 (vendor build)") << completion << qsizetype(4096);
}

void tst_PackageListLoader::outputIsHeldOnceByTheLines()
{
    QFETCH(QByteArray, probe);
    QFETCH(QByteArray, tail);
    QFETCH(qsizetype, sliceBytes);

    const int count = 40000;
    const QByteArray output = listing(count) + tail;
    Sandbox sandbox;
    sandbox.writeFile(QStringLiteral("listing"), output);
    // Four megabytes through a pipe: read in many pieces.
    sandbox.writeTool("exec cat \"$ROOT/listing\"");
    PackageListLoader::setSliceBytesForTesting(sliceBytes);
    const std::unique_ptr<PackageTool> tool =
        ToolProbe::recognise({{QString::fromUtf8(probe)}, {}, 0});
    QCOMPARE(tool->isRecognised(), !probe.startsWith("pkgtool"));

    ToolRun run;
    PackageListLoader loader(run);
    // Connected after the loader: what each arrival leaves in the run once the loader had it.
    int arrivals = 0;
    qsizetype mostHeld = 0;
    connect(&run, &ToolRun::outputArrived, this, [&] {
        ++arrivals;
        mostHeld = std::max(mostHeld, run.bufferedSize());
    });
    QSignalSpy finished(&run, &ToolRun::finished);
    loader.start(CharAdvances());
    run.start(DevicePaths::ipkg(), tool->listArguments(PackageTool::ListKind::All));
    QVERIFY(finished.wait(30000));
    QVERIFY2(arrivals > 10, qPrintable(QString::number(arrivals)));
    QCOMPARE(mostHeld, 0);
    QCOMPARE(run.bufferedSize(), 0);

    bool caughtUp = false;
    loader.whenCaughtUp([&] { caughtUp = true; });
    QTRY_VERIFY(caughtUp);
    QCOMPARE(run.bufferedSize(), 0);
    const std::shared_ptr<PackageLines> lines = loader.take(run.takeOutput());
    QVERIFY(!loader.isActive());
    // The lines' text is the output itself, once.
    QCOMPARE(lines->textBytes(), output.size());
    const OperationVerdict verdict =
        tool->judgeListLines(*lines, {{}, run.errorLines(), finished.first().at(0).toInt()});
    QVERIFY(verdict.succeeded());
    QVERIFY(verdict.entries.isEmpty());
    QCOMPARE(lines->count(), count);
    QCOMPARE(lines->textBytes(), output.size());
    QCOMPARE(lines->line(0), QStringLiteral("package0 - 1.0-r0 - a description of some seventy "
                                            "to eighty characters, as feeds have"));
    QCOMPARE(lines->line(count - 1).left(22), QStringLiteral("package39999 - 1.35-r0"));
}

void tst_PackageListLoader::loaderOfARunThatNeverStartedTakesNothingAfter()
{
    // A list run whose tool cannot start; the run after it is another's, and its output stays
    // the run's.
    Sandbox sandbox;
    ToolRun run;
    PackageListLoader loader(run);
    QSignalSpy failed(&run, &ToolRun::errorOccurred);
    loader.start(CharAdvances());
    run.start(sandbox.path(QStringLiteral("/opt/bin/no-such-tool")), {QStringLiteral("list")});
    QVERIFY(failed.wait(10000));
    QVERIFY(!loader.isActive());

    sandbox.writeTool("echo 'Installing nano'; echo 'Successfully terminated.'");
    QSignalSpy finished(&run, &ToolRun::finished);
    run.start(DevicePaths::ipkg(), {QStringLiteral("install"), QStringLiteral("nano")});
    QVERIFY(finished.wait(10000));
    QCOMPARE(run.outputLines(), (QStringList{"Installing nano", "Successfully terminated."}));
}

QTEST_GUILESS_MAIN(tst_PackageListLoader)
#include "tst_packagelistloader.moc"
