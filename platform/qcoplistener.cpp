/*
 * Subscribes to the channel signal once per given channel, or once without an argument filter for
 * all of them, and re-emits what passes deliver() as heard(). describe() makes a payload printable
 * by testing whether its length prefix fits the rest.
 */
#include "qcoplistener.h"
#include "qcopchannel.h"
#include "qcopwire.h"

#include <QDBusConnection>
#include <QtEndian>

bool QCopListener::listen(const QStringList &channels)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    m_channels = channels;
    if (channels.isEmpty()) {
        bus.connect(QString(), QCopWire::path, QCopWire::interface, QCopWire::member,
                    QCopWire::signature, this, SLOT(deliver(QString, QString, QByteArray)));
    } else {
        for (const QString &channel : channels)
            bus.connect(QString(), QCopWire::path, QCopWire::interface, QCopWire::member, {channel},
                        QCopWire::signature, this, SLOT(deliver(QString, QString, QByteArray)));
    }
    // The match rules are sent without waiting; once the bus has answered a later call it
    // has applied them, so nothing sent after listen() returns is missed.
    QCopChannel::flush();
    return true;
}

void QCopListener::deliver(const QString &channel, const QString &message, const QByteArray &data)
{
    // Subscriptions from an earlier listen() stay connected, so this drops channels that are no
    // longer in the list.
    if (m_channels.isEmpty() || m_channels.contains(channel))
        emit heard(channel, message, data);
}

QString QCopListener::describe(const QByteArray &data)
{
    if (data.isEmpty())
        return QString();
    if (data.size() >= 4) {
        const quint32 length = qFromBigEndian<quint32>(data.constData());
        const QByteArray body = data.mid(4);
        // Tested before the string form, since "abc" with its terminator has the even length 4 and
        // would pass there too. The only null byte must be the last.
        if (length == quint32(body.size()) && body.endsWith('\0') &&
            body.indexOf('\0') == body.size() - 1)
            return QStringLiteral("cstring \"%1\"").arg(QString::fromLatin1(body.chopped(1)));
        // Two bytes per UTF-16 unit, so the length must be even. Four zero bytes give an empty
        // string here, while a null QString's length of ffffffff falls through to hex.
        if (length == quint32(body.size()) && length % 2 == 0) {
            QString text;
            for (int i = 0; i < body.size(); i += 2)
                text += QChar(qFromBigEndian<quint16>(body.constData() + i));
            return QStringLiteral("string \"%1\"").arg(text);
        }
    }
    return QStringLiteral("hex ") + QString::fromLatin1(data.toHex());
}
