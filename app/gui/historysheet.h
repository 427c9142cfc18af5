#pragma once

#include "historyrecord.h"

#include <QDateTime>
#include <QDialog>
#include <QList>

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;

// The history of commands on the device, the newest first, one pen-sized row each ("12 Dec
// 14:02 · Installed aria2 and 8 more · Completed"). A tap on a row shows that command whole:
// what it was, with which tool, the words of its outcome and the output pane's text as it
// was, scrollable; Back returns to the rows. Everything shows as plain text, as the records
// read: nothing in a record is markup or a command.
class HistorySheet : public QDialog
{
    Q_OBJECT

public:
    HistorySheet(const QList<HistoryRecord> &records, const QDateTime &now, const QFont &font,
                 QWidget *parent = nullptr);

    QListWidget *list() const { return m_list; }
    // The record shown, -1 while the rows are.
    int shownRecord() const { return m_shown; }
    QLabel *recordHeading() const { return m_heading; }
    QLabel *recordWords() const { return m_words; }
    QPlainTextEdit *recordOutput() const { return m_output; }
    QPushButton *backButton() const { return m_back; }
    QPushButton *closeButton() const { return m_close; }

    void showRecord(int row);
    void showRows();

private:
    QList<HistoryRecord> m_records;
    QDateTime m_now;
    QStackedWidget *m_pages;
    QListWidget *m_list;
    QLabel *m_empty;
    QLabel *m_heading;
    QLabel *m_words;
    QPlainTextEdit *m_output;
    QPushButton *m_back;
    QPushButton *m_close;
    int m_shown = -1;
};
