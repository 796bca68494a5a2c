#include "editor/graphics/broadcast/laidouttext.h"

#include "common/onepassfill.h"

#include <QtGui/private/qfontengine_p.h>
#include <QtGui/private/qpaintengine_raster_p.h>
#include <QtGui/private/qtextengine_p.h>

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainterPath>
#include <QVarLengthArray>

#include <cstring>
#include <utility>
#include <vector>

namespace editor {

namespace {

// One text item as the painter hands it to its engine: the glyphs copied out
// of the layout, which lives only as long as the drawText call.
struct Piece
{
    QPointF at;
    QByteArray memory;
    QTextItemInt item;
};

// Catches the text items a drawText call hands its engine and draws nothing.
class CatchingEngine : public QPaintEngine
{
public:
    CatchingEngine()
        : QPaintEngine(QPaintEngine::AllFeatures)
    {
    }
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    // drawText clips to its rectangle text that does not fit it, a clip the filling painter would
    // not have.
    void updateState(const QPaintEngineState &state) override
    {
        if (state.state() & (QPaintEngine::DirtyClipPath | QPaintEngine::DirtyClipRegion))
            missed = true;
    }
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override { missed = true; }
    void drawPath(const QPainterPath &) override { missed = true; }
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override { missed = true; }
    void drawTextItem(const QPointF &p, const QTextItem &textItem) override
    {
        const auto &ti = static_cast<const QTextItemInt &>(textItem);
        if (ti.fontEngine->type() == QFontEngine::Multi || ti.underlineStyle != QTextCharFormat::NoUnderline) {
            missed = true;
            return;
        }
        auto piece = std::make_unique<Piece>();
        piece->at = p;
        const int n = ti.glyphs.numGlyphs;
        piece->memory = QByteArray(qsizetype(n) * QGlyphLayout::SpaceNeeded + 1, Qt::Uninitialized);
        QGlyphLayout glyphs(piece->memory.data(), n);
        std::memcpy(glyphs.offsets, ti.glyphs.offsets, n * sizeof(QFixedPoint));
        std::memcpy(glyphs.glyphs, ti.glyphs.glyphs, n * sizeof(glyph_t));
        std::memcpy(glyphs.advances, ti.glyphs.advances, n * sizeof(QFixed));
        std::memcpy(static_cast<void *>(glyphs.justifications), ti.glyphs.justifications,
                    n * sizeof(QGlyphJustification));
        std::memcpy(static_cast<void *>(glyphs.attributes), ti.glyphs.attributes, n * sizeof(QGlyphAttributes));
        QTextItemInt &item = piece->item;
        item.descent = ti.descent;
        item.ascent = ti.ascent;
        item.width = ti.width;
        item.flags = ti.flags;
        item.justified = ti.justified;
        item.underlineStyle = ti.underlineStyle;
        item.glyphs = glyphs;
        item.fontEngine = ti.fontEngine;
        item.fontEngine->ref.ref();
        pieces.push_back(std::move(piece));
    }
    Type type() const override { return QPaintEngine::User; }

