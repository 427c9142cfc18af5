#include "devicesandbox.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

namespace {
const QString completionLine = QStringLiteral("Successfully terminated.");
const QString errorLine = QStringLiteral("An error ocurred, return value: 1.");
const QString errorsHeader = QStringLiteral("Collected errors:");

// The packages that make-sandbox installs: busybox, nano and htop with their dependencies.
const QStringList sandboxInstalled = {
    QStringLiteral("busybox - 1.36.1-r0 - tiny versions of many common UNIX utilities"),
    QStringLiteral("htop - 3.2.2-r0 - interactive processes viewer"),
    QStringLiteral("libc6 - 2.31-r4 - GNU C library for the optional software area"),
    QStringLiteral(
        "libncursesw6 - 6.4-r0 - shared libraries for terminal handling (wide character support)"),
    QStringLiteral("nano - 7.2-r0 - small, friendly text editor inspired by Pico"),
    QStringLiteral("ncurses-terminfo-base - 6.4-r0 - descriptions of the common terminal types"),
};

// The lines after "Collected errors:", or none.
QStringList collectedErrors(const QStringList &lines)
{
    const qsizetype header = lines.indexOf(errorsHeader);
    return header < 0 ? QStringList() : lines.mid(header + 1);
}

// The closing line: the one before the error block, or the last one.
QString closingLine(const QStringList &lines)
{
    const qsizetype header = lines.indexOf(errorsHeader);
    const qsizetype at = header < 0 ? lines.size() - 1 : header - 1;
    return at < 0 ? QString() : lines.at(at);
}

// Adds a configured source NAME whose (already updated) list holds INDEX.
bool addSource(const DeviceSandbox &sandbox, const QString &name, const QByteArray &index)
{
    return sandbox.write(QStringLiteral("opt/etc/ipkg/%1.conf").arg(name),
                         "src " + name.toUtf8() + ' ' + sandbox.feedUrl(name).toUtf8() + '\n') &&
           sandbox.write(QStringLiteral("opt/lib/ipkg/lists/") + name, index);
}

// Overwrites a few bytes in the middle of a package of the sandbox's main feed.
bool corrupt(const DeviceSandbox &sandbox, const QString &file)
{
    QByteArray data = sandbox.read(QStringLiteral("feed/main/") + file);
    if (data.size() < 200)
        return false;
    data[data.size() / 2] = char(data[data.size() / 2] ^ 0x5a);
    return sandbox.write(QStringLiteral("feed/main/") + file, data);
}

// Drops the lines of the given fields from the stanza of PACKAGE in a list.
QByteArray withoutFields(QByteArray list, const QByteArray &package,
                         const QList<QByteArray> &fields)
{
    QList<QByteArray> stanzas = list.split('\n');
    QByteArray result;
    bool inPackage = false;
    for (const QByteArray &line : std::as_const(stanzas)) {
        if (line.startsWith("Package: "))
            inPackage = line == "Package: " + package;
        bool drop = false;
        for (const QByteArray &field : fields)
            drop = drop || (inPackage && line.startsWith(field + ':'));
        if (!drop)
            result += line + '\n';
    }
    result.chop(1);
    return result;
}

// Work files live in the database directory and must be gone after every command.
bool leftWorkFiles(const DeviceSandbox &sandbox)
{
    return !QDir(sandbox.path(QStringLiteral("opt/lib/ipkg")))
                .entryList({QStringLiteral(".tmp.*")}, QDir::AllEntries | QDir::Hidden)
                .isEmpty();
}
} // namespace

#define MAKE_SANDBOX(name, ...)                                                                    \
    const DeviceSandbox name{__VA_ARGS__};                                                         \
    QVERIFY2(name.isValid(), qPrintable(name.error()))

class tst_Ipkg : public QObject
{
    Q_OBJECT

private slots:
    void updateFetchesEveryConfiguredSource_data();
    void updateFetchesEveryConfiguredSource();
    void updateReportsUnreachableSource();
    void listShowsPackageLines_data();
    void listShowsPackageLines();
    void listInstalledShowsInstalledPackages();
    void installResolvesDependencies();
    void installOfInstalledPackageSucceeds();
    void removeDeletesFilesAndRecord();
    void refusedOrFailedCommandReportsCollectedErrors_data();
    void refusedOrFailedCommandReportsCollectedErrors();
    void downloadIsVerifiedAgainstList_data();
    void downloadIsVerifiedAgainstList();
    void upgradeInstallsNewerVersions_data();
    void upgradeInstallsNewerVersions();
    void usageErrorsGoToStandardError_data();
    void usageErrorsGoToStandardError();
    void unsafeArgumentsAreNoPackageNames_data();
    void unsafeArgumentsAreNoPackageNames();
    void hostileIndexEntriesAreIgnored_data();
    void hostileIndexEntriesAreIgnored();
    void packageLeavingOptIsRefused_data();
    void packageLeavingOptIsRefused();
    void longListArrivesInChunksThatSplitLines();
    void toolOutsideOptBinRefusesToRun();
};

