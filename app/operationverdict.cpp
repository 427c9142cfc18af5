#include "operationverdict.h"

#include <QRegularExpression>

namespace {

const QString completionLine = QStringLiteral("Successfully terminated.");

// The classic tool's lines for a command that changed nothing, each followed by the
// completion line and exit code 0.
const QRegularExpression &nothingDonePattern()
{
    static const QRegularExpression pattern(QStringLiteral(
        // A remove of names none of which is installed, or one that a dependant refused.
        "^No packages removed\\.$"
        // An install or upgrade of a package that is already at the newest version.
        "|^Package \\S+ \\(.*\\) installed in \\S+ is up to date\\.$"
        // A name that no package list holds, or that is not installed.
        "|^Unknown package '.*'\\.$"
        "|^Cannot find package \\S+\\.?$"
        "|^Package \\S+ is not installed\\.$"
        // A download that does not match the package list was not installed.
        "|^Package \\S+ md5sum mismatch\\."));
    return pattern;
}

} // namespace

OperationVerdict::OperationVerdict(const QStringList &outputLines, int exitCode)
    : m_exitCode(exitCode)
{
    for (auto line = outputLines.crbegin(); line != outputLines.crend(); ++line) {
        const QString trimmed = line->trimmed();
        if (!trimmed.isEmpty()) {
            m_completionLineLast = trimmed == completionLine;
            break;
        }
    }
    for (const QString &line : outputLines) {
        if (saysNothingWasDone(line)) {
            m_nothingDoneLine = line.trimmed();
            break;
        }
    }
}

bool OperationVerdict::succeeded() const
{
    return m_completionLineLast && m_exitCode == 0 && m_nothingDoneLine.isEmpty();
}

bool OperationVerdict::saysNothingWasDone(const QString &line)
{
    return nothingDonePattern().match(line.trimmed()).hasMatch();
}
