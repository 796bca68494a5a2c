#pragma once

#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QString>

#include <memory>

namespace editor {

// Text laid out on this thread and filled later from another. Qt's fonts are
// per thread and lay text out after their own history, so the layout must be
// the frame's thread's; the filling, whose spans Qt otherwise hands out to its
// pool in small batches (text under a fading opacity, large text drawn as
// outlines), can run on a pool thread, where they are filled on the spot.
class LaidOutText
{
public:
    // Lays the text out as painter.drawText(rect, flags, text) would with
    // font and transform, on a device of the frame's size.
    LaidOutText(const QImage &frame, const QFont &font, const QTransform &transform, const QRectF &rect, int flags,
                const QString &text);
    ~LaidOutText();
    LaidOutText(const LaidOutText &) = delete;
    LaidOutText &operator=(const LaidOutText &) = delete;

    // Whether every piece was caught and the primary font has every letter (otherwise
    // draw the text the usual way).
    bool ok() const;
    // Fills the pieces with the painter's pen and state (its transform the one laid out with), as
    // drawText does.
    void fill(QPainter &painter) const;

private:
    struct Pieces;
    std::unique_ptr<Pieces> m_pieces;
};

} // namespace editor
