// The package tool stand-in in each of its dialects: the classic ipkg 0.99 and opkg 0.4, as
// scripts/make-sandbox installs them. Wording, exit codes and formats follow the captures of
// the real tools in tests/captures.

#include "devicesandbox.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtTest>

#include <memory>

using Dialect = DeviceSandbox::Dialect;
// Columns of test data are kept as meta-type values, so the enum has to be known to the meta-type
// system before addColumn<Dialect>() and QFETCH can carry it. The macro specialises a template of
// Qt's and therefore has to stay outside the anonymous namespace below.
Q_DECLARE_METATYPE(DeviceSandbox::Dialect)

namespace {
// The classic tool ends its output with this line, while the opkg rows check that it is missing.
const QString completionLine = QStringLiteral("Successfully terminated.");
// The first line of opkg's usage text. In opkgWordingAndExitCodes it also works as a marker: a row
// whose expected output equals it gets a check of the beginning instead of a comparison of the
// whole.
const QString opkgUsage = QStringLiteral("usage: opkg [options...] sub-command [arguments...]");
// The whole output of opkg's list of installed packages, compared exactly. A package added to or
// dropped from the fresh sandbox, or another order, has to be followed here.
const QString sandboxInstalledVersions =
    QStringLiteral("busybox - 1.36.1-r0\nhtop - 3.2.2-r0\nlibc6 - 2.31-r4\nlibncursesw6 - 6.4-r0\n"
                   "nano - 7.2-r0\nncurses-terminfo-base - 6.4-r0\n");
// Compared with the complete error stream, so line order and the prefix on each line count. The
// real run and the dry run of the refused removal share it.
const QString dependentsWarning = QStringLiteral(
    " * print_dependents_warning: Package libncursesw6 is depended upon by packages:\n"
    " * print_dependents_warning: These might cease to work if package libncursesw6 is removed.\n"
    " * print_dependents_warning: Force removal of this package with --force-depends.\n"
    " * print_dependents_warning: Force removal of this package and its dependents\n"
    " * print_dependents_warning: with --force-removal-of-dependent-packages.\n");

// Runs shell commands in the sandbox's root.
bool inRoot(const DeviceSandbox &sandbox, const QString &commands)
{
    // Rows with nothing to prepare pass an empty string and succeed here without a shell being
    // started.
    if (commands.isEmpty())
        return true;
    // The root is handed over as $1 and quoted, not pasted into the script, so spaces or quotes in
    // its path do no harm. The extra "sh" fills $0. Because of the cd, the commands can name files
    // as "opt/etc/...", and "set -e" keeps a failed step from being hidden by a later one that
    // succeeds.
    const DeviceSandbox::Run run =
        DeviceSandbox::run(QStringLiteral("/bin/sh"),
                           {QStringLiteral("-c"), QStringLiteral("set -e\ncd \"$1\"\n") + commands,
                            QStringLiteral("sh"), sandbox.root()});
    // The shell's own message goes to the test log, since the caller's QVERIFY would only report
    // that the result was false.
    if (run.exitCode != 0)
        qWarning("%s", run.err.constData());
    return run.exitCode == 0;
}

// Switches the testing source on and fetches the lists, so that newer versions of busybox
// and nano are offered.
bool withTesting(const DeviceSandbox &sandbox)
{
    // The source has to be enabled before the update, because the update fetches lists only for
    // sources that are switched on. If enabling fails, the update is not run at all.
    return sandbox.enableTestingSource() && sandbox.ipkg({QStringLiteral("update")}).exitCode == 0;
}

// Every file, link and directory under ROOT/opt with what it holds.
QMap<QString, QByteArray> optTree(const DeviceSandbox &sandbox)
{
    // Keyed by path relative to the root, so two snapshots of one sandbox can be compared with ==.
    // Times and permissions are not recorded: a file rewritten with the same bytes counts as
    // unchanged.
    QMap<QString, QByteArray> result;
    const QDir root(sandbox.root());
    // Hidden brings in dot files and System brings in links whose target is missing; without them
    // such changes would go unnoticed. Links to directories are not descended into, as
    // FollowSymlinks is not given.
    QDirIterator it(sandbox.path(QStringLiteral("opt")),
                    QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString relative = root.relativeFilePath(it.next());
        const QFileInfo info = it.fileInfo();
        // Links have to be tested first, because isFile() looks through a link to its target. A
        // link to a file would otherwise be recorded as that file's content, and swapping one for
        // the other would not show.
        if (info.isSymLink())
            result.insert(relative, "-> " + info.symLinkTarget().toUtf8());
        else if (info.isFile())
            result.insert(relative, sandbox.read(relative));
        else
            result.insert(relative, "dir");
    }
    return result;
}

// The value of FIELD in the stanza of PACKAGE in an index or status file.
QString stanzaField(const QByteArray &text, const QString &package, const QString &field)
{
    // Stanzas are separated by one or more empty lines, that is, by two or more newlines in a row.
    static const QRegularExpression blank(QStringLiteral("\n\n+"));
    for (const QString &stanza : QString::fromUtf8(text).split(blank)) {
        // The newline after the name makes the match exact: asking for "nano" does not pick a
        // stanza of a package whose name merely begins with "nano".
        if (!stanza.startsWith(QStringLiteral("Package: ") + package + '\n'))
            continue;
        // With MultilineOption, ^ and $ match at each line, so the field is found anywhere in the
        // stanza but only at the start of a line. The field name goes into the pattern unescaped
        // and must hold no regular expression characters. Only the first line of a value that runs
        // over several is returned.
        const QRegularExpression line(QStringLiteral("^%1: (.*)$").arg(field),
                                      QRegularExpression::MultilineOption);
        // If the stanza lacks the field, the search goes on to a later stanza of the same package,
        // so the first one that has the field wins.
        const QRegularExpressionMatch match = line.match(stanza);
        if (match.hasMatch())
            return match.captured(1);
    }
    // A visible word instead of an empty string, so that a missing field shows up in a failed
    // comparison.
    return QStringLiteral("(none)");
}

// EXPECTED with {L:Field} and {S:Field} taken from PACKAGE's stanza in the main list and in
// the status file, {CONF} the MD5 sum of /opt/etc/nanorc and {TIME} the install time of
// PACKAGE, as seconds.
QString filledIn(const DeviceSandbox &sandbox, QString expected, const QString &package)
{
    // The files are read at the time of the call. Tests call this after running the tool, so the
    // values are those the tool left behind.
    const QByteArray list = sandbox.read(sandbox.database() + QStringLiteral("/lists/crateman"));
    const QByteArray status = sandbox.read(sandbox.database() + QStringLiteral("/status"));
    static const QRegularExpression token(QStringLiteral("\\{([LS]):([A-Za-z0-9-]+)\\}"));
    QRegularExpressionMatch match;
    // Each pass replaces the first token still in the text and then searches again, as the
    // replacement shifts the later positions. For example, "Size: {L:Size}" becomes "Size: " and
    // the value from the list, while {S:...} reads the status file. The loop ends because the
    // values put in, "(none)" included, hold no such token.
    while ((match = token.match(expected)).hasMatch()) {
        expected.replace(match.capturedStart(), match.capturedLength(),
                         stanzaField(match.captured(1) == QLatin1String("L") ? list : status,
                                     package, match.captured(2)));
    }
    // The modification time of the package's file list stands for its install time. Callers that
    // pass an empty package name have no list to look up, so their text must not use {TIME},
    // {L:...} or {S:...}.
    const QString time =
        QString::number(QFileInfo(sandbox.path(sandbox.database() + "/info/" + package + ".list"))
                            .lastModified()
                            .toSecsSinceEpoch());
    // These tokens have fixed names and need no package, so plain replacement is enough. {CONF} is
    // computed from the file as it is now, not from a recorded sum.
    return expected
        .replace(QStringLiteral("{CONF}"),
                 QCryptographicHash::hash(sandbox.read(QStringLiteral("opt/etc/nanorc")),
                                          QCryptographicHash::Md5)
                     .toHex())
        .replace(QStringLiteral("{TIME}"), time)
        .replace(QStringLiteral("{MAIN}"), sandbox.feedUrl(QStringLiteral("main")))
        .replace(QStringLiteral("{TESTING}"), sandbox.feedUrl(QStringLiteral("testing")))
        .replace(QStringLiteral("{ROOT}"), sandbox.root());
}
} // namespace

