// The order of runs for each user action, without a window: what the tool is asked, in which
// order, what the user is asked and what the pane is told, with scripted tools that play the
// classic tool's answers.

#include "boxwords.h"
#include "devicepaths.h"
#include "runsequence.h"
#include "sandbox.h"

#include <QtTest>

namespace {

// Answers each box with the button of the given text, or with its default one; records what
// it was shown.
class RecordingHost : public RunHost
{
public:
    // Titles of all boxes in the order shown; they are never cleared, so boxes from the start
    // count too.
    QStringList titles;
    // Texts of the buttons to press, used up from the front, one for each box.
    QStringList answers;
    // A count rather than a flag, so that a window closed twice would be noticed.
    int closes = 0;

    int showBox(const BoxWords &words) override
    {
        titles << words.title;
        // An answer is taken even if the box has no such button; an empty list stands for the
        // default.
        const QString answer = answers.isEmpty() ? QString() : answers.takeFirst();
        for (int index = 0; index < words.buttons.size(); ++index) {
            if (words.buttons.at(index).text == answer)
                return index;
        }
        // Also reached when the text matches no button, so a misspelt answer acts as the default
        // one.
        return words.defaultButton;
    }
    // The window counts as open until the first close request reaches the host.
    bool isOpen() const override { return closes == 0; }
    void closeWindow() override { ++closes; }
};

using Operation = PackageTool::Operation;

// What a test does once the start has settled.
enum class Action {
    None,
    Install,
    InstallNothingSelected,
    InstallInvalidName,
    Remove,
    Update,
    UpgradeAll,
    ShowSources,
    Details,
};

// A classic tool: two packages, one of them installed; each command answers as given.
QByteArray classicTool(const QByteArray &commands = {})
{
    // The given commands come first because the shell takes the first pattern that matches, so
    // they override the answers below. A command without an argument leaves a space at the end,
    // hence 'list '. A trial has "-noaction --force-defaults" as its first two words, so a pattern
    // for '--force-defaults install' catches the real run only and the trial falls through to the
    // last answer.
    return "case \"$1 $2\" in\n" + commands +
           "'list ') printf 'alpha - 1.0 - first\\nbeta - 2.0 - second\\n"
           "Successfully terminated.\\n' ;;\n"
           "'list_installed ') printf 'beta - 2.0 - second\\nSuccessfully terminated.\\n' ;;\n"
           "*) echo 'Successfully terminated.' ;;\n"
           "esac\n";
}

// What the pane holds after the start; rows that expect it unchanged show that their action wrote
// nothing there.
const QString toolLine = QStringLiteral("Package tool: the classic ipkg (ipkg version 0.99.163).");

} // namespace

// Needed for the Action column and its QFETCH; the macro has to stand outside the unnamed
// namespace, although the type is inside it.
Q_DECLARE_METATYPE(Action)

class tst_RunSequence : public QObject
{
    Q_OBJECT

private slots:
    void actionRunsInOrder_data();
    void actionRunsInOrder();
    void listThatFailsLeavesNoRows_data();
    void listThatFailsLeavesNoRows();
    void switchShowsNoRowsOfTheModeBefore();
    void searchInTheSourcesNarrowsThem();
    void controlsStayOffWhileDetailsAreShown();
    void bootstrapWhenThereIsNoTool();
    void quitDuringAnOperationWaitsForIt();
    void stuckToolCanBeStopped();
};

