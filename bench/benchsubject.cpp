#include "benchsubject.h"

#include "anchorwindow.h"
#include "benchutil.h"
#include "devicepaths.h"
#include "mainwindow.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

BenchSubject::BenchSubject(Kind kind, const QString &root, const QString &tool, bool hidesRows)
    : kind(kind)
{
    if (kind == Anchor) {
        anchor = std::make_unique<AnchorWindow>(tool, hidesRows);
        listView = anchor->list();
        searchEdit = anchor->search();
        clear = anchor->clearButton();
        return;
    }
    // Set before the window is built, so that its constructor already runs with the sandbox in
    // place.
    DevicePaths::setSandboxRoot(root);
    crateman = std::make_unique<MainWindow>();
    listView = crateman->findChild<QAbstractItemView *>(QStringLiteral("listWidget_main"));
    searchEdit = crateman->findChild<QLineEdit *>(QStringLiteral("lineEdit_search"));
    clear = crateman->findChild<QPushButton *>(QStringLiteral("pushButton_clear_search"));
    showAll = crateman->findChild<QRadioButton *>(QStringLiteral("radioButton_show_all"));
    showInstalled =
        crateman->findChild<QRadioButton *>(QStringLiteral("radioButton_show_installed"));
    // findChild() returns null for a renamed widget; ending here avoids a null pointer in the
    // middle of a measurement.
    if (!listView || !searchEdit || !clear || !showAll || !showInstalled)
        qFatal("the main window lacks a widget that the benchmarks use");
}

// Defined where both window classes are complete, which the unique_ptr members need for deletion.
BenchSubject::~BenchSubject() = default;

int BenchSubject::entries() const
{
    return listView->model()->rowCount();
}

QWidget *BenchSubject::window() const
{
    if (crateman)
        return crateman.get();
    return anchor.get();
}

bool BenchSubject::show()
{
    // In the order of the program's own start.
    window()->show();
    window()->resize(768, 988);
    return QTest::qWaitForWindowExposed(window());
}

void BenchSubject::startFirstLoad()
{
    if (crateman) {
        crateman->OnLoad();
        return;
    }
    // Noted before the start, so that even a load that ends at once is seen: with 2 before,
    // loadDone() waits for 3.
    anchorLoadsBefore = anchor->loadsDone();
    anchor->start();
}

void BenchSubject::startReload()
{
    if (crateman) {
        // The list of all runs again by way of the installed packages, a short list as on a
        // device. click() rather than a synthetic mouse press: a radio button takes presses
        // only on its indicator and text, which need not cover its middle.
        showInstalled->click();
        if (!BenchUtil::waitUntil([this] { return loadDone(); }, 60000))
            qFatal("the installed list did not load");
        showAll->click();
        return;
    }
    anchorLoadsBefore = anchor->loadsDone();
    anchor->start();
}

bool BenchSubject::loadDone() const
{
    if (crateman)
        return showAll->isEnabled() && showInstalled->isEnabled();
    return anchor->loadsDone() > anchorLoadsBefore;
}
