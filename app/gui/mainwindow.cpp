#include "mainwindow.h"
#include "barclearance.h"
#include "bottombarwidget.h"
#include "fontadvances.h"
#include "kineticscroller.h"
#include "listpager.h"
#include "messageboxstyler.h"
#include "morecommands.h"
#include "outputpane.h"
#include "packagedetailssheet.h"
#include "qcopchannel.h"
#include "runprogressbar.h"
#include "ui_mainwindow.h"
#include "widescrollbarstyle.h"
#include "wordsbox.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDataStream>
#include <QDebug>
#include <QIODevice>
#include <QShortcut>
#include <QTimer>

namespace {

const int tallSpacer = 350;
const int shortSpacer = 28;
const int spacerWidth = 20;

// The command toolbar's items, by position, and the commands of its paging arrows: short
// presses on the left and the right one, then long presses.
using Command = RunSequence::Command;
const int toolbarTop = 925;
enum ArrowCommand { PageUp = 6, PageDown, LongPageUp, LongPageDown };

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
    sequence.setAdvances(FontAdvances::of(listFont));
    // Wide enough to be held with a pen.
    WideScrollBarStyle::widen(ui->listWidget_main);
    WideScrollBarStyle::widen(ui->plainTextEdit_output);
    // The pen drags and flicks the pane as it does the list (which attaches its own).
    KineticScroller::attach(ui->plainTextEdit_output);
    new MessageBoxStyler(ui->lineEdit_search->font().pointSize(), this);

    appChannel = new QCopChannel(QStringLiteral("crateman"), this);
    connect(appChannel, &QCopChannel::received, this, &MainWindow::MsgHandler);
    powerChannel = new QCopChannel(QStringLiteral("qte/slatebasepowerchannel"), this);
    connect(powerChannel, &QCopChannel::received, this, &MainWindow::MsgHandler);
    keyboardChannel = new QCopChannel(QStringLiteral("qte/slatebasevkbchannel"), this);
    connect(keyboardChannel, &QCopChannel::received, this, &MainWindow::MsgHandler);

    createToolbar();
    listPager = new ListPager(ui->listWidget_main, bottomBar);
    // What a run that changes something is doing, above the pane while it runs.
    RunProgressBar::follow(sequence, ui->verticalLayout, ui->plainTextEdit_output);
    moreCommands = new MoreCommands(this, sequence, bottomBar, ui->listWidget_main,
                                    ui->verticalLayout, ui->plainTextEdit_output);

    QCopChannel::send(QStringLiteral("statusbar"), QStringLiteral("wifi/on"));
    QCopChannel::flush();

    // The pane shows the last lines of the runs' output only; it keeps no undo history of it.
    ui->plainTextEdit_output->setUndoRedoEnabled(false);
    ui->plainTextEdit_output->setMaximumBlockCount(ToolRun::paneLines);

    connect(&sequence, &RunSequence::controlsChanged, this, &MainWindow::showControls);
    connect(&sequence, &RunSequence::paneCleared, ui->plainTextEdit_output, &QPlainTextEdit::clear);
    connect(&sequence, &RunSequence::paneText, this, &MainWindow::ipkgOutput);
    connect(&sequence, &RunSequence::paneLine, this, [this](const QString &line) {
        OutputPane::appendLine(ui->plainTextEdit_output, line);
    });
    connect(&sequence, &RunSequence::listChanged, this,
            [this] { lineEditSearch_text_changed(QString()); });
    connect(&sequence, &RunSequence::sourcesChanged, this, &MainWindow::showSourcesList);
    connect(&sequence, &RunSequence::marksChanged, this, [this] {
        ui->listWidget_main->marksChanged();
        listPager->setNote(PackageMarks::upgradeCountText(sequence.marks().upgradeCount()));
    });
    connect(&sequence, &RunSequence::settled, this, [this] {
        if (ui->radioButton_show_repositories->isChecked())
            ui->radioButton_show_repositories->setFocus(Qt::OtherFocusReason);
    });
    connect(&sequence, &RunSequence::detailsRead, this, &MainWindow::showDetails);
    connect(&sequence, &RunSequence::listsAgeChanged, this,
            [this] { listPager->setWarning(sequence.listsAge().warning()); });

    connect(ui->listWidget_main, &PackageListView::sourceTicked, this,
            &MainWindow::listWidget_main_sourceTicked);
    ui->listWidget_main->setMarks(&sequence.marks());
    connect(ui->listWidget_main, &PackageListView::longPressed, this, &MainWindow::readDetails);
    connect(new QShortcut(Qt::Key_F6, this), &QShortcut::activated, this,
            [this] { readDetails(ui->listWidget_main->currentRow()); });
}

