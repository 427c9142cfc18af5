// The history of commands on the device: records written, bounded and rotated, read back
// across a restart as data whatever the files hold, and the sheet's line of each; on real
// files in a temporary folder.

#include "historylog.h"
#include "historyrecord.h"
#include "immutableflag.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

// Carries its own offset of +01:00, so the instant and its written form stay the same in whatever
// time zone the tests run. It also serves as "now" in several tests, which puts reading and
// writing in the same year.
const QDateTime when(QDate(2024, 12, 12), QTime(14, 2, 33), Qt::OffsetFromUTC, 3600);

// Fills every field that the round trip compares. The text holds an empty line between two
// paragraphs, so a record with an empty line inside one field is what the other tests write as
// well.
HistoryRecord record(const QString &command, const QStringList &packages, const QString &outcome,
                     const QStringList &output = {"Installing aria2 (1.36.0-r0) to root...",
                                                  "Successfully terminated."})
{
    HistoryRecord r;
    r.time = when;
    r.tool = QStringLiteral("the classic ipkg");
    r.versionLine = QStringLiteral("ipkg version 0.99.163");
    r.command = command;
    // At most the first package counts as named: {"aria2", "libcares"} gives {"aria2"}. mid() also
    // copes with an empty list, as for an update, where first() would not.
    r.names = packages.mid(0, 1);
    r.packages = packages;
    r.outcome = outcome;
    // Any outcome but the failed word gets the title of a completion, even "Odd" in the summary
    // rows.
    r.title = outcome == HistoryRecord::failedWord ? QStringLiteral("Ipkg failed!")
                                                   : QStringLiteral("Ipkg Completed!");
    r.text = QStringLiteral("Packages succesfully installed.\n\nSecond paragraph.");
    r.output = output;
    return r;
}

// Keeps the order of the records, so that one comparison checks both which records were read and
// how they are sorted.
QStringList actions(const QList<HistoryRecord> &records)
{
    QStringList result;
    for (const HistoryRecord &r : records)
        result << r.action();
    return result;
}

} // namespace

// QtTest pairs a slot with the slot of the same name ending in _data and runs it once for each
// row. The tests that touch the disk make a temporary folder of their own, so they share no state
// and can run singly.
class tst_History : public QObject
{
    Q_OBJECT

private slots:
    void recordsRoundTrip_data();
    void recordsRoundTrip();
    void summaryLines_data();
    void summaryLines();
    void paneExcerptKeepsFirstAndLastLines();
    void hostileTextStaysData_data();
    void hostileTextStaysData();
    void survivesARestartNewestFirst();
    void rotatesAtTheLimitKeepingOneOlderFile();
    void failuresLeaveNothingBehind_data();
    void failuresLeaveNothingBehind();
};

void tst_History::recordsRoundTrip_data()
{
    QTest::addColumn<QStringList>("output");

    QTest::addRow("ordinary lines") << QStringList{"Installing aria2", "Successfully terminated."};
    // Output may hold lines that a format made of lines could take for a separator or a mark; they
    // must come back unchanged and in number.
    QTest::addRow("empty lines and lines of dots")
        << QStringList{"first", "", ".", "..", ". dot", "last"};
    // Read as fields, these lines would start a third record or overwrite the outcome and time of
    // the real one.
    QTest::addRow("lines that look like fields and records") << QStringList{
        "Record: crateman history 1", "Outcome: Completed", "Time: 1999-01-01T00:00:00"};
    // Must come back as an empty list, not as a list with one empty line.
    QTest::addRow("no output at all") << QStringList{};
    QTest::addRow("UTF-8 and tabs") << QStringList{"café \u2713", "a\tb"};
}

void tst_History::recordsRoundTrip()
{
    QFETCH(QStringList, output);

    const HistoryRecord written =
        record("install", {"aria2", "libcares"}, HistoryRecord::completedWord, output);
    // Two copies in a row show that the end of a record is found: output that ran on into the next
    // record would give one record, not two.
    const QList<HistoryRecord> read = HistoryRecord::parse(written.toText() + written.toText());
    QCOMPARE(read.size(), 2);
    for (const HistoryRecord &r : read) {
        QCOMPARE(r.time, when);
        // QDateTime compares instants, so 13:02:33 UTC would pass the check above; the offset
        // needs its own.
        QCOMPARE(r.time.offsetFromUtc(), 3600);
        QCOMPARE(r.tool, written.tool);
        QCOMPARE(r.versionLine, written.versionLine);
        QCOMPARE(r.command, written.command);
        QCOMPARE(r.names, written.names);
        QCOMPARE(r.packages, written.packages);
        QCOMPARE(r.outcome, written.outcome);
        QCOMPARE(r.title, written.title);
        QCOMPARE(r.text, written.text);
        QCOMPARE(r.output, output);
    }
}

