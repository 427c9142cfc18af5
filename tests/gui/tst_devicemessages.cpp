// What the running program tells the device shell, seen on the bus from another process.

#include "childprocess.h"
#include "mainwindow.h"
#include "packagelistview.h"
#include "qcopchannel.h"
#include "qcoplistener.h"
#include "sandbox.h"

#include <QDir>
#include <QProcess>
#include <QtTest>

#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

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

// A port on the loopback address that nothing listens on just now.
quint16 freePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr *>(&address), length);
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

// The pen and the keys of a program shown on Qt's VNC platform, as a VNC viewer gives them:
// the only way into a window in another process without a display.
class VncInput
{
public:
    ~VncInput()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }

    // Connects (retrying while the program starts) and goes through the handshake of the
    // server's protocol version.
    bool open(quint16 port)
    {
        for (int attempt = 0; attempt < 200 && m_fd < 0; ++attempt) {
            const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in address = {};
            address.sin_family = AF_INET;
            address.sin_port = htons(port);
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0)
                m_fd = fd;
            else {
                ::close(fd);
                QTest::qWait(50);
            }
        }
        QByteArray version;
        if (m_fd < 0 || !read(12, &version) || version != "RFB 003.003\n")
            return false;
        // Qt's server speaks version 3.3: it names the security itself, none, and asks
        // nothing; the session is shared. Then it says who it is.
        QByteArray security;
        QByteArray init;
        QByteArray name;
        if (!send("RFB 003.003\n") || !read(4, &security) ||
            qFromBigEndian<quint32>(security.constData()) != 1 || !send(QByteArray(1, '\1')) ||
            !read(24, &init))
            return false;
        m_bytesPerPixel = uchar(init.at(4)) / 8;
        const quint32 nameLength = qFromBigEndian<quint32>(init.constData() + 20);
        // Pixels in the server's own format, raw; it sends no picture before it knows both.
        return read(nameLength, &name) && send(QByteArray(4, '\0') + init.mid(4, 16)) &&
               send(QByteArray("\2\0\0\1\0\0\0\0", 8));
    }

    bool click(QPoint at) { return pointer(at, 1) && pointer(at, 0); }

    bool key(quint32 keysym) { return keyEvent(keysym, true) && keyEvent(keysym, false); }

    bool type(const QByteArray &text)
    {
        for (char c : text) {
            if (!key(uchar(c)))
                return false;
        }
        return true;
    }

    // Asks for a picture of one pixel and reads the answer: the program's event loop has
    // handled everything that came before the request.
    bool roundTrip()
    {
        QByteArray request(10, '\0');
        request[0] = 3; // FramebufferUpdateRequest, not incremental, 1 x 1 at 0, 0
        request[7] = 1;
        request[9] = 1;
        if (!send(request))
            return false;
        QByteArray header;
        if (!read(4, &header) || header.at(0) != 0)
            return false;
        const int rectangles = qFromBigEndian<quint16>(header.constData() + 2);
        for (int i = 0; i < rectangles; ++i) {
            QByteArray rect;
            if (!read(12, &rect) || qFromBigEndian<qint32>(rect.constData() + 8) != 0)
                return false; // only raw pixels are ever asked for
            const qsizetype size = qsizetype(qFromBigEndian<quint16>(rect.constData() + 4)) *
                                   qFromBigEndian<quint16>(rect.constData() + 6) * m_bytesPerPixel;
            QByteArray pixels;
            if (!read(size, &pixels))
                return false;
        }
        return true;
    }

