// A device without the package tool: the warning, the bootstrap script's run and its end.

#include "appfixture.h"
#include "childprocess.h"

#include <QDir>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <sys/resource.h>

namespace {

const QString scriptPath = QStringLiteral("/usr/local/Slatebase/bin/crateman/get_opkg");
// The box callbacks tell the boxes apart by these titles, so each must match the program's text to
// the letter.
const QString connectTitle = QStringLiteral("Please Ensure Your Are Connected to the Internet");
const QString restartTitle = QStringLiteral("Please Restart Your Quillet");
const QString failedTitle = QStringLiteral("Opkg Install Failed!");
// Compared as a whole with commandsEnabled(), so the number and order of the flags matter: the
// first is on and the other four are off.
const QList<bool> quitOnly{true, false, false, false, false};
const QList<bool> modesOff{false, false, false};

// The processes that this test process has started and that have not been reaped.
QStringList childProcesses()
{
    QStringList children;
    // The kernel lists children for each thread, under the thread that started them, so every task
    // has to be read to find those of the whole process.
    const QStringList tasks = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs);
    for (const QString &task : tasks) {
        QFile file(QStringLiteral("/proc/self/task/%1/children").arg(task));
        // Entries that cannot be opened are passed over: "." and "..", which the listing includes,
        // and a thread that has ended meanwhile. The numbers in the file are separated by spaces,
        // with one at the end, hence the skipped empty parts.
        if (file.open(QIODevice::ReadOnly))
            children << QString::fromLatin1(file.readAll()).split(' ', Qt::SkipEmptyParts);
    }
    return children;
}

} // namespace

class tst_Bootstrap : public QObject
{
    Q_OBJECT

private slots:
    void scriptEndsNormally_data();
    void scriptEndsNormally();
    void scriptFails_data();
    void scriptFails();
    void scriptCrashes();
    void shellFailsToStart();
    void windowClosedBehindTheStartupBox_data();
    void windowClosedBehindTheStartupBox();
    void closingDuringTheScriptEndsItsChildren();
};

void tst_Bootstrap::scriptEndsNormally_data()
{
    QTest::addColumn<int>("exitCode");
    QTest::addRow("success") << 0;
}

// Follows a run that exits with 0: the connect box, the script, the restart box, then the window
// closing by itself.
void tst_Bootstrap::scriptEndsNormally()
{
    QFETCH(int, exitCode);

    AppFixture app;
    // The script prints its own path and argument count, so the pane's text proves that it was
    // started by its full path with no arguments.
    app.sandbox.writeScript(scriptPath, "echo \"run as $0 with $# argument(s)\"\n"
                                        "echo 'Installing ipkg'\nexit " +
                                            QByteArray::number(exitCode));
    QList<bool> commandsAtRestart;
    QString paneAtRestart;
    // The commands and the pane are recorded while the restart box is open, because the window
    // closes after it and its later state would say nothing about this moment.
    app.boxes.onBox([&](const MessageBoxWatcher::Box &box) {
        if (box.title == restartTitle) {
            commandsAtRestart = app.commandsEnabled();
            paneAtRestart = app.pane()->toPlainText();
        }
    });
    app.start();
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
    QCOMPARE(app.radiosEnabled(), modesOff);
    QCOMPARE(paneAtRestart,
             "run as " + app.sandbox.path(scriptPath) + " with 0 argument(s)\nInstalling ipkg\n");
    // The window closes only after the box has been answered, so this is polled and not checked at
    // once.
    QTRY_VERIFY(!app.window->isVisible());
}

void tst_Bootstrap::scriptFails_data()
{
    QTest::addColumn<int>("exitCode");
    QTest::addRow("exit 1") << 1;
    QTest::addRow("checksum mismatch, exit 3") << 3;
    // An exit status has eight bits, so 255 is the largest a script can end with.
    QTest::addRow("exit 255") << 255;
}

