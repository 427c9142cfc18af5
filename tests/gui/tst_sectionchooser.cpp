// Finding a package without typing, through the real window: the sections read from the
// tool's lists and chosen in a pen-sized chooser, opened from the toolbar's float bar (a long
// press on any of the five buttons), a key or the line above the list; and the libraries that
// the list of all leaves out, with the line that shows them.

#include "appfixture.h"
#include "bottombarwidget.h"
#include "chooseranswer.h"
#include "choosersheet.h"
#include "custombutton.h"
#include "customradiobutton.h"
#include "floatbar.h"
#include "longpressbutton.h"

#include <QListWidget>
#include <QPushButton>
#include <QtTest>

#include <algorithm>

namespace {

// The classic tool's list, a package without a section among it, and two installed.
const QByteArray listOutput = "alpha - 1.0 - a game of cards\n"
                              "beta - 1.0 - a network tool\n"
                              "gamma - 2.0 - another game\n"
                              "libbar - 1.0 - a library, installed\n"
                              "libfoo - 1.0 - a library\n"
                              "libfoo-dev - 1.0 - its headers\n"
                              "zeta - 1.0 - nothing said\n";
const QByteArray installedOutput = "beta - 1.0 - a network tool\n"
                                   "libbar - 1.0 - a library, installed\n";
const QByteArray listIndex = "Package: alpha\nVersion: 1.0\nSection: games\n\n"
                             "Package: beta\nVersion: 1.0\nSection: net\n\n"
                             "Package: gamma\nVersion: 2.0\nSection: games\n\n"
                             "Package: libbar\nVersion: 1.0\nSection: libs\n\n"
                             "Package: libfoo\nVersion: 1.0\nSection: libs\n\n"
                             "Package: libfoo-dev\nVersion: 1.0\nSection: libdevel\n\n"
                             "Package: zeta\nVersion: 1.0\n\n";

QByteArray tool(const QByteArray &more = {})
{
    return "case \"$1\" in\n" + more + "list) printf '%s' '" + listOutput +
           "' ;;\nlist_installed) printf '%s' '" + installedOutput +
           "' ;;\nesac\necho 'Successfully terminated.'\n";
}

// A tool whose lists are where the classic tool keeps them.
void writeToolWithLists(Sandbox &sandbox, const QByteArray &more = {})
{
    sandbox.writeFile("/opt/lib/ipkg/lists/main", listIndex);
    sandbox.writeTool(tool(more));
}

QStringList names(const AppFixture &app)
{
    QStringList result;
    for (const QString &line : app.listTexts())
        result << line.section(" - ", 0, 0);
    return result;
}

QList<QuilletToolBar::CustomButton *> captionButtons(const AppFixture &app)
{
    QList<QuilletToolBar::CustomButton *> buttons =
        app.window->findChildren<QuilletToolBar::CustomButton *>();
    std::sort(buttons.begin(), buttons.end(),
              [](QWidget *a, QWidget *b) { return a->x() < b->x(); });
    return buttons;
}

QuilletToolBar::FloatBar *floatBar(const AppFixture &app)
{
    return app.window->findChild<QuilletToolBar::FloatBar *>();
}

QList<CustomRadioButton *> floatEntries(const AppFixture &app)
{
    QList<CustomRadioButton *> entries = floatBar(app)->findChildren<CustomRadioButton *>();
    std::sort(entries.begin(), entries.end(),
              [](QWidget *a, QWidget *b) { return a->x() < b->x(); });
    return entries;
}

QPushButton *button(const AppFixture &app, const char *name)
{
    return app.widget<QPushButton>(name);
}

// After a sheet, the window takes the keys again; the offscreen platform leaves that to the
// test, as a window manager would do it.
bool activate(AppFixture &app)
{
    app.window->activateWindow();
    return QTest::qWaitForWindowActive(app.window.get());
}

enum class Opener { HoldQuit, HoldInstall, MenuKey, F8, SectionLine };

} // namespace

Q_DECLARE_METATYPE(Opener)

class tst_SectionChooser : public QObject
{
    Q_OBJECT

private slots:
    void init() { LongPressButton::setLongPressTimeForTesting(150); }
    void cleanup() { LongPressButton::setLongPressTimeForTesting(0); }

