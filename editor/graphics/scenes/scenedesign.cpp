/*
 * Reads, checks, writes and looks up scenes stored as JSON. load takes a bounded number of bytes
 * from disk and hands them to parse, which refuses other formats, newer versions and empty scenes;
 * fromJson itself refuses nothing and puts defaults in place of bad values. readElements is a
 * separate pass that lists problems without changing the scene. Scenes given to keep land in a
 * list shared by the whole process, which find searches before the presets, and its mutex is held
 * whenever that list is read or changed.
 */
#include "editor/graphics/scenes/scenedesign.h"

#include "common/readonce.h"
#include "editor/graphics/designs/textdesign.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QMutex>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <limits>

namespace editor {

namespace {

constexpr qint64 kMaxSceneBytes = 4194304;
constexpr int kMaxWordCharacters = 200;
constexpr int kMaxFontCharacters = 80;
constexpr int kMaxCachedLogos = 16;
constexpr qint64 kMaxLogoPixels = 67108864;
constexpr int kMaxLogoSide = 3840;

QString tr(const char *text)
{
    return QCoreApplication::translate("SceneDesign", text);
}

QString k(const char *key)
{
    return QString::fromLatin1(key);
}

QString hashId(const QByteArray &bytes)
{
    return QStringLiteral("file-") + QString::number(qHash(bytes, 0), 16);
}

struct Registry
{
    QMutex mutex;
    QList<SceneDesign> kept;
};

Registry &registry()
{
    static Registry r;
    return r;
}

ReadOnce<QImage> &logoCache()
{
    static ReadOnce<QImage> c(kMaxCachedLogos + 1);
    return c;
}

// Members whose strings are names or words instead of formulas. A new string member of that sort
// has to be added here, or checkFormulas tries to compile it and may report it as a broken
// formula.
const QStringList &textMembers()
{
    static const QStringList list{k("kind"), k("say"), k("font"), k("axis"), k("ink"), k("face")};
    return list;
}

} // namespace

double sceneNumber(const QJsonObject &object, const QString &name, double fallback, const FormulaVars &vars)
{
    const QJsonValue value = object.value(name);
    if (value.isDouble()) {
        const double d = value.toDouble();
        return std::isfinite(d) ? d : fallback;
    }
    if (value.isString()) {
        bool valid = false;
        const double d = TextDesign::formulaValue(value.toString(), vars, &valid);
        return valid && std::isfinite(d) ? d : fallback;
    }
    return fallback;
}

quint32 sceneSeed(double value)
{
    if (!std::isfinite(value))
        return 0;
    // Clamped before converting: a stored 1e300 must not overflow.
    constexpr double kLimit = 9.2233720368547748e18;
    const double clamped = std::clamp(std::trunc(value), -kLimit, kLimit);
    const qint64 whole = clamped >= kLimit
        ? std::numeric_limits<qint64>::max()
        : (clamped <= -kLimit ? std::numeric_limits<qint64>::min() : qint64(clamped));
    // Going through unsigned makes negative seeds wrap in a defined way: -1.5 is truncated to -1
    // and becomes 4294967295, and 4294967297 becomes 1.
    return quint32(quint64(whole));
}

// Plus infinity gives hi; minus infinity and NaN give lo. The clamp is done on doubles so that the
// cast stays in range: 7.9 held to 1..5 is cut to 7, then gives 5. lo must not exceed hi.
int sceneCount(double value, int lo, int hi)
{
    if (!std::isfinite(value))
        return value > 0 ? hi : lo;
    return int(std::clamp(std::trunc(value), double(lo), double(hi)));
}

SceneDesign SceneDesign::fromJson(const QJsonObject &o)
{
    SceneDesign s;
    s.id = o.value(k("id")).toString();
    s.name = o.value(k("name")).toString();
    const QJsonValue len = o.value(k("length"));
    double length = len.isDouble() ? len.toDouble() : 8.0;
    if (!std::isfinite(length))
        length = 8.0;
    s.length = std::clamp(length, 0.5, 120.0);
    const QJsonObject words = o.value(k("words")).toObject();
    // A word that is not a string keeps its key with an empty text; kineticFaces treats such a
    // word as unset and falls back to the title.
    for (auto it = words.begin(); it != words.end(); ++it)
        s.words.insert(it.key(), it.value().isString() ? it.value().toString().left(kMaxWordCharacters) : QString());
    s.logo = o.value(k("logo")).toString();
    s.font = o.value(k("font")).toString().left(kMaxFontCharacters);
    const QJsonObject palette = o.value(k("palette")).toObject();
    for (auto it = palette.begin(); it != palette.end(); ++it) {
        const QColor c = QColor::fromString(it.value().toString());
        if (c.isValid())
            s.palette.insert(it.key(), c);
    }
    const struct
    {
        const char *name;
        QColor colour;
    } standard[] = {{"bg", QColor(4, 7, 13)},
                    {"main", QColor(61, 139, 255)},
                    {"accent", QColor(255, 51, 70)},
                    {"text", QColor(255, 255, 255)}};
    for (const auto &entry : standard)
        if (!s.palette.contains(k(entry.name)))
            s.palette.insert(k(entry.name), entry.colour);
    s.camera = o.value(k("camera")).toObject();
    s.fade = o.value(k("fade")).toObject();
    s.elements = o.value(k("elements")).toArray();
    return s;
}

QJsonObject SceneDesign::toJson() const
{
    QJsonObject o;
    o.insert(k("format"), k("jorv-scene"));
    // parse refuses whole versions from 2 up, so raising this number means raising that limit as
    // well.
    o.insert(k("version"), 1);
    o.insert(k("id"), id);
    o.insert(k("name"), name);
    o.insert(k("length"), length);
    QJsonObject w;
    for (auto it = words.begin(); it != words.end(); ++it)
        w.insert(it.key(), it.value());
    o.insert(k("words"), w);
    if (!logo.isEmpty())
        o.insert(k("logo"), logo);
    if (!font.isEmpty())
        o.insert(k("font"), font);
    QJsonObject p;
    // The alpha is written just when it matters: red at alpha 128 becomes #80ff0000, opaque red
    // #ff0000.
    for (auto it = palette.begin(); it != palette.end(); ++it)
        p.insert(it.key(), it.value().name(it.value().alpha() < 255 ? QColor::HexArgb : QColor::HexRgb));
    o.insert(k("palette"), p);
    o.insert(k("camera"), camera);
    o.insert(k("fade"), fade);
    o.insert(k("elements"), elements);
    return o;
}

// out is written at the very end, so a failed parse leaves the caller's scene as it was; passing
// null for out merely checks the bytes.
bool SceneDesign::parse(const QByteArray &bytes, SceneDesign *out, QString *error)
{
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parseError);
    if (doc.isNull() || !doc.isObject() || doc.object().value(k("format")).toString() != k("jorv-scene")) {
        if (error)
            *error = parseError.error != QJsonParseError::NoError
                ? tr("This is not an JORV scene: %1").arg(parseError.errorString())
                : tr("This is not an JORV scene (.jvscene).");
        return false;
    }
    const QJsonObject o = doc.object();
    const QJsonValue version = o.value(k("version"));
    // A version that is missing, not a number or not whole is let through; 1 passes and 2 is
    // refused.
    if (version.isDouble()) {
        const double v = version.toDouble();
        if (std::isfinite(v) && v == std::trunc(v) && v >= 2) {
            if (error)
                *error = tr("This scene was made by a newer JORV Editor.");
            return false;
        }
    }
    SceneDesign s = fromJson(o);
    if (s.elements.isEmpty()) {
        if (error)
            *error = tr("The scene has nothing in it.");
        return false;
    }
    // The id comes from the file's bytes, so loading an unchanged file again gives the same id and
    // keep replaces the earlier entry.
    if (s.id.isEmpty())
        s.id = hashId(bytes);
    if (s.name.isEmpty())
        s.name = tr("Scene");
    if (out)
        *out = s;
    return true;
}

