// The command toolbar on the main window: which commands are offered at every step, the
// dispatch of commands from the pen and from the keys, and closing the window.

#include "appfixture.h"
#include "bottombarwidget.h"
#include "custombutton.h"
#include "longpressbutton.h"
#include "qcopchannel.h"
#include "qcoplistener.h"

#include <QLabel>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>
#include <functional>

using Scenario = std::function<bool(AppFixture &)>;
// The scenarios travel through QTest data columns, which store their values as QVariant, so the
// std::function type has to be declared as a metatype.
Q_DECLARE_METATYPE(Scenario)

namespace {

using States = QList<bool>;
// The five places stand for Quit, Install, Remove, Update and Upgrade, the order in which the
// captions stand on the bar and in which clicktoolbarButton() numbers the commands from 0 to 4.
const States none{false, false, false, false, false};
const States quitOnly{true, false, false, false, false};
// Remove and Upgrade, places 2 and 4, are off while all packages are listed.
const States allPackagesCommands{true, true, false, true, false};
const States everyCommand{true, true, true, true, true};
// After a list that could not be read: nothing for packages that are not there.
const States listLostCommands{true, false, false, true, false};

// Two package lines and the line that marks a complete run. startAndList() waits for exactly two
// rows, so a change in the number of packages needs a change there too.
const QByteArray packages = "alpha - 1.0 - First\nbeta - 2.0 - Second\nSuccessfully terminated.\n";

// A tool whose list runs print the package lines and whose other runs run the given commands.
QByteArray tool(const QByteArray &listCommands, const QByteArray &otherCommands)
{
    // The shell chooses by the first argument. "list" and "list_installed" reach the list
    // commands; an "update" or a call that begins with "--force-defaults" reaches the others. Both
    // parts may hold several lines, because the closing ";;" stands on a line of its own.
    return "case \"$1\" in\nlist|list_installed)\n" + listCommands + "\n;;\n*)\n" + otherCommands +
           "\n;;\nesac";
}
// The '%s' format prints the text literally, whatever characters it holds. Constants of one source
// file are initialised from top to bottom, so this one must stay below packages.
const QByteArray listsPackages = "printf '%s' " + Sandbox::shellQuote(packages);
const QByteArray completes = "echo 'Successfully terminated.'";

// Succeeds once both packages are in the list and the application has settled. The other commands
// are not run by the lists, so a caller can pass ones that wait, crash or print nonsense and still
// get a filled list to begin from.
bool startAndList(AppFixture &app, const QByteArray &otherCommands = completes)
{
    app.sandbox.writeTool(tool(listsPackages, otherCommands));
    app.start();
    return QTest::qWaitFor([&] { return app.list()->count() == 2; }) && app.settled();
}

// Needs a finished first list, because the mode buttons are disabled while a list run is under
// way. It waits for the reading that the click sets off.
bool showInstalled(AppFixture &app)
{
    QTest::mouseClick(app.radio("radioButton_show_installed"), Qt::LeftButton);
    return app.settled();
}

// List commands whose runs of the start (the list and the installed list read for its marks)
// list at once and whose later runs wait for release("1").
QByteArray laterListsWait(const AppFixture &app)
{
    // Every run is a new shell, so the count is kept in a file in the sandbox. Without the file
    // the first run reads 0 and writes 1; the second writes 2 and still passes; the third gets 3,
    // which is greater than 2, and waits before it prints.
    const QByteArray count = app.sandbox.root().toLocal8Bit() + "/lists";
    return "n=$(( $(cat " + count + " 2>/dev/null || echo 0) + 1 )); echo $n > " + count +
           "\n[ $n -gt 2 ] && release 1\n" + listsPackages;
}

// A tool that lists the packages for "list" and runs the given commands for "list_installed".
QByteArray installedListRuns(const QByteArray &commands)
{
    // Pass a single command: "&&" guards only the first one, so with "a; b" the b would run for
    // "list" as well. The installed list read during the start gets the same command, since the
    // script tells runs apart by the first argument alone.
    return tool("[ \"$1\" = list ] && " + listsPackages + "\n[ \"$1\" = list_installed ] && " +
                    commands,
                completes);
}

// Starts with the tool written so far, then switches to "Installed Packages".
bool startThenSwitchToInstalled(AppFixture &app)
{
    app.start();
    if (!app.settled())
        return false;
    // The click is not waited for. A caller can then look at the state while the run is under way,
    // or wait for the boxes that the run leads to.
    QTest::mouseClick(app.radio("radioButton_show_installed"), Qt::LeftButton);
    return true;
}

// Waits for exactly this many boxes, counted from the creation of the fixture, questions included.
// It returns as soon as the number is reached, so a box that comes later goes unnoticed; if the
// count has already gone past the number, the wait times out and gives false.
bool boxesShown(AppFixture &app, int count)
{
    return QTest::qWaitFor([&] { return app.boxes.boxes().size() == count; });
}

} // namespace

