#pragma once

#include "editor/graphics/motion/motiongraphics.h"
#include "editor/graphics/overlays/overlays.h"

#include <QDate>
#include <QString>

// Names and sample words of the generated graphic kinds, as the effect
// controls need them. Broadcast graphics have their full table, motion
// graphics theirs in editor/graphics/motion (MotionGraphics::count, name and
// sampleText come from there), overlays theirs in editor/graphics/overlays.
namespace editor {

int broadcastKindCount();
// Translated; the kind limited to the table.
QString broadcastKindName(int kind);
// The kind's sample lines joined by "\n"; empty outside the table. The
// commercial slate reads the length and the date, the credits the year.
QString broadcastSampleText(int kind, int seconds);
QString broadcastSampleText(int kind, int seconds, const QDate &today);

// The particle kinds by index, as projects store them; their looks and
// start values come with the particle painter.
int particleKindCount();
// Translated; the kind limited to the table.
QString particleKindName(int kind);

} // namespace editor
