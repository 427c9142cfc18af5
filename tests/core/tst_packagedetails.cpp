// A package's details as read from `info NAME` and `status NAME`, in the format of each tool.

#include "capture.h"
#include "packagedetails.h"
#include "packageindex.h"

#include <QTemporaryDir>
#include <QtTest>

using State = PackageMarks::State;
// Text as the package tools print it goes into PackageDetails, and the tests read back versions,
// state, sizes, dependencies and description. The constructor takes the name, the info lines and,
// optionally, the status lines and the lines from the package lists; the getters then answer from
// these. Some input is captured from real tools, the rest is written by hand for cases that the
// captures do not show. PackageIndex is tested alongside, since it picks one package's stanzas out
// of list files in the same line format. The metatype declaration lets State be a table column.
Q_DECLARE_METATYPE(PackageMarks::State)

namespace {

// Two versions the tool knows: the installed one, and a newer one that a source offers.
const QStringList twoVersions{
    "Package: nano",
    "Version: 8.0-r0",
    "Depends: libc6, libncursesw6 (>= 6.4) | libncurses6, zlib",
    "Section: editors",
    "Architecture: armv5te",
    "Size: 1258291",
    "Filename: nano_8.0-r0_armv5te.ipk",
    "Description: small friendly text editor",
    " GNU nano is a small and friendly text editor. Besides basic text",
    " editing, nano offers features like undo/redo, syntax coloring,",
    " .",
    "  interactive search-and-replace, and auto-indentation.",
    "Installed-Time: 0",
    "",
    "Package: nano",
    "Version: 7.2-r0",
    "Depends: libc6",
    "Status: install user installed",
    "Section: editors",
    "Installed-Size: 2048",
    "Description: small friendly text editor",
    "",
    "Successfully terminated.",
};

} // namespace

// The slots in pairs are table and test; indexStanzasOfOnePackage() works on files that it writes
// itself and needs no table.
class tst_PackageDetails : public QObject
{
    Q_OBJECT

private slots:
    void details_data();
    void details();
    void descriptionReadsAsAPage_data();
    void descriptionReadsAsAPage();
    void installedSizeFromTheLists_data();
    void installedSizeFromTheLists();
    void indexStanzasOfOnePackage();
    void namesAreKeptWhole_data();
    void namesAreKeptWhole();
    void sizeText_data();
    void sizeText();
};

