// Paints every picture of the toolbar kit and writes them as PNG files into one folder.
//
//   toolbar-imagegen OUTPUT_DIR
//
// The pictures are kept in grey only and in strong contrast, for a grey-scale pen display:
// a raised light face with a dark outline at rest, a dark face when pressed, and a flat
// grey face with a dashed outline when disabled. The build target toolbar-images writes
// them into toolbar/images/, from where they are compiled into the kit.

#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QString>

#include <cstdio>
#include <functional>

namespace {

const QColor ink(20, 20, 20);
const QColor faceTop(250, 250, 250);
const QColor faceBottom(232, 232, 232);
const QColor pressedFace(40, 40, 40);
const QColor pressedInnerLine(150, 150, 150);
const QColor disabledFace(226, 226, 226);
const QColor disabledLine(140, 140, 140);
const QColor panelFace(248, 248, 248);
const QColor separator(110, 110, 110);

const qreal outlineWidth = 2.0;
const qreal cornerRadius = 7.0;

enum class Look { Normal, Pressed, Disabled };

QImage blank(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    return image;
}

// A rounded face filling the picture, its outline lying fully inside and \a spare rows at
// the bottom left empty.
void paintFace(QPainter &painter, const QSizeF &size, Look look, int spare = 0)
{
    const QRectF box = QRectF(QPointF(0, 0), size).adjusted(1, 1, -1, -1 - spare);
    switch (look) {
    case Look::Normal: {
        QLinearGradient fill(0, 0, 0, size.height());
        fill.setColorAt(0, faceTop);
        fill.setColorAt(1, faceBottom);
        painter.setBrush(fill);
        painter.setPen(QPen(ink, outlineWidth));
        painter.drawRoundedRect(box, cornerRadius, cornerRadius);
        break;
    }
    case Look::Pressed:
        painter.setBrush(pressedFace);
        painter.setPen(QPen(ink, outlineWidth));
        painter.drawRoundedRect(box, cornerRadius, cornerRadius);
        // A thin light line inside the outline keeps the pressed face's shape readable
        // against dark surroundings.
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(pressedInnerLine, 1.0));
        painter.drawRoundedRect(box.adjusted(3, 3, -3, -3), cornerRadius - 3, cornerRadius - 3);
        break;
    case Look::Disabled: {
        painter.setBrush(disabledFace);
        QPen dashed(disabledLine, outlineWidth, Qt::CustomDashLine);
        dashed.setDashPattern({3, 2});
        painter.setPen(dashed);
        painter.drawRoundedRect(box, cornerRadius, cornerRadius);
        break;
    }
    }
}

// The caption buttons are one row lower than their 64-row picture, so its last row is never
// seen; the face ends one row above it, outline included.
QImage captionFace(int height, Look look)
{
    QImage image = blank(111, height);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    paintFace(painter, image.size(), look, 1);
    return image;
}

// A paging arrow: a face with a triangle pointing left (direction -1) or right (+1).
QImage arrow(int direction, Look look)
{
    QImage image = blank(85, 45);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    paintFace(painter, image.size(), look);

    const qreal centreX = 85 / 2.0;
    const qreal centreY = 45 / 2.0;
    const qreal halfWidth = 10;
    const qreal halfHeight = 12;
    const QPolygonF triangle{QPointF(centreX + direction * halfWidth, centreY),
                             QPointF(centreX - direction * halfWidth, centreY - halfHeight),
                             QPointF(centreX - direction * halfWidth, centreY + halfHeight)};
    switch (look) {
    case Look::Normal:
        painter.setPen(Qt::NoPen);
        painter.setBrush(ink);
        break;
    case Look::Pressed:
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        break;
    case Look::Disabled:
        painter.setPen(
            QPen(disabledLine, outlineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        break;
    }
    painter.drawPolygon(triangle);
    return image;
}

// The float bar's panel.
QImage floatPanel()
{
    QImage image = blank(579, 84);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(panelFace);
    painter.setPen(QPen(ink, 2.5));
    painter.drawRoundedRect(QRectF(1.25, 1.25, 576.5, 81.5), 9, 9);
    return image;
}

// The separator between two float bar entries, fading out at both ends.
QImage floatSeparator()
{
    QImage image = blank(1, 56);
    QPainter painter(&image);
    QLinearGradient line(0, 0, 0, 56);
    line.setColorAt(0, panelFace);
    line.setColorAt(0.15, separator);
    line.setColorAt(0.85, separator);
    line.setColorAt(1, panelFace);
    painter.fillRect(image.rect(), line);
    return image;
}

// The bar under a float bar entry while it is held down.
QImage floatHighlight()
{
    QImage image = blank(96, 16);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    painter.drawRoundedRect(QRectF(0, 1, 96, 10), 5, 5);
    return image;
}

struct Picture
{
    const char *name;
    std::function<QImage()> paint;
};

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    if (!dir.exists() && !QDir().mkpath(dir.path())) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }

    const Picture pictures[] = {
        {"5button_normal.png", [] { return captionFace(38, Look::Normal); }},
        {"5button_mousedown.png", [] { return captionFace(64, Look::Pressed); }},
        {"5button_disable.png", [] { return captionFace(38, Look::Disabled); }},
        {"5button_disabled.png", [] { return captionFace(38, Look::Disabled); }},
        {"arrow_left_normal.png", [] { return arrow(-1, Look::Normal); }},
        {"arrow_left_mousedown.png", [] { return arrow(-1, Look::Pressed); }},
        {"arrow_left_disable.png", [] { return arrow(-1, Look::Disabled); }},
        {"arrow_right_normal.png", [] { return arrow(1, Look::Normal); }},
        {"arrow_right_mousedown.png", [] { return arrow(1, Look::Pressed); }},
        {"arrow_right_disable.png", [] { return arrow(1, Look::Disabled); }},
        {"5button_sec_normal.png", floatPanel},
        {"5button_sec_line.png", floatSeparator},
        {"5button_sec_highlight.png", floatHighlight},
    };

    for (const Picture &picture : pictures) {
        const QString path = dir.filePath(QString::fromLatin1(picture.name));
        if (!picture.paint().save(path, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
