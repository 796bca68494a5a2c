/*
 * Paints a text design at one moment in time. designGlyphs gives the text as outlines, from a
 * store each thread keeps, and paintDesignText changes its own copy in a fixed order: letters and
 * motion layers move each glyph, the warp bends the result, the zoom scales it. Outlines of equal
 * opacity are then merged and drawn as an extruded solid when a view is given, otherwise flat by
 * one thread or several. When letters are laid out singly, a glyph's index is its UTF-16 position
 * in the text without newlines, and per-letter timing and word lookup rely on that.
 */
#include "editor/graphics/titles/designtext.h"

#include "common/fontfallback.h"
#include "editor/graphics/titles/columnpaint.h"
#include "editor/graphics/titles/extrusion.h"

#include <QDataStream>
#include <QFontMetricsF>
#include <QHash>
#include <QMap>
#include <QPainter>
#include <QStringList>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace editor {

namespace {

constexpr int kMaxWarpSteps = 64;
constexpr double kMinZoom = 0.05;
// The pop easing in paintDesignText also holds 2.70158, which is this value plus one. The two must
// change together, or the curve no longer starts at scale 0.
constexpr double kPopBack = 1.70158;

// Layer values are doubles because formulas can produce them, so a choice is rounded to the
// nearest whole number: 1.6 selects 2.
int wholeChoice(double v, int low, int high)
{
    // Clamped before converting: a stored 1e300 must not overflow.
    return int(std::lround(std::clamp(v, double(low), double(high))));
}

double clamp01(double v)
{
    return std::clamp(v, 0.0, 1.0);
}

// Pens this thin are drawn by the raster engine's line stepper, which starts
// its lines where they enter a clip rectangle: a design stroking with one is
// drawn by one thread.
constexpr double kThinPen = 1.5;

// Tells whether a visible stroke layer would use a pen at or under kThinPen. A stroke whose
// position rounds to 0 has a pen as wide as the stroke; other positions double it. At size 50 a
// width of 2 is 1 pixel: thin at position 0, but 2 pixels and not thin at position 1. Widths under
// 0.05 pixel don't count.
bool strokesThin(const TextDesign &design, double size, const FormulaVars &v)
{
    for (const TextDesign::Layer &l : design.layers) {
        if (!l.on || l.kind != QLatin1String("stroke"))
            continue;
        const double d = size / 100.0 * std::clamp(TextDesign::layerValue(l, QStringLiteral("width"), v), 0.0, 200.0);
        const double position = std::round(TextDesign::layerValue(l, QStringLiteral("position"), v));
        if (d >= 0.05 && (position == 0 ? d : 2 * d) <= kThinPen)
            return true;
    }
    return false;
}

// Where the layers put most of their ink across, to split the drawing evenly.
void inkColumns(const TextDesign &design, const QRectF &letters, double size, const FormulaVars &v, double &left,
                double &right)
{
    left = letters.left();
    right = letters.right();
    if (const TextDesign::Layer *extrude = design.extrudeLayer()) {
        const double d =
            size / 100.0 * std::clamp(TextDesign::layerValue(*extrude, QStringLiteral("depth"), v), 0.0, 400.0);
        // Only the sideways part of the extrusion matters for columns. Size 80, depth 100 and
        // angle 0 move the right edge 80 pixels out; at 180 degrees the left edge moves instead,
        // since min and max keep the letters' own box covered.
        const double across = d * std::cos(TextDesign::layerValue(*extrude, QStringLiteral("angle"), v) * M_PI / 180.0);
        left = std::min(left, letters.left() + across);
        right = std::max(right, letters.right() + across);
    }
}

} // namespace

namespace {

// On reaching this count the whole store is emptied, not just its oldest entry, so text whose
// layout arguments change on each frame can't grow it without limit.
constexpr int kMaxKeptLayouts = 64;

DesignLayout laidOut(const QString &text, int shown, const QFont &font, QPointF centre, bool perLetter);

} // namespace

