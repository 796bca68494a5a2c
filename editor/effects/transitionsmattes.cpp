// Wipes, the picture wipe, drawn mattes, pattern fields and coloured-band
// wipes: the kinds that reveal B through a grey matte.

#include "editor/effects/transitionrenderer.h"
#include "editor/effects/colourops.h"

#include "editor/effects/afx.h"
#include "editor/effects/transitionsmattes.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QLinearGradient>
#include <QMutex>
#include <QPainterPath>
#include <QPolygonF>
#include <QSysInfo>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>

namespace editor::transitions {

namespace {

// The check before an insert is "more than", so up to 97 fields can stand in the store; the next
// new one empties it whole and starts again at one.
constexpr int kMaxFields = 96;
constexpr int kMaxLumaPictures = 8;
// Pattern fields are worked out at no more than this width and stretched when they are joined, so
// a 1920 by 1080 frame uses a field of 960 by 540.
constexpr int kWorkingWidth = 960;
constexpr int kLumaAllocationMiB = 256;

enum class FieldKind {
    Other,
    Kosmos,
    Box,
    Burn,
    Circles,
    Corners,
    Cross,
    Diamonds,
    DoubleWipe,
    Fan,
    Heart,
    Hexagon,
    Hexagons,
    Ink,
    Inset,
    Matrix,
    Noise,
    Octagon,
    Pinwheel,
    RadialCorner,
    Rings,
    Scanlines,
    Spiral,
    Squares,
    Star,
    Stripes,
    Triangle,
    Triangles,
    Wave,
    Zigzag,
};

// Names that begin with "kosmos" share one FieldKind, and kosmosKindOf tells them apart. An
// unknown name gives Other, which patternFieldAt draws as a plain ramp from left to right.
FieldKind fieldKindOf(const QString &kind)
{
    static const QHash<QString, FieldKind> kinds = {
        {QStringLiteral("box"), FieldKind::Box},
        {QStringLiteral("burn"), FieldKind::Burn},
        {QStringLiteral("circles"), FieldKind::Circles},
        {QStringLiteral("corners"), FieldKind::Corners},
        {QStringLiteral("cross"), FieldKind::Cross},
        {QStringLiteral("diamonds"), FieldKind::Diamonds},
        {QStringLiteral("doubleWipe"), FieldKind::DoubleWipe},
        {QStringLiteral("fan"), FieldKind::Fan},
        {QStringLiteral("heart"), FieldKind::Heart},
        {QStringLiteral("hexagon"), FieldKind::Hexagon},
        {QStringLiteral("hexagons"), FieldKind::Hexagons},
        {QStringLiteral("ink"), FieldKind::Ink},
        {QStringLiteral("inset"), FieldKind::Inset},
        {QStringLiteral("matrix"), FieldKind::Matrix},
        {QStringLiteral("noise"), FieldKind::Noise},
        {QStringLiteral("octagon"), FieldKind::Octagon},
        {QStringLiteral("pinwheel"), FieldKind::Pinwheel},
        {QStringLiteral("radialCorner"), FieldKind::RadialCorner},
        {QStringLiteral("rings"), FieldKind::Rings},
        {QStringLiteral("scanlines"), FieldKind::Scanlines},
        {QStringLiteral("spiral"), FieldKind::Spiral},
        {QStringLiteral("squares"), FieldKind::Squares},
        {QStringLiteral("star"), FieldKind::Star},
        {QStringLiteral("stripes"), FieldKind::Stripes},
        {QStringLiteral("triangle"), FieldKind::Triangle},
        {QStringLiteral("triangles"), FieldKind::Triangles},
        {QStringLiteral("wave"), FieldKind::Wave},
        {QStringLiteral("zigzag"), FieldKind::Zigzag},
    };
    if (kind.startsWith(QLatin1String("kosmos")))
        return FieldKind::Kosmos;
    return kinds.value(kind, FieldKind::Other);
}

double frac(double z)
{
    return z - floorOf(z);
}

// matteStyles registers each of these names with the pattern function. A name added here also
// needs a FieldKind, an entry in fieldKindOf and a branch in patternFieldAt, or it falls through
// to the plain left-to-right ramp.
const QStringList &patternKinds()
{
    static const QStringList kinds = {"stripes", "zigzag",  "wave",     "heart",        "star",    "cross",
                                      "box",     "triangle", "hexagon", "octagon",      "spiral",  "fan",
                                      "pinwheel", "inset",  "radialCorner", "corners",  "rings",   "doubleWipe",
                                      "circles", "squares", "hexagons", "triangles",    "diamonds", "matrix",
                                      "noise",   "ink",     "burn",     "scanlines"};
    return kinds;
}

// A grey matte: white of alpha g in all four channels.
inline uint32_t grey(uint32_t g)
{
    // g must lie in 0 to 255, since a larger value would spill into the neighbouring channel.
    // Colour equal to alpha is what premultiplied white of that alpha looks like, so 128 gives
    // 0x80808080.
    return (g << 24) | (g << 16) | (g << 8) | g;
}

struct FieldCache
{
    QMutex mutex;
    QHash<QString, std::shared_ptr<const Field>> fields;
};

FieldCache &fieldCache()
{
    static FieldCache cache;
    return cache;
}

// The picture is written once, inside call_once, and only read afterwards, so readers need no lock
// of their own. A failed read leaves it null and still counts as done: it is not tried again under
// the same key.
struct LumaEntry
{
    std::once_flag once;
    QImage picture;
};

struct LumaCache
{
    QMutex mutex;
    QHash<QString, std::shared_ptr<LumaEntry>> pictures;
};

LumaCache &lumaCache()
{
    static LumaCache cache;
    return cache;
}

QImage readGrey(const QString &path, QSize size)
{
    static std::once_flag limit;
    std::call_once(limit, [] {
        // The limit belongs to the whole process, and 0 means no limit. It is therefore only ever
        // lowered here, and a stricter limit set elsewhere stays.
        if (QImageReader::allocationLimit() > kLumaAllocationMiB || QImageReader::allocationLimit() == 0)
            QImageReader::setAllocationLimit(kLumaAllocationMiB);
    });
    QImageReader reader(path);
    QImage picture;
    if (!reader.read(&picture))
        return {};
    // The picture is stretched to the frame without keeping its proportions, so lumaMatte can pair
    // its pixels with the frame's one to one. One byte per pixel lets the grey serve directly as a
    // table index.
    return picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_Grayscale8);
}

QImage wipe(const Frame &f)
{
    double dx, dy;
    direction(f.d, dx, dy);
    return composeWithMatte(f.a, f.b, wipeMatte(f.size, dx, dy, f.c, f.s * 0.5));
}

QImage luma(const Frame &f)
{
    // Softness never drops below 0.02 here, so the steps between the picture's grey levels do not
    // show as hard edges. A picture that cannot be read gives a null matte, and the transition
    // then falls back to a crossfade.
    const QImage m = lumaMatte(f.size, f.t.image, f.c, std::max(f.s * 0.5, 0.02));
    return m.isNull() ? crossfade(f.a, f.b, f.c) : composeWithMatte(f.a, f.b, m);
}

// A painted matte, or (grown) the shrunk one that a blur grows back to the frame's size.
struct DrawnMatte
{
    QImage picture;
    bool grown = false;
};

// The seven mattes drawn with a painter, each kind's matte a function of its own.
DrawnMatte drawnMatte(const Frame &f, const std::function<void(Canvas &)> &shape, bool blurs)
{
    // Whole: nothing drawn would show.
    if (f.c >= 1)
        return {filledPicture(f.size, Qt::white)};
    QImage matte = blankPicture(f.size);
    paintBands(
        matte,
        [&](Canvas &c) {
            c.painter.setRenderHint(QPainter::Antialiasing);
            c.painter.setPen(Qt::NoPen);
            c.painter.setBrush(Qt::white);
            shape(c);
        },
        false);
    if (blurs && f.s > 0) {
        // blurPicture's shrink; its growth is left to the join.
        const QSize small = blurredSize(f.size, f.w * f.s * 0.05);
        // When the blur is too slight to change the size, the matte is handed on as painted and is
        // not marked as grown.
        if (small != f.size)
            return {shrinkPicture(matte, small), true};
    }
    return {matte};
}

double diagonal(const Frame &f)
{
    return std::hypot(f.w, f.h);
}

DrawnMatte irisMatte(const Frame &f)
{
    // R / 2 is the distance from the centre to a corner, so with no softness the circle just
    // covers the frame at full progress. Softness enlarges it by up to 0.3 for s = 1, which
    // carries the blurred edge out past the corners.
    const double q = 1 + 0.3 * f.s, R = diagonal(f);
    return drawnMatte(
        f,
        [&](Canvas &c) {
            const QPointF centre(f.w / 2, f.h / 2);
            if (f.d % 2 == 0) {
                const double r = f.c * R * 0.5 * q;
                c.painter.drawEllipse(centre, r, r);
            } else {
                // The odd directions close inwards: the matte starts white and a shrinking hole is
                // cut from it. Clear mode is needed because drawing a white circle on white would
                // change nothing.
                c.painter.fillRect(QRectF(0, 0, f.w, f.h), Qt::white);
                c.painter.setCompositionMode(QPainter::CompositionMode_Clear);
                const double r = (1 - f.c) * R * 0.5 * q;
                c.painter.drawEllipse(centre, r, r);
            }
        },
        true);
}

DrawnMatte diamondMatte(const Frame &f)
{
    // The points lie k frame widths and heights from the centre. A corner is half a width and half
    // a height away, and 0.5 / k + 0.5 / k = 1 at k = 1, so the diamond reaches the corners
    // exactly there; the softness term pushes the blurred edge beyond them.
    const double k = f.c * (1 + 0.3 * f.s);
    return drawnMatte(
        f,
        [&](Canvas &c) {
            const QPolygonF shape {QPointF(f.w / 2, f.h / 2 - k * f.h), QPointF(f.w / 2 + k * f.w, f.h / 2),
                                   QPointF(f.w / 2, f.h / 2 + k * f.h), QPointF(f.w / 2 - k * f.w, f.h / 2)};
            c.painter.drawPolygon(shape);
        },
        true);
}

DrawnMatte clockMatte(const Frame &f)
{
    const double R = diagonal(f);
    const int k = f.d % 2 == 0 ? -1 : 1;
    return drawnMatte(
        f,
        [&](Canvas &c) {
            // Qt counts pie angles in sixteenths of a degree, anticlockwise from three o'clock:
            // 1440 is 90 degrees, twelve o'clock, and a negative span runs clockwise. With even d
            // and f.c = 0.25 the span is -1440, a quarter turn. The radius is the whole diagonal,
            // so the pie's round edge stays outside the frame.
            c.painter.drawPie(QRectF(f.w / 2 - R, f.h / 2 - R, 2 * R, 2 * R), 1440, int(f.c * k * 360 * 16));
        },
        true);
}

DrawnMatte barnMatte(const Frame &f)
{
    return drawnMatte(
        f,
        [&](Canvas &c) {
            // The opening grows both ways from the middle line. At f.c = 0.5 on a width of 1920 it
            // starts at 480 and is 960 wide.
            if (f.d % 2 == 0)
                c.painter.drawRect(QRectF(f.w / 2 - f.c * f.w / 2, 0, f.c * f.w, f.h));
            else
                c.painter.drawRect(QRectF(0, f.h / 2 - f.c * f.h / 2, f.w, f.c * f.h));
        },
        true);
}

DrawnMatte blindsMatte(const Frame &f)
{
    return drawnMatte(
        f,
        [&](Canvas &c) {
            // Each of the twelve slats opens from its left or top edge. The extra half pixel makes
            // neighbours overlap, as antialiased edges that merely met would leave faint lines
            // between them.
            for (int i = 0; i < 12; ++i) {
                if (f.d % 2 == 0)
                    c.painter.drawRect(QRectF(i * f.w / 12, 0, f.c * f.w / 12 + 0.5, f.h));
                else
                    c.painter.drawRect(QRectF(0, i * f.h / 12, f.w, f.c * f.h / 12 + 0.5));
            }
        },
        false);
}

DrawnMatte checkerMatte(const Frame &f)
{
    // There are eight columns, and the number of rows follows the frame's shape so that the cells
    // come out about square: 1600 by 800 gives 4. A very wide frame still gets one row.
    const int n = std::max(int(std::lround(8 * f.h / f.w)), 1);
    return drawnMatte(
        f,
        [&](Canvas &c) {
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < 8; ++j) {
                    // Cells whose row and column add up to an even number fill in the first half
                    // of the transition, the others in the second. At f.c = 0.75 the even cells
                    // are full and the odd ones half filled, growing from the left.
                    const double g = (i + j) % 2 == 0 ? clamp01(2 * f.c) : clamp01(2 * f.c - 1);
                    c.painter.drawRect(QRectF(0.125 * f.w * j, f.h * i / n, 0.5 + 0.125 * f.w * g, 0.5 + f.h / n));
                }
        },
        false);
}

