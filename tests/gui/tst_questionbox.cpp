// The question asked before a command runs, as a box built from the trial's words.

#include "commandpreview.h"
#include "messageboxwatcher.h"
#include "operationpreview.h"
#include "trialrun.h"
#include "wordsbox.h"

#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QtTest>

using Command = CommandPreview::Command;
using Run = TrialRun;
// The data tables carry Command inside QVariant, through addColumn and QFETCH, so the meta-type
// system has to know the type.
Q_DECLARE_METATYPE(CommandPreview::Command)

class tst_QuestionBox : public QObject
{
    Q_OBJECT

private slots:
    void questionBox_data();
    void questionBox();
    void askTellsWhetherToGoOn_data();
    void askTellsWhetherToGoOn();
    void wholePlanInAWideBox_data();
    void wholePlanInAWideBox();
};

// Each row gives a command, a name and a trial run, then the icon and buttons the box must show
// for them. The order of the buttons matters: the last one is expected to be both the default and
// the escape button.
void tst_QuestionBox::questionBox_data()
{
    QTest::addColumn<Command>("command");
    QTest::addColumn<QString>("name");
    QTest::addColumn<Run>("run");
    QTest::addColumn<QMessageBox::Icon>("icon");
    QTest::addColumn<QStringList>("buttons");

    QTest::addRow("install") << Command::Install << "demoapp"
                             << captured("opkg-0.4.4", "noaction-install-dependency")
                             << QMessageBox::Question << QStringList{"Install", "Cancel"};
    QTest::addRow("remove") << Command::Remove << "hello"
                            << captured("ipkg-0.99.163", "noaction-remove") << QMessageBox::Question
                            << QStringList{"Remove", "Cancel"};
    QTest::addRow("upgrade") << Command::Upgrade << "" << captured("opkg-0.1.8", "upgrade-all")
                             << QMessageBox::Question << QStringList{"Upgrade", "Cancel"};
    // The name and the tool's line both hold angle brackets. Read as rich text, "<b>x</b>" would
    // lose its tags and "<pkgs>" would vanish, so this row gives the plain-text checks something
    // to catch. The failed trial still leaves a way to go on.
    QTest::addRow("failed") << Command::Install << "<b>x</b>"
                            << Run{{}, {"opkg: the ``install'' command requires <pkgs>"}, 1}
                            << QMessageBox::Warning << QStringList{"Install Anyway", "Cancel"};
    // With one button, the last in the list is also the first: Close has to be default and escape
    // at once.
    QTest::addRow("nothing to do")
        << Command::Upgrade << "" << captured("opkg-0.4.4", "upgrade-all-nothing")
        << QMessageBox::Information << QStringList{"Close"};
}

// The texts are compared with the preview's own words, so this test checks that the box carries
// them over, not how they are phrased. Only the icon and the buttons come from the row.
void tst_QuestionBox::questionBox()
{
    QFETCH(Command, command);
    QFETCH(QString, name);
    QFETCH(Run, run);
    QFETCH(QMessageBox::Icon, icon);
    QFETCH(QStringList, buttons);

    QWidget window;
    const CommandPreview preview = previewOf(command, name, run);
    // The box is declared after its parent, so it is destroyed first and takes itself off the
    // window's children. The other way round, the window would delete the box and the pointer
    // would delete it again.
    std::unique_ptr<QMessageBox> box(WordsBox::create(&window, preview.question()));
    QCOMPARE(box->parentWidget(), &window);
    QCOMPARE(box->windowTitle(), preview.title());
    QCOMPARE(box->text(), preview.text());
    QCOMPARE(box->informativeText(), preview.informativeText());
    QCOMPARE(box->icon(), icon);
    QStringList texts;
    for (QAbstractButton *button : box->buttons())
        texts << button->text();
    texts.sort();
    // A sorted copy makes the comparison independent of the order in which the box returns its
    // buttons. The fetched list keeps its own order, since its last entry is needed below.
    QStringList sortedButtons = buttons;
    sortedButtons.sort();
    QCOMPARE(texts, sortedButtons);
    // Cancel (or Close) is what Enter and Escape give.
    QVERIFY(box->defaultButton());
    QCOMPARE(box->defaultButton()->text(), buttons.last());
    QCOMPARE(box->escapeButton(), box->defaultButton());
    // Names and the tool's words are shown as written, never as markup.
    QCOMPARE(box->textFormat(), Qt::PlainText);
    if (!preview.informativeText().isEmpty()) {
        // The informative text has a label of its own, found here by its content. The count shows
        // that the label was met: without it, a loop that matched nothing would pass.
        int informativeLabels = 0;
        for (QLabel *label : box->findChildren<QLabel *>()) {
            if (label->text() == preview.informativeText()) {
                QCOMPARE(label->textFormat(), Qt::PlainText);
                ++informativeLabels;
            }
        }
        QCOMPARE(informativeLabels, 1);
    }
}

// Only the button named after the command may let the operation go on.
void tst_QuestionBox::askTellsWhetherToGoOn_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("goOn");
    QTest::addRow("install") << "Install" << true;
    QTest::addRow("cancel") << "Cancel" << false;
    QTest::addRow("escape") << "" << false;
}