    std::vector<std::unique_ptr<Piece>> pieces;
    bool missed = false;
};

// A device of the frame's size and resolution whose engine catches text.
class CatchingDevice : public QPaintDevice
{
public:
    explicit CatchingDevice(const QImage &frame)
        : m_frame(frame)
    {
    }
    QPaintEngine *paintEngine() const override { return &m_engine; }
    CatchingEngine &engine() { return m_engine; }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth:
            return m_frame.width();
        case PdmHeight:
            return m_frame.height();
        case PdmWidthMM:
            return m_frame.widthMM();
        case PdmHeightMM:
            return m_frame.heightMM();
        case PdmNumColors:
            return m_frame.colorCount();
        case PdmDepth:
            return m_frame.depth();
        case PdmDpiX:
            return m_frame.logicalDpiX();
        case PdmDpiY:
            return m_frame.logicalDpiY();
        case PdmPhysicalDpiX:
            return m_frame.physicalDpiX();
        case PdmPhysicalDpiY:
            return m_frame.physicalDpiY();
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    const QImage &m_frame;
    mutable CatchingEngine m_engine;
};

// The glyphs whose outlines may touch the rectangle, as the raster engine keeps them.
std::pair<int, int> visibleGlyphs(const QRectF &area, QFontEngine *engine, const glyph_t *glyphs,
                                  const QFixedPoint *positions, int count)
{
    const QFixed left = QFixed::fromReal(area.left()), right = QFixed::fromReal(area.right());
    const QFixed top = QFixed::fromReal(area.top()), bottom = QFixed::fromReal(area.bottom());
    const auto meets = [&](int i) {
        const glyph_metrics_t m = engine->boundingBox(glyphs[i]);
        const QFixed x = m.x + positions[i].x, y = m.y + positions[i].y;
        return x < right && x + m.width > left && y < bottom && y + m.height > top;
    };
    int first = 0;
    while (first < count && !meets(first))
        ++first;
    int last = count - 1;
    while (last > first && !meets(last))
        --last;
    return {first, last + 1};
}

// Glyphs past the raster engine's cache size are drawn by it as one outline of them all, filled
// with the pen's brush in the engine's own fill; the one-walk fill gives that fill's pixels
// without walking a tall outline again for every band of rows. False where the engine would
// draw the item some other way.
bool fillOutlines(QPainter &painter, const Piece &piece)
{
    QPaintEngine *engine = painter.paintEngine();
    const QTextItemInt &item = piece.item;
    const QPen pen = painter.pen();
    if (!engine || engine->type() != QPaintEngine::Raster || item.glyphs.numGlyphs == 0 || pen.style() == Qt::NoPen
        || pen.brush().style() != Qt::SolidPattern)
        return false;
    auto *raster = static_cast<QRasterPaintEngine *>(engine);
    QFontEngine *font = item.fontEngine;
    const QTransform matrix = painter.combinedTransform();
    if (matrix.type() >= QTransform::TxProject || raster->shouldDrawCachedGlyphs(font, matrix)
        || !font->supportsTransformation(matrix))
        return false;
    bool invertible = false;
    const QTransform inverse = matrix.inverted(&invertible);
    if (!invertible)
        return true;
    QVarLengthArray<QFixedPoint> positions;
    QVarLengthArray<glyph_t> glyphs;
    font->getGlyphPositions(item.glyphs, QTransform::fromTranslate(piece.at.x(), piece.at.y()), item.flags, glyphs,
                            positions);
    const auto [first, end] = visibleGlyphs(inverse.mapRect(raster->clipBoundingRect()), font, glyphs.data(),
                                            positions.data(), int(glyphs.size()));
    if (first >= end)
        return true;
    QPainterPath outline;
    outline.setFillRule(Qt::WindingFill);
    font->addGlyphsToPath(glyphs.data() + first, positions.data() + first, end - first, &outline, {});
    if (outline.isEmpty())
        return true;
    // The engine turns antialiasing on for antialiased text.
    const bool smooth = painter.testRenderHint(QPainter::Antialiasing)
        || (painter.testRenderHint(QPainter::TextAntialiasing) && !(font->fontDef.styleStrategy & QFont::NoAntialias));
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(pen.brush());
    painter.setRenderHint(QPainter::Antialiasing, smooth);
    drawPathOnePass(painter, outline);
    painter.restore();
    return true;
}

} // namespace

struct LaidOutText::Pieces
{
    std::vector<std::unique_ptr<Piece>> list;
    bool ok = false;
};

LaidOutText::LaidOutText(const QImage &frame, const QFont &font, const QTransform &transform, const QRectF &rect,
                         int flags, const QString &text)
    : m_pieces(std::make_unique<Pieces>())
{
    // Words that need a fallback font are left to be drawn as usual: only text of one font is
    // known to come out the same.
    const QFontMetricsF metrics(font);
    for (const char32_t u : text.toUcs4())
        if (!metrics.inFontUcs4(u))
            return;
    CatchingDevice device(frame);
    {
        QPainter p(&device);
        p.setFont(font);
        p.setPen(Qt::black);
        p.setWorldTransform(transform);
        p.drawText(rect, flags, text);
    }
    m_pieces->list = std::move(device.engine().pieces);
    m_pieces->ok = !device.engine().missed;
}

LaidOutText::~LaidOutText()
{
    for (const auto &piece : m_pieces->list)
        if (!piece->item.fontEngine->ref.deref())
            delete piece->item.fontEngine;
}

bool LaidOutText::ok() const
{
    return m_pieces->ok;
}

void LaidOutText::fill(QPainter &painter) const
{
    QPaintEngine *engine = painter.paintEngine();
    for (const auto &piece : m_pieces->list)
        if (!fillOutlines(painter, *piece))
            engine->drawTextItem(piece->at, piece->item);
}

} // namespace editor
