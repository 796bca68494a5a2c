/*
 * Turns a clip's look and sound into an effect pack, stores packs as sealed bytes, and puts them
 * onto other clips. makeFromClip captures a clip with its keys counted from 0, and applyTo moves
 * them to the target clip's in point. In between, toJson and toBytes write a pack, while fromBytes
 * opens the bytes, checks the caps and only then calls fromJson. The video and audio flags decide
 * which half of the animation applyTo replaces. A colour look travels as bytes inside the pack and
 * becomes a file again when the pack is applied.
 */
#include "editor/library/effectpack.h"
#include "editor/library/libraryfiles.h"
#include "editor/library/myeffects.h"
#include "editor/graphics/designs/textdesign.h"

#include "common/effectpackcontainer.h"
#include "editor/model/project.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutex>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>

namespace editor {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("editor::EffectPack", text);
}

// The sound part of an animation: the volume and the sound settings.
void copySound(const Animation &from, Animation &to)
{
    // This list is what counts as sound: applyTo uses it to keep or replace a clip's sound, and
    // soundDiffers to detect one. A sound field left out here would be taken from the pack along
    // with the picture.
    to.params[Volume] = from.params[Volume];
    to.sound = from.sound;
    to.soundLook = from.soundLook;
    to.pitch = from.pitch;
    to.pitchCorrect = from.pitchCorrect;
    to.keepPitch = from.keepPitch;
}

// A graphic pack restyles a graphic of its kind: the graphic keeps its words.
void keepGraphicWords(const Animation &from, Animation &to)
{
    to.text = from.text;
}

bool pictureDiffers(const Animation &a)
{
    // Works on a copy with the sound reset, so a clip with only its volume changed does not count
    // as having a picture effect.
    Animation picture = a;
    picture.resetSound();
    return picture != Animation();
}

bool soundDiffers(const Animation &a)
{
    // The opposite test: only the sound is laid over a default animation, so picture changes
    // cannot make the two differ.
    Animation sound;
    copySound(a, sound);
    return sound != Animation();
}

void fitParam(Param &p, int64_t offset, double factor)
{
    // Keys are expected in frame order, since only the last one kept is compared. With offset 100
    // and factor 0.5, frames 0, 1, 2, 3 land on 100, 101, 101, 102; the key from frame 2 replaces
    // the one from frame 1.
    QList<Keyframe> keys;
    for (Keyframe k : std::as_const(p.keys)) {
        k.frame = offset + int64_t(std::llround(double(k.frame) * factor));
        if (!keys.isEmpty() && keys.last().frame == k.frame)
            keys.last() = k; // squeezed onto one frame: the later key wins
        else
            keys.append(k);
    }
    p.keys = keys;
}

// Keys counted from the pack's frame 0 moved to the clip's in point,
// squeezed when the pack is longer than the clip.
void fitKeys(Animation &a, int64_t offset, double factor)
{
    // A pack that fits needs no scaling, so its keys are only shifted and none are rounded or
    // merged.
    if (factor == 1.0) {
        a.shiftKeys(offset);
        return;
    }
    for (Param &p : a.params)
        fitParam(p, offset, factor);
    for (FxEffect &e : a.effects) {
        for (Param &p : e.params)
            fitParam(p, offset, factor);
    }
    for (Mask &m : a.masks) {
        for (ShapeKey &s : m.shapes)
            s.frame = offset + int64_t(std::llround(double(s.frame) * factor));
    }
    for (ShapeKey &s : a.flex.lattice.shapes)
        s.frame = offset + int64_t(std::llround(double(s.frame) * factor));
}

// Unpacks the look under its own name; a different file of that name (the
// user's) is never replaced: the copy then carries a hash of its bytes.
QString unpackLook(const QString &folder, const QString &lutName, const QByteArray &bytes)
{
    if (bytes.isEmpty() || folder.isEmpty() || !QDir().mkpath(folder))
        return QString();
    // The name comes from the pack, so its folders are dropped first: "a/b/warm.cube" becomes
    // "warm.cube". pathInside then ties it to the looks folder, and an empty path counts as
    // failure further down.
    QString name = safeFileName(QFileInfo(lutName).fileName());
    if (name.isEmpty())
        name = QStringLiteral("look.cube");
    QString path = pathInside(folder, name);
    QFile existing(path);
    if (!path.isEmpty() && existing.exists()) {
        // Sizes are compared first, so a file of another length is not read at all. Equal bytes
        // mean the look is already there and its path is reused.
        if (existing.size() == bytes.size() && existing.open(QIODevice::ReadOnly) && existing.readAll() == bytes)
            return path;
        const QFileInfo info(name);
        const QString hash = QString::fromLatin1(
            QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().left(10));
        // "my.look.cube" becomes "my.look-" plus ten hex digits plus ".cube". The name depends on
        // the bytes, so applying the same pack again finds the same file instead of adding
        // another.
        name = info.completeBaseName().left(80) + QLatin1Char('-') + hash
               + (info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix());
        path = pathInside(folder, name);
        if (!path.isEmpty() && QFileInfo::exists(path))
            return path; // the same bytes were unpacked before
    }
    if (path.isEmpty() || !saveFileAtomically(path, bytes, nullptr))
        return QString();
    return path;
}

