// The words of each outcome: what a run's box says (icon, title, text with the tool's lines
// quoted and the notes), and the lines the program adds to the pane.

#include "outcomemessage.h"
#include "packagetool.h"
#include "toolprobe.h"

#include <QtTest>

using Outcome = OperationVerdict::Outcome;
using Operation = PackageTool::Operation;
// Hand-built verdicts go into OutcomeMessage, and the box or pane words that come out are compared
// character by character. The _data slots fill tables that the slots of the same name read back
// row by row, while the slots without a table call the functions directly. No package tool runs
// here: a verdict carries the outcome, the tool's lines, the exit code and the sources that
// failed, and the words must follow from these alone. The metatype declarations let the enums and
// the verdict travel through the table columns, which hold their values as QVariant.
Q_DECLARE_METATYPE(Outcome)
Q_DECLARE_METATYPE(Operation)
Q_DECLARE_METATYPE(OperationVerdict)

namespace {

// Fields without a parameter keep the defaults of OperationVerdict. Rows that need keptFiles,
// failedSources or explained set them on the returned copy. The exit code defaults to 0, so some
// Failed rows carry 0; the box mentions the code just when the tool gave no lines.
OperationVerdict verdictOf(Outcome outcome, const QStringList &lines = {}, int exitCode = 0)
{
    OperationVerdict verdict;
    verdict.outcome = outcome;
    verdict.toolLines = lines;
    verdict.exitCode = exitCode;
    return verdict;
}

// The three failure openings differ in one word, which follows the operation. The line break and
// the space after it belong to the expected text, since the comparison is exact.
const QString failedText =
    QStringLiteral("Ipkg did not respond as expected.\n Packages may not be installed correctly.");
const QString removeFailedText =
    QStringLiteral("Ipkg did not respond as expected.\n Packages may not be removed correctly.");
const QString upgradeFailedText =
    QStringLiteral("Ipkg did not respond as expected.\n Packages may not be upgraded correctly.");

SourceFiles::Source source(const QString &text, bool enabled = true)
{
    SourceFiles::Source source;
    source.text = text;
    source.enabled = enabled;
    return source;
}

} // namespace

// Qt Test calls operation_data() and updateFailures_data() first, then runs operation() and
// updateFailures() once for each row. The pairing goes by name, so renaming one slot of a pair
// means renaming the other.
class tst_OutcomeMessage : public QObject
{
    Q_OBJECT

private slots:
    void operation_data();
    void operation();
    void updateAndList();
    void updateFailures_data();
    void updateFailures();
    void nothingSelected();
    void paneLines();
};

