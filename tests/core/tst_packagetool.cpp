// Each package tool's dialect, read from what the real tools printed (tests/captures): which
// tool an answer to "--version" names, the arguments of every command, the verdict of every
// kind of run, and the source files each tool reads.

#include "capturefiles.h"
#include "devicepaths.h"
#include "outcomemessage.h"
#include "packagelines.h"
#include "packagetool.h"
#include "toolprobe.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using Outcome = OperationVerdict::Outcome;
// The data tables keep their cells as QVariant, so an enum used as a column type is declared to
// Qt's meta-type system before addColumn and QFETCH name it.
Q_DECLARE_METATYPE(Outcome)

namespace {

// The captures are read with this root and DevicePaths is set to the same one, so the paths in the
// expected lines can be built from it. The last check of sourceFiles also counts on no source
// files lying under it.
const QString root = QStringLiteral("/sandbox");

// Says which judge function a capture is handed to. List serves the full list and the installed
// list alike, while Upgradable stands apart because that judge also hands back package names.
enum class Run { List, Install, Remove, Upgrade, Update, Upgradable };

// These four are folder names of the captures and at the same time the keys by which the tests
// pick a tool. toolOf compares with the classic one, so a renamed folder has to be changed here
// and nowhere else.
const QString classic = QStringLiteral("ipkg-0.99.163");
const QString opkg01 = QStringLiteral("opkg-0.1.8");
const QString opkg04 = QStringLiteral("opkg-0.4.4");
const QString openwrt = QStringLiteral("opkg-openwrt");

// Builds the tool the way a probe would, from the captured answer to the version question, so the
// later tests rest on recognition too. An answer that names no tool still gives an object, so a
// caller that needs the real dialect checks isRecognised, as verdictOfEachCapture does.
std::unique_ptr<PackageTool> toolOf(const QString &folder)
{
    // The classic captures are numbered in their file names and the opkg ones are not, hence the
    // two names for the same question.
    const QString version =
        folder == classic ? QStringLiteral("01-version") : QStringLiteral("version-long");
    return ToolProbe::recognise(CaptureFiles(folder, version, root).output());
}

} // namespace

// The macro specialises a template of Qt's in the global namespace, so it has to stand after the
// unnamed namespace is closed, although Run is declared inside it.
Q_DECLARE_METATYPE(Run)

class tst_PackageTool : public QObject
{
    Q_OBJECT

private slots:
    // The root is state shared by the whole process. It holds for all tests here, and sourceFiles,
    // which moves it to a directory of its own, has to put it back.
    void initTestCase() { DevicePaths::setSandboxRoot(root); }
    void cleanupTestCase() { DevicePaths::setSandboxRoot(QString()); }
    void recognise_data();
    void recognise();
    void arguments_data();
    void arguments();
    void verdictOfEachCapture_data();
    void verdictOfEachCapture();
    void upgradableNames();
    void listIsJudgedFromFewLinesAsFromAll_data();
    void listIsJudgedFromFewLinesAsFromAll();
    void sourceFiles_data();
    void sourceFiles();
};

