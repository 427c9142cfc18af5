#pragma once

#include "packagemarks.h"

#include <QColor>
#include <QRect>
#include <QSize>

class QPainter;

// Draws a package row's marks: a tick for an installed package and, beside it, an upward
// arrow for one with an upgrade available. Each mark fills a square as high as the given
// rectangle, the tick's at its left edge and the arrow's right of it; nothing is drawn for a
// package that is not installed. The marks are drawn, never part of the row's text, so that
// searching and the package name stay the line's own.
class PackageMarkPainter
{
public:
    // The room both marks take in a row of the given height: two squares.
    static QSize sizeFor(int rowHeight) { return QSize(2 * rowHeight, rowHeight); }

    // Where each mark goes in a rectangle.
    static QRect tickRect(const QRect &rect);
    static QRect arrowRect(const QRect &rect);

    static void paint(QPainter *painter, const QRect &rect, PackageMarks::State state,
                      const QColor &color);
};