// A macro and not a function, because QVERIFY2 leaves a failed test by returning from the function
// it stands in. It declares a variable, so it cannot be wrapped in a block or used as the body of
// an if. The sandbox lasts until the end of the calling test.
#define MAKE_SANDBOX(name, ...)                                                                    \
    const DeviceSandbox name{__VA_ARGS__};                                                         \
    QVERIFY2(name.isValid(), qPrintable(name.error()))

// Qt Test runs each private slot as a test. Where a slot has a partner ending in _data, that one
// fills a table first and the slot then runs once per row, fetching the columns by name and type.
// A row follows one path: get a sandbox, prepare it, run the tool once, then compare output, error
// stream, exit code and files. Tests that write need a sandbox of their own; those that only read
// may share one through readOnly(), and a write there would leak into later rows.
class tst_IpkgDialect : public QObject
{
    Q_OBJECT

private slots:
    void sandboxLayoutFollowsTheDialect_data();
    void sandboxLayoutFollowsTheDialect();
    void unknownDialectIsRefused();
    void versionNamesTheTool_data();
    void versionNamesTheTool();
    void listsInTheDialectsFormat_data();
    void listsInTheDialectsFormat();
    void infoAndStatusShowTheFields_data();
    void infoAndStatusShowTheFields();
    void infoShowsInstalledAndNewerVersion_data();
    void infoShowsInstalledAndNewerVersion();
    void dryRunChangesNothing_data();
    void dryRunChangesNothing();
    void opkgWordingAndExitCodes_data();
    void opkgWordingAndExitCodes();
    void opkgKeepsChangedConfigurationFileBeside_data();
    void opkgKeepsChangedConfigurationFileBeside();
    void sourcesAreReadWhereTheToolReadsThem_data();
    void sourcesAreReadWhereTheToolReadsThem();

private:
    // One sandbox per dialect for the rows that only read: made once, as they change nothing.
    const DeviceSandbox &readOnly(Dialect dialect);

    // Index 0 is the classic sandbox and index 1 the opkg one. Both stay null until a row first
    // asks for them and live as long as the test object.
    std::unique_ptr<DeviceSandbox> m_readOnly[2];
};

const DeviceSandbox &tst_IpkgDialect::readOnly(Dialect dialect)
{
    // The comparison gives false or true, used as index 0 or 1, so any dialect other than Opkg
    // lands in slot 0. It is taken by reference so that the assignment below fills the member.
    std::unique_ptr<DeviceSandbox> &sandbox = m_readOnly[dialect == Dialect::Opkg];
    // A sandbox that could not be set up is kept as well and not tried again, which is why callers
    // have to check isValid() on the result.
    if (!sandbox)
        sandbox = std::make_unique<DeviceSandbox>(dialect);
    return *sandbox;
}

// Like MAKE_SANDBOX, but it binds a reference to the shared sandbox. It calls readOnly() and so
// works only inside members of this class.
#define READ_ONLY_SANDBOX(name, dialect)                                                           \
    const DeviceSandbox &name = readOnly(dialect);                                                 \
    QVERIFY2(name.isValid(), qPrintable(name.error()))

