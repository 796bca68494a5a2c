#pragma once

#include "editor/ui/videoview.h"

#include <QList>
#include <QRectF>

namespace editor {

// The seven aspect guides of the monitors and the output window, number =
// index + 1 as the guide bits 8..11 store it. The monitors' own list.
inline const QList<AspectGuide> &safeAreaGuides()
{
    return aspectGuides();
}

// The largest rectangle of the width-to-height ratio centred in r.
QRectF guideRect(const QRectF &r, double ratio);
// r inset by 3.5 % of its width and height on each side.
QRectF actionSafeRect(const QRectF &r);
// r inset by 5 % of its width and height on each side.
QRectF titleSafeRect(const QRectF &r);

} // namespace editor
