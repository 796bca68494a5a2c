/*
 * Paints animated overlays for a video frame: borders, panels, bars, glows and captions. Two entry
 * points wrap the context in a Look, which holds size, time, colour and the opening ease, and
 * switch on a number to pick one painter. The second also fills in title, body and accent, which
 * its painters read. Painters work out positions from the time rather than from the frame before,
 * mostly as fractions of the frame's width and height. Pen and brush carry over from one drawing
 * step to the next, so the order of steps inside a painter matters.
 */
#include "editor/graphics/motion/ctx.h"
#include "editor/graphics/motion/infographicpieces.h"
#include "editor/graphics/motion/motiongeometry.h"
#include "editor/graphics/motion/motionpainters.h"
#include "editor/graphics/motion/motionroutines.h"
#include "editor/graphics/motion/motiontext.h"
#include "common/onepassfill.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace editor {

namespace {

QColor white(double alpha)
{
    return fadeColour(Qt::white, alpha);
}

// The square cap runs half the pen's width past each end, so two lines that start at the same
// point, as the corner brackets do, close into a full corner without a notch.
QPen squarePen(const QColor &colour, double width)
{
    return QPen(QBrush(colour), width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

double advance(const QString &text, const QFont &font)
{
    return QFontMetricsF(font).horizontalAdvance(text);
}

// Text set in a box the way QPainter::drawText sets it (line breaks kept,
// wrapped at spaces with Qt::TextWordWrap), filled as outlines so that every
// thread draws the same pixels. Lines outside the frame's rows are skipped.
void frameText(QPainter &p, const QRectF &box, int flags, const QString &text, const QFont &font, const QColor &colour,
               double frameHeight)
{
    if (text.isEmpty())
        return;
    QStringList lines;
    for (const QString &paragraph : text.split(QLatin1Char('\n'))) {
        if (flags & Qt::TextWordWrap) {
            const QStringList wrapped = wrapWords(paragraph, font, box.width());
            // A paragraph that wraps to nothing still takes one blank line, so the text below it
            // keeps its place.
            lines.append(wrapped.isEmpty() ? QStringList{QString()} : wrapped);
        } else {
            lines.append(paragraph);
        }
    }
    const QFontMetricsF m(font);
    const double step = m.lineSpacing();
    // The last line has no leading after it, so it is taken off once; otherwise bottom-aligned and
    // centred text would sit slightly high. Text taller than the box is not cut: it runs out at
    // the top with AlignBottom, at the bottom with AlignTop and at both ends with AlignVCenter.
    const double block = double(lines.size()) * step - m.leading();
    double top = box.top();
    if (flags & Qt::AlignBottom)
        top = box.bottom() - block;
    else if (flags & Qt::AlignVCenter)
        top = box.center().y() - block / 2;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const double lineTop = top + double(i) * step;
        if (lineTop > frameHeight || lineTop + step < 0)
            continue;
        const QString &line = lines.at(i);
        const double a = m.horizontalAdvance(line);
        double x = box.left();
        if (flags & Qt::AlignRight)
            x = box.right() - a;
        else if (flags & Qt::AlignHCenter)
            x = box.center().x() - a / 2;
        baselineText(p, line, font, QPointF(x, lineTop + m.ascent()), colour);
    }
}

// x rounded half away from zero, as std::lround rounds it, without the call.
int roundedHalfAway(double x)
{
    if (!(x >= 0 && x < 2e9))
        return int(std::lround(x));
    const int r = int(x);
    return x - r >= 0.5 ? r + 1 : r; // x - r is exact
}

// The area filled with a two-stop linear gradient worked out pixel by pixel:
// Qt's raster fetch of a gradient that changes along a row rounds its last bit
// differently from thread to thread. Only the pixels that can land on the
// device are worked out, in a buffer kept for the thread's next frame.
void fillRamp(QPainter &p, const QPainterPath &area, QPointF from, QPointF to, const QColor &start, const QColor &end)
{
    const QRect box = area.boundingRect().toAlignedRect();
    if (box.isEmpty())
        return;
    // Cutting down to the device works only while painter and device pixels line up, that is for a
    // shift by whole pixels. With a shift of 10 the device's left column is x = -10 in painter
    // coordinates, hence the minus signs. Under scaling, rotation or a fractional shift the whole
    // box is worked out.
    QRect shown = box;
    const QTransform m = p.deviceTransform();
    if (p.device() && m.type() <= QTransform::TxTranslate && m.dx() == std::round(m.dx())
        && m.dy() == std::round(m.dy()))
        shown &= QRect(QPoint(-int(m.dx()), -int(m.dy())), QSize(p.device()->width(), p.device()->height()));
    if (shown.isEmpty())
        return;
    thread_local QImage ramp;
    // The buffer only grows, each side on its own: 800 x 100 followed by a need for 300 x 500
    // gives 800 x 500. It may therefore be larger than this fill and hold old or unset pixels
    // beyond it, which is why the draw below names its source rectangle.
    if (ramp.width() < shown.width() || ramp.height() < shown.height())
        ramp = QImage(std::max(ramp.width(), shown.width()), std::max(ramp.height(), shown.height()),
                      QImage::Format_ARGB32_Premultiplied);
    if (ramp.isNull())
        return;
    const QPointF d = to - from;
    // The floor avoids dividing by zero when both points coincide; d is then zero too, so f is 0
    // and the area takes the start colour.
    const double length2 = std::max(d.x() * d.x() + d.y() * d.y(), 1e-12);
    const double r0 = start.redF(), g0 = start.greenF(), b0 = start.blueF(), a0 = start.alphaF();
    const double dr = end.redF() - r0, dg = end.greenF() - g0, db = end.blueF() - b0, da = end.alphaF() - a0;
    // A channel that does not change is the same number everywhere (f is
    // finite, so dv * f is 0); neighbours mostly share their colour.
    const auto channel = [](double v0, double dv, double f) { return roundedHalfAway(255 * (v0 + dv * f)); };
    // Real channel values are 0 to 255, so -1 can stand for "changes along the ramp, work it out
    // for each pixel".
    const int fixedR = dr == 0 ? channel(r0, 0, 0) : -1, fixedG = dg == 0 ? channel(g0, 0, 0) : -1;
    const int fixedB = db == 0 ? channel(b0, 0, 0) : -1, fixedA = da == 0 ? channel(a0, 0, 0) : -1;
    // The two start as a matching pair, so a first pixel that is fully transparent black also
    // finds its right premultiplied value.
    QRgb last = 0, lastPremultiplied = qPremultiply(0);
    for (int y = shown.top(); y <= shown.bottom(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(ramp.scanLine(y - shown.top()));
        const double py = y + 0.5 - from.y();
        for (int x = shown.left(); x <= shown.right(); ++x) {
            // The pixel's centre is projected onto the line between the two points, and clamping
            // holds the end colours beyond them. From (0, 0) to (100, 0), pixel x = 24 gives 24.5
            // * 100 / 10000 = 0.245.
            const double f = clamp01(((x + 0.5 - from.x()) * d.x() + py * d.y()) / length2);
            const QRgb colour =
                qRgba(fixedR >= 0 ? fixedR : channel(r0, dr, f), fixedG >= 0 ? fixedG : channel(g0, dg, f),
                      fixedB >= 0 ? fixedB : channel(b0, db, f), fixedA >= 0 ? fixedA : channel(a0, da, f));
            if (colour != last) {
                last = colour;
                lastPremultiplied = qPremultiply(colour);
            }
            line[x - shown.left()] = lastPremultiplied;
        }
    }
    p.save();
    // The path cuts the rectangular image to shape. Intersecting keeps a clip the caller has
    // already set, and the save and restore around it stop this one from reaching later drawing.
    p.setClipPath(area, Qt::IntersectClip);
    p.drawImage(QPointF(shown.topLeft()), ramp, QRectF(0, 0, shown.width(), shown.height()));
    p.restore();
}

// What a painter needs for one frame. It holds references to the context and its painter, so it
// must not outlive them, and the painter pointer must not be null. The opening ease gets an
// argument of 1 at t = 0.8.
struct Look
{
    explicit Look(Ctx &ctx)
        : c(ctx),
          p(*ctx.painter),
          t(ctx.t),
          w(ctx.width),
          h(ctx.height),
          s(ctx.scale),
          cx(ctx.cx()),
          cy(ctx.cy()),
          colour(ctx.colour),
          intro(easeOutCubic(ctx.t / 0.8))
    {
    }

    Ctx &c;
    QPainter &p;
    double t, w, h, s, cx, cy;
    QColor colour;
    double intro;
    // These stay empty, and the accent invalid, until drawCompositingMore sets them. Painters run
    // from drawCompositing must use first() and the context's lines instead.
    QColor accent;
    QString title, body;

    void text(const QRectF &box, int flags, const QString &words, const QFont &font, const QColor &ink) const
    {
        frameText(p, box, flags, words, font, ink, h);
    }
    // Leaves the pen off and the brush set to this fill. Code that draws an outline afterwards has
    // to set its own pen, while shapes without one may rely on the pen still being off.
    void rect(const QRectF &box, const QBrush &brush) const
    {
        p.setPen(Qt::NoPen);
        p.setBrush(brush);
        p.drawRect(box);
    }
    void polygon(const QPolygonF &points, const QBrush &brush) const
    {
        p.setPen(Qt::NoPen);
        p.setBrush(brush);
        p.drawPolygon(points);
    }
    QString first() const { return c.line(0, QString()); }
};

// -- drawCompositing ------------------------------------------------------

void animatedFrame(Look &k)
{
    QPainter &p = k.p;
    const QRectF r(0.05 * k.w, 0.05 * k.h, 0.9 * k.w, 0.9 * k.h);
    QPainterPath outline;
    outline.addRect(r);
    strokeAlong(p, outline, white(0.9), 3 * k.s, k.intro);
    // The squares sit centred on the corners and start growing at 0.6, reaching their full 0.025
    // of the height at 1.0.
    const double side = easeOutBack((k.t - 0.6) / 0.4) * 0.025 * k.h;
    p.setPen(Qt::NoPen);
    p.setBrush(k.colour);
    for (const QPointF &corner : {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight()})
        p.drawRect(QRectF(corner.x() - side / 2, corner.y() - side / 2, side, side));
    const QString tag = k.first();
    if (tag.isEmpty())
        return;
    const QFont f = k.c.typeFont(0.035 * k.h, true);
    const double a = advance(tag, f);
    const double g = easeOutCubic((k.t - 0.7) / 0.5);
    const QRectF box(r.left() + 0.03 * k.w, r.bottom() - 0.1 * k.h, g * (a + 0.03 * k.w), 0.06 * k.h);
    k.rect(box, k.colour);
    p.save();
    p.setClipRect(box, Qt::IntersectClip);
    // The text is centred on the tag's final width, not on the growing box, so it stands still
    // while the clip uncovers it from the left. At g = 0.5 the left half of the tag shows.
    fillText(p, tag, f, QPointF(box.left() + (a + 0.03 * k.w) / 2, box.center().y()), Qt::white);
    p.restore();
}

void sidePanel(Look &k)
{
    // Three layers slide in from the left, each 0.1 later than the one before. Each is also 0.02
    // of the width narrower and painted on top, so at rest they end at 0.36, 0.34 and 0.32 and the
    // lower ones show as thin strips on the right.
    for (int i = 0; i < 3; ++i) {
        const double e = easeOutCubic((k.t - 0.1 * i) / 0.7);
        const QColor fill = i == 0 ? fadeColour(Qt::black, 0.6) : i == 1 ? shadeColour(k.colour, 0.7) : k.colour;
        k.rect(QRectF(-0.4 * k.w * (1 - e), 0, (0.36 - 0.02 * i) * k.w, k.h), fill);
    }
    const QColor ink = white(smoothStep(0.6, 1.0, k.t));
    k.p.setPen(ink);
    // The heading is aligned to the bottom of its box and the rest to the top of the next one, so
    // extra wrapped lines grow away from the gap between 0.5 and 0.52 of the height.
    k.text(QRectF(0.03 * k.w, 0.3 * k.h, 0.28 * k.w, 0.2 * k.h), Qt::AlignLeft | Qt::AlignBottom | Qt::TextWordWrap,
           k.first(), k.c.typeFont(0.06 * k.h, true), ink);
    k.text(QRectF(0.03 * k.w, 0.52 * k.h, 0.28 * k.w, 0.3 * k.h), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
           k.c.lines.mid(1).join(QLatin1Char('\n')), k.c.typeFont(0.03 * k.h, false), ink);
}

void glassPanel(Look &k)
{
    QPainter &p = k.p;
    // The top edge travels from the frame's bottom up to 0.62 of its height. At a height of 1000
    // it goes from 1000 to 620 and the panel's lower edge comes to rest at 900.
    const QRectF panel(0.08 * k.w, k.h + (0.62 * k.h - k.h) * k.intro, 0.84 * k.w, 0.28 * k.h);
    QPainterPath glass;
    glass.addRoundedRect(panel, 0.025 * k.h, 0.025 * k.h);
    fillRamp(p, glass, panel.topLeft(), panel.bottomRight(), white(0.28), white(0.08));
    p.setPen(squarePen(white(0.45), 1.5 * k.s));
    p.setBrush(Qt::NoBrush);
    p.drawPath(glass);
    p.setPen(Qt::NoPen);
    p.setBrush(k.colour);
    p.drawRoundedRect(QRectF(panel.left() + 0.02 * k.w, panel.top() + 0.04 * k.h, 0.008 * k.w,
                             panel.height() - 0.08 * k.h),
                      3, 3);
    p.setPen(Qt::white);
    k.text(QRectF(panel.left() + 0.045 * k.w, panel.top() + 0.03 * k.h, 0.9 * panel.width(), 0.09 * k.h),
           Qt::AlignLeft | Qt::AlignVCenter, k.first(), k.c.typeFont(0.055 * k.h, true), Qt::white);
    p.setPen(white(0.85));
    k.text(QRectF(panel.left() + 0.045 * k.w, panel.top() + 0.13 * k.h, 0.9 * panel.width(), 0.12 * k.h),
           Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, k.c.lines.mid(1).join(QLatin1Char(' ')),
           k.c.typeFont(0.032 * k.h, false), white(0.85));
}

void circleWindow(Look &k)
{
    QPainter &p = k.p;
    const double open = easeInOutCubic(k.t);
    // Closing begins one second before the clip ends. In a clip shorter than two seconds it
    // overlaps the opening, and multiplying the two keeps the radius continuous instead of
    // switching between them.
    const double close = easeInOutCubic(k.t - (k.c.length - 1));
    // The diagonal part is the smallest radius, so the window never shuts fully. At 1920 x 1080 it
    // is about 176, and fully open the radius is about 630, more than half the height; that is why
    // the caption below is held at 0.93 of the height.
    const double r = 0.08 * std::hypot(k.w, k.h) + 0.42 * k.h * open * (1 - close);
    QPainterPath frame;
    frame.addRect(QRectF(0, 0, k.w, k.h));
    QPainterPath window;
    window.addEllipse(QPointF(k.cx, k.cy), r, r);
    p.setPen(Qt::NoPen);
    p.setBrush(fadeColour(QColor(8, 8, 12), 0.9));
    p.drawPath(frame.subtracted(window));
    p.setPen(squarePen(k.colour, 6 * k.s));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(k.cx, k.cy), r, r);
    fillText(p, k.first(), k.c.typeFont(0.05 * k.h, true), QPointF(k.cx, std::min(k.cy + r + 0.07 * k.h, 0.93 * k.h)),
             Qt::white);
}

void hudOverlay(Look &k)
{
    QPainter &p = k.p;
    const double w = k.w, h = k.h;
    p.setPen(squarePen(fadeColour(k.colour, 0.9), 3 * k.s));
    p.setBrush(Qt::NoBrush);
    const double b = 0.07 * w * k.intro;
    // Each entry has a corner and the signs that point its two arms into the frame.
    const struct
    {
        QPointF at;
        double dx, dy;
    } corners[] = {{{0.06 * w, 0.06 * h}, 1, 1},
                   {{0.94 * w, 0.06 * h}, -1, 1},
                   {{0.94 * w, 0.94 * h}, -1, -1},
                   {{0.06 * w, 0.94 * h}, 1, -1}};
    for (const auto &corner : corners) {
        p.drawLine(corner.at, corner.at + QPointF(corner.dx * b, 0));
        p.drawLine(corner.at, corner.at + QPointF(0, corner.dy * b));
    }
    const double m = 0.09 * h * k.intro;
    const QRectF ring(k.cx - m, k.cy - m, 2 * m, 2 * m);
    for (int i = 0; i < 4; ++i)
        p.drawArc(ring, int((60 * k.t + 90 * i) * 16), 800);
    p.drawLine(QPointF(k.cx - 1.6 * m, k.cy), QPointF(k.cx - 0.4 * m, k.cy));
    p.drawLine(QPointF(k.cx + 0.4 * m, k.cy), QPointF(k.cx + 1.6 * m, k.cy));

    const double u = std::fmod(0.35 * k.t, 1.0);
    // The gradient is brightest at its lower edge, which leads as the band moves down. One pass
    // takes 1 / 0.35, about 2.9 seconds.
    QLinearGradient scan(QPointF(0, u * h - 0.05 * h), QPointF(0, u * h));
    scan.setColorAt(0, fadeColour(k.colour, 0));
    scan.setColorAt(1, fadeColour(k.colour, 0.35));
    p.fillRect(QRectF(0, u * h - 0.05 * h, w, 0.05 * h), scan);

    const QColor data = fadeColour(k.colour, 0.95);
    p.setPen(data);
    const QFont f = k.c.typeFont(0.024 * h, false);
    for (int i = 0; i < 3; ++i) {
        const QString line = k.c.line(i, QString());
        // Types 24 characters a second, each line starting 0.3 after the one above. At t = 1.0 the
        // second line has 0.3 * 24 = 7.2, so 7 characters show. The count is capped at the line's
        // length before it is converted to an integer.
        const double typed = (k.t - 0.4 - 0.3 * i) * 24;
        if (typed >= 1)
            baselineText(p, line.left(qsizetype(std::min<double>(typed, double(line.size())))), f,
                         QPointF(0.07 * w, (0.16 + 0.04 * i) * h), data);
    }
    if (std::fmod(k.t, 1.0) < 0.6) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(230, 40, 40));
        p.drawEllipse(QPointF(0.87 * w, 0.11 * h), 9 * k.s, 9 * k.s);
        p.setPen(Qt::white);
        baselineText(p, QStringLiteral("REC"), f, QPointF(0.88 * w, 0.12 * h), Qt::white);
    }
}

