// Install, remove, upgrade and update: the arguments given to the tool, how each run is
// judged from its output, and what the window does afterwards.

#include "appfixture.h"

#include <QtTest>

namespace {

// Runs the window against a shell script that plays the package tool, presses its buttons through
// their slots, and compares the message boxes, the recorded runs, the list and the output pane. A
// test builds its script, usually through toolWithCommand(), and hands it to the sandbox before
// the window starts, because starting already runs it. An accepted question leads from a trial run
// to the real one, then to an outcome box and, for several outcomes, a reload of the list. Each
// test has its own AppFixture, so only the constants here are shared.
const QByteArray startLines = "alpha - 1.0 - First package\n"
                              "beta - 2.0 - Second\n"
                              "plainentry\n"
                              "\n"
                              "-oops - 1 - a name like an option\n"
                              "Successfully terminated.\n";

// A tool whose list runs print the start lines and whose other runs run the given commands.
QByteArray toolWithCommand(const QByteArray &commands)
{
    // The list runs are caught before the given commands, so a reload prints the same entries
    // whatever those commands do, even when they crash. The lines go through %s because they are
    // data: printf would interpret a percent sign or a backslash in its format. The commands stand
    // on lines of their own in the default branch, so they may span several lines and need no
    // closing semicolon.
    return "case \"$1\" in\n"
           "list|list_installed) printf '%s' " +
           Sandbox::shellQuote(startLines) + " ;;\n*)\n" + commands + "\n;;\nesac";
}

// One value for each of the three mode radios. Tests wait for this state as the sign that a load
// or a command has ended and the window can take the next one.
const QList<bool> allEnabled{true, true, true};

// The title of the question that each command asks first, after its trial run (which the
// tools of these tests answer by naming the package as changed).
const QString installQuestion = QStringLiteral("Install Package");
const QString removeQuestion = QStringLiteral("Remove Package");
const QString upgradeQuestion = QStringLiteral("Upgrade Package");

QString questionOf(const QByteArray &slot)
{
    // Looks for the command inside the slot's name, so "pushButton_remove_clicked" gives the
    // remove question. A name with neither install nor remove in it falls through to the upgrade
    // title, so the slot for updating the lists, which asks nothing, must not be passed here.
    return slot.contains("install")  ? installQuestion
           : slot.contains("remove") ? removeQuestion
                                     : upgradeQuestion;
}
const QList<bool> allDisabled{false, false, false};

} // namespace

class tst_PackageOperations : public QObject
{
    Q_OBJECT

private slots:
    void argumentsComeFromTheSelection_data();
    void argumentsComeFromTheSelection();
    void optionLikeNameIsNeverPassed();
    void nameGoesBackAsTheListedBytes();
    void nameThatCannotGoBackExactlyIsRefused_data();
    void nameThatCannotGoBackExactlyIsRefused();
    void operationOutcome_data();
    void operationOutcome();
    void nothingSelectedStartsNoRun_data();
    void nothingSelectedStartsNoRun();
    void failedOperationKeepsOutputAndGivesControlsBack();
    void operationCrashGivesControlsBack();
    void trialRunThatCrashedAsksToGoOnAnyway();
    void toolQuestionGetsEndOfInput();
    void toolIsToldNeverToAsk_data();
    void toolIsToldNeverToAsk();
    void update_data();
    void update();
    void updateIsJudgedByItsOwnOutput();
    void paneKeepsTheLastCommandsOutput_data();
    void paneKeepsTheLastCommandsOutput();
    void updateInSourcesModeLeavesTheSearchOnTheSources();
    void failedUpdateOutputStaysThroughTheReload_data();
    void failedUpdateOutputStaysThroughTheReload();

private:
    static void startWithList(AppFixture &app, const QByteArray &commands);
};

void tst_PackageOperations::startWithList(AppFixture &app, const QByteArray &commands)
{
    // The script has to exist before start(): the window runs the tool while it comes up, and
    // those runs are the ones that AppFixture::startRuns() stands for in the comparisons.
    app.sandbox.writeTool(toolWithCommand(commands));
    app.start();
    QTRY_COMPARE(app.radiosEnabled(), allEnabled);
    // Six lines give five entries: the completion line is taken off, while the blank line stays as
    // an entry of its own. The rows are therefore 0 alpha, 1 beta, 2 plainentry, 3 the empty one
    // and 4 -oops, and the tests pick packages by these numbers. Changing startLines means going
    // through those numbers again.
    QCOMPARE(app.list()->count(), 5);
}

void tst_PackageOperations::argumentsComeFromTheSelection_data()
{
    QTest::addColumn<QByteArray>("slot");
    QTest::addColumn<int>("row");
    // A run is recorded as its arguments joined by tabs, so "--force-defaults\tinstall\talpha" is
    // three arguments. A row of -1 means that nothing is selected.
    QTest::addColumn<QString>("expectedRun");

    // The tool is told never to ask, before the command; its trial run gets the same
    // arguments after the option of a trial.
    QTest::addRow("install a package")
        << QByteArray("pushButton_install_clicked") << 0 << "--force-defaults\tinstall\talpha";
    // The argument is the part of the entry before its first " - ": row 1 reads "beta - 2.0 -
    // Second" and passes "beta".
    QTest::addRow("remove a package")
        << QByteArray("pushButton_remove_clicked") << 1 << "--force-defaults\tremove\tbeta";
    QTest::addRow("upgrade a package")
        << QByteArray("pushButton_upgrade_clicked") << 0 << "--force-defaults\tupgrade\talpha";
    QTest::addRow("entry without separator passes its whole text")
        << QByteArray("pushButton_install_clicked") << 2 << "--force-defaults\tinstall\tplainentry";
    // The tab at the end is what shows the empty third argument. The row after this one has no
    // such tab: there the argument is absent, which for upgrade means every package.
    QTest::addRow("empty entry passes an empty argument")
        << QByteArray("pushButton_install_clicked") << 3 << "--force-defaults\tinstall\t";
    QTest::addRow("nothing selected: command alone")
        << QByteArray("pushButton_upgrade_clicked") << -1 << "--force-defaults\tupgrade";
}

