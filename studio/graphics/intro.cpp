// The intro renderer's entry, its time model and the card painters every style shares.
#include "studio/graphics/intro.h"

#include "common/bands.h"
#include "editor/graphics/motion/onepassfill.h"
#include "studio/graphics/gfx/easing.h"
#include "studio/graphics/introitem.h"
#include "studio/graphics/introstyles.h"
#include "studio/model/studiocontext.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QImageReader>
#include <QLinearGradient>
#include <QPaintEngine>
#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <list>
#include <mutex>
#include <vector>

namespace {

constexpr double kInMs = 900;
constexpr double kOutMs = 750;
constexpr double kVideoFadeMs = 300;
constexpr double kUncovered = 0.0005;
constexpr int kFallbackStyle = 5;

// The styles by number, from the one table of registrations.
const std::array<const IntroStyle *, kIntroStyleCount> &stylesByNumber()
{
    static const std::array<const IntroStyle *, kIntroStyleCount> byNumber = [] {
        std::array<const IntroStyle *, kIntroStyleCount> table{};
        for (const IntroStyle &s : introStyles())
            if (s.style >= 0 && s.style < kIntroStyleCount)
                table[size_t(s.style)] = &s;
        return table;
    }();
    return byNumber;
}

const IntroStyle *styleOf(int style)
{
    const auto &byNumber = stylesByNumber();
    if (style < 0 || style >= kIntroStyleCount || !byNumber[size_t(style)])
        style = kFallbackStyle;
    return byNumber[size_t(style)];
}

// A text's size value shrunk by 6 % steps until it fits the width or reaches the limit.
void fitPixelSize(QFont &font, const QString &text, double start, double limit, double width)
{
    double s = start;
    while (s > limit && QFontMetricsF(font).horizontalAdvance(text) > width) {
        s *= 0.94;
        font.setPixelSize(std::max(1, int(std::lround(s))));
    }
}

void paintVideoFile(QPainter &painter, const QRectF &target, const IntroPlay &play, double timeMs, const QImage &video,
                    bool placeholder)
{
    const double a = clamp01(std::min(timeMs / kVideoFadeMs, 1 - (timeMs - play.length) / kVideoFadeMs));
    if (!video.isNull()) {
        painter.setOpacity(a);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.fillRect(target, Qt::black);
        painter.drawImage(coverRect(video.size(), target, 1), video);
        return;
    }
    if (!placeholder)
        return;
    painter.setOpacity(a);
    painter.fillRect(target, QColor(10, 12, 16));
    QFont font = painter.font();
    font.setPixelSize(std::max(8, int(std::lround(0.05 * target.height()))));
    painter.setFont(font);
    painter.setPen(QColor(200, 204, 212));
    const QString name = play.media.isEmpty() ? QCoreApplication::translate("Intro", "Choose a video file")
                                              : QFileInfo(play.media).fileName();
    painter.drawText(target, Qt::AlignCenter, QString(QChar(0x25B6)) + QStringLiteral("  ") + name);
}

// A frame-sized gradient fill is spread over the raster engine's worker threads and costs several
// milliseconds of their time. The base gradient is fixed for a size and colours and the glow only slides
// sideways, so both are drawn once and blitted; a blit stays on the calling thread.
struct BackgroundLayers
{
    QSize size;
    QRgb bg = 0;
    QRgb bg2 = 0;
    QRgb accent = 0;
    QImage base;
    QImage glow; // a square around the glow's centre, transparent beyond its radius
    int glowCentre = 0;
};

// Fills the whole picture with a gradient, band by band on all cores. Every row is still one whole span from
// x = 0 and the gradient is fetched at the same device points, so the pixels are those of one painter.
// (Made from a pool thread, where the engine fills alone, they cost the first frame of a size several ms.)
void fillInBands(QImage &picture, const QGradient &gradient)
{
    const QRectF whole(QPointF(0, 0), QSizeF(picture.size()));
    uchar *const bits = picture.bits();
    const qsizetype stride = picture.bytesPerLine();
    bands::run(picture.height(), 0, [&](int first, int end) {
        QImage rows(bits + first * stride, picture.width(), end - first, stride, picture.format());
        QPainter q(&rows);
        q.translate(0, -first);
        q.fillRect(whole, gradient);
    });
}

// The layers of a size and colours, made once for every thread: the styles that clip or fade the card
// blit them from whichever pool thread is free, and layers kept per thread were made again on each.
BackgroundLayers backgroundLayers(const QSize &size, const IntroPlay &play)
{
    static std::mutex mutex;
    static std::list<BackgroundLayers> kept; // most recent first
    constexpr size_t kKept = 4;
    {
        const std::lock_guard lock(mutex);
        for (auto it = kept.begin(); it != kept.end(); ++it)
            if (it->size == size && it->bg == play.bg.rgba() && it->bg2 == play.bg2.rgba()
                && it->accent == play.accent.rgba()) {
                kept.splice(kept.begin(), kept, it);
                return kept.front();
            }
    }
    // Drawn without the lock (the engine may wait on Qt's pool while it fills): two threads may draw the
    // same layers once each.
    const double w = size.width();
    const double h = size.height();
    BackgroundLayers layers;
    layers.size = size;
    layers.bg = play.bg.rgba();
    layers.bg2 = play.bg2.rgba();
    layers.accent = play.accent.rgba();
    const bool opaque = play.bg.alpha() == 255 && play.bg2.alpha() == 255;
    layers.base = QImage(size, opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    layers.base.fill(Qt::transparent);
    QLinearGradient base(QPointF(0, 0), QPointF(w, h));
    base.setColorAt(0, play.bg);
    base.setColorAt(1, play.bg2);
    fillInBands(layers.base, base);
    layers.glowCentre = int(std::ceil(0.95 * h)) + 1;
    const int side = 2 * layers.glowCentre;
    layers.glow = QImage(side, side, QImage::Format_ARGB32_Premultiplied);
    layers.glow.fill(Qt::transparent);
    QRadialGradient glow(QPointF(layers.glowCentre, layers.glowCentre), 0.95 * h);
    QColor a = play.accent;
    a.setAlpha(58);
    glow.setColorAt(0, a);
    a.setAlpha(0);
    glow.setColorAt(1, a);
    fillInBands(layers.glow, glow);
    const std::lock_guard lock(mutex);
    kept.push_front(layers);
    if (kept.size() > kKept)
        kept.pop_back();
    return layers;
}

// The row of the glow's centre over a target whose top is on row top, height h tall.
int glowRow(int top, double h)
{
    return int(std::lround(top + 0.38 * h));
}

bool paintCachedBackground(QPainter &painter, const QRectF &target, const IntroPlay &play, double p)
{
    QRect whole;
    if (!wholeDeviceRect(painter, target, &whole))
        return false;
    const BackgroundLayers layers = backgroundLayers(whole.size(), play);
    const double w = layers.size.width();
    const double h = layers.size.height();
    painter.save();
    painter.resetTransform();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(whole.topLeft(), layers.base);
    const QPoint glowAt(int(std::lround(whole.left() + w * (0.2 + 0.6 * p))) - layers.glowCentre,
                        glowRow(whole.top(), h) - layers.glowCentre);
    // Only the part over the target, at its own size: a clip would cost more than the blit.
    const QRect shown = QRect(glowAt, layers.glow.size()) & whole;
    if (!shown.isEmpty())
        painter.drawImage(shown.topLeft(), layers.glow, shown.translated(-glowAt));
    painter.restore();
    return true;
}

// Whether path is made of upright rectangles only that, under the painter's plain translation, together
// hold every pixel of target: each pixel's row lies wholly inside rectangles whose spans join up across the
// pixel, so a clip to the path lets it through at full coverage, as no clip does.
bool rectsHoldTarget(const QPainter &painter, const QPainterPath &path, const QRectF &target)
{
    QRect whole;
    if (!wholeDeviceRect(painter, target, &whole) || path.elementCount() % 5 != 0)
        return false;
    const QTransform &t = painter.worldTransform();
    struct Rows
    {
        int top;    // the first row wholly inside
        int bottom; // past the last one
        double left;
        double right;
    };
    std::vector<Rows> rects;
    rects.reserve(size_t(path.elementCount() / 5));
    for (int i = 0; i < path.elementCount(); i += 5) {
        const QPainterPath::Element a = path.elementAt(i), b = path.elementAt(i + 1), c = path.elementAt(i + 2),
                                    d = path.elementAt(i + 3), e = path.elementAt(i + 4);
        if (!a.isMoveTo() || !b.isLineTo() || !c.isLineTo() || !d.isLineTo() || !e.isLineTo() || e.x != a.x
            || e.y != a.y || a.y != b.y || b.x != c.x || c.y != d.y || d.x != a.x)
            return false;
        const Rows r{std::max(whole.top(), int(std::ceil(std::min(a.y, c.y) + t.dy()))),
                     std::min(whole.bottom() + 1, int(std::floor(std::max(a.y, c.y) + t.dy()))),
                     std::min(a.x, b.x) + t.dx(), std::max(a.x, b.x) + t.dx()};
        if (r.top < r.bottom && r.left < r.right)
            rects.push_back(r);
    }
    std::vector<int> edges{whole.top(), whole.bottom() + 1};
    for (const Rows &r : rects)
        edges.insert(edges.end(), {r.top, r.bottom});
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    std::vector<std::pair<double, double>> spans;
    for (size_t k = 0; k + 1 < edges.size(); ++k) {
        const int y = edges[k];
        if (y < whole.top() || y > whole.bottom())
            continue;
        spans.clear();
        for (const Rows &r : rects)
            if (r.top <= y && r.bottom > y)
                spans.emplace_back(r.left, r.right);
        std::sort(spans.begin(), spans.end());
        double reached = whole.left();
        for (const auto &[from, to] : spans) {
            if (from > reached)
                break;
            reached = std::max(reached, to);
        }
        if (reached < whole.right() + 1)
            return false;
    }
    return true;
}

} // namespace

void IntroPlay::takeFields(const IntroItem &item)
{
    name = item.name;
    kind = int(item.kind);
    style = item.style;
    title = item.title;
    subtitle = item.subtitle;
    bg = item.bg;
    bg2 = item.bg2;
    accent = item.accent;
    text = item.text;
    logo = item.logo;
    image = item.image;
    media = item.media;
    ms = item.ms;
    hold = item.hold;
    quiet = item.quiet;
    after = item.after;
    length = std::max(kMinimumLengthMs, item.ms);
}

IntroPlay IntroPlay::fromItem(const IntroItem &item)
{
    IntroPlay play;
    play.takeFields(item);
    play.logoPicture = loadIntroPicture(item.logo, 1600);
    play.imagePicture = loadIntroPicture(item.image, 3840);
    return play;
}

QImage loadIntroPicture(const QString &path, int largestSide)
{
    if (path.isEmpty())
        return {};
    QImageReader reader(path);
    reader.setAutoTransform(true);
    QImage picture = reader.read();
    if (picture.isNull())
        return {};
    if (std::max(picture.width(), picture.height()) > largestSide)
        picture = picture.scaled(largestSide, largestSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

IntroMoment IntroMoment::at(double timeMs, int length)
{
    IntroMoment m;
    m.timeMs = timeMs;
    m.inProgress = clamp01(timeMs / kInMs);
    const double outStart = length - kOutMs;
    m.outProgress = clamp01((timeMs - outStart) / kOutMs);
    m.leaving = timeMs >= outStart;
    m.cover = m.leaving ? 1 - easeInOutCubic(m.outProgress) : easeInOutCubic(m.inProgress);
    m.textOpacity = 1 - clamp01(1.8 * m.outProgress);
    return m;
}

void paintIntro(QPainter &painter, const QRectF &target, const IntroPlay &play, double timeMs, const QImage &video,
                bool placeholder)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (play.style == IntroPlay::kVideoKind) {
        paintVideoFile(painter, target, play, timeMs, video, placeholder);
        painter.restore();
        return;
    }
    const IntroMoment m = IntroMoment::at(timeMs, play.length);
    const IntroStyle *style = styleOf(play.style);
    const bool drawn = m.cover > kUncovered || (style->paintsUncovered && (timeMs < kInMs || m.leaving));
    if (drawn)
        style->paint(painter, target, play, m);
    painter.restore();
}

void cacheLargeGlyphs()
{
    if (!qEnvironmentVariableIsSet("QT_MAX_CACHED_GLYPH_SIZE"))
        qputenv("QT_MAX_CACHED_GLYPH_SIZE", "256");
}

void publishIntroHooks(StudioContext &context)
{
    std::shared_ptr<const EngineHooks> current = context.engineHooks.load();
    std::shared_ptr<const EngineHooks> next;
    do {
        auto hooks = current ? std::make_shared<EngineHooks>(*current) : std::make_shared<EngineHooks>();
        hooks->paintIntro = &paintIntro;
        next = std::move(hooks);
    } while (!context.engineHooks.compare_exchange_weak(current, next));
}

void fillRectIn(QPainter &painter, const QRectF &rect, const QBrush &brush, const QRect *window)
{
    if (window) {
        painter.save();
        painter.setClipping(false);
        bool filled = false;
        {
            const editor::OnePassWindow kept(*window);
            filled = editor::fillRectOnePass(painter, rect, brush);
        }
        painter.restore();
        if (filled)
            return;
    }
    if (brush.style() == Qt::SolidPattern)
        painter.fillRect(rect, brush.color());
    else
        painter.fillRect(rect, brush);
}

void paintIntroBackground(QPainter &painter, const QRectF &target, const IntroPlay &play, double timeMs)
{
    paintIntroBackgroundIn(painter, target, play, timeMs, nullptr);
}

void paintIntroBackgroundIn(QPainter &painter, const QRectF &target, const IntroPlay &play, double timeMs,
                            const QRect *window)
{
    const double length = play.length < 2 ? 1 : play.length;
    const double p = clamp01(timeMs / length);
    const double w = target.width();
    const double h = target.height();
    if (play.imagePicture.isNull()) {
        // The kept layers are blitted band by band on all cores, or from a pool thread when clipped (a
        // clipped blit is filled span by span). (Turned or scaled, the gradients are filled here: the engine
        // steps them a little differently when one thread fills all of their spans.)
        if (introBackgroundBlits(painter, target, play)) {
            paintInBands(painter, [&](QPainter &band) { paintCachedBackground(band, target, play, p); });
            return;
        }
        QLinearGradient base(target.topLeft(), target.bottomRight());
        base.setColorAt(0, play.bg);
        base.setColorAt(1, play.bg2);
        fillRectIn(painter, target, base, window);
        QRadialGradient glow(QPointF(target.left() + w * (0.2 + 0.6 * p), target.top() + 0.38 * h), 0.95 * h);
        QColor a = play.accent;
        a.setAlpha(58);
        glow.setColorAt(0, a);
        a.setAlpha(0);
        glow.setColorAt(1, a);
        fillRectIn(painter, target, glow, window);
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(coverRect(play.imagePicture.size(), target, 1 + 0.08 * p), play.imagePicture);
    painter.restore();
    QLinearGradient shade(target.topLeft(), target.bottomLeft());
    shade.setColorAt(0, QColor(0, 0, 0, 60));
    shade.setColorAt(1, QColor(0, 0, 0, 165));
    painter.fillRect(target, shade);
}

namespace {

// A stand-in device with another device's metrics, so that text is laid out on it as on that device, whose
// engine keeps the glyph outlines Qt fills for text it cannot draw from cached glyphs (in perspective): its
// fallback takes each text item's outline at the origin and fills it with the painter moved to the item.
class OutlineRecorder final : public QPaintEngine
{
public:
    OutlineRecorder()
        : QPaintEngine(QPaintEngine::AllFeatures)
    {
    }
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &) override {}
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    void drawPath(const QPainterPath &path) override
    {
        const QTransform &at = painter()->worldTransform();
        if (runs && at.type() <= QTransform::TxTranslate)
            runs->append({path, QPointF(at.dx(), at.dy()), path.controlPointRect().translated(at.dx(), at.dy())});
        else
            runs = nullptr; // not the fallback's one move: the text is not kept
    }
    Type type() const override { return QPaintEngine::User; }
    QList<IntroTextRun> *runs = nullptr;
};

class OutlineDevice final : public QPaintDevice
{
public:
    explicit OutlineDevice(const QPaintDevice &like)
        : m_like(like)
    {
    }
    QPaintEngine *paintEngine() const override { return &m_engine; }
    OutlineRecorder &recorder() { return m_engine; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return m_like.width();
        case PdmHeight:
            return m_like.height();
        case PdmWidthMM:
            return m_like.widthMM();
        case PdmHeightMM:
            return m_like.heightMM();
        case PdmNumColors:
            return m_like.colorCount();
        case PdmDepth:
            return m_like.depth();
        case PdmDpiX:
            return m_like.logicalDpiX();
        case PdmDpiY:
            return m_like.logicalDpiY();
        case PdmPhysicalDpiX:
            return m_like.physicalDpiX();
        case PdmPhysicalDpiY:
            return m_like.physicalDpiY();
        case PdmDevicePixelRatio:
            return m_like.devicePixelRatio();
        case PdmDevicePixelRatioScaled:
            return int(m_like.devicePixelRatioF() * devicePixelRatioFScale());
        }
        return 0;
    }

private:
    const QPaintDevice &m_like;
    mutable OutlineRecorder m_engine;
};

// The device rows rect spans under m, two more on each side; false where a corner is not in front of the eye.
bool deviceRows(const QTransform &m, const QRectF &rect, double *top, double *bottom)
{
    *top = std::numeric_limits<double>::infinity();
    *bottom = -*top;
    for (const QPointF &c : {rect.topLeft(), rect.topRight(), rect.bottomLeft(), rect.bottomRight()}) {
        const double w = m.m13() * c.x() + m.m23() * c.y() + m.m33();
        if (!(w > 1e-6))
            return false;
        const double y = (m.m12() * c.x() + m.m22() * c.y() + m.m32()) / w;
        *top = std::min(*top, y - 2);
        *bottom = std::max(*bottom, y + 2);
    }
    return true;
}

// Whether rect under painter's transform may reach the device rows of within (null: any row). A fill that
// cannot reach a band's rows leaves its pixels as they are.
bool mayReach(const QPainter &painter, const QRectF &rect, const QRect *within)
{
    double top, bottom;
    return !within || !deviceRows(painter.combinedTransform(), rect, &top, &bottom)
        || (bottom >= within->top() && top <= within->bottom() + 1);
}

// The run's outline as a path of this band's own: a path caches its bounds and converted form in itself, and
// two threads drawing one path at once race there. Its glyphs go from right to left: the engine's rasteriser
// files each row's cells searching from the left, and each cell sums the same in any order.
QPainterPath ownOutline(const IntroTextRun &run)
{
    QPainterPath own;
    own.addPath(rightToLeft(run.outline));
    own.setFillRule(run.outline.fillRule());
    return own;
}

void drawIntroLine(QPainter &painter, const IntroTextLine &line, const QString &text, const QFont &font,
                   const QRect *within, const QRect *window = nullptr)
{
    if (!line.kept) {
        painter.setFont(font);
        painter.setPen(line.colour);
        painter.drawText(line.rect, Qt::AlignCenter, text);
        return;
    }
    // As Qt's fallback fills them.
    const QBrush brush(line.colour);
    for (const IntroTextRun &run : line.runs) {
        if (!mayReach(painter, run.bounds, within))
            continue;
        const QPainterPath own = ownOutline(run);
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing, !(font.styleStrategy() & QFont::NoAntialias));
        painter.translate(run.at.x(), run.at.y());
        if (window) {
            // The same fill, over the window's rows alone.
            painter.setClipping(false);
            painter.setPen(Qt::NoPen);
            painter.setBrush(brush);
            const editor::OnePassWindow kept(*window);
            editor::drawPathOnePass(painter, own);
        } else {
            painter.fillPath(own, brush);
        }
        painter.restore();
    }
}

// Where a fill's pixels lie against a clip rectangle seen through a transform that keeps it in front of the eye.
enum class AgainstClip { Inside, Outside, Across };

// The pixels the fill of rect under m may touch against clip under m: every one of them wholly inside the
// clip's (convex) outline, so that the clip lets it through at full coverage, or every one wholly outside.
AgainstClip againstClip(const QTransform &m, const QRectF &rect, const QRectF &clip)
{
    // Both outlines as the device sees them, each in front of the eye.
    const auto mapped = [&m](const QRectF &r, QPointF *out) {
        const QPointF corners[4] = {r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()};
        for (int i = 0; i < 4; ++i) {
            const QPointF c = corners[i];
            const double w = m.m13() * c.x() + m.m23() * c.y() + m.m33();
            if (!(w > 1e-6))
                return false;
            out[i] = QPointF((m.m11() * c.x() + m.m21() * c.y() + m.m31()) / w,
                             (m.m12() * c.x() + m.m22() * c.y() + m.m32()) / w);
        }
        return true;
    };
    QPointF quad[4], box[4];
    if (!mapped(clip, quad) || !mapped(rect, box))
        return AgainstClip::Across;
    double area = 0;
    for (int i = 0; i < 4; ++i)
        area += quad[i].x() * quad[(i + 1) % 4].y() - quad[(i + 1) % 4].x() * quad[i].y();
    if (!(std::abs(area) > 1))
        return AgainstClip::Across;
    const double turn = area > 0 ? 1 : -1;
    // A pixel the fill touches lies within 1.5 pixels of the rectangle's (convex) outline, and its distance to
    // a side of the clip is least at one of the outline's corners: three pixels leave one to spare.
    constexpr double kMargin = 3;
    bool inside = true;
    for (int i = 0; i < 4; ++i) {
        const QPointF a = quad[i], b = quad[(i + 1) % 4];
        const double length = std::hypot(b.x() - a.x(), b.y() - a.y());
        if (!(length > 1e-9))
            return AgainstClip::Across;
        bool outside = true;
        for (const QPointF &c : box) {
            const double d = turn * ((b.x() - a.x()) * (c.y() - a.y()) - (b.y() - a.y()) * (c.x() - a.x())) / length;
            inside = inside && d >= kMargin;
            outside = outside && d <= -kMargin;
        }
        if (outside)
            return AgainstClip::Outside;
    }
    return inside ? AgainstClip::Inside : AgainstClip::Across;
}

struct LineToKeep
{
    IntroTextLine *line;
    const QFont *font;
    const QString *text;
};

// Lays out lines with painter's device metrics on this thread and keeps their outlines; false, with none kept,
// where a line's text does not come out as outlines moved to their items.
bool keepOutlines(const QPainter &painter, const QList<LineToKeep> &lines)
{
    if (!painter.device())
        return false;
    OutlineDevice device(*painter.device());
    QPainter recording(&device);
    bool kept = true;
    for (const LineToKeep &k : lines) {
        device.recorder().runs = &k.line->runs;
        recording.setFont(*k.font);
        recording.setPen(k.line->colour);
        recording.drawText(k.line->rect, Qt::AlignCenter, *k.text);
        k.line->kept = true;
        if (!device.recorder().runs) {
            kept = false;
            break;
        }
    }
    if (!kept)
        for (const LineToKeep &k : lines) {
            k.line->runs.clear();
            k.line->kept = false;
        }
    return kept;
}

} // namespace