void tst_Ipkg::updateFetchesEveryConfiguredSource_data()
{
    QTest::addColumn<QString>("sourceLine");
    QTest::addColumn<QString>("index");

    QTest::addRow("compressed index")
        << QStringLiteral("src/gz crateman %1") << QStringLiteral("Packages.gz");
    QTest::addRow("plain index") << QStringLiteral("src crateman %1") << QStringLiteral("Packages");
}

void tst_Ipkg::updateFetchesEveryConfiguredSource()
{
    QFETCH(QString, sourceLine);
    QFETCH(QString, index);
    MAKE_SANDBOX(sandbox);
    const QString list = QStringLiteral("opt/lib/ipkg/lists/crateman");
    QVERIFY(QFile::remove(sandbox.path(list)));
    QVERIFY(sandbox.write(QStringLiteral("opt/etc/ipkg/crateman.conf"),
                          sourceLine.arg(sandbox.feedUrl(QStringLiteral("main"))).toUtf8() + '\n'));

    const DeviceSandbox::Run run = sandbox.ipkg({QStringLiteral("update")});

    // The testing source is commented out and arch.conf holds none, so one source is fetched.
    QCOMPARE(
        run.lines(),
        QStringList({
            QStringLiteral("Downloading ") + sandbox.feedUrl(QStringLiteral("main")) + '/' + index,
            QStringLiteral("Updated list of available packages in ") + sandbox.path(list),
            completionLine,
        }));
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(sandbox.read(list), sandbox.read(QStringLiteral("feed/main/Packages")));
    QVERIFY(!sandbox.exists(QStringLiteral("opt/lib/ipkg/lists/testing")));
}

void tst_Ipkg::updateReportsUnreachableSource()
{
    MAKE_SANDBOX(sandbox);
    QVERIFY(sandbox.write(QStringLiteral("opt/etc/ipkg/gone.conf"),
                          "src/gz gone file:///nonexistent/feed\n"));

    const DeviceSandbox::Run run = sandbox.ipkg({QStringLiteral("update")});

    const QStringList lines = run.lines();
    QCOMPARE(closingLine(lines), errorLine);
    QCOMPARE(
        collectedErrors(lines),
        QStringList({QStringLiteral("Failed to download file:///nonexistent/feed/Packages.gz.")}));
    QCOMPARE(run.exitCode, 1);
    // The reachable source is updated all the same.
    QVERIFY(lines.contains(QStringLiteral("Updated list of available packages in ") +
                           sandbox.path(QStringLiteral("opt/lib/ipkg/lists/crateman"))));
}

void tst_Ipkg::listShowsPackageLines_data()
{
    QTest::addColumn<QString>("line");

    QTest::addRow("one-line description")
        << QStringLiteral("jq - 1.6-r0 - lightweight and flexible command-line JSON processor");
    QTest::addRow("first line of a multi-line description")
        << QStringLiteral("folio - 2.3.1-r0 - book reader for PDF, EPUB, DjVu and CHM files");
    QTest::addRow("no description") << QStringLiteral("quiet - 0.1-r0 - ");
}

void tst_Ipkg::listShowsPackageLines()
{
    QFETCH(QString, line);
    MAKE_SANDBOX(sandbox);
    QVERIFY(addSource(
        sandbox, QStringLiteral("extra"),
        "Package: quiet\nVersion: 0.1-r0\nArchitecture: all\nFilename: quiet_0.1-r0_all.ipk\n"));

    const DeviceSandbox::Run run = sandbox.ipkg({QStringLiteral("list")});

    QStringList lines = run.lines();
    QCOMPARE(lines.takeLast(), completionLine);
    QVERIFY2(lines.contains(line), qPrintable(line));
    // Every line a package line: the demo feed's packages and the extra one, each once.
    static const QRegularExpression packageLine(QStringLiteral("^[a-z0-9][a-z0-9.+-]* - [^ ]+ - "));
    for (const QString &each : std::as_const(lines))
        QVERIFY2(packageLine.match(each).hasMatch(), qPrintable(each));
    QCOMPARE(lines.size(),
             sandbox.read(QStringLiteral("feed/main/Packages")).count("\nPackage: ") + 2);
    QCOMPARE(lines.removeDuplicates(), 0);
}

