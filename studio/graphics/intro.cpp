// The intro renderer's entry, its time model and the card painters every style shares.
#include "studio/graphics/intro.h"

#include "common/bands.h"
#include "common/bytemul.h"
#include "common/poolthread.h"
#include "common/radialfill.h"
#include "common/linearshade.h"
#include "common/onepassfill.h"
#include "common/vectorforms.h"
#include "studio/engine/gfx/easing.h"
#include "studio/graphics/introitem.h"
#include "studio/graphics/introstyles.h"
#include "studio/model/studiocontext.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QImageReader>
#include <QLinearGradient>
#include <QPaintEngine>
#include <QPainter>
#include <QRadialGradient>
#include <QThread>
#include <QThreadPool>
#include <QtGui/private/qpaintengine_raster_p.h>
#include <QtMath>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <list>
#include <mutex>
#include <optional>
#include <vector>

namespace {

// Whether a text may be laid out on more than one line.
bool breaksLines(const QString &text)
{
    return text.contains(QLatin1Char('\n')) || text.contains(QChar::LineSeparator)
        || text.contains(QChar::ParagraphSeparator);
}

// The glyphs' ink of one line of text centred in box's height, laid on its baseline.
QRectF lineInk(const QFontMetricsF &metrics, const QRectF &box, const QString &text)
{
    const double baseline = box.top() + (box.height() - metrics.height()) / 2 + metrics.ascent();
    return metrics.tightBoundingRect(text).translated(0, baseline);
}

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

namespace {

double playProgress(const IntroPlay &play, double timeMs)
{
    const double length = play.length < 2 ? 1 : play.length;
    return clamp01(timeMs / length);
}

// The card's base, corner to corner.
QLinearGradient baseGradient(const QRectF &target, const IntroPlay &play)
{
    QLinearGradient base(target.topLeft(), target.bottomRight());
    base.setColorAt(0, play.bg);
    base.setColorAt(1, play.bg2);
    return base;
}

// The accent's glow over the base, sliding across as the play goes on.
QRadialGradient glowGradient(const QRectF &target, const IntroPlay &play, double p)
{
    const double w = target.width();
    const double h = target.height();
    QRadialGradient glow(QPointF(target.left() + w * (0.2 + 0.6 * p), target.top() + 0.38 * h), 0.95 * h);
    QColor a = play.accent;
    a.setAlpha(58);
    glow.setColorAt(0, a);
    a.setAlpha(0);
    glow.setColorAt(1, a);
    return glow;
}

} // namespace

void paintIntroBackground(QPainter &painter, const QRectF &target, const IntroPlay &play, double timeMs)
{
    paintIntroBackgroundIn(painter, target, play, timeMs, nullptr);
}

void paintIntroBackgroundIn(QPainter &painter, const QRectF &target, const IntroPlay &play, double timeMs,
                            const QRect *window)
{
    const double p = playProgress(play, timeMs);
    if (play.imagePicture.isNull()) {
        // The kept layers are blitted band by band on all cores, or from a pool thread when clipped (a
        // clipped blit is filled span by span). (Turned or scaled, the gradients are filled here: the engine
        // steps them a little differently when one thread fills all of their spans.)
        if (introBackgroundBlits(painter, target, play)) {
            paintInBands(painter, [&](QPainter &band) { paintCachedBackground(band, target, play, p); });
            return;
        }
        fillRectIn(painter, target, baseGradient(target, play), window);
        fillRectIn(painter, target, glowGradient(target, play, p), window);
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
    // A glyph drawn as a picture (a colour font) has no outline to keep.
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override { runs = nullptr; }
    void drawImage(const QRectF &, const QImage &, const QRectF &, Qt::ImageConversionFlags) override
    {
        runs = nullptr;
    }
    void drawPath(const QPainterPath &path) override
    {
        const QTransform &at = painter()->worldTransform();
        if (painter()->hasClipping())
            clip = at.mapRect(painter()->clipBoundingRect());
        if (runs && at.type() <= QTransform::TxTranslate)
            runs->append({path, QPointF(at.dx(), at.dy()), path.controlPointRect().translated(at.dx(), at.dy())});
        else
            runs = nullptr; // not the fallback's one move: the text is not kept
    }
    Type type() const override { return QPaintEngine::User; }
    QList<IntroTextRun> *runs = nullptr;
    // The text's box, where drawText clips to it (a text larger than its box).
    std::optional<QRectF> clip;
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

// Qt's own limit for glyphs it keeps as pictures (a glyph's pixel size on the device); larger glyphs it fills
// from their outlines each time they are drawn.
constexpr double kCachedGlyphPixels = 64;

// A line of text laid out once: its glyph outlines, and those filled in one opaque colour into a picture of its own.
struct TextLayer
{
    QString text;
    QString font; // QFont::key()
    QSizeF box;
    int flags = 0;
    QRgb colour = 0;
    bool antialiased = true;
    QPoint dpi;
    double resolution = 1;      // the picture's pixels to one of the box's
    QList<IntroTextRun> runs;   // against the box's top left
    std::optional<QRectF> clip; // the box, where the text overflows it and drawText clips to it
    QImage picture;
    QPoint origin; // of the picture in its own pixels, against the box's top left
    bool same(const TextLayer &o) const
    {
        return text == o.text && font == o.font && box == o.box && flags == o.flags && colour == o.colour
            && antialiased == o.antialiased && dpi == o.dpi && resolution == o.resolution;
    }
};

// Lays the text out as the painter's device would and fills its outlines, as Qt fills glyphs too large to keep;
// false where the text does not come out as outlines (a colour font's pictures).
bool fillTextLayer(const QPaintDevice &like, const QFont &font, TextLayer &layer)
{
    OutlineDevice device(like);
    {
        QPainter recording(&device);
        device.recorder().runs = &layer.runs;
        recording.setFont(font);
        recording.setPen(QColor(layer.colour));
        recording.drawText(QRectF(QPointF(0, 0), layer.box), layer.flags, layer.text);
    }
    if (!device.recorder().runs)
        return false;
    layer.clip = device.recorder().clip;
    QRectF ink;
    for (const IntroTextRun &run : layer.runs)
        ink = ink.united(run.bounds);
    if (layer.clip)
        ink &= *layer.clip;
    if (ink.isEmpty())
        return true; // nothing to fill: the picture stays null
    const double r = layer.resolution;
    layer.origin = QPoint(int(std::floor(r * ink.left())) - 1, int(std::floor(r * ink.top())) - 1);
    const QPoint end(int(std::ceil(r * ink.right())) + 1, int(std::ceil(r * ink.bottom())) + 1);
    layer.picture = QImage(end.x() - layer.origin.x(), end.y() - layer.origin.y(), QImage::Format_ARGB32_Premultiplied);
    layer.picture.fill(Qt::transparent);
    QPainter fill(&layer.picture);
    fill.setRenderHint(QPainter::Antialiasing, layer.antialiased);
    fill.translate(-QPointF(layer.origin));
    if (r != 1)
        fill.scale(r, r);
    if (layer.clip)
        fill.setClipRect(*layer.clip);
    const QBrush brush{QColor(layer.colour)};
    for (const IntroTextRun &run : layer.runs) {
        fill.save();
        fill.translate(run.at);
        fill.fillPath(run.outline, brush);
        fill.restore();
    }
    return true;
}

// The kept layer like the one asked for, made here where none is kept yet; false where the text cannot be kept.
bool textLayer(const QPaintDevice &like, const QFont &font, TextLayer &layer)
{
    static std::mutex mutex;
    static std::list<TextLayer> kept; // most recent first
    constexpr size_t kKept = 24;
    {
        const std::lock_guard lock(mutex);
        for (auto it = kept.begin(); it != kept.end(); ++it)
            if (it->same(layer)) {
                kept.splice(kept.begin(), kept, it);
                layer = kept.front();
                return true;
            }
    }
    // Filled without the lock: two threads may fill the same layer once each, alike.
    if (!fillTextLayer(like, font, layer))
        return false;
    const std::lock_guard lock(mutex);
    kept.push_front(layer);
    if (kept.size() > kKept)
        kept.pop_back();
    return true;
}

// A kept layer's resolution for drawing it at scale: a power of two, so that a play's few scales share a few
// pictures, each sampled at between 0.6 and 1.2 of its own pixels (neither blurred by much enlarging nor grainy
// from skipping its pixels).
double layerResolution(double scale)
{
    return std::exp2(std::clamp(std::ceil(std::log2(scale) - 0.25), -4.0, 2.0));
}

// picture (its outer ring of pixels clear) drawn on painter's device through toDevice (from its pixels, turned or
// scaled, not in perspective), sampled as the engine samples a turned picture, each row of it fetched from where the
// picture's footprint starts on that row and blitted through the painter's clip strip by strip over the rows it
// reaches: a band of rows comes out the same however the rows are cut, and each band pays for its own rows alone.
// False, with nothing drawn, where the sampling does not take the picture or the transform.
bool drawSampledPicture(QPainter &painter, const QImage &picture, const QTransform &toDevice);

} // namespace

void drawTextLine(QPainter &painter, const QRectF &rect, int flags, const QString &text)
{
    const QPen pen = painter.pen();
    const QTransform m = painter.combinedTransform();
    const QFont font = painter.font();
    const double pixels = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
    // In perspective Qt always fills the outlines.
    if (text.isEmpty() || pen.style() == Qt::NoPen || pen.brush().style() != Qt::SolidPattern || !painter.device()
        || m.type() >= QTransform::TxProject || !(pixels * std::sqrt(std::abs(m.determinant())) > kCachedGlyphPixels)) {
        painter.drawText(rect, flags, text);
        return;
    }
    const QColor colour = pen.color();
    TextLayer layer;
    layer.text = text;
    layer.font = font.key();
    layer.box = rect.size();
    layer.flags = flags;
    layer.colour = colour.rgb();
    layer.antialiased =
        painter.testRenderHint(QPainter::TextAntialiasing) && !(font.styleStrategy() & QFont::NoAntialias);
    layer.dpi = QPoint(painter.device()->logicalDpiX(), painter.device()->logicalDpiY());
    const bool upright = m.type() <= QTransform::TxTranslate;
    if (!upright)
        layer.resolution = layerResolution(std::sqrt(std::abs(m.determinant())));
    if (!textLayer(*painter.device(), font, layer)) {
        painter.drawText(rect, flags, text);
        return;
    }
    if (layer.picture.isNull())
        return;
    painter.save();
    painter.setOpacity(painter.opacity() * colour.alphaF());
    if (upright) {
        // On whole device pixels, as cached glyphs are placed: the picture is blitted, not resampled.
        const QPointF at = m.map(rect.topLeft());
        painter.resetTransform();
        painter.drawImage(QPoint(int(std::floor(at.x() + 0.5)), int(std::floor(at.y() + 0.5))) + layer.origin,
                          layer.picture);
    } else {
        // Turned or scaled, the picture kept for about this scale is sampled through the transform.
        const double r = layer.resolution;
        if (!drawSampledPicture(painter, layer.picture,
                                QTransform::fromTranslate(layer.origin.x(), layer.origin.y())
                                    * QTransform::fromScale(1 / r, 1 / r)
                                    * QTransform::fromTranslate(rect.left(), rect.top()) * m)) {
            painter.restore();
            painter.drawText(rect, flags, text);
            return;
        }
    }
    painter.restore();
}

namespace {

void drawIntroLine(QPainter &painter, const IntroTextLine &line, const QString &text, const QFont &font,
                   const QRect *within, const QRect *window = nullptr)
{
    if (!line.kept) {
        painter.setFont(font);
        painter.setPen(line.colour);
        drawTextLine(painter, line.rect, Qt::AlignCenter, text);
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

// Whether clip holds, within device rows [first, end), a row of more than one span or two rows whose spans have
// other ends: a clip the engine does not take for a rectangle, nor any other with the same spans in those rows.
bool unlikeRectangle(const QClipData &clip, int first, int end)
{
    if (clip.hasRectClip || !clip.m_spans)
        return false;
    const QSpan *seen = nullptr;
    for (int i = 0; i < clip.count; ++i) {
        const QSpan &s = clip.m_spans[i];
        if (s.y < first || s.y >= end)
            continue;
        if (seen && (seen->y == s.y || seen->x != s.x || seen->len != s.len))
            return true;
        seen = &s;
    }
    return false;
}

// The card under a clip to path drawn in bands of rows: each band clips only its own rows and puts the kept layers
// on through that clip on all cores, while the rows the text may reach are clipped on a view of their own. The
// layers are blitted at whole pixels, and a band's view moves nothing within a pixel; its glow keeps its row.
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
    // The text clips only the subpaths that reach the rows it may draw on: within those rows they are the
    // whole clip's cells. The engine blends and clips the title otherwise through a clip it takes for a
    // rectangle, so that is used only where those rows show it none, and so the whole clip none either.
    const IntroTextLayout text = layoutIntroText(painter, target, play, timeMs, textOpacity);
    IntroTextThrough through;
    const auto clipText = [&] { through.clip(painter, play, text, path); };
    if (!paintInRowViews(
            painter, {path}, glowAlike,
            [](QPainter &rows, const QList<QPainterPath> &own) { rows.setClipPath(own[0], Qt::IntersectClip); },
            [&](QPainter &rows, const QList<QPainterPath> &) { paintIntroBackground(rows, target, play, timeMs); },
            clipText))
        return false;
    through.draw(painter, play, text);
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

namespace {

// The raster engine's 16.16 fixed point for a turned rectangle's edges, 64 bits wide.
using EdgeFixed = qint64;
constexpr EdgeFixed kEdgeOne = 65536;

EdgeFixed edgeFixed(int i)
{
    return EdgeFixed(i) * kEdgeOne;
}

int edgeInt(EdgeFixed f)
{
    return int(f >> 16);
}

EdgeFixed edgeMul(EdgeFixed a, EdgeFixed b)
{
    return EdgeFixed((qlonglong(a) * qlonglong(b)) >> 16);
}

// Held to whole pixels of the 32-bit range, where a division by zero's stand-in lands.
EdgeFixed edgeOf(qreal x)
{
    const qreal t = x * kEdgeOne;
    if (t > qreal(INT_MAX) * kEdgeOne)
        return EdgeFixed(INT_MAX) * kEdgeOne;
    if (t < qreal(INT_MIN) * kEdgeOne)
        return EdgeFixed(INT_MIN) * kEdgeOne;
    return EdgeFixed(t);
}

qreal edgeDivide(qreal x, qreal y)
{
    if (y == 0)
        return x > 0 ? 1e20 : -1e20;
    return x / y;
}

bool sameSixtyFourth(qreal a, qreal b)
{
    return int((b - a) * 64.) == 0;
}

QPointF onSixtyFourths(const QPointF &p)
{
    return QPointF(std::floor(p.x() * 64) * (1 / qreal(64)), std::floor(p.y() * 64) * (1 / qreal(64)));
}

// The part of pixel column x's row slice [top, bottom) on the outer side of an edge crossing it from
// leftX to rightX, as the engine measures it.
EdgeFixed outside(int x, EdgeFixed top, EdgeFixed bottom, EdgeFixed leftX, EdgeFixed rightX, EdgeFixed slope,
                  EdgeFixed invSlope)
{
    const EdgeFixed pixelLeft = edgeFixed(x);
    const EdgeFixed pixelRight = edgeFixed(x) + kEdgeOne;
    const EdgeFixed leftY = top + edgeMul(pixelLeft - (slope > 0 ? leftX : rightX), invSlope);
    const EdgeFixed rightY = leftY + invSlope;
    if (leftX >= pixelLeft && rightX <= pixelRight)
        return edgeMul(bottom - top, leftX - pixelLeft + ((rightX - leftX) >> 1));
    if (leftX >= pixelRight)
        return bottom - top;
    if (leftX >= pixelLeft)
        return slope > 0 ? (bottom - top) - (((pixelRight - leftX) >> 1) * (rightY - top) >> 16)
                         : (bottom - top) - (((pixelRight - leftX) >> 1) * (bottom - rightY) >> 16);
    if (rightX <= pixelLeft)
        return 0;
    if (rightX <= pixelRight)
        return slope > 0 ? ((rightX - pixelLeft) >> 1) * (bottom - leftY) >> 16
                         : ((rightX - pixelLeft) >> 1) * (leftY - top) >> 16;
    return slope > 0 ? (bottom - rightY) + ((rightY - leftY) >> 1) : (rightY - top) + ((leftY - rightY) >> 1);
}

struct EngineSpan
{
    int x, len, y, coverage;
};

// The line pa-pb cut to the rect as the engine cuts it: each end moved onto the left or right side first, then
// onto the top or bottom, along the line as it stands after each move. False where nothing of it is left.
bool clipLineTo(const QRectF &rect, QPointF &pa, QPointF &pb)
{
    qreal &x1 = pa.rx();
    qreal &y1 = pa.ry();
    qreal &x2 = pb.rx();
    qreal &y2 = pb.ry();
    if (!qIsFinite(x1) || !qIsFinite(y1) || !qIsFinite(x2) || !qIsFinite(y2))
        return false;
    // One axis's sides: both ends onto [low, high], the other coordinate moved along.
    const auto cut = [](qreal &u1, qreal &v1, qreal &u2, qreal &v2, qreal low, qreal high) {
        if (u1 < low) {
            if (u2 <= low)
                return false;
            v1 += (v2 - v1) / (u2 - u1) * (low - u1);
            u1 = low;
        } else if (u1 > high) {
            if (u2 >= high)
                return false;
            v1 += (v2 - v1) / (u2 - u1) * (high - u1);
            u1 = high;
        }
        if (u2 < low) {
            v2 += (v2 - v1) / (u2 - u1) * (low - u2);
            u2 = low;
        } else if (u2 > high) {
            v2 += (v2 - v1) / (u2 - u1) * (high - u2);
            u2 = high;
        }
        return true;
    };
    return cut(x1, y1, x2, y2, rect.left(), rect.right()) && cut(y1, x1, y2, x2, rect.top(), rect.bottom());
}

// The spans the engine's rasteriser makes, antialiased, for a fill of a rectangle whose device mid-left and
// mid-right points are a and b, `width` its height over its length, inside the device pixels clip. False
// where the rectangle lies within 1/64 pixel of upright (the engine takes other paths there).
// The rectangle's mid line a-b cut to what can reach the device pixels clip, into pa-pb, and width (its height over
// its length) made relative to the cut line, as the engine's rasteriser starts. False where nothing is left to fill.
bool lineInReach(const QRect &clip, const QPointF &a, const QPointF &b, QPointF &pa, QPointF &pb, qreal &width)
{
    if (a == b || !(width > 0.0) || clip.isEmpty())
        return false;
    pa = a;
    pb = b;
    const QPointF offs = QPointF(qAbs(b.y() - a.y()), qAbs(b.x() - a.x())) * width * 0.5;
    const QRectF reach(clip.topLeft() - offs, clip.bottomRight() + QPoint(1, 1) + offs);
    if (!clipLineTo(reach, pa, pb))
        return false;
    const QPointF d0 = a - b;
    const qreal w0 = d0.x() * d0.x() + d0.y() * d0.y();
    const QPointF d = pa - pb;
    const qreal w = d.x() * d.x() + d.y() * d.y();
    if (w == 0)
        return false;
    width *= qSqrt(w0 / w);
    return true;
}

bool turnedRectSpans(const QRect &clip, const QPointF &a, const QPointF &b, qreal width, std::vector<EngineSpan> &spans)
{
    spans.clear();
    QPointF pa, pb;
    if (!lineInReach(clip, a, b, pa, pb, width))
        return true;
    if (sameSixtyFourth(pa.y(), pb.y()) || sameSixtyFourth(pa.x(), pb.x()))
        return false;
    if (pa.y() > pb.y())
        std::swap(pa, pb);
    QPointF delta = pb - pa;
    delta *= 0.5f * width;
    const QPointF perp(delta.y(), -delta.x());
    QPointF top, left, right, bottom;
    if (pa.x() < pb.x()) {
        top = pa + perp;
        left = pa - perp;
        right = pb + perp;
        bottom = pb - perp;
    } else {
        top = pa - perp;
        left = pb - perp;
        right = pa + perp;
        bottom = pb + perp;
    }
    top = onSixtyFourths(top);
    bottom = onSixtyFourths(bottom);
    left = onSixtyFourths(left);
    right = onSixtyFourths(right);
    const qreal topBound = qBound(qreal(clip.top()), top.y(), qreal(clip.bottom()));
    const qreal bottomBound = qBound(qreal(clip.top()), bottom.y(), qreal(clip.bottom()));
    const QPointF topLeftEdge = left - top;
    const QPointF topRightEdge = right - top;
    const QPointF bottomLeftEdge = bottom - left;
    const QPointF bottomRightEdge = bottom - right;
    const qreal topLeftSlope = edgeDivide(topLeftEdge.x(), topLeftEdge.y());
    const qreal bottomLeftSlope = edgeDivide(bottomLeftEdge.x(), bottomLeftEdge.y());
    const qreal topRightSlope = edgeDivide(topRightEdge.x(), topRightEdge.y());
    const qreal bottomRightSlope = edgeDivide(bottomRightEdge.x(), bottomRightEdge.y());
    const EdgeFixed topLeftSlopeFP = edgeOf(topLeftSlope);
    const EdgeFixed topRightSlopeFP = edgeOf(topRightSlope);
    const EdgeFixed bottomLeftSlopeFP = edgeOf(bottomLeftSlope);
    const EdgeFixed bottomRightSlopeFP = edgeOf(bottomRightSlope);
    const EdgeFixed invTopLeftSlopeFP = edgeOf(edgeDivide(1, topLeftSlope));
    const EdgeFixed invTopRightSlopeFP = edgeOf(edgeDivide(1, topRightSlope));
    const EdgeFixed invBottomLeftSlopeFP = edgeOf(edgeDivide(1, bottomLeftSlope));
    const EdgeFixed invBottomRightSlopeFP = edgeOf(edgeDivide(1, bottomRightSlope));

    const EdgeFixed iTopFP = edgeFixed(int(topBound));
    const EdgeFixed iLeftFP = edgeFixed(int(left.y()));
    const EdgeFixed iRightFP = edgeFixed(int(right.y()));
    const EdgeFixed iBottomFP = edgeFixed(int(bottomBound));
    EdgeFixed leftIntersectAf = edgeOf(top.x() + (int(topBound) - top.y()) * topLeftSlope);
    EdgeFixed rightIntersectAf = edgeOf(top.x() + (int(topBound) - top.y()) * topRightSlope);
    EdgeFixed leftIntersectBf = 0;
    EdgeFixed rightIntersectBf = 0;
    if (iLeftFP < iTopFP)
        leftIntersectBf = edgeOf(left.x() + (int(topBound) - left.y()) * bottomLeftSlope);
    if (iRightFP < iTopFP)
        rightIntersectBf = edgeOf(right.x() + (int(topBound) - right.y()) * bottomRightSlope);
    const EdgeFixed yTopFP = edgeOf(top.y());
    const EdgeFixed yLeftFP = edgeOf(left.y());
    const EdgeFixed yRightFP = edgeOf(right.y());
    const EdgeFixed yBottomFP = edgeOf(bottom.y());
    EdgeFixed rowTop = std::max(iTopFP, yTopFP);
    EdgeFixed topLeftIntersectAf = leftIntersectAf + edgeMul(topLeftSlopeFP, rowTop - iTopFP);
    EdgeFixed topRightIntersectAf = rightIntersectAf + edgeMul(topRightSlopeFP, rowTop - iTopFP);
    const auto add = [&](int x, int len, int y, int coverage) {
        if (coverage && len)
            spans.push_back({x, len, y, coverage});
    };
    for (EdgeFixed yFP = iTopFP; yFP <= iBottomFP;) {
        const EdgeFixed rowBottomLeft = std::min(yFP + kEdgeOne, yLeftFP);
        const EdgeFixed rowBottomRight = std::min(yFP + kEdgeOne, yRightFP);
        const EdgeFixed rowTopLeft = std::max(yFP, yLeftFP);
        const EdgeFixed rowTopRight = std::max(yFP, yRightFP);
        const EdgeFixed rowBottom = std::min(yFP + kEdgeOne, yBottomFP);
        EdgeFixed topLeftIntersectBf, bottomLeftIntersectAf, topRightIntersectBf, bottomRightIntersectAf;
        EdgeFixed bottomLeftIntersectBf, bottomRightIntersectBf;
        if (yFP == iLeftFP) {
            const int y = edgeInt(yFP);
            leftIntersectBf = edgeOf(left.x() + (y - left.y()) * bottomLeftSlope);
            topLeftIntersectBf = leftIntersectBf + edgeMul(bottomLeftSlopeFP, rowTopLeft - yFP);
            bottomLeftIntersectAf = leftIntersectAf + edgeMul(topLeftSlopeFP, rowBottomLeft - yFP);
        } else {
            topLeftIntersectBf = leftIntersectBf;
            bottomLeftIntersectAf = leftIntersectAf + topLeftSlopeFP;
        }
        if (yFP == iRightFP) {
            const int y = edgeInt(yFP);
            rightIntersectBf = edgeOf(right.x() + (y - right.y()) * bottomRightSlope);
            topRightIntersectBf = rightIntersectBf + edgeMul(bottomRightSlopeFP, rowTopRight - yFP);
            bottomRightIntersectAf = rightIntersectAf + edgeMul(topRightSlopeFP, rowBottomRight - yFP);
        } else {
            topRightIntersectBf = rightIntersectBf;
            bottomRightIntersectAf = rightIntersectAf + topRightSlopeFP;
        }
        if (yFP == iBottomFP) {
            bottomLeftIntersectBf = leftIntersectBf + edgeMul(bottomLeftSlopeFP, rowBottom - yFP);
            bottomRightIntersectBf = rightIntersectBf + edgeMul(bottomRightSlopeFP, rowBottom - yFP);
        } else {
            bottomLeftIntersectBf = leftIntersectBf + bottomLeftSlopeFP;
            bottomRightIntersectBf = rightIntersectBf + bottomRightSlopeFP;
        }
        int leftMin, leftMax, rightMin, rightMax;
        if (yFP < iLeftFP) {
            leftMin = edgeInt(bottomLeftIntersectAf);
            leftMax = edgeInt(topLeftIntersectAf);
        } else if (yFP == iLeftFP) {
            leftMin = edgeInt(std::max(bottomLeftIntersectAf, topLeftIntersectBf));
            leftMax = edgeInt(std::max(topLeftIntersectAf, bottomLeftIntersectBf));
        } else {
            leftMin = edgeInt(topLeftIntersectBf);
            leftMax = edgeInt(bottomLeftIntersectBf);
        }
        leftMin = qBound(clip.left(), leftMin, clip.right());
        leftMax = qBound(clip.left(), leftMax, clip.right());
        if (yFP < iRightFP) {
            rightMin = edgeInt(topRightIntersectAf);
            rightMax = edgeInt(bottomRightIntersectAf);
        } else if (yFP == iRightFP) {
            rightMin = edgeInt(std::min(topRightIntersectAf, bottomRightIntersectBf));
            rightMax = edgeInt(std::min(bottomRightIntersectAf, topRightIntersectBf));
        } else {
            rightMin = edgeInt(bottomRightIntersectBf);
            rightMax = edgeInt(topRightIntersectBf);
        }
        rightMin = qBound(clip.left(), rightMin, clip.right());
        rightMax = qBound(clip.left(), rightMax, clip.right());
        leftMax = std::min(leftMax, rightMax);
        rightMin = std::max(rightMin, leftMin);
        const EdgeFixed rowHeight = rowBottom - rowTop;
        const int y = edgeInt(yFP);
        const auto rightOutside = [&](int x) {
            EdgeFixed excluded = 0;
            if (yFP <= iRightFP && rowBottomRight > rowTop)
                excluded += (rowBottomRight - rowTop)
                    - outside(x, rowTop, rowBottomRight, topRightIntersectAf, bottomRightIntersectAf, topRightSlopeFP,
                              invTopRightSlopeFP);
            if (yFP >= iRightFP && rowBottom > rowTopRight)
                excluded += (rowBottom - rowTopRight)
                    - outside(x, rowTopRight, rowBottom, bottomRightIntersectBf, topRightIntersectBf,
                              bottomRightSlopeFP, invBottomRightSlopeFP);
            return excluded;
        };
        int x = leftMin;
        for (; x <= leftMax; ++x) {
            EdgeFixed excluded = 0;
            if (yFP <= iLeftFP && rowBottomLeft > rowTop)
                excluded += outside(x, rowTop, rowBottomLeft, bottomLeftIntersectAf, topLeftIntersectAf, topLeftSlopeFP,
                                    invTopLeftSlopeFP);
            if (yFP >= iLeftFP && rowBottom > rowTopLeft)
                excluded += outside(x, rowTopLeft, rowBottom, topLeftIntersectBf, bottomLeftIntersectBf,
                                    bottomLeftSlopeFP, invBottomLeftSlopeFP);
            if (x >= rightMin)
                excluded += rightOutside(x);
            add(x, 1, y, edgeInt(255 * (rowHeight - excluded)));
        }
        if (x < rightMin) {
            add(x, rightMin - x, y, edgeInt(255 * rowHeight));
            x = rightMin;
        }
        for (; x <= rightMax; ++x)
            add(x, 1, y, edgeInt(255 * (rowHeight - rightOutside(x))));
        leftIntersectAf += topLeftSlopeFP;
        leftIntersectBf += bottomLeftSlopeFP;
        rightIntersectAf += topRightSlopeFP;
        rightIntersectBf += bottomRightSlopeFP;
        topLeftIntersectAf = leftIntersectAf;
        topRightIntersectAf = rightIntersectAf;
        yFP += kEdgeOne;
        rowTop = yFP;
    }
    return true;
}

// A run of adjacent spans on a row that the engine fetches from its first pixel: spans [first, end).
struct FetchRun
{
    int y, x, first, end;
};

// The runs of spans as the engine hands them on: in batches of 256 (or of the sizes in calls, one a blend call),
// each cut in segments of about 64 when handed out to Qt's pool from a thread outside it, adjacent spans of a row
// joined within a segment (for a brush that replaces the pixels, only while they agree on being whole, which it
// copies without a look).
std::vector<FetchRun> fetchRuns(const std::vector<EngineSpan> &spans, bool segmented, bool opaqueSource,
                                const std::vector<int> *calls = nullptr)
{
    constexpr int kBatch = 256;
    std::vector<FetchRun> runs;
    const auto segment = [&](int from, int to) {
        for (int c = from; c < to;) {
            const int y = spans[size_t(c)].y;
            int right = spans[size_t(c)].x + spans[size_t(c)].len;
            int next = c + 1;
            const bool partial = spans[size_t(c)].coverage < 255;
            for (; next < to && spans[size_t(next)].y == y && spans[size_t(next)].x == right
                 && (!opaqueSource || (spans[size_t(next)].coverage < 255) == partial);
                 ++next)
                right += spans[size_t(next)].len;
            runs.push_back({y, spans[size_t(c)].x, c, next});
            c = next;
        }
    };
    for (size_t start = 0, call = 0; start < spans.size(); ++call) {
        const int count = calls ? (*calls)[call] : int(std::min(spans.size() - start, size_t(kBatch)));
        const int segments = (count + 32) / 64;
        if (segmented && segments >= 2) {
            for (int i = 0, c = 0; i < segments; ++i) {
                const int cn = (count - c) / (segments - i);
                segment(int(start) + c, int(start) + c + cn);
                c += cn;
            }
        } else {
            segment(int(start), int(start) + count);
        }
        start += size_t(count);
    }
    return runs;
}

// Whole spans of colours onto the pixels eight at a time; returns how many it blended.
__attribute__((target("avx2"))) int blendSpanEight(quint32 *d, const quint32 *s, int n, quint32 coverage,
                                                   bool replace)
{
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        auto *out = reinterpret_cast<__m256i *>(d + i);
        const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(s + i));
        // Clear colours over the pixels leave them as they are.
        if (!replace && _mm256_testz_si256(sv, sv))
            continue;
        _mm256_storeu_si256(out, editor::blendColoursEight(sv, _mm256_loadu_si256(out), coverage, replace));
    }
    return i;
}

// The colours s on the pixels d at a span's coverage as the engine's gradient blend puts them.
void blendSpan(quint32 *d, const quint32 *s, int n, quint32 coverage, bool replace)
{
    const bool wide = vectorforms::avx2();
    const int done = wide ? blendSpanEight(d, s, n, coverage, replace) : 0;
    for (int i = done; i < n; ++i)
        d[i] = editor::blendColour(s[i], d[i], coverage, replace);
}

constexpr int kChunk = 2048;

// A fill's runs, the engine's alpha in 256ths that scales each span's coverage, and the fetch of a chunk of a
// run from its first pixel.
struct TurnedFill
{
    std::vector<FetchRun> runs;
    bool replace = false;
    int alpha = 256;
    std::function<void(int, int, int, quint32 *)> fetch;
};

int runRight(const std::vector<EngineSpan> &spans, const FetchRun &run)
{
    return spans[size_t(run.end - 1)].x + spans[size_t(run.end - 1)].len;
}

// The picture under painter and the spans the engine fills a turned rect with there, as a wide line: a
// rotation with the same scale both ways onto a plain premultiplied picture, antialiased, over the pixels.
// False where not; true with no spans where nothing shows.
bool turnedSpans(QPainter &painter, const QRect &clip, const QRectF &rect, QImage **picture,
                 std::vector<EngineSpan> &spans)
{
    auto *image = dynamic_cast<QImage *>(painter.device());
    const QTransform m = painter.combinedTransform();
    if (!image || image->format() != QImage::Format_ARGB32_Premultiplied || image->devicePixelRatio() != 1
        || painter.compositionMode() != QPainter::CompositionMode_SourceOver
        || !painter.testRenderHint(QPainter::Antialiasing) || m.type() != QTransform::TxRotate)
        return false;
    const qreal columns[2] = {m.m11() * m.m11() + m.m21() * m.m21(), m.m12() * m.m12() + m.m22() * m.m22()};
    const qreal rows[2] = {m.m11() * m.m11() + m.m12() * m.m12(), m.m21() * m.m21() + m.m22() * m.m22()};
    if (!qFuzzyCompare(columns[0], columns[1]) || !qFuzzyCompare(rows[0], rows[1]))
        return false;
    *picture = image;
    spans.clear();
    const QRect within = clip & QRect(QPoint(0, 0), image->size());
    const QRectF nr = rect.normalized();
    if (nr.isEmpty() || within.isEmpty())
        return true;
    const QPointF a = m.map((nr.topLeft() + nr.bottomLeft()) * 0.5f);
    const QPointF b = m.map((nr.topRight() + nr.bottomRight()) * 0.5f);
    return turnedRectSpans(within, a, b, nr.height() / nr.width(), spans);
}

// The matrix from device pixels to the fill's own coordinates as the engine sets it up.
QTransform engineInverse(const QTransform &m)
{
    QTransform nudge;
    nudge.translate(1.0 / 65536, 1.0 / 65536);
    return (nudge * m).inverted();
}

bool segmentedHere()
{
    return !QThreadPool::globalInstance()->contains(QThread::currentThread());
}

// The fills blended in order over the spans' rows in [from, to), band by band on all cores.
void blendTurnedFills(QImage *picture, const std::vector<EngineSpan> &spans, const std::vector<TurnedFill> &fills,
                      int from = INT_MIN, int to = INT_MAX)
{
    const int top = std::max(from, spans.front().y), bottom = std::min(to, spans.back().y + 1);
    if (top >= bottom)
        return;
    uchar *const bits = picture->bits();
    const qsizetype stride = picture->bytesPerLine();
    bands::run(bottom - top, 0, [&](int first, int end) {
        quint32 fetched[kChunk + 4];
        for (const TurnedFill &f : fills) {
            auto from = std::lower_bound(f.runs.begin(), f.runs.end(), top + first,
                                         [](const FetchRun &r, int y) { return r.y < y; });
            for (; from != f.runs.end() && from->y < top + end; ++from) {
                const FetchRun &run = *from;
                auto *line = reinterpret_cast<quint32 *>(bits + run.y * stride);
                int s = run.first;
                const int right = runRight(spans, run);
                for (int x = run.x; x < right;) {
                    const int n = std::min(kChunk, right - x);
                    f.fetch(x, run.y, n, fetched);
                    for (int i = 0; i < n;) {
                        const EngineSpan &span = spans[size_t(s)];
                        const int upTo = std::min(span.x + span.len, x + n);
                        blendSpan(line + x + i, fetched + i, upTo - x - i, quint32((span.coverage * f.alpha) >> 8),
                                  f.replace);
                        i = upTo - x;
                        if (x + i == span.x + span.len)
                            ++s;
                    }
                    x += n;
                }
            }
        }
    });
}

// The 16.16 positions' fractions at 4 bits, rounded from their top 8.
__attribute__((target("avx2"))) __m256i fourBitWeights(__m256i v)
{
    const __m256i eight = _mm256_srli_epi32(_mm256_and_si256(v, _mm256_set1_epi32(0xffff)), 8);
    return _mm256_srli_epi32(_mm256_add_epi32(eight, _mm256_set1_epi32(8)), 4);
}

// The channels of pairs of pixels (two 32-bit lanes a pixel) times 16-bit weights, red and blue apart from
// alpha and green.
__attribute__((target("avx2"))) void weighPairs(__m256i pairs, __m256i weights, __m256i *rb, __m256i *ag)
{
    const __m256i mask = _mm256_set1_epi32(0x00ff00ff);
    const __m256i w = _mm256_or_si256(weights, _mm256_slli_epi32(weights, 16));
    *rb = _mm256_mullo_epi16(_mm256_and_si256(pairs, mask), w);
    *ag = _mm256_mullo_epi16(_mm256_and_si256(_mm256_srli_epi16(pairs, 8), mask), w);
}

// Four pixels from their left and right neighbours above (t) and below (u), at the 4-bit weights dx and dy of
// pixels from..from + 3: each channel's four products summed (at most 255 * 256) and taken to 8 bits.
__attribute__((target("avx2"))) __m128i coarseFour(__m256i t, __m256i u, __m256i dx, __m256i dy, int from)
{
    const __m256i sixteen = _mm256_set1_epi32(16);
    const __m256i pick = _mm256_add_epi32(_mm256_set1_epi32(from), _mm256_setr_epi32(0, 0, 1, 1, 2, 2, 3, 3));
    const __m256i px = _mm256_permutevar8x32_epi32(dx, pick);
    const __m256i py = _mm256_permutevar8x32_epi32(dy, pick);
    // Left lanes weigh 16 - dx, right lanes dx.
    const __m256i wx = _mm256_blend_epi32(_mm256_sub_epi32(sixteen, px), px, 0xaa);
    __m256i trb, tag, urb, uag;
    weighPairs(t, _mm256_mullo_epi32(wx, _mm256_sub_epi32(sixteen, py)), &trb, &tag);
    weighPairs(u, _mm256_mullo_epi32(wx, py), &urb, &uag);
    __m256i rb = _mm256_add_epi16(trb, urb);
    __m256i ag = _mm256_add_epi16(tag, uag);
    rb = _mm256_add_epi16(rb, _mm256_srli_epi64(rb, 32));
    ag = _mm256_add_epi16(ag, _mm256_srli_epi64(ag, 32));
    const __m256i pixels =
        _mm256_or_si256(_mm256_srli_epi16(rb, 8), _mm256_andnot_si256(_mm256_set1_epi32(0x00ff00ff), ag));
    // Each sum sits in a pixel's left lane.
    return _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(pixels, _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6)));
}

// A picture's pixels as the engine samples them turned and enlarged less than eight times (with AVX2): 16.16
// fixed point from a run's first pixel; a first stretch held to the picture's edges, then, up to where a
// neighbour would fall outside, eight pixels at a time at 4-bit weights and the rest one by one at 8-bit
// weights, then the remainder held to the edges again.
class TurnedSampler
{
public:
    explicit TurnedSampler(const QImage &image)
        : m_image(image),
          m_width(image.width()),
          m_height(image.height())
    {
    }

    void fetch(const QTransform &inv, int x, int y, int n, quint32 *out) const
    {
        const qreal cx = x + qreal(0.5), cy = y + qreal(0.5);
        const int fdx = int(inv.m11() * kFixed), fdy = int(inv.m12() * kFixed);
        int fx = int((inv.m21() * cy + inv.m11() * cx + inv.dx()) * kFixed) - kFixed / 2;
        int fy = int((inv.m22() * cy + inv.m12() * cx + inv.dy()) * kFixed) - kFixed / 2;
        quint32 *b = out;
        quint32 *const end = out + n;
        for (; b < end; ++b, fx += fdx, fy += fdy) {
            int x1 = fx >> 16, x2 = 0, y1 = fy >> 16, y2 = 0;
            held(m_width, x1, x2);
            held(m_height, y1, y2);
            if (x1 != x2 && y1 != y2)
                break;
            *b = fine(line(y1)[x1], line(y1)[x2], line(y2)[x1], line(y2)[x2], fx, fy);
        }
        quint32 *inside = end;
        const auto limit = [&](int f, int d, int size) {
            if (d > 0)
                inside = std::min(inside, b + (qint64(size - 1) * kFixed - f) / d);
            else if (d < 0)
                inside = std::min(inside, b + (qint64(0) - f) / d);
        };
        limit(fx, fdx, m_width);
        limit(fy, fdy, m_height);
        if (vectorforms::avx2()) {
            const int blocks = coarseEight(b, inside, fx, fy, fdx, fdy);
            b += 8 * blocks;
            fx += 8 * blocks * fdx;
            fy += 8 * blocks * fdy;
        }
        for (; b < inside - 7; b += 8, fx += 8 * fdx, fy += 8 * fdy)
            for (int i = 0; i < 8; ++i) {
                const int px = fx + i * fdx, py = fy + i * fdy;
                const quint32 *t = line(py >> 16) + (px >> 16);
                const quint32 *u = line((py >> 16) + 1) + (px >> 16);
                b[i] = coarse(t, u, (((px & 0xffff) >> 8) + 8) >> 4, (((py & 0xffff) >> 8) + 8) >> 4);
            }
        for (; b < inside; ++b, fx += fdx, fy += fdy) {
            const quint32 *t = line(fy >> 16) + (fx >> 16);
            const quint32 *u = line((fy >> 16) + 1) + (fx >> 16);
            *b = fine(t[0], t[1], u[0], u[1], fx, fy);
        }
        for (; b < end; ++b, fx += fdx, fy += fdy) {
            int x1 = fx >> 16, x2 = 0, y1 = fy >> 16, y2 = 0;
            held(m_width, x1, x2);
            held(m_height, y1, y2);
            *b = fine(line(y1)[x1], line(y1)[x2], line(y2)[x1], line(y2)[x2], fx, fy);
        }
    }

private:
    static constexpr int kFixed = 65536;

    const quint32 *line(int y) const { return reinterpret_cast<const quint32 *>(m_image.constScanLine(y)); }

    static void held(int size, int &v1, int &v2)
    {
        if (v1 < 0)
            v2 = v1 = 0;
        else if (v1 >= size - 1)
            v2 = v1 = size - 1;
        else
            v2 = v1 + 1;
    }

    // Top and bottom first, then left and right, each at 8-bit weights.
    static quint32 fine(quint32 tl, quint32 tr, quint32 bl, quint32 br, int fx, int fy)
    {
        if ((tl | tr | bl | br) == 0)
            return 0;
        const quint32 dx = quint32(fx & 0xffff) >> 8, dy = quint32(fy & 0xffff) >> 8;
        quint32 out = 0;
        for (int s = 0; s < 32; s += 8) {
            const quint32 l = ((tl >> s & 255) * (256 - dy) + (bl >> s & 255) * dy) >> 8;
            const quint32 r = ((tr >> s & 255) * (256 - dy) + (br >> s & 255) * dy) >> 8;
            out |= ((l * (256 - dx) + r * dx) >> 8) << s;
        }
        return out;
    }

    // Blocks of eight of coarse() before inside, vectorised with the same sums; returns how many.
    __attribute__((target("avx2"))) int coarseEight(quint32 *b, const quint32 *inside, int fx, int fy, int fdx,
                                                    int fdy) const
    {
        const __m256i steps = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
        const __m256i stride = _mm256_set1_epi32(int(m_image.bytesPerLine() / 4));
        const quint32 *top = line(0);
        const quint32 *bottom = top + m_image.bytesPerLine() / 4;
        __m256i vx = _mm256_add_epi32(_mm256_set1_epi32(fx), _mm256_mullo_epi32(_mm256_set1_epi32(fdx), steps));
        __m256i vy = _mm256_add_epi32(_mm256_set1_epi32(fy), _mm256_mullo_epi32(_mm256_set1_epi32(fdy), steps));
        const __m256i vdx = _mm256_set1_epi32(8 * fdx), vdy = _mm256_set1_epi32(8 * fdy);
        int blocks = 0;
        for (; b + 8 * blocks < inside - 7; ++blocks) {
            const __m256i at =
                _mm256_add_epi32(_mm256_mullo_epi32(_mm256_srli_epi32(vy, 16), stride), _mm256_srli_epi32(vx, 16));
            // Each pixel's two neighbours on both rows in one 64-bit load (faster than a gather here).
            alignas(32) qint32 index[8];
            _mm256_store_si256(reinterpret_cast<__m256i *>(index), at);
            alignas(32) quint64 above[8], below[8];
            for (int k = 0; k < 8; ++k) {
                std::memcpy(&above[k], top + index[k], sizeof(quint64));
                std::memcpy(&below[k], bottom + index[k], sizeof(quint64));
            }
            const __m256i t0 = _mm256_load_si256(reinterpret_cast<const __m256i *>(above));
            const __m256i t1 = _mm256_load_si256(reinterpret_cast<const __m256i *>(above + 4));
            const __m256i u0 = _mm256_load_si256(reinterpret_cast<const __m256i *>(below));
            const __m256i u1 = _mm256_load_si256(reinterpret_cast<const __m256i *>(below + 4));
            auto *out = reinterpret_cast<__m256i *>(b + 8 * blocks);
            const __m256i any = _mm256_or_si256(_mm256_or_si256(t0, u0), _mm256_or_si256(t1, u1));
            if (_mm256_testz_si256(any, any)) {
                // Clear neighbours give clear pixels.
                _mm256_storeu_si256(out, any);
            } else {
                const __m256i dx = fourBitWeights(vx), dy = fourBitWeights(vy);
                _mm256_storeu_si256(out,
                                    _mm256_set_m128i(coarseFour(t1, u1, dx, dy, 4), coarseFour(t0, u0, dx, dy, 0)));
            }
            vx = _mm256_add_epi32(vx, vdx);
            vy = _mm256_add_epi32(vy, vdy);
        }
        return blocks;
    }

    // All four at once at 4-bit weights.
    static quint32 coarse(const quint32 *t, const quint32 *u, quint32 dx, quint32 dy)
    {
        const quint32 wtl = (16 - dx) * (16 - dy), wtr = dx * (16 - dy), wbl = (16 - dx) * dy, wbr = dx * dy;
        quint32 out = 0;
        for (int s = 0; s < 32; s += 8)
            out |=
                (((t[0] >> s & 255) * wtl + (t[1] >> s & 255) * wtr + (u[0] >> s & 255) * wbl + (u[1] >> s & 255) * wbr)
                 >> 8)
                << s;
        return out;
    }

    const QImage &m_image;
    const int m_width, m_height;
};

constexpr int kStripRows = 16;

bool drawSampledPicture(QPainter &painter, const QImage &picture, const QTransform &toDevice)
{
    bool invertible = false;
    const QTransform inv = toDevice.inverted(&invertible);
    // The sampler's fixed point and rows, and its neighbours' weights, are made for pictures enlarged or reduced
    // less than eight times.
    const double enlarged = std::sqrt(std::abs(toDevice.determinant()));
    if (!invertible || toDevice.type() >= QTransform::TxProject
        || picture.format() != QImage::Format_ARGB32_Premultiplied || picture.width() >= SHRT_MAX
        || picture.height() >= SHRT_MAX || !(enlarged < 8 && enlarged > 1.0 / 8))
        return false;
    const QPaintDevice *device = painter.device();
    const QRect reach =
        toDevice.mapRect(QRectF(QPointF(0, 0), QSizeF(picture.size()))).toAlignedRect().adjusted(-2, -2, 2, 2)
        & QRect(0, 0, device->width(), device->height());
    QRect rows = reach;
    if (painter.hasClipping())
        rows &= painter.combinedTransform().mapRect(painter.clipBoundingRect()).toAlignedRect().adjusted(-1, -1, 1, 1);
    if (rows.isEmpty())
        return true;
    const TurnedSampler sampler(picture);
    thread_local QImage strip;
    thread_local std::vector<quint32> fetched;
    if (strip.width() < reach.width())
        strip = QImage(reach.width(), kStripRows, QImage::Format_ARGB32_Premultiplied);
    if (fetched.size() < size_t(reach.width()))
        fetched.resize(size_t(reach.width()));
    painter.save();
    painter.resetTransform();
    for (int top = rows.top(); top <= rows.bottom(); top += kStripRows) {
        const int count = std::min(kStripRows, rows.bottom() + 1 - top);
        // Each row's footprint from the picture's place alone (where its samples start), and what the clip keeps.
        std::array<int, kStripRows> from{}, to{}, kept{}, keptEnd{};
        int left = INT_MAX, right = INT_MIN;
        for (int k = 0; k < count; ++k) {
            const double cy = top + k + 0.5;
            double lo = reach.left(), hi = reach.right() + 1;
            // The pixels whose sample a * (x + 0.5) + b lies within [0, size - 1]: the rest have only the picture's
            // clear outer pixels or none around them. (Rows started further out would take the sampler's slow
            // stretch at the edges along the whole of a slightly turned line.)
            const auto within = [&](double a, double b, int size) {
                if (std::abs(a) < 1e-12) {
                    if (b < 0 || b > size - 1)
                        hi = lo;
                    return;
                }
                double x1 = (0 - b) / a - 0.5, x2 = (size - 1 - b) / a - 0.5;
                if (x1 > x2)
                    std::swap(x1, x2);
                lo = std::max(lo, std::floor(x1) - 1);
                hi = std::min(hi, std::ceil(x2) + 2);
            };
            within(inv.m11(), inv.m21() * cy + inv.dx() - 0.5, picture.width());
            within(inv.m12(), inv.m22() * cy + inv.dy() - 0.5, picture.height());
            const auto at = size_t(k);
            from[at] = int(lo);
            to[at] = std::max(from[at], int(hi));
            kept[at] = std::max(from[at], rows.left());
            keptEnd[at] = std::max(kept[at], std::min(to[at], rows.right() + 1));
            if (kept[at] < keptEnd[at]) {
                left = std::min(left, kept[at]);
                right = std::max(right, keptEnd[at]);
            }
        }
        if (left >= right)
            continue;
        for (int k = 0; k < count; ++k) {
            const auto at = size_t(k);
            auto *out = reinterpret_cast<quint32 *>(strip.scanLine(k)) - left;
            const int a = std::clamp(kept[at], left, right), b = std::clamp(keptEnd[at], a, right);
            std::fill(out + left, out + a, 0u);
            if (a < b) {
                sampler.fetch(inv, from[at], top + k, to[at] - from[at], fetched.data());
                std::copy(fetched.begin() + (a - from[at]), fetched.begin() + (b - from[at]), out + a);
            }
            std::fill(out + b, out + right, 0u);
        }
        painter.drawImage(QPoint(left, top), strip, QRect(0, 0, right - left, count));
    }
    painter.restore();
    return true;
}

// Whether the engine's blend of a gradient on painter is one fillSpansWithGradients makes: the engine's alpha is the
// opacity in 256ths; at 1 the brush's own opacity decides whether its colours replace the pixels, well under 1 every
// colour goes over them.
bool gradientOpacityTaken(const QPainter &painter)
{
    const double opacity = painter.opacity();
    return painter.brushOrigin() == QPointF() && (opacity == 1 || opacity < 0.998);
}

// painter.fillRect with each gradient in turn over the spans the engine's rasteriser made for it on picture, filled
// band by band on all cores as the engine fills them from this thread, inv taking device pixels to the gradients'
// coordinates as the engine does, the spans handed to the blend in batches of 256 or of the sizes in calls. False,
// with nothing drawn, where a gradient is not one done here.
bool fillSpansWithGradients(const QPainter &painter, QImage *picture, const std::vector<EngineSpan> &spans,
                            const QTransform &inv, const std::vector<const QGradient *> &gradients,
                            const std::vector<int> *calls = nullptr)
{
    const double opacity = painter.opacity();
    const bool segmented = segmentedHere();
    std::vector<TurnedFill> fills;
    std::list<RadialFill> radials;
    for (const QGradient *gradient : gradients) {
        if (gradient->coordinateMode() != QGradient::LogicalMode)
            return false;
        TurnedFill f;
        f.replace = opacity == 1 && QBrush(*gradient).isOpaque();
        f.runs = fetchRuns(spans, segmented, f.replace, calls);
        if (gradient->type() == QGradient::LinearGradient) {
            const auto *linear = static_cast<const QLinearGradient *>(gradient);
            if (linear->spread() != QGradient::PadSpread)
                return false;
            double gdx = linear->finalStop().x() - linear->start().x();
            double gdy = linear->finalStop().y() - linear->start().y();
            const double l = gdx * gdx + gdy * gdy;
            if (!(l != 0) || !std::isfinite(l))
                return false;
            gdx /= l;
            gdy /= l;
            const double off = -gdx * linear->start().x() - gdy * linear->start().y();
            const double inc = (gdx * inv.m11() + gdy * inv.m12()) * (1024 - 1);
            if (inc > -1e-5 && inc < 1e-5)
                return false;
            // Where a chunk starts along the gradient, in table entries.
            const auto startOf = [=](int x, int y) {
                const double rx = inv.m21() * (y + qreal(0.5)) + inv.m11() * (x + qreal(0.5)) + inv.dx();
                const double ry = inv.m22() * (y + qreal(0.5)) + inv.m12() * (x + qreal(0.5)) + inv.dy();
                return (gdx * rx + gdy * ry + off) * (1024 - 1);
            };
            // Every chunk must be one the engine steps in fixed point.
            for (const FetchRun &run : f.runs)
                for (int x = run.x; x < runRight(spans, run); x += kChunk) {
                    const int n = std::min(kChunk, runRight(spans, run) - x);
                    const double t = startOf(x, run.y);
                    if (!(t + inc * n < qreal(INT_MAX >> 9) && t + inc * n > qreal(INT_MIN >> 9)))
                        return false;
                }
            const int incFixed = int(inc * 256);
            const std::array<quint32, 1024> &table = editor::engineGradientTable(*gradient, opacity);
            f.fetch = [startOf, incFixed, &table](int x, int y, int n, quint32 *out) {
                int t = int(startOf(x, y) * 256);
                for (int i = 0; i < n; ++i, t += incFixed)
                    out[i] = table[size_t(std::clamp((t + 128) >> 8, 0, 1024 - 1))];
            };
        } else if (gradient->type() == QGradient::RadialGradient) {
            const RadialFill &radial = radials.emplace_back(*static_cast<const QRadialGradient *>(gradient), opacity);
            if (!radial.exact())
                return false;
            f.fetch = [&radial, inv](int x, int y, int n, quint32 *out) { radial.fetchRun(inv, x, y, n, out); };
        } else {
            return false;
        }
        fills.push_back(std::move(f));
    }
    blendTurnedFills(picture, spans, fills);
    return true;
}

} // namespace

bool fillTurnedGradients(QPainter &painter, const QRect &clip, const QRectF &rect,
                         const std::vector<const QGradient *> &gradients)
{
    if (!gradientOpacityTaken(painter))
        return false;
    QImage *picture = nullptr;
    std::vector<EngineSpan> spans;
    if (!turnedSpans(painter, clip, rect, &picture, spans))
        return false;
    return spans.empty()
        || fillSpansWithGradients(painter, picture, spans, engineInverse(painter.combinedTransform()), gradients);
}

bool drawTurnedImage(QPainter &painter, const QRect &clip, const QRectF &target, const QImage &image)
{
    return drawTurnedImage(painter, clip, target, image, 0, 0, {});
}

bool drawTurnedImage(QPainter &painter, const QRect &clip, const QRectF &target, const QImage &image, int first,
                     int end, const std::function<void()> &between)
{
    // The engine finds a sample's row in 16-bit steps of the picture's line length.
    if (image.isNull() || image.format() != QImage::Format_ARGB32_Premultiplied
        || !painter.testRenderHint(QPainter::SmoothPixmapTransform) || image.bytesPerLine() / 4 > SHRT_MAX
        || image.height() > SHRT_MAX)
        return false;
    QImage *picture = nullptr;
    std::vector<EngineSpan> spans;
    if (!turnedSpans(painter, clip, target, &picture, spans) || picture == &image)
        return false;
    if (spans.empty())
        return true;
    const QRectF nr = target.normalized();
    QTransform m = painter.combinedTransform();
    m.translate(nr.x(), nr.y());
    m.scale(nr.width() / image.width(), nr.height() / image.height());
    const QTransform inv = engineInverse(m);
    // The engine's fixed-point fetch, turned, enlarged less than eight times, not upright.
    const qreal f1 = inv.m11() * inv.m11() + inv.m21() * inv.m21();
    const qreal f2 = inv.m12() * inv.m12() + inv.m22() * inv.m22();
    if (!(f1 < 1e4 && f2 < 1e4 && f1 > 1.0 / 65536 && f2 > 1.0 / 65536 && std::abs(inv.dx()) < 1e4
          && std::abs(inv.dy()) < 1e4)
        || int(inv.m12() * 65536) == 0 || std::abs(inv.m11()) < 1.0 / 8 || std::abs(inv.m22()) < 1.0 / 8)
        return false;
    TurnedFill f;
    f.alpha = int(painter.opacity() * 256);
    f.runs = fetchRuns(spans, segmentedHere(), false);
    // Every chunk must be one the engine steps in fixed point.
    for (const FetchRun &run : f.runs)
        for (int x = run.x; x < runRight(spans, run); x += kChunk) {
            const int n = std::min(kChunk, runRight(spans, run) - x);
            const qreal cx = x + qreal(0.5), cy = run.y + qreal(0.5);
            const qreal fx = (inv.m21() * cy + inv.m11() * cx + inv.dx()) * 65536;
            const qreal fy = (inv.m22() * cy + inv.m12() * cx + inv.dy()) * 65536;
            const qreal ex = fx + std::trunc(inv.m11() * 65536) * n, ey = fy + std::trunc(inv.m12() * 65536) * n;
            if (std::min({fx, fy, ex, ey}) < INT_MIN || std::max({fx, fy, ex, ey}) > INT_MAX)
                return false;
        }
    const TurnedSampler sampler(image);
    f.fetch = [&sampler, inv](int x, int y, int n, quint32 *out) { sampler.fetch(inv, x, y, n, out); };
    // The runs are cut from all of the spans as the engine's batches cut them, whichever rows go first.
    blendTurnedFills(picture, spans, {f}, first, end);
    if (between)
        between();
    blendTurnedFills(picture, spans, {f}, INT_MIN, first);
    blendTurnedFills(picture, spans, {f}, std::max(first, end), INT_MAX);
    return true;
}

bool paintTurnedIntroBackground(QPainter &painter, const QRect &clip, const QRectF &target, const IntroPlay &play,
                                double timeMs)
{
    if (!play.imagePicture.isNull())
        return false;
    const QLinearGradient base = baseGradient(target, play);
    const QRadialGradient glow = glowGradient(target, play, playProgress(play, timeMs));
    return fillTurnedGradients(painter, clip, target, {&base, &glow});
}

bool paintUprightIntroBackground(QPainter &painter, const QRectF &target, const IntroPlay &play, double timeMs)
{
    if (introBackgroundBlits(painter, target, play) || !play.imagePicture.isNull())
        return false;
    const QLinearGradient base = baseGradient(target, play);
    const QRadialGradient glow = glowGradient(target, play, playProgress(play, timeMs));
    return fillUprightGradients(painter, target, {&base, &glow});
}

void keepIntroBackground(const QPainter &painter, const QRectF &target, const IntroPlay &play)
{
    QRect whole;
    if (introBackgroundBlits(painter, target, play) && wholeDeviceRect(painter, target, &whole))
        backgroundLayers(whole.size(), play);
}

bool introTextReach(const QPainter &painter, const IntroPlay &play, const IntroTextLayout &l, int *first, int *end)
{
    const QTransform m = painter.combinedTransform();
    if (m.type() > QTransform::TxTranslate)
        return false;
    double top = std::numeric_limits<double>::infinity(), bottom = -top;
    const auto add = [&](const QRectF &rect) {
        top = std::min(top, rect.top());
        bottom = std::max(bottom, rect.bottom());
    };
    // The logo and the bar are filled within their boxes, the title and its shadow within the title's clip.
    if (l.hasLogo)
        add(l.logoBox);
    if (l.hasTitle)
        add(l.titleClip);
    if (l.hasBar)
        add(l.bar);
    if (l.hasSubtitle) {
        // One line of text centred in its box; its glyphs' ink, laid on the baseline, a line's height either way.
        if (breaksLines(play.subtitle))
            return false;
        const QFontMetricsF metrics(l.subFont, painter.device());
        const QRectF box = l.subtitle.rect;
        const QRectF ink = lineInk(metrics, box, play.subtitle);
        const double line = std::max(box.height(), metrics.height());
        add(box.united(QRectF(box.left(), ink.top(), 1, ink.height())).adjusted(0, -line, 0, line));
    }
    if (!l.shown || top > bottom) {
        *first = *end = 0;
        return true;
    }
    // Antialiased edges and a clip's rounding reach a pixel past a box; two rows more either side.
    *first = int(std::floor(top + m.dy())) - 2;
    *end = int(std::ceil(bottom + m.dy())) + 2;
    return true;
}

namespace {
// path reduced for a text clip over device rows [first, end), with what shows its clip taken as path's.
struct TextClip
{
    QPainterPath over;                         // in path's coordinates
    int row = std::numeric_limits<int>::min(); // a device row that can show the clip no rectangle, or the lowest int
    bool whole = false;                        // over is all of path
};
TextClip textClipOver(const QPainterPath &path, const QPainter &painter, int first, int end, int bottom);
bool clipsAsPath(const QClipData *clip, const TextClip &text, int first, int end, int top);
} // namespace

void clipIntroText(QPainter &painter, const IntroPlay &play, const IntroTextLayout &layout, const QPainterPath &path,
                   const QPointF &moved)
{
    int first = 0, end = 0;
    painter.save();
    painter.translate(moved);
    const bool reached = introTextReach(painter, play, layout, &first, &end);
    painter.restore();
    if (!reached) {
        painter.setClipPath(path, Qt::ReplaceClip);
        return;
    }
    const TextClip text = textClipOver(path, painter, first, end, painter.device() ? painter.device()->height() : 0);
    painter.setClipPath(text.over, Qt::ReplaceClip);
    if (text.whole)
        return; // the whole clip already
    if (!clipsAsPath(static_cast<QRasterPaintEngine *>(painter.paintEngine())->state()->clip, text, first, end, 0))
        painter.setClipPath(path, Qt::ReplaceClip);
}

// A view of the picture's rows [top, ...) clipped for part of the text, made on a pool thread.
struct IntroTextThrough::View
{
    IntroTextLayout layout; // what of the text is drawn through the view
    QImage picture;
    std::unique_ptr<QPainter> painter;
    std::unique_ptr<poolthread::Job> made;
};

IntroTextThrough::IntroTextThrough() = default;

IntroTextThrough::~IntroTextThrough() = default;

void IntroTextThrough::clip(QPainter &painter, const IntroPlay &play, const IntroTextLayout &layout,
                            const QPainterPath &path)
{
    if (!layout.shown)
        return;
    int first = 0, end = 0;
    const QTransform world = painter.worldTransform();
    if (!drawsInBands(painter) || world.type() > QTransform::TxTranslate
        || !introTextReach(painter, play, layout, &first, &end)) {
        clipIntroText(painter, play, layout, path);
        m_clipped = true;
        return;
    }
    auto *frame = static_cast<QImage *>(painter.device());
    const int height = frame->height();
    const auto onPicture = [height](int *first, int *end) {
        *first = std::max(*first, 0);
        *end = std::min(*end, height);
        return *first < *end;
    };
    if (!onPicture(&first, &end))
        return; // nothing of the text on the picture
    // As clipIntroText takes it, its row that shows it no rectangle within the view (which ends at end).
    const auto over = [&path, &painter](int first, int end) { return textClipOver(path, painter, first, end, end); };
    // The logo is scaled from the picture's own rows (a view's would step its rows a little differently), and a
    // painter moved vertically rounds its points otherwise on a view: then a view with the logo starts at the top.
    // The title (filled as outlines where its glyphs are not cached) may reach above its clip.
    const bool moves = world.dy() != 0 || (layout.hasTitle && breaksLines(play.title));
    const auto wordsTop = [&](int first, const TextClip &over) {
        int from = std::min(first, over.row == std::numeric_limits<int>::min() ? first : over.row);
        if (layout.hasTitle) {
            // One line centred in its box, its glyphs' outlines within their ink.
            const QFontMetricsF metrics(layout.titleFont, painter.device());
            for (const QRectF &box : {layout.titleShadow.rect, layout.title.rect})
                from = std::min(from, int(std::floor(lineInk(metrics, box, play.title).top())) - 2);
        }
        return viewTop({over.over}, std::max(0, from));
    };
    struct Part
    {
        IntroTextLayout layout;
        int top, first, end;
        TextClip over;
    };
    QList<Part> parts;
    if (!layout.hasLogo && !moves) {
        const TextClip clip = over(first, end);
        parts.append({layout, wordsTop(first, clip), first, end, clip});
    } else if (!moves) {
        // The logo through a view of the rows above the words, the words through a view of their own rows, where
        // those rows are apart.
        IntroTextLayout logo = layout, words = layout;
        logo.hasTitle = logo.hasBar = logo.hasSubtitle = false;
        words.hasLogo = false;
        int logoFirst = 0, logoEnd = 0, wordsFirst = 0, wordsEnd = 0;
        if (introTextReach(painter, play, logo, &logoFirst, &logoEnd)
            && introTextReach(painter, play, words, &wordsFirst, &wordsEnd)) {
            const bool logoShown = onPicture(&logoFirst, &logoEnd), wordsShown = onPicture(&wordsFirst, &wordsEnd);
            const TextClip clip = wordsShown ? over(wordsFirst, wordsEnd) : TextClip();
            const int top = wordsShown ? wordsTop(wordsFirst, clip) : height;
            if (!logoShown || logoEnd <= top) {
                if (logoShown)
                    parts.append({logo, 0, logoFirst, logoEnd, over(logoFirst, logoEnd)});
                if (wordsShown)
                    parts.append({words, top, wordsFirst, wordsEnd, clip});
            }
        }
    }
    if (parts.isEmpty())
        parts.append({layout, 0, first, end, over(first, end)});
    const QPainter::RenderHints hints = painter.renderHints();
    const QPainter::CompositionMode mode = painter.compositionMode();
    const double opacity = painter.opacity();
    const Qt::LayoutDirection direction = painter.layoutDirection();
    // Read without detaching (the picture is detached already): other threads read the picture meanwhile.
    uchar *const bits = const_cast<uchar *>(frame->constBits());
    for (const Part &part : parts) {
        // The pool thread's own copy: a path keeps what it works out for the engine in itself, unguarded.
        QPainterPath whole;
        whole.addPath(path);
        whole.setFillRule(path.fillRule());
        m_views.push_back(std::make_unique<View>());
        View &v = *m_views.back();
        v.layout = part.layout;
        const auto make = [&v, frame, bits, hints, mode, opacity, direction, world](int top, int bottom,
                                                                                    const QPainterPath &clip) {
            v.painter.reset();
            v.picture = QImage(bits + top * frame->bytesPerLine(), frame->width(), bottom - top, frame->bytesPerLine(),
                               frame->format());
            v.picture.setDotsPerMeterX(frame->dotsPerMeterX());
            v.picture.setDotsPerMeterY(frame->dotsPerMeterY());
            v.painter = std::make_unique<QPainter>(&v.picture);
            QPainter &q = *v.painter;
            q.setRenderHints(hints);
            q.setCompositionMode(mode);
            q.setOpacity(opacity);
            q.setLayoutDirection(direction);
            q.setWorldTransform(top ? world * QTransform::fromTranslate(0, -top) : world);
            q.setClipPath(clip, Qt::ReplaceClip);
            return static_cast<QRasterPaintEngine *>(q.paintEngine())->state()->clip;
        };
        v.made = std::make_unique<poolthread::Job>(
            [make, top = part.top, first = part.first, end = part.end, height, whole, over = part.over] {
                // Over the part's rows these are the whole picture's clip cells. Where they look like a rectangle
                // there, the engine may take the view's clip for one where the picture's is not: then the whole
                // picture is clipped to path, as clipIntroText does.
                if (!clipsAsPath(make(top, end, over.over), over, first, end, top))
                    make(0, height, whole);
            });
    }
    for (const std::unique_ptr<View> &v : m_views)
        if (!v->made->started())
            v->made->wait();
}

void IntroTextThrough::draw(QPainter &painter, const IntroPlay &play, const IntroTextLayout &layout)
{
    if (m_clipped) {
        drawIntroText(painter, play, layout);
        return;
    }
    // The parts' rows are apart, each over pixels of its own: all but the last drawn on pool threads meanwhile.
    const auto drawn = [&play](View &v) {
        v.made->wait();
        drawIntroText(*v.painter, play, v.layout);
        v.painter->end();
    };
    std::vector<std::unique_ptr<poolthread::Job>> others;
    for (std::size_t i = 0; i + 1 < m_views.size(); ++i)
        others.push_back(std::make_unique<poolthread::Job>([&drawn, &v = *m_views[i]] { drawn(v); }));
    if (!m_views.empty())
        drawn(*m_views.back());
    for (const std::unique_ptr<poolthread::Job> &job : others)
        job->wait();
    m_views.clear();
}

bool blendIntroBackgroundThrough(QPainter &painter, const QRectF &target, const IntroPlay &play, double timeMs,
                                 const std::vector<CoverSpan> &spans)
{
    QRect whole;
    if (!introBackgroundBlits(painter, target, play) || !wholeDeviceRect(painter, target, &whole)
        || painter.opacity() < 1 || painter.compositionMode() != QPainter::CompositionMode_SourceOver
        || !painter.device() || painter.device()->devType() != QInternal::Image)
        return false;
    auto *picture = static_cast<QImage *>(painter.device());
    if (picture->format() != QImage::Format_ARGB32_Premultiplied || picture->devicePixelRatio() != 1)
        return false;
    // As paintCachedBackground blits them: the base over the target, then the glow's part over it, each span's
    // pixels at its coverage (an opaque base replaces, as the engine's blend of a picture without alpha).
    const BackgroundLayers layers = backgroundLayers(whole.size(), play);
    const double p = playProgress(play, timeMs);
    const QPoint glowAt(int(std::lround(whole.left() + layers.size.width() * (0.2 + 0.6 * p))) - layers.glowCentre,
                        glowRow(whole.top(), layers.size.height()) - layers.glowCentre);
    const QRect shown = QRect(glowAt, layers.glow.size()) & whole & picture->rect();
    const QRect base = whole & picture->rect();
    const bool replace = !layers.base.hasAlphaChannel();
    uchar *const bits = picture->bits();
    const qsizetype stride = picture->bytesPerLine();
    const auto through = [&](const QImage &layer, const QRect &over, const QPoint &at, const CoverSpan &s, bool r) {
        if (s.y < over.top() || s.y > over.bottom())
            return;
        const int from = std::max(s.x, over.left()), to = std::min(s.x + s.count, over.right() + 1);
        auto *d = reinterpret_cast<quint32 *>(bits + s.y * stride);
        const auto *src = reinterpret_cast<const quint32 *>(layer.constScanLine(s.y - at.y()));
        for (int x = from; x < to; ++x)
            d[x] = editor::blendColour(src[x - at.x()], d[x], quint32(s.coverage), r);
    };
    for (const CoverSpan &s : spans) {
        through(layers.base, base, whole.topLeft(), s, replace);
        through(layers.glow, shown, glowAt, s, false);
    }
    return true;
}

// ---- Diamond and the tiled wipes: a text clip shown to be no rectangle by a row away from the text ----

namespace {

// path's subpaths as upright rectangles in device pixels (painter moved only), or none where one is not.
std::optional<std::vector<QRectF>> deviceRects(const QPainterPath &path, const QPainter &painter)
{
    const QTransform m = painter.combinedTransform();
    if (m.type() > QTransform::TxTranslate || path.elementCount() % 5 != 0)
        return std::nullopt;
    std::vector<QRectF> rects;
    for (int i = 0; i < path.elementCount(); i += 5) {
        const QPainterPath::Element a = path.elementAt(i), b = path.elementAt(i + 1), c = path.elementAt(i + 2),
                                    d = path.elementAt(i + 3), e = path.elementAt(i + 4);
        if (!a.isMoveTo() || !b.isLineTo() || !c.isLineTo() || !d.isLineTo() || !e.isLineTo() || e.x != a.x
            || e.y != a.y || a.y != b.y || b.x != c.x || c.y != d.y || d.x != a.x)
            return std::nullopt;
        rects.push_back(QRectF(QPointF(a.x, a.y), QPointF(c.x, c.y)).normalized().translated(m.dx(), m.dy()));
    }
    return rects;
}

// A device row outside [first, end) and above bottom where path's rectangles likely give the clip more than one span:
// one over the whole row with a gap of a sixteenth of a pixel or more between two rectangles, or the row of a
// rectangle's top or bottom edge where the rectangles cover the pixel under its middle by less than fifteen sixteenths.
// Else the lowest int.
int rowOfTwoSpans(const QPainterPath &path, const QPainter &painter, int first, int end, int bottom)
{
    const int none = std::numeric_limits<int>::min();
    const std::optional<std::vector<QRectF>> rects = deviceRects(path, painter);
    if (!rects || !painter.device())
        return none;
    const int width = painter.device()->width(), height = std::min(bottom, painter.device()->height());
    const auto outside = [&](int row) { return row >= 0 && row < height && (row < first - 2 || row >= end + 2); };
    const auto gapAcross = [&](int row) {
        std::vector<std::pair<double, double>> across;
        for (const QRectF &r : *rects)
            if (r.top() < row + 1 && r.bottom() > row) {
                if (r.top() > row || r.bottom() < row + 1)
                    return false;
                across.emplace_back(r.left(), r.right());
            }
        std::sort(across.begin(), across.end());
        double reach = across.empty() ? 0 : across.front().second;
        for (size_t i = 1; i < across.size(); ++i) {
            if (across[i].first - reach >= 1.0 / 16 && reach > 0 && across[i].first < width)
                return true;
            reach = std::max(reach, across[i].second);
        }
        return false;
    };
    const auto thinPixel = [&](int row, double x) {
        const QRectF pixel(std::floor(x), row, 1, 1);
        double covered = 0;
        for (const QRectF &r : *rects) {
            const QRectF o = r & pixel;
            covered += o.width() * o.height();
        }
        return pixel.left() >= 0 && pixel.right() <= width && covered > 0 && covered < 15.0 / 16;
    };
    for (const QRectF &t : *rects) {
        const int middle = int(std::floor((t.top() + t.bottom()) / 2));
        if (outside(middle) && gapAcross(middle))
            return middle;
        for (const int edge : {int(std::floor(t.top())), int(std::floor(t.bottom()))})
            if (outside(edge) && thinPixel(edge, t.center().x()))
                return edge;
    }
    return none;
}

// path's rectangles (as deviceRects takes them) within its rows [first, end) and, where row is not the lowest int,
// [row - 1, row + 2), each cut to them with its points in their order: the device rows wholly inside those have the
// whole path's cells. whole tells that nothing was cut or left out.
QPainterPath rectsWithinRows(const QPainterPath &path, int first, int end, int row, bool *whole)
{
    std::vector<std::pair<double, double>> ranges{{first, end}};
    if (row != std::numeric_limits<int>::min()) {
        if (row - 1 <= end && first <= row + 2) // one range: rows in both would be covered twice
            ranges[0] = {std::min(first, row - 1), std::max(end, row + 2)};
        else
            ranges.emplace_back(row - 1, row + 2);
    }
    QPainterPath over;
    over.setFillRule(path.fillRule());
    *whole = true;
    for (int i = 0; i + 4 < path.elementCount(); i += 5) {
        const double top = std::min(path.elementAt(i).y, path.elementAt(i + 2).y);
        const double bottom = std::max(path.elementAt(i).y, path.elementAt(i + 2).y);
        bool kept = false;
        for (const auto &[low, high] : ranges) {
            if (bottom <= low || top >= high)
                continue;
            kept = true;
            *whole = *whole && ranges.size() == 1 && top >= low && bottom <= high;
            const auto within = [&, low = low, high = high](int k) {
                const QPainterPath::Element e = path.elementAt(i + k);
                return QPointF(e.x, std::clamp(e.y, low, high));
            };
            over.moveTo(within(0));
            for (int k = 1; k < 5; ++k)
                over.lineTo(within(k));
        }
        *whole = *whole && kept;
    }
    return over;
}

int spansInRow(const QClipData &clip, int row)
{
    if (clip.hasRectClip || !clip.m_spans)
        return 0;
    int n = 0;
    for (int i = 0; i < clip.count; ++i)
        n += clip.m_spans[i].y == row;
    return n;
}

// path reduced to its subpaths over the text's rows [first, end), one more either side, or (upright rectangles) cut
// to two more either side and to the rows around a row above bottom likely of two spans: that row, clipped with
// every rectangle that reaches it, holds the whole clip's spans there and can show that neither clip is one. The
// rasteriser walks none of the rows left out.
TextClip textClipOver(const QPainterPath &path, const QPainter &painter, int first, int end, int bottom)
{
    // Those rows in the path's coordinates (the painter is moved by whole pixels here).
    const int shift = int(std::floor(painter.combinedTransform().dy()));
    TextClip text;
    text.row = rowOfTwoSpans(path, painter, first, end, bottom);
    const bool proving = text.row != std::numeric_limits<int>::min();
    if (proving || deviceRects(path, painter)) {
        text.over = rectsWithinRows(path, first - shift - 2, end - shift + 2, proving ? text.row - shift : text.row,
                                    &text.whole);
    } else {
        text.over = subpathsOver(path, first - shift - 1, end - shift + 1);
        text.whole = text.over.elementCount() == path.elementCount();
    }
    return text;
}

// Whether clip, made from text on a picture whose row 0 is device row top (holding text's rows and its row), is
// taken by the engine as the whole path's is: neither is one rectangle, as the text's rows or that row show.
bool clipsAsPath(const QClipData *clip, const TextClip &text, int first, int end, int top)
{
    return clip && clip->enabled
        && (unlikeRectangle(*clip, first - top, end - top)
            || (text.row != std::numeric_limits<int>::min() && spansInRow(*clip, text.row - top) >= 2));
}

} // namespace

// Upright rectangles' gradient fills, spans and all, as the engine makes them.

namespace {

// The spans the engine's rasteriser makes, antialiased, for a fill of a rectangle whose device mid-left and
// mid-right points are a and b, `width` its height over its length, inside the device pixels clip, where the
// rectangle is upright within 1/64 pixel: a row's partly covered left and right pixels and the whole ones between.
// False where it is turned.
bool uprightRectSpans(const QRect &clip, const QPointF &a, const QPointF &b, qreal width,
                      std::vector<EngineSpan> &spans)
{
    spans.clear();
    QPointF pa, pb;
    if (!lineInReach(clip, a, b, pa, pb, width))
        return true;
    // A level line is taken as the upright one of the same rectangle.
    if (sameSixtyFourth(pa.y(), pb.y())) {
        const qreal x = (pa.x() + pb.x()) * 0.5f;
        const qreal dx = qAbs(pb.x() - pa.x()) * 0.5f;
        const qreal y = pa.y();
        const qreal dy = width * dx;
        pa = QPointF(x, y - dy);
        pb = QPointF(x, y + dy);
        width = 1 / width;
    }
    if (!sameSixtyFourth(pa.x(), pb.x()))
        return false;
    if (pa.y() > pb.y())
        std::swap(pa, pb);
    const qreal halfWidth = 0.5f * width * (pb.y() - pa.y());
    const qreal left = qBound(qreal(clip.left()), pa.x() - halfWidth, qreal(clip.right() + 1));
    const qreal right = qBound(qreal(clip.left()), pa.x() + halfWidth, qreal(clip.right() + 1));
    pa.ry() = qBound(qreal(clip.top()), pa.y(), qreal(clip.bottom() + 1));
    pb.ry() = qBound(qreal(clip.top()), pb.y(), qreal(clip.bottom() + 1));
    if (sameSixtyFourth(left, right) || sameSixtyFourth(pa.y(), pb.y()))
        return true;
    const int iLeft = int(left), iRight = int(right);
    const EdgeFixed leftWidth = edgeFixed(iLeft + 1) - edgeOf(left);
    const EdgeFixed rightWidth = edgeOf(right) - edgeFixed(iRight);
    EdgeFixed coverage[3];
    int x[3], len[3];
    int n = 1;
    x[0] = iLeft;
    len[0] = 1;
    if (iLeft == iRight) {
        coverage[0] = (leftWidth == kEdgeOne ? rightWidth : rightWidth + leftWidth - kEdgeOne) * 255;
    } else {
        coverage[0] = leftWidth * 255;
        if (leftWidth == kEdgeOne) {
            len[0] = iRight - iLeft;
        } else if (iRight - iLeft > 1) {
            coverage[1] = edgeFixed(255);
            x[1] = iLeft + 1;
            len[1] = iRight - iLeft - 1;
            ++n;
        }
        if (rightWidth) {
            coverage[n] = rightWidth * 255;
            x[n] = iRight;
            len[n] = 1;
            ++n;
        }
    }
    const EdgeFixed yTop = edgeOf(pa.y()), yBottom = edgeOf(pb.y());
    for (EdgeFixed yFP = edgeFixed(int(pa.y())); yFP <= edgeFixed(int(pb.y())); yFP += kEdgeOne) {
        const EdgeFixed rowHeight = std::min(yFP + kEdgeOne, yBottom) - std::max(yFP, yTop);
        const int y = edgeInt(yFP);
        if (y > clip.bottom())
            break;
        for (int i = 0; i < n; ++i) {
            const int c = edgeInt(edgeMul(rowHeight, coverage[i]));
            if (c && len[i])
                spans.push_back({x[i], len[i], y, c});
        }
    }
    return true;
}

// The picture under an unclipped painter at most moved, drawing over it, with gradients blended as the engine
// blends them; null where not.
QImage *uprightPicture(const QPainter &painter)
{
    auto *picture = dynamic_cast<QImage *>(painter.device());
    if (!picture || picture->format() != QImage::Format_ARGB32_Premultiplied || picture->devicePixelRatio() != 1
        || painter.compositionMode() != QPainter::CompositionMode_SourceOver || painter.hasClipping()
        || painter.combinedTransform().type() > QTransform::TxTranslate || !gradientOpacityTaken(painter))
        return nullptr;
    return picture;
}

// The antialiased spans of an upright rect under painter (at most moved) within the device pixels clip; false
// where not upright.
bool uprightSpans(const QPainter &painter, const QRect &clip, const QRectF &rect, std::vector<EngineSpan> &spans)
{
    spans.clear();
    const QRectF nr = rect.normalized();
    if (nr.isEmpty())
        return true;
    const QTransform m = painter.combinedTransform();
    const QPointF a = m.map((nr.topLeft() + nr.bottomLeft()) * 0.5f);
    const QPointF b = m.map((nr.topRight() + nr.bottomRight()) * 0.5f);
    return uprightRectSpans(clip, a, b, nr.height() / nr.width(), spans);
}

// A brush moved by the painter alone is fetched at the device point less the move, with no rounding nudge.
QTransform movedInverse(const QPainter &painter)
{
    const QTransform m = painter.combinedTransform();
    return QTransform::fromTranslate(-m.dx(), -m.dy());
}

// The rasteriser's spans (handed on in batches of 256) cut to a clip of spans, row by row and left to right, as
// the engine cuts them for the blend: each batch walked along the clip's spans from its first, a pixel's
// coverage the product of both over 255, the cut spans handed on in calls of at most 512 (their sizes into
// calls).
void cutToClip(const std::vector<EngineSpan> &spans, const std::vector<CoverSpan> &clip, int height,
               std::vector<EngineSpan> &out, std::vector<int> &calls)
{
    constexpr int kBatch = 256;
    constexpr int kCut = 512;
    out.clear();
    calls.clear();
    // Each row's first clip span; the engine looks it up only for rows below the clip's count of spans.
    std::vector<int> lineOf(size_t(std::max(height, 0)), -1);
    for (int i = int(clip.size()) - 1; i >= 0; --i)
        if (clip[size_t(i)].y >= 0 && clip[size_t(i)].y < height)
            lineOf[size_t(clip[size_t(i)].y)] = i;
    const int count = int(clip.size());
    for (size_t batch = 0; batch < spans.size(); batch += kBatch) {
        const size_t end = std::min(spans.size(), batch + kBatch);
        size_t s = batch;
        int c = 0;
        while (s < end) {
            const size_t before = out.size();
            for (int available = kCut; available && s < end;) {
                if (c >= count) {
                    s = end;
                    break;
                }
                const EngineSpan &span = spans[s];
                const CoverSpan &line = clip[size_t(c)];
                if (line.y > span.y) {
                    ++s;
                    continue;
                }
                if (span.y != line.y) {
                    if (span.y < count && span.y < height && lineOf[size_t(span.y)] >= 0)
                        c = lineOf[size_t(span.y)];
                    else
                        ++c;
                    continue;
                }
                const int sx1 = span.x, sx2 = span.x + span.len, cx1 = line.x, cx2 = line.x + line.count;
                if (cx1 < sx1 && cx2 < sx1) {
                    ++c;
                    continue;
                }
                if (sx1 < cx1 && sx2 < cx1) {
                    ++s;
                    continue;
                }
                const int x = std::max(sx1, cx1), len = std::min(sx2, cx2) - x;
                if (len) {
                    const int product = span.coverage * line.coverage;
                    out.push_back({x, len, span.y, (product + (product >> 8) + 0x80) >> 8});
                    --available;
                }
                if (sx2 < cx2)
                    ++s;
                else
                    ++c;
            }
            if (out.size() > before)
                calls.push_back(int(out.size() - before));
        }
    }
}

} // namespace

bool fillIntroBackgroundThrough(QPainter &painter, const QRectF &target, const IntroPlay &play, double timeMs,
                                const std::vector<CoverSpan> &clip)
{
    // Only the filled layers: at whole pixels the kept ones are blitted instead.
    QImage *picture = uprightPicture(painter);
    if (!picture || !play.imagePicture.isNull() || introBackgroundBlits(painter, target, play)
        || !painter.testRenderHint(QPainter::Antialiasing))
        return false;
    if (clip.empty())
        return true;
    // The rasteriser works within the clip's bounds.
    int left = INT_MAX, right = INT_MIN;
    for (const CoverSpan &c : clip) {
        left = std::min(left, c.x);
        right = std::max(right, c.x + c.count);
    }
    const QRect bounds =
        picture->rect() & QRect(left, clip.front().y, right - left, clip.back().y + 1 - clip.front().y);
    std::vector<EngineSpan> spans, cut;
    std::vector<int> calls;
    if (!uprightSpans(painter, bounds, target, spans))
        return false;
    cutToClip(spans, clip, picture->height(), cut, calls);
    if (cut.empty())
        return true;
    const QLinearGradient base = baseGradient(target, play);
    const QRadialGradient glow = glowGradient(target, play, playProgress(play, timeMs));
    return fillSpansWithGradients(painter, picture, cut, movedInverse(painter), {&base, &glow}, &calls);
}

bool fillUprightGradients(QPainter &painter, const QRectF &rect, const std::vector<const QGradient *> &gradients)
{
    QImage *picture = uprightPicture(painter);
    if (!picture)
        return false;
    const QRect device = picture->rect();
    std::vector<EngineSpan> spans;
    if (painter.testRenderHint(QPainter::Antialiasing)) {
        if (!uprightSpans(painter, device, rect, spans))
            return false;
    } else {
        // Aliased, the rectangle's edges are rounded to whole pixels and every row of it is one whole span.
        const QTransform m = painter.combinedTransform();
        const QRectF moved = rect.translated(m.dx(), m.dy());
        const int xa = qRound(moved.left()), xb = qRound(moved.right());
        const int ya = qRound(moved.top()), yb = qRound(moved.bottom());
        const QRect rows = QRect(std::min(xa, xb), std::min(ya, yb), std::abs(xb - xa), std::abs(yb - ya)) & device;
        for (int y = rows.top(); y <= rows.bottom() && !rows.isEmpty(); ++y)
            spans.push_back({rows.left(), rows.width(), y, 255});
    }
    return spans.empty() || fillSpansWithGradients(painter, picture, spans, movedInverse(painter), gradients);
}

bool paintScaledIntroBackground(QPainter &painter, const QRectF &target, const IntroPlay &play, double timeMs)
{
    // Scaled the same both ways, the engine fills an antialiased rect from the spans of its mid line, as upright,
    // and fetches the gradients through the nudged inverse of the whole transform.
    auto *picture = dynamic_cast<QImage *>(painter.device());
    const QTransform m = painter.combinedTransform();
    if (!play.imagePicture.isNull() || !picture || picture->format() != QImage::Format_ARGB32_Premultiplied
        || picture->devicePixelRatio() != 1 || painter.compositionMode() != QPainter::CompositionMode_SourceOver
        || painter.hasClipping() || !painter.testRenderHint(QPainter::Antialiasing) || m.type() != QTransform::TxScale
        || !qFuzzyCompare(std::abs(m.m11()), std::abs(m.m22())) || !gradientOpacityTaken(painter))
        return false;
    std::vector<EngineSpan> spans;
    if (!uprightSpans(painter, picture->rect(), target, spans))
        return false;
    const QLinearGradient base = baseGradient(target, play);
    const QRadialGradient glow = glowGradient(target, play, playProgress(play, timeMs));
    return spans.empty() || fillSpansWithGradients(painter, picture, spans, engineInverse(m), {&base, &glow});
}

bool clipHoldsPicture(const QPainter &painter)
{
    const QPaintDevice *device = painter.device();
    if (!painter.hasClipping() || !device || !painter.paintEngine()
        || painter.paintEngine()->type() != QPaintEngine::Raster)
        return false;
    const QClipData *c = static_cast<QRasterPaintEngine *>(painter.paintEngine())->state()->clip;
    return c && c->enabled && c->hasRectClip && c->clipRect.contains(QRect(0, 0, device->width(), device->height()));
}

bool engineClipSpans(QPainter &p, const QPainterPath &path, std::vector<CoverSpan> &spans)
{
    spans.clear();
    return editor::clipSpansOnePass(p, path, [&](int x, int y, int n, int c) {
        if (c == 0)
            return;
        CoverSpan *last = spans.empty() ? nullptr : &spans.back();
        if (last && last->y == y && last->x + last->count == x && last->coverage == c)
            last->count += n;
        else
            spans.push_back({x, y, n, c});
    });
}