void tst_History::summaryLines_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("packages");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("summary");

    // Nine packages in all: the first is named and the other 9 - 1 = 8 are counted.
    const QStringList nine{"aria2", "a", "b", "c", "d", "e", "f", "g", "h"};
    QTest::addRow("an install with what came with it")
        << "install" << nine << HistoryRecord::completedWord << when.addDays(3)
        << "12 Dec 14:02 \u00b7 Installed aria2 and 8 more \u00b7 Completed";
    // A failed command is told as "Remove", not "Removed", since nothing is claimed to be done.
    QTest::addRow("a failed remove") << "remove" << QStringList{"nano"} << HistoryRecord::failedWord
                                     << when << "12 Dec 14:02 \u00b7 Remove nano \u00b7 Failed";
    // With no package named, the line speaks of every package.
    QTest::addRow("an upgrade of everything")
        << "upgrade" << QStringList{} << HistoryRecord::completedWord << when
        << "12 Dec 14:02 \u00b7 Upgraded every package \u00b7 Completed";
    // Seen from December 2025 the date gets its year; the rows read in 2024 leave it out.
    QTest::addRow("an update, read in another year")
        << "update" << QStringList{} << HistoryRecord::completedWord << when.addYears(1)
        << "12 Dec 2024 14:02 \u00b7 Updated the package lists \u00b7 Completed";
    // An unknown command and an unknown outcome are shown in their own words.
    QTest::addRow("a command this program does not know")
        << "frobnicate" << QStringList{"x"} << "Odd" << when
        << "12 Dec 14:02 \u00b7 frobnicate x \u00b7 Odd";
}

void tst_History::summaryLines()
{
    QFETCH(QString, command);
    QFETCH(QStringList, packages);
    QFETCH(QString, outcome);
    QFETCH(QDateTime, now);
    QFETCH(QString, summary);

    HistoryRecord r = record(command, packages, outcome);
    QCOMPARE(r.summary(now), summary);
    // The line must be the same after writing and parsing. If parse() found nothing, value(0)
    // would give an empty record and the comparison would fail without reading past the end of the
    // list.
    QCOMPARE(HistoryRecord::parse(r.toText()).value(0).summary(now), summary);
}

void tst_History::paneExcerptKeepsFirstAndLastLines()
{
    QStringList pane;
    for (int i = 1; i <= 450; ++i)
        pane << QStringLiteral("line %1").arg(i);
    // The pane now has 453 lines. The two empty ones at the end are dropped, which leaves 451: 200
    // from the start, 200 from the end and 451 - 400 = 51 left out. With the line that says so,
    // the excerpt has 401.
    pane << QString(600, 'x') << ""
         << "";
    const QStringList excerpt = HistoryRecord::paneExcerpt(pane);
    QCOMPARE(excerpt.size(), 401);
    QCOMPARE(excerpt.first(), QStringLiteral("line 1"));
    QCOMPARE(excerpt.at(199), QStringLiteral("line 200"));
    QCOMPARE(excerpt.at(200), QStringLiteral("[51 lines left out]"));
    // The last 200 lines are 252 to 450, which are 199, and the long line, itself cut after 500
    // characters.
    QCOMPARE(excerpt.at(201), QStringLiteral("line 252"));
    QCOMPARE(excerpt.last(), QString(500, 'x') + " [line cut]");

    const QStringList shortPane{"a", "b"};
    QCOMPARE(HistoryRecord::paneExcerpt(shortPane), shortPane);
}

