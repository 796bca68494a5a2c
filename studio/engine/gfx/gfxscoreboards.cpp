/*
 * Draws the scoreboard graphic in one of seven designs, which paintScoreboard picks from a table
 * by design number. A design first measures its team names and score, adds the pieces up to a
 * board width and passes that rectangle to enterScoreboard, which has to move the painter before
 * anything is drawn so that plates and texts travel together. Plates come next and texts last,
 * since later drawing covers earlier drawing. Sizes are fractions of the picture height, while the
 * left margin and the caps on name width are fractions of its width. Transform, clip, opacity, pen
 * and brush may be left changed on the shared painter.
 */
#include "studio/engine/gfx/easing.h"
#include "studio/engine/gfx/gfxdesignhelpers.h"
#include "studio/engine/gfx/gfxdrawing.h"
#include "studio/engine/gfx/gfxrenderer.h"
#include "studio/engine/gfx/gfxtextmeasure.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

constexpr int kCentred = Qt::AlignCenter;
constexpr int kLeft = Qt::AlignLeft | Qt::AlignVCenter;
constexpr int kRight = Qt::AlignRight | Qt::AlignVCenter;

// The boards drop in from above the picture (styles 0, 1, 3), widen (2) or zoom (4).
void enterScoreboard(const GfxPaintContext &c, const QRectF &rect)
{
    // At p = 0 the board is lifted by its own bottom edge plus 1 % of the height, so it starts
    // wholly out of view: with a bottom at 200 in a picture 1080 high the shift is -210.8 and the
    // lower edge lies at -10.8. At p = 1 the shift is 0. The rectangle must therefore include the
    // lowest part a design draws.
    const double p = c.reveal(0, 450);
    if (c.style == 2)
        c.enterMotion(rect, p, 1, false);
    else if (c.style == 4)
        c.enterMotion(rect, p, 3, false);
    else
        c.painter->translate(0, -(rect.bottom() + 0.01 * c.height) * (1 - p));
}

// Uses fillRect, which neither strokes an outline nor depends on the brush a design has set.
void fill(QPainter &p, const QRectF &r, const QColor &color) { p.fillRect(r, color); }

// Leaves the painter without a pen and with this brush, so a caller that wants an outline
// afterwards has to set its pen again.
void fillPolygon(QPainter &p, std::initializer_list<QPointF> pts, const QBrush &brush)
{
    p.setPen(Qt::NoPen);
    p.setBrush(brush);
    QPolygonF poly;
    for (const QPointF &pt : pts)
        poly << pt;
    p.drawPolygon(poly);
}

// An unpaired score has its text in the home part alone, so the separator is left out with the
// away part.
QString joined(const GfxScorePair &s, const QString &between)
{
    return s.paired ? s.home + between + s.away : s.home;
}

