/*
 * Finds the newest of the list files, turns its time into whole days, and words the advice to
 * update. of() fills the two values that the texts are built from; both texts stay empty while the
 * lists are recent enough.
 */
#include "listsage.h"

#include <QFileInfo>

ListsAge ListsAge::of(const QStringList &listFiles, const QDateTime &now, bool packagesListed)
{
    ListsAge age;
    QDateTime newest;
    for (const QString &file : listFiles) {
        const QFileInfo info(file);
        if (!info.isFile())
            continue;
        const QDateTime modified = info.lastModified();
        if (!newest.isValid() || modified > newest)
            newest = modified;
    }
    if (!newest.isValid()) {
        // Without a file the age stays 0, and packages that are listed all the same keep it from
        // counting as missing.
        age.m_missing = !packagesListed;
        return age;
    }
    age.m_missing = false;
    const qint64 seconds = newest.secsTo(now);
    // Part days are dropped: 14 days and 23 hours give 14, which is not yet old; 15 is.
    age.m_days = seconds > 0 ? int(seconds / 86400) : 0;
    return age;
}

QString ListsAge::warning() const
{
    // Tested first because isOld() is also true for missing lists, which would then read as "0
    // days old".
    if (m_missing)
        return QStringLiteral("No package lists yet: tap Update.");
    if (!isOld())
        return QString();
    return QStringLiteral("The package lists are %1 days old: tap Update.").arg(m_days);
}

QString ListsAge::downloadHint() const
{
    if (m_missing)
        return QStringLiteral("No package lists yet; an Update may help.");
    if (!isOld())
        return QString();
    return QStringLiteral("The package lists are %1 days old; an Update may help.").arg(m_days);
}
