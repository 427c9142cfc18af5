// Which packages are marked installed and which have an upgrade, from the tool's lists as the
// real tools print them.

#include "capture.h"
#include "packagemarks.h"

#include <QtTest>

using State = PackageMarks::State;
// Lets QList<State> serve as a table column and be fetched again. The macro must stand at global
// scope, hence outside the unnamed namespace, and before the first use of the type in a column.
Q_DECLARE_METATYPE(PackageMarks::State)

namespace {

// Typed as a QStringList so that it streams into a table column as it is. What it means depends on
// hasUpgradable: ignored when that is false, "the check found nothing" when true.
const QStringList noLines;

} // namespace

class tst_PackageMarks : public QObject
{
    Q_OBJECT

private slots:
    void states_data();
    void states();
    void upgradableLinesAreTheCheckUntilCleared();
    void linesAreReadInAnyOrder();
    void lineParts_data();
    void lineParts();
    void stateOfLineMatchesStateOfName();
    void accessibleDescriptions();
    void upgradeCountText_data();
    void upgradeCountText();
};

void tst_PackageMarks::states_data()
{
    QTest::addColumn<QStringList>("available");
    QTest::addColumn<QStringList>("installed");
    // Tells a check that was never made from one that returned no lines, which an empty list alone
    // could not.
    QTest::addColumn<bool>("hasUpgradable");
    QTest::addColumn<QStringList>("upgradable");
    // The names and the states run in parallel: the state at an index belongs to the name at that
    // index, so both lists need the same length.
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QList<State>>("states");
    QTest::addColumn<QStringList>("upgrades");

    const auto n = State::NotInstalled;
    const auto i = State::Installed;
    const auto u = State::UpgradeAvailable;

    QTest::addRow("classic: installed packages, nothing newer")
        << Capture::outputOf("ipkg-0.99.163", "04-list")
        << Capture::outputOf("ipkg-0.99.163", "08-list_installed") << false << noLines
        << QStringList{"foo-app", "hello", "libfoo", "bar", "armonly"}
        << QList<State>{i, i, i, n, n} << QStringList{};
    // The completion line is asked for as if it were a package name, to show that it never becomes
    // one.
    QTest::addRow("classic: nothing installed")
        << Capture::outputOf("ipkg-0.99.163", "04-list")
        << Capture::outputOf("ipkg-0.99.163", "05-list_installed-empty") << false << noLines
        << QStringList{"hello", "Successfully terminated."} << QList<State>{n, n} << QStringList{};
    // The list names bar twice: the newer version of the feed and the installed one.
    QTest::addRow("classic: newer version beside the installed one")
        << Capture::outputOf("ipkg-0.99.163", "19-list-bar")
        << QStringList{"bar - 1.0 - ", "baz - 0.5 - ", "Successfully terminated."} << false
        << noLines << QStringList{"bar", "baz"} << QList<State>{u, i}
        << QStringList{"bar 1.0 \u2192 1.1"};
    // The available list is the one of the row before and only the installed list has changed. The
    // older bar entry that is still offered must not bring the upgrade mark back.
    QTest::addRow("classic: upgraded, the old version still listed")
        << Capture::outputOf("ipkg-0.99.163", "19-list-bar")
        << Capture::outputOf("ipkg-0.99.163", "21-list_installed-after-upgrade") << false << noLines
        << QStringList{"bar", "foo-app"} << QList<State>{i, i} << QStringList{};
    // The installed list alone decides whether a package is installed, so hello keeps its mark
    // without any offer.
    QTest::addRow("classic: installed, no longer offered by any source")
        << Capture::outputOf("ipkg-0.99.163", "25-list-empty-feed")
        << Capture::outputOf("ipkg-0.99.163", "08-list_installed") << false << noLines
        << QStringList{"hello"} << QList<State>{i} << QStringList{};
    // The dialects print their lists differently, yet one set of expectations holds for all three.
    for (const QString dialect : {"opkg-0.1.8", "opkg-0.4.4", "opkg-openwrt"}) {
        QTest::addRow("%s: the tool's check names hello", qPrintable(dialect))
            << Capture::outputOf(dialect, "list") << Capture::outputOf(dialect, "list_installed")
            << true << Capture::outputOf(dialect, "list-upgradable")
            << QStringList{"demoapp", "libdemo", "hello", "democonf"} << QList<State>{i, i, u, n}
            << QStringList{"hello 1.0-1 \u2192 1.1-1"};
        // The check was made and is empty, and packages that are merely available get no mark.
        QTest::addRow("%s: nothing installed", qPrintable(dialect))
            << Capture::outputOf(dialect, "list")
            << Capture::outputOf(dialect, "list_installed-empty") << true << noLines
            << QStringList{"demoapp", "hello"} << QList<State>{n, n} << QStringList{};
    }
    // By version, 7.2-r0 to 8.0-r0 would be an upgrade. The empty check overrules that, so nano
    // stays plainly installed.
    QTest::addRow("the tool's check wins over the versions")
        << QStringList{"nano - 8.0-r0 - editor"} << QStringList{"nano - 7.2-r0"} << true << noLines
        << QStringList{"nano"} << QList<State>{i} << QStringList{};
    // Numbers compare as numbers, so 1.10 is above 1.9. A tilde sorts below the end of the
    // version, so 1.3~rc1 is older than 1.3. An epoch outranks the rest, so 1:9.0 is above 9.1.
    // The upgrades come out in name order, less before nano, though the lists have them the other
    // way round.
    QTest::addRow("versions compared by the tool's rules")
        << QStringList{"busybox - 1.37.0-r0 - tools", "nano - 8.0-r0 - editor",
                       "less - 1.10 - pager", "zlib - 1.3~rc1 - library", "vim - 1:9.0 - editor"}
        << QStringList{"busybox - 1.36.1-r0", "nano - 7.2-r0", "less - 1.9", "zlib - 1.3",
                       "vim - 9.1"}
        << false << noLines << QStringList{"busybox", "nano", "less", "zlib", "vim"}
        << QList<State>{u, u, u, i, u}
        << QStringList{"busybox 1.36.1-r0 \u2192 1.37.0-r0", "less 1.9 \u2192 1.10",
                       "nano 7.2-r0 \u2192 8.0-r0", "vim 9.1 \u2192 1:9.0"};
    QTest::addRow("an older version offered is no upgrade")
        << QStringList{"nano - 7.0-r0 - editor"} << QStringList{"nano - 7.2-r0"} << false << noLines
        << QStringList{"nano"} << QList<State>{i} << QStringList{};
    // A missing epoch counts as 0 and so does a missing revision, which makes 0:7.2-0 and 7.2
    // equal.
    QTest::addRow("the same version written otherwise is no upgrade")
        << QStringList{"nano - 0:7.2-0 - editor"} << QStringList{"nano - 7.2"} << false << noLines
        << QStringList{"nano"} << QList<State>{i} << QStringList{};
    // Neither letter case nor a shared beginning may match: nano-tiny 9.0 is no upgrade for nano
    // 8.0, nor is nano 8.0 one for the installed Nano 1.0. The empty name is not installed either.
    QTest::addRow("names are exact")
        << QStringList{"nano - 8.0 - editor", "nano-tiny - 9.0 - editor"}
        << QStringList{"nano - 8.0", "Nano - 1.0"} << false << noLines
        << QStringList{"nano", "nano-tiny", "NANO", "nan", ""} << QList<State>{i, n, n, n, n}
        << QStringList{};
}

