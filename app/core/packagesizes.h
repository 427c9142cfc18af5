#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// The sizes of packages as the tool's package lists and its status file give them, read
// straight from those files: each is a package index, one stanza a package, fields
// "Package", "Version", "Installed-Size" (KiB) and "Size" (bytes) among them. Only the stanzas
// of the names asked for are taken apart, so that a list of tens of thousands of packages
// costs one pass over its lines.
class PackageSizes
{
public:
    struct Sizes
    {
        QString version;
        qint64 installedBytes = -1; // -1: not given
        qint64 downloadBytes = -1;
    };

    // The newest version of each of NAMES that the list files hold; a name that none holds
    // is left out. A file that cannot be read, or is compressed, adds nothing.
    static QHash<QString, Sizes> available(const QStringList &listFiles, const QStringList &names);
    // The installed version of each of NAMES, from the status file.
    static QHash<QString, Sizes> installed(const QString &statusFile, const QStringList &names);

private:
    static void read(const QString &file, const QStringList &names, bool installedOnly,
                     QHash<QString, Sizes> *sizes);
};
