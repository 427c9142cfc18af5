// The program on a device tree with the package tool stand-in and its demo feed: real lists,
// real installs, removes, upgrades and updates in both of the stand-in's dialects, and the
// bootstrap of a missing tool.

#include "appfixture.h"

#include <QFileInfo>
#include <QtTest>

namespace {

const QList<bool> allPackagesCommands{true, true, false, true, false};
const QList<bool> everyCommand{true, true, true, true, true};

bool makeSandbox(const Sandbox &sandbox, const QStringList &options = {})
{
    return QProcess::execute(QStringLiteral("sh"),
                             QStringList{MAKE_SANDBOX} + options +
                                 QStringList{"--feed", DEMO_FEED, sandbox.root()}) == 0;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool listed(AppFixture &app, const QString &name)
{
    return app.listTexts().filter(QRegularExpression("^" + name + " - ")).size() == 1;
}

// What the sandbox's tool says when it is run directly, as a person at a shell on the device
// would run it: its standard output's lines, without the classic tool's completion line.
QStringList toolLines(const Sandbox &sandbox, const QStringList &arguments)
{
    QProcess tool;
    tool.start(sandbox.path("/opt/bin/ipkg"), arguments);
    if (!tool.waitForFinished(20000) || tool.exitStatus() != QProcess::NormalExit)
        return {"the tool did not finish"};
    QStringList lines = QString::fromUtf8(tool.readAllStandardOutput()).split('\n');
    lines.removeAll(QString());
    lines.removeAll(QStringLiteral("Successfully terminated."));
    return lines;
}

// A box's text as shown: each line cut at 120 characters, as a box quotes the tool's lines (a
// line that names the sandbox can be longer).
QString asShown(const QString &text)
{
    QStringList lines = text.split('\n');
    for (QString &line : lines) {
        if (line.size() > 120)
            line = line.left(119) + QChar(0x2026);
    }
    return lines.join('\n');
}

// The stand-in in one of its dialects: where it keeps its sources and its database, and how
// the window names it.
struct Dialect
{
    QString option; // of make-sandbox --dialect
    QString sources;
    QString database;
    QString toolLine;
};

const Dialect classic{"ipkg", "/opt/etc/ipkg", "/opt/lib/ipkg",
                      "Package tool: the classic ipkg (ipkg version 0.99.163)."};
const Dialect opkg{"opkg", "/opt/etc/opkg", "/opt/lib/opkg",
                   "Package tool: opkg 0.4 (opkg version 0.4.4)."};

// What a row sets up before its command: in the sandbox before the window starts, or through
// the window once it has shown its first list.
enum class Before {
    Nothing,
    // The testing source switched on in the dialect's source file, then Update tapped.
    TestingUpdated,
    // The same, and the user has edited nano's configuration file beforehand.
    TestingUpdatedNanorcEdited,
    // A source whose feed directory does not exist.
    MissingFeed,
    // htop removed behind the window's back, by running the tool directly.
    HtopRemovedDirectly,
};

} // namespace

Q_DECLARE_METATYPE(Dialect)
Q_DECLARE_METATYPE(Before)

class tst_EndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void eachDialect_data();
    void eachDialect();
    void installAndRemoveWithTheKeys();
    void bootstrapInstallsTheTool();
    void upgradeKeepsAnEditedConfigurationFile();
};

