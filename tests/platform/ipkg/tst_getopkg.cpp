/*
 * Runs the committed bootstrap script against sandboxed device roots and checks its exit code, its
 * messages and the files it leaves. The script itself supplies the name and the SHA-256 sum of the
 * tool package, so the tests follow it when the package changes. Damage to the feed has to be done
 * before getOpkg() is called. The last test uses no sandbox: it builds the package anew and
 * compares its name and sum with what the script holds.
 */
#include "devicesandbox.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {
const QString toolPath = QStringLiteral("opt/bin/ipkg");

// The value of a "NAME=value" line at the top of the committed bootstrap script.
QString scriptSetting(const QString &name)
{
    QFile file(QStringLiteral(CRATEMAN_SOURCE_DIR "/platform/get_opkg"));
    // An unreadable script gives the same null string as a setting that is missing, so a caller
    // sees both as a failed comparison or a path without a file name.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The multiline option lets ^ and $ match at every line, not just at the ends of the file. A
    // value ends at the line's end and may hold no space: "TOOL_PACKAGE=a.ipk" gives "a.ipk".
    const QRegularExpression line(QStringLiteral("^%1=(\\S+)$").arg(name),
                                  QRegularExpression::MultilineOption);
    return line.match(QString::fromUtf8(file.readAll())).captured(1);
}

QString bootstrapPackage()
{
    return QStringLiteral("feed/bootstrap/") + scriptSetting(QStringLiteral("TOOL_PACKAGE"));
}
} // namespace

// A macro because QVERIFY2 returns from the function it stands in; inside a helper it would not
// stop the test.
#define MAKE_SANDBOX(name, ...)                                                                    \
    const DeviceSandbox name{__VA_ARGS__};                                                         \
    QVERIFY2(name.isValid(), qPrintable(name.error()))

class tst_GetOpkg : public QObject
{
    Q_OBJECT

private slots:
    void bootstrapInstallsWorkingTool();
    void bootstrapKeepsExistingSourceConfiguration();
    void badDownloadInstallsNothing_data();
    void badDownloadInstallsNothing();
    void committedSumMatchesBootstrapPackage();
};

void tst_GetOpkg::bootstrapInstallsWorkingTool()
{
    MAKE_SANDBOX(sandbox, DeviceSandbox::Tool::Missing);
    // Without this premise the checks below could pass on a tool that was there before.
    QVERIFY(!sandbox.exists(toolPath));

    const DeviceSandbox::Run run = sandbox.getOpkg();

    QVERIFY2(run.exitCode == 0, run.out.constData());
    QVERIFY(QFileInfo(sandbox.path(toolPath)).isExecutable());
    // The bootstrap package carries the classic dialect.
    QCOMPARE(sandbox.ipkg({QStringLiteral("--version")}).err,
             QByteArray("ipkg version 0.99.163\n"));
    QCOMPARE(sandbox.read(QStringLiteral("opt/etc/ipkg/crateman.conf")),
             "src/gz crateman " + sandbox.feedUrl(QStringLiteral("main")).toUtf8() + '\n');
    // It has fetched the lists already, so the tool works at once.
    QVERIFY(sandbox.exists(QStringLiteral("opt/lib/ipkg/lists/crateman")));
    const DeviceSandbox::Run install =
        sandbox.ipkg({QStringLiteral("install"), QStringLiteral("nano")});
    QCOMPARE(install.lines().value(install.lines().size() - 1),
             QStringLiteral("Successfully terminated."));
    QVERIFY(sandbox.exists(QStringLiteral("opt/bin/nano")));
    // The work names start with a dot, so without QDir::Hidden a leftover would go unseen.
    QVERIFY(QDir(sandbox.path(QStringLiteral("opt")))
                .entryList({QStringLiteral(".get_opkg.*")}, QDir::AllEntries | QDir::Hidden)
                .isEmpty());
}