// Two name plates flank the score cells, and a clock tab slides out below the score once the board
// is in.
void paintSlate(const GfxPaintContext &c)
{
    QPainter &p = *c.painter;
    const GfxItem &it = *c.item;
    const double W = c.width, H = c.height, T = c.top, x0 = 0.055 * W;
    const QColor A = it.accent, C2 = it.color2;
    const double a = 0.054 * H;
    const QFont nameFont = gfxFont(0.44 * a, c.style % 2 ? 1 : 0, true);
    const QFont scoreFont = gfxFont(0.6 * a, 4, true);
    const GfxScorePair s = parseGfxScore(it.text3);
    // Both plates take the width of the wider name, which keeps the score in the middle of the
    // board. The cap stops a long name from stretching it; gfxFitted gets the remaining width when
    // the name is drawn.
    const double d =
        std::min(std::max(gfxAdvance(nameFont, it.text2), gfxAdvance(nameFont, it.text1)) + 0.7 * a, 0.13 * W);
    const double o = 0.16 * a;
    // Paired scores get one square cell apiece and are fitted into it. A single text instead sets
    // the width of its one cell, so it is drawn with the unfitted font.
    const double m = s.paired ? a : 0.8 * a + gfxAdvance(scoreFont, s.home);
    const double w = 2 * (d + o) + (s.paired ? 2 * m : m);
    // The plates are only one a high, but the tab below adds 0.56 a. Entering with 1.6 a takes the
    // tab into account too.
    enterScoreboard(c, QRectF(x0, T, w, 1.6 * a));

    fill(p, QRectF(x0, T, w, a), withAlpha(C2, 242));
    fill(p, QRectF(x0, T, o, a), A);
    fill(p, QRectF(x0 + w - o, T, o, a), QColor(235, 235, 235));
    drawTextIn(p, QRectF(x0 + o, T, d, a), kCentred, it.text1, gfxFitted(nameFont, it.text1, d - 0.3 * a), Qt::white);
    drawTextIn(p, QRectF(x0 + w - o - d, T, d, a), kCentred, it.text2, gfxFitted(nameFont, it.text2, d - 0.3 * a),
               Qt::white);

    const double sx = x0 + o + d;
    const QColor ink = gfxTextOn(A);
    if (s.paired) {
        fill(p, QRectF(sx, T, m, a), A);
        fill(p, QRectF(sx + m, T, m, a), mixWithWhite(A, 0.2));
        // A line one unit wide, centred on the seam between the two score cells by the half-unit
        // offset.
        fill(p, QRectF(sx + m - 0.5, T + 0.2 * a, 1, 0.6 * a), withAlpha(ink, 90));
        drawTextIn(p, QRectF(sx, T, m, a), kCentred, s.home, gfxFitted(scoreFont, s.home, 0.9 * m), ink);
        drawTextIn(p, QRectF(sx + m, T, m, a), kCentred, s.away, gfxFitted(scoreFont, s.away, 0.9 * m), ink);
    } else {
        fill(p, QRectF(sx, T, m, a), A);
        drawTextIn(p, QRectF(sx, T, m, a), kCentred, s.home, scoreFont, ink);
    }

    const double r = s.paired ? 2 * m : m;
    const double ch = 0.56 * a;
    // The tab's visible height grows from 0 to ch, starting 350 ms in and lasting 400 ms.
    const double k = c.reveal(350, 400) * ch;
    if (k <= 0)
        return;
    const QRectF tab(sx, T + a, r, k);
    fill(p, tab, mixWithWhite(C2, 0.12));
    // The clock text is laid out in the full height ch and clipped to the part already open, so it
    // is uncovered rather than squeezed. Intersecting keeps a clip that is already set on the
    // painter; replacing it would let the tab show outside that clip.
    p.setClipRect(tab, Qt::IntersectClip);
    drawTextIn(p, QRectF(sx, T + a, r, ch), kCentred, gfxOnAirClockText(c.timeMs), gfxFont(0.7 * ch, 3, true),
               Qt::white);
}

