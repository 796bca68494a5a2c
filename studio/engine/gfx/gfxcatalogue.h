#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

// The template types: basic 0-26 and extended 1000 + 100 x category + index.
// Within a category, design = index / 5 and style = index mod 5. Names are
// translated with the context "Gfx" at the call. Pure functions.

constexpr int kGfxBasicCount = 27;
constexpr int kGfxCategoryCount = 11;
constexpr int kGfxMotionCount = 12;

enum class GfxMotion {
    Own, Fade, SlideFromLeft, SlideFromRight, SlideFromBelow, SlideFromAbove,
    Zoom, Pop, Wipe, WipeUpwards, Flip, DropBounce
};

struct GfxColors
{
    QColor accent;
    QColor color2;
};

bool gfxIsExtendedType(int type);
int gfxExtendedCategory(int type);
int gfxExtendedIndex(int type);
int gfxExtendedType(int category, int index);
int gfxExtendedCount(int category);
int gfxSectionOf(int type);
QString gfxCategoryName(int category);
QString gfxSectionSourceName(int section);
QString gfxTemplateName(int type);
QString gfxExtendedName(int type);
// Field 0, 1, or any other number for the third; empty: the type has no such field.
QString gfxFieldLabel(int type, int field);
QString gfxExtendedFieldLabel(int type, int field);
QStringList gfxMotionNames();
bool gfxHasMotions(int type);
bool gfxIsNextVideoType(int type);
bool gfxIsCornerType(int type);
bool gfxSportCountsDown(int type);
double gfxBandHeight(int section);

// The seven colour schemes of extended types and the ten sport families.
QString gfxPaletteName(int index);
GfxColors gfxPalette(int index);
GfxColors gfxSportColors(int design);
