/*
 * Draws title items in eleven designs, chosen by number in paintTitleDesign. Each painter wraps
 * the context in a Title, fits fonts to text1 and text2, measures them and derives its boxes from
 * those widths, starting at c.x0 and stacked upward from c.B. Widths, opacities and offsets are
 * scaled by c.R with staggered arguments, so the parts of a design do not all move together.
 * Painting order is layering order, and the painters keep nothing between calls.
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

constexpr int kLeft = Qt::AlignLeft | Qt::AlignVCenter;
constexpr int kLeftBottom = Qt::AlignLeft | Qt::AlignBottom;
constexpr int kLeftTop = Qt::AlignLeft | Qt::AlignTop;
constexpr int kCentred = Qt::AlignCenter;

// What every title reads, measured once per call.
struct Title : GfxDesignFrame
{
    using GfxDesignFrame::GfxDesignFrame;
    // Leaves its brush and an empty pen set on the painter, so whoever draws next has to choose
    // its own.
    void polygon(std::initializer_list<QPointF> pts, const QBrush &brush) const
    {
        p.setPen(Qt::NoPen);
        p.setBrush(brush);
        QPolygonF poly;
        for (const QPointF &pt : pts)
            poly << pt;
        p.drawPolygon(poly);
    }
    // Draws text that a growing box uncovers. clip is the box at its present size and rect the
    // text's final place, so the letters stand still while the edge passes over them. The clip is
    // intersected with one already set, and the restore takes it off again.
    void clippedText(const QRectF &clip, const QRectF &rect, int flags, const QString &text, const QFont &font,
                     const QColor &color) const
    {
        // A box that has not started to grow has no width, so there is nothing to show yet.
        if (text.isEmpty() || clip.width() <= 0 || clip.height() <= 0)
            return;
        p.save();
        p.setClipRect(clip, Qt::IntersectClip);
        drawTextIn(p, rect, flags, text, font, color);
        p.restore();
    }
};

void paintBlade(const GfxPaintContext &ctx)
{
    const Title c(ctx);
    const double H = c.H;
    const double m = 0.068 * H, n = 0.042 * H, g = 0.005 * H, k = 0.3 * m, u = (c.odd ? 0.45 : 0.3) * m;
    const QFont nf = gfxFitted(gfxFont(0.5 * m, c.s == 2 || c.s == 4 ? 1 : 0, true), c.it.text1, 0.5 * c.W);
    const QFont sf = gfxFitted(gfxFont(0.54 * n, 0, false), c.it.text2, 0.5 * c.W);
    // Text width plus side room that scales with the row height. The fonts must be fitted before
    // this, or the box would not match the text drawn.
    const double a = gfxAdvance(nf, c.it.text1) + 1.1 * m;
    const double cl = c.it.text2.isEmpty() ? 0 : gfxAdvance(sf, c.it.text2) + 1.4 * n;
    const double y1 = c.B - n - g - m, y2 = c.B - n, xb = c.x0 + k + 0.12 * m;
    // Gets the finished size of the whole title rather than the growing bars, so the movement does
    // not change with their widths.
    c.c.enterMotion(QRectF(c.x0, y1, std::max(a, cl) + k + 2 * u, g + m + n), c.R(0, 360), c.s == 3 ? 3 : 0, false);

    const double h = g + m + n, pr = c.R(0, 320);
    c.p.setPen(Qt::NoPen);
    c.p.setBrush(c.A);
    // Grows upward from the lower edge: at pr = 0.5 the top has moved down by half of h and only
    // the lower half is drawn.
    c.p.drawPolygon(slantedRect(QRectF(c.x0, y1 + (1 - pr) * h, k, pr * h), u));

    // Only the width grows. The slant is a smaller share of u here than on the taller bar beside
    // it.
    const QPolygonF nameBar = slantedRect(QRectF(xb, y1, a * c.R(140, 480), m), 0.75 * u);
    c.p.setBrush(withAlpha(c.panel, 240));
    c.p.drawPolygon(nameBar);
    // The clip is the upright box around the slanted bar, not its outline; the text rectangle uses
    // the full width a from the first frame.
    c.clippedText(nameBar.boundingRect(), QRectF(xb + 0.35 * m, y1, a, m), kLeft, c.it.text1, nf, Qt::white);

    if (!c.it.text2.isEmpty()) {
        const QPolygonF second = slantedRect(QRectF(xb - 0.25 * u, y2, cl * c.R(260, 480), n), 0.45 * u);
        c.p.setPen(Qt::NoPen);
        c.p.setBrush(c.odd ? c.A : QColor(245, 245, 245));
        c.p.drawPolygon(second);
        c.clippedText(second.boundingRect(), QRectF(xb + 0.4 * n, y2, cl, n), kLeft, c.it.text2, sf,
                      c.odd ? c.ink() : c.panel);
    }
    c.c.drawTag(xb, y1, c.it.text3, c.R(420, 400));
}

void paintRibbon(const GfxPaintContext &ctx)
{
    const Title c(ctx);
    const double H = c.H;
    const double m = 0.066 * H, n = 0.044 * H, f = 0.28 * m, pd = 0.5 * m;
    const QFont nf = gfxFitted(gfxFont(0.5 * m, c.s >= 3 ? 4 : 0, true), c.it.text1, 0.5 * c.W);
    const QFont sf = gfxFitted(gfxFont(0.52 * n, 0, false), c.it.text2, 0.5 * c.W);
    const double a = gfxAdvance(nf, c.it.text1) + 1.2 * m;
    // Zero for an empty second line, so it adds nothing to the entrance rectangle's width.
    const double cl = c.it.text2.isEmpty() ? 0 : gfxAdvance(sf, c.it.text2) + 1.2 * n;
    const double y1 = c.B - n - m, y2 = c.B - n;
    c.c.enterMotion(QRectF(c.x0, y1, std::max(cl + f, pd + a), m + n), c.R(0, 400),
                    c.s == 2 ? 2 : (c.s == 4 ? 1 : 0), false);
    const double q1 = c.R(0, 520), q2 = c.R(220, 520);
    const double x0 = c.x0;
    if (!c.it.text2.isEmpty())
        c.polygon({{x0, y2}, {x0 + f, y2}, {x0 + f, y2 + 0.8 * f}}, mixWithBlack(c.A, 0.45));
    // e is the right end of the ribbon's body, moving out as q1 grows; the tip reaches 0.32 m
    // beyond it.
    const double e = x0 + q1 * a, tip = 0.32 * m;
    QLinearGradient grad(0, y1, 0, y2);
    grad.setColorAt(0, mixWithWhite(c.A, 0.12));
    grad.setColorAt(1, mixWithBlack(c.A, 0.1));
    // Odd styles end in a point, with the middle vertex pushed out by tip. The others end in a
    // notch, where the two corners stick out and the middle stays at e.
    if (c.odd)
        c.polygon({{x0, y1}, {e, y1}, {e + tip, y1 + pd}, {e, y2}, {x0, y2}}, grad);
    else
        c.polygon({{x0, y1}, {e + tip, y1}, {e, y1 + pd}, {e + tip, y2}, {x0, y2}}, grad);
    // The clip stops at the body's end and leaves out the tip, so no letters run into the point or
    // notch.
    c.clippedText(QRectF(x0, y1, q1 * a, m), QRectF(x0 + 0.4 * m, y1, a, m), kLeft, c.it.text1, nf, c.ink());
    if (!c.it.text2.isEmpty()) {
        const QRectF box(x0 + f, y2, q2 * cl, n);
        c.p.fillRect(box, QColor(250, 250, 250));
        c.p.fillRect(QRectF(box.left(), box.bottom() - 0.004 * H, box.width(), 0.004 * H), c.panel);
        c.clippedText(box, QRectF(x0 + f + 0.45 * n, y2, cl, n), kLeft, c.it.text2, sf, c.panel);
    }
    c.c.drawTag(x0, y1, c.it.text3, c.R(400, 400));
}

void paintBracket(const GfxPaintContext &ctx)
{
    const Title c(ctx);
    const double H = c.H, x0 = c.x0;
    const double m = 0.058 * H, n = 0.04 * H, q = 0.018 * H;
    const QFont nf = gfxFitted(gfxFont(0.62 * m, c.odd ? 2 : 0, true), c.it.text1, 0.5 * c.W);
    const QFont sf = gfxFitted(gfxFont(0.6 * n, 0, false), c.it.text2, 0.5 * c.W);
    const bool second = !c.it.text2.isEmpty();
    // Without a second line the box loses that row but still ends at c.B, so the name moves down.
    const double hb = m + q + (second ? n : 0);
    const double wb = std::max(gfxAdvance(nf, c.it.text1), gfxAdvance(sf, c.it.text2)) + 2 * q;
    const QRectF box(x0, c.B - hb, wb, hb);
    c.c.enterMotion(box, c.R(0, 300), c.s == 4 ? 3 : 2, false);
    // Higher styles get a denser panel: with c.R at 1 the alpha is 198 for style 2 and 226 for
    // style 4.
    c.p.fillRect(box, withAlpha(c.panel, int(std::lround(c.R(150, 450) * (170 + 14 * c.s)))));

    // Arm length, measured on the shorter side so it suits wide and narrow boxes. A full arm and
    // the half arm facing it take 0.57 of that side at most while c.R stays within 1, so they do
    // not meet.
    const double L = c.R(0, 600) * 0.38 * std::min(hb, wb);
    // With square caps even a line of no length could leave a dot, so the corners wait until there
    // is an arm to draw.
    if (L > 0) {
        c.p.setPen(QPen(c.A, (c.s >= 3 ? 0.006 : 0.004) * H, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        const QPointF tl = box.topLeft(), br = box.bottomRight();
        c.p.drawLine(tl, tl + QPointF(L, 0));
        c.p.drawLine(tl, tl + QPointF(0, L));
        c.p.drawLine(br, br - QPointF(L, 0));
        c.p.drawLine(br, br - QPointF(0, L));
        // Half arms on the other two corners close the frame a little more; style 2 goes without
        // them.
        if (c.s != 2) {
            c.p.drawLine(box.topRight(), box.topRight() - QPointF(L / 2, 0));
            c.p.drawLine(box.bottomLeft(), box.bottomLeft() + QPointF(L / 2, 0));
        }
    }
    c.p.save();
    // Fades both text lines on top of any opacity already set. The restore below keeps this fade
    // off the tag.
    c.p.setOpacity(c.p.opacity() * c.R(250, 450));
    drawTextIn(c.p, QRectF(x0 + q, box.top() + 0.5 * q, wb, m), kLeft, c.it.text1, nf, Qt::white);
    if (second)
        drawTextIn(c.p, QRectF(x0 + q, box.top() + 0.5 * q + m, wb, n), kLeft, c.it.text2, sf,
                   mixWithWhite(c.A, 0.25));
    c.p.restore();
    c.c.drawTag(x0, box.top() - 0.006 * H, c.it.text3, c.R(400, 400));
}

void paintCapsule(const GfxPaintContext &ctx)
{
    const Title c(ctx);
    const double H = c.H, x0 = c.x0;
    const double h = 0.088 * H, y = c.B - h;
    const QFont nf = gfxFitted(gfxFont(0.33 * h, 0, true), c.it.text1, 0.45 * c.W);
    const QFont sf = gfxFitted(gfxFont(0.23 * h, 0, false), c.it.text2, 0.45 * c.W);
    const double wf = std::max(gfxAdvance(nf, c.it.text1), gfxAdvance(sf, c.it.text2)) + 1.6 * h;
    // Starts as a circle, as wide as it is high, and stretches to the full width wf. The 1.6 h in
    // wf holds the disc and gap on the left, 1.15 h, and 0.45 h on the right.
    const double w = h + (wf - h) * c.R(160, 520);
    const QRectF body(x0, y, w, h);
    QLinearGradient grad(0, y, 0, y + h);
    grad.setColorAt(0, mixWithWhite(c.panel, 0.1));
    grad.setColorAt(1, c.panel);
    c.p.setBrush(grad);
    if (c.s >= 3)
        c.p.setPen(QPen(withAlpha(c.A, 200), 0.003 * H, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    else
        c.p.setPen(Qt::NoPen);
    c.p.drawRoundedRect(body, h / 2, h / 2);

    const double xt = x0 + 1.15 * h;
    // One line is centred over the full height. With two, the name sits on the bottom of its row
    // and the second line hangs from the top of the next, which keeps them close together at any
    // font size.
    if (c.it.text2.isEmpty()) {
        c.clippedText(body, QRectF(xt, y, wf, h), kLeft, c.it.text1, nf, Qt::white);
    } else {
        c.clippedText(body, QRectF(xt, y + 0.1 * h, wf, 0.48 * h), kLeftBottom, c.it.text1, nf, Qt::white);
        c.clippedText(body, QRectF(xt, y + 0.56 * h, wf, 0.36 * h), kLeftTop, c.it.text2, sf,
                      c.odd ? mixWithWhite(c.A, 0.3) : QColor(200, 204, 212));
    }
    const double e = clamp01(c.c.exitProgress);
    // Scale of the disc: it springs up over the first 420 ms and shrinks with the cube of the
    // exit, slowly at first. An exit of 0.5 leaves 0.875 of it, and an exit of 1 leaves nothing.
    const double k = (1 - e * e * e) * easeOutBack(clamp01(c.t / 420));
    // Returning is enough because only the disc is left to draw; anything added that should show
    // without the disc belongs above this line.
    if (k <= 0)
        return;
    c.p.save();
    // The origin moves to the disc's centre first, so the scaling grows it in place instead of
    // pulling it toward the picture's corner.
    c.p.translate(x0 + h / 2, y + h / 2);
    c.p.scale(k, k);
    c.p.setPen(Qt::NoPen);
    c.p.setBrush(c.A);
    c.p.drawEllipse(QPointF(0, 0), 0.42 * h, 0.42 * h);
    // The disc is never skipped for want of text3; initials taken from the name stand in for it.
    const QString mono = c.it.text3.isEmpty() ? gfxInitials(c.it.text1) : c.it.text3;
    drawTextIn(c.p, QRectF(-0.4 * h, -0.4 * h, 0.8 * h, 0.8 * h), kCentred, mono,
               gfxFitted(gfxFont(0.32 * h, 4, true), mono, 0.66 * h), c.ink());
    c.p.restore();
}

void paintKicker(const GfxPaintContext &ctx)
{
    const Title c(ctx);
    const double H = c.H, x0 = c.x0;
    const double m = 0.075 * H, k = 0.034 * H;
    const QFont nf = gfxFitted(gfxFont(0.66 * m, c.odd ? 1 : 4, true), c.it.text1, 0.55 * c.W);
    const QString kicker = c.it.text2.toUpper();
    QFont kf = gfxFitted(gfxFont(0.7 * k, 1, true), kicker, 0.5 * c.W);
    // Set after the fitting and before the measuring below, so the width is taken from the font
    // that is drawn.
    kf.setLetterSpacing(QFont::PercentageSpacing, 112);
    const double w = 0.06 * H + std::max(1.1 * gfxAdvance(kf, kicker), gfxAdvance(nf, c.it.text1));
    const double y0 = c.B - m - k;
    const QRectF block(x0, y0, w, k + m);

    // Fades to the same colour at alpha 0, so only the opacity changes along the way. It runs to
    // 1.4 w, past the end of the text: at w the alpha is still about 54 of 190.
    QLinearGradient back(x0, 0, x0 + 1.4 * w, 0);
    back.setColorAt(0, withAlpha(c.panel, int(std::lround(190 * c.R(0, 500)))));
    back.setColorAt(1, withAlpha(c.panel, 0));
    c.p.fillRect(QRectF(x0 - 0.02 * H, y0 - 0.012 * H, 1.4 * w, k + m + 0.02 * H), back);

    const double pm = c.R(0, 450);
    // Odd styles draw a line below the text that grows to the right, the others an upright bar
    // that grows from the bottom to the top.
    if (c.odd)
        c.p.fillRect(QRectF(x0, block.bottom() + 0.004 * H, 0.4 * w * pm, 0.006 * H), c.A);
    else
        c.p.fillRect(QRectF(x0, block.bottom() - (k + m) * pm, 0.007 * H, (k + m) * pm), c.A);
    // Only the upright bar stands beside the text, so only those styles need the indent.
    const double a = c.odd ? 0 : 0.022 * H;

    c.p.save();
    // The motion is applied after the backdrop and line are drawn and undone before the tag, so
    // only the two text lines take part in it.
    c.c.enterMotion(block, c.R(120, 420), c.s <= 2 ? 2 : 1, false);
    drawTextIn(c.p, QRectF(x0 + a, y0, w, k), kLeft, kicker, kf, c.A);
    drawShadowedText(c.p, QRectF(x0 + a, c.B - m, w, m), kLeft, c.it.text1, nf, Qt::white, 0.003 * H);
    c.p.restore();
    c.c.drawTag(x0 + a, y0 - 0.004 * H, c.it.text3, c.R(400, 400));
}

void paintSplit(const GfxPaintContext &ctx)
{
    const Title c(ctx);
    const double H = c.H, x0 = c.x0;
    const double m = 0.064 * H, n = 0.042 * H, h = m + n, e = 0.28 * h;
    const QFont nf = gfxFitted(gfxFont(0.52 * m, c.s == 1 ? 1 : 0, true), c.it.text1, 0.48 * c.W);
    const QFont sf = gfxFitted(gfxFont(0.55 * n, 0, false), c.it.text2, 0.48 * c.W);
    const QString label = c.it.text3.toUpper();
    const QFont lf = gfxFitted(gfxFont(0.24 * h, 1, true), label, 1.1 * h);
    // The label block is at least square. A wider label stretches it: one measuring 1.1 h gives
    // 1.4 h.
    const double v = label.isEmpty() ? h : std::max(gfxAdvance(lf, label) + 0.3 * h, h);
    const double pl = std::max(gfxAdvance(nf, c.it.text1), gfxAdvance(sf, c.it.text2)) + 0.6 * h;
    const double y = c.B - h, xc = x0 + v;
    c.c.enterMotion(QRectF(x0, y, v + pl + e, h), c.R(0, 380), c.s == 2 ? 3 : (c.s == 3 ? 1 : 0), false);

    const double q = c.R(150, 500);
    QLinearGradient grad(xc, 0, xc + pl, 0);
    grad.setColorAt(0, mixWithWhite(c.panel, 0.14));
    grad.setColorAt(1, withAlpha(c.panel, 235));
    QPolygonF panel;
    // The left side slants from xc at the top to xc - e at the bottom, while the right side is
    // upright and moves out with q. At q = 0 the panel already spans e at the top, but the block
    // drawn later covers most of that.
    panel << QPointF(xc, y) << QPointF(xc + e + q * pl, y) << QPointF(xc + e + q * pl, y + h) << QPointF(xc - e, y + h);
    c.p.setPen(Qt::NoPen);
    c.p.setBrush(grad);
    c.p.drawPolygon(panel);
    const QRectF bounds = panel.boundingRect();
    c.clippedText(bounds, QRectF(xc + 0.9 * e, y + 0.06 * h, pl, m), kLeft, c.it.text1, nf, Qt::white);
    c.clippedText(bounds, QRectF(xc + 0.9 * e, y + 0.06 * h + 0.92 * m, pl, n), kLeftTop, c.it.text2, sf,
                  QColor(205, 210, 220));

    // Painted after the panel and its text, so its slanted edge lies over the panel's left side
    // and no gap can show between them.
    c.polygon({{x0, y}, {xc + e, y}, {xc - e, y + h}, {x0, y + h}}, c.A);
    if (!label.isEmpty()) {
        drawTextIn(c.p, QRectF(x0, y, v, h), kCentred, label, lf, c.ink());
    } else {
        // Without a label the block carries two chevrons, at 0.3 h and 0.52 h from the left, each
        // 0.14 h wide and running from 0.32 h to 0.68 h down.
        c.p.setPen(QPen(c.ink(), 0.08 * h, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        c.p.setBrush(Qt::NoBrush);
        for (int i = 0; i < 2; ++i) {
            const double X = x0 + (0.3 + 0.22 * i) * h;
            const QPointF pts[] = {{X, y + 0.32 * h}, {X + 0.14 * h, y + 0.5 * h}, {X, y + 0.68 * h}};
            c.p.drawPolyline(pts, 3);
        }
    }
    // The line spans block, slant and panel. Odd styles place it above the title, the others just
    // below.
    const double rule = (v + e + pl) * c.R(450, 700);
    c.p.fillRect(QRectF(x0, c.odd ? y - 0.006 * H : y + h + 0.002 * H, rule, 0.004 * H), c.A);
}

void paintGlow(const GfxPaintContext &ctx)
{
    const Title c(ctx);
    const double H = c.H, x0 = c.x0;
    const double m = 0.06 * H, n = 0.04 * H, a = 0.02 * H;
    const QFont nf = gfxFitted(gfxFont(0.6 * m, 0, true), c.it.text1, 0.5 * c.W);
    const QFont sf = gfxFitted(gfxFont(0.6 * n, 0, false), c.it.text2, 0.5 * c.W);
    const bool second = !c.it.text2.isEmpty();
    // The box shrinks to a single row without a second line and keeps its lower edge at c.B.
    const double hb = m + a + (second ? n : 0);
    const double wb = std::max(gfxAdvance(sf, c.it.text2), gfxAdvance(nf, c.it.text1)) + 2.4 * a;
    const QRectF box(x0, c.B - hb, wb, hb);
    c.c.enterMotion(box, c.R(0, 450), c.s == 1 ? 3 : (c.s == 3 ? 4 : 2), false);

    const double r = (c.odd ? 0.006 : 0.016) * H;
    QLinearGradient grad(0, box.top(), 0, box.bottom());
    grad.setColorAt(0, withAlpha(mixWithWhite(c.panel, 0.12), 215));
    grad.setColorAt(1, withAlpha(mixWithBlack(c.panel, 0.2), 235));
    c.p.setPen(QPen(QColor(255, 255, 255, 40), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    c.p.setBrush(grad);
    c.p.drawRoundedRect(box, r, r);

    // Slow pulse with a period of about 3142 ms; below it swings the stroke alpha between half and
    // full.
    const double g = std::sin(c.t / 500);
    const bool leftEdge = c.s == 2 || c.s == 4;
    // Six strokes on one line, widest and faintest first, build the glow, and the thin solid core
    // at k = 0 comes last on top. The division is in whole numbers: 46 / 5 gives an alpha of 9 at
    // k = 5, and k = 1 gives 46.
    for (int k = 5; k >= 0; --k) {
        const double A = k == 0 ? 255 : 46 / k;
        c.p.setPen(QPen(withAlpha(c.A, int(std::lround(A * (0.75 + 0.25 * g)))), (k + 1) * 0.003 * H, Qt::SolidLine,
                        Qt::RoundCap, Qt::BevelJoin));
        // Styles 2 and 4 glow along the left edge, the others along the bottom. The line stops r
        // short of the corners, where the outline curves away.
        if (leftEdge)
            c.p.drawLine(QPointF(x0 + 0.3 * r, box.top() + r), QPointF(x0 + 0.3 * r, box.bottom() - r));
        else
            c.p.drawLine(QPointF(x0 + r, box.bottom()), QPointF(box.right() - r, box.bottom()));
    }

    // A sheen crosses the box for 1100 ms in every 5000. The offset of 3000 puts the first pass at
    // c.t = 2000 and the next at 7000. fmod keeps the sign, hence the test for a negative u.
    const double u = std::fmod(c.t + 3000, 5000);
    if (u >= 0 && u < 1100) {
        // The centre travels from 0.3 wb left of the box to 0.3 wb right of it. With a half width
        // of 0.15 wb the band begins and ends wholly outside, so it does not pop in or out.
        const double cx = x0 - 0.3 * wb + 1.6 * wb * u / 1100, half = 0.15 * wb;
        QLinearGradient sheen(cx - half, 0, cx + half, 0);
        sheen.setColorAt(0, QColor(255, 255, 255, 0));
        sheen.setColorAt(0.5, QColor(255, 255, 255, 50));
        sheen.setColorAt(1, QColor(255, 255, 255, 0));
        QPainterPath outline;
        outline.addRoundedRect(box, r, r);
        c.p.save();
        // Keeps the sheen inside the rounded corners. Beyond its end stops the gradient stays
        // transparent, so filling the whole box paints only the band.
        c.p.setClipPath(outline, Qt::IntersectClip);
        c.p.fillRect(box, sheen);
        c.p.restore();
    }
    drawTextIn(c.p, QRectF(x0 + 1.2 * a, box.top() + 0.5 * a, wb, m), kLeft, c.it.text1, nf, Qt::white);
    if (second)
        drawTextIn(c.p, QRectF(x0 + 1.2 * a, box.top() + 0.5 * a + m, wb, n), kLeft, c.it.text2, sf,
                   mixWithWhite(c.A, 0.35));
    c.c.drawTag(x0, box.top() - 0.006 * H, c.it.text3, c.R(400, 400));
}

void paintFrame(const GfxPaintContext &ctx)
{
    const Title c(ctx);
    const double H = c.H, x0 = c.x0;
    const double m = 0.062 * H, n = 0.04 * H, a = 0.02 * H;
    const QFont nf = gfxFitted(gfxFont(0.56 * m, c.s == 1 || c.s == 4 ? 1 : 0, true), c.it.text1, 0.5 * c.W);
    const QFont sf = gfxFitted(gfxFont(0.56 * n, 0, false), c.it.text2, 0.5 * c.W);
    const bool second = !c.it.text2.isEmpty();
    const double ws = second ? 1.6 * a + gfxAdvance(sf, c.it.text2) : 0;
    const double w = std::max(ws, 2 * a + gfxAdvance(nf, c.it.text1));
    // The name box moves down onto c.B when there is no second row to leave room for.
    const double yb = second ? c.B - n : c.B;
    const QRectF box(x0, yb - m, w, m);
    // Style 2 has fully round ends, style 3 slightly round corners, and the others square ones.
    const double r = c.s == 2 ? m / 2 : (c.s == 3 ? 0.008 * H : 0);

    c.p.setPen(Qt::NoPen);
    c.p.setBrush(withAlpha(c.panel, int(std::lround(225 * c.R(120, 400)))));
    c.p.drawRoundedRect(box, r, r);
    c.p.save();
    // The outline is uncovered from left to right by widening the clip. The clip reaches 0.01 H
    // past the box because half the stroke lies outside the path and would be cut off.
    c.p.setClipRect(QRectF(x0 - 0.01 * H, box.top() - 0.01 * H, (w + 0.02 * H) * c.R(0, 700), m + 0.02 * H),
                    Qt::IntersectClip);
    c.p.setPen(QPen(c.A, (c.s == 4 ? 0.005 : 0.003) * H, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    c.p.setBrush(Qt::NoBrush);
    c.p.drawRoundedRect(box, r, r);
    c.p.restore();

    c.p.save();
    c.p.setOpacity(c.p.opacity() * c.R(250, 400));
    drawTextIn(c.p, QRectF(x0 + a, yb - m, w, m), kLeft, c.it.text1, nf, Qt::white);
    c.p.restore();
    if (second) {
        // The second bar is indented by a in style 3 only. Its text is placed from the bar's own
        // left edge and so follows the indent.
        const QRectF sb(x0 + (c.s == 3 ? a : 0), yb, ws * c.R(380, 450), n);
        c.p.fillRect(sb, c.A);
        c.clippedText(sb, QRectF(sb.left() + 0.8 * a, yb, ws, n), kLeft, c.it.text2, sf, c.ink());
    }
    c.c.drawTag(x0, yb - m - 0.006 * H, c.it.text3, c.R(450, 400));
}

void paintStack(const GfxPaintContext &ctx)
{
    const Title c(ctx);
    const double H = c.H, x0 = c.x0;
    double m = 0.064 * H, n = 0.042 * H;
    const double cm = 0.02 * H;
    const QFont nf = gfxFitted(gfxFont(0.55 * m, c.s >= 3 ? 4 : 0, true), c.it.text1, 0.5 * c.W);
    const QFont sf = gfxFitted(gfxFont(0.55 * n, 0, false), c.it.text2, 0.5 * c.W);
    const bool second = !c.it.text2.isEmpty();
    const double wn = gfxAdvance(nf, c.it.text1) + 2 * cm;
    const double ws = second ? gfxAdvance(sf, c.it.text2) + 2 * cm : 0;
    // Done after the second font is sized from n; from here on a zero height lets the name bar
    // drop onto c.B.
    if (!second)
        n = 0;
    // Odd styles set the second bar a step to the right, and the entrance width includes that
    // step.
    const double d = c.odd ? 0.024 * H : 0;
    const double y2 = c.B - n, y1 = y2 - m;
    c.c.enterMotion(QRectF(x0, y1, std::max(d + ws, wn), n + m), c.R(0, 420), c.s == 2 ? 2 : (c.s == 4 ? 4 : 0),
                    false);
    const QRectF bar(x0, y1, wn * c.R(0, 450), m);
    c.p.fillRect(bar, c.s == 4 ? QColor(18, 20, 26) : QColor(246, 246, 248));
    // The edge strip has its full size from the start, while the name bar grows out from under it.
    c.p.fillRect(QRectF(x0, y1, 0.006 * H, m), c.A);
    // Style 4 has a dark bar and needs light text; the other styles write in the panel colour on
    // near white.
    c.clippedText(bar, QRectF(x0 + cm, y1, wn, m), kLeft, c.it.text1, nf, c.s == 4 ? QColor(Qt::white) : c.panel);
    if (second) {
        const QRectF sb(x0 + d, y2, ws * c.R(200, 450), n);
        c.p.fillRect(sb, c.s == 2 ? c.panel : c.A);
        c.clippedText(sb, QRectF(x0 + d + cm, y2, ws, n), kLeft, c.it.text2, sf,
                      c.s == 2 ? QColor(Qt::white) : c.ink());
    }
    c.c.drawTag(x0, y1 - 0.006 * H, c.it.text3, c.R(420, 400));
}

void paintReveal(const GfxPaintContext &ctx)
{
    const Title c(ctx);
    const double H = c.H, x0 = c.x0;
    const double m = 0.07 * H, n = 0.04 * H, b = (c.s == 4 ? 0.008 : 0.005) * H;
    const QFont nf = gfxFitted(gfxFont(0.68 * m, c.s == 1 ? 2 : (c.s == 3 ? 1 : 4), true), c.it.text1, 0.55 * c.W);
    const QFont sf = gfxFitted(gfxFont(0.66 * n, 0, false), c.it.text2, 0.5 * c.W);
    const bool second = !c.it.text2.isEmpty();
    // The wider of the two lines plus 0.03 H. It is both the width of the text rectangles and the
    // distance the lines slide in.
    const double r = 0.03 * H + std::max(gfxAdvance(sf, c.it.text2), gfxAdvance(nf, c.it.text1));
    const double wb = 1.3 * r, hb = m + (second ? n : 0), y = c.B - hb;

    QLinearGradient back(x0, 0, x0 + wb, 0);
    back.setColorAt(0, withAlpha(c.panel, int(std::lround(170 * c.R(200, 500)))));
    back.setColorAt(1, withAlpha(c.panel, 0));
    c.p.fillRect(QRectF(x0, y - 0.01 * H, wb, hb + 0.02 * H), back);
    const double pb = c.R(0, 380);
    // Grows from the middle both ways: at pb = 0.5 the strip covers the middle half of the height.
    c.p.fillRect(QRectF(x0, y + hb / 2 - pb * hb / 2, b, pb * hb), c.A);

    c.p.save();
    // The clip begins at the strip's right edge, so the lines seem to come out from behind it.
    c.p.setClipRect(QRectF(x0 + b, y - 0.01 * H, wb, hb + 0.02 * H), Qt::IntersectClip);
    // At a factor of 0 the rectangle is shifted left by r. The longest line then ends 0.014 H
    // short of the clip, so it is fully hidden; at 1 it rests 0.016 H right of the strip. The
    // second line starts 130 later.
    drawShadowedText(c.p, QRectF(x0 + b + 0.016 * H - (1 - c.R(250, 550)) * r, y, r, m), kLeft, c.it.text1, nf,
                     Qt::white, 0.003 * H);
    if (second)
        drawTextIn(c.p, QRectF(x0 + b + 0.016 * H - (1 - c.R(380, 550)) * r, y + m, r, n), kLeft, c.it.text2, sf,
                   c.odd ? mixWithWhite(c.A, 0.3) : QColor(215, 220, 228));
    c.p.restore();
    c.c.drawTag(x0, y - 0.006 * H, c.it.text3, c.R(450, 400));
}

void paintBand(const GfxPaintContext &ctx)
{
    const Title c(ctx);
    const double H = c.H, W = c.W, x0 = c.x0;
    const bool second = !c.it.text2.isEmpty();
    const double h = (second ? 0.096 : 0.07) * H;
    // Each style step adds 0.05 of the width, so style 4 spans 0.7 W; the cap of 0.89 W takes over
    // from 8 upward.
    const double L = std::min((0.5 + 0.05 * c.s) * W, 0.89 * W);
    const QFont nf = gfxFitted(gfxFont((second ? 0.36 : 0.48) * h, c.s == 3 ? 1 : 0, true), c.it.text1, 0.75 * L);
    const QFont sf = gfxFitted(gfxFont(0.24 * h, 0, false), c.it.text2, 0.75 * L);
    const double pr = c.R(0, 520), y = c.B - h;
    const QRectF band(x0, y, L * pr, h);
    QLinearGradient grad(x0, 0, x0 + L, 0);
    grad.setColorAt(0, c.s == 2 ? c.panel : c.A);
    grad.setColorAt(0.55, withAlpha(c.panel, 235));
    // The right end fades out except in style 4, which stays nearly solid to the edge.
    grad.setColorAt(1, withAlpha(c.panel, c.s == 4 ? 235 : 0));
    c.p.fillRect(band, grad);
    c.p.fillRect(QRectF(x0, y + h - 0.003 * H, L * pr, 0.003 * H), withAlpha(c.A, 220));

    // The badge rides on the band's moving right end, so it waits until the band is over 0.6 of
    // its length and wide enough to carry it.
    if (pr > 0.6) {
        const double k = 0.72 * h;
        const QRectF sq(x0 + L * pr - k - 0.14 * h, y + (h - k) / 2, k, k);
        c.p.save();
        c.p.setOpacity(c.p.opacity() * c.R(380, 300));
        c.p.setBrush(c.s == 2 ? c.A : QColor(255, 255, 255, 30));
        c.p.setPen(QPen(withAlpha(c.A, 230), 0.002 * H, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        c.p.drawRect(sq);
        // text3 is cut to four characters to suit the square; without it the initials of text1 are
        // used. This design draws no separate tag.
        const QString badge = c.it.text3.isEmpty() ? gfxInitials(c.it.text1) : c.it.text3.left(4).toUpper();
        drawTextIn(c.p, sq, kCentred, badge, gfxFitted(gfxFont(0.36 * k, 4, true), badge, 0.8 * k), Qt::white);
        c.p.restore();
    }
    c.p.save();
    // Clipped to the band at its present width, so the text is uncovered as the band grows while
    // it also fades in.
    c.p.setClipRect(band, Qt::IntersectClip);
    c.p.setOpacity(c.p.opacity() * c.R(200, 400));
    const double xt = x0 + 0.3 * h;
    if (!second) {
        drawTextIn(c.p, QRectF(xt, y, 0.8 * L, h), kLeft, c.it.text1, nf, Qt::white);
    } else {
        drawTextIn(c.p, QRectF(xt, y + 0.08 * h, 0.8 * L, 0.5 * h), kLeft, c.it.text1, nf, Qt::white);
        drawTextIn(c.p, QRectF(xt, y + 0.55 * h, 0.8 * L, 0.36 * h), kLeft, c.it.text2, sf, QColor(225, 228, 235));
    }
    c.p.restore();
}

using Painter = void (*)(const GfxPaintContext &);
// Designs in catalogue order; 6 and any number not listed draw "Glow".
constexpr Painter kDesigns[] = {paintBlade, paintRibbon, paintBracket, paintCapsule, paintKicker, paintSplit,
                                paintGlow,  paintFrame,  paintStack,   paintReveal,  paintBand};

} // namespace

// The range comes from the table's own length, so a painter added at the end is reachable at once.
// Inserting one earlier shifts the numbers after it and can change what the fallback index 6
// draws.
void GfxPaintContext::paintTitleDesign() const
{
    const int n = int(std::size(kDesigns));
    kDesigns[design >= 0 && design < n ? design : 6](*this);
}