// A table of inputs (operation, verdict) and the three parts of the expected box. The values of a
// row must come in the order of the addColumn calls, and each must have exactly the column's type.
void tst_OutcomeMessage::operation_data()
{
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<OperationVerdict>("verdict");
    QTest::addColumn<int>("icon");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");

    // The icon travels as an int, so BoxWords::Icon needs no metatype declaration; operation()
    // casts the actual icon the same way before comparing.
    const int information = int(BoxWords::Icon::Information);
    const int critical = int(BoxWords::Icon::Critical);
    QTest::addRow("installed") << Operation::Install << verdictOf(Outcome::Succeeded) << information
                               << "Ipkg Completed!"
                               << "Packages succesfully installed.";
    QTest::addRow("removed") << Operation::Remove << verdictOf(Outcome::Succeeded) << information
                             << "Ipkg Completed!"
                             << "Packages succesfully removed.";
    QTest::addRow("upgraded") << Operation::Upgrade << verdictOf(Outcome::Succeeded) << information
                              << "Ipkg Completed!"
                              << "Packages succesfully upgraded.";
    // Each pair holds the user's changed file first and the new default second. The notes follow
    // the success sentence after a blank line, one line to a pair and in the order of the list.
    OperationVerdict kept = verdictOf(Outcome::Succeeded);
    kept.keptFiles = {{"/opt/etc/democonf.conf", "/opt/etc/democonf.conf-opkg"},
                      {"/opt/etc/nanorc", "/opt/etc/nanorc-opkg"}};
    QTest::addRow("upgraded, changed files kept")
        << Operation::Upgrade << kept << information << "Ipkg Completed!"
        << "Packages succesfully upgraded.\n\n"
           "Your changed /opt/etc/democonf.conf was kept; the new default is "
           "/opt/etc/democonf.conf-opkg.\n"
           "Your changed /opt/etc/nanorc was kept; the new default is /opt/etc/nanorc-opkg.";
    // When the tool explained why nothing changed, its line is the whole text: no sentence of the
    // program before it and no "The package tool said:" heading, unlike a failure.
    QTest::addRow("nothing changed, in the tool's words")
        << Operation::Install
        << verdictOf(Outcome::NothingChanged,
                     {"Package nano (8.0-r0) installed in root is up to date."})
        << information << "Nothing Changed"
        << "Package nano (8.0-r0) installed in root is up to date.";
    // Several lines are joined by a single line break, in the tool's order.
    QTest::addRow("nothing changed, several lines")
        << Operation::Install
        << verdictOf(
               Outcome::NothingChanged,
               {"Package hello (1.0-1) installed in root is up to date.", "Nothing to be done"})
        << information << "Nothing Changed"
        << "Package hello (1.0-1) installed in root is up to date.\nNothing to be done";
    // Without a line from the tool the program needs words of its own. An upgrade gets a sentence
    // saying that the packages are up to date; the remove in the next row gets the general one, as
    // "up to date" would make no sense there.
    QTest::addRow("an upgrade that said nothing")
        << Operation::Upgrade << verdictOf(Outcome::NothingChanged) << information
        << "Nothing Changed"
        << "There was nothing to upgrade: the packages are up to date.";
    QTest::addRow("a remove that said nothing")
        << Operation::Remove << verdictOf(Outcome::NothingChanged) << information
        << "Nothing Changed"
        << "The package tool made no change.";
    // Three things are taken off the tool's lines: the " * print_dependents_warning: " prefix, the
    // tab before demoapp, and the empty line. The exit code 255 is not shown, because the quoted
    // lines already say what went wrong.
    QTest::addRow("failed, collected errors")
        << Operation::Remove
        << verdictOf(Outcome::Failed,
                     {" * print_dependents_warning: Package libdemo is depended upon by "
                      "packages:",
                      " * print_dependents_warning: \tdemoapp", "",
                      " * print_dependents_warning: These might cease to work if package libdemo "
                      "is removed."},
                     255)
        << critical << "Ipkg failed!"
        << removeFailedText + "\n\nThe package tool said:\n"
                              "Package libdemo is depended upon by packages:\ndemoapp\n"
                              "These might cease to work if package libdemo is removed.";
    // A line without the " * name: " prefix passes through unchanged, and its semicolon and final
    // clause stay with it.
    QTest::addRow("failed, the classic tool's own words kept")
        << Operation::Remove
        << verdictOf(Outcome::Failed,
                     {"Package libssh2-1 is needed by the installed packages aria2; it was not "
                      "removed."},
                     1)
        << critical << "Ipkg failed!"
        << removeFailedText + "\n\nThe package tool said:\nPackage libssh2-1 is needed by the "
                              "installed packages aria2; it was not removed.";
    QStringList many;
    for (int i = 1; i <= 10; ++i)
        many << QStringLiteral(" * f: line %1").arg(i);
    many[1] = " * opkg_download_file: " + QString(200, 'x');
    QTest::addRow("failed, eight lines at most, each whole")
        << Operation::Install << verdictOf(Outcome::Failed, many, 1) << critical << "Ipkg failed!"
        << failedText + "\n\nThe package tool said:\nline 1\n" + QString(200, 'x') +
               "\nline 3\nline 4\nline 5\nline 6\nline 7\nline 8";
    // Of 2500 letters the first 2000 stay and 500 go. The marker comes on top of the 2000, so the
    // quoted line ends up 2011 characters long.
    QTest::addRow("failed, a line past the pane's cut is cut there")
        << Operation::Install << verdictOf(Outcome::Failed, {QString(2500, 'y')}, 1) << critical
        << "Ipkg failed!"
        << failedText + "\n\nThe package tool said:\n" + QString(2000, 'y') + " [line cut]";
    // With no lines to quote, the exit code is the one clue left, so here it takes the place of
    // the quotation.
    QTest::addRow("failed, nothing said")
        << Operation::Upgrade << verdictOf(Outcome::Failed, {}, 4) << critical << "Ipkg failed!"
        << upgradeFailedText +
               "\n\nThe package tool said nothing about it; it ended with exit code 4.";
    // The classic tool's refused remove: the names kept, the advice on its options left out.
    QTest::addRow("failed, the classic tool's advice on its options left out")
        << Operation::Remove
        << verdictOf(Outcome::Failed,
                     {"Package libfoo is depended upon by packages:", "\tfoo-app",
                      "These might cease to work if package libfoo is removed.", "",
                      "You can force removal of this package with -force-depends.",
                      "You can force removal of this package and its dependents",
                      "with -force-removal-of-dependent-packages or -recursive",
                      "or by setting option force_removal_of_dependent_packages", "in ipkg.conf."})
        << critical << "Ipkg failed!"
        << removeFailedText + "\n\nThe package tool said:\n"
                              "Package libfoo is depended upon by packages:\nfoo-app\n"
                              "These might cease to work if package libfoo is removed.";
    // Three of the seven lines remain. The advice has to be recognised behind its prefix, and its
    // middle line, "Force removal of this package and its dependents", names no option, so a
    // filter that looks for "--force" alone would let it through.
    QTest::addRow("failed, opkg's advice left out, its did-nothing line kept")
        << Operation::Remove
        << verdictOf(Outcome::Failed,
                     {"No packages removed.",
                      " * print_dependents_warning: Package libdemo is depended upon by packages:",
                      " * print_dependents_warning: These might cease to work if package libdemo "
                      "is removed.",
                      "",
                      " * print_dependents_warning: Force removal of this package with "
                      "--force-depends.",
                      " * print_dependents_warning: Force removal of this package and its "
                      "dependents",
                      " * print_dependents_warning: with --force-removal-of-dependent-packages."},
                     255)
        << critical << "Ipkg failed!"
        << removeFailedText + "\n\nThe package tool said:\nNo packages removed.\n"
                              "Package libdemo is depended upon by packages:\n"
                              "These might cease to work if package libdemo is removed.";
    // The counterpart of the two rows before: a line may name a --force option and still be the
    // error itself. Dropping each line that contains one would leave this box without its reason.
    QTest::addRow("failed, an option named in an error is no advice")
        << Operation::Install
        << verdictOf(Outcome::Failed, {"opkg: unrecognized option '--force-defaults'"}, 1)
        << critical << "Ipkg failed!"
        << failedText + "\n\nThe package tool said:\nopkg: unrecognized option '--force-defaults'";
    // "Try 'ipkg update'." is a hint as well, but it names no force option and shares its line
    // with the error, so the line is neither dropped nor cut at the end of a sentence.
    QTest::addRow("failed, a checksum mismatch quoted whole")
        << Operation::Install
        << verdictOf(Outcome::Failed, {"Package corrupt-me md5sum mismatch. Either the ipkg or "
                                       "the package index are corrupt. Try 'ipkg update'."})
        << critical << "Ipkg failed!"
        << failedText + "\n\nThe package tool said:\nPackage corrupt-me md5sum mismatch. Either "
                        "the ipkg or the package index are corrupt. Try 'ipkg update'.";
}

