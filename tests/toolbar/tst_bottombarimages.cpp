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
    const QImage compiled =
        QImage(QStringLiteral(":/images/") + name).convertToFormat(QImage::Format_ARGB32);
    const QImage painted =
        QImage(QDir(generated.path()).filePath(name)).convertToFormat(QImage::Format_ARGB32);
    QVERIFY(!painted.isNull());
    QCOMPARE(compiled, painted);
}

QTEST_GUILESS_MAIN(tst_BottomBarImages)
#include "tst_bottombarimages.moc"
