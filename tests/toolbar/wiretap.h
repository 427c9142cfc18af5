#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

// Hears the channel messages that this very process puts on the session bus. Other test
// programs may share the bus and send the same messages at the same time; matching on our
// own unique bus name keeps their messages out.
class WireTap : public QObject
{
    Q_OBJECT

public:
    struct Message
    {
        QString channel;
        QString message;
        QByteArray data;
    };

    // False without a session bus.
    bool listen();

    // Sends a marker of its own and waits until it has come back. Messages from one
    // connection arrive in order, so everything sent before has been heard by then.
    bool sync();

    // What was heard on the channel, markers left out.
    QStringList messagesOn(const QString &channel) const;
    QList<Message> heard;

private slots:
    void deliver(const QString &channel, const QString &message, const QByteArray &data);

private:
    int markersSent = 0;
    int markersHeard = 0;
};
