#include "editor/graphics/titles/flatextrusion.h"

#include "common/onepassfill.h"
#include "editor/graphics/titles/columnpaint.h"
#include "editor/graphics/titles/extrusion.h"
#include "editor/graphics/titles/pathparts.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QRegion>

#include <cmath>
#include <memory>
#include <optional>
#include <vector>

namespace editor {

namespace {

// Where the copies go: the one-pass fills (onepassfill.h), held and blended
// row by row for all copies at once. A band painter of columnpaint.h is
// clipped to its band, which the one-pass fills do not take; they are drawn
// instead by an unclipped painter on the same pixels kept to the band by a
// window, the very bytes the clipped painter gives there. Anything else is
// left to the painter.
class CopyFills
{
public:
    CopyFills(QPainter &painter, const std::optional<NeededArea> &needed)
        : m_painter(&painter)
    {
        if (!needed)
            return;
        const QRect band(QPoint(int(needed->left), int(needed->top)),
                         QPoint(int(needed->right) - 1, int(needed->bottom) - 1));
        QPaintEngine *engine = painter.paintEngine();
        if (!engine || engine->type() != QPaintEngine::Raster || !painter.device()
            || painter.device()->devType() != QInternal::Image || !clippedToBand(painter, band)
            || painter.compositionMode() != QPainter::CompositionMode_SourceOver) {
            m_plain = true;
            return;
        }
        const auto *image = static_cast<const QImage *>(painter.device());
        if (image->format() != QImage::Format_ARGB32_Premultiplied || image->devicePixelRatio() != 1) {
            m_plain = true;
            return;
        }
        // The engine paints into the data it found at its start; bits() could
        // detach a shared copy away from it.
        m_view = std::make_unique<QImage>(const_cast<uchar *>(image->constBits()), image->width(), image->height(),
                                          image->bytesPerLine(), image->format());
        m_viewPainter = std::make_unique<QPainter>(m_view.get());
        m_viewPainter->setRenderHints(painter.renderHints());
        m_viewPainter->setTransform(painter.combinedTransform());
        m_viewPainter->setOpacity(painter.opacity());
        m_viewPainter->setPen(Qt::NoPen);
        m_window.emplace(band);
        m_painter = m_viewPainter.get();
    }

    ~CopyFills()
    {
        // Held fills are blended before the painter draws again.
        m_batch.reset();
        m_window.reset();
    }

    // One group of letters (pathparts.h), or the whole outline.
    void fill(const QPainterPath &path, const QColor &colour, bool whole)
    {
        if (m_plain) {
            if (whole)
                fillInParts(*m_painter, path, colour);
            else
                m_painter->fillPath(path, colour);
            return;
        }
        m_painter->setPen(Qt::NoPen);
        m_painter->setBrush(colour);
        drawPathOnePass(*m_painter, path);
    }

private:
    // Whether the painter's whole clip is the band, in device pixels.
    static bool clippedToBand(const QPainter &painter, const QRect &band)
    {
        if (!painter.hasClipping() || painter.clipRegion().rectCount() != 1)
            return false;
        const QRectF device = painter.combinedTransform().mapRect(painter.clipBoundingRect());
        constexpr double kSlack = 1e-6;
        return std::abs(device.left() - band.left()) < kSlack && std::abs(device.top() - band.top()) < kSlack
            && std::abs(device.right() - (band.left() + band.width())) < kSlack
            && std::abs(device.bottom() - (band.top() + band.height())) < kSlack;
    }

    QPainter *m_painter;
    bool m_plain = false;
    std::unique_ptr<QImage> m_view;
    std::unique_ptr<QPainter> m_viewPainter;
    std::optional<OnePassWindow> m_window;
    std::optional<OnePassBatch> m_batch{std::in_place};
};

} // namespace

void paintFlatExtrusion(QPainter &painter, const QPainterPath &outline, QPointF reach, int copies,
                        const QColor &nearColour, const QColor &farColour)
{
    // A thread drawing some columns splits the outline once and moves
    // only the groups of letters that reach them.
    const std::optional<NeededArea> needed = neededArea(painter);
    const QTransform device = painter.combinedTransform();
    const std::vector<QPainterPath> parts = needed && device.type() <= QTransform::TxTranslate
        ? pathParts(outline, device, 0)
        : std::vector<QPainterPath>();
    std::vector<QRectF> boxes;
    for (const QPainterPath &part : parts)
        boxes.push_back(device.mapRect(part.controlPointRect()).adjusted(-3, -3, 3, 3));
    CopyFills fills(painter, needed);
    for (int j = copies; j >= 1; --j) {
        const double s = double(j) / copies;
        const QPointF offset = reach * s;
        const QColor colour = lerpColour(nearColour, farColour, s);
        if (parts.empty()) {
            fills.fill(outline.translated(offset), colour, true);
            continue;
        }
        for (size_t k = 0; k < parts.size(); ++k) {
            const QRectF box = boxes[k].translated(offset);
            if (box.right() < needed->left || box.left() >= needed->right || box.bottom() < needed->top
                || box.top() >= needed->bottom)
                continue;
            fills.fill(parts[k].translated(offset), colour, false);
        }
    }
}

} // namespace editor
