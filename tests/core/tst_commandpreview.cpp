// What a command would do, read from the dry runs of each tool, and the question asked before
// it runs.

#include "commandpreview.h"
#include "operationpreview.h"
#include "trialrun.h"

#include <QtTest>

using Command = CommandPreview::Command;
using Outcome = CommandPreview::Outcome;
// The test tables hold values of these types as columns, and Qt Test passes them through QVariant,
// which needs them as metatypes.
Q_DECLARE_METATYPE(CommandPreview::Command)
Q_DECLARE_METATYPE(CommandPreview::Outcome)
Q_DECLARE_METATYPE(BoxWords::Icon)

using Run = TrialRun;

namespace {

// First line of the informative text whenever the outcome is Failed. The rows add a second line
// after it: the tool's own words, or a sentence standing in for them.
const QString failedNote =
    QStringLiteral("The trial run failed, so it is not known what else this will change.");

} // namespace

// Builds previews with previewOf() from a command, a package name and a trial run, then checks
// what the user would be shown. The runs are either recorded ones, fetched by tool and step with
// captured(), or written out in the row as two lists of lines and an exit code. The later tests go
// on from the same preview to its question box, its list of packages, and the changes that
// setRoom() and setDependents() make to it.
class tst_CommandPreview : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls a slot ending in _data first to fill the table, then the slot of the same name
    // without the ending once for each row. The two names must stay in step.
    void preview_data();
    void preview();
    void namesText_data();
    void namesText();
    void questionBox_data();
    void questionBox();
    void wholePlanListed_data();
    void wholePlanListed();
    void roomInTheQuestion_data();
    void roomInTheQuestion();
    void dependentsNamedFromElsewhere();
};

