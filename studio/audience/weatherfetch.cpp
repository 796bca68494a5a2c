#include "studio/audience/weatherfetch.h"

#include "studio/audience/audiencehub.h"

#include "common/boundedread.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRegularExpression>
#include <QTimeZone>

#include <cmath>
#include <vector>

namespace {

constexpr int kTransferTimeoutMs = 20000;
constexpr int kPartHours[3] = {9, 14, 20};
constexpr int kDaysAhead = 5;

struct Place
{
    const char *names[3];
    double lat;
    double lon;
};

// Latin, Armenian and Cyrillic names of each place, in the order they are compared.
const Place kPlaces[] = {
    {{"Yerevan", "Երևան", "Ереван"}, 40.1792, 44.4991},
    {{"Gyumri", "Գյումրի", "Гюмри"}, 40.7894, 43.8475},
    {{"Vanadzor", "Վանաձոր", "Ванадзор"}, 40.8128, 44.4883},
    {{"Vagharshapat", "Էջմիածին", "Эчмиадзин"}, 40.1556, 44.29},
    {{"Hrazdan", "Հրազդան", nullptr}, 40.497, 44.766},
    {{"Абовян", "Abovyan", "Աբովյան"}, 40.274, 44.6256},
    {{"Kapan", "Կապան", "Капан"}, 39.2076, 46.4058},
    {{"Goris", "Գորիս", "Горис"}, 39.5111, 46.3417},
    {{"Dilijan", "Դիլիջան", "Дилижан"}, 40.7405, 44.8636},
    {{"Sevan", "Սևան", "Севан"}, 40.548, 44.948},
    {{"Jermuk", "Ջերմուկ", nullptr}, 39.8417, 45.6694},
    {{"Armavir", "Արմավիր", nullptr}, 40.155, 44.038},
    {{"Artashat", "Արտաշատ", nullptr}, 39.9539, 44.5506},
    {{"Ijevan", "Իջևան", nullptr}, 40.8789, 45.1475},
    {{"Gavar", "Գավառ", nullptr}, 40.3589, 45.1267},
    {{"Ashtarak", "Աշտարակ", nullptr}, 40.2992, 44.3617},
    {{"Stepanakert", nullptr, nullptr}, 39.8153, 46.7519},
    {{"Moscow", "Москва", "Մոսկվա"}, 55.7558, 37.6173},
    {{"Saint Petersburg", "Санкт-Петербург", nullptr}, 59.9343, 30.3351},
    {{"Tbilisi", "Թբիլիսի", "Тбилиси"}, 41.7151, 44.8271},
    {{"Paris", "Փարիզ", "Париж"}, 48.8566, 2.3522},
    {{"London", "Лондон", nullptr}, 51.5074, -0.1278},
    {{"Los Angeles", "Լոս Անջելես", "Лос-Анджелес"}, 34.0522, -118.2437},
    {{"New York", "Нью-Йорк", nullptr}, 40.7128, -74.006},
    {{"Berlin", "Берлин", nullptr}, 52.52, 13.405},
    {{"Tehran", "Тегеран", nullptr}, 35.6892, 51.389},
    {{"Beirut", nullptr, nullptr}, 33.8938, 35.5018},
    {{"Dubai", nullptr, nullptr}, 25.2048, 55.2708},
    {{"Istanbul", nullptr, nullptr}, 41.0082, 28.9784},
    {{"Kyiv", nullptr, nullptr}, 50.4501, 30.5234},
    {{"Minsk", nullptr, nullptr}, 53.9006, 27.559},
    {{"Astana", nullptr, nullptr}, 51.1694, 71.4491},
};

int roundAway(double v)
{
    return int(std::round(v)); // std::round takes halves away from zero
}

struct Point
{
    QDateTime time;
    double temperature = 0;
    double humidity = 0;
    double wind = 0;
    QString symbol;
};

QString symbolOf(const QJsonObject &data, const char *period)
{
    return data.value(QLatin1String(period))
        .toObject()
        .value(QLatin1String("summary"))
        .toObject()
        .value(QLatin1String("symbol_code"))
        .toString();
}

} // namespace

QString weatherAddress(const QString &service, double lat, double lon)
{
    QString base = service.trimmed();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base
        + QStringLiteral("/weatherapi/locationforecast/2.0/compact?lat=%1&lon=%2")
              .arg(lat, 0, 'f', 4)
              .arg(lon, 0, 'f', 4);
}

void fetchWeather(QNetworkAccessManager *manager, double lat, double lon, QObject *context,
                  const WeatherRequest &request, WeatherDone done)
{
    QNetworkRequest r{QUrl(weatherAddress(request.service, lat, lon))};
    r.setHeader(QNetworkRequest::UserAgentHeader, request.userAgent);
    r.setTransferTimeout(kTransferTimeoutMs);
    QNetworkReply *reply = manager->get(r);
    // A service that answers without a length and never ends must not take the studio's memory.
    capReply(reply, BoundedNetworkAccess::kMaxReplyBytes);
    const QDateTime now = request.now.isValid() ? request.now : QDateTime::currentDateTime();
    QObject::connect(reply, &QNetworkReply::finished, context, [reply, now, done = std::move(done)] {
        reply->deleteLater();
        WeatherBoard::City city;
        if (replyOverCap(reply)) {
            done(false, city, QCoreApplication::translate("DataHub", "The answer is larger than 32 MiB."));
            return;
        }
        if (reply->error() != QNetworkReply::NoError) {
            done(false, city,
                 QCoreApplication::translate("DataHub", "The weather service was not reached: %1")
                     .arg(AudienceHub::networkErrorText(reply)));
            return;
        }
        if (!readWeather(reply->readAll(), now, &city)) {
            done(false, WeatherBoard::City(),
                 QCoreApplication::translate("DataHub", "The weather service sent nothing for this place."));
            return;
        }
        done(true, city, QString());
    });
}

