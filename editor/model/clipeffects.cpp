/*
 * Reads an Animation, with its keyed parameters, masks, warp lattice, text, drawing, motion
 * effects, tools and effects, from a QJsonObject and writes it back. readAnimation starts from a
 * new Animation and overwrites what the JSON gives, pulling numbers into range and dropping
 * entries it cannot use. writeAnimation leaves out many values that equal the default the reader
 * fills in, so such a default has to change on both sides together, and changing it alters what
 * existing JSON without that key means. Strokes go through the same normalising step in both
 * directions. Nothing is kept between calls.
 */
#include "editor/model/clipeffects.h"

#include "editor/model/animation.h"
#include "editor/model/animationjson.h"

#include <QJsonArray>
#include <QJsonValue>

#include <algorithm>
#include <cmath>

namespace editor {

namespace {

// The longest effect text kept when reading, in QString characters; longer ones are cut. Writing
// does not cut.
constexpr int kMaxEffectText = 2000;
// Bounds how many curves are read, not how many points a curve may have.
constexpr int kCurvePoints = 4;
// Values per tool. Writing reads this many doubles straight from the tool's value storage, so that
// storage must hold at least as many.
constexpr int kToolValues = 6;

QLatin1String k(const char* s) { return QLatin1String(s); }

using namespace editor::json;

// Writing.

QString frameText(int64_t f) { return QString::number(qlonglong(f)); }

// Alpha is not written: a half-transparent red comes back as opaque red.
QString colorText(const QColor& c) { return c.name(QColor::HexRgb); }

// Four decimals, half away from zero; values too large to carry decimals stay as they are
// (scaling them up would overflow to infinity, which JSON cannot hold).
double round4(double v)
{
    // The test is negated so that NaN, which fails every comparison, is returned here too.
    if (!(std::abs(v) < 1e15))
        return v;
    // For example 0.12346 becomes 1234.6, then 1235, then 0.1235.
    return std::round(v * 10000.0) / 10000.0;
}

// An exact comparison: a value off the default by the smallest step is still written, and NaN
// counts as different.
bool differs(double v, double def) { return !(v == def); }

QJsonArray pointArray(const QPointF& p) { return QJsonArray {p.x(), p.y()}; }

// Parameters.

void readParam(const QJsonObject& o, const ParamInfo& info, Param& p)
{
    // The value is replaced, but the keys below are appended to those p already holds, so p must
    // come in without keys for the result to match the JSON.
    p.value = clampedNumber(o.value(k("v")), info.defaultValue, info.minimum, info.maximum);
    const QJsonArray keys = o.value(k("k")).toArray();
    for (const QJsonValue& entry : keys) {
        const QJsonArray e = entry.toArray();
        // An entry needs at least a frame and a value; a shorter one is skipped and the rest are
        // still read.
        if (e.size() < 2)
            continue;
        Keyframe key;
        key.frame = frame(e.at(0));
        key.value = clampedNumber(e.at(1), 0, info.minimum, info.maximum);
        // A two-element entry, frame and value only, is linear.
        key.ease = e.size() > 2 ? easeFromName(string(e.at(2))) : EaseLinear;
        // The four handle numbers follow frame, value and ease, so a full entry has 3 + 4 = 7
        // elements. With fewer, the key stays bezier and keeps the handles a new Keyframe has.
        // Handle x stays within 0 to 1, while y may overshoot, from -2 to 3.
        if (key.ease == EaseBezier && e.size() >= 7) {
            key.x1 = clampedNumber(e.at(3), key.x1, 0, 1);
            key.y1 = clampedNumber(e.at(4), key.y1, -2, 3);
            key.x2 = clampedNumber(e.at(5), key.x2, 0, 1);
            key.y2 = clampedNumber(e.at(6), key.y2, -2, 3);
        }
        p.keys.append(key);
    }
    p.loop = loopFromName(string(o.value(k("loop"))));
    // Stable, so equal frames keep their file order and a second write gives the same text.
    std::stable_sort(p.keys.begin(), p.keys.end(),
                     [](const Keyframe& a, const Keyframe& b) { return a.frame < b.frame; });
}

// The "v" entry is written even when it equals the default, so the object is never empty;
// readAnimation takes an empty object for a parameter that is not there.
QJsonObject writeParam(const Param& p)
{
    QJsonObject o;
    o.insert(k("v"), p.value);
    if (!p.keys.isEmpty()) {
        QJsonArray keys;
        for (const Keyframe& key : p.keys) {
            // The frame goes out as text, which keeps all digits of a 64-bit number even for a
            // reader that holds JSON numbers as doubles, exact only up to 2^53. The order of the
            // elements is the one readParam indexes by.
            QJsonArray e {frameText(key.frame), key.value, easeName(key.ease)};
            if (key.ease == EaseBezier) {
                e.append(key.x1);
                e.append(key.y1);
                e.append(key.x2);
                e.append(key.y2);
            }
            keys.append(e);
        }
        o.insert(k("k"), keys);
    }
    if (p.loop != LoopNone) {
        // Out-of-range loop numbers behave as pingpong; keep that behaviour.
        const QString name = loopName(p.loop);
        o.insert(k("loop"), name.isEmpty() ? loopName(LoopPingPong) : name);
    }
    return o;
}

// Shapes.

QList<QPointF> maskPoints(const QJsonValue& v)
{
    // An entry with fewer than two numbers becomes a NaN point that marks a gap. It is kept rather
    // than skipped so that later points keep their index and still line up with their handles.
    QList<QPointF> out;
    const QJsonArray a = v.toArray();
    out.reserve(a.size());
    for (const QJsonValue& e : a) {
        const QJsonArray p = e.toArray();
        if (p.size() >= 2)
            out.append(QPointF(p.at(0).toDouble(), p.at(1).toDouble()));
        else
            out.append(QPointF(qQNaN(), qQNaN()));
    }
    return out;
}

QJsonArray writePoints(const QList<QPointF>& pts)
{
    QJsonArray out;
    // The inverse of maskPoints: a gap is written as an empty array. Only x is tested, as a gap
    // has NaN in both coordinates.
    for (const QPointF& p : pts)
        out.append(std::isnan(p.x()) ? QJsonArray() : pointArray(p));
    return out;
}

// Mask shapes keep gaps and handles; lattice shapes are plain point lists.
QJsonArray writeShapes(const QList<ShapeKey>& shapes, bool maskShapes)
{
    QJsonArray out;
    for (const ShapeKey& s : shapes) {
        QJsonObject so;
        so.insert(k("f"), frameText(s.frame));
        so.insert(k("e"), easeName(s.ease));
        if (maskShapes) {
            so.insert(k("p"), writePoints(s.points));
            // Absent handles read back as an empty list, so nothing is lost by leaving them out.
            if (!s.handles.isEmpty())
                so.insert(k("h"), writePoints(s.handles));
        } else {
            QJsonArray pts;
            for (const QPointF& p : s.points)
                pts.append(pointArray(p));
            so.insert(k("p"), pts);
        }
        out.append(so);
    }
    return out;
}

// Reads the part that mask and lattice shapes have in common. The points are left to the caller,
// because the two kinds treat short or missing points differently.
ShapeKey shapeKeyHead(const QJsonObject& s)
{
    ShapeKey key;
    key.frame = frame(s.value(k("f")));
    key.ease = easeFromName(string(s.value(k("e"))));
    return key;
}

// Stable for the same reason as the sort in readParam: shapes on the same frame keep their file
// order through a read and a write.
void sortShapes(QList<ShapeKey>& shapes)
{
    std::stable_sort(shapes.begin(), shapes.end(),
                     [](const ShapeKey& a, const ShapeKey& b) { return a.frame < b.frame; });
}

// The defaults for kind, use, softIn, softOut, opacity, amount, brush and range are the values
// writeMask leaves out. A mask with amount 50, say, is written without "amount" and gets 50 back
// from here.
Mask readMask(const QJsonObject& o)
{
    Mask m;
    m.mode = clampedInteger(o.value(k("mode")), 0, 0, 4);
    m.kind = clampedInteger(o.value(k("kind")), 0, 0, 4);
    m.use = clampedInteger(o.value(k("use")), 0, 0, 8);
    m.inv = boolean(o.value(k("inv")), false);
    m.smooth = boolean(o.value(k("smooth")), true);
    m.keyed = boolean(o.value(k("keyed")), false);
    m.softIn = clampedNumber(o.value(k("softIn")), 0, 0, 500);
    m.softOut = clampedNumber(o.value(k("softOut")), 0, 0, 500);
    m.opacity = clampedNumber(o.value(k("opacity")), 100, 0, 100);
    m.amount = clampedNumber(o.value(k("amount")), 50, 0, 100);
    m.brush = clampedNumber(o.value(k("brush")), 40, 1, 1000);
    m.color = color(o.value(k("colour")));
    m.range = clampedNumber(o.value(k("range")), 25, 0, 100);
    const QJsonArray shapes = o.value(k("shapes")).toArray();
    for (const QJsonValue& v : shapes) {
        const QJsonObject s = v.toObject();
        ShapeKey key = shapeKeyHead(s);
        key.points = maskPoints(s.value(k("p")));
        key.handles = maskPoints(s.value(k("h")));
        // Handles pair with points by index. If the counts differ, say 5 points and 4 handles, the
        // pairing is unknown, so all handles of that shape go and its points stay.
        if (!key.handles.isEmpty() && key.handles.size() != key.points.size())
            key.handles.clear();
        m.shapes.append(key);
    }
    sortShapes(m.shapes);
    return m;
}

QJsonObject writeMask(const Mask& m)
{
    QJsonObject o;
    o.insert(k("mode"), m.mode);
    if (m.kind != 0)
        o.insert(k("kind"), m.kind);
    if (m.use != 0)
        o.insert(k("use"), m.use);
    o.insert(k("inv"), m.inv);
    o.insert(k("smooth"), m.smooth);
    o.insert(k("keyed"), m.keyed);
    if (differs(m.softIn, 0))
        o.insert(k("softIn"), m.softIn);
    if (differs(m.softOut, 0))
        o.insert(k("softOut"), m.softOut);
    if (differs(m.opacity, 100))
        o.insert(k("opacity"), m.opacity);
    if (differs(m.amount, 50))
        o.insert(k("amount"), m.amount);
    if (differs(m.brush, 40))
        o.insert(k("brush"), m.brush);
    // An invalid colour means none is set. It has to be left out, because QColor names an invalid
    // colour as black, which would read back as a colour that was chosen.
    if (m.color.isValid())
        o.insert(k("colour"), colorText(m.color));
    if (differs(m.range, 25))
        o.insert(k("range"), m.range);
    o.insert(k("shapes"), writeShapes(m.shapes, true));
    return o;
}

void readFlex(const QJsonObject& o, FlexWarp& f)
{
    f.on = boolean(o.value(k("on")), false);
    // Columns and rows must be settled before the shapes are read, as their product decides which
    // shapes fit.
    f.cols = clampedInteger(o.value(k("cols")), 5, 2, 12);
    f.rows = clampedInteger(o.value(k("rows")), 4, 2, 12);
    f.cage = boolean(o.value(k("cage")), false);
    f.smooth = boolean(o.value(k("smooth")), true);
    f.soft = clampedNumber(o.value(k("soft")), 0, 0, 4000);
    f.lattice.keyed = boolean(o.value(k("keyed")), false);
    const QJsonArray box = o.value(k("box")).toArray();
    // The box is taken only when it has exactly four numbers; otherwise the one already in f
    // stays. A negative width or height becomes 0.
    if (box.size() == 4)
        f.box = QRectF(box.at(0).toDouble(), box.at(1).toDouble(), std::max(0.0, box.at(2).toDouble()),
                       std::max(0.0, box.at(3).toDouble()));
    // With the default 5 columns and 4 rows a shape needs 20 points; the limits allow from 4 to
    // 144.
    const qsizetype count = qsizetype(f.cols) * f.rows;
    const QJsonArray shapes = o.value(k("shapes")).toArray();
    for (const QJsonValue& v : shapes) {
        const QJsonObject s = v.toObject();
        ShapeKey key = shapeKeyHead(s);
        const QJsonArray pts = s.value(k("p")).toArray();
        // A shape of any other length is dropped whole, so each shape added here has one point per
        // lattice node.
        if (pts.size() != count)
            continue;
        key.points.reserve(pts.size());
        for (const QJsonValue& pv : pts) {
            const QJsonArray p = pv.toArray();
            // A missing coordinate reads as 0 here, not as a gap as in maskPoints: QJsonArray
            // gives an undefined value past its end, and that converts to 0.
            key.points.append(QPointF(p.at(0).toDouble(), p.at(1).toDouble()));
        }
        f.lattice.shapes.append(key);
    }
    sortShapes(f.lattice.shapes);
}

// Unlike writeMask, this writes all of its entries, defaults included; writeAnimation decides
// whether the warp is written at all.
QJsonObject writeFlex(const FlexWarp& f)
{
    QJsonObject o;
    o.insert(k("on"), f.on);
    o.insert(k("cols"), f.cols);
    o.insert(k("rows"), f.rows);
    o.insert(k("cage"), f.cage);
    o.insert(k("smooth"), f.smooth);
    o.insert(k("soft"), f.soft);
    o.insert(k("keyed"), f.lattice.keyed);
    o.insert(k("box"), QJsonArray {f.box.x(), f.box.y(), f.box.width(), f.box.height()});
    o.insert(k("shapes"), writeShapes(f.lattice.shapes, false));
    return o;
}

QJsonArray roundedValues(const double* v, int n)
{
    QJsonArray out;
    for (int i = 0; i < n; ++i)
        out.append(round4(v[i]));
    return out;
}

} // namespace

namespace {

// Counts the strokes kept, so strokes dropped for having no points do not use it up.
constexpr int kMaxStrokes = 10000;
// The limit for one stroke. Each point takes three numbers in "p", so that array can hold three
// times as many.
constexpr int kMaxStrokePoints = 65536;
// The first name is also the fallback for a missing or unknown tool. Names must match exactly,
// including case.
const char* const kToolNames[] = {"pen", "marker", "highlighter", "neon", "line", "arrow", "rectangle", "ellipse"};

// To 1 / perUnit, half away from zero, as the decimal the writer means.
double roundTo(double v, double perUnit)
{
    // Large values come back unrounded, while NaN and the infinities become 0, so the result is
    // always finite for the scales used here. With perUnit 1000, 1.23456 becomes 1.235.
    if (!(std::abs(v) < 1e9))
        return std::isfinite(v) ? v : 0;
    return std::round(v * perUnit) / perUnit;
}

// Text, a missing entry or a number that is not finite all give def.
double finiteNumber(const QJsonValue& v, double def)
{
    const double d = v.toDouble(def);
    return v.isDouble() && std::isfinite(d) ? d : def;
}

// A stroke in the drawing tool's form: tool name, colour, width, start and
// "p" triples (x, y, seconds since the stroke began). A stroke saved with a
// "points" array of x, y pairs (and "times") is read as the same points.
DrawStroke normalStroke(const QJsonObject& s)
{
    QString tool = QString::fromLatin1(kToolNames[0]);
    const QString given = s.value(k("tool")).toString();
    for (const char* name : kToolNames)
        if (given == QLatin1String(name))
            tool = given;
    QColor colour(s.value(k("colour")).toString());
    if (!colour.isValid())
        colour = QColor(255, 70, 70);
    const double width = std::clamp(finiteNumber(s.value(k("width")), 8), 0.5, 400.0);
    const double at = std::max(finiteNumber(s.value(k("at")), 0), 0.0);

    QJsonArray p;
    double latest = 0;
    int points = 0;
    // Adds one point and keeps time from running backwards: times 0, 0.5, 0.3 are stored as 0,
    // 0.5, 0.5. A time that is not finite counts as 0, so it repeats the latest one. Coordinates
    // that are not finite become 0, and points past the limit are ignored.
    auto add = [&](double x, double y, double t) {
        if (points >= kMaxStrokePoints)
            return;
        latest = std::max(latest, std::isfinite(t) ? t : 0.0);
        p.append(roundTo(std::isfinite(x) ? x : 0, 100000));
        p.append(roundTo(std::isfinite(y) ? y : 0, 100000));
        p.append(roundTo(latest, 1000));
        ++points;
    };
    const QJsonArray triples = s.value(k("p")).toArray();
    // At least one whole triple is needed to choose this form. Leftover numbers at the end are
    // ignored: 7 numbers give two points.
    if (triples.size() > 2) {
        for (qsizetype i = 0; i + 2 < triples.size(); i += 3)
            add(triples.at(i).toDouble(), triples.at(i + 1).toDouble(), triples.at(i + 2).toDouble());
    } else {
        const QJsonArray pairs = s.value(k("points")).toArray();
        const QJsonArray times = s.value(k("times")).toArray();
        // The pair starting at i = 4 takes time number 2. Where "times" is too short the time
        // reads as 0, which add raises to the latest one so far.
        for (qsizetype i = 0; i + 1 < pairs.size(); i += 2)
            add(pairs.at(i).toDouble(), pairs.at(i + 1).toDouble(), times.at(i / 2).toDouble());
    }
    // An empty object tells normalStrokes to drop the stroke.
    if (points == 0)
        return {};
    DrawStroke out;
    out.insert(k("tool"), tool);
    // Alpha is written only when the colour is not opaque, so opaque colours keep the short form.
    out.insert(k("colour"), colour.name(colour.alpha() < 255 ? QColor::HexArgb : QColor::HexRgb));
    out.insert(k("width"), roundTo(width, 100));
    out.insert(k("at"), roundTo(at, 1000));
    out.insert(k("p"), p);
    return out;
}

QList<DrawStroke> normalStrokes(const QList<DrawStroke>& strokes)
{
    QList<DrawStroke> out;
    for (const DrawStroke& s : strokes) {
        if (out.size() >= kMaxStrokes)
            break;
        DrawStroke n = normalStroke(s);
        if (!n.isEmpty())
            out.append(std::move(n));
    }
    return out;
}

} // namespace

Drawing Drawing::fromJson(const QJsonObject& o)
{
    Drawing d;
    QList<DrawStroke> strokes;
    for (const QJsonValue& v : o.value(k("strokes")).toArray())
        strokes.append(v.toObject());
    d.strokes = normalStrokes(strokes);
    d.asDrawn = boolean(o.value(k("asDrawn")), true);
    d.speed = clampedNumber(o.value(k("speed")), 1.0, 0.25, 8.0);
    d.fadeOut = clampedNumber(o.value(k("fadeOut")), 0.0, 0.0, 60.0);
    return d;
}

// Strokes are normalised again here, as they may have been set by other means than fromJson; the
// limits and rounding then hold for what is written too.
QJsonObject Drawing::toJson(const Drawing& d)
{
    QJsonObject o;
    QJsonArray strokes;
    for (const DrawStroke& s : normalStrokes(d.strokes))
        strokes.append(s);
    o.insert(k("strokes"), strokes);
    if (!d.asDrawn)
        o.insert(k("asDrawn"), false);
    if (differs(d.speed, 1.0))
        o.insert(k("speed"), d.speed);
    if (d.fadeOut > 0)
        o.insert(k("fadeOut"), d.fadeOut);
    return o;
}

MotionFxUse MotionFxUse::fromJson(const QJsonObject& o)
{
    MotionFxUse m;
    m.id = string(o.value(k("id")));
    m.seconds = clampedNumber(o.value(k("seconds")), 0, 0, 60);
    m.strength = clampedNumber(o.value(k("strength")), 100, 1, 500);
    // Negative values stand for no ease given: toJson writes only 0 and above, so any negative
    // ease reads back as -1.
    m.ease = integer(o.value(k("ease")), -1);
    m.base = o.value(k("base")).toObject();
    const QJsonArray props = o.value(k("props")).toArray();
    for (const QJsonValue& v : props) {
        const int id = integer(v, -1);
        // Ids outside the parameter table are dropped one by one; the motion effect itself stays.
        if (id >= 0 && id < ParamCount)
            m.props.append(id);
    }
    m.made3d = boolean(o.value(k("made3d")), false);
    return m;
}

QJsonObject MotionFxUse::toJson(const MotionFxUse& m)
{
    QJsonObject o;
    o.insert(k("id"), m.id);
    o.insert(k("base"), m.base);
    QJsonArray props;
    for (int32_t p : m.props)
        props.append(p);
    o.insert(k("props"), props);
    if (m.seconds > 0)
        o.insert(k("seconds"), m.seconds);
    if (differs(m.strength, 100))
        o.insert(k("strength"), m.strength);
    if (m.ease >= 0)
        o.insert(k("ease"), m.ease);
    if (m.made3d)
        o.insert(k("made3d"), true);
    return o;
}

// If dropped is not null, it goes up by one for each effect whose id is unknown. It is never set
// to 0 here, so the caller does that first, or lets it add up over several calls. Other skipped
// entries are not counted.
Animation readAnimation(const QJsonObject& o, int* dropped)
{
    Animation a;
    for (int id = 0; id < ParamCount; ++id) {
        const ParamInfo& info = paramInfo(id);
        // A parameter missing from the JSON keeps what a new Animation has. That Animation must
        // already hold ParamCount parameters, since they are reached by index.
        const QJsonObject po = o.value(k(info.key)).toObject();
        if (!po.isEmpty())
            readParam(po, info, a.params[id]);
    }

    a.lut = string(o.value(k("lut")));
    const QColor key = color(o.value(k("key")));
    // The presence of a valid colour is itself the switch; there is no separate entry for it. The
    // writer matches this by writing "key" only while keying is on.
    if (key.isValid()) {
        a.keyOn = true;
        a.keyColor = key;
    }
    a.keyMode = clampedInteger(o.value(k("keyMode")), 0, 0, 3);

    const QJsonArray curves = o.value(k("curves")).toArray();
    for (int i = 0; i < kCurvePoints && i < curves.size(); ++i) {
        const QJsonArray c = curves.at(i).toArray();
        if (c.size() < 2)
            continue;
        // A curve is a flat run of x, y numbers: 0, 0, 0.5, 0.7, 1 gives the points (0, 0) and
        // (0.5, 0.7), and the odd last number is ignored.
        for (qsizetype j = 0; 2 * j + 1 < c.size(); ++j)
            a.curves[i].append(QPointF(std::clamp(number(c.at(2 * j), 0), 0.0, 1.0),
                                       std::clamp(number(c.at(2 * j + 1), 0), 0.0, 1.0)));
    }

    a.secondary = boolean(o.value(k("secondary")), false);
    a.secondaryMatte = boolean(o.value(k("secondaryMatte")), false);
    a.inputSpace = clampedInteger(o.value(k("inputSpace")), 0, 0, 5);
    a.is3d = boolean(o.value(k("3d")), false);
    a.blend = clampedInteger(o.value(k("blend")), 0, 0, 12);
    a.matte = clampedInteger(o.value(k("matte")), 0, 0, 4);

    const QJsonArray masks = o.value(k("masks")).toArray();
    for (const QJsonValue& v : masks) {
        Mask m = readMask(v.toObject());
        if (!m.shapes.isEmpty())
            a.masks.append(m);
    }

    const QJsonObject flex = o.value(k("flex")).toObject();
    if (!flex.isEmpty())
        readFlex(flex, a.flex);

    const QJsonObject text = o.value(k("text")).toObject();
    if (!text.isEmpty()) {
        a.text = string(text.value(k("t")));
        a.font = string(text.value(k("font")));
        a.bold = boolean(text.value(k("b")), true);
        a.italic = boolean(text.value(k("i")), false);
        a.style = std::max(0, integer(text.value(k("style")), 0));
        a.design = text.value(k("design")).toObject();
    }

    a.particles = std::max(0, integer(o.value(k("particles")), 0));
    a.overlay = std::max(0, integer(o.value(k("overlay")), 0));
    // The entry is looked for first so that a missing one leaves the colour of the new Animation
    // alone.
    if (o.contains(k("overlayColor")))
        a.overlayColor = color(o.value(k("overlayColor")));
    if (o.contains(k("overlayColor2")))
        a.overlayColor2 = color(o.value(k("overlayColor2")));
    if (o.contains(k("drawing")))
        a.drawing = Drawing::fromJson(o.value(k("drawing")).toObject());
    // These three objects are carried through as they are, with no check of what is in them.
    a.designCode = o.value(k("jvcode")).toObject();
    a.scene = o.value(k("jvscene")).toObject();
    a.nodes = o.value(k("nodes")).toObject();

    const QJsonArray motion = o.value(k("motionFx")).toArray();
    for (const QJsonValue& v : motion) {
        MotionFxUse m = MotionFxUse::fromJson(v.toObject());
        if (!m.id.isEmpty())
            a.motionFx.append(m);
    }

    a.sound = readAudioFxSettings(o.value(k("sound")).toObject());
    a.soundLook = string(o.value(k("soundLook")));
    a.pitch = clampedInteger(o.value(k("pitch")), 0, -1200, 1200);
    a.pitchCorrect = clampedInteger(o.value(k("pitchCorrect")), 0, 0, 100);
    a.keepPitch = boolean(o.value(k("keepPitch")), false);
    a.curvedPath = boolean(o.value(k("curvedPath")), false);
    a.motionBlur = clampedInteger(o.value(k("motionBlur")), 0, 0, 720);
    a.blurSamples = clampedInteger(o.value(k("blurSamples")), 8, 2, 32);

    const QJsonArray tools = o.value(k("tools")).toArray();
    for (const QJsonValue& v : tools) {
        const QJsonObject to = v.toObject();
        FxTool t;
        t.id = string(to.value(k("id")));
        if (t.id.isEmpty())
            continue;
        const QJsonArray values = to.value(k("v")).toArray();
        // Values past the sixth are ignored, and those the JSON lacks stay as a new FxTool has
        // them.
        for (int i = 0; i < kToolValues && i < values.size(); ++i)
            t.v[size_t(i)] = number(values.at(i), 0);
        t.file = string(to.value(k("file")));
        t.on = boolean(to.value(k("on")), true);
        a.tools.append(t);
    }

    const QJsonArray effects = o.value(k("effects")).toArray();
    for (const QJsonValue& v : effects) {
        const QJsonObject eo = v.toObject();
        const int index = videoEffectIndex(string(eo.value(k("id"))));
        if (index < 0) {
            if (dropped)
                ++*dropped;
            continue;
        }
        // Starting from the defaults gives the effect its full lists of texts and parameters.
        // Their sizes bound the loops below, so shorter JSON lists leave the rest at default and
        // longer ones are cut.
        FxEffect fx = defaultFxEffect(index);
        fx.on = boolean(eo.value(k("on")), true);
        const QJsonArray texts = eo.value(k("texts")).toArray();
        for (qsizetype i = 0; i < fx.texts.size() && i < texts.size(); ++i)
            fx.texts[i] = string(texts.at(i)).left(kMaxEffectText);
        const QJsonArray params = eo.value(k("p")).toArray();
        // Parameters are matched by place, not by name, so the order within an effect is part of
        // the format.
        for (qsizetype i = 0; i < fx.params.size() && i < params.size(); ++i)
            readParam(params.at(i).toObject(), effectParamInfo(effectParamId(0, index, int(i))), fx.params[i]);
        a.effects.append(fx);
    }
    return a;
}

QJsonObject writeAnimation(const Animation& a)
{
    QJsonObject o;
    for (int id = 0; id < ParamCount && id < a.params.size(); ++id) {
        const Param& p = a.params.at(id);
        const ParamInfo& info = paramInfo(id);
        // Keys force the entry out even when the resting value is the default; a loop setting
        // alone does not.
        if (!p.keys.isEmpty() || differs(p.value, info.defaultValue))
            o.insert(k(info.key), writeParam(p));
    }

    if (!a.lut.isEmpty())
        o.insert(k("lut"), a.lut);
    if (a.keyOn)
        o.insert(k("key"), colorText(a.keyColor));
    if (a.keyMode != 0)
        o.insert(k("keyMode"), a.keyMode);

    // One curve with points is enough to write them all. Empty ones go out as empty arrays,
    // because the reader assigns curves by place and would otherwise shift the later ones.
    if (std::any_of(a.curves.cbegin(), a.curves.cend(), [](const QList<QPointF>& c) { return !c.isEmpty(); })) {
        QJsonArray curves;
        for (const QList<QPointF>& c : a.curves) {
            QJsonArray flat;
            for (const QPointF& p : c) {
                flat.append(round4(p.x()));
                flat.append(round4(p.y()));
            }
            curves.append(flat);
        }
        o.insert(k("curves"), curves);
    }

    if (a.secondary)
        o.insert(k("secondary"), true);
    if (a.secondaryMatte)
        o.insert(k("secondaryMatte"), true);
    if (a.inputSpace != 0)
        o.insert(k("inputSpace"), a.inputSpace);
    if (a.is3d)
        o.insert(k("3d"), true);
    if (a.blend != 0)
        o.insert(k("blend"), a.blend);
    if (a.matte != 0)
        o.insert(k("matte"), a.matte);

    if (!a.masks.isEmpty()) {
        QJsonArray masks;
        for (const Mask& m : a.masks)
            masks.append(writeMask(m));
        o.insert(k("masks"), masks);
    }

    // A warp that is switched off is still written while it has shapes, so switching it off does
    // not lose the lattice.
    if (a.flex.on || !a.flex.lattice.shapes.isEmpty())
        o.insert(k("flex"), writeFlex(a.flex));

    // The font, bold, italic and style settings travel only with a text or a design; without
    // either they are not written.
    if (!a.text.isEmpty() || !a.design.isEmpty()) {
        QJsonObject t;
        t.insert(k("t"), a.text);
        t.insert(k("font"), a.font);
        t.insert(k("b"), a.bold);
        t.insert(k("i"), a.italic);
        t.insert(k("style"), a.style);
        if (!a.design.isEmpty())
            t.insert(k("design"), a.design);
        o.insert(k("text"), t);
    }

    if (a.particles != 0)
        o.insert(k("particles"), a.particles);
    if (a.overlay != 0)
        o.insert(k("overlay"), a.overlay);
    if (a.overlayColor.isValid())
        o.insert(k("overlayColor"), colorText(a.overlayColor));
    if (a.overlayColor2.isValid())
        o.insert(k("overlayColor2"), colorText(a.overlayColor2));
    // The speed and fade settings live in the same object, so they are written only when there are
    // strokes.
    if (!a.drawing.strokes.isEmpty())
        o.insert(k("drawing"), Drawing::toJson(a.drawing));
    if (!a.designCode.isEmpty())
        o.insert(k("jvcode"), a.designCode);
    if (!a.scene.isEmpty())
        o.insert(k("jvscene"), a.scene);
    if (!a.nodes.isEmpty())
        o.insert(k("nodes"), a.nodes);

    if (!a.motionFx.isEmpty()) {
        QJsonArray motion;
        for (const MotionFxUse& m : a.motionFx)
            motion.append(MotionFxUse::toJson(m));
        o.insert(k("motionFx"), motion);
    }

    // Switched-off settings are kept, as a track's and a bus's are.
    if (a.sound != AudioFxSettings()) {
        o.insert(k("sound"), writeKeptAudioFxSettings(a.sound));
        // The look's name goes out only beside sound settings that differ from the defaults.
        if (!a.soundLook.isEmpty())
            o.insert(k("soundLook"), a.soundLook);
    }

    if (a.pitch != 0)
        o.insert(k("pitch"), a.pitch);
    if (a.pitchCorrect != 0)
        o.insert(k("pitchCorrect"), a.pitchCorrect);
    if (a.keepPitch)
        o.insert(k("keepPitch"), true);
    if (a.curvedPath)
        o.insert(k("curvedPath"), true);
    // The sample count is written only with motion blur on. At motion blur 0 a count of 16 is left
    // out, and reading gives 8.
    if (a.motionBlur > 0) {
        o.insert(k("motionBlur"), a.motionBlur);
        o.insert(k("blurSamples"), a.blurSamples);
    }

    if (!a.tools.isEmpty()) {
        QJsonArray tools;
        for (const FxTool& t : a.tools) {
            QJsonObject to;
            to.insert(k("id"), t.id);
            to.insert(k("v"), roundedValues(t.v.data(), kToolValues));
            if (!t.file.isEmpty())
                to.insert(k("file"), t.file);
            // Only the off state is written, since the reader takes a missing "on" as true.
            if (!t.on)
                to.insert(k("on"), false);
            tools.append(to);
        }
        o.insert(k("tools"), tools);
    }

    if (!a.effects.isEmpty()) {
        QJsonArray effects;
        for (const FxEffect& fx : a.effects) {
            QJsonObject eo;
            eo.insert(k("id"), fx.id);
            QJsonArray params;
            // All parameters are written, defaults too, to keep each one at the place the reader
            // expects.
            for (const Param& p : fx.params)
                params.append(writeParam(p));
            eo.insert(k("p"), params);
            if (!fx.on)
                eo.insert(k("on"), false);
            if (!fx.texts.isEmpty())
                eo.insert(k("texts"), QJsonArray::fromStringList(fx.texts));
            effects.append(eo);
        }
        o.insert(k("effects"), effects);
    }
    return o;
}

} // namespace editor
