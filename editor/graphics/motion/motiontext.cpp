#include "editor/graphics/motion/motiontext.h"

#include "editor/graphics/motion/motiongeometry.h"
#include "editor/graphics/motion/motiongraphics.h"
#include "editor/graphics/motion/motionroutines.h"

#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QTextLayout>
#include <QtGui/private/qfont_p.h>
#include <QtGui/private/qfontengine_p.h>
#include <QtGui/private/qtextengine_p.h>
#include <QtGui/private/qvectorpath_p.h>

#include <cmath>
#include <cstring>
#include <optional>

namespace editor {

namespace {

constexpr int kMostPoints = 3500;
constexpr int kCacheEntries = 24;

QHash<QString, QPolygonF> &pointCache()
{
    thread_local QHash<QString, QPolygonF> cache;
    return cache;
}

// Labels repeat the same few texts, and QPainterPath::addText shapes each one
// again and has FreeType load (and hint) every glyph again. Each text's
// glyphs, places and outlines are kept, and the path is built again at the
// new place with the very arithmetic of Qt's FreeType outline walk, so its
// elements are those addText gives. A glyph's outline at the origin holds
// FreeType's points (on the 1/64 grid) and each quadratic's control point,
// found again from the cubic Qt made of it: Qt adds the glyph's place before
// it makes a quadratic's control points (2c + p) / 3, so those are worked out
// again at every place; every other sum is exact.
struct GlyphStep
{
    enum Kind : quint8 { Move, Line, Quad, Close };
    Kind kind;
    QPointF a; // the point, or a quadratic's control point
    QPointF b; // a quadratic's end
};

struct TextGlyph
{
    QFixedPoint at;               // from the item's start
    qsizetype first = 0, end = 0; // its steps
};

// The engine Qt took for a script of the font, and its primary font's file,
// index and size, so an engine at a reused address is not taken for another.
struct EngineHold
{
    int script = 0;
    const QFontEngine *engine = nullptr; // only compared, never followed
    const QFontEngine *primary = nullptr;
    QFontEngine::FaceId face;
    QFontDef def;
};

const QFontEngine *primaryOf(QFontEngine *fe)
{
    return fe->type() == QFontEngine::Multi ? static_cast<QFontEngineMulti *>(fe)->engine(0) : fe;
}

EngineHold holdOf(QFontEngine *fe, int script)
{
    const QFontEngine *primary = primaryOf(fe);
    return {script, fe, primary, primary->faceId(), primary->fontDef};
}

// Whether Qt's engine for the font's script is still the one held.
bool stillHeld(const EngineHold &hold, QFontPrivate *d)
{
    QFontEngine *fe = d->engineForScript(hold.script);
    if (fe != hold.engine)
        return false;
    const QFontEngine *primary = primaryOf(fe);
    const QFontEngine::FaceId id = primary->faceId();
    return primary == hold.primary && id.filename == hold.face.filename && id.index == hold.face.index
        && primary->fontDef.pixelSize == hold.def.pixelSize && primary->fontDef.weight == hold.def.weight
        && primary->fontDef.style == hold.def.style && primary->fontDef.stretch == hold.def.stretch;
}

struct TextItemRun
{
    std::optional<EngineHold> hold; // none for an item Qt draws no glyphs of
    QFixed width;
    QList<TextGlyph> glyphs;
};

struct KeptText
{
    bool exact = false;
    double advance = 0, ascent = 0, descent = 0;
    EngineHold common; // the metrics' engine
    QList<TextItemRun> items;
    QList<GlyphStep> steps;
};

struct KeptTextKey
{
    QString text;
    QFont font;
    bool operator==(const KeptTextKey &o) const { return text == o.text && font == o.font; }
};

size_t qHash(const KeptTextKey &k, size_t seed = 0)
{
    return qHashMulti(seed, k.text, k.font);
}

// The one FreeType engine an item's glyphs come from, when its outlines are
// TrueType's (quadratic only) and every glyph is the primary font's.
const QFontEngine *outlineEngine(QFontEngine *fe, const QGlyphLayout &glyphs)
{
    if (fe->type() == QFontEngine::Multi) {
        for (int i = 0; i < glyphs.numGlyphs; ++i) {
            if (glyphs.glyphs[i] >> 24)
                return nullptr;
        }
        fe = static_cast<QFontEngineMulti *>(fe)->engine(0);
    }
    uint length = 0;
    if (!fe || fe->type() != QFontEngine::Freetype || fe->faceId().filename.isEmpty()
        || !fe->getSfntTableData(MAKE_TAG('g', 'l', 'y', 'f'), nullptr, &length) || length == 0)
        return nullptr;
    return fe;
}

bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The glyph's outline at the origin read back into steps; false when a curve
// is not a quadratic Qt made. A line back to the start that ends a contour is
// Qt's closeSubpath; a contour that ends on a curve (from a last control
// point) is closed by that curve alone.
bool readGlyph(const QPainterPath &path, QList<GlyphStep> &steps)
{
    QPointF start, at;
    const int n = path.elementCount();
    for (int i = 0; i < n;) {
        const QPainterPath::Element e = path.elementAt(i);
        const QPointF p(e.x, e.y);
        if (e.isMoveTo()) {
            steps.append({GlyphStep::Move, p, {}});
            start = at = p;
            ++i;
        } else if (e.isLineTo()) {
            const bool closing = sameBits(p.x(), start.x()) && sameBits(p.y(), start.y())
                && (i + 1 == n || path.elementAt(i + 1).isMoveTo());
            steps.append({closing ? GlyphStep::Close : GlyphStep::Line, p, {}});
            at = p;
            ++i;
        } else {
            if (i + 2 >= n)
                return false;
            const QPointF c1 = p;
            const QPointF c2(path.elementAt(i + 1).x, path.elementAt(i + 1).y);
            const QPointF end(path.elementAt(i + 2).x, path.elementAt(i + 2).y);
            const QPointF guess = (3 * c1 - at) / 2;
            const QPointF q(std::round(guess.x() * 64) / 64, std::round(guess.y() * 64) / 64);
            const QPointF m1 = (2 * q + at) / 3, m2 = (2 * q + end) / 3;
            if (!sameBits(m1.x(), c1.x()) || !sameBits(m1.y(), c1.y()) || !sameBits(m2.x(), c2.x())
                || !sameBits(m2.y(), c2.y()))
                return false;
            steps.append({GlyphStep::Quad, q, end});
            at = end;
            i += 3;
        }
    }
    return true;
}

void placeGlyph(QPainterPath &path, const QList<GlyphStep> &steps, qsizetype first, qsizetype end, QPointF cp)
{
    QPointF at;
    for (qsizetype k = first; k < end; ++k) {
        const GlyphStep &s = steps.at(k);
        switch (s.kind) {
        case GlyphStep::Move:
            at = cp + s.a;
            path.moveTo(at);
            break;
        case GlyphStep::Line:
            at = cp + s.a;
            path.lineTo(at);
            break;
        case GlyphStep::Quad: {
            const QPointF c = cp + s.a, e = cp + s.b;
            path.cubicTo((2 * c + at) / 3, (2 * c + e) / 3, e);
            at = e;
            break;
        }
        case GlyphStep::Close:
            path.closeSubpath();
            break;
        }
    }
}

// addText as Qt lays it out: the items in order, each placed from the pen's
// x, the glyphs from QFixed places.
QPainterPath placeText(const KeptText &kept, qreal x, qreal y)
{
    QPainterPath path;
    path.moveTo(0, 0);
    const QFixed fy = QFixed::fromReal(y);
    for (const TextItemRun &item : kept.items) {
        const QFixed fx = QFixed::fromReal(x);
        for (const TextGlyph &g : item.glyphs)
            placeGlyph(path, kept.steps, g.first, g.end, QFixedPoint(fx + g.at.x, fy + g.at.y).toPointF());
        x += item.width.toReal();
    }
    return path;
}

// Whether Qt's engines for the font are still the ones the text was kept with.
bool stillHolds(const KeptText &kept, const QFont &font)
{
    QFontPrivate *d = QFontPrivate::get(font);
    if (!stillHeld(kept.common, d))
        return false;
    for (const TextItemRun &item : kept.items) {
        if (item.hold && !stillHeld(*item.hold, d))
            return false;
    }
    return true;
}

bool samePath(const QPainterPath &a, const QPainterPath &b)
{
    if (a.elementCount() != b.elementCount() || a.fillRule() != b.fillRule())
        return false;
    for (int i = 0; i < a.elementCount(); ++i) {
        const QPainterPath::Element p = a.elementAt(i), q = b.elementAt(i);
        if (p.type != q.type || !sameBits(p.x, q.x) || !sameBits(p.y, q.y))
            return false;
    }
    if (!a.isEmpty() && qtVectorPathForPath(a).hints() != qtVectorPathForPath(b).hints())
        return false;
    // Whether the next line starts a new subpath.
    QPainterPath c = a, d = b;
    c.lineTo(0.5, 0.25);
    d.lineTo(0.5, 0.25);
    return c.elementCount() == d.elementCount();
}

// The text's items, glyphs and outlines as addText reaches them.
KeptText keepText(const QString &text, const QFont &font)
{
    KeptText kept;
    const QFontMetricsF m(font);
    kept.advance = m.horizontalAdvance(text);
    kept.ascent = m.ascent();
    kept.descent = m.descent();
    if (font.underline() || font.overline() || font.strikeOut())
        return kept;
    for (const QChar ch : text) {
        // Right-to-left letters and controls are left to Qt.
        if (ch.unicode() >= 0x0590 || ch.unicode() < 0x20)
            return kept;
    }
    QTextLayout layout(text, font);
    layout.setCacheEnabled(true);
    QTextEngine *eng = layout.engine();
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    if (eng->lines.isEmpty() || !eng->lines[0].length || !eng->layoutData)
        return kept;
    QFontPrivate *d = QFontPrivate::get(font);
    kept.common = holdOf(d->engineForScript(QChar::Script_Common), QChar::Script_Common);
    QHash<glyph_t, QPair<qsizetype, qsizetype>> outlines;
    for (QScriptItem &si : eng->layoutData->items) {
        if (si.analysis.bidiLevel != 0)
            return kept;
        TextItemRun item;
        item.width = si.width;
        if (si.analysis.flags < QScriptAnalysis::TabOrObject) {
            const QGlyphLayout glyphs = eng->shapedGlyphs(&si);
            QFontEngine *fe = d->engineForScript(si.analysis.script);
            const QFontEngine *outline = fe ? outlineEngine(fe, glyphs) : nullptr;
            if (!outline)
                return kept;
            item.hold = holdOf(fe, si.analysis.script);
            QVarLengthArray<glyph_t> ids;
            QVarLengthArray<QFixedPoint> places;
            fe->getGlyphPositions(glyphs, QTransform(), {}, ids, places);
            for (qsizetype i = 0; i < ids.size(); ++i) {
                const glyph_t id = ids[i] & 0xffffff;
                auto known = outlines.constFind(id);
                if (known == outlines.constEnd()) {
                    QPainterPath at0;
                    glyph_t g = id;
                    QFixedPoint origin;
                    const_cast<QFontEngine *>(outline)->addGlyphsToPath(&g, &origin, 1, &at0, {});
                    const qsizetype first = kept.steps.size();
                    if (!readGlyph(at0, kept.steps))
                        return kept;
                    known = outlines.insert(id, {first, kept.steps.size()});
                }
                item.glyphs.append({places[i], known->first, known->second});
            }
        }
        kept.items.append(item);
    }
    kept.exact = true;
    return kept;
}

} // namespace

namespace MotionGraphics {

QFont captionFont(double pixelSize, int weight, bool serif)
{
    QFont f;
    f.setFamilies(serif ? QStringList{QStringLiteral("Georgia"), QStringLiteral("DejaVu Serif")}
                        : QStringList{QStringLiteral("Segoe UI"), QStringLiteral("DejaVu Sans")});
    f.setPixelSize(pixelSize > 1 ? std::max(1, int(std::lround(pixelSize))) : 1);
    f.setWeight(QFont::Weight(std::clamp(weight, 1, 1000)));
    f.setItalic(false);
    return f;
}

} // namespace MotionGraphics

double textWidth(const QString &text, const QFont &font)
{
    // Charts measure the same names and numbers every frame. Text of printable
    // ASCII takes the font's common and Latin engines only; while Qt keeps
    // those, the width stays what it was.
    struct Width
    {
        double advance;
        EngineHold common, latin;
    };
    constexpr qsizetype kMostWidths = 8192;
    thread_local QHash<KeptTextKey, Width> widths;
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() >= 0x7f)
            return QFontMetricsF(font).horizontalAdvance(text);
    }
    QFontPrivate *d = QFontPrivate::get(font);
    KeptTextKey key{text, font};
    const auto it = widths.constFind(key);
    if (it != widths.constEnd() && stillHeld(it->common, d) && stillHeld(it->latin, d))
        return it->advance;
    const double advance = QFontMetricsF(font).horizontalAdvance(text);
    if (widths.size() >= kMostWidths)
        widths.clear();
    widths.insert(key,
                  {advance, holdOf(d->engineForScript(QChar::Script_Common), QChar::Script_Common),
                   holdOf(d->engineForScript(QChar::Script_Latin), QChar::Script_Latin)});
    return advance;
}

