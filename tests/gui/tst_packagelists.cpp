// The package lists: list runs and their parse, the three modes, the sources list, the
// search filter, the streaming of the tool's output, and process errors.

#include "appfixture.h"
#include "packagelistloader.h"

#include <QPushButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QtTest>

namespace {

const QString unknownErrorText = QStringLiteral(
    "The output from ipkg was unexpected and could not be understood.  Unable to get package "
    "list.");
const QList<bool> allEnabled{true, true, true};
const QList<bool> allDisabled{false, false, false};

// A tool that answers "list" and "list_installed" with the given outputs.
QByteArray listingTool(const QByteArray &all, const QByteArray &installed)
{
    // printf gets the text as an argument of '%s', so percent signs and backslashes in it come out
    // unchanged. Any other subcommand matches no branch and prints nothing.
    return "case \"$1\" in\n"
           "list) printf '%s' " +
           Sandbox::shellQuote(all) +
           " ;;\n"
           "list_installed) printf '%s' " +
           Sandbox::shellQuote(installed) + " ;;\nesac";
}

// Four entries stand before the completion line, the empty one counted. Tests wait for a count of
// 4 to know that this list is shown, so a line added here changes them as well.
const QByteArray allPackages = "alpha - 1.0 - First package\n"
                               "Beta-Tools - 2.1 - Tools for LIBRARIES\n"
                               "\n"
                               "gamma - 0.9-r3 - library of things\n"
                               "Successfully terminated.\n";
const QByteArray installedPackages = "alpha - 1.0 - First package\nSuccessfully terminated.\n";

// The width the style asks for to draw a row whole, with no "..." at its end.
int wholeRowWidth(const PackageListView *list, int row)
{
    // A plain delegate is asked instead of the view's own, so the width does not depend on what
    // the list does to draw its rows. The font and its metrics are set from the list, as the size
    // hint is measured with them.
    QStyleOptionViewItem option;
    option.initFrom(list);
    option.font = list->font();
    option.fontMetrics = QFontMetrics(list->font());
    const QStyledItemDelegate plain;
    return plain.sizeHint(option, list->model()->index(row, 0)).width();
}

// Every row of the list is at least as wide as it needs to be drawn whole, and the horizontal
// scroll bar reaches its end.
void verifyEveryRowWhole(const PackageListView *list)
{
    // The bar's maximum plus the viewport's width is the farthest point that scrolling reaches:
    // with 300 and 200, a row of up to 500 pixels can be read to its end. A failed check returns
    // from this function only, so the calling test still runs its next lines, though it is
    // recorded as failed.
    const QScrollBar *bar = list->horizontalScrollBar();
    for (int row = 0; row < list->count(); ++row) {
        const QRect rect = list->visualRect(list->model()->index(row, 0));
        const QString text = list->entryText(row);
        QVERIFY2(rect.width() >= wholeRowWidth(list, row), qPrintable(text));
        QVERIFY2(rect.width() >= list->fontMetrics().horizontalAdvance(text), qPrintable(text));
        QVERIFY2(bar->maximum() + list->viewport()->width() >= rect.width(), qPrintable(text));
    }
}

} // namespace

// Each test drives the whole window through an AppFixture. The tool and the source files are
// written into the sandbox before start(), which begins a list run by itself; the tests then wait
// with QTRY macros. The mode buttons are off while a list run goes on, so waiting for all of them
// to be on is waiting for its end, with the query for the marks included. Boxes are collected by
// app.boxes, and toolRuns() tells which subcommands were really run.
class tst_PackageLists : public QObject
{
    Q_OBJECT

private slots:
    void listIsEveryLineBeforeLastCompletionLine_data();
    void listIsEveryLineBeforeLastCompletionLine();
    void firstListRunHoldsTheModeButtons();
    void unknownOutputEmptiesTheListAndGivesModesBack();
    void crashShowsBothBoxesAndGivesModesBack();
    void toolThatCannotStartIsReported();
    void modeSwitchRunsOneInstalledList();
    void sourcesList();
    void commentedSourceReadsLikeSwitchedOn_data();
    void commentedSourceReadsLikeSwitchedOn();
    void sourceEntriesCanBeReadWhole();
    void aTapBesideTheBoxSelectsAndTicksTheSource();
    void missingSourcesDirectoryGivesEmptyList();
    void listMadeInManySlicesIsWhole_data();
    void listMadeInManySlicesIsWhole();
    void emptyListSaysWhy_data();
    void emptyListSaysWhy();
    void search_data();
    void search();
    void searchInSourcesModeNarrowsTheSources();
    void searchTextIsKeptAcrossListRuns();
    void longLinesCanBeScrolledIntoView();
    void widestLineInPixelsCanBeReadWhole_data();
    void widestLineInPixelsCanBeReadWhole();
    void everyRowOfTheDemoFeedCanBeReadWhole();
};

