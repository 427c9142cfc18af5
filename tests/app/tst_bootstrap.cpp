// A device without the package tool: the warning, the bootstrap script's run and its end.

#include "appfixture.h"

#include <QDir>
#include <QtTest>

#include <sys/resource.h>

namespace {

const QString scriptPath = QStringLiteral("/usr/local/Slatebase/bin/crateman/get_opkg");
const QString connectTitle = QStringLiteral("Please Ensure Your Are Connected to the Internet");
const QString restartTitle = QStringLiteral("Please Restart Your Quillet");
// Compared with commandsEnabled() as a whole, so a command wrongly left enabled fails the test as
// surely as a disabled Quit.
const QList<bool> quitOnly{true, false, false, false, false};

} // namespace

class tst_Bootstrap : public QObject
{
    Q_OBJECT

private slots:
    void scriptEndsNormally_data();
    void scriptEndsNormally();
    void scriptCrashes();
    void shellFailsToStart();
};

void tst_Bootstrap::scriptEndsNormally_data()
{
    QTest::addColumn<int>("exitCode");
    QTest::addRow("success") << 0;
    // Both rows expect the same boxes and the same closing of the window, so the exit code must
    // make no difference.
    QTest::addRow("failure code is taken as done") << 1;
}

void tst_Bootstrap::scriptEndsNormally()
{
    QFETCH(int, exitCode);

    AppFixture app;
    // The script reports its own path and argument count, so the pane's text later proves how it
    // was called as well as that its output was shown.
    app.sandbox.writeScript(scriptPath, "echo \"run as $0 with $# argument(s)\"\n"
                                        "echo 'Installing ipkg'\nexit " +
                                            QByteArray::number(exitCode));
    // Captured while the restart box is up, since the window hides itself afterwards.
    QList<bool> commandsAtRestart;
    QString paneAtRestart;
    app.boxes.onBox([&](const MessageBoxWatcher::Box &box) {
        if (box.title == restartTitle) {
            commandsAtRestart = app.commandsEnabled();
            paneAtRestart = app.pane()->toPlainText();
        }
    });
    app.start();
    // The script is a separate process, so the boxes are polled for rather than expected at once.
    QTRY_COMPARE(app.boxes.titles(), QStringList({connectTitle, restartTitle}));

    const MessageBoxWatcher::Box warning = app.boxes.boxes().at(0);
    QCOMPARE(warning.text, "Crateman will now attempt to install ipkg.  Please check that you are "
                           "connected to the internet then tap Ok.");
    QCOMPARE(warning.icon, QMessageBox::Information);
    QCOMPARE(warning.parent, app.window.get());
    const MessageBoxWatcher::Box restart = app.boxes.boxes().at(1);
    QCOMPARE(restart.text, "You need to restart your Quillet for the changes to take effect.  "
                           "Please power down your Quillet by holding down the power button for "
                           "5 seconds.");
    QCOMPARE(restart.icon, QMessageBox::Information);
    QCOMPARE(restart.parent, app.window.get());

    QCOMPARE(commandsAtRestart, quitOnly);
    QCOMPARE(paneAtRestart,
             "run as " + app.sandbox.path(scriptPath) + " with 0 argument(s)\nInstalling ipkg\n");
    QTRY_VERIFY(!app.window->isVisible());
}

void tst_Bootstrap::scriptCrashes()
{
    AppFixture app;
    // $$ is the shell running the script, so it dies by a signal instead of returning an exit
    // code.
    app.sandbox.writeScript(scriptPath, "echo 'Downloading'; kill -SEGV $$");
    app.start();
    QTRY_COMPARE(app.boxes.titles(),
                 QStringList({connectTitle, "Crashed", "Opkg Install Script Crashed!"}));
    const MessageBoxWatcher::Box crashed = app.boxes.boxes().at(2);
    QCOMPARE(crashed.text, "The Opkg install script crashed.\nCrateman will not functon correctly "
                           "until Opkg is installed.");
    QCOMPARE(crashed.icon, QMessageBox::Critical);
    QCOMPARE(crashed.parent, app.window.get());
    // Unlike after a normal end, the window has to stay open.
    QVERIFY(app.window->isVisible());
    QCOMPARE(app.commandsEnabled(), quitOnly);

    // Quit still leaves the program.
    app.key(Qt::Key_F1);
    QVERIFY(!app.window->isVisible());
}

void tst_Bootstrap::shellFailsToStart()
{
    AppFixture app;
    app.sandbox.writeScript(scriptPath, "echo never");
    // Created before the descriptors are counted, so that those the window opens are in the count.
    app.create();

    // With no file descriptor left for its pipes, the shell cannot be started.
    rlimit saved;
    QVERIFY(getrlimit(RLIMIT_NOFILE, &saved) == 0);
    const rlim_t open = QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files).size();
    rlimit starved = saved;
    // The limit is one above the highest number a new descriptor may get: 12 allows 0 to 11.
    // Descriptors already open keep working, and the untouched hard limit lets the soft one be
    // raised again.
    starved.rlim_cur = open;
    // The limit drops while the first box is up, just ahead of the script's start, and is lifted
    // at the next box, so the failure can be reported normally.
    app.boxes.onBox([&](const MessageBoxWatcher::Box &box) {
        if (box.title == connectTitle)
            setrlimit(RLIMIT_NOFILE, &starved);
        else
            setrlimit(RLIMIT_NOFILE, &saved);
    });
    app.window->OnLoad();
    // Restored here too in case no second box came, and before the checks, as a failing one
    // returns from the function at once.
    setrlimit(RLIMIT_NOFILE, &saved);

    QTRY_COMPARE(app.boxes.titles(), QStringList({connectTitle, "Failed To Start"}));
    QCOMPARE(app.boxes.boxes().at(1).text, "The ipkg process failed to start.");
    QVERIFY(app.window->isVisible());
    QCOMPARE(app.commandsEnabled(), quitOnly);
    // An empty pane shows that the script's "never" was not printed.
    QCOMPARE(app.pane()->toPlainText(), QString());
}

QTEST_MAIN(tst_Bootstrap)
#include "tst_bootstrap.moc"
