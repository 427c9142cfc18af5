// The program with each of the four real package tools, replayed from what they printed
// (tests/captures): the tool found at the start, the arguments each command gives it, the
// question that its trial run leads to, the box that tells the outcome, the reload, and the
// lists afterwards.

#include "appfixture.h"
#include "bottombarwidget.h"
#include "capturefiles.h"

#include "longpressbutton.h"
#include "packagedetailssheet.h"
#include "packagelistmodel.h"
#include "pen.h"
#include "toolprobe.h"

#include <QAccessible>
#include <QLabel>
#include <QTextLayout>
#include <QtTest>

namespace {

const QString classic = QStringLiteral("ipkg-0.99.163");
const QString opkg01 = QStringLiteral("opkg-0.1.8");
const QString opkg04 = QStringLiteral("opkg-0.4.4");
const QString openwrt = QStringLiteral("opkg-openwrt");
const QString all[] = {classic, opkg01, opkg04, openwrt};

// One answer of the replaying tool: a capture, or a literal output (exit code 0) where the
// captures hold none ("=" in front).
struct Answer
{
    QString arguments; // as the tool gets them, separated by spaces
    QString capture;
};

struct Dialect
{
    QString version;
    QString list;
    QString installed;
    QString toolLine;
    QString upgradable; // empty for a tool that lists no upgradable packages
    QString info;       // of detailsOf
    QString status;
    QString detailsOf;
};

Dialect dialectOf(const QString &folder)
{
    if (folder == classic)
        return {"01-version",        "04-list",
                "08-list_installed", "Package tool: the classic ipkg (ipkg version 0.99.163).",
                QString(),           "31-info-foo-app",
                "32-status-foo-app", "foo-app"};
    const QString name = folder == opkg01   ? "opkg 0.1 (opkg version 0.1.8)"
                         : folder == opkg04 ? "opkg 0.4 (opkg version 0.4.4)"
                                            : "OpenWrt's opkg (opkg version 38eccbb (2024-10-16 "
                                              "11:13:16 +0200))";
    return {"version-long",    "list", "list_installed", "Package tool: " + name + ".",
            "list-upgradable", "info", "status",         "demoapp"};
}

bool isOpkg(const QString &folder)
{
    return folder != classic;
}

// The runs of the start: the question which tool it is, the list, then what the marks need,
// the installed list and, from opkg, its upgradable packages.
QStringList startRuns(const QString &folder)
{
    QStringList runs = AppFixture::startRuns();
    if (isOpkg(folder))
        runs << "list-upgradable";
    return runs;
}

// The runs of commands as the tool gets them; with `changed` set to whether one of them was
// a package operation that ran for real, and `updated` to whether one was an update.
QStringList commandRuns(const QList<Answer> &commands, bool *changed, bool *updated)
{
    QStringList runs;
    *changed = *updated = false;
    for (const Answer &command : commands) {
        const QStringList words = command.arguments.split(QLatin1Char(' '));
        runs << words.join(QLatin1Char('\t'));
        const bool trial = words.first().endsWith("noaction");
        *updated = *updated || words.first() == "update";
        *changed =
            *changed || (!trial && words.first() != "update" && words.first() != "list-upgradable");
    }
    return runs;
}

// The runs of the reload after commands: the list, then the installed packages when a
// command changed them, and opkg's upgradable ones when either changed.
QStringList reloadRuns(const QString &folder, bool changed, bool updated)
{
    QStringList runs{"list"};
    if (changed)
        runs << "list_installed";
    if (isOpkg(folder) && (changed || updated))
        runs << "list-upgradable";
    return runs;
}

// The lines of a capture's standard output, as entries: the classic tool's before its
// completion line.
QStringList entriesOf(const CaptureFiles &files)
{
    QStringList lines = files.output().lines;
    const qsizetype done = lines.lastIndexOf(QStringLiteral("Successfully terminated."));
    return done >= 0 ? lines.mid(0, done) : lines;
}

// Writes the replaying tool into the sandbox: "--version", "list", "list_installed", "info"
// and "status" of one package and opkg's "list-upgradable" as the captures of the folder have
// them, and the given commands. Once a command has run,
// "list_installed" answers with the packages installed after it (`after`).
void writeReplayingTool(Sandbox &sandbox, const QString &folder, const QList<Answer> &commands,
                        const QStringList &after, const QString &list = QString(),
                        const QString &installed = QString())
{
    const Dialect dialect = dialectOf(folder);
    QByteArray body = "play() { cat \"$ROOT/replay/$1.out\"; cat \"$ROOT/replay/$1.err\" >&2; "
                      "exit \"$(cat \"$ROOT/replay/$1.rc\")\"; }\n"
                      "case \"$*\" in\n"
                      "--version) play version ;;\n"
                      "list) play list ;;\n"
                      "list_installed) if [ -e \"$ROOT/changed\" ]; then play after; "
                      "else play installed; fi ;;\n"
                      "info\\ *) play info ;;\n"
                      "status\\ *) play status ;;\n";
    const auto write = [&](const QString &name, const QByteArray &out, const QByteArray &err,
                           int rc) {
        sandbox.writeFile("/replay/" + name + ".out", out);
        sandbox.writeFile("/replay/" + name + ".err", err);
        sandbox.writeFile("/replay/" + name + ".rc", QByteArray::number(rc));
    };
    const auto replay = [&](const QString &name, const QString &capture) {
        if (capture.startsWith(QLatin1Char('='))) {
            write(name, capture.mid(1).toLatin1(), {}, 0);
            return;
        }
        const CaptureFiles files(folder, capture, sandbox.root());
        if (!files.isValid())
            qFatal("no capture %s/%s", qPrintable(folder), qPrintable(capture));
        write(name, files.out, files.err, files.exitCode);
    };
    replay("version", dialect.version);
    replay("list", list.isEmpty() ? dialect.list : list);
    replay("installed", installed.isEmpty() ? dialect.installed : installed);
    replay("info", dialect.info);
    replay("status", dialect.status);
    if (isOpkg(folder))
        replay("upgradable", dialect.upgradable);
    QByteArray afterLines;
    for (const QString &line : after)
        afterLines += line.toLatin1() + '\n';
    if (folder == classic)
        afterLines += "Successfully terminated.\n";
    write("after", afterLines, {}, 0);
    for (int i = 0; i < commands.size(); ++i) {
        const QString name = "command" + QString::number(i);
        replay(name, commands.at(i).capture);
        body += Sandbox::shellQuote(commands.at(i).arguments.toLatin1()) +
                ") touch \"$ROOT/changed\"; play " + name.toLatin1() + " ;;\n";
    }
    // A command can answer the upgradable list in a way of its own.
    if (isOpkg(folder))
        body += "list-upgradable) play upgradable ;;\n";
    body += "*) echo \"not replayed: $*\" >&2; exit 99 ;;\nesac";
    sandbox.writeTool(body, Sandbox::VersionAnswer::FromBody, Sandbox::DryRunAnswer::FromBody);
}

// The trial run's option before the command, as the folder's tool is given it.
QString dryRun(const QString &folder)
{
    return folder == classic ? "-noaction --force-defaults " : "--noaction ";
}

bool selectEntry(AppFixture &app, const QString &name)
{
    for (int row = 0; row < app.list()->count(); ++row) {
        if (app.list()->entryText(row).startsWith(name + " - ")) {
            app.list()->setCurrentRow(row);
            return true;
        }
    }
    return false;
}

} // namespace

