#include "morecommands.h"
#include "bottombarwidget.h"
#include "choosersheet.h"
#include "historysheet.h"
#include "longpresswatcher.h"
#include "packagelistview.h"
#include "runsequence.h"
#include "sectionbar.h"

#include <QDateTime>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

namespace {

using Command = RunSequence::Command;
// The float bar's item of the second set of commands, its entries by position, and the
// command of its closing.
const int moreItem = 20;
enum MoreEntry { SectionsEntry, HistoryEntry, PackageFileEntry, LibrariesEntry, CloseEntry };
const int moreClosed = moreItem + 10;

} // namespace

MoreCommands::MoreCommands(QWidget *window, RunSequence &sequence,
                           QuilletToolBar::BottomBarWidget *bar, PackageListView *list,
                           QVBoxLayout *layout, QPlainTextEdit *pane)
    : QObject(window), m_window(window), m_sequence(sequence), m_bar(bar), m_list(list)
{
    // Below the list modes, above the list it narrows: the two share the list's place in the
    // form's layout.
    m_sectionBar = new SectionBar(list->font(), list->parentWidget());
    const int listAt = layout->indexOf(list);
    layout->removeWidget(list);
    auto *listColumn = new QVBoxLayout;
    listColumn->setObjectName(QStringLiteral("verticalLayout_list"));
    listColumn->setSpacing(layout->spacing());
    listColumn->addWidget(m_sectionBar);
    listColumn->addWidget(list, 1);
    layout->insertLayout(listAt, listColumn);
    connect(m_sectionBar, &SectionBar::sectionTapped, this, &MoreCommands::openSections);
    connect(m_sectionBar, &SectionBar::librariesTapped, this, &MoreCommands::toggleLibraries);
    connect(&sequence, &RunSequence::sectionsChanged, this, &MoreCommands::showSectionBar);
    // Once the tool has told the sections, the chooser that asked for them opens.
    connect(&sequence, &RunSequence::sectionsRead, this,
            [this] { QTimer::singleShot(0, this, &MoreCommands::showSectionChooser); });
    showSectionBar();

    // Holding any of the five buttons opens the second set of commands. Its item holds no
    // captions of its own: its words go to the float bar's entries alone (openMoreCommands()),
    // so that the five buttons' one caption size is not made to fit them.
    bar->addFloatBar(moreItem, {});
    connect(bar, &QuilletToolBar::BottomBarWidget::captionHeld, this,
            &MoreCommands::openMoreCommands);
    // Each by a key too; the history also by holding the pen on the output pane, whose words
    // it keeps.
    connect(new QShortcut(Qt::Key_F7, window), &QShortcut::activated, this,
            &MoreCommands::openHistory);
    connect(new QShortcut(Qt::Key_F8, window), &QShortcut::activated, this,
            &MoreCommands::openSections);
    connect(new QShortcut(Qt::Key_F10, window), &QShortcut::activated, this,
            &MoreCommands::openPackageFiles);
    connect(new QShortcut(Qt::Key_Menu, window), &QShortcut::activated, this,
            &MoreCommands::openMoreCommands);
    connect(new LongPressWatcher(pane), &LongPressWatcher::longPressed, this,
            &MoreCommands::openHistory);
}

bool MoreCommands::takeCommand(int command)
{
    if (command == moreClosed)
        return true;
    if (command < moreItem || command > moreItem + CloseEntry)
        return false;
    // Carried out once the float bar's own tap is over.
    QTimer::singleShot(0, this, [this, command] { carryOut(command - moreItem); });
    return true;
}

void MoreCommands::openMoreCommands()
{
    const RunSequence::Controls controls = m_sequence.controls();
    const bool packages = m_sequence.mode() != RunSequence::Mode::Sources;
    const SectionFilter &sections = m_sequence.sections();
    m_bar->setEnable(SectionsEntry, controls.modes && packages, moreItem);
    m_bar->setEnable(HistoryEntry, true, moreItem);
    m_bar->setEnable(PackageFileEntry, controls.commands[Command::Install], moreItem);
    m_bar->setEnable(LibrariesEntry, controls.modes && packages && sections.hiddenLibraries() > 0,
                     moreItem);
    m_bar->showFloatBar(moreItem);
    const QStringList entries{
        QObject::tr("Sections"), QObject::tr("History"), QObject::tr("Package\nFile\u2026"),
        sections.librariesShown() ? QObject::tr("Hide\nLibraries") : QObject::tr("Show\nLibraries"),
        QObject::tr("Close")};
    for (int entry = SectionsEntry; entry <= CloseEntry; ++entry)
        m_bar->setString(entry, entries.at(entry), moreItem);
}