// The first three columns are what the constructor gets, the other nine what the getters must
// return. For a package that is not known the texts are empty, the list has no entries and the
// state is NotInstalled.
void tst_PackageDetails::details_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("info");
    QTest::addColumn<QStringList>("status");
    QTest::addColumn<bool>("known");
    QTest::addColumn<QString>("available");
    QTest::addColumn<QString>("installed");
    QTest::addColumn<State>("state");
    QTest::addColumn<QString>("downloadSize");
    QTest::addColumn<QString>("installedSize");
    QTest::addColumn<QStringList>("dependencies");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("description");

    // The first argument of Capture::outputOf picks the tool, the second the captured command.
    // This tool's info gives no installed size, hence the empty column in the rows below.
    const QString classic = "ipkg-0.99.163";
    QTest::addRow("classic: info and status")
        << "foo-app" << Capture::outputOf(classic, "31-info-foo-app")
        << Capture::outputOf(classic, "32-status-foo-app") << true << "1.0"
        << "1.0" << State::Installed << "656 B"
        << "" << QStringList{"libfoo (>= 1.0)"} << "misc"
        << "Application that needs libfoo";
    // The same result without any status lines: the info record itself must be enough to tell that
    // the package is installed, and in which version.
    QTest::addRow("classic: info alone")
        << "foo-app" << Capture::outputOf(classic, "31-info-foo-app") << QStringList{} << true
        << "1.0"
        << "1.0" << State::Installed << "656 B"
        << "" << QStringList{"libfoo (>= 1.0)"} << "misc"
        << "Application that needs libfoo";
    // The closing line of a run is not a record, so an answer made of it alone leaves the package
    // unknown.
    QTest::addRow("classic: the completion line alone")
        << "nosuchpkg" << QStringList{"Successfully terminated."} << QStringList{} << false << ""
        << "" << State::NotInstalled << ""
        << "" << QStringList{} << ""
        << "";

    // Each tool's capture with the download size it must give. The sizes stand beside the names
    // because the OpenWrt capture differs from the other two.
    const QList<QPair<QString, QString>> opkgs{
        {"opkg-0.1.8", "644 B"}, {"opkg-0.4.4", "644 B"}, {"opkg-openwrt", "646 B"}};
    for (const auto &[dialect, size] : opkgs) {
        // Only 0.4.4 gives the installed size.
        const QString installedSize = dialect == "opkg-0.4.4" ? "14 KB" : "";
        // Three rows for each of the three tools; the tool's name in the row's title keeps the
        // titles apart, so a failure shows which format broke.
        QTest::addRow("%s: info and status", qPrintable(dialect))
            << "demoapp" << Capture::outputOf(dialect, "info")
            << Capture::outputOf(dialect, "status") << true << "1.0-1"
            << "1.0-1" << State::Installed << size << installedSize << QStringList{"libdemo"}
            << "misc"
            << "demoapp test package version 1.0-1";
        QTest::addRow("%s: unknown package", qPrintable(dialect))
            << "nosuchpkg" << Capture::outputOf(dialect, "info-unknown")
            << Capture::outputOf(dialect, "status-not-installed") << false << ""
            << "" << State::NotInstalled << ""
            << "" << QStringList{} << ""
            << "";
        // The captured record is demoapp's, which names libdemo as a dependency. Asking for
        // libdemo must find nothing: what counts is the record's own Package field, compared with
        // the name asked for, and not a mention elsewhere.
        QTest::addRow("%s: the record of another package", qPrintable(dialect))
            << "libdemo" << Capture::outputOf(dialect, "info") << QStringList{} << false << ""
            << "" << State::NotInstalled << ""
            << "" << QStringList{} << ""
            << "";
    }

    // The feed's lines joined, " ." a paragraph break, a line indented further kept as it is.
    const QString nanoDescription = "small friendly text editor\n"
                                    "\n"
                                    "GNU nano is a small and friendly text editor. Besides basic "
                                    "text editing, nano offers features like undo/redo, syntax "
                                    "coloring,\n"
                                    "\n"
                                    " interactive search-and-replace, and auto-indentation.";
    // The Depends field is split at commas alone. Alternatives joined by "|" stay one entry,
    // together with their version limit, so three entries come out and not four.
    const QStringList nanoDependencies{"libc6", "libncursesw6 (>= 6.4) | libncurses6", "zlib"};
    // The two records share the work. The newer one gives the available version, download size,
    // dependencies, section and description; the installed one gives its version and installed
    // size. Size counts bytes, so 1258291 becomes 1.2 MB, while Installed-Size counts kilobytes,
    // so 2048 becomes 2.0 MB.
    QTest::addRow("a newer version beside the installed one")
        << "nano" << twoVersions << QStringList{} << true << "8.0-r0"
        << "7.2-r0" << State::UpgradeAvailable << "1.2 MB"
        << "2.0 MB" << nanoDependencies << "editors" << nanoDescription;
    // The first 13 lines are the newer record without its closing blank line, so a record must
    // also end where the input ends. The installed version now comes from status, whose "install
    // ok installed" differs in the middle word from the "install user installed" above; the last
    // word is the one that tells.
    QTest::addRow("the installed version from status")
        << "nano" << twoVersions.mid(0, 13)
        << QStringList{"Package: nano", "Version: 7.2-r0", "Status: install ok installed",
                       "Installed-Size: 2048", ""}
        << true << "8.0-r0"
        << "7.2-r0" << State::UpgradeAvailable << "1.2 MB"
        << "2.0 MB" << nanoDependencies << "editors" << nanoDescription;
    // The carriage return must go before a line is read, or the version would end in it and the "
    // ." line would not count as a paragraph break. The record holds "Installed-Time: 0" as well,
    // which does not make the package installed.
    QStringList crlf;
    for (const QString &line : twoVersions.mid(0, 13))
        crlf << line + "\r";
    QTest::addRow("not installed, lines ending in CR LF")
        << "nano" << crlf << QStringList{} << true << "8.0-r0"
        << "" << State::NotInstalled << "1.2 MB"
        << "" << nanoDependencies << "editors" << nanoDescription;
    // "not-installed" contains the word "installed", so the state must be compared as a whole
    // word. The package stays known, with 1.1-1 as the available version.
    QTest::addRow("a status that says not installed")
        << "hello"
        << QStringList{"Package: hello", "Version: 1.1-1", "Status: unknown ok not-installed",
                       "Description: greets", ""}
        << QStringList{} << true << "1.1-1"
        << "" << State::NotInstalled << ""
        << "" << QStringList{} << ""
        << "greets";
    // Field names match in any case and values lose the white space around them. "lots" gives an
    // empty size and not "0 B". The completion line follows the description without a blank line
    // and must not become part of it.
    QTest::addRow("field names in any case, a size that is no number")
        << "foo"
        << QStringList{"package: foo",
                       "VERSION: 2",
                       "size: lots",
                       "SECTION:  misc ",
                       "description:  foo text ",
                       "Successfully terminated."}
        << QStringList{} << true << "2"
        << "" << State::NotInstalled << ""
        << "" << QStringList{} << "misc"
        << "foo text";
    // These lines look a little like a record: "Collected errors:" has the form of a field, and
    // the line after it is indented like a continuation. Reading must start at the Package field,
    // and the line after the blank one must not change what was read.
    QTest::addRow("error lines around the record are passed over")
        << "foo"
        << QStringList{"Collected errors:",
                       " * pkg_hash: something odd",
                       "Package: foo",
                       "Version: 1",
                       "Description: foo",
                       " more about foo",
                       "",
                       "An error ocurred, return value: 1."}
        << QStringList{} << true << "1"
        << "" << State::NotInstalled << ""
        << "" << QStringList{} << ""
        << "foo\n\nmore about foo";
}

