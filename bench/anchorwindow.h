#pragma once

#include <QByteArray>
#include <QProcess>
#include <QStringList>
#include <QWidget>

class QLineEdit;
class QListWidget;
class QPushButton;

// The least that a Qt program does to show a package tool's list, the anchor beside which the
// program's figures stand: it runs the tool through QProcess, appends its output to one byte
// buffer (kept up to a cap, read and dropped past it), and when the tool ends splits the
// buffer into lines up to the completion line and fills a shown list widget of uniform rows in
// one go. Typing filters with a bare case-insensitive scan and refills the list, or, made so,
// hides the rows that do not match; F1 closes it.
class AnchorWindow : public QWidget
{
    Q_OBJECT

public:
    static constexpr qsizetype bufferCap = 64 * 1024 * 1024;

    AnchorWindow(const QString &tool, bool hidesRows);
    ~AnchorWindow() override;

    void start();
    int loadsDone() const { return loads; }

    QListWidget *list() const { return listWidget; }
    QLineEdit *search() const { return searchEdit; }
    QPushButton *clearButton() const { return clear; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void readOutput();
    void toolFinished();
    void filter(const QString &text);

    QString toolPath;
    bool hidesRows;
    QProcess process;
    QByteArray output;
    QStringList lines;
    int loads = 0;
    QLineEdit *searchEdit;
    QPushButton *clear;
    QListWidget *listWidget;
};