void tst_PackageLists::listIsEveryLineBeforeLastCompletionLine_data()
{
    QTest::addColumn<QStringList>("pieces");
    QTest::addColumn<QStringList>("expected");

    QTest::addRow("plain list") << QStringList{"a - 1 - x\nb - 2 - y\nSuccessfully terminated.\n"}
                                << QStringList{"a - 1 - x", "b - 2 - y"};
    QTest::addRow("empty lines kept") << QStringList{"a - 1\n\n\nb - 2\nSuccessfully terminated.\n"}
                                      << QStringList{"a - 1", "", "", "b - 2"};
    // Only the last completion line ends the list. The first one is followed by another, so it
    // stays as an ordinary entry, while "tail 1" and "tail 2" come after the last and are dropped.
    QTest::addRow("lines after the last completion line dropped")
        << QStringList{"a\nSuccessfully terminated.\nb\nSuccessfully terminated.\ntail 1\ntail 2"}
        << QStringList{"a", "Successfully terminated.", "b"};
    // The line is compared without the white space around it, so the blank, the tab and the space
    // at its end do not hide it.
    QTest::addRow("completion line with white space")
        << QStringList{"a - 1\n \t Successfully terminated. \n"} << QStringList{"a - 1"};
    QTest::addRow("completion line without final line break")
        << QStringList{"a - 1\nSuccessfully terminated."} << QStringList{"a - 1"};
    QTest::addRow("nothing before the completion line")
        << QStringList{"Successfully terminated.\n"} << QStringList{};
    // The cut falls inside the version number, "1" and ".0". Making lines from each read by itself
    // would give two broken entries in place of one.
    QTest::addRow("line split across two reads stays one entry")
        << QStringList{"pkg-a - 1", ".0 - desc\nSuccessfully terminated.\n"}
        << QStringList{"pkg-a - 1.0 - desc"};
    QTest::addRow("reads ending in a line break add no empty line")
        << QStringList{"a - 1\n", "b - 2\n", "Successfully terminated.\n"}
        << QStringList{"a - 1", "b - 2"};
    // Neither "Success" nor "fully terminated." is a completion line alone; only the joined line
    // is.
    QTest::addRow("completion line split across reads")
        << QStringList{"a - 1\nSuccess", "fully terminated.\n"} << QStringList{"a - 1"};
    // Pieces are the bytes the tool writes, one byte a character.
    QTest::addRow("UTF-8 text") << QStringList{QString::fromLatin1(
                                       "caf\xc3\xa9 - 1 - cr\xc3\xa8me \xe2\x82\xac\n"
                                       "Successfully terminated.\n")}
                                << QStringList{QString::fromUtf8("café - 1 - crème €")};
    QTest::addRow("a byte that is no UTF-8 reads as U+FFFD")
        << QStringList{QString::fromLatin1("caf\xe9 - 1 - x\nSuccessfully terminated.\n")}
        << QStringList{QString::fromUtf8("caf\uFFFD - 1 - x")};
    // The first read ends with 0xC3, the first half of a two-byte character, and 0xA9 comes with
    // the second. Decoding each read for itself would give two U+FFFD instead of one letter.
    QTest::addRow("a character split across two reads")
        << QStringList{QString::fromLatin1("caf\xc3"),
                       QString::fromLatin1("\xa9 - 1 - x\nSuccessfully terminated.\n")}
        << QStringList{QString::fromUtf8("café - 1 - x")};
}

void tst_PackageLists::listIsEveryLineBeforeLastCompletionLine()
{
    QFETCH(QStringList, pieces);
    QFETCH(QStringList, expected);

    AppFixture app;
    // The extra command writes to the standard error. Its word must turn up neither among the
    // entries nor in the pane, which are both compared whole below.
    app.sandbox.writeTool(Sandbox::chunkedOutput(pieces, "echo 'ignored' >&2"));
    app.start();
    QVERIFY(app.feedPieces(pieces));
    // Waiting for the buttons, and not for the count of rows, covers the rows that expect no
    // entries: an empty list has the right count before the tool has said anything.
    QTRY_COMPARE(app.radiosEnabled(), allEnabled);
    QCOMPARE(app.listTexts(), expected);
    // A loaded list leaves only the line on which tool was found in the pane; an empty one,
    // from a tool that keeps no lists, says first that there are none.
    QCOMPARE(
        app.pane()->toPlainText(),
        (expected.isEmpty() ? QStringLiteral("No package lists yet: tap Update.\n") : QString()) +
            AppFixture::classicToolPane());
    QVERIFY(app.search()->hasFocus());
    QVERIFY(app.boxes.boxes().isEmpty());
    // Checked last, when the runs are over: however the output was cut into pieces, the tool was
    // run no more often than at any start.
    QCOMPARE(app.sandbox.toolRuns(), AppFixture::startRuns());
}

void tst_PackageLists::firstListRunHoldsTheModeButtons()
{
    AppFixture app;
    const QStringList pieces{"a - 1\n", "Successfully terminated.\n"};
    app.sandbox.writeTool(Sandbox::chunkedOutput(pieces));
    app.start();
    // While the first list runs, no other mode can be chosen under it.
    QCOMPARE(app.radiosEnabled(), allDisabled);
    QVERIFY(app.feedPieces(pieces));
    QTRY_COMPARE(app.radiosEnabled(), allEnabled);
    QCOMPARE(app.listTexts(), QStringList{"a - 1"});
}

