// The list and the search in each list mode and state, through the real window: the list shows
// the entries of the mode chosen and no other, idle, during a run, after a run and after a
// change of mode; the search narrows them, the sources too; nothing is offered for entries that
// are not packages, or for packages that are not there; and the bar is dead under the details
// sheet, as it looks.

#include "appfixture.h"
#include "longpressbutton.h"
#include "packagedetailssheet.h"
#include "pen.h"

#include <QPushButton>
#include <QtTest>

namespace {

const QList<bool> noModes{false, false, false};
const QList<bool> noCommands{false, false, false, false, false};
const QList<bool> allPackagesCommands{true, true, false, true, false};
const QList<bool> quitOnly{true, false, false, false, false};

const QByteArray allPackages = "alpha - 1.0 - First package\n"
                               "beta - 2.1 - main tools\n"
                               "testing-tools - 0.9 - for tests\n"
                               "Successfully terminated.\n";
const QByteArray installedPackages = "alpha - 1.0 - First package\nSuccessfully terminated.\n";
const QString sourcesFile = QStringLiteral("/opt/etc/ipkg/feeds.conf");
const QByteArray sources = "src/gz main http://feeds.example/main\n"
                           "#src/gz testing http://feeds.example/testing\n";
const QString mainSource = QStringLiteral("/gz main http://feeds.example/main");
const QString testingSource = QStringLiteral("/gz testing http://feeds.example/testing");

// Lists the packages; with `waits`, the list runs after the start and the update wait for
// release("list") and release("update").
QByteArray tool(bool waits)
{
    const QByteArray wait = waits ? "[ -e \"$ROOT/started\" ] && release list; " : "";
    return "case \"$1\" in\n"
           "list) " +
           wait + "printf '%s' " + Sandbox::shellQuote(allPackages) +
           " ;;\n"
           "list_installed) " +
           wait + "printf '%s' " + Sandbox::shellQuote(installedPackages) +
           "; touch \"$ROOT/started\" ;;\n"
           "update) echo 'Downloading http://feeds.example/main/Packages.gz'; " +
           (waits ? QByteArray("release update; ") : QByteArray()) +
           "echo 'Successfully terminated.' ;;\n"
           "info) printf 'Package: alpha\\nVersion: 1.0\\nStatus: install user installed\\n"
           "Description: First package\\n' ;;\n"
           "*) echo 'Successfully terminated.' ;;\nesac";
}

bool start(AppFixture &app, bool waits)
{
    app.sandbox.writeTool(tool(waits));
    app.sandbox.writeFile(sourcesFile, sources);
    app.start();
    return app.settled();
}

void choose(AppFixture &app, const char *mode)
{
    QTest::mouseClick(app.radio(mode), Qt::LeftButton);
}

} // namespace

class tst_ModeSearch : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { LongPressButton::setLongPressTimeForTesting(0); }
    void searchKnowsTheMode_data();
    void searchKnowsTheMode();
    void sourcesOfferNoPackageCommand_data();
    void sourcesOfferNoPackageCommand();
    void barIsDeadUnderTheDetailsSheet_data();
    void barIsDeadUnderTheDetailsSheet();
};

void tst_ModeSearch::searchKnowsTheMode_data()
{
    QTest::addColumn<QString>("state");

    QTest::addRow("sources, idle") << "sources idle";
    QTest::addRow("sources, during and after an update") << "sources run";
    QTest::addRow("sources, after a switch with a search text") << "to sources";
    QTest::addRow("all packages, after a switch from the sources") << "from sources";
    QTest::addRow("installed packages, while their list is read") << "installed run";
    QTest::addRow("all packages, during the reload after an update") << "update run";
}

