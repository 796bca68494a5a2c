#pragma once

// A clip's look: lens, grade, look file, colour corrections, picture filters
// and the key, run in that fixed order on one clip picture.

#include "editor/model/animation.h"

#include <QImage>
#include <QJsonObject>

#include <cstdint>
#include <functional>

namespace editor {

// Runs body(firstLine, endLine) over [0, lines) in parallel bands (the
// processor thread count clamped to 1..16; under 64 lines one call) and
// returns when all are done. Safe to call from a pool thread.
void inBands(int lines, const std::function<void(int, int)> &body);

// The look chain, in place. t is the clip's source frame; scale is output
// pixels per frame pixel. A neutral look leaves the picture untouched (and
// in its format); otherwise the result is opaque RGB32, or premultiplied
// ARGB when the clip's key is on.
void applyLooks(QImage &picture, const Animation &fx, double t, double scale);

// A box-blurred (three rounds, box radius max(radius / 2, 1)) opaque copy.
QImage blurred(const QImage &picture, int radius);
void sharpen(QImage &picture, double amount);
void glow(QImage &picture, double amount, double scale);
void mosaic(QImage &picture, double amount, double scale);
void glitch(QImage &picture, double amount, int frame, double scale);
void grain(QImage &picture, double amount, int64_t frame);

// The integer hash behind grain and glitch (all arithmetic modulo 2^32).
uint32_t lookMix(uint32_t v);

// The grading stages of the look. Each stands unset until the grading
// module installs itself at start-up (before any render), and an unset
// stage leaves the picture unchanged.
struct GradeStages
{
    std::function<void(QImage &, const Animation &, double)> gradeInput;
    std::function<void(QImage &, const Animation &, double)> gradeFinish;
    std::function<void(QImage &, const QJsonObject &)> applyNodeGrade;
};

GradeStages &gradeStages();

} // namespace editor
