#include "qcopchannel.h"
#include "qcopwire.h"

#include <QDBusConnection>
#include <QDBusMessage>

QCopChannel::QCopChannel(const QString &channel, QObject *parent)
    : QObject(parent), m_channel(channel)
{
    // Matching on the first argument lets the bus filter for us; deliver() checks again.
    QDBusConnection::sessionBus().connect(QString(), QCopWire::path, QCopWire::interface,
                                          QCopWire::member, {channel}, QCopWire::signature, this,
                                          SLOT(deliver(QString, QString, QByteArray)));
}

void QCopChannel::send(const QString &channel, const QString &message)
{
    send(channel, message, QByteArray());
}

void QCopChannel::send(const QString &channel, const QString &message, const QByteArray &data)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage signal =
        QDBusMessage::createSignal(QCopWire::path, QCopWire::interface, QCopWire::member);
    signal << channel << message << data;
    bus.send(signal);
}

void QCopChannel::flush()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // send() only queues. Messages on one connection reach the bus in order, so the reply to
    // a ping of the bus itself comes after everything queued before it has been taken.
    QDBusMessage ping = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping"));
    bus.call(ping, QDBus::Block, 5000);
}

void QCopChannel::deliver(const QString &channel, const QString &message, const QByteArray &data)
{
    if (channel == m_channel)
        emit received(message, data);
}
