#include "editor/model/transition.h"

#include "editor/model/documentjson.h"

#include <algorithm>
#include <cmath>

namespace editor {

namespace {

// Written as decimal text; a whole JSON number means the same length, so it
// is taken too rather than read as no transition.
int64_t readLength(const QJsonObject &o)
{
    const QJsonValue v = o.value(QLatin1String("length"));
    if (v.isDouble()) {
        const double d = v.toDouble();
        if (!std::isfinite(d) || d != std::floor(d) || d < 1)
            return 0;
        return int64_t(std::min(d, double(docjson::FrameLimit)));
    }
    return std::max<int64_t>(0, docjson::readInt64(o, "length"));
}

} // namespace

Transition Transition::fromJson(const QJsonObject& o)
{
    using namespace docjson;
    Transition t;
    t.kind = readString(o, "kind");
    t.length = readLength(o);
    t.ease = readInt(o, "ease", 3, 0, 7);
    t.direction = std::max(0, readInt(o, "direction", 0));
    t.softness = readInt(o, "softness", 10, 0, 100);
    // The alpha of an "#aarrggbb" colour is kept: a half-transparent dip shows the pictures through it.
    // Text that names no colour reads as the default, as the writer would store it.
    t.color = readColor(o, "color", QColor(0, 0, 0));
    t.image = readString(o, "image");
    t.name = readString(o, "name");
    return t;
}

QJsonObject Transition::toJson(const Transition& t)
{
    QJsonObject o;
    o.insert(QStringLiteral("kind"), t.kind);
    o.insert(QStringLiteral("length"), QString::number(t.length));
    o.insert(QStringLiteral("ease"), t.ease);
    if (t.direction != 0)
        o.insert(QStringLiteral("direction"), t.direction);
    if (t.softness != 10)
        o.insert(QStringLiteral("softness"), t.softness);
    if (t.color != QColor(0, 0, 0))
        o.insert(QStringLiteral("color"), t.color.name(t.color.alpha() == 255 ? QColor::HexRgb : QColor::HexArgb));
    if (!t.image.isEmpty())
        o.insert(QStringLiteral("image"), t.image);
    if (!t.name.isEmpty())
        o.insert(QStringLiteral("name"), t.name);
    return o;
}

} // namespace editor
