#!/usr/bin/env python3
"""Writes the two built-in weather maps from public-domain country outlines.

  weather-maps.py RESOURCES    writes RESOURCES/weathermaps/armenia.json
                               and RESOURCES/maps/world.json

Run once by hand, never by the build; the output is committed. The outlines
are Natural Earth's 1:50m countries as Debian ships them in the package
r-cran-rnaturalearthdata, read through R (r-base-core); the country map's
lakes are GSHHG's high-resolution lake shores as Debian ships them in
gmt-gshhg-high, read through GMT; the places are listed below.
Needs: apt-get install r-cran-rnaturalearthdata gmt gmt-gshhg-high.
"""
import json
import math
import os
import subprocess
import sys

SOURCE = "Natural Earth 1:50m admin 0 countries (public domain), Debian r-cran-rnaturalearthdata"

# One line per outer ring: the country's name, a tab, then "lon,lat;lon,lat;...".
# Holes are left out: the maps fill with the winding rule.
DUMP = r"""
suppressMessages(library(rnaturalearthdata))
d <- countries50
for (k in seq_along(d@polygons)) for (q in d@polygons[[k]]@Polygons) {
  if (q@hole) next
  c <- q@coords
  cat(as.character(d$admin[k]), "\t", paste(sprintf("%.6f,%.6f", c[,1], c[,2]), collapse=";"), "\n", sep="")
}
"""

LAKES_SOURCE = "GSHHG high-resolution lake shores (LGPL), Debian gmt-gshhg-high"

ARMENIA_BOX = (43.25, 38.75, 46.75, 41.4)
# Lakes smaller than this (square degrees, about 50 km2 here) are left out.
ARMENIA_LAKE_AREA = 0.0055
ARMENIA_LAKE_TOLERANCE = 0.004
WORLD_BOX = (-170.0, -56.0, 180.0, 76.0)
WORLD_OUTLINES = 399

# English, Armenian, Russian, latitude, longitude; the first ten are the main cities.
ARMENIA_PLACES = [
    ("Yerevan", "Երևան", "Ереван", 40.1792, 44.4991),
    ("Gyumri", "Գյումրի", "Гюмри", 40.7942, 43.8453),
    ("Vanadzor", "Վանաձոր", "Ванадзор", 40.8128, 44.4883),
    ("Ijevan", "Իջևան", "Иджеван", 40.8756, 45.1492),
    ("Sevan", "Սևան", "Севан", 40.5473, 44.948),
    ("Jermuk", "Ջերմուկ", "Джермук", 39.8417, 45.6722),
    ("Goris", "Գորիս", "Горис", 39.5111, 46.3417),
    ("Kapan", "Կապան", "Капан", 39.2075, 46.4058),
    ("Meghri", "Մեղրի", "Мегри", 38.9036, 46.2444),
    ("Armavir", "Արմավիր", "Армавир", 40.1544, 44.0381),
    ("Vagharshapat", "Վաղարշապատ", "Вагаршапат", 40.165, 44.2931),
    ("Abovyan", "Աբովյան", "Абовян", 40.2739, 44.6256),
    ("Hrazdan", "Հրազդան", "Раздан", 40.4972, 44.7661),
    ("Artashat", "Արտաշատ", "Арташат", 39.9539, 44.5506),
    ("Ashtarak", "Աշտարակ", "Аштарак", 40.2992, 44.3614),
    ("Dilijan", "Դիլիջան", "Дилижан", 40.7408, 44.8631),
    ("Sisian", "Սիսիան", "Сисиан", 39.5208, 46.0322),
    ("Alaverdi", "Ալավերդի", "Алаверди", 41.0978, 44.6722),
    ("Stepanavan", "Ստեփանավան", "Степанаван", 41.0075, 44.3867),
    ("Gavar", "Գավառ", "Гавар", 40.3589, 45.1267),
    ("Yeghegnadzor", "Եղեգնաձոր", "Ехегнадзор", 39.7611, 45.3333),
    ("Artik", "Արթիկ", "Артик", 40.6172, 43.9758),
    ("Martuni", "Մարտունի", "Мартуни", 40.1397, 45.3064),
    ("Ararat", "Արարատ", "Арарат", 39.8306, 44.705),
]