void stripesAndTitle(Look &k)
{
    QPainter &p = k.p;
    const double w = k.w, h = k.h;
    p.setPen(Qt::NoPen);
    const double a = clamp01(0.22 * k.intro);
    for (int i = 0; i < 8; ++i) {
        // The wrap at 1.76 widths is eight times the 0.22 spacing, so stripes stay evenly spread
        // as they come round. The jump is out of sight: at x = -0.4 widths the right edge is at
        // -0.32, and at 1.36 the lower left corner is at 1.06. Changing the count, spacing or
        // slant means working these out again.
        const double x = std::fmod(0.22 * i * w + 0.08 * k.t * w, 1.76 * w) - 0.4 * w;
        p.setBrush(fadeColour(i % 2 == 1 ? k.colour : vividHue(k.colour, 160), a));
        drawPolygonOnePass(p,
                           QPolygonF({QPointF(x, 0), QPointF(x + 0.08 * w, 0), QPointF(x - 0.22 * w, h),
                                      QPointF(x - 0.3 * w, h)}),
                           Qt::OddEvenFill);
    }
    const QString title = k.first();
    if (title.isEmpty())
        return;
    const QFont f = k.c.typeFont(0.07 * h, true);
    // The title is measured first so that the bar ends 0.025 of the width beyond it on each side.
    // It opens from the centre between 0.3 and 0.9, and the title fades in over the second half of
    // that.
    const double bar = easeOutCubic((k.t - 0.3) / 0.6) * (advance(title, f) + 0.05 * w);
    k.rect(QRectF(k.cx - bar / 2, k.cy - 0.06 * h, bar, 0.12 * h), k.colour);
    fillText(p, title, f, QPointF(k.cx, k.cy), white(smoothStep(0.6, 0.9, k.t)));
}

