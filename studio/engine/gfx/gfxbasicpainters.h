#pragma once

#include "studio/engine/gfx/gfxrenderer.h"

#include <QColor>

class QPainter;

// What paintGfxTemplate hands every basic design for one frame; each painter
// reads the values its design uses.
struct GfxBasicFrame
{
    const GfxItem *item = nullptr;
    double width = 0;
    double height = 0;
    double timeMs = 0;
    double seconds = 0;
    double enterProgress = 0; // 0..1 over the first 650 ms, linear
    double exitProgress = 0;  // 0..1 over the 500 ms own exit
    double envelope = 0;      // eased fade-in times eased fade-out
    GfxSafeArea area;
};

using GfxBasicPainter = void (*)(QPainter &, const GfxBasicFrame &);

// Alpha of a computed value, rounded half away from zero and limited to 0..255.
int gfxAlpha(double value);
QColor gfxWithAlpha(const QColor &color, double alpha);

// Video effects, types 0-9.
void paintGfxSnow(QPainter &p, const GfxBasicFrame &f);
void paintGfxRain(QPainter &p, const GfxBasicFrame &f);
void paintGfxConfetti(QPainter &p, const GfxBasicFrame &f);
void paintGfxRisingSparkles(QPainter &p, const GfxBasicFrame &f);
void paintGfxLightLeaks(QPainter &p, const GfxBasicFrame &f);
void paintGfxOldFilm(QPainter &p, const GfxBasicFrame &f);
void paintGfxLensFlare(QPainter &p, const GfxBasicFrame &f);
void paintGfxFog(QPainter &p, const GfxBasicFrame &f);
void paintGfxBokehLights(QPainter &p, const GfxBasicFrame &f);
void paintGfxFireworks(QPainter &p, const GfxBasicFrame &f);

// Intros, types 10-16.
void paintGfxLiveBadge(QPainter &p, const GfxBasicFrame &f);
void paintGfxBreakingNews(QPainter &p, const GfxBasicFrame &f);
void paintGfxGoal(QPainter &p, const GfxBasicFrame &f);
void paintGfxCountdown(QPainter &p, const GfxBasicFrame &f);
void paintGfxLightReveal(QPainter &p, const GfxBasicFrame &f);
void paintGfxDiagonalBanner(QPainter &p, const GfxBasicFrame &f);
void paintGfxCelebration(QPainter &p, const GfxBasicFrame &f);

// Titles, types 17-26.
void paintGfxLowerBar(QPainter &p, const GfxBasicFrame &f);
void paintGfxBreakingLowerThird(QPainter &p, const GfxBasicFrame &f);
void paintGfxGlassPanel(QPainter &p, const GfxBasicFrame &f);
void paintGfxSlantedName(QPainter &p, const GfxBasicFrame &f);
void paintGfxSocialAccount(QPainter &p, const GfxBasicFrame &f);
void paintGfxLocationAndTime(QPainter &p, const GfxBasicFrame &f);
void paintGfxQuote(QPainter &p, const GfxBasicFrame &f);
void paintGfxScore(QPainter &p, const GfxBasicFrame &f);
void paintGfxLiveTag(QPainter &p, const GfxBasicFrame &f);
void paintGfxCornerLabel(QPainter &p, const GfxBasicFrame &f);