WORLD_PLACES = [
    ("London", "Լոնդոն", "Лондон", 51.5074, -0.1278),
    ("Paris", "Փարիզ", "Париж", 48.8566, 2.3522),
    ("Berlin", "Բեռլին", "Берлин", 52.52, 13.405),
    ("Madrid", "Մադրիդ", "Мадрид", 40.4168, -3.7038),
    ("Rome", "Հռոմ", "Рим", 41.9028, 12.4964),
    ("Moscow", "Մոսկվա", "Москва", 55.7558, 37.6173),
    ("Yerevan", "Երևան", "Ереван", 40.1792, 44.4991),
    ("Tbilisi", "Թբիլիսի", "Тбилиси", 41.7151, 44.8271),
    ("Kyiv", "Կիև", "Киев", 50.4501, 30.5234),
    ("Minsk", "Մինսկ", "Минск", 53.9006, 27.559),
    ("Warsaw", "Վարշավա", "Варшава", 52.2297, 21.0122),
    ("Prague", "Պրահա", "Прага", 50.0755, 14.4378),
    ("Vienna", "Վիեննա", "Вена", 48.2082, 16.3738),
    ("Budapest", "Բուդապեշտ", "Будапешт", 47.4979, 19.0402),
    ("Bucharest", "Բուխարեստ", "Бухарест", 44.4268, 26.1025),
    ("Sofia", "Սոֆիա", "София", 42.6977, 23.3219),
    ("Athens", "Աթենք", "Афины", 37.9838, 23.7275),
    ("Istanbul", "Ստամբուլ", "Стамбул", 41.0082, 28.9784),
    ("Ankara", "Անկարա", "Анкара", 39.9334, 32.8597),
    ("Lisbon", "Լիսաբոն", "Лиссабон", 38.7223, -9.1393),
    ("Dublin", "Դուբլին", "Дублин", 53.3498, -6.2603),
    ("Amsterdam", "Ամստերդամ", "Амстердам", 52.3676, 4.9041),
    ("Brussels", "Բրյուսել", "Брюссель", 50.8503, 4.3517),
    ("Copenhagen", "Կոպենհագեն", "Копенгаген", 55.6761, 12.5683),
    ("Oslo", "Օսլո", "Осло", 59.9139, 10.7522),
    ("Stockholm", "Ստոկհոլմ", "Стокгольм", 59.3293, 18.0686),
    ("Helsinki", "Հելսինկի", "Хельсинки", 60.1699, 24.9384),
    ("Reykjavik", "Ռեյկյավիկ", "Рейкьявик", 64.1466, -21.9426),
    ("Riga", "Ռիգա", "Рига", 56.9496, 24.1052),
    ("Vilnius", "Վիլնյուս", "Вильнюс", 54.6872, 25.2797),
    ("Tallinn", "Տալլին", "Таллин", 59.437, 24.7536),
    ("Belgrade", "Բելգրադ", "Белград", 44.7866, 20.4489),
    ("Zagreb", "Զագրեբ", "Загреб", 45.815, 15.9819),
    ("Bern", "Բեռն", "Берн", 46.948, 7.4474),
    ("Zurich", "Ցյուրիխ", "Цюрих", 47.3769, 8.5417),
    ("Geneva", "Ժնև", "Женева", 46.2044, 6.1432),
    ("Milan", "Միլան", "Милан", 45.4642, 9.19),
    ("Barcelona", "Բարսելոնա", "Барселона", 41.3851, 2.1734),
    ("Munich", "Մյունխեն", "Мюнхен", 48.1351, 11.582),
    ("Hamburg", "Համբուրգ", "Гамбург", 53.5511, 9.9937),
    ("Marseille", "Մարսել", "Марсель", 43.2965, 5.3698),
    ("Saint Petersburg", "Սանկտ Պետերբուրգ", "Санкт-Петербург", 59.9311, 30.3609),
    ("Chisinau", "Քիշնև", "Кишинёв", 47.0105, 28.8638),
    ("Baku", "Բաքու", "Баку", 40.4093, 49.8671),
    ("Tehran", "Թեհրան", "Тегеран", 35.6892, 51.389),
    ("Baghdad", "Բաղդադ", "Багдад", 33.3152, 44.3661),
    ("Damascus", "Դամասկոս", "Дамаск", 33.5138, 36.2765),
    ("Beirut", "Բեյրութ", "Бейрут", 33.8938, 35.5018),
    ("Jerusalem", "Երուսաղեմ", "Иерусалим", 31.7683, 35.2137),
    ("Amman", "Ամման", "Амман", 31.9454, 35.9284),
    ("Riyadh", "Էր Ռիադ", "Эр-Рияд", 24.7136, 46.6753),
    ("Dubai", "Դուբայ", "Дубай", 25.2048, 55.2708),
    ("Abu Dhabi", "Աբու Դաբի", "Абу-Даби", 24.4539, 54.3773),
    ("Doha", "Դոհա", "Доха", 25.2854, 51.531),
    ("Kuwait City", "Էլ Քուվեյթ", "Эль-Кувейт", 29.3759, 47.9774),
    ("Muscat", "Մասկատ", "Маскат", 23.588, 58.3829),
    ("Cairo", "Կահիրե", "Каир", 30.0444, 31.2357),
    ("Alexandria", "Ալեքսանդրիա", "Александрия", 31.2001, 29.9187),
    ("Tunis", "Թունիս", "Тунис", 36.8065, 10.1815),
    ("Algiers", "Ալժիր", "Алжир", 36.7538, 3.0588),
    ("Casablanca", "Կասաբլանկա", "Касабланка", 33.5731, -7.5898),
    ("Rabat", "Ռաբաթ", "Рабат", 34.0209, -6.8416),
    ("Tripoli", "Տրիպոլի", "Триполи", 32.8872, 13.1913),
    ("Khartoum", "Խարթում", "Хартум", 15.5007, 32.5599),
    ("Addis Ababa", "Ադդիս Աբեբա", "Аддис-Абеба", 8.9806, 38.7578),
    ("Nairobi", "Նայրոբի", "Найроби", -1.2921, 36.8219),
    ("Dar es Salaam", "Դար էս Սալամ", "Дар-эс-Салам", -6.7924, 39.2083),
    ("Kampala", "Կամպալա", "Кампала", 0.3476, 32.5825),
    ("Lagos", "Լագոս", "Лагос", 6.5244, 3.3792),
    ("Abuja", "Աբուջա", "Абуджа", 9.0765, 7.3986),
    ("Accra", "Աքրա", "Аккра", 5.6037, -0.187),
    ("Dakar", "Դաքար", "Дакар", 14.7167, -17.4677),
    ("Kinshasa", "Կինշասա", "Киншаса", -4.4419, 15.2663),
    ("Luanda", "Լուանդա", "Луанда", -8.839, 13.2894),
    ("Johannesburg", "Յոհանեսբուրգ", "Йоханнесбург", -26.2041, 28.0473),
    ("Cape Town", "Քեյփթաուն", "Кейптаун", -33.9249, 18.4241),
    ("Harare", "Հարարե", "Хараре", -17.8252, 31.0335),
    ("Antananarivo", "Անտանանարիվու", "Антананариву", -18.8792, 47.5079),
    ("Kabul", "Քաբուլ", "Кабул", 34.5553, 69.2075),
    ("Tashkent", "Տաշքենդ", "Ташкент", 41.2995, 69.2401),
    ("Almaty", "Ալմաթի", "Алматы", 43.222, 76.8512),
    ("Astana", "Աստանա", "Астана", 51.1694, 71.4491),
    ("Bishkek", "Բիշքեկ", "Бишкек", 42.8746, 74.5698),
    ("Dushanbe", "Դուշանբե", "Душанбе", 38.5598, 68.787),
    ("Ashgabat", "Աշխաբադ", "Ашхабад", 37.9601, 58.3261),
    ("Islamabad", "Իսլամաբադ", "Исламабад", 33.6844, 73.0479),
    ("Karachi", "Կարաչի", "Карачи", 24.8607, 67.0011),
    ("Delhi", "Դելի", "Дели", 28.7041, 77.1025),
    ("Mumbai", "Մումբայ", "Мумбаи", 19.076, 72.8777),
    ("Kolkata", "Կալկաթա", "Калькутта", 22.5726, 88.3639),
    ("Chennai", "Չեննայ", "Ченнаи", 13.0827, 80.2707),
    ("Bangalore", "Բենգալուրու", "Бангалор", 12.9716, 77.5946),
    ("Kathmandu", "Կատմանդու", "Катманду", 27.7172, 85.324),
    ("Dhaka", "Դաքքա", "Дакка", 23.8103, 90.4125),
    ("Colombo", "Կոլոմբո", "Коломбо", 6.9271, 79.8612),
    ("Yangon", "Յանգոն", "Янгон", 16.8409, 96.1735),
    ("Bangkok", "Բանգկոկ", "Бангкок", 13.7563, 100.5018),
    ("Hanoi", "Հանոյ", "Ханой", 21.0278, 105.8342),
    ("Ho Chi Minh City", "Հոշիմին", "Хошимин", 10.8231, 106.6297),
    ("Kuala Lumpur", "Կուալա Լումպուր", "Куала-Лумпур", 3.139, 101.6869),
    ("Singapore", "Սինգապուր", "Сингапур", 1.3521, 103.8198),
    ("Jakarta", "Ջակարտա", "Джакарта", -6.2088, 106.8456),
    ("Manila", "Մանիլա", "Манила", 14.5995, 120.9842),
    ("Beijing", "Պեկին", "Пекин", 39.9042, 116.4074),
    ("Shanghai", "Շանհայ", "Шанхай", 31.2304, 121.4737),
    ("Hong Kong", "Հոնկոնգ", "Гонконг", 22.3193, 114.1694),
    ("Guangzhou", "Գուանչժոու", "Гуанчжоу", 23.1291, 113.2644),
    ("Chengdu", "Չենդու", "Чэнду", 30.5728, 104.0668),
    ("Taipei", "Թայբեյ", "Тайбэй", 25.033, 121.5654),
    ("Seoul", "Սեուլ", "Сеул", 37.5665, 126.978),
    ("Pyongyang", "Փխենյան", "Пхеньян", 39.0392, 125.7625),
    ("Tokyo", "Տոկիո", "Токио", 35.6762, 139.6503),
    ("Osaka", "Օսակա", "Осака", 34.6937, 135.5023),
    ("Ulaanbaatar", "Ուլան Բատոր", "Улан-Батор", 47.8864, 106.9057),
    ("Novosibirsk", "Նովոսիբիրսկ", "Новосибирск", 55.0084, 82.9357),
    ("Yekaterinburg", "Եկատերինբուրգ", "Екатеринбург", 56.8389, 60.6057),
    ("Vladivostok", "Վլադիվոստոկ", "Владивосток", 43.1198, 131.8869),
    ("Irkutsk", "Իրկուտսկ", "Иркутск", 52.2869, 104.305),
    ("Sydney", "Սիդնեյ", "Сидней", -33.8688, 151.2093),
    ("Melbourne", "Մելբուրն", "Мельбурн", -37.8136, 144.9631),
    ("Brisbane", "Բրիսբեն", "Брисбен", -27.4698, 153.0251),
    ("Perth", "Պերտ", "Перт", -31.9505, 115.8605),
    ("Auckland", "Օքլենդ", "Окленд", -36.8485, 174.7633),
    ("Wellington", "Վելինգտոն", "Веллингтон", -41.2865, 174.7762),
    ("New York", "Նյու Յորք", "Нью-Йорк", 40.7128, -74.006),
    ("Washington", "Վաշինգտոն", "Вашингтон", 38.9072, -77.0369),
    ("Boston", "Բոստոն", "Бостон", 42.3601, -71.0589),
    ("Chicago", "Չիկագո", "Чикаго", 41.8781, -87.6298),
    ("Miami", "Մայամի", "Майами", 25.7617, -80.1918),
    ("Atlanta", "Ատլանտա", "Атланта", 33.749, -84.388),
    ("Houston", "Հյուստոն", "Хьюстон", 29.7604, -95.3698),
    ("Dallas", "Դալաս", "Даллас", 32.7767, -96.797),
    ("Denver", "Դենվեր", "Денвер", 39.7392, -104.9903),
    ("Los Angeles", "Լոս Անջելես", "Лос-Анджелес", 34.0522, -118.2437),
    ("San Francisco", "Սան Ֆրանցիսկո", "Сан-Франциско", 37.7749, -122.4194),
    ("Seattle", "Սիեթլ", "Сиэтл", 47.6062, -122.3321),
    ("Anchorage", "Անքորիջ", "Анкоридж", 61.2181, -149.9003),
    ("Honolulu", "Հոնոլուլու", "Гонолулу", 21.3069, -157.8583),
    ("Toronto", "Տորոնտո", "Торонто", 43.6532, -79.3832),
    ("Montreal", "Մոնրեալ", "Монреаль", 45.5017, -73.5673),
    ("Vancouver", "Վանկուվեր", "Ванкувер", 49.2827, -123.1207),
    ("Ottawa", "Օտտավա", "Оттава", 45.4215, -75.6972),
    ("Mexico City", "Մեխիկո", "Мехико", 19.4326, -99.1332),
    ("Havana", "Հավանա", "Гавана", 23.1136, -82.3666),
    ("Panama City", "Պանամա", "Панама", 8.9824, -79.5199),
    ("Bogota", "Բոգոտա", "Богота", 4.711, -74.0721),
    ("Caracas", "Կարակաս", "Каракас", 10.4806, -66.9036),
    ("Lima", "Լիմա", "Лима", -12.0464, -77.0428),
    ("Quito", "Կիտո", "Кито", -0.1807, -78.4678),
    ("La Paz", "Լա Պաս", "Ла-Пас", -16.4897, -68.1193),
    ("Santiago", "Սանտյագո", "Сантьяго", -33.4489, -70.6693),
    ("Buenos Aires", "Բուենոս Այրես", "Буэнос-Айрес", -34.6037, -58.3816),
    ("Montevideo", "Մոնտեվիդեո", "Монтевидео", -34.9011, -56.1645),
    ("Sao Paulo", "Սան Պաուլու", "Сан-Паулу", -23.5505, -46.6333),
    ("Rio de Janeiro", "Ռիո դե Ժանեյրո", "Рио-де-Жанейро", -22.9068, -43.1729),
    ("Brasilia", "Բրազիլիա", "Бразилиа", -15.7939, -47.8828),
]


