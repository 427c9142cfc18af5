#pragma once

#include "historyrecord.h"
#include "listsage.h"
#include "operationpreview.h"
#include "packagefile.h"
#include "packagefilter.h"
#include "packagelistloader.h"
#include "packagequeries.h"
#include "packagetool.h"
#include "runprogress.h"
#include "sectionfilter.h"
#include "sectionindex.h"
#include "sourcefiles.h"
#include "toolrun.h"

#include <QObject>
#include <QStringList>
#include <QTimer>

#include <array>
#include <memory>

class BoxWords;

// What the window answers and does for the runs: the boxes a person must see or answer, and
// whether the window is still there to start anything behind.
class RunHost
{
public:
    virtual ~RunHost() = default;
    // Shows a box and returns the index of the chosen button in words.buttons, -1 for none.
    virtual int showBox(const BoxWords &words) = 0;
    // False once the window was closed, so that nothing starts behind it.
    virtual bool isOpen() const = 0;
    virtual void closeWindow() = 0;
    // The output pane's lines as it shows them, for the history's record of a command.
    virtual QStringList paneLines() const { return {}; }
};

// The one child process and the order of its runs for every user action: the start (which
// tool, its first list, the marks), a change of list mode, install, remove and upgrade (the
// trial, the question, the run, the reload), an update (the run, the reload, the count), a
// package's details, a source switched in its file, the bootstrap of a missing tool, and a
// close request during each. The window forwards the user's actions here and shows what the
// signals tell; whatever a person must answer is asked through the host.
class RunSequence : public QObject
{
    Q_OBJECT

public:
    enum class Mode { All, Installed, Sources };
    // The toolbar's five commands, in the bar's order.
    enum Command { Quit, Install, Remove, Update, Upgrade };

    // What the user may do now: choose a list mode (and page the list, tick its sources), and
    // give each of the five commands.
    struct Controls
    {
        bool modes = false;
        std::array<bool, 5> commands{true, false, false, false, false};
        bool operator==(const Controls &other) const
        {
            return modes == other.modes && commands == other.commands;
        }
    };

    // The step the sequence is at: which run is under way and what follows it.
    enum class Step {
        Idle,
        Probing,  // which tool this is; the list of all follows
        Listing,  // the list of the mode; the marks' queries follow
        Querying, // the marks' queries; the controls come back after them
        ReadingDetails,
        Upgradable, // the names an upgrade of all gives the tool that needs them; the trial follows
        Trial,      // the trial run; the question and the real run follow
        Operating,  // install, remove or upgrade; the reload follows
        Updating,   // the reload and the count follow
        Bootstrapping // the script that installs the tool; a restart follows
    };

    explicit RunSequence(RunHost &host, QObject *parent = nullptr);
    ~RunSequence() override;

    // How the list's lines are measured: in the font they are shown in.
    void setAdvances(const CharAdvances &advances) { packageFilter.setAdvances(advances); }

    // The window is shown: the tool is probed and its list read, or the bootstrap offered.
    void start();
    // The list mode chosen; its list is read (the sources: their files).
    void showMode(Mode mode);
    // Install, remove or upgrade the packages of the selected list entries (an upgrade with
    // none upgrades everything); an update of the package lists.
    void runOperation(PackageTool::Operation operation, const QStringList &entries);
    void update();
    // A command from the toolbar: every control is off until it is carried out.
    void beginCommand();
    // The details of the package of a list entry; detailsRead() tells them. False when they
    // cannot be read now (a run under way, the controls off, no package).
    bool readDetails(const QString &entry);
    // A source entry ticked (ENABLED) or unticked: its line is switched in its file.
    void switchSource(const SourceFiles::Source &source, bool enabled);
    // A close request: true when the window may close now. During a package operation it may
    // not: the user is asked to wait, or whether to stop a tool gone silent, and the window is
    // closed once the run is over.
    bool requestClose();
    // The window goes: a run still going is ended with everything it started, quietly.
    void end();

