#pragma once

#include <QColor>
#include <QFont>
#include <QPushButton>
#include <QTimeLine>
#include <utility>

class QPixmap;

namespace QuilletToolBar {

/*!
    The image button of the bottom command bar.

    The button never paints through the widget style. It renders a face image and its
    caption into an off-screen picture of 111 by 64 pixels and only copies that picture to
    the screen. A press lets the pressed face slide up from 26 pixels below the top edge to
    the top edge within 80 ms.

    The caption colour follows the state number: 1 normal (black), 2 pressed (white),
    4 dimmed (grey 108), any other value black; a disabled button's caption is grey 128.

    Presses inside the rectangle held by the dynamic property "unclickRange" (a QRect in
    button coordinates, edges included) are ignored. The button reads the property but
    never sets it.

    The caption is drawn centred in captionRect(), the inside of the face, in the largest size
    up to the button's own font that lets it fit there with its descenders (captionFont());
    a caption too long even at the smallest size is cut short with an ellipsis
    (captionText()).

    Changing the text, the font or the enabled state does not re-render the picture; call
    drawNormal() afterwards to have the change seen at once. A press that ends without a
    release, because the button loses focus or is disabled or hidden while down, is dropped: the
   button goes up in state 1 and renders the normal face.
*/
class CustomButton : public QPushButton
{
    Q_OBJECT

public:
    explicit CustomButton(QWidget *parent = nullptr);
    ~CustomButton() override;

    //! Stores the state number and renders the normal face, whatever the state.
    void setState(int state);
    //! Lets a button held down go up without a click: the release that follows does
    //! nothing. A button that is not down is left as it is.
    void cancelPress();
    //! Renders the normal face 26 rows down and the caption, then schedules a repaint.
    void drawNormal();
    //! Renders the disabled face 26 rows down and the caption, then schedules a repaint.
    void drawDisable();
    //! The caption colour of the current state and enabled state.
    QColor getTextColor() const;
    //! Where the caption goes: inside the face's outline, as far as the button shows it.
    QRect captionRect() const;
    //! The font the caption is drawn with: the button's font, made smaller in steps until
    //! the caption fits captionRect() (its advance, its ink and the font's ascent plus
    //! descent), but never below a legible size.
    QFont captionFont() const;
    //! The caption as drawn: the button's text, cut short with an ellipsis when it does not
    //! fit even in the smallest font.
    QString captionText() const;
    //! The font that captionFont() would give for the caption \a text with the button's font
    //! \a font: \a font, made smaller in the same steps until \a text fits captionRect().
    //! \a fits, when given, says whether it fits at all; when not, the smallest is returned.
    QFont fittingFont(const QString &text, const QFont &font, bool *fits = nullptr) const;

protected slots:
    //! Renders the pressed face at vertical offset \a frame and the caption.
    void pressAnimal(int frame);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void renderCanvas(const QString &imagePath, int y);
    void dropPress();
    std::pair<QFont, QString> fittedCaption() const;

    int state;
    QPixmap *canvas;
    QTimeLine pressTimeLine;
};

} // namespace QuilletToolBar