// Each row gives the four inputs of previewOf() and then the wording expected from it. An empty
// name stands for upgrading everything, which also turns the title into "Upgrade Packages". An
// empty accept text means that the box has no button to go on with.
void tst_CommandPreview::preview_data()
{
    QTest::addColumn<Command>("command");
    QTest::addColumn<QString>("name");
    QTest::addColumn<Run>("run");
    // Upgrades known beforehand, one line each, as "name - installed version - new version". They
    // matter where the run itself names no upgrade.
    QTest::addColumn<QStringList>("upgradable");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<QStringList>("toInstall");
    QTest::addColumn<QStringList>("toRemove");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("informative");
    QTest::addColumn<QString>("accept");

    const QString classic = "ipkg-0.99.163";
    const QStringList none;
    // The package asked for is not counted: the run installs demoapp and libdemo, and 2 - 1 leaves
    // 1 more.
    const QString demoappToo = "1 more package will be installed.";

    // The dry runs as captured.
    QTest::addRow("classic: install with a dependency")
        << Command::Install << "demoapp" << captured(classic, "noaction-install-dependency") << none
        << Outcome::Changes << QStringList{"demoapp", "libdemo"} << none << "Install Package"
        << "Install demoapp?" << demoappToo << "Install";
    QTest::addRow("opkg 0.1.8: install with a dependency")
        << Command::Install << "demoapp" << captured("opkg-0.1.8", "noaction-install-dependency")
        << none << Outcome::Changes << QStringList{"demoapp", "libdemo"} << none
        << "Install Package"
        << "Install demoapp?" << demoappToo << "Install";
    // Here the package asked for comes second in the list. It must still be left out of the count
    // by its name, not by its place.
    QTest::addRow("opkg 0.4.4: install with a dependency, the dependency first")
        << Command::Install << "demoapp" << captured("opkg-0.4.4", "noaction-install-dependency")
        << none << Outcome::Changes << QStringList{"libdemo", "demoapp"} << none
        << "Install Package"
        << "Install demoapp?" << demoappToo << "Install";
    // When the command changes just the package it names, the question says it all and the
    // informative text stays empty.
    QTest::addRow("classic: remove")
        << Command::Remove << "hello" << captured(classic, "noaction-remove") << none
        << Outcome::Changes << none << QStringList{"hello"} << "Remove Package"
        << "Remove hello?"
        << ""
        << "Remove";
    QTest::addRow("opkg 0.4.4: remove")
        << Command::Remove << "hello" << captured("opkg-0.4.4", "noaction-remove") << none
        << Outcome::Changes << none << QStringList{"hello"} << "Remove Package"
        << "Remove hello?"
        << ""
        << "Remove";

    // A dry run prints the lines of the real run; these runs stand for dry runs of theirs.
    for (const QString dialect : {"opkg-0.1.8", "opkg-0.4.4"}) {
        // Upgraded packages go into neither toInstall nor toRemove; they show up as the number in
        // the question.
        QTest::addRow("%s: upgrade of everything", qPrintable(dialect))
            << Command::Upgrade << "" << captured(dialect, "upgrade-all") << none
            << Outcome::Changes << none << none << "Upgrade Packages"
            << "Upgrade 2 packages?"
            << ""
            << "Upgrade";
        // An upgrade that finds nothing is an outcome of its own and not a failure, so there is an
        // explanation but no accept text.
        QTest::addRow("%s: upgrade of everything, nothing newer", qPrintable(dialect))
            << Command::Upgrade << "" << captured(dialect, "upgrade-all-nothing") << none
            << Outcome::NothingToDo << none << none << "Upgrade Packages"
            << "Nothing to upgrade."
            << "Every installed package is up to date."
            << "";
    }
    // With a name the title is singular and the question gives the name instead of a number.
    QTest::addRow("classic: upgrade of one")
        << Command::Upgrade << "bar" << captured(classic, "20-upgrade-bar") << none
        << Outcome::Changes << none << none << "Upgrade Package"
        << "Upgrade bar?"
        << ""
        << "Upgrade";
    QTest::addRow("OpenWrt: upgrade of one")
        << Command::Upgrade << "hello" << captured("opkg-openwrt", "upgrade-one") << none
        << Outcome::Changes << none << none << "Upgrade Package"
        << "Upgrade hello?"
        << ""
        << "Upgrade";
    QTest::addRow("opkg 0.4.4: upgrade of one that is up to date")
        << Command::Upgrade << "hello" << captured("opkg-0.4.4", "upgrade-uptodate") << none
        << Outcome::NothingToDo << none << none << "Upgrade Package"
        << "Nothing to upgrade."
        << "hello is up to date."
        << "";
    // The classic tool's run names no upgrade; what the window knows does.
    const QStringList twoUpgrades{"busybox - 1.36.1-r0 - 1.37.0-r0", "nano - 7.2-r0 - 8.0-r0"};
    // Both known upgrades count, so the question says 2 although the run gives no number.
    QTest::addRow("classic: upgrade of everything from the known upgrades")
        << Command::Upgrade << "" << captured(classic, "34-upgrade-all") << twoUpgrades
        << Outcome::Changes << none << none << "Upgrade Packages"
        << "Upgrade 2 packages?"
        << ""
        << "Upgrade";
    // The same run and the same known upgrades, but a name is given: busybox must neither be
    // counted nor mentioned, as the command will not touch it.
    QTest::addRow("classic: upgrade of one from the known upgrades")
        << Command::Upgrade << "nano" << captured(classic, "34-upgrade-all") << twoUpgrades
        << Outcome::Changes << none << none << "Upgrade Package"
        << "Upgrade nano?"
        << ""
        << "Upgrade";
    // The same recorded run once more, now with no known upgrades. The list alone turns Changes
    // into NothingToDo.
    QTest::addRow("classic: upgrade of everything, nothing known")
        << Command::Upgrade << "" << captured(classic, "34-upgrade-all") << none
        << Outcome::NothingToDo << none << none << "Upgrade Packages"
        << "Nothing to upgrade."
        << "Every installed package is up to date."
        << "";
    // The tool's own sentence becomes the explanation, so its version and root are shown as the
    // tool gave them.
    QTest::addRow("classic: install of a package that is up to date")
        << Command::Install << "hello" << captured(classic, "11-install-hello-again") << none
        << Outcome::NothingToDo << none << none << "Install Package"
        << "Nothing to install."
        << "Package hello (1.0-1) installed in root is up to date."
        << "";
    QTest::addRow("opkg 0.1.8: install of a package that is up to date")
        << Command::Install << "demoapp" << captured("opkg-0.1.8", "install-already") << none
        << Outcome::NothingToDo << none << none << "Install Package"
        << "Nothing to install."
        << "Package demoapp (1.0-1) installed in root is up to date."
        << "";
    QTest::addRow("opkg 0.1.8: remove of a package that is not installed")
        << Command::Remove << "hello" << captured("opkg-0.1.8", "remove-not-installed") << none
        << Outcome::NothingToDo << none << none << "Remove Package"
        << "Nothing to remove."
        << "No packages removed."
        << "";

    // Dry runs that say why the command would be refused: the box says so, with Close alone.
    QTest::addRow("classic: install of an unknown package")
        << Command::Install << "nonexistent" << captured(classic, "09-install-nonexistent") << none
        << Outcome::Refused << none << none << "Install Package"
        << "nonexistent cannot be installed: the package lists hold no package of that name."
        << ""
        << "";
    QTest::addRow("opkg 0.1.8: install of an unknown package")
        << Command::Install << "nosuchpkg" << captured("opkg-0.1.8", "install-nonexistent") << none
        << Outcome::Refused << none << none << "Install Package"
        << "nosuchpkg cannot be installed: the package lists hold no package of that name."
        << ""
        << "";
    QTest::addRow("opkg 0.4.4: install of an unknown package")
        << Command::Install << "nosuchpkg" << captured("opkg-0.4.4", "install-nonexistent") << none
        << Outcome::Refused << none << none << "Install Package"
        << "nosuchpkg cannot be installed: the package lists hold no package of that name."
        << ""
        << "";
    // The exit code cannot be relied on to spot a refusal; the output must be read for it. The
    // same output also names the dependent package.
    QTest::addRow("classic: remove refused, exit code 0")
        << Command::Remove << "libfoo" << captured(classic, "13-remove-libfoo-with-dependent")
        << none << Outcome::Refused << none << none << "Remove Package"
        << "libfoo cannot be removed: the installed package foo-app depends on it."
        << ""
        << "";
    // The sentence used when the run tells that there are dependents but not which ones.
    const QString unnamed = "libdemo cannot be removed: other installed packages depend on it.";
    // Pairs each tool with the sentence expected from its run: two leave the dependents unnamed,
    // the third names demoapp.
    for (const auto &[dialect, said] :
         {std::pair<QString, QString>{"opkg-0.1.8", unnamed},
          {"opkg-0.4.4", unnamed},
          {"opkg-openwrt",
           "libdemo cannot be removed: the installed package demoapp depends on it."}}) {
        QTest::addRow("%s: remove refused", qPrintable(dialect))
            << Command::Remove << "libdemo" << captured(dialect, "remove-with-dependent") << none
            << Outcome::Refused << none << none << "Remove Package" << said << ""
            << "";
    }
    // A missing package is a refusal and not "nothing to upgrade", which would suggest that it is
    // installed and up to date.
    QTest::addRow("opkg 0.4.4: upgrade of a package not installed, exit code 0")
        << Command::Upgrade << "hello" << captured("opkg-0.4.4", "upgrade-not-installed") << none
        << Outcome::Refused << none << none << "Upgrade Package"
        << "hello cannot be upgraded: it is not installed."
        << ""
        << "";

    // Failed dry runs without a reason that can be told: the box says so and offers to go on
    // anyway.
    QTest::addRow("OpenWrt: no upgrade of everything")
        << Command::Upgrade << "" << captured("opkg-openwrt", "upgrade-all")
        << captured("opkg-openwrt", "list-upgradable").out << Outcome::Failed << none << none
        << "Upgrade Packages"
        << "Upgrade 1 package?"
        << failedNote + "\nopkg-cl: the ``upgrade'' command requires at least one argument"
        << "Upgrade Anyway";
    // Exit code 0 without a line on what would be done counts as failed. Taking it for NothingToDo
    // would tell the user something the run never said.
    QTest::addRow("a run that says nothing about the package")
        << Command::Install << "hello" << Run{{"Downloading file:///feed/Packages.gz."}, {}, 0}
        << none << Outcome::Failed << none << none << "Install Package"
        << "Install hello?" << failedNote + "\nThe trial run did not say what would be done."
        << "Install Anyway";
    // With no line at all to quote, the exit code is what is left to report.
    QTest::addRow("a run that ended without a word")
        << Command::Remove << "hello" << Run{{}, {}, 1} << none << Outcome::Failed << none << none
        << "Remove Package"
        << "Remove hello?" << failedNote + "\nThe package tool ended with exit code 1."
        << "Remove Anyway";

    // How the lists read.
    QTest::addRow("install that brings six")
        << Command::Install << "aria2"
        << Run{{"Installing aria2 (1.37.0-r0) to root...",
                "Installing libssh2-1 (1.11.0-r0) to root...",
                "Installing libxml2 (2.12.5-r0) to root...",
                "Installing libc-ares2 (1.27.0-r0) to root...",
                "Installing libsqlite3 (3.45.1-r0) to root...",
                "Installing zlib (1.3.1-r0) to root...",
                "Installing libgcrypt (1.10.3-r0) to root...", "Configuring aria2"},
               {},
               0}
        << none << Outcome::Changes
        << QStringList{"aria2",      "libssh2-1", "libxml2",  "libc-ares2",
                       "libsqlite3", "zlib",      "libgcrypt"}
        << none << "Install Package"
        << "Install aria2?"
        << "6 more packages will be installed."
        << "Install";
    // The carriage returns must not end up in names or be a reason to miss a line. The text says
    // "1 package", not "1 more", because nano is upgraded and so is not among the installed ones.
    QTest::addRow("upgrade that brings a new dependency, CR LF endings")
        << Command::Upgrade << "nano"
        << Run{{"Upgrading nano on root from 7.2-r0 to 8.0-r0...\r",
                "Installing libmagic1 (5.45-r0) to root...\r"},
               {},
               0}
        << none << Outcome::Changes << QStringList{"libmagic1"} << none << "Upgrade Package"
        << "Upgrade nano?"
        << "1 package will be installed."
        << "Upgrade";
    // Two lines speak of libc6, but it is one upgrade and must be counted once. nano-full is the
    // package asked for, so no line about installs appears; upgrades are told before removals.
    QTest::addRow("install that upgrades and removes")
        << Command::Install << "nano-full"
        << Run{{"Installing nano-full (8.0-r0) on root.",
                "Upgrading libc6 from 2.31-r4 to 2.31-r5 on root.",
                "Upgrading libc6 (2.31) on root.", "Removing nano (7.2) from root..."},
               {},
               0}
        << none << Outcome::Changes << QStringList{"nano-full"} << QStringList{"nano"}
        << "Install Package"
        << "Install nano-full?"
        << "1 package will be upgraded.\n1 package will be removed."
        << "Install";
    // The question gives the full number, 7, and the informative text does not repeat or list the
    // names.
    QTest::addRow("upgrade of seven")
        << Command::Upgrade << ""
        << Run{{"Upgrading a from 1 to 2 on root.", "Upgrading b from 1 to 2 on root.",
                "Upgrading c from 1 to 2 on root.", "Upgrading d from 1 to 2 on root.",
                "Upgrading e from 1 to 2 on root.", "Upgrading f from 1 to 2 on root.",
                "Upgrading g from 1 to 2 on root."},
               {},
               0}
        << none << Outcome::Changes << none << none << "Upgrade Packages"
        << "Upgrade 7 packages?"
        << ""
        << "Upgrade";
}

