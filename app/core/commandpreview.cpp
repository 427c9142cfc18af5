/*
 * Turns the output of a package tool's trial run into an outcome and the words of the box that
 * asks before the real run. The constructor first lets read() collect the packages named in the
 * output, then judge() weighs those lists, the error lines and the exit code. setRoom() and
 * setDependents() may still change the outcome or the refusal's words, so they belong before
 * question(), which copies everything into a BoxWords. The text methods all depend on m_outcome
 * and the same package lists, so they agree with each other.
 */
#include "commandpreview.h"

#include "operationverdict.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// "Installing nano (2.0-1) to root..." captures nano and 2.0-1; the ending may also be a single
// full stop.
const QRegularExpression installPattern(
    QStringLiteral("^Installing (\\S+) \\(([^)]*)\\) (?:to|on) \\S+?(?:\\.\\.\\.|\\.)$"));
// Two wordings, two sets of groups: "Removing package nano from root..." fills group 1 and has no
// version, "Removing nano (2.0-1) from root..." fills groups 2 and 3.
const QRegularExpression removePattern(
    QStringLiteral("^Removing (?:package (\\S+)|(\\S+) \\(([^)]*)\\)) from \\S+?\\.\\.\\.$"));
// "Upgrading nano on root from 1.0 to 1.1..." fills groups 2 and 3, "Upgrading nano from 1.0 to
// 1.1 on root." groups 4 and 5. read() tells the wordings apart by whether group 2 is empty.
const QRegularExpression upgradePattern(QStringLiteral(
    "^Upgrading (\\S+) (?:on \\S+ from (\\S+) to (\\S+?)\\.\\.\\.|from (\\S+) to (\\S+) on "
    "\\S+?\\.)$"));
// An opkg error line, " * function: text".
const QRegularExpression errorLinePattern(QStringLiteral("^\\s*\\*\\s+(?:\\w+:\\s+)?(.*)$"));
const QString collectedErrors = QStringLiteral("Collected errors:");
const QString ellipsis = QStringLiteral("\u2026");

// Lines may still end in CR; without this the patterns anchored at the end of the line could miss.
QString chopped(const QString &line)
{
    return line.endsWith(QLatin1Char('\r')) ? line.chopped(1) : line;
}

// Keeps the order of first appearance, which is the order the box lists the names in.
void addOnce(QStringList &names, const QString &name)
{
    if (!names.contains(name))
        names << name;
}

// The lines with which a tool says the command changes nothing, and those that say it
// cannot be done; the classic tool's "Nothing to be done" ends every dry run and says
// neither.
bool saysNothingToDo(const QString &line)
{
    static const QRegularExpression pattern(
        QStringLiteral("^(?:No packages removed\\.|Package \\S+ \\(.*\\) installed in \\S+ is up "
                       "to date\\.)$"));
    return pattern.match(line).hasMatch();
}

// Why a run failed, in the words of the tool where it has them.
QString failureReason(const QStringList &out, const QStringList &err, int exitCode)
{
    // The sources are tried from the most telling to the least: a line saying nothing was done,
    // the first line under the errors heading, a starred error line, whatever is on the error
    // stream, and last the bare exit code.
    const QStringList all = out + err;
    for (const QString &line : all) {
        const QString trimmed = chopped(line).trimmed();
        if (OperationVerdict::saysNothingWasDone(trimmed) && !saysNothingToDo(trimmed))
            return trimmed;
    }
    // Each stream is searched by itself, so that a heading at the end of one is not paired with
    // the first line of the other.
    for (const QStringList *lines : {&out, &err}) {
        const int heading = int(lines->indexOf(collectedErrors));
        // Without a heading, indexOf() gives -1 and i would start at 0; the test of heading keeps
        // the loop from taking an ordinary line for an error.
        for (int i = heading + 1; heading >= 0 && i < lines->size(); ++i) {
            const QString trimmed = chopped(lines->at(i)).trimmed();
            // "* install: no space left" gives "no space left"; a line without the star is
            // returned whole.
            if (!trimmed.isEmpty())
                return errorLinePattern.match(trimmed).hasMatch()
                           ? errorLinePattern.match(trimmed).captured(1)
                           : trimmed;
        }
    }
    for (const QString &line : all) {
        const QRegularExpressionMatch match = errorLinePattern.match(chopped(line));
        if (match.hasMatch() && !match.captured(1).trimmed().isEmpty())
            return match.captured(1).trimmed();
    }
    for (const QString &line : err) {
        if (!chopped(line).trimmed().isEmpty())
            return chopped(line).trimmed();
    }
    if (exitCode != 0)
        return QStringLiteral("The package tool ended with exit code %1.").arg(exitCode);
    // Reached with exit code 0 when, for example, the heading is the last line of the output;
    // informativeText() leaves an empty reason out.
    return QString();
}

