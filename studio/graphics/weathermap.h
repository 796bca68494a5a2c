#pragma once

#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <memory>

// A map of the weather graphics as the CG reads it: a box in degrees, a
// graticule, outlines in map units and cities with their three names. This
// stand-in knows the built-in "world" map only.
class WeatherMap
{
public:
    struct City
    {
        QString names[3]; // en, hy, ru
        double lat = 0;
        double lon = 0;
    };

    double left = -180, right = 180, bottom = -60, top = 80; // degrees
    double grid = 30;
    QString credit;
    QPainterPath land, focus, water;
    QList<City> cities;

    // Shared, read-only; null when no map of that name exists.
    static std::shared_ptr<const WeatherMap> byName(const QString &name);
    static bool nameMatches(const City &city, const QString &text);

    QRectF projectedBounds() const;
    QPointF project(double latitude, double longitude) const;
};