// A script that ends with an error must leave the window open, unlike one that succeeds: the box
// names the exit code, the pane keeps the output, and F1 still quits.
void tst_Bootstrap::scriptFails()
{
    QFETCH(int, exitCode);

    AppFixture app;
    app.sandbox.writeScript(scriptPath, "echo 'Downloading ipkg'\n"
                                        "echo 'get_opkg: checksum mismatch' >&2\n"
                                        "echo 'Nothing installed'\nexit " +
                                            QByteArray::number(exitCode));
    app.start();
    QTRY_COMPARE(app.boxes.titles(), QStringList({connectTitle, failedTitle}));
    const MessageBoxWatcher::Box failed = app.boxes.boxes().at(1);
    QCOMPARE(failed.text,
             QStringLiteral("The package tool could not be installed: the Opkg install script "
                            "failed with exit code %1.\nIts output is shown in the window. "
                            "Crateman will not function correctly until Opkg is installed.")
                 .arg(exitCode));
    QCOMPARE(failed.icon, QMessageBox::Critical);
    QCOMPARE(failed.parent, app.window.get());
    QCOMPARE(failed.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));

    // The window stays with the script's output, and the user can only quit.
    QVERIFY(app.window->isVisible());
    // Both streams are shown; which of two pipes is read first is not fixed.
    QStringList shown = app.pane()->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Sorting goes by character code, so the capitals D and N come before the small g, which is
    // the order expected below.
    shown.sort();
    QCOMPARE(shown,
             QStringList({"Downloading ipkg", "Nothing installed", "get_opkg: checksum mismatch"}));
    QCOMPARE(app.commandsEnabled(), quitOnly);
    QCOMPARE(app.radiosEnabled(), modesOff);
    // Quitting after the failure asks nothing: the window is gone at once and the number of boxes
    // stays at two.
    app.key(Qt::Key_F1);
    QVERIFY(!app.window->isVisible());
    QCOMPARE(app.boxes.boxes().size(), 2);
}

void tst_Bootstrap::scriptCrashes()
{
    AppFixture app;
    // $$ is the shell's own process number, so the script itself dies by the signal and the run
    // ends as a crash, not with an exit code.
    app.sandbox.writeScript(scriptPath, "echo 'Downloading'; kill -SEGV $$");
    app.start();
    QTRY_COMPARE(app.boxes.titles(),
                 QStringList({connectTitle, "Crashed", "Opkg Install Script Crashed!"}));
    // Two boxes follow the crash: the general "Crashed" comes first, so the script's own message
    // is the third, at index 2.
    const MessageBoxWatcher::Box crashed = app.boxes.boxes().at(2);
    QCOMPARE(crashed.text, "The Opkg install script crashed.\nCrateman will not functon correctly "
                           "until Opkg is installed.");
    QCOMPARE(crashed.icon, QMessageBox::Critical);
    QCOMPARE(crashed.parent, app.window.get());
    QVERIFY(app.window->isVisible());
    QCOMPARE(app.commandsEnabled(), quitOnly);
    QCOMPARE(app.radiosEnabled(), modesOff);

    // Quit still leaves the program.
    app.key(Qt::Key_F1);
    QVERIFY(!app.window->isVisible());
}

