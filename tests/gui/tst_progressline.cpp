// The line that says, while a run that changes something goes on, what the tool is doing, how
// far it is and for how long it has run; what a screen reader hears of it; and the pane, which
// each such run starts afresh with a line of the program's own.

#include "appfixture.h"
#include "capturefiles.h"
#include "runprogress.h"
#include "runprogressbar.h"

#include <QAccessible>
#include <QProgressBar>
#include <QtTest>

namespace {

const QString dot = QStringLiteral(" \u00b7 ");
const QString ellipsis = QStringLiteral("\u2026");

// What a screen reader reads of the bar: its name and its value of its maximum.
QString readOut(QProgressBar *bar)
{
    QAccessibleInterface *interface = QAccessible::queryAccessibleInterface(bar);
    if (!interface || !interface->valueInterface())
        return QString();
    return QStringLiteral("%1: %2 of %3")
        .arg(interface->text(QAccessible::Name))
        .arg(interface->valueInterface()->currentValue().toInt())
        .arg(interface->valueInterface()->maximumValue().toInt());
}

// One kind of run: how the tool answers (its list, its trial, the run's pieces of output, one
// after another as the test releases them) and what the line says after each piece.
struct Scenario
{
    QByteArray version; // the answer to --version, on standard output; empty: the classic one
    QByteArray listing; // "list" and "list_installed"
    QByteArray trial;   // the trial run's output; empty for an update
    QStringList pieces;
    QByteArray then; // shell commands after the last piece
    QMap<QString, QByteArray> files;
};

QByteArray toolOf(const Scenario &scenario)
{
    QByteArray body;
    if (!scenario.version.isEmpty())
        body += "if [ \"$*\" = --version ]; then printf '%s\\n' " +
                Sandbox::shellQuote(scenario.version) + "; exit 0; fi\n";
    // The marks' and details' queries answer nothing.
    body += "case \"$*\" in\nlist|list_installed|list-installed) printf '%s' " +
            Sandbox::shellQuote(scenario.listing) +
            " ;;\nlist-upgradable|info*|status*) ;;\n*-noaction*) printf '%s' " +
            Sandbox::shellQuote(scenario.trial) + " ;;\n*)\n" +
            Sandbox::chunkedOutput(scenario.pieces, scenario.then) + "\n;;\nesac";
    return body;
}

RunProgressBar *progressOf(const AppFixture &app)
{
    return app.window->findChild<RunProgressBar *>(QStringLiteral("runProgress"));
}

} // namespace
Q_DECLARE_METATYPE(Scenario)

class tst_ProgressLine : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void followsEachStep_data();
    void followsEachStep();
    void timeGoesOnThroughSilence();
    void trialIsBusy();
    void replayedAtItsRecordedTiming_data();
    void replayedAtItsRecordedTiming();
};

void tst_ProgressLine::cleanup()
{
    RunProgress::setClockForTesting({});
    RunProgress::setTickIntervalForTesting(0);
}

