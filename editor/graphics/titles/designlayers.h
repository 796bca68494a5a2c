#pragma once

// The drawing layers of a text design over outlines already laid out:
// fill, gradient, stroke, shadow, glow, inner shadow, bevel and the flat
// extrude. No state; safe from any thread.
#include "editor/graphics/designs/textdesign.h"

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

// The effect picture of a shadow, glow, inner shadow or bevel layer, made
// before it is drawn; null picture: nothing to draw.
struct LayerPicture
{
    QImage picture;
    QPointF corner;
    // Inner shadow and bevel: the picture as drawn through the outline onto a
    // clear picture, which drawn unclipped gives the same bytes where the
    // painter's opacity is whole.
    QImage clipped;
};

void paintDesignLayers(QPainter &painter, const TextDesign &design, const QList<GlyphGroup> &groups, double size,
                       const FormulaVars &variables, bool flatExtrude);
// The same pixels as paintDesignLayers (flat), the effect pictures made first
// and the layers then drawn by several threads, each over its own columns
// (columnpaint.h). No stroke layer may draw with a pen of 1.5 pixels or less.
void paintDesignLayersInColumns(QPainter &painter, const TextDesign &design, const QList<GlyphGroup> &groups,
                                const QPainterPath &all, double size, const FormulaVars &variables, double inkLeft,
                                double inkRight);
// `made`: the layer's effect picture made already by layerPicture.
void paintDesignLayer(QPainter &painter, const TextDesign::Layer &layer, const QPainterPath &outline, double size,
                      const FormulaVars &variables, bool flatExtrude, const LayerPicture *made = nullptr);
// `clip`: make the clipped picture too.
LayerPicture layerPicture(const TextDesign::Layer &layer, const QPainterPath &outline, double size,
                          const FormulaVars &variables, bool clip = false);
SoftShape softShape(const QPainterPath &outline, const QColor &colour, double radius, double spread);

} // namespace editor
