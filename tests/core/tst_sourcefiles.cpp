// The package sources read from the source files, and the switch that comments a source line
// out or in, on real files in a temporary directory.

#include "immutableflag.h"
#include "sourcefiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Each source as "LINE [x] TEXT" (ticked) or "LINE [ ] TEXT".
QStringList described(const QList<SourceFiles::Source> &sources)
{
    QStringList lines;
    for (const SourceFiles::Source &source : sources)
        lines << QStringLiteral("%1 %2 %3")
                     .arg(source.line)
                     .arg(source.enabled ? QStringLiteral("[x]") : QStringLiteral("[ ]"),
                          source.entryText());
    return lines;
}

QByteArray comment(int bytes)
{
    // Two bytes of mark, bytes - 3 letters and the line break make exactly the size asked for:
    // comment(100) has 97 letters. The size must be at least 3. The rows around the read cap
    // depend on this being exact.
    return "# " + QByteArray(bytes - 3, 'c') + "\n";
}

// The directory and all in it go when the object is destroyed. Unlike a tree that makes its own
// folders, write() needs the parent directory to exist already, so a test that uses a subdirectory
// makes it first.
struct Files
{
    QTemporaryDir dir;
    QString path(const QString &name) const { return dir.filePath(name); }
    QString write(const QString &name, const QByteArray &bytes)
    {
        QFile file(path(name));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(name));
        return path(name);
    }
    QByteArray read(const QString &name) const
    {
        QFile file(path(name));
        // A file that cannot be opened gives a text that no test expects, so that it is not
        // mistaken for an empty file.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }
    // Hidden files are listed too, so a leftover temporary file shows up even if its name begins
    // with a dot.
    QStringList names() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); }
};

} // namespace

// The tests follow one path: read() or parse() yields Source records, and setEnabled() takes such
// a record back to change its line in the file. A record describes the file as it was when read,
// which is why a file changed in between has to be refused.
class tst_SourceFiles : public QObject
{
    Q_OBJECT

private slots:
    void sourceLines_data();
    void sourceLines();
    void filesAreReadInTheirOrder();
    void searchNarrowsTheSources_data();
    void searchNarrowsTheSources();
    void switching_data();
    void switching();
    void switchingKeepsPermissionsAndLeavesNoTemporaryFile();
    void switchThatCannotBeWrittenChangesNothing_data();
    void switchThatCannotBeWrittenChangesNothing();
};

