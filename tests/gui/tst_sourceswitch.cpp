// Source entries ticked and unticked through the window, on real source files in a sandbox:
// the one line switched in its file, the question that follows and the update it offers, the
// box for a file that cannot be written, and no switch while a run is under way.

#include "appfixture.h"
#include "immutableflag.h"
#include "pen.h"

#include <QScrollBar>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

// Ends in a slash so that a test can append a file name directly. This is the path as the tool
// knows it; sandbox.path() turns it into the real one, which fileBytes() and the permission checks
// need.
const QString sourcesDir = QStringLiteral("/opt/etc/ipkg/");
// One package is enough: showSources() waits for the list to hold something before it goes on. The
// newlines are real ones, since the tool prints the text through printf '%s'.
const QByteArray packages = "alpha - 1.0 - First package\nSuccessfully terminated.\n";
// Sorted after every file that a test switches in, so its entries come last.
const QString otherFile = QStringLiteral("/opt/etc/ipkg/zz-other.conf");
// A CRLF line end, a plain LF and a last lone # without a line end, so that a rewrite that evened
// out any of them would show in the byte comparison.
const QByteArray otherContent = "# kept as it is\r\nsrc/gz other http://other.example/feed\n#";
// One value for each radio button. The tests take all three enabled as the sign that no run is
// under way, and all three disabled as the sign of a run.
const QList<bool> allEnabled{true, true, true};
const QList<bool> allDisabled{false, false, false};
// The commands on offer while the sources are shown and nothing runs: of five, the first alone.
const QList<bool> quitOnly{true, false, false, false, false};

// A tool that lists packages and updates; an update waits for release("update") when asked to.
QByteArray tool(bool updateWaits = false)
{
    // The wait sits between the two echoes, so a waiting update has started and said something but
    // has not yet reported success. An argument that no branch matches prints nothing and leaves
    // the case with status 0.
    return "case \"$1\" in\n"
           "list|list_installed) printf '%s' " +
           Sandbox::shellQuote(packages) +
           " ;;\n"
           "update) echo 'Downloading lists.'; " +
           (updateWaits ? QByteArray("release update; ") : QByteArray()) +
           "echo 'Successfully terminated.' ;;\nesac";
}

// Reads the raw bytes, without text mode, so that CR and a missing last line end stay visible to
// the comparisons.
QByteArray fileBytes(const Sandbox &sandbox, const QString &relative)
{
    QFile file(sandbox.path(relative));
    // The marker tells a file that is gone from an empty one; the test for a vanished file expects
    // exactly this text.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Each entry as "[x] TEXT" (ticked) or "[ ] TEXT".
QStringList entries(const AppFixture &app)
{
    QStringList described;
    // The mark is four characters long in both forms, which lets a test exchange it with mid(4)
    // and keep the text of the entry.
    for (int row = 0; row < app.list()->count(); ++row)
        described << (app.checkState(row) == Qt::Checked ? "[x] " : "[ ] ") +
                         app.list()->entryText(row);
    return described;
}

// Where the check box of an entry is drawn, in the list's viewport.
QRect checkBoxOf(const AppFixture &app, int row)
{
    // In viewport coordinates, so clicks at this place have to be sent to the viewport and not to
    // the list itself.
    const QRect rect = app.list()->visualRect(app.entry(row));
    QStyleOptionViewItem option;
    option.initFrom(app.list()->viewport());
    option.rect = rect;
    // The style reserves room for a check box only when the option says that the item has one;
    // without this flag the rectangle would come back empty.
    option.features = QStyleOptionViewItem::HasCheckIndicator;
    return app.list()->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option,
                                               app.list());
}

// Taps the check box of an entry with the pen, as a user does.
void tapCheckBox(const AppFixture &app, int row)
{
    QTest::mouseClick(app.list()->viewport(), Qt::LeftButton, {}, checkBoxOf(app, row).center());
}

// Starts the window and shows its sources.
bool showSources(AppFixture &app)
{
    app.start();
    // Both conditions matter: the list must be filled and the start runs must be over, or the
    // click below would meet disabled radio buttons. On a timeout the function returns false and
    // the caller's QVERIFY ends the test.
    if (!QTest::qWaitFor(
            [&] { return app.list()->count() > 0 && app.radiosEnabled() == allEnabled; }))
        return false;
    QTest::mouseClick(app.radio("radioButton_show_repositories"), Qt::LeftButton);
    // Checked at once, with no wait: showing the sources reads files and starts no run, so the
    // radio buttons must not have been disabled by the click.
    return app.radiosEnabled() == allEnabled;
}

} // namespace