void tst_PackageOperations::argumentsComeFromTheSelection()
{
    QFETCH(QByteArray, slot);
    QFETCH(int, row);
    QFETCH(QString, expectedRun);

    AppFixture app;
    startWithList(app, "echo 'Successfully terminated.'");
    if (row >= 0)
        app.list()->setCurrentRow(row);
    app.invoke(slot.constData());
    // An upgrade of everything asks about every package.
    const QString question = row < 0 ? "Upgrade Packages" : questionOf(slot);
    // The question has to be accepted before the real run can start, so seeing both titles in this
    // order shows that the chain of question, run and outcome box went through once.
    QTRY_COMPARE(app.boxes.titles(), QStringList({question, "Ipkg Completed!"}));
    // A successful command adds four runs: the trial, the same arguments without -noaction, and
    // the two lists of the reload. Comparing the whole record also shows that nothing else ran in
    // between.
    QTRY_COMPARE(app.sandbox.toolRuns(),
                 AppFixture::startRuns() + QStringList({"-noaction\t" + expectedRun, expectedRun,
                                                        "list", "list_installed"}));
}

// The name is checked before anything is started, so the box is already there when the slot
// returns and no comparison has to wait. Not even the trial run may appear among the runs. The
// text put into the pane is a marker: a command that did start would replace it with its own first
// line.
void tst_PackageOperations::optionLikeNameIsNeverPassed()
{
    AppFixture app;
    startWithList(app, "echo 'Successfully terminated.'");
    app.list()->setCurrentRow(4);
    app.pane()->setPlainText("kept");
    app.invoke("pushButton_remove_clicked");

    QCOMPARE(app.boxes.boxes().size(), 1);
    const MessageBoxWatcher::Box box = app.boxes.boxes().first();
    QCOMPARE(box.title, "Invalid Package Name");
    QVERIFY(box.text.contains("\"-oops\" is not a valid package name"));
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.parent, app.window.get());
    QCOMPARE(app.sandbox.toolRuns(), AppFixture::startRuns());
    QCOMPARE(app.radiosEnabled(), allEnabled);
    QCOMPARE(app.pane()->toPlainText(), "kept");
}

// Follows one name through both conversions, from the tool's bytes to text in the list and from
// that text back to bytes in the argument. In the real run $1 is the option and $2 the command, so
// $3 is the name. The trial run begins with -noaction and does not reach the branch that notes the
// name.
void tst_PackageOperations::nameGoesBackAsTheListedBytes()
{
    AppFixture app;
    // The tool notes its arguments as bytes, in hex, so that nothing reads them as text.
    app.sandbox.writeTool(
        "case \"$1\" in\n"
        "list) printf 'ut\\303\\251f - 1.0 - caf\\303\\251 cr\\303\\250me "
        "\\342\\202\\254\\nSuccessfully terminated.\\n' ;;\n"
        "--force-defaults) printf '%s' \"$3\" | od -An -tx1 | tr -d ' \\n' > \"$ROOT/name\"\n"
        "echo 'Successfully terminated.' ;;\nesac");
    app.start();
    QTRY_COMPARE(app.radiosEnabled(), allEnabled);
    // The description reads as written.
    QCOMPARE(app.listTexts(), QStringList{QString::fromUtf8("utéf - 1.0 - café crème €")});
    app.list()->setCurrentRow(0);
    app.invoke("pushButton_install_clicked");
    QTRY_COMPARE(app.boxes.titles(), QStringList({installQuestion, "Ipkg Completed!"}));
    QFile name(app.sandbox.path("name"));
    QVERIFY(name.open(QIODevice::ReadOnly));
    // The literal is split because \x takes in as many hex digits as follow, and the "f" of the
    // name would be read as part of \xa9. The expected file content is "7574c3a966": u, t, the two
    // bytes of é, f.
    QCOMPARE(name.readAll(), QByteArray("ut\xc3\xa9"
                                        "f")
                                 .toHex());
}

void tst_PackageOperations::nameThatCannotGoBackExactlyIsRefused_data()
{
    // The doubled backslashes leave octal escapes for the shell's printf: caf\351 becomes the
    // bytes 63 61 66 e9. The second column is the text that the list shows once those bytes are
    // decoded.
    QTest::addColumn<QByteArray>("listed");
    QTest::addColumn<QString>("shown");

    // Each is the name part of a listed line, as the tool's bytes.
    QTest::addRow("a byte that is no UTF-8") << QByteArray("caf\\351") << "caf\uFFFD";
    // These bytes are valid UTF-8 for U+FFFD, yet the name is refused. Once decoded, the character
    // looks the same as the one put in place of a bad byte, as in the row above, so the text
    // cannot tell which bytes the tool had listed.
    QTest::addRow("U+FFFD itself") << QByteArray("a\\357\\277\\275b") << "a\uFFFDb";
    // From here on the names would survive the conversion unharmed. They are refused for holding
    // white space or a control character, so the rule covers more than the encoding.
    QTest::addRow("a space") << QByteArray("two words") << "two words";
    QTest::addRow("a tab") << QByteArray("tab\\tbed") << "tab\tbed";
    QTest::addRow("a control character") << QByteArray("bell\\007") << "bell\a";
    QTest::addRow("a no-break space") << QByteArray("nb\\302\\240sp") << "nb\u00A0sp";
}

