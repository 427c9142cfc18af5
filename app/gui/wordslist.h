#pragma once

#include "boxwords.h"

#include <QListWidget>

// The list part of a box built from words (WordsBox): each section's heading, then its items,
// one a line that never wraps, so that a name or a version is never broken. It is as tall as
// its lines up to linesShown and scrolls beyond, measured in the font the box is shown in (set
// just before it is shown); and wide enough that the box, which takes the width its parts
// need, is boxWidth wide.
class WordsList : public QListWidget
{
    Q_OBJECT

public:
    static constexpr int boxWidth = 600;
    static constexpr int linesShown = 8;

    // BOX is the message box whose grid the list goes into.
    WordsList(const QList<BoxWords::ListSection> &sections, QWidget *box);

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override { return minimumSizeHint(); }

private:
    // What the box puts beside its text column: its margins, and the columns left of it (the
    // icon's, the indent), each with its spacing.
    int besideText() const;
};
