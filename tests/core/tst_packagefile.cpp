// Package files read from their control part, in both forms that the tools write, and found
// where a device keeps them: real files in a temporary tree, the demo feed's own packages
// among them.

#include "devicepaths.h"
#include "ipkfile.h"
#include "packagedetails.h"
#include "packagefile.h"
#include "packagefilefinder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using Members = IpkFile::Members;

// These short names let the tables below nest archives by hand, as in ar({{"control.tar.gz",
// gzip(tar(...))}}), so that one layer can be spoiled while the others stay whole.
QByteArray gzip(const QByteArray &bytes)
{
    return IpkFile::gzip(bytes);
}
QByteArray tar(const Members &members)
{
    return IpkFile::tar(members);
}
QByteArray ar(const Members &members)
{
    return IpkFile::ar(members);
}
// Takes only the text of the control file and returns a whole package, for rows where the fields
// matter and the wrapping does not.
QByteArray arPackage(const QByteArray &fields)
{
    return IpkFile::arPackage(fields);
}
QByteArray tarGzPackage(const QByteArray &fields)
{
    return IpkFile::tarGzPackage(fields);
}

// Names the three fields that a package must have. The last line starts with a space, so it
// continues Description and is not a field of its own.
const QByteArray helloFields("Package: hello\nVersion: 1.0-1\nArchitecture: armv5te\n"
                             "Maintainer: Someone\nDescription: greets\n the world\n");

// The folder and what was written to it go when the Tree is destroyed, so it has to outlive the
// reads that use its paths.
struct Tree
{
    QTemporaryDir dir;
    // The relative path must begin with a slash, because it is appended to the folder's path as it
    // stands. Parent folders are made on the way, and the full path is returned.
    QString write(const QString &relative, const QByteArray &bytes)
    {
        const QString path = dir.path() + relative;
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        // A short write counts as a failure too. qFatal ends the whole run, since a test that went
        // on with a partial file would report a misleading result. QFile closes and flushes as the
        // function returns, so the caller finds the bytes on disk.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }
};

// The order matters: the refusal for a foreign architecture prints this list as "all, armv5te".
const QStringList device{"all", "armv5te"};

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data fills the table for its
// namesake, which then runs once for each row. The two names must stay in step.
class tst_PackageFile : public QObject
{
    Q_OBJECT

private slots:
    void demoFeedPackagesAreRead_data();
    void demoFeedPackagesAreRead();
    void filesAreRead_data();
    void filesAreRead();
    void refusals_data();
    void refusals();
    void pathsThatCannotBePassed();
    void foundOneLevelDeepOnCardsAndInTheHome();
};

void tst_PackageFile::demoFeedPackagesAreRead_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("architecture");

    QTest::addRow("a program") << "aria2_1.36.0-r0_armv5te.ipk"
                               << "aria2"
                               << "1.36.0-r0"
                               << "armv5te";
    // The architecture "all" fits because the device list holds that word itself.
    QTest::addRow("a package for every architecture") << "ca-certificates_20230311-r0_all.ipk"
                                                      << "ca-certificates"
                                                      << "20230311-r0"
                                                      << "all";
}

void tst_PackageFile::demoFeedPackagesAreRead()
{
    QFETCH(QString, file);
    QFETCH(QString, name);
    QFETCH(QString, version);
    QFETCH(QString, architecture);

    // DEMO_FEED has to expand to a string literal, as QStringLiteral builds its data at compile
    // time. The existence check that follows makes a wrong feed folder show up as a path and not
    // as an unreadable package.
    const QString path = QStringLiteral(DEMO_FEED) + "/main/" + file;
    QVERIFY2(QFileInfo::exists(path), qPrintable(path));
    const PackageFile package = PackageFile::read(path);
    QVERIFY2(package.isPackage(), qPrintable(package.problemText()));
    QCOMPARE(package.name(), name);
    QCOMPARE(package.version(), version);
    QCOMPARE(package.architecture(), architecture);
    QCOMPARE(package.size(), QFileInfo(path).size());
    QVERIFY(package.fitsArchitecture(device));
    QVERIFY(package.refusal(device).isEmpty());
}