void tst_RunSequence::actionRunsInOrder_data()
{
    // "tool" is the script, "answers" the buttons pressed after the start, "runs" every call of
    // the tool including those of the start, "boxes" the titles shown, and "paneLines" what the
    // pane holds at the end, not all it ever held.
    QTest::addColumn<QByteArray>("tool");
    QTest::addColumn<Action>("action");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QStringList>("runs");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QStringList>("paneLines");

    const QStringList start = {"--version", "list", "list_installed"};
    // One recorded run is one string with its arguments joined by tabs. The trial is the real
    // command with -noaction in front.
    const QString installTrial = "-noaction\t--force-defaults\tinstall\talpha";
    const QString install = "--force-defaults\tinstall\talpha";

    QTest::addRow("start: the probe, the list, the marks")
        << classicTool() << Action::None << QStringList() << start << QStringList()
        << QStringList{toolLine};
    // The script kills its own shell, so the run ends by a signal and not by an exit code. The
    // marks are not asked for after that: list_installed is missing from the runs.
    QTest::addRow("start: a list that crashed")
        << classicTool("'list ') kill -SEGV $$ ;;\n") << Action::None << QStringList()
        << QStringList{"--version", "list"} << QStringList{"Crashed", "Ipkg Crashed!"}
        << QStringList{toolLine};
    // Only the first box needs an answer; the one at the end gets its default. The heading of the
    // trial is gone from the pane because the real run clears it.
    QTest::addRow("install: trial, question, run, reload")
        << classicTool() << Action::Install << QStringList{"Install"}
        << start + QStringList{installTrial, install, "list", "list_installed"}
        << QStringList{"Install Package", "Ipkg Completed!"}
        << QStringList{"Installing alpha\u2026"};
    // The heading of the trial stays in the pane here, since no real run follows to clear it, and
    // nothing is reloaded.
    QTest::addRow("install: cancelled after the trial")
        << classicTool() << Action::Install << QStringList{"Cancel"}
        << start + QStringList{installTrial} << QStringList{"Install Package"}
        << QStringList{"Checking what installing alpha would change\u2026",
                       "Cancelled: nothing was changed."};
    // The trial succeeds and the question is asked, because the override matches the real run
    // alone.
    QTest::addRow("install: failed, no reload")
        << classicTool("'--force-defaults install') echo 'Collected errors:'; echo 'bad'; "
                       "exit 1 ;;\n")
        << Action::Install << QStringList{"Install"} << start + QStringList{installTrial, install}
        << QStringList{"Install Package", "Ipkg failed!"} << QStringList{"Installing alpha\u2026"};
    // The box comes before any trial, and the pane keeps the line of the start.
    QTest::addRow("install: nothing selected runs nothing")
        << classicTool() << Action::InstallNothingSelected << QStringList() << start
        << QStringList{"No Package Selected"} << QStringList{toolLine};
    // A name that begins with a dash would reach the tool as an option, so it is turned down
    // before even the trial.
    QTest::addRow("install: a name the tool would misread runs nothing")
        << classicTool() << Action::InstallInvalidName << QStringList() << start
        << QStringList{"Invalid Package Name"} << QStringList{toolLine};
    // The first list_installed after the start belongs to the switch to the installed packages,
    // the last to the reload, which reads only the list of the mode in use.
    QTest::addRow("remove: the installed list reloaded")
        << classicTool() << Action::Remove << QStringList{"Remove"}
        << start + QStringList{"list_installed", "-noaction\t--force-defaults\tremove\tbeta",
                               "--force-defaults\tremove\tbeta", "list_installed"}
        << QStringList{"Remove Package", "Ipkg Completed!"} << QStringList{"Removing beta\u2026"};
    // No question is asked for an update. The empty pane line parts the heading from the count,
    // and the 2 are the packages of the list read afterwards.
    QTest::addRow("update: the reload and the count")
        << classicTool() << Action::Update << QStringList() << start + QStringList{"update", "list"}
        << QStringList()
        << QStringList{"Updating the package lists\u2026", "",
                       "Package lists updated: 2 packages available."};
    // Unlike a failed install, a failed update is followed by a reload, but no count is written to
    // the pane.
    QTest::addRow("update that failed: its sources named, the list reloaded")
        << classicTool("'update ') echo 'An error ocurred, return value: 1.'; exit 1 ;;\n")
        << Action::Update << QStringList() << start + QStringList{"update", "list"}
        << QStringList{"Ipkg Unknown Error"} << QStringList{"Updating the package lists\u2026"};
    // An empty selection means all packages here, so no name follows "upgrade"; the same empty
    // selection stops an install at a box.
    QTest::addRow("upgrade of all: the trial names it")
        << classicTool() << Action::UpgradeAll << QStringList{"Upgrade"}
        << start + QStringList{"list_installed", "-noaction\t--force-defaults\tupgrade",
                               "--force-defaults\tupgrade", "list_installed"}
        << QStringList{"Upgrade Packages", "Ipkg Completed!"}
        << QStringList{"Upgrading 1 package\u2026"};
    // The sources are not read through the tool, so the runs are those of the start alone; the
    // switch leaves the pane empty.
    QTest::addRow("sources: no run of the list, the lists of all for the marks")
        << classicTool() << Action::ShowSources << QStringList() << start << QStringList()
        << QStringList();
    // Two runs make up one set of details, and neither writes to the pane.
    QTest::addRow("details: info, then status of an installed package")
        << classicTool("'info beta') printf 'Package: beta\\nVersion: 2.0\\n"
                       "Status: install user installed\\n' ;;\n")
        << Action::Details << QStringList() << start + QStringList{"info\tbeta", "status\tbeta"}
        << QStringList() << QStringList{toolLine};
}