// A pill-shaped bar with a round initial badge at either end and a score box in the middle.
void paintBadges(const GfxPaintContext &c)
{
    QPainter &p = *c.painter;
    const GfxItem &it = *c.item;
    const double W = c.width, H = c.height, T = c.top, x0 = 0.055 * W;
    const QColor A = it.accent, C2 = it.color2;
    const double u = 0.062 * H;
    const QFont nameFont = gfxFont(0.34 * u, 0, true);
    const QFont scoreFont = gfxFont(0.5 * u, 4, true);
    const GfxScorePair s = parseGfxScore(it.text3);
    // The two spaces leave a gap for the colon, which is drawn further down as two dots.
    const QString score = joined(s, QStringLiteral("  "));
    const double b =
        std::min(std::max(gfxAdvance(nameFont, it.text2), gfxAdvance(nameFont, it.text1)) + 0.4 * u, 0.12 * W);
    const double r = 0.9 * u + gfxAdvance(scoreFont, score);
    // A square of side u at either end is reserved for the badges; names and score share the rest.
    const double w = 2 * b + 2 * u + r;
    enterScoreboard(c, QRectF(x0, T, w, u));

    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(C2, 238));
    p.drawRoundedRect(QRectF(x0, T, w, u), 0.5 * u, 0.5 * u);

    const double e = clamp01(c.exitProgress);
    // The badges pop in from 250 ms to 700 ms, briefly growing past full size as easeOutBack
    // overshoots 1. On the way out the cubic factor shrinks them slowly at first: at half the exit
    // it is still 1 - 0.125 = 0.875, and at the end it is 0.
    const double k = easeOutBack(clamp01((c.timeMs - 250) / 450)) * (1 - e * e * e);
    const QFont initialFont = gfxFont(0.4 * u, 4, true);
    // Draws around the origin after moving it to the centre, so that the scale grows the disc from
    // its middle instead of pulling it towards the picture's corner. Save and restore keep that
    // transform away from the names and the score box.
    auto badge = [&](const QPointF &centre, const QColor &disc, const QString &name) {
        // A scale of 0 would collapse the transform, and there is nothing to see yet.
        if (k <= 0)
            return;
        p.save();
        p.translate(centre);
        p.scale(k, k);
        p.setPen(Qt::NoPen);
        p.setBrush(disc);
        p.drawEllipse(QPointF(0, 0), 0.4 * u, 0.4 * u);
        drawTextIn(p, QRectF(-0.4 * u, -0.4 * u, 0.8 * u, 0.8 * u), kCentred, gfxInitial(name), initialFont,
                   gfxTextOn(disc));
        p.restore();
    };
    badge(QPointF(x0 + 0.5 * u, T + 0.5 * u), A, it.text1);
    badge(QPointF(x0 + w - 0.5 * u, T + 0.5 * u), QColor(240, 240, 240), it.text2);

    drawTextIn(p, QRectF(x0 + u, T, b, u), kCentred, it.text1, gfxFitted(nameFont, it.text1, b), Qt::white);
    drawTextIn(p, QRectF(x0 + w - u - b, T, b, u), kCentred, it.text2, gfxFitted(nameFont, it.text2, b), Qt::white);

    const QRectF box(x0 + u + b, T + 0.14 * u, r, 0.72 * u);
    // Odd styles put the score on the accent colour with a contrasting ink; even ones use a nearly
    // white box with the second colour as ink.
    const bool odd = c.style % 2;
    const QColor ink = odd ? gfxTextOn(A) : C2;
    p.setPen(Qt::NoPen);
    p.setBrush(odd ? A : QColor(255, 255, 255, 235));
    p.drawRoundedRect(box, 0.2 * u, 0.2 * u);
    drawTextIn(p, box, kCentred, score, scoreFont, ink);
    // Dots of the colon, placed about the centre of the box. Pen and brush are set again so they
    // do not depend on what drawing the score text left behind.
    if (s.paired) {
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        const QPointF mid = box.center();
        p.drawEllipse(QPointF(mid.x(), mid.y() - 0.07 * u), 0.035 * u, 0.035 * u);
        p.drawEllipse(QPointF(mid.x(), mid.y() + 0.09 * u), 0.035 * u, 0.035 * u);
    }
}

// One row per team, stacked with a small gap, and a clock cell on the right that spans both rows.
void paintTwoRows(const GfxPaintContext &c)
{
    QPainter &p = *c.painter;
    const GfxItem &it = *c.item;
    const double W = c.width, H = c.height, T = c.top, x0 = 0.055 * W;
    const QColor A = it.accent, C2 = it.color2;
    const double h = 0.04 * H, g = 0.003 * H;
    const QFont nameFont = gfxFont(0.55 * h, c.style % 2 ? 0 : 1, true);
    const QFont scoreFont = gfxFont(0.62 * h, 4, true);
    const GfxScorePair s = parseGfxScore(it.text3);
    const double n =
        std::min(std::max(gfxAdvance(nameFont, it.text2), gfxAdvance(nameFont, it.text1)) + 0.8 * h, 0.14 * W);
    const double st = 0.2 * h, cc = 1.25 * h, m = 0.078 * H;
    const double w = st + n + cc + m;
    enterScoreboard(c, QRectF(x0, T, w, 2 * h + g));

    // A row slides in from 0.4 of the board width to the left while it fades in: at k = 0.5 it is
    // still 0.2 w away and half opaque. Multiplying the painter's opacity, rather than setting k
    // directly, preserves a fade already in force, and restore keeps both changes from reaching
    // the next row.
    auto row = [&](double y, double k, const QString &name, const QString &score, const QColor &stripe) {
        if (k <= 0)
            return;
        p.save();
        p.translate(-0.4 * w * (1 - k), 0);
        p.setOpacity(p.opacity() * k);
        fill(p, QRectF(x0, y, st + n + cc, h), withAlpha(C2, 242));
        fill(p, QRectF(x0, y, st, h), stripe);
        // The text starts 0.3 h inside the plate and is fitted to n - 0.4 h, so it ends at least
        // 0.1 h before the score cell.
        drawTextIn(p, QRectF(x0 + st + 0.3 * h, y, n, h), kLeft, name, gfxFitted(nameFont, name, n - 0.4 * h),
                   Qt::white);
        const QRectF cell(x0 + st + n, y, cc, h);
        fill(p, cell, mixWithWhite(C2, 0.12));
        drawTextIn(p, cell, kCentred, score, gfxFitted(scoreFont, score, 0.9 * cc), Qt::white);
        p.restore();
    };
    row(T, c.reveal(100, 400), it.text1, s.home, A);
    // Starts 100 ms after the first row, which makes the rows arrive one after the other.
    row(T + h + g, c.reveal(200, 400), it.text2, s.away, QColor(235, 235, 235));

    // The gap g is taken from the cell's own width, so its right edge still falls on x0 + w.
    const QRectF clock(x0 + st + n + cc + g, T, m - g, 2 * h + g);
    fill(p, clock, A);
    // Fitted to a fixed sample instead of the running text, so the digits do not change size as
    // the time changes.
    const QFont clockFont = gfxFitted(gfxFont(0.56 * h, 3, true), QStringLiteral("00:00"), 0.86 * m);
    drawTextIn(p, clock, kCentred, gfxOnAirClockText(c.timeMs), clockFont, gfxTextOn(A));
}

