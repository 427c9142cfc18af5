/*
 * Drives a bottom bar in a shown window with taps, holds and keys, and checks the command numbers
 * it emits together with its captions, fonts, colours and pixels. Most tests go through Host,
 * which owns the window and logs commands in the order they come. A command is the current base id
 * plus an offset, so the tests set the base id before they tap. Some effects are posted to the
 * event loop, and there the checks wait or flush events first; a plain compare right after an
 * action states that the effect is immediate.
 */
#include "barparts.h"
#include "keyrecorder.h"
#include "pixels.h"
#include "wiretap.h"

#include <bottombarwidget.h>
#include <custombutton.h>
#include <customradiobutton.h>
#include <floatbar.h>
#include <longpressbutton.h>

#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

using QuilletToolBar::BottomBarWidget;
using QuilletToolBar::CustomButton;
using QuilletToolBar::FloatBar;

using namespace BarParts;

namespace {

// An upper limit for a real hold, in milliseconds. The waiting check returns as soon as the
// command arrives, so a large value costs time only in a failing run.
const int holdTimeout = 5000;

// A shown window with the bar along its bottom edge, noting every command in order.
struct Host
{
    // Owns the bar: the bar is created as the window's child and goes with it, so the pointer
    // below is not deleted by hand.
    KeyRecorder window;
    BottomBarWidget *bar;
    QList<int> commands;

    // The bar is 64 rows high, so placing it at row 236 ends it exactly at the window's 300.
    // show() does not wait; a test that needs the window on screen waits for exposure itself.
    Host()
    {
        window.setGeometry(0, 0, 768, 300);
        bar = new BottomBarWidget(&window);
        bar->setGeometry(0, 236, bar->width(), bar->height());
        // The lambda keeps a pointer to this Host, so a Host must stay where it was built and not
        // be copied. This connection is made first, so a command is already logged when a slot
        // connected later by a test runs.
        QObject::connect(bar, &BottomBarWidget::clickmenu, bar,
                         [this](int menuId) { commands.append(menuId); });
        window.show();
    }

    // The index counts from the left by the x position at the time of the call. The search covers
    // direct children only, which keeps the float bar's entries out, and an index past the end
    // gives null.
    CustomButton *button(int index) const { return byX<CustomButton>(*bar).value(index); }
    LongPressButton *leftArrow() const { return byX<LongPressButton>(*bar).value(0); }
    LongPressButton *rightArrow() const { return byX<LongPressButton>(*bar).value(1); }
    // Relies on the label being the only QLabel directly under the bar.
    QLabel *pageLabel() const
    {
        return bar->findChild<QLabel *>(QString(), Qt::FindDirectChildrenOnly);
    }
    FloatBar *floatBar() const { return bar->findChild<FloatBar *>(); }
    // Entries are found whether or not the float bar is open, and keep the texts of its last
    // opening; open it for the wanted id before reading them.
    CustomRadioButton *entry(int index) const
    {
        return byX<CustomRadioButton>(*floatBar()).value(index);
    }

    QStringList captions() const
    {
        QStringList texts;
        for (const CustomButton *button : byX<CustomButton>(*bar))
            texts.append(button->text());
        return texts;
    }
    QList<bool> enabledButtons() const
    {
        QList<bool> states;
        for (const CustomButton *button : byX<CustomButton>(*bar))
            states.append(button->isEnabled());
        return states;
    }
    QStringList entryTexts() const
    {
        QStringList texts;
        for (const CustomRadioButton *entry : byX<CustomRadioButton>(*floatBar()))
            texts.append(entry->text());
        return texts;
    }
    QList<bool> enabledEntries() const
    {
        QList<bool> states;
        for (const CustomRadioButton *entry : byX<CustomRadioButton>(*floatBar()))
            states.append(entry->isEnabled());
        return states;
    }
    // The captions that item \a id holds, as the float bar shows them; empty if the float
    // bar does not open for it.
    QStringList storedCaptions(int id)
    {
        // The stored captions are read by opening the item in the float bar and closing it again.
        // Closing reports a command of its own, 17 for item 7, so compare the command log before
        // calling this. Testing for visibility tells an unknown id, which gives an empty list,
        // from an item that holds five empty captions.
        bar->showFloatBar(id);
        const QStringList texts = floatBar()->isVisible() ? entryTexts() : QStringList();
        bar->hideFloatBar();
        return texts;
    }
    QList<bool> storedFlags(int id)
    {
        // The entries take their enabled state from the item, so this reads the stored flags in
        // the same way, and leaves the same closing command in the log.
        bar->showFloatBar(id);
        const QList<bool> flags = floatBar()->isVisible() ? enabledEntries() : QList<bool>();
        bar->hideFloatBar();
        return flags;
    }
    // The tap lies at row 30 because the top 26 rows of a caption button ignore presses. The
    // events go straight to the button, without a search for what lies under the point.
    void tapCaption(int index) { QTest::mouseClick(button(index), Qt::LeftButton, {}, captionTap); }
    void tapEntry(int index) { QTest::mouseClick(entry(index), Qt::LeftButton, {}, captionTap); }
};

const QList<bool> allEnabled{true, true, true, true, true};

// Whether \a text, drawn centred in \a box, stays inside it: its advance and its ink across,
// the font's ascent plus descent down.
bool fitsCentred(const QFontMetrics &metrics, const QString &text, const QRect &box)
{
    // Both widths count, since a glyph's ink can reach beyond its advance. In a box 101 wide from
    // column 5, a caption with advance 81 starts at column 5 + 20 / 2 = 15. Height is judged by
    // the font and not by the letters, so "Quit" needs as much room as "Upgrade".
    const int advance = metrics.horizontalAdvance(text);
    const QRect ink =
        metrics.boundingRect(text).translated(box.left() + (box.width() - advance) / 2, 0);
    return advance <= box.width() && ink.left() >= box.left() && ink.right() <= box.right() &&
           metrics.ascent() + metrics.descent() <= box.height();
}

// How far the platform moves a popup window from where it was put when it shows it; the
// offscreen platform gives every window a small frame.
QPoint shownPopupShift()
{
    // Measured with a popup of its own, so that an expected position can be written as the bar
    // asked for it, plus this shift. With no frame the result is (0, 0).
    QWidget probe(nullptr, Qt::Popup);
    probe.resize(20, 20);
    probe.move(100, 100);
    probe.show();
    return probe.pos() - QPoint(100, 100);
}

} // namespace

// Each test function builds its own bar, once per row of its data table, so rows do not see one
// another's items, selections or commands. The shortened hold time is the exception: it is set
// through a static function and has to be put back by the test that sets it.
class tst_BottomBarWidget : public QObject
{
    Q_OBJECT

private slots:
    void constructionBuildsTheBar();
    void commandNumbers_data();
    void commandNumbers();
    void longPressOnArrows_data();
    void longPressOnArrows();
    void arrowComesBackAfterQueuedEnable_data();
    void arrowComesBackAfterQueuedEnable();
    void wantedArrowStateChangesOnlyOnChange_data();
    void wantedArrowStateChangesOnlyOnChange();
    void arrowsShowAndHide();
    void pageLabelTexts_data();
    void pageLabelTexts();
    void labelTextStandsAsGiven_data();
    void labelTextStandsAsGiven();
    void heldCaptionButtonOpensNothingByItself_data();
    void heldCaptionButtonOpensNothingByItself();
    void setStringListRules_data();
    void setStringListRules();
    void setStringListDoesNotRedraw();
    void setStringRules_data();
    void setStringRules();
    void captionFitsItsButton_data();
    void captionFitsItsButton();
    void captionsShareOneSize_data();
    void captionsShareOneSize();
    void labelKeepsClearOfTheFaces_data();
    void labelKeepsClearOfTheFaces();
    void setEnableRules_data();
    void setEnableRules();
    void setBaseBarIdRules_data();
    void setBaseBarIdRules();
    void curBaseIdFollowsShownFloatBar();
    void floatBarSelection();
    void floatBarOpensAboveAndDimsOtherButtons();
    void floatBarWithoutEarlierClickDimsNothing();
    void floatBarForUnknownIdStaysClosed();
    void floatBarClosingRestoresAndReports_data();
    void floatBarClosingRestoresAndReports();
    void floatBarRadioModeShowsStoredSelection();
    void floatBarTakesFunctionKeysFirst();
    void functionKeyClosesFloatBarWithoutKeyFilter();
    void functionKeysTapCaptionButtons_data();
    void functionKeysTapCaptionButtons();
    void secondFunctionKeyWhileHeldIsSwallowed();
    void functionKeyOnDisabledButtonDoesNothing();
    void f9ReleaseGivesSecondCommand_data();
    void f9ReleaseGivesSecondCommand();
    void otherKeysPass();
    void keysPassWithoutCapture_data();
    void keysPassWithoutCapture();
    void captureSwitchedBackOnTakesKeysAgain();
    void closeKeyBoardAsksKeyboardToHide();
    void destroyingBarWithOpenFloatBarIsSafe();
};

