/*
 * Tests the float bar, a popup with a row of five entries, through its layout, its signals, its
 * selection flags and the F-keys it takes while shown. Most tests use Host, whose log keeps the
 * order of hideSignal() and clickButtonID(), and whose window records the keys that get past the
 * bar. Taps on an entry act at once, but a tap made by an F-key is posted, so those tests must let
 * the event loop run before they check. Indexes count entries from the left, while reported ids
 * add the base id to them.
 */
#include "keyrecorder.h"
#include "wiretap.h"

#include <customradiobutton.h>
#include <floatbar.h>

#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

using QuilletToolBar::FloatBar;

namespace {

const QPoint tapPos(10, 30);
const QStringList texts{"Zero", "One", "Two", "Three", "Four"};

// Sorting by x makes an index mean a position from the left, whatever order the children were
// created in. Only direct children count, so widgets nested inside an entry stay out. The pointers
// remain owned by the parent.
template <typename T> QList<T *> byX(const QWidget &parent)
{
    QList<T *> children = parent.findChildren<T *>(QString(), Qt::FindDirectChildrenOnly);
    std::sort(children.begin(), children.end(),
              [](const QWidget *a, const QWidget *b) { return a->x() < b->x(); });
    return children;
}

// One flag per entry from left to right, so {false, false, true, false, false} means that entry 2
// is checked.
QList<bool> checkFlags(const FloatBar &bar)
{
    QList<bool> flags;
    for (const CustomRadioButton *entry : byX<CustomRadioButton>(bar))
        flags.append(entry->getMyCheck());
    return flags;
}

// A shown window that owns the float bar, and the log of the bar's signals in order.
struct Host
{
    KeyRecorder window;
    FloatBar *bar;
    QStringList log;

    Host()
    {
        window.setGeometry(0, 0, 700, 400);
        bar = new FloatBar(&window);
        // With base id 20, entry 0 reports 20 and entry 4 reports 24. The bar stays hidden until a
        // test calls toShow().
        bar->setBaseItem(20, texts);
        bar->move(60, 200);
        // The selection is read while the signal is being delivered, so the log shows whether it
        // had already changed by then.
        QObject::connect(bar, &FloatBar::hideSignal, bar, [this] {
            log.append(QStringLiteral("hide, selection %1").arg(bar->getSelectId()));
        });
        QObject::connect(bar, &FloatBar::clickButtonID, bar,
                         [this](int id) { log.append(QStringLiteral("click %1").arg(id)); });
        window.show();
    }

    // Looked up afresh on each call. An index outside the row gives a null pointer.
    CustomRadioButton *entry(int index) { return byX<CustomRadioButton>(*bar).value(index); }
};

} // namespace

class tst_FloatBar : public QObject
{
    Q_OBJECT

private slots:
    void layout();
    void entryTapHidesThenReports_data();
    void entryTapHidesThenReports();
    void functionKeysTapEntriesWhileShown_data();
    void functionKeysTapEntriesWhileShown();
    void functionKeysPassWithoutActiveFilter_data();
    void functionKeysPassWithoutActiveFilter();
    void otherKeysPassWhileShown();
    void radioModeFlagsSelectedEntry_data();
    void radioModeFlagsSelectedEntry();
    void tapInRadioModeMovesCheck();
    void pressOutsideClosesWithHideSignalOnly();
    void everyHideOfShownBarSignalsOnce();
};