void tst_PackageDetails::details()
{
    QFETCH(QString, name);
    QFETCH(QStringList, info);
    QFETCH(QStringList, status);

    // No lists are passed, so the sizes come from the tool's output alone. name() returns the name
    // asked for, even when no record was found for it.
    const PackageDetails details(name, info, status);
    QTEST(details.isKnown(), "known");
    QCOMPARE(details.name(), name);
    QTEST(details.availableVersion(), "available");
    QTEST(details.installedVersion(), "installed");
    QTEST(details.state(), "state");
    QTEST(details.downloadSizeText(), "downloadSize");
    QTEST(details.installedSizeText(), "installedSize");
    QTEST(details.dependencies(), "dependencies");
    QTEST(details.section(), "section");
    QTEST(details.description(), "description");
}

// The field column holds raw output lines, the page column the text to show: a summary, a blank
// line, then paragraphs whose lines are joined so that they can wrap to the width of the screen.
void tst_PackageDetails::descriptionReadsAsAPage_data()
{
    QTest::addColumn<QStringList>("field"); // the Description field's lines
    QTest::addColumn<QString>("page");

    QTest::addRow("summary alone") << QStringList{"Description: a tool"} << "a tool";
    QTest::addRow("continuation lines joined into one paragraph")
        << QStringList{"Description: GNU C library", " The shared C library, the dynamic loader",
                       " and the name service modules."}
        << "GNU C library\n\nThe shared C library, the dynamic loader and the name service "
           "modules.";
    QTest::addRow("a line of a single dot begins a new paragraph")
        << QStringList{"Description: editor", " First paragraph,", " still the first.", " .",
                       " Second paragraph."}
        << "editor\n\nFirst paragraph, still the first.\n\nSecond paragraph.";
    // A dot asks for a new paragraph but adds nothing by itself. Right after the summary, doubled,
    // or at the end it leaves no extra blank line.
    QTest::addRow("dots in a row and at the end make no empty paragraph")
        << QStringList{"Description: editor", " .", " One.", " .", " .", " Two.", " ."}
        << "editor\n\nOne.\n\nTwo.";
    // The first space marks a continuation line and is taken off; a line that is still indented
    // then keeps its own line and its spacing. So "   -a  all" with three spaces becomes "  -a
    // all" with two, and the ordinary text after it starts on a new line.
    QTest::addRow("lines indented further stand as they are")
        << QStringList{"Description: tool", " Options:", "   -a  all", "   -b  brief",
                       " That is all."}
        << "tool\n\nOptions:\n  -a  all\n  -b  brief\nThat is all.";
    // A tab marks a continuation just as a space does, and " . \r" still counts as a dot once its
    // end is trimmed.
    QTest::addRow("tab for the space, white space at the ends, CR LF")
        << QStringList{"Description:  summary  \r", "\tone\r", " . \r", " two  \r"}
        << "summary\n\none\n\ntwo";
    // With an empty summary the page starts with the text itself, without a blank line before it.
    QTest::addRow("no summary, a long text")
        << QStringList{"Description:", " Only the text."} << "Only the text.";
}

void tst_PackageDetails::descriptionReadsAsAPage()
{
    QFETCH(QStringList, field);

    // The field is set into a full record, because the description is read just for a record that
    // has the package's name. "Done." after the blank line checks that the description ends there.
    const PackageDetails details("pkg", QStringList{"Package: pkg", "Version: 1"} + field +
                                            QStringList{"", "Done."});
    QTEST(details.description(), "page");
}

