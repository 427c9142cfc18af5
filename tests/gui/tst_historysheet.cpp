// Looking back at what changed, through the real window: each command that changed packages
// or the lists, or failed, recorded on the device when it ends; the History sheet that shows
// the records, the newest first, and a record's output; a history that cannot be written;
// and the age of the package lists, from list files with set modification times.

#include "appfixture.h"
#include "bottombarwidget.h"
#include "devicepaths.h"
#include "floatbar.h"
#include "historylog.h"
#include "historysheet.h"
#include "longpressbutton.h"

#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

namespace {

// A classic tool with two packages, one installed; each other command answers as given.
QByteArray tool(const QByteArray &commands = {})
{
    // The script matches on "$1 $2", so a command with no second word keeps a trailing space, as
    // in 'list ' or 'update '. The shell takes the first pattern that fits: COMMANDS stand before
    // the defaults and win over them. Each entry given must end with ";;", or the script does not
    // parse.
    return "case \"$1 $2\" in\n" + commands +
           "'list ') printf 'alpha - 1.0 - first\\nbeta - 2.0 - second\\n"
           "Successfully terminated.\\n' ;;\n"
           "'list_installed ') printf 'beta - 2.0 - second\\nSuccessfully terminated.\\n' ;;\n"
           "*) echo 'Successfully terminated.' ;;\n"
           "esac\n";
}

// A new HistoryLog reads the records on each call, so the tests compare what a fresh reader finds,
// not what the window holds in memory.
QList<HistoryRecord> records()
{
    return HistoryLog(DevicePaths::historyDir()).read();
}

// Activation comes from the window system some time after the request, so this waits for it and
// returns false if it does not come in time. Tests call it before they send keys, and again after
// a sheet has closed.
bool activate(AppFixture &app)
{
    app.window->activateWindow();
    return QTest::qWaitForWindowActive(app.window.get());
}

// The History sheet when it opens: its rows, and the record shown after tapping ROW (-1 for
// none), then closed.
struct Seen
{
    // Stays false when the dialog that came was not a HistorySheet, so a test that waits on it
    // fails instead of comparing empty rows.
    bool seen = false;
    QStringList rows;
    // Heading, words and output stay empty unless a row was asked for and the list has it.
    QString heading;
    QString words;
    QString output;
    int rowHeight = 0;
};

// Call this before the key or press that opens the sheet: it only leaves a handler with app.boxes,
// which fills SEEN when a dialog comes. SEEN is held by reference and must live until then; ROW is
// copied.
void answerHistory(AppFixture &app, Seen &seen, int row = -1)
{
    app.boxes.onDialog([&seen, row](QDialog *dialog) {
        auto *sheet = qobject_cast<HistorySheet *>(dialog);
        // Another dialog is turned away rather than left waiting for an answer.
        if (!sheet) {
            dialog->reject();
            return;
        }
        seen.seen = true;
        QListWidget *list = sheet->list();
        for (int i = 0; i < list->count(); ++i)
            seen.rows << list->item(i)->text();
        // An empty list has no item 0 to measure, so rowHeight keeps its 0.
        if (list->count() > 0)
            seen.rowHeight = list->visualItemRect(list->item(0)).height();
        if (row >= 0 && row < list->count()) {
            // The click goes to the viewport because visualItemRect() is in the viewport's
            // coordinates. The row must be in view for its centre to be hit, as rows 0 and 1 of
            // these short lists are.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualItemRect(list->item(row)).center());
            seen.heading = sheet->recordHeading()->text();
            seen.words = sheet->recordWords()->text();
            seen.output = sheet->recordOutput()->toPlainText();
            // Back to the rows, then out.
            QTest::mouseClick(sheet->backButton(), Qt::LeftButton);
            // -1 means that no record is shown, so Close is tapped only once Back has led to the
            // rows.
            if (sheet->shownRecord() != -1)
                return;
        }
        QTest::mouseClick(sheet->closeButton(), Qt::LeftButton);
    });
}

enum class Command { Install, Remove, Update };

} // namespace