void tst_Ipkg::listInstalledShowsInstalledPackages()
{
    MAKE_SANDBOX(sandbox);

    const DeviceSandbox::Run run = sandbox.ipkg({QStringLiteral("list_installed")});

    QCOMPARE(run.lines(), QStringList(sandboxInstalled) << completionLine);
    QCOMPARE(run.exitCode, 0);
}

void tst_Ipkg::installResolvesDependencies()
{
    MAKE_SANDBOX(sandbox);
    const QString feed = sandbox.feedUrl(QStringLiteral("main"));

    const DeviceSandbox::Run run = sandbox.ipkg({QStringLiteral("install"), QStringLiteral("jq")});

    QCOMPARE(run.lines(),
             QStringList({
                 QStringLiteral("Installing libonig5 (6.9.8-r0) to root..."),
                 QStringLiteral("Downloading ") + feed +
                     QStringLiteral("/libonig5_6.9.8-r0_armv5te.ipk"),
                 QStringLiteral("Installing jq (1.6-r0) to root..."),
                 QStringLiteral("Downloading ") + feed + QStringLiteral("/jq_1.6-r0_armv5te.ipk"),
                 QStringLiteral("Configuring libonig5"),
                 QStringLiteral("Configuring jq"),
                 completionLine,
             }));
    QCOMPARE(run.exitCode, 0);
    QVERIFY(QFileInfo(sandbox.path(QStringLiteral("opt/bin/jq"))).isExecutable());
    QVERIFY(sandbox.exists(QStringLiteral("opt/lib/libonig5.so")));
    QVERIFY(!leftWorkFiles(sandbox));
    const QStringList installed = sandbox.ipkg({QStringLiteral("list_installed")}).lines();
    QVERIFY(installed.contains(
        QStringLiteral("jq - 1.6-r0 - lightweight and flexible command-line JSON processor")));
    QVERIFY(installed.contains(
        QStringLiteral("libonig5 - 6.9.8-r0 - regular expressions library (Oniguruma)")));
}

void tst_Ipkg::installOfInstalledPackageSucceeds()
{
    MAKE_SANDBOX(sandbox);
    const QByteArray status = sandbox.read(QStringLiteral("opt/lib/ipkg/status"));

    const DeviceSandbox::Run run =
        sandbox.ipkg({QStringLiteral("install"), QStringLiteral("nano")});

    QCOMPARE(run.lines(),
             QStringList({QStringLiteral("Package nano (7.2-r0) installed in root is up to date."),
                          completionLine}));
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(sandbox.read(QStringLiteral("opt/lib/ipkg/status")), status);
}

void tst_Ipkg::removeDeletesFilesAndRecord()
{
    MAKE_SANDBOX(sandbox);

    const DeviceSandbox::Run run = sandbox.ipkg({QStringLiteral("remove"), QStringLiteral("htop")});

    QCOMPARE(run.lines(),
             QStringList({QStringLiteral("Removing package htop from root..."), completionLine}));
    QCOMPARE(run.exitCode, 0);
    QVERIFY(!sandbox.exists(QStringLiteral("opt/bin/htop")));
    QVERIFY(!sandbox.exists(QStringLiteral("opt/share/doc/htop")));
    QVERIFY(!sandbox.exists(QStringLiteral("opt/lib/ipkg/info/htop.list")));
    // What it depended on, and the directories that others use, stay.
    QVERIFY(sandbox.exists(QStringLiteral("opt/bin/nano")));
    QVERIFY(sandbox.exists(QStringLiteral("opt/lib/libncursesw6.so")));
    QStringList expected = sandboxInstalled;
    expected.removeAt(1);
    QCOMPARE(sandbox.ipkg({QStringLiteral("list_installed")}).lines(), expected << completionLine);
}