// Each test builds its own AppFixture, so no list, box or tool run carries over from one test or
// data row to the next. Slots ending in _data fill the table for the test of the same name, which
// then runs once for each row.
class tst_ToolbarHookup : public QObject
{
    Q_OBJECT

private slots:
    void barIsSetUpOnTheWindow();
    void contentEndsWhereTheBarBegins_data();
    void contentEndsWhereTheBarBegins();
    void commandsOfferedAtEachStep_data();
    void commandsOfferedAtEachStep();
    void dispatchDisablesEverythingFirst_data();
    void dispatchDisablesEverythingFirst();
    void functionKeysGiveCommands_data();
    void functionKeysGiveCommands();
    void pagingArrowsRestOnAListOfOnePage();
    void quitDuringFirstListEndsQuietly();
    void packageOperationHoldsTheWindowOpen();
    void barReadsEvenlyInEachMode_data();
    void barReadsEvenlyInEachMode();
};

void tst_ToolbarHookup::barIsSetUpOnTheWindow()
{
    AppFixture app;
    // The window is only created, not started, so the states checked at the end are those it has
    // before any tool run.
    app.create();
    auto *bar = app.window->findChild<QuilletToolBar::BottomBarWidget *>();
    QVERIFY(bar);
    QCOMPARE(bar->parentWidget(), app.window.get());
    QCOMPARE(bar->geometry(), QRect(0, 925, 768, 64));
    QList<QuilletToolBar::CustomButton *> captions =
        bar->findChildren<QuilletToolBar::CustomButton *>();
    // findChildren() gives the order of the object tree, not of the screen. Sorting by the left
    // edge makes the comparison check where each caption stands.
    std::sort(captions.begin(), captions.end(),
              [](QWidget *a, QWidget *b) { return a->x() < b->x(); });
    QStringList texts;
    for (QPushButton *button : captions)
        texts << button->text();
    QCOMPARE(texts, QStringList({"Quit", "Install", "Remove", "Update", "Upgrade"}));
    QCOMPARE(app.commandsEnabled(), allPackagesCommands);
}

void tst_ToolbarHookup::contentEndsWhereTheBarBegins_data()
{
    QTest::addColumn<bool>("running");
    QTest::addColumn<bool>("searchFocused");
    QTest::addColumn<int>("spacer");

    // The two heights are those of the last item in the window's vertical layout, and they are the
    // same with and without a run.
    QTest::addRow("idle, keyboard spacer shown") << false << true << 350;
    QTest::addRow("idle, keyboard spacer hidden") << false << false << 28;
    QTest::addRow("during a run, keyboard spacer shown") << true << true << 350;
    QTest::addRow("during a run, keyboard spacer hidden") << true << false << 28;
}

