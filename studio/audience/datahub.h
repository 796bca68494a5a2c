#pragma once

#include <QMap>
#include <QObject>
#include <QString>

class Database;

// Live data sources: feeds, weather, tables.
class DataHub : public QObject
{
    Q_OBJECT
public:
    explicit DataHub(Database *database, QObject *parent = nullptr);
    // Every current value as text, by "source name.field name".
    QMap<QString, QString> values() const { return m_values; }
    void setValue(const QString &key, const QString &text)
    {
        m_values.insert(key, text);
        emit changed();
    }

signals:
    void changed();

private:
    QMap<QString, QString> m_values;
};
