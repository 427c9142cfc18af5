#include "custombutton.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QVariant>

namespace QuilletToolBar {

namespace {
const int canvasWidth = 111;
const int canvasHeight = 64;
// The faces are drawn at the bottom of the canvas, below the strip that the owner may
// mark as "unclickRange"; the pressed face rises from there to the top edge.
const int faceOffset = 26;
const int pressDuration = 80;

// The faces' outline lies inside their pictures, and their last row is left empty: the caption
// keeps inside the outline, and a few pixels off its sides, where the rounded corners are.
const int faceOutline = 2;
const int faceBottom = canvasHeight - 1;
const int captionSideMargin = 5;
// A caption that does not fit shrinks in these steps, but not below a legible size.
const qreal pointStep = 0.5;
const qreal smallestPointSize = 9;
const int smallestPixelSize = 12;

const char normalImage[] = ":/images/5button_normal.png";
const char pressedImage[] = ":/images/5button_mousedown.png";
const char disabledImage[] = ":/images/5button_disabled.png";

const int normalState = 1;
const int pressedState = 2;
const int dimmedState = 4;

// Whether the caption, drawn centred in a box of \a size, stays inside it: its advance, its
// ink with the glyphs' overhangs, and the line's ascent plus descent.
bool captionFits(const QFontMetrics &metrics, const QString &caption, const QSize &size)
{
    const int advance = metrics.horizontalAdvance(caption);
    const QRect ink = metrics.boundingRect(caption).translated((size.width() - advance) / 2, 0);
    return metrics.height() <= size.height() && advance <= size.width() && ink.left() >= 0 &&
           ink.right() < size.width();
}

// One size smaller, or false when the font is at its smallest already.
bool shrink(QFont &font)
{
    if (font.pixelSize() > 0) {
        if (font.pixelSize() <= smallestPixelSize)
            return false;
        font.setPixelSize(font.pixelSize() - 1);
        return true;
    }
    if (font.pointSizeF() <= smallestPointSize)
        return false;
    font.setPointSizeF(qMax(smallestPointSize, font.pointSizeF() - pointStep));
    return true;
}
} // namespace

CustomButton::CustomButton(QWidget *parent)
    : QPushButton(parent), state(normalState), canvas(new QPixmap(canvasWidth, canvasHeight))
{
    // The picture is rendered before the first paint (by the resize that precedes showing);
    // start it transparent so that nothing uninitialised can ever reach the screen.
    canvas->fill(Qt::transparent);
    pressTimeLine.setDuration(pressDuration);
    pressTimeLine.setFrameRange(faceOffset, 0);
    connect(&pressTimeLine, &QTimeLine::frameChanged, this, &CustomButton::pressAnimal);
}

CustomButton::~CustomButton()
{
    delete canvas;
}

void CustomButton::setState(int newState)
{
    state = newState;
    drawNormal();
}

void CustomButton::drawNormal()
{
    renderCanvas(QString::fromLatin1(normalImage), faceOffset);
}

void CustomButton::drawDisable()
{
    renderCanvas(QString::fromLatin1(disabledImage), faceOffset);
}

QColor CustomButton::getTextColor() const
{
    if (!isEnabled())
        return QColor(128, 128, 128);
    switch (state) {
    case pressedState:
        return QColor(255, 255, 255);
    case dimmedState:
        return QColor(108, 108, 108);
    default:
        return QColor(0, 0, 0);
    }
}

QRect CustomButton::captionRect() const
{
    // From below the face's top outline down to its bottom outline, or to the button's lower
    // edge when the button is too short to show all of the face.
    const int top = faceOffset + faceOutline;
    const int bottom = qMin(height(), faceBottom - faceOutline);
    return QRect(captionSideMargin, top, canvasWidth - 2 * captionSideMargin,
                 qMax(0, bottom - top));
}

QFont CustomButton::captionFont() const
{
    return fittedCaption().first;
}

QString CustomButton::captionText() const
{
    return fittedCaption().second;
}

QFont CustomButton::fittingFont(const QString &text, const QFont &font, bool *fits) const
{
    const QSize box = captionRect().size();
    QFont fitted = font;
    // Measured on the picture that the caption is drawn into, with its resolution.
    bool fitting = true;
    while (!captionFits(QFontMetrics(fitted, canvas), text, box)) {
        if (!shrink(fitted)) {
            fitting = false;
            break;
        }
    }
    if (fits)
        *fits = fitting;
    return fitted;
}

std::pair<QFont, QString> CustomButton::fittedCaption() const
{
    const QString caption = text();
    bool fits = false;
    const QFont font = fittingFont(caption, this->font(), &fits);
    if (!fits) {
        const QFontMetrics metrics(font, canvas);
        return {font, metrics.elidedText(caption, Qt::ElideRight, captionRect().width())};
    }
    return {font, caption};
}

void CustomButton::pressAnimal(int frame)
{
    renderCanvas(QString::fromLatin1(pressedImage), frame);
}

void CustomButton::renderCanvas(const QString &imagePath, int y)
{
    const QPixmap image(imagePath);

    QPainter painter(canvas);
    painter.save();
    // Erase the previous picture instead of blending over it.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(0, 0, canvas->width(), canvas->height(), Qt::transparent);
    painter.restore();

    painter.drawPixmap(0, y, image);

    // The caption box follows the widget's height, not the face, so the caption stays put
    // while the pressed face slides up behind it.
    const auto [fittedFont, caption] = fittedCaption();
    painter.setPen(getTextColor());
    painter.setFont(fittedFont);
    painter.drawText(captionRect(), Qt::AlignCenter, caption);
    painter.end();

    update();
}

void CustomButton::mousePressEvent(QMouseEvent *event)
{
    const QVariant range = property("unclickRange");
    // The press stays consumed: the button does not go down, so no clicked() can follow.
    if (range.isValid() && range.toRect().contains(event->position().toPoint()))
        return;

    state = pressedState;
    // start() refuses to restart a running time line; a second press within the animation
    // begins it again from its first frame.
    pressTimeLine.stop();
    pressTimeLine.start();
    // The time line reports only the frames after the one it starts on; render that one now,
    // or the press shows nothing until its first update interval has passed.
    pressAnimal(pressTimeLine.currentFrame());
    QPushButton::mousePressEvent(event);
}

void CustomButton::mouseReleaseEvent(QMouseEvent *event)
{
    state = normalState;
    pressTimeLine.stop();
    drawNormal();
    QPushButton::mouseReleaseEvent(event);
}

void CustomButton::changeEvent(QEvent *event)
{
    const bool wasDown = isDown();
    // Qt lets a button that is disabled while down go up, and gives it no release.
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange && !isEnabled() && wasDown)
        dropPress();
}

void CustomButton::focusOutEvent(QFocusEvent *event)
{
    const bool wasDown = isDown();
    // Qt lets a held button go up when it loses focus, which disabling a focused one does
    // before the change of state arrives.
    QPushButton::focusOutEvent(event);
    if (wasDown && !isDown())
        dropPress();
}

void CustomButton::hideEvent(QHideEvent *event)
{
    // A hidden button gets no release of its own; a later one must not click it.
    if (isDown()) {
        setDown(false);
        dropPress();
    }
    QPushButton::hideEvent(event);
}

void CustomButton::cancelPress()
{
    if (!isDown())
        return;
    // A button that is no longer down ignores its release: no clicked() follows.
    setDown(false);
    dropPress();
}

void CustomButton::dropPress()
{
    state = normalState;
    pressTimeLine.stop();
    drawNormal();
}

void CustomButton::paintEvent(QPaintEvent *)
{
    // Only the ready picture: no bevel, focus frame or style-sheet background.
    QPainter painter(this);
    painter.drawPixmap(0, 0, *canvas);
}

void CustomButton::resizeEvent(QResizeEvent *event)
{
    QPushButton::resizeEvent(event);
    drawNormal();
}

} // namespace QuilletToolBar