void tst_IpkgDialect::sandboxLayoutFollowsTheDialect_data()
{
    QTest::addColumn<Dialect>("dialect");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");

    // The absent column names the other tool's files, so a sandbox that carried both layouts at
    // once would fail.
    QTest::addRow("classic") << Dialect::Classic
                             << QStringList{"opt/etc/ipkg/crateman.conf",
                                            "opt/etc/ipkg/testing.conf", "opt/etc/ipkg/arch.conf",
                                            "opt/lib/ipkg/status", "opt/lib/ipkg/lists/crateman"}
                             << QStringList{"opt/etc/opkg.conf", "opt/etc/opkg", "opt/lib/opkg"};
    QTest::addRow("opkg") << Dialect::Opkg
                          << QStringList{"opt/etc/opkg.conf", "opt/etc/opkg/testing.conf",
                                         "opt/lib/opkg/status", "opt/lib/opkg/lists/crateman"}
                          << QStringList{"opt/etc/ipkg.conf", "opt/etc/ipkg", "opt/lib/ipkg"};
}

void tst_IpkgDialect::sandboxLayoutFollowsTheDialect()
{
    QFETCH(Dialect, dialect);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    MAKE_SANDBOX(sandbox, dialect);

    // The path is the failure message, as the check alone would not say which entry of the list
    // was wrong. std::as_const keeps the loop from detaching the list.
    for (const QString &path : std::as_const(present))
        QVERIFY2(sandbox.exists(path), qPrintable(path));
    for (const QString &path : std::as_const(absent))
        QVERIFY2(!sandbox.exists(path), qPrintable(path));
    // The testing source is there, commented out, and nothing of it was fetched.
    QVERIFY(
        sandbox.read(sandbox.sourceDirectory() + "/testing.conf").contains("\n#src/gz testing "));
    QVERIFY(!sandbox.exists(sandbox.database() + "/lists/testing"));
    // The starting point for other tests: the upgrade rows expect nano to go from 7.2-r0 to the
    // 8.0-r0 of the testing source.
    QCOMPARE(stanzaField(sandbox.read(sandbox.database() + "/status"), "nano", "Version"),
             QStringLiteral("7.2-r0"));
}

void tst_IpkgDialect::unknownDialectIsRefused()
{
    // An empty, existing directory is a usable target, which leaves the dialect's name as the
    // reason for the refusal.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The script is run directly, since the Dialect enum has no value for an unknown name.
    const DeviceSandbox::Run run =
        DeviceSandbox::run(DeviceSandbox::script(QStringLiteral("make-sandbox")),
                           {QStringLiteral("--dialect"), QStringLiteral("apt"), dir.path()});

    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.startsWith("usage: make-sandbox "), run.err.constData());
    // The name has to be checked before anything is created, so that a refused call leaves the
    // target untouched.
    QVERIFY(QDir(dir.path()).isEmpty());
}

void tst_IpkgDialect::versionNamesTheTool_data()
{
    QTest::addColumn<Dialect>("dialect");
    QTest::addColumn<QString>("option");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("err");

    // The classic tool prints its version on the error stream, opkg on standard output.
    QTest::addRow("classic --version")
        << Dialect::Classic << "--version" << QByteArray() << QByteArray("ipkg version 0.99.163\n");
    QTest::addRow("classic -v") << Dialect::Classic << "-v" << QByteArray()
                                << QByteArray("ipkg version 0.99.163\n");
    QTest::addRow("opkg --version")
        << Dialect::Opkg << "--version" << QByteArray("opkg version 0.4.4\n") << QByteArray();
    QTest::addRow("opkg -v") << Dialect::Opkg << "-v" << QByteArray("opkg version 0.4.4\n")
                             << QByteArray();
}

void tst_IpkgDialect::versionNamesTheTool()
{
    QFETCH(Dialect, dialect);
    QFETCH(QString, option);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);
    READ_ONLY_SANDBOX(sandbox, dialect);

    // Both streams are compared whole, so the empty column of a row checks that the tool stays
    // silent on the other stream.
    const DeviceSandbox::Run run = sandbox.ipkg({option});

    QCOMPARE(run.out, out);
    QCOMPARE(run.err, err);
    QCOMPARE(run.exitCode, 0);
}

void tst_IpkgDialect::listsInTheDialectsFormat_data()
{
    QTest::addColumn<Dialect>("dialect");
    QTest::addColumn<bool>("testing");
    QTest::addColumn<QStringList>("arguments");
    // The whole output, or with "..." first, lines that it holds.
    QTest::addColumn<QString>("expected");

    // Used as a line to look for, not as the whole output, so the rows do not depend on the other
    // packages in the feed.
    const QString jq = QStringLiteral("jq - 1.6-r0 - lightweight and flexible command-line JSON "
                                      "processor\n");
    QTest::addRow("classic list") << Dialect::Classic << false << QStringList{"list"} << "..." + jq;
    QTest::addRow("opkg list") << Dialect::Opkg << false << QStringList{"list"} << "..." + jq;
    // The newline after the dots ties the match to the start of a line. Here the classic tool adds
    // the description, which opkg leaves out in the next rows.
    QTest::addRow("classic list_installed")
        << Dialect::Classic << false << QStringList{"list_installed"}
        << "...\nnano - 7.2-r0 - small, friendly text editor inspired by Pico\n";
    QTest::addRow("opkg list_installed")
        << Dialect::Opkg << false << QStringList{"list_installed"} << sandboxInstalledVersions;
    // opkg takes the command with a hyphen and with an underscore, and both spellings have to give
    // the same output.
    QTest::addRow("opkg list-installed")
        << Dialect::Opkg << false << QStringList{"list-installed"} << sandboxInstalledVersions;
    // Each line holds the name, the installed version and the offered one. The offers come from
    // the testing source, so these rows set the testing column.
    const QString upgradable =
        QStringLiteral("busybox - 1.36.1-r0 - 1.36.1-r1\nnano - 7.2-r0 - 8.0-r0\n");
    QTest::addRow("opkg list-upgradable")
        << Dialect::Opkg << true << QStringList{"list-upgradable"} << upgradable;
    QTest::addRow("opkg list_upgradable")
        << Dialect::Opkg << true << QStringList{"list_upgradable"} << upgradable;
    // An empty expectation does not begin with "..." and so demands that the output is really
    // empty.
    QTest::addRow("opkg list-upgradable, nothing newer")
        << Dialect::Opkg << false << QStringList{"list-upgradable"} << QString();
}

