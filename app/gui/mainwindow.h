#pragma once

#include "operationpreview.h"
#include "packagefilter.h"
#include "packagelistloader.h"
#include "packagequeries.h"
#include "packagetool.h"
#include "toolrun.h"

#include <QMainWindow>
#include <QProcess>
#include <QStringList>
#include <QTimer>
#include <memory>

class BoxWords;
class ListPager;
class QCopChannel;
namespace QuilletToolBar {
class BottomBarWidget;
}
class Ui_MainWindow;

// The package manager's one window: the package list with its search field and list modes,
// the package tool's output, and the runs of the package tool behind them.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // The start-up step, called once after the window is shown.
    void OnLoad();

    bool eventFilter(QObject *watched, QEvent *event) override;

public slots:
    void clicktoolbarButton(int keynum);
    void MsgHandler(const QString &message, const QByteArray &data);
    // A termination signal: closes the window as Quit does.
    void closeOnSignal();

protected:
    void closeEvent(QCloseEvent *event) override;

private slots:
    void ipkgOutput(const QString &text);
    void processError(QProcess::ProcessError err);
    void ipkgFinished(int exitCode, QProcess::ExitStatus exitStatus);
    void installFinished(int exitCode, QProcess::ExitStatus exitStatus);
    void listFinished(int exitCode, QProcess::ExitStatus exitStatus);
    void updateFinished(int exitCode, QProcess::ExitStatus exitStatus);
    void probeFinished(int exitCode, QProcess::ExitStatus exitStatus);
    void upgradableFinished(int exitCode, QProcess::ExitStatus exitStatus);
    void previewFinished(int exitCode, QProcess::ExitStatus exitStatus);
    void radioButton_show_all_toggled(bool);
    void lineEditSearch_text_changed(QString);
    void pushButton_install_clicked();
    void pushButton_remove_clicked();
    void pushButton_update_clicked();
    void pushButton_upgrade_clicked();
    void runStopped(ToolRun::StopReason reason);
    void listWidget_main_sourceTicked(int row, bool enabled);

private:
    void notifyLauncherShowed();
    void renewTitleInfo(QString title);
    void operation_helper(QString command);

    // What the one child process is running; a package operation must not be cut short. The
    // trial run before one changes nothing.
    enum class Run { Probe, List, Query, Preview, Operation, Bootstrap };

    void createToolbar();
    void setCommandsEnabled(bool quit, bool install, bool remove, bool update, bool upgrade);
    void enableCommandsForMode();
    void startBootstrap();
    void startProbe();
    void finishProbe(std::unique_ptr<PackageTool> tool);
    void startListRun(PackageTool::ListKind kind, bool intoPane = true);
    ToolOutput runOutput(int exitCode) const;
    void showOutcome(const BoxWords &message);
    void startIpkg(Run kind, const QStringList &arguments);
    void startPreview(const QStringList &names, bool all, const QList<PackageUpgrade> &known);
    void startRun(Run kind, const QString &program, const QStringList &arguments);
    void disconnectFinished();
    void setRadioButtonsEnabled(bool on);
    void setSpacerHeight(int height);
    void showSourcesList();
    void askToStopSilentTool();
    // The modes and the commands of the current mode, after a run that gave no result.
    void giveControlsBack();
    // Closes the window when a close request waited for the run that has just ended.
    bool closeIfQuitWaited();
    void appendPaneLine(const QString &line);
    // The details sheet of the package in a row, read from the tool while nothing else runs.
    void readDetails(int row);
    void showDetails(const PackageDetails &details, PackageMarks::State state);
    void listSettled();

    Ui_MainWindow *ui;
    ToolRun ipkgProcess;
    QCopChannel *appChannel;
    QCopChannel *powerChannel;
    QCopChannel *keyboardChannel;
    QuilletToolBar::BottomBarWidget *bottomBar;

    // The package lines, kept once, and the search over them.
    PackageFilter packageFilter;
    PackageListLoader listLoader{ipkgProcess};
    // Which packages are installed or upgradable, and a package's details.
    PackageQueries queries{ipkgProcess, listLoader, [this](const QStringList &arguments) {
                               startIpkg(Run::Query, arguments);
                           }};
    ListPager *listPager = nullptr;
    // What the list says when it shows no package, for the list last loaded.
    QString noPackagesText;
    Run currentRun = Run::List;
    // A run's output begins on a line of its own in the pane.
    bool runStartsNewLine = false;
    // Set by a failed update or a stopped operation: the reload after it leaves that run's
    // output in the pane, and its own list output stays out of it.
    bool keepOutputOnReload = false;
    bool listIntoPane = true;
    // A close request came during a package operation; the box that asks to wait is open.
    bool quitWhenRunEnds = false;
    bool waitBoxOpen = false;
    // The dialect of the tool found at start-up; the unknown tool's until it is found.
    std::unique_ptr<PackageTool> packageTool;
    QTimer probeTimer;
    // The pane's line on which tool was found: it stays above the first list.
    QString toolLine;
    bool showToolLineAfterList = false;
    PackageTool::Operation currentOperation = PackageTool::Operation::Install;
    OperationPreview preview;
    // Set by an update that succeeded: the pane ends with the count of its reloaded list.
    bool announceUpdate = false;
};
