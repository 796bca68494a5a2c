#pragma once

#include "studio/engine/gfx/gfxitem.h"

#include <QImage>
#include <QRect>
#include <QRectF>

class QPainter;

// What every extended-type painter receives for one call. The painter is
// translated to the item rectangle's top-left and clipped to it.
struct GfxPaintContext
{
    QPainter *painter = nullptr;
    const GfxItem *item = nullptr;
    double width = 0;
    double height = 0;
    double timeMs = 0;
    double exitProgress = 0; // 0..1; 0 while no own exit runs
    double top = 0;          // px, upper edge of the placement area
    double bottom = 0;       // px, lower edge of the placement area
    int design = 0;
    int style = 0;

    // An element starting delayMs after the item went on air, taking durationMs;
    // every element shrinks back together during the exit.
    double reveal(double delayMs, double durationMs) const;
    // Moves the painter so that what is drawn next for rect enters with progress (0..1).
    void enterMotion(const QRectF &rect, double progress, int motion, bool fromAbove) const;
    // The accent tag box of the title designs, growing right from x, its bottom just above y.
    void drawTag(double x, double y, const QString &text, double progress) const;

    // Category painters.
    void paintVideoEffectDesign() const;
    void paintIntroDesign() const;
    void paintTitleDesign() const;
    void paintTickerDesign() const;
    void paintScoreboard() const;
    void paintSocialDesign() const;
    void paintTextDesign() const;
    void paintTimer() const;
    void paintSport() const;
    void paintNextVideo() const;
    void paintDonation() const;
};

// Where the basic designs of the lower band and the corners may draw (px).
struct GfxSafeArea
{
    double width = 0;
    double height = 0;
    double left = 0;
    double bottom = 0;
    double top = 0;
    double right = 0;
};

// Draws an item in rect at timeMs on air; exitMs < 0 while no exit runs. The
// generic entrance (first 600 ms) and exit (500 ms) move the drawn content.
// Leaves the painter's state as it found it.
void renderGfx(const GfxItem &item, QPainter &painter, const QRectF &rect, double timeMs, double exitMs,
               double topFraction, double bottomFraction);
// The same with the design drawing handed over (renderGfx hands paintGfxTemplate).
using GfxTemplatePainter = void (*)(const GfxItem &, QPainter &, const QRectF &, double timeMs, double exitMs,
                                    double topFraction, double bottomFraction);
void renderGfxWith(GfxTemplatePainter paint, const GfxItem &item, QPainter &painter, const QRectF &rect,
                   double timeMs, double exitMs, double topFraction, double bottomFraction);
// The design with its own motion only.
void paintGfxTemplate(const GfxItem &item, QPainter &painter, const QRectF &rect, double timeMs, double exitMs,
                      double topFraction, double bottomFraction);
void paintExtendedGfx(QPainter &painter, const GfxItem &item, double width, double height, double timeMs,
                      double exitMs, double topFraction, double bottomFraction);
// Where the programme shows through a Next video design at that time.
QRectF gfxNextVideoWindow(const GfxItem &item, double width, double height, double timeMs, double exitMs);
// Bounds of the visible pixels, sampling every 4th pixel of every 4th row.
QRect opaqueBounds(const QImage &picture);
// The device scale of the offscreen picture of a generic motion (0.1..4).
double gfxDeviceScale(const QPainter &painter);

// Basic designs 0-26 with the parameters their envelope gives.
void paintBasicGfx(QPainter &painter, const GfxItem &item, double width, double height, double timeMs,
                   double exitMs, const GfxSafeArea &area);
