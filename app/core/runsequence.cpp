#include "runsequence.h"

#include "boxwords.h"
#include "devicepaths.h"
#include "historylog.h"
#include "outcomemessage.h"
#include "packagefilefinder.h"
#include "runwords.h"
#include "toolphrases.h"
#include "toolprobe.h"

#include <QFile>
#include <QScopedValueRollback>

#include <utility>

namespace {

const QString noInstalledText = QStringLiteral("No packages are installed.");
const QString noListsText = QStringLiteral("No package lists yet: tap Update.");
const QString readingAllText = QStringLiteral("Reading the package list\u2026");
const QString readingInstalledText = QStringLiteral("Reading the installed packages\u2026");
const QString allLostText = QStringLiteral("The package list could not be read.");
const QString installedLostText = QStringLiteral("The installed packages could not be read.");

QString noPackageMatchText(const QString &text)
{
    return QStringLiteral("No packages match \u201c%1\u201d.").arg(text);
}

QString noSourceMatchText(const QString &text)
{
    return QStringLiteral("No package sources match \u201c%1\u201d.").arg(text);
}

// A package operation or an update must not be cut short; every other run may.
bool changesPackages(RunSequence::Step step)
{
    return step == RunSequence::Step::Operating || step == RunSequence::Step::Updating;
}

} // namespace

RunSequence::RunSequence(RunHost &host, QObject *parent)
    : QObject(parent), m_host(host),
      queries(ipkgProcess, listLoader,
              [this](const QStringList &arguments) {
                  startIpkg(m_step == Step::ReadingDetails ? Step::ReadingDetails : Step::Querying,
                            arguments);
              }),
      packageTool(ToolProbe::unrecognised())
{
    // The form's own state before the start: the modes, and the commands of the list of all.
    m_controls = {true, {true, true, false, true, false}};
    connect(&ipkgProcess, &ToolRun::finished, this, &RunSequence::runFinished);
    connect(&ipkgProcess, &ToolRun::errorOccurred, this, &RunSequence::processError);
    connect(&ipkgProcess, &ToolRun::paneText, this, &RunSequence::forwardPaneText);
    connect(&ipkgProcess, &ToolRun::stopped, this, &RunSequence::runStopped);
    connect(&m_progress, &RunProgress::changed, this, &RunSequence::progressChanged);
    connect(&queries, &PackageQueries::marksChanged, this, [this] {
        // Installed libraries are not hidden: the list may show more or fewer of them now.
        const bool narrowed = m_sections.installedChanged();
        emit marksChanged();
        if (narrowed) {
            emit listChanged();
            emit sectionsChanged();
        }
    });
    connect(&queries, &PackageQueries::stanzasRead, this, [this](const QStringList &lines) {
        m_step = Step::Idle;
        giveControlsBack();
        m_sectionIndex.addStanzaLines(lines);
        m_sections.setIndex(m_sectionIndex);
        emit listChanged();
        emit sectionsChanged();
        emit sectionsRead();
    });
    connect(&queries, &PackageQueries::settled, this, &RunSequence::listSettled);
    connect(&queries, &PackageQueries::detailsRead, this,
            [this](const PackageDetails &details, PackageMarks::State state) {
                m_step = Step::Idle;
                // Every control is off while the details are shown, as under a box: nothing
                // behind them takes a tap. A command chosen there takes over from here.
                controlsOff();
                emit detailsRead(details, state);
                if (m_step == Step::Idle && !isRunning() && !m_controls.modes)
                    giveControlsBack();
            });

    probeTimer.setSingleShot(true);
    connect(&probeTimer, &QTimer::timeout, this, [this] {
        if (m_step == Step::Probing && isRunning())
            ipkgProcess.stop(ToolRun::StopReason::User);
    });
}

RunSequence::~RunSequence()
{
    end();
}

void RunSequence::end()
{
    disconnect(&ipkgProcess, nullptr, this, nullptr);
    ipkgProcess.end();
}

