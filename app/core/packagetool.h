#pragma once

#include "operationverdict.h"
#include "packageoperation.h"
#include "tooloutput.h"

#include <QString>
#include <QStringList>
#include <memory>

class PackageLines;

// The package tool's dialect: the arguments of every command and how every kind of run is
// judged from what the tool printed. The window only asks. Each kind of tool that devices have
// is a small class of its own behind this interface: the classic ipkg (ClassicIpkg), the three
// lines of opkg (Opkg01, Opkg04, OpenWrtOpkg, sharing OpkgTool) and, for anything else, a
// tool judged by the most cautious rules (UnknownTool).
class PackageTool
{
public:
    using Operation = PackageOperation;
    enum class ListKind { All, Installed };

    virtual ~PackageTool();

    // Which tool this is, in words for the user ("opkg 0.4"); empty for the unknown tool.
    virtual QString name() const = 0;
    bool isRecognised() const { return !name().isEmpty(); }
    // The first line of the tool's answer to the probe; empty when it gave none.
    QString versionLine() const { return m_versionLine; }

    virtual QStringList listArguments(ListKind kind) const;
    // Install, remove or upgrade of the named packages; an upgrade with no name upgrades all.
    virtual QStringList operationArguments(Operation operation, const QStringList &names) const;
    // The trial run of the same command: the tool says what it would do and changes nothing.
    // The real run's arguments follow the dry-run option, so that the trial fails where the
    // real run would fail on them.
    QStringList previewArguments(Operation operation, const QStringList &names) const;
    QStringList updateArguments() const;

    // Whether an upgrade of all packages lists the upgradable packages first and then upgrades
    // them by name, for a tool that cannot upgrade all in one run.
    virtual bool listsUpgradableFirst() const { return false; }
    // Whether the tool lists the installed packages that have a newer version
    // (upgradableArguments()); otherwise the versions of its lists tell.
    virtual bool listsUpgradable() const { return false; }
    QStringList upgradableArguments() const;
    // Reading one package's fields: `info NAME` for every version the tool knows, `status NAME`
    // for the installed one.
    QStringList infoArguments(const QString &name) const;
    QStringList statusArguments(const QString &name) const;
    // The run of upgradableArguments(): succeeded with the names to upgrade, nothing changed
    // when there are none, or failed.
    OperationVerdict judgeUpgradable(const ToolOutput &run, QStringList *names) const;

    // A list's and an update's output are taken over whole: a list can be a quarter of a
    // million lines.
    virtual OperationVerdict judgeList(ToolOutput run) const = 0;
    // The same for a list whose standard output is kept as package lines (of which the
    // entries are always the first ones), not as `run.lines`, which stays empty: the verdict
    // has no entries, and the lines are cut to them. This one decodes every line for
    // judgeList(); a dialect that can judge from fewer lines does so.
    virtual OperationVerdict judgeListLines(PackageLines &lines, ToolOutput run) const;
    virtual OperationVerdict judgeOperation(Operation operation, const ToolOutput &run) const = 0;
    virtual OperationVerdict judgeUpdate(ToolOutput run) const = 0;

    // The source configuration files that this tool reads on the device, those present.
    virtual QStringList sourceFiles() const = 0;
    // Where on the device they are, in words for the user ("/opt/etc/ipkg").
    virtual QString sourcesPlace() const = 0;
    // The package lists that the last update fetched, one file a source, and the status file
    // of the installed packages: what the sizes of a change are read from. The opkg lines
    // may keep their lists elsewhere, as their configuration's "lists_dir" says.
    virtual QStringList packageListFiles() const;
    virtual QString statusFile() const;
    // The architectures of the packages that the device runs: the "arch" lines of the source
    // configuration, or those of the device's processor where it has none. "all" is always
    // among them.
    QStringList architectures() const;
    // Reading every package's fields from the tool itself, for a tool that keeps no lists of
    // its own to read.
    QStringList allInfoArguments() const;

    // The package name of a package line: its text before the first " - ", or all of it.
    static QString packageName(const QString &line);

protected:
    explicit PackageTool(const QString &versionLine);

    // The option of a trial run, before the command; opkg's spelling unless a dialect has
    // its own.
    virtual QString dryRunOption() const;

    // Readings that several dialects share.
    static bool isCompletionLine(const QString &line);
    // The non-blank lines after the last "Collected errors:" line.
    static QStringList collectedErrors(const QStringList &lines);
    // The lines that begin " * ", as the opkg lines print an error.
    static QStringList starLines(const QStringList &lines);
    // Whether a line is the notice that a changed configuration file was kept: no error.
    static bool isConffileNotice(const QString &line);
    static QStringList withoutConffileNotices(const QStringList &lines);
    static QList<OperationVerdict::KeptFile> keptFiles(const QStringList &lines);
    // Whether a line says that a package was installed, upgraded or removed.
    static bool isChangeLine(const QString &line);
    static bool anyChangeLine(const QStringList &lines);
    // The lines with which a tool says that it changed nothing, trimmed.
    static QStringList nothingChangedLines(const QStringList &lines);
    // Those of them that a failed run's report keeps ("No packages removed."): the classic
    // tool's "Nothing to be done" ends every run that failed before changing anything, and
    // says no more than the failure does.
    static QStringList didNothingLines(const QStringList &lines);
    // The sources of an update that were downloaded without an update of their list.
    static QStringList failedSources(const QStringList &lines);
    // The tool's last line of an error: the error stream's, or else the output's last
    // non-blank line that is not the completion line.
    static QStringList lastErrorLine(const ToolOutput &run);
    // A list's lines that tell why it failed, for judging a list kept as package lines: from
    // its last "Collected errors:" line or its last line of an error (lastErrorLine()),
    // whichever comes first, each read from its first few thousand characters; RUN's other
    // parts as they are. What these lines give is what the whole output would.
    static ToolOutput failedListTail(const PackageLines &lines, ToolOutput run);
    // A verdict that failed with the given lines (explained), or the last error line when there
    // are none.
    static OperationVerdict failure(const ToolOutput &run, const QStringList &lines);
    static OperationVerdict outcome(OperationVerdict::Outcome outcome, const ToolOutput &run);
    // The given file when present, then the "*.conf" files of the directory, by name.
    static QStringList presentFiles(const QString &file, const QString &dir);
    // The files of a directory of package lists, by name.
    static QStringList listFilesIn(const QString &dir);

private:
    QString m_versionLine;
};
