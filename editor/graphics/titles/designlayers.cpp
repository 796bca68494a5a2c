#include "editor/graphics/titles/designlayers.h"

#include "common/bands.h"
#include "common/picturebuffers.h"
#include "common/onepassfill.h"
#include "editor/graphics/titles/columnpaint.h"
#include "editor/graphics/titles/flatextrusion.h"
#include "editor/graphics/titles/pathparts.h"
#include "editor/graphics/titles/softblur.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPathStroker>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace editor {

namespace {

// Effect pictures beyond this many pixels a side are left out.
constexpr double kMaxPicture = 8000.0;
constexpr int kMaxBlur = 200;
constexpr int kMaxExtrudeCopies = 160;
constexpr double kMinGroupOpacity = 0.002;
constexpr int kMaxBevelBands = 8;

double fraction(double v)
{
    return std::clamp(v, 0.0, 100.0) / 100.0;
}

QColor withAlpha(QColor c, double k)
{
    c.setAlphaF(float(std::clamp(c.alphaF() * k, 0.0, 1.0)));
    return c;
}

// The bounds grown by a margin and snapped outwards to whole pixels; empty when too large.
QRect pictureArea(const QRectF &bounds, double margin)
{
    const QRectF grown = bounds.adjusted(-margin, -margin, margin, margin);
    if (!grown.isValid() || grown.width() > kMaxPicture || grown.height() > kMaxPicture)
        return {};
    const int left = int(std::floor(grown.left()));
    const int top = int(std::floor(grown.top()));
    const int right = int(std::ceil(grown.right()));
    const int bottom = int(std::ceil(grown.bottom()));
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

bool makesPicture(const TextDesign::Layer &layer)
{
    const QString &k = layer.kind;
    return k == QLatin1String("shadow") || k == QLatin1String("glow") || k == QLatin1String("inner")
        || k == QLatin1String("bevel");
}

bool drawsLayer(const TextDesign::Layer &layer)
{
    return layer.on && layer.kind != QLatin1String("warp") && layer.kind != QLatin1String("letters");
}

// A copy sharing nothing with the path: a path keeps lazily made caches, so
// threads drawing at once each draw their own.
QPainterPath ownCopy(const QPainterPath &path)
{
    QPainterPath out;
    out.setFillRule(path.fillRule());
    out.addPath(path);
    return out;
}

// Paints an effect picture's shapes. Left whole: split by columns it costs
// more in letters drawn twice than it saves while the layers are drawn in
// columns beside it.
void paintEffect(QImage &picture, const QRect &area, const std::function<void(QPainter &)> &draw)
{
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(-area.topLeft());
    draw(p);
}

// The picture drawn through the outline onto a clear picture of its size: the
// clipped drawing's source-over of coverage c is the picture's pixel times c
// added to what lies under it, so this drawn unclipped adds the same bytes.
// Clipping one group of letters at a time rasterizes only that group's rows
// and columns of the outline, and the groups are cut on several threads.
QImage clippedPicture(const QImage &picture, const QRect &area, const QPainterPath &outline)
{
    QImage out = bands::clearedPicture(picture.size(), PictureBuffers::shared());
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(-area.topLeft());
    clippedApart(p, outline, [&](QPainter &q) { q.drawImage(area.topLeft(), picture); });
    return out;
}

double strokeWidth(const TextDesign::Layer &layer, double size, const FormulaVars &variables)
{
    return size / 100.0 * std::clamp(TextDesign::layerValue(layer, QLatin1String("width"), variables), 0.0, 200.0);
}

// A stroke layer; its ink keeps within 2 * width + 4 of the outline's bounds.
void paintStroke(QPainter &painter, const TextDesign::Layer &layer, const QPainterPath &outline, double size,
                 const FormulaVars &variables)
{
    const double d = strokeWidth(layer, size, variables);
    if (d < 0.05)
        return;
    const auto value = [&](const char *key) { return TextDesign::layerValue(layer, QLatin1String(key), variables); };
    const int position = int(std::clamp<double>(std::round(value("position")), 0, 2));
    const QColor c = withAlpha(layer.color, fraction(value("opacity")));
    const QPen pen(c, position == 0 ? d : 2 * d, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    if (position == 1) {
        const double m = 2 * d + 4;
        strokeOutsideInParts(painter, outline, pen, outline.boundingRect().adjusted(-m, -m, m, m));
    } else if (position == 2) {
        clippedInParts(painter, outline, 2 * d + 1, [&](const QPainterPath &part) { painter.strokePath(part, pen); });
    } else {
        strokeInParts(painter, outline, pen);
    }
}

// The stroke drawn onto a clear picture, which placed by a plain unmoved
// painter adds the bytes the stroke itself would: each pixel gets one blend of
// the pen's colour at its coverage (the groups of letters touch pixels of
// their own), whose source-over onto nothing is that colour times the
// coverage. The picture's corner is whole and at or above zero, so every
// point moved onto the picture (x minus the corner) is exact and is
// rasterized as on the frame; a null picture when it is not.
LayerPicture strokePicture(const TextDesign::Layer &layer, const QPainterPath &outline, double size,
                           const FormulaVars &variables)
{
    LayerPicture out;
    const double d = strokeWidth(layer, size, variables);
    const QRect area = d >= 0.05 ? pictureArea(outline.boundingRect(), 2 * d + 4) : QRect();
    if (area.isEmpty() || area.left() < 0 || area.top() < 0)
        return out;
    QImage picture = bands::clearedPicture(area.size(), PictureBuffers::shared());
    // In bands of columns meeting between letters, as the layers are drawn.
    paintEffect(picture, area, [&](QPainter &p) {
        const std::vector<int> cuts = columnGaps(outline, p.combinedTransform());
        const QRectF bounds = outline.boundingRect();
        paintInColumns(
            p, bounds.left(), bounds.right(),
            [&](QPainter &q) { paintStroke(q, layer, &q == &p ? outline : ownCopy(outline), size, variables); }, &cuts,
            true);
    });
    out.picture = picture;
    out.corner = area.topLeft();
    return out;
}

struct BevelPens
{
    QPen shade;
    QPen light;
    double width;
};

// A group's two bevel strokes through the one-pass fills (onepassfill.h), the
// engine's bytes, blended row by row.
void strokeBevel(QPainter &painter, const QPainterPath &part, const BevelPens &pens)
{
    const OnePassBatch batch;
    painter.setBrush(Qt::NoBrush);
    painter.setPen(pens.shade);
    drawPathOnePass(painter, part.translated(-pens.width / 2, -pens.width / 2));
    painter.setPen(pens.light);
    drawPathOnePass(painter, part.translated(pens.width / 2, pens.width / 2));
}

// A group's bevel stroke with one pen as the one-pass fill of its outline:
// drawPathOnePass strokes a wide solid pen by filling the path stroker's
// outline of it with the pen's colour, the same walk its fill of that outline
// takes, so an outline made once serves every band of rows. Null where the
// stroke would not be that fill (a thin, cosmetic or patterned pen, a scaled
// painter, a part it takes as a rectangle): such parts are stroked as they stand.
std::optional<QPainterPath> bevelOutline(const QPainter &painter, const QPainterPath &part, const QPen &pen,
                                         double shift)
{
    if (pen.isCosmetic() || pen.style() != Qt::SolidLine || pen.brush().style() != Qt::SolidPattern
        || pen.widthF() <= 1.01 || painter.combinedTransform().type() > QTransform::TxTranslate
        || part.elementCount() <= 5)
        return std::nullopt;
    QPainterPath outline = QPainterPathStroker(pen).createStroke(part.translated(shift, shift));
    // A few elements make a path the fill takes as a rectangle.
    if (outline.elementCount() <= 5)
        return std::nullopt;
    // Its lazily kept bounds made now: the bands read it at once.
    outline.controlPointRect();
    return outline;
}

void fillBevelOutline(QPainter &painter, const QPainterPath &outline, const QPen &pen)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(pen.brush());
    drawPathOnePass(painter, outline);
}

// A run of neighbouring letter groups of a bevel, the picture columns
// [left, right] and rows [top, bottom] their strokes may reach, and the
// groups of their contours the cut draws through (none: all at once).
struct BevelRun
{
    int left, right, top, bottom;
    std::vector<size_t> parts;
    QPainterPath outline;
    std::optional<std::vector<QPainterPath>> clips;
};

bool linesOnly(const QPainterPath &path)
{
    for (int k = 0; k < path.elementCount(); ++k) {
        if (path.elementAt(k).isCurveTo())
            return false;
    }
    return true;
}

// Rows per band of a bevel run's strokes and blur: more than the blur reads
// beyond a band's rows (PartBlur::blurRows), so a band's blur waits for the
// strokes of its neighbours alone.
constexpr int kBevelRows = 32;

// A run's strokes and blur in bands of rows on threads at once, each band's
// blur begun once the strokes of the rows it reads are in (its own band's and
// its neighbours'). Each band strokes all the run's groups through a window of
// its rows (OnePassWindow), which gets the bytes of the whole drawing, the
// outer bands reaching the picture's edges. False, with nothing drawn, where
// the run is too short or the blur's window too wide to be worth it, and off
// Qt's pool: there the engine's fills may wait for pool threads, which a
// band's blur may hold waiting for those strokes.
bool strokeAndBlurInRows(QPainter &painter, const BevelRun &r, const std::vector<QPainterPath> &parts,
                         const BevelPens &pens, PartBlur &blur, const QRect &box, int height)
{
    const int top = std::max(r.top, 0), bottom = std::min(r.bottom, height - 1);
    const int count = std::min((bottom - top + 1) / kBevelRows, kMaxBevelBands);
    if (!blur.blursRows() || count < 2 || blur.reach() + 3 > kBevelRows
        || !QThreadPool::globalInstance()->contains(QThread::currentThread()))
        return false;
    std::vector<int> edges(size_t(count) + 1);
    for (int j = 1; j < count; ++j)
        edges[size_t(j)] = top + int(qint64(bottom + 1 - top) * j / count);
    edges.front() = 0;
    edges.back() = height;
    const auto stroked = std::make_unique<std::atomic<bool>[]>(size_t(count));
    // Each group's two outlines made once, by the first band that wants
    // them; the bands start at groups of their own, so they make them apart.
    const size_t groups = r.parts.size();
    std::vector<std::once_flag> made(groups);
    std::vector<std::optional<QPainterPath>> outlines(2 * groups);
    // The strokes first: a thread that takes a band's blur finds every band's strokes begun.
    paintApart(painter, 2 * count, [&](QPainter &s, int task) {
        const int j = task % count;
        if (task < count) {
            for (size_t i = 0; i < groups; ++i) {
                const size_t n = (i + size_t(j) * groups / size_t(count)) % groups;
                std::call_once(made[n], [&] {
                    const QPainterPath &part = parts[r.parts[n]];
                    outlines[2 * n] = bevelOutline(s, part, pens.shade, -pens.width / 2);
                    outlines[2 * n + 1] = bevelOutline(s, part, pens.light, pens.width / 2);
                });
            }
            {
                const OnePassWindow window(
                    QRect(0, edges[size_t(j)], s.device()->width(), edges[size_t(j) + 1] - edges[size_t(j)]));
                for (size_t n = 0; n < groups; ++n) {
                    const std::optional<QPainterPath> &shade = outlines[2 * n], &light = outlines[2 * n + 1];
                    if (!shade || !light) {
                        strokeBevel(s, parts[r.parts[n]], pens);
                        continue;
                    }
                    const OnePassBatch batch;
                    fillBevelOutline(s, *shade, pens.shade);
                    fillBevelOutline(s, *light, pens.light);
                }
            }
            stroked[size_t(j)].store(true, std::memory_order_release);
            stroked[size_t(j)].notify_all();
            return;
        }
        for (int i = std::max(j - 1, 0); i <= std::min(j + 1, count - 1); ++i)
            stroked[size_t(i)].wait(false, std::memory_order_acquire);
        blur.blurRows(box, edges[size_t(j)], edges[size_t(j) + 1]);
    });
    return true;
}

// The bevel picture (strokes, blur and, with `clip`, the cut through the
// outline) made a run of letter groups at a time, the runs at once, each from
// its strokes to its cut, rather than one step over all groups after
// another: runs far enough apart that no pixel's blur reaches two are
// blurred on their own (PartBlur), and each run's cut reads only the blur of
// its own pixels, through its own contours (clippedApart's groups of them).
// False, with nothing made, where the groups make one run.
bool bevelApart(QImage &picture, const QRect &area, const QPainterPath &outline, const std::vector<QPainterPath> &parts,
                const BevelPens &pens, int radius, bool clip, LayerPicture &out)
{
    if (parts.size() < 2 || OnePainterScope::active())
        return false;
    // A stroke's ink keeps within half its pen of the moved outline, itself
    // half a pen from the outline; three pixels for the soft edges beyond.
    const double ink = pens.width + 3;
    const int reach = radius > 0 ? 3 * (radius > 3 ? radius / 2 : 1) : 0;
    std::vector<BevelRun> own(parts.size());
    for (size_t k = 0; k < parts.size(); ++k) {
        const QRectF b = parts[k].boundingRect().translated(-area.topLeft());
        own[k] = BevelRun{int(std::floor(b.left() - ink)),
                          int(std::ceil(b.right() + ink)),
                          int(std::floor(b.top() - ink)),
                          int(std::ceil(b.bottom() + ink)),
                          {k},
                          QPainterPath(),
                          std::nullopt};
    }
    std::sort(own.begin(), own.end(), [](const BevelRun &x, const BevelRun &y) { return x.left < y.left; });
    std::vector<BevelRun> runs;
    for (const BevelRun &b : own) {
        // No pixel's blur may read the ink of two runs (see PartBlur).
        if (!runs.empty() && b.left - runs.back().right <= 2 * reach + 1) {
            BevelRun &r = runs.back();
            r.right = std::max(r.right, b.right);
            r.top = std::min(r.top, b.top);
            r.bottom = std::max(r.bottom, b.bottom);
            r.parts.push_back(b.parts.front());
        } else {
            runs.push_back(b);
        }
    }
    if (runs.size() < 2)
        return false;
    QImage cut;
    if (clip) {
        cut = bands::clearedPicture(area.size(), PictureBuffers::shared());
        QPainter p(&cut);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(-area.topLeft());
        for (BevelRun &r : runs) {
            r.outline.setFillRule(outline.fillRule());
            for (const size_t k : r.parts)
                r.outline.addPath(parts[k]);
            r.clips = clipApartGroups(p, r.outline);
            // A lone group of straight lines may be one rectangle, which the
            // engine clips to without its soft edges (see clippedApart).
            if (!r.clips && linesOnly(r.outline))
                return false;
        }
    }
    std::sort(runs.begin(), runs.end(),
              [](const BevelRun &x, const BevelRun &y) { return x.right - x.left > y.right - y.left; });
    uchar *to = clip ? const_cast<uchar *>(cut.constBits()) : nullptr;
    std::optional<PartBlur> blur;
    paintEffect(picture, area, [&](QPainter &p) {
        // Once the painter holds the picture's pixels, which it paints in place.
        if (radius > 0)
            blur.emplace(picture, radius);
        const uchar *from = blur ? blur->resultBits() : picture.constBits();
        const qsizetype line = picture.bytesPerLine();
        paintApart(p, int(runs.size()), [&](QPainter &q, int k) {
            const BevelRun &r = runs[size_t(k)];
            const QRect box(QPoint(r.left, r.top), QPoint(r.right, r.bottom));
            // Only the widest run's chain is worth the strokes' outlines walked once per band.
            if (!blur || k > 0 || !strokeAndBlurInRows(q, r, parts, pens, *blur, box, area.height())) {
                paintApart(q, int(r.parts.size()),
                           [&](QPainter &s, int j) { strokeBevel(s, parts[r.parts[size_t(j)]], pens); });
                if (blur)
                    blur->blur(box);
            }
            if (!clip)
                return;
            // Through views of this run's columns alone: no other run's pixels are read or written.
            const int x0 = std::max(r.left - reach, 0);
            const int x1 = std::min(r.right + reach, area.width() - 1);
            const QImage source(from + qsizetype(x0) * 4, x1 - x0 + 1, area.height(), line,
                                QImage::Format_ARGB32_Premultiplied);
            QImage target(to, area.width(), area.height(), cut.bytesPerLine(), QImage::Format_ARGB32_Premultiplied);
            QPainter c(&target);
            c.setRenderHint(QPainter::Antialiasing);
            c.translate(-area.topLeft());
            const auto draw = [&](QPainter &d) { d.drawImage(area.topLeft() + QPoint(x0, 0), source); };
            if (!r.clips) {
                drawClipped(c, r.outline, draw);
                return;
            }
            const std::vector<QPainterPath> &groups = *r.clips;
            paintApart(c, int(groups.size()), [&](QPainter &d, int g) { drawClipped(d, groups[size_t(g)], draw); });
        });
    });
    out.picture = blur ? blur->result() : picture;
    out.corner = area.topLeft();
    out.clipped = cut;
    return true;
}

} // namespace

SoftShape softShape(const QPainterPath &outline, const QColor &colour, double radius, double spread)
{
    SoftShape out;
    const QRectF bounds = outline.boundingRect();
    const QRect area = pictureArea(bounds, 3 * radius + spread + 2);
    if (area.isEmpty())
        return out;
    QImage picture = bands::clearedPicture(area.size(), PictureBuffers::shared());
    const bool stroked = spread > 0.05;
    paintEffect(picture, area, [&](QPainter &p) {
        fillInParts(p, outline, colour);
        if (stroked)
            strokeInParts(p, outline, QPen(colour, 2 * spread, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    });
    out.picture = softBlurred(picture, std::clamp(int(std::lround(radius)), 0, kMaxBlur));
    out.corner = area.topLeft();
    return out;
}

LayerPicture layerPicture(const TextDesign::Layer &layer, const QPainterPath &outline, double size,
                          const FormulaVars &variables, bool clip)
{
    LayerPicture out;
    const QRectF bounds = outline.boundingRect();
    if (bounds.isEmpty())
        return out;
    const auto value = [&](const char *key) { return TextDesign::layerValue(layer, QLatin1String(key), variables); };
    const double u = size / 100.0;
    const QString &kind = layer.kind;
    if (kind == QLatin1String("shadow")) {
        const SoftShape s = softShape(outline, withAlpha(layer.color, fraction(value("opacity"))),
                                      u * std::clamp(value("blur"), 0.0, 200.0), 0);
        out.picture = s.picture;
        out.corner = s.corner;
    } else if (kind == QLatin1String("glow")) {
        const double r = u * std::clamp(value("size"), 0.0, 200.0);
        if (std::clamp(value("strength"), 0.0, 400.0) / 100.0 > 0.001) {
            const SoftShape s = softShape(outline, layer.color, r, 0.3 * r);
            out.picture = s.picture;
            out.corner = s.corner;
        }
    } else if (kind == QLatin1String("inner")) {
        const double b = std::clamp(value("blur"), 0.0, 100.0);
        const QPointF offset(value("dx") * u, value("dy") * u);
        const double m = std::abs(offset.x()) + 3 * u * b + std::abs(offset.y()) + 2;
        const QRect area = pictureArea(bounds, m);
        if (!area.isEmpty()) {
            QImage picture(area.size(), QImage::Format_ARGB32_Premultiplied);
            picture.fill(withAlpha(layer.color, fraction(value("opacity"))));
            const QPainterPath moved = outline.translated(offset);
            paintEffect(picture, area, [&](QPainter &p) {
                p.setCompositionMode(QPainter::CompositionMode_Clear);
                fillInParts(p, moved, Qt::black);
            });
            out.picture = softBlurred(picture, std::clamp(int(std::lround(u * b)), 0, kMaxBlur));
            out.corner = area.topLeft();
            if (clip)
                out.clipped = clippedPicture(out.picture, area, outline);
        }
    } else if (kind == QLatin1String("bevel")) {
        const double w = u * std::clamp(value("size"), 0.0, 100.0);
        const double soft = u * std::clamp(value("softness"), 0.0, 100.0);
        const QRect area = w >= 0.05 ? pictureArea(bounds, 2 * w + 3 * soft + 2) : QRect();
        if (!area.isEmpty()) {
            QImage picture = bands::clearedPicture(area.size(), PictureBuffers::shared());
            const QPen shade(withAlpha(layer.color2, fraction(value("shade"))), w, Qt::SolidLine, Qt::RoundCap,
                             Qt::RoundJoin);
            const QPen light(withAlpha(layer.color, fraction(value("light"))), w, Qt::SolidLine, Qt::RoundCap,
                             Qt::RoundJoin);
            // Groups of letters whose two strokes reach no pixel of another's
            // are stroked at once by several threads: each pixel still gets the
            // shade and then the light of the one group that reaches it.
            const std::vector<QPainterPath> parts =
                pathParts(outline, QTransform::fromTranslate(-area.left(), -area.top()), w + 1);
            const int radius = soft >= 1.0 ? std::clamp(int(std::lround(soft)), 0, kMaxBlur) : 0;
            if (bevelApart(picture, area, outline, parts, BevelPens{shade, light, w}, radius, clip, out))
                return out;
            paintEffect(picture, area, [&](QPainter &p) {
                if (parts.empty()) {
                    strokeInParts(p, outline.translated(-w / 2, -w / 2), shade);
                    strokeInParts(p, outline.translated(w / 2, w / 2), light);
                    return;
                }
                const std::vector<int> order = widestFirst(parts);
                paintApart(p, int(parts.size()), [&](QPainter &q, int k) {
                    strokeBevel(q, parts[size_t(order[size_t(k)])], BevelPens{shade, light, w});
                });
            });
            if (radius > 0)
                picture = softBlurred(picture, radius);
            out.picture = picture;
            out.corner = area.topLeft();
            if (clip)
                out.clipped = clippedPicture(out.picture, area, outline);
        }
    }
    return out;
}

void paintDesignLayers(QPainter &painter, const TextDesign &design, const QList<GlyphGroup> &groups, double size,
                       const FormulaVars &variables, bool flatExtrude)
{
    for (const TextDesign::Layer &layer : design.layers) {
        if (!drawsLayer(layer))
            continue;
        for (const GlyphGroup &g : groups) {
            if (g.opacity <= kMinGroupOpacity)
                continue;
            painter.save();
            painter.setOpacity(painter.opacity() * g.opacity);
            paintDesignLayer(painter, layer, g.outline, size, variables, flatExtrude);
            painter.restore();
        }
    }
}

void paintDesignLayersInColumns(QPainter &painter, const TextDesign &design, const QList<GlyphGroup> &groups,
                                const QPainterPath &all, double size, const FormulaVars &variables, double inkLeft,
                                double inkRight)
{
    // Threads meet between letters where they can (no letter is then drawn
    // twice), best where no copy of a flat extrusion reaches either; a
    // gradient changing across must never be cut.
    const QTransform device = painter.combinedTransform();
    std::vector<int> cuts = columnGaps(all, device);
    if (const TextDesign::Layer *extrude = design.extrudeLayer()) {
        const double d =
            size / 100.0 * std::clamp(TextDesign::layerValue(*extrude, QLatin1String("depth"), variables), 0.0, 400.0);
        const double a = TextDesign::layerValue(*extrude, QLatin1String("angle"), variables) * M_PI / 180.0;
        QPainterPath swept = all;
        swept.addPath(all.translated(d * std::cos(a), d * std::sin(a)));
        std::vector<int> clear = columnGaps(swept, device);
        if (clear.size() >= 3)
            cuts = std::move(clear);
    }
    bool across = false;
    for (const TextDesign::Layer &layer : design.layers) {
        if (drawsLayer(layer) && layer.kind == QLatin1String("gradient"))
            across = across
                || std::abs(std::cos(TextDesign::layerValue(layer, QLatin1String("angle"), variables) * M_PI / 180.0))
                    > 1e-9;
    }
    // Each effect picture is made by a job of its own on Qt's pool (its blur
    // run by rows in itself) while the layers under it are drawn; a thread
    // drawing the layers waits for a picture only where it places it, and
    // makes it itself when no job has begun it. Strokes drawn over a picture
    // are drawn onto clear pictures of their own meanwhile, which the layer
    // threads then only place.
    struct Making
    {
        std::vector<LayerPicture> pictures;
        std::vector<const TextDesign::Layer *> layers;
        std::vector<char> wanted;
        // 0 to be made, 1 being made, 2 in, 3 made aside and being put in
        std::unique_ptr<std::atomic<int>[]> state;
        QList<GlyphGroup> groups;
        std::mutex mutex;
        std::condition_variable changed;
        QSemaphore finished;

        LayerPicture picture(size_t k, double size, const FormulaVars &variables) const
        {
            const GlyphGroup &g = groups.at(qsizetype(k % size_t(groups.size())));
            // Jobs at once may read one group: each strokes its own copy.
            const QPainterPath outline = ownCopy(g.outline);
            return makesPicture(*layers[k]) ? layerPicture(*layers[k], outline, size, variables, g.opacity == 1.0)
                                            : strokePicture(*layers[k], outline, size, variables);
        }

        void putIn(size_t k)
        {
            {
                const std::lock_guard<std::mutex> lock(mutex);
                state[k].store(2);
            }
            changed.notify_all();
        }

        void make(size_t k, double size, const FormulaVars &variables)
        {
            int idle = 0;
            if (!state[k].compare_exchange_strong(idle, 1))
                return;
            const HelpTag tag(&state[k]);
            pictures[k] = picture(k, size, variables);
            putIn(k);
        }

        // Made by a thread outside Qt's pool, whose fills wait for the pool's
        // threads: none of those may wait for it meanwhile, so the picture is
        // made aside (a pool thread may make it too) and put in if still wanted.
        void makeAside(size_t k, double size, const FormulaVars &variables)
        {
            if (state[k].load() != 0)
                return;
            LayerPicture made = picture(k, size, variables);
            int idle = 0;
            if (!state[k].compare_exchange_strong(idle, 3))
                return;
            pictures[k] = std::move(made);
            putIn(k);
        }

        // Helps to draw the pictures (with `own`, this one's only) while this one is not in.
        void helpUntilIn(size_t k, bool own)
        {
            std::unique_lock<std::mutex> lock(mutex);
            while (state[k].load() != 2) {
                lock.unlock();
                const bool helped = helpPainting(own ? &state[k] : nullptr);
                lock.lock();
                if (!helped && state[k].load() != 2)
                    changed.wait_for(lock, std::chrono::microseconds(100));
            }
        }

        const LayerPicture &wait(size_t k, double size, const FormulaVars &variables)
        {
            if (QThreadPool::globalInstance()->contains(QThread::currentThread()))
                make(k, size, variables);
            else
                makeAside(k, size, variables);
            helpUntilIn(k, false);
            return pictures[k];
        }
    };
    const auto making = std::make_shared<Making>();
    // A stroke drawn onto a clear picture and that placed gives its bytes
    // where the painter is plain and unmoved (see strokePicture).
    const bool placed = painter.opacity() == 1.0 && painter.compositionMode() == QPainter::CompositionMode_SourceOver
        && !painter.hasClipping() && device.type() == QTransform::TxNone;
    bool effects = false;
    // Only layers drawn before the first picture give its making something to
    // overlap; without them this thread makes it before the layers start.
    bool before = false;
    for (const TextDesign::Layer &layer : design.layers) {
        if (!drawsLayer(layer))
            continue;
        const bool stroke = placed && effects && layer.kind == QLatin1String("stroke");
        before = before || (!effects && !makesPicture(layer));
        effects = effects || makesPicture(layer);
        for (const GlyphGroup &g : groups) {
            making->layers.push_back(&layer);
            making->wanted.push_back(g.opacity > kMinGroupOpacity && !g.outline.boundingRect().isEmpty()
                                     && (makesPicture(layer) || (stroke && g.opacity == 1.0)));
        }
    }
    making->pictures.resize(making->layers.size());
    making->state = std::make_unique<std::atomic<int>[]>(making->layers.size());
    for (const GlyphGroup &g : groups)
        making->groups.append(GlyphGroup{ownCopy(g.outline), g.opacity});
    const auto first = std::find(making->wanted.begin(), making->wanted.end(), char(1));
    size_t here =
        before || first == making->wanted.end() ? making->wanted.size() : size_t(first - making->wanted.begin());
    // Bevel pictures first: their strokes, cut and blur are the longest chain of the frame.
    std::vector<size_t> starts;
    for (const bool bevel : {true, false}) {
        for (size_t k = 0; k < making->wanted.size(); ++k) {
            if (making->wanted[k] && k != here && (making->layers[k]->kind == QLatin1String("bevel")) == bevel)
                starts.push_back(k);
        }
    }
    int jobs = 0;
    for (const size_t k : starts) {
        const bool bevel = making->layers[k]->kind == QLatin1String("bevel");
        if (QThreadPool::globalInstance()->tryStart([making, k, size, variables] {
                making->make(k, size, variables);
                making->finished.release();
            })) {
            ++jobs;
            // A thread kept for the bevel's parts (its runs, groups, cuts)
            // from the start: the bands take every other thread, and would
            // come to them only once they wait for it, after the parts of
            // pictures begun before.
            if (bevel && QThreadPool::globalInstance()->tryStart([making, k] {
                    making->helpUntilIn(k, true);
                    making->finished.release();
                }))
                ++jobs;
        } else if (here == making->wanted.size() && bevel) {
            // With the pool busy the bands would get few threads anyway: the longest chain starts here.
            here = k;
        }
    }
    if (here < making->wanted.size())
        making->make(here, size, variables);
    paintInColumns(
        painter, inkLeft, inkRight,
        [&](QPainter &p) {
            QList<GlyphGroup> own;
            own.reserve(groups.size());
            for (const GlyphGroup &g : groups)
                own.append(GlyphGroup{&p == &painter ? g.outline : ownCopy(g.outline), g.opacity});
            size_t k = 0;
            for (const TextDesign::Layer &layer : design.layers) {
                if (!drawsLayer(layer))
                    continue;
                for (const GlyphGroup &g : own) {
                    const size_t at = k++;
                    if (g.opacity <= kMinGroupOpacity)
                        continue;
                    // The pictures' parts come first: they hold every band up.
                    while (helpPainting()) {
                    }
                    const LayerPicture &made =
                        making->wanted[at] ? making->wait(at, size, variables) : making->pictures[at];
                    p.save();
                    p.setOpacity(p.opacity() * g.opacity);
                    paintDesignLayer(p, layer, g.outline, size, variables, true, &made);
                    p.restore();
                }
            }
        },
        across || cuts.size() >= 3 ? &cuts : nullptr);
    // The jobs read the design, which lives here.
    making->finished.acquire(jobs);
}

void paintDesignLayer(QPainter &painter, const TextDesign::Layer &layer, const QPainterPath &outline, double size,
                      const FormulaVars &variables, bool flatExtrude, const LayerPicture *made)
{
    const QRectF bounds = outline.boundingRect();
    if (bounds.isEmpty())
        return;
    const auto value = [&](const char *key) { return TextDesign::layerValue(layer, QLatin1String(key), variables); };
    const double u = size / 100.0;
    const QString &kind = layer.kind;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::NoBrush);
    if (kind == QLatin1String("fill")) {
        fillInParts(painter, outline, withAlpha(layer.color, fraction(value("opacity"))));
    } else if (kind == QLatin1String("gradient")) {
        const double a = value("angle") * M_PI / 180.0;
        const double h = std::abs(bounds.height() / 2 * std::sin(a)) + std::abs(bounds.width() / 2 * std::cos(a));
        const QPointF d(h * std::cos(a), h * std::sin(a));
        const double k = fraction(value("opacity"));
        QLinearGradient g(bounds.center() - d, bounds.center() + d);
        g.setColorAt(0, withAlpha(layer.color, k));
        g.setColorAt(1, withAlpha(layer.color2, k));
        fillInParts(painter, outline, g);
    } else if (kind == QLatin1String("stroke")) {
        if (made && !made->picture.isNull())
            painter.drawImage(made->corner, made->picture);
        else
            paintStroke(painter, layer, outline, size, variables);
    } else if (kind == QLatin1String("shadow") || kind == QLatin1String("glow") || kind == QLatin1String("inner")
               || kind == QLatin1String("bevel")) {
        const LayerPicture own = made ? LayerPicture() : layerPicture(layer, outline, size, variables);
        const LayerPicture &picture = made ? *made : own;
        if (!picture.picture.isNull()) {
            if (kind == QLatin1String("shadow")) {
                painter.drawImage(picture.corner + QPointF(value("dx") * u, value("dy") * u), picture.picture);
            } else if (kind == QLatin1String("glow")) {
                double k = std::clamp(value("strength"), 0.0, 400.0) / 100.0;
                const double base = painter.opacity();
                for (; k > 0.001; k -= 1.0) {
                    painter.setOpacity(std::min(k, 1.0) * base);
                    painter.drawImage(picture.corner, picture.picture);
                }
            } else if (!picture.clipped.isNull() && painter.opacity() == 1.0) {
                painter.drawImage(picture.corner, picture.clipped);
            } else {
                painter.setClipPath(outline, Qt::IntersectClip);
                painter.drawImage(picture.corner, picture.picture);
            }
        }
    } else if (kind == QLatin1String("extrude") && flatExtrude) {
        const double d = u * std::clamp(value("depth"), 0.0, 400.0);
        if (d >= 0.5) {
            const double a = value("angle") * M_PI / 180.0;
            const int n = std::clamp(int(std::ceil(d)), 1, kMaxExtrudeCopies);
            paintFlatExtrusion(painter, outline, QPointF(d * std::cos(a), d * std::sin(a)), n, layer.color,
                               layer.color2);
        }
    }
    painter.restore();
}

} // namespace editor
