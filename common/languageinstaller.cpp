#include "common/languageinstaller.h"

#include "common/translator.h"

#include <QCoreApplication>

LanguageInstaller::LanguageInstaller(LanguagePolicy policy)
    : m_policy(std::move(policy))
{
}

QString LanguageInstaller::choose(const QString &option, const QString &stored, const QLocale &system) const
{
    if (!option.isEmpty())
        return option;
    if (!stored.isEmpty())
        return stored;
    for (const QString &code : m_policy.systemCodes) {
        if (QLocale(code).language() == system.language())
            return code;
    }
    return m_policy.fallback;
}

bool LanguageInstaller::install(QCoreApplication *app, const QString &code, Translator *translator) const
{
    bool installed = false;
    // Translator::load refuses codes that are not plain, so no path is made of them.
    if (code == QLatin1String("en")) {
        // The source texts are English: only the forms of counted words, where there are any.
        if (translator->load(code, m_policy.program))
            app->installTranslator(translator);
    } else if (!code.isEmpty() && translator->load(code, m_policy.program)) {
        installed = app->installTranslator(translator);
    }
    if (installed || m_policy.publishWithoutCatalogue)
        app->setProperty("uiLanguage", code);
    return installed;
}