void tst_FloatBar::layout()
{
    Host host;
    QCOMPARE(host.bar->size(), QSize(579, 84));
    QCOMPARE(host.bar->windowType(), Qt::Popup);
    QVERIFY(host.bar->isHidden());

    const QList<CustomRadioButton *> entries = byX<CustomRadioButton>(*host.bar);
    QCOMPARE(entries.size(), 5);
    for (int i = 0; i < 5; ++i) {
        // Entries are 114 wide but start every 117 pixels, which leaves a gap of three: entry 0
        // ends at column 113 and entry 1 starts at 117.
        QCOMPARE(entries.at(i)->geometry(), QRect(117 * i, 1, 114, 83));
        QCOMPARE(entries.at(i)->font().pointSize(), 20);
        QCOMPARE(entries.at(i)->text(), texts.at(i));
    }
    // The background starts at x 0 and so sorts first. Taking it off the list makes index i the
    // separator after entry i: the first stands at 116, right before entry 1.
    QList<QLabel *> labels = byX<QLabel>(*host.bar);
    QCOMPARE(labels.size(), 5);
    // The background is the widest label; the four separators stand in the entries' gaps.
    QCOMPARE(labels.takeFirst()->geometry(), QRect(0, 0, 579, 84));
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(labels.at(i)->geometry(), QRect(116 + 117 * i, 14, 1, 56));
        QVERIFY(!labels.at(i)->pixmap().isNull());
    }
}

void tst_FloatBar::entryTapHidesThenReports_data()
{
    // The selection is a position but the click is an id: entry 3 with base id 20 gives selection
    // 3 and click 23. Entry 0 reports its click without becoming the selection.
    QTest::addColumn<int>("baseId");
    QTest::addColumn<int>("entry");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<int>("selectId");

    // The bar comes with entry 2 selected.
    QTest::addRow("entry 0 keeps the selection")
        << 20 << 0 << QStringList({"hide, selection 2", "click 20"}) << 2;
    QTest::addRow("entry 3 of item 20 selects it")
        << 20 << 3 << QStringList({"hide, selection 3", "click 23"}) << 3;
    QTest::addRow("entry 4 of item 0")
        << 0 << 4 << QStringList({"hide, selection 4", "click 4"}) << 4;
}

void tst_FloatBar::entryTapHidesThenReports()
{
    QFETCH(int, baseId);
    QFETCH(int, entry);
    QFETCH(QStringList, log);
    QFETCH(int, selectId);

    Host host;
    QVERIFY(QTest::qWaitForWindowExposed(&host.window));
    // Replaces the base id 20 that Host has set.
    host.bar->setBaseItem(baseId, texts);
    host.bar->setSelectId(2);
    host.bar->toShow();
    QVERIFY(host.bar->isVisible());

    // Sent straight to the entry, press and release together, so both signals are in the log when
    // this returns and no wait is needed.
    QTest::mouseClick(host.entry(entry), Qt::LeftButton, {}, tapPos);

    // hideSignal() comes first and already sees the new selection.
    QCOMPARE(host.log, log);
    QCOMPARE(host.bar->getSelectId(), selectId);
    QVERIFY(host.bar->isHidden());
}

void tst_FloatBar::functionKeysTapEntriesWhileShown_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("entry");

    // QFETCH needs exactly the type named in addColumn(), hence the casts from Qt::Key to int.
    QTest::addRow("F1") << int(Qt::Key_F1) << 0;
    QTest::addRow("F2") << int(Qt::Key_F2) << 1;
    QTest::addRow("F3") << int(Qt::Key_F3) << 2;
    QTest::addRow("F4") << int(Qt::Key_F4) << 3;
    QTest::addRow("F5") << int(Qt::Key_F5) << 4;
}

void tst_FloatBar::functionKeysTapEntriesWhileShown()
{
    QFETCH(int, key);
    QFETCH(int, entry);

    WireTap tap;
    QVERIFY2(tap.listen(), "needs a session bus: run under dbus-run-session");
    Host host;
    QVERIFY(QTest::qWaitForWindowExposed(&host.window));
    host.bar->toShow();

    // The key goes to the window and not to the bar, which has to catch it on the way.
    QTest::keyPress(&host.window, Qt::Key(key));
    // The tap is posted: the entry goes down from the event loop, with the press sound.
    QTRY_VERIFY(host.entry(entry)->isDown());
    QTest::keyRelease(&host.window, Qt::Key(key));

    // Waits for both signals. The first is the hide, so the click is at index 1: 21 for F2, for
    // example.
    QTRY_COMPARE(host.log.size(), 2);
    QCOMPARE(host.log.at(1), QStringLiteral("click %1").arg(20 + entry));
    // Neither the press nor the release may reach the window.
    QCOMPARE(host.window.keys, QStringList());
    QVERIFY(tap.sync());
    QCOMPARE(tap.messagesOn(QStringLiteral("quilletserver")), QStringList({"app/playsound"}));

    // Hidden again, the bar has dropped its filter.
    QTest::keyClick(&host.window, Qt::Key(key));
    // Two records, a press and a release: the same key now goes through to the window.
    QCOMPARE(host.window.keys.size(), 2);
}