Q_DECLARE_METATYPE(QList<Answer>)

class tst_ToolDialects : public QObject
{
    Q_OBJECT

private slots:
    void eachToolThroughTheWindow_data();
    void eachToolThroughTheWindow();
    void questionBeforeEachCommand_data();
    void questionBeforeEachCommand();
    void probeThatHangsIsStopped();
    void marksOfEachTool_data();
    void marksOfEachTool();
    void detailsOfEachTool_data();
    void detailsOfEachTool();
    void detailsReadLikeAPage_data();
    void detailsReadLikeAPage();
    void quitEndsTheUpgradableListBeforeAnUpgradeAtOnce();
};

void tst_ToolDialects::eachToolThroughTheWindow_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QByteArray>("slot"); // empty: the lists only
    QTest::addColumn<QString>("select");
    QTest::addColumn<QList<Answer>>("commands");
    QTest::addColumn<QStringList>("after"); // list_installed once a command has run
    QTest::addColumn<QString>("question");  // the text of the question first; empty: none
    QTest::addColumn<QString>("title");     // of the box after it; empty: none
    QTest::addColumn<QString>("text");      // ending in "...": the text's beginning
    QTest::addColumn<bool>("reload");
    QTest::addColumn<QString>("paneHolds"); // "@ROOT@" for the sandbox

    const QByteArray install = "pushButton_install_clicked";
    const QByteArray remove = "pushButton_remove_clicked";
    const QByteArray upgrade = "pushButton_upgrade_clicked";
    const QByteArray update = "pushButton_update_clicked";
    const QString failedText = "Ipkg did not respond as expected.\n Packages may not be installed "
                               "correctly.\n\nThe package tool said:\n";
    // The source that could not be fetched is named; the sandbox has no source files to count
    // it against.
    const QString updateFailed =
        "The package lists could not be updated: a source could not be fetched (";
    const QString conffileNote = "\n\nYour changed /opt/etc/democonf.conf was kept; the new "
                                 "default is /opt/etc/democonf.conf-opkg.";

    for (const QString &folder : all) {
        const bool isClassic = folder == classic;
        const QString option = isClassic ? "--force-defaults " : "";
        const auto installedOf = [&](const QString &capture) {
            const CaptureFiles files(folder, capture, QString());
            return isClassic ? entriesOf(files) : files.installedAfter();
        };
        const QStringList installedBefore =
            entriesOf(CaptureFiles(folder, dialectOf(folder).installed, QString()));
        const QByteArray tag = folder.toLatin1();
        const char *f = tag.constData();

        QTest::addRow("%s: start-up list and installed list", f)
            << folder << QByteArray() << QString() << QList<Answer>() << QStringList() << QString()
            << QString() << QString() << false << QString();
        const QString trial = dryRun(folder);

        const QString app = isClassic ? "foo-app" : "demoapp";
        const QString withDependency = isClassic ? "07-install-foo-app" : "install-dependency";
        // The trial runs as captured, or as the real run's lines without its downloads.
        const QString installTrial =
            isClassic ? "=Installing foo-app (1.0) to root...\nInstalling libfoo (1.0) to "
                        "root...\nNothing to be done\nSuccessfully terminated.\n"
            : folder == openwrt ? "=Installing demoapp (1.0-1) to root...\nInstalling libdemo "
                                  "(1.0-1) to root...\n"
                                : "noaction-install-dependency";
        QTest::addRow("%s: install with a dependency", f)
            << folder << install << app
            << QList<Answer>{{trial + "install " + app, installTrial},
                             {option + "install " + app, withDependency}}
            << (isClassic ? installedBefore : installedOf(withDependency)) << "Install " + app + "?"
            << "Ipkg Completed!"
            << "Packages succesfully installed." << true << QString();

        const QString removed = isClassic ? "12-remove-hello" : "remove-installed";
        const QString removeTrial = isClassic || folder == opkg04
                                        ? "noaction-remove"
                                        : "=Removing package hello from root...\n";
        QTest::addRow("%s: remove", f)
            << folder << remove << "hello"
            << QList<Answer>{{trial + "remove hello", removeTrial},
                             {option + "remove hello", removed}}
            << (isClassic ? entriesOf(CaptureFiles(folder, "21-list_installed-after-upgrade", {}))
                          : installedOf(removed))
            << "Remove hello?"
            << "Ipkg Completed!"
            << "Packages succesfully removed." << true << QString();

        // The classic tool, told to take the defaults, keeps the changed file without a word
        // (captured with an install that upgrades).
        if (isClassic)
            QTest::addRow("%s: upgrade with a changed configuration file", f)
                << folder << upgrade << QString()
                << QList<Answer>{{trial + "upgrade",
                                  "=Upgrading demo on root from 1.0 to 2.0...\n"
                                  "Nothing to be done\nSuccessfully terminated.\n"},
                                 {option + "upgrade", "more/cf-d-force-defaults"}}
                << installedBefore << "Upgrade 1 package?"
                << "Ipkg Completed!"
                << "Packages succesfully upgraded." << true << QString();
        else
            QTest::addRow("%s: upgrade with a changed configuration file", f)
                << folder << upgrade << "democonf"
                << QList<Answer>{{trial + "upgrade democonf",
                                  folder == opkg04
                                      ? "=Upgrading democonf from 1.0-1 to 1.1-1 on root.\n"
                                        "Upgrading democonf (1.1) on root.\n"
                                      : "=Upgrading democonf on root from 1.0-1 to 1.1-1...\n"},
                                 {"upgrade democonf", "upgrade-conffile"}}
                << installedOf("upgrade-conffile") << "Upgrade democonf?"
                << "Ipkg Completed!"
                << "Packages succesfully upgraded." + conffileNote << true << QString();

        // A trial run that finds nothing to do is where it ends: the real run would change
        // nothing either.
        if (isClassic)
            QTest::addRow("%s: upgrade of all", f)
                << folder << upgrade << QString()
                << QList<Answer>{{trial + "upgrade", "34-upgrade-all"}} << installedBefore
                << "Nothing to upgrade." << QString() << QString() << true << QString();
        else if (folder == openwrt)
            // No upgrade of all: the upgradable packages are listed, then upgraded by name.
            QTest::addRow("%s: upgrade of all", f)
                << folder << upgrade << QString()
                << QList<Answer>{{"list-upgradable", "list-upgradable"},
                                 {trial + "upgrade hello",
                                  "=Upgrading hello on root from 1.0-1 to 1.1-1...\n"},
                                 {"upgrade hello", "upgrade-one"}}
                << installedOf("upgrade-one") << "Upgrade 1 package?"
                << "Ipkg Completed!"
                << "Packages succesfully upgraded." << true << QString();
        else
            // The real run's lines stand for its trial's.
            QTest::addRow("%s: upgrade of all", f)
                << folder << upgrade << QString()
                << QList<Answer>{{trial + "upgrade", "upgrade-all"}, {"upgrade", "upgrade-all"}}
                << installedOf("upgrade-all") << "Upgrade 2 packages?"
                << "Ipkg Completed!"
                << "Packages succesfully upgraded." << true << QString();

        // The classic tool's words for it were measured, not captured.
        QTest::addRow("%s: remove of a package that is not installed", f)
            << folder << remove << "hello"
            << QList<Answer>{{trial + "remove hello",
                              isClassic ? "=No packages removed.\nSuccessfully terminated.\n"
                                        : "remove-not-installed"}}
            << installedBefore << "Nothing to remove." << QString() << QString() << true
            << QString();

        const QString missing = isClassic ? "26-update-missing-feed" : "update-missing-feed";
        // Lines that name the sandbox are compared up to it ("..."): they may be cut.
        const QString said = isClassic ? "file_copy: ERROR: failed to copy //..."
                             : folder == opkg04
                                 ? "///feeds/gone-feed/Packages.gz: No such file."
                                 : "///feeds/gone-feed/Packages.gz: No such file or directory.\n"
                                   "Failed to copy file ///feeds/gone-feed/Packages.gz to /...";
        const QString source =
            isClassic ? "file://@ROOT@/feed/Packages.gz" : "file:///feeds/gone-feed/Packages.gz";
        QTest::addRow("%s: update with a missing feed", f)
            << folder << update << QString() << QList<Answer>{{"update", missing}}
            << installedBefore << QString() << "Ipkg failed!"
            << (isClassic ? updateFailed + "file://..."
                          : updateFailed + source + ").\n\nThe package tool said:\n" + said)
            << true << "Could not update the package list from " + source + ".";
    }
}