void tst_PackageOperations::nameThatCannotGoBackExactlyIsRefused()
{
    QFETCH(QByteArray, listed);
    QFETCH(QString, shown);

    AppFixture app;
    app.sandbox.writeTool("case \"$1\" in\n"
                          "list) printf '" +
                          listed +
                          " - 1.0 - x\\nSuccessfully terminated.\\n' ;;\n"
                          "*) echo 'Successfully terminated.' ;;\nesac");
    app.start();
    QTRY_COMPARE(app.radiosEnabled(), allEnabled);
    // Such an entry is still listed, with the replacement character where a byte could not be
    // decoded. The refusal comes only when a command is asked for it.
    QCOMPARE(app.listTexts(), QStringList{shown + " - 1.0 - x"});
    app.list()->setCurrentRow(0);
    app.pane()->setPlainText("kept");
    app.dispatch("pushButton_install_clicked");

    QCOMPARE(app.boxes.boxes().size(), 1);
    const MessageBoxWatcher::Box box = app.boxes.boxes().first();
    QCOMPARE(box.title, "Invalid Package Name");
    QCOMPARE(box.text, "The selected entry \"" + shown +
                           "\" is not a valid package name.\nNothing was done.");
    QCOMPARE(box.icon, QMessageBox::Critical);
    // Nothing ran, and everything is offered again.
    QCOMPARE(app.sandbox.toolRuns(), AppFixture::startRuns());
    QCOMPARE(app.radiosEnabled(), allEnabled);
    // In the mode that the window starts in, the third and the fifth command are off. In the
    // installed mode all five are on, as nothingSelectedStartsNoRun() checks.
    QCOMPARE(app.commandsEnabled(), QList<bool>({true, true, false, true, false}));
    QCOMPARE(app.pane()->toPlainText(), "kept");
}

// To pass, a run needs exit code 0, the completion line on standard output, and nothing but blank
// lines after it. The failing rows break one or more of these conditions, and their texts show
// which words of the tool are chosen as the reason. Two rows meet the conditions but did no work,
// and get a title of their own.
void tst_PackageOperations::operationOutcome_data()
{
    QTest::addColumn<QByteArray>("commands");
    QTest::addColumn<QByteArray>("slot");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");

    const QByteArray install = "pushButton_install_clicked";
    const QByteArray remove = "pushButton_remove_clicked";
    const QByteArray upgrade = "pushButton_upgrade_clicked";
    const QString completed = QStringLiteral("Ipkg Completed!");
    const QString failed = QStringLiteral("Ipkg failed!");
    const QString nothing = QStringLiteral("Nothing Changed");
    const QString failedText =
        QStringLiteral("Ipkg did not respond as expected.\n Packages may not be installed "
                       "correctly.\n\n");
    QTest::addRow("completion line last")
        << QByteArray("printf 'Installing alpha (1.0) to "
                      "root...\\nSuccessfully terminated.\\n'")
        << install << completed << "Packages succesfully installed.";
    // Three lines follow the completion line, one of them made of spaces. Blank lines are skipped
    // in the search for the last line, so the run still passes.
    QTest::addRow("completion line then blank lines")
        << QByteArray("printf 'Successfully terminated.\\n\\n  \\n\\n'") << install << completed
        << "Packages succesfully installed.";
    // A failure box tells why, in the tool's words.
    QTest::addRow("completion line then collected errors")
        << QByteArray("printf 'Successfully terminated.\\nCollected errors:\\n * refused\\n'")
        << install << failed << failedText + "The package tool said:\nrefused";
    QTest::addRow("no output at all")
        << QByteArray("true") << install << failed
        << failedText + "The package tool said nothing about it; it ended with exit code 0.";
    QTest::addRow("only blank output")
        << QByteArray("printf '\\n\\n'") << install << failed
        << failedText + "The package tool said nothing about it; it ended with exit code 0.";
    QTest::addRow("exit 1 with completion line")
        << QByteArray("echo 'Successfully terminated.'; exit 1") << install << failed
        << failedText + "The package tool said nothing about it; it ended with exit code 1.";
    QTest::addRow("exit 3 with completion line")
        << QByteArray("echo 'Successfully terminated.'; exit 3") << install << failed
        << failedText + "The package tool said nothing about it; it ended with exit code 3.";
    // With no collected errors and nothing on the error stream, the last line of the ordinary
    // output becomes the reason. The exit code of 0 does not rescue the run.
    QTest::addRow("zero exit without completion line")
        << QByteArray("echo 'An error ocurred, return value: 1.'; exit 0") << install << failed
        << failedText + "The package tool said:\nAn error ocurred, return value: 1.";
    // The completion line counts only on standard output. It is not quoted as a reason for the
    // failure either, so the box falls back to the exit code.
    QTest::addRow("completion line on the error stream only")
        << QByteArray("echo 'Successfully terminated.' >&2") << install << failed
        << failedText + "The package tool said nothing about it; it ended with exit code 0.";
    // Both streams have a last line here, and the one from the error stream is quoted in place of
    // "Downloading x". Its "wget: " prefix stays, unlike the function names in the row below.
    QTest::addRow("the error stream's last line is quoted")
        << QByteArray("echo 'Downloading x'; echo 'wget: bad address' >&2; exit 1") << install
        << failed << failedText + "The package tool said:\nwget: bad address";
    QTest::addRow("eight lines quoted at most, each whole, function names left out")
        << QByteArray("echo 'Successfully terminated.'; echo 'Collected errors:'\n"
                      "printf ' * long: %0130d\\n' 0\n"
                      "for i in 1 2 3 4 5 6 7 8 9; do echo \" * check_data: line $i\"; done")
        << install << failed
        << failedText + "The package tool said:\n" + QString(130, '0') +
               "\nline 1\nline 2\nline 3\nline 4\nline 5\nline 6\nline 7";
    // The classic tool's words for a command that did nothing, with its completion line and
    // exit code 0: no failure. The list is reloaded all the same: the tool's words can mean
    // that it was out of date (a package listed as installed that is not).
    QTest::addRow("remove of a package that is not installed")
        << QByteArray("printf 'No packages removed.\\nSuccessfully terminated.\\n'") << remove
        << nothing << "No packages removed.";
    QTest::addRow("upgrade of a package that is up to date")
        << QByteArray("printf 'Package alpha (1.0) installed in root is up to "
                      "date.\\nSuccessfully terminated.\\n'")
        << upgrade << nothing << "Package alpha (1.0) installed in root is up to date.";
    // Ends with the same completion line as the remove that found nothing to do. The line before
    // it is what tells the two apart, so judging by the ending alone would mix them up.
    QTest::addRow("remove that removed")
        << QByteArray("printf 'Removing package alpha from root...\\nSuccessfully "
                      "terminated.\\n'")
        << remove << completed << "Packages succesfully removed.";
    QTest::addRow("upgrade that upgraded")
        << QByteArray("printf 'Upgrading alpha on root from 1.0 to 1.1...\\nSuccessfully "
                      "terminated.\\n'")
        << upgrade << completed << "Packages succesfully upgraded.";
}

