// Effect packs end to end: a clip's look and sound saved sealed, opened
// again and applied to the second picture clip; a whole title saved as a
// tool pack; the editor's own presets. The pack of the first clip stays in
// My effects and the data folder for the stretches after these.
#include "editor/library/catalogue.h"
#include "editor/library/effectpack.h"
#include "editor/library/myeffects.h"
#include "editor/model/editorcontext.h"
#include "editor/model/project.h"
#include "editor/selftest/walkrun.h"
#include "editor/selftest/walkthrough.h"
#include "editor/ui/effects/effectcontrols.h"
#include "editor/ui/library/generatedarea.h"
#include "editor/ui/shell/editorwindow.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>

#include <algorithm>

namespace editor {

namespace {

constexpr int kMinPictureFrames = 20;
constexpr int kChangedBit = 0x20;

struct PackRun
{
    WalkRun &run;
    MyEffects *mine = nullptr;
    EffectControls *controls = nullptr;
    int sourceId = 0;
    int targetId = 0;
    QString zoomId;
};

QString dataFile(const WalkRun &run, const char *name)
{
    return QDir(run.dataFolder).filePath(QLatin1String(name));
}

QByteArray readBack(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QList<EffectPack> installedPacks(const PackRun &r)
{
    return r.mine ? r.mine->installed() : QList<EffectPack>();
}

QStringList idsOf(const QList<EffectPack> &packs)
{
    QStringList ids;
    for (const EffectPack &p : packs)
        ids.append(p.id);
    return ids;
}

// The packs My effects holds now that it did not hold before.
QList<EffectPack> packsAdded(const PackRun &r, const QStringList &before)
{
    QList<EffectPack> added;
    for (const EffectPack &p : installedPacks(r))
        if (!before.contains(p.id))
            added.append(p);
    return added;
}

Keyframe easedKey(int64_t frame, double value)
{
    Keyframe k;
    k.frame = frame;
    k.value = value;
    k.ease = EaseLinear;
    return k;
}

void revealAndPump(WalkRun &run, int clipId, qint64 offset)
{
    const Clip *c = run.project().clip(clipId);
    run.window->panels()->revealClip(clipId, (c ? c->start : 0) + offset);
    pumpEvents();
}

QList<int> pictureClips(const Project &p)
{
    QList<int> ids;
    for (const Clip &c : p.clips) {
        const Track *t = p.track(c.track);
        if (t && t->kind == 0 && c.length > kMinPictureFrames)
            ids.append(c.id);
    }
    return ids;
}

void savePackSource(PackRun &r)
{
    Project next = r.run.project();
    Clip *c = next.clip(r.sourceId);
    Param &scale = c->fx->params[Scale];
    scale.keys = {easedKey(c->in, 100), easedKey(c->in + 10, 140), easedKey(c->in + c->sourceLength() - 1, 90)};
    c->fx->params[Opacity].value = 77;
    c->fx->sound.on = true;
    c->fx->sound.comp = -20;
    commitProject(*r.run.window, next, QStringLiteral("pack source"));
    revealAndPump(r.run, r.sourceId, 2);
}

void checkSealedPack(PackRun &r)
{
    const QString path = dataFile(r.run, "test pack.jvpxf");
    QFile::remove(path);
    r.run.packsBefore = idsOf(installedPacks(r));
    if (r.controls)
        r.controls->saveAsEffectPack(path, QStringLiteral("Zoom test"));
    const QByteArray bytes = readBack(path);
    r.run.check(bytes.startsWith("JVPXF") && !bytes.contains(QStringLiteral("Zoom test").toUtf8())
                    && !bytes.contains("\"fx\""),
                QStringLiteral("an effect pack is saved sealed: no readable text inside"));

    EffectPack opened;
    const bool read = EffectPack::fromBytes(bytes, &opened);
    r.run.check(read && opened.name == QLatin1String("Zoom test") && opened.video && opened.audio,
                QStringLiteral("the pack opens again with its name"));

    // Bytes that read back empty have no middle to change: there is no pack to refuse.
    bool refused = false;
    if (!bytes.isEmpty()) {
        QByteArray changed = bytes;
        changed[changed.size() / 2] = char(changed.at(changed.size() / 2) ^ kChangedBit);
        EffectPack pack;
        QString why;
        refused = !EffectPack::fromBytes(changed, &pack, &why) && !why.isEmpty();
    }
    r.run.check(refused, QStringLiteral("a changed pack is refused"));
    EffectPack plain;
    r.run.check(!EffectPack::fromBytes(QByteArrayLiteral("{\"name\":\"x\"}"), &plain),
                QStringLiteral("a file that is not a pack is refused"));

    // The user's own packs stay listed beside it.
    const QList<EffectPack> added = packsAdded(r, r.run.packsBefore);
    r.zoomId = added.size() == 1 ? added.first().id : QString();
    r.run.check(added.size() == 1 && added.first().name == QLatin1String("Zoom test")
                    && installedPacks(r).size() == r.run.packsBefore.size() + 1,
                QStringLiteral("the saved pack is in My effects"));

    r.run.window->panels()->addToMyEffects(path);
    pumpEvents();
    r.run.check(installedPacks(r).size() == r.run.packsBefore.size() + 1,
                QStringLiteral("the same pack opened twice is kept once"));
}

void checkAppliedPack(PackRun &r)
{
    revealAndPump(r.run, r.targetId, 1);
    if (r.controls && !r.zoomId.isEmpty())
        r.controls->applyLook(r.zoomId);
    pumpEvents();
    const Clip *target = r.run.project().clip(r.targetId);
    const QList<Keyframe> keys = target ? target->fx->param(Scale).keys : QList<Keyframe>();
    r.run.check(target && keys.size() == 3 && keys.at(0).frame == target->in && keys.at(1).value == 140
                    && keys.at(2).frame == target->in + target->sourceLength() - 1
                    && target->fx->param(Opacity).value == 77,
                QStringLiteral("applied to another clip: the keyframes keep to its start and end"));
    r.run.window->runCommand(QStringLiteral("undo"));
    pumpEvents();
    target = r.run.project().clip(r.targetId);
    r.run.check(target && target->fx->param(Opacity).value != 77,
                QStringLiteral("applying a pack is undone in one step"));
}

int textCount(const WalkRun &run)
{
    return int(textClipIds(run.project()).size());
}

const Clip *lastTitle(const WalkRun &run)
{
    const QList<int> ids = textClipIds(run.project());
    return ids.isEmpty() ? nullptr : run.project().clip(ids.constLast());
}

void checkTitleTool(PackRun &r)
{
    WalkRun &run = r.run;
    const int start = textCount(run);
    run.window->generatedArea()->addGenerator(QStringLiteral("text"), 3);
    pumpEvents();
    run.check(textCount(run) == start + 1, QStringLiteral("a title is added to save as a tool"));
    if (textCount(run) != start + 1)
        return;

    Project next = run.project();
    Clip *title = next.clip(textClipIds(next).constLast());
    title->fx->text = QStringLiteral("Мой текст");
    title->fx->font = QStringLiteral("Arial");
    title->fx->italic = true;
    title->fx->style = 7;
    title->fx->params[Opacity].value = 66;
    title->fx->params[Scale].keys = {easedKey(title->in, 50), easedKey(title->in + 12, 100)};
    const int titleId = title->id;
    commitProject(*run.window, next, QStringLiteral("title tool"));
    revealAndPump(run, titleId, 1);

    const QString path = dataFile(run, "title tool.jvpxf");
    QFile::remove(path);
    const QStringList before = idsOf(installedPacks(r));
    if (r.controls)
        r.controls->saveAsEffectPack(path, QStringLiteral("Title tool"));
    // The pack this save added: a pack of the user's of the same name is never taken for it.
    QString toolId;
    for (const EffectPack &p : packsAdded(r, before))
        if (p.name == QLatin1String("Title tool"))
            toolId = p.id;
    const std::optional<EffectPack> tool = r.mine && !toolId.isEmpty() ? r.mine->find(toolId) : std::nullopt;
    run.check(tool && tool->kind == QLatin1String("text") && tool->effectiveKind() == QLatin1String("text")
                  && installedPacks(r).size() == before.size() + 1,
              QStringLiteral("a title is saved as a whole tool (.jvpxf)"));
    run.check(!toolId.isEmpty() && !libraryKeyNeedsClip(QStringLiteral("pack:") + toolId, r.mine) && !r.zoomId.isEmpty()
                  && libraryKeyNeedsClip(QStringLiteral("pack:") + r.zoomId, r.mine),
              QStringLiteral("a tool pack can be dropped on an empty place; an effects pack needs a clip"));

    run.window->panels()->clearSelection();
    run.window->panels()->revealClip(0, 3);
    pumpEvents();
    if (r.controls)
        r.controls->applyLook(toolId);
    pumpEvents();
    const Clip *added = lastTitle(run);
    const Param *scale = added ? &added->fx->param(Scale) : nullptr;
    run.check(textCount(run) == start + 2 && added && added->fx->style == 7 && added->fx->font == QLatin1String("Arial")
                  && added->fx->italic && added->fx->param(Opacity).value == 66 && scale->keys.size() == 2
                  && scale->keys.first().frame == added->in && added->fx->text == QStringLiteral("Мой текст"),
              QStringLiteral("with nothing selected the tool is added as a new title with every setting"));
    if (added && textCount(run) == start + 2) {
        Project own = run.project();
        Clip *c = own.clip(added->id);
        c->fx->text = QStringLiteral("Mine");
        c->fx->style = 2;
        commitProject(*run.window, own, QStringLiteral("own words"));
        const Clip *now = lastTitle(run);
        run.check(now && now->fx->text == QLatin1String("Mine") && now->fx->style == 2,
                  QStringLiteral("the added title can be changed like any other"));
    }

    const QJsonObject footage = writeAnimation(clipAnimation(run.project(), r.targetId));
    revealAndPump(run, r.targetId, 1);
    if (r.controls)
        r.controls->applyLook(toolId);
    pumpEvents();
    run.check(textCount(run) == start + 3 && writeAnimation(clipAnimation(run.project(), r.targetId)) == footage,
              QStringLiteral("on footage the tool adds a title and leaves the picture alone"));

    if (r.mine && !toolId.isEmpty())
        r.mine->remove(toolId);
    QFile::remove(path);
}

void checkBuiltInPresets(PackRun &r)
{
    WalkRun &run = r.run;
    const QList<EffectPack> builtIn = EffectPack::listBuiltIn();
    QHash<QString, int> kinds;
    QSet<QString> names;
    bool unnamed = false;
    for (const EffectPack &p : builtIn) {
        ++kinds[p.kind];
        names.insert(p.name);
        unnamed = unnamed || p.name.isEmpty();
    }
    run.check(builtIn.size() == 35 && kinds.value(QStringLiteral("text")) == 0
                  && kinds.value(QStringLiteral("particles")) == 10 && kinds.value(QStringLiteral("overlay")) == 10
                  && kinds.value(QStringLiteral("vfx")) == 10 && kinds.value(QStringLiteral("camera")) == 5,
              QStringLiteral(
                  "35 JORV presets: 10 particles, 10 overlays, 10 VFX, 5 cameras; titles are text designs (%1)")
                  .arg(builtIn.size()));
    run.check(names.size() == builtIn.size() && !unnamed, QStringLiteral("every JORV preset has a name of its own"));

    QStringList failed;
    for (const EffectPack &pack : builtIn) {
        const int titles = textCount(run);
        const qsizetype clips = run.project().clips.size();
        run.window->panels()->clearSelection();
        pumpEvents();
        if (r.controls)
            r.controls->applyLook(pack.id);
        pumpEvents();
        const Project &now = run.project();
        const Clip *last = now.clips.isEmpty() ? nullptr : &now.clips.constLast();
        const Media *media = last ? now.mediaById(last->media) : nullptr;
        bool passed = now.clips.size() == clips + 1 && media && media->generator == pack.kind;
        if (passed && pack.kind == QLatin1String("text"))
            passed = last->fx->style == pack.anim.style && textCount(run) == titles + 1;
        if (passed && pack.kind == QLatin1String("vfx"))
            passed = last->fx->tools.size() == pack.anim.tools.size();
        if (!passed)
            failed.append(pack.name);
        run.window->runCommand(QStringLiteral("undo"));
        pumpEvents();
    }
    run.check(failed.isEmpty(),
              QStringLiteral("every JORV preset adds its own tool with its settings")
                  + (failed.isEmpty() ? QString()
                                      : QStringLiteral(": ") + failed.mid(0, 6).join(QStringLiteral(", "))));

    if (r.mine && !builtIn.isEmpty())
        r.mine->remove(builtIn.first().id);
    run.check(EffectPack::listBuiltIn().size() == builtIn.size(), QStringLiteral("JORV presets cannot be deleted"));
}

} // namespace

bool walkEffectPacks(WalkRun &run)
{
    const QList<int> pictures = pictureClips(run.project());
    if (pictures.size() < 2) {
        run.check(false, QStringLiteral("the test project has two picture clips for the effect pack"));
        return false;
    }
    run.secondPictureId = pictures.at(1);
    PackRun r{run, run.context->myEffects().get(), effectControls(*run.window), pictures.at(0), pictures.at(1), {}};
    savePackSource(r);
    checkSealedPack(r);
    checkAppliedPack(r);
    checkTitleTool(r);
    checkBuiltInPresets(r);
    return true;
}

} // namespace editor
