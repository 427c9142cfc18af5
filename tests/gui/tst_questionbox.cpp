// The question asked before a command runs, as a box built from the trial's words.

#include "commandpreview.h"
#include "messageboxwatcher.h"
#include "operationpreview.h"
#include "trialrun.h"
#include "wordsbox.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

using Command = CommandPreview::Command;
using Run = TrialRun;
Q_DECLARE_METATYPE(CommandPreview::Command)

class tst_QuestionBox : public QObject
{
    Q_OBJECT

private slots:
    void questionBox_data();
    void questionBox();
    void askTellsWhetherToGoOn_data();
    void askTellsWhetherToGoOn();
};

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
    QTest::addRow("failed") << Command::Install << "<b>x</b>"
                            << Run{{}, {"opkg: the ``install'' command requires <pkgs>"}, 1}
                            << QMessageBox::Warning << QStringList{"Install Anyway", "Cancel"};
    QTest::addRow("nothing to do")
        << Command::Upgrade << "" << captured("opkg-0.4.4", "upgrade-all-nothing")
        << QMessageBox::Information << QStringList{"Close"};
}

void tst_QuestionBox::questionBox()
{
    QFETCH(Command, command);
    QFETCH(QString, name);
    QFETCH(Run, run);
    QFETCH(QMessageBox::Icon, icon);
    QFETCH(QStringList, buttons);

    QWidget window;
    const CommandPreview preview = previewOf(command, name, run);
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
    MessageBoxWatcher watcher;
    watcher.setAnswer(answer);
    const CommandPreview preview = previewOf(
        Command::Install, "demoapp", captured("ipkg-0.99.163", "noaction-install-dependency"));
    QCOMPARE(OperationPreview::answer(preview, WordsBox::exec(&window, preview.question())) ==
                 OperationPreview::Answer::GoOn,
             goOn);
    QCOMPARE(watcher.boxes().size(), 1);
    QCOMPARE(watcher.boxes().first().title, QString("Install Package"));
    QCOMPARE(watcher.boxes().first().text, QString("Install demoapp?"));
    QCOMPARE(watcher.boxes().first().defaultButton, QString("Cancel"));
    QCOMPARE(watcher.boxes().first().parent, &window);
}

QTEST_MAIN(tst_QuestionBox)
#include "tst_questionbox.moc"
