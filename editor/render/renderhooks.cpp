/*
 * Passes the renderer's drawing calls on to functions held in one process-wide table, so the
 * renderer needs no direct link to the modules that do the drawing. Each wrapper looks up its
 * entry at call time and, if that is empty, leaves the picture alone or returns a simple
 * substitute. Entries have to be installed before rendering starts, because the lookup takes no
 * lock.
 */
#include "editor/render/renderhooks.h"

#include <QPainter>

#include <cmath>

namespace editor {

RenderHooks &renderHooks()
{
    // Built on the first call, so a module that installs itself during static initialisation finds
    // the table ready.
    static RenderHooks hooks;
    return hooks;
}

void applyTools(QImage &picture, const Animation &fx, int stage, double seconds, double scale, int clipId, double t,
                double pictureScale)
{
    if (const auto &f = renderHooks().applyTools)
        f(picture, fx, stage, seconds, scale, clipId, t, pictureScale);
}

void applyVideoEffects(QImage &picture, const Animation &fx, int stage, double t, double seconds, double pictureScale,
                       int clipId)
{
    if (const auto &f = renderHooks().applyVideoEffects)
        f(picture, fx, stage, t, seconds, pictureScale, clipId);
}

void setEffectClipSeconds(double seconds)
{
    if (const auto &f = renderHooks().setEffectClipSeconds)
        f(seconds);
}

QImage transitionPicture(const Transition &transition, const QImage &a, const QImage &b, double progress, int seed,
                         const QImage &portal)
{
    if (const auto &f = renderHooks().transition)
        return f(transition, a, b, progress, seed, portal);
    // Without a hook the transition becomes a hard cut to the incoming picture; the outgoing one
    // is used if there is no incoming one.
    return b.isNull() ? a : b;
}

void legalize(QImage &picture)
{
    if (const auto &f = renderHooks().legalize)
        f(picture);
}

void applyFlex(QImage &picture, const FlexWarp &flex, double t, double pictureScale)
{
    if (const auto &f = renderHooks().applyFlex)
        f(picture, flex, t, pictureScale);
}

QImage blendFrames(const QImage &a, const QImage &b, double fraction, bool opticalFlow)
{
    if (const auto &f = renderHooks().blendFrames)
        return f(a, b, fraction, opticalFlow);
    if (a.isNull() || b.isNull() || a.size() != b.size())
        return a;
    // Both formats use four bytes per pixel, so the loop below can treat all bytes alike.
    // Premultiplied colour lets colour and alpha be mixed with the same weight.
    const QImage::Format format = a.hasAlphaChannel() || b.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                                              : QImage::Format_RGB32;
    QImage out = a.convertToFormat(format);
    const QImage other = b.convertToFormat(format);
    // Weight in 256ths. Fraction 0.25 gives 64, so bytes 100 and 200 mix to (100 * 192 + 200 * 64)
    // >> 8 = 125.
    const int w = int(std::lround(fraction * 256));
    for (int y = 0; y < out.height(); ++y) {
        auto *o = reinterpret_cast<uchar *>(out.scanLine(y));
        const auto *p = other.constScanLine(y);
        for (qsizetype i = 0; i < qsizetype(out.width()) * 4; ++i)
            o[i] = uchar((o[i] * (256 - w) + p[i] * w) >> 8);
    }
    return out;
}

QImage renderTitle(const Animation &fx, double t, QSize size, double scale, const TitleView *view,
                   const DesignTime &time)
{
    if (const auto &f = renderHooks().titles)
        return f(fx, t, size, scale, view, time);
    QImage canvas(size, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    return canvas;
}

bool designIsAnimated(const QJsonObject &design)
{
    const auto &f = renderHooks().designIsAnimated;
    return f ? f(design) : false;
}

} // namespace editor