// Compares every text of the preview with its row. QFETCH and QTEST find the columns by name, so a
// column renamed in preview_data() has to be renamed here too.
void tst_CommandPreview::preview()
{
    QFETCH(Command, command);
    QFETCH(QString, name);
    QFETCH(Run, run);
    QFETCH(QStringList, upgradable);

    const CommandPreview preview = previewOf(command, name, run, upgradable);
    QTEST(preview.outcome(), "outcome");
    QTEST(preview.toInstall(), "toInstall");
    QTEST(preview.toRemove(), "toRemove");
    QTEST(preview.title(), "title");
    QTEST(preview.text(), "text");
    QTEST(preview.informativeText(), "informative");
    QTEST(preview.acceptText(), "accept");
    // With nothing to do, or a refusal, there is nothing to cancel, so the last button reads
    // "Close". A failed trial run keeps "Cancel", because the user can still go on.
    const bool closeOnly =
        preview.outcome() == Outcome::NothingToDo || preview.outcome() == Outcome::Refused;
    QCOMPARE(preview.cancelText(), closeOnly ? QString("Close") : QString("Cancel"));
}

void tst_CommandPreview::namesText_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("text");

    QTest::addRow("one") << QStringList{"libdemo"} << "libdemo (1 package)";
    QTest::addRow("two") << QStringList{"a", "b"} << "a, b (2 packages)";
    QTest::addRow("five, all named")
        << QStringList{"a", "b", "c", "d", "e"} << "a, b, c, d, e (5 packages)";
    // Five names at most are written out. The sixth gives way to an ellipsis, while the number in
    // brackets still counts all six.
    QTest::addRow("six, five named")
        << QStringList{"a", "b", "c", "d", "e", "f"} << "a, b, c, d, e, \u2026 (6 packages)";
}

