#include "custombutton.h"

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

const char normalImage[] = ":/images/5button_normal.png";
const char pressedImage[] = ":/images/5button_mousedown.png";
const char disabledImage[] = ":/images/5button_disabled.png";

const int normalState = 1;
const int pressedState = 2;
const int dimmedState = 4;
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
    painter.setPen(getTextColor());
    painter.setFont(font());
    painter.drawText(QRect(0, height() - 35, canvasWidth, 38), Qt::AlignCenter, text());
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