void MoreCommands::carryOut(int entry)
{
    if (!m_window->isVisible())
        return;
    switch (entry) {
    case SectionsEntry:
        openSections();
        break;
    case HistoryEntry:
        openHistory();
        break;
    case PackageFileEntry:
        openPackageFiles();
        break;
    case LibrariesEntry:
        toggleLibraries();
        break;
    default:
        break;
    }
}

void MoreCommands::openSections()
{
    if (!m_sequence.controls().modes || m_sequence.mode() == RunSequence::Mode::Sources ||
        !m_window->isVisible())
        return;
    // A tool that keeps no lists of its own tells the sections first.
    if (m_sequence.sectionsNeedTool()) {
        m_sequence.readSectionsFromTool();
        return;
    }
    showSectionChooser();
}

void MoreCommands::showSectionChooser()
{
    const QList<SectionFilter::Entry> entries = m_sequence.sections().entries();
    QStringList rows;
    int current = 0;
    const SectionFilter::Entry chosen = m_sequence.sections().chosenEntry();
    for (const SectionFilter::Entry &entry : entries) {
        if (entry.all == chosen.all && entry.section == chosen.section)
            current = int(rows.size());
        rows << entry.text();
    }
    ChooserSheet sheet(QObject::tr("Sections"), QObject::tr("Show the packages of one section:"),
                       m_list->font(), m_window);
    sheet.setRows(rows, current);
    if (sheet.exec() == QDialog::Accepted && sheet.chosenRow() >= 0 && m_window->isVisible() &&
        m_sequence.controls().modes)
        m_sequence.chooseSection(entries.at(sheet.chosenRow()));
}

void MoreCommands::openHistory()
{
    if (!m_window->isVisible())
        return;
    HistorySheet sheet(m_sequence.history(), QDateTime::currentDateTime(), m_list->font(),
                       m_window);
    sheet.exec();
}

void MoreCommands::openPackageFiles()
{
    if (!m_sequence.controls().commands[Command::Install] || !m_window->isVisible())
        return;
    const QList<PackageFile> files = RunSequence::packageFiles();
    QStringList rows;
    for (const PackageFile &file : files)
        rows << file.rowText();
    ChooserSheet sheet(QObject::tr("Install a package file\u2026"),
                       QObject::tr("Package files on the memory card and in your home folder:"),
                       m_list->font(), m_window);
    sheet.setRows(rows);
    sheet.setEmptyText(
        QObject::tr("No package files (.ipk) were found on the memory card (/media, /mnt) "
                    "or in your home folder, nor in their folders one level down."));
    if (sheet.exec() == QDialog::Accepted && sheet.chosenRow() >= 0 && m_window->isVisible())
        m_sequence.installFile(files.at(sheet.chosenRow()).path());
}

void MoreCommands::toggleLibraries()
{
    if (!m_sequence.controls().modes)
        return;
    m_sequence.setLibrariesShown(!m_sequence.sections().librariesShown());
}

void MoreCommands::showSectionBar()
{
    // The line stays in its place while packages are listed, so that the list does not move
    // as it loads.
    if (m_sequence.mode() == RunSequence::Mode::Sources) {
        m_sectionBar->setTexts(QString(), QString());
        return;
    }
    const SectionFilter &sections = m_sequence.sections();
    const SectionFilter::Entry chosen = sections.chosenEntry();
    m_sectionBar->setTexts(chosen.all ? chosen.text()
                                      : QObject::tr("Section: %1").arg(chosen.text()),
                           sections.librariesText());
    m_sectionBar->setEnabled(m_sequence.controls().modes);
}
