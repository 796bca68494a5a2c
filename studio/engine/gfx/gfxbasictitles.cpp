// Straps, lower thirds and corner graphics of the basic catalogue, placed in
// the safe area the caller hands down.
#include "studio/engine/gfx/gfxbasicpainters.h"
#include "studio/engine/gfx/gfxframetime.h"

#include "studio/engine/gfx/easing.h"
#include "studio/engine/gfx/gfxdrawing.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTime>

#include <cmath>

namespace {

// Shapes the exits and several entrances. On the way out it starts slowly: halfway through the
// exit cube(0.5) is 0.125, so an eighth of the movement is done.
double cube(double x)
{
    return x * x * x;
}

// Callers pass elapsed time minus a delay, divided by a duration, so x is negative before a
// delayed part starts and above 1 once it has finished; limiting it is left to easeOutCubic.
double eo(double x)
{
    return easeOutCubic(x);
}

// Empty text measures 0, so a box sized from it shrinks to its padding. Measure with the very font
// that is drawn later, letter spacing included, or the box and its text drift apart.
double advance(const QFont &font, const QString &text)
{
    return text.isEmpty() ? 0.0 : QFontMetricsF(font).horizontalAdvance(text);
}

// Starts from the painter's font at px pixels and hands it to fitFontToWidth, so long user text is
// fitted to the width given instead of stretching its box without limit.
QFont fittedFont(const QPainter &p, double px, bool bold, const QString &text, double width)
{
    return fitFontToWidth(painterFont(p, px, bold), text, width);
}

// Leaves its font and pen set on the painter. A painter that draws shapes after a text therefore
// has to switch the pen off again, or the shapes get an outline in the text colour.
void textIn(QPainter &p, const QRectF &rect, int flags, const QString &text, const QFont &font, const QColor &color)
{
    if (text.isEmpty())
        return;
    p.setFont(font);
    p.setPen(color);
    p.drawText(rect, flags, text);
}

// None of these flags asks for wrapping; the quote, which needs it, builds its own set.
constexpr int kLeftMiddle = Qt::AlignLeft | Qt::AlignVCenter;
constexpr int kLeftBottom = Qt::AlignLeft | Qt::AlignBottom;
constexpr int kLeftTop = Qt::AlignLeft | Qt::AlignTop;

} // namespace

// The accent block grows first, then the name bar and the second line unroll from its right edge,
// each behind its own clip. The baseline y0 reserves the second row even when that line is empty,
// so the name bar keeps its height on screen.
void paintGfxLowerBar(QPainter &p, const GfxBasicFrame &f)
{
    const GfxItem &it = *f.item;
    const double W = f.width, H = f.height, t = f.timeMs, q = cube(f.exitProgress);
    const double L = f.area.left, Bottom = f.area.bottom;
    const double l = 0.075 * H, s = 0.048 * H, m = l + s;
    // Without text3 the block is a narrow stripe, with it a square as high as both rows. At H =
    // 1080, l is 81 and m is 132.84, so the width is 22.68 or 132.84.
    const double o = it.text3.isEmpty() ? 0.28 * l : m;
    const QFont F1 = fittedFont(p, 0.52 * l, true, it.text1, 0.7 * W);
    const QFont F2 = fittedFont(p, 0.55 * s, false, it.text2, 0.7 * W);
    const double N = advance(F1, it.text1) + 0.06 * H;
    const double D = it.text2.isEmpty() ? 0.0 : advance(F2, it.text2) + 0.05 * H;
    const double y0 = Bottom - s - l;
    p.save();
    // The exit slides everything left by up to 0.6 of the frame width; this design does not fade.
    p.translate(-0.6 * W * q, 0);
    // Staggered starts: the block runs from 0 to 380 ms, the name bar from 150 to 630 ms and the
    // second line from 300 to 780 ms.
    const double P1 = eo(t / 380), P2 = eo((t - 150) / 480), P3 = eo((t - 300) / 480);
    const double blockH = it.text2.isEmpty() ? l * P1 : (l + s) * P1;
    // The top edge starts half of m lower and rises while the height grows, so the block opens
    // from the middle of the two rows. At P1 = 1 it sits exactly at y0.
    p.fillRect(QRectF(L, y0 + 0.5 * m * (1 - P1), o, blockH), it.accent);
    if (!it.text3.isEmpty())
        textIn(p, QRectF(L, y0, o, m), Qt::AlignCenter, it.text3, fittedFont(p, 0.55 * l, true, it.text3, 0.8 * o),
               it.color2);
    const double x0 = L + o;
    const QRectF nameBar(x0, y0, P2 * N, l);
    p.fillRect(nameBar, gfxWithAlpha(it.color2, 235));
    // The text is laid out in the full width N and clipped to the part of the bar already open, so
    // it is uncovered in place instead of moving or being squeezed.
    p.setClipRect(nameBar);
    textIn(p, QRectF(x0 + 0.03 * H, y0, N, l), kLeftMiddle, it.text1, F1, Qt::white);
    p.setClipping(false);
    // D includes padding, so it is above 0 exactly when text2 has content.
    if (D > 0) {
        const QRectF second(x0, Bottom - s, P3 * D, s);
        p.fillRect(second, QColor(255, 255, 255, 235));
        p.setClipRect(second);
        textIn(p, QRectF(x0 + 0.025 * H, Bottom - s, D, s), kLeftMiddle, it.text2, F2, it.color2);
    }
    p.restore();
}