void tst_IpkgDialect::listsInTheDialectsFormat()
{
    QFETCH(Dialect, dialect);
    QFETCH(bool, testing);
    QFETCH(QStringList, arguments);
    QFETCH(QString, expected);
    // Declared before the reference below, which may point into it, so that it lives long enough.
    std::unique_ptr<DeviceSandbox> own;
    // Switching on the testing source changes the sandbox. Done in the shared one, it would offer
    // newer versions to the rows that follow, such as "nothing newer".
    if (testing)
        own = std::make_unique<DeviceSandbox>(dialect);
    const DeviceSandbox &sandbox = own ? *own : readOnly(dialect);
    QVERIFY2(sandbox.isValid(), qPrintable(sandbox.error()));
    if (testing)
        QVERIFY(withTesting(sandbox));

    const DeviceSandbox::Run run = sandbox.ipkg(arguments);

    const QString out = QString::fromUtf8(run.out);
    // mid(3) drops the three dots, so "...\nnano - 7.2-r0 ..." is searched for from its newline
    // on.
    if (expected.startsWith(QLatin1String("...")))
        QVERIFY2(out.contains(expected.mid(3)), run.out.constData());
    else
        QCOMPARE(out, expected);
    // Checked in both directions: classic output has to end with the line and opkg output must
    // not. The leading newline requires it to stand on a line of its own after other output.
    QCOMPARE(out.endsWith('\n' + completionLine + '\n'), dialect == Dialect::Classic);
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.exitCode, 0);
}

void tst_IpkgDialect::infoAndStatusShowTheFields_data()
{
    QTest::addColumn<Dialect>("dialect");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("expected");

    // Both dialects and both commands begin alike for an installed package; the rows below differ
    // only in what follows.
    const QString nanoHead = QStringLiteral("Package: nano\nVersion: 7.2-r0\nDepends: "
                                            "libncursesw6\nStatus: install ok installed\n");
    const QString conffiles = QStringLiteral("Conffiles:\n /opt/etc/nanorc {CONF}\n");
    const QString nanoDownload =
        QStringLiteral("MD5Sum: {L:MD5Sum}\nSize: {L:Size}\nFilename: {L:Filename}\n");
    const QString nanoDescription =
        QStringLiteral("Description: small, friendly text editor inspired by Pico\n");
    const QString done = completionLine + '\n';
    // The classic tool writes the label "maintainer" in lower case, although the status file
    // spells the field "Maintainer", from where {S:Maintainer} takes the value.
    QTest::addRow("classic info of an installed package")
        << Dialect::Classic << QStringList{"info", "nano"}
        << nanoHead + "Section: editors\nArchitecture: armv5te\nmaintainer: {S:Maintainer}\n" +
               nanoDownload + conffiles + nanoDescription + '\n' + done;
    QTest::addRow("opkg info of an installed package")
        << Dialect::Opkg << QStringList{"info", "nano"}
        << nanoHead + "Section: editors\nArchitecture: armv5te\nMaintainer: {S:Maintainer}\n" +
               nanoDownload + conffiles + nanoDescription +
               "Installed-Size: {S:Installed-Size}\nInstalled-Time: {TIME}\n\n";
    // status shows fewer fields than info: no section, maintainer, download details or
    // description.
    QTest::addRow("classic status of an installed package")
        << Dialect::Classic << QStringList{"status", "nano"}
        << nanoHead + "Architecture: armv5te\n" + conffiles + '\n' + done;
    QTest::addRow("opkg status of an installed package")
        << Dialect::Opkg << QStringList{"status", "nano"}
        << nanoHead + "Architecture: armv5te\n" + conffiles +
               "Installed-Size: {S:Installed-Size}\nInstalled-Time: {TIME}\n\n";
    // %1 is the label of the maintainer line, which differs in case between the dialects; arg()
    // leaves the tokens in braces for filledIn(). The values come from the list with {L:...},
    // since jq is not installed.
    const QString jq = QStringLiteral(
        "Package: jq\nVersion: 1.6-r0\nDepends: libonig5\nStatus: unknown ok not-installed\n"
        "Section: utils\nArchitecture: armv5te\n%1: {L:Maintainer}\nMD5Sum: {L:MD5Sum}\n"
        "Size: {L:Size}\nFilename: {L:Filename}\n"
        "Description: lightweight and flexible command-line JSON processor\n");
    QTest::addRow("classic info of a package that is not installed")
        << Dialect::Classic << QStringList{"info", "jq"} << jq.arg("maintainer") + '\n' + done;
    // Installed-Size is known from the list, but there is no Installed-Time for a package that was
    // never installed.
    QTest::addRow("opkg info of a package that is not installed")
        << Dialect::Opkg << QStringList{"info", "jq"}
        << jq.arg("Maintainer") + "Installed-Size: {L:Installed-Size}\n\n";
    // An unknown package is no error in either dialect: the exit code is 0 and the error stream
    // stays empty. The classic tool still prints its closing line, opkg nothing.
    QTest::addRow("classic info of an unknown package")
        << Dialect::Classic << QStringList{"info", "nosuchpkg"} << done;
    QTest::addRow("opkg info of an unknown package, silent")
        << Dialect::Opkg << QStringList{"info", "nosuchpkg"} << QString();
    QTest::addRow("classic status of a package that is not installed")
        << Dialect::Classic << QStringList{"status", "jq"} << done;
    QTest::addRow("opkg status of a package that is not installed, silent")
        << Dialect::Opkg << QStringList{"status", "jq"} << QString();
}