// Two slanted wings hold the names, and a six-cornered centre plate carrying the score overlaps
// their inner ends.
void paintWedge(const GfxPaintContext &c)
{
    QPainter &p = *c.painter;
    const GfxItem &it = *c.item;
    const double W = c.width, H = c.height, T = c.top, x0 = 0.055 * W;
    const QColor A = it.accent, C2 = it.color2;
    const double cc = 0.056 * H, d = 0.4 * cc;
    const QFont nameFont = gfxFont(0.42 * cc, 1, true);
    const QFont scoreFont = gfxFont(0.52 * cc, 4, true);
    const GfxScorePair s = parseGfxScore(it.text3);
    const QString score = joined(s, QStringLiteral(" – "));
    const double e =
        std::min(std::max(gfxAdvance(nameFont, it.text2), gfxAdvance(nameFont, it.text1)) + 0.9 * cc, 0.12 * W);
    const double w = 1.2 * cc + gfxAdvance(scoreFont, score) + 2 * e;
    enterScoreboard(c, QRectF(x0, T, w, 1.1 * cc));

    const QColor body = withAlpha(C2, 240);
    fillPolygon(p, {{x0, T}, {x0 + e + d, T}, {x0 + e, T + cc}, {x0 + 0.5 * d, T + cc}}, body);
    // R is the board's right edge and L the inner edge of the right wing; the wing mirrors the
    // left one about the centre.
    const double R = x0 + w, L = R - e;
    fillPolygon(p, {{L - d, T}, {R, T}, {R - 0.5 * d, T + cc}, {L, T + cc}}, body);
    drawTextIn(p, QRectF(x0 + 0.3 * d, T, e, cc), kCentred, it.text1, gfxFitted(nameFont, it.text1, e - d),
               Qt::white);
    drawTextIn(p, QRectF(L - 0.3 * d, T, e, cc), kCentred, it.text2, gfxFitted(nameFont, it.text2, e - d), Qt::white);

    // The plate begins 0.15 d inside the wings' inner edges and is painted after them, so it
    // covers their slanted ends. At its waist, 0.56 cc down, the left wing still reaches 0.09 d
    // beneath it.
    const double xl = x0 + e - 0.15 * d, xr = L + 0.15 * d;
    QLinearGradient grad(0, T, 0, T + 1.12 * cc);
    grad.setColorAt(0, mixWithWhite(A, 0.15));
    grad.setColorAt(1, mixWithBlack(A, 0.12));
    fillPolygon(p,
                {{xl, T},
                 {xr, T},
                 {xr - 0.5 * d, T + 0.56 * cc},
                 {xr - 0.2 * d, T + 1.12 * cc},
                 {xl + 0.2 * d, T + 1.12 * cc},
                 {xl + 0.5 * d, T + 0.56 * cc}},
                grad);
    drawTextIn(p, QRectF(xl, T, xr - xl, 1.12 * cc), kCentred, score, scoreFont, gfxTextOn(A));
}

