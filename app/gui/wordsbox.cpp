#include "wordsbox.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include <memory>

namespace {

const char *const indexProperty = "wordsIndex";

QMessageBox::ButtonRole roleOf(BoxWords::Role role)
{
    switch (role) {
    case BoxWords::Role::Accept:
        return QMessageBox::AcceptRole;
    case BoxWords::Role::Reject:
        return QMessageBox::RejectRole;
    case BoxWords::Role::Destructive:
        return QMessageBox::DestructiveRole;
    }
    return QMessageBox::AcceptRole;
}

} // namespace

QMessageBox *WordsBox::create(QWidget *parent, const BoxWords &words)
{
    auto *box = new QMessageBox(QMessageBox::Icon(words.icon), words.title, words.text,
                                QMessageBox::NoButton, words.standsAlone ? nullptr : parent);
    // Names and the tool's lines are shown as they are, never read as markup.
    box->setTextFormat(Qt::PlainText);
    if (!words.informativeText.isEmpty()) {
        box->setInformativeText(words.informativeText);
        // The box applies its text format to the main text only; the informative text has a
        // label of its own.
        if (auto *informative =
                box->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel")))
            informative->setTextFormat(Qt::PlainText);
    }
    if (words.buttons.isEmpty()) {
        box->setStandardButtons(QMessageBox::Ok);
        box->setDefaultButton(QMessageBox::Ok);
        return box;
    }
    QList<QPushButton *> buttons;
    for (const BoxWords::Button &button : words.buttons) {
        buttons << box->addButton(button.text, roleOf(button.role));
        // The box orders its buttons by role; the index tells which one of the words it is.
        buttons.last()->setProperty(indexProperty, int(buttons.size()) - 1);
    }
    if (words.defaultButton >= 0)
        box->setDefaultButton(buttons.at(words.defaultButton));
    if (words.escapeButton >= 0)
        box->setEscapeButton(buttons.at(words.escapeButton));
    return box;
}

int WordsBox::exec(QWidget *parent, const BoxWords &words)
{
    const std::unique_ptr<QMessageBox> box(create(parent, words));
    box->exec();
    const QAbstractButton *clicked = box->clickedButton();
    return clicked && !words.buttons.isEmpty() ? clicked->property(indexProperty).toInt() : -1;
}
