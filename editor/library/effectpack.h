#pragma once

#include "editor/graphics/designs/presetsfolder.h"
#include "editor/model/animation.h"
#include "editor/model/transition.h"

#include <QByteArray>
#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

namespace editor {

class MyEffects;
class Project;
struct Clip;

// One effect pack: a clip's look and motion kept under a name, sealed in a
// ".jvpxf" file (common/effectpackcontainer.h) whose JSON has the format
// "jorv-effect-pack". Built-in packs have ids beginning "jorv:"; the user's
// live in My effects.
class EffectPack
{
public:
    EffectPack();

    QString id;
    QString name;
    QString author;
    QDate date;
    QString kind;       // the generator a tool pack makes ("particles"); empty for a look pack
    int64_t length = 1; // frames, at least 1
    int fps = 25;       // at least 1
    bool video = false; // carries picture settings
    bool audio = false; // carries sound settings
    Animation anim;     // keys counted from the pack's frame 0
    bool hasTransition = false;
    Transition transition;
    QString lutName;    // the embedded look file's own name
    QByteArray lutData; // at most kMaxLookBytes
    QString shopId;     // the catalogue entry it was installed from
    int graphic = -1;   // a broadcast graphic's kind, or -1
    int motionCategory = -1; // a motion graphic's category and variant, or -1
    int motionVariant = -1;
    // Where the pack was read from; never stored in the file.
    QString file;

    // Embedded looks come only from regular files of at most this size.
    static constexpr qint64 kMaxLookBytes = 16 * 1024 * 1024;
    // The most a pack may hold; fromBytes refuses a pack with more. A key on
    // every frame of ten minutes at 25 fps, a few dozen effects of at most
    // 16 parameters each.
    static constexpr int kMaxKeysPerParameter = 15000;
    static constexpr int kMaxKeysPerPack = 100000;
    static constexpr int kMaxEffects = 64;
    static constexpr int kMaxEffectParameters = 64;

    QJsonObject toJson() const;
    // Fields of the wrong type read as their defaults; the format is not
    // checked here (fromBytes does).
    static EffectPack fromJson(const QJsonObject &root);
    QByteArray toBytes() const;
    static bool fromBytes(const QByteArray &bytes, EffectPack *pack, QString *why = nullptr);
    // The pack without its settings, keys and look: what a list of packs
    // shows, kept for many packs at little cost.
    EffectPack summary() const;

    // "broadcast" for a broadcast graphic, "motion" for a motion graphic,
    // else the kind.
    QString effectiveKind() const;

    // Gives the pack's parts to the clip, its keys moved to the clip's in
    // point and squeezed into the clip when the pack is longer; its look file
    // is unpacked into looksFolder. False, with the clip unchanged, when the
    // pack holds nothing for that clip.
    bool applyTo(Clip &clip, const Project &project, const QString &looksFolder) const;
    static EffectPack makeFromClip(const Clip &clip, const Project &project, const QString &name);

    // Seals once and writes those bytes to the path and, when mine is given,
    // into My effects.
    bool write(const QString &path, MyEffects *mine, QString *why) const;

    static const QList<EffectPack> &listBuiltIn();
    // The file name My effects keeps a pack under (a hash when another id
    // already has the plain name).
    static QString fileNameFor(const QString &id, const QString &folder);
};

// The editor's 35 built-in packs: 10 particles, 10 overlays, 10 VFX, 5 cameras.
QList<EffectPack> makeJorvPresets();
// Creates the folder and its "designs" subfolder, then writes each built-in
// pack as <id file name>.jvpxf through a save file; false at the first failure.
bool writePresetPacks(const QString &folder, QString *why);

} // namespace editor
