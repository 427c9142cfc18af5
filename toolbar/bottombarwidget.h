#pragma once

#include <QEvent>
#include <QList>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <array>

class LongPressButton;
class QLabel;

namespace QuilletToolBar {

class CustomButton;
class FloatBar;

/*!
    The command bar along the bottom edge of a window: 768 by 64 pixels with five caption
    buttons, a paging arrow at each end and a one-line label above the buttons.

    The captions and enabled states come from items, each with an id chosen by the user
    of the bar; the base item 0 exists from the start. One item at a time is shown on the
    caption buttons (setBaseBarId()); any item can also be shown in the pop-up float bar
    above them (addFloatBar(), showFloatBar()).

    Every command leaves through clickmenu(), as the shown item's id B plus an offset:
    caption button i gives B + i, a short press on the left or right arrow B + 6 or B + 7,
    a long press B + 8 or B + 9, entry i of the float bar showing item F gives F + i, and
    the float bar's closing F + 10. No event gives B + 5.

    While key capture is on (from construction, see setCaptureEvent()) the bar filters the
    key events of the whole application: F1 to F5 tap the five caption buttons, and a
    release of F9 gives B + 1 unless the float bar is shown or button 1 is disabled. Keys
    pass untouched while the bar's parent widget is hidden and while a modal window other
    than the bar's own is active. A held key gives one command: its auto-repeated events are
    swallowed. A tap whose key release is lost (the bar hidden, capture switched off, the
    application or a modal window taking the keys) ends without a command.

    The float bar closes, with its closing command, when the bar or its window is hidden and
    stays hidden until the event loop runs.

    The bar reads evenly: the five captions are drawn in one size, the largest up to 20
    points at which every caption of every item fits its button (CustomButton::captionFont();
    a caption that fits in no size is cut short on its own), and the label's text in the
    largest size up to 18 points at which it fits the label, across and with its ascent and
    descent, so that it stays clear of the caption faces below it.

    A caption button held down for LongPressButton::longPressTime(), by the pen or by its
    function key, emits captionHeld() with its position while it is still down, and goes up
    without a command: the bar's way to a second set of commands, which its user may open
    in the float bar (showFloatBar()).
*/
class BottomBarWidget : public QWidget
{
    Q_OBJECT

public:
    //! One set of five captions with its id, its wanted enabled states and its remembered
    //! float bar selection.
    struct BottomItem
    {
        int id = 0;
        //! The float bar selection kept between two showings; -1 means none.
        int selectId = -1;
        std::array<bool, 5> enable{{true, true, true, true, true}};
        QStringList stringList;
    };

    explicit BottomBarWidget(QWidget *parent = nullptr);
    ~BottomBarWidget() override;

    //! Sets the captions of every item \a id. The caption buttons take them only when \a id
    //! is 0 and \a list holds exactly five strings; they are not redrawn.
    void setStringList(const QStringList &list, int id);
    //! Sets caption \a index (0 to 4) of every item \a id, and of the caption button or
    //! float bar entry that shows the item.
    void setString(int index, const QString &text, int id);
    //! Sets enabled flag \a index (0 to 4) of every item \a id; the caption button at that
    //! position follows when \a id is 0 or the shown item's id.
    void setEnable(int index, bool on, int id);
    //! The enabled state wanted for the left arrow.
    void setLeftArrowBtnEnable(bool on);
    //! The enabled state wanted for the right arrow.
    void setRightArrowBtnEnable(bool on);
    //! Shows both arrows.
    void showArrowButton();
    //! Hides both arrows.
    void hideArrowButton();
    //! Shows "- count -" in the label, or nothing for 0.
    void setCurPageCount(int count);
    //! Shows "- percent% -" in the label, or nothing for 0.
    void setCurPercent(int percent);
    //! Shows \a text in the label as it stands; an empty text empties it.
    void setLabelText(const QString &text);
    //! Switches key capture for the bar and its float bar.
    void setCaptureEvent(bool on);
    //! Shows the first item \a id on the caption buttons (at most five captions); the id
    //! becomes the base of the command numbers even if there is no such item.
    void setBaseBarId(int id);
    //! The id of the item in the float bar while it is shown, else the shown item's id.
    int getCurBaseId();
    //! Adds an item with all entries enabled and no selection.
    void addFloatBar(int id, const QStringList &list);
    //! Opens the float bar above the bar with the first item \a id, which needs five
    //! captions, and dims the other caption buttons.
    void showFloatBar(int id);
    //! Closes the float bar.
    void hideFloatBar();
    //! Sets the remembered float bar selection of every item \a id.
    void setFloatBarSelectId(int selectId, int id);
    //! The remembered float bar selection of the first item \a id, or -1.
    int getFloatBarSelectId(int id);
    //! Switches the float bar's radio mode.
    void setFloatBarRadioState(bool on);

    bool eventFilter(QObject *watched, QEvent *event) override;

protected:
    void hideEvent(QHideEvent *event) override;

signals:
    //! A command; see the class description for the numbers.
    void clickmenu(int menuId);
    //! Emitted after a short press on an arrow; re-enables it from the event loop.
    void btnEnable(QPushButton *button);
    //! Caption button \a index (0 to 4) was held down for the long-press time; its press
    //! gives no command.
    void captionHeld(int index);

public slots:
    //! Emits clickmenu(\a menuId) unchanged.
    void emitClick(int menuId);

private slots:
    void buttonClick();
    void enableButton(QPushButton *button);
    void rightLabelClick();
    void leftLabelClick();
    void floatBarhide();
    void closeKeyBoard();

private:
    void init();
    QString formatBtnStyle(const QString &normal, const QString &hover, const QString &pressed,
                           const QString &disabled);
    QString getNormalBtnStyle();
    void setArrowEnable(LongPressButton *arrow, bool on);
    void postTap(QEvent::Type type, int index, const QPointF &pos);
    void dropKeyTap();
    // Gives every caption button the one size in which all captions fit; with \a redraw,
    // draws again the buttons whose size changed.
    void fitCaptions(bool redraw);
    void fitLabel();
    void holdTimeUp();

    std::array<CustomButton *, 5> buttons{};
    QWidget *curButton = nullptr;
    QList<BottomItem> items;
    int curBaseId = 0;
    LongPressButton *leftArrow = nullptr;
    LongPressButton *rightArrow = nullptr;
    QLabel *pageLabel = nullptr;
    bool captureEvent = false;
    FloatBar *floatBar = nullptr;
    bool keyHeld = false;
    // The caption button that the held key pressed, -1 when none.
    int keyButton = -1;
    // The caption button held down now, and the time of its hold.
    int heldButton = -1;
    QTimer *holdTimer = nullptr;
};

} // namespace QuilletToolBar