void tst_IpkgDialect::infoAndStatusShowTheFields()
{
    QFETCH(Dialect, dialect);
    QFETCH(QStringList, arguments);
    QFETCH(QString, expected);
    READ_ONLY_SANDBOX(sandbox, dialect);

    const DeviceSandbox::Run run = sandbox.ipkg(arguments);

    // arguments.at(1) is the package name, so each row has to put it right after the command.
    QCOMPARE(QString::fromUtf8(run.out), filledIn(sandbox, expected, arguments.at(1)));
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.exitCode, 0);
}

void tst_IpkgDialect::infoShowsInstalledAndNewerVersion_data()
{
    QTest::addColumn<Dialect>("dialect");

    QTest::addRow("classic") << Dialect::Classic;
    QTest::addRow("opkg") << Dialect::Opkg;
}

void tst_IpkgDialect::infoShowsInstalledAndNewerVersion()
{
    QFETCH(Dialect, dialect);
    MAKE_SANDBOX(sandbox, dialect);
    QVERIFY(withTesting(sandbox));

    const DeviceSandbox::Run run = sandbox.ipkg({QStringLiteral("info"), QStringLiteral("nano")});

    // The installed version first, then the newer one with its whole description.
    static const QRegularExpression blank(QStringLiteral("\n\n"));
    // Each stanza ends with an empty line, so splitting leaves one more piece after the last
    // stanza. Two versions give three pieces: the two stanzas, then the closing line for the
    // classic tool or an empty string for opkg. takeLast() removes that piece before the count.
    QStringList stanzas = QString::fromUtf8(run.out).split(blank);
    QCOMPARE(stanzas.takeLast(), dialect == Dialect::Classic ? completionLine + '\n' : QString());
    QCOMPARE(stanzas.size(), 2);
    QVERIFY(stanzas.at(0).startsWith(
        "Package: nano\nVersion: 7.2-r0\nDepends: libncursesw6\nStatus: install ok installed\n"));
    QVERIFY(stanzas.at(1).startsWith("Package: nano\nVersion: 8.0-r0\nDepends: libncursesw6\n"
                                     "Status: unknown ok not-installed\n"));
    // The line starting with a space is the continuation of the description and shows that it is
    // not cut after its first line. Description follows Filename directly, with no Conffiles
    // between them, as this version is not installed.
    QVERIFY2(stanzas.at(1).contains(
                 "\nFilename: nano_8.0-r0_armv5te.ipk\nDescription: small, friendly text editor "
                 "inspired by Pico\n Version 8 brings modern key bindings by default"),
             qPrintable(stanzas.at(1)));
    QCOMPARE(run.exitCode, 0);
}

void tst_IpkgDialect::dryRunChangesNothing_data()
{
    QTest::addColumn<Dialect>("dialect");
    QTest::addColumn<bool>("testing");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("expected");

    // The classic tool ends a dry run this way even after listing what it would install, upgrade
    // or remove.
    const QString nothing = QStringLiteral("Nothing to be done\n") + completionLine + '\n';
    // The dependency comes before the package that needs it. The classic dry run also names the
    // downloads, which the opkg rows below do not have.
    QTest::addRow("classic install with a dependency")
        << Dialect::Classic << false << QStringList{"-noaction", "install", "jq"}
        << "Installing libonig5 (6.9.8-r0) to root...\n"
           "Downloading {MAIN}/libonig5_6.9.8-r0_armv5te.ipk\n"
           "Installing jq (1.6-r0) to root...\n"
           "Downloading {MAIN}/jq_1.6-r0_armv5te.ipk\n" +
               nothing;
    QTest::addRow("classic remove, spelt --noaction")
        << Dialect::Classic << false << QStringList{"--noaction", "remove", "htop"}
        << "Removing package htop from root...\n" + nothing;
    QTest::addRow("classic upgrade of everything")
        << Dialect::Classic << true << QStringList{"-noaction", "upgrade"}
        << "Upgrading busybox on root from 1.36.1-r0 to 1.36.1-r1...\n"
           "Downloading {TESTING}/busybox_1.36.1-r1_armv5te.ipk\n"
           "Upgrading nano on root from 7.2-r0 to 8.0-r0...\n"
           "Downloading {TESTING}/nano_8.0-r0_armv5te.ipk\n" +
               nothing;
    // The classic tool accepts both options together, whereas opkg refuses --force-defaults, as
    // opkgWordingAndExitCodes checks.
    QTest::addRow("classic dry run beside -force-defaults")
        << Dialect::Classic << true
        << QStringList{"-force-defaults", "-noaction", "upgrade", "nano"}
        << "Upgrading nano on root from 7.2-r0 to 8.0-r0...\n"
           "Downloading {TESTING}/nano_8.0-r0_armv5te.ipk\n" +
               nothing;
    // opkg leaves the revision out here: 6.9.8-r0 is shown as 6.9.8 and 1.6-r0 as 1.6.
    QTest::addRow("opkg install with a dependency")
        << Dialect::Opkg << false << QStringList{"--noaction", "install", "jq"}
        << "Installing libonig5 (6.9.8) on root.\nInstalling jq (1.6) on root.\n";
    QTest::addRow("opkg remove") << Dialect::Opkg << false
                                 << QStringList{"--noaction", "remove", "htop"}
                                 << "Removing htop (3.2.2) from root...\n";
    // Two lines per package: the first gives both versions in full, the second the new one without
    // its revision, so busybox 1.36.1-r1 reads 1.36.1.
    QTest::addRow("opkg upgrade of everything")
        << Dialect::Opkg << true << QStringList{"--noaction", "upgrade"}
        << "Upgrading busybox from 1.36.1-r0 to 1.36.1-r1 on root.\n"
           "Upgrading busybox (1.36.1) on root.\n"
           "Upgrading nano from 7.2-r0 to 8.0-r0 on root.\n"
           "Upgrading nano (8.0) on root.\n";
}