void tst_ToolbarHookup::contentEndsWhereTheBarBegins()
{
    QFETCH(bool, running);
    QFETCH(bool, searchFocused);
    QFETCH(int, spacer);

    AppFixture app;
    // The install is made to wait for release("1"), so the rows with a run can measure the window
    // while it is still going.
    QVERIFY(startAndList(app, "release 1; " + completes));
    QVERIFY(app.settled());
    // A widget gets the keyboard focus only in an active window, and the spacer depends on the
    // focus.
    app.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(app.window.get()));
    if (running) {
        // Install works on the selected package, so a row is chosen before the command is given.
        app.list()->setCurrentRow(0);
        app.window->clicktoolbarButton(1);
        // Under way: the probe, the list, the installed list, the install's trial run and the
        // install. The question between them was the active window for a while.
        QTRY_COMPARE(app.sandbox.toolRuns().size(), 5);
        app.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(app.window.get()));
    }
    // Focus in the search field shows the keyboard spacer; leaving it hides the spacer.
    app.list()->setFocus();
    // The list has taken the focus just before in every row, so the rows without the search field
    // also begin from a known focus.
    if (searchFocused)
        app.search()->setFocus();

    QWidget *window = app.window.get();
    auto *layout = window->findChild<QVBoxLayout *>("verticalLayout");
    QVERIFY(layout);
    // The spacer is the last item of the layout. Its height changes only when the layout is next
    // worked out, so the check is repeated until it holds.
    QTRY_COMPARE(layout->itemAt(layout->count() - 1)->geometry().height(), spacer);

    auto *bar = window->findChild<QuilletToolBar::BottomBarWidget *>();
    QVERIFY(bar);
    // QRect::bottom() is top + height - 1. With the bar's top at 925, content that touches the bar
    // without overlapping it has its bottom at 924.
    const int barTop = bar->geometry().top();
    QCOMPARE(barTop, 925);
    // geometry() is relative to a widget's own parent. The list and the pane may lie deeper than
    // the bar, so their places are mapped to the window before they are compared with it.
    const auto inWindow = [window](const QWidget *widget) {
        return QRect(widget->mapTo(window, QPoint(0, 0)), widget->size());
    };
    // The content ends where the bar begins; the list and the pane lie above it.
    QCOMPARE(inWindow(window->findChild<QWidget *>("centralWidget")).bottom(), barTop - 1);
    QVERIFY2(inWindow(app.list()).bottom() < barTop,
             qPrintable(QString::number(inWindow(app.list()).bottom())));
    QVERIFY2(inWindow(app.pane()).bottom() < barTop,
             qPrintable(QString::number(inWindow(app.pane()).bottom())));
    // A list or pane squeezed to nothing would also end above the bar, so the heights are checked
    // as well.
    QVERIFY(app.pane()->height() > 0);
    QVERIFY(app.list()->height() > 0);
    // Lets the waiting install end before the fixture goes.
    app.sandbox.release("1");
}

