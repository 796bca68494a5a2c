#include "editor/effects/drawingreplay.h"

#include "common/bands.h"
#include "editor/effects/afx.h"
#include "editor/effects/coverage.h"
#include "editor/model/project.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QPainter>
#include <QPainterPath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <cmath>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace editor::drawing {

namespace {

constexpr double kTimeSlack = 0.000001;
constexpr double kWhole = 1e9;
constexpr double kPictureWidth = 1920;
constexpr double kAspect = 0.5625;

const char *const kToolKeys[] = {"pen", "marker", "highlighter", "neon", "line", "arrow", "rectangle", "ellipse"};
const char *const kToolNames[] = {
    QT_TRANSLATE_NOOP("editor::Drawing", "Pen"),       QT_TRANSLATE_NOOP("editor::Drawing", "Marker pen"),
    QT_TRANSLATE_NOOP("editor::Drawing", "Highlighter"), QT_TRANSLATE_NOOP("editor::Drawing", "Neon"),
    QT_TRANSLATE_NOOP("editor::Drawing", "Line"),      QT_TRANSLATE_NOOP("editor::Drawing", "Arrow"),
    QT_TRANSLATE_NOOP("editor::Drawing", "Rectangle"), QT_TRANSLATE_NOOP("editor::Drawing", "Ellipse"),
    QT_TRANSLATE_NOOP("editor::Drawing", "Eraser")};

bool isShape(Tool t)
{
    return t == Tool::Line || t == Tool::Arrow || t == Tool::Rectangle || t == Tool::Ellipse;
}

QColor times(QColor c, double alpha)
{
    c.setAlphaF(float(std::clamp(c.alphaF() * alpha, 0.0, 1.0)));
    return c;
}

double segmentDistance(QPointF p, QPointF a, QPointF b)
{
    auto scaled = [](QPointF q) { return QPointF(q.x(), q.y() * kAspect); };
    p = scaled(p);
    a = scaled(a);
    b = scaled(b);
    const QPointF ab = b - a;
    const double len2 = QPointF::dotProduct(ab, ab);
    const double t = len2 > 0 ? std::clamp(QPointF::dotProduct(p - a, ab) / len2, 0.0, 1.0) : 0.0;
    const QPointF d = p - (a + ab * t);
    return std::hypot(d.x(), d.y());
}

} // namespace

Stroke strokeOf(const DrawStroke &stored)
{
    Stroke s;
    const QString tool = stored.value(QLatin1String("tool")).toString();
    for (int i = 0; i < 8; ++i)
        if (tool == QLatin1String(kToolKeys[i]))
            s.tool = Tool(i);
    const QColor c(stored.value(QLatin1String("colour")).toString());
    if (c.isValid())
        s.colour = c;
    s.width = std::clamp(stored.value(QLatin1String("width")).toDouble(8), 0.5, 400.0);
    s.at = std::max(stored.value(QLatin1String("at")).toDouble(0), 0.0);
    const QJsonArray p = stored.value(QLatin1String("p")).toArray();
    s.points.reserve(p.size() / 3);
    s.times.reserve(p.size() / 3);
    double latest = 0;
    for (qsizetype i = 0; i + 2 < p.size(); i += 3) {
        s.points.append(QPointF(p.at(i).toDouble(), p.at(i + 1).toDouble()));
        latest = std::max(latest, p.at(i + 2).toDouble());
        s.times.append(latest);
    }
    return s;
}

QString toolName(int tool)
{
    if (tool < 0 || tool > 8)
        return {};
    return QCoreApplication::translate("editor::Drawing", kToolNames[tool]);
}

QPolygonF shapeOutline(Tool tool, QPointF a, QPointF b)
{
    if (tool == Tool::Rectangle)
        return {a, QPointF(b.x(), a.y()), b, QPointF(a.x(), b.y()), a};
    if (tool == Tool::Ellipse) {
        QPolygonF out;
        const QPointF c = (a + b) / 2;
        const double rx = std::abs(b.x() - a.x()) / 2, ry = std::abs(b.y() - a.y()) / 2;
        for (int k = 0; k <= 72; ++k) {
            const double angle = (k * 5.0 - 90) * M_PI / 180;
            out.append(c + QPointF(rx * std::cos(angle), ry * std::sin(angle)));
        }
        return out;
    }
    return {a, b};
}

