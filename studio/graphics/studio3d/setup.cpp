/*
 * Converts a view's set-up to and from JSON text and works out where its free camera is at a given
 * moment. readSetup takes the values through small readers that replace a wrong type with a
 * fallback and clamp where a range is given, so one bad value does not spoil the rest. writeSetup
 * leaves out many values that equal the defaults, which means the fallbacks in the readers, the
 * defaults in the structs and the conditions in the writer must agree. A change to one of them
 * alters what stored texts mean.
 */
#include "studio/graphics/studio3d/setup.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Studio3D {

namespace {

constexpr double kDefaultSize = 2.4;
constexpr double kLensMin = 8.0;
constexpr double kLensMax = 300.0;
constexpr int kMoveMsMax = 60000;

// Missing or non-numeric components become 0, so the array 1, 2 reads as (1, 2, 0), and a value
// that is not an array gives the origin.
QVector3D readVector(const QJsonValue &value)
{
    if (!value.isArray())
        return {};
    const QJsonArray a = value.toArray();
    auto at = [&a](qsizetype i) { return i < a.size() && a.at(i).isDouble() ? float(a.at(i).toDouble()) : 0.0f; };
    return QVector3D(at(0), at(1), at(2));
}

QJsonArray writeVector(const QVector3D &v)
{
    return QJsonArray{double(v.x()), double(v.y()), double(v.z())};
}

// Ids travel as decimal strings because a JSON number cannot hold every 64-bit id.
qint64 readId(const QJsonValue &value)
{
    if (value.isBool())
        return value.toBool() ? 1 : 0;
    if (value.isDouble()) {
        // Numbers are accepted besides strings and rounded to the nearest id, so 4.6 reads as 5.
        const double d = std::round(value.toDouble());
        if (!std::isfinite(d))
            return 0;
        // 2^63 is the first double past the range.
        if (d >= 9223372036854775808.0)
            return std::numeric_limits<qint64>::max();
        // Values at or beyond the ends of the range are caught first, because converting a double
        // that does not fit a qint64 is undefined.
        if (d <= -9223372036854775808.0)
            return std::numeric_limits<qint64>::min();
        return qint64(d);
    }
    if (!value.isString())
        return 0;
    // Only an optional minus followed by the digits 0 to 9 passes. Text such as +5, 1e3 or a lone
    // minus gives 0.
    const QString s = value.toString();
    const qsizetype first = s.startsWith(u'-') ? 1 : 0;
    if (s.size() == first)
        return 0;
    for (qsizetype i = first; i < s.size(); ++i) {
        if (s.at(i) < u'0' || s.at(i) > u'9')
            return 0;
    }
    // Digits too large for 64 bits give 0, unlike an oversized JSON number, which is held at the
    // limit.
    bool ok = false;
    const qint64 id = s.toLongLong(&ok);
    return ok ? id : 0;
}

QJsonValue writeId(qint64 id)
{
    return QString::number(id);
}

double readNumber(const QJsonValue &value, double fallback)
{
    return value.isDouble() ? value.toDouble() : fallback;
}

// Clamps the fallback too. A lens of 2 reads as 8, and a lens given as text reads as 35.
double readNumber(const QJsonValue &value, double fallback, double low, double high)
{
    return std::clamp(readNumber(value, fallback), low, high);
}

// A fraction or a number outside 32 bits is not rounded but replaced by the fallback, and the
// range is applied afterwards. For the move's duration 2.5 gives 0 and 90000 gives 60000.
int readInteger(const QJsonValue &value, int fallback, int low, int high)
{
    int n = fallback;
    if (value.isDouble()) {
        const double d = value.toDouble();
        if (std::floor(d) == d && d >= double(std::numeric_limits<qint32>::min())
            && d <= double(std::numeric_limits<qint32>::max()))
            n = int(d);
    }
    return std::clamp(n, low, high);
}

bool readBool(const QJsonValue &value, bool fallback)
{
    return value.isBool() ? value.toBool() : fallback;
}

// A value that is not an object acts as an empty one and gives the default look. Hue 400 is held
// at 180 while the other fields keep their defaults.
PartLook readLook(const QJsonValue &value)
{
    PartLook look;
    const QJsonObject o = value.toObject();
    look.shown = readBool(o.value("shown"), true);
    look.bright = readNumber(o.value("bright"), 1.0, 0.0, 3.0);
    look.hue = readNumber(o.value("hue"), 0.0, -180.0, 180.0);
    look.sat = readNumber(o.value("sat"), 1.0, 0.0, 3.0);
    return look;
}

Panel readPanel(const QJsonValue &value)
{
    Panel panel;
    const QJsonObject o = value.toObject();
    panel.scene = readId(o.value("scene"));
    panel.at = readVector(o.value("at"));
    panel.width = readNumber(o.value("width"), 1.6, 0.2, 30.0);
    // The turn is the one number here without limits.
    panel.turn = readNumber(o.value("turn"), 0.0);
    panel.shown = readBool(o.value("shown"), true);
    return panel;
}

SetupCamera readCamera(const QJsonValue &value)
{
    SetupCamera cam;
    const QJsonObject o = value.toObject();
    cam.name = o.value("name").toString();
    cam.position = readVector(o.value("position"));
    cam.target = readVector(o.value("target"));
    cam.lens = readNumber(o.value("lens"), 35.0, kLensMin, kLensMax);
    cam.scene = readId(o.value("scene"));
    // An entry that is not a string becomes an empty string instead of being skipped, so later
    // entries stay with their person.
    for (const QJsonValue &d : o.value("devices").toArray())
        cam.devices.append(d.toString());
    return cam;
}

void readFree(const QJsonObject &free, Setup &s)
{
    s.free = true;
    s.position = readVector(free.value("position"));
    s.target = readVector(free.value("target"));
    s.lens = readNumber(free.value("lens"), 35.0, kLensMin, kLensMax);
    // Without a move, moveMs stays 0, and cameraAt then reports the camera at rest.
    const QJsonObject move = free.value("move").toObject();
    if (move.isEmpty())
        return;
    s.moveFrom = readVector(move.value("from"));
    s.moveFromTarget = readVector(move.value("fromTarget"));
    s.moveStart = readId(move.value("start"));
    s.moveMs = readInteger(move.value("ms"), 0, 0, kMoveMsMax);
}

} // namespace

