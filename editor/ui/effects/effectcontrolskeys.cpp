// The keyframe rows of the effect controls and the edits behind them.
#include "editor/ui/effects/effectcontrols.h"

#include "common/colorwheel.h"
#include "common/look.h"
#include "editor/ui/effects/effectrowwidgets.h"
#include "editor/ui/effects/scrublabel.h"

#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace editor {

namespace {

// Stands in for a parameter id in the row that keyframes the mask's shape. It has no Param behind
// it, so the key methods test for it first and work on the mask's shape keys instead.
constexpr int kMaskPathId = 1000;

// Ids from 0 to ParamCount - 1 index the params list; other ids go to extraParam. The result is a
// reference into the given animation, so writing to it changes that clip directly. The edits below
// pass the animation of a project copy.
Param &paramRef(Animation &a, int id)
{
    return id >= 0 && id < ParamCount ? a.params[id] : a.extraParam(id);
}

const Param &paramOf(const Animation &a, int id)
{
    return id >= 0 && id < ParamCount ? a.params.at(id) : a.extraParam(id);
}

// Ids without a case, such as plain pixel positions, get an empty suffix, and the box then shows
// the bare number.
QString suffixOf(int id)
{
    switch (ParamId(id)) {
    case Scale:
    case Opacity:
    case CropLeft:
    case CropTop:
    case CropRight:
    case CropBottom:
    case CamZoom:
    case MaskOpacity:
    case TextReveal:
    case PartEmitX:
    case PartEmitY:
    case PartAreaW:
    case PartAreaH:
        return QStringLiteral(" %");
    case Rotation:
    case RotX:
    case RotY:
    case PartSpread:
        return QStringLiteral(" \u00B0");
    case PartLife:
        return QCoreApplication::translate("editor::EffectControls", " s");
    case Volume:
        return QStringLiteral(" dB");
    default:
        return {};
    }
}

// The key at `from` goes to `to`, replacing a key there; keys stay in frame order.
template <typename Key>
bool moveKeyIn(QList<Key> &keys, int64_t from, int64_t to)
{
    // Stays -1 when no key sits at `from`; the list is then left untouched and the result is
    // false.
    qsizetype at = -1;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        if (keys.at(i).frame == from)
            at = i;
    }
    if (at < 0)
        return false;
    // The moving key leaves the list before the keys at `to` are erased. Otherwise a move with
    // from equal to `to` would erase the very key being moved.
    Key k = keys.takeAt(at);
    keys.erase(std::remove_if(keys.begin(), keys.end(), [to](const Key &o) { return o.frame == to; }), keys.end());
    k.frame = to;
    // Finds the first place whose frame is not below `to`. With keys at 10, 20 and 30, moving 10
    // to 30 leaves 20 after the erase, so pos ends at 1 and the list becomes 20, 30.
    qsizetype pos = 0;
    while (pos < keys.size() && keys.at(pos).frame < to)
        ++pos;
    keys.insert(pos, k);
    return true;
}

// Matches the exact frame only. A frame between two shape keys gives -1, even though the mask has
// an outline there.
int shapeKeyAt(const Mask &m, int64_t frame)
{
    for (qsizetype i = 0; i < m.shapes.size(); ++i) {
        if (m.shapes.at(i).frame == frame)
            return int(i);
    }
    return -1;
}

// Freezes the outline the mask has at this frame into a key of its own. Only frame and points are
// filled in; the ease keeps the default of ShapeKey.
ShapeKey plainShape(const Mask &m, int64_t frame)
{
    ShapeKey k;
    k.frame = frame;
    const QPolygonF points = m.pointsAt(double(frame));
    k.points = QList<QPointF>(points.begin(), points.end());
    return k;
}

} // namespace

// -- rows --