private:
    bool pointer(QPoint at, int buttons)
    {
        QByteArray event(6, '\0');
        event[0] = 5;
        event[1] = char(buttons);
        qToBigEndian<quint16>(quint16(at.x()), event.data() + 2);
        qToBigEndian<quint16>(quint16(at.y()), event.data() + 4);
        return send(event);
    }

    bool keyEvent(quint32 keysym, bool down)
    {
        QByteArray event(8, '\0');
        event[0] = 4;
        event[1] = down ? 1 : 0;
        qToBigEndian<quint32>(keysym, event.data() + 4);
        return send(event);
    }

    bool send(const QByteArray &bytes)
    {
        return ::send(m_fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL) ==
               ssize_t(bytes.size());
    }

    bool read(qsizetype size, QByteArray *bytes)
    {
        bytes->resize(size);
        qsizetype got = 0;
        while (got < size) {
            pollfd ready = {m_fd, POLLIN, 0};
            if (::poll(&ready, 1, 20000) != 1)
                return false;
            const ssize_t n = ::recv(m_fd, bytes->data() + got, size_t(size - got), 0);
            if (n <= 0)
                return false;
            got += n;
        }
        return true;
    }

    int m_fd = -1;
    int m_bytesPerPixel = 4;
};

const quint32 keyF2 = 0xffbf;
const quint32 keyTab = 0xff09;
const quint32 keySpace = 0x20;

// The processes whose command line names the given program and holds the given argument.
QList<qint64> processesRunning(const QString &program, const QByteArray &argument)
{
    QList<qint64> found;
    const QByteArray wanted = QFile::encodeName(program);
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (!isPid)
            continue;
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (!cmdline.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> words = cmdline.readAll().split('\0');
        bool named = false;
        for (const QByteArray &word : words)
            named = named || word == wanted;
        if (named && words.contains(argument) && !ChildProcess::gone(pid))
            found << pid;
    }
    return found;
}

// Where the first row of the package list is on a screen of the program's size: the window
// fills it, laid out as in this process.
QPoint firstRowOnScreen()
{
    MainWindow window;
    window.show();
    window.resize(768, 988);
    auto *list = window.findChild<PackageListView *>(QStringLiteral("listWidget_main"));
    auto lines = std::make_shared<PackageLines>();
    lines->setLines({QStringLiteral("alpha - 1.0 - First")});
    list->setPackageRows(lines, {0}, 0, -1);
    QCoreApplication::processEvents();
    const QRect row = list->visualRect(list->model()->index(0, 0));
    return list->viewport()->mapTo(&window, QPoint(row.left() + 20, row.center().y()));
}

// The runs of the tool that install, the trial run left out.
QList<qint64> installsRunning(const QString &tool)
{
    const QList<qint64> dryRuns = processesRunning(tool, "-noaction");
    QList<qint64> found;
    for (qint64 pid : processesRunning(tool, "install")) {
        if (!dryRuns.contains(pid))
            found << pid;
    }
    return found;
}

} // namespace

class tst_DeviceMessages : public QObject
{
    Q_OBJECT

private slots:
    void startAndQuitOnTheWire_data();
    void startAndQuitOnTheWire();
    void runsTheSameWithoutBus_data();
    void runsTheSameWithoutBus();
    void windowClosedBehindTheStartupBoxEndsTheProgram_data();
    void windowClosedBehindTheStartupBoxEndsTheProgram();
    void signalDuringAnOperationWaitsForTheTool_data();
    void signalDuringAnOperationWaitsForTheTool();
    void toolFinishesWhenTheWindowIsKilled_data();
    void toolFinishesWhenTheWindowIsKilled();

private:
    // Starts the program on the sandbox, waits until it has run the tool, then ends it with
    // the signal. Returns its standard error.
    static QByteArray runProgram(Sandbox &sandbox, const QProcessEnvironment &environment,
                                 int *exitCode, int signalNumber = SIGTERM);
    // Starts the program on Qt's VNC platform, with the viewer's input connected; once the
    // first list is in, selects its first row and taps Install; once the trial run has begun
    // (a tool of writeTool() notes it; the stand-in waits for a lock), runs BEFOREANSWER, and
    // once the trial has ended answers the question with the button that goes on.
    static bool startAndInstall(QProcess &program, VncInput &input, const Sandbox &sandbox,
                                const QByteArray &search = {},
                                const QProcessEnvironment &extra = {},
                                const std::function<void()> &beforeAnswer = {});
};

