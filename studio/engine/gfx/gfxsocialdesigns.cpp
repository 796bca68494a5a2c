/*
 * Paints the social media graphics, with one function per design, picked from a table by the
 * dispatcher at the bottom. Each painter builds a small frame object from the context, measures
 * its fitted fonts first and derives its boxes from the text widths and fractions of H. It then
 * sets up the entrance motion and draws from back to front. Transforms, opacity and clips act on
 * whatever is drawn after them, so the order of statements matters. Changes meant for one part are
 * bracketed by save and restore, while those meant for the whole graphic stay on the painter on
 * return.
 */
#include "studio/engine/gfx/easing.h"
#include "studio/engine/gfx/gfxdesignhelpers.h"
#include "studio/engine/gfx/gfxdrawing.h"
#include "studio/engine/gfx/gfxrenderer.h"
#include "studio/engine/gfx/gfxtextmeasure.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

constexpr int kLeft = Qt::AlignLeft | Qt::AlignVCenter;
constexpr int kLeftBottom = Qt::AlignLeft | Qt::AlignBottom;
constexpr int kLeftTop = Qt::AlignLeft | Qt::AlignTop;
constexpr int kRight = Qt::AlignRight | Qt::AlignVCenter;
constexpr int kCentred = Qt::AlignCenter;

struct Social : GfxDesignFrame
{
    using GfxDesignFrame::GfxDesignFrame;
    // Each design that shows an icon passes its own offset, so two designs with the same s get
    // different icons. With s = 3, icon(0) gives 3 and icon(6) gives 9 % 7 = 2.
    int icon(int offset) const { return (s + offset) % 7; }
    // Rises past 1 over l ms and falls back with the exit.
    double pop(double l) const
    {
        // The exit enters as a cube, so the shape hardly shrinks at first: halfway out, 1 - 0.125
        // = 0.875 of the size is left. At the end the result is 0.
        const double e = clamp01(c.exitProgress);
        return (1 - e * e * e) * easeOutBack(clamp01(t / l));
    }
    // Leaves the painter without a pen and with this brush set. paintClick relies on that when it
    // draws its icon box straight afterwards without an outline.
    void rounded(const QRectF &r, double radius, const QBrush &brush) const
    {
        p.setPen(Qt::NoPen);
        p.setBrush(brush);
        p.drawRoundedRect(r, radius, radius);
    }
};

// Insets all four sides, so width and height each fall by twice the amount: a disc 0.64 cc wide
// shrunk by 0.14 cc leaves 0.36 cc for the icon.
QRectF shrunk(const QRectF &r, double by) { return r.adjusted(by, by, -by, -by); }

