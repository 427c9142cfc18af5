#include "toolphrases.h"

#include <QRegularExpression>

QStringList ToolPhrases::refusalLines(const QStringList &lines)
{
    static const QRegularExpression refusal(QStringLiteral(
        // A name that no package list holds, or that is not installed.
        "^Unknown package '.*'\\.$"
        "|^Cannot find package \\S+\\.?$"
        "|^Package \\S+ is not installed\\.$"
        // A download that does not match the package list was not installed.
        "|^Package \\S+ md5sum mismatch\\."));
    QStringList found;
    for (const QString &line : lines) {
        const QString trimmed = line.trimmed();
        if (refusal.match(trimmed).hasMatch())
            found.append(trimmed);
    }
    return found;
}

QStringList ToolPhrases::nothingChangedLines(const QStringList &lines)
{
    static const QRegularExpression nothing(QStringLiteral(
        // A remove of names none of which is installed.
        "^No packages removed\\.$"
        // An install or upgrade of a package that is already at the newest version.
        "|^Package \\S+ \\(.*\\) installed in \\S+ is up to date\\.$"
        // The classic tool's word for a command that found nothing to do.
        "|^Nothing to be done$"));
    QStringList found;
    for (const QString &line : lines) {
        const QString trimmed = line.trimmed();
        if (nothing.match(trimmed).hasMatch())
            found.append(trimmed);
    }
    return found;
}

bool ToolPhrases::saysDownloadFailed(const QStringList &lines)
{
    static const QRegularExpression download(
        QStringLiteral("failed to download|download\\w*:|wget returned"),
        QRegularExpression::CaseInsensitiveOption);
    for (const QString &line : lines) {
        if (download.match(line).hasMatch())
            return true;
    }
    return false;
}