def read_countries():
    out = subprocess.run(["Rscript", "-e", DUMP], check=True, capture_output=True, text=True).stdout
    rings = []
    for line in out.splitlines():
        name, _, coords = line.partition("\t")
        points = [tuple(float(v) for v in p.split(",")) for p in coords.split(";") if p]
        rings.append((name, points))
    return rings


def read_lakes(box):
    """Lake shores (GSHHG level 2) around the box, each joined into one closed ring."""
    west, south, east, north = box
    region = "-R%g/%g/%g/%g" % (west - 1, east + 1, south - 1, north + 1)
    pieces = subprocess.run(["gmt", "coast", region, "-Dh", "-W2/1p", "-A0/2/2", "-M"],
                            check=True, capture_output=True, text=True).stdout
    joined = subprocess.run(["gmt", "connect", "-T0.001", "-C/dev/stdout"], input=pieces,
                            check=True, capture_output=True, text=True).stdout
    rings, ring = [], None
    for line in joined.splitlines():
        if line.startswith(">"):
            ring = []
            rings.append(ring)
        elif ring is not None and line.strip():
            x, y = (float(v) for v in line.split()[:2])
            ring.append((x, y))
    return [r for r in rings if len(r) >= 3]


def clip(points, box):
    """Sutherland-Hodgman against the box; a concave ring may keep seams on the edge, which fill cleanly."""
    west, south, east, north = box
    edges = [
        (lambda p: p[0] >= west, lambda a, b: cross_x(a, b, west)),
        (lambda p: p[0] <= east, lambda a, b: cross_x(a, b, east)),
        (lambda p: p[1] >= south, lambda a, b: cross_y(a, b, south)),
        (lambda p: p[1] <= north, lambda a, b: cross_y(a, b, north)),
    ]
    for inside, cross in edges:
        if not points:
            break
        result = []
        prev = points[-1]
        for cur in points:
            if inside(cur):
                if not inside(prev):
                    result.append(cross(prev, cur))
                result.append(cur)
            elif inside(prev):
                result.append(cross(prev, cur))
            prev = cur
        points = result
    return points


