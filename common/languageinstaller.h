#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

class QCoreApplication;
class Translator;

// How one program picks and publishes its interface language.
struct LanguagePolicy
{
    // Codes taken from the system's language when neither the option nor the
    // stored setting names one (e.g. "ru" on a Russian system).
    QStringList systemCodes;
    // The code after that; empty leaves the interface in English.
    QString fallback;
    // Whether uiLanguage names the code even when no catalogue was installed.
    bool publishWithoutCatalogue = false;
    // Whether spin boxes and Qt's own figures follow the language's decimal
    // sign (the default locale); files and addresses never take it.
    bool figuresInLanguage = false;
    // The program whose own catalogue entries ("studio|Cut") replace the
    // shared ones; empty for none.
    QString program;
};

class LanguageInstaller
{
public:
    explicit LanguageInstaller(LanguagePolicy policy);

    // The option as typed, else the stored code, else the system's language
    // when the policy lists it, else the policy's fallback.
    QString choose(const QString &option, const QString &stored, const QLocale &system = QLocale::system()) const;

    // Loads and installs the translator for the code (never for one without
    // a catalogue; for "en" or an empty code, English, only the forms of
    // counted words, which count as no catalogue) and publishes the code as the
    // application property uiLanguage as the policy says. True when the
    // translator of another language than English was installed. Qt's own
    // words follow the same language where Qt has them.
    bool install(QCoreApplication *app, const QString &code, Translator *translator) const;

private:
    LanguagePolicy m_policy;
};
