#pragma once

#include "packagesizes.h"
#include "packageupgrade.h"

#include <QList>
#include <QString>
#include <QStringList>

// Whether a change fits in the room left in /opt, a small flash partition on the device: what
// it needs, summed from the Installed-Size of each package that it installs or upgrades, less
// what each upgrade replaces, beside what statvfs() says is free. Where a package gives no
// Installed-Size, its download Size counts, and the need is said as "at least".
class RoomCheck
{
public:
    struct Package
    {
        QString name;
        qint64 installedBytes = -1; // -1: not given
        qint64 downloadBytes = -1;  // -1: not given
        qint64 replacedBytes = 0;   // an upgrade: what the installed version takes now
    };

    // Nothing to check: an empty text, and it fits.
    RoomCheck() = default;
    // FREE is the room left, -1 when it is not known.
    RoomCheck(const QList<Package> &packages, qint64 freeBytes);

    // The packages that an install or upgrade brings (INSTALLS and UPGRADES, by name), their
    // sizes read from the tool's package lists and its status file, beside the room free in
    // the optional software area (DevicePaths::opt()).
    // KNOWN are the sizes of packages that no list holds, as a package file's.
    static RoomCheck ofPlan(const QStringList &installs, const QList<PackageUpgrade> &upgrades,
                            const QStringList &listFiles, const QString &statusFile,
                            const QHash<QString, PackageSizes::Sizes> &known = {});

    bool isEmpty() const { return m_packages == 0; }
    // In bytes; the need may be 0 or less for an upgrade to smaller versions.
    qint64 needBytes() const { return m_need; }
    bool needKnown() const { return m_needKnown; }
    bool isLowerBound() const { return m_lowerBound; }
    qint64 freeBytes() const { return m_free; }
    // False only when both are known and the need is larger than the room.
    bool fits() const;

    // "Needs about 3.4 MB; 120 MB free.", "Needs at least 3.4 MB, but only 1.2 MB is free in
    // /opt."; empty when the need is not known.
    QString text() const;

    // The room that statvfs() says an unprivileged writer has left on the filesystem of
    // PATH, in bytes; -1 when it cannot say.
    static qint64 freeSpace(const QString &path);
    // Test-only: every freeSpace() says this (bytes); a value below 0 restores statvfs().
    static void setFreeSpaceForTesting(qint64 bytes);

private:
    int m_packages = 0;
    qint64 m_need = 0;
    bool m_needKnown = false;
    bool m_lowerBound = false;
    qint64 m_free = -1;
};
