#pragma once

// Look tables of the grading tools: the built-in film looks baked into
// 33-point tables, .cube files (through the renderer's one reader), and the
// table pass with tetrahedral or trilinear reading.

#include "editor/effects/tools.h"
#include "editor/render/lut.h"

#include <QImage>

#include <memory>

namespace editor::afx {

using Table = Lut;

// The table's output at an input colour (0..1 units, through its domain).
void sampleTable(const Table &table, float r, float g, float b, bool tetrahedral, float out[3]);
// Every visible pixel of a premultiplied picture through the table, mixed by
// strength from the incoming colour. With a gain other than 1 or the shaper
// the lookup input is linearised, scaled and encoded again (sRGB or S-Log3).
// The table's four-wide entries are made once and kept for the next picture.
void applyTable(QImage &image, const std::shared_ptr<const Table> &table, float strength, bool tetrahedral,
                float exposureGain, bool logShaper);
// Built-in film look 0..7 baked once per run.
std::shared_ptr<const Table> filmTable(int film);
void filmLook(int film, float &r, float &g, float &b);
// A .cube look file through the renderer's reader; never null, size 0 when unusable.
std::shared_ptr<const Table> loadCubeTable(const QString &path);
float slog3Encode(float linear);

void filmLut(Ctx &ctx);
void lut3d(Ctx &ctx);

} // namespace editor::afx