// The layout depends only on its arguments, and asking the font engine for
// every glyph's outline again on each frame is most of its cost: each thread
// keeps the layouts it made lately.
DesignLayout designGlyphs(const QString &text, int shown, const QFont &font, QPointF centre, bool perLetter)
{
    thread_local QHash<QByteArray, DesignLayout> kept;
    QByteArray key;
    {
        QDataStream out(&key, QIODevice::WriteOnly);
        // Every argument that affects the layout must go into the key, otherwise a stale layout is
        // returned. Letter spacing is written separately, so fonts differing in spacing alone get
        // different keys whatever the font string holds.
        out << font.toString() << qint32(font.letterSpacingType()) << font.letterSpacing() << text << qint32(shown)
            << centre.x() << centre.y() << perLetter;
    }
    const auto it = kept.constFind(key);
    if (it != kept.constEnd())
        return *it;
    if (kept.size() >= kMaxKeptLayouts)
        kept.clear();
    // The layout is returned by value, so callers can move its glyphs without disturbing the kept
    // one.
    return *kept.insert(key, laidOut(text, shown, font, centre, perLetter));
}

namespace {

// Builds the layout with the whole block of lines centred on centre. Without perLetter each line
// with visible text becomes one glyph; with it each visible UTF-16 unit takes one slot in the
// list.
DesignLayout laidOut(const QString &text, int shown, const QFont &font, QPointF centre, bool perLetter)
{
    DesignLayout out;
    const QStringList lines = text.split(QLatin1Char('\n'));
    const QFontMetricsF metrics(font);
    const double lineHeight = metrics.height();
    const double cap = metrics.capHeight();
    int letters = 0;
    for (const QString &line : lines)
        letters += int(line.size());
    // Counts the full text, not just the shown part, so stagger timing stays the same while text
    // is being revealed. The minimum of 1 covers empty text.
    out.letters = std::max(letters, 1);
    for (int k = 0; k < lines.size(); ++k) {
        const QString &line = lines.at(k);
        const double advance = metrics.horizontalAdvance(line);
        // The baseline of line k. Two lines of height 20 around y 100 have their tops at 80 and
        // 100, and the ascent then leads down to the baseline.
        const double y = metrics.ascent() + centre.y() - lines.size() * lineHeight / 2 + k * lineHeight;
        // Uses the full line's width even when only part is visible, so letters already shown
        // don't slide as more appear.
        const double x0 = centre.x() - advance / 2;
        const QString visible = shown <= 0 ? QString() : line.left(shown);
        // The extra 1 is the newline, which counts as a shown character. With "ab\ncd" and shown
        // 4, the second line has 4 - 3 = 1 left and shows "c".
        shown -= int(line.size()) + 1;
        if (!perLetter) {
            if (!visible.isEmpty()) {
                DesignGlyph g;
                g.outline.addText(x0, y, font, visible);
                g.anchor = QPointF(centre.x(), y - cap / 2);
                out.glyphs.append(g);
            }
            continue;
        }
        for (int at = 0; at < visible.size();) {
            const int units = visible.at(at).isHighSurrogate() && at + 1 < visible.size() ? 2 : 1;
            const QString letter = visible.mid(at, units);
            // Measuring the whole prefix, rather than adding up single letters, takes in kerning
            // among the preceding letters.
            const double a = metrics.horizontalAdvance(line.left(at));
            const double w = metrics.horizontalAdvance(letter);
            DesignGlyph g;
            g.outline.addText(x0 + a, y, font, letter);
            g.anchor = QPointF(x0 + a + w / 2, y - cap / 2);
            out.glyphs.append(g);
            // An empty glyph stands in for the second half of a surrogate pair. Without it every
            // later letter would have an index one too low for the word table and the stagger.
            if (units == 2)
                out.glyphs.append(DesignGlyph());
            at += units;
        }
    }
    return out;
}

} // namespace

// Moves a letter's state away from rest by x: 0 changes nothing and 1 is fully away. Effects
// multiply or add into s, so they combine with the letters layers and with each other. Leaving
// flips the direction of travel: type 3 starts 60 below its place on entering and ends 60 above it
// on leaving, because y grows downward. Offsets are percentages of the text size, which the caller
// converts to pixels.
void applyDesignMotion(int type, double x, bool leaving, DesignMotionState &s)
{
    if (type < 1 || type > 8 || x == 0)
        return;
    const double c = clamp01(x);
    const double e = leaving ? -1.0 : 1.0;
    switch (type) {
    case 1:
        s.opacity *= 1 - c;
        break;
    case 2:
        if (c >= 1)
            s.opacity = 0;
        break;
    case 3:
        s.my += 60 * c * e;
        s.opacity *= 1 - c;
        break;
    case 4:
        s.my -= 60 * c * e;
        s.opacity *= 1 - c;
        break;
    case 5:
        // Takes x unclamped, so a negative x enlarges the letter beyond its resting size. Opacity
        // stays full until x passes two thirds.
        s.scale *= std::max(1 - x, 0.0);
        s.opacity *= std::clamp(3 * (1 - c), 0.0, 1.0);
        break;
    case 6:
        s.mx -= 80 * c * e;
        s.opacity *= 1 - c;
        break;
    case 7:
        s.turn -= 180 * c * e;
        s.scale *= 1 - 0.6 * c;
        s.opacity *= 1 - c;
        break;
    case 8:
        s.scale *= 1 + 1.5 * c;
        s.opacity *= 1 - c;
        break;
    default:
        break;
    }
}

