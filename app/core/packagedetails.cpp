/*
 * Builds the details of one package from three sets of control records and formats them for
 * display. recordsOf() splits lines into field maps; the constructor keeps the records of its
 * package, finds the installed version, sorts newest first and takes a field from the first record
 * that has it. state() then compares the two versions found, and the text helpers shape
 * descriptions, dependencies and sizes. Sizes are in bytes, with -1 for one that is unknown.
 */
#include "packagedetails.h"

#include "packageversion.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

// Keys as they are kept: lower case.
const QString packageKey = QStringLiteral("package");
const QString versionKey = QStringLiteral("version");
const QString statusKey = QStringLiteral("status");
const QString sizeKey = QStringLiteral("size");
const QString installedSizeKey = QStringLiteral("installed-size");
const QString dependsKey = QStringLiteral("depends");
const QString sectionKey = QStringLiteral("section");
const QString descriptionKey = QStringLiteral("description");

// A control field's first line. Field names have no spaces, which keeps the tool's other
// lines ("Collected errors:", "Successfully terminated.") out of the records.
const QRegularExpression &fieldPattern()
{
    static const QRegularExpression pattern(QStringLiteral("^([A-Za-z0-9][A-Za-z0-9-]*):(.*)$"));
    return pattern;
}

qint64 number(const QString &text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    // Empty text, a unit after the digits, a negative or an overflowing value all give -1, which
    // sizeText() shows as an empty string.
    return ok && value >= 0 ? value : -1;
}

// The description as it is meant to be read: the summary, then paragraphs apart by an empty
// line, from the feed's lines of at most some eighty characters.
QString descriptionText(const QString &field)
{
    const QStringList lines = field.split(QLatin1Char('\n'));
    // split() gives at least one part, so first() is valid even for an empty field. An empty
    // summary is held here and removed at the end.
    QStringList paragraphs{lines.first().trimmed()};
    // The paragraph being joined, and whether its last line stands as it is.
    QString paragraph;
    bool lastVerbatim = false;
    const auto endParagraph = [&] {
        if (!paragraph.isEmpty())
            paragraphs << paragraph;
        paragraph.clear();
        lastVerbatim = false;
    };
    // For "Tool", " First part", " second part", " ." and "  * item" the result is "Tool", "First
    // part second part" and " * item", with an empty line between each two.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        QString line = lines.at(i);
        // The one space (or tab) that marks a continuation line.
        if (line.startsWith(QLatin1Char(' ')) || line.startsWith(QLatin1Char('\t')))
            line.remove(0, 1);
        const QString trimmed = line.trimmed();
        if (trimmed == QLatin1String(".") || trimmed.isEmpty()) {
            endParagraph();
            continue;
        }
        // White space left after the marker is gone means a laid-out line, such as a list item: it
        // keeps its indent and its own line, and a plain line after it starts a new one. The
        // trimmed text is not empty, so at(0) is valid.
        const bool verbatim = line.at(0).isSpace();
        if (paragraph.isEmpty())
            paragraph = verbatim ? line : trimmed;
        else if (verbatim || lastVerbatim)
            paragraph += QLatin1Char('\n') + (verbatim ? line : trimmed);
        else
            paragraph += QLatin1Char(' ') + trimmed;
        lastVerbatim = verbatim;
    }
    endParagraph();
    if (paragraphs.first().isEmpty())
        paragraphs.removeFirst();
    return paragraphs.join(QStringLiteral("\n\n"));
}

} // namespace

QList<PackageDetails::Record> PackageDetails::recordsOf(const QStringList &lines)
{
    QList<Record> records;
    Record record;
    QString lastKey;
    const auto close = [&] {
        if (!record.isEmpty())
            records << record;
        record.clear();
        lastKey.clear();
    };
    for (const QString &rawLine : lines) {
        QString line = rawLine;
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.trimmed().isEmpty()) {
            close();
            continue;
        }
        if ((line.startsWith(QLatin1Char(' ')) || line.startsWith(QLatin1Char('\t'))) &&
            !lastKey.isEmpty()) {
            // The line keeps its leading white space, which descriptionText() needs to tell plain
            // lines from indented ones.
            record[lastKey] += QLatin1Char('\n') + line;
            continue;
        }
        const QRegularExpressionMatch match = fieldPattern().match(line);
        // Forgetting the key keeps indented lines after such a line from being joined to the field
        // before it.
        if (!match.hasMatch()) {
            // A line of the tool's own, not of the record.
            lastKey.clear();
            continue;
        }
        lastKey = match.captured(1).toLower();
        record.insert(lastKey, match.captured(2).trimmed());
    }
    // The last record may have no blank line after it.
    close();
    return records;
}

bool PackageDetails::isInstalledRecord(const Record &record)
{
    // "Status: WANT FLAG STATE"; the state is "installed", or "unpacked" where the tool ran
    // offline and ran no maintainer script.
    const QStringList words = record.value(statusKey).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // A record without a status has too few words and counts as not installed; "install ok
    // installed" has the three needed.
    if (words.size() < 3)
        return false;
    const QString &state = words[2];
    return state != QLatin1String("not-installed") && state != QLatin1String("config-files");
}

