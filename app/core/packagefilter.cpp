#include "packagefilter.h"

#include <QByteArrayView>
#include <QStringView>

#include <algorithm>
#include <cstring>
#include <numeric>

namespace {

// The bytes of text folded and searched at a time: the buffer stays in the processor's cache.
const qsizetype blockBytes = 32 * 1024;

// Lowers the ASCII capitals and makes each LF a zero byte, which no text searched for holds,
// so that no match spans two lines. Bytes beyond ASCII stay as they are: no ASCII text
// searched for holds them.
void foldBytes(const char *in, qsizetype size, char *out)
{
    for (qsizetype i = 0; i < size; ++i) {
        const uchar c = uchar(in[i]);
        const uchar lowered = uchar(c | (uchar(c - 'A') < 26 ? 0x20 : 0));
        out[i] = char(c == '\n' ? 0 : lowered);
    }
}

// Calls found(offset) for each match of `needle` (folded ASCII) in text[from, to) folded, in
// order; found() answers where to search on, past the match. The text is folded into `buffer`
// (blockBytes long) a block at a time, each block ending at a line end where it can; a line
// longer than a block is searched in blocks that overlap by less than the needle.
template <typename Found>
void scan(QByteArrayView text, qsizetype from, qsizetype to, QByteArrayView needle, char *buffer,
          Found found)
{
    const qsizetype length = needle.size();
    while (to - from >= length) {
        qsizetype blockEnd = std::min(to, from + blockBytes);
        bool cutLine = false;
        if (blockEnd < to) {
            const void *lf = memrchr(text.data() + from, '\n', size_t(blockEnd - from));
            if (lf)
                blockEnd = static_cast<const char *>(lf) - text.data() + 1;
            else
                cutLine = true;
        }
        foldBytes(text.data() + from, blockEnd - from, buffer);
        qsizetype at = 0;
        qsizetype next = blockEnd;
        bool jumped = false;
        while (blockEnd - from - at >= length) {
            const void *hit =
                memmem(buffer + at, size_t(blockEnd - from - at), needle.data(), size_t(length));
            if (!hit)
                break;
            const qsizetype on = found(from + (static_cast<const char *>(hit) - buffer));
            if (on >= blockEnd) {
                next = on;
                jumped = true;
                break;
            }
            at = on - from;
        }
        if (!jumped && cutLine)
            next = std::max(from + 1, blockEnd - (length - 1));
        from = next;
    }
}

// The ASCII characters that some character beyond ASCII folds to, as KELVIN SIGN to "k" and
// LONG S to "s": where a search text holds one, a line beyond ASCII is decoded to tell.
const QByteArray &asciiFoldTargets()
{
    static const QByteArray targets = [] {
        QByteArray found;
        for (char32_t u = 0x80; u <= 0xffff; ++u) {
            if (u >= 0xd800 && u < 0xe000)
                continue;
            const char16_t folded = QChar(char16_t(u)).toCaseFolded().unicode();
            if (folded < 0x80 && !found.contains(char(folded)))
                found += char(folded);
        }
        return found;
    }();
    return targets;
}

QString folded(const QString &text)
{
    QString folded(text.size(), Qt::Uninitialized);
    QChar *out = folded.data();
    for (QChar c : text)
        *out++ = c.toCaseFolded();
    return folded;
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

PackageFilter::Wanted PackageFilter::wantedOf(const QString &text)
{
    Wanted wanted;
    wanted.text = text;
    QByteArray ascii;
    ascii.reserve(text.size());
    for (QChar c : text) {
        const char16_t fold = c.toCaseFolded().unicode();
        // No plain line holds a character beyond ASCII, a line end or a zero.
        if (fold >= 0x80 || fold == '\n' || fold == '\r' || fold == 0)
            return wanted;
        ascii += char(fold);
    }
    wanted.ascii = ascii;
    const QByteArray &targets = asciiFoldTargets();
    wanted.bytesTellBeyondAscii =
        std::none_of(ascii.cbegin(), ascii.cend(), [&](char c) { return targets.contains(c); });
    return wanted;
}

bool PackageFilter::bytesTell(const Wanted &wanted, quint8 flags)
{
    if (flags & PackageLines::Control)
        return false;
    return !(flags & PackageLines::BeyondAscii) || wanted.bytesTellBeyondAscii;
}

bool PackageFilter::decodedHolds(int row, const Wanted &wanted) const
{
    return m_lines->line(row).contains(wanted.text, Qt::CaseInsensitive);
}

QList<int> PackageFilter::find(const Wanted &wanted, bool narrowing) const
{
    const PackageLines &lines = *m_lines;
    const QByteArrayView text = lines.text();
    const QList<PackageLines::SpecialLine> &special = lines.specialLines();
    QByteArray buffer(blockBytes, Qt::Uninitialized);
    QList<int> rows;
    // Among many earlier matches, one pass through all lines is faster than a search in each.
    narrowing = narrowing && m_lastRows.size() < lines.count() / 4;
    if (narrowing) {
        // Every line that holds the longer text holds the shorter one too.
        rows.reserve(m_lastRows.size());
        qsizetype next = 0; // the first special line not passed yet
        for (int row : std::as_const(m_lastRows)) {
            while (next < special.size() && special.at(next).row < row)
                ++next;
            const quint8 flags =
                next < special.size() && special.at(next).row == row ? special.at(next).flags : 0;
            bool holds = false;
            if (!bytesTell(wanted, flags)) {
                holds = decodedHolds(row, wanted);
            } else if (!wanted.ascii.isEmpty()) {
                const qsizetype end = std::min(lines.textStart(row + 1), text.size());
                scan(text, lines.textStart(row), end, wanted.ascii, buffer.data(), [&](qsizetype) {
                    holds = true;
                    return end;
                });
            }
            if (holds)
                rows << row;
        }
        return rows;
    }

    // One pass through the text: from each match on to the next line. Room for every line is
    // taken at once; what no match fills is never touched.
    QList<int> found;
    if (!wanted.ascii.isEmpty()) {
        found.reserve(lines.count());
        int row = 0;
        scan(text, 0, text.size(), wanted.ascii, buffer.data(), [&](qsizetype offset) {
            row = lines.rowAt(offset, row);
            found << row;
            return lines.textStart(row + 1);
        });
    }
    if (special.isEmpty())
        return found;
    // The lines that the bytes cannot tell are decoded; the others keep what the pass found.
    rows.reserve(found.size());
    qsizetype at = 0;
    for (const PackageLines::SpecialLine &line : special) {
        while (at < found.size() && found.at(at) < line.row)
            rows << found.at(at++);
        const bool foundHere = at < found.size() && found.at(at) == line.row;
        if (foundHere)
            ++at;
        if (bytesTell(wanted, line.flags) ? foundHere : decodedHolds(line.row, wanted))
            rows << line.row;
    }
    while (at < found.size())
        rows << found.at(at++);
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

    const QString foldedText = folded(text);
    const bool narrowing = !m_lastText.isEmpty() && foldedText.contains(m_lastText);
    rows = find(wantedOf(text), narrowing);
    m_lastText = foldedText;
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
