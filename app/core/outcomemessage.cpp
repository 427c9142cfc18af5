#include "outcomemessage.h"

#include <QRegularExpression>

namespace {

const QString unknownErrorTitle = QStringLiteral("Ipkg Unknown Error");
const QString unexpectedOutput =
    QStringLiteral("The output from ipkg was unexpected and could not be understood.  ");

QString cut(const QString &line, int length)
{
    return line.size() <= length ? line : line.left(length - 1) + QChar(0x2026);
}

} // namespace

QStringList OutcomeMessage::quoted(const QStringList &toolLines)
{
    // " * name: text", or " * text".
    static const QRegularExpression functionPrefix(QStringLiteral("^\\*\\s+([A-Za-z_]\\w*:\\s+)?"));
    QStringList lines;
    for (const QString &line : toolLines) {
        QString text = line.trimmed();
        text.remove(functionPrefix);
        text = text.trimmed();
        if (text.isEmpty())
            continue;
        lines.append(cut(text, quotedLength));
        if (lines.size() == quotedLines)
            break;
    }
    return lines;
}

QString OutcomeMessage::toolSaid(const OperationVerdict &verdict)
{
    const QStringList lines = quoted(verdict.toolLines);
    if (lines.isEmpty())
        return QStringLiteral("\n\nThe package tool said nothing about it; it ended with exit "
                              "code %1.")
            .arg(verdict.exitCode);
    return QStringLiteral("\n\nThe package tool said:\n") + lines.join(QLatin1Char('\n'));
}

BoxWords OutcomeMessage::forOperation(PackageOperation operation, const OperationVerdict &verdict)
{
    switch (verdict.outcome) {
    case OperationVerdict::Outcome::Succeeded: {
        QString text;
        switch (operation) {
        case PackageOperation::Install:
            text = QStringLiteral("Packages succesfully installed.");
            break;
        case PackageOperation::Remove:
            text = QStringLiteral("Packages succesfully removed.");
            break;
        case PackageOperation::Upgrade:
            text = QStringLiteral("Packages succesfully upgraded.");
            break;
        }
        QStringList notes;
        for (const OperationVerdict::KeptFile &kept : verdict.keptFiles)
            notes << QStringLiteral("Your changed %1 was kept; the new default is %2.")
                         .arg(kept.file, kept.newDefault);
        if (!notes.isEmpty())
            text += QStringLiteral("\n\n") + notes.join(QLatin1Char('\n'));
        return BoxWords::information(QStringLiteral("Ipkg Completed!"), text);
    }
    case OperationVerdict::Outcome::NothingChanged: {
        QStringList lines = quoted(verdict.toolLines);
        if (lines.isEmpty())
            lines << (operation == PackageOperation::Upgrade
                          ? QStringLiteral("There was nothing to upgrade: the packages are up "
                                           "to date.")
                          : QStringLiteral("The package tool made no change."));
        return BoxWords::information(QStringLiteral("Nothing Changed"),
                                     lines.join(QLatin1Char('\n')));
    }
    case OperationVerdict::Outcome::Failed:
        break;
    }
    return BoxWords::critical(
        QStringLiteral("Ipkg failed!"),
        QStringLiteral("Ipkg did not respond as expected.\n Packages may not be installed "
                       "correctly.") +
            toolSaid(verdict));
}

BoxWords OutcomeMessage::forUpdate(const OperationVerdict &verdict)
{
    if (verdict.succeeded())
        return {};
    return BoxWords::critical(
        unknownErrorTitle,
        unexpectedOutput + QStringLiteral("Package data may not be updated.") + toolSaid(verdict));
}

BoxWords OutcomeMessage::forList(const OperationVerdict &verdict)
{
    if (verdict.succeeded())
        return {};
    return BoxWords::critical(unknownErrorTitle, unexpectedOutput +
                                                     QStringLiteral("Unable to get package list.") +
                                                     toolSaid(verdict));
}

BoxWords OutcomeMessage::nothingSelected(PackageOperation operation)
{
    const QString command = operation == PackageOperation::Remove ? QStringLiteral("Remove")
                                                                  : QStringLiteral("Install");
    return BoxWords::information(
        QStringLiteral("No Package Selected"),
        QStringLiteral("Select a package in the list first, then tap %1.").arg(command));
}

QString OutcomeMessage::toolLine(const QString &name, const QString &versionLine)
{
    const QString answer = cut(versionLine, quotedLength);
    if (!name.isEmpty())
        return QStringLiteral("Package tool: %1 (%2).").arg(name, answer);
    const QString rules = QStringLiteral("its runs are judged by the most cautious rules.");
    if (answer.isEmpty())
        return QStringLiteral("Package tool not recognised (no answer to --version): ") + rules;
    return QStringLiteral("Package tool not recognised (its answer to --version: \"%1\"): ")
               .arg(answer) +
           rules;
}

QStringList OutcomeMessage::failedSourceLines(const OperationVerdict &verdict)
{
    QStringList lines;
    for (const QString &source : verdict.failedSources)
        lines << QStringLiteral("Could not update the package list from %1.").arg(source);
    return lines;
}

QString OutcomeMessage::listsUpdatedLine(int packages)
{
    if (packages < 0)
        return QStringLiteral("Package lists updated.");
    return QStringLiteral("Package lists updated: %1 packages available.").arg(packages);
}
