#include "studio/ui/sourcelooks.h"

#include "studio/engine/compositorhooks.h"

#include <QCollator>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

QString subtitleLookKey(const QString &oldKey, int style, double sizePct, const QString &colorName)
{
    QStringList f = oldKey.split(QLatin1Char('|'));
    if (f.size() != 6 || f.at(0) != QLatin1String("sub")) {
        const SubtitleLook defaults;
        f = {QStringLiteral("sub"),
             QString(),
             QString(),
             QStringLiteral("0"),
             QString::number(defaults.distancePct, 'g', 6),
             QString()};
    }
    f[1] = QString::number(std::clamp(style, 0, 4));
    f[2] = QString::number(std::clamp(sizePct, 2.0, 12.0), 'g', 6);
    f[5] = colorName;
    return f.join(QLatin1Char('|'));
}

int subtitleLookStyle(const QString &key)
{
    return SubtitleLook::parse(key).style;
}