void tst_EndToEnd::eachDialect_data()
{
    QTest::addColumn<Dialect>("dialect");
    QTest::addColumn<Before>("before");
    QTest::addColumn<bool>("installedMode");       // the command given in the Installed list
    QTest::addColumn<QString>("entry");            // of the package selected; empty: none
    QTest::addColumn<int>("key");                  // the command's key; 0: none
    QTest::addColumn<QString>("title");            // of the box that ends the command
    QTest::addColumn<QString>("text");             // "@ROOT@" stands for the sandbox
    QTest::addColumn<QString>("paneHolds");        // what the pane holds of the command's output
    QTest::addColumn<QStringList>("installed");    // lines that the Installed list holds
    QTest::addColumn<QStringList>("notInstalled"); // names that it does not hold
    QTest::addColumn<QStringList>("present");      // files; "FILE: TEXT" for one that holds TEXT
    QTest::addColumn<QStringList>("absent");
    // The text of the question that the trial run leads to, when the command goes on from it;
    // empty when there is none, or when it is the box that ends the command (nothing to do).
    QTest::addColumn<QString>("question");

    const int install = Qt::Key_F2;
    const int remove = Qt::Key_F3;
    const int update = Qt::Key_F4;
    const int upgrade = Qt::Key_F5;
    const QString done = "Ipkg Completed!";
    for (const Dialect &dialect : {classic, opkg}) {
        const bool isClassic = dialect.option == classic.option;
        const QByteArray tag = dialect.option.toLatin1();
        const char *d = tag.constData();
        const QString info = dialect.database + "/info/";

        QTest::addRow("%s: start-up list and installed list", d)
            << dialect << Before::Nothing << false << QString() << 0 << QString() << QString()
            << QString() << QStringList{"busybox - 1.36.1-r0", "htop - 3.2.2-r0", "nano - 7.2-r0"}
            << QStringList{"aria2"} << QStringList{info + "nano.list"} << QStringList()
            << QString();

        QTest::addRow("%s: install with a dependency", d)
            << dialect << Before::Nothing << false << "aria2" << install << done
            << "Packages succesfully installed."
            << (isClassic ? "Installing libssh2-1 (1.10.0-r0) to root..."
                          : "Installing libssh2-1 (1.10.0) on root.")
            << QStringList{"aria2 - 1.36.0-r0", "libssh2-1 - 1.10.0-r0", "libstdc++6 - 10.2.0-r2"}
            << QStringList()
            << QStringList{"/opt/bin/aria2", "/opt/lib/libssh2-1.so", info + "aria2.list",
                           info + "libssh2-1.list"}
            << QStringList() << "Install aria2?";

        QTest::addRow("%s: remove", d)
            << dialect << Before::Nothing << true << "htop" << remove << done
            << "Packages succesfully removed."
            << (isClassic ? "Removing package htop from root..."
                          : "Removing htop (3.2.2) from root...")
            << QStringList{"libncursesw6 - 6.4-r0", "nano - 7.2-r0"} << QStringList{"htop"}
            << QStringList{"/opt/lib/libncursesw6.so"}
            << QStringList{"/opt/bin/htop", info + "htop.list"} << "Remove htop?";

        // The classic tool, told to take the defaults, keeps the user's file without a word;
        // opkg keeps it and puts the package's beside it.
        QTest::addRow("%s: upgrade with a changed configuration file", d)
            << dialect << Before::TestingUpdatedNanorcEdited << true << "nano" << upgrade << done
            << (isClassic ? "Packages succesfully upgraded."
                          : "Packages succesfully upgraded.\n\nYour changed /opt/etc/nanorc was "
                            "kept; the new default is /opt/etc/nanorc-opkg.")
            << (isClassic ? "Upgrading nano on root from 7.2-r0 to 8.0-r0..."
                          : "Upgrading nano from 7.2-r0 to 8.0-r0 on root.")
            << QStringList{"nano - 8.0-r0", "busybox - 1.36.1-r0"} << QStringList()
            << (QStringList{"/opt/bin/nano: 8.0-r0"}
                << (isClassic ? QStringList() : QStringList{"/opt/etc/nanorc-opkg: nano 8.0-r0"}))
            << (isClassic ? QStringList{"/opt/etc/nanorc-opkg"} : QStringList()) << "Upgrade nano?";

        QTest::addRow("%s: upgrade of all", d)
            << dialect << Before::TestingUpdated << true << QString() << upgrade << done
            << "Packages succesfully upgraded."
            << (isClassic ? "Upgrading busybox on root from 1.36.1-r0 to 1.36.1-r1..."
                          : "Upgrading busybox from 1.36.1-r0 to 1.36.1-r1 on root.")
            << QStringList{"nano - 8.0-r0", "busybox - 1.36.1-r1"} << QStringList()
            << QStringList{"/opt/bin/nano: 8.0-r0", "/opt/share/doc/busybox/README: 1.36.1-r1"}
            << QStringList() << "Upgrade 2 packages?";

        // As the sandbox is made: no source offers a newer version. The trial run says so, and
        // no upgrade runs.
        QTest::addRow("%s: upgrade of all with nothing newer", d)
            << dialect << Before::Nothing << true << QString() << upgrade << "Upgrade Packages"
            << "Nothing to upgrade." << QString()
            << QStringList{"nano - 7.2-r0", "busybox - 1.36.1-r0"} << QStringList()
            << QStringList{"/opt/bin/nano: 7.2-r0"} << QStringList() << QString();

        // The Installed list offers Remove; an entry that is no longer true is how a person
        // reaches a package that is not installed. Each trial says that it would remove
        // nothing (the classic tool's also that the package is not installed), and nothing more
        // runs.
        QTest::addRow("%s: remove of a package that is not installed", d)
            << dialect << Before::HtopRemovedDirectly << true << "htop" << remove
            << "Remove Package"
            << "Nothing to remove."
            << "No packages removed." << QStringList{"nano - 7.2-r0"} << QStringList{"htop"}
            << QStringList() << QStringList{"/opt/bin/htop"} << QString();

        const QString gone = "file://@ROOT@/feed/gone/Packages.gz";
        QTest::addRow("%s: update with a missing feed", d)
            << dialect << Before::MissingFeed << false << QString() << update << "Ipkg failed!"
            << "The package lists could not be updated: 1 of 2 sources could not be fetched "
               "(gone).\n\nThe package tool said:\n" +
                   (isClassic ? "Failed to download " + gone + "."
                              : "//@ROOT@/feed/gone/Packages.gz: No such file.")
            << "Could not update the package list from " + gone + "."
            << QStringList{"nano - 7.2-r0"} << QStringList() << QStringList{info + "nano.list"}
            << QStringList() << QString();
    }
}