void tst_ToolbarHookup::commandsOfferedAtEachStep_data()
{
    // A scenario brings a fresh fixture to the step in question and returns whether it got there.
    // It must return only when the step has been reached, because the test compares the states
    // once, without waiting.
    QTest::addColumn<Scenario>("scenario");
    QTest::addColumn<States>("expected");
    QTest::addColumn<bool>("modesEnabled");

    QTest::addRow("window constructed") << Scenario([](AppFixture &app) {
        app.create();
        return true;
    }) << allPackagesCommands << true;
    QTest::addRow("first list run under way: Quit only") << Scenario([](AppFixture &app) {
        // The whole tool waits here, not just its package operations, so the first list cannot
        // finish before the states are read.
        app.sandbox.writeTool("release 1; " + listsPackages);
        app.start();
        return true;
    }) << quitOnly << false;
    QTest::addRow("bootstrap under way: Quit only") << Scenario([](AppFixture &app) {
        // No tool is written, so the start turns to this script. It loops until a file named
        // release-1 appears in the sandbox root, which holds the bootstrap at the point where its
        // box is up.
        app.sandbox.writeScript("/usr/local/Slatebase/bin/crateman/get_opkg",
                                "while [ ! -e " + app.sandbox.root().toLocal8Bit() +
                                    "/release-1 ]; do sleep 0.01; done");
        app.start();
        return boxesShown(app, 1);
    }) << quitOnly << false;
    QTest::addRow("first list done, all packages")
        << Scenario([](AppFixture &app) { return startAndList(app) && app.settled(); })
        << allPackagesCommands << true;
    QTest::addRow("list done, installed packages")
        << Scenario([](AppFixture &app) { return startAndList(app) && showInstalled(app); })
        << everyCommand << true;
    QTest::addRow("mode change under way: Quit only") << Scenario([](AppFixture &app) {
        // The two list runs of the start pass, and the third, set off by the switch, waits. The
        // states are thus read in the middle of the mode change.
        app.sandbox.writeTool(laterListsWait(app));
        return startThenSwitchToInstalled(app);
    }) << quitOnly << false;
    QTest::addRow("sources list built") << Scenario([](AppFixture &app) {
        startAndList(app);
        // The one step here with the modes enabled but only Quit offered. Nothing is waited for
        // after the click, so the states have to be right when it returns.
        QTest::mouseClick(app.radio("radioButton_show_repositories"), Qt::LeftButton);
        return true;
    }) << quitOnly << true;
    // A run that gave no list gives the modes back, and Quit and Update: no command for
    // packages that the list does not hold.
    QTest::addRow("list crashed after mode change: modes, Quit and Update back")
        << Scenario([](AppFixture &app) {
               // "$$" is the process number of the shell that runs the tool, so the tool ends
               // itself by a signal and counts as crashed. A crash leads to two boxes, a list
               // without its completion line to one.
               app.sandbox.writeTool(installedListRuns("kill -SEGV $$"));
               return startThenSwitchToInstalled(app) && boxesShown(app, 2);
           })
        << listLostCommands << true;
    QTest::addRow("first list crashed: modes, Quit and Update back")
        << Scenario([](AppFixture &app) {
               app.sandbox.writeTool("kill -SEGV $$");
               app.start();
               return boxesShown(app, 2);
           })
        << listLostCommands << true;
    QTest::addRow("list failed to start after mode change: modes, Quit and Update back")
        << Scenario([](AppFixture &app) {
               if (!startAndList(app))
                   return false;
               // Taking away the right to execute after the first list makes only the next run
               // fail to start.
               QFile::setPermissions(app.sandbox.path("/opt/bin/ipkg"), QFile::ReadOwner);
               QTest::mouseClick(app.radio("radioButton_show_installed"), Qt::LeftButton);
               return boxesShown(app, 1);
           })
        << listLostCommands << true;
    QTest::addRow("first list failed to start: modes, Quit and Update back")
        << Scenario([](AppFixture &app) {
               app.sandbox.writeFile("/opt/bin/ipkg", "not a program\n");
               app.start();
               return boxesShown(app, 1);
           })
        << listLostCommands << true;
    QTest::addRow("list output without completion line: modes, Quit and Update back")
        << Scenario([](AppFixture &app) {
               // This run ends normally, but its output lacks the line "Successfully terminated.",
               // and that alone makes the list count as lost.
               app.sandbox.writeTool(installedListRuns("echo broken"));
               return startThenSwitchToInstalled(app) && boxesShown(app, 1);
           })
        << listLostCommands << true;
    QTest::addRow("first list output without completion line") << Scenario([](AppFixture &app) {
        app.sandbox.writeTool("echo broken");
        app.start();
        return boxesShown(app, 1);
    }) << listLostCommands << true;
    // A package operation's box comes after the question that its trial run leads to.
    QTest::addRow("operation failed, all packages") << Scenario([](AppFixture &app) {
        // The lists still work and only the operation lacks its completion line. The packages on
        // show stay valid, so the commands of the mode come back rather than just Quit and Update.
        startAndList(app, "echo nothing done");
        app.list()->setCurrentRow(0);
        app.window->clicktoolbarButton(1);
        return boxesShown(app, 2);
    }) << allPackagesCommands << true;
    QTest::addRow("operation failed, installed packages") << Scenario([](AppFixture &app) {
        startAndList(app, "echo nothing done");
        showInstalled(app);
        app.list()->setCurrentRow(0);
        app.window->clicktoolbarButton(2);
        return boxesShown(app, 2);
    }) << everyCommand << true;
    QTest::addRow("operation succeeded: reload gives the mode's commands")
        << Scenario([](AppFixture &app) {
               startAndList(app);
               showInstalled(app);
               app.window->clicktoolbarButton(4);
               // Settling after the second box waits out the reload; without it the states could
               // be those of the reload, with Quit only.
               return boxesShown(app, 2) && app.settled();
           })
        << everyCommand << true;
    QTest::addRow("operation succeeded: Quit only during the reload")
        << Scenario([](AppFixture &app) {
               // The counting is placed in the list branch, so the install does not add to it. The
               // start uses up counts 1 and 2, and the reload after the install is the third list
               // run and waits.
               app.sandbox.writeTool(tool(laterListsWait(app), completes));
               app.start();
               if (!app.settled())
                   return false;
               app.list()->setCurrentRow(0);
               app.window->clicktoolbarButton(1);
               return boxesShown(app, 2);
           })
        << quitOnly << false;
    QTest::addRow("update ended without completion line: reload") << Scenario([](AppFixture &app) {
        startAndList(app, "echo offline");
        // Update has no trial run and no question, so the first box is already the one about its
        // result. The list is read again even though the completion line was missing.
        app.window->clicktoolbarButton(3);
        return boxesShown(app, 1) && app.settled();
    }) << allPackagesCommands << true;
    QTest::addRow("operation crashed: modes and commands back") << Scenario([](AppFixture &app) {
        startAndList(app, "kill -SEGV $$");
        app.list()->setCurrentRow(0);
        app.window->clicktoolbarButton(1);
        // Three boxes: the question after the trial run, then the two that a crash leads to.
        return boxesShown(app, 3) && app.settled();
    }) << allPackagesCommands << true;
    QTest::addRow("operation crashed, installed packages") << Scenario([](AppFixture &app) {
        startAndList(app, "kill -SEGV $$");
        showInstalled(app);
        app.list()->setCurrentRow(0);
        app.window->clicktoolbarButton(2);
        return boxesShown(app, 3) && app.settled();
    }) << everyCommand << true;
    QTest::addRow("operation failed to start: modes and commands back")
        << Scenario([](AppFixture &app) {
               startAndList(app);
               // With the tool not executable the trial run cannot start either, so no question
               // comes and the only box is the one about the failure.
               QFile::setPermissions(app.sandbox.path("/opt/bin/ipkg"), QFile::ReadOwner);
               app.list()->setCurrentRow(0);
               app.window->clicktoolbarButton(1);
               return boxesShown(app, 1);
           })
        << allPackagesCommands << true;
    QTest::addRow("update failed to start, installed packages") << Scenario([](AppFixture &app) {
        startAndList(app);
        showInstalled(app);
        QFile::setPermissions(app.sandbox.path("/opt/bin/ipkg"), QFile::ReadOwner);
        app.window->clicktoolbarButton(3);
        return boxesShown(app, 1);
    }) << everyCommand << true;
    QTest::addRow("bootstrap crashed: Quit") << Scenario([](AppFixture &app) {
        // A crash of the bootstrap script leads to three boxes, while the ordinary failure in the
        // next row, with exit status 3, leads to two. Both leave the modes disabled, as there is
        // no tool that could read a list.
        app.sandbox.writeScript("/usr/local/Slatebase/bin/crateman/get_opkg", "kill -SEGV $$");
        app.start();
        return boxesShown(app, 3);
    }) << quitOnly << false;
    QTest::addRow("bootstrap failed: Quit") << Scenario([](AppFixture &app) {
        app.sandbox.writeScript("/usr/local/Slatebase/bin/crateman/get_opkg", "exit 3");
        app.start();
        return boxesShown(app, 2);
    }) << quitOnly << false;
}