// -- drawCompositingMore --------------------------------------------------

void lowerThirdBar(Look &k)
{
    const double w = k.w, h = k.h;
    // Three staggered moves, each 0.6 long; the last one ends at 1.05.
    const double a1 = easeOutCubic(k.t / 0.6);
    const double a2 = easeOutCubic((k.t - 0.25) / 0.6);
    const double a3 = easeOutCubic((k.t - 0.45) / 0.6);
    k.rect(QRectF(0.06 * w, 0.74 * h, 0.012 * w, 0.13 * h * a1), k.colour);
    k.rect(QRectF(0.072 * w, 0.74 * h, 0.45 * w * a2, 0.08 * h), fadeColour(QColor(14, 14, 18), 0.88));
    k.rect(QRectF(0.072 * w, 0.82 * h, 0.32 * w * a3, 0.05 * h), fadeColour(k.colour, 0.9));
    k.p.save();
    // The text stays put while this clip widens with the upper bar and uncovers it. Its height of
    // 0.13 takes in both rows, 0.08 and 0.05.
    k.p.setClipRect(QRectF(0.072 * w, 0.74 * h, 0.45 * w * a2, 0.13 * h), Qt::IntersectClip);
    k.p.setPen(Qt::white);
    k.text(QRectF(0.09 * w, 0.74 * h, 0.43 * w, 0.08 * h), Qt::AlignLeft | Qt::AlignVCenter, k.title,
           k.c.typeFont(0.045 * h, true), Qt::white);
    k.text(QRectF(0.09 * w, 0.82 * h, 0.3 * w, 0.05 * h), Qt::AlignLeft | Qt::AlignVCenter, k.body,
           k.c.typeFont(0.028 * h, false), Qt::white);
    k.p.restore();
}

