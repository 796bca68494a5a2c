#pragma once

#include "common/radialfill.h"

#include <QImage>
#include <QRadialGradient>
#include <QRect>

namespace editor {

// A radial gradient added onto a premultiplied ARGB32 picture, giving the
// very bytes of QPainter::fillRect(rect, gradient) with CompositionMode_Plus
// and no transform or clip (RadialFill in Plus mode). Gradients it cannot work
// out that way (more than two stops, coordinates other than the painter's or
// not finite) are not exact(), and add() leaves the picture to the painter.
class RadialPlus
{
public:
    // `wide` lets it step eight lanes at once where the processor can; both
    // ways give the same bytes.
    RadialPlus(const QRadialGradient &gradient, qreal opacity = 1, bool wide = true)
        : m_fill(gradient, opacity, wide)
    {
    }

    bool exact() const { return m_fill.exact(); }
    // Adds the gradient onto the rect's pixels inside the picture, which must
    // be Format_ARGB32_Premultiplied.
    void add(QImage &picture, const QRect &rect) const { m_fill.blend(picture, rect, RadialFill::Mode::Plus); }

private:
    RadialFill m_fill;
};

} // namespace editor
