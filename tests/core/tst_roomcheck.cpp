// The room a change needs, from the sizes the tool's package lists and status file give,
// beside what is free in /opt; and the installed packages that depend on a package, from the
// status file.

#include "devicepaths.h"
#include "installeddependents.h"
#include "packagesizes.h"
#include "roomcheck.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using Package = RoomCheck::Package;
// The tables hold lists of packages as cells, so the element type is made known to Qt's meta-type
// system.
Q_DECLARE_METATYPE(RoomCheck::Package)

namespace {

const qint64 kib = 1024;
const qint64 mib = 1024 * 1024;

// Makes the directories above the file too, and gives false when the file cannot be opened or is
// written short, so that the callers can wrap it in QVERIFY.
bool write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Two sources' lists: aria2 in two versions (the newer one counts), libssl3 without an
// Installed-Size, nano's newer version; a continuation line that looks like a field.
const QByteArray mainList = "Package: aria2\nVersion: 1.36.0-r0\nInstalled-Size: 900\n"
                            "Size: 300000\n\n"
                            "Package: libssl3\nVersion: 3.0.8-r0\nSize: 1500000\n"
                            "Description: TLS\n Installed-Size: 99999\n\n"
                            "Package: nano\nVersion: 7.2-r0\nInstalled-Size: 400\n\n";
// The first paragraph has carriage returns and a field name in small letters; the second has
// neither. Both forms must be read alike within one file.
const QByteArray testingList = "Package: aria2\r\nVersion: 1.37.0-r0\r\ninstalled-size: 2400\r\n"
                               "Size: 800000\r\n\r\n"
                               "Package: nano\nVersion: 8.0-r0\nInstalled-Size: 1024\n";
// The package "gone" still has a paragraph here, but its status says not-installed, so neither its
// size nor its dependency may count.
const QByteArray status = "Package: nano\nStatus: install ok installed\nVersion: 7.2-r0\n"
                          "Depends: libncursesw6 (>= 6.4), libc6\nInstalled-Size: 400\n\n"
                          "Package: htop\nStatus: install ok installed\nVersion: 3.2.2-r0\n"
                          "Depends: libncursesw6\nInstalled-Size: 120\n\n"
                          "Package: busybox\nStatus: install ok installed\nVersion: 1.36.1-r0\n"
                          "Depends: libc6 | musl\n\n"
                          "Package: gone\nStatus: deinstall ok not-installed\nVersion: 1\n"
                          "Depends: libncursesw6\nInstalled-Size: 5\n";

} // namespace

// Follows the room a change needs from the files to the sentence shown: first the sizes read from
// the texts above, then the arithmetic on given numbers, then both together through ofPlan. The
// tests change two settings of the whole process, the free space and the sandbox root, which
// cleanup takes back.
class tst_RoomCheck : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void sizesFromTheLists();
    void need_data();
    void need();
    void planFromTheToolsFiles_data();
    void planFromTheToolsFiles();
    void freeSpaceOfARealDirectory();
    void dependentsFromTheStatusFile_data();
    void dependentsFromTheStatusFile();
};

void tst_RoomCheck::cleanup()
{
    // Runs after each row, also a failed one. A negative value ends the pretence, so the next test
    // gets the real free space again.
    RoomCheck::setFreeSpaceForTesting(-1);
    DevicePaths::setSandboxRoot(QString());
}

void tst_RoomCheck::sizesFromTheLists()
{
    QTemporaryDir dir;
    QVERIFY(write(dir.filePath("lists/main"), mainList));
    QVERIFY(write(dir.filePath("lists/testing"), testingList));
    // The length is given because the last byte is zero, and a constructor that reads up to a zero
    // would drop it. These bytes are no package text, and such a list must not spoil the others.
    QVERIFY(write(dir.filePath("lists/packed"), QByteArray("\x1f\x8b\x08\x00", 4)));
    QVERIFY(write(dir.filePath("status"), status));
    const QStringList lists{dir.filePath("lists/main"), dir.filePath("lists/testing"),
                            dir.filePath("lists/packed"), dir.filePath("lists/missing")};

    const auto available = PackageSizes::available(lists, {"aria2", "libssl3", "nano", "none"});
    // Four names are asked for and three come back: a package that no list holds is left out
    // instead of getting an entry without sizes.
    QCOMPARE(available.size(), 3);
    QCOMPARE(available["aria2"].version, "1.37.0-r0");
    // Installed-Size is given in units of 1024 bytes and Size in bytes, so 2400 becomes 2,457,600
    // while 800000 stays as it is.
    QCOMPARE(available["aria2"].installedBytes, 2400 * kib);
    QCOMPARE(available["aria2"].downloadBytes, 800000);
    // -1 stands for not known. The line with 99999 begins with a space, so it continues the
    // description and is no field.
    QCOMPARE(available["libssl3"].installedBytes, -1);
    QCOMPARE(available["libssl3"].downloadBytes, 1500000);
    QCOMPARE(available["nano"].version, "8.0-r0");

    const auto installed = PackageSizes::installed(dir.filePath("status"), {"nano", "gone"});
    QCOMPARE(installed.size(), 1);
    QCOMPARE(installed["nano"].installedBytes, 400 * kib);
}