void vignetteTitle(Look &k)
{
    // The middle stays clear out to 0.45 of the radius. A frame corner is half a diagonal from the
    // middle, 0.5 / 0.6 = 0.83 of the radius, so it gets only about 70 per cent of the full
    // darkness.
    QRadialGradient shade(QPointF(k.cx, k.cy), 0.6 * std::hypot(k.w, k.h));
    shade.setColorAt(0.45, fadeColour(Qt::black, 0));
    shade.setColorAt(1, fadeColour(Qt::black, clamp01(0.85 * k.intro)));
    k.p.fillRect(QRectF(0, 0, k.w, k.h), shade);
    fillText(k.p, k.title, k.c.typeFont(0.09 * k.h, true), QPointF(k.cx, k.cy), white(smoothStep(0.4, 1.0, k.t)));
    fillText(k.p, k.body, k.c.typeFont(0.035 * k.h, false), QPointF(k.cx, k.cy + 0.09 * k.h),
             fadeColour(k.colour, smoothStep(0.8, 1.3, k.t)));
}

void splitPanel(Look &k)
{
    const double w = k.w, h = k.h;
    const double pw = 0.45 * w * easeInOutCubic(k.t / 0.8);
    k.rect(QRectF(0, 0, pw, h), fadeColour(k.colour, 0.92));
    // The divider straddles the panel's edge, so it has to be drawn before the clip is set, which
    // would cut off its right half.
    k.rect(QRectF(pw - 2 * k.s, 0, 4 * k.s, h), Qt::white);
    k.p.save();
    k.p.setClipRect(QRectF(0, 0, pw, h), Qt::IntersectClip);
    k.p.setPen(Qt::white);
    // The text wraps to a fixed column rather than to the growing panel, so its line breaks do not
    // shift while the clip opens.
    k.text(QRectF(0.04 * w, 0.3 * h, 0.38 * w, 0.2 * h), Qt::AlignLeft | Qt::AlignBottom | Qt::TextWordWrap, k.title,
           k.c.typeFont(0.065 * h, true), Qt::white);
    k.text(QRectF(0.04 * w, 0.53 * h, 0.38 * w, 0.3 * h), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, k.body,
           k.c.typeFont(0.03 * h, false), Qt::white);
    k.p.restore();
}

