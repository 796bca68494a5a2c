#include "studio/engine/compositorhooks.h"

#include "studio/graphics/gfx/gfxcatalogue.h"
#include "studio/graphics/gfx/gfxrenderer.h"

#include <algorithm>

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

QString SubtitleLook::key() const
{
    return QStringLiteral("sub|%1|%2|%3|%4|%5")
        .arg(style)
        .arg(sizePct)
        .arg(top ? 1 : 0)
        .arg(distancePct)
        .arg(color.name(color.alpha() < 255 ? QColor::HexArgb : QColor::HexRgb));
}

int defaultGfxSection(int type)
{
    return gfxSectionOf(type);
}

bool isSqueezeGfx(int type)
{
    return gfxIsNextVideoType(type);
}

QRectF defaultGfxSqueezeRect(const GfxItem &item, int W, int H, qint64 age, qint64 exit)
{
    return gfxNextVideoWindow(item, W, H, double(age), double(exit));
}
