#pragma once

#include <QString>

class QWidget;

// What the user is told once a ticked source entry has been switched in its file: the
// question whether to update the package lists now, or why the file could not be written.
class SourceSwitchBox
{
public:
    static const QString questionTitle;
    static const QString questionText;
    static const QString updateButton;
    static const QString laterButton;
    static const QString failureTitle;

    // "Sources Changed": true when the user chose Update, false for Later.
    static bool askToUpdate(QWidget *parent);
    // A critical box that names the file and says why it was not changed.
    static void showFailure(QWidget *parent, const QString &file, const QString &reason);
    static QString failureText(const QString &file, const QString &reason);
};
