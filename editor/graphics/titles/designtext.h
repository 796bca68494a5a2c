#pragma once

// Draws words in a text design: layout into glyph outlines, per-letter
// moves, entrance and exit motions, warp and slow zoom, then the drawing
// layers flat or as a solid body in a 3D view. Keeps no state.
#include "editor/graphics/titles/designlayers.h"
#include "editor/graphics/designs/textdesign.h"
#include "editor/model/picturestages.h"

#include <QFont>
#include <QList>
#include <QPainterPath>
#include <QPointF>

#include <functional>

class QPainter;

namespace editor {

struct DesignGlyph
{
    QPainterPath outline;
    QPointF anchor;
    double opacity = 1.0;
};

// What a motion does to a glyph: offset in per cent of the size, turn, scale, opacity.
struct DesignMotionState
{
    double mx = 0;
    double my = 0;
    double turn = 0;
    double scale = 1;
    double opacity = 1;
};

struct DesignLayout
{
    QList<DesignGlyph> glyphs;
    int letters = 1;
};

DesignLayout designGlyphs(const QString &text, int shown, const QFont &font, QPointF centre, bool perLetter);
void applyDesignMotion(int type, double amount, bool leaving, DesignMotionState &state);
QPainterPath warpPath(const QPainterPath &path, const std::function<QPointF(QPointF)> &map, double step);
void paintDesignText3D(QPainter &painter, const TextDesign &design, const QList<GlyphGroup> &groups,
                       const QPainterPath &all, double size, const FormulaVars &variables, const TitleView &view,
                       double scale);
void paintDesignText(QPainter &painter, const TextDesign &design, const QString &text, int shown, const QFont &font,
                     QPointF centre, double size, const DesignTime &time, const TitleView *view, double scale);

} // namespace editor
