/*
 * Builds the argument lists a package tool is run with and reads its output back into verdicts, as
 * the shared base whose virtual methods a dialect may replace. A caller asks for arguments, runs
 * the tool elsewhere and hands the captured output to a judging method; the list judging here ends
 * in the dialect's own judgeList(). The static readers pick error, change and notice lines out of
 * that output and keep no state between calls. The last part finds the configuration, list and
 * status files on the device. The only member, the version line, is set once by the constructor.
 */
#include "packagetool.h"

#include "devicepaths.h"
#include "packagelines.h"
#include "toolphrases.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace {

// Compared with the whole trimmed line, so a longer line that merely contains this sentence
// doesn't count as the completion line.
const QString completion = QStringLiteral("Successfully terminated.");

} // namespace

PackageTool::PackageTool(const QString &versionLine) : m_versionLine(versionLine) {}

PackageTool::~PackageTool() = default;

QStringList PackageTool::listArguments(ListKind kind) const
{
    return {kind == ListKind::All ? QStringLiteral("list") : QStringLiteral("list_installed")};
}

// The names follow the command unchanged and in order; with no names the result is the bare
// command, which for an upgrade means all packages.
QStringList PackageTool::operationArguments(Operation operation, const QStringList &names) const
{
    QString command;
    switch (operation) {
    case Operation::Install:
        command = QStringLiteral("install");
        break;
    case Operation::Remove:
        command = QStringLiteral("remove");
        break;
    case Operation::Upgrade:
        command = QStringLiteral("upgrade");
        break;
    }
    return QStringList{command} + names;
}

// Both parts come from virtual methods, so a dialect that changes its commands or its dry-run
// option gets a matching trial run without overriding this. Here, installing "nano" gives
// "--noaction install nano".
QStringList PackageTool::previewArguments(Operation operation, const QStringList &names) const
{
    return QStringList{dryRunOption()} + operationArguments(operation, names);
}

QString PackageTool::dryRunOption() const
{
    return QStringLiteral("--noaction");
}

QStringList PackageTool::updateArguments() const
{
    return {QStringLiteral("update")};
}

QStringList PackageTool::upgradableArguments() const
{
    return {QStringLiteral("list-upgradable")};
}

QStringList PackageTool::infoArguments(const QString &name) const
{
    return {QStringLiteral("info"), name};
}

QStringList PackageTool::statusArguments(const QString &name) const
{
    return {QStringLiteral("status"), name};
}

// Works on top of the dialect's judgeList(), whose entries are whole package lines, and cuts each
// down to its name. NAMES is emptied before the outcome is looked at, so a failed run never leaves
// names from an earlier call behind.
OperationVerdict PackageTool::judgeUpgradable(const ToolOutput &run, QStringList *names) const
{
    OperationVerdict verdict = judgeList(run);
    names->clear();
    if (!verdict.succeeded())
        return verdict;
    for (const QString &entry : std::as_const(verdict.entries)) {
        const QString name = packageName(entry).trimmed();
        if (!name.isEmpty())
            names->append(name);
    }
    // The names now carry the result, so the entries are dropped. A successful run without a
    // usable name becomes NothingChanged, which tells the caller that there is nothing to upgrade.
    verdict.entries.clear();
    if (names->isEmpty())
        verdict.outcome = OperationVerdict::Outcome::NothingChanged;
    return verdict;
}

QString PackageTool::packageName(const QString &line)
{
    // Splitting always yields at least one part, so first() is valid even for an empty line. The
    // spaces belong to the separator: "lib-foo - 1.0-2" gives "lib-foo", its own hyphen untouched.
    return line.split(QStringLiteral(" - "), Qt::KeepEmptyParts).first();
}

bool PackageTool::isCompletionLine(const QString &line)
{
    return line.trimmed() == completion;
}