// The headline bar runs right from the label box and the second line opens below both. Without a
// second line y0 moves down by h, so the graphic still ends at the bottom of the area.
void paintGfxBreakingLowerThird(QPainter &p, const GfxBasicFrame &f)
{
    const GfxItem &it = *f.item;
    const double W = f.width, H = f.height, t = f.timeMs, q = cube(f.exitProgress);
    const double L = f.area.left, Bottom = f.area.bottom;
    const QString label = it.text3.isEmpty() ? QStringLiteral("BREAKING") : it.text3;
    const double g = 0.08 * H, h = 0.045 * H;
    const double y0 = it.text2.isEmpty() ? Bottom - g : Bottom - g - h;
    QFont LF = painterFont(p, 0.45 * g, true);
    // Set before advance() is called: the extra 8 percent per letter has to be part of the box
    // width B.
    LF.setLetterSpacing(QFont::PercentageSpacing, 108);
    const double B = advance(LF, label) + 0.05 * H;
    p.save();
    // Multiplies the opacity already on the painter, so a fade applied by the caller is kept.
    p.setOpacity(p.opacity() * (1 - q));
    p.translate(0, 0.05 * H * q);
    // easeOutBack overshoots 1 before it settles. The limit keeps the label box from growing past
    // B and covering the start of the headline bar.
    const double labelW = std::min(1.0, easeOutBack(clamp01(t / 420))) * B;
    // The left margin is used on both sides. With W = 1920, L = 96 and B = 300 the headline gets
    // 1920 - 192 - 300 = 1428 pixels.
    const double span = W - 2 * L - B;
    const QRectF bar(L + B, y0, span * eo((t - 200) / 520), g);
    p.fillRect(bar, QColor(250, 250, 250, 240));
    // The inner save and restore confine the clip to the headline; without them the label box
    // drawn next would be cut off by it.
    p.save();
    p.setClipRect(bar);
    textIn(p, QRectF(bar.left() + 0.025 * H, y0, span, g), kLeftMiddle, it.text1,
           fittedFont(p, 0.48 * g, true, it.text1, span - 0.05 * H), it.color2);
    p.restore();
    const QRectF box(L, y0, labelW, g);
    p.fillRect(box, it.accent);
    p.save();
    p.setClipRect(box);
    textIn(p, QRectF(L, y0, B, g), Qt::AlignCenter, label, LF, Qt::white);
    p.restore();
    if (!it.text2.isEmpty()) {
        const QRectF second(L, y0 + g, (W - 2 * L) * eo((t - 380) / 520), h);
        p.fillRect(second, gfxWithAlpha(it.color2, 235));
        p.setClipRect(second);
        textIn(p, QRectF(L + 0.025 * H, y0 + g, W - 2 * L, h), kLeftMiddle, it.text2,
               fittedFont(p, 0.55 * h, false, it.text2, W - 2 * L - 0.05 * H), Qt::white);
    }
    p.restore();
}

