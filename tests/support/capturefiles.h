#pragma once

#include "tooloutput.h"

#include <QByteArray>
#include <QList>
#include <QString>

// What a real package tool printed for one command, from the captures in tests/captures: its
// standard output, error stream and exit code. The captures name the sandbox they were made in
// "$ROOT" or "@ROOT@" and the feeds' folder "$W"; these are put in as given.
class CaptureFiles
{
public:
    // folder: "ipkg-0.99.163", "opkg-0.1.8", "opkg-0.4.4" or "opkg-openwrt"; name: the
    // capture's file name without its extension ("install-dependency", "more/cf-d-...").
    CaptureFiles(const QString &folder, const QString &name, const QString &root,
                 const QString &feeds = QStringLiteral("/feeds"));

    bool isValid() const { return m_valid; }
    QByteArray out;
    QByteArray err;
    int exitCode = 0;

    // The lines as the program reads them from a run.
    ToolOutput output() const;
    // One read of a stream as the classic tool's captures recorded it (".chunks"): when it
    // came, counted from the start, which stream, and its bytes, placeholders put in.
    struct Chunk
    {
        int atMs = 0;
        bool errorStream = false;
        QByteArray bytes;
    };
    // Empty where the capture recorded no reads (the opkg captures).
    QList<Chunk> chunks() const;
    // A tool body (Sandbox::writeTool()) that plays the reads at their recorded times, each
    // wait SCALE times as long, and ends with the recorded exit code; where no reads were
    // recorded, both streams at once. The reads' bytes are written under DIRECTORY (in the
    // sandbox), one file each.
    QByteArray replayBody(const QString &directory, int scale = 1) const;

    // The ".cmd" note of the packages installed after the command, as "name - version" lines
    // ("# installed after: a - 1;b - 2;"); empty when the capture has none.
    QStringList installedAfter() const;

    static QString directory();

private:
    QString m_base;
    bool m_valid = false;
    QString m_root;
    QString m_feeds;
};