// Fixes what a bar without a parent looks like before anything is set on it. Several numbers
// return in later tests: the 26 rows that take no press, the 20 and 18 point limits and the
// caption buttons' left edge at 95.
void tst_BottomBarWidget::constructionBuildsTheBar()
{
    BottomBarWidget bar;
    QCOMPARE(bar.geometry(), QRect(0, 0, 768, 64));
    QCOMPARE(bar.getCurBaseId(), 0);
    QCOMPARE(bar.getFloatBarSelectId(0), -1);

    const QList<CustomButton *> buttons = byX<CustomButton>(bar);
    QCOMPARE(buttons.size(), 5);
    // Compared as text, so even a changed space in the style sheet fails here. The top padding of
    // 26 matches the height of the "unclickRange" strip checked below.
    const QString captionStyle = QStringLiteral(
        "QPushButton {border-style: none;background-repeat: no-repeat;background-position: bottom "
        "left;background-color: transparent;padding-top: 26px;background-image: "
        "url(:/images/5button_normal.png);}QPushButton:hover {background-image: "
        "url(:/images/5button_normal.png);}QPushButton:pressed {color: white;background-image: "
        "url(:/images/5button_mousedown.png);}QPushButton:disabled {color: grey;background-image: "
        "url(:/images/5button_disable.png);}");
    // A step of 117 is a button of 111 and a gap of 6. The last button starts at 95 + 4 * 117 =
    // 563 and ends before 674, clear of the right arrow at 679.
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(buttons.at(i)->geometry(), QRect(95 + 117 * i, 1, 111, 63));
        QCOMPARE(buttons.at(i)->property("unclickRange"), QVariant(QRect(0, 0, 111, 26)));
        QCOMPARE(buttons.at(i)->font().pointSize(), 20);
        QCOMPARE(buttons.at(i)->styleSheet(), captionStyle);
        QVERIFY(buttons.at(i)->isEnabled());
        QVERIFY(buttons.at(i)->text().isEmpty());
    }

    const QList<LongPressButton *> arrows = byX<LongPressButton>(bar);
    QCOMPARE(arrows.size(), 2);
    QCOMPARE(arrows.at(0)->geometry(), QRect(6, 19, 85, 45));
    QCOMPARE(arrows.at(1)->geometry(), QRect(679, 19, 85, 45));
    const QString arrowStyle = QStringLiteral(
        "QPushButton {border-style: none;background-color: transparent;background-image: "
        "url(:/images/arrow_%1_normal.png);}QPushButton:hover {background-image: "
        "url(:/images/arrow_%1_normal.png);}QPushButton:pressed {color: white;background-image: "
        "url(:/images/arrow_%1_mousedown.png);}QPushButton:disabled {color: "
        "grey;background-image: url(:/images/arrow_%1_disable.png);}");
    // One template serves both arrows, as arg() replaces each %1 in it; the sheets may differ only
    // in the side named in the picture paths.
    QCOMPARE(arrows.at(0)->styleSheet(), arrowStyle.arg(QStringLiteral("left")));
    QCOMPARE(arrows.at(1)->styleSheet(), arrowStyle.arg(QStringLiteral("right")));
    for (LongPressButton *arrow : arrows) {
        // "myEnable" holds the state the program wants, apart from the state the button has at the
        // moment. They agree at the start and part while a click is handled.
        QCOMPARE(arrow->property("myEnable"), QVariant(true));
        QVERIFY(arrow->isEnabled());
        QVERIFY(!arrow->isHidden());
    }

    QLabel *label = bar.findChild<QLabel *>(QString(), Qt::FindDirectChildrenOnly);
    QVERIFY(label);
    QCOMPARE(label->geometry(), QRect(95, 1, 585, 24));
    // 18 points at most: as large as a line fits the label (labelKeepsClearOfTheFaces).
    QVERIFY(label->font().pointSizeF() <= 18);
    QCOMPARE(label->alignment(), Qt::AlignHCenter);
    QVERIFY(label->text().isEmpty());

    FloatBar *floatBar = bar.findChild<FloatBar *>();
    QVERIFY(floatBar);
    // As the bar's child it is found through the bar and destroyed with it, although it is placed
    // in screen coordinates when it opens.
    QCOMPARE(floatBar->parentWidget(), &bar);
    QVERIFY(floatBar->isHidden());
}

void tst_BottomBarWidget::commandNumbers_data()
{
    QTest::addColumn<int>("baseId");
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("menuId");

    // Buttons 0 to 4 are the captions, 5 and 6 the left and right arrows.
    for (int baseId : {0, 20}) {
        // Captions give the base id plus their index; the arrows skip one and give plus 6 and plus
        // 7. With base 20, caption 4 is command 24 and the left arrow 26.
        for (int i = 0; i < 5; ++i)
            QTest::addRow("base %d, caption %d", baseId, i) << baseId << i << baseId + i;
        QTest::addRow("base %d, left arrow", baseId) << baseId << 5 << baseId + 6;
        QTest::addRow("base %d, right arrow", baseId) << baseId << 6 << baseId + 7;
    }
}

void tst_BottomBarWidget::commandNumbers()
{
    QFETCH(int, baseId);
    QFETCH(int, button);
    QFETCH(int, menuId);

    Host host;
    QVERIFY(QTest::qWaitForWindowExposed(&host.window));
    // Item 20 is added in the rows for base 0 too, which shows that an item merely present does
    // not change the numbers.
    host.bar->addFloatBar(20, floatCaptions);
    host.bar->setBaseBarId(baseId);

    if (button < 5)
        host.tapCaption(button);
    else
        QTest::mouseClick(button == 5 ? host.leftArrow() : host.rightArrow(), Qt::LeftButton, {},
                          arrowTap);

    // Compares the whole list, so a tap that gave its command twice would fail as well.
    QCOMPARE(host.commands, QList<int>{menuId});
}

void tst_BottomBarWidget::longPressOnArrows_data()
{
    QTest::addColumn<bool>("left");
    QTest::addColumn<int>("menuId");

    // A hold has numbers of its own, two above those of the tap: 6 and 8 on the left, 7 and 9 on
    // the right, here with base id 0.
    QTest::addRow("left arrow") << true << 8;
    QTest::addRow("right arrow") << false << 9;
}

void tst_BottomBarWidget::longPressOnArrows()
{
    QFETCH(bool, left);
    QFETCH(int, menuId);

    Host host;
    QVERIFY(QTest::qWaitForWindowExposed(&host.window));
    LongPressButton *arrow = left ? host.leftArrow() : host.rightArrow();

    QTest::mousePress(arrow, Qt::LeftButton, {}, arrowTap);
    // The hold's command has to arrive while the arrow is still pressed; the release is sent only
    // after this wait.
    QTRY_COMPARE_WITH_TIMEOUT(host.commands, QList<int>{menuId}, holdTimeout);
    QTest::mouseRelease(arrow, Qt::LeftButton, {}, arrowTap);

    // Checked again after the release, which must not count as a tap: for the left arrow the list
    // would then read 8, 6.
    QCOMPARE(host.commands, QList<int>{menuId});
    QVERIFY(arrow->isEnabled());
}

void tst_BottomBarWidget::arrowComesBackAfterQueuedEnable_data()
{
    QTest::addColumn<bool>("left");
    QTest::addColumn<int>("menuId");
    QTest::addColumn<QString>("handler");
    QTest::addColumn<bool>("enabledAfterwards");

    for (bool left : {true, false}) {
        const char *side = left ? "left" : "right";
        const int menuId = left ? 6 : 7;
        // The wanted state starts as enabled, so a handler that does nothing and one that asks for
        // enabled both end with the arrow on. Only a request for disabled has to outlast the
        // queued enable.
        QTest::addRow("%s, handler does nothing", side) << left << menuId << "nothing" << true;
        QTest::addRow("%s, handler keeps it disabled", side)
            << left << menuId << "disable" << false;
        QTest::addRow("%s, handler asks for it enabled", side)
            << left << menuId << "enable" << true;
    }
}