// Lets the enum travel through the QVariant-based test table. The macro has to stand outside any
// namespace, and before the first addColumn or QFETCH that uses the type.
Q_DECLARE_METATYPE(Command)

class tst_HistorySheet : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs a slot with its _data namesake by name and runs the slot once for each row, so
    // the two must be renamed together.
    void recordsWrittenPerOutcome_data();
    void recordsWrittenPerOutcome();
    void sheetShowsRecordsNewestFirstAcrossARestart();
    void hostileRecordShowsAsText();
    void historyThatCannotBeWrittenIsToldOnce();
    void listsAge_data();
    void listsAge();
    void oldListsHintInADownloadFailure_data();
    void oldListsHintInADownloadFailure();
};

// Each row gives the tool's answer, the command to start and the record expected from it. Where
// the action is empty, the outcome, title and output are not looked at. The action's wording
// follows the outcome: "Installed alpha" when completed, "Install alpha" when failed.
void tst_HistorySheet::recordsWrittenPerOutcome_data()
{
    // The values streamed into a row must follow the order and the exact types of these columns.
    QTest::addColumn<QByteArray>("commands");
    QTest::addColumn<Command>("command");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("action"); // empty: nothing recorded
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("outputHolds");

    QTest::addRow("install completed")
        << QByteArray("'--force-defaults install') echo 'Installing alpha (1.0) to root...'; "
                      "echo 'Successfully terminated.' ;;\n")
        << Command::Install << "Install"
        << "Installed alpha"
        << "Completed"
        << "Ipkg Completed!"
        << "Installing alpha (1.0) to root...";
    QTest::addRow("install failed")
        << QByteArray("'--force-defaults install') echo 'Collected errors:'; "
                      "echo 'no room on the device'; exit 1 ;;\n")
        << Command::Install << "Install"
        << "Install alpha"
        << "Failed"
        << "Ipkg failed!"
        << "no room on the device";
    // The script kills its own shell, so the process ends by a signal and not with an exit code.
    // The outcome is still "Failed", the title differs, and the line printed before the crash must
    // be in the record.
    QTest::addRow("install that crashed")
        << QByteArray("'--force-defaults install') echo 'Installing alpha'; kill -SEGV $$ ;;\n")
        << Command::Install << "Install"
        << "Install alpha"
        << "Failed"
        << "Ipkg Crashed!"
        << "Installing alpha";
    // With no commands given the tool would answer with success, so it is the Cancel alone that
    // keeps the history empty.
    QTest::addRow("install cancelled at the question: nothing recorded")
        << QByteArray() << Command::Install << "Cancel" << QString() << QString() << QString()
        << QString();
    // The tool ends well here, yet no package changed: success by itself does not make a record.
    QTest::addRow("install that changed nothing: nothing recorded")
        << QByteArray("'--force-defaults install') echo 'Package alpha (1.0) installed in root "
                      "is up to date.'; echo 'Nothing to be done'; "
                      "echo 'Successfully terminated.' ;;\n")
        << Command::Install << "Install" << QString() << QString() << QString() << QString();
    QTest::addRow("remove completed")
        << QByteArray("'--force-defaults remove') echo 'Removing package beta from root...'; "
                      "echo 'Successfully terminated.' ;;\n")
        << Command::Remove << "Remove"
        << "Removed beta"
        << "Completed"
        << "Ipkg Completed!"
        << "Removing package beta from root...";
    // The answer is empty for an update, so the test sets none.
    QTest::addRow("update completed")
        << QByteArray("'update ') echo 'Updated list of available packages in /opt/lib/ipkg'; "
                      "echo 'Successfully terminated.' ;;\n")
        << Command::Update << QString() << "Updated the package lists"
        << "Completed"
        << "Package Lists Updated"
        << "Updated list of available packages";
    QTest::addRow("update failed")
        << QByteArray("'update ') echo 'An error ocurred, return value: 1.'; exit 1 ;;\n")
        << Command::Update << QString() << "Update the package lists"
        << "Failed"
        << "Ipkg Unknown Error"
        << "An error ocurred";
}

