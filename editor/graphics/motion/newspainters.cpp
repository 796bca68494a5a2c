/*
 * Paints a news story card in one of eight looks, laid out in a 1080 by 1920 space and mapped onto
 * the frame. drawNewsStories places the card, turns the clip time into a set of entrance phases,
 * gathers the texts and colours into a Story, and passes it to the one layout function picked by
 * the look number. Layouts share no state beyond that Story and the painter, whose transform and
 * opacity are set before they run. Within a layout later pieces cover earlier ones, so the ground
 * comes first and text last.
 */
#include "editor/graphics/motion/newspainters.h"

#include "editor/graphics/motion/ctx.h"
#include "editor/graphics/motion/infographicpieces.h"
#include "editor/graphics/motion/motiongeometry.h"
#include "editor/graphics/motion/motiongraphics.h"
#include "editor/graphics/motion/motionpainters.h"
#include "editor/graphics/motion/motionroutines.h"
#include "editor/graphics/motion/motiontext.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace editor {

// The row index is the look number, so the order must follow the switch in drawNewsStories. The
// look at index 2 paints no ground, so its two colours go unseen there, but its light flag still
// picks the text colours.
const std::array<CardStyle, 8> &newsStyles()
{
    static const std::array<CardStyle, 8> rows = {{
        {QColor(12, 12, 15), QColor(70, 8, 20), false},
        {QColor(7, 11, 22), QColor(10, 30, 70), false},
        {QColor(0, 0, 0), QColor(0, 0, 0), false},
        {QColor(17, 18, 20), QColor(40, 43, 50), false},
        {QColor(10, 7, 24), QColor(46, 18, 90), false},
        {QColor(6, 17, 13), QColor(9, 60, 44), false},
        {QColor(18, 13, 5), QColor(80, 52, 8), false},
        {QColor(246, 243, 236), QColor(231, 225, 212), true},
    }};
    return rows;
}

namespace {

// The card is laid out in this upright space and scaled onto the frame.
constexpr double kCardW = 1080;
constexpr double kCardH = 1920;
constexpr double kWideCardHeight = 0.92;
constexpr double kWideCardCentre = 0.74;
// In card units, so it shrinks with the card: at a height of 993.6 the 44 becomes about 22.8 frame
// pixels.
constexpr double kWideCardRadius = 44;

const QColor kInk(20, 20, 24);

// The size is in card units, because the painter is already scaled when the layouts ask for fonts.
QFont sans(double px, int weight)
{
    return MotionGraphics::captionFont(px, weight, false);
}

QFont serif(double px, int weight)
{
    return MotionGraphics::captionFont(px, weight, true);
}

double advance(const QString &text, const QFont &font)
{
    return QFontMetricsF(font).horizontalAdvance(text);
}

QColor white(double alpha)
{
    return fadeColour(Qt::white, alpha);
}

// Everything one layout needs for one frame. It holds references to the context and its painter,
// so it must not outlive the call, and the context's painter must not be null.
struct Story
{
    explicit Story(Ctx &ctx)
        : c(ctx),
          p(*ctx.painter)
    {
    }

    Ctx &c;
    QPainter &p;
    double t = 0;
    double cardRadius = 0;
    CardStyle style;
    QColor accent, main, secondary, track;
    QString tag, headline, date, source, action, channel;
    // Entrance phases, with the seconds over which drawNewsStories runs them: e0 0 to 0.55
    // (eased), a1 0.25 to 0.95, a2 0.45 to 0.85, a3 0.6 to 0.95, a4 1.4 to 1.8. The four a values
    // are linear and clamped to 0..1.
    double e0 = 0, a1 = 0, a2 = 0, a3 = 0, a4 = 0;

