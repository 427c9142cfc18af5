// Paging the package list with the bar's arrows, and the page label above the buttons.

#include "appfixture.h"
#include "bottombarwidget.h"
#include "longpressbutton.h"

#include <QLabel>
#include <QScrollBar>
#include <QtTest>

#include <algorithm>

namespace {

const QList<bool> allModes{true, true, true};

// A list run of `count` packages, and other runs that wait for release("1").
QByteArray pagingTool(int count)
{
    return "case \"$1\" in\nlist|list_installed)\n"
           "i=0; while [ $i -lt " +
           QByteArray::number(count) +
           " ]; do echo \"pkg$i - 1.$i - package number $i\"; i=$((i+1)); done\n"
           "echo 'Successfully terminated.' ;;\n"
           "*) release 1; echo 'Successfully terminated.' ;;\nesac";
}

struct Paging
{
    AppFixture app;
    QuilletToolBar::BottomBarWidget *bar = nullptr;
    LongPressButton *left = nullptr;
    LongPressButton *right = nullptr;
    QLabel *label = nullptr;

    bool start(int count)
    {
        app.sandbox.writeTool(pagingTool(count));
        app.start();
        if (!QTest::qWaitFor([&] { return app.radiosEnabled() == allModes; }))
            return false;
        bar = app.window->findChild<QuilletToolBar::BottomBarWidget *>();
        QList<LongPressButton *> arrows = bar->findChildren<LongPressButton *>();
        std::sort(arrows.begin(), arrows.end(),
                  [](const QWidget *a, const QWidget *b) { return a->x() < b->x(); });
        label = bar->findChild<QLabel *>(QString(), Qt::FindDirectChildrenOnly);
        if (arrows.size() != 2 || !label)
            return false;
        left = arrows.at(0);
        right = arrows.at(1);
        // A tap on an arrow takes the focus from the search field, which gives up the
        // keyboard's room to the list; the pages are counted in the list as it is then.
        app.list()->setFocus();
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        return app.list()->count() == count;
    }

    // The arrows' states, left then right, once the bar has settled.
    QList<bool> arrowStates() const
    {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        return {left->isEnabled(), right->isEnabled()};
    }

    // The rows wholly in view.
    QList<int> rowsInView() const
    {
        QList<int> rows;
        const QRect area = app.list()->viewport()->rect();
        for (int row = 0; row < app.list()->count(); ++row) {
            if (area.contains(app.list()->visualRect(app.entry(row))))
                rows << row;
        }
        return rows;
    }

    void tap(LongPressButton *arrow) { QTest::mouseClick(arrow, Qt::LeftButton); }
};

} // namespace

class tst_ListPaging : public QObject
{
    Q_OBJECT

private slots:
    void init() { QTest::failOnWarning(QRegularExpression("Process is already running")); }
    void scrollBarsAreWideEnoughForAPen();
    void arrowsPageThroughTheList();
    void labelAndArrowsFollowTheShownList_data();
    void labelAndArrowsFollowTheShownList();
    void pagingLeavesTheControlsAsTheyAre_data();
    void pagingLeavesTheControlsAsTheyAre();
    void arrowsAreOffDuringARun();
};

void tst_ListPaging::scrollBarsAreWideEnoughForAPen()
{
    Paging paging;
    QVERIFY(paging.start(300));
    QVERIFY(paging.app.list()->verticalScrollBar()->isVisible());
    QVERIFY(paging.app.list()->verticalScrollBar()->width() >= 28);
    QVERIFY(paging.app.list()->horizontalScrollBar()->sizeHint().height() >= 28);
    QVERIFY(paging.app.pane()->verticalScrollBar()->sizeHint().width() >= 28);
}

void tst_ListPaging::arrowsPageThroughTheList()
{
    Paging paging;
    QVERIFY(paging.start(300));
    PackageListView *list = paging.app.list();

    // At the top.
    QCOMPARE(paging.arrowStates(), (QList<bool>{false, true}));
    const QString firstLabel = paging.label->text();
    QVERIFY2(firstLabel.startsWith("Page 1 of "), qPrintable(firstLabel));
    const int pages = firstLabel.mid(10).toInt();
    QVERIFY(pages > 2);

    // One page down: the row that was last in view is the first one now.
    const QList<int> before = paging.rowsInView();
    QVERIFY(before.size() > 2);
    paging.tap(paging.right);
    QTRY_COMPARE(paging.label->text(), QString("Page 2 of %1").arg(pages));
    QCOMPARE(paging.rowsInView().first(), before.last());
    QCOMPARE(paging.arrowStates(), (QList<bool>{true, true}));

    // To the end.
    for (int page = 3; page <= pages; ++page) {
        QTRY_VERIFY(paging.right->isEnabled());
        paging.tap(paging.right);
        QTRY_COMPARE(paging.label->text(), QString("Page %1 of %2").arg(page).arg(pages));
    }
    QCOMPARE(paging.arrowStates(), (QList<bool>{true, false}));
    QCOMPARE(paging.rowsInView().last(), list->count() - 1);
    QCOMPARE(list->verticalScrollBar()->value(), list->verticalScrollBar()->maximum());

    // And back to the top.
    for (int page = pages - 1; page >= 1; --page) {
        QTRY_VERIFY(paging.left->isEnabled());
        paging.tap(paging.left);
        QTRY_COMPARE(paging.label->text(), QString("Page %1 of %2").arg(page).arg(pages));
    }
    QCOMPARE(paging.arrowStates(), (QList<bool>{false, true}));
    QCOMPARE(paging.rowsInView().first(), 0);
}