void tst_EndToEnd::eachDialect()
{
    QFETCH(Dialect, dialect);
    QFETCH(Before, before);
    QFETCH(bool, installedMode);
    QFETCH(QString, entry);
    QFETCH(int, key);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(QString, paneHolds);
    QFETCH(QStringList, installed);
    QFETCH(QStringList, notInstalled);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    QFETCH(QString, question);

    AppFixture app;
    QVERIFY(makeSandbox(app.sandbox, {"--dialect", dialect.option}));
    const QString root = app.sandbox.root();
    const bool testing =
        before == Before::TestingUpdated || before == Before::TestingUpdatedNanorcEdited;
    if (testing) {
        const QString file = dialect.sources + "/testing.conf";
        app.sandbox.writeFile(
            file,
            readFile(app.sandbox.path(file)).replace("\n#src/gz testing ", "\nsrc/gz testing "));
    }
    const QByteArray nanorc = readFile(app.sandbox.path("/opt/etc/nanorc")) + "set mouse\n";
    if (before == Before::TestingUpdatedNanorcEdited)
        app.sandbox.writeFile("/opt/etc/nanorc", nanorc);
    if (before == Before::MissingFeed)
        app.sandbox.writeFile(dialect.sources + "/gone.conf",
                              "src/gz gone file://" + root.toUtf8() + "/feed/gone\n");

    // The tool is recognised, named in the pane, and lists what it has.
    app.start();
    QVERIFY(app.settled());
    QCOMPARE(app.pane()->toPlainText(), dialect.toolLine + "\n");
    // Every package the tool lists, the libraries too.
    QVERIFY(app.showLibraries());
    QVERIFY(app.listTexts().size() > 300);
    QCOMPARE(app.listTexts(), toolLines(app.sandbox, {"list"}));
    QVERIFY(app.boxes.boxes().isEmpty());

    if (testing) {
        // A successful update shows no box; the pane says what the reloaded list holds.
        app.key(Qt::Key_F4);
        QTRY_VERIFY_WITH_TIMEOUT(app.pane()->toPlainText().contains("\n\nPackage lists updated: "),
                                 20000);
        QVERIFY(app.settled());
        QVERIFY(app.boxes.boxes().isEmpty());
        QCOMPARE(app.listTexts(), toolLines(app.sandbox, {"list"}));
        QVERIFY2(app.pane()->toPlainText().endsWith(
                     QString("\n\nPackage lists updated: %1 packages available.\n")
                         .arg(app.listTexts().size())),
                 qPrintable(app.pane()->toPlainText()));
    }
    if (installedMode) {
        QTest::mouseClick(app.radio("radioButton_show_installed"), Qt::LeftButton);
        QVERIFY(app.settled());
        QCOMPARE(app.listTexts(), toolLines(app.sandbox, {"list_installed"}));
    }
    if (before == Before::HtopRemovedDirectly) {
        QVERIFY(!toolLines(app.sandbox, {"remove", "htop"}).isEmpty());
        QVERIFY(listed(app, "htop"));
    }

    if (key != 0) {
        if (!entry.isEmpty())
            QVERIFY(app.selectPackage(entry));
        QCOMPARE(app.list()->selectionModel()->hasSelection(), !entry.isEmpty());
        QString paneAtBox;
        app.boxes.onBox(
            [&](const MessageBoxWatcher::Box &) { paneAtBox = app.pane()->toPlainText(); });
        app.key(Qt::Key(key));
        const int boxes = question.isEmpty() ? 1 : 2;
        QTRY_COMPARE_WITH_TIMEOUT(app.boxes.boxes().size(), boxes, 20000);
        QVERIFY(app.settled());
        QCOMPARE(app.boxes.boxes().size(), boxes);
        if (!question.isEmpty())
            QCOMPARE(app.boxes.boxes().first().text, question);
        QCOMPARE(app.boxes.titles().last(), title);
        QCOMPARE(app.boxes.boxes().last().text, asShown(QString(text).replace("@ROOT@", root)));
        // The command's output stays in view after the box, the reload's list goes to the
        // list alone.
        QVERIFY2(paneAtBox.contains(QString(paneHolds).replace("@ROOT@", root)),
                 qPrintable(paneAtBox));
        QCOMPARE(app.pane()->toPlainText(), paneAtBox);
        QVERIFY(!paneAtBox.contains("Package lists updated"));
        // The list shows what the tool has now.
        QCOMPARE(app.listTexts(),
                 toolLines(app.sandbox, {installedMode ? "list_installed" : "list"}));
    }

    if (!installedMode) {
        QTest::mouseClick(app.radio("radioButton_show_installed"), Qt::LeftButton);
        QVERIFY(app.settled());
    }
    const QStringList installedList = app.listTexts();
    QCOMPARE(installedList, toolLines(app.sandbox, {"list_installed"}));
    for (const QString &line : std::as_const(installed))
        QVERIFY2(
            installedList
                    .filter(QRegularExpression("^" + QRegularExpression::escape(line) + "( - |$)"))
                    .size() == 1,
            qPrintable(line));
    for (const QString &name : std::as_const(notInstalled))
        QVERIFY2(!listed(app, name), qPrintable(name));

    for (const QString &file : std::as_const(present)) {
        const QStringList parts = file.split(": ");
        QVERIFY2(QFileInfo::exists(app.sandbox.path(parts.first())), qPrintable(file));
        if (parts.size() > 1)
            QVERIFY2(readFile(app.sandbox.path(parts.first())).contains(parts.last().toUtf8()),
                     qPrintable(file));
    }
    for (const QString &file : std::as_const(absent))
        QVERIFY2(!QFileInfo::exists(app.sandbox.path(file)), qPrintable(file));
    // The user's edited configuration file is the one in place, in either dialect.
    if (before == Before::TestingUpdatedNanorcEdited)
        QCOMPARE(readFile(app.sandbox.path("/opt/etc/nanorc")), nanorc);
    QCOMPARE(app.boxes.boxes().size(), key == 0 ? 0 : question.isEmpty() ? 1 : 2);
}