void tst_GetOpkg::bootstrapKeepsExistingSourceConfiguration()
{
    MAKE_SANDBOX(sandbox, DeviceSandbox::Tool::Missing);
    // Same file and source name as the script would write, but another feed, so that overwriting
    // it shows in the bytes.
    const QByteArray own =
        "src/gz crateman " + sandbox.feedUrl(QStringLiteral("testing")).toUtf8() + '\n';
    QVERIFY(sandbox.write(QStringLiteral("opt/etc/ipkg/crateman.conf"), own));

    const DeviceSandbox::Run run = sandbox.getOpkg();

    QVERIFY2(run.exitCode == 0, run.out.constData());
    QCOMPARE(sandbox.read(QStringLiteral("opt/etc/ipkg/crateman.conf")), own);
    QVERIFY(sandbox.exists(toolPath));
}

void tst_GetOpkg::badDownloadInstallsNothing_data()
{
    QTest::addColumn<bool>("tamper");
    // The script tells the two failures apart by exit code: 3 for a wrong sum, 2 for a failed
    // download.
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");

    QTest::addRow("tampered package") << true << 3 << QStringLiteral("checksum mismatch");
    QTest::addRow("unreachable source")
        << false << 2 << QStringLiteral("the source is unreachable");
}

void tst_GetOpkg::badDownloadInstallsNothing()
{
    QFETCH(bool, tamper);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    MAKE_SANDBOX(sandbox, DeviceSandbox::Tool::Missing);
    const QString package = bootstrapPackage();
    if (tamper) {
        // Same size, one byte flipped: only the sum can tell.
        QByteArray data = sandbox.read(package);
        // Also keeps the index size() - 100 inside the data when the package could not be read.
        QVERIFY(data.size() > 1000);
        data[data.size() - 100] = char(data[data.size() - 100] ^ 0x01);
        QVERIFY(sandbox.write(package, data));
    } else {
        // Only the package goes; that is enough for the script to call the source unreachable.
        QVERIFY(QFile::remove(sandbox.path(package)));
    }

    const DeviceSandbox::Run run = sandbox.getOpkg();

    // Checked first, because an exit code means nothing after a crash.
    QCOMPARE(run.exitStatus, QProcess::NormalExit);
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(run.out.contains(message.toUtf8()), run.out.constData());
    QVERIFY(run.out.contains("The package tool was not installed."));
    // Not a file of it: the root is as it was.
    QVERIFY(!sandbox.exists(QStringLiteral("opt")));
}

void tst_GetOpkg::committedSumMatchesBootstrapPackage()
{
    // The sum in the committed script must be that of the package that platform/ipkg makes
    // today; after a change to the tool, scripts/make-feed --update-sum DIR writes it.
    QTemporaryDir out;
    QVERIFY(out.isValid());
    const DeviceSandbox::Run made =
        DeviceSandbox::run(DeviceSandbox::script(QStringLiteral("make-feed")),
                           {QStringLiteral("--bootstrap-only"), out.path()});
    QVERIFY2(made.exitCode == 0, made.err.constData());
    const QStringList built =
        QDir(out.filePath(QStringLiteral("bootstrap"))).entryList(QDir::Files);
    // Exactly one file, under the name that the script asks for; a renamed package fails here,
    // before its sum is looked at.
    QCOMPARE(built, QStringList({scriptSetting(QStringLiteral("TOOL_PACKAGE"))}));
    QFile package(out.filePath(QStringLiteral("bootstrap/") + built.value(0)));
    QVERIFY(package.open(QIODevice::ReadOnly));

    const QString sum = QString::fromLatin1(
        QCryptographicHash::hash(package.readAll(), QCryptographicHash::Sha256).toHex());

    QVERIFY2(sum == scriptSetting(QStringLiteral("TOOL_SHA256")),
             "platform/get_opkg carries a stale sum: run scripts/make-feed --update-sum on a "
             "scratch directory");
}

QTEST_GUILESS_MAIN(tst_GetOpkg)
#include "tst_getopkg.moc"
