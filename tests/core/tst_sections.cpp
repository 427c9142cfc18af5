// The sections of the packages, read from the files in which each kind of tool keeps its
// package lists and its installed packages, and the list narrowed to one of them, with the
// libraries kept out of the list of all packages: on real files in a temporary tree.

#include "capture.h"
#include "devicepaths.h"
#include "packagefilter.h"
#include "packagemarks.h"
#include "packagetool.h"
#include "sectionfilter.h"
#include "sectionindex.h"
#include "toolprobe.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// While a Tree lives, the sandbox root is its temporary directory. The destructor's body runs
// before the member dir is destroyed, so the root is emptied before the directory is deleted. The
// root is set through static calls, so two Trees alive at once would overwrite each other's.
struct Tree
{
    QTemporaryDir dir;
    Tree() { DevicePaths::setSandboxRoot(dir.path()); }
    ~Tree() { DevicePaths::setSandboxRoot(QString()); }
    // The relative path must begin with a slash, because it is appended straight to the
    // directory's path. Parent directories are made as needed and an existing file is replaced. A
    // failure ends the run through qFatal, as a QVERIFY in this helper would return from the
    // helper alone and let the test go on.
    void write(const QString &relative, const QByteArray &bytes)
    {
        const QString path = dir.path() + relative;
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
    }
};

// The dialect has to be recognised from the version line alone: the rest of the result handed over
// is an empty member and a zero. The caller owns the tool.
std::unique_ptr<PackageTool> tool(const QString &versionLine)
{
    return ToolProbe::recognise({{versionLine}, {}, 0});
}

// A package index of the given "name section" pairs; a section "-" leaves the field out.
QByteArray stanzas(const QStringList &pairs)
{
    // A pair must hold a space, since its second part is read unchecked. "aria2 net" gives a
    // stanza with "Section: net", while "plain -" gives one with no Section field at all.
    QByteArray text;
    for (const QString &pair : pairs) {
        const QStringList parts = pair.split(' ');
        text += "Package: " + parts.at(0).toUtf8() + "\nVersion: 1.0-1\n";
        if (parts.at(1) != "-")
            text += "Section: " + parts.at(1).toUtf8() + "\n";
        // The indented line continues the description, and the empty line closes the stanza before
        // the next Package field.
        text += "Architecture: all\nDescription: a package\n second line\n\n";
    }
    return text;
}

QStringList sectionsOf(const SectionIndex &index, const QStringList &names)
{
    // The answers keep the order of the names. A name without a section adds an empty string, so
    // the result always has as many items as names and can be compared place by place.
    QStringList sections;
    for (const QString &name : names)
        sections << index.section(name);
    return sections;
}

QStringList texts(const QList<SectionFilter::Entry> &entries)
{
    QStringList result;
    for (const SectionFilter::Entry &entry : entries)
        result << entry.text();
    return result;
}

std::shared_ptr<const PackageLines> linesOf(const QStringList &texts)
{
    auto lines = std::make_shared<PackageLines>();
    lines->setLines(texts);
    return lines;
}

// Runs the two filters in sequence: the search picks rows by text, then narrow() drops rows by
// section and hides libraries. Both must have been given the same lines, because the rows are
// indexes into search.lines(). The call also brings filter's count of hidden libraries up to date,
// so tests read that count after it.
QStringList shown(SectionFilter &filter, PackageFilter &search, const QString &text)
{
    QList<int> rows = search.matchingRows(text);
    // The widest match and its width go in as the search found them and are passed by pointer, so
    // that narrow() can correct them when it drops that row.
    int widest = search.widestMatch();
    int width = search.widestMatchWidth();
    rows = filter.narrow(rows, text, &widest, &width);
    QStringList names;
    for (const int row : rows)
        names << PackageTool::packageName(search.lines()->line(row));
    return names;
}

