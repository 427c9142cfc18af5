/*
 * Assigns the lines of a package list to sections and cuts the rows that a search found down to
 * those to show. setIndex() numbers the sections and setLines() brings a list; both end in
 * classify(), which numbers and counts the lines and has installedChanged() flag the library rows
 * that may be hidden. narrow() reads that state and leaves the count that librariesText() and
 * emptyText() report, so they describe the latest narrow() call. setIndex() must run before the
 * first list with rows, because it creates section number 0, under which lines without a known
 * section are counted.
 */
#include "sectionfilter.h"

#include "packagemarks.h"

#include <algorithm>

namespace {

// A package line's name: its bytes before the first " - ", or all of them.
QByteArrayView nameOf(QByteArrayView line)
{
    // The spaces around the dash matter: "lib-foo - 1.2 - text" gives "lib-foo". The result is a
    // view into the line and lives no longer than the line's bytes.
    const qsizetype dash = line.indexOf(QByteArrayView(" - "));
    return dash < 0 ? line : line.first(dash);
}

} // namespace

QString SectionFilter::Entry::text() const
{
    const QString words = all ? QStringLiteral("All sections") : SectionIndex::words(section);
    return QStringLiteral("%1 (%2)").arg(words).arg(count);
}

void SectionFilter::setIndex(const SectionIndex &index)
{
    m_byName.clear();
    // The empty section goes in first, so sectionNumber() cannot give 0 to a real one. Numbers
    // from an earlier index mean nothing after this, which is why the lines are classified again
    // below.
    m_sections = QStringList{QString()};
    const QHash<QString, QString> sections = index.sections();
    m_byName.reserve(sections.size());
    for (auto it = sections.cbegin(); it != sections.cend(); ++it)
        m_byName.insert(it.key().toUtf8(), sectionNumber(it.value()));
    classify();
}

int SectionFilter::sectionNumber(const QString &section)
{
    // A number is a position in m_sections, so entries are only appended: with {"", "games"},
    // asking for "games" gives 1, and "net" is added as 2.
    const qsizetype at = m_sections.indexOf(section);
    if (at >= 0)
        return int(at);
    m_sections.append(section);
    return int(m_sections.size() - 1);
}

void SectionFilter::setLines(std::shared_ptr<const PackageLines> lines, View view,
                             const PackageMarks *marks)
{
    m_lines = std::move(lines);
    m_view = view;
    m_marks = marks;
    classify();
}

void SectionFilter::classify()
{
    const int count = m_lines ? m_lines->count() : 0;
    m_rowSection.resize(count);
    m_counts = QList<int>(m_sections.size(), 0);
    // Worked out once per section, so the loop over the lines needs only a lookup by number.
    QList<bool> library(m_sections.size(), false);
    for (int number = 0; number < m_sections.size(); ++number)
        library[number] = SectionIndex::isLibrary(m_sections.at(number));
    m_libraryRows.clear();
    for (int row = 0; row < count; ++row) {
        const QByteArrayView name = nameOf(m_lines->bytes(row));
        // fromRawData() wraps the name without copying it. The key serves for this one lookup,
        // while m_lines keeps the bytes alive.
        const int number = m_byName.value(QByteArray::fromRawData(name.data(), name.size()), 0);
        m_rowSection[row] = number;
        ++m_counts[number];
        if (library.at(number))
            m_libraryRows.append(row);
    }
    // A section that the new list does not have can no longer be chosen.
    if (!m_chosenAll) {
        const qsizetype number = m_sections.indexOf(m_chosen);
        if (number < 0 || m_counts.at(number) == 0)
            chooseAll();
    }
    // A new list can be as long as the old one, and then the size check in installedChanged()
    // would keep flags that belong to other lines. Starting from all false also settles the rows
    // that are not libraries, which it does not visit.
    m_rowHideable = QList<bool>(count, false);
    installedChanged();
}

bool SectionFilter::installedChanged()
{
    // Only the libraries' rows are looked at: the marks are read again two or three times
    // for every list, which can be a quarter of a million lines.
    const int count = m_lines ? m_lines->count() : 0;
    bool changed = false;
    if (m_rowHideable.size() != count) {
        m_rowHideable = QList<bool>(count, false);
        changed = true;
    }
    for (const int row : std::as_const(m_libraryRows)) {
        bool hideable = m_view == View::All;
        // Without marks every library line in the list of all packages counts as not installed; in
        // the installed view none can be hidden.
        if (hideable && m_marks)
            hideable = m_marks->state(QString::fromUtf8(nameOf(m_lines->bytes(row)))) ==
                       PackageMarks::State::NotInstalled;
        if (m_rowHideable.at(row) != hideable) {
            m_rowHideable[row] = hideable;
            changed = true;
        }
    }
    return changed;
}