void tst_QuestionBox::askTellsWhetherToGoOn()
{
    QFETCH(QString, answer);
    QFETCH(bool, goOn);

    QWidget window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // exec() returns only after the box has been answered, so the watcher and its answer have to
    // be in place before the call.
    MessageBoxWatcher watcher;
    watcher.setAnswer(answer);
    const CommandPreview preview = previewOf(
        Command::Install, "demoapp", captured("ipkg-0.99.163", "noaction-install-dependency"));
    // Comparing with GoOn turns the answer into a bool: "Install" must give true, and whatever
    // else the preview makes of the other answers counts as false.
    QCOMPARE(OperationPreview::answer(preview, WordsBox::exec(&window, preview.question())) ==
                 OperationPreview::Answer::GoOn,
             goOn);
    QCOMPARE(watcher.boxes().size(), 1);
    QCOMPARE(watcher.boxes().first().title, QString("Install Package"));
    QCOMPARE(watcher.boxes().first().text, QString("Install demoapp?"));
    QCOMPARE(watcher.boxes().first().defaultButton, QString("Cancel"));
    QCOMPARE(watcher.boxes().first().parent, &window);
}

void tst_QuestionBox::wholePlanInAWideBox_data()
{
    QTest::addColumn<Run>("run");
    QTest::addColumn<Command>("command");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("items");

    // Fifteen packages whose names and versions hold hyphens; and an upgrade's versions.
    QStringList lines;
    QStringList items{"To install (15)"};
    // One arg() fills both places of %1. For i = 1 the tool's line is "Installing
    // libqt-embedded4-plugin-1 (4.8.7-r1) to root..." and the item is "
    // libqt-embedded4-plugin-1 4.8.7-r1".
    for (int i = 1; i <= 15; ++i) {
        lines
            << QStringLiteral("Installing libqt-embedded4-plugin-%1 (4.8.7-r%1) to root...").arg(i);
        items << QStringLiteral("    libqt-embedded4-plugin-%1 4.8.7-r%1").arg(i);
    }
    QTest::addRow("install of fifteen")
        << Run{lines, {}, 0} << Command::Install << "libqt-embedded4-plugin-1" << items;
    // The tool names the upgrade first, yet the expected list begins with the installs: items are
    // grouped by kind, each group under a heading with its count.
    QTest::addRow("upgrade with its versions")
        << Run{{"Upgrading nano on root from 7.2-r0 to 8.0-r0...",
                "Installing libmagic1 (5.45-r0) to root..."},
               {},
               0}
        << Command::Upgrade << "nano"
        << QStringList{"To install (1)", "    libmagic1 5.45-r0", "To upgrade (1)",
                       "    nano 7.2-r0 \u2192 8.0-r0"};
}

// Every package of the plan, one a line, in a part of the box that scrolls: a name or a
// version is never broken, and the box is wide enough to read them on the device's screen.
void tst_QuestionBox::wholePlanInAWideBox()
{
    QFETCH(Run, run);
    QFETCH(Command, command);
    QFETCH(QString, name);
    QFETCH(QStringList, items);

    QWidget window;
    window.resize(768, 988);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const CommandPreview preview = previewOf(command, name, run);
    std::unique_ptr<QMessageBox> box(WordsBox::create(&window, preview.question()));
    auto *list = box->findChild<QListWidget *>(QStringLiteral("wordsList"));
    QVERIFY(list);
    // Widths, row heights and positions are measured below, and they hold only once the shown box
    // has been laid out.
    box->show();
    QVERIFY(QTest::qWaitForWindowExposed(box.get()));
    QStringList shown;
    for (int row = 0; row < list->count(); ++row)
        shown << list->item(row)->text();
    QCOMPARE(shown, items);
    // Wide on the 768-pixel screen, and no wider than it.
    QVERIFY2(box->width() >= WordsBox::listedBoxWidth, qPrintable(QString::number(box->width())));
    QVERIFY2(box->width() <= 768, qPrintable(QString::number(box->width())));
    // One line an item, whole: none wraps and none is cut short.
    QVERIFY(!list->wordWrap());
    QCOMPARE(list->textElideMode(), Qt::ElideNone);
    // The first row, a short heading, sets the height for the rest; a wrapped package line would
    // be taller.
    const int rowHeight = list->visualItemRect(list->item(0)).height();
    for (int row = 0; row < list->count(); ++row) {
        QCOMPARE(list->visualItemRect(list->item(row)).height(), rowHeight);
        QVERIFY(list->item(row)->flags().testFlag(Qt::ItemIsEnabled));
        QVERIFY(!list->item(row)->flags().testFlag(Qt::ItemIsSelectable));
    }
    // Below the texts, above the buttons.
    const QRect listArea(list->mapTo(box.get(), QPoint()), list->size());
    for (QAbstractButton *button : box->buttons())
        QVERIFY(button->mapTo(box.get(), QPoint()).y() >= listArea.bottom());
    // Labels that are empty or hidden are passed over. The icon's label is one without text, and
    // it stands beside the texts, so its place says nothing about them.
    for (QLabel *label : box->findChildren<QLabel *>()) {
        if (!label->text().isEmpty() && label->isVisible())
            QVERIFY(label->mapTo(box.get(), QPoint()).y() < listArea.top());
    }
    // More lines than it shows at once: it scrolls, and every line can be reached.
    if (list->count() > WordsBox::listLinesShown) {
        QVERIFY(list->verticalScrollBar()->maximum() > 0);
        list->scrollToItem(list->item(list->count() - 1));
        // Both rectangles are in viewport coordinates, so containment means that the last line is
        // visible in full after scrolling.
        QVERIFY(
            list->viewport()->rect().contains(list->visualItemRect(list->item(list->count() - 1))));
    }
}

// Supplies main() with the QApplication that widgets need. The moc output is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(tst_QuestionBox)
#include "tst_questionbox.moc"
