#pragma once

#include "editor/graphics/motion/badgetext.h"

#include <QColor>

namespace editor {

// The style of one London frame: the badge settings plus how the pieces come in.
struct LondonStyle : BadgeStyle
{
    int motion = 0; // 0 pop, 1 drop, 2 scatter, 3 morph, 4 rock
};

// The defaults, the look's preset, then the style words of the second line.
LondonStyle londonStyle(int look, const QColor &colour, const QString &styleWords);

} // namespace editor