void tst_ToolDialects::eachToolThroughTheWindow()
{
    QFETCH(QString, folder);
    QFETCH(QByteArray, slot);
    QFETCH(QString, select);
    QFETCH(QList<Answer>, commands);
    QFETCH(QStringList, after);
    QFETCH(QString, question);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(bool, reload);
    QFETCH(QString, paneHolds);

    AppFixture app;
    writeReplayingTool(app.sandbox, folder, commands, after);
    const Dialect dialect = dialectOf(folder);
    const QStringList allPackages = entriesOf(CaptureFiles(folder, dialect.list, QString()));
    app.start();
    QVERIFY(app.settled());
    // The tool is named in the pane above its first list.
    QCOMPARE(app.pane()->toPlainText(), dialect.toolLine + "\n");
    QCOMPARE(app.listTexts(), allPackages);
    QCOMPARE(app.sandbox.toolRuns(), startRuns(folder));
    QVERIFY(app.boxes.boxes().isEmpty());

    QStringList runs = app.sandbox.toolRuns();
    bool changed = false;
    if (!slot.isEmpty()) {
        if (!select.isEmpty())
            QVERIFY(selectEntry(app, select));
        app.dispatch(slot.constData());
        bool updated = false;
        runs << commandRuns(commands, &changed, &updated);
        if (reload)
            runs << reloadRuns(folder, changed, updated);
        QTRY_COMPARE(app.sandbox.toolRuns(), runs);
        QVERIFY(app.settled());
        const QString root = app.sandbox.root();
        QCOMPARE(app.boxes.boxes().size(), int(!question.isEmpty()) + int(!title.isEmpty()));
        if (!question.isEmpty())
            QCOMPARE(app.boxes.boxes().first().text, question);
        if (!title.isEmpty()) {
            QCOMPARE(app.boxes.titles().last(), title);
            const QString shown = app.boxes.boxes().last().text;
            if (text.endsWith("..."))
                QVERIFY2(shown.startsWith(text.chopped(3)), qPrintable(shown));
            else
                QCOMPARE(shown, text);
        }
        QCOMPARE(app.listTexts(), allPackages);
        QVERIFY2(app.pane()->toPlainText().contains(QString(paneHolds).replace("@ROOT@", root)),
                 qPrintable(app.pane()->toPlainText()));
    }

    // The installed list shows what the tool has now.
    QTest::mouseClick(app.radio("radioButton_show_installed"), Qt::LeftButton);
    QVERIFY(app.settled());
    // The installed packages were read after the reload, unless a command changed them
    // without one: then opkg's upgradable ones are read again too.
    runs << "list_installed";
    if (changed && !reload && isOpkg(folder))
        runs << "list-upgradable";
    QCOMPARE(app.sandbox.toolRuns(), runs);
    QCOMPARE(app.listTexts(), slot.isEmpty()
                                  ? entriesOf(CaptureFiles(folder, dialect.installed, QString()))
                                  : after);
    QCOMPARE(app.boxes.boxes().size(), int(!question.isEmpty()) + int(!title.isEmpty()));
}

