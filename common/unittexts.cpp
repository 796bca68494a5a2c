/*
 * Builds short figure texts in the interface language. Figures with decimals go through
 * figureText, which asks uiLocale() on every call, and are then set into a unit pattern looked up
 * in the "Units" translations. Texts already handed out do not change when the language does.
 */
#include "common/unittexts.h"

#include "common/uilocale.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace {

// The callers mark their literals with QT_TRANSLATE_NOOP because the extraction tools cannot
// follow the variable passed here.
QString unit(const char *text)
{
    return QCoreApplication::translate("Units", text);
}

} // namespace

// No thousands separator: a figure beside a unit is short.
QString figureText(double value, int decimals)
{
    QLocale locale = uiLocale();
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return decimals < 0 ? locale.toString(value, 'g', 6) : locale.toString(value, 'f', decimals);
}

FigureAgainstLimit figureAgainstLimit(double value, double limit, int decimals)
{
    constexpr int kMostDecimals = 3;
    int d = std::max(0, decimals);
    // Stops at the first count of decimals that separates the two: 0.04 against 0 from one decimal
    // gives 0.0 twice, then 0.04 and 0.00.
    for (; d < kMostDecimals; ++d)
        if (figureText(value, d) != figureText(limit, d))
            break;
    FigureAgainstLimit out{figureText(value, d), figureText(limit, d)};
    if (out.value == out.limit && value != limit) {
        const double step = std::pow(10.0, -d);
        const double away = value > limit ? std::ceil(value / step) * step : std::floor(value / step) * step;
        // Rounding away can still land on the limit itself; one more step then keeps the texts
        // apart.
        out.value = figureText(away == limit ? limit + (value > limit ? step : -step) : away, d);
    }
    return out;
}

QString secondsText(double seconds, int decimals)
{
    return unit(QT_TRANSLATE_NOOP("Units", "%1 s")).arg(figureText(seconds, decimals));
}

QString bitrateText(int kbps)
{
    if (kbps < 1000)
        return unit(QT_TRANSLATE_NOOP("Units", "%1 kbps")).arg(kbps);
    return unit(QT_TRANSLATE_NOOP("Units", "%1 Mbps")).arg(figureText(kbps / 1000.0, -1));
}

QString frameRateText(double fps)
{
    // 25.0 reads 25, while 23.976 reads 23.98.
    const bool whole = fps == double(qint64(fps));
    return unit(QT_TRANSLATE_NOOP("Units", "%1 fps")).arg(figureText(fps, whole ? 0 : 2));
}

QString gigabytesText(double gigabytes, int decimals)
{
    return unit(QT_TRANSLATE_NOOP("Units", "%1 GB")).arg(figureText(gigabytes, decimals));
}

QString megabytesText(double megabytes, int decimals)
{
    return unit(QT_TRANSLATE_NOOP("Units", "%1 MB")).arg(figureText(megabytes, decimals));
}

QString millisecondsSuffix()
{
    return unit(QT_TRANSLATE_NOOP("Units", " ms"));
}

QString secondsSuffix()
{
    return unit(QT_TRANSLATE_NOOP("Units", " s"));
}

void useLanguageFigures()
{
    QLocale::setDefault(uiLocale());
}
