#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

/*!
    A named message channel to and from the device shell.

    Messages travel as D-Bus signals on the session bus: object path "/QCop",
    interface "org.quillet.QCop", member "Message", arguments (string channel,
    string message, byte array data). Any program on the bus can speak it, and a
    listener hears every message on its channel, its own process's included.

    Without a session bus, sends do nothing and listeners hear nothing.
*/
class QCopChannel : public QObject
{
    Q_OBJECT

public:
    explicit QCopChannel(const QString &channel, QObject *parent = nullptr);

    QString channel() const { return m_channel; }

    static void send(const QString &channel, const QString &message);
    static void send(const QString &channel, const QString &message, const QByteArray &data);

    //! Returns once every message sent before it has reached the bus.
    static void flush();

signals:
    void received(const QString &message, const QByteArray &data);

private slots:
    void deliver(const QString &channel, const QString &message, const QByteArray &data);

private:
    QString m_channel;
};