// Catches runs that exit with 0 although they failed. Lines that merely say there is nothing to do
// are excluded, so that an up-to-date package does not count as a failure.
bool hasErrorLines(const QStringList &out, const QStringList &err)
{
    for (const QString &line : out + err) {
        const QString trimmed = chopped(line).trimmed();
        if (trimmed == collectedErrors)
            return true;
        if (OperationVerdict::saysNothingWasDone(trimmed) && !saysNothingToDo(trimmed))
            return true;
    }
    // opkg 0.4.4 writes its errors at once, one " * " line each, on the error stream.
    for (const QString &line : err) {
        // Starred lines count on the error stream alone; failureReason() looks for them in both,
        // as by then the failure is established.
        if (errorLinePattern.match(chopped(line)).hasMatch())
            return true;
    }
    return false;
}

} // namespace

CommandPreview::CommandPreview(Command command, const QString &name, const QStringList &outputLines,
                               const QStringList &errorLines, int exitCode,
                               const QList<PackageUpgrade> &known)
    : m_command(command), m_name(name)
{
    // Has to come first: judge() decides between a change and nothing to do by whether these lists
    // are empty.
    read(outputLines);
    judge(outputLines, errorLines, exitCode, known);
}

// A line is tried against the three patterns in turn and one that fits none is passed over, so the
// tool's other chatter does no harm. The error stream is not read for packages.
void CommandPreview::read(const QStringList &outputLines)
{
    for (const QString &rawLine : outputLines) {
        const QString line = chopped(rawLine).trimmed();
        QRegularExpressionMatch match = installPattern.match(line);
        if (match.hasMatch()) {
            addOnce(m_toInstall, match.captured(1));
            // A name met twice keeps its first version, just as addOnce() keeps its first place.
            if (!m_versions.contains(match.captured(1)))
                m_versions.insert(match.captured(1), match.captured(2));
            continue;
        }
        match = removePattern.match(line);
        if (match.hasMatch()) {
            // Whichever wording matched, the other one's group is empty.
            const QString name =
                match.captured(1).isEmpty() ? match.captured(2) : match.captured(1);
            addOnce(m_toRemove, name);
            if (!match.captured(3).isEmpty() && !m_versions.contains(name))
                m_versions.insert(name, match.captured(3));
            continue;
        }
        match = upgradePattern.match(line);
        if (match.hasMatch()) {
            const bool classicOrder = !match.captured(2).isEmpty();
            const PackageUpgrade upgrade{match.captured(1), match.captured(classicOrder ? 2 : 4),
                                         match.captured(classicOrder ? 3 : 5)};
            // A second line for the same package is dropped, so that the counts in text() and
            // listSections() are of packages, not of lines.
            const bool seen = std::any_of(m_upgrades.cbegin(), m_upgrades.cend(),
                                          [&](const auto &u) { return u.name == upgrade.name; });
            if (!seen)
                m_upgrades << upgrade;
        }
    }
}