void tst_ToolDialects::questionBeforeEachCommand_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QByteArray>("slot");
    QTest::addColumn<QString>("select"); // empty: nothing, an upgrade of all
    QTest::addColumn<QList<Answer>>("commands");
    QTest::addColumn<QString>("answer"); // the button the user taps
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("informative");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<int>("runs");        // of the commands, how many run
    QTest::addColumn<QString>("outcome"); // the box after the question; empty: none

    const QByteArray install = "pushButton_install_clicked";
    const QByteArray remove = "pushButton_remove_clicked";
    const QByteArray upgrade = "pushButton_upgrade_clicked";
    const QString failed = "The trial run failed, so it is not known what else this will change.";
    const QString dependedUpon = "Package libdemo is depended upon by packages:";

    QTest::addRow("opkg 0.4: install, cancelled")
        << opkg04 << install << "demoapp"
        << QList<Answer>{{"--noaction install demoapp", "noaction-install-dependency"},
                         {"install demoapp", "install-dependency"}}
        << "Cancel"
        << "Install Package"
        << "Install demoapp?"
        << "1 more package will be installed." << QStringList{"Install", "Cancel"} << 1
        << QString();
    QTest::addRow("opkg 0.1: install, chosen")
        << opkg01 << install << "demoapp"
        << QList<Answer>{{"--noaction install demoapp", "noaction-install-dependency"},
                         {"install demoapp", "install-dependency"}}
        << "Install"
        << "Install Package"
        << "Install demoapp?"
        << "1 more package will be installed." << QStringList{"Install", "Cancel"} << 2
        << "Ipkg Completed!";
    QTest::addRow("classic: remove, chosen")
        << classic << remove << "hello"
        << QList<Answer>{{"-noaction --force-defaults remove hello", "noaction-remove"},
                         {"--force-defaults remove hello", "12-remove-hello"}}
        << "Remove"
        << "Remove Package"
        << "Remove hello?" << QString() << QStringList{"Remove", "Cancel"} << 2
        << "Ipkg Completed!";
    QTest::addRow("opkg 0.4: remove, cancelled")
        << opkg04 << remove << "hello"
        << QList<Answer>{{"--noaction remove hello", "noaction-remove"},
                         {"remove hello", "remove-installed"}}
        << "Cancel"
        << "Remove Package"
        << "Remove hello?" << QString() << QStringList{"Remove", "Cancel"} << 1 << QString();
    // The real run's lines stand for its trial's where no trial was captured.
    QTest::addRow("opkg 0.4: upgrade of all, cancelled")
        << opkg04 << upgrade << QString()
        << QList<Answer>{{"--noaction upgrade", "upgrade-all"}, {"upgrade", "upgrade-all"}}
        << "Cancel"
        << "Upgrade Packages"
        << "Upgrade 2 packages?" << QString() << QStringList{"Upgrade", "Cancel"} << 1 << QString();
    // The upgradable list that OpenWrt's opkg needs first names the versions.
    QTest::addRow("OpenWrt: upgrade of all, chosen")
        << openwrt << upgrade << QString()
        << QList<Answer>{{"list-upgradable", "list-upgradable"},
                         {"--noaction upgrade hello", "=Upgrading hello on root...\n"},
                         {"upgrade hello", "upgrade-one"}}
        << "Upgrade"
        << "Upgrade Packages"
        << "Upgrade 1 package?" << QString() << QStringList{"Upgrade", "Cancel"} << 3
        << "Ipkg Completed!";
    QTest::addRow("OpenWrt: upgrade of all, nothing upgradable: no trial")
        << openwrt << upgrade << QString() << QList<Answer>{{"list-upgradable", "=\n"}} << QString()
        << "Nothing Changed"
        << "There was nothing to upgrade: the packages are up to date." << QString()
        << QStringList{"OK"} << 1 << QString();
    // A trial that says why the command would be refused: the box says so, with Close alone,
    // and nothing more runs.
    QTest::addRow("opkg 0.4: trial refused, its dependents not named")
        << opkg04 << remove << "libdemo"
        << QList<Answer>{{"--noaction remove libdemo", "remove-with-dependent"},
                         {"remove libdemo", "remove-with-dependent"}}
        << "Close"
        << "Remove Package"
        << "libdemo cannot be removed: other installed packages depend on it." << QString()
        << QStringList{"Close"} << 1 << QString();
    QTest::addRow("OpenWrt: trial refused, its dependents named")
        << openwrt << remove << "libdemo"
        << QList<Answer>{{"--noaction remove libdemo", "remove-with-dependent"},
                         {"remove libdemo", "remove-with-dependent"}}
        << "Close"
        << "Remove Package"
        << "libdemo cannot be removed: the installed package demoapp depends on it." << QString()
        << QStringList{"Close"} << 1 << QString();
    QTest::addRow("classic: trial refused, its dependents named")
        << classic << remove << "libfoo"
        << QList<Answer>{{"-noaction --force-defaults remove libfoo",
                          "13-remove-libfoo-with-dependent"},
                         {"--force-defaults remove libfoo", "13-remove-libfoo-with-dependent"}}
        << "Close"
        << "Remove Package"
        << "libfoo cannot be removed: the installed package foo-app depends on it." << QString()
        << QStringList{"Close"} << 1 << QString();
    QTest::addRow("opkg 0.1: nothing to install")
        << opkg01 << install << "demoapp"
        << QList<Answer>{{"--noaction install demoapp", "install-already"},
                         {"install demoapp", "install-already"}}
        << QString() << "Install Package"
        << "Nothing to install."
        << "Package demoapp (1.0-1) installed in root is up to date." << QStringList{"Close"} << 1
        << QString();
}

