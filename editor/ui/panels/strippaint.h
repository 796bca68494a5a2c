#pragma once

#include <QRectF>

#include <functional>

class QPainter;

namespace editor {

// Runs `draw` once per vertical strip of what the painter may paint, on
// threads of Qt's pool, each with a painter of its own on a copy of its
// columns; `draw` gets the strip in the painter's coordinates and draws, in its
// usual order, everything that may touch it (the pen, brush and font are its
// own to set). The pixels are those of one `draw` on `painter` itself provided
// that every slanted line drawn with a pen of at most one device pixel stays
// within `margin` device pixels of the strip it is drawn for: such lines are
// cut where they leave the device, which moves their steps. Fills, wider solid
// pens, text and horizontal or vertical lines may reach anywhere; dashed pens
// may not be used at all (the dashes are laid out against the device's
// bounds). `draw` runs once on `painter` itself, with an unbounded strip, when
// the painter is no plain raster painter on an image at whole-pixel offsets,
// or when the strips would be too narrow. `count` 0 means one strip per
// processor.
void paintInStrips(QPainter &painter, int margin, const std::function<void(QPainter &, const QRectF &)> &draw,
                   int count = 0);

// The same in two parts with a step drawn on `painter` itself between them:
// the pixels are those of `first`, `between` and `second` drawn in turn, each
// setting the state it draws with (the strips' painters are their own).
// `between` (dashes may be used there) touches nothing left of `from` (in the
// painter's x); strips wholly left of it draw both parts at once, and only the
// strips from there on wait for it.
void paintInStrips(QPainter &painter, int margin, const std::function<void(QPainter &, const QRectF &)> &first,
                   const std::function<void(QPainter &)> &between, double from,
                   const std::function<void(QPainter &, const QRectF &)> &second, int count = 0);

} // namespace editor