void tst_EndToEnd::installAndRemoveWithTheKeys()
{
    AppFixture app;
    QVERIFY(makeSandbox(app.sandbox));
    app.start();
    QVERIFY(app.settled());
    QVERIFY(app.showLibraries());
    QVERIFY(app.list()->count() > 300);
    QCOMPARE(app.commandsEnabled(), allPackagesCommands);
    // The stand-in is judged by the rules of the tool it names, or by the most cautious ones
    // while it answers "--version" with its usage.
    QVERIFY2(app.pane()->toPlainText().startsWith("Package tool"),
             qPrintable(app.pane()->toPlainText()));

    QVERIFY(app.selectPackage("jq"));
    // Each command asks first, with what the stand-in's trial run says it would do.
    app.key(Qt::Key_F2);
    QTRY_COMPARE_WITH_TIMEOUT(app.boxes.titles(),
                              QStringList({"Install Package", "Ipkg Completed!"}), 20000);
    QCOMPARE(app.boxes.boxes().first().text, "Install jq?");
    QVERIFY(app.settled());
    QVERIFY(QFileInfo(app.sandbox.path("/opt/lib/ipkg/info/jq.list")).exists());

    QTest::mouseClick(app.radio("radioButton_show_installed"), Qt::LeftButton);
    QVERIFY(app.settled());
    QVERIFY(listed(app, "jq"));
    QVERIFY(listed(app, "libonig5"));
    QCOMPARE(app.commandsEnabled(), everyCommand);

    QVERIFY(app.selectPackage("jq"));
    app.key(Qt::Key_F3);
    QTRY_COMPARE_WITH_TIMEOUT(
        app.boxes.titles(),
        QStringList({"Install Package", "Ipkg Completed!", "Remove Package", "Ipkg Completed!"}),
        20000);
    QVERIFY(app.settled());
    QVERIFY(!listed(app, "jq"));
    QVERIFY(listed(app, "libonig5"));

    // A remove that the tool would refuse: its trial run says why, and the question says so
    // plainly with Close alone; nothing more runs.
    QVERIFY(app.selectPackage("libncursesw6"));
    app.key(Qt::Key_F3);
    QTRY_COMPARE_WITH_TIMEOUT(app.boxes.titles().size(), 5, 20000);
    QVERIFY(app.settled());
    const MessageBoxWatcher::Box refused = app.boxes.boxes().at(4);
    QCOMPARE(refused.title, "Remove Package");
    QCOMPARE(refused.text,
             "libncursesw6 cannot be removed: the installed packages htop and nano depend on it.");
    QCOMPARE(refused.buttonTexts, QStringList{"Close"});
    QCOMPARE(refused.listItems, QStringList({"Installed packages that depend on libncursesw6 (2)",
                                             "    htop", "    nano"}));
    QVERIFY(QFileInfo(app.sandbox.path("/opt/lib/libncursesw6.so")).exists());
    QVERIFY(app.pane()->toPlainText().endsWith(refused.text + " Nothing was changed.\n"));
    QVERIFY(listed(app, "libncursesw6"));
}

