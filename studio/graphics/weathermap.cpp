#include "studio/graphics/weathermap.h"

#include <QPolygonF>

#include <cmath>
#include <mutex>

namespace {

QPainterPath outline(const WeatherMap &map, std::initializer_list<std::pair<double, double>> lonLat)
{
    QPolygonF poly;
    for (const auto &[lon, lat] : lonLat)
        poly << map.project(lat, lon);
    QPainterPath path;
    path.addPolygon(poly);
    path.closeSubpath();
    return path;
}

std::shared_ptr<const WeatherMap> makeWorld()
{
    auto map = std::make_shared<WeatherMap>();
    map->credit = QStringLiteral("Map: Tremola");
    const auto city = [&](const char *en, const char *hy, const char *ru, double lat, double lon) {
        WeatherMap::City c;
        c.names[0] = QString::fromUtf8(en);
        c.names[1] = QString::fromUtf8(hy);
        c.names[2] = QString::fromUtf8(ru);
        c.lat = lat;
        c.lon = lon;
        map->cities.append(c);
    };
    city("Yerevan", "Երևան", "Ереван", 40.18, 44.51);
    city("Paris", "Փարիզ", "Париж", 48.86, 2.35);
    city("London", "Լոնդոն", "Лондон", 51.51, -0.13);
    city("Moscow", "Մոսկվա", "Москва", 55.76, 37.62);
    city("Berlin", "Բեռլին", "Берлин", 52.52, 13.40);
    city("Rome", "Հռոմ", "Рим", 41.90, 12.50);
    city("Tbilisi", "Թբիլիսի", "Тбилиси", 41.72, 44.79);
    city("New York", "Նյու Յորք", "Нью-Йорк", 40.71, -74.01);
    city("Los Angeles", "Լոս Անջելես", "Лос-Анджелес", 34.05, -118.24);
    city("Tokyo", "Տոկիո", "Токио", 35.68, 139.69);
    city("Beijing", "Պեկին", "Пекин", 39.90, 116.40);
    city("Sydney", "Սիդնեյ", "Сидней", -33.87, 151.21);
    city("Cairo", "Կահիրե", "Каир", 30.04, 31.24);
    city("Rio de Janeiro", "Ռիո դե Ժանեյրո", "Рио-де-Жанейро", -22.91, -43.17);
    map->land.addPath(outline(*map, {{-168, 66}, {-60, 50}, {-80, 25}, {-100, 18}, {-125, 40}}));
    map->land.addPath(outline(*map, {{-80, 10}, {-35, -8}, {-70, -55}, {-75, -15}}));
    map->land.addPath(outline(*map, {{-10, 36}, {30, 70}, {180, 68}, {140, 35}, {105, 0}, {75, 8}, {35, 30}}));
    map->land.addPath(outline(*map, {{-17, 15}, {10, 37}, {33, 31}, {51, 12}, {20, -35}, {10, -5}}));
    map->land.addPath(outline(*map, {{114, -22}, {143, -11}, {153, -28}, {115, -34}}));
    return map;
}

} // namespace

std::shared_ptr<const WeatherMap> WeatherMap::byName(const QString &name)
{
    static std::mutex mutex;
    static std::shared_ptr<const WeatherMap> world;
    if (name.compare(QLatin1String("world"), Qt::CaseInsensitive) != 0)
        return nullptr;
    std::lock_guard lock(mutex);
    if (!world)
        world = makeWorld();
    return world;
}

bool WeatherMap::nameMatches(const City &city, const QString &text)
{
    const QString t = text.trimmed();
    for (const QString &n : city.names)
        if (!n.isEmpty() && n.compare(t, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QRectF WeatherMap::projectedBounds() const
{
    const double c = std::cos((top + bottom) / 2 * M_PI / 180);
    return QRectF(0, 0, (right - left) * c, top - bottom);
}

QPointF WeatherMap::project(double latitude, double longitude) const
{
    const double c = std::cos((top + bottom) / 2 * M_PI / 180);
    return QPointF((longitude - left) * c, std::max(top, bottom) - latitude);
}
