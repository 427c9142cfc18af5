/*
 * Runs the package tool as a child process on sandboxed roots and local feeds, and checks its
 * output lines, its exit code and the files it leaves. A typical test plants sources, lists,
 * packages or status records with the helpers below, runs a command, and compares the root with
 * what it held before. The database under opt/lib/ipkg is the state that tests and tool share;
 * helpers write lists straight into it, so that most tests need no update first. Snapshots have to
 * be taken after the planting and before the command. Tests that depend on mounting or on file
 * modes skip themselves without root.
 */
#include "devicesandbox.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QtTest>

#include <signal.h>
#include <unistd.h>

namespace {
// Closes refusals as well as successes, so a test that expects success has to look at the exit
// code or the collected errors too.
const QString completionLine = QStringLiteral("Successfully terminated.");
// Compared letter for letter with the tool's output, so the spelling has to stay as the tool
// prints it.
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
    // Matches the whole line and takes the first hit. The header itself is left out of the result,
    // and no header gives the same empty list as a header with nothing after it.
    const qsizetype header = lines.indexOf(errorsHeader);
    return header < 0 ? QStringList() : lines.mid(header + 1);
}

// The closing line: the one before the error block, or the last one.
QString closingLine(const QStringList &lines)
{
    const qsizetype header = lines.indexOf(errorsHeader);
    // For the lines "Removing...", "Successfully terminated.", "Collected errors:", "Package..."
    // the header is at 2 and the closing line at 1. Empty output, or a header in the very first
    // line, gives -1 and so an empty string instead of an access out of range.
    const qsizetype at = header < 0 ? lines.size() - 1 : header - 1;
    return at < 0 ? QString() : lines.at(at);
}

// Adds a configured source NAME whose (already updated) list holds INDEX.
bool addSource(const DeviceSandbox &sandbox, const QString &name, const QByteArray &index)
{
    // The list file has to bear the source's name, since that is how the tool pairs the two. "src"
    // stands for an uncompressed index. Calling this again with the same name replaces both files,
    // which is how tests later offer a newer version from the same source.
    return sandbox.write(QStringLiteral("opt/etc/ipkg/%1.conf").arg(name),
                         "src " + name.toUtf8() + ' ' + sandbox.feedUrl(name).toUtf8() + '\n') &&
           sandbox.write(QStringLiteral("opt/lib/ipkg/lists/") + name, index);
}

// Overwrites a few bytes in the middle of a package of the sandbox's main feed.
bool corrupt(const DeviceSandbox &sandbox, const QString &file)
{
    QByteArray data = sandbox.read(QStringLiteral("feed/main/") + file);
    // Turns down a file that is missing or too short to be a package, so that a mistyped name
    // fails the test here and not as a puzzling install that succeeds.
    if (data.size() < 200)
        return false;
    // An exclusive or with a value other than zero changes the byte whatever it was. The length
    // stays the same, so the tool's size check still passes and the checksum has to find the
    // damage.
    data[data.size() / 2] = char(data[data.size() / 2] ^ 0x5a);
    return sandbox.write(QStringLiteral("feed/main/") + file, data);
}

// Drops the lines of the given fields from the stanza of PACKAGE in a list.
QByteArray withoutFields(QByteArray list, const QByteArray &package,
                         const QList<QByteArray> &fields)
{
    // Despite the name these are single lines. A text that ends in a newline gives an empty last
    // piece here, which matters for the chop at the end.
    QList<QByteArray> stanzas = list.split('\n');
    QByteArray result;
    bool inPackage = false;
    for (const QByteArray &line : std::as_const(stanzas)) {
        // The flag holds from one "Package: " line to the next; blank lines between stanzas do not
        // reset it. The comparison takes the whole line, so asking for "jq" leaves a package
        // "jq-doc" alone.
        if (line.startsWith("Package: "))
            inPackage = line == "Package: " + package;
        bool drop = false;
        for (const QByteArray &field : fields)
            drop = drop || (inPackage && line.startsWith(field + ':'));
        if (!drop)
            result += line + '\n';
    }
    // Each piece got a newline back, the empty last one too. "a\nb\n" splits into "a", "b" and "",
    // which makes "a\nb\n\n"; the chop restores "a\nb\n". With no fields to drop, a list therefore
    // comes back byte for byte.
    result.chop(1);
    return result;
}

// Work files live in the database directory and must be gone after every command.
bool leftWorkFiles(const DeviceSandbox &sandbox)
{
    // The names start with a dot, so the listing is empty unless hidden entries are asked for, and
    // the check would then pass on any leftovers.
    return !QDir(sandbox.path(QStringLiteral("opt/lib/ipkg")))
                .entryList({QStringLiteral(".tmp.*")}, QDir::AllEntries | QDir::Hidden)
                .isEmpty();
}

// Builds feed/hostile/NAME_VERSION_all.ipk. MAKE_DATA, shell commands run in a fresh work
// directory WORK that holds data/ and control/, fills data/ (or makes data.tar.gz itself);
// ESCAPED in it names a file beside the sandbox. CONFFILES, when given, becomes the control
// part's list. Gives the package's index stanza, with its size and SHA-256 sum, followed by
// EXTRA_FIELDS; empty when the build failed.
QByteArray buildPackage(const DeviceSandbox &sandbox, const QString &name, const QString &version,
                        const QString &makeData, const QByteArray &extraFields = {},
                        const QByteArray &conffiles = {})
{
    // The root's own directory name goes into it, so that tests running side by side with
    // different roots do not look at each other's file.
    const QString escaped = QFileInfo(sandbox.root()).fileName() + QStringLiteral("-escaped");
    // Both the work directory and the feed lie in the root but outside opt. A test therefore has
    // to build its packages before it takes a snapshot with outsideOpt(), or the build itself
    // would count as a change.
    const QString work = sandbox.path(QStringLiteral("work/") + name + '_' + version);
    const QString file = name + '_' + version + QStringLiteral("_all.ipk");
    const QString package = sandbox.path(QStringLiteral("feed/hostile/") + file);
    if (!QDir().mkpath(work) || !QDir().mkpath(QFileInfo(package).path()))
        return {};
    // With set -e a failing command ends the build. A data.tar.gz that MAKE_DATA made is kept,
    // which lets a test pack members that plain tar of data/ would not give. It is removed at the
    // end, because a second build of the same name and version works in the same directory and
    // would pack the old data again. The old package goes first too, since ar would otherwise
    // update it in place.
    const QString build =
        QStringLiteral("set -e\ncd \"$1\"\nmkdir -p data/opt control\necho escaped >escaped\n") +
        QString(makeData).replace(QStringLiteral("ESCAPED"), escaped) +
        QStringLiteral("\nprintf 'Package: %s\\nVersion: %s\\n' \"$3\" \"$4\" >control/control\n"
                       "if [ -n \"$5\" ]; then printf '%s\\n' \"$5\" >control/conffiles; fi\n"
                       "tar -czf control.tar.gz -C control . && echo 2.0 >debian-binary\n"
                       "[ -f data.tar.gz ] || tar -czf data.tar.gz -C data .\n"
                       "rm -f \"$2\" && ar rc \"$2\" debian-binary control.tar.gz data.tar.gz\n"
                       "rm -f data.tar.gz\n");
    // The word "sh" after the script becomes $0, so the work directory is $1, the package $2, the
    // name $3, the version $4 and the configuration file list $5. Passed as arguments, they need
    // no quoting for the shell.
    const DeviceSandbox::Run built = DeviceSandbox::run(
        QStringLiteral("/bin/sh"), {QStringLiteral("-c"), build, QStringLiteral("sh"), work,
                                    package, name, version, QString::fromUtf8(conffiles)});
    // The shell's messages go to the test log, as the caller learns no more than that the stanza
    // is empty.
    if (built.exitCode != 0) {
        qWarning("%s", built.err.constData());
        return {};
    }
    const QByteArray data = sandbox.read(QStringLiteral("feed/hostile/") + file);
    // Size and sum are taken from the finished file, so the tool accepts the download unless a
    // test alters the stanza. The file name is relative to the feed's address. EXTRA_FIELDS has to
    // end each of its lines with a newline, because the next stanza or field is appended directly.
    return "Package: " + name.toUtf8() + "\nVersion: " + version.toUtf8() +
           "\nArchitecture: all\nFilename: " + file.toUtf8() +
           "\nSize: " + QByteArray::number(data.size()) +
           "\nSHA256sum: " + QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex() +
           '\n' + extraFields;
}

// Every path of the sandbox outside ROOT/opt with what it holds (a link's target, a file's
// contents): what no command of the tool may change.
QMap<QString, QByteArray> outsideOpt(const DeviceSandbox &sandbox)
{
    QMap<QString, QByteArray> result;
    const QDir root(sandbox.root());
    // System is needed for links whose target does not exist, which Qt leaves out otherwise. Links
    // are listed but not entered, as FollowSymlinks is not set, so a link to a directory cannot
    // lead the walk back into opt or out of the root.
    QDirIterator it(sandbox.root(),
                    QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = root.relativeFilePath(path);
        // The slash matters: a name that merely begins with the letters opt, such as "optional",
        // stays in the snapshot.
        if (relative == QLatin1String("opt") || relative.startsWith(QLatin1String("opt/")))
            continue;
        const QFileInfo info = it.fileInfo();
        // Asked before isFile(), which looks through a link at its target. In the other order a
        // file replaced by a link to an equal file would pass as unchanged.
        if (info.isSymLink())
            result.insert(relative, "-> " + info.symLinkTarget().toUtf8());
        else if (info.isFile())
            result.insert(relative, sandbox.read(relative));
        else
            result.insert(relative, "dir");
    }
    return result;
}

// Runs shell commands in the sandbox's root.
bool inRoot(const DeviceSandbox &sandbox, const QString &commands)
{
    // Rows of a table that need no preparation pass an empty string.
    if (commands.isEmpty())
        return true;
    // The root is handed over as $1 and entered first, so commands can use paths relative to it.
    // With set -e a preparation that fails halfway is reported and does not leave a test running
    // on half of its setup.
    const DeviceSandbox::Run run =
        DeviceSandbox::run(QStringLiteral("/bin/sh"),
                           {QStringLiteral("-c"), QStringLiteral("set -e\ncd \"$1\"\n") + commands,
                            QStringLiteral("sh"), sandbox.root()});
    if (run.exitCode != 0)
        qWarning("%s", run.err.constData());
    return run.exitCode == 0;
}

// The status file's records, NAME -> VERSION; a record without a name, version or status
// counts as damage and makes the map hold "" -> "".
QMap<QString, QString> statusRecords(const DeviceSandbox &sandbox)
{
    QMap<QString, QString> records;
    const QString text = QString::fromUtf8(sandbox.read(QStringLiteral("opt/lib/ipkg/status")));
    // Two newlines or more separate records, so extra blank lines between them, which appending a
    // record to the file can leave, do not count as damage.
    static const QRegularExpression blank(QStringLiteral("\n\n+"));
    for (const QString &stanza : text.split(blank, Qt::SkipEmptyParts)) {
        static const QRegularExpression package(QStringLiteral("^Package: (\\S+)$"),
                                                QRegularExpression::MultilineOption);
        static const QRegularExpression version(QStringLiteral("^Version: (\\S+)$"),
                                                QRegularExpression::MultilineOption);
        const QString name = package.match(stanza).captured(1);
        const QString ver = version.match(stanza).captured(1);
        // A second record of the same name is damage as well: two "Package: jq" stanzas leave jq
        // and the "" entry in the map. Callers test for the damage with contains(QString()), which
        // finds the "" key because null and empty strings compare equal.
        if (name.isEmpty() || ver.isEmpty() || !stanza.contains(QLatin1String("\nStatus: ")) ||
            records.contains(name))
            records.insert(QString(), QString());
        else
            records.insert(name, ver);
    }
    return records;
}

// Every path under ROOT/opt with what it holds, as outsideOpt gives it for the rest: what a
// command that fails must leave as it found it. The fill files of a test stay out.
QMap<QString, QByteArray> insideOpt(const DeviceSandbox &sandbox)
{
    QMap<QString, QByteArray> result;
    const QDir root(sandbox.root());
    // Starts below opt, but the keys are relative to the root, so they read "opt/bin/nano" and can
    // be set against the paths used elsewhere in the tests.
    QDirIterator it(sandbox.path(QStringLiteral("opt")),
                    QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = root.relativeFilePath(path);
        const QFileInfo info = it.fileInfo();
        // The fill of SmallDisk is test equipment. It may be megabytes of zeros, and it says
        // nothing about what the tool did.
        if (info.fileName() == QLatin1String("fill"))
            continue;
        if (info.isSymLink())
            result.insert(relative, "-> " + info.symLinkTarget().toUtf8());
        else if (info.isFile())
            result.insert(relative, sandbox.read(relative));
        else
            result.insert(relative, "dir");
    }
    return result;
}