// No plates, only a band that fades out to the right, so the texts carry a shadow to stay readable
// over the picture.
void paintMinimal(const GfxPaintContext &c)
{
    QPainter &p = *c.painter;
    const GfxItem &it = *c.item;
    const double W = c.width, H = c.height, T = c.top, x0 = 0.055 * W;
    const QColor A = it.accent, C2 = it.color2;
    const double a = 0.05 * H, m = 0.45 * a;
    const QFont nameFont = gfxFont(0.5 * a, c.style % 2 ? 1 : 0, true);
    const QFont scoreFont = gfxFont(0.62 * a, 4, true);
    const QString score = joined(parseGfxScore(it.text3), QStringLiteral(" – "));
    // Here the names keep their own widths, so the score moves with their lengths instead of
    // staying in the middle.
    const double dh = std::min(gfxAdvance(nameFont, it.text1), 0.12 * W);
    const double da = std::min(gfxAdvance(nameFont, it.text2), 0.12 * W);
    const double l = gfxAdvance(scoreFont, score);
    // Four margins: before the first name, on both sides of the score and after the second name.
    const double w = dh + da + l + 4 * m;
    enterScoreboard(c, QRectF(x0, T, w, a));

    // The band runs a quarter past the board. Its last stage starts at 0.75 of 1.25 w, about 0.94
    // w, and reaches full transparency at 1.25 w, so no hard edge shows.
    QLinearGradient band(x0, 0, x0 + 1.25 * w, 0);
    band.setColorAt(0, withAlpha(C2, 200));
    band.setColorAt(0.75, withAlpha(C2, 150));
    band.setColorAt(1, withAlpha(C2, 0));
    p.fillRect(QRectF(x0, T, 1.25 * w, a), band);

    const double off = 0.002 * H;
    // A name below the cap measures exactly dh, so the extra unit when fitting and the two in the
    // box leave it a little slack.
    drawShadowedText(p, QRectF(x0 + m, T, dh + 2, a), kCentred, it.text1, gfxFitted(nameFont, it.text1, dh + 1),
                     Qt::white, off);
    const double xs = x0 + 2 * m + dh;
    drawShadowedText(p, QRectF(xs, T, l + 2, a), kCentred, score, scoreFont, A, off);
    drawShadowedText(p, QRectF(xs + l + m, T, da + 2, a), kCentred, it.text2, gfxFitted(nameFont, it.text2, da + 1),
                     Qt::white, off);
    // The underline grows from the left to the measured score width between 300 ms and 800 ms.
    fill(p, QRectF(xs, T + a - 0.005 * H, c.reveal(300, 500) * l, 0.004 * H), A);
}

// Two halves meet on a slanted line at X and open outwards from there, the accent colour for the
// home side and the second colour for the away side.
void paintDuel(const GfxPaintContext &c)
{
    QPainter &p = *c.painter;
    const GfxItem &it = *c.item;
    const double W = c.width, H = c.height, T = c.top, x0 = 0.055 * W;
    const QColor A = it.accent, C2 = it.color2;
    const double a = 0.062 * H, v = 0.35 * a;
    const QFont nameFont = gfxFont(0.36 * a, 1, true);
    const QFont scoreFont = gfxFont(0.66 * a, 4, true);
    const GfxScorePair s = parseGfxScore(it.text3);
    const double d =
        std::min(std::max(gfxAdvance(nameFont, it.text2), gfxAdvance(nameFont, it.text1)) + 0.3 * a, 0.11 * W);
    // Both scores get the width of the wider one, so the halves are equally wide and X stays the
    // exact middle.
    const double l = std::max(gfxAdvance(scoreFont, s.away), gfxAdvance(scoreFont, s.home)) + 0.5 * a;
    const double g = d + l + 0.3 * a;
    enterScoreboard(c, QRectF(x0, T, 2 * g, a));
    const double X = x0 + g;

    const double u = c.reveal(150, 500);
    // Only the outer edges move with u, reaching x0 and x0 + 2 g at u = 1. The slant, 2 v wide,
    // stands still.
    fillPolygon(p, {{X - u * g, T}, {X + v, T}, {X - v, T + a}, {X - u * g, T + a}}, A);
    fillPolygon(p, {{X + v, T}, {X + u * g, T}, {X + u * g, T + a}, {X - v, T + a}}, withAlpha(C2, 242));

    // Must come after the halves are painted, because this opacity applies to everything drawn
    // from here on. The texts thus fade in over plates that are already opening.
    p.setOpacity(p.opacity() * c.reveal(350, 400));
    const QColor ink = gfxTextOn(A);
    drawTextIn(p, QRectF(x0 + 0.25 * a, T, d, a), kLeft, it.text1, gfxFitted(nameFont, it.text1, d), ink);
    drawTextIn(p, QRectF(X - l - 0.14 * a, T, l, a), kCentred, s.home, scoreFont, ink);
    if (s.paired)
        drawTextIn(p, QRectF(X + 0.14 * a, T, l, a), kCentred, s.away, scoreFont, Qt::white);
    drawTextIn(p, QRectF(x0 + 2 * g - d - 0.25 * a, T, d, a), kRight, it.text2, gfxFitted(nameFont, it.text2, d),
               Qt::white);
}