IntroTextLayout layoutIntroText(const QPainter &painter, const QRectF &target, const IntroPlay &play, double timeMs,
                                double opacity)
{
    IntroTextLayout l;
    if (opacity <= 0.001)
        return l;
    l.shown = true;
    l.target = target;
    l.opacity = opacity;
    const double w = target.width();
    const double h = target.height();
    const double cx = target.center().x();
    const double t = timeMs - 405;
    const double logoScale = easeOutBack(t / 520);
    const double logoFade = clamp01(t / 260);
    const double titleEase = 1 - std::pow(1 - clamp01((t - 140) / 620), 3);
    const double barEase = easeInOutCubic((t - 320) / 620);
    const double subEase = 1 - std::pow(1 - clamp01((t - 460) / 640), 3);

    l.hasTitle = !play.title.trimmed().isEmpty();
    l.hasSubtitle = !play.subtitle.trimmed().isEmpty();
    l.hasLogo = !play.logoPicture.isNull();

    l.titleFont = painter.font();
    l.titleFont.setWeight(QFont::Bold);
    l.titleFont.setPixelSize(std::max(8, int(std::lround(0.095 * h))));
    if (l.hasTitle)
        fitPixelSize(l.titleFont, play.title, 0.095 * h, 8, 0.86 * w);
    l.subFont = painter.font();
    l.subFont.setPixelSize(std::max(6, int(std::lround(0.042 * h))));
    l.subFont.setLetterSpacing(QFont::PercentageSpacing, 100 + 30 * (1 - subEase));
    if (l.hasSubtitle)
        fitPixelSize(l.subFont, play.subtitle, 0.042 * h, 6, 0.86 * w);

    const double lh = !l.hasLogo ? 0 : (l.hasTitle ? 0.2 * h : 0.32 * h);
    const double th = l.hasTitle ? QFontMetricsF(l.titleFont).height() : 0;
    const double sh = l.hasSubtitle ? QFontMetricsF(l.subFont).height() : 0;
    const double b = 0.035 * h;
    const double g = 0.04 * h;
    l.hasBar = l.hasTitle || l.hasLogo;
    const double block = (l.hasLogo && l.hasTitle ? g : 0) + lh + th + (l.hasBar ? b : 0) + sh;
    double y = target.center().y() - block / 2;

    double barLength = 0;
    if (l.hasLogo) {
        const QSizeF size =
            QSizeF(play.logoPicture.size()).scaled(0.6 * w, lh, Qt::KeepAspectRatio) * (0.6 + 0.4 * logoScale);
        l.logoBox = QRectF(cx - size.width() / 2, y + lh / 2 - size.height() / 2, size.width(), size.height());
        l.logoFade = logoFade;
        y += lh + (l.hasTitle ? g : 0);
        barLength = 0.18 * w;
    }
    if (l.hasTitle) {
        const QRectF line(target.left(), y, w, th);
        l.titleClip = line.adjusted(0, -0.1 * th, 0, 0.05 * th);
        const QRectF moved = line.translated(0, (1 - titleEase) * th * 1.05);
        l.titleShadow.rect = moved.translated(0.003 * h, 0.004 * h);
        l.titleShadow.colour = QColor(0, 0, 0, 90);
        l.title.rect = moved;
        l.title.colour = play.text;
        barLength = std::min(0.32 * w, 0.62 * QFontMetricsF(l.titleFont).horizontalAdvance(play.title));
        y += th;
    }
    if (l.hasBar) {
        const double thick = std::max(2.0, 0.0065 * h);
        const double bw = barLength * barEase;
        l.bar = QRectF(cx - bw / 2, y + b / 2 - thick / 2, bw, thick);
        y += b;
    }
    if (l.hasSubtitle) {
        l.subOpacity = 0.9 * subEase;
        l.subtitle.rect = QRectF(target.left(), y + (1 - subEase) * sh * 0.4, w, sh);
        l.subtitle.colour = play.text;
    }
    return l;
}

