#pragma once

#include <QString>

// The D-Bus form of a channel message, shared by the channel class and the qcop tool.
namespace QCopWire {
inline const QString path = QStringLiteral("/QCop");
inline const QString interface = QStringLiteral("org.quillet.QCop");
inline const QString member = QStringLiteral("Message");
inline const QString signature = QStringLiteral("ssay");
} // namespace QCopWire