void tst_ToolDialects::questionBeforeEachCommand()
{
    QFETCH(QString, folder);
    QFETCH(QByteArray, slot);
    QFETCH(QString, select);
    QFETCH(QList<Answer>, commands);
    QFETCH(QString, answer);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(QString, informative);
    QFETCH(QStringList, buttons);
    QFETCH(int, runs);
    QFETCH(QString, outcome);

    AppFixture app;
    writeReplayingTool(app.sandbox, folder, commands, {});
    app.start();
    QVERIFY(app.settled());
    const QStringList listed = app.listTexts();
    const QList<bool> commandsBefore = app.commandsEnabled();
    if (!select.isEmpty())
        QVERIFY(selectEntry(app, select));
    app.boxes.setAnswer(answer);
    app.dispatch(slot.constData());

    QStringList expected = startRuns(folder);
    bool changed = false;
    bool updated = false;
    expected << commandRuns(commands.mid(0, runs), &changed, &updated);
    // The list is reloaded after a change, and after a trial that found nothing to do, as
    // after a run that changed nothing; a refused command changes nothing and is only told.
    const bool refused = text.contains(" cannot be ");
    const bool reload =
        outcome == "Ipkg Completed!" || (buttons == QStringList{"Close"} && !refused);
    if (reload)
        expected << reloadRuns(folder, changed, updated);
    QTRY_COMPARE(app.sandbox.toolRuns(), expected);
    QVERIFY(app.settled());
    QCOMPARE(app.sandbox.toolRuns(), expected);

    QTRY_VERIFY(!app.boxes.boxes().isEmpty());
    const MessageBoxWatcher::Box box = app.boxes.boxes().first();
    QCOMPARE(box.title, title);
    QCOMPARE(box.text, text);
    QCOMPARE(box.informativeText, informative);
    QCOMPARE(box.buttonTexts, buttons);
    QCOMPARE(box.parent, app.window.get());
    // Going on is never what Enter does: Cancel (or Close) is the question's default.
    QCOMPARE(box.defaultButton, buttons.last());
    QCOMPARE(app.boxes.titles(),
             outcome.isEmpty() ? QStringList{title} : QStringList({title, outcome}));
    if (outcome.isEmpty()) {
        // Nothing changed: the list as it was, the commands as they were, and the pane says
        // that the trial's lines were no more than that.
        QCOMPARE(app.listTexts(), listed);
        QCOMPARE(app.commandsEnabled(), commandsBefore);
        QCOMPARE(app.pane()->toPlainText().endsWith("Cancelled: nothing was changed.\n"),
                 answer == "Cancel");
        if (refused)
            QVERIFY(app.pane()->toPlainText().endsWith(text + " Nothing was changed.\n"));
    }
}

