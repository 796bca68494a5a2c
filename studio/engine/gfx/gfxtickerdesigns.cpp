/*
 * Paints the ticker at the bottom of the picture in the design that paintTickerDesign picks by
 * number. A design wraps the context in a Ticker for shared measures and colours, draws its plate,
 * label and clock or page counter, and gives the space between them to a running text or, in
 * paintFlip, to one entry at a time. Movement is computed from the context's time, so frames carry
 * nothing over except per-thread caches of split texts and label outlines. The designs move, fade
 * or clip the painter and leave it that way when they return.
 */
#include "studio/engine/gfx/easing.h"
#include "studio/engine/gfx/gfxdesignhelpers.h"
#include "studio/engine/gfx/gfxdrawing.h"
#include "studio/engine/gfx/gfxrenderer.h"
#include "studio/engine/gfx/gfxtextmeasure.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <array>
#include <cmath>
#include <vector>

namespace {

constexpr int kLeft = Qt::AlignLeft | Qt::AlignVCenter;
constexpr int kRight = Qt::AlignRight | Qt::AlignVCenter;
constexpr int kCentred = Qt::AlignCenter;

// The entries of a running text with their advances, split and measured once
// per text and font on each thread; a 4000-character crawl is then only walked.
struct CrawlLayout
{
    QString text;
    QFont font;
    QStringList entries;
    std::vector<double> widths;
    double gap = -1;
    // Length of one pass, with a gap after the last entry too: widths 100 and 60 with a gap of 52
    // give 264.
    double cycle = 0;
};

const CrawlLayout &crawlLayout(const QString &text, const QFont &font, double gap)
{
    // Four layouts, replaced in turn. The returned reference points into this ring, so do not hold
    // it across further calls with other texts, fonts or gaps.
    thread_local std::array<CrawlLayout, 4> kept;
    thread_local int next = 0;
    for (const CrawlLayout &l : kept)
        if (l.gap == gap && l.text == text && l.font == font)
            return l;
    CrawlLayout &l = kept[size_t(next)];
    next = (next + 1) % int(kept.size());
    l.text = text;
    l.font = font;
    l.gap = gap;
    l.entries = splitGfxList(text);
    l.widths.clear();
    const QFontMetricsF fm(font);
    for (const QString &e : l.entries)
        l.widths.push_back(fm.horizontalAdvance(e));
    l.cycle = 0;
    for (double w : l.widths)
        l.cycle += w + gap;
    return l;
}

// The outline of a label's letters from its baseline origin, made once per text
// and font on each thread: building a text path is the costly part of drawing it.
const QPainterPath &labelOutline(const QString &text, const QFont &font)
{
    thread_local QString keptText;
    thread_local QFont keptFont;
    thread_local QPainterPath kept;
    // One outline is kept, so two different labels drawn in turn rebuild it each time. The empty
    // test covers the first call.
    if (kept.isEmpty() || keptText != text || keptFont != font) {
        keptText = text;
        keptFont = font;
        kept = QPainterPath();
        kept.addText(QPointF(0, 0), font, text);
    }
    return kept;
}

// Refers to the context, its painter and its item, so it must not outlive them, and both pointers
// must be set.
struct Ticker
{
    const GfxPaintContext &c;
    QPainter &p;
    const GfxItem &it;
    // The band height e is 5.4, 5.7 or 6 percent of the picture height, by style: at 1080 that is
    // 58.32 for style 0 and 64.8 for style 2. The side margin m1 is 3.3 percent of the width.
    double W, H, B, t, e, m1;
    int s;
    bool odd;
    QColor A, panel;