    void backdrop(const QRectF &window, double radius) const
    {
        // a1 drives the opening of the window, so a layout has to call this before anything that
        // should sit on the card or overlap the window's edge.
        drawStoryFrame(p, style, accent, window, radius, a1, cardRadius);
    }
    void bars(const QColor &trackColour) const { drawStoryProgress(p, t, c.length, accent, trackColour); }
    // Date and source on one row at y.
    void footerRow(double y) const
    {
        p.save();
        // Multiplies instead of setting, so that the fade-in of the whole card still applies
        // underneath.
        p.setOpacity(p.opacity() * a2);
        const QFont f = sans(28, 600);
        boxText(p, QRectF(60, y, 480, 40), Qt::AlignLeft | Qt::AlignVCenter, date, f, secondary);
        boxText(p, QRectF(540, y, 480, 40), Qt::AlignRight | Qt::AlignVCenter, source, f, secondary);
        p.restore();
    }
    // The channel name, then from 1.4 s the call to action popping in at the right.
    void sourceRow(double y, const QColor &pillFill, const QColor &pillText) const
    {
        p.save();
        p.setOpacity(p.opacity() * a2);
        boxText(p, QRectF(60, y, 520, 64), Qt::AlignLeft | Qt::AlignVCenter, channel, sans(30, 600), secondary);
        p.restore();
        if (!(a4 > 0))
            return;
        const QFont f = sans(30, 700);
        const double w = advance(action, f);
        // The right edge stays at 1020 and the pill grows to the left, with 35 units of padding on
        // each side. A label 200 wide gives a box from 750 to 1020.
        const QRectF box(1020 - (w + 70), y, w + 70, 64);
        const double s = easeOutBack(a4);
        p.save();
        // Moves the origin to the box's centre and back, so the scale pops the pill in place
        // instead of from the card's corner.
        p.translate(box.center());
        p.scale(s, s);
        p.translate(-box.center());
        drawPanel(p, box, pillFill, Qt::transparent, 0);
        boxText(p, box, Qt::AlignCenter, action, f, pillText);
        p.restore();
    }
    void fill(const QRectF &box, const QBrush &brush) const
    {
        p.save();
        p.setPen(Qt::NoPen);
        p.setBrush(brush);
        p.drawRect(box);
        p.restore();
    }
};

void breakingStory(Story &s)
{
    s.backdrop(QRectF(60, 640, 960, 820), 40);
    s.bars(s.track);
    s.footerRow(80);
    drawPillTag(s.p, s.tag, QPointF(60, 180), 30, s.accent, Qt::white, s.a3);
    // The headline is drawn before the bar because its return value, the height of the wrapped
    // block, sets the bar's length.
    const double h = drawRisingLines(s.p, s.headline, sans(66, 700), QPointF(96, 290), 900, s.main, s.t, 0.8);
    // The cap keeps the bar clear of the window at y 640: a block 400 high still gives 320 - 12 =
    // 308, ending at 608. The bar starts 0.05 s ahead of the first line.
    drawAccentBar(s.p, QPointF(60, 300), std::min(320.0, h) - 12, s.accent, clamp01((s.t - 0.75) / 0.4));
    drawBlinkDots(s.p, QPointF(84, 1500), s.main, s.t, s.a2);
    s.sourceRow(1790, Qt::white, kInk);
}

void windowFirst(Story &s)
{
    // The window fills the card's full width from the top, so date, source and progress bars lie
    // over it. The dark gradient below gives that white text contrast.
    s.backdrop(QRectF(0, 0, 1080, 1120), 0.1);
    QLinearGradient scrim(QPointF(0, 0), QPointF(0, 260));
    scrim.setColorAt(0, fadeColour(Qt::black, clamp01(0.6 * s.a2)));
    scrim.setColorAt(1, Qt::transparent);
    s.fill(QRectF(0, 0, 1080, 260), scrim);
    s.bars(white(0.3));
    s.p.save();
    s.p.setOpacity(s.p.opacity() * s.a2);
    const QFont f = sans(28, 600);
    boxText(s.p, QRectF(60, 70, 480, 40), Qt::AlignLeft | Qt::AlignVCenter, s.date, f, white(0.85));
    boxText(s.p, QRectF(540, 70, 480, 40), Qt::AlignRight | Qt::AlignVCenter, s.source, f, white(0.85));
    s.p.restore();
    // At size 30 the pill is 57 high, so it spans 1086 to 1143 and straddles the window's lower
    // edge at 1120.
    drawPillTag(s.p, s.tag, QPointF(60, 1086), 30, s.accent, Qt::white, s.a3);
    drawRisingLines(s.p, s.headline, sans(70, 700), QPointF(60, 1200), 960, s.main, s.t, 0.85);
    drawBlinkDots(s.p, QPointF(980, 1640), s.accent, s.t, s.a2);
    s.sourceRow(1790, s.accent, Qt::white);
}

// The one layout without a backdrop: whatever was painted before stays visible over the whole
// card, and two dark gradients take the place of a ground behind the text.
void fullBleed(Story &s)
{
    QPainter &p = s.p;
    p.save();
    QPainterPath card;
    card.addRoundedRect(QRectF(0, 0, kCardW, kCardH), s.cardRadius, s.cardRadius);
    // Replaces the painter's current clip instead of narrowing it, which rounds the gradients to
    // the card's corners. The restore after the gradients brings the earlier clip back.
    p.setClipPath(card, Qt::ReplaceClip);
    QLinearGradient bottom(QPointF(0, 900), QPointF(0, 1920));
    bottom.setColorAt(0, Qt::transparent);
    bottom.setColorAt(0.45, fadeColour(Qt::black, clamp01(0.72 * s.e0)));
    bottom.setColorAt(1, fadeColour(Qt::black, clamp01(0.92 * s.e0)));
    s.fill(QRectF(0, 900, 1080, 1020), bottom);
    QLinearGradient top(QPointF(0, 0), QPointF(0, 240));
    top.setColorAt(0, fadeColour(Qt::black, clamp01(0.55 * s.e0)));
    top.setColorAt(1, Qt::transparent);
    s.fill(QRectF(0, 0, 1080, 240), top);
    p.restore();
    s.bars(white(0.3));
    drawLiveBadge(p, QPointF(60, 80), 30, s.accent, s.t, s.a3);
    p.save();
    p.setOpacity(p.opacity() * s.a2);
    // The height of 57 equals that of the size 30 badge (1.9 * 30), so the source is centred on
    // the badge's middle.
    boxText(p, QRectF(540, 80, 480, 57), Qt::AlignRight | Qt::AlignVCenter, s.source, sans(28, 600), white(0.85));
    p.restore();
    drawPillTag(p, s.tag, QPointF(60, 1280), 30, s.accent, Qt::white, s.a3);
    const double h = drawRisingLines(p, s.headline, sans(72, 700), QPointF(60, 1380), 960, Qt::white, s.t, 0.8);
    p.save();
    p.setOpacity(p.opacity() * s.a2);
    // Hangs 50 below the headline block, so it moves with the number of lines: a block 240 high
    // puts the baseline at 1670.
    baselineText(p, s.date, sans(30, 600), QPointF(60, 1380 + h + 50), white(0.75));
    p.restore();
    s.sourceRow(1790, Qt::white, kInk);
}

void liveReport(Story &s)
{
    QPainter &p = s.p;
    s.backdrop(QRectF(60, 560, 960, 980), 36);
    s.bars(s.track);
    s.footerRow(80);
    const double h = drawRisingLines(p, s.headline, sans(62, 700), QPointF(96, 180), 900, s.main, s.t, 0.7);
    drawAccentBar(p, QPointF(60, 190), std::min(340.0, h) - 12, s.accent, clamp01((s.t - 0.65) / 0.4));
    // Gated on its phase: the back ease is a rounding speck above 0 at its start.
    const double phase = clamp01((s.t - 1.0) / 0.45);
    if (phase > 0) {
        const double pop = easeOutBack(phase);
        const QFont f = sans(30, 900);
        const QStringList lines = wrapWords(s.tag, f, 220);
        double widest = 0;
        for (const QString &line : lines)
            widest = std::max(widest, advance(line, f));
        const QRectF box(90, 1440, widest + 200, 104);
        p.save();
        // Scales about the top left corner, so the panel grows out of that point. The badge and
        // text are drawn after the restore and only fade.
        p.translate(box.topLeft());
        p.scale(pop, pop);
        p.translate(-box.topLeft());
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawRoundedRect(box, 18, 18);
        p.restore();
        drawLiveBadge(p, QPointF(106, 1463), 30, s.accent, s.t, pop);
        p.save();
        // The back ease overshoots 1 before it settles, so it is clamped before use as an opacity.
        p.setOpacity(p.opacity() * clamp01(pop));
        if (lines.size() == 1) {
            baselineText(p, lines.first(), f, QPointF(256, 1440 + 64), kInk);
        } else {
            // Two lines at most fit the 104 high box, on baselines 46 and 82 below its top. A
            // single line uses 64 to look centred.
            for (qsizetype i = 0; i < std::min<qsizetype>(2, lines.size()); ++i)
                baselineText(p, lines.at(i), f, QPointF(256, 1440 + 46 + 36 * double(i)), kInk);
        }
        p.restore();
    }
    s.sourceRow(1790, Qt::white, kInk);
}

void nightDesk(Story &s)
{
    QPainter &p = s.p;
    const QRectF window(60, 330, 960, 1200);
    s.backdrop(window, 30);
    s.bars(s.track);
    const QFont title = sans(64, 900);
    const QStringList titleLines = wrapWords(s.tag.toUpper(), title, 700);
    for (qsizetype i = 0; i < std::min<qsizetype>(2, titleLines.size()); ++i) {
        // Each title line starts 0.12 s after the one above and slides in from 40 units to the
        // left as it fades.
        const double in = easeOutCubic((s.t - 0.4 - 0.12 * double(i)) / 0.4);
        baselineText(p, titleLines.at(i), title, QPointF(60 - 40 * (1 - in), 130 + 70 * double(i)),
                     fadeColour(i == 0 ? s.main : s.accent, in));
    }
    const double bottom = window.bottom();
    // Waits until about 0.67 s, when the window is mostly open, because the scrim is clipped to
    // the full window and not to its current opening. From there v runs 0 to 1 over the rest of
    // a1.
    if (s.a1 > 0.6) {
        const double v = clamp01((s.a1 - 0.6) / 0.4);
        QLinearGradient scrim(QPointF(0, bottom - 560), QPointF(0, bottom));
        scrim.setColorAt(0, Qt::transparent);
        scrim.setColorAt(1, fadeColour(Qt::black, clamp01(0.82 * v)));
        p.save();
        QPainterPath clip;
        clip.addRoundedRect(window, 30, 30);
        p.setClipPath(clip, Qt::IntersectClip);
        s.fill(QRectF(60, 970, 960, 560), scrim);
        p.restore();
    }
    const QFont head = sans(56, 700);
    // Measures the block in advance to anchor it at the bottom. The font, the width of 860 and the
    // factor 1.04 must match what drawRisingLines uses, or the text drifts. The block then ends at
    // 1420 however many lines it has, 50 above the date's baseline.
    const double block = double(wrapWords(s.headline, head, 860).size()) * QFontMetricsF(head).height() * 1.04;
    drawRisingLines(p, s.headline, head, QPointF(100, bottom - 70 - block - 40), 860, Qt::white, s.t, 0.9);
    p.save();
    p.setOpacity(p.opacity() * s.a2);
    const QString meta = s.source.isEmpty() ? s.date : s.date + QStringLiteral("   ·   ") + s.source;
    baselineText(p, meta, sans(28, 600), QPointF(100, bottom - 60), white(0.75));
    p.restore();
    p.save();
    for (int i = 0; i < 3; ++i) {
        const double y = 1740 - 26 * i;
        // A sawtooth that drops from 1 to 0 about every 0.71 s. Each higher chevron is a third of
        // a cycle ahead, so the flash travels downwards. At 0.5 s the values from the bottom up
        // are 0.3, 0.97 and 0.64.
        const double k = clamp01(1 - std::fmod(1.4 * s.t + 0.33 * i, 1.0));
        p.setPen(QPen(fadeColour(s.main, clamp01(s.a2 * k)), 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygonF({QPointF(70, y), QPointF(92, y - 18), QPointF(114, y)}));
    }
    p.setOpacity(p.opacity() * s.a2);
    baselineText(p, s.channel, sans(30, 600), QPointF(140, 1735), s.secondary);
    p.restore();
    if (s.a4 > 0) {
        const QFont f = sans(30, 700);
        const double w = advance(s.action, f);
        const QRectF box(1020 - (w + 70), 1690, w + 70, 64);
        // Here the button fades in through its colours; it does not pop like the one in sourceRow.
        drawPanel(p, box, white(s.a4), Qt::transparent, 0);
        boxText(p, box, Qt::AlignCenter, s.action, f, fadeColour(kInk, s.a4));
    }
}

void witnessQuote(Story &s)
{
    QPainter &p = s.p;
    s.backdrop(QRectF(60, 120, 960, 860), 40);
    s.bars(white(0.3));
    drawPillTag(p, s.tag, QPointF(100, 948), 30, s.accent, Qt::white, s.a3);
    const double pop = easeOutBack(clamp01((s.t - 0.7) * 2));
    p.save();
    p.translate(60, 1260);
    // The floor keeps the scale above zero, where the transform could not be inverted. The mark
    // grows from the left end of its baseline, at (60, 1260).
    p.scale(std::max(pop, 0.01), std::max(pop, 0.01));
    baselineText(p, QString(QChar(0x201C)), serif(220, 900), QPointF(0, 0),
                 fadeColour(s.accent, clamp01(0.9 * clamp01(pop))));
    p.restore();
    QFont quote = serif(60, 600);
    quote.setStyle(QFont::StyleItalic);
    const double h = drawRisingLines(p, s.headline, quote, QPointF(190, 1110), 830, s.main, s.t, 0.9);
    p.save();
    p.setOpacity(p.opacity() * s.a2);
    const QString by = s.source.isEmpty() ? s.date : s.date + QStringLiteral("   ·   ") + s.source;
    baselineText(p, by, sans(28, 600), QPointF(190, 1110 + h + 50), s.secondary);
    p.restore();
    drawBlinkDots(p, QPointF(986, 1060), s.main, s.t, s.a2);
    s.sourceRow(1790, Qt::white, kInk);
}

void tickerCrawl(Story &s)
{
    QPainter &p = s.p;
    s.backdrop(QRectF(60, 290, 960, 900), 36);
    s.bars(s.track);
    s.footerRow(80);
    drawPillTag(p, s.tag, QPointF(60, 180), 30, s.accent, kInk, s.a3);
    const double h = drawRisingLines(p, s.headline, sans(62, 700), QPointF(96, 1250), 900, s.main, s.t, 0.85);
    drawAccentBar(p, QPointF(60, 1260), std::min(330.0, h) - 12, s.accent, clamp01((s.t - 0.8) / 0.4));
    const double u = easeOutCubic(clamp01((s.t - 1.1) / 0.4));
    if (!(u > 0))
        return;
    constexpr double kLabelWidth = 210;
    constexpr double kCrawlSpeed = 170;
    // The band wipes in from the left between 1.1 and 1.5 s, and the clip below follows its right
    // edge so the text appears with it.
    const QRectF band(0, 1700, 1080 * u, 96);
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(s.accent);
    p.drawRect(band);
    p.setClipRect(QRectF(kLabelWidth, band.top(), band.width() - kLabelWidth, band.height()), Qt::IntersectClip);
    const QFont f = sans(38, 700);
    const QString dot = QStringLiteral("   \u2022   ");
    // Ends in a separator too, so that copies laid end to end read as one unbroken loop.
    const QString crawl = s.tag.toUpper() + dot + s.headline + dot + s.channel + dot;
    const double a = advance(crawl, f);
    // A zero advance would make the remainder undefined and the loop below endless.
    if (a > 0) {
        // The offset wraps at one copy's width. With an advance of 1000 and 8 s of crawling, 1360
        // wraps to 360, so copies start at -150 and 850. The first starts at or left of the label,
        // which leaves no gap.
        const double o = std::fmod(std::max(s.t - 1.1, 0.0) * kCrawlSpeed, a);
        for (double x = kLabelWidth - o; x < 1080; x += a)
            baselineText(p, crawl, f, QPointF(x, 1762), kInk);
    }
    p.restore();
    // Drawn after the restore because the crawl's clip starts at 210 and would hide it. It grows
    // with the band up to 200 and carries the badge.
    s.fill(QRectF(0, 1700, std::min(band.width(), 200.0), 96), kInk);
    drawLiveBadge(p, QPointF(36, 1720), 30, QColor(230, 30, 50), s.t, u);
}

void morningPaper(Story &s)
{
    QPainter &p = s.p;
    s.backdrop(QRectF(60, 330, 960, 760), 10);
    s.bars(s.track);
    p.save();
    p.setOpacity(p.opacity() * s.a2);
    boxText(p, QRectF(0, 70, 1080, 110), Qt::AlignCenter, s.channel, serif(64, 900), s.main);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(s.main, 3, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    p.drawLine(QPointF(60, 196), QPointF(1020, 196));
    p.setPen(QPen(s.main, 1.5, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    p.drawLine(QPointF(60, 206), QPointF(1020, 206));
    const QFont f = sans(26, 600);
    boxText(p, QRectF(60, 214, 480, 60), Qt::AlignLeft | Qt::AlignVCenter, s.date, f, s.secondary);
    boxText(p, QRectF(540, 214, 480, 60), Qt::AlignRight | Qt::AlignVCenter, s.source, f, s.secondary);
    p.restore();
    drawPillTag(p, s.tag, QPointF(60, 1130), 28, s.accent, Qt::white, s.a3);
    drawRisingLines(p, s.headline, serif(70, 700), QPointF(60, 1225), 960, s.main, s.t, 0.85);
    // The pill takes the text colour and its label the paper colour, an inversion of the page.
    s.sourceRow(1790, s.main, s.style.first);
}

} // namespace

// The layouts assume the card transform and opacity set here, and the final restore undoes both
// for the caller.
void drawNewsStories(Ctx &c, int look)
{
    QPainter &p = *c.painter;
    const double w = c.width, h = c.height;
    // A frame narrower than 0.8 of its height is filled edge to edge. So 1080 by 1920 is upright,
    // while 1080 by 1080 gets the separate 9:16 card.
    const bool upright = 0.8 * h > w;
    QRectF card(0, 0, w, h);
    if (!upright) {
        const double ch = kWideCardHeight * h;
        card = QRectF(0, 0, ch * 9 / 16, ch);
        card.moveCenter(QPointF(kWideCardCentre * w, 0.5 * h));
    }
    Story s(c);
    s.t = c.t;
    s.cardRadius = upright ? 0 : kWideCardRadius;
    s.e0 = easeOutCubic(s.t / 0.55);
    s.a1 = clamp01((s.t - 0.25) / 0.7);
    s.a2 = clamp01((s.t - 0.45) / 0.4);
    s.a3 = clamp01((s.t - 0.6) / 0.35);
    s.a4 = clamp01((s.t - 1.4) / 0.4);

    p.save();
    // The translation comes before the scale, so it is in frame pixels. The card starts 6% of its
    // height too low, 115.2 for a height of 1920, and rises as e0 reaches 1.
    p.translate(card.left(), card.top() + card.height() * (1 - s.e0) * 0.06);
    // The axes scale separately, so an upright frame that is not 9:16 stretches the layout to fit.
    p.scale(card.width() / kCardW, card.height() / kCardH);
    p.setOpacity(p.opacity() * clamp01(s.t / 0.35));

    s.tag = c.line(0, QStringLiteral("BREAKING NEWS"));
    s.headline = c.line(1, QStringLiteral("Headline"));
    s.date = c.line(2, QString());
    s.source = c.line(3, QString());
    s.action = c.line(4, QStringLiteral("Read more"));
    s.channel = c.line(5, QStringLiteral("JORV News"));
    // The clamp keeps the index inside the table, as at() throws beyond it. Looks above 7 take the
    // last row here and the default case below.
    s.style = newsStyles().at(std::size_t(std::clamp(look, 0, 7)));
    s.accent = c.colour;
    s.main = s.style.light ? QColor(24, 24, 28) : QColor(Qt::white);
    s.secondary = s.style.light ? QColor(90, 90, 98) : white(0.72);
    s.track = s.style.light ? fadeColour(Qt::black, 0.12) : white(0.22);

    switch (look) {
    case 0:
        breakingStory(s);
        break;
    case 1:
        windowFirst(s);
        break;
    case 2:
        fullBleed(s);
        break;
    case 3:
        liveReport(s);
        break;
    case 4:
        nightDesk(s);
        break;
    case 5:
        witnessQuote(s);
        break;
    case 6:
        tickerCrawl(s);
        break;
    default:
        morningPaper(s);
        break;
    }
    p.restore();
}

} // namespace editor
