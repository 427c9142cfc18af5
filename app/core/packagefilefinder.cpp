/*
 * Collects the ".ipk" files near the places where a user puts them. searchFolders() names the
 * starting folders, and find() looks in each and one level below, with shared counts that bound
 * the whole search.
 */
#include "packagefilefinder.h"

#include "devicepaths.h"

#include <QDir>

#include <algorithm>

QStringList PackageFileFinder::searchFolders()
{
    QStringList folders;
    for (const QString &storage : DevicePaths::storageFolders()) {
        const QDir dir(storage);
        for (const QString &name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
            folders.append(dir.filePath(name));
    }
    const QString home = DevicePaths::homeFolder();
    if (!home.isEmpty())
        folders.append(home);
    return folders;
}

QStringList PackageFileFinder::find(const QStringList &folders)
{
    QStringList files;
    QStringList visited;
    int searched = 0;
    const auto look = [&](const QString &folder) {
        // Counts repeated folders too, so the bound holds for all attempts together.
        if (++searched > mostFolders)
            return;
        // Links resolved, so a folder reached by two paths is searched once; empty when it does
        // not exist.
        const QString canonical = QDir(folder).canonicalPath();
        if (canonical.isEmpty() || visited.contains(canonical))
            return;
        visited.append(canonical);
        const QDir dir(folder);
        // Only the files that the tools take as package files: "NAME.ipk".
        for (const QString &name :
             dir.entryList({QStringLiteral("*.ipk")}, QDir::Files, QDir::Name)) {
            // QDir matches name filters without regard to case, so "A.IPK" gets this far and is
            // dropped here.
            if (name.endsWith(QLatin1String(".ipk")) && files.size() < mostFiles)
                files.append(dir.filePath(name));
        }
    };
    for (const QString &folder : folders) {
        look(folder);
        const QDir dir(folder);
        for (const QString &name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
            look(dir.filePath(name));
    }
    // Sorting comes first because std::unique drops only neighbouring duplicates.
    std::sort(files.begin(), files.end());
    files.erase(std::unique(files.begin(), files.end()), files.end());
    return files;
}