// The panel is as wide as the wider of its two lines plus 0.09 H. One factor u, entrance times
// remaining exit, drives both the fade and the upward shift, so the panel leaves by sinking back
// the way it came.
void paintGfxGlassPanel(QPainter &p, const GfxBasicFrame &f)
{
    const GfxItem &it = *f.item;
    const double W = f.width, H = f.height, t = f.timeMs, q = cube(f.exitProgress);
    const double L = f.area.left, Bottom = f.area.bottom;
    const QFont F1 = fittedFont(p, 0.05 * H, true, it.text1, 0.6 * W);
    const QFont F2 = fittedFont(p, 0.032 * H, false, it.text2, 0.6 * W);
    const double a1 = advance(F1, it.text1), a2 = advance(F2, it.text2);
    const bool two = !it.text2.isEmpty();
    const double ph = two ? 0.12 * H : 0.085 * H;
    const QRectF P(L, Bottom - ph, 0.09 * H + std::max(a1, a2), ph);
    p.save();
    const double u = eo(t / 500) * (1 - q);
    p.setOpacity(p.opacity() * u);
    p.translate(0, 0.04 * H * (1 - u));
    p.setPen(Qt::NoPen);
    // A dark layer goes under the translucent white gradient, which keeps the white text readable
    // over bright video.
    p.setBrush(QColor(0, 0, 0, 110));
    p.drawRoundedRect(P, 0.018 * H, 0.018 * H);
    QLinearGradient glass(P.topLeft(), P.bottomLeft());
    glass.setColorAt(0, QColor(255, 255, 255, 60));
    glass.setColorAt(1, QColor(255, 255, 255, 25));
    p.setBrush(glass);
    // The border scales with the frame but never gets thinner than 1: at H = 1080 it is 1.94, and
    // below a height of about 556 the lower limit takes over.
    p.setPen(QPen(QColor(255, 255, 255, 110), std::max(0.0018 * H, 1.0), Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    p.drawRoundedRect(P, 0.018 * H, 0.018 * H);
    p.setPen(Qt::NoPen);
    p.setBrush(it.accent);
    p.drawRoundedRect(QRectF(P.left() + 0.022 * H, P.top() + 0.2 * ph, 0.007 * H, 0.6 * ph), 0.003 * H, 0.003 * H);
    const QRectF A = P.adjusted(0.05 * H, 0.012 * H, -0.02 * H, -0.012 * H);
    textIn(p, two ? QRectF(A.left(), A.top(), A.width(), 0.58 * A.height()) : A, kLeftMiddle, it.text1, F1, Qt::white);
    if (two)
        textIn(p, QRectF(A.left(), A.top() + 0.58 * A.height(), A.width(), 0.42 * A.height()), kLeftMiddle, it.text2,
               F2, QColor(255, 255, 255, 210));
    p.restore();
}

// Both slanted boxes come in from the left edge of the frame, the second 160 ms after the first,
// and leave to the left while fading. Text rectangles are derived from the moving boxes, so the
// text travels with them.
void paintGfxSlantedName(QPainter &p, const GfxBasicFrame &f)
{
    const GfxItem &it = *f.item;
    const double W = f.width, H = f.height, t = f.timeMs, q = cube(f.exitProgress);
    const double L = f.area.left, Bottom = f.area.bottom;
    const double fh = 0.07 * H, s = 0.048 * H;
    const QFont F1 = fittedFont(p, 0.55 * fh, true, it.text1, 0.6 * W);
    const QFont F2 = fittedFont(p, 0.55 * s, false, it.text2, 0.6 * W);
    const double bw = advance(F1, it.text1) + 0.08 * H;
    const double sw = advance(F2, it.text2) + fh;
    p.save();
    p.setOpacity(p.opacity() * (1 - q));
    p.setPen(Qt::NoPen);
    const double X = 0.5 * W * q;
    // At t = 0 the left edge is L - (L + bw) = -bw, so the rectangle ends at the frame edge; at
    // 450 ms it rests at L. The exit shift X is subtracted on top.
    const QRectF name(L - cube(1 - clamp01(t / 450)) * (L + bw) - X, Bottom - s - fh - 0.006 * H, bw, fh);
    p.setBrush(it.accent);
    p.drawPolygon(slantedRect(name, 0.3 * fh));
    textIn(p, name.adjusted(0.03 * H, 0, 0, 0), kLeftMiddle, it.text1, F1, it.color2);
    if (!it.text2.isEmpty()) {
        // Rests 0.15 fh to the right of the name, which steps the second box in below the slanted
        // one.
        const QRectF second(0.15 * fh + L - (L + sw) * (1 - eo((t - 160) / 450)) - X, Bottom - s, sw, s);
        // The name text has set a pen, which would outline this polygon.
        p.setPen(Qt::NoPen);
        p.setBrush(gfxWithAlpha(it.color2, 235));
        p.drawPolygon(slantedRect(second, 0.3 * s));
        textIn(p, second.adjusted(0.03 * H, 0, 0, 0), kLeftMiddle, it.text2, F2, Qt::white);
    }
    p.restore();
}

// A pill grows to the right out of a round icon. The pill begins at the centre of the disc and the
// disc is painted last, so it hides the pill's left end; the text starts 0.15 b beyond the disc's
// edge.
void paintGfxSocialAccount(QPainter &p, const GfxBasicFrame &f)
{
    const GfxItem &it = *f.item;
    const double W = f.width, H = f.height, t = f.timeMs, q = cube(f.exitProgress);
    const double L = f.area.left, Bottom = f.area.bottom;
    const double b = 0.12 * H, r = 0.5 * b, e = 0.78 * b;
    const QPointF Cc(L + r, Bottom - r);
    const bool two = !it.text2.isEmpty();
    const QFont F1 = fittedFont(p, two ? 0.36 * e : 0.45 * e, true, it.text1, 0.55 * W);
    const QFont F2 = fittedFont(p, 0.24 * e, false, it.text2, 0.55 * W);
    const double w = std::max(advance(F1, it.text1), advance(F2, it.text2)) + 0.8 * b;
    p.save();
    p.setOpacity(p.opacity() * (1 - q));
    const double v = eo((t - 200) / 500);
    // Fully open, the pill is the text width plus 1.3 b wide. The text begins 0.65 b from its left
    // end, so the same 0.65 b remains on the right.
    const QRectF K(Cc.x(), Cc.y() - e / 2, (r + w) * v, e);
    p.setPen(Qt::NoPen);
    p.setBrush(gfxWithAlpha(it.color2, 230));
    p.drawRoundedRect(K, e / 2, e / 2);
    p.save();
    p.setClipRect(K);
    const QRectF X(Cc.x() + 0.65 * b, K.top(), w, e);
    if (!two) {
        textIn(p, X, kLeftMiddle, it.text1, F1, Qt::white);
    } else {
        textIn(p, QRectF(X.left(), X.top() + 0.1 * e, w, 0.48 * e), kLeftBottom, it.text1, F1, Qt::white);
        textIn(p, QRectF(X.left(), X.top() + 0.56 * e, w, 0.36 * e), kLeftTop, it.text2, F2, it.accent.lighter(120));
    }
    p.restore();
    // The origin moves to the centre of the disc so that the scale makes it grow in place; the
    // pill's clip has to be gone by now, or it would cut the disc.
    p.translate(Cc);
    const double pop = easeOutBack(t / 450);
    p.scale(pop, pop);
    p.setPen(Qt::NoPen);
    p.setBrush(it.accent);
    p.drawEllipse(QPointF(0, 0), r, r);
    const QString symbol = it.text3.isEmpty() ? QStringLiteral("@") : it.text3;
    textIn(p, QRectF(-b / 2, -b / 2, b, b), Qt::AlignCenter, symbol, fittedFont(p, r, true, symbol, 0.75 * b),
           it.color2);
    p.restore();
}

// The pin, the place and the second line sit on a strip that fades out to the right. The second
// line is chosen before anything is measured, because the strip's width depends on it.
void paintGfxLocationAndTime(QPainter &p, const GfxBasicFrame &f)
{
    const GfxItem &it = *f.item;
    const double W = f.width, H = f.height, t = f.timeMs, q = cube(f.exitProgress);
    const double L = f.area.left, Bottom = f.area.bottom;
    // The one basic design that shows the local time, read at every frame.
    const QString second = it.text2.isEmpty() ? gfxFrameNow().time().toString(QStringLiteral("HH:mm")) : it.text2;
    const double k = 0.1 * H;
    const QFont F1 = fittedFont(p, 0.36 * k, true, it.text1, 0.55 * W);
    const QFont F2 = fittedFont(p, 0.24 * k, false, second, 0.55 * W);
    // The text starts 0.9 k from the left, so 1.2 k of padding leaves 0.3 k after the wider line.
    const double sw = std::max(advance(F1, it.text1), advance(F2, second)) + 1.2 * k;
    const QRectF S(L, Bottom - k, sw, k);
    p.save();
    const double u = eo(t / 450) * (1 - q);
    p.setOpacity(p.opacity() * u);
    p.translate(-0.05 * H * (1 - u), 0);
    QLinearGradient fade(S.topLeft(), S.topRight());
    fade.setColorAt(0, gfxWithAlpha(it.color2, 230));
    fade.setColorAt(1, gfxWithAlpha(it.color2, 0));
    p.fillRect(S, fade);
    const QPointF P(S.left() + 0.45 * k, S.top() + 0.42 * k);
    const double a = 0.2 * k;
    QPainterPath circle;
    circle.addEllipse(P, a, a);
    QPainterPath tip;
    // The triangle's upper corners lie almost on the circle: 0.86 squared plus 0.5 squared is
    // about 0.99. The sides therefore leave the round head without a step.
    tip.addPolygon(QPolygonF({QPointF(P.x() - 0.86 * a, P.y() + 0.5 * a), QPointF(P.x() + 0.86 * a, P.y() + 0.5 * a),
                              QPointF(P.x(), P.y() + 2.1 * a)}));
    tip.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(it.accent);
    // Joining the two shapes first means their overlap is filled once, so a translucent accent
    // shows no darker patch.
    p.drawPath(circle.united(tip).simplified());
    p.setBrush(it.color2);
    p.drawEllipse(P, 0.4 * a, 0.4 * a);
    textIn(p, QRectF(S.left() + 0.9 * k, S.top(), sw, 0.58 * k), kLeftBottom, it.text1, F1, Qt::white);
    textIn(p, QRectF(S.left() + 0.9 * k, S.top() + 0.6 * k, sw, 0.36 * k), kLeftTop, second, F2,
           QColor(255, 255, 255, 200));
    p.restore();
}

// Centred on the frame width with 12 percent free on each side; only the bottom edge comes from
// the area. The quote wraps inside box A, which is lower when an author line needs room.
void paintGfxQuote(QPainter &p, const GfxBasicFrame &f)
{
    const GfxItem &it = *f.item;
    const double W = f.width, H = f.height, t = f.timeMs, q = cube(f.exitProgress);
    const double Bottom = f.area.bottom;
    const double ph = 0.15 * H;
    const QRectF Q0(0.12 * W, Bottom - ph, 0.76 * W, ph);
    p.save();
    const double u = eo(t / 500) * (1 - q);
    p.setOpacity(p.opacity() * u);
    p.translate(0, 0.03 * H * (1 - u));
    p.setPen(Qt::NoPen);
    p.setBrush(gfxWithAlpha(it.color2, 225));
    p.drawRoundedRect(Q0, 0.012 * H, 0.012 * H);
    p.fillRect(QRectF(Q0.left(), Q0.top(), 0.008 * H, ph), it.accent);
    textIn(p, QRectF(Q0.left() + 0.02 * H, Q0.top() - 0.12 * ph, 0.6 * ph, 0.8 * ph), kLeftTop,
           QStringLiteral("\u201C"), painterFont(p, 0.7 * ph, true), it.accent);
    const bool attributed = !it.text2.isEmpty();
    const QRectF A(Q0.left() + 0.6 * ph, Q0.top() + 0.1 * ph, Q0.width() - 0.75 * ph,
                   attributed ? 0.58 * ph : 0.8 * ph);
    QFont QF = painterFont(p, 0.22 * ph, false);
    // Italic is set before the fitting, since it changes the width of the text.
    QF.setItalic(true);
    constexpr int kWrap = Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignVCenter;
    // The fitting uses the same box and flags as the drawing below; if they differ, lines may
    // break in other places than those measured.
    QF = fitWrappedFontToBox(QF, it.text1, A, kWrap);
    textIn(p, A, kWrap, it.text1, QF, Qt::white);
    if (attributed) {
        const QString by = QStringLiteral("\u2014 ") + it.text2;
        textIn(p, QRectF(A.left(), Q0.top() + 0.68 * ph, A.width(), 0.26 * ph), Qt::AlignRight | Qt::AlignVCenter, by,
               fittedFont(p, 0.17 * ph, true, by, A.width()), it.accent);
    }
    p.restore();
}

// Three cells side by side: home team, score, away team. Each is as wide as its own text plus d,
// so the score box shifts with the length of the home name and is not centred on the strip.
void paintGfxScore(QPainter &p, const GfxBasicFrame &f)
{
    const GfxItem &it = *f.item;
    const double H = f.height, t = f.timeMs, q = cube(f.exitProgress);
    const double L = f.area.left, Top = f.area.top;
    const double e = 0.06 * H, d = 0.8 * e;
    const QFont TF = painterFont(p, 0.45 * e, true);
    const QFont SF = painterFont(p, 0.55 * e, true);
    const QString score = it.text3.isEmpty() ? QStringLiteral("0 : 0") : it.text3;
    const double a1 = advance(TF, it.text1), a2 = advance(TF, it.text2);
    const double sb = d + advance(SF, score);
    const double tw = (d + a1) + sb + (d + a2);
    p.save();
    // Entrance and exit share one path over the top edge. Fully displaced, the strip's lower edge
    // is at -0.02 H and its shadow's at -0.014 H, so both are out of the frame.
    p.translate(0, -(Top + e + 0.02 * H) * (cube(1 - clamp01(t / 450)) + q));
    p.setOpacity(p.opacity() * (1 - q));
    p.setPen(Qt::NoPen);
    const QRectF strip(L, Top, tw, e);
    p.setBrush(QColor(0, 0, 0, 80));
    p.drawRoundedRect(strip.translated(0.004 * H, 0.006 * H), 0.12 * e, 0.12 * e);
    p.setBrush(gfxWithAlpha(it.color2, 240));
    p.drawRoundedRect(strip, 0.12 * e, 0.12 * e);
    const QRectF box(L + d + a1, Top, sb, e);
    p.fillRect(box, it.accent);
    textIn(p, QRectF(L, Top, d + a1, e), Qt::AlignCenter, it.text1, TF, Qt::white);
    textIn(p, QRectF(L + d + a1 + sb, Top, d + a2, e), Qt::AlignCenter, it.text2, TF, Qt::white);
    textIn(p, box, Qt::AlignCenter, score, SF, it.color2);
    p.restore();
}

// Laid out from the right margin inwards: the optional info box ends at R and the tag with the
// pulsing dot stands to its left, or at R itself when text2 is empty.
void paintGfxLiveTag(QPainter &p, const GfxBasicFrame &f)
{
    const GfxItem &it = *f.item;
    const double W = f.width, H = f.height, t = f.timeMs, q = cube(f.exitProgress);
    const double R = f.area.right, Top = f.area.top;
    const double c = 0.055 * H;
    const QString label = it.text1.isEmpty() ? QStringLiteral("LIVE") : it.text1;
    QFont LF = painterFont(p, 0.48 * c, true);
    LF.setLetterSpacing(QFont::PercentageSpacing, 110);
    const QFont IF = painterFont(p, 0.42 * c, false);
    const double gw = advance(LF, label) + 1.1 * c;
    const double iw = it.text2.isEmpty() ? 0.0 : advance(IF, it.text2) + 0.7 * c;
    p.save();
    // The way in and out is the margin plus both boxes. With no info box the tag's left edge R -
    // gw is moved to exactly W.
    p.translate((iw + gw + W - R) * (cube(1 - clamp01(t / 450)) + q), 0);
    p.setPen(Qt::NoPen);
    const double k = 0.15 * c;
    if (iw > 0) {
        const QRectF info(R - iw, Top, iw, c);
        p.setBrush(gfxWithAlpha(it.color2, 225));
        p.drawRoundedRect(info, k, k);
        textIn(p, info, Qt::AlignCenter, it.text2, IF, Qt::white);
        // Drawing the info text has set a white pen, which the tag and the dot must not inherit.
        p.setPen(Qt::NoPen);
    }
    const QRectF G(R - iw - gw - (iw > 0 ? 0.1 * c : 0.0), Top, gw, c);
    p.setBrush(it.accent);
    p.drawRoundedRect(G, k, k);
    // The alpha swings between 140 and 255 and repeats about every 1634 ms (2 pi times 260). At t
    // = 0 it is 197.5, which gfxAlpha rounds to 198.
    p.setBrush(QColor(255, 255, 255, gfxAlpha(140 + 115 * (0.5 * std::sin(t / 260) + 0.5))));
    p.drawEllipse(QPointF(G.left() + 0.42 * c, G.center().y()), 0.14 * c, 0.14 * c);
    textIn(p, G.adjusted(0.7 * c, 0, -0.2 * c, 0), kLeftMiddle, label, LF, Qt::white);
    p.restore();
}

// Both boxes open from the left edge and uncover centred text that is already laid out at its
// final width. The fonts are not fitted here, so a long text makes its box longer.
void paintGfxCornerLabel(QPainter &p, const GfxBasicFrame &f)
{
    const GfxItem &it = *f.item;
    const double H = f.height, t = f.timeMs, q = cube(f.exitProgress);
    const double L = f.area.left, Top = f.area.top;
    const double c = 0.06 * H, d = 0.04 * H;
    QFont LF = painterFont(p, 0.52 * c, true);
    LF.setLetterSpacing(QFont::PercentageSpacing, 108);
    const QFont SF = painterFont(p, 0.55 * d, false);
    const double b = advance(LF, it.text1) + 0.05 * H;
    const double fw = it.text2.isEmpty() ? 0.0 : advance(SF, it.text2) + d;
    p.save();
    p.setOpacity(p.opacity() * (1 - q));
    const QRectF label(L, Top, eo(t / 420) * b, c);
    p.fillRect(label, it.accent);
    p.setClipRect(label);
    textIn(p, QRectF(L, Top, b, c), Qt::AlignCenter, it.text1, LF, it.color2);
    // The second box lies below the label, so the label's clip would hide it completely.
    p.setClipping(false);
    if (fw > 0) {
        const QRectF second(L, Top + c, eo((t - 180) / 420) * fw, d);
        p.fillRect(second, gfxWithAlpha(it.color2, 230));
        p.setClipRect(second);
        textIn(p, QRectF(L, Top + c, fw, d), Qt::AlignCenter, it.text2, SF, Qt::white);
    }
    p.restore();
}
