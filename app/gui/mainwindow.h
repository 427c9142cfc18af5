#pragma once

#include "runsequence.h"

#include <QMainWindow>

class ListPager;
class QCopChannel;
class MoreCommands;
namespace QuilletToolBar {
class BottomBarWidget;
}
class Ui_MainWindow;

// The package manager's one window: the package list with its search field and list modes,
// the package tool's output and the command toolbar. It shows what the run sequence tells
// and forwards the user's actions to it.
class MainWindow : public QMainWindow, private RunHost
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
    void ipkgOutput(const QString &text, bool startsLine);
    void radioButton_show_all_toggled(bool checked);
    void lineEditSearch_text_changed(QString);
    void pushButton_install_clicked();
    void pushButton_remove_clicked();
    void pushButton_update_clicked();
    void pushButton_upgrade_clicked();
    void listWidget_main_sourceTicked(int row, bool enabled);

private:
    // What the window does for the runs.
    int showBox(const BoxWords &words) override;
    bool isOpen() const override { return isVisible(); }
    void closeWindow() override { close(); }
    QStringList paneLines() const override;

    void notifyLauncherShowed();
    void renewTitleInfo(QString title);
    void operation_helper(QString command);
    void createToolbar();
    void showControls();
    void setSpacerHeight(int height);
    void showSourcesList();
    // The details sheet of the package in a row, read from the tool while nothing else runs.
    void readDetails(int row);
    void showDetails(const PackageDetails &details, PackageMarks::State state);

    Ui_MainWindow *ui;
    QCopChannel *appChannel;
    QCopChannel *powerChannel;
    QCopChannel *keyboardChannel;
    QuilletToolBar::BottomBarWidget *bottomBar;
    ListPager *listPager = nullptr;
    // The sections, the history, a package file: the commands beyond the bar's five.
    MoreCommands *moreCommands = nullptr;
    // The one child process and the order of its runs.
    RunSequence sequence{*this};
};
