// Procedural animation: generative pictures worked out from the clip time alone.
#include "editor/graphics/motion/ctx.h"
#include "editor/graphics/motion/motiongeometry.h"
#include "editor/graphics/motion/motionpainters.h"
#include "editor/graphics/motion/motionroutines.h"
#include "common/onepassfill.h"
#include "editor/graphics/motion/painterhelpers.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <vector>

namespace editor {

namespace {

// Draws generative pictures as functions of the clip time: drawProcedural serves the lower look
// numbers and drawProceduralMore the rest. No painter carries results over from an earlier frame,
// so frames may be drawn in whatever order. The pixel looks build a rule and hand it to
// paintShader, which fills a small image and stretches it; the others draw strokes and polygons
// straight onto the painter held by Ctx. Scatter comes from hash01 and valueNoise fed with indices
// and time, which keeps an element the same from frame to frame. Several painters return with pen
// and brush changed, so a new one must set what it needs before drawing.
const QColor kDark(10, 10, 14);

double E(double x)
{
    return easeOutCubic(x);
}

double S(double e0, double e1, double x)
{
    return smoothStep(e0, e1, x);
}

QColor faded(const QColor &k, double f)
{
    return fadeColour(k, f);
}

QPen plainPen(const QColor &colour, double width, Qt::PenCapStyle cap = Qt::SquareCap)
{
    return QPen(QBrush(colour), width, Qt::SolidLine, cap, Qt::BevelJoin);
}

// A premultiplied pixel of the colour at coverage f.
quint32 shaderPixel(const QColor &colour, double f)
{
    // The colour's own alpha is ignored. Scaling and truncating alpha and channels alike keeps
    // each channel at or below alpha, as a premultiplied pixel needs: coverage 0.5 and red 200
    // give alpha 127 and red 100.
    const double k = clamp01(f);
    return (quint32(int(255 * k)) << 24) | (quint32(int(colour.red() * k)) << 16)
        | (quint32(int(colour.green() * k)) << 8) | quint32(int(colour.blue() * k));
}

using PixelRule = std::function<quint32(int x, int y, int w, int h)>;

// The distances (std::hypot, as the looks were drawn) from (x, y) to the
// nearest and second nearest seed, seed i standing at (sx * i.x, sy * i.y);
// returns the nearest seed's index. Squared distances pick the two, so the
// slow hypot runs twice a pixel rather than once a seed; near ties are
// settled by hypot itself.
template <size_t N>
int nearestTwo(const std::array<QPointF, N> &seeds, double x, double y, double sx, double sy, double *d1, double *d2)
{
    // The seed array needs two entries or more; with one, the second distance would stay at its
    // starting value of 1e9.
    std::array<double, N> dx, dy, q;
    for (size_t j = 0; j < N; ++j) {
        dx[j] = x - sx * seeds[j].x();
        dy[j] = y - sy * seeds[j].y();
        q[j] = dx[j] * dx[j] + dy[j] * dy[j];
    }
    // Candidates within a hair of the two smallest squares, in seed order.
    double q1 = q[0], q2 = 1e300;
    for (size_t j = 1; j < N; ++j) {
        if (q[j] < q1) {
            q2 = q1;
            q1 = q[j];
        } else if (q[j] < q2) {
            q2 = q[j];
        }
    }
    // The relative part allows for rounding in the squares, the absolute part for a q2 of zero,
    // when two seeds lie on the pixel itself.
    const double reach = q2 * (1 + 1e-9) + 1e-12;
    double a = 1e9, b = 1e9;
    int nearest = 0;
    for (size_t j = 0; j < N; ++j) {
        if (q[j] > reach)
            continue;
        const double d = std::hypot(dx[j], dy[j]);
        // The strict comparison leaves a tie with the earlier seed, while the later one still
        // becomes the second distance. A pixel on a border therefore gets a difference of 0, which
        // the callers draw as an edge.
        if (d < a) {
            b = a;
            a = d;
            nearest = int(j);
        } else if (d < b) {
            b = d;
        }
    }
    *d1 = a;
    *d2 = b;
    return nearest;
}

// A low-resolution picture of the rule stretched over the frame.
void paintShader(const Ctx &c, double fade, int wide, const PixelRule &rule)
{
    // Keeps the frame's proportions: 200 wide for a 1920 x 1080 frame gives int(112.5) = 112 rows.
    // The two lower bounds prevent a division by zero and an image without rows.
    const int h = std::max(1, int(c.height * wide / std::max(c.width, 1.0)));
    // QImage leaves its pixels uninitialised here, so the loops below must write every one. The
    // rule has to return premultiplied ARGB to match this format.
    QImage picture(wide, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y) {
        auto *line = reinterpret_cast<quint32 *>(picture.scanLine(y));
        for (int x = 0; x < wide; ++x)
            line[x] = rule(x, y, wide, h);
    }
    QPainter &g = *c.painter;
    g.save();
    // The fade multiplies the opacity already set on the painter, so a fade applied by the caller
    // still counts.
    g.setOpacity(g.opacity() * fade);
    g.setRenderHint(QPainter::SmoothPixmapTransform);
    g.drawImage(QRectF(0, 0, c.width, c.height), picture);
    g.restore();
}

// Growth is counted in levels: a branch uses up 1 and passes the remainder on. With growth 2.5 the
// trunk and its children are full length and the grandchildren half length. Sway is added again at
// each level, so the bend builds up towards the tips.
void fractalBranch(QPainter &g, QPointF start, double angle, double length, int depth, double growth, double sway,
                   const QColor &colour, double scale)
{
    // Written as a negated comparison so that a NaN growth also ends the recursion.
    if (depth == 0 || !(growth > 0))
        return;
    const QPointF end = start + length * clamp01(growth) * QPointF(std::cos(angle), std::sin(angle));
    // The two outermost levels are lighter, and the width shrinks with the remaining depth but
    // stays at 1 pixel or more.
    g.setPen(QPen(QBrush(depth <= 2 ? colour.lighter(150) : colour), std::max(1.6 * depth * scale, 1.0), Qt::SolidLine,
                  Qt::RoundCap, Qt::BevelJoin));
    g.drawLine(start, end);
    // Children start at the end point, so they wait until this branch has reached its full length.
    // From depth 10 that makes at most 1023 lines.
    if (growth >= 1) {
        fractalBranch(g, end, angle - 0.42 + sway, length * 0.74, depth - 1, growth - 1, sway, colour, scale);
        fractalBranch(g, end, angle + 0.38 + sway, length * 0.7, depth - 1, growth - 1, sway, colour, scale);
    }
}

// A grown fern draws some ten thousand lines with one pen per depth; they
// are gathered in drawing order with their depths and drawn in one call.
struct FernLines
{
    // Parallel to depths: both are appended together, and entry i of depths picks the pen for line
    // i.
    QList<QLineF> lines;
    QList<int> depths;
    // The sway of the branches from each depth, the same for all of them.
    double sway[10];
};

// Appends the parent before its children, so later, thinner twigs land on top of the stem they
// grow from. A full fern of depth 9 with three children a branch gives (3^9 - 1) / 2 = 9841 lines.
void fernBranch(FernLines &out, QPointF start, double angle, double length, int depth, double growth)
{
    if (depth == 0 || !(growth > 0))
        return;
    const QPointF end = start + length * clamp01(growth) * QPointF(std::cos(angle), std::sin(angle));
    out.lines.append(QLineF(start, end));
    out.depths.append(depth);
    if (growth >= 1) {
        // Read after the depth 0 return above, so the unset entry 0 of the sway table is not
        // touched.
        const double o = out.sway[depth];
        fernBranch(out, end, angle + 0.05 + o, length * 0.85, depth - 1, growth - 1);
        // The side fronds pay 1.2 levels instead of 1 and so start later than the stem. At growth
        // 1.1 the stem's child gets 0.1 and appears, while the fronds get -0.1 and return at once.
        fernBranch(out, end, angle - 1 + o, length * 0.38, depth - 1, growth - 1.2);
        fernBranch(out, end, angle + 1 + o, length * 0.38, depth - 1, growth - 1.2);
    }
}

void caption(const Ctx &c, const QColor &colour)
{
    // An empty string is the default, so a clip without a first line gets no caption.
    const QString text = c.line(0, QString());
    if (!text.isEmpty())
        fillText(*c.painter, text, c.typeFont(0.08 * c.height, true), c.centre, colour);
}

void flowField(Ctx &c)
{
    QPainter &g = *c.painter;
    const double W = c.width, H = c.height, s = c.scale;
    g.setBrush(Qt::NoBrush);
    const QPen white = plainPen(faded(Qt::white, 0.5 * E(c.t)), 2 * s);
    const QPen colour = plainPen(faded(c.colour, 0.5 * E(c.t)), 2 * s);
    // The strokes are held and blended row by row once all are drawn.
    const OnePassBatch batch;
    // A stroke is walked afresh in each frame: its start comes from the index and the time, then
    // 22 short steps follow the noise angle at the current point.
    for (int i = 0; i < 360; ++i) {
        double y = hash01(7.7 * i) * H;
        // The starts drift right by 60 scaled pixels a second and wrap at the frame's width: with
        // W 1920 and scale 1, a start at 1900 stands at (60 + 1900 + 1920) mod 1920 = 40 after one
        // second.
        double x = std::fmod(60 * s * c.t + hash01(3.1 * i) * W + W, W);
        QPainterPath path(QPointF(x, y));
        for (int k = 0; k < 22; ++k) {
            // Time moves the sampling point through the noise, so the whole field changes smoothly
            // and neighbouring strokes bend alike.
            const double a = valueNoise(3 * x / W, 3 * y / H + 0.15 * c.t) * 4 * M_PI;
            x += 9 * s * std::cos(a);
            y += 9 * s * std::sin(a);
            path.lineTo(x, y);
        }
        g.setPen(i % 3 == 0 ? white : colour);
        drawPathOnePass(g, path);
    }
}

void plasmaOrCells(Ctx &c, bool cells)
{
    const double t = c.t;
    const int wide = 240;
    // Must stay the same formula as in paintShader: the rule below ignores the size it is passed,
    // and the seeds are placed in pixels of this field.
    const int h = std::max(1, int(c.height * wide / std::max(c.width, 1.0)));
    std::array<QPointF, 14> seeds;
    for (int j = 0; j < 14; ++j) {
        // Hashed speeds and index-based phases keep the seeds from moving in step. The 0.45 swing
        // about 0.5 holds them between 5 and 95 percent of the field.
        seeds[j] = QPointF(wide * (0.45 * std::sin((0.5 * hash01(j) + 0.3) * t + 1.7 * j) + 0.5),
                           h * (0.45 * std::cos(2.3 * j + (0.5 * hash01(j + 9) + 0.25) * t) + 0.5));
    }
    // Hue steps repeat: one colour per step, not per pixel.
    std::array<QColor, 60> cellHues;
    for (int k = 0; k < 60; ++k)
        cellHues[k] = vividHue(c.colour, k - 30);
    // The plasma's steps lie within -120..120 (four sines times 30).
    std::array<QColor, 241> plasmaHues;
    // The cells never read this table, so it is filled for the plasma alone.
    if (!cells) {
        for (int k = 0; k < 241; ++k)
            plasmaHues[k] = vividHue(c.colour, k - 120);
    }
    paintShader(c, E(t / 0.8), wide, [&](int x, int y, int, int) -> quint32 {
        if (!cells) {
            const double u = x / 40.0, v = y / 40.0;
            const double sigma = std::sin(1.5 * std::hypot(u - 3, v - 2) - 2 * t) + std::sin(1.3 * v + 1.4 * t)
                + std::sin(u + t) + std::sin(0.8 * (u + v) + 0.7 * t);
            // Truncation gives the step and the 120 shifts it to an index: sigma 1.5 gives 45 and
            // entry 165. The clamp guards the table's ends.
            const QColor &k = plasmaHues[std::clamp(int(30 * sigma), -120, 120) + 120];
            // Brightness runs from 0.1 to 1.0, so the channels below cannot exceed 255 and need no
            // clamp.
            const double b = 0.45 * std::sin(sigma * M_PI / 2) + 0.55;
            return 0xff000000u | (quint32(int(k.red() * b)) << 16) | (quint32(int(k.green() * b)) << 8)
                | quint32(int(k.blue() * b));
        }
        double d1 = 1e9, d2 = 1e9;
        // The seeds are already in pixels, hence the scales of 1.
        const int w = nearestTwo(seeds, x, y, 1, 1, &d1, &d2);
        // 13 and 60 share no factor, so the 14 seeds get different entries; seed 5, for example,
        // takes 65 % 60 = 5.
        const QColor &k = cellHues[(13 * w) % 60];
        // The first factor is 0 where two seeds are equally near, which draws a black border, and
        // reaches 1 at a difference of 3 pixels. The second dims the cell outwards from its seed.
        const double f = S(0, 3, d2 - d1) * (0.55 * (1 - d1 / 60) + 0.45);
        // Farther than about 109 pixels from the nearest seed the dimming factor turns negative,
        // so the lower clamp is needed before the cast to unsigned.
        const auto ch = [f](int v) { return quint32(std::clamp(int(v * f), 0, 255)); };
        return 0xff000000u | (ch(k.red()) << 16) | (ch(k.green()) << 8) | ch(k.blue());
    });
    caption(c, Qt::white);
}

void fractalTree(Ctx &c)
{
    // The angle is -90 degrees because y grows downwards. At one level per 0.32 s the ten levels
    // are complete after 3.2 s.
    fractalBranch(*c.painter, QPointF(c.cx(), 0.92 * c.height), -M_PI / 2, 0.2 * c.height, 10, c.t / 0.32,
                  0.05 * std::sin(1.3 * c.t), c.colour, c.scale);
}

void kaleidoscope(Ctx &c)
{
    QPainter &g = *c.painter;
    const double H = c.height;
    g.save();
    g.translate(c.centre);
    // Turns the whole figure about the frame's centre, since the origin has just been moved there;
    // the shapes below are placed relative to it.
    g.rotate(12 * c.t);
    const QColor odd = faded(c.colour, 0.75 * E(c.t));
    const QColor even = faded(vividHue(c.colour, 90), 0.75 * E(c.t));
    for (int b = 0; b < 12; ++b) {
        g.save();
        g.rotate(30 * b);
        // Mirroring every other 30 degree wedge makes neighbours reflections of each other, as in
        // a real kaleidoscope.
        if (b % 2 == 1)
            g.scale(1, -1);
        for (int j = 0; j < 6; ++j) {
            g.setPen(Qt::NoPen);
            // Each of the six shapes circles at its own base distance, 0.08 H apart, and swings
            // 0.04 H in and out with a phase set by j.
            const double r = 0.04 * H * std::sin(1.5 * c.t + j) + (0.08 * j + 0.08) * H;
            const double th = 0.1 * std::sin(1.3 * j + c.t) + 0.12;
            g.setBrush(j % 2 == 1 ? odd : even);
            g.drawPolygon(rotatePolygon(starPolygon(j % 3 + 3, j + c.t, 0), QPointF(r * std::cos(th), r * std::sin(th)),
                                        (0.01 * j + 0.02) * H, 0));
        }
        g.restore();
    }
    g.restore();
}

void waveLines(Ctx &c)
{
    QPainter &g = *c.painter;
    const double W = c.width, H = c.height;
    const double bump = E(c.t / 1.2);
    // Runs from the top line down. The order matters: each line's dark fill hides the parts of the
    // earlier lines that it overlaps.
    for (int j = 0; j < 30; ++j) {
        const double yj = (0.65 * j / 30 + 0.2) * H;
        QPolygonF pts;
        for (int k = 0; k <= 120; ++k) {
            // e runs from -1.6 to 1.6, so the bell curve falls to about 0.08 at both ends and the
            // waves are tallest in the middle.
            const double e = 3.2 * (k / 120.0 - 0.5);
            pts.append(QPointF((0.8 * k / 120 + 0.1) * W,
                               yj - std::exp(-e * e) * valueNoise(0.12 * k, 0.8 * c.t + 0.7 * j) * 0.12 * H * bump));
        }
        QPolygonF hide = pts;
        // Closes the shape 2 pixels under the baseline, so the fill hides what lies behind the
        // wave and little below it.
        hide << QPointF(0.9 * W, yj + 2) << QPointF(0.1 * W, yj + 2);
        g.setPen(Qt::NoPen);
        g.setBrush(kDark);
        drawPolygonOnePass(g, hide);
        g.setBrush(Qt::NoBrush);
        g.setPen(plainPen(j % 5 == 0 ? c.colour : faded(Qt::white, 0.8), 2 * c.scale));
        drawPolylineOnePass(g, pts);
    }
}

void terrain(Ctx &c, double a)
{
    QPainter &g = *c.painter;
    const double W = c.width, H = c.height;
    constexpr int kRidges = 22;
    std::array<QPolygonF, kRidges> ridges;
    std::array<double, kRidges> lowest;
    // The ridges are worked out before anything is drawn, because shortening a ground needs the
    // lowest point of the next ridge too.
    for (int l = 0; l < kRidges; ++l) {
        const double yl = (0.03 * l + 0.35) * H;
        QPolygonF &pts = ridges[size_t(l)];
        pts.reserve(121);
        lowest[size_t(l)] = 0;
        for (int m = 0; m <= 120; ++m) {
            // Later ridges stand lower in the picture and are flatter: the height factor falls
            // from 1 for the first to 0.3 for the last.
            pts.append(QPointF(m * W / 120,
                               yl - valueNoise(0.08 * m + 0.6 * c.t + 3.1 * l, 0.4 * l) * 0.18 * H * (1 - l / 30.0)));
            // Lowest on the screen, hence the largest y.
            lowest[size_t(l)] = std::max(lowest[size_t(l)], pts.back().y());
        }
    }
    const QColor ground = faded(kDark, a);
    const double penWidth = 2 * c.scale;
    std::array<double, kRidges> bottoms;
    // Filling down to the frame's bottom is the plain form and stays in force when neither case
    // below applies; both merely shorten the fills.
    bottoms.fill(H);
    if (ground.alpha() == 255 && g.opacity() >= 1) {
        // Once the ground is opaque, the rows wholly under the next ridge are
        // painted over by the next ground: this one stops at the first of them.
        for (int l = 0; l + 1 < kRidges; ++l)
            bottoms[size_t(l)] = std::min(H, std::ceil(lowest[size_t(l) + 1]) + 1);
    } else if (g.deviceTransform().isIdentity() && g.device() && g.device()->width() == W
               && g.device()->height() == H) {
        // A see-through ground blends whole rows alike below its ridge and
        // line; the rows below the first k of them take those k blends, in
        // one go before anything else reaches them, and each ground stops
        // where the blends of the rows below were taken.
        std::array<int, kRidges> from;
        // A running maximum keeps the bounds from going backwards: needs of 410, 400 and 450
        // become 410, 410 and 450, and the middle band is simply empty. The pen width is added so
        // that a ridge's line stays above the band.
        double below = 0;
        for (int l = 0; l < kRidges; ++l) {
            below = std::max(below, std::ceil(lowest[size_t(l)] + penWidth) + 1);
            from[size_t(l)] = int(std::min(below, H));
        }
        g.setPen(Qt::NoPen);
        g.setBrush(ground);
        // The bounds are shortened only if all the bands were accepted; otherwise the fills below
        // keep running to the bottom.
        bool taken = true;
        for (int k = 1; k <= kRidges && taken; ++k)
            taken = blendRowsOnePass(g, from[size_t(k) - 1], k < kRidges ? from[size_t(k)] : int(H), k);
        if (taken) {
            for (int l = 0; l < kRidges; ++l)
                bottoms[size_t(l)] = from[size_t(l)];
        }
    }
    // Back to front, so that nearer ground covers the ridges behind it.
    for (int l = 0; l < kRidges; ++l) {
        const QPolygonF &pts = ridges[size_t(l)];
        QPolygonF fill = pts;
        fill << QPointF(W, bottoms[size_t(l)]) << QPointF(0, bottoms[size_t(l)]);
        g.setPen(Qt::NoPen);
        g.setBrush(ground);
        drawPolygonOnePass(g, fill);
        g.setBrush(Qt::NoBrush);
        g.setPen(plainPen(faded(l % 4 == 0 ? c.colour : QColor(Qt::white), 0.75 * a), penWidth));
        drawPolylineOnePass(g, pts);
    }
}

void cellEdges(Ctx &c, double a)
{
    const double t = c.t;
    std::array<QPointF, 18> seeds;
    for (int m = 0; m < 18; ++m) {
        // Seeds are fractions of the field here, from 0.02 to 0.98, and nearestTwo scales them by
        // its width and height.
        seeds[m] = QPointF(0.48 * std::sin((0.5 * hash01(m) + 0.3) * t + 1.7 * m) + 0.5,
                           0.48 * std::cos(2.3 * m + (0.5 * hash01(m + 9) + 0.25) * t) + 0.5);
    }
    const QColor base = c.colour;
    paintShader(c, a, 200, [&](int x, int y, int w, int h) {
        double d1 = 1e9, d2 = 1e9;
        nearestTwo(seeds, x, y, w, h, &d1, &d2);
        // 1 on the border between two cells, falling to 0 where the distances differ by 2 pixels.
        const double edge = 1 - S(0, 2, d2 - d1);
        // White begins at a difference below 1 pixel. Inside a cell a faint tint fades out 40
        // pixels from its seed; beyond that it is negative, and the maximum falls back on edge.
        return shaderPixel(edge > 0.5 ? QColor(Qt::white) : base, std::max(0.15 * (1 - d1 / 40), edge));
    });
}

void spirograph(Ctx &c)
{
    QPolygonF pts;
    pts.reserve(1401);
    const double r = 0.3 * c.height;
    // The two circles together reach at most 1.25 r, which is 0.375 of the height, so the figure
    // fits the height however it is turned.
    for (int m = 0; m <= 1400; ++m) {
        const double th = 0.05 * m, phi = 63 * th / 37;
        pts.append(QPointF(c.cx() + r * (0.62 * std::cos(phi) + 0.63 * std::cos(th)),
                           c.cy() + r * (0.63 * std::sin(th) - 0.62 * std::sin(phi))));
    }
    QPainterPath path;
    path.addPolygon(pts);
    QPainter &g = *c.painter;
    g.save();
    // Moves the centre to the origin, turns, and moves it back, because the points are in frame
    // coordinates.
    g.translate(c.centre);
    g.rotate(10 * c.t);
    g.translate(-c.centre);
    strokeAlong(g, path, c.colour, 2 * c.scale, c.t / 3);
    g.restore();
}

void fern(Ctx &c)
{
    // Ten entries let a depth from 1 to 9 index its pen directly; entry 0 stays a default pen that
    // no line asks for.
    QList<QPen> pens(10);
    for (int depth = 1; depth <= 9; ++depth) {
        pens[depth] = QPen(QBrush(depth <= 3 ? c.colour.lighter(150) : c.colour), std::max(1.2 * depth * c.scale, 1.0),
                           Qt::SolidLine, Qt::RoundCap, Qt::BevelJoin);
    }
    // Kept per thread so the large lists can be reused between frames. They must be emptied first,
    // or the previous frame's lines would be drawn again.
    thread_local FernLines gathered;
    gathered.lines.clear();
    gathered.depths.clear();
    for (int depth = 1; depth <= 9; ++depth)
        gathered.sway[depth] = 0.04 * std::sin(1.5 * c.t + depth);
    // The stem is complete after 9 levels, 2.7 s. A tip reached through side fronds alone needs 8
    // x 1.2 + 1 = 10.6 levels, so the last twigs end at 3.18 s.
    fernBranch(gathered, QPointF(c.cx(), 0.95 * c.height), -M_PI / 2 - 0.1, 0.12 * c.height, 9, c.t / 0.3);
    drawLinesOnePass(*c.painter, gathered.lines, gathered.depths, pens);
}

void metaballs(Ctx &c, double a, const QColor &A)
{
    const double t = c.t;
    std::array<QPointF, 7> balls;
    for (int n = 0; n < 7; ++n)
        balls[n] = QPointF(0.35 * std::sin((0.2 * n + 0.5) * t + 2 * n) + 0.5,
                           0.35 * std::cos((0.15 * n + 0.4) * t + n) + 0.5);
    const QColor base = c.colour;
    paintShader(c, a, 200, [&](int x, int y, int w, int h) {
        // Every ball adds to one field, so two that come close lift the space between them over
        // the threshold and merge. The 1 in the divisor keeps the field finite at a ball's centre.
        double F = 0;
        for (const QPointF &b : balls) {
            const double dx = x - w * b.x(), dy = y - h * b.y();
            F += 90 / (dx * dx + dy * dy + 1);
        }
        // A lone ball fades out about 9 to 10 pixels from its centre and turns to the core colour
        // within about 7.4. Coverage is already full at 1.1, so the colour change at 1.6 falls
        // inside the solid part.
        return shaderPixel(F > 1.6 ? A : base, S(0.9, 1.1, F));
    });
}

void truchet(Ctx &c, const QColor &A)
{
    QPainter &g = *c.painter;
    g.setBrush(Qt::NoBrush);
    const double e = c.width / 16, d = c.height / 9;
    for (int row = 0; row < 9; ++row) {
        for (int col = 0; col < 16; ++col) {
            const double r = hash01(7 * row + 13 * col);
            // The floor rises by one every 2 s, which flips the tile; r shifts the moment from
            // tile to tile. With r 0.25 and col + row 3 the parity is 1 at time 0 and becomes 0 at
            // 1 s.
            const int parity = int(qint64(std::floor((4 * r + c.t) * 0.5)) + col + row) % 2;
            // Tiles fade in along the diagonal, 0.03 s apart and 0.5 s long, so the last one is
            // complete at 1.19 s.
            g.setPen(plainPen(faded((col + row) % 3 == 0 ? A : c.colour, 0.85 * S(0, 0.5, c.t - 0.03 * (col + row))),
                              4 * c.scale));
            const QRectF cell(col * e, row * d, e, d);
            // Draws a quarter of a cell-sized ellipse centred on a corner. Qt counts arc angles in
            // sixteenths of a degree, anticlockwise from the right, so the start angle must select
            // the quarter inside the cell. The arcs end at the middles of the sides and join up
            // whichever way a tile is turned.
            const auto arc = [&](QPointF corner, int from) {
                g.drawArc(QRectF(corner - QPointF(e / 2, d / 2), QSizeF(e, d)), from * 16, 90 * 16);
            };
            if (parity != 0) {
                arc(cell.topLeft(), 270);
                arc(cell.bottomRight(), 90);
            } else {
                arc(cell.topRight(), 180);
                arc(cell.bottomLeft(), 0);
            }
        }
    }
}

void lissajous(Ctx &c)
{
    // A whole number of waves makes the curve close on itself. It goes up by one every 3 s: at 7 s
    // it is 2 + 3 = 5.
    const double k = std::floor(c.t / 3) + 3;
    QPolygonF pts;
    pts.reserve(601);
    for (int m = 0; m <= 600; ++m) {
        const double th = 2 * M_PI * m / 600;
        pts.append(QPointF(c.cx() + 0.38 * c.width * std::sin(k * th + 0.6 * c.t),
                           c.cy() + 0.35 * c.height * std::sin(2 * th)));
    }
    QPainterPath path;
    path.addPolygon(pts);
    c.painter->setBrush(Qt::NoBrush);
    // A wide, faint stroke of the full curve goes down first as a glow; the brighter line is then
    // drawn over it.
    c.painter->setPen(plainPen(faded(c.colour, 0.25), 12 * c.scale));
    drawPathOnePass(*c.painter, path);
    strokeAlong(*c.painter, path, c.colour.lighter(130), 3 * c.scale, c.t / 1.5);
}

void maze(Ctx &c)
{
    QPainter &g = *c.painter;
    g.setPen(plainPen(c.colour, 4 * c.scale, Qt::RoundCap));
    // 312 is 24 columns times 13 rows. The cells appear in reading order over 2.5 s: at 1.25 s
    // there are 156, six and a half rows.
    const int n = int(clamp01(c.t / 2.5) * 312);
    const double w = 0.9 * c.width / 24, h = 0.86 * c.height / 13;
    for (int m = 0; m < n; ++m) {
        const int col = m % 24, row = m / 24;
        const double x = 0.05 * c.width + col * w, y = 0.07 * c.height + row * h;
        // The hash depends on the cell alone, so a diagonal keeps its direction once it has
        // appeared.
        if (hash01(31 * col + 17 * row) > 0.5)
            g.drawLine(QPointF(x, y), QPointF(x + w, y + h));
        else
            g.drawLine(QPointF(x + w, y), QPointF(x, y + h));
    }
}

void life(Ctx &c, double a, const QColor &A)
{
    constexpr int kCols = 64, kRows = 36, kMostGenerations = 80;
    std::vector<char> cells(kCols * kRows), next(kCols * kRows);
    // The same start pattern in every frame; the generations are replayed from it, which is what
    // lets frames be drawn out of order.
    for (int j = 0; j < kCols * kRows; ++j)
        cells[j] = hash01(1.618 * j) > 0.68;
    const double wanted = 8 * c.t;
    // Eight generations a second up to 80, so the picture stands still from 10 s on. The limit
    // bounds the cost of the replay and is applied before the cast to int; a negative time gives
    // none.
    const int generations = wanted > 0 ? int(std::min(wanted, double(kMostGenerations))) : 0;
    for (int gen = 0; gen < generations; ++gen) {
        for (int row = 0; row < kRows; ++row) {
            for (int col = 0; col < kCols; ++col) {
                int alive = 0;
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        // Neighbours wrap around the edges. Adding the size first keeps the
                        // remainder from being negative: row 0 with dy -1 gives 35.
                        if (dx || dy)
                            alive += cells[((row + dy + kRows) % kRows) * kCols + (col + dx + kCols) % kCols];
                    }
                }
                const bool on = cells[row * kCols + col];
                // Written to a second grid, since the remaining cells of this generation must
                // still count the old states.
                next[row * kCols + col] = on ? (alive == 2 || alive == 3) : alive == 3;
            }
        }
        cells.swap(next);
    }
    QPainter &g = *c.painter;
    g.setPen(Qt::NoPen);
    const double w = c.width / kCols, h = c.height / kRows;
    const QColor special = faded(A, 0.9 * a), plain = faded(c.colour, 0.9 * a);
    for (int row = 0; row < kRows; ++row) {
        for (int col = 0; col < kCols; ++col) {
            if (!cells[row * kCols + col])
                continue;
            g.setBrush((col + row) % 5 == 0 ? special : plain);
            g.drawRoundedRect(QRectF(col * w + 1, row * h + 1, w - 2, h - 2), 2, 2);
        }
    }
}

