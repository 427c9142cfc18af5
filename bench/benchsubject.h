#pragma once

#include <QString>

#include <memory>

class AnchorWindow;
class MainWindow;
class QLineEdit;
class QAbstractItemView;
class QPushButton;
class QRadioButton;
class QWidget;

// One of the two programs that a case measures, reached by its public face only: Crateman's
// main window on a sandbox tree (its widgets found by object name), or the anchor program.
class BenchSubject
{
public:
    enum Kind { Crateman, Anchor };

    // `root` is the sandbox tree, `tool` its package tool; `hidesRows` makes the anchor filter
    // by hiding rows instead of refilling its list.
    BenchSubject(Kind kind, const QString &root, const QString &tool, bool hidesRows = false);
    ~BenchSubject();

    // Shows the window at the device's size and waits until it is on the screen.
    bool show();

    // The first list run: Crateman's start-up step, or the anchor's tool start.
    void startFirstLoad();
    // Another list run of the same listing: Crateman switches between its two package list
    // modes, as a user does.
    void startReload();
    // Whether the list run started last has ended and its outcome been handled: Crateman gives
    // the list mode buttons back then.
    bool loadDone() const;

    QWidget *window() const;
    QAbstractItemView *list() const { return listView; }
    // The rows of the list's model.
    int entries() const;
    QLineEdit *search() const { return searchEdit; }
    QPushButton *clearButton() const { return clear; }

private:
    Kind kind;
    std::unique_ptr<MainWindow> crateman;
    std::unique_ptr<AnchorWindow> anchor;
    QAbstractItemView *listView = nullptr;
    QLineEdit *searchEdit = nullptr;
    QPushButton *clear = nullptr;
    QRadioButton *showAll = nullptr;
    QRadioButton *showInstalled = nullptr;
    int anchorLoadsBefore = 0;
};