void tst_PackageTool::recognise_data()
{
    QTest::addColumn<QStringList>("out");
    QTest::addColumn<QStringList>("err");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("versionLine");

    // Splits a captured run into the three cells a row needs, in the order of the columns: output
    // lines, error lines, exit code.
    const auto capture = [](const QString &folder, const QString &name) {
        const ToolOutput run = CaptureFiles(folder, name, root).output();
        return std::make_tuple(run.lines, run.errorLines, run.exitCode);
    };
    const auto row = [&](const char *tag, const QString &folder, const QString &file,
                         const QString &name, const QString &line) {
        const auto [out, err, rc] = capture(folder, file);
        // addRow takes a printf format, so the tag goes in as an argument. Passed as the format
        // itself, a percent sign in a tag would be read as a conversion.
        QTest::addRow("%s", tag) << out << err << rc << name << line;
    };
    row("classic, on the error stream", classic, "01-version", "the classic ipkg",
        "ipkg version 0.99.163");
    // The name carries only the first two numbers of the release, 0.1 for 0.1.8, while the version
    // line is kept whole.
    row("opkg 0.1.8", opkg01, "version-long", "opkg 0.1", "opkg version 0.1.8");
    row("opkg 0.4.4", opkg04, "version-long", "opkg 0.4", "opkg version 0.4.4");
    // A commit in place of a release number is what tells this opkg from the others; the date in
    // brackets stays part of the version line.
    row("OpenWrt's, a commit", openwrt, "version-long", "OpenWrt's opkg",
        "opkg version 38eccbb (2024-10-16 11:13:16 +0200)");
    // An answer that names no tool leaves the name empty, yet its first line is still kept as the
    // version line, so there is something to show the user.
    row("classic usage: no such option", classic, "00-noargs", "",
        "ipkg: ipkg must have one sub-command argument");
    row("opkg usage", opkg04, "noargs", "", "usage: opkg [options...] sub-command [arguments...]");

    // A release without captures of its own is given the 0.4 dialect: 0.6.1 is not a 0.1, so it is
    // treated as the newer kind.
    QTest::addRow("another opkg release")
        << QStringList{"opkg version 0.6.1"} << QStringList() << 0 << "opkg 0.4"
        << "opkg version 0.6.1";
    // The 0.1 dialect must be found with nothing after the second number, so a test for "0.1."
    // with its dot would not do.
    QTest::addRow("opkg 0.1 without a point release")
        << QStringList{"opkg version 0.1"} << QStringList() << 0 << "opkg 0.1"
        << "opkg version 0.1";
    // Guards against comparing by prefix: "0.10.2" begins with "0.1", but its second number is 10,
    // so it belongs with the newer releases.
    QTest::addRow("opkg 0.10 is no 0.1")
        << QStringList{"opkg version 0.10.2"} << QStringList() << 0 << "opkg 0.4"
        << "opkg version 0.10.2";
    // The text after "opkg version" has to look like a release or a commit. Any other word leaves
    // the tool unrecognised instead of passing for OpenWrt's.
    QTest::addRow("a version that is neither release nor commit")
        << QStringList{"opkg version custom-build"} << QStringList() << 0 << ""
        << "opkg version custom-build";
    // The same line with exit code 0 would name opkg 0.4. The failing code alone takes the name
    // away, but not the version line.
    QTest::addRow("a version line with a failing exit code")
        << QStringList{"opkg version 0.4.4"} << QStringList() << 1 << ""
        << "opkg version 0.4.4";
    QTest::addRow("no answer at all") << QStringList() << QStringList() << 0 << ""
                                      << "";
    // Neither an empty line nor one of spaces counts as an answer. The search passes over both on
    // the output, goes on to the error stream and skips the blank line there as well.
    QTest::addRow("blank lines before the answer")
        << QStringList{"", "  "} << QStringList{"", "ipkg version 0.99.163"} << 0
        << "the classic ipkg"
        << "ipkg version 0.99.163";
    // Usage text that contains the word ipkg must not pass for the classic tool; it is the version
    // line that names it.
    QTest::addRow("the stand-in's usage for an option it does not know")
        << QStringList() << QStringList{"usage: ipkg [-force-defaults] COMMAND [PACKAGE...]"} << 1
        << ""
        << "usage: ipkg [-force-defaults] COMMAND [PACKAGE...]";
}

void tst_PackageTool::recognise()
{
    QFETCH(QStringList, out);
    QFETCH(QStringList, err);
    QFETCH(int, exitCode);
    QFETCH(QString, name);
    QFETCH(QString, versionLine);

    // The braces fill a ToolOutput in the order lines, error lines, exit code. The result is used
    // without a null check because an unrecognised answer gives a tool object as well.
    const std::unique_ptr<PackageTool> tool = ToolProbe::recognise({out, err, exitCode});
    QCOMPARE(tool->name(), name);
    // An empty name in a row therefore also means that the tool must report itself as
    // unrecognised; the two may not drift apart.
    QCOMPARE(tool->isRecognised(), !name.isEmpty());
    QCOMPARE(tool->versionLine(), versionLine);
    // The rows are answers to this one question, so changing the probe's argument would make the
    // captures the wrong evidence.
    QCOMPARE(ToolProbe::probeArguments(), QStringList{"--version"});
}