void tst_ListPaging::labelAndArrowsFollowTheShownList_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("search");
    QTest::addColumn<bool>("severalPages");

    QTest::addRow("a list of one page") << 3 << "" << false;
    QTest::addRow("an empty list") << 0 << "" << false;
    QTest::addRow("a search of many matches") << 300 << "pkg1" << true;
    QTest::addRow("a search of few matches") << 300 << "pkg299" << false;
    QTest::addRow("a search of no match") << 300 << "nothing" << false;
}

void tst_ListPaging::labelAndArrowsFollowTheShownList()
{
    QFETCH(int, count);
    QFETCH(QString, search);
    QFETCH(bool, severalPages);

    Paging paging;
    QVERIFY(paging.start(count));
    if (count > 0 && paging.label->text() != QString()) {
        // Paged away from the top before the search, which shows its matches from the top.
        paging.tap(paging.right);
        QTRY_VERIFY(paging.label->text().startsWith("Page 2 of "));
    }
    paging.app.search()->setText(search);
    if (severalPages) {
        QTRY_VERIFY2(paging.label->text().startsWith("Page 1 of "),
                     qPrintable(paging.label->text()));
        QCOMPARE(paging.arrowStates(), (QList<bool>{false, true}));
        paging.tap(paging.right);
        QTRY_VERIFY(paging.label->text().startsWith("Page 2 of "));
        QCOMPARE(paging.arrowStates()[0], true);
    } else {
        // A tool that lists nothing and keeps no lists has none yet, and the label says so.
        QTRY_COMPARE(paging.label->text(),
                     count == 0 ? QStringLiteral("No package lists yet: tap Update.") : QString());
        QCOMPARE(paging.arrowStates(), (QList<bool>{false, false}));
    }
}

void tst_ListPaging::pagingLeavesTheControlsAsTheyAre_data()
{
    QTest::addColumn<int>("keynum");

    QTest::addRow("page down") << 7;
    QTest::addRow("page up") << 6;
    QTest::addRow("long press on the left") << 8;
    QTest::addRow("long press on the right") << 9;
}

void tst_ListPaging::pagingLeavesTheControlsAsTheyAre()
{
    QFETCH(int, keynum);

    Paging paging;
    QVERIFY(paging.start(300));
    paging.app.window->clicktoolbarButton(7);
    const QList<bool> commands = paging.app.commandsEnabled();
    paging.app.window->clicktoolbarButton(keynum);
    QCOMPARE(paging.app.commandsEnabled(), commands);
    QCOMPARE(paging.app.radiosEnabled(), allModes);
    QCOMPARE(paging.app.sandbox.toolRuns(), AppFixture::startRuns());
}

void tst_ListPaging::arrowsAreOffDuringARun()
{
    Paging paging;
    QVERIFY(paging.start(300));
    paging.tap(paging.right);
    QTRY_COMPARE(paging.arrowStates(), (QList<bool>{true, true}));

    paging.app.window->clicktoolbarButton(3); // Update
    QTRY_COMPARE(paging.app.sandbox.toolRuns(), (AppFixture::startRuns() + QStringList{"update"}));
    QCOMPARE(paging.arrowStates(), (QList<bool>{false, false}));
    // The list is still there, and the label still says where it stands.
    const QScrollBar *scrollBar = paging.app.list()->verticalScrollBar();
    const int position = scrollBar->value();
    QVERIFY(position > 0);
    QVERIFY(paging.label->text().startsWith("Page "));
    paging.tap(paging.right);
    QCOMPARE(scrollBar->value(), position);

    paging.app.sandbox.release("1");
    QTRY_COMPARE(paging.app.radiosEnabled(), allModes);
    // The reload shows the list from the top.
    QTRY_COMPARE(paging.arrowStates(), (QList<bool>{false, true}));
    QVERIFY(paging.label->text().startsWith("Page 1 of "));
}

QTEST_MAIN(tst_ListPaging)
#include "tst_listpaging.moc"
