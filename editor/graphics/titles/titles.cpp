/*
 * Turns a title's words and animated values into a premultiplied ARGB picture, either flat or
 * extruded in a 3D view. render writes its inputs into a byte key and returns the kept picture if
 * that key is known. Otherwise it hands the words to paintDesignText when the design has layers,
 * or makes their outline and passes it to paintFlat or paint3D, which itself calls paintFlat for
 * the front face. A look number carries two choices, the palette in its tens and the style in its
 * units. Parsed designs and finished pictures are shared between threads, each store behind its
 * own mutex.
 */
#include "editor/graphics/titles/titles.h"

#include "common/bands.h"
#include "common/fontfallback.h"
#include "common/picturebuffers.h"
#include "common/poolthread.h"
#include "editor/graphics/titles/designtext.h"
#include "editor/graphics/titles/extrusion.h"
#include "editor/graphics/titles/pathparts.h"
#include "editor/graphics/titles/softblur.h"
#include "editor/graphics/designs/textdesign.h"
#include "editor/model/animation.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QFontMetricsF>
#include <QHash>
#include <QJsonDocument>
#include <QLinearGradient>
#include <QMutex>
#include <QMutexLocker>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <memory>

namespace editor {

namespace {

// Upper bound on the outline copies paintFlat stacks for depth. A longer stack spreads the same
// number further apart: 280 pixels give 140 copies 2 pixels apart.
constexpr int kMaxDepthCopies = 140;
// Effect pictures beyond this many pixels a side are left out.
constexpr double kMaxPicture = 8000.0;

// The context must equal the one in the QT_TRANSLATE_NOOP rows below, or the lookup misses and the
// source text is returned.
QString tr(const char *text)
{
    return QCoreApplication::translate("editor::Titles", text);
}

// Keeps the / 10 and % 10 that pick table rows from seeing a negative number; a look out of range
// becomes the first or last one.
int lookOf(int look)
{
    return std::clamp(look, 0, Titles::kCount - 1);
}

// The whole pixels that r touches, or an empty rectangle when r has no area or is too large, on
// which the callers leave the effect out.
QRect alignedArea(const QRectF &r)
{
    if (!r.isValid() || r.width() > kMaxPicture || r.height() > kMaxPicture)
        return {};
    const int left = int(std::floor(r.left()));
    const int top = int(std::floor(r.top()));
    // QRect includes both corner pixels, hence the - 1: a span from 2.3 to 5.1 becomes pixels 2 to
    // 5.
    return QRect(QPoint(left, top), QPoint(int(std::ceil(r.right())) - 1, int(std::ceil(r.bottom())) - 1));
}

// Replaces the colour's own alpha, it does not multiply it.
QColor withAlphaF(QColor c, double a)
{
    c.setAlphaF(float(std::clamp(a, 0.0, 1.0)));
    return c;
}

// Bevel joins cut corners off, so the sharp angles of letters do not grow the spikes a miter join
// would give them.
QPen plainPen(const QBrush &brush, double width)
{
    return QPen(brush, width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

const QColor kBlack(0, 0, 0);
const QColor kWhite(255, 255, 255);

// A still title is drawn once and handed out again for every later frame with
// the same inputs; the budget holds about twenty 1080p pictures or four 2160p ones.
constexpr qint64 kPictureBudget = 160 * 1024 * 1024;
constexpr int kMaxCachedDesigns = 64;

// Not changed once it is in the store, since several threads may read the same one.
struct ParsedDesign
{
    TextDesign design;
    // Whether the drawing reads the design time at all (motions, formulas of t, f or p).
    bool timed = false;
};

// Decides whether render puts the time into its key. A use of time overlooked here would make the
// cache return a picture drawn for another moment.
bool readsTime(const TextDesign &design)
{
    for (const TextDesign::Layer &l : design.layers) {
        if (!l.on)
            continue;
        for (const TextDesign::FieldValue &v : l.values) {
            if (!v.formula.isEmpty() && TextDesign::formulaUsesTime(v.formula))
                return true;
        }
        // A motion depends on time even when its values are plain numbers, so one non-zero value
        // among these three is enough. Formulas that read the time have already returned in the
        // loop above.
        if (l.kind == QLatin1String("motion")) {
            const FormulaVars none;
            for (const char *key : {"in", "out", "zoom"}) {
                if (TextDesign::layerValue(l, QLatin1String(key), none) != 0)
                    return true;
            }
        }
    }
    return false;
}

// Designs parsed from their JSON text, so a frame does not read the record again.
std::shared_ptr<const ParsedDesign> parsedDesign(const QJsonObject &json, const QByteArray &text)
{
    static QMutex mutex;
    static QHash<QByteArray, std::shared_ptr<const ParsedDesign>> designs;
    {
        QMutexLocker lock(&mutex);
        // The text is the key but json is what gets parsed, so both must come from the same
        // design.
        const auto it = designs.constFind(text);
        if (it != designs.constEnd())
            return *it;
    }
    // Parsing runs without the lock, so other threads are not held up. Two threads may parse the
    // same text at once; the later insert then replaces an equal entry.
    auto parsed = std::make_shared<ParsedDesign>();
    parsed->design = TextDesign::fromJson(json);
    parsed->timed = readsTime(parsed->design);
    QMutexLocker lock(&mutex);
    // The whole store is dropped when full. Callers still drawing keep their design alive through
    // their shared pointer.
    if (designs.size() >= kMaxCachedDesigns)
        designs.clear();
    designs.insert(text, parsed);
    return parsed;
}

// Finished pictures by key, with the least recently used dropped first to stay within
// kPictureBudget. QImage shares its pixels, so a hit copies none of them, and dropping an entry
// leaves pictures already handed out intact.
class PictureCache
{
public:
    // A null image means the key is not known. A hit also renews the entry's stamp, which is why
    // even a lookup changes the cache.
    QImage find(const QByteArray &key)
    {
        QMutexLocker lock(&m_mutex);
        const auto it = m_pictures.find(key);
        if (it == m_pictures.end())
            return {};
        it->used = ++m_clock;
        return it->picture;
    }

    void keep(const QByteArray &key, const QImage &picture)
    {
        const qint64 bytes = picture.sizeInBytes();
        // One picture may take at most a quarter of the budget, 40 MiB: a 3840 x 2160 one (about
        // 32 MiB) is kept, a 7680 x 4320 one (about 127 MiB) is not.
        if (bytes > kPictureBudget / 4)
            return;
        QMutexLocker lock(&m_mutex);
        // Two threads can miss on the same key and both draw it. The second must stop here, or its
        // bytes would be counted twice for one entry.
        if (m_pictures.contains(key))
            return;
        // Each turn drops the entry with the smallest stamp. The loop ends with room for the
        // picture, because the size check above keeps it well below the budget.
        while (!m_pictures.isEmpty() && m_bytes + bytes > kPictureBudget) {
            auto oldest = m_pictures.begin();
            for (auto it = m_pictures.begin(); it != m_pictures.end(); ++it) {
                if (it->used < oldest->used)
                    oldest = it;
            }
            // Taken off before the erase, which invalidates the iterator.
            m_bytes -= oldest->picture.sizeInBytes();
            m_pictures.erase(oldest);
        }
        m_pictures.insert(key, Entry{picture, ++m_clock});
        m_bytes += bytes;
    }

private:
    struct Entry
    {
        QImage picture;
        // The value of m_clock at the last find or keep.
        quint64 used = 0;
    };
    QMutex m_mutex;
    QHash<QByteArray, Entry> m_pictures;
    // The sum of sizeInBytes over m_pictures, kept in step by keep under the mutex.
    qint64 m_bytes = 0;
    // Goes up by one at each use under the mutex, so no two entries share a stamp.
    quint64 m_clock = 0;
};

PictureCache &pictureCache()
{
    static PictureCache cache;
    return cache;
}

} // namespace

// The tens of the look choose the row: look 27 is row 2, Chrome. Rows are found by position, so
// inserting or reordering them changes what existing look numbers show.
const Titles::TitlePalette &Titles::palette(int look)
{
    static const TitlePalette rows[] = {
        {QT_TRANSLATE_NOOP("editor::Titles", "Gold"),
         {255, 236, 150},
         {230, 180, 60},
         {160, 105, 20},
         {150, 95, 15},
         {70, 40, 5},
         {255, 245, 200},
         {255, 200, 80},
         false},
        {QT_TRANSLATE_NOOP("editor::Titles", "Silver"),
         {250, 250, 250},
         {200, 205, 210},
         {130, 135, 145},
         {110, 115, 125},
         {45, 48, 55},
         {255, 255, 255},
         {220, 230, 255},
         false},
        {QT_TRANSLATE_NOOP("editor::Titles", "Chrome"),
         {240, 248, 255},
         {150, 175, 205},
         {90, 110, 140},
         {70, 80, 100},
         {20, 25, 35},
         {255, 255, 255},
         {180, 210, 255},
         true},
        {QT_TRANSLATE_NOOP("editor::Titles", "Bronze"),
         {240, 190, 140},
         {190, 120, 70},
         {120, 65, 30},
         {100, 55, 25},
         {45, 22, 8},
         {255, 220, 180},
         {255, 160, 90},
         false},
        {QT_TRANSLATE_NOOP("editor::Titles", "Copper"),
         {255, 180, 140},
         {220, 110, 70},
         {140, 55, 30},
         {120, 45, 20},
         {55, 18, 6},
         {255, 210, 180},
         {255, 130, 80},
         false},
        {QT_TRANSLATE_NOOP("editor::Titles", "Ruby"),
         {255, 120, 140},
         {210, 20, 50},
         {120, 0, 20},
         {110, 0, 20},
         {45, 0, 8},
         {255, 190, 200},
         {255, 40, 80},
         false},
        {QT_TRANSLATE_NOOP("editor::Titles", "Emerald"),
         {150, 255, 190},
         {20, 170, 90},
         {0, 90, 45},
         {0, 80, 40},
         {0, 32, 15},
         {200, 255, 220},
         {40, 255, 140},
         false},
        {QT_TRANSLATE_NOOP("editor::Titles", "Sapphire"),
         {150, 200, 255},
         {30, 90, 220},
         {10, 35, 120},
         {10, 30, 100},
         {3, 10, 40},
         {200, 225, 255},
         {60, 140, 255},
         false},
        {QT_TRANSLATE_NOOP("editor::Titles", "Neon pink"),
         {255, 230, 250},
         {255, 90, 200},
         {220, 30, 160},
         {150, 10, 110},
         {60, 0, 45},
         {255, 200, 240},
         {255, 60, 200},
         false},
        {QT_TRANSLATE_NOOP("editor::Titles", "Neon blue"),
         {230, 255, 255},
         {60, 240, 255},
         {0, 170, 220},
         {0, 110, 150},
         {0, 40, 60},
         {200, 255, 255},
         {0, 230, 255},
         false},
        {QT_TRANSLATE_NOOP("editor::Titles", "Fire"),
         {255, 250, 180},
         {255, 170, 30},
         {220, 40, 10},
         {150, 30, 5},
         {60, 10, 0},
         {255, 230, 150},
         {255, 120, 20},
         false},
        {QT_TRANSLATE_NOOP("editor::Titles", "Ice"),
         {255, 255, 255},
         {200, 240, 255},
         {120, 190, 240},
         {90, 150, 200},
         {40, 70, 110},
         {255, 255, 255},
         {180, 240, 255},
         false},
        {QT_TRANSLATE_NOOP("editor::Titles", "Carbon"),
         {110, 110, 115},
         {55, 55, 60},
         {25, 25, 28},
         {20, 20, 22},
         {5, 5, 6},
         {180, 180, 185},
         {150, 150, 160},
         false},
        {QT_TRANSLATE_NOOP("editor::Titles", "Candy"),
         {255, 200, 240},
         {240, 100, 200},
         {150, 60, 220},
         {110, 40, 170},
         {45, 15, 75},
         {255, 230, 250},
         {255, 120, 230},
         false},
        {QT_TRANSLATE_NOOP("editor::Titles", "Royal"),
         {190, 120, 255},
         {110, 40, 200},
         {60, 10, 120},
         {45, 8, 95},
         {18, 2, 40},
         {255, 215, 100},
         {170, 90, 255},
         false},
    };
    return rows[lookOf(look) / 10];
}

// The units of the look choose the row, so each palette is followed by these ten styles in this
// order. paintFlat and paint3D test for the same row numbers, so moving a row means changing those
// tests too.
const Titles::TitleStyle &Titles::style(int look)
{
    static const TitleStyle rows[] = {
        {QT_TRANSLATE_NOOP("editor::Titles", "Extruded"), 1.0, 1, 50},
        {QT_TRANSLATE_NOOP("editor::Titles", "Deep block"), 2.4, 2.2, 62},
        {QT_TRANSLATE_NOOP("editor::Titles", "Bevel"), 0.7, 0.55, 50},
        {QT_TRANSLATE_NOOP("editor::Titles", "Outline"), 0.8, 0.8, 50},
        {QT_TRANSLATE_NOOP("editor::Titles", "Long shadow"), 4.0, 7, 45},
        {QT_TRANSLATE_NOOP("editor::Titles", "Neon glow"), 0.4, 0, 0},
        {QT_TRANSLATE_NOOP("editor::Titles", "Retro stack"), 1.5, 0, 0},
        {QT_TRANSLATE_NOOP("editor::Titles", "Rising"), 1.6, 1.3, -128},
        {QT_TRANSLATE_NOOP("editor::Titles", "Floating"), 0.9, 0.8, 80},
        {QT_TRANSLATE_NOOP("editor::Titles", "Glass"), 0.7, 0.5, 50},
    };
    return rows[lookOf(look) % 10];
}

// The two halves are translated separately and then joined: look 27 gives Chrome and Rising.
QString Titles::lookName(int look)
{
    return tr(palette(look).name) + QStringLiteral(" \u00b7 ") + tr(style(look).name);
}

// Rounds up, so a partly revealed character counts as shown: 25 percent of 10 is 2.5 and gives 3.
// The 1e-9 keeps a product that lands a hair above a whole number from showing one character too
// many. Line breaks count as characters.
int Titles::shownCharacters(const QString &text, double reveal)
{
    return int(std::ceil(text.size() * std::clamp(reveal, 0.0, 100.0) / 100.0 - 1e-9));
}

// Places each line by its full width and the block by its full line count, so letters stay where
// they are while the rest is being revealed.
QPainterPath Titles::textOutline(const QString &text, int shown, const QFont &font, QPointF centre)
{
    QPainterPath path;
    const QStringList lines = text.split(QLatin1Char('\n'));
    const QFontMetricsF metrics(font);
    const double h = metrics.height();
    for (int k = 0; k < lines.size(); ++k) {
        const QString &line = lines.at(k);
        const QString visible = shown <= 0 ? QString() : line.left(shown);
        // The extra one is the line break that split removed but shownCharacters counted. With two
        // lines AB and CD and 4 shown, the first line uses 3 and leaves 1, so C appears.
        shown -= int(line.size()) + 1;
        if (visible.isEmpty())
            continue;
        const double a = metrics.horizontalAdvance(line);
        // addText wants the baseline, so the ascent is added to the top of the line. Two lines of
        // height 40 start at 40 above the centre and at the centre itself.
        path.addText(centre.x() - a / 2, metrics.ascent() + centre.y() - lines.size() * h / 2 + k * h, font, visible);
    }
    return path;
}

// Draws the outline filled and thickened into a picture of its own, blurs it and adds it to what
// is already painted; g sets both the stroke width and the blur radius.
void Titles::glow(QPainter &painter, const QPainterPath &outline, const QColor &colour, double g, double strength)
{
    const QRectF bounds = outline.boundingRect();
    // The margin holds the spread of stroke and blur: for g = 20 the stroke reaches 6 pixels and
    // the blur 3 x 10, together 36 of the 60.
    const QRect area = alignedArea(bounds.adjusted(-3 * g, -3 * g, 3 * g, 3 * g));
    if (area.isEmpty())
        return;
    QImage picture(area.size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    {
        // This painter ends with the block, before the blur reads the pixels.
        QPainter p(&picture);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(-area.topLeft());
        const QColor c = withAlphaF(colour, strength);
        fillInParts(p, outline, c);
        strokeInParts(p, outline, plainPen(c, 0.6 * g));
    }
    // A radius of zero would come back unblurred, hence at least 1.
    picture = softBlurred(picture, std::max(int(g), 1));
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_Plus);
    // Plus adds light to the pixels below, and drawing twice doubles it up to full brightness.
    painter.drawImage(area.topLeft(), picture);
    painter.drawImage(area.topLeft(), picture);
    painter.restore();
}

// Paints from back to front: glow, soft shadow, depth copies, then the face. s is the text size
// and depth the thickness, both in the painter's units. Without effects the shadow and copies are
// left out, as paint3D needs for its front face; the glow stays.
void Titles::paintFlat(QPainter &painter, const QPainterPath &outline, int look, double s, double depth, bool effects)
{
    const TitlePalette &p = palette(look);
    // The numbers tested below are rows of the style table: 2 Bevel, 3 Outline, 4 Long shadow, 5
    // Neon glow, 6 Retro stack, 7 Rising, 8 Floating, 9 Glass.
    const int st = lookOf(look) % 10;
    const TitleStyle &style = Titles::style(look);
    const QRectF bounds = outline.boundingRect();
    // Text made only of spaces has no outline. Leaving before painter.save() keeps saves and
    // restores paired.
    if (bounds.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    if (st == 5)
        glow(painter, outline, p.glow, 0.18 * s, 1.0);
    else if (st == 3 || st == 9)
        glow(painter, outline, p.glow, 0.1 * s, 0.45);
    if (st == 8 && effects) {
        const double r = 0.35 * s + depth;
        // Room is added at the sides and below only, since the shadow lies r lower than the text.
        // For s = 100 and depth 20, r is 55 and the blur reaches 15 pixels, so it stays below the
        // area's top.
        const QRect area = alignedArea(bounds.adjusted(-0.4 * s, 0, 0.4 * s, 0.4 * s + r));
        if (!area.isEmpty()) {
            QImage picture(area.size(), QImage::Format_ARGB32_Premultiplied);
            picture.fill(Qt::transparent);
            {
                QPainter q(&picture);
                q.setRenderHint(QPainter::Antialiasing);
                q.translate(-area.topLeft());
                fillInParts(q, outline.translated(0, r), QColor(0, 0, 0, 150));
            }
            painter.drawImage(area.topLeft(), softBlurred(picture, std::max(int(0.1 * s), 2)));
        }
    }
    if (effects) {
        const double v = depth * style.flatFactor;
        if (v >= 0.5) {
            // About one copy per pixel of v, so the stack looks solid until kMaxDepthCopies is
            // reached.
            const int n = std::clamp(int(std::ceil(v)), 1, kMaxDepthCopies);
            // With y pointing down, an angle of 50 leads right and down, and -128 leads left and
            // up.
            const double a = style.flatAngle * M_PI / 180.0;
            // The farthest copy comes first so that nearer ones cover it. For n = 4, t runs 1,
            // 0.75, 0.5, 0.25; the face itself takes the place of 0.
            for (int j = n; j >= 1; --j) {
                const double t = double(j) / n;
                QColor c = lerpColour(p.nearColour, p.farColour, t);
                // The long shadow fades with distance, from an alpha near 0.9 beside the text to
                // 0.05 at its far end.
                if (st == 4)
                    c = withAlphaF(c, (1 - t) * 0.85 + 0.05);
                else if (st == 9)
                    c = withAlphaF(c, 0.55);
                fillInParts(painter, outline.translated(v * std::cos(a) * t, v * std::sin(a) * t), c);
            }
        }
        // Three solid copies, again farthest first, at fixed shares of the plain depth: 21, 14 and
        // 7 pixels for a depth of 20.
        if (st == 6) {
            fillInParts(painter, outline.translated(1.05 * depth, 1.05 * depth), p.farColour);
            fillInParts(painter, outline.translated(0.7 * depth, 0.7 * depth), p.nearColour);
            fillInParts(painter, outline.translated(0.35 * depth, 0.35 * depth), p.edge);
        }
    }
    QLinearGradient g(bounds.topLeft(), bounds.bottomLeft());
    // The stops at 0.48 and 0.52 squeeze the change to the bottom colour into 4 percent of the
    // height, which reads as a horizon line across the letters.
    if (p.chrome) {
        g.setColorAt(0, p.top);
        g.setColorAt(0.48, lerpColour(p.top, p.middle, 0.4));
        g.setColorAt(0.52, p.bottom);
        g.setColorAt(1, p.middle);
    } else {
        g.setColorAt(0, p.top);
        g.setColorAt(0.5, p.middle);
        g.setColorAt(1, p.bottom);
    }
    if (st == 3) {
        fillInParts(painter, outline, lerpColour(p.farColour, kBlack, 0.3));
        strokeInParts(painter, outline,
                      QPen(QBrush(g), std::max(0.05 * s, 1.5), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    } else if (st == 9) {
        // stops() returns a copy, so the changed alphas take effect only through setStops below.
        QGradientStops stops = g.stops();
        for (QGradientStop &stop : stops)
            stop.second.setAlpha(120);
        g.setStops(stops);
        fillInParts(painter, outline, g);
        strokeInParts(painter, outline, plainPen(p.edge, std::max(0.022 * s, 1.0)));
    } else if (st == 5) {
        fillInParts(painter, outline, lerpColour(p.top, kWhite, 0.5));
        strokeInParts(painter, outline, plainPen(p.middle, std::max(0.03 * s, 1.0)));
    } else {
        fillInParts(painter, outline, g);
        if (st == 0 || st == 1 || st == 2 || st == 7) {
            const double b = st == 2 ? std::max(0.07 * s, 1.0) : std::max(0.03 * s, 1.0);
            // Both strokes are moved by half their width and clipped to the letters. The dark one,
            // moved up and left, survives inside the right and lower edges, the light one inside
            // the left and upper edges, as if lit from the upper left.
            painter.save();
            painter.setClipPath(outline, Qt::IntersectClip);
            strokeInParts(painter, outline.translated(-b / 2, -b / 2),
                          plainPen(QColor(0, 0, 0, st == 2 ? 120 : 60), b));
            strokeInParts(painter, outline.translated(b / 2, b / 2),
                          plainPen(QColor(255, 255, 255, st == 2 ? 170 : 110), b));
            // The clip has to go before the edge is stroked, or the outer half of that line would
            // be cut off.
            painter.restore();
        }
        strokeInParts(painter, outline, plainPen(p.edge, std::max(0.012 * s, 0.8)));
    }
    painter.restore();
}

// Sets up the colours of the solid and leaves the geometry to paintExtruded, with paintFlat
// drawing the front. outline, s and depth are in unscaled units; scale is handed on separately.
void Titles::paint3D(QPainter &painter, const QPainterPath &outline, int look, double s, double depth,
                     const TitleView &view, double scale)
{
    const TitlePalette &p = palette(look);
    const int st = lookOf(look) % 10;
    ExtrudeStyle es;
    es.depth = std::max(depth * style(look).multiplier3d * 2, 0.0);
    es.nearColour = p.nearColour;
    es.farColour = p.farColour;
    es.backColour = lerpColour(p.farColour, kBlack, 0.25);
    es.backCap = true;
    es.highlight = p.top;
    // Glass goes without edge lines; the other styles have them.
    es.edgePen = [st](const QColor &) { return st != 9; };
    // Only these styles set a side colour of their own; for the rest faceColour stays as
    // ExtrudeStyle has it.
    if (st == 5 || st == 6 || st == 9 || st == 4) {
        const QColor nearColour = p.nearColour;
        const QColor farColour = p.farColour;
        const QColor glowColour = p.glow;
        const QColor edge = p.edge;
        es.faceColour = [=](const QColor &colour, double lit) {
            if (st == 9)
                return withAlphaF(colour, 0.55);
            if (st == 4)
                return withAlphaF(colour, 0.85);
            // Part of both colours stays in the mix: lit 0 gives a share of 0.25 and lit 1 a share
            // of 0.75.
            if (st == 5)
                return lerpColour(farColour, glowColour, 0.5 * lit + 0.25);
            return lerpColour(edge, nearColour, 0.7 * lit + 0.3);
        };
    }
    // Depth 0 and no effects, because the solid already supplies the thickness.
    paintExtruded(painter, outline, view, scale, es, [&](QPainter &q) { paintFlat(q, outline, look, s, 0, false); });
}

// A null view means flat drawing, and a null time means a default DesignTime. The result is at
// least 1 x 1.
QImage Titles::render(const Animation &fx, double frame, const QSize &size, double scale, const TitleView *view,
                      const DesignTime *time)
{
    const QSize pictureSize = size.expandedTo(QSize(1, 1));
    const QString words = fx.text.isEmpty() ? QStringLiteral("JORV") : fx.text;
    const int shown = shownCharacters(words, fx.param(TextReveal).valueAt(frame));
    // Nothing is revealed yet, so a clear picture is returned without touching the cache.
    if (shown <= 0) {
        QImage picture(pictureSize, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        return picture;
    }
    const QString family = fx.font.isEmpty() ? QStringLiteral("Arial Black") : fx.font;
    // QJsonObject keeps its keys sorted, so equal designs give equal text. It serves as the key of
    // the parsed design and as part of the picture's key.
    const QByteArray designText =
        fx.design.isEmpty() ? QByteArray() : QJsonDocument(fx.design).toJson(QJsonDocument::Compact);
    const std::shared_ptr<const ParsedDesign> parsed =
        designText.isEmpty() ? std::make_shared<const ParsedDesign>() : parsedDesign(fx.design, designText);
    const TextDesign &design = parsed->design;
    const DesignTime when = time ? *time : DesignTime();
    const double textSize = fx.param(TextSize).valueAt(frame);
    const double depth = std::max(fx.param(TextDepth).valueAt(frame), 0.0);
    const double spacing = fx.param(TextSpacing).valueAt(frame);
    const int look = fx.style;

    // Everything the drawing below reads; the time only when the design reads it.
    QByteArray key;
    {
        // An input added to the drawing must be written here too, or a picture made with its old
        // value would be returned. QDataStream stores lengths with the strings, so neighbouring
        // texts cannot run together into the same key.
        QDataStream out(&key, QIODevice::WriteOnly);
        out << designText << words << qint32(shown) << family << fx.bold << fx.italic << textSize << depth << spacing
            << qint32(look) << pictureSize << scale << (view != nullptr);
        if (view) {
            for (int k = 0; k < 16; ++k)
                out << view->matrix.constData()[k];
            out << view->focal << view->centreX << view->centreY;
        }
        // A design that does not read the time thus shares one picture over all frames with
        // otherwise equal inputs.
        if (parsed->timed && !design.layers.isEmpty())
            out << when.seconds << when.frame << when.progress << when.length;
    }
    QImage kept = pictureCache().find(key);
    if (!kept.isNull())
        return kept;

    // Cleared by several threads, in a kept buffer whose pages are mapped already.
    QImage picture = bands::clearedPicture(pictureSize, PictureBuffers::shared());
    // The drawing captures locals by reference and picture is used right after, so this relies on
    // run returning only when the drawing is done.
    poolthread::run([&] {
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        const auto makeFont = [&](double pixels, double letterSpacing) {
            // Only the font's pixel size is rounded; s keeps its fraction for effects and line
            // widths.
            QFont font = designFont(family, std::round(pixels), fx.bold ? 700 : 400, fx.italic);
            font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
            return font;
        };
        if (view) {
            const double s = std::max(textSize, 1.0);
            const QFont font = makeFont(s, spacing);
            // The layout in 3D is in unscaled units, so the picture's size is divided by the
            // scale: 960 pixels at scale 0.5 put the centre at x = 960. The lower bound prevents a
            // division by zero.
            const double k = std::max(scale, 1e-6);
            const QPointF centre(picture.width() / k / 2, picture.height() / k / 2);
            if (!design.layers.isEmpty()) {
                paintDesignText(painter, design, words, shown, font, centre, s, when, view, scale);
            } else {
                paint3D(painter, textOutline(words, shown, font, centre), look, s, depth, *view, scale);
            }
        } else {
            // In flat drawing the scale goes into the sizes themselves: size 80 at scale 0.5 is
            // drawn at 40, with spacing and depth halved too. The design branch therefore passes a
            // scale of 1.
            const double s = std::max(textSize * scale, 1.0);
            const QFont font = makeFont(s, spacing * scale);
            const QPointF centre(picture.width() / 2.0, picture.height() / 2.0);
            if (!design.layers.isEmpty())
                paintDesignText(painter, design, words, shown, font, centre, s, when, nullptr, 1.0);
            else
                paintFlat(painter, textOutline(words, shown, font, centre), look, s, depth * scale, true);
        }
    });
    // The cache and the caller now share pixels; a caller that paints on its picture detaches its
    // own copy first.
    pictureCache().keep(key, picture);
    return picture;
}

// Draws a look in a fixed tilted view on an opaque dark ground, bypassing the picture cache.
QImage Titles::preview(int look, const QSize &size, const QString &text)
{
    QImage picture(size.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    picture.fill(QColor(18, 18, 21, 255));
    const double w = picture.width();
    const double h = picture.height();
    const double s = h * 0.5;
    const QFont font = designFont(QStringLiteral("Arial Black"), int(s), 700);
    const QPainterPath outline = textOutline(text, int(text.size()), font, QPointF(w / 2 - 0.06 * s, h / 2 - 0.08 * s));
    TitleView view;
    // Matrix steps apply to a point in reverse order: it is moved so the picture's middle is the
    // origin, turned about x, then about y, and pushed 1.25 w away. Turning before centring would
    // swing the text about its corner.
    view.matrix.translate(0, 0, float(1.25 * w));
    view.matrix.rotate(-24, 0, 1, 0);
    view.matrix.rotate(-12, 1, 0, 0);
    view.matrix.translate(float(-w / 2), float(-h / 2), 0);
    // Equal to the distance set above, so that a perspective division leaves the middle of the
    // text at about its own size.
    view.focal = 1.25 * w;
    view.centreX = w / 2;
    view.centreY = h / 2;
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    paint3D(painter, outline, look, s, 0.12 * s, view, 1.0);
    return picture;
}

} // namespace editor