void tst_PackageOperations::operationOutcome()
{
    QFETCH(QByteArray, commands);
    QFETCH(QByteArray, slot);
    QFETCH(QString, title);
    QFETCH(QString, text);

    AppFixture app;
    startWithList(app, commands);
    app.list()->setCurrentRow(0);
    QString paneAtBox;
    // Called for the question as well as for the outcome box. The later call overwrites the
    // earlier one, so after two boxes the variable holds the pane as it was at the outcome.
    app.boxes.onBox([&](const MessageBoxWatcher::Box &) { paneAtBox = app.pane()->toPlainText(); });
    app.invoke(slot.constData());
    QTRY_COMPARE(app.boxes.boxes().size(), 2);
    QCOMPARE(app.boxes.boxes().first().title, questionOf(slot));
    const MessageBoxWatcher::Box box = app.boxes.boxes().at(1);
    QCOMPARE(box.parent, app.window.get());
    QCOMPARE(box.title, title);
    QCOMPARE(box.text, text);
    if (title == "Ipkg Completed!" || title == "Nothing Changed") {
        QCOMPARE(box.icon, QMessageBox::Information);
        // The current mode is reloaded; the pane keeps what the tool said.
        QTRY_COMPARE(app.sandbox.toolRuns().size(), 7);
        // Three runs at the start, the trial and the command make five, so the runs from index 5
        // on are those of the reload.
        QCOMPARE(app.sandbox.toolRuns().mid(5), QStringList({"list", "list_installed"}));
        QTRY_COMPARE(app.radiosEnabled(), allEnabled);
        QCOMPARE(app.list()->count(), 5);
    } else {
        QCOMPARE(box.icon, QMessageBox::Critical);
        // A failed command is not followed by a reload here: the record stops at the trial and the
        // command.
        QCOMPARE(app.sandbox.toolRuns().size(), 5);
        QCOMPARE(app.radiosEnabled(), allEnabled);
    }
    // Compared after the reload where there is one. Equality means that nothing the list runs
    // printed went into the pane.
    QCOMPARE(app.pane()->toPlainText(), paneAtBox);
}

void tst_PackageOperations::nothingSelectedStartsNoRun_data()
{
    QTest::addColumn<QByteArray>("slot");
    QTest::addColumn<QString>("text");
    QTest::addRow("install") << QByteArray("pushButton_install_clicked")
                             << "Select a package in the list first, then tap Install.";
    QTest::addRow("remove") << QByteArray("pushButton_remove_clicked")
                            << "Select a package in the list first, then tap Remove.";
}

