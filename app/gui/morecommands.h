#pragma once

#include <QObject>

class QPlainTextEdit;
class QVBoxLayout;
class RunSequence;
class PackageListView;
class SectionBar;
namespace QuilletToolBar {
class BottomBarWidget;
}

// The second set of commands, beside the bar's five: the sections of the package list, the
// history of changes, installing a package file from the card, and the libraries shown or
// hidden. They are reached through the toolbar's float bar (opened by holding any of the five
// buttons, or the Menu key), each by a key too (F8, F7, F10), the history also by holding the
// pen on the output pane; the line above the list says which section is shown.
class MoreCommands : public QObject
{
    Q_OBJECT

public:
    // The section line goes into LAYOUT in the list's place, above the list.
    MoreCommands(QWidget *window, RunSequence &sequence, QuilletToolBar::BottomBarWidget *bar,
                 PackageListView *list, QVBoxLayout *layout, QPlainTextEdit *pane);

    // Carries out a command of the float bar; false for any other command number.
    bool takeCommand(int command);
    // The section line follows the list and the controls.
    void showSectionBar();

private:
    void openMoreCommands();
    void carryOut(int entry);
    void openSections();
    void showSectionChooser();
    void openHistory();
    void openPackageFiles();
    void toggleLibraries();

    QWidget *m_window;
    RunSequence &m_sequence;
    QuilletToolBar::BottomBarWidget *m_bar;
    PackageListView *m_list;
    SectionBar *m_sectionBar;
};
