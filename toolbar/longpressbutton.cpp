#include "longpressbutton.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <qcopchannel.h>

namespace {
const int longPressTime = 1500;
// Where the release that completes a long press lands; it has to lie inside the button
// for the push button to take it as a release on itself.
const QPointF syntheticReleasePos(10, 10);
} // namespace

LongPressButton::LongPressButton(QWidget *parent) : QPushButton(parent)
{
    connect(this, &QPushButton::released, this, &LongPressButton::sReleased);
    isLongPress = false;
    pressTimerId = -1;
}

void LongPressButton::stopPressTimer()
{
    if (pressTimerId != -1) {
        killTimer(pressTimerId);
        pressTimerId = -1;
    }
}

void LongPressButton::mousePressEvent(QMouseEvent *event)
{
    if (!isEnabled())
        return;
    isLongPress = false;
    stopPressTimer();
    pressTimerId = startTimer(longPressTime);
    QCopChannel::send(QStringLiteral("quilletserver"), QStringLiteral("app/playsound"));
    QPushButton::mousePressEvent(event);
}

void LongPressButton::timerEvent(QTimerEvent *)
{
    stopPressTimer();
    isLongPress = true;
    // Posted, not sent: longClick() then comes from the event loop, after this handler has
    // returned, through the push button's own release handling.
    QCoreApplication::postEvent(this,
                                new QMouseEvent(QEvent::MouseButtonRelease, syntheticReleasePos,
                                                mapToGlobal(syntheticReleasePos), Qt::LeftButton,
                                                Qt::LeftButton, Qt::NoModifier));
}

void LongPressButton::sReleased()
{
    stopPressTimer();
    if (!isEnabled())
        return;
    if (isLongPress)
        emit longClick();
    else
        emit normalClick();
}