void tst_Ipkg::refusedOrFailedCommandReportsCollectedErrors_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("closing");
    QTest::addColumn<QStringList>("errors");

    // A refusal changes nothing and still closes with the completion line, as the classic
    // tool does; only the error block after it tells the failure.
    QTest::addRow("remove of a package that installed packages need")
        << QStringList{QStringLiteral("remove"), QStringLiteral("libncursesw6")} << completionLine
        << QStringList{QStringLiteral("Package libncursesw6 is needed by the installed packages "
                                      "htop, nano; it was not removed.")};
    QTest::addRow("remove of a package that is not installed")
        << QStringList{QStringLiteral("remove"), QStringLiteral("jq")} << completionLine
        << QStringList{QStringLiteral("Package jq is not installed.")};
    QTest::addRow("remove of several packages, one of them needed")
        << QStringList{QStringLiteral("remove"), QStringLiteral("htop"),
                       QStringLiteral("libncursesw6")}
        << completionLine
        << QStringList{QStringLiteral("Package libncursesw6 is needed by the installed packages "
                                      "nano; it was not removed.")};
    QTest::addRow("install of an unknown package")
        << QStringList{QStringLiteral("install"), QStringLiteral("nosuchpackage")} << errorLine
        << QStringList{QStringLiteral("Cannot find package nosuchpackage."),
                       QStringLiteral("Check the spelling or perhaps run 'ipkg update'")};
    QTest::addRow("install of a known and an unknown package")
        << QStringList{QStringLiteral("install"), QStringLiteral("jq"),
                       QStringLiteral("nosuchpackage")}
        << errorLine
        << QStringList{QStringLiteral("Cannot find package nosuchpackage."),
                       QStringLiteral("Check the spelling or perhaps run 'ipkg update'")};
    QTest::addRow("upgrade of a package that is not installed")
        << QStringList{QStringLiteral("upgrade"), QStringLiteral("jq")} << completionLine
        << QStringList{QStringLiteral("Package jq is not installed.")};
}

void tst_Ipkg::refusedOrFailedCommandReportsCollectedErrors()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, closing);
    QFETCH(QStringList, errors);
    MAKE_SANDBOX(sandbox);
    const QByteArray status = sandbox.read(QStringLiteral("opt/lib/ipkg/status"));

    const DeviceSandbox::Run run = sandbox.ipkg(arguments);

    const QStringList lines = run.lines();
    QCOMPARE(closingLine(lines), closing);
    QCOMPARE(collectedErrors(lines), errors);
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(sandbox.read(QStringLiteral("opt/lib/ipkg/status")), status);
    QVERIFY(!sandbox.exists(QStringLiteral("opt/bin/jq")));
    QVERIFY(sandbox.exists(QStringLiteral("opt/bin/htop")));
    QVERIFY(!leftWorkFiles(sandbox));
}

void tst_Ipkg::downloadIsVerifiedAgainstList_data()
{
    QTest::addColumn<QString>("corruptFile");
    QTest::addColumn<QList<QByteArray>>("droppedFields");
    QTest::addColumn<QString>("error");

    const QString onig = QStringLiteral("libonig5_6.9.8-r0_armv5te.ipk");
    const QString jq = QStringLiteral("jq_1.6-r0_armv5te.ipk");
    const QString shaError = QStringLiteral(
        "The SHA256 sum of %1/%2 does not match the package list; package %3 was not installed.");
    QTest::addRow("sha256 mismatch of the package")
        << jq << QList<QByteArray>()
        << shaError.arg(QStringLiteral("FEED"), jq, QStringLiteral("jq"));
    QTest::addRow("sha256 mismatch of a dependency")
        << onig << QList<QByteArray>()
        << shaError.arg(QStringLiteral("FEED"), onig, QStringLiteral("libonig5"));
    QTest::addRow("md5 mismatch where the list has no sha256")
        << jq << QList<QByteArray>{"SHA256sum"}
        << QStringLiteral("The MD5 sum of FEED/%1 does not match the package list; package jq was "
                          "not installed.")
               .arg(jq);
    QTest::addRow("no checksum in the list")
        << QString() << QList<QByteArray>{"SHA256sum", "MD5Sum"}
        << QStringLiteral("The package list holds no checksum for jq; it was not installed.");
    QTest::addRow("md5 alone verifies an intact package")
        << QString() << QList<QByteArray>{"SHA256sum"} << QString();
}

