/*
 * Drives a caption button with simulated mouse events and direct calls, then judges it by grabbing
 * its picture and sampling pixels, alongside its text colour, down state and click signal. Most
 * tests build a fresh window with one button, act on it, and read the grab through two helpers:
 * one finds the row where the dark face starts, the other recognises the resting face. Where a
 * press starts an animation, the test waits for the dark face to reach row 0 before going on. The
 * last test paints single style primitives into images and compares them with the stock Windows
 * style.
 */
#include "pixels.h"

#include <custombutton.h>
#include <custombuttonstyle.h>

#include <QPainter>
#include <QSignalSpy>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTest>
#include <QTimer>

using QuilletToolBar::CustomButton;
using QuilletToolBar::CustomButtonStyle;

namespace {

// The bottom bar's caption buttons: 111 by 63, the top 26 rows not clickable.
const QSize buttonSize(111, 63);
const QRect barUnclickRange(0, 0, 111, 26);
// Inside the normal face, clear of its outline, where the caption lies.
const QRect captionArea(5, 31, 101, 28);
// Just below the "unclickRange" strip, where the bar's key taps land too.
const QPoint tapPos(10, 30);

// The row where the dark pressed face begins, or -1 if it is not drawn. The light normal
// face has a dark outline too, but only two rows of it. Looked for left of the caption,
// which reaches up to the face's top outline.
int pressedFaceTop(const QImage &image)
{
    // The second sample, 8 rows lower, tells a face from an outline: two dark outline rows at r
    // and r + 1 have light pixels at r + 8 and r + 9, so neither counts. With the pressed face
    // starting at 13, rows 0 to 12 fail on the first sample and 13 and 21 are both dark, giving
    // 13. The last row tried is 26, so the image must be at least 35 rows high.
    for (int row = 0; row <= 26; ++row) {
        if (Pixels::isDark(image.pixel(8, row)) && Pixels::isDark(image.pixel(8, row + 8)))
            return row;
    }
    return -1;
}

// What shows through where the button paints nothing: a grey that is neither dark nor light.
const QColor background(160, 160, 160);

bool isBackground(QRgb pixel)
{
    // QColor built from a QRgb ignores the alpha and is opaque, so just red, green and blue decide
    // the match.
    return QColor(pixel) == background;
}

// Samples one pixel in the top strip, where the resting button paints nothing, and one in the body
// of the face. The search for the pressed face then rules out a dark face at any height, including
// one that has not yet risen as far as the sampled strip pixel.
bool showsNormalFace(const QImage &image)
{
    return isBackground(image.pixel(55, 12)) && Pixels::isLight(image.pixel(8, 45)) &&
           pressedFaceTop(image) == -1;
}

// A shown window holding one caption button set up like the bottom bar's.
struct Host
{
    QWidget window;
    // Owned by the window through Qt's parent link, so it is deleted along with the window and
    // must not be deleted here.
    CustomButton *button;

    explicit Host(const QVariant &unclickRange = barUnclickRange)
    {
        Pixels::makePlainWindow(window, background);
        button = new CustomButton(&window);
        button->setGeometry(QRect(QPoint(20, 20), buttonSize));
        QFont font;
        font.setPointSize(20);
        button->setFont(font);
        button->setText(QStringLiteral("HIH"));
        // An invalid QVariant leaves the property unset, which is how a test asks for a button
        // with no range at all. An empty QRect still makes a valid QVariant and is therefore set.
        if (unclickRange.isValid())
            button->setProperty("unclickRange", unclickRange);
        window.show();
    }
};

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data runs first and fills a table,
// and its partner then runs once per row, fetching the columns by name and type.
class tst_CustomButton : public QObject
{
    Q_OBJECT

private slots:
    void captionColourFollowsState_data();
    void captionColourFollowsState();
    void pressAnimationRaisesPressedFaceToTop();
    void releaseInsideClicksAndRestoresNormalFace();
    void releaseOutsideRestoresNormalFaceWithoutClick();
    void pressAnimalDrawsPressedFaceAtFrame_data();
    void pressAnimalDrawsPressedFaceAtFrame();
    void pressInsideUnclickRangeIsIgnored_data();
    void pressInsideUnclickRangeIsIgnored();
    void pressWithoutUsableRangeAnimates_data();
    void pressWithoutUsableRangeAnimates();
    void textChangeShowsOnlyAfterDrawNormal();
    void captionShrinksToItsBox_data();
    void captionShrinksToItsBox();
    void largerButtonShowsPictureInTopLeftCorner();
    void styleDropsOnlyTheFocusFrame_data();
    void styleDropsOnlyTheFocusFrame();
};

// Being disabled outranks the state: 1, 2 and 4 all give 128 grey. When enabled, a state with no
// colour of its own, such as 3, falls back to the normal black.
void tst_CustomButton::captionColourFollowsState_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QColor>("colour");

