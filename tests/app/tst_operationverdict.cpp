// How an install, remove or upgrade run is judged from its standard output and exit code.

#include "operationverdict.h"

#include <QtTest>

// Checks the judgement on a finished tool run against a table of output lines and exit codes. Each
// row goes into a fresh OperationVerdict, whose answers are compared one by one: whether the
// completion line comes last, which line says that nothing was done, and whether the run
// succeeded. In the table success needs three things together: the completion line last, exit code
// 0, and no line saying that nothing was done. Rows that fail lack at least one of them.
class tst_OperationVerdict : public QObject
{
    Q_OBJECT

private slots:
    void verdict_data();
    void verdict();
};

void tst_OperationVerdict::verdict_data()
{
    // The columns follow the constructor's two arguments, then the expected answers. An empty
    // nothingDone means that no such line was found.
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("completionLineLast");
    QTest::addColumn<QString>("nothingDone");
    QTest::addColumn<bool>("succeeded");

    const QString done = QStringLiteral("Successfully terminated.");
    QTest::addRow("completion line last, exit 0")
        << QStringList{"Installing alpha (1.0) to root...", done, ""} << 0 << true << QString()
        << true;
    // Blank lines after the completion line, spaces and tabs included, are passed over, so it
    // still counts as the last one.
    QTest::addRow("completion line then blank lines")
        << QStringList{done, "", "  ", "\t"} << 0 << true << QString() << true;
    QTest::addRow("completion line with white space around it")
        << QStringList{"  " + done + " "} << 0 << true << QString() << true;
    // The two answers are separate: the completion line is still reported as last, but an exit
    // code other than 0 makes the run a failure.
    QTest::addRow("completion line with exit 1")
        << QStringList{"Installing alpha", done} << 1 << true << QString() << false;
    QTest::addRow("completion line with exit 4")
        << QStringList{done} << 4 << true << QString() << false;
    // Exit code 0 is not enough either. Here the last line that is not blank is " * refused", so
    // the completion line does not count.
    QTest::addRow("completion line then collected errors")
        << QStringList{done, "Collected errors:", " * refused"} << 0 << false << QString() << false;
    QTest::addRow("no output") << QStringList{} << 0 << false << QString() << false;
    QTest::addRow("only blank lines")
        << QStringList{"", " ", ""} << 0 << false << QString() << false;
    QTest::addRow("failure line last")
        << QStringList{"An error ocurred, return value: 1."} << 1 << false << QString() << false;
    // The completion line is matched with its case: a small "s" at the start is a different line.
    QTest::addRow("completion line in other words")
        << QStringList{"successfully terminated."} << 0 << false << QString() << false;
    // The tool ends as if all went well, with exit code 0, although it did nothing. The line
    // before the completion line decides.
    QTest::addRow("remove of a package that is not installed")
        << QStringList{"No packages removed.", done} << 0 << true << "No packages removed."
        << false;
    // Of the four lines the one that says nothing was removed is reported, not the dependency
    // lines above it.
    QTest::addRow("refused remove")
        << QStringList{"Package beta is depended upon by packages:", "\talpha",
                       "No packages removed.", done}
        << 0 << true << "No packages removed." << false;
    QTest::addRow("install of a package that is up to date")
        << QStringList{"Package alpha (1.0) installed in root is up to date.", done} << 0 << true
        << "Package alpha (1.0) installed in root is up to date." << false;
    // The line has white space around it in the output, but is expected back trimmed.
    QTest::addRow("upgrade of a package that is up to date")
        << QStringList{"  Package busybox (1.36.1-r2) installed in /opt is up to date.  ", done}
        << 0 << true << "Package busybox (1.36.1-r2) installed in /opt is up to date." << false;
    QTest::addRow("unknown package") << QStringList{"Unknown package 'zeta'.", done} << 0 << true
                                     << "Unknown package 'zeta'." << false;
    // The first line is the one reported; the advice on the line after it is not.
    QTest::addRow("package that no list holds")
        << QStringList{"Cannot find package zeta.",
                       "Check the spelling or perhaps run 'ipkg update'", done}
        << 0 << true << "Cannot find package zeta." << false;
    QTest::addRow("package that is not installed")
        << QStringList{"Package zeta is not installed.", done} << 0 << true
        << "Package zeta is not installed." << false;
    QTest::addRow("checksum mismatch")
        << QStringList{"Package alpha md5sum mismatch. Either the ipkg or the package index are "
                       "corrupt. Try 'ipkg update'.",
                       done}
        << 0 << true
        << "Package alpha md5sum mismatch. Either the ipkg or the package index are corrupt. "
           "Try 'ipkg update'."
        << false;
    // A phrase has to make up the line. Matching it anywhere in a line would turn this successful
    // install into a failure.
    QTest::addRow("the phrase inside a longer line counts for nothing")
        << QStringList{"Configuring nano: No packages removed. is in its README", done} << 0 << true
        << QString() << true;
    QTest::addRow("a package that was removed")
        << QStringList{"Removing package beta from root...", done} << 0 << true << QString()
        << true;
    // The package name "up" is also the start of "up to date", so a loose match on words would
    // misjudge this run.
    QTest::addRow("a package named like a phrase is installed")
        << QStringList{"Installing up (1.0) to root...", "Configuring up", done} << 0 << true
        << QString() << true;
}

void tst_OperationVerdict::verdict()
{
    QFETCH(QStringList, lines);
    QFETCH(int, exitCode);
    QFETCH(bool, completionLineLast);
    QFETCH(QString, nothingDone);
    QFETCH(bool, succeeded);

    const OperationVerdict verdict(lines, exitCode);
    QCOMPARE(verdict.completionLineLast(), completionLineLast);
    QCOMPARE(verdict.exitCode(), exitCode);
    QCOMPARE(verdict.nothingDoneLine(), nothingDone);
    QCOMPARE(verdict.succeeded(), succeeded);
    // Takes the expected text alone, without a run: each line listed as nothingDone must be
    // recognised, and an empty one must not.
    QCOMPARE(OperationVerdict::saysNothingWasDone(nothingDone), !nothingDone.isEmpty());
}

QTEST_MAIN(tst_OperationVerdict)
#include "tst_operationverdict.moc"
