// The ways out of a run: Quit during every run, the box for a package operation that has gone
// silent with its choice to wait or to stop the tool, and a list run or the bootstrap ended
// with the window together with everything they started.

#include "appfixture.h"
#include "childprocess.h"
#include "toolrun.h"

#include <QtTest>

#include <signal.h>

namespace {

const QList<bool> quitOnly{true, false, false, false, false};
const QString scriptPath = QStringLiteral("/usr/local/Slatebase/bin/crateman/get_opkg");
const QByteArray listing = "printf 'alpha - 1.0 - First\\nSuccessfully terminated.\\n'";

// Shell commands that start a child which never ends, note its pid, and hang silently.
QByteArray hangsWithChild(const QString &root)
{
    return "sleep 1000 &\necho $! > '" + root.toLocal8Bit() + "/child'\nwait\n";
}

} // namespace

class tst_RunLifetime : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { ToolRun::setTimingsForTesting(0, 0); }
    void silentOperationCanBeStopped_data();
    void silentOperationCanBeStopped();
    void quitEndsTheRunsGroup_data();
    void quitEndsTheRunsGroup();
    void quitThatWaitedEndsTheProgramAfterTheRun_data();
    void quitThatWaitedEndsTheProgramAfterTheRun();
    void quitEndsTheTrialRunAtOnce();
};

namespace {

// The pane's first line of each command, of the program's own: the one selected package, or
// the update.
QString headingOf(int command)
{
    const QString words[] = {
        {}, "Installing alpha", "Removing alpha", "Updating the package lists", "Upgrading alpha"};
    return words[command] + QChar(0x2026) + "\n";
}

} // namespace

void tst_RunLifetime::silentOperationCanBeStopped_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("run");
    QTest::addColumn<QString>("question"); // asked after the trial run; empty: none
    QTest::addRow("install") << 1 << "--force-defaults\tinstall\talpha"
                             << "Install Package";
    QTest::addRow("remove") << 2 << "--force-defaults\tremove\talpha"
                            << "Remove Package";
    QTest::addRow("update") << 3 << "update" << QString();
    QTest::addRow("upgrade") << 4 << "--force-defaults\tupgrade\talpha"
                             << "Upgrade Package";
}