DrawnMatte blocksMatte(const Frame &f)
{
    const int n = std::max(int(std::lround(16 * f.h / f.w)), 1);
    return drawnMatte(
        f,
        [&](Canvas &c) {
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < 16; ++j) {
                    // The hash depends only on the block's row and column, so a block keeps its
                    // moment from frame to frame and the blocks do not flicker.
                    const double r = keyedHash(0x5814976Cu, uint32_t(i), uint32_t(j));
                    // A block starts to show at 0.85 r and takes 0.15 of the progress to become
                    // opaque. With r = 0.4 it starts at 0.34 and is full at 0.49; even r = 1 is
                    // full by the end.
                    const double o = clamp01((f.c - r * 0.85) / 0.15);
                    if (o <= 0)
                        continue;
                    c.painter.setOpacity(o);
                    c.painter.drawRect(QRectF(0.0625 * f.w * j, f.h * i / n, 0.0625 * f.w + 0.5, f.h / n + 0.5));
                }
        },
        false);
}

QImage pattern(const Frame &f)
{
    const QSize ws = workingSize(f.size);
    // The shared pointer keeps the field alive for this frame even if another thread empties the
    // cache in the meantime.
    const std::shared_ptr<const Field> field = patternFieldCached(f.t.kind, f.d, ws);
    // Noise ignores the softness setting, so its grains switch almost at once. Shapes take half
    // the edge width of the other patterns. The lower bounds keep a thin soft edge when softness
    // is 0.
    const double m = f.t.kind == QLatin1String("noise") ? 0.004
        : isShapeKind(f.t.kind)                         ? std::max(f.s * 0.25, 0.006)
                                                        : std::max(f.s * 0.5, 0.01);
    if (f.t.kind == QLatin1String("burn")) {
        // A band of the colour runs ahead of B.
        constexpr double kBand = 0.12;
        // Both ends are clean: at 0 both values are 0, and at 1 both are 1, so no colour is left
        // behind. At f.c = 0.5 the colour has reached 0.56 and B 0.44.
        const double lead = clamp01((1 + kBand) * f.c), trail = clamp01((1 + kBand) * f.c - kBand);
        // A null B makes composeWithField use the colour instead. The result then stands in for A
        // in the second pass, so B covers the colour where both have arrived.
        const QImage mid = composeWithField(f.a, QImage(), f.t.color, *field, ws, lead, m);
        return composeWithField(mid, f.b, QColor(), *field, ws, trail, m);
    }
    return composeWithField(f.a, f.b, QColor(), *field, ws, f.c, m);
}

