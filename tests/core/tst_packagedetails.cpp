// A package's details as read from `info NAME` and `status NAME`, in the format of each tool.

#include "capture.h"
#include "packagedetails.h"

#include <QtTest>

using State = PackageMarks::State;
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

class tst_PackageDetails : public QObject
{
    Q_OBJECT

private slots:
    void details_data();
    void details();
    void sizeText_data();
    void sizeText();
};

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

    const QString classic = "ipkg-0.99.163";
    QTest::addRow("classic: info and status")
        << "foo-app" << Capture::outputOf(classic, "31-info-foo-app")
        << Capture::outputOf(classic, "32-status-foo-app") << true << "1.0"
        << "1.0" << State::Installed << "656 bytes"
        << "" << QStringList{"libfoo (>= 1.0)"} << "misc"
        << "Application that needs libfoo";
    QTest::addRow("classic: info alone")
        << "foo-app" << Capture::outputOf(classic, "31-info-foo-app") << QStringList{} << true
        << "1.0"
        << "1.0" << State::Installed << "656 bytes"
        << "" << QStringList{"libfoo (>= 1.0)"} << "misc"
        << "Application that needs libfoo";
    QTest::addRow("classic: the completion line alone")
        << "nosuchpkg" << QStringList{"Successfully terminated."} << QStringList{} << false << ""
        << "" << State::NotInstalled << ""
        << "" << QStringList{} << ""
        << "";

    const QList<QPair<QString, QString>> opkgs{
        {"opkg-0.1.8", "644 bytes"}, {"opkg-0.4.4", "644 bytes"}, {"opkg-openwrt", "646 bytes"}};
    for (const auto &[dialect, size] : opkgs) {
        // Only 0.4.4 gives the installed size.
        const QString installedSize = dialect == "opkg-0.4.4" ? "14 KB" : "";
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
        QTest::addRow("%s: the record of another package", qPrintable(dialect))
            << "libdemo" << Capture::outputOf(dialect, "info") << QStringList{} << false << ""
            << "" << State::NotInstalled << ""
            << "" << QStringList{} << ""
            << "";
    }

    const QString nanoDescription = "small friendly text editor\n"
                                    "GNU nano is a small and friendly text editor. Besides basic "
                                    "text\n"
                                    "editing, nano offers features like undo/redo, syntax "
                                    "coloring,\n"
                                    "\n"
                                    " interactive search-and-replace, and auto-indentation.";
    const QStringList nanoDependencies{"libc6", "libncursesw6 (>= 6.4) | libncurses6", "zlib"};
    QTest::addRow("a newer version beside the installed one")
        << "nano" << twoVersions << QStringList{} << true << "8.0-r0"
        << "7.2-r0" << State::UpgradeAvailable << "1.2 MB"
        << "2.0 MB" << nanoDependencies << "editors" << nanoDescription;
    QTest::addRow("the installed version from status")
        << "nano" << twoVersions.mid(0, 13)
        << QStringList{"Package: nano", "Version: 7.2-r0", "Status: install ok installed",
                       "Installed-Size: 2048", ""}
        << true << "8.0-r0"
        << "7.2-r0" << State::UpgradeAvailable << "1.2 MB"
        << "2.0 MB" << nanoDependencies << "editors" << nanoDescription;
    QStringList crlf;
    for (const QString &line : twoVersions.mid(0, 13))
        crlf << line + "\r";
    QTest::addRow("not installed, lines ending in CR LF")
        << "nano" << crlf << QStringList{} << true << "8.0-r0"
        << "" << State::NotInstalled << "1.2 MB"
        << "" << nanoDependencies << "editors" << nanoDescription;
    QTest::addRow("a status that says not installed")
        << "hello"
        << QStringList{"Package: hello", "Version: 1.1-1", "Status: unknown ok not-installed",
                       "Description: greets", ""}
        << QStringList{} << true << "1.1-1"
        << "" << State::NotInstalled << ""
        << "" << QStringList{} << ""
        << "greets";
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
        << "foo\nmore about foo";
}

void tst_PackageDetails::details()
{
    QFETCH(QString, name);
    QFETCH(QStringList, info);
    QFETCH(QStringList, status);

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

void tst_PackageDetails::sizeText_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");

    QTest::addRow("not given") << qint64(-1) << "";
    QTest::addRow("nothing") << qint64(0) << "0 bytes";
    QTest::addRow("one byte") << qint64(1) << "1 byte";
    QTest::addRow("bytes") << qint64(644) << "644 bytes";
    QTest::addRow("just under a kilobyte") << qint64(1023) << "1023 bytes";
    QTest::addRow("one kilobyte") << qint64(1024) << "1.0 KB";
    QTest::addRow("kilobytes with a decimal") << qint64(1536) << "1.5 KB";
    QTest::addRow("ten kilobytes and more are whole") << qint64(14 * 1024) << "14 KB";
    QTest::addRow("rounds up to ten") << qint64(10199) << "10 KB";
    QTest::addRow("megabytes") << qint64(1258291) << "1.2 MB";
    QTest::addRow("just under a megabyte shows as one") << qint64(1048575) << "1.0 MB";
    QTest::addRow("gigabytes") << qint64(3) * 1024 * 1024 * 1024 << "3.0 GB";
    QTest::addRow("beyond terabytes") << qint64(5000) * 1024 * 1024 * 1024 * 1024 << "5000 TB";
}

void tst_PackageDetails::sizeText()
{
    QFETCH(qint64, bytes);
    QTEST(PackageDetails::sizeText(bytes), "text");
}

QTEST_MAIN(tst_PackageDetails)
#include "tst_packagedetails.moc"