void paintBubble(const GfxPaintContext &ctx)
{
    const Social c(ctx);
    const double H = c.H, x0 = c.x0;
    const double cc = 0.084 * H, d = 0.3 * cc, b = 0.018 * H;
    const QFont af = gfxFitted(gfxFont(0.3 * cc, 0, true), c.it.text1, 0.4 * c.W);
    const QFont mf = gfxFitted(gfxFont(0.24 * cc, 0, false), c.it.text2, 0.4 * c.W);
    // The text starts one cc right of x0, past the icon disc, so the extra 1.5 cc leaves half a cc
    // free after the longer line.
    const double w = std::max(gfxAdvance(mf, c.it.text2), gfxAdvance(af, c.it.text1)) + 1.5 * cc;
    // The bubble is lifted by b so that the tip of its tail, not its body, ends at c.B.
    const QRectF bubble(x0, c.B - b - cc, w, cc);
    const double k = c.pop(480);
    if (k <= 0)
        return;
    // Scaling about the left end of the tail's base line makes the bubble grow out of that corner.
    // Without the two translations it would scale about the painter's origin and slide across the
    // picture.
    const QPointF pivot(x0, bubble.bottom() + b);
    c.p.translate(pivot);
    c.p.scale(k, k);
    c.p.translate(-pivot);
    // Full opacity is reached at half size. The cap matters because k goes above 1 while the pop
    // overshoots.
    c.p.setOpacity(c.p.opacity() * std::min(2 * k, 1.0));

    const double tx = x0 + (c.odd ? 0.35 : 0.6) * cc, bottom = bubble.bottom();
    QPainterPath shape;
    shape.addRoundedRect(bubble, d, d);
    QPainterPath tail;
    // The tail begins 2 above the bubble's lower edge so that the two paths overlap. They are then
    // united and filled once, as two fills of the translucent panel colour would show a darker
    // overlap.
    tail.addPolygon(QPolygonF({{tx, bottom - 2}, {tx + 1.4 * b, bottom - 2}, {tx - 0.3 * b, bottom + b}}));
    tail.closeSubpath();
    // This also picks the text colours below: dark text on the light bubble, light text on the
    // panel colour.
    const bool light = c.s >= 3;
    c.p.setPen(Qt::NoPen);
    c.p.setBrush(light ? QColor(250, 250, 250) : withAlpha(c.panel, 238));
    c.p.drawPath(shape.united(tail));

    const QRectF disc(x0 + 0.18 * cc, bubble.top() + 0.18 * cc, 0.64 * cc, 0.64 * cc);
    c.p.setBrush(c.A);
    c.p.drawEllipse(disc);
    drawGfxIcon(c.p, c.icon(0), shrunk(disc, 0.14 * cc), c.ink());
    // Multiplies the opacity already set, so the pop's fade still counts. It comes after the
    // bubble and icon because only the two lines of text should fade in late.
    c.p.setOpacity(c.p.opacity() * c.R(200, 400));
    drawTextIn(c.p, QRectF(x0 + cc, bubble.top() + 0.1 * cc, w, 0.44 * cc), kLeftBottom, c.it.text1, af,
               light ? c.panel : QColor(Qt::white));
    drawTextIn(c.p, QRectF(x0 + cc, bubble.top() + 0.54 * cc, w, 0.38 * cc), kLeftTop, c.it.text2, mf,
               light ? withAlpha(c.panel, 190) : QColor(200, 205, 214));
}