// Ten packages: five that are no libraries (aria2, bsdgames, curl, nano, nethack), four in libs
// and one in libdevel. The counts expected below rest on this split, and some searches rest on the
// words in the descriptions.
const QStringList demoList{
    "aria2 - 1.36.0-1 - download utility", "bsdgames - 2.17-1 - classic games",
    "curl - 8.4.0-1 - transfers",          "libc6 - 2.31-r4 - C library",
    "libcurl4 - 8.4.0-1 - curl library",   "libssl3 - 3.0.11-1 - TLS library",
    "libz-dev - 1.2.13-1 - zlib headers",  "nano - 7.2-1 - editor",
    "nethack - 3.6.7-1 - a dungeon game",  "zlib - 1.2.13-r0 - compression library",
};
// Gives a section to each package of demoList. Change the two together, or the expected counts no
// longer hold.
const QStringList demoIndex{"aria2 net",     "bsdgames games", "curl net",          "libc6 libs",
                            "libcurl4 libs", "libssl3 libs",   "libz-dev libdevel", "nano editors",
                            "nethack games", "zlib libs"};

} // namespace

// Qt Test runs the private slots in the order of their declaration, and a slot ending in _data
// supplies the rows for the slot of the same name. The tests share no index or filter, so each can
// be run alone.
class tst_Sections : public QObject
{
    Q_OBJECT

private slots:
    void readFromEachDialectsLists_data();
    void readFromEachDialectsLists();
    void readFromInfoWhereNoListsAreKept_data();
    void readFromInfoWhereNoListsAreKept();
    void oddStanzasAreReadAsData_data();
    void oddStanzasAreReadAsData();
    void entriesCountTheListInView();
    void demoFeedSectionsAndLibraries();
    void narrowingWithSearch_data();
    void narrowingWithSearch();
    void choiceStaysAcrossListsWhileTheSectionExists();
    void librariesLineAndTapToShow();
    void installedListHidesNoLibraries();
    void filesAreReadAgainOnlyWhenChanged();
};

void tst_Sections::readFromEachDialectsLists_data()
{
    QTest::addColumn<QString>("versionLine");
    QTest::addColumn<QString>("listsAt");
    QTest::addColumn<QString>("statusAt");
    QTest::addColumn<QByteArray>("configuration");

    QTest::addRow("classic ipkg") << "ipkg version 0.99.163"
                                  << "/opt/lib/ipkg/lists"
                                  << "/opt/lib/ipkg/status" << QByteArray();
    QTest::addRow("opkg 0.4") << "opkg version 0.4.4"
                              << "/opt/lib/opkg/lists"
                              << "/opt/lib/opkg/status" << QByteArray();
    // The lists_dir line that is commented out must be passed over: if it counted, the lists would
    // be looked for in /nowhere. The status file stays at its usual place, as this configuration
    // moves the lists alone.
    QTest::addRow("opkg 0.1, lists where the configuration puts them")
        << "opkg version 0.1.8"
        << "/opt/var/opkg-lists"
        << "/opt/lib/opkg/status"
        << QByteArray("src/gz entware http://example.invalid/armv5\n"
                      "# lists_dir ext /nowhere\n"
                      "dest root /\nlists_dir ext /opt/var/opkg-lists\n");
    // The same setting in its other spelling, "option lists_dir PATH", which has no name between
    // the keyword and the path.
    QTest::addRow("OpenWrt's opkg, lists_dir as an option")
        << "opkg version 38eccbb (2024-10-16 04:41:17 +0000)"
        << "/opt/tmp/lists"
        << "/opt/lib/opkg/status" << QByteArray("option lists_dir /opt/tmp/lists\n");
}