    QTest::addRow("normal") << 1 << true << QColor(0, 0, 0);
    QTest::addRow("pressed, set by the owner") << 2 << true << QColor(255, 255, 255);
    QTest::addRow("dimmed") << 4 << true << QColor(108, 108, 108);
    QTest::addRow("unknown state") << 3 << true << QColor(0, 0, 0);
    QTest::addRow("disabled, normal") << 1 << false << QColor(128, 128, 128);
    QTest::addRow("disabled, pressed") << 2 << false << QColor(128, 128, 128);
    QTest::addRow("disabled, dimmed") << 4 << false << QColor(128, 128, 128);
}

void tst_CustomButton::captionColourFollowsState()
{
    QFETCH(int, state);
    QFETCH(bool, enabled);
    QFETCH(QColor, colour);

    Host host;
    QVERIFY(QTest::qWaitForWindowExposed(&host.window));
    // Set before the state, because setState() draws the picture and both settings should be in
    // place by then.
    host.button->setEnabled(enabled);
    host.button->setState(state);

    QCOMPARE(host.button->getTextColor(), colour);
    const QImage image = Pixels::grab(*host.button);
    // setState() draws the normal face whatever the state, without animation.
    QVERIFY(showsNormalFace(image));
    // Smoothed glyph edges lie between the ink and the face colour, so the ink itself is the
    // extreme value in the area. For the grey 108 the darkest pixel must be exactly 108; for
    // white, 255 is above 200 and the brightest pixel is compared instead.
    const int grey = qGray(colour.rgb());
    if (grey > 200)
        QCOMPARE(Pixels::brightest(image, captionArea), grey);
    else
        QCOMPARE(Pixels::darkest(image, captionArea), grey);
}

void tst_CustomButton::pressAnimationRaisesPressedFaceToTop()
{
    Host host;
    QVERIFY(QTest::qWaitForWindowExposed(&host.window));

    // Declared before the timer because the lambda fills it by reference, so it outlives the
    // timer.
    QList<int> tops;
    QTimer sampler;
    sampler.setInterval(5);
    connect(&sampler, &QTimer::timeout, this,
            [&] { tops.append(pressedFaceTop(Pixels::grab(*host.button))); });

    QTest::mousePress(host.button, Qt::LeftButton, {}, tapPos);
    // Colour and down state are checked straight after the press, with no waiting: they change
    // with the press itself, while the face needs the event loop to rise.
    QCOMPARE(host.button->getTextColor(), QColor(255, 255, 255));
    QVERIFY(host.button->isDown());
    sampler.start();
    // The retry loop runs the event loop, which lets both the animation and the sampler advance.
    QTRY_COMPARE(pressedFaceTop(Pixels::grab(*host.button)), 0);
    sampler.stop();

    // Seen through the screen, the pressed face only ever rises, from 26 rows down.
    tops.removeAll(-1);
    // Without at least one sample showing the pressed face, the loop below would pass without
    // checking anything.
    QVERIFY(!tops.isEmpty());
    for (int i = 0; i < tops.size(); ++i) {
        QVERIFY2(tops.at(i) >= 0 && tops.at(i) <= 26, qPrintable(QString::number(tops.at(i))));
        // Equal neighbours are allowed, since two samples can fall within one frame: 26, 20, 20,
        // 7, 0 passes, while 20, 22 fails.
        if (i > 0)
            QVERIFY(tops.at(i) <= tops.at(i - 1));
    }
    // The caption is white on the dark face.
    QCOMPARE(Pixels::brightest(Pixels::grab(*host.button), captionArea), 255);

    QTest::mouseRelease(host.button, Qt::LeftButton, {}, tapPos);
}

