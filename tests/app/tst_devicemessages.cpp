// What the running program tells the device shell, seen on the bus from another process.

#include "qcopchannel.h"
#include "qcoplistener.h"
#include "sandbox.h"

#include <QProcess>
#include <QtTest>

#include <csignal>

namespace {

struct Heard
{
    QString channel;
    QString message;
    QByteArray data;
};

const QByteArray showedData = QByteArray::fromHex("00000009") + QByteArray("crateman", 9);
const QByteArray titleData =
    QByteArray::fromHex("0000001e005000610063006b0061006700650020004d0061006e0061006700650072");

} // namespace

class tst_DeviceMessages : public QObject
{
    Q_OBJECT

private slots:
    void startAndQuitOnTheWire();
    void runsTheSameWithoutBus_data();
    void runsTheSameWithoutBus();
    void windowClosedBehindTheStartupBoxEndsTheProgram_data();
    void windowClosedBehindTheStartupBoxEndsTheProgram();

private:
    // Starts the program on the sandbox, waits until it has run the tool, then ends it as
    // Quit does. Returns its standard error.
    static QByteArray runProgram(Sandbox &sandbox, const QProcessEnvironment &environment,
                                 int *exitCode);
};

QByteArray tst_DeviceMessages::runProgram(Sandbox &sandbox, const QProcessEnvironment &environment,
                                          int *exitCode)
{
    sandbox.writeTool("echo 'Successfully terminated.'");
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(CRATEMAN_SANDBOX), {sandbox.root()});
    if (!program.waitForStarted())
        qFatal("program did not start");
    // The tool has run once the first list run is under way.
    if (!QTest::qWaitFor([&sandbox] { return !sandbox.toolRuns().isEmpty(); }, 10000))
        qFatal("the tool never ran");
    ::kill(program.processId(), SIGTERM);
    if (!program.waitForFinished(10000))
        qFatal("program did not end");
    *exitCode = program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
    return program.readAllStandardError();
}

void tst_DeviceMessages::startAndQuitOnTheWire()
{
    QList<Heard> heard;
    QCopListener listener;
    QVERIFY(listener.listen({}));
    connect(&listener, &QCopListener::heard, this,
            [&heard](const QString &channel, const QString &message, const QByteArray &data) {
                heard.append({channel, message, data});
            });

    Sandbox sandbox;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    int exitCode = -1;
    runProgram(sandbox, environment, &exitCode);
    QCOMPARE(exitCode, 0);

    // Everything the program sent reached the bus before it ended; a round trip of our own
    // brings the last of it in.
    QTRY_VERIFY(!heard.isEmpty() && heard.last().message == QLatin1String("wifi/off"));
    QCopChannel::flush();
    QCoreApplication::processEvents();

    QCOMPARE(heard.size(), 4);
    QCOMPARE(heard.at(0).channel, "statusbar");
    QCOMPARE(heard.at(0).message, "wifi/on");
    QCOMPARE(heard.at(0).data, QByteArray());
    QCOMPARE(heard.at(1).channel, "launcher");
    QCOMPARE(heard.at(1).message, "app/showed");
    QCOMPARE(heard.at(1).data.toHex(), showedData.toHex());
    QCOMPARE(heard.at(2).channel, "statusbar");
    QCOMPARE(heard.at(2).message, "title changed");
    QCOMPARE(heard.at(2).data.toHex(), titleData.toHex());
    QCOMPARE(heard.at(3).channel, "statusbar");
    QCOMPARE(heard.at(3).message, "wifi/off");
    QCOMPARE(heard.at(3).data, QByteArray());
}

void tst_DeviceMessages::runsTheSameWithoutBus_data()
{
    QTest::addColumn<QString>("address");
    QTest::addRow("address unset") << QString();
    QTest::addRow("address points at nothing") << "unix:path=/nonexistent/bus";
}

void tst_DeviceMessages::runsTheSameWithoutBus()
{
    QFETCH(QString, address);

    Sandbox sandbox;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    if (!address.isEmpty())
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
    // Debug traces are the program's own; only complaints about the bus matter here.
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("*.debug=false"));

    int exitCode = -1;
    const QByteArray errors = runProgram(sandbox, environment, &exitCode);
    QCOMPARE(exitCode, 0);
    QCOMPARE(sandbox.toolRuns(), QStringList({"list"}));
    QVERIFY2(!errors.contains("Bus") && !errors.contains("bus") && !errors.contains("QDBus"),
             errors.constData());
}

void tst_DeviceMessages::windowClosedBehindTheStartupBoxEndsTheProgram_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::addRow("termination") << int(SIGTERM);
    QTest::addRow("interrupt") << int(SIGINT);
}

void tst_DeviceMessages::windowClosedBehindTheStartupBoxEndsTheProgram()
{
    QFETCH(int, signalNumber);

    QStringList heard;
    QCopListener listener;
    QVERIFY(listener.listen({}));
    connect(&listener, &QCopListener::heard, this,
            [&heard](const QString &, const QString &message) { heard << message; });

    // No package tool: the program opens the box that asks to be online, then would run the
    // bootstrap script.
    Sandbox sandbox;
    const QString ran = sandbox.path("bootstrap-ran");
    sandbox.writeScript("/usr/local/Slatebase/bin/crateman/get_opkg",
                        "touch " + Sandbox::shellQuote(ran.toLocal8Bit()));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(CRATEMAN_SANDBOX), {sandbox.root()});
    QVERIFY(program.waitForStarted());

    // The box opens right after the title is sent; the signal closes the window behind it, as
    // Quit does, before the program's own event loop has ever run.
    QTRY_VERIFY_WITH_TIMEOUT(heard.contains("title changed"), 10000);
    ::kill(pid_t(program.processId()), signalNumber);
    QVERIFY(program.waitForFinished(10000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);

    QTRY_VERIFY(heard.last() == QLatin1String("wifi/off"));
    QCopChannel::flush();
    QCoreApplication::processEvents();
    QCOMPARE(heard, QStringList({"wifi/on", "app/showed", "title changed", "wifi/off"}));
    QVERIFY2(!QFile::exists(ran), "the bootstrap script ran after the window had closed");
}

QTEST_MAIN(tst_DeviceMessages)
#include "tst_devicemessages.moc"