void letterbox(Look &k)
{
    const double bar = 0.12 * k.h * easeInOutCubic(k.t / 0.8);
    k.rect(QRectF(0, 0, k.w, bar), Qt::black);
    k.rect(QRectF(0, k.h - bar, k.w, bar), Qt::black);
    // The captions start to fade in at 0.8, when the ease that grows the bars has been given its
    // full argument of 1.
    const QColor ink = white(smoothStep(0.8, 1.3, k.t));
    k.p.setPen(ink);
    const QFont f = k.c.typeFont(0.03 * k.h, false);
    const QRectF box(0.05 * k.w, k.h - bar, 0.9 * k.w, bar);
    k.text(box, Qt::AlignLeft | Qt::AlignVCenter, k.title, f, ink);
    k.text(box, Qt::AlignRight | Qt::AlignVCenter, k.body, f, ink);
}

void pictureFrame(Look &k)
{
    QPainter &p = k.p;
    const double w = k.w, h = k.h;
    const double spring = easeOutBack(k.t / 0.8);
    const QRectF frame(0.6 * w, h + (0.56 * h - h) * spring, 0.34 * w, 0.34 * h);
    p.setBrush(Qt::NoBrush);
    // The glow's strength swings between 0.10 and 0.60, about once every 1.6 seconds. It is drawn
    // wide and first, so the thin white outline lies on top of it.
    p.setPen(squarePen(fadeColour(k.colour, 0.35 + 0.25 * std::sin(4 * k.t)), 14 * k.s));
    p.drawRoundedRect(frame, 0.02 * h, 0.02 * h);
    p.setPen(squarePen(Qt::white, 4 * k.s));
    p.drawRoundedRect(frame, 0.02 * h, 0.02 * h);
    if (k.title.isEmpty())
        return;
    const QFont f = k.c.typeFont(0.03 * h, true);
    // Starting half its own height above the frame's top edge centres the tag on that edge.
    const QRectF tag(frame.left() + 0.015 * w, frame.top() - 0.025 * h, advance(k.title, f) + 0.03 * w, 0.05 * h);
    p.setPen(Qt::NoPen);
    p.setBrush(k.colour);
    p.drawRoundedRect(tag, 0.01 * h, 0.01 * h);
    fillText(p, k.title, f, tag.center(), Qt::white);
}

