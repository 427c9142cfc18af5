#include "fontadvances.h"

#include <QFont>
#include <QFontMetricsF>
#include <QtMath>

#include <algorithm>
#include <limits>

CharAdvances FontAdvances::of(const QFont &font)
{
    const QFontMetricsF metrics(font);
    std::array<quint32, 256> latin1{};
    const qreal pairWidth = metrics.horizontalAdvance(QStringLiteral("xx"));
    for (int c = 0; c < 256; ++c) {
        const QChar ch(c);
        // A character can be laid out wider than its glyph's advance (a tab goes to the next
        // tab stop) or narrower (line breaks and soft hyphens draw nothing in a single
        // line); the largest of three measures bounds it from above wherever it stands.
        const qreal advance =
            std::max({metrics.horizontalAdvance(ch), metrics.horizontalAdvance(QString(ch)),
                      metrics.horizontalAdvance(QLatin1Char('x') + QString(ch) + QLatin1Char('x')) -
                          pairWidth,
                      qreal(0)});
        latin1[c] = quint32(qCeil(advance * 64));
    }
    return CharAdvances(latin1, [metrics](QStringView text) {
        const qreal width = std::ceil(metrics.horizontalAdvance(text.toString())) + 1;
        return int(std::min<qreal>(width, std::numeric_limits<int>::max()));
    });
}