void tst_Sections::readFromEachDialectsLists()
{
    QFETCH(QString, versionLine);
    QFETCH(QString, listsAt);
    QFETCH(QString, statusAt);
    QFETCH(QByteArray, configuration);

    Tree tree;
    // Without a configuration no file is written at all, so these rows check the places the tool
    // falls back on.
    if (!configuration.isEmpty())
        tree.write("/opt/etc/opkg.conf", configuration);
    tree.write(listsAt + "/main", stanzas({"aria2 net", "nethack games", "plain -"}));
    // A second source: a package already named keeps the first list's section.
    tree.write(listsAt + "/testing", stanzas({"aria2 web", "nano editors"}));
    // The installed packages' own stanzas name those that no list has.
    tree.write(statusAt, "Package: local-tool\nVersion: 1\nSection: utils\nStatus: install ok "
                         "installed\n\n");

    const auto packageTool = tool(versionLine);
    QVERIFY(packageTool->isRecognised());
    // The order matters as well as the names: main is read before testing, which is why aria2 ends
    // up in net and not in web.
    QCOMPARE(
        packageTool->packageListFiles(),
        QStringList({tree.dir.path() + listsAt + "/main", tree.dir.path() + listsAt + "/testing"}));
    QCOMPARE(packageTool->statusFile(), tree.dir.path() + statusAt);

    SectionIndex index;
    // The status file comes last, so a section from the package lists wins over the one that an
    // installed package's own stanza names.
    index.readFiles(packageTool->packageListFiles() + QStringList{packageTool->statusFile()});
    // "plain" has a stanza without a section and "absent" has no stanza; both answer with an empty
    // string.
    QCOMPARE(sectionsOf(index, {"aria2", "nethack", "plain", "nano", "local-tool", "absent"}),
             QStringList({"net", "games", "", "editors", "utils", ""}));
    // Only packages with a section count: aria2, nethack, nano and local-tool. "plain" is left
    // out.
    QCOMPARE(index.size(), 4);
}

void tst_Sections::readFromInfoWhereNoListsAreKept_data()
{
    QTest::addColumn<QString>("dialect");
    QTest::addColumn<QString>("capture");
    QTest::addColumn<QString>("name");

    QTest::addRow("classic ipkg") << "ipkg-0.99.163"
                                  << "31-info-foo-app"
                                  << "foo-app";
    QTest::addRow("opkg 0.4") << "opkg-0.4.4"
                              << "info"
                              << "demoapp";
    QTest::addRow("OpenWrt's opkg") << "opkg-openwrt"
                                    << "info"
                                    << "demoapp";
}

void tst_Sections::readFromInfoWhereNoListsAreKept()
{
    QFETCH(QString, dialect);
    QFETCH(QString, capture);
    QFETCH(QString, name);

    Tree tree;
    const auto packageTool =
        tool(dialect.startsWith("ipkg") ? "ipkg version 0.99.163" : "opkg version 0.4.4");
    // The tree is empty, so there are no list files to name. The sections then have to come from
    // the output of the tool's info command, called without a package name.
    QCOMPARE(packageTool->packageListFiles(), QStringList());
    QCOMPARE(packageTool->allInfoArguments(), QStringList{"info"});

    SectionIndex index;
    // The captured output is added as lines, where the list files are read as whole files; both
    // ways fill the same index.
    index.addStanzaLines(Capture::outputOf(dialect, capture));
    QCOMPARE(index.section(name), QStringLiteral("misc"));
    // The completion line is no stanza.
    QCOMPARE(index.size(), 1);
}