QPolygonF polylinePrefix(const QPolygonF &line, double g)
{
    if (g >= 1 || line.size() < 2)
        return line;
    double total = 0;
    for (qsizetype i = 1; i < line.size(); ++i)
        total += QLineF(line.at(i - 1), line.at(i)).length();
    double remaining = std::max(g, 0.0) * total;
    QPolygonF out {line.first()};
    for (qsizetype i = 1; i < line.size() && remaining > 0; ++i) {
        const double len = QLineF(line.at(i - 1), line.at(i)).length();
        if (len <= remaining) {
            out.append(line.at(i));
            remaining -= len;
        } else {
            out.append(line.at(i - 1) + (line.at(i) - line.at(i - 1)) * (remaining / len));
            break;
        }
    }
    return out;
}

namespace {

// How far a flattened curve may stray from the true one, in pixels.
constexpr double kCurveTolerance = 0.15;

// One antialiased winding fill of a stroke's look: the outline of a pen
// along the stroke's path, or the arrow's head.
struct Fill
{
    coverage::Shape shape;
    QColor colour;
};

// Curves of a freehand path kept together: a growing stroke's outlines
// along its first whole multiples of this many curves are made once.
constexpr qsizetype kKeptCurves = 32;

// A stroke's fills, in painting order. Those of a long freehand stroke are
// the outlines' ends, each on the kept outline of the stroke's first curves
// as its base; moving keeps those bases where they are, copying would not.
struct Fills
{
    std::vector<Fill> list;
    std::vector<Fill> start; // one per layer
    qsizetype startCurves = 0;
    QPointF startEnd; // the start's direction where the rest goes on
    QSizeF startSize;
    double startScale = 0;

    Fills() = default;
    Fills(Fills &&) = default;
    Fills &operator=(Fills &&) = default;
    Fills(const Fills &) = delete;
    Fills &operator=(const Fills &) = delete;
};

// The next fill of out, made anew; the fills before it are kept, and so is
// the room of those after it.
Fill &nextFill(std::vector<Fill> &out, size_t &used, const QColor &c)
{
    if (used == out.size())
        out.emplace_back();
    Fill &f = out[used++];
    f.shape.clear();
    f.colour = c;
    f.shape.setColor(c);
    return f;
}

// One pen of a stroke's look.
struct Layer
{
    QColor colour;
    double width = 0;
    coverage::Cap cap = coverage::Cap::Round;
    coverage::Join join = coverage::Join::Round;
};

// A stroke's pens, in painting order.
struct Layers
{
    std::array<Layer, 4> at;
    size_t count = 0;