    explicit Ticker(const GfxPaintContext &ctx)
        : c(ctx), p(*ctx.painter), it(*ctx.item), W(ctx.width), H(ctx.height), B(ctx.bottom), t(ctx.timeMs),
          e((0.054 + 0.003 * (ctx.style % 3)) * ctx.height), m1(0.033 * ctx.width), s(ctx.style),
          odd(ctx.style % 2 == 1), A(ctx.item->accent), panel(ctx.item->color2)
    {
    }
    double R(double d, double l) const { return c.reveal(d, l); }
    // At a reveal of 0 the top of the band sits just below the picture: with H 1080, B 1000 and h
    // 60 the shift is 150.8, which takes the top from 940 to 1090.8. Call it before drawing
    // whatever should move along.
    void riseFromBelow(double h) const { p.translate(0, (1 - R(0, 450)) * (H + h - B + 0.01 * H)); }
};

} // namespace

// Only the copies that reach into the rectangle are drawn.
static void drawCrawl(const GfxPaintContext &c, const QRectF &rect, const QFont &font, const QColor &textColor,
                      int glyph, const QColor &glyphColor)
{
    // Label and clock can leave almost no room, or a negative width while the capsule is still
    // narrow.
    if (rect.width() < 4)
        return;
    const double gap = 1.3 * rect.height();
    const CrawlLayout &l = crawlLayout(c.item->text1, font, gap);
    if (l.entries.isEmpty())
        return;
    QPainter &p = *c.painter;
    double x = gfxCrawlStart(c.timeMs, c.height, rect.left(), rect.width(), l.cycle);
    p.save();
    p.setClipRect(rect, Qt::IntersectClip);
    p.setFont(font);
    p.setPen(textColor);
    const int n = int(l.entries.size());
    int drawn = 0;
    // Goes through the entries again and again up to the right edge. Each step adds at least the
    // gap, so the loop ends even if entries have no width, provided the rectangle has a height.
    for (int i = 0; x < rect.right(); i = (i + 1) % n) {
        const double w = l.widths[size_t(i)];
        if (x + w + gap > rect.left()) {
            p.setPen(textColor);
            p.drawText(QRectF(x, rect.top(), w + 4, rect.height()), kLeft, l.entries[i]);
        }
        // Centred in the gap after the entry. The count includes entries whose text was skipped,
        // so it runs from the start of the walk, not from the first visible entry.
        drawTickerGlyph(p, glyph, QPointF(x + w + gap / 2, rect.center().y()), rect.height(), glyphColor, drawn);
        ++drawn;
        x += w + gap;
    }
    p.restore();
}