void tst_BottomBarWidget::arrowComesBackAfterQueuedEnable()
{
    QFETCH(bool, left);
    QFETCH(int, menuId);
    QFETCH(QString, handler);
    QFETCH(bool, enabledAfterwards);

    Host host;
    QVERIFY(QTest::qWaitForWindowExposed(&host.window));
    LongPressButton *arrow = left ? host.leftArrow() : host.rightArrow();
    QList<bool> enabledInHandler;
    // Runs during the emission, the moment at which a program would switch the arrow. It notes the
    // state before it changes anything, so the note shows what the bar itself did.
    connect(host.bar, &BottomBarWidget::clickmenu, host.bar, [&](int) {
        enabledInHandler.append(arrow->isEnabled());
        if (handler != QLatin1String("nothing")) {
            const bool on = handler == QLatin1String("enable");
            if (left)
                host.bar->setLeftArrowBtnEnable(on);
            else
                host.bar->setRightArrowBtnEnable(on);
        }
    });

    QTest::mouseClick(arrow, Qt::LeftButton, {}, arrowTap);
    QCOMPARE(host.commands, QList<int>{menuId});
    // The bar turns the arrow off before it emits, so a slow handler cannot be tapped a second
    // time.
    QCOMPARE(enabledInHandler, QList<bool>{false});
    // The re-enable is queued: still disabled until the event loop runs.
    QVERIFY(!arrow->isEnabled());

    // Delivers the queued call. It brings the arrow back to the wanted state and not simply to
    // enabled, which is why the "disable" rows stay off.
    QCoreApplication::sendPostedEvents();
    QCOMPARE(arrow->isEnabled(), enabledAfterwards);

    if (!enabledAfterwards) {
        // The wanted state is remembered: only asking for it enabled brings it back.
        QTest::mouseClick(arrow, Qt::LeftButton, {}, arrowTap);
        // Still a single entry: the second tap met a disabled button and gave no command.
        QCOMPARE(host.commands, QList<int>{menuId});
        if (left)
            host.bar->setLeftArrowBtnEnable(true);
        else
            host.bar->setRightArrowBtnEnable(true);
        QVERIFY(arrow->isEnabled());
    }
}

void tst_BottomBarWidget::wantedArrowStateChangesOnlyOnChange_data()
{
    QTest::addColumn<bool>("left");
    QTest::addRow("left arrow") << true;
    QTest::addRow("right arrow") << false;
}

void tst_BottomBarWidget::wantedArrowStateChangesOnlyOnChange()
{
    QFETCH(bool, left);

    Host host;
    LongPressButton *arrow = left ? host.leftArrow() : host.rightArrow();
    // One helper for both sides, so that the steps below read the same for either arrow.
    auto want = [&](bool on) {
        if (left)
            host.bar->setLeftArrowBtnEnable(on);
        else
            host.bar->setRightArrowBtnEnable(on);
    };

    want(false);
    QVERIFY(!arrow->isEnabled());
    QCOMPARE(arrow->property("myEnable"), QVariant(false));

    // A second call with the same value does nothing, not even undo a change from outside.
    arrow->setEnabled(true);
    want(false);
    QVERIFY(arrow->isEnabled());

    // The remembered state is still false here, so this call counts as a change and sets the
    // property, though the arrow is already on. The lines after it repeat the check the other way
    // round: switched off from outside, the arrow stays off when true is asked for again.
    want(true);
    QVERIFY(arrow->isEnabled());
    QCOMPARE(arrow->property("myEnable"), QVariant(true));
    arrow->setEnabled(false);
    want(true);
    QVERIFY(!arrow->isEnabled());
}

void tst_BottomBarWidget::arrowsShowAndHide()
{
    Host host;
    QVERIFY(QTest::qWaitForWindowExposed(&host.window));
    // isVisible() also needs the window to be shown, so a hidden window would make the check after
    // hideArrowButton() pass for the wrong reason. This first check rules that out.
    QVERIFY(host.leftArrow()->isVisible() && host.rightArrow()->isVisible());

    host.bar->hideArrowButton();
    QVERIFY(!host.leftArrow()->isVisible() && !host.rightArrow()->isVisible());

    host.bar->showArrowButton();
    QVERIFY(host.leftArrow()->isVisible() && host.rightArrow()->isVisible());
}

void tst_BottomBarWidget::pageLabelTexts_data()
{
    QTest::addColumn<QList<int>>("pageCounts");
    QTest::addColumn<QList<int>>("percents");
    QTest::addColumn<bool>("percentLast");
    QTest::addColumn<QString>("text");

    QTest::addRow("page count 12") << QList<int>{12} << QList<int>{} << false << "- 12 -";
    // Zero alone empties the label; a negative count is written out with its sign.
    QTest::addRow("negative page count") << QList<int>{-3} << QList<int>{} << false << "- -3 -";
    QTest::addRow("page count 0 empties") << QList<int>{12, 0} << QList<int>{} << false << "";
    QTest::addRow("percent 5") << QList<int>{} << QList<int>{5} << true << "- 5% -";
    QTest::addRow("percent 0 empties") << QList<int>{} << QList<int>{5, 0} << true << "";
    // The last two rows set the same values and differ in their order alone: whichever setter is
    // called last owns the label.
    QTest::addRow("percent after page count")
        << QList<int>{12} << QList<int>{5} << true << "- 5% -";
    QTest::addRow("page count after percent")
        << QList<int>{12} << QList<int>{5} << false << "- 12 -";
}

void tst_BottomBarWidget::pageLabelTexts()
{
    QFETCH(QList<int>, pageCounts);
    QFETCH(QList<int>, percents);
    QFETCH(bool, percentLast);
    QFETCH(QString, text);

    Host host;
    auto pages = [&] {
        for (int count : pageCounts)
            host.bar->setCurPageCount(count);
    };
    auto percent = [&] {
        for (int value : percents)
            host.bar->setCurPercent(value);
    };
    // Within each group the values are set in turn as well, so {12, 0} first writes "- 12 -" and
    // then has to clear it.
    if (percentLast) {
        pages();
        percent();
    } else {
        percent();
        pages();
    }

    QCOMPARE(host.pageLabel()->text(), text);
}

void tst_BottomBarWidget::labelTextStandsAsGiven_data()
{
    QTest::addColumn<bool>("countLast");
    QTest::addColumn<QString>("text");

    QTest::addRow("text alone") << false << "Page 3 of 41";
    QTest::addRow("empty text empties") << false << "";
    QTest::addRow("page count after text") << true << "- 7 -";
}

void tst_BottomBarWidget::labelTextStandsAsGiven()
{
    QFETCH(bool, countLast);
    QFETCH(QString, text);

    Host host;
    // Gives the label a text first. It starts out empty, so without this the row with the empty
    // text would pass even if nothing were set.
    host.bar->setCurPageCount(5);
    // In the countLast row TEXT is the expected result and not the input, so another text goes in,
    // to be replaced by "- 7 -".
    host.bar->setLabelText(countLast ? QStringLiteral("Page 1 of 2") : text);
    if (countLast)
        host.bar->setCurPageCount(7);
    QCOMPARE(host.pageLabel()->text(), text);
}

void tst_BottomBarWidget::heldCaptionButtonOpensNothingByItself_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("byKey");

    QTest::addRow("the pen on button 0") << 0 << false;
    QTest::addRow("the pen on button 3") << 3 << false;
    QTest::addRow("F5 held") << 4 << true;
}

void tst_BottomBarWidget::heldCaptionButtonOpensNothingByItself()
{
    QFETCH(int, index);
    QFETCH(bool, byKey);

    // Shortens the hold to 150 ms for this test. The guard sets 0 again on every way out, also
    // when a failing check returns early; otherwise the short time would reach the tests that
    // follow.
    LongPressButton::setLongPressTimeForTesting(150);
    const auto restore = qScopeGuard([] { LongPressButton::setLongPressTimeForTesting(0); });
    Host host;
    QVERIFY(QTest::qWaitForWindowExposed(&host.window));
    host.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&host.window));
    QSignalSpy held(host.bar, &BottomBarWidget::captionHeld);
    CustomButton *button = host.button(index);
    // The function keys have consecutive values, so index 4 gives F5.
    const Qt::Key key = Qt::Key(Qt::Key_F1 + index);
    if (byKey)
        QTest::keyPress(&host.window, key);
    else
        QTest::mousePress(button, Qt::LeftButton, {}, captionTap);
    QTRY_COMPARE(held.size(), 1);
    QCOMPARE(held.first().first().toInt(), index);
    // The button has let go by the time the hold is reported, though pen or key is still down.
    // That is what keeps the later release from counting as a click.
    QVERIFY(!button->isDown());
    if (byKey)
        QTest::keyRelease(&host.window, key);
    else
        QTest::mouseRelease(button, Qt::LeftButton, {}, captionTap);
    // Key taps pass through the event loop, so a stray command might still be on its way; let it
    // arrive before checking that there is none.
    QCoreApplication::processEvents();
    QCOMPARE(host.commands, QList<int>());

    // A tap is a tap again, and gives its command alone.
    host.tapCaption(index);
    QCOMPARE(host.commands, QList<int>{index});
    QCOMPARE(held.size(), 1);
    // A press on the strip above the face is no press at all, however long.
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(10, 5));
    // Waits twice the shortened hold time for a signal that must not come. Row 5 lies in the strip
    // of 26 rows that takes no press.
    QVERIFY(!held.wait(300));
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(10, 5));
    QCOMPARE(held.size(), 1);
}

