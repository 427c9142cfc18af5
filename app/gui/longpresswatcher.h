#pragma once

#include <QObject>
#include <QPoint>
#include <QTimer>

class QWidget;

// Tells when the pen is held on a widget, without moving off the place it pressed, for the
// toolbar kit's long-press time (LongPressButton::longPressTime()): for widgets that have no
// long press of their own, such as the output pane. The press itself goes on to the widget.
class LongPressWatcher : public QObject
{
    Q_OBJECT

public:
    // Watches the presses on WIDGET (on its viewport for a scroll area); owned by it.
    explicit LongPressWatcher(QWidget *widget);

    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void longPressed();

private:
    QTimer m_timer;
    QPoint m_pressedAt;
};
