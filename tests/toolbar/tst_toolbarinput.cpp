// Keys and presses that are held, repeated, lost or hidden, played through the bottom bar as
// the window system delivers them, and the commands that come of them.

#include "barparts.h"
#include "keyrecorder.h"
#include "pixels.h"

#include <bottombarwidget.h>
#include <custombutton.h>
#include <customradiobutton.h>
#include <floatbar.h>
#include <longpressbutton.h>
#include <messageboxwatcher.h>

#include <QApplication>
#include <QHash>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <algorithm>

using QuilletToolBar::BottomBarWidget;
using QuilletToolBar::CustomButton;
using QuilletToolBar::FloatBar;

using namespace BarParts;

namespace {

// Longer than the 1.5 s long-press time, for holds that must end without a long press.
const int pastHoldTime = 2000;

const QString boxTitle = QStringLiteral("Busy");
const QString boxText = QStringLiteral("A box in front of the bar.");

// The row where the dark pressed face begins, or -1 if it is not drawn. The light normal
// face has a dark outline too, but only two rows of it. Looked for left of the caption,
// which reaches up to the face's top outline.
int pressedFaceTop(const QImage &image)
{
    for (int row = 0; row <= 26; ++row) {
        if (Pixels::isDark(image.pixel(8, row)) && Pixels::isDark(image.pixel(8, row + 8)))
            return row;
    }
    return -1;
}

Qt::Key functionKey(const QString &name)
{
    const QKeySequence sequence(name);
    return sequence.isEmpty() ? Qt::Key_unknown : Qt::Key(sequence[0].key());
}

// A shown, active window with the bar along its bottom edge and three float bar items,
// noting every command in order. A command can be made to open a float bar item, as a
// receiver of the bar's commands may.
struct Host
{
    // Declared before the window, so that they outlive everything it holds.
    QList<int> commands;
    QHash<int, int> opensOnCommand;
    KeyRecorder window;
    BottomBarWidget *bar;

    Host()
    {
        window.setGeometry(0, 0, 768, 300);
        bar = new BottomBarWidget(&window);
        bar->setGeometry(0, 236, bar->width(), bar->height());
        bar->setStringList(baseCaptions, 0);
        for (int id : {7, 20, 30})
            bar->addFloatBar(id, floatCaptions);
        QObject::connect(bar, &BottomBarWidget::clickmenu, bar, [this](int menuId) {
            commands.append(menuId);
            if (opensOnCommand.contains(menuId))
                bar->showFloatBar(opensOnCommand.value(menuId));
        });
        window.show();
    }

    CustomButton *button(int index) const { return byX<CustomButton>(*bar).value(index); }
    LongPressButton *arrow(const QString &side) const
    {
        return byX<LongPressButton>(*bar).value(side == QLatin1String("left") ? 0 : 1);
    }
    FloatBar *floatBar() const { return bar->findChild<FloatBar *>(); }
    CustomRadioButton *entry(int index) const
    {
        return byX<CustomRadioButton>(*floatBar()).value(index);
    }

    // As the window system delivers a key: to the window that has the focus.
    void key(bool press, Qt::Key key, bool autoRepeat)
    {
        QWindow *target = QGuiApplication::focusWindow();
        if (!target)
            target = window.windowHandle();
        QTest::simulateEvent(target, press, key, Qt::NoModifier, QString(), autoRepeat, 1);
    }
    // A release that the window system gives the bar's window although a box blocks it, as
    // before the box is the focus window: Qt drops it unseen.
    void lostRelease(Qt::Key key)
    {
        QTest::simulateEvent(window.windowHandle(), false, key, Qt::NoModifier, QString(), false,
                             1);
    }
};

} // namespace

class tst_ToolbarInput : public QObject
{
    Q_OBJECT

private slots:
    void heldRepeatedLostAndHiddenInput_data();
    void heldRepeatedLostAndHiddenInput();

private:
    void run(Host &host, const QStringList &steps);
    void step(Host &host, const QStringList &words);
};

