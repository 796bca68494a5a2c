/*
 * Reads the language property afresh at each call, so a change shows from the next one; an unset
 * or unknown language gives English.
 */
#include "common/uilocale.h"

#include <QCoreApplication>
#include <QVariant>

QLocale uiLocale()
{
    const QString language = qApp ? qApp->property("uiLanguage").toString() : QString();
    if (language == QLatin1String("hy"))
        return QLocale(QLocale::Armenian, QLocale::Armenia);
    if (language == QLatin1String("ru"))
        return QLocale(QLocale::Russian, QLocale::Russia);
    return QLocale(QLocale::English, QLocale::UnitedKingdom);
}
