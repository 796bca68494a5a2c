#pragma once

#include <QColor>
#include <QString>

// The eight colour labels a clip can carry (0 is none), read by the timeline,
// the mixer and the motion kit.
namespace editor {

int labelCount();
// Translated; "No label" outside 1..8.
QString labelName(int n);
// Opaque for 1..8, invalid otherwise: callers tint only with a valid colour.
QColor labelColour(int n);

} // namespace editor
