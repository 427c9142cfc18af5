/*
 * Matches the lines of a trial run against the sentences in which the tools refuse a command, and
 * turns the finding of highest rank into one sentence for the user. read() strips each stream's
 * lines to bare messages, tries the patterns in turn and gathers what they capture into one
 * candidate per reason, then returns a single result. text() and listHeading() only phrase the
 * fields as they stand when called, so names given through setNames() after read() count in both.
 */
#include "trialrefusal.h"

#include <QRegularExpression>

namespace {

// One line of the tool as a message: opkg's " * function: " taken off, a CR at the end too.
struct Message
{
    QString text;          // trimmed
    bool indented = false; // the message began with white space: a name under a heading
};

QList<Message> messagesOf(const QStringList &lines)
{
    // Exactly one space goes after the star or the function name, so further white space stays and
    // marks the message as indented: " *   busybox" leaves "  busybox".
    static const QRegularExpression prefix(QStringLiteral("^\\s*\\*\\s(?:[A-Za-z_]\\w*:\\s)?"));
    QList<Message> messages;
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QRegularExpressionMatch match = prefix.match(line);
        if (match.hasMatch())
            line.remove(0, match.capturedLength());
        messages.append({line.trimmed(), !line.isEmpty() && line.at(0).isSpace()});
    }
    return messages;
}

bool isPackageName(const QString &word)
{
    static const QRegularExpression name(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9.+_-]*$"));
    return name.match(word).hasMatch();
}

// The indented lines after a heading at AT: names, or whatever they list.
QStringList listedAfter(const QList<Message> &messages, qsizetype at)
{
    QStringList listed;
    for (qsizetype next = at + 1; next < messages.size(); ++next) {
        const Message &message = messages.at(next);
        // A line of white space alone counts as indented, so the empty text has to be tested too
        // for the list to end there.
        if (!message.indented || message.text.isEmpty())
            break;
        listed << message.text;
    }
    return listed;
}

// Splits at white space and commas, drops repeats and words that cannot be package names, and
// keeps the order of first appearance: "busybox, nano, busybox" gives busybox and nano.
QStringList namesIn(const QStringList &texts)
{
    QStringList names;
    for (const QString &text : texts) {
        for (const QString &word :
             text.split(QRegularExpression(QStringLiteral("[\\s,]+")), Qt::SkipEmptyParts)) {
            if (isPackageName(word) && !names.contains(word))
                names << word;
        }
    }
    return names;
}

QString done(PackageOperation operation)
{
    switch (operation) {
    case PackageOperation::Install:
        break;
    case PackageOperation::Remove:
        return QStringLiteral("removed");
    case PackageOperation::Upgrade:
        return QStringLiteral("upgraded");
    }
    return QStringLiteral("installed");
}

// "a", "a and b", "a, b and c".
QString joined(const QStringList &names)
{
    if (names.size() <= 1)
        return names.value(0);
    return names.mid(0, names.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") +
           names.last();
}

} // namespace