// Each row is a sequence of steps, one per string:
//   press|release|tap KEY     a key as the window system gives it, not repeated
//   repeat KEY N              N auto-repeated release and press pairs of a held key
//   pen press|release|tap button I / left / right / entry I
//   hold MS                   the pen or key stays down (ends early if a command comes)
//   animate left              animateClick() on the left arrow, waited out
//   shortcut left             a key shortcut of the left arrow, pressed and waited out
//   hide window|arrows, show window, deactivate, activate, capture on|off
//   disable|enable button I, open ID, on COMMAND open ID
//   box ... end box           the steps between run while a message box is open
//   expect ...                a check, see step()
// and then the commands that the whole sequence gives, in order.
void tst_ToolbarInput::heldRepeatedLostAndHiddenInput_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QList<int>>("commands");

    const QString repeats = QStringLiteral("repeat %1 20");

    // A held F-key: the first press and the final release make one tap.
    QTest::addRow("held F2 taps once")
        << QStringList{"press F2", repeats.arg("F2"), "release F2", "expect button 1 up",
                       "expect caption 1 black"}
        << QList<int>{1};
    QTest::addRow("held F5 taps once")
        << QStringList{"press F5", repeats.arg("F5"), "release F5"} << QList<int>{4};
    QTest::addRow("held F9 gives one command")
        << QStringList{"press F9", repeats.arg("F9"), "release F9"} << QList<int>{1};
    QTest::addRow("held F2 with the float bar open taps its entry once")
        << QStringList{"pen tap button 4",  "open 7",     "press F2",
                       repeats.arg("F2"),   "release F2", "expect float bar hidden",
                       "expect button 1 up"}
        << QList<int>{4, 17, 8};

    // The push button's own timers are not the long-press time.
    QTest::addRow("animated click on an arrow, then a 300 ms tap")
        << QStringList{"animate left", "pen press left", "hold 300", "pen release left"}
        << QList<int>{6, 6};
    QTest::addRow("shortcut of an arrow, then a 300 ms tap")
        << QStringList{"shortcut left", "pen press left", "hold 300", "pen release left"}
        << QList<int>{6, 6};
    QTest::addRow("shortcut of an arrow after its long press")
        << QStringList{"pen press left", "hold 2000", "pen release left", "shortcut left"}
        << QList<int>{8, 6};

    // Disabled while held, the caption button goes up and is readable once enabled again.
    QTest::addRow("caption button disabled while held by the pen")
        << QStringList{"pen press button 1", "disable button 1",       "enable button 1",
                       "expect button 1 up", "expect caption 1 black", "pen release button 1"}
        << QList<int>();
    QTest::addRow("caption button disabled while held by F2")
        << QStringList{"press F2",
                       "disable button 1",
                       "enable button 1",
                       "expect button 1 up",
                       "expect caption 1 black",
                       "release F2",
                       "tap F3"}
        << QList<int>{2};

    // A lost key release ends the tap without a command; the next key taps again.
    QTest::addRow("F2 released while the window is hidden")
        << QStringList{"press F2",    "hide window",        "release F2",
                       "show window", "expect button 1 up", "expect caption 1 black",
                       "tap F3"}
        << QList<int>{2};
    QTest::addRow("F2 released while capture is off")
        << QStringList{"press F2",   "capture off",        "release F2",
                       "capture on", "expect button 1 up", "expect caption 1 black",
                       "tap F3"}
        << QList<int>{2};
    QTest::addRow("F2 released while the application is not active")
        << QStringList{"press F2", "deactivate",         "release F2",
                       "activate", "expect button 1 up", "expect caption 1 black",
                       "tap F3"}
        << QList<int>{2};

    // The float bar's filter stays in front while it is shown.
    QTest::addRow("capture switched on again while the float bar is shown")
        << QStringList{"open 20", "capture on", "tap F3", "expect float bar hidden"}
        << QList<int>{30, 22};

    // The command carries the id of the item that was tapped.
    QTest::addRow("closing command opens another item")
        << QStringList{"pen tap button 4", "on 17 open 30", "open 7", "pen tap entry 2"}
        << QList<int>{4, 17, 9};

    // Keys meant for a message box pass untouched.
    QTest::addRow("F-keys behind a message box")
        << QStringList{"box", "tap F2", "tap F1", "tap F9", "end box", "tap F3"} << QList<int>{2};
    QTest::addRow("F2 held when a message box opens") << QStringList{"press F2",
                                                                     "box",
                                                                     "release F2",
                                                                     "end box",
                                                                     "expect button 1 up",
                                                                     "expect caption 1 black",
                                                                     "tap F3"}
                                                      << QList<int>{2};
    QTest::addRow("F2 held when a message box opens, its release lost")
        << QStringList{"press F2", "box", "lose F2", "end box", "expect button 1 up", "tap F3"}
        << QList<int>{2};
    QTest::addRow("F-keys behind a message box over the float bar")
        << QStringList{"open 20", "box", "expect float bar hidden", "tap F2", "end box"}
        << QList<int>{30};
    QTest::addRow("F-keys on a float bar opened behind a message box")
        << QStringList{"box",    "open 20", "tap F2", "expect float bar shown", "expect entry 1 up",
                       "end box"}
        << QList<int>();

    // The float bar goes with its owner window, and so does its pointer grab.
    QTest::addRow("float bar closes with its window")
        << QStringList{"pen tap button 4", "open 7", "hide window", "expect float bar hidden",
                       "expect no popup"}
        << QList<int>{4, 17};
    QTest::addRow("float bar entry held by F3 when the window hides")
        << QStringList{"open 20",     "press F3", "hide window",       "release F3",
                       "show window", "open 20",  "expect entry 2 up", "tap F4"}
        << QList<int>{30, 30, 23};

    // Only the pen or the key leaving an arrow makes a command.
    QTest::addRow("held arrow loses the focus")
        << QStringList{"pen press right", "deactivate", "hold 2000", "pen release right"}
        << QList<int>();
    QTest::addRow("held arrow's window hides")
        << QStringList{"pen press right", "hide window", "hold 2000"} << QList<int>();
    QTest::addRow("held arrow is hidden")
        << QStringList{"pen press left", "hide arrows", "hold 2000", "pen release left"}
        << QList<int>();

    // The first frame of a press shows at once.
    QTest::addRow("first pen press draws at once")
        << QStringList{"pen press button 2", "expect pressed face 2", "pen release button 2"}
        << QList<int>{2};
    QTest::addRow("first F-key press draws at once")
        << QStringList{"press F4", "expect pressed face 3", "release F4"} << QList<int>{3};
}