void lightLeaks(Look &k)
{
    QPainter &p = k.p;
    p.save();
    // Overlapping glows add up and brighten instead of covering each other. The restore after the
    // loop brings back the earlier mode, so that the title is not added to the picture as light
    // too.
    p.setCompositionMode(QPainter::CompositionMode_Plus);
    p.setPen(Qt::NoPen);
    const double a = clamp01(0.55 * k.intro);
    for (int j = 0; j < 4; ++j) {
        // Each glow has its own speeds and phase, so they drift apart. The centres range from -0.1
        // to 1.1 of the width and over the full height.
        const QPointF centre((0.5 + 0.6 * std::sin((0.2 + 0.07 * j) * k.t + 2 * j)) * k.w,
                             (0.5 + 0.5 * std::cos((0.15 + 0.05 * j) * k.t + j)) * k.h);
        const double r = (0.4 + 0.2 * j) * k.h;
        const QColor glow = j % 2 == 0 ? QColor(255, 120, 60) : vividHue(k.colour, 20);
        QRadialGradient g(centre, r);
        g.setColorAt(0, fadeColour(glow, a));
        g.setColorAt(1, fadeColour(glow, 0));
        p.setBrush(g);
        p.drawEllipse(centre, r, r);
    }
    p.restore();
    fillText(p, k.title, k.c.typeFont(0.08 * k.h, true), QPointF(k.cx, k.cy), white(smoothStep(0.6, 1.1, k.t)));
}

void filmStrip(Look &k)
{
    QPainter &p = k.p;
    const double w = k.w, h = k.h;
    const double sw = 0.07 * w * k.intro;
    const QColor strip = fadeColour(QColor(12, 12, 14), 0.95);
    k.rect(QRectF(0, 0, sw, h), strip);
    k.rect(QRectF(w - sw, 0, sw, h), strip);
    // Only the brush is set: the pen is still off from the strips drawn by rect above, and without
    // that the holes would get an outline.
    p.setBrush(white(0.85));
    const QSizeF hole(0.4 * sw, 0.06 * h);
    const double pitch = 1.8 * 0.06 * h;
    // Starts up to one pitch above the frame, so there is no gap at the top while the holes move
    // down. A hole is 0.06 of the height and the pitch 0.108, so at the moment of wrapping the
    // first hole is wholly out of sight.
    for (double y = std::fmod(0.5 * k.t * h, pitch) - pitch; y < h; y += pitch) {
        p.drawRoundedRect(QRectF(QPointF(0.3 * sw, y), hole), 3, 3);
        p.drawRoundedRect(QRectF(QPointF(w - 0.7 * sw, y), hole), 3, 3);
    }
    const QColor ink = fadeColour(k.colour, 0.9);
    p.setPen(ink);
    baselineText(p, k.title, k.c.typeFont(0.022 * h, false), QPointF(sw + 0.01 * w, h - 0.03 * h), ink);
}

void gridLines(Look &k)
{
    QPainter &p = k.p;
    const double w = k.w, h = k.h;
    p.setBrush(Qt::NoBrush);
    p.setPen(squarePen(white(0.5), 1.5 * k.s));
    for (int i = 1; i <= 2; ++i) {
        // Lines grow from the top and left edges, the first pair starting at 0.15 and the second
        // at 0.3.
        const double e = easeOutCubic((k.t - 0.15 * i) / 0.6);
        p.drawLine(QPointF(i * w / 3, 0), QPointF(i * w / 3, e * h));
        p.drawLine(QPointF(0, i * h / 3), QPointF(e * w, i * h / 3));
    }
    p.setPen(squarePen(k.colour, 3 * k.s));
    const double u = easeOutBack((k.t - 0.6) / 0.4) * 0.04 * h;
    p.drawLine(QPointF(k.cx - u, k.cy), QPointF(k.cx + u, k.cy));
    p.drawLine(QPointF(k.cx, k.cy - u), QPointF(k.cx, k.cy + u));
    p.setPen(white(0.8));
    baselineText(p, k.title, k.c.typeFont(0.022 * h, false), QPointF(0.02 * w, 0.05 * h), white(0.8));
}

