/*
 * Turns a catalogue item's type and its clock into one painted frame. The type indexes a table of
 * painter functions, and the item, picture size, times, progress values and safe area reach the
 * chosen painter in one frame record. The alpha helpers round and clamp, so a colour can be given
 * the result of unbounded arithmetic.
 */
#include "studio/engine/gfx/gfxrenderer.h"

#include "studio/engine/gfx/easing.h"
#include "studio/engine/gfx/gfxbasicpainters.h"
#include "studio/engine/gfx/gfxcatalogue.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr double kEnterMs = 650;
constexpr double kExitMs = 500;

// One painter per basic type, in type order.
constexpr std::array<GfxBasicPainter, kGfxBasicCount> kBasicPainters =
    {paintGfxSnow,        paintGfxRain,          paintGfxConfetti,           paintGfxRisingSparkles,
     paintGfxLightLeaks,  paintGfxOldFilm,       paintGfxLensFlare,          paintGfxFog,
     paintGfxBokehLights, paintGfxFireworks,     paintGfxLiveBadge,          paintGfxBreakingNews,
     paintGfxGoal,        paintGfxCountdown,     paintGfxLightReveal,        paintGfxDiagonalBanner,
     paintGfxCelebration, paintGfxLowerBar,      paintGfxBreakingLowerThird, paintGfxGlassPanel,
     paintGfxSlantedName, paintGfxSocialAccount, paintGfxLocationAndTime,    paintGfxQuote,
     paintGfxScore,       paintGfxLiveTag,       paintGfxCornerLabel};

} // namespace

int gfxAlpha(double value)
{
    // lround has no defined result for NaN or infinity, so both become fully transparent.
    if (!std::isfinite(value))
        return 0;
    return int(std::clamp<long>(std::lround(value), 0, 255));
}

QColor gfxWithAlpha(const QColor &color, double alpha)
{
    QColor c = color;
    c.setAlpha(gfxAlpha(alpha));
    return c;
}

void paintBasicGfx(QPainter &painter, const GfxItem &item, double width, double height, double timeMs, double exitMs,
                   const GfxSafeArea &area)
{
    if (item.type < 0 || item.type >= kGfxBasicCount)
        return;
    GfxBasicFrame f;
    f.item = &item;
    f.width = width;
    f.height = height;
    f.timeMs = timeMs;
    f.seconds = timeMs / 1000;
    f.enterProgress = clamp01(timeMs / kEnterMs);
    // A negative exitMs means no exit is running; 250 ms is half of the exit.
    f.exitProgress = exitMs < 0 ? 0.0 : clamp01(exitMs / kExitMs);
    const double in = 1 - f.enterProgress;
    // Rises as a cubic ease-out and falls with the exit: 325 ms in, with no exit, it is 1 - 0.5³ =
    // 0.875.
    f.envelope = (1 - in * in * in) * (1 - easeInOutCubic(f.exitProgress));
    f.area = area;
    kBasicPainters[std::size_t(item.type)](painter, f);
}
