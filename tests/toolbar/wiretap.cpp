/*
 * Records this process's channel messages as the session bus returns them, so that a test can
 * send, call sync() and then read the recording. listen() must succeed first: without its
 * subscription no marker comes back and sync() times out.
 */
#include "wiretap.h"

#include <QDBusConnection>
#include <QTest>
#include <qcopchannel.h>
#include <qcopwire.h>

namespace {
const QString markerChannel = QStringLiteral("wiretap");
}

bool WireTap::listen()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    // QtDBus connects signals to slots by name only.
    if (!bus.connect(bus.baseService(), QCopWire::path, QCopWire::interface, QCopWire::member,
                     QCopWire::signature, this, SLOT(deliver(QString, QString, QByteArray))))
        return false;
    // The match rule goes out without waiting; after a round trip the bus has applied it.
    QCopChannel::flush();
    return true;
}

bool WireTap::sync()
{
    const int marker = ++markersSent;
    QCopChannel::send(markerChannel, QString::number(marker));
    // Waiting runs the event loop, through which deliver() gets called. If marker 1 timed out
    // earlier and arrives late, 1 >= 2 fails and the wait for marker 2 goes on.
    return QTest::qWaitFor([this, marker] { return markersHeard >= marker; }, 5000);
}

QStringList WireTap::messagesOn(const QString &channel) const
{
    QStringList messages;
    // Repeated messages stay in, in order of arrival.
    for (const Message &message : heard) {
        if (message.channel == channel)
            messages.append(message.message);
    }
    return messages;
}

void WireTap::deliver(const QString &channel, const QString &message, const QByteArray &data)
{
    if (channel == markerChannel) {
        markersHeard = message.toInt();
        return;
    }
    heard.append({channel, message, data});
}