PackageDetails::PackageDetails(const QString &name, const QStringList &infoLines,
                               const QStringList &statusLines, const QStringList &listLines)
    : m_name(name)
{
    const auto ofThisPackage = [&](const QList<Record> &all) {
        QList<Record> mine;
        for (const Record &record : all) {
            if (record.value(packageKey) == name && !record.value(versionKey).isEmpty())
                mine << record;
        }
        return mine;
    };
    const QList<Record> info = ofThisPackage(recordsOf(infoLines));
    const QList<Record> status = ofThisPackage(recordsOf(statusLines));
    QList<Record> listed = ofThisPackage(recordsOf(listLines));
    // The lists alone do not make a package known, and the early return leaves the remaining
    // members at their initial values.
    m_known = !info.isEmpty() || !status.isEmpty();
    if (!m_known)
        return;

    // The status records come first, so their installed version wins over one in the info records.
    for (const QList<Record> *records : {&status, &info}) {
        for (const Record &record : *records) {
            if (m_installedVersion.isEmpty() && isInstalledRecord(record))
                m_installedVersion = record.value(versionKey);
        }
    }

    // The newest version's record says the most; the others fill in what it lacks (the
    // installed record alone may give the installed size).
    QList<Record> records = info + status;
    // A stable sort keeps info ahead of status where versions are equal. With 1.2 in info and 1.1
    // installed, 1.2 becomes the available version and its fields are preferred.
    const auto newestFirst = [](QList<Record> &some) {
        std::stable_sort(some.begin(), some.end(), [](const Record &a, const Record &b) {
            return PackageVersion::compare(a.value(versionKey), b.value(versionKey)) > 0;
        });
    };
    newestFirst(records);
    newestFirst(listed);
    const auto fieldOf = [](const QList<Record> &some, const QString &key) {
        for (const Record &record : some) {
            const QString value = record.value(key);
            if (!value.trimmed().isEmpty())
                return value;
        }
        return QString();
    };
    const auto field = [&](const QString &key) { return fieldOf(records, key); };
    m_availableVersion = records.first().value(versionKey);
    m_downloadSize = number(field(sizeKey));
    // The lists hold the versions that the sources offer, and maybe the installed one.
    QList<Record> listedKnown;
    for (const Record &record : std::as_const(listed)) {
        const QString version = record.value(versionKey);
        // A list record of some other version would give an installed size that belongs to neither
        // version shown.
        if (version == m_availableVersion || version == m_installedVersion)
            listedKnown << record;
    }
    QString installedSize = field(installedSizeKey);
    if (installedSize.trimmed().isEmpty())
        installedSize = fieldOf(listedKnown, installedSizeKey);
    const qint64 kib = number(installedSize);
    // The field counts units of 1024 bytes: 120 becomes 122880. The unknown mark -1 must not be
    // multiplied.
    m_installedSize = kib < 0 ? -1 : kib * 1024;
    for (const QString &entry : field(dependsKey).split(QLatin1Char(','))) {
        if (!entry.trimmed().isEmpty())
            m_dependencies << entry.simplified();
    }
    m_section = field(sectionKey).trimmed();
    const QString description = field(descriptionKey);
    if (!description.isEmpty())
        m_description = descriptionText(description);
}

PackageMarks::State PackageDetails::state() const
{
    if (m_installedVersion.isEmpty())
        return PackageMarks::State::NotInstalled;
    if (PackageVersion::compare(m_availableVersion, m_installedVersion) > 0)
        return PackageMarks::State::UpgradeAvailable;
    return PackageMarks::State::Installed;
}

QString PackageDetails::keptWhole(const QString &text)
{
    // U+2011 is a hyphen at which no line breaks, so wrapped text breaks between entries and not
    // inside "foo (>= 1.0)". The result is for display: it may no longer equal the real name.
    QString whole = text;
    whole.replace(QLatin1Char('-'), QChar(0x2011));
    whole.replace(QLatin1Char(' '), QChar::Nbsp);
    return whole;
}

QString PackageDetails::dependenciesText() const
{
    QStringList entries;
    for (const QString &entry : m_dependencies)
        entries << keptWhole(entry);
    return entries.join(QStringLiteral(", "));
}

QString PackageDetails::sizeText(qint64 bytes)
{
    if (bytes < 0)
        return QString();
    if (bytes < 1024)
        return QStringLiteral("%1 B").arg(bytes);
    static const char *const units[] = {"KB", "MB", "GB", "TB"};
    double value = double(bytes) / 1024;
    int unit = 0;
    const auto shown = [](double v) { return v < 10 ? std::round(v * 10) / 10 : std::round(v); };
    // The rounded value is tested, so that 1048500 bytes, about 1023.9 KB, shows as "1.0 MB" and
    // not "1024 KB". The limit of 3 keeps the index inside the four units.
    while (shown(value) >= 1024 && unit < 3) {
        value /= 1024;
        ++unit;
    }
    // Decimals follow the rounded value too: 10199 bytes is about 9.96 KB and shows as "10 KB",
    // not "10.0 KB".
    const double rounded = shown(value);
    return QStringLiteral("%1 %2").arg(QString::number(rounded, 'f', rounded < 10 ? 1 : 0),
                                       QLatin1String(units[unit]));
}