void tst_PackageTool::arguments_data()
{
    QTest::addColumn<QString>("folder"); // empty: the unknown tool
    QTest::addColumn<QString>("option"); // before the command of install, remove and upgrade
    QTest::addColumn<bool>("listsUpgradableFirst");
    QTest::addColumn<QString>("dryRun"); // the option of a trial run, before all of them

    // Each as its usage text spells it.
    QTest::addRow("classic") << classic << "--force-defaults" << false << "-noaction";
    // The option of a trial run has two dashes for the opkg tools and one for the classic tool. No
    // option comes before the command here, since opkg refuses --force-defaults, as its
    // install-force-defaults capture shows.
    QTest::addRow("opkg 0.1") << opkg01 << "" << false << "--noaction";
    QTest::addRow("opkg 0.4") << opkg04 << "" << false << "--noaction";
    // Only this tool has to list the upgradable packages first: its upgrade command refuses to run
    // without package names, so upgrading everything means naming each package.
    QTest::addRow("OpenWrt's opkg") << openwrt << "" << true << "--noaction";
    // Safe with either: an opkg refuses the option and does nothing, which is reported (its
    // trial run, refused the same way, says so first).
    QTest::addRow("unknown") << QString() << "--force-defaults" << false << "--noaction";
}

void tst_PackageTool::arguments()
{
    QFETCH(QString, folder);
    QFETCH(QString, option);
    QFETCH(bool, listsUpgradableFirst);
    QFETCH(QString, dryRun);

    const std::unique_ptr<PackageTool> tool =
        folder.isEmpty() ? ToolProbe::unrecognised() : toolOf(folder);
    // An empty option has to become an empty list. A list holding one empty string would expect an
    // empty argument in front of the command.
    const QStringList before = option.isEmpty() ? QStringList() : QStringList{option};
    using Op = PackageTool::Operation;
    // The expected list is the whole command line in order, so this also proves that the option
    // comes before the command: --force-defaults install demoapp for the classic tool.
    QCOMPARE(tool->operationArguments(Op::Install, {"demoapp"}),
             before + QStringList({"install", "demoapp"}));
    QCOMPARE(tool->operationArguments(Op::Remove, {"hello"}),
             before + QStringList({"remove", "hello"}));
    QCOMPARE(tool->operationArguments(Op::Upgrade, {"hello", "democonf"}),
             before + QStringList({"upgrade", "hello", "democonf"}));
    // Without names the command stands alone, with no empty argument after it. OpenWrt's tool
    // builds the same line, although listsUpgradableFirst tells the caller not to rely on it
    // there.
    QCOMPARE(tool->operationArguments(Op::Upgrade, {}), before + QStringList{"upgrade"});
    // The commands that only read lists, and update too, go without the option, even for the
    // classic tool, whose operations carry it.
    QCOMPARE(tool->listArguments(PackageTool::ListKind::All), QStringList{"list"});
    QCOMPARE(tool->listArguments(PackageTool::ListKind::Installed), QStringList{"list_installed"});
    QCOMPARE(tool->updateArguments(), QStringList{"update"});
    QCOMPARE(tool->listsUpgradableFirst(), listsUpgradableFirst);
    // Each tool can spell this command, whether or not it has to be run before an upgrade.
    QCOMPARE(tool->upgradableArguments(), QStringList{"list-upgradable"});
    // A trial run is the very command after the trial's option.
    const QStringList trial{dryRun};
    // The trial's option comes first of all, so the classic tool gets -noaction --force-defaults
    // install demoapp. Since the rest equals the real command, what the trial run reports holds
    // for the command that follows it.
    QCOMPARE(tool->previewArguments(Op::Install, {"demoapp"}),
             trial + before + QStringList({"install", "demoapp"}));
    QCOMPARE(tool->previewArguments(Op::Remove, {"hello"}),
             trial + before + QStringList({"remove", "hello"}));
    QCOMPARE(tool->previewArguments(Op::Upgrade, {"hello", "democonf"}),
             trial + before + QStringList({"upgrade", "hello", "democonf"}));
    QCOMPARE(tool->previewArguments(Op::Upgrade, {}), trial + before + QStringList{"upgrade"});
}

