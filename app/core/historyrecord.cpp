/*
 * Turns a record into a paragraph of plain text, reads such paragraphs back, and words a record
 * for display. toText() writes each field through writeField(), which indents the further lines of
 * a value; parse() walks the lines and uses that indent to tell a value's next line from a new
 * field. The dot marks that writeField() adds are taken off by valueLine(), so the two must change
 * together. Text for display passes through shown() for one short line or printable() for a whole
 * text, since a file may hold any characters.
 */
#include "historyrecord.h"

#include <QLocale>

const QString HistoryRecord::completedWord = QStringLiteral("Completed");
const QString HistoryRecord::nothingChangedWord = QStringLiteral("Nothing changed");
const QString HistoryRecord::failedWord = QStringLiteral("Failed");

namespace {

const QByteArray recordField = QByteArrayLiteral("Record");
// parse() starts a record at the field's name alone and does not compare this value.
const QByteArray recordValue = QByteArrayLiteral("crateman history 1");
// A line of a history file that is read at most; longer ones are cut.
const qsizetype longestLine = 4096;
// The lines of one record that are read at most.
const int mostLines = 2 * (HistoryRecord::paneHead + HistoryRecord::paneTail) + 200;

// The mark comes on top of the length: a line of 600 characters cut at 500 is stored with 511.
QString cut(const QString &line, int length)
{
    if (line.size() <= length)
        return line;
    return line.left(length) + QStringLiteral(" [line cut]");
}

// One field: its first line after the name, each further line indented by one space. An empty
// line is written as "." and a line that begins with "." gets one more, so that no line of a
// value is blank and the reader can tell them apart.
void writeField(QByteArray &out, const char *name, const QStringList &lines)
{
    out += name;
    out += ':';
    bool first = true;
    for (const QString &line : lines) {
        QByteArray bytes = line.toUtf8();
        // A line break within a value would start a line of its own; a CR would move the
        // reader's cursor.
        bytes.replace('\n', ' ').replace('\r', ' ');
        // The first line shares the line of the field's name only if it needs no dot mark. The
        // values "a", "" and ".b" give "Name: a", " ." and " ..b"; with "" first, the name stands
        // alone and " ." follows it.
        if (first) {
            first = false;
            if (!bytes.isEmpty() && !bytes.startsWith('.')) {
                out += ' ';
                out += bytes;
                out += '\n';
                continue;
            }
            out += '\n';
        }
        out += ' ';
        if (bytes.isEmpty())
            out += '.';
        else if (bytes.startsWith('.'))
            out += '.' + bytes;
        else
            out += bytes;
        out += '\n';
    }
    // A list without a single line still has to end the line that the name began.
    if (first)
        out += '\n';
}

void writeField(QByteArray &out, const char *name, const QString &value)
{
    writeField(out, name, value.split(QLatin1Char('\n')));
}

// The line must begin with the indent space, as parse() has checked; sliced(1) on an empty view is
// not allowed. " ..b" gives ".b" and " ." gives an empty line.
QString valueLine(QByteArrayView line)
{
    // One space of indent; "." alone is an empty line; a leading "." was doubled.
    line = line.sliced(1);
    if (line == ".")
        return QString();
    if (line.startsWith(".."))
        line = line.sliced(1);
    return QString::fromUtf8(line);
}

} // namespace

QStringList HistoryRecord::paneExcerpt(const QStringList &paneLines)
{
    QStringList lines = paneLines;
    // Blank lines at the end go before the count, so that they neither use up the tail's places
    // nor push a short pane over the limit.
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    QStringList excerpt;
    if (lines.size() <= paneHead + paneTail) {
        for (const QString &line : std::as_const(lines))
            excerpt << cut(line, lineCut);
        return excerpt;
    }
    for (int i = 0; i < paneHead; ++i)
        excerpt << cut(lines.at(i), lineCut);
    // With 450 lines, the first 200 and the last 200 are kept and this one says 50; the excerpt
    // then has 401 entries.
    excerpt << QStringLiteral("[%1 lines left out]").arg(lines.size() - paneHead - paneTail);
    for (qsizetype i = lines.size() - paneTail; i < lines.size(); ++i)
        excerpt << cut(lines.at(i), lineCut);
    return excerpt;
}