void tst_RunSequence::actionRunsInOrder()
{
    QFETCH(QByteArray, tool);
    QFETCH(Action, action);
    QFETCH(QStringList, answers);
    QFETCH(QStringList, runs);
    QFETCH(QStringList, boxes);
    QFETCH(QStringList, paneLines);

    // The sandbox is declared first and so destroyed last: the tool's files outlast the sequence
    // that runs them. The host comes before the sequence for the same reason, as the sequence is
    // given a reference to it.
    Sandbox sandbox;
    sandbox.writeTool(tool);
    RecordingHost host;
    RunSequence sequence(host);
    // A copy of what a window's pane would show, built from the two signals alone.
    QStringList pane;
    connect(&sequence, &RunSequence::paneCleared, this, [&pane] { pane.clear(); });
    connect(&sequence, &RunSequence::paneLine, this,
            [&pane](const QString &line) { pane << line; });
    QList<PackageDetails> details;
    connect(&sequence, &RunSequence::detailsRead, this,
            [&details](const PackageDetails &read) { details << read; });
    // Settled means both: the mode controls are offered again and no run is under way.
    const auto controlsBack = [&sequence] {
        return sequence.controls().modes && !sequence.isRunning();
    };

    sequence.start();
    // The controls go off within start() itself, so the wait that follows cannot succeed before
    // the work has begun.
    QVERIFY(!sequence.controls().modes);
    QTRY_VERIFY_WITH_TIMEOUT(controlsBack(), 10000);

    // Set only now, so that a box during the start gets its default and does not use up an answer
    // meant for the action.
    host.answers = answers;
    switch (action) {
    case Action::None:
        break;
    case Action::Install:
        // Operations are given whole lines of the list; only the name, here alpha, goes to the
        // tool.
        sequence.runOperation(Operation::Install, {"alpha - 1.0 - first"});
        break;
    case Action::InstallNothingSelected:
        sequence.runOperation(Operation::Install, {});
        break;
    case Action::InstallInvalidName:
        sequence.runOperation(Operation::Install, {"-x - 1.0 - an option"});
        break;
    case Action::Remove:
        sequence.showMode(RunSequence::Mode::Installed);
        QTRY_VERIFY_WITH_TIMEOUT(controlsBack(), 10000);
        // Drops what the switch of mode wrote, so that the comparison covers the removal alone.
        pane.clear();
        sequence.runOperation(Operation::Remove, {"beta - 2.0 - second"});
        break;
    case Action::Update:
        sequence.update();
        break;
    case Action::UpgradeAll:
        sequence.showMode(RunSequence::Mode::Installed);
        QTRY_VERIFY_WITH_TIMEOUT(controlsBack(), 10000);
        pane.clear();
        sequence.runOperation(Operation::Upgrade, {});
        break;
    case Action::ShowSources:
        sequence.showMode(RunSequence::Mode::Sources);
        break;
    case Action::Details:
        // A true result means only that the request was taken up; the details themselves come
        // later through the signal.
        QVERIFY(sequence.readDetails("beta - 2.0 - second"));
        QTRY_COMPARE_WITH_TIMEOUT(details.size(), 1, 10000);
        QCOMPARE(details.first().name(), QString("beta"));
        break;
    }
    // For an install this spans the trial, the question, the run and the reload; for an action
    // that was turned down it is true at once.
    QTRY_VERIFY_WITH_TIMEOUT(controlsBack(), 10000);
    QCOMPARE(sandbox.toolRuns(), runs);
    QCOMPARE(host.titles, boxes);
    QCOMPARE(pane, paneLines);
    QCOMPARE(sequence.step(), RunSequence::Step::Idle);
    QCOMPARE(host.closes, 0);
    // The commands of the mode the sequence ended in; after a list that could not be read,
    // none for its packages (listThatFailsLeavesNoRows).
    const std::array<bool, 5> all{true, true, false, true, false};
    // The first command is on in all four sets; the third and the fifth are on only for the
    // installed packages.
    const std::array<bool, 5> installed{true, true, true, true, true};
    const std::array<bool, 5> sources{true, false, false, false, false};
    const std::array<bool, 5> lost{true, false, false, true, false};
    // Asked before the mode, because a lost list offers fewer commands than its mode otherwise
    // would. The row whose first list crashed ends here.
    if (sequence.isListLost()) {
        QCOMPARE(sequence.controls().commands, lost);
        return;
    }
    switch (sequence.mode()) {
    case RunSequence::Mode::All:
        QCOMPARE(sequence.controls().commands, all);
        break;
    case RunSequence::Mode::Installed:
        QCOMPARE(sequence.controls().commands, installed);
        break;
    case RunSequence::Mode::Sources:
        QCOMPARE(sequence.controls().commands, sources);
        break;
    }
}