void tst_Ipkg::downloadIsVerifiedAgainstList()
{
    QFETCH(QString, corruptFile);
    QFETCH(QList<QByteArray>, droppedFields);
    QFETCH(QString, error);
    MAKE_SANDBOX(sandbox);
    if (!corruptFile.isEmpty())
        QVERIFY(corrupt(sandbox, corruptFile));
    const QString list = QStringLiteral("opt/lib/ipkg/lists/crateman");
    QVERIFY(sandbox.write(list, withoutFields(sandbox.read(list), "jq", droppedFields)));
    const QByteArray status = sandbox.read(QStringLiteral("opt/lib/ipkg/status"));

    const DeviceSandbox::Run run = sandbox.ipkg({QStringLiteral("install"), QStringLiteral("jq")});

    const QStringList lines = run.lines();
    QCOMPARE(closingLine(lines), completionLine);
    if (error.isEmpty()) {
        QCOMPARE(collectedErrors(lines), QStringList());
        QCOMPARE(run.exitCode, 0);
        QVERIFY(sandbox.exists(QStringLiteral("opt/bin/jq")));
        return;
    }
    QCOMPARE(collectedErrors(lines),
             QStringList({QString(error).replace(QStringLiteral("FEED"),
                                                 sandbox.feedUrl(QStringLiteral("main")))}));
    QCOMPARE(run.exitCode, 1);
    // Nothing at all is installed, not even the dependency that passed its check.
    QVERIFY(!sandbox.exists(QStringLiteral("opt/bin/jq")));
    QVERIFY(!sandbox.exists(QStringLiteral("opt/lib/libonig5.so")));
    QCOMPARE(sandbox.read(QStringLiteral("opt/lib/ipkg/status")), status);
    QVERIFY(!leftWorkFiles(sandbox));
}

void tst_Ipkg::upgradeInstallsNewerVersions_data()
{
    QTest::addColumn<bool>("testingSource");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("expected");

    const QString nano = QStringLiteral("Upgrading nano on root from 7.2-r0 to 8.0-r0...\n"
                                        "Downloading TESTING/nano_8.0-r0_armv5te.ipk\n");
    const QString busybox =
        QStringLiteral("Upgrading busybox on root from 1.36.1-r0 to 1.36.1-r1...\n"
                       "Downloading TESTING/busybox_1.36.1-r1_armv5te.ipk\n");
    QTest::addRow("one package by name")
        << true << QStringList{QStringLiteral("upgrade"), QStringLiteral("nano")}
        << (nano + QStringLiteral("Configuring nano")).split(QLatin1Char('\n'));
    QTest::addRow("every installed package")
        << true << QStringList{QStringLiteral("upgrade")}
        << (busybox + nano + QStringLiteral("Configuring busybox\nConfiguring nano"))
               .split(QLatin1Char('\n'));
    QTest::addRow("install of an installed package with a newer version")
        << true << QStringList{QStringLiteral("install"), QStringLiteral("nano")}
        << (nano + QStringLiteral("Configuring nano")).split(QLatin1Char('\n'));
    QTest::addRow("no newer version in the lists")
        << false << QStringList{QStringLiteral("upgrade")} << QStringList();
    QTest::addRow("named package without a newer version")
        << false << QStringList{QStringLiteral("upgrade"), QStringLiteral("nano")}
        << QStringList{QStringLiteral("Package nano (7.2-r0) installed in root is up to date.")};
}

void tst_Ipkg::upgradeInstallsNewerVersions()
{
    QFETCH(bool, testingSource);
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, expected);
    MAKE_SANDBOX(sandbox);
    if (testingSource) {
        // The newer versions appear once the testing source is configured and fetched.
        QVERIFY(sandbox.enableTestingSource());
        QCOMPARE(closingLine(sandbox.ipkg({QStringLiteral("update")}).lines()), completionLine);
    }
    const QString testing = sandbox.feedUrl(QStringLiteral("testing"));
    for (QString &line : expected)
        line.replace(QStringLiteral("TESTING"), testing);

    const DeviceSandbox::Run run = sandbox.ipkg(arguments);

    QCOMPARE(run.lines(), QStringList(expected) << completionLine);
    QCOMPARE(run.exitCode, 0);
    const QStringList installed = sandbox.ipkg({QStringLiteral("list_installed")}).lines();
    const bool nanoUpgraded = expected.contains(QStringLiteral("Configuring nano"));
    QVERIFY(installed.contains(
        nanoUpgraded
            ? QStringLiteral("nano - 8.0-r0 - small, friendly text editor inspired by Pico")
            : sandboxInstalled.at(4)));
    QCOMPARE(sandbox.read(QStringLiteral("opt/bin/nano")).contains("8.0-r0"), nanoUpgraded);
    // Packages that are not installed are not upgraded into the root.
    QVERIFY(!sandbox.exists(QStringLiteral("opt/share/doc/quillet-notes")));
}