// The straight wipe's matte as a gradient across the picture, white where B shows.
QLinearGradient wipeGradient(QSize size, double dx, double dy, double x, double softness)
{
    // At position s along the wipe the alpha is (t - s) / w, clamped. Scaling x by w + 1 lets the
    // soft edge leave the frame: x = 0 is clear everywhere and x = 1 is opaque even at s = 1. With
    // w = 0.2 and x = 0.5, t is 0.6: opaque up to 0.4, clear from 0.6.
    const double w = std::max(softness, 0.002), t = (w + 1) * x;
    // The direction must not be zero in both parts, as it is divided by its length.
    const double len = std::hypot(dx, dy);
    const double ux = dx / len, uy = dy / len;
    const double W = size.width(), H = size.height();
    // E is half the frame's extent measured along the direction, so positions 0 and 1 fall on the
    // outermost edges or corners. A level wipe over a width of 1920 has E = 960 and runs from 0 to
    // 1920.
    const double E = W * std::abs(ux) * 0.5 + H * std::abs(uy) * 0.5;
    QLinearGradient g(QPointF(W / 2 - E * ux, H / 2 - E * uy), QPointF(W / 2 + E * ux, H / 2 + E * uy));
    // The ends 0 and 1 are always among the stops, so a ramp that lies partly outside the frame is
    // cut off at the right alpha. With t = 0.1 and w = 0.2 the stop at -0.1 is skipped and the one
    // at 0 gets an alpha of one half.
    double stops[4] = {0, 1, t - w, t};
    std::sort(std::begin(stops), std::end(stops));
    for (double s : stops) {
        if (s < 0 || s > 1)
            continue;
        g.setColorAt(s, QColor(255, 255, 255, int(std::lround(clamp01((t - s) / w) * 255))));
    }
    return g;
}

// Frame-sized pictures for the two mattes, lent to one wipe at a time and
// kept for the next (a fresh picture costs its page faults every frame).
struct MattePair
{
    QImage mattes[2];
};

// Lends a kept pair, or a new one; the pair goes back to the store when the
// lender drops it.
std::shared_ptr<MattePair> borrowMattes()
{
    struct Store
    {
        std::mutex lock;
        // A new pair is made only when none is kept, so the list grows to the largest number of
        // pairs ever lent at once and stays at that.
        std::vector<std::unique_ptr<MattePair>> kept;
    };
    // The store is never deleted. The deleter below uses it, so a pair dropped while the program
    // shuts down still finds a live lock and list.
    static Store *store = new Store;
    std::unique_ptr<MattePair> pair;
    {
        std::lock_guard guard(store->lock);
        if (!store->kept.empty()) {
            pair = std::move(store->kept.back());
            store->kept.pop_back();
        }
    }
    if (!pair)
        pair = std::make_unique<MattePair>();
    return std::shared_ptr<MattePair>(pair.release(), [](MattePair *p) {
        std::lock_guard guard(store->lock);
        store->kept.emplace_back(p);
    });
}

// A band of the colour runs ahead of B. Each band of rows paints its rows of
// the two mattes and joins A, the colour and B in one pass, the bytes of
// joining whole pictures.
QImage colourWipe(const Frame &f)
{
    double dx, dy;
    direction(f.d, dx, dy);
    const double soft = std::max(f.s * 0.5, 0.004);
    constexpr double kBand = 0.15;
    // The colour leads B by up to 0.15 of the way. At f.c = 0.5 the two edges stand at 0.575 and
    // 0.425, and both reach 1 together at the end.
    const double lead = clamp01((1 + kBand) * f.c), trail = clamp01((1 + kBand) * f.c - kBand);
    const QLinearGradient lit = wipeGradient(f.size, dx, dy, lead, soft);
    const QLinearGradient shown = wipeGradient(f.size, dx, dy, trail, soft);
    // The colour is read back from one filled pixel, so it has the same bytes as a whole picture
    // filled with it. The value is copied out before the temporary picture goes away.
    const uint32_t solid = *reinterpret_cast<const uint32_t *>(filledPicture(QSize(1, 1), f.t.color).constScanLine(0));
    const int W = f.a.width(), H = f.a.height();
    QImage out(f.a.size(), QImage::Format_ARGB32_Premultiplied);
    uchar *bits = out.bits();
    const qsizetype stride = out.bytesPerLine();
    const std::shared_ptr<MattePair> pair = borrowMattes();
    uchar *mbits[2];
    for (int k = 0; k < 2; ++k) {
        QImage &m = pair->mattes[k];
        // A kept matte is used again only at the same size; otherwise it is replaced. Its old
        // contents remain, which is why each band clears its rows before painting.
        if (m.size() != f.a.size())
            m = QImage(f.a.size(), QImage::Format_ARGB32_Premultiplied);
        // bits() may detach the image, so it is called once per matte before the bands start, and
        // the bands share the plain pointer. Both mattes have the same size and format, so one
        // stride serves for both.
        mbits[k] = m.bits();
    }
    const qsizetype mstride = pair->mattes[0].bytesPerLine();
    afx::inBands(H, [&](int y0, int y1) {
        // A band paints only its rows of the whole mattes: its painter sees
        // what one painting the whole matte sees.
        const QLinearGradient *gradients[2] = {&lit, &shown};
        for (int k = 0; k < 2; ++k) {
            for (int y = y0; y < y1; ++y)
                std::memset(mbits[k] + mstride * y, 0, size_t(W) * 4);
            // The view borrows the matte's memory without owning it. Each band has its own view
            // and painter, since a paint device takes only one painter at a time, and the clip
            // keeps each to its own rows.
            QImage view(mbits[k], W, H, mstride, QImage::Format_ARGB32_Premultiplied);
            QPainter painter(&view);
            painter.setClipRect(QRect(0, y0, W, y1 - y0));
            painter.fillRect(QRectF(0, 0, W, H), *gradients[k]);
        }
        for (int y = y0; y < y1; ++y) {
            const auto *pa = reinterpret_cast<const uint32_t *>(f.a.constScanLine(y));
            const auto *pb = reinterpret_cast<const uint32_t *>(f.b.constScanLine(y));
            const auto *pl = reinterpret_cast<const uint32_t *>(mbits[0] + mstride * y);
            const auto *ps = reinterpret_cast<const uint32_t *>(mbits[1] + mstride * y);
            auto *po = reinterpret_cast<uint32_t *>(bits + stride * y);
            // The inner join lays the colour over A through the leading matte, and the outer one
            // lays B over that through the trailing matte. The shift by 24 takes the alpha.
            for (int i = 0; i < W; ++i)
                po[i] = joined(joined(pa[i], solid, pl[i] >> 24), pb[i], ps[i] >> 24);
        }
    });
    return out;
}

QImage lumaFade(const Frame &f)
{
    const QSize ws = workingSize(f.size);
    // The conversion to ARGB32 undoes the premultiplication, so a half-transparent pixel is judged
    // by its own colour and not by a darkened one.
    const QImage small = f.a.scaled(ws, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                             .convertToFormat(QImage::Format_ARGB32);
    Field field(size_t(ws.width()) * size_t(ws.height()));
    // Low field values turn to B first. With d = 0 the dark parts of A go first, and with any
    // other d the value is turned round so that the bright parts lead.
    const bool light = f.d != 0;
    afx::inBands(ws.height(), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const auto *row = reinterpret_cast<const QRgb *>(small.constScanLine(y));
            for (int x = 0; x < ws.width(); ++x) {
                // These are the Rec. 709 luma weights. They add up to 1, so v stays within 0 to 1.
                const double v = (0.2126 * qRed(row[x]) + 0.7152 * qGreen(row[x]) + 0.0722 * qBlue(row[x])) / 255;
                field[size_t(y) * size_t(ws.width()) + size_t(x)] = float(light ? 1 - v : v);
            }
        }
    });
    return composeWithField(f.a, f.b, QColor(), field, ws, f.c, 0.15);
}

