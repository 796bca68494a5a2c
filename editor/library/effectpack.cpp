#include "editor/library/effectpack.h"
#include "editor/library/libraryfiles.h"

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
    to.params[Volume] = from.params[Volume];
    to.sound = from.sound;
    to.soundLook = from.soundLook;
    to.pitch = from.pitch;
    to.pitchCorrect = from.pitchCorrect;
    to.keepPitch = from.keepPitch;
}

bool pictureDiffers(const Animation &a)
{
    Animation picture = a;
    picture.resetSound();
    return picture != Animation();
}

bool soundDiffers(const Animation &a)
{
    Animation sound;
    copySound(a, sound);
    return sound != Animation();
}

void fitParam(Param &p, int64_t offset, double factor)
{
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
    QString name = safeFileName(QFileInfo(lutName).fileName());
    if (name.isEmpty())
        name = QStringLiteral("look.cube");
    QString path = pathInside(folder, name);
    QFile existing(path);
    if (!path.isEmpty() && existing.exists()) {
        if (existing.size() == bytes.size() && existing.open(QIODevice::ReadOnly) && existing.readAll() == bytes)
            return path;
        const QFileInfo info(name);
        const QString hash = QString::fromLatin1(
            QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().left(10));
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

// My effects: the folder, and what was read from it by file stamp.
class MyEffects
{
public:
    void setFolder(const QString &folder)
    {
        QMutexLocker lock(&m_mutex);
        m_folder = folder;
        m_cache.clear();
        m_stamp.clear();
        ++m_revision;
    }
    QString folder() const
    {
        QMutexLocker lock(&m_mutex);
        return m_folder;
    }
    int revision()
    {
        refresh();
        QMutexLocker lock(&m_mutex);
        return m_revision;
    }
    QList<EffectPack> installed()
    {
        refresh();
        QMutexLocker lock(&m_mutex);
        return m_packs;
    }
    void forget()
    {
        QMutexLocker lock(&m_mutex);
        m_stamp.clear();
    }

private:
    struct Entry
    {
        qint64 size = -1;
        qint64 modified = 0;
        std::optional<EffectPack> pack;
    };

    void refresh()
    {
        QMutexLocker lock(&m_mutex);
        if (m_folder.isEmpty()) {
            m_packs.clear();
            return;
        }
        const QFileInfoList files = QDir(m_folder).entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase);
        QByteArray stamp;
        for (const QFileInfo &f : files) {
            if (!f.fileName().endsWith(QLatin1String(".jvpxf"), Qt::CaseInsensitive))
                continue;
            stamp += f.fileName().toUtf8() + '\0' + QByteArray::number(f.size()) + '\0'
                     + QByteArray::number(f.lastModified().toMSecsSinceEpoch()) + '\n';
        }
        if (!m_stamp.isNull() && stamp == m_stamp)
            return;
        m_stamp = stamp.isNull() ? QByteArray("") : stamp;
        ++m_revision;
        QHash<QString, Entry> cache;
        m_packs.clear();
        for (const QFileInfo &f : files) {
            if (!f.fileName().endsWith(QLatin1String(".jvpxf"), Qt::CaseInsensitive) || f.isSymLink())
                continue;
            const qint64 modified = f.lastModified().toMSecsSinceEpoch();
            Entry e = m_cache.value(f.fileName());
            if (e.size != f.size() || e.modified != modified) {
                e = Entry{f.size(), modified, std::nullopt};
                QFile file(f.absoluteFilePath());
                if (f.size() <= PackContainer::kMaxPackBytes && file.open(QIODevice::ReadOnly)) {
                    EffectPack pack;
                    if (EffectPack::fromBytes(file.readAll(), &pack)) {
                        pack.file = f.absoluteFilePath();
                        e.pack = pack;
                    }
                }
            }
            cache.insert(f.fileName(), e);
            if (e.pack)
                m_packs.append(*e.pack);
        }
        m_cache = cache;
    }

    mutable QMutex m_mutex;
    QString m_folder;
    QByteArray m_stamp;
    QHash<QString, Entry> m_cache;
    QList<EffectPack> m_packs;
    int m_revision = 0;
};

MyEffects &myEffects()
{
    static MyEffects instance;
    return instance;
}

QString &presetsOverride()
{
    static QString folder;
    return folder;
}

QString newPackId()
{
    return QStringLiteral("pack-%1-%2")
        .arg(QDateTime::currentMSecsSinceEpoch(), 0, 36)
        .arg(QRandomGenerator::global()->generate(), 0, 36);
}

} // namespace

EffectPack::EffectPack() = default;

QJsonObject EffectPack::toJson() const
{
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
    p.length = std::isfinite(length) ? int64_t(std::clamp(length, 1.0, 1e12)) : 1;
    p.fps = std::clamp(o.value(QStringLiteral("fps")).toInt(25), 1, 1000);
    p.video = o.value(QStringLiteral("video")).toBool();
    p.audio = o.value(QStringLiteral("audio")).toBool();
    p.anim = readAnimation(o.value(QStringLiteral("fx")).toObject());
    p.hasTransition = o.contains(QStringLiteral("transition"));
    if (p.hasTransition)
        p.transition = Transition::fromJson(o.value(QStringLiteral("transition")).toObject());
    const QByteArray look = QByteArray::fromBase64(o.value(QStringLiteral("lutData")).toString().toLatin1());
    if (look.size() <= kMaxLookBytes) {
        p.lutData = look;
        p.lutName = o.value(QStringLiteral("lutName")).toString();
    }
    p.shopId = o.value(QStringLiteral("shopId")).toString();
    p.graphic = std::max(-1, o.value(QStringLiteral("graphic")).toInt(-1));
    const QJsonArray motion = o.value(QStringLiteral("motion")).toArray();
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
    if (pack)
        *pack = fromJson(root);
    return true;
}