void tst_ToolbarHookup::commandsOfferedAtEachStep()
{
    QFETCH(Scenario, scenario);
    QFETCH(States, expected);
    QFETCH(bool, modesEnabled);

    AppFixture app;
    QVERIFY(scenario(app));
    // Compared once and without retries: a state that only becomes right a little later fails
    // here.
    QCOMPARE(app.commandsEnabled(), expected);
    QCOMPARE(app.radiosEnabled(), QList<bool>(3, modesEnabled));
    // Some scenarios return while a run or the bootstrap still waits; this lets it end before the
    // fixture is destroyed.
    app.sandbox.release("1");
}

void tst_ToolbarHookup::dispatchDisablesEverythingFirst_data()
{
    QTest::addColumn<int>("keynum");
    // The arguments of the expected run, joined by tabs. An empty text means that the number
    // starts no run.
    QTest::addColumn<QString>("run");
    QTest::addRow("quit") << 0 << QString();
    QTest::addRow("install") << 1 << "--force-defaults\tinstall\talpha";
    QTest::addRow("remove") << 2 << "--force-defaults\tremove\talpha";
    QTest::addRow("update") << 3 << "update";
    QTest::addRow("upgrade") << 4 << "--force-defaults\tupgrade\talpha";
    // Numbers without a command still disable everything, and since no run follows, nothing is
    // enabled again.
    QTest::addRow("the unused number 5") << 5 << QString();
    QTest::addRow("negative") << -1 << QString();
}