bool SceneDesign::load(const QString &path, SceneDesign *out, QString *error)
{
    // Regular files only: a FIFO or device named like a scene must not hang the window.
    const QFileInfo info(path);
    QFile file(path);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = tr("The file cannot be read: %1").arg(path);
        return false;
    }
    if (file.size() > kMaxSceneBytes) {
        if (error)
            *error = tr("The file is too big for a scene.");
        return false;
    }
    // Asks for one byte past the limit, since a read cut at exactly the limit could not be told
    // from a file of that size.
    const QByteArray bytes = file.read(kMaxSceneBytes + 1);
    // The file may have grown since its size was asked.
    if (bytes.size() > kMaxSceneBytes) {
        if (error)
            *error = tr("The file is too big for a scene.");
        return false;
    }
    return parse(bytes, out, error);
}

// QSaveFile collects the bytes in a temporary file and replaces the target in commit(), so a
// failed open, a short write or a failed commit leaves an existing file untouched.
bool SceneDesign::save(const QString &path, const SceneDesign &scene, QString *error)
{
    QSaveFile file(path);
    const QByteArray bytes = QJsonDocument(scene.toJson()).toJson(QJsonDocument::Indented);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = tr("The file cannot be written: %1").arg(path);
        return false;
    }
    return true;
}