void keepIntroTextOutlines(const QPainter &painter, const IntroPlay &play, IntroTextLayout &l)
{
    if (!l.shown)
        return;
    QList<LineToKeep> lines;
    if (l.hasTitle)
        lines << LineToKeep{&l.titleShadow, &l.titleFont, &play.title}
              << LineToKeep{&l.title, &l.titleFont, &play.title};
    if (l.hasSubtitle)
        lines << LineToKeep{&l.subtitle, &l.subFont, &play.subtitle};
    l.outlinesKept = keepOutlines(painter, lines);
}

namespace {

// The title and its shadow through the title's clip, over the window's pixels alone: without the clip where
// it changes nothing (each kept outline that may reach the rows lies wholly inside the clip, or wholly outside
// and is left out), else each outline in one walk through the clip's own coverage. In perspective the clip is
// an outline the engine rasterises over every row of the picture for each band. False, with nothing drawn,
// where the outlines were not kept or the one walk does not take them.
bool drawTitleInWindow(QPainter &painter, const IntroPlay &play, const IntroTextLayout &l, const QRect *within,
                       const QRect *window)
{
    if (!window || !l.titleShadow.kept || !l.title.kept)
        return false;
    const QTransform m = painter.combinedTransform();
    if (m.type() != QTransform::TxProject)
        return false;
    IntroTextLine shown[2] = {l.titleShadow, l.title};
    bool across = false;
    for (IntroTextLine &line : shown) {
        QList<IntroTextRun> runs;
        for (const IntroTextRun &run : line.runs) {
            if (!mayReach(painter, run.bounds, within))
                continue;
            const AgainstClip where = againstClip(m, run.bounds, l.titleClip);
            across = across || where == AgainstClip::Across;
            if (where != AgainstClip::Outside)
                runs.append(run);
        }
        line.runs = runs;
    }
    if (!across) {
        for (const IntroTextLine &line : shown)
            drawIntroLine(painter, line, play.title, l.titleFont, within, window);
        return true;
    }
    bool first = true;
    for (const IntroTextLine &line : shown) {
        const QBrush brush(line.colour);
        for (const IntroTextRun &run : line.runs) {
            const QPainterPath own = ownOutline(run);
            painter.save();
            painter.setRenderHint(QPainter::Antialiasing, !(l.titleFont.styleStrategy() & QFont::NoAntialias));
            painter.translate(run.at.x(), run.at.y());
            painter.setPen(Qt::NoPen);
            painter.setBrush(brush);
            painter.setClipping(false);
            bool filled;
            {
                const editor::OnePassWindow kept(*window);
                filled = editor::fillPathThroughOnePass(painter, own, l.titleClip, m);
            }
            painter.restore();
            if (!filled && first)
                return false;
            first = false;
            if (!filled) {
                // As the engine would: through the band's clip and the title's.
                painter.save();
                painter.setClipRect(l.titleClip, Qt::IntersectClip);
                painter.translate(run.at.x(), run.at.y());
                painter.setRenderHint(QPainter::Antialiasing, !(l.titleFont.styleStrategy() & QFont::NoAntialias));
                painter.fillPath(own, brush);
                painter.restore();
            }
        }
    }
    return true;
}

} // namespace

