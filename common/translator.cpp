/*
 * Loads one JSON catalogue from the resources into two hashes, plain texts and lists of plural
 * forms, and answers Qt's lookups from them. load() empties both before anything can fail, so
 * after a failed load isEmpty() is true and translate() returns null strings, on which Qt shows
 * the source text. The language code kept by load() later picks the plural form.
 */
#include "common/translator.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>

namespace {
constexpr qint64 kMaxCatalogueBytes = 16 * 1024 * 1024;
}

Translator::Translator(QObject *parent)
    : QTranslator(parent)
{
}

bool Translator::isPlainLanguageCode(const QString &code)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z]{2,8}([_-][A-Za-z0-9]{2,8})?$"));
    return plain.match(code).hasMatch();
}

int Translator::pluralForm(const QString &code, int n)
{
    const QString language = code.left(2).toLower();
    const int tens = n % 100;
    // Russian goes by the last digit except for 11 to 14: 21 takes form 0, 22 form 1, and 5, 11
    // and 12 form 2.
    if (language == QLatin1String("ru")) {
        if (n % 10 == 1 && tens != 11)
            return 0;
        return n % 10 >= 2 && n % 10 <= 4 && (tens < 12 || tens > 14) ? 1 : 2;
    }
    if (language == QLatin1String("hy"))
        return n == 0 || n == 1 ? 0 : 1;
    return n == 1 ? 0 : 1;
}

bool Translator::load(const QString &code, const QString &program)
{
    m_table.clear();
    m_forms.clear();
    m_code = code;
    if (!isPlainLanguageCode(code))
        return false;
    QFile file(QStringLiteral(":/i18n/%1.json").arg(code));
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxCatalogueBytes)
        return false;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
    if (!doc.isObject())
        return false;
    const QJsonObject obj = doc.object();
    const QString own = program.isEmpty() ? QString() : program + QLatin1Char('|');
    // The program's own entries are held apart and merged last, so they replace the shared ones
    // whatever order the keys come in.
    QHash<QString, QString> ownWords;
    QHash<QString, QStringList> ownForms;
    m_table.reserve(obj.size());
    for (auto it = obj.constBegin(); it != obj.constEnd(); ++it) {
        const bool mine = !own.isEmpty() && it.key().startsWith(own);
        const QString key = mine ? it.key().mid(own.size()) : it.key();
        if (it.value().isArray()) {
            QStringList forms;
            for (const QJsonValue &form : it.value().toArray())
                forms.append(form.toString());
            // One blank form drops the whole list, so no count can get an empty text from it.
            if (!forms.isEmpty() && !forms.contains(QString()))
                (mine ? ownForms : m_forms).insert(key, forms);
            continue;
        }
        const QString text = it.value().toString();
        if (!text.isEmpty())
            (mine ? ownWords : m_table).insert(key, text);
    }
    m_table.insert(ownWords);
    m_forms.insert(ownForms);
    return true;
}

QString Translator::translate(const char *, const char *sourceText, const char *disambiguation, int n) const
{
    if (!sourceText || isEmpty())
        return QString();
    const QString key = QString::fromUtf8(sourceText);
    // A marked text is looked up under its mark first, ahead of the plural forms, and falls back
    // to the unmarked entries.
    if (disambiguation && *disambiguation) {
        const QString where = QString::fromUtf8(disambiguation) + QLatin1Char('|') + key;
        if (const auto it = m_table.constFind(where); it != m_table.cend())
            return *it;
    }
    // Qt puts the count in place of %n afterwards.
    if (const auto forms = m_forms.constFind(key); forms != m_forms.cend())
        return forms->value(std::min(pluralForm(m_code, std::max(n, 0)), int(forms->size()) - 1));
    return m_table.value(key);
}

bool Translator::isEmpty() const
{
    return m_table.isEmpty() && m_forms.isEmpty();
}
