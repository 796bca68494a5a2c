/*
 * Builds one transform from picture to canvas for a clip at a given frame and applies the view's
 * scale and offset on each call. If there is no clip or no placement, the object stays invalid and
 * fromView returns false.
 */
#include "editor/ui/monitors/picturemapping.h"

#include "editor/render/placement.h"

#include <cmath>

namespace editor {

PictureMapping::PictureMapping(const Project &project, const Clip *clip, int64_t playhead, const QRectF &pictureRect)
    : m_rect(pictureRect),
      m_projectWidth(project.size.width() < 2 ? 1 : project.size.width())
{
    if (!clip)
        return;
    const QSizeF s = clipSourceSize(project, *clip);
    QTransform placement;
    if (!clipTransform(project, *clip, double(playhead), s, 1.0, placement))
        return;
    // Moves the origin from the source's corner to its centre before placing it: in a 1920x1080
    // source, picture point (0, 0) is source point (960, 540).
    m_picture = QTransform::fromTranslate(s.width() / 2, s.height() / 2) * placement;
    m_ok = true;
    m_inverse = m_picture.inverted(&m_invertible);
}

QPointF PictureMapping::toView(QPointF picture) const
{
    if (std::isnan(picture.x()))
        return picture;
    if (!m_ok)
        return {};
    return m_rect.topLeft() + m_picture.map(picture) * (m_rect.width() / m_projectWidth);
}

bool PictureMapping::fromView(QPointF view, QPointF *picture) const
{
    // A placement can be valid yet flattened to a line or point; toView still works then, but
    // there is no way back.
    if (!m_ok || !m_invertible)
        return false;
    *picture = m_inverse.map((view - m_rect.topLeft()) * canvasPerView());
    return true;
}

double PictureMapping::lengthScale() const
{
    // The root of the determinant averages uneven scaling: 2 across and 0.5 down gives 1.
    return m_rect.width() / m_projectWidth * std::sqrt(std::abs(m_picture.determinant()));
}

double PictureMapping::canvasPerView() const
{
    // The lower bound of 1 avoids dividing by zero for an empty view.
    return m_projectWidth / std::max(m_rect.width(), 1.0);
}

} // namespace editor