TrialRefusal TrialRefusal::read(PackageOperation operation, const QString &named,
                                const QStringList &outputLines, const QStringList &errorLines)
{
    static const QRegularExpression dependedUpon(
        QStringLiteral("^Package (\\S+) is depended upon by packages:$"));
    static const QRegularExpression neededBy(QStringLiteral(
        "^Package (\\S+) is needed by the installed packages (.+); it was not removed\\.$"));
    // The lazy group leaves a closing full stop to the optional one after it: "Cannot find package
    // nano." captures "nano".
    static const QRegularExpression unknown(
        QStringLiteral("^(?:Cannot find package (\\S+?)\\.?|Unknown package '(.+)'\\.|"
                       "Couldn't find anything to satisfy '(.+)'\\.)$"));
    static const QRegularExpression notInstalled(
        QStringLiteral("^Package (\\S+) (?:is )?not installed\\.$"));
    // messagesOf() takes a word with a colon off only behind a star, so "ERROR: " is still there
    // on a line without one.
    static const QRegularExpression unsatisfiableList(
        QStringLiteral("^(?:ERROR: )?Cannot satisfy the following dependencies for (\\S+):$"));
    static const QRegularExpression unsatisfiable(
        QStringLiteral("^Cannot satisfy the dependency (.+) of package (\\S+)\\.$"));
    static const QRegularExpression conflict(
        QStringLiteral("^Package (\\S+) wants to install file (\\S+), but that file is already "
                       "provided by package (\\S+); it was not installed\\.$"));

    TrialRefusal found;
    found.m_operation = operation;
    found.m_named = named;
    found.m_package = named;
    // The first reason wins, in this order: the one the user can least do anything about first.
    TrialRefusal byReason[6];
    // Each candidate starts with the operation and the chosen name, so a reason whose lines set no
    // package still has one to speak of.
    for (TrialRefusal &refusal : byReason)
        refusal = found;
    // Both streams feed the same candidates, but the names under a heading are looked for only in
    // the heading's own stream.
    for (const QStringList *stream : {&outputLines, &errorLines}) {
        const QList<Message> messages = messagesOf(*stream);
        for (qsizetype at = 0; at < messages.size(); ++at) {
            const QString &text = messages.at(at).text;
            QRegularExpressionMatch match;
            TrialRefusal *refusal = nullptr;
            if ((match = dependedUpon.match(text)).hasMatch()) {
                // The reason is set even when no names follow; text() has a wording without them,
                // and setNames() can supply them later.
                refusal = &byReason[int(Reason::Dependents)];
                refusal->m_package = match.captured(1);
                // Both streams may name the same dependents; a name already held is passed over,
                // so that text() counts it once.
                for (const QString &name : namesIn(listedAfter(messages, at))) {
                    if (!refusal->m_names.contains(name))
                        refusal->m_names << name;
                }
                refusal->m_reason = Reason::Dependents;
            } else if ((match = neededBy.match(text)).hasMatch()) {
                refusal = &byReason[int(Reason::Dependents)];
                refusal->m_package = match.captured(1);
                for (const QString &name : namesIn({match.captured(2)})) {
                    if (!refusal->m_names.contains(name))
                        refusal->m_names << name;
                }
                refusal->m_reason = Reason::Dependents;
            } else if ((match = unknown.match(text)).hasMatch()) {
                refusal = &byReason[int(Reason::UnknownPackage)];
                // Only the alternative that matched captures anything; the other groups are empty
                // and must not overwrite the package.
                for (int group = 1; group <= 3; ++group) {
                    if (!match.captured(group).isEmpty())
                        refusal->m_package = match.captured(group);
                }
                refusal->m_reason = Reason::UnknownPackage;
            } else if ((match = notInstalled.match(text)).hasMatch() &&
                       operation != PackageOperation::Install) {
                // An install does not come here, as a package that is not there yet is no obstacle
                // to it; the patterns below do not match such a line either, so it is ignored.
                refusal = &byReason[int(Reason::NotInstalled)];
                refusal->m_package = match.captured(1);
                refusal->m_reason = Reason::NotInstalled;
            } else if ((match = unsatisfiableList.match(text)).hasMatch()) {
                refusal = &byReason[int(Reason::Unsatisfiable)];
                refusal->m_by = match.captured(1);
                // Each listed line is kept whole, because namesIn() would take a version condition
                // apart: "libfoo (>= 1.2)" stays one entry.
                refusal->m_names += listedAfter(messages, at);
                refusal->m_reason = Reason::Unsatisfiable;
            } else if ((match = unsatisfiable.match(text)).hasMatch()) {
                refusal = &byReason[int(Reason::Unsatisfiable)];
                refusal->m_by = match.captured(2);
                refusal->m_names << match.captured(1);
                refusal->m_reason = Reason::Unsatisfiable;
            } else if ((match = conflict.match(text)).hasMatch()) {
                refusal = &byReason[int(Reason::FileConflict)];
                refusal->m_by = match.captured(1);
                refusal->m_file = match.captured(2);
                // Assigned, not added: a later conflict replaces package, file and owner together,
                // so the three belong to one line.
                refusal->m_names = QStringList{match.captured(3)};
                refusal->m_reason = Reason::FileConflict;
            }
        }
    }
    // Both streams have been read by now, so rank decides and not the order of the lines:
    // dependents reported last still win over a file conflict reported first.
    for (const Reason reason : {Reason::Dependents, Reason::UnknownPackage, Reason::NotInstalled,
                                Reason::Unsatisfiable, Reason::FileConflict}) {
        if (byReason[int(reason)].isRefused())
            return byReason[int(reason)];
    }
    return found;
}

QString TrialRefusal::text() const
{
    const QString cannot = QStringLiteral("%1 cannot be %2: ")
                               .arg(m_package.isEmpty() ? m_named : m_package, done(m_operation));
    switch (m_reason) {
    case Reason::None:
        break;
    case Reason::Dependents: {
        const int count = int(m_names.size());
        if (count == 0)
            return cannot + QStringLiteral("other installed packages depend on it.");
        if (count == 1)
            return cannot +
                   QStringLiteral("the installed package %1 depends on it.").arg(m_names[0]);
        // Three names are still written out, so the number in the form below is at least 2 and its
        // plural fits: 14 dependents give two names and "12 more".
        if (count <= namesInText + 1)
            return cannot +
                   QStringLiteral("the installed packages %1 depend on it.").arg(joined(m_names));
        const int more = count - namesInText;
        return cannot + QStringLiteral("%1 and %2 more installed packages depend on it.")
                            .arg(m_names.mid(0, namesInText).join(QStringLiteral(", ")))
                            .arg(more);
    }
    case Reason::UnknownPackage:
        return cannot + QStringLiteral("the package lists hold no package of that name.");
    case Reason::NotInstalled:
        return cannot + QStringLiteral("it is not installed.");
    case Reason::Unsatisfiable: {
        // For this reason read() leaves m_package as the chosen package, so m_by differs when the
        // tool names another package as the one in need, and that name is then shown.
        const QString who = m_by.isEmpty() || m_by == m_package ? QStringLiteral("it") : m_by;
        return cannot + QStringLiteral("%1 needs %2, which no package list holds.")
                            .arg(who, joined(m_names));
    }
    case Reason::FileConflict: {
        const QString who = m_by.isEmpty() || m_by == m_package ? QStringLiteral("it") : m_by;
        // One arg() call fills all three places at once, so a "%3" inside a file name is not taken
        // for a placeholder.
        return cannot + QStringLiteral("%1 would replace %2, which the installed package %3 "
                                       "provides.")
                            .arg(who, m_file, m_names.value(0));
    }
    }
    return QString();
}

// The names are dependents only under that reason; elsewhere they are a dependency or a file's
// owner, which text() already tells in full.
QString TrialRefusal::listHeading() const
{
    if (m_reason != Reason::Dependents || m_names.isEmpty())
        return QString();
    return QStringLiteral("Installed packages that depend on %1").arg(m_package);
}
