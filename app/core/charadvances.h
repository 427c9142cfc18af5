#pragma once

#include <QStringView>

#include <array>
#include <functional>

// Widths of single-line text in one font, summed from a table of per-character advances, so
// that measuring a line is one table lookup per character. The sum is never narrower than
// the text as drawn, provided the font does not kern (kerning can move a pair further apart
// than the two advances); a character outside Latin-1 makes its text be measured exactly.
class CharAdvances
{
public:
    // The exact width of a text in whole pixels, rounded up, as the font lays it out.
    using ExactWidth = std::function<int(QStringView)>;

    // Measures nothing: every width is 0.
    CharAdvances() = default;
    // LATIN1 are the advances of the Latin-1 characters in 1/64 pixels, rounded up; the
    // window measures them in its font (FontAdvances).
    CharAdvances(const std::array<quint32, 256> &latin1, ExactWidth exactWidth);

    // The advance of a Latin-1 character in 1/64 pixels, rounded up.
    quint32 latin1Advance(uchar c) const { return m_latin1[c]; }
    // Pixels, rounded up, from a sum of latin1Advance() values.
    static int pixels(quint64 units);
    // The exact width of any text, in whole pixels, rounded up.
    int exactWidth(QStringView text) const;
    // The width of any text, in whole pixels, rounded up.
    int width(QStringView text) const;

private:
    std::array<quint32, 256> m_latin1{};
    ExactWidth m_exactWidth;
};
