/*
 * Writes settings to the database only where their text differs from what was last known to be
 * stored. Learning fills a cache of key to text; writing compares each new value with it and
 * updates it once the writes are through. Both take their text from the same comparison, so a
 * value read back and a value about to be saved meet in one form. A key missing from the cache
 * counts as changed.
 */
#include "studio/ui/workspace/settingswriter.h"

#include "studio/app/database.h"

#include <QSqlDatabase>

QString SettingsWriter::storedText(const QVariant &value)
{
    // toString() would turn a bool into "true", which would never match a stored "1", and the
    // setting would be written again on every save.
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::QByteArray:
        return QString::fromUtf8(value.toByteArray());
    default:
        return value.isNull() ? QString() : value.toString();
    }
}

void SettingsWriter::setComparison(const QString &key, std::function<QString(const QVariant &)> compareText)
{
    m_comparisons.insert(key, std::move(compareText));
}

QString SettingsWriter::compareText(const QString &key, const QVariant &value) const
{
    const auto it = m_comparisons.constFind(key);
    return it == m_comparisons.constEnd() ? storedText(value) : (*it)(value);
}

void SettingsWriter::learn(const Database &database, const QList<QPair<QString, QVariant>> &values)
{
    for (const auto &v : values) {
        const QVariant stored = database.setting(v.first);
        if (stored.isValid())
            m_stored.insert(v.first, compareText(v.first, stored));
        else
            m_stored.remove(v.first);
    }
}

SettingsWriter::Outcome SettingsWriter::write(Database &database, const QList<QPair<QString, QVariant>> &values)
{
    Outcome out;
    QList<QPair<QString, QString>> changed;
    QList<int> rows;
    for (int i = 0; i < values.size(); ++i) {
        const QString text = compareText(values[i].first, values[i].second);
        const auto it = m_stored.constFind(values[i].first);
        if (it != m_stored.constEnd() && *it == text) {
            ++out.unchanged;
            continue;
        }
        changed.append({values[i].first, text});
        // Index in values of the entry just put in changed: if only the second of three values is
        // unchanged, rows is {0, 2}. The database gets the value itself, not its comparison text.
        rows.append(i);
    }
    if (changed.isEmpty())
        return out;
    QSqlDatabase connection = database.connection();
    out.transaction = connection.transaction();
    for (int i = 0; i < changed.size(); ++i)
        database.setSetting(changed[i].first, values[rows[i]].second);
    if (out.transaction && !connection.commit()) {
        connection.rollback();
        out.transaction = false;
        return out; // nothing learnt: the next save writes them again
    }
    for (const auto &c : changed)
        m_stored.insert(c.first, c.second);
    out.written = int(changed.size());
    return out;
}