void tst_PackageTool::verdictOfEachCapture_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("capture");
    QTest::addColumn<Run>("run");
    QTest::addColumn<Outcome>("outcome");
    // Only as many lines as a row gives are compared, from the first one on. A row that leaves
    // this empty says nothing about the wording.
    QTest::addColumn<QStringList>("toolLines"); // the first ones, as printed
    // Pairs flattened into one list, so that two kept files would take four strings and the order
    // within a pair matters.
    QTest::addColumn<QStringList>("kept");      // file, then where the new default is
    QTest::addColumn<QStringList>("failedSources");
    QTest::addColumn<int>("entries"); // -1: not looked at

    const Outcome done = Outcome::Succeeded;
    const Outcome nothing = Outcome::NothingChanged;
    const Outcome failed = Outcome::Failed;
    const QStringList none;
    // The user's own configuration file stays in place, and the package's new default is put
    // beside it with the ending -opkg.
    const QStringList conffile{"/opt/etc/democonf.conf", "/opt/etc/democonf.conf-opkg"};
    // The defaults let a row give only what it is about. They are not all idle: an empty kept or
    // sources list is compared as it is, so leaving one out demands that the verdict reports none.
    const auto row = [](const QString &folder, const QString &capture, Run run, Outcome outcome,
                        const QStringList &lines = {}, const QStringList &kept = {},
                        const QStringList &sources = {}, int entries = -1) {
        QTest::addRow("%s %s", qPrintable(folder), qPrintable(capture))
            << folder << capture << run << outcome << lines << kept << sources << entries;
    };

    // The classic tool: the landed rules.
    row(classic, "04-list", Run::List, done, none, none, none, 10);
    // An empty list is a good answer. It needs the count 0 here, because the default of -1 would
    // leave the entries unchecked.
    row(classic, "05-list_installed-empty", Run::List, done, none, none, none, 0);
    row(classic, "08-list_installed", Run::List, done, none, none, none, 3);
    row(classic, "07-install-foo-app", Run::Install, done);
    // A package that is already there is neither a success nor a failure, so the user can be told
    // that nothing changed.
    row(classic, "11-install-hello-again", Run::Install, nothing,
        {"Package hello (1.0-1) installed in root is up to date.", "Nothing to be done"});
    row(classic, "09-install-nonexistent", Run::Install, failed,
        {"Cannot find package nonexistent.", "Check the spelling or perhaps run 'ipkg update'"});
    row(classic, "15-install-broken-dep", Run::Install, failed,
        {"ERROR: Cannot satisfy the following dependencies for broken-dep:"});
    // The two string literals join into one expected line. A comma between them would make it two
    // and break the comparison.
    row(classic, "22-install-corrupt-me", Run::Install, failed,
        {"Package corrupt-me md5sum mismatch. Either the ipkg or the package index are corrupt. "
         "Try 'ipkg update'."});
    row(classic, "12-remove-hello", Run::Remove, done);
    // The second line keeps its leading tab: lines are quoted as printed, without trimming.
    row(classic, "13-remove-libfoo-with-dependent", Run::Remove, failed,
        {"Package libfoo is depended upon by packages:", "\tfoo-app"});
    row(classic, "20-upgrade-bar", Run::Upgrade, done);
    row(classic, "34-upgrade-all", Run::Upgrade, nothing, {"Nothing to be done"});
    row(classic, "more/cf-d-force-defaults", Run::Upgrade, done);
    row(classic, "03-update", Run::Update, done);
    row(classic, "26-update-missing-feed", Run::Update, failed,
        {"file_copy: ERROR: failed to copy //" + root +
         "/feed/Packages.gz to /tmp/ipkg.i4qBBZ/local.gz"},
        none, {"file://" + root + "/feed/Packages.gz"});

    // The runs on which the three opkg tools agree in outcome. Where they part ways, the rows
    // after the loop name the tool.
    for (const QString &opkg : {opkg01, opkg04, openwrt}) {
        row(opkg, "list", Run::List, done, none, none, none, 4);
        row(opkg, "list_installed", Run::List, done, none, none, none, 2);
        row(opkg, "list_installed-empty", Run::List, done, none, none, none, 0);
        row(opkg, "install-dependency", Run::Install, done);
        row(opkg, "install-hello", Run::Install, done);
        row(opkg, "install-already", Run::Install, nothing,
            {"Package demoapp (1.0-1) installed in root is up to date."});
        row(opkg, "remove-installed", Run::Remove, done);
        row(opkg, "remove-not-installed", Run::Remove, nothing, {"No packages removed."});
        row(opkg, "remove-unknown", Run::Remove, nothing, {"No packages removed."});
        // The first line is the same as in the two harmless rows above, which end as
        // NothingChanged. The line about dependents makes this one a failure, so the first line
        // alone must not decide.
        row(opkg, "remove-with-dependent", Run::Remove, failed,
            {"No packages removed.",
             " * print_dependents_warning: Package libdemo is depended upon by packages:"});
        row(opkg, "upgrade-one", Run::Upgrade, done);
        row(opkg, "upgrade-uptodate", Run::Upgrade, nothing);
        // A kept configuration file does not spoil the success; it is reported beside it. The next
        // row reaches the same state through the install command.
        row(opkg, "upgrade-conffile", Run::Upgrade, done, none, conffile);
        row(opkg, "upgrade-conffile-install", Run::Install, done, none, conffile);
        row(opkg, "update-good", Run::Update, done);
        // The wording of the line depends on the tool, 0.4 having its own, but all three must lead
        // to the same failed source.
        row(opkg, "update-missing-feed", Run::Update, failed,
            {opkg == opkg04 ? " * opkg_download_file: //" + QStringLiteral("/feeds") +
                                  "/gone-feed/Packages.gz: No such file."
                            : " * copy_file: //" + QStringLiteral("/feeds") +
                                  "/gone-feed/Packages.gz: No such file or directory."},
            none, {"file:///feeds/gone-feed/Packages.gz"});
        // This is the refusal that makes it harmless for an unknown tool to be given
        // --force-defaults: an opkg fails on the option instead of acting on it.
        row(opkg, "install-force-defaults", Run::Install, failed);
        row(opkg, "list-upgradable", Run::Upgradable, done);
    }
    row(opkg01, "install-nonexistent", Run::Install, failed,
        {" * opkg_install_cmd: Cannot install package nosuchpkg."});
    // 0.4 looks for the package in another step and says so in other words, hence a row of its own
    // beside the two that share a message.
    row(opkg04, "install-nonexistent", Run::Install, failed,
        {" * opkg_prepare_url_for_install: Couldn't find anything to satisfy 'nosuchpkg'."});
    row(openwrt, "install-nonexistent", Run::Install, failed,
        {" * opkg_install_cmd: Cannot install package nosuchpkg."});
    row(opkg01, "upgrade-unknown", Run::Upgrade, failed, {"Unknown package 'nosuchpkg'."});
    row(openwrt, "upgrade-unknown", Run::Upgrade, failed, {"Unknown package 'nosuchpkg'."});
    // 0.4 says on its error stream that it did nothing, with exit code 0.
    row(opkg04, "upgrade-not-installed", Run::Upgrade, failed,
        {" * opkg_solver_upgrade: Package hello not installed."});
    row(opkg04, "upgrade-unknown", Run::Upgrade, failed,
        {" * opkg_solver_upgrade: Package nosuchpkg not installed."});
    // 0.1 and OpenWrt's install the package instead.
    row(opkg01, "upgrade-not-installed", Run::Upgrade, done);
    row(openwrt, "upgrade-not-installed", Run::Upgrade, done);
    row(opkg01, "upgrade-all", Run::Upgrade, done);
    row(opkg04, "upgrade-all", Run::Upgrade, done);
    // With nothing to upgrade the verdict is NothingChanged. No line is asked for, so the row does
    // not depend on the tool printing one.
    row(opkg01, "upgrade-all-nothing", Run::Upgrade, nothing);
    row(opkg04, "upgrade-all-nothing", Run::Upgrade, nothing);
    row(opkg01, "upgrade-conffile-all", Run::Upgrade, done, none, conffile);
    row(opkg04, "upgrade-conffile-all", Run::Upgrade, done, none, conffile);
    // OpenWrt's has no upgrade of all: its usage, refused.
    row(openwrt, "upgrade-all", Run::Upgrade, failed,
        {"opkg-cl: the ``upgrade'' command requires at least one argument"});
}

