#pragma once

#include <QByteArrayView>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>

// The section of each package (the Section field of its stanza: "games", "net", "libs"), read
// from the files in which the tool keeps what it knows of packages: the package index of each
// source, and the status file of the installed packages. Where a tool keeps no such files,
// the stanzas of its `info` output serve as well. Everything read is data: a section is kept
// as a short line of printable text, whatever bytes a file held.
class SectionIndex
{
public:
    // The longest section kept, in characters; a longer one is cut.
    static constexpr int longestSection = 40;
    // The most that is read of one file: far more than the largest package index.
    static constexpr qint64 longestFile = 64 * 1024 * 1024;

    // Reads every file of FILES that is there; the first file to name a package decides its
    // section.
    void readFiles(const QStringList &files);
    // The same from text of stanzas: a file's bytes, or the lines of `info`.
    void addStanzas(QByteArrayView text);
    void addStanzaLines(const QStringList &lines);

    bool isEmpty() const { return m_sections.isEmpty(); }
    int size() const { return int(m_sections.size()); }
    // The package's section as the files name it, lower case; empty when none does.
    QString section(QStringView name) const { return m_sections.value(name.toString()); }
    QHash<QString, QString> sections() const { return m_sections; }

    // Whether the files read last have changed since (another list, another time), so that
    // they are read again only when they have.
    bool isCurrent(const QStringList &files) const;

    // The words for a section in a chooser: "Games" for "games", "Network" for "net"; a
    // section without words of its own is shown with its first letter in capitals, and no
    // section at all as "Other".
    static QString words(const QString &section);
    // The libraries, which a person rarely installs by hand.
    static bool isLibrary(const QString &section);

private:
    struct Stamp
    {
        QString file;
        qint64 size = -1;
        QDateTime modified;
        bool operator==(const Stamp &other) const
        {
            return file == other.file && size == other.size && modified == other.modified;
        }
    };
    static QList<Stamp> stamps(const QStringList &files);
    void take(const QString &name, const QString &section);

    QHash<QString, QString> m_sections;
    QList<Stamp> m_read;
};
