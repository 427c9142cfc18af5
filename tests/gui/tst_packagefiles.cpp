// A package file from the memory card, through the real window: the pen-sized chooser of the
// files found on the card and in the home, the refusal of a file that is no package or not
// for this device, and the same trial, question and install as a package of the lists, with
// the file's path given to the tool; with replayed captures of the classic tool, and end to
// end with the stand-in tool in both of its dialects.

#include "appfixture.h"
#include "capture.h"
#include "chooseranswer.h"
#include "choosersheet.h"
#include "devicepaths.h"
#include "historylog.h"
#include "ipkfile.h"
#include "packagedetails.h"
#include "packagefile.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

namespace {

const QByteArray helloControl("Package: hello\nVersion: 1.0-1\nArchitecture: all\n"
                              "Description: greets\n");

// The classic tool's list, and its answers for a package file, as captured: the trial names
// the package the file holds, the install does not download it.
QByteArray tool()
{
    QByteArray install;
    for (const QString &line : Capture::outputOf("ipkg-0.99.163", "39-install-local-ipk"))
        install += "printf '%s\\n' " + Sandbox::shellQuote(line.toUtf8()) + "\n";
    return "case \"$*\" in\n"
           "list) printf 'alpha - 1.0 - first\\nSuccessfully terminated.\\n' ;;\n"
           "list_installed) echo 'Successfully terminated.' ;;\n"
           "'-noaction --force-defaults install '/*) printf 'Installing hello (1.0-1) to "
           "root...\\nNothing to be done\\nSuccessfully terminated.\\n' ;;\n"
           "'--force-defaults install '/*)\n" +
           install + " ;;\n*) echo 'Successfully terminated.' ;;\nesac\n";
}

bool activate(AppFixture &app)
{
    app.window->activateWindow();
    return QTest::qWaitForWindowActive(app.window.get());
}

bool makeSandbox(const Sandbox &sandbox, const QString &dialect)
{
    return QProcess::execute(QStringLiteral("sh"), {MAKE_SANDBOX, "--dialect", dialect, "--feed",
                                                    DEMO_FEED, sandbox.root()}) == 0;
}

QStringList installedNames(const Sandbox &sandbox)
{
    QProcess ipkg;
    ipkg.start(sandbox.path("/opt/bin/ipkg"), {"list_installed"});
    if (!ipkg.waitForFinished(20000))
        return {};
    QStringList names;
    for (const QString &line : QString::fromUtf8(ipkg.readAllStandardOutput()).split('\n'))
        names << line.section(" - ", 0, 0);
    return names;
}

} // namespace

class tst_PackageFiles : public QObject
{
    Q_OBJECT

private slots:
    void chooserShowsTheFilesFound();
    void chooserSaysWhereItLookedWhenThereAreNone();
    void fileInstalledThroughTrialAndQuestion_data();
    void fileInstalledThroughTrialAndQuestion();
    void filesRefused_data();
    void filesRefused();
    void standInInstallsTheCardsPackage_data();
    void standInInstallsTheCardsPackage();
};

void tst_PackageFiles::chooserShowsTheFilesFound()
{
    AppFixture app;
    app.sandbox.writeTool(tool());
    const QByteArray hello = IpkFile::arPackage(helloControl);
    app.sandbox.writeFile("/media/card/hello_1.0-1_all.ipk", hello);
    app.sandbox.writeFile("/media/card/notes.ipk", "not a package\n");
    app.sandbox.writeFile("/media/card/deep/deeper/lost.ipk", hello);
    app.start();
    QVERIFY(app.settled());
    ChooserSeen chooser;
    answerChooser(app, chooser, QString());
    // The float bar's third entry, as F3 taps it.
    app.key(Qt::Key_Menu);
    app.key(Qt::Key_F3);
    QTRY_VERIFY(chooser.seen);
    QCOMPARE(chooser.title, QStringLiteral("Install a package file\u2026"));
    QCOMPARE(chooser.rows,
             QStringList({"hello 1.0-1 \u00b7 " + PackageDetails::sizeText(hello.size()) +
                              " \u00b7 all \u00b7 hello_1.0-1_all.ipk",
                          "notes.ipk \u00b7 not a package: it is not an archive of the kind that "
                          "package files are"}));
    QVERIFY(chooser.rowHeight >= ChooserSheet::rowHeight);
    // Looking ran nothing.
    QCOMPARE(app.sandbox.toolRuns(), AppFixture::startRuns());
    QCOMPARE(app.boxes.titles(), QStringList{"Install a package file\u2026"});
}

