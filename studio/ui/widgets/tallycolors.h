#pragma once

#include "common/look.h"

#include <QColor>

// Colours the tally surfaces (thumbnails, scene keys, rundown rows) share.
// Look colours are read at paint time; before a look is applied they are
// the dark look's values.
namespace tally {

inline const QColor kRed(232, 32, 46);
inline const QColor kGreen(20, 200, 90);
inline const QColor kBrass(245, 166, 35);
inline const QColor kInk(13, 13, 15);

inline QColor lookOr(const QColor &color, int r, int g, int b)
{
    return color.isValid() ? color : QColor(r, g, b);
}
inline QColor deep() { return lookOr(LookColors::deep, 4, 4, 5); }
inline QColor panel() { return lookOr(LookColors::panel, 40, 40, 44); }
inline QColor raised() { return lookOr(LookColors::raised, 58, 58, 63); }
inline QColor line() { return lookOr(LookColors::line, 70, 70, 76); }
inline QColor text() { return lookOr(LookColors::text, 238, 236, 231); }
inline QColor muted() { return lookOr(LookColors::muted, 146, 146, 152); }

} // namespace tally
