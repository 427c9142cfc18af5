/*
 * Looks every 20 ms for a visible modal message box, notes its title, then clicks its default
 * button, else its first one, and closes the box if it has none.
 */
#include "boxdismisser.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

BoxDismisser::BoxDismisser()
{
    // Runs inside the box's own event loop as well as the case's.
    connect(&poll, &QTimer::timeout, this, &BoxDismisser::answerOpenBox);
    poll.start(20);
}

void BoxDismisser::answerOpenBox()
{
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    if (!box || !box->isVisible())
        return;
    // Noted before the click, which may close the box.
    seen << box->windowTitle();
    QAbstractButton *button = box->defaultButton();
    if (!button && !box->buttons().isEmpty())
        button = box->buttons().first();
    if (button)
        button->click();
    else
        box->close();
}
