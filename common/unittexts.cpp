#include "common/unittexts.h"

#include "common/uilocale.h"

#include <QCoreApplication>

namespace {

QString unit(const char *text)
{
    return QCoreApplication::translate("Units", text);
}

// The language's number, with no thousands separator: a figure beside a unit is short.
QString figure(double value, int decimals)
{
    QLocale locale = uiLocale();
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'f', decimals);
}

} // namespace

QString bitrateText(int kbps)
{
    if (kbps < 1000)
        return unit(QT_TRANSLATE_NOOP("Units", "%1 kbps")).arg(kbps);
    // Up to three figures: 1.5, 4.5, 13, 100.
    QLocale locale = uiLocale();
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return unit(QT_TRANSLATE_NOOP("Units", "%1 Mbps")).arg(locale.toString(kbps / 1000.0, 'g', 3));
}

QString frameRateText(double fps)
{
    const bool whole = fps == double(qint64(fps));
    return unit(QT_TRANSLATE_NOOP("Units", "%1 fps")).arg(figure(fps, whole ? 0 : 2));
}

QString gigabytesText(double gigabytes, int decimals)
{
    return unit(QT_TRANSLATE_NOOP("Units", "%1 GB")).arg(figure(gigabytes, decimals));
}

QString megabytesText(double megabytes, int decimals)
{
    return unit(QT_TRANSLATE_NOOP("Units", "%1 MB")).arg(figure(megabytes, decimals));
}

QString millisecondsSuffix()
{
    return unit(QT_TRANSLATE_NOOP("Units", " ms"));
}

QString secondsSuffix()
{
    return unit(QT_TRANSLATE_NOOP("Units", " s"));
}
