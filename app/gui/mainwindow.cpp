#include "mainwindow.h"
#include "barclearance.h"
#include "bottombarwidget.h"
#include "devicepaths.h"
#include "fontadvances.h"
#include "listpager.h"
#include "messageboxstyler.h"
#include "outcomemessage.h"
#include "packagedetailssheet.h"
#include "qcopchannel.h"
#include "sourcefiles.h"
#include "sourceswitchbox.h"
#include "ui_mainwindow.h"
#include "widescrollbarstyle.h"
#include "wordsbox.h"

#include <QCloseEvent>
#include <QDataStream>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QMessageBox>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QShortcut>
#include <QTextCursor>

#include <utility>

namespace {

const QString crashedTitle = QStringLiteral("Ipkg Crashed!");
const QString listCrashedText = QStringLiteral(
    "Ipkg crashed while trying to retreive a list of packages.\nUnable to get package list.");
const int tallSpacer = 350;
const int shortSpacer = 28;
const int spacerWidth = 20;

// The command toolbar's items, by position, and the commands of its paging arrows: short
// presses on the left and the right one, then long presses.
enum Command { Quit, Install, Remove, Update, Upgrade };
const int toolbarTop = 925;
enum ArrowCommand { PageUp = 6, PageDown, LongPageUp, LongPageDown };

// What an empty list says.
QString noMatchText(const QString &text)
{
    return QStringLiteral("No packages match \u201c%1\u201d.").arg(text);
}
const QString noInstalledText = QStringLiteral("No packages are installed.");
const QString noListsText = QStringLiteral("No package lists yet: tap Update.");
// Where the tool found at start-up keeps its sources: "/opt/etc/ipkg" for the classic one.
QString noSourcesText(const QString &place)
{
    return QStringLiteral("No package sources in %1.").arg(place);
}

// Whether a name can go to the tool as the very bytes that it listed: the text was read as
// UTF-8, so a byte that was no UTF-8 stands as U+FFFD and cannot be given back. White space
// and control characters would not survive the tool's own parsing, and a leading "-" would
// be read as one of its options.
bool canPassBack(const QString &name)
{
    if (name.startsWith(QLatin1Char('-')))
        return false;
    for (const QChar c : name) {
        if (c == QChar::ReplacementCharacter || c.isSpace() || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

} // namespace

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent), ui(new Ui_MainWindow)
{
    ui->setupUi(this);
    ui->lineEdit_search->installEventFilter(this);
    ui->plainTextEdit_output->installEventFilter(this);
    setSpacerHeight(tallSpacer);
    // Each line's width is summed from per-character advances when a list is set, so that
    // the widest match is known on every keystroke without laying lines out; kerning could
    // draw a line wider than that sum, so the list does without it.
    QFont listFont = ui->listWidget_main->font();
    listFont.setKerning(false);
    ui->listWidget_main->setFont(listFont);
    packageFilter.setAdvances(FontAdvances::of(listFont));
    // Wide enough to be held with a pen.
    WideScrollBarStyle::widen(ui->listWidget_main);
    WideScrollBarStyle::widen(ui->plainTextEdit_output);
    new MessageBoxStyler(ui->lineEdit_search->font().pointSize(), this);

    appChannel = new QCopChannel(QStringLiteral("crateman"), this);
    connect(appChannel, &QCopChannel::received, this, &MainWindow::MsgHandler);
    powerChannel = new QCopChannel(QStringLiteral("qte/slatebasepowerchannel"), this);
    connect(powerChannel, &QCopChannel::received, this, &MainWindow::MsgHandler);
    keyboardChannel = new QCopChannel(QStringLiteral("qte/slatebasevkbchannel"), this);
    connect(keyboardChannel, &QCopChannel::received, this, &MainWindow::MsgHandler);

    createToolbar();
    listPager = new ListPager(ui->listWidget_main, bottomBar);

    QCopChannel::send(QStringLiteral("statusbar"), QStringLiteral("wifi/on"));
    QCopChannel::flush();

    // The pane shows the last lines of the runs' output only; it keeps no undo history of it.
    ui->plainTextEdit_output->setUndoRedoEnabled(false);
    ui->plainTextEdit_output->setMaximumBlockCount(ToolRun::paneLines);

    connect(&ipkgProcess, &ToolRun::errorOccurred, this, &MainWindow::processError);
    connect(&ipkgProcess, &ToolRun::paneText, this, &MainWindow::ipkgOutput);
    connect(&ipkgProcess, &ToolRun::stopped, this, &MainWindow::runStopped);
    disconnectFinished();
    connect(ui->listWidget_main, &PackageListView::sourceTicked, this,
            &MainWindow::listWidget_main_sourceTicked);
    ui->listWidget_main->setMarks(&queries.marks());
    connect(&queries, &PackageQueries::marksChanged, this, [this] {
        ui->listWidget_main->marksChanged();
        listPager->setNote(PackageMarks::upgradeCountText(queries.marks().upgradeCount()));
    });
    connect(&queries, &PackageQueries::settled, this, &MainWindow::listSettled);
    connect(&queries, &PackageQueries::detailsRead, this, &MainWindow::showDetails);
    connect(ui->listWidget_main, &PackageListView::longPressed, this, &MainWindow::readDetails);
    connect(new QShortcut(Qt::Key_F6, this), &QShortcut::activated, this,
            [this] { readDetails(ui->listWidget_main->currentRow()); });

    packageTool = PackageTool::unrecognised();
    probeTimer.setSingleShot(true);
    connect(&probeTimer, &QTimer::timeout, this, [this] {
        if (currentRun == Run::Probe && ipkgProcess.state() != QProcess::NotRunning)
            ipkgProcess.stop(ToolRun::StopReason::User);
    });
}

MainWindow::~MainWindow()
{
    // Nothing may reach a window half gone: the bar outlives this body, and a tool still
    // running is ended here with everything it started, quietly.
    disconnect(bottomBar, nullptr, this, nullptr);
    disconnect(&ipkgProcess, nullptr, this, nullptr);
    ipkgProcess.end();
    ui->lineEdit_search->removeEventFilter(this);
    ui->plainTextEdit_output->removeEventFilter(this);
    QCopChannel::send(QStringLiteral("statusbar"), QStringLiteral("wifi/off"));
    QCopChannel::flush();
    delete ui;
}

void MainWindow::OnLoad()
{
    notifyLauncherShowed();
    renewTitleInfo(QStringLiteral("Package Manager"));
    // Until the first list or the bootstrap is done, only Quit is offered: a command given now
    // would take the run over.
    setCommandsEnabled(true, false, false, false, false);
    if (QFile::exists(DevicePaths::ipkg()))
        startProbe();
    else
        startBootstrap();
}

void MainWindow::closeOnSignal()
{
    // Each signal is a close request; the window does not stack its boxes for repeats.
    close();
    // The window stays open while a package operation runs, and ends the program itself once
    // the run is over. Once it is closed, every event loop ends, those of open message boxes
    // too.
    if (!isVisible())
        QCoreApplication::exit(0);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // Ending the tool halfway through a package operation could break its package database,
    // unless it has gone silent and the user chooses to stop it.
    if (currentRun == Run::Operation && ipkgProcess.state() != QProcess::NotRunning) {
        event->ignore();
        // Quit stays offered for as long as the tool works, and the request stands: the
        // window closes once the run is over and its box has been dismissed.
        bottomBar->setEnable(Quit, true, 0);
        quitWhenRunEnds = true;
        // A request repeated while the box is open (a second signal, say) adds no box.
        if (waitBoxOpen)
            return;
        const QScopedValueRollback<bool> boxOpen(waitBoxOpen, true);
        if (ipkgProcess.isSilent() && !ipkgProcess.isStopping()) {
            askToStopSilentTool();
            return;
        }
        QMessageBox::information(
            this, QStringLiteral("Please Wait"),
            QStringLiteral("Ipkg is still changing your packages and must not be stopped now.\n"
                           "Crateman can be closed as soon as it has finished."),
            QMessageBox::Ok, QMessageBox::NoButton);
        return;
    }
    // A list run or the bootstrap ends with the window, with everything it started.
    ipkgProcess.end();
    QMainWindow::closeEvent(event);
}

void MainWindow::askToStopSilentTool()
{
    const QString seconds = QString::number(ToolRun::silenceThreshold() / 1000.0);
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Ipkg May Be Stuck"),
                    QStringLiteral("Ipkg has written nothing for %1 seconds and may be stuck.\n"
                                   "Stopping it may leave packages partly changed.")
                        .arg(seconds),
                    QMessageBox::NoButton, this);
    QPushButton *wait = box.addButton(QStringLiteral("Wait"), QMessageBox::RejectRole);
    QPushButton *stop = box.addButton(QStringLiteral("Stop Ipkg"), QMessageBox::DestructiveRole);
    box.setDefaultButton(wait);
    box.setEscapeButton(wait);
    box.exec();
    // The tool may have ended while the box was open.
    if (box.clickedButton() == stop && currentRun == Run::Operation &&
        ipkgProcess.state() != QProcess::NotRunning)
        ipkgProcess.stop(ToolRun::StopReason::User);
}

void MainWindow::runStopped(ToolRun::StopReason reason)
{
    disconnectFinished();
    listLoader.stop();
    queries.abort();
    if (currentRun == Run::Probe) {
        finishProbe(PackageTool::unrecognised());
        return;
    }
    if (reason == ToolRun::StopReason::OutputCap) {
        appendPaneLine(QStringLiteral("Ipkg wrote more output than Crateman can keep and was "
                                      "stopped."));
        QMessageBox::critical(this, QStringLiteral("Too Much Output"),
                              QStringLiteral("Ipkg wrote far more output than expected and was "
                                             "stopped.\nThe command did not complete."),
                              QMessageBox::Ok, QMessageBox::NoButton);
    } else {
        appendPaneLine(QStringLiteral("Ipkg was stopped."));
        QMessageBox::critical(this, QStringLiteral("Ipkg Stopped"),
                              QStringLiteral("The operation was stopped before it finished.\n"
                                             "Packages may not be installed correctly."),
                              QMessageBox::Ok, QMessageBox::NoButton);
    }
    if (closeIfQuitWaited())
        return;
    switch (currentRun) {
    case Run::Operation:
        // Packages may have changed in part: show what is there now, with the stopped run's
        // output still in view.
        keepOutputOnReload = true;
        radioButton_show_all_toggled(true);
        break;
    case Run::List:
    case Run::Query:
    case Run::Probe:
    case Run::Preview:
    case Run::Bootstrap:
        giveControlsBack();
        break;
    }
}

void MainWindow::giveControlsBack()
{
    // With no package tool yet, there is nothing to list and nothing to run.
    if (currentRun == Run::Bootstrap) {
        bottomBar->setEnable(Quit, true, 0);
        return;
    }
    setRadioButtonsEnabled(true);
    enableCommandsForMode();
}

bool MainWindow::closeIfQuitWaited()
{
    if (!quitWhenRunEnds)
        return false;
    quitWhenRunEnds = false;
    close();
    return true;
}

// ---- Command toolbar ----

void MainWindow::createToolbar()
{
    bottomBar = new QuilletToolBar::BottomBarWidget(this);
    bottomBar->setGeometry(QRect(0, toolbarTop, bottomBar->width(), bottomBar->height()));
    // The bar lies over the window's bottom edge; the form ends where it begins.
    new BarClearance(this, bottomBar);
    bottomBar->setLeftArrowBtnEnable(false);
    bottomBar->setRightArrowBtnEnable(false);
    bottomBar->setCurPageCount(0);
    bottomBar->setCaptureEvent(true);
    bottomBar->setStringList({tr("Quit"), tr("Install"), tr("Remove"), tr("Update"), tr("Upgrade")},
                             0);
    setCommandsEnabled(true, true, false, true, false);
    connect(bottomBar, &QuilletToolBar::BottomBarWidget::clickmenu, this,
            &MainWindow::clicktoolbarButton);
}

void MainWindow::setCommandsEnabled(bool quit, bool install, bool remove, bool update, bool upgrade)
{
    bottomBar->setEnable(Quit, quit, 0);
    bottomBar->setEnable(Install, install, 0);
    bottomBar->setEnable(Remove, remove, 0);
    bottomBar->setEnable(Update, update, 0);
    bottomBar->setEnable(Upgrade, upgrade, 0);
}

// All packages offer Quit, Install and Update; installed packages all five; the sources Quit
// alone.
void MainWindow::enableCommandsForMode()
{
    if (ui->radioButton_show_repositories->isChecked()) {
        setCommandsEnabled(true, false, false, false, false);
        return;
    }
    setCommandsEnabled(true, true, true, true, true);
    if (ui->radioButton_show_all->isChecked()) {
        bottomBar->setEnable(Remove, false, 0);
        bottomBar->setEnable(Upgrade, false, 0);
    }
}

void MainWindow::clicktoolbarButton(int keynum)
{
    // The arrows page the list and leave every control as it is; a long press on one does
    // nothing.
    switch (keynum) {
    case PageUp:
        listPager->pageUp();
        return;
    case PageDown:
        listPager->pageDown();
        return;
    case LongPageUp:
    case LongPageDown:
        return;
    default:
        break;
    }
    setRadioButtonsEnabled(false);
    setCommandsEnabled(false, false, false, false, false);
    switch (keynum) {
    case Quit:
        close();
        break;
    case Install:
        pushButton_install_clicked();
        break;
    case Remove:
        pushButton_remove_clicked();
        break;
    case Update:
        pushButton_update_clicked();
        break;
    case Upgrade:
        pushButton_upgrade_clicked();
        break;
    default:
        break;
    }
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        if (watched == ui->lineEdit_search) {
            qDebug() << "FocusIn\n";
            setSpacerHeight(tallSpacer);
        } else if (watched == ui->plainTextEdit_output) {
            qDebug() << "FocusIn\n";
            // The output pane never keeps the focus; the list takes it.
            ui->listWidget_main->setFocus(Qt::MouseFocusReason);
            setSpacerHeight(shortSpacer);
        }
    } else if (event->type() == QEvent::FocusOut) {
        if (watched == ui->lineEdit_search) {
            qDebug() << "FocusOut";
            qDebug() << "lineEdit_search\n";
            setSpacerHeight(shortSpacer);
        } else if (watched == ui->plainTextEdit_output) {
            qDebug() << "FocusOut";
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::MsgHandler(const QString &message, const QByteArray &)
{
    qDebug() << message;
}

void MainWindow::notifyLauncherShowed()
{
    QByteArray data;
    QDataStream stream(&data, QIODevice::WriteOnly);
    stream << "crateman";
    QCopChannel::send(QStringLiteral("launcher"), QStringLiteral("app/showed"), data);
    QCopChannel::flush();
}

void MainWindow::renewTitleInfo(QString title)
{
    QByteArray data;
    QDataStream stream(&data, QIODevice::WriteOnly);
    stream << title;
    QCopChannel::send(QStringLiteral("statusbar"), QStringLiteral("title changed"), data);
    QCopChannel::flush();
}

void MainWindow::setSpacerHeight(int height)
{
    ui->verticalSpacer->changeSize(spacerWidth, height, QSizePolicy::Minimum, QSizePolicy::Fixed);
    // changeSize() alone leaves the layout's cached geometry in place.
    ui->verticalLayout->invalidate();
}

// ---- Runs of the package tool ----

void MainWindow::startIpkg(Run kind, const QStringList &arguments)
{
    startRun(kind, DevicePaths::ipkg(), arguments);
}

void MainWindow::startRun(Run kind, const QString &program, const QStringList &arguments)
{
    // A start while a run is under way is refused by the process object; that run stays
    // what it is.
    if (ipkgProcess.state() == QProcess::NotRunning) {
        currentRun = kind;
        runStartsNewLine = true;
    }
    ipkgProcess.start(program, arguments);
    // Every run can be left: a list or the bootstrap at once, a package operation by asking.
    bottomBar->setEnable(Quit, true, 0);
}

void MainWindow::disconnectFinished()
{
    disconnect(&ipkgProcess, &ToolRun::finished, nullptr, nullptr);
}

void MainWindow::setRadioButtonsEnabled(bool on)
{
    ui->radioButton_show_all->setEnabled(on);
    ui->radioButton_show_installed->setEnabled(on);
    ui->radioButton_show_repositories->setEnabled(on);
    // The list pages, and its sources can be ticked, while its controls are on, and not during
    // a run.
    listPager->setActive(on);
    ui->listWidget_main->setSourcesCheckable(on);
}

// The tool is asked once which it is, before its first list is judged; the list follows.
void MainWindow::startProbe()
{
    disconnectFinished();
    connect(&ipkgProcess, &ToolRun::finished, this, &MainWindow::probeFinished);
    setRadioButtonsEnabled(false);
    startIpkg(Run::Probe, PackageTool::probeArguments());
    probeTimer.start(PackageTool::probeTimeLimit());
}

void MainWindow::probeFinished(int exitCode, QProcess::ExitStatus exitStatus)
{
    finishProbe(exitStatus == QProcess::CrashExit ? PackageTool::unrecognised()
                                                  : PackageTool::recognise(runOutput(exitCode)));
}

void MainWindow::finishProbe(std::unique_ptr<PackageTool> tool)
{
    probeTimer.stop();
    disconnectFinished();
    packageTool = std::move(tool);
    queries.setTool(packageTool.get());
    toolLine = OutcomeMessage::toolLine(*packageTool);
    appendPaneLine(toolLine);
    showToolLineAfterList = true;
    startListRun(PackageTool::ListKind::All);
}

ToolOutput MainWindow::runOutput(int exitCode) const
{
    return {ipkgProcess.outputLines(), ipkgProcess.errorLines(), exitCode};
}

void MainWindow::showOutcome(const BoxWords &message)
{
    if (!message.isEmpty())
        WordsBox::exec(this, message);
}

void MainWindow::startListRun(PackageTool::ListKind kind, bool intoPane)
{
    // A list run keeps older connections of finished. Both toggled() calls of one mode switch
    // come here; the second connection would only repeat the first, so none is added twice.
    connect(&ipkgProcess, &ToolRun::finished, this, &MainWindow::listFinished,
            Qt::UniqueConnection);
    // No mode switch under a running list, the first one at start-up included.
    setRadioButtonsEnabled(false);
    if (ipkgProcess.state() == QProcess::NotRunning) {
        listIntoPane = intoPane;
        listLoader.start(packageFilter.advances());
    }
    startIpkg(Run::List, packageTool->listArguments(kind));
}

void MainWindow::ipkgOutput(const QString &text)
{
    // The probe's answer is told in the program's own words.
    if (currentRun == Run::Probe || currentRun == Run::Query ||
        (currentRun == Run::List && !listIntoPane))
        return;
    // Each piece goes exactly where the text before it ended, so a line split across two
    // pieces stays one line; a run's output starts on a line of its own.
    QPlainTextEdit *pane = ui->plainTextEdit_output;
    QScrollBar *scrollBar = pane->verticalScrollBar();
    const bool atBottom = scrollBar->value() == scrollBar->maximum();
    QTextCursor cursor(pane->document());
    cursor.movePosition(QTextCursor::End);
    if (runStartsNewLine) {
        if (!cursor.atBlockStart())
            cursor.insertBlock();
        runStartsNewLine = false;
    }
    cursor.insertText(text);
    if (atBottom)
        scrollBar->setValue(scrollBar->maximum());
}

void MainWindow::appendPaneLine(const QString &line)
{
    QTextCursor cursor(ui->plainTextEdit_output->document());
    cursor.movePosition(QTextCursor::End);
    if (!cursor.atBlockStart())
        cursor.insertBlock();
    cursor.insertText(line + QLatin1Char('\n'));
    runStartsNewLine = false;
}

void MainWindow::processError(QProcess::ProcessError err)
{
    if (currentRun == Run::Probe) {
        // No error of its own: the tool is then unknown, and the list run that follows reports
        // what is wrong with it. Only a failed start sends no end of the run.
        if (err == QProcess::FailedToStart)
            QTimer::singleShot(0, this, [this] {
                if (currentRun == Run::Probe)
                    finishProbe(PackageTool::unrecognised());
            });
        return;
    }
    // A query's failure only leaves its marks or details out; one that never started sends
    // no end of its run.
    if (currentRun == Run::Query) {
        if (err == QProcess::FailedToStart) {
            queries.abort();
            giveControlsBack();
        }
        return;
    }
    QString title;
    QString text;
    switch (err) {
    case QProcess::FailedToStart:
        title = QStringLiteral("Failed To Start");
        text = QStringLiteral("The ipkg process failed to start.");
        break;
    case QProcess::Crashed:
        title = QStringLiteral("Crashed");
        text = QStringLiteral("The ipkg process crashed.");
        break;
    case QProcess::Timedout:
        title = QStringLiteral("Timed Out");
        text = QStringLiteral("The ipkg process timed out.");
        break;
    case QProcess::ReadError:
        title = QStringLiteral("Read Error");
        text = QStringLiteral("The ipkg process experienced a read error.");
        break;
    case QProcess::WriteError:
        title = QStringLiteral("Write Error");
        text = QStringLiteral("The ipkg process experienced a write error.");
        break;
    case QProcess::UnknownError:
        title = QStringLiteral("Unknown Error");
        text = QStringLiteral("The ipkg process experienced an unknown error.");
        break;
    default:
        title = QStringLiteral("Default Error");
        text = QStringLiteral(
            "The ipkg process experienced an error not handled by the switch statement.");
        break;
    }
    QMessageBox::information(nullptr, title, text, QMessageBox::Ok, QMessageBox::NoButton);
    bottomBar->setEnable(Quit, true, 0);
    // A run that never started sends no finished(), so nothing else would give the controls
    // back. (A crash is followed by finished(), whose handler does.)
    if (err == QProcess::FailedToStart) {
        disconnectFinished();
        if (!closeIfQuitWaited())
            giveControlsBack();
    }
}

// ---- Lists and search ----

void MainWindow::radioButton_show_all_toggled(bool)
{
    setRadioButtonsEnabled(false);
    setCommandsEnabled(false, false, false, false, false);
    // The reload after a failed update or a stopped operation keeps that run's output, which
    // tells what went wrong, in view until the next command; its list goes to the list alone.
    const bool keepOutput = std::exchange(keepOutputOnReload, false);
    if (!keepOutput)
        ui->plainTextEdit_output->clear();
    if (ui->radioButton_show_all->isChecked()) {
        startListRun(PackageTool::ListKind::All, !keepOutput);
    } else if (ui->radioButton_show_installed->isChecked()) {
        startListRun(PackageTool::ListKind::Installed, !keepOutput);
    } else if (ui->radioButton_show_repositories->isChecked()) {
        showSourcesList();
        queries.followList(PackageQueries::View::Sources, nullptr);
    }
}

void MainWindow::showSourcesList()
{
    // The files that the tool found at start-up reads.
    ui->listWidget_main->setEmptyText(noSourcesText(packageTool->sourcesPlace()));
    ui->listWidget_main->setSourceEntries(SourceFiles(packageTool->sourceFiles()).read());
}

void MainWindow::listWidget_main_sourceTicked(int row, bool enabled)
{
    // Carried out once the list's own mouse or key event is over, as the list is read again.
    const SourceFiles::Source source = ui->listWidget_main->source(row);
    QTimer::singleShot(0, this, [this, source, enabled] {
        if (!ui->radioButton_show_repositories->isChecked())
            return;
        // No file changes under a run: the entry shows what its file says.
        QString reason;
        const bool written = ipkgProcess.state() == QProcess::NotRunning &&
                             SourceFiles::setEnabled(source, enabled, &reason);
        showSourcesList();
        if (!written && !reason.isEmpty())
            SourceSwitchBox::showFailure(this, source.file, reason);
        else if (written && SourceSwitchBox::askToUpdate(this) && isVisible())
            clicktoolbarButton(Update); // as the bar's Update does
    });
}

void MainWindow::listFinished(int exitCode, QProcess::ExitStatus exitStatus)
{
    if (exitStatus == QProcess::CrashExit) {
        listLoader.stop();
        QMessageBox::critical(this, crashedTitle, listCrashedText, QMessageBox::Ok,
                              QMessageBox::NoButton);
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
    if (!verdict.succeeded())
        lines->truncate(0);
    packageFilter.setLines(lines);
    if (verdict.succeeded()) {
        noPackagesText =
            ui->radioButton_show_installed->isChecked() ? noInstalledText : noListsText;
        lineEditSearch_text_changed(QString());
        if (listIntoPane) {
            ui->plainTextEdit_output->clear();
            if (std::exchange(showToolLineAfterList, false))
                appendPaneLine(toolLine);
        }
        disconnectFinished();
        queries.followList(ui->radioButton_show_installed->isChecked()
                               ? PackageQueries::View::Installed
                               : PackageQueries::View::All,
                           lines);
        return;
    }
    showToolLineAfterList = false;
    announceUpdate = false;
    showOutcome(OutcomeMessage::forList(verdict));
    disconnectFinished();
    // Give the user a way on: another list can be chosen, or a command given (an update may
    // be what the tool needs).
    giveControlsBack();
}

void MainWindow::lineEditSearch_text_changed(QString)
{
    const QString text = ui->lineEdit_search->text();
    QList<int> rows = packageFilter.matchingRows(text);
    PackageListView *list = ui->listWidget_main;
    list->setEmptyText(text.isEmpty() ? noPackagesText : noMatchText(text));
    list->setPackageRows(packageFilter.lines(), std::move(rows), packageFilter.widestMatch(),
                         packageFilter.widestMatchWidth());
    ui->lineEdit_search->setFocus(Qt::OtherFocusReason);
}

// ---- Package operations ----

void MainWindow::pushButton_install_clicked()
{
    operation_helper(QStringLiteral("install"));
}

void MainWindow::pushButton_remove_clicked()
{
    operation_helper(QStringLiteral("remove"));
}

void MainWindow::pushButton_upgrade_clicked()
{
    operation_helper(QStringLiteral("upgrade"));
}

void MainWindow::operation_helper(QString command)
{
    const PackageTool::Operation operation =
        command == QLatin1String("install")  ? PackageTool::Operation::Install
        : command == QLatin1String("remove") ? PackageTool::Operation::Remove
                                             : PackageTool::Operation::Upgrade;
    QStringList names;
    const QStringList selected = ui->listWidget_main->selectedEntryTexts();
    for (const QString &entry : selected) {
        const QString name = PackageTool::packageName(entry);
        if (!canPassBack(name)) {
            QMessageBox::critical(
                this, QStringLiteral("Invalid Package Name"),
                QStringLiteral("The selected entry \"%1\" is not a valid package name.\nNothing "
                               "was done.")
                    .arg(name),
                QMessageBox::Ok, QMessageBox::NoButton);
            setRadioButtonsEnabled(true);
            enableCommandsForMode();
            return;
        }
        names << name;
    }
    // An upgrade with no name upgrades every package; the others need one.
    if (names.isEmpty() && operation != PackageTool::Operation::Upgrade) {
        showOutcome(OutcomeMessage::nothingSelected(operation));
        setRadioButtonsEnabled(true);
        enableCommandsForMode();
        return;
    }
    ui->plainTextEdit_output->clear();
    currentOperation = operation;
    disconnectFinished();
    if (names.isEmpty() && packageTool->listsUpgradableFirst()) {
        connect(&ipkgProcess, &ToolRun::finished, this, &MainWindow::upgradableFinished);
        // It changes nothing, as the trial run that follows it: Quit ends it at once.
        startIpkg(Run::Preview, packageTool->upgradableArguments());
        return;
    }
    startPreview(names, names.isEmpty(), queries.knownUpgrades(names));
}

// The trial run first, then the question, then the real run (previewFinished).
void MainWindow::startPreview(const QStringList &names, bool all,
                              const QList<PackageUpgrade> &known)
{
    preview.begin(currentOperation, names, all, known);
    disconnectFinished();
    connect(&ipkgProcess, &ToolRun::finished, this, &MainWindow::previewFinished);
    startIpkg(Run::Preview, preview.arguments(*packageTool));
}

void MainWindow::previewFinished(int exitCode, QProcess::ExitStatus exitStatus)
{
    disconnectFinished();
    const CommandPreview trial =
        preview.read(runOutput(exitCode), exitStatus == QProcess::CrashExit);
    const OperationPreview::Answer answer =
        OperationPreview::answer(trial, WordsBox::exec(this, trial.question()));
    // Nothing starts behind a window that was closed while the question was open.
    if (answer == OperationPreview::Answer::GoOn && isVisible()) {
        // The pane shows the real run's output, as it would have without the question.
        ui->plainTextEdit_output->clear();
        queries.installedMayHaveChanged();
        connect(&ipkgProcess, &ToolRun::finished, this, &MainWindow::ipkgFinished);
        startIpkg(Run::Operation, preview.realArguments(*packageTool));
        return;
    }
    // As after a real run that changed nothing, the list is reloaded and the pane keeps the
    // trial's words: they can tell that the list was out of date.
    if (answer == OperationPreview::Answer::NothingToDo && isVisible()) {
        keepOutputOnReload = true;
        radioButton_show_all_toggled(true);
        return;
    }
    if (answer == OperationPreview::Answer::Cancel)
        appendPaneLine(OperationPreview::cancelledLine());
    giveControlsBack();
}

void MainWindow::upgradableFinished(int exitCode, QProcess::ExitStatus exitStatus)
{
    if (exitStatus == QProcess::CrashExit) {
        ipkgFinished(exitCode, exitStatus);
        return;
    }
    QStringList names;
    const OperationVerdict verdict = packageTool->judgeUpgradable(runOutput(exitCode), &names);
    disconnectFinished();
    if (verdict.succeeded()) {
        startPreview(names, true, PackageUpgrade::fromUpgradableLines(ipkgProcess.outputLines()));
        return;
    }
    lineEditSearch_text_changed(QString());
    showOutcome(OutcomeMessage::forOperation(currentOperation, verdict));
    giveControlsBack();
}

void MainWindow::pushButton_update_clicked()
{
    queries.listsMayHaveChanged();
    disconnectFinished();
    connect(&ipkgProcess, &ToolRun::finished, this, &MainWindow::updateFinished);
    startIpkg(Run::Operation, packageTool->updateArguments());
}

void MainWindow::ipkgFinished(int exitCode, QProcess::ExitStatus exitStatus)
{
    if (exitStatus == QProcess::CrashExit) {
        QMessageBox::critical(this, crashedTitle,
                              QStringLiteral("Ipkg crashed while trying to install packages.\n"
                                             "Packages may not have installed correctly."),
                              QMessageBox::Ok, QMessageBox::NoButton);
        // No handler of this run may answer the next one.
        disconnectFinished();
        if (!closeIfQuitWaited())
            giveControlsBack();
        return;
    }
    const OperationVerdict verdict =
        packageTool->judgeOperation(currentOperation, runOutput(exitCode));
    lineEditSearch_text_changed(QString());
    disconnectFinished();
    showOutcome(OutcomeMessage::forOperation(currentOperation, verdict));
    // A run that changed nothing reloads as well: its words can tell that the list was out of
    // date (a package listed as installed that was removed by running the tool directly).
    if (verdict.outcome != OperationVerdict::Outcome::Failed) {
        // The list shows what is there now; the pane keeps what the tool said until the next
        // command.
        keepOutputOnReload = true;
        if (!closeIfQuitWaited())
            radioButton_show_all_toggled(true);
        return;
    }
    if (closeIfQuitWaited())
        return;
    setRadioButtonsEnabled(true);
    enableCommandsForMode();
}

void MainWindow::updateFinished(int exitCode, QProcess::ExitStatus exitStatus)
{
    if (exitStatus == QProcess::CrashExit) {
        QMessageBox::critical(this, crashedTitle, listCrashedText, QMessageBox::Ok,
                              QMessageBox::NoButton);
    } else {
        // Only this run's own output counts: text left in the pane from an earlier run must
        // not make a failed update pass.
        OperationVerdict verdict = packageTool->judgeUpdate(runOutput(exitCode));
        packageFilter.setLines(verdict.entries);
        if (verdict.succeeded()) {
            announceUpdate = true;
        } else {
            for (const QString &line : OutcomeMessage::failedSourceLines(verdict))
                appendPaneLine(line);
            showOutcome(OutcomeMessage::forUpdate(verdict));
        }
    }
    // The reload fills the list only: the update's output, and what it failed at, stay.
    keepOutputOnReload = true;
    disconnectFinished();
    if (!closeIfQuitWaited())
        radioButton_show_all_toggled(true);
}

void MainWindow::listSettled()
{
    if (std::exchange(announceUpdate, false)) {
        // Set apart from the tool's own output above it.
        appendPaneLine(QString());
        appendPaneLine(OutcomeMessage::listsUpdatedLine(queries.marks().availableCount()));
    }
    setRadioButtonsEnabled(true);
    enableCommandsForMode();
    if (ui->radioButton_show_repositories->isChecked())
        ui->radioButton_show_repositories->setFocus(Qt::OtherFocusReason);
}

// ---- Details of a package ----

void MainWindow::readDetails(int row)
{
    // Only while the controls are on, and of a package: a run under way stays alone.
    const QString name = PackageTool::packageName(ui->listWidget_main->entryText(row));
    if (!ui->radioButton_show_all->isEnabled() || ui->listWidget_main->showsSources() || row < 0 ||
        !canPassBack(name) || ipkgProcess.state() != QProcess::NotRunning)
        return;
    ui->listWidget_main->setCurrentRow(row);
    setRadioButtonsEnabled(false);
    setCommandsEnabled(false, false, false, false, false);
    disconnectFinished();
    queries.readDetails(name);
}

void MainWindow::showDetails(const PackageDetails &details, PackageMarks::State state)
{
    giveControlsBack();
    // A package the tool knows nothing of gets a sheet that says so, with Close alone.
    PackageDetailsSheet sheet(details, state, ui->listWidget_main->font(), this);
    sheet.exec();
    // The row is still the selected one; the command runs as the bar's does.
    const int command[] = {-1, Install, Remove, Upgrade};
    if (sheet.choice() != PackageDetailsSheet::Choice::Close && isVisible() &&
        ui->radioButton_show_all->isEnabled())
        clicktoolbarButton(command[int(sheet.choice())]);
}

// ---- Bootstrap of a missing package tool ----

void MainWindow::startBootstrap()
{
    QMessageBox::information(this,
                             QStringLiteral("Please Ensure Your Are Connected to the Internet"),
                             QStringLiteral("Crateman will now attempt to install ipkg.  Please "
                                            "check that you are connected to the internet then "
                                            "tap Ok."),
                             QMessageBox::Ok, QMessageBox::NoButton);
    // The window may have been closed behind the box (Quit from a key): then nothing starts,
    // and the program ends with it.
    if (!isVisible())
        return;
    // No list can be shown before the tool is there; a list run would also take over the one
    // process the script runs in.
    setRadioButtonsEnabled(false);
    connect(&ipkgProcess, &ToolRun::finished, this, &MainWindow::installFinished);
    startRun(Run::Bootstrap, QStringLiteral("/bin/sh"), {DevicePaths::bootstrapScript()});
}

void MainWindow::installFinished(int exitCode, QProcess::ExitStatus exitStatus)
{
    bottomBar->setEnable(Quit, true, 0);
    if (exitStatus == QProcess::CrashExit) {
        QMessageBox::critical(this, QStringLiteral("Opkg Install Script Crashed!"),
                              QStringLiteral("The Opkg install script crashed.\nCrateman will not "
                                             "functon correctly until Opkg is installed."),
                              QMessageBox::Ok, QMessageBox::NoButton);
        return;
    }
    disconnectFinished();
    if (exitCode != 0) {
        // The script's output, left in the pane, tells what went wrong; the user can only quit.
        QMessageBox::critical(this, QStringLiteral("Opkg Install Failed!"),
                              QStringLiteral("The package tool could not be installed: the Opkg "
                                             "install script failed with exit code %1.\n"
                                             "Its output is shown in the window. Crateman will "
                                             "not function correctly until Opkg is installed.")
                                  .arg(exitCode),
                              QMessageBox::Ok, QMessageBox::NoButton);
        return;
    }
    QMessageBox::information(this, QStringLiteral("Please Restart Your Quillet"),
                             QStringLiteral("You need to restart your Quillet for the changes to "
                                            "take effect.  Please power down your Quillet by "
                                            "holding down the power button for 5 seconds."),
                             QMessageBox::Ok, QMessageBox::NoButton);
    close();
}
