#pragma once

#include <QColor>
#include <QImage>
#include <QPalette>
#include <QRect>
#include <QWidget>

// Looking at what a widget puts on screen.
namespace Pixels {

// A test window on a plain colour. grab() of a child widget starts from the palette's
// background, so whatever the widget leaves unpainted shows as that colour.
inline void makePlainWindow(QWidget &window, const QColor &colour)
{
    window.resize(300, 200);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, colour);
    palette.setColor(QPalette::Button, colour);
    window.setPalette(palette);
}

inline QImage grab(QWidget &widget)
{
    return widget.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

// The darkest and the brightest grey among the opaque pixels of the area; anti-aliased
// text reaches its own colour exactly only where a glyph covers a pixel fully.
inline int darkest(const QImage &image, const QRect &area)
{
    int value = 256;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (qAlpha(pixel) == 255)
                value = qMin(value, qGray(pixel));
        }
    }
    return value;
}

inline int brightest(const QImage &image, const QRect &area)
{
    int value = -1;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (qAlpha(pixel) == 255)
                value = qMax(value, qGray(pixel));
        }
    }
    return value;
}

inline bool isDark(QRgb pixel)
{
    return qAlpha(pixel) == 255 && qGray(pixel) < 100;
}

inline bool isLight(QRgb pixel)
{
    return qAlpha(pixel) == 255 && qGray(pixel) > 180;
}

} // namespace Pixels
