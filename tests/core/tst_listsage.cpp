// How old the package lists are, from the modification times of real list files.

#include "listsage.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Ages are set as modification times counted back from one "now", which is also handed to
// ListsAge, so a slow run cannot shift a result.
class tst_ListsAge : public QObject
{
    Q_OBJECT

private slots:
    void ages_data();
    void ages();
};

void tst_ListsAge::ages_data()
{
    QTest::addColumn<QList<int>>("ageInHours"); // one list file each; none: no lists
    QTest::addColumn<bool>("old");
    QTest::addColumn<QString>("warning");
    QTest::addColumn<QString>("hint");

    QTest::addRow("fresh lists") << QList<int>{2} << false << QString() << QString();
    // The limit itself, 336 hours, is not old yet.
    QTest::addRow("exactly two weeks") << QList<int>{14 * 24} << false << QString() << QString();
    QTest::addRow("a day more than two weeks")
        << QList<int>{15 * 24} << true << "The package lists are 15 days old: tap Update."
        << "The package lists are 15 days old; an Update may help.";
    // 1085 hours are 45 days and 5 hours; the text counts whole days only.
    QTest::addRow("45 days") << QList<int>{45 * 24 + 5} << true
                             << "The package lists are 45 days old: tap Update."
                             << "The package lists are 45 days old; an Update may help.";
    // One list a day old outweighs another of 90 days.
    QTest::addRow("the newest list counts")
        << QList<int>{90 * 24, 24} << false << QString() << QString();
    // A negative age sets the time 48 hours ahead, which counts as fresh.
    QTest::addRow("a list from the future") << QList<int>{-48} << false << QString() << QString();
    QTest::addRow("no lists") << QList<int>{} << true << "No package lists yet: tap Update."
                              << "No package lists yet; an Update may help.";
}

void tst_ListsAge::ages()
{
    QFETCH(QList<int>, ageInHours);
    QFETCH(bool, old);
    QFETCH(QString, warning);
    QFETCH(QString, hint);

    QTemporaryDir dir;
    const QDateTime now = QDateTime::currentDateTime();
    // This path is never created, so every row also shows that a missing file is passed over.
    QStringList files{dir.filePath("missing")};
    for (int i = 0; i < ageInHours.size(); ++i) {
        QFile file(dir.filePath(QStringLiteral("list%1").arg(i)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The file must be open for its time to be set. An age of 2 becomes now - 7200 seconds.
        QVERIFY(file.setFileTime(now.addSecs(-3600LL * ageInHours.at(i)),
                                 QFileDevice::FileModificationTime));
        files << file.fileName();
    }
    // A folder of that name is no list.
    QVERIFY(QDir(dir.path()).mkdir("folder"));
    files << dir.filePath("folder");

    const ListsAge age = ListsAge::of(files, now);
    QCOMPARE(age.isOld(), old);
    QCOMPARE(age.missing(), ageInHours.isEmpty());
    QCOMPARE(age.warning(), warning);
    QCOMPARE(age.downloadHint(), hint);
}

QTEST_GUILESS_MAIN(tst_ListsAge)
#include "tst_listsage.moc"