// Starts the window on the row's tool, checks that the history is still empty, runs one command
// from the toolbar and compares the history with the row.
void tst_HistorySheet::recordsWrittenPerOutcome()
{
    QFETCH(QByteArray, commands);
    QFETCH(Command, command);
    QFETCH(QString, answer);
    QFETCH(QString, action);
    QFETCH(QString, outcome);
    QFETCH(QString, title);
    QFETCH(QString, outputHolds);

    AppFixture app;
    // The tool must be in place before start(), which already runs it.
    app.sandbox.writeTool(tool(commands));
    app.start();
    QVERIFY(app.settled());
    // Neither the start's runs nor a change of mode is a command that is recorded.
    QTest::mouseClick(app.radio("radioButton_show_installed"), Qt::LeftButton);
    QVERIFY(app.settled());
    // A removal stays with the installed packages, where beta is listed; alpha is found only in
    // the list of all packages.
    if (command != Command::Remove) {
        QTest::mouseClick(app.radio("radioButton_show_all"), Qt::LeftButton);
        QVERIFY(app.settled());
    }
    // With an empty history here, whatever is found after the command comes from that command.
    QVERIFY(records().isEmpty());

    if (!answer.isEmpty())
        app.boxes.setAnswer(answer);
    // A second of slack, since a record's time may hold whole seconds only: a command begun at
    // 10:00:00.700 and recorded as 10:00:00 would otherwise seem older than its own start.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    const QString named = command == Command::Remove ? "beta" : "alpha";
    // The toolbar buttons go by number: 1 installs, 2 removes, 3 updates.
    switch (command) {
    case Command::Install:
        QVERIFY(app.selectPackage(named));
        app.window->clicktoolbarButton(1);
        break;
    case Command::Remove:
        QVERIFY(app.selectPackage(named));
        app.window->clicktoolbarButton(2);
        break;
    case Command::Update:
        app.window->clicktoolbarButton(3);
        break;
    }
    QVERIFY(app.settled());
    const QList<HistoryRecord> written = records();
    if (action.isEmpty()) {
        QVERIFY(written.isEmpty());
        return;
    }
    // Exactly one record for one command; the check also guards first(), which must not be called
    // on an empty list.
    QCOMPARE(written.size(), 1);
    const HistoryRecord &record = written.first();
    QCOMPARE(record.action(), action);
    QCOMPARE(record.outcome, outcome);
    QCOMPARE(record.title, title);
    QCOMPARE(record.tool, QStringLiteral("the classic ipkg"));
    QCOMPARE(record.versionLine, QStringLiteral("ipkg version 0.99.163"));
    QVERIFY(record.time >= before && record.time <= QDateTime::currentDateTime().addSecs(1));
    QVERIFY2(record.output.join('\n').contains(outputHolds), qPrintable(record.output.join('\n')));
    // An update is given no package, so there are no names to compare.
    if (command != Command::Update) {
        QCOMPARE(record.names, QStringList{named});
        // What the trial said it would change.
        QCOMPARE(record.packages, QStringList{named});
    }
    // A plain-text file under /opt/var/log/crateman, in the sandbox.
    QVERIFY(QFile::exists(app.sandbox.path("/opt/var/log/crateman/history.log")));
}

