#pragma once

#include "studio/engine/gfx/gfxrenderer.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringList>

class PictureStore;
class QPainter;

// Shared parts of the sport designs (extended category 8).

// Split at "|", empty parts kept and trimmed, at least two parts; without
// keepStar one trailing "*" (the serving mark) is removed from each part.
QStringList splitSportSides(const QString &text, bool keepStar);
// Split at runs of white space, empty parts dropped.
QStringList splitSportNumbers(const QString &text);
// Split a table row at ";", empty cells kept, each trimmed.
QStringList splitSportCells(const QString &text);
// A result or fixture line as left, middle and right cells: split at ";", or a
// plain "Home 2:1 Away" / "Home 19:00 Away" line split around its score or time.
QStringList splitSportResultLine(const QString &line);

// The item's running clock at the wall-clock time nowEpochMs as "mm:ss"
// (minutes not limited), counting down from the base for the sports that do
// and never below 0; the fallback while the clock is stopped.
QString sportClockText(const GfxItem &item, qint64 nowEpochMs, const QString &fallback);

// Team logos are read off the drawing threads: a lookup returns what is
// loaded (null while a logo loads or when it cannot be read) and queues the
// file, so no frame waits on a disk. Pictures are kept at most 256 x 256.
PictureStore &gfxLogoStore();
QImage teamLogoImage(const QString &path);
// Draws the home (which 0) or away (1) logo fitted and centred in rect; false when none is loaded.
bool drawTeamLogo(QPainter &painter, const GfxPaintContext &c, int which, const QRectF &rect);

// A panel lit from the top: a vertical gradient of color, a highlight line across the top.
void sportPanelBackground(QPainter &painter, const QRectF &rect, const QColor &color, double radius);
QColor sportLighter(const QColor &color, double t);
QColor sportDarker(const QColor &color, double t);

// The one-row score bar's running position.
struct SportBarCursor
{
    QPainter *painter = nullptr;
    const GfxPaintContext *context = nullptr;
    double x = 0;
    double y = 0;
    double cellWidth = 0;
    double barHeight = 0;
    double logoSpace = 0;
    QFont nameFont;
};
void drawSportTeamCell(SportBarCursor &cursor, const QString &name, bool isHome);
void drawSportScoreCell(SportBarCursor &cursor, const QString &text);

// The layouts of the sport designs.
void paintSportScoreAndTime(const GfxPaintContext &c, qint64 nowEpochMs);
void paintSportScoreRows(const GfxPaintContext &c, qint64 nowEpochMs);
void paintSportFinalScore(const GfxPaintContext &c);
void paintSportPlayerCard(const GfxPaintContext &c);
void paintSportWinner(const GfxPaintContext &c);
void paintSportResults(const GfxPaintContext &c);
void paintSportTable(const GfxPaintContext &c, bool showRank, bool medals);
void paintSportComparison(const GfxPaintContext &c, bool withBars);