    Mode mode() const { return m_mode; }
    // The list of the mode chosen could not be read: it shows no package, and no command is
    // offered for its packages.
    bool isListLost() const { return m_listLost && m_mode != Mode::Sources; }
    Step step() const { return m_step; }
    Controls controls() const { return m_controls; }
    bool isRunning() const { return ipkgProcess.state() != QProcess::NotRunning; }
    // The tool runs and has written nothing for the silence threshold.
    bool isSilent() const { return ipkgProcess.isSilent(); }
    // The package rows that a search text shows, with the widest of them and what the list
    // says when there is none: the filter's matches narrowed to the chosen section, the
    // libraries left out of the list of all.
    struct ShownRows
    {
        QList<int> rows;
        int widest = -1;
        int widestWidth = 0;
        QString emptyText;
    };
    ShownRows packageRows(const QString &text);
    // The package lines of the mode chosen, and the search over them: none while its list is
    // read after a change of mode, and none after a list that failed.
    PackageFilter &filter() { return packageFilter; }
    // What the list says when it shows no package.
    QString noPackagesText() const { return m_noPackagesText; }
    QString noSourcesText() const;
    // What the list says when it shows no entry of the mode chosen for the search TEXT: that
    // nothing matches it, or else why the list is empty (being read, could not be read, none
    // there). A list that could not be read says so whatever the search.
    QString emptyListText(const QString &text) const;
    // The source entries of the files that the tool reads, read now.
    QList<SourceFiles::Source> sources() const;
    // The source entries as last read (at sourcesChanged()) that hold TEXT, ignoring case:
    // what the list shows in the sources mode, where the search narrows the sources.
    QList<SourceFiles::Source> sourcesMatching(const QString &text) const
    {
        return SourceFiles::matching(m_sources, text);
    }
    const PackageMarks &marks() const { return queries.marks(); }
    // How far the trial, the package operation or the update under way has got; not running
    // otherwise. progressChanged() tells each change, and each second of the time.
    const RunProgress &progress() const { return m_progress; }
    RunProgress &progress() { return m_progress; }
    const PackageTool &tool() const { return *packageTool; }

    // Whether a name can go to the tool as the very bytes that it listed.
    static bool canPassBack(const QString &name);

    // The sections of the list in view, read from the tool's files, and the choice among
    // them: the search narrows to the chosen one, and in the list of all the libraries are
    // left out (SectionFilter). A choice or a change of the libraries shown changes the list.
    SectionFilter &sections() { return m_sections; }
    // Whether the sections must be read from the tool itself, which keeps no lists where they
    // are looked for: a short run that readSectionsFromTool() starts while nothing else runs,
    // and sectionsRead() ends.
    bool sectionsNeedTool() const;
    bool readSectionsFromTool();
    void chooseSection(const SectionFilter::Entry &entry);
    void setLibrariesShown(bool on);
    // How old the tool's package lists are now.
    ListsAge listsAge() const;
    // The commands recorded on the device, the newest first; each command that changed
    // packages or the lists, or failed, is recorded when it ends.
    QList<HistoryRecord> history() const;
    // The package files on the device's removable storage and in the home, each read.
    static QList<PackageFile> packageFiles();
    // Installs a package file through the same trial, question and run as a package of the
    // lists; a file that is no package the device takes is refused with a box that says why.
    void installFile(const QString &path);

signals:
    void controlsChanged();
    // The pane: emptied, a piece of the tool's output (the first of a run begins a new line),
    // a line of the program's own.
    void paneCleared();
    void paneText(const QString &text, bool startsLine);
    void paneLine(const QString &line);
    // The list of packages (or its empty text) changed; the search is applied to it again.
    void listChanged();
    // The source entries may have changed in their files.
    void sourcesChanged();
    void marksChanged();
    // The list and its marks are read: the controls are back.
    void settled();
    void detailsRead(const PackageDetails &details, PackageMarks::State state);
    void progressChanged();
    // The sections of the list, or how many libraries it leaves out, may have changed.
    void sectionsChanged();
    // The package lists may have been updated (or found missing).
    void listsAgeChanged();
    // The sections have been read from the tool (readSectionsFromTool()).
    void sectionsRead();

private:
    // What a list run is read for: the pane shows its output and is emptied after it (the
    // start, where the tool's line stays, and a change of mode), or the pane keeps the output
    // of the command before it (a reload, after an update with the count of what it offers).
    enum class ListPurpose { Start, Switch, Reload, ReloadAfterUpdate };

