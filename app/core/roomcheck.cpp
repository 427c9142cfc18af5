/*
 * Adds up the room a change needs and words the comparison with the free space. ofPlan() gathers
 * the sizes by name and passes them with the free space to the constructor, which does the
 * summing; fits() and text() then only read the result. Unknown values are carried along as such,
 * so a missing size or a failed statvfs() never turns into a warning by itself.
 */
#include "roomcheck.h"

#include "devicepaths.h"
#include "packagedetails.h"
#include "packagesizes.h"

#include <QFile>

#include <sys/statvfs.h>

namespace {

// Shared by the whole process: a value set by one test stays until it is reset.
qint64 freeSpaceForTesting = -1;

} // namespace

RoomCheck::RoomCheck(const QList<Package> &packages, qint64 freeBytes)
    : m_packages(int(packages.size())), m_free(freeBytes)
{
    for (const Package &package : packages) {
        if (package.installedBytes >= 0) {
            // An upgrade from 400 000 to 500 000 bytes adds 100 000; one to a smaller version adds
            // a negative amount, which offsets what other packages need.
            m_need += package.installedBytes - package.replacedBytes;
            m_needKnown = true;
        } else if (package.downloadBytes >= 0) {
            // Unpacked, a package takes at least what it took to download.
            m_need += package.downloadBytes - package.replacedBytes;
            m_needKnown = true;
            m_lowerBound = true;
        } else {
            // A package without either size adds nothing to the sum, not even what it replaces,
            // and only marks the total as a minimum.
            m_lowerBound = true;
        }
    }
}

RoomCheck RoomCheck::ofPlan(const QStringList &installs, const QList<PackageUpgrade> &upgrades,
                            const QStringList &listFiles, const QString &statusFile,
                            const QHash<QString, PackageSizes::Sizes> &known)
{
    QStringList names = installs;
    QStringList upgraded;
    for (const PackageUpgrade &upgrade : upgrades) {
        upgraded << upgrade.name;
        // A name in both lists is taken once, or its size would count twice.
        if (!names.contains(upgrade.name))
            names << upgrade.name;
    }
    if (names.isEmpty())
        return RoomCheck();
    const QHash<QString, PackageSizes::Sizes> available = PackageSizes::available(listFiles, names);
    // Only upgraded names are looked up, so a plain install finds no entry and its replaced size
    // becomes 0 below.
    const QHash<QString, PackageSizes::Sizes> installed =
        PackageSizes::installed(statusFile, upgraded);
    QList<Package> packages;
    for (const QString &name : std::as_const(names)) {
        Package package;
        package.name = name;
        // KNOWN is consulted only for a name the lists lack; an entry from the lists is used
        // whole, even where it gives no size.
        const PackageSizes::Sizes sizes = available.value(name, known.value(name));
        package.installedBytes = sizes.installedBytes;
        package.downloadBytes = sizes.downloadBytes;
        // What an upgrade replaces goes; a replaced size that is not known counts for nothing,
        // so that the need is never said smaller than it may be.
        package.replacedBytes = std::max<qint64>(0, installed.value(name).installedBytes);
        packages << package;
    }
    return RoomCheck(packages, freeSpace(DevicePaths::opt()));
}

bool RoomCheck::fits() const
{
    return !m_needKnown || m_free < 0 || m_need <= m_free;
}

QString RoomCheck::text() const
{
    if (isEmpty())
        return QString();
    // Without the need, the room alone tells nothing about the change.
    if (!m_needKnown)
        return QString();
    const QString free = PackageDetails::sizeText(m_free);
    // Comes before the fits() test because a need of 0 or less has no size worth printing.
    if (m_need <= 0)
        return m_free < 0 ? QStringLiteral("Needs no more room.")
                          : QStringLiteral("Needs no more room; %1 free.").arg(free);
    const QString need =
        QStringLiteral("Needs %1 %2")
            .arg(m_lowerBound ? QStringLiteral("at least") : QStringLiteral("about"),
                 PackageDetails::sizeText(m_need));
    if (m_free < 0)
        return need + QLatin1Char('.');
    if (!fits())
        return QStringLiteral("%1, but only %2 is free in /opt.").arg(need, free);
    return QStringLiteral("%1; %2 free.").arg(need, free);
}

qint64 RoomCheck::freeSpace(const QString &path)
{
    if (freeSpaceForTesting >= 0)
        return freeSpaceForTesting;
    struct statvfs status;
    if (::statvfs(QFile::encodeName(path).constData(), &status) != 0)
        return -1;
    // f_bavail counts in units of f_frsize; both are widened first so that the product is computed
    // in 64 bits.
    return qint64(status.f_bavail) * qint64(status.f_frsize);
}

void RoomCheck::setFreeSpaceForTesting(qint64 bytes)
{
    freeSpaceForTesting = bytes < 0 ? -1 : bytes;
}
