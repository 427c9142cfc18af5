#pragma once

#include <QString>
#include <QStringList>

// Whether an install, remove or upgrade run did what it was asked, judged from the run's own
// standard output and its exit code. The classic tool's exit code and its closing line say
// little on their own: it prints "Successfully terminated." and exits 0 after it has refused
// a remove or found nothing to do, so the lines with which it says that nothing was done
// count as well.
class OperationVerdict
{
public:
    OperationVerdict(const QStringList &outputLines, int exitCode);

    // The completion line is the last line that is not blank, the exit code is 0 and no line
    // says that nothing was done.
    bool succeeded() const;

    bool completionLineLast() const { return m_completionLineLast; }
    int exitCode() const { return m_exitCode; }
    // The first line that says nothing was done, trimmed; empty when there is none.
    QString nothingDoneLine() const { return m_nothingDoneLine; }

    // Whether a line, trimmed, is one with which the tool says it did nothing.
    static bool saysNothingWasDone(const QString &line);

private:
    bool m_completionLineLast = false;
    int m_exitCode;
    QString m_nothingDoneLine;
};