void tst_ToolbarInput::heldRepeatedLostAndHiddenInput()
{
    QFETCH(QStringList, steps);
    QFETCH(QList<int>, commands);

    Host host;
    QVERIFY(QTest::qWaitForWindowActive(&host.window));

    run(host, steps);
    if (QTest::currentTestFailed())
        return;

    QCoreApplication::sendPostedEvents();
    QTRY_COMPARE(host.commands, commands);
    // Nothing more is on its way.
    QCoreApplication::processEvents();
    QCOMPARE(host.commands, commands);
}

void tst_ToolbarInput::run(Host &host, const QStringList &steps)
{
    for (int i = 0; i < steps.size(); ++i) {
        if (steps.at(i) != QLatin1String("box")) {
            step(host, steps.at(i).split(QLatin1Char(' ')));
            if (QTest::currentTestFailed())
                return;
            continue;
        }
        const int end = steps.indexOf(QStringLiteral("end box"), i);
        QVERIFY(end > i);
        const QStringList inside = steps.mid(i + 1, end - i - 1);
        i = end;

        MessageBoxWatcher watcher;
        bool ran = false;
        watcher.onBox([&](const MessageBoxWatcher::Box &) {
            ran = true;
            run(host, inside);
        });
        QMessageBox::information(&host.window, boxTitle, boxText, QMessageBox::Ok,
                                 QMessageBox::NoButton);
        QVERIFY(ran);
        QCOMPARE(watcher.titles(), QStringList{boxTitle});
        QCOMPARE(watcher.boxes().first().text, boxText);
        if (QTest::currentTestFailed())
            return;
        // The offscreen platform gives the activation back only when asked.
        host.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&host.window));
    }
}

