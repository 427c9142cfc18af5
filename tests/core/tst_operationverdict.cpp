// How the classic tool's install, remove or upgrade run is judged from its standard output and
// exit code: done, nothing changed or failed, and the tool's lines that say so.

#include "classicipkg.h"

#include <QtTest>

using Outcome = OperationVerdict::Outcome;
// QtTest keeps the cells of a row by their metatype, so the enum needs one before it can be a
// column. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(Outcome)

class tst_OperationVerdict : public QObject
{
    Q_OBJECT

private slots:
    void verdict_data();
    void verdict();
};

// The rows go from the completion line alone, through runs that changed nothing, to refusals. The
// expected tool lines are empty for each success.
void tst_OperationVerdict::verdict_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<QStringList>("toolLines");

    const Outcome done = Outcome::Succeeded;
    const Outcome nothing = Outcome::NothingChanged;
    const Outcome failed = Outcome::Failed;
    const QString completion = QStringLiteral("Successfully terminated.");
    QTest::addRow("completion line last, exit 0")
        << QStringList{"Installing alpha (1.0) to root...", completion, ""} << 0 << done
        << QStringList();
    // Blank lines at the end are skipped in the search for the last line, whether empty or made of
    // spaces and tabs.
    QTest::addRow("completion line then blank lines")
        << QStringList{completion, "", "  ", "\t"} << 0 << done << QStringList();
    QTest::addRow("completion line with white space around it")
        << QStringList{"  " + completion + " "} << 0 << done << QStringList();
    // A completion line does not outweigh a bad exit code. The line quoted is the one before it,
    // as the completion line would explain nothing.
    QTest::addRow("completion line with exit 1") << QStringList{"Installing alpha", completion} << 1
                                                 << failed << QStringList{"Installing alpha"};
    // With only the completion line printed there is nothing to quote, and the run has failed all
    // the same.
    QTest::addRow("completion line with exit 4")
        << QStringList{completion} << 4 << failed << QStringList();
    // Collected errors outweigh both the completion line before them and exit code 0. The heading
    // is left out and the error is quoted with its leading space.
    QTest::addRow("completion line then collected errors")
        << QStringList{completion, "Collected errors:", " * refused"} << 0 << failed
        << QStringList{" * refused"};
    // Exit code 0 alone proves nothing: without a completion line the run has failed.
    QTest::addRow("no output") << QStringList{} << 0 << failed << QStringList();
    QTest::addRow("only blank lines") << QStringList{"", " ", ""} << 0 << failed << QStringList();
    QTest::addRow("failure line last")
        << QStringList{"An error ocurred, return value: 1."} << 1 << failed
        << QStringList{"An error ocurred, return value: 1."};
    // The match is case-sensitive, so this is an ordinary last line and is quoted as such.
    QTest::addRow("completion line in other words")
        << QStringList{"successfully terminated."} << 0 << failed
        << QStringList{"successfully terminated."};
    // Lines with which the tool says it did nothing, with its completion line and exit 0.
    QTest::addRow("remove of a package that is not installed")
        << QStringList{"No packages removed.", completion} << 0 << nothing
        << QStringList{"No packages removed."};
    // Only the line that says nothing was removed is quoted, not the packages that stand in the
    // way.
    QTest::addRow("refused remove")
        << QStringList{"Package beta is depended upon by packages:", "\talpha",
                       "No packages removed.", completion}
        << 0 << nothing << QStringList{"No packages removed."};
    QTest::addRow("install of a package that is up to date")
        << QStringList{"Package alpha (1.0) installed in root is up to date.", completion} << 0
        << nothing << QStringList{"Package alpha (1.0) installed in root is up to date."};
    // The spaces around the line are trimmed both for the match and in what is quoted. The root
    // may be a path as well as a name.
    QTest::addRow("upgrade of a package that is up to date")
        << QStringList{"  Package busybox (1.36.1-r2) installed in /opt is up to date.  ",
                       completion}
        << 0 << nothing
        << QStringList{"Package busybox (1.36.1-r2) installed in /opt is up to date."};
    QTest::addRow("nothing to be done") << QStringList{"Nothing to be done", completion} << 0
                                        << nothing << QStringList{"Nothing to be done"};
    // One package that needed nothing does not hide that another was installed: the run is a
    // success and quotes no line.
    QTest::addRow("up to date beside a package that was installed")
        << QStringList{"Package alpha (1.0) installed in root is up to date.",
                       "Installing beta (2.0) to root...", completion}
        << 0 << done << QStringList();
    // Lines with which it refuses, though the completion line follows and the exit code is 0.
    QTest::addRow("unknown package") << QStringList{"Unknown package 'zeta'.", completion} << 0
                                     << failed << QStringList{"Unknown package 'zeta'."};
    // The refusal is quoted although the tool's advice comes after it, so the last line before the
    // completion is not simply taken.
    QTest::addRow("package that no list holds")
        << QStringList{"Cannot find package zeta.",
                       "Check the spelling or perhaps run 'ipkg update'", completion}
        << 0 << failed << QStringList{"Cannot find package zeta."};
    QTest::addRow("package that is not installed")
        << QStringList{"Package zeta is not installed.", completion} << 0 << failed
        << QStringList{"Package zeta is not installed."};
    const QString mismatch = "Package alpha md5sum mismatch. Either the ipkg or the package index "
                             "are corrupt. Try 'ipkg update'.";
    QTest::addRow("checksum mismatch")
        << QStringList{mismatch, completion} << 0 << failed << QStringList{mismatch};
    // An error wins over "Nothing to be done" in the same run, and that line is not quoted beside
    // it.
    QTest::addRow("checksum mismatch collected after the completion line")
        << QStringList{"Installing alpha (1.0) to root...", "Nothing to be done", completion,
                       "Collected errors:", mismatch}
        << 0 << failed << QStringList{mismatch};
    // A phrase counts only when it begins the line; here a package's own message merely contains
    // it.
    QTest::addRow("the phrase inside a longer line counts for nothing")
        << QStringList{"Configuring nano: No packages removed. is in its README", completion} << 0
        << done << QStringList();
    QTest::addRow("a package that was removed")
        << QStringList{"Removing package beta from root...", completion} << 0 << done
        << QStringList();
    // "up" is also how "up to date" begins, yet as a package name it must not turn an install into
    // a run without changes.
    QTest::addRow("a package named like a phrase is installed")
        << QStringList{"Installing up (1.0) to root...", "Configuring up", completion} << 0 << done
        << QStringList();
}