void focusBrackets(Look &k)
{
    QPainter &p = k.p;
    const double w = k.w, h = k.h;
    const double v = easeOutCubic(k.t / 0.8);
    // The box starts at 1.6 times its final size and tightens to 1, while the bracket arms keep a
    // fixed length.
    const double grow = 1.6 - 0.6 * v;
    const double bw = grow * 0.22 * w, bh = grow * 0.26 * h;
    const QPointF centre(k.cx + 0.15 * w * std::sin(0.8 * k.t), k.cy + 0.1 * h * std::cos(0.6 * k.t));
    const QRectF box(centre.x() - bw / 2, centre.y() - bh / 2, bw, bh);
    p.setBrush(Qt::NoBrush);
    p.setPen(squarePen(k.colour, 4 * k.s));
    const double arm = 0.03 * w;
    const struct
    {
        QPointF at;
        double dx, dy;
    } corners[] = {{box.topLeft(), 1, 1},
                   {box.topRight(), -1, 1},
                   {box.bottomRight(), -1, -1},
                   {box.bottomLeft(), 1, -1}};
    for (const auto &corner : corners) {
        p.drawLine(corner.at, corner.at + QPointF(corner.dx * arm, 0));
        p.drawLine(corner.at, corner.at + QPointF(0, corner.dy * arm));
    }
    if (k.title.isEmpty())
        return;
    const QFont f = k.c.typeFont(0.025 * h, true);
    const double a = advance(k.title, f) + 0.02 * w;
    k.rect(QRectF(box.left(), box.bottom() + 0.01 * h, smoothStep(0.6, 1.0, k.t) * a, 0.04 * h), k.colour);
    // The label is placed for the plate's full width and is not clipped, so it waits until the
    // plate has finished growing at 1.0; earlier it would stick out past the plate.
    if (k.t > 1)
        fillText(p, k.title, f, QPointF(box.left() + a / 2, box.bottom() + 0.03 * h), Qt::white);
}

void diagonalPanel(Look &k)
{
    const double w = k.w, h = k.h;
    // The panel's lower left corner is 0.2 of the width further left than x0, so starting at 1.3
    // puts it at 1.1, still outside the frame. At rest the slanted edge runs from 0.55 at the top
    // to 0.35 at the bottom, left of the text at 0.6.
    const double x0 = 1.3 * w + (0.55 * w - 1.3 * w) * easeOutCubic(k.t / 0.7);
    k.polygon(QPolygonF({QPointF(x0, 0), QPointF(1.3 * w, 0), QPointF(1.3 * w, h), QPointF(x0 - 0.2 * w, h)}),
              fadeColour(k.colour, 0.92));
    k.polygon(QPolygonF(
                  {QPointF(x0 - 0.015 * w, 0), QPointF(x0, 0), QPointF(x0 - 0.2 * w, h), QPointF(x0 - 0.215 * w, h)}),
              Qt::white);
    const QColor ink = white(smoothStep(0.6, 1.0, k.t));
    k.p.setPen(ink);
    k.text(QRectF(0.6 * w, 0.32 * h, 0.36 * w, 0.2 * h), Qt::AlignLeft | Qt::AlignBottom | Qt::TextWordWrap, k.title,
           k.c.typeFont(0.06 * h, true), ink);
    k.text(QRectF(0.6 * w, 0.54 * h, 0.36 * w, 0.3 * h), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, k.body,
           k.c.typeFont(0.03 * h, false), ink);
}

void bokeh(Look &k)
{
    constexpr int kDiscs = 26;
    QPainter &p = k.p;
    const double w = k.w, h = k.h;
    p.save();
    p.setCompositionMode(QPainter::CompositionMode_Plus);
    p.setPen(Qt::NoPen);
    const double a0 = clamp01(0.22 * k.intro), a1 = clamp01(0.3 * k.intro);
    for (int i = 0; i < kDiscs; ++i) {
        // Size, speed and place are hashed from the disc's number alone, not from the time, so a
        // disc keeps them from one frame to the next.
        const double r = (0.03 + 0.06 * hash01(3.3 * i)) * h;
        // Wrapping over the width plus the disc's diameter lets it leave fully before it comes
        // back. With a width of 1920 and r = 50, x runs from -50 to 1970.
        const double x = std::fmod((10 + 30 * hash01(i)) * k.t * k.s + hash01(1.1 * i) * w, w + 2 * r) - r;
        const double y = hash01(2.7 * i) * h + 0.02 * h * std::sin(0.8 * k.t + i);
        const QColor disc = i % 3 == 0 ? k.accent : k.colour;
        QRadialGradient g(QPointF(x, y), r);
        g.setColorAt(0, fadeColour(disc, a0));
        // Stronger here than at the centre, which gives the disc a brighter rim before it fades
        // out.
        g.setColorAt(0.85, fadeColour(disc, a1));
        g.setColorAt(1, fadeColour(disc, 0));
        p.setBrush(g);
        p.drawEllipse(QPointF(x, y), r, r);
    }
    p.restore();
    fillText(p, k.title, k.c.typeFont(0.08 * h, true), QPointF(k.cx, k.cy), white(smoothStep(0.6, 1.1, k.t)));
}