void tst_IpkgDialect::dryRunChangesNothing()
{
    QFETCH(Dialect, dialect);
    QFETCH(bool, testing);
    QFETCH(QStringList, arguments);
    QFETCH(QString, expected);
    MAKE_SANDBOX(sandbox, dialect);
    if (testing)
        QVERIFY(withTesting(sandbox));
    // Taken after the testing source was switched on, because that step itself changes a
    // configuration file and the lists.
    const QMap<QString, QByteArray> before = optTree(sandbox);

    const DeviceSandbox::Run run = sandbox.ipkg(arguments);

    // The rows use only the feed tokens, so no package name is needed.
    QCOMPARE(QString::fromUtf8(run.out), filledIn(sandbox, expected, QString()));
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.exitCode, 0);
    // The whole tree is compared, not just the status file, so a downloaded package or a leftover
    // temporary file under opt would show as well.
    QCOMPARE(optTree(sandbox), before);
}

void tst_IpkgDialect::opkgWordingAndExitCodes_data()
{
    QTest::addColumn<QString>("prepare");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("changes");

    // The same preparation as withTesting(), written as shell text so that it fits in the prepare
    // column. The paths are relative to the root, where inRoot() runs them. The command keeps the
    // path opt/bin/ipkg in the opkg dialect too.
    const QString testing = QStringLiteral(
        "sed -i 's/^#src/src/' opt/etc/opkg/testing.conf && opt/bin/ipkg update >/dev/null");
    QTest::addRow("install with a dependency")
        << QString() << QStringList{"install", "jq"}
        << "Installing libonig5 (6.9.8) on root.\n"
           "Downloading {MAIN}/libonig5_6.9.8-r0_armv5te.ipk.\n"
           "Installing jq (1.6) on root.\n"
           "Downloading {MAIN}/jq_1.6-r0_armv5te.ipk.\n"
        << QString() << 0 << true;
    // Asking for what is already there counts as success, with exit code 0 and an unchanged status
    // file.
    QTest::addRow("install of an installed package")
        << QString() << QStringList{"install", "nano"}
        << "Package nano (7.2-r0) installed in root is up to date.\n"
        << QString() << 0 << false;
    // The reason goes to the error stream and standard output stays empty.
    QTest::addRow("install of an unknown package")
        << QString() << QStringList{"install", "nosuchpkg"} << QString()
        << " * opkg_prepare_url_for_install: Couldn't find anything to satisfy 'nosuchpkg'.\n"
        << 255 << false;
    QTest::addRow("remove") << QString() << QStringList{"remove", "htop"}
                            << "Removing htop (3.2.2) from root...\n"
                            << QString() << 0 << true;
    QTest::addRow("remove of a package that is not installed")
        << QString() << QStringList{"remove", "jq"} << "No packages removed.\n"
        << QString() << 0 << false;
    QTest::addRow("remove of an unknown package")
        << QString() << QStringList{"remove", "nosuchpkg"} << "No packages removed.\n"
        << QString() << 0 << false;
    QTest::addRow("remove refused: installed packages depend on it")
        << QString() << QStringList{"remove", "libncursesw6"} << "No packages removed.\n"
        << dependentsWarning << 255 << false;
    // A dry run reports the refusal just as the real one does, with the same two streams and exit
    // code.
    QTest::addRow("dry run of a refused remove")
        << QString() << QStringList{"--noaction", "remove", "libncursesw6"}
        << "No packages removed.\n"
        << dependentsWarning << 255 << false;
    // One bad feed makes the exit code 1, yet the good one is still updated. The changes column is
    // false because it covers only the status file, not the fetched lists.
    QTest::addRow("update with a missing feed: the others are updated")
        << "echo 'src/gz gone file:///nonexistent/feed' >opt/etc/opkg/gone.conf"
        << QStringList{"update"}
        << "Downloading {MAIN}/Packages.gz.\nUpdated source 'crateman'.\n"
           "Downloading file:///nonexistent/feed/Packages.gz.\n"
        << " * opkg_download_file: ///nonexistent/feed/Packages.gz: No such file.\n"
        << 1 << false;
    QTest::addRow("upgrade of everything")
        << testing << QStringList{"upgrade"}
        << "Upgrading busybox from 1.36.1-r0 to 1.36.1-r1 on root.\n"
           "Upgrading busybox (1.36.1) on root.\n"
           "Downloading {TESTING}/busybox_1.36.1-r1_armv5te.ipk.\n"
           "Upgrading nano from 7.2-r0 to 8.0-r0 on root.\n"
           "Upgrading nano (8.0) on root.\n"
           "Downloading {TESTING}/nano_8.0-r0_armv5te.ipk.\n"
        << QString() << 0 << true;
    QTest::addRow("upgrade of everything, nothing newer: silent")
        << QString() << QStringList{"upgrade"} << QString() << QString() << 0 << false;
    QTest::addRow("upgrade of an up-to-date package: silent")
        << QString() << QStringList{"upgrade", "nano"} << QString() << QString() << 0 << false;
    // The complaint is on the error stream but the exit code is 0, so the exit code alone does not
    // tell that nothing was upgraded.
    QTest::addRow("upgrade of a package that is not installed")
        << QString() << QStringList{"upgrade", "jq"} << QString()
        << " * opkg_solver_upgrade: Package jq not installed.\n"
        << 0 << false;
    // The package that is not installed is reported and passed over, and busybox is upgraded all
    // the same.
    QTest::addRow("upgrade of one installed and one not installed")
        << testing << QStringList{"upgrade", "jq", "busybox"}
        << "Upgrading busybox from 1.36.1-r0 to 1.36.1-r1 on root.\n"
           "Upgrading busybox (1.36.1) on root.\n"
           "Downloading {TESTING}/busybox_1.36.1-r1_armv5te.ipk.\n"
        << " * opkg_solver_upgrade: Package jq not installed.\n"
        << 0 << true;
    const QString noCommand = QStringLiteral("opkg must have one sub-command argument\n");
    // Each would change the root if the option were taken.
    for (const QStringList &command : {QStringList{"install", "jq"}, QStringList{"remove", "htop"},
                                       QStringList{"upgrade", "busybox"}}) {
        // The upgrade row needs the testing source, since without a newer version an accepted
        // option would change nothing either and the row would prove little. For install and
        // remove the fresh sandbox is enough.
        QTest::addRow("--force-defaults %s refused", qPrintable(command.first()))
            << (command.first() == QLatin1String("upgrade") ? testing : QString())
            << QStringList{"--force-defaults"} + command << opkgUsage
            << "opkg: unrecognized option '--force-defaults'\n" + noCommand << 1 << false;
    }
    QTest::addRow("--force_defaults refused")
        << QString() << QStringList{"--force_defaults", "install", "jq"} << opkgUsage
        << "opkg: unrecognized option '--force_defaults'\n" + noCommand << 1 << false;
    // After a single dash the letters are read as short options, so the complaint is about 'n',
    // the first of them, and not about the whole word.
    QTest::addRow("the classic -noaction refused")
        << QString() << QStringList{"-noaction", "install", "jq"} << opkgUsage
        << "opkg: invalid option -- 'n'\n" + noCommand << 1 << false;
    QTest::addRow("no command") << QString() << QStringList() << opkgUsage << noCommand << 1
                                << false;
    // Here the reason stands alone, without the "must have one sub-command" line that the refused
    // options bring.
    QTest::addRow("unknown command") << QString() << QStringList{"frobnicate"} << opkgUsage
                                     << "opkg: unknown sub-command frobnicate\n"
                                     << 1 << false;
    QTest::addRow("remove without a package")
        << QString() << QStringList{"remove"} << opkgUsage
        << "opkg: the ``remove'' command requires at least one argument\n"
        << 1 << false;
}

