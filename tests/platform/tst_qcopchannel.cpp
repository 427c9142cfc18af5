// Channel messages on the session bus, in one process and between processes through qcop.

#include "qcopchannel.h"
#include "qcoplistener.h"

#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

// Checks that a message sent on a named channel reaches a listener with its text and bytes
// unchanged, first within this process and then through the qcop tool run as a child. The
// in-process tests keep one order: create the channel, attach a QSignalSpy, flush, send, then wait
// until the spy holds its single entry. The tests of the tool start the program named by QCOP_TOOL
// and judge it by its exit code, its streams or the message that arrives.
class tst_QCopChannel : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs the private slots in the order they are declared. A slot ending in _data fills
    // the table for the slot of the same name, which then runs once per row.
    void messageArrivesWithItsData_data();
    void messageArrivesWithItsData();
    void listenerHearsOnlyItsChannel();
    void qcopSendEncodesData_data();
    void qcopSendEncodesData();
    void qcopListenPrintsOneLinePerMessage();
    void qcopWithoutBusSaysSo();
    void qcopRejectsBadUsage_data();
    void qcopRejectsBadUsage();
};

void tst_QCopChannel::messageArrivesWithItsData_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QByteArray>("data");
    QTest::addRow("no data") << "wifi/on" << QByteArray();
    // The explicit length of 6 keeps the zero bytes. Without it the array would end at the first
    // one and the row would repeat the empty case.
    QTest::addRow("zero bytes inside") << "title changed" << QByteArray("\0\0\0\x1e\0P", 6);
    QTest::addRow("text with spaces and umlaut") << QString::fromUtf8(" ä b ") << QByteArray("x");
    QTest::addRow("large") << "blob" << QByteArray(100000, '\x7f');
}

void tst_QCopChannel::messageArrivesWithItsData()
{
    QFETCH(QString, message);
    QFETCH(QByteArray, data);

    QCopChannel channel(QStringLiteral("statusbar"));
    QSignalSpy spy(&channel, &QCopChannel::received);
    QCopChannel::flush(); // the listener's match is in place
    QCopChannel::send(QStringLiteral("statusbar"), message, data);
    // The wait keeps the event loop turning, so a message that arrives a little later still
    // counts. A second copy arriving by then would make the size differ from 1.
    QTRY_COMPARE(spy.size(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), message);
    QCOMPARE(spy.at(0).at(1).toByteArray(), data);
}

void tst_QCopChannel::listenerHearsOnlyItsChannel()
{
    QCopChannel channel(QStringLiteral("launcher"));
    QSignalSpy spy(&channel, &QCopChannel::received);
    QCopChannel::flush();
    // The near misses are a longer name, another case and a prefix. They go out before the real
    // message, so one let through would either stand first in the spy, with "a" instead of "d", or
    // push the count past 1.
    QCopChannel::send(QStringLiteral("launcher/x"), QStringLiteral("a"));
    QCopChannel::send(QStringLiteral("Launcher"), QStringLiteral("b"));
    QCopChannel::send(QStringLiteral("launch"), QStringLiteral("c"));
    QCopChannel::send(QStringLiteral("launcher"), QStringLiteral("d"));
    QTRY_COMPARE(spy.size(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), "d");
}

void tst_QCopChannel::qcopSendEncodesData_data()
{
    QTest::addColumn<QStringList>("dataArguments");
    QTest::addColumn<QByteArray>("data");
    QTest::addRow("none") << QStringList() << QByteArray();
    // The data is a four-byte big-endian length and then the bytes. The length is 9 for eight
    // letters because the closing zero byte counts, and the 9 given to QByteArray takes that byte
    // in.
    QTest::addRow("character string")
        << QStringList({"--cstring", "crateman"})
        << QByteArray::fromHex("00000009") + QByteArray("crateman", 9);
    // Two UTF-16 units of two bytes each give the length 4, followed by 0050 for "P" and 0061 for
    // "a".
    QTest::addRow("string") << QStringList({"--string", "Pa"})
                            << QByteArray::fromHex("0000000400500061");
    QTest::addRow("hex") << QStringList({"--hex", "00 ff 10"}) << QByteArray::fromHex("00ff10");
}