void tst_BottomBarWidget::setStringListRules_data()
{
    QTest::addColumn<int>("shownId");
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<int>("id");
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QStringList>("stored");

    const QStringList five{"1", "2", "3", "4", "5"};
    // The base item shows A to E and item 20 P to T before the call.
    QTest::addRow("five for the base item") << 0 << five << 0 << five << five;
    // Buttons change only for a list of exactly five. Four captions are stored, with the fifth
    // entry shown empty, while the buttons keep A to E.
    QTest::addRow("four for the base item") << 0 << QStringList{"1", "2", "3", "4"} << 0
                                            << baseCaptions << QStringList{"1", "2", "3", "4", ""};
    // Six captions leave the buttons alone too, and the float bar shows the first five of them.
    QTest::addRow("six for the base item")
        << 0 << QStringList{"1", "2", "3", "4", "5", "6"} << 0 << baseCaptions << five;
    // The base item's list goes to the buttons even while they stand for item 20, so they then
    // show captions of an item that is not the current one.
    QTest::addRow("five for the base item while item 20 is shown")
        << 20 << five << 0 << five << five;
    // The reverse case: a list for item 20 is stored but not put on the buttons, although item 20
    // is the one shown.
    QTest::addRow("five for the shown item 20") << 20 << five << 20 << floatCaptions << five;
    QTest::addRow("five for an unknown id") << 0 << five << 99 << baseCaptions << QStringList();
}

void tst_BottomBarWidget::setStringListRules()
{
    QFETCH(int, shownId);
    QFETCH(QStringList, list);
    QFETCH(int, id);
    QFETCH(QStringList, captions);
    QFETCH(QStringList, stored);

    Host host;
    host.bar->setStringList(baseCaptions, 0);
    host.bar->addFloatBar(20, floatCaptions);
    host.bar->setBaseBarId(shownId);

    host.bar->setStringList(list, id);

    QCOMPARE(host.captions(), captions);
    // Read after the buttons are compared, because it opens the float bar and so changes what the
    // bar shows.
    QCOMPARE(host.storedCaptions(id), stored);
}

void tst_BottomBarWidget::setStringListDoesNotRedraw()
{
    Host host;
    QVERIFY(QTest::qWaitForWindowExposed(&host.window));
    const QImage before = Pixels::grab(*host.button(0));

    host.bar->setStringList(baseCaptions, 0);
    QCOMPARE(host.button(0)->text(), QStringLiteral("A"));
    // text() already gives the new caption while the picture is still the old one. Grabbing the
    // button does not renew it, so whoever sets a list has to cause the redraw.
    QCOMPARE(Pixels::grab(*host.button(0)), before);

    // setEnable() redraws, which is how a user of the bar gets the captions seen.
    host.bar->setEnable(0, true, 0);
    QVERIFY(Pixels::grab(*host.button(0)) != before);
}

void tst_BottomBarWidget::setStringRules_data()
{
    QTest::addColumn<QStringList>("baseList");
    QTest::addColumn<int>("floatShown");
    QTest::addColumn<int>("shownId");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("id");
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QStringList>("stored");

    // Items: the base item with baseList, 7 and 30 with P to T. floatShown: the item open in
    // the float bar, or -1. entries: the float bar's texts right after the call.
    QTest::addRow("index 5") << baseCaptions << -1 << 0 << 5 << 0 << baseCaptions << QStringList()
                             << baseCaptions;
    // Positions run from 0 to 4; outside them on either side nothing changes, on the buttons or in
    // the item.
    QTest::addRow("index -1") << baseCaptions << -1 << 0 << -1 << 0 << baseCaptions << QStringList()
                              << baseCaptions;
    QTest::addRow("caption of the shown base item")
        << baseCaptions << -1 << 0 << 1 << 0 << QStringList{"A", "X", "C", "D", "E"}
        << QStringList() << QStringList{"A", "X", "C", "D", "E"};
    // The item holds just two captions, so position 2 has no place to be stored in. The button
    // still takes the "X", but reading the item back shows that position empty, and the "X" would
    // not come back from there.
    QTest::addRow("base item without that caption")
        << QStringList{"A", "B"} << -1 << 0 << 2 << 0 << QStringList{"A", "B", "X", "", ""}
        << QStringList() << QStringList{"A", "B", "", "", ""};
    // Unlike setStringList(), setString() does reach the buttons when it names the item they
    // currently show.
    QTest::addRow("caption of the shown item 30")
        << baseCaptions << -1 << 30 << 1 << 30 << QStringList{"P", "X", "R", "S", "T"}
        << QStringList() << QStringList{"P", "X", "R", "S", "T"};
    // An item open in the float bar has its entry changed at once. The buttons below belong to the
    // base item and keep their captions.
    QTest::addRow("item open in the float bar")
        << baseCaptions << 7 << 0 << 1 << 7 << baseCaptions << QStringList{"P", "X", "R", "S", "T"}
        << QStringList{"P", "X", "R", "S", "T"};
    QTest::addRow("item shown nowhere") << baseCaptions << -1 << 0 << 1 << 30 << baseCaptions
                                        << QStringList() << QStringList{"P", "X", "R", "S", "T"};
    // An unknown id can be the current base id, but it has no captions to change, so the buttons
    // keep theirs and the float bar does not open for it.
    QTest::addRow("unknown id that is the current base id")
        << baseCaptions << -1 << 99 << 1 << 99 << baseCaptions << QStringList() << QStringList();
}

void tst_BottomBarWidget::setStringRules()
{
    QFETCH(QStringList, baseList);
    QFETCH(int, floatShown);
    QFETCH(int, shownId);
    QFETCH(int, index);
    QFETCH(int, id);
    QFETCH(QStringList, captions);
    QFETCH(QStringList, entries);
    QFETCH(QStringList, stored);

    Host host;
    QVERIFY(QTest::qWaitForWindowExposed(&host.window));
    host.bar->setStringList(baseList, 0);
    host.bar->addFloatBar(7, floatCaptions);
    host.bar->addFloatBar(30, floatCaptions);
    host.bar->setBaseBarId(shownId);
    if (floatShown >= 0)
        host.bar->showFloatBar(floatShown);
    // Taken after the items are set and the float bar is open, so that a difference can only come
    // from the setString() call.
    const QImage before = Pixels::grab(*host.button(1));

    host.bar->setString(index, QStringLiteral("X"), id);

    QCOMPARE(host.captions(), captions);
    if (!entries.isEmpty())
        QCOMPARE(host.entryTexts(), entries);
    // A caption set on a button is drawn at once.
    QCOMPARE(Pixels::grab(*host.button(1)) != before, captions.at(1) == QLatin1String("X"));
    // Has to come last: it opens the float bar for this item and closes it again, which would
    // spoil the checks of the entries and of the buttons' picture.
    QCOMPARE(host.storedCaptions(id), stored);
}

void tst_BottomBarWidget::captionFitsItsButton_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("cutShort");

    QTest::addRow("Quit") << 0 << "Quit" << false;
    QTest::addRow("Install") << 1 << "Install" << false;
    QTest::addRow("Remove") << 2 << "Remove" << false;
    QTest::addRow("Update") << 3 << "Update" << false;
    QTest::addRow("Upgrade, with descenders") << 4 << "Upgrade" << false;
    QTest::addRow("long caption") << 2 << "Reconfiguring" << false;
    // The one row where even the smallest size is too wide, so the drawn text is shortened; text()
    // must still give the caption in full.
    QTest::addRow("too long for any size") << 1 << "Install every package that is offered" << true;
}