void drawIntroText(QPainter &painter, const IntroPlay &play, const IntroTextLayout &l, const QRect *within,
                   const QRect *window)
{
    if (!l.shown)
        return;
    painter.save();
    painter.setOpacity(painter.opacity() * l.opacity);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    if (l.hasLogo && mayReach(painter, l.logoBox, within)) {
        const double before = painter.opacity();
        painter.setOpacity(before * l.logoFade);
        painter.drawImage(l.logoBox, play.logoPicture);
        painter.setOpacity(before);
    }
    if (l.hasTitle && mayReach(painter, l.titleClip, within)) {
        if (!drawTitleInWindow(painter, play, l, within, window)) {
            painter.save();
            painter.setClipRect(l.titleClip, Qt::IntersectClip);
            drawIntroLine(painter, l.titleShadow, play.title, l.titleFont, within);
            drawIntroLine(painter, l.title, play.title, l.titleFont, within);
            painter.restore();
        }
    }
    if (l.hasBar && mayReach(painter, l.bar, within))
        fillRectIn(painter, l.bar, play.accent, window);
    if (l.hasSubtitle) {
        painter.setOpacity(painter.opacity() * l.subOpacity);
        drawIntroLine(painter, l.subtitle, play.subtitle, l.subFont, within, window);
    }
    painter.restore();
}

