// Library items applied to the shown clip: each kind of key has one
// operation, which changes the clip as one step, asks the window for a new
// generated clip, or says what is missing.
#include "editor/ui/effects/effectcontrols.h"

#include "editor/effects/particles/particles.h"
#include "editor/effects/toolcatalogue.h"
#include "editor/effects/tools.h"
#include "editor/effects/trackeroperations.h"
#include "editor/effects/transitioncatalogue.h"
#include "editor/effects/videoeffects.h"
#include "editor/library/effectpack.h"
#include "editor/library/effectslibrary.h"
#include "editor/library/myeffects.h"
#include "editor/model/editorcontext.h"
#include "editor/model/mixplacement.h"
#include "editor/presets/preset.h"
#include "editor/render/placement.h"
#include "editor/export/videotools.h"
#include "editor/ui/library/generatedclips.h"
#include "editor/ui/library/graphickinds.h"

#include <QCoreApplication>
#include <QStackedWidget>

#include <algorithm>
#include <cmath>

namespace editor {

namespace {

// Single bits, tested against m_kindMask to see whether the shown clip is of the kind a library
// item changes.
constexpr int kTitleBit = 2;
constexpr int kParticlesBit = 4;
constexpr int kCameraBit = 8;
constexpr int kOverlayBit = 16;
constexpr int kBroadcastBit = 32;
constexpr int kMotionBit = 64;
constexpr int kTrackingStage = 2;
// Mask keeps its use as a plain int, so the enum value is converted once here for comparing and
// assigning.
constexpr int kPathUse = int(MaskUse::Path);

QString videoEffectTitleOf(const QString &id)
{
    for (const E &e : builtInEffects()) {
        if (id == QLatin1String(e.id))
            return QCoreApplication::translate("editor::VideoEffects", e.title);
    }
    // The video tool's row is not among the built-in effects.
    if (id == QLatin1String("video:tool"))
        return QCoreApplication::translate("editor::VideoEffects", "Video tool");
    // An id without a title is shown as it is, so messages and step names are not left with a gap.
    return id;
}

// Words the user has not touched (none, or exactly the old kind's sample)
// become the new kind's sample; written words stay.
void followSample(Clip &clip, const QString &oldSample, const QString &newSample)
{
    if (clip.fx->text.isEmpty() || clip.fx->text == oldSample)
        clip.fx->text = newSample;
}

// Builds a mask with exactly one shape. Unkeyed, that shape holds for the whole clip; keyed, it is
// the first key, at the given frame. The callers give points relative to the centre of the
// picture, so negative coordinates are normal.
Mask shapeMask(int64_t frame, const QList<QPointF> &points, bool keyed)
{
    Mask m;
    ShapeKey k;
    k.frame = frame;
    k.points = points;
    m.shapes = {k};
    m.keyed = keyed;
    return m;
}

} // namespace

QString EffectControls::videoToolsBase() const
{
    // The user's own effects folder comes first, then the folder of the script effects. Without a
    // context the result is empty.
    if (!m_context)
        return {};
    if (const std::shared_ptr<MyEffects> &mine = m_context->myEffects(); mine && !mine->folder().isEmpty())
        return mine->folder();
    return m_context->scriptEffectsFolder();
}

// The first length that is set wins: the one asked for, then that of the transition already on the
// clip, then the entry's own. Replacing a transition by another thus keeps its length unless a new
// one is given.
int EffectControls::transitionLength(const TransitionEntry &entry, const Clip &clip, qint64 frames, int fps)
{
    int64_t length = 0;
    if (frames > 0)
        length = frames;
    else if (!clip.transition.kind.isEmpty() && clip.transition.length > 0)
        length = clip.transition.length;
    else if (entry.transition.length > 0)
        length = entry.transition.length;
    else
        length = std::max<int64_t>(1, std::min<int64_t>(clip.length / 2, fps));
    // The result never exceeds the clip. Without any set length, a clip of 100 frames at 25 fps
    // gets 25 (one second), and one of 40 frames gets 20 (half the clip). A clip of length 0 ends
    // at 0, despite the minimum of 1 above.
    return int(std::clamp<int64_t>(std::min(length, clip.length), 0, INT32_MAX));
}

void EffectControls::connectLibrary()
{
    // Needs m_library to exist and should run once for each library: Qt would call a slot twice
    // for a connection made twice, and each item would then be applied two times.
    connect(m_library, &EffectsLibrary::presetChosen, this, &EffectControls::applyPreset);
    connect(m_library, &EffectsLibrary::titleStyleChosen, this, &EffectControls::applyTitleLook);
    connect(m_library, &EffectsLibrary::particlesChosen, this, &EffectControls::applyParticles);
    connect(m_library, &EffectsLibrary::overlayChosen, this, &EffectControls::applyOverlay);
    connect(m_library, &EffectsLibrary::broadcastChosen, this, &EffectControls::applyBroadcastGraphic);
    connect(m_library, &EffectsLibrary::motionChosen, this, &EffectControls::applyMotionGraphic);
    connect(m_library, &EffectsLibrary::toolChosen, this, &EffectControls::applyTool);
    connect(m_library, &EffectsLibrary::videoEffectChosen, this, &EffectControls::applyVideoEffect);
    connect(m_library, &EffectsLibrary::packChosen, this, &EffectControls::applyLook);
    connect(m_library, &EffectsLibrary::trackChosen, this, &EffectControls::runTrackAction);
}

void EffectControls::activateLibraryItem(const QString &key)
{
    // Remembered before the library acts, so whatever the activation sets off already finds the
    // new key.
    m_lastLibraryKey = key;
    m_library->activateItem(key);
}

bool EffectControls::isShowingControls() const
{
    return m_stack->currentWidget() == m_controlsPage;
}

void EffectControls::applyPreset(const QString &id)
{
    const Preset *preset = findPreset(id);
    if (!preset)
        return;
    // A sound preset goes to the sound clip and others to the picture clip; the test below makes
    // sure the chosen clip exists before it is dereferenced in the copy.
    const int32_t target = preset->forSound ? m_soundClipId : m_pictureClipId;
    if (!m_project.clip(target)) {
        emit message(preset->forSound ? tr("Select a clip with sound first")
                                      : tr("Select a clip on the timeline first"));
        return;
    }
    const QString name = QCoreApplication::translate("editor::Presets", preset->name.toUtf8().constData());
    Project next = m_project;
    // The preset receives the clip and the project copy that holds it, so what it changes in
    // either becomes part of the same step.
    preset->apply(*next.clip(target), next);
    commitEdit(next, tr("Preset") + QStringLiteral(": ") + name, QString());
    emit message(tr("Applied: %1").arg(name));
}

bool EffectControls::applyToKind(int bit, const QString &generator, int argument, const QString &what,
                                 const std::function<void(Clip &)> &change)
{
    // When the shown clip is not of the wanted kind, or there is none, nothing is changed; the
    // window is asked for a new generated clip with the same choice instead. The false result
    // means no edit was made here.
    if (!(m_kindMask & bit) || !m_pictureClipId) {
        emit addGeneratorRequested(generator, argument);
        return false;
    }
    return editPicture(what, QString(), [&](Clip &c) {
        change(c);
        return true;
    });
}

void EffectControls::applyTitleLook(int style)
{
    // The design is emptied along with the style change, so settings of the previous design do not
    // stay on under the new look.
    applyToKind(kTitleBit, QStringLiteral("text"), style, tr("Title look"), [style](Clip &c) {
        c.fx->style = style;
        c.fx->design = QJsonObject();
    });
}

void EffectControls::applyParticles(int kind)
{
    applyToKind(kParticlesBit, QStringLiteral("particles"), kind, tr("Particles"),
                [kind](Clip &c) { Particles::applyPreset(*c.fx, kind); });
}

void EffectControls::applyOverlay(int kind)
{
    applyToKind(kOverlayBit, QStringLiteral("overlay"), kind,
                tr("Overlay") + QStringLiteral(": ") + Overlays::name(kind), [kind](Clip &c) {
                    // A default QColor is invalid, so a colour chosen for the previous overlay is
                    // not carried over to the new one.
                    c.fx->overlay = kind;
                    c.fx->overlayColor = QColor();
                });
}

void EffectControls::applyBroadcastGraphic(int kind)
{
    // A slate's sample names the clip's length in whole seconds.
    const int fps = m_project.fps < 2 ? 1 : m_project.fps;
    applyToKind(kBroadcastBit, QStringLiteral("broadcast"), kind,
                tr("Broadcast graphic") + QStringLiteral(": ") + broadcastKindName(kind), [kind, fps](Clip &c) {
                    // Rounded to the nearest second: 125 frames at 25 fps give 5.
                    const int seconds = int(std::lround(double(c.length) / fps));
                    // Must run before the overlay is replaced, since the old sample can only be
                    // found through the old kind.
                    followSample(c, broadcastSampleText(c.fx->overlay, seconds), broadcastSampleText(kind, seconds));
                    c.fx->overlay = kind;
                    c.fx->overlayColor = QColor();
                });
}

void EffectControls::applyMotionGraphic(int kind)
{
    applyToKind(kMotionBit, QStringLiteral("motion"), kind,
                tr("Motion graphic") + QStringLiteral(": ") + MotionGraphics::name(kind), [kind](Clip &c) {
                    // Again before the new kind is stored: afterwards both samples would be the
                    // same, and an untouched old sample would be taken for the user's own words.
                    followSample(c, MotionGraphics::sampleText(c.fx->overlay), MotionGraphics::sampleText(kind));
                    c.fx->overlay = kind;
                    c.fx->overlayColor = QColor();
                });
}

void EffectControls::applyTool(int tool)
{
    // From here a tool takes one of three ways: a tracking tool starts a job or asks for what it
    // still needs, other tools go onto the shown clip, and a generator tool becomes a clip of its
    // own when there is no clip to take it.
    if (tool < 0 || tool >= afx::toolCount())
        return;
    const QString title = afx::toolTitle(tool);
    const Clip *clip = pictureClip();
    if (afx::toolStage(tool) == kTrackingStage) {
        // Compared with equality rather than by bit, so a clip that is of another kind as well is
        // turned away.
        if (!clip || m_kindMask != kMediaBit) {
            emit message(tr("Select a video clip first: %1 follows what is in its picture").arg(title));
            return;
        }
        const QString id = afx::toolId(tool);
        if (clip->fx->masks.isEmpty()) {
            // Motion tools need a mask the user has drawn, while camera tracking can start from a
            // general area in the middle of the picture.
            if (id != QLatin1String("cameraTrack")) {
                emit message(tr("Draw a mask around what should be followed first (Masks), then use %1").arg(title));
                return;
            }
            const QSizeF size = clipSourceSize(m_project, *clip);
            // Half the width of the area, which spans 60% of the picture each way. For a source of
            // 1920 x 1080 it reaches from -576 to 576 across and from -324 to 324 down.
            const double w = size.width() * 0.3;
            const double h = size.height() * 0.3;
            Mask area = shapeMask(clipFrame(*clip), {{-w, -h}, {w, -h}, {w, h}, {-w, h}}, false);
            area.mode = int(MaskMode::TrackingOnly);
            area.smooth = false;
            // This use of the tool ends with the new area. Tracking starts with the next use, once
            // a mask is there, which leaves time to adjust the area first.
            editPicture(tr("Area to follow"), QString(), [&](Clip &c) {
                c.fx->masks.append(area);
                // Set inside the change, so the new mask is already the current one when
                // commitEdit sends its signal.
                m_currentMask = int(c.fx->masks.size()) - 1;
                return true;
            });
            return;
        }
        const int clipId = clip->id;
        // The current mask index may be out of range, for example -1 when none is chosen. The list
        // is not empty here, so the clamp always gives a valid mask.
        const int mask = std::clamp(m_currentMask, 0, int(clip->fx->masks.size()) - 1);
        // 0 means there is no clip above. With one, the tracked movement is applied to it; without
        // one, only camera tracking can do something useful, namely follow the area.
        const int above = clipAbove(m_project, clipId);
        if (above) {
            // The jobs capture ids and indexes by value and work on the project handed to them, so
            // they hold no pointer into m_project that a later edit could leave dangling.
            if (id == QLatin1String("motionTrack"))
                runTracking(title, [clipId, mask, above](Project &p, const TrackProgress &progress, QString *why) {
                    return trackAttach(p, clipId, mask, above, progress, why);
                });
            else
                runTracking(title, [clipId, mask, above](Project &p, const TrackProgress &progress, QString *why) {
                    return trackScreen(p, clipId, mask, above, progress, why);
                });
        } else if (id == QLatin1String("cameraTrack")) {
            // The playhead is copied now, so the job starts from the frame shown when the tool was
            // chosen, even if the playhead moves on.
            const qint64 from = m_playhead;
            runTracking(
                title,
                [clipId, mask, from](Project &p, const TrackProgress &progress, QString *why) {
                    return trackMask(p, clipId, mask, from, 1, progress, why);
                },
                [this] {
                    emit message(tr("The area is followed. Put a picture or graphic on the track above and use 3D "
                                    "camera tracking again to place it in the shot"));
                });
        } else {
            emit message(tr("Put the clip that should follow on the track above, then use %1").arg(title));
        }
        return;
    }
    // Reached by the tools outside the tracking stage. A clip that is nothing but a camera has no
    // use for them and falls through to the generator test below.
    if (clip && m_kindMask != kCameraBit) {
        const QString id = afx::toolId(tool);
        const QSizeF size = clipSourceSize(m_project, *clip);
        // Size and frame are read from the shown clip before the edit, which works on a copy of
        // the project.
        const int64_t t = clipFrame(*clip);
        editPicture(tr("Visual effect") + QStringLiteral(": ") + title, QString(), [&](Clip &c) {
            c.fx->tools.append(afx::defaultTool(tool));
            // Some tools need a mask to work with. One is supplied only if the clip lacks it, and
            // it joins the tool in the same step, so a single undo can take back both.
            std::optional<Mask> added;
            if (id == QLatin1String("rotoscoping") && c.fx->masks.isEmpty()) {
                QList<QPointF> ellipse;
                // i runs from 0 to 30 in steps of 2, which makes 16 points, each a sixteenth of a
                // turn (22.5 degrees) further on. The ellipse is 44% of the picture wide and 76%
                // high.
                for (int i = 0; i < 32; i += 2) {
                    const double a = i * M_PI * 0.0625;
                    ellipse.append({0.22 * size.width() * std::cos(a), 0.38 * size.height() * std::sin(a)});
                }
                // Keyed from the start, with its first key at the playhead, since rotoscoping
                // means changing the shape over time.
                added = shapeMask(t, ellipse, true);
            } else if (id == QLatin1String("pathPull")
                       && std::none_of(c.fx->masks.begin(), c.fx->masks.end(),
                                       [](const Mask &m) { return m.use == kPathUse; })) {
                const double w = size.width();
                const double h = size.height();
                // An open wave from left to right. For a source of 1000 x 500 the points are
                // (-420, 110), (-140, -100), (140, 100) and (420, -110). Other masks on the clip
                // do not prevent it; only one already used as a path does.
                added = shapeMask(t,
                                  {{-0.42 * w, 0.22 * h},
                                   {-0.14 * w, -0.2 * h},
                                   {0.14 * w, 0.2 * h},
                                   {0.42 * w, -0.22 * h}},
                                  false);
                added->use = kPathUse;
            }
            if (added) {
                c.fx->masks.append(*added);
                m_currentMask = int(c.fx->masks.size()) - 1;
            }
            return true;
        });
        showRow(QString(), QStringLiteral("Advanced colour and VFX"));
        return;
    }
    // No clip can take the tool, but a generator makes its own picture, so a new clip is
    // requested. Other tools can only ask for a clip.
    if (afx::toolIsGenerator(tool)) {
        emit addGeneratorRequested(QStringLiteral("vfx"), tool);
        return;
    }
    emit message(tr("Select a clip first: %1 works on its picture").arg(title));
}

void EffectControls::applyVideoEffect(const QString &key)
{
    // A video tool is the video tool effect playing the tool's file.
    QString toolFile;
    if (key.startsWith(QLatin1String("vtool:"))) {
        // The six characters of "vtool:" are cut off and the rest names the tool. A name without a
        // file ends the method before anything is changed.
        toolFile = VideoTools(videoToolsBase()).path(key.mid(6));
        if (toolFile.isEmpty())
            return;
    }
    // "name@parameter=value" sets one parameter of the new effect.
    QString name = toolFile.isEmpty() ? key : QStringLiteral("video:tool");
    int parameter = -1;
    double value = 0;
    // Keys of video tools skip this, so an @ in a tool's name is not read as a setting.
    // "name@2=0.5" gives the effect "name", parameter 2 and value 0.5.
    if (const qsizetype at = toolFile.isEmpty() ? key.indexOf(QLatin1Char('@')) : -1; at >= 0) {
        name = key.left(at);
        const QStringList pv = key.mid(at + 1).split(QLatin1Char('='));
        bool okP = false;
        bool okV = false;
        // QStringList::value returns an empty string past the end of the list, so a key without
        // "=" fails the number test instead of reading out of range.
        const int p = pv.value(0).toInt(&okP);
        const double v = pv.value(1).toDouble(&okV);
        // Both parts must be numbers. Otherwise the effect is still added, with its default
        // values.
        if (okP && okV) {
            parameter = p;
            value = v;
        }
    }
    const int index = videoEffectIndex(name);
    if (index < 0)
        return;
    Project next = m_project;
    int count = 0;
    int pictureSlot = -1;
    // Each selected clip on a track of kind 0 gets its own copy of the effect, all in one project
    // copy and so in one step. Selected clips on other tracks are passed over.
    for (Clip &c : next.clips) {
        const Track *t = next.track(c.track);
        if (!m_selection.contains(c.id) || !t || t->kind != 0)
            continue;
        FxEffect effect = defaultFxEffect(index);
        // The parameter number comes from the key's text, so it is checked against the effect's
        // real list before use.
        if (parameter >= 0 && parameter < effect.params.size())
            effect.params[parameter].value = value;
        // The tool's first parameter is its file; an empty default text keeps no texts list.
        if (!toolFile.isEmpty() && !effect.params.isEmpty()) {
            if (effect.texts.isEmpty())
                effect.texts.append(QString());
            effect.texts[0] = toolFile;
        }
        // Added at the end, so the slots of the effects already on the clip stay the same. Only
        // the slot on the shown picture clip is remembered, because that is the one whose row can
        // be opened.
        c.fx->effects.append(effect);
        if (c.id == m_pictureClipId)
            pictureSlot = int(c.fx->effects.size()) - 1;
        ++count;
    }
    if (count == 0) {
        emit message(tr("Select a video clip first, or drag the effect onto one"));
        return;
    }
    const QString title = videoEffectTitleOf(name);
    // Done before the commit, so rows rebuilt on the signal find the slot open, even if an earlier
    // effect in the same slot had been folded.
    if (pictureSlot >= 0)
        setEffectFolded(m_pictureClipId, pictureSlot, false);
    commitEdit(next, tr("Effect: %1").arg(title), QString());
    // The row name is given only when the shown clip received the effect; if just other selected
    // clips did, the section is named without a row.
    showRow(pictureSlot >= 0 ? QStringLiteral("videoEffect%1").arg(pictureSlot) : QString(),
            QStringLiteral("Video effects"));
    emit message(count == 1 ? tr("%1: its settings are under Video effects").arg(title)
                            : tr("%1 on %2 clips: its settings are under Video effects").arg(title).arg(count));
}

void EffectControls::applyTransition(const QString &id, int frames)
{
    // Remembered before any test, so the choice is kept even when there is no clip to apply it to.
    m_lastTransition = QStringLiteral("%1/%2").arg(id).arg(frames);
    const std::optional<TransitionEntry> entry =
        Transitions::find(id, m_context ? m_context->myTransitions().get() : nullptr);
    if (!entry)
        return;
    const Clip *clip = pictureClip();
    if (!clip) {
        emit message(tr("Select a clip on the timeline first"));
        return;
    }
    Transition record = entry->transition;
    // The entry's record is a copy; fitting its length to this clip leaves the catalogue entry
    // alone.
    record.length = transitionLength(*entry, *clip, frames, m_project.fps);
    const QString name = Transitions::shownName(*entry);
    const QString what = tr("Transition") + QStringLiteral(": ") + name;
    // A mix from the cut shows the clip before past its end: where its film
    // has fewer frames than the mix, its last picture would stand still.
    const int64_t held = record.isSet() ? heldMixFrames(m_project, clip->id, record.length) : 0;
    if (held > 0) {
        // Measured on the unchanged project. After the placement below, the cut lies elsewhere and
        // the numbers in the question would no longer fit.
        const MixFrames spare = mixFrames(m_project, clip->id);
        Project before = m_project;
        // The placement is tried on a copy first, and the question is asked only if it worked.
        // Answering no drops the copy, and the transition is set at the cut as it stands.
        if (placeMixBeforeTheCut(before, clip->id, record.length)
            && askYes(tr("Transition"),
                      tr("The clip before the cut has %1 frames after its end, and the mix needs %2: its last "
                         "picture would stand still for %3 frames. Place the mix before the cut instead, where "
                         "both clips have frames? The cut then comes %2 frames sooner.")
                          .arg(spare.outgoingSpare)
                          .arg(record.length)
                          .arg(held))) {
            // Set on the same copy as the moved cut, so the move and the transition form one step.
            before.clip(clip->id)->transition = record;
            commitEdit(before, what, QString());
            refresh();
            emit message(tr("Applied before the cut: %1, with frames of both clips for the whole mix.").arg(name));
            return;
        }
        // Reached when the placement failed or the user declined. The message then tells how many
        // frames the last picture stands still.
        setTransition(record, what);
        emit message(tr("Applied: %1. The clip before the cut has %2 frames after its end: its last picture stands "
                        "still for the other %3 frames of the mix.")
                         .arg(name)
                         .arg(spare.outgoingSpare)
                         .arg(held));
        return;
    }
    setTransition(record, what);
    emit message(tr("Applied: %1").arg(name));
}

void EffectControls::setTransition(const Transition &transition, const QString &what)
{
    // The controls are refreshed only after a real change; without a picture clip editPicture
    // returns false and nothing is redrawn.
    if (editPicture(what, QString(), [&](Clip &c) {
            c.transition = transition;
            return true;
        }))
        refresh();
}

void EffectControls::applyLook(const QString &id)
{
    const std::shared_ptr<MyEffects> mine = m_context ? m_context->myEffects() : nullptr;
    std::optional<EffectPack> pack;
    // With a store of the user's effects, only that store is asked, so an uninstalled pack is not
    // found. The built-in list serves only when there is no store.
    if (mine) {
        pack = mine->find(id);
    } else {
        for (const EffectPack &p : EffectPack::listBuiltIn()) {
            if (p.id == id)
                pack = p;
        }
    }
    if (!pack) {
        // Uninstalled while its card was still shown: the card goes, and the user hears why.
        emit message(tr("This effect pack is no longer in My effects: it was uninstalled or its file removed."));
        if (m_library)
            m_library->reloadPacks();
        return;
    }
    // A pack for one kind of graphic fits only a clip made by the same generator. For any other
    // clip, or none, the request goes out as a signal and nothing here is changed.
    if (const QString kind = pack->effectiveKind(); !kind.isEmpty()) {
        const Clip *c = pictureClip();
        const Media *m = c ? m_project.mediaById(c->media) : nullptr;
        if (!m || m->generator != kind) {
            emit graphicPackRequested(id);
            return;
        }
    }
    // The pack's main side picks the clip, and the other shown clip takes its place if that one is
    // missing. A picture pack with only a sound clip shown thus goes to the sound clip.
    const int32_t target = pack->video ? (m_pictureClipId ? m_pictureClipId : m_soundClipId)
                                       : (m_soundClipId ? m_soundClipId : m_pictureClipId);
    Project next = m_project;
    Clip *clip = next.clip(target);
    if (!clip) {
        emit message(tr("Select a clip on the timeline first"));
        return;
    }
    const QString looks = mine ? mine->folder() + QStringLiteral("/looks") : QString();
    // Read before the pack is applied, which may replace the overlay; the old kind is needed
    // further down to recognise its sample text.
    const int shownKind = clip->fx->overlay;
    // False means the pack had nothing to give this clip. The project copy is dropped, so no empty
    // step is made.
    if (!pack->applyTo(*clip, next, looks)) {
        emit message(tr("%1 has nothing for this clip: it carries only picture effects").arg(pack->name));
        return;
    }
    // A shop pack names its motion graphic by its place only: the clip shows that one.
    if (const int motion = packMotionKind(*pack); motion >= 0 && pack->effectiveKind() == QLatin1String("motion")) {
        // Works on the clip as the pack left it, so text the pack has brought along stays unless
        // it equals the old sample.
        followSample(*clip, MotionGraphics::sampleText(shownKind), MotionGraphics::sampleText(motion));
        clip->fx->overlay = motion;
    }
    // A pack with picture and sound also goes to the sound clip when that is a separate clip. The
    // comparison of the ids keeps it from being applied twice to one clip. Both clips are changed
    // in the same copy and so in one step.
    if (pack->video && pack->audio && target == m_pictureClipId && m_soundClipId && m_soundClipId != m_pictureClipId) {
        if (Clip *sound = next.clip(m_soundClipId))
            pack->applyTo(*sound, next, looks);
    }
    commitEdit(next, tr("Effect pack") + QStringLiteral(": ") + pack->name, QString());
    emit message(tr("Applied: %1").arg(pack->name));
}

} // namespace editor