QList<SectionFilter::Entry> SectionFilter::entries() const
{
    QList<Entry> sections;
    for (int number = 0; number < m_sections.size(); ++number) {
        if (m_counts.value(number) > 0)
            sections.append({false, m_sections.at(number), m_counts.at(number)});
    }
    std::sort(sections.begin(), sections.end(), [](const Entry &a, const Entry &b) {
        // Packages without a section come last.
        if (a.section.isEmpty() != b.section.isEmpty())
            return b.section.isEmpty();
        const int byWords = SectionIndex::words(a.section).compare(SectionIndex::words(b.section),
                                                                   Qt::CaseInsensitive);
        // Two sections can read the same: "admin" and "administration" both show as
        // "Administration". The raw names then decide, which keeps their order fixed.
        return byWords != 0 ? byWords < 0 : a.section < b.section;
    });
    sections.prepend({true, QString(), m_lines ? m_lines->count() : 0});
    return sections;
}

void SectionFilter::choose(const Entry &entry)
{
    if (entry.all) {
        chooseAll();
        return;
    }
    m_chosenAll = false;
    m_chosen = entry.section;
}

void SectionFilter::chooseAll()
{
    m_chosenAll = true;
    m_chosen.clear();
}

SectionFilter::Entry SectionFilter::chosenEntry() const
{
    if (m_chosenAll)
        return {true, QString(), m_lines ? m_lines->count() : 0};
    const qsizetype number = m_sections.indexOf(m_chosen);
    return {false, m_chosen, number < 0 ? 0 : m_counts.value(number)};
}

bool SectionFilter::narrows() const
{
    if (!m_chosenAll)
        return true;
    // With the libraries shown, narrow() still counts them but drops no row, so the answer is
    // false.
    return !m_librariesShown && hasHideable();
}

bool SectionFilter::hasHideable() const
{
    return std::any_of(m_libraryRows.cbegin(), m_libraryRows.cend(),
                       [this](int row) { return m_rowHideable.at(row); });
}

QList<int> SectionFilter::narrow(const QList<int> &rows, const QString &text, int *widest,
                                 int *widestWidth)
{
    m_hidden = 0;
    // m_librariesShown is not part of this test: when the libraries are shown, the loop still has
    // to count them for librariesText().
    const bool librariesHide = m_chosenAll && m_view == View::All && hasHideable();
    if (m_chosenAll && !librariesHide)
        return rows;
    const int chosen = m_chosenAll ? -1 : int(m_sections.indexOf(m_chosen));
    QList<int> shown;
    shown.reserve(rows.size());
    for (const int row : rows) {
        if (chosen >= 0 && m_rowSection.at(row) != chosen)
            continue;
        if (librariesHide && m_rowHideable.at(row)) {
            // A library whose name the search text begins is what the user looks for.
            const QByteArrayView name = nameOf(m_lines->bytes(row));
            // Typing "libf" brings up "libfoo", while "foo" leaves it hidden and counted.
            if (text.isEmpty() || !QString::fromUtf8(name).startsWith(text, Qt::CaseInsensitive)) {
                ++m_hidden;
                if (!m_librariesShown)
                    continue;
            }
        }
        shown.append(row);
    }
    // No row was dropped, so the search's own widest row and width still hold.
    if (shown.size() == rows.size())
        return shown;
    *widest = -1;
    *widestWidth = 0;
    // The result is a position in the narrowed list, not a line number: if rows {0, 1, 2, 3} lose
    // row 2 and row 3 is the widest, *widest becomes 2. Among equal widths the first wins, and an
    // empty list leaves -1 and 0.
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const int width = m_lines->width(shown.at(i));
        if (*widest < 0 || width > *widestWidth) {
            *widest = int(i);
            *widestWidth = width;
        }
    }
    return shown;
}

QString SectionFilter::librariesText() const
{
    if (m_hidden == 0)
        return QString();
    return (m_librariesShown ? QStringLiteral("Libraries are shown: %1")
                             : QStringLiteral("Libraries are hidden: %1"))
        .arg(m_hidden);
}

QString SectionFilter::emptyText(const QString &text, const QString &otherwise) const
{
    // A chosen section is tested first because narrow() hides no libraries then, so the section is
    // the reason to give.
    if (!m_chosenAll) {
        const QString words = SectionIndex::words(m_chosen);
        return text.isEmpty()
                   ? QStringLiteral("No packages in %1.").arg(words)
                   : QStringLiteral("No packages in %1 match \u201c%2\u201d.").arg(words, text);
    }
    if (m_hidden > 0 && !m_librariesShown) {
        const QString hidden = librariesText();
        return text.isEmpty()
                   ? QStringLiteral("Only libraries here. %1.").arg(hidden)
                   : QStringLiteral("No packages match \u201c%1\u201d. %2.").arg(text, hidden);
    }
    return otherwise;
}
