#pragma once

#include "charadvances.h"
#include "packagelines.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

// Finds the package lines that hold a search text anywhere, ignoring case, exactly as
// QString::indexOf(text, 0, Qt::CaseInsensitive) does, and knows the widest of them in the
// font they are shown in. It runs on every keystroke over every line, so it searches the
// lines' text itself (PackageLines) in one pass, a block at a time folded into a small buffer
// of its own, and looks for a text that extends the one before it only among the lines that
// matched that one. Only the lines that are not plain ASCII are decoded, and of those only
// where folding could make a byte match that is none (or miss one). It answers with line
// numbers, which the list shows by; nothing of a line is copied.
class PackageFilter
{
public:
    // How lines set from now on are measured: in the font they are shown in.
    void setAdvances(const CharAdvances &advances);
    const CharAdvances &advances() const { return m_advances; }

    void setLines(std::shared_ptr<const PackageLines> lines);
    // Makes the lines from whole lines of text, in the font.
    void setLines(const QStringList &lines);
    const std::shared_ptr<const PackageLines> &lines() const { return m_lines; }

    // The numbers of the lines that hold `text`, in order.
    QList<int> matchingRows(const QString &text);
    // The same as the lines' texts.
    QStringList matching(const QString &text);

    // Of the lines that matchingRows() last returned: the position of the widest among them,
    // -1 when there are none, and its width in pixels, never narrower than the line is drawn.
    int widestMatch() const { return m_widestMatch; }
    int widestMatchWidth() const { return m_widestMatchWidth; }

private:
    // A search text, folded as the comparison folds it.
    struct Wanted
    {
        QString text;
        // Its fold in ASCII, when it folds to ASCII and holds no line end or zero: a plain
        // line then holds it where its lowered bytes do. Empty otherwise.
        QByteArray ascii;
        // Whether a line with bytes beyond ASCII holds it exactly where its lowered bytes do:
        // no character beyond ASCII folds to one of its characters.
        bool bytesTellBeyondAscii = false;
    };
    static Wanted wantedOf(const QString &text);
    QList<int> find(const Wanted &wanted, bool narrowing) const;
    // Whether a line with these flags is told by its lowered bytes.
    static bool bytesTell(const Wanted &wanted, quint8 flags);
    bool decodedHolds(int row, const Wanted &wanted) const;

    CharAdvances m_advances;
    std::shared_ptr<const PackageLines> m_lines = std::make_shared<PackageLines>();

    // Every line's number, made once for the lines: the empty text shows them all on every
    // Clear, without a list made each time.
    QList<int> m_allRows;
    QString m_lastText; // folded; the rows below are its matches
    QList<int> m_lastRows;
    int m_widestMatch = -1;
    int m_widestMatchWidth = 0;
};
