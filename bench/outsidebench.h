#pragma once

#include "xscreen.h"

#include <QMap>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <vector>

// The benchmark as a user's machine sees the programs: Crateman (crateman-sandbox on a sandbox
// tree) and the minimal Qt program (bench_anchor) each started as a process of its own on the
// X display that this one runs on, measured from outside only: the list seen on the screen
// (pixel rows of text in the list's part of the screen), keys and taps sent through the X
// server, peak memory from /proc, and the event loop timed by messages on the device channel.
// Each figure is the median of interleaved runs, printed beside the minimal program's.
class OutsideBench
{
public:
    struct Options
    {
        bool quick = false;
        QString dataDir;
        QString program; // crateman-sandbox
        QString anchor;  // bench_anchor
        QString client;  // bench_a11yclient
    };

    explicit OutsideBench(const Options &options);
    int run();

    enum class Who { Classic, Unrecognised, Anchor, AnchorHiding };

private:
    struct Layout
    {
        QRect list;   // the list's rows, on the screen
        QPoint clear; // the Clear button
    };
    // What the search steps type: each changes the rows at the top of the list.
    struct Typing
    {
        QString first;
        QString second;
    };
    struct Outcome
    {
        bool filled = false;
        double loadMs = 0;
        qint64 peakKb = -1;
        std::vector<double> probes;
        QMap<QString, double> steps; // ms; absent when the list never changed
    };

    bool findLayouts();
    Typing chooseTyping(const QString &listing) const;
    Outcome runOnce(Who who, int lines, bool keys, bool probes, bool accessible);

    void loadTable();
    void latencyTable();

    Options options;
    QTextStream out;
    XScreen screen;
    Layout cratemanLayout;
    Layout anchorLayout;
    QMap<int, Typing> typing; // by lines
};
