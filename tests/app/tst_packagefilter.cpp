// The search filter finds exactly the lines that QString::indexOf finds ignoring case,
// whatever texts were searched for before.

#include "packagefilter.h"

#include <QtTest>

namespace {

// The yardstick for the filter: a plain scan with no memory of earlier searches. It keeps the
// order of the lines, and an empty text matches them all, the empty line too, because indexOf then
// returns 0.
QStringList plainMatches(const QStringList &lines, const QString &text)
{
    QStringList found;
    for (const QString &line : lines) {
        if (line.indexOf(text, 0, Qt::CaseInsensitive) != -1)
            found << line;
    }
    return found;
}

// Besides plain words the lines hold letters with more than one code point for the same folded
// letter, such as the micro sign and mu, the Kelvin sign and k, or the three sigmas. Lowering
// ASCII alone would miss these.
const QStringList lines{
    "alpha - 1.0 - First package",
    "",
    "BETA - 2 - Tools",
    QString::fromUtf8("micro - 1 - \u00b5 sign and \u03bc letter"),
    QString::fromUtf8("strasse - 1 - Stra\u00dfe"),
    QString::fromUtf8("kelvin - 1 - \u212a and k"),
    QString::fromUtf8("sigma - 1 - \u03a3 \u03c3 \u03c2"),
    QString::fromUtf8("caf\u00e9 - 1 - CAF\u00c9 cr\u00e8me"),
    "beta-tools - 2.1 - tools for beta",
};

} // namespace

class tst_PackageFilter : public QObject
{
    Q_OBJECT

private slots:
    void findsWhatCaseInsensitiveSearchFinds_data();
    void findsWhatCaseInsensitiveSearchFinds();
    void newLinesReplaceOldOnes();
};

// Each row is a sequence for one filter, since an answer could go wrong through what an earlier
// text left behind.
void tst_PackageFilter::findsWhatCaseInsensitiveSearchFinds_data()
{
    // Texts typed one after another into the search field.
    QTest::addColumn<QStringList>("typed");

    QTest::addRow("typing a word") << QStringList{"b", "be", "bet", "beta"};
    // A shorter text can match more lines than the one before, so the earlier result cannot simply
    // be narrowed.
    QTest::addRow("deleting back") << QStringList{"beta", "bet", "be", "", "t"};
    QTest::addRow("replacing the text") << QStringList{"tools", "alpha", "ALPHA - 1"};
    // "stools" matches no line, but "tools" matches two. The new text is part of the old one, not
    // an extension of it, so the empty result must not be kept.
    QTest::addRow("text inside the last one") << QStringList{"stools", "tools"};
    QTest::addRow("micro sign and mu")
        << QStringList{QString::fromUtf8("\u00b5"), QString::fromUtf8("\u039c")};
    QTest::addRow("sharp s") << QStringList{QString::fromUtf8("\u00df"), "ss",
                                            QString::fromUtf8("\u1e9e")};
    QTest::addRow("kelvin sign") << QStringList{QString::fromUtf8("\u212a"), "K"};
    QTest::addRow("sigma forms") << QStringList{QString::fromUtf8("\u03c2"),
                                                QString::fromUtf8("\u03a3")};
    QTest::addRow("accented capitals")
        << QStringList{QString::fromUtf8("caf\u00c9"), QString::fromUtf8("\u00c8")};
    QTest::addRow("no match then longer") << QStringList{"zz", "zzz"};
    // " - " matches every line but the empty one; " - 2" then leaves the two beta lines.
    QTest::addRow("separator") << QStringList{" - ", " - 2"};
}

void tst_PackageFilter::findsWhatCaseInsensitiveSearchFinds()
{
    QFETCH(QStringList, typed);

    // One filter serves the whole row and gets its lines once, so that anything it remembers
    // carries over from text to text.
    PackageFilter filter;
    filter.setLines(lines);
    for (const QString &text : typed)
        QCOMPARE(filter.matching(text), plainMatches(lines, text));
}

// Asks for the same text before and after the lines change: a result remembered from the old lines
// would give two matches instead of one.
void tst_PackageFilter::newLinesReplaceOldOnes()
{
    PackageFilter filter;
    filter.setLines(lines);
    QCOMPARE(filter.matching("beta").size(), 2);

    const QStringList next{"gamma - 3 - beta tester", "delta - 4 - other"};
    filter.setLines(next);
    QCOMPARE(filter.matching("beta"), QStringList{"gamma - 3 - beta tester"});
    // The line has a space between "beta" and "tester", so "betat" must not match.
    QCOMPARE(filter.matching("betat"), QStringList());
    QCOMPARE(filter.matching(""), next);
}

QTEST_MAIN(tst_PackageFilter)
#include "tst_packagefilter.moc"