// A small tmpfs mounted on ROOT/RELATIVE for the life of the object, holding what the
// directory held before; FREE bytes are left free in it by a file "fill". Mounting needs
// root: error() says why it did not work.
class SmallDisk
{
public:
    SmallDisk(const DeviceSandbox &sandbox, const QString &relative, int sizeKiB, qint64 free)
        : m_dir(sandbox.path(relative))
    {
        // A mount hides what the directory held. The contents therefore wait under a neighbouring
        // name and are copied onto the small disk once it is there.
        const QString aside = m_dir + QStringLiteral(".aside");
        // The first mkpath is for a mount point that does not exist yet, such as opt/share/zroll,
        // so that the rename has something to move. The second makes the empty directory to mount
        // on.
        if (!QDir().mkpath(m_dir) || !QDir().rename(m_dir, aside) || !QDir().mkpath(m_dir)) {
            m_error = QStringLiteral("cannot prepare ") + m_dir;
            return;
        }
        const DeviceSandbox::Run mounted = DeviceSandbox::run(
            QStringLiteral("mount"),
            {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
             QStringLiteral("size=%1k").arg(sizeKiB), QStringLiteral("tmpfs"), m_dir});
        // A mount command that could not be started has no meaningful exit code, so a normal exit
        // is asked for as well.
        m_mounted = mounted.exitStatus == QProcess::NormalExit && mounted.exitCode == 0;
        // Runs whether or not the mount worked: without a mount it puts the contents back into the
        // plain directory. The "/." takes dot files along, -a keeps owners and modes, and the copy
        // aside is deleted only after it was copied in full.
        const DeviceSandbox::Run moved = DeviceSandbox::run(
            QStringLiteral("/bin/sh"),
            {QStringLiteral("-c"), QStringLiteral("cp -a \"$1\"/. \"$2\"/ && rm -rf \"$1\""),
             QStringLiteral("sh"), aside, m_dir});
        if (!m_mounted) {
            m_error = QStringLiteral("cannot mount a tmpfs (this needs root): ") +
                      QString::fromUtf8(mounted.err).trimmed();
            return;
        }
        if (moved.exitCode != 0) {
            m_error = QStringLiteral("cannot fill the tmpfs: ") + QString::fromUtf8(moved.err);
            return;
        }
        // The fill: all that is free now but FREE bytes, measured; with FREE 0, until the
        // tmpfs takes no more. A negative FREE leaves it as it is.
        if (free < 0)
            return;
        // With 8,000,000 bytes available and 1,048,576 to stay free, 6,951,424 zeros are written.
        // The available space is read after the contents were copied back, so it already accounts
        // for them. A disk with less space than FREE gives a negative number, which becomes 0
        // below.
        const qint64 fill = QStorageInfo(m_dir).bytesAvailable() - free;
        // For FREE 0 the measured amount may not use up the last block, so cat goes on until a
        // write fails. That failure is the goal, hence the exit 0 after it; only a failing head
        // counts as an error.
        const DeviceSandbox::Run filled = DeviceSandbox::run(
            QStringLiteral("/bin/sh"),
            {QStringLiteral("-c"),
             QStringLiteral("head -c \"$2\" /dev/zero >\"$1/fill\" || exit 1\n"
                            "[ \"$3\" -gt 0 ] || cat /dev/zero >>\"$1/fill\" 2>/dev/null\n"
                            "exit 0"),
             QStringLiteral("sh"), m_dir, QString::number(qMax<qint64>(fill, 0)),
             QString::number(free)});
        if (filled.exitCode != 0)
            m_error = QStringLiteral("cannot fill the tmpfs: ") + QString::fromUtf8(filled.err);
    }
    ~SmallDisk()
    {
        // Whatever the command wrote to the small disk is gone after this, so a test has to finish
        // its checks while the object lives. Declared after the sandbox, the object is destroyed
        // before it, and the mount is released while the root is still in use.
        if (m_mounted)
            DeviceSandbox::run(QStringLiteral("umount"), {m_dir});
    }
    // A copy would unmount the same directory a second time.
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    QString error() const { return m_error; }

private:
    QString m_dir;
    // Empty when the disk is ready for use. The test looks for "cannot mount" in it to tell a
    // machine that forbids mounting from a preparation that went wrong.
    QString m_error;
    // Set before the copying and filling, so that the destructor unmounts even when one of those
    // steps fails.
    bool m_mounted = false;
};

// The tool run by the user "nobody", which cannot read what only root may: the tests run as
// root here, and root reads every file whatever its mode. Empty when that is impossible.
QStringList asNobody()
{
    if (::geteuid() != 0 || QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
        return {};
    // A prefix for a command line: the caller runs the first entry as the program and puts the
    // rest before the tool's own path. The supplementary groups are dropped because one of root's
    // groups could still give the right to read a file.
    return {QStringLiteral("setpriv"), QStringLiteral("--reuid=nobody"),
            QStringLiteral("--regid=nogroup"), QStringLiteral("--clear-groups")};
}
} // namespace

// With no further arguments the braces stay empty and the sandbox takes its defaults, in which the
// tool is installed and ready to run.
#define MAKE_SANDBOX(name, ...)                                                                    \
    const DeviceSandbox name{__VA_ARGS__};                                                         \
    QVERIFY2(name.isValid(), qPrintable(name.error()))

// Qt Test runs the private slots. One that ends in _data is no test itself; it fills the table for
// the slot of the same name without the ending, which then runs once per row. The class has no
// members, so no test depends on another and a single one can be run by name.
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
    void removeDeletesNothingThroughLinks();
    void fileOfAnotherPackageIsRefused_data();
    void fileOfAnotherPackageIsRefused();
    void removeKeepsFilesThatAnotherPackageLists();
    void concurrentInstallsLoseNoRecord();
    void secondCommandWaitsForTheLock_data();
    void secondCommandWaitsForTheLock();
    void killedInstallLeavesConsistentDatabase();
    void oversizedPackageIsRefused_data();
    void oversizedPackageIsRefused();
    void controlCharactersBecomeSpaces_data();
    void controlCharactersBecomeSpaces();
    void changedConfigurationFileQuestion_data();
    void changedConfigurationFileQuestion();
    void didNothingIsSaid_data();
    void didNothingIsSaid();
    void longListArrivesInChunksThatSplitLines();
    void toolOutsideOptBinRefusesToRun();
    void inputsOfAnySizePassThroughFiles_data();
    void inputsOfAnySizePassThroughFiles();
    void unreadableSourcesOrListsFail_data();
    void unreadableSourcesOrListsFail();
    void failedStepLeavesRootAsItWas_data();
    void failedStepLeavesRootAsItWas();
    void maintainerScriptsRunAsTheClassicToolRunsThem_data();
    void maintainerScriptsRunAsTheClassicToolRunsThem();
    void longDependencyChainInstallsInOneCommand();
};

void tst_Ipkg::updateFetchesEveryConfiguredSource_data()
{
    // The %1 is left open here, because the feed's address depends on the sandbox, which the test
    // makes later for each row.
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
    // The sandbox comes with a fetched list. Unless it is removed, the comparison at the end would
    // pass even if the update wrote nothing.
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
    // The database holds the index unpacked in both cases, so the plain file of the feed is the
    // reference for the compressed source too.
    QCOMPARE(sandbox.read(list), sandbox.read(QStringLiteral("feed/main/Packages")));
    QVERIFY(!sandbox.exists(QStringLiteral("opt/lib/ipkg/lists/testing")));
}

void tst_Ipkg::updateReportsUnreachableSource()
{
    MAKE_SANDBOX(sandbox);
    // A file address that does not exist fails at once and without a network, so the test gives
    // the same result on any machine.
    QVERIFY(sandbox.write(QStringLiteral("opt/etc/ipkg/gone.conf"),
                          "src/gz gone file:///nonexistent/feed\n"));

    const DeviceSandbox::Run run = sandbox.ipkg({QStringLiteral("update")});

    const QStringList lines = run.lines();
    // A source that cannot be reached makes the whole command fail, although the other source was
    // handled. A refusal, in contrast, closes with the completion line.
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
    // The list is line based, so a description that continues over several lines may show no more
    // than its first.
    QTest::addRow("first line of a multi-line description")
        << QStringLiteral("folio - 2.3.1-r0 - book reader for PDF, EPUB, DjVu and CHM files");
    // The separator and its trailing space stay when there is nothing to follow them. Code that
    // splits such a line at " - " still finds the version.
    QTest::addRow("no description") << QStringLiteral("quiet - 0.1-r0 - ");
}

void tst_Ipkg::listShowsPackageLines()
{
    QFETCH(QString, line);
    MAKE_SANDBOX(sandbox);
    // A source of its own, as the demo feed need not hold a package without a description.
    QVERIFY(addSource(
        sandbox, QStringLiteral("extra"),
        "Package: quiet\nVersion: 0.1-r0\nArchitecture: all\nFilename: quiet_0.1-r0_all.ipk\n"));

    const DeviceSandbox::Run run = sandbox.ipkg({QStringLiteral("list")});

    QStringList lines = run.lines();
    // Takes the closing line off, so that everything left can be held to the form of a package
    // line.
    QCOMPARE(lines.takeLast(), completionLine);
    QVERIFY2(lines.contains(line), qPrintable(line));
    // Every line a package line: the demo feed's packages and the extra one, each once.
    static const QRegularExpression packageLine(QStringLiteral("^[a-z0-9][a-z0-9.+-]* - [^ ]+ - "));
    for (const QString &each : std::as_const(lines))
        QVERIFY2(packageLine.match(each).hasMatch(), qPrintable(each));
    // The first stanza of the file has no newline before it and is missed by the count; one more
    // is for it, and one for "quiet". A feed of three packages counts 2 and should give 2 + 2 = 4
    // lines. Installed packages that the feed also holds must not add lines of their own.
    QCOMPARE(lines.size(),
             sandbox.read(QStringLiteral("feed/main/Packages")).count("\nPackage: ") + 2);
    // The call returns how many entries it took out, so 0 means that no line came twice.
    QCOMPARE(lines.removeDuplicates(), 0);
}

void tst_Ipkg::listInstalledShowsInstalledPackages()
{
    MAKE_SANDBOX(sandbox);

    const DeviceSandbox::Run run = sandbox.ipkg({QStringLiteral("list_installed")});

    // The whole output is compared, so the order by name and the absence of further lines are part
    // of the check.
    QCOMPARE(run.lines(), QStringList(sandboxInstalled) << completionLine);
    QCOMPARE(run.exitCode, 0);
}