double patternOrder(int order, double u, double v, int i, int j)
{
    // Left, right, top, bottom, centre; every other order is at random.
    if (order == 0)
        return u;
    if (order == 1)
        return 1 - u;
    if (order == 2)
        return v;
    if (order == 3)
        return 1 - v;
    // A corner is 0.70711 from the centre, so dividing by 0.7072 brings it to just under 1; the
    // minimum catches cell centres that lie a little outside the frame.
    if (order == 4)
        return std::min(std::hypot(u - 0.5, v - 0.5) / 0.7072, 1.0);
    // Fixed numbers go into the hash, so a cell has the same random place each time the field is
    // made. The offset of 1000 lifts the slightly negative column numbers that hexValue can pass.
    return hash3(i + 1000, j + 1000, 991);
}

// Turns a radius and angle into a value whose level lines are regular polygons with a corner
// pointing up. It equals r towards a corner and r / cos(pi / n) towards the middle of a side: for
// a triangle, twice r. The added 4 pi keeps the fmod argument positive for the angles atan2
// returns.
double polygonRadius(double r, double theta, int n)
{
    const double k = 2 * M_PI / n;
    return std::cos(std::fmod(theta + 4 * M_PI + M_PI / 2, k) - k / 2) * r / std::cos(M_PI / n);
}

double fbmNoiseAt(double x, double y, int seed)
{
    // Neighbouring points of a field share their lattice cells: each thread
    // keeps the corner hashes of the last cell of every octave.
    struct Cell
    {
        // No lattice cell has this coordinate, so the first call on a thread always fills in the
        // hashes.
        double ix = -1e300, iy = 0;
        int seed = 0;
        double h00 = 0, h10 = 0, h01 = 0, h11 = 0;
    };
    thread_local std::array<Cell, 5> last;
    static constexpr double kFrequencies[5] = {1, 2, 4, 8, 16}, kWeights[5] = {0.5, 0.25, 0.125, 0.0625, 0.03125};
    double sum = 0;
    for (int k = 0; k < 5; ++k) {
        const double freq = kFrequencies[k], weight = kWeights[k];
        const double X = freq * x, Y = freq * y;
        const double ix = floorOf(X), iy = floorOf(Y);
        const double tx = smoothstep(X - ix), ty = smoothstep(Y - iy);
        Cell &cell = last[size_t(k)];
        // The seed is compared too, because fields with different seeds, such as ink and burn,
        // share these cells when they run on the same thread.
        if (cell.ix != ix || cell.iy != iy || cell.seed != seed) {
            // The offset keeps the lattice numbers positive for moderate negative coordinates, and
            // seed + k gives each octave a lattice of its own.
            auto h = [&](double i, double j) { return hash3(int(i) + 100000, int(j) + 100000, seed + k); };
            cell = {ix, iy, seed, h(ix, iy), h(ix + 1, iy), h(ix, iy + 1), h(ix + 1, iy + 1)};
        }
        const double octave =
            (cell.h10 * tx + cell.h00 * (1 - tx)) * (1 - ty) + (cell.h11 * tx + cell.h01 * (1 - tx)) * ty;
        sum += octave * weight;
    }
    // The five weights add up to 0.96875, so dividing by it makes the result a true weighted mean
    // of the octaves.
    return sum / 0.96875;
}

double cellValue(FieldKind kind, int d, double u, double v, double a)
{
    // g is the side of a square cell in picture heights: sixteen cells span the width and 1 / g
    // the height. An aspect of 16:9 gives g = 1/9, so nine rows.
    const double g = a * 0.0625;
    const double ci = floorOf(u * a / g), cj = floorOf(v / g);
    const double lx = u * a / g - ci, ly = v / g - cj;
    const double X = 2 * lx - 1, Y = 2 * ly - 1;
    double e = 0, cu = (ci + 0.5) * g / a, cv = (cj + 0.5) * g;
    int flag = 0;
    if (kind == FieldKind::Circles) {
        e = std::hypot(X, Y) / 1.4143;
    } else if (kind == FieldKind::Squares) {
        e = std::max(std::abs(X), std::abs(Y));
    } else if (kind == FieldKind::Diamonds) {
        e = (std::abs(X) + std::abs(Y)) / 2;
    } else {
        // Each square is split along its diagonal into two triangles, and (hx, hy) is the centroid
        // of the one that holds the point. Its farthest corner is 0.745 away, hence the division
        // by 0.75. The flag gives the two halves different column numbers, so a random order
        // treats them separately.
        const double hx = ly < lx ? 2.0 / 3 : 1.0 / 3, hy = ly < lx ? 1.0 / 3 : 2.0 / 3;
        e = std::min(std::hypot(lx - hx, ly - hy) / 0.75, 1.0);
        flag = lx > ly ? 1 : 0;
        cu = (ci + hx) * g / a;
        cv = (cj + hy) * g;
    }
    // The order is taken at the cell's centre and is the same for the whole cell, so it decides
    // when the cell starts; e then opens it from the middle outwards. The weights add up to 1.
    return patternOrder(d, cu, cv, 2 * int(ci) + flag, int(cj)) * 0.72 + e * 0.28;
}

double roundAway(double x)
{
    return std::round(x); // halves away from zero
}

double hexValue(int d, double u, double v, double a)
{
    // s6 is the distance from a hexagon's centre to a corner in picture heights. The hexagons
    // stand on a point and are sqrt(3) * s6 wide, so about fifteen fit across the width.
    const double s6 = a / 26;
    const double q = ((std::sqrt(3.0) / 3) * u * a - v / 3) / s6;
    const double w = (2.0 / 3) * v / s6;
    const double sN = -q - w;
    double rq = roundAway(q), rw = roundAway(w);
    const double rs = roundAway(sN);
    const double eq = std::abs(rq - q), ew = std::abs(rw - w), es = std::abs(rs - sN);
    // The three hexagon coordinates must add up to 0, which rounding each alone can break; the one
    // with the largest error is made again from the other two. For q = 0.4, w = 0.4 and sN = -0.8
    // the rounded values are 0, 0 and -1, and rw becomes 1. If rs is the worst nothing changes, as
    // it is not used further.
    if (eq > ew && eq > es)
        rq = -rs - rw;
    else if (ew > es)
        rw = -rq - rs;
    // This is the inverse of the two formulas above and gives the centre of the chosen hexagon.
    const double x0 = (rw / 2 + rq) * std::sqrt(3.0) * s6, y0 = 1.5 * s6 * rw;
    return patternOrder(d, x0 / a, y0, int(rq), int(rw)) * 0.72 + std::min(std::hypot(u * a - x0, v - y0) / s6, 1.0) * 0.28;
}

double snakeValue(int d, double u, double v, double a)
{
    // Sixteen columns and n rows make the cells about square: an aspect of 2 gives 8 rows. The
    // clamps below keep the indexes within the grid at its far edges.
    const int n = std::max(int(std::lround(16 / a)), 1);
    int col = std::clamp(int(16 * u), 0, 15), row = std::clamp(int(n * v), 0, n - 1);
    double f;
    // Directions 0 and 1 run along the rows, from the top or the bottom; the rest run along the
    // columns, and 3 starts at the right. f is how far the point lies inside its cell along the
    // run.
    if (d < 2) {
        f = frac(16 * u);
        if (d == 1)
            row = n - 1 - row;
    } else {
        f = frac(n * v);
        if (d == 3)
            col = 15 - col;
    }
    const int major = d < 2 ? row : col, minor = d < 2 ? col : row, len = d < 2 ? 16 : n;
    // Even lines run forwards and odd ones backwards, so the path never jumps. With 16 columns,
    // row 0 ends at column 15 with 15 + f; row 1 begins in that same column with 16 + 1 - f and
    // works its way back.
    if (major % 2 == 0)
        return (minor + len * major + f) / (16.0 * n);
    return (len - minor - 1 + len * major + 1 - f) / (16.0 * n);
}

} // namespace

