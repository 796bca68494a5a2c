#pragma once

#include "editor/model/project.h"

#include <QPointF>
#include <QRectF>
#include <QTransform>

namespace editor {

// View ↔ picture coordinates of one clip at the playhead: picture points are
// the clip's source pixels from its centre; the canvas is the project frame.
class PictureMapping
{
public:
    PictureMapping(const Project &project, const Clip *clip, int64_t playhead, const QRectF &pictureRect);

    bool isValid() const { return m_ok; }
    // (0, 0) when the mapping fails; a NaN point passes through.
    QPointF toView(QPointF picture) const;
    bool fromView(QPointF view, QPointF *picture) const;
    // View pixels per picture pixel.
    double lengthScale() const;
    // Canvas pixels per view pixel, for moves measured in the view.
    double canvasPerView() const;

private:
    bool m_ok = false;
    QTransform m_picture; // picture → canvas
    QTransform m_inverse;
    bool m_invertible = false;
    QRectF m_rect;
    double m_projectWidth = 1;
};

} // namespace editor