void tst_Ipkg::installResolvesDependencies()
{
    MAKE_SANDBOX(sandbox);
    const QString feed = sandbox.feedUrl(QStringLiteral("main"));

    const DeviceSandbox::Run run = sandbox.ipkg({QStringLiteral("install"), QStringLiteral("jq")});

    // The dependency is downloaded and installed before the package that asked for it. Naming the
    // complete output also shows that no other line slips in between.
    QCOMPARE(run.lines(),
             QStringList({
                 QStringLiteral("Installing libonig5 (6.9.8-r0) to root..."),
                 QStringLiteral("Downloading ") + feed +
                     QStringLiteral("/libonig5_6.9.8-r0_armv5te.ipk"),
                 QStringLiteral("Installing jq (1.6-r0) to root..."),
                 QStringLiteral("Downloading ") + feed + QStringLiteral("/jq_1.6-r0_armv5te.ipk"),
                 // Neither has a postinst script, so nothing is configured.
                 completionLine,
             }));
    QCOMPARE(run.exitCode, 0);
    // The mode from the archive has to survive the unpacking; a program without its execute bit
    // would be installed but of no use.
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
    // Kept to show that the command does not so much as rewrite the record with other bytes.
    const QByteArray status = sandbox.read(QStringLiteral("opt/lib/ipkg/status"));

    const DeviceSandbox::Run run =
        sandbox.ipkg({QStringLiteral("install"), QStringLiteral("nano")});

    QCOMPARE(run.lines(),
             QStringList({QStringLiteral("Package nano (7.2-r0) installed in root is up to date."),
                          QStringLiteral("Nothing to be done"), completionLine}));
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
    // The directory belonged to htop alone, so it has to go with the last file in it. Empty
    // directories would otherwise pile up with each removal.
    QVERIFY(!sandbox.exists(QStringLiteral("opt/share/doc/htop")));
    QVERIFY(!sandbox.exists(QStringLiteral("opt/lib/ipkg/info/htop.list")));
    // What it depended on, and the directories that others use, stay.
    QVERIFY(sandbox.exists(QStringLiteral("opt/bin/nano")));
    QVERIFY(sandbox.exists(QStringLiteral("opt/lib/libncursesw6.so")));
    QStringList expected = sandboxInstalled;
    // Index 1 is htop in the sorted list above. If a package is added to the sandbox before it,
    // this number has to change as well.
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
    // htop is on its way out in the same command and so does not count as needing the library,
    // which leaves nano alone in the message. The refusal covers the whole command: htop stays
    // installed too, as the test checks for each row.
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
    // The unknown name is found before anything is downloaded or installed, so jq does not appear
    // in the root either.
    QTest::addRow("install of a known and an unknown package")
        << QStringList{QStringLiteral("install"), QStringLiteral("jq"),
                       QStringLiteral("nosuchpackage")}
        << errorLine
        << QStringList{QStringLiteral("Cannot find package nosuchpackage."),
                       QStringLiteral("Check the spelling or perhaps run 'ipkg update'")};
    // An upgrade does not install what is missing. It is reported in the error block with exit
    // code 1, but under the completion line and not the error line.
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
    // The same for each row, whichever of the two closing lines it has. The exit code thus tells a
    // refusal from a success where the closing line cannot.
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(sandbox.read(QStringLiteral("opt/lib/ipkg/status")), status);
    // Both hold for all rows: no case may install jq, not even the one that names it, and no case
    // may remove htop, although one asks for it.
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
    // Taking the SHA-256 line out of jq's stanza makes the tool fall back to the MD5 sum. This is
    // the case that shows the fallback really compares and does not just accept.
    QTest::addRow("md5 mismatch where the list has no sha256")
        << jq << QList<QByteArray>{"SHA256sum"}
        << QStringLiteral("The MD5 sum of FEED/%1 does not match the package list; package jq was "
                          "not installed.")
               .arg(jq);
    // No file is damaged here: an intact package is still refused when the list gives nothing to
    // check it by.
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
    // Just the stanza of jq is thinned out. The dependency keeps its sums, so an error can be
    // traced to the one package. Without dropped fields the list is written back as it was.
    QVERIFY(sandbox.write(list, withoutFields(sandbox.read(list), "jq", droppedFields)));
    const QByteArray status = sandbox.read(QStringLiteral("opt/lib/ipkg/status"));

    const DeviceSandbox::Run run = sandbox.ipkg({QStringLiteral("install"), QStringLiteral("jq")});

    const QStringList lines = run.lines();
    // Stands before the branch because a failed check is a refusal and closes like a success.
    QCOMPARE(closingLine(lines), completionLine);
    // A row without an error text is one where the install has to go through.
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
    // False leaves the lists with the installed versions, so that nothing newer is on offer.
    QTest::addColumn<bool>("testingSource");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("expected");

    // Two output lines in one string, so that the blocks can be joined for the upgrade of
    // everything. The split drops the empty piece that the final newline would leave.
    const QString nano = QStringLiteral("Upgrading nano on root from 7.2-r0 to 8.0-r0...\n"
                                        "Downloading TESTING/nano_8.0-r0_armv5te.ipk\n");
    const QString busybox =
        QStringLiteral("Upgrading busybox on root from 1.36.1-r0 to 1.36.1-r1...\n"
                       "Downloading TESTING/busybox_1.36.1-r1_armv5te.ipk\n");
    // The demo packages have no postinst scripts: no "Configuring" lines.
    QTest::addRow("one package by name")
        << true << QStringList{QStringLiteral("upgrade"), QStringLiteral("nano")}
        << nano.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Only the two packages with a newer version show up, busybox before nano. The other installed
    // packages get no line at all when no name was given.
    QTest::addRow("every installed package")
        << true << QStringList{QStringLiteral("upgrade")}
        << (busybox + nano).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QTest::addRow("install of an installed package with a newer version")
        << true << QStringList{QStringLiteral("install"), QStringLiteral("nano")}
        << nano.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // With nothing to upgrade, the tool says so as the classic one does.
    QTest::addRow("no newer version in the lists")
        << false << QStringList{QStringLiteral("upgrade")}
        << QStringList{QStringLiteral("Nothing to be done")};
    // With a name given the tool first says how that package stands, and then that there was
    // nothing to do.
    QTest::addRow("named package without a newer version")
        << false << QStringList{QStringLiteral("upgrade"), QStringLiteral("nano")}
        << QStringList{QStringLiteral("Package nano (7.2-r0) installed in root is up to date."),
                       QStringLiteral("Nothing to be done")};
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
    // Taken from the row's own expectation, so that the checks below work in both directions: a
    // new version has to arrive where one is promised, and the old one has to stay where none is.
    const bool nanoUpgraded =
        expected.contains(QStringLiteral("Upgrading nano on root from 7.2-r0 to 8.0-r0..."));
    // Index 4 of the installed list is the line of nano 7.2-r0.
    QVERIFY(installed.contains(
        nanoUpgraded
            ? QStringLiteral("nano - 8.0-r0 - small, friendly text editor inspired by Pico")
            : sandboxInstalled.at(4)));
    // The demo program holds its version as text. This looks at the installed file itself, in case
    // the record changed and the file did not.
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
    // An option that the tool does not know ends the command even though a valid command follows
    // it. Ignoring it could do something other than what the user asked for.
    QTest::addRow("unknown option before the command")
        << QStringList{QStringLiteral("--force"), QStringLiteral("install"), QStringLiteral("jq")};
    // This option is a valid one, as the configuration file test shows, but it does not make up
    // for the missing command.
    QTest::addRow("option without a command") << QStringList{QStringLiteral("--force-defaults")};
    // The tool spells its command list_installed. The form with a hyphen belongs to opkg and has
    // to be turned down, not quietly accepted.
    QTest::addRow("opkg's list-installed") << QStringList{QStringLiteral("list-installed")};
    QTest::addRow("opkg's list-upgradable") << QStringList{QStringLiteral("list-upgradable")};
    QTest::addRow("info without a package") << QStringList{QStringLiteral("info")};
    QTest::addRow("status of two packages")
        << QStringList{QStringLiteral("status"), QStringLiteral("nano"), QStringLiteral("htop")};
    QTest::addRow("dry run without a command") << QStringList{QStringLiteral("-noaction")};
}

void tst_Ipkg::usageErrorsGoToStandardError()
{
    QFETCH(QStringList, arguments);
    MAKE_SANDBOX(sandbox);

    const DeviceSandbox::Run run = sandbox.ipkg(arguments);

    // Nothing on standard output, so that a caller that reads package lines there does not take
    // the usage text for some.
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
    // A name that would reach the status file if it were pasted into a path below the database.
    const QString climbing = QStringLiteral("../../opt/lib/ipkg/status");
    QTest::addRow("install of an option")
        << QStringLiteral("install") << QStringLiteral("-rf") << notFound;
    QTest::addRow("install of a path") << QStringLiteral("install") << climbing << notFound;
    QTest::addRow("install of dot dot")
        << QStringLiteral("install") << QStringLiteral("..") << notFound;
    // The message then reads "Cannot find package ." with nothing before the full stop. An empty
    // argument is a name that was not found and not a missing argument, which would give the usage
    // text.
    QTest::addRow("install of an empty name") << QStringLiteral("install") << QString() << notFound;
    // Removes of such names do nothing and say so: see didNothingIsSaid.
}

void tst_Ipkg::unsafeArgumentsAreNoPackageNames()
{
    QFETCH(QString, command);
    QFETCH(QString, argument);
    QFETCH(QString, error);
    MAKE_SANDBOX(sandbox);
    const QByteArray status = sandbox.read(QStringLiteral("opt/lib/ipkg/status"));

    const DeviceSandbox::Run run = sandbox.ipkg({command, argument});

    // Compares the first error alone, because the tool adds a second line with a hint after it.
    // The value() call gives an empty string when there are no errors, and the test then fails
    // with the output shown.
    QVERIFY2(collectedErrors(run.lines()).value(0) == error.arg(argument), run.out.constData());
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(sandbox.read(QStringLiteral("opt/lib/ipkg/status")), status);
    // Asks the tool again, to show that the database can still be read and holds the same
    // packages.
    QCOMPARE(sandbox.ipkg({QStringLiteral("list_installed")}).lines(), QStringList(sandboxInstalled)
                                                                           << completionLine);
}

void tst_Ipkg::hostileIndexEntriesAreIgnored_data()
{
    QTest::addColumn<QByteArray>("stanza");
    QTest::addColumn<QString>("name");

    // The entries carry a checksum and are complete otherwise, so the one odd field is the reason
    // for ignoring them. An entry without a sum would be refused later and for another cause.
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
    // The version holds the text of the completion line. Printed as it is, it would put those
    // words into the package list, where a reader could mistake them for the end.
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
    // Searches for the bare word in whole lines, so that a shortened or rewritten form of the
    // entry is found as well.
    QVERIFY(list.filter(QStringLiteral("evil")).isEmpty());
    // The name is unknown to the install too, the same as one that no list holds. Nothing of the
    // entry is left for a later step to trip over.
    QCOMPARE(collectedErrors(install.lines()).value(0),
             QStringLiteral("Cannot find package %1.").arg(name));
    QCOMPARE(install.exitCode, 1);
}

void tst_Ipkg::packageLeavingOptIsRefused_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("makeData");
    QTest::addColumn<QString>("target");

    // BEFORE runs in the root first: what an earlier package, an earlier tool or a user left
    // there. TARGET must not exist afterwards; nothing outside /opt may change either.
    const QString crateman = QStringLiteral("usr/local/Slatebase/bin/crateman");
    QTest::addRow("file outside /opt")
        << QString()
        << QStringLiteral("mkdir -p data/etc && echo evil >data/etc/evil && tar -czf data.tar.gz "
                          "-C data ./etc")
        << QStringLiteral("etc/evil");
    // The -P keeps the dot-dot parts in the member's name, which tar would otherwise strip when it
    // packs.
    QTest::addRow("member climbing out of the root")
        << QString()
        << QStringLiteral(
               "mkdir -p data/opt && (cd data && tar -czPf ../data.tar.gz ./opt/../../escaped)")
        << QStringLiteral("../ESCAPED");
    QTest::addRow("absolute symbolic link")
        << QString()
        << QStringLiteral("mkdir -p data/opt/bin && ln -s /etc/passwd data/opt/bin/evil && tar "
                          "-czf data.tar.gz -C data ./opt")
        << QStringLiteral("opt/bin/evil");
    // From opt/bin the first step up gives opt, the second the root, and the third the directory
    // beside it.
    QTest::addRow("symbolic link climbing out of the root")
        << QString()
        << QStringLiteral("mkdir -p data/opt/bin && ln -s ../../../ESCAPED data/opt/bin/evil && "
                          "tar -czf data.tar.gz -C data ./opt")
        << QStringLiteral("opt/bin/evil");
    // Two steps up from opt/share end in the root itself, so this link never climbs out of the
    // root. It is refused for leaving /opt.
    QTest::addRow("link leaving /opt but not the root")
        << QString()
        << QStringLiteral("mkdir -p data/opt/share && ln -s ../../%1 data/opt/share/evil")
               .arg(crateman)
        << QStringLiteral("opt/share/evil");
    // Followed part by part from opt/share: .. is opt, opt is opt/opt, the next .. is opt again,
    // and the last .. is the root, from where it goes to etc. Counting just the leading dot-dot
    // would find one step and let the link pass.
    QTest::addRow("link whose dot-dot chain leaves /opt")
        << QString()
        << QStringLiteral("mkdir -p data/opt/share && ln -s ../opt/../../etc data/opt/share/evil")
        << QStringLiteral("opt/share/evil");
    // As text, opt/up/.. is opt again and looks harmless. But up is a link to ".", so it already
    // stands for opt, and the dot-dot after it leads to the root. The tool has to resolve links
    // while it follows the path.
    QTest::addRow("link leading through another link of the package")
        << QString()
        << QStringLiteral("ln -s . data/opt/up && mkdir -p data/opt/share && "
                          "ln -s ../up/.. data/opt/share/evil")
        << QStringLiteral("opt/share/evil");
    // The link and a file below it under the link's name are put into one archive. Members cannot
    // be added to a compressed archive, so it is built plain and compressed last. The target lies
    // within /opt here, and the package is refused nevertheless.
    QTest::addRow("file below a link of the package")
        << QString()
        << QStringLiteral("mkdir -p data/opt/share t/opt/l && ln -s share data/opt/l && "
                          "echo evil >t/opt/l/evil && tar -cf d.tar -C data ./opt && "
                          "tar -rf d.tar -C t ./opt/l/evil && gzip -c d.tar >data.tar.gz")
        << QStringLiteral("opt/share/evil");
    // The package itself holds no link at all, just a directory and a file. What is already in the
    // root turns the path outwards, so looking at the archive alone is not enough. TARGET is empty
    // because the path named evil exists before the install.
    QTest::addRow("file through a link that an earlier package made")
        << QStringLiteral("mkdir -p opt/share && ln -s ../../%1 opt/share/evil").arg(crateman)
        << QStringLiteral("mkdir -p data/opt/share/evil && echo evil >data/opt/share/evil/get_opkg")
        << QString();
    // The same path as in the case with both links in one package, but here up is found in the
    // root and not in the archive.
    QTest::addRow("link through a link that an earlier package made")
        << QStringLiteral("ln -s . opt/up")
        << QStringLiteral("mkdir -p data/opt/share && ln -s ../up/.. data/opt/share/evil")
        << QStringLiteral("opt/share/evil");
    // From opt/share/doc the three steps up end in the root, so the link points at its etc
    // directory. The directory of an installed package was exchanged after the install, which
    // means that an earlier check of that path proves nothing for this one.
    QTest::addRow("directory replaced by a link between two installs")
        << QStringLiteral("mkdir -p etc && rm -rf opt/share/doc/htop && "
                          "ln -s ../../../etc opt/share/doc/htop")
        << QStringLiteral("mkdir -p data/opt/share/doc/htop && echo evil "
                          ">data/opt/share/doc/htop/shadow")
        << QStringLiteral("etc/shadow");
    // No file is involved: creating a directory on the far side of a link already counts as a
    // change outside /opt.
    QTest::addRow("directory made through a link")
        << QStringLiteral("mkdir -p etc && ln -s ../etc opt/etcetera")
        << QStringLiteral("mkdir -p data/opt/etcetera/profile.d")
        << QStringLiteral("etc/profile.d");
}

