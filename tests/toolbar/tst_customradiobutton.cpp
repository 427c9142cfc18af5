/*
 * Presses a CustomRadioButton with simulated mouse events and reads its drawn pixels back to check
 * the highlight, caption and sound. Each test builds its own Host, so no state passes from one to
 * the next, and the data functions feed rows to the test of the same name. Tests that look at
 * pixels first wait for the window to be exposed, then act, then grab a new picture, since a
 * picture shows only the moment it was taken. The caption size test asks for the chosen font
 * instead and needs no exposed window.
 */
#include "pixels.h"
#include "wiretap.h"

#include <customradiobutton.h>

#include <QSignalSpy>
#include <QTest>

namespace {

// The float bar's entries.
const QSize entrySize(114, 83);
// Also lies inside the 50-pixel-wide entry of highlightIsCentred, so one position serves both
// widths.
const QPoint tapPos(10, 30);
// Where the caption lies, clear of the highlight at rows 67 and below.
const QRect captionArea(5, 20, 104, 45);
// A row through the middle of the highlight and a column through its middle.
const int highlightRow = 72;
// Half of the 114-pixel entry width; a test with another width must work out its own middle.
const int middleColumn = 57;

const QColor background(160, 160, 160);

// The match is exact, so even slight shading counts as drawn. QColor(QRgb) ignores alpha, so only
// red, green and blue are compared.
bool isBackground(QRgb pixel)
{
    return QColor(pixel) == background;
}

// A shown window holding one entry, over a plain grey that the entry leaves visible.
struct Host
{
    QWidget window;
    // Owned by the window as its child, so it is never deleted here.
    CustomRadioButton *entry;

    explicit Host(const QSize &size = entrySize)
    {
        Pixels::makePlainWindow(window, background);
        // Created before window.show(), which then shows it too; a child added to a visible window
        // stays hidden until shown itself.
        entry = new CustomRadioButton(&window);
        entry->setGeometry(QRect(QPoint(20, 20), size));
        QFont font;
        // captionTooWideIsDrawnSmaller compares with this size, so the two must change together.
        font.setPointSize(20);
        entry->setFont(font);
        entry->setText(QStringLiteral("HIH"));
        window.show();
    }

    QImage picture() { return Pixels::grab(*entry); }
};

} // namespace

class tst_CustomRadioButton : public QObject
{
    Q_OBJECT

private slots:
    void pressShowsHighlightUntilRelease();
    void captionTooWideIsDrawnSmaller_data();
    void captionTooWideIsDrawnSmaller();
    void slidingOffKeepsHighlightUntilPenLifts();
    void captionColourFollowsEnabledState_data();
    void captionColourFollowsEnabledState();
    void emptyTextShowsOnlyHighlight();
    void highlightIsCentred_data();
    void highlightIsCentred();
    void checkedEntryShowsFaintHighlight();
    void pressPlaysSoundOnlyWhenEnabled_data();
    void pressPlaysSoundOnlyWhenEnabled();
};

void tst_CustomRadioButton::pressShowsHighlightUntilRelease()
{
    Host host;
    QVERIFY(QTest::qWaitForWindowExposed(&host.window));
    QSignalSpy clicked(host.entry, &QPushButton::clicked);
    QVERIFY(isBackground(host.picture().pixel(middleColumn, highlightRow)));

    QTest::mousePress(host.entry, Qt::LeftButton, {}, tapPos);
    QVERIFY(Pixels::isDark(host.picture().pixel(middleColumn, highlightRow)));
    // The caption stays black above it.
    QCOMPARE(Pixels::darkest(host.picture(), captionArea), 0);

    QTest::mouseRelease(host.entry, Qt::LeftButton, {}, tapPos);
    QVERIFY(isBackground(host.picture().pixel(middleColumn, highlightRow)));
    QCOMPARE(clicked.count(), 1);
}