void tape(Look &k)
{
    QPainter &p = k.p;
    const double w = k.w, h = k.h;
    const QColor scan = fadeColour(Qt::black, clamp01(0.18 * k.intro));
    // Lines are at least one unit thick so that they do not vanish at small scales. The step of 4
    // * s + 1 is always larger, which leaves a gap: at a scale of 0.25 it is 1 in every 2.
    const double row = std::max(k.s, 1.0);
    for (double y = 0; y < h; y += 4 * k.s + 1)
        p.fillRect(QRectF(0, y, w, row), scan);
    // The band wraps at 1.2 heights, not 1, so it spends the last part of each 4 second pass below
    // the frame.
    p.fillRect(QRectF(0, std::fmod(0.3 * k.t, 1.2) * h, w, 0.03 * h), white(clamp01(0.08 * k.intro)));
    const QColor ink = white(clamp01(0.9 * k.intro));
    p.setPen(ink);
    const QFont f = k.c.typeFont(0.04 * h, true);
    baselineText(p, QStringLiteral("PLAY \u25b6"), f, QPointF(0.06 * w, 0.1 * h), ink);
    baselineText(p, k.title.isEmpty() ? QStringLiteral("JAN. 01 2026") : k.title, f, QPointF(0.06 * w, 0.92 * h), ink);
    // Whole seconds split into minutes and seconds: t = 75.4 shows 00:01:15.
    const qint64 n = qint64(k.t);
    baselineText(p,
                 QStringLiteral("00:%1:%2").arg(n / 60, 2, 10, QLatin1Char('0')).arg(n % 60, 2, 10, QLatin1Char('0')),
                 f, QPointF(0.78 * w, 0.92 * h), ink);
}

void infoBand(Look &k)
{
    QPainter &p = k.p;
    const double w = k.w, h = k.h;
    const QRectF band(0, 0.62 * h, k.intro * w, 0.16 * h);
    k.rect(band, fadeColour(QColor(14, 14, 18), 0.9));
    k.rect(QRectF(0, band.top(), 0.22 * w * k.intro, band.height()), k.colour);
    p.setPen(Qt::white);
    k.text(QRectF(0.01 * w, band.top(), 0.2 * w, band.height()), Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextWordWrap,
           k.title, k.c.typeFont(0.04 * h, true), Qt::white);
    if (k.body.isEmpty())
        return;
    p.save();
    // Keeps the moving text off the coloured title block, which ends at 0.22 of the width.
    p.setClipRect(QRectF(0.23 * w, band.top(), w, band.height()), Qt::IntersectClip);
    const QFont f = k.c.typeFont(0.04 * h, false);
    const double a = advance(k.body, f);
    // The text starts beyond the right edge at 1.03 widths. When the offset wraps, its end has
    // reached 1.03 - 0.9 = 0.13, left of the clip, so the restart is not seen whatever the text's
    // length.
    const double o = std::fmod(std::max(k.t - 0.6, 0.0) * 0.18 * w, a + 0.9 * w);
    baselineText(p, k.body, f, QPointF(1.03 * w - o, band.center().y() + 0.015 * h), Qt::white);
    p.restore();
}

void spotlight(Look &k)
{
    const QPointF centre(k.cx + 0.3 * k.w * std::sin(0.9 * k.t), k.cy + 0.15 * k.h * std::sin(1.3 * k.t));
    QRadialGradient spot(centre, 0.4 * k.h);
    spot.setColorAt(0, fadeColour(Qt::black, 0));
    // Clear out to 0.6 of the radius, 0.24 of the height, then darkening to the edge. Past its
    // last stop the gradient keeps that colour, so the rest of the frame is evenly dark.
    spot.setColorAt(0.6, fadeColour(Qt::black, 0));
    spot.setColorAt(1, fadeColour(Qt::black, clamp01(0.85 * k.intro)));
    k.p.fillRect(QRectF(0, 0, k.w, k.h), spot);
    fillText(k.p, k.title, k.c.typeFont(0.05 * k.h, true), QPointF(k.cx, 0.92 * k.h), white(smoothStep(0.6, 1.1, k.t)));
}

} // namespace

void drawCompositing(Ctx &c, int look)
{
    Look k(c);
    switch (look) {
    case 0:
        animatedFrame(k);
        break;
    case 1:
        sidePanel(k);
        break;
    case 2:
        glassPanel(k);
        break;
    case 3:
        circleWindow(k);
        break;
    case 4:
        hudOverlay(k);
        break;
    default:
        stripesAndTitle(k);
        break;
    }
}

void drawCompositingMore(Ctx &c, int look)
{
    Look k(c);
    k.accent = vividHue(c.colour, 40);
    k.title = c.line(0, QString());
    // Trimming makes a body of blank lines come out empty, which infoBand tests for before it
    // scrolls anything.
    k.body = c.lines.mid(1).join(QLatin1Char(' ')).trimmed();
    c.painter->setPen(Qt::NoPen);
    switch (look) {
    case 6:
        lowerThirdBar(k);
        break;
    case 7:
        vignetteTitle(k);
        break;
    case 8:
        splitPanel(k);
        break;
    case 9:
        letterbox(k);
        break;
    case 10:
        pictureFrame(k);
        break;
    case 11:
        lightLeaks(k);
        break;
    case 12:
        filmStrip(k);
        break;
    case 13:
        gridLines(k);
        break;
    case 14:
        focusBrackets(k);
        break;
    case 15:
        diagonalPanel(k);
        break;
    case 16:
        bokeh(k);
        break;
    case 17:
        tape(k);
        break;
    case 18:
        infoBand(k);
        break;
    // Numbers without a case above, including 0 to 5, end up here.
    default:
        spotlight(k);
        break;
    }
}

} // namespace editor
