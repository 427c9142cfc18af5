#include "longpressbutton.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QTimerEvent>
#include <qcopchannel.h>

namespace {
const int defaultLongPressTime = 1500;
int longPressTimeForTesting = 0;
// Where the release that completes a long press lands; it has to lie inside the button
// for the push button to take it as a release on itself.
const QPointF syntheticReleasePos(10, 10);
} // namespace

int LongPressButton::longPressTime()
{
    return longPressTimeForTesting > 0 ? longPressTimeForTesting : defaultLongPressTime;
}

void LongPressButton::setLongPressTimeForTesting(int ms)
{
    longPressTimeForTesting = ms;
}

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
    pressTimerId = startTimer(longPressTime());
    QCopChannel::send(QStringLiteral("quilletserver"), QStringLiteral("app/playsound"));
    QPushButton::mousePressEvent(event);
}

void LongPressButton::timerEvent(QTimerEvent *event)
{
    // The push button runs timers of its own, among them the one that ends animateClick().
    if (pressTimerId == -1 || event->timerId() != pressTimerId) {
        QPushButton::timerEvent(event);
        return;
    }
    stopPressTimer();
    isLongPress = true;
    // Posted, not sent: longClick() then comes from the event loop, after this handler has
    // returned, through the push button's own release handling.
    QCoreApplication::postEvent(this,
                                new QMouseEvent(QEvent::MouseButtonRelease, syntheticReleasePos,
                                                mapToGlobal(syntheticReleasePos), Qt::LeftButton,
                                                Qt::LeftButton, Qt::NoModifier));
}

void LongPressButton::focusOutEvent(QFocusEvent *event)
{
    // Qt lets a held button go up when it loses focus and emits released(); that is no tap.
    const QScopedValueRollback<bool> cancel(pressCancelled, true);
    QPushButton::focusOutEvent(event);
}

void LongPressButton::hideEvent(QHideEvent *event)
{
    // A hidden button gets no release; the hold ends here without a signal.
    if (isDown()) {
        stopPressTimer();
        setDown(false);
    }
    QPushButton::hideEvent(event);
}

void LongPressButton::sReleased()
{
    stopPressTimer();
    if (pressCancelled || !isEnabled())
        return;
    const bool longPress = isLongPress;
    // The flag belongs to this press alone: a later release without a press of its own
    // (animateClick(), a shortcut) is a tap, also after a long press.
    isLongPress = false;
    if (longPress)
        emit longClick();
    else
        emit normalClick();
}
