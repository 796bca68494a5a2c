/*
 * Draws an animated title, described by a DesignCode, as it looks at one moment in time. The entry
 * points paint, paintClip and preview end in codeSteps, which turns the layers and their repeats
 * into a list of posed copies, and in paintSteps, which draws that list in order through the
 * DesignPainter methods. A copy's look follows from the design, the time, the length and the
 * picture size, so frames can be drawn in any order. What is kept between calls is there for
 * speed: text measurements per thread, loaded pictures, and parsed designs behind a mutex. Design
 * lengths are written for a picture 1080 rows high and are multiplied by unit before drawing.
 */
#include "editor/graphics/titles/designcodepainter.h"

#include "common/fontfallback.h"
#include "common/poolthread.h"
#include "common/readonce.h"
#include "editor/graphics/titles/columnpaint.h"
#include "editor/graphics/titles/pathparts.h"
#include "editor/graphics/designs/textdesign.h"
#include "editor/model/generators.h"
#include "editor/model/project.h"

#include <QFontMetricsF>
#include <QHash>
#include <QJsonDocument>
#include <QLinearGradient>
#include <QMutex>
#include <QMutexLocker>
#include <QPainter>
#include <QPainterPathStroker>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace editor {

namespace {

// Upper bound of a layer's repeat setting, applied in codeSteps before the value becomes an int.
constexpr int kMaxCopies = 60;
constexpr int kMaxDots = 400;
constexpr int kMaxCachedDesigns = 64;
constexpr int kMaxCachedPictures = 32;
constexpr qint64 kMaxPicturePixels = 67108864;
constexpr int kMaxPictureSide = 3840;
constexpr int kMaxText = 200;
// Formulas count frames at this fixed rate, whatever frame rate the clip is shown at, so a design
// moves the same in each project.
constexpr double kFormulaFrameRate = 25.0;

double clamp01(double v)
{
    return std::clamp(v, 0.0, 1.0);
}

// Turns a number into a repeatable fraction from 0 up to but not including 1: the low 24 bits of
// the mixed value divided by 2^24. Equal input gives equal output, which is what lets paintDots
// find its dots again on the next frame without storing them.
double mixFraction(std::uint64_t q)
{
    const std::uint64_t q1 = q ^ (q >> 31);
    const std::uint64_t m = q1 * 0xD6E8FEB86659FD93ull;
    return double((m ^ (m >> 32)) & 0xFFFFFFull) / 16777216.0;
}

// A layer colour that the design can't resolve is painted white, so the returned colour can be
// used without a check.
QColor fillColour(const DesignPainter &c, const DesignCode::Layer &layer)
{
    const QColor colour = c.design->colour(layer.colour);
    return colour.isValid() ? colour : QColor(255, 255, 255);
}

QPen plainPen(const QColor &colour, double width, Qt::PenCapStyle cap = Qt::SquareCap,
              Qt::PenJoinStyle join = Qt::BevelJoin)
{
    return QPen(colour, width, Qt::SolidLine, cap, join);
}

constexpr int kMaxKeptTexts = 128;

// What a text layer reads of its font and words. It depends on nothing else,
// so it is kept between frames instead of asking the font engine again
// (glyph outlines, advances) on every frame. One set per thread: no lock.
struct TextShape
{
    double advance = 0;
    double cap = 0;
    double ascent = 0;
    double descent = 0;
    QStringList letters;
    std::vector<double> before; // advance of the letters ahead of each letter
    std::vector<double> widths;
    std::vector<QPainterPath> outlines; // each letter at the origin, made when first asked
    std::vector<bool> made;
    QPainterPath whole;
    QPointF wholeAt;
    bool haveWhole = false;

    // Builds the outline on the first request and keeps it. The font must be the one this shape
    // was looked up with, since an outline that is already made is returned without looking at the
    // font again, and k must be below letters.size().
    const QPainterPath &letter(const QFont &font, int k)
    {
        if (!made[size_t(k)]) {
            outlines[size_t(k)].addText(0, 0, font, letters.at(k));
            made[size_t(k)] = true;
        }
        return outlines[size_t(k)];
    }

    // Holds one outline of the whole text, for the last position asked for. A still title asks for
    // the same point on each frame and gets the kept path; another point rebuilds it.
    const QPainterPath &line(const QFont &font, const QString &text, QPointF at)
    {
        if (!haveWhole || wholeAt != at) {
            whole = QPainterPath();
            whole.addText(at, font, text);
            wholeAt = at;
            haveWhole = true;
        }
        return whole;
    }
};

// The shapes sit behind shared pointers, so the returned reference survives growth of the table
// but not the clear() below. A caller must not hold it across another textShape call on the same
// thread.
TextShape &textShape(const QFont &font, const QString &text)
{
    thread_local QHash<QString, std::shared_ptr<TextShape>> kept;
    // Letter spacing is part of the key because it changes the advances. 17 significant digits
    // tell apart two doubles that differ at all, and the \x1f characters keep the end of one field
    // from running into the next.
    const QString key = font.toString() + QLatin1Char('\x1f') + QString::number(int(font.letterSpacingType()))
        + QLatin1Char('\x1f') + QString::number(font.letterSpacing(), 'g', 17) + QLatin1Char('\x1f') + text;
    const auto it = kept.constFind(key);
    if (it != kept.constEnd())
        return **it;
    // A full table is emptied as a whole, and texts still on screen are measured again at their
    // next frame.
    if (kept.size() >= kMaxKeptTexts)
        kept.clear();
    auto shape = std::make_shared<TextShape>();
    const QFontMetricsF metrics(font);
    shape->advance = metrics.horizontalAdvance(text);
    shape->cap = metrics.capHeight();
    shape->ascent = metrics.ascent();
    shape->descent = metrics.descent();
    for (qsizetype k = 0; k < text.size();) {
        // A surrogate pair is one letter of two units, so it is never cut in half. A high
        // surrogate at the very end of the text has no partner and is taken alone.
        const int units = text.at(k).isHighSurrogate() && k + 1 < text.size() ? 2 : 1;
        const QString letter = text.mid(k, units);
        // Measuring the text up to k as one run counts kerning and letter spacing between the
        // earlier letters, which adding up single widths could miss. Letters drawn one by one then
        // stand where the whole line would have them.
        shape->before.push_back(metrics.horizontalAdvance(text.left(k)));
        shape->widths.push_back(metrics.horizontalAdvance(letter));
        shape->letters.append(letter);
        k += units;
    }
    shape->outlines.resize(size_t(shape->letters.size()));
    shape->made.assign(size_t(shape->letters.size()), false);
    kept.insert(key, shape);
    return *shape;
}

} // namespace