void tst_PackageMarks::states()
{
    QFETCH(QStringList, available);
    QFETCH(QStringList, installed);
    QFETCH(bool, hasUpgradable);
    QFETCH(QStringList, upgradable);
    QFETCH(QStringList, names);
    QFETCH(QList<State>, states);
    QFETCH(QStringList, upgrades);

    PackageMarks marks;
    marks.setAvailableLines(available);
    marks.setInstalledLines(installed);
    // An empty list is an answer too, so calling this without a check would suppress the upgrades
    // found by version.
    if (hasUpgradable)
        marks.setUpgradableLines(upgradable);

    for (int k = 0; k < names.size(); ++k) {
        // QVERIFY2 prints the name that failed, which a bare comparison of two states inside the
        // loop would not show.
        QVERIFY2(marks.state(names[k]) == states[k], qPrintable(names[k]));
        // The installed version is empty exactly when the package is not installed. With an
        // upgrade waiting it must still be there, as the old side of the arrow.
        QCOMPARE(marks.installedVersion(names[k]).isEmpty(), states[k] == State::NotInstalled);
    }
    QStringList texts;
    for (const PackageUpgrade &upgrade : marks.upgrades())
        texts << upgrade.text();
    // Compared as a list, so the order of the upgrades is checked along with their text.
    QCOMPARE(texts, upgrades);
    QCOMPARE(marks.upgradeCount(), upgrades.size());
}

void tst_PackageMarks::upgradableLinesAreTheCheckUntilCleared()
{
    PackageMarks marks;
    marks.setAvailableLines({"nano - 8.0-r0 - editor", "less - 2 - pager"});
    marks.setInstalledLines({"nano - 7.2-r0", "less - 1"});
    // Without a check the versions decide: nano goes from 7.2-r0 to 8.0-r0 and less from 1 to 2,
    // which makes two.
    QCOMPARE(marks.upgradeCount(), 2);

    // The line gives the name, the old version and the new one. Since it names only less, nano
    // falls back to installed despite its newer offer.
    marks.setUpgradableLines({"less - 1 - 2"});
    QCOMPARE(marks.state("nano"), State::Installed);
    QCOMPARE(marks.state("less"), State::UpgradeAvailable);
    QCOMPARE(marks.upgradeCount(), 1);

    // Clearing brings the comparison of versions back from the lists already set, without setting
    // them again.
    marks.clearUpgradableLines();
    QCOMPARE(marks.state("nano"), State::UpgradeAvailable);
    QCOMPARE(marks.upgradeCount(), 2);
}

