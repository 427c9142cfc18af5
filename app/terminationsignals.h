#pragma once

#include <QObject>

class QSocketNotifier;
class QWidget;

// The signals with which a device shell, a terminal or a user ends a program: hang-up,
// interrupt, quit and termination. Each one closes the window as Quit does: during a package
// operation the window asks to wait and stays open, and the program ends later, once the run
// is over; otherwise the program ends. The handler itself only notes the signal; the window is
// closed from the event loop.
class TerminationSignals : public QObject
{
    Q_OBJECT

public:
    // Handles the signals from now on for the given window; one object per program.
    explicit TerminationSignals(QWidget *window);
    ~TerminationSignals() override;

private:
    void takeSignal();

    QWidget *m_window;
    QSocketNotifier *m_notifier;
};