void tst_ToolDialects::probeThatHangsIsStopped()
{
    ToolProbe::setProbeTimeLimitForTesting(300);
    AppFixture app;
    app.sandbox.writeTool("case \"$1\" in --version) sleep 1000 ;;\n"
                          "list) printf 'a - 1 - x\\nSuccessfully terminated.\\n' ;; esac",
                          Sandbox::VersionAnswer::FromBody);
    app.start();
    QVERIFY(app.settled());
    ToolProbe::setProbeTimeLimitForTesting(0);
    QCOMPARE(app.listTexts(), QStringList{"a - 1 - x"});
    QCOMPARE(app.sandbox.toolRuns(), AppFixture::startRuns());
    QVERIFY(app.pane()->toPlainText().startsWith("Package tool not recognised (no answer"));
    QVERIFY(app.boxes.boxes().isEmpty());
}

// Each row's marks as its accessible description says them, "name: description", for the
// rows that have one; and the same read from the model's marks, which must agree.
QStringList describedRows(AppFixture &app)
{
    QStringList described;
    // Without a screen reader Qt keeps the rows it made before the list changed; the list's
    // interface is made anew, as a reader that asks first gets it.
    QAccessible::deleteAccessibleInterface(
        QAccessible::uniqueId(QAccessible::queryAccessibleInterface(app.list())));
    QAccessibleTableInterface *table =
        QAccessible::queryAccessibleInterface(app.list())->tableInterface();
    for (int row = 0; row < app.list()->count(); ++row) {
        const QString name = PackageTool::packageName(app.list()->entryText(row));
        const QString said = table->cellAt(row, 0)->text(QAccessible::Description);
        const auto state =
            PackageMarks::State(app.entry(row).data(PackageListModel::PackageMarksRole).toInt());
        if (said != PackageMarks::accessibleDescription(state))
            return {"row " + QString::number(row) + " says " + said};
        if (!said.isEmpty())
            described << name + ": " + said;
    }
    return described;
}

// What the label above the buttons says of upgrades, without the page, whose count depends on
// the font's row height.
QString upgradesLabel(AppFixture &app)
{
    auto *bar = app.window->findChild<QuilletToolBar::BottomBarWidget *>();
    auto *label = bar->findChild<QLabel *>(QString(), Qt::FindDirectChildrenOnly);
    if (!label)
        return QStringLiteral("<none>");
    QString text = label->text();
    if (text.startsWith(QLatin1String("Page ")))
        text = text.section(QStringLiteral(" \u00b7 "), 1);
    return text;
}

void tst_ToolDialects::marksOfEachTool_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("list");      // capture; empty: the folder's own
    QTest::addColumn<QString>("installed"); // capture or "=" literal; empty: the folder's own
    QTest::addColumn<QStringList>("allMarks");
    QTest::addColumn<QStringList>("installedMarks");
    QTest::addColumn<QString>("allLabel");
    QTest::addColumn<QString>("installedLabel");

    const QString upgradable = "installed, upgrade available";
    QTest::addRow("classic: installed packages, none newer")
        << classic << QString() << QString()
        << QStringList({"foo-app: installed", "hello: installed", "libfoo: installed"})
        << QStringList({"foo-app: installed", "hello: installed", "libfoo: installed"}) << QString()
        << QString();
    // The classic tool lists the installed version beside the newer one; only the versions
    // tell that it has an upgrade.
    QTest::addRow("classic: a newer version in the list")
        << classic << "19-list-bar"
        << "=bar - 1.0 - \nSuccessfully terminated.\n"
        << QStringList({"bar: " + upgradable, "bar: " + upgradable})
        << QStringList({"bar: " + upgradable}) << "1 upgrade available"
        << "1 upgrade available";
    // opkg's own check names hello, which its installed list (captured at another time) does
    // not: the check is what counts.
    for (const QString &folder : {opkg01, opkg04, openwrt})
        QTest::addRow("%s: the tool's check", qPrintable(folder))
            << folder << QString() << QString()
            << QStringList({"demoapp: installed", "hello: " + upgradable, "libdemo: installed"})
            << QStringList({"demoapp: installed", "libdemo: installed"}) << "1 upgrade available"
            << "1 upgrade available";
}

void tst_ToolDialects::marksOfEachTool()
{
    QFETCH(QString, folder);
    QFETCH(QString, list);
    QFETCH(QString, installed);
    QFETCH(QStringList, allMarks);
    QFETCH(QStringList, installedMarks);
    QFETCH(QString, allLabel);
    QFETCH(QString, installedLabel);

    AppFixture app;
    writeReplayingTool(app.sandbox, folder, {}, {}, list, installed);
    app.start();
    QVERIFY(app.settled());
    QCOMPARE(describedRows(app), allMarks);
    QCOMPARE(upgradesLabel(app), allLabel);
    // The marks are no part of the entries' text.
    QCOMPARE(app.listTexts(),
             entriesOf(CaptureFiles(folder, list.isEmpty() ? dialectOf(folder).list : list, {})));

    // The installed packages carry their marks too; nothing more is read for them.
    const QStringList runs = app.sandbox.toolRuns();
    QTest::mouseClick(app.radio("radioButton_show_installed"), Qt::LeftButton);
    QVERIFY(app.settled());
    QCOMPARE(app.sandbox.toolRuns(), runs + QStringList{"list_installed"});
    QCOMPARE(describedRows(app), installedMarks);
    QTRY_COMPARE(upgradesLabel(app), installedLabel);
}