void tst_ToolbarHookup::dispatchDisablesEverythingFirst()
{
    QFETCH(int, keynum);
    QFETCH(QString, run);

    AppFixture app;
    QVERIFY(startAndList(app, "release 1; " + completes));
    // Installed mode offers all five commands, so every one of them has to change from enabled to
    // disabled to pass.
    QVERIFY(showInstalled(app));
    app.list()->setCurrentRow(0);

    // What the user sees when the command itself begins: the window closing, or the run.
    States atClose;
    QList<bool> modesAtClose;
    // Quit hides the window within the call, too early for a look afterwards, so the states are
    // read when the close event arrives. Returning false passes the event on, and the window
    // closes as usual.
    struct CloseWatcher : QObject
    {
        std::function<void()> seen;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Close)
                seen();
            return false;
        }
    } closeWatcher;
    closeWatcher.seen = [&] {
        atClose = app.commandsEnabled();
        modesAtClose = app.radiosEnabled();
    };
    // The watcher is declared after the fixture and so is destroyed before it; Qt drops an event
    // filter whose object is gone.
    app.window->installEventFilter(&closeWatcher);

    app.window->clicktoolbarButton(keynum);
    if (keynum == 0) {
        QVERIFY(!app.window->isVisible());
        QCOMPARE(atClose, none);
        QCOMPARE(modesAtClose, QList<bool>(3, false));
        return;
    }
    // Once a run is under way, Quit is offered again: every run can be left.
    QCOMPARE(app.commandsEnabled(), run.isEmpty() ? none : quitOnly);
    QCOMPARE(app.radiosEnabled(), QList<bool>(3, false));
    QVERIFY(app.window->isVisible());
    // For Install the full list is the runs of the start, "list_installed" from the mode change,
    // the trial run with "-noaction" in front, and then the same arguments without it.
    QStringList runs = AppFixture::startRuns() << "list_installed";
    // A package operation's trial run comes first.
    if (run.startsWith("--force-defaults"))
        runs << "-noaction\t" + run;
    if (!run.isEmpty())
        runs << run;
    // The runs start one after the other with a question in between, so the comparison is repeated
    // until the last has been recorded. It is the whole history, so an extra run fails too.
    QTRY_COMPARE(app.sandbox.toolRuns(), runs);
    app.sandbox.release("1");
}

void tst_ToolbarHookup::functionKeysGiveCommands_data()
{
    // The mode decides which commands are enabled when the key arrives; an empty run text again
    // means that nothing may happen.
    QTest::addColumn<bool>("installedMode");
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<QString>("run");

    QTest::addRow("F2 installs") << true << Qt::Key_F2 << "--force-defaults\tinstall\talpha";
    QTest::addRow("F3 removes") << true << Qt::Key_F3 << "--force-defaults\tremove\talpha";
    QTest::addRow("F4 updates") << true << Qt::Key_F4 << "update";
    QTest::addRow("F5 upgrades") << true << Qt::Key_F5 << "--force-defaults\tupgrade\talpha";
    QTest::addRow("F9 release installs")
        << false << Qt::Key_F9 << "--force-defaults\tinstall\talpha";
    // Remove and Upgrade are off in the list of all packages, and their keys must respect that
    // just as a click would.
    QTest::addRow("F3 on the disabled Remove does nothing") << false << Qt::Key_F3 << QString();
    QTest::addRow("F5 on the disabled Upgrade does nothing") << false << Qt::Key_F5 << QString();
    QTest::addRow("F6 reads the selected package's details") << true << Qt::Key_F6 << "info\talpha";
    QTest::addRow("F11 does nothing") << true << Qt::Key_F11 << QString();
}

void tst_ToolbarHookup::functionKeysGiveCommands()
{
    QFETCH(bool, installedMode);
    QFETCH(Qt::Key, key);
    QFETCH(QString, run);

    AppFixture app;
    QVERIFY(startAndList(app));
    if (installedMode)
        QVERIFY(showInstalled(app));
    app.list()->setCurrentRow(0);
    // Only what follows the key matters, so the runs so far are remembered and skipped in the
    // comparison.
    const QStringList before = app.sandbox.toolRuns();
    const States statesBefore = app.commandsEnabled();

    app.key(key);
    if (run.isEmpty()) {
        QCOMPARE(app.commandsEnabled(), statesBefore);
        QCOMPARE(app.sandbox.toolRuns(), before);
        QVERIFY(app.boxes.boxes().isEmpty());
    } else {
        // A package operation's trial run comes first.
        const QStringList runs = run.startsWith("--force-defaults")
                                     ? QStringList({"-noaction\t" + run, run})
                                     : QStringList{run};
        // mid() gives a shorter list until the runs have been recorded, which keeps the check
        // waiting. It is limited to the expected number, so the list runs of a reload afterwards
        // do not disturb it.
        QTRY_COMPARE(app.sandbox.toolRuns().mid(before.size(), runs.size()), runs);
        QVERIFY(app.settled());
    }
}

