/*
 * Reads package stanzas and keeps a map from package name to section. readFiles() clears the map,
 * hands each file's bytes to addStanzas() and records the files' stamps, which isCurrent() later
 * compares with fresh ones. addStanzas() walks the text line by line, and take() decides whether a
 * name and its section enter the map. Called directly, addStanzas() and addStanzaLines() add to
 * what is there and leave the stamps alone.
 */
#include "sectionindex.h"

#include <QFile>
#include <QFileInfo>

namespace {

// A field's name and value in one line of a stanza, the value trimmed; false for a line that
// is no field (a continuation line, or one without a colon).
bool splitField(QByteArrayView line, QByteArrayView *name, QByteArrayView *value)
{
    // A leading space or tab continues the field above, so a description line such as " Section:
    // games" must not pass as a field.
    if (line.isEmpty() || line.front() == ' ' || line.front() == '\t')
        return false;
    const qsizetype colon = line.indexOf(':');
    // A colon at position 0 leaves no name. Only the first colon splits, so "Depends: a:b" keeps
    // "a:b" as its value.
    if (colon < 1)
        return false;
    *name = line.first(colon).trimmed();
    *value = line.sliced(colon + 1).trimmed();
    return true;
}

bool isField(QByteArrayView name, const char *wanted)
{
    return name.compare(QByteArrayView(wanted), Qt::CaseInsensitive) == 0;
}

// Text from a file as a short line that shows as it reads: control characters and the
// like become spaces.
QString printable(QByteArrayView bytes, int atMost)
{
    // A UTF-8 character takes at most four bytes, so a limit of 40 needs no more than 160 bytes,
    // and a huge field is never decoded whole.
    QString text = QString::fromUtf8(bytes.first(std::min<qsizetype>(bytes.size(), atMost * 4)));
    for (QChar &c : text) {
        if (!c.isPrint())
            c = QLatin1Char(' ');
    }
    // Done after the replacement, so the new spaces collapse as well: "net", two control
    // characters and "x" become "net x". The cut comes last and so counts the characters that are
    // kept.
    text = text.simplified();
    if (text.size() > atMost)
        text.truncate(atMost);
    return text;
}

// A name that a package line can hold: no white space, nothing unprintable.
bool usableName(const QString &name)
{
    if (name.isEmpty())
        return false;
    for (const QChar c : name) {
        // fromUtf8() puts the replacement character where bytes are not valid UTF-8, so a name
        // with broken bytes is refused.
        if (c.isSpace() || !c.isPrint() || c == QChar::ReplacementCharacter)
            return false;
    }
    return true;
}

} // namespace

void SectionIndex::readFiles(const QStringList &files)
{
    m_sections.clear();
    for (const QString &path : files) {
        QFile file(path);
        // A file that is missing or cannot be opened is passed over, and the others are still
        // read.
        if (!file.open(QIODevice::ReadOnly))
            continue;
        addStanzas(file.read(longestFile));
    }
    m_read = stamps(files);
}

bool SectionIndex::isCurrent(const QStringList &files) const
{
    // m_read is empty until readFiles() has recorded a file; without the first test, an empty list
    // of files would then count as current.
    return !m_read.isEmpty() && m_read == stamps(files);
}

QList<SectionIndex::Stamp> SectionIndex::stamps(const QStringList &files)
{
    QList<Stamp> result;
    for (const QString &file : files) {
        const QFileInfo info(file);
        // A missing file is stamped with -1 and no date, so its appearing later shows as a change
        // even if it is empty.
        result.append({file, info.exists() ? info.size() : -1,
                       info.exists() ? info.lastModified() : QDateTime()});
    }
    return result;
}