void tst_CustomButton::releaseInsideClicksAndRestoresNormalFace()
{
    Host host;
    QVERIFY(QTest::qWaitForWindowExposed(&host.window));
    QSignalSpy clicked(host.button, &QPushButton::clicked);

    QTest::mousePress(host.button, Qt::LeftButton, {}, tapPos);
    QTRY_COMPARE(pressedFaceTop(Pixels::grab(*host.button)), 0);
    QTest::mouseRelease(host.button, Qt::LeftButton, {}, tapPos);

    // Nothing is waited for after the release, so the click, the colour and the normal face must
    // all be there once the release has been handled.
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(host.button->getTextColor(), QColor(0, 0, 0));
    const QImage image = Pixels::grab(*host.button);
    QVERIFY(showsNormalFace(image));
    QCOMPARE(Pixels::darkest(image, captionArea), 0);
}

void tst_CustomButton::releaseOutsideRestoresNormalFaceWithoutClick()
{
    Host host;
    QVERIFY(QTest::qWaitForWindowExposed(&host.window));
    QSignalSpy clicked(host.button, &QPushButton::clicked);

    QTest::mousePress(host.button, Qt::LeftButton, {}, tapPos);
    QTRY_COMPARE(pressedFaceTop(Pixels::grab(*host.button)), 0);
    // The button's columns end at 110, so x = 200 is outside it, and a button released outside its
    // area does not click.
    QTest::mouseRelease(host.button, Qt::LeftButton, {}, QPoint(200, 30));

    QCOMPARE(clicked.count(), 0);
    QCOMPARE(host.button->getTextColor(), QColor(0, 0, 0));
    QVERIFY(showsNormalFace(Pixels::grab(*host.button)));
}

void tst_CustomButton::pressAnimalDrawsPressedFaceAtFrame_data()
{
    QTest::addColumn<int>("frame");
    QTest::addRow("first frame") << 26;
    QTest::addRow("half way") << 13;
    QTest::addRow("last frame") << 0;
}

void tst_CustomButton::pressAnimalDrawsPressedFaceAtFrame()
{
    QFETCH(int, frame);
    Host host;
    QVERIFY(QTest::qWaitForWindowExposed(&host.window));

    // The slot the time line drives, reached through the meta-object system.
    QVERIFY(QMetaObject::invokeMethod(host.button, "pressAnimal", Q_ARG(int, frame)));

    const QImage image = Pixels::grab(*host.button);
    QCOMPARE(pressedFaceTop(image), frame);
    // Frame 0 has no row above it to sample. For 13, row 12 must still show the background, so the
    // face starts exactly at the frame's row.
    if (frame > 0)
        QVERIFY(isBackground(image.pixel(55, frame - 1)));
    // The caption keeps its place whatever the frame.
    QCOMPARE(Pixels::darkest(image, QRect(5, 36, 101, 20)), 0);
}

void tst_CustomButton::pressInsideUnclickRangeIsIgnored_data()
{
    QTest::addColumn<QPoint>("pos");
    QTest::addColumn<bool>("ignored");

    // QTest takes the point 0, 0 for "the middle of the widget".
    QTest::addRow("left edge") << QPoint(0, 1) << true;
    // The strip covers columns 0 to 110 and rows 0 to 25, so the rows here include its last pixel,
    // 110, 25, and the first row past it, 26.
    QTest::addRow("middle of the strip") << QPoint(55, 12) << true;
    QTest::addRow("bottom-right corner of the strip") << QPoint(110, 25) << true;
    QTest::addRow("first row below the strip") << QPoint(10, 26) << false;
}

