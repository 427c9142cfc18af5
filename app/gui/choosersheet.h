#pragma once

#include <QDialog>
#include <QStringList>

class QLabel;
class QListWidget;
class QPushButton;

// A list to choose one entry from with the pen: rows as tall as a toolbar face, in the font of
// the window's lists, with a scroll bar for the pen and Close below. A tap on a row chooses
// it and closes the sheet; so do Enter and Return on the current row. The sections of the
// list and the package files on the card are chosen this way. With no rows, the sheet says
// why in their place.
class ChooserSheet : public QDialog
{
    Q_OBJECT

public:
    static constexpr int rowHeight = 64;

    ChooserSheet(const QString &title, const QString &heading, const QFont &font,
                 QWidget *parent = nullptr);

    // The rows; CURRENT (-1 for none) is marked as the one chosen now.
    void setRows(const QStringList &rows, int current = -1);
    void setEmptyText(const QString &text);

    // The row the sheet was closed with; -1 when it was closed with Close (or Escape).
    int chosenRow() const { return m_chosen; }
    QListWidget *list() const { return m_list; }
    QLabel *emptyLabel() const { return m_empty; }
    QPushButton *closeButton() const { return m_close; }

private:
    void choose(int row);

    QListWidget *m_list;
    QLabel *m_empty;
    QPushButton *m_close;
    int m_chosen = -1;
};