void tst_IpkgDialect::opkgWordingAndExitCodes()
{
    QFETCH(QString, prepare);
    QFETCH(QStringList, arguments);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QFETCH(int, exitCode);
    QFETCH(bool, changes);
    // The rows that change nothing and need nothing prepared share a sandbox.
    std::unique_ptr<DeviceSandbox> own;
    // A row that changes packages or needs preparation gets a sandbox of its own. Rows marked
    // false rely on that mark being right, as they share the one from readOnly().
    if (!prepare.isEmpty() || changes)
        own = std::make_unique<DeviceSandbox>(Dialect::Opkg);
    const DeviceSandbox &sandbox = own ? *own : readOnly(Dialect::Opkg);
    QVERIFY2(sandbox.isValid(), qPrintable(sandbox.error()));
    // With an empty prepare this does nothing, so the shared sandbox is not touched.
    QVERIFY(inRoot(sandbox, prepare));
    const QString statusFile = sandbox.database() + QStringLiteral("/status");
    // Read after the preparation, so that only what the tested command does counts as a change.
    const QByteArray status = sandbox.read(statusFile);

    // opkg never reads standard input: an answer waiting there changes nothing.
    const DeviceSandbox::Run run = sandbox.ipkg(arguments, "y\n");

    // Only the first line and one option line of the usage text are checked, which leaves room for
    // the rest of the option list.
    if (out == opkgUsage) {
        // The usage on standard output, the reason on the error stream.
        QVERIFY2(run.out.startsWith(opkgUsage.toUtf8() + '\n'), run.out.constData());
        QVERIFY(run.out.contains("\n\t-v, --version "));
    } else {
        QCOMPARE(QString::fromUtf8(run.out), filledIn(sandbox, out, QString()));
    }
    QCOMPARE(QString::fromUtf8(run.err), err);
    QCOMPARE(run.exitCode, exitCode);
    // Compared with the expected flag, so it fails both when a command that should act does
    // nothing and when one that should not has changed the status file.
    QCOMPARE(sandbox.read(statusFile) != status, changes);
    QVERIFY(!run.out.contains(completionLine.toUtf8()));
}

void tst_IpkgDialect::opkgKeepsChangedConfigurationFileBeside_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("prepare");
    QTest::addColumn<bool>("kept");

    QTest::addRow("upgrade of the package") << QStringList{"upgrade", "nano"} << QString() << true;
    QTest::addRow("upgrade of everything") << QStringList{"upgrade"} << QString() << true;
    // install of a package that is already there moves it to the newer version once one is
    // offered, so it has to treat the configuration file as upgrade does.
    QTest::addRow("install of the newer version")
        << QStringList{"install", "nano"} << QString() << true;
    QTest::addRow("an earlier copy beside it is replaced")
        << QStringList{"upgrade", "nano"} << "echo old >opt/etc/nanorc-opkg" << true;
    // Seen from opt/etc, "../../outside" is a file directly in the root that does not exist.
    // Writing through the link would create it, which the test looks for.
    QTest::addRow("a link in the copy's place is not followed")
        << QStringList{"upgrade", "nano"} << "ln -s ../../outside opt/etc/nanorc-opkg" << false;
}

