#pragma once

#include <QPushButton>

/*!
    An entry button of the float bar.

    The button paints itself: a centred caption, black when enabled and grey 128 when
    disabled, over its parent's background, and while the pen holds it down a highlight
    image near its bottom edge. Every press asks the sound server for the press sound
    (message "app/playsound" on the channel "quilletserver").

    The check flag marks the selected entry; a checked entry that is not held down shows
    the highlight faintly. An entry disabled or hidden while held down drops the press: it
    goes up without the highlight.

    A caption too wide for the entry is drawn smaller, down to a legible size (captionFont());
    a caption may hold line breaks.
*/
class CustomRadioButton : public QPushButton
{
public:
    explicit CustomRadioButton(QWidget *parent = nullptr);

    //! Sets the check flag and schedules a repaint.
    void setMyCheck(bool check);
    //! The check flag.
    bool getMyCheck() const { return myCheck; }
    //! Applies the borderless, transparent entry style sheet to the button.
    void initBtnStyle();
    //! The font the caption is drawn with: the button's font, made smaller in steps until
    //! each line of the caption fits the entry's width, but never below a legible size.
    QFont captionFont() const;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    bool myCheck;
    bool isPressed;
};