// Qt Test calls the private slots in the order of their declaration, and before a test its
// namesake ending in _data, which fills the table of rows. Each test builds its own AppFixture, so
// none depends on what another left behind.
class tst_SourceSwitch : public QObject
{
    Q_OBJECT

private slots:
    void tickSwitchesExactlyThatLine_data();
    void tickSwitchesExactlyThatLine();
    void listStaysWhereItWas();
    void questionAnswer_data();
    void questionAnswer();
    void writeThatFailsSaysWhyAndShowsTheFile_data();
    void writeThatFailsSaysWhyAndShowsTheFile();
    void noTickDuringARun();
    void tapAnywhereOrSpaceSwitchesTheSource_data();
    void tapAnywhereOrSpaceSwitchesTheSource();
    void checkBoxIsLargeEnoughForAPen();
    void eachDialectSwitchesItsOwnFiles_data();
    void eachDialectSwitchesItsOwnFiles();
    void demoTestingSourceSwitchedOnAndUpdated_data();
    void demoTestingSourceSwitchedOnAndUpdated();
};

// Each row gives a whole file before and after one tap, so that a change anywhere else in the file
// fails the comparison too.
void tst_SourceSwitch::tickSwitchesExactlyThatLine_data()
{
    QTest::addColumn<QByteArray>("content");
    // Counts the entries in the list, not the lines of the file: plain comment lines have no
    // entry.
    QTest::addColumn<int>("row");
    QTest::addColumn<QByteArray>("expected");

    QTest::addRow("untick among comments")
        << QByteArray("# the main feed\nsrc/gz main http://a.example/main\n# end\n") << 0
        << QByteArray("# the main feed\n#src/gz main http://a.example/main\n# end\n");
    QTest::addRow("tick: the # goes")
        << QByteArray("# testing\n#src/gz testing http://a.example/testing\n") << 0
        << QByteArray("# testing\nsrc/gz testing http://a.example/testing\n");
    // The tab goes as well as the spaces: everything from the # up to src is removed.
    QTest::addRow("tick: the # and the spaces before src go")
        << QByteArray("#  \t src/gz testing http://a.example/testing\n") << 0
        << QByteArray("src/gz testing http://a.example/testing\n");
    QTest::addRow("tick: every # before src goes")
        << QByteArray("## # src/gz testing http://a.example/testing\n") << 0
        << QByteArray("src/gz testing http://a.example/testing\n");
    // The # goes in at column 0 and the indent stays behind it, so the rest of the line is
    // unchanged.
    QTest::addRow("untick a source indented: # at the very start")
        << QByteArray("  src/gz main http://a.example/main\n") << 0
        << QByteArray("#  src/gz main http://a.example/main\n");
    // If the first line were taken for a source because it contains src, it would be row 0 and the
    // tap would change it instead of the second line.
    QTest::addRow("a comment that mentions src stays")
        << QByteArray("# built from /usr/src/feeds\n# src/gz built http://a.example/b\n") << 0
        << QByteArray("# built from /usr/src/feeds\nsrc/gz built http://a.example/b\n");
    // Five lines but four entries: the remark about telephony has none. Row 2 is therefore the
    // fourth line and row 3 the fifth.
    const QByteArray several = "src/gz core http://a.example/core\n"
                               "src/gz base http://a.example/base\n"
                               "# telephony is off\n"
                               "# src/gz telephony http://a.example/tel\n"
                               "src/gz luci http://a.example/luci\n";
    // replace() works in place, so each row changes a copy and the shared text stays intact for
    // the next one. The searched text occurs once in the file.
    QTest::addRow("several sources: the second unticked")
        << several << 1 << QByteArray(several).replace("src/gz base", "#src/gz base");
    QTest::addRow("several sources: the third ticked")
        << several << 2 << QByteArray(several).replace("# src/gz telephony", "src/gz telephony");
    QTest::addRow("several sources: the last unticked")
        << several << 3 << QByteArray(several).replace("src/gz luci", "#src/gz luci");
    // The CR before each LF has to survive, on the switched line as well as on its neighbours.
    QTest::addRow("CRLF line ends: untick")
        << QByteArray("# feeds\r\nsrc/gz a http://a.example/a\r\nsrc/gz b http://a.example/b\r\n")
        << 1
        << QByteArray("# feeds\r\nsrc/gz a http://a.example/a\r\n#src/gz b http://a.example/b\r\n");
    QTest::addRow("CRLF line ends: tick")
        << QByteArray("# feeds\r\n# src/gz a http://a.example/a\r\n") << 0
        << QByteArray("# feeds\r\nsrc/gz a http://a.example/a\r\n");
    // The file must not gain a line end that it did not have.
    QTest::addRow("no line end at the end: untick the last line")
        << QByteArray("src/gz a http://a.example/a\nsrc/gz b http://a.example/b") << 1
        << QByteArray("src/gz a http://a.example/a\n#src/gz b http://a.example/b");
    QTest::addRow("no line end at the end: tick")
        << QByteArray("# off for now\n# src/gz a http://a.example/a") << 0
        << QByteArray("# off for now\nsrc/gz a http://a.example/a");
    // The two lines are equal in every byte, so only the position can tell which one was meant. A
    // search for the text would hit the first.
    QTest::addRow("the same source twice: only the second line switched")
        << QByteArray("src/gz a http://a.example/a\nsrc/gz a http://a.example/a\n") << 1
        << QByteArray("src/gz a http://a.example/a\n#src/gz a http://a.example/a\n");
}