void tst_ModeSearch::searchKnowsTheMode()
{
    QFETCH(QString, state);

    AppFixture app;
    QVERIFY(start(app, state.endsWith("run")));
    QCOMPARE(app.listTexts().size(), 3);

    if (state == "sources idle") {
        choose(app, "radioButton_show_repositories");
        QCOMPARE(app.listTexts(), QStringList({mainSource, testingSource}));
        QTest::keyClicks(app.search(), "TEST");
        QCOMPARE(app.listTexts(), QStringList{testingSource});
        // A package's name finds no source, and shows no package either.
        app.search()->clear();
        QTest::keyClicks(app.search(), "alpha");
        QCOMPARE(app.listTexts(), QStringList());
        QCOMPARE(app.list()->emptyText(), "No package sources match \u201calpha\u201d.");
        QTest::mouseClick(app.widget<QPushButton>("pushButton_clear_search"), Qt::LeftButton);
        QCOMPARE(app.listTexts(), QStringList({mainSource, testingSource}));
    } else if (state == "sources run") {
        choose(app, "radioButton_show_repositories");
        app.boxes.setAnswer("Update");
        const QRect row = app.list()->visualRect(app.entry(1));
        Pen(app.list()->viewport()).tap(QPoint(row.left() + 60, row.center().y()));
        QTRY_VERIFY(app.sandbox.toolRuns().contains("update"));
        QCOMPARE(app.radiosEnabled(), noModes);
        // During the run: the sources, narrowed, never a package.
        QTest::keyClicks(app.search(), "testing");
        QCOMPARE(app.listTexts(), QStringList{testingSource});
        QVERIFY(app.list()->showsSources());
        QTest::keyClicks(app.search(), "-tools");
        QCOMPARE(app.listTexts(), QStringList());
        QCOMPARE(app.list()->emptyText(), "No package sources match \u201ctesting-tools\u201d.");
        QVERIFY(app.list()->showsSources());
        app.search()->setText("main");
        QCOMPARE(app.listTexts(), QStringList{mainSource});
        app.sandbox.release("update");
        QTRY_VERIFY(app.sandbox.toolRuns().endsWith("list"));
        app.sandbox.release("list");
        QVERIFY(app.settled());
        // After it: still the sources, read again, narrowed by the text kept.
        QVERIFY(app.radio("radioButton_show_repositories")->isChecked());
        QCOMPARE(app.listTexts(), QStringList{mainSource});
        app.search()->clear();
        QCOMPARE(app.listTexts(), QStringList({mainSource, testingSource}));
        QCOMPARE(app.checkState(1), Qt::Checked);
    } else if (state == "to sources") {
        QTest::keyClicks(app.search(), "main");
        QCOMPARE(app.listTexts(), QStringList{"beta - 2.1 - main tools"});
        choose(app, "radioButton_show_repositories");
        // The text stays, applied to the sources.
        QCOMPARE(app.search()->text(), "main");
        QCOMPARE(app.listTexts(), QStringList{mainSource});
    } else if (state == "from sources") {
        choose(app, "radioButton_show_repositories");
        QTest::keyClicks(app.search(), "test");
        QCOMPARE(app.listTexts(), QStringList{testingSource});
        choose(app, "radioButton_show_all");
        QVERIFY(app.settled());
        QCOMPARE(app.search()->text(), "test");
        QCOMPARE(app.listTexts(), QStringList{"testing-tools - 0.9 - for tests"});
        QVERIFY(!app.list()->showsSources());
    } else if (state == "update run") {
        app.window->clicktoolbarButton(3); // Update, as the bar gives it
        QTRY_VERIFY(app.sandbox.toolRuns().endsWith("update"));
        app.sandbox.release("update");
        QTRY_VERIFY(app.sandbox.toolRuns().endsWith("list"));
        // The update's lines are no packages: the search finds the packages of the list.
        QTest::keyClicks(app.search(), "Downloading");
        QCOMPARE(app.listTexts(), QStringList());
        QCOMPARE(app.list()->emptyText(), "No packages match \u201cDownloading\u201d.");
        app.search()->setText("alpha");
        QCOMPARE(app.listTexts(), QStringList{"alpha - 1.0 - First package"});
        app.sandbox.release("list");
        QVERIFY(app.settled());
        QCOMPARE(app.listTexts(), QStringList{"alpha - 1.0 - First package"});
    } else {
        choose(app, "radioButton_show_installed");
        // The list of all packages is no list of the installed ones: while theirs is read,
        // the list shows none and says so, also to a search.
        QCOMPARE(app.listTexts(), QStringList());
        QCOMPARE(app.list()->emptyText(), "Reading the installed packages\u2026");
        QTest::keyClicks(app.search(), "a");
        QCOMPARE(app.listTexts(), QStringList());
        QCOMPARE(app.list()->emptyText(), "Reading the installed packages\u2026");
        QCOMPARE(app.commandsEnabled(), quitOnly);
        app.sandbox.release("list");
        QVERIFY(app.settled());
        QCOMPARE(app.listTexts(), QStringList{"alpha - 1.0 - First package"});
    }
}

void tst_ModeSearch::sourcesOfferNoPackageCommand_data()
{
    QTest::addColumn<QString>("how");

    QTest::addRow("F2, the Install key") << "F2";
    QTest::addRow("F3, the Remove key") << "F3";
    QTest::addRow("F9, the other Install key") << "F9";
    QTest::addRow("F6, the details") << "F6";
    QTest::addRow("a long press on a source") << "held";
    QTest::addRow("Install, however it is given") << "Install";
}

