/*
 * Turns JSON map documents, from the program's resources or from sealed pack files, into projected
 * outlines and city lists, and shares the parsed maps between threads. A scan of folders fills a
 * table of pack documents; a lookup by name tries the parsed maps, then the resources, then that
 * table, so a pack can be found by name only after a scan has listed it. Installing checks a pack
 * and copies it into a folder but leaves the table alone, so a scan of that folder has to follow.
 * One mutex guards both the table and the parsed maps.
 */
#include "studio/graphics/weathermap.h"

#include "common/boundedread.h"
#include "common/effectpackcontainer.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace {

constexpr double kMinGrid = 0.01;
constexpr int kLongestId = 120;

// The mutex covers both tables, because a scan has to compare them and replace the packs in one
// step. It is not recursive: code that holds it must not call available() or byName().
struct Store
{
    std::mutex mutex;
    QHash<QString, std::shared_ptr<const WeatherMap>> cache;
    // Pack documents by id, as the last scan left them; they are parsed into maps only on demand.
    QHash<QString, QJsonObject> packs;
};

Store &store()
{
    static Store s;
    return s;
}

QString tr(const char *text)
{
    return QCoreApplication::translate("WeatherMap", text);
}

QStringList builtinNames()
{
    QStringList names =
        QDir(QStringLiteral(":/weathermaps")).entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    // Cuts ".json", five characters: "armenia.json" becomes "armenia".
    for (QString &n : names)
        n.chop(5);
    return names;
}

// Projects while it builds, so the map's box must be set before this is called.
QPainterPath outlines(const WeatherMap &map, const QJsonArray &polygons)
{
    QPainterPath path;
    // With the odd-even default, two overlapping polygons would leave a hole where they meet; here
    // those wound the same way stay filled.
    path.setFillRule(Qt::WindingFill);
    for (const QJsonValue &polygon : polygons) {
        const QJsonArray points = polygon.toArray();
        for (qsizetype i = 0; i < points.size(); ++i) {
            const QJsonArray pt = points.at(i).toArray();
            // Points are stored longitude first, while project() takes latitude first.
            const QPointF p = map.project(pt.at(1).toDouble(), pt.at(0).toDouble());
            if (i == 0)
                path.moveTo(p);
            else
                path.lineTo(p);
        }
        if (!points.isEmpty())
            path.closeSubpath();
    }
    return path;
}

// The id names the installed file, so it has to be one plain name.
bool plainFileName(const QString &id)
{
    if (id.isEmpty() || id.size() > kLongestId || id == QLatin1String(".") || id == QLatin1String(".."))
        return false;
    // Refuses separators of both kinds, control characters and ".." anywhere, so "a..b" fails too.
    return std::none_of(id.begin(), id.end(),
                        [](QChar c) {
                            return c == QLatin1Char('/') || c == QLatin1Char('\\')
                                || c.category() == QChar::Other_Control;
                        })
        && !id.contains(QLatin1String(".."));
}

} // namespace

// Falls back to English when the language is another one, the translation is empty or no
// application object exists.
QString nameForLanguage(const QString &en, const QString &hy, const QString &ru)
{
    const QString language = qApp ? qApp->property("uiLanguage").toString() : QString();
    if (language == QLatin1String("hy") && !hy.isEmpty())
        return hy;
    if (language == QLatin1String("ru") && !ru.isEmpty())
        return ru;
    return en;
}

QString WeatherMap::City::localName() const
{
    return nameForLanguage(nameEn, nameHy, nameRu);
}

QString WeatherMap::localName() const
{
    return nameForLanguage(nameEn, nameHy, nameRu);
}

std::shared_ptr<WeatherMap> WeatherMap::fromJson(const QString &id, const QJsonObject &doc)
{
    auto map = std::make_shared<WeatherMap>();
    map->id = id;
    const QJsonObject names = doc.value(QLatin1String("names")).toObject();
    map->nameEn = names.value(QLatin1String("en")).toString();
    map->nameHy = names.value(QLatin1String("hy")).toString();
    map->nameRu = names.value(QLatin1String("ru")).toString();
    const QJsonArray box = doc.value(QLatin1String("box")).toArray();
    // x is longitude and y is latitude, so top() is the southern edge and bottom() the northern
    // one. Missing numbers read as 0.
    map->box = QRectF(QPointF(box.at(0).toDouble(), box.at(1).toDouble()),
                      QPointF(box.at(2).toDouble(), box.at(3).toDouble()));
    // A missing grid gives 0.5; zero or a negative value is raised to 0.01.
    map->grid = std::max(doc.value(QLatin1String("grid")).toDouble(0.5), kMinGrid);
    map->credit = doc.value(QLatin1String("credit")).toString();
    map->focus = outlines(*map, doc.value(QLatin1String("focus")).toArray());
    map->land = outlines(*map, doc.value(QLatin1String("land")).toArray());
    map->water = outlines(*map, doc.value(QLatin1String("water")).toArray());
    for (const QJsonValue &v : doc.value(QLatin1String("cities")).toArray()) {
        const QJsonObject o = v.toObject();
        City c;
        c.nameEn = o.value(QLatin1String("en")).toString();
        c.nameHy = o.value(QLatin1String("hy")).toString();
        c.nameRu = o.value(QLatin1String("ru")).toString();
        c.latitude = o.value(QLatin1String("lat")).toDouble();
        c.longitude = o.value(QLatin1String("lon")).toDouble();
        c.main = o.value(QLatin1String("default")).toBool();
        map->cities.append(c);
    }
    return map;
}

