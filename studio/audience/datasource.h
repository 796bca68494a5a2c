#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// One live data source of the data hub (a news feed, weather, a table).
struct DataSource
{
    QString name = QStringLiteral("News");
    int kind = 0; // 0: news feed
    QString address;
    int refresh = 60; // seconds
    QString mapping;
    double lat = 40.1792;
    double lon = 44.4991;
    bool on = true;
    bool ticker = false;
    int row = 0;
    QStringList items;
    QHash<QString, QString> values;
    QList<QStringList> table;
    QString status;
    QDateTime fetchedAt;
    int error = 0; // 1 after a failed refresh
};