QByteArray HistoryRecord::toText() const
{
    QByteArray out;
    out += recordField + ": " + recordValue + '\n';
    // With its offset, so that the time reads as it was on the device wherever it is read.
    writeField(out, "Time", time.toOffsetFromUtc(time.offsetFromUtc()).toString(Qt::ISODate));
    writeField(out, "Tool", tool);
    writeField(out, "Version", versionLine);
    writeField(out, "Command", command);
    // An empty list is written as one empty line, so the field appears as "Names:" and " .";
    // parse() drops that empty entry again at its end.
    writeField(out, "Names", names.isEmpty() ? QStringList{QString()} : names);
    writeField(out, "Packages", packages.isEmpty() ? QStringList{QString()} : packages);
    writeField(out, "Outcome", outcome);
    writeField(out, "Title", title);
    writeField(out, "Text", text);
    writeField(out, "Output", output.isEmpty() ? QStringList{QString()} : output);
    // This empty line ends the record for parse().
    out += '\n';
    return out;
}

// Reads line by line with three pointers as its state: the open record, and the list or text field
// that takes the next indented line. At most one of the two field pointers is set. Lines that fit
// nowhere are skipped, so damaged text costs its own lines and not the records around it.
QList<HistoryRecord> HistoryRecord::parse(QByteArrayView text)
{
    QList<HistoryRecord> records;
    HistoryRecord *record = nullptr;
    QStringList *listField = nullptr;
    QString *textField = nullptr;
    int linesRead = 0;
    // Opens the field of this name. Both pointers are cleared first, so the indented lines after
    // an unknown field, or after Time, are dropped instead of joining the field before.
    const auto takeValue = [&](QByteArrayView name, const QString &first) {
        listField = nullptr;
        textField = nullptr;
        if (!record)
            return;
        if (name == "Time") {
            // Text that is no date gives an invalid time, which summary() shows as "Unknown time".
            record->time = QDateTime::fromString(first.trimmed(), Qt::ISODate);
            return;
        }
        static const QList<std::pair<const char *, QString HistoryRecord::*>> texts{
            {"Tool", &HistoryRecord::tool},       {"Version", &HistoryRecord::versionLine},
            {"Command", &HistoryRecord::command}, {"Outcome", &HistoryRecord::outcome},
            {"Title", &HistoryRecord::title},     {"Text", &HistoryRecord::text}};
        for (const auto &[field, member] : texts) {
            if (name == field) {
                textField = &(record->*member);
                *textField = first;
                return;
            }
        }
        static const QList<std::pair<const char *, QStringList HistoryRecord::*>> lists{
            {"Names", &HistoryRecord::names},
            {"Packages", &HistoryRecord::packages},
            {"Output", &HistoryRecord::output}};
        for (const auto &[field, member] : lists) {
            if (name == field) {
                listField = &(record->*member);
                // An empty first line means that the value starts on the indented line below;
                // adding it would put an extra entry in front.
                if (!first.isEmpty())
                    listField->append(first);
                return;
            }
        }
    };

    qsizetype from = 0;
    while (from < text.size()) {
        qsizetype end = text.indexOf('\n', from);
        if (end < 0)
            end = text.size();
        QByteArrayView line = text.sliced(from, std::min(end - from, longestLine));
        // Steps past the whole line even when it was cut, so that the rest of a long line is not
        // taken for a line of its own.
        from = end + 1;
        if (line.trimmed().isEmpty()) {
            record = nullptr;
            listField = nullptr;
            textField = nullptr;
            continue;
        }
        if (line.front() == ' ') {
            // The count runs over all fields of a record and allows 2 * (200 + 200) + 200 = 1000
            // indented lines; later ones are skipped, while its new fields are still read.
            if (!record || ++linesRead > mostLines)
                continue;
            const QString value = valueLine(line);
            if (listField)
                listField->append(value);
            else if (textField)
                *textField += QLatin1Char('\n') + value;
            continue;
        }
        const qsizetype colon = line.indexOf(':');
        if (colon < 1)
            continue;
        const QByteArrayView name = line.first(colon);
        QByteArrayView rest = line.sliced(colon + 1);
        // Only the one space that writeField() adds is removed; further spaces belong to the
        // value.
        if (rest.startsWith(' '))
            rest = rest.sliced(1);
        if (name == recordField) {
            records.append(HistoryRecord());
            // The append may move the list's elements, so the pointer is taken anew, and the field
            // pointers into the earlier record are cleared below.
            record = &records.last();
            linesRead = 0;
            listField = nullptr;
            textField = nullptr;
            continue;
        }
        takeValue(name, QString::fromUtf8(rest));
    }
    // Removes the empty entries that stand for empty lists, with any other empty ones at the end.
    // It waits until all lines are read, because only then is it known which entry is last.
    for (HistoryRecord &each : records) {
        while (!each.names.isEmpty() && each.names.last().isEmpty())
            each.names.removeLast();
        while (!each.packages.isEmpty() && each.packages.last().isEmpty())
            each.packages.removeLast();
        while (!each.output.isEmpty() && each.output.last().isEmpty())
            each.output.removeLast();
    }
    return records;
}

