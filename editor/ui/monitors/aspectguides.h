#pragma once

#include <QList>
#include <QRectF>

namespace editor {

struct AspectGuide
{
    // Untranslated; menus translate it in the context "editor::Monitoring".
    const char *name;
    double ratio;
};

// The seven aspect guides of the monitors and the output window, number =
// index + 1 as the guide bits 8..11 store it.
const QList<AspectGuide> &safeAreaGuides();

// The largest rectangle of the width-to-height ratio centred in r.
QRectF guideRect(const QRectF &r, double ratio);
// r inset by 3.5 % of its width and height on each side.
QRectF actionSafeRect(const QRectF &r);
// r inset by 5 % of its width and height on each side.
QRectF titleSafeRect(const QRectF &r);

} // namespace editor