void tst_ToolDialects::detailsOfEachTool_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("longPress"); // or F6
    QTest::addColumn<QStringList>("shown");

    QTest::addRow("classic, held")
        << classic << true
        << QStringList({"foo-app", "1.0", "1.0", "656 B", "misc", "libfoo (>= 1.0)",
                        "Application that needs libfoo"});
    QTest::addRow("classic, F6") << classic << false
                                 << QStringList({"foo-app", "1.0", "1.0", "656 B", "misc",
                                                 "libfoo (>= 1.0)",
                                                 "Application that needs libfoo"});
    for (const QString &folder : {opkg01, opkg04, openwrt})
        QTest::addRow("%s, held", qPrintable(folder))
            << folder << true
            << QStringList({"demoapp", "1.0-1", "1.0-1", folder == openwrt ? "646 B" : "644 B",
                            "misc", "libdemo", "demoapp test package version 1.0-1"});
}

void tst_ToolDialects::detailsOfEachTool()
{
    QFETCH(QString, folder);
    QFETCH(bool, longPress);
    QFETCH(QStringList, shown);

    const Dialect dialect = dialectOf(folder);
    AppFixture app;
    writeReplayingTool(app.sandbox, folder, {}, {});
    app.start();
    QVERIFY(app.settled());
    QVERIFY(selectEntry(app, dialect.detailsOf));
    const QStringList runs = app.sandbox.toolRuns();

    // What the sheet shows is read while it is open; the watcher then closes it.
    QStringList seen;
    QStringList buttons;
    QList<QSize> buttonSizes;
    app.boxes.onBox([&](const MessageBoxWatcher::Box &box) {
        auto *sheet = qobject_cast<PackageDetailsSheet *>(QApplication::activeModalWidget());
        if (!sheet)
            return;
        for (const char *name :
             {"label_name", "label_availableVersion", "label_installedVersion",
              "label_downloadSize", "label_section", "label_dependencies", "label_description"}) {
            const auto *label = sheet->findChild<QLabel *>(QLatin1String(name));
            // Read as the characters they stand for: the sheet keeps names whole with
            // non-breaking hyphens and spaces.
            seen << (label ? label->text().replace(QChar(0x2011), '-').replace(QChar::Nbsp, ' ')
                           : QStringLiteral("<none>"));
        }
        buttons = box.buttonTexts;
        for (const QPushButton *button : sheet->findChildren<QPushButton *>())
            buttonSizes << button->size();
    });
    if (longPress) {
        LongPressButton::setLongPressTimeForTesting(50);
        app.list()->scrollTo(app.list()->currentIndex());
        const QRect row = app.list()->visualRect(app.list()->currentIndex());
        // Through the window, as the pen's press comes: the list's scroller holds it back
        // until it knows that the pen does not drag.
        Pen pen(app.list()->viewport());
        pen.press(
            QPoint(qMin(row.center().x(), app.list()->viewport()->width() / 2), row.center().y()));
        QTRY_VERIFY(!app.boxes.boxes().isEmpty());
        pen.release();
        LongPressButton::setLongPressTimeForTesting(0);
    } else {
        app.key(Qt::Key_F6);
        QTRY_VERIFY(!app.boxes.boxes().isEmpty());
    }
    QCOMPARE(seen, shown);
    // An installed package offers Remove; the sheet is the package's, and Close ends it.
    QCOMPARE(buttons, QStringList({"Remove", "Close"}));
    for (const QSize &size : std::as_const(buttonSizes))
        QVERIFY(size.width() >= 111 && size.height() >= 38);
    QCOMPARE(app.boxes.titles(), QStringList{dialect.detailsOf});
    QVERIFY(app.settled());
    QCOMPARE(app.sandbox.toolRuns(),
             runs + QStringList({"info\t" + dialect.detailsOf, "status\t" + dialect.detailsOf}));
    QCOMPARE(app.commandsEnabled(), QList<bool>({true, true, false, true, false}));
}

void tst_ToolDialects::detailsReadLikeAPage_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("downloadSize");
    QTest::addColumn<QString>("installedSize");

    // The classic tool prints no installed size, nor do 0.1.8 and OpenWrt's: their lists
    // give it. opkg 0.4.4 prints its own, which stands.
    QTest::addRow("classic") << classic << "656 B"
                             << "3.3 MB";
    QTest::addRow("opkg 0.1.8") << opkg01 << "644 B"
                                << "3.3 MB";
    QTest::addRow("opkg 0.4.4") << opkg04 << "644 B"
                                << "14 KB";
    QTest::addRow("OpenWrt") << openwrt << "646 B"
                             << "3.3 MB";
}

