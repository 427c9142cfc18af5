// Versions are ordered as the package tools order them: Debian's rules.

#include "packageversion.h"

#include <QtTest>

// Checks the order of two version texts and the way a text is split into epoch, upstream part and
// revision. Both tests are driven by tables: a _data slot fills the rows and the slot of the same
// name runs once for each. The order is tested in both directions, so a row needs writing only one
// way round. The split is tested apart from it because the order rests on it: a hyphen or colon
// taken wrongly would move characters into another part.
class tst_PackageVersion : public QObject
{
    Q_OBJECT

private slots:
    void compare_data();
    void compare();
    void parts_data();
    void parts();
};

void tst_PackageVersion::compare_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    // Only the sign counts. The test reduces the result of compare to -1, 0 or 1 before it looks
    // here.
    QTest::addColumn<int>("order"); // -1: a before b, 0: the same, 1: a after b

    QTest::addRow("same text") << "1.0-1"
                               << "1.0-1" << 0;
    QTest::addRow("revision counts") << "1.0-1"
                                     << "1.0-2" << -1;
    QTest::addRow("no revision is revision 0") << "1.0"
                                               << "1.0-0" << 0;
    QTest::addRow("no revision before revision 1") << "1.0"
                                                   << "1.0-1" << -1;
    // The epoch is compared before anything else, so 1:0.9 comes after 2.0, which has none and
    // counts as epoch 0.
    QTest::addRow("epoch beats upstream") << "1:0.9"
                                          << "2.0" << 1;
    QTest::addRow("epoch 0 is no epoch") << "0:2.0"
                                         << "2.0" << 0;
    QTest::addRow("higher epoch") << "1:2.0"
                                  << "2:1.0" << -1;
    // A tilde sorts before even the end of the text, which is what lets a release candidate come
    // before its release.
    QTest::addRow("tilde before the end") << "1.0~rc1"
                                          << "1.0" << -1;
    QTest::addRow("two tildes before one") << "1.0~~"
                                           << "1.0~" << -1;
    QTest::addRow("tilde before letters") << "1.0~a"
                                          << "1.0a" << -1;
    QTest::addRow("tilde in the revision") << "1.0-1~bpo1"
                                           << "1.0-1" << -1;
    QTest::addRow("release candidates in order") << "1.0~rc1"
                                                 << "1.0~rc2" << -1;
    QTest::addRow("minor version as a number") << "1.36.1-r0"
                                               << "1.37.0-r0" << -1;
    QTest::addRow("major version") << "7.2-r0"
                                   << "8.0-r0" << -1;
    QTest::addRow("r revisions as numbers") << "1.0-r10"
                                            << "1.0-r9" << 1;
    // Runs of digits are compared as numbers: 10 is more than 9, although as text "10" would come
    // first.
    QTest::addRow("ten after nine") << "1.10"
                                    << "1.9" << 1;
    // Outside the digits letters come before other characters, which is not their order in ASCII,
    // where the plus comes before them.
    QTest::addRow("letters before other characters") << "1.0a"
                                                     << "1.0+" << -1;
    QTest::addRow("a letter after the end") << "1.0a"
                                            << "1.0" << 1;
    QTest::addRow("a plus after the end") << "1.0+1"
                                          << "1.0" << 1;
    QTest::addRow("a dot after the end") << "1.0.1"
                                         << "1.0" << 1;
    QTest::addRow("capitals before small letters") << "1.0A"
                                                   << "1.0a" << -1;
    QTest::addRow("plus before dot") << "1.0+x"
                                     << "1.0.x" << -1;
    QTest::addRow("leading zeros count for nothing") << "1.01"
                                                     << "1.1" << 0;
    QTest::addRow("leading zeros in a long number") << "007"
                                                    << "7" << 0;
    // Where one side has no digits left, the missing number counts as 0, so "1." equals "1.0".
    QTest::addRow("zero and nothing") << "1.0"
                                      << "1." << 0;
    // Thirty digits do not fit a 64-bit integer. The two differ in the last digit only, so a
    // conversion that overflows or rounds would lose the difference.
    QTest::addRow("numbers longer than any integer") << "1.123456789012345678901234567890"
                                                     << "1.123456789012345678901234567891" << -1;
    QTest::addRow("both empty") << ""
                                << "" << 0;
    QTest::addRow("empty before a version") << ""
                                            << "0.1" << -1;
    // The empty text is not the smallest of all: the tilde comes before the end, so "~1" is sorted
    // ahead of it.
    QTest::addRow("empty after a tilde version") << ""
                                                 << "~1" << 1;
    QTest::addRow("white space around") << " 1.0-1 "
                                        << "1.0-1" << 0;
    // Split at the last hyphen, both have the upstream part 1.0-beta, and the revisions 2 and 10
    // decide as numbers.
    QTest::addRow("hyphens in upstream, revision after the last") << "1.0-beta-2"
                                                                  << "1.0-beta-10" << -1;
    QTest::addRow("an epoch that is no number is no epoch") << "a:1.0"
                                                            << "a:1.0" << 0;
    // Only the first colon ends the epoch. The upstream parts are 1.0:2 and 1.0:10, and 2 is less
    // than 10.
    QTest::addRow("colon in upstream after an epoch") << "1:1.0:2-1"
                                                      << "1:1.0:10-1" << -1;
    QTest::addRow("date versions") << "20240101"
                                   << "20231231" << 1;
    // After "1." the numbers are 0 and 01, that is 0 and 1, so the order is settled before the
    // letter is reached.
    QTest::addRow("the number decides before a letter after it") << "1.0a"
                                                                 << "1.01" << -1;
}

void tst_PackageVersion::compare()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, order);

    // compare may return any negative or positive number, so both are brought to the values of the
    // column.
    const auto sign = [](int value) { return value < 0 ? -1 : (value > 0 ? 1 : 0); };
    QCOMPARE(sign(PackageVersion::compare(a, b)), order);
    // The order is the same read the other way round.
    QCOMPARE(sign(PackageVersion::compare(b, a)), -order);
}

void tst_PackageVersion::parts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("epoch");
    QTest::addColumn<QString>("upstream");
    QTest::addColumn<QString>("revision");

    QTest::addRow("all three") << "1:2.0-r3"
                               << "1"
                               << "2.0"
                               << "r3";
    QTest::addRow("upstream only") << "1.0"
                                   << ""
                                   << "1.0"
                                   << "";
    QTest::addRow("revision after the last hyphen") << "1.0-beta-2"
                                                    << ""
                                                    << "1.0-beta"
                                                    << "2";
    // An epoch has to be a number. Otherwise the colon and what stands before it stay in the
    // upstream part, so no text is lost.
    QTest::addRow("not an epoch") << "x:1.0"
                                  << ""
                                  << "x:1.0"
                                  << "";
    QTest::addRow("empty") << ""
                           << ""
                           << ""
                           << "";
}

void tst_PackageVersion::parts()
{
    QFETCH(QString, text);
    const PackageVersion version(text);
    // QTEST compares with the cell of the named column in the current row, so the expected parts
    // need no QFETCH.
    QTEST(version.epoch(), "epoch");
    QTEST(version.upstream(), "upstream");
    QTEST(version.revision(), "revision");
}

QTEST_MAIN(tst_PackageVersion)
#include "tst_packageversion.moc"
