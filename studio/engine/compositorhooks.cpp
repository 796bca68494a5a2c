#include "studio/engine/compositorhooks.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace {

constexpr int kSqueezeFirst = 1900;
constexpr int kSqueezeLast = 1919;

double smooth(double x)
{
    x = std::clamp(x, 0.0, 1.0);
    return (3 - 2 * x) * x * x;
}

} // namespace

QTransform CameraView::transform(const QSize &canvas) const
{
    const double z = std::clamp(zoom, 1.0, 4.0);
    const double c = 0.5 / z;
    const double cx = std::clamp(x, c, 1 - c);
    const double cy = std::clamp(y, c, 1 - c);
    const double tx = -canvas.width() * (cx - c);
    const double ty = -canvas.height() * (cy - c);
    return QTransform(z, 0, 0, z, z * tx, z * ty);
}

SubtitleLook SubtitleLook::parse(const QString &text)
{
    SubtitleLook look;
    const QStringList f = text.split(QLatin1Char('|'));
    if (f.size() != 6 || f.at(0) != QLatin1String("sub"))
        return look;
    look.style = std::clamp(f.at(1).toInt(), 0, 4);
    bool ok = false;
    const double size = f.at(2).toDouble(&ok);
    if (ok)
        look.sizePct = std::clamp(size, 2.0, 12.0);
    look.top = f.at(3) == QLatin1String("1") || f.at(3) == QLatin1String("true");
    const double distance = f.at(4).toDouble(&ok);
    if (ok)
        look.distancePct = std::clamp(distance, 0.0, 70.0);
    if (QColor::isValidColorName(f.at(5)))
        look.color = QColor::fromString(f.at(5));
    return look;
}

GfxItem GfxItem::fromJson(const QString &json)
{
    GfxItem item;
    item.json = json;
    const QJsonObject o = QJsonDocument::fromJson(json.toUtf8()).object();
    item.type = o.value(QLatin1String("style")).toVariant().toInt();
    item.t2 = o.value(QLatin1String("t2")).toString();
    return item;
}

int defaultGfxSection(int type)
{
    if (type < 10)
        return 0;
    if (type <= 16)
        return 1;
    return 2;
}

bool isSqueezeGfx(int type)
{
    return type >= kSqueezeFirst && type <= kSqueezeLast;
}

QRectF defaultGfxSqueezeRect(const GfxItem &item, int W, int H, qint64 age, qint64 exit)
{
    QRectF area;
    switch (((item.type - 1000) % 100) / 5) {
    case 0: area = QRectF(0.068 * W, 0.285 * H, 0.447 * W, 0.431 * H); break;
    case 1: area = QRectF(0.485 * W, 0.285 * H, 0.447 * W, 0.431 * H); break;
    case 2: area = QRectF(0.2 * W, 0.2 * H, 0.6 * W, 0.6 * H); break;
    default: area = QRectF(0.05 * W, 0.06 * H, 0.9 * W, 0.7 * H); break;
    }
    double e = smooth(age / 700.0);
    if (exit >= 0)
        e *= 1 - smooth(std::clamp(exit / 500.0, 0.0, 1.0));
    return QRectF(area.x() * e, area.y() * e, W + (area.width() - W) * e, H + (area.height() - H) * e);
}