void tst_BottomBarWidget::captionFitsItsButton()
{
    QFETCH(int, position);
    QFETCH(QString, caption);
    QFETCH(bool, cutShort);

    Host host;
    host.bar->setString(position, caption, 0);
    CustomButton *button = host.button(position);
    QCOMPARE(button->text(), caption);

    // The caption's box lies in the part of the face that the 63-row button shows, and is no
    // smaller than where the tests look for captions.
    const QRect box = button->captionRect();
    // The face starts at row 26 and the button ends at row 63, which leaves 37 rows. The box has
    // to lie within them and still cover the area that the pixel checks of other tests read.
    QVERIFY(QRect(0, 26, 111, 37).contains(box));
    QVERIFY(box.contains(captionArea));

    // Measured with the font the button draws with, the caption as drawn fits the box, its
    // descenders included.
    const QFont font = button->captionFont();
    const QString drawn = button->captionText();
    // Checks the text as drawn, which for the long row is the shortened one, in the very font that
    // the button reports.
    QVERIFY2(fitsCentred(QFontMetrics(font), drawn, box), qPrintable(drawn));
    // Never larger than the bar's 20 points, and no smaller than it has to be.
    QVERIFY(font.pointSizeF() <= 20);
    if (cutShort) {
        // The shortened text ends in an ellipsis character and has fewer characters than the
        // caption, so it was cut and not merely marked.
        QVERIFY(drawn.endsWith(QChar(0x2026)));
        QVERIFY(drawn.size() < caption.size());
    } else {
        QCOMPARE(drawn, caption);
        // At 20 points nothing larger is allowed, so there is nothing to prove. Below that, one
        // point more must overflow: a caption drawn at 15 points must not fit at 16. This is the
        // only caption set, so no other one can hold the size down.
        if (font.pointSizeF() < 20) {
            QFont larger = font;
            larger.setPointSizeF(font.pointSizeF() + 1);
            QVERIFY(!fitsCentred(QFontMetrics(larger), caption, box));
        }
    }

    // Nothing of the caption reaches the face's sides, between its outline and the box.
    const QImage image = Pixels::grab(*button);
    // The caption area covers columns 5 to 105. The three columns on either side of it must show
    // the light face in these middle rows, away from the rounded ends of the picture.
    for (int y = 36; y <= 52; ++y) {
        for (int x : {2, 3, 4, 106, 107, 108})
            QVERIFY2(Pixels::isLight(image.pixel(x, y)),
                     qPrintable(QString("%1, %2").arg(x).arg(y)));
    }
}

void tst_BottomBarWidget::captionsShareOneSize_data()
{
    QTest::addColumn<QStringList>("base");
    QTest::addColumn<QStringList>("other"); // the captions of a second item; none when empty
    QTest::addColumn<QList<int>>("cut");    // the positions of captions too long for any size

    const QStringList commands{"Quit", "Install", "Remove", "Update", "Upgrade"};
    QTest::addRow("the package manager's commands") << commands << QStringList{} << QList<int>{};
    QTest::addRow("short captions")
        << QStringList{"A", "B", "C", "D", "E"} << QStringList{} << QList<int>{};
    // "Reconfigure" belongs to item 20, which the buttons never show in this test, yet it limits
    // their size. That way captions keep one size when the bar switches between items.
    QTest::addRow("a longer caption in another item")
        << commands << QStringList{"Quit", "Reconfigure", "Remove", "Update", "Upgrade"}
        << QList<int>{};
    // A caption that has to be cut anyway is left out of the common size; otherwise it would
    // shrink the four that fit.
    QTest::addRow("one caption too long for any size")
        << QStringList{"Quit", "Install every package that is offered", "Remove", "Update",
                       "Upgrade"}
        << QStringList{} << QList<int>{1};
}

void tst_BottomBarWidget::captionsShareOneSize()
{
    QFETCH(QStringList, base);
    QFETCH(QStringList, other);
    QFETCH(QList<int>, cut);

    Host host;
    host.bar->setStringList(base, 0);
    if (!other.isEmpty())
        host.bar->addFloatBar(20, other);
    // Drawn as a user of the bar has them drawn.
    for (int i = 0; i < 5; ++i)
        host.bar->setEnable(i, true, 0);

    // Every caption of every item, at its position, measured as the buttons measure.
    QList<QPair<int, QString>> captions;
    // Collects the captions that decide the size. CUT names positions and not items, which is
    // clear enough because the row that uses it has no second item.
    for (const QStringList &item : {base, other}) {
        for (int i = 0; i < item.size(); ++i) {
            if (!cut.contains(i))
                captions << qMakePair(i, item.at(i));
        }
    }
    // Button 0 is the reference for the others, so a row must not list position 0 among those cut.
    const QFont font = host.button(0)->captionFont();
    QVERIFY(font.pointSizeF() <= 20);
    for (int i = 0; i < 5; ++i) {
        CustomButton *button = host.button(i);
        // Compares two truths: the drawn text equals the caption exactly when the position is not
        // listed as cut, so both a needless cut and a missing one fail.
        QCOMPARE(button->captionText() == button->text(), !cut.contains(i));
        if (!cut.contains(i))
            QCOMPARE(button->captionFont(), font);
    }
    // The second item's captions are not on the buttons, so they are measured here against the box
    // of the button at their position.
    for (const auto &[position, caption] : captions)
        QVERIFY2(fitsCentred(QFontMetrics(font), caption, host.button(position)->captionRect()),
                 qPrintable(caption));
    // The largest such size: half a point more and some caption no longer fits.
    if (font.pointSizeF() < 20) {
        QFont larger = font;
        larger.setPointSizeF(font.pointSizeF() + 0.5);
        bool allFit = true;
        // One caption that overflows is enough. If the shared size is 15 points, at least one
        // caption must fail at 15.5; the others may still have room to spare.
        for (const auto &[position, caption] : captions)
            allFit = allFit && fitsCentred(QFontMetrics(larger), caption,
                                           host.button(position)->captionRect());
        QVERIFY(!allFit);
    }
}

void tst_BottomBarWidget::labelKeepsClearOfTheFaces_data()
{
    QTest::addColumn<QString>("text");

    QTest::addRow("page") << "Page 1 of 21";
    QTest::addRow("page and upgrades") << "Page 12 of 41 \u00b7 2 upgrades available";
    QTest::addRow("upgrades alone") << "1 upgrade available";
    QTest::addRow("descenders and accents") << "\u00c9pg jqy \u00c5g";
    QTest::addRow("page count") << "- 5 -";
    // Wider than the label at its largest font, so here width and not height sets the size.
    QTest::addRow("too wide for the label at 18 points")
        << "Page 1234 of 5678 \u00b7 1234 upgrades available \u00b7 and a little more";
}

void tst_BottomBarWidget::labelKeepsClearOfTheFaces()
{
    QFETCH(QString, text);

    Host host;
    host.bar->setStringList({"Quit", "Install", "Remove", "Update", "Upgrade"}, 0);
    host.bar->setLabelText(text);
    QLabel *label = host.pageLabel();
    QCOMPARE(label->text(), text);

    // Where the faces begin: the buttons' first row of the face picture that is not clear.
    const QImage face(QStringLiteral(":/images/5button_normal.png"));
    int faceRow = 0;
    // Walks down the picture until a row holds a pixel that is not fully transparent; the inner
    // loop stops at the first such pixel. With two clear rows faceRow ends at 2.
    while (faceRow < face.height()) {
        bool clear = true;
        for (int x = 0; x < face.width() && clear; ++x)
            clear = qAlpha(face.pixel(x, faceRow)) == 0;
        if (!clear)
            break;
        ++faceRow;
    }
    // In the bar's coordinates: the button's own top, the 26 rows above the face and the clear
    // rows of the picture. With the button at row 1 and two clear rows this is 29.
    const int faceTop = host.button(0)->y() + 26 + faceRow;

    // The label lays its one line out from its top, in its font: ascent, baseline, descent.
    const QFontMetrics metrics(label->font(), label);
    // Moved from the label's own coordinates to the bar's, so that it can be compared with
    // faceTop.
    const QRect room = label->contentsRect().translated(label->pos());
    const int baseline = room.top() + metrics.ascent();
    QVERIFY(label->font().pointSizeF() <= 18);
    // bottom() is the last row inside the rectangle, hence the 1. If the room is rows 1 to 24,
    // ascent and descent may take 24 together: 1 + 24 <= 24 + 1.
    QVERIFY2(baseline + metrics.descent() <= room.bottom() + 1,
             qPrintable(label->font().toString()));
    QVERIFY(room.bottom() < faceTop);
    // Its ink too, descenders and all, and across.
    const QRect ink = metrics.boundingRect(text).translated(0, baseline);
    // The font's descent bounds ordinary letters, but the ink is what would touch a face, so it is
    // checked by itself.
    QVERIFY2(ink.bottom() < faceTop, qPrintable(QString::number(ink.bottom())));
    QVERIFY(metrics.horizontalAdvance(text) <= room.width());
    // No larger size would do, unless the label is at its largest.
    if (label->font().pointSizeF() < 18) {
        QFont larger = label->font();
        larger.setPointSizeF(larger.pointSizeF() + 0.5);
        const QFontMetrics more(larger, label);
        // The size may be limited by either direction, so one overflow is enough: most texts here
        // are short and meet the height first, the long one the width.
        QVERIFY(more.ascent() + more.descent() > room.height() ||
                more.horizontalAdvance(text) > room.width());
    }
}

