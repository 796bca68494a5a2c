#pragma once

#include "editor/graphics/motion/newspieces.h"

#include <array>

namespace editor {

// The card colours of the story looks by look (top, bottom, light paper).
const std::array<CardStyle, 8> &newsStyles();

} // namespace editor
