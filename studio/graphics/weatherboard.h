#pragma once

#include <QColor>
#include <QJsonObject>
#include <QList>
#include <QRectF>
#include <QString>

#include <array>

class QPainter;

enum class WeatherCondition {
    Sunny = 0,
    PartlyCloudy,
    Cloudy,
    Rain,
    Showers,
    Thunderstorm,
    Snow,
    Fog,
    Windy,
    ClearNight,
};

enum class WeatherLayout { WholeBoard = 0, Strip, Box, Map };
enum class WeatherBackground { Sky = 0, DarkStudio, OverPicture };

// The whole content of a weather layer: cities with their weather now, three
// parts of the day and five days ahead, and how the board looks on air. It
// travels as compact JSON in the layer's path; the compositor reads it again
// for every frame, so reading never fails and keeps no cache.
class WeatherBoard
{
public:
    struct Part
    {
        int condition = 0;
        int temperature = 0;
        bool operator==(const Part &) const = default;
    };
    struct Day
    {
        QString name; // empty: the weekday is named
        int condition = 0;
        int high = 0;
        int low = 0;
        bool operator==(const Day &) const = default;
    };
    struct City
    {
        QString name;
        int condition = 0;
        int temperature = 24;
        int high = 27;
        int low = 15;
        int humidity = 40;
        int wind = 12;                 // km/h
        std::array<Part, 3> parts{};   // morning, afternoon, evening
        std::array<Day, 5> forecast{}; // day 0 is tomorrow
        bool operator==(const City &) const = default;
    };

    int layout = 0;
    int background = 0;
    QString heading;
    QString date;
    bool fahrenheit = false; // the letter only; degrees are never converted
    int days = 4;
    bool showParts = true;
    int seconds = 8;
    QColor accent{255, 170, 30};
    QString map = QStringLiteral("armenia");
    QList<City> cities;

    bool operator==(const WeatherBoard &) const = default;

    // Unreadable or empty JSON gives the sample board.
    static WeatherBoard fromJson(const QString &text);
    QString toJson() const;
    static WeatherBoard makeDefault();
    static City cityFromJson(const QJsonObject &object);
    static City newCity(const QString &name);

    QString headingText() const;
    QString dateText() const;
    static QString dayLabel(const City &city, int k, bool shortForm);

    // One city at a time in the card layouts, or every city on the map; pure
    // in the board, rect and t. cityIndex -1 plays the cities in turn.
    void paint(QPainter &painter, const QRectF &rect, qint64 t, int cityIndex) const;
    void paintForecast(QPainter &painter, const QRectF &rect, qint64 t, const City &city) const;
    void paintMap(QPainter &painter, const QRectF &rect, qint64 t) const;
};

// Display texts of the tables (context "Weather"); the index is clamped.
QString weatherConditionName(int index);
QString weatherLayoutName(int index);
QString weatherBackgroundName(int index);
QString weatherPartName(int index);
// The weekday of today + k + 1 in the interface locale, first letter capital.
QString weatherDayName(int k, bool shortForm);

// Draws weather layers on air from their path.
void registerWeatherKind();