void tst_BottomBarWidget::setEnableRules_data()
{
    QTest::addColumn<int>("shownId");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("id");
    QTest::addColumn<QList<bool>>("buttons");
    QTest::addColumn<int>("itemId");
    QTest::addColumn<QList<bool>>("itemFlags");

    // Items: the base item with A to E, item 20 with P to T. itemFlags: the flags that
    // itemId then holds.
    const QList<bool> fourOff{true, true, true, false, true};
    QTest::addRow("base item while it is shown") << 0 << 3 << 0 << fourOff << 0 << fourOff;
    // Switching the base item reaches the buttons even while item 20 is on them. Item 20's own
    // flags must stay as they were.
    QTest::addRow("base item while item 20 is shown")
        << 20 << 3 << 0 << fourOff << 20 << allEnabled;
    // Here the change stays in the item: the buttons stand for the base item and remain enabled.
    QTest::addRow("item 20 while the base item is shown")
        << 0 << 3 << 20 << allEnabled << 20 << fourOff;
    QTest::addRow("item 20 while it is shown") << 20 << 3 << 20 << fourOff << 20 << fourOff;
    QTest::addRow("index 5") << 0 << 5 << 0 << allEnabled << 0 << allEnabled;
    QTest::addRow("index -1") << 0 << -1 << 0 << allEnabled << 0 << allEnabled;
    // With an id that no item has, the button is still switched, because the id equals the current
    // base id. No flag is stored, so the base item keeps all five enabled.
    QTest::addRow("unknown id that is the current base id")
        << 99 << 3 << 99 << fourOff << 0 << allEnabled;
}

void tst_BottomBarWidget::setEnableRules()
{
    QFETCH(int, shownId);
    QFETCH(int, index);
    QFETCH(int, id);
    QFETCH(QList<bool>, buttons);
    QFETCH(int, itemId);
    QFETCH(QList<bool>, itemFlags);

    Host host;
    QVERIFY(QTest::qWaitForWindowExposed(&host.window));
    host.bar->setStringList(baseCaptions, 0);
    host.bar->addFloatBar(20, floatCaptions);
    host.bar->setBaseBarId(shownId);

    host.bar->setEnable(index, false, id);

    QCOMPARE(host.enabledButtons(), buttons);
    // The switched button is redrawn at once, with its grey caption.
    QCOMPARE(Pixels::darkest(Pixels::grab(*host.button(3)), captionArea), buttons.at(3) ? 0 : 128);
    // Which item is read back depends on the row: itemId names the item whose flags matter, not
    // necessarily the one that was switched.
    QCOMPARE(host.storedFlags(itemId), itemFlags);
}

void tst_BottomBarWidget::setBaseBarIdRules_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QList<bool>>("enabled");
    QTest::addColumn<int>("menuId");

    // The base item shows A to E with button 4 disabled. Item 30 holds three captions with
    // its button 1 disabled, item 40 six captions.
    QTest::addRow("item with three captions") << 30 << QStringList{"X", "Y", "Z", "D", "E"}
                                              << QList<bool>{true, false, true, true, false} << 32;
    // The sixth caption has no button. Button 4 comes back on, since item 40's own flags replace
    // those of the base item. The last column is the command of caption 2: 40 + 2.
    QTest::addRow("item with six captions")
        << 40 << QStringList{"1", "2", "3", "4", "5"} << allEnabled << 42;
    // For an unknown id captions and flags stay, but the base id changes all the same, so the tap
    // on caption 2 gives 99 + 2.
    QTest::addRow("unknown id") << 99 << baseCaptions << QList<bool>{true, true, true, true, false}
                                << 101;
    QTest::addRow("the base item")
        << 0 << baseCaptions << QList<bool>{true, true, true, true, false} << 2;
}

void tst_BottomBarWidget::setBaseBarIdRules()
{
    QFETCH(int, id);
    QFETCH(QStringList, captions);
    QFETCH(QList<bool>, enabled);
    QFETCH(int, menuId);

    Host host;
    QVERIFY(QTest::qWaitForWindowExposed(&host.window));
    host.bar->setStringList(baseCaptions, 0);
    host.bar->setEnable(4, false, 0);
    // Holds three captions, so switching to it replaces three buttons. Buttons 3 and 4 keep the
    // base item's D and E, and button 4 stays disabled.
    host.bar->addFloatBar(30, {"X", "Y", "Z"});
    host.bar->setEnable(1, false, 30);
    host.bar->addFloatBar(40, {"1", "2", "3", "4", "5", "6"});

    host.bar->setBaseBarId(id);

    QCOMPARE(host.captions(), captions);
    QCOMPARE(host.enabledButtons(), enabled);
    QCOMPARE(host.bar->getCurBaseId(), id);
    // Caption 2 is enabled in every row, so the tap has to give a command each time.
    host.tapCaption(2);
    QCOMPARE(host.commands, QList<int>{menuId});
}

void tst_BottomBarWidget::curBaseIdFollowsShownFloatBar()
{
    Host host;
    QVERIFY(QTest::qWaitForWindowExposed(&host.window));
    host.bar->addFloatBar(7, floatCaptions);
    // Names an id without an item, which is enough: the getter returns what was set.
    host.bar->setBaseBarId(20);
    QCOMPARE(host.bar->getCurBaseId(), 20);

    host.bar->showFloatBar(7);
    QCOMPARE(host.bar->getCurBaseId(), 7);

    host.bar->hideFloatBar();
    // The float bar's id covers the base id only while it is open; closing uncovers the 20 set
    // before.
    QCOMPARE(host.bar->getCurBaseId(), 20);
}

void tst_BottomBarWidget::floatBarSelection()
{
    Host host;
    // -1 stands both for an id without an item and for an item with nothing selected, so a caller
    // cannot tell the two apart by it.
    QCOMPARE(host.bar->getFloatBarSelectId(7), -1);
    host.bar->addFloatBar(7, floatCaptions);
    QCOMPARE(host.bar->getFloatBarSelectId(7), -1);

    // Every item of the id takes the selection; the first one answers.
    host.bar->addFloatBar(7, baseCaptions);
    host.bar->setFloatBarSelectId(3, 7);
    QCOMPARE(host.bar->getFloatBarSelectId(7), 3);
    QCOMPARE(host.bar->getFloatBarSelectId(0), -1);
}

void tst_BottomBarWidget::floatBarOpensAboveAndDimsOtherButtons()
{
    Host host;
    QVERIFY(QTest::qWaitForWindowExposed(&host.window));
    host.bar->setStringList(baseCaptions, 0);
    host.bar->addFloatBar(7, floatCaptions);
    host.bar->setEnable(4, false, 7);
    // The bar remembers the caption tapped last and leaves that one undimmed when a float bar
    // opens.
    host.tapCaption(2);
    const QPoint shift = shownPopupShift();

    host.bar->showFloatBar(7);

    FloatBar *floatBar = host.floatBar();
    QVERIFY(floatBar->isVisible());
    // The float bar lines up with the first caption button and starts 51 rows above the bar. As it
    // is 84 high, it also covers the bar's top 33 rows.
    QCOMPARE(floatBar->pos(), QPoint(95, host.bar->mapToGlobal(QPoint(0, 0)).y() - 51) + shift);
    QCOMPARE(floatBar->size(), QSize(579, 84));
    QCOMPARE(host.entryTexts(), floatCaptions);
    QCOMPARE(host.enabledEntries(), QList<bool>({true, true, true, true, false}));
    for (int i = 0; i < 5; ++i) {
        // The dimmed grey of 108 is not the grey of a disabled caption, which is drawn at 128, so
        // the pixel check below tells the two states apart.
        const QColor colour = i == 2 ? QColor(0, 0, 0) : QColor(108, 108, 108);
        QCOMPARE(host.button(i)->getTextColor(), colour);
        QCOMPARE(Pixels::darkest(Pixels::grab(*host.button(i)), captionArea), qGray(colour.rgb()));
    }
}

void tst_BottomBarWidget::floatBarWithoutEarlierClickDimsNothing()
{
    Host host;
    host.bar->addFloatBar(7, floatCaptions);
    // No caption was tapped before, so there is no button to set apart, and all five stay black.
    host.bar->showFloatBar(7);

    QVERIFY(host.floatBar()->isVisible());
    for (int i = 0; i < 5; ++i)
        QCOMPARE(host.button(i)->getTextColor(), QColor(0, 0, 0));
}

