#pragma once

#include <QObject>
#include <QStringList>
#include <QTimer>

// Answers every modal message box that opens, as a user would tap Ok, and notes its title, so
// that a case goes on past the program's reports and can say what they were.
class BoxDismisser : public QObject
{
    Q_OBJECT

public:
    BoxDismisser();

    const QStringList &titles() const { return seen; }

private:
    void answerOpenBox();

    QTimer poll;
    QStringList seen;
};
