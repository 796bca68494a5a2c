/*
 * Connects the compositor's drawing entries to the title, strap and GFX painters. The make entries
 * parse a look once into a shared constant object, and the paint entries get it back as an untyped
 * pointer together with the layer's age and exit times.
 */
#include "studio/graphics/titles/graphicshooks.h"

#include "studio/engine/compositorhooks.h"
#include "studio/engine/gfx/gfxcatalogue.h"
#include "studio/engine/gfx/gfxframetime.h"
#include "studio/engine/gfx/gfxrenderer.h"
#include "studio/graphics/titles/newsstrap.h"
#include "studio/graphics/titles/titlelook.h"
#include "studio/model/studioclock.h"

void installGraphicsHooks(CompositorHooks &hooks, std::shared_ptr<const StudioClock> clock)
{
    // With no clock given, the system clock is used, so the lambdas below can call it without a
    // test.
    if (!clock)
        clock = StudioClock::system();
    hooks.makeNameTitle = [](const QString &path, const QString &text, const QColor &color) -> CgLookPtr {
        return std::make_shared<const TitleLook>(TitleLook::make(path, text, color));
    };
    // The cast is valid only for a look built by makeNameTitle. The strap entries depend on
    // makeNewsStrap in the same way.
    hooks.paintNameTitle = [](const void *look, QPainter &painter, const QRectF &rect, qint64 age, qint64 exit) {
        static_cast<const TitleLook *>(look)->paint(painter, rect, double(age), double(exit));
    };
    hooks.makeNewsStrap = [](const QString &path, const QColor &color) -> CgLookPtr {
        return std::make_shared<const NewsStrap>(NewsStrap::fromJson(path, color));
    };
    hooks.newsStrapLogo = [](const void *strap) { return static_cast<const NewsStrap *>(strap)->logo; };
    // Capturing the shared pointer by value keeps the clock alive as long as the hook.
    hooks.paintNewsStrap = [clock](const void *strap, QPainter &painter, const QRectF &rect, qint64 age, qint64 exit,
                                   const QImage &logo) {
        // Must stay in scope during the paint call, because the strap's clock box reads its time
        // through gfxFrameNow().
        const GfxFrameTime at(clock->localNow());
        paintNewsStrap(*static_cast<const NewsStrap *>(strap), painter, rect, double(age), double(exit), logo);
    };
    hooks.renderGfx = [clock](const GfxItem &item, QPainter &painter, const QRectF &rect, qint64 age, qint64 exit,
                              const QPointF &pos) {
        const GfxFrameTime at(clock->localNow());
        renderGfx(item, painter, rect, double(age), double(exit), pos.x(), pos.y());
    };
    hooks.gfxSectionOf = [](int type) { return gfxSectionOf(type); };
    hooks.gfxSqueezeRect = [](const GfxItem &item, int W, int H, qint64 age, qint64 exit) {
        return gfxNextVideoWindow(item, W, H, double(age), double(exit));
    };
}