void SectionIndex::addStanzas(QByteArrayView text)
{
    QString name;
    QString section;
    qsizetype from = 0;
    // With "<=" the empty piece after a final newline is handled too. Five bytes without a newline
    // give end 5 and from 6, which ends the loop.
    while (from <= text.size()) {
        qsizetype end = text.indexOf('\n', from);
        if (end < 0)
            end = text.size();
        QByteArrayView line = text.sliced(from, end - from);
        if (line.endsWith('\r'))
            line.chop(1);
        from = end + 1;
        if (line.trimmed().isEmpty()) {
            // A blank line closes the stanza. Several in a row do no harm, since take() ignores an
            // empty name.
            take(name, section);
            name.clear();
            section.clear();
            continue;
        }
        QByteArrayView field;
        QByteArrayView value;
        if (!splitField(line, &field, &value))
            continue;
        if (isField(field, "Package")) {
            // A stanza that names a second package without a blank line before it is a new
            // one.
            take(name, section);
            section.clear();
            name = QString::fromUtf8(value);
        } else if (isField(field, "Section")) {
            // Lower case makes "Games" and "games" one section and lets the exact comparisons in
            // isLibrary() and words() match.
            section = printable(value, longestSection).toLower();
        }
    }
    // The last stanza need not be followed by a blank line.
    take(name, section);
}

void SectionIndex::addStanzaLines(const QStringList &lines)
{
    // Joined first because the current name and section live only within one addStanzas() call;
    // passed one by one, the lines would lose their stanza.
    addStanzas(lines.join(QLatin1Char('\n')).toUtf8());
}

void SectionIndex::take(const QString &name, const QString &section)
{
    // A stanza without a section does not claim the name, so a later stanza or file can still
    // supply one. After that the first section stays.
    if (!usableName(name) || section.isEmpty() || m_sections.contains(name))
        return;
    m_sections.insert(name, section);
}

bool SectionIndex::isLibrary(const QString &section)
{
    return section == QLatin1String("libs") || section == QLatin1String("libdevel");
}

QString SectionIndex::words(const QString &section)
{
    // Built on the first call and then reused.
    static const QHash<QString, QString> known{
        {QStringLiteral("admin"), QStringLiteral("Administration")},
        {QStringLiteral("base"), QStringLiteral("Base system")},
        {QStringLiteral("comm"), QStringLiteral("Communication")},
        {QStringLiteral("database"), QStringLiteral("Databases")},
        {QStringLiteral("debug"), QStringLiteral("Debugging")},
        {QStringLiteral("devel"), QStringLiteral("Development")},
        {QStringLiteral("doc"), QStringLiteral("Documentation")},
        {QStringLiteral("editors"), QStringLiteral("Editors")},
        {QStringLiteral("fonts"), QStringLiteral("Fonts")},
        {QStringLiteral("games"), QStringLiteral("Games")},
        {QStringLiteral("graphics"), QStringLiteral("Graphics")},
        {QStringLiteral("interpreters"), QStringLiteral("Interpreters")},
        {QStringLiteral("kernel"), QStringLiteral("Kernel")},
        {QStringLiteral("lang"), QStringLiteral("Languages")},
        {QStringLiteral("libdevel"), QStringLiteral("Library development")},
        {QStringLiteral("libs"), QStringLiteral("Libraries")},
        {QStringLiteral("localization"), QStringLiteral("Localization")},
        {QStringLiteral("mail"), QStringLiteral("Mail")},
        {QStringLiteral("math"), QStringLiteral("Mathematics")},
        {QStringLiteral("misc"), QStringLiteral("Miscellaneous")},
        {QStringLiteral("multimedia"), QStringLiteral("Multimedia")},
        {QStringLiteral("net"), QStringLiteral("Network")},
        {QStringLiteral("news"), QStringLiteral("News")},
        {QStringLiteral("perl"), QStringLiteral("Perl")},
        {QStringLiteral("python"), QStringLiteral("Python")},
        {QStringLiteral("science"), QStringLiteral("Science")},
        {QStringLiteral("shells"), QStringLiteral("Shells")},
        {QStringLiteral("sound"), QStringLiteral("Sound")},
        {QStringLiteral("text"), QStringLiteral("Text")},
        {QStringLiteral("utils"), QStringLiteral("Utilities")},
        {QStringLiteral("video"), QStringLiteral("Video")},
        {QStringLiteral("web"), QStringLiteral("Web")},
        {QStringLiteral("x11"), QStringLiteral("X11")},
    };
    if (section.isEmpty())
        return QStringLiteral("Other");
    const auto found = known.constFind(section);
    if (found != known.constEnd())
        return found.value();
    // A section not in the table, such as "admin-extra", becomes "Admin-extra". The empty name was
    // dealt with above, so there is a first character to change.
    QString text = section;
    text[0] = text.at(0).toUpper();
    return text;
}