// Walks backwards so that the first heading met is the last one printed, then turns the gathered
// lines round into printed order. Without a heading the loop runs out and everything gathered is
// discarded: ordinary output must not pass for errors.
QStringList PackageTool::collectedErrors(const QStringList &lines)
{
    QStringList errors;
    for (auto line = lines.crbegin(); line != lines.crend(); ++line) {
        if (line->trimmed() == QLatin1String("Collected errors:")) {
            std::reverse(errors.begin(), errors.end());
            return errors;
        }
        if (!line->trimmed().isEmpty())
            errors.append(*line);
    }
    return {};
}

QStringList PackageTool::starLines(const QStringList &lines)
{
    QStringList found;
    for (const QString &line : lines) {
        if (line.startsWith(QLatin1String(" * ")))
            found.append(line);
    }
    return found;
}

bool PackageTool::isConffileNotice(const QString &line)
{
    const QString trimmed = line.trimmed();
    // The first phrase is looked for anywhere in the line, since other text may precede it; the
    // other two must begin the trimmed line.
    return trimmed.contains(QLatin1String("resolve_conffiles: Existing conffile ")) ||
           trimmed.startsWith(QLatin1String("Existing conffile ")) ||
           trimmed.startsWith(QLatin1String("The new conffile will be placed at "));
}

QStringList PackageTool::withoutConffileNotices(const QStringList &lines)
{
    QStringList kept;
    for (const QString &line : lines) {
        if (!isConffileNotice(line))
            kept.append(line);
    }
    return kept;
}

// Pairs each notice about an existing file with the place of the new default, looked for on the
// same line and then on the next one only. Paths go through DevicePaths::devicePath() before they
// are compared, so a notice printed twice gives one entry.
QList<OperationVerdict::KeptFile> PackageTool::keptFiles(const QStringList &lines)
{
    static const QRegularExpression existing(QStringLiteral(
        "Existing conffile (\\S+) is different from the conffile in the new package\\."));
    // The lazy capture leaves a full stop at the end of the sentence out of the path: "placed at
    // /opt/etc/a.conf-opkg." captures "/opt/etc/a.conf-opkg".
    static const QRegularExpression placed(
        QStringLiteral("The new conffile will be placed at (\\S+?)\\.?\\s*$"));
    QList<OperationVerdict::KeptFile> kept;
    for (int i = 0; i < lines.size(); ++i) {
        const QRegularExpressionMatch file = existing.match(lines.at(i));
        if (!file.hasMatch())
            continue;
        // 0.4 puts the second sentence on a line of its own.
        QRegularExpressionMatch copy = placed.match(lines.at(i));
        if (!copy.hasMatch() && i + 1 < lines.size())
            copy = placed.match(lines.at(i + 1));
        const QString path = DevicePaths::devicePath(file.captured(1));
        // When no line names the new file, its path is taken to be the old one with "-opkg"
        // appended.
        const QString newDefault = copy.hasMatch() ? DevicePaths::devicePath(copy.captured(1))
                                                   : path + QStringLiteral("-opkg");
        const OperationVerdict::KeptFile entry{path, newDefault};
        if (!kept.contains(entry))
            kept.append(entry);
    }
    return kept;
}

bool PackageTool::isChangeLine(const QString &line)
{
    // Anchored at the start and wanting a word after the verb, so a sentence that only mentions
    // "Installing" further on is no change.
    static const QRegularExpression change(QStringLiteral("^(Installing|Upgrading|Removing) \\S"));
    return change.match(line.trimmed()).hasMatch();
}

bool PackageTool::anyChangeLine(const QStringList &lines)
{
    return std::any_of(lines.cbegin(), lines.cend(), isChangeLine);
}

QStringList PackageTool::nothingChangedLines(const QStringList &lines)
{
    return ToolPhrases::nothingChangedLines(lines);
}

QStringList PackageTool::didNothingLines(const QStringList &lines)
{
    QStringList found = nothingChangedLines(lines);
    // removeAll() matches whole strings, which works because nothingChangedLines() hands its lines
    // back trimmed.
    found.removeAll(QStringLiteral("Nothing to be done"));
    return found;
}

