#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;
class RunProgress;

// What a run that changes something is doing, shown while it runs: a line that says the step,
// the count and the time ("Downloading libssl3 · 3 of 9 · 0:42"), and a bar below it that
// shows how far, or that something goes on where the count is not known. A screen reader
// hears the step as the bar's name and how far as its value.
class QVBoxLayout;
class RunSequence;

class RunProgressBar : public QWidget
{
    Q_OBJECT

public:
    explicit RunProgressBar(QWidget *parent = nullptr);
    // Placed in LAYOUT right above ABOVE, showing the progress of SEQUENCE's runs.
    static RunProgressBar *follow(const RunSequence &sequence, QVBoxLayout *layout, QWidget *above);

    // Shows PROGRESS while it runs, and hides once it has stopped.
    void showProgress(const RunProgress &progress);

    QString text() const;
    QProgressBar *bar() const { return m_bar; }

private:
    QLabel *m_label;
    QProgressBar *m_bar;
};
