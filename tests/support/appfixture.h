#pragma once

#include "mainwindow.h"
#include "messageboxwatcher.h"
#include "packagelistview.h"
#include "sandbox.h"

#include <QLineEdit>
#include <QList>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <memory>

// The main window on a sandbox tree, started as the program starts it, with a watcher that
// answers its message boxes: Ok where there is one, and the question before a package
// operation with the button that goes on.
class AppFixture
{
public:
    AppFixture()
    {
        boxes.setDefaultAnswers(
            {"Install", "Remove", "Upgrade", "Install Anyway", "Remove Anyway", "Upgrade Anyway"});
    }

    Sandbox sandbox;
    MessageBoxWatcher boxes;
    std::unique_ptr<MainWindow> window;

    // Builds and shows the window at its program size; OnLoad() runs only when asked for.
    void create();
    void start(); // create() and OnLoad()

    template <typename T> T *widget(const char *name) const
    {
        T *found = window->findChild<T *>(QLatin1String(name));
        if (!found)
            qFatal("no widget %s", name);
        return found;
    }
    PackageListView *list() const { return widget<PackageListView>("listWidget_main"); }
    // The list's entry in a row, and its check state.
    QModelIndex entry(int row) const { return list()->model()->index(row, 0); }
    Qt::CheckState checkState(int row) const
    {
        return Qt::CheckState(entry(row).data(Qt::CheckStateRole).toInt());
    }
    QPlainTextEdit *pane() const { return widget<QPlainTextEdit>("plainTextEdit_output"); }
    QLineEdit *search() const { return widget<QLineEdit>("lineEdit_search"); }
    QRadioButton *radio(const char *name) const { return widget<QRadioButton>(name); }

    // What the pane says after the start with a tool that answers as the classic tool does.
    static QString classicToolPane()
    {
        return QStringLiteral("Package tool: the classic ipkg (ipkg version 0.99.163).\n");
    }

    // The runs of the start with a tool that answers as the classic tool does: the question
    // which tool it is, the list of all packages, then the installed ones for the marks.
    static QStringList startRuns() { return {"--version", "list", "list_installed"}; }

    QStringList listTexts() const;
    // Enabled states of the toolbar's five items, Quit, Install, Remove, Update, Upgrade.
    QList<bool> commandsEnabled() const;
    // Presses and releases a key where the user's keys go.
    void key(Qt::Key key);
    // Enabled states of the three mode buttons, all, installed, sources.
    QList<bool> radiosEnabled() const;
    // Waits until the three mode buttons are on: the runs of a start, a command or a change of
    // mode are over. False when they never came back.
    bool settled() const;
    // Selects the entry of the named package; false when the list has none.
    bool selectPackage(const QString &name) const;
    // Lets a tool made with Sandbox::chunkedOutput() go on piece by piece, each piece only
    // after the window has shown the one before it (read as UTF-8, as the window reads the
    // bytes). False when a piece never showed.
    bool feedPieces(const QStringList &pieces);

    // Taps the line above the list that says the libraries are hidden, so that the list of
    // all shows every package the tool lists; false when it does not say so.
    bool showLibraries();

    // Calls one of the window's slots by name.
    void invoke(const char *slot);
    // The same after disabling the mode buttons, as a command from the toolbar does.
    void dispatch(const char *slot);
};