void tst_ToolbarHookup::pagingArrowsRestOnAListOfOnePage()
{
    AppFixture app;
    QVERIFY(startAndList(app));
    auto *bar = app.window->findChild<QuilletToolBar::BottomBarWidget *>();
    // The spy catches any command that the bar gives, so a click on an arrow that still had an
    // effect would show up in its count.
    QSignalSpy commands(bar, &QuilletToolBar::BottomBarWidget::clickmenu);
    const QList<LongPressButton *> arrows = bar->findChildren<LongPressButton *>();
    QCOMPARE(arrows.size(), 2);
    for (LongPressButton *arrow : arrows) {
        QVERIFY(!arrow->isEnabled());
        QTest::mouseClick(arrow, Qt::LeftButton);
    }
    QCOMPARE(commands.size(), 0);
    // Only labels placed directly on the bar are looked at. With one page, and the same versions
    // in the full and the installed list, there is neither a page nor an upgrade to report.
    for (const QLabel *label : bar->findChildren<QLabel *>(Qt::FindDirectChildrenOnly))
        QCOMPARE(label->text(), QString());
}

void tst_ToolbarHookup::quitDuringFirstListEndsQuietly()
{
    QCopListener listener;
    // Listening begins before the window exists, so that its first message is heard as well.
    QVERIFY(listener.listen({"statusbar"}));
    QStringList heard;
    connect(&listener, &QCopListener::heard, this,
            [&](const QString &, const QString &message) { heard << message; });

    AppFixture app;
    app.sandbox.writeTool("release 1; " + listsPackages);
    app.start();
    // The list run is held, so the key below reaches a window that is still reading its first
    // list.
    QCOMPARE(app.commandsEnabled(), quitOnly);
    app.key(Qt::Key_F1);
    QVERIFY(!app.window->isVisible());

    // The list run ends with the window, quietly: no crash is reported for it.
    app.window.reset();
    // Flushed after the window is gone, so that messages sent while it was being destroyed are
    // part of the comparison.
    QCopChannel::flush();
    QTRY_COMPARE(heard, QStringList({"wifi/on", "title changed", "wifi/off"}));
    QVERIFY(app.boxes.boxes().isEmpty());
}

void tst_ToolbarHookup::packageOperationHoldsTheWindowOpen()
{
    AppFixture app;
    QVERIFY(startAndList(app, "release 1; " + completes));
    app.list()->setCurrentRow(0);
    app.window->clicktoolbarButton(1);
    // The trial run and its question come first; the install itself then runs.
    QTRY_COMPARE(app.sandbox.toolRuns().size(), 5);

    // close() returns false when the window refuses the close event. A list run can be left at
    // once, as in the test before, but a package operation cannot.
    QVERIFY(!app.window->close());
    QVERIFY(app.window->isVisible());
    QCOMPARE(app.boxes.titles(), QStringList({"Install Package", "Please Wait"}));
    // The titles checked just before make sure that a second box exists for at(1).
    QCOMPARE(app.boxes.boxes().at(1).parent, app.window.get());

    // The request stands: once the run's box has been dismissed, the window closes, and the
    // list is not reloaded.
    app.sandbox.release("1");
    QTRY_COMPARE(app.boxes.titles(),
                 QStringList({"Install Package", "Please Wait", "Ipkg Completed!"}));
    QTRY_VERIFY(!app.window->isVisible());
    // Still the probe, the two lists, the trial run and the install; a reload would have made it
    // more than five.
    QCOMPARE(app.sandbox.toolRuns().size(), 5);
}

void tst_ToolbarHookup::barReadsEvenlyInEachMode_data()
{
    QTest::addColumn<QByteArray>("mode");
    QTest::addColumn<QString>("label"); // a regular expression

    // The number of pages depends on how many rows fit, so any number is accepted. The list of
    // sources has no page part in its label.
    QTest::addRow("all packages") << QByteArray("radioButton_show_all")
                                  << "Page 1 of \\d+ \u00b7 1 upgrade available";
    QTest::addRow("installed packages")
        << QByteArray("radioButton_show_installed") << "Page 1 of \\d+ \u00b7 1 upgrade available";
    QTest::addRow("package sources")
        << QByteArray("radioButton_show_repositories") << "1 upgrade available";
}

