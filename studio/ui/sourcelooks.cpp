#include "studio/ui/sourcelooks.h"

#include "studio/model/subtitlelook.h"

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
    SubtitleLook look = SubtitleLook::parse(oldKey);
    look.design = std::clamp(style, 0, SubtitleLook::kDesigns - 1);
    look.sizePercent = std::clamp(sizePct, SubtitleLook::kMinSize, SubtitleLook::kMaxSize);
    if (QColor::isValidColorName(colorName))
        look.color = QColor::fromString(colorName);
    return look.key();
}

int subtitleLookStyle(const QString &key)
{
    return SubtitleLook::parse(key).design;
}