void tst_QCopChannel::qcopSendEncodesData()
{
    QFETCH(QStringList, dataArguments);
    QFETCH(QByteArray, data);

    QCopChannel channel(QStringLiteral("launcher"));
    QSignalSpy spy(&channel, &QCopChannel::received);
    QCopChannel::flush();
    // execute() blocks until the tool has ended and returns a negative number when it cannot start
    // or crashes, so comparing with 0 covers those cases too. The message is picked up by the wait
    // that follows.
    QCOMPARE(QProcess::execute(QStringLiteral(QCOP_TOOL),
                               QStringList({"send", "launcher", "app/showed"}) + dataArguments),
             0);
    QTRY_COMPARE(spy.size(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), "app/showed");
    // Comparing as hex makes a failure print readable digits even where the data holds zero bytes.
    QCOMPARE(spy.at(0).at(1).toByteArray().toHex(), data.toHex());
}

void tst_QCopChannel::qcopListenPrintsOneLinePerMessage()
{
    QProcess listen;
    listen.start(QStringLiteral(QCOP_TOOL), {"listen", "statusbar", "launcher"});
    QVERIFY(listen.waitForStarted());
    QByteArray errors;
    // Nothing may be sent before the tool says it is listening, or it would miss the message. Each
    // read empties the buffer, so the pieces are added up in case the word comes in two reads.
    QTRY_VERIFY((errors += listen.readAllStandardError()).contains("listening"));

    const QByteArray showed = QByteArray::fromHex("00000009") + QByteArray("crateman", 9);
    const QByteArray title = QByteArray::fromHex("00000004") + QByteArray("\0P\0a", 4);
    QCopChannel::send(QStringLiteral("statusbar"), QStringLiteral("wifi/on"));
    // The tool was not asked to listen on this channel, so the expected text has no line for it.
    QCopChannel::send(QStringLiteral("quilletserver"), QStringLiteral("app/playsound"));
    QCopChannel::send(QStringLiteral("launcher"), QStringLiteral("app/showed"), showed);
    QCopChannel::send(QStringLiteral("statusbar"), QStringLiteral("title changed"), title);
    // Two bytes are too few for a four-byte length, so the tool is expected to fall back to plain
    // hex.
    QCopChannel::send(QStringLiteral("statusbar"), QStringLiteral("odd"), QByteArray("\x01\x02"));
    QCopChannel::flush();

    const QByteArray expected = "statusbar\twifi/on\t\n"
                                "launcher\tapp/showed\tcstring \"crateman\"\n"
                                "statusbar\ttitle changed\tstring \"Pa\"\n"
                                "statusbar\todd\thex 0102\n";
    QByteArray printed;
    // The whole text is compared, so a line from the unheard channel or a change of order would
    // keep it from matching.
    QTRY_COMPARE((printed += listen.readAllStandardOutput()), expected);
    // The listener is ended by force, and waiting for it lets the child finish before the QProcess
    // is destroyed.
    listen.kill();
    listen.waitForFinished();
}

void tst_QCopChannel::qcopWithoutBusSaysSo()
{
    QProcess qcop;
    // The child gets a copy of the environment with only the bus address changed. The test's own
    // environment stays as it was.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                       QStringLiteral("unix:path=/nonexistent/bus"));
    qcop.setProcessEnvironment(environment);
    qcop.start(QStringLiteral(QCOP_TOOL), {"send", "statusbar", "wifi/on"});
    QVERIFY(qcop.waitForFinished());
    QCOMPARE(qcop.exitCode(), 1);
    QCOMPARE(qcop.readAllStandardError(), "qcop: no session bus\n");
}

void tst_QCopChannel::qcopRejectsBadUsage_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addRow("nothing") << QStringList();
    QTest::addRow("unknown command") << QStringList({"shout", "a", "b"});
    QTest::addRow("send without message") << QStringList({"send", "statusbar"});
    QTest::addRow("unknown data kind") << QStringList({"send", "a", "b", "--int", "1"});
    // Three digits do not make whole bytes, while the next row has an even count but letters
    // outside the hex range.
    QTest::addRow("odd hex") << QStringList({"send", "a", "b", "--hex", "abc"});
    QTest::addRow("not hex") << QStringList({"send", "a", "b", "--hex", "zz"});
}

void tst_QCopChannel::qcopRejectsBadUsage()
{
    QFETCH(QStringList, arguments);
    QProcess qcop;
    qcop.start(QStringLiteral(QCOP_TOOL), arguments);
    QVERIFY(qcop.waitForFinished());
    QCOMPARE(qcop.exitCode(), 1);
    QVERIFY(qcop.readAllStandardError().startsWith("usage: qcop"));
    QCOMPARE(qcop.readAllStandardOutput(), QByteArray());
}

// A class with Q_OBJECT in a .cpp file needs its moc output included after it, or the program does
// not link.
QTEST_MAIN(tst_QCopChannel)
#include "tst_qcopchannel.moc"
