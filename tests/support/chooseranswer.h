#pragma once

#include <QString>
#include <QStringList>

class AppFixture;

// What the next pen-sized chooser of the window showed, once answerChooser() has answered it.
struct ChooserSeen
{
    bool seen = false;
    QString title;
    QStringList rows;
    int current = -1;
    // The text shown in place of rows, when there are none.
    QString empty;
    int rowHeight = 0;
};

// Answers the next chooser by tapping the row that reads ROW, or else the first that begins
// with it; Close when there is none. Any other dialog met before it is rejected.
void answerChooser(AppFixture &app, ChooserSeen &seen, const QString &row);
