#pragma once

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QString>

namespace editor {

struct Clip;

// The overlay clips: light leaks, flares, film damage, bars, frames, sweeps
// and snow, then the shape animations from firstShape on. Every kind index
// is limited to the table.
namespace Overlays {

int count();
// Translated in "editor::Overlays".
QString name(int kind);
int firstShape();
QColor defaultColour(int kind);

// Draws the clip's overlay at the sequence frame over what the picture
// holds. Lengths are written for a 1920-wide picture: a scale that is not
// positive means the picture's width / 1920.
void paint(QImage &picture, const Clip &clip, double frame, int fps, double scale);

// The shared pieces, for the tests.
double overlayHash(quint32 n);
QPainterPath partialPath(const QPainterPath &path, double fraction);

} // namespace Overlays

} // namespace editor
