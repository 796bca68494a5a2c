#pragma once

#include "common/sceneeffects.h"
#include "studio/model/studiocontext.h"

#include <QColor>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

// Effect packs (".jvpxf") as the studio reads them: from the editor's
// effects folder and from the studio's own effect-pack folder (the
// context's effectPacksFolder). The studio
// uses a pack's colour grade and green-screen key; the rest is the editor's.
namespace EffectPacks {

struct Pack
{
    QString path;
    QString id;     // "id"; packs with one id are listed once
    QString name;   // "name", or "Effect pack"
    QString author;
    bool audio = false;
    bool transition = false;
    QJsonObject fx;
    QString lutName;
};

// The key settings a pack carries in "fx": "key" (a colour name) and the
// optional "keyTolerance", "keySoftness", "keySpill" (the editor's parameter
// objects, read by their "v"; 40, 40 and 100 when absent). The grade keys
// are read by the same rule.
struct KeyAmounts
{
    bool valid = false;
    QColor color;
    int tolerance = 40;
    int softness = 40;
    int spill = 100;
};

// A sealed container whose "format" is "jorv-effect-pack".
bool readPack(const QByteArray &bytes, const QString &path, Pack *pack, QString *why);
KeyAmounts keyAmounts(const Pack &pack);

// The editor's effects folders in search order (JORV_EDITOR_EFFECTS alone
// when set). The folders need not exist.
QStringList editorEffectsFolders();

} // namespace EffectPacks

// The packs of the editor's folders, then the studio's own; a pack whose
// bytes were already found is left out.
QList<EffectPacks::Pack> studioEffectPacks(const StudioContext &context);
// Keeps a copy of a readable pack in the studio's own folder.
bool importEffectPack(const StudioContext &context, const QString &path, QString *name, QString *why);

// Weather-map pack folders (JORV_EDITOR_MAPS alone when set), then the
// studio's own "maps" beside its effect-pack folder.
QStringList editorMapsFolders(const StudioContext &context);

bool effectPackHasKey(const EffectPacks::Pack &pack);
bool effectPackHasGrade(const EffectPacks::Pack &pack);
SceneEffects effectPackGrade(const EffectPacks::Pack &pack, SceneEffects effects);

// The pack's key laid over a colour key record (enabled, color, tolerance,
// softness, spill fields); written for the compositor's ColorKey.
template <typename Key>
Key effectPackKey(const EffectPacks::Pack &pack, Key key)
{
    const EffectPacks::KeyAmounts amounts = EffectPacks::keyAmounts(pack);
    if (!amounts.valid)
        return key;
    key.enabled = true;
    key.color = amounts.color;
    key.tolerance = amounts.tolerance;
    key.softness = amounts.softness;
    key.spill = amounts.spill;
    return key;
}
