#include "packagequeries.h"

#include "packageindex.h"
#include "packagelistloader.h"
#include "packagetool.h"
#include "toolrun.h"

PackageQueries::PackageQueries(ToolRun &run, PackageListLoader &loader, Starter start,
                               QObject *parent)
    : QObject(parent), m_run(run), m_loader(loader), m_start(std::move(start))
{
}

QList<PackageUpgrade> PackageQueries::knownUpgrades(const QStringList &names) const
{
    QList<PackageUpgrade> upgrades;
    for (const PackageUpgrade &upgrade : m_marks.upgrades()) {
        if (names.isEmpty() || names.contains(upgrade.name))
            upgrades << upgrade;
    }
    return upgrades;
}

void PackageQueries::installedMayHaveChanged()
{
    m_installedStale = true;
    m_upgradableStale = true;
}

void PackageQueries::listsMayHaveChanged()
{
    m_availableStale = true;
    m_upgradableStale = true;
}

void PackageQueries::followList(View view, const std::shared_ptr<const PackageLines> &lines)
{
    m_view = view;
    m_tried.clear();
    if (lines && view == View::All) {
        m_marks.setAvailable(lines);
        m_availableStale = false;
        emit marksChanged();
    } else if (lines && view == View::Installed) {
        m_marks.setInstalled(*lines);
        m_installedStale = false;
        emit marksChanged();
    }
    next();
}

void PackageQueries::next()
{
    // The installed packages for the list of all, the lists of all for the installed ones (or,
    // after an update, for the count of what they offer), then the tool's own check.
    if (m_view == View::All && m_installedStale && !m_tried.contains(Step::Installed)) {
        start(Step::Installed, m_tool->listArguments(PackageTool::ListKind::Installed));
    } else if (m_view != View::All && m_availableStale && !m_tried.contains(Step::Available)) {
        start(Step::Available, m_tool->listArguments(PackageTool::ListKind::All));
    } else if (m_tool->listsUpgradable() && m_upgradableStale &&
               !m_tried.contains(Step::Upgradable)) {
        start(Step::Upgradable, m_tool->upgradableArguments());
    } else {
        m_step = Step::None;
        emit settled();
    }
}

void PackageQueries::start(Step step, const QStringList &arguments)
{
    m_step = step;
    m_tried << step;
    // The lists of all are made into lines as they come, as the list in view is: they can be
    // a quarter of a million lines.
    if (step == Step::Available)
        m_loader.start(CharAdvances());
    m_start(arguments);
}

void PackageQueries::abort()
{
    if (m_step == Step::Available)
        m_loader.stop();
    m_step = Step::None;
}

void PackageQueries::readDetails(const QString &name)
{
    m_detailsName = name;
    m_infoLines.clear();
    start(Step::Info, m_tool->infoArguments(name));
}

void PackageQueries::readStanzas()
{
    start(Step::Stanzas, m_tool->allInfoArguments());
}

void PackageQueries::finished(int exitCode, QProcess::ExitStatus exitStatus)
{
    if (m_step == Step::Available && !m_loader.caughtUp()) {
        m_loader.whenCaughtUp([this, exitCode, exitStatus] { finished(exitCode, exitStatus); });
        return;
    }
    // A run that crashed told nothing.
    const int code = exitStatus == QProcess::CrashExit ? -1 : exitCode;
    switch (m_step) {
    case Step::None:
        return;
    case Step::Installed:
        takeInstalled(code);
        break;
    case Step::Available:
        takeAvailable(code);
        break;
    case Step::Upgradable:
        takeUpgradable(code);
        break;
    case Step::Stanzas:
        m_step = Step::None;
        // What a failed run printed is no package's fields.
        emit stanzasRead(code == 0 ? m_run.outputLines() : QStringList());
        return;
    case Step::Info:
        m_infoLines = m_run.outputLines();
        // The installed version's fields are the status's; the details tell from the info
        // alone whether there is one.
        if (exitStatus == QProcess::NormalExit &&
            (m_marks.state(m_detailsName) != PackageMarks::State::NotInstalled ||
             PackageDetails(m_detailsName, m_infoLines).state() !=
                 PackageMarks::State::NotInstalled)) {
            start(Step::Status, m_tool->statusArguments(m_detailsName));
            return;
        }
        Q_FALLTHROUGH();
    case Step::Status: {
        const QStringList status = m_step == Step::Status ? m_run.outputLines() : QStringList();
        m_step = Step::None;
        PackageDetails details(m_detailsName, m_infoLines, status);
        // The classic tool prints no installed size; the lists that it fetched may hold one.
        if (details.isKnown() && details.installedSize() < 0)
            details = PackageDetails(
                m_detailsName, m_infoLines, status,
                PackageIndex::stanzaLines(m_tool->packageListFiles(), m_detailsName));
        PackageMarks::State state = m_marks.state(m_detailsName);
        if (state == PackageMarks::State::NotInstalled)
            state = details.state();
        emit detailsRead(details, state);
        return;
    }
    }
    emit marksChanged();
    next();
}

void PackageQueries::takeInstalled(int exitCode)
{
    const OperationVerdict verdict =
        m_tool->judgeList({m_run.outputLines(), m_run.errorLines(), exitCode});
    // Packages not known to be installed are marked as none: never a stale mark.
    m_marks.setInstalledLines(verdict.succeeded() ? verdict.entries : QStringList());
    m_installedStale = !verdict.succeeded();
}

void PackageQueries::takeAvailable(int exitCode)
{
    const std::shared_ptr<PackageLines> lines = m_loader.take(m_run.takeOutput());
    const OperationVerdict verdict =
        m_tool->judgeListLines(*lines, {{}, m_run.errorLines(), exitCode});
    m_marks.setAvailable(verdict.succeeded() ? lines : nullptr);
    m_availableStale = !verdict.succeeded();
}

void PackageQueries::takeUpgradable(int exitCode)
{
    QStringList names;
    const OperationVerdict verdict =
        m_tool->judgeUpgradable({m_run.outputLines(), m_run.errorLines(), exitCode}, &names);
    // A check that failed leaves the versions of the lists to tell.
    if (verdict.outcome == OperationVerdict::Outcome::Failed) {
        m_marks.clearUpgradableLines();
        return;
    }
    m_marks.setUpgradableLines(m_run.outputLines());
    m_upgradableStale = false;
}
