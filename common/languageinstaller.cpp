#include "common/languageinstaller.h"

#include "common/translator.h"
#include "common/unittexts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace {

// Qt's own dialogs and keys ("Look in:", "File name:", "Open") in the
// language, for the languages Qt has its words in. Installed after the
// catalogue so it is asked first: it answers only for Qt's own classes.
void installQtWords(QCoreApplication *app, const QString &code)
{
    auto *qt = app->findChild<QTranslator *>(QStringLiteral("qtWords"), Qt::FindDirectChildrenOnly);
    if (!qt) {
        qt = new QTranslator(app);
        qt->setObjectName(QStringLiteral("qtWords"));
    }
    QCoreApplication::removeTranslator(qt);
    if (code.isEmpty() || code == QLatin1String("en"))
        return;
    if (qt->load(QStringLiteral("qtbase_") + code, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qt);
}

} // namespace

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
    if (code.isEmpty() || code == QLatin1String("en")) {
        // The source texts are English: only the forms of counted words, where there are any.
        if (translator->load(QStringLiteral("en"), m_policy.program))
            app->installTranslator(translator);
    } else if (translator->load(code, m_policy.program)) {
        installed = app->installTranslator(translator);
    }
    installQtWords(app, installed ? code : QString());
    if (installed || m_policy.publishWithoutCatalogue)
        app->setProperty("uiLanguage", code);
    if (m_policy.figuresInLanguage)
        useLanguageFigures();
    return installed;
}
