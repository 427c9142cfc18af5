// The search filter finds exactly the lines that QString::indexOf finds ignoring case,
// whatever texts were searched for before.

#include "fontadvances.h"
#include "packagefilter.h"
#include "packagelines.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QRandomGenerator>
#include <QtMath>
#include <QtTest>

namespace {

// Asks QString::indexOf about each line on its own and keeps the hits in their order, duplicates
// included, so a result can be compared with matching() as a whole list. An empty text is found at
// index 0 of every line, the empty line too, and so returns them all.
QStringList plainMatches(const QStringList &lines, const QString &text)
{
    QStringList found;
    for (const QString &line : lines) {
        if (line.indexOf(text, 0, Qt::CaseInsensitive) != -1)
            found << line;
    }
    return found;
}

// Ignoring case joins letters that look unrelated: U+00B5 and U+03BC fold to the same letter,
// U+212A folds to k, and all three sigmas fold to one. Keep these characters when changing the
// lines; the typed texts are chosen to meet them.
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

// Lines as the program has them, read as Latin-1; they are kept apart from lines beyond it.
const QStringList latin1Lines{
    "alpha - 1.0 - First package",
    "",
    "BETA - 2 - Tools",
    QString::fromLatin1("micro - 1 - \xb5 sign"),
    QString::fromLatin1("strasse - 1 - Stra\xdf"
                        "e"),
    QString::fromLatin1("caf\xe9 - 1 - CAF\xc9 cr\xe8me"),
    QString::fromLatin1("ydots - 1 - \xff and \xdf and \xd7\xf7"),
    "kelvin - 1 - k and K",
    "long s - 1 - s and S",
    "beta-tools - 2.1 - tools for beta",
};

// The list's font as the window sets it.
QFont listFont()
{
    QFont font;
    font.setPointSize(18);
    font.setKerning(false);
    return font;
}

} // namespace

// QtTest runs the private slots as tests and feeds each from the slot of the same name ending in
// _data; addTypedRows() stands outside the slots so that it is not run as a test. The filter gets
// its lines either as a QStringList or as a shared PackageLines that has taken the tool's output
// as bytes and was closed with finishOutput().
class tst_PackageFilter : public QObject
{
    Q_OBJECT

    static void addTypedRows(const char *prefix);

private slots:
    void findsWhatCaseInsensitiveSearchFinds_data();
    void findsWhatCaseInsensitiveSearchFinds();
    void newLinesReplaceOldOnes();
    void matchesNeverSpanTwoLines_data();
    void matchesNeverSpanTwoLines();
    void widestMatchIsWidestInPixels_data();
    void widestMatchIsWidestInPixels();
    void widthIsNeverNarrowerThanDrawn_data();
    void widthIsNeverNarrowerThanDrawn();
    void outputInPiecesGivesTheRunsLines_data();
    void outputInPiecesGivesTheRunsLines();
    void longAndManyLinesAreSearchedWhole_data();
    void longAndManyLinesAreSearchedWhole();
};

void tst_PackageFilter::findsWhatCaseInsensitiveSearchFinds_data()
{
    // Texts typed one after another into the search field, over mixed and Latin-1 lines.
    QTest::addColumn<QStringList>("typed");
    // The prefix does more than name the rows: the test searches latin1Lines for tags that begin
    // with "latin-1" and the mixed lines for the others.
    addTypedRows("mixed: ");
    addTypedRows("latin-1: ");
    // Neither letter is in Latin-1, yet both fold to the same letter as the micro sign. A search
    // that gave up on texts beyond Latin-1 would miss the line "micro".
    QTest::addRow("latin-1: mu and capital mu find the micro sign")
        << QStringList{QString::fromUtf8("\u03bc"), QString::fromUtf8("\u039c")};
    // U+0178 lies beyond Latin-1, but its small letter is U+00FF, the last character of Latin-1.
    QTest::addRow("latin-1: capital y diaeresis")
        << QStringList{QString::fromUtf8("\u0178"), QString::fromUtf8("\u00ff and")};
    // The long s folds to a plain s, so "s and" extends the first text once both are folded,
    // though not as typed.
    QTest::addRow("latin-1: long s") << QStringList{QString::fromUtf8("\u017f"), "s and"};
    // The first two texts find nothing in Latin-1 lines. The "a" after them must find lines again,
    // so their empty result may not be narrowed further.
    QTest::addRow("latin-1: beyond, then more")
        << QStringList{QString::fromUtf8("\u03a3"), QString::fromUtf8("\u03a3a"), "a"};
    QTest::addRow("latin-1: capital letters as typed") << QStringList{"A", "AL", "ALPHA - 1.0 -"};
}