void tst_PackageMarks::linesAreReadInAnyOrder()
{
    // The two lists may arrive in either order, so a mark must not depend on the available lines
    // having been there first.
    PackageMarks installedFirst;
    installedFirst.setInstalledLines({"nano - 7.2-r0"});
    installedFirst.setAvailableLines({"nano - 8.0-r0 - editor"});
    QCOMPARE(installedFirst.state("nano"), State::UpgradeAvailable);

    // After a command the installed list is read again, and the marks follow it.
    installedFirst.setInstalledLines({"nano - 8.0-r0"});
    QCOMPARE(installedFirst.state("nano"), State::Installed);
    // An empty installed list replaces the former one. The offer of nano remains but gives neither
    // a mark nor an upgrade.
    installedFirst.setInstalledLines({});
    QCOMPARE(installedFirst.state("nano"), State::NotInstalled);
    QCOMPARE(installedFirst.upgradeCount(), 0);
}

void tst_PackageMarks::lineParts_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("version");

    // The parts are split at a dash with spaces around it, so the hyphens inside "1.0-1" or
    // "foo-app" stay.
    QTest::addRow("list line") << "hello - 1.0-1 - Hello test package"
                               << "hello"
                               << "1.0-1";
    // Only the first two separators count, and later ones belong to the description.
    QTest::addRow("description with dashes")
        << "bar - 1.0 - Bar - a package to upgrade - dash separated"
        << "bar"
        << "1.0";
    QTest::addRow("classic installed line") << "foo-app - 1.0 - "
                                            << "foo-app"
                                            << "1.0";
    // The closing separator has lost its trailing space here, and the version must still be "1.0"
    // and not "1.0 -".
    QTest::addRow("classic installed line, trimmed") << "foo-app - 1.0 -"
                                                     << "foo-app"
                                                     << "1.0";
    // No description follows, so the version runs to the end of the line.
    QTest::addRow("opkg installed line") << "demoapp - 1.0-1"
                                         << "demoapp"
                                         << "1.0-1";
    QTest::addRow("epoch") << "longdesc - 1:2.0-r3 - LLL"
                           << "longdesc"
                           << "1:2.0-r3";
    QTest::addRow("completion line") << "Successfully terminated."
                                     << ""
                                     << "";
    QTest::addRow("blank") << ""
                           << ""
                           << "";
    // Without a name the line is no package line, so the version is empty as well although 1.0
    // stands in its place.
    QTest::addRow("no name") << " - 1.0 - x"
                             << ""
                             << "";
    // The separator alone does not make a package line: this one starts with a space and an
    // asterisk, and it yields neither a name nor a version.
    QTest::addRow("an error line with a dash") << " * opkg_conf_load: Could not lock - in use"
                                               << ""
                                               << "";
}

void tst_PackageMarks::lineParts()
{
    QFETCH(QString, line);
    // QTEST compares with the named column of the current row, so the expected values need no
    // QFETCH.
    QTEST(PackageMarks::lineName(line), "name");
    QTEST(PackageMarks::lineVersion(line), "version");
}

void tst_PackageMarks::stateOfLineMatchesStateOfName()
{
    PackageMarks marks;
    marks.setAvailableLines(Capture::outputOf("ipkg-0.99.163", "19-list-bar"));
    marks.setInstalledLines({"bar - 1.0 - ", "hello - 1.0-1 - "});
    // The state is looked up by the name in the line, so a line from the list gets the same mark
    // as its package. The dashes in this description must not disturb that.
    QCOMPARE(marks.stateOfLine("bar - 1.1 - Bar - a package to upgrade - now 1.1"),
             State::UpgradeAvailable);
    QCOMPARE(marks.stateOfLine("hello - 1.0-1 - Hello test package"), State::Installed);
    QCOMPARE(marks.stateOfLine("baz - 0.5 - Package with a postinst script"), State::NotInstalled);
    // A line that yields no name, like this one or an empty one, counts as not installed, so
    // callers may pass any line of the output.
    QCOMPARE(marks.stateOfLine("Successfully terminated."), State::NotInstalled);
    QCOMPARE(marks.stateOfLine(QString()), State::NotInstalled);
}

void tst_PackageMarks::accessibleDescriptions()
{
    // A package that is not installed has no description. The other two both begin with
    // "installed", so the upgrade state includes the plain one.
    QCOMPARE(PackageMarks::accessibleDescription(State::NotInstalled), QString());
    QCOMPARE(PackageMarks::accessibleDescription(State::Installed), QString("installed"));
    QCOMPARE(PackageMarks::accessibleDescription(State::UpgradeAvailable),
             QString("installed, upgrade available"));
}

void tst_PackageMarks::upgradeCountText_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("text");
    // Zero gives an empty text and not "0 upgrades available", and one takes the singular.
    QTest::addRow("none") << 0 << "";
    QTest::addRow("one") << 1 << "1 upgrade available";
    QTest::addRow("two") << 2 << "2 upgrades available";
    QTest::addRow("many") << 120 << "120 upgrades available";
}

void tst_PackageMarks::upgradeCountText()
{
    QFETCH(int, count);
    QTEST(PackageMarks::upgradeCountText(count), "text");
}

QTEST_MAIN(tst_PackageMarks)
#include "tst_packagemarks.moc"
