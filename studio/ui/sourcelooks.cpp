#include "studio/ui/sourcelooks.h"

#include "studio/engine/compositorhooks.h"

#include <QCollator>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

WeatherBoard WeatherBoard::fromJson(const QString &text, bool *ok)
{
    WeatherBoard board;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    const bool good = error.error == QJsonParseError::NoError && doc.isObject() && !doc.object().isEmpty();
    if (good) {
        board.m_object = doc.object();
        board.m_text = text;
    }
    if (ok)
        *ok = good;
    return board;
}

WeatherBoard WeatherBoard::makeDefault()
{
    QJsonArray cities;
    for (const char *name : {"Berlin", "Paris", "Rome"})
        cities.append(QJsonObject{{QStringLiteral("name"), QString::fromLatin1(name)}});
    WeatherBoard board;
    board.m_object = QJsonObject{{QStringLiteral("cities"), cities},
                                 {QStringLiteral("style"), 0},
                                 {QStringLiteral("units"), QStringLiteral("C")}};
    board.m_text = QString::fromUtf8(QJsonDocument(board.m_object).toJson(QJsonDocument::Compact));
    return board;
}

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