void tst_SourceFiles::sourceLines_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("sources");

    QTest::addRow("one source") << QByteArray("src/gz main http://feed.example/main\n")
                                << QStringList{"0 [x] /gz main http://feed.example/main"};
    QTest::addRow("plain src") << QByteArray("src local file:///opt/feed\n")
                               << QStringList{"0 [x]  local file:///opt/feed"};
    // Two comments of 300 bytes put the source at byte 600, so a reader that looked at the first
    // 512 bytes alone would miss it.
    QTest::addRow("comment header longer than 512 bytes")
        << comment(300) + comment(300) + "src/gz late http://feed.example/late\n"
        << QStringList{"2 [x] /gz late http://feed.example/late"};
    // The second comment even begins with the word src after its mark. It is no source, because
    // what stands in the place of the address is the word "the".
    QTest::addRow("/usr/src in a comment above the source")
        << QByteArray("# packages built from /usr/src/feeds\n"
                      "# src is the word that starts a source\n"
                      "src/gz built http://built.example/feed\n")
        << QStringList{"2 [x] /gz built http://built.example/feed"};
    QTest::addRow("several sources, as OpenWrt lays them out")
        << QByteArray("src/gz openwrt_core https://downloads.openwrt.org/releases/core\n"
                      "src/gz openwrt_base https://downloads.openwrt.org/releases/base\n"
                      "# src/gz openwrt_telephony https://downloads.openwrt.org/releases/tel\n"
                      "src/gz openwrt_luci https://downloads.openwrt.org/releases/luci\n")
        << QStringList{"0 [x] /gz openwrt_core https://downloads.openwrt.org/releases/core",
                       "1 [x] /gz openwrt_base https://downloads.openwrt.org/releases/base",
                       "2 [ ] /gz openwrt_telephony https://downloads.openwrt.org/releases/tel",
                       "3 [x] /gz openwrt_luci https://downloads.openwrt.org/releases/luci"};
    // Any mix of marks, spaces and tabs before the word counts as switched off, and indentation
    // without a mark as switched on. Spaces at the end are left out of the entry's text.
    QTest::addRow("commented in every way")
        << QByteArray("#src/gz a http://a\n# src/gz b http://b\n##  src c http://c\n"
                      "# # src/gz d http://d\n  #\t src/gz e http://e  \n   src/gz f http://f\n")
        << QStringList{"0 [ ] /gz a http://a", "1 [ ] /gz b http://b", "2 [ ]  c http://c",
                       "3 [ ] /gz d http://d", "4 [ ] /gz e http://e", "5 [x] /gz f http://f"};
    QTest::addRow("CRLF line ends")
        << QByteArray("# feeds\r\nsrc/gz a http://a\r\n#src b http://b\r\n")
        << QStringList{"1 [x] /gz a http://a", "2 [ ]  b http://b"};
    QTest::addRow("no final line break")
        << QByteArray("# feeds\nsrc/gz a http://a") << QStringList{"1 [x] /gz a http://a"};
    // The keyword must be exactly src or src/gz in lower case, followed by a name and something
    // that has the form of an address. The empty comment and the empty line must do no harm.
    QTest::addRow("lines that are no source")
        << QByteArray("arch all 1\ndest root /\noption lists_dir /opt/lib\nsrcs x http://x\n"
                      "src/gz onlyname\nsrc/gz name not-an-address\nsource x http://x\n"
                      "SRC x http://x\nsrc\n#\n\n")
        << QStringList{};
    // The length is given because a QByteArray made from the bare literal would end at the zero
    // byte. "src more" stands behind that byte on the same line, so it is neither part of the
    // entry nor a source of its own.
    QTest::addRow("a zero byte ends its line's text")
        << QByteArray("src/gz zero file:///z\0src more\nsrc/gz next http://n\n", 51)
        << QStringList{"0 [x] /gz zero file:///z", "1 [x] /gz next http://n"};
    QTest::addRow("UTF-8 text") << QByteArray(
                                       "src/gz caf\xc3\xa9 http://feed.example/caf\xc3\xa9\n")
                                << QStringList{QString::fromUtf8("0 [x] /gz café "
                                                                 "http://feed.example/café")};
    QTest::addRow("empty file") << QByteArray() << QStringList{};

    // Appended to the text of each source from a file that was cut, so the user can see that the
    // list may be incomplete.
    const QByteArray mark = " [file cut at 64 KiB]";
    QByteArray big = "src/gz first http://first\n";
    // The first line has 26 bytes, and 656 comments of 100 bytes bring the size to 65626. The
    // source added next therefore begins past the cap of 65536.
    while (big.size() < SourceFiles::readCap)
        big += comment(100);
    big += "src/gz beyond http://beyond\n";
    QTest::addRow("sources after 64 KiB are not read, and the cut is said")
        << big << QStringList{"0 [x] /gz first http://first" + mark};
    // The source that the cap cuts in two is not read either.
    QByteArray straddling = "src/gz first http://first\n";
    // Fills the file up to ten bytes before the cap, which then falls behind "src/gz spl". A half
    // line like this must not be offered as a source with a shortened name or address.
    straddling += comment(int(SourceFiles::readCap - straddling.size() - 10));
    straddling += "src/gz split http://split.example/feed\n";
    QTest::addRow("the line that the cap splits is not read")
        << straddling << QStringList{"0 [x] /gz first http://first" + mark};
    const QByteArray last = "src/gz last http://last.feed\n";
    QByteArray exact = "src/gz first http://first\n";
    // Leaves just enough room for the last line: 26 + 65481 + 29 = 65536. In the row after the
    // next one, a space in front of that line pushes its line break one byte past the cap while
    // its text still fits.
    exact += comment(int(SourceFiles::readCap - exact.size() - last.size()));
    QTest::addRow("a file of exactly 64 KiB is whole")
        << exact + last
        << QStringList{"0 [x] /gz first http://first", "2 [x] /gz last http://last.feed"};
    // The line end is the byte just past the cap: the line is whole.
    QTest::addRow("a line whose end is the first byte past 64 KiB is read")
        << exact + " " + last + "# more\n"
        << QStringList{"0 [x] /gz first http://first" + mark,
                       "2 [x] /gz last http://last.feed" + mark};
}