void tst_PackageLists::unknownOutputEmptiesTheListAndGivesModesBack()
{
    AppFixture app;
    // The answer to list_installed lacks the completion line, which is what makes it unknown
    // output. The query for the marks at the start gets the same answer, yet the single box
    // expected below belongs to the mode chosen by hand.
    app.sandbox.writeTool(listingTool(allPackages, "error: no database\n"));
    app.start();
    QTRY_COMPARE(app.list()->count(), 4);
    const QStringList before = app.listTexts();

    QTest::mouseClick(app.radio("radioButton_show_installed"), Qt::LeftButton);
    QTRY_COMPARE(app.boxes.boxes().size(), 1);
    const MessageBoxWatcher::Box box = app.boxes.boxes().first();
    QCOMPARE(box.title, "Ipkg Unknown Error");
    // The fixed text is followed by the tool's own words, without their final line break; the pane
    // further down keeps that break.
    QCOMPARE(box.text, unknownErrorText + "\n\nThe package tool said:\nerror: no database");
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.parent, app.window.get());
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));

    // None of the rows of the list before stay under the installed packages; the list says
    // why it is empty, also to a search, and offers nothing for the packages it lacks.
    QCOMPARE(app.listTexts(), QStringList());
    QCOMPARE(app.list()->emptyText(), "The installed packages could not be read.");
    // A search over a list that could not be read must not change the reason to "No packages
    // match", which would claim that the packages had been looked through.
    QTest::keyClicks(app.search(), "a");
    QCOMPARE(app.listTexts(), QStringList());
    QCOMPARE(app.list()->emptyText(), "The installed packages could not be read.");
    app.search()->clear();
    QCOMPARE(app.listTexts(), QStringList());
    QCOMPARE(app.commandsEnabled(), QList<bool>({true, false, false, true, false}));
    QCOMPARE(app.pane()->toPlainText(), "error: no database\n");
    // Not a dead end: another list can be chosen.
    QCOMPARE(app.radiosEnabled(), allEnabled);
    QTest::mouseClick(app.radio("radioButton_show_all"), Qt::LeftButton);
    // The first run is the failed one from the click above. The other two come from this click:
    // the list of all packages and, after it, the query for the marks.
    QTRY_COMPARE(app.sandbox.toolRuns(),
                 AppFixture::startRuns() +
                     QStringList({"list_installed", "list", "list_installed"}));
    QTRY_COMPARE(app.radiosEnabled(), allEnabled);
    QCOMPARE(app.listTexts(), before);
}

void tst_PackageLists::crashShowsBothBoxesAndGivesModesBack()
{
    AppFixture app;
    // The shell kills itself with SIGSEGV, so QProcess reports a crash and not an exit code.
    // "partial" is written before that, which is why it is still found in the pane at the end.
    app.sandbox.writeTool("[ \"$1\" = list ] && printf '%s' " + Sandbox::shellQuote(allPackages) +
                          "\n[ \"$1\" = list_installed ] && { echo partial; kill -SEGV $$; }");
    app.start();
    QTRY_COMPARE(app.list()->count(), 4);
    // The marks' own reading of the installed list crashed too, and only left the marks out.
    QTRY_COMPARE(app.radiosEnabled(), allEnabled);
    QVERIFY(app.boxes.boxes().isEmpty());

    QTest::mouseClick(app.radio("radioButton_show_installed"), Qt::LeftButton);
    // One crash gives two boxes in a fixed order: first the general one about the process, which
    // has no parent, then the one about the list, which belongs to the window.
    QTRY_COMPARE(app.boxes.boxes().size(), 2);
    const MessageBoxWatcher::Box crashed = app.boxes.boxes().at(0);
    QCOMPARE(crashed.title, "Crashed");
    QCOMPARE(crashed.text, "The ipkg process crashed.");
    QCOMPARE(crashed.icon, QMessageBox::Information);
    QCOMPARE(crashed.parent, nullptr);
    const MessageBoxWatcher::Box listCrashed = app.boxes.boxes().at(1);
    QCOMPARE(listCrashed.title, "Ipkg Crashed!");
    QCOMPARE(listCrashed.text, "Ipkg crashed while trying to retreive a list of packages.\n"
                               "Unable to get package list.");
    QCOMPARE(listCrashed.icon, QMessageBox::Critical);
    QCOMPARE(listCrashed.parent, app.window.get());

    // Not a dead end: another list can be chosen. The list of all is no list of the installed
    // packages: none of its rows stay.
    QCOMPARE(app.radiosEnabled(), allEnabled);
    QCOMPARE(app.list()->count(), 0);
    QCOMPARE(app.list()->emptyText(), "The installed packages could not be read.");
    QCOMPARE(app.pane()->toPlainText(), "partial\n");
}

void tst_PackageLists::toolThatCannotStartIsReported()
{
    AppFixture app;
    // The file is written as plain text and not through writeTool(), so the tool is found at its
    // path but the system refuses to run it. That is an error of starting, with no output and no
    // exit code to judge.
    app.sandbox.writeFile("/opt/bin/ipkg", "not a program\n"); // present, not executable
    app.start();
    QTRY_COMPARE(app.boxes.boxes().size(), 1);
    const MessageBoxWatcher::Box box = app.boxes.boxes().first();
    QCOMPARE(box.title, "Failed To Start");
    QCOMPARE(box.text, "The ipkg process failed to start.");
    QCOMPARE(box.icon, QMessageBox::Information);
    QCOMPARE(box.parent, nullptr);
    QCOMPARE(app.list()->count(), 0);
    // Not a dead end: the sources can still be looked at.
    QCOMPARE(app.radiosEnabled(), allEnabled);
}