// Bends the pose by one move at progress p, where 0 is fully away and 1 is settled. At p = 1 the
// factors are 1 and the offsets 0, so a finished move doesn't alter the look. Factors are
// multiplied and offsets added, which lets an in move and an out move act on the same pose. An
// unknown move name changes nothing.
void LayerPose::applyMove(const DesignCode::Move &move, double p, double unit)
{
    const QString &m = move.move;
    const double d = move.distance * unit;
    if (m == QLatin1String("fade")) {
        opacity *= p;
    } else if (m == QLatin1String("slide")) {
        // The copy starts on the side named by from, with left as the fallback, and travels to its
        // place. With d = 100, from right and p = 0.25 it stands 75 to the right at opacity 0.625;
        // it is fully opaque from p = 0.4 on.
        if (move.from == QLatin1String("right"))
            dx += (1 - p) * d;
        else if (move.from == QLatin1String("up"))
            dy -= (1 - p) * d;
        else if (move.from == QLatin1String("down"))
            dy += (1 - p) * d;
        else
            dx -= (1 - p) * d;
        opacity *= clamp01(2.5 * p);
    } else if (m == QLatin1String("rise") || m == QLatin1String("letters")) {
        dy += 0.5 * (1 - p) * d;
        opacity *= clamp01(1.6 * p);
    } else if (m == QLatin1String("pop")) {
        // Progress below 0 would mirror the copy, so it is cut at 0. Progress above 1 is let
        // through and makes the copy briefly larger than its final size.
        scale *= std::max(p, 0.0);
        opacity *= clamp01(3 * p);
    } else if (m == QLatin1String("zoom")) {
        scale *= 1 + 0.6 * (1 - p);
        opacity *= clamp01(p);
    } else if (m == QLatin1String("drop")) {
        dy -= 1.5 * (1 - p) * d;
        opacity *= clamp01(4 * p);
    } else if (m == QLatin1String("wipe")) {
        // When both the in and the out move wipe, the smaller visible part wins, while the side
        // comes from the move applied last.
        wipe = std::min(wipe, clamp01(p));
        wipeFrom = move.from;
    } else if (m == QLatin1String("grow")) {
        // Like wipe, but it changes the geometry instead of clipping it: shapePath shortens the
        // shape and paintDots lowers the number of dots.
        grow = std::min(grow, std::max(p, 0.0));
        growFrom = move.from;
    } else if (m == QLatin1String("spin")) {
        rotation -= 140 * (1 - p);
        scale *= 0.4 + 0.6 * std::max(p, 0.0);
        opacity *= clamp01(p);
    } else if (m == QLatin1String("flip")) {
        scaleY *= std::max(p, 0.0);
    } else if (m == QLatin1String("type")) {
        typed = std::min(typed, clamp01(p));
    } else if (m == QLatin1String("blink")) {
        // Between 0 and 1 the progress is cut into six cycles, dim in the first half of each and
        // full in the second. At p = 0.2, 6p is 1.2 and the fraction 0.2 gives opacity 0.15; at p
        // = 0.25 the fraction is 0.5 and the copy is fully shown.
        if (p <= 0)
            opacity *= 0;
        else if (p < 1)
            opacity *= (6 * p - std::floor(6 * p)) < 0.5 ? 0.15 : 1.0;
    }
}

// Adds the endless motion on top of what applyMove left in the pose. The copy number i shifts the
// phase in float, rhythm and shimmer, so repeated copies move one after another instead of
// together.
void LayerPose::applyLoop(const DesignCode::Loop &loop, double time, double i, double unit)
{
    if (loop.isNone())
        return;
    const QString &m = loop.move;
    // An amount of 0 counts as not set and takes the default of the move, so a loop can't be
    // stilled by writing 0.
    const auto amount = [&](double fallback) { return loop.amount != 0 ? loop.amount : fallback; };
    const double w = 2 * M_PI * loop.speed * time;
    if (m == QLatin1String("pulse")) {
        scale *= 1 + amount(0.04) * std::sin(w);
    } else if (m == QLatin1String("float")) {
        dy += amount(8) * unit * std::sin(0.7 * i + w);
    } else if (m == QLatin1String("drift")) {
        // Grows with time and never wraps, so a drifting layer ends up outside the picture if the
        // clip is long enough.
        dx += amount(20) * unit * time;
    } else if (m == QLatin1String("rhythm")) {
        // The scale jumps at the start of each beat and decays within it: 1.06 at fraction 0,
        // about 1.002 at fraction 0.5. Neighbouring copies are a quarter of a beat apart.
        const double u = loop.speed * time + 0.25 * i;
        scale *= 1 + amount(0.06) * std::exp(-7 * (u - std::floor(u)));
    } else if (m == QLatin1String("shimmer")) {
        // The sine is moved into 0 to 1, so the opacity factor swings between 1 - amount and 1, by
        // default 0.65 and 1.
        opacity *= 1 - amount(0.35) * (0.5 * std::sin(w + i) + 0.5);
    } else if (m == QLatin1String("spin")) {
        rotation += amount(30) * time;
    }
}

// Builds what a layer's formulas can read for one copy. A length of zero or less gives progress 0
// instead of a division by zero.
FormulaVars DesignPainter::variables(int copy, int count) const
{
    FormulaVars v;
    v.t = time;
    v.f = kFormulaFrameRate * time;
    v.p = length > 0 ? clamp01(time / length) : 0.0;
    v.i = copy;
    v.n = count;
    return v;
}

// Moves the origin to the layer's point, so callers draw around (0, 0). x and y are fractions of
// the picture. Translation comes first, so that rotation and scale turn about the layer's own
// point and the pose's dx and dy are not scaled themselves. The painter's transform is changed for
// good, so callers save() before and restore() after.
void placeLayer(QPainter &painter, const DesignPainter &c, double x, double y, const LayerPose &pose)
{
    painter.translate(c.size.width() * x + pose.dx, c.size.height() * y + pose.dy);
    if (pose.rotation != 0)
        painter.rotate(pose.rotation);
    if (pose.scale != 1 || pose.scaleY != 1)
        painter.scale(pose.scale, pose.scale * pose.scaleY);
}

