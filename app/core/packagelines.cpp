#include "packagelines.h"

#include <algorithm>
#include <cstring>

namespace {

const QString completionLine = QStringLiteral("Successfully terminated.");
// The text looked through at a time for a line's words, from the end.
const qsizetype readingChunk = 256 * 1024;

} // namespace

PackageLines::PackageLines(const CharAdvances &advances) : m_advances(advances) {}

void PackageLines::addLine(QStringView text)
{
    bool ascii = true;
    bool control = false;
    for (QChar c : text) {
        ascii = ascii && c.unicode() < 128;
        control = control || c == QLatin1Char('\r') || c == QLatin1Char('\n') || c.isNull();
    }
    if (ascii) {
        quint64 units = 0;
        for (QChar c : text) {
            const uchar byte = uchar(c.unicode());
            m_text += char(byte);
            units += m_advances.latin1Advance(byte);
        }
        m_widths.append(CharAdvances::pixels(units));
    } else {
        m_text += text.toUtf8();
        m_widths.append(m_advances.width(text));
    }
    if (!ascii || control)
        m_special.append({m_count, quint8((ascii ? 0 : BeyondAscii) | (control ? Control : 0))});
    m_text += '\n';
    m_textStarts.append(quint32(m_text.size()));
    ++m_count;
}

void PackageLines::setLines(const QStringList &lines)
{
    *this = PackageLines(m_advances);
    qsizetype total = 0;
    for (const QString &line : lines)
        total += line.size() + 1;
    m_text.reserve(total);
    m_textStarts.reserve(lines.size() + 1);
    m_widths.reserve(lines.size());
    for (const QString &line : lines)
        addLine(line);
    m_outputMade = m_text.size();
    findWidest();
}

void PackageLines::addOutput(QByteArray bytes)
{
    m_fromOutput = true;
    if (m_text.isEmpty())
        m_text = std::move(bytes);
    else
        m_text.append(bytes);
}

qsizetype PackageLines::makeLines(qsizetype most)
{
    m_fromOutput = true;
    const quint32 spaceAdvance = m_advances.latin1Advance(' ');
    const char *in = m_text.constData();
    const qsizetype begin = m_outputMade;
    const qsizetype until = std::min(m_text.size(), begin + std::max<qsizetype>(most, 0));
    while (m_outputMade < until) {
        const qsizetype from = m_outputMade;
        const char *lf =
            static_cast<const char *>(std::memchr(in + from, '\n', size_t(until - from)));
        const qsizetype end = lf ? lf - in : until;
        // No branch inside: what lies beyond ASCII is gathered for the line, and a CR or a
        // zero byte, rare, is looked for and measured again after the pass.
        quint64 units = 0;
        uchar high = 0;
        for (qsizetype i = from; i < end; ++i) {
            const uchar c = uchar(in[i]);
            high |= c;
            units += m_advances.latin1Advance(c);
        }
        for (const char *cr = in + from;
             (cr = static_cast<const char *>(std::memchr(cr, '\r', size_t(in + end - cr)))); ++cr) {
            units = units - m_advances.latin1Advance('\r') + spaceAdvance;
            m_openFlags |= Control;
        }
        if (std::memchr(in + from, '\0', size_t(end - from)))
            m_openFlags |= Control;
        m_openUnits += units;
        if (high >= 0x80)
            m_openFlags |= BeyondAscii;
        m_outputMade = end;
        if (!lf)
            break;
        closeOutputLine(end, true);
        m_outputMade = end + 1;
    }
    return m_outputMade - begin;
}

void PackageLines::closeOutputLine(qsizetype end, bool lineFeed)
{
    const qsizetype textStart = m_textStarts.last();
    // A CR right before the LF belongs to the line end.
    const bool crBeforeLf = lineFeed && end > textStart && m_text.at(end - 1) == '\r';
    if (crBeforeLf) {
        m_openUnits -= m_advances.latin1Advance(' ');
        // Unless another CR is in the line, it shows none.
        if ((m_openFlags & Control) &&
            !std::memchr(m_text.constData() + textStart, '\r', size_t(end - 1 - textStart)) &&
            !std::memchr(m_text.constData() + textStart, '\0', size_t(end - 1 - textStart)))
            m_openFlags &= quint8(~Control);
    }
    if (m_openFlags & BeyondAscii) {
        // Decoded whole, as the run's lines are, and measured by character.
        const qsizetype length = end - textStart - (crBeforeLf ? 1 : 0);
        QString text = QString::fromUtf8(QByteArrayView(m_text).sliced(textStart, length));
        text.replace(QLatin1Char('\r'), QLatin1Char(' '));
        m_widths.append(m_advances.width(text));
    } else {
        m_widths.append(CharAdvances::pixels(m_openUnits));
    }
    if (m_openFlags)
        m_special.append({m_count, m_openFlags});
    m_textStarts.append(quint32(end + 1));
    ++m_count;
    m_openUnits = 0;
    m_openFlags = 0;
}

void PackageLines::finishOutput()
{
    makeLines(m_text.size() - m_outputMade);
    // A last line without an LF ends with the output.
    if (m_text.size() > qsizetype(m_textStarts.last()))
        closeOutputLine(m_text.size(), false);
    findWidest();
}

void PackageLines::appendOutput(QByteArrayView output)
{
    if (output.size() > m_text.size())
        addOutput(output.sliced(m_text.size()).toByteArray());
    makeLines(m_text.size() - m_outputMade);
}

