#pragma once

// The drawing layers of a text design over outlines already laid out:
// fill, gradient, stroke, shadow, glow, inner shadow, bevel and the flat
// extrude. No state; safe from any thread.
#include "editor/library/textdesign.h"

#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QPointF>

class QPainter;

namespace editor {

// Glyphs of one opacity level merged into one outline.
struct GlyphGroup
{
    QPainterPath outline;
    double opacity = 1.0;
};

// A blurred picture of an outline and where its top-left corner goes.
struct SoftShape
{
    QImage picture; // null: too large or empty, draw nothing
    QPointF corner;
};

void paintDesignLayers(QPainter &painter, const TextDesign &design, const QList<GlyphGroup> &groups, double size,
                       const FormulaVars &variables, bool flatExtrude);
void paintDesignLayer(QPainter &painter, const TextDesign::Layer &layer, const QPainterPath &outline, double size,
                      const FormulaVars &variables, bool flatExtrude);
SoftShape softShape(const QPainterPath &outline, const QColor &colour, double radius, double spread);

} // namespace editor
