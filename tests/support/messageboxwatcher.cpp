/*
 * Polls every 5 ms for an active modal message box, records it, runs the callback and presses a
 * button. The timer also fires inside the event loop of a box's exec(), which is how the box gets
 * closed while the code that opened it is still waiting.
 */
#include "messageboxwatcher.h"

#include <QApplication>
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
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    if (!box || !box->isVisible() || box->property("watcherSeen").toBool())
        return;
    // Marked before the callback runs, because a callback that turns the event loop would let the
    // timer come back here and record the same box twice.
    box->setProperty("watcherSeen", true);
    QStringList buttonTexts;
    QAbstractButton *answer = nullptr;
    QAbstractButton *fallback = nullptr;
    for (QAbstractButton *button : box->buttons()) {
        buttonTexts << button->text();
        if (!m_answer.isEmpty() && button->text() == m_answer)
            answer = button;
        // The box's own button order decides which default text wins, not the order of the list.
        if (!fallback && m_defaultAnswers.contains(button->text()))
            fallback = button;
    }
    m_boxes.append({box->windowTitle(), box->text(), box->informativeText(), box->icon(),
                    box->parentWidget(), box->standardButtons(), buttonTexts,
                    box->defaultButton() ? box->defaultButton()->text() : QString()});
    if (m_onBox)
        m_onBox(m_boxes.last());
    // The text from setAnswer() comes first, then Ok, then a default answer. A box with none of
    // these is rejected, so it does not block the test.
    if (answer)
        answer->click();
    else if (QAbstractButton *ok = box->button(QMessageBox::Ok))
        ok->click();
    else if (fallback)
        fallback->click();
    else
        box->reject();
}
