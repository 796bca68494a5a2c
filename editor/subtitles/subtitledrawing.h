#pragma once

#include "editor/model/project.h"

#include <QBrush>
#include <QColor>
#include <QRectF>
#include <QString>

class QPainter;

namespace editor {

// Paints one cue over the picture area rect. position -1 takes the style's,
// one from kPlacedPosition (subtitlecues.h) up is a place a file gave;
// elapsed and remaining are seconds since the cue's start and until its end,
// a negative one drawing the cue whole. Any thread; the painter's state is kept.
void drawSubtitle(QPainter &painter, const QRectF &rect, const QString &text, const SubtitleStyle &style, int position,
                  double elapsed, double remaining);

// A horizontal gradient from (x0, 0) to (x1, 0), padded: the colour at x0
// when opaqueFirst, else the colour with alpha 0 there, and the other at x1.
QBrush wipeGradientBrush(const QColor &color, double x0, double x1, bool opaqueFirst);

// Burns the open tracks' cues of the open sequence at frame into a picture
// filling rect: what an export shows.
void drawOpenSubtitles(QPainter &painter, const QRectF &rect, const Project &project, qint64 frame);
// The same burnt into a picture of the whole frame: a still or a GIF of
// the film shows the captions its export burns in.
void burnOpenSubtitles(QImage &picture, const Project &project, qint64 frame);

} // namespace editor