void tst_Sections::oddStanzasAreReadAsData_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("sections");

    // Field names match in any case and the section is trimmed and put in lower case, so "  Games
    // " with its carriage return becomes "games". The package name keeps its case: "One" is looked
    // up as written.
    QTest::addRow("fields in any case, CR line ends, no blank line at the end")
        << QByteArray("package: One\r\nSECTION:  Games \r\n\r\nPackage: two\nSection: net")
        << QStringList{"One", "two"} << QStringList{"games", "net"};
    // The empty section of b must not be filled from c, the stanza after it.
    QTest::addRow("a stanza without a section, one with an empty section")
        << QByteArray("Package: a\nVersion: 1\n\nPackage: b\nSection:\n\nPackage: c\n"
                      "Section: text\n")
        << QStringList{"a", "b", "c"} << QStringList{"", "", "text"};
    QTest::addRow("a second Package field without a blank line starts a stanza")
        << QByteArray("Package: a\nSection: admin\nPackage: b\nSection: doc\n")
        << QStringList{"a", "b"} << QStringList{"admin", "doc"};
    // A line that begins with a space belongs to the field above it, so " Section: games" is
    // description text and the later "Section: sound" is what counts.
    QTest::addRow("continuation lines and Section words inside descriptions")
        << QByteArray("Package: a\nDescription: x\n Section: games\nSection: sound\n")
        << QStringList{"a"} << QStringList{"sound"};
    // A control character becomes a space and the ends are trimmed: the escape leaves a gap in
    // "gam [2jes", and the bell at the end vanishes. A section is cut to 40 characters, here from
    // 100. A name with a space is dropped, neither kept whole nor shortened to "c".
    QTest::addRow("control characters, a long section, a name with a space")
        << QByteArray("Package: a\nSection: gam\x1b[2Jes\x07\n\nPackage: b\nSection: ") +
               QByteArray(100, 'x') + "\n\nPackage: c d\nSection: net\n"
        << QStringList{"a", "b", "c d", "c"} << QStringList{"gam [2jes", QString(40, 'x'), "", ""};
    // Each of the two invalid bytes turns into one replacement character, and the readable rest of
    // the section is kept.
    QTest::addRow("bytes that are no UTF-8") << QByteArray("Package: a\nSection: \xff\xfe"
                                                           "sound\n")
                                             << QStringList{"a"}
                                             << QStringList{QString(QChar::ReplacementCharacter) +
                                                            QChar::ReplacementCharacter + "sound"};
}

void tst_Sections::oddStanzasAreReadAsData()
{
    QFETCH(QByteArray, text);
    QFETCH(QStringList, names);
    QFETCH(QStringList, sections);

    SectionIndex index;
    index.addStanzas(text);
    QCOMPARE(sectionsOf(index, names), sections);
}

void tst_Sections::entriesCountTheListInView()
{
    SectionIndex index;
    index.addStanzas(stanzas(demoIndex));
    SectionFilter filter;
    filter.setIndex(index);
    filter.setLines(linesOf(demoList + QStringList{"unlisted - 1 - no stanza"}),
                    SectionFilter::View::All, nullptr);
    // The counts after the first entry add up to it: 1 + 2 + 4 + 1 + 2 + 1 = 11. "unlisted" has no
    // stanza and is counted under Other, so no package of the list is missing from the sections.
    QCOMPARE(texts(filter.entries()),
             QStringList({"All sections (11)", "Editors (1)", "Games (2)", "Libraries (4)",
                          "Library development (1)", "Network (2)", "Other (1)"}));
}

void tst_Sections::demoFeedSectionsAndLibraries()
{
    // The demo feed's own index, as an update fetches it.
    SectionIndex index;
    index.readFiles({QStringLiteral(DEMO_FEED) + "/main/Packages"});
    QCOMPARE(index.size(), 400);
    // One line for each indexed package, in the "name - version - description" form from which
    // shown() takes the name again.
    QStringList lines;
    for (const QString &name : index.sections().keys())
        lines << name + " - 1.0 - a package";
    lines.sort();
    PackageFilter search;
    search.setLines(lines);
    SectionFilter filter;
    filter.setIndex(index);
    filter.setLines(search.lines(), SectionFilter::View::All, nullptr);

    const QStringList entries = texts(filter.entries());
    QCOMPARE(entries.first(), QStringLiteral("All sections (400)"));
    QVERIFY(entries.contains("Games (12)"));
    QVERIFY(entries.contains("Network (38)"));
    QVERIFY(entries.contains("Libraries (111)"));
    // The entry for all sections, and 24 sections that have packages in this feed.
    QCOMPARE(entries.size(), 1 + 24);

    // The number hidden equals the count of the Libraries entry, which leaves 289 of the 400
    // packages.
    QCOMPARE(shown(filter, search, QString()).size(), 400 - 111);
    QCOMPARE(filter.librariesText(), QStringLiteral("Libraries are hidden: 111"));
}

