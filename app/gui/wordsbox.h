#pragma once

#include "boxwords.h"

class QMessageBox;
class QWidget;

// A modal message box built from the core's words, shown as plain text.
class WordsBox
{
public:
    // The caller owns the box.
    static QMessageBox *create(QWidget *parent, const BoxWords &words);
    // Shows the box and returns the index of the button chosen in words.buttons, or -1 when
    // the box had no buttons of its own or was closed without one.
    static int exec(QWidget *parent, const BoxWords &words);
};