// Whether a pack's "fx" stays within the caps, counted on the JSON before
// any of it is turned into keys.
bool withinCaps(const QJsonObject &fx, QString *why)
{
    auto fail = [why](const QString &text) {
        if (why)
            *why = text;
        return false;
    };
    qint64 keys = 0;
    // Adds to the pack's total as well as testing one setting. A value without a "k" array counts
    // as 0 keys.
    auto countKeys = [&](const QJsonValue &param) {
        const qsizetype n = param.toObject().value(QStringLiteral("k")).toArray().size();
        keys += n;
        return n <= EffectPack::kMaxKeysPerParameter;
    };
    const QString tooManyKeys = tr("The effect pack has more than %1 keys on one setting, so it is not opened.")
                                    .arg(EffectPack::kMaxKeysPerParameter);
    // Settings that are objects sit directly in "fx"; the "effects" array is no object, so it is
    // passed over here and counted below.
    for (auto it = fx.begin(); it != fx.end(); ++it) {
        if (it.value().isObject() && !countKeys(it.value()))
            return fail(tooManyKeys);
    }
    const QJsonArray effects = fx.value(QStringLiteral("effects")).toArray();
    if (effects.size() > EffectPack::kMaxEffects)
        return fail(tr("The effect pack has more than %1 effects, so it is not opened.").arg(EffectPack::kMaxEffects));
    for (const QJsonValue &effect : effects) {
        const QJsonArray params = effect.toObject().value(QStringLiteral("p")).toArray();
        if (params.size() > EffectPack::kMaxEffectParameters)
            return fail(tr("An effect of the pack has more than %1 settings, so it is not opened.")
                            .arg(EffectPack::kMaxEffectParameters));
        for (const QJsonValue &param : params) {
            if (!countKeys(param))
                return fail(tooManyKeys);
        }
    }
    // Tested last, because the total is complete only after both the direct settings and those of
    // the effects are counted.
    if (keys > EffectPack::kMaxKeysPerPack)
        return fail(tr("The effect pack has more than %1 keys, so it is not opened.").arg(EffectPack::kMaxKeysPerPack));
    return true;
}

QString newPackId()
{
    // The time in milliseconds and a 32-bit random number, both in base 36, so two packs made in
    // the same millisecond still get different ids in practice.
    return QStringLiteral("pack-%1-%2")
        .arg(QDateTime::currentMSecsSinceEpoch(), 0, 36)
        .arg(QRandomGenerator::global()->generate(), 0, 36);
}

} // namespace

EffectPack::EffectPack() = default;

QJsonObject EffectPack::toJson() const
{
    // These fields are always written. Those added below appear only when set, and fromJson gives
    // a missing one its unset value, such as -1 for "graphic".
    QJsonObject o{{"format", PackContainer::kEffectPackFormat},
                  {"id", id},
                  {"name", name},
                  {"length", double(length)},
                  {"fps", fps},
                  {"video", video},
                  {"audio", audio},
                  {"fx", writeAnimation(anim)}};
    if (!author.isEmpty())
        o.insert(QStringLiteral("author"), author);
    if (date.isValid())
        o.insert(QStringLiteral("date"), date.toString(Qt::ISODate));
    if (!kind.isEmpty())
        o.insert(QStringLiteral("kind"), kind);
    if (hasTransition)
        o.insert(QStringLiteral("transition"), Transition::toJson(transition));
    if (!lutData.isEmpty()) {
        o.insert(QStringLiteral("lutName"), lutName);
        o.insert(QStringLiteral("lutData"), QString::fromLatin1(lutData.toBase64()));
    }
    if (!shopId.isEmpty())
        o.insert(QStringLiteral("shopId"), shopId);
    if (graphic >= 0)
        o.insert(QStringLiteral("graphic"), graphic);
    if (motionCategory >= 0)
        o.insert(QStringLiteral("motion"), QJsonArray{motionCategory, std::max(motionVariant, 0)});
    return o;
}

