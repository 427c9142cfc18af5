#pragma once

#include "charadvances.h"

class QFont;

// The widths of text in a font, as the list measures its lines.
class FontAdvances
{
public:
    static CharAdvances of(const QFont &font);
};