// Taps one entry and then checks everything the tap may and may not touch: the question, the bytes
// and modes of the file, the file beside it, the list, and the runs of the tool.
void tst_SourceSwitch::tickSwitchesExactlyThatLine()
{
    QFETCH(QByteArray, content);
    QFETCH(int, row);
    QFETCH(QByteArray, expected);

    AppFixture app;
    app.sandbox.writeTool(tool());
    const QString feeds = sourcesDir + "feeds.conf";
    app.sandbox.writeFile(feeds, content);
    // A second file with a comment and a source of its own, to show that switching one file leaves
    // its neighbour alone.
    app.sandbox.writeFile(otherFile, otherContent);
    // Modes 0640 rather than common defaults, so that a file written anew without its old modes
    // would be noticed.
    QVERIFY(QFile::setPermissions(app.sandbox.path(feeds),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    // Read back from the file instead of using the flags set above, so that both sides of the
    // later comparison come from the same call.
    const QFile::Permissions modes = QFile::permissions(app.sandbox.path(feeds));
    QVERIFY(showSources(app));
    const QStringList before = entries(app);
    // Taken before the tap, since it decides which way the tick and the mark are expected to turn.
    const bool wasTicked = app.checkState(row) == Qt::Checked;
    QVERIFY(app.boxes.boxes().isEmpty());

    tapCheckBox(app, row);
    // Waits until the watcher has recorded the question. The checks of the files come after this,
    // when the switch has been done.
    QTRY_COMPARE(app.boxes.boxes().size(), 1);
    const MessageBoxWatcher::Box box = app.boxes.boxes().first();
    QCOMPARE(box.title, "Sources Changed");
    QCOMPARE(box.text, "Update the package lists now?");
    QCOMPARE(box.icon, QMessageBox::Question);
    QCOMPARE(box.parent, app.window.get());
    QCOMPARE(box.buttonTexts, QStringList({"Update", "Later"}));
    QCOMPARE(box.defaultButton, "Update");

    QCOMPARE(fileBytes(app.sandbox, feeds), expected);
    QCOMPARE(QFile::permissions(app.sandbox.path(feeds)), modes);
    QCOMPARE(fileBytes(app.sandbox, otherFile), otherContent);
    QStringList after = before;
    // Only the mark of this row changes. With "[x] /gz main ..." before, mid(4) leaves "/gz main
    // ..." and the new mark goes in front.
    after[row] = (wasTicked ? "[ ] " : "[x] ") + before.at(row).mid(4);
    // The list was read again from the files, and kept where it was.
    QCOMPARE(entries(app), after);
    QCOMPARE(app.checkState(row), wasTicked ? Qt::Unchecked : Qt::Checked);
    // Nothing left beside the files.
    QCOMPARE(QDir(app.sandbox.path(sourcesDir)).entryList(QDir::Files | QDir::Hidden),
             QStringList({"feeds.conf", "zz-other.conf"}));
    // The watcher closed the question as Later: nothing more.
    QCOMPARE(app.sandbox.toolRuns(), AppFixture::startRuns());
    QCOMPARE(app.radiosEnabled(), allEnabled);
    QCOMPARE(app.commandsEnabled(), quitOnly);
}

// The list is read again after a switch, which could throw it back to the top. The test taps in
// the middle of a list scrolled to its end and expects the same scroll position and the same row
// there afterwards.
void tst_SourceSwitch::listStaysWhereItWas()
{
    AppFixture app;
    app.sandbox.writeTool(tool());
    QByteArray content;
    // Far more entries than fit in view, all of them ticked.
    for (int i = 0; i < 80; ++i)
        content += "src/gz feed" + QByteArray::number(i) + " http://a.example/" +
                   QByteArray::number(i) + "\n";
    app.sandbox.writeFile(sourcesDir + "many.conf", content);
    QVERIFY(showSources(app));
    // The list's height settles once the focus has left the search field and the form has
    // been laid out again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QScrollBar *bar = app.list()->verticalScrollBar();
    // Without a range to scroll, setValue() would do nothing and the comparison of positions would
    // prove nothing.
    QTRY_VERIFY(bar->maximum() > 0);
    bar->setValue(bar->maximum());
    const int at = bar->value();
    // indexAt() gives row -1 where there is no entry. The check below rejects that and row 0,
    // which a list scrolled down should not have at its middle.
    const int row = app.list()->indexAt(app.list()->viewport()->rect().center()).row();
    QVERIFY(row > 0);

    tapCheckBox(app, row);
    QTRY_COMPARE(app.boxes.boxes().size(), 1);
    QCOMPARE(app.checkState(row), Qt::Unchecked);
    // The entry just ticked is still under the pen.
    QCOMPARE(bar->value(), at);
    QCOMPARE(app.list()->indexAt(app.list()->viewport()->rect().center()).row(), row);
}

// The runs expected in all, from the start of the window on.
void tst_SourceSwitch::questionAnswer_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("runs");

    // After the update the packages are listed again, even though the sources are what is in view.
    QTest::addRow("Update runs the update")
        << "Update" << AppFixture::startRuns() + QStringList({"update", "list"});
    QTest::addRow("Later changes nothing more") << "Later" << AppFixture::startRuns();
}

// Follows both answers to the end, and checks that the window comes back to the same view of the
// sources either way.
void tst_SourceSwitch::questionAnswer()
{
    QFETCH(QString, answer);
    QFETCH(QStringList, runs);

    AppFixture app;
    app.sandbox.writeTool(tool());
    app.sandbox.writeFile(sourcesDir + "testing.conf", "#src/gz testing http://a.example/t\n");
    QVERIFY(showSources(app));
    // Has to be set before the tap, because the tap is what brings up the question.
    app.boxes.setAnswer(answer);
    tapCheckBox(app, 0);
    QTRY_COMPARE(app.boxes.titles(), QStringList{"Sources Changed"});
    // For Later this already holds when the question is closed; for Update it waits for both
    // further runs.
    QTRY_COMPARE(app.sandbox.toolRuns(), runs);
    QTRY_COMPARE(app.radiosEnabled(), allEnabled);

    // The sources stay in view, read again after the update, with the mode's commands.
    QVERIFY(app.radio("radioButton_show_repositories")->isChecked());
    QCOMPARE(entries(app), QStringList{"[x] /gz testing http://a.example/t"});
    QCOMPARE(app.commandsEnabled(), quitOnly);
    // Still one box: the update brought up no question or message of its own.
    QCOMPARE(app.boxes.titles(), QStringList{"Sources Changed"});
    // The output pane tells the two answers apart: it holds the tool's output after Update and is
    // empty after Later.
    if (answer == "Update")
        QVERIFY(app.pane()->toPlainText().contains("Downloading lists."));
    else
        QCOMPARE(app.pane()->toPlainText(), QString());
}

// The obstacle names the branch that the test takes to block the write. System reasons come from
// strerror(), so they match in whatever language the test runs.
void tst_SourceSwitch::writeThatFailsSaysWhyAndShowsTheFile_data()
{
    QTest::addColumn<QString>("obstacle");
    QTest::addColumn<QString>("reason");

    QTest::addRow("immutable file") << "immutable file" << QString::fromLocal8Bit(strerror(EPERM));
    QTest::addRow("immutable directory")
        << "immutable directory" << QString::fromLocal8Bit(strerror(EPERM));
    QTest::addRow("read-only mount")
        << "read-only mount" << QString::fromLocal8Bit(strerror(EROFS));
    QTest::addRow("file changed since it was read")
        << "changed" << QStringLiteral("The file has changed since it was read.");
    QTest::addRow("file gone since it was read")
        << "gone" << QString::fromLocal8Bit(strerror(ENOENT));
    // The reason is the program's own sentence and not a system error, because the system would
    // let root write the file.
    QTest::addRow("file of mode 0444, as root") << "read-only"
                                                << "The file is read-only.";
}

// Blocks the write after the list has been read, then taps. Whatever the obstacle, the file must
// keep its bytes, the list must show the file as it now is, and the tool must not run again.
void tst_SourceSwitch::writeThatFailsSaysWhyAndShowsTheFile()
{
    QFETCH(QString, obstacle);
    QFETCH(QString, reason);

    AppFixture app;
    app.sandbox.writeTool(tool());
    const QString feeds = sourcesDir + "feeds.conf";
    const QByteArray content = "# feeds\nsrc/gz a http://a.example/a\n";
    app.sandbox.writeFile(feeds, content);
    QVERIFY(showSources(app));
    QCOMPARE(entries(app), QStringList{"[x] /gz a http://a.example/a"});

    const QString path = app.sandbox.path(feeds);
    const QString dir = app.sandbox.path(sourcesDir);
    // The bytes expected at the end. They differ from the first content only where the obstacle
    // itself changes or removes the file.
    QByteArray now = content;
    QString undoImmutable;
    QString undoMount;
    // QSKIP and a failed check return from the function early, so the clean-up hangs on the scope.
    // Declared after app, it runs before app is destroyed, while the files still exist; an
    // immutable or mounted directory could not be removed. It captures by reference and so sees
    // the names set further down.
    const auto undo = qScopeGuard([&] {
        if (!undoImmutable.isEmpty())
            ImmutableFlag::set(undoImmutable, false);
        if (!undoMount.isEmpty())
            ::umount(QFile::encodeName(undoMount).constData());
    });
    if (obstacle.startsWith("immutable")) {
        // An immutable directory refuses new, renamed and removed entries, while the file inside
        // it carries no flag of its own.
        const QString target = obstacle.endsWith("file") ? path : dir;
        if (!ImmutableFlag::set(target, true))
            QSKIP("this file system or user cannot make a file immutable");
        // Set only once the flag is really on, so that the guard undoes nothing that was not done.
        undoImmutable = target;
    } else if (obstacle == "read-only mount") {
        const QByteArray d = QFile::encodeName(dir);
        // Binds the directory onto itself, which makes it a mount of its own that can be made
        // read-only without touching the rest of the file system.
        if (::mount(d.constData(), d.constData(), nullptr, MS_BIND, nullptr) != 0)
            QSKIP("no bind mounts for this user");
        // Recorded before the second mount call, so that the guard unmounts the directory even
        // when that call fails and the test is skipped.
        undoMount = dir;
        // A second call is needed because Linux ignores MS_RDONLY when a bind mount is first made.
        // MS_REMOUNT together with MS_BIND changes the flags of this mount alone.
        if (::mount(nullptr, d.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) !=
            0)
            QSKIP("a bind mount cannot be made read-only here");
    } else if (obstacle == "changed") {
        // Someone else unticked it and added a source above it.
        now = "src/gz new http://a.example/new\n# feeds\n#src/gz a http://a.example/a\n";
        // The second line was the source and is now the comment, and row 0 now belongs to another
        // source. Switching by the remembered line or row would hit the wrong one.
        app.sandbox.writeFile(feeds, now);
    } else if (obstacle == "gone") {
        QVERIFY(QFile::remove(path));
        now = "<unreadable>";
    } else if (obstacle == "read-only") {
        // As on the device: root could write the file, but its modes say no.
        if (::geteuid() != 0)
            QSKIP("the refusal matters for root, who could write the file: run as root");
        QVERIFY(
            QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    }

    QStringList shownUnderBox;
    // Records the entries while the box is open. Comparing only afterwards could not show that the
    // list had been read again before the box appeared.
    app.boxes.onBox([&](const MessageBoxWatcher::Box &) { shownUnderBox = entries(app); });
    tapCheckBox(app, 0);
    QTRY_COMPARE(app.boxes.boxes().size(), 1);
    const MessageBoxWatcher::Box box = app.boxes.boxes().first();
    QCOMPARE(box.title, "Source Not Changed");
    // Names the real path inside the sandbox, followed by the reason and the promise that the
    // entries below it are tested against.
    QCOMPARE(box.text, "The source could not be switched in " + path + ":\n" + reason +
                           "\nThe list shows the file as it is.");
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.parent, app.window.get());
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));

    // The ticks show what the files say, already under the box.
    const QStringList real =
        obstacle == "changed"
            ? QStringList({"[x] /gz new http://a.example/new", "[ ] /gz a http://a.example/a"})
        : obstacle == "gone" ? QStringList()
                             : QStringList{"[x] /gz a http://a.example/a"};
    // A removed file leaves no entries at all; a changed one shows the new source first and the
    // old one unticked, as in the file.
    QCOMPARE(shownUnderBox, real);
    QCOMPARE(entries(app), real);
    QCOMPARE(fileBytes(app.sandbox, feeds), now);
    // Looks for hidden leftovers with names such as ".feeds...". The name feeds.conf does not
    // contain ".feeds" and is not caught.
    QVERIFY(QDir(dir).entryList(QDir::Hidden | QDir::Files).filter(".feeds").isEmpty());
    QCOMPARE(app.sandbox.toolRuns(), AppFixture::startRuns());
    QCOMPARE(app.radiosEnabled(), allEnabled);
}