void tst_ProgressLine::followsEachStep_data()
{
    QTest::addColumn<Scenario>("scenario");
    QTest::addColumn<QByteArray>("slot");
    QTest::addColumn<QString>("heading");
    // What a screen reader reads of the bar after each piece: its name, its value of its
    // maximum.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("outcome"); // the box after the run

    const QByteArray classicList = "foo-app - 1.0 - Application that needs libfoo\n"
                                   "libfoo - 1.0 - Foo runtime library\nSuccessfully terminated.\n";
    // The classic tool's reads of an install as they were recorded.
    QStringList classicPieces;
    for (const CaptureFiles::Chunk &chunk :
         CaptureFiles("ipkg-0.99.163", "07-install-foo-app", "/root").chunks())
        classicPieces << QString::fromLatin1(chunk.bytes);
    QTest::addRow("classic install")
        << Scenario{{},
                    classicList,
                    "Installing foo-app (1.0) to root...\nInstalling libfoo (1.0) to root...\n"
                    "Nothing to be done\nSuccessfully terminated.\n",
                    classicPieces,
                    {},
                    {}}
        << QByteArray("pushButton_install_clicked") << "Installing foo-app and 1 more package"
        << QStringList{"Downloading foo-app" + dot + "1 of 2: 0 of 2",
                       "Downloading libfoo" + dot + "2 of 2: 1 of 2", "Configuring libfoo: 2 of 2",
                       "Configuring libfoo: 2 of 2"}
        << "Ipkg Completed!";

    // opkg 0.4: its lines one by one as captured; it names the dependency first.
    QStringList opkgPieces;
    for (const QString &line :
         CaptureFiles("opkg-0.4.4", "install-dependency", "/root").output().lines)
        opkgPieces << line + "\n";
    QTest::addRow("opkg 0.4 install")
        << Scenario{"opkg version 0.4.4",
                    "demoapp - 1.0-1 - demoapp test package\nlibdemo - 1.0-1 - libdemo\n",
                    "Installing libdemo (1.0) on root.\nInstalling demoapp (1.0) on root.\n",
                    opkgPieces,
                    {},
                    {}}
        << QByteArray("pushButton_install_clicked") << "Installing demoapp and 1 more package"
        << QStringList{"Installing libdemo" + dot + "1 of 2: 0 of 2",
                       "Downloading libdemo" + dot + "1 of 2: 0 of 2",
                       "Installing demoapp" + dot + "2 of 2: 1 of 2",
                       "Downloading demoapp" + dot + "2 of 2: 1 of 2"}
        << "Ipkg Completed!";

    // Three sources switched on, one off; the second cannot be fetched.
    const QMap<QString, QByteArray> sources{
        {"/opt/etc/ipkg/main.conf", "src/gz main file:///feeds/main\n"},
        {"/opt/etc/ipkg/testing.conf", "src/gz testing file:///feeds/testing\n"},
        {"/opt/etc/ipkg/extra.conf", "src extra http://extra.example/feed\n"},
        {"/opt/etc/ipkg/old.conf", "#src/gz old file:///feeds/old\n"}};
    QTest::addRow("classic update, a source not fetched")
        << Scenario{{},
                    classicList,
                    {},
                    {"Downloading file:///feeds/main/Packages.gz\n",
                     "Updated list of available packages in /opt/lib/ipkg/lists/main\n"
                     "Downloading file:///feeds/testing/Packages.gz\n",
                     "Downloading http://extra.example/feed/Packages\n",
                     "Updated list of available packages in /opt/lib/ipkg/lists/extra\n"},
                    "echo 'wget: unable to connect to feeds' >&2\n"
                    "echo 'An error ocurred, return value: 1.'\nexit 1",
                    sources}
        << QByteArray("pushButton_update_clicked") << "Updating the package lists"
        << QStringList{"Updating main" + dot + "1 of 3 sources: 0 of 3",
                       "Updating testing" + dot + "2 of 3 sources: 1 of 3",
                       "Updating extra" + dot + "3 of 3 sources: 2 of 3",
                       "Updating extra" + dot + "3 of 3 sources: 3 of 3"}
        << "Ipkg failed!";
}

void tst_ProgressLine::followsEachStep()
{
    QFETCH(Scenario, scenario);
    QFETCH(QByteArray, slot);
    QFETCH(QString, heading);
    QFETCH(QStringList, steps);

    AppFixture app;
    for (auto file = scenario.files.cbegin(); file != scenario.files.cend(); ++file)
        app.sandbox.writeFile(file.key(), file.value());
    app.sandbox.writeTool(toolOf(scenario),
                          scenario.version.isEmpty() ? Sandbox::VersionAnswer::Classic
                                                     : Sandbox::VersionAnswer::FromBody,
                          Sandbox::DryRunAnswer::FromBody);
    app.start();
    QVERIFY(app.settled());
    RunProgressBar *progress = progressOf(app);
    QVERIFY(progress);
    QVERIFY(!progress->isVisible());
    app.list()->setCurrentRow(0);
    app.dispatch(slot.constData());
    // The real run starts the pane afresh, with a line that says what runs.
    QTRY_VERIFY_WITH_TIMEOUT(app.pane()->toPlainText().endsWith(scenario.pieces.first()), 20000);
    QCOMPARE(app.pane()->toPlainText(), heading + ellipsis + "\n" + scenario.pieces.first());
    for (int i = 0; i < scenario.pieces.size(); ++i) {
        // After the last piece the tool ends, and the program may add lines of its own.
        const bool last = i + 1 == scenario.pieces.size();
        if (i > 0) {
            app.sandbox.release(QString::number(i));
            QTRY_VERIFY(last ? app.pane()->toPlainText().contains(scenario.pieces.at(i))
                             : app.pane()->toPlainText().endsWith(scenario.pieces.at(i)));
        }
        QTRY_COMPARE(readOut(progress->bar()), steps.at(i));
        if (last)
            break;
        QVERIFY(progress->isVisible());
        QVERIFY(progress->text().startsWith(progress->bar()->accessibleName() + dot));
    }
    QFETCH(QString, outcome);
    QTRY_VERIFY_WITH_TIMEOUT(app.boxes.titles().contains(outcome), 20000);
    QCOMPARE(app.boxes.titles().last(), outcome);
    QVERIFY(app.settled());
    QVERIFY(!progress->isVisible());
    if (slot.contains("update"))
        QCOMPARE(app.boxes.boxes().last().text,
                 "The package lists could not be updated: 1 of 3 sources could not be fetched "
                 "(testing).\n\nThe package tool said:\nwget: unable to connect to feeds");
}

