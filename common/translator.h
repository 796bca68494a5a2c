#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QTranslator>

// Interface translator: one flat table from English source text to the
// translation, read from the catalogue ":/i18n/<code>.json". Both programs
// share that catalogue; an entry keyed "<program>|<text>" gives one program
// its own word for a text the other program means differently, and one keyed
// "<disambiguation>|<text>" gives the text its own word where it is marked
// with that disambiguation (a short one where room is short). A text with
// a count (%n) may have a list of its forms instead, in the order of the
// language's plural rule (English and Armenian: one, other; Russian: one,
// few, many).
class Translator : public QTranslator
{
    Q_OBJECT
public:
    explicit Translator(QObject *parent = nullptr);

    // Reads the catalogue of a language code; false when it is missing or
    // not a JSON object. The code goes into a resource path only when plain.
    // The program's own entries replace the shared ones they name.
    bool load(const QString &code, const QString &program = QString());

    QString translate(const char *context, const char *sourceText,
                      const char *disambiguation = nullptr, int n = -1) const override;
    bool isEmpty() const override;

    // A language code that is safe to put into a path: letters, with one
    // optional region ("hy", "ru", "pt_BR", "en-US").
    static bool isPlainLanguageCode(const QString &code);
    // Which of the language's forms a count takes.
    static int pluralForm(const QString &code, int n);

private:
    QHash<QString, QString> m_table;
    QHash<QString, QStringList> m_forms;
    QString m_code;
};