void CommandPreview::judge(const QStringList &out, const QStringList &err, int exitCode,
                           const QList<PackageUpgrade> &known)
{
    // A remove of names none of which is installed: the classic tool also says of each that
    // it is not installed, which is no more than that.
    const bool nothingRemoved =
        m_command == Command::Remove && exitCode == 0 &&
        std::any_of(out.cbegin(), out.cend(), [](const QString &line) {
            return chopped(line).trimmed() == QLatin1String("No packages removed.");
        });
    // nothingRemoved needs exit code 0, so it can overrule error lines but not a failing exit
    // code.
    if (!nothingRemoved && (exitCode != 0 || hasErrorLines(out, err))) {
        m_outcome = Outcome::Failed;
        m_reason = failureReason(out, err, exitCode);
        // The tool may have said exactly why it would refuse; then nothing is offered.
        m_refusal = TrialRefusal::read(operation(), m_name, out, err);
        // A refusal takes the place of the failure, and acceptText() then gives no word to go on
        // with. An unexplained failure stays Failed and can still be accepted with "Anyway".
        if (m_refusal.isRefused()) {
            m_outcome = Outcome::Refused;
            m_refusalText = m_refusal.text();
            return;
        }
        // What the window knows still says what an upgrade is about.
        if (m_command == Command::Upgrade && m_upgrades.isEmpty()) {
            // An empty m_name stands for an upgrade of everything and takes all known upgrades;
            // with m_name "nano", known upgrades of nano and mc give nano alone.
            for (const PackageUpgrade &upgrade : known) {
                if (m_name.isEmpty() || upgrade.name == m_name)
                    m_upgrades << upgrade;
            }
        }
        return;
    }
    // The first such line becomes the reason. It may be set next to real changes as well, but
    // informativeText() shows no reason with the outcome Changes.
    for (const QString &line : out) {
        if (saysNothingToDo(chopped(line).trimmed())) {
            m_reason = chopped(line).trimmed();
            break;
        }
    }

    switch (m_command) {
    case Command::Install:
        // Upgrades count too, since an install can be answered with "Upgrading" lines alone.
        if (!m_toInstall.isEmpty() || !m_upgrades.isEmpty())
            m_outcome = Outcome::Changes;
        else if (!m_reason.isEmpty())
            m_outcome = Outcome::NothingToDo;
        break;
    case Command::Remove:
        if (!m_toRemove.isEmpty())
            m_outcome = Outcome::Changes;
        else if (!m_reason.isEmpty())
            m_outcome = Outcome::NothingToDo;
        break;
    case Command::Upgrade:
        // When the output names no upgrade, the known ones stand in for it. Unlike the other two
        // commands, an upgrade gets its outcome here in every case, so silence with nothing known
        // means nothing to do.
        if (m_upgrades.isEmpty()) {
            for (const PackageUpgrade &upgrade : known) {
                if (m_name.isEmpty() || upgrade.name == m_name)
                    m_upgrades << upgrade;
            }
        }
        // An upgrade that is up to date prints nothing at all.
        m_outcome =
            m_upgrades.isEmpty() && m_toInstall.isEmpty() ? Outcome::NothingToDo : Outcome::Changes;
        break;
    }
    // Install and Remove leave m_outcome as it was when the output gave neither a change nor a
    // reason, so a Failed still standing here has no words of its own yet.
    if (m_outcome == Outcome::Failed)
        m_reason = QStringLiteral("The trial run did not say what would be done.");
}

QStringList CommandPreview::others(const QStringList &names) const
{
    // The question already names m_name, so counting it again under "more" would be one too many.
    QStringList result = names;
    result.removeAll(m_name);
    return result;
}

QString CommandPreview::namesText(const QStringList &names)
{
    // The count is of all names, not of those shown: with namesShown at 2, five names read "a, b,
    // … (5 packages)".
    QStringList shown = names.mid(0, namesShown);
    if (names.size() > namesShown)
        shown << ellipsis;
    const QString count = names.size() == 1 ? QStringLiteral("(1 package)")
                                            : QStringLiteral("(%1 packages)").arg(names.size());
    return shown.join(QStringLiteral(", ")) + QLatin1Char(' ') + count;
}

QString CommandPreview::title() const
{
    switch (m_command) {
    case Command::Install:
        return QStringLiteral("Install Package");
    case Command::Remove:
        return QStringLiteral("Remove Package");
    case Command::Upgrade:
        break;
    }
    return m_name.isEmpty() ? QStringLiteral("Upgrade Packages")
                            : QStringLiteral("Upgrade Package");
}

