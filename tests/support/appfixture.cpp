/*
 * Drives the main window from a test: it builds the window, sends it taps and keys, and reads back
 * what its widgets show. Either create() or start() must run first, because the other methods go
 * through the window pointer. A window that is not exposed or a slot that is not found ends the
 * test run, while waits and searches report failure as false.
 */
#include "appfixture.h"

#include "custombutton.h"

#include <QPushButton>
#include <QtTest>
#include <algorithm>

void AppFixture::create()
{
    window = std::make_unique<MainWindow>();
    window->show();
    window->resize(768, 988);
    if (!QTest::qWaitForWindowExposed(window.get()))
        qFatal("window not exposed");
}

void AppFixture::start()
{
    create();
    window->OnLoad();
}

QStringList AppFixture::listTexts() const
{
    QStringList texts;
    for (int row = 0; row < list()->count(); ++row)
        texts << list()->entryText(row);
    return texts;
}

QList<bool> AppFixture::radiosEnabled() const
{
    return {radio("radioButton_show_all")->isEnabled(),
            radio("radioButton_show_installed")->isEnabled(),
            radio("radioButton_show_repositories")->isEnabled()};
}

bool AppFixture::showLibraries()
{
    auto *button = window->findChild<QPushButton *>(QStringLiteral("pushButton_libraries"));
    if (!button || !button->isVisible() || !button->text().startsWith("Libraries are hidden"))
        return false;
    QTest::mouseClick(button, Qt::LeftButton);
    return button->text().startsWith("Libraries are shown");
}

void AppFixture::invoke(const char *slot)
{
    if (!QMetaObject::invokeMethod(window.get(), slot))
        qFatal("no slot %s", slot);
}

bool AppFixture::feedPieces(const QStringList &pieces)
{
    // The first piece needs no release. With three pieces the loop waits for piece 0, releases 1,
    // waits for piece 1 and releases 2, so the last piece is not waited for here.
    for (int i = 1; i < pieces.size(); ++i) {
        // The pane reads the bytes as UTF-8 and shows a character split between two pieces
        // only once its rest has come.
        QString shown = QString::fromUtf8(pieces.at(i - 1).toLatin1());
        if (shown.endsWith(QChar::ReplacementCharacter))
            shown.chop(1);
        if (!QTest::qWaitFor([&] { return pane()->toPlainText().endsWith(shown); }))
            return false;
        sandbox.release(QString::number(i));
    }
    return true;
}

void AppFixture::dispatch(const char *slot)
{
    // With the buttons off before the slot runs, a later settled() cannot succeed on the state
    // left from before the command.
    for (const char *name :
         {"radioButton_show_all", "radioButton_show_installed", "radioButton_show_repositories"})
        radio(name)->setEnabled(false);
    invoke(slot);
}

QList<bool> AppFixture::commandsEnabled() const
{
    QList<QuilletToolBar::CustomButton *> buttons =
        window->findChildren<QuilletToolBar::CustomButton *>();
    // findChildren() follows the object tree, so sorting by x gives the order seen on screen.
    std::sort(buttons.begin(), buttons.end(),
              [](QWidget *a, QWidget *b) { return a->x() < b->x(); });
    QList<bool> states;
    for (const QuilletToolBar::CustomButton *button : buttons)
        states << button->isEnabled();
    return states;
}

void AppFixture::key(Qt::Key key)
{
    QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : window.get();
    QTest::keyPress(target, key);
    QTest::keyRelease(target, key);
    // The toolbar turns function keys into taps through posted events.
    QCoreApplication::processEvents();
    // A second pass lets events posted during the first one arrive too.
    QCoreApplication::processEvents();
}

bool AppFixture::settled() const
{
    return QTest::qWaitFor(
        [this] {
            return radiosEnabled() == QList<bool>{true, true, true};
        },
        30000);
}

bool AppFixture::selectPackage(const QString &name) const
{
    for (int row = 0; row < list()->count(); ++row) {
        // The separator belongs to the match: "foo" must not select "foo-dev - ...".
        if (list()->entryText(row).startsWith(name + QStringLiteral(" - "))) {
            list()->setCurrentRow(row);
            return true;
        }
    }
    return false;
}