// Applies a bending map to a path. Straight lines are cut into pieces about step long, since
// mapping only their ends would leave them straight; curves just have their control points mapped,
// which is an approximation. step must be above zero.
QPainterPath warpPath(const QPainterPath &path, const std::function<QPointF(QPointF)> &map, double step)
{
    QPainterPath out;
    // A new path starts with the odd-even rule, which could turn overlapping parts of a
    // winding-filled outline into holes.
    out.setFillRule(path.fillRule());
    QPointF last;
    for (int k = 0; k < path.elementCount(); ++k) {
        const QPainterPath::Element e = path.elementAt(k);
        const QPointF p(e.x, e.y);
        if (e.isMoveTo()) {
            out.moveTo(map(p));
        } else if (e.isLineTo()) {
            const double length = QLineF(last, p).length();
            // A line of length 30 with step 8 gives 4 pieces. Beyond kMaxWarpSteps the pieces grow
            // longer instead of more numerous.
            const int n = std::clamp(int(std::ceil(length / step)), 1, kMaxWarpSteps);
            for (int j = 1; j <= n; ++j)
                out.lineTo(map(last + (p - last) * (double(j) / n)));
        } else if (e.isCurveTo() && k + 2 < path.elementCount()) {
            const QPainterPath::Element c2 = path.elementAt(k + 1);
            const QPainterPath::Element end = path.elementAt(k + 2);
            out.cubicTo(map(p), map(QPointF(c2.x, c2.y)), map(QPointF(end.x, end.y)));
            // last holds the unmapped end point, as the next line is divided in source coordinates
            // before mapping.
            last = QPointF(end.x, end.y);
            // Skips the two data elements that follow a curve's first control point, as they have
            // just been used.
            k += 2;
            continue;
        }
        last = p;
    }
    return out;
}

// Derives the solid's style from the extrude layer and has the design's layers painted on it
// through a callback. The callback passes flatExtrude as false, so the flat extrusion isn't drawn
// as well as the solid one.
void paintDesignText3D(QPainter &painter, const TextDesign &design, const QList<GlyphGroup> &groups,
                       const QPainterPath &all, double size, const FormulaVars &variables, const TitleView &view,
                       double scale)
{
    const TextDesign::Layer *extrude = design.extrudeLayer();
    ExtrudeStyle style;
    if (extrude) {
        style.depth = size
            * std::clamp(TextDesign::layerValue(*extrude, QStringLiteral("depth"), variables), 0.0, 400.0) / 100 * 2;
        style.nearColour = extrude->color;
        style.farColour = extrude->color2;
    }
    // Black, and white below, take the alpha of the colour they are blended with, so the two ends
    // of each blend differ in colour but not in opacity.
    QColor black(0, 0, 0);
    black.setAlphaF(style.farColour.alphaF());
    style.backColour = lerpColour(style.farColour, black, 0.25);
    QColor white(255, 255, 255);
    white.setAlphaF(style.nearColour.alphaF());
    style.highlight = lerpColour(style.nearColour, white, 0.5);
    style.backCap = extrude && style.depth >= 0.5;
    style.edgePen = [](const QColor &c) { return c.alpha() == 255; };
    paintExtruded(painter, all, view, scale, style,
                  [&](QPainter &p) { paintDesignLayers(p, design, groups, size, variables, false); });
}