void tst_FloatBar::functionKeysPassWithoutActiveFilter_data()
{
    // Each row takes away one condition and keeps the others: the bar being shown, the filter
    // being wanted before or after showing, or the parent being shown.
    QTest::addColumn<bool>("show");
    QTest::addColumn<bool>("installFilter");
    QTest::addColumn<bool>("filterOffAfterShow");
    QTest::addColumn<bool>("parentShown");

    QTest::addRow("bar hidden") << false << true << false << true;
    QTest::addRow("filter off before showing") << true << false << false << true;
    QTest::addRow("filter off while shown") << true << true << true << true;
    QTest::addRow("parent hidden") << true << true << false << false;
}

void tst_FloatBar::functionKeysPassWithoutActiveFilter()
{
    QFETCH(bool, show);
    QFETCH(bool, installFilter);
    QFETCH(bool, filterOffAfterShow);
    QFETCH(bool, parentShown);

    // A window of its own, apart from the bar's parent, so that keys can still be recorded in the
    // row where the parent is hidden.
    KeyRecorder recorder;
    recorder.show();
    QWidget parent;
    // Declared after its parent and therefore destroyed before it. The other way round, the parent
    // would delete an object that lives on the stack.
    FloatBar bar(&parent);
    bar.setBaseItem(0, texts);
    QSignalSpy clicks(&bar, &FloatBar::clickButtonID);
    if (parentShown)
        parent.show();
    bar.setInstallFilter(installFilter);
    if (show)
        bar.toShow();
    if (filterOffAfterShow)
        bar.setInstallFilter(false);

    for (int key = Qt::Key_F1; key <= Qt::Key_F5; ++key)
        QTest::keyClick(&recorder, Qt::Key(key));
    // An F-key tap would only be posted, so it has to be delivered here. Otherwise a wrong one
    // would escape the click count below.
    QCoreApplication::sendPostedEvents();

    QCOMPARE(recorder.keys,
             QStringList({"press F1", "release F1", "press F2", "release F2", "press F3",
                          "release F3", "press F4", "release F4", "press F5", "release F5"}));
    QCOMPARE(clicks.count(), 0);
    // The keys must not close the bar either. As a popup it is a window of its own and can be
    // visible while its parent is hidden.
    QCOMPARE(bar.isVisible(), show);
}

void tst_FloatBar::otherKeysPassWhileShown()
{
    Host host;
    QVERIFY(QTest::qWaitForWindowExposed(&host.window));
    host.bar->toShow();

    // F6 is the first key beyond the five entries.
    QTest::keyClick(&host.window, Qt::Key_F6);
    QTest::keyClick(&host.window, Qt::Key_F9);
    QTest::keyClick(&host.window, Qt::Key_A);

    QCOMPARE(host.window.keys, QStringList({"press F6", "release F6", "press F9", "release F9",
                                            "press A", "release A"}));
    QVERIFY(host.bar->isVisible());
}

void tst_FloatBar::radioModeFlagsSelectedEntry_data()
{
    // Selections 7 and -1 fall outside entries 0 to 4. They leave the flags alone, but
    // getSelectId() still returns them unchanged.
    QTest::addColumn<bool>("radio");
    QTest::addColumn<int>("select");
    QTest::addColumn<QList<bool>>("flags");

    // The bar starts in radio mode with entry 2 selected.
    QTest::addRow("radio, select 3") << true << 3 << QList<bool>{false, false, false, true, false};
    QTest::addRow("radio, select 0 clears 1 to 4")
        << true << 0 << QList<bool>{false, false, false, false, false};
    QTest::addRow("radio, select 7 keeps the flags")
        << true << 7 << QList<bool>{false, false, true, false, false};
    QTest::addRow("radio, select -1 keeps the flags")
        << true << -1 << QList<bool>{false, false, true, false, false};
    QTest::addRow("radio switched off, select 3")
        << false << 3 << QList<bool>{false, false, false, false, false};
}

