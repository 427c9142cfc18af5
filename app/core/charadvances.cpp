#include "charadvances.h"

#include <algorithm>
#include <limits>
#include <utility>

CharAdvances::CharAdvances(const std::array<quint32, 256> &latin1, ExactWidth exactWidth)
    : m_latin1(latin1), m_exactWidth(std::move(exactWidth))
{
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
    if (!m_exactWidth || text.isEmpty())
        return 0;
    return m_exactWidth(text);
}

int CharAdvances::width(QStringView text) const
{
    if (!m_exactWidth || text.isEmpty())
        return 0;
    quint64 units = 0;
    for (QChar c : text) {
        if (c.unicode() >= 256)
            return exactWidth(text);
        units += m_latin1[c.unicode()];
    }
    return pixels(units);
}