void tst_History::hostileTextStaysData_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("records");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QString>("output");

    // Control characters become a space in the summary but U+FFFD in the output. The literal is
    // split after \x07 because a hex escape takes every hex digit that follows, and the "a" of
    // aria2 is one.
    QTest::addRow("escape sequences and bell in every field")
        << QByteArray("Record: crateman history 1\nTime: 2024-12-12T14:02:33+01:00\n"
                      "Command: install\nNames: \x1b]0;owned\x07"
                      "aria2\n"
                      "Outcome: Completed\x1b[31m\nOutput:\n \x1b[2Jcleared\n \x7f\r\n\n")
        // An outcome that is not this program's word is no completion.
        << 1 << "12 Dec 14:02 \u00b7 Install ]0;owned aria2 \u00b7 Completed [31m"
        << "\uFFFD[2Jcleared\n\uFFFD\uFFFD";
    // Each of the two bytes is replaced by one U+FFFD. The record has no Time field and is still
    // kept.
    QTest::addRow("bytes that are no UTF-8, no time")
        << QByteArray("Record: x\nCommand: remove\nNames: \xff\xfe\nOutcome: Failed\n") << 1
        << "Unknown time \u00b7 Remove \uFFFD\uFFFD \u00b7 Failed" << QString();
    // The Time line before the first Record line belongs to no record and must not lend its date
    // to the next. The last output line counts although neither a line end nor an empty line
    // closes it.
    QTest::addRow("garbage before a record, and a record cut short")
        << QByteArray("rm -rf /\n$(reboot)\nTime: 2020-01-01T00:00:00Z\n\n"
                      "Record: crateman history 1\nTime: 2024-12-12T14:02:33+01:00\n"
                      "Command: update\nOutcome: Completed\nOutput:\n Downloading ht")
        << 1 << "12 Dec 14:02 \u00b7 Updated the package lists \u00b7 Completed"
        << "Downloading ht";
    // "Installed " takes 10 characters and the ellipsis 1, which leaves 69 of the 100000.
    QTest::addRow("a very long line")
        << QByteArray("Record: x\nCommand: install\nNames: ") + QByteArray(100000, 'n') +
               "\nOutcome: Completed\n"
        // The sheet's line holds at most 80 characters of what was done.
        << 1 << "Unknown time \u00b7 Installed " + QString(69, 'n') + "\u2026 \u00b7 Completed"
        << QString();
    // The length is given because the text starts with a NUL byte, at which a plain C string would
    // end.
    QTest::addRow("nothing but noise")
        << QByteArray::fromRawData("\x00\x01\x02 not a history\n", 18) << 0 << QString()
        << QString();
}

void tst_History::hostileTextStaysData()
{
    QFETCH(QByteArray, text);
    QFETCH(int, records);
    QFETCH(QString, summary);
    QFETCH(QString, output);

    const QList<HistoryRecord> read = HistoryRecord::parse(text);
    QCOMPARE(read.size(), records);
    // first() may not be called on an empty list.
    if (records == 0)
        return;
    QCOMPARE(read.first().summary(when), summary);
    QCOMPARE(read.first().shownOutput(), output);
    // The sheet's line may hold no control character at all. The output is not held to this, as
    // its lines are joined by line ends.
    for (const QChar c : read.first().summary(when))
        QVERIFY(c.isPrint());
}