    size_t size() const { return count; }
    const Layer &operator[](size_t i) const { return at[i]; }
    void add(const Layer &layer) { at[count++] = layer; }
};

Layers layersOf(const Stroke &s, double H)
{
    const QColor &c = s.colour;
    Layers out;
    switch (s.tool) {
    case Tool::Marker:
        out.add({times(c, 0.92), std::max(1.6 * H, 0.5)});
        break;
    case Tool::Highlighter:
        out.add({times(c, 0.4), std::max(3 * H, 0.5), coverage::Cap::Square, coverage::Join::Bevel});
        break;
    case Tool::Neon:
        out.add({times(c, 0.1), std::max(5 * H, 0.5)});
        out.add({times(c, 0.22), std::max(3 * H, 0.5)});
        out.add({c, std::max(1.3 * H, 0.5)});
        out.add({QColor(255, 255, 255, int(std::lround(0.85 * 255))), std::max(0.45 * H, 0.5)});
        break;
    case Tool::Eraser:
        break;
    default:
        out.add({c, std::max(H, 0.5)});
        break;
    }
    return out;
}

// Makes out the fills that draw the stroke as far as it is drawn t seconds
// after it began, in order, reusing the room of the fills it held and the
// outlines of its first curves when they were made at this size.
void strokeFills(Fills &out, const Stroke &s, double t, QSizeF size, double scale)
{
    size_t used = 0;
    if (s.points.isEmpty() || t < 0) {
        out.list.clear();
        return;
    }
    const double H = s.width * scale;
    const double last = s.times.isEmpty() ? 0 : s.times.last();
    const double g = last <= kTimeSlack ? 1 : std::clamp(t / last, 0.0, 1.0);
    auto px = [&](QPointF q) { return QPointF(q.x() * size.width(), q.y() * size.height()); };
    const int rows = int(std::ceil(size.height()));
    const Layers layers = layersOf(s, H);
    // The path, flattened: the pens' outlines are made along it.
    thread_local coverage::Line path;
    path.clear();
    QPointF a, b;
    qsizetype kept = 0; // curves whose outlines come from out.start
    if (isShape(s.tool)) {
        a = px(s.points.first());
        b = px(s.points.last());
        path.addPolyline(polylinePrefix(shapeOutline(s.tool, a, b), g));
    } else {
        QPolygonF visible {px(s.points.first())};
        for (qsizetype i = 1; i < s.points.size(); ++i) {
            const double ti = i < s.times.size() ? s.times.at(i) : 0;
            if (ti <= t) {
                visible.append(px(s.points.at(i)));
                continue;
            }
            const double tp = i - 1 < s.times.size() ? s.times.at(i - 1) : 0;
            const double u = ti > tp ? std::clamp((t - tp) / (ti - tp), 0.0, 1.0) : 1.0;
            visible.append(px(s.points.at(i - 1) + (s.points.at(i) - s.points.at(i - 1)) * u));
            break;
        }
        // The curves are flattened finely enough for the widest layer's sides.
        const double widest = s.tool == Tool::Neon ? 5 : s.tool == Tool::Highlighter ? 3 : s.tool == Tool::Marker ? 1.6 : 1;
        const double radius = std::max(widest * H, 0.5) / 2;
        const qsizetype n = visible.size();
        auto curve = [&](coverage::Line &line, qsizetype j) {
            line.quadTo(visible.at(j), (visible.at(j) + visible.at(j + 1)) / 2, kCurveTolerance, radius);
        };
        // Curve j needs points j and j + 1, so all but the last are whole
        // points: a curve that has one whole point after it stays as it is.
        kept = n >= 3 ? (n - 3) / kKeptCurves * kKeptCurves : 0;
        if (kept > 0) {
            if (out.startCurves != kept || out.startSize != size || out.startScale != scale
                || out.start.size() != layers.size()) {
                coverage::Line first;
                first.moveTo(visible.first());
                for (qsizetype j = 1; j <= kept; ++j)
                    curve(first, j);
                size_t made = 0;
                for (size_t k = 0; k < layers.size(); ++k) {
                    const Layer &layer = layers[k];
                    Fill &f = nextFill(out.start, made, layer.colour);
                    f.shape.addStrokeStart(first, layer.width, layer.cap, layer.join, first.size() - 1);
                    f.shape.finish(rows);
                }
                out.start.resize(made);
                out.startEnd = first.arriving(first.size() - 1);
                out.startCurves = kept;
                out.startSize = size;
                out.startScale = scale;
            }
            path.moveTo((visible.at(kept) + visible.at(kept + 1)) / 2);
        } else {
            path.moveTo(visible.first());
        }
        if (n == 1) {
            path.lineTo(visible.first() + QPointF(0.01, 0));
        } else if (n == 2) {
            path.lineTo(visible.at(1));
        } else {
            for (qsizetype j = kept + 1; j <= n - 2; ++j)
                curve(path, j);
            path.lineTo(visible.last());
        }
    }
    for (size_t k = 0; k < layers.size(); ++k) {
        const Layer &layer = layers[k];
        Fill &f = nextFill(out.list, used, layer.colour);
        if (kept > 0) {
            f.shape.addStrokeRest(path, layer.width, layer.cap, layer.join, out.startEnd);
            f.shape.setBase(&out.start[k].shape);
        } else {
            f.shape.addStroke(path, layer.width, layer.cap, layer.join);
        }
        f.shape.finish(rows);
    }
    if (s.tool == Tool::Arrow) {
        const double L = QLineF(a, b).length();
        if (L > 1 && g > 0) {
            const QColor &c = s.colour;
            const QPointF u = (b - a) / L, n(-u.y(), u.x());
            const QPointF tip = a + (b - a) * g;
            const double h = std::max(12 * scale, 3.2 * H);
            const QPointF base = tip - u * h;
            const QPolygonF head {tip + u * H / 2, base + 0.6 * h * n, base - 0.6 * h * n};
            Fill &f = nextFill(out.list, used, c);
            f.shape.addPolygon(head);
            f.shape.finish(rows);
            coverage::Line rim;
            rim.addPolyline(QPolygonF(head) << head.first());
            Fill &r = nextFill(out.list, used, c);
            r.shape.addStroke(rim, H / 2, coverage::Cap::Round, coverage::Join::Round);
            r.shape.finish(rows);
        }
    }
    out.list.resize(used);
}

// Paints the fills in order onto a premultiplied target.
void paintBands(QImage &target, const std::vector<const Fill *> &fills)
{
    std::vector<const coverage::Shape *> shapes;
    shapes.reserve(fills.size());
    for (const Fill *f : fills)
        if (!f->shape.isEmpty())
            shapes.push_back(&f->shape);
    coverage::paint(target, shapes);
}

inline uint32_t over(uint32_t s, uint32_t d)
{
    const uint32_t ia = 255 - (s >> 24);
    if (ia == 0 || d == 0)
        return s;
    return s + afx::byteMul(d, ia);
}

// Lays the premultiplied layer over target as QPainter's source-over does.
// Four pixels at a time where they are all transparent or all opaque, which
// is most of a drawing.
void layOver(QImage &target, const QImage &layer)
{
    uchar *bits = target.bits();
    const qsizetype stride = target.bytesPerLine();
    const int W = target.width();
    bands::run(target.height(), 0, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const auto *s = reinterpret_cast<const uint32_t *>(layer.constScanLine(y));
            auto *d = reinterpret_cast<uint32_t *>(bits + stride * y);
            int x = 0;
#if defined(__SSE2__)
            const __m128i zero = _mm_setzero_si128(), opaque = _mm_set1_epi32(int(0xff000000u));
            for (; x + 4 <= W; x += 4) {
                const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + x));
                if (_mm_movemask_epi8(_mm_cmpeq_epi32(sv, zero)) == 0xffff)
                    continue;
                auto *dp = reinterpret_cast<__m128i *>(d + x);
                const __m128i dv = _mm_loadu_si128(dp);
                if (_mm_movemask_epi8(_mm_cmpeq_epi32(dv, zero)) == 0xffff
                    || _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(sv, opaque), opaque)) == 0xffff) {
                    _mm_storeu_si128(dp, sv);
                    continue;
                }
                for (int k = x; k < x + 4; ++k)
                    if (s[k] != 0)
                        d[k] = over(s[k], d[k]);
            }