void tst_SourceFiles::sourceLines()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, sources);

    // Guards the row itself: if the sizes no longer added up to the cap, the row would pass
    // without testing the edge.
    if (QByteArray(QTest::currentDataTag()).startsWith("a file of exactly"))
        QCOMPARE(content.size(), SourceFiles::readCap);
    Files files;
    const QString path = files.write("feeds.conf", content);
    const QList<SourceFiles::Source> read = SourceFiles({path}).read();
    QCOMPARE(described(read), sources);
    for (const SourceFiles::Source &source : read) {
        QCOMPARE(source.file, path);
        // The record keeps the raw line without its line break, with marks, indentation and a
        // carriage return still in it, though the entry's text leaves these out. The split also
        // proves that line numbers count from 0.
        QCOMPARE(source.bytes, content.split('\n').at(source.line));
    }
}

void tst_SourceFiles::filesAreReadInTheirOrder()
{
    Files files;
    const QString b = files.write("b.conf", "src/gz b http://b\n");
    const QString a = files.write("a.conf", "src/gz a1 http://a1\nsrc/gz a2 http://a2\n");
    QDir(files.dir.path()).mkdir("dir.conf");
    // The order is the one given, not that of the names: b.conf comes before a.conf. The missing
    // file and the directory add nothing and do not stop the reading, and line numbers start again
    // at 0 in each file.
    const QList<SourceFiles::Source> read =
        SourceFiles({b, files.path("missing.conf"), files.path("dir.conf"), a}).read();
    QCOMPARE(described(read), QStringList({"0 [x] /gz b http://b", "0 [x] /gz a1 http://a1",
                                           "1 [x] /gz a2 http://a2"}));
    QCOMPARE(read.at(0).file, b);
    QCOMPARE(read.at(2).file, a);
}

void tst_SourceFiles::searchNarrowsTheSources_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("found");

    // Written in the form that described() gives, so the rows can take their expected results from
    // this list.
    const QStringList all{"0 [x] /gz main http://feeds.example/Main",
                          "1 [ ] /gz testing http://feeds.example/testing",
                          "2 [x] /gz extra file:///extra"};
    QTest::addRow("empty text: all") << "" << all;
    QTest::addRow("a name") << "testing" << QStringList{all.at(1)};
    QTest::addRow("ignoring case") << "MAIN" << QStringList{all.at(0)};
    QTest::addRow("any part: the address") << "feeds.example" << all.mid(0, 2);
    QTest::addRow("any part: the kind") << "/gz" << all;
    QTest::addRow("a switched-off source is found as well") << "test" << QStringList{all.at(1)};
    QTest::addRow("nothing") << "nosuch" << QStringList{};
    QTest::addRow("the mark of a cut file is part of the entry") << "64 KiB" << QStringList{};
}

void tst_SourceFiles::searchNarrowsTheSources()
{
    QFETCH(QString, text);

    // parse() works on a text in memory; the file name is merely carried into the records, and no
    // such file is needed.
    const QList<SourceFiles::Source> sources =
        SourceFiles::parse("/etc/feeds.conf", "src/gz main http://feeds.example/Main\n"
                                              "#src/gz testing http://feeds.example/testing\n"
                                              "src/gz extra file:///extra\n");
    // QTEST fetches the expected column itself, which is why "found" is not fetched above.
    QTEST(described(SourceFiles::matching(sources, text)), "found");
    // The entries found are the sources themselves, to be switched as they are.
    for (const SourceFiles::Source &source : SourceFiles::matching(sources, text))
        QCOMPARE(source.file, "/etc/feeds.conf");
}