void tst_RoomCheck::need_data()
{
    QTest::addColumn<QList<Package>>("packages");
    QTest::addColumn<qint64>("free");
    QTest::addColumn<bool>("fits");
    QTest::addColumn<QString>("text");

    // The numbers are the installed size, the download size and the size of what is replaced, with
    // -1 for a size not known. Together 2400 and 1081 KB make 3481 KB, which is 3.4 MB.
    const QList<Package> twoKnown{{"aria2", 2400 * kib, -1, 0}, {"libssh2-1", 1081 * kib, -1, 0}};
    QTest::addRow("fits") << twoKnown << 120 * mib << true << "Needs about 3.4 MB; 120 MB free.";
    QTest::addRow("does not fit") << twoKnown << qint64(1.2 * mib) << false
                                  << "Needs about 3.4 MB, but only 1.2 MB is free in /opt.";
    QTest::addRow("a download size where no installed size is given")
        << QList<Package>{{"aria2", 2400 * kib, -1, 0}, {"libssl3", -1, 1100 * kib, 0}} << 120 * mib
        << true << "Needs at least 3.4 MB; 120 MB free.";
    QTest::addRow("at least, and does not fit")
        << QList<Package>{{"libssl3", -1, 3 * mib, 0}} << 2 * mib << false
        << "Needs at least 3.0 MB, but only 2.0 MB is free in /opt.";
    // Only the growth counts: 1024 - 400 = 624 KB.
    QTest::addRow("an upgrade less what it replaces")
        << QList<Package>{{"nano", 1024 * kib, -1, 400 * kib}} << 120 * mib << true
        << "Needs about 624 KB; 120 MB free.";
    // The sum is 300 - 400 = -100 KB, so the change fits however little is free, and no negative
    // number is shown.
    QTest::addRow("an upgrade to a smaller version")
        << QList<Package>{{"nano", 300 * kib, -1, 400 * kib}} << 50 * kib << true
        << "Needs no more room; 50 KB free.";
    // With the free room unknown the check does not stand in the way: it fits, and the text leaves
    // out the part about free room.
    QTest::addRow("free room not known") << twoKnown << qint64(-1) << true << "Needs about 3.4 MB.";
    QTest::addRow("no size known") << QList<Package>{{"x", -1, -1, 0}} << 120 * mib << true << "";
}

void tst_RoomCheck::need()
{
    QFETCH(QList<Package>, packages);
    QFETCH(qint64, free);

    const RoomCheck room(packages, free);
    // Empty means that there are no packages, not that there is no text: the row without known
    // sizes has nothing to say but still holds a package.
    QVERIFY(!room.isEmpty());
    QTEST(room.fits(), "fits");
    QTEST(room.text(), "text");
}

