#pragma once

#include "boxwords.h"
#include "wordslist.h"

class QMessageBox;
class QWidget;

// A modal message box built from the core's words, shown as plain text. The words' list is
// shown below the text in a part of its own that scrolls, each item on one line that never
// wraps, and a box with a list is at least listedBoxWidth wide.
class WordsBox
{
public:
    static constexpr int listedBoxWidth = WordsList::boxWidth;
    // The list shows this many lines at once; more scroll.
    static constexpr int listLinesShown = WordsList::linesShown;

    // The caller owns the box.
    static QMessageBox *create(QWidget *parent, const BoxWords &words);
    // Shows the box and returns the index of the button chosen in words.buttons, or -1 when
    // the box had no buttons of its own or was closed without one.
    static int exec(QWidget *parent, const BoxWords &words);
};