// The check for an empty box comes first, so that a missing message is reported as such and not as
// a wrong icon. Each failing check ends the run of that row.
void tst_OutcomeMessage::operation()
{
    QFETCH(Operation, operation);
    QFETCH(OperationVerdict, verdict);
    QFETCH(int, icon);
    QFETCH(QString, title);
    QFETCH(QString, text);

    const BoxWords message = OutcomeMessage::forOperation(operation, verdict);
    QVERIFY(!message.isEmpty());
    QCOMPARE(int(message.icon), icon);
    QCOMPARE(message.title, title);
    QCOMPARE(message.text, text);
}

void tst_OutcomeMessage::updateAndList()
{
    // A successful update or listing has an empty box, so there is nothing to show. A successful
    // install, remove or upgrade does have one, as operation() checks.
    QVERIFY(OutcomeMessage::forUpdate(verdictOf(Outcome::Succeeded)).isEmpty());
    QVERIFY(OutcomeMessage::forList(verdictOf(Outcome::Succeeded)).isEmpty());

    // This verdict sets neither explained nor failedSources, which leads to the "Unknown Error"
    // title. The quoted line loses its " * opkg_download_file: " prefix but keeps the later
    // "Packages.gz: ", so stripping must stop after the first name.
    const OperationVerdict missing = verdictOf(
        Outcome::Failed, {" * opkg_download_file: //feeds/gone/Packages.gz: No such file."}, 1);
    const BoxWords update = OutcomeMessage::forUpdate(missing);
    QCOMPARE(update.icon, BoxWords::Icon::Critical);
    QCOMPARE(update.title, "Ipkg Unknown Error");
    QCOMPARE(update.text, "The output from ipkg was unexpected and could not be understood.  "
                          "Package data may not be updated.\n\nThe package tool said:\n"
                          "//feeds/gone/Packages.gz: No such file.");
    // The same verdict in the list's box: title, opening and quotation agree with the update's,
    // and just the sentence on the consequence differs.
    const BoxWords list = OutcomeMessage::forList(missing);
    QCOMPARE(list.icon, BoxWords::Icon::Critical);
    QCOMPARE(list.title, "Ipkg Unknown Error");
    QCOMPARE(list.text, "The output from ipkg was unexpected and could not be understood.  "
                        "Unable to get package list.\n\nThe package tool said:\n"
                        "//feeds/gone/Packages.gz: No such file.");
}