void tst_Sections::narrowingWithSearch_data()
{
    QTest::addColumn<QString>("section"); // "*" for every section
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<int>("hidden");

    // All five are hidden, the four in libs and libz-dev in libdevel.
    QTest::addRow("every section, no text: the libraries hidden")
        << "*"
        << "" << QStringList{"aria2", "bsdgames", "curl", "nano", "nethack"} << 5;
    // The search finds curl and libcurl4. The text does not begin the name "libcurl4", so that
    // library stays hidden and is counted.
    QTest::addRow("every section, a text that a library's description holds")
        << "*"
        << "curl" << QStringList{"curl"} << 1;
    // A text that begins a library's name, in any case, is taken as a search for that library and
    // brings it out of hiding.
    QTest::addRow("the text begins a library's name")
        << "*"
        << "LIBC" << QStringList{"libc6", "libcurl4"} << 0;
    // The search also finds libz-dev through its description "zlib headers". Its name does not
    // begin with the text, so it is the one hidden.
    QTest::addRow("the whole name of a library") << "*"
                                                 << "zlib" << QStringList{"zlib"} << 1;
    QTest::addRow("games") << "games"
                           << "" << QStringList{"bsdgames", "nethack"} << 0;
    QTest::addRow("games with a text") << "games"
                                       << "dungeon" << QStringList{"nethack"} << 0;
    // libcurl4 matches the text, yet the count is 0: with one section chosen, packages of other
    // sections are not counted as hidden.
    QTest::addRow("games with a text that no game holds") << "games"
                                                          << "curl" << QStringList{} << 0;
    QTest::addRow("the libraries chosen: all of them shown")
        << "libs"
        << "" << QStringList{"libc6", "libcurl4", "libssl3", "zlib"} << 0;
    QTest::addRow("library development chosen") << "libdevel"
                                                << "" << QStringList{"libz-dev"} << 0;
}

void tst_Sections::narrowingWithSearch()
{
    QFETCH(QString, section);
    QFETCH(QString, text);
    QFETCH(QStringList, names);
    QFETCH(int, hidden);

    SectionIndex index;
    index.addStanzas(stanzas(demoIndex));
    PackageFilter search;
    search.setLines(demoList);
    SectionFilter filter;
    filter.setIndex(index);
    filter.setLines(search.lines(), SectionFilter::View::All, nullptr);
    // The entry is made by hand with a count of 0, and the rows still come out right, so the
    // choice goes by the section's key and not by the count.
    if (section != "*")
        filter.choose({false, section, 0});
    QCOMPARE(shown(filter, search, text), names);
    QCOMPARE(filter.hiddenLibraries(), hidden);
}

void tst_Sections::choiceStaysAcrossListsWhileTheSectionExists()
{
    SectionIndex index;
    index.addStanzas(stanzas(demoIndex));
    PackageFilter search;
    search.setLines(demoList);
    SectionFilter filter;
    filter.setIndex(index);
    filter.setLines(search.lines(), SectionFilter::View::All, nullptr);
    filter.choose({false, "games", 2});
    QCOMPARE(filter.chosenEntry().text(), QStringLiteral("Games (2)"));

    // Reloaded, and the installed list: nethack is installed, so games are there.
    search.setLines(QStringList{"nethack - 3.6.7-1", "nano - 7.2-1"});
    // The filter needs the new lines after each change of the search's lines; with the old ones it
    // would judge the new rows by the wrong packages. The choice is kept and its count is taken
    // afresh, from 2 to 1.
    filter.setLines(search.lines(), SectionFilter::View::Installed, nullptr);
    QVERIFY(!filter.allChosen());
    QCOMPARE(shown(filter, search, QString()), QStringList{"nethack"});
    QCOMPARE(filter.chosenEntry().text(), QStringLiteral("Games (1)"));

    // No game in the next list: every section again.
    search.setLines(QStringList{"nano - 7.2-1"});
    filter.setLines(search.lines(), SectionFilter::View::Installed, nullptr);
    QVERIFY(filter.allChosen());
    QCOMPARE(shown(filter, search, QString()), QStringList{"nano"});
}

