#pragma once

#include <QPoint>

class QWidget;
class QWindow;

// A pen on a widget, as the window system gives it: every press, move and release goes to
// the widget's window and from there to whatever the window finds under it (a scroller's
// gesture first), never straight to the widget. Points are in the widget's coordinates.
class Pen
{
public:
    explicit Pen(QWidget *widget);

    void press(const QPoint &at);
    void moveTo(const QPoint &at);
    void release();
    // Press and release at once, on the same point.
    void tap(const QPoint &at);
    // Down at FROM, across to TO in STEPS moves, one every STEPMS milliseconds, as fast as a
    // hand moves the pen, then up: with lift, at TO at once (a flick), otherwise after
    // resting there for as long as a step (a drag that stops).
    void drag(const QPoint &from, const QPoint &to, int steps, int stepMs, bool flick);

private:
    QPoint inWindow(const QPoint &at) const;

    QWidget *m_widget;
    QWindow *m_window;
    QPoint m_at;
};