void tst_PackageOperations::nothingSelectedStartsNoRun()
{
    QFETCH(QByteArray, slot);
    QFETCH(QString, text);

    AppFixture app;
    startWithList(app, "echo 'Successfully terminated.'");
    // In the installed mode the five commands are all on, so the comparison further down can show
    // that the refusal switched none of them off. The click costs one more "list_installed" run,
    // which the expected record includes.
    QTest::mouseClick(app.radio("radioButton_show_installed"), Qt::LeftButton);
    QTRY_COMPARE(app.radiosEnabled(), allEnabled);
    app.pane()->setPlainText("kept");
    // Install and remove need a selected entry. Upgrade is not among the rows because without a
    // selection it is a valid command for every package.
    app.dispatch(slot.constData());
    QCOMPARE(app.boxes.titles(), QStringList{"No Package Selected"});
    QCOMPARE(app.boxes.boxes().first().text, text);
    QCOMPARE(app.boxes.boxes().first().icon, QMessageBox::Information);
    QCOMPARE(app.sandbox.toolRuns(), AppFixture::startRuns() + QStringList({"list_installed"}));
    QCOMPARE(app.radiosEnabled(), allEnabled);
    QCOMPARE(app.commandsEnabled(), QList<bool>(5, true));
    QCOMPARE(app.pane()->toPlainText(), "kept");
}

void tst_PackageOperations::failedOperationKeepsOutputAndGivesControlsBack()
{
    AppFixture app;
    // The pane shows what the tool wrote on both its streams, in order, however it came, as
    // UTF-8 text; zero bytes are left out.
    const QStringList pieces{"Installing alpha (1.0) to root...\nDownlo",
                             QString::fromLatin1("ading file:///feed/alpha.ipk\n\xc3\xa9tape\n")};
    // The first piece stops inside the word "Downloading", so the pane has to join text that
    // arrives in parts. In the second piece each Latin-1 character carries one byte: c3 and a9
    // together come out as é. The escape \000 writes a real zero byte between "cut" and "after".
    startWithList(app, Sandbox::chunkedOutput(pieces, "echo 'to the error stream' >&2\n"
                                                      "release 2\n"
                                                      "printf 'cut\\000after zero\\n'"));
    // The filter leaves the four entries that contain an "a" and hides the blank one. The list is
    // compared with those four after the failure, so the search must outlast the command.
    app.search()->setText("a");
    app.list()->setCurrentRow(0);
    app.invoke("pushButton_install_clicked");
    QVERIFY(app.feedPieces(pieces));
    // The tool is held at "release 2" until the error line has reached the pane. Without this wait
    // the last text on standard output could be read before the error stream, and the expected
    // order would not be fixed.
    QTRY_VERIFY(app.pane()->toPlainText().endsWith("to the error stream\n"));
    app.sandbox.release("2");
    // The tool ends normally, but no completion line was printed, and that alone makes the run a
    // failure.
    QTRY_COMPARE(app.boxes.titles(), QStringList({installQuestion, "Ipkg failed!"}));

    QCOMPARE(app.pane()->toPlainText(),
             QString::fromUtf8("Installing alpha\u2026\n"
                               "Installing alpha (1.0) to root...\n"
                               "Downloading file:///feed/alpha.ipk\nétape\n"
                               "to the error stream\ncutafter zero\n"));
    QCOMPARE(app.listTexts(), QStringList({"alpha - 1.0 - First package", "beta - 2.0 - Second",
                                           "plainentry", "-oops - 1 - a name like an option"}));
    // The failed command leaves no entry selected, so a package has to be picked again before the
    // next install or remove.
    QVERIFY(app.list()->selectedEntryTexts().isEmpty());
    QCOMPARE(app.radiosEnabled(), allEnabled);
    QCOMPARE(app.sandbox.toolRuns().size(), 5);
}

void tst_PackageOperations::operationCrashGivesControlsBack()
{
    AppFixture app;
    // The shell sends the signal to itself, so the run ends as a crash and not with an exit code.
    // The trial run is answered apart from these commands and does not crash, which is why the
    // question still comes first.
    startWithList(app, "echo 'Installing'; kill -SEGV $$");
    app.list()->setCurrentRow(0);
    app.dispatch("pushButton_install_clicked");
    // One crash brings two boxes: a general one, then one that names the operation. The checks
    // that follow therefore look at index 2.
    QTRY_COMPARE(app.boxes.titles(), QStringList({installQuestion, "Crashed", "Ipkg Crashed!"}));
    QCOMPARE(app.boxes.boxes().at(2).text, "Ipkg crashed while trying to install packages.\n"
                                           "Packages may not have installed correctly.");
    QCOMPARE(app.boxes.boxes().at(2).icon, QMessageBox::Critical);
    // After its box the list is read again, as after any other end of an operation, so that
    // it shows what the tool has now; then the modes and the mode's commands are back.
    QTRY_COMPARE(app.radiosEnabled(), allEnabled);
    QCOMPARE(app.commandsEnabled(), QList<bool>({true, true, false, true, false}));
    QCOMPARE(app.sandbox.toolRuns().size(), 7);
    QCOMPARE(app.sandbox.toolRuns().mid(5), QStringList({"list", "list_installed"}));
    // What the tool wrote before it died stays readable, below the program's own opening line, and
    // the reload adds nothing to it.
    QCOMPARE(app.pane()->toPlainText(), "Installing alpha\u2026\nInstalling\n");
}