void paintProfileCard(const GfxPaintContext &ctx)
{
    const Social c(ctx);
    const double H = c.H, x0 = c.x0;
    const double b = 0.1 * H, o = 0.16 * b;
    const QFont af = gfxFitted(gfxFont(0.25 * b, 0, true), c.it.text1, 0.32 * c.W);
    const QFont mf = gfxFitted(gfxFont(0.19 * b, 0, false), c.it.text2, 0.32 * c.W);
    const QFont bf = gfxFont(0.2 * b, 0, true);
    // Zero stands for "no button": it reserves no width in the card and ends the function before
    // the button is drawn.
    const double g = c.it.text3.isEmpty() ? 0 : gfxAdvance(bf, c.it.text3) + 0.6 * b;
    // The text starts at x0 + b, since avatar and margins take o + (b - 2o) + o. The remaining 3o
    // + g holds the button, a margin of o to its right and a gap of 2o to its left.
    const double w = std::max(gfxAdvance(mf, c.it.text2), gfxAdvance(af, c.it.text1)) + b + 3 * o + g;
    const QRectF card(x0, c.B - b, w, b);
    c.c.enterMotion(card, c.R(0, 450), c.s == 1 ? 3 : (c.s == 3 ? 2 : 0), false);
    c.p.setPen(QPen(QColor(255, 255, 255, 30), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    c.p.setBrush(withAlpha(c.panel, 238));
    c.p.drawRoundedRect(card, o, o);

    const QRectF avatar(x0 + o, card.top() + o, b - 2 * o, b - 2 * o);
    QRadialGradient grad(avatar.center(), avatar.width() / 2);
    grad.setColorAt(0, mixWithWhite(c.A, 0.15));
    grad.setColorAt(1, mixWithBlack(c.A, 0.15));
    // The card's thin outline pen has to be cleared here, or the avatar would get the outline too.
    c.p.setPen(Qt::NoPen);
    c.p.setBrush(grad);
    c.p.drawEllipse(avatar);
    drawGfxIcon(c.p, c.icon(2), shrunk(avatar, 0.22 * avatar.width()), c.ink());
    const double xt = avatar.right() + o;
    drawTextIn(c.p, QRectF(xt, card.top() + 0.12 * b, w, 0.42 * b), kLeftBottom, c.it.text1, af, Qt::white);
    drawTextIn(c.p, QRectF(xt, card.top() + 0.56 * b, w, 0.32 * b), kLeftTop, c.it.text2, mf, QColor(190, 196, 206));
    if (g <= 0)
        return;
    // The button swells and shrinks by 4 % around its size, one cycle taking 2π · 300, about 1885
    // units of t. The second factor lets it grow in from nothing, and at 0 there is nothing to
    // draw.
    const double k = (1 + 0.04 * std::sin(c.t / 300)) * c.R(450, 400);
    if (k <= 0)
        return;
    const QRectF button(card.right() - o - g, card.center().y() - 0.2 * b, g, 0.4 * b);
    c.p.save();
    // The scale works about the button's own centre, so the pulse does not shift it against the
    // card.
    c.p.translate(button.center());
    c.p.scale(k, k);
    c.p.translate(-button.center());
    c.rounded(button, 0.2 * b, c.A);
    drawTextIn(c.p, button, kCentred, c.it.text3, bf, c.ink());
    c.p.restore();
}

void paintClick(const GfxPaintContext &ctx)
{
    const Social c(ctx);
    const double H = c.H, x0 = c.x0, t = c.t;
    const double cc = 0.06 * H, y = c.B - cc;
    const QFont lf = gfxFitted(gfxFont(0.42 * cc, 0, true), c.it.text1, 0.3 * c.W);
    const QFont nf = gfxFont(0.36 * cc, 0, true);
    const QFont mf = gfxFitted(gfxFont(0.3 * cc, 0, false), c.it.text2, 0.4 * c.W);
    const double e = gfxAdvance(lf, c.it.text1) + 1.6 * cc;
    // The width is measured with the check mark included, so the pill keeps its size when the
    // label changes from plain to checked.
    const QString checked = QStringLiteral("✓ ") + c.it.text3;
    const double pw = c.it.text3.isEmpty() ? 0 : gfxAdvance(nf, checked) + 0.9 * cc;
    const bool message = !c.it.text2.isEmpty();
    // With a message the motion's box starts 0.6 cc higher, to take in the line of text above the
    // bar.
    c.c.enterMotion(QRectF(x0, message ? y - 0.6 * cc : y, e + pw, cc), c.R(0, 400), c.s == 2 ? 2 : 0, false);

    const double radius = (c.odd ? 0.5 : 0.12) * cc;
    c.rounded(QRectF(x0, y, e, cc), radius, withAlpha(c.panel, 240));
    const QRectF iconBox(x0 + 0.14 * cc, y + 0.14 * cc, 0.72 * cc, 0.72 * cc);
    c.p.setBrush(c.A);
    if (c.odd)
        c.p.drawEllipse(iconBox);
    else
        c.p.drawRoundedRect(iconBox, 0.1 * cc, 0.1 * cc);
    drawGfxIcon(c.p, c.icon(4), shrunk(iconBox, 0.14 * cc), c.ink());
    drawTextIn(c.p, QRectF(x0 + 1.05 * cc, y, e, cc), kLeft, c.it.text1, lf, Qt::white);

    if (message) {
        // The message has its own fade, and the restore keeps that opacity away from the pill and
        // the pointer.
        c.p.save();
        c.p.setOpacity(c.p.opacity() * c.R(250, 400));
        drawShadowedText(c.p, QRectF(x0 + 0.1 * cc, y - 0.62 * cc, 0.5 * c.W, 0.58 * cc), kLeft, c.it.text2, mf,
                         Qt::white, 0.002 * H);
        c.p.restore();
    }
    // Without a third text there is no pill, and so no pointer to click it.
    if (pw <= 0)
        return;
    // Only the width of the pill grows. The label is centred in the full width pw and clipped to
    // the pill, so it is uncovered from the left instead of moving along.
    const QRectF pill(x0 + e + 0.15 * cc, y + 0.14 * cc, pw * c.R(800, 400), 0.72 * cc);
    const bool done = t > 2000;
    c.rounded(pill, 0.14 * cc, done ? QColor(245, 245, 245) : c.A);
    c.p.save();
    // Intersecting keeps a clip that is already set on the painter, where replacing it would let
    // the label draw outside it.
    c.p.setClipRect(pill, Qt::IntersectClip);
    drawTextIn(c.p, QRectF(pill.left(), pill.top(), pw, 0.72 * cc), kCentred, done ? checked : c.it.text3, nf,
               done ? c.panel : c.ink());
    c.p.restore();
    if (t <= 1000 || t >= 3400)
        return;
    // The pointer shows while t is between 1000 and 3400 and travels from 1100 to 1900. At t =
    // 1500 the ratio is 0.5, which is half of the way.
    const double q = easeInOutCubic(clamp01((t - 1100) / 800));
    const QPointF from(pill.left() + 1.4 * pw, y + 1.6 * cc), to(pill.left() + 0.6 * pw, pill.center().y());
    const QPointF tip = from + (to - from) * q;
    // The pointer shrinks for a moment after arriving, as if pressing. The pill switches to its
    // checked look at 2000, inside this 1900 to 2050 window, so the times have to be changed
    // together.
    const double r = t > 1900 && t < 2050 ? 0.42 * cc : 0.5 * cc;
    QPolygonF pointer;
    // The outline is given in multiples of r from the tip, which is the first point. A smaller r
    // therefore shrinks the arrow while its tip stays on the target.
    for (const QPointF &o : {QPointF(0, 0), QPointF(0, r), QPointF(0.28 * r, 0.74 * r), QPointF(0.5 * r, 1.1 * r),
                             QPointF(0.62 * r, 1.04 * r), QPointF(0.42 * r, 0.68 * r), QPointF(0.74 * r, 0.68 * r)})
        pointer << tip + o;
    c.p.setPen(QPen(QColor(20, 20, 24), 0.04 * cc, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    c.p.setBrush(Qt::white);
    c.p.drawPolygon(pointer);
}

void paintRing(const GfxPaintContext &ctx)
{
    const Social c(ctx);
    const double H = c.H, x0 = c.x0, t = c.t;
    const double a = 0.075 * H;
    const QRectF disc(x0, c.B - a, a, a);
    const double k = c.pop(500);
    c.p.save();
    c.p.translate(disc.center());
    c.p.scale(k, k);
    // Even variants also untwist as they grow: at k = 0.5 the disc is turned by -4 degrees, at 1
    // it is straight, and the overshoot turns it slightly the other way.
    if (!c.odd)
        c.p.rotate((1 - k) * -8);
    c.p.translate(-disc.center());
    // There is no early return at zero scale, because the text beside the disc runs on its own
    // timing.
    if (k > 0) {
        c.p.setPen(Qt::NoPen);
        c.p.setBrush(withAlpha(c.panel, 240));
        c.p.drawEllipse(disc);
        c.p.setPen(QPen(c.A, 0.07 * a, Qt::SolidLine, Qt::RoundCap, Qt::BevelJoin));
        c.p.setBrush(Qt::NoBrush);
        // One full turn takes 6 · 360 = 2160 units of t. Qt counts arc angles in sixteenths of a
        // degree, counterclockwise, so the negated angle turns clockwise. The two arcs of 110
        // degrees start half a turn apart, which leaves two gaps of 70.
        const double phi = std::fmod(t / 6, 360.0);
        const QRectF ring = shrunk(disc, 0.05 * a);
        c.p.drawArc(ring, int(std::lround(-phi * 16)), 110 * 16);
        c.p.drawArc(ring, int(std::lround((180 - phi) * 16)), 110 * 16);
        drawGfxIcon(c.p, c.icon(6), shrunk(disc, 0.28 * a), c.A);
    }
    c.p.restore();

    const QString &account = c.it.text1;
    // The font is fitted to the whole account text, not to the part typed so far, so its size
    // stays the same while letters appear.
    const QFont af = gfxFitted(gfxFont(0.42 * a, c.s >= 3 ? 1 : 0, true), account, 0.4 * c.W);
    const int len = int(account.size());
    // One more character shows every 55 units after 350: at t = 900 that is 550 / 55 = 10. The
    // clamp covers times before the start, and it runs before the conversion to int so that a
    // large quotient cannot overflow.
    const int n = int(std::clamp(std::trunc((t - 350) / 55), 0.0, double(len)));
    const double ex = clamp01(c.c.exitProgress);
    c.p.setOpacity(c.p.opacity() * (1 - ex * ex * ex));
    const double xt = disc.right() + 0.25 * a, top = disc.top();
    const QString shown = account.left(n);
    drawShadowedText(c.p, QRectF(xt, top - 0.04 * a, 0.5 * c.W, 0.58 * a), kLeftBottom, shown, af, Qt::white,
                     0.002 * H);
    // The typing mark is on for 300 of every 500 units until the last character is out. A negative
    // t would give a negative remainder and keep it lit, hence the max.
    if (n < len && std::fmod(std::max(t, 0.0), 500) < 300)
        c.p.fillRect(QRectF(xt + gfxAdvance(af, shown) + 2, top + 0.14 * a, 0.003 * H, 0.38 * a), c.A);
    // The start is the moment typing ends, so underline and second line follow the last letter: 10
    // characters give 10 · 55 + 350 = 900. Change it together with the typing speed above.
    const double pu = c.R(len * 55 + 350, 400);
    c.p.fillRect(QRectF(xt, top + 0.58 * a, gfxAdvance(af, account) * pu, 0.003 * H), c.A);
    c.p.setOpacity(c.p.opacity() * pu);
    drawShadowedText(c.p, QRectF(xt, top + 0.62 * a, 0.5 * c.W, 0.4 * a), kLeftTop, c.it.text2,
                     gfxFitted(gfxFont(0.28 * a, 0, false), c.it.text2, 0.4 * c.W), QColor(230, 232, 238), 0.002 * H);
}

void paintDuo(const GfxPaintContext &ctx)
{
    const Social c(ctx);
    const double H = c.H, x0 = c.x0;
    const double cc = 0.056 * H, b = 0.042 * H, y1 = c.B - b - cc, y2 = c.B - b;
    const QFont af = gfxFitted(gfxFont(0.44 * cc, 0, true), c.it.text1, 0.35 * c.W);
    // Both lower texts are joined only to fit one font for the two; they are drawn separately
    // below.
    const QString lower = c.it.text3.isEmpty() ? c.it.text2 : c.it.text2 + QStringLiteral("   ") + c.it.text3;
    const QFont lf = gfxFitted(gfxFont(0.5 * b, 0, false), lower, 0.45 * c.W);
    const double f = gfxAdvance(af, c.it.text1) + 1.6 * cc;

    c.p.save();
    // At the start the upper bar is moved left by its right edge plus 20, so that it ends at -20,
    // just outside the picture.
    c.p.translate(-(1 - c.R(0, 450)) * (x0 + f + 20), 0);
    c.p.fillRect(QRectF(x0, y1, f, cc), withAlpha(c.panel, 240));
    const QRectF sq(x0, y1, cc, cc);
    c.p.fillRect(sq, c.odd ? c.A : mixWithWhite(c.panel, 0.12));
    drawGfxIcon(c.p, c.icon(1), shrunk(sq, 0.24 * cc), c.odd ? c.ink() : c.A);
    drawTextIn(c.p, QRectF(x0 + 1.25 * cc, y1, f, cc), kLeft, c.it.text1, af, Qt::white);
    c.p.restore();

    if (c.it.text2.isEmpty() && c.it.text3.isEmpty())
        return;
    // The upper bar's shift has been undone by the restore, so the lower bar can come in from the
    // right on its own, later timing.
    c.p.translate(0.945 * c.W * (1 - c.R(200, 450)), 0);
    // The box around the third text takes 0.8 b more than the text. The other 0.4 b of this
    // reserve, with the margins in L, parts it from the second text and the bar's end.
    const double g = c.it.text3.isEmpty() ? 0 : gfxAdvance(lf, c.it.text3) + 1.2 * b;
    const double L = 0.8 * b + gfxAdvance(lf, c.it.text2) + g;
    c.p.fillRect(QRectF(x0, y2, L, b), c.A);
    drawTextIn(c.p, QRectF(x0 + 0.4 * b, y2, L, b), kLeft, c.it.text2, lf, c.ink());
    if (g > 0) {
        const double hw = gfxAdvance(lf, c.it.text3) + 0.8 * b;
        const QRectF box(x0 + L - hw - 0.15 * b, y2 + 0.14 * b, hw, 0.72 * b);
        c.p.fillRect(box, c.panel);
        drawTextIn(c.p, box, kCentred, c.it.text3, lf, Qt::white);
    }
}

// The hashtag as shown: trimmed, with "#" in front unless it starts with "#" or "@".
QString shownTag(const QString &text)
{
    // " news " becomes "#news" and "@name" stays as it is. Empty text gives a lone "#", so the
    // result has at least one character.
    const QString t = text.trimmed();
    if (t.startsWith(QLatin1Char('#')) || t.startsWith(QLatin1Char('@')))
        return t;
    return QLatin1Char('#') + t;
}

void paintHashtag(const GfxPaintContext &ctx)
{
    const Social c(ctx);
    const double H = c.H, x0 = c.x0;
    const QString tag = shownTag(c.it.text1);
    const double e = 0.07 * H, d = 0.036 * H;
    const QFont tf = gfxFitted(gfxFont(0.78 * e, c.odd ? 1 : 4, true), tag, 0.55 * c.W);
    const QFont cf = gfxFitted(gfxFont(0.6 * d, 0, false), c.it.text2, 0.5 * c.W);
    const double g = gfxAdvance(tf, tag);
    const double cw = c.it.text2.isEmpty() ? 0 : gfxAdvance(cf, c.it.text2) + 0.8 * d;
    // The gap of 0.008 H between tag and caption holds the underline, which is 0.005 H thick.
    const double yc = c.B - d, yh = yc - e - 0.008 * H;
    c.c.enterMotion(QRectF(x0, yh, std::max(cw, g), d + e), c.R(0, 450), c.s == 2 ? 3 : (c.s == 4 ? 1 : 2), false);
    // The first character is split off to get the accent colour. The rest starts where its advance
    // ends, so both parts must use the same font.
    const QString first = tag.left(1), rest = tag.mid(1);
    const double fa = gfxAdvance(tf, first);
    drawTextIn(c.p, QRectF(x0, yh, fa + 4, e), kLeft, first, tf, c.A);
    drawShadowedText(c.p, QRectF(x0 + fa, yh, g, e), kLeft, rest, tf, Qt::white, 0.003 * H);
    c.p.fillRect(QRectF(x0, yh + e, g * c.R(250, 600), 0.005 * H), c.A);
    if (cw <= 0)
        return;
    const double pr = c.R(400, 450);
    c.p.fillRect(QRectF(x0, yc + 0.002 * H, cw * pr, d), withAlpha(c.panel, 230));
    c.p.save();
    // The clip widens with the caption's background, so the text is uncovered from left to right
    // along with it.
    c.p.setClipRect(QRectF(x0, yc, cw * pr, d + 0.004 * H), Qt::IntersectClip);
    drawTextIn(c.p, QRectF(x0 + 0.4 * d, yc + 0.002 * H, cw, d), kLeft, c.it.text2, cf, Qt::white);
    c.p.restore();
}

void paintNotification(const GfxPaintContext &ctx)
{
    const Social c(ctx);
    const double H = c.H, x0 = c.x0;
    const double b = 0.104 * H, D = 0.14 * b, e = 0.2 * b, r = 0.18 * b;
    const QFont appf = gfxFont(0.15 * b, 0, true);
    const QFont nowf = gfxFont(0.15 * b, 0, false);
    const QFont titlef = gfxFitted(gfxFont(0.2 * b, 0, true), c.it.text1, 0.34 * c.W);
    const QFont bodyf = gfxFitted(gfxFont(0.18 * b, 0, false), c.it.text2, 0.34 * c.W);
    // The header line adds b to its text to leave room for the "now" at the right. The card never
    // gets narrower than 3.2 b, even with short texts.
    const double w = std::max(3.2 * b, 2 * D + e +
                                           std::max({gfxAdvance(titlef, c.it.text1), gfxAdvance(bodyf, c.it.text2),
                                                     gfxAdvance(appf, c.it.text3) + b}));
    const QRectF card(x0, c.B - b, w, b);
    // At k = 0 the card's right edge lies 0.02 W outside the left side. When the pop passes 1 the
    // factor turns negative, so the card slides a little too far right and then settles.
    c.p.translate(-(1 - c.pop(550)) * (card.right() + 0.02 * c.W), 0);
    // The shadow is the same shape moved down and has to be drawn before the card that covers it.
    c.rounded(card.translated(0, 0.004 * H), r, QColor(0, 0, 0, 70));
    c.rounded(card, r, c.odd ? withAlpha(c.panel, 240) : QColor(250, 250, 252, 245));
    const QColor text = c.odd ? QColor(Qt::white) : QColor(24, 26, 32);
    const QColor detail = c.odd ? QColor(170, 176, 188) : QColor(110, 114, 124);
    const QRectF icon(x0 + D, card.top() + D, e, e);
    c.rounded(icon, 0.05 * b, c.A);
    drawGfxIcon(c.p, c.icon(5), shrunk(icon, 0.03 * b), c.ink());
    drawTextIn(c.p, QRectF(icon.right() + 0.08 * b, icon.top() - 0.02 * b, w, e + 0.04 * b), kLeft,
               c.it.text3.toUpper(), appf, detail);
    drawTextIn(c.p, QRectF(x0, icon.top() - 0.02 * b, w - D, e + 0.04 * b), kRight,
               QCoreApplication::translate("Gfx", "now"), nowf, detail);
    drawTextIn(c.p, QRectF(x0 + D, icon.bottom() + 0.04 * b, w, 0.26 * b), kLeft, c.it.text1, titlef, text);
    drawTextIn(c.p, QRectF(x0 + D, icon.bottom() + 0.3 * b, w, 0.24 * b), kLeft, c.it.text2, bodyf, text);
}

using Painter = void (*)(const GfxPaintContext &);
// Designs in catalogue order; any later number draws "Notification".
constexpr Painter kDesigns[] = {paintBubble, paintProfileCard, paintClick,       paintRing,
                                paintDuo,    paintHashtag,     paintNotification};

} // namespace

void GfxPaintContext::paintSocialDesign() const
{
    // Numbers below 0 or past the end both use the last entry: with seven entries, -1 and 7 draw
    // index 6. A painter appended to the table would therefore become the new fallback.
    const int n = int(std::size(kDesigns));
    kDesigns[design >= 0 && design < n ? design : n - 1](*this);
}
