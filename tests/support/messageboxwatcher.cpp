/*
 * Polls for the active modal widget with a short timer, which also ticks inside the event loop of
 * a dialog that blocks its caller. A newly seen dialog is marked, recorded, shown to the box
 * callback and then answered, message boxes here and other dialogs in answerDialog(). Records pile
 * up in one list until clear().
 */
#include "messageboxwatcher.h"

#include <QApplication>
#include <QListWidget>
#include <QPushButton>

MessageBoxWatcher::MessageBoxWatcher()
{
    connect(&m_timer, &QTimer::timeout, this, &MessageBoxWatcher::dismissOpenBox);
    m_timer.start(5);
}

QStringList MessageBoxWatcher::titles() const
{
    QStringList result;
    for (const Box &box : m_boxes)
        result << box.title;
    return result;
}

void MessageBoxWatcher::dismissOpenBox()
{
    auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isVisible() || dialog->property("watcherSeen").toBool())
        return;
    // Marked before it is answered, since an answer may run an event loop in which the timer ticks
    // again. A dialog that the callback leaves open is not recorded twice either.
    dialog->setProperty("watcherSeen", true);
    auto *box = qobject_cast<QMessageBox *>(dialog);
    if (!box) {
        answerDialog(dialog);
        return;
    }
    QStringList buttonTexts;
    QAbstractButton *answer = nullptr;
    QAbstractButton *fallback = nullptr;
    for (QAbstractButton *button : box->buttons()) {
        buttonTexts << button->text();
        if (!m_answer.isEmpty() && button->text() == m_answer)
            answer = button;
        // The box's button order decides, not the order of the default answers.
        if (!fallback && m_defaultAnswers.contains(button->text()))
            fallback = button;
    }
    m_boxes.append({box->windowTitle(), box->text(), box->informativeText(), box->icon(),
                    box->parentWidget(), box->standardButtons(), buttonTexts,
                    box->defaultButton() ? box->defaultButton()->text() : QString(), QStringList(),
                    box->size()});
    if (auto *list = box->findChild<QListWidget *>(QStringLiteral("wordsList"))) {
        for (int row = 0; row < list->count(); ++row)
            m_boxes.last().listItems << list->item(row)->text();
    }
    // The callback gets the record with its list lines already filled in, while the box is still
    // open.
    if (m_onBox)
        m_onBox(m_boxes.last());
    // The order of choice is the set answer, Ok, a default answer, then reject(). A box with Ok
    // thus never gets a default answer pressed.
    if (answer)
        answer->click();
    else if (QAbstractButton *ok = box->button(QMessageBox::Ok))
        ok->click();
    else if (fallback)
        fallback->click();
    else
        box->reject();
}

void MessageBoxWatcher::answerDialog(QDialog *dialog)
{
    QStringList buttonTexts;
    QAbstractButton *answer = nullptr;
    for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
        buttonTexts << button->text();
        if (!m_answer.isEmpty() && button->text() == m_answer)
            answer = button;
    }
    m_boxes.append({dialog->windowTitle(), QString(), QString(), QMessageBox::NoIcon,
                    dialog->parentWidget(), QMessageBox::NoButton, buttonTexts, QString(),
                    QStringList(), dialog->size()});
    if (m_onBox)
        m_onBox(m_boxes.last());
    // A dialog handler takes over completely: the set answer is not pressed, even where the dialog
    // has such a button.
    if (m_onDialog) {
        m_onDialog(dialog);
        return;
    }
    if (answer)
        answer->click();
    else
        dialog->reject();
}