MainWindow::~MainWindow()
{
    // Nothing may reach a window half gone: the bar outlives this body, and a tool still
    // running is ended here with everything it started, quietly.
    disconnect(bottomBar, nullptr, this, nullptr);
    disconnect(&sequence, nullptr, this, nullptr);
    sequence.end();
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
    sequence.start();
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
    if (!sequence.requestClose()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

int MainWindow::showBox(const BoxWords &words)
{
    return WordsBox::exec(this, words);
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
    showControls();
    connect(bottomBar, &QuilletToolBar::BottomBarWidget::clickmenu, this,
            &MainWindow::clicktoolbarButton);
}

void MainWindow::showControls()
{
    const RunSequence::Controls controls = sequence.controls();
    for (int command = Command::Quit; command <= Command::Upgrade; ++command)
        bottomBar->setEnable(command, controls.commands[command], 0);
    if (!listPager)
        return;
    ui->radioButton_show_all->setEnabled(controls.modes);
    ui->radioButton_show_installed->setEnabled(controls.modes);
    ui->radioButton_show_repositories->setEnabled(controls.modes);
    // The list pages, and its sources can be ticked, while its controls are on, and not during
    // a run.
    listPager->setActive(controls.modes);
    ui->listWidget_main->setSourcesCheckable(controls.modes);
    if (moreCommands)
        moreCommands->showSectionBar();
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
    if (moreCommands->takeCommand(keynum))
        return;
    sequence.beginCommand();
    switch (keynum) {
    case Command::Quit:
        close();
        break;
    case Command::Install:
        pushButton_install_clicked();
        break;
    case Command::Remove:
        pushButton_remove_clicked();
        break;
    case Command::Update:
        pushButton_update_clicked();
        break;
    case Command::Upgrade:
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

// ---- The output pane ----

void MainWindow::ipkgOutput(const QString &text, bool startsLine)
{
    OutputPane::appendText(ui->plainTextEdit_output, text, startsLine);
}

// ---- Lists and search ----

void MainWindow::radioButton_show_all_toggled(bool checked)
{
    // The button turned off and the one turned on both report a change of mode; the second
    // names it.
    if (!checked)
        return;
    sequence.showMode(ui->radioButton_show_installed->isChecked() ? RunSequence::Mode::Installed
                      : ui->radioButton_show_repositories->isChecked() ? RunSequence::Mode::Sources
                                                                       : RunSequence::Mode::All);
}

void MainWindow::showSourcesList()
{
    // Read again, as the search narrows them; an entry just ticked stays under the pen.
    const QString text = ui->lineEdit_search->text();
    ui->listWidget_main->setEmptyText(sequence.emptyListText(text));
    ui->listWidget_main->setSourceEntries(sequence.sourcesMatching(text), true);
    moreCommands->showSectionBar();
}

void MainWindow::listWidget_main_sourceTicked(int row, bool enabled)
{
    // Carried out once the list's own mouse or key event is over, as the list is read again.
    const SourceFiles::Source source = ui->listWidget_main->source(row);
    QTimer::singleShot(0, this,
                       [this, source, enabled] { sequence.switchSource(source, enabled); });
}

void MainWindow::lineEditSearch_text_changed(QString)
{
    // The search narrows the entries of the mode chosen, and the list shows no other: in the
    // sources mode, the sources.
    const QString text = ui->lineEdit_search->text();
    PackageListView *list = ui->listWidget_main;
    if (sequence.mode() == RunSequence::Mode::Sources) {
        list->setEmptyText(sequence.emptyListText(text));
        list->setSourceEntries(sequence.sourcesMatching(text));
    } else {
        RunSequence::ShownRows shown = sequence.packageRows(text);
        list->setEmptyText(shown.emptyText);
        list->setPackageRows(sequence.filter().lines(), std::move(shown.rows), shown.widest,
                             shown.widestWidth);
    }
    moreCommands->showSectionBar();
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

void MainWindow::pushButton_update_clicked()
{
    sequence.update();
}

void MainWindow::operation_helper(QString command)
{
    const PackageTool::Operation operation =
        command == QLatin1String("install")  ? PackageTool::Operation::Install
        : command == QLatin1String("remove") ? PackageTool::Operation::Remove
                                             : PackageTool::Operation::Upgrade;
    sequence.runOperation(operation, ui->listWidget_main->selectedEntryTexts());
}

// ---- Details of a package ----

void MainWindow::readDetails(int row)
{
    PackageListView *list = ui->listWidget_main;
    if (row >= 0 && !list->showsSources() && sequence.readDetails(list->entryText(row)))
        list->setCurrentRow(row);
}

void MainWindow::showDetails(const PackageDetails &details, PackageMarks::State state)
{
    // A package the tool knows nothing of gets a sheet that says so, with Close alone. The
    // controls are off while it is open, as under a box; they come back once it is closed.
    PackageDetailsSheet sheet(details, state, ui->listWidget_main->font(), this);
    sheet.exec();
    // The row is still the selected one; the command runs as the bar's does, unless the window
    // was closed meanwhile.
    const int command[] = {-1, Command::Install, Command::Remove, Command::Upgrade};
    if (sheet.choice() != PackageDetailsSheet::Choice::Close && isVisible() &&
        !sequence.isRunning())
        clicktoolbarButton(command[int(sheet.choice())]);
}

QStringList MainWindow::paneLines() const
{
    return ui->plainTextEdit_output->toPlainText().split(QLatin1Char('\n'));
}