double fbmNoise(double x, double y, int seed)
{
    return fbmNoiseAt(x, y, seed);
}

QSize workingSize(QSize size)
{
    // A small frame keeps its own size and a wide one is reduced in proportion. Neither side falls
    // below 1, even for an empty frame, so a field always has a first value and its aspect can be
    // divided.
    const int w = std::max(std::min(size.width(), kWorkingWidth), 1);
    const int h = std::max(int(std::lround(double(size.height()) * w / std::max(size.width(), 1))), 1);
    return {w, h};
}

// These kinds get the narrower edge in pattern, and patternFieldCached scales them by the frame's
// corners instead of by their own range.
bool isShapeKind(const QString &kind)
{
    static const QStringList shapes = {"heart", "star", "cross", "box", "triangle", "hexagon", "octagon"};
    return shapes.contains(kind);
}

bool reversesWithDirection(const QString &kind, int d)
{
    // For these kinds an odd direction turns the finished field round, so the figure closes
    // inwards instead of opening outwards.
    static const QStringList kinds = {"heart", "star",  "cross",   "box",         "triangle",     "hexagon",
                                      "octagon", "rings", "corners", "kosmosRings", "kosmosEclipse"};
    return d % 2 == 1 && kinds.contains(kind);
}

QImage wipeMatte(QSize size, double dx, double dy, double x, double softness)
{
    const QLinearGradient g = wipeGradient(size, dx, dy, x, softness);
    QImage matte = blankPicture(size);
    paintBands(
        matte, [&](Canvas &c) { c.painter.fillRect(QRectF(0, 0, size.width(), size.height()), g); }, false);
    return matte;
}

QImage lumaMatte(QSize size, const QString &path, double x, double softness)
{
    // Only regular files are read (a FIFO would stall the renderer); a
    // mended file has a new time or size, so it is read again.
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile())
        return {};
    // Links to the same file resolve to one path and so share one entry. The result is empty if
    // the file has gone since the check above.
    const QString canonical = info.canonicalFilePath();
    if (canonical.isEmpty())
        return {};
    const QString key = QStringLiteral("%1|%2|%3|%4x%5")
                            .arg(canonical)
                            .arg(info.lastModified().toMSecsSinceEpoch())
                            .arg(info.size())
                            .arg(size.width())
                            .arg(size.height());
    std::shared_ptr<LumaEntry> entry;
    {
        LumaCache &cache = lumaCache();
        QMutexLocker lock(&cache.mutex);
        entry = cache.pictures.value(key);
        if (!entry) {
            // The whole store is dropped, not just the oldest entry. A thread still using a
            // dropped entry holds its own shared pointer, so its picture stays alive.
            if (cache.pictures.size() > kMaxLumaPictures)
                cache.pictures.clear();
            entry = std::make_shared<LumaEntry>();
            cache.pictures.insert(key, entry);
        }
    }
    // Read outside the lock: one reader per key, other keys go on.
    std::call_once(entry->once, [&] { entry->picture = readGrey(canonical, size); });
    const QImage &grey8 = entry->picture;
    if (grey8.isNull())
        return {};
    const double w = std::max(softness, 0.004);
    uint32_t table[256];
    for (int i = 0; i < 256; ++i)
        table[i] = grey(uint32_t(std::lround(clamp01(((w + 1) * x - i / 255.0) / w) * 255)));
    // The matte value depends only on the grey level, so 256 entries replace the division at each
    // pixel. Dark parts turn first: with w = 0.2 and x = 0.5, levels up to 102 are opaque and
    // levels from 153 are clear.
    QImage matte = blankPicture(size);
    uchar *bits = matte.bits();
    const qsizetype stride = matte.bytesPerLine();
    afx::inBands(size.height(), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const uchar *src = grey8.constScanLine(y);
            auto *dst = reinterpret_cast<uint32_t *>(bits + stride * y);
            for (int j = 0; j < size.width(); ++j)
                dst[j] = table[src[j]];
        }
    });
    return matte;
}

int lumaPictureCount()
{
    LumaCache &cache = lumaCache();
    QMutexLocker lock(&cache.mutex);
    // Entries whose picture could not be read are counted as well, because they are inserted
    // before the reading starts.
    return int(cache.pictures.size());
}

int patternFieldCount()
{
    FieldCache &cache = fieldCache();
    QMutexLocker lock(&cache.mutex);
    return int(cache.fields.size());
}

namespace {

double patternFieldAt(FieldKind k, KosmosKind space, int d, double u, double v, double a)
{
    // x and y are measured from the centre in picture heights, so circles and regular figures stay
    // undistorted in a wide frame. Kinds that use u and v directly stretch with the frame.
    const double x = (u - 0.5) * a, y = v - 0.5;
    // The radius and angle are made only by the kinds that use them.
    auto radius = [&] { return std::hypot(x, y); };
    auto angle = [&] { return std::atan2(y, x); };
    // The angle as a share of a full turn, starting at the left and going clockwise on screen, as
    // y points down. An odd d runs the other way.
    auto turn = [&] {
        const double A = (angle() + M_PI) / (2 * M_PI);
        return d % 2 == 1 ? 1 - A : A;
    };
    double ux, uy;
    unitDirection(d, ux, uy);
    // Dividing by the sum of the absolute parts makes along go from 0 to 1 between opposite edges
    // or corners, diagonals included. across is measured at right angles to it and is not
    // rescaled.
    const double along = ((u - 0.5) * ux + (v - 0.5) * uy) / (std::abs(ux) + std::abs(uy)) + 0.5;
    const double across = (v - 0.5) * ux - (u - 0.5) * uy + 0.5;
    if (k == FieldKind::Stripes)
        return along * 0.65 + frac(across * 8) * 0.35;
    // A triangle wave between -1 and 1 shifts the wipe's front by up to 0.05 each way, with ten
    // teeth per unit of across.
    if (k == FieldKind::Zigzag)
        return along + (std::abs(frac(across * 10) - 0.5) * 4 - 1) * 0.05;
    if (k == FieldKind::Wave)
        return along + std::sin(across * 2 * M_PI * 3) * 0.05;
    if (k == FieldKind::Box)
        return std::max(std::abs(u - 0.5), std::abs(v - 0.5));
    // The smaller of two bars, each three times as long as it is thick, so a level line is the
    // outline of a plus sign.
    if (k == FieldKind::Cross)
        return std::min(std::max(std::abs(y), 3 * std::abs(x)), std::max(3 * std::abs(y), std::abs(x)));
    // The absolute cosine of 2.5 times the angle has five peaks in a turn, the first straight up.
    // The outline swings between 0.55 in the notches and 1 at the points, and the radius is
    // divided by it.
    if (k == FieldKind::Star)
        return radius() / (std::pow(std::abs(std::cos((angle() + M_PI / 2) * 2.5)), 2.5) * 0.45 + 0.55);
    if (k == FieldKind::Heart) {
        const double phi = std::atan2(-y, x);
        const double s = std::sin(phi);
        const double kk = (std::sqrt(std::abs(std::cos(phi))) * s / (s + 1.4) - 2 * s + 2) * 0.18;
        // The outline shrinks to 0 straight up, at the notch between the lobes; the lower bound of
        // 0.02 keeps the division finite there.
        return radius() / std::max(kk, 0.02);
    }
    if (k == FieldKind::Triangle)
        return polygonRadius(radius(), angle(), 3);
    if (k == FieldKind::Hexagon)
        return polygonRadius(radius(), angle(), 6);
    if (k == FieldKind::Octagon)
        return polygonRadius(radius(), angle(), 8);
    if (k == FieldKind::Spiral) {
        const double r = radius();
        return frac(1.5 * r + turn()) * 0.5 + 0.5 * r;
    }
    if (k == FieldKind::Fan)
        return frac(4 * turn());
    if (k == FieldKind::Pinwheel)
        return frac(8 * turn()) * 0.8 + 0.2 * radius();
    if (k == FieldKind::Inset || k == FieldKind::RadialCorner) {
        // Bit 0 of d picks the right side and bit 1 the bottom, so d = 3 starts from the lower
        // right corner.
        const double cx = (d & 1) ? 1 : 0, cy = (d & 2) ? 1 : 0;
        if (k == FieldKind::Inset)
            return std::max(std::abs(v - cy), std::abs(u - cx));
        return std::atan2(std::abs(v - cy), std::abs(u - cx) * a) / (M_PI / 2);
    }
    if (k == FieldKind::Corners)
        return std::max(std::min(v, 1 - v), std::min(u, 1 - u));
    if (k == FieldKind::Rings)
        return frac(6 * radius());
    if (k == FieldKind::DoubleWipe) {
        const double kk = d % 2 == 1 ? -1 : 1;
        return std::abs((u - 0.5) + kk * (v - 0.5)) / 2;
    }
    if (k == FieldKind::Circles || k == FieldKind::Squares || k == FieldKind::Diamonds
        || k == FieldKind::Triangles)
        return cellValue(k, d, u, v, a);
    if (k == FieldKind::Hexagons)
        return hexValue(d, u, v, a);
    if (k == FieldKind::Matrix)
        return snakeValue(d, u, v, a);
    if (k == FieldKind::Noise) {
        // The grain's size is a fraction of the picture's height, so it looks the same in any
        // working size: in a field 540 high, 0.035 is about 19 pixels.
        const double f = d == 0 ? 0.004 : d == 1 ? 0.012 : 0.035;
        return hash3(int(u * a / f), int(v / f), 77);
    }
    if (k == FieldKind::Ink) {
        const double kk = d == 0 ? 3 : d == 1 ? 6 : 12;
        return fbmNoiseAt(kk * u * a, kk * v, 31);
    }
    // The share of u makes the burn travel roughly from left to right, while the noise roughens
    // its front.
    if (k == FieldKind::Burn)
        return fbmNoiseAt(4 * u * a, 4 * v, 57) * 0.6 + 0.4 * u;
    if (k == FieldKind::Kosmos)
        return kosmosFieldAt(space, d, u, v, a);
    if (k == FieldKind::Scanlines) {
        // There are 180 lines to a picture height. Even lines take the values from 0 to 0.5 and
        // odd ones from 0.5 to 1, so the odd lines start once the even ones have run across.
        const int n = int((d != 0 ? u * a : v) * 180);
        return (n % 2) * 0.5 + (d != 0 ? u : v) * 0.5;
    }
    return u;
}

} // namespace