void tst_Ipkg::packageLeavingOptIsRefused()
{
    QFETCH(QString, before);
    QFETCH(QString, makeData);
    QFETCH(QString, target);
    MAKE_SANDBOX(sandbox);
    // Has to be formed in the same way as in buildPackage(), which puts this name into the links
    // it makes.
    const QString escaped = QFileInfo(sandbox.root()).fileName() + QStringLiteral("-escaped");
    const QByteArray stanza =
        buildPackage(sandbox, QStringLiteral("evil"), QStringLiteral("1.0-r0"), makeData);
    QVERIFY(!stanza.isEmpty());
    QVERIFY(addSource(sandbox, QStringLiteral("hostile"), stanza));
    // Runs after the build and before the snapshot. The links that it plants belong to the state
    // that the command finds, and they must not show up as a change.
    QVERIFY(inRoot(sandbox, before));
    const QMap<QString, QByteArray> outside = outsideOpt(sandbox);
    const QByteArray status = sandbox.read(QStringLiteral("opt/lib/ipkg/status"));

    const DeviceSandbox::Run run =
        sandbox.ipkg({QStringLiteral("install"), QStringLiteral("evil")});

    const QStringList lines = run.lines();
    QCOMPARE(closingLine(lines), completionLine);
    QCOMPARE(collectedErrors(lines),
             QStringList({QStringLiteral(
                 "Package evil holds files that would land outside /opt; it was not installed.")}));
    QCOMPARE(run.exitCode, 1);
    // The other direction is covered by the snapshot; this names the file that would appear if the
    // check failed, inside /opt or beside the root, where the snapshot does not look.
    if (!target.isEmpty())
        QVERIFY(!sandbox.exists(QString(target).replace(QStringLiteral("ESCAPED"), escaped)));
    QCOMPARE(outsideOpt(sandbox), outside);
    QCOMPARE(sandbox.read(QStringLiteral("opt/lib/ipkg/status")), status);
    QVERIFY(!leftWorkFiles(sandbox));
}

void tst_Ipkg::removeDeletesNothingThroughLinks()
{
    MAKE_SANDBOX(sandbox);
    // htop's documentation directory now leads out of /opt, to a file of the same name.
    QVERIFY(inRoot(sandbox, QStringLiteral("mkdir -p keep && echo mine >keep/README && "
                                           "rm -rf opt/share/doc/htop && "
                                           "ln -s ../../../keep opt/share/doc/htop")));
    // Taken with keep/README in it. If the tool followed the link to delete the documentation,
    // that file would be missing from the second snapshot.
    const QMap<QString, QByteArray> outside = outsideOpt(sandbox);

    const DeviceSandbox::Run run = sandbox.ipkg({QStringLiteral("remove"), QStringLiteral("htop")});

    QCOMPARE(collectedErrors(run.lines()),
             QStringList({QStringLiteral("Package htop has files behind a symbolic link that "
                                         "leaves /opt; it was not removed.")}));
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(outsideOpt(sandbox), outside);
    // The refusal comes before the first deletion, so files of htop that could have been removed
    // are still there, and so is its record.
    QVERIFY(sandbox.exists(QStringLiteral("opt/bin/htop")));
    QVERIFY(statusRecords(sandbox).contains(QStringLiteral("htop")));
}

void tst_Ipkg::fileOfAnotherPackageIsRefused_data()
{
    QTest::addColumn<QString>("makeData");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("owner");

    QTest::addRow("file of an installed package")
        << QStringLiteral("mkdir -p data/opt/bin && echo evil >data/opt/bin/nano")
        << QStringLiteral("/opt/bin/nano") << QStringLiteral("nano");
    // The tool is not among the installed packages and no record claims its program. It has to
    // protect its own file by name, and it reports itself as the owner.
    QTest::addRow("the package tool")
        << QStringLiteral("mkdir -p data/opt/bin && echo evil >data/opt/bin/ipkg")
        << QStringLiteral("/opt/bin/ipkg") << QStringLiteral("ipkg");
    // The same for the database. A package that brought its own status file would otherwise
    // replace the records of all the others.
    QTest::addRow("the package database")
        << QStringLiteral("mkdir -p data/opt/lib/ipkg && echo evil >data/opt/lib/ipkg/status")
        << QStringLiteral("/opt/lib/ipkg/status") << QStringLiteral("ipkg");
}

void tst_Ipkg::fileOfAnotherPackageIsRefused()
{
    QFETCH(QString, makeData);
    QFETCH(QString, file);
    QFETCH(QString, owner);
    MAKE_SANDBOX(sandbox);
    const QByteArray stanza =
        buildPackage(sandbox, QStringLiteral("evil"), QStringLiteral("1.0-r0"), makeData);
    QVERIFY(!stanza.isEmpty());
    QVERIFY(addSource(sandbox, QStringLiteral("hostile"), stanza));
    // The paths in the table start with a slash, as the tool prints them. The sandbox wants them
    // relative to its root, so the first character is cut off.
    const QByteArray before = sandbox.read(file.mid(1));
    const QByteArray status = sandbox.read(QStringLiteral("opt/lib/ipkg/status"));

    const DeviceSandbox::Run run =
        sandbox.ipkg({QStringLiteral("install"), QStringLiteral("evil")});

    QCOMPARE(collectedErrors(run.lines()),
             QStringList({QStringLiteral("Package evil wants to install file %1, but that file is "
                                         "already provided by package %2; it was not installed.")
                              .arg(file, owner)}));
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(sandbox.read(file.mid(1)), before);
    QCOMPARE(sandbox.read(QStringLiteral("opt/lib/ipkg/status")), status);
    QVERIFY(!leftWorkFiles(sandbox));
}

void tst_Ipkg::removeKeepsFilesThatAnotherPackageLists()
{
    MAKE_SANDBOX(sandbox);
    // A database from before file ownership was checked: htop's list claims nano's program.
    const QString list = QStringLiteral("opt/lib/ipkg/info/htop.list");
    // File lists hold one absolute path per line, seen from the root, hence the leading slash and
    // the newline.
    QVERIFY(sandbox.write(list, sandbox.read(list) + "/opt/bin/nano\n"));

    const DeviceSandbox::Run run = sandbox.ipkg({QStringLiteral("remove"), QStringLiteral("htop")});

    // The shared file is skipped without a word: the removal counts as a full success and reports
    // no error.
    QCOMPARE(run.lines(),
             QStringList({QStringLiteral("Removing package htop from root..."), completionLine}));
    QVERIFY(!sandbox.exists(QStringLiteral("opt/bin/htop")));
    QVERIFY(sandbox.exists(QStringLiteral("opt/bin/nano")));
}

