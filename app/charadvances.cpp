#include "charadvances.h"

#include <QtMath>

#include <algorithm>
#include <limits>

CharAdvances::CharAdvances(const QFont &font) : m_metrics(std::in_place, font)
{
    const QString pair = QStringLiteral("xx");
    const qreal pairWidth = m_metrics->horizontalAdvance(pair);
    for (int c = 0; c < 256; ++c) {
        const QChar ch(c);
        // A character can be laid out wider than its glyph's advance (a tab goes to the next
        // tab stop) or narrower (line breaks and soft hyphens draw nothing in a single
        // line); the largest of three measures bounds it from above wherever it stands.
        const qreal advance = std::max(
            {m_metrics->horizontalAdvance(ch), m_metrics->horizontalAdvance(QString(ch)),
             m_metrics->horizontalAdvance(QLatin1Char('x') + QString(ch) + QLatin1Char('x')) -
                 pairWidth,
             qreal(0)});
        m_latin1[c] = quint32(qCeil(advance * 64));
    }
}

int CharAdvances::pixels(quint64 units)
{
    // One pixel more than the rounded sum: the drawn text is placed on fractional positions
    // whose rounding may add up to a little more than the sum of the rounded-up advances.
    if (units == 0)
        return 0;
    const quint64 result = (units + 63) / 64 + 1;
    return int(std::min<quint64>(result, std::numeric_limits<int>::max()));
}

int CharAdvances::exactWidth(QStringView text) const
{
    if (!m_metrics || text.isEmpty())
        return 0;
    const qreal width = std::ceil(m_metrics->horizontalAdvance(text.toString())) + 1;
    return int(std::min<qreal>(width, std::numeric_limits<int>::max()));
}

int CharAdvances::width(QStringView text) const
{
    if (!m_metrics || text.isEmpty())
        return 0;
    quint64 units = 0;
    for (QChar c : text) {
        if (c.unicode() >= 256)
            return exactWidth(text);
        units += m_latin1[c.unicode()];
    }
    return pixels(units);
}