// Limits drawing to the part a wipe has uncovered. The bounds are in the layer's own coordinates,
// so placeLayer must have run. With an uncovered share of 1 no clip is set, and paintsInRows
// counts on that.
void clipWipe(QPainter &painter, const LayerPose &pose, const QRectF &bounds)
{
    if (pose.wipe >= 1)
        return;
    // The margin of 4 leaves room for soft edges and thin outlines just past the bounds. For
    // bounds 92 wide the strip is 100 wide, so a wipe of 0.25 from the right keeps the rightmost
    // 25.
    QRectF r = bounds.adjusted(-4, -4, 4, 4);
    const double w = pose.wipe;
    if (pose.wipeFrom == QLatin1String("right")) {
        r.setLeft(r.right() - r.width() * w);
    } else if (pose.wipeFrom == QLatin1String("up")) {
        r.setBottom(r.top() + r.height() * w);
    } else if (pose.wipeFrom == QLatin1String("down")) {
        r.setTop(r.bottom() - r.height() * w);
    } else if (pose.wipeFrom == QLatin1String("center")) {
        const double band = r.width() * w;
        r = QRectF(r.center().x() - band / 2, r.top(), band, r.height());
    } else {
        r.setRight(r.left() + r.width() * w);
    }
    painter.setClipRect(r, Qt::IntersectClip);
}

// Cuts at the same places as the loop in textShape; the two must agree if their letter numbers are
// to match.
QStringList splitLetters(const QString &text)
{
    QStringList out;
    for (qsizetype k = 0; k < text.size();) {
        const int units = text.at(k).isHighSurrogate() && k + 1 < text.size() ? 2 : 1;
        out.append(text.mid(k, units));
        k += units;
    }
    return out;
}

// Sweeps a slanted white band across the path, once per period. It is meant to run after the shape
// is painted, since it lays light over what is there.
void paintShine(QPainter &painter, const QPainterPath &path, const QRectF &bounds, double time,
                const DesignCode::Loop &loop)
{
    if (loop.move != QLatin1String("shine") || bounds.isEmpty())
        return;
    // Speed is in sweeps per unit of time, and the floor of 0.05 keeps a zero or negative speed
    // from giving an endless or negative period; the longest period is 20.
    const double period = 1.0 / std::max(loop.speed, 0.05);
    const double x = std::fmod(time, period);
    // The band travels from 0.4 widths left of the bounds to 0.4 widths right of them. For bounds
    // from 0 to 100, a period of 2 and time 0.5, c is 100 * (0.45 - 0.4) = 5.
    const double c = bounds.left() + bounds.width() * (1.8 * x / period - 0.4);
    const double h = bounds.height();
    const double amount = loop.amount != 0 ? loop.amount : 0.6;
    const int q = int(std::clamp(amount * 255, 0.0, 255.0));
    QLinearGradient g(QPointF(c - h, bounds.top()), QPointF(c + 0.2 * h, bounds.bottom()));
    g.setColorAt(0, QColor(255, 255, 255, 0));
    g.setColorAt(0.5, QColor(255, 255, 255, q));
    g.setColorAt(1, QColor(255, 255, 255, 0));
    painter.save();
    // The clip keeps the light on the shape itself, and the restore() below takes it away again.
    // It is also why a shining layer is not drawn in row bands.
    painter.setClipPath(path, Qt::IntersectClip);
    painter.fillRect(bounds.adjusted(-h, 0, h, 0), g);
    painter.restore();
}