QString HistoryRecord::shown(const QString &text)
{
    // A record read from a file is data: nothing in it may act on the screen. Whatever is
    // not printable shows as a space, and a field is one short line here.
    QString line = text;
    for (QChar &c : line) {
        if (!c.isPrint())
            c = QLatin1Char(' ');
    }
    line = line.simplified();
    const int longest = 80;
    // 79 characters and the ellipsis make 80.
    if (line.size() > longest)
        line = line.left(longest - 1) + QChar(0x2026);
    return line;
}

// Unlike shown(), keeps line breaks and tabs and the full length, since the text is shown whole.
QString HistoryRecord::printable(const QString &text)
{
    QString result = text;
    for (QChar &c : result) {
        if (c != QLatin1Char('\n') && c != QLatin1Char('\t') && !c.isPrint())
            c = QChar::ReplacementCharacter;
    }
    return result;
}

QString HistoryRecord::shownCommand() const
{
    QStringList words{command};
    words += names;
    QStringList lines{printable(words.join(QLatin1Char(' ')))};
    // Both values go into one arg() call, so a "%2" within the tool's text is not filled in.
    if (!tool.isEmpty() || !versionLine.isEmpty())
        lines << printable(QStringLiteral("Package tool: %1 (%2)").arg(tool, versionLine));
    return lines.join(QLatin1Char('\n'));
}

QString HistoryRecord::action() const
{
    // Only a completed command gets the past tense: "Installed aria2", but "Install aria2" when it
    // failed or changed nothing.
    const bool done = outcome == completedWord;
    // The changed packages are preferred to the names given, as they include those that came
    // along; nine of them read "aria2 and 8 more".
    QStringList named = packages.isEmpty() ? names : packages;
    named.removeAll(QString());
    QString what;
    if (!named.isEmpty()) {
        what = named.first();
        if (named.size() > 1)
            what += QStringLiteral(" and %1 more").arg(named.size() - 1);
    }
    QString verb;
    if (command == QLatin1String("install")) {
        verb = done ? QStringLiteral("Installed") : QStringLiteral("Install");
    } else if (command == QLatin1String("remove")) {
        verb = done ? QStringLiteral("Removed") : QStringLiteral("Remove");
    } else if (command == QLatin1String("upgrade")) {
        verb = done ? QStringLiteral("Upgraded") : QStringLiteral("Upgrade");
        // An upgrade that names nothing is one of everything.
        if (what.isEmpty())
            what = QStringLiteral("every package");
    } else if (command == QLatin1String("update")) {
        verb = done ? QStringLiteral("Updated") : QStringLiteral("Update");
        what = QStringLiteral("the package lists");
    } else if (command == QLatin1String("bootstrap")) {
        verb = done ? QStringLiteral("Installed") : QStringLiteral("Install");
        what = QStringLiteral("the package tool");
    } else {
        // A word that is not known here is shown as it was recorded, followed by the names.
        verb = command.isEmpty() ? QStringLiteral("Unknown command") : command;
    }
    return shown(what.isEmpty() ? verb : verb + QLatin1Char(' ') + what);
}

QString HistoryRecord::summary(const QDateTime &now) const
{
    // The C locale keeps the month names English whatever the device's language is.
    const QLocale c = QLocale::c();
    QString when = QStringLiteral("Unknown time");
    if (time.isValid())
        when = c.toString(time, time.date().year() == now.date().year()
                                    ? QStringLiteral("d MMM HH:mm")
                                    : QStringLiteral("d MMM yyyy HH:mm"));
    const QString result = outcome.isEmpty() ? QStringLiteral("Unknown outcome") : shown(outcome);
    return QStringLiteral("%1 \u00b7 %2 \u00b7 %3").arg(when, action(), result);
}
