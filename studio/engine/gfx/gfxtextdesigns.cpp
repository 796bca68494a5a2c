/*
 * Draws an item's texts as one of seven card designs, picked by number in paintTextDesign. Each
 * painter builds a Card from the context, measures its wrapped texts to get the block height, and
 * calls Card::place, which moves and scales the painter so that the rest is drawn from (0, 0) in
 * block coordinates. Measuring has to come first, since place needs the final size to fit and
 * centre the block. The painters return with transform, opacity, pen and brush changed, so the
 * caller has to save and restore the painter around them.
 */
#include "studio/engine/gfx/easing.h"
#include "studio/engine/gfx/gfxdesignhelpers.h"
#include "studio/engine/gfx/gfxdrawing.h"
#include "studio/engine/gfx/gfxrenderer.h"
#include "studio/engine/gfx/gfxtextmeasure.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {

constexpr int kWrap = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
constexpr int kLeft = Qt::AlignLeft | Qt::AlignVCenter;
constexpr int kRight = Qt::AlignRight | Qt::AlignVCenter;
constexpr int kCentred = Qt::AlignCenter;

// Short names for the values that the designs use all the time, gathered for one paint call. It
// keeps references to the context, painter and item, so it must not outlive them, and both
// pointers in the context must be set. The block width is 0.31 of the frame width, 595.2 at 1920;
// odd style numbers select a variant within a design.
struct Card
{
    const GfxPaintContext &c;
    QPainter &p;
    const GfxItem &it;
    double W, H, t, w;
    int s;
    bool odd;
    QColor A, C2;

    explicit Card(const GfxPaintContext &ctx)
        : c(ctx), p(*ctx.painter), it(*ctx.item), W(ctx.width), H(ctx.height), t(ctx.timeMs), w(0.31 * ctx.width),
          s(ctx.style), odd(ctx.style % 2 == 1), A(ctx.item->accent), C2(ctx.item->color2)
    {
    }
    double R(double d, double l) const { return c.reveal(d, l); }
    QColor ink() const { return gfxTextOn(A); }

    // The block stands at the right edge of the placement area, shrunk to fit it, and enters by style.
    void place(double bw, double bh) const
    {
        // At least 1, so that an inverted area cannot produce a zero or negative scale.
        const double v = std::max(c.bottom - 0.01 * H - (c.top + 0.01 * H), 1.0);
        // Only ever shrinks. At 1920 x 1080 with an area from 0 to 540, v is 518.4; a block 648
        // high is scaled by 0.8 and its left edge lands at 1814.4 - 476.16 = 1338.24.
        const double e = std::min(v / bh, 1.0);
        p.translate(0.945 * W - e * bw, c.top + 0.01 * H + (v - e * bh) / 2);
        p.scale(e, e);
        const double r = R(0, 480);
        if (s >= 1 && s <= 3)
            c.enterMotion(QRectF(0, 0, bw, bh), r, s, false);
        else
            p.translate((0.02 * H + 0.055 * W + bw) * (1 - r) / e, 0);
    }
    void rounded(const QRectF &r, double radius, const QBrush &brush) const
    {
        p.setPen(Qt::NoPen);
        p.setBrush(brush);
        p.drawRoundedRect(r, radius, radius);
    }
};

// Shows text3 as a pill on top, then text1 as the heading and text2 as the body.
void paintNote(const GfxPaintContext &ctx)
{
    const Card c(ctx);
    const double H = c.H, w = c.w, cm = 0.024 * H, iw = w - 2 * cm;
    const QFont hf = gfxFont(0.04 * H, c.odd ? 1 : 0, true);
    const QFont tf = gfxFont(0.027 * H, 0, false);
    const double g = c.it.text3.isEmpty() ? 0 : 0.034 * H;
    const double hh = gfxWrappedHeight(hf, c.it.text1, iw), th = gfxWrappedHeight(tf, c.it.text2, iw);
    // This sum has to match the steps of y below, or the text leaves the box. A missing tag or
    // body takes its gap with it, so no empty strip remains.
    const double D = 2 * cm + g + (g > 0 ? 0.5 * cm : 0) + hh + (th > 0 ? 0.4 * cm + th : 0);
    c.place(w, D);
    c.rounded(QRectF(0, 0, w, D), (c.s <= 2 ? 0.014 : 0.004) * H, withAlpha(c.C2, 236));
    c.p.fillRect(QRectF(0, cm, 0.006 * H, D - 2 * cm), c.A);
    double y = cm;
    if (g > 0) {
        const QString tag = c.it.text3.toUpper();
        const QFont gf = gfxFont(0.56 * g, 1, true);
        // The extra width g gives half a pill height of padding on each side, just the radius of
        // the round ends.
        const QRectF pill(cm, cm, gfxAdvance(gf, tag) + g, g);
        c.rounded(pill, 0.5 * g, c.A);
        drawTextIn(c.p, pill, kCentred, tag, gf, c.ink());
        y = cm + g + 0.5 * cm;
    }
    // Multiplied into the current opacity, as setting it outright would drop any fade applied by
    // place. Only what is drawn from here on fades in late; the box and pill are already there.
    c.p.setOpacity(c.p.opacity() * c.R(200, 450));
    gfxDrawWrapped(c.p, QRectF(cm, y, iw, hh), c.it.text1, hf, Qt::white);
    gfxDrawWrapped(c.p, QRectF(cm, y + hh + 0.4 * cm, iw, th), c.it.text2, tf, QColor(210, 214, 222));
}