// Follows the output with one source pending at a time: "Downloading" sets it, "Updated" or
// "Inflating" clears it, and a source still pending when the next download starts or the output
// ends has failed. So "Downloading A", "Downloading B", "Updated B" reports A alone. Sources come
// in the order their failure shows, each once.
QStringList PackageTool::failedSources(const QStringList &lines)
{
    static const QRegularExpression downloading(QStringLiteral("^Downloading (\\S+)$"));
    static const QRegularExpression failed(
        QStringLiteral("^\\*\\*\\* Failed to download the package list from (\\S+)$"));
    QStringList sources;
    QString pending;
    const auto add = [&sources](const QString &source) {
        if (!source.isEmpty() && !sources.contains(source))
            sources.append(source);
    };
    for (const QString &line : lines) {
        const QString trimmed = line.trimmed();
        const QRegularExpressionMatch failure = failed.match(trimmed);
        if (failure.hasMatch()) {
            add(failure.captured(1));
            // The failure line has named the source itself; leaving it pending could report it
            // again in its "Downloading" spelling.
            pending.clear();
            continue;
        }
        const QRegularExpressionMatch download = downloading.match(trimmed);
        if (download.hasMatch()) {
            // The one before was downloaded and never updated.
            add(pending);
            pending = download.captured(1);
            // The pattern takes every non-space character, so a full stop that ends the sentence
            // has to be cut from the source here.
            if (pending.endsWith(QLatin1Char('.')))
                pending.chop(1);
            continue;
        }
        if (trimmed.startsWith(QLatin1String("Updated ")) ||
            trimmed.startsWith(QLatin1String("Inflating ")))
            pending.clear();
    }
    add(pending);
    return sources;
}

// The error stream is searched to its start before standard output is tried, so a message there
// wins over anything in the output. The result holds one untrimmed line, or is empty when both
// have only blank or completion lines.
QStringList PackageTool::lastErrorLine(const ToolOutput &run)
{
    for (auto line = run.errorLines.crbegin(); line != run.errorLines.crend(); ++line) {
        if (!line->trimmed().isEmpty() && !isCompletionLine(*line))
            return {*line};
    }
    for (auto line = run.lines.crbegin(); line != run.lines.crend(); ++line) {
        if (!line->trimmed().isEmpty() && !isCompletionLine(*line))
            return {*line};
    }
    return {};
}

ToolOutput PackageTool::failedListTail(const PackageLines &lines, ToolOutput run)
{
    // Far more than a message quotes of a line, and than the output pane shows.
    const int judgedLineLength = 4000;
    int from = lines.lastLineReading(QStringLiteral("Collected errors:"));
    int last = lines.lastNonBlankLine();
    // Steps back over completion lines, each time to the last non-blank row before the current
    // one, until a real message or no row is left. With a message in row 97, a blank row 98 and
    // the completion line in row 99, `last` ends at 97, and without a heading rows 97 to 99 are
    // copied.
    while (last >= 0 && isCompletionLine(lines.line(last, judgedLineLength)))
        last = lines.lastNonBlankLine(last);
    // The "Collected errors:" line is itself such a line, so `last` never comes before it.
    if (from < 0)
        from = last;
    if (from >= 0) {
        for (int row = from; row < lines.count(); ++row)
            run.lines.append(lines.line(row, judgedLineLength));
    }
    return run;
}

OperationVerdict PackageTool::judgeListLines(PackageLines &lines, ToolOutput run) const
{
    run.lines.reserve(lines.count());
    for (int row = 0; row < lines.count(); ++row)
        run.lines.append(lines.line(row));
    OperationVerdict verdict = judgeList(std::move(run));
    // Relies on the entries being the first rows: keeping as many rows as there are entries cuts
    // trailing messages, and a failed list keeps none. The count has to be read before the entries
    // are cleared.
    lines.truncate(verdict.succeeded() ? int(verdict.entries.size()) : 0);
    verdict.entries.clear();
    return verdict;
}