void tst_Ipkg::usageErrorsGoToStandardError_data()
{
    QTest::addColumn<QStringList>("arguments");

    QTest::addRow("no command") << QStringList();
    QTest::addRow("unknown command") << QStringList{QStringLiteral("frobnicate")};
    QTest::addRow("option instead of a command") << QStringList{QStringLiteral("--help")};
    QTest::addRow("install without a package") << QStringList{QStringLiteral("install")};
    QTest::addRow("remove without a package") << QStringList{QStringLiteral("remove")};
    QTest::addRow("update with an argument")
        << QStringList{QStringLiteral("update"), QStringLiteral("nano")};
}

void tst_Ipkg::usageErrorsGoToStandardError()
{
    QFETCH(QStringList, arguments);
    MAKE_SANDBOX(sandbox);

    const DeviceSandbox::Run run = sandbox.ipkg(arguments);

    QCOMPARE(run.out, QByteArray());
    QVERIFY2(run.err.startsWith("usage: ipkg "), run.err.constData());
    QCOMPARE(run.exitCode, 1);
}

void tst_Ipkg::unsafeArgumentsAreNoPackageNames_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("error");

    const QString notFound = QStringLiteral("Cannot find package %1.");
    const QString notInstalled = QStringLiteral("Package %1 is not installed.");
    const QString climbing = QStringLiteral("../../opt/lib/ipkg/status");
    QTest::addRow("install of an option")
        << QStringLiteral("install") << QStringLiteral("-rf") << notFound;
    QTest::addRow("install of a path") << QStringLiteral("install") << climbing << notFound;
    QTest::addRow("install of dot dot")
        << QStringLiteral("install") << QStringLiteral("..") << notFound;
    QTest::addRow("install of an empty name") << QStringLiteral("install") << QString() << notFound;
    QTest::addRow("remove of an option")
        << QStringLiteral("remove") << QStringLiteral("--force") << notInstalled;
    QTest::addRow("remove of a path") << QStringLiteral("remove") << climbing << notInstalled;
    QTest::addRow("remove of a name with a slash")
        << QStringLiteral("remove") << QStringLiteral("nano/../htop") << notInstalled;
}

void tst_Ipkg::unsafeArgumentsAreNoPackageNames()
{
    QFETCH(QString, command);
    QFETCH(QString, argument);
    QFETCH(QString, error);
    MAKE_SANDBOX(sandbox);
    const QByteArray status = sandbox.read(QStringLiteral("opt/lib/ipkg/status"));

    const DeviceSandbox::Run run = sandbox.ipkg({command, argument});

    QVERIFY2(collectedErrors(run.lines()).value(0) == error.arg(argument), run.out.constData());
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(sandbox.read(QStringLiteral("opt/lib/ipkg/status")), status);
    QCOMPARE(sandbox.ipkg({QStringLiteral("list_installed")}).lines(), QStringList(sandboxInstalled)
                                                                           << completionLine);
}

void tst_Ipkg::hostileIndexEntriesAreIgnored_data()
{
    QTest::addColumn<QByteArray>("stanza");
    QTest::addColumn<QString>("name");

    QTest::addRow("name with a path")
        << QByteArray("Package: ../../evil\nVersion: 1.0-r0\nArchitecture: all\nFilename: "
                      "evil.ipk\nMD5Sum: "
                      "0123456789abcdef0123456789abcdef\n")
        << QStringLiteral("../../evil");
    QTest::addRow("name like an option")
        << QByteArray(
               "Package: -evil\nVersion: 1.0-r0\nArchitecture: all\nFilename: evil.ipk\nMD5Sum: "
               "0123456789abcdef0123456789abcdef\n")
        << QStringLiteral("-evil");
    QTest::addRow("file name climbing out of the feed")
        << QByteArray("Package: evil\nVersion: 1.0-r0\nArchitecture: all\nFilename: "
                      "../../../../etc/evil.ipk\nMD5Sum: "
                      "0123456789abcdef0123456789abcdef\n")
        << QStringLiteral("evil");
    QTest::addRow("absolute file name")
        << QByteArray("Package: evil\nVersion: 1.0-r0\nArchitecture: all\nFilename: "
                      "/etc/evil.ipk\nMD5Sum: "
                      "0123456789abcdef0123456789abcdef\n")
        << QStringLiteral("evil");
    QTest::addRow("version with a space")
        << QByteArray(
               "Package: evil\nVersion: 1.0 Successfully terminated.\nArchitecture: all\nFilename: "
               "evil.ipk\nMD5Sum: 0123456789abcdef0123456789abcdef\n")
        << QStringLiteral("evil");
}