// A tool that goes silent: the time goes on counting, the step stays.
void tst_ProgressLine::timeGoesOnThroughSilence()
{
    qint64 now = 0;
    RunProgress::setClockForTesting([&now] { return now; });
    RunProgress::setTickIntervalForTesting(20);
    AppFixture app;
    const Scenario scenario{{},
                            "aria2 - 1.37.0-r0 - download utility\nSuccessfully terminated.\n",
                            "Installing aria2 (1.37.0-r0) to root...\n"
                            "Installing libssh2-1 (1.11.0-r0) to root...\n"
                            "Installing libssl3 (3.0.8-r0) to root...\nNothing to be done\n"
                            "Successfully terminated.\n",
                            {"Installing aria2 (1.37.0-r0) to root...\n"
                             "Downloading file:///feed/aria2_1.37.0-r0_armv5te.ipk\n"
                             "Installing libssh2-1 (1.11.0-r0) to root...\n"
                             "Downloading file:///feed/libssh2-1_1.11.0-r0_armv5te.ipk\n",
                             "Successfully terminated.\n"},
                            {},
                            {}};
    app.sandbox.writeTool(toolOf(scenario), Sandbox::VersionAnswer::Classic,
                          Sandbox::DryRunAnswer::FromBody);
    app.start();
    QVERIFY(app.settled());
    RunProgressBar *progress = progressOf(app);
    app.list()->setCurrentRow(0);
    app.dispatch("pushButton_install_clicked");
    QTRY_VERIFY_WITH_TIMEOUT(app.pane()->toPlainText().endsWith(scenario.pieces.first()), 20000);
    const QString step = "Downloading libssh2-1" + dot + "2 of 3";
    QTRY_COMPARE(progress->text(), step + dot + "0:00");
    QCOMPARE(progress->bar()->maximum(), 3);
    QCOMPARE(progress->bar()->value(), 1);
    now += 42000;
    QTRY_COMPARE(progress->text(), step + dot + "0:42");
    now += 23000;
    QTRY_COMPARE(progress->text(), step + dot + "1:05");
    // The step and the count are the bar's name; the time is only described.
    QCOMPARE(progress->bar()->accessibleName(), step);
    QCOMPARE(progress->bar()->accessibleDescription(), step + dot + "1:05");
    app.sandbox.release("1");
    QTRY_VERIFY_WITH_TIMEOUT(app.boxes.titles().contains("Ipkg Completed!"), 20000);
    QVERIFY(app.settled());
    QVERIFY(!progress->isVisible());
}

