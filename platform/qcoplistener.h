#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

// Hears the channel messages of the session bus, on the given channels or on all of them.
// The qcop tool prints what it hears.
class QCopListener : public QObject
{
    Q_OBJECT

public:
    // With no channels, every channel is heard. False when the bus cannot be reached.
    bool listen(const QStringList &channels);

    // "cstring \"text\"" or "string \"text\"" where the data is one QDataStream-written
    // character string or string, "hex 00ff..." for other data, empty for none.
    static QString describe(const QByteArray &data);

signals:
    void heard(const QString &channel, const QString &message, const QByteArray &data);

private slots:
    void deliver(const QString &channel, const QString &message, const QByteArray &data);

private:
    QStringList m_channels;
};