KeyframeRow EffectControls::keyframeButtons(int id, QWidget *row, const QString &stopwatchTip,
                                              const QString &keyTip)
{
    // Only creates and connects the buttons. Placing them is left to the caller, because the
    // parameter and mask rows run sideways while the wheel row stacks them.
    KeyframeRow r;
    r.id = id;
    r.row = row;
    r.stopwatch = flatButton(QStringLiteral("stopwatch"), stopwatchTip);
    r.stopwatch->setCheckable(true);
    r.previous = flatButton(QStringLiteral("keyPrev"), tr("To the previous keyframe"));
    r.key = flatButton(QStringLiteral("keyframe"), keyTip);
    r.key->setCheckable(true);
    r.next = flatButton(QStringLiteral("keyNext"), tr("To the next keyframe"));
    // These use clicked rather than toggled, so setting the checked state from code does not start
    // an edit. The id is captured by value because r is gone once the method returns.
    connect(r.stopwatch, &QToolButton::clicked, this, [this, id] { toggleAnimated(id); });
    connect(r.key, &QToolButton::clicked, this, [this, id] { toggleKey(id); });
    connect(r.previous, &QToolButton::clicked, this, [this, id] { jumpToKey(id, -1); });
    connect(r.next, &QToolButton::clicked, this, [this, id] { jumpToKey(id, 1); });
    return r;
}

QWidget *EffectControls::paramRow(int id)
{
    const ParamInfo &info = paramInfo(id);
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("param%1").arg(id));
    row->setMinimumHeight(26);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 1, 0, 1);
    h->setSpacing(2);

    KeyframeRow r = keyframeButtons(id, row, tr("Keyframes on or off for this value"),
                                    tr("Add or remove a keyframe at the playhead"));
    r.box = new QDoubleSpinBox;
    r.box->setObjectName(QStringLiteral("value%1").arg(id));
    // Decimals come before the range, since QDoubleSpinBox rounds its limits to the decimals in
    // force. With the default of two, a minimum of 0.001 would become 0.
    r.box->setDecimals(info.decimals);
    r.box->setSingleStep(info.step);
    r.box->setRange(info.minimum, info.maximum);
    // With tracking off the box reports a typed number once it is finished. Typing 150 gives one
    // change, not one each for 1, 15 and 150.
    r.box->setKeyboardTracking(false);
    r.box->setButtonSymbols(QAbstractSpinBox::NoButtons);
    r.box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    r.box->setFixedWidth(82);
    r.box->setFont(uiFont(12, 600));
    r.box->setSuffix(suffixOf(id));
    auto *label = new ScrubLabel(tr(info.name), r.box);
    label->setObjectName(QStringLiteral("scrub%1").arg(id));
    label->setFont(uiFont(12, 600));
    // A long name wraps when the panel is narrow, the value beside it whole.
    label->setWordWrap(true);
    label->setCursor(Qt::SizeHorCursor);
    label->setToolTip(tr("Drag sideways to change. Shift: faster, Ctrl: finer"));
    h->addWidget(r.stopwatch);
    h->addWidget(label, 1);
    h->addWidget(r.box);
    h->addWidget(r.previous);
    h->addWidget(r.key);
    h->addWidget(r.next);

    // Connected after the range is set, because setRange may itself change the value and would
    // then start an edit. The m_filling test does the same for values written into the box from
    // code while that flag is set.
    connect(r.box, &QDoubleSpinBox::valueChanged, this, [this, id](double v) {
        if (!m_filling)
            setParamValue(id, v);
    });
    m_keyframeRows.append(r);
    return row;
}

// A row without a value box: the shape is a list of points, so there is only the key handling to
// show. Its buttons carry kMaskPathId, which sends them to the mask branches.
QWidget *EffectControls::maskPathRow()
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("maskPath"));
    row->setFixedHeight(26);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 1, 0, 1);
    h->setSpacing(2);
    KeyframeRow r = keyframeButtons(kMaskPathId, row,
                                    tr("Rotoscoping on or off: each change of the shape is kept at the playhead"),
                                    tr("Add or remove a shape keyframe at the playhead"));
    auto *label = new QLabel(tr("Mask path"));
    label->setFont(uiFont(12, 600));
    h->addWidget(r.stopwatch);
    h->addWidget(label, 1);
    h->addWidget(r.previous);
    h->addWidget(r.key);
    h->addWidget(r.next);
    m_keyframeRows.append(r);
    return row;
}

