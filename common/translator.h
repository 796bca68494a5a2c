#pragma once

#include <QHash>
#include <QString>
#include <QTranslator>

// Interface translator: one flat table from English source text to the
// translation, read from the catalogue ":/i18n/<code>.json".
class Translator : public QTranslator
{
    Q_OBJECT
public:
    explicit Translator(QObject *parent = nullptr);

    // Reads the catalogue of a language code; false when it is missing or
    // not a JSON object. The code goes into a resource path only when plain.
    bool load(const QString &code);

    QString translate(const char *context, const char *sourceText,
                      const char *disambiguation = nullptr, int n = -1) const override;
    bool isEmpty() const override;

    // A language code that is safe to put into a path: letters, with one
    // optional region ("hy", "ru", "pt_BR", "en-US").
    static bool isPlainLanguageCode(const QString &code);

private:
    QHash<QString, QString> m_table;
};