void tst_Bootstrap::shellFailsToStart()
{
    AppFixture app;
    app.sandbox.writeScript(scriptPath, "echo never");
    // The window is made before the limit is lowered, so that what it opens while being built is
    // not affected.
    app.create();

    // With no file descriptor left for its pipes, the shell cannot be started.
    rlimit saved;
    QVERIFY(getrlimit(RLIMIT_NOFILE, &saved) == 0);
    // The soft limit is one above the highest descriptor number that may be handed out. With 12
    // entries counted, no new descriptor can be numbered 12 or higher, while those already open go
    // on working.
    const rlim_t open = QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files).size();
    rlimit starved = saved;
    starved.rlim_cur = open;
    // The limit drops only while the connect box is open, just before the shell would be started,
    // and the next box lifts it again so that the rest of the program can open files.
    app.boxes.onBox([&](const MessageBoxWatcher::Box &box) {
        if (box.title == connectTitle)
            setrlimit(RLIMIT_NOFILE, &starved);
        else
            setrlimit(RLIMIT_NOFILE, &saved);
    });
    app.window->OnLoad();
    // Restores the limit even if no second box came, and does so before the checks, since a failed
    // check leaves the function at once.
    setrlimit(RLIMIT_NOFILE, &saved);

    QTRY_COMPARE(app.boxes.titles(), QStringList({connectTitle, "Failed To Start"}));
    QCOMPARE(app.boxes.boxes().at(1).text, "The ipkg process failed to start.");
    QVERIFY(app.window->isVisible());
    QCOMPARE(app.commandsEnabled(), quitOnly);
    // The script's "never" is missing from the pane, which shows that no shell got as far as
    // running it.
    QCOMPARE(app.pane()->toPlainText(), QString());
}

void tst_Bootstrap::windowClosedBehindTheStartupBox_data()
{
    QTest::addColumn<bool>("byKey");
    QTest::addRow("Quit from F1") << true;
    QTest::addRow("closed otherwise") << false;
}

void tst_Bootstrap::windowClosedBehindTheStartupBox()
{
    QFETCH(bool, byKey);

    AppFixture app;
    // The script's only effect is a file, whose absence at the end shows that it never ran.
    app.sandbox.writeScript(scriptPath, "touch " + app.sandbox.path("ran").toLocal8Bit());
    app.boxes.onBox([&](const MessageBoxWatcher::Box &box) {
        if (box.title != connectTitle)
            return;
        if (byKey)
            app.key(Qt::Key_F1);
        // A toolbar that lets keys pass while a box is open leaves the window to be closed
        // some other way.
        if (app.window->isVisible())
            app.window->close();
    });
    app.start();

    // Checked at once and not polled, so the box has to be answered by the time start() returns.
    QCOMPARE(app.boxes.titles(), QStringList{connectTitle});
    QVERIFY(!app.window->isVisible());
    // No script was started after the box: this process has no child.
    QCOMPARE(childProcesses(), QStringList());
    app.window.reset();
    QVERIFY(!QFile::exists(app.sandbox.path("ran")));
    QCOMPARE(app.boxes.boxes().size(), 1);
}

void tst_Bootstrap::closingDuringTheScriptEndsItsChildren()
{
    AppFixture app;
    const QString pidFile = app.sandbox.path("child");
    // The number is written to a side file and then renamed, which happens in one step, so the
    // file is complete as soon as it exists. The final wait keeps the script running for as long
    // as its background sleep.
    app.sandbox.writeScript(scriptPath, "sleep 300 &\necho $! > " + pidFile.toLocal8Bit() +
                                            ".new\nmv " + pidFile.toLocal8Bit() + ".new " +
                                            pidFile.toLocal8Bit() + "\nwait");
    app.start();
    QTRY_VERIFY(QFile::exists(pidFile));
    const qint64 child = ChildProcess::pidFrom(pidFile);
    QVERIFY(child > 0);
    // The child must be seen alive first, or finding it gone later would prove nothing.
    QVERIFY(!ChildProcess::gone(child));

    app.key(Qt::Key_F1);
    QVERIFY(!app.window->isVisible());
    app.window.reset();

    // Ending the script ends what it started: the run has a process group of its own, ended as
    // a whole.
    const bool gone = QTest::qWaitFor([child] { return ChildProcess::gone(child); }, 2000);
    if (!gone)
        ::kill(pid_t(child), SIGKILL);
    QVERIFY(gone);
}

// Supplies a main() with a QApplication, which the widgets need. The moc output is included after
// it because the class with Q_OBJECT is declared in a source file, not in a header.
QTEST_MAIN(tst_Bootstrap)
#include "tst_bootstrap.moc"