// Holds an update open at its wait, tries to tick the other entry in three ways, then lets the
// update finish and shows that the same entry can be switched again.
void tst_SourceSwitch::noTickDuringARun()
{
    AppFixture app;
    app.sandbox.writeTool(tool(true));
    const QString feeds = sourcesDir + "feeds.conf";
    app.sandbox.writeFile(feeds, "#src/gz a http://a.example/a\nsrc/gz b http://a.example/b\n");
    QVERIFY(showSources(app));
    const Qt::ItemFlags tickable =
        Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled;
    QCOMPARE(app.entry(1).flags(), tickable);

    app.boxes.setAnswer("Update");
    tapCheckBox(app, 0);
    // Once the tool has noted the update, it stays in that run until the test releases it, so the
    // checks below cannot race with its end.
    QTRY_COMPARE(app.sandbox.toolRuns(), AppFixture::startRuns() + QStringList({"update"}));
    const QByteArray switched = "src/gz a http://a.example/a\nsrc/gz b http://a.example/b\n";
    QCOMPARE(fileBytes(app.sandbox, feeds), switched);

    // While the update runs, the entries are drawn off and take no tick, from the pen or
    // from anything else.
    QCOMPARE(app.radiosEnabled(), allDisabled);
    // Without the enabled and selectable flags the entry still has a check box, but it is drawn
    // greyed and takes no input.
    QCOMPARE(app.entry(1).flags(), Qt::ItemFlags(Qt::ItemIsUserCheckable));
    tapCheckBox(app, 1);
    app.list()->setCurrentIndex(app.entry(1));
    QTest::keyClick(app.list(), Qt::Key_Space);
    // Goes round the view and its flags: the model itself has to refuse the change.
    QVERIFY(!app.list()->model()->setData(app.entry(1), Qt::Unchecked, Qt::CheckStateRole));
    QCOMPARE(app.checkState(1), Qt::Checked);
    // Nothing queued either: once the run is over, the file is still as the update found it.
    app.sandbox.release("update");
    QTRY_COMPARE(app.radiosEnabled(), allEnabled);
    QCOMPARE(app.boxes.titles(), QStringList{"Sources Changed"});
    // A tick kept back during the run would be carried out by now and would show as a # before the
    // second source.
    QCOMPARE(fileBytes(app.sandbox, feeds), switched);
    QCOMPARE(entries(app),
             QStringList({"[x] /gz a http://a.example/a", "[x] /gz b http://a.example/b"}));

    // Afterwards the entries take ticks again.
    QCOMPARE(app.entry(1).flags(), tickable);
    app.boxes.setAnswer("Later");
    tapCheckBox(app, 1);
    // The watcher keeps all boxes since the start, so the second question makes two.
    QTRY_COMPARE(app.boxes.boxes().size(), 2);
    QCOMPARE(fileBytes(app.sandbox, feeds),
             "src/gz a http://a.example/a\n#src/gz b http://a.example/b\n");
    QCOMPARE(app.sandbox.toolRuns(), AppFixture::startRuns() + QStringList({"update", "list"}));
}

