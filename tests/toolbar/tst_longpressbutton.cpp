/*
 * Tests a button that tells a tap from a hold of 1.5 s, with a signal of its own for each besides
 * the inherited clicked(). Host writes all three signals into one log, so the tests check their
 * order as well as their number. Time is real here: the hold runs only while the event loop does,
 * which the waits inside the tests provide. The sound test needs a session bus as well.
 */
#include "wiretap.h"

#include <longpressbutton.h>

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

namespace {

// Longer than the 1.5 s hold, for the waits that must end without a long click.
const int pastHoldTime = 2000;
// An upper limit only: the wait ends as soon as the signal arrives, so a large value costs nothing
// unless the test fails.
const int holdTimeout = 5000;
const QPoint inside(40, 20);
// In the button's own coordinates, like the point above. The button is 85 wide, so x 200 is well
// off it.
const QPoint outside(200, 20);

// A shown window with one button the size of the bottom bar's arrows.
struct Host
{
    QWidget window;
    LongPressButton *button;
    QStringList log;

    Host()
    {
        window.resize(300, 100);
        button = new LongPressButton(&window);
        button->setGeometry(20, 20, 85, 45);
        QObject::connect(button, &LongPressButton::normalClick, button,
                         [this] { log.append(QStringLiteral("normalClick")); });
        QObject::connect(button, &LongPressButton::longClick, button,
                         [this] { log.append(QStringLiteral("longClick")); });
        QObject::connect(button, &QPushButton::clicked, button,
                         [this] { log.append(QStringLiteral("clicked")); });
        window.show();
    }
};

} // namespace

// A test starts with a new Host and so with an empty log. The waits for a long click that must not
// come last their full two seconds.
class tst_LongPressButton : public QObject
{
    Q_OBJECT

private slots:
    void tapGivesNormalClick();
    void holdGivesOneLongClickWhilePenIsDown();
    void secondPressRestartsTheHoldTime();
    void slidingOffAndBackOnGivesTwoNormalClicks();
    void disablingWhileHeldGivesNothing();
    void pressPlaysSoundOnlyWhenEnabled_data();
    void pressPlaysSoundOnlyWhenEnabled();
};

void tst_LongPressButton::tapGivesNormalClick()
{
    Host host;
    QVERIFY(QTest::qWaitForWindowExposed(&host.window));

    // Press and release follow each other without a pause, far inside the hold time.
    QTest::mouseClick(host.button, Qt::LeftButton, {}, inside);

    QCOMPARE(host.log, QStringList({"normalClick", "clicked"}));
}

void tst_LongPressButton::holdGivesOneLongClickWhilePenIsDown()
{
    Host host;
    QVERIFY(QTest::qWaitForWindowExposed(&host.window));
    QSignalSpy longClick(host.button, &LongPressButton::longClick);

    QTest::mousePress(host.button, Qt::LeftButton, {}, inside);
    // The pen is still down here, so the long click has to come from the time running out and not
    // from a release.
    QTRY_COMPARE_WITH_TIMEOUT(longClick.count(), 1, holdTimeout);
    // The completing release has put the button up; the inherited clicked() follows.
    QVERIFY(!host.button->isDown());
    QCOMPARE(host.log, QStringList({"longClick", "clicked"}));

    // Holding on gives nothing more, and neither does lifting the pen.
    QVERIFY(!longClick.wait(pastHoldTime));
    // The button is already up, so this release has nothing left to complete.
    QTest::mouseRelease(host.button, Qt::LeftButton, {}, inside);
    QCOMPARE(host.log, QStringList({"longClick", "clicked"}));

    // The next tap is a tap again.
    host.log.clear();
    QTest::mouseClick(host.button, Qt::LeftButton, {}, inside);
    QCOMPARE(host.log, QStringList({"normalClick", "clicked"}));
}