void tst_CommandPreview::namesText()
{
    QFETCH(QStringList, names);
    QTEST(CommandPreview::namesText(names), "text");
}

// One row for each command, then one each for a failed run and for nothing to do. The icon follows
// the outcome and not the command.
void tst_CommandPreview::questionBox_data()
{
    QTest::addColumn<Command>("command");
    QTest::addColumn<QString>("name");
    QTest::addColumn<Run>("run");
    QTest::addColumn<BoxWords::Icon>("icon");
    QTest::addColumn<QStringList>("buttons");

    QTest::addRow("install") << Command::Install << "demoapp"
                             << captured("opkg-0.4.4", "noaction-install-dependency")
                             << BoxWords::Icon::Question << QStringList{"Install", "Cancel"};
    QTest::addRow("remove") << Command::Remove << "hello"
                            << captured("ipkg-0.99.163", "noaction-remove")
                            << BoxWords::Icon::Question << QStringList{"Remove", "Cancel"};
    QTest::addRow("upgrade") << Command::Upgrade << "" << captured("opkg-0.1.8", "upgrade-all")
                             << BoxWords::Icon::Question << QStringList{"Upgrade", "Cancel"};
    // A failed run is the one case here with a warning icon. It keeps two buttons, the first
    // saying "Anyway". The name holds markup characters, and the question must carry the same text
    // as the preview.
    QTest::addRow("failed") << Command::Install << "<b>x</b>"
                            << Run{{}, {"opkg: the ``install'' command requires <pkgs>"}, 1}
                            << BoxWords::Icon::Warning << QStringList{"Install Anyway", "Cancel"};
    // There is no accept button here, so Close is both the first and the last one.
    QTest::addRow("nothing to do")
        << Command::Upgrade << "" << captured("opkg-0.4.4", "upgrade-all-nothing")
        << BoxWords::Icon::Information << QStringList{"Close"};
}

