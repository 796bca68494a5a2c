#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

#include <functional>

class Database;

// Writes a set of settings in one transaction, skipping the values that
// are already stored, so a save after a few changes costs a few statements.
class SettingsWriter
{
public:
    struct Outcome
    {
        int written = 0;
        int unchanged = 0;
        bool transaction = false; // the writes ran in one transaction
    };

    // Learns what the database holds for the keys, so that the first save
    // writes only what differs from it.
    void learn(const Database &database, const QList<QPair<QString, QVariant>> &values);
    Outcome write(Database &database, const QList<QPair<QString, QVariant>> &values);
    // Forgets a key, so its next value is written whatever it is.
    void forget(const QString &key) { m_stored.remove(key); }
    // For a key whose stored form changes on every write (protected
    // secrets): the text two values are compared by.
    void setComparison(const QString &key, std::function<QString(const QVariant &)> compareText);

    // The value as the settings table gives it back, for comparing.
    static QString storedText(const QVariant &value);

private:
    QString compareText(const QString &key, const QVariant &value) const;

    QHash<QString, QString> m_stored;
    QHash<QString, std::function<QString(const QVariant &)>> m_comparisons;
};
