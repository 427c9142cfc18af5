#pragma once

#include <QPushButton>

/*!
    A push button that tells a tap from a press held for 1.5 seconds.

    A tap emits normalClick(); a press held for 1500 ms emits longClick() as soon as the
    time is up, while the pen is still down, and the release that follows does nothing
    more. Every press of an enabled button asks the sound server for the press sound
    (message "app/playsound" on the channel "quilletserver").

    Otherwise the button looks and behaves like an ordinary QPushButton; the inherited
    clicked() is still emitted after either signal.

    Every timer event that reaches the button is taken as the end of the long-press time.
*/
class LongPressButton : public QPushButton
{
    Q_OBJECT

public:
    explicit LongPressButton(QWidget *parent = nullptr);

signals:
    //! The button went up before 1500 ms had passed since the press.
    void normalClick();
    //! The button was held down for 1500 ms.
    void longClick();

protected slots:
    //! Runs on every released() and emits normalClick() or longClick().
    void sReleased();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    void stopPressTimer();

    bool isLongPress;
    int pressTimerId;
};