EffectPack EffectPack::fromJson(const QJsonObject &o)
{
    EffectPack p;
    p.id = o.value(QStringLiteral("id")).toString();
    p.name = o.value(QStringLiteral("name")).toString();
    p.author = o.value(QStringLiteral("author")).toString();
    p.date = QDate::fromString(o.value(QStringLiteral("date")).toString(), Qt::ISODate);
    p.kind = o.value(QStringLiteral("kind")).toString();
    const double length = o.value(QStringLiteral("length")).toDouble(1);
    // Tested for a finite value before the cast, as converting an out-of-range double to an
    // integer is undefined. A length of 0 becomes 1, so applyTo never sees an empty pack.
    p.length = std::isfinite(length) ? int64_t(std::clamp(length, 1.0, 1e12)) : 1;
    p.fps = std::clamp(o.value(QStringLiteral("fps")).toInt(25), 1, 1000);
    p.video = o.value(QStringLiteral("video")).toBool();
    p.audio = o.value(QStringLiteral("audio")).toBool();
    p.anim = readAnimation(o.value(QStringLiteral("fx")).toObject());
    p.hasTransition = o.contains(QStringLiteral("transition"));
    if (p.hasTransition)
        p.transition = Transition::fromJson(o.value(QStringLiteral("transition")).toObject());
    const QByteArray look = QByteArray::fromBase64(o.value(QStringLiteral("lutData")).toString().toLatin1());
    // A look above the limit is dropped together with its name, while the rest of the pack still
    // loads.
    if (look.size() <= kMaxLookBytes) {
        p.lutData = look;
        p.lutName = o.value(QStringLiteral("lutName")).toString();
    }
    p.shopId = o.value(QStringLiteral("shopId")).toString();
    p.graphic = std::max(-1, o.value(QStringLiteral("graphic")).toInt(-1));
    const QJsonArray motion = o.value(QStringLiteral("motion")).toArray();
    // Taken only as a pair with a category of 0 or more; [2, -4] gives category 2 and variant 0,
    // and [2] alone is ignored.
    if (motion.size() == 2 && motion.at(0).toInt(-1) >= 0) {
        p.motionCategory = motion.at(0).toInt();
        p.motionVariant = std::max(0, motion.at(1).toInt());
    }
    return p;
}

QByteArray EffectPack::toBytes() const
{
    return sealPack(toJson());
}

bool EffectPack::fromBytes(const QByteArray &bytes, EffectPack *pack, QString *why)
{
    QJsonObject root;
    if (!openPackOfFormat(bytes, PackContainer::kEffectPackFormat, &root, why))
        return false;
    // Must come before fromJson, which would already turn every key into an object. *pack is
    // written only after both checks pass; a null pack makes this a pure check.
    if (!withinCaps(root.value(QStringLiteral("fx")).toObject(), why))
        return false;
    if (pack)
        *pack = fromJson(root);
    return true;
}

EffectPack EffectPack::summary() const
{
    // Drops the two heavy parts, the animation and the look bytes, but keeps the video and audio
    // flags. Passing a summary to applyTo would therefore put default settings on the clip.
    EffectPack s = *this;
    s.anim = Animation();
    s.lutData.clear();
    return s;
}

QString EffectPack::effectiveKind() const
{
    // A graphic or motion number outweighs the stored kind, and graphic is asked first: graphic 3
    // with an empty kind still gives "broadcast".
    if (graphic >= 0 || kind == QLatin1String("broadcast"))
        return QStringLiteral("broadcast");
    if (motionCategory >= 0 || kind == QLatin1String("motion"))
        return QStringLiteral("motion");
    return kind;
}

bool EffectPack::applyTo(Clip &clip, const Project &project, const QString &looksFolder) const
{
    const Track *track = project.track(clip.track);
    const bool soundClip = track && track->kind == 1;
    // A clip on a sound track needs a pack with sound; elsewhere either half will do. All refusals
    // come before the first change, so false means the clip is as it was.
    if (soundClip ? !audio : !(video || audio))
        return false;
    if (!effectiveKind().isEmpty()) {
        const Media *media = project.mediaById(clip.media);
        // A pack with a kind fits only clips whose media has that same generator; a pack without
        // one goes on any clip.
        if (!media || media->generator != effectiveKind())
            return false;
    }
    // The clip's length in source frames, which is what keys count: 100 frames at speed 2 span
    // 200.
    const int64_t span = std::max<int64_t>(1, int64_t(std::llround(double(clip.length) * clip.speed)));
    // Maps last frame to last frame, hence the minus ones: a pack of 101 frames on a span of 51
    // gives 50/100 = 0.5, and its frame 100 lands on 50. A shorter pack is not stretched.
    const double factor = length > span && length > 1 ? double(span - 1) / double(length - 1) : 1.0;
    Animation fitted = anim;
    fitKeys(fitted, clip.in, factor);
    if (video && !soundClip) {
        Animation picture = fitted;
        // The picture replaces the whole animation below, so the clip's own sound is carried over
        // first. If the pack has sound too, the last step puts it on top.
        copySound(clip.fx, picture);
        if (!effectiveKind().isEmpty())
            keepGraphicWords(clip.fx, picture);
        if (!lutData.isEmpty()) {
            const QString look = unpackLook(looksFolder, lutName, lutData);
            if (!look.isEmpty())
                picture.lut = look;
        }
        clip.fx = picture;
        if (hasTransition)
            clip.transition = transition;
    }
    if (audio)
        copySound(fitted, *clip.fx);
    return true;
}