// The last row is the counterexample: pressing on row 1 and releasing on row 0 must switch
// neither.
void tst_SourceSwitch::tapAnywhereOrSpaceSwitchesTheSource_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("switched");

    QTest::addRow("tap on the box") << "box" << true;
    QTest::addRow("tap on the text") << "text" << true;
    QTest::addRow("tap at the row's far end") << "end" << true;
    QTest::addRow("Space on the selected row") << "space" << true;
    QTest::addRow("pressed on one row, released on the next") << "slide" << false;
}

// Row 1 of two sources in one file, ticked or unticked by the pen through the window or by
// the keys, against the file's bytes.
void tst_SourceSwitch::tapAnywhereOrSpaceSwitchesTheSource()
{
    QFETCH(QString, how);
    QFETCH(bool, switched);

    AppFixture app;
    app.sandbox.writeTool(tool());
    const QString feeds = sourcesDir + "feeds.conf";
    const QByteArray content = "src/gz a http://a.example/a\n#src/gz b http://a.example/b\n";
    app.sandbox.writeFile(feeds, content);
    QVERIFY(showSources(app));
    app.boxes.setAnswer("Later");

    // The whole row, in viewport coordinates like the pen, which is also made for the viewport.
    const QRect row = app.list()->visualRect(app.entry(1));
    Pen pen(app.list()->viewport());
    if (how == "box") {
        pen.tap(checkBoxOf(app, 1).center());
    } else if (how == "text") {
        pen.tap(row.center());
    } else if (how == "end") {
        // Three pixels inside the right edge, at the height of the row: far from the check box but
        // still on the entry.
        pen.tap(QPoint(app.list()->viewport()->width() - 3, row.center().y()));
    } else if (how == "slide") {
        pen.press(row.center());
        pen.moveTo(app.list()->visualRect(app.entry(0)).center());
        pen.release();
    } else {
        app.list()->setFocus(Qt::TabFocusReason);
        // Home and Down lead to row 1 wherever the selection was before. The check after them
        // makes sure that Space acts on the intended source.
        QTest::keyClick(app.list(), Qt::Key_Home);
        QTest::keyClick(app.list(), Qt::Key_Down);
        QCOMPARE(app.list()->selectedEntryTexts(), QStringList{"/gz b http://a.example/b"});
        app.key(Qt::Key_Space);
    }

    if (switched) {
        QTRY_COMPARE(app.boxes.titles(), QStringList{"Sources Changed"});
        QCOMPARE(fileBytes(app.sandbox, feeds),
                 "src/gz a http://a.example/a\nsrc/gz b http://a.example/b\n");
        QCOMPARE(entries(app),
                 QStringList({"[x] /gz a http://a.example/a", "[x] /gz b http://a.example/b"}));
        // Read again, the entry is still the selected one: Space would switch it back.
        QCOMPARE(app.list()->selectedEntryTexts(), QStringList{"/gz b http://a.example/b"});
    } else {
        // Nothing queued: once the event loop has run, the file is as it was.
        QTest::qWait(0);
        QCoreApplication::processEvents();
        QVERIFY(app.boxes.boxes().isEmpty());
        QCOMPARE(fileBytes(app.sandbox, feeds), content);
        QCOMPARE(entries(app),
                 QStringList({"[x] /gz a http://a.example/a", "[ ] /gz b http://a.example/b"}));
    }
    QCOMPARE(app.sandbox.toolRuns(), AppFixture::startRuns());
}