void tst_History::survivesARestartNewestFirst()
{
    QTemporaryDir dir;
    // None of these folders exists yet, so the first append has to make the whole path.
    const QString folder = dir.filePath("opt/var/log/crateman");
    {
        HistoryLog log(folder);
        QVERIFY(log.append(record("install", {"aria2"}, HistoryRecord::completedWord)));
        QVERIFY(log.append(record("remove", {"nano"}, HistoryRecord::failedWord)));
    }
    // Another program, another log object on the same folder: as after a restart.
    HistoryLog log(folder);
    QVERIFY(log.append(record("update", {}, HistoryRecord::completedWord)));
    // All three records bear the same time, so the order can come only from their places in the
    // file.
    QCOMPARE(actions(log.read()),
             QStringList({"Updated the package lists", "Remove nano", "Installed aria2"}));
    QFile file(log.filePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Pins the form on disk: a renamed field or another time format would leave histories already
    // written unreadable.
    QVERIFY(
        file.readAll().startsWith("Record: crateman history 1\nTime: 2024-12-12T14:02:33+01:00\n"));
}

void tst_History::rotatesAtTheLimitKeepingOneOlderFile()
{
    QTemporaryDir dir;
    HistoryLog log(dir.path());
    QStringList big;
    // 400 lines of 480 characters are 192000 characters, with the letter changing from line to
    // line.
    for (int i = 0; i < 400; ++i)
        big << QString(480, QLatin1Char('a' + i % 26));
    int written = 0;
    // Each record is about 190 KB: the limit is passed after five.
    for (; written < 12; ++written) {
        QVERIFY(log.append(record("install", {QStringLiteral("p%1").arg(written)},
                                  HistoryRecord::completedWord, big)));
        // Checked after each append, so the file may not pass the limit even for a moment between
        // two records. The QFileInfo is made anew each time because it caches the size.
        QVERIFY(QFileInfo(log.filePath()).size() <= HistoryLog::maxSize);
    }
    QVERIFY(QFileInfo::exists(log.olderFilePath()));
    QVERIFY(QFileInfo(log.olderFilePath()).size() <= HistoryLog::maxSize);
    // With five records to a file, p5 and p10 each start a new one. The second rotation must
    // replace the older file with p5 to p9, so p0 to p4 are gone and 5 + 2 = 7 records remain.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 2);
    const QList<HistoryRecord> records = log.read();
    QVERIFY(records.size() >= 6 && records.size() < 12);
    QCOMPARE(records.first().action(), QStringLiteral("Installed p11"));
    // The records are whole and in order, the newest first.
    for (int i = 0; i < records.size(); ++i) {
        // Counts down without a gap from p11, also where reading passes from the current file to
        // the older one.
        QCOMPARE(records.at(i).action(), QStringLiteral("Installed p%1").arg(11 - i));
        QCOMPARE(records.at(i).output.size(), 400);
    }
}

void tst_History::failuresLeaveNothingBehind_data()
{
    // The word picks a branch in the test. A new obstacle needs a branch in both chains there,
    // since their last branches take any word they do not know.
    QTest::addColumn<QString>("obstacle");
    QTest::addRow("a full disk") << "full";
    QTest::addRow("a folder that cannot be made") << "no folder";
    QTest::addRow("a folder that cannot be written") << "read-only";
}

void tst_History::failuresLeaveNothingBehind()
{
    QFETCH(QString, obstacle);

    QTemporaryDir dir;
    QString folder = dir.filePath("log");
    QDir().mkpath(folder);
    HistoryLog first(folder);
    // One good record comes first, so the test can tell whether a failed append harms what was
    // there.
    QVERIFY(first.append(record("install", {"aria2"}, HistoryRecord::completedWord)));
    QFile file(first.filePath());
    const qint64 before = file.size();
    if (obstacle == "full") {
        // Every write to this device fails as on a full disk.
        QVERIFY(QFile::rename(first.filePath(), first.olderFilePath()));
        // The good record now lies in the older file and the link stands where the next append
        // writes.
        QVERIFY(QFile::link("/dev/full", first.filePath()));
    } else if (obstacle == "no folder") {
        QFile blocker(dir.filePath("blocker"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        // A path below an ordinary file can be made by nobody, not even by root.
        folder = dir.filePath("blocker/log");
    } else if (geteuid() == 0) {
        // Root may write whatever the permission bits say, so only the immutable flag stops it.
        if (!ImmutableFlag::set(first.filePath(), true))
            QSKIP("the file system has no immutable flag");
    } else {
        QVERIFY(QFile::setPermissions(first.filePath(), QFile::ReadOwner));
    }
    // A failed check returns at once, and the flag must be off before the temporary folder is
    // removed. The guard is declared after dir and so runs before its destructor.
    const auto undo = qScopeGuard([&] { ImmutableFlag::set(first.filePath(), false); });

    HistoryLog log(folder);
    QString reason;
    QVERIFY(!log.append(record("remove", {"nano"}, HistoryRecord::failedWord), &reason));
    QVERIFY(!reason.isEmpty());
    if (obstacle == "full") {
        QCOMPARE(reason, QString::fromLocal8Bit(strerror(ENOSPC)));
        // The device gives NUL bytes without end when read, so read() must come to an end here too
        // and still find the older file's record.
        QCOMPARE(actions(log.read()), QStringList{"Installed aria2"});
    } else if (obstacle == "read-only") {
        // The same size as before means that no part of a record was added.
        QCOMPARE(QFileInfo(first.filePath()).size(), before);
        QCOMPARE(actions(log.read()), QStringList{"Installed aria2"});
    } else {
        QVERIFY2(reason.contains("could not be made"), qPrintable(reason));
    }
}

QTEST_GUILESS_MAIN(tst_History)
#include "tst_history.moc"