void tst_PackageOperations::trialRunThatCrashedAsksToGoOnAnyway()
{
    AppFixture app;
    // FromBody passes the trial run on to these commands, so the inner case can crash it while the
    // real run succeeds. With the answer used by the other tests, the -noaction branch would not
    // be reached.
    app.sandbox.writeTool(toolWithCommand("case \"$1\" in\n"
                                          "-noaction) echo 'Installing alpha' ; kill -SEGV $$ ;;\n"
                                          "*) echo 'Successfully terminated.' ;;\nesac"),
                          Sandbox::VersionAnswer::Classic, Sandbox::DryRunAnswer::FromBody);
    app.start();
    QTRY_COMPARE(app.radiosEnabled(), allEnabled);
    app.list()->setCurrentRow(0);
    app.dispatch("pushButton_install_clicked");
    // The crash box comes before the question here, as it is the trial that crashed. The install
    // itself then completes, so there is no second crash box.
    QTRY_COMPARE(app.boxes.titles(), QStringList({"Crashed", installQuestion, "Ipkg Completed!"}));
    const MessageBoxWatcher::Box question = app.boxes.boxes().at(1);
    QCOMPARE(question.text, "Install alpha?");
    QCOMPARE(question.informativeText,
             "The trial run failed, so it is not known what else this will change.\n"
             "The package tool crashed.");
    QCOMPARE(question.buttonTexts, QStringList({"Install Anyway", "Cancel"}));
    // Going on anyway repeats the arguments of the trial without -noaction. A crashed trial
    // changes neither the command nor the reload after it.
    QTRY_COMPARE(app.sandbox.toolRuns(),
                 AppFixture::startRuns() +
                     QStringList({"-noaction\t--force-defaults\tinstall\talpha",
                                  "--force-defaults\tinstall\talpha", "list", "list_installed"}));
    QTRY_COMPARE(app.radiosEnabled(), allEnabled);
}

// The shell's read fails at end of input and the script goes on to its completion line. If the
// input were left open with nothing in it, read would block, the run would not end and the second
// box would not come.
void tst_PackageOperations::toolQuestionGetsEndOfInput()
{
    AppFixture app;
    // As the classic tool asks about a changed configuration file; end of input means keep it.
    startWithList(app, "printf 'Configuration file changed. Replace it? [y/N] '\n"
                       "if read answer; then echo \"answer $answer\"; else echo 'kept'; fi\n"
                       "echo 'Successfully terminated.'");
    app.list()->setCurrentRow(0);
    app.invoke("pushButton_install_clicked");
    QTRY_COMPARE(app.boxes.titles(), QStringList({installQuestion, "Ipkg Completed!"}));
}

void tst_PackageOperations::toolIsToldNeverToAsk_data()
{
    QTest::addColumn<QByteArray>("slot");
    QTest::addColumn<QString>("command");
    QTest::addRow("install") << QByteArray("pushButton_install_clicked") << "install";
    QTest::addRow("remove") << QByteArray("pushButton_remove_clicked") << "remove";
    QTest::addRow("upgrade") << QByteArray("pushButton_upgrade_clicked") << "upgrade";
}

// The script looks only at its first argument, so the option must stand before the command: with
// "install" first it would loop without end and the outcome box would not come. The trial run
// starts with -noaction but is answered before these commands are reached, so it does not fall
// into the loop.
void tst_PackageOperations::toolIsToldNeverToAsk()
{
    QFETCH(QByteArray, slot);
    QFETCH(QString, command);

    AppFixture app;
    // As the classic tool does on a changed configuration file: unless told before the command
    // to take the defaults, it asks and then spins, whatever its input holds.
    startWithList(app, "if [ \"$1\" != --force-defaults ]; then\n"
                       "  printf '    *** /opt/etc/alpha.conf (Y/I/N/O/D) [default=N] ? '\n"
                       "  while :; do read answer; done\n"
                       "fi\n"
                       "echo 'Successfully terminated.'");
    app.list()->setCurrentRow(0);
    app.invoke(slot.constData());
    QTRY_COMPARE(app.boxes.titles(), QStringList({questionOf(slot), "Ipkg Completed!"}));
    QTRY_COMPARE(
        app.sandbox.toolRuns(),
        AppFixture::startRuns() +
            QStringList({"-noaction\t--force-defaults\t" + command + "\talpha",
                         "--force-defaults\t" + command + "\talpha", "list", "list_installed"}));
    QTRY_COMPARE(app.radiosEnabled(), allEnabled);
}

void tst_PackageOperations::update_data()
{
    QTest::addColumn<QByteArray>("commands");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QString>("text");

    QTest::addRow("completion line: no box")
        << QByteArray("printf 'Downloading file:///feed/Packages.gz\\nSuccessfully "
                      "terminated.\\n'")
        << QStringList() << QString();
    // An update is judged more loosely than an install: the completion line may be followed by
    // other text, even collected errors. The same output after an install is a failure in
    // operationOutcome_data().
    QTest::addRow("completion line anywhere counts")
        << QByteArray("printf 'Successfully terminated.\\nCollected errors:\\n * x\\n'")
        << QStringList() << QString();
    // The output names no download before the error, so no source can be blamed and the box speaks
    // of unexpected output. Where a "Downloading" line comes first, as in
    // failedUpdateOutputStaysThroughTheReload_data(), the title is "Ipkg failed!" instead.
    QTest::addRow("no completion line")
        << QByteArray("echo 'wget: cannot connect'") << QStringList{"Ipkg Unknown Error"}
        << "The output from ipkg was unexpected and could not be understood.  Package data may "
           "not be updated.\n\nThe package tool said:\nwget: cannot connect";
    QTest::addRow("crash") << QByteArray("kill -SEGV $$")
                           << QStringList({"Crashed", "Ipkg Crashed!"})
                           << "Ipkg crashed while trying to retreive a list of packages.\n"
                              "Unable to get package list.";
}

