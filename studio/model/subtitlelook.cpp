/*
 * Turns a subtitle look into its one-line key and back. Reading starts from the default look and
 * replaces it field by field, clamping numbers into range, so a short or damaged key still gives a
 * usable look. Writing uses the shortest digits that read back as the same number.
 */
#include "studio/model/subtitlelook.h"

#include <QLocale>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

const char *const kDesignNames[SubtitleLook::kDesigns] = {
    QT_TRANSLATE_NOOP("SubtitlesPanel", "Box behind the text"),
    QT_TRANSLATE_NOOP("SubtitlesPanel", "Band across the picture"),
    QT_TRANSLATE_NOOP("SubtitlesPanel", "Outline"),
    QT_TRANSLATE_NOOP("SubtitlesPanel", "Soft shadow"),
    QT_TRANSLATE_NOOP("SubtitlesPanel", "Yellow, cinema"),
};

// A present field that is not a number reads as 0, a missing one as its default.
double numberField(const QStringList &f, int i, double missing)
{
    // "sub|1" gives the size its default 5, while "sub|1|abc" reads 0, which the caller clamps up
    // to 2.
    if (i >= f.size())
        return missing;
    bool ok = false;
    const double v = f.at(i).toDouble(&ok);
    // NaN must not get through: std::clamp would hand it back unchanged.
    return ok && !std::isnan(v) ? v : 0.0;
}

QString shortest(double v)
{
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

} // namespace

SubtitleLook SubtitleLook::parse(const QString &key)
{
    SubtitleLook look;
    const QStringList f = key.split(QLatin1Char('|'));
    // Splitting gives at least one field, even for an empty key, so at(0) is valid.
    if (f.at(0) != QLatin1String("sub"))
        return look;
    look.design = std::clamp(f.size() > 1 ? f.at(1).toInt() : 0, 0, kDesigns - 1);
    look.sizePercent = std::clamp(numberField(f, 2, 5), kMinSize, kMaxSize);
    look.top = f.size() > 3 && f.at(3) == QLatin1String("top");
    look.edgePercent = std::clamp(numberField(f, 4, 7), 0.0, kMaxEdge);
    if (f.size() > 5 && QColor::isValidColorName(f.at(5)))
        look.color = QColor::fromString(f.at(5));
    return look;
}

QString SubtitleLook::key() const
{
    return QStringLiteral("sub|%1|%2|%3|%4|%5")
        .arg(design)
        .arg(shortest(sizePercent), top ? QStringLiteral("top") : QStringLiteral("bottom"), shortest(edgePercent),
             color.name(QColor::HexRgb));
}

QString subtitleLookName(int design)
{
    if (design < 0 || design >= SubtitleLook::kDesigns)
        return {};
    return QString::fromLatin1(kDesignNames[design]);
}