double patternField(const QString &kind, int d, double u, double v, double a)
{
    // This is the raw value, without the scaling to 0 to 1, the shaping and the reversal that
    // patternFieldCached applies.
    return patternFieldAt(fieldKindOf(kind), kosmosKindOf(kind), d, u, v, a);
}

std::shared_ptr<const Field> patternFieldCached(const QString &kind, int d, QSize ws)
{
    const QString key = QStringLiteral("%1|%2|%3x%4").arg(kind).arg(d).arg(ws.width()).arg(ws.height());
    FieldCache &cache = fieldCache();
    {
        // The lock is held only for the lookup, not for the work. Two threads that miss together
        // both make the field; they get the same values, and the later insert simply replaces the
        // earlier.
        QMutexLocker lock(&cache.mutex);
        if (auto hit = cache.fields.value(key))
            return hit;
    }
    const int w = ws.width(), h = ws.height();
    auto field = std::make_shared<Field>(size_t(w) * size_t(h));
    const double a = double(w) / h;
    // The kind is looked up once, not at every point.
    const FieldKind fk = fieldKindOf(kind);
    const KosmosKind space = kosmosKindOf(kind);
    afx::inBands(h, [&](int y0, int y1) {
        // Points are sampled at pixel centres, hence the added halves: in a field 960 wide the
        // first column lies at 0.5 / 960.
        for (int i = y0; i < y1; ++i)
            for (int j = 0; j < w; ++j)
                (*field)[size_t(i) * size_t(w) + size_t(j)] =
                    float(patternFieldAt(fk, space, d, (j + 0.5) / w, (i + 0.5) / h, a));
    });
    // Band by band from the first value, then the bands in order: the same
    // value as one pass over the field, a not-a-number included.
    // A row no band starts on keeps (first, first), which changes nothing.
    const float first = (*field)[0];
    std::vector<std::pair<float, float>> ranges(size_t(h), {first, first});
    afx::inBands(h, [&](int y0, int y1) {
        float lo = first, hi = first;
        for (size_t i = size_t(y0) * size_t(w); i < size_t(y1) * size_t(w); ++i) {
            lo = std::min(lo, (*field)[i]);
            hi = std::max(hi, (*field)[i]);
        }
        // Each band writes only the slot of its first row, so the bands need no lock between them.
        ranges[size_t(y0)] = {lo, hi};
    });
    float lo = first, hi = first;
    for (const auto &[low, high] : ranges) {
        lo = std::min(lo, low);
        hi = std::max(hi, high);
    }
    const bool shape = isShapeKind(kind);
    if (shape) {
        // A shape is measured from its centre to the largest corner value. Anything beyond that is
        // clamped to 1, so the figure grows from nothing and has covered the frame when the
        // progress is complete.
        lo = 0;
        const size_t last = size_t(h - 1) * size_t(w);
        hi = std::max({(*field)[0], (*field)[size_t(w - 1)], (*field)[last], (*field)[last + size_t(w - 1)]});
    }
    // The lower bound keeps a flat field, whose highest and lowest values are equal, from dividing
    // by 0.
    const double range = std::max(double(hi) - lo, 1e-6);
    const bool reverse = reversesWithDirection(kind, d);
    afx::inBands(h, [&](int y0, int y1) {
        for (size_t i = size_t(y0) * size_t(w); i < size_t(y1) * size_t(w); ++i) {
            double v = clamp01(((*field)[i] - lo) / range);
            // The power lowers the middle values, 0.5 to about 0.38, so a shape covers the first
            // part of its way sooner. It comes before the reversal, since the two steps do not
            // give the same result the other way round.
            if (shape)
                v = std::pow(v, 1.4);
            if (reverse)
                v = 1 - v;
            (*field)[i] = float(v);
        }
    });
    QMutexLocker lock(&cache.mutex);
    // Fields already handed out live on through their shared pointers when the store is emptied.
    if (cache.fields.size() > kMaxFields)
        cache.fields.clear();
    cache.fields.insert(key, field);
    return field;
}

QImage matteFromField(const Field &field, QSize fieldSize, QSize frameSize, double x, double softness)
{
    const double w = std::max(softness, 0.004), t = (w + 1) * x;
    QImage matte(fieldSize, QImage::Format_ARGB32_Premultiplied);
    // At full progress the matte is filled outright, so it is white whatever the field holds, even
    // a not-a-number.
    if (x >= 1) {
        matte.fill(Qt::white);
    } else {
        uchar *bits = matte.bits();
        const qsizetype stride = matte.bytesPerLine();
        const int fw = fieldSize.width();
        afx::inBands(fieldSize.height(), [&](int y0, int y1) {
            for (int i = y0; i < y1; ++i) {
                auto *dst = reinterpret_cast<uint32_t *>(bits + stride * i);
                const float *src = field.data() + size_t(i) * size_t(fw);
                for (int j = 0; j < fw; ++j)
                    dst[j] = grey(uint32_t(std::lround(clamp01((t - src[j]) / w) * 255)));
            }
        });
    }
    if (frameSize != fieldSize)
        matte = growPicture(matte, frameSize);
    return matte;
}

