#include "pen.h"

#include <QWidget>
#include <QWindow>
#include <QtTest>

Pen::Pen(QWidget *widget) : m_widget(widget), m_window(widget->window()->windowHandle())
{
    if (!m_window)
        qFatal("the pen's widget has no window yet");
}

QPoint Pen::inWindow(const QPoint &at) const
{
    return m_widget->mapTo(m_widget->window(), at);
}

void Pen::press(const QPoint &at)
{
    m_at = at;
    QTest::mousePress(m_window, Qt::LeftButton, {}, inWindow(at));
}

void Pen::moveTo(const QPoint &at)
{
    m_at = at;
    QTest::mouseMove(m_window, inWindow(at));
}

void Pen::release()
{
    QTest::mouseRelease(m_window, Qt::LeftButton, {}, inWindow(m_at));
}

void Pen::tap(const QPoint &at)
{
    press(at);
    release();
}

void Pen::drag(const QPoint &from, const QPoint &to, int steps, int stepMs, bool flick)
{
    press(from);
    // The pen's pace is part of the gesture: a scroller tells a drag from a tap, and how fast
    // a flick goes, by the time between the moves.
    for (int i = 1; i <= steps; ++i) {
        QTest::qWait(stepMs);
        moveTo(from + (to - from) * i / steps);
    }
    if (!flick) {
        QTest::qWait(stepMs);
        moveTo(to);
        QTest::qWait(stepMs * 10);
        moveTo(to);
    }
    release();
}
