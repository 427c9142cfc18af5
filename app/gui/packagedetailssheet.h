#pragma once

#include "packagedetails.h"
#include "packagemarks.h"

#include <QDialog>
#include <QMap>

class QPushButton;

// A package's details for reading before a command: its versions, sizes, section,
// dependencies and whole description, scrollable, in the font of the window's lists, laid out
// as a page: the description in paragraphs, and lines that break between names, never inside
// one (a name, a version or a dependency with its limit stays on one line); below
// them the commands that fit the package (Install for one that is not installed; Remove, and
// Upgrade when a newer version waits, for an installed one) and Close, each button at least
// the size of a toolbar face. The sheet says which command was chosen; it runs none itself.
class PackageDetailsSheet : public QDialog
{
    Q_OBJECT

public:
    // Close is QDialog::Rejected, so that Escape and the window's close button choose it.
    enum class Choice { Close = QDialog::Rejected, Install, Remove, Upgrade };
    Q_ENUM(Choice)

    // STATE is the package's mark in the lists, which the tool's own upgrade check may have
    // decided; pass details.state() where there is none.
    PackageDetailsSheet(const PackageDetails &details, PackageMarks::State state, const QFont &font,
                        QWidget *parent = nullptr);

    // The choice the sheet was closed with; Close until then. exec() returns it as an int.
    Choice choice() const { return m_choice; }
    // The button of a choice; nullptr when the sheet does not offer it.
    QPushButton *button(Choice choice) const { return m_buttons.value(choice); }

    // Only a choice the sheet offers can be its result; anything else is Close.
    void done(int result) override;

private:
    void addButton(Choice choice, const QString &text, const QString &objectName);

    Choice m_choice = Choice::Close;
    QMap<Choice, QPushButton *> m_buttons;
    class QHBoxLayout *m_buttonRow = nullptr;
};