// Evaluates the design at the given time and paints it. Letters layers add up, while only the
// first enabled warp and the first enabled motion layer count.
void paintDesignText(QPainter &painter, const TextDesign &design, const QString &text, int shown, const QFont &font,
                     QPointF centre, double size, const DesignTime &time, const TitleView *view, double scale)
{
    bool hasLetters = false;
    const TextDesign::Layer *warp = nullptr;
    const TextDesign::Layer *motion = nullptr;
    for (const TextDesign::Layer &l : design.layers) {
        if (!l.on)
            continue;
        hasLetters = hasLetters || l.kind == QLatin1String("letters");
        if (!warp && l.kind == QLatin1String("warp"))
            warp = &l;
        if (!motion && l.kind == QLatin1String("motion"))
            motion = &l;
    }
    FormulaVars v;
    v.t = time.seconds;
    v.f = time.frame;
    v.p = time.progress;
    v.i = 0;
    // The motion layer's own values are computed before the layout exists, so its formulas see i
    // as 0 and n as 1. The real letter count is set after the layout.
    v.n = 1;
    int in = 0;
    int out = 0;
    int by = 1;
    double length = 0.6;
    double stagger = 0;
    double zoom = 0;
    if (motion) {
        const auto value = [&](const char *key) { return TextDesign::layerValue(*motion, QLatin1String(key), v); };
        in = wholeChoice(value("in"), 0, 9);
        out = wholeChoice(value("out"), 0, 9);
        by = wholeChoice(value("by"), 0, 2);
        // The lower limit also keeps the divisions by length below away from zero.
        length = std::clamp(value("length"), 0.05, 30.0);
        // Stagger is stored as a percentage of the length and becomes seconds here: 50 with a
        // length of 0.6 starts each unit 0.3 seconds after the previous one.
        stagger = length * std::clamp(value("stagger"), 0.0, 100.0) / 100.0;
        zoom = std::clamp(value("zoom"), -90.0, 400.0);
    }
    // Separate letters are laid out only if something can move them one by one; otherwise whole
    // lines are enough.
    const bool animated = hasLetters || in != 0 || out != 0;
    DesignLayout layout = designGlyphs(text, shown, font, centre, animated);
    QList<DesignGlyph> &glyphs = layout.glyphs;
    v.n = layout.letters;
    const double u = size / 100.0;

    // Word number for each UTF-16 unit, newlines left out, to match the glyph indices. A space
    // belongs to the word before it, so "a bc" gives 0, 0, 1, 1, and a new line opens a new word.
    std::vector<int> wordOf;
    int words = 1;
    if (motion && by == 1) {
        int current = -1;
        for (const QString &line : text.split(QLatin1Char('\n'))) {
            for (int k = 0; k < line.size(); ++k) {
                const bool opens = !line.at(k).isSpace() && (k == 0 || line.at(k - 1).isSpace());
                if (opens)
                    ++current;
                wordOf.push_back(std::max(current, 0));
            }
        }
        words = std::max(current + 1, 1);
    }
    QRectF wipeBox;
    // Measured before any letter moves, so the wipe runs over the resting layout.
    if (in == 9 || out == 9) {
        for (const DesignGlyph &g : glyphs) {
            if (!g.outline.isEmpty())
                wipeBox = wipeBox.united(g.outline.boundingRect());
        }
    }
    if (animated) {
        for (int k = 0; k < glyphs.size(); ++k) {
            DesignGlyph &g = glyphs[k];
            if (g.outline.isEmpty())
                continue;
            FormulaVars vk = v;
            vk.i = k;
            double dx = 0;
            double dy = 0;
            DesignMotionState s;
            for (const TextDesign::Layer &l : design.layers) {
                if (!l.on || l.kind != QLatin1String("letters"))
                    continue;
                const auto value = [&](const char *key) { return TextDesign::layerValue(l, QLatin1String(key), vk); };
                dx += value("dx") * u;
                dy += value("dy") * u;
                s.turn += value("rotate");
                s.scale *= std::clamp(value("scale"), 0.0, 2000.0) / 100.0;
                s.opacity *= std::clamp(value("opacity"), 0.0, 100.0) / 100.0;
            }
            if (in != 0 || out != 0) {
                // j is this letter's turn and units the number of turns. When by is 2 both keep
                // these values and the whole text moves together.
                int j = 0;
                int units = 1;
                if (by == 0) {
                    j = k;
                    units = layout.letters;
                } else if (by == 1) {
                    j = k < int(wordOf.size()) ? wordOf[size_t(k)] : 0;
                    units = words;
                }
                const double w = wipeBox.width() > 0 ? (g.anchor.x() - wipeBox.left()) / wipeBox.width() : 0.5;
                const double t = time.seconds;
                if (in == 9) {
                    const double z = clamp01(t / length);
                    const double e = 1 - std::pow(1 - z, 3);
                    // The wipe front moves from left to right with a soft edge 0.35 of the width.
                    // A letter halfway across starts to appear at e 0.5 and is whole at about
                    // 0.71; at e 0 all are hidden and at e 1 all are whole.
                    s.opacity *= clamp01((1.7 * e - 0.35 - w) / 0.35);
                } else if (in == 2) {
                    // Compared directly with the start time so the letter shows at that very
                    // instant; through applyDesignMotion it would still be hidden then, its
                    // distance being exactly 1.
                    if (t < j * stagger)
                        s.opacity = 0;
                } else if (in != 0) {
                    const double q = clamp01((t - j * stagger) / length);
                    // f is the distance left to travel, from 1 down to 0. For type 5 it dips below
                    // zero on the way: at q 0.5 it is about -0.09, so the letter is briefly some 9
                    // percent too large before settling.
                    const double f = in == 5 ? 1 - (1 + 2.70158 * std::pow(q - 1, 3) + kPopBack * std::pow(q - 1, 2))
                                             : std::pow(1 - q, 3);
                    if (f != 0) {
                        // Handled here because the other branch clamps f to 0..1, which would cut
                        // off the overshoot.
                        if (in == 5) {
                            s.scale *= std::max(1 - f, 0.0);
                            s.opacity *= std::clamp(3 * (1 - clamp01(f)), 0.0, 1.0);
                        } else {
                            applyDesignMotion(in, clamp01(f), false, s);
                        }
                    }
                }
                const double end = time.length;
                // A length of zero or less means no known end, so the exit motion is skipped.
                if (end > 0 && out != 0) {
                    if (out == 9) {
                        const double z = clamp01((t - (end - length)) / length);
                        // The reverse wipe, also from the left: a letter halfway across starts to
                        // fade when z squared reaches 0.5 and is gone at about 0.71.
                        s.opacity *= clamp01((w - (1.7 * z * z - 0.35) + 0.35) / 0.35);
                    } else {
                        // Counted back from the end so that the last unit finishes exactly there.
                        // Three units, stagger 0.1, length 0.6 and end 5 start at 4.2, 4.3 and
                        // 4.4.
                        const double start = end - ((units - 1) * stagger + length) + j * stagger;
                        const double z = clamp01((t - start) / length);
                        const double amount = out == 2 ? (z > 0 ? 1.0 : 0.0) : z * z * z;
                        applyDesignMotion(out, amount, true, s);
                    }
                }
            }
            dx += s.mx * u;
            dy += s.my * u;
            // QTransform applies the last call first: the anchor goes to the origin, the letter is
            // scaled and turned about it, then it is put back with its offset.
            QTransform m;
            m.translate(g.anchor.x() + dx, g.anchor.y() + dy);
            m.rotate(s.turn);
            m.scale(s.scale, s.scale);
            m.translate(-g.anchor.x(), -g.anchor.y());
            g.outline = m.map(g.outline);
            g.opacity = s.opacity;
        }
    }
    if (warp) {
        // Taken after the letters have moved, so the bend spans the text as it stands in this
        // frame.
        QRectF box;
        for (const DesignGlyph &g : glyphs)
            box = box.united(g.outline.boundingRect());
        if (!box.isEmpty()) {
            const auto value = [&](const char *key) { return TextDesign::layerValue(*warp, QLatin1String(key), v); };
            const double arc = value("arc") * u;
            const double wave = value("wave") * u;
            const double waves = value("waves");
            const double shift = value("shift");
            const double bulge = value("bulge") / 100.0;
            const double slant = std::tan(std::clamp(value("slant"), -80.0, 80.0) * M_PI / 180.0);
            const double cy = box.center().y();
            // s runs 0 to 1 across the box and 1 - c * c is 1 in the middle and 0 at both ends, so
            // arc and bulge fade out toward the sides. An arc of 10 pixels lifts the middle by 10
            // and the point a quarter across by 7.5.
            const auto map = [&](QPointF p) {
                const double s = (p.x() - box.left()) / std::max(box.width(), 1e-6);
                const double c = 2 * s - 1;
                const double x = p.x() - (p.y() - cy) * slant;
                const double y = cy + (p.y() - cy) * (1 + bulge * (1 - c * c)) - arc * (1 - c * c)
                    + wave * std::sin(2 * M_PI * (s * waves + shift));
                return QPointF(x, y);
            };
            const double step = std::max(0.04 * size, 0.5);
            for (DesignGlyph &g : glyphs) {
                if (!g.outline.isEmpty())
                    g.outline = warpPath(g.outline, map, step);
            }
        }
    }
    // Comes after the warp, so the bend is enlarged along with the letters. A zoom of 50 at half
    // progress gives a factor of 1.25 about the text's centre.
    if (motion && std::abs(zoom) > 1e-6) {
        const double factor = std::max(1 + zoom / 100 * clamp01(time.progress), kMinZoom);
        QTransform m;
        m.translate(centre.x(), centre.y());
        m.scale(factor, factor);
        m.translate(-centre.x(), -centre.y());
        for (DesignGlyph &g : glyphs) {
            if (g.outline.isEmpty())
                continue;
            g.outline = m.map(g.outline);
            g.anchor = m.map(g.anchor);
        }
    }
    // Letters whose opacity rounds to the same of 256 steps share one outline and are painted
    // together; 0.5 becomes level 128. The map is sorted, so fainter groups come first.
    QMap<int, QPainterPath> levels;
    QPainterPath all;
    for (const DesignGlyph &g : glyphs) {
        if (g.outline.isEmpty())
            continue;
        const int level = int(std::lround(clamp01(g.opacity) * 255));
        levels[level].addPath(g.outline);
        all.addPath(g.outline);
    }
    if (levels.isEmpty())
        return;
    QList<GlyphGroup> groups;
    for (auto it = levels.begin(); it != levels.end(); ++it)
        groups.append(GlyphGroup{it.value(), it.key() / 255.0});
    if (view) {
        paintDesignText3D(painter, design, groups, all, size, v, *view, scale);
        return;
    }
    // Drawing by columns requires that no stroke is thin, so such designs, and calls made while a
    // OnePainterScope is active, use the single painter.
    if (strokesThin(design, size, v) || OnePainterScope::active()) {
        paintDesignLayers(painter, design, groups, size, v, true);
        return;
    }
    double left = 0;
    double right = 0;
    inkColumns(design, all.boundingRect(), size, v, left, right);
    paintDesignLayersInColumns(painter, design, groups, all, size, v, left, right);
}

