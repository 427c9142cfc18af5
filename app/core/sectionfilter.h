#pragma once

#include "packagelines.h"
#include "sectionindex.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <memory>

class PackageMarks;

// Narrows a package list to one section, and keeps the libraries out of the list of all
// packages: the sections "libs" and "libdevel", which a person rarely installs by hand, are
// hidden there unless one of them is chosen, the package is installed, the search text is the
// start of its name, or the user has asked to see them. It works on the rows that the search
// found (PackageFilter) and knows each line's section from the index; the choice of a section
// stays across lists for as long as a list has that section.
class SectionFilter
{
public:
    enum class View { All, Installed };

    // One row of the chooser: a section and how many packages of the list are in it, or
    // every section.
    struct Entry
    {
        bool all = false;
        QString section; // as the lists name it; empty for packages without one
        int count = 0;
        QString text() const; // "Games (12)", "All sections (399)"
        bool operator==(const Entry &other) const
        {
            return all == other.all && section == other.section && count == other.count;
        }
    };

    // The sections known, read from the tool's files.
    void setIndex(const SectionIndex &index);
    // The list in view; MARKS (which must outlive the filter) say which packages are
    // installed.
    void setLines(std::shared_ptr<const PackageLines> lines, View view, const PackageMarks *marks);
    // The installed packages have been read again; true when that changes which libraries
    // are left out.
    bool installedChanged();

    // "All sections" first, then each section of the list with its count, by their words.
    QList<Entry> entries() const;
    void choose(const Entry &entry);
    void chooseAll();
    bool allChosen() const { return m_chosenAll; }
    QString chosenSection() const { return m_chosen; }
    // The chosen entry, with its count in the list in view.
    Entry chosenEntry() const;

    void setLibrariesShown(bool on) { m_librariesShown = on; }
    bool librariesShown() const { return m_librariesShown; }

    // Whether narrow() can leave out any row of the list in view.
    bool narrows() const;
    // The rows of ROWS (the lines that hold TEXT, in order) that are shown. The widest of
    // them is found as PackageFilter finds it among its rows: WIDEST and WIDESTWIDTH hold the
    // search's own on entry, and the narrowed list's on return.
    QList<int> narrow(const QList<int> &rows, const QString &text, int *widest, int *widestWidth);
    // The libraries that the last narrow() left out, or would have left out with the
    // libraries shown; the line that says so (empty when there are none).
    int hiddenLibraries() const { return m_hidden; }
    QString librariesText() const;
    // What an empty list says after the last narrow() for the search TEXT: that the section
    // or the hidden libraries left nothing, or OTHERWISE when neither did.
    QString emptyText(const QString &text, const QString &otherwise) const;

private:
    void classify();
    bool hasHideable() const;
    int sectionNumber(const QString &section);

    QHash<QByteArray, int> m_byName; // package name (UTF-8) to section number
    QStringList m_sections;          // by number; 0 is "no section"
    std::shared_ptr<const PackageLines> m_lines;
    View m_view = View::All;
    const PackageMarks *m_marks = nullptr;
    QList<int> m_rowSection;   // each line's section number
    QList<int> m_libraryRows;  // the lines of the libraries' sections
    QList<bool> m_rowHideable; // each line that is a library not installed, in the list of all
    QList<int> m_counts;       // lines per section number
    bool m_chosenAll = true;
    QString m_chosen;
    bool m_librariesShown = false;
    int m_hidden = 0;
};
