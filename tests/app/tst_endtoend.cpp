// The program on a device tree with the package tool stand-in and its demo feed: real lists,
// real installs and removes, and the bootstrap of a missing tool.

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

bool settled(AppFixture &app)
{
    return QTest::qWaitFor(
        [&] {
            return app.radiosEnabled() == QList<bool>{true, true, true};
        },
        20000);
}

// Selects the entry of the named package; false when the list has none.
bool select(AppFixture &app, const QString &name)
{
    for (int row = 0; row < app.list()->count(); ++row) {
        if (app.list()->entryText(row).startsWith(name + " - ")) {
            app.list()->setCurrentRow(row);
            return true;
        }
    }
    return false;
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

} // namespace

class tst_EndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void installAndRemoveWithTheKeys();
    void bootstrapInstallsTheTool();
    void upgradeKeepsAnEditedConfigurationFile();
};

void tst_EndToEnd::installAndRemoveWithTheKeys()
{
    AppFixture app;
    QVERIFY(makeSandbox(app.sandbox));
    app.start();
    QVERIFY(settled(app));
    QVERIFY(app.list()->count() > 300);
    QCOMPARE(app.commandsEnabled(), allPackagesCommands);
    // The stand-in is judged by the rules of the tool it names, or by the most cautious ones
    // while it answers "--version" with its usage.
    QVERIFY2(app.pane()->toPlainText().startsWith("Package tool"),
             qPrintable(app.pane()->toPlainText()));

    QVERIFY(select(app, "jq"));
    app.key(Qt::Key_F2);
    QTRY_COMPARE_WITH_TIMEOUT(app.boxes.titles(), QStringList{"Ipkg Completed!"}, 20000);
    QVERIFY(settled(app));
    QVERIFY(QFileInfo(app.sandbox.path("/opt/lib/ipkg/info/jq.list")).exists());

    QTest::mouseClick(app.radio("radioButton_show_installed"), Qt::LeftButton);
    QVERIFY(settled(app));
    QVERIFY(listed(app, "jq"));
    QVERIFY(listed(app, "libonig5"));
    QCOMPARE(app.commandsEnabled(), everyCommand);

    QVERIFY(select(app, "jq"));
    app.key(Qt::Key_F3);
    QTRY_COMPARE_WITH_TIMEOUT(app.boxes.titles(),
                              QStringList({"Ipkg Completed!", "Ipkg Completed!"}), 20000);
    QVERIFY(settled(app));
    QVERIFY(!listed(app, "jq"));
    QVERIFY(listed(app, "libonig5"));

    // A remove that the tool refuses is reported as a failure, not as done.
    QVERIFY(select(app, "libncursesw6"));
    app.key(Qt::Key_F3);
    QTRY_COMPARE_WITH_TIMEOUT(app.boxes.titles().size(), 3, 20000);
    QCOMPARE(app.boxes.titles().last(), "Ipkg failed!");
    QVERIFY(app.boxes.boxes().last().text.contains(
        "\n\nThe package tool said:\nPackage libncursesw6 is needed by the installed packages"));
    QVERIFY(app.pane()->toPlainText().contains("Collected errors:"));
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
    QVERIFY(settled(app));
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
    QVERIFY(settled(app));
    QTest::mouseClick(app.radio("radioButton_show_installed"), Qt::LeftButton);
    QVERIFY(settled(app));

    app.key(Qt::Key_F4);
    QTRY_VERIFY_WITH_TIMEOUT(listed(app, "nano"), 20000);
    QVERIFY(settled(app));
    QVERIFY(app.boxes.titles().isEmpty());
    QVERIFY(select(app, "nano"));
    app.key(Qt::Key_F5);
    QTRY_COMPARE_WITH_TIMEOUT(app.boxes.titles(), QStringList{"Ipkg Completed!"}, 20000);
    QVERIFY(settled(app));

    QCOMPARE(readFile(app.sandbox.path("/opt/etc/nanorc")), mine);
    QVERIFY(readFile(app.sandbox.path("/opt/bin/nano")).contains("8.0-r0"));
    QVERIFY(
        app.listTexts().contains("nano - 8.0-r0 - small, friendly text editor inspired by Pico"));
}

QTEST_MAIN(tst_EndToEnd)
#include "tst_endtoend.moc"