OperationVerdict PackageTool::outcome(OperationVerdict::Outcome outcome, const ToolOutput &run)
{
    OperationVerdict verdict;
    verdict.outcome = outcome;
    verdict.exitCode = run.exitCode;
    return verdict;
}

// `explained` tells whether the caller found the reason itself; the fallback line is shown without
// that claim. Both are decided from LINES as passed, so an empty list is a normal argument.
OperationVerdict PackageTool::failure(const ToolOutput &run, const QStringList &lines)
{
    OperationVerdict verdict = outcome(OperationVerdict::Outcome::Failed, run);
    verdict.explained = !lines.isEmpty();
    verdict.toolLines = lines.isEmpty() ? lastErrorLine(run) : lines;
    return verdict;
}

QStringList PackageTool::allInfoArguments() const
{
    return {QStringLiteral("info")};
}

QStringList PackageTool::architectures() const
{
    // Read as the tools read their configuration: "arch NAME [PRIORITY]", "#" to the end of
    // a line a comment; only the start of a file, as a configuration file is short.
    const qint64 readAtMost = 64 * 1024;
    static const QRegularExpression archLine(
        QStringLiteral("^\\s*arch\\s+([A-Za-z0-9_.+-]+)(\\s|$)"));
    QStringList found;
    for (const QString &path : sourceFiles()) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QStringList lines = QString::fromUtf8(file.read(readAtMost)).split(QLatin1Char('\n'));
        for (QString line : lines) {
            // Cutting at the first "#" comes before matching, so a commented-out "arch" line is
            // blank here and gives nothing. "arch armv5te 10 # cpu" yields "armv5te"; the priority
            // is ignored and the order of first appearance is kept.
            line = line.section(QLatin1Char('#'), 0, 0);
            const QRegularExpressionMatch match = archLine.match(line);
            if (match.hasMatch() && !found.contains(match.captured(1)))
                found.append(match.captured(1));
        }
    }
    // The Quillet's processor (ARMv5TE) runs code for it and for the ARM versions before it,
    // under the names that feeds give them.
    if (found.isEmpty())
        found = QStringList{
            QStringLiteral("armv5te"),   QStringLiteral("armv5tel"), QStringLiteral("armv5"),
            QStringLiteral("armv5-3.2"), QStringLiteral("armv4t"),   QStringLiteral("armv4"),
            QStringLiteral("arm"),       QStringLiteral("armel"),    QStringLiteral("noarch")};
    // Applies to configured and built-in names alike, so a configuration that lists only processor
    // names still accepts "all" packages.
    if (!found.contains(QLatin1String("all")))
        found.prepend(QStringLiteral("all"));
    return found;
}

// The single file comes first and the directory's files follow sorted by name, an order that
// architectures() passes on. A missing directory lists no files, so absence needs no check.
QStringList PackageTool::presentFiles(const QString &file, const QString &dir)
{
    QStringList files;
    if (QFileInfo(file).isFile())
        files.append(file);
    const QDir directory(dir);
    for (const QString &name :
         directory.entryList({QStringLiteral("*.conf")}, QDir::Files, QDir::Name))
        files.append(directory.filePath(name));
    return files;
}

QStringList PackageTool::listFilesIn(const QString &dir)
{
    QStringList files;
    const QDir directory(dir);
    for (const QString &name : directory.entryList(QDir::Files, QDir::Name))
        files.append(directory.filePath(name));
    return files;
}

// A tool that named no dialect: wherever either kind keeps them.
QStringList PackageTool::packageListFiles() const
{
    return listFilesIn(DevicePaths::ipkgDatabase() + QStringLiteral("/lists")) +
           listFilesIn(DevicePaths::opkgDatabase() + QStringLiteral("/lists"));
}

// The classic file wins whenever it exists. The other path is returned without a check, so callers
// must cope with a file that isn't there.
QString PackageTool::statusFile() const
{
    const QString classic = DevicePaths::ipkgDatabase() + QStringLiteral("/status");
    return QFileInfo::exists(classic) ? classic
                                      : DevicePaths::opkgDatabase() + QStringLiteral("/status");
}
