#include "packagefilter.h"

#include <QByteArrayView>
#include <QStringView>

#include <algorithm>

namespace {

// Case folding of Latin-1 text as one table lookup per character. The folding is the one of
// QChar::toCaseFolded(), character by character as the case-insensitive comparison folds, so
// that positions and lengths stay those of the original text.
struct FoldTables
{
    char16_t fold16[256];
    // The same as one byte each. A fold beyond Latin-1 (the micro sign folds to the Greek
    // small mu) is stood for by the byte of the first Latin-1 character that folds to it:
    // that byte folds away, so no folded text holds it for anything else.
    uchar fold8[256];
    QList<std::pair<char16_t, uchar>> beyond;
    // A character that no folded text holds, in either buffer: a capital letter.
    char16_t separator = 0;

    FoldTables()
    {
        for (int c = 0; c < 256; ++c) {
            const char16_t folded = QChar(c).toCaseFolded().unicode();
            fold16[c] = folded;
            if (folded < 256) {
                fold8[c] = uchar(folded);
                continue;
            }
            auto known = std::find_if(beyond.cbegin(), beyond.cend(),
                                      [&](const auto &entry) { return entry.first == folded; });
            if (known == beyond.cend()) {
                beyond.append({folded, uchar(c)});
                fold8[c] = uchar(c);
            } else {
                fold8[c] = known->second;
            }
        }
        // Folding is idempotent, so a character that folds to another is no folded form.
        for (int c = 0; c < 256 && !separator; ++c) {
            const bool standsForBeyond = std::any_of(beyond.cbegin(), beyond.cend(),
                                                     [&](const auto &e) { return e.second == c; });
            if (fold16[c] != c && !standsForBeyond)
                separator = char16_t(c);
        }
    }
};

const FoldTables &foldTables()
{
    static const FoldTables tables;
    return tables;
}

} // namespace

void PackageFilter::setFont(const QFont &font)
{
    m_advances = CharAdvances(font);
    setLines(m_lines);
}

void PackageFilter::setLines(const QStringList &lines)
{
    const FoldTables &tables = foldTables();
    m_lines = lines;
    m_lastText.clear();
    m_lastRows.clear();
    m_widestMatch = -1;
    m_widestMatchWidth = 0;

    const qsizetype count = lines.size();
    qsizetype total = 0;
    for (const QString &line : lines)
        total += line.size() + 1;
    m_starts.resize(count + 1);
    m_widths.resize(count);
    m_folded16.clear();
    m_folded8.resize(total);
    m_wide = false;

    // The common case, and the program's own (the tool's output is read as Latin-1): every
    // line folded into bytes and measured in the same pass.
    char *out = m_folded8.data();
    const char *begin = out;
    for (qsizetype row = 0; row < count && !m_wide; ++row) {
        const QString &line = lines.at(row);
        const char16_t *c = reinterpret_cast<const char16_t *>(line.constData());
        const qsizetype size = line.size();
        m_starts[row] = out - begin;
        quint64 units = 0;
        // No branch inside: whether a character lies beyond Latin-1 is gathered for the line.
        char16_t high = 0;
        for (qsizetype i = 0; i < size; ++i) {
            const uchar low = uchar(c[i]);
            high |= c[i];
            out[i] = char(tables.fold8[low]);
            units += m_advances.latin1Advance(low);
        }
        out += size;
        *out++ = char(tables.separator);
        m_widths[row] = CharAdvances::pixels(units);
        m_wide = high >= 256;
    }

    if (m_wide) {
        m_folded8.clear();
        m_folded16.resize(total);
        QChar *wide = m_folded16.data();
        const QChar *wideBegin = wide;
        for (qsizetype row = 0; row < count; ++row) {
            const QString &line = lines.at(row);
            m_starts[row] = wide - wideBegin;
            quint64 units = 0;
            bool beyondLatin1 = false;
            for (QChar c : line) {
                if (c.unicode() < 256) {
                    *wide++ = QChar(tables.fold16[c.unicode()]);
                    units += m_advances.latin1Advance(uchar(c.unicode()));
                } else {
                    *wide++ = c.toCaseFolded();
                    beyondLatin1 = true;
                }
            }
            *wide++ = QChar(tables.separator);
            m_widths[row] =
                beyondLatin1 ? m_advances.exactWidth(line) : CharAdvances::pixels(units);
        }
    }
    m_starts[count] = total;

    m_widestLine = -1;
    for (qsizetype row = 0; row < count; ++row) {
        if (m_widestLine < 0 || m_widths.at(row) > m_widths.at(m_widestLine))
            m_widestLine = int(row);
    }
}

bool PackageFilter::foldedText(const QString &text, QString &wanted) const
{
    const FoldTables &tables = foldTables();
    wanted.resize(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        const char16_t folded = c < 256 ? tables.fold16[c] : QChar(c).toCaseFolded().unicode();
        if (m_wide || folded < 256) {
            wanted[i] = QChar(folded);
            continue;
        }
        // Bytes hold no fold beyond Latin-1 but those that stand for one.
        auto known = std::find_if(tables.beyond.cbegin(), tables.beyond.cend(),
                                  [&](const auto &entry) { return entry.first == folded; });
        if (known == tables.beyond.cend())
            return false;
        wanted[i] = QChar(known->second);
    }
    return true;
}

template <typename View>
QList<int> PackageFilter::find(View folded, View wanted, bool narrowing) const
{
    QList<int> rows;
    if (narrowing) {
        // Every line that holds the longer text holds the shorter one too.
        for (int row : std::as_const(m_lastRows)) {
            const qsizetype start = m_starts.at(row);
            if (folded.sliced(start, m_starts.at(row + 1) - start - 1).indexOf(wanted) != -1)
                rows << row;
        }
        return rows;
    }
    // One pass through the buffer: from each match on to the next line.
    qsizetype from = 0;
    int row = 0;
    for (;;) {
        const qsizetype at = folded.indexOf(wanted, from);
        if (at < 0)
            break;
        row = int(std::upper_bound(m_starts.cbegin() + row + 1, m_starts.cend(), at) -
                  m_starts.cbegin()) -
              1;
        rows << row;
        from = m_starts.at(row + 1);
    }
    return rows;
}

QStringList PackageFilter::matching(const QString &text)
{
    if (text.isEmpty()) {
        m_widestMatch = m_widestLine;
        m_widestMatchWidth = m_widestLine < 0 ? 0 : m_widths.at(m_widestLine);
        return m_lines;
    }

    QString wanted;
    QList<int> rows;
    if (foldedText(text, wanted)) {
        const bool narrowing = !m_lastText.isEmpty() && wanted.contains(m_lastText);
        if (m_wide) {
            rows = find(QStringView(m_folded16), QStringView(wanted), narrowing);
        } else {
            const QByteArray bytes = wanted.toLatin1();
            rows = find(QByteArrayView(m_folded8), QByteArrayView(bytes), narrowing);
        }
        m_lastText = wanted;
    } else {
        // No line can hold it; what follows is looked for among all lines again.
        m_lastText.clear();
    }
    m_lastRows = rows;

    m_widestMatch = -1;
    m_widestMatchWidth = 0;
    QStringList result;
    result.reserve(rows.size());
    for (int row : std::as_const(rows)) {
        if (m_widestMatch < 0 || m_widths.at(row) > m_widestMatchWidth) {
            m_widestMatch = int(result.size());
            m_widestMatchWidth = m_widths.at(row);
        }
        result << m_lines.at(row);
    }
    return result;
}