void tst_PackageLists::modeSwitchRunsOneInstalledList()
{
    AppFixture app;
    app.sandbox.writeTool(listingTool(allPackages, installedPackages));
    app.start();
    QTRY_COMPARE(app.list()->count(), 4);
    // The modes come back once the marks' query after the list has ended.
    QTRY_COMPARE(app.radiosEnabled(), allEnabled);

    QTest::mouseClick(app.radio("radioButton_show_installed"), Qt::LeftButton);
    // Compared at once, without waiting: the buttons must be off as soon as the click returns, or
    // a second mode could be chosen over the running list.
    QCOMPARE(app.radiosEnabled(), allDisabled);
    QTRY_COMPARE(app.radiosEnabled(), allEnabled);
    QCOMPARE(app.listTexts(), QStringList{"alpha - 1.0 - First package"});
    // Exactly one run is added. The list of all packages is followed by a list_installed for the
    // marks; the installed list is not followed by another.
    QCOMPARE(app.sandbox.toolRuns(), AppFixture::startRuns() + QStringList({"list_installed"}));
    QVERIFY(app.boxes.boxes().isEmpty());
}

void tst_PackageLists::sourcesList()
{
    AppFixture app;
    app.sandbox.writeTool(listingTool(allPackages, installedPackages));
    const QString dir = QStringLiteral("/opt/etc/ipkg/");
    // Only the two src lines become entries. The comment and the empty line give none, and the
    // blanks around the first source are dropped.
    app.sandbox.writeFile(dir + "main.conf",
                          "# the main feed\n\n  src/gz main file:///feeds/main  \n"
                          "src/gz second file:///feeds/second\n");
    app.sandbox.writeFile(dir + "old.conf", "# src/gz old http://old.example/feed\n");
    app.sandbox.writeFile(dir + "tight.conf", "#src/gz tight http://tight/feed\n");
    // arch lines are settings and no sources, so this file adds no entry. Neither does the one
    // below it, as directories inside the sources directory are not searched.
    app.sandbox.writeFile(dir + "arch.conf", "arch all 1\narch armv5 10\n");
    app.sandbox.writeFile(dir + "nested/inner.conf", "src/gz nested file:///nested\n");
    // The long first line must not keep the source after it from being read, and the 511 number
    // signs of the next file must not make its source look commented out: both are expected below
    // as ticked entries.
    app.sandbox.writeFile(dir + "long.conf",
                          QByteArray(500, 'x') + "\nsrc/gz late file:///feeds/late\n");
    app.sandbox.writeFile(dir + "beyond.conf",
                          QByteArray(511, '#') + "\nsrc/gz hidden file:///hidden\n");
    // The length is given because the text holds a zero byte: 21 characters, the zero and 8 more
    // make 30. Without it the content would end at the zero byte. The entry stops there too, so
    // "src more" is not shown.
    app.sandbox.writeFile(dir + "zero.conf", QByteArray("src/gz zero file:///z\0src more", 30));
    // The comment holds "src" inside a path. Taking every "src" in a comment for a switched-off
    // source would add an unticked entry here.
    app.sandbox.writeFile(dir + "usr.conf", "# built from /usr/src/feeds\n"
                                            "src/gz built http://built.example/feed\n");
    // The source line and 70000 number signs are more than 64 KiB (65536 bytes), so the file is
    // read only in part, and its entry says so.
    app.sandbox.writeFile(dir + "big.conf",
                          "src/gz big http://big.example/feed\n" + QByteArray(70000, '#') + "\n");
    // The link points to a file that is never written. It must give no entry, and no box either,
    // as the end of the test checks.
    QFile::link(app.sandbox.path(dir + "gone.conf"), app.sandbox.path(dir + "dangling.conf"));
    app.start();
    QTRY_COMPARE(app.list()->count(), 4);
    QTRY_COMPARE(app.radiosEnabled(), allEnabled);

    QTest::mouseClick(app.radio("radioButton_show_repositories"), Qt::LeftButton);
    // Compared at once: the sources are read from files without a run of the tool, so the buttons
    // are never held, and the runs below are still those of the start.
    QCOMPARE(app.radiosEnabled(), allEnabled);
    QVERIFY(app.radio("radioButton_show_repositories")->hasFocus());
    QCOMPARE(app.sandbox.toolRuns(), AppFixture::startRuns());

    // One entry per source line, whole files read, in the order of the file names.
    QStringList entries;
    for (int row = 0; row < app.list()->count(); ++row) {
        QCOMPARE(app.entry(row).flags(),
                 Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        entries << (app.checkState(row) == Qt::Checked ? "[x] " : "[ ] ") +
                       app.list()->entryText(row);
    }
    // An entry is the line from behind "src" on, so it begins with "/gz". long.conf stands between
    // big.conf and main.conf, and the two sources of main.conf keep their order in the file.
    QCOMPARE(entries, QStringList({
                          "[x] /gz hidden file:///hidden",
                          "[x] /gz big http://big.example/feed [file cut at 64 KiB]",
                          "[x] /gz late file:///feeds/late",
                          "[x] /gz main file:///feeds/main",
                          "[x] /gz second file:///feeds/second",
                          "[ ] /gz old http://old.example/feed",
                          "[ ] /gz tight http://tight/feed",
                          "[x] /gz built http://built.example/feed",
                          "[x] /gz zero file:///z",
                      }));
    QVERIFY(app.boxes.boxes().isEmpty());
}

void tst_PackageLists::commentedSourceReadsLikeSwitchedOn_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("ticked");

    // Every row must give the same entry text, so only the tick can tell them apart. Number signs,
    // blanks and tabs before "src" are dropped in any mixture, as is the white space at the end.
    QTest::addRow("switched on") << QByteArray("src/gz extra http://feed.example/extra\n") << true;
    QTest::addRow("#src") << QByteArray("#src/gz extra http://feed.example/extra\n") << false;
    QTest::addRow("# src") << QByteArray("# src/gz extra http://feed.example/extra\n") << false;
    QTest::addRow("##  src") << QByteArray("##  src/gz extra http://feed.example/extra\n") << false;
    QTest::addRow("# # src") << QByteArray("# # src/gz extra http://feed.example/extra\n") << false;
    QTest::addRow("tab and spaces around")
        << QByteArray("  #\t src/gz extra http://feed.example/extra  \n") << false;
}