void tst_RunSequence::listThatFailsLeavesNoRows_data()
{
    QTest::addColumn<QByteArray>("tool");
    QTest::addColumn<bool>("installed"); // the list that fails: after a switch to the installed
    QTest::addColumn<QString>("text");

    // The start already runs list_installed once for the marks. That call succeeds and leaves a
    // marker file; the next one finds it and fails. It exits with 0, so the failure can be told
    // only from the missing completion line.
    QTest::addRow("the installed list, without completion line")
        << classicTool("'list_installed ') [ -e \"$ROOT/listed\" ] && { echo 'error: no "
                       "database'; exit 0; }; touch \"$ROOT/listed\"; "
                       "printf 'beta - 2.0 - second\\nSuccessfully terminated.\\n' ;;\n")
        << true << "The installed packages could not be read.";
    // The same marker lets the start pass, but here the second call dies by a signal.
    QTest::addRow("the installed list, crashed")
        << classicTool("'list_installed ') [ -e \"$ROOT/listed\" ] && kill -SEGV $$; touch "
                       "\"$ROOT/listed\"; printf 'beta - 2.0 - second\\nSuccessfully "
                       "terminated.\\n' ;;\n")
        << true << "The installed packages could not be read.";
    // Fails at the start itself, so no switch of mode is needed.
    QTest::addRow("the first list, crashed") << classicTool("'list ') kill -SEGV $$ ;;\n") << false
                                             << "The package list could not be read.";
}

// After a list run that failed, the list shows none of the rows before, whatever the search,
// and the empty list says why; no command is offered for packages that are not there.
void tst_RunSequence::listThatFailsLeavesNoRows()
{
    QFETCH(QByteArray, tool);
    QFETCH(bool, installed);
    QFETCH(QString, text);

    Sandbox sandbox;
    sandbox.writeTool(tool);
    RecordingHost host;
    RunSequence sequence(host);
    int changes = 0;
    connect(&sequence, &RunSequence::listChanged, this, [&changes] { ++changes; });
    sequence.start();
    QTRY_VERIFY_WITH_TIMEOUT(sequence.controls().modes && !sequence.isRunning(), 10000);
    if (installed) {
        // Shows that there were rows to lose, so that the 0 further down means something.
        QCOMPARE(sequence.filter().lines()->count(), 2);
        // Forgets the signals of the start: the switch must report a change of its own.
        changes = 0;
        sequence.showMode(RunSequence::Mode::Installed);
        QTRY_VERIFY_WITH_TIMEOUT(sequence.controls().modes && !sequence.isRunning(), 10000);
    }

    QVERIFY(sequence.isListLost());
    QVERIFY(changes > 0);
    QCOMPARE(sequence.filter().lines()->count(), 0);
    QCOMPARE(sequence.emptyListText(QString()), text);
    // The search "a" must not turn the text into one about packages that do not match, which would
    // hide the failure.
    QCOMPARE(sequence.emptyListText("a"), text);
    QCOMPARE(sequence.controls().commands, (std::array<bool, 5>{true, false, false, true, false}));

    // Another mode reads its own list again, and offers its commands.
    sequence.showMode(installed ? RunSequence::Mode::All : RunSequence::Mode::Sources);
    // In the row where the first list crashed, the test goes to the sources, which need no run;
    // its "list" would crash again.
    QTRY_VERIFY_WITH_TIMEOUT(sequence.controls().modes && !sequence.isRunning(), 10000);
    QVERIFY(!sequence.isListLost());
    if (installed) {
        QCOMPARE(sequence.filter().lines()->count(), 2);
        QCOMPARE(sequence.controls().commands,
                 (std::array<bool, 5>{true, true, false, true, false}));
    }
}