void tst_Ipkg::concurrentInstallsLoseNoRecord()
{
    MAKE_SANDBOX(sandbox);
    // Twenty pairs of installs started together on one root, each pair undone before the next.
    const QStringList names = {QStringLiteral("antiword"), QStringLiteral("at"),
                               QStringLiteral("barcode"),  QStringLiteral("catdoc"),
                               QStringLiteral("cpio"),     QStringLiteral("dc"),
                               QStringLiteral("devmem2"),  QStringLiteral("ed"),
                               QStringLiteral("evtest"),   QStringLiteral("fbset")};
    const QString ipkg = sandbox.path(QStringLiteral("opt/bin/ipkg"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Each run takes well under a second; a busy machine may need longer than the default.
    environment.insert(QStringLiteral("IPKG_LOCK_WAIT"), QStringLiteral("60"));
    for (int pair = 0; pair < 20; ++pair) {
        const QString first = names.at(pair % names.size());
        // Pairs each name with its neighbour in the first ten rounds and with the one after that
        // in the next ten. Pair 0 takes 0 and 1, pair 10 takes 0 and 2, pair 19 takes 9 and 1. The
        // distance is 1 or 2, so the two names of a pair differ.
        const QString second = names.at((pair + 1 + pair / names.size()) % names.size());
        QProcess a;
        QProcess b;
        for (QProcess *process : {&a, &b}) {
            process->setProcessEnvironment(environment);
            // Every other pair tries the lock directory.
            if (pair % 2) {
                QProcessEnvironment variant = environment;
                // Makes the tool do without flock and use the lock directory instead. Both
                // processes of a pair need the same setting, or they would take different locks
                // and not see each other.
                variant.insert(QStringLiteral("IPKG_LOCK_NO_FLOCK"), QStringLiteral("1"));
                process->setProcessEnvironment(variant);
            }
        }
        a.start(ipkg, {QStringLiteral("install"), first});
        b.start(ipkg, {QStringLiteral("install"), second});
        // Longer than the lock wait of 60 seconds, so that the tool gives up before the test does
        // and its own message can be seen.
        QVERIFY(a.waitForFinished(120000) && b.waitForFinished(120000));
        for (QProcess *process : {&a, &b}) {
            const QByteArray out = process->readAllStandardOutput();
            // The closing line alone would not do, because a refusal ends with it too when it has
            // no error block after it on this stream.
            QVERIFY2(process->exitCode() == 0 && out.endsWith("Successfully terminated.\n"),
                     out.constData());
        }
        const QMap<QString, QString> records = statusRecords(sandbox);
        // The status file is rewritten by both commands. If they read it at the same time, the
        // later writer would drop the record of the other; the missing name then shows here.
        QVERIFY2(records.contains(first) && records.contains(second),
                 qPrintable(QStringLiteral("pair %1: %2, %3").arg(pair).arg(first, second)));
        QVERIFY(!records.contains(QString()));
        // Puts the root back, so that each pair really installs. With the names used again from
        // the eleventh pair on, the installs would otherwise find nothing to do.
        QCOMPARE(sandbox.ipkg({QStringLiteral("remove"), first, second}).exitCode, 0);
    }
    QVERIFY(!leftWorkFiles(sandbox));
}

void tst_Ipkg::secondCommandWaitsForTheLock_data()
{
    QTest::addColumn<bool>("withFlock");
    // False stands for a command that ended without removing its lock directory. A flock needs no
    // such case, since the system releases it when its holder is gone.
    QTest::addColumn<bool>("holderRunning");

    QTest::addRow("flock held by a running command") << true << true;
    QTest::addRow("lock directory of a running command") << false << true;
    QTest::addRow("lock directory of a command that died") << false << false;
}

void tst_Ipkg::secondCommandWaitsForTheLock()
{
    QFETCH(bool, withFlock);
    QFETCH(bool, holderRunning);
    MAKE_SANDBOX(sandbox);
    const QString lockFile = sandbox.path(QStringLiteral("opt/lib/ipkg/lock"));
    QProcess holder;
    if (withFlock) {
        holder.start(QStringLiteral("flock"),
                     {lockFile, QStringLiteral("sleep"), QStringLiteral("600")});
        QVERIFY(holder.waitForStarted());
        // That the process has started does not mean that it has the lock. The loop tries to take
        // the lock without waiting, until that fails; from then on the holder has it.
        QTRY_VERIFY(QProcess::execute(QStringLiteral("flock"), {QStringLiteral("-n"), lockFile,
                                                                QStringLiteral("true")}) != 0);
    } else {
        holder.start(QStringLiteral("sleep"),
                     {holderRunning ? QStringLiteral("600") : QStringLiteral("0")});
        QVERIFY(holder.waitForStarted());
        // Has to be read before waiting for the end, because QProcess reports 0 for a process that
        // has finished.
        const QByteArray pid = QByteArray::number(holder.processId());
        if (!holderRunning)
            QVERIFY(holder.waitForFinished());
        // Builds the lock directory in the form in which the tool leaves it, with the holder's
        // process number in a file. The tool can then tell from the number whether the holder
        // still runs.
        QVERIFY(sandbox.write(QStringLiteral("opt/lib/ipkg/lock.d/pid"), pid + '\n'));
    }
    // Keeps the rows with a running holder short: the command gives up after one second of
    // waiting.
    QStringList variables{QStringLiteral("IPKG_LOCK_WAIT=1")};
    if (!withFlock)
        variables << QStringLiteral("IPKG_LOCK_NO_FLOCK=1");

    const DeviceSandbox::Run run =
        sandbox.ipkg({QStringLiteral("install"), QStringLiteral("jq")}, {}, variables);

    // Done before the checks, since a failing one returns from the test at once and would skip it.
    holder.kill();
    holder.waitForFinished();
    // A lock of a dead process has to be taken over within the same short wait. The directory is
    // gone afterwards, so the next command does not meet it again.
    if (!holderRunning) {
        QCOMPARE(run.lines().value(run.lines().size() - 1), completionLine);
        QCOMPARE(run.exitCode, 0);
        QVERIFY(sandbox.exists(QStringLiteral("opt/bin/jq")));
        QVERIFY(!sandbox.exists(QStringLiteral("opt/lib/ipkg/lock.d")));
        return;
    }
    QCOMPARE(closingLine(run.lines()), errorLine);
    QCOMPARE(collectedErrors(run.lines()),
             QStringList({QStringLiteral("Could not lock %1: another ipkg command is running. Try "
                                         "again when it has finished.")
                              .arg(sandbox.path(QStringLiteral("opt/lib/ipkg")))}));
    QCOMPARE(run.exitCode, 1);
    QVERIFY(!sandbox.exists(QStringLiteral("opt/bin/jq")));
}

void tst_Ipkg::killedInstallLeavesConsistentDatabase()
{
    MAKE_SANDBOX(sandbox);
    const QStringList install{QStringLiteral("install"), QStringLiteral("jq")};
    const QStringList undo{QStringLiteral("remove"), QStringLiteral("jq"),
                           QStringLiteral("libonig5")};
    // How long an install takes here, so that the kills spread over the whole of one.
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(sandbox.ipkg(install).exitCode, 0);
    // At least 20 ms, so that a tenth of it is still a few milliseconds and the kills fall at
    // different moments on a very fast machine.
    const qint64 duration = qMax<qint64>(timer.elapsed(), 20);
    QCOMPARE(sandbox.ipkg(undo).exitCode, 0);

    // A fixed seed gives the same sequence of random shares on each run; the delays still vary
    // with the measured duration.
    QRandomGenerator random(11);
    for (int trial = 0; trial < 10; ++trial) {
        // Every other trial with the lock directory, which the killed run leaves behind.
        const QStringList variables =
            trial % 2 ? QStringList{QStringLiteral("IPKG_LOCK_NO_FLOCK=1")} : QStringList{};
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Splits at the first equals sign, so a value may contain further ones.
        for (const QString &variable : variables)
            environment.insert(variable.section('=', 0, 0), variable.section('=', 1));
        process.setProcessEnvironment(environment);
        // In a session of its own, so that the kill reaches every process of the run at once.
        process.start(QStringLiteral("setsid"),
                      QStringList{sandbox.path(QStringLiteral("opt/bin/ipkg"))} + install);
        QVERIFY(process.waitForStarted());
        const pid_t pid = pid_t(process.processId());
        // A process number of 0 would turn the kill below into one of the test's own process
        // group.
        QVERIFY(pid > 0);
        // Each trial has its own tenth of the duration and falls at random within it. With 200 ms,
        // trial 3 waits 60 ms and up to 20 more, so between 60 and 80.
        const int delay = int(duration * trial / 10 + random.bounded(int(duration / 10) + 1));
        QTest::qWait(delay); // the point of the kill, not a wait for anything
        // The session is still there when the run has ended, until the process is reaped.
        ::kill(-pid, SIGKILL);
        process.waitForFinished();
        QCOMPARE(process.state(), QProcess::NotRunning);

        // Read before any other command of the tool runs, so that this is what the kill left and
        // not what a later run has repaired.
        const QMap<QString, QString> records = statusRecords(sandbox);
        QVERIFY2(!records.contains(QString()), qPrintable(QStringLiteral("trial %1").arg(trial)));
        // A record promises that the package can be removed again, and that needs its file list.
        // The list must therefore be in place before the record is written.
        for (auto it = records.cbegin(); it != records.cend(); ++it)
            QVERIFY2(sandbox.exists(QStringLiteral("opt/lib/ipkg/info/%1.list").arg(it.key())),
                     qPrintable(it.key()));
        // The reverse is not asked for: files without a record may remain after a kill, and the
        // next install has to cope with them.
        if (records.contains(QStringLiteral("jq")))
            QVERIFY(sandbox.exists(QStringLiteral("opt/bin/jq")));
        // The same command once more, without any cleaning up in between. It meets the dead run's
        // work files and, in every other trial, its lock directory, with the setting that makes it
        // look there.
        const DeviceSandbox::Run again = sandbox.ipkg(install, {}, variables);
        QVERIFY2(again.exitCode == 0 &&
                     again.lines().value(again.lines().size() - 1) == completionLine,
                 again.out.constData());
        QVERIFY(statusRecords(sandbox).contains(QStringLiteral("jq")));
        // Includes the work files of the killed run, which had no chance to delete them itself;
        // the run after it has to.
        QVERIFY(!leftWorkFiles(sandbox));
        QCOMPARE(sandbox.ipkg(undo, {}, variables).exitCode, 0);
    }
}

void tst_Ipkg::oversizedPackageIsRefused_data()
{
    QTest::addColumn<QByteArray>("fields");
    // When set, it replaces the true size in the stanza; empty leaves the true one.
    QTest::addColumn<QByteArray>("size");
    QTest::addColumn<QString>("error");

    const QString tooBig = QStringLiteral(
        "Package big unpacks to more than its package list allows; it was not installed.");
    // The value is not in bytes: 30000 in the last row admits the 24,000,000 bytes of data, and
    // 100 does not.
    QTest::addRow("unpacked data beyond its Installed-Size")
        << QByteArray("Installed-Size: 100\n") << QByteArray() << tooBig;
    // Without the field there is still a limit, drawn from the size of the package itself. Leaving
    // the field out is therefore no way around it.
    QTest::addRow("no Installed-Size: bounded by the package's size")
        << QByteArray() << QByteArray() << tooBig;
    // The allowance for the unpacked data is large enough here, so the refusal comes from the
    // download being longer than the 100 bytes in the list. It has its own message.
    QTest::addRow("package larger than the list says")
        << QByteArray("Installed-Size: 30000\n") << QByteArray("100")
        << QStringLiteral("The size of FEED/big_1.0-r0_all.ipk does not match the package list; "
                          "package big was not installed.");
    QTest::addRow("within its Installed-Size")
        << QByteArray("Installed-Size: 30000\n") << QByteArray() << QString();
}

void tst_Ipkg::oversizedPackageIsRefused()
{
    QFETCH(QByteArray, fields);
    QFETCH(QByteArray, size);
    QFETCH(QString, error);
    MAKE_SANDBOX(sandbox);
    // 24 MB of zeros that compress to a few kB.
    QByteArray stanza = buildPackage(
        sandbox, QStringLiteral("big"), QStringLiteral("1.0-r0"),
        QStringLiteral(
            "mkdir -p data/opt/share && head -c 24000000 /dev/zero >data/opt/share/zeros"),
        fields);
    QVERIFY(!stanza.isEmpty());
    // The newline before "Size" keeps the pattern away from the Installed-Size line. The checksum
    // stays right, so the size is the one thing that does not fit.
    if (!size.isEmpty())
        stanza = QString::fromUtf8(stanza)
                     .replace(QRegularExpression(QStringLiteral("\nSize: [0-9]+\n")),
                              QStringLiteral("\nSize: ") + QString::fromUtf8(size) + '\n')
                     .toUtf8();
    QVERIFY(addSource(sandbox, QStringLiteral("hostile"), stanza));

    const DeviceSandbox::Run run = sandbox.ipkg({QStringLiteral("install"), QStringLiteral("big")});

    if (error.isEmpty()) {
        QCOMPARE(collectedErrors(run.lines()), QStringList());
        // The full length shows that the limit did not cut the file off on the way.
        QCOMPARE(QFileInfo(sandbox.path(QStringLiteral("opt/share/zeros"))).size(), 24000000);
        return;
    }
    QCOMPARE(collectedErrors(run.lines()),
             QStringList({QString(error).replace(QStringLiteral("FEED"),
                                                 sandbox.feedUrl(QStringLiteral("hostile")))}));
    QCOMPARE(run.exitCode, 1);
    // The unpacking may have begun before the limit was reached, so neither the file nor a part of
    // it in a work directory may remain.
    QVERIFY(!sandbox.exists(QStringLiteral("opt/share/zeros")));
    QVERIFY(!leftWorkFiles(sandbox));
}

void tst_Ipkg::controlCharactersBecomeSpaces_data()
{
    QTest::addColumn<QByteArray>("description");
    QTest::addColumn<QString>("shown");

    // A terminal would go back to the start of the line at this character and show the rest as a
    // package line of its own.
    QTest::addRow("carriage return forging a line")
        << QByteArray("plain\rforged - 6.6.6 - fake")
        << QStringLiteral("plain forged - 6.6.6 - fake");
    // Only the escape character is replaced. The space before it and the one that takes its place
    // stand side by side in the result, and the harmless rest "[2J" stays readable.
    QTest::addRow("escape sequence")
        << QByteArray("clear \x1b[2J screen") << QStringLiteral("clear  [2J screen");
    // The length is given because the text would otherwise end at the NUL: 6 + 1 + 5 = 12 bytes.
    QTest::addRow("NUL") << QByteArray("before\0after", 12) << QStringLiteral("before after");
    QTest::addRow("bell, backspace and form feed")
        << QByteArray("a\ab\bc\fd") << QStringLiteral("a b c d");
    QTest::addRow("tab stays") << QByteArray("a\tb") << QStringLiteral("a\tb");
    // 200 letters go in and 127 come out, with no mark where the text was cut.
    QTest::addRow("cut at 127 bytes") << QByteArray(200, 'x') << QString(127, QLatin1Char('x'));
}

void tst_Ipkg::controlCharactersBecomeSpaces()
{
    QFETCH(QByteArray, description);
    QFETCH(QString, shown);
    MAKE_SANDBOX(sandbox);
    // The same description goes into a list and into the status file, as the tool reads the two
    // separately. The package "local" is in no list, so its line can come from nowhere but the
    // status file.
    QVERIFY(addSource(sandbox, QStringLiteral("hostile"),
                      "Package: listed\nVersion: 1.0-r0\nArchitecture: all\nFilename: "
                      "listed.ipk\nDescription: " +
                          description + '\n'));
    const QString status = QStringLiteral("opt/lib/ipkg/status");
    QVERIFY(sandbox.write(status, sandbox.read(status) +
                                      "\nPackage: local\nVersion: 1.0-r0\n"
                                      "Status: install ok installed\n"
                                      "Description: " +
                                      description + '\n'));

    const DeviceSandbox::Run list = sandbox.ipkg({QStringLiteral("list")});
    const DeviceSandbox::Run installed = sandbox.ipkg({QStringLiteral("list_installed")});

    QVERIFY(list.lines().contains(QStringLiteral("listed - 1.0-r0 - ") + shown));
    QVERIFY(list.lines().contains(QStringLiteral("local - 1.0-r0 - ") + shown));
    QVERIFY(installed.lines().contains(QStringLiteral("local - 1.0-r0 - ") + shown));
    for (const QByteArray &out : {list.out, installed.out}) {
        // Goes through the raw bytes of the whole output, not just the two lines. The cast is
        // needed where char is signed: a byte of a UTF-8 sequence would be negative there and fail
        // the comparison with 0x20.
        for (char c : out)
            QVERIFY2(uchar(c) >= 0x20 || c == '\n' || c == '\t', QByteArray::number(uchar(c)));
    }
    // The six packages of the sandbox, the added one and the closing line: 6 + 2 = 8. A character
    // that still broke a line would make it more.
    QCOMPARE(installed.lines().size(), sandboxInstalled.size() + 2);
}

void tst_Ipkg::changedConfigurationFileQuestion_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<bool>("edited");
    // What the tool finds on standard input; an empty value means that the input ends at once.
    QTest::addColumn<QByteArray>("input");
    // How often the prompt has to appear, counting repeats after an answer that settles nothing.
    QTest::addColumn<int>("questions");
    QTest::addColumn<bool>("kept");

    QTest::addRow("answer Y installs the maintainer's version")
        << QStringList() << true << QByteArray("y\n") << 1 << false;
    QTest::addRow("answer I installs the maintainer's version")
        << QStringList() << true << QByteArray("I\n") << 1 << false;
    QTest::addRow("answer N keeps the user's file")
        << QStringList() << true << QByteArray("n\n") << 1 << true;
    QTest::addRow("answer O keeps the user's file")
        << QStringList() << true << QByteArray("O\n") << 1 << true;
    // The default is to keep the file, so a user who just presses Enter does not lose an edit.
    QTest::addRow("an empty answer takes the default")
        << QStringList() << true << QByteArray("\n") << 1 << true;
    // A tool run without a terminal must not wait or ask for ever. The end of the input counts as
    // the default after one question.
    QTest::addRow("end of input takes the default")
        << QStringList() << true << QByteArray() << 1 << true;
    QTest::addRow("an unknown answer asks again")
        << QStringList() << true << QByteArray("maybe\ny\n") << 2 << false;
    // Showing the differences does not decide anything, so the second answer is the one that
    // counts.
    QTest::addRow("D shows the differences and asks again")
        << QStringList() << true << QByteArray("d\nn\n") << 2 << true;
    // The input holds a "y" that nobody should read. If the tool asked after all, the file would
    // be replaced and the row would fail.
    QTest::addRow("--force-defaults keeps the user's file without asking")
        << QStringList{QStringLiteral("--force-defaults")} << true << QByteArray("y\n") << 0
        << true;
    QTest::addRow("-force-defaults keeps the user's file without asking")
        << QStringList{QStringLiteral("-force-defaults")} << true << QByteArray("y\n") << 0 << true;
    // Unchanged since its install, the file holds nothing of the user's that could be lost, so the
    // new version goes in without a question.
    QTest::addRow("a file nobody edited is replaced without asking")
        << QStringList() << false << QByteArray() << 0 << false;
}

void tst_Ipkg::changedConfigurationFileQuestion()
{
    QFETCH(QStringList, options);
    QFETCH(bool, edited);
    QFETCH(QByteArray, input);
    QFETCH(int, questions);
    QFETCH(bool, kept);
    MAKE_SANDBOX(sandbox);
    QVERIFY(sandbox.enableTestingSource());
    QCOMPARE(closingLine(sandbox.ipkg({QStringLiteral("update")}).lines()), completionLine);
    const QString nanorc = QStringLiteral("opt/etc/nanorc");
    // Makes sure that the starting point is the file of the old version, or the check for the new
    // one below would prove nothing.
    QVERIFY(sandbox.read(nanorc).contains("nano 7.2-r0"));
    // The edit adds to the packaged text, so the differences shown for D have a line that is known
    // in advance.
    const QByteArray mine = sandbox.read(nanorc) + "set mouse\n";
    if (edited)
        QVERIFY(sandbox.write(nanorc, mine));

    // Options have to come before the command.
    const DeviceSandbox::Run run = sandbox.ipkg(
        options + QStringList{QStringLiteral("upgrade"), QStringLiteral("nano")}, input);

    const QByteArray prompt = "    *** nanorc (Y/I/N/O/D) [default=N] ? ";
    QCOMPARE(run.out.count(prompt), questions);
    if (questions > 0) {
        QVERIFY(
            run.out.contains("    Configuration file '" + sandbox.path(nanorc).toUtf8() + "'\n"));
        QVERIFY(run.out.contains("        Y or I  : install the package maintainer's version\n"));
        QVERIFY(run.out.contains("        N or O  : keep your currently-installed version\n"));
    }
    // In the differences the user's file is the old side, so the added line is shown with a minus.
    // It may appear after the answer D and in no other row, which is what comparing the two truth
    // values says.
    QCOMPARE(run.out.contains("-set mouse\n"), input.startsWith("d\n"));
    QCOMPARE(run.lines().value(run.lines().size() - 1), completionLine);
    QVERIFY(run.lines().filter(QRegularExpression(QStringLiteral("^Configuring "))).isEmpty());
    QCOMPARE(run.exitCode, 0);
    if (kept)
        QCOMPARE(sandbox.read(nanorc), mine);
    else
        QVERIFY(sandbox.read(nanorc).startsWith("# nanorc for nano 8.0-r0 "));
    // Keeping the configuration file does not hold back the rest: the program and the record move
    // to the new version in all rows.
    QVERIFY(sandbox.read(QStringLiteral("opt/bin/nano")).contains("8.0-r0"));
    QCOMPARE(statusRecords(sandbox).value(QStringLiteral("nano")), QStringLiteral("8.0-r0"));
}

void tst_Ipkg::didNothingIsSaid_data()
{
    QTest::addColumn<QStringList>("arguments");
    // Empty means that statusTo is appended to the status file; otherwise it is the text that
    // statusTo replaces.
    QTest::addColumn<QByteArray>("statusFrom");
    QTest::addColumn<QByteArray>("statusTo");
    QTest::addColumn<QStringList>("phrases");
    // A text expected on standard error. Empty where the phrases on standard output say it all.
    QTest::addColumn<QString>("message");

    const QString noneRemoved = QStringLiteral("No packages removed.");
    const QString notInstalled = QStringLiteral("Package %1 is not installed.");
    // A plain name, one like an option and two with paths. A remove treats them alike: what is not
    // installed cannot be removed, and that is no failure.
    for (const QString &name :
         {QStringLiteral("jq"), QStringLiteral("--force"),
          QStringLiteral("../../opt/lib/ipkg/status"), QStringLiteral("nano/../htop")}) {
        QTest::addRow("remove of %s, which is not installed", qPrintable(name))
            << QStringList{QStringLiteral("remove"), name} << QByteArray() << QByteArray()
            << QStringList{noneRemoved} << notInstalled.arg(name);
    }
    // Has to match the sandbox's record byte for byte, including the order of its fields. If that
    // changes, the contains() check in the test fails and points here.
    const QByteArray nano = "Package: nano\nStatus: install ok installed\nVersion: 7.2-r0\n";
    const QByteArray newer = "Package: nano\nStatus: install ok installed\nVersion: 9.0-r0\n";
    // An install or upgrade that installs nothing says so, as the classic tool does.
    const QString nothing = QStringLiteral("Nothing to be done");
    // A version newer than the one on offer is left alone, and the tool says why before it says
    // that there was nothing to do.
    const QStringList downgrade{
        QStringLiteral("Not downgrading package nano on root from 9.0-r0 to 7.2-r0."), nothing};
    QTest::addRow("install of a package installed in a newer version")
        << QStringList{QStringLiteral("install"), QStringLiteral("nano")} << nano << newer
        << downgrade << QString();
    QTest::addRow("upgrade of a package installed in a newer version")
        << QStringList{QStringLiteral("upgrade"), QStringLiteral("nano")} << nano << newer
        << downgrade << QString();
    // There is nothing to compare the package with, so the tool assumes that it is current and
    // does not report it as unknown.
    QTest::addRow("upgrade of a package that no list holds")
        << QStringList{QStringLiteral("upgrade"), QStringLiteral("local")} << QByteArray()
        << QByteArray("\nPackage: local\nVersion: 1.0-r0\nStatus: install ok installed\n")
        << QStringList{QStringLiteral(
                           "Assuming locally installed package local (1.0-r0) is up to date."),
                       nothing}
        << QString();
}

void tst_Ipkg::didNothingIsSaid()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, statusFrom);
    QFETCH(QByteArray, statusTo);
    QFETCH(QStringList, phrases);
    QFETCH(QString, message);
    MAKE_SANDBOX(sandbox);
    const QString statusFile = QStringLiteral("opt/lib/ipkg/status");
    QByteArray edited = sandbox.read(statusFile);
    // The replacement in the other branch happens inside the check itself, after contains() has
    // made sure that there is something to replace.
    if (statusFrom.isEmpty())
        edited += statusTo;
    else
        QVERIFY(edited.contains(statusFrom) && !edited.replace(statusFrom, statusTo).isEmpty());
    QVERIFY(sandbox.write(statusFile, edited));
    const QMap<QString, QByteArray> outside = outsideOpt(sandbox);

    const DeviceSandbox::Run run = sandbox.ipkg(arguments);

    // As the classic tool: the phrases, the completion line, exit code 0, what it found on
    // standard error.
    QCOMPARE(run.lines(), QStringList(phrases) << completionLine);
    QCOMPARE(run.exitCode, 0);
    if (!message.isEmpty())
        QVERIFY2(run.err.contains(message.toUtf8() + '\n'), run.err.constData());
    // Set against the edited text, not the original one: the tool may not put the altered version
    // back in order either.
    QCOMPARE(sandbox.read(statusFile), edited);
    QCOMPARE(outsideOpt(sandbox), outside);
    QCOMPARE(sandbox.ipkg({QStringLiteral("list_installed")}).exitCode, 0);
    QVERIFY(!leftWorkFiles(sandbox));
}

