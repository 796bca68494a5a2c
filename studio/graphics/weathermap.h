#pragma once

#include <QJsonObject>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <memory>

// The geography behind the weather board's map layout and the CG's map: a
// box in degrees, outlines already projected, a graticule spacing, a credit
// and named places. Made once and never changed, shared by pointer; one
// process-wide cache keeps the maps loaded by name.
class WeatherMap
{
public:
    struct City
    {
        QString nameEn, nameHy, nameRu;
        double latitude = 0; // degrees, unprojected
        double longitude = 0;
        bool main = false;
        QString localName() const;
    };

    QString id;
    QString nameEn, nameHy, nameRu;
    // left west longitude, top south latitude, right east longitude, bottom
    // north latitude.
    QRectF box;
    QPainterPath focus, land, water;
    QList<City> cities;
    double grid = 0.5;
    bool fromPack = false;
    QString credit;

    static std::shared_ptr<WeatherMap> fromJson(const QString &id, const QJsonObject &document);
    // The built-in names, then the ids of the packs in folders (searched in
    // order); refreshes the pack table and drops cached maps whose pack changed.
    static QStringList available(const QStringList &folders);
    // Null when neither a built-in map nor a listed pack has that name.
    static std::shared_ptr<const WeatherMap> byName(const QString &name);
    // Keeps a copy of the pack, named by its map's id, in ownFolder.
    static bool installPack(const QString &path, const QString &ownFolder, QString *name, QString *error);
    // The map document of a sealed map pack; empty when it is not one.
    static QJsonObject packDocument(const QByteArray &bytes);

    QRectF projectedBounds() const;
    QPointF project(double latitude, double longitude) const;
    QString localName() const;
    static bool nameMatches(const City &place, const QString &text);
};

// The name for the interface language ("uiLanguage" of the application).
QString nameForLanguage(const QString &en, const QString &hy, const QString &ru);