namespace {

QHash<KeptTextKey, KeptText> &keptTexts()
{
    thread_local QHash<KeptTextKey, KeptText> kept;
    return kept;
}

} // namespace

QPainterPath textPath(const QString &text, const QFont &font, QPointF centre)
{
    QPainterPath path;
    if (text.isEmpty())
        return path;
    constexpr qsizetype kMostTexts = 4096;
    QHash<KeptTextKey, KeptText> &kept = keptTexts();
    const KeptTextKey key{text, font};
    const auto it = kept.constFind(key);
    if (it != kept.constEnd() && it->exact && stillHolds(*it, font))
        return placeText(*it, centre.x() - it->advance / 2, centre.y() + (it->ascent - it->descent) / 2);
    const QFontMetricsF m(font);
    const qreal x = centre.x() - m.horizontalAdvance(text) / 2, y = centre.y() + (m.ascent() - m.descent()) / 2;
    path.addText(x, y, font, text);
    // New, or kept with engines Qt has since let go of; a text Qt's path
    // cannot be built again for stays with Qt.
    if (it == kept.constEnd() || it->exact) {
        if (kept.size() >= kMostTexts)
            kept.clear();
        KeptText fresh = keepText(text, font);
        // A kept text is built again only where it gave Qt's own path.
        fresh.exact = fresh.exact && samePath(placeText(fresh, x, y), path);
        kept.insert(key, fresh);
    }
    return path;
}

