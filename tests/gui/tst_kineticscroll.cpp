// Drag and fling with the pen on the package list and the output pane, through the real
// window: a tap still selects a row and ticks a source, a held press still opens the details,
// the arrows still page, and a drag moves the list without selecting, ticking or starting
// anything.

#include "appfixture.h"
#include "bottombarwidget.h"
#include "longpressbutton.h"
#include "pen.h"

#include <QScrollBar>
#include <QScroller>
#include <QtTest>

#include <algorithm>

namespace {

const int packageCount = 300;
const QString sourcesDir = QStringLiteral("/opt/etc/ipkg/");

// Lists of `packageCount` packages; an update prints many lines, enough to scroll the pane.
QByteArray tool()
{
    return "case \"$1\" in\nlist|list_installed)\n"
           "i=0; while [ $i -lt " +
           QByteArray::number(packageCount) +
           " ]; do echo \"pkg$i - 1.$i - package number $i\"; i=$((i+1)); done\n"
           "echo 'Successfully terminated.' ;;\n"
           "update) i=0; while [ $i -lt 200 ]; do echo \"Downloading part $i.\"; i=$((i+1)); "
           "done; echo 'Successfully terminated.' ;;\nesac";
}

bool scrollerAtRest(QWidget *viewport)
{
    return QTest::qWaitFor(
        [&] { return QScroller::scroller(viewport)->state() == QScroller::Inactive; }, 10000);
}

// The middle of the list's viewport, across, at the height of ROW.
QPoint onRow(const AppFixture &app, int row)
{
    const QRect rect = app.list()->visualRect(app.entry(row));
    return {app.list()->viewport()->width() / 2, rect.center().y()};
}

bool startWithPackages(AppFixture &app)
{
    app.sandbox.writeTool(tool());
    app.start();
    if (!app.settled() || app.list()->count() != packageCount)
        return false;
    // The list has its full height once the search field has given up the keyboard's room.
    app.list()->setFocus();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    return QTest::qWaitFor([&] { return app.list()->verticalScrollBar()->maximum() > 0; });
}

QByteArray manySources()
{
    QByteArray content;
    for (int i = 0; i < 80; ++i)
        content += "src/gz feed" + QByteArray::number(i) + " http://a.example/" +
                   QByteArray::number(i) + "\n";
    return content;
}

QByteArray fileBytes(const Sandbox &sandbox, const QString &relative)
{
    QFile file(sandbox.path(relative));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

} // namespace

class tst_KineticScroll : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { LongPressButton::setLongPressTimeForTesting(0); }
    void penOnThePackageList_data();
    void penOnThePackageList();
    void heldPressOpensTheDetails();
    void arrowsPageAFlickedList();
    void penOnTheSources_data();
    void penOnTheSources();
    void dragMovesThePane();
};

void tst_KineticScroll::penOnThePackageList_data()
{
    QTest::addColumn<QString>("gesture");
    QTest::addColumn<bool>("scrolls");
    QTest::addColumn<bool>("selects");

    QTest::addRow("a tap selects the row") << "tap" << false << true;
    QTest::addRow("a drag moves the list and selects nothing") << "drag" << true << false;
    QTest::addRow("a flick glides on and selects nothing") << "flick" << true << false;
    QTest::addRow("a drag after the pen rested selects nothing") << "rest, drag" << true << false;
}

