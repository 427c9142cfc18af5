#pragma once

#include <QObject>

class QSocketNotifier;

// The signals with which a device shell, a terminal or a user ends a program: hang-up,
// interrupt, quit and termination. Each one is told by received(), from the event loop: the
// handler itself only notes the signal. The window takes it as Quit.
class TerminationSignals : public QObject
{
    Q_OBJECT

public:
    // Handles the signals from now on; one object per program.
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

signals:
    void received();

private:
    void takeSignal();

    QSocketNotifier *m_notifier;
};