void outlinedText(QPainter &painter, const QString &text, const QFont &font, QPointF centre, const QColor &colour,
                  double penWidth)
{
    if (text.isEmpty())
        return;
    painter.save();
    painter.setPen(QPen(colour, penWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    drawPathInPieces(painter, textPath(text, font, centre));
    painter.restore();
}

QStringList wrapWords(const QString &text, const QFont &font, double width)
{
    const QFontMetricsF m(font);
    QStringList out;
    QString current;
    for (const QString &word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (current.isEmpty()) {
            current = word;
            continue;
        }
        const QString candidate = current + QLatin1Char(' ') + word;
        if (m.horizontalAdvance(candidate) > width) {
            out.append(current);
            current = word;
        } else {
            current = candidate;
        }
    }
    if (!current.isEmpty())
        out.append(current);
    return out;
}

QString typewriterText(const QString &text, double start, double time, double charactersPerSecond)
{
    const double n = (time - start) * charactersPerSecond;
    if (!(n > 0))
        return {};
    return text.left(n >= double(text.size()) ? text.size() : qsizetype(n));
}

QString formatNumber(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("0");
    if (std::abs(value - std::round(value)) < 1e-6 || std::abs(value) >= 100)
        return QString::number(qint64(std::llround(value)));
    return QString::number(value, 'f', 1);
}

QList<CounterRow> splitCounter(const QStringList &lines)
{
    static const QRegularExpression kTrailing(QStringLiteral("^(.*?)([-+]?\\d[\\d.,;\\s]*)$"));
    static const QRegularExpression kSeparators(QStringLiteral("[,;\\s]+"));
    const QLocale c = QLocale::c();
    QList<CounterRow> out;
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty())
            continue;
        CounterRow row;
        QString values;
        const qsizetype colon = line.lastIndexOf(QLatin1Char(':'));
        if (colon >= 0) {
            row.label = line.left(colon).trimmed();
            values = line.mid(colon + 1);
        } else if (const QRegularExpressionMatch m = kTrailing.match(line); m.hasMatch()) {
            row.label = m.captured(1).trimmed();
            values = m.captured(2);
        } else {
            row.label = line;
        }
        for (const QString &part : values.split(kSeparators, Qt::SkipEmptyParts)) {
            bool ok = false;
            const double v = c.toDouble(part, &ok);
            // "nan" and "inf" read as numbers; a chart of them must stay finite.
            if (ok)
                row.values.append(std::isfinite(v) ? v : 0.0);
        }
        if (row.values.isEmpty())
            row.values.append(0);
        out.append(row);
    }
    return out;
}