void tst_ToolbarInput::step(Host &host, const QStringList &words)
{
    const QString verb = words.value(0);
    const QString what = words.value(1);
    const int number = words.value(2).toInt();
    const QString line = words.join(QLatin1Char(' '));

    if (verb == QLatin1String("press") || verb == QLatin1String("release") ||
        verb == QLatin1String("tap") || verb == QLatin1String("repeat") ||
        verb == QLatin1String("lose")) {
        const Qt::Key key = functionKey(what);
        QVERIFY2(key != Qt::Key_unknown, qPrintable(line));
        if (verb == QLatin1String("repeat")) {
            // X's auto-repeat: a release and a press, both flagged, for every repetition.
            for (int i = 0; i < words.value(2).toInt(); ++i) {
                host.key(false, key, true);
                host.key(true, key, true);
            }
            return;
        }
        if (verb == QLatin1String("lose")) {
            host.lostRelease(key);
            return;
        }
        if (verb != QLatin1String("release"))
            host.key(true, key, false);
        if (verb != QLatin1String("press"))
            host.key(false, key, false);
    } else if (verb == QLatin1String("pen")) {
        const QString part = words.value(2);
        QWidget *target = nullptr;
        QPoint pos = captionTap;
        if (part == QLatin1String("button")) {
            target = host.button(words.value(3).toInt());
        } else if (part == QLatin1String("entry")) {
            target = host.entry(words.value(3).toInt());
        } else {
            LongPressButton *arrow = host.arrow(part);
            // An arrow comes back from its short press through the event loop.
            QTRY_VERIFY(arrow->isEnabled());
            target = arrow;
            pos = arrowTap;
        }
        QVERIFY2(target, qPrintable(line));
        if (what == QLatin1String("press"))
            QTest::mousePress(target, Qt::LeftButton, {}, pos);
        else if (what == QLatin1String("release"))
            QTest::mouseRelease(target, Qt::LeftButton, {}, pos);
        else
            QTest::mouseClick(target, Qt::LeftButton, {}, pos);
    } else if (verb == QLatin1String("hold")) {
        QSignalSpy command(host.bar, &BottomBarWidget::clickmenu);
        command.wait(what.toInt());
    } else if (verb == QLatin1String("animate") || verb == QLatin1String("shortcut")) {
        LongPressButton *arrow = host.arrow(what);
        QTRY_VERIFY(arrow->isEnabled());
        if (verb == QLatin1String("animate")) {
            arrow->animateClick();
        } else {
            arrow->setShortcut(QKeySequence(Qt::Key_PageUp));
            QTest::keyClick(&host.window, Qt::Key_PageUp);
        }
        QVERIFY(arrow->isDown());
        QTRY_VERIFY(!arrow->isDown());
    } else if (line == QLatin1String("hide window")) {
        host.window.hide();
    } else if (line == QLatin1String("show window")) {
        host.window.show();
        QVERIFY(QTest::qWaitForWindowActive(&host.window));
    } else if (line == QLatin1String("hide arrows")) {
        host.bar->hideArrowButton();
    } else if (verb == QLatin1String("deactivate")) {
        // What the window system's focus going to another application comes to; the
        // offscreen platform has no other application, so the test sends the application
        // object the events that Qt sends it then.
        QApplication::setActiveWindow(nullptr);
        QEvent deactivate(QEvent::ApplicationDeactivate);
        QCoreApplication::sendEvent(qApp, &deactivate);
        QApplicationStateChangeEvent inactive(Qt::ApplicationInactive);
        QCoreApplication::sendEvent(qApp, &inactive);
    } else if (verb == QLatin1String("activate")) {
        QEvent activate(QEvent::ApplicationActivate);
        QCoreApplication::sendEvent(qApp, &activate);
        QApplicationStateChangeEvent active(Qt::ApplicationActive);
        QCoreApplication::sendEvent(qApp, &active);
        QApplication::setActiveWindow(&host.window);
        QVERIFY(QTest::qWaitForWindowActive(&host.window));
    } else if (verb == QLatin1String("capture")) {
        host.bar->setCaptureEvent(what == QLatin1String("on"));
    } else if (verb == QLatin1String("disable") || verb == QLatin1String("enable")) {
        host.bar->setEnable(number, verb == QLatin1String("enable"), 0);
    } else if (verb == QLatin1String("open")) {
        host.bar->showFloatBar(what.toInt());
        QVERIFY(QTest::qWaitForWindowExposed(host.floatBar()));
    } else if (verb == QLatin1String("on")) {
        host.opensOnCommand.insert(what.toInt(), words.value(3).toInt());
    } else if (verb == QLatin1String("expect")) {
        QCoreApplication::sendPostedEvents();
        const QString rest = words.mid(1).join(QLatin1Char(' '));
        // The first number in the check names the button or entry.
        int index = -1;
        for (const QString &word : words) {
            bool isNumber = false;
            const int value = word.toInt(&isNumber);
            if (isNumber && index < 0)
                index = value;
        }
        if (rest == QLatin1String("float bar hidden")) {
            QVERIFY2(host.floatBar()->isHidden(), qPrintable(line));
        } else if (rest == QLatin1String("float bar shown")) {
            QVERIFY2(host.floatBar()->isVisible(), qPrintable(line));
        } else if (rest == QLatin1String("no popup")) {
            QCOMPARE(QApplication::activePopupWidget(), nullptr);
        } else if (rest.startsWith(QLatin1String("button"))) {
            QVERIFY2(!host.button(index)->isDown(), qPrintable(line));
        } else if (rest.startsWith(QLatin1String("entry"))) {
            QVERIFY2(!host.entry(index)->isDown(), qPrintable(line));
        } else if (rest.startsWith(QLatin1String("caption"))) {
            CustomButton *button = host.button(index);
            QCOMPARE(button->getTextColor(), QColor(0, 0, 0));
            const QImage image = Pixels::grab(*button);
            QCOMPARE(pressedFaceTop(image), -1);
            QCOMPARE(Pixels::darkest(image, captionArea), 0);
        } else if (rest.startsWith(QLatin1String("pressed face"))) {
            // Straight after the press, before the time line has reported any frame.
            const QImage image = Pixels::grab(*host.button(index));
            QVERIFY2(pressedFaceTop(image) >= 0, qPrintable(line));
            QCOMPARE(Pixels::brightest(image, captionArea), 255);
        } else {
            QFAIL(qPrintable(QStringLiteral("unknown check: ") + line));
        }
    } else {
        QFAIL(qPrintable(QStringLiteral("unknown step: ") + line));
    }
}

QTEST_MAIN(tst_ToolbarInput)
#include "tst_toolbarinput.moc"