void tst_PackageFile::filesAreRead_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("problem"); // empty for a package
    // The expected row text, where %1 stands for the size, known only once the bytes are built. An
    // empty value leaves the row text unchecked.
    QTest::addColumn<QString>("row");

    QTest::addRow("ar archive") << arPackage(helloFields) << QString()
                                << "hello 1.0-1 \u00b7 %1 \u00b7 armv5te \u00b7 hello.ipk";
    QTest::addRow("OpenWrt's tar.gz archive")
        << tarGzPackage(helloFields) << QString()
        << "hello 1.0-1 \u00b7 %1 \u00b7 armv5te \u00b7 hello.ipk";
    // The blank line ends the first stanza even when it is written as CR LF, so "Package: other"
    // must not replace hello. The expected row is the same as for the plain package.
    QTest::addRow("fields in any case, CR line ends, a second stanza")
        << arPackage("package: hello\r\nVERSION: 1.0-1\r\narchitecture: armv5te\r\n\r\n"
                     "Package: other\n")
        << QString() << "hello 1.0-1 \u00b7 %1 \u00b7 armv5te \u00b7 hello.ipk";
    // The text holds valid fields, yet the kind of archive is settled before any field counts. The
    // row of such a file shows its name and the reason, without a size.
    QTest::addRow("a text file") << QByteArray("Package: hello\nVersion: 1\n")
                                 << "it is not an archive of the kind that package files are"
                                 << "hello.ipk \u00b7 not a package: it is not an archive of the "
                                    "kind that package files are";
    QTest::addRow("an empty file")
        << QByteArray() << "it is not an archive of the kind that package files are" << QString();
    // Both members are well formed, so the answer is a missing control part and not a damaged
    // archive.
    QTest::addRow("an ar archive without a control part")
        << ar({{"debian-binary", "2.0\n"}, {"data.tar.gz", gzip(tar({}))}})
        << "it holds no control part" << QString();
    // 200 bytes keep the 8-byte ar magic and the first 60-byte member header, so the file is still
    // known as an ar archive and is reported as damaged, not as another kind of file.
    QTest::addRow("an ar archive cut short")
        << arPackage(helloFields).left(200) << "its archive is damaged" << QString();
    // The header claims 9999999 bytes and only the four of "2.0\n" follow, so a member's size has
    // to be checked against what is left of the file.
    QTest::addRow("an ar member larger than the file")
        << QByteArray("!<arch>\ndebian-binary   1704067200  0     0     100644  9999999   `\n2.0\n")
        << "its archive is damaged" << QString();
    // Here the outer archive is whole and only the member's content is bad, which is why the
    // problem names the control part and not the archive.
    QTest::addRow("a control part that is no gzip stream")
        << ar({{"debian-binary", "2.0\n"}, {"control.tar.gz", "not compressed"}})
        << "its control part is damaged" << QString();
    // The part unpacks without error but holds only ./conffiles. That counts as a damaged control
    // part, whereas "no control part" is kept for an archive without that member.
    QTest::addRow("a control part without a control file")
        << ar({{"debian-binary", "2.0\n"}, {"control.tar.gz", gzip(tar({{"./conffiles", "x"}}))}})
        << "its control part is damaged" << QString();
    // The gzip magic survives the cut, so the kind is recognised and unpacking fails later. The
    // one message covers both a broken stream and one over the size limit.
    QTest::addRow("a tar.gz archive cut short")
        << tarGzPackage(helloFields).left(300) << "its archive is damaged, or too large to read"
        << QString();
    QTest::addRow("a tar.gz archive that is no package")
        << gzip(tar({{"./README", "hello"}})) << "it holds no control part" << QString();
    QTest::addRow("no package name") << arPackage("Version: 1.0\nArchitecture: all\n")
                                     << "its control file names no package" << QString();
    // A name that is present but has characters a name may not have is reported just like an
    // absent one.
    QTest::addRow("a name with a space and a control character")
        << arPackage("Package: he llo\x1b\nVersion: 1.0\nArchitecture: all\n")
        << "its control file names no package" << QString();
    // Two dots in a row are enough for refusal, even with no slash in the name.
    QTest::addRow("a name that leaves its folder")
        << arPackage("Package: a..b\nVersion: 1.0\nArchitecture: all\n")
        << "its control file names no package" << QString();
    QTest::addRow("no version") << arPackage("Package: hello\nArchitecture: all\n")
                                << "its control file names no version" << QString();
    QTest::addRow("no architecture") << arPackage("Package: hello\nVersion: 1\n")
                                     << "its control file names no architecture" << QString();
}

void tst_PackageFile::filesAreRead()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, problem);
    QFETCH(QString, row);

    Tree tree;
    const QString path = tree.write("/hello.ipk", bytes);
    const PackageFile package = PackageFile::read(path);
    QCOMPARE(package.problemText(), problem);
    QCOMPARE(package.isPackage(), problem.isEmpty());
    // The size is that of the file on disk and is expected for refused files as well, down to 0
    // for the empty one.
    QCOMPARE(package.size(), qint64(bytes.size()));
    // Rows without a problem must all describe hello 1.0-1 for armv5te, because these values are
    // fixed here and not taken from the table.
    if (problem.isEmpty()) {
        QCOMPARE(package.name(), QStringLiteral("hello"));
        QCOMPARE(package.version(), QStringLiteral("1.0-1"));
        QCOMPARE(package.architecture(), QStringLiteral("armv5te"));
    }
    // QString::arg warns when the text has no place marker, so only rows that contain %1 are
    // filled in.
    if (!row.isEmpty())
        QCOMPARE(package.rowText(),
                 row.contains("%1") ? row.arg(PackageDetails::sizeText(bytes.size())) : row);
}