void tst_SourceFiles::switching_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<int>("source");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QByteArray>("after");

    QTest::addRow("off") << QByteArray("src/gz a http://a\n") << 0 << false
                         << QByteArray("#src/gz a http://a\n");
    QTest::addRow("on") << QByteArray("#src/gz a http://a\n") << 0 << true
                        << QByteArray("src/gz a http://a\n");
    // Switching on removes all marks and blanks before the word, but what follows it stays, with
    // the two spaces at the end.
    QTest::addRow("on, from several marks and spaces")
        << QByteArray("  # #\t src/gz a http://a  \n") << 0 << true
        << QByteArray("src/gz a http://a  \n");
    // Switching off puts one mark at the very start of the line and leaves the indentation behind
    // it, so nothing of the line is lost.
    QTest::addRow("off, indented")
        << QByteArray("  src a http://a\n") << 0 << false << QByteArray("#  src a http://a\n");
    QTest::addRow("the second of several, the others as they were")
        << QByteArray("# feeds\nsrc/gz a http://a\nsrc/gz b http://b\n#src/gz c http://c\n") << 1
        << false
        << QByteArray("# feeds\nsrc/gz a http://a\n#src/gz b http://b\n#src/gz c http://c\n");
    QTest::addRow("CRLF kept") << QByteArray("# feeds\r\nsrc/gz a http://a\r\n#src b http://b\r\n")
                               << 1 << true
                               << QByteArray("# feeds\r\nsrc/gz a http://a\r\nsrc b http://b\r\n");
    // The source is the last line and has no line break; switching must not add one.
    QTest::addRow("no final line break kept") << QByteArray("# feeds\nsrc/gz a http://a") << 0
                                              << false << QByteArray("# feeds\n#src/gz a http://a");
    QTest::addRow("after a long header")
        << comment(600) + "#src/gz late http://late\n" + comment(40) << 0 << true
        << comment(600) + "src/gz late http://late\n" + comment(40);
    // Asking for the state the line is already in is a success, not an error, and must not add a
    // second mark.
    QTest::addRow("already off: unchanged")
        << QByteArray("#src/gz a http://a\n") << 0 << false << QByteArray("#src/gz a http://a\n");
    // The byte order mark and a lone \xe9, which is not valid UTF-8, must come back as they were.
    // The file therefore has to be handled as bytes: decoding and encoding it as text would change
    // the second.
    QTest::addRow("other bytes kept")
        << QByteArray("\xef\xbb\xbf# caf\xe9\tfeeds \nsrc/gz a http://a\n\n\n", 35) << 0 << false
        << QByteArray("\xef\xbb\xbf# caf\xe9\tfeeds \n#src/gz a http://a\n\n\n", 36);
}

void tst_SourceFiles::switching()
{
    QFETCH(QByteArray, before);
    QFETCH(int, source);
    QFETCH(bool, enabled);
    QFETCH(QByteArray, after);

    Files files;
    const QString path = files.write("feeds.conf", before);
    const QList<SourceFiles::Source> read = SourceFiles({path}).read();
    // Stops a row with a wrong index here, before at() is called with it.
    QVERIFY(source < read.size());
    QString reason;
    // The reason is printed if the switch fails, so that the log tells why.
    QVERIFY2(SourceFiles::setEnabled(read.at(source), enabled, &reason), qPrintable(reason));
    QCOMPARE(files.read("feeds.conf"), after);
    // Read again, the line is in the state asked for, the others as they were.
    const QList<SourceFiles::Source> again = SourceFiles({path}).read();
    QCOMPARE(again.size(), read.size());
    for (int i = 0; i < read.size(); ++i)
        QCOMPARE(again.at(i).enabled, i == source ? enabled : read.at(i).enabled);
    // The entry's text has no part in the switch; just the mark before it changes.
    QCOMPARE(again.at(source).text, read.at(source).text);
}