QList<CostlyRows> introTextRows(const IntroTextLayout &l, const QTransform &toDevice)
{
    QList<CostlyRows> rows;
    if (!l.shown)
        return rows;
    // A text fill costs a band that reaches it about the same whatever its rows: measured at 1080p against
    // rows of the turned background (each band's pieces kept to its pixels), the logo as 0.05 of the height,
    // the subtitle and bar 0.025, the title and its shadow 0.035, or 0.05 while they run across the edge of
    // the title's clip.
    const double h = l.target.height();
    const auto add = [&](bool has, const QRectF &rect, double cost, bool whole) {
        double top, bottom;
        if (has && deviceRows(toDevice, rect, &top, &bottom))
            rows.append({int(std::floor(top)), int(std::ceil(bottom)), cost * h, whole});
    };
    const bool acrossClip =
        l.titleShadow.rect.bottom() > l.titleClip.bottom() && l.title.rect.top() < l.titleClip.bottom();
    add(l.hasLogo, l.logoBox, 0.05, false);
    add(l.hasTitle, l.titleClip, acrossClip ? 0.05 : 0.035, true); // the title's own clip
    add(l.hasSubtitle, l.subtitle.rect.united(l.hasBar ? l.bar : l.subtitle.rect), 0.025, false);
    return rows;
}