void tst_PackageFile::refusals_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");

    // An empty title and text stand for no refusal.
    QTest::addRow("a package for the device") << arPackage(helloFields) << QString() << QString();
    QTest::addRow("not a package")
        << QByteArray("#!/bin/sh\nrm -rf /\n") << "Not a Package"
        << "The file \u201cfile.ipk\u201d cannot be installed: it is not an archive of the kind "
           "that package files are.\nNothing was done.";
    // The package itself is sound, so the refusal comes from comparing mipsel with the device's
    // list.
    QTest::addRow("another architecture")
        << arPackage("Package: tool\nVersion: 2.0\nArchitecture: mipsel\n") << "Wrong Architecture"
        << "The package tool 2.0 in \u201cfile.ipk\u201d is built for mipsel, which this device "
           "does not run (it runs all, armv5te).\nNothing was done.";
}

void tst_PackageFile::refusals()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, title);
    QFETCH(QString, text);

    Tree tree;
    // The messages quote only the file's name, so the expected texts can be fixed although the
    // temporary folder differs from run to run.
    const BoxWords box = PackageFile::read(tree.write("/file.ipk", bytes)).refusal(device);
    QCOMPARE(box.title, title);
    QCOMPARE(box.text, text);
    if (!title.isEmpty())
        QCOMPARE(box.icon, BoxWords::Icon::Critical);
}

void tst_PackageFile::pathsThatCannotBePassed()
{
    Tree tree;
    // White space goes to the tool as part of the one argument.
    const PackageFile spaced =
        PackageFile::read(tree.write("/my card/hello 1.0.ipk", arPackage(helloFields)));
    QVERIFY(spaced.isPackage());
    QVERIFY(spaced.pathCanBePassed());
    QVERIFY(spaced.refusal(device).isEmpty());

    // The content reads well and the architecture fits. The line break in the name alone makes the
    // path unusable, and the refusal has a title of its own.
    const PackageFile broken =
        PackageFile::read(tree.write("/line\nbreak.ipk", arPackage(helloFields)));
    QVERIFY(broken.isPackage());
    QVERIFY(!broken.pathCanBePassed());
    QCOMPARE(broken.refusal(device).title, QStringLiteral("Unusable File Name"));
    // A path must be absolute to be passed.
    QVERIFY(!PackageFile::read("relative.ipk").pathCanBePassed());

    // An unreadable file has its own problem value but shares the title "Not a Package" with files
    // of the wrong kind.
    const PackageFile missing = PackageFile::read(tree.dir.path() + "/gone.ipk");
    QCOMPARE(missing.problem(), PackageFile::Problem::Unreadable);
    QCOMPARE(missing.refusal(device).title, QStringLiteral("Not a Package"));
}

void tst_PackageFile::foundOneLevelDeepOnCardsAndInTheHome()
{
    Tree tree;
    DevicePaths::setSandboxRoot(tree.dir.path());
    const QByteArray home = qgetenv("HOME");
    qputenv("HOME", "/home/user");
    // The sandbox root and HOME belong to the whole process, and a failed QCOMPARE returns at
    // once. The guard puts both back on every way out, before the tree is removed, since it is
    // declared after it.
    const auto restore = qScopeGuard([&] {
        DevicePaths::setSandboxRoot(QString());
        qputenv("HOME", home);
    });
    const QByteArray package = arPackage(helloFields);
    tree.write("/media/card/top.ipk", package);
    tree.write("/media/card/packages/inner.ipk", package);
    // Two folders below the card is too deep. The hidden folder, the .txt file and the upper-case
    // ending that follow are likewise expected to be left out.
    tree.write("/media/card/packages/deeper/too-deep.ipk", package);
    tree.write("/media/card/.hidden/secret.ipk", package);
    tree.write("/media/card/notes.txt", "text");
    tree.write("/media/card/UPPER.IPK", package);
    tree.write("/mnt/usb/my tools/spaced name.ipk", package);
    tree.write("/home/user/downloaded.ipk", package);
    tree.write("/home/user/Downloads/other.ipk", package);
    // This lies in /media itself, which is not searched: only the folders inside it are.
    tree.write("/media/not-a-folder.ipk", package);

    const QString root = tree.dir.path();
    QCOMPARE(PackageFileFinder::searchFolders(),
             QStringList({root + "/media/card", root + "/mnt/usb", root + "/home/user"}));
    // The result is sorted by full path and not by search order, so the home folder comes first
    // though it is searched last. Capitals sort before small letters, which puts Downloads/ ahead
    // of downloaded.ipk.
    QCOMPARE(
        PackageFileFinder::find(PackageFileFinder::searchFolders()),
        QStringList({root + "/home/user/Downloads/other.ipk", root + "/home/user/downloaded.ipk",
                     root + "/media/card/packages/inner.ipk", root + "/media/card/top.ipk",
                     root + "/mnt/usb/my tools/spaced name.ipk"}));

    // A home of "/" is dropped from the search, as it would stand for the whole file system.
    qputenv("HOME", "/");
    QCOMPARE(PackageFileFinder::searchFolders(),
             QStringList({root + "/media/card", root + "/mnt/usb"}));
}

QTEST_GUILESS_MAIN(tst_PackageFile)
#include "tst_packagefile.moc"