bool RunSequence::canPassBack(const QString &name)
{
    // The text was read as UTF-8, so a byte that was no UTF-8 stands as U+FFFD and cannot be
    // given back. White space and control characters would not survive the tool's own
    // parsing, and a leading "-" would be read as one of its options.
    if (name.startsWith(QLatin1Char('-')))
        return false;
    for (const QChar c : name) {
        if (c == QChar::ReplacementCharacter || c.isSpace() || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

// ---- Controls and the pane ----

void RunSequence::setControls(const Controls &controls)
{
    if (controls == m_controls)
        return;
    m_controls = controls;
    emit controlsChanged();
}

void RunSequence::beginCommand()
{
    controlsOff();
}

void RunSequence::controlsOff()
{
    setControls({false, {false, false, false, false, false}});
}

void RunSequence::offerQuit()
{
    Controls controls = m_controls;
    controls.commands[Quit] = true;
    setControls(controls);
}

void RunSequence::giveControlsBack()
{
    // With no package tool yet, there is nothing to list and nothing to run.
    if (m_step == Step::Bootstrapping) {
        setControls({false, {true, false, false, false, false}});
        return;
    }
    // All packages offer Quit, Install and Update; installed packages all five; the sources
    // Quit alone. A list that could not be read offers nothing for its packages: another mode,
    // or an update, which may be what the tool needs.
    if (m_listLost && m_mode != Mode::Sources) {
        setControls({true, {true, false, false, true, false}});
        return;
    }
    switch (m_mode) {
    case Mode::All:
        setControls({true, {true, true, false, true, false}});
        break;
    case Mode::Installed:
        setControls({true, {true, true, true, true, true}});
        break;
    case Mode::Sources:
        setControls({true, {true, false, false, false, false}});
        break;
    }
}

void RunSequence::appendPaneLine(const QString &line)
{
    m_runStartsNewLine = false;
    emit paneLine(line);
}

void RunSequence::forwardPaneText(const QString &text)
{
    // The probe's answer is told in the program's own words, and the queries' output and the
    // list read after a command stay out of the pane.
    if (m_step == Step::Probing || m_step == Step::Querying || m_step == Step::ReadingDetails ||
        (m_step == Step::Listing && m_listPurpose != ListPurpose::Start &&
         m_listPurpose != ListPurpose::Switch))
        return;
    m_progress.feed(text);
    emit paneText(text, std::exchange(m_runStartsNewLine, false));
}

void RunSequence::show(const BoxWords &words)
{
    if (!words.isEmpty())
        m_host.showBox(words);
}

ToolOutput RunSequence::runOutput(int exitCode) const
{
    return {ipkgProcess.outputLines(), ipkgProcess.errorLines(), exitCode};
}

// ---- Runs ----

void RunSequence::startIpkg(Step step, const QStringList &arguments)
{
    startRun(step, DevicePaths::ipkg(), arguments);
}

void RunSequence::startRun(Step step, const QString &program, const QStringList &arguments)
{
    // A start while a run is under way is refused by the process object; that run stays
    // what it is.
    if (!isRunning()) {
        m_step = step;
        m_runStartsNewLine = true;
    }
    ipkgProcess.start(program, arguments);
    // Every run can be left: a list or the bootstrap at once, a package operation by asking.
    offerQuit();
}

void RunSequence::runFinished(int exitCode, QProcess::ExitStatus exitStatus)
{
    // The list of upgradable packages and the trial after it are one step for the user.
    if (m_step != Step::Upgradable)
        m_progress.stop();
    switch (m_step) {
    case Step::Probing:
        finishProbe(exitStatus == QProcess::CrashExit ? ToolProbe::unrecognised()
                                                      : ToolProbe::recognise(runOutput(exitCode)));
        break;
    case Step::Listing:
        listFinished(exitCode, exitStatus);
        break;
    case Step::Upgradable:
        upgradableFinished(exitCode, exitStatus);
        break;
    case Step::Trial:
        trialFinished(exitCode, exitStatus);
        break;
    case Step::Operating:
        ipkgFinished(exitCode, exitStatus);
        break;
    case Step::Updating:
        updateFinished(exitCode, exitStatus);
        break;
    case Step::Bootstrapping:
        installFinished(exitCode, exitStatus);
        break;
    case Step::Querying:
    case Step::ReadingDetails:
        queries.finished(exitCode, exitStatus);
        break;
    case Step::Idle:
        break;
    }
}

void RunSequence::processError(QProcess::ProcessError error)
{
    if (m_step == Step::Probing) {
        // No error of its own: the tool is then unknown, and the list run that follows reports
        // what is wrong with it. Only a failed start sends no end of the run.
        if (error == QProcess::FailedToStart)
            QTimer::singleShot(0, this, [this] {
                if (m_step == Step::Probing)
                    finishProbe(ToolProbe::unrecognised());
            });
        return;
    }
    // A query's failure only leaves its marks or details out; one that never started sends
    // no end of its run.
    if (m_step == Step::Querying || m_step == Step::ReadingDetails) {
        if (error == QProcess::FailedToStart) {
            queries.abort();
            m_step = Step::Idle;
            giveControlsBack();
        }
        return;
    }
    // A command that never started, or crashed, failed; a crash is recorded at its end.
    if (error == QProcess::FailedToStart && changesPackages(m_step)) {
        if (m_step == Step::Updating)
            record(QStringLiteral("update"), HistoryRecord::failedWord,
                   RunWords::processError(error));
        else
            recordOperation(HistoryRecord::failedWord, RunWords::processError(error));
    }
    show(RunWords::processError(error));
    // A run that never started sends no end of its run, so nothing else would give the
    // controls back. (A crash is followed by the end of its run, which does.)
    if (error == QProcess::FailedToStart) {
        m_progress.stop();
        if (m_step == Step::Listing) {
            listLoader.stop();
            listLost();
        }
        if (m_step != Step::Bootstrapping)
            m_step = Step::Idle;
        if (!closeIfQuitWaited())
            giveControlsBack();
    }
}

void RunSequence::runStopped(ToolRun::StopReason reason)
{
    m_progress.stop();
    listLoader.stop();
    queries.abort();
    if (m_step == Step::Probing) {
        finishProbe(ToolProbe::unrecognised());
        return;
    }
    const bool outputCap = reason == ToolRun::StopReason::OutputCap;
    appendPaneLine(RunWords::stoppedLine(outputCap));
    const BoxWords stoppedWords = outputCap ? RunWords::tooMuchOutput() : RunWords::stopped();
    if (m_step == Step::Operating)
        recordOperation(HistoryRecord::failedWord, stoppedWords);
    else if (m_step == Step::Updating)
        record(QStringLiteral("update"), HistoryRecord::failedWord, stoppedWords);
    else if (m_step == Step::Bootstrapping)
        record(QStringLiteral("bootstrap"), HistoryRecord::failedWord, stoppedWords);
    show(stoppedWords);
    const Step stoppedStep = std::exchange(m_step, Step::Idle);
    if (stoppedStep == Step::Listing)
        listLost();
    if (closeIfQuitWaited())
        return;
    // Packages may have changed in part: the list shows what is there now, with the stopped
    // run's output still in view.
    if (changesPackages(stoppedStep)) {
        reload(ListPurpose::Reload);
        return;
    }
    m_step = stoppedStep == Step::Bootstrapping ? stoppedStep : Step::Idle;
    giveControlsBack();
}

bool RunSequence::closeIfQuitWaited()
{
    if (!std::exchange(m_quitRequested, false))
        return false;
    m_host.closeWindow();
    return true;
}

bool RunSequence::requestClose()
{
    // Ending the tool halfway through a package operation could break its package database,
    // unless it has gone silent and the user chooses to stop it.
    if (!changesPackages(m_step) || !isRunning()) {
        // A list run or the bootstrap ends with the window, with everything it started.
        ipkgProcess.end();
        return true;
    }
    // Quit stays offered for as long as the tool works, and the request stands: the window
    // closes once the run is over and its box has been dismissed.
    offerQuit();
    m_quitRequested = true;
    // A request repeated while the box is open (a second signal, say) adds no box.
    if (m_asking)
        return false;
    const QScopedValueRollback<bool> asking(m_asking, true);
    if (ipkgProcess.isSilent() && !ipkgProcess.isStopping()) {
        const int answer = m_host.showBox(RunWords::mayBeStuck(ToolRun::silenceThreshold()));
        // The tool may have ended while the box was open.
        if (answer == RunWords::stopButton && changesPackages(m_step) && isRunning())
            ipkgProcess.stop(ToolRun::StopReason::User);
        return false;
    }
    show(RunWords::pleaseWait());
    return false;
}

// ---- The start: which tool, then its list ----

void RunSequence::start()
{
    // Until the first list or the bootstrap is done, only Quit is offered: a command given now
    // would take the run over.
    setControls({false, {true, false, false, false, false}});
    if (QFile::exists(DevicePaths::ipkg())) {
        startProbe();
        return;
    }
    show(RunWords::connectFirst());
    // The window may have been closed behind the box (Quit from a key): then nothing starts.
    if (!m_host.isOpen())
        return;
    // No list can be shown before the tool is there; a list run would also take over the one
    // process the script runs in.
    startRun(Step::Bootstrapping, QStringLiteral("/bin/sh"), {DevicePaths::bootstrapScript()});
}

void RunSequence::startProbe()
{
    startIpkg(Step::Probing, ToolProbe::probeArguments());
    probeTimer.start(ToolProbe::probeTimeLimit());
}

void RunSequence::finishProbe(std::unique_ptr<PackageTool> tool)
{
    probeTimer.stop();
    m_step = Step::Idle;
    packageTool = std::move(tool);
    queries.setTool(packageTool.get());
    m_toolLine = OutcomeMessage::toolLine(packageTool->name(), packageTool->versionLine());
    appendPaneLine(m_toolLine);
    startList(ListPurpose::Start);
}

void RunSequence::installFinished(int exitCode, QProcess::ExitStatus exitStatus)
{
    giveControlsBack();
    if (exitStatus == QProcess::CrashExit) {
        record(QStringLiteral("bootstrap"), HistoryRecord::failedWord,
               RunWords::bootstrapCrashed());
        show(RunWords::bootstrapCrashed());
        return;
    }
    // The script's output, left in the pane, tells what went wrong; the user can only quit.
    if (exitCode != 0) {
        record(QStringLiteral("bootstrap"), HistoryRecord::failedWord,
               RunWords::bootstrapFailed(exitCode));
        show(RunWords::bootstrapFailed(exitCode));
        return;
    }
    record(QStringLiteral("bootstrap"), HistoryRecord::completedWord, RunWords::restart());
    show(RunWords::restart());
    m_host.closeWindow();
}

// ---- Lists ----

void RunSequence::showMode(Mode mode)
{
    // The modes are offered only while nothing runs.
    if (isRunning())
        return;
    const Mode before = std::exchange(m_mode, mode);
    // The list shows the entries of the mode chosen, and nothing else: the packages of
    // another mode go at once, and the new mode's come with its list.
    if (mode != Mode::Sources && mode != before) {
        m_listLost = false;
        m_listReading = true;
        packageFilter.setLines(std::make_shared<PackageLines>());
        m_noPackagesText = mode == Mode::Installed ? readingInstalledText : readingAllText;
        emit listChanged();
    }
    reload(ListPurpose::Switch);
}

QString RunSequence::emptyListText(const QString &text) const
{
    if (m_mode == Mode::Sources)
        return text.isEmpty() ? noSourcesText() : noSourceMatchText(text);
    if (m_listLost || m_listReading || text.isEmpty())
        return m_noPackagesText;
    return noPackageMatchText(text);
}

void RunSequence::readSources()
{
    m_sources = sources();
    emit sourcesChanged();
}

void RunSequence::listLost()
{
    m_listLost = true;
    m_listReading = false;
    packageFilter.setLines(std::make_shared<PackageLines>());
    m_noPackagesText = m_mode == Mode::Installed ? installedLostText : allLostText;
    emit listChanged();
}

void RunSequence::reload(ListPurpose purpose)
{
    controlsOff();
    // The reload after a command keeps that command's output, which tells what it did, in view
    // until the next command; its list goes to the list alone.
    if (purpose == ListPurpose::Switch)
        emit paneCleared();
    if (m_mode == Mode::Sources) {
        m_step = Step::Idle;
        m_listPurpose = purpose;
        readSources();
        queries.followList(PackageQueries::View::Sources, nullptr);
        return;
    }
    startList(purpose);
}

void RunSequence::startList(ListPurpose purpose)
{
    if (!isRunning()) {
        m_listPurpose = purpose;
        listLoader.start(packageFilter.advances());
        // The first list: nothing is shown before it, and the list says what comes.
        if (purpose == ListPurpose::Start && m_noPackagesText.isEmpty()) {
            m_listReading = true;
            m_noPackagesText = readingAllText;
            emit listChanged();
        }
    }
    startIpkg(Step::Listing, packageTool->listArguments(m_mode == Mode::Installed
                                                            ? PackageTool::ListKind::Installed
                                                            : PackageTool::ListKind::All));
}

void RunSequence::listFinished(int exitCode, QProcess::ExitStatus exitStatus)
{
    if (exitStatus == QProcess::CrashExit) {
        listLoader.stop();
        m_step = Step::Idle;
        listLost();
        show(RunWords::listCrashed());
        // Not a dead end: another list can be chosen, or a command given.
        giveControlsBack();
        return;
    }
    // The lines are made from the output as it arrives; the run is judged once all are made,
    // from them: the output's bytes become the lines' text, and the run keeps none.
    if (!listLoader.caughtUp()) {
        listLoader.whenCaughtUp(
            [this, exitCode, exitStatus] { listFinished(exitCode, exitStatus); });
        return;
    }
    const std::shared_ptr<PackageLines> lines = listLoader.take(ipkgProcess.takeOutput());
    const OperationVerdict verdict =
        packageTool->judgeListLines(*lines, {{}, ipkgProcess.errorLines(), exitCode});
    m_step = Step::Idle;
    if (verdict.succeeded()) {
        packageFilter.setLines(lines);
        m_listLost = false;
        m_listReading = false;
        m_noPackagesText = m_mode == Mode::Installed ? noInstalledText : noListsText;
        readSections(lines);
        emit listChanged();
        emit sectionsChanged();
        if (m_listPurpose == ListPurpose::Start || m_listPurpose == ListPurpose::Switch) {
            emit paneCleared();
            if (m_listPurpose == ListPurpose::Start) {
                // Old or missing lists are the first thing the pane says.
                const QString warning = listsAge().warning();
                if (!warning.isEmpty())
                    appendPaneLine(warning);
                appendPaneLine(m_toolLine);
                emit listsAgeChanged();
            }
        }
        queries.followList(m_mode == Mode::Installed ? PackageQueries::View::Installed
                                                     : PackageQueries::View::All,
                           lines);
        return;
    }
    m_listPurpose = ListPurpose::Switch;
    // The rows of the list before are no rows of this one.
    listLost();
    show(OutcomeMessage::forList(verdict));
    // Give the user a way on: another list can be chosen, or a command given (an update may
    // be what the tool needs).
    giveControlsBack();
}

void RunSequence::readSections(const std::shared_ptr<const PackageLines> &lines)
{
    const QStringList files =
        packageTool->packageListFiles() + QStringList{packageTool->statusFile()};
    if (!m_sectionIndex.isCurrent(files)) {
        m_sectionIndex.readFiles(files);
        m_sections.setIndex(m_sectionIndex);
    }
    m_sections.setLines(lines,
                        m_mode == Mode::Installed ? SectionFilter::View::Installed
                                                  : SectionFilter::View::All,
                        &queries.marks());
}

bool RunSequence::sectionsNeedTool() const
{
    return m_sectionIndex.isEmpty() && packageFilter.lines()->count() > 0 &&
           m_mode != Mode::Sources && packageTool->packageListFiles().isEmpty();
}

bool RunSequence::readSectionsFromTool()
{
    // As a package's details: a short run while the controls are on, which changes nothing.
    if (!m_controls.modes || m_mode == Mode::Sources || isRunning())
        return false;
    controlsOff();
    m_step = Step::ReadingDetails;
    queries.readStanzas();
    return true;
}

void RunSequence::chooseSection(const SectionFilter::Entry &entry)
{
    m_sections.choose(entry);
    emit listChanged();
    emit sectionsChanged();
}

void RunSequence::setLibrariesShown(bool on)
{
    m_sections.setLibrariesShown(on);
    emit listChanged();
    emit sectionsChanged();
}

ListsAge RunSequence::listsAge() const
{
    const bool listed = queries.marks().availableCount() > 0 ||
                        (m_mode == Mode::All && packageFilter.lines()->count() > 0);
    return ListsAge::of(packageTool->packageListFiles(), QDateTime::currentDateTime(), listed);
}

QList<HistoryRecord> RunSequence::history() const
{
    return HistoryLog(DevicePaths::historyDir()).read();
}

QList<PackageFile> RunSequence::packageFiles()
{
    QList<PackageFile> files;
    for (const QString &path : PackageFileFinder::find(PackageFileFinder::searchFolders()))
        files.append(PackageFile::read(path));
    return files;
}

void RunSequence::record(const QString &command, const QString &outcome, const BoxWords &words)
{
    HistoryRecord entry;
    entry.time = QDateTime::currentDateTime();
    entry.tool = packageTool->name();
    entry.versionLine = packageTool->versionLine();
    entry.command = command;
    entry.outcome = outcome;
    entry.title = words.title;
    entry.text = words.informativeText.isEmpty()
                     ? words.text
                     : words.text + QStringLiteral("\n\n") + words.informativeText;
    entry.output = HistoryRecord::paneExcerpt(m_host.paneLines());
    if (command != QLatin1String("update") && command != QLatin1String("bootstrap")) {
        entry.names = preview.names();
        entry.packages = m_trialPackages;
    }
    HistoryLog log(DevicePaths::historyDir());
    QString reason;
    // A history that cannot be written never stops a command; the pane says so once.
    if (!log.append(entry, &reason) && !std::exchange(m_historyFailureTold, true))
        appendPaneLine(
            RunWords::historyNotWritten(DevicePaths::devicePath(log.filePath()), reason));
}

void RunSequence::recordOperation(const QString &outcome, const BoxWords &words)
{
    const QString command =
        m_operation == PackageTool::Operation::Install  ? QStringLiteral("install")
        : m_operation == PackageTool::Operation::Remove ? QStringLiteral("remove")
                                                        : QStringLiteral("upgrade");
    record(command, outcome, words);
}

BoxWords RunSequence::withListsHint(BoxWords words, const OperationVerdict &verdict) const
{
    if (m_operation != PackageTool::Operation::Install ||
        verdict.outcome != OperationVerdict::Outcome::Failed ||
        !ToolPhrases::saysDownloadFailed(verdict.toolLines))
        return words;
    const QString hint = listsAge().downloadHint();
    if (!hint.isEmpty())
        words.text += QStringLiteral("\n\n") + hint;
    return words;
}

void RunSequence::listSettled()
{
    m_step = Step::Idle;
    if (std::exchange(m_listPurpose, ListPurpose::Switch) == ListPurpose::ReloadAfterUpdate) {
        // Set apart from the tool's own output above it.
        appendPaneLine(QString());
        appendPaneLine(OutcomeMessage::listsUpdatedLine(queries.marks().availableCount()));
    }
    giveControlsBack();
    emit settled();
}

RunSequence::ShownRows RunSequence::packageRows(const QString &text)
{
    ShownRows shown;
    shown.rows = packageFilter.matchingRows(text);
    shown.widest = packageFilter.widestMatch();
    shown.widestWidth = packageFilter.widestMatchWidth();
    shown.rows = m_sections.narrow(shown.rows, text, &shown.widest, &shown.widestWidth);
    shown.emptyText = m_sections.emptyText(text, emptyListText(text));
    return shown;
}

QString RunSequence::noSourcesText() const
{
    // Where the tool found at start-up keeps its sources: "/opt/etc/ipkg" for the classic one.
    return QStringLiteral("No package sources in %1.").arg(packageTool->sourcesPlace());
}

QList<SourceFiles::Source> RunSequence::sources() const
{
    return SourceFiles(packageTool->sourceFiles()).read();
}

void RunSequence::switchSource(const SourceFiles::Source &source, bool enabled)
{
    if (m_mode != Mode::Sources)
        return;
    // No file changes under a run: the entry shows what its file says.
    QString reason;
    const bool written = !isRunning() && SourceFiles::setEnabled(source, enabled, &reason);
    readSources();
    if (!written && !reason.isEmpty())
        show(RunWords::sourceNotChanged(source.file, reason));
    else if (written && m_host.showBox(RunWords::sourcesChanged()) == RunWords::updateButton &&
             m_host.isOpen())
        update();
}

// ---- Package operations ----

void RunSequence::runOperation(PackageTool::Operation operation, const QStringList &entries)
{
    controlsOff();
    // The sources are no packages: nothing is installed, removed or upgraded from there.
    if (m_mode == Mode::Sources) {
        giveControlsBack();
        return;
    }
    QStringList names;
    for (const QString &entry : entries) {
        const QString name = PackageTool::packageName(entry);
        if (!canPassBack(name)) {
            show(RunWords::invalidName(name));
            giveControlsBack();
            return;
        }
        names << name;
    }
    // An upgrade with no name upgrades every package; the others need one.
    if (names.isEmpty() && operation != PackageTool::Operation::Upgrade) {
        show(OutcomeMessage::nothingSelected(operation));
        giveControlsBack();
        return;
    }
    beginTrial(operation, names, names.join(QStringLiteral(", ")));
}

void RunSequence::beginTrial(PackageTool::Operation operation, const QStringList &names,
                             const QString &named)
{
    // The pane starts fresh with what runs, and the trial's time is counted from here.
    emit paneCleared();
    m_operation = operation;
    appendPaneLine(RunProgress::trialHeading(operation, named));
    m_progress.startTrial(operation, named);
    if (names.isEmpty() && packageTool->listsUpgradableFirst()) {
        // It changes nothing, as the trial run that follows it: Quit ends it at once.
        startIpkg(Step::Upgradable, packageTool->upgradableArguments());
        return;
    }
    startTrial(names, names.isEmpty(), queries.knownUpgrades(names));
    // A package file's path goes to the tool; the question names the package it holds.
    if (named != names.join(QStringLiteral(", ")))
        preview.setShownName(named);
}

void RunSequence::installFile(const QString &path)
{
    // A package file installs from a list of packages while nothing runs, as Install does.
    if (isRunning() || !m_controls.commands[Install])
        return;
    controlsOff();
    const PackageFile file = PackageFile::read(path);
    const BoxWords refusal = file.refusal(packageTool->architectures());
    if (!refusal.isEmpty()) {
        show(refusal);
        giveControlsBack();
        return;
    }
    beginTrial(PackageTool::Operation::Install, {file.path()}, file.name());
    // No list holds the file's package: the room it needs is its control part's, or at least
    // the file's own size.
    preview.setSizesOf(file.name(), {file.version(), file.installedBytes(), file.size()});
}

void RunSequence::upgradableFinished(int exitCode, QProcess::ExitStatus exitStatus)
{
    if (exitStatus == QProcess::CrashExit) {
        ipkgFinished(exitCode, exitStatus);
        return;
    }
    QStringList names;
    const OperationVerdict verdict = packageTool->judgeUpgradable(runOutput(exitCode), &names);
    if (verdict.succeeded()) {
        startTrial(names, true, PackageUpgrade::fromUpgradableLines(ipkgProcess.outputLines()));
        return;
    }
    m_step = Step::Idle;
    m_progress.stop();
    emit listChanged();
    show(OutcomeMessage::forOperation(m_operation, verdict));
    giveControlsBack();
}

// The trial run first, then the question, then the real run.
void RunSequence::startTrial(const QStringList &names, bool all, const QList<PackageUpgrade> &known)
{
    preview.begin(m_operation, names, all, known);
    m_trialPackages.clear();
    startIpkg(Step::Trial, preview.arguments(*packageTool));
}

void RunSequence::trialFinished(int exitCode, QProcess::ExitStatus exitStatus)
{
    m_step = Step::Idle;
    CommandPreview trial = preview.read(runOutput(exitCode), exitStatus == QProcess::CrashExit);
    // What an install or upgrade needs of the room in /opt (one that does not fit is refused),
    // and who depends on a package whose removal is refused, from the tool's own files.
    preview.complete(trial, *packageTool);
    const OperationPreview::Answer answer =
        OperationPreview::answer(trial, m_host.showBox(trial.question()));
    m_trialPackages = trial.toInstall() + trial.toRemove();
    for (const PackageUpgrade &upgrade : trial.upgrades())
        m_trialPackages.append(upgrade.name);
    // Nothing starts behind a window that was closed while the question was open.
    if (answer == OperationPreview::Answer::GoOn && m_host.isOpen()) {
        // The pane shows the real run's output, as it would have without the question, after
        // a line that says what runs.
        emit paneCleared();
        appendPaneLine(
            RunProgress::operationHeading(m_operation, trial.name(), trial.changedPackages()));
        queries.installedMayHaveChanged();
        m_progress.startOperation(m_operation, trial.name(), trial.changedPackages());
        startIpkg(Step::Operating, preview.realArguments(*packageTool));
        return;
    }
    // As after a real run that changed nothing, the list is reloaded and the pane keeps the
    // trial's words: they can tell that the list was out of date.
    if (answer == OperationPreview::Answer::NothingToDo && m_host.isOpen()) {
        reload(ListPurpose::Reload);
        return;
    }
    if (answer == OperationPreview::Answer::Cancel)
        appendPaneLine(OperationPreview::cancelledLine());
    else if (answer == OperationPreview::Answer::Refused)
        appendPaneLine(OperationPreview::refusedLine(trial));
    giveControlsBack();
}

void RunSequence::ipkgFinished(int exitCode, QProcess::ExitStatus exitStatus)
{
    // The list of upgradable packages before an upgrade of all comes here when it crashed:
    // no command ran.
    const bool operated = m_step == Step::Operating;
    m_step = Step::Idle;
    m_progress.stop();
    if (exitStatus == QProcess::CrashExit) {
        if (operated)
            recordOperation(HistoryRecord::failedWord, RunWords::operationCrashed());
        show(RunWords::operationCrashed());
        // Packages may have changed in part: the list shows what the tool has now.
        if (!closeIfQuitWaited())
            reload(ListPurpose::Reload);
        return;
    }
    const OperationVerdict verdict = packageTool->judgeOperation(m_operation, runOutput(exitCode));
    emit listChanged();
    const BoxWords words =
        withListsHint(OutcomeMessage::forOperation(m_operation, verdict), verdict);
    if (verdict.outcome != OperationVerdict::Outcome::NothingChanged)
        recordOperation(
            verdict.succeeded() ? HistoryRecord::completedWord : HistoryRecord::failedWord, words);
    show(words);
    if (closeIfQuitWaited())
        return;
    // A run that changed nothing reloads as well: its words can tell that the list was out of
    // date (a package listed as installed that was removed by running the tool directly). The
    // list shows what is there now; the pane keeps what the tool said until the next command.
    if (verdict.outcome != OperationVerdict::Outcome::Failed) {
        reload(ListPurpose::Reload);
        return;
    }
    giveControlsBack();
}

void RunSequence::update()
{
    controlsOff();
    queries.listsMayHaveChanged();
    // The pane starts fresh, as for every command, with a line that says what runs.
    emit paneCleared();
    appendPaneLine(RunProgress::updateHeading());
    m_progress.startUpdate(sources());
    startIpkg(Step::Updating, packageTool->updateArguments());
}

void RunSequence::updateFinished(int exitCode, QProcess::ExitStatus exitStatus)
{
    m_step = Step::Idle;
    ListPurpose purpose = ListPurpose::Reload;
    if (exitStatus == QProcess::CrashExit) {
        record(QStringLiteral("update"), HistoryRecord::failedWord, RunWords::listCrashed());
        show(RunWords::listCrashed());
    } else {
        // Only this run's own output counts: text left in the pane from an earlier run must
        // not make a failed update pass.
        // Its lines are no package lines: the list keeps the packages of its mode until the
        // reload brings them anew.
        const OperationVerdict verdict = packageTool->judgeUpdate(runOutput(exitCode));
        if (verdict.succeeded()) {
            purpose = ListPurpose::ReloadAfterUpdate;
            record(QStringLiteral("update"), HistoryRecord::completedWord,
                   BoxWords::information(QStringLiteral("Package Lists Updated"),
                                         QStringLiteral("The package lists were updated.")));
        } else {
            for (const QString &line : OutcomeMessage::failedSourceLines(verdict))
                appendPaneLine(line);
            record(QStringLiteral("update"), HistoryRecord::failedWord,
                   OutcomeMessage::forUpdate(verdict, sources()));
            show(OutcomeMessage::forUpdate(verdict, sources()));
        }
    }
    emit listsAgeChanged();
    // The reload fills the list only: the update's output, and what it failed at, stay.
    if (!closeIfQuitWaited())
        reload(purpose);
}

// ---- Details of a package ----

bool RunSequence::readDetails(const QString &entry)
{
    // Only while the controls are on, and of a package: a run under way stays alone.
    const QString name = PackageTool::packageName(entry);
    if (!m_controls.modes || m_mode == Mode::Sources || !canPassBack(name) || isRunning())
        return false;
    controlsOff();
    m_step = Step::ReadingDetails;
    queries.readDetails(name);
    return true;
}
