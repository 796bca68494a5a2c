/*
 * Rewrites or reads a subtitle look key by parsing it into a SubtitleLook, so fields not replaced
 * carry over from the old key.
 */
#include "studio/ui/widgets/sourcelooks.h"

#include "studio/model/subtitlelook.h"

#include <QCollator>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

QString subtitleLookKey(const QString &oldKey, int style, double sizePct, const QString &colorName)
{
    SubtitleLook look = SubtitleLook::parse(oldKey);
    look.design = std::clamp(style, 0, SubtitleLook::kDesigns - 1);
    look.sizePercent = std::clamp(sizePct, SubtitleLook::kMinSize, SubtitleLook::kMaxSize);
    // A name Qt cannot read as a colour leaves the old key's colour.
    if (QColor::isValidColorName(colorName))
        look.color = QColor::fromString(colorName);
    return look.key();
}

int subtitleLookStyle(const QString &key)
{
    return SubtitleLook::parse(key).design;
}
