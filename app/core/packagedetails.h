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
// regard to case (the classic tool writes "maintainer:"). The tool's package lists, in the
// same form, may add the installed size where the tool prints none (the classic tool never
// does).
class PackageDetails
{
public:
    // The records of other packages (a name the tool took as a pattern) are passed over. The
    // LISTLINES (PackageIndex::stanzaLines()) give only what the tool's lines lack of the
    // installed size.
    PackageDetails(const QString &name, const QStringList &infoLines,
                   const QStringList &statusLines = {}, const QStringList &listLines = {});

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
    // The same for people ("644 B", "14 KB", "1.2 MB"); empty when not given.
    QString downloadSizeText() const { return sizeText(m_downloadSize); }
    QString installedSizeText() const { return sizeText(m_installedSize); }

    // Each entry of the Depends field as the tool wrote it, version limits and alternatives
    // included: "libfoo (>= 1.0)".
    QStringList dependencies() const { return m_dependencies; }
    QString section() const { return m_section; }
    // The whole description as a page: the one-line summary, then the long text in
    // paragraphs, each apart from the one before by an empty line. The feed's form is undone:
    // continuation lines are joined into one paragraph with single spaces, and a line of a
    // single " ." ends a paragraph. A line with more than the one space that marks a
    // continuation is meant to be shown as it stands (a table, an example): such lines stay
    // lines of their own, with their indentation.
    QString description() const { return m_description; }

    // Bytes under 1024 in B, larger sizes in KB, MB or GB of 1024: one decimal under ten,
    // whole numbers from ten on ("810 B", "1.0 KB", "3.4 MB", "14 KB"). Empty for a size
    // below 0.
    static QString sizeText(qint64 bytes);
    // TEXT (a name, a version, a dependency with its version limit) in a form that a line
    // is never broken inside: its hyphens non-breaking ones (U+2011), its spaces no-break
    // spaces (U+00A0).
    static QString keptWhole(const QString &text);
    // The dependencies, each kept whole, apart by ", ", where alone a line may break.
    QString dependenciesText() const;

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
