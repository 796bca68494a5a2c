/*
 * Draws one motion graphic at one moment of its clip. paint turns the clip's kind into a route,
 * turns the frame and target size into a Ctx, and passes that Ctx to the function the
 * motionPainters() table holds for the category. preview builds a temporary clip and goes through
 * the same paint, so both follow the same timing, fade and layout rules.
 */
#include "editor/graphics/motion/ctx.h"
#include "editor/graphics/motion/motiongraphics.h"
#include "editor/graphics/motion/motionpainters.h"
#include "editor/graphics/motion/motionroutines.h"
#include "editor/model/generators.h"
#include "editor/model/project.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace editor {

namespace {

// Width of the frame every motion graphic is laid out in.
constexpr double kReferenceWidth = 1920;
// The whole graphic fades out over this last part of its clip.
constexpr double kFadeSeconds = 0.5;
// Categories from here on have one painter for all their looks.
constexpr int kFirstSingleCategory = 15;
constexpr int kSplitLook = 6;
constexpr int kPreviewFps = 25;

// Linear search by category number; null when the table has no row for it, which paint takes as
// nothing to draw.
const MotionCategoryPainters *rowFor(int category)
{
    for (const MotionCategoryPainters &row : motionPainters()) {
        if (row.category == category)
            return &row;
    }
    return nullptr;
}

} // namespace

MotionRoute motionRoute(int kind)
{
    MotionRoute r;
    r.kind = std::clamp(kind, 0, MotionGraphics::kKindCount - 1);
    r.category = MotionGraphics::category(r.kind);
    r.look = MotionGraphics::lookIndex(r.kind);
    // In categories below 15, looks 0 to 5 go to the row's first painter and looks from 6 on to
    // its second. The look is not renumbered, so the second painter still receives 6, 7 and so on.
    r.more = r.category < kFirstSingleCategory && r.look >= kSplitLook;
    return r;
}

Ctx motionContext(QPainter *painter, QSize size, const Clip &clip, double frame, int fps, double scale)
{
    const GeneratorTime time = generatorTime(clip, frame, fps);
    Ctx c;
    c.painter = painter;
    c.t = time.t;
    c.length = time.length;
    c.left = std::max(0.0, c.length - c.t);
    c.width = size.width();
    c.height = size.height();
    // Without a positive scale, a 960 pixel wide target gets 0.5.
    c.scale = scale > 0 ? scale : c.width / kReferenceWidth;
    c.centre = QPointF(c.width * 0.5, c.height * 0.5);
    const int kind = std::clamp(clip.fx->overlay, 0, MotionGraphics::kKindCount - 1);
    c.colour = clip.fx->overlayColor.isValid() ? clip.fx->overlayColor : MotionGraphics::colour(kind);
    c.lines = clip.fx->text.split(QLatin1Char('\n'));
    c.font = clip.fx->font;
    // With 0.25 s left the opacity is 0.5; at or past the clip's end it is 0 and paint draws
    // nothing.
    c.opacity = clamp01(c.left / kFadeSeconds);
    return c;
}

namespace MotionGraphics {

void paint(QImage &target, const Clip &clip, double frame, int fps, double scale)
{
    if (target.isNull() || !std::isfinite(frame))
        return;
    const MotionRoute route = motionRoute(clip.fx->overlay);
    QPainter painter(&target);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    Ctx c = motionContext(&painter, target.size(), clip, frame, fps, scale);
    painter.setOpacity(c.opacity);
    if (c.opacity <= 0)
        return;
    const MotionCategoryPainters *row = rowFor(route.category);
    if (!row)
        return;
    // A row without a second painter draws its later looks with the first one.
    const MotionPainter draw = route.more && row->more ? row->more : row->first;
    if (draw)
        draw(c, route.look);
}

QImage preview(int kind, QSize size, double seconds, const QImage &background, const QString &text)
{
    const QSize s = size.isValid() ? size : QSize(1, 1);
    QImage picture;
    if (background.isNull()) {
        picture = QImage(s, QImage::Format_ARGB32_Premultiplied);
        picture.fill(QColor(14, 14, 18));
    } else {
        picture = background.scaled(s, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                      .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    Clip clip;
    clip.start = 0;
    // A 4 second kind becomes 100 frames; the minimum of 1 keeps the clip from being empty.
    clip.length = std::max<int64_t>(1, std::llround(MotionGraphics::seconds(kind) * kPreviewFps));
    clip.fx->overlay = kind;
    clip.fx->text = text.isEmpty() ? sampleText(kind) : text;
    paint(picture, clip, std::isfinite(seconds) ? seconds * kPreviewFps : 0, kPreviewFps, s.width() / kReferenceWidth);
    return picture;
}

} // namespace MotionGraphics

} // namespace editor
