// The marks of a package row: a tick for installed, an arrow beside it for an upgrade, drawn
// into the rectangle given and nowhere else.

#include "packagemarkpainter.h"

#include <QImage>
#include <QPainter>
#include <QtTest>

using State = PackageMarks::State;
Q_DECLARE_METATYPE(PackageMarks::State)

namespace {

// How many pixels in an area of the image are not fully transparent.
int inkIn(const QImage &image, const QRect &area)
{
    int count = 0;
    const QRect clipped = area & image.rect();
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        for (int x = clipped.left(); x <= clipped.right(); ++x) {
            if (qAlpha(image.pixel(x, y)) != 0)
                ++count;
        }
    }
    return count;
}

} // namespace

class tst_PackageMarkPainter : public QObject
{
    Q_OBJECT

private slots:
    void marksForState_data();
    void marksForState();
    void marksTakeTheColourGiven();
    void sizeForRow();
};

void tst_PackageMarkPainter::marksForState_data()
{
    QTest::addColumn<State>("state");
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<bool>("tick");
    QTest::addColumn<bool>("arrow");

    const QRect row(30, 20, 80, 40);
    const QRect tall(10, 10, 120, 60);
    QTest::addRow("not installed") << State::NotInstalled << row << false << false;
    QTest::addRow("installed") << State::Installed << row << true << false;
    QTest::addRow("upgrade available") << State::UpgradeAvailable << row << true << true;
    QTest::addRow("upgrade available, a taller row")
        << State::UpgradeAvailable << tall << true << true;
    QTest::addRow("installed, a small row")
        << State::Installed << QRect(5, 5, 24, 12) << true << false;
}

void tst_PackageMarkPainter::marksForState()
{
    QFETCH(State, state);
    QFETCH(QRect, rect);
    QFETCH(bool, tick);
    QFETCH(bool, arrow);

    QImage image(160, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        PackageMarkPainter::paint(&painter, rect, state, Qt::black);
    }
    const QRect tickArea = PackageMarkPainter::tickRect(rect);
    const QRect arrowArea = PackageMarkPainter::arrowRect(rect);
    QVERIFY(rect.contains(tickArea));
    QVERIFY(rect.contains(arrowArea));
    QVERIFY(!tickArea.intersects(arrowArea));
    QCOMPARE(inkIn(image, tickArea) > 0, tick);
    QCOMPARE(inkIn(image, arrowArea) > 0, arrow);

    // Nothing outside the rectangle: every pixel drawn is inside it.
    QCOMPARE(inkIn(image, image.rect()), inkIn(image, rect));
}

void tst_PackageMarkPainter::marksTakeTheColourGiven()
{
    const QRect rect(0, 0, 80, 40);
    QImage image(rect.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        PackageMarkPainter::paint(&painter, rect, State::UpgradeAvailable, QColor(200, 10, 10));
    }
    // The most opaque pixel of each mark is the colour itself; the edges are blended.
    for (const QRect &area :
         {PackageMarkPainter::tickRect(rect), PackageMarkPainter::arrowRect(rect)}) {
        QRgb densest = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                if (qAlpha(image.pixel(x, y)) > qAlpha(densest))
                    densest = image.pixel(x, y);
            }
        }
        QCOMPARE(qAlpha(densest), 255);
        QCOMPARE(QColor(densest), QColor(200, 10, 10));
    }
}

void tst_PackageMarkPainter::sizeForRow()
{
    QCOMPARE(PackageMarkPainter::sizeFor(40), QSize(80, 40));
    const QRect rect(QPoint(0, 0), PackageMarkPainter::sizeFor(40));
    // The two marks are squares side by side.
    const QRect tick = PackageMarkPainter::tickRect(rect);
    const QRect arrow = PackageMarkPainter::arrowRect(rect);
    QCOMPARE(tick.width(), tick.height());
    QCOMPARE(arrow.size(), tick.size());
    QCOMPARE(arrow.top(), tick.top());
    QVERIFY(arrow.left() > tick.right());
}

QTEST_MAIN(tst_PackageMarkPainter)
#include "tst_packagemarkpainter.moc"
