#pragma once

#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QSize>
#include <QStringList>
#include <QTimer>
#include <functional>

// Watches for modal message boxes, records what each one said and presses its Ok button,
// so that code which shows a box and waits for it goes on. Any other modal dialog is recorded
// by its title and buttons (no text, no icon) and rejected, unless it has a button with the
// answer's text.
class MessageBoxWatcher : public QObject
{
    Q_OBJECT

public:
    struct Box
    {
        QString title;
        QString text;
        QString informativeText;
        QMessageBox::Icon icon;
        QWidget *parent;
        QMessageBox::StandardButtons buttons;
        QStringList buttonTexts; // every button, in the order the box adds them
        QString defaultButton;
        // The lines of the box's list part, as shown, and the box's size when it was seen.
        QStringList listItems;
        QSize size;
    };

    MessageBoxWatcher();

    // Runs as each box is seen, before it is answered.
    void onBox(std::function<void(const Box &)> callback) { m_onBox = std::move(callback); }
    // Modal dialogs that are no message box go to this instead of being answered: it takes
    // its taps itself and closes the dialog, or leaves it open for the test. None: they are
    // answered as said above.
    void onDialog(std::function<void(QDialog *)> callback) { m_onDialog = std::move(callback); }

    // Boxes that have a button with this text get it pressed instead of Ok.
    void setAnswer(const QString &buttonText) { m_answer = buttonText; }
    // Boxes without Ok that have a button with one of these texts get it pressed, instead of
    // being rejected (the first of them that the box has).
    void setDefaultAnswers(const QStringList &buttonTexts) { m_defaultAnswers = buttonTexts; }

    const QList<Box> &boxes() const { return m_boxes; }
    QStringList titles() const;
    void clear() { m_boxes.clear(); }

private:
    void dismissOpenBox();
    void answerDialog(QDialog *dialog);

    QTimer m_timer;
    QList<Box> m_boxes;
    std::function<void(const Box &)> m_onBox;
    std::function<void(QDialog *)> m_onDialog;
    QString m_answer;
    QStringList m_defaultAnswers;
};