QJsonObject WeatherMap::packDocument(const QByteArray &bytes)
{
    const QJsonObject root = openSealedPack(bytes);
    const QJsonValue version = root.value(QLatin1String("version"));
    const QJsonObject map = root.value(QLatin1String("map")).toObject();
    if (root.value(QLatin1String("format")).toString() != QLatin1String("jorv-map-pack") || version.toDouble() >= 2
        || map.value(QLatin1String("id")).toString().isEmpty())
        return {};
    return map;
}

QStringList WeatherMap::available(const QStringList &folders)
{
    const QStringList builtins = builtinNames();
    QHash<QString, QJsonObject> table;
    QSet<QByteArray> seen;
    for (const QString &folder : folders) {
        for (const QFileInfo &info : folderFiles(folder, {QStringLiteral("*.jvpmap")})) {
            QByteArray bytes;
            if (!readFolderFile(info.absoluteFilePath(), PackContainer::kMaxPackBytes, &bytes))
                continue;
            // Identical copies of a pack in several folders are unpacked once.
            const QByteArray digest = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
            if (seen.contains(digest))
                continue;
            seen.insert(digest);
            const QJsonObject doc = packDocument(bytes);
            const QString id = doc.value(QLatin1String("id")).toString();
            // Built-in names win over packs, and among packs the first folder that holds an id
            // wins.
            if (id.isEmpty() || builtins.contains(id) || table.contains(id))
                continue;
            table.insert(id, doc);
        }
    }
    Store &s = store();
    {
        std::lock_guard lock(s.mutex);
        for (auto it = s.cache.begin(); it != s.cache.end();) {
            // Drops a parsed map only if its pack changed or went away, so this must run before
            // the packs are replaced. A name in neither table compares equal as two empty objects
            // and stays. Holders of a dropped map keep it alive through their shared pointer.
            if (!builtins.contains(it.key()) && table.value(it.key()) != s.packs.value(it.key()))
                it = s.cache.erase(it);
            else
                ++it;
        }
        s.packs = table;
    }
    QStringList ids = table.keys();
    std::sort(ids.begin(), ids.end());
    return builtins + ids;
}

std::shared_ptr<const WeatherMap> WeatherMap::byName(const QString &name)
{
    Store &s = store();
    // Held while parsing as well, so two threads asking for one name parse it once.
    std::lock_guard lock(s.mutex);
    if (const auto hit = s.cache.constFind(name); hit != s.cache.constEnd())
        return hit.value();
    QString path = QStringLiteral(":/weathermaps/%1.json").arg(name);
    if (!QFile::exists(path))
        path = QStringLiteral(":/maps/%1.json").arg(name);
    QFile file(path);
    std::shared_ptr<WeatherMap> map;
    if (file.open(QIODevice::ReadOnly)) {
        map = fromJson(name, QJsonDocument::fromJson(file.readAll()).object());
    } else if (const auto pack = s.packs.constFind(name); pack != s.packs.constEnd()) {
        map = fromJson(name, pack.value());
        map->fromPack = true;
    }
    // A miss is not remembered, so a name that gives null now can be found after a later scan.
    if (map)
        s.cache.insert(name, map);
    return map;
}

bool WeatherMap::installPack(const QString &path, const QString &ownFolder, QString *name, QString *error)
{
    const auto fail = [error](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    QByteArray bytes;
    if (!readRegularFile(path, PackContainer::kMaxPackBytes, &bytes))
        return fail(tr("The file could not be read."));
    const QJsonObject doc = packDocument(bytes);
    const QString id = doc.value(QLatin1String("id")).toString();
    if (doc.isEmpty() || !plainFileName(id))
        return fail(tr("The file is not a map pack that this studio can use."));
    if (!QDir().mkpath(ownFolder))
        return fail(tr("The map pack could not be kept in the studio."));
    const QString target = QDir(ownFolder).filePath(id + QStringLiteral(".jvpmap"));
    // A pack that already lies at its target is not written again.
    if (QFileInfo(path).absoluteFilePath() != QFileInfo(target).absoluteFilePath()) {
        // The bytes go to a temporary file that replaces the target only on commit, so a failed
        // write leaves an earlier pack with this id intact.
        QSaveFile out(target);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
            return fail(tr("The map pack could not be kept in the studio."));
    }
    if (name)
        *name = fromJson(id, doc)->localName();
    return true;
}

// Accepts the name in any of the three languages, whatever the interface shows; only the typed
// text is trimmed.
bool WeatherMap::nameMatches(const City &place, const QString &text)
{
    const QString t = text.trimmed();
    return t.compare(place.nameEn, Qt::CaseInsensitive) == 0 || t.compare(place.nameHy, Qt::CaseInsensitive) == 0
        || t.compare(place.nameRu, Qt::CaseInsensitive) == 0;
}

QRectF WeatherMap::projectedBounds() const
{
    const QPointF a = project(box.top(), box.left());
    const QPointF b = project(box.bottom(), box.right());
    // Latitude grows upwards and projected y downwards, so the box's top and bottom swap.
    // Latitudes 38 to 42 give y 4 and 0, and min and max put them in order.
    return QRectF(QPointF(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                  QPointF(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
}

// Shrinks longitude by the cosine of the box's middle latitude, so that both axes have about the
// same scale there; the north-west corner becomes (0, 0). For longitudes 43 to 47 and latitudes 38
// to 42, k is cos 40° = 0.766, and latitude 41, longitude 45 lands at (1.53, 1).
QPointF WeatherMap::project(double latitude, double longitude) const
{
    const double k = std::cos((box.top() + box.bottom()) / 2 * M_PI / 180);
    return QPointF((longitude - box.left()) * k, box.bottom() - latitude);
}