void tst_PackageFilter::addTypedRows(const char *prefix)
{
    // Both strings are arguments of the format, so a percent sign in a tag is printed and not read
    // as a conversion. The returned row lets the caller stream its texts into it.
    const auto addRow = [&](const char *tag) -> QTestData & {
        return QTest::addRow("%s%s", prefix, tag);
    };
    addRow("typing a word") << QStringList{"b", "be", "bet", "beta"};
    // A shorter text can match more, so lines must come back: over the mixed lines "beta" finds
    // two and the final "t" finds five.
    addRow("deleting back") << QStringList{"beta", "bet", "be", "", "t"};
    addRow("replacing the text") << QStringList{"tools", "alpha", "ALPHA - 1"};
    // No line holds "stools", but two hold "tools". Being part of the last text does not make the
    // new one a narrower search.
    addRow("text inside the last one") << QStringList{"stools", "tools"};
    addRow("micro sign and mu") << QStringList{QString::fromUtf8("\u00b5"),
                                               QString::fromUtf8("\u039c")};
    // Folding goes character by character: U+1E9E becomes the sharp s, which never becomes "ss".
    // So "ss" finds the line by its name "strasse", and the other two find it by its description.
    addRow("sharp s") << QStringList{QString::fromUtf8("\u00df"), "ss",
                                     QString::fromUtf8("\u1e9e")};
    addRow("kelvin sign") << QStringList{QString::fromUtf8("\u212a"), "K"};
    addRow("sigma forms") << QStringList{QString::fromUtf8("\u03c2"), QString::fromUtf8("\u03a3")};
    addRow("accented capitals") << QStringList{QString::fromUtf8("caf\u00c9"),
                                               QString::fromUtf8("\u00c8")};
    addRow("no match then longer") << QStringList{"zz", "zzz"};
    addRow("separator") << QStringList{" - ", " - 2"};
}

void tst_PackageFilter::findsWhatCaseInsensitiveSearchFinds()
{
    QFETCH(QStringList, typed);

    const QStringList &shown =
        QByteArray(QTest::currentDataTag()).startsWith("latin-1") ? latin1Lines : lines;
    // One filter takes all the texts of a row in turn, so whatever it keeps from one search is
    // there for the next. A new filter for each text would test only first searches.
    PackageFilter filter;
    filter.setAdvances(FontAdvances::of(listFont()));
    filter.setLines(shown);
    for (const QString &text : typed)
        QCOMPARE(filter.matching(text), plainMatches(shown, text));
}

void tst_PackageFilter::newLinesReplaceOldOnes()
{
    PackageFilter filter;
    filter.setLines(lines);
    QCOMPARE(filter.matching("beta").size(), 2);

    const QStringList next{"gamma - 3 - beta tester", "delta - 4 - other"};
    filter.setLines(next);
    // The same text is asked again with no other between, so an answer kept from before setLines()
    // would show up here as the two old lines.
    QCOMPARE(filter.matching("beta"), QStringList{"gamma - 3 - beta tester"});
    QCOMPARE(filter.matching("betat"), QStringList());
    QCOMPARE(filter.matching(""), next);
}