void tst_RoomCheck::planFromTheToolsFiles_data()
{
    QTest::addColumn<QStringList>("installs");
    QTest::addColumn<QList<PackageUpgrade>>("upgrades");
    QTest::addColumn<qint64>("free");
    QTest::addColumn<QString>("text");

    // aria2 takes 2,457,600 bytes, and libssl3 counts with its download of 1,500,000. Together
    // that is 3,957,600 bytes or 3.8 MB, and "at least" because of the second.
    QTest::addRow("install of two, one without its installed size")
        << QStringList{"aria2", "libssl3"} << QList<PackageUpgrade>() << 120 * mib
        << "Needs at least 3.8 MB; 120 MB free.";
    // The list of the second source gives 1024 KB for the new nano and the status file 400 KB for
    // the old one, so 624 KB are needed.
    QTest::addRow("upgrade of nano, on a full /opt")
        << QStringList() << QList<PackageUpgrade>{{"nano", "7.2-r0", "8.0-r0"}} << 100 * kib
        << "Needs about 624 KB, but only 100 KB is free in /opt.";
    QTest::addRow("nothing to install")
        << QStringList() << QList<PackageUpgrade>() << 120 * mib << "";
    // A package file: no list holds it, its own control part or size tells.
    QTest::addRow("a package file with its installed size")
        << QStringList{"sketchpad"} << QList<PackageUpgrade>() << 120 * mib
        << "Needs about 2.0 MB; 120 MB free.";
    // 2048 KB from the package file and 2400 KB from the lists make 4448 KB, or 4.3 MB.
    QTest::addRow("a package file and a dependency from the lists, too big")
        << QStringList{"sketchpad", "aria2"} << QList<PackageUpgrade>() << 1 * mib
        << "Needs about 4.3 MB, but only 1.0 MB is free in /opt.";
}

// The sandbox's /opt, its free room given by the seam.
void tst_RoomCheck::planFromTheToolsFiles()
{
    QFETCH(QStringList, installs);
    QFETCH(QList<PackageUpgrade>, upgrades);
    QFETCH(qint64, free);

    QTemporaryDir root;
    // Set before the database's path is asked for, since that path is built from the root.
    // Otherwise the files would be written outside the temporary directory.
    DevicePaths::setSandboxRoot(root.path());
    const QString db = DevicePaths::ipkgDatabase();
    QVERIFY(write(db + "/lists/main", mainList));
    QVERIFY(write(db + "/lists/testing", testingList));
    QVERIFY(write(db + "/status", status));
    RoomCheck::setFreeSpaceForTesting(free);
    // Sizes by package name, handed in by the caller because sketchpad is in neither list. With an
    // installed size of 2 MB given, the download size of 944 bytes plays no part in the sum.
    const QHash<QString, PackageSizes::Sizes> packageFile{{"sketchpad", {"1.2-1", 2 * mib, 944}}};
    const RoomCheck room =
        RoomCheck::ofPlan(installs, upgrades, {db + "/lists/main", db + "/lists/testing"},
                          db + "/status", packageFile);
    QCOMPARE(room.isEmpty(), installs.isEmpty() && upgrades.isEmpty());
    QTEST(room.text(), "text");
}

void tst_RoomCheck::freeSpaceOfARealDirectory()
{
    QTemporaryDir dir;
    QVERIFY(RoomCheck::freeSpace(dir.path()) > 0);
    // A path that does not exist gives -1, the value that RoomCheck takes as free room not known.
    QCOMPARE(RoomCheck::freeSpace(dir.filePath("missing/opt")), -1);
    // Once set, the value wins over the real figure even for a directory that exists.
    RoomCheck::setFreeSpaceForTesting(1234);
    QCOMPARE(RoomCheck::freeSpace(dir.path()), 1234);
}

void tst_RoomCheck::dependentsFromTheStatusFile_data()
{
    QTest::addColumn<QString>("package");
    QTest::addColumn<QStringList>("dependents");
    // A version limit counts for nothing; an alternative counts; a package that is not
    // installed any more does not.
    QTest::addRow("two, one with a version limit") << "libncursesw6" << QStringList{"htop", "nano"};
    // busybox names libc6 as one of two alternatives and nano as its second dependency. The names
    // come back in alphabetical order, not in that of the file, where nano is first.
    QTest::addRow("one as an alternative") << "libc6" << QStringList{"busybox", "nano"};
    // htop is installed and depends on something itself, but nothing depends on it; only the
    // Depends fields of the others count.
    QTest::addRow("none") << "htop" << QStringList();
}

void tst_RoomCheck::dependentsFromTheStatusFile()
{
    QFETCH(QString, package);
    QTemporaryDir dir;
    QVERIFY(write(dir.filePath("status"), status));
    QTEST(InstalledDependents::of(dir.filePath("status"), package), "dependents");
}

QTEST_MAIN(tst_RoomCheck)
#include "tst_roomcheck.moc"