// Makes two records in one session, opens a new window on the same sandbox and reads them back in
// three ways: by F7, by a held press on the pane and from the float bar.
void tst_HistorySheet::sheetShowsRecordsNewestFirstAcrossARestart()
{
    LongPressButton::setLongPressTimeForTesting(150);
    // The press time is a static setting that outlives this test. The guard puts it back even when
    // a failed QVERIFY returns early.
    const auto restore = qScopeGuard([] { LongPressButton::setLongPressTimeForTesting(0); });
    AppFixture app;
    app.sandbox.writeTool(tool());
    app.start();
    QVERIFY(app.settled());
    app.boxes.setAnswer("Install");
    QVERIFY(app.selectPackage("alpha"));
    app.window->clicktoolbarButton(1);
    QVERIFY(app.settled());
    // The update comes second, so it must be the top row and the install the one below.
    app.window->clicktoolbarButton(3);
    QVERIFY(app.settled());
    QCOMPARE(records().size(), 2);

    // After a restart, F7 opens the sheet.
    app.window.reset();
    // Forgets the first session's boxes, so that the titles compared below hold the sheet alone.
    app.boxes.clear();
    app.start();
    QVERIFY(app.settled());
    QVERIFY(activate(app));
    // Counted after the restart's own runs and compared at the end, so that a run caused by
    // opening the sheet would show.
    const int runs = int(app.sandbox.toolRuns().size());
    Seen seen;
    answerHistory(app, seen, 1);
    app.key(Qt::Key_F7);
    QTRY_VERIFY(seen.seen);
    QCOMPARE(seen.rows.size(), 2);
    QVERIFY2(seen.rows.at(0).endsWith(" \u00b7 Updated the package lists \u00b7 Completed"),
             qPrintable(seen.rows.at(0)));
    QVERIFY2(seen.rows.at(1).endsWith(" \u00b7 Installed alpha \u00b7 Completed"),
             qPrintable(seen.rows.at(1)));
    // Day, month and time without a year, as in "5 Mar 14:02"; a row such as "12 Dec 2024 14:02"
    // would not match.
    QVERIFY(QRegularExpression("^\\d{1,2} [A-Z][a-z]{2} \\d\\d:\\d\\d \u00b7 ")
                .match(seen.rows.at(0))
                .hasMatch());
    QVERIFY(seen.rowHeight >= 64);
    // The record of the install, whole.
    QCOMPARE(seen.heading, seen.rows.at(1));
    QVERIFY2(seen.words.contains(
                 "install alpha\nPackage tool: the classic ipkg (ipkg version 0.99.163)"),
             qPrintable(seen.words));
    QVERIFY(seen.words.contains("Ipkg Completed!\nPackages succesfully installed."));
    QVERIFY2(seen.output.contains("Successfully terminated."), qPrintable(seen.output));
    QCOMPARE(app.boxes.titles(), QStringList{"History"});

    // Holding the pen on the output pane opens it too; so does the float bar's History.
    QVERIFY(activate(app));
    Seen again;
    answerHistory(app, again);
    // Pressed and not released: the wait below keeps events running while the 150 ms pass, and the
    // pen is lifted only after the sheet has been seen.
    QTest::mousePress(app.pane()->viewport(), Qt::LeftButton, {}, QPoint(40, 20));
    QTRY_VERIFY(again.seen);
    QTest::mouseRelease(app.pane()->viewport(), Qt::LeftButton, {}, QPoint(40, 20));
    QCOMPARE(again.rows, seen.rows);
    QVERIFY(activate(app));
    Seen third;
    answerHistory(app, third);
    app.key(Qt::Key_Menu);
    // F2 is sent only once the float bar is visible, since it is meant for the bar's History.
    QTRY_VERIFY(app.window->findChild<QuilletToolBar::FloatBar *>()->isVisible());
    app.key(Qt::Key_F2);
    QTRY_VERIFY(third.seen);
    // Nothing ran for any of it.
    QCOMPARE(app.sandbox.toolRuns().size(), runs);
}