// A dark rounded box with a pulsing outline glow, holding names, score and a clock in one line.
void paintNeon(const GfxPaintContext &c)
{
    QPainter &p = *c.painter;
    const GfxItem &it = *c.item;
    const double W = c.width, H = c.height, T = c.top, x0 = 0.055 * W;
    const QColor A = it.accent, C2 = it.color2;
    const double a = 0.058 * H;
    // Room for the glow: the widest stroke below is 0.0025 * 4 + 0.002 = 0.012 of the height, and
    // the half of it outside the box is exactly this 0.006.
    const double x1 = x0 + 0.006 * H, y1 = T + 0.006 * H;
    const QFont nameFont = gfxFont(0.38 * a, 0, true);
    const QFont scoreFont = gfxFont(0.6 * a, 3, true);
    const QFont clockFont = gfxFont(0.34 * a, 3, false);
    const QString score = joined(parseGfxScore(it.text3), QStringLiteral(":"));
    const double e =
        std::min(std::max(gfxAdvance(nameFont, it.text2), gfxAdvance(nameFont, it.text1)) + 0.5 * a, 0.11 * W);
    const double r = 0.8 * a + gfxAdvance(scoreFont, score);
    // Measured on a fixed sample, so the board keeps its width while the clock runs.
    const double k = gfxAdvance(clockFont, QStringLiteral("00:00")) + 0.6 * a;
    const double w = 2 * e + r + k;
    const QRectF P(x1, y1, w, a);
    enterScoreboard(c, P);

    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(mixWithBlack(C2, 0.3), 240));
    p.drawRoundedRect(P, 0.22 * a, 0.22 * a);

    // One pulse takes 2π * 420 ms, about 2.6 seconds. It scales the alpha between 0.6 and 1.
    const double q = std::sin(c.timeMs / 420);
    // Without this the strokes below would also fill the box and tint its dark body.
    p.setBrush(Qt::NoBrush);
    // Strokes go from wide and faint to narrow and bright, so the core line ends up on top. The
    // division is between integers, giving alphas of 12, 16, 25 and 50 for n = 4 to 1; n = 0 is
    // handled apart, which also avoids dividing by zero.
    for (int n = 4; n >= 0; --n) {
        const double B = n == 0 ? 255 : 50 / n;
        QPen pen(withAlpha(A, int(std::lround(B * (0.8 + 0.2 * q)))), 0.0025 * H * n + 0.002 * H, Qt::SolidLine,
                 Qt::SquareCap, Qt::BevelJoin);
        p.setPen(pen);
        p.drawRoundedRect(P, 0.22 * a, 0.22 * a);
    }

    drawTextIn(p, QRectF(x1, y1, e, a), kCentred, it.text1, gfxFitted(nameFont, it.text1, e - 0.3 * a), Qt::white);
    drawTextIn(p, QRectF(x1 + e, y1, r, a), kCentred, score, scoreFont, mixWithWhite(A, 0.2));
    drawTextIn(p, QRectF(x1 + e + r, y1, e, a), kCentred, it.text2, gfxFitted(nameFont, it.text2, e - 0.3 * a),
               Qt::white);
    p.setPen(QPen(withAlpha(A, 120), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    // Left edge of the clock part, equal to x1 + 2 e + r, where the second name's cell ends.
    const double xd = x1 + w - k;
    p.drawLine(QPointF(xd, y1 + 0.22 * a), QPointF(xd, y1 + 0.78 * a));
    drawTextIn(p, QRectF(xd, y1, k, a), kCentred, gfxOnAirClockText(c.timeMs), clockFont, QColor(190, 196, 206));
}

using Painter = void (*)(const GfxPaintContext &);
// Designs in catalogue order; any later number draws the last.
constexpr Painter kDesigns[] = {paintSlate, paintBadges, paintTwoRows, paintWedge, paintMinimal, paintDuel, paintNeon};

} // namespace

// Negative numbers fall back to the last design as well: with seven entries both -1 and 7 give
// index 6. The bound comes from the table itself, so a design added there can be chosen without a
// change here.
void GfxPaintContext::paintScoreboard() const
{
    const int n = int(std::size(kDesigns));
    kDesigns[design >= 0 && design < n ? design : n - 1](*this);
}
