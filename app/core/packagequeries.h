#pragma once

#include "packagedetails.h"
#include "packagelines.h"
#include "packagemarks.h"
#include "packageupgrade.h"

#include <QObject>
#include <QProcess>
#include <QStringList>

#include <functional>
#include <memory>

class PackageListLoader;
class PackageTool;
class ToolRun;

// The short runs of the tool that tell the window about its packages beside the list in view:
// which are installed and which have an upgrade (the marks), and one package's details. Each
// is one run of the one process, started and ended through the run sequence as every run is,
// one after another; their output never goes to the pane. What a command may have changed is read
// again after the list that follows it, and nothing else: a change of mode alone runs nothing more.
class PackageQueries : public QObject
{
    Q_OBJECT

public:
    enum class View { All, Installed, Sources };
    // Starts a run of the tool with the given arguments, as the window starts every run.
    using Starter = std::function<void(const QStringList &arguments)>;

    PackageQueries(ToolRun &run, PackageListLoader &loader, Starter start,
                   QObject *parent = nullptr);

    void setTool(const PackageTool *tool) { m_tool = tool; }
    const PackageMarks &marks() const { return m_marks; }
    // The upgrades that the marks know of the named packages, or of every package for none.
    QList<PackageUpgrade> knownUpgrades(const QStringList &names) const;

    // A command ran that may have changed the installed packages, or the package lists.
    void installedMayHaveChanged();
    void listsMayHaveChanged();

    // The list in view has loaded (LINES, none for the sources): the marks take what it tells,
    // and whatever else they need is read; settled() follows, at once when nothing is needed.
    void followList(View view, const std::shared_ptr<const PackageLines> &lines);
    // `info NAME`, then `status NAME` for an installed package, and the package lists where
    // the tool gives no installed size; detailsRead() follows.
    void readDetails(const QString &name);
    // The run under way was stopped: nothing more is read now, and what it would have told is
    // read after the next list.
    void abort();
    // The end of the run that a query started, as the one process reports it.
    void finished(int exitCode, QProcess::ExitStatus exitStatus);
    // The fields of every package, from the tool itself (`info` with no name), for a tool
    // that keeps no lists to read them from; stanzasRead() follows.
    void readStanzas();

signals:
    void marksChanged();
    void settled();
    // STATE is the package's mark, where the marks know more than its fields tell.
    void detailsRead(const PackageDetails &details, PackageMarks::State state);
    // The lines of `info` for every package; none when the run failed.
    void stanzasRead(const QStringList &lines);

private:
    enum class Step { None, Installed, Available, Upgradable, Stanzas, Info, Status };

    void next();
    void start(Step step, const QStringList &arguments);
    void takeInstalled(int exitCode);
    void takeAvailable(int exitCode);
    void takeUpgradable(int exitCode);

    ToolRun &m_run;
    PackageListLoader &m_loader;
    Starter m_start;
    const PackageTool *m_tool = nullptr;
    PackageMarks m_marks;

    bool m_installedStale = true;
    bool m_availableStale = true;
    bool m_upgradableStale = true;
    View m_view = View::All;
    Step m_step = Step::None;
    // The steps tried since the list in view loaded: a failed one is not tried again until the
    // next list.
    QList<Step> m_tried;
    QString m_detailsName;
    QStringList m_infoLines;
};
