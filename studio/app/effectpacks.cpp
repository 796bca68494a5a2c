/*
 * Lists, reads and imports effect packs and turns their settings into key amounts and a colour
 * grade. readPack opens the container and keeps its "fx" object as it came; the numbers in it are
 * interpreted only when keyAmounts or effectPackGrade asks for them, both through fxNumber.
 * Listing and import share readPack, so a file it refuses is neither listed nor copied into the
 * studio's folder. Nothing is cached between calls: each listing reads the folders again.
 */
#include "studio/app/effectpacks.h"
#include "studio/app/sealedpack.h"

#include "common/boundedread.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QStandardPaths>

#include <cmath>
#include <optional>

namespace {

// Used when a pack names a valid key colour but leaves a number out. KeyAmounts has the same
// figures as its member defaults, so both places change together.
constexpr int kAbsentTolerance = 40;
constexpr int kAbsentSoftness = 40;
constexpr int kAbsentSpill = 100;

// Serves only the test in effectPackHasGrade. effectPackGrade spells the names itself, so a new
// grade setting has to be added in both.
const char *const kGradeKeys[] = {"brightness", "contrast", "saturation", "temperature", "hue", "vignette",
                                  "liftR", "liftG", "liftB", "gammaR", "gammaG", "gammaB",
                                  "gainR", "gainG", "gainB"};

QString tr(const char *source)
{
    return QCoreApplication::translate("EffectPacks", source);
}

QStringList editorFolders(const char *envName, const QString &sub)
{
    // A set variable replaces both usual folders instead of being searched before them.
    const QString env = qEnvironmentVariable(envName);
    if (!env.isEmpty())
        return {env};
    return {QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
                .filePath(QStringLiteral("Quennic/JORV Editor/") + sub),
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data/") + sub)};
}

// One rule for every number the studio takes from "fx": the editor writes a
// parameter object whose base value is "v"; a plain number is read as such.
std::optional<double> fxNumber(const QJsonObject &fx, const char *name)
{
    QJsonValue v = fx.value(QLatin1String(name));
    if (v.isObject())
        v = v.toObject().value(QStringLiteral("v"));
    // An object without "v" gives an undefined value and ends here, as does text: 25 and {"v": 25}
    // both read as 25, "25" as absent.
    if (!v.isDouble() || !std::isfinite(v.toDouble()))
        return std::nullopt;
    return v.toDouble();
}

int clampedInt(const QJsonObject &fx, const char *name, int fallback, int low, int high)
{
    const std::optional<double> v = fxNumber(fx, name);
    // The inner bound comes before rounding because a double beyond the range of int cannot be
    // converted safely. With a range of 1 to 100, 250.4 becomes 250 and then 100. The fallback is
    // returned as given, without the range.
    return v ? qBound(low, int(qRound(qBound(-1e9, *v, 1e9))), high) : fallback;
}

} // namespace

namespace EffectPacks {

bool readPack(const QByteArray &bytes, const QString &path, Pack *pack, QString *why)
{
    QJsonObject root;
    // The pack is filled only after the container has opened, so a refused file leaves the
    // caller's pack as it was.
    if (!openPackOfFormat(bytes, PackContainer::kEffectPackFormat, &root, why))
        return false;
    pack->path = path;
    pack->id = root.value(QStringLiteral("id")).toString();
    pack->name = root.value(QStringLiteral("name")).toString();
    if (pack->name.isEmpty())
        pack->name = tr("Effect pack");
    pack->author = root.value(QStringLiteral("author")).toString();
    pack->audio = root.value(QStringLiteral("audio")).toBool();
    // The presence of "transition" is enough, whatever its value, while "audio" has to be a true
    // boolean.
    pack->transition = root.contains(QStringLiteral("transition"));
    pack->fx = root.value(QStringLiteral("fx")).toObject();
    pack->lutName = root.value(QStringLiteral("lutName")).toString();
    return true;
}

KeyAmounts keyAmounts(const Pack &pack)
{
    KeyAmounts a;
    const QString name = pack.fx.value(QStringLiteral("key")).toString();
    if (name.isEmpty() || !QColor::isValidColor(name))
        return a;
    a.valid = true;
    a.color = QColor(name);
    // A colour name may carry its own alpha, as "#8000ff00" does; the key colour is made opaque.
    a.color.setAlpha(255);
    a.tolerance = clampedInt(pack.fx, "keyTolerance", kAbsentTolerance, 1, 100);
    a.softness = clampedInt(pack.fx, "keySoftness", kAbsentSoftness, 0, 100);
    a.spill = clampedInt(pack.fx, "keySpill", kAbsentSpill, 0, 100);
    return a;
}

QStringList editorEffectsFolders()
{
    return editorFolders("JORV_EDITOR_EFFECTS", QStringLiteral("effects"));
}

} // namespace EffectPacks

QStringList editorMapsFolders(const StudioContext &context)
{
    QStringList folders = editorFolders("JORV_EDITOR_MAPS", QStringLiteral("maps"));
    const QString effects = context.effectPacksFolder();
    // The path is worked out as text, so neither folder has to exist: "/a/effects" gives
    // "/a/maps".
    if (!effects.isEmpty())
        folders.append(QDir::cleanPath(effects + QStringLiteral("/../maps")));
    return folders;
}

QList<EffectPacks::Pack> studioEffectPacks(const StudioContext &context)
{
    QList<EffectPacks::Pack> packs;
    QSet<QByteArray> digests;
    QSet<QString> ids;
    // The order decides which duplicate is kept: the first one found wins, so an editor's pack
    // hides a studio pack with the same id even when their contents differ.
    QStringList folders = EffectPacks::editorEffectsFolders();
    const QString own = context.effectPacksFolder();
    if (!own.isEmpty())
        folders.append(own);
    for (const QString &folder : std::as_const(folders)) {
        for (const QFileInfo &info : folderFiles(folder, {QStringLiteral("*.jvpxf")})) {
            QByteArray bytes;
            EffectPacks::Pack pack;
            if (!readFolderFile(info.absoluteFilePath(), SealedPack::kMaxPackBytes, &bytes)
                || !EffectPacks::readPack(bytes, info.absoluteFilePath(), &pack, nullptr))
                continue;
            // Taken over the whole file as stored. For a pack without an id this is the only test
            // for duplicates.
            const QByteArray digest = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
            // A pack kept by both programs is listed once, even when sealed twice.
            if (digests.contains(digest) || (!pack.id.isEmpty() && ids.contains(pack.id)))
                continue;
            digests.insert(digest);
            if (!pack.id.isEmpty())
                ids.insert(pack.id);
            packs.append(pack);
        }
    }
    return packs;
}

bool importEffectPack(const StudioContext &context, const QString &path, QString *name, QString *why)
{
    QByteArray bytes;
    if (!readRegularFile(path, SealedPack::kMaxPackBytes, &bytes)) {
        if (why)
            *why = tr("The file could not be read.");
        return false;
    }
    // The pack is read before anything is written, though only its name is used afterwards.
    EffectPacks::Pack pack;
    if (!EffectPacks::readPack(bytes, path, &pack, why))
        return false;
    const QString folder = context.effectPacksFolder();
    QString fileName = QFileInfo(path).fileName();
    // Only packs with their extension are found again in the folder.
    if (!fileName.endsWith(QLatin1String(".jvpxf"), Qt::CaseInsensitive))
        fileName += QStringLiteral(".jvpxf");
    const QString target = QDir(folder).filePath(fileName);
    // A target that does not exist yet has an empty canonical path, which differs from the source
    // just read, so the copy goes ahead. Equal paths mean the chosen file already is the studio's
    // copy and needs no writing.
    if (QFileInfo(path).canonicalFilePath() != QFileInfo(target).canonicalFilePath()) {
        // Writes to a temporary file that takes the target's place only at commit, so a failed
        // write leaves an earlier pack of that name intact. A successful one replaces it.
        QSaveFile out(target);
        if (folder.isEmpty() || !QDir().mkpath(folder) || !out.open(QIODevice::WriteOnly)
            || out.write(bytes) != bytes.size() || !out.commit()) {
            if (why)
                *why = tr("The effect pack could not be kept in the studio.");
            return false;
        }
    }
    if (name)
        *name = pack.name;
    return true;
}

bool effectPackHasKey(const EffectPacks::Pack &pack)
{
    return EffectPacks::keyAmounts(pack).valid;
}

bool effectPackHasGrade(const EffectPacks::Pack &pack)
{
    // Presence alone counts, so a pack that sets only "contrast" to 0 has a grade too.
    for (const char *key : kGradeKeys) {
        if (pack.fx.contains(QLatin1String(key)))
            return true;
    }
    return false;
}

SceneEffects effectPackGrade(const EffectPacks::Pack &pack, SceneEffects e)
{
    const QJsonObject &fx = pack.fx;
    auto setInt = [&fx](const char *key, int &field, int low, int high) {
        // The current value is the fallback, so the pack is laid over the effects passed in:
        // without "contrast" a value of 20 stays 20, with 150 it becomes 100.
        field = clampedInt(fx, key, field, low, high);
    };
    setInt("brightness", e.brightness, -100, 100);
    setInt("contrast", e.contrast, -100, 100);
    setInt("saturation", e.saturation, -100, 100);
    setInt("temperature", e.temperature, -100, 100);
    setInt("vignette", e.vignette, 0, 100);
    setInt("hue", e.hue, -180, 180);
    auto setTriple = [&fx](const char *prefix, std::array<double, 3> &field) {
        const char *channels[] = {"R", "G", "B"};
        for (int i = 0; i < 3; ++i) {
            // "lift" and "G" give "liftG", stored at index 1. A channel the pack leaves out keeps
            // its own value while the others change.
            const QByteArray key = QByteArray(prefix) + channels[i];
            if (const std::optional<double> v = fxNumber(fx, key.constData()))
                field[size_t(i)] = *v;
        }
    };
    setTriple("lift", e.lift);
    setTriple("gamma", e.gamma);
    setTriple("gain", e.gain);
    return e;
}