#endif
            for (; x < W; ++x)
                if (s[x] != 0)
                    d[x] = over(s[x], d[x]);
        }
    });
}

// What a drawing record's replay keeps from frame to frame: the strokes
// read once, each stroke's complete fills at the picture size, and the
// picture of the leading strokes that are complete (strokes begin in order,
// so a later frame adds to it).
struct Replay
{
    QList<DrawStroke> strokes; // held, so the list's address names this content while cached
    std::vector<Stroke> read;
    std::mutex lock;
    QSize size;
    double scale = 0;
    std::vector<std::optional<Fills>> whole;
    std::vector<Fills> grown; // by stroke: the fills it had when last growing, their room and start reused
    QImage layer;
    int layered = 0;
};

constexpr int kReplaysKept = 4;

std::shared_ptr<Replay> replayFor(const QList<DrawStroke> &strokes)
{
    static std::mutex cacheLock;
    static std::list<std::shared_ptr<Replay>> kept;
    std::lock_guard guard(cacheLock);
    for (auto it = kept.begin(); it != kept.end(); ++it) {
        Replay &r = **it;
        if (r.strokes.constData() != strokes.constData()) {
            if (r.strokes.size() != strokes.size() || r.strokes != strokes)
                continue;
            r.strokes = strokes; // the same strokes read again: later frames match at once
        }
        kept.splice(kept.begin(), kept, it);
        return kept.front();
    }
    auto r = std::make_shared<Replay>();
    r->strokes = strokes;
    r->read.reserve(size_t(strokes.size()));
    for (const DrawStroke &stored : strokes)
        r->read.push_back(strokeOf(stored));
    r->whole.resize(r->read.size());
    kept.push_front(r);
    if (int(kept.size()) > kReplaysKept)
        kept.pop_back();
    return r;
}