// One row stands for three parameters, firstId and the two ids after it. The buttons carry only
// firstId, and paramGroup widens it to all three when a key is edited.
QWidget *EffectControls::wheelRow(int firstId, const QString &title, int mode)
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("wheel%1").arg(firstId));
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 2, 0, 2);
    h->setSpacing(2);
    KeyframeRow r = keyframeButtons(firstId, row, tr("Keyframes on or off for this value"),
                                    tr("Add or remove a keyframe at the playhead"));
    auto *buttons = new QVBoxLayout;
    buttons->setSpacing(2);
    buttons->addWidget(r.stopwatch);
    buttons->addWidget(r.previous);
    buttons->addWidget(r.key);
    buttons->addWidget(r.next);
    buttons->addStretch(1);
    h->addLayout(buttons);
    r.wheel = new ColorWheel(title, mode);
    h->addWidget(r.wheel, 1);
    // A plain pointer for the handler to capture, since r is local to this method. The handler
    // reads all three channels at once, so they are written in a single edit.
    ColorWheel *wheel = r.wheel;
    connect(wheel, &ColorWheel::changed, this, [this, firstId, wheel] {
        if (!m_filling)
            setWheelValue(firstId, wheel->value[0], wheel->value[1], wheel->value[2]);
    });
    m_keyframeRows.append(r);
    return row;
}

// Removes only the entries in the list; the widgets they point to are not deleted here. Entries
// left behind after the effect rows are destroyed would hold dangling pointers.
void EffectControls::dropEffectKeyframeRows()
{
    m_keyframeRows.removeIf([](const KeyframeRow &r) { return r.id >= kEffectParamBase; });
}

// The state belongs to the slot number, not to the effect in it: clip 12, slot 0 is looked up as
// "12/0". An effect that takes over a slot therefore also takes over its folded state, and
// applyVideoEffect unfolds the slot it fills.
bool EffectControls::isEffectFolded(int32_t clipId, int slot) const
{
    return m_foldedEffects.contains(QStringLiteral("%1/%2").arg(clipId).arg(slot));
}

void EffectControls::setEffectFolded(int32_t clipId, int slot, bool folded)
{
    const QString key = QStringLiteral("%1/%2").arg(clipId).arg(slot);
    if (folded)
        m_foldedEffects.insert(key);
    else
        m_foldedEffects.remove(key);
}

// -- time and value rules --

const Clip *EffectControls::clipOfParam(int id) const
{
    // Decides which of the two shown clips an id edits: picture parameters and the mask path go to
    // the picture clip, the others to the sound clip. The two can be different clips.
    return paramInfo(id).picture || id == kMaskPathId ? pictureClip() : soundClip();
}

// Turns the playhead into the frame of the clip's source at which keys are stored. Callers take it
// before the edit starts, so that every member of a group gets the same frame.
int64_t EffectControls::clipFrame(const Clip &clip) const
{
    // A playhead outside the clip counts as its nearest frame: with start 100 and length 50,
    // playhead 200 becomes 149. The length is taken as at least 1, because std::clamp needs an
    // upper bound that is not below the lower one.
    const qint64 at = std::clamp<qint64>(m_playhead, clip.start, clip.start + std::max<int64_t>(clip.length, 1) - 1);
    return std::llround(clip.sourceFrameAt(double(at)));
}

// What is added to a stored value to get the shown one; setParamValue subtracts it again. In a
// project 1920 wide, PosX 0 is shown as 960.
double EffectControls::displayOffset(int id) const
{
    if (id == PosX)
        return m_project.size.width() / 2.0;
    if (id == PosY)
        return m_project.size.height() / 2.0;
    // The anchor is measured on the picture as fitted into the project, not on the project frame.
    // Without a clip, a known medium or a usable size, the project's size takes its place.
    if (id == AnchorX || id == AnchorY) {
        QSize size = m_project.size;
        if (const Clip *c = pictureClip()) {
            const Media *m = m_project.mediaById(c->media);
            if (m && m->size.isValid() && !m->size.isEmpty())
                size = fitSize(m->size, m_project.size);
        }
        return (id == AnchorX ? size.width() : size.height()) / 2.0;
    }
    return 0;
}

