#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One installed package that has a newer version: its name, the installed version and the
// one an upgrade would bring.
struct PackageUpgrade
{
    QString name;
    QString from;
    QString to;

    // "busybox 1.36.1-r0 → 1.37.0-r0".
    QString text() const;

    // A line of `list-upgradable`, "name - installed - newer"; nothing for any other line.
    static std::optional<PackageUpgrade> fromUpgradableLine(const QString &line);
    // Every upgrade that a `list-upgradable` output names, in its order.
    static QList<PackageUpgrade> fromUpgradableLines(const QStringList &lines);

    bool operator==(const PackageUpgrade &other) const
    {
        return name == other.name && from == other.from && to == other.to;
    }
};
