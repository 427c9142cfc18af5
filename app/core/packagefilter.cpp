#include "packagefilter.h"

#include <QByteArrayView>
#include <QStringView>

#include <algorithm>
#include <cstring>
#include <numeric>

namespace {

// The first place of `wanted` in `text` from `from` on, -1 when none: the C library's
// search, several times faster here than QByteArrayView's on short texts.
qsizetype indexIn(QByteArrayView text, QByteArrayView wanted, qsizetype from = 0)
{
    if (text.size() - from < wanted.size())
        return -1;
    const void *found = memmem(text.data() + from, size_t(text.size() - from), wanted.data(),
                               size_t(wanted.size()));
    return found ? static_cast<const char *>(found) - text.data() : -1;
}

} // namespace

void PackageFilter::setAdvances(const CharAdvances &advances)
{
    m_advances = advances;
}

void PackageFilter::setLines(std::shared_ptr<const PackageLines> lines)
{
    m_lines = lines ? std::move(lines) : std::make_shared<PackageLines>();
    m_allRows.clear();
    m_lastText.clear();
    m_lastRows.clear();
    m_widestMatch = -1;
    m_widestMatchWidth = 0;
}

void PackageFilter::setLines(const QStringList &lines)
{
    auto made = std::make_shared<PackageLines>(m_advances);
    made->setLines(lines);
    setLines(std::move(made));
}

QList<int> PackageFilter::find(QByteArrayView folded, QByteArrayView wanted, bool narrowing) const
{
    const PackageLines &lines = *m_lines;
    QList<int> rows;
    // Among many earlier matches, one pass through all lines is faster than a search in each.
    narrowing = narrowing && m_lastRows.size() < lines.count() / 4;
    if (narrowing) {
        // Every line that holds the longer text holds the shorter one too.
        rows.reserve(m_lastRows.size());
        for (int row : std::as_const(m_lastRows)) {
            const qsizetype start = lines.start(row);
            if (indexIn(folded.sliced(start, lines.start(row + 1) - start), wanted) != -1)
                rows << row;
        }
        return rows;
    }
    // One pass through the text: from each match on to the next line. Room for every line is
    // taken at once; what no match fills is never touched.
    const int count = lines.count();
    rows.reserve(count);
    qsizetype from = 0;
    int row = 0;
    for (;;) {
        const qsizetype at = indexIn(folded, wanted, from);
        if (at < 0)
            break;
        // Matches are mostly close together: a few steps on before a binary search.
        int step = 0;
        while (step < 8 && row + 1 < count && lines.start(row + 1) <= at) {
            ++row;
            ++step;
        }
        if (row + 1 < count && lines.start(row + 1) <= at) {
            int low = row + 1;
            int high = count - 1;
            while (low < high) {
                const int middle = low + (high - low + 1) / 2;
                if (lines.start(middle) <= at)
                    low = middle;
                else
                    high = middle - 1;
            }
            row = low;
        }
        rows << row;
        if (++row >= count)
            break;
        from = lines.start(row);
    }
    return rows;
}

QList<int> PackageFilter::matchingRows(const QString &text)
{
    const PackageLines &lines = *m_lines;
    QList<int> rows;
    if (text.isEmpty()) {
        if (m_allRows.size() != lines.count()) {
            m_allRows.resize(lines.count());
            std::iota(m_allRows.begin(), m_allRows.end(), 0);
        }
        rows = m_allRows;
        m_widestMatch = lines.widestLine();
        m_widestMatchWidth = m_widestMatch < 0 ? 0 : lines.width(m_widestMatch);
        m_lastText.clear();
        m_lastRows.clear();
        return rows;
    }

    const QByteArray wanted = PackageLines::foldedText(text);
    const bool narrowing = !m_lastText.isEmpty() && wanted.contains(m_lastText);
    rows = find(lines.folded(), wanted, narrowing);
    m_lastText = wanted;
    m_lastRows = rows;

    m_widestMatch = -1;
    m_widestMatchWidth = 0;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const int width = lines.width(rows.at(i));
        if (m_widestMatch < 0 || width > m_widestMatchWidth) {
            m_widestMatch = int(i);
            m_widestMatchWidth = width;
        }
    }
    return rows;
}

QStringList PackageFilter::matching(const QString &text)
{
    const QList<int> rows = matchingRows(text);
    QStringList texts;
    texts.reserve(rows.size());
    for (int row : rows)
        texts << m_lines->line(row);
    return texts;
}