bool tst_DeviceMessages::startAndInstall(QProcess &program, VncInput &input, const Sandbox &sandbox,
                                         const QByteArray &search, const QProcessEnvironment &extra,
                                         const std::function<void()> &beforeAnswer)
{
    const QPoint firstRow = firstRowOnScreen();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    for (const QString &name : extra.keys())
        environment.insert(name, extra.value(name));
    // Qt's VNC platform plugin leaves its two screen images behind at exit (6 MB, measured
    // under LeakSanitizer); that is Qt's, not the program's.
    if (environment.contains(QStringLiteral("ASAN_OPTIONS")))
        environment.insert(QStringLiteral("ASAN_OPTIONS"),
                           environment.value(QStringLiteral("ASAN_OPTIONS")) +
                               QStringLiteral(":detect_leaks=0"));
    program.setProcessEnvironment(environment);
    const quint16 port = freePort();
    program.start(
        QStringLiteral(CRATEMAN_SANDBOX),
        {sandbox.root(), "-platform", QStringLiteral("vnc:size=768x988:port=%1").arg(port)});
    if (!program.waitForStarted() || !input.open(port))
        return false;
    // The first list is in once its tool has ended, then the installed list read for its
    // marks, and the window has had its turn.
    const QString tool = sandbox.path("/opt/bin/ipkg");
    if (!QTest::qWaitFor(
            [&] {
                return sandbox.toolRuns().contains("list_installed") &&
                       processesRunning(tool, "list").isEmpty() &&
                       processesRunning(tool, "list_installed").isEmpty();
            },
            20000) ||
        !input.roundTrip() || !input.roundTrip())
        return false;
    if (!search.isEmpty() && (!input.type(search) || !input.roundTrip()))
        return false;
    if (!input.click(firstRow) || !input.key(keyF2) ||
        !QTest::qWaitFor(
            [&] {
                return sandbox.toolRuns().size() > 3 ||
                       !processesRunning(tool, "-noaction").isEmpty();
            },
            20000))
        return false;
    if (beforeAnswer)
        beforeAnswer();
    // The trial has ended, so its end is waiting for the program; the event loop that answers
    // the first round trip hears it too, and the question is open once the second is back.
    // Cancel has the focus; Tab moves it to the button that goes on.
    return QTest::qWaitFor([&] { return processesRunning(tool, "-noaction").isEmpty(); }, 20000) &&
           input.roundTrip() && input.roundTrip() && input.key(keyTab) && input.key(keySpace) &&
           QTest::qWaitFor([&] { return !installsRunning(tool).isEmpty(); }, 20000);
}

QByteArray tst_DeviceMessages::runProgram(Sandbox &sandbox, const QProcessEnvironment &environment,
                                          int *exitCode, int signalNumber)
{
    sandbox.writeTool("echo 'Successfully terminated.'");
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(CRATEMAN_SANDBOX), {sandbox.root()});
    if (!program.waitForStarted())
        qFatal("program did not start");
    // The first list run is under way once the tool has been asked which it is and has been
    // started for the list.
    if (!QTest::qWaitFor([&sandbox] { return sandbox.toolRuns().contains("list"); }, 10000))
        qFatal("the tool never ran");
    ::kill(program.processId(), signalNumber);
    if (!program.waitForFinished(10000))
        qFatal("program did not end");
    *exitCode = program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
    return program.readAllStandardError();
}

void tst_DeviceMessages::startAndQuitOnTheWire_data()
{
    // A device shell, a terminal or a user ends the program with any of these; each ends it
    // as Quit does.
    QTest::addColumn<int>("signalNumber");
    QTest::addRow("termination") << int(SIGTERM);
    QTest::addRow("interrupt") << int(SIGINT);
    QTest::addRow("hang-up") << int(SIGHUP);
    QTest::addRow("quit") << int(SIGQUIT);
}

