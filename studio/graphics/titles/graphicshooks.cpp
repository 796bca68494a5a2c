#include "studio/graphics/titles/graphicshooks.h"

#include "studio/engine/compositorhooks.h"
#include "studio/graphics/gfx/gfxcatalogue.h"
#include "studio/graphics/gfx/gfxrenderer.h"
#include "studio/graphics/titles/newsstrap.h"
#include "studio/graphics/titles/titlelook.h"

void installGraphicsHooks(CompositorHooks &hooks)
{
    hooks.makeNameTitle = [](const QString &path, const QString &text, const QColor &color) -> CgLookPtr {
        return std::make_shared<const TitleLook>(TitleLook::make(path, text, color));
    };
    hooks.paintNameTitle = [](const void *look, QPainter &painter, const QRectF &rect, qint64 age, qint64 exit) {
        static_cast<const TitleLook *>(look)->paint(painter, rect, double(age), double(exit));
    };
    hooks.makeNewsStrap = [](const QString &path, const QColor &color) -> CgLookPtr {
        return std::make_shared<const NewsStrap>(NewsStrap::fromJson(path, color));
    };
    hooks.newsStrapLogo = [](const void *strap) { return static_cast<const NewsStrap *>(strap)->logo; };
    hooks.paintNewsStrap = [](const void *strap, QPainter &painter, const QRectF &rect, qint64 age, qint64 exit,
                              const QImage &logo) {
        paintNewsStrap(*static_cast<const NewsStrap *>(strap), painter, rect, double(age), double(exit), logo);
    };
    hooks.renderGfx = [](const GfxItem &item, QPainter &painter, const QRectF &rect, qint64 age, qint64 exit,
                         const QPointF &pos) {
        renderGfx(item, painter, rect, double(age), double(exit), pos.x(), pos.y());
    };
    hooks.gfxSectionOf = [](int type) { return gfxSectionOf(type); };
    hooks.gfxSqueezeRect = [](const GfxItem &item, int W, int H, qint64 age, qint64 exit) {
        return gfxNextVideoWindow(item, W, H, double(age), double(exit));
    };
}
