#include "packagelines.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

const QString completionLine = QStringLiteral("Successfully terminated.");
const QByteArray completionWords = completionLine.toUtf8();
// Follows every folded line. Folding leaves no capital ASCII letter, and UTF-8 holds ASCII
// bytes only as ASCII characters.
const char separator = 'A';

// The fold of each ASCII byte; a CR shows, and so is found, as a space.
const std::array<char, 128> asciiFolds = [] {
    std::array<char, 128> folds{};
    for (int c = 0; c < 128; ++c)
        folds[c] = char(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
    folds['\r'] = ' ';
    return folds;
}();

} // namespace

PackageLines::PackageLines(const CharAdvances &advances) : m_advances(advances) {}

QByteArray PackageLines::foldedText(QStringView text)
{
    QString folded(text.size(), Qt::Uninitialized);
    QChar *out = folded.data();
    for (QChar c : text)
        *out++ = c.toCaseFolded();
    return folded.toUtf8();
}

void PackageLines::addLine(QStringView text)
{
    bool ascii = true;
    for (QChar c : text)
        ascii = ascii && c.unicode() < 128;
    if (ascii) {
        quint64 units = 0;
        for (QChar c : text) {
            const uchar byte = uchar(c.unicode());
            m_text += char(byte);
            m_folded += c == QLatin1Char('\r') ? '\r' : asciiFolds[byte];
            units += m_advances.latin1Advance(byte);
        }
        m_widths.append(CharAdvances::pixels(units));
    } else {
        m_text += text.toUtf8();
        m_folded += foldedText(text);
        m_widths.append(m_advances.width(text));
    }
    m_text += '\n';
    m_folded += separator;
    m_textStarts.append(quint32(m_text.size()));
    m_starts.append(quint32(m_folded.size()));
    ++m_count;
}

void PackageLines::setLines(const QStringList &lines)
{
    *this = PackageLines(m_advances);
    qsizetype total = 0;
    for (const QString &line : lines)
        total += line.size() + 1;
    m_text.reserve(total);
    m_folded.reserve(total);
    m_textStarts.reserve(lines.size() + 1);
    m_starts.reserve(lines.size() + 1);
    m_widths.reserve(lines.size());
    for (const QString &line : lines)
        addLine(line);
    findWidest();
}

void PackageLines::appendOutput(QByteArrayView output)
{
    m_fromOutput = true;
    const quint32 spaceAdvance = m_advances.latin1Advance(' ');
    const char *in = output.data();
    while (m_outputMade < output.size()) {
        const qsizetype from = m_outputMade;
        const char *lf =
            static_cast<const char *>(std::memchr(in + from, '\n', size_t(output.size() - from)));
        const qsizetype end = lf ? lf - in : output.size();
        const qsizetype base = m_folded.size();
        m_folded.resize(base + (end - from));
        char *out = m_folded.data() + base - from;
        // No branch inside: what lies beyond ASCII is gathered for the line, and a CR, rare,
        // is measured again after the pass.
        quint64 units = 0;
        uchar high = 0;
        for (qsizetype i = from; i < end; ++i) {
            const uchar c = uchar(in[i]);
            high |= c;
            out[i] = asciiFolds[c & 0x7f];
            units += m_advances.latin1Advance(c);
        }
        for (const char *cr = in + from;
             (cr = static_cast<const char *>(std::memchr(cr, '\r', size_t(in + end - cr)))); ++cr)
            units = units - m_advances.latin1Advance('\r') + spaceAdvance;
        m_openUnits += units;
        m_openBeyondAscii = m_openBeyondAscii || high >= 0x80;
        m_outputMade = end;
        if (!lf)
            break;
        closeOutputLine(output, end, true);
        m_outputMade = end + 1;
    }
}

void PackageLines::closeOutputLine(QByteArrayView output, qsizetype end, bool lineFeed)
{
    const qsizetype textStart = m_textStarts.last();
    const qsizetype foldedStart = m_starts.last();
    // A CR right before the LF belongs to the line end.
    const bool crBeforeLf = lineFeed && end > textStart && output.at(end - 1) == '\r';
    if (m_openBeyondAscii) {
        // Decoded whole, as the run's lines are, and folded and measured by character.
        const qsizetype length = end - textStart - (crBeforeLf ? 1 : 0);
        QString text = QString::fromUtf8(output.sliced(textStart, length));
        text.replace(QLatin1Char('\r'), QLatin1Char(' '));
        m_folded.truncate(foldedStart);
        m_folded += foldedText(text);
        m_widths.append(m_advances.width(text));
    } else {
        if (crBeforeLf) {
            m_folded.chop(1);
            m_openUnits -= m_advances.latin1Advance(' ');
        }
        m_widths.append(CharAdvances::pixels(m_openUnits));
    }
    m_folded += separator;
    m_textStarts.append(quint32(end + 1));
    m_starts.append(quint32(m_folded.size()));
    ++m_count;
    m_openUnits = 0;
    m_openBeyondAscii = false;
}

void PackageLines::finishOutput(QByteArray output)
{
    appendOutput(output);
    // A last line without an LF ends with the output.
    if (output.size() > qsizetype(m_textStarts.last()))
        closeOutputLine(output, output.size(), false);
    m_text = std::move(output);
    findWidest();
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
    findWidest();
}

int PackageLines::lastCompletionLine() const
{
    return lastLineReading(completionLine);
}

int PackageLines::lastLineReading(const QString &words) const
{
    const QByteArray wordBytes = words.toUtf8();
    for (int row = m_count - 1; row >= 0; --row) {
        // Only a line that holds the words can be the line; most need no decoding.
        if (!lineBytes(row).contains(wordBytes))
            continue;
        if (line(row).trimmed() == words)
            return row;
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