// Each verdict here has failed, and the rows differ in how much is known about the reason: which
// sources failed, that the tool explained itself, or neither. The title follows from that, "Ipkg
// failed!" for a known reason and "Ipkg Unknown Error" for the rest.
void tst_OutcomeMessage::updateFailures_data()
{
    QTest::addColumn<OperationVerdict>("verdict");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");

    const QString said = "\n\nThe package tool said:\n";
    OperationVerdict partial = verdictOf(
        Outcome::Failed, {" * opkg_download_file: //feeds/testing/Packages.gz: No such file."}, 1);
    partial.explained = true;
    partial.failedSources = {"file:///feeds/testing/Packages.gz"};
    QTest::addRow("one of three sources not fetched, named")
        << partial << "Ipkg failed!"
        << "The package lists could not be updated: 1 of 3 sources could not be fetched "
           "(testing)." +
               said + "//feeds/testing/Packages.gz: No such file.";
    // The second address matches no entry of updateFailures(), so it is shown whole where a name
    // would stand. It still counts as failed, which gives 2 of 3.
    OperationVerdict two = partial;
    two.failedSources = {"file:///feeds/testing/Packages.gz", "http://elsewhere/feed/Packages.gz"};
    QTest::addRow("an address that no source has stays an address")
        << two << "Ipkg failed!"
        << "The package lists could not be updated: 2 of 3 sources could not be fetched "
           "(testing, http://elsewhere/feed/Packages.gz)." +
               said + "//feeds/testing/Packages.gz: No such file.";
    // Explained, but with no failed source: the opening ends without a count or names in brackets,
    // and the tool's line gives the reason.
    OperationVerdict explained = verdictOf(
        Outcome::Failed, {"Cannot write /opt/lib/ipkg/lists/main (is the disk full?)."}, 1);
    explained.explained = true;
    QTest::addRow("the tool said why")
        << explained << "Ipkg failed!"
        << "The package lists could not be updated." + said +
               "Cannot write /opt/lib/ipkg/lists/main (is the disk full?).";
    // Here explained is not set, so the general wording is used. The line is still quoted, and the
    // exit code 139 stays out because there is a line to quote.
    QTest::addRow("output not understood")
        << verdictOf(Outcome::Failed, {"Segmentation fault"}, 139) << "Ipkg Unknown Error"
        << "The output from ipkg was unexpected and could not be understood.  Package data may "
           "not be updated." +
               said + "Segmentation fault";
}