void tst_Ipkg::longListArrivesInChunksThatSplitLines()
{
    MAKE_SANDBOX(sandbox);
    // A large index as the only source.
    QVERIFY(QDir().mkpath(sandbox.path(QStringLiteral("feed/big"))));
    // The script writes 2500 entries, enough to make the output longer than a pipe takes at once.
    const DeviceSandbox::Run made =
        DeviceSandbox::run(DeviceSandbox::script(QStringLiteral("make-index")),
                           {QStringLiteral("--count"), QStringLiteral("2500"),
                            sandbox.path(QStringLiteral("feed/big/Packages.gz"))});
    QVERIFY2(made.exitCode == 0, made.err.constData());
    // Without the demo feed the expected number of lines follows from the 2500 entries and the
    // installed packages alone.
    QVERIFY(QFile::remove(sandbox.path(QStringLiteral("opt/etc/ipkg/crateman.conf"))));
    QVERIFY(sandbox.write(QStringLiteral("opt/etc/ipkg/big.conf"),
                          "src/gz big " + sandbox.feedUrl(QStringLiteral("big")).toUtf8() + '\n'));
    QCOMPARE(closingLine(sandbox.ipkg({QStringLiteral("update")}).lines()), completionLine);

    // Read as the application reads: whatever has arrived at each notification.
    QProcess process;
    QList<QByteArray> chunks;
    // Stores each arrival as a piece of its own. Reading everything at the end would give one
    // block and hide where the pieces were cut.
    connect(&process, &QProcess::readyReadStandardOutput, this,
            [&] { chunks << process.readAllStandardOutput(); });
    process.start(sandbox.path(QStringLiteral("opt/bin/ipkg")), {QStringLiteral("list")});
    QVERIFY(process.waitForStarted());
    // Keeps the event loop going while it waits, so that the notifications are delivered as they
    // come.
    QTRY_COMPARE_WITH_TIMEOUT(process.state(), QProcess::NotRunning, 60000);
    // Output can still be waiting when the process has been reported as ended; it belongs to the
    // last piece.
    const QByteArray rest = process.readAllStandardOutput();
    if (!rest.isEmpty())
        chunks << rest;

    // About 150 kB: more than a pipe holds, so it cannot come as one chunk.
    QVERIFY2(chunks.size() > 1, QByteArray::number(chunks.size()).constData());
    bool splitLine = false;
    // Leaves out the last piece, which is as long as whatever remains and ends with the closing
    // line.
    for (qsizetype i = 0; i + 1 < chunks.size(); ++i) {
        // The tool's output comes in whole blocks of 4096 bytes, so a piece may be 4096 or 8192
        // bytes long but not something in between.
        QCOMPARE(chunks.at(i).size() % 4096, 0);
        splitLine = splitLine || !chunks.at(i).endsWith('\n');
    }
    // At least one piece has to end in the middle of a line, which shows that a reader must join
    // the pieces before it looks for lines.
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

    // Started through the shell, with the script's path as the argument from which it has to work
    // out its root. That path ends in the root itself and lacks the opt/bin part.
    const DeviceSandbox::Run run = DeviceSandbox::run(
        QStringLiteral("/bin/sh"), {sandbox.path(QStringLiteral("ipkg")), QStringLiteral("list")});

    QCOMPARE(run.out, QByteArray());
    QVERIFY2(run.err.contains("must be installed as ROOT/opt/bin/ipkg"), run.err.constData());
    QCOMPARE(run.exitCode, 1);
}

void tst_Ipkg::inputsOfAnySizePassThroughFiles_data()
{
    QTest::addColumn<int>("sourceFiles");
    QTest::addColumn<int>("urlLength");
    // The number of packages named before the one that exists in a single dependency field.
    QTest::addColumn<int>("alternatives");
    QTest::addColumn<QStringList>("variables");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("expected");

    // Each beyond the 128 KiB that one argument or variable of a command may hold. EXPECTED
    // is a line of the output; "ERROR:" before it makes it the one collected error.
    const QString jq =
        QStringLiteral("jq - 1.6-r0 - lightweight and flexible command-line JSON processor");
    const QStringList list{QStringLiteral("list")};
    QTest::addRow("list with 3,000 source files (230 kB of sources)")
        << 3000 << 0 << 0 << QStringList() << list << jq;
    QTest::addRow("install with 3,000 source files")
        << 3000 << 0 << 0 << QStringList()
        << QStringList{QStringLiteral("install"), QStringLiteral("jq")}
        << QStringLiteral("Installing jq (1.6-r0) to root...");
    // 14 times 10,000 characters are 140,000, just above the 131,072 of the limit. Each address
    // for itself stays below it, so the sum is what is tested.
    QTest::addRow("list with 14 addresses of 10,000 characters")
        << 0 << 10000 << 0 << QStringList() << list << jq;
    QTest::addRow("install of a package with a 200 kB dependency field")
        << 0 << 0 << 20000 << QStringList()
        << QStringList{QStringLiteral("install"), QStringLiteral("wide")}
        << QStringLiteral("Installing wide (1.0-r0) to root...");
    // A stage that fails inside fails the command.
    QTest::addRow("list without room for its work files")
        << 0 << 0 << 0 << QStringList{QStringLiteral("TMPDIR=/nonexistent")} << list
        << QStringLiteral("ERROR:Cannot write into /nonexistent (is the disk full?).");
    // A second command with the same fault, because it does not read the sources and so takes
    // another way through the tool.
    QTest::addRow("list_installed without room for its work files")
        << 0 << 0 << 0 << QStringList{QStringLiteral("TMPDIR=/nonexistent")}
        << QStringList{QStringLiteral("list_installed")}
        << QStringLiteral("ERROR:Cannot write into /nonexistent (is the disk full?).");
}