QStringList SceneDesign::elementKinds()
{
    QStringList list{k("background"), k("grid"),  k("bokeh"),   k("flares"), k("streaks"),  k("echoes"),
                     k("hud"),        k("title"), k("tagline"), k("glitch"), k("scanlines")};
    list += kineticKinds();
    return list;
}

// These names must match the table kKineticKinds in scenekinetic.cpp: a name missing there would
// pass readElements, yet kineticFaces would return no faces for it.
const QStringList &SceneDesign::kineticKinds()
{
    static const QStringList list{k("word"), k("cube"),   k("pillar"),   k("cylinder"), k("ring"),
                                  k("drum"), k("tunnel"), k("corridor"), k("sphere"),   k("ribbon"),
                                  k("wave"), k("tiles"),  k("stack")};
    return list;
}

bool SceneDesign::isTextMember(const QString &key)
{
    return textMembers().contains(key);
}

// Adds to problems without clearing it, so one list can gather several objects. Only the object's
// own members are looked at; strings inside nested objects or arrays are not.
void SceneDesign::checkFormulas(QStringList &problems, const QJsonObject &object)
{
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it.value().isString() || isTextMember(it.key()))
            continue;
        const QString why = TextDesign::formulaError(it.value().toString());
        if (!why.isEmpty())
            problems << tr("%1: %2").arg(it.key(), why);
    }
}

QStringList SceneDesign::readElements() const
{
    QStringList problems;
    const QStringList kinds = elementKinds();
    for (const QJsonValue &value : elements) {
        const QJsonObject element = value.toObject();
        const QString kind = element.value(k("kind")).toString();
        if (!kinds.contains(kind))
            problems << tr("Unknown element: %1").arg(kind);
        checkFormulas(problems, element);
    }
    checkFormulas(problems, camera);
    checkFormulas(problems, fade);
    if (!logo.isEmpty() && logoPicture(logo).isNull())
        problems << tr("The logo picture cannot be read: %1").arg(logo);
    return problems;
}

bool SceneDesign::isKinetic() const
{
    const QStringList &kinds = kineticKinds();
    for (const QJsonValue &value : elements)
        if (kinds.contains(value.toObject().value(k("kind")).toString()))
            return true;
    return false;
}

// A palette name wins over a colour code, and "#ff0000" works without an entry. An unknown name
// gives an invalid colour, which kineticFaces tests for and replaces.
QColor SceneDesign::colour(const QString &name) const
{
    const auto it = palette.constFind(name);
    if (it != palette.constEnd())
        return *it;
    if (name.startsWith(QLatin1Char('#'))) {
        const QColor c = QColor::fromString(name);
        if (c.isValid())
            return c;
    }
    return {};
}

QImage SceneDesign::logoPicture(const QString &path)
{
    if (path.isEmpty())
        return {};
    return logoCache().value(path, [&path] {
        const QImage picture = readPictureWithin(path, kMaxLogoPixels, kMaxLogoSide);
        return picture.isNull() ? picture : picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    });
}

// A kept scene hides a preset with the same id. The inner block releases the lock before presets()
// runs, and the result is a copy, so it stays valid when the list changes.
std::optional<SceneDesign> SceneDesign::find(const QString &id)
{
    {
        Registry &r = registry();
        QMutexLocker lock(&r.mutex);
        for (const SceneDesign &s : std::as_const(r.kept))
            if (s.id == id)
                return s;
    }
    for (const SceneDesign &s : presets())
        if (s.id == id)
            return s;
    return std::nullopt;
}

// A scene without an id is hashed while its id is still empty, so equal contents get equal ids.
// That work is done before the lock is taken, to hold it briefly.
QString SceneDesign::keep(const SceneDesign &scene)
{
    SceneDesign copy = scene;
    if (copy.id.isEmpty())
        copy.id = hashId(QJsonDocument(copy.toJson()).toJson(QJsonDocument::Indented));
    Registry &r = registry();
    QMutexLocker lock(&r.mutex);
    // Removing first keeps one entry per id; the replaced scene moves to the front.
    r.kept.removeIf([&](const SceneDesign &s) { return s.id == copy.id; });
    r.kept.prepend(copy);
    return copy.id;
}

QList<SceneDesign> SceneDesign::all()
{
    Registry &r = registry();
    QMutexLocker lock(&r.mutex);
    return r.kept;
}

} // namespace editor