namespace {

// roundedHalfUp(clamp01((t - field[i]) / w) * 255) of n field values.
void fieldGreys(const float *field, size_t n, double t, double w, uint8_t *out)
{
    for (size_t i = 0; i < n; ++i)
        out[i] = uint8_t(roundedHalfUp(clamp01((t - field[i]) / w) * 255));
}

#if defined(__x86_64__)
// fieldGreys four values at a time in the same double steps: the division,
// the clamp (a not-a-number to 0) and the rounding with its correction.
__attribute__((target("avx2"))) void fieldGreysWide(const float *field, size_t n, double t, double w, uint8_t *out)
{
    // The caller must have checked that the processor has AVX2. All steps use doubles, as the
    // scalar version does, because the leftover values and the machines without AVX2 go through
    // that one.
    const __m256d tv = _mm256_set1_pd(t), wv = _mm256_set1_pd(w), zero = _mm256_setzero_pd(),
                  one = _mm256_set1_pd(1), most = _mm256_set1_pd(255), half = _mm256_set1_pd(0.5);
    size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m256d q = _mm256_div_pd(_mm256_sub_pd(tv, _mm256_cvtps_pd(_mm_loadu_ps(field + i))), wv);
        // The ordered comparison is false for a not-a-number as well as for negatives, so the mask
        // turns both to 0 before the upper limit is applied.
        const __m256d c = _mm256_min_pd(_mm256_and_pd(q, _mm256_cmp_pd(q, zero, _CMP_GE_OQ)), one);
        const __m256d v = _mm256_mul_pd(c, most);
        const __m256d r = _mm256_cvtepi32_pd(_mm256_cvttpd_epi32(_mm256_add_pd(v, half)));
        // Adding a half can itself round up: 0.49999999999999994 + 0.5 gives 1.0 in doubles. The
        // truncated result is then 1, but v lies below 1 - 0.5, so 1 is taken off again.
        const __m256d low = _mm256_cmp_pd(v, _mm256_sub_pd(r, half), _CMP_LT_OQ);
        const __m128i k = _mm256_cvttpd_epi32(_mm256_sub_pd(r, _mm256_and_pd(low, one)));
        // The packing narrows the four 32-bit values to bytes in the lowest 32 bits, which are
        // copied out with memcpy because out need not be aligned.
        const __m128i bytes = _mm_packus_epi16(_mm_packus_epi32(k, k), _mm_setzero_si128());
        const int four = _mm_cvtsi128_si32(bytes);
        std::memcpy(out + i, &four, 4);
    }
    // The last 0 to 3 values do not fill a vector and go through the scalar version.
    fieldGreys(field + i, n - i, t, w, out + i);
}
#endif

} // namespace

QImage composeWithField(const QImage &a, const QImage &b, const QColor &colour, const Field &field, QSize fieldSize,
                        double x, double softness)
{
    const double w = std::max(softness, 0.004), t = (w + 1) * x;
    const int fw = fieldSize.width(), fh = fieldSize.height();
    // The greys start at 255, so at x = 1 or more the field is not read at all and B covers the
    // frame.
    std::vector<uint8_t> grey8(size_t(fw) * size_t(fh), 255);
    if (x < 1) {
#if defined(__x86_64__)
        // The choice is made on the first call and holds for the life of the process.
        static const bool wide = __builtin_cpu_supports("avx2") && editor::vfx::fast::avx2Allowed();
#endif
        afx::inBands(fh, [&](int y0, int y1) {
            const size_t from = size_t(y0) * size_t(fw), count = size_t(y1 - y0) * size_t(fw);
#if defined(__x86_64__)
            if (wide) {
                fieldGreysWide(field.data() + from, count, t, w, grey8.data() + from);
                return;
            }
#endif
            fieldGreys(field.data() + from, count, t, w, grey8.data() + from);
        });
    }
    const QSize size = a.size();
    const int W = size.width(), H = size.height();
    const uint32_t solid = qPremultiply(colour.rgba());
    const bool same = size == fieldSize;
    std::vector<int> x0s(static_cast<size_t>(W)), x1s(static_cast<size_t>(W));
    std::vector<uint32_t> fxs(static_cast<size_t>(W));
    for (int j = 0; j < W; ++j) {
        // Frame pixel centres are mapped to field positions. From 960 to 1920, column 1 lands at
        // 1.5 / 2 - 0.5 = 0.25: fields 0 and 1, with a weight of 64 out of 256 on the second.
        // Column 0 would land at -0.25 and is held at 0.
        const double sx = std::clamp((j + 0.5) * fw / W - 0.5, 0.0, double(fw - 1));
        x0s[size_t(j)] = int(sx);
        x1s[size_t(j)] = std::min(int(sx) + 1, fw - 1);
        fxs[size_t(j)] = uint32_t(std::lround((sx - int(sx)) * 256));
    }
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    uchar *bits = out.bits();
    const qsizetype stride = out.bytesPerLine();
    afx::inBands(H, [&](int y0, int y1) {
        // The four-tap sum taken rows first is the same sum: each output row
        // blends its two field rows once, then only the columns.
        std::vector<uint32_t> blended(same ? 0 : size_t(fw));
        for (int y = y0; y < y1; ++y) {
            const auto *pa = reinterpret_cast<const uint32_t *>(a.constScanLine(y));
            const auto *pb = b.isNull() ? nullptr : reinterpret_cast<const uint32_t *>(b.constScanLine(y));
            auto *po = reinterpret_cast<uint32_t *>(bits + stride * y);
            // At equal sizes the greys are used as they are, with no blending, and the scratch row
            // above stays empty.
            if (same) {
                const uint8_t *g = grey8.data() + size_t(y) * size_t(fw);
                for (int j = 0; j < W; ++j)
                    po[j] = joined(pa[j], pb ? pb[j] : solid, g[j]);
                continue;
            }
            const double sy = std::clamp((y + 0.5) * fh / H - 0.5, 0.0, double(fh - 1));
            const int iy = int(sy);
            const uint8_t *g0 = grey8.data() + size_t(iy) * size_t(fw);
            const uint8_t *g1 = grey8.data() + size_t(std::min(iy + 1, fh - 1)) * size_t(fw);
            const uint32_t fy = uint32_t(std::lround((sy - iy) * 256)), ify = 256 - fy;
            for (size_t i = 0; i < size_t(fw); ++i)
                blended[i] = g0[i] * ify + g1[i] * fy;
            for (int j = 0; j < W; ++j) {
                const uint32_t fx = fxs[size_t(j)];
                // The row and column weights each add up to 256, so the sum is scaled by 65536;
                // adding 32768 rounds it to the nearest. The largest value, 255 * 65536 + 32768,
                // fits in 32 bits and comes back as 255.
                const uint32_t m = (blended[size_t(x0s[size_t(j)])] * (256 - fx) + blended[size_t(x1s[size_t(j)])] * fx
                                    + 32768)
                    >> 16;
                po[j] = joined(pa[j], pb ? pb[j] : solid, m);
            }
        }
    });
    return out;
}