void tst_Ipkg::inputsOfAnySizePassThroughFiles()
{
    QFETCH(int, sourceFiles);
    QFETCH(int, urlLength);
    QFETCH(int, alternatives);
    QFETCH(QStringList, variables);
    QFETCH(QStringList, arguments);
    QFETCH(QString, expected);
    MAKE_SANDBOX(sandbox);
    // These sources have no list file yet, as before a first update. The tool has to read all of
    // their files and still find jq in the list of the source that was there.
    for (int i = 0; i < sourceFiles; ++i) {
        QVERIFY(sandbox.write(
            QStringLiteral("opt/etc/ipkg/mirror%1.conf").arg(i),
            QStringLiteral(
                "src/gz mirror%1 https://feeds.slatebase.example/quillet/mirror-%1/main\n")
                .arg(i)
                .toUtf8()));
    }
    if (urlLength > 0) {
        // Long addresses of the same feed: "./" repeated in its path.
        const QByteArray feed = sandbox.read(QStringLiteral("feed/main/Packages"));
        for (int i = 0; i < 14; ++i) {
            // Each "./" names the directory it stands in, so the address still leads to the same
            // feed. For 10,000 characters it is repeated 5,000 times.
            const QByteArray url = "file://" + sandbox.path(QStringLiteral("feed/")).toUtf8() +
                                   QByteArray("./").repeated(urlLength / 2) + "main";
            QVERIFY(url.size() > urlLength);
            QVERIFY(sandbox.write(QStringLiteral("opt/etc/ipkg/long%1.conf").arg(i),
                                  "src long" + QByteArray::number(i) + ' ' + url + '\n'));
            QVERIFY(sandbox.write(QStringLiteral("opt/lib/ipkg/lists/long%1").arg(i), feed));
        }
    }
    if (alternatives > 0) {
        // Builds "missing0 | missing1 | ... | libonig5". None of the first names exists, so the
        // tool has to read the field to its end to find the one alternative it can install.
        QByteArray depends = "Depends: ";
        for (int i = 0; i < alternatives; ++i)
            depends += "missing" + QByteArray::number(i) + " | ";
        depends += "libonig5\n";
        QVERIFY(depends.size() > 200000);
        const QByteArray stanza = buildPackage(
            sandbox, QStringLiteral("wide"), QStringLiteral("1.0-r0"),
            QStringLiteral("mkdir -p data/opt/share/wide && echo wide >data/opt/share/wide/README"),
            depends);
        QVERIFY(!stanza.isEmpty());
        QVERIFY(addSource(sandbox, QStringLiteral("hostile"), stanza));
    }

    const DeviceSandbox::Run run = sandbox.ipkg(arguments, {}, variables);

    const QStringList lines = run.lines();
    // The prefix is six characters long and is cut off with mid(6) before the comparison.
    if (expected.startsWith(QLatin1String("ERROR:"))) {
        QCOMPARE(closingLine(lines), errorLine);
        QCOMPARE(collectedErrors(lines), QStringList{expected.mid(6)});
        QCOMPARE(run.exitCode, 1);
        // A failed stage in the middle must not be followed by the line that tells a reader that
        // all went well.
        QVERIFY(!lines.contains(completionLine));
        return;
    }
    // Shows the end of the output only, since a failure could otherwise put several hundred
    // kilobytes into the log.
    QVERIFY2(lines.contains(expected), run.out.right(2000).constData());
    QCOMPARE(collectedErrors(lines), QStringList());
    QCOMPARE(lines.value(lines.size() - 1), completionLine);
    QCOMPARE(run.exitCode, 0);
    // Proves that the last alternative was really chosen; the output line alone would not tell.
    if (alternatives > 0)
        QVERIFY(sandbox.exists(QStringLiteral("opt/lib/libonig5.so")));
}

void tst_Ipkg::unreadableSourcesOrListsFail_data()
{
    QTest::addColumn<QString>("unreadable");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("error");

    // UNREADABLE runs in the root and takes the user's right to read something away.
    const QString confDir = QStringLiteral("chmod 700 opt/etc/ipkg");
    const QString confFile = QStringLiteral("chmod 600 opt/etc/ipkg/crateman.conf");
    const QString dirError =
        QStringLiteral("Cannot read the source configuration directory ROOT/opt/etc/ipkg.");
    const QString fileError = QStringLiteral(
        "Cannot read the source configuration file ROOT/opt/etc/ipkg/crateman.conf.");
    QTest::addRow("update with an unreadable source directory")
        << confDir << QStringLiteral("update") << dirError;
    QTest::addRow("update with an unreadable source file")
        << confFile << QStringLiteral("update") << fileError;
    QTest::addRow("list with an unreadable source directory")
        << confDir << QStringLiteral("list") << dirError;
    QTest::addRow("list with an unreadable source file")
        << confFile << QStringLiteral("list") << fileError;
    // The setup gives the database to the user, and an owner could read the file even with mode
    // 600. It therefore goes back to root first. The same holds for the status file below.
    QTest::addRow("list with an unreadable list")
        << QStringLiteral("chown root opt/lib/ipkg/lists/crateman && "
                          "chmod 600 opt/lib/ipkg/lists/crateman")
        << QStringLiteral("list")
        << QStringLiteral("Cannot read ROOT/opt/lib/ipkg/lists/crateman.");
    QTest::addRow("list_installed with an unreadable status file")
        << QStringLiteral("chown root opt/lib/ipkg/status && chmod 600 opt/lib/ipkg/status")
        << QStringLiteral("list_installed")
        << QStringLiteral("Cannot read ROOT/opt/lib/ipkg/status.");
}

void tst_Ipkg::unreadableSourcesOrListsFail()
{
    QFETCH(QString, unreadable);
    QFETCH(QString, command);
    QFETCH(QString, error);
    const QStringList nobody = asNobody();
    // Asked before the sandbox is built, so that a run without root does not pay for work it
    // cannot use.
    if (nobody.isEmpty())
        QSKIP("needs root and setpriv(1) to run the tool as a user that file modes bind");
    MAKE_SANDBOX(sandbox);
    // The user may reach the tool and change the database, as the device's user would.
    QVERIFY(inRoot(sandbox, QStringLiteral("chmod 755 . && chown -R nobody opt/lib/ipkg")));
    const QString ipkg = sandbox.path(QStringLiteral("opt/bin/ipkg"));
    // A trial of the same command while everything can still be read. If it fails, a directory
    // above the sandbox may be closed to the user, and the test could not tell that from the error
    // it looks for.
    const DeviceSandbox::Run before =
        DeviceSandbox::run(nobody.first(), nobody.mid(1) << ipkg << command);
    if (before.exitCode != 0)
        QSKIP(qPrintable(QStringLiteral("the user nobody cannot run the tool here: ") +
                         QString::fromUtf8(before.out + before.err)));
    // Noted after the trial run, because an update among the commands fetches the lists anew.
    const QStringList lists =
        QDir(sandbox.path(QStringLiteral("opt/lib/ipkg/lists"))).entryList(QDir::Files);
    const QByteArray list = sandbox.read(QStringLiteral("opt/lib/ipkg/lists/crateman"));
    QVERIFY(inRoot(sandbox, unreadable));

    const DeviceSandbox::Run run =
        DeviceSandbox::run(nobody.first(), nobody.mid(1) << ipkg << command);

    const QStringList lines = run.lines();
    QCOMPARE(closingLine(lines), errorLine);
    QCOMPARE(collectedErrors(lines),
             QStringList{QString(error).replace(QStringLiteral("ROOT"), sandbox.root())});
    QCOMPARE(run.exitCode, 1);
    QVERIFY(!lines.contains(completionLine));
    // No package line, and the lists as they were.
    QCOMPARE(lines.filter(QStringLiteral(" - ")), QStringList());
    QCOMPARE(QDir(sandbox.path(QStringLiteral("opt/lib/ipkg/lists"))).entryList(QDir::Files),
             lists);
    QCOMPARE(sandbox.read(QStringLiteral("opt/lib/ipkg/lists/crateman")), list);
}

namespace {
// The steps of a package operation that can meet a full disk.
enum class Step { Unpack, MoveIn, FileList, Status, RemoveStatus };

// roll VERSION: a package whose README tells its version; MORE adds shell commands that
// fill its data.
QByteArray rollPackage(const DeviceSandbox &sandbox, const QString &version, const QString &more,
                       const QByteArray &fields = "Installed-Size: 4000\n")
{
    // MORE follows a newline and so is a command of its own. The default Installed-Size leaves
    // room for 3 MB of data, so that a large package fails for want of disk space and not at the
    // check of its unpacked size.
    return buildPackage(sandbox, QStringLiteral("roll"), version,
                        QStringLiteral("mkdir -p data/opt/share/doc/roll && "
                                       "echo 'roll %1' >data/opt/share/doc/roll/README\n")
                                .arg(version) +
                            more,
                        fields);
}
} // namespace

void tst_Ipkg::failedStepLeavesRootAsItWas_data()
{
    // The step travels through the table as a plain number, and the test turns it back into a Step
    // for its switch.
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("mountAt");
    QTest::addColumn<int>("sizeKiB");
    QTest::addColumn<int>("freeKiB");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("error");

    // The tmpfs on MOUNT_AT is filled to leave FREE_KiB free (-1: as mounted). Where a
    // version of roll is replaced, its 1.0 is installed first.
    const QStringList installRoll{QStringLiteral("install"), QStringLiteral("roll")};
    const QStringList upgradeRoll{QStringLiteral("upgrade"), QStringLiteral("roll")};
    // The zeros compress to a few kilobytes, so the download fits into the free megabyte. The
    // 3,000,000 bytes that come out of it do not.
    QTest::addRow("unpack: 3 MB of data, 1 MB free in the database")
        << int(Step::Unpack) << QStringLiteral("opt/lib/ipkg") << 8192 << 1024 << installRoll
        << QStringLiteral("Cannot unpack package roll into ROOT/opt/lib/ipkg (is the disk full?); "
                          "it was not installed.");
    // The small disk covers just the directory of the big file. The README beside it is replaced
    // without trouble first, and the tool then has to bring the old one back.
    QTest::addRow("move in: a 600 kB file for a 256 kB disk, after a replaced one")
        << int(Step::MoveIn) << QStringLiteral("opt/share/zroll") << 256 << -1 << upgradeRoll
        << QStringLiteral("Cannot write the files of roll into the root (is the disk full?).");
    // No free byte is left, so even a small new file list fails, at a point where the files of the
    // new version are already in the root.
    QTest::addRow("file list: the disk of the file lists full")
        << int(Step::FileList) << QStringLiteral("opt/lib/ipkg/info") << 256 << 0 << upgradeRoll
        << QStringLiteral("Cannot write the file list of roll into ROOT/opt/lib/ipkg/info (is the "
                          "disk full?).");
    // The new status file is written while the old one is still there. The old one of 1.5 MB is
    // counted in the fill, so the second copy finds 1 MB and needs more.
    QTest::addRow("status of an install: 1.5 MB of status, 1 MB free")
        << int(Step::Status) << QStringLiteral("opt/lib/ipkg") << 8192 << 1024 << installRoll
        << QStringLiteral("Cannot write ROOT/opt/lib/ipkg/status (is the disk full?).");
    // For a remove the write comes when files are due to be deleted or have been set aside. If it
    // fails, all of htop has to be in its place again.
    QTest::addRow("status of a remove: 1.5 MB of status, 1 MB free")
        << int(Step::RemoveStatus) << QStringLiteral("opt/lib/ipkg") << 8192 << 1024
        << QStringList{QStringLiteral("remove"), QStringLiteral("htop")}
        << QStringLiteral("Cannot write ROOT/opt/lib/ipkg/status (is the disk full?).");
}

void tst_Ipkg::failedStepLeavesRootAsItWas()
{
    QFETCH(int, step);
    QFETCH(QString, mountAt);
    QFETCH(int, sizeKiB);
    QFETCH(int, freeKiB);
    QFETCH(QStringList, arguments);
    QFETCH(QString, error);
    if (::geteuid() != 0)
        QSKIP("mounting the small tmpfs that fills up needs root");
    MAKE_SANDBOX(sandbox);
    // All of this happens on the ordinary disk. The small one is mounted afterwards, and it
    // measures its fill with these files already in it.
    switch (Step(step)) {
    case Step::Unpack: {
        const QByteArray stanza =
            rollPackage(sandbox, QStringLiteral("1.0-r0"),
                        QStringLiteral("head -c 3000000 /dev/zero >data/opt/share/doc/roll/zeros"));
        QVERIFY(!stanza.isEmpty() && addSource(sandbox, QStringLiteral("hostile"), stanza));
        break;
    }
    case Step::MoveIn:
    case Step::FileList: {
        // The old version is installed with the tool itself, so that its files, its file list and
        // its record fit together.
        const QByteArray old = rollPackage(sandbox, QStringLiteral("1.0-r0"), QString());
        QVERIFY(!old.isEmpty() && addSource(sandbox, QStringLiteral("hostile"), old));
        QCOMPARE(sandbox.ipkg({QStringLiteral("install"), QStringLiteral("roll")}).exitCode, 0);
        // The new version's README, replaced first (the files go in name order), then a file
        // too big for the small disk, or enough files that the list needs more than the page
        // that the old one frees.
        const QString more =
            Step(step) == Step::MoveIn
                ? QStringLiteral("mkdir -p data/opt/share/zroll && "
                                 "head -c 600000 /dev/zero >data/opt/share/zroll/big")
                : QStringLiteral("for i in $(seq 100 299); do "
                                 ": >data/opt/share/doc/roll/a-file-with-a-long-name-$i; done");
        // The loop makes 200 empty files. Their paths take 48 bytes each with the newline, so the
        // list is about 9,600 bytes long, more than a page of 4096.
        const QByteArray stanza = rollPackage(sandbox, QStringLiteral("2.0-r0"), more);
        QVERIFY(!stanza.isEmpty() && addSource(sandbox, QStringLiteral("hostile"), stanza));
        break;
    }
    case Step::Status:
    case Step::RemoveStatus: {
        // For the remove this package is not used; it does no harm to the case and keeps the two
        // together.
        const QByteArray stanza = rollPackage(sandbox, QStringLiteral("1.0-r0"), QString());
        QVERIFY(!stanza.isEmpty() && addSource(sandbox, QStringLiteral("hostile"), stanza));
        const QString status = QStringLiteral("opt/lib/ipkg/status");
        // A single record with a very long description makes the status file large. The tool has
        // to copy it each time it writes the file.
        QVERIFY(sandbox.write(status, sandbox.read(status) +
                                          "\nPackage: padding\nVersion: 1.0\n"
                                          "Status: install ok installed\nDescription: " +
                                          QByteArray(1500000, 'p') + '\n'));
        break;
    }
    }
    // A freeKiB of -1 becomes -1024 here, which is still negative and so leaves the disk unfilled.
    const SmallDisk disk(sandbox, mountAt, sizeKiB, qint64(freeKiB) * 1024);
    // A container may forbid mounts even to root, and that is a reason to skip. Any other error
    // means that the preparation is broken, and the next check fails the test for it.
    if (disk.error().contains(QLatin1String("cannot mount")))
        QSKIP(qPrintable(disk.error()));
    QVERIFY2(disk.error().isEmpty(), qPrintable(disk.error()));
    // Taken after the mount, so that both snapshots look at the small disk and not at the
    // directory it hides.
    const QMap<QString, QByteArray> opt = insideOpt(sandbox);
    const QMap<QString, QByteArray> outside = outsideOpt(sandbox);

    const DeviceSandbox::Run run = sandbox.ipkg(arguments);

    const QStringList lines = run.lines();
    // Running out of space is an error and closes with the error line, unlike a package that the
    // tool refuses.
    QCOMPARE(closingLine(lines), errorLine);
    QCOMPARE(collectedErrors(lines),
             QStringList{QString(error).replace(QStringLiteral("ROOT"), sandbox.root())});
    QCOMPARE(run.exitCode, 1);
    // Every file, file list and record as it was, replaced files back in their place.
    QCOMPARE(insideOpt(sandbox), opt);
    QCOMPARE(outsideOpt(sandbox), outside);
    QVERIFY(!leftWorkFiles(sandbox));
}