// An update has no trial run, no question and no --force-defaults, so its run is recorded as the
// single word "update". The reload after it is the "list" run alone, whereas a completed install
// also reads "list_installed".
void tst_PackageOperations::update()
{
    QFETCH(QByteArray, commands);
    QFETCH(QStringList, titles);
    QFETCH(QString, text);

    AppFixture app;
    startWithList(app, commands);
    app.dispatch("pushButton_update_clicked");
    // Every outcome ends in a reload of the current mode.
    QTRY_COMPARE(app.sandbox.toolRuns(), AppFixture::startRuns() + QStringList({"update", "list"}));
    QTRY_COMPARE(app.radiosEnabled(), allEnabled);
    QCOMPARE(app.boxes.titles(), titles);
    if (!titles.isEmpty()) {
        // The last box is the one that explains the outcome: a crash shows its general box first.
        QCOMPARE(app.boxes.boxes().last().text, text);
        QCOMPARE(app.boxes.boxes().last().icon, QMessageBox::Critical);
    }
    QCOMPARE(app.list()->count(), 5);
}

void tst_PackageOperations::updateIsJudgedByItsOwnOutput()
{
    AppFixture app;
    const QStringList pieces{"Downloading file:///feed/Packages.gz\n", "wget: timed out\n"};
    // Told apart by $2, as $1 is --force-defaults in the install, while the update has no second
    // argument. The install prints a completion line and then stops in the middle of a line, so
    // output carried over into the update would both make it pass and run into its first line.
    startWithList(app, "if [ \"$2\" = install ]; then\n"
                       "  printf 'Successfully terminated.\\nCollected errors:\\n * bad sum'\n"
                       "else\n" +
                           Sandbox::chunkedOutput(pieces) + "\nfi");
    app.list()->setCurrentRow(0);
    app.invoke("pushButton_install_clicked");
    QTRY_COMPARE(app.boxes.titles(), QStringList({installQuestion, "Ipkg failed!"}));

    app.invoke("pushButton_update_clicked");
    // The update starts the pane afresh, with the program's line that says what runs; the
    // earlier output's completion line cannot make it pass.
    QTRY_COMPARE(app.pane()->toPlainText(),
                 "Updating the package lists\u2026\nDownloading file:///feed/Packages.gz\n");
    // The second piece is held back until now, which kept the pane still for the comparison above.
    // Letting it go ends the update without a completion line of its own.
    app.sandbox.release("1");
    QTRY_COMPARE(app.boxes.titles(),
                 QStringList({installQuestion, "Ipkg failed!", "Ipkg failed!"}));
    QCOMPARE(app.boxes.boxes().last().text,
             "The package lists could not be updated: a source could not be fetched "
             "(file:///feed/Packages.gz).\n\nThe package tool said:\nwget: timed out");
    // The failed install had brought the record to five runs. The update is the sixth, and two
    // more follow it.
    QTRY_COMPARE(app.sandbox.toolRuns().size(), 8);
}

void tst_PackageOperations::paneKeepsTheLastCommandsOutput_data()
{
    QTest::addColumn<bool>("installedMode");
    QTest::addColumn<QString>("line");
    QTest::addRow("all packages") << false << "Package lists updated: 5 packages available.";
    // The count is that of the list of all, read for it after the installed list.
    QTest::addRow("installed packages") << true << "Package lists updated: 5 packages available.";
}

void tst_PackageOperations::paneKeepsTheLastCommandsOutput()
{
    QFETCH(bool, installedMode);
    QFETCH(QString, line);

    AppFixture app;
    const QString output = "Downloading file:///feed/Packages.gz\nSuccessfully terminated.\n";
    startWithList(app, "printf '%s' " + Sandbox::shellQuote(output.toLatin1()));
    if (installedMode) {
        QTest::mouseClick(app.radio("radioButton_show_installed"), Qt::LeftButton);
        QTRY_COMPARE(app.radiosEnabled(), allEnabled);
    }
    app.dispatch("pushButton_update_clicked");
    // Three runs at the start, the update and one list make five. The installed mode has two more:
    // the "list_installed" run of the click, and the list of all that is read for the count after
    // the installed list is reloaded.
    QTRY_COMPARE(app.sandbox.toolRuns().size(), installedMode ? 7 : 5);
    QTRY_COMPARE(app.radiosEnabled(), allEnabled);
    QVERIFY(app.boxes.boxes().isEmpty());
    // The update starts the pane afresh with the program's line that says what runs; the
    // reload fills the list only; the pane ends with the program's own line, set apart.
    QCOMPARE(app.pane()->toPlainText(),
             "Updating the package lists\u2026\n" + output + "\n" + line + "\n");
    QCOMPARE(app.list()->count(), 5);

    // The next command starts the pane afresh, and its output stays after its box and reload.
    app.list()->setCurrentRow(0);
    app.dispatch("pushButton_install_clicked");
    QTRY_COMPARE(app.boxes.titles(), QStringList({installQuestion, "Ipkg Completed!"}));
    QTRY_COMPARE(app.radiosEnabled(), allEnabled);
    QCOMPARE(app.sandbox.toolRuns().last(), "list_installed");
    // Exact equality: neither the update's output nor its closing line with the count is left
    // over, and the install adds no closing line of its own.
    QCOMPARE(app.pane()->toPlainText(), "Installing alpha\u2026\n" + output);
}