// Relies on the three channels of a wheel having consecutive ids. Only the first id widens to the
// group; the second or third channel's id returns itself alone.
QList<int> EffectControls::paramGroup(int id)
{
    if (id == LiftR || id == GammaR || id == GainR)
        return {id, id + 1, id + 2};
    return {id};
}

// Frames in the result are source frames of the clip, which jumpToKey converts to the timeline.
QList<LaneKey> EffectControls::keysOf(const Clip &clip, int id) const
{
    QList<LaneKey> keys;
    if (id == kMaskPathId) {
        // A mask that is not keyed still holds a shape, but that is its fixed outline and not a
        // keyframe, so the result stays empty.
        if (m_currentMask >= 0 && m_currentMask < clip.fx->masks.size() && clip.fx->masks.at(m_currentMask).keyed) {
            for (const ShapeKey &k : clip.fx->masks.at(m_currentMask).shapes)
                keys.append({k.frame, k.ease});
        }
        return keys;
    }
    const Param &p = paramOf(clip.fx, id);
    for (const Keyframe &k : p.keys)
        keys.append({k.frame, k.ease});
    return keys;
}

// -- edits --

void EffectControls::commitEdit(const Project &next, const QString &what, const QString &mergeKey)
{
    // Stored before the signal goes out, so code that runs on the signal and comes back here
    // already works on the new project.
    m_project = next;
    emit changed(next, what, mergeKey);
}

bool EffectControls::editClip(int32_t clipId, const QString &what, const QString &mergeKey,
                              const std::function<bool(Clip &)> &change)
{
    // The change runs on a copy of the project. When the clip is not found or the change returns
    // false, the copy is dropped: m_project stays as it was and no signal is sent. Clip id 0 means
    // that no clip is shown.
    Project next = m_project;
    Clip *c = clipId ? next.clip(clipId) : nullptr;
    if (!c || !change(*c))
        return false;
    commitEdit(next, what, mergeKey);
    return true;
}

bool EffectControls::editPicture(const QString &what, const QString &mergeKey,
                                 const std::function<bool(Clip &)> &change)
{
    return editClip(m_pictureClipId, what, mergeKey, change);
}

bool EffectControls::editSound(const QString &what, const QString &mergeKey, const std::function<bool(Clip &)> &change)
{
    return editClip(m_soundClipId, what, mergeKey, change);
}

bool EffectControls::editMask(const QString &what, const QString &mergeKey,
                              const std::function<bool(Mask &, int64_t)> &change)
{
    // The mask index is checked here against the shown clip, so the change can take its mask
    // without a test of its own. It also receives the playhead as a source frame.
    const Clip *shown = pictureClip();
    if (!shown || m_currentMask < 0 || m_currentMask >= shown->fx->masks.size())
        return false;
    const int64_t t = clipFrame(*shown);
    const int index = m_currentMask;
    return editPicture(what, mergeKey, [&](Clip &c) { return change(c.fx->masks[index], t); });
}

bool EffectControls::editEffects(const std::function<bool(QList<FxEffect> &)> &change, const QString &what)
{
    return editPicture(what, QString(), [&](Clip &c) { return change(c.fx->effects); });
}

void EffectControls::setWholeParam(int id, int value)
{
    editPicture(tr(paramInfo(id).name), QString(), [&](Clip &c) {
        Param &p = paramRef(*c.fx, id);
        // Without keys the single value holds for the whole clip, which is why the playhead plays
        // no part here.
        p.keys.clear();
        p.value = value;
        return true;
    });
}