// Makes the complete fills of the wanted strokes that have none yet, several strokes at once.
void makeWhole(Replay &r, const std::vector<int> &wanted)
{
    std::vector<int> missing;
    for (int i : wanted)
        if (!r.whole[size_t(i)])
            missing.push_back(i);
    if (missing.empty())
        return;
    const QSizeF size = r.size;
    bands::run(int(missing.size()), std::min(int(missing.size()), bands::idealBandCount()), [&](int a, int b) {
        for (int k = a; k < b; ++k) {
            const int i = missing[size_t(k)];
            Fills fills;
            strokeFills(fills, r.read[size_t(i)], kWhole, size, r.scale);
            r.whole[size_t(i)] = std::move(fills);
        }
    });
}

} // namespace

void paintStroke(QPainter &painter, const Stroke &s, double t, QSizeF size, double scale)
{
    Fills fills;
    strokeFills(fills, s, t, size, scale);
    if (fills.list.empty())
        return;
    // A plain picture gets the replay's own fills, so the stroke in
    // progress looks as its replay will.
    auto *image = painter.device() && painter.device()->devType() == QInternal::Image
                      ? static_cast<QImage *>(painter.device())
                      : nullptr;
    if (image && image->format() == QImage::Format_ARGB32_Premultiplied && QSizeF(image->size()) == size
        && painter.transform().isIdentity()
        && !painter.hasClipping() && painter.opacity() == 1
        && painter.compositionMode() == QPainter::CompositionMode_SourceOver) {
        std::vector<const Fill *> all;
        for (const Fill &f : fills.list)
            all.push_back(&f);
        paintBands(*image, all);
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    for (const Fill &f : fills.list)
        painter.fillPath(f.shape.path(), f.colour);
    painter.restore();
}

void paint(QImage &picture, const Clip &clip, double frame, int fps, double scale)
{
    const Drawing &d = clip.fx->drawing;
    if (d.strokes.isEmpty() || picture.isNull())
        return;
    const int f = std::max(fps, 1);
    const double T = clip.sourceFrameAt(frame) / f;
    double opacity = 1;
    if (d.fadeOut > 0) {
        opacity = std::clamp((double(clip.start + clip.length) - frame) / (d.fadeOut * f), 0.0, 1.0);
        if (opacity <= 0)
            return;
    }
    const std::shared_ptr<Replay> replay = replayFor(d.strokes);
    Replay &r = *replay;
    std::lock_guard guard(r.lock);
    if (r.size != picture.size() || r.scale != scale) {
        r.size = picture.size();
        r.scale = scale;
        r.whole.clear();
        r.whole.resize(r.read.size());
        r.layer = QImage();
        r.layered = 0;
    }
    const int n = int(r.read.size());
    // Each stroke's replay time; a stroke is complete once every point is drawn.
    auto timeOf = [&](const Stroke &s) { return d.asDrawn ? (T - s.at) * d.speed : kWhole; };
    auto begun = [&](const Stroke &s) { return s.at <= T + kTimeSlack; };
    auto complete = [&](const Stroke &s) {
        const double t = timeOf(s);
        return begun(s) && t >= 0 && t >= (s.times.isEmpty() ? 0 : s.times.last());
    };
    int leading = 0;
    while (leading < n && complete(r.read[size_t(leading)]))
        ++leading;
    // The picture of the leading complete strokes, as they would be painted on transparency.
    if (leading > 0) {
        if (r.layered > leading || r.layer.isNull()) {
            r.layer = QImage(picture.size(), QImage::Format_ARGB32_Premultiplied);
            r.layer.fill(Qt::transparent);
            r.layered = 0;
        }
        if (leading > r.layered) {
            std::vector<int> adding;
            for (int i = r.layered; i < leading; ++i)
                adding.push_back(i);
            makeWhole(r, adding);
            std::vector<const Fill *> fills;
            for (int i : adding)
                for (const Fill &fill : r.whole[size_t(i)]->list)
                    fills.push_back(&fill);
            paintBands(r.layer, fills);
            r.layered = leading;
        }
    }
    // The strokes after them: complete ones from their kept fills, growing ones made now.
    std::vector<int> completeRest, growing;
    for (int i = leading; i < n; ++i) {
        const Stroke &s = r.read[size_t(i)];
        if (!begun(s))
            continue;
        (complete(s) ? completeRest : growing).push_back(i);
    }
    makeWhole(r, completeRest);
    // Each growing stroke's fills of the last frame, kept by stroke; those
    // of strokes not growing now are let go, so only the growing hold room.
    std::vector<Fills> &grown = r.grown;
    grown.resize(r.read.size());
    for (size_t i = 0, g = 0; i < grown.size(); ++i) {
        if (g < growing.size() && size_t(growing[g]) == i) {
            ++g;
            continue;
        }
        if (!grown[i].list.empty() || !grown[i].start.empty())
            grown[i] = Fills();
    }
    if (!growing.empty())
        bands::run(int(growing.size()), std::min(int(growing.size()), bands::idealBandCount()), [&](int a, int b) {
            for (int k = a; k < b; ++k) {
                const int i = growing[size_t(k)];
                strokeFills(grown[size_t(i)], r.read[size_t(i)], timeOf(r.read[size_t(i)]), r.size, scale);
            }
        });
    std::vector<const Fill *> rest;
    size_t g = 0;
    for (int i = leading; i < n; ++i) {
        const Fills *fills = nullptr;
        if (g < growing.size() && growing[g] == i) {
            fills = &grown[size_t(i)];
            ++g;
        }
        else if (r.whole[size_t(i)] && begun(r.read[size_t(i)]) && complete(r.read[size_t(i)]))
            fills = &*r.whole[size_t(i)];
        if (fills)
            for (const Fill &fill : fills->list)
                rest.push_back(&fill);
    }
    // Fading: the strokes are painted whole and the drawing is laid on at the
    // opacity, so where strokes cross they fade as one picture.
    QImage faded;
    if (opacity < 1) {
        if (leading > 0) {
            faded = r.layer.copy();
        } else {
            faded = QImage(picture.size(), QImage::Format_ARGB32_Premultiplied);
            faded.fill(Qt::transparent);
        }
        paintBands(faded, rest);
        QPainter painter(&picture);
        painter.setOpacity(opacity);
        painter.drawImage(0, 0, faded);
        return;
    }
    if (leading > 0 && picture.format() == QImage::Format_ARGB32_Premultiplied) {
        layOver(picture, r.layer);
    } else if (leading > 0) {
        QPainter painter(&picture);
        painter.drawImage(0, 0, r.layer);
    }
    paintBands(picture, rest);
}

QList<int> hitStrokes(const QList<DrawStroke> &strokes, QPointF at, double radius, double time)
{
    QList<int> out;
    for (int i = 0; i < strokes.size(); ++i) {
        const Stroke s = strokeOf(strokes.at(i));
        if (s.at > time + kTimeSlack || s.points.isEmpty())
            continue;
        const QPolygonF line = isShape(s.tool) ? shapeOutline(s.tool, s.points.first(), s.points.last()) : s.points;
        const double e = s.width / kPictureWidth * (s.tool == Tool::Highlighter ? 1.5 : 0.5);
        double best;
        if (line.size() == 1) {
            best = std::hypot(line.first().x() - at.x(), (line.first().y() - at.y()) * kAspect);
        } else {
            best = 1e300;
            for (qsizetype k = 1; k < line.size(); ++k)
                best = std::min(best, segmentDistance(at, line.at(k - 1), line.at(k)));
        }
        if (best <= radius + e)
            out.append(i);
    }
    return out;
}

} // namespace editor::drawing