QString EffectPack::effectiveKind() const
{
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
    if (soundClip ? !audio : !(video || audio))
        return false;
    if (!effectiveKind().isEmpty()) {
        const Media *media = project.mediaById(clip.media);
        if (!media || media->generator != effectiveKind())
            return false;
    }
    const int64_t span = std::max<int64_t>(1, int64_t(std::llround(double(clip.length) * clip.speed)));
    const double factor = length > span && length > 1 ? double(span - 1) / double(length - 1) : 1.0;
    Animation fitted = anim;
    fitKeys(fitted, clip.in, factor);
    if (video && !soundClip) {
        Animation picture = fitted;
        copySound(clip.fx, picture);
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
        copySound(fitted, clip.fx);
    return true;
}

EffectPack EffectPack::makeFromClip(const Clip &clip, const Project &project, const QString &name)
{
    EffectPack p;
    p.id = newPackId();
    p.name = name;
    p.date = QDate::currentDate();
    p.anim = clip.fx;
    p.anim.shiftKeys(-clip.in);
    p.length = std::max<int64_t>(1, int64_t(std::llround(double(clip.length) * clip.speed)));
    p.fps = std::max(project.fps, 1);
    if (const Media *media = project.mediaById(clip.media)) {
        if (media->generator == QLatin1String("broadcast") || media->generator == QLatin1String("motion"))
            p.kind = media->generator;
    }
    p.hasTransition = clip.transition.isSet();
    if (p.hasTransition)
        p.transition = clip.transition;
    const QFileInfo look(clip.fx.lut);
    if (!clip.fx.lut.isEmpty() && look.isFile() && !look.isSymLink() && look.size() <= kMaxLookBytes) {
        QFile f(look.absoluteFilePath());
        if (f.open(QIODevice::ReadOnly)) {
            p.lutData = f.readAll();
            p.lutName = look.fileName();
        }
    }
    p.video = pictureDiffers(p.anim) || !p.kind.isEmpty() || p.hasTransition;
    p.audio = soundDiffers(p.anim);
    return p;
}

bool EffectPack::write(const QString &path, QString *why) const
{
    const QByteArray bytes = toBytes();
    if (!saveFileAtomically(path, bytes, why))
        return false;
    const QString mine = folder();
    if (mine.isEmpty())
        return true;
    if (!QDir().mkpath(mine)) {
        if (why)
            *why = tr("My effects could not be made: %1").arg(mine);
        return false;
    }
    const QString kept = pathInside(mine, fileNameFor(id, mine));
    if (kept.isEmpty()) {
        if (why)
            *why = tr("The effect pack could not be kept in My effects.");
        return false;
    }
    if (QFileInfo(path).canonicalFilePath() == QFileInfo(kept).canonicalFilePath())
        return true;
    if (!saveFileAtomically(kept, bytes, why))
        return false;
    myEffects().forget();
    return true;
}

void EffectPack::setFolder(const QString &folder)
{
    myEffects().setFolder(folder);
}

QString EffectPack::folder()
{
    return myEffects().folder();
}

QList<EffectPack> EffectPack::installed()
{
    return myEffects().installed();
}

int EffectPack::revision()
{
    return myEffects().revision();
}

void EffectPack::remove(const QString &id)
{
    const QString mine = folder();
    if (id.isEmpty() || mine.isEmpty() || id.startsWith(QLatin1String("jorv:")))
        return;
    for (const EffectPack &p : installed()) {
        if (p.id != id)
            continue;
        const QString path = pathInside(mine, QFileInfo(p.file).fileName());
        if (!path.isEmpty() && QFileInfo(path).absoluteFilePath() == QFileInfo(p.file).absoluteFilePath())
            QFile::remove(path);
    }
    myEffects().forget();
}

const QList<EffectPack> &EffectPack::listBuiltIn()
{
    static const QList<EffectPack> packs = makeJorvPresets();
    return packs;
}

std::optional<EffectPack> EffectPack::find(const QString &id)
{
    if (id.isEmpty())
        return std::nullopt;
    const QList<EffectPack> &builtIn = listBuiltIn();
    for (const EffectPack &p : builtIn) {
        if (p.id == id)
            return p;
    }
    for (const EffectPack &p : installed()) {
        if (p.id == id)
            return p;
    }
    return std::nullopt;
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
    for (const EffectPack &p : makeJorvPresets()) {
        const QString path = QDir(folder).filePath(safeFileName(p.id) + QStringLiteral(".jvpxf"));
        if (!saveFileAtomically(path, p.toBytes(), why))
            return false;
    }
    return true;
}

QString presetsFolder()
{
    if (!presetsOverride().isEmpty())
        return presetsOverride();
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/presets");
    if (QFileInfo(beside).isDir())
        return beside;
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../assets/presets");
}

void setPresetsFolderOverride(const QString &folder)
{
    presetsOverride() = folder;
}

} // namespace editor