void EffectControls::setParamValue(int id, double shown)
{
    const Clip *clip = clipOfParam(id);
    if (!clip)
        return;
    const ParamInfo &info = paramInfo(id);
    // The limits apply to the stored value, so the offset comes off before the clamp. In a project
    // 1920 wide, a shown PosX of 1060 is stored as 100, provided the limits allow it.
    const double v = std::clamp(shown - displayOffset(id), info.minimum, info.maximum);
    const int64_t t = clipFrame(*clip);
    // The merge key is the same for each change of this parameter on this clip, for example "7/3",
    // so the steps of one drag can be recognised as belonging together. Edits that should stand
    // alone pass an empty key.
    editClip(clip->id, tr(info.name), QStringLiteral("%1/%2").arg(clip->id).arg(id), [&](Clip &c) {
        paramRef(*c.fx, id).setValueAt(t, v);
        return true;
    });
}

void EffectControls::setWheelValue(int firstId, double r, double g, double b)
{
    const Clip *clip = pictureClip();
    if (!clip || m_filling)
        return;
    const int64_t t = clipFrame(*clip);
    const double values[3] = {r, g, b};
    // The merge key names only the first channel, so a drag that changes all three still carries
    // one key.
    editPicture(tr("Color wheels"), QStringLiteral("%1/%2").arg(clip->id).arg(firstId), [&](Clip &c) {
        for (int i = 0; i < 3; ++i) {
            const ParamInfo &info = paramInfo(firstId + i);
            // Indexes params directly instead of using paramRef, so the three ids must lie below
            // ParamCount. Each channel is clamped to its own limits.
            c.fx->params[firstId + i].setValueAt(t, std::clamp(values[i], info.minimum, info.maximum));
        }
        return true;
    });
}

void EffectControls::toggleAnimated(int id)
{
    if (id == kMaskPathId) {
        // Both directions reduce the mask to the one outline it has at the playhead. Switching on
        // makes that the first key; switching off makes it the fixed shape, and the other shape
        // keys are gone.
        editMask(tr("Rotoscoping"), QString(), [](Mask &m, int64_t t) {
            m.shapes = {plainShape(m, t)};
            m.keyed = !m.keyed;
            return true;
        });
        return;
    }
    const Clip *clip = clipOfParam(id);
    if (!clip)
        return;
    const int64_t t = clipFrame(*clip);
    // The given id alone decides the direction, and the whole group follows it. If each channel
    // decided for itself, a wheel with keys on one channel only would end up half on and half off.
    const bool on = paramOf(clip->fx, id).keys.isEmpty();
    editClip(clip->id, on ? tr("Keyframes on") : tr("Keyframes off"), QString(), [&](Clip &c) {
        for (int member : paramGroup(id))
            paramRef(*c.fx, member).setAnimated(on, t);
        return true;
    });
}

void EffectControls::toggleKey(int id)
{
    if (id == kMaskPathId) {
        editMask(tr("Keyframe"), QString(), [](Mask &m, int64_t t) {
            const int at = shapeKeyAt(m, t);
            // Four cases: an unkeyed mask starts with one key here; a keyed one gains a key with
            // the outline it already has at this frame; a key at this frame is removed; and the
            // last remaining key stays, since a mask needs one shape. Returning false then means
            // no step is made.
            if (!m.keyed) {
                m.shapes = {plainShape(m, t)};
                m.keyed = true;
            } else if (at < 0) {
                m.setShapeAt(t, m.pointsAt(double(t)), true, nullptr);
            } else if (m.shapes.size() > 1) {
                m.shapes.removeAt(at);
            } else {
                return false;
            }
            return true;
        });
        return;
    }
    const Clip *clip = clipOfParam(id);
    if (!clip)
        return;
    const int64_t t = clipFrame(*clip);
    // Taken from the given id before the edit, so all channels of a wheel add or remove together.
    const bool hasKey = paramOf(clip->fx, id).keyIndex(t) >= 0;
    editClip(clip->id, tr("Keyframe"), QString(), [&](Clip &c) {
        for (int member : paramGroup(id)) {
            Param &p = paramRef(*c.fx, member);
            // A channel without keys is switched on, even if the first channel has a key here.
            // When a key is added, it takes the value the curve already has at this frame, so the
            // value at the playhead does not jump.
            if (p.keys.isEmpty())
                p.setAnimated(true, t);
            else if (!hasKey)
                p.setValueAt(t, p.valueAt(double(t)));
            else
                p.removeKey(t);
        }
        return true;
    });
}

