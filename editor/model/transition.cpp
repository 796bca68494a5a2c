#include "editor/model/transition.h"

#include "editor/model/documentjson.h"

#include <algorithm>

namespace editor {

Transition Transition::fromJson(const QJsonObject& o)
{
    using namespace docjson;
    Transition t;
    t.kind = readString(o, "kind");
    t.length = std::max<int64_t>(0, readInt64(o, "length"));
    t.ease = readInt(o, "ease", 3, 0, 7);
    t.direction = std::max(0, readInt(o, "direction", 0));
    t.softness = readInt(o, "softness", 10, 0, 100);
    // Written as six digits, so only an opaque colour survives a round trip.
    t.color = readColor(o, "color", QColor(0, 0, 0));
    t.color.setAlpha(255);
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
        o.insert(QStringLiteral("color"), t.color.name(QColor::HexRgb));
    if (!t.image.isEmpty())
        o.insert(QStringLiteral("image"), t.image);
    if (!t.name.isEmpty())
        o.insert(QStringLiteral("name"), t.name);
    return o;
}

} // namespace editor