// A source selected in the sources mode is no package: no key, press or command does anything
// with it.
void tst_ModeSearch::sourcesOfferNoPackageCommand()
{
    QFETCH(QString, how);

    AppFixture app;
    QVERIFY(start(app, false));
    choose(app, "radioButton_show_repositories");
    const QStringList runs = app.sandbox.toolRuns();
    app.list()->setFocus();
    app.list()->setCurrentRow(0);
    QCOMPARE(app.list()->selectedEntryTexts(), QStringList{mainSource});
    QCOMPARE(app.commandsEnabled(), quitOnly);

    if (how == "held") {
        LongPressButton::setLongPressTimeForTesting(50);
        Pen pen(app.list()->viewport());
        const QRect row = app.list()->visualRect(app.entry(0));
        pen.press(QPoint(row.left() + 60, row.center().y()));
        // Longer than the press takes to be one, and than the scroller holds it back.
        QTest::qWait(400);
        pen.release();
        // The press was a tap on the entry after all: it switched the source, nothing more.
        QTRY_COMPARE(app.boxes.titles(), QStringList{"Sources Changed"});
    } else if (how == "Install") {
        app.window->clicktoolbarButton(1);
        QVERIFY(app.boxes.boxes().isEmpty());
    } else {
        const Qt::Key key = how == "F2"   ? Qt::Key_F2
                            : how == "F3" ? Qt::Key_F3
                            : how == "F9" ? Qt::Key_F9
                                          : Qt::Key_F6;
        app.key(key);
        QVERIFY(app.boxes.boxes().isEmpty());
    }
    QCoreApplication::processEvents();
    QCOMPARE(app.sandbox.toolRuns(), runs);
    QVERIFY(app.list()->showsSources());
    QVERIFY(app.settled());
    QCOMPARE(app.commandsEnabled(), quitOnly);
}

void tst_ModeSearch::barIsDeadUnderTheDetailsSheet_data()
{
    QTest::addColumn<QString>("answer"); // the sheet's button pressed; empty: Escape
    QTest::addColumn<QStringList>("boxes");

    QTest::addRow("closed") << "Close" << QStringList{"alpha"};
    QTest::addRow("left with Escape") << "" << QStringList{"alpha"};
    QTest::addRow("a command chosen") << "Remove" << QStringList({"alpha", "Remove Package"});
}

void tst_ModeSearch::barIsDeadUnderTheDetailsSheet()
{
    QFETCH(QString, answer);
    QFETCH(QStringList, boxes);

    AppFixture app;
    QVERIFY(start(app, false));
    app.list()->setFocus();
    app.list()->setCurrentRow(0);
    QCOMPARE(app.commandsEnabled(), allPackagesCommands);

    // What the bar and the modes were while the sheet was open.
    QList<bool> commandsUnder;
    QList<bool> modesUnder;
    app.boxes.onBox([&](const MessageBoxWatcher::Box &) {
        auto *sheet = qobject_cast<PackageDetailsSheet *>(QApplication::activeModalWidget());
        if (!sheet)
            return;
        commandsUnder = app.commandsEnabled();
        modesUnder = app.radiosEnabled();
        // The sheet's answer is chosen already; the question that a command chosen on it
        // leads to is answered with Cancel: nothing runs.
        app.boxes.setAnswer("Cancel");
        if (answer.isEmpty())
            QTest::keyClick(sheet, Qt::Key_Escape);
    });
    app.boxes.setAnswer(answer.isEmpty() ? QStringLiteral("none") : answer);
    const QStringList runs = app.sandbox.toolRuns();
    app.key(Qt::Key_F6);
    QTRY_COMPARE(app.boxes.titles(), boxes);
    QVERIFY(app.settled());

    // Greyed under the sheet, every command and mode; all live again after it.
    QCOMPARE(commandsUnder, noCommands);
    QCOMPARE(modesUnder, noModes);
    QCOMPARE(app.commandsEnabled(), allPackagesCommands);
    QCOMPARE(app.sandbox.toolRuns().mid(runs.size()).filter("--force-defaults\tremove"),
             boxes.size() > 1 ? QStringList{"-noaction\t--force-defaults\tremove\talpha"}
                              : QStringList());
}

QTEST_MAIN(tst_ModeSearch)
#include "tst_modesearch.moc"