QPolygonF textImage(const QString &text, const QFont &font, QSize size, double step)
{
    // Weight and style are in the key: a bold cloud must not stand in for a regular one.
    const QString key = QStringLiteral("%1|%2|%3|%4x%5|%6|%7|%8")
                            .arg(text, font.family())
                            .arg(font.pixelSize())
                            .arg(size.width())
                            .arg(size.height())
                            .arg(step, 0, 'g')
                            .arg(font.weight())
                            .arg(font.italic() ? 1 : 0);
    QHash<QString, QPolygonF> &cache = pointCache();
    if (const auto it = cache.constFind(key); it != cache.constEnd())
        return it.value();

    QPolygonF points;
    if (size.width() > 0 && size.height() > 0 && !text.isEmpty()) {
        QImage grey(size, QImage::Format_Grayscale8);
        grey.fill(0);
        {
            QPainter p(&grey);
            p.setRenderHint(QPainter::Antialiasing);
            const QStringList lines = text.split(QLatin1Char('\n'));
            const double h = QFontMetricsF(font).height();
            const double n = double(lines.size());
            for (qsizetype j = 0; j < lines.size(); ++j) {
                fillText(p, lines.at(j), font,
                         QPointF(size.width() / 2.0, size.height() / 2.0 + h * (double(j) - (n - 1) / 2)), Qt::white);
            }
        }
        const double rounded = std::isfinite(step) ? std::round(step) : 0;
        const int g = rounded > 2 ? int(std::min(rounded, 1e6)) : 2;
        for (int y = 0; y < size.height(); y += g) {
            const uchar *line = grey.constScanLine(y);
            for (int x = 0; x < size.width(); x += g) {
                if (line[x] > 128)
                    points.append(QPointF(x, y));
            }
        }
        while (points.size() > kMostPoints) {
            QPolygonF half;
            half.reserve((points.size() + 1) / 2);
            for (qsizetype i = 0; i < points.size(); i += 2)
                half.append(points.at(i));
            points = half;
        }
    }
    if (cache.size() > kCacheEntries)
        cache.clear();
    cache.insert(key, points);
    return points;
}

int textImageCacheSize()
{
    return int(pointCache().size());
}

bool textPathIsKept(const QString &text, const QFont &font)
{
    const auto it = keptTexts().constFind(KeptTextKey{text, font});
    return it != keptTexts().constEnd() && it->exact;
}

} // namespace editor