// The question's words as data: the accept button first where there is one, Cancel (or
// Close) last, the default and the answer to Escape; only the accept button goes on.
void tst_CommandPreview::questionBox()
{
    QFETCH(Command, command);
    QFETCH(QString, name);
    QFETCH(Run, run);
    QFETCH(BoxWords::Icon, icon);
    QFETCH(QStringList, buttons);

    // No known upgrades are passed, so the outcome rests on the run alone.
    const CommandPreview preview = previewOf(command, name, run);
    const BoxWords words = preview.question();
    QCOMPARE(words.title, preview.title());
    QCOMPARE(words.text, preview.text());
    QCOMPARE(words.informativeText, preview.informativeText());
    QCOMPARE(words.icon, icon);
    QStringList texts;
    for (const BoxWords::Button &button : words.buttons)
        texts << button.text;
    QCOMPARE(texts, buttons);
    // The last button is the default: index 1 of two, or index 0 when Close stands alone. Pressing
    // Enter without reading therefore changes nothing.
    QCOMPARE(words.defaultButton, int(buttons.size()) - 1);
    QCOMPARE(words.escapeButton, words.defaultButton);
    // With two buttons index 0 goes on and index 1 does not. With Close alone the comparison is 0
    // < 0, so no button goes on.
    for (int index = 0; index < buttons.size(); ++index) {
        const bool goesOn =
            OperationPreview::answer(preview, index) == OperationPreview::Answer::GoOn;
        QCOMPARE(goesOn, index < buttons.size() - 1);
    }
    // -1 is the index of no button. It must not be taken for consent.
    QVERIFY(OperationPreview::answer(preview, -1) != OperationPreview::Answer::GoOn);
}