void tst_CustomButton::pressInsideUnclickRangeIsIgnored()
{
    QFETCH(QPoint, pos);
    QFETCH(bool, ignored);

    Host host;
    QVERIFY(QTest::qWaitForWindowExposed(&host.window));
    // Starting from the dimmed state makes an ignored press visible: the caption stays at 108,
    // distinct from both the pressed white and the normal black.
    host.button->setState(4);
    QSignalSpy clicked(host.button, &QPushButton::clicked);

    QTest::mousePress(host.button, Qt::LeftButton, {}, pos);
    QCOMPARE(host.button->isDown(), !ignored);
    QCOMPARE(host.button->getTextColor(), ignored ? QColor(108, 108, 108) : QColor(255, 255, 255));
    if (!ignored)
        QTRY_COMPARE(pressedFaceTop(Pixels::grab(*host.button)), 0);

    QTest::mouseRelease(host.button, Qt::LeftButton, {}, pos);
    QCOMPARE(clicked.count(), ignored ? 0 : 1);
    // Every release brings the normal state and face back, an ignored press's too.
    QCOMPARE(host.button->getTextColor(), QColor(0, 0, 0));
    QVERIFY(showsNormalFace(Pixels::grab(*host.button)));
}

void tst_CustomButton::pressWithoutUsableRangeAnimates_data()
{
    QTest::addColumn<QVariant>("range");

    QTest::addRow("no property") << QVariant();
    QTest::addRow("empty rectangle") << QVariant(QRect());
    // A string does not convert to a QRect, so the property is present but gives no usable range.
    QTest::addRow("not a rectangle") << QVariant(QStringLiteral("top strip"));
}

void tst_CustomButton::pressWithoutUsableRangeAnimates()
{
    QFETCH(QVariant, range);

    Host host(range);
    QVERIFY(QTest::qWaitForWindowExposed(&host.window));
    QSignalSpy clicked(host.button, &QPushButton::clicked);

    // Inside the strip that the bottom bar would protect.
    QTest::mousePress(host.button, Qt::LeftButton, {}, QPoint(10, 10));
    QVERIFY(host.button->isDown());
    QTRY_COMPARE(pressedFaceTop(Pixels::grab(*host.button)), 0);
    QTest::mouseRelease(host.button, Qt::LeftButton, {}, QPoint(10, 10));
    QCOMPARE(clicked.count(), 1);
}

void tst_CustomButton::captionShrinksToItsBox_data()
{
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("inPixels");

    QTest::addRow("bar's button, font in points") << 63 << false;
    QTest::addRow("bar's button, font in pixels") << 63 << true;
    QTest::addRow("button showing the whole picture") << 64 << false;
    QTest::addRow("button shorter than its face") << 50 << false;
}

void tst_CustomButton::captionShrinksToItsBox()
{
    QFETCH(int, height);
    QFETCH(bool, inPixels);

    Host host;
    QFont font;
    if (inPixels)
        font.setPixelSize(40);
    else
        font.setPointSize(30);
    host.button->setFont(font);
    host.button->setText(QStringLiteral("Upgrade"));
    host.button->resize(111, height);

    // The box lies inside the face as far as the button shows it, and ends with the button.
    const QRect box = host.button->captionRect();
    // The face spans rows 26 to 63. A button 63 high cuts off the last of them, and one 50 high
    // leaves rows 26 to 49, so the box can then be at most 24 rows high.
    QVERIFY(QRect(0, 26, 111, 38).contains(box));
    QVERIFY(box.bottom() < height);
    QVERIFY(box.height() > 0);

    const QFont drawn = host.button->captionFont();
    const QFontMetrics metrics(drawn);
    QVERIFY(metrics.horizontalAdvance(QStringLiteral("Upgrade")) <= box.width());
    QVERIFY(metrics.ascent() + metrics.descent() <= box.height());
    // The font keeps its kind of size and only ever shrinks.
    if (inPixels) {
        // pixelSize() is -1 for a font sized in points, so a positive value shows that the size is
        // still given in pixels.
        QVERIFY(drawn.pixelSize() > 0);
        QVERIFY(drawn.pixelSize() < 40);
    } else {
        QVERIFY(drawn.pointSizeF() < 30);
    }
    QCOMPARE(drawn.family(), font.family());
    QCOMPARE(host.button->captionText(), QStringLiteral("Upgrade"));
}