void EffectControls::deleteKey(int id, qint64 frame)
{
    if (id == kMaskPathId) {
        editMask(tr("Delete keyframe"), QString(), [frame](Mask &m, int64_t) {
            const int at = shapeKeyAt(m, frame);
            // The last shape is kept, since the mask would otherwise have no outline at all.
            if (at < 0 || m.shapes.size() <= 1)
                return false;
            m.shapes.removeAt(at);
            return true;
        });
        return;
    }
    const Clip *clip = clipOfParam(id);
    if (!clip)
        return;
    editClip(clip->id, tr("Delete keyframe"), QString(), [&](Clip &c) {
        // Becomes true when at least one channel lost a key; if none did, no step is made. In the
        // loop removeKey stands left of the || on purpose: the other way round, the first success
        // would skip the remaining channels.
        bool removed = false;
        for (int member : paramGroup(id))
            removed = paramRef(*c.fx, member).removeKey(frame) || removed;
        return removed;
    });
}

// Both frames are source frames of the clip, and the playhead is not used. A key already at the
// target is replaced, as moveKeyIn describes.
void EffectControls::moveKey(int id, qint64 from, qint64 to)
{
    if (id == kMaskPathId) {
        editMask(tr("Move keyframe"), QString(), [from, to](Mask &m, int64_t) {
            moveKeyIn(m.shapes, from, to);
            return true;
        });
        return;
    }
    const Clip *clip = clipOfParam(id);
    if (!clip)
        return;
    editClip(clip->id, tr("Move keyframe"), QString(), [&](Clip &c) {
        // The channels of a wheel move together, which keeps their keys on common frames.
        for (int member : paramGroup(id))
            moveKeyIn(paramRef(*c.fx, member).keys, from, to);
        return true;
    });
}

void EffectControls::setEase(int id, qint64 frame, int ease)
{
    if (id == kMaskPathId) {
        editMask(tr("Keyframe"), QString(), [frame, ease](Mask &m, int64_t) {
            const int at = shapeKeyAt(m, frame);
            if (at >= 0)
                m.shapes[at].ease = ease;
            return true;
        });
        return;
    }
    const Clip *clip = clipOfParam(id);
    if (!clip)
        return;
    editClip(clip->id, tr("Keyframe"), QString(), [&](Clip &c) {
        for (int member : paramGroup(id)) {
            Param &p = paramRef(*c.fx, member);
            // Looked up for each channel separately, because the same frame can have a different
            // index in each list. A channel without a key there is left alone.
            const int at = p.keyIndex(frame);
            if (at >= 0)
                p.keys[at].ease = ease;
        }
        return true;
    });
}

void EffectControls::jumpToKey(int id, int direction)
{
    const Clip *clip = clipOfParam(id);
    if (!clip || (direction != -1 && direction != 1))
        return;
    bool found = false;
    qint64 best = 0;
    for (const LaneKey &k : keysOf(*clip, id)) {
        // Keys are stored in source frames and the playhead counts timeline frames, so each key is
        // converted before it is compared.
        const qint64 f = clip->sequenceFrameAt(double(k.frame));
        // The comparison is strict, so a key under the playhead is not a target. With keys at 10,
        // 40 and 70 and the playhead at 40, -1 goes to 10 and 1 goes to 70.
        const bool candidate = direction < 0 ? f < m_playhead : f > m_playhead;
        // Keeps the candidate nearest to the playhead without relying on the order of the keys
        // after conversion. `found` is needed because 0 is a valid frame and cannot mark an empty
        // result.
        if (candidate && (!found || (direction < 0 ? f > best : f < best))) {
            best = f;
            found = true;
        }
    }
    // Past the first or last key nothing happens; the jump does not wrap round.
    if (found)
        emit seekRequested(best);
}

} // namespace editor