namespace {

// A further kind needs a case in each of the five switches of paintBandTicker.
enum class Band { Rail, Tape, Glass, Market };

// Works from both ends inwards: lw is the space the label takes on the left, cw the space the
// clock takes on the right, and the crawl gets what remains. An empty label leaves lw at 0.
void paintBandTicker(const GfxPaintContext &ctx, Band kind)
{
    const Ticker c(ctx);
    QPainter &p = c.p;
    const double e = c.e, W = c.W, H = c.H, m1 = c.m1;
    const double y = c.B - e;
    c.riseFromBelow(e);

    switch (kind) {
    case Band::Rail:
        p.fillRect(QRectF(0, y, W, e), withAlpha(c.panel, 238));
        break;
    case Band::Tape:
        p.fillRect(QRectF(0, y, W, e), QColor(246, 246, 244));
        p.fillRect(QRectF(0, y - 0.004 * H, W, 0.004 * H), c.A);
        break;
    case Band::Glass: {
        QLinearGradient grad(0, y, 0, c.B);
        grad.setColorAt(0, withAlpha(mixWithWhite(c.panel, 0.2), 150));
        grad.setColorAt(1, withAlpha(c.panel, 200));
        p.fillRect(QRectF(0, y, W, e), grad);
        p.fillRect(QRectF(0, y, W, 1), QColor(255, 255, 255, 60));
        // The highlight crosses the band once in 2600 ms: at 3250 ms ph is 0.25, a quarter of the
        // way.
        const double ph = std::fmod(std::max(c.t, 0.0) / 2600, 1.0);
        QLinearGradient light(0, 0, W, 0);
        const QColor dim = withAlpha(c.A, 90);
        light.setColorAt(0, dim);
        // The neighbouring stops are held within 0 to 1, the range QGradient accepts.
        light.setColorAt(std::max(ph - 0.08, 0.0), dim);
        light.setColorAt(ph, mixWithWhite(c.A, 0.6));
        light.setColorAt(std::min(ph + 0.08, 1.0), dim);
        light.setColorAt(1, dim);
        p.fillRect(QRectF(0, c.B - 0.004 * H, W, 0.004 * H), light);
        break;
    }
    case Band::Market:
        p.fillRect(QRectF(0, y, W, e), withAlpha(mixWithBlack(c.panel, 0.4), 245));
        p.fillRect(QRectF(0, y, W, 0.002 * H), withAlpha(c.A, 140));
        break;
    }

    const QString label = c.it.text2.toUpper();
    QFont lf;
    switch (kind) {
    case Band::Rail: lf = gfxFont(0.46 * e, 1, true); break;
    case Band::Tape: lf = gfxFont(0.48 * e, 4, true); break;
    case Band::Glass: lf = gfxFont(0.5 * e, 4, true); break;
    case Band::Market: lf = gfxFont(0.42 * e, 3, true); break;
    }
    // Fitted before it is measured, so the plate follows the font that is really drawn.
    lf = gfxFitted(lf, label, 0.2 * W);
    double lw = 0;
    if (!label.isEmpty()) {
        const double adv = gfxAdvance(lf, label);
        switch (kind) {
        case Band::Rail: {
            lw = 0.055 * W + adv + 0.5 * e;
            p.setPen(Qt::NoPen);
            p.setBrush(c.A);
            // The tip reaches 0.35 e past lw; the crawl starts 0.7 e past lw and so stays clear of
            // it.
            const QPointF pts[] = {{0, y}, {lw, y}, {lw + 0.35 * e, y + e / 2}, {lw, y + e}, {0, y + e}};
            p.drawPolygon(pts, 5);
            drawTextIn(p, QRectF(0.0385 * W, y, lw, e), kLeft, label, lf, gfxTextOn(c.A));
            break;
        }
        case Band::Tape: {
            lw = m1 + adv + e;
            const QRectF box(0, y, lw, e);
            p.fillRect(box, c.A);
            p.save();
            p.setClipRect(box, Qt::IntersectClip);
            p.setPen(QPen(mixWithBlack(c.A, 0.18), 0.14 * e, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
            // Stripes 0.5 e apart move one unit every 40 ms and start over after one spacing,
            // which hides the jump: with e 60 the spacing is 30 and the restart comes every 1200
            // ms. Each line leans right by e, so the first must start left of the box.
            for (double x = std::fmod(std::max(c.t, 0.0) / 40, 0.5 * e) - e; x < lw + e; x += 0.5 * e)
                p.drawLine(QPointF(x, y + e), QPointF(x + e, y));
            p.restore();
            p.fillRect(QRectF(m1 - 0.15 * e, y + 0.16 * e, adv + 0.3 * e, 0.68 * e), c.panel);
            drawTextIn(p, QRectF(m1, y, lw, e), kLeft, label, lf, Qt::white);
            break;
        }
        case Band::Glass: {
            lw = m1 + adv + 0.8 * e;
            const QPainterPath &path = labelOutline(label, lf);
            p.save();
            // The outline is built from its baseline; putting that half a capital's height below
            // the middle centres the upper-case label.
            p.translate(m1, y + e / 2 + QFontMetricsF(lf).capHeight() / 2);
            p.setPen(QPen(c.A, 0.002 * H, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
            p.setBrush(c.odd ? QBrush(withAlpha(c.A, 70)) : QBrush(Qt::NoBrush));
            p.drawPath(path);
            p.restore();
            p.fillRect(QRectF(lw - 0.2 * e, y + 0.22 * e, 0.002 * H, 0.56 * e), withAlpha(c.A, 160));
            break;
        }
        case Band::Market: {
            lw = m1 + adv + 0.9 * e;
            const QRectF box(m1 - 0.25 * e, y + 0.18 * e, adv + 0.5 * e, 0.64 * e);
            p.setPen(QPen(c.A, 0.002 * H, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
            p.setBrush(withAlpha(c.A, 40));
            p.drawRect(box);
            drawTextIn(p, box, kCentred, label, lf, c.A);
            break;
        }
        }
    }

    const QString clock = tickerClockText(ctx);
    QFont cf;
    QColor clockColor;
    switch (kind) {
    case Band::Rail: cf = gfxFont(0.46 * e, c.odd ? 3 : 0, true); clockColor = Qt::white; break;
    case Band::Tape: cf = gfxFont(0.46 * e, 4, true); clockColor = c.panel; break;
    case Band::Glass: cf = gfxFont(0.44 * e, 0, false); clockColor = QColor(230, 236, 245); break;
    case Band::Market: cf = gfxFont(0.42 * e, 3, true); clockColor = c.A; break;
    }
    const double cadv = gfxAdvance(cf, clock);
    // Both widths include the right margin m1, which the text rectangle leaves out. The centred
    // clock has 0.4 e of room on each side for Rail and 0.3 e for the others.
    const double cw = kind == Band::Rail ? m1 + 0.8 * e + cadv : 0.6 * e + cadv + m1;
    if (kind == Band::Rail)
        p.fillRect(QRectF(W - cw, y, cw, e), mixWithWhite(c.panel, 0.14));
    if (kind == Band::Tape)
        p.fillRect(QRectF(W - cw, y + 0.2 * e, 0.002 * H, 0.6 * e), withAlpha(c.panel, 120));
    drawTextIn(p, QRectF(W - cw, y, cw - m1, e), kCentred, clock, cf, clockColor);

    // Room around the crawl in units of e: a is the space after the label, and b - a, 0.2 for
    // every kind, is the space before the clock.
    double a = 0.3, b = 0.5;
    QFont crawlFont;
    QColor crawlColor = Qt::white;
    int glyph = 0;
    switch (kind) {
    case Band::Rail:
        a = 0.7, b = 0.9;
        crawlFont = gfxFont(0.46 * e, 0, c.s != 2);
        glyph = c.s + 1;
        break;
    case Band::Tape:
        a = 0.5, b = 0.7;
        crawlFont = gfxFont(0.48 * e, 0, true);
        crawlColor = c.panel;
        glyph = int(TickerGlyph::Slash);
        break;
    case Band::Glass:
        crawlFont = gfxFont(0.46 * e, 0, false);
        glyph = int(TickerGlyph::Diamond);
        break;
    case Band::Market:
        crawlFont = gfxFont(0.44 * e, 3, !c.odd);
        crawlColor = QColor(235, 238, 242);
        glyph = int(TickerGlyph::MarketArrow);
        break;
    }
    drawCrawl(ctx, QRectF(lw + a * e, y, W - cw - lw - b * e, e), crawlFont, crawlColor, glyph, c.A);
}

// These wrappers fix the kind, because kDesigns holds functions that take only the context.
void paintRail(const GfxPaintContext &c) { paintBandTicker(c, Band::Rail); }
void paintTape(const GfxPaintContext &c) { paintBandTicker(c, Band::Tape); }
void paintGlass(const GfxPaintContext &c) { paintBandTicker(c, Band::Glass); }
void paintMarket(const GfxPaintContext &c) { paintBandTicker(c, Band::Market); }

void paintDoubleDeck(const GfxPaintContext &ctx)
{
    const Ticker c(ctx);
    QPainter &p = c.p;
    const double cc = 0.9 * c.e, d = 0.52 * cc, m1 = c.m1, b = c.W - 2 * m1;
    c.riseFromBelow(cc + d);
    const double top = c.B - cc - d;
    // Only the bar's width follows the reveal. The texts are placed by the full width and clipped,
    // so the growing bar uncovers them without moving them.
    const QRectF upper(m1, top, b * c.R(150, 500), d);
    p.fillRect(upper, c.A);
    p.save();
    p.setClipRect(upper, Qt::IntersectClip);
    const QString label = c.it.text2.toUpper();
    QFont lf = gfxFitted(gfxFont(0.66 * d, 1, true), label, 0.4 * c.W);
    // Changes a copy, not the remembered font. The spacing comes after the fitting, so a label
    // fitted to exactly 0.4 W is drawn about 0.46 W wide.
    lf.setLetterSpacing(QFont::PercentageSpacing, 115);
    const QColor ink = gfxTextOn(c.A);
    drawTextIn(p, QRectF(m1 + 0.6 * d, top, c.W, d), kLeft, label, lf, ink);
    drawTextIn(p, QRectF(m1, top, b - 0.6 * d, d), kRight, tickerClockText(ctx), gfxFont(0.66 * d, 3, true), ink);
    p.restore();
    p.fillRect(QRectF(m1, c.B - cc, b, cc), c.odd ? QColor(248, 248, 248) : withAlpha(c.panel, 240));
    drawCrawl(ctx, QRectF(m1 + 0.4 * cc, c.B - cc, b - 0.8 * cc, cc), gfxFont(0.5 * cc, 0, true),
              c.odd ? c.panel : QColor(Qt::white), c.s + 2, c.A);
}

void paintCapsuleTicker(const GfxPaintContext &ctx)
{
    const Ticker c(ctx);
    QPainter &p = c.p;
    const double pr = c.R(0, 550);
    // Multiplied into the current opacity, so an outer fade still counts; the factor is 1 once the
    // reveal reaches a third.
    p.setOpacity(p.opacity() * std::min(3 * pr, 1.0));
    // Half the capsule's width, so it opens evenly from the centre: for W 1920, from about 68 to
    // 854.
    const double b = 0.92 * c.e, h = 0.445 * c.W * (0.08 + 0.92 * pr);
    const QRectF cap(0.5 * c.W - h, c.B - b, 2 * h, b);
    p.setBrush(withAlpha(c.panel, 228));
    if (c.s >= 3)
        p.setPen(QPen(withAlpha(c.A, 180), 0.0025 * c.H, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    else
        p.setPen(Qt::NoPen);
    p.drawRoundedRect(cap, b / 2, b / 2);
    // Set after the plate is drawn, so the border stays whole while label, clock and crawl are cut
    // at the round ends.
    QPainterPath outline;
    outline.addRoundedRect(cap, b / 2, b / 2);
    p.setClipPath(outline, Qt::IntersectClip);

    const QString label = c.it.text2.toUpper();
    const QFont lf = gfxFitted(gfxFont(0.42 * b, 1, true), label, 0.2 * c.W);
    const double lw = label.isEmpty() ? 0 : gfxAdvance(lf, label) + b;
    if (lw > 0) {
        p.setPen(Qt::NoPen);
        p.setBrush(c.A);
        p.drawRoundedRect(QRectF(cap.left() + 0.12 * b, cap.top() + 0.12 * b, lw, 0.76 * b), 0.38 * b, 0.38 * b);
        drawTextIn(p, QRectF(cap.left() + 0.12 * b, cap.top(), lw, b), kCentred, label, lf, gfxTextOn(c.A));
    }
    const QString clock = tickerClockText(ctx);
    const QFont cf = gfxFont(0.42 * b, 3, true);
    const double cw = gfxAdvance(cf, clock) + 0.9 * b;
    // The clock ends 0.3 b before the capsule's edge, and the crawl stops 0.15 b before the
    // clock's block.
    drawTextIn(p, QRectF(cap.right() - cw, cap.top(), cw - 0.3 * b, b), kRight, clock, cf, c.A);
    drawCrawl(ctx, QRectF(cap.left() + lw + 0.45 * b, cap.top(), cap.width() - lw - cw - 0.6 * b, b),
              gfxFont(0.46 * b, 0, false), Qt::white, int(TickerGlyph::Dot), c.A);
}

void paintFlip(const GfxPaintContext &ctx)
{
    const Ticker c(ctx);
    QPainter &p = c.p;
    const double e = c.e, y = c.B - e;
    c.riseFromBelow(e);
    const double sm = c.odd ? 0 : 0.055 * c.W;
    p.fillRect(QRectF(sm, y, c.W - 2 * sm, e), withAlpha(c.panel, 240));
    const QString label = c.it.text2.toUpper();
    const QFont lf = gfxFitted(gfxFont(0.44 * e, 1, true), label, 0.2 * c.W);
    const double lw = label.isEmpty() ? 0 : gfxAdvance(lf, label) + 0.9 * e;
    // A full-width band has no side margin sm, so its label and counter are kept m1 from the edges
    // instead.
    const double xp = sm == 0 ? c.m1 : 0;
    p.fillRect(QRectF(sm, y, xp + lw, e), c.A);
    drawTextIn(p, QRectF(sm + xp, y, lw, e), kCentred, label, lf, gfxTextOn(c.A));

    // Only the split entries are used here; the gap and the widths play no part.
    const CrawlLayout &l = crawlLayout(c.it.text1, lf, 0);
    const int n = int(l.entries.size());
    // Plate and label are already drawn at this point; the paging and indexing below need at least
    // one entry.
    if (n == 0)
        return;
    const GfxTickerPage page = gfxTickerPage(c.t, n);
    const QString counter = QStringLiteral("%1/%2").arg(page.page + 1).arg(n);
    const QFont cf = gfxFont(0.36 * e, 3, false);
    const double cw = gfxAdvance(cf, counter) + 0.8 * e;
    const double x = sm + lw + xp + 0.5 * e;
    // Ends at W - sm - xp - cw, where the counter begins, so a wider counter narrows the text.
    const QRectF rect(x, y, c.W - sm - x - cw - xp, e);
    const QFont pageFont = gfxFont(0.48 * e, 0, true);
    p.save();
    p.setClipRect(rect, Qt::IntersectClip);
    // Both entries move up by one band height while turn goes from 0 to 1: with e 60 and turn 0.25
    // the old one is 15 above its place and the new one 45 below. The clip hides what lies outside
    // the band.
    if (page.turn < 1) {
        const QString &prev = l.entries[page.previous];
        drawTextIn(p, rect.translated(0, -page.turn * e), kLeft, prev, gfxFitted(pageFont, prev, rect.width()),
                   Qt::white);
    }
    const QString &cur = l.entries[page.page];
    drawTextIn(p, rect.translated(0, (1 - page.turn) * e), kLeft, cur, gfxFitted(pageFont, cur, rect.width()),
               Qt::white);
    p.restore();
    drawTextIn(p, QRectF(rect.right(), y, cw, e), kCentred, counter, cf, c.A);
    p.fillRect(QRectF(x, y + e - 0.003 * c.H, rect.width() * page.progress, 0.003 * c.H), withAlpha(c.A, 160));
}

using Painter = void (*)(const GfxPaintContext &);
// Designs in catalogue order; any later number draws "Market".
constexpr Painter kDesigns[] = {paintRail, paintDoubleDeck, paintCapsuleTicker, paintFlip,
                                paintTape, paintGlass,      paintMarket};

} // namespace

void GfxPaintContext::paintTickerDesign() const
{
    const int n = int(std::size(kDesigns));
    // Negative numbers go to the last entry too: -1 and 7 both give index 6. A design added after
    // paintMarket would become the fallback.
    kDesigns[design >= 0 && design < n ? design : n - 1](*this);
}