namespace {

// The list's sections as lines: each heading, then its items.
QStringList linesOf(const QList<BoxWords::ListSection> &sections)
{
    QStringList lines;
    for (const BoxWords::ListSection &section : sections)
        lines << section.heading << section.items;
    return lines;
}

} // namespace

// The informative text gives numbers only; these rows check the list that names the packages
// behind them. Each heading carries the number of its items, and the package asked for is
// included.
void tst_CommandPreview::wholePlanListed_data()
{
    QTest::addColumn<Command>("command");
    QTest::addColumn<QString>("name");
    QTest::addColumn<Run>("run");
    QTest::addColumn<QStringList>("list");

    QTest::addRow("classic: install with a dependency, versions as given")
        << Command::Install << "demoapp" << captured("ipkg-0.99.163", "noaction-install-dependency")
        << QStringList{"To install (2)", "demoapp 1.0-1", "libdemo 1.0-1"};
    QTest::addRow("opkg 0.4.4: remove, the version in brackets")
        << Command::Remove << "hello" << captured("opkg-0.4.4", "noaction-remove")
        << QStringList{"To remove (1)", "hello 1.0"};
    // This run gives no version, so the item is the bare name, without empty brackets or a
    // trailing space.
    QTest::addRow("classic: remove, no version given")
        << Command::Remove << "hello" << captured("ipkg-0.99.163", "noaction-remove")
        << QStringList{"To remove (1)", "hello"};
    // Every package, however many: none left out, none cut.
    QStringList lines;
    // The run's lines and the expected items are built together, so they cannot drift apart. arg()
    // fills both %1 marks with the same number: for 3 the line reads "Installing lib-long-name-3
    // (1.2.3-r3) to root..." and the item "lib-long-name-3 1.2.3-r3".
    QStringList items;
    for (int i = 1; i <= 15; ++i) {
        lines << QStringLiteral("Installing lib-long-name-%1 (1.2.3-r%1) to root...").arg(i);
        items << QStringLiteral("lib-long-name-%1 1.2.3-r%1").arg(i);
    }
    // The heading says 15 and not 14: unlike the "more" text, the list counts the package asked
    // for as well.
    QTest::addRow("install of fifteen")
        << Command::Install << "lib-long-name-1" << Run{lines, {}, 0}
        << QStringList{"To install (15)"} + items;
    // The two lines on libc6 become one item. It keeps both versions from the first line, and the
    // bare 2.31 of the second must not replace them. Sections come in the order install, upgrade,
    // remove.
    QTest::addRow("install that upgrades and removes")
        << Command::Install << "nano-full"
        << Run{{"Installing nano-full (8.0-r0) on root.",
                "Upgrading libc6 from 2.31-r4 to 2.31-r5 on root.",
                "Upgrading libc6 (2.31) on root.", "Removing nano (7.2) from root..."},
               {},
               0}
        << QStringList{"To install (1)", "nano-full 8.0-r0",
                       "To upgrade (1)", "libc6 2.31-r4 \u2192 2.31-r5",
                       "To remove (1)",  "nano 7.2"};
    // A refusal has no plan to show, but where the run names the dependents they take the plan's
    // place, under a heading with the package asked for.
    QTest::addRow("classic: refused remove, its dependents")
        << Command::Remove << "libfoo"
        << captured("ipkg-0.99.163", "13-remove-libfoo-with-dependent")
        << QStringList{"Installed packages that depend on libfoo (1)", "foo-app"};
    // This refusal has no other packages to name, so there is no section at all, not even an empty
    // one.
    QTest::addRow("refused install: no list")
        << Command::Install << "nosuchpkg" << captured("opkg-0.4.4", "install-nonexistent")
        << QStringList();
    QTest::addRow("nothing to do: no list")
        << Command::Upgrade << "" << captured("opkg-0.4.4", "upgrade-all-nothing") << QStringList();
}

void tst_CommandPreview::wholePlanListed()
{
    QFETCH(Command, command);
    QFETCH(QString, name);
    QFETCH(Run, run);

    const CommandPreview preview = previewOf(command, name, run);
    QTEST(linesOf(preview.listSections()), "list");
    // The question must hand on the same list that the preview gives by itself.
    QCOMPARE(linesOf(preview.question().list), linesOf(preview.listSections()));
}