void tst_FloatBar::radioModeFlagsSelectedEntry()
{
    QFETCH(bool, radio);
    QFETCH(int, select);
    QFETCH(QList<bool>, flags);

    Host host;
    // Starting with entry 2 flagged makes the rows that keep the flags differ from those that
    // clear them.
    host.bar->setRadioState(true);
    host.bar->setSelectId(2);
    QCOMPARE(checkFlags(*host.bar), QList<bool>({false, false, true, false, false}));

    // In the row with radio mode off, entry 2 has lost its flag by the end and selecting 3 sets
    // none.
    host.bar->setRadioState(radio);
    host.bar->setSelectId(select);

    QCOMPARE(checkFlags(*host.bar), flags);
    QCOMPARE(host.bar->getSelectId(), select);
}

void tst_FloatBar::tapInRadioModeMovesCheck()
{
    Host host;
    QVERIFY(QTest::qWaitForWindowExposed(&host.window));
    host.bar->setRadioState(true);
    host.bar->setSelectId(1);

    host.bar->toShow();
    QTest::mouseClick(host.entry(4), Qt::LeftButton, {}, tapPos);
    QCOMPARE(checkFlags(*host.bar), QList<bool>({false, false, false, false, true}));

    // A tap hides the bar, so it has to be shown again for the next one.
    host.bar->toShow();
    // Tapping entry 0 leaves the check on entry 4, unlike setSelectId(0), which clears it.
    QTest::mouseClick(host.entry(0), Qt::LeftButton, {}, tapPos);
    QCOMPARE(checkFlags(*host.bar), QList<bool>({false, false, false, false, true}));

    // Switching radio mode on again sets no flag by itself.
    host.bar->setRadioState(false);
    host.bar->setRadioState(true);
    QCOMPARE(checkFlags(*host.bar), QList<bool>({false, false, false, false, false}));
}

void tst_FloatBar::pressOutsideClosesWithHideSignalOnly()
{
    Host host;
    QVERIFY(QTest::qWaitForWindowExposed(&host.window));
    host.bar->toShow();
    // The press below goes through the window system, so the popup's own window must be up first.
    QVERIFY(QTest::qWaitForWindowExposed(host.bar));

    // Through the window system, as a pen press on the window under the popup.
    QTest::mousePress(host.window.windowHandle(), Qt::LeftButton, {}, QPoint(650, 50));

    // The press is handled in the event loop, so the hide is waited for. The log then shows
    // selection 0, as none was set.
    QTRY_VERIFY(host.bar->isHidden());
    QCOMPARE(host.log, QStringList({"hide, selection 0"}));
    QTest::mouseRelease(host.window.windowHandle(), Qt::LeftButton, {}, QPoint(650, 50));
    // Compared again because the release must not add a click or a second hide.
    QCOMPARE(host.log, QStringList({"hide, selection 0"}));

    // Closing by a press outside must also end the catching of F-keys, just as a tap on an entry
    // does.
    QTest::keyClick(&host.window, Qt::Key_F1);
    QCOMPARE(host.window.keys, QStringList({"press F1", "release F1"}));
}

void tst_FloatBar::everyHideOfShownBarSignalsOnce()
{
    Host host;
    QVERIFY(QTest::qWaitForWindowExposed(&host.window));
    QSignalSpy hidden(host.bar, &FloatBar::hideSignal);

    host.bar->toShow();
    host.bar->toHide();
    QCOMPARE(hidden.count(), 1);
    // Hiding a bar that is already hidden signals nothing.
    host.bar->toHide();
    QCOMPARE(hidden.count(), 1);

    host.bar->toShow();
    // Goes past toHide(), so the signal has to come from the hiding itself and not from that one
    // method.
    host.bar->setVisible(false);
    QCOMPARE(hidden.count(), 2);
}

QTEST_MAIN(tst_FloatBar)
#include "tst_floatbar.moc"