// While the list of a mode just chosen is read, the list holds none of the other mode's
// packages and says that it is being read.
void tst_RunSequence::switchShowsNoRowsOfTheModeBefore()
{
    Sandbox sandbox;
    // The second list_installed waits at "release 1" until the test lets it go, which holds the
    // reading open for the checks; the first one, made by the start, finds no marker and passes.
    sandbox.writeTool(classicTool("'list_installed ') [ -e \"$ROOT/listed\" ] && release 1; "
                                  "touch \"$ROOT/listed\"; printf 'beta - 2.0 - second\\n"
                                  "Successfully terminated.\\n' ;;\n"));
    RecordingHost host;
    RunSequence sequence(host);
    sequence.start();
    QTRY_VERIFY_WITH_TIMEOUT(sequence.controls().modes && !sequence.isRunning(), 10000);
    QCOMPARE(sequence.filter().lines()->count(), 2);

    QSignalSpy changed(&sequence, &RunSequence::listChanged);
    sequence.showMode(RunSequence::Mode::Installed);
    // Checked with no event loop in between, so the signal, the emptied list and the text must all
    // come from showMode() itself.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(sequence.filter().lines()->count(), 0);
    QCOMPARE(sequence.emptyListText(QString()), "Reading the installed packages\u2026");
    QVERIFY(!sequence.controls().modes);

    sandbox.release("1");
    QTRY_VERIFY_WITH_TIMEOUT(sequence.controls().modes && !sequence.isRunning(), 10000);
    QCOMPARE(sequence.filter().lines()->count(), 1);
    // The list has one row now; the text asked for is the one an empty list would show, with and
    // without a search.
    QCOMPARE(sequence.emptyListText(QString()), "No packages are installed.");
    QCOMPARE(sequence.emptyListText("x"), "No packages match \u201cx\u201d.");
}

void tst_RunSequence::searchInTheSourcesNarrowsThem()
{
    Sandbox sandbox;
    sandbox.writeTool(classicTool());
    // The second line is commented out and so switched off, yet it is listed with the other. The
    // file is there before the start.
    sandbox.writeFile("/opt/etc/ipkg/feeds.conf",
                      "src/gz main http://a.example/Main\n#src/gz testing http://a.example/t\n");
    RecordingHost host;
    RunSequence sequence(host);
    QSignalSpy sourcesChanged(&sequence, &RunSequence::sourcesChanged);
    sequence.start();
    QTRY_VERIFY_WITH_TIMEOUT(sequence.controls().modes && !sequence.isRunning(), 10000);
    sequence.showMode(RunSequence::Mode::Sources);
    QCOMPARE(sourcesChanged.count(), 1);

    const auto texts = [&](const QString &search) {
        QStringList found;
        // The entry text leaves out the leading "src", which is why the expected strings begin
        // with "/gz".
        for (const SourceFiles::Source &source : sequence.sourcesMatching(search))
            found << source.entryText();
        return found;
    };
    QCOMPARE(texts(QString()),
             QStringList({"/gz main http://a.example/Main", "/gz testing http://a.example/t"}));
    // The search takes no account of upper and lower case: "MAIN" finds the source main.
    QCOMPARE(texts("MAIN"), QStringList{"/gz main http://a.example/Main"});
    // alpha is a package in the list read before; finding nothing shows that the search looks at
    // the sources only.
    QCOMPARE(texts("alpha"), QStringList());
    QCOMPARE(sequence.emptyListText("alpha"), "No package sources match \u201calpha\u201d.");
    QCOMPARE(sequence.emptyListText(QString()), "No package sources in /opt/etc/ipkg.");
    // A package of the list is no source: nothing of it is offered here.
    QVERIFY(!sequence.readDetails("alpha - 1.0 - first"));
    QCOMPARE(sequence.controls().commands, (std::array<bool, 5>{true, false, false, false, false}));
}

void tst_RunSequence::controlsStayOffWhileDetailsAreShown()
{
    Sandbox sandbox;
    sandbox.writeTool(classicTool("'info beta') printf 'Package: beta\\nVersion: 2.0\\n"
                                  "Status: install user installed\\n' ;;\n"));
    RecordingHost host;
    RunSequence sequence(host);
    sequence.start();
    QTRY_VERIFY_WITH_TIMEOUT(sequence.controls().modes && !sequence.isRunning(), 10000);

    // What the controls were while the details were shown, as the window shows them.
    QList<RunSequence::Controls> whileShown;
    // The controls are copied inside the slot, while the signal is still being sent, since they
    // are on again once it returns.
    connect(&sequence, &RunSequence::detailsRead, this, [&] { whileShown << sequence.controls(); });
    QVERIFY(sequence.readDetails("beta - 2.0 - second"));
    QTRY_COMPARE_WITH_TIMEOUT(whileShown.size(), 1, 10000);
    QCOMPARE(whileShown.first(),
             (RunSequence::Controls{false, {false, false, false, false, false}}));
    // Closed: the controls are back.
    QCOMPARE(sequence.controls(), (RunSequence::Controls{true, {true, true, false, true, false}}));
}