void tst_PackageTool::verdictOfEachCapture()
{
    QFETCH(QString, folder);
    QFETCH(QString, capture);
    QFETCH(Run, run);
    QFETCH(Outcome, outcome);
    QFETCH(QStringList, toolLines);
    QFETCH(QStringList, kept);
    QFETCH(QStringList, failedSources);
    QFETCH(int, entries);

    const CaptureFiles files(folder, capture, root);
    // Without this a misspelt capture name could be judged as an empty answer, which for some runs
    // is a good one.
    QVERIFY(files.isValid());
    const std::unique_ptr<PackageTool> tool = toolOf(folder);
    QVERIFY(tool->isRecognised());
    OperationVerdict verdict;
    // Stays empty except for the upgradable run, whose judge fills it through the pointer.
    QStringList names;
    // There is no default branch, so a compiler can warn when a new kind of run is added to the
    // enum and not handled here.
    switch (run) {
    case Run::List:
        verdict = tool->judgeList(files.output());
        break;
    case Run::Install:
        verdict = tool->judgeOperation(PackageTool::Operation::Install, files.output());
        break;
    case Run::Remove:
        verdict = tool->judgeOperation(PackageTool::Operation::Remove, files.output());
        break;
    case Run::Upgrade:
        verdict = tool->judgeOperation(PackageTool::Operation::Upgrade, files.output());
        break;
    case Run::Update:
        verdict = tool->judgeUpdate(files.output());
        break;
    case Run::Upgradable:
        verdict = tool->judgeUpgradable(files.output(), &names);
        // The name is the same for the three opkg tools, so it stands here and not in a column of
        // its own.
        QCOMPARE(names, QStringList{"hello"});
        break;
    }
    QCOMPARE(verdict.outcome, outcome);
    // The exit code is passed on unchanged, even where the verdict does not follow it, as with
    // 0.4's refused upgrade that exits with 0.
    QCOMPARE(verdict.exitCode, files.exitCode);
    QCOMPARE(verdict.toolLines.mid(0, toolLines.size()), toolLines);
    // A failure must always have something to quote, also in the rows that give no lines, such as
    // install-force-defaults.
    if (outcome == Outcome::Failed)
        QVERIFY(!verdict.toolLines.isEmpty());
    // Flattened in the order of the kept column, the file before its new default, so that plain
    // lists can be compared.
    QStringList keptFiles;
    for (const OperationVerdict::KeptFile &file : verdict.keptFiles)
        keptFiles << file.file << file.newDefault;
    QCOMPARE(keptFiles, kept);
    QCOMPARE(verdict.failedSources, failedSources);
    if (entries >= 0) {
        QCOMPARE(verdict.entries.size(), entries);
        // "name - version" and "name - version - description" alike.
        for (const QString &entry : std::as_const(verdict.entries))
            QVERIFY2(!PackageTool::packageName(entry).contains(' '), qPrintable(entry));
    }
    // An empty answer of any tool's list is an empty list, not an error.
    if (run == Run::List && folder != classic)
        QCOMPARE(tool->judgeList({{}, {}, 0}).outcome, Outcome::Succeeded);
}