void tst_LongPressButton::secondPressRestartsTheHoldTime()
{
    Host host;
    QVERIFY(QTest::qWaitForWindowExposed(&host.window));
    QSignalSpy longClick(host.button, &LongPressButton::longClick);

    // Starts a first hold that would end at 1500 ms if the second press did not restart it.
    QTest::mousePress(host.button, Qt::LeftButton, {}, inside);
    // Well into the first press's hold time, a second press without a release between.
    QTest::qWait(800);
    QElapsedTimer sinceSecondPress;
    // Started just before the press, so the measured time cannot come out shorter than the real
    // hold. Without a restart the long click would come about 700 ms after this point; with one, a
    // timer firing 5 % early still gives 1425 ms, above the limit of 1400.
    sinceSecondPress.start();
    QTest::mousePress(host.button, Qt::LeftButton, {}, inside);

    QTRY_COMPARE_WITH_TIMEOUT(longClick.count(), 1, holdTimeout);
    // A lower bound only; Qt's coarse timers may fire up to 5 % early.
    QVERIFY2(sinceSecondPress.elapsed() >= 1400,
             qPrintable(QString::number(sinceSecondPress.elapsed())));
    QTest::mouseRelease(host.button, Qt::LeftButton, {}, inside);
    QCOMPARE(longClick.count(), 1);
}

void tst_LongPressButton::slidingOffAndBackOnGivesTwoNormalClicks()
{
    Host host;
    QVERIFY(QTest::qWaitForWindowExposed(&host.window));
    QSignalSpy longClick(host.button, &LongPressButton::longClick);

    QTest::mousePress(host.button, Qt::LeftButton, {}, inside);
    QTest::mouseMove(host.button, outside);
    QVERIFY(!host.button->isDown());
    // Sliding off counts as a release, so it gives normalClick, but no clicked() because the pen
    // was not lifted on the button.
    QCOMPARE(host.log, QStringList({"normalClick"}));

    // Qt puts a held button down again when the pointer returns to it, without a new mouse press.
    QTest::mouseMove(host.button, inside);
    QVERIFY(host.button->isDown());
    // Sliding off cancelled the hold time and sliding back on starts none.
    QVERIFY(!longClick.wait(pastHoldTime));

    QTest::mouseRelease(host.button, Qt::LeftButton, {}, inside);
    // The second normalClick comes from lifting the pen on the button, and only this one is
    // followed by clicked().
    QCOMPARE(host.log, QStringList({"normalClick", "normalClick", "clicked"}));
}

void tst_LongPressButton::disablingWhileHeldGivesNothing()
{
    Host host;
    QVERIFY(QTest::qWaitForWindowExposed(&host.window));
    QSignalSpy longClick(host.button, &LongPressButton::longClick);

    QTest::mousePress(host.button, Qt::LeftButton, {}, inside);
    // Disabling takes the press away without a tap: neither the remaining hold time nor the later
    // release may emit anything.
    host.button->setEnabled(false);
    QVERIFY(!longClick.wait(pastHoldTime));
    QTest::mouseRelease(host.button, Qt::LeftButton, {}, inside);

    QCOMPARE(host.log, QStringList());
}

void tst_LongPressButton::pressPlaysSoundOnlyWhenEnabled_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QStringList>("sounds");
    QTest::addColumn<QStringList>("emitted");

    // Sounds and signals have separate columns, since one tap gives a single sound but two
    // signals.
    QTest::addRow("enabled") << true << QStringList({"app/playsound"})
                             << QStringList({"normalClick", "clicked"});
    QTest::addRow("disabled") << false << QStringList() << QStringList();
}

void tst_LongPressButton::pressPlaysSoundOnlyWhenEnabled()
{
    QFETCH(bool, enabled);
    QFETCH(QStringList, sounds);
    QFETCH(QStringList, emitted);

    WireTap tap;
    // The tap on the bus must be in place before the click, or the sound would go by unheard.
    QVERIFY2(tap.listen(), "needs a session bus: run under dbus-run-session");
    Host host;
    QVERIFY(QTest::qWaitForWindowExposed(&host.window));
    host.button->setEnabled(enabled);

    QTest::mouseClick(host.button, Qt::LeftButton, {}, inside);

    // Brings in what is still on its way, so that an empty list for the disabled button really
    // means silence.
    QVERIFY(tap.sync());
    QCOMPARE(tap.messagesOn(QStringLiteral("quilletserver")), sounds);
    for (const WireTap::Message &message : tap.heard)
        QVERIFY(message.data.isEmpty());
    QCOMPARE(host.log, emitted);
}

// The class is declared in a .cpp file, so the moc output has to be included below for its slots
// to be found.
QTEST_MAIN(tst_LongPressButton)
#include "tst_longpressbutton.moc"