// Both rows use the same run and the same sizes; only the free space differs. Sizes are in bytes,
// and the texts count 1024 * 1024 bytes as 1 MB.
void tst_CommandPreview::roomInTheQuestion_data()
{
    QTest::addColumn<qint64>("free");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("informative");
    QTest::addColumn<QStringList>("buttons");

    // 2400 + 1081 = 3481 KiB, and 3481 / 1024 is just under 3.4, hence "about 3.4 MB". The line on
    // room is added below the one on packages.
    QTest::addRow("fits") << qint64(120 * 1024 * 1024) << Outcome::Changes << "Install demoapp?"
                          << "1 more package will be installed.\nNeeds about 3.4 MB; 120 MB free."
                          << QStringList{"Install", "Cancel"};
    // 1.2 MB is less than the 3.4 needed, which turns a run that went well into a refusal. The
    // shortage takes the place of the question, and Close is the one button left.
    QTest::addRow("does not fit") << qint64(1.2 * 1024 * 1024) << Outcome::Refused
                                  << "Needs about 3.4 MB, but only 1.2 MB is free in /opt."
                                  << "" << QStringList{"Close"};
}

// The need as the package lists give it: demoapp 2400 KiB and libdemo 1081 KiB.
void tst_CommandPreview::roomInTheQuestion()
{
    QFETCH(qint64, free);

    // Not const, because setRoom() changes the preview afterwards. Before that call the preview
    // knows nothing about space.
    CommandPreview preview = previewOf(Command::Install, "demoapp",
                                       captured("ipkg-0.99.163", "noaction-install-dependency"));
    // Both packages are given, the dependency as well as demoapp: without libdemo the need would
    // be 2400 KiB, about 2.3 MB.
    preview.setRoom(
        RoomCheck({{"demoapp", 2400 * 1024, -1, 0}, {"libdemo", 1081 * 1024, -1, 0}}, free));
    // Read after setRoom(), as the room decides whether this is still Changes.
    QTEST(preview.outcome(), "outcome");
    const BoxWords question = preview.question();
    QTEST(question.text, "text");
    QTEST(question.informativeText, "informative");
    QStringList buttons;
    for (const BoxWords::Button &button : question.buttons)
        buttons << button.text;
    QTEST(buttons, "buttons");
    QCOMPARE(question.defaultButton, int(buttons.size()) - 1);
    QCOMPARE(question.escapeButton, question.defaultButton);
    // Index 0 means different things in the two rows: the accept button where there are two
    // buttons, Close where there is one. It may go on in the first case only.
    QCOMPARE(OperationPreview::answer(preview, 0) == OperationPreview::Answer::GoOn,
             buttons.size() == 2);
}

// opkg 0.4 names no dependents; they are read from elsewhere and named then.
void tst_CommandPreview::dependentsNamedFromElsewhere()
{
    // Starts from a run that tells of dependents without naming them, which gives the general
    // sentence checked next.
    CommandPreview preview =
        previewOf(Command::Remove, "libdemo", captured("opkg-0.4.4", "remove-with-dependent"));
    QCOMPARE(preview.text(), "libdemo cannot be removed: other installed packages depend on it.");
    // Giving the names later must rewrite the text as if the run had named them itself, and fill
    // the list, too.
    preview.setDependents({"demoapp"});
    QCOMPARE(preview.text(),
             "libdemo cannot be removed: the installed package demoapp depends on it.");
    QCOMPARE(linesOf(preview.listSections()),
             QStringList({"Installed packages that depend on libdemo (1)", "demoapp"}));
    // Close on a refused command is answered with Refused, so the caller can tell it from consent
    // and report the reason.
    QCOMPARE(OperationPreview::answer(preview, 0), OperationPreview::Answer::Refused);
    // The line is the preview's text with "Nothing was changed." added, so it follows the named
    // dependents as well.
    QCOMPARE(OperationPreview::refusedLine(preview),
             "libdemo cannot be removed: the installed package demoapp depends on it. Nothing was "
             "changed.");
}

// Builds the main() that runs the slots above. The moc include below it is needed because the
// Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(tst_CommandPreview)
#include "tst_commandpreview.moc"