void tst_RunSequence::bootstrapWhenThereIsNoTool()
{
    Sandbox sandbox;
    // The script's path already includes the sandbox's root, while writeScript() takes one inside
    // it, so the root is cut off the front. No tool is written, which is what leads the start to
    // the bootstrap.
    sandbox.writeScript(DevicePaths::bootstrapScript().mid(sandbox.root().size()),
                        "echo installing");
    RecordingHost host;
    RunSequence sequence(host);
    sequence.start();
    QTRY_COMPARE_WITH_TIMEOUT(host.closes, 1, 10000);
    QCOMPARE(host.titles, QStringList({"Please Ensure Your Are Connected to the Internet",
                                       "Please Restart Your Quillet"}));
    // The controls do not come back after the bootstrap, as the window is closed instead.
    QVERIFY(!sequence.controls().modes);
    QVERIFY(sandbox.toolRuns().isEmpty());
}

void tst_RunSequence::quitDuringAnOperationWaitsForIt()
{
    Sandbox sandbox;
    // Holds the real install open until the test releases it; the trial does not match the pattern
    // and ends at once.
    sandbox.writeTool(classicTool("'--force-defaults install') release op; "
                                  "echo 'Successfully terminated.' ;;\n"));
    RecordingHost host;
    RunSequence sequence(host);
    sequence.start();
    QTRY_VERIFY_WITH_TIMEOUT(sequence.controls().modes, 10000);
    host.answers = {"Install"};
    sequence.runOperation(Operation::Install, {"alpha - 1.0 - first"});
    // By now the trial has run and the question has been answered; a close request made sooner
    // would not meet the operation itself.
    QTRY_COMPARE_WITH_TIMEOUT(sequence.step(), RunSequence::Step::Operating, 10000);

    // A package operation is not cut short: the user is asked to wait, and Quit stays offered.
    QVERIFY(!sequence.requestClose());
    QCOMPARE(host.titles.last(), QString("Please Wait"));
    QVERIFY(sequence.controls().commands[RunSequence::Quit]);
    QCOMPARE(host.closes, 0);

    // Once the run is over and its box dismissed, the window is closed; no reload starts.
    sandbox.release("op");
    QTRY_COMPARE_WITH_TIMEOUT(host.closes, 1, 10000);
    QCOMPARE(host.titles.last(), QString("Ipkg Completed!"));
    // A reload would have added "list" to the runs, as it does after a completed install.
    QVERIFY(!sandbox.toolRuns().endsWith("list"));
}

void tst_RunSequence::stuckToolCanBeStopped()
{
    // Shortens the tool runner's waiting times so that the silence is noticed quickly; the zeros
    // at the end undo this.
    ToolRun::setTimingsForTesting(200, 200);
    Sandbox sandbox;
    // The sleep is longer than the waits of 10 seconds below, so the window can close in time only
    // if the tool is really stopped.
    sandbox.writeTool(classicTool("'--force-defaults install') sleep 30 ;;\n"));
    RecordingHost host;
    RunSequence sequence(host);
    sequence.start();
    QTRY_VERIFY_WITH_TIMEOUT(sequence.controls().modes, 10000);
    host.answers = {"Install"};
    sequence.runOperation(Operation::Install, {"alpha - 1.0 - first"});
    QTRY_COMPARE_WITH_TIMEOUT(sequence.step(), RunSequence::Step::Operating, 10000);

    // Silent past the threshold: the question offers to stop it, and the close request stands:
    // once the tool is stopped and its box dismissed, the window is closed.
    QTRY_VERIFY_WITH_TIMEOUT(sequence.isSilent(), 10000);
    host.answers = {"Stop Ipkg"};
    // Still false although the stop was chosen, because the tool has yet to end and its box to be
    // shown.
    QVERIFY(!sequence.requestClose());
    QCOMPARE(host.titles.last(), QString("Ipkg May Be Stuck"));
    QTRY_COMPARE_WITH_TIMEOUT(host.closes, 1, 10000);
    QVERIFY(host.titles.contains("Ipkg Stopped"));
    ToolRun::setTimingsForTesting(0, 0);
}

// Supplies main() and the application object; the sequence goes on through signals, so the waits
// above have to run its event loop.
QTEST_MAIN(tst_RunSequence)
#include "tst_runsequence.moc"