void tst_PackageFiles::chooserSaysWhereItLookedWhenThereAreNone()
{
    AppFixture app;
    app.sandbox.writeTool(tool());
    app.start();
    QVERIFY(app.settled());
    ChooserSeen chooser;
    answerChooser(app, chooser, QString());
    app.key(Qt::Key_F10);
    QTRY_VERIFY(chooser.seen);
    QVERIFY(chooser.rows.isEmpty());
    QCOMPARE(chooser.empty,
             QStringLiteral("No package files (.ipk) were found on the memory card (/media, "
                            "/mnt) or in your home folder, nor in their folders one level down."));
    QCOMPARE(app.commandsEnabled(), (QList<bool>{true, true, false, true, false}));
}

void tst_PackageFiles::fileInstalledThroughTrialAndQuestion_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("bytes");

    QTest::addRow("an ar package on the card")
        << "/media/card/hello_1.0-1_all.ipk" << IpkFile::arPackage(helloControl);
    QTest::addRow("OpenWrt's form, in a folder and a name with spaces")
        << "/mnt/usb stick/my packages/hello 1.0.ipk" << IpkFile::tarGzPackage(helloControl);
}

void tst_PackageFiles::fileInstalledThroughTrialAndQuestion()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, bytes);

    AppFixture app;
    app.sandbox.writeTool(tool(), Sandbox::VersionAnswer::Classic, Sandbox::DryRunAnswer::FromBody);
    app.sandbox.writeFile(file, bytes);
    app.start();
    QVERIFY(app.settled());
    ChooserSeen chooser;
    answerChooser(app, chooser, "hello 1.0-1");
    QStringList questions;
    QStringList rooms;
    app.boxes.onBox([&questions, &rooms](const MessageBoxWatcher::Box &box) {
        if (box.title == "Install Package") {
            questions << box.text;
            rooms << box.informativeText;
        }
    });
    app.boxes.setAnswer("Install");
    app.key(Qt::Key_F10);
    QTRY_VERIFY(chooser.seen);
    QVERIFY(app.settled());

    // The path goes to the tool as one argument, in the trial and in the install.
    const QString path = app.sandbox.path(file);
    QCOMPARE(app.sandbox.toolRuns(),
             AppFixture::startRuns() +
                 QStringList({"-noaction\t--force-defaults\tinstall\t" + path,
                              "--force-defaults\tinstall\t" + path, "list", "list_installed"}));
    QCOMPARE(app.boxes.titles(),
             QStringList({"Install a package file\u2026", "Install Package", "Ipkg Completed!"}));
    // The question names the package the file holds.
    QCOMPARE(questions, QStringList{"Install hello?"});
    // No list holds it: the room it needs is at least the file's own size.
    QCOMPARE(rooms.size(), 1);
    QVERIFY2(rooms.first().contains(
                 QRegularExpression("Needs at least \\d+(\\.\\d)? [KM]?B; .* free\\.")),
             qPrintable(rooms.first()));
    // The install's own words stay in the pane, and the history has it.
    QVERIFY2(app.pane()->toPlainText().contains("Installing hello (1.0-1) to root...\n"
                                                "Configuring hello\nSuccessfully terminated."),
             qPrintable(app.pane()->toPlainText()));
    const QList<HistoryRecord> records = HistoryLog(DevicePaths::historyDir()).read();
    QCOMPARE(records.size(), 1);
    QCOMPARE(records.first().action(), QStringLiteral("Installed hello"));
    QCOMPARE(records.first().names, QStringList{path});
}

void tst_PackageFiles::filesRefused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");

    QTest::addRow("a file that is no package")
        << QByteArray("#!/bin/sh\necho owned\n") << "odd.ipk"
        << "Not a Package"
        << "The file \u201codd.ipk\u201d cannot be installed: it is not an archive of the kind "
           "that package files are.\nNothing was done.";
    QTest::addRow("a package for another architecture")
        << IpkFile::arPackage("Package: routerstats\nVersion: 2.1-1\nArchitecture: mipsel\n")
        << "routerstats"
        << "Wrong Architecture"
        << "The package routerstats 2.1-1 in \u201codd.ipk\u201d is built for mipsel, which this "
           "device does not run (it runs all, armv5te).\nNothing was done.";
}