EffectPack EffectPack::makeFromClip(const Clip &clip, const Project &project, const QString &name)
{
    EffectPack p;
    p.id = newPackId();
    p.name = name;
    p.date = QDate::currentDate();
    p.anim = clip.fx;
    // Counts keys from the clip's in point: with in at 120, a key at 130 is stored as 10. applyTo
    // adds the target's in point back.
    p.anim.shiftKeys(-clip.in);
    p.length = std::max<int64_t>(1, int64_t(std::llround(double(clip.length) * clip.speed)));
    p.fps = std::max(project.fps, 1);
    // A generated clip (a title, a graphic) is kept whole: the pack makes
    // that kind of clip again wherever it is used. A nested sequence is no
    // generator: its pack is a look.
    if (const Media *media = project.mediaById(clip.media); media && media->generator != QLatin1String("sequence"))
        p.kind = media->generator;
    p.hasTransition = clip.transition.isSet();
    if (p.hasTransition)
        p.transition = clip.transition;
    const QFileInfo look(clip.fx->lut);
    if (!clip.fx->lut.isEmpty() && look.isFile() && !look.isSymLink() && look.size() <= kMaxLookBytes) {
        QFile f(look.absoluteFilePath());
        if (f.open(QIODevice::ReadOnly)) {
            p.lutData = f.readAll();
            p.lutName = look.fileName();
        }
    }
    // Set last, since it depends on the kind and transition found above. An untouched title still
    // counts as video, because the pack stands for the title itself.
    p.video = pictureDiffers(p.anim) || !p.kind.isEmpty() || p.hasTransition;
    p.audio = soundDiffers(p.anim);
    return p;
}

bool EffectPack::write(const QString &path, MyEffects *mine, QString *why) const
{
    const QByteArray bytes = toBytes();
    // The file is saved first, so keep() is not called for a pack that failed to reach the disk.
    // Without a MyEffects the saved file alone is success.
    if (!saveFileAtomically(path, bytes, why))
        return false;
    return !mine || mine->keep(id, path, bytes, why);
}

const QList<EffectPack> &EffectPack::listBuiltIn()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const QList<EffectPack> packs = makeJorvPresets();
    return packs;
}

QString EffectPack::fileNameFor(const QString &id, const QString &folder)
{
    const QString plain = safeFileName(id);
    const QString suffix = QStringLiteral(".jvpxf");
    if (plain.isEmpty())
        return hashedFileName(id) + suffix;
    const QString path = QDir(folder).filePath(plain + suffix);
    QFile f(path);
    if (!f.exists())
        return plain + suffix;
    EffectPack there;
    // An existing file is reused only when it opens as a pack with this very id. If it is too
    // large, unreadable or another pack's, the hashed name is used, so that file is not
    // overwritten.
    if (f.size() <= PackContainer::kMaxPackBytes && f.open(QIODevice::ReadOnly) && fromBytes(f.readAll(), &there)
        && there.id == id)
        return plain + suffix;
    return hashedFileName(id) + suffix;
}

bool writePresetPacks(const QString &folder, QString *why)
{
    if (!QDir().mkpath(folder + QStringLiteral("/designs"))) {
        if (why)
            *why = tr("The folder could not be made: %1").arg(folder);
        return false;
    }
    // A failed design file stops the writer before any pack is written.
    if (!TextDesign::writeNewFile(folder + QStringLiteral("/designs"), why))
        return false;
    // Packs are saved one by one over files of the same name; when one fails, those written before
    // it stay.
    for (const EffectPack &p : makeJorvPresets()) {
        const QString path = QDir(folder).filePath(safeFileName(p.id) + QStringLiteral(".jvpxf"));
        if (!saveFileAtomically(path, p.toBytes(), why))
            return false;
    }
    return true;
}

} // namespace editor