void tst_SourceFiles::switchingKeepsPermissionsAndLeavesNoTemporaryFile()
{
    Files files;
    const QString path = files.write("feeds.conf", "src/gz a http://a\n");
    // A mode that a newly made file would not usually have, so that it can survive the switch only
    // by being copied.
    QVERIFY(::chmod(QFile::encodeName(path).constData(), 0640) == 0);
    struct stat before;
    QVERIFY(::stat(QFile::encodeName(path).constData(), &before) == 0);
    // A link to the file stays a link; the file it names is what changes.
    QVERIFY(QFile::link(path, files.path("link.conf")));

    // Read through the link, so the record names link.conf and not the file behind it. Replacing
    // that path by a rename would turn the link into a plain file.
    const QList<SourceFiles::Source> read = SourceFiles({files.path("link.conf")}).read();
    QCOMPARE(read.size(), 1);
    QString reason;
    QVERIFY2(SourceFiles::setEnabled(read.first(), false, &reason), qPrintable(reason));

    QCOMPARE(files.read("feeds.conf"), QByteArray("#src/gz a http://a\n"));
    QVERIFY(QFileInfo(files.path("link.conf")).isSymLink());
    struct stat after;
    QVERIFY(::stat(QFile::encodeName(path).constData(), &after) == 0);
    // The mask drops the file type and keeps the permission bits along with set-user-ID,
    // set-group-ID and sticky.
    QCOMPARE(after.st_mode & 07777, mode_t(0640));
    QCOMPARE(after.st_uid, before.st_uid);
    QCOMPARE(after.st_gid, before.st_gid);
    // Replaced whole, not written in place.
    QVERIFY(after.st_ino != before.st_ino);
    // The listing includes hidden files, so these two names also show that the temporary file used
    // for the replacement is gone.
    QCOMPARE(files.names(), QStringList({"feeds.conf", "link.conf"}));
}

void tst_SourceFiles::switchThatCannotBeWrittenChangesNothing_data()
{
    QTest::addColumn<QString>("obstacle");
    QTest::addColumn<QString>("reason");

    QTest::addRow("file changed since it was read") << "changed"
                                                    << "The file has changed since it was read.";
    // The expected text comes from strerror() on the same system, so the row holds whatever words
    // the C library uses for the error.
    QTest::addRow("immutable file") << "immutable file" << QString::fromLocal8Bit(strerror(EPERM));
    QTest::addRow("immutable directory")
        << "immutable directory" << QString::fromLocal8Bit(strerror(EPERM));
    QTest::addRow("read-only mount")
        << "read-only mount" << QString::fromLocal8Bit(strerror(EROFS));
    QTest::addRow("read-only modes") << "modes" << QString::fromLocal8Bit(strerror(EACCES));
    // Root could write this file, so no system error is to be expected; the refusal has its own
    // text and comes from looking at the modes.
    QTest::addRow("file of mode 0444, as root") << "read-only file"
                                                << "The file is read-only.";
    QTest::addRow("file of mode 0400 behind a link, as root") << "read-only link target"
                                                              << "The file is read-only.";
    QTest::addRow("directory that is a file")
        << "directory is a file" << QString::fromLocal8Bit(strerror(ENOTDIR));
    QTest::addRow("file larger than 64 KiB") << "grown"
                                             << "The file is larger than 64 KiB.";
}