void tst_OperationVerdict::verdict()
{
    QFETCH(QStringList, lines);
    QFETCH(int, exitCode);
    QFETCH(Outcome, outcome);
    QFETCH(QStringList, toolLines);

    const ClassicIpkg tool(QStringLiteral("ipkg version 0.99.163"));
    // Each row is judged as all three operations with the same result, so the verdict rests on the
    // lines and the exit code, even where an "Installing" line is judged as a remove.
    for (PackageTool::Operation operation :
         {PackageTool::Operation::Install, PackageTool::Operation::Remove,
          PackageTool::Operation::Upgrade}) {
        const OperationVerdict verdict = tool.judgeOperation(operation, {lines, {}, exitCode});
        QCOMPARE(verdict.outcome, outcome);
        QCOMPARE(verdict.toolLines, toolLines);
        QCOMPARE(verdict.exitCode, exitCode);
        // NothingChanged is no success here, though the tool ended with exit code 0.
        QCOMPARE(verdict.succeeded(), outcome == Outcome::Succeeded);
    }
    // The error stream never decides for the classic tool.
    const OperationVerdict noisy = tool.judgeOperation(
        PackageTool::Operation::Install, {lines, {"Collected errors:", " * warning"}, exitCode});
    // The same heading among the standard output lines makes a run fail, as in the row with
    // collected errors. On the error stream it must leave even a success as it is.
    QCOMPARE(noisy.outcome, outcome);
}

QTEST_MAIN(tst_OperationVerdict)
#include "tst_operationverdict.moc"