namespace {

// A stretch of a matte row that is all clear (0), all opaque (255) or mixed (any other value).
struct MatteRun
{
    int x = 0;
    int n = 0;
    uint32_t v = 0;
};

bool plainMatte(uint32_t v)
{
    return v == 0 || v == 255;
}

// The runs of the w values m[0], m[step], ...
void matteRuns(const uchar *m, qsizetype step, int w, std::vector<MatteRun> &runs)
{
    // The runs cover the row from 0 to w in order and without gaps. The vector is only cleared, so
    // its memory serves the next row too.
    runs.clear();
    for (int x = 0; x < w;) {
        const uint32_t v = m[step * x];
        int end = x + 1;
        if (plainMatte(v)) {
            while (end < w && m[step * end] == v)
                ++end;
        } else {
            while (end < w && !plainMatte(m[step * end]))
                ++end;
        }
        // Mixed runs carry 1 as a mere marker; their real values are read from the matte again
        // when they are joined.
        runs.push_back({x, end - x, plainMatte(v) ? v : 1u});
        x = end;
    }
}

// Row y of A joined with B through the matte: its clear and opaque runs are
// A and B as they stand.
void joinRuns(const RowTarget &target, int y, const std::vector<MatteRun> &runs, const uchar *m, qsizetype step,
              const uint32_t *pa, const uint32_t *pb)
{
    for (const MatteRun &r : runs) {
        if (plainMatte(r.v)) {
            // A null row stands for a missing picture: it is passed on as null for a plain run,
            // without any offset added, and counts as 0 in a mixed one.
            const uint32_t *src = r.v == 0 ? pa : pb;
            target.copy(y, r.x, r.n, src ? src + r.x : nullptr);
            continue;
        }
        // out starts at the piece being made, while the two pictures and the matte are indexed
        // from the start of the row, hence x + i on the right only.
        target.make(y, r.x, r.n, [&](uint32_t *out, int x, int n) {
            for (int i = 0; i < n; ++i)
                out[i] = joined(pa ? pa[x + i] : 0, pb ? pb[x + i] : 0, m[step * (x + i)]);
        });
    }
}

const uint32_t *pictureRow(const QImage &picture, int y)
{
    return picture.isNull() ? nullptr : reinterpret_cast<const uint32_t *>(picture.constScanLine(y));
}

// The alpha byte of each pixel of a matte.
const uchar *matteAlpha(const QImage &matte)
{
    // A pixel is one 32-bit number with alpha at the top, so its alpha byte comes last on a
    // little-endian machine and first on a big-endian one.
    return matte.constBits() + (QSysInfo::ByteOrder == QSysInfo::LittleEndian ? 3 : 0);
}

// A and B joined through a whole matte of the frame's size, row by row.
void joinMatteRows(const Frame &f, const RowTarget &target, const QImage &matte)
{
    const uchar *alpha = matteAlpha(matte);
    const qsizetype mstride = matte.bytesPerLine();
    const int W = f.size.width();
    afx::inBands(f.size.height(), [&](int y0, int y1) {
        std::vector<MatteRun> runs;
        for (int y = y0; y < y1; ++y) {
            const uchar *m = alpha + mstride * y;
            matteRuns(m, 4, W, runs);
            joinRuns(target, y, runs, m, 4, pictureRow(f.a, y), pictureRow(f.b, y));
        }
    });
}

using MatteOf = DrawnMatte (*)(const Frame &);

// The matte function is a template argument, so each kind yields a plain function that matteStyles
// can put in its table.
template <MatteOf matteOf>
QImage joinedThrough(const Frame &f)
{
    const DrawnMatte m = matteOf(f);
    return composeWithMatte(f.a, f.b, m.grown ? growPicture(m.picture, f.size) : m.picture);
}

// A grown matte's rows are made as they are joined, not as a whole picture first.
template <MatteOf matteOf>
void joinedRowsThrough(const Frame &f, const RowTarget &target)
{
    const DrawnMatte m = matteOf(f);
    if (!m.grown) {
        joinMatteRows(f, target, m.picture);
        return;
    }
    const GrownRows grown(m.picture, f.size);
    const int W = f.size.width();
    const qsizetype alphaAt = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? 3 : 0;
    afx::inBands(f.size.height(), [&](int y0, int y1) {
        // Each band has its own line and scratch, as the bands run side by side; grown is shared
        // and only read. line keeps its size, so the alpha pointer below stays valid while its
        // contents change from row to row.
        std::vector<uint32_t> line(static_cast<size_t>(W)), blended;
        std::vector<MatteRun> runs;
        const uchar *alpha = reinterpret_cast<const uchar *>(line.data()) + alphaAt;
        for (int y = y0; y < y1; ++y) {
            grown.row(y, line.data(), blended);
            matteRuns(alpha, 4, W, runs);
            joinRuns(target, y, runs, alpha, 4, pictureRow(f.a, y), pictureRow(f.b, y));
        }
    });
}

// The wipe's rows. Its gradient changes only along its direction: the matte
// of a wipe to the left or right is one painted row down the whole frame,
// of one up or down one painted column, each row then a single value; a
// diagonal one is painted whole.
void wipeRows(const Frame &f, const RowTarget &target)
{
    double dx, dy;
    direction(f.d, dx, dy);
    const int W = f.size.width(), H = f.size.height();
    const double softness = f.s * 0.5;
    const bool across = dy == 0, down = dx == 0;
    if (!across && !down) {
        joinMatteRows(f, target, wipeMatte(f.size, dx, dy, f.c, softness));
        return;
    }
    QImage matte = blankPicture(across ? QSize(W, 1) : QSize(1, H));
    {
        QPainter painter(&matte);
        // The gradient is laid out for the whole frame, but only the strip's single row or column
        // receives it. That is enough, as it does not change in the other direction.
        painter.fillRect(QRectF(0, 0, W, H), wipeGradient(f.size, dx, dy, f.c, softness));
    }
    const uchar *alpha = matteAlpha(matte);
    const qsizetype mstride = matte.bytesPerLine();
    std::vector<MatteRun> shared;
    // In a level wipe the rows are alike, so their runs are found once and the bands only read
    // them.
    if (across)
        matteRuns(alpha, 4, W, shared);
    afx::inBands(H, [&](int y0, int y1) {
        std::vector<MatteRun> own;
        for (int y = y0; y < y1; ++y) {
            const uint32_t *pa = pictureRow(f.a, y), *pb = pictureRow(f.b, y);
            if (across) {
                joinRuns(target, y, shared, alpha, 4, pa, pb);
                continue;
            }
            const uchar *m = alpha + mstride * y;
            // In an upright wipe a row has a single matte value, so it makes one run of full
            // width. The step of 0 in the call below reads that same byte for every pixel.
            own.assign(1, MatteRun{0, W, plainMatte(*m) ? uint32_t(*m) : 1u});
            joinRuns(target, y, own, m, 0, pa, pb);
        }
    });
}

} // namespace

std::vector<Style> matteStyles()
{
    std::vector<Style> out = {{"wipe", wipe, wipeRows},
                              {"luma", luma},
                              {"iris", joinedThrough<irisMatte>, joinedRowsThrough<irisMatte>},
                              {"diamond", joinedThrough<diamondMatte>, joinedRowsThrough<diamondMatte>},
                              {"clock", joinedThrough<clockMatte>, joinedRowsThrough<clockMatte>},
                              {"barn", joinedThrough<barnMatte>, joinedRowsThrough<barnMatte>},
                              {"blinds", joinedThrough<blindsMatte>, joinedRowsThrough<blindsMatte>},
                              {"checker", joinedThrough<checkerMatte>, joinedRowsThrough<checkerMatte>},
                              {"blocks", joinedThrough<blocksMatte>, joinedRowsThrough<blocksMatte>},
                              {"colourWipe", colourWipe},
                              {"lumaFade", lumaFade}};
    // The styles keep bare pointers into these strings, so the list is static and filled once,
    // before the first pointer is taken. Changing it later could move or free strings that are
    // still in use.
    static std::vector<QByteArray> names;
    static std::once_flag once;
    std::call_once(once, [] {
        for (const QString &k : patternKinds())
            names.push_back(k.toLatin1());
    });
    // The pattern kinds share one function, which tells them apart by the kind stored in the
    // frame's transition.
    for (const QByteArray &k : names)
        out.push_back({k.constData(), pattern});
    return out;
}

} // namespace editor::transitions