void tst_RunLifetime::silentOperationCanBeStopped()
{
    QFETCH(int, command);
    QFETCH(QString, run);
    QFETCH(QString, question);

    // Never silent for the first part of the test; the grace before SIGKILL kept short.
    ToolRun::setTimingsForTesting(600000, 300);
    AppFixture app;
    app.sandbox.writeTool("case \"$1\" in\nlist|list_installed) " + listing +
                          " ;;\n*) echo 'Downloading'\n" + hangsWithChild(app.sandbox.root()) +
                          ";;\nesac");
    app.start();
    QTRY_COMPARE(app.radiosEnabled(), QList<bool>(3, true));
    QTest::mouseClick(app.radio("radioButton_show_installed"), Qt::LeftButton);
    QTRY_COMPARE(app.radiosEnabled(), QList<bool>(3, true));
    app.list()->setCurrentRow(0);
    app.window->clicktoolbarButton(command);
    QStringList runs = AppFixture::startRuns() << "list_installed";
    if (!question.isEmpty())
        runs << "-noaction\t" + run;
    runs << run;
    QTRY_COMPARE(app.sandbox.toolRuns(), runs);
    QTRY_VERIFY(ChildProcess::pidFrom(app.sandbox.path("child")) > 0);
    const QStringList asked = question.isEmpty() ? QStringList() : QStringList{question};
    const qint64 child = ChildProcess::pidFrom(app.sandbox.path("child"));
    QCOMPARE(app.commandsEnabled(), quitOnly);

    // While the tool is working, Quit only asks to wait.
    app.key(Qt::Key_F1);
    QVERIFY(app.window->isVisible());
    QCOMPARE(app.boxes.titles(), asked + QStringList{"Please Wait"});
    QCOMPARE(app.commandsEnabled(), quitOnly);

    // Once it has been silent for the threshold, the box offers to stop it; Wait keeps it.
    // (Each try gives a box: "Please Wait" until the last output is a millisecond old.)
    ToolRun::setTimingsForTesting(1, 300);
    app.boxes.clear();
    QTRY_VERIFY(!app.window->close() && !app.boxes.titles().isEmpty() &&
                app.boxes.titles().last() == "Ipkg May Be Stuck");
    const MessageBoxWatcher::Box stuck = app.boxes.boxes().last();
    QCOMPARE(stuck.title, "Ipkg May Be Stuck");
    QCOMPARE(stuck.text, "Ipkg has written nothing for 0.001 seconds and may be stuck.\n"
                         "Stopping it may leave packages partly changed.");
    QCOMPARE(stuck.icon, QMessageBox::Warning);
    QCOMPARE(stuck.parent, app.window.get());
    QStringList buttons = stuck.buttonTexts;
    buttons.sort();
    QCOMPARE(buttons, QStringList({"Stop Ipkg", "Wait"}));
    QCOMPARE(stuck.defaultButton, "Wait");
    QVERIFY(app.window->isVisible());
    QVERIFY(!ChildProcess::gone(child));
    QCOMPARE(app.commandsEnabled(), quitOnly);

    // Stop Ipkg ends the tool and its child and says so; the Quit that asked stands, so the
    // window then closes, with no reload.
    app.boxes.clear();
    app.boxes.setAnswer("Stop Ipkg");
    app.key(Qt::Key_F1);
    QTRY_COMPARE(app.boxes.titles(), QStringList({"Ipkg May Be Stuck", "Ipkg Stopped"}));
    const MessageBoxWatcher::Box stopped = app.boxes.boxes().at(1);
    QCOMPARE(stopped.text, "The operation was stopped before it finished.\n"
                           "Packages may not be installed correctly.");
    QCOMPARE(stopped.icon, QMessageBox::Critical);
    QCOMPARE(stopped.parent, app.window.get());
    QTRY_VERIFY(ChildProcess::gone(child));
    QTRY_VERIFY(!app.window->isVisible());
    QCOMPARE(app.sandbox.toolRuns(), runs);
    QCOMPARE(app.pane()->toPlainText(), headingOf(command) + "Downloading\nIpkg was stopped.\n");
}

void tst_RunLifetime::quitEndsTheRunsGroup_data()
{
    QTest::addColumn<bool>("bootstrap");
    QTest::addRow("list run") << false;
    QTest::addRow("bootstrap") << true;
}

void tst_RunLifetime::quitEndsTheRunsGroup()
{
    QFETCH(bool, bootstrap);

    AppFixture app;
    if (bootstrap)
        app.sandbox.writeScript(scriptPath,
                                "echo 'Downloading'\n" + hangsWithChild(app.sandbox.root()));
    else
        app.sandbox.writeTool("echo 'a - 1'\n" + hangsWithChild(app.sandbox.root()));
    app.start();
    QTRY_VERIFY(ChildProcess::pidFrom(app.sandbox.path("child")) > 0);
    const qint64 child = ChildProcess::pidFrom(app.sandbox.path("child"));
    QCOMPARE(app.commandsEnabled(), quitOnly);

    app.key(Qt::Key_F1);
    QVERIFY(!app.window->isVisible());
    // Ended with the window, not only when it is destroyed.
    QTRY_VERIFY(ChildProcess::gone(child));
    app.window.reset();
    QCOMPARE(app.boxes.boxes().size(), bootstrap ? 1 : 0);
}

void tst_RunLifetime::quitThatWaitedEndsTheProgramAfterTheRun_data()
{
    QTest::addColumn<bool>("byKey");
    QTest::addColumn<int>("command");
    QTest::addColumn<QByteArray>("outcome");
    QTest::addColumn<QStringList>("resultBoxes");
    QTest::addColumn<QString>("question"); // asked after the trial run; empty: none

    const QByteArray completes = "echo 'Successfully terminated.'";
    QTest::addRow("Quit, install completed")
        << true << 1 << completes << QStringList{"Ipkg Completed!"} << "Install Package";
    QTest::addRow("close request, install completed")
        << false << 1 << completes << QStringList{"Ipkg Completed!"} << "Install Package";
    QTest::addRow("Quit, remove changed nothing")
        << true << 2 << QByteArray("echo 'No packages removed.'; echo 'Successfully terminated.'")
        << QStringList{"Nothing Changed"} << "Remove Package";
    QTest::addRow("Quit, remove failed")
        << true << 2 << QByteArray("echo 'An error ocurred, return value: 1.'; exit 1")
        << QStringList{"Ipkg failed!"} << "Remove Package";
    QTest::addRow("Quit, upgrade crashed")
        << true << 4 << QByteArray("kill -SEGV $$") << QStringList({"Crashed", "Ipkg Crashed!"})
        << "Upgrade Package";
    // A successful update shows no box: the window closes as soon as it has ended.
    QTest::addRow("Quit, update completed") << true << 3 << completes << QStringList{} << QString();
    QTest::addRow("close request, update failed") << false << 3 << QByteArray("echo offline")
                                                  << QStringList{"Ipkg Unknown Error"} << QString();
}

