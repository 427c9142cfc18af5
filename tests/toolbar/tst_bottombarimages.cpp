#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The pictures the kit names, as compiled into it, with their sizes.
void addImageRows()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");

    const QSize face(111, 38);
    const QSize arrow(85, 45);
    QTest::addRow("caption face") << "5button_normal.png" << face;
    QTest::addRow("caption face, disabled (style sheet)") << "5button_disable.png" << face;
    QTest::addRow("caption face, disabled") << "5button_disabled.png" << face;
    QTest::addRow("caption face, pressed") << "5button_mousedown.png" << QSize(111, 64);
    for (const char *side : {"left", "right"}) {
        for (const char *state : {"normal", "mousedown", "disable"}) {
            QTest::addRow("%s arrow, %s", side, state)
                << QStringLiteral("arrow_%1_%2.png").arg(QLatin1String(side), QLatin1String(state))
                << arrow;
        }
    }
    QTest::addRow("float bar") << "5button_sec_normal.png" << QSize(579, 84);
    QTest::addRow("float bar separator") << "5button_sec_line.png" << QSize(1, 56);
    QTest::addRow("float bar highlight") << "5button_sec_highlight.png" << QSize(96, 16);
}

// Antialiased edges come out of the raster engine a little differently with the CPU's vector
// units: a pixel of an outline may differ by one in a channel. Compared premultiplied, a
// colour under low alpha weighs what it shows; each channel may be off by this much, in at
// most this share of the pixels.
constexpr int channelTolerance = 2;
constexpr double differingShare = 0.01;

// Null when the pictures match within the tolerance; otherwise what differs.
QString difference(const QImage &expected, const QImage &actual)
{
    if (expected.size() != actual.size()) {
        return QStringLiteral("size %1x%2, expected %3x%4")
            .arg(actual.width())
            .arg(actual.height())
            .arg(expected.width())
            .arg(expected.height());
    }
    const QImage a = expected.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage b = actual.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    int differing = 0;
    int beyondTolerance = 0;
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto *lineA = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *lineB = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = lineA[x];
            const QRgb q = lineB[x];
            const int delta = qMax(qMax(qAbs(qRed(p) - qRed(q)), qAbs(qGreen(p) - qGreen(q))),
                                   qMax(qAbs(qBlue(p) - qBlue(q)), qAbs(qAlpha(p) - qAlpha(q))));
            if (delta > 0)
                ++differing;
            if (delta > channelTolerance)
                ++beyondTolerance;
            largest = qMax(largest, delta);
        }
    }
    const int total = a.width() * a.height();
    if (beyondTolerance == 0 && differing <= differingShare * total)
        return QString();
    return QStringLiteral("%1 of %2 pixels differ, largest difference %3 in a channel "
                          "(premultiplied; allowed: %4 in at most %5 %)")
        .arg(differing)
        .arg(total)
        .arg(largest)
        .arg(channelTolerance)
        .arg(differingShare * 100);
}

} // namespace

class tst_BottomBarImages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void imageIsCompiledIn_data();
    void imageIsCompiledIn();
    void imageMatchesGenerator_data();
    void imageMatchesGenerator();
    void comparisonAllowsEdgeRounding_data();
    void comparisonAllowsEdgeRounding();

private:
    QTemporaryDir generated;
};

void tst_BottomBarImages::initTestCase()
{
    QVERIFY(generated.isValid());
    QProcess generator;
    generator.start(QStringLiteral(IMAGEGEN), {generated.path()});
    QVERIFY(generator.waitForFinished(30000));
    QCOMPARE(generator.exitStatus(), QProcess::NormalExit);
    QCOMPARE(generator.exitCode(), 0);
}

void tst_BottomBarImages::imageIsCompiledIn_data()
{
    addImageRows();
}

void tst_BottomBarImages::imageIsCompiledIn()
{
    QFETCH(QString, name);
    QFETCH(QSize, size);

    // A program linking the static kit finds its resources without doing anything itself.
    const QImage image(QStringLiteral(":/images/") + name);
    QVERIFY(!image.isNull());
    QCOMPARE(image.size(), size);
}

void tst_BottomBarImages::imageMatchesGenerator_data()
{
    addImageRows();
}

void tst_BottomBarImages::imageMatchesGenerator()
{
    QFETCH(QString, name);

    // The committed pictures are the generator's output; compare pixels, not PNG bytes.
    const QImage compiled(QStringLiteral(":/images/") + name);
    const QImage painted(QDir(generated.path()).filePath(name));
    QVERIFY(!painted.isNull());
    const QString differs = difference(compiled, painted);
    QVERIFY2(differs.isNull(), qPrintable(name + QStringLiteral(": ") + differs));
}

void tst_BottomBarImages::comparisonAllowsEdgeRounding_data()
{
    QTest::addColumn<QImage>("actual");
    QTest::addColumn<bool>("matches");

    // A caption face's size, 4218 pixels, half transparent like an outline.
    const auto face = [] {
        QImage image(111, 38, QImage::Format_ARGB32);
        image.fill(qRgba(19, 40, 60, 170));
        return image;
    };
    // The first COUNT pixels of the face with their colour changed.
    const auto changed = [face](int count, QRgb colour) {
        QImage image = face();
        for (int i = 0; i < count; ++i)
            image.setPixel(i % image.width(), i / image.width(), colour);
        return image;
    };

    QTest::addRow("same") << face() << true;
    QTest::addRow("3 outline pixels 1 apart in red, equal premultiplied")
        << changed(3, qRgba(20, 40, 60, 170)) << true;
    QTest::addRow("40 pixels 2 apart premultiplied") << changed(40, qRgba(22, 40, 60, 170)) << true;
    QTest::addRow("a pixel 3 apart premultiplied") << changed(1, qRgba(24, 40, 60, 170)) << false;
    QTest::addRow("a pixel of another alpha") << changed(1, qRgba(19, 40, 60, 255)) << false;
    QTest::addRow("2 percent of the pixels 1 apart")
        << changed(85, qRgba(21, 40, 60, 170)) << false;
    QTest::addRow("one column wider") << QImage(face().copy(0, 0, 112, 38)) << false;
}

void tst_BottomBarImages::comparisonAllowsEdgeRounding()
{
    QFETCH(QImage, actual);
    QFETCH(bool, matches);

    QImage expected(111, 38, QImage::Format_ARGB32);
    expected.fill(qRgba(19, 40, 60, 170));
    const QString differs = difference(expected, actual);
    QCOMPARE(differs.isNull(), matches);
    if (!matches)
        QVERIFY(!differs.isEmpty());
}

QTEST_GUILESS_MAIN(tst_BottomBarImages)
#include "tst_bottombarimages.moc"