// The record is written before the start and opened like any other. Its literal is broken after
// \x07 because the "a" of aria2 is a hex digit and would be read as part of the escape.
void tst_HistorySheet::hostileRecordShowsAsText()
{
    AppFixture app;
    app.sandbox.writeTool(tool());
    // A record put there by anything: escape sequences, a bell, bytes that are no UTF-8, and
    // a line that looks like the start of another record.
    app.sandbox.writeFile("/opt/var/log/crateman/history.log",
                          "Record: crateman history 1\nTime: 2024-12-12T14:02:33+01:00\n"
                          "Command: install\nNames: \x1b]2;owned\x07"
                          "aria2\n"
                          "Packages: \x1b]2;owned\x07"
                          "aria2\nOutcome: Completed\n"
                          "Title: Ipkg Completed!\n"
                          "Text: done\nOutput:\n \x1b[2Jgone\n Record: not one\n \xff\xfe\n\n"
                          "rm -rf /opt\n");
    app.start();
    QVERIFY(app.settled());
    QVERIFY(activate(app));
    Seen seen;
    answerHistory(app, seen, 0);
    app.key(Qt::Key_F7);
    QTRY_VERIFY(seen.seen);
    // One row only: the indented " Record: not one" counts as a line of output, and the "rm" line
    // after the blank line makes no record.
    QCOMPARE(seen.rows.size(), 1);
    // Shown in the time of the device that wrote it, with the year when it is not this one.
    QVERIFY2(seen.rows.first().startsWith("12 Dec "), qPrintable(seen.rows.first()));
    // In a row the escape character is gone and a space stands where the bell was, so the name
    // reads "]2;owned aria2".
    QVERIFY2(seen.rows.first().endsWith("14:02 \u00b7 Installed ]2;owned aria2 \u00b7 Completed"),
             qPrintable(seen.rows.first()));
    // In the output the escape character shows as U+FFFD, as does each of the two bytes that are
    // no UTF-8. The one space that indents each output line in the file is taken off.
    QCOMPARE(seen.output, QStringLiteral("\uFFFD[2Jgone\nRecord: not one\n\uFFFD\uFFFD"));
    QVERIFY(!seen.words.contains(QChar(0x1b)));
    // It was shown, not run: the tool saw the start's runs only.
    QCOMPARE(app.sandbox.toolRuns(), AppFixture::startRuns());
}

void tst_HistorySheet::historyThatCannotBeWrittenIsToldOnce()
{
    AppFixture app;
    app.sandbox.writeTool(tool());
    // Its folder cannot be made: a file stands in its way.
    app.sandbox.writeFile("/opt/var/log", "not a folder");
    app.start();
    QVERIFY(app.settled());
    app.boxes.setAnswer("Install");
    QVERIFY(app.selectPackage("alpha"));
    app.window->clicktoolbarButton(1);
    QVERIFY(app.settled());
    // The command went on as ever, and the pane said why it is not recorded.
    QCOMPARE(app.boxes.titles(), QStringList({"Install Package", "Ipkg Completed!"}));
    // The message names the file by its device path but the folder by its real path inside the
    // sandbox.
    const QString told =
        "The history of commands cannot be written to /opt/var/log/crateman/history.log (the "
        "folder " +
        app.sandbox.path("/opt/var/log/crateman") +
        " could not be made); commands "
        "go on without it.";
    QVERIFY2(app.pane()->toPlainText().contains(told), qPrintable(app.pane()->toPlainText()));
    // Once: the next command's pane does not say it again.
    QVERIFY(app.selectPackage("alpha"));
    app.window->clicktoolbarButton(1);
    QVERIFY(app.settled());
    // Two boxes for each install, the question and the result, so four after the second.
    QCOMPARE(app.boxes.titles().size(), 4);
    QVERIFY(!app.pane()->toPlainText().contains("history of commands"));
}

// One age below the limit and two above it. The rows place the limit between 3 and 15 days without
// fixing the exact day.
void tst_HistorySheet::listsAge_data()
{
    QTest::addColumn<int>("days"); // -1: no list file
    QTest::addColumn<QString>("warning");

    QTest::addRow("lists 45 days old") << 45 << "The package lists are 45 days old: tap Update.";
    QTest::addRow("lists of three days") << 3 << QString();
    QTest::addRow("lists 15 days old") << 15 << "The package lists are 15 days old: tap Update.";
}

