#pragma once

#include "editor/graphics/broadcast/broadcastkinds.h"

#include <QString>

// Names and sample words of the generated graphic kinds, as the effect
// controls need them. Broadcast graphics come from their own catalogue;
// motion graphics and overlays are numbered until their painters bring their
// own catalogues (then these move there, the callers unchanged).
namespace editor {

namespace MotionGraphics {
int count();
QString name(int kind);
// No kind has sample words yet.
QString sampleText(int kind);
} // namespace MotionGraphics

namespace Overlays {
int count();
QString name(int kind);
} // namespace Overlays

// The particle kinds by index, as projects store them; their looks and
// start values come with the particle painter.
int particleKindCount();
// Translated; the kind limited to the table.
QString particleKindName(int kind);

} // namespace editor
