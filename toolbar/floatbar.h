#pragma once

#include <QStringList>
#include <QWidget>
#include <array>

class CustomRadioButton;
class QLabel;

namespace QuilletToolBar {

/*!
    The pop-up secondary bar of the command toolbar.

    A popup window of 579 by 84 pixels with five entries in a row over a background image.
    A tap on entry i hides the bar and emits clickButtonID() with baseId plus i; a tap on
    entries 1 to 4 also selects that entry. In radio mode the selected entry among 1 to 4
    carries the check flag.

    While shown, and unless setInstallFilter(false) was called, the bar filters the key
    events of the whole application and turns F1 to F5 into taps on its entries. A held
    key makes one tap: its auto-repeated events are swallowed. Keys pass untouched while a
    modal window other than the bar's owner window is active.

    Each hide, for whatever reason (toHide(), an entry tap, a press outside the popup),
    emits hideSignal() once, with getBaseId() and getSelectId() already up to date.
*/
class FloatBar : public QWidget
{
    Q_OBJECT

public:
    explicit FloatBar(QWidget *parent = nullptr);

    //! Shows the entries of the item \a id: entry i takes the text at index i of \a list.
    void setBaseItem(int id, QStringList list);
    //! Sets the text of entry \a index (0 to 4).
    void setBtnText(int index, const QString &text);
    //! Enables or disables entry \a index (0 to 4).
    void setEnable(int index, bool on);
    //! Stores the selected entry and applies it to the check flags.
    void setSelectId(int id);
    //! In radio mode, sets the check flag of entries 1 to 4 on the selected entry only.
    void checkRadio();
    //! Switches radio mode; switching it off clears the check flag of all five entries.
    void setRadioState(bool on);
    //! Whether toShow() installs the key filter; turning it off also drops an installed one
    //! at the next event it sees.
    void setInstallFilter(bool on);
    //! Installs the key filter (if enabled) and shows the bar at its current position.
    void toShow();
    //! Hides the bar.
    void toHide();
    //! Puts the key filter, if it is installed, in front of the application's filters
    //! installed after it.
    void raiseFilter();
    //! A style sheet with the bar's background image; the bar does not apply it itself.
    QString getStyle();

    //! The id of the item whose entries are shown.
    int getBaseId() const { return baseId; }
    //! The index of the selected entry.
    int getSelectId() const { return selectId; }

    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    //! An entry was tapped; \a id is the base id plus the entry's index.
    void clickButtonID(int id);
    //! The bar was hidden.
    void hideSignal();

protected slots:
    void buttonClick();
    void init();

protected:
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void removeFilter();

    bool radioState;
    bool installFilter;
    int baseId;
    int selectId;
    bool filterInstalled = false;
    std::array<CustomRadioButton *, 5> radioButtons{};
    std::array<QLabel *, 4> lineLabels{};
    QLabel *backgroundLabel = nullptr;
};

} // namespace QuilletToolBar