void tst_BottomBarWidget::floatBarForUnknownIdStaysClosed()
{
    Host host;
    QVERIFY(QTest::qWaitForWindowExposed(&host.window));
    // Without this tap nothing would be dimmed even for a known item, and the colour check at the
    // end would prove nothing.
    host.tapCaption(1);
    // Drops the tap's own command, so that the log shows only what showFloatBar() causes.
    host.commands.clear();

    host.bar->showFloatBar(7);

    // Placed, but not shown, and nothing dimmed.
    QCOMPARE(host.floatBar()->pos(), QPoint(95, host.bar->mapToGlobal(QPoint(0, 0)).y() - 51));
    // The position checked before this carries no popup shift, because the window was moved but
    // not shown by the platform.
    QVERIFY(host.floatBar()->isHidden());
    QCOMPARE(host.button(0)->getTextColor(), QColor(0, 0, 0));
    QCOMPARE(host.commands, QList<int>());
}

void tst_BottomBarWidget::floatBarClosingRestoresAndReports_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QList<int>>("commands");
    QTest::addColumn<int>("selectId");

    // Item 7 comes with entry 2 selected.
    QTest::addRow("tap on entry 3") << "entry 3" << QList<int>{17, 10} << 3;
    // Closing reports the id plus 10 and comes first, then the entry gives the id plus its index:
    // 17 and 7. Entry 0 does not become the selection, which stays at 2, whereas a tap on entry 3
    // is stored.
    QTest::addRow("tap on entry 0") << "entry 0" << QList<int>{17, 7} << 2;
    // Closed without a choice, from the program or by a press elsewhere, the float bar gives the
    // closing command alone and the selection stays.
    QTest::addRow("hideFloatBar") << "hideFloatBar" << QList<int>{17} << 2;
    QTest::addRow("press outside") << "press outside" << QList<int>{17} << 2;
}

void tst_BottomBarWidget::floatBarClosingRestoresAndReports()
{
    QFETCH(QString, how);
    QFETCH(QList<int>, commands);
    QFETCH(int, selectId);

    Host host;
    QVERIFY(QTest::qWaitForWindowExposed(&host.window));
    host.bar->setStringList(baseCaptions, 0);
    host.bar->addFloatBar(7, floatCaptions);
    host.bar->setFloatBarSelectId(2, 7);
    // Tapped so that the other four captions are dimmed on opening, which gives the last loop
    // something to see restored.
    host.tapCaption(4);
    host.commands.clear();
    host.bar->showFloatBar(7);
    // The press outside goes through the window system, so the popup has to be on screen before
    // any input is sent.
    QVERIFY(QTest::qWaitForWindowExposed(host.floatBar()));

    if (how == QLatin1String("entry 3"))
        host.tapEntry(3);
    else if (how == QLatin1String("entry 0"))
        host.tapEntry(0);
    else if (how == QLatin1String("hideFloatBar"))
        host.bar->hideFloatBar();
    else {
        // Through the window system, as a pen press on the window below the popup.
        QTest::mousePress(host.window.windowHandle(), Qt::LeftButton, {}, QPoint(700, 100));
        QTest::mouseRelease(host.window.windowHandle(), Qt::LeftButton, {}, QPoint(700, 100));
    }

    QTRY_VERIFY(host.floatBar()->isHidden());
    QCOMPARE(host.commands, commands);
    QCOMPARE(host.bar->getFloatBarSelectId(7), selectId);
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(host.button(i)->getTextColor(), QColor(0, 0, 0));
        // The colour alone could be right while the old picture is still drawn, so the pixels are
        // compared too.
        QCOMPARE(Pixels::darkest(Pixels::grab(*host.button(i)), captionArea), 0);
    }
}

void tst_BottomBarWidget::floatBarRadioModeShowsStoredSelection()
{
    Host host;
    QVERIFY(QTest::qWaitForWindowExposed(&host.window));
    host.bar->addFloatBar(20, floatCaptions);
    // Radio mode only decides whether the entries show the selection as a mark; the selection
    // itself is stored in the item either way, as the closing test shows without it.
    host.bar->setFloatBarRadioState(true);
    host.bar->setFloatBarSelectId(3, 20);
    auto flags = [&host] {
        QList<bool> checked;
        for (const CustomRadioButton *entry : byX<CustomRadioButton>(*host.floatBar()))
            checked.append(entry->getMyCheck());
        return checked;
    };

    host.bar->showFloatBar(20);
    QCOMPARE(flags(), QList<bool>({false, false, false, true, false}));
    // The tap both stores entry 1 and closes the float bar, so it has to be opened again to see
    // the mark move.
    host.tapEntry(1);
    QCOMPARE(host.bar->getFloatBarSelectId(20), 1);

    host.bar->showFloatBar(20);
    QCOMPARE(flags(), QList<bool>({false, true, false, false, false}));

    host.bar->setFloatBarRadioState(false);
    // Switching the mode off clears the marks at once, while the float bar is still open.
    QCOMPARE(flags(), QList<bool>({false, false, false, false, false}));
}

void tst_BottomBarWidget::floatBarTakesFunctionKeysFirst()
{
    Host host;
    QVERIFY(QTest::qWaitForWindowExposed(&host.window));
    host.bar->addFloatBar(20, floatCaptions);
    host.bar->showFloatBar(20);

    // F3 stands for entry 2 here. The key goes to the window, as it would in use, and is caught on
    // the way.
    QTest::keyPress(&host.window, Qt::Key_F3);
    QTest::keyRelease(&host.window, Qt::Key_F3);

    // Entry 2 of item 20, after the closing; caption button 2 is not tapped.
    QTRY_COMPARE(host.commands, QList<int>({30, 22}));
    // Neither press nor release reached the window, so the float bar takes both halves of the key.
    QCOMPARE(host.window.keys, QStringList());

    // Closed again, the bar's own key capture acts.
    QTest::keyPress(&host.window, Qt::Key_F1);
    QTest::keyRelease(&host.window, Qt::Key_F1);
    // The third command, 0, is caption 0 of the base item: with the float bar gone, F1 means the
    // bar's button again and not entry 0, which would be 20.
    QTRY_COMPARE(host.commands, QList<int>({30, 22, 0}));
}

void tst_BottomBarWidget::functionKeyClosesFloatBarWithoutKeyFilter()
{
    Host host;
    QVERIFY(QTest::qWaitForWindowExposed(&host.window));
    host.bar->addFloatBar(20, floatCaptions);
    // Opened while capture is off, the float bar installs no key filter of its own.
    host.bar->setCaptureEvent(false);
    // The order matters: capture has to be off at this moment and on again before the key. Then
    // the bar's filter is the one that sees F2 while the float bar is open.
    host.bar->showFloatBar(20);
    host.bar->setCaptureEvent(true);

    QTest::keyPress(&host.window, Qt::Key_F2);
    // Compared without waiting, so the press itself closes the float bar and reports 20 + 10,
    // before any event is processed.
    QVERIFY(host.floatBar()->isHidden());
    QCOMPARE(host.commands, QList<int>{30});

    QTest::keyRelease(&host.window, Qt::Key_F2);
    // The same key then goes on to tap caption button 1. The float bar is closed by now, so the
    // command counts from base 0: 1, not 21.
    QTRY_COMPARE(host.commands, QList<int>({30, 1}));
}

void tst_BottomBarWidget::functionKeysTapCaptionButtons_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("button");

    QTest::addRow("F1") << int(Qt::Key_F1) << 0;
    QTest::addRow("F2") << int(Qt::Key_F2) << 1;
    QTest::addRow("F3") << int(Qt::Key_F3) << 2;
    QTest::addRow("F4") << int(Qt::Key_F4) << 3;
    QTest::addRow("F5") << int(Qt::Key_F5) << 4;
}

void tst_BottomBarWidget::functionKeysTapCaptionButtons()
{
    QFETCH(int, key);
    QFETCH(int, button);

    Host host;
    QVERIFY(QTest::qWaitForWindowExposed(&host.window));
    // No item has this id, but the commands count from it all the same, so F1 to F5 give 20 to 24.
    host.bar->setBaseBarId(20);

    QTest::keyPress(&host.window, Qt::Key(key));
    // Posted: the button goes down from the event loop, with its press animation.
    QVERIFY(!host.button(button)->isDown());
    QTRY_VERIFY(host.button(button)->isDown());
    // White is the pressed colour. Checked before the release, since the button shows it only
    // while it is down.
    QCOMPARE(host.button(button)->getTextColor(), QColor(255, 255, 255));
    QTest::keyRelease(&host.window, Qt::Key(key));

    // The command comes through the event loop after the release, so it is waited for.
    QTRY_COMPARE(host.commands, QList<int>{20 + button});
    QVERIFY(!host.button(button)->isDown());
    QCOMPARE(host.window.keys, QStringList());
}

