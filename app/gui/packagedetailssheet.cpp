/*
 * Builds a dialog page from one package's details and turns the button pressed into the dialog's
 * result. The constructor fills a scrolled page, then adds the buttons that fit the package's
 * state through addButton(), which records each in m_buttons. Whatever closes the dialog through
 * done() is checked against that map, so the recorded choice and the result code agree. The button
 * row has to exist before the first addButton() call.
 */
#include "packagedetailssheet.h"
#include "sheetgeometry.h"

#include "messageboxstyler.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Texts from the tool are shown as they are, never read as markup.
QLabel *plainLabel(const QString &text, const QString &objectName, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

} // namespace

PackageDetailsSheet::PackageDetailsSheet(const PackageDetails &details, PackageMarks::State state,
                                         const QFont &font, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("PackageDetailsSheet"));
    setWindowTitle(details.name());
    setFont(font);
    SheetGeometry::fitTo(this, parent);

    auto *layout = new QVBoxLayout(this);
    auto *scrollArea = new QScrollArea(this);
    scrollArea->setObjectName(QStringLiteral("scrollArea_details"));
    scrollArea->setWidgetResizable(true);
    // Lines break only between words and between names; a name wider than the sheet, which
    // no line may break, can still be scrolled into view.
    scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scrollArea->setFrameShape(QFrame::NoFrame);
    auto *page = new QWidget(scrollArea);
    auto *pageLayout = new QVBoxLayout(page);

    QLabel *heading =
        plainLabel(PackageDetails::keptWhole(details.name()), QStringLiteral("label_name"), page);
    QFont headingFont = font;
    headingFont.setBold(true);
    heading->setFont(headingFont);
    pageLayout->addWidget(heading);

    if (!details.isKnown()) {
        pageLayout->addWidget(
            plainLabel(QStringLiteral("The package tool knows no package of this name."),
                       QStringLiteral("label_unknown"), page));
    } else {
        auto *form = new QFormLayout;
        // A value too wide to stand beside its label moves to the line below it, which leaves long
        // dependency lists the full width.
        form->setRowWrapPolicy(QFormLayout::WrapLongRows);
        // An empty value leaves out its whole row, label included. The installed version and the
        // dependencies therefore pass words of their own when they are empty, and their rows stay.
        const auto addRow = [&](const QString &label, const QString &value, const QString &name) {
            if (!value.isEmpty())
                form->addRow(label, plainLabel(value, name, page));
        };
        addRow(QStringLiteral("Available version:"),
               PackageDetails::keptWhole(details.availableVersion()),
               QStringLiteral("label_availableVersion"));
        addRow(QStringLiteral("Installed version:"),
               details.installedVersion().isEmpty()
                   ? QStringLiteral("not installed")
                   : PackageDetails::keptWhole(details.installedVersion()),
               QStringLiteral("label_installedVersion"));
        addRow(QStringLiteral("Download size:"), details.downloadSizeText(),
               QStringLiteral("label_downloadSize"));
        addRow(QStringLiteral("Installed size:"), details.installedSizeText(),
               QStringLiteral("label_installedSize"));
        addRow(QStringLiteral("Section:"), details.section(), QStringLiteral("label_section"));
        addRow(QStringLiteral("Depends on:"),
               details.dependencies().isEmpty() ? QStringLiteral("nothing else")
                                                : details.dependenciesText(),
               QStringLiteral("label_dependencies"));
        pageLayout->addLayout(form);
        if (!details.description().isEmpty()) {
            pageLayout->addSpacing(form->verticalSpacing() * 3);
            pageLayout->addWidget(
                plainLabel(details.description(), QStringLiteral("label_description"), page));
        }
    }
    // Takes up the height left over on a short page, so that the rows stay together at the top.
    pageLayout->addStretch(1);
    // Set once the page has its layout, as QScrollArea asks; the scroll area owns the page from
    // here on.
    scrollArea->setWidget(page);
    layout->addWidget(scrollArea, 1);

    m_buttonRow = new QHBoxLayout;
    // The stretch comes first, so the buttons added after it gather at the trailing edge in the
    // order of the calls.
    m_buttonRow->addStretch(1);
    layout->addLayout(m_buttonRow);
    // An unknown package gets no command whatever STATE says, only Close.
    if (details.isKnown()) {
        switch (state) {
        case PackageMarks::State::NotInstalled:
            addButton(Choice::Install, QStringLiteral("Install"),
                      QStringLiteral("pushButton_install"));
            break;
        case PackageMarks::State::UpgradeAvailable:
            addButton(Choice::Upgrade, QStringLiteral("Upgrade"),
                      QStringLiteral("pushButton_upgrade"));
            // A package with a newer version is also an installed one, so it goes on to get
            // Remove: its row reads Upgrade, Remove, Close.
            Q_FALLTHROUGH();
        case PackageMarks::State::Installed:
            addButton(Choice::Remove, QStringLiteral("Remove"),
                      QStringLiteral("pushButton_remove"));
            break;
        }
    }
    addButton(Choice::Close, QStringLiteral("Close"), QStringLiteral("pushButton_close"));
    // Reading is what the sheet is for: Enter closes it rather than starting a command.
    m_buttons.value(Choice::Close)->setDefault(true);
}

void PackageDetailsSheet::addButton(Choice choice, const QString &text, const QString &objectName)
{
    auto *button = new QPushButton(text, this);
    button->setObjectName(objectName);
    button->setMinimumSize(button->minimumSize().expandedTo(MessageBoxStyler::minimumButtonSize));
    // In a dialog a push button is auto-default unless told otherwise, and would take over Enter
    // when it gets the focus. With this off, Close stays the default even while Install has the
    // focus.
    button->setAutoDefault(false);
    m_buttonRow->addWidget(button);
    // The entry is what lets done() accept this choice; a button left out of the map would close
    // the sheet as Close.
    m_buttons.insert(choice, button);
    connect(button, &QPushButton::clicked, this, [this, choice] { done(int(choice)); });
}

// The result is one of the Choice numbers: Close 0, Install 1, Remove 2, Upgrade 3. For a package
// that is not installed, done(3) finds no Upgrade button and ends as 0, while done(1) stays
// Install. QDialog::Accepted is also 1, so accept() means Install where that button exists and
// Close elsewhere.
void PackageDetailsSheet::done(int result)
{
    const auto choice = static_cast<Choice>(result);
    m_choice = m_buttons.contains(choice) ? choice : Choice::Close;
    QDialog::done(int(m_choice));
}
