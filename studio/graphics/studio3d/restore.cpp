/*
 * Replaces linked Old3D sources with Studio3D sources inside the program's own database.
 * restore3DStudios opens the two outside copies only when some scene needs them, then hands the
 * scenes one by one to convertScene. That function asks findLinked for a model path, a set-up and
 * the people, and writes them in one transaction per scene. A converted scene no longer holds an
 * Old3D source, so a later start passes over it.
 */
#include "studio/graphics/studio3d/restore.h"

#include "common/logevent.h"
#include "studio/app/database.h"
#include "studio/engine/colorkey.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>

#include <algorithm>
#include <iterator>

namespace {

// The two connections are open at the same time during a restore, so their names must differ.
const QString kBeforeConnection = QStringLiteral("studio3d-return-before");
const QString kSeparateConnection = QStringLiteral("studio3d-return-separate");
const QString kReadyMadeStudio = QStringLiteral(":/studios/JORV News Studio.glb");

// Live pictures that can carry a person keyed from green screen.
constexpr SourceKind kPeopleKinds[] = {SourceKind::Camera, SourceKind::Screen, SourceKind::VideoFile,
                                       SourceKind::Network, SourceKind::ProgramWindow};

// The kind alone is not enough: the source's text must also parse to an enabled colour key, so a
// plain camera is not taken for a person.
bool isPeopleSource(const Source &s)
{
    return std::find(std::begin(kPeopleKinds), std::end(kPeopleKinds), SourceKind(s.kind)) != std::end(kPeopleKinds)
        && ColorKey::fromString(s.text).enabled;
}

// Finds the scene id from the settings key whose value is the shot: link3d/uid/42 gives 42. The
// result is 0 when the database is closed, nothing matches or the last part is not a number, and
// findLinked accepts only ids from 1 up.
qint64 separateSceneId(const LinkedDatabase &separate, const QString &shot)
{
    if (!separate.isOpen())
        return 0;
    QSqlQuery q(QSqlDatabase::database(separate.connectionName(), false));
    q.prepare(QStringLiteral("SELECT key FROM settings WHERE key LIKE 'link3d/uid/%' AND value = ?"));
    q.addBindValue(shot);
    if (!q.exec() || !q.next())
        return 0;
    return q.value(0).toString().section(QLatin1Char('/'), 2).toLongLong();
}

struct Linked
{
    QString path;
    QString setup;
    QList<Source> people;
};

// The model, set-up and people a linked source stands for.
Linked findLinked(const Source &linked, const LinkedDatabase &before, const LinkedDatabase &separate)
{
    // Text that is not a JSON object leaves the shot empty, so the prefix test below fails.
    const QJsonDocument doc = QJsonDocument::fromJson(linked.text.toUtf8());
    const QString shot = doc.isObject() ? doc.object().value(QStringLiteral("shot")).toString() : QString();
    Linked found;
    if (shot.startsWith(QLatin1String("bs"))) {
        bool studioFound = false;
        // The digits after the prefix are the scene id in the copy from before the split: bs42
        // reads scene 42.
        const QList<Source> sources = readLinkedSources(before.connectionName(), shot.mid(2).toLongLong());
        for (const Source &s : sources) {
            // Keyed people are gathered in drawing order wherever they stand in the scene, but
            // only the first Studio3D source supplies the model and set-up.
            if (isPeopleSource(s))
                found.people.append(s);
            else if (!studioFound && s.kind == int(SourceKind::Studio3D)) {
                studioFound = true;
                found.path = s.path;
                found.setup = s.text;
            }
        }
        if (studioFound)
            return found;
    }
    // Starts afresh, because a scene without a studio may already have added people that must not
    // mix with those of the second database.
    found = Linked();
    if (const qint64 id = separateSceneId(separate, shot); id >= 1) {
        bool studioFound = false;
        const QList<Source> sources = readLinkedSources(separate.connectionName(), id);
        for (const Source &s : sources) {
            if (isPeopleSource(s))
                found.people.append(s);
            else if (!studioFound && s.kind == int(SourceKind::Studio3D)) {
                studioFound = true;
                found.path = s.path;
                // Only this branch strips the scene ids; a set-up from the copy of before the
                // split is taken over unchanged.
                found.setup = cleanLinkedSetup(s.text);
            }
        }
        if (studioFound)
            return found;
    }
    // The last resort is the built-in model with an empty set-up, which readSetup turns into the
    // defaults, and no people.
    return Linked{kReadyMadeStudio, QString(), {}};
}

// Converts the scene's first linked source; false when the scene has none.
bool convertScene(Database &database, const Scene &scene, const LinkedDatabase &before, const LinkedDatabase &separate)
{
    const auto first = std::find_if(scene.sources.cbegin(), scene.sources.cend(),
                                    [](const Source &s) { return s.kind == int(SourceKind::Old3D); });
    if (first == scene.sources.cend())
        return false;
    // A copy of the linked source keeps its id, name, rectangle and visibility; only kind, path
    // and text are replaced.
    Source converted = *first;
    const Linked linked = findLinked(converted, before, separate);
    converted.kind = int(SourceKind::Studio3D);
    converted.path = linked.path;
    converted.text = linked.setup;

    QSqlDatabase db = database.connection();
    db.transaction();
    database.updateSource(converted);
    // Collects the ids in their new drawing order, with the people directly after the studio.
    // Sources A, old1, B, old2 with people P1 and P2 become A, old1, P1, P2, B at positions 0 to
    // 4, and old2 is deleted.
    QList<qint64> order;
    for (const Source &s : scene.sources) {
        if (s.id == converted.id) {
            order.append(s.id);
            // The id a person carries comes from the other database, so the order takes the id
            // addSource returns.
            for (const Source &person : linked.people)
                order.append(database.addSource(scene.id, person));
        } else if (s.kind == int(SourceKind::Old3D)) {
            // One studio per scene is kept; further linked sources are removed and get no
            // position.
            database.deleteSource(s.id);
        } else {
            order.append(s.id);
        }
    }
    // The order is written here rather than through the database's own call,
    // which would commit this scene's transaction half-way.
    QSqlQuery q(db);
    q.prepare(QStringLiteral("UPDATE sources SET position = ? WHERE id = ?"));
    for (int i = 0; i < order.size(); ++i) {
        q.addBindValue(i);
        q.addBindValue(order[i]);
        execOrWarn(q);
    }
    db.commit();
    return true;
}

} // namespace