void tst_PackageFiles::filesRefused()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, row);
    QFETCH(QString, title);
    QFETCH(QString, text);

    AppFixture app;
    app.sandbox.writeTool(tool());
    // The architectures the device runs, as the classic tool reads them.
    app.sandbox.writeFile("/opt/etc/ipkg/arch.conf", "arch all 1\narch armv5te 10\n");
    app.sandbox.writeFile("/media/card/odd.ipk", bytes);
    app.start();
    QVERIFY(app.settled());
    ChooserSeen chooser;
    answerChooser(app, chooser, row);
    app.key(Qt::Key_F10);
    QTRY_VERIFY(chooser.seen);
    QTRY_COMPARE(app.boxes.titles(), QStringList({"Install a package file\u2026", title}));
    QCOMPARE(app.boxes.boxes().last().text, text);
    QCOMPARE(app.boxes.boxes().last().icon, QMessageBox::Critical);
    QVERIFY(app.settled());
    // Nothing ran, and the controls are back.
    QCOMPARE(app.sandbox.toolRuns(), AppFixture::startRuns());
    QCOMPARE(app.commandsEnabled(), (QList<bool>{true, true, false, true, false}));
}

void tst_PackageFiles::standInInstallsTheCardsPackage_data()
{
    QTest::addColumn<QString>("dialect");
    QTest::addRow("classic ipkg") << "ipkg";
    QTest::addRow("opkg") << "opkg";
}

void tst_PackageFiles::standInInstallsTheCardsPackage()
{
    QFETCH(QString, dialect);

    AppFixture app;
    QVERIFY(makeSandbox(app.sandbox, dialect));
    app.start();
    QVERIFY(app.settled());
    QVERIFY(!installedNames(app.sandbox).contains("sketchpad"));

    // The demo's card holds four files; the one for a router is refused.
    ChooserSeen refused;
    answerChooser(app, refused, "routerstats");
    app.key(Qt::Key_F10);
    QTRY_VERIFY(refused.seen);
    QCOMPARE(refused.rows.size(), 4);
    QTRY_COMPARE(app.boxes.titles().last(), QStringLiteral("Wrong Architecture"));
    QVERIFY(app.settled());

    QVERIFY(activate(app));
    app.boxes.clear();
    ChooserSeen chooser;
    answerChooser(app, chooser, "sketchpad 1.2-1");
    app.key(Qt::Key_F10);
    QTRY_VERIFY(chooser.seen);
    QVERIFY(app.settled());
    QCOMPARE(app.boxes.titles(),
             QStringList({"Install a package file\u2026", "Install Package", "Ipkg Completed!"}));
    QVERIFY(installedNames(app.sandbox).contains("sketchpad"));
    QCOMPARE(HistoryLog(DevicePaths::historyDir()).read().value(0).action(),
             QStringLiteral("Installed sketchpad"));

    // It shows in its section among the installed packages.
    QTest::mouseClick(app.radio("radioButton_show_installed"), Qt::LeftButton);
    QVERIFY(app.settled());
    QVERIFY(activate(app));
    ChooserSeen sections;
    answerChooser(app, sections, "Quillet (");
    app.key(Qt::Key_F8);
    QTRY_VERIFY(sections.seen);
    QTRY_COMPARE(app.listTexts().size(), 1);
    QVERIFY(app.listTexts().first().startsWith("sketchpad - 1.2-1"));

    // And the demo feed's games are twelve.
    QTest::mouseClick(app.radio("radioButton_show_all"), Qt::LeftButton);
    QVERIFY(app.settled());
    QVERIFY(activate(app));
    ChooserSeen games;
    answerChooser(app, games, "Games (12)");
    app.key(Qt::Key_F8);
    QTRY_VERIFY(games.seen);
    // The stand-in lists an installed package that no list holds among all of them.
    QCOMPARE(games.rows.first(), QStringLiteral("All sections (401)"));
    QTRY_COMPARE(app.listTexts().size(), 12);
}

QTEST_MAIN(tst_PackageFiles)
#include "tst_packagefiles.moc"