void tst_Ipkg::hostileIndexEntriesAreIgnored()
{
    QFETCH(QByteArray, stanza);
    QFETCH(QString, name);
    MAKE_SANDBOX(sandbox);
    // A sound entry beside it shows that the list is read.
    QVERIFY(addSource(
        sandbox, QStringLiteral("hostile"),
        stanza + "\nPackage: fine\nVersion: 1.0-r0\nArchitecture: all\nFilename: fine.ipk\n"));

    const QStringList list = sandbox.ipkg({QStringLiteral("list")}).lines();
    const DeviceSandbox::Run install = sandbox.ipkg({QStringLiteral("install"), name});

    QVERIFY(list.contains(QStringLiteral("fine - 1.0-r0 - ")));
    QVERIFY(list.filter(QStringLiteral("evil")).isEmpty());
    QCOMPARE(collectedErrors(install.lines()).value(0),
             QStringLiteral("Cannot find package %1.").arg(name));
    QCOMPARE(install.exitCode, 1);
}

void tst_Ipkg::packageLeavingOptIsRefused_data()
{
    QTest::addColumn<QString>("makeData");
    QTest::addColumn<QString>("target");

    // Shell commands run in the package's work directory WORK, which holds data/ and the
    // file "escaped"; they make data.tar.gz. ESCAPED names a file beside the sandbox.
    QTest::addRow("file outside /opt")
        << QStringLiteral("mkdir -p data/etc && echo evil >data/etc/evil && tar -czf data.tar.gz "
                          "-C data ./etc")
        << QStringLiteral("etc/evil");
    QTest::addRow("member climbing out of the root")
        << QStringLiteral(
               "mkdir -p data/opt && (cd data && tar -czPf ../data.tar.gz ./opt/../../escaped)")
        << QStringLiteral("../ESCAPED");
    QTest::addRow("absolute symbolic link")
        << QStringLiteral("mkdir -p data/opt/bin && ln -s /etc/passwd data/opt/bin/evil && tar "
                          "-czf data.tar.gz -C data ./opt")
        << QStringLiteral("opt/bin/evil");
    QTest::addRow("symbolic link climbing out of the root")
        << QStringLiteral("mkdir -p data/opt/bin && ln -s ../../../ESCAPED data/opt/bin/evil && "
                          "tar -czf data.tar.gz -C data ./opt")
        << QStringLiteral("opt/bin/evil");
}

void tst_Ipkg::packageLeavingOptIsRefused()
{
    QFETCH(QString, makeData);
    QFETCH(QString, target);
    MAKE_SANDBOX(sandbox);
    const QString escaped = QFileInfo(sandbox.root()).fileName() + QStringLiteral("-escaped");
    const QString work = sandbox.path(QStringLiteral("work"));
    const QString package = sandbox.path(QStringLiteral("feed/hostile/evil_1.0-r0_all.ipk"));
    QVERIFY(QDir().mkpath(work) && QDir().mkpath(QFileInfo(package).path()));
    const QString build =
        QStringLiteral("set -e\ncd \"$1\"\necho escaped >escaped\n") +
        QString(makeData).replace(QStringLiteral("ESCAPED"), escaped) +
        QStringLiteral(
            "\nmkdir control && printf 'Package: evil\\nVersion: 1.0-r0\\n' >control/control\n"
            "tar -czf control.tar.gz -C control . && echo 2.0 >debian-binary\n"
            "ar rc \"$2\" debian-binary control.tar.gz data.tar.gz\n");
    const DeviceSandbox::Run built =
        DeviceSandbox::run(QStringLiteral("/bin/sh"),
                           {QStringLiteral("-c"), build, QStringLiteral("sh"), work, package});
    QVERIFY2(built.exitCode == 0, built.err.constData());
    const QByteArray sum =
        QCryptographicHash::hash(sandbox.read(QStringLiteral("feed/hostile/evil_1.0-r0_all.ipk")),
                                 QCryptographicHash::Sha256)
            .toHex();
    QVERIFY(addSource(sandbox, QStringLiteral("hostile"),
                      "Package: evil\nVersion: 1.0-r0\nArchitecture: all\nFilename: "
                      "evil_1.0-r0_all.ipk\nSHA256sum: " +
                          sum + '\n'));

    const DeviceSandbox::Run run =
        sandbox.ipkg({QStringLiteral("install"), QStringLiteral("evil")});

    const QStringList lines = run.lines();
    QCOMPARE(closingLine(lines), completionLine);
    QCOMPARE(collectedErrors(lines),
             QStringList({QStringLiteral(
                 "Package evil holds files that would land outside /opt; it was not installed.")}));
    QCOMPARE(run.exitCode, 1);
    QVERIFY(!sandbox.exists(QString(target).replace(QStringLiteral("ESCAPED"), escaped)));
    QVERIFY(!leftWorkFiles(sandbox));
}