void Setup::cameraAt(qint64 wallMs, QVector3D &positionOut, QVector3D &targetOut) const
{
    // The resting place is written first, so the early return below leaves both outputs filled.
    // That return also covers a finished move and keeps moveMs from being a zero divisor.
    positionOut = position;
    targetOut = target;
    if (!free || moveMs < 1 || wallMs >= moveStart + moveMs)
        return;
    // Before the start the share of the move is 0, so the camera waits at moveFrom.
    const double s = wallMs > moveStart ? double(wallMs - moveStart) / moveMs : 0.0;
    // A half cosine eases the move in and out. With a start of 1000 and a length of 2000 ms, time
    // 1500 gives s = 0.25 and e of about 0.146, and time 2000 gives 0.5 for both.
    const float e = float(0.5 - 0.5 * std::cos(M_PI * s));
    positionOut = moveFrom + (position - moveFrom) * e;
    targetOut = moveFromTarget + (target - moveFromTarget) * e;
}

Setup readSetup(const QString &text)
{
    Setup s;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    if (!doc.isObject())
        return s;
    const QJsonObject o = doc.object();

    s.camera = o.value("camera").toString();
    const QJsonObject screens = o.value("screens").toObject();
    for (auto it = screens.begin(); it != screens.end(); ++it)
        s.screens.insert(it.key(), readId(it.value()));
    // In these lists a bad entry is replaced, not dropped, so that the later ones keep their
    // index.
    for (const QJsonValue &v : o.value("sizes").toArray())
        s.sizes.append(readNumber(v, kDefaultSize));
    for (const QJsonValue &v : o.value("lifts").toArray())
        s.lifts.append(readNumber(v, 0.0));
    // Null or any other non-number becomes NaN, the mark for an automatic turn; writeSetup stores
    // NaN as null.
    for (const QJsonValue &v : o.value("turns").toArray())
        s.turns.append(readNumber(v, std::numeric_limits<double>::quiet_NaN()));
    // A missing or empty object leaves the free camera off.
    const QJsonObject free = o.value("free").toObject();
    if (!free.isEmpty())
        readFree(free, s);
    for (const QJsonValue &v : o.value("places").toArray())
        s.places.append(readVector(v));
    // The key's presence matters: without it desk stays -1 and the model decides. Only a JSON
    // false means no desk; any other value, even null, gives 1.
    if (o.contains("desk")) {
        const QJsonValue desk = o.value("desk");
        s.desk = desk.isBool() && !desk.toBool() ? 0 : 1;
    }
    s.court = o.value("court").toString();
    for (const QJsonValue &v : o.value("panels").toArray())
        s.panels.append(readPanel(v));
    for (const QJsonValue &v : o.value("cams").toArray())
        s.cams.append(readCamera(v));
    for (const QJsonValue &v : o.value("hiddenPeople").toArray())
        s.hiddenPeople.append(readInteger(v, 0, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()));
    for (const QJsonValue &v : o.value("peopleScenes").toArray())
        s.peopleScenes.append(readId(v));
    s.camsMade = readBool(o.value("camsMade"), false);
    const QJsonObject parts = o.value("parts").toObject();
    for (auto it = parts.begin(); it != parts.end(); ++it)
        s.parts.insert(it.key(), readLook(it.value()));
    // Numbers outside the enum are held at its ends, so 9 becomes Rails.
    s.motion = readInteger(o.value("motion"), 0, qint32(Motion::Still), qint32(Motion::Rails));
    s.motionSize = readNumber(o.value("motionSize"), 0.5, 0.0, 1.0);

    // Without a look object each value below takes its fallback, the same as the default in Setup.
    const QJsonObject look = o.value("look").toObject();
    s.exposure = readNumber(look.value("exposure"), 1.0, 0.25, 4.0);
    s.shine = readNumber(look.value("shine"), -1.0, -1.0, 1.0);
    s.blur = readNumber(look.value("blur"), 0.35, 0.0, 1.0);
    s.glow = readNumber(look.value("glow"), 0.4, 0.0, 1.0);
    s.shadows = readBool(look.value("shadows"), true);
    return s;
}

