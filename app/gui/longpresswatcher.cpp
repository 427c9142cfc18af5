/*
 * Starts a one-shot timer on a left press and emits longPressed() if nothing stops it in time.
 * Movement, release, hiding or leaving stops it, all seen through an event filter.
 */
#include "longpresswatcher.h"

#include "longpressbutton.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

LongPressWatcher::LongPressWatcher(QWidget *widget) : QObject(widget)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &LongPressWatcher::longPressed);
    // A scroll area's mouse events go to its viewport, so the filter has to sit there.
    auto *area = qobject_cast<QAbstractScrollArea *>(widget);
    (area ? area->viewport() : widget)->installEventFilter(this);
}

bool LongPressWatcher::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton) {
            m_pressedAt = mouse->position().toPoint();
            m_timer.start(LongPressButton::longPressTime());
        }
        break;
    }
    case QEvent::MouseMove: {
        // A pen that moves is scrolling or selecting, not holding.
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // With a drag distance of 10, a move of 6 across and 5 down makes 11 and ends the hold;
        // moving back does not restart it.
        if ((mouse->position().toPoint() - m_pressedAt).manhattanLength() >
            QApplication::startDragDistance())
            m_timer.stop();
        break;
    }
    case QEvent::MouseButtonRelease:
    case QEvent::Hide:
    case QEvent::Leave:
        m_timer.stop();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
