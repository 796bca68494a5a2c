/*
 * Builds titles that lie over other content, without adding a background or dots. Six of the
 * layouts use hand-set sizes near the lower left and stretch their shapes to the measured text;
 * the last three fit the title with fitTitle and place it around the middle height. Shapes are
 * positioned by their centre, so a left edge at 134 is written as half the width plus 134.
 * Measuring must use the same font, weight, tracking and capitals as the finished layer, or shape
 * and text drift apart. The sub's moves cost no draws, so leaving it out does not alter the other
 * random choices.
 */
#include "editor/graphics/composer/designlayouts.h"

#include <algorithm>

namespace editor {

namespace {

QString k(const char *text)
{
    return QString::fromLatin1(text);
}

void set(DesignCode::Layer &layer, const char *key, double value)
{
    DesignCode::Setting s;
    s.value = value;
    layer.settings.insert(k(key), s);
}

DesignCode::Move move(const char *name, double at, double dur, const char *ease, const char *from,
                      double distance = 160)
{
    DesignCode::Move m;
    m.move = k(name);
    m.at = at;
    m.dur = dur;
    m.ease = k(ease);
    m.from = k(from);
    m.distance = distance;
    return m;
}

// Fixed sizes take the place of fitTitle, so no draw is spent and a long title does not shrink;
// the maxw of the layers bounds it instead. The factor 0.8 equals fitTitle's scaling at a sub size
// of 32, so a mood tracking of 10 gives 8.
TitleFit handFit(const LayoutContext &c, double title, double sub)
{
    return {title, sub, 1.5, 0.8 * c.mood->tracking};
}

// The layer only carries an upper flag next to its placeholder, so the capitals have to be
// produced here for measuring.
QString titleShown(const LayoutContext &c)
{
    return c.recipe.upper ? c.title.toUpper() : c.title;
}

// Repeats the rule by which subLayer sets its upper flag. Change the two together.
QString subShown(const LayoutContext &c)
{
    return c.recipe.upper || c.mood->tracking >= 8 ? c.sub.toUpper() : c.sub;
}

DesignCode::Layer title(LayoutContext &c, double x, double y, double size, const char *colour, const char *align)
{
    DesignCode::Layer l = textLayer(k("{title}"), x, y, size, k(colour), c.recipe.titleFont, k(align));
    l.upper = c.recipe.upper;
    return l;
}

} // namespace

void layoutBar(LayoutContext &c, DesignCode &code)
{
    const double T = c.timeUnit;
    const TitleFit fit = handFit(c, 64, 36);
    // The 72 is padding of 36 on each side. A title 500 wide gives L = 572 centred at 420, so the
    // bar runs from 134 to 706 and the text from 170 to 670.
    const double L = std::min(measureText(c.recipe.titleFont, true, 64, 0, titleShown(c)), 1100.0) + 72;
    const bool hasSub = !c.sub.isEmpty();
    const double o = hasSub ? std::min(measureText(c.recipe.subFont, false, 36, fit.tracking, subShown(c)), 1000.0) : 0;
    const bool slant = c.mood->slant;
    DesignCode::Layer bar = shapeLayer(k("rect"), 0.5 * L + 134, 860, L, 96, k("accent"));
    if (slant)
        set(bar, "skew", -10);
    bar.in = move("grow", 0, 0.45 * T, "out", "left");
    bar.out = move("grow", 0.12, 0.35 * T, "in", "right");
    DesignCode::Layer t = title(c, 170, 860, 64, "ink", "left");
    set(t, "maxw", 1100);
    setMoves(c, t, entryMove(c, 0.3 * T, k("left")));
    code.layers << bar << t;
    if (hasSub) {
        // The same scheme with 32 on each side: the plate starts at 134 and the sub at 166. The
        // bar ends at y 908 and the plate begins at 911, which leaves a gap of 3.
        DesignCode::Layer plate = shapeLayer(k("rect"), 0.5 * (o + 64) + 134, 940, o + 64, 58, k("glass"));
        if (slant)
            set(plate, "skew", -10);
        plate.in = move("grow", 0.3 * T, 0.4 * T, "out", "left");
        plate.out = move("grow", 0.05, 0.3 * T, "in", "right");
        DesignCode::Layer sub = subLayer(c, fit, 166, 940, k("text"), k("left"));
        set(sub, "maxw", 1000);
        setMoves(c, sub, move("wipe", 0.5 * T, 0.45 * T, "out", "left"));
        code.layers << plate << sub;
    }
    // A narrow tab left of the bar, from x 113 to 123, with the bar's height and centre so that
    // the two line up.
    DesignCode::Layer tab = shapeLayer(k("rect"), 118, 860, 10, 96, k("accent2"));
    tab.in = move("grow", 0.15 * T, 0.3 * T, "out", "up");
    tab.out = move("fade", 0.1, 0.3 * T, "in", "left");
    code.layers << tab;
}

void layoutUnderline(LayoutContext &c, DesignCode &code)
{
    const double T = c.timeUnit;
    const TitleFit fit = handFit(c, 70, 38);
    DesignCode::Layer t = title(c, 134, 850, 70, "text", "left");
    set(t, "maxw", 1200);
    set(t, "shadow", 4);
    setMoves(c, t, entryMove(c, 0.2 * T, k("left")));
    // Title and line both start at 134, and the line runs 40 beyond the measured title, up to a
    // length of 1240.
    const double f = std::min(measureText(c.recipe.titleFont, true, 70, 0, titleShown(c)), 1200.0) + 40;
    DesignCode::Layer line = shapeLayer(k("line"), 0.5 * f + 134, 900, f, 5, k("accent"));
    line.in = move("grow", 0, 0.6 * T, "inout", "left");
    line.out = move("grow", 0.1, 0.35 * T, "in", "right");
    maybeLoop(c, line, 0.3);
    code.layers << line << t;
    if (!c.sub.isEmpty()) {
        DesignCode::Layer sub = subLayer(c, fit, 136, 946, k("text"), k("left"));
        set(sub, "shadow", 3);
        setMoves(c, sub, move("rise", 0.45 * T, 0.45 * T, "out", "left"));
        code.layers << sub;
    }
}

void layoutPlate(LayoutContext &c, DesignCode &code)
{
    const double T = c.timeUnit;
    const TitleFit fit = handFit(c, 56, 32);
    const bool hasSub = !c.sub.isEmpty();
    const double s = hasSub ? measureText(c.recipe.subFont, false, 32, fit.tracking, subShown(c)) : 0;
    // The plate follows the wider of the two texts. The 190 covers the badge at the left and the
    // space at the right; the cap applies to the sum.
    const double v = std::min(std::max(s, measureText(c.recipe.titleFont, true, 56, 0, titleShown(c))) + 190, 1300.0);
    // The height also sets the rounding, the badge and the text start, so everything shifts
    // together when there is no sub.
    const double d = hasSub ? 132 : 96;
    // Built by hand because shapeLayer sets a single colour and this gradient needs two.
    DesignCode::Layer plate;
    plate.tool = k("gradient");
    plate.colour = k("glass");
    plate.colour2 = k("bg");
    set(plate, "x", (0.5 * v + 134) / 1920);
    set(plate, "y", 880.0 / 1080);
    set(plate, "w", v);
    set(plate, "h", d);
    set(plate, "radius", 0.5 * d);
    set(plate, "angle", 0);
    plate.in = move("wipe", 0, 0.5 * T, "out", "left");
    plate.out = move("wipe", 0.1, 0.35 * T, "in", "right");
    // Its centre lies half a height in from the left edge, which is also the centre of the plate's
    // rounded end.
    DesignCode::Layer badge = shapeLayer(k("circle"), 0.5 * d + 134, 880, 0, 0, k("accent"));
    set(badge, "r", 0.3 * d);
    badge.in = move("pop", 0.25 * T, 0.45 * T, "back", "left");
    badge.out = move("pop", 0.05, 0.3 * T, "in", "left");
    maybeLoop(c, badge, 0.6);
    // Shine and drift are replaced by a stronger pulse on the badge. The replacement spends no
    // extra draw.
    if (badge.loop.move == QLatin1String("shine") || badge.loop.move == QLatin1String("drift")) {
        badge.loop.move = k("pulse");
        badge.loop.amount = 0.08;
        badge.loop.speed = 1;
    }
    DesignCode::Layer t = title(c, d + 144, hasSub ? 856 : 880, 56, "text", "left");
    set(t, "maxw", v - d - 40);
    setMoves(c, t, entryMove(c, 0.35 * T, k("left")));
    code.layers << plate << badge << t;
    if (hasSub) {
        DesignCode::Layer sub = subLayer(c, fit, d + 146, 912, k("accent"), k("left"));
        set(sub, "maxw", v - d - 40);
        setMoves(c, sub, move("fade", 0.55 * T, 0.4 * T, "out", "left"));
        code.layers << sub;
    }
}

// The slabs and their texts move as pairs, so the mood's moves are not used and the one draw is
// for the italic.
void layoutSlant(LayoutContext &c, DesignCode &code)
{
    const double T = c.timeUnit;
    const TitleFit fit = handFit(c, 60, 34);
    // Measured in capitals whatever the recipe says, since the title layer is always set to upper
    // here.
    const double w = std::min(measureText(c.recipe.titleFont, true, 60, 0, c.title.toUpper()), 1100.0) + 90;
    DesignCode::Layer slab = shapeLayer(k("rect"), 0.5 * w + 150, 858, w, 84, k("accent"));
    set(slab, "skew", -20);
    slab.in = move("slide", 0, 0.45 * T, "back", "left", 700);
    slab.out = move("slide", 0.12, 0.35 * T, "in", "left", 700);
    DesignCode::Layer t = textLayer(k("{title}"), 0.5 * w + 150, 858, 60, k("ink"), c.recipe.titleFont, k("center"));
    t.upper = true;
    t.italic = layoutUniform(c.generator) < 0.5;
    set(t, "maxw", w - 60);
    // The text copies the slab's entrance, with the same side and travel, and starts 0.08 later.
    // The exits are identical, so both leave together.
    t.in = slab.in;
    t.in.at += 0.08;
    t.out = slab.out;
    code.layers << slab << t;
    if (!c.sub.isEmpty()) {
        const double v = std::min(measureText(c.recipe.subFont, false, 34, fit.tracking, c.sub.toUpper()), 1000.0) + 80;
        // The second slab starts at x 190, 40 to the right of the first. Its text uses ink2, the
        // colour chosen to be readable on accent2.
        DesignCode::Layer subSlab = shapeLayer(k("rect"), 0.5 * v + 190, 924, v, 52, k("accent2"));
        set(subSlab, "skew", -20);
        subSlab.in = move("slide", 0.2 * T, 0.45 * T, "back", "left", 700);
        subSlab.out = move("slide", 0.05, 0.3 * T, "in", "left", 700);
        DesignCode::Layer sub = subLayer(c, fit, 0.5 * v + 190, 924, k("ink2"), k("center"));
        // Overrides the choice made in subLayer, because the slab was measured with capitals.
        sub.upper = true;
        sub.in = subSlab.in;
        sub.in.at += 0.08;
        sub.out = subSlab.out;
        code.layers << subSlab << sub;
    }
}

void layoutRule(LayoutContext &c, DesignCode &code)
{
    const double T = c.timeUnit;
    const TitleFit fit = handFit(c, 58, 34);
    const bool hasSub = !c.sub.isEmpty();
    const double g = hasSub ? measureText(c.recipe.subFont, false, 34, fit.tracking, subShown(c)) : 0;
    const double m = std::min(std::max(g, measureText(c.recipe.titleFont, true, 58, 0, titleShown(c))) + 80, 1300.0);
    const double t = hasSub ? 136 : 92;
    // The top of the panel, worked out from a fixed bottom at 930: 794 with a sub and 838 without.
    // The title centre follows, at 840 or 884.
    const double v = 930 - t;
    DesignCode::Layer panel = shapeLayer(k("rect"), 0.5 * m + 134, v + 0.5 * t, m, t, k("glass"));
    panel.in = move("wipe", 0.25 * T, 0.45 * T, "out", "up");
    panel.out = move("wipe", 0.05, 0.3 * T, "in", "down");
    // The rule is 8 high and centred 4 above the panel's top, so it rests exactly on that edge. It
    // grows first, and the panel then wipes in from the same edge.
    DesignCode::Layer rule = shapeLayer(k("rect"), 0.5 * m + 134, v - 4, m, 8, k("accent"));
    rule.in = move("grow", 0, 0.5 * T, "out", "left");
    rule.out = move("grow", 0.15, 0.35 * T, "in", "right");
    maybeLoop(c, rule, 0.35);
    DesignCode::Layer ttl = title(c, 174, hasSub ? v + 46 : v + 0.5 * t, 58, "text", "left");
    set(ttl, "maxw", m - 70);
    setMoves(c, ttl, entryMove(c, 0.45 * T, k("left")));
    code.layers << panel << rule << ttl;
    if (hasSub) {
        DesignCode::Layer sub = subLayer(c, fit, 176, v + 100, k("accent"), k("left"));
        set(sub, "maxw", m - 70);
        setMoves(c, sub, move("fade", 0.7 * T, 0.4 * T, "out", "left"));
        code.layers << sub;
    }
}

void layoutBrackets(LayoutContext &c, DesignCode &code)
{
    const double T = c.timeUnit;
    const TitleFit fit = handFit(c, 60, 34);
    const bool hasSub = !c.sub.isEmpty();
    const double g = hasSub ? measureText(c.recipe.subFont, false, 34, fit.tracking, subShown(c)) : 0;
    // The 100 leaves 50 on each side of the wider text, while maxw allows the text up to 30 from
    // the edges.
    const double m = std::min(std::max(g, measureText(c.recipe.titleFont, true, 60, 0, titleShown(c))) + 100, 1300.0);
    const double t = hasSub ? 142 : 100;
    const double cx = 0.5 * m + 134;
    DesignCode::Layer glass = shapeLayer(k("rect"), cx, 878, m, t, k("glass"));
    glass.in = move("fade", 0.15 * T, 0.4 * T, "out", "left");
    glass.out = move("fade", 0.05, 0.3 * T, "in", "left");
    // The frame is 24 larger than the glass in both directions, so it stands 12 outside it on
    // every side.
    DesignCode::Layer brackets = shapeLayer(k("frame"), cx, 878, m + 24, t + 24, k("accent"));
    set(brackets, "len", 34);
    set(brackets, "width", 5);
    brackets.in = move("grow", 0, 0.55 * T, "inout", "left");
    brackets.out = move("fade", 0.1, 0.3 * T, "in", "left");
    DesignCode::Layer ttl = title(c, cx, hasSub ? 856 : 878, 60, "text", "center");
    set(ttl, "maxw", m - 60);
    setMoves(c, ttl, entryMove(c, 0.35 * T, k("up")));
    code.layers << glass << brackets << ttl;
    if (hasSub) {
        DesignCode::Layer sub = subLayer(c, fit, cx, 914, k("accent"), k("center"));
        set(sub, "maxw", m - 60);
        setMoves(c, sub, move("rise", 0.6 * T, 0.4 * T, "out", "left"));
        code.layers << sub;
    }
}

void layoutCentred(LayoutContext &c, DesignCode &code)
{
    const double T = c.timeUnit;
    const TitleFit fit = fitTitle(c, 140, 1500);
    // A short accent line above the title, at a distance that follows its size: 540 - 0.85 * 140 =
    // 421 for an unshrunk title.
    DesignCode::Layer line = shapeLayer(k("line"), 960, 540 - 0.85 * fit.titleSize, 120, 6, k("accent"));
    line.in = move("grow", 0, 0.5 * T, "out", "center");
    line.out = move("grow", 0.1, 0.3 * T, "in", "center");
    DesignCode::Layer t = title(c, 960, 540, fit.titleSize, "text", "center");
    set(t, "maxw", 1600);
    set(t, "shadow", 6);
    setMoves(c, t, entryMove(c, 0.2 * T, k("up")));
    maybeLoop(c, t, 0.4);
    DesignCode::Layer sub =
        subLayer(c, fit, 960, 540 + 0.62 * fit.titleSize + 0.9 * fit.subSize, k("accent"), k("center"));
    set(sub, "shadow", 3);
    setMoves(c, sub, move("fade", 0.6 * T, 0.5 * T, "out", "left"));
    code.layers << line << t;
    if (!c.sub.isEmpty())
        code.layers << sub;
}

void layoutBlock(LayoutContext &c, DesignCode &code)
{
    const double T = c.timeUnit;
    const TitleFit fit = fitTitle(c, 120, 1400);
    // Measured again with the shown capitals at the fitted size. The block gets 60 on each side,
    // and the cap keeps it within the canvas.
    const double e = std::min(measureText(c.recipe.titleFont, true, fit.titleSize, 0, titleShown(c)) + 120, 1700.0);
    DesignCode::Layer block = shapeLayer(k("rect"), 960, 540, e, 1.45 * fit.titleSize, k("accent"));
    if (c.mood->slant)
        set(block, "skew", -10);
    set(block, "radius", c.mood->pace >= 1.2 ? 12 : 0);
    // The two draws stand in statements of their own. Inside the argument list of move their order
    // would be unspecified, and the same seed could give different designs.
    const char *from = layoutUniform(c.generator) < 0.5 ? "left" : "center";
    const char *name = layoutUniform(c.generator) < 0.5 ? "grow" : "wipe";
    block.in = move(name, 0, 0.5 * T, "out", from);
    block.out = move("wipe", 0.1, 0.35 * T, "in", "right");
    maybeLoop(c, block, 0.35);
    DesignCode::Layer t = title(c, 960, 540, fit.titleSize, "ink", "center");
    set(t, "maxw", e - 80);
    setMoves(c, t, entryMove(c, 0.35 * T, k("left")));
    DesignCode::Layer sub =
        subLayer(c, fit, 960, 540 + 0.72 * fit.titleSize + 1.2 * fit.subSize, k("text"), k("center"));
    set(sub, "shadow", 3);
    setMoves(c, sub, move("rise", 0.65 * T, 0.45 * T, "out", "left"));
    code.layers << block << t;
    if (!c.sub.isEmpty())
        code.layers << sub;
}

void layoutTagLine(LayoutContext &c, DesignCode &code)
{
    const double T = c.timeUnit;
    const TitleFit fit = fitTitle(c, 130, 1300);
    if (!c.sub.isEmpty()) {
        // Measured bold and in capitals because the text layer below is switched to both. The 48
        // puts 24 on each side: the tag starts at 192, in line with the title, and its text at
        // 216.
        const double g =
            std::min(measureText(c.recipe.subFont, true, fit.subSize, fit.tracking, c.sub.toUpper()), 900.0) + 48;
        // The tag sits above the title and moves up with its size: 540 - 0.95 * 130 = 416.5 at
        // full size.
        const double h = 540 - 0.95 * fit.titleSize;
        DesignCode::Layer tag = shapeLayer(k("rect"), 0.5 * g + 192, h, g, 1.6 * fit.subSize, k("accent"));
        tag.in = move("grow", 0, 0.4 * T, "out", "left");
        tag.out = move("grow", 0.1, 0.3 * T, "in", "right");
        DesignCode::Layer text = subLayer(c, fit, 216, h, k("ink"), k("left"));
        text.bold = true;
        text.upper = true;
        setMoves(c, text, move("fade", 0.25 * T, 0.35 * T, "out", "left"));
        code.layers << tag << text;
    }
    DesignCode::Layer t = title(c, 192, 540, fit.titleSize, "text", "left");
    set(t, "maxw", 1500);
    set(t, "shadow", 6);
    setMoves(c, t, entryMove(c, 0.35 * T, k("left")));
    maybeLoop(c, t, 0.35);
    code.layers << t;
}

} // namespace editor
