/*
 * Maps one source record to a flat JSON object and back, with the rectangle split into four
 * numbers and the colour written as text.
 */
#include "studio/ui/graphics/sourcejson.h"

QJsonObject sourceToJson(const Source &s)
{
    return QJsonObject{{"kind", s.kind},       {"name", s.name},      {"x", s.rect.x()},
                       {"y", s.rect.y()},      {"w", s.rect.width()}, {"h", s.rect.height()},
                       {"visible", s.visible}, {"text", s.text},      {"color", s.color.name(QColor::HexArgb)},
                       {"path", s.path},       {"fontPct", s.fontPct}};
}

Source sourceFromJson(const QJsonObject &o)
{
    Source s;
    s.kind = o.value(QLatin1String("kind")).toInt(0);
    s.name = o.value(QLatin1String("name")).toString();
    s.rect = QRectF(o.value(QLatin1String("x")).toDouble(0), o.value(QLatin1String("y")).toDouble(0),
                    o.value(QLatin1String("w")).toDouble(0), o.value(QLatin1String("h")).toDouble(0));
    // Without the key a source counts as visible, while missing numbers become 0.
    s.visible = o.value(QLatin1String("visible")).toBool(true);
    s.text = o.value(QLatin1String("text")).toString();
    // The text carries the alpha first, half-transparent red being #80ff0000. Without the key the
    // colour stays invalid.
    s.color = o.contains(QLatin1String("color")) ? QColor(o.value(QLatin1String("color")).toString()) : QColor();
    s.path = o.value(QLatin1String("path")).toString();
    s.fontPct = o.value(QLatin1String("fontPct")).toDouble(0);
    return s;
}
