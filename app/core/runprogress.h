#pragma once

#include "packageoperation.h"
#include "sourcefiles.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>

// How far a run that changes something has got, read from the tool's lines as they arrive:
// the step the tool is at and the package or source it names, counted against what the trial
// said the command would change (or, for an update, against the sources that are switched
// on), and how long the run has gone on. The time goes on counting while the tool is silent;
// changed() comes at every step and once a second. Every dialect's step lines are read:
// "Installing NAME (VERSION) to root..." or "... on root.", "Upgrading NAME ...", "Removing
// package NAME from root..." or "Removing NAME (VERSION) from root...", "Downloading URL" with
// or without a full stop, "Configuring NAME", and an update's "Updated ..." lines.
class RunProgress : public QObject
{
    Q_OBJECT

public:
    // Milliseconds from any fixed point.
    using Clock = std::function<qint64()>;

    explicit RunProgress(QObject *parent = nullptr);

    // An install, remove or upgrade whose trial named these PACKAGES (installed, upgraded or
    // removed, the chosen one among them); none when it named none. NAMED is what the user
    // chose, empty for an upgrade of everything.
    void startOperation(PackageOperation operation, const QString &named,
                        const QStringList &packages);
    // An update of the package lists of SOURCES; those switched on are fetched.
    void startUpdate(const QList<SourceFiles::Source> &sources);
    // The trial before a command, which changes nothing and has no count: its lines name the
    // steps of the real run, not steps of its own.
    void startTrial(PackageOperation operation, const QString &named);
    // The run's text as it arrives, in pieces that may end inside a line.
    void feed(const QString &text);
    // The run has ended: the time stops.
    void stop();

    bool isRunning() const { return m_running; }
    // "Downloading libssl3 · 3 of 9 · 0:42", "Updating testing · 2 of 3 sources · 1:05".
    QString text() const;
    // The same without the time, which changes only at a step: "Downloading libssl3 · 3 of 9".
    QString stepText() const;
    // Whether the count is known (the trial named the packages, or sources are switched on),
    // so that a bar can show how far; otherwise it shows that something goes on.
    bool isDeterminate() const { return m_counted && m_total > 0; }
    // Steps done of maximum(): the packages or sources finished.
    int value() const;
    int maximum() const { return m_total; }
    qint64 elapsed() const;

    // "0:07", "1:05", "1:02:03".
    static QString elapsedText(qint64 milliseconds);

    // The pane's first line of a run, in the program's own words: "Installing aria2 and 8 more
    // packages…", "Removing libc6…", "Upgrading 3 packages…". PACKAGES as for
    // startOperation().
    static QString operationHeading(PackageOperation operation, const QString &named,
                                    const QStringList &packages);
    static QString updateHeading();
    // The first line of the trial before a command: "Checking what installing aria2 would
    // change…".
    static QString trialHeading(PackageOperation operation, const QString &named);

    // Test-only: the clock that elapsed() reads (none restores the monotonic clock), and how
    // often changed() comes while nothing arrives (0 restores a second).
    static void setClockForTesting(Clock clock);
    static void setTickIntervalForTesting(int milliseconds);

signals:
    void changed();

private:
    enum class Step {
        Starting,
        Installing,
        Upgrading,
        Removing,
        Downloading,
        Configuring,
        Updating
    };

    void start();
    void readLine(const QString &line);
    // The place of NAME among the packages or sources met so far, counted from 1; a new one
    // is added.
    int ordinal(const QString &name);
    QString sourceOf(const QString &address) const;

    bool m_running = false;
    bool m_update = false;
    bool m_trial = false;
    PackageOperation m_operation = PackageOperation::Install;
    QString m_named;
    QStringList m_plan;
    QList<SourceFiles::Source> m_sources;
    int m_total = 0;
    bool m_counted = false;
    QStringList m_seen;
    Step m_step = Step::Starting;
    QString m_subject; // the package or source of the step
    int m_current = 0; // its ordinal
    int m_done = 0;
    QString m_open; // the start of a line that has not ended yet
    qint64 m_startedAt = 0;
    qint64 m_stoppedAfter = -1;
    QTimer m_tick;
};