void tst_Ipkg::longListArrivesInChunksThatSplitLines()
{
    MAKE_SANDBOX(sandbox);
    // A large index as the only source.
    QVERIFY(QDir().mkpath(sandbox.path(QStringLiteral("feed/big"))));
    const DeviceSandbox::Run made =
        DeviceSandbox::run(DeviceSandbox::script(QStringLiteral("make-index")),
                           {QStringLiteral("--count"), QStringLiteral("2500"),
                            sandbox.path(QStringLiteral("feed/big/Packages.gz"))});
    QVERIFY2(made.exitCode == 0, made.err.constData());
    QVERIFY(QFile::remove(sandbox.path(QStringLiteral("opt/etc/ipkg/crateman.conf"))));
    QVERIFY(sandbox.write(QStringLiteral("opt/etc/ipkg/big.conf"),
                          "src/gz big " + sandbox.feedUrl(QStringLiteral("big")).toUtf8() + '\n'));
    QCOMPARE(closingLine(sandbox.ipkg({QStringLiteral("update")}).lines()), completionLine);

    // Read as the application reads: whatever has arrived at each notification.
    QProcess process;
    QList<QByteArray> chunks;
    connect(&process, &QProcess::readyReadStandardOutput, this,
            [&] { chunks << process.readAllStandardOutput(); });
    process.start(sandbox.path(QStringLiteral("opt/bin/ipkg")), {QStringLiteral("list")});
    QVERIFY(process.waitForStarted());
    QTRY_COMPARE_WITH_TIMEOUT(process.state(), QProcess::NotRunning, 60000);
    const QByteArray rest = process.readAllStandardOutput();
    if (!rest.isEmpty())
        chunks << rest;

    // About 150 kB: more than a pipe holds, so it cannot come as one chunk.
    QVERIFY2(chunks.size() > 1, QByteArray::number(chunks.size()).constData());
    bool splitLine = false;
    for (qsizetype i = 0; i + 1 < chunks.size(); ++i) {
        QCOMPARE(chunks.at(i).size() % 4096, 0);
        splitLine = splitLine || !chunks.at(i).endsWith('\n');
    }
    QVERIFY(splitLine);
    const QByteArray output = chunks.join();
    QVERIFY(output.endsWith("\nSuccessfully terminated.\n"));
    // The index's packages, the installed ones that no list holds any more, the closing line.
    QCOMPARE(output.count('\n'), 2500 + sandboxInstalled.size() + 1);
}

void tst_Ipkg::toolOutsideOptBinRefusesToRun()
{
    MAKE_SANDBOX(sandbox);
    // Elsewhere its root would be a guess, and it would work on the wrong tree.
    QVERIFY(QFile::copy(sandbox.path(QStringLiteral("opt/bin/ipkg")),
                        sandbox.path(QStringLiteral("ipkg"))));

    const DeviceSandbox::Run run = DeviceSandbox::run(
        QStringLiteral("/bin/sh"), {sandbox.path(QStringLiteral("ipkg")), QStringLiteral("list")});

    QCOMPARE(run.out, QByteArray());
    QVERIFY2(run.err.contains("must be installed as ROOT/opt/bin/ipkg"), run.err.constData());
    QCOMPARE(run.exitCode, 1);
}

QTEST_GUILESS_MAIN(tst_Ipkg)
#include "tst_ipkg.moc"
