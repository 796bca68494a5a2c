#pragma once

// Layers the studio tests build their scenes from.
#include "studio/model/scene.h"

#include <QColor>
#include <QRectF>
#include <QString>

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

// A layer of a kind with a name and a path (a device, file or address).
inline Source namedLayer(SourceKind kind, const QString &name, const QString &path, bool visible = true)
{
    Source s;
    s.kind = int(kind);
    s.name = name;
    s.path = path;
    s.visible = visible;
    return s;
}

} // namespace testsupport