void PackageLines::finishOutput(QByteArray output)
{
    if (m_text.isEmpty())
        addOutput(std::move(output));
    else if (output.size() > m_text.size())
        addOutput(QByteArrayView(output).sliced(m_text.size()).toByteArray());
    m_fromOutput = true;
    finishOutput();
}

QByteArrayView PackageLines::text() const
{
    return QByteArrayView(m_text).first(std::min(textStart(m_count), m_text.size()));
}

int PackageLines::rowAt(qsizetype offset, int from) const
{
    int row = std::clamp(from, 0, std::max(m_count - 1, 0));
    if (m_count == 0 || qsizetype(m_textStarts.at(row)) > offset)
        row = 0;
    // Mostly close by: a few steps on before a binary search.
    for (int step = 0; step < 8; ++step) {
        if (row + 1 >= m_count || qsizetype(m_textStarts.at(row + 1)) > offset)
            return row;
        ++row;
    }
    const auto next = std::upper_bound(m_textStarts.cbegin() + row + 1,
                                       m_textStarts.cbegin() + m_count, quint32(offset));
    return int(next - m_textStarts.cbegin()) - 1;
}

QString PackageLines::line(int row, qsizetype atMost) const
{
    const qsizetype from = m_textStarts.at(row);
    // The LF after the line is not part of it; the last line of an output may have none.
    const qsizetype to = std::min(qsizetype(m_textStarts.at(row + 1)) - 1, m_text.size());
    qsizetype end = to;
    if (m_fromOutput && to < m_text.size() && to > from && m_text.at(to - 1) == '\r')
        --end;
    // No character takes more than four bytes, and none less than one UTF-16 unit of a byte.
    const bool cut = atMost >= 0 && end - from > 4 * atMost;
    QString text = QString::fromUtf8(m_text.constData() + from, cut ? 4 * atMost : end - from);
    if (m_fromOutput)
        text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    if (atMost >= 0 && text.size() > atMost)
        text.truncate(atMost);
    return text;
}

bool PackageLines::cutAtCompletionLine()
{
    const int completion = lastCompletionLine();
    truncate(std::max(completion, 0));
    return completion >= 0;
}

void PackageLines::truncate(int count)
{
    m_count = std::clamp(count, 0, m_count);
    m_special.removeIf([this](const SpecialLine &line) { return line.row >= m_count; });
    findWidest();
}

int PackageLines::lastCompletionLine() const
{
    return lastLineReading(completionLine);
}

int PackageLines::lastLineReading(const QString &words) const
{
    const QByteArray wordBytes = words.toUtf8();
    if (wordBytes.isEmpty())
        return -1;
    // Only a line that holds the words can be the line, and most need no decoding: the text
    // is searched a chunk of whole lines at a time, from the end, and the lines found in a
    // chunk are read from its last one back. The words hold no LF, so no match spans lines.
    int chunkEnd = m_count;
    while (chunkEnd > 0) {
        const qsizetype endByte = std::min(textStart(chunkEnd), m_text.size());
        int chunkStart = rowAt(std::max<qsizetype>(endByte - readingChunk, 0));
        if (chunkStart == chunkEnd)
            --chunkStart;
        const char *base = m_text.constData();
        QList<int> found;
        for (qsizetype at = textStart(chunkStart); at < endByte;) {
            const void *hit = memmem(base + at, size_t(endByte - at), wordBytes.constData(),
                                     size_t(wordBytes.size()));
            if (!hit)
                break;
            const int row = rowAt(static_cast<const char *>(hit) - base, chunkStart);
            found.append(row);
            at = textStart(row + 1);
        }
        for (auto row = found.crbegin(); row != found.crend(); ++row) {
            if (line(*row).trimmed() == words)
                return *row;
        }
        chunkEnd = chunkStart;
    }
    return -1;
}

int PackageLines::lastNonBlankLine(int before) const
{
    for (int row = (before < 0 ? m_count : std::min(before, m_count)) - 1; row >= 0; --row) {
        // A line with a byte of ASCII that is no white space is not blank: most are told by
        // their first bytes, and only a line of white space and characters beyond ASCII is
        // decoded to tell.
        bool beyondAscii = false;
        bool blank = true;
        for (const char c : lineBytes(row)) {
            const uchar byte = uchar(c);
            if (byte >= 0x80) {
                beyondAscii = true;
            } else if (byte != ' ' && (byte < '\t' || byte > '\r')) {
                blank = false;
                break;
            }
        }
        if (!blank || (beyondAscii && !line(row).trimmed().isEmpty()))
            return row;
    }
    return -1;
}

QByteArrayView PackageLines::lineBytes(int row) const
{
    const qsizetype from = m_textStarts.at(row);
    return QByteArrayView(m_text).sliced(
        from, std::min(qsizetype(m_textStarts.at(row + 1)), m_text.size()) - from);
}

QByteArrayView PackageLines::bytes(int row) const
{
    QByteArrayView bytes = lineBytes(row);
    if (bytes.endsWith('\n'))
        bytes.chop(1);
    return bytes;
}

void PackageLines::findWidest()
{
    m_widestLine = -1;
    for (int row = 0; row < m_count; ++row) {
        if (m_widestLine < 0 || m_widths.at(row) > m_widths.at(m_widestLine))
            m_widestLine = row;
    }
}