void tst_BottomBarWidget::secondFunctionKeyWhileHeldIsSwallowed()
{
    Host host;
    QVERIFY(QTest::qWaitForWindowExposed(&host.window));

    QTest::keyPress(&host.window, Qt::Key_F2);
    QTest::keyPress(&host.window, Qt::Key_F3);
    // Runs whatever the two presses have posted. If F3 had been accepted, button 2 would be down
    // after this.
    QCoreApplication::sendPostedEvents();
    QVERIFY(!host.button(2)->isDown());
    QTest::keyRelease(&host.window, Qt::Key_F2);
    QTest::keyRelease(&host.window, Qt::Key_F3);
    // One command for two keys: F2's button gives it, and F3 leaves no trace, neither here nor in
    // the window's keys.
    QTRY_COMPARE(host.commands, QList<int>{1});

    // Every release ends the hold: the next key taps again.
    QTest::keyClick(&host.window, Qt::Key_F4);
    QTRY_COMPARE(host.commands, QList<int>({1, 3}));
    QCOMPARE(host.window.keys, QStringList());
}

void tst_BottomBarWidget::functionKeyOnDisabledButtonDoesNothing()
{
    Host host;
    QVERIFY(QTest::qWaitForWindowExposed(&host.window));
    host.bar->setEnable(2, false, 0);

    QTest::keyClick(&host.window, Qt::Key_F3);
    QCoreApplication::sendPostedEvents();

    // Flushed first, so a tap still under way would show up here.
    QCOMPARE(host.commands, QList<int>());
    // The key is taken although its button is disabled; it does not fall through to the window.
    QCOMPARE(host.window.keys, QStringList());
}

void tst_BottomBarWidget::f9ReleaseGivesSecondCommand_data()
{
    QTest::addColumn<int>("baseId");
    QTest::addColumn<bool>("button1Enabled");
    QTest::addColumn<bool>("floatBarShown");
    QTest::addColumn<QList<int>>("commands");

    QTest::addRow("base 0") << 0 << true << false << QList<int>{1};
    QTest::addRow("base 20") << 20 << true << false << QList<int>{21};
    // F9 follows the state of caption button 1, the button whose command it gives: with that one
    // disabled the release does nothing.
    QTest::addRow("caption button 1 disabled") << 0 << false << false << QList<int>();
    // An open float bar holds the command back too, and F9 does not close it, unlike F2 in the
    // test further up.
    QTest::addRow("float bar shown") << 0 << true << true << QList<int>();
}

void tst_BottomBarWidget::f9ReleaseGivesSecondCommand()
{
    QFETCH(int, baseId);
    QFETCH(bool, button1Enabled);
    QFETCH(bool, floatBarShown);
    QFETCH(QList<int>, commands);

    Host host;
    QVERIFY(QTest::qWaitForWindowExposed(&host.window));
    host.bar->addFloatBar(40, floatCaptions);
    host.bar->setBaseBarId(baseId);
    // With base 20 there is no item to store the flag in, but the button is switched because 20 is
    // the current base id.
    host.bar->setEnable(1, button1Enabled, baseId);
    if (floatBarShown)
        host.bar->showFloatBar(40);

    QTest::keyPress(&host.window, Qt::Key_F9);
    // Nothing on the press: the command belongs to the release.
    QCOMPARE(host.commands, QList<int>());
    QTest::keyRelease(&host.window, Qt::Key_F9);

    // Compared at once, without a wait: F9 gives its command directly, while F1 to F5 go through
    // posted presses.
    QCOMPARE(host.commands, commands);
    // The press is passed on, the release always taken.
    QCOMPARE(host.window.keys, QStringList{"press F9"});
    QCOMPARE(host.floatBar()->isVisible(), floatBarShown);
}

void tst_BottomBarWidget::otherKeysPass()
{
    Host host;
    QVERIFY(QTest::qWaitForWindowExposed(&host.window));

    for (Qt::Key key : {Qt::Key_F6, Qt::Key_F7, Qt::Key_F8, Qt::Key_Escape, Qt::Key_A})
        QTest::keyClick(&host.window, key);
    // Gives a wrongly posted tap the chance to arrive, so that the empty command list below means
    // something.
    QCoreApplication::sendPostedEvents();

    QCOMPARE(host.window.keys,
             QStringList({"press F6", "release F6", "press F7", "release F7", "press F8",
                          "release F8", "press Esc", "release Esc", "press A", "release A"}));
    QCOMPARE(host.commands, QList<int>());
}

void tst_BottomBarWidget::keysPassWithoutCapture_data()
{
    QTest::addColumn<bool>("captureOff");
    QTest::addColumn<bool>("parentHidden");

    // Two separate reasons for the filter to stand aside: switched off by the program, or the
    // window that holds the bar is not visible.
    QTest::addRow("capture off") << true << false;
    QTest::addRow("parent window hidden") << false << true;
}

void tst_BottomBarWidget::keysPassWithoutCapture()
{
    QFETCH(bool, captureOff);
    QFETCH(bool, parentHidden);

    Host host;
    QVERIFY(QTest::qWaitForWindowExposed(&host.window));
    if (captureOff)
        host.bar->setCaptureEvent(false);
    if (parentHidden)
        host.window.hide();

    QStringList expected;
    // The keys that the bar otherwise takes, each expected in full, press and release. F9 is among
    // them because its release is swallowed while capture is on.
    for (Qt::Key key : {Qt::Key_F1, Qt::Key_F2, Qt::Key_F3, Qt::Key_F4, Qt::Key_F5, Qt::Key_F9}) {
        QTest::keyClick(&host.window, key);
        // Named the way KeyRecorder names keys, so that the two lists can be compared as text.
        const QString name = QKeySequence(key).toString();
        expected << QStringLiteral("press ") + name << QStringLiteral("release ") + name;
    }
    QCoreApplication::sendPostedEvents();

    QCOMPARE(host.window.keys, expected);
    QCOMPARE(host.commands, QList<int>());
}

void tst_BottomBarWidget::captureSwitchedBackOnTakesKeysAgain()
{
    Host host;
    QVERIFY(QTest::qWaitForWindowExposed(&host.window));
    host.bar->setCaptureEvent(false);
    host.bar->setCaptureEvent(true);
    // Switched on twice on purpose: one F5 must still give a single 4 and not two.
    host.bar->setCaptureEvent(true);

    QTest::keyClick(&host.window, Qt::Key_F5);
    QTRY_COMPARE(host.commands, QList<int>{4});
    QTest::keyClick(&host.window, Qt::Key_F9);
    QCOMPARE(host.commands, QList<int>({4, 1}));
    // F5 is absent and F9 left just its press, so the keys are treated as if capture had never
    // been off.
    QCOMPARE(host.window.keys, QStringList{"press F9"});
}

void tst_BottomBarWidget::closeKeyBoardAsksKeyboardToHide()
{
    WireTap tap;
    // Listening starts before the slot is called, since a message sent earlier would be missed.
    QVERIFY2(tap.listen(), "needs a session bus: run under dbus-run-session");
    Host host;

    // Nothing in the bar is connected to the slot; users reach it by name.
    QVERIFY(QMetaObject::invokeMethod(host.bar, "closeKeyBoard"));

    // Brings in what is still on its way, so that the counts below are complete.
    QVERIFY(tap.sync());
    QCOMPARE(tap.messagesOn(QStringLiteral("keyboardchannel")), QStringList{"hide"});
    // One message in all, on whatever channel, so nothing else was sent along with "hide".
    QCOMPARE(tap.heard.size(), 1);
    QVERIFY(tap.heard.first().data.isEmpty());
}

void tst_BottomBarWidget::destroyingBarWithOpenFloatBarIsSafe()
{
    // Built without Host, whose pointer to the bar would be left dangling by the delete further
    // down.
    KeyRecorder window;
    window.resize(768, 300);
    auto *bar = new BottomBarWidget(&window);
    bar->addFloatBar(20, floatCaptions);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    bar->showFloatBar(20);

    // Deleted while the float bar is open, when both the bar's own filter and the float bar's may
    // be in place. The window outlives the bar and serves to look for leftovers.
    delete bar;

    // Neither filter is left behind to act on keys.
    QTest::keyClick(&window, Qt::Key_F1);
    QCoreApplication::sendPostedEvents();
    // Both halves of F1 reach the window. A filter still at work would have taken them.
    QCOMPARE(window.keys, QStringList({"press F1", "release F1"}));
}

// The tests use widgets and therefore need the application object that this main creates.
QTEST_MAIN(tst_BottomBarWidget)
#include "tst_bottombarwidget.moc"