    void librariesHiddenFromTheListOfAll();
    void sectionChosenEachWay_data();
    void sectionChosenEachWay();
    void choiceStaysAcrossReloadsAndModes();
    void floatBarKeysAndWayOut();
    void heldButtonGivesNoCommand();
    void sectionsFromInfoWhereNoListsAreKept();
};

void tst_SectionChooser::librariesHiddenFromTheListOfAll()
{
    AppFixture app;
    writeToolWithLists(app.sandbox);
    app.start();
    QVERIFY(app.settled());
    // The installed library stays; the others are left out, and the line says how many.
    QTRY_COMPARE(names(app), QStringList({"alpha", "beta", "gamma", "libbar", "zeta"}));
    QPushButton *libraries = button(app, "pushButton_libraries");
    QVERIFY(libraries->isVisible());
    QCOMPARE(libraries->text(), QStringLiteral("Libraries are hidden: 2"));
    QCOMPARE(button(app, "pushButton_section")->text(), QStringLiteral("All sections (7)"));

    QTest::mouseClick(libraries, Qt::LeftButton);
    QCOMPARE(names(app).size(), 7);
    QCOMPARE(libraries->text(), QStringLiteral("Libraries are shown: 2"));
    QTest::mouseClick(libraries, Qt::LeftButton);
    QCOMPARE(names(app).size(), 5);

    // A search that begins a library's name finds it; the line goes when nothing is left out.
    app.search()->setText("libf");
    QCOMPARE(names(app), QStringList({"libfoo", "libfoo-dev"}));
    QVERIFY(!libraries->isVisible());
    // One that only a hidden library's description holds says so in the empty list.
    app.search()->setText("headers");
    QCOMPARE(app.list()->count(), 0);
    QCOMPARE(app.list()->emptyText(),
             QStringLiteral("No packages match \u201cheaders\u201d. Libraries are hidden: 1."));
    app.search()->clear();

    // The installed list hides no library.
    QTest::mouseClick(app.radio("radioButton_show_installed"), Qt::LeftButton);
    QVERIFY(app.settled());
    QCOMPARE(names(app), QStringList({"beta", "libbar"}));
    QVERIFY(!libraries->isVisible());
    QVERIFY(app.boxes.boxes().isEmpty());
}

void tst_SectionChooser::sectionChosenEachWay_data()
{
    QTest::addColumn<Opener>("opener");
    QTest::addRow("holding Quit, then Sections") << Opener::HoldQuit;
    QTest::addRow("holding Install, then Sections") << Opener::HoldInstall;
    QTest::addRow("the menu key, then F1 for Sections") << Opener::MenuKey;
    QTest::addRow("F8") << Opener::F8;
    QTest::addRow("the line above the list") << Opener::SectionLine;
}

