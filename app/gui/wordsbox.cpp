#include "wordsbox.h"

#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>
#include <array>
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

void addList(QMessageBox *box, const QList<BoxWords::ListSection> &sections)
{
    auto *grid = qobject_cast<QGridLayout *>(box->layout());
    if (!grid)
        return;
    auto *list = new WordsList(sections, box);
    // Below the text and the informative text, above the buttons, in the text's column.
    int row = 0;
    int column = 1;
    for (QLabel *label : box->findChildren<QLabel *>()) {
        const int index = grid->indexOf(label);
        if (index < 0 || label->objectName() == QLatin1String("qt_msgboxex_icon_label"))
            continue;
        int labelRow, labelColumn, rowSpan, columnSpan;
        grid->getItemPosition(index, &labelRow, &labelColumn, &rowSpan, &columnSpan);
        row = std::max(row, labelRow + rowSpan);
        column = labelColumn;
    }
    // The rows from there down (the buttons) move one down.
    QList<QLayoutItem *> below;
    QList<std::array<int, 4>> places;
    for (int index = grid->count() - 1; index >= 0; --index) {
        int itemRow, itemColumn, rowSpan, columnSpan;
        grid->getItemPosition(index, &itemRow, &itemColumn, &rowSpan, &columnSpan);
        if (itemRow < row)
            continue;
        below.prepend(grid->takeAt(index));
        places.prepend({itemRow + 1, itemColumn, rowSpan, columnSpan});
    }
    grid->addWidget(list, row, column, 1, std::max(1, grid->columnCount() - column));
    for (int i = 0; i < below.size(); ++i)
        grid->addItem(below[i], places[i][0], places[i][1], places[i][2], places[i][3]);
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
        if (words.hasList())
            addList(box, words.list);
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
    // Last: the box lays itself out anew when its texts are set.
    if (words.hasList())
        addList(box, words.list);
    return box;
}

int WordsBox::exec(QWidget *parent, const BoxWords &words)
{
    const std::unique_ptr<QMessageBox> box(create(parent, words));
    box->exec();
    const QAbstractButton *clicked = box->clickedButton();
    return clicked && !words.buttons.isEmpty() ? clicked->property(indexProperty).toInt() : -1;
}