void rainRipples(Ctx &c, double a)
{
    QPainter &g = *c.painter;
    g.setBrush(Qt::NoBrush);
    for (int m = 0; m < 40; ++m) {
        // Each drop has its own period of 1.5 to 3 s, and a hashed head start keeps the drops from
        // falling together.
        const double P = 1.5 * hash01(3.1 * m) + 1.5;
        const double v = hash01(m) * P + c.t;
        const double phase = std::fmod(v, P) / P;
        // Counts the drops so far and feeds the hashes for the centre, so a ripple moves exactly
        // when its radius returns to 0. With period 2 and v 4.2 the phase is 0.1 and k is 2.
        const int k = int(v / P);
        const QPointF centre(hash01(7.7 * m + k) * c.width, hash01(3 * k + 5.3 * m) * c.height);
        for (int i = 0; i < 3; ++i) {
            // The second and third rings follow 0.12 and 0.24 of a period behind and stay at
            // radius 0 until their turn.
            const double X = std::max(phase - 0.12 * i, 0.0);
            g.setPen(plainPen(faded(i == 0 ? c.colour : QColor(Qt::white), 0.8 * (1 - X) * a), 2 * c.scale));
            g.drawEllipse(centre, 0.08 * X * c.width, 0.035 * X * c.width);
        }
    }
}