bool readWeather(const QByteArray &body, const QDateTime &now, WeatherBoard::City *city)
{
    const QJsonArray series = QJsonDocument::fromJson(body)
                                  .object()
                                  .value(QLatin1String("properties"))
                                  .toObject()
                                  .value(QLatin1String("timeseries"))
                                  .toArray();
    if (series.isEmpty())
        return false;
    const QTimeZone zone = now.timeZone();
    std::vector<Point> points;
    points.reserve(size_t(series.size()));
    for (const QJsonValue &v : series) {
        const QJsonObject e = v.toObject();
        const QJsonObject data = e.value(QLatin1String("data")).toObject();
        const QJsonObject details =
            data.value(QLatin1String("instant")).toObject().value(QLatin1String("details")).toObject();
        Point p;
        p.time = QDateTime::fromString(e.value(QLatin1String("time")).toString(), Qt::ISODate).toTimeZone(zone);
        p.temperature = details.value(QLatin1String("air_temperature")).toDouble();
        p.humidity = details.value(QLatin1String("relative_humidity")).toDouble();
        p.wind = details.value(QLatin1String("wind_speed")).toDouble();
        p.symbol = symbolOf(data, "next_1_hours");
        if (p.symbol.isEmpty())
            p.symbol = symbolOf(data, "next_6_hours");
        points.push_back(p);
    }
    const Point &first = points.front();
    city->temperature = roundAway(first.temperature);
    city->condition = weatherFromSymbol(first.symbol);
    city->humidity = roundAway(first.humidity);
    city->wind = roundAway(first.wind * 3.6);

    const QDate today = now.date();
    auto range = [&points](const QDate &date, double *high, double *low) {
        *high = -1000;
        *low = 1000;
        bool any = false;
        for (const Point &p : points)
            if (p.time.date() == date) {
                any = true;
                *high = std::max(*high, p.temperature);
                *low = std::min(*low, p.temperature);
            }
        return any;
    };
    double high = 0;
    double low = 0;
    if (range(today, &high, &low)) {
        city->high = roundAway(high);
        city->low = roundAway(low);
    } else {
        city->high = city->low = city->temperature;
    }
    city->high = std::max(city->high, city->temperature);
    city->low = std::min(city->low, city->temperature);

    const QDateTime earliest = now.addSecs(-3600);
    for (int i = 0; i < 3; ++i)
        for (const Point &p : points)
            if (p.time.time().hour() == kPartHours[i] && p.time >= earliest) {
                city->parts[size_t(i)].temperature = roundAway(p.temperature);
                city->parts[size_t(i)].condition = weatherFromSymbol(p.symbol);
                break;
            }

    for (int d = 1; d <= kDaysAhead; ++d) {
        WeatherBoard::Day &day = city->forecast[size_t(d - 1)];
        day.condition = 1;
        const QDate date = today.addDays(d);
        int nearest = 100;
        for (const Point &p : points)
            if (p.time.date() == date && !p.symbol.isEmpty()) {
                const int distance = std::abs(p.time.time().hour() - 13);
                if (distance < nearest) {
                    nearest = distance;
                    day.condition = weatherFromSymbol(p.symbol);
                }
            }
        if (range(date, &high, &low)) {
            day.high = roundAway(high);
            day.low = roundAway(low);
        }
    }
    return true;
}

int weatherFromSymbol(const QString &code)
{
    const QString base = code.section(QLatin1Char('_'), 0, 0);
    if (base.contains(QLatin1String("thunder")))
        return 5;
    if (base.contains(QLatin1String("snow")) || base.contains(QLatin1String("sleet")))
        return 6;
    if (base.contains(QLatin1String("showers")))
        return 4;
    if (base.contains(QLatin1String("rain")))
        return 3;
    if (base == QLatin1String("fog"))
        return 7;
    if (base == QLatin1String("cloudy"))
        return 2;
    if (base == QLatin1String("partlycloudy") || base == QLatin1String("fair"))
        return 1;
    if (base == QLatin1String("clearsky"))
        return code.endsWith(QLatin1String("night")) ? 9 : 0;
    return 1;
}

bool parsePlace(const QString &text, double &lat, double &lon)
{
    const QString t = text.trimmed();
    static const QRegularExpression pair(QStringLiteral("(-?\\d+(?:\\.\\d+)?)\\s*[,;]\\s*(-?\\d+(?:\\.\\d+)?)\\s*$"));
    if (const QRegularExpressionMatch m = pair.match(t); m.hasMatch()) {
        lat = m.captured(1).toDouble();
        lon = m.captured(2).toDouble();
        return true;
    }
    for (const Place &p : kPlaces)
        for (const char *name : p.names)
            if (name && QString::fromUtf8(name).compare(t, Qt::CaseInsensitive) == 0) {
                lat = p.lat;
                lon = p.lon;
                return true;
            }
    return false;
}

int builtInPlaceNames()
{
    int n = 0;
    for (const Place &p : kPlaces)
        for (const char *name : p.names)
            n += name ? 1 : 0;
    return n;
}