void tst_SectionChooser::sectionChosenEachWay()
{
    QFETCH(Opener, opener);

    AppFixture app;
    writeToolWithLists(app.sandbox);
    app.start();
    QVERIFY(app.settled());
    const QStringList runsBefore = app.sandbox.toolRuns();
    ChooserSeen chooser;
    answerChooser(app, chooser, "Games (2)");

    switch (opener) {
    case Opener::HoldQuit:
    case Opener::HoldInstall: {
        QuilletToolBar::CustomButton *held =
            captionButtons(app).at(opener == Opener::HoldQuit ? 0 : 1);
        QTest::mousePress(held, Qt::LeftButton, {}, QPoint(20, 45));
        QTRY_VERIFY(floatBar(app)->isVisible());
        QTest::mouseRelease(held, Qt::LeftButton, {}, QPoint(20, 45));
        const QList<CustomRadioButton *> entries = floatEntries(app);
        QCOMPARE(entries.size(), 5);
        QCOMPARE(entries.at(0)->text(), QStringLiteral("Sections"));
        QCOMPARE(entries.at(1)->text(), QStringLiteral("History"));
        QCOMPARE(entries.at(2)->text(), QStringLiteral("Package\nFile\u2026"));
        QCOMPARE(entries.at(3)->text(), QStringLiteral("Show\nLibraries"));
        QCOMPARE(entries.at(4)->text(), QStringLiteral("Close"));
        for (CustomRadioButton *entry : entries)
            QVERIFY(entry->isEnabled());
        // Each caption fits its entry, at a legible size.
        for (CustomRadioButton *entry : entries) {
            const QFontMetrics metrics(entry->captionFont());
            for (const QString &line : entry->text().split('\n'))
                QVERIFY2(metrics.horizontalAdvance(line) <= entry->width(), qPrintable(line));
            QVERIFY(entry->captionFont().pointSize() >= 11);
        }
        QTest::mouseClick(entries.at(0), Qt::LeftButton, {}, QPoint(10, 30));
        break;
    }
    case Opener::MenuKey:
        app.key(Qt::Key_Menu);
        QTRY_VERIFY(floatBar(app)->isVisible());
        app.key(Qt::Key_F1);
        break;
    case Opener::F8:
        app.key(Qt::Key_F8);
        break;
    case Opener::SectionLine:
        QTest::mouseClick(button(app, "pushButton_section"), Qt::LeftButton);
        break;
    }
    QTRY_VERIFY(chooser.seen);
    QCOMPARE(chooser.title, QStringLiteral("Sections"));
    QCOMPARE(chooser.rows, QStringList({"All sections (7)", "Games (2)", "Libraries (2)",
                                        "Library development (1)", "Network (1)", "Other (1)"}));
    QCOMPARE(chooser.current, 0);
    QVERIFY(chooser.rowHeight >= ChooserSheet::rowHeight);

    QTRY_COMPARE(names(app), QStringList({"alpha", "gamma"}));
    QCOMPARE(button(app, "pushButton_section")->text(), QStringLiteral("Section: Games (2)"));
    QVERIFY(!floatBar(app)->isVisible());
    // Choosing runs nothing and leaves the controls as they were.
    QCOMPARE(app.sandbox.toolRuns(), runsBefore);
    QCOMPARE(app.radiosEnabled(), (QList<bool>{true, true, true}));
    QCOMPARE(app.commandsEnabled(), (QList<bool>{true, true, false, true, false}));
    // Only the chooser was shown.
    QCOMPARE(app.boxes.titles(), QStringList{"Sections"});
}

void tst_SectionChooser::choiceStaysAcrossReloadsAndModes()
{
    AppFixture app;
    writeToolWithLists(app.sandbox);
    app.start();
    QVERIFY(app.settled());
    ChooserSeen chooser;
    answerChooser(app, chooser, "Network (1)");
    app.key(Qt::Key_F8);
    QTRY_COMPARE(names(app), QStringList{"beta"});
    QVERIFY(activate(app));

    // Together with the search text.
    app.search()->setText("game");
    QCOMPARE(names(app), QStringList());
    QCOMPARE(app.list()->emptyText(),
             QStringLiteral("No packages in Network match \u201cgame\u201d."));
    app.search()->clear();

    // Across a change of mode, and a reload after a command.
    QTest::mouseClick(app.radio("radioButton_show_installed"), Qt::LeftButton);
    QVERIFY(app.settled());
    QCOMPARE(names(app), QStringList{"beta"});
    QCOMPARE(button(app, "pushButton_section")->text(), QStringLiteral("Section: Network (1)"));
    app.key(Qt::Key_F4); // Update, and the reload after it
    QTRY_VERIFY(app.sandbox.toolRuns().contains("update"));
    QVERIFY(app.settled());
    QCOMPARE(names(app), QStringList{"beta"});

    // The sources have no sections; back in the list of all, the choice is there.
    QTest::mouseClick(app.radio("radioButton_show_repositories"), Qt::LeftButton);
    QVERIFY(app.settled());
    QVERIFY(!app.window->findChild<QWidget *>("sectionBar")->isVisible());
    QTest::mouseClick(app.radio("radioButton_show_all"), Qt::LeftButton);
    QVERIFY(app.settled());
    QCOMPARE(names(app), QStringList{"beta"});

    // Every section again.
    QVERIFY(activate(app));
    ChooserSeen again;
    answerChooser(app, again, "All sections (7)");
    app.key(Qt::Key_F8);
    QTRY_VERIFY(again.seen);
    QCOMPARE(again.current, again.rows.indexOf("Network (1)"));
    QTRY_COMPARE(names(app).size(), 5);
}

