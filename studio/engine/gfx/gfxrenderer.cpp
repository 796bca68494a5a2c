/*
 * Draws a graphic item at a given time on air and lays the generic entrance and exit motions over
 * the design's own drawing. renderGfx goes through renderGfxWith, which either paints the design
 * directly or paints it into an offscreen picture and draws that moved, scaled, clipped or faded.
 * paintGfxTemplate sets up the item's rectangle and passes basic types to paintBasicGfx and
 * extended ones to paintExtendedGfx, which calls a category painter from a table. A negative exit
 * time means throughout that no exit runs.
 */
#include "studio/engine/gfx/gfxrenderer.h"

#include "studio/engine/gfx/easing.h"
#include "studio/engine/gfx/gfxcatalogue.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kEntranceMs = 600;
// paintNextVideo turns progress back into milliseconds with its own 500, so the two values must
// change together.
constexpr double kExitMs = 500;
constexpr double kOwnEntranceSkipMs = 1600;
constexpr double kEnvelopeEnterMs = 650;
constexpr double kSqueezeMs = 700;
constexpr int kIntroSection = 1;
constexpr int kTimerSection = 7;

using Painter = void (GfxPaintContext::*)() const;
// Indexed by the result of gfxExtendedCategory, so the order here must follow the category
// numbers.
constexpr Painter kCategoryPainters[kGfxCategoryCount] = {
    &GfxPaintContext::paintVideoEffectDesign, &GfxPaintContext::paintIntroDesign,
    &GfxPaintContext::paintTitleDesign, &GfxPaintContext::paintTickerDesign, &GfxPaintContext::paintScoreboard,
    &GfxPaintContext::paintSocialDesign, &GfxPaintContext::paintTextDesign, &GfxPaintContext::paintTimer,
    &GfxPaintContext::paintSport, &GfxPaintContext::paintNextVideo, &GfxPaintContext::paintDonation};

double exitProgressOf(double exitMs)
{
    return exitMs < 0 ? 0.0 : clamp01(exitMs / kExitMs);
}

// The picture a generic motion draws into, kept per thread so that frames
// reuse it instead of allocating one per call.
QImage &motionPicture(const QSize &size)
{
    thread_local QImage picture;
    if (picture.size() != size)
        picture = QImage(size, QImage::Format_ARGB32_Premultiplied);
    // The reused picture still holds the last frame, and a new one has undefined pixels, so it is
    // cleared on each call. The thread has just this one picture: a second call overwrites what
    // the first caller got.
    picture.fill(Qt::transparent);
    return picture;
}

} // namespace

double gfxDeviceScale(const QPainter &painter)
{
    // The root of the determinant is the mean scale of both axes, whatever the rotation or
    // mirroring. A scale of 1.5 both ways gives a determinant of 2.25 and so 1.5.
    const double k = std::sqrt(std::abs(painter.deviceTransform().determinant()));
    return std::clamp(std::isfinite(k) ? k : 1.0, 0.1, 4.0);
}

void renderGfx(const GfxItem &item, QPainter &painter, const QRectF &rect, double timeMs, double exitMs,
               double topFraction, double bottomFraction)
{
    renderGfxWith(paintGfxTemplate, item, painter, rect, timeMs, exitMs, topFraction, bottomFraction);
}

