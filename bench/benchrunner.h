#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTextStream>

// Runs every benchmark case in a process of its own, one after the other, and prints the
// figures in tables, each beside the anchor program's figure from the same run.
class BenchRunner
{
public:
    struct Options
    {
        bool quick = false;
        // Only what the figures measured from outside (bench_outside) leave out: the 20 MB
        // line, the output flood and Quit during a run.
        bool extrasOnly = false;
        int floodSeconds = 20;
        QString dataDir;
    };

    explicit BenchRunner(const Options &options);

    int run();

private:
    using Result = QMap<QString, QString>;
    struct ChildRun
    {
        QList<Result> results;
        bool ended = false; // on its own, before the time allowed ran out
        int exitCode = -1;
        qint64 quitAtNs = 0;
        qint64 endNs = 0;
    };

    ChildRun runChild(const QString &name, const QStringList &arguments, int timeoutMs);
    void notePlatform(const ChildRun &child);

    void listLoadTable();
    void keystrokeTable();
    void latencyTable();
    void quitTable();

    Options options;
    QTextStream out;
    QString platform;
};