void tst_PackageTool::upgradableNames()
{
    const std::unique_ptr<PackageTool> tool = toolOf(openwrt);
    // Filled beforehand to prove that the judge clears the list. Otherwise names from an earlier
    // run could end up in the next upgrade command.
    QStringList names{"stale"};
    // Here an empty answer means there is nothing to upgrade, unlike the list of packages, where
    // an empty answer counts as success.
    QCOMPARE(tool->judgeUpgradable({{}, {}, 0}, &names).outcome, Outcome::NothingChanged);
    QVERIFY(names.isEmpty());
    // The versions hold hyphens themselves, so only a hyphen with spaces around it separates: "b -
    // 1.0-1 - 1.1-1" gives the name b.
    QCOMPARE(tool->judgeUpgradable({{"a - 1 - 2", "b - 1.0-1 - 1.1-1"}, {}, 0}, &names).outcome,
             Outcome::Succeeded);
    QCOMPARE(names, QStringList({"a", "b"}));
    // An exit code of 0 and a well-formed entry do not outweigh collected errors: a list that may
    // be incomplete must not decide what is upgraded.
    QCOMPARE(
        tool->judgeUpgradable({{"a - 1 - 2"}, {"Collected errors:", " * x: y"}, 0}, &names).outcome,
        Outcome::Failed);
    QCOMPARE(tool->judgeUpgradable({{"a - 1 - 2"}, {}, 255}, &names).outcome, Outcome::Failed);
}