void swarm(Ctx &c, double a)
{
    QPainter &g = *c.painter;
    g.setBrush(Qt::NoBrush);
    const QPen white = plainPen(faded(Qt::white, 0.7 * a), 2 * c.scale, Qt::RoundCap);
    const QPen colour = plainPen(faded(c.colour, 0.7 * a), 2 * c.scale, Qt::RoundCap);
    for (int i = 0; i < 260; ++i) {
        const QPointF home(c.cx() + (hash01(2.1 * i) - 0.5) * 0.6 * c.width,
                           c.cy() + (hash01(4.3 * i) - 0.5) * 0.6 * c.height);
        QPolygonF pts;
        for (int m = 0; m < 12; ++m) {
            // The trail needs no history: a position depends on time alone, so the 12 points are
            // the same path evaluated up to 0.33 s back.
            const double tau = c.t - 0.03 * m;
            const double al = valueNoise(0.3 * tau + 0.05 * i, 0.2 * tau) * 4 * M_PI;
            pts.append(
                home + QPointF(0.25 * c.width * std::cos(al + tau), 0.25 * c.height * std::sin(0.8 * al + 1.1 * tau)));
        }
        g.setPen(i % 4 == 0 ? white : colour);
        drawPolylineOnePass(g, pts);
    }
}