// Measures the check box twice: as the style reports it, and as the pixels really drawn.
void tst_SourceSwitch::checkBoxIsLargeEnoughForAPen()
{
    AppFixture app;
    app.sandbox.writeTool(tool());
    app.sandbox.writeFile(sourcesDir + "feeds.conf",
                          "src/gz a http://a.example/a\n#src/gz b http://a.example/b\n");
    QVERIFY(showSources(app));

    // As large as the scroll bars are wide, and the row holds it whole.
    const int extent = app.list()->verticalScrollBar()->style()->pixelMetric(
        QStyle::PM_ScrollBarExtent, nullptr, app.list()->verticalScrollBar());
    QVERIFY(extent >= 28);
    for (int row = 0; row < 2; ++row) {
        const QRect box = checkBoxOf(app, row);
        QVERIFY2(box.width() >= 28 && box.height() >= 28,
                 qPrintable(QString("%1x%2").arg(box.width()).arg(box.height())));
        // A box reaching beyond its row would be cut off, or would overlap the entry next to it.
        QVERIFY(app.list()->visualRect(app.entry(row)).contains(box));
    }
    // Drawn so: across the box's middle, its frame reaches from one side to the other. The
    // list's own background is what lies beside it.
    const QImage image = app.list()->viewport()->grab().toImage();
    // Row 1, because the row above it guarantees that the pixel line just over the box lies inside
    // the image.
    const QRect box = checkBoxOf(app, 1);
    // Taken just left of and above the box. The column is held at 0 when the box begins at the
    // edge: a box at 5 gives 4, a box at 0 gives 0 and not -1.
    const QRgb background = image.pixel(box.left() - 1 > 0 ? box.left() - 1 : 0, box.top() - 1);
    int left = -1;
    int right = -1;
    // Keeps the first and the last column that differ from the background, so gaps inside the
    // frame do not matter. Columns 4 to 31 give 31 - 4 + 1 = 28, just enough.
    for (int x = 0; x < box.right() + 4 && x < image.width(); ++x) {
        if (image.pixel(x, box.center().y()) != background) {
            if (left < 0)
                left = x;
            right = x;
        }
    }
    QVERIFY2(left >= 0 && right - left + 1 >= 28,
             qPrintable(QString("%1 to %2").arg(left).arg(right)));
}