// The trial has no count: the bar shows that something goes on, and the line says what.
void tst_ProgressLine::trialIsBusy()
{
    AppFixture app;
    app.sandbox.writeTool("case \"$*\" in\nlist|list_installed) printf 'alpha - 1.0 - First\\n"
                          "Successfully terminated.\\n' ;;\n*-noaction*) echo 'Installing alpha "
                          "(1.0) to root...'\nrelease 1\necho 'Successfully terminated.' ;;\n"
                          "*) echo 'Successfully terminated.' ;;\nesac",
                          Sandbox::VersionAnswer::Classic, Sandbox::DryRunAnswer::FromBody);
    app.start();
    QVERIFY(app.settled());
    RunProgressBar *progress = progressOf(app);
    app.list()->setCurrentRow(0);
    app.dispatch("pushButton_install_clicked");
    QTRY_VERIFY(progress->isVisible());
    QCOMPARE(progress->bar()->accessibleName(), "Checking what installing alpha would change");
    QCOMPARE(progress->bar()->minimum(), 0);
    QCOMPARE(progress->bar()->maximum(), 0);
    QTRY_COMPARE(app.pane()->toPlainText(), "Checking what installing alpha would change" +
                                                ellipsis + "\nInstalling alpha (1.0) to root...\n");
    app.sandbox.release("1");
    QTRY_VERIFY(app.boxes.titles().contains("Ipkg Completed!"));
    QVERIFY(app.settled());
    QVERIFY(!progress->isVisible());
}

void tst_ProgressLine::replayedAtItsRecordedTiming_data()
{
    QTest::addColumn<QString>("capture");
    QTest::addColumn<QByteArray>("slot");
    QTest::addColumn<QByteArray>("trial");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("outcome");

    QTest::addRow("install") << "07-install-foo-app" << QByteArray("pushButton_install_clicked")
                             << QByteArray("Installing foo-app (1.0) to root...\n"
                                           "Installing libfoo (1.0) to root...\n")
                             << "Installing foo-app and 1 more package"
                             << "Configuring libfoo"
                             << "Ipkg Completed!";
    QTest::addRow("upgrade") << "20-upgrade-bar" << QByteArray("pushButton_upgrade_clicked")
                             << QByteArray("Upgrading bar on root from 1.0 to 1.1...\n")
                             << "Upgrading bar"
                             << "Configuring bar"
                             << "Ipkg Completed!";
    QTest::addRow("update") << "03-update" << QByteArray("pushButton_update_clicked")
                            << QByteArray() << "Updating the package lists"
                            << "Updating crateman" + dot + "1 of 1 source"
                            << "";
}

// The classic tool's reads replayed with the waits between them as recorded.
void tst_ProgressLine::replayedAtItsRecordedTiming()
{
    QFETCH(QString, capture);
    QFETCH(QByteArray, slot);
    QFETCH(QByteArray, trial);
    QFETCH(QString, heading);
    QFETCH(QString, last);
    QFETCH(QString, outcome);

    AppFixture app;
    const QString root = app.sandbox.root();
    app.sandbox.writeFile("/opt/etc/ipkg/crateman.conf",
                          "src/gz crateman file://" + root.toUtf8() + "/feed\n");
    const CaptureFiles files("ipkg-0.99.163", capture, root);
    app.sandbox.writeTool(
        "case \"$*\" in\nlist|list_installed) printf 'bar - 1.0 - Bar\\nfoo-app - 1.0 - App\\n"
        "Successfully terminated.\\n' ;;\n*-noaction*) printf '%s' " +
            Sandbox::shellQuote(trial + "Nothing to be done\nSuccessfully terminated.\n") +
            " ;;\n*)\n" + files.replayBody(app.sandbox.path("/replay")) + ";;\nesac",
        Sandbox::VersionAnswer::Classic, Sandbox::DryRunAnswer::FromBody);
    app.start();
    QVERIFY(app.settled());
    if (slot.contains("install"))
        app.list()->setCurrentRow(1);
    else
        app.list()->setCurrentRow(0);
    app.dispatch(slot.constData());
    QVERIFY(app.settled());
    if (!outcome.isEmpty())
        QCOMPARE(app.boxes.titles().last(), outcome);
    else
        QVERIFY(app.boxes.boxes().isEmpty());
    // The pane: the program's line, then the tool's output as it came, whole.
    QVERIFY2(app.pane()->toPlainText().startsWith(heading + ellipsis + "\n" +
                                                  QString::fromUtf8(files.out)),
             qPrintable(app.pane()->toPlainText()));
    // The line said the tool's last step before the run ended, and went.
    QCOMPARE(progressOf(app)->bar()->accessibleName(), last);
    QVERIFY(!progressOf(app)->isVisible());
}

QTEST_MAIN(tst_ProgressLine)
#include "tst_progressline.moc"
