#pragma once

#include "packagemarks.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// What the tool knows of one package, read from the output of `info NAME` and, for the
// installed version, `status NAME`. Both print the package's control fields, "Field: value",
// continuation lines starting with a space, one record per version the tool knows, records
// apart by a blank line; the classic tool adds its completion line at the end, and the opkg
// lines print nothing at all for a package they do not know. Field names count without
// regard to case (the classic tool writes "maintainer:").
class PackageDetails
{
public:
    // The records of other packages (a name the tool took as a pattern) are passed over.
    PackageDetails(const QString &name, const QStringList &infoLines,
                   const QStringList &statusLines = {});

    // Whether the tool printed anything for the package.
    bool isKnown() const { return m_known; }
    QString name() const { return m_name; }
    // The newest version the tool knows; empty when it knows none.
    QString availableVersion() const { return m_availableVersion; }
    // Empty when the package is not installed.
    QString installedVersion() const { return m_installedVersion; }
    PackageMarks::State state() const;

    // In bytes; -1 when the tool does not give it. The installed size is given in KiB.
    qint64 downloadSize() const { return m_downloadSize; }
    qint64 installedSize() const { return m_installedSize; }
    // The same for people ("644 bytes", "14.0 KB", "1.2 MB"); empty when not given.
    QString downloadSizeText() const { return sizeText(m_downloadSize); }
    QString installedSizeText() const { return sizeText(m_installedSize); }

    // Each entry of the Depends field as the tool wrote it, version limits and alternatives
    // included: "libfoo (>= 1.0)".
    QStringList dependencies() const { return m_dependencies; }
    QString section() const { return m_section; }
    // The whole description: the one-line summary, then each line of the long text with the
    // one leading space that marks a continuation taken off, and a line of a single "." as
    // the empty line it stands for.
    QString description() const { return m_description; }

    // Bytes under 1024 as they are, larger sizes in KB, MB or GB of 1024: one decimal under
    // ten, whole numbers from ten on. Empty for a size below 0.
    static QString sizeText(qint64 bytes);

private:
    using Record = QHash<QString, QString>;
    static QList<Record> recordsOf(const QStringList &lines);
    static bool isInstalledRecord(const Record &record);

    bool m_known = false;
    QString m_name;
    QString m_availableVersion;
    QString m_installedVersion;
    qint64 m_downloadSize = -1;
    qint64 m_installedSize = -1;
    QStringList m_dependencies;
    QString m_section;
    QString m_description;
};