// The highlight cannot simply follow isDown(): x 200 is beyond the 114-pixel entry, so the button
// goes up while the highlight has to stay. A release out there clears it without a click.
void tst_CustomRadioButton::slidingOffKeepsHighlightUntilPenLifts()
{
    Host host;
    QVERIFY(QTest::qWaitForWindowExposed(&host.window));
    QSignalSpy clicked(host.entry, &QPushButton::clicked);

    QTest::mousePress(host.entry, Qt::LeftButton, {}, tapPos);
    QTest::mouseMove(host.entry, QPoint(200, 30));
    QVERIFY(!host.entry->isDown());
    QVERIFY(Pixels::isDark(host.picture().pixel(middleColumn, highlightRow)));

    QTest::mouseRelease(host.entry, Qt::LeftButton, {}, QPoint(200, 30));
    QVERIFY(isBackground(host.picture().pixel(middleColumn, highlightRow)));
    QCOMPARE(clicked.count(), 0);
}

void tst_CustomRadioButton::captionColourFollowsEnabledState_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("grey");

    QTest::addRow("enabled") << true << 0;
    // The expected 128 is darker than the background's 160, so the darkest pixel comes from the
    // caption, and a caption that is not drawn fails too.
    QTest::addRow("disabled") << false << 128;
}

void tst_CustomRadioButton::captionColourFollowsEnabledState()
{
    QFETCH(bool, enabled);
    QFETCH(int, grey);

    Host host;
    QVERIFY(QTest::qWaitForWindowExposed(&host.window));
    host.entry->setEnabled(enabled);

    QCOMPARE(Pixels::darkest(host.picture(), captionArea), grey);
}

void tst_CustomRadioButton::emptyTextShowsOnlyHighlight()
{
    Host host;
    QVERIFY(QTest::qWaitForWindowExposed(&host.window));
    host.entry->setText(QString());

    QTest::mousePress(host.entry, Qt::LeftButton, {}, tapPos);
    const QImage picture = host.picture();
    // QRect's bottom() and right() are inclusive, hence <=: rows 20 to 64 and columns 5 to 108.
    for (int y = captionArea.top(); y <= captionArea.bottom(); ++y) {
        for (int x = captionArea.left(); x <= captionArea.right(); ++x)
            QVERIFY(isBackground(picture.pixel(x, y)));
    }
    // Shows that the press did draw something, so the plain caption area above means more than an
    // unpainted entry.
    QVERIFY(Pixels::isDark(picture.pixel(middleColumn, highlightRow)));
    QTest::mouseRelease(host.entry, Qt::LeftButton, {}, tapPos);
}

void tst_CustomRadioButton::highlightIsCentred_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<QList<int>>("darkColumns");
    QTest::addColumn<QList<int>>("clearColumns");

    // The highlight is 96 wide: at x 9 to 104 on a float bar entry.
    QTest::addRow("float bar entry") << 114 << QList<int>{15, 57, 98} << QList<int>{3, 110};
    // Wider than the button, it starts left of it and covers it all.
    QTest::addRow("narrower button") << 50 << QList<int>{0, 25, 49} << QList<int>{};
}

// Centring gives a left edge of (width - 96) / 2: 9 for width 114, and -23 for width 50, where
// columns 0 to 49 are all covered and no clear column is left to test.
void tst_CustomRadioButton::highlightIsCentred()
{
    QFETCH(int, width);
    QFETCH(QList<int>, darkColumns);
    QFETCH(QList<int>, clearColumns);

    Host host(QSize(width, entrySize.height()));
    QVERIFY(QTest::qWaitForWindowExposed(&host.window));

    QTest::mousePress(host.entry, Qt::LeftButton, {}, tapPos);
    const QImage picture = host.picture();
    for (int x : darkColumns)
        QVERIFY2(Pixels::isDark(picture.pixel(x, highlightRow)), qPrintable(QString::number(x)));
    for (int x : clearColumns)
        QVERIFY2(isBackground(picture.pixel(x, highlightRow)), qPrintable(QString::number(x)));
    // The highlight begins at row 67; its picture leaves its first row empty.
    QVERIFY(isBackground(picture.pixel(width / 2, 66)));
    QTest::mouseRelease(host.entry, Qt::LeftButton, {}, tapPos);
}