// Draws the words of one copy, either as one outline or letter by letter when a letters move or
// typing is under way. The layer's point lies at the middle of the capital height, not on the
// baseline.
void DesignPainter::paintText(const DesignCode::Layer &layer, int copy, int count, const LayerPose &pose) const
{
    QPainter &p = *painter;
    const FormulaVars v = variables(copy, count);
    // The cut to kMaxText units bounds the work in textShape, which measures a longer and longer
    // start of the text for each letter.
    QString text = design->fillWords(layer.text).left(kMaxText);
    if (layer.upper)
        text = text.toUpper();
    if (text.trimmed().isEmpty())
        return;
    const QString family = layer.font.isEmpty() ? design->font : layer.font;
    const double u = std::max(layer.number(QStringLiteral("size"), 96, v) * unit, 1.0);
    int pixels = std::max(int(std::lround(u)), 1);
    QFont font = designFont(family, pixels, layer.bold ? 700 : 400, layer.italic);
    double spacing = layer.number(QStringLiteral("tracking"), 0, v) * unit;
    if (spacing != 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    const double m = layer.number(QStringLiteral("maxw"), 0, v) * unit;
    // Just the number is taken from this first lookup, because the second one below may empty the
    // table.
    const double wide = textShape(font, text).advance;
    if (m > 0 && m < wide) {
        // Text wider than maxw is set again in a smaller font, rounded down so as not to pass the
        // limit. With u = 96, wide = 1200 and m = 900 the font becomes 72 pixels, and a spacing of
        // 4 shrinks by the same ratio to 3.
        pixels = std::max(int(std::floor(m / wide * u)), 1);
        font = designFont(family, pixels, layer.bold ? 700 : 400, layer.italic);
        if (spacing != 0)
            font.setLetterSpacing(QFont::AbsoluteSpacing, m * spacing / wide);
    }
    // This reference is used to the end of the method, so no further textShape call may be added
    // below it.
    TextShape &shape = textShape(font, text);
    const double advance = shape.advance;
    const double offset = layer.align == QLatin1String("left") ? 0.0
        : layer.align == QLatin1String("right")                ? -advance
                                                               : -advance / 2;
    const double cap = shape.cap;
    // With the baseline at cap / 2, the box reaches from a quarter ascent above the capitals to a
    // quarter ascent below the descenders, which gives a wipe room for accents and outlines.
    const QRectF bounds(offset, -cap / 2 - shape.ascent / 4, advance, shape.descent + cap + shape.ascent / 2);
    const bool letterIn = layer.in.move == QLatin1String("letters");
    const bool letterOut = layer.out.move == QLatin1String("letters");
    const bool letterMode = letterIn || letterOut || pose.typed < 1;
    const QColor fill = fillColour(*this, layer);
    const QColor second = design->colour(layer.colour2);
    const double h = layer.number(QStringLiteral("shadow"), 0, v) * unit;
    const double o = layer.number(QStringLiteral("outline"), 0, v) * unit;
    // Shadow, outline and fill are laid down in this order. The fill covers the inner half of the
    // outline, so about half of its width shows around the letters.
    const auto drawPath = [&](const QPainterPath &path) {
        if (h > 0)
            fillInParts(p, path.translated(h / 2, h), QColor(0, 0, 0, 110));
        if (o > 0 && second.isValid())
            strokeInParts(p, path, plainPen(second, o, Qt::RoundCap, Qt::RoundJoin));
        p.setRenderHint(QPainter::Antialiasing);
        fillInParts(p, path, fill);
    };
    p.save();
    placeLayer(p, *this, layer.number(QStringLiteral("x"), 0.5, v), layer.number(QStringLiteral("y"), 0.5, v), pose);
    clipWipe(p, pose, bounds);
    p.setOpacity(p.opacity() * clamp01(pose.opacity));
    QPainterPath combined;
    if (letterMode) {
        const int total = int(shape.letters.size());
        // A part of a letter counts as a whole one: 10 letters at typed 0.25 give 2.5 and show 3.
        // Taking off 1e-9 keeps a rounding error just above a whole number from showing one letter
        // too many, and typed 0 shows none.
        const int shown = int(std::ceil(total * pose.typed - 1e-9));
        for (int k = 0; k < total && k < shown; ++k) {
            const double x = shape.before[size_t(k)];
            const double a = shape.widths[size_t(k)];
            LayerPose lp;
            // codeSteps leaves the letters move of a text layer out of the pose, so it is applied
            // here once for each letter, with letter k delayed by k * s.
            if (letterIn) {
                const double s = layer.in.stagger != 0 ? layer.in.stagger : 0.04;
                lp.applyMove(layer.in, layer.in.progressIn(time, k * s), unit);
            }
            // The offsets run the other way round here: of 5 letters at 0.03 the first gets 0.12
            // and the last 0.
            if (letterOut) {
                const double s = layer.out.stagger != 0 ? layer.out.stagger : 0.03;
                lp.applyMove(layer.out, layer.out.progressOut(time, length, (total - 1 - k) * s), unit);
            }
            if (lp.opacity > 0.001) {
                QTransform t;
                // Read from the last call to the first: the letter is centred on its own middle,
                // scaled, then moved to its place in the line. Scaling thus happens about the
                // middle of its baseline and doesn't push it sideways.
                t.translate(x + offset + a / 2 + lp.dx, lp.dy + cap / 2);
                t.scale(lp.scale, lp.scale * lp.scaleY);
                t.translate(-a / 2, 0);
                const QPainterPath outline = t.map(shape.letter(font, k));
                // A half-visible letter needs its own opacity and is drawn at once. Settled
                // letters are gathered and drawn together after the loop, and the shine runs over
                // those alone.
                if (lp.opacity < 0.999) {
                    p.save();
                    p.setOpacity(p.opacity() * clamp01(lp.opacity));
                    drawPath(outline);
                    p.restore();
                } else {
                    combined.addPath(outline);
                }
            }
        }
    } else {
        combined = shape.line(font, text, QPointF(offset, cap / 2));
    }
    drawPath(combined);
    paintShine(p, combined, combined.boundingRect(), time, layer.loop);
    p.restore();
}

// Builds the outline of a shape centred on (0, 0) and sets bounds to the box that the wipe, the
// colour gradient and the shine refer to. The path stays empty when there is nothing to draw, and
// the caller tests for that.
QPainterPath shapePath(const DesignPainter &c, const QString &tool, const DesignCode::Layer &layer,
                       const FormulaVars &v, const LayerPose &pose, QRectF &bounds)
{
    QPainterPath path;
    const double unit = c.unit;
    const double grow = pose.grow;
    if (tool == QLatin1String("rect") || tool == QLatin1String("line")) {
        const bool rect = tool == QLatin1String("rect");
        const double w = layer.number(QStringLiteral("w"), 400, v) * unit;
        const double h =
            rect ? layer.number(QStringLiteral("h"), 80, v) * unit : layer.number(QStringLiteral("width"), 6, v) * unit;
        // bounds keeps the full size while drawn shrinks with grow, so a colour gradient stays in
        // place as the shape grows over it.
        bounds = QRectF(-w / 2, -h / 2, w, h);
        QRectF drawn = bounds;
        // growFrom names the edge that stays put. With w = 400, grow 0.25 and from right, the
        // right edge stays at 200 and the left one moves to 100. Progress past 1 doesn't stretch a
        // rectangle or line.
        if (grow < 1) {
            const QString &from = pose.growFrom;
            if (from == QLatin1String("right"))
                drawn.setLeft(drawn.right() - w * grow);
            else if (from == QLatin1String("up"))
                drawn.setBottom(drawn.top() + h * grow);
            else if (from == QLatin1String("down"))
                drawn.setTop(drawn.bottom() - h * grow);
            else if (from == QLatin1String("center"))
                drawn = QRectF(-w * grow / 2, drawn.top(), w * grow, h);
            else
                drawn.setRight(drawn.left() + w * grow);
        }
        // A rectangle's corner radius is held to half the shorter drawn side, so it stays valid
        // while the shape is still growing. A line takes half its thickness, which gives it round
        // ends.
        const double radius = rect
            ? std::min(layer.number(QStringLiteral("radius"), 0, v) * unit, std::min(drawn.width(), drawn.height()) / 2)
            : h / 2;
        if (drawn.width() > 0 && drawn.height() > 0) {
            if (radius > 0)
                path.addRoundedRect(drawn, radius, radius, Qt::AbsoluteSize);
            else
                path.addRect(drawn);
        }
        const double skew = layer.number(QStringLiteral("skew"), 0, v);
        if (skew != 0) {
            QTransform shear;
            // A positive skew leans the top to the right: at 45 degrees a point 40 above the
            // centre moves 40 right. The angle is held to 60 degrees either way because the
            // tangent grows without limit towards 90.
            shear.shear(-std::tan(std::clamp(skew, -60.0, 60.0) * M_PI / 180.0), 0);
            path = shear.map(path);
        }
    } else if (tool == QLatin1String("circle")) {
        const double r = std::max(layer.number(QStringLiteral("r"), 120, v) * unit * grow, 0.0);
        bounds = QRectF(-r, -r, 2 * r, 2 * r);
        path.addEllipse(bounds);
    } else if (tool == QLatin1String("ring")) {
        // The radius runs along the middle of the stroke, so the ring covers half its width on
        // either side of it. The bounds allow a full width outside.
        const double o = std::max(layer.number(QStringLiteral("r"), 120, v) * unit, 0.0);
        const double k = std::max(layer.number(QStringLiteral("width"), 10, v) * unit, 0.5);
        // The part of the circle to draw, so grow makes the ring close up. In Qt's arc angles 90
        // is the top and a negative span runs clockwise: a sweep of 0.25 draws from the top to the
        // right-hand side.
        const double sweep = clamp01(layer.number(QStringLiteral("sweep"), 1, v)) * clamp01(grow);
        bounds = QRectF(-(o + k), -(o + k), 2 * (o + k), 2 * (o + k));
        if (sweep > 0) {
            QPainterPath arc;
            const QRectF circle(-o, -o, 2 * o, 2 * o);
            const double start = layer.number(QStringLiteral("start"), 90, v);
            arc.arcMoveTo(circle, start);
            arc.arcTo(circle, start, -360 * sweep);
            QPainterPathStroker stroker;
            stroker.setWidth(k);
            // An open arc gets round ends that reach past its angles. On a closed ring the ends
            // meet, so they are flat.
            stroker.setCapStyle(sweep < 1 ? Qt::RoundCap : Qt::FlatCap);
            path = stroker.createStroke(arc);
        }
    } else if (tool == QLatin1String("frame")) {
        const double w = layer.number(QStringLiteral("w"), 900, v) * unit;
        const double h = layer.number(QStringLiteral("h"), 360, v) * unit;
        // Arms stop at half a side, where they meet those of the next corner. A length of zero or
        // less gives no path.
        const double a = std::min({layer.number(QStringLiteral("len"), 60, v) * unit * grow, w / 2, h / 2});
        bounds = QRectF(-w / 2, -h / 2, w, h);
        if (a > 0) {
            QPainterPath brackets;
            const QPointF corners[] = {bounds.topLeft(), bounds.topRight(), bounds.bottomRight(), bounds.bottomLeft()};
            for (const QPointF &corner : corners) {
                // The signs point both arms inwards, towards the centre, whichever corner this is.
                const double sx = corner.x() < 0 ? 1 : -1;
                const double sy = corner.y() < 0 ? 1 : -1;
                // Each corner is one line through three points, so the stroker sees a join there
                // and the mitre makes it sharp.
                brackets.moveTo(corner + QPointF(sx * a, 0));
                brackets.lineTo(corner);
                brackets.lineTo(corner + QPointF(0, sy * a));
            }
            QPainterPathStroker stroker;
            stroker.setWidth(std::max(layer.number(QStringLiteral("width"), 6, v) * unit, 0.5));
            stroker.setJoinStyle(Qt::MiterJoin);
            stroker.setCapStyle(Qt::SquareCap);
            path = stroker.createStroke(brackets);
        }
    }
    return path;
}

// Draws one copy of a shape. What colour2 does depends on the tool: the far end of a gradient for
// rect, a full track under the swept part for ring, an outline for the others.
void DesignPainter::paintShape(const DesignCode::Layer &layer, int copy, int count, const LayerPose &pose) const
{
    QPainter &p = *painter;
    const FormulaVars v = variables(copy, count);
    QRectF bounds;
    const QPainterPath path = shapePath(*this, layer.tool, layer, v, pose, bounds);
    // This comes before save(), so the early return leaves the painter's state balanced. A ring
    // with sweep 0 ends here too, without its track.
    if (path.isEmpty())
        return;
    p.save();
    placeLayer(p, *this, layer.number(QStringLiteral("x"), 0.5, v), layer.number(QStringLiteral("y"), 0.5, v), pose);
    // The layer's own angle is set after the pose and before the clip, so a wipe and the shadow's
    // direction turn with the shape.
    const double angle = layer.number(QStringLiteral("angle"), 0, v);
    if (angle != 0)
        p.rotate(angle);
    clipWipe(p, pose, bounds);
    p.setOpacity(p.opacity() * clamp01(pose.opacity));
    const double s = layer.number(QStringLiteral("shadow"), 0, v) * unit;
    if (s > 0)
        fillInParts(p, path.translated(s / 2, s), QColor(0, 0, 0, 90));
    const QColor fill = fillColour(*this, layer);
    const QColor second = design->colour(layer.colour2);
    if (layer.tool == QLatin1String("rect") && second.isValid()) {
        QLinearGradient g(bounds.topLeft(), bounds.topRight());
        g.setColorAt(0, fill);
        g.setColorAt(1, second);
        fillInParts(p, path, g);
    } else {
        if (layer.tool == QLatin1String("ring") && second.isValid()) {
            // The track takes the unswept radius and the same minimum width as shapePath, so the
            // arc lies exactly over it. The pen then goes back to none, as paintSteps set it.
            const double r = layer.number(QStringLiteral("r"), 120, v) * unit;
            p.setBrush(Qt::NoBrush);
            p.setPen(plainPen(second, std::max(layer.number(QStringLiteral("width"), 10, v) * unit, 0.5)));
            p.drawEllipse(QPointF(0, 0), r, r);
            p.setPen(Qt::NoPen);
        }
        fillInParts(p, path, fill);
    }
    const double o = layer.number(QStringLiteral("outline"), 0, v) * unit;
    if (o > 0 && second.isValid() && layer.tool != QLatin1String("rect") && layer.tool != QLatin1String("ring"))
        strokeInParts(p, path, plainPen(second, o));
    paintShine(p, path, bounds, time, layer.loop);
    p.restore();
}

// Fills a box or, when neither w nor h is set, the whole picture. In the second case the pose's
// shift, wipe and opacity apply, but not its scale or rotation.
void DesignPainter::paintGradient(const DesignCode::Layer &layer, const LayerPose &pose) const
{
    QPainter &p = *painter;
    const FormulaVars v = variables(0, 1);
    const QColor own = design->colour(layer.colour);
    const QColor first = own.isValid() ? own : QColor(20, 20, 24);
    // Without a colour2 the design's bg colour is tried, and if that doesn't resolve either, a
    // darker shade of the first colour is used.
    QColor second = design->colour(layer.colour2.isEmpty() ? QStringLiteral("bg") : layer.colour2);
    if (!second.isValid())
        second = first.darker(180);
    const bool whole = !layer.settings.contains(QStringLiteral("w")) && !layer.settings.contains(QStringLiteral("h"));
    p.save();
    QRectF rect;
    if (whole) {
        p.translate(pose.dx, pose.dy);
        rect = QRectF(QPointF(0, 0), size);
    } else {
        const double w = layer.number(QStringLiteral("w"), 400, v) * unit;
        const double h = layer.number(QStringLiteral("h"), 80, v) * unit;
        placeLayer(p, *this, layer.number(QStringLiteral("x"), 0.5, v), layer.number(QStringLiteral("y"), 0.5, v),
                   pose);
        rect = QRectF(-w / 2, -h / 2, w, h);
    }
    clipWipe(p, pose, rect);
    p.setOpacity(p.opacity() * clamp01(pose.opacity));
    if (layer.shape != QLatin1String("radial")) {
        const double a = layer.number(QStringLiteral("angle"), 90, v) * M_PI / 180.0;
        // Half the length of the box seen along the gradient's direction, so the end colours land
        // on the corners at any angle. For 1920 x 1080 an angle of 90 gives 540, a run from top to
        // bottom, and 0 gives 960, from left to right.
        const double l = (rect.width() * std::abs(std::cos(a)) + rect.height() * std::abs(std::sin(a))) / 2;
        const QPointF d(l * std::cos(a), l * std::sin(a));
        QLinearGradient g(rect.center() - d, rect.center() + d);
        g.setColorAt(0, first);
        g.setColorAt(1, second);
        const double radius = layer.number(QStringLiteral("radius"), 0, v) * unit;
        if (radius > 0 && !whole) {
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(g);
            p.drawRoundedRect(rect, radius, radius);
        } else {
            // The callback may be handed another painter for each band, so it must draw through q
            // and not p.
            paintInRows(p, rect.top(), rect.bottom(), [&](QPainter &q) { q.fillRect(rect, g); });
        }
    } else {
        // On a whole-picture gradient x and y place the centre of the glow. In a box they have
        // already placed the box, so the glow sits in its middle.
        const QPointF centre = whole ? QPointF(size.width() * layer.number(QStringLiteral("x"), 0.5, v),
                                               size.height() * layer.number(QStringLiteral("y"), 0.5, v))
                                     : rect.center();
        const double diagonal = std::hypot(rect.width(), rect.height());
        // A radius that isn't set becomes 0.6 of the diagonal, about 1322 for 1920 x 1080. The
        // floor of 1 keeps the gradient from collapsing to a point.
        const double radius =
            std::max(layer.settings.contains(QStringLiteral("r")) ? layer.number(QStringLiteral("r"), 0, v) * unit
                                                                  : 0.6 * diagonal,
                     1.0);
        QRadialGradient g(centre, radius);
        g.setColorAt(0, first);
        g.setColorAt(1, second);
        paintInRows(p, rect.top(), rect.bottom(), [&](QPainter &q) { q.fillRect(rect, g); });
    }
    p.restore();
}

// Draws drifting dots whose places are worked out anew from the layer index, the dot number and
// the time. Nothing is stored, so row bands and separate frames agree on where a dot is. Of the
// pose, the shift, opacity and grow are used.
void DesignPainter::paintDots(const DesignCode::Layer &layer, const LayerPose &pose) const
{
    QPainter &p = *painter;
    const FormulaVars v = variables(0, 1);
    // Clamped before converting: a stored 1e300 must not overflow.
    const double wanted = layer.number(QStringLiteral("count"), 60, v) * clamp01(pose.grow);
    const int number = int(std::clamp(std::trunc(wanted), 0.0, double(kMaxDots)));
    const double z = std::max(layer.number(QStringLiteral("size"), 6, v) * unit, 0.5);
    const double speed = layer.number(QStringLiteral("speed"), 30, v) * unit;
    QRectF area(QPointF(0, 0), size);
    if (layer.settings.contains(QStringLiteral("w")) || layer.settings.contains(QStringLiteral("h"))) {
        const double w = layer.number(QStringLiteral("w"), 400, v) * unit;
        const double h = layer.number(QStringLiteral("h"), 80, v) * unit;
        const QPointF c(size.width() * layer.number(QStringLiteral("x"), 0.5, v),
                        size.height() * layer.number(QStringLiteral("y"), 0.5, v));
        area = QRectF(c.x() - w / 2, c.y() - h / 2, w, h);
    }
    const double factor = clamp01(layer.number(QStringLiteral("opacity"), 1, v)) * clamp01(pose.opacity);
    const QColor colour = fillColour(*this, layer);
    p.save();
    p.translate(pose.dx, pose.dy);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    for (int j = 0; j < number; ++j) {
        // Unsigned arithmetic, so overflow wraps in a defined way. The layer index keeps two dot
        // layers from showing the same pattern. Changing a constant here or in the three calls
        // below moves the dots of existing designs.
        const std::uint64_t base =
            std::uint64_t(layerIndex) * 0x9E3779B97F4A7C15ull - std::uint64_t(j) * 0x40A7B892E31B1A47ull;
        const double rs = mixFraction(base - 0x418F22CEC66CCA3Eull);
        const double ry = mixFraction(base + 0x29A09376266223D7ull);
        const double rx = mixFraction(base - 0x6B2FB644ECCEEE14ull);
        // From 0.4 up to 1.4; it scales both radius and speed, so large dots climb faster than
        // small ones.
        const double s = rs + 0.4;
        // The dot climbs and comes back in at the bottom when it leaves at the top. fmod keeps the
        // sign of its first argument, and the added 100 heights hold that positive until the dot
        // has climbed that far.
        const double y = area.top() + std::fmod(area.height() * (100 + ry) - s * speed * time, area.height());
        const double x = area.left() + area.width() * rx + 2 * z * std::sin((rs + 0.5) * time + j);
        // A dot out of this thread's rows (columnpaint.h) would touch none of them.
        if (!mayReachNeeded(p, QRectF(x - s * z, y - s * z, 2 * s * z, 2 * s * z)))
            continue;
        // The opacity twinkles between 0.1 and 1 times the layer's own, at a pace and phase that
        // differ from dot to dot.
        QColor c = colour;
        c.setAlphaF(
            float(clamp01(colour.alphaF() * factor * (0.55 + 0.45 * std::sin((3 * rs + 1.5) * time + 1.7 * j)))));
        p.setBrush(c);
        p.drawEllipse(QPointF(x, y), s * z, s * z);
    }
    p.restore();
}

void DesignPainter::paintImage(const DesignCode::Layer &layer, int copy, int count, const LayerPose &pose) const
{
    if (layer.image.isEmpty())
        return;
    // A picture that can't be loaded comes back null, and the layer is left out without an error.
    const QImage picture = loadDesignImage(layer.image);
    if (picture.isNull())
        return;
    QPainter &p = *painter;
    const FormulaVars v = variables(copy, count);
    const QSizeF box(layer.number(QStringLiteral("w"), 400, v) * unit,
                     layer.number(QStringLiteral("h"), 400, v) * unit);
    // The picture is fitted inside the box with its proportions kept: 1600 x 900 in a 400 x 400
    // box is drawn as 400 x 225, centred on the layer's point.
    const QSizeF target = QSizeF(picture.size()).scaled(box, Qt::KeepAspectRatio);
    const QRectF rect(-target.width() / 2, -target.height() / 2, target.width(), target.height());
    p.save();
    placeLayer(p, *this, layer.number(QStringLiteral("x"), 0.5, v), layer.number(QStringLiteral("y"), 0.5, v), pose);
    clipWipe(p, pose, rect);
    p.setOpacity(p.opacity() * clamp01(pose.opacity));
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const double radius = layer.number(QStringLiteral("radius"), 0, v) * unit;
    // Rounded corners are made with a clip, one of the reasons why paintsInRows keeps images out
    // of the bands.
    if (radius > 0) {
        QPainterPath rounded;
        rounded.addRoundedRect(rect, radius, radius);
        p.setClipPath(rounded, Qt::IntersectClip);
    }
    p.drawImage(rect, picture);
    p.restore();
}

QImage loadDesignImage(const QString &path)
{
    // Made on the first call and shared by all threads from then on.
    static ReadOnce<QImage> cache(kMaxCachedPictures + 1);
    return cache.value(path, [&path] { return readPictureWithin(path, kMaxPicturePixels, kMaxPictureSide); });
}

namespace {

// One copy of one layer as it is drawn.
struct CodeStep
{
    // An index into the design's layers, so a step can be used only with the design it was made
    // from.
    int layer = 0;
    int copy = 0;
    int count = 1;
    LayerPose pose;
};

// Gathers what the paint methods and formulas need. The painter may be null when just numbers are
// read, as in codeSteps and paintsInRows. The design is held by pointer and must outlive the
// result.
DesignPainter painterFor(QPainter *painter, const DesignCode &code, double time, double length, const QSizeF &size,
                         int index)
{
    DesignPainter c;
    c.painter = painter;
    c.design = &code;
    c.time = time;
    c.length = length;
    c.size = size;
    // A picture 540 rows high gives 0.5, so a text size of 96 becomes 48 pixels. Width plays no
    // part, which keeps proportions the same in wide and upright pictures.
    c.unit = size.height() / 1080.0;
    c.layerIndex = index;
    return c;
}

// Works out the pose of each copy before anything is drawn. The order of the list is the order of
// drawing: later layers, and later copies within a layer, lie on top.
std::vector<CodeStep> codeSteps(const DesignCode &code, double time, double length, const QSizeF &size)
{
    std::vector<CodeStep> steps;
    for (int index = 0; index < code.layers.size(); ++index) {
        const DesignCode::Layer &layer = code.layers.at(index);
        const DesignPainter c = painterFor(nullptr, code, time, length, size, index);
        const double unit = c.unit;
        // Clamped before converting: a stored 1e300 must not overflow.
        const double repeat = layer.number(QStringLiteral("repeat"), 1, c.variables(0, 1));
        // Rounded to the nearest whole number, so 2.5 gives 3 copies, and a repeat of zero or less
        // still gives one. The formula is read as copy 0 of 1, because the real count isn't known
        // until here.
        const int count = int(std::lround(std::clamp(repeat, 1.0, double(kMaxCopies))));
        const bool text = layer.tool == QLatin1String("text");
        for (int i = 0; i < count; ++i) {
            const FormulaVars v = c.variables(i, count);
            LayerPose pose;
            pose.opacity = clamp01(layer.number(QStringLiteral("opacity"), 1, v));
            // For text the letters move is left to paintText, which applies it to each letter.
            // Other tools take it here, where it acts like rise.
            if (!(text && layer.in.move == QLatin1String("letters")))
                pose.applyMove(layer.in, layer.in.progressIn(time, i * layer.in.stagger), unit);
            // In the out move the last copy has offset 0 and the first the largest, the reverse of
            // the in move.
            if (!text || layer.out.move != QLatin1String("letters"))
                pose.applyMove(layer.out, layer.out.progressOut(time, length, (count - 1 - i) * layer.out.stagger),
                               unit);
            pose.applyLoop(layer.loop, time, i, unit);
            // The step is multiplied by the copy number: a stepx of 50 puts copy 3 at 150 units,
            // and copy 0 stays in place.
            pose.dx += layer.number(QStringLiteral("stepx"), 0, v) * unit * i;
            pose.dy += layer.number(QStringLiteral("stepy"), 0, v) * unit * i;
            // Copies that would leave no visible mark are dropped, such as one at the very start
            // of a fade or pop, so they cost nothing later and don't break up a run of bands.
            if (pose.opacity <= 0.001 || pose.scale <= 0.0005)
                continue;
            steps.push_back(CodeStep{index, i, count, pose});
        }
    }
    return steps;
}

// Must name the same tools as the branches of shapePath: one missing here isn't drawn, one missing
// there gives an empty path.
bool isShape(const QString &tool)
{
    return tool == QLatin1String("rect") || tool == QLatin1String("line") || tool == QLatin1String("circle")
        || tool == QLatin1String("ring") || tool == QLatin1String("frame");
}

void paintStep(QPainter &painter, const DesignCode &code, const CodeStep &step, double time, double length,
               const QSizeF &size)
{
    const DesignCode::Layer &layer = code.layers.at(step.layer);
    const DesignPainter c = painterFor(&painter, code, time, length, size, step.layer);
    const QString &tool = layer.tool;
    if (tool == QLatin1String("text"))
        c.paintText(layer, step.copy, step.count, step.pose);
    else if (isShape(tool))
        c.paintShape(layer, step.copy, step.count, step.pose);
    else if (tool == QLatin1String("gradient"))
        c.paintGradient(layer, step.pose);
    else if (tool == QLatin1String("dots"))
        c.paintDots(layer, step.pose);
    else if (tool == QLatin1String("image"))
        c.paintImage(layer, step.copy, step.count, step.pose);
}

// Whether a pen of this width under the copy's pose is wider than a device
// pixel, with room to spare: the raster engine walks thinner ones from where
// a line enters the clip.
bool widePen(double width, const LayerPose &pose)
{
    // Stretching by scaleY beyond 1 is not counted, since it widens the pen in one direction only.
    // A width of 2 at scale 0.5 gives 1 and is too thin.
    return width * std::abs(pose.scale) * std::min(1.0, std::abs(pose.scaleY)) > 1.5;
}

// Whether a copy drawn in row bands (paintInRows) gives the bytes of one
// painter: it only fills outlines, the whole picture or gradients along rows,
// which the raster engine scans the same in any band (`shiftY`: the
// painter's own offset). Left to one painter:
// a clip of its own (wipe, shine, an image's corners: Qt multiplies clip
// coverages), pictures (scaled from where a band starts), a rectangle filled
// as such (Qt cuts its edge rows to the clip) and thin pens.
bool paintsInRows(const DesignCode &code, const CodeStep &step, double time, double length, const QSizeF &size,
                  double shiftY)
{
    const DesignCode::Layer &layer = code.layers.at(step.layer);
    const LayerPose &pose = step.pose;
    if (pose.wipe < 1 || layer.loop.move == QLatin1String("shine"))
        return false;
    const DesignPainter c = painterFor(nullptr, code, time, length, size, step.layer);
    const FormulaVars v = c.variables(step.copy, step.count);
    const QString &tool = layer.tool;
    const bool second = code.colour(layer.colour2).isValid();
    if (tool == QLatin1String("gradient")) {
        // The whole picture is a rectangle too: only on whole rows.
        if (!layer.settings.contains(QStringLiteral("w")) && !layer.settings.contains(QStringLiteral("h")))
            return shiftY + pose.dy == std::floor(shiftY + pose.dy);
        // Just the rounded box is drawn as an outline; the other boxes go through fillRect. The
        // test repeats the one in paintGradient, and the two must change together.
        return layer.shape != QLatin1String("radial")
            && layer.number(QStringLiteral("radius"), 0, c.variables(0, 1)) * c.unit > 0;
    }
    if (tool == QLatin1String("dots"))
        return true;
    if (tool == QLatin1String("text")) {
        // The same condition under which paintText strokes an outline. Without a stroke the pen's
        // width doesn't matter.
        const double o = layer.number(QStringLiteral("outline"), 0, v) * c.unit;
        return !(o > 0 && second) || widePen(o, pose);
    }
    if (isShape(tool)) {
        // A ring strokes its track whenever colour2 resolves, with the same minimum width of 0.5
        // as in paintShape.
        if (tool == QLatin1String("ring"))
            return !second || widePen(std::max(layer.number(QStringLiteral("width"), 10, v) * c.unit, 0.5), pose);
        const double o = layer.number(QStringLiteral("outline"), 0, v) * c.unit;
        // A rect spends colour2 on its gradient and never strokes, so it always qualifies.
        return tool == QLatin1String("rect") || !(o > 0 && second) || widePen(o, pose);
    }
    // A tool that paintStep doesn't know draws nothing and can't disturb a run.
    return tool != QLatin1String("image");
}

// Draws the steps in list order, which later copies rely on to cover earlier ones. The pen is set
// to none first, as the dots and fills expect no outline.
void paintSteps(QPainter &painter, const DesignCode &code, const std::vector<CodeStep> &steps, double time,
                double length, const QSizeF &size)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(Qt::NoPen);
    // Runs of copies that may be drawn in row bands are, all at once; the rest
    // by this painter, in their turn.
    for (size_t k = 0; k < steps.size();) {
        // Finds the longest run from k that may go in bands. Steps of the kinds band, band, image,
        // band become one run of two, a single step, and a run of one.
        size_t end = k;
        while (end < steps.size() && paintsInRows(code, steps[end], time, length, size, painter.worldTransform().dy()))
            ++end;
        if (end == k) {
            paintStep(painter, code, steps[k], time, length, size);
            ++k;
            continue;
        }
        // Rows of the whole device: bands clamp to the picture.
        constexpr double kAll = 1e7;
        // Each band draws the whole run in order, so copies overlap the same way in each band. k
        // and end are captured by reference, so the bands must be finished before k moves on
        // below.
        paintInRows(painter, -kAll, kAll, [&](QPainter &band) {
            for (size_t j = k; j < end; ++j)
                paintStep(band, code, steps[j], time, length, size);
        });
        k = end;
    }
    painter.restore();
}

void paintCodeLayers(QPainter &painter, const DesignCode &code, double time, double length, const QSizeF &size)
{
    paintSteps(painter, code, codeSteps(code, time, length, size), time, length, size);
}

} // namespace