void tst_PackageOperations::updateInSourcesModeLeavesTheSearchOnTheSources()
{
    AppFixture app;
    startWithList(app, "printf 'Downloading file:///feed/Packages.gz\\nUpdated list of available "
                       "packages in /opt/lib/ipkg/lists/main\\nSuccessfully terminated.\\n'");
    app.sandbox.writeFile("/opt/etc/ipkg/main.conf", "src/gz main file:///feed\n");
    QTest::mouseClick(app.radio("radioButton_show_repositories"), Qt::LeftButton);
    app.dispatch("pushButton_update_clicked");
    QTRY_COMPARE(app.radiosEnabled(), allEnabled);
    QCOMPARE(app.listTexts(), QStringList{"/gz main file:///feed"});

    // The update's lines are no entries of the sources: the search finds sources only.
    app.search()->setText("updated");
    QCOMPARE(app.listTexts(), QStringList());
    QCOMPARE(app.list()->emptyText(), "No package sources match \u201cupdated\u201d.");
    // The search ignores case. The update also printed a line that ends in "lists/main", so a
    // single result shows again that its output did not become an entry.
    app.search()->setText("MAIN");
    QCOMPARE(app.listTexts(), QStringList{"/gz main file:///feed"});
}

void tst_PackageOperations::failedUpdateOutputStaysThroughTheReload_data()
{
    QTest::addColumn<QByteArray>("commands");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("installedMode");
    QTest::addColumn<QString>("named"); // the program's line that names the failed source

    const QString source = "Could not update the package list from "
                           "http://feed.example/Packages.gz.\n";
    const QByteArray offline = "printf 'Downloading http://feed.example/Packages.gz\\n"
                               "wget: unable to resolve host address\\n'";
    // The source that could not be fetched is named: the output was understood.
    QTest::addRow("no completion line, all packages")
        << offline << "Ipkg failed!" << false << source;
    QTest::addRow("no completion line, installed packages")
        << offline << "Ipkg failed!" << true << source;
    // The same output as in the rows above, then a crash. The program adds no line about the
    // source in this case, so the last column is empty.
    QTest::addRow("crash") << offline + "\nkill -SEGV $$"
                           << "Ipkg Crashed!" << false << QString();
}

void tst_PackageOperations::failedUpdateOutputStaysThroughTheReload()
{
    QFETCH(QByteArray, commands);
    QFETCH(QString, title);
    QFETCH(bool, installedMode);
    QFETCH(QString, named);

    AppFixture app;
    // Only the update gets the failing commands. The install at the end of the test takes the
    // other branch and completes, while the list runs are answered before either of them.
    startWithList(app, "if [ \"$1\" = update ]; then\n" + commands +
                           "\nelse echo 'Successfully terminated.'; fi");
    if (installedMode) {
        QTest::mouseClick(app.radio("radioButton_show_installed"), Qt::LeftButton);
        QTRY_COMPARE(app.radiosEnabled(), allEnabled);
    }
    QString paneAtBox;
    app.boxes.onBox([&](const MessageBoxWatcher::Box &box) {
        // The title is checked because a crash shows a general box first, and the pane is wanted
        // as it was at the box that explains the outcome.
        if (box.title == title)
            paneAtBox = app.pane()->toPlainText();
    });
    // The update starts the pane afresh, with the program's line that says what runs.
    app.dispatch("pushButton_update_clicked");
    QTRY_VERIFY(app.boxes.titles().contains(title));
    const QString shown = "Updating the package lists\u2026\n"
                          "Downloading http://feed.example/Packages.gz\n"
                          "wget: unable to resolve host address\n" +
                          named;
    QCOMPARE(paneAtBox, shown);

    // The reload refills the list from its own output alone, and the update's output, which
    // names the failing source, is still there when the controls come back.
    QTRY_COMPARE(app.sandbox.toolRuns().size(), installedMode ? 7 : 5);
    QTRY_COMPARE(app.radiosEnabled(), allEnabled);
    QCOMPARE(app.list()->count(), 5);
    QCOMPARE(app.listTexts().first(), "alpha - 1.0 - First package");
    // Only the beginning is compared, so text added after the update's output is allowed. Trimming
    // takes the final line break out of the comparison.
    QVERIFY2(app.pane()->toPlainText().startsWith(shown.trimmed()),
             qPrintable(app.pane()->toPlainText()));
    // "alpha" occurs in the output of the list runs but not in that of the update, so finding it
    // here would mean that the reload had written to the pane.
    QVERIFY(!app.pane()->toPlainText().contains("alpha"));

    // The next command starts with an empty pane.
    QString paneAtCompletion;
    // Runs at the question too, and the call for the outcome box overwrites that value. The
    // variable thus ends with the pane at completion.
    app.boxes.onBox(
        [&](const MessageBoxWatcher::Box &) { paneAtCompletion = app.pane()->toPlainText(); });
    app.list()->setCurrentRow(0);
    app.dispatch("pushButton_install_clicked");
    QTRY_COMPARE(app.boxes.titles().last(), "Ipkg Completed!");
    QCOMPARE(paneAtCompletion, "Installing alpha\u2026\nSuccessfully terminated.\n");
}

// Supplies main() with the application object that the widgets need. The class with Q_OBJECT is
// declared in a .cpp file, so moc's output has to be included after it for the test slots to be
// found and run.
QTEST_MAIN(tst_PackageOperations)
#include "tst_packageoperations.moc"
