#pragma once

#include "studio/model/subtitlelook.h"

#include <QRectF>
#include <QString>
#include <QStringList>

class QFont;
class QFontMetricsF;
class QPainter;

// Draws a subtitle text with a look into the rectangle; the painter's state
// is as it was afterwards. Keeps no state: the compositor calls it on the
// frame thread while the windows call it on theirs.
void paintSubtitle(QPainter &painter, const QRectF &rect, const QString &text, const SubtitleLook &look);
// The same drawing made afresh every time; paintSubtitle puts down a kept
// picture of it while the same subtitle stays on the picture.
void paintSubtitleDirectly(QPainter &painter, const QRectF &rect, const QString &text, const SubtitleLook &look);

// Whether paintSubtitle keeps a drawing of this subtitle now.
bool subtitleDrawingKept(const QRectF &rect, const QString &text, const SubtitleLook &look);

// The font of a look for a rectangle of that height.
QFont subtitleFont(const SubtitleLook &look, double rectHeight);
// The text broken into lines no wider than maxWidth; a longer word stands
// whole on its own line, runs of spaces are one break and empty paragraphs vanish.
QStringList breakSubtitleLines(const QString &text, const QFontMetricsF &metrics, double maxWidth);