void DesignCode::paint(QPainter &painter, const DesignCode &code, double time, double length, const QSizeF &size)
{
    // An empty size would make unit zero or negative, and there would be nothing to see.
    if (size.isEmpty())
        return;
    // A picture's painter may be used from another thread while this one waits; a window's may not.
    if (painter.device() && painter.device()->devType() == QInternal::Image)
        poolthread::run([&] { paintCodeLayers(painter, code, time, length, size); });
    else
        paintCodeLayers(painter, code, time, length, size);
}

void DesignCode::paintClip(QImage &picture, const Clip &clip, double frame, int frameRate)
{
    if (clip.fx->designCode.isEmpty())
        return;
    // The shared pointer keeps the design alive while it is painted, even if another thread
    // empties the table in cached meanwhile.
    const std::shared_ptr<const DesignCode> code = cached(clip.fx->designCode);
    const GeneratorTime time = generatorTime(clip, frame, frameRate);
    QPainter painter(&picture);
    paint(painter, *code, time.t, time.length, QSizeF(picture.size()));
}

QImage DesignCode::preview(const DesignCode &code, const QSize &size, double time, const QImage &background)
{
    // At least 1 x 1, because a painter can't work on an empty image. The new image's pixels are
    // undefined, so one of the two backgrounds below fills it first.
    QImage picture(size.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&picture);
    if (background.isNull()) {
        QLinearGradient g(QPointF(0, 0), QPointF(picture.width(), picture.height()));
        g.setColorAt(0, QColor(34, 34, 40));
        g.setColorAt(1, QColor(14, 14, 18));
        painter.fillRect(picture.rect(), g);
    } else {
        // Stretched to the full picture without regard to its proportions.
        painter.drawImage(QRectF(picture.rect()), background);
    }
    // The design's own length is used here, as there is no clip to give one.
    paint(painter, code, time, code.length, QSizeF(picture.size()));
    return picture;
}

// Returns the parsed form of a design, shared between callers and never changed afterwards.
std::shared_ptr<const DesignCode> DesignCode::cached(const QJsonObject &o)
{
    static QMutex mutex;
    static QHash<QByteArray, std::shared_ptr<const DesignCode>> designs;
    // QJsonObject keeps its keys sorted, so two objects with equal contents give the same text
    // however they were put together. It is written out before the lock is taken, to keep the lock
    // short.
    const QByteArray key = QJsonDocument(o).toJson(QJsonDocument::Compact);
    QMutexLocker lock(&mutex);
    const auto it = designs.constFind(key);
    if (it != designs.constEnd())
        return *it;
    // Parsed under the lock, so two threads asking for the same new design parse it once. The
    // mutex is not recursive, so fromJson must not call cached.
    auto code = std::make_shared<const DesignCode>(fromJson(o));
    // The test comes before the insert, so the table holds up to 65 designs before it is emptied.
    // Designs still in use live on through their callers' pointers.
    if (designs.size() > kMaxCachedDesigns)
        designs.clear();
    designs.insert(key, code);
    return code;
}

} // namespace editor