QString studio3dDatabasePath()
{
    QString folder = qEnvironmentVariable("JORV_3D_DATA_DIR");
    // A variable that is set but empty counts as unset.
    if (folder.isEmpty())
        folder = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
                     .filePath(QStringLiteral("Quennic/JORV 3D Studio"));
    return QDir(folder).filePath(QStringLiteral("studio3d.db"));
}

QList<Source> readLinkedSources(const QString &connectionName, qint64 sceneId)
{
    QList<Source> sources;
    // Asking first avoids requesting a connection that was never added; the false below keeps Qt
    // from opening a closed one. A failed query also ends in an empty list.
    if (!QSqlDatabase::contains(connectionName))
        return sources;
    QSqlDatabase db = QSqlDatabase::database(connectionName, false);
    if (!db.isOpen())
        return sources;
    QSqlQuery q(db);
    // The column order must match the value indices 0 to 11 below. Sorting by id after position
    // gives sources with equal positions a fixed order.
    q.prepare(QStringLiteral("SELECT id, kind, name, x, y, w, h, visible, text, color, path, font_pct FROM sources "
                             "WHERE scene_id = ? ORDER BY position, id"));
    q.addBindValue(sceneId);
    if (!q.exec())
        return sources;
    while (q.next()) {
        Source s;
        s.id = q.value(0).toLongLong();
        s.kind = q.value(1).toInt();
        s.name = q.value(2).toString();
        s.rect = QRectF(q.value(3).toDouble(), q.value(4).toDouble(), q.value(5).toDouble(), q.value(6).toDouble());
        s.visible = q.value(7).toBool();
        s.text = q.value(8).toString();
        s.color = QColor::fromString(q.value(9).toString());
        // Missing or unreadable colour text becomes white.
        if (!s.color.isValid())
            s.color = Qt::white;
        s.path = q.value(10).toString();
        s.fontPct = q.value(11).toDouble();
        sources.append(s);
    }
    return sources;
}

// Edits the JSON directly instead of going through readSetup and writeSetup, so keys not named
// here survive as they are. Text that is not an object comes out as an empty object.
QString cleanLinkedSetup(const QString &setupText)
{
    const QJsonDocument doc = QJsonDocument::fromJson(setupText.toUtf8());
    QJsonObject o = doc.isObject() ? doc.object() : QJsonObject();
    o.remove(QStringLiteral("peopleScenes"));
    o.remove(QStringLiteral("screens"));
    // Drops only the scene key from each panel and camera, which readId later reads as 0. A panel
    // with scene 5 and width 2 keeps its width.
    for (const QString &key : {QStringLiteral("panels"), QStringLiteral("cams")}) {
        QJsonArray list = o.value(key).toArray();
        for (auto it = list.begin(); it != list.end(); ++it) {
            if (!it->isObject())
                continue;
            // toObject returns a copy, so the changed item has to be assigned back into the list.
            QJsonObject item = it->toObject();
            item.remove(QStringLiteral("scene"));
            *it = item;
        }
        // The list is a copy as well and must be inserted again; an empty or non-array value needs
        // no change.
        if (!list.isEmpty())
            o.insert(key, list);
    }
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

bool restore3DStudios(Database &database, const QString &dataFolder, int *count, QString *message)
{
    int converted = 0;
    const QList<Scene> scenes = database.loadScenes();
    // Checked before anything else so that the outside files are not opened when no scene has a
    // linked source.
    const bool anyLinked = std::any_of(scenes.cbegin(), scenes.cend(), [](const Scene &scene) {
        return std::any_of(scene.sources.cbegin(), scene.sources.cend(),
                           [](const Source &s) { return s.kind == int(SourceKind::Old3D); });
    });
    if (anyLinked) {
        const LinkedDatabase before(QDir(dataFolder).filePath(QStringLiteral("studio-before-3d-split.db")),
                                    kBeforeConnection);
        const LinkedDatabase separate(studio3dDatabasePath(), kSeparateConnection);
        // Finding neither copy is no failure: the conversion goes on with the ready-made studio,
        // and the caller gets a note if it passed a message.
        if (!before.isOpen() && !separate.isOpen() && message)
            *message = QStringLiteral("no copy of the 3D scenes was found; the ready-made studio is used");
        for (const Scene &scene : scenes)
            if (convertScene(database, scene, before, separate))
                ++converted;
    }
    if (count)
        *count = converted;
    return true;
}

void restore3DStudiosAtStart(Database &database, const QString &dataFolder)
{
    int count = 0;
    QString message;
    restore3DStudios(database, dataFolder, &count, &message);
    // Nothing is logged when no scene was converted.
    if (count > 0)
        logEvent(LogLevel::Info, QStringLiteral("studio3d"),
                 QStringLiteral("%1 scenes of the 3D studio are drawn in Tremola again").arg(count));
}