// Package lists may give an installed size that the tool leaves out. The rows check when that size
// is used: the tool must have given none, and the list entry must be of the right version.
void tst_PackageDetails::installedSizeFromTheLists_data()
{
    QTest::addColumn<QStringList>("info");
    QTest::addColumn<QStringList>("status");
    QTest::addColumn<QStringList>("lists");
    QTest::addColumn<QString>("installedSize");

    const QStringList classicInfo = Capture::outputOf("ipkg-0.99.163", "31-info-foo-app");
    const QStringList classicStatus = Capture::outputOf("ipkg-0.99.163", "32-status-foo-app");
    const QStringList listed{"Package: foo-app", "Version: 1.0", "Installed-Size: 12",
                             "Filename: foo-app_1.0_all.ipk", ""};
    QTest::addRow("classic: the tool gives none, its lists do")
        << classicInfo << classicStatus << listed << "12 KB";
    // The size of 0.9 says nothing about the installed 1.0, so the text stays empty and no wrong
    // size is shown.
    QTest::addRow("classic: lists of another version only")
        << classicInfo << classicStatus
        << QStringList{"Package: foo-app", "Version: 0.9", "Installed-Size: 12", ""} << "";
    QTest::addRow("classic: no lists") << classicInfo << classicStatus << QStringList{} << "";
    // The lists say 99 and the tool's own record leads to 14 KB; the tool's value wins when both
    // are there.
    QTest::addRow("opkg 0.4.4: the tool's own size stands")
        << Capture::outputOf("opkg-0.4.4", "info") << Capture::outputOf("opkg-0.4.4", "status")
        << QStringList{"Package: demoapp", "Version: 1.0-1", "Installed-Size: 99", ""} << "14 KB";
    // Kilobytes again: 3400 / 1024 is about 3.32, shown as 3.3 MB.
    QTest::addRow("OpenWrt: from the lists")
        << Capture::outputOf("opkg-openwrt", "info") << Capture::outputOf("opkg-openwrt", "status")
        << QStringList{"Package: demoapp", "Version: 1.0-1", "Installed-Size: 3400", ""}
        << "3.3 MB";
}

void tst_PackageDetails::installedSizeFromTheLists()
{
    QFETCH(QStringList, info);
    QFETCH(QStringList, status);
    QFETCH(QStringList, lists);

    // Takes the name from the first info line: all after the first space of "Package: foo-app". A
    // capture used in this table must therefore begin with its Package line, and an empty one
    // would fail at first().
    const QString name = info.first().section(QLatin1Char(' '), 1);
    const PackageDetails details(name, info, status, lists);
    QTEST(details.installedSizeText(), "installedSize");
    // The lists add nothing else.
    const PackageDetails alone(name, info, status);
    // The same input without lists must give the same version, download size and description, so
    // the extra stanza cannot leak into them.
    QCOMPARE(details.availableVersion(), alone.availableVersion());
    QCOMPARE(details.downloadSizeText(), alone.downloadSizeText());
    QCOMPARE(details.description(), alone.description());
}

void tst_PackageDetails::indexStanzasOfOnePackage()
{
    QTemporaryDir dir;
    // QVERIFY returns without a value and would not compile in a lambda that returns a string, so
    // a write error ends the program through qFatal. The file is opened without text mode, which
    // keeps the "\r\n" of the test data as written, and it is flushed and closed when the QFile
    // goes out of scope.
    const auto write = [&](const QString &name, const QByteArray &bytes) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(name));
        return file.fileName();
    };
    // The neighbours are chosen to mislead: nano-tiny begins with the name looked for, and zile
    // names nano as a dependency. Neither stanza may be returned for nano.
    const QString main = write("main", "Package: nano-tiny\nVersion: 1\n\n"
                                       "Package: nano\nVersion: 7.2-r0\nInstalled-Size: 2048\n"
                                       "Description: editor\n more\n\n"
                                       "Package: zile\nDepends: nano\nVersion: 2\n");
    // Both line endings are CR LF and no blank line closes the stanza. The result must hold no
    // carriage return and still end in an empty line.
    const QString testing = write("testing", "Package: nano\r\nVersion: 8.0-r0\r\n");
    const QString empty = write("empty", QByteArray());

    // The stanzas come in the order of the files. An empty file and a missing one are passed over
    // without ending the search, and the empty line after each stanza keeps the two versions apart
    // for the reader.
    QCOMPARE(
        PackageIndex::stanzaLines({main, empty, dir.filePath("missing"), testing}, "nano"),
        QStringList({"Package: nano", "Version: 7.2-r0", "Installed-Size: 2048",
                     "Description: editor", " more", "", "Package: nano", "Version: 8.0-r0", ""}));
    QCOMPARE(PackageIndex::stanzaLines({main}, "nano-tiny"),
             QStringList({"Package: nano-tiny", "Version: 1", ""}));
    // The name must match as a whole: "nan" is the beginning of two names in the file and finds
    // nothing.
    QCOMPARE(PackageIndex::stanzaLines({main}, "nan"), QStringList());
    QCOMPARE(PackageIndex::stanzaLines({main}, QString()), QStringList());
}

