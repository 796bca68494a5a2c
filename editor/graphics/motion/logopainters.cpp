// Logo animation: the first text line set large as one filled outline and
// brought in by a sweep, a disc, a trace, a glitch, bouncing letters, halves,
// fades, wipes, rings, glows, pixels, turns, a coin, a brush, a shutter,
// neon or a burst, with the second line as a tagline underneath.
#include "editor/graphics/motion/ctx.h"
#include "editor/graphics/motion/motiongeometry.h"
#include "editor/graphics/motion/motionpainters.h"
#include "editor/graphics/motion/motionroutines.h"
#include "editor/graphics/motion/motiontext.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace editor {

namespace {

const QColor kWhite(Qt::white);

// Holds what a look needs to draw one frame. It is rebuilt on every call, so no look carries state
// between frames and any frame can be drawn alone. c and g are references, so a Mark must not
// outlive the Ctx it came from. A look may change taglineAlpha, which tagline reads afterwards.
struct Mark
{
    Ctx &c;
    QPainter &g;
    double t, w, h, s;
    QString text;
    int n = 0;
    QFont font;
    QPointF anchor;
    QPainterPath outline;
    QRectF box;
    double taglineAlpha = 0;
};

// Ease with zero slope at both ends. Through the clamp, a phase before its start gives 0 and after
// its end 1, so callers can pass (t - start) / duration unchecked. For x = 0.25 the result is
// 0.0625 · 2.5 = 0.156.
double smooth(double x)
{
    const double c = clamp01(x);
    return c * c * (3 - 2 * c);
}

Mark markOf(Ctx &c)
{
    Mark m{c, *c.painter, c.t, c.width, c.height, c.scale, c.line(0, QStringLiteral("JORV"))};
    m.n = int(m.text.size());
    // The size is limited by width per letter or by height, whichever is smaller. On 1920 by 1080,
    // 4 letters give min(720, 194.4) = 194.4, while 20 letters give 144. Counting at least 3
    // letters bounds the width term for very short text and avoids dividing by zero for empty
    // text.
    m.font = c.typeFont(std::min(1.5 * m.w / std::max(m.n, 3), 0.18 * m.h), true);
    m.anchor = QPointF(c.cx(), c.cy() - 0.03 * m.h);
    m.outline = textPath(m.text, m.font, m.anchor);
    m.box = m.outline.boundingRect();
    // Default fade of the second line, from t = 1.2 to 1.8. Looks whose entrance takes a different
    // time overwrite it, and burstIntoParticles scales it down.
    m.taglineAlpha = smooth((m.t - 1.2) / 0.6);
    m.g.setPen(Qt::NoPen);
    return m;
}

// Placed from the resting box, not from where a look has moved the outline, so it needs the
// painter's transform and clip restored by the time it runs.
void tagline(const Mark &m)
{
    fillText(m.g, m.c.line(1, {}), m.c.typeFont(0.035 * m.h, false), QPointF(m.c.cx(), m.box.bottom() + 0.07 * m.h),
             fadeColour(kWhite, m.taglineAlpha));
}

// The last call acts on a point first: it is moved so that `at` is the origin, scaled, then moved
// back, which leaves `at` fixed. The painter stays transformed, so callers wrap this in save and
// restore.
void scaleAbout(QPainter &g, QPointF at, double sx, double sy)
{
    g.translate(at);
    g.scale(sx, sy);
    g.translate(-at);
}

// Clears the pen because several looks stroke lines first, and that pen would otherwise outline
// the letters. Position, size and clip come from the painter, which is how the looks animate one
// unchanging outline.
void fillMark(const Mark &m, const QColor &colour)
{
    m.g.setPen(Qt::NoPen);
    m.g.setBrush(colour);
    m.g.drawPath(m.outline);
}

QPen roundPen(const QColor &colour, double width)
{
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

QPen squarePen(const QColor &colour, double width)
{
    return QPen(colour, width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

// White rising to 0.95 alpha in the middle and back, as one row.
const QImage &sweepBand()
{
    // Built once on first use, which the language guards across threads, and only read afterwards.
    static const QImage band = [] {
        constexpr int kWide = 512;
        QImage row(kWide, 1, QImage::Format_ARGB32_Premultiplied);
        for (int i = 0; i < kWide; ++i) {
            const double u = (i + 0.5) / kWide;
            // The format is premultiplied, so white at alpha a has a in all four channels. The
            // middle pixels reach 242 of 255 and the end ones round to 0, so the band has no hard
            // edge.
            const int a = int(std::lround(0.95 * 255 * (1 - std::abs(2 * u - 1))));
            row.setPixel(i, 0, qRgba(a, a, a, a));
        }
        return row;
    }();
    return band;
}

void lightSweep(Mark &m)
{
    const double p = easeOutCubic(m.t / 0.7);
    m.g.save();
    scaleAbout(m.g, m.anchor, 0.85 + 0.15 * p, 0.85 + 0.15 * p);
    fillMark(m, fadeColour(m.c.colour, p));
    // After the entrance the sweep fills the first third of a cycle of 3. At t = 4.2, 3.5 mod 3
    // gives s = 0.5 and the band is halfway across; from s = 1 to 3 nothing is drawn.
    const double s = std::fmod(std::max(m.t - 0.7, 0.0), 3.0);
    if (s < 1) {
        // The band is a texture of its own ramp filled through the outline:
        // Qt's gradient tables differ in the last bit between threads.
        const double x = (m.box.left() - 0.3 * m.box.width()) + 1.6 * m.box.width() * s;
        QBrush band(sweepBand());
        // The scale acts on the texture first, then the move, so the 512 texels span 0.12 of the
        // width centred on x. The single row repeats downwards, which makes the band uniform in
        // height.
        band.setTransform(QTransform::fromTranslate(x - 0.06 * m.w, 0).scale(0.12 * m.w / sweepBand().width(), 1));
        m.g.setBrush(band);
        // The texture repeats: only its one tile over the band is wanted.
        m.g.setClipRect(QRectF(x - 0.06 * m.w, m.box.top() - 10, 0.12 * m.w, m.box.height() + 20), Qt::ReplaceClip);
        m.g.drawPath(m.outline);
    }
    m.g.restore();
}

void circleReveal(Mark &m)
{
    const double r = easeOutBack(m.t / 0.8) * 0.36 * m.h;
    m.g.setBrush(m.c.colour);
    m.g.drawEllipse(m.anchor, r, r);
    m.g.save();
    // The opening disc ends at 0.7 of the box's longer side, enough to pass the corners of a box
    // centred on the anchor: for 400 by 100 the radius is 280 against a half diagonal of about
    // 206.
    const double open = easeOutCubic((m.t - 0.5) / 0.7) * 0.7 * std::max(m.box.width(), m.box.height());
    QPainterPath disc;
    disc.addEllipse(m.anchor, open, open);
    m.g.setClipPath(disc, Qt::ReplaceClip);
    fillMark(m, kWhite);
    m.g.restore();
}

void outlineDraw(Mark &m)
{
    const double p = easeInOutCubic(m.t / 1.6);
    const double pw = std::max(3 * m.s, 1.5), L = std::max(m.outline.length(), 1.0);
    QPen pen(QBrush(m.c.colour), pw, Qt::CustomDashLine, Qt::RoundCap, Qt::RoundJoin);
    // Qt measures dashes in pen widths, hence the division by pw. With L = 3000, pw = 3 and p =
    // 0.5 the pen draws 500 widths, then skips 1000. The gap is as long as the whole outline, so
    // no second dash can begin on it. The 0.01 keeps the dash from being empty at the start.
    pen.setDashPattern({std::max(L * p / pw, 0.01), L / pw});
    m.g.setPen(pen);
    // The fill starts at 1.2, before the trace completes at 1.6, so the two overlap.
    m.g.setBrush(fadeColour(m.c.colour, smooth((m.t - 1.2) / 0.7)));
    m.g.drawPath(m.outline);
}

// Draws what `draw` draws through the painter clipped to the slice (given
// in the painter's units, before `draw` moves anything), on a view of the
// picture's rows from the top of reach (the bounds of what `draw` draws, in
// the same units, moved only sideways) to the slice: the engine turns every
// row of an outline into spans and only then clips them, so a thin slice of
// a tall outline costs the whole outline on the whole picture. Rows shift by
// whole pixels and no point goes above the view, so no coverage changes (the
// engine rounds negative positions the other way at a half). False, with
// nothing drawn, where the painter is not on a plain picture or its
// transform is more than a move and a scale.
template <typename Draw>
bool sliceOnRows(QPainter &g, const QRectF &slice, const QRectF &reach, Draw draw)
{
    QPaintDevice *device = g.device();
    // Includes any window and viewport mapping, so it leads straight to device pixels, the unit
    // the row arithmetic below needs.
    const QTransform m = g.combinedTransform();
    if (!device || device->devType() != QInternal::Image || m.type() > QTransform::TxScale)
        return false;
    auto *image = static_cast<QImage *>(device);
    if (image->format() != QImage::Format_ARGB32_Premultiplied || image->devicePixelRatio() != 1.0)
        return false;
    const QRectF rows = m.mapRect(slice);
    // Two spare rows on each side allow for rounding and antialiased edges. Slice rows 300.4 to
    // 320.9 with a reach starting at 280.2 give top 278 and bottom 323, a view of 45 rows.
    const int top = std::max(0, int(std::floor(std::min(rows.top(), m.mapRect(reach).top()))) - 2);
    const int bottom = std::min(image->height(), int(std::ceil(rows.bottom())) + 2);
    // No row of the slice is on the picture. That counts as done, so the caller does not draw it
    // again the slow way.
    if (bottom <= top)
        return true;
    // The painter has the picture to itself, so its bytes are not shared.
    QImage view(const_cast<uchar *>(image->constBits()) + qsizetype(top) * image->bytesPerLine(), image->width(),
                bottom - top, image->bytesPerLine(), image->format());
    // The view wraps the picture's own bytes, so what v draws lands in the picture with no copying
    // back. v is declared after the view and so ends before the view goes away.
    QPainter v(&view);
    // A new painter starts from defaults, so what affects the result is carried over by hand. The
    // brush is not, so `draw` must set its own.
    v.setRenderHints(g.renderHints());
    v.setCompositionMode(g.compositionMode());
    v.setOpacity(g.opacity());
    v.setPen(g.pen());
    // The shift is multiplied on after m, so it counts whole device rows and not the painter's
    // scaled units.
    v.setTransform(m * QTransform::fromTranslate(0, -top));
    v.setClipRect(slice, Qt::ReplaceClip);
    draw(v);
    return true;
}

void glitchReveal(Mark &m)
{
    // Strength of the glitch, falling evenly from 1 to 0 at t = 1.3. Offsets, jitter and the alpha
    // of the coloured copies all scale with it, so they vanish together.
    const double k = clamp01(1 - m.t / 1.3);
    // The extra half unit makes neighbouring slices overlap, so no hairline shows between them.
    const double sliceHeight = m.box.height() / 14 + 0.5;
    const QColor colours[] = {QColor(255, 40, 80), QColor(40, 220, 255), m.c.colour};
    const double offsets[] = {-14 * k * m.s, 14 * k * m.s, 0};
    const QRectF reach = m.outline.controlPointRect();
    m.g.setPen(Qt::NoPen);
    for (int pass = 0; pass < 3; ++pass) {
        // Once the glitch has settled the coloured copies add nothing.
        if (pass < 2 && !(k > 0))
            continue;
        m.g.save();
        // The two coloured copies add their light to the picture; the last pass then draws the
        // real colour over them in the painter's own mode.
        if (pass < 2)
            m.g.setCompositionMode(QPainter::CompositionMode_Plus);
        const QColor brush = fadeColour(colours[pass], pass < 2 ? 0.9 * k : smooth(m.t / 0.3));
        for (int j = 0; j < 14; ++j) {
            const double y = m.box.top() + m.box.height() * j / 14;
            // The floor holds each jitter for 1/18 of a unit of t, so the slices jump instead of
            // sliding. The pass is not part of the hash, so all three copies of a slice move
            // together. With hash01 in 0 to 1, the range at k = 0.5 and width 1920 is 57.6 either
            // way.
            const double jitter = (hash01(std::floor(18 * m.t) + 7 * j) - 0.5) * k * 0.12 * m.w;
            const QRectF slice(0, y, m.w, sliceHeight);
            if (sliceOnRows(m.g, slice, reach, [&](QPainter &g) {
                    g.translate(offsets[pass] + jitter, 0);
                    g.setBrush(brush);
                    g.drawPath(m.outline);
                }))
                continue;
            // Reached when sliceOnRows refused and drew nothing: the same slice on the painter
            // itself. The clip comes before the move so the slice stays put while the outline
            // shifts behind it.
            m.g.save();
            m.g.setClipRect(slice, Qt::ReplaceClip);
            m.g.translate(offsets[pass] + jitter, 0);
            m.g.setBrush(brush);
            m.g.drawPath(m.outline);
            m.g.restore();
        }
        m.g.restore();
    }
}

void lettersBounceIn(Mark &m)
{
    const QFontMetricsF metrics(m.font);
    double x = m.c.cx() - metrics.horizontalAdvance(m.text) / 2;
    for (int i = 0; i < m.n; ++i) {
        const QString letter = m.text.mid(i, 1);
        const double a = metrics.horizontalAdvance(letter);
        // Each letter starts 0.08 after the one before and takes 0.9. Letter 3 starts at 0.24 and
        // is halfway through its easing at t = 0.69.
        const double p = easeOutBounce((m.t - 0.08 * i) / 0.9);
        const double y = -0.3 * m.h + (m.anchor.y() + 0.3 * m.h) * p;
        fillText(m.g, letter, m.font, QPointF(x + a / 2, y), i % 2 ? kWhite : m.c.colour);
        x += a;
    }
    // Replaces the default fade so that it waits for longer words: with 5 letters it starts at
    // 1.2, about when the last one lands at 1.22.
    m.taglineAlpha = smooth((m.t - 0.8 - 0.08 * m.n) / 0.6);
}

void splitHalves(Mark &m)
{
    const double e = easeOutCubic(m.t / 0.8), d = (1 - e) * 0.6 * m.h;
    const double seam = m.box.center().y();
    m.g.save();
    // Set before the move, so the clip stays still while the outline slides. Far out, a side can
    // show the whole word; it is cut down to its half as it reaches the seam, where the two halves
    // meet exactly at d = 0.
    m.g.setClipRect(QRectF(0, 0, m.w, seam), Qt::ReplaceClip);
    m.g.translate(0, -d);
    fillMark(m, m.c.colour);
    m.g.restore();
    m.g.save();
    m.g.setClipRect(QRectF(0, seam, m.w, m.h), Qt::ReplaceClip);
    m.g.translate(0, d);
    fillMark(m, m.c.colour);
    m.g.restore();
    // A flash along the seam as the halves meet: it rises from 0.7 to 0.8 and is gone by 1.2. At t
    // = 1 it stands at half.
    const double a = (1 - smooth((m.t - 0.8) / 0.4)) * smooth((m.t - 0.7) / 0.1);
    m.g.setPen(squarePen(fadeColour(kWhite, a), 4 * m.s));
    m.g.drawLine(QPointF(m.box.left() - 0.05 * m.w, seam), QPointF(m.box.right() + 0.05 * m.w, seam));
}

void cleanFade(Mark &m)
{
    const double p = easeOutCubic(m.t / 0.9);
    m.g.save();
    scaleAbout(m.g, m.anchor, 0.92 + 0.08 * p, 0.92 + 0.08 * p);
    fillMark(m, fadeColour(m.c.colour, p));
    m.g.restore();
}

void wipe(Mark &m)
{
    const double p = easeInOutCubic(m.t);
    // The edge starts 2% of the width before the box and ends 2% past it, so the wipe begins and
    // ends clear of the letters.
    const double x = (m.box.left() - 0.02 * m.w) + (m.box.width() + 0.04 * m.w) * p;
    m.g.save();
    m.g.setClipRect(QRectF(0, 0, x, m.h), Qt::ReplaceClip);
    fillMark(m, m.c.colour);
    m.g.restore();
    if (p < 1) {
        m.g.setBrush(kWhite);
        m.g.drawRect(QRectF(x - 0.004 * m.w, m.box.top() - 0.02 * m.h, 0.008 * m.w, m.box.height() + 0.04 * m.h));
    }
}

void lettersCloseIn(Mark &m)
{
    const QFontMetricsF metrics(m.font);
    const double k = (1 - easeOutCubic(m.t / 1.3)) * 0.08 * m.w;
    // The n - 1 gaps count towards the row's width, so it stays centred while they close. With 5
    // letters and k = 40 the row is 160 wider and starts 80 further left.
    double x = m.anchor.x() - (metrics.horizontalAdvance(m.text) + (m.n - 1) * k) / 2;
    const QColor colour = fadeColour(m.c.colour, smooth(m.t / 0.9));
    for (int i = 0; i < m.n; ++i) {
        const QString letter = m.text.mid(i, 1);
        const double a = metrics.horizontalAdvance(letter);
        fillText(m.g, letter, m.font, QPointF(x + a / 2, m.anchor.y()), colour);
        x += a + k;
    }
}

void ringDraw(Mark &m)
{
    const double r = std::min(0.62 * std::max(m.box.width(), m.box.height()), 0.45 * m.h);
    QPainterPath ring;
    ring.moveTo(m.anchor.x(), m.anchor.y() - r);
    // Angle 90 is the top and a negative sweep runs clockwise. The moveTo above is the arc's own
    // start, so no joining line is added.
    ring.arcTo(QRectF(m.anchor.x() - r, m.anchor.y() - r, 2 * r, 2 * r), 90, -360);
    strokeAlong(m.g, ring, m.c.colour, 6 * m.s, easeInOutCubic(m.t / 1.1));
    fillMark(m, fadeColour(kWhite, smooth((m.t - 0.9) / 0.5)));
}

void glow(Mark &m)
{
    const double a = smooth(m.t);
    const QColor halo = fadeColour(m.c.colour, (0.6 + 0.4 * std::sin(3 * m.t)) * 0.12 * a);
    m.g.setBrush(Qt::NoBrush);
    // The strokes are nested, so their alpha builds up towards the outline. At the peak of 0.12
    // each, four layers cover about 0.40 near the edge and one layer 0.12 at the rim.
    for (double width : {36.0, 27.0, 18.0, 9.0}) {
        m.g.setPen(roundPen(halo, width * m.s));
        m.g.drawPath(m.outline);
    }
    fillMark(m, fadeColour(kWhite, a));
}

void pixelAssemble(Mark &m)
{
    const double cell = std::max(9 * m.s, 4.0);
    const QPolygonF targets = textPoints(m.text, m.font, QSize(int(std::floor(m.w)), int(std::floor(m.h))), cell);
    m.g.setPen(Qt::NoPen);
    for (int i = 0; i < targets.size(); ++i) {
        // Delays reach 0.8 and the flight takes 0.9, so the last cell settles by 1.7, when the
        // tagline starts. Delay, start and colour hash the index alone, so a cell keeps its path
        // from frame to frame.
        const double p = easeInOutCubic((m.t - hash01(1.1 * i) * 0.8) / 0.9);
        const QPointF start(hash01(2.3 * i) * m.w, hash01(3.9 * i) * m.h);
        const QPointF at = start + (targets.at(i) - start) * p;
        m.g.setBrush(fadeColour(hash01(5.5 * i) < 0.2 ? kWhite : m.c.colour, 0.3 + 0.7 * p));
        m.g.drawRect(QRectF(at.x() - 0.45 * cell, at.y() - 0.45 * cell, 0.9 * cell, 0.9 * cell));
    }
    m.taglineAlpha = smooth((m.t - 1.7) / 0.5);
}

void pulseRing(Mark &m)
{
    const double e = easeOutBack(m.t / 0.6);
    // Phase of the ring, held at 0 until 0.6 and then repeating every 1.5. At t = 1.35 it is 0.5,
    // which gives a radius of 0.75 of the size at half alpha.
    const double q = std::fmod(std::max(m.t - 0.6, 0.0), 1.5) / 1.5;
    const double size = std::max(m.box.width(), m.box.height());
    m.g.setBrush(Qt::NoBrush);
    m.g.setPen(squarePen(fadeColour(m.c.colour, 1 - q), 4 * m.s));
    const double rx = size * (0.55 + 0.4 * q);
    m.g.drawEllipse(m.anchor, rx, 0.6 * rx);
    m.g.save();
    // The sine is 0 at both ends of the phase, so the swell does not jump when the ring starts
    // again.
    const double z = e * (1 + 0.05 * std::sin(M_PI * q));
    scaleAbout(m.g, m.anchor, z, z);
    fillMark(m, m.c.colour);
    m.g.restore();
}

void riseFromLine(Mark &m)
{
    const double p = easeOutCubic((m.t - 0.3) / 0.8);
    const double base = m.box.bottom() + 0.01 * m.h;
    const double u = easeOutCubic(m.t / 0.4) * (m.box.width() / 2 + 0.04 * m.w);
    m.g.setPen(squarePen(m.c.colour, 4 * m.s));
    m.g.drawLine(QPointF(m.anchor.x() - u, base), QPointF(m.anchor.x() + u, base));
    m.g.save();
    // Clipped at the line before the move, so the letters appear to rise from behind it.
    m.g.setClipRect(QRectF(0, 0, m.w, base), Qt::ReplaceClip);
    m.g.translate(0, 1.2 * m.box.height() * (1 - p));
    fillMark(m, kWhite);
    m.g.restore();
}

void turnIn(Mark &m)
{
    const double p = easeOutBack(m.t);
    if (!(p > 0.01))
        return;
    m.g.save();
    m.g.translate(m.anchor);
    m.g.rotate(-180 * (1 - p));
    m.g.scale(p, p);
    m.g.translate(-m.anchor);
    fillMark(m, m.c.colour);
    m.g.restore();
}

void coinFlip(Mark &m)
{
    // The angle runs from 4π down to 0, two full turns that end face on with c = 1.
    const double c = std::cos((1 - easeOutCubic(m.t / 1.6)) * 4 * M_PI);
    m.g.save();
    // A negative c mirrors the outline, which is the coin's back, drawn darker below. Near edge
    // on, the width is held at 0.02 because a zero scale cannot be inverted.
    scaleAbout(m.g, m.anchor, std::abs(c) < 0.02 ? 0.02 : c, 1);
    fillMark(m, c >= 0 ? m.c.colour : shadeColour(m.c.colour, 0.55));
    m.g.restore();
}

void brushStroke(Mark &m)
{
    QPainterPath stroke;
    for (int i = 0; i <= 60; ++i) {
        const QPointF p((m.box.left() - 0.03 * m.w) + (m.box.width() + 0.06 * m.w) * i / 60,
                        m.box.bottom() + 0.025 * m.h + std::sin(0.5 * i) * 0.006 * m.h);
        if (i == 0)
            stroke.moveTo(p);
        else
            stroke.lineTo(p);
    }
    strokeAlong(m.g, stroke, m.c.colour, 0.025 * m.h, easeInOutCubic(m.t / 0.8));
    if (m.t > 0.5) {
        const double b = easeOutBounce((m.t - 0.5) / 0.9);
        m.g.save();
        m.g.translate(0, (b - 1) * 0.4 * m.h);
        fillMark(m, kWhite);
        m.g.restore();
    }
    m.taglineAlpha = smooth(2 * (m.t - 1.5));
}

void shutter(Mark &m)
{
    fillMark(m, m.c.colour);
    const double p = easeInOutCubic((m.t - 0.2) / 0.9);
    // Needed because the slats are 0.5 wider than their share: at p = 1 they would otherwise
    // remain as thin lines.
    if (p >= 1)
        return;
    const QRectF B = m.box.adjusted(-0.02 * m.w, -0.02 * m.h, 0.02 * m.w, 0.02 * m.h);
    const double slat = B.width() / 9;
    m.g.setBrush(QColor(14, 14, 18));
    for (int i = 0; i < 9; ++i)
        m.g.drawRect(QRectF(B.left() + i * slat, B.top(), (1 - p) * slat + 0.5, B.height()));
}

void neon(Mark &m)
{
    // Until 1.2 the level is drawn anew 14 times per unit of t, either full or 0.15; after that
    // the light stays on.
    const double level = m.t < 1.2 ? (hash01(std::floor(14 * m.t)) > 0.45 ? 1 : 0.15) : 1;
    const QColor halo = fadeColour(m.c.colour.lighter(130), 0.15 * level);
    m.g.setBrush(Qt::NoBrush);
    for (double width : {24.0, 16.0, 8.0}) {
        m.g.setPen(roundPen(halo, width * m.s));
        m.g.drawPath(m.outline);
    }
    m.g.setPen(squarePen(fadeColour(kWhite, level), 2.5 * m.s));
    m.g.drawPath(m.outline);
    m.taglineAlpha *= level;
}

void burstIntoParticles(Mark &m)
{
    const double b = m.c.length - 1.6;
    if (m.t < b) {
        fillMark(m, fadeColour(m.c.colour, smooth(m.t / 0.6)));
        return;
    }
    const double cell = std::max(6 * m.s, 3.0);
    const QPolygonF points = textPoints(m.text, m.font, QSize(int(m.w), int(m.h)), cell);
    const double radius = 2.6 * m.s;
    m.g.setPen(Qt::NoPen);
    for (int i = 0; i < points.size(); ++i) {
        // Each particle's own time since release, after a delay of up to 0.3. It is held at 0
        // until then, so waiting particles still trace the letters.
        const double u = std::max(m.t - b - hash01(i) * 0.3, 0.0);
        const double theta = hash01(3.3 * i) * 2 * M_PI;
        const double v = (hash01(7.1 * i) * 450 + 150) * m.s;
        const QPointF at(points.at(i).x() + std::cos(theta) * v * u,
                         points.at(i).y() + std::sin(theta) * v * u + 120 * m.s * u * u);
        m.g.setBrush(fadeColour(i % 4 == 0 ? kWhite : m.c.colour, 1 - 0.8 * u));
        m.g.drawEllipse(at, radius, radius);
    }
    m.taglineAlpha *= clamp01(1 - 2 * (m.t - b));
}

} // namespace

void drawLogo(Ctx &c, int look)
{
    // Each look runs before tagline, since it may have changed taglineAlpha.
    Mark m = markOf(c);
    switch (look) {
    case 0:
        lightSweep(m);
        break;
    case 1:
        circleReveal(m);
        break;
    case 2:
        outlineDraw(m);
        break;
    case 3:
        glitchReveal(m);
        break;
    case 4:
        lettersBounceIn(m);
        break;
    default:
        splitHalves(m);
        break;
    }
    tagline(m);
}

void drawLogoMore(Ctx &c, int look)
{
    Mark m = markOf(c);
    using Look = void (*)(Mark &);
    static const Look looks[] = {cleanFade,    wipe,   lettersCloseIn, ringDraw,    glow,    pixelAssemble, pulseRing,
                                 riseFromLine, turnIn, coinFlip,       brushStroke, shutter, neon};
    // Look 6 is the first entry and 18 the last; a number outside that range gets the burst.
    const int i = look - 6;
    (i >= 0 && i < int(std::size(looks)) ? looks[i] : burstIntoParticles)(m);
    tagline(m);
}

} // namespace editor