def cross_x(a, b, x):
    t = (x - a[0]) / (b[0] - a[0])
    return (x, a[1] + t * (b[1] - a[1]))


def cross_y(a, b, y):
    t = (y - a[1]) / (b[1] - a[1])
    return (a[0] + t * (b[0] - a[0]), y)


def simplify(points, tolerance):
    """Douglas-Peucker on an open run; the ring's first point is kept as its anchor."""
    if tolerance <= 0 or len(points) < 4:
        return points
    keep = [False] * len(points)
    keep[0] = keep[-1] = True
    stack = [(0, len(points) - 1)]
    while stack:
        first, last = stack.pop()
        ax, ay = points[first]
        bx, by = points[last]
        dx, dy = bx - ax, by - ay
        length = math.hypot(dx, dy)
        best, index = -1.0, -1
        for i in range(first + 1, last):
            px, py = points[i]
            d = abs(dy * (px - ax) - dx * (py - ay)) / length if length else math.hypot(px - ax, py - ay)
            if d > best:
                best, index = d, i
        if index >= 0 and best > tolerance:
            keep[index] = True
            stack += [(first, index), (index, last)]
    return [p for p, k in zip(points, keep) if k]


def area(points):
    return abs(sum(a[0] * b[1] - b[0] * a[1] for a, b in zip(points, points[1:] + points[:1]))) / 2


