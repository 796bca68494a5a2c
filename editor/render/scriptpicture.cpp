/*
 * Offers scripts a set of drawing calls that all work on one borrowed frame picture. beginFrame
 * sets the target and remembers its pixels as the original, the calls then change the target in
 * place, and endFrame lets go of it; outside that pair the drawing calls do nothing. Shapes and
 * text become paths that end in paintShape, clips end in clipToPath, and whole pictures go through
 * drawPicture. Options arrive as a map, and helpers turn missing or unusable values into defaults
 * and bound the numbers before they reach the painter.
 */
#include "editor/render/scriptpicture.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGradient>
#include <QRegion>
#include <QTransform>

#include <cmath>

namespace editor {

namespace {

// Scripts are outside input: every number that reaches the painter is kept
// inside a range the painter and the blur handle without overflow or stalls.
constexpr double kCoordLimit = 100000.0;
constexpr double kSizeLimit = 20000.0;
constexpr double kMaxFontPixels = 4000.0;
constexpr double kMaxScale = 1000.0;
// blurPicture doubles its radius, which is why glow and feather are capped at half of this: 250
// becomes 500.
constexpr double kMaxBlurParameter = 500.0;
constexpr int kMaxStored = 8;
// A native call cannot be interrupted by the watchdog, so what one call may be
// asked to draw is bounded too.
constexpr qsizetype kMaxTextLength = 4096;
// Counts single numbers, not points: 200000 allow 100000 points in a polygon or 50000 rectangles
// in clipRects.
constexpr qsizetype kMaxListLength = 200000;
constexpr double kPi = 3.14159265358979;

// Has to run before std::clamp, which returns NaN unchanged.
double finiteOr(double v, double fallback)
{
    return std::isfinite(v) ? v : fallback;
}

double coord(double v)
{
    return std::clamp(finiteOr(v, 0.0), -kCoordLimit, kCoordLimit);
}

double sizeValue(double v)
{
    return std::clamp(finiteOr(v, 0.0), -kSizeLimit, kSizeLimit);
}

// Missing, null, non-numeric and non-finite values all give the fallback. A numeric string
// converts, so "12" gives 12 while "wide" gives the fallback.
double number(const QVariantMap &o, const QString &key, double fallback)
{
    const auto it = o.constFind(key);
    if (it == o.constEnd() || !it->isValid() || it->isNull())
        return fallback;
    bool ok = false;
    const double v = it->toDouble(&ok);
    return ok && std::isfinite(v) ? v : fallback;
}

// Returns false and leaves out untouched when the option is absent or is not a valid colour, so
// callers can treat a bad colour like one that was not given.
bool color(const QVariantMap &o, const QString &key, QColor *out)
{
    const auto it = o.constFind(key);
    if (it == o.constEnd() || !it->isValid() || it->isNull())
        return false;
    const QColor c = QColor::fromString(it->toString());
    if (!c.isValid())
        return false;
    *out = c;
    return true;
}

// The fallback covers a missing key alone; a key that is present but null reads as false.
bool flag(const QVariantMap &o, const QString &key, bool fallback)
{
    const auto it = o.constFind(key);
    return it == o.constEnd() ? fallback : it->toBool();
}

QString textOption(const QVariantMap &o, const QString &key, const QString &fallback = QString())
{
    const auto it = o.constFind(key);
    return it == o.constEnd() ? fallback : it->toString();
}

double opacityOf(const QVariantMap &o)
{
    return std::clamp(number(o, QStringLiteral("opacity"), 1.0), 0.0, 1.0);
}

// An unknown or missing mode draws normally. "mask" keeps the target where the new drawing is
// opaque, and "cut" removes it there.
QPainter::CompositionMode blendModeOf(const QVariantMap &o)
{
    static const QHash<QString, QPainter::CompositionMode> modes = {
        {QStringLiteral("add"), QPainter::CompositionMode_Plus},
        {QStringLiteral("screen"), QPainter::CompositionMode_Screen},
        {QStringLiteral("multiply"), QPainter::CompositionMode_Multiply},
        {QStringLiteral("overlay"), QPainter::CompositionMode_Overlay},
        {QStringLiteral("soft"), QPainter::CompositionMode_SoftLight},
        {QStringLiteral("darken"), QPainter::CompositionMode_Darken},
        {QStringLiteral("lighten"), QPainter::CompositionMode_Lighten},
        {QStringLiteral("difference"), QPainter::CompositionMode_Difference},
        {QStringLiteral("mask"), QPainter::CompositionMode_DestinationIn},
        {QStringLiteral("cut"), QPainter::CompositionMode_DestinationOut},
    };
    return modes.value(textOption(o, QStringLiteral("mode")), QPainter::CompositionMode_SourceOver);
}

QFont fontOf(const QVariantMap &o)
{
    QFont font(textOption(o, QStringLiteral("font"), QStringLiteral("Bahnschrift")));
    const double size = std::clamp(number(o, QStringLiteral("size"), 48.0), 1.0, kMaxFontPixels);
    font.setPixelSize(std::max(1, int(std::lround(size))));
    font.setWeight(flag(o, QStringLiteral("bold"), true) ? QFont::Bold : QFont::Normal);
    font.setItalic(flag(o, QStringLiteral("italic"), false));
    font.setLetterSpacing(QFont::AbsoluteSpacing,
                          std::clamp(number(o, QStringLiteral("spacing"), 0.0), -kSizeLimit, kSizeLimit));
    return font;
}

// Reads a flat list x, y, x, y and so on. A single number left at the end is dropped, so 0, 0,
// 100, 50, 7 gives two points; an entry that is not a number counts as 0.
QPolygonF pointsOf(const QVariantList &pts)
{
    QPolygonF polygon;
    const qsizetype n = std::min(pts.size(), kMaxListLength);
    polygon.reserve(n / 2);
    for (qsizetype i = 0; i + 1 < n; i += 2)
        polygon.append(QPointF(coord(pts.at(i).toDouble()), coord(pts.at(i + 1).toDouble())));
    return polygon;
}

QPainterPath roundedRect(double x, double y, double w, double h, const QVariantMap &o)
{
    QPainterPath path;
    const QRectF r(coord(x), coord(y), sizeValue(w), sizeValue(h));
    const double radius = std::min(number(o, QStringLiteral("radius"), 0.0), kSizeLimit);
    if (radius > 0)
        path.addRoundedRect(r, radius, radius);
    else
        path.addRect(r);
    return path;
}

// Blurs in place through the effect runner. Without a runner, without the effect or with a radius
// below 0.5 the picture stays sharp; the negated comparison also turns away NaN.
void blurPicture(const ScriptEffectRunner &run, QImage &picture, double radius)
{
    const int index = videoEffectIndex(QStringLiteral("gaussianBlur"));
    if (!run || index < 0 || !(radius >= 0.5))
        return;
    FxEffect fx = defaultFxEffect(index);
    if (fx.params.isEmpty())
        return;
    // The effect's first parameter takes twice the radius, so radius 10 is passed as 20.
    fx.params[0].value = std::min(2.0 * radius, kMaxBlurParameter);
    run(picture, fx, 0.0, 0.0, 1.0, 1);
}

void ensurePremultiplied(QImage &picture)
{
    if (picture.format() != QImage::Format_ARGB32_Premultiplied)
        picture = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

ScriptPicture::ScriptPicture(QObject *parent)
    : QObject(parent)
{
}

// The runner serves effect() and also the blur behind glow and feather. While it is unset, glows
// are drawn unblurred and clip edges stay hard.
void ScriptPicture::setEffectRunner(ScriptEffectRunner runner)
{
    m_effectRunner = std::move(runner);
}

ScriptPicture::~ScriptPicture() = default;

// The picture is borrowed: it must not be null and has to stay alive until endFrame. Copying it is
// cheap, as QImage shares pixels until the first change. Stored pictures are cleared so that none
// carries over into the next frame.
void ScriptPicture::beginFrame(QImage *picture, double secondsNow, double scale, int seedNow)
{
    target = picture;
    originalPicture = *picture;
    seconds = secondsNow;
    unitScale = scale;
    seed = seedNow;
    m_stored.clear();
}

// Dropping the copies releases their pixels, and the null target turns later drawing calls into
// no-ops.
void ScriptPicture::endFrame()
{
    target = nullptr;
    originalPicture = QImage();
    m_stored = QHash<QString, QImage>();
}

// Draws a picture scaled, skewed and rotated about the target's centre, shifted by ox and oy. x
// and y are offsets from its resting place, so with no options the picture lands where it was.
void ScriptPicture::drawPicture(const QImage &source, const QVariantMap &o, bool replace)
{
    if (!target || source.isNull())
        return;
    const double scale = number(o, QStringLiteral("scale"), 1.0);
    // The product is clamped, not the factors, so two large scales cannot exceed the limit
    // together. A negative value mirrors the picture.
    const double sx = std::clamp(scale * number(o, QStringLiteral("scaleX"), 1.0), -kMaxScale, kMaxScale);
    const double sy = std::clamp(number(o, QStringLiteral("scaleY"), 1.0) * scale, -kMaxScale, kMaxScale);
    const double a = opacityOf(o);
    // Clearing comes before the early return below, so a transform with opacity 0 or scale 0
    // leaves an empty frame instead of the old one.
    if (replace)
        target->fill(Qt::transparent);
    if (a <= 0 || std::abs(sx) < 0.0001 || std::abs(sy) < 0.0001)
        return;

    QPainter p(target);
    p.setRenderHints(QPainter::SmoothPixmapTransform | QPainter::Antialiasing);
    p.setOpacity(a);
    p.setCompositionMode(replace ? QPainter::CompositionMode_SourceOver : blendModeOf(o));
    const double w2 = target->width() / 2.0;
    const double h2 = target->height() / 2.0;
    const double ox = coord(number(o, QStringLiteral("ox"), 0));
    const double oy = coord(number(o, QStringLiteral("oy"), 0));
    // 360000 is a whole number of turns, so the remainder keeps the angle the same while its size
    // stays bounded.
    const double rotate = std::fmod(number(o, QStringLiteral("rotate"), 0), 360000.0);
    // Stops short of 90 degrees, where the tangent used for the shear grows without limit.
    const double skew = std::clamp(number(o, QStringLiteral("skewX"), 0), -89.0, 89.0);
    // Steps apply to the picture in reverse of their order here: pivot to the origin, scale, skew,
    // rotate, then move into place. In a target 1920 wide, x 100 takes the centre from 960 to
    // 1060.
    p.translate(coord(number(o, QStringLiteral("x"), 0)) + w2 + ox, coord(number(o, QStringLiteral("y"), 0)) + h2 + oy);
    p.rotate(rotate);
    if (skew != 0)
        p.shear(std::tan(skew * kPi / 180.0), 0);
    p.scale(sx, sy);
    p.translate(-w2 - ox, -h2 - oy);

    QColor only;
    if (color(o, QStringLiteral("only"), &only)) {
        QImage tinted = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QPainter t(&tinted);
        // Multiply also paints the tint where the source is transparent. The DestinationIn pass
        // with the source then cuts the result back to the source's own alpha.
        t.setCompositionMode(QPainter::CompositionMode_Multiply);
        t.fillRect(tinted.rect(), only);
        t.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        t.drawImage(0, 0, source);
        t.end();
        p.drawImage(0, 0, tinted);
    } else {
        p.drawImage(0, 0, source);
    }
}

// A missing or unknown name falls back to the original picture. The reference points into this
// object, so use it before the stored pictures change.
const QImage &ScriptPicture::sourcePicture(const QVariantMap &o) const
{
    const QString from = textOption(o, QStringLiteral("from"));
    if (!from.isEmpty()) {
        const auto it = m_stored.constFind(from);
        if (it != m_stored.constEnd())
            return *it;
    }
    return originalPicture;
}

void ScriptPicture::transform(const QVariantMap &o)
{
    if (!target)
        return;
    // Holds the old pixels while drawPicture clears the target; the clearing makes the target
    // detach from this shared copy.
    const QImage copy = *target;
    drawPicture(copy, o, true);
}

// Cuts a polygon out of the source picture and draws it moved, turned or scaled about the centre
// of its bounding box, shifted by ox and oy. The target is not cleared first, so whatever lies at
// the old place stays visible.
void ScriptPicture::piece(const QVariantList &pts, const QVariantMap &o)
{
    const QPolygonF polygon = pointsOf(pts);
    if (!target || polygon.size() < 3)
        return;
    const double scale = number(o, QStringLiteral("scale"), 1.0);
    const double sx = std::clamp(scale * number(o, QStringLiteral("scaleX"), 1.0), -kMaxScale, kMaxScale);
    const double sy = std::clamp(number(o, QStringLiteral("scaleY"), 1.0) * scale, -kMaxScale, kMaxScale);
    const double a = opacityOf(o);
    if (a <= 0 || std::abs(sx) < 0.0001 || std::abs(sy) < 0.0001)
        return;
    QPainterPath path;
    path.addPolygon(polygon);
    path.closeSubpath();
    const QPointF c = path.boundingRect().center();
    const double ox = coord(number(o, QStringLiteral("ox"), 0));
    const double oy = coord(number(o, QStringLiteral("oy"), 0));

    QPainter p(target);
    p.setRenderHints(QPainter::SmoothPixmapTransform | QPainter::Antialiasing);
    p.setOpacity(a);
    p.setCompositionMode(blendModeOf(o));
    p.translate(ox + c.x() + coord(number(o, QStringLiteral("x"), 0)), oy + c.y() + coord(number(o, QStringLiteral("y"), 0)));
    p.rotate(std::fmod(number(o, QStringLiteral("rotate"), 0), 360000.0));
    p.scale(sx, sy);
    p.translate(-(ox + c.x()), -(oy + c.y()));
    // Set after the transform, so the clip moves with the picture and the polygon's points refer
    // to positions in the source.
    p.setClipPath(path, Qt::ReplaceClip);
    p.drawImage(0, 0, sourcePicture(o));
    QColor shade;
    if (color(o, QStringLiteral("shade"), &shade))
        p.fillPath(path, shade);
}

// Makes the current state the new original, which original() and, without a stored name, piece()
// and quad() draw from.
void ScriptPicture::keep()
{
    if (target)
        originalPicture = *target;
}

// Maps the four corners in from onto the four in to, such as a flat rectangle onto a tilted one.
// Nothing is drawn if either list does not give exactly four points or if no such mapping exists.
void ScriptPicture::quad(const QVariantList &from, const QVariantList &to, const QVariantMap &o)
{
    const QPolygonF a = pointsOf(from);
    const QPolygonF b = pointsOf(to);
    if (!target || a.size() != 4 || b.size() != 4)
        return;
    const double alpha = opacityOf(o);
    if (alpha <= 0)
        return;
    QTransform t;
    if (!QTransform::quadToQuad(a, b, t))
        return;
    QPainterPath path;
    path.addPolygon(a);
    path.closeSubpath();
    QPainter p(target);
    p.setRenderHints(QPainter::SmoothPixmapTransform | QPainter::Antialiasing);
    p.setOpacity(alpha);
    p.setCompositionMode(blendModeOf(o));
    p.setWorldTransform(t);
    p.setClipPath(path);
    p.drawImage(0, 0, sourcePicture(o));
    QColor shade;
    if (color(o, QStringLiteral("shade"), &shade))
        p.fillPath(path, shade);
}

void ScriptPicture::store(const QString &name)
{
    if (!target)
        return;
    // With eight pictures stored a new name is ignored, but an existing name can still be
    // overwritten.
    if (!m_stored.contains(name) && m_stored.size() >= kMaxStored)
        return;
    m_stored.insert(name, *target);
}

// An unknown name draws nothing here, unlike the "from" option, which falls back to the original.
void ScriptPicture::stored(const QString &name, const QVariantMap &o)
{
    const auto it = m_stored.constFind(name);
    if (it != m_stored.constEnd()) {
        const QImage picture = *it;
        drawPicture(picture, o, false);
    }
}

void ScriptPicture::original(const QVariantMap &o)
{
    const QImage picture = originalPicture;
    drawPicture(picture, o, false);
}

// Applies a catalogue effect to the target in place. Values go to the parameters by position:
// missing ones keep their defaults, surplus ones are ignored, and an id that begins with "js:" is
// turned away.
void ScriptPicture::effect(const QString &id, const QVariantList &values)
{
    const ScriptEffectRunner &run = m_effectRunner;
    if (!target || !run || id.startsWith(QLatin1String("js:")))
        return;
    const int index = videoEffectIndex(id);
    if (index < 0)
        return;
    FxEffect fx = defaultFxEffect(index);
    const QList<VideoEffectDef> catalogue = videoEffectCatalogue();
    const QList<VideoEffectParamDef> defs = catalogue.value(index).params;
    for (qsizetype j = 0; j < values.size() && j < fx.params.size(); ++j) {
        double v = finiteOr(values.at(j).toDouble(), fx.params.at(j).value);
        // The limits are sorted first because std::clamp needs its lower bound not to exceed the
        // upper one.
        if (j < defs.size())
            v = std::clamp(v, std::min(defs.at(j).minimum, defs.at(j).maximum),
                           std::max(defs.at(j).minimum, defs.at(j).maximum));
        fx.params[j].value = v;
    }
    run(*target, fx, 0.0, seconds, unitScale, seed);
    // Brings the target back to premultiplied format whatever format the effect left it in.
    ensurePremultiplied(*target);
}

void ScriptPicture::fill(const QString &c, const QVariantMap &o)
{
    if (!target)
        return;
    QColor colorValue = QColor::fromString(c);
    // An empty or unreadable colour fills with black instead of leaving the target as it was.
    if (c.isEmpty() || !colorValue.isValid())
        colorValue = Qt::black;
    QPainter p(target);
    p.setCompositionMode(blendModeOf(o));
    p.setOpacity(opacityOf(o));
    p.fillRect(target->rect(), colorValue);
}

void ScriptPicture::clear()
{
    if (target)
        target->fill(Qt::transparent);
}

// Multiplies the target's existing alpha. 0.5 becomes 128 of 255; a value that is not finite
// counts as 1 and changes nothing. The colour of the fill has no influence in this mode, just its
// alpha.
void ScriptPicture::opacity(double a)
{
    if (!target)
        return;
    const int alpha = std::clamp(int(std::lround(finiteOr(a, 1.0) * 255.0)), 0, 255);
    if (alpha == 255)
        return;
    QPainter p(target);
    p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    p.fillRect(target->rect(), QColor(0, 0, 0, alpha));
}

namespace {

// With under, the stroke is drawn first at double width and an opaque fill covers its inner half:
// width 4 strokes 8 and leaves 4 visible outside. Otherwise the stroke lies on top, centred on the
// edge.
void drawShapeLayer(QPainter &p, const QPainterPath &path, const QColor *fill, const QColor *stroke, double width,
                    bool under)
{
    p.setRenderHint(QPainter::Antialiasing, true);
    auto strokeAt = [&](double w) {
        p.strokePath(path, QPen(*stroke, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    };
    if (under && stroke)
        strokeAt(2 * width);
    if (fill)
        p.fillPath(path, *fill);
    if (!under && stroke)
        strokeAt(width);
}

} // namespace

// Common end of the shape and text calls. A path with neither a valid fill nor a valid stroke
// draws nothing.
void ScriptPicture::paintShape(const QPainterPath &path, const QVariantMap &o)
{
    if (!target)
        return;
    QColor fillColor, strokeColor;
    const bool hasFill = color(o, QStringLiteral("fill"), &fillColor);
    const bool hasStroke = color(o, QStringLiteral("stroke"), &strokeColor);
    if (!hasFill && !hasStroke)
        return;
    double width = std::min(number(o, QStringLiteral("width"), 2.0), kSizeLimit);
    if (!(width > 0.1))
        width = 0.1;
    const double glow = std::min(number(o, QStringLiteral("glow"), 0.0), kMaxBlurParameter / 2);
    const bool under = flag(o, QStringLiteral("under"), false);
    const QColor *f = hasFill ? &fillColor : nullptr;
    const QColor *s = hasStroke ? &strokeColor : nullptr;

    QPainter p(target);
    p.setOpacity(opacityOf(o));
    p.setCompositionMode(blendModeOf(o));
    if (glow > 0.5) {
        // The layer only needs the shape and the reach of its blur, not the whole frame.
        const double reach = 2 * width + 4 * glow + 2;
        const QRect area = path.controlPointRect().adjusted(-reach, -reach, reach, reach).toAlignedRect() & target->rect();
        if (area.isEmpty())
            return;
        QImage layer(area.size(), QImage::Format_ARGB32_Premultiplied);
        layer.fill(Qt::transparent);
        {
            QPainter l(&layer);
            // Shifts the path from frame coordinates into the smaller layer; drawing the layer at
            // area.topLeft() undoes the shift.
            l.translate(-area.topLeft());
            drawShapeLayer(l, path, f, s, width, under);
        }
        QImage blurred = layer;
        blurPicture(m_effectRunner, blurred, glow);
        // The blurred copy goes down first so that the sharp shape lies on top of its own glow.
        p.drawImage(area.topLeft(), blurred);
        if (!flag(o, QStringLiteral("glowOnly"), false))
            p.drawImage(area.topLeft(), layer);
    } else {
        drawShapeLayer(p, path, f, s, width, under);
    }
}

void ScriptPicture::rect(double x, double y, double w, double h, const QVariantMap &o)
{
    paintShape(roundedRect(x, y, w, h, o), o);
}

void ScriptPicture::ellipse(double x, double y, double w, double h, const QVariantMap &o)
{
    QPainterPath path;
    path.addEllipse(QRectF(coord(x), coord(y), sizeValue(w), sizeValue(h)));
    paintShape(path, o);
}

// A line has no area to fill, so a fill colour serves as the stroke when none is given, and white
// when both are missing. The fill is then removed so that paintShape does not use it.
void ScriptPicture::line(double x1, double y1, double x2, double y2, const QVariantMap &o)
{
    QPainterPath path(QPointF(coord(x1), coord(y1)));
    path.lineTo(coord(x2), coord(y2));
    QVariantMap options = o;
    if (!options.contains(QStringLiteral("stroke")))
        options.insert(QStringLiteral("stroke"), options.value(QStringLiteral("fill"), QStringLiteral("#ffffffff")));
    options.remove(QStringLiteral("fill"));
    paintShape(path, options);
}

void ScriptPicture::poly(const QVariantList &pts, const QVariantMap &o)
{
    const QPolygonF polygon = pointsOf(pts);
    if (polygon.size() < 2)
        return;
    QPainterPath path;
    path.addPolygon(polygon);
    if (flag(o, QStringLiteral("close"), true))
        path.closeSubpath();
    paintShape(path, o);
}

void ScriptPicture::arc(double x, double y, double r, double from, double span, const QVariantMap &o)
{
    const double radius = sizeValue(r);
    const QRectF box(coord(x) - radius, coord(y) - radius, 2 * radius, 2 * radius);
    // Qt counts angles counter-clockwise, so both signs are flipped to make positive angles run
    // clockwise. From 0 with span 90 the arc goes from the right-hand side down to the bottom.
    const double start = -std::fmod(finiteOr(from, 0), 360.0);
    const double sweep = -std::clamp(finiteOr(span, 0), -3600.0, 3600.0);
    QPainterPath path;
    if (flag(o, QStringLiteral("pie"), false)) {
        path.moveTo(box.center());
        path.arcTo(box, start, sweep);
        path.closeSubpath();
    } else {
        // Moves to the arc's start first; without this arcTo would add a line from the path's
        // origin.
        path.arcMoveTo(box, start);
        path.arcTo(box, start, sweep);
    }
    paintShape(path, o);
}

// Measures the drawn outlines, the same box text() aligns by, so spaces at the ends add nothing.
// It needs no target.
double ScriptPicture::measure(const QString &s, const QVariantMap &o)
{
    QPainterPath path;
    path.addText(0, 0, fontOf(o), s.left(kMaxTextLength));
    return path.boundingRect().width();
}

void ScriptPicture::text(const QString &s, double x, double y, const QVariantMap &o)
{
    if (!target || s.isEmpty())
        return;
    const QFont font = fontOf(o);
    const double px = font.pixelSize();
    QPainterPath path;
    path.addText(0, 0, font, s.left(kMaxTextLength));
    const QRectF b = path.boundingRect();
    const QString align = textOption(o, QStringLiteral("align"), QStringLiteral("center"));
    // Alignment uses the outline's box. With left 3, right 103 and x 500, left alignment shifts by
    // 497, right by 397 and centre by 447. Vertically, y is the middle of that box, not the
    // baseline.
    double dx;
    if (align == QLatin1String("left"))
        dx = coord(x) - b.left();
    else if (align == QLatin1String("right"))
        dx = coord(x) - b.right();
    else
        dx = coord(x) - b.center().x();
    path.translate(dx, coord(y) - b.center().y());

    QVariantMap options = o;
    if (!options.contains(QStringLiteral("fill")))
        options.insert(QStringLiteral("fill"), QStringLiteral("#ffffffff"));
    if (options.contains(QStringLiteral("shadow"))) {
        const QPainterPath shadow = path.translated(coord(number(o, QStringLiteral("shadowX"), 0.05 * px)),
                                                    coord(number(o, QStringLiteral("shadowY"), 0.07 * px)));
        QVariantMap so;
        so.insert(QStringLiteral("fill"), o.value(QStringLiteral("shadow")));
        so.insert(QStringLiteral("glow"), number(o, QStringLiteral("shadowBlur"), 0.08 * px));
        // Leaves out the sharp copy, so just the blur shows. If shadowBlur is 0.5 or less there is
        // no glow pass and the shadow is drawn sharp. It is painted before the text and so lies
        // behind it.
        so.insert(QStringLiteral("glowOnly"), true);
        paintShape(shadow, so);
    }
    if (options.contains(QStringLiteral("outline"))) {
        options.insert(QStringLiteral("stroke"), o.value(QStringLiteral("outline")));
        // The default grows with the font: 48 pixels give about 3.4. Drawn under the fill, the
        // outline widens the letters outwards and does not eat into them.
        options.insert(QStringLiteral("width"), number(o, QStringLiteral("outlineWidth"), std::max(1.0, px / 14.0)));
        options.insert(QStringLiteral("under"), true);
    }
    paintShape(path, options);
}

void ScriptPicture::fillGradient(QGradient &gradient, const QVariantList &stops, const QVariantMap &o)
{
    if (!target)
        return;
    auto addStop = [&](const QVariant &position, const QVariant &colorText) {
        QColor c = QColor::fromString(colorText.toString());
        if (!c.isValid())
            c = Qt::transparent;
        gradient.setColorAt(std::clamp(finiteOr(position.toDouble(), 0.0), 0.0, 1.0), c);
    };
    const qsizetype count = std::min(stops.size(), kMaxListLength);
    // The first entry decides how the list is read: as pairs such as [0, "red"], [1, "blue"], or
    // flat as 0, "red", 1, "blue". The count is checked first because first() needs a list that is
    // not empty.
    if (count > 0 && stops.first().typeId() == QMetaType::QVariantList) {
        for (qsizetype i = 0; i < count; ++i) {
            const QVariantList stop = stops.at(i).toList();
            if (stop.size() >= 2)
                addStop(stop.at(0), stop.at(1));
        }
    } else {
        for (qsizetype i = 0; i + 1 < count; i += 2)
            addStop(stops.at(i), stops.at(i + 1));
    }
    gradient.setSpread(QGradient::PadSpread);
    QPainter p(target);
    p.setCompositionMode(blendModeOf(o));
    p.setOpacity(opacityOf(o));
    p.fillRect(target->rect(), QBrush(gradient));
}

void ScriptPicture::linear(double x1, double y1, double x2, double y2, const QVariantList &stops,
                           const QVariantMap &o)
{
    QLinearGradient g(coord(x1), coord(y1), coord(x2), coord(y2));
    fillGradient(g, stops, o);
}

void ScriptPicture::radial(double x, double y, double r, const QVariantList &stops, const QVariantMap &o)
{
    const QPointF centre(coord(x), coord(y));
    // A radius of zero or less is raised to 0.5, so the gradient always has some extent.
    QRadialGradient g(centre, std::max(0.5, sizeValue(r)), centre);
    fillGradient(g, stops, o);
}

// Keeps the target inside the path, or outside it with invert, by multiplying its alpha with a
// mask. Feather blurs the mask so that the edge fades.
void ScriptPicture::clipToPath(const QPainterPath &path, const QVariantMap &o)
{
    if (!target)
        return;
    const bool invert = flag(o, QStringLiteral("invert"), false);
    const double feather = std::min(number(o, QStringLiteral("feather"), 0.0), kMaxBlurParameter / 2);
    // Only the shape's neighbourhood needs a mask: beyond it the picture is either
    // kept whole (inverted) or cleared outright.
    const double reach = (feather >= 0.5 ? 4 * feather : 0) + 4;
    const QRect area = path.controlPointRect().adjusted(-reach, -reach, reach, reach).toAlignedRect() & target->rect();
    QPainter p(target);
    if (!invert) {
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        for (const QRect &r : QRegion(target->rect()).subtracted(QRegion(area)))
            p.fillRect(r, Qt::transparent);
    }
    // If the shape lies wholly outside the frame the work is done: the target has been cleared, or
    // is left whole when inverted.
    if (area.isEmpty())
        return;
    QImage mask(area.size(), QImage::Format_ARGB32_Premultiplied);
    // Opaque mask pixels keep the picture. The inverted mask starts white and has the shape erased
    // from it; the normal one starts empty and has the shape painted in.
    mask.fill(invert ? Qt::white : Qt::transparent);
    {
        QPainter m(&mask);
        m.setRenderHint(QPainter::Antialiasing, true);
        m.translate(-area.topLeft());
        if (invert)
            m.setCompositionMode(QPainter::CompositionMode_Clear);
        m.fillPath(path, Qt::white);
    }
    blurPicture(m_effectRunner, mask, feather);
    // Affects just the rectangle the mask covers, which is why the surroundings were cleared
    // separately above.
    p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    p.drawImage(area.topLeft(), mask);
}

void ScriptPicture::clipRect(double x, double y, double w, double h, const QVariantMap &o)
{
    clipToPath(roundedRect(x, y, w, h, o), o);
}

void ScriptPicture::clipCircle(double x, double y, double r, const QVariantMap &o)
{
    const double radius = std::max(0.0, sizeValue(r));
    QPainterPath path;
    path.addEllipse(QPointF(coord(x), coord(y)), radius, radius);
    clipToPath(path, o);
}

void ScriptPicture::clipRects(const QVariantList &list, const QVariantMap &o)
{
    QPainterPath path; // odd-even fill: overlaps fall outside
    // Four numbers make one rectangle: x, y, width and height. An incomplete group at the end is
    // dropped.
    for (qsizetype i = 0; i + 3 < std::min(list.size(), kMaxListLength); i += 4)
        path.addRect(QRectF(coord(list.at(i).toDouble()), coord(list.at(i + 1).toDouble()),
                            sizeValue(list.at(i + 2).toDouble()), sizeValue(list.at(i + 3).toDouble())));
    clipToPath(path, o);
}

// The number of points is not checked: an empty list gives an empty path, which without invert
// clears the whole target.
void ScriptPicture::clipPoly(const QVariantList &pts, const QVariantMap &o)
{
    QPainterPath path;
    path.addPolygon(pointsOf(pts));
    path.closeSubpath();
    clipToPath(path, o);
}

} // namespace editor