// Here text2 is the quotation and text1 the name under it, with text3 as an optional smaller line.
// The quote mark is drawn before the opacity changes, so it enters with the box and not with the
// text.
void paintQuote(const GfxPaintContext &ctx)
{
    const Card c(ctx);
    const double H = c.H, w = c.w, b = 0.026 * H, iw = w - 2 * b;
    QFont qf = gfxFont(0.034 * H, 2, false);
    qf.setItalic(true);
    const QFont af = gfxFont(0.028 * H, 0, true);
    const QFont pf = gfxFont(0.02 * H, 0, false);
    const QFont mf = gfxFont(0.105 * H, 2, true);
    const double qh = gfxWrappedHeight(qf, c.it.text2, iw);
    const double g = c.it.text3.isEmpty() ? 0 : 0.026 * H;
    // The quotation starts at y0, low enough to leave room for the large quote mark above it.
    const double e = 0.036 * H, y0 = 0.049 * H + b;
    const double h = y0 + qh + 0.5 * b + e + g + b;
    c.place(w, h);
    QLinearGradient grad(0, 0, w, h);
    grad.setColorAt(0, withAlpha(mixWithWhite(c.C2, 0.08), 232));
    grad.setColorAt(1, withAlpha(mixWithBlack(c.C2, 0.15), 240));
    c.rounded(QRectF(0, 0, w, h), 0.01 * H, grad);
    drawTextIn(c.p, QRectF(0.7 * b, 0.2 * b, 0.105 * H, 0.091 * H), Qt::AlignLeft | Qt::AlignTop,
               QStringLiteral("“"), mf, c.A);
    c.p.setOpacity(c.p.opacity() * c.R(200, 500));
    gfxDrawWrapped(c.p, QRectF(b, y0, iw, qh), c.it.text2, qf, Qt::white);
    const double y1 = y0 + qh + 0.5 * b;
    c.p.fillRect(QRectF(b, y1 + 0.48 * e, 0.022 * H, 0.003 * H), c.A);
    // The dash before the name is 0.022 H wide, so this indent leaves a gap of 0.01 H after it.
    drawTextIn(c.p, QRectF(b + 0.032 * H, y1, iw, e), kLeft, c.it.text1, gfxFitted(af, c.it.text1, iw), c.A);
    if (g > 0)
        drawTextIn(c.p, QRectF(b + 0.032 * H, y1 + e, iw, g), kLeft, c.it.text3, gfxFitted(pf, c.it.text3, iw),
                   QColor(180, 186, 198));
}

// The points of a list card: split at ";" once per text on each thread.
const QStringList &listPoints(const QString &text)
{
    // One slot per thread: a different text replaces the list, and a reference returned earlier on
    // that thread then shows the new points. Callers should use it up before asking for another
    // text.
    thread_local QString kept;
    thread_local QStringList points;
    thread_local bool made = false;
    if (!made || kept != text) {
        made = true;
        kept = text;
        points.clear();
        for (const QString &piece : text.split(QLatin1Char(';'))) {
            const QString t = piece.trimmed();
            // Blank pieces are dropped, so "a;; b;" gives two points and the numbering has no
            // holes.
            if (!t.isEmpty())
                points << t;
        }
    }
    return points;
}