void tst_KineticScroll::penOnThePackageList()
{
    QFETCH(QString, gesture);
    QFETCH(bool, scrolls);
    QFETCH(bool, selects);

    AppFixture app;
    QVERIFY(startWithPackages(app));
    const QStringList runs = app.sandbox.toolRuns();
    QScrollBar *bar = app.list()->verticalScrollBar();
    QCOMPARE(bar->value(), 0);
    // The held press would open the details after this long; none of these gestures is one.
    LongPressButton::setLongPressTimeForTesting(700);
    QSignalSpy held(app.list(), &PackageListView::longPressed);
    QWidget *viewport = app.list()->viewport();
    Pen pen(viewport);

    const QPoint low = onRow(app, 12);
    const QPoint high = onRow(app, 2);
    int dragged = 0;
    if (gesture == "tap") {
        pen.tap(onRow(app, 3));
    } else if (gesture == "drag") {
        pen.drag(low, high, 10, 16, false);
        dragged = low.y() - high.y();
    } else if (gesture == "flick") {
        pen.drag(low, high, 5, 10, true);
        dragged = low.y() - high.y();
    } else {
        // Long enough for the press to reach the list, not for a long press.
        pen.press(low);
        QTRY_VERIFY(!app.list()->selectedEntryTexts().isEmpty());
        for (int i = 1; i <= 10; ++i) {
            QTest::qWait(16);
            pen.moveTo(low + (high - low) * i / 10);
        }
        QTest::qWait(16);
        pen.moveTo(high);
        QTest::qWait(160);
        pen.release();
        dragged = low.y() - high.y();
    }
    QVERIFY(scrollerAtRest(viewport));

    if (scrolls) {
        QVERIFY2(bar->value() > 0, qPrintable(QString::number(bar->value())));
        // A flick glides on beyond the pen's own way; a drag that stops, about as far as the
        // pen went.
        if (gesture == "flick")
            QVERIFY2(bar->value() > dragged, qPrintable(QString::number(bar->value())));
    } else {
        QCOMPARE(bar->value(), 0);
    }
    QCOMPARE(app.list()->selectedEntryTexts(),
             selects ? QStringList{"pkg3 - 1.3 - package number 3"} : QStringList());
    // Nothing else: no long press, no box, no run, the commands of the list.
    QCOMPARE(held.count(), 0);
    QVERIFY(app.boxes.boxes().isEmpty());
    QCOMPARE(app.sandbox.toolRuns(), runs);
    QCOMPARE(app.commandsEnabled(), QList<bool>({true, true, false, true, false}));
}