    void startRun(Step step, const QString &program, const QStringList &arguments);
    void startIpkg(Step step, const QStringList &arguments);
    void startProbe();
    void finishProbe(std::unique_ptr<PackageTool> tool);
    void startList(ListPurpose purpose);
    void reload(ListPurpose purpose);
    // The trial of a command on NAMES, which the pane and the question call NAMED.
    void beginTrial(PackageTool::Operation operation, const QStringList &names,
                    const QString &named);
    void startTrial(const QStringList &names, bool all, const QList<PackageUpgrade> &known);

    void runFinished(int exitCode, QProcess::ExitStatus exitStatus);
    void listFinished(int exitCode, QProcess::ExitStatus exitStatus);
    void upgradableFinished(int exitCode, QProcess::ExitStatus exitStatus);
    void trialFinished(int exitCode, QProcess::ExitStatus exitStatus);
    void ipkgFinished(int exitCode, QProcess::ExitStatus exitStatus);
    void updateFinished(int exitCode, QProcess::ExitStatus exitStatus);
    void installFinished(int exitCode, QProcess::ExitStatus exitStatus);
    void runStopped(ToolRun::StopReason reason);
    void processError(QProcess::ProcessError error);
    void listSettled();

    ToolOutput runOutput(int exitCode) const;
    void show(const BoxWords &words);
    void setControls(const Controls &controls);
    void controlsOff();
    void offerQuit();
    // The modes and the commands of the current mode.
    void giveControlsBack();
    // Closes the window when a close request waited for the run that has just ended.
    bool closeIfQuitWaited();
    void appendPaneLine(const QString &line);
    void forwardPaneText(const QString &text);
    // The sources read again from their files, then told.
    void readSources();
    // The list of the mode is gone (failed, crashed, stopped): it shows no package, and says
    // why, and no command is offered for packages that are not there.
    void listLost();
    // The sections of the list just read, from the tool's files where they have changed.
    void readSections(const std::shared_ptr<const PackageLines> &lines);
    // Writes the command that has just ended into the history: its outcome (one of
    // HistoryRecord's words) and the box that tells it; the pane says once if it cannot.
    void record(const QString &command, const QString &outcome, const BoxWords &words);
    void recordOperation(const QString &outcome, const BoxWords &words);
    // The box of a failed install, with a word on lists that are old when a download failed.
    BoxWords withListsHint(BoxWords words, const OperationVerdict &verdict) const;

    RunHost &m_host;
    ToolRun ipkgProcess;
    PackageFilter packageFilter;
    PackageListLoader listLoader{ipkgProcess};
    PackageQueries queries;
    // The dialect of the tool found at start-up; the unknown tool's until it is found.
    std::unique_ptr<PackageTool> packageTool;
    OperationPreview preview;
    RunProgress m_progress;
    QTimer probeTimer;

    Mode m_mode = Mode::All;
    Step m_step = Step::Idle;
    ListPurpose m_listPurpose = ListPurpose::Start;
    PackageTool::Operation m_operation = PackageTool::Operation::Install;
    Controls m_controls;
    QString m_noPackagesText;
    // The list of the mode chosen could not be read, or is being read and shows nothing yet.
    bool m_listLost = false;
    bool m_listReading = false;
    QList<SourceFiles::Source> m_sources;
    // The pane's line on which tool was found: it stays above the first list.
    QString m_toolLine;
    // The next piece of output begins a run's output, on a line of its own.
    bool m_runStartsNewLine = false;
    // A close request came during a package operation; the box that asks to wait is open.
    bool m_quitRequested = false;
    bool m_asking = false;

    SectionIndex m_sectionIndex;
    SectionFilter m_sections;
    // What the trial said the command changes, for its record.
    QStringList m_trialPackages;
    // The pane has said that the history cannot be written.
    bool m_historyFailureTold = false;
};