void tst_PackageFilter::matchesNeverSpanTwoLines_data()
{
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QString>("text");

    QTest::addRow("end and start") << QStringList{"one - 1 - ab", "cd - 2 - two"} << "bcd";
    QTest::addRow("over an empty line") << QStringList{"ab", "", "cd"} << "bcd";
    // No line holds this text in any case. A hit could only be put together from the end of one
    // line, the start of the next and whatever stands between them.
    QTest::addRow("capital where lines meet") << QStringList{"xa", "by"} << "aAb";
    QTest::addRow("beyond Latin-1") << QStringList{QString::fromUtf8("\u03c3a"), "b"} << "ab";
}

void tst_PackageFilter::matchesNeverSpanTwoLines()
{
    QFETCH(QStringList, shown);
    QFETCH(QString, text);

    PackageFilter filter;
    filter.setLines(shown);
    QCOMPARE(filter.matching(text), plainMatches(shown, text));
    // For "bcd" this asks for "bc", whose letters still lie on two lines; "ab" is only two
    // characters long and is simply asked twice.
    QCOMPARE(filter.matching(text.left(2)), plainMatches(shown, text.left(2)));
}

void tst_PackageFilter::widestMatchIsWidestInPixels_data()
{
    QTest::addColumn<QString>("text");

    QTest::addRow("every line") << "";
    QTest::addRow("narrow letters win on length, wide ones on pixels") << "i";
    QTest::addRow("only the short wide line") << "w";
    QTest::addRow("no match") << "zz";
}

void tst_PackageFilter::widestMatchIsWidestInPixels()
{
    QFETCH(QString, text);

    const QFontMetrics metrics(listFont());
    if (metrics.horizontalAdvance(QLatin1Char('W')) <= metrics.horizontalAdvance(QLatin1Char('i')))
        QSKIP("the default font is not proportional here");
    const QStringList shown{"short - 1", "ii - 1 - " + QString(80, 'i'), "",
                            "WW - 1 - " + QString(45, 'W'), "mid - 2 - iWiW"};
    PackageFilter filter;
    filter.setAdvances(FontAdvances::of(listFont()));
    filter.setLines(shown);
    const QStringList found = filter.matching(text);
    QCOMPARE(found, plainMatches(shown, text));

    // The row counts among the matches, not among all lines: for "w" the "WW" line is row 0,
    // though it is fourth in the list. Only a wider line replaces the one found, so the first of
    // equals wins, and -1 stands for no match.
    int widest = -1;
    for (int row = 0; row < found.size(); ++row) {
        if (widest < 0 ||
            metrics.horizontalAdvance(found.at(row)) > metrics.horizontalAdvance(found.at(widest)))
            widest = row;
    }
    QCOMPARE(filter.widestMatch(), widest);
    if (widest >= 0)
        QVERIFY(filter.widestMatchWidth() >= metrics.horizontalAdvance(found.at(widest)));
    else
        QCOMPARE(filter.widestMatchWidth(), 0);
}

void tst_PackageFilter::widthIsNeverNarrowerThanDrawn_data()
{
    QTest::addColumn<QString>("line");

    // Pairs that this kind of font kerns apart, ligatures, tab stops, controls drawn as
    // nothing, and text beyond Latin-1.
    QTest::addRow("kerned pairs") << QString::fromLatin1("AAAA-J-J-JLALALA\xab\xc6\xab\xc6 To Wa");
    QTest::addRow("ligatures") << "ffi fl office affluent";
    QTest::addRow("tabs") << "a\tbb\tccc\t\td";
    // The literal is cut after each escape because a hex escape takes every hex digit that
    // follows: "\x0c" directly before "c" would be read as one longer number.
    QTest::addRow("controls") << QString::fromLatin1("a\rb\x0c"
                                                     "c\x9c"
                                                     "d\xad"
                                                     "e\x01");
    QTest::addRow("beyond Latin-1") << QString::fromUtf8("\u03a3\u03c3 \u212a \u2014 AV");
    QTest::addRow("a package line") << "imagemagick-lite - 1.0 - without the X11 and document c";
    // The fixed seed gives the same lines in each run, so a failing row can be repeated. bounded()
    // leaves out its upper end, so the characters run from 32 to 255.
    QRandomGenerator random(13);
    for (int i = 0; i < 20; ++i) {
        QString line;
        for (int c = 0; c < 60; ++c)
            line += QChar(random.bounded(32, 256));
        QTest::addRow("printable Latin-1 %d", i) << line;
    }
}