// The second column is a stem: ".conf" added to it names the main file, and "/extra.conf" a file
// in the directory of the same name.
void tst_SourceSwitch::eachDialectSwitchesItsOwnFiles_data()
{
    QTest::addColumn<QByteArray>("version");
    QTest::addColumn<QString>("etc");

    QTest::addRow("classic ipkg") << QByteArray("ipkg version 0.99.163") << "/opt/etc/ipkg";
    QTest::addRow("opkg") << QByteArray("opkg version 0.4.4") << "/opt/etc/opkg";
}

// Switches one source in the main file and one in the directory, and checks that a file of the
// other dialect is neither shown nor touched.
void tst_SourceSwitch::eachDialectSwitchesItsOwnFiles()
{
    QFETCH(QByteArray, version);
    QFETCH(QString, etc);

    AppFixture app;
    // The line put in front answers --version and exits, so that call never reaches the case
    // statement of tool().
    app.sandbox.writeTool("[ \"$1\" = --version ] && { echo " + Sandbox::shellQuote(version) +
                              "; exit 0; }\n" + tool(),
                          Sandbox::VersionAnswer::FromBody);
    const QByteArray main = "# the device's feed\nsrc/gz main http://a.example/main\n";
    const QByteArray extra = "# src/gz extra http://a.example/extra\r\n";
    app.sandbox.writeFile(etc + ".conf", main);
    app.sandbox.writeFile(etc + "/extra.conf", extra);
    // The other dialect's files are not the tool's: they show nothing and stay as they are.
    const QString other = etc.endsWith("ipkg") ? "/opt/etc/opkg" : "/opt/etc/ipkg";
    const QByteArray untouched = "src/gz foreign http://a.example/foreign\n";
    app.sandbox.writeFile(other + ".conf", untouched);
    QVERIFY(showSources(app));
    // The main file's source comes before the one from the directory, which fixes the rows tapped
    // below.
    QCOMPARE(entries(app), QStringList({"[x] /gz main http://a.example/main",
                                        "[ ] /gz extra http://a.example/extra"}));

    // No answer has been set yet, so this first question closes as Later and the update stays out
    // of the runs.
    tapCheckBox(app, 0);
    QTRY_COMPARE(app.boxes.boxes().size(), 1);
    QCOMPARE(fileBytes(app.sandbox, etc + ".conf"),
             "# the device's feed\n#src/gz main http://a.example/main\n");
    // From here on the question is answered with Update. The single update comes after both
    // switches.
    app.boxes.setAnswer("Update");
    tapCheckBox(app, 1);
    QTRY_COMPARE(app.boxes.boxes().size(), 2);
    QCOMPARE(fileBytes(app.sandbox, etc + "/extra.conf"),
             "src/gz extra http://a.example/extra\r\n");
    // opkg is asked for its upgradable packages too, after each list that changes them.
    QStringList runs = AppFixture::startRuns() + QStringList{"update", "list"};
    if (etc.endsWith("opkg")) {
        // Position 3 makes it the fourth run, among those from the start; the one appended below
        // follows the list read after the update.
        runs.insert(3, "list-upgradable");
        runs << "list-upgradable";
    }
    QTRY_COMPARE(app.sandbox.toolRuns(), runs);
    QTRY_COMPARE(app.radiosEnabled(), allEnabled);
    QCOMPARE(entries(app), QStringList({"[ ] /gz main http://a.example/main",
                                        "[x] /gz extra http://a.example/extra"}));
    QCOMPARE(fileBytes(app.sandbox, other + ".conf"), untouched);
    QCOMPARE(app.boxes.titles(), QStringList({"Sources Changed", "Sources Changed"}));
}