void tst_PackageTool::listIsJudgedFromFewLinesAsFromAll_data()
{
    // Raw bytes and not lines, because line ends, stray carriage returns, UTF-8 and a last line
    // without an end are what these rows are about.
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QStringList>("errorStream");
    QTest::addColumn<int>("entries"); // of the classic tool, which exits 1

    // For the classic tool this is a success in spite of exit code 1: the completion line decides,
    // and it is not counted among the two entries.
    QTest::addRow("complete list")
        << QByteArray("a - 1\nb - 2\nSuccessfully terminated.\n") << QStringList() << 2;
    QTest::addRow("collected errors")
        << QByteArray("a - 1\nCollected errors:\n * x: first\n\n * y: second\n\n") << QStringList()
        << 0;
    // Two headers, the second with spaces around it. A search from the end must stop at the later
    // one, so that the old error is not quoted.
    QTest::addRow("the last of two collected errors")
        << QByteArray("Collected errors:\n * old\nb - 2\n  Collected errors:  \n * new\n")
        << QStringList() << 0;
    QTest::addRow("collected errors and nothing after them")
        << QByteArray("a - 1\nCollected errors:\n\n") << QStringList() << 0;
    // Tabs, spaces and a carriage return make a blank line. The line to quote is "b - 2", found by
    // going back over the blanks.
    QTest::addRow("last line, blank lines after it")
        << QByteArray("a - 1\nb - 2\n\n \t \r\n") << QStringList() << 0;
    QTest::addRow("a no-break space is blank")
        << QByteArray("a - 1\n\xc2\xa0\n") << QStringList() << 0;
    // The two bytes are one letter, so the line is not blank. Looking at single bytes could take
    // it for white space or cut it in half.
    QTest::addRow("a last line beyond ASCII")
        << QByteArray("a - 1\n\xc3\xa9\n\n") << QStringList() << 0;
    QTest::addRow("the error stream's last line first")
        << QByteArray("a - 1\n") << QStringList{"ipkg: cannot read", ""} << 0;
    // The completion line decides, even with an error line before it and a blank line behind it.
    // Both lines ahead of it are counted.
    QTest::addRow("an error line before a completion line")
        << QByteArray("a - 1\nwget: unreachable\nSuccessfully terminated.\n\n") << QStringList()
        << 2;
    QTest::addRow("opkg's errors on the error stream")
        << QByteArray("a - 1\nb - 2\n") << QStringList{" * pkg_hash_fetch: no feed"} << 0;
    QTest::addRow("collected errors on the error stream")
        << QByteArray("a - 1\n") << QStringList{"Collected errors:", " * opkg_conf_load: no"} << 0;
    QTest::addRow("only blank lines") << QByteArray("\n  \n") << QStringList() << 0;
    QTest::addRow("nothing") << QByteArray() << QStringList() << 0;
    // 240,000 bytes without a line end: reading only the last few lines must also work when the
    // whole output is a single one.
    QTest::addRow("one long line without a line end")
        << QByteArray("lorem ipsum ").repeated(20000) << QStringList() << 0;
}