void tst_PackageFilter::widthIsNeverNarrowerThanDrawn()
{
    QFETCH(QString, line);

    PackageFilter filter;
    filter.setAdvances(FontAdvances::of(listFont()));
    filter.setLines({line});
    filter.matching(QString());
    QCOMPARE(filter.widestMatch(), 0);
    QVERIFY2(filter.widestMatchWidth() >= QFontMetrics(listFont()).horizontalAdvance(line),
             qPrintable(QString::number(filter.widestMatchWidth())));
    // QFontMetrics gives whole pixels and can round down, so the fractional width is asked too: a
    // line of 100.4 pixels needs 101.
    QVERIFY(filter.widestMatchWidth() >= qCeil(QFontMetricsF(listFont()).horizontalAdvance(line)));
}

void tst_PackageFilter::outputInPiecesGivesTheRunsLines_data()
{
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QStringList>("expected");

    QTest::addRow("plain lines") << QByteArray("a - 1\nB - 2\n") << QStringList{"a - 1", "B - 2"};
    QTest::addRow("no final line break") << QByteArray("a\nb") << QStringList{"a", "b"};
    QTest::addRow("empty lines") << QByteArray("\n\na\n\n") << QStringList{"", "", "a", ""};
    QTest::addRow("crlf") << QByteArray("a\r\nb\r\n") << QStringList{"a", "b"};
    QTest::addRow("lone cr") << QByteArray("a\rb\nc\r") << QStringList{"a b", "c "};
    // Only the CR directly before a line feed belongs to the line break. The second line is two
    // CRs and a line feed: the last CR goes with the break, the first is kept as a space.
    QTest::addRow("cr only line") << QByteArray("\r\n\r\r\n") << QStringList{"", " "};
    QTest::addRow("utf-8") << QByteArray("caf\xc3\xa9 - CAF\xc3\x89\n\xc2\xb5 \xe2\x84\xaa\n")
                           << QStringList{QString::fromUtf8("caf\u00e9 - CAF\u00c9"),
                                          QString::fromUtf8("\u00b5 \u212a")};
    // 0xE9 starts a sequence that the CR breaks off, and 0xFF and 0xFE never occur in UTF-8, so
    // each of the three bytes becomes one U+FFFD.
    QTest::addRow("bytes that are no utf-8")
        << QByteArray("caf\xe9\r\nA\xff\xfe"
                      "B\n")
        << QStringList{QString::fromUtf8("caf\ufffd"), QString::fromUtf8("A\ufffd\ufffdB")};
    QTest::addRow("nothing") << QByteArray() << QStringList{};
}

