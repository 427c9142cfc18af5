#pragma once

#include <QObject>

class QEvent;
class QWidget;

// Keeps a window's laid-out content clear of a bar placed over the window's bottom edge by
// fixed geometry: the window's bottom contents margin is always the part of the window from
// the bar's top edge down, so the content ends where the bar begins, whatever the window's
// size and whatever the content's own layout does. Owned by the window.
class BarClearance : public QObject
{
    Q_OBJECT

public:
    BarClearance(QWidget *window, QWidget *bar);

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void apply();

    QWidget *window;
    QWidget *bar;
};
