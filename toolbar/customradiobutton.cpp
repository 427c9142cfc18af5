#include "customradiobutton.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QPixmap>
#include <QStringList>
#include <qcopchannel.h>

namespace {
const char highlightImage[] = ":/images/5button_sec_highlight.png";
// Top of the highlight, 16 rows above the bottom edge of the float bar's 83-row entries.
const int highlightTop = 67;
// How strongly a checked entry shows the highlight while it is not held down: clearly
// lighter than the pressed highlight, even on a grey-scale display.
const qreal checkedOpacity = 0.4;
// A caption keeps this much room at each side, and is never drawn smaller than this.
const int captionMargin = 3;
const int smallestCaptionSize = 11;
} // namespace

CustomRadioButton::CustomRadioButton(QWidget *parent)
    : QPushButton(parent), myCheck(false), isPressed(false)
{
}

void CustomRadioButton::setMyCheck(bool check)
{
    myCheck = check;
    update();
}

void CustomRadioButton::initBtnStyle()
{
    setStyleSheet(QStringLiteral("QPushButton {border-style: none;background-color: "
                                 "transparent;text-align: center;background-image: url();}"));
}

QFont CustomRadioButton::captionFont() const
{
    QFont font = this->font();
    const int room = width() - 2 * captionMargin;
    const QStringList lines = text().split(QLatin1Char('\n'));
    const auto fits = [&lines, room](const QFont &f) {
        const QFontMetrics metrics(f);
        for (const QString &line : lines) {
            if (metrics.horizontalAdvance(line) > room)
                return false;
        }
        return true;
    };
    while (!fits(font) && font.pointSize() > smallestCaptionSize)
        font.setPointSize(font.pointSize() - 1);
    return font;
}

void CustomRadioButton::mousePressEvent(QMouseEvent *event)
{
    QCopChannel::send(QStringLiteral("quilletserver"), QStringLiteral("app/playsound"));
    update();
    isPressed = true;
    QPushButton::mousePressEvent(event);
}

void CustomRadioButton::mouseReleaseEvent(QMouseEvent *event)
{
    update();
    // Cleared also when the pen lifts outside the button, where no clicked() follows.
    isPressed = false;
    QPushButton::mouseReleaseEvent(event);
}

void CustomRadioButton::changeEvent(QEvent *event)
{
    QPushButton::changeEvent(event);
    // Qt gives a button disabled while down no release, so the highlight would stay.
    if (event->type() == QEvent::EnabledChange && !isEnabled() && isPressed) {
        isPressed = false;
        update();
    }
}

void CustomRadioButton::hideEvent(QHideEvent *event)
{
    // Nor does a hidden one get its release; a later release must not click it.
    if (isPressed || isDown()) {
        isPressed = false;
        setDown(false);
        update();
    }
    QPushButton::hideEvent(event);
}

void CustomRadioButton::paintEvent(QPaintEvent *)
{
    const int w = width();
    const int h = height();

    QPainter painter(this);
    // Transparent over the default composition mode leaves the parent's background as it
    // is: the entry has no background, bevel or frame of its own.
    painter.fillRect(0, 0, w, h, Qt::transparent);

    painter.setPen(isEnabled() ? QColor(0, 0, 0) : QColor(128, 128, 128));
    painter.setFont(captionFont());
    painter.drawText(QRect(0, 3, w, h - 3), Qt::AlignCenter, text());

    if (isPressed || myCheck) {
        const QPixmap highlight(QString::fromLatin1(highlightImage));
        if (!isPressed)
            painter.setOpacity(checkedOpacity);
        painter.drawPixmap((w - highlight.width()) / 2, highlightTop, highlight);
    }
}
