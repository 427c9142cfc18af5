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

    Only the button's own long-press timer ends the hold; the push button's other timers
    (the one behind animateClick(), shortcuts and mnemonics) work as in any QPushButton.
    A press that ends because the button loses focus or is hidden gives neither signal.
*/
class LongPressButton : public QPushButton
{
    Q_OBJECT

public:
    explicit LongPressButton(QWidget *parent = nullptr);

    //! How long a press is held to be a long one, in milliseconds: 1500. Other widgets that
    //! tell a long press use the same time.
    static int longPressTime();
    //! Test-only: a shorter time (0 restores).
    static void setLongPressTimeForTesting(int ms);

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
    void focusOutEvent(QFocusEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void stopPressTimer();

    bool isLongPress;
    int pressTimerId;
    // Set while Qt lets the button go up for a reason other than the pen leaving it.
    bool pressCancelled = false;
};