void tst_PackageDetails::namesAreKeptWhole_data()
{
    QTest::addColumn<QStringList>("depends");
    QTest::addColumn<QString>("text");

    // U+2011 is a hyphen at which a line does not break, and the no-break space does the same for
    // spaces. With them a name is not torn apart at the end of a line.
    const QString hyphen(QChar(0x2011));
    const QString space(QChar::Nbsp);
    QTest::addRow("hyphenated names")
        << QStringList{"qt-embedded4-plugin-imageformat-gif", "libexif12"}
        << "qt" + hyphen + "embedded4" + hyphen + "plugin" + hyphen + "imageformat" + hyphen +
               "gif, libexif12";
    // Spaces and hyphens inside an entry are replaced, also around "|", while the space after the
    // comma stays an ordinary one. A line can thus break between two dependencies but not within
    // one.
    QTest::addRow("a version limit stays with its name")
        << QStringList{"libfoo (>= 1.0-r3)", "bar | baz"}
        << "libfoo" + space + "(>=" + space + "1.0" + hyphen + "r3), bar" + space + "|" + space +
               "baz";
    QTest::addRow("none") << QStringList{} << "";
}

void tst_PackageDetails::namesAreKeptWhole()
{
    QFETCH(QStringList, depends);

    const PackageDetails details(
        "pkg", {"Package: pkg", "Version: 1.0-r0", "Depends: " + depends.join(", "), ""});
    // dependencies() keeps the plain characters, and just dependenciesText() puts in the special
    // ones, so the list can still be compared with real package names. In the row "none" the
    // Depends field has no value, which must give an empty list and not one empty name.
    QCOMPARE(details.dependencies(), depends);
    QTEST(details.dependenciesText(), "text");
    // The same replacement is offered for single texts, here a version with a hyphen.
    QCOMPARE(PackageDetails::keptWhole("4.8.7-r3"), "4.8.7" + QString(QChar(0x2011)) + "r3");
}

void tst_PackageDetails::sizeText_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");

    // -1 means that no size was given and shows nothing, whereas a real size of 0 reads "0 B".
    QTest::addRow("not given") << qint64(-1) << "";
    QTest::addRow("nothing") << qint64(0) << "0 B";
    QTest::addRow("one byte") << qint64(1) << "1 B";
    QTest::addRow("bytes") << qint64(644) << "644 B";
    QTest::addRow("bytes, as the classic tool's Size gives them") << qint64(810) << "810 B";
    QTest::addRow("just under a kilobyte") << qint64(1023) << "1023 B";
    QTest::addRow("one kilobyte") << qint64(1024) << "1.0 KB";
    QTest::addRow("kilobytes with a decimal") << qint64(1536) << "1.5 KB";
    // Below ten a size has one decimal, from ten on none: 14336 / 1024 is 14, not "14.0".
    QTest::addRow("ten kilobytes and more are whole") << qint64(14 * 1024) << "14 KB";
    // 10199 / 1024 is about 9.96, which one decimal would round to "10.0". The choice between one
    // decimal and none must therefore look at the rounded value.
    QTest::addRow("rounds up to ten") << qint64(10199) << "10 KB";
    QTest::addRow("megabytes") << qint64(1258291) << "1.2 MB";
    QTest::addRow("megabytes, rounded") << qint64(3565158) << "3.4 MB";
    // 1048575 / 1024 is just under 1024 and would round to "1024 KB", so the step to the next unit
    // must also take rounding into account.
    QTest::addRow("just under a megabyte shows as one") << qint64(1048575) << "1.0 MB";
    // The first factor is a qint64, so the whole product is computed in 64 bits; 3 GB in bytes is
    // more than a 32-bit int can hold.
    QTest::addRow("gigabytes") << qint64(3) * 1024 * 1024 * 1024 << "3.0 GB";
    // TB is the largest unit, so the number before it simply grows past 1024.
    QTest::addRow("beyond terabytes") << qint64(5000) * 1024 * 1024 * 1024 * 1024 << "5000 TB";
}

void tst_PackageDetails::sizeText()
{
    QFETCH(qint64, bytes);
    QTEST(PackageDetails::sizeText(bytes), "text");
}

QTEST_MAIN(tst_PackageDetails)
#include "tst_packagedetails.moc"