// The camera, screens, sizes, lifts and look are written even at their defaults; the other keys
// appear only when they carry something. QJsonObject keeps its keys sorted, so the changing order
// of a QHash does not show in the text.
QString writeSetup(const Setup &s)
{
    QJsonObject o;
    o.insert("camera", s.camera);
    QJsonObject screens;
    for (auto it = s.screens.begin(); it != s.screens.end(); ++it)
        screens.insert(it.key(), writeId(it.value()));
    o.insert("screens", screens);
    QJsonArray sizes;
    for (double v : s.sizes)
        sizes.append(v);
    o.insert("sizes", sizes);
    QJsonArray lifts;
    for (double v : s.lifts)
        lifts.append(v);
    o.insert("lifts", lifts);
    if (!s.turns.isEmpty()) {
        QJsonArray turns;
        // JSON has no NaN, so an automatic turn is stored as null and still holds its index.
        for (double v : s.turns)
            turns.append(std::isfinite(v) ? QJsonValue(v) : QJsonValue(QJsonValue::Null));
        o.insert("turns", turns);
    }
    // The position, target, lens and move are dropped when the free camera is off.
    if (s.free) {
        QJsonObject free{{"position", writeVector(s.position)},
                         {"target", writeVector(s.target)},
                         {"lens", s.lens}};
        if (s.moveMs > 0) {
            free.insert("move", QJsonObject{{"from", writeVector(s.moveFrom)},
                                            {"fromTarget", writeVector(s.moveFromTarget)},
                                            {"start", writeId(s.moveStart)},
                                            {"ms", s.moveMs}});
        }
        o.insert("free", free);
    }
    if (!s.places.isEmpty()) {
        QJsonArray places;
        for (const QVector3D &p : s.places)
            places.append(writeVector(p));
        o.insert("places", places);
    }
    // A negative desk is left out, since its absence is how the model's choice is stored.
    if (s.desk >= 0)
        o.insert("desk", s.desk == 1);
    if (!s.court.isEmpty())
        o.insert("court", s.court);
    if (!s.panels.isEmpty()) {
        QJsonArray panels;
        for (const Panel &p : s.panels) {
            QJsonObject po{{"scene", writeId(p.scene)}, {"at", writeVector(p.at)}, {"width", p.width}, {"turn", p.turn}};
            // readPanel takes a missing key as true, so only a hidden panel needs it.
            if (!p.shown)
                po.insert("shown", false);
            panels.append(po);
        }
        o.insert("panels", panels);
    }
    if (!s.cams.isEmpty()) {
        QJsonArray cams;
        for (const SetupCamera &c : s.cams) {
            QJsonObject co{{"name", c.name},
                           {"position", writeVector(c.position)},
                           {"target", writeVector(c.target)},
                           {"lens", c.lens},
                           {"scene", writeId(c.scene)}};
            if (!c.devices.isEmpty())
                co.insert("devices", QJsonArray::fromStringList(c.devices));
            cams.append(co);
        }
        o.insert("cams", cams);
    }
    if (!s.hiddenPeople.isEmpty()) {
        QJsonArray hidden;
        for (int i : s.hiddenPeople)
            hidden.append(i);
        o.insert("hiddenPeople", hidden);
    }
    // Zero means automatic, so a list of zeros says nothing and is left out. Once one entry
    // differs the whole list is written, zeros included, because personal entries are found by
    // index: 0, -1 is stored in full.
    if (std::any_of(s.peopleScenes.begin(), s.peopleScenes.end(), [](qint64 id) { return id != 0; })) {
        QJsonArray scenes;
        for (qint64 id : s.peopleScenes)
            scenes.append(writeId(id));
        o.insert("peopleScenes", scenes);
    }
    if (s.camsMade)
        o.insert("camsMade", true);
    QJsonObject parts;
    for (auto it = s.parts.begin(); it != s.parts.end(); ++it) {
        const PartLook &l = it.value();
        // A part with the default look is the same as one not listed, so it is skipped.
        if (!l.isDefault())
            parts.insert(it.key(), QJsonObject{{"shown", l.shown}, {"bright", l.bright}, {"hue", l.hue}, {"sat", l.sat}});
    }
    if (!parts.isEmpty())
        o.insert("parts", parts);
    // The size is stored only along with a motion; a still view reads back with size 0.5.
    if (s.motion != 0) {
        o.insert("motion", s.motion);
        o.insert("motionSize", s.motionSize);
    }
    o.insert("look", QJsonObject{{"exposure", s.exposure},
                                 {"shine", s.shine},
                                 {"blur", s.blur},
                                 {"glow", s.glow},
                                 {"shadows", s.shadows}});
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

} // namespace Studio3D