namespace {
// svc VERSION: a package with the four maintainer scripts, each of which writes a line to
// ROOT/scripts.log: "VERSION SCRIPT ARGUMENTS | PKG_ROOT | user id | working directory". The
// script FAILING exits with 1.
QByteArray svcPackage(const DeviceSandbox &sandbox, const QString &version, const QString &failing)
{
    QString make = QStringLiteral("mkdir -p data/opt/share/doc/svc && "
                                  "echo 'svc %1' >data/opt/share/doc/svc/README\n")
                       .arg(version);
    for (const QString &script : {QStringLiteral("preinst"), QStringLiteral("postinst"),
                                  QStringLiteral("prerm"), QStringLiteral("postrm")}) {
        // The single quotes keep $*, $PKG_ROOT and the commands in $( ) as text when the script is
        // written. They are worked out later, when the tool runs it, and so record what the tool
        // passed. The scripts go into control/, which buildPackage() packs.
        make += QStringLiteral("printf '%s\\n' '#!/bin/sh' "
                               "'echo \"%1 %2 $* | $PKG_ROOT | $(id -u) | $(pwd)\" "
                               ">>\"$PKG_ROOT/scripts.log\"' 'exit %3' >control/%2\n")
                    .arg(version, script,
                         script == failing ? QStringLiteral("1") : QStringLiteral("0"));
    }
    return buildPackage(sandbox, QStringLiteral("svc"), version, make);
}
} // namespace

void tst_Ipkg::maintainerScriptsRunAsTheClassicToolRunsThem_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("failing");
    // The lines in the order in which the scripts have to run, without the part that is the same
    // in each; the test adds that.
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<QString>("installed");
    QTest::addColumn<QString>("error");

    // COMMAND is install (of 1.0), upgrade (of 1.0 to 2.0) or remove (of 1.0); FAILING names
    // the script that fails, "VERSION SCRIPT". INSTALLED is the version installed after it.
    QTest::addRow("install: preinst install, postinst configure")
        << QStringLiteral("install") << QString()
        << QStringList{QStringLiteral("1.0 preinst install"),
                       QStringLiteral("1.0 postinst configure")}
        << QStringLiteral("1.0") << QString();
    // The scripts of both versions take turns: old prerm, new preinst, old postrm, new postinst.
    // Each is told the version on the other side, so the scripts of 1.0 get 2.0 and those of 2.0
    // get 1.0.
    QTest::addRow("upgrade: prerm, preinst, postrm and postinst in their upgrade forms")
        << QStringLiteral("upgrade") << QString()
        << QStringList{QStringLiteral("1.0 prerm upgrade 2.0"),
                       QStringLiteral("2.0 preinst upgrade 1.0"),
                       QStringLiteral("1.0 postrm upgrade 2.0"),
                       QStringLiteral("2.0 postinst configure 1.0")}
        << QStringLiteral("2.0") << QString();
    QTest::addRow("remove: prerm remove, postrm remove")
        << QStringLiteral("remove") << QString()
        << QStringList{QStringLiteral("1.0 prerm remove"), QStringLiteral("1.0 postrm remove")}
        << QString() << QString();
    // The package's own postrm is called to undo what its preinst may have begun. It was not
    // installed, so the script has to come from the unpacked package.
    QTest::addRow("a failing preinst installs nothing")
        << QStringLiteral("install") << QStringLiteral("1.0 preinst")
        << QStringList{QStringLiteral("1.0 preinst install"),
                       QStringLiteral("1.0 postrm abort-install")}
        << QString()
        << QStringLiteral("The preinst script of package svc failed with exit code 1; it was not "
                          "installed.");
    // The one failure that is not undone: the files are in place by then, and the package stays
    // with its record.
    QTest::addRow("a failing postinst leaves the package installed")
        << QStringLiteral("install") << QStringLiteral("1.0 postinst")
        << QStringList{QStringLiteral("1.0 preinst install"),
                       QStringLiteral("1.0 postinst configure")}
        << QStringLiteral("1.0")
        << QStringLiteral("The postinst script of package svc failed with exit code 1; it is "
                          "installed but not configured.");
    // The postinst of the installed version runs again, so that it can start what the prerm may
    // already have stopped.
    QTest::addRow("a failing prerm removes nothing")
        << QStringLiteral("remove") << QStringLiteral("1.0 prerm")
        << QStringList{QStringLiteral("1.0 prerm remove"),
                       QStringLiteral("1.0 postinst abort-remove")}
        << QStringLiteral("1.0")
        << QStringLiteral("The prerm script of package svc failed with exit code 1; it was not "
                          "removed.");
    // Two things are undone, in this order: the new version cleans up after its preinst, then the
    // old one is told to carry on after its prerm.
    QTest::addRow("a failing new preinst keeps the old version")
        << QStringLiteral("upgrade") << QStringLiteral("2.0 preinst")
        << QStringList{QStringLiteral("1.0 prerm upgrade 2.0"),
                       QStringLiteral("2.0 preinst upgrade 1.0"),
                       QStringLiteral("2.0 postrm abort-upgrade 1.0"),
                       QStringLiteral("1.0 postinst abort-upgrade 2.0")}
        << QStringLiteral("1.0")
        << QStringLiteral("The preinst script of package svc failed with exit code 1; it was not "
                          "installed.");
}

void tst_Ipkg::maintainerScriptsRunAsTheClassicToolRunsThem()
{
    QFETCH(QString, command);
    QFETCH(QString, failing);
    QFETCH(QStringList, log);
    QFETCH(QString, installed);
    QFETCH(QString, error);
    MAKE_SANDBOX(sandbox);
    const QString one = QStringLiteral("1.0");
    const QString two = QStringLiteral("2.0");
    // "1.0 " is four characters long, so mid(4) turns "1.0 preinst" into "preinst". A failure
    // meant for 2.0 leaves this version without one.
    const QByteArray first =
        svcPackage(sandbox, one, failing.startsWith(one) ? failing.mid(4) : QString());
    QVERIFY(!first.isEmpty() && addSource(sandbox, QStringLiteral("hostile"), first));
    const QString logFile = QStringLiteral("scripts.log");
    if (command != QLatin1String("install")) {
        // 1.0 is installed first, without a failure, and its lines are not counted.
        const QByteArray sound = svcPackage(sandbox, one, QString());
        QVERIFY(!sound.isEmpty() && addSource(sandbox, QStringLiteral("hostile"), sound));
        QCOMPARE(sandbox.ipkg({QStringLiteral("install"), QStringLiteral("svc")}).exitCode, 0);
        // The log lies in the root and is only appended to. Removed here, it holds the lines of
        // the command under test and no others.
        QVERIFY(QFile::remove(sandbox.path(logFile)));
        // The version that the command meets.
        const QByteArray next =
            command == QLatin1String("upgrade")
                ? svcPackage(sandbox, two, failing.startsWith(two) ? failing.mid(4) : QString())
                : first;
        QVERIFY(!next.isEmpty() && addSource(sandbox, QStringLiteral("hostile"), next));
        if (command == QLatin1String("remove"))
            QVERIFY(inRoot(sandbox, QStringLiteral("cp feed/hostile/svc_1.0_all.ipk x.ipk")));
    }
    if (command == QLatin1String("remove") && !failing.isEmpty()) {
        // The installed scripts are what a remove runs: the failing prerm goes in their place.
        QVERIFY(sandbox.write(QStringLiteral("opt/lib/ipkg/info/svc.prerm"),
                              "#!/bin/sh\necho \"1.0 prerm $* | $PKG_ROOT | $(id -u) | $(pwd)\" "
                              ">>\"$PKG_ROOT/scripts.log\"\nexit 1\n"));
    }
    // Taken after the failing prerm was put in place, so that the script itself does not count as
    // a change.
    const QMap<QString, QByteArray> before = insideOpt(sandbox);

    const DeviceSandbox::Run run = sandbox.ipkg({command, QStringLiteral("svc")});

    // Every script as root (the tool's user), in the root, with PKG_ROOT naming it.
    const QString suffix = QStringLiteral(" | %1 | %2 | %1").arg(sandbox.root()).arg(::geteuid());
    QStringList expected;
    for (const QString &line : std::as_const(log))
        expected << line + suffix;
    // Compared as a whole, so a script that runs twice, too early or not at all fails the row.
    QCOMPARE(QString::fromUtf8(sandbox.read(logFile)).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
             expected);
    const QStringList lines = run.lines();
    QCOMPARE(collectedErrors(lines), error.isEmpty() ? QStringList() : QStringList{error});
    QCOMPARE(run.exitCode, error.isEmpty() ? 0 : 1);
    // "Configuring" when, and only when, a postinst ran.
    QCOMPARE(lines.contains(QStringLiteral("Configuring svc")),
             log.filter(QStringLiteral(" postinst configure")).size() == 1);
    QCOMPARE(statusRecords(sandbox).value(QStringLiteral("svc")),
             installed.isEmpty() ? QString() : installed);
    // The README tells the version that is really in the root. After a failed upgrade it has to be
    // the old one again; after a removal the read gives nothing.
    QCOMPARE(sandbox.read(QStringLiteral("opt/share/doc/svc/README")),
             installed.isEmpty() ? QByteArray() : "svc " + installed.toUtf8() + '\n');
    // The scripts are kept with an installed package, because a later removal or upgrade runs them
    // from there, and they go when it does.
    QCOMPARE(sandbox.exists(QStringLiteral("opt/lib/ipkg/info/svc.postrm")), !installed.isEmpty());
    // A failing postinst is left out, since the package stays installed then and the root has
    // rightly changed.
    if (!error.isEmpty() && !failing.endsWith(QLatin1String("postinst")))
        QCOMPARE(insideOpt(sandbox), before);
    QVERIFY(!leftWorkFiles(sandbox));
}

void tst_Ipkg::longDependencyChainInstallsInOneCommand()
{
    MAKE_SANDBOX(sandbox);
    // c1 depends on c2, ..., c499 on c500: one download of a package without files each.
    const QByteArray package =
        buildPackage(sandbox, QStringLiteral("chain"), QStringLiteral("1.0"), QString());
    QVERIFY(!package.isEmpty());
    // Keeps the part from "Filename: " on, with size and checksum. The 1 steps over the newline
    // that the search includes, so that the piece begins a line and can follow other fields.
    const QByteArray download = package.mid(package.indexOf("\nFilename: ") + 1);
    constexpr int length = 500;
    QByteArray index;
    for (int i = 1; i <= length; ++i) {
        index += "Package: c" + QByteArray::number(i) + "\nVersion: 1.0\nArchitecture: all\n";
        // The last package has no dependency and ends the chain.
        if (i < length)
            index += "Depends: c" + QByteArray::number(i + 1) + '\n';
        // The piece ends in a newline already; the one added here makes the blank line between
        // stanzas.
        index += download + '\n';
    }
    QVERIFY(addSource(sandbox, QStringLiteral("hostile"), index));

    const DeviceSandbox::Run run = sandbox.ipkg({QStringLiteral("install"), QStringLiteral("c1")});

    const QStringList lines = run.lines();
    QCOMPARE(collectedErrors(lines), QStringList());
    QCOMPARE(lines.value(lines.size() - 1), completionLine);
    QCOMPARE(run.exitCode, 0);
    // Each after what it depends on.
    const QStringList installing = lines.filter(QRegularExpression(QStringLiteral("^Installing ")));
    // Each of the 500 is installed once. A tool that followed the chain by calling itself could
    // run into a limit at such a depth.
    QCOMPARE(installing.size(), length);
    QCOMPARE(installing.first(), QStringLiteral("Installing c500 (1.0) to root..."));
    QCOMPARE(installing.last(), QStringLiteral("Installing c1 (1.0) to root..."));
    // 6 + 500 = 506 records. Damaged ones would share the single "" entry and make the number
    // smaller.
    QCOMPARE(statusRecords(sandbox).size(), sandboxInstalled.size() + length);
}

// Starts a core application without a display, which still has the event loop that the waiting
// macros need. The moc output is included below because the class with Q_OBJECT is defined in this
// source file and not in a header.
QTEST_GUILESS_MAIN(tst_Ipkg)
#include "tst_ipkg.moc"