// Renders a sample on a dark background. The font starts at 50 percent of the height for fewer
// than four characters, else 36 percent, and shrinks if the words exceed 86 percent of the width:
// 36 pixels measuring 400 wide in a 200 pixel image become 15.
QImage TextDesign::preview(const TextDesign &design, const QSize &size, const QString &words, double seconds)
{
    QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(18, 18, 21, 255));
    const QString family = design.font.isEmpty() ? QStringLiteral("Arial Black") : design.font;
    const double first = image.height() * (words.size() < 4 ? 0.5 : 0.36);
    int pixels = std::max(int(first), 1);
    QFont font = designFont(family, pixels, 700);
    const double advance = QFontMetricsF(font).horizontalAdvance(words);
    if (advance > image.width() * 0.86) {
        pixels = std::max(int(image.width() * 0.86 * first / advance), 1);
        font = designFont(family, pixels, 700);
    }
    DesignTime time;
    time.seconds = seconds;
    time.frame = 25 * seconds;
    time.progress = std::clamp(seconds * 0.25, 0.0, 1.0);
    time.length = 5.0;
    // Shifts the text up and left by 35 percent of the extrusion depth to leave room for it: 40
    // pixels at depth 50 shift by 7. Default variables keep the shift constant over time even if
    // the depth is a formula.
    double b = 0;
    if (const Layer *extrude = design.extrudeLayer())
        b = pixels * std::clamp(layerValue(*extrude, QStringLiteral("depth"), FormulaVars()), 0.0, 120.0) / 100 * 0.35;
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    paintDesignText(p, design, words, int(words.size()), font,
                    QPointF(image.width() / 2.0 - b, image.height() / 2.0 - b), pixels, time, nullptr, 1.0);
    return image;
}

} // namespace editor
