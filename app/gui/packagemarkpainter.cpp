#include "packagemarkpainter.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <algorithm>

namespace {

// A square of the rectangle's height (never wider than half of it), a little inset so that
// marks in rows one above the other do not touch.
QRect square(const QRect &rect, int index)
{
    const int side = std::min(rect.height(), rect.width() / 2);
    QRect box(rect.left() + index * side, rect.top() + (rect.height() - side) / 2, side, side);
    const int inset = side / 6;
    return box.adjusted(inset, inset, -inset, -inset);
}

} // namespace

QRect PackageMarkPainter::tickRect(const QRect &rect)
{
    return square(rect, 0);
}

QRect PackageMarkPainter::arrowRect(const QRect &rect)
{
    return square(rect, 1);
}

void PackageMarkPainter::paint(QPainter *painter, const QRect &rect, PackageMarks::State state,
                               const QColor &color)
{
    if (state == PackageMarks::State::NotInstalled)
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF tick = tickRect(rect);
    QPen pen(color, std::max(2.0, tick.height() / 7.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    QPainterPath tickPath;
    tickPath.moveTo(tick.left(), tick.top() + tick.height() * 0.55);
    tickPath.lineTo(tick.left() + tick.width() * 0.38, tick.bottom());
    tickPath.lineTo(tick.right(), tick.top());
    painter->drawPath(tickPath);

    if (state == PackageMarks::State::UpgradeAvailable) {
        const QRectF arrow = arrowRect(rect);
        const qreal middle = arrow.center().x();
        // A shaft and a filled head pointing up: a newer version waits.
        painter->drawLine(QPointF(middle, arrow.bottom()),
                          QPointF(middle, arrow.top() + arrow.height() * 0.4));
        QPainterPath head;
        head.moveTo(middle, arrow.top());
        head.lineTo(arrow.right(), arrow.top() + arrow.height() * 0.5);
        head.lineTo(arrow.left(), arrow.top() + arrow.height() * 0.5);
        head.closeSubpath();
        painter->setBrush(color);
        painter->drawPath(head);
    }
    painter->restore();
}