// The sheet of each tool's replayed `info`, its description given the feed's form of a long
// text (continuation lines, " ." between paragraphs) and its dependencies long hyphenated
// names: the text reads as a page, and no line breaks inside a name.
void tst_ToolDialects::detailsReadLikeAPage()
{
    QFETCH(QString, folder);
    QFETCH(QString, downloadSize);
    QFETCH(QString, installedSize);

    const Dialect dialect = dialectOf(folder);
    const QString name = dialect.detailsOf;
    AppFixture app;
    writeReplayingTool(app.sandbox, folder, {}, {});
    // The capture, its one-line description followed by a long text, its dependencies
    // longer.
    CaptureFiles info(folder, dialect.info, app.sandbox.root());
    QVERIFY(info.isValid());
    const QByteArray summary =
        name == "foo-app" ? "Application that needs libfoo" : "demoapp test package version 1.0-1";
    const QByteArray depends = name == "foo-app" ? "libfoo (>= 1.0)" : "libdemo";
    QVERIFY(info.out.contains("Description: " + summary + "\n"));
    info.out.replace("Description: " + summary + "\n",
                     "Description: " + summary +
                         "\n A first paragraph that the feed wrote on two lines,"
                         "\n each of them short.\n .\n A second one.\n");
    info.out.replace("Depends: " + depends + "\n",
                     "Depends: " + depends +
                         ", qt-embedded4-plugin-imageformat-gif (>= 4.8.7-r3), "
                         "qt-embedded4-plugin-imageformat-tiff (>= 4.8.7-r3), libqt-embedded4\n");
    app.sandbox.writeFile("/replay/info.out", info.out);
    // The lists of the last update, where each tool keeps them.
    const QString lists = folder == classic ? "/opt/lib/ipkg/lists/" : "/opt/lib/opkg/lists/";
    const QByteArray version = name == "foo-app" ? "1.0" : "1.0-1";
    app.sandbox.writeFile(lists + "main", "Package: " + name.toUtf8() + "\nVersion: " + version +
                                              "\nInstalled-Size: 3400\nSize: 1\n\n");
    app.start();
    QVERIFY(app.settled());
    QVERIFY(selectEntry(app, name));

    QMap<QString, QString> seen;
    QStringList brokenInside;
    int dependencyLines = 0;
    app.boxes.onBox([&](const MessageBoxWatcher::Box &) {
        auto *sheet = qobject_cast<PackageDetailsSheet *>(QApplication::activeModalWidget());
        if (!sheet)
            return;
        for (const QLabel *label : sheet->findChildren<QLabel *>()) {
            if (label->objectName().startsWith("label_"))
                seen.insert(label->objectName(), label->text());
        }
        // Laid out as the label lays its text out, at its width: a line may end only after
        // ", ", between two dependencies.
        const auto *dependencies = sheet->findChild<QLabel *>("label_dependencies");
        QTextLayout layout(dependencies->text(), dependencies->font());
        QTextOption option;
        option.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(dependencies->contentsRect().width());
            ++dependencyLines;
            const int end = line.textStart() + line.textLength();
            if (end < dependencies->text().size() && !dependencies->text().left(end).endsWith(", "))
                brokenInside << dependencies->text().left(end);
        }
        layout.endLayout();
    });
    app.key(Qt::Key_F6);
    QTRY_VERIFY(!app.boxes.boxes().isEmpty());

    // The dependencies take more than one line, and break only between two of them.
    QVERIFY(dependencyLines > 1);
    QCOMPARE(brokenInside, QStringList());
    QCOMPARE(seen.value("label_description"),
             summary + "\n\nA first paragraph that the feed wrote on two lines, each of them "
                       "short.\n\nA second one.");
    const QString hyphen(QChar(0x2011));
    const QString space(QChar::Nbsp);
    QCOMPARE(seen.value("label_name"), QString(name).replace("-", hyphen));
    QCOMPARE(seen.value("label_availableVersion"), QString(version).replace("-", hyphen));
    QCOMPARE(seen.value("label_dependencies"),
             QString(depends).replace(" ", space) + ", " +
                 QStringLiteral("qt-embedded4-plugin-imageformat-gif (>= 4.8.7-r3), "
                                "qt-embedded4-plugin-imageformat-tiff (>= 4.8.7-r3), "
                                "libqt-embedded4")
                     .split(", ")
                     .replaceInStrings("-", hyphen)
                     .replaceInStrings(" ", space)
                     .join(", "));
    QCOMPARE(seen.value("label_downloadSize"), downloadSize);
    QCOMPARE(seen.value("label_installedSize"), installedSize);
}

// OpenWrt's opkg upgrades all by name: the list of upgradable packages it is asked for first
// changes nothing, so Quit ends it at once, as it ends a trial run.
void tst_ToolDialects::quitEndsTheUpgradableListBeforeAnUpgradeAtOnce()
{
    AppFixture app;
    // The first list of upgradable packages, read for the marks, comes at once; the next one
    // waits for a release that never comes.
    app.sandbox.writeTool("case \"$1\" in\n"
                          "--version) echo 'opkg version 38eccbb (2024-10-16 11:13:16 +0200)' ;;\n"
                          "list) echo 'hello - 1.0-1 - a' ;;\n"
                          "list_installed) echo 'hello - 1.0-1' ;;\n"
                          "list-upgradable) [ -e \"$ROOT/asked\" ] && release never\n"
                          "  touch \"$ROOT/asked\"; echo 'hello - 1.0-1 - 1.1-1' ;;\nesac",
                          Sandbox::VersionAnswer::FromBody, Sandbox::DryRunAnswer::FromBody);
    app.start();
    QVERIFY(app.settled());
    QCOMPARE(app.pane()->toPlainText().section('\n', 0, 0), dialectOf(openwrt).toolLine);
    app.window->clicktoolbarButton(4); // Upgrade, as the bar gives it
    QTRY_COMPARE(app.sandbox.toolRuns(), startRuns(openwrt) << "list-upgradable");
    QCOMPARE(app.commandsEnabled(), QList<bool>({true, false, false, false, false}));
    app.key(Qt::Key_F1);
    QVERIFY(!app.window->isVisible());
    QVERIFY(app.boxes.boxes().isEmpty());
}

QTEST_MAIN(tst_ToolDialects)
#include "tst_tooldialects.moc"
