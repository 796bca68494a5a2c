#pragma once

#include <QObject>

class Database;

// Live data sources: feeds, weather, tables.
class DataHub : public QObject
{
    Q_OBJECT
public:
    explicit DataHub(Database *database, QObject *parent = nullptr);
};