void moire(Ctx &c, double a, const QColor &A)
{
    QPainter &g = *c.painter;
    g.setBrush(Qt::NoBrush);
    const double gx = 0.1 * c.width * std::sin(0.7 * c.t);
    // The two centres move apart and together in opposite directions, which makes the interference
    // pattern travel.
    const QPointF P(c.cx() + gx, c.cy()), Q(c.cx() - gx, c.cy() - 0.05 * c.height * std::cos(0.5 * c.t));
    const QPen first = plainPen(faded(c.colour, 0.8), 2.2 * c.scale);
    const QPen second = plainPen(faded(A, 0.8), 2.2 * c.scale);
    // A ring passing around the whole picture leaves no ink.
    const OnePassBatch batch;
    for (int m = 1; m <= 39; ++m) {
        // The rings open out from their centres as a rises; at a = 1 the largest has a radius of
        // 0.702 of the width.
        const double r = 0.018 * m * c.width * a;
        g.setPen(first);
        if (!strokeMissesDevice(g, P, r))
            drawEllipseOnePass(g, P, r, r);
        g.setPen(second);
        if (!strokeMissesDevice(g, Q, r))
            drawEllipseOnePass(g, Q, r, r);
    }
}

void hexPulse(Ctx &c, const QColor &A)
{
    QPainter &g = *c.painter;
    g.setPen(Qt::NoPen);
    const double o = 0.045 * c.height;
    // A height of zero would make both steps zero and the loops below endless; the negated test
    // also catches NaN.
    if (!(o > 0))
        return;
    // Spacing of upright hexagons with corner radius o: rows overlap by a quarter of their height.
    // At height 1080, o is 48.6, the columns are 84.2 apart and the rows 72.9.
    const double col = std::sqrt(3.0) * o, rowStep = 1.5 * o;
    const QPolygonF hexagon = starPolygon(6, 0, 0);
    // Starting one cell outside and ending one beyond the far side leaves no gaps at the frame's
    // edges.
    for (int r = -1; r * rowStep < c.height + rowStep; ++r) {
        for (int q = -1; q * col < c.width + col; ++q) {
            // Odd rows shift by half a column. The test is against 0 because -1 % 2 is -1 in C++.
            const QPointF centre(q * col + (r % 2 != 0 ? col / 2 : 0), r * rowStep);
            const double d = std::hypot(centre.x() - c.cx(), centre.y() - c.cy()) / c.width;
            // A wave from 0 to 1 that runs outwards, since the phase falls with distance. It
            // drives size, opacity and the change to the accent above 0.8.
            const double w = 0.5 * std::sin(3 * c.t - 18 * d) + 0.5;
            // A cell starts to appear d seconds in, so the pattern spreads from the centre.
            g.setBrush(faded(w > 0.8 ? A : c.colour, S(d, d + 0.3, c.t) * (0.75 * w + 0.15)));
            g.drawPolygon(rotatePolygon(hexagon, centre, 0.9 * o * (0.4 * w + 0.6), 0));
        }
    }
}

