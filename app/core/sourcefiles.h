#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The package sources that the package tool uses, read from its source configuration files,
// and the switch that comments a source line out or back in.
//
// A source line is one whose first word, after any "#" and white space, is "src" or "src/gz",
// followed by a name and a URL; it is switched on unless it begins with "#". Every other
// line, comments that mention "src" included, is no source. Files are UTF-8 text with LF or
// CRLF line ends; a zero byte ends the text of its line.
class SourceFiles
{
public:
    // At most this much of a file is read; a longer file shows the sources of its first
    // 64 KiB, each marked so.
    static constexpr qint64 readCap = 64 * 1024;
    static const QString cutMark;
    // Why a file whose modes grant no write is not switched.
    static const QString readOnlyReason;

    struct Source
    {
        QString file;         // the path it was read from
        int line = 0;         // its line in the file, counted from 0
        QByteArray bytes;     // the line as the file holds it, without its LF
        QString text;         // the line after "src", e.g. "/gz main http://feed/main"
        bool enabled = false; // the line is not commented out
        bool fileCut = false; // the file is longer than readCap

        // What the list shows: the text, with cutMark when the file was cut.
        QString entryText() const;
        // The source's name and the address of its feed ("crateman", "http://feed/main").
        QString name() const;
        QString url() const;
        // Whether an address that the tool fetched (its package list) is this source's.
        bool holds(const QString &address) const;
    };

    // The files to read, in the order that their sources are listed.
    explicit SourceFiles(const QStringList &paths) : m_paths(paths) {}

    // Every source line of every file that can be read; a file that cannot be opened adds
    // nothing.
    QList<Source> read() const;

    // The source lines of one file's bytes (at most readCap + 1 of them, as read() reads).
    static QList<Source> parse(const QString &file, const QByteArray &bytes);

    // The sources whose entry text (Source::entryText(), what the list shows) holds TEXT
    // anywhere, ignoring case, in their order: the search of the sources, as the package
    // lines are searched. An empty text keeps them all.
    static QList<Source> matching(const QList<Source> &sources, const QString &text);

    // Comments the source line out ("#" added at its start) or in (every "#" and white space
    // before "src" removed). The file is written whole to a temporary file in its directory,
    // which then replaces it; every other byte, the line ends and the file's permissions stay
    // as they were. A line already in the wanted state is left alone. A file whose modes grant
    // no write to anyone is never written, not even by root, who could: it is refused before
    // anything else with readOnlyReason. On failure nothing has changed, false is returned
    // and *reason says why (for example "Read-only file system").
    static bool setEnabled(const Source &source, bool enabled, QString *reason);

private:
    QStringList m_paths;
};