void paintIntroText(QPainter &painter, const QRectF &target, const IntroPlay &play, double timeMs, double opacity)
{
    drawIntroText(painter, play, layoutIntroText(painter, target, play, timeMs, opacity));
}

void paintIntroCard(QPainter &painter, const QRectF &target, const IntroPlay &play, double timeMs, double textOpacity)
{
    paintIntroBackground(painter, target, play, timeMs);
    paintIntroText(painter, target, play, timeMs, textOpacity);
}

QImage renderIntroCard(const QRectF &target, const IntroPlay &play, double timeMs, double textOpacity)
{
    QImage picture;
    renderIntroCardInto(picture, target, play, timeMs, textOpacity);
    return picture;
}

void renderIntroCardInto(QImage &picture, const QRectF &target, const IntroPlay &play, double timeMs,
                         double textOpacity)
{
    const QSize size(std::max(1, int(std::ceil(target.width()))), std::max(1, int(std::ceil(target.height()))));
    if (picture.size() != size || picture.format() != QImage::Format_ARGB32_Premultiplied || !picture.isDetached())
        picture = QImage(size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(-target.topLeft());
    paintIntroCard(painter, target, play, timeMs, textOpacity);
}

namespace {

// The card under a clip to path drawn in bands of rows: each band clips only its own rows and puts the kept layers
// on through that clip on all cores, while this thread clips the whole picture for the text. The layers are blitted
// at whole pixels, and a band's view moves nothing within a pixel; its glow keeps its row.
bool paintClippedCardInRows(QPainter &painter, const QRectF &target, const IntroPlay &play, double timeMs,
                            double textOpacity, const QPainterPath &path)
{
    QRect whole;
    if (!play.imagePicture.isNull() || !wholeDeviceRect(painter, target, &whole))
        return false;
    const auto glowAlike = [&](int top) {
        return glowRow(whole.top() - top, whole.height()) == glowRow(whole.top(), whole.height()) - top;
    };
    // Made here first, so the bands find the layers of a new size made instead of each making its own.
    backgroundLayers(whole.size(), play);
    if (!paintInRowViews(
            painter, {path}, glowAlike,
            [](QPainter &rows, const QList<QPainterPath> &own) { rows.setClipPath(own[0], Qt::IntersectClip); },
            [&](QPainter &rows, const QList<QPainterPath> &) { paintIntroBackground(rows, target, play, timeMs); },
            [&] { painter.setClipPath(path, Qt::ReplaceClip); }))
        return false;
    paintIntroText(painter, target, play, timeMs, textOpacity);
    return true;
}

} // namespace

void paintClippedCard(QPainter &painter, const QRectF &target, const IntroPlay &play, double timeMs, double textOpacity,
                      QPainterPath path)
{
    path.setFillRule(Qt::WindingFill);
    path = rightToLeft(path);
    painter.save();
    // A simple shape that already holds the whole target (a standing circle, diamond or pie) clips
    // nothing; the antialiased clip of a frame-sized shape is costly, so it is left off.
    QRect whole;
    if (!rectsHoldTarget(painter, path, target) && (path.elementCount() > 64 || !path.contains(target))) {
        if (paintClippedCardInRows(painter, target, play, timeMs, textOpacity, path)) {
            painter.restore();
            return;
        }
        painter.setClipPath(path, Qt::ReplaceClip);
    } else if (!wholeDeviceRect(painter, target, &whole) || !painter.device()
               || !whole.contains(QRect(0, 0, painter.device()->width(), painter.device()->height())))
        painter.setClipRect(target, Qt::ReplaceClip);
    else if (painter.hasClipping())
        painter.setClipping(false); // a target over the whole picture has nothing to clip
    paintIntroCard(painter, target, play, timeMs, textOpacity);
    painter.restore();
}

QRectF coverRect(const QSizeF &size, const QRectF &target, double factor)
{
    const QSizeF s = size.scaled(target.size(), Qt::KeepAspectRatioByExpanding) * factor;
    return QRectF(target.center().x() - s.width() / 2, target.center().y() - s.height() / 2, s.width(), s.height());
}

double introHash(std::int64_t n, std::int64_t salt)
{
    std::uint32_t u = std::uint32_t(std::uint64_t(n) * 747796405u + std::uint64_t(salt));
    u ^= u >> 16;
    u *= 0x7FEB352Du;
    u ^= u >> 15;
    u *= 0x846CA68Bu;
    u ^= u >> 16;
    return double(u & 0xFFFFFFu) / 16777216.0;
}

bool introBackgroundBlits(const QPainter &painter, const QRectF &target, const IntroPlay &play)
{
    QRect whole;
    return play.imagePicture.isNull() && wholeDeviceRect(painter, target, &whole);
}

bool introCardIsOpaque(const QRectF &target, const IntroPlay &play)
{
    // On whole pixels the kept layers are blitted over every pixel of the card's picture, and an opaque base
    // leaves none of them see-through whatever is drawn over it.
    const QSizeF size = target.size();
    return play.imagePicture.isNull() && play.bg.alpha() == 255 && play.bg2.alpha() == 255 && size.width() >= 1
        && size.height() >= 1 && size.width() == std::floor(size.width()) && size.height() == std::floor(size.height());
}