void renderGfxWith(GfxTemplatePainter paint, const GfxItem &item, QPainter &painter, const QRectF &rect,
                   double timeMs, double exitMs, double topFraction, double bottomFraction)
{
    // Next video designs always use their own motion: gfxNextVideoWindow knows nothing of the
    // generic ones, so a moved frame would no longer match the programme's window.
    const bool nextVideo = gfxIsNextVideoType(item.type);
    const bool ownEntrance = item.entrance <= 0 || nextVideo;
    const bool ownExit = item.exit <= 0 || nextVideo;
    if (ownEntrance && ownExit) {
        paint(item, painter, rect, timeMs, exitMs, topFraction, bottomFraction);
        return;
    }
    const int section = gfxSectionOf(item.type);
    // Puts the design past its own entrance while a generic one runs: at 100 ms it is painted as
    // at 1700 ms. The shift stays for the whole time on air, so the design does not jump back when
    // the generic entrance ends. Intros and timers keep the real time.
    const double t = ownEntrance || section == kIntroSection || section == kTimerSection ? timeMs
                                                                                           : timeMs + kOwnEntranceSkipMs;
    // The design is not told of a generic exit, or it would play its own exit at the same time.
    const double x = ownExit ? exitMs : -1;

    double p = 0;
    int m = 0;
    bool exitPhase = false;
    // A generic exit wins over an entrance that is still running. Here p is how far the item is
    // in: it rises from 0 to 1 on entrance and falls from 1 to 0 on exit, so 125 ms into the exit
    // it is 0.75.
    if (exitMs >= 0 && !ownExit) {
        const double g = clamp01(exitMs / kExitMs);
        if (g >= 1)
            return;
        p = 1 - g;
        m = item.exit;
        exitPhase = true;
    } else if (ownEntrance || timeMs >= kEntranceMs) {
        paint(item, painter, rect, t, x, topFraction, bottomFraction);
        return;
    } else {
        p = clamp01(timeMs / kEntranceMs);
        m = item.entrance;
    }
    if (m == 0 || p >= 1) {
        paint(item, painter, rect, t, x, topFraction, bottomFraction);
        return;
    }
    const double width = rect.width();
    const double height = rect.height();
    if (p <= 0 || width < 2 || height < 2)
        return;

    const double k = gfxDeviceScale(painter);
    // Sized in device pixels so that the content stays sharp: a 960 x 540 rectangle on a painter
    // scaled by 2 gets a 1920 x 1080 picture.
    QImage &picture = motionPicture(QSize(int(std::ceil(k * width)), int(std::ceil(k * height))));
    {
        QPainter off(&picture);
        off.scale(k, k);
        paint(item, off, QRectF(0, 0, width, height), t, x, topFraction, bottomFraction);
    }
    const QRect b = opaqueBounds(picture);
    if (b.isEmpty())
        return;
    // Back from picture pixels to the item's units. The slides are measured from these bounds, so
    // at u = 0 the visible content lies just outside the rectangle, however small it is.
    const QRectF r(b.x() / k, b.y() / k, b.width() / k, b.height() / k);

    // Halfway through an exit p is 0.5 and u still 0.875, so the content leaves slowly at first
    // and then faster.
    double u = exitPhase ? 1 - std::pow(1 - p, 3) : easeOutCubic(p);
    double o = 1;
    double dx = 0;
    double dy = 0;
    double sx = 1;
    double sy = 1;
    QRectF clip = r;
    // A number that matches no case changes nothing, and the content is drawn whole and in place.
    switch (GfxMotion(m)) {
    case GfxMotion::Fade: o = u; break;
    case GfxMotion::SlideFromLeft: dx = -r.right() * (1 - u); break;
    case GfxMotion::SlideFromRight: dx = (width - r.left()) * (1 - u); break;
    case GfxMotion::SlideFromBelow: dy = (height - r.top()) * (1 - u); break;
    case GfxMotion::SlideFromAbove: dy = -r.bottom() * (1 - u); break;
    case GfxMotion::Zoom:
        // The lower limit keeps the scale from reaching 0, where the painter's transform could not
        // be inverted.
        sx = sy = std::max(u, 0.001);
        o = clamp01(1.5 * u);
        break;
    case GfxMotion::Pop: {
        const double v = exitPhase ? u : easeOutBack(p);
        sx = sy = std::max(v, 0.001);
        // Full opacity from p = 1/3 on, which is 200 ms into the entrance; on exit the fading
        // starts after about 333 ms.
        o = clamp01(3 * p);
        break;
    }
    case GfxMotion::Wipe: clip.setWidth(r.width() * u); break;
    case GfxMotion::WipeUpwards: clip.setTop(r.bottom() - r.height() * u); break;
    case GfxMotion::Flip: sx = std::max(u, 0.001); break;
    case GfxMotion::DropBounce:
        if (!exitPhase)
            u = easeOutBounce(p);
        dy = -r.bottom() * (1 - u);
        break;
    case GfxMotion::Own: break;
    }

    painter.save();
    painter.translate(rect.topLeft());
    // Sliding content must not show outside the item's rectangle; intersecting also keeps the
    // caller's clip. Both clips are set before the motion's translation, so they stay still while
    // the content moves.
    painter.setClipRect(QRectF(0, 0, width, height), Qt::IntersectClip);
    if (GfxMotion(m) == GfxMotion::Wipe || GfxMotion(m) == GfxMotion::WipeUpwards)
        painter.setClipRect(clip, Qt::IntersectClip);
    painter.setOpacity(painter.opacity() * o);
    painter.translate(dx, dy);
    if (sx != 1 || sy != 1) {
        // Scales about the middle of the visible content, not of the whole rectangle, so a small
        // corner graphic grows in its own place.
        painter.translate(r.center());
        painter.scale(sx, sy);
        painter.translate(-r.center());
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // Only the content's bounds: the rest of the picture is transparent.
    painter.drawImage(r, picture, QRectF(b));
    painter.restore();
}

void paintGfxTemplate(const GfxItem &item, QPainter &painter, const QRectF &rect, double timeMs, double exitMs,
                      double topFraction, double bottomFraction)
{
    const double width = rect.width();
    const double height = rect.height();
    if (exitProgressOf(exitMs) >= 1 || width < 2 || height < 2)
        return;
    painter.save();
    painter.translate(rect.topLeft());
    painter.setClipRect(QRectF(0, 0, width, height), Qt::ReplaceClip);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    if (gfxIsExtendedType(item.type)) {
        paintExtendedGfx(painter, item, width, height, timeMs, exitMs, topFraction, bottomFraction);
    } else if (item.type >= 0 && item.type < kGfxBasicCount) {
        // Basic designs keep 5.5 % free at each side: at a width of 1920 they have 105.6 to
        // 1814.4. A type that is neither extended nor basic draws nothing.
        GfxSafeArea area;
        area.width = width;
        area.height = height;
        area.left = 0.055 * width;
        area.bottom = height * std::clamp(bottomFraction, 0.2, 1.0);
        area.top = height * std::clamp(topFraction, 0.0, 0.6);
        area.right = 0.945 * width;
        paintBasicGfx(painter, item, width, height, timeMs, exitMs, area);
    }
    painter.restore();
}

void paintExtendedGfx(QPainter &painter, const GfxItem &item, double width, double height, double timeMs,
                      double exitMs, double topFraction, double bottomFraction)
{
    GfxPaintContext c;
    c.painter = &painter;
    c.item = &item;
    c.width = width;
    c.height = height;
    c.timeMs = timeMs;
    c.exitProgress = exitProgressOf(exitMs);
    c.top = height * std::clamp(topFraction, 0.0, 0.9);
    c.bottom = height * std::clamp(bottomFraction, 0.1, 1.0);
    // Each design has five styles in a row, so index 13 is design 2 in style 3.
    c.design = gfxExtendedIndex(item.type) / 5;
    c.style = gfxExtendedIndex(item.type) % 5;
    const int category = gfxExtendedCategory(item.type);
    if (category < 0 || category >= kGfxCategoryCount)
        return;
    painter.save();
    (c.*kCategoryPainters[category])();
    painter.restore();
}

QRectF gfxNextVideoWindow(const GfxItem &item, double width, double height, double timeMs, double exitMs)
{
    const double W = width;
    const double H = height;
    QRectF area;
    switch (gfxExtendedIndex(item.type) / 5) {
    case 0: area = QRectF(0.068 * W, 0.285 * H, 0.447 * W, 0.431 * H); break;
    case 1: area = QRectF(0.485 * W, 0.285 * H, 0.447 * W, 0.431 * H); break;
    case 2: area = QRectF(0.2 * W, 0.2 * H, 0.6 * W, 0.6 * H); break;
    default: area = QRectF(0.05 * W, 0.06 * H, 0.9 * W, 0.7 * H); break;
    }
    const double e = exitMs < 0 ? 0.0 : clamp01(exitMs / kExitMs);
    // Goes from 0, the full picture, to 1, the design's window. As a product of entrance and exit
    // it lets an exit that starts during the squeeze go back from where the window is.
    const double r = (1 - easeInOutCubic(e)) * easeInOutCubic(timeMs / kSqueezeMs);
    // Position and size are blended by the same r. For the third design at W = 1920 and r = 0.5,
    // left is 192 and the width 1536, so 192 stays free on the right too.
    return QRectF(area.left() * r, area.top() * r, (area.width() - W) * r + W, (area.height() - H) * r + H);
}

QRect opaqueBounds(const QImage &picture)
{
    int minX = picture.width();
    int minY = picture.height();
    int maxX = -1;
    int maxY = -1;
    // True for both ARGB32 formats, since their alpha sits in the same place and rows can be read
    // directly. Other formats go through the slower pixel().
    const bool premultiplied = picture.format() == QImage::Format_ARGB32_Premultiplied
        || picture.format() == QImage::Format_ARGB32;
    for (int y = 0; y < picture.height(); y += 4) {
        const QRgb *line = premultiplied ? reinterpret_cast<const QRgb *>(picture.constScanLine(y)) : nullptr;
        for (int x = 0; x < picture.width(); x += 4) {
            const int alpha = line ? qAlpha(line[x]) : qAlpha(picture.pixel(x, y));
            if (alpha <= 8)
                continue;
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
    }
    if (maxX < 0)
        return QRect();
    // Content may reach up to the next sample that was not hit, so the bounds grow by one step of
    // 4 and are held inside the picture. The second corner of a QRect is inclusive, hence the
    // width - 1: a hit at 1916 of 1920 gives 1919.
    return QRect(QPoint(std::max(minX - 4, 0), std::max(minY - 4, 0)),
                 QPoint(std::min(maxX + 4, picture.width() - 1), std::min(maxY + 4, picture.height() - 1)));
}
