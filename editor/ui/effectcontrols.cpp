/*
 * Copies the look and sound of the shown clips and pastes them onto the selected ones.
 * setProject() supplies the project and selection that the other methods read, so it has to run
 * first. Copying fills one store with flags for its picture and sound halves, and pasting hands a
 * changed project out through the changed signal while leaving the panel's own project as it was.
 */
#include "editor/ui/effectcontrols.h"

namespace editor {

EffectControls::EffectControls(QWidget *parent)
    : QWidget(parent),
      m_flexPanel(new QWidget)
{
}

namespace {

void takePicturePart(Animation &to, const Animation &from)
{
    for (int id = 0; id < ParamCount; ++id) {
        if (paramInfo(id).picture)
            to.params[id] = from.params[id];
    }
    to.lut = from.lut;
    to.keyOn = from.keyOn;
    to.keyColor = from.keyColor;
    to.is3d = from.is3d;
    to.blend = from.blend;
    to.matte = from.matte;
    to.masks = from.masks;
    to.curvedPath = from.curvedPath;
    to.motionBlur = from.motionBlur;
    to.blurSamples = from.blurSamples;
}

void takeSoundPart(Animation &to, const Animation &from)
{
    to.params[Volume] = from.params[Volume];
    to.sound = from.sound;
    to.soundLook = from.soundLook;
    to.pitch = from.pitch;
    to.pitchCorrect = from.pitchCorrect;
    to.keepPitch = from.keepPitch;
}

} // namespace

void EffectControls::setProject(const Project &project, const QSet<int32_t> &selection)
{
    m_project = project;
    m_selection = selection;
}

const Clip *EffectControls::shownClip(int kind) const
{
    const Clip *found = nullptr;
    // The set has no fixed order, so the lowest id decides: with clips 9 and 4 both on tracks of
    // this kind, 4 is returned.
    for (int32_t id : m_selection) {
        const Clip *c = m_project.clip(id);
        const Track *t = c ? m_project.track(c->track) : nullptr;
        if (t && t->kind == kind && (!found || c->id < found->id))
            found = c;
    }
    return found;
}

void EffectControls::copyAttributes()
{
    const Clip *picture = shownClip(0);
    const Clip *sound = shownClip(1);
    if (!picture && !sound)
        return;
    CopiedAttributes copied;
    if (picture) {
        copied.fx = picture->fx;
        copied.picture = true;
        copied.pictureIn = picture->in;
    }
    if (sound) {
        // Must follow the assignment of the picture's whole fx, which would otherwise overwrite
        // the sound part.
        takeSoundPart(copied.fx, sound->fx);
        copied.sound = true;
        copied.soundIn = sound->in;
    }
    copied.copied = true;
    m_copied = copied;
}

void EffectControls::pasteAttributes()
{
    if (!m_copied.copied)
        return;
    Project next = m_project;
    for (Clip &c : next.clips) {
        const Track *t = next.track(c.track);
        if (!m_selection.contains(c.id) || !t || t->locked)
            continue;
        // Keys keep their place relative to the clip's start in its source.
        if (t->kind == 0 && m_copied.picture) {
            // Each clip shifts a fresh copy, otherwise the shifts would add up from clip to clip.
            // Copied at in 100 and pasted at in 250, a key at 120 moves by 150 to 270.
            Animation moved = m_copied.fx;
            moved.shiftKeys(c.in - m_copied.pictureIn);
            takePicturePart(c.fx, moved);
        } else if (t->kind == 1 && m_copied.sound) {
            Animation moved = m_copied.fx;
            moved.shiftKeys(c.in - m_copied.soundIn);
            takeSoundPart(c.fx, moved);
        }
    }
    emit changed(next, tr("Paste attributes"), QString());
}

void EffectControls::applyTransition(const QString &id, int frames)
{
    m_lastTransition = QStringLiteral("%1/%2").arg(id).arg(frames);
}

} // namespace editor