void tst_DeviceMessages::startAndQuitOnTheWire()
{
    QFETCH(int, signalNumber);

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
    runProgram(sandbox, environment, &exitCode, signalNumber);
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
    // The program is ended during its first list, or just after it, as the installed list
    // read for the marks starts.
    QCOMPARE(sandbox.toolRuns().mid(0, 2), QStringList({"--version", "list"}));
    QVERIFY2(!errors.contains("Bus") && !errors.contains("bus") && !errors.contains("QDBus"),
             errors.constData());
}

void tst_DeviceMessages::windowClosedBehindTheStartupBoxEndsTheProgram_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::addRow("termination") << int(SIGTERM);
    QTest::addRow("interrupt") << int(SIGINT);
    QTest::addRow("hang-up") << int(SIGHUP);
    QTest::addRow("quit") << int(SIGQUIT);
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

void tst_DeviceMessages::signalDuringAnOperationWaitsForTheTool_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::addRow("hang-up") << int(SIGHUP);
    QTest::addRow("quit") << int(SIGQUIT);
    QTest::addRow("termination") << int(SIGTERM);
    QTest::addRow("interrupt") << int(SIGINT);
}

void tst_DeviceMessages::signalDuringAnOperationWaitsForTheTool()
{
    QFETCH(int, signalNumber);

    Sandbox sandbox;
    sandbox.writeTool(
        "case \"$1\" in\n"
        "list|list_installed) printf 'alpha - 1.0 - First\\nSuccessfully terminated.\\n' ;;\n"
        "*) release 1\necho done > \"$ROOT/finished\"\n"
        "echo 'Successfully terminated.' ;;\nesac");
    QProcess program;
    VncInput input;
    QVERIFY(startAndInstall(program, input, sandbox));
    const qint64 tool = installsRunning(sandbox.path("/opt/bin/ipkg")).value(0);

    // The signal is a close request: the window asks to wait, and the tool goes on.
    ::kill(pid_t(program.processId()), signalNumber);
    QVERIFY(input.roundTrip());
    QCOMPARE(program.state(), QProcess::Running);
    QVERIFY(!ChildProcess::gone(tool));
    // A second one adds no second box: one Escape answers the box that asks to wait.
    ::kill(pid_t(program.processId()), signalNumber);
    QVERIFY(input.roundTrip());
    QVERIFY(input.key(0xff1b));
    QVERIFY(input.roundTrip());
    QCOMPARE(program.state(), QProcess::Running);

    // Once the tool has finished and its box is dismissed, the program ends as Quit ends it.
    sandbox.release("1");
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(sandbox.path("finished")), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(ChildProcess::gone(tool), 20000);
    for (int i = 0; i < 100 && program.state() == QProcess::Running; ++i) {
        // Escape before the box has opened goes to the window, which ignores it.
        input.key(0xff1b);
        input.roundTrip();
    }
    QVERIFY(program.waitForFinished(10000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QVERIFY2(program.exitCode() == 0, program.readAllStandardError().right(3000).constData());
    QCOMPARE(sandbox.toolRuns(), QStringList({"--version", "list", "list_installed",
                                              "-noaction\t--force-defaults\tinstall\talpha",
                                              "--force-defaults\tinstall\talpha"}));
}

void tst_DeviceMessages::toolFinishesWhenTheWindowIsKilled_data()
{
    QTest::addColumn<bool>("standIn");
    QTest::addRow("a tool that writes on both streams after the window is gone") << false;
    QTest::addRow("the stand-in installs from the demo feed") << true;
}

void tst_DeviceMessages::toolFinishesWhenTheWindowIsKilled()
{
    QFETCH(bool, standIn);

    Sandbox sandbox;
    QProcessEnvironment extra;
    int lock = -1;
    QByteArray search;
    std::function<void()> letTrialThrough;
    if (standIn) {
        QCOMPARE(QProcess::execute(QStringLiteral("sh"),
                                   {MAKE_SANDBOX, "--feed", DEMO_FEED, sandbox.root()}),
                 0);
        // The stand-in runs under a tool that notes each run, as the other tools of these
        // tests do; it finds its tree from the directory it is in.
        QVERIFY(QFile::rename(sandbox.path("/opt/bin/ipkg"), sandbox.path("/opt/bin/stand-in")));
        sandbox.writeTool("\"$ROOT/opt/bin/stand-in\" \"$@\"", Sandbox::VersionAnswer::FromBody,
                          Sandbox::DryRunAnswer::FromBody);
        // The install waits for the tool's lock, held here until the window is gone. The
        // trial run takes it too: it is let through, and the lock taken again before the
        // question is answered.
        lock = ::open(QFile::encodeName(sandbox.path("/opt/lib/ipkg/lock")).constData(),
                      O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        QVERIFY(lock >= 0);
        QVERIFY(::flock(lock, LOCK_EX) == 0);
        letTrialThrough = [&] {
            ::flock(lock, LOCK_UN);
            // Once the trial has the lock it ends; the lock is taken back after it either way.
            [[maybe_unused]] const bool ended = QTest::qWaitFor(
                [&] {
                    return processesRunning(sandbox.path("/opt/bin/ipkg"), "-noaction").isEmpty();
                },
                20000);
            ::flock(lock, LOCK_EX);
        };
        extra.insert(QStringLiteral("IPKG_LOCK_WAIT"), QStringLiteral("120"));
        search = "aria2 - ";
    } else {
        // Far more than a pipe holds, on both streams, once nothing reads them.
        sandbox.writeTool(
            "case \"$1\" in\n"
            "list|list_installed) printf 'alpha - 1.0 - First\\nSuccessfully terminated.\\n' ;;\n"
            "*) echo started\nrelease 1\ni=0\nwhile [ $i -lt 5000 ]; do\n"
            "  echo \"Installing part $i of alpha\"; echo \"note $i\" >&2\n"
            "  i=$((i + 1))\ndone\necho done > \"$ROOT/finished\"\n"
            "echo 'Successfully terminated.' ;;\nesac");
    }
    QProcess program;
    VncInput input;
    QVERIFY(startAndInstall(program, input, sandbox, search, extra, letTrialThrough));
    const QString tool = sandbox.path("/opt/bin/ipkg");
    const QList<qint64> tools = installsRunning(tool);

    ::kill(pid_t(program.processId()), SIGKILL);
    QVERIFY(program.waitForFinished(10000));
    QCOMPARE(program.exitStatus(), QProcess::CrashExit);
    if (standIn)
        ::close(lock);
    else
        sandbox.release("1");

    QTRY_VERIFY_WITH_TIMEOUT(processesRunning(tool, "install").isEmpty(), 60000);
    for (qint64 pid : tools)
        QVERIFY(ChildProcess::gone(pid));
    if (!standIn) {
        QVERIFY(QFile::exists(sandbox.path("finished")));
        return;
    }
    // The install completed: the package is recorded, and every file of it is there.
    QFile status(sandbox.path("/opt/lib/ipkg/status"));
    QVERIFY(status.open(QIODevice::ReadOnly));
    const QByteArray records = status.readAll();
    for (const char *name : {"aria2", "libssh2-1", "libxml2"})
        QVERIFY2(records.contains("Package: " + QByteArray(name) + "\n"), name);
    QFile list(sandbox.path("/opt/lib/ipkg/info/aria2.list"));
    QVERIFY(list.open(QIODevice::ReadOnly));
    const QList<QByteArray> files = list.readAll().trimmed().split('\n');
    QVERIFY(!files.isEmpty());
    for (const QByteArray &file : files)
        QVERIFY2(QFileInfo::exists(sandbox.path(QString::fromUtf8(file))), file.constData());
}

QTEST_MAIN(tst_DeviceMessages)
#include "tst_devicemessages.moc"