def polygon(points, box, tolerance):
    ring = points[:-1] if len(points) > 1 and points[0] == points[-1] else points
    ring = simplify(clip(ring, box), tolerance)
    rounded = []
    for x, y in ring:
        p = [round(x, 4), round(y, 4)]
        if not rounded or rounded[-1] != p:
            rounded.append(p)
    if len(rounded) > 1 and rounded[0] == rounded[-1]:
        rounded.pop()
    return rounded if len(rounded) >= 3 and area(rounded) > 0 else None


def place(row, main=False):
    en, hy, ru, lat, lon = row
    entry = {"en": en, "hy": hy, "ru": ru, "lat": lat, "lon": lon}
    if main:
        entry["default"] = True
    return entry


def armenia(rings, lakes):
    focus, land = [], []
    for name, points in rings:
        p = polygon(points, ARMENIA_BOX, 0.0)
        if p:
            (focus if name == "Armenia" else land).append(p)
    water = [p for p in (polygon(r, ARMENIA_BOX, ARMENIA_LAKE_TOLERANCE) for r in lakes)
             if p and area(p) >= ARMENIA_LAKE_AREA]
    water.sort(key=area, reverse=True)
    return {
        "names": {"en": "Armenia", "hy": "Հայաստան", "ru": "Армения"},
        "source": SOURCE + "; " + LAKES_SOURCE,
        "box": list(ARMENIA_BOX),
        "focus": focus,
        "land": land,
        "water": water,
        "cities": [place(row, i < 10) for i, row in enumerate(ARMENIA_PLACES)],
    }


def world(rings):
    polygons = [p for p in (polygon(points, WORLD_BOX, 0.2) for _, points in rings) if p]
    polygons.sort(key=area, reverse=True)
    return {
        "names": {"en": "World", "hy": "Աշխարհ", "ru": "Мир"},
        "source": SOURCE,
        "box": list(WORLD_BOX),
        "grid": 30,
        "focus": [],
        "land": polygons[:WORLD_OUTLINES],
        "water": [],
        "cities": [place(row) for row in WORLD_PLACES],
    }


def write(path, document):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        json.dump(document, f, ensure_ascii=False, separators=(",", ":"))
        f.write("\n")


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    rings = read_countries()
    write(os.path.join(sys.argv[1], "weathermaps", "armenia.json"), armenia(rings, read_lakes(ARMENIA_BOX)))
    write(os.path.join(sys.argv[1], "maps", "world.json"), world(rings))


if __name__ == "__main__":
    main()