void tst_PackageTool::listIsJudgedFromFewLinesAsFromAll()
{
    QFETCH(QByteArray, output);
    QFETCH(QStringList, errorStream);
    QFETCH(int, entries);

    // Each tool that reads fewer lines (the unknown tool, no folder, too), with each exit
    // code: the same verdict, the same entries and the same message as from every line.
    for (const QString &folder : {classic, opkg01, opkg04, openwrt, QString()}) {
        // Both codes are tried on each text because the tools weigh them differently. The entries
        // column holds for the classic tool with code 1 only.
        for (int exitCode : {0, 1}) {
            const std::unique_ptr<PackageTool> tool =
                folder.isEmpty() ? ToolProbe::unrecognised() : toolOf(folder);
            PackageLines lines;
            lines.finishOutput(output);
            // The copy has to be taken first, since judgeListLines changes the lines it is given.
            QStringList all;
            for (int row = 0; row < lines.count(); ++row)
                all.append(lines.line(row));
            // The plain way, with each line in hand, is the yardstick. The quick way below is
            // right when it cannot be told from this one.
            const OperationVerdict whole = tool->judgeList({all, errorStream, exitCode});

            const OperationVerdict verdict =
                tool->judgeListLines(lines, {{}, errorStream, exitCode});
            const QByteArray where = (folder + " exit " + QString::number(exitCode)).toUtf8();
            QVERIFY2(verdict.outcome == whole.outcome, where);
            QCOMPARE(verdict.exitCode, exitCode);
            // After a success the lines hold just the entries, without the completion line. After
            // a failure they are emptied, so no half-read list is shown as packages.
            QVERIFY2(lines.count() == (whole.succeeded() ? whole.entries.size() : 0), where);
            // A fixed number beside the comparison: if both ways were wrong in the same manner,
            // they would still agree with each other.
            if (folder == classic && exitCode == 1)
                QCOMPARE(lines.count(), entries);
            // The message about a failed list quotes the same lines.
            QCOMPARE(OutcomeMessage::forList(verdict).text, OutcomeMessage::forList(whole).text);
        }
    }
}

void tst_PackageTool::sourceFiles_data()
{
    QTest::addColumn<QString>("folder"); // empty: the unknown tool
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("place"); // as the empty list of sources names it

    // The order is part of what is expected: the main file first, then those in the directory
    // beside it.
    const QStringList ipkgFiles{"/opt/etc/ipkg.conf", "/opt/etc/ipkg/a.conf"};
    const QStringList opkgFiles{"/opt/etc/opkg.conf", "/opt/etc/opkg/b.conf"};
    QTest::addRow("classic") << classic << ipkgFiles << "/opt/etc/ipkg";
    QTest::addRow("opkg 0.1") << opkg01 << opkgFiles << "/opt/etc/opkg";
    QTest::addRow("opkg 0.4") << opkg04 << opkgFiles << "/opt/etc/opkg";
    QTest::addRow("OpenWrt's opkg") << openwrt << opkgFiles << "/opt/etc/opkg";
    // A tool that was not recognised may be of either family, so it looks in both places, ipkg's
    // first, and the text for an empty list names both.
    QTest::addRow("unknown") << QString() << ipkgFiles + opkgFiles
                             << "/opt/etc/ipkg or /opt/etc/opkg";
}

void tst_PackageTool::sourceFiles()
{
    QFETCH(QString, folder);
    QFETCH(QStringList, files);
    QFETCH(QString, place);

    const std::unique_ptr<PackageTool> tool =
        folder.isEmpty() ? ToolProbe::unrecognised() : toolOf(folder);
    QCOMPARE(tool->sourcesPlace(), place);
    QTemporaryDir dir;
    // The tool was made before the root moves, so this test also shows that it asks for the paths
    // when sourceFiles is called and does not keep them from its creation.
    DevicePaths::setSandboxRoot(dir.path());
    // Only "*.conf" files count, and no directory is entered.
    for (const char *path : {"/opt/etc/ipkg.conf", "/opt/etc/ipkg/a.conf", "/opt/etc/ipkg/a.txt",
                             "/opt/etc/ipkg/sub/c.conf", "/opt/etc/opkg.conf",
                             "/opt/etc/opkg/b.conf", "/opt/etc/opkg/b.conf-opkg"}) {
        const QString file = dir.path() + QLatin1String(path);
        // QFile creates a file but not the directories above it, so they are made first. Empty
        // files are enough, since only the names are compared.
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
    }
    QStringList found;
    // The paths found lie in the temporary directory. devicePath takes the root off again, so it
    // has to be called while that root is still set.
    for (const QString &file : tool->sourceFiles())
        found << DevicePaths::devicePath(file);
    // Put back before the comparison, because a failing QCOMPARE leaves the function at once and
    // the next row would start with the wrong root.
    DevicePaths::setSandboxRoot(root);
    QCOMPARE(found, files);

    // Each when present.
    QCOMPARE(tool->sourceFiles(), QStringList());
}

// Makes a main function that runs the private slots as tests. The class with Q_OBJECT lives in a
// source file, so its moc output has to be included after it.
QTEST_MAIN(tst_PackageTool)
#include "tst_packagetool.moc"