void tst_SectionChooser::floatBarKeysAndWayOut()
{
    AppFixture app;
    writeToolWithLists(app.sandbox);
    app.start();
    QVERIFY(app.settled());
    const QStringList runsBefore = app.sandbox.toolRuns();

    // F4 taps the fourth entry: the libraries shown.
    app.key(Qt::Key_Menu);
    QTRY_VERIFY(floatBar(app)->isVisible());
    app.key(Qt::Key_F4);
    QTRY_VERIFY(!floatBar(app)->isVisible());
    QTRY_COMPARE(names(app).size(), 7);
    app.key(Qt::Key_Menu);
    QTRY_VERIFY(floatBar(app)->isVisible());
    QCOMPARE(floatEntries(app).at(3)->text(), QStringLiteral("Hide\nLibraries"));

    // F5 is Close: nothing else happens.
    app.key(Qt::Key_F5);
    QTRY_VERIFY(!floatBar(app)->isVisible());
    // A tap outside the float bar closes it too.
    app.key(Qt::Key_Menu);
    QTRY_VERIFY(floatBar(app)->isVisible());
    QTest::mouseClick(floatBar(app), Qt::LeftButton, {}, QPoint(300, -200));
    QTRY_VERIFY(!floatBar(app)->isVisible());
    QCOMPARE(app.sandbox.toolRuns(), runsBefore);
    QVERIFY(app.boxes.boxes().isEmpty());
    QCOMPARE(app.commandsEnabled(), (QList<bool>{true, true, false, true, false}));

    // In the sources, the commands of packages are not offered.
    QTest::mouseClick(app.radio("radioButton_show_repositories"), Qt::LeftButton);
    QVERIFY(app.settled());
    app.key(Qt::Key_Menu);
    QTRY_VERIFY(floatBar(app)->isVisible());
    const QList<CustomRadioButton *> entries = floatEntries(app);
    QCOMPARE((QList<bool>{entries[0]->isEnabled(), entries[1]->isEnabled(), entries[2]->isEnabled(),
                          entries[3]->isEnabled(), entries[4]->isEnabled()}),
             (QList<bool>{false, true, false, false, true}));
    app.key(Qt::Key_F5);
    QTRY_VERIFY(!floatBar(app)->isVisible());
}

void tst_SectionChooser::heldButtonGivesNoCommand()
{
    AppFixture app;
    writeToolWithLists(app.sandbox);
    app.start();
    QVERIFY(app.settled());
    const QStringList runsBefore = app.sandbox.toolRuns();
    QuilletToolBar::CustomButton *update = captionButtons(app).at(3);
    QTest::mousePress(update, Qt::LeftButton, {}, QPoint(20, 45));
    QTRY_VERIFY(floatBar(app)->isVisible());
    QTest::mouseRelease(update, Qt::LeftButton, {}, QPoint(20, 45));
    QVERIFY(!update->isDown());
    app.key(Qt::Key_F5);
    QTRY_VERIFY(!floatBar(app)->isVisible());
    // A held Quit would have closed the window; a held Update ran nothing.
    QCOMPARE(app.sandbox.toolRuns(), runsBefore);
    QVERIFY(app.window->isVisible());
    // A tap still gives its command.
    QTest::mouseClick(update, Qt::LeftButton, {}, QPoint(20, 45));
    QTRY_VERIFY(app.sandbox.toolRuns().contains("update"));
}

void tst_SectionChooser::sectionsFromInfoWhereNoListsAreKept()
{
    AppFixture app;
    // No lists on the disk: the tool's `info` tells every package's fields.
    app.sandbox.writeTool(tool("info) printf '%s' '" + listIndex + "' ;;\n"));
    app.start();
    QVERIFY(app.settled());
    QCOMPARE(names(app).size(), 7);
    QVERIFY(!app.sandbox.toolRuns().contains("info"));
    ChooserSeen chooser;
    answerChooser(app, chooser, "Games (2)");
    app.key(Qt::Key_F8);
    QTRY_VERIFY(chooser.seen);
    QCOMPARE(app.sandbox.toolRuns().last(), QStringLiteral("info"));
    QCOMPARE(chooser.rows.first(), QStringLiteral("All sections (7)"));
    QTRY_COMPARE(names(app), QStringList({"alpha", "gamma"}));
    QVERIFY(app.settled());
    // Read once: the next chooser asks the tool nothing.
    QVERIFY(activate(app));
    const int runs = int(app.sandbox.toolRuns().size());
    ChooserSeen again;
    answerChooser(app, again, QString());
    app.key(Qt::Key_F8);
    QTRY_VERIFY(again.seen);
    QCOMPARE(app.sandbox.toolRuns().size(), runs);
}

QTEST_MAIN(tst_SectionChooser)
#include "tst_sectionchooser.moc"
