#pragma once

#include <QColor>
#include <QList>
#include <QString>

class WeatherMap;

// One entry of a chart's data text.
struct CgChartItem
{
    QString label;
    double value = 0;
    QColor color; // invalid: the painter picks one
};

// One place of a map.
struct CgPlace
{
    QString name;
    double latitude = 0;
    double longitude = 0;
};

// Entries of a chart text; a given, still empty unit receives the words after
// the first number that has any.
QList<CgChartItem> cgChartItems(const QString &text, QString *unit = nullptr);
// The first number in a text with its written decimals and the rest after it.
bool cgNumberInText(const QString &text, double *value, int *decimals, QString *rest);
// A place by coordinates in brackets or by a city name of the map, then of "world".
bool findCgPlace(const WeatherMap *map, const QString &line, CgPlace *place);