// The captions of every mode in one size, the largest in which all fit; the label above
// them, descenders and all, clear of the faces, at the texts each mode shows.
void tst_ToolbarHookup::barReadsEvenlyInEachMode()
{
    QFETCH(QByteArray, mode);
    QFETCH(QString, label);

    // Enough packages for many pages, one installed in an older version than listed.
    QByteArray all;
    // The version follows the number, from pkg0 in 1.0 to pkg199 in 1.199.
    for (int i = 0; i < 200; ++i)
        all += "pkg" + QByteArray::number(i) + " - 1." + QByteArray::number(i) + " - package\n";
    AppFixture app;
    // pkg1 is installed in 1.0 but listed in 1.1, which is the one upgrade in the label. pkg2 to
    // pkg100 are installed exactly as listed and add none.
    app.sandbox.writeTool("case \"$1\" in\n"
                          "list) printf '%s' " +
                          Sandbox::shellQuote(all + "Successfully terminated.\n") +
                          " ;;\n"
                          "list_installed) echo 'pkg1 - 1.0 - package'; for i in $(seq 2 "
                          "100); do echo \"pkg$i - 1.$i - package\"; done; "
                          "echo 'Successfully terminated.' ;;\nesac");
    app.start();
    // The mode buttons are disabled during the first list, so the click has to wait for its end.
    QVERIFY(app.settled());
    QTest::mouseClick(app.radio(mode.constData()), Qt::LeftButton);
    QVERIFY(app.settled());
    auto *bar = app.window->findChild<QuilletToolBar::BottomBarWidget *>();
    QList<QuilletToolBar::CustomButton *> buttons =
        bar->findChildren<QuilletToolBar::CustomButton *>();
    std::sort(buttons.begin(), buttons.end(),
              [](QWidget *a, QWidget *b) { return a->x() < b->x(); });
    QCOMPARE(buttons.size(), 5);

    const QFont font = buttons.first()->captionFont();
    QFont larger = font;
    // The captions should use the largest size in which all fit, so half a point more must be too
    // much for at least one of them.
    larger.setPointSizeF(font.pointSizeF() + 0.5);
    bool largerFits = true;
    for (QuilletToolBar::CustomButton *button : buttons) {
        QCOMPARE(button->captionFont(), font);
        QCOMPARE(button->captionText(), button->text());
        const QRect box = button->captionRect();
        const QFontMetrics metrics(font);
        QVERIFY(metrics.horizontalAdvance(button->text()) <= box.width());
        QVERIFY(metrics.ascent() + metrics.descent() <= box.height());
        const QFontMetrics more(larger);
        // One caption that does not fit makes this false for good. The bounding rectangle is
        // measured besides the advance, since the ink of a glyph can reach beyond its advance.
        largerFits = largerFits && more.horizontalAdvance(button->text()) <= box.width() &&
                     more.ascent() + more.descent() <= box.height() &&
                     more.boundingRect(button->text()).width() <= box.width();
    }
    // From 20 points on, the captions may stay smaller than the room allows, so a larger size that
    // fits is no failure there.
    if (font.pointSizeF() < 20)
        QVERIFY(!largerFits);

    auto *pageLabel = bar->findChild<QLabel *>(QString(), Qt::FindDirectChildrenOnly);
    // The anchors make the pattern cover the whole text. The label may follow the list a little
    // later, hence the retries, and the message shows what it held instead.
    QTRY_VERIFY2(QRegularExpression("^" + label + "$").match(pageLabel->text()).hasMatch(),
                 qPrintable(pageLabel->text()));
    // The one line from the label's top, in the label's font; the faces begin 26 rows down
    // the buttons.
    const QFontMetrics metrics(pageLabel->font(), pageLabel);
    // A line set at the top of the label has its baseline one ascent below the top of its
    // contents.
    const int baseline = pageLabel->y() + pageLabel->contentsRect().top() + metrics.ascent();
    const int faceTop = buttons.first()->y() + 26;
    // With a baseline at 20 and a descent of 6 the text takes the rows up to 25, which just clears
    // a face that begins at 26. The next check does the same for the ink of the actual text, whose
    // bottom row is inclusive and so must be strictly smaller.
    QVERIFY(baseline + metrics.descent() <= faceTop);
    QVERIFY(baseline + metrics.boundingRect(pageLabel->text()).bottom() < faceTop);
    QVERIFY(metrics.horizontalAdvance(pageLabel->text()) <= pageLabel->contentsRect().width());
}

// Provides main() with an application object and runs the slots. The test class is defined in this
// source file, so its moc output has to be included below.
QTEST_MAIN(tst_ToolbarHookup)
#include "tst_toolbarhookup.moc"