void tst_SourceFiles::switchThatCannotBeWrittenChangesNothing()
{
    QFETCH(QString, obstacle);
    QFETCH(QString, reason);

    Files files;
    QDir(files.dir.path()).mkdir("etc");
    const QString dir = files.path("etc");
    const QByteArray content = "# feeds\nsrc/gz a http://a\n";
    const QString path = files.write("etc/feeds.conf", content);
    // Read before the obstacle is put up, so that the switch, and not the reading, is what meets
    // it.
    QList<SourceFiles::Source> read = SourceFiles({path}).read();
    QCOMPARE(read.size(), 1);
    SourceFiles::Source source = read.first();

    // These record what has to be taken back. They are set only after the obstacle is in place, so
    // the clean-up does not undo something that was never done.
    QString undoMount;
    QString undoImmutable;
    bool undoModes = false;
    if (obstacle == "changed") {
        // The same two lines in the other order: the size is unchanged at 26 bytes, so the change
        // can be noticed by the content of the line but not by the file's length.
        files.write("etc/feeds.conf", "src/gz a http://a\n# feeds\n");
    } else if (obstacle == "grown") {
        // The old content stays at the front, so the source's line still matches; the size, 26 +
        // 65536 + 1 bytes, is the one thing that stands in the way.
        files.write("etc/feeds.conf", content + QByteArray(SourceFiles::readCap, '#') + "\n");
    } else if (obstacle.startsWith("immutable")) {
        const QString target = obstacle.endsWith("file") ? path : dir;
        // Setting the flag needs a file system and a user that allow it. Where they do not, the
        // row is skipped and there is nothing to undo.
        if (!ImmutableFlag::set(target, true))
            QSKIP("this file system or user cannot make a file immutable");
        undoImmutable = target;
    } else if (obstacle == "read-only mount") {
        const QByteArray d = QFile::encodeName(dir);
        // The directory is mounted on itself, which makes a mount that can be set read-only
        // without touching the rest of the file system. It takes two calls, because Linux ignores
        // the read-only flag when a bind mount is first made.
        if (::mount(d.constData(), d.constData(), nullptr, MS_BIND, nullptr) != 0)
            QSKIP("no bind mounts for this user");
        undoMount = dir;
        if (::mount(nullptr, d.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) !=
            0) {
            ::umount(d.constData());
            // QSKIP returns at once, past the clean-up below, so the first mount has to be taken
            // down before it.
            QSKIP("a bind mount cannot be made read-only here");
        }
    } else if (obstacle == "modes") {
        if (::geteuid() == 0)
            QSKIP("root writes whatever the modes say; the other rows fail for root too");
        // The file itself stays writable. The directory is what refuses, as the new file that is
        // to replace the old one cannot be made in it.
        QVERIFY(::chmod(QFile::encodeName(dir).constData(), 0555) == 0);
        undoModes = true;
    } else if (obstacle.startsWith("read-only")) {
        // Root may write any file; the modes alone say that this one is not to be changed.
        if (::geteuid() != 0)
            QSKIP("the refusal matters for root, who could write the file: run as root");
        const bool viaLink = obstacle.endsWith("link target");
        QVERIFY(::chmod(QFile::encodeName(path).constData(), viaLink ? 0400 : 0444) == 0);
        if (viaLink) {
            QVERIFY(QFile::link(path, files.path("etc/link.conf")));
            // The record is taken anew so that it names the link. value(0) gives an empty record
            // if nothing was read, and the comparison below then fails cleanly instead of reaching
            // past the end of the list.
            source = SourceFiles({files.path("etc/link.conf")}).read().value(0);
            QCOMPARE(source.text, QStringLiteral("/gz a http://a"));
        }
    } else if (obstacle == "directory is a file") {
        files.write("plain", "not a directory\n");
        // "plain" is a file, so a path that goes through it fails with ENOTDIR. The real
        // feeds.conf is not named by this record and must stay as it is.
        source.file = files.path("plain/feeds.conf");
    }

    struct stat before;
    const bool hadFile = ::stat(QFile::encodeName(path).constData(), &before) == 0;
    QString got;
    const bool written = SourceFiles::setEnabled(source, false, &got);
    // All that the checks need is gathered while the obstacle still stands and compared after it
    // is gone. A failing QVERIFY or QCOMPARE returns from the function, and done earlier it would
    // leave a mount or an immutable file that keeps the temporary directory from being deleted.
    const QStringList left = QDir(dir).entryList(QDir::Files | QDir::Hidden);
    struct stat after;
    const bool hasFile = ::stat(QFile::encodeName(path).constData(), &after) == 0;
    const QByteArray now = files.read("etc/feeds.conf");
    if (!undoImmutable.isEmpty())
        ImmutableFlag::set(undoImmutable, false);
    if (!undoMount.isEmpty())
        ::umount(QFile::encodeName(undoMount).constData());
    // Without write permission on the directory its files could not be deleted at the end.
    if (undoModes)
        ::chmod(QFile::encodeName(dir).constData(), 0755);

    QVERIFY(!written);
    QCOMPARE(got, reason);
    // The second name is the link that the test made itself; any other name would be a leftover of
    // the failed switch.
    QCOMPARE(left, obstacle.endsWith("link target") ? QStringList({"feeds.conf", "link.conf"})
                                                    : QStringList{"feeds.conf"});
    // In these two rows the test rewrote the file itself, so it cannot equal the first content.
    // For them the refusal, its reason and the directory listing are checked.
    if (obstacle != "changed" && obstacle != "grown") {
        QCOMPARE(now, content);
        // Not replaced either: the very file, with its modes.
        QVERIFY(hadFile && hasFile);
        // The same inode number shows that no equal copy was put in the file's place, which
        // comparing the content alone would not reveal.
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(after.st_mode, before.st_mode);
    }
}

QTEST_MAIN(tst_SourceFiles)
#include "tst_sourcefiles.moc"