void tst_RunLifetime::quitThatWaitedEndsTheProgramAfterTheRun()
{
    QFETCH(bool, byKey);
    QFETCH(int, command);
    QFETCH(QByteArray, outcome);
    QFETCH(QStringList, resultBoxes);
    QFETCH(QString, question);
    const QStringList asked = question.isEmpty() ? QStringList() : QStringList{question};

    AppFixture app;
    app.sandbox.writeTool("case \"$1\" in\nlist|list_installed) " + listing +
                          " ;;\n*) echo 'Working'\nrelease 1\n" + outcome + ";;\nesac");
    app.start();
    QTRY_COMPARE(app.radiosEnabled(), QList<bool>(3, true));
    QTest::mouseClick(app.radio("radioButton_show_installed"), Qt::LeftButton);
    QTRY_COMPARE(app.radiosEnabled(), QList<bool>(3, true));
    app.list()->setCurrentRow(0);
    app.window->clicktoolbarButton(command);
    QTRY_COMPARE(app.pane()->toPlainText(), headingOf(command) + "Working\n");

    if (byKey)
        app.key(Qt::Key_F1);
    else
        QVERIFY(!app.window->close());
    QVERIFY(app.window->isVisible());
    QCOMPARE(app.boxes.titles(), asked + QStringList{"Please Wait"});

    // Once the run is over and its box dismissed, the window closes as Quit closes it.
    bool visibleAtBox = true;
    app.boxes.onBox([&](const MessageBoxWatcher::Box &) {
        visibleAtBox = visibleAtBox && app.window->isVisible();
    });
    app.sandbox.release("1");
    QTRY_VERIFY(!app.window->isVisible());
    QCOMPARE(app.boxes.titles(), asked + QStringList{"Please Wait"} + resultBoxes);
    QVERIFY(visibleAtBox);
    // Nothing is reloaded for a window that closes.
    QCOMPARE(app.sandbox.toolRuns().size(), 5 + asked.size());
}

// The trial run before a package operation changes nothing: Quit ends it at once, with
// everything it started, and nothing more runs.
void tst_RunLifetime::quitEndsTheTrialRunAtOnce()
{
    AppFixture app;
    app.sandbox.writeTool("case \"$1\" in\nlist|list_installed) " + listing +
                              " ;;\n-noaction) echo 'Installing alpha (1.0) to root...'\n" +
                              hangsWithChild(app.sandbox.root()) +
                              ";;\n*) echo 'Successfully terminated.' ;;\nesac",
                          Sandbox::VersionAnswer::Classic, Sandbox::DryRunAnswer::FromBody);
    app.start();
    QTRY_COMPARE(app.radiosEnabled(), QList<bool>(3, true));
    app.list()->setCurrentRow(0);
    app.window->clicktoolbarButton(1);
    QTRY_VERIFY(ChildProcess::pidFrom(app.sandbox.path("child")) > 0);
    const qint64 child = ChildProcess::pidFrom(app.sandbox.path("child"));
    QCOMPARE(app.commandsEnabled(), quitOnly);

    app.key(Qt::Key_F1);
    QVERIFY(!app.window->isVisible());
    QTRY_VERIFY(ChildProcess::gone(child));
    QVERIFY(app.boxes.boxes().isEmpty());
    QCOMPARE(app.sandbox.toolRuns(),
             AppFixture::startRuns() +
                 QStringList({"-noaction\t--force-defaults\tinstall\talpha"}));
}

QTEST_MAIN(tst_RunLifetime)
#include "tst_runlifetime.moc"
