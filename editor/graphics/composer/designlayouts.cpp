/*
 * Builds full-screen title designs as lists of layers for a 1920 by 1080 canvas. Each layout
 * starts with a background, fits the title to a width limit, places the other pieces from the
 * fitted size, and gives each layer an entry and an exit move. Texts hold the placeholders {title}
 * and {sub}; the real strings in the context are used for measuring and to decide whether the sub
 * layer is added. Random choices come from the context's one generator, so the number and order of
 * draws are part of the result: adding, removing or reordering a draw changes everything drawn
 * after it for the same seed.
 */
#include "editor/graphics/composer/designlayouts.h"

#include <QFont>
#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace editor {

namespace {

QString k(const char *text)
{
    return QString::fromLatin1(text);
}

// The list must not be empty, because the draw is reduced modulo its size. One word is spent even
// when there is a single entry to choose from.
template <typename T>
const T &pick(std::mt19937 &g, const QList<T> &list)
{
    return list.at(int(g() % quint32(list.size())));
}

// The low two bits of one word choose the value, so the four are equally likely and the cost is
// one draw whatever the outcome.
double oneOfFour(std::mt19937 &g, double a, double b, double c, double d)
{
    const double values[] = {a, b, c, d};
    return values[g() & 3u];
}

void set(DesignCode::Layer &layer, const char *key, double value)
{
    DesignCode::Setting s;
    s.value = value;
    layer.settings.insert(k(key), s);
}

DesignCode::Move move(const char *name, double at, double dur, const char *ease, const char *from,
                      double distance = 160, double stagger = 0)
{
    DesignCode::Move m;
    m.move = k(name);
    m.at = at;
    m.dur = dur;
    m.ease = k(ease);
    m.from = k(from);
    m.distance = distance;
    m.stagger = stagger;
    return m;
}

double titleWidth(const LayoutContext &c, double size)
{
    return measureText(c.recipe.titleFont, true, size, 0, c.title);
}

} // namespace

// Joins 32 bits of the second word with the top 21 bits of the first into a 53-bit integer and
// divides by 2^53. That is as many bits as a double holds exactly, so the result is at least 0 and
// stays below 1. The words are read in separate statements because the order of two calls inside
// one expression would not be fixed.
double layoutUniform(std::mt19937 &g)
{
    // Both words are held in 64 bits; a 32-bit value would lose its upper bits in the shift by 21.
    const quint64 p = g();
    const quint64 q = g();
    return double((q << 21) + (p >> 11)) / 9007199254740992.0;
}

