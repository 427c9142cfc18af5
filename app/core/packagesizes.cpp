/*
 * Reads package control records line by line and gathers the version and sizes of the wanted
 * packages into one hash. A record is collected from its name field until a blank line, the next
 * name field or the end of the file, and is then kept if it beats what the hash already holds.
 * Because the hash is passed from file to file, the newest version wins across all the lists.
 */
#include "packagesizes.h"

#include "packageversion.h"

#include <QFile>
#include <QSet>

namespace {

// A field's value when LINE is that field: its name compared without regard to case.
bool fieldValue(const QByteArray &line, const char *name, QByteArray *value)
{
    // The colon must stand right after the name, so "Installed-Size: 120" is not taken for "Size":
    // its fifth character is "a". The value is written only on a match.
    const qsizetype length = qsizetype(qstrlen(name));
    if (line.size() <= length || line.at(length) != ':' ||
        qstrnicmp(line.constData(), name, length) != 0)
        return false;
    *value = line.mid(length + 1).trimmed();
    return true;
}

// Gives -1 for text that is empty, negative, not a number or too large for 64 bits, which keeps an
// unknown size apart from a real 0.
qint64 count(const QByteArray &text)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok && value >= 0 ? value : -1;
}

} // namespace

QHash<QString, PackageSizes::Sizes> PackageSizes::available(const QStringList &listFiles,
                                                            const QStringList &names)
{
    QHash<QString, Sizes> sizes;
    for (const QString &file : listFiles)
        read(file, names, false, &sizes);
    return sizes;
}

QHash<QString, PackageSizes::Sizes> PackageSizes::installed(const QString &statusFile,
                                                            const QStringList &names)
{
    QHash<QString, Sizes> sizes;
    read(statusFile, names, true, &sizes);
    return sizes;
}

void PackageSizes::read(const QString &path, const QStringList &names, bool installedOnly,
                        QHash<QString, Sizes> *sizes)
{
    // With no names wanted, the file is not even opened. A file that cannot be opened adds
    // nothing, and the caller is not told.
    if (names.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    // A list kept compressed is not read.
    if (file.peek(2) == QByteArray("\x1f\x8b"))
        return;
    const QSet<QString> wanted(names.cbegin(), names.cend());
    QString name;
    Sizes current;
    bool taking = false;
    // A status file also keeps records of packages that are not installed.
    bool notInstalled = false;
    // Ends the record in hand. One without a version is dropped, and on equal versions the first
    // one read stays, so the order of the files matters only for ties.
    const auto take = [&] {
        if (!taking || current.version.isEmpty() || (installedOnly && notInstalled))
            return;
        const auto known = sizes->constFind(name);
        if (known == sizes->cend() || PackageVersion::compare(current.version, known->version) > 0)
            sizes->insert(name, current);
    };
    while (!file.atEnd()) {
        QByteArray line = file.readLine();
        if (line.endsWith('\n'))
            line.chop(1);
        if (line.endsWith('\r'))
            line.chop(1);
        QByteArray value;
        // Tested before the blank line, so records that follow each other with no gap are still
        // split. The fresh `current` keeps one package's sizes from leaking into the next.
        if (fieldValue(line, "Package", &value)) {
            take();
            name = QString::fromUtf8(value);
            taking = wanted.contains(name);
            current = Sizes();
            notInstalled = false;
        } else if (!taking) {
            continue;
        } else if (line.trimmed().isEmpty()) {
            take();
            // The record is done; without this, the next name field would take it a second time.
            taking = false;
        } else if (fieldValue(line, "Status", &value)) {
            notInstalled = value.contains("not-installed");
        } else if (fieldValue(line, "Version", &value)) {
            current.version = QString::fromUtf8(value);
        } else if (fieldValue(line, "Installed-Size", &value)) {
            // This field counts KiB while the download size is already in bytes: 120 becomes
            // 122880, and -1 stays -1 instead of being multiplied.
            const qint64 kib = count(value);
            current.installedBytes = kib < 0 ? -1 : kib * 1024;
        } else if (fieldValue(line, "Size", &value)) {
            current.downloadBytes = count(value);
        }
    }
    // The last record may end with the file instead of a blank line.
    take();
}