void tst_IpkgDialect::opkgKeepsChangedConfigurationFileBeside()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, prepare);
    QFETCH(bool, kept);
    MAKE_SANDBOX(sandbox, Dialect::Opkg);
    QVERIFY(withTesting(sandbox));
    const QString nanorc = QStringLiteral("opt/etc/nanorc");
    // The added line makes the file differ from the one the package installed, which is what
    // brings the notice and the copy about. The content is kept to compare with afterwards.
    const QByteArray mine = sandbox.read(nanorc) + "set mouse\n";
    QVERIFY(sandbox.write(nanorc, mine));
    // Runs after the update and before the upgrade, so the old copy or the link is in place when
    // the new file would be written.
    QVERIFY(inRoot(sandbox, prepare));

    // No question: an answer waiting on standard input is never read.
    const DeviceSandbox::Run run = sandbox.ipkg(arguments, "y\n");

    const QString notice = filledIn(
        sandbox,
        QStringLiteral("Existing conffile {ROOT}/opt/etc/nanorc is different from the conffile "
                       "in the new package.\n"
                       " The new conffile will be placed at {ROOT}/opt/etc/nanorc-opkg.\n"),
        QString());
    // The notice has to be the last thing printed. In the row with the link it must not appear
    // there, because no copy is placed.
    QCOMPARE(QString::fromUtf8(run.out).endsWith(notice), kept);
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.exitCode, 0);
    // Holds in each row: the user's own file keeps its exact content whether or not the new one
    // could be placed beside it.
    QCOMPARE(sandbox.read(nanorc), mine);
    // The version in the first line tells the new file from the "old" text that one row puts there
    // beforehand. Otherwise the link has to be still a link, with nothing created at its target.
    if (kept)
        QVERIFY(sandbox.read(nanorc + "-opkg").startsWith("# nanorc for nano 8.0-r0 "));
    else
        QVERIFY(QFileInfo(sandbox.path(nanorc + "-opkg")).isSymLink() &&
                !sandbox.exists(QStringLiteral("outside")));
    // The upgrade goes through in the row with the link as well, where the new configuration file
    // is not kept.
    QCOMPARE(stanzaField(sandbox.read(sandbox.database() + "/status"), "nano", "Version"),
             QStringLiteral("8.0-r0"));
    // The copy belongs to no package, so it is not part of nano's files.
    QVERIFY(!sandbox.read(sandbox.database() + "/info/nano.list").contains("nanorc-opkg"));
}

void tst_IpkgDialect::sourcesAreReadWhereTheToolReadsThem_data()
{
    QTest::addColumn<Dialect>("dialect");
    QTest::addColumn<QStringList>("read");
    QTest::addColumn<QStringList>("ignored");

    // The first list holds the main file and a *.conf file in the directory. The second holds
    // names that only resemble them, ending in ".conf.orig" or lacking the suffix, and the other
    // tool's own places.
    QTest::addRow("classic: ipkg.conf and ipkg/*.conf")
        << Dialect::Classic << QStringList{"opt/etc/ipkg.conf", "opt/etc/ipkg/extra.conf"}
        << QStringList{"opt/etc/ipkg/extra.conf.orig", "opt/etc/ipkg/extra", "opt/etc/opkg.conf",
                       "opt/etc/opkg/extra.conf"};
    QTest::addRow("opkg: opkg.conf and opkg/*.conf")
        << Dialect::Opkg << QStringList{"opt/etc/opkg.conf", "opt/etc/opkg/extra.conf"}
        << QStringList{"opt/etc/opkg/extra.conf.orig", "opt/etc/opkg/extra", "opt/etc/ipkg.conf",
                       "opt/etc/ipkg/extra.conf"};
}

void tst_IpkgDialect::sourcesAreReadWhereTheToolReadsThem()
{
    QFETCH(Dialect, dialect);
    QFETCH(QStringList, read);
    QFETCH(QStringList, ignored);
    MAKE_SANDBOX(sandbox, dialect);
    // Each file names a source of its own, "sourceN", after what it holds already.
    const QStringList files = read + ignored;
    // One feed can serve all of these sources, as each fetched list is stored under the name of
    // its source and not by its address.
    const QByteArray url = sandbox.feedUrl(QStringLiteral("testing")).toUtf8();
    // The existing content is written back in front of the new line; otherwise the source that the
    // sandbox configures itself could be lost, and the check of lists/crateman at the end relies
    // on it.
    for (qsizetype i = 0; i < files.size(); ++i) {
        QVERIFY(sandbox.write(files.at(i), sandbox.read(files.at(i)) + "src/gz source" +
                                               QByteArray::number(i) + ' ' + url + '\n'));
    }

    const DeviceSandbox::Run run = sandbox.ipkg({QStringLiteral("update")});

    QCOMPARE(run.exitCode, 0);
    // The files to be read come first in the joined list, so i < read.size() says whether a list
    // is due. With two read and four ignored, source0 and source1 must exist and source2 to
    // source5 must not.
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QString list = sandbox.database() + "/lists/source" + QString::number(i);
        QVERIFY2(sandbox.exists(list) == (i < read.size()), qPrintable(files.at(i)));
    }
    // The sources that the sandbox configures are read as before.
    QVERIFY(sandbox.exists(sandbox.database() + QStringLiteral("/lists/crateman")));
}

// Runs the tests with a core application and no graphical one, so no display is needed. The
// include below brings in the moc output, which is required because the Q_OBJECT class is defined
// in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_IpkgDialect)
#include "tst_ipkgdialect.moc"
