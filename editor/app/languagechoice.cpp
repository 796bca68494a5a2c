/*
 * Supplies the editor's language policy and hands both choosing and installing to a
 * LanguageInstaller built from it on the spot, so the two calls follow the same rules and no state
 * is kept here.
 */
#include "editor/app/languagechoice.h"

namespace editor {

LanguagePolicy languagePolicy()
{
    LanguagePolicy policy;
    policy.systemCodes = {QStringLiteral("ru")};
    policy.fallback = QStringLiteral("hy");
    policy.publishWithoutCatalogue = true;
    // Entries keyed "editor|..." give the editor its own (often shorter) words.
    policy.program = QStringLiteral("editor");
    return policy;
}

QString chooseLanguage(const QString &option, const QString &stored, const QLocale &system)
{
    return LanguageInstaller(languagePolicy()).choose(option, stored, system);
}

bool installLanguage(QCoreApplication *app, const QString &code, Translator *translator)
{
    return LanguageInstaller(languagePolicy()).install(app, code, translator);
}

} // namespace editor