void tst_SourceSwitch::demoTestingSourceSwitchedOnAndUpdated_data()
{
    QTest::addColumn<QString>("dialect");
    QTest::addColumn<QString>("file");

    QTest::addRow("classic ipkg") << "ipkg"
                                  << "/opt/etc/ipkg/testing.conf";
    QTest::addRow("opkg") << "opkg"
                          << "/opt/etc/opkg/testing.conf";
}

// Goes the whole way with the demo's own tool and feed: switch the testing source on, update, and
// find a package that was not on offer before.
void tst_SourceSwitch::demoTestingSourceSwitchedOnAndUpdated()
{
    QFETCH(QString, dialect);
    QFETCH(QString, file);

    // The demo's device tree, with the package tool stand-in and its feeds.
    AppFixture app;
    // Fills the sandbox in place of writeTool() and writeFile(), so it has to be done before the
    // window starts. Any exit status but 0 ends the test.
    QCOMPARE(QProcess::execute(QStringLiteral("sh"), {MAKE_SANDBOX, "--dialect", dialect, "--feed",
                                                      DEMO_FEED, app.sandbox.root()}),
             0);
    app.start();
    // Allows 20 seconds instead of the usual 5, here and at the later waits for the demo's tool.
    QTRY_COMPARE_WITH_TIMEOUT(app.radiosEnabled(), allEnabled, 20000);
    // This version of nano must be missing at first, or finding it at the end would say nothing
    // about the testing source.
    QVERIFY(app.listTexts().filter(QRegularExpression("^nano - 8\\.0-r0 - ")).isEmpty());
    QTest::mouseClick(app.radio("radioButton_show_repositories"), Qt::LeftButton);
    // Matched by pattern because the feed's path differs from one machine to another. indexOf()
    // gives -1 when nothing matches, which the next check catches.
    const int row =
        int(app.listTexts().indexOf(QRegularExpression("^/gz testing file://.*/feed/testing$")));
    QVERIFY(row >= 0);
    QCOMPARE(app.checkState(row), Qt::Unchecked);
    const QByteArray before = fileBytes(app.sandbox, file);

    app.boxes.setAnswer("Update");
    tapCheckBox(app, row);
    QTRY_COMPARE(app.boxes.titles(), QStringList{"Sources Changed"});
    // With the line break in front, only a # at the very start of a line is replaced, and the rest
    // of the file has to be as it was.
    QCOMPARE(fileBytes(app.sandbox, file),
             QByteArray(before).replace("\n#src/gz testing", "\nsrc/gz testing"));
    QTRY_COMPARE_WITH_TIMEOUT(app.radiosEnabled(), allEnabled, 20000);
    QCOMPARE(app.checkState(row), Qt::Checked);
    // The count is that of the list of all packages, read after the update.
    const QRegularExpressionMatch updated =
        QRegularExpression("\nPackage lists updated: (\\d+) packages available.\n$")
            .match(app.pane()->toPlainText());
    // On a mismatch the whole output is printed, since the pattern alone would not tell what went
    // wrong.
    QVERIFY2(updated.hasMatch(), qPrintable(app.pane()->toPlainText()));
    QCOMPARE(app.boxes.titles(), QStringList{"Sources Changed"});

    // The tool now offers what the source holds, the libraries among it.
    QTest::mouseClick(app.radio("radioButton_show_all"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(app.radiosEnabled(), allEnabled, 20000);
    // The libraries have to be shown before counting, as the number in the message includes them.
    QVERIFY(app.showLibraries());
    QCOMPARE(app.list()->count(), updated.captured(1).toInt());
    QVERIFY(!app.listTexts().filter(QRegularExpression("^nano - 8\\.0-r0 - ")).isEmpty());
}

// Makes the main function that runs the tests. The moc file is included after it because a class
// with Q_OBJECT defined in a source file needs its generated code in the same unit.
QTEST_MAIN(tst_SourceSwitch)
#include "tst_sourceswitch.moc"