void tst_HistorySheet::listsAge()
{
    QFETCH(int, days);
    QFETCH(QString, warning);

    AppFixture app;
    // The script's touch needs the real path in the sandbox. It stands in single quotes there, so
    // the path must not contain one.
    const QString list = app.sandbox.path("/opt/lib/ipkg/lists/main");
    // An update writes the list anew.
    app.sandbox.writeTool(tool("'update ') touch '" + list.toLocal8Bit() +
                               "'; echo 'Successfully terminated.' ;;\n"));
    app.sandbox.writeFile("/opt/lib/ipkg/lists/main", "Package: alpha\nSection: games\n");
    QFile file(list);
    // The file must be open for setFileTime(), and ReadWrite keeps its content where WriteOnly
    // alone would empty it.
    QVERIFY(file.open(QIODevice::ReadWrite));
    // The extra minute puts the age safely past the full day: 45 days and 60 seconds count as 45
    // days, however the clocks round.
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addDays(-days).addSecs(-60),
                             QFileDevice::FileModificationTime));
    file.close();
    app.start();
    QVERIFY(app.settled());
    // Only the bar's own label is wanted, not one inside a child widget.
    auto *label = app.window->findChild<QuilletToolBar::BottomBarWidget *>()->findChild<QLabel *>(
        QString(), Qt::FindDirectChildrenOnly);
    QVERIFY(label);
    const QString pane = app.pane()->toPlainText();
    if (warning.isEmpty()) {
        QCOMPARE(pane, AppFixture::classicToolPane());
        QVERIFY(!label->text().contains("package lists"));
        return;
    }
    // The pane's first line, and the label over the bar.
    QCOMPARE(pane, warning + "\n" + AppFixture::classicToolPane());
    QVERIFY2(label->text().startsWith(warning), qPrintable(label->text()));
    // The whole warning must fit the label's width, or its end would be cut off.
    QVERIFY(QFontMetrics(label->font()).horizontalAdvance(label->text()) <= label->width());

    // An update makes them new.
    app.window->clicktoolbarButton(3);
    QVERIFY(app.settled());
    // The touch in the tool's update gave the list file the present time; the label may follow a
    // little later, hence the wait.
    QTRY_VERIFY(!label->text().contains("package lists"));
}

// The hint needs both conditions, old lists and a failed download, so two of the rows each take
// one of them away.
void tst_HistorySheet::oldListsHintInADownloadFailure_data()
{
    QTest::addColumn<int>("days");
    QTest::addColumn<QByteArray>("error");
    QTest::addColumn<bool>("hint");

    const QByteArray download = "Failed to download http://feed.example/alpha_1.0_all.ipk.";
    QTest::addRow("old lists, a download failed") << 45 << download << true;
    QTest::addRow("fresh lists, a download failed") << 1 << download << false;
    QTest::addRow("old lists, another failure")
        << 45 << QByteArray("Cannot satisfy the dependency libz of package alpha.") << false;
}

// Ages the list file, lets an install fail with the row's error and looks for the hint in the
// result box and in the record.
void tst_HistorySheet::oldListsHintInADownloadFailure()
{
    QFETCH(int, days);
    QFETCH(QByteArray, error);
    QFETCH(bool, hint);

    AppFixture app;
    app.sandbox.writeTool(tool("'--force-defaults install') echo 'Installing alpha (1.0) to "
                               "root...'; echo 'An error ocurred, return value: 1.'; echo "
                               "'Collected errors:'; echo '" +
                               error + "'; exit 1 ;;\n"));
    app.sandbox.writeFile("/opt/lib/ipkg/lists/main", "Package: alpha\n");
    QFile file(app.sandbox.path("/opt/lib/ipkg/lists/main"));
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addDays(-days).addSecs(-60),
                             QFileDevice::FileModificationTime));
    file.close();
    app.start();
    QVERIFY(app.settled());
    app.boxes.setAnswer("Install");
    QVERIFY(app.selectPackage("alpha"));
    app.window->clicktoolbarButton(1);
    QVERIFY(app.settled());
    QCOMPARE(app.boxes.titles(), QStringList({"Install Package", "Ipkg failed!"}));
    const QString text = app.boxes.boxes().last().text;
    QVERIFY2(text.contains(QString::fromUtf8(error)), qPrintable(text));
    // The hint must be the very end of the text, after a blank line; with 45 days it reads "The
    // package lists are 45 days old; an Update may help."
    const QString added =
        QStringLiteral("\n\nThe package lists are %1 days old; an Update may help.").arg(days);
    QCOMPARE(text.endsWith(added), hint);
    // The record has the same words.
    QCOMPARE(records().value(0).text.endsWith(added), hint);
}

// Supplies main() with the application object that widgets need. The .moc include after it is
// required because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(tst_HistorySheet)
#include "tst_historysheet.moc"