void paintList(const GfxPaintContext &ctx)
{
    const Card c(ctx);
    const double H = c.H, w = c.w, b = 0.022 * H, iw = w - 2 * b, e = 0.03 * H, hd = 0.056 * H, pg = 0.6 * b;
    const QStringList points = listPoints(c.it.text2);
    const QFont hf = gfxFont(0.034 * H, 1, true);
    const QFont pf = gfxFont(0.026 * H, 0, false);
    const QFont tagf = gfxFont(0.02 * H, 1, true);
    const QFont nf = gfxFont(0.56 * e, 0, true);
    // Each point adds its height and a gap of 0.6 b after it. The 0.4 b here completes the gap
    // after the last point to a bottom margin of b.
    double total = hd + b + 0.4 * b;
    for (const QString &pt : points)
        total += pg + std::max(gfxWrappedHeight(pf, pt, iw - 1.5 * e), e);
    c.place(w, total);
    c.p.fillRect(QRectF(0, 0, w, total), withAlpha(c.C2, 238));
    c.p.fillRect(QRectF(0, 0, w, hd), c.A);
    // Room kept for the tag at the right: a long heading is fitted to the smaller width instead of
    // running under it.
    const double mTag = c.it.text3.isEmpty() ? 0 : 0.1 * H;
    drawTextIn(c.p, QRectF(b, 0, iw, hd), kLeft, c.it.text1, gfxFitted(hf, c.it.text1, iw - mTag), c.ink());
    drawTextIn(c.p, QRectF(b, 0, iw, hd), kRight, c.it.text3.toUpper(), tagf, withAlpha(c.ink(), 190));

    double y = hd + b;
    for (int i = 0; i < points.size(); ++i) {
        const double hi = std::max(gfxWrappedHeight(pf, points[i], iw - 1.5 * e), e);
        // Each point starts 260 after the one before, so the fourth begins at 1080. The box has
        // its full height from the start.
        const double k = c.R(300 + 260 * i, 420);
        if (k > 0) {
            c.p.save();
            c.p.translate(0.05 * H * (1 - k), 0);
            c.p.setOpacity(c.p.opacity() * k);
            // Beside a single line the mark is centred on it; for a taller point the offset stops
            // at 0.1 e, so the mark stays by the first line.
            const QRectF mark(b, y + (std::min(1.2 * e, hi) - e) / 2, e, e);
            if (c.odd) {
                c.p.setPen(QPen(c.A, 0.13 * e, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
                c.p.setBrush(Qt::NoBrush);
                const QPointF tick[] = {{mark.left() + 0.15 * e, mark.center().y()},
                                        {mark.left() + 0.42 * e, mark.bottom() - 0.2 * e},
                                        {mark.right() - 0.1 * e, mark.top() + 0.18 * e}};
                c.p.drawPolyline(tick, 3);
            } else {
                c.p.setPen(Qt::NoPen);
                c.p.setBrush(c.A);
                c.p.drawEllipse(mark);
                drawTextIn(c.p, mark, kCentred, QString::number(i + 1), nf, c.ink());
            }
            const double ph = gfxWrappedHeight(pf, points[i], iw - 1.5 * e);
            gfxDrawWrapped(c.p, QRectF(b + 1.5 * e, y + (hi - ph) / 2, iw - 1.5 * e, ph), points[i], pf, Qt::white);
            c.p.restore();
        }
        // Advances for points not yet visible too, so that positions do not depend on time.
        y += pg + hi;
    }
}

void paintBigNumber(const GfxPaintContext &ctx)
{
    const Card c(ctx);
    const double H = c.H, w = c.w, b = 0.024 * H, iw = w - 2 * b;
    const QString shown = gfxBigNumberText(c.it.text1, c.t);
    // Fitted to the final text plus one spare digit, not to the text shown now, so the size stays
    // the same while the number counts.
    const QFont nf = gfxFitted(gfxFont(0.11 * H, 4, true), c.it.text1 + QLatin1Char('0'), iw);
    const QFont cf = gfxFont(0.028 * H, 0, false);
    const double o = c.it.text3.isEmpty() ? 0 : 0.03 * H;
    const double nh = QFontMetricsF(nf).height(), ch = gfxWrappedHeight(cf, c.it.text2, iw);
    const double bh = b + o + nh + ch + b;
    c.place(w, bh);
    c.p.setPen(QPen(withAlpha(c.A, 170), 0.0025 * H, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    c.p.setBrush(withAlpha(c.C2, 232));
    c.p.drawRect(QRectF(0, 0, w, bh));
    double y = b;
    if (o > 0) {
        QFont tf = gfxFont(0.62 * o, 1, true);
        tf.setLetterSpacing(QFont::PercentageSpacing, 118);
        drawTextIn(c.p, QRectF(b, b, iw, o), kLeft, c.it.text3.toUpper(), tf, c.A);
        y = b + o;
    }
    // Glyphs this large are not kept by the glyph cache: the settled number is drawn
    // from a kept picture, the counting one from kept pictures of its characters.
    const QColor numberColor = c.odd ? QColor(Qt::white) : c.A;
    if (c.t >= 1500)
        gfxDrawTextPicture(c.p, QRectF(b, y, iw, nh), kLeft, shown, nf, numberColor);
    else
        gfxDrawTextByCharacters(c.p, QRectF(b, y, iw, nh), shown, nf, numberColor);
    c.p.setOpacity(c.p.opacity() * c.R(500, 500));
    gfxDrawWrapped(c.p, QRectF(b, y + nh, iw, ch), c.it.text2, cf, QColor(220, 224, 232));
}

void paintPanel(const GfxPaintContext &ctx)
{
    const Card c(ctx);
    const double H = c.H, w = c.w, b = 0.024 * H, iw = w - 2 * b;
    const QFont hf = gfxFont(0.042 * H, c.odd ? 2 : 0, true);
    const QFont tf = gfxFont(0.026 * H, 0, false);
    // Without a tag the head shrinks to a thin accent bar.
    const double hd = c.it.text3.isEmpty() ? 0.012 * H : 0.044 * H;
    const double hh = gfxWrappedHeight(hf, c.it.text1, iw), th = gfxWrappedHeight(tf, c.it.text2, iw);
    const double g = hd + b + hh + 0.5 * b + th + b;
    c.place(w, g);
    QLinearGradient grad(0, 0, 0, g);
    grad.setColorAt(0, withAlpha(mixWithWhite(c.C2, 0.1), 238));
    grad.setColorAt(1, withAlpha(c.C2, 242));
    c.p.fillRect(QRectF(0, 0, w, g), grad);
    const QRectF band(0, 0, c.R(150, 500) * w, hd);
    c.p.fillRect(band, c.A);
    if (!c.it.text3.isEmpty()) {
        QFont lf = gfxFont(0.5 * hd, 1, true);
        lf.setLetterSpacing(QFont::PercentageSpacing, 120);
        c.p.save();
        // The tag is uncovered by the growing band; unclipped, it would stand on the panel ahead
        // of it. Intersecting keeps any clip the painter already had.
        c.p.setClipRect(band, Qt::IntersectClip);
        drawTextIn(c.p, QRectF(b, 0, iw, hd), kLeft, c.it.text3.toUpper(), lf, c.ink());
        c.p.restore();
    }
    c.p.fillRect(QRectF(w - 0.005 * H, hd, 0.005 * H, c.R(250, 600) * (g - hd)), c.A);
    c.p.setOpacity(c.p.opacity() * c.R(300, 450));
    gfxDrawWrapped(c.p, QRectF(b, hd + b, iw, hh), c.it.text1, hf, Qt::white);
    gfxDrawWrapped(c.p, QRectF(b, hd + b + hh + 0.5 * b, iw, th), c.it.text2, tf, QColor(206, 210, 220));
}

// The box fills the upper right of the block, with a strip cz wide left free at the left and below
// for the pointer. The parts follow one another: dot, line, box, then text, with reveal starts of
// 0, 200, 550 and 750.
void paintCallout(const GfxPaintContext &ctx)
{
    const Card c(ctx);
    const double H = c.H, w = c.w, cz = 0.06 * H, bw = w - cz, b = 0.02 * H, iw = bw - 2 * b;
    const QFont hf = gfxFont(0.034 * H, 0, true);
    const QFont tf = gfxFont(0.024 * H, 0, false);
    const double hh = gfxWrappedHeight(hf, c.it.text1, iw), th = gfxWrappedHeight(tf, c.it.text2, iw);
    const double e = 2 * b + hh + (th > 0 ? 0.3 * b + th : 0);
    c.place(w, e + cz);
    const QPointF P(0.012 * H, e + cz - 0.012 * H);
    // Phase of the pulse within 1400 ms. fmod keeps the sign of its input, so a negative time is
    // lifted back into range: -350 gives -0.25 + 1 = 0.75. At 2100 the phase is 0.5, for a ring
    // radius of 0.021 H and, before the exit, an alpha of 80.
    const double l = std::fmod(c.t / 1400, 1.0) + (c.t < 0 ? 1 : 0);
    const int pulseAlpha = int(std::lround((1 - clamp01(c.c.exitProgress)) * (1 - l) * 160));
    c.p.setPen(Qt::NoPen);
    c.p.setBrush(withAlpha(c.A, pulseAlpha));
    const double pr = 0.01 * H + 0.022 * l * H;
    c.p.drawEllipse(P, pr, pr);
    const double dot = c.R(0, 300) * 0.009 * H;
    c.p.setBrush(c.A);
    c.p.drawEllipse(P, dot, dot);
    const QPointF Q(cz, e);
    c.p.setPen(QPen(c.A, 0.003 * H, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    const double lead = c.R(200, 400);
    if (lead > 0)
        c.p.drawLine(P, P + (Q - P) * lead);
    const double D = c.R(550, 450);
    // The box opens upwards from its lower edge, because the line ends at the lower left corner Q.
    c.p.fillRect(QRectF(cz, e - D * e, bw, D * e), withAlpha(c.odd ? QColor(250, 250, 250) : c.C2, 238));
    c.p.fillRect(QRectF(cz, e - 0.004 * H, D * bw, 0.004 * H), c.A);
    c.p.setOpacity(c.p.opacity() * c.R(750, 350));
    gfxDrawWrapped(c.p, QRectF(cz + b, b, iw, hh), c.it.text1, hf, c.odd ? c.C2 : QColor(Qt::white));
    gfxDrawWrapped(c.p, QRectF(cz + b, b + hh + 0.3 * b, iw, th), c.it.text2, tf,
               c.odd ? withAlpha(c.C2, 200) : QColor(206, 210, 220));
}

void paintTypewriter(const GfxPaintContext &ctx)
{
    const Card c(ctx);
    const double H = c.H, w = c.w, b = 0.024 * H, iw = w - 2 * b, g = 0.6 * b;
    const QFont hf = gfxFont(0.04 * H, c.odd ? 4 : 0, true);
    const QFont tf = gfxFont(0.026 * H, c.s >= 3 ? 3 : 0, false);
    // Measured on the complete text, so the box has its final size before the first character is
    // typed.
    const double hh = gfxWrappedHeight(hf, c.it.text1, iw), th = gfxWrappedHeight(tf, c.it.text2, iw);
    const double bh = b + hh + 0.014 * H + g + th + b;
    c.place(w, bh);
    c.p.fillRect(QRectF(0, 0, w, bh), withAlpha(c.C2, 236));
    gfxDrawWrapped(c.p, QRectF(b, b, iw, hh), c.it.text1, hf, Qt::white);
    c.p.fillRect(QRectF(b, b + hh + 0.004 * H, 0.35 * iw * c.R(200, 500), 0.008 * H), c.A);
    const int n = gfxTypedCount(c.t, int(c.it.text2.size()));
    const QString typed = c.it.text2.left(n);
    const double yt = b + hh + 0.014 * H + g;
    drawTextIn(c.p, QRectF(b, yt, iw, th), kWrap, typed, tf, QColor(222, 226, 234));
    // The cursor is on for 500 of every 900 ms: drawn at 1300, hidden at 1450. Returning here is
    // fine only while the cursor is the last thing drawn.
    if (std::fmod(std::max(c.t, 0.0), 900) >= 500)
        return;
    const QFontMetricsF fm(tf);
    const double L = fm.height();
    const double typedHeight = wrappedTextHeight(tf, typed.isEmpty() ? QStringLiteral(" ") : typed, iw);
    // Top of the line being typed: with three lines of 40 the typed text is 120 high, so the
    // cursor's line starts 80 below yt.
    const double lastTop = yt + std::max(0.0, typedHeight - L);
    // Repeats the word wrap to find what stands on the last line. A word that would pass the width
    // starts a new line, while one too wide by itself stays alone on its line. The font and width
    // must be those used to draw the text, or the cursor drifts away from its end.
    QString line;
    for (const QString &word : typed.split(QLatin1Char(' '))) {
        const QString longer = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
        line = !line.isEmpty() && fm.horizontalAdvance(longer) > iw ? word : longer;
    }
    const double adv = typed.isEmpty() ? 0 : fm.horizontalAdvance(line);
    c.p.fillRect(QRectF(b + 2 + adv, lastTop + 0.15 * L, 0.003 * H, 0.7 * L), c.A);
}

using Painter = void (*)(const GfxPaintContext &);
// Designs in catalogue order; any later number draws "Typewriter".
constexpr Painter kDesigns[] = {paintNote,  paintQuote,   paintList,      paintBigNumber,
                                paintPanel, paintCallout, paintTypewriter};

} // namespace

// The design number is the index into kDesigns, so reordering the table changes what existing
// numbers draw. Negative numbers fall back to the last entry as well: with seven designs, -1 and 7
// both use index 6.
void GfxPaintContext::paintTextDesign() const
{
    const int n = int(std::size(kDesigns));
    kDesigns[design >= 0 && design < n ? design : n - 1](*this);
}