void tst_CustomRadioButton::checkedEntryShowsFaintHighlight()
{
    Host host;
    QVERIFY(QTest::qWaitForWindowExposed(&host.window));

    host.entry->setMyCheck(true);
    QVERIFY(host.entry->getMyCheck());
    const int checked = qGray(host.picture().pixel(middleColumn, highlightRow));

    // The entry is still checked here, so the pressed look has to win over the faint one.
    QTest::mousePress(host.entry, Qt::LeftButton, {}, tapPos);
    const int pressed = qGray(host.picture().pixel(middleColumn, highlightRow));
    QTest::mouseRelease(host.entry, Qt::LeftButton, {}, tapPos);

    // Told apart at a glance from both the plain and the held-down entry.
    QVERIFY2(checked < background.lightness() - 30 && checked > pressed + 40,
             qPrintable(QStringLiteral("checked %1, pressed %2").arg(checked).arg(pressed)));

    host.entry->setMyCheck(false);
    QVERIFY(!host.entry->getMyCheck());
    QVERIFY(isBackground(host.picture().pixel(middleColumn, highlightRow)));
}

void tst_CustomRadioButton::pressPlaysSoundOnlyWhenEnabled_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QStringList>("sounds");

    QTest::addRow("enabled") << true << QStringList({"app/playsound"});
    QTest::addRow("disabled") << false << QStringList();
}

void tst_CustomRadioButton::pressPlaysSoundOnlyWhenEnabled()
{
    QFETCH(bool, enabled);
    QFETCH(QStringList, sounds);

    // Listening starts before the entry exists, so nothing sent by the press is missed. Without a
    // session bus the test fails rather than skips.
    WireTap tap;
    QVERIFY2(tap.listen(), "needs a session bus: run under dbus-run-session");
    Host host;
    QVERIFY(QTest::qWaitForWindowExposed(&host.window));
    host.entry->setEnabled(enabled);

    QTest::mousePress(host.entry, Qt::LeftButton, {}, tapPos);
    // A disabled entry gets no mouse input, so it does not highlight either.
    QCOMPARE(Pixels::isDark(host.picture().pixel(middleColumn, highlightRow)), enabled);
    QTest::mouseRelease(host.entry, Qt::LeftButton, {}, tapPos);

    QVERIFY(tap.sync());
    // Compares the whole list, so a second sound for one press fails as well.
    QCOMPARE(tap.messagesOn(QStringLiteral("quilletserver")), sounds);
    for (const WireTap::Message &message : tap.heard)
        QVERIFY(message.data.isEmpty());
}

void tst_CustomRadioButton::captionTooWideIsDrawnSmaller_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("smaller");

    QTest::addRow("a short word keeps the size") << "Close" << false;
    QTest::addRow("a long word is drawn smaller") << "Installations" << true;
    QTest::addRow("two short lines keep the size") << "Back\nOut" << false;
    // The widest single line decides, and one font serves the whole caption, so "Show" shrinks
    // along with the long line.
    QTest::addRow("two lines, one too long") << "Show\nLibrariesAndMore" << true;
}

void tst_CustomRadioButton::captionTooWideIsDrawnSmaller()
{
    QFETCH(QString, text);
    QFETCH(bool, smaller);

    Host host;
    host.entry->setText(text);
    const QFont font = host.entry->captionFont();
    QCOMPARE(font.pointSize() < 20, smaller);
    QVERIFY(font.pointSize() >= 11);
    // 11 points is the floor, where a line may still be too wide, so the fit is checked only above
    // it. At 12 points, for example, each line must measure at most 114 pixels.
    if (font.pointSize() > 11) {
        for (const QString &line : text.split('\n'))
            QVERIFY(QFontMetrics(font).horizontalAdvance(line) <= host.entry->width());
    }
}

// The Q_OBJECT class is defined in this .cpp, so its moc output has to be included after it.
QTEST_MAIN(tst_CustomRadioButton)
#include "tst_customradiobutton.moc"
