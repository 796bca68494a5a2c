#pragma once

#include "editor/graphics/motion/mappieces.h"

#include <QString>

#include <array>

class QPainter;

namespace editor {

// The colours, route style and vehicle of each journey look.
const std::array<MapStyle, 8> &mapThemes();
// The street map of the layout in the theme's colours; seed picks the parks.
void drawMapBase(QPainter &painter, const CityGrid &layout, const MapStyle &theme, double seed);
// The text with its first number counted up to `fraction` of itself, in the
// number's own decimals and separator.
QString countUpText(const QString &text, double fraction);

} // namespace editor
