#pragma once

#include "studio/audience/datasource.h"

#include <QList>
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

    // The sources as the studio's commands add them, until the data module holds them.
    QList<DataSource> sources() const { return m_sources; }
    void appendSource(const DataSource &source) { m_sources.append(source); }
    void save() {}
    void refresh(int index) { Q_UNUSED(index) }

signals:
    void changed();

private:
    QMap<QString, QString> m_values;
    QList<DataSource> m_sources;
};