double measureText(const QString &family, bool bold, double size, double spacing, const QString &text)
{
    QFont font(family);
    // Pixel sizes are whole numbers and must be above zero, so the size is clamped and then
    // truncated: 127.5 is measured as 127.
    font.setPixelSize(std::max(1, int(std::clamp(size, 1.0, 1e6))));
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    if (spacing != 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    // The 6 percent on top is headroom, so a text reported as 1500 wide really advances about
    // 1415. Widths compared with limits elsewhere include this margin.
    return QFontMetricsF(font).horizontalAdvance(text) * 1.06;
}

// Shrinks the title in proportion when it is wider than the limit, then derives the sub size from
// it. A title of size 170 measuring 2000 against a limit of 1500 becomes 170 * 1500 / 2000 =
// 127.5. The size never drops below 40 through shrinking, so a very long title can still exceed
// the limit; the layouts therefore also set maxw and cap their shapes.
TitleFit fitTitle(LayoutContext &c, double size, double limit)
{
    TitleFit fit;
    // Drawn before measuring, so exactly one word is spent whether or not the title has to shrink.
    fit.ratio = oneOfFour(c.generator, 1.333, 1.5, 1.618, 2.0);
    const double w = titleWidth(c, size);
    if (w > limit)
        size = std::max(size * limit / w, 40.0);
    fit.titleSize = size;
    // For a title of 127.5, a ratio of 2 gives 127.5 / 4 * 1.2 = 38.25, while 1.5 gives 68, which
    // is cut to 64.
    fit.subSize = std::clamp(size / (fit.ratio * fit.ratio) * 1.2, 36.0, 64.0);
    // The mood's tracking is meant for a size of 40 and grows with the text: 6 at a sub size of 64
    // becomes 9.6.
    fit.tracking = fit.subSize / 40 * c.mood->tracking;
    return fit;
}

// Positions come in as canvas pixels and are stored as fractions, so x 960 becomes 0.5. The size
// is stored unscaled.
DesignCode::Layer textLayer(const QString &text, double x, double y, double size, const QString &colour,
                            const QString &family, const QString &align)
{
    DesignCode::Layer l;
    l.tool = k("text");
    l.text = text;
    l.colour = colour;
    l.font = family;
    l.align = align;
    set(l, "x", x / 1920);
    set(l, "y", y / 1080);
    set(l, "size", size);
    return l;
}

DesignCode::Layer subLayer(LayoutContext &c, const TitleFit &fit, double x, double y, const QString &colour,
                           const QString &align)
{
    DesignCode::Layer l = textLayer(k("{sub}"), x, y, fit.subSize, colour, c.recipe.subFont, align);
    l.bold = false;
    // Widely tracked moods show the sub in capitals even if the recipe does not ask for it. Code
    // that measures the sub has to apply the same rule, or its plates will not match the text.
    l.upper = c.recipe.upper || c.mood->tracking >= 8;
    set(l, "tracking", fit.tracking);
    set(l, "maxw", 1500);
    return l;
}

// The position is stored as a fraction of the canvas but the extents stay in pixels. For a line, h
// is its thickness and goes under "width" instead of "h". Circles and rings pass 0 for both
// extents and set "r" afterwards.
DesignCode::Layer shapeLayer(const QString &tool, double x, double y, double w, double h, const QString &colour)
{
    DesignCode::Layer l;
    l.tool = tool;
    l.colour = colour;
    set(l, "x", x / 1920);
    set(l, "y", y / 1080);
    set(l, "w", w);
    set(l, tool == QLatin1String("line") ? "width" : "h", h);
    return l;
}

DesignCode::Layer backgroundLayer(LayoutContext &c)
{
    const double T = c.timeUnit;
    DesignCode::Layer l;
    l.tool = k("gradient");
    // This draw is spent even when the radial branch below replaces the colour, which keeps the
    // next draw at the same place in the sequence.
    l.colour = layoutUniform(c.generator) < 0.5 ? k("bg") : k("soft");
    l.colour2 = k("bg");
    if (layoutUniform(c.generator) < 0.55) {
        l.shape = k("radial");
        l.colour = k("soft");
        set(l, "x", 0.5);
        set(l, "y", 0.45);
    } else {
        set(l, "angle", oneOfFour(c.generator, 90, 120, 60, 135));
    }
    l.in = move("fade", 0, 0.35 * T, "out", "left");
    l.out = move("fade", 0, 0.4 * T, "in", "left");
    return l;
}

// A mood without dots returns before any draw. Otherwise one word pair is spent on the colour.
void addDots(LayoutContext &c, DesignCode &code, double at)
{
    if (!c.mood->dots)
        return;
    const bool tech = c.mood->name == QLatin1String("tech");
    DesignCode::Layer l;
    l.tool = k("dots");
    l.colour = layoutUniform(c.generator) < 0.5 ? k("accent") : k("accent2");
    set(l, "count", tech ? 70 : 45);
    set(l, "size", tech ? 3 : 4.5);
    set(l, "speed", 18);
    set(l, "opacity", 0.7);
    l.in = move("fade", at, 0.8 * c.timeUnit, "out", "left");
    l.out = move("fade", 0, 0.4, "in", "left");
    code.layers.append(l);
}

// Gives the layer a loop from the mood's list with the stated chance. Nothing is drawn when the
// mood has no loops; a refusal costs the uniform draw alone, and a hit costs one more word for the
// name. The amounts differ widely between names, so a new loop name needs its own branch unless
// the last one suits it.
void maybeLoop(LayoutContext &c, DesignCode::Layer &layer, double chance)
{
    if (c.mood->loops.isEmpty())
        return;
    if (layoutUniform(c.generator) > chance)
        return;
    const QString name = pick(c.generator, c.mood->loops);
    layer.loop.move = name;
    if (name == QLatin1String("shine")) {
        layer.loop.amount = 0.55;
        layer.loop.speed = 0.4;
    } else if (name == QLatin1String("rhythm")) {
        layer.loop.amount = 0.035;
        layer.loop.speed = 2;
    } else if (name == QLatin1String("pulse")) {
        layer.loop.amount = 0.025;
        layer.loop.speed = 0.5;
    } else if (name == QLatin1String("float")) {
        layer.loop.amount = 6;
        layer.loop.speed = 0.3;
    } else if (name == QLatin1String("drift")) {
        // The speed is not set here, so drift keeps the default of the loop type.
        layer.loop.amount = 10;
    } else {
        // Of the loops listed in the mood profiles, shimmer is the one that ends up here.
        layer.loop.amount = 0.25;
        layer.loop.speed = 0.7;
    }
}

// Draws a move and then an ease from the mood, and adjusts duration, distance and stagger to the
// move. Both lists must have entries. The ease is drawn even when the move dictates its own, so
// the cost is always two words.
DesignCode::Move entryMove(LayoutContext &c, double at, const QString &from)
{
    const double T = c.timeUnit;
    DesignCode::Move m;
    m.move = pick(c.generator, c.mood->moves);
    m.ease = pick(c.generator, c.mood->eases);
    if (m.move == QLatin1String("wipe") || m.move == QLatin1String("blink"))
        m.ease = k("out");
    else if (m.move == QLatin1String("type"))
        m.ease = k("linear");
    m.dur = m.move == QLatin1String("type") ? 0.9 * T : (m.move == QLatin1String("letters") ? 0.55 * T : 0.6 * T);
    m.at = at;
    m.from = from;
    m.distance = 160;
    m.stagger = 0;
    if (m.move == QLatin1String("letters"))
        m.stagger = 0.035 * T;
    if (m.move == QLatin1String("slide"))
        m.distance = 120;
    // The rename comes last on purpose of order: a drawn "grow" turns into "wipe" but keeps its
    // drawn ease, for example "inout", whereas a drawn "wipe" has already been forced to "out".
    if (m.move == QLatin1String("grow"))
        m.move = k("wipe");
    return m;
}

// Derives the exit from the entrance: moves in the faded list leave with a plain fade, and the
// others are repeated with the same side and distance. Only a pop costs a draw, which turns about
// half of the pops into fades.
DesignCode::Move exitMove(LayoutContext &c, const DesignCode::Move &entrance)
{
    static const QStringList faded{k("letters"), k("type"), k("blink"), k("drop"), k("spin")};
    DesignCode::Move m;
    m.move = faded.contains(entrance.move) ? k("fade") : entrance.move;
    if (m.move == QLatin1String("pop") && layoutUniform(c.generator) < 0.5)
        m.move = k("fade");
    // The start is a fixed 0.12 while the duration scales with the time unit.
    m.at = 0.12;
    m.dur = 0.38 * c.timeUnit;
    m.ease = k("in");
    m.from = entrance.from;
    m.distance = entrance.distance;
    m.stagger = 0;
    return m;
}

// A caller that passes entryMove as the argument has the entrance drawn first, since arguments are
// evaluated before the body runs; the possible exit draw follows.
void setMoves(LayoutContext &c, DesignCode::Layer &layer, const DesignCode::Move &entrance)
{
    layer.in = entrance;
    layer.out = exitMove(c, entrance);
}

void layoutCentreStage(LayoutContext &c, DesignCode &code)
{
    const double T = c.timeUnit;
    code.layers.append(backgroundLayer(c));
    addDots(c, code, 0.2);
    const TitleFit fit = fitTitle(c, 170, 1500);
    DesignCode::Layer title =
        textLayer(k("{title}"), 960, 500, fit.titleSize, k("text"), c.recipe.titleFont, k("center"));
    title.upper = c.recipe.upper;
    set(title, "maxw", 1560);
    setMoves(c, title, entryMove(c, 0.35 * T, k("up")));
    maybeLoop(c, title, 0.5);
    // The line hangs below the title in proportion to its size: at 170 it lies at 500 + 105.4 =
    // 605.4, and the sub is placed from there.
    const double y1 = 500 + 0.62 * fit.titleSize;
    DesignCode::Layer line =
        shapeLayer(k("line"), 960, y1, std::min(0.6 * titleWidth(c, fit.titleSize) + 120, 900.0), 6, k("accent"));
    line.in = move("grow", 0.2 * T, 0.7 * T, "inout", "center");
    line.out = move("grow", 0.1, 0.35 * T, "in", "center");
    DesignCode::Layer sub = subLayer(c, fit, 960, y1 + 1.4 * fit.subSize, k("accent2"), k("center"));
    // The sub is built even when it will not be added. Its fixed move is not a pop, so this spends
    // no draw and the random sequence does not depend on whether there is a sub.
    setMoves(c, sub, move("rise", 0.75 * T, 0.55 * T, "out", "left"));
    code.layers << line << title;
    if (!c.sub.isEmpty())
        code.layers << sub;
}

void layoutSweepingBars(LayoutContext &c, DesignCode &code)
{
    const double T = c.timeUnit;
    code.layers.append(backgroundLayer(c));
    bool slant = c.mood->slant;
    // A slanted mood spends no draw here; the others get a slant with a chance of 30 percent. The
    // same flag skews the bars and the plate and permits the italic title.
    if (!slant)
        slant = layoutUniform(c.generator) < 0.3;
    DesignCode::Layer bars = shapeLayer(k("rect"), 960, 470, 2300, 26, k("accent"));
    set(bars, "repeat", 3);
    set(bars, "stepy", 44);
    if (slant)
        set(bars, "skew", -18);
    // The travel equals the bar width of 2300, which is more than the canvas width.
    bars.in = move("slide", 0, 0.5 * T, "out", "left", 2300, 0.08 * T);
    bars.out = move("slide", 0.05, 0.4 * T, "in", "right", 2300, 0.06);
    bars.colour2 = k("accent2");
    set(bars, "opacity", 0.9);
    const TitleFit fit = fitTitle(c, 160, 1500);
    // The plate gives the title 80 on each side. A fitted title needs at most about 1660, so the
    // 1700 cap matters when the size floor in fitTitle left the text wider.
    DesignCode::Layer plate = shapeLayer(k("rect"), 960, 514, std::min(titleWidth(c, fit.titleSize) + 160, 1700.0),
                                         1.25 * fit.titleSize, k("bg"));
    if (slant)
        set(plate, "skew", -12);
    plate.in = move("wipe", 0.45 * T, 0.45 * T, "out", "left");
    plate.out = move("wipe", 0.1, 0.3 * T, "in", "right");
    DesignCode::Layer title =
        textLayer(k("{title}"), 960, 514, fit.titleSize, k("text"), c.recipe.titleFont, k("center"));
    title.upper = c.recipe.upper;
    // The draw happens only when slant is set, because && stops at a false left side.
    title.italic = slant && layoutUniform(c.generator) < 0.5;
    set(title, "maxw", 1560);
    setMoves(c, title, entryMove(c, 0.65 * T, k("left")));
    maybeLoop(c, title, 0.4);
    DesignCode::Layer sub =
        subLayer(c, fit, 960, 514 + 0.62 * fit.titleSize + 1.6 * fit.subSize, k("text"), k("center"));
    setMoves(c, sub, move("fade", T, 0.5 * T, "out", "left"));
    code.layers << bars << plate << title;
    if (!c.sub.isEmpty())
        code.layers << sub;
}

void layoutRing(LayoutContext &c, DesignCode &code)
{
    const double T = c.timeUnit;
    code.layers.append(backgroundLayer(c));
    addDots(c, code, 0.5);
    DesignCode::Layer disc = shapeLayer(k("circle"), 960, 470, 0, 0, k("accent"));
    set(disc, "r", 210);
    set(disc, "opacity", 0.95);
    disc.in = move("pop", 0.15 * T, 0.55 * T, "back", "left");
    disc.out = move("pop", 0.1, 0.35 * T, "in", "left");
    DesignCode::Layer ring = shapeLayer(k("ring"), 960, 470, 0, 0, k("accent2"));
    set(ring, "r", 250);
    set(ring, "width", 8);
    ring.in = move("grow", 0.3 * T, 0.9 * T, "inout", "left");
    ring.out = move("fade", 0.1, 0.35 * T, "in", "left");
    if (layoutUniform(c.generator) < 0.6) {
        ring.loop.move = k("spin");
        ring.loop.amount = 20;
        set(ring, "sweep", 0.75);
    }
    const TitleFit fit = fitTitle(c, 150, 1500);
    // The disc is 420 across, so a title under 380 goes inside it in the ink colour, which is
    // chosen to be readable on the accent. A wider one moves below to y 790 at 0.8 of its size in
    // the text colour. The sub follows: y 830 in the first case, and 790 + 82.5 = 872.5 for a
    // fitted size of 150 in the second.
    const bool inside = titleWidth(c, fit.titleSize) < 380;
    DesignCode::Layer title =
        textLayer(k("{title}"), 960, inside ? 470 : 790, inside ? fit.titleSize : 0.8 * fit.titleSize,
                  inside ? k("ink") : k("text"), c.recipe.titleFont, k("center"));
    title.upper = c.recipe.upper;
    set(title, "maxw", inside ? 390 : 1560);
    setMoves(c, title, entryMove(c, 0.55 * T, k("up")));
    DesignCode::Layer sub = subLayer(c, fit, 960, inside ? 830 : 790 + 0.55 * fit.titleSize, k("text"), k("center"));
    setMoves(c, sub, move("rise", 0.9 * T, 0.5 * T, "out", "left"));
    code.layers << disc << ring << title;
    if (!c.sub.isEmpty())
        code.layers << sub;
}

void layoutCorners(LayoutContext &c, DesignCode &code)
{
    const double T = c.timeUnit;
    code.layers.append(backgroundLayer(c));
    addDots(c, code, 0.3);
    const TitleFit fit = fitTitle(c, 150, 1300);
    // The frame leaves 130 on each side of the title and the title's maxw is 160 less than the
    // frame: a width of 1000 gives a frame of 1260 and a maxw of 1100.
    const double b = std::clamp(titleWidth(c, fit.titleSize) + 260, 700.0, 1600.0);
    DesignCode::Layer frame = shapeLayer(k("frame"), 960, 520, b, 2.6 * fit.titleSize, k("accent"));
    set(frame, "len", 90);
    set(frame, "width", 7);
    frame.in = move("grow", 0.1 * T, 0.8 * T, "inout", "left");
    frame.out = move("fade", 0.1, 0.35 * T, "in", "left");
    maybeLoop(c, frame, 0.3);
    // A shine is taken off the frame by resetting the loop. The draws for it are already spent, so
    // the title's draws do not shift.
    if (frame.loop.move == QLatin1String("shine"))
        frame.loop = DesignCode::Loop();
    DesignCode::Layer title =
        textLayer(k("{title}"), 960, 500, fit.titleSize, k("text"), c.recipe.titleFont, k("center"));
    title.upper = c.recipe.upper;
    set(title, "maxw", b - 160);
    setMoves(c, title, entryMove(c, 0.45 * T, k("left")));
    maybeLoop(c, title, 0.35);
    DesignCode::Layer sub =
        subLayer(c, fit, 960, 500 + 0.5 * fit.titleSize + 0.9 * fit.subSize, k("accent"), k("center"));
    // Moods with a pace below 1 type the sub in. The exit of a typed text is a fade, through
    // exitMove.
    setMoves(c, sub, move(c.mood->pace < 1 ? "type" : "fade", 0.95 * T, 0.6 * T, "linear", "left"));
    code.layers << frame << title;
    if (!c.sub.isEmpty())
        code.layers << sub;
}

void layoutStripes(LayoutContext &c, DesignCode &code)
{
    const double T = c.timeUnit;
    code.layers.append(backgroundLayer(c));
    DesignCode::Layer stripes = shapeLayer(k("rect"), 260, 540, 90, 1500, k("accent"));
    set(stripes, "repeat", 5);
    set(stripes, "stepx", 130);
    set(stripes, "skew", -22);
    set(stripes, "opacity", 0.85);
    stripes.colour2 = k("accent2");
    stripes.in = move("slide", 0, 0.5 * T, "out", "up", 1300, 0.06 * T);
    stripes.out = move("slide", 0.05, 0.35 * T, "in", "down", 1300, 0.04);
    // The limit of 1000 includes the measuring margin, so a title fitted to it advances about 943
    // and stays within the maxw of 960. Starting from x 860, that ends at 1820 at the latest.
    const TitleFit fit = fitTitle(c, 150, 1000);
    DesignCode::Layer title =
        textLayer(k("{title}"), 860, 500, fit.titleSize, k("text"), c.recipe.titleFont, k("left"));
    title.upper = c.recipe.upper;
    set(title, "maxw", 960);
    set(title, "shadow", 6);
    setMoves(c, title, entryMove(c, 0.5 * T, k("right")));
    maybeLoop(c, title, 0.4);
    DesignCode::Layer sub =
        subLayer(c, fit, 866, 500 + 0.5 * fit.titleSize + 0.9 * fit.subSize, k("accent"), k("left"));
    set(sub, "maxw", 960);
    setMoves(c, sub, move("slide", 0.8 * T, 0.5 * T, "out", "right"));
    code.layers << stripes << title;
    if (!c.sub.isEmpty())
        code.layers << sub;
}

void layoutStack(LayoutContext &c, DesignCode &code)
{
    const double T = c.timeUnit;
    code.layers.append(backgroundLayer(c));
    addDots(c, code, 0.4);
    const TitleFit fit = fitTitle(c, 180, 1300);
    DesignCode::Layer bar = shapeLayer(k("rect"), 150, 520, 18, 1.9 * fit.titleSize, k("accent"));
    bar.in = move("grow", 0.1 * T, 0.5 * T, "out", "down");
    bar.out = move("grow", 0.05, 0.3 * T, "in", "up");
    // The mood's list only decides whether the bar may move at all; the loop is rhythm even if the
    // mood does not name it. An empty list skips the draw.
    if (!c.mood->loops.isEmpty() && layoutUniform(c.generator) < 0.5) {
        bar.loop.move = k("rhythm");
        bar.loop.amount = 0.06;
        bar.loop.speed = 2;
    }
    DesignCode::Layer title =
        textLayer(k("{title}"), 200, 470, fit.titleSize, k("text"), c.recipe.titleFont, k("left"));
    title.upper = c.recipe.upper;
    set(title, "maxw", 1550);
    setMoves(c, title, entryMove(c, 0.35 * T, k("left")));
    DesignCode::Layer sub =
        subLayer(c, fit, 204, 470 + 0.5 * fit.titleSize + 0.9 * fit.subSize, k("accent"), k("left"));
    set(sub, "maxw", 1500);
    setMoves(c, sub, move("slide", 0.7 * T, 0.5 * T, "out", "left"));
    code.layers << bar << title;
    if (!c.sub.isEmpty())
        code.layers << sub;
}

} // namespace editor
