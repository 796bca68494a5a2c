#pragma once

// Layers the studio tests build their scenes from.
#include "studio/model/scene.h"

#include <QColor>
#include <QRectF>

namespace testsupport {

// A visible layer of one colour over the whole canvas, named after the colour.
inline Source solidLayer(const QColor &c)
{
    Source s;
    s.kind = int(SourceKind::SolidColor);
    s.name = c.name();
    s.color = c;
    s.visible = true;
    s.rect = QRectF(0, 0, 1, 1);
    return s;
}

} // namespace testsupport
