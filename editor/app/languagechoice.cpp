#include "editor/app/languagechoice.h"

#include "common/translator.h"

#include <QCoreApplication>

namespace editor {

QString chooseLanguage(const QString &option, const QString &stored, const QLocale &system)
{
    if (!option.isEmpty())
        return option;
    if (!stored.isEmpty())
        return stored;
    return system.language() == QLocale::Russian ? QStringLiteral("ru") : QStringLiteral("hy");
}

bool installLanguage(QCoreApplication *app, const QString &code, Translator *translator)
{
    bool installed = false;
    // Translator::load refuses codes that are not plain, so no path is made of them.
    if (code != QLatin1String("en") && translator->load(code))
        installed = app->installTranslator(translator);
    app->setProperty("uiLanguage", code);
    return installed;
}

} // namespace editor