void dunes(Ctx &c, double a)
{
    const double t = c.t;
    const QColor dark = mixColours(c.colour, 0.35);
    const QColor light = c.colour.lighter(130);
    paintShader(c, a, 200, [&](int x, int y, int w, int h) {
        const double u = 4.0 * x / w, v = 3.0 * y / h;
        const double n = valueNoise(2.1 * u, 0.15 * t + 1.7 * v);
        // The first noise bends the second before the sine folds the sum into bands; l stays
        // between 0 and 1.
        const double l = 0.5 * std::sin(14 * (0.5 * n + valueNoise(0.25 * t + u, 0.6 * v)) + 3 * v) + 0.5;
        QColor k;
        // With l in that range, the blended channels stay within the 0 to 1 that setRgbF accepts.
        k.setRgbF(float(dark.redF() + (light.redF() - dark.redF()) * l),
                  float(dark.greenF() + (light.greenF() - dark.greenF()) * l),
                  float(dark.blueF() + (light.blueF() - dark.blueF()) * l));
        return shaderPixel(k, 1);
    });
}

} // namespace

// Numbers outside 0 to 4 get the wave lines. Of these looks, plasma and cells write their own
// caption.
void drawProcedural(Ctx &c, int look)
{
    switch (look) {
    case 0:
        return flowField(c);
    case 1:
        return plasmaOrCells(c, false);
    case 2:
        return plasmaOrCells(c, true);
    case 3:
        return fractalTree(c);
    case 4:
        return kaleidoscope(c);
    default:
        return waveLines(c);
    }
}

void drawProceduralMore(Ctx &c, int look)
{
    // The accent is derived from the clip's colour, so the two-coloured looks follow a change of
    // that colour.
    const QColor A = vividHue(c.colour, 60);
    const double a = E(c.t);
    switch (look) {
    case 6:
        terrain(c, a);
        break;
    case 7:
        cellEdges(c, a);
        break;
    case 8:
        spirograph(c);
        break;
    case 9:
        fern(c);
        break;
    case 10:
        metaballs(c, a, A);
        break;
    case 11:
        truchet(c, A);
        break;
    case 12:
        lissajous(c);
        break;
    case 13:
        maze(c);
        break;
    case 14:
        life(c, a, A);
        break;
    case 15:
        rainRipples(c, a);
        break;
    case 16:
        swarm(c, a);
        break;
    case 17:
        moire(c, a, A);
        break;
    case 18:
        hexPulse(c, A);
        break;
    default:
        dunes(c, a);
        break;
    }
    // Comes after the look so that the words lie on top, and fades in between 0.8 and 1.3 s.
    caption(c, fadeColour(Qt::white, S(0.8, 1.3, c.t)));
}

} // namespace editor