void tst_EndToEnd::bootstrapInstallsTheTool()
{
    AppFixture app;
    QVERIFY(makeSandbox(app.sandbox, {"--no-tool"}));
    app.start();
    QTRY_COMPARE_WITH_TIMEOUT(app.boxes.titles(),
                              QStringList({"Please Ensure Your Are Connected to the Internet",
                                           "Please Restart Your Quillet"}),
                              20000);
    QTRY_VERIFY(!app.window->isVisible());
    QVERIFY(QFileInfo(app.sandbox.path("/opt/bin/ipkg")).isExecutable());

    // After the restart the tool is there and the packages are listed.
    app.window.reset();
    app.boxes.clear();
    app.start();
    QVERIFY(app.settled());
    QVERIFY(app.showLibraries());
    QVERIFY(app.list()->count() > 300);
    QVERIFY(app.boxes.boxes().isEmpty());
}

void tst_EndToEnd::upgradeKeepsAnEditedConfigurationFile()
{
    AppFixture app;
    QVERIFY(makeSandbox(app.sandbox));
    // The testing source holds nano 8.0, whose configuration file differs from 7.2's; the
    // user has edited the installed one, so the tool asks about it.
    const QString testing = app.sandbox.path("/opt/etc/ipkg/testing.conf");
    app.sandbox.writeFile("/opt/etc/ipkg/testing.conf",
                          readFile(testing).replace("\n#src/gz testing ", "\nsrc/gz testing "));
    const QByteArray mine = readFile(app.sandbox.path("/opt/etc/nanorc")) + "set mouse\n";
    app.sandbox.writeFile("/opt/etc/nanorc", mine);
    app.start();
    QVERIFY(app.settled());
    QTest::mouseClick(app.radio("radioButton_show_installed"), Qt::LeftButton);
    QVERIFY(app.settled());

    app.key(Qt::Key_F4);
    QTRY_VERIFY_WITH_TIMEOUT(listed(app, "nano"), 20000);
    QVERIFY(app.settled());
    QVERIFY(app.boxes.titles().isEmpty());
    QVERIFY(app.selectPackage("nano"));
    app.key(Qt::Key_F5);
    QTRY_COMPARE_WITH_TIMEOUT(app.boxes.titles(),
                              QStringList({"Upgrade Package", "Ipkg Completed!"}), 20000);
    QCOMPARE(app.boxes.boxes().first().text, "Upgrade nano?");
    QVERIFY(app.settled());

    QCOMPARE(readFile(app.sandbox.path("/opt/etc/nanorc")), mine);
    QVERIFY(readFile(app.sandbox.path("/opt/bin/nano")).contains("8.0-r0"));
    QVERIFY(
        app.listTexts().contains("nano - 8.0-r0 - small, friendly text editor inspired by Pico"));
}

QTEST_MAIN(tst_EndToEnd)
#include "tst_endtoend.moc"