void tst_CustomButton::textChangeShowsOnlyAfterDrawNormal()
{
    Host host;
    QVERIFY(QTest::qWaitForWindowExposed(&host.window));
    // Makes the baseline come from the same call as the final picture, so the text is the one
    // thing that differs between them.
    host.button->drawNormal();
    const QImage before = Pixels::grab(*host.button);

    host.button->setText(QStringLiteral("Other"));
    QCOMPARE(Pixels::grab(*host.button), before);

    host.button->drawNormal();
    QVERIFY(Pixels::grab(*host.button) != before);
}

void tst_CustomButton::largerButtonShowsPictureInTopLeftCorner()
{
    Host host;
    host.button->resize(200, 100);
    QVERIFY(QTest::qWaitForWindowExposed(&host.window));

    const QImage image = Pixels::grab(*host.button);
    // Shows that the face was drawn at all; a blank button would pass the background loop below.
    // The picture is 111 by 64, so column 111 and row 64 are the first that must stay empty.
    QVERIFY(Pixels::isLight(image.pixel(8, 45)));
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (x >= 111 || y >= 64)
                QVERIFY(isBackground(image.pixel(x, y)));
        }
    }
}

void tst_CustomButton::styleDropsOnlyTheFocusFrame_data()
{
    QTest::addColumn<int>("element");
    QTest::addColumn<bool>("drawn");

    QTest::addRow("focus frame") << int(QStyle::PE_FrameFocusRect) << false;
    QTest::addRow("check box") << int(QStyle::PE_IndicatorCheckBox) << true;
    QTest::addRow("down arrow") << int(QStyle::PE_IndicatorArrowDown) << true;
}

void tst_CustomButton::styleDropsOnlyTheFocusFrame()
{
    QFETCH(int, element);
    QFETCH(bool, drawn);

    CustomButtonStyle style;
    // The factory hands ownership to the caller, hence the scoped pointer.
    QScopedPointer<QStyle> windows(QStyleFactory::create(QStringLiteral("Windows")));
    QVERIFY(windows);

    QWidget widget;
    widget.resize(40, 30);
    // The focus frame is drawn from this option type, and the other two elements can take it as a
    // plain QStyleOption.
    QStyleOptionFocusRect option;
    option.initFrom(&widget);
    option.rect = QRect(2, 2, 36, 26);
    option.state |= QStyle::State_HasFocus | QStyle::State_Enabled;

    auto paint = [&](const QStyle &painterStyle) {
        QImage image(40, 30, QImage::Format_ARGB32);
        // A new QImage has undefined contents, so it must be filled before images can be compared
        // pixel by pixel.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painterStyle.drawPrimitive(QStyle::PrimitiveElement(element), &option, &painter, &widget);
        return image;
    };
    QImage nothing(40, 30, QImage::Format_ARGB32);
    nothing.fill(Qt::transparent);

    const QImage reference = paint(*windows);
    // Proves that the Windows style draws something for this element with this option. Otherwise
    // an empty result from the button's style would say nothing about the focus frame being
    // dropped.
    QVERIFY(reference != nothing);
    QCOMPARE(paint(style), drawn ? reference : nothing);
}

// Supplies main() with the application object that widgets need. The generated moc code is
// included below the class because it needs the full definition.
QTEST_MAIN(tst_CustomButton)
#include "tst_custombutton.moc"