// Three sources configured, one of them off: the two switched on and the one that failed.
void tst_OutcomeMessage::updateFailures()
{
    QFETCH(OperationVerdict, verdict);
    // Four entries, of which "old" is switched off, so the expected texts count "of 3". The
    // testing address ends in a slash and the main one does not; the match with the failed address
    // must hold despite that slash.
    const QList<SourceFiles::Source> sources{
        source("/gz main file:///feeds/main"), source("/gz testing file:///feeds/testing/"),
        source("/gz extra http://extra/feed"), source("/gz old file:///feeds/old", false)};
    // The icon is Critical in each row, so it is compared here and has no column. Without the
    // sources argument, as in updateAndList(), there would be no names to show and no total to
    // count against.
    const BoxWords box = OutcomeMessage::forUpdate(verdict, sources);
    QCOMPARE(box.icon, BoxWords::Icon::Critical);
    QTEST(box.title, "title");
    QTEST(box.text, "text");
}

// The operation chooses the last word of the hint, Install or Remove, which has to agree with the
// button that was tapped.
void tst_OutcomeMessage::nothingSelected()
{
    const BoxWords install = OutcomeMessage::nothingSelected(Operation::Install);
    QCOMPARE(install.icon, BoxWords::Icon::Information);
    QCOMPARE(install.title, "No Package Selected");
    QCOMPARE(install.text, "Select a package in the list first, then tap Install.");
    QCOMPARE(OutcomeMessage::nothingSelected(Operation::Remove).text,
             "Select a package in the list first, then tap Remove.");
}

void tst_OutcomeMessage::paneLines()
{
    // Takes the name and the version line from a tool object, so the checks below cover the way
    // from a probe's answer to the words in the pane.
    const auto toolLineOf = [](const PackageTool &tool) {
        return OutcomeMessage::toolLine(tool.name(), tool.versionLine());
    };
    // The version line may stand in either list of the answer: opkg's is in the first, the classic
    // tool's below in the second. The name shortens 0.4.4 to 0.4, and the brackets keep the tool's
    // full line.
    QCOMPARE(toolLineOf(*ToolProbe::recognise({{"opkg version 0.4.4"}, {}, 0})),
             "Package tool: opkg 0.4 (opkg version 0.4.4).");
    QCOMPARE(toolLineOf(*ToolProbe::recognise({{}, {"ipkg version 0.99.163"}, 0})),
             "Package tool: the classic ipkg (ipkg version 0.99.163).");
    // A usage text that mentions ipkg does not count as recognition. The answer is quoted, so that
    // the user can see what the tool said.
    QCOMPARE(toolLineOf(*ToolProbe::recognise(
                 {{}, {"usage: ipkg [-force-defaults] COMMAND [PACKAGE...]"}, 1})),
             "Package tool not recognised (its answer to --version: \"usage: ipkg "
             "[-force-defaults] COMMAND [PACKAGE...]\"): its runs are judged by the most "
             "cautious rules.");
    // With no answer at all there is nothing to quote, so the brackets say that instead.
    QCOMPARE(toolLineOf(*ToolProbe::unrecognised()),
             "Package tool not recognised (no answer to --version): its runs are judged by the "
             "most cautious rules.");

    // The pane gets one line for each failed source, in the verdict's order and with the full
    // address, where the box shortens an address to the source's name.
    OperationVerdict update = verdictOf(Outcome::Failed);
    update.failedSources = {"file:///feeds/gone/Packages.gz", "http://x/Packages.gz"};
    QCOMPARE(OutcomeMessage::failedSourceLines(update),
             QStringList({"Could not update the package list from file:///feeds/gone/Packages.gz.",
                          "Could not update the package list from http://x/Packages.gz."}));
    QCOMPARE(OutcomeMessage::listsUpdatedLine(399),
             "Package lists updated: 399 packages available.");
    // A count of -1 stands for an unknown number, so the sentence leaves the count out.
    QCOMPARE(OutcomeMessage::listsUpdatedLine(-1), "Package lists updated.");
}

// The class with Q_OBJECT is defined in this .cpp and not in a header, so the moc output has to be
// included after it; without that the build fails.
QTEST_MAIN(tst_OutcomeMessage)
#include "tst_outcomemessage.moc"
