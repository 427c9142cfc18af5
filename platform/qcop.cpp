// qcop: send a message on a device channel, or print the messages that pass.
//
//   qcop send CHANNEL MESSAGE [--string TEXT | --cstring TEXT | --hex BYTES]
//   qcop listen [CHANNEL...]
//
// listen prints one line per message, "CHANNEL<tab>MESSAGE<tab>DATA", until interrupted.

#include "qcopchannel.h"
#include "qcoplistener.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDataStream>
#include <QIODevice>
#include <QTextStream>

#include <cstdio>

namespace {

int usage()
{
    QTextStream(stderr) << "usage: qcop send CHANNEL MESSAGE [--string TEXT | --cstring TEXT | "
                           "--hex BYTES]\n"
                           "       qcop listen [CHANNEL...]\n";
    return 1;
}

// Fills `data` from one option and its value; false for an unknown option or malformed hex, which
// send() answers with the usage text.
bool encodeData(const QString &kind, const QString &value, QByteArray *data)
{
    if (kind == QLatin1String("--hex")) {
        const QByteArray digits = value.toLatin1().replace(' ', QByteArray());
        *data = QByteArray::fromHex(digits);
        // fromHex() skips characters that are not hex digits, so converting back and comparing
        // exposes them: "0A ff" passes as 0aff, while "0g" fails. The parity test refuses a half
        // byte.
        return digits.size() % 2 == 0 && data->toHex() == digits.toLower();
    }
    // Both forms begin with a four-byte big-endian length. As a string, "hi" is length 4 and then
    // 00 68 00 69; as a cstring it is length 3 and then 68 69 00, the terminator included.
    QDataStream stream(data, QIODevice::WriteOnly);
    if (kind == QLatin1String("--string"))
        stream << value;
    else if (kind == QLatin1String("--cstring"))
        stream << value.toLocal8Bit().constData();
    else
        return false;
    return true;
}

int send(const QStringList &args)
{
    // Channel and message, optionally followed by one option and its value.
    if (args.size() != 2 && args.size() != 4)
        return usage();
    QByteArray data;
    if (args.size() == 4 && !encodeData(args.at(2), args.at(3), &data))
        return usage();
    // Checked here because QCopChannel::send() returns silently without a bus, and the caller
    // would see success.
    if (!QDBusConnection::sessionBus().isConnected()) {
        QTextStream(stderr) << "qcop: no session bus\n";
        return 1;
    }
    QCopChannel::send(args.at(0), args.at(1), data);
    // The process ends right after this, so the queued signal has to leave first.
    QCopChannel::flush();
    return 0;
}

int listen(QCoreApplication &app, const QStringList &channels)
{
    QCopListener listener;
    QObject::connect(&listener, &QCopListener::heard,
                     [](const QString &channel, const QString &message, const QByteArray &data) {
                         QTextStream out(stdout);
                         out << channel << '\t' << message << '\t' << QCopListener::describe(data)
                             << '\n';
                         out.flush();
                     });
    if (!listener.listen(channels)) {
        QTextStream(stderr) << "qcop: no session bus\n";
        return 1;
    }
    // Printed once the subscriptions are in place, so a script can wait for it before sending;
    // standard error keeps it out of the message lines.
    QTextStream(stderr) << "qcop: listening\n";
    return app.exec();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return usage();
    const QString command = args.takeFirst();
    if (command == QLatin1String("send"))
        return send(args);
    if (command == QLatin1String("listen"))
        return listen(app, args);
    return usage();
}