void tst_PackageLists::commentedSourceReadsLikeSwitchedOn()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, ticked);

    AppFixture app;
    app.sandbox.writeTool(listingTool(allPackages, installedPackages));
    app.sandbox.writeFile("/opt/etc/ipkg/extra.conf", content);
    app.start();
    QTRY_COMPARE(app.list()->count(), 4);
    QTRY_COMPARE(app.radiosEnabled(), allEnabled);
    QTest::mouseClick(app.radio("radioButton_show_repositories"), Qt::LeftButton);
    QCOMPARE(app.listTexts(), QStringList{"/gz extra http://feed.example/extra"});
    QCOMPARE(app.checkState(0), ticked ? Qt::Checked : Qt::Unchecked);
}

void tst_PackageLists::sourceEntriesCanBeReadWhole()
{
    AppFixture app;
    app.sandbox.writeTool(listingTool(allPackages, installedPackages));
    const QString dir = QStringLiteral("/opt/etc/ipkg/");
    // The long entry goes first, before the short ones.
    app.sandbox.writeFile(dir + "a.conf", "src/gz long http://feeds.example.org/quillet/stable/" +
                                              QByteArray(80, 'w') + "\n");
    // Together with a.conf this makes five files with one source each, hence the five entries
    // expected below. The four short ones check that the range is not taken from the last or the
    // usual row.
    for (const char *name : {"b", "c", "d", "e"})
        app.sandbox.writeFile(dir + name + ".conf",
                              QByteArray("src/gz ") + name + " file:///" + name + "\n");
    app.start();
    QTRY_COMPARE(app.list()->count(), 4);
    QTRY_COMPARE(app.radiosEnabled(), allEnabled);
    QTest::mouseClick(app.radio("radioButton_show_repositories"), Qt::LeftButton);
    QCOMPARE(app.list()->count(), 5);
    QVERIFY(app.list()->entryText(0).startsWith("/gz long"));
    // The scroll range follows the list's layout, which a shown list does a little later.
    QTRY_VERIFY(app.list()->horizontalScrollBar()->maximum() > 0);
    verifyEveryRowWhole(app.list());
}