QString CommandPreview::text() const
{
    // Refused and NothingToDo make statements; the remaining outcomes, Changes and Failed, fall
    // through to a question.
    if (m_outcome == Outcome::Refused)
        return m_refusalText;
    if (m_outcome == Outcome::NothingToDo) {
        switch (m_command) {
        case Command::Install:
            return QStringLiteral("Nothing to install.");
        case Command::Remove:
            return QStringLiteral("Nothing to remove.");
        case Command::Upgrade:
            return QStringLiteral("Nothing to upgrade.");
        }
    }
    switch (m_command) {
    case Command::Install:
        return QStringLiteral("Install %1?").arg(m_name);
    case Command::Remove:
        return QStringLiteral("Remove %1?").arg(m_name);
    case Command::Upgrade:
        break;
    }
    if (!m_name.isEmpty())
        return QStringLiteral("Upgrade %1?").arg(m_name);
    // An upgrade of everything gets here without upgrades after a failed run with none known, or
    // when the run named new installs alone; a count of 0 would mislead.
    if (m_upgrades.isEmpty())
        return QStringLiteral("Upgrade every installed package?");
    if (m_upgrades.size() == 1)
        return QStringLiteral("Upgrade 1 package?");
    return QStringLiteral("Upgrade %1 packages?").arg(m_upgrades.size());
}

QString CommandPreview::informativeText() const
{
    if (m_outcome == Outcome::NothingToDo) {
        // judge() gives Install and Remove this outcome only together with a reason, so the
        // wording below has to suit upgrades alone.
        if (!m_reason.isEmpty())
            return m_reason;
        return m_name.isEmpty() ? QStringLiteral("Every installed package is up to date.")
                                : QStringLiteral("%1 is up to date.").arg(m_name);
    }
    if (m_outcome == Outcome::Refused)
        return QString();
    // The packages themselves are in the list below; these lines say what else changes.
    const auto count = [](qsizetype n, bool more) {
        // count(2, true) gives "2 more packages will be " and count(1, false) "1 package will be
        // "; the caller adds the verb.
        return QStringLiteral("%1 %2%3 will be ")
            .arg(n)
            .arg(more ? QStringLiteral("more ") : QString())
            .arg(n == 1 ? QStringLiteral("package") : QStringLiteral("packages"));
    };
    QStringList lines;
    QList<PackageUpgrade> upgraded = m_upgrades;
    // Works on a copy, because m_upgrades must keep the named package for listSections() and
    // changedPackages().
    if (m_command == Command::Upgrade && !m_name.isEmpty()) {
        upgraded.erase(std::remove_if(upgraded.begin(), upgraded.end(),
                                      [&](const PackageUpgrade &u) { return u.name == m_name; }),
                       upgraded.end());
    }
    // An upgrade of everything has its number in text() already. For an install or a remove the
    // upgrades are a side effect and are counted without "more".
    if (!upgraded.isEmpty() && !(m_command == Command::Upgrade && m_name.isEmpty()))
        lines << count(upgraded.size(), m_command == Command::Upgrade) +
                     QStringLiteral("upgraded.");
    // Installing foo with foo, bar and baz in the list says "2 more packages will be installed.";
    // under another command all three count and "more" is left out.
    const QStringList installed = m_command == Command::Install ? others(m_toInstall) : m_toInstall;
    if (!installed.isEmpty())
        lines << count(installed.size(), m_command == Command::Install) +
                     QStringLiteral("installed.");
    const QStringList removed = m_command == Command::Remove ? others(m_toRemove) : m_toRemove;
    if (!removed.isEmpty())
        lines << count(removed.size(), m_command == Command::Remove) + QStringLiteral("removed.");
    // Shown for Failed as well as Changes, since setRoom() keeps the check whatever the outcome.
    if (!m_room.text().isEmpty())
        lines << m_room.text();
    if (m_outcome == Outcome::Failed) {
        lines << QStringLiteral("The trial run failed, so it is not known what else this will "
                                "change.");
        if (!m_reason.isEmpty())
            lines << m_reason;
    }
    return lines.join(QLatin1Char('\n'));
}

QStringList CommandPreview::changedPackages() const
{
    // Takes the lists as read, whatever the outcome: a refused or failed run still yields the
    // names its output mentioned.
    QStringList names = m_toInstall;
    for (const PackageUpgrade &upgrade : m_upgrades)
        addOnce(names, upgrade.name);
    for (const QString &name : m_toRemove)
        addOnce(names, name);
    return names;
}

QString CommandPreview::versionOf(const QString &name) const
{
    // Empty for a name whose line carried no version, which withVersion in listSections() turns
    // into the bare name.
    return m_versions.value(name);
}

