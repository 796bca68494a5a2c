/*
 * Declares the layout builders together with the fitting, layer and move helpers they are made of.
 * Each builder reads the title, sub, recipe and mood from the context, advances its generator, and
 * appends finished layers to the design it is given, without clearing what is there.
 */
#pragma once

// The layout builders of generated designs and what they share.
#include "editor/graphics/composer/designbrain.h"

namespace editor {

// Sizes are in canvas pixels, and tracking is for the sub text. The member order matters: handFit
// fills this struct by position, so a new or moved member has to be matched there.
struct TitleFit
{
    double titleSize = 0.0;
    double subSize = 0.0;
    double ratio = 1.5;
    double tracking = 0.0;
};

// The composer's draws: a uniform number from two words, a pick by one word.
double layoutUniform(std::mt19937 &generator);
// Measures the text exactly as passed. When a layer is shown in capitals, pass the capitals,
// because the width differs.
double measureText(const QString &family, bool bold, double size, double spacing, const QString &text);
// Advances the generator by one word, so call it once per design and reuse the result.
TitleFit fitTitle(LayoutContext &context, double size, double limit);
DesignCode::Layer textLayer(const QString &text, double x, double y, double size, const QString &colour,
                            const QString &family, const QString &align);
DesignCode::Layer subLayer(LayoutContext &context, const TitleFit &fit, double x, double y, const QString &colour,
                           const QString &align);
DesignCode::Layer shapeLayer(const QString &tool, double x, double y, double w, double h, const QString &colour);
DesignCode::Layer backgroundLayer(LayoutContext &context);
void addDots(LayoutContext &context, DesignCode &code, double at);
// Call this after setMoves where a layer has both, as the builders do; swapping them changes the
// draws.
void maybeLoop(LayoutContext &context, DesignCode::Layer &layer, double chance);
DesignCode::Move entryMove(LayoutContext &context, double at, const QString &from);
DesignCode::Move exitMove(LayoutContext &context, const DesignCode::Move &entrance);
void setMoves(LayoutContext &context, DesignCode::Layer &layer, const DesignCode::Move &entrance);

void layoutCentreStage(LayoutContext &context, DesignCode &code);
void layoutSweepingBars(LayoutContext &context, DesignCode &code);
void layoutRing(LayoutContext &context, DesignCode &code);
void layoutCorners(LayoutContext &context, DesignCode &code);
void layoutStripes(LayoutContext &context, DesignCode &code);
void layoutStack(LayoutContext &context, DesignCode &code);
void layoutBar(LayoutContext &context, DesignCode &code);
void layoutUnderline(LayoutContext &context, DesignCode &code);
void layoutPlate(LayoutContext &context, DesignCode &code);
void layoutSlant(LayoutContext &context, DesignCode &code);
void layoutRule(LayoutContext &context, DesignCode &code);
void layoutBrackets(LayoutContext &context, DesignCode &code);
void layoutCentred(LayoutContext &context, DesignCode &code);
void layoutBlock(LayoutContext &context, DesignCode &code);
void layoutTagLine(LayoutContext &context, DesignCode &code);

} // namespace editor