void tst_KineticScroll::heldPressOpensTheDetails()
{
    AppFixture app;
    QVERIFY(startWithPackages(app));
    const QStringList runs = app.sandbox.toolRuns();
    // The held time, shorter for the test; the scroller holds the press back for a while
    // before the list gets it, and that while counts.
    LongPressButton::setLongPressTimeForTesting(600);
    QSignalSpy held(app.list(), &PackageListView::longPressed);
    Pen pen(app.list()->viewport());
    QElapsedTimer clock;
    clock.start();
    pen.press(onRow(app, 4));
    QVERIFY(held.wait(5000));
    // Not before its time (give or take the clocks' millisecond).
    QVERIFY2(clock.elapsed() >= 590, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(held.first().first().toInt(), 4);
    QTRY_COMPARE(app.boxes.titles(), QStringList{"pkg4"});
    pen.release();
    // Installed, so its status is read too.
    QCOMPARE(app.sandbox.toolRuns(), runs + QStringList({"info\tpkg4", "status\tpkg4"}));
    QCOMPARE(app.list()->verticalScrollBar()->value(), 0);
}

void tst_KineticScroll::arrowsPageAFlickedList()
{
    AppFixture app;
    QVERIFY(startWithPackages(app));
    auto *bar = app.window->findChild<QuilletToolBar::BottomBarWidget *>();
    QList<LongPressButton *> arrows = bar->findChildren<LongPressButton *>();
    std::sort(arrows.begin(), arrows.end(),
              [](const QWidget *a, const QWidget *b) { return a->x() < b->x(); });
    QCOMPARE(arrows.size(), 2);
    QScrollBar *scrollBar = app.list()->verticalScrollBar();
    QWidget *viewport = app.list()->viewport();

    Pen(viewport).drag(onRow(app, 12), onRow(app, 2), 5, 10, true);
    // Still gliding when the arrow is tapped: the list stops at the page the arrow chose.
    QTRY_VERIFY(scrollBar->value() > 0);
    QTRY_VERIFY(arrows.at(0)->isEnabled());
    const int rowHeight = app.list()->sizeHintForRow(0);
    const int step = (viewport->height() / rowHeight - 1) * rowHeight;
    const int before = scrollBar->value();
    QTest::mouseClick(arrows.at(0), Qt::LeftButton);
    QVERIFY(scrollerAtRest(viewport));
    const int paged = scrollBar->value();
    QVERIFY2(paged < before || paged == 0, qPrintable(QString("%1, %2").arg(before).arg(paged)));
    QCOMPARE(paged % step, 0);
    QTRY_VERIFY(arrows.at(1)->isEnabled());
    QTest::mouseClick(arrows.at(1), Qt::LeftButton);
    QCOMPARE(scrollBar->value(), paged + step);
    QVERIFY(app.boxes.boxes().isEmpty());
}

void tst_KineticScroll::penOnTheSources_data()
{
    QTest::addColumn<QString>("gesture");
    QTest::addColumn<bool>("ticks");

    QTest::addRow("a tap on a source ticks it") << "tap" << true;
    QTest::addRow("a drag across the sources ticks nothing") << "drag" << false;
}

void tst_KineticScroll::penOnTheSources()
{
    QFETCH(QString, gesture);
    QFETCH(bool, ticks);

    AppFixture app;
    const QString file = sourcesDir + "many.conf";
    app.sandbox.writeFile(file, manySources());
    QVERIFY(startWithPackages(app));
    QTest::mouseClick(app.radio("radioButton_show_repositories"), Qt::LeftButton);
    QVERIFY(app.settled());
    app.list()->setFocus();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QTRY_VERIFY(app.list()->verticalScrollBar()->maximum() > 0);
    app.boxes.setAnswer("Later");
    QWidget *viewport = app.list()->viewport();

    Pen pen(viewport);
    if (gesture == "tap")
        pen.tap(onRow(app, 3));
    else
        pen.drag(onRow(app, 10), onRow(app, 1), 10, 16, false);
    QVERIFY(scrollerAtRest(viewport));

    QByteArray expected = manySources();
    if (ticks) {
        expected.replace("src/gz feed3 ", "#src/gz feed3 ");
        QTRY_COMPARE(app.boxes.titles(), QStringList{"Sources Changed"});
    } else {
        QVERIFY(app.list()->verticalScrollBar()->value() > 0);
        QCoreApplication::processEvents();
        QVERIFY(app.boxes.boxes().isEmpty());
    }
    QCOMPARE(fileBytes(app.sandbox, file), expected);
}

void tst_KineticScroll::dragMovesThePane()
{
    AppFixture app;
    QVERIFY(startWithPackages(app));
    app.window->clicktoolbarButton(3); // Update, as the bar gives it
    QVERIFY(app.settled());
    QPlainTextEdit *pane = app.pane();
    QScrollBar *bar = pane->verticalScrollBar();
    QTRY_VERIFY(bar->maximum() > 0);
    bar->setValue(bar->maximum());
    const int before = bar->value();
    const QStringList runs = app.sandbox.toolRuns();

    QWidget *viewport = pane->viewport();
    const QPoint middle = viewport->rect().center();
    Pen(viewport).drag(QPoint(middle.x(), viewport->height() / 4),
                       QPoint(middle.x(), viewport->height() * 3 / 4), 10, 16, false);
    QVERIFY(scrollerAtRest(viewport));
    // Dragged down, the pane shows lines further up; nothing was selected or started.
    QVERIFY2(bar->value() < before, qPrintable(QString("%1, %2").arg(before).arg(bar->value())));
    QVERIFY(!pane->textCursor().hasSelection());
    QCOMPARE(app.sandbox.toolRuns(), runs);
}

QTEST_MAIN(tst_KineticScroll)
#include "tst_kineticscroll.moc"