void tst_PackageLists::aTapBesideTheBoxSelectsAndTicksTheSource()
{
    AppFixture app;
    app.sandbox.writeTool(listingTool(allPackages, installedPackages));
    const QByteArray content = "src/gz main file:///feeds/main\n";
    app.sandbox.writeFile("/opt/etc/ipkg/main.conf", content);
    app.start();
    QTRY_COMPARE(app.list()->count(), 4);
    QTRY_COMPARE(app.radiosEnabled(), allEnabled);
    QTest::mouseClick(app.radio("radioButton_show_repositories"), Qt::LeftButton);
    QCOMPARE(app.list()->count(), 1);

    const QModelIndex entry = app.entry(0);
    const QRect rect = app.list()->visualRect(entry);
    // The spy has to exist before the tap, as it counts only signals sent after it was made. The
    // answer to the box is set beforehand for the same reason: the tap is what brings the box up.
    const QSignalSpy ticks(app.list(), &PackageListView::sourceTicked);
    app.boxes.setAnswer("Later");
    QTest::mouseClick(app.list()->viewport(), Qt::LeftButton, {}, rect.center());
    // A tap on the text, beside the check box, is a tick as one on the box is (more in
    // tst_sourceswitch): the entry is the selected one, and its file is switched.
    QCOMPARE(app.list()->selectedEntryTexts(), QStringList{"/gz main file:///feeds/main"});
    QCOMPARE(ticks.count(), 1);
    QTRY_COMPARE(app.boxes.titles(), QStringList{"Sources Changed"});
    QCOMPARE(app.checkState(0), Qt::Unchecked);

    QFile file(app.sandbox.path("/opt/etc/ipkg/main.conf"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Switching off puts one "#" before the line and leaves every other byte as it was, with no
    // blank after the sign. After "Later" no run of the tool is added.
    QCOMPARE(file.readAll(), "#" + content);
    QCOMPARE(app.sandbox.toolRuns(), AppFixture::startRuns());
    QCOMPARE(app.radiosEnabled(), allEnabled);
}

void tst_PackageLists::missingSourcesDirectoryGivesEmptyList()
{
    AppFixture app;
    app.sandbox.writeTool(listingTool(allPackages, installedPackages));
    app.start();
    QTRY_COMPARE(app.list()->count(), 4);
    QTRY_COMPARE(app.radiosEnabled(), allEnabled);
    // No file was written below /opt/etc/ipkg here. The count must go from 4 to 0, so the packages
    // shown before may not stay when there is nothing to put in their place.
    QTest::mouseClick(app.radio("radioButton_show_repositories"), Qt::LeftButton);
    QCOMPARE(app.list()->count(), 0);
    QCOMPARE(app.radiosEnabled(), allEnabled);
}

void tst_PackageLists::listMadeInManySlicesIsWhole_data()
{
    QTest::addColumn<QByteArray>("tail");
    QTest::addColumn<int>("entries");
    QTest::addColumn<QString>("box");

    QTest::addRow("complete") << QByteArray("Successfully terminated.\n") << 300 << QString();
    // All 300 lines are well formed, but without the completion line none of them may be shown,
    // however many were made before the output was judged.
    QTest::addRow("no completion line")
        << QByteArray("Collected errors:\n") << 0 << QStringLiteral("Ipkg Unknown Error");
}

void tst_PackageLists::listMadeInManySlicesIsWhole()
{
    QFETCH(QByteArray, tail);
    QFETCH(int, entries);
    QFETCH(QString, box);

    // Seven bytes a slice: the run ends long before its lines are made, and is judged after.
    PackageListLoader::setSliceBytesForTesting(7);
    // The slice size is set for the loader class and not for one window, so it would stay for the
    // tests after this one. The guard puts it back even when a failed check leaves the function
    // early.
    const auto restore = qScopeGuard([] { PackageListLoader::setSliceBytesForTesting(0); });
    // Lines end in CR LF so that a slice can end between the two. The first ten lines have 16
    // bytes each; with cuts at every seventh byte, the CR of the fourth is byte 62 and its line
    // feed byte 63, the first of a new slice.
    QByteArray output;
    for (int i = 0; i < 300; ++i)
        output += "pkg" + QByteArray::number(i) + " - 1." + QByteArray::number(i) + " - x\r\n";
    AppFixture app;
    app.sandbox.writeTool("printf '%s' " + Sandbox::shellQuote(output + tail));
    app.start();
    // This wait must come before the count: the list is empty right after the start, so in the row
    // that expects no entries the count alone would be right before anything was read.
    QTRY_VERIFY(app.radiosEnabled() == allEnabled || !app.boxes.boxes().isEmpty());
    QTRY_COMPARE(app.list()->count(), entries);
    if (entries > 0) {
        QCOMPARE(app.list()->entryText(0), "pkg0 - 1.0 - x");
        QCOMPARE(app.list()->entryText(299), "pkg299 - 1.299 - x");
        QVERIFY(app.boxes.boxes().isEmpty());
    } else {
        QTRY_COMPARE(app.boxes.boxes().size(), 1);
        QCOMPARE(app.boxes.boxes().first().title, box);
    }
}

void tst_PackageLists::emptyListSaysWhy_data()
{
    QTest::addColumn<QByteArray>("all");
    QTest::addColumn<QByteArray>("installed");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("text");

    const QByteArray none = "Successfully terminated.\n";
    QTest::addRow("no match") << allPackages << installedPackages << "radioButton_show_all"
                              << "zzz" << QString::fromUtf8("No packages match \u201czzz\u201d.");
    // Beta-Tools is among all packages but not among the installed ones, so a match here would
    // mean that the search still looked through the list shown before.
    QTest::addRow("no match of installed")
        << allPackages << installedPackages << "radioButton_show_installed"
        << "Beta" << QString::fromUtf8("No packages match \u201cBeta\u201d.");
    QTest::addRow("nothing installed") << allPackages << none << "radioButton_show_installed"
                                       << ""
                                       << "No packages are installed.";
    QTest::addRow("no package lists") << none << installedPackages << "radioButton_show_all"
                                      << ""
                                      << "No package lists yet: tap Update.";
    QTest::addRow("no sources") << allPackages << installedPackages
                                << "radioButton_show_repositories"
                                << ""
                                << "No package sources in /opt/etc/ipkg.";
}

void tst_PackageLists::emptyListSaysWhy()
{
    QFETCH(QByteArray, all);
    QFETCH(QByteArray, installed);
    QFETCH(QString, mode);
    QFETCH(QString, search);
    QFETCH(QString, text);

    AppFixture app;
    // The tool would also answer an install with success, so a run made by mistake would pass
    // without an error box. It is the comparison of the runs at the end that shows none was made.
    app.sandbox.writeTool(listingTool(all, installed) + "\n[ \"$1\" = install ] && echo "
                                                        "'Successfully terminated.'");
    app.start();
    QTRY_COMPARE(app.radiosEnabled(), allEnabled);
    // Before any list is shown, an empty list says nothing.
    if (mode != "radioButton_show_all")
        QTest::mouseClick(app.radio(qPrintable(mode)), Qt::LeftButton);
    QTRY_COMPARE(app.radiosEnabled(), allEnabled);
    app.search()->setText(search);
    QCOMPARE(app.list()->count(), 0);
    QCOMPARE(app.list()->emptyText(), text);

    // The text is drawn in the list area, and is no entry.
    const QImage withText = app.list()->viewport()->grab().toImage();
    // Both pictures are of the same empty viewport and differ only in the text, so unequal
    // pictures prove that it is drawn. It is set again afterwards, as the tap below has to meet a
    // list that shows it.
    app.list()->setEmptyText(QString());
    const QImage blank = app.list()->viewport()->grab().toImage();
    app.list()->setEmptyText(text);
    QVERIFY(withText != blank);
    QTest::mouseClick(app.list()->viewport(), Qt::LeftButton, {}, QPoint(40, 20));
    QVERIFY(app.list()->selectedEntryTexts().isEmpty());
    QVERIFY(!app.list()->currentIndex().isValid());

    // Install finds no selection: no name, least of all the empty list's text, reaches the tool.
    if (mode != "radioButton_show_repositories") {
        // The runs are noted just before the click and compared after the box, so the runs of the
        // start and of the mode switch do not count.
        const QStringList runs = app.sandbox.toolRuns();
        app.window->clicktoolbarButton(1);
        QTRY_COMPARE(app.boxes.titles(), QStringList{"No Package Selected"});
        QTRY_COMPARE(app.radiosEnabled(), allEnabled);
        QCOMPARE(app.sandbox.toolRuns(), runs);
    }
}

void tst_PackageLists::search_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");

    const QString alpha = "alpha - 1.0 - First package";
    const QString beta = "Beta-Tools - 2.1 - Tools for LIBRARIES";
    const QString gamma = "gamma - 0.9-r3 - library of things";
    // The empty line is an entry like the others and is shown when nothing is searched for; a
    // search with text in it can never find it.
    QTest::addRow("empty text shows every line") << "" << QStringList{alpha, beta, "", gamma};
    QTest::addRow("capitals find small letters") << "GAMMA" << QStringList{gamma};
    QTest::addRow("small letters find capitals") << "beta-tools" << QStringList{beta};
    // "librar" stops just before the letters in which LIBRARIES and library differ, so it finds
    // both lines.
    QTest::addRow("in the description, any case") << "librar" << QStringList{beta, gamma};
    QTest::addRow("in the version") << "0.9-R3" << QStringList{gamma};
    // The text takes the end of the name, the separator and the start of the version. gamma also
    // ends in an "a", but its version begins with 0.
    QTest::addRow("across the separator") << "a - 1" << QStringList{alpha};
    QTest::addRow("no match") << "zebra" << QStringList{};
}

void tst_PackageLists::search()
{
    QFETCH(QString, text);
    QFETCH(QStringList, expected);

    AppFixture app;
    app.sandbox.writeTool(listingTool(allPackages, installedPackages));
    app.start();
    QTRY_COMPARE(app.list()->count(), 4);
    // A row is made current first so that there is a selection to lose: the search has to clear
    // it, and would pass that check for nothing on an untouched list.
    app.list()->setCurrentRow(0);

    // The field is empty at first, and setting an empty text again would signal no change. The
    // longer text makes the second call a real change in every row, and one that must bring lines
    // back.
    app.search()->setText(text + "x");
    app.search()->setText(text);
    QCOMPARE(app.listTexts(), expected);
    QVERIFY(app.list()->selectedEntryTexts().isEmpty());
    QVERIFY(app.search()->hasFocus());
    QVERIFY(app.boxes.boxes().isEmpty());
}

void tst_PackageLists::searchInSourcesModeNarrowsTheSources()
{
    AppFixture app;
    app.sandbox.writeTool(listingTool(allPackages, installedPackages));
    app.sandbox.writeFile("/opt/etc/ipkg/main.conf", "src/gz main file:///feeds/main\n");
    app.start();
    QTRY_COMPARE(app.list()->count(), 4);
    QTRY_COMPARE(app.radiosEnabled(), allEnabled);
    QTest::mouseClick(app.radio("radioButton_show_repositories"), Qt::LeftButton);
    QCOMPARE(app.listTexts(), QStringList{"/gz main file:///feeds/main"});

    // No package shows here: the search narrows the sources, and Clear shows them all again.
    QTest::keyClicks(app.search(), "alp");
    // "alp" would find alpha among the packages, so an empty list shows that only the sources are
    // searched in this mode.
    QCOMPARE(app.listTexts(), QStringList());
    QCOMPARE(app.list()->emptyText(), "No package sources match \u201calp\u201d.");
    app.search()->clear();
    QTest::keyClicks(app.search(), "FEEDS/M");
    QCOMPARE(app.listTexts(), QStringList{"/gz main file:///feeds/main"});
    QVERIFY(app.list()->showsSources());
    QTest::mouseClick(app.widget<QPushButton>("pushButton_clear_search"), Qt::LeftButton);
    QCOMPARE(app.listTexts(), QStringList{"/gz main file:///feeds/main"});
}

void tst_PackageLists::searchTextIsKeptAcrossListRuns()
{
    AppFixture app;
    // Two packages are installed, and "beta" is not in the list of all. With ALPHA still in the
    // field just one of the two may show, so the kept text has to be applied to the new list and
    // not only be left in the field.
    app.sandbox.writeTool(listingTool(allPackages, "alpha - 1.0 - First package\n"
                                                   "beta - 3 - other\nSuccessfully terminated.\n"));
    app.start();
    QTRY_COMPARE(app.list()->count(), 4);
    app.search()->setText("ALPHA");
    QCOMPARE(app.list()->count(), 1);

    QTest::mouseClick(app.radio("radioButton_show_installed"), Qt::LeftButton);
    QTRY_COMPARE(app.radiosEnabled(), allEnabled);
    QCOMPARE(app.search()->text(), "ALPHA");
    QCOMPARE(app.listTexts(), QStringList{"alpha - 1.0 - First package"});
    QVERIFY(app.search()->hasFocus());
}

void tst_PackageLists::longLinesCanBeScrolledIntoView()
{
    AppFixture app;
    const QByteArray longLine = "long - 1 - " + QByteArray(300, 'w');
    // The doubled backslashes reach the shell as "\n", which its printf turns into line breaks.
    // The long line goes in as the argument of %s.
    app.sandbox.writeTool("printf 'short - 1\\n%s\\nmid - 2 - m\\nSuccessfully terminated.\\n' " +
                          Sandbox::shellQuote(longLine));
    app.start();
    QTRY_COMPARE(app.list()->count(), 3);
    const int textWidth = app.list()->fontMetrics().horizontalAdvance(QString(longLine));
    // Each row, the short ones too, is as wide as the longest text, so the whole list scrolls as
    // one.
    for (int row = 0; row < 3; ++row)
        QVERIFY(app.list()->visualRect(app.entry(row)).width() >= textWidth);
    QVERIFY(app.list()->horizontalScrollBar()->maximum() > 0);

    // The width follows the matches and not all lines: once the long line is filtered out, nothing
    // is left to scroll to. The range changes with the layout, hence the wait.
    app.search()->setText("mid");
    QTRY_COMPARE(app.list()->horizontalScrollBar()->maximum(), 0);
}

void tst_PackageLists::widestLineInPixelsCanBeReadWhole_data()
{
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QString>("text");

    // The first line is longer, 89 characters against 54, but the second has the wide letters. A
    // list that took its width from the longest text could cut the second one off.
    const QByteArray narrowThenWide =
        "ii - 1 - " + QByteArray(80, 'i') + "\nWW - 1 - " + QByteArray(45, 'W') + "\nshort - 1\n";
    QTest::addRow("more narrow letters before fewer wide ones") << narrowThenWide << "";
    // The text finds the first two lines but not "short - 1", which ends before a second
    // separator.
    QTest::addRow("the same, searched") << narrowThenWide << " - 1 - ";
    QTest::addRow("only the narrow line left") << narrowThenWide << "iii";
    // The bytes 0xE6 and 0xEF are no whole characters in UTF-8, and such a byte reads as U+FFFD.
    // So it is the width of that character that counts in these rows.
    QTest::addRow("Latin-1 letters") << QByteArray("a - 1 - " + QByteArray(60, '\xe6') +
                                                   "\nb - 1 - " + QByteArray(70, '\xef') + "\n")
                                     << "";
    QTest::addRow("a description with a long address")
        << QByteArray("imagemagick-lite - 6.9 - image tools without the X11 and document "
                      "converters, see http://www.example.org/projects/imagemagick/lite\n"
                      "a - 1 - MMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMM\n")
        << "";
}

void tst_PackageLists::widestLineInPixelsCanBeReadWhole()
{
    QFETCH(QByteArray, output);
    QFETCH(QString, text);

    AppFixture app;
    app.sandbox.writeTool("printf '%s' " +
                          Sandbox::shellQuote(output + "Successfully terminated.\n"));
    app.start();
    QTRY_COMPARE(app.radiosEnabled(), allEnabled);
    app.search()->setText(text);
    // The check of the rows loops over what is there and would pass on an empty list, so there
    // must be at least one row.
    QVERIFY(app.list()->count() > 0);
    verifyEveryRowWhole(app.list());
}

void tst_PackageLists::everyRowOfTheDemoFeedCanBeReadWhole()
{
    AppFixture app;
    // execute() waits for the script to end and returns its exit code, or a negative number when
    // it could not be run. The sandbox is therefore complete before the window starts, and a
    // failed script ends the test here.
    QCOMPARE(QProcess::execute(QStringLiteral("sh"),
                               {MAKE_SANDBOX, "--feed", DEMO_FEED, app.sandbox.root()}),
             0);
    app.start();
    // The feed is much larger than the lists above, so the wait is up to 20 seconds instead of the
    // usual five.
    QTRY_COMPARE_WITH_TIMEOUT(app.radiosEnabled(), allEnabled, 20000);
    QVERIFY(app.showLibraries());
    QVERIFY(app.list()->count() > 300);
    verifyEveryRowWhole(app.list());

    // The rows are checked again after each switch, as each mode fills the list anew and needs its
    // own width. The wait also keeps the second click from falling on buttons that are still off.
    for (const char *mode : {"radioButton_show_installed", "radioButton_show_repositories"}) {
        QTest::mouseClick(app.radio(mode), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(app.radiosEnabled(), allEnabled, 20000);
        QVERIFY(app.list()->count() > 0);
        verifyEveryRowWhole(app.list());
    }
    QVERIFY(app.boxes.boxes().isEmpty());
}

QTEST_MAIN(tst_PackageLists)
#include "tst_packagelists.moc"