void tst_Sections::librariesLineAndTapToShow()
{
    SectionIndex index;
    index.addStanzas(stanzas(demoIndex));
    PackageFilter search;
    search.setLines(demoList);
    PackageMarks marks;
    marks.setInstalledLines({"libssl3 - 3.0.11-1", "nano - 7.2-1"});
    SectionFilter filter;
    filter.setIndex(index);
    // The filter keeps the pointer to the marks and reads them again later, so marks must outlive
    // it; here marks is declared first and destroyed last.
    filter.setLines(search.lines(), SectionFilter::View::All, &marks);
    QVERIFY(filter.narrows());

    // An installed library is shown.
    QCOMPARE(shown(filter, search, QString()),
             QStringList({"aria2", "bsdgames", "curl", "libssl3", "nano", "nethack"}));
    QCOMPARE(filter.librariesText(), QStringLiteral("Libraries are hidden: 4"));

    filter.setLibrariesShown(true);
    QCOMPARE(shown(filter, search, QString()).size(), demoList.size());
    // The line still says 4 while nothing is hidden: it counts the libraries that would be hidden
    // again.
    QCOMPARE(filter.librariesText(), QStringLiteral("Libraries are shown: 4"));
    filter.setLibrariesShown(false);

    // The marks read again: libssl3 is no longer installed.
    marks.setInstalledLines({"nano - 7.2-1"});
    // The change of the marks has to be announced, but the text keeps the old count until the list
    // is narrowed again. That is why 4 is expected before the call of shown() and 5 after it.
    filter.installedChanged();
    QCOMPARE(filter.librariesText(), QStringLiteral("Libraries are hidden: 4"));
    QCOMPARE(shown(filter, search, QString()).size(), 5);
    QCOMPARE(filter.librariesText(), QStringLiteral("Libraries are hidden: 5"));

    // With nothing to hide, there is no line.
    search.setLines(QStringList{"nano - 7.2-1"});
    filter.setLines(search.lines(), SectionFilter::View::All, &marks);
    QVERIFY(!filter.narrows());
    QCOMPARE(shown(filter, search, QString()), QStringList{"nano"});
    QCOMPARE(filter.librariesText(), QString());
}

void tst_Sections::installedListHidesNoLibraries()
{
    SectionIndex index;
    index.addStanzas(stanzas(demoIndex));
    PackageFilter search;
    search.setLines(QStringList{"libc6 - 2.31-r4", "nano - 7.2-1"});
    SectionFilter filter;
    filter.setIndex(index);
    // The index does put libc6 in libs; it is the Installed view that keeps it in the list.
    filter.setLines(search.lines(), SectionFilter::View::Installed, nullptr);
    QVERIFY(!filter.narrows());
    QCOMPARE(shown(filter, search, QString()), QStringList({"libc6", "nano"}));
    QCOMPARE(filter.librariesText(), QString());
}

void tst_Sections::filesAreReadAgainOnlyWhenChanged()
{
    Tree tree;
    tree.write("/lists/main", stanzas({"a games"}));
    // The second file never exists. A missing file must not make the index look out of date for
    // ever, or it would be read again each time.
    const QStringList files{tree.dir.path() + "/lists/main", tree.dir.path() + "/lists/gone"};
    SectionIndex index;
    QVERIFY(!index.isCurrent(files));
    index.readFiles(files);
    QVERIFY(index.isCurrent(files));
    QCOMPARE(index.section(u"a"), QStringLiteral("games"));

    tree.write("/lists/main", stanzas(demoIndex));
    QFile file(files.first());
    QVERIFY(file.open(QIODevice::ReadWrite));
    // The time is moved ten seconds ahead so that the change shows even where both writes fall
    // within one tick of the file system's clock.
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(10),
                             QFileDevice::FileModificationTime));
    file.close();
    QVERIFY(!index.isCurrent(files));
}

QTEST_GUILESS_MAIN(tst_Sections)
#include "tst_sections.moc"