void tst_PackageFilter::outputInPiecesGivesTheRunsLines()
{
    QFETCH(QByteArray, output);
    QFETCH(QStringList, expected);

    const CharAdvances advances = FontAdvances::of(listFont());
    PackageLines whole(advances);
    whole.setLines(expected);
    // Every split into two pieces, and one piece a byte.
    QList<QList<qsizetype>> splits{{}};
    // Both ends are included, so the piece before the cut may be empty or already the whole
    // output.
    for (qsizetype at = 0; at <= output.size(); ++at)
        splits.append(QList<qsizetype>{at});
    QList<qsizetype> everyByte;
    for (qsizetype at = 1; at < output.size(); ++at)
        everyByte << at;
    splits.append(everyByte);
    for (const QList<qsizetype> &split : std::as_const(splits)) {
        auto lines = std::make_shared<PackageLines>(advances);
        // Each call passes the whole output up to the cut, not just the new piece: for "a\nb" byte
        // by byte that is "a", then "a\n", and finishOutput() gets all three bytes. Lines already
        // made must not be made again.
        for (qsizetype at : split)
            lines->appendOutput(QByteArrayView(output).first(at));
        lines->finishOutput(output);

        QStringList made;
        for (int row = 0; row < lines->count(); ++row) {
            made << lines->line(row);
            QCOMPARE(lines->width(row), whole.width(row));
        }
        QCOMPARE(made, expected);
        QCOMPARE(lines->widestLine(), whole.widestLine());

        PackageFilter filter;
        filter.setLines(lines);
        // The texts are UTF-8 bytes, decoded below. "b\r" must find nothing in any row, as no
        // expected line keeps a CR.
        for (const char *text : {"a", "A ", " ", "\xc3\x89", "b\r", "\xce\xbc", "k", "c ",
                                 "\xef\xbf\xbd", "a\xef\xbf\xbd"}) {
            const QString wanted = QString::fromUtf8(text);
            QCOMPARE(filter.matching(wanted), plainMatches(expected, wanted));
        }
    }
}

void tst_PackageFilter::longAndManyLinesAreSearchedWhole_data()
{
    // The search folds the text a block of some kilobytes at a time: lines that cross the
    // blocks' ends, and a few lines beyond ASCII among many plain ones.
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QStringList>("typed");

    // Each replacement swaps nine bytes for nine, so the length stays 200000. At 32760 the word
    // covers bytes 32760 to 32768 and so crosses 32768; the other two cross 65536 and 131072 in
    // the same way.
    QByteArray longLine = QByteArray("x").repeated(200000);
    for (qsizetype at : {qsizetype(32760), qsizetype(65530), qsizetype(131071)})
        longLine.replace(at, 9, "NeedleHit");
    QTest::addRow("a line far longer than a block")
        << (longLine + "\nshort needlehit\n" + longLine.right(40000) + "NEEDLEHIT")
        << QStringList{"needlehit", "xneedlehitx", "needlehitxxx", "x"};
    QByteArray many;
    for (int i = 0; i < 20000; ++i) {
        many += "pkg" + QByteArray::number(i) + " - 1.0 - ";
        if (i % 5000 == 17)
            many += "lo\xc5\xbf"
                    "e Kelvin \xe2\x84\xaa\r\n"; // long s, Kelvin sign
        else if (i % 5000 == 18)
            many += "a lone\rcr\r\n";
        else
            many += "plain text of a package\r\n";
    }
    // "se" must find the long s in the middle of a word, and "lone cr" and "e c" match across the
    // CR that was turned into a space.
    QTest::addRow("many plain lines, a few beyond ASCII or with a CR")
        << many << QStringList{"s", "se", "k", "ke", "lone cr", "e c", "pkg19999", "9 - 1"};
}

void tst_PackageFilter::longAndManyLinesAreSearchedWhole()
{
    QFETCH(QByteArray, output);
    QFETCH(QStringList, typed);

    auto lines = std::make_shared<PackageLines>();
    // Unlike appendOutput(), addOutput() is given only the new bytes, 4096 at a time; mid()
    // shortens the last piece by itself. The expected matches come from the lines as made here, so
    // this test judges the search and not the splitting.
    for (qsizetype at = 0; at < output.size(); at += 4096)
        lines->addOutput(output.mid(at, 4096));
    lines->finishOutput();
    QStringList all;
    for (int row = 0; row < lines->count(); ++row)
        all << lines->line(row);
    PackageFilter filter;
    filter.setLines(lines);
    for (const QString &text : std::as_const(typed))
        QCOMPARE(filter.matching(text), plainMatches(all, text));
}

// The moc file is included because the class with Q_OBJECT is declared in this source file and not
// in a header; its name must follow the file's name.
QTEST_MAIN(tst_PackageFilter)
#include "tst_packagefilter.moc"