QList<BoxWords::ListSection> CommandPreview::listSections() const
{
    QList<BoxWords::ListSection> sections;
    // A refused command changes nothing, so the packages read from the output are not listed, only
    // those the refusal is about.
    if (m_outcome == Outcome::Refused) {
        if (!m_refusal.listHeading().isEmpty())
            sections.append({QStringLiteral("%1 (%2)")
                                 .arg(m_refusal.listHeading())
                                 .arg(m_refusal.names().size()),
                             m_refusal.names()});
        return sections;
    }
    if (m_outcome == Outcome::NothingToDo)
        return sections;
    // Gives "nano 2.0-1", or "nano" when no version was read.
    const auto withVersion = [this](const QStringList &names) {
        QStringList items;
        for (const QString &name : names)
            items << (versionOf(name).isEmpty() ? name : name + QLatin1Char(' ') + versionOf(name));
        return items;
    };
    if (!m_toInstall.isEmpty())
        sections.append(
            {QStringLiteral("To install (%1)").arg(m_toInstall.size()), withVersion(m_toInstall)});
    if (!m_upgrades.isEmpty()) {
        QStringList items;
        for (const PackageUpgrade &upgrade : m_upgrades)
            items << upgrade.text();
        sections.append({QStringLiteral("To upgrade (%1)").arg(m_upgrades.size()), items});
    }
    if (!m_toRemove.isEmpty())
        sections.append(
            {QStringLiteral("To remove (%1)").arg(m_toRemove.size()), withVersion(m_toRemove)});
    return sections;
}

void CommandPreview::setRoom(const RoomCheck &room)
{
    m_room = room;
    // Only a run that would go ahead is turned into a refusal. A Failed one stays as it is, and a
    // refusal the tool gave keeps its own text.
    if (m_outcome == Outcome::Changes && !room.fits()) {
        m_outcome = Outcome::Refused;
        m_refusalText = room.text();
    }
}

void CommandPreview::setDependents(const QStringList &names)
{
    // Names are taken only for a refusal over dependents that came without any, so a list read
    // from the tool's output is never replaced.
    if (m_outcome != Outcome::Refused || m_refusal.reason() != TrialRefusal::Reason::Dependents ||
        !m_refusal.names().isEmpty())
        return;
    m_refusal.setNames(names);
    // m_refusalText is a copy made in judge() and has to be built anew for the names to appear in
    // it.
    m_refusalText = m_refusal.text();
}

// Install is returned after the switch, so that every path out of it has a value.
PackageOperation CommandPreview::operation() const
{
    switch (m_command) {
    case Command::Install:
        break;
    case Command::Remove:
        return PackageOperation::Remove;
    case Command::Upgrade:
        return PackageOperation::Upgrade;
    }
    return PackageOperation::Install;
}

QString CommandPreview::acceptText() const
{
    QString word;
    switch (m_command) {
    case Command::Install:
        word = QStringLiteral("Install");
        break;
    case Command::Remove:
        word = QStringLiteral("Remove");
        break;
    case Command::Upgrade:
        word = QStringLiteral("Upgrade");
        break;
    }
    switch (m_outcome) {
    case Outcome::Changes:
        return word;
    case Outcome::NothingToDo:
    case Outcome::Refused:
        break;
    case Outcome::Failed:
        return word + QStringLiteral(" Anyway");
    }
    // An empty text means there is nothing to accept, and question() then adds no such button.
    return QString();
}

QString CommandPreview::cancelText() const
{
    return m_outcome == Outcome::NothingToDo || m_outcome == Outcome::Refused
               ? QStringLiteral("Close")
               : QStringLiteral("Cancel");
}

BoxWords CommandPreview::question() const
{
    BoxWords words;
    words.icon = m_outcome == Outcome::Changes ? BoxWords::Icon::Question
                 : m_outcome == Outcome::Failed || m_outcome == Outcome::Refused
                     ? BoxWords::Icon::Warning
                     : BoxWords::Icon::Information;
    words.title = title();
    words.text = text();
    words.informativeText = informativeText();
    words.list = listSections();
    // With this button the reject one gets index 1, without it 0; the indexes below therefore come
    // from addButton() and not from a constant.
    if (!acceptText().isEmpty())
        words.addButton(acceptText(), BoxWords::Role::Accept);
    // Cancel (or Close) is what Enter and Escape give.
    words.defaultButton = words.escapeButton =
        words.addButton(cancelText(), BoxWords::Role::Reject);
    return words;
}
