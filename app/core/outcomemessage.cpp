/*
 * Turns an OperationVerdict into text for the user: boxes for an operation, an update or a list
 * run, and single lines for the pane. The failure boxes share one path: quoted() cleans and limits
 * the tool's lines, toolSaid() puts them under a heading or falls back to the exit code, and the
 * box adds its own first sentence. forUpdate() also maps failed addresses to source names through
 * failedSourceNames(). The methods are static and keep no results between calls.
 */
#include "outcomemessage.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

const QString unknownErrorTitle = QStringLiteral("Ipkg Unknown Error");
const QString failedTitle = QStringLiteral("Ipkg failed!");
const QString unexpectedOutput =
    QStringLiteral("The output from ipkg was unexpected and could not be understood.  ");
// The tool's answer to --version is shown in the pane this long at most.
const int versionLength = 120;
// A quoted line is cut only where the pane cuts it, with the pane's mark.
const int quotedLineCut = 2000;
const QString lineCutMark = QStringLiteral(" [line cut]");

QString cut(const QString &line, int length)
{
    // The ellipsis counts towards the length: with 120, a line of 121 characters becomes 119 and
    // the ellipsis.
    return line.size() <= length ? line : line.left(length - 1) + QChar(0x2026);
}

// A sentence that tells the user of a command line how to force the tool: "You can force
// removal of this package with -force-depends.", opkg's "Force removal of this package and
// its dependents" / "with --force-removal-of-dependent-packages.".
bool beginsAdvice(const QString &text)
{
    return text.startsWith(QLatin1String("You can force ")) ||
           text.startsWith(QLatin1String("Force "));
}

bool namesOption(const QString &text)
{
    // The dash must open the text or follow white space, so " -force-depends" counts as an option
    // but the hyphens inside "up-to-date" do not.
    static const QRegularExpression option(QStringLiteral("(^|\\s)--?[a-z][a-z0-9_-]*"));
    return option.match(text).hasMatch();
}

} // namespace

QStringList OutcomeMessage::quoted(const QStringList &toolLines)
{
    // " * name: text", or " * text".
    static const QRegularExpression functionPrefix(QStringLiteral("^\\*\\s+([A-Za-z_]\\w*:\\s+)?"));
    // All lines are cleaned first, because the search for the end of an advice sentence below
    // looks ahead at later lines.
    QStringList texts;
    for (const QString &line : toolLines) {
        // The trim must come first, as the pattern is anchored at the star: " * pkg_run: No space
        // left" becomes "No space left".
        QString text = line.trimmed();
        text.remove(functionPrefix);
        texts << text.trimmed();
    }
    QStringList lines;
    // The limit counts lines kept, so blank lines and dropped advice take no place from the eight.
    for (int at = 0; at < texts.size() && lines.size() < quotedLines; ++at) {
        if (texts.at(at).isEmpty())
            continue;
        if (beginsAdvice(texts.at(at))) {
            // The sentence runs on to its full stop, or to a blank line.
            int end = at;
            QString sentence = texts.at(at);
            // The index stops at the end of the list, so a sentence without a full stop still
            // ends. "Force removal of this package and its dependents" has none and takes in the
            // next line, where the option is.
            while (!texts.at(end).endsWith(QLatin1Char('.')) && end + 1 < texts.size() &&
                   !texts.at(end + 1).isEmpty())
                sentence += QLatin1Char(' ') + texts.at(++end);
            if (namesOption(sentence)) {
                // The loop's own step then moves past the sentence's last line. Advice that names
                // no option is not skipped: its first line is quoted here and its other lines in
                // their own turns.
                at = end;
                continue;
            }
        }
        const QString &text = texts.at(at);
        lines << (text.size() <= quotedLineCut ? text : text.left(quotedLineCut) + lineCutMark);
    }
    return lines;
}

QString OutcomeMessage::toolSaid(const OperationVerdict &verdict)
{
    // Both results below begin with a blank line, so that callers can append them straight to
    // their own sentence.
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
        // Both names go in with one arg() call, so a percent sign followed by a digit in the first
        // is not taken for a place marker.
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
    QString done = QStringLiteral("installed");
    if (operation == PackageOperation::Remove)
        done = QStringLiteral("removed");
    else if (operation == PackageOperation::Upgrade)
        done = QStringLiteral("upgraded");
    // The tool's words are added after arg() has run, so a "%1" in them stays as printed.
    return BoxWords::critical(
        failedTitle,
        QStringLiteral("Ipkg did not respond as expected.\n Packages may not be %1 correctly.")
                .arg(done) +
            toolSaid(verdict));
}

QStringList OutcomeMessage::failedSourceNames(const OperationVerdict &verdict,
                                              const QList<SourceFiles::Source> &sources)
{
    QStringList names;
    for (const QString &address : verdict.failedSources) {
        // The address stands as the name until an enabled source claims it; a disabled one is
        // passed over even if it holds the address.
        QString name = address;
        for (const SourceFiles::Source &source : sources) {
            if (source.enabled && source.holds(address)) {
                name = source.name();
                break;
            }
        }
        // Several failed addresses of one source give one name, so forUpdate() counts sources and
        // not addresses.
        if (!names.contains(name))
            names << name;
    }
    return names;
}

BoxWords OutcomeMessage::forUpdate(const OperationVerdict &verdict,
                                   const QList<SourceFiles::Source> &sources)
{
    if (verdict.succeeded())
        return {};
    const QString notUpdated = QStringLiteral("The package lists could not be updated");
    const QStringList failed = failedSourceNames(verdict, sources);
    if (!failed.isEmpty()) {
        int configured = 0;
        for (const SourceFiles::Source &source : sources)
            configured += source.enabled ? 1 : 0;
        // Goes in with the last arg() call below, so percent signs in an address, such as "%20",
        // are not replaced by a later one.
        const QString which = failed.join(QStringLiteral(", "));
        QString text;
        // With one source configured and one failed, a count would add nothing. Two failed of
        // three give "2 of 3 sources"; an empty list of sources gives a total of 0, which is below
        // the number of failures, and leads to the wording without a total.
        if (configured == 1 && failed.size() == 1)
            text =
                QStringLiteral("%1: its source could not be fetched (%2).").arg(notUpdated, which);
        else if (configured >= failed.size())
            text = QStringLiteral("%1: %2 of %3 sources could not be fetched (%4).")
                       .arg(notUpdated)
                       .arg(failed.size())
                       .arg(configured)
                       .arg(which);
        // Sources that the files do not show: counted without a whole to count against.
        else if (failed.size() == 1)
            text = QStringLiteral("%1: a source could not be fetched (%2).").arg(notUpdated, which);
        else
            text = QStringLiteral("%1: %2 sources could not be fetched (%3).")
                       .arg(notUpdated)
                       .arg(failed.size())
                       .arg(which);
        return BoxWords::critical(failedTitle, text + toolSaid(verdict));
    }
    // No source was named as failed, so the tool's own report decides between a plain failure and
    // output that was not understood.
    if (verdict.explained)
        return BoxWords::critical(failedTitle, notUpdated + QLatin1Char('.') + toolSaid(verdict));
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
    const QString answer = cut(versionLine, versionLength);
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
    // Zero is a real count and is shown as "0 packages available"; only a negative number drops
    // it.
    if (packages < 0)
        return QStringLiteral("Package lists updated.");
    return QStringLiteral("Package lists updated: %1 packages available.").arg(packages);
}
