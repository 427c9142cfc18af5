/*
 * Asks and reports through modal message boxes that block until they are closed. Their texts are
 * shared constants, and failureText builds the failure message apart from the box that shows it.
 */
#include "sourceswitchbox.h"

#include <QMessageBox>
#include <QPushButton>

const QString SourceSwitchBox::questionTitle = QStringLiteral("Sources Changed");
const QString SourceSwitchBox::questionText = QStringLiteral("Update the package lists now?");
const QString SourceSwitchBox::updateButton = QStringLiteral("Update");
const QString SourceSwitchBox::laterButton = QStringLiteral("Later");
const QString SourceSwitchBox::failureTitle = QStringLiteral("Source Not Changed");

bool SourceSwitchBox::askToUpdate(QWidget *parent)
{
    QMessageBox box(QMessageBox::Question, questionTitle, questionText, QMessageBox::NoButton,
                    parent);
    QPushButton *update = box.addButton(updateButton, QMessageBox::AcceptRole);
    QPushButton *later = box.addButton(laterButton, QMessageBox::RejectRole);
    // The lists are what the change is for; leaving them for later is the way out.
    box.setDefaultButton(update);
    box.setEscapeButton(later);
    box.exec();
    // Escape and the window's close button report Later as clicked, so they return false too.
    return box.clickedButton() == update;
}

void SourceSwitchBox::showFailure(QWidget *parent, const QString &file, const QString &reason)
{
    QMessageBox::critical(parent, failureTitle, failureText(file, reason), QMessageBox::Ok,
                          QMessageBox::NoButton);
}

QString SourceSwitchBox::failureText(const QString &file, const QString &reason)
{
    // Both values go in with one call: a %1 or %2 inside the file name or the reason is then left
    // as it is, where chained calls would replace it.
    return QStringLiteral("The source could not be switched in %1:\n%2\n"
                          "The list shows the file as it is.")
        .arg(file, reason);
}
