/*
 * Shows one keyed property of one clip as a curve and turns the user's choices into edited copies
 * of the project. A clip is picked first, the property list is then filled from its keyed
 * properties, and the easing list, loop list and hint follow the property and key in view. Edits
 * from the lists and from the curve view meet in editParam, which changes a copy, stores it and
 * emits changed. The curve view reads clip, property, selected key and graph kind from here, so a
 * change to one of them needs a repaint.
 */
#include "editor/ui/panels/grapheditor.h"

#include "common/flowlayout.h"
#include "common/look.h"
#include "editor/ui/panels/graphview.h"
#include "editor/ui/widgets/timecode.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace editor {

GraphEditor::GraphEditor(QWidget *parent)
    : QWidget(parent)
{
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(6, 4, 6, 6);
    v->setSpacing(4);
    // The lists and the key wrap in a narrow panel.
    auto *row = new FlowLayout;
    row->setSpacing(6);

    m_paramList = new QComboBox;
    m_paramList->setObjectName(QStringLiteral("graphParam"));
    m_paramList->setMinimumWidth(150);
    m_paramList->setToolTip(tr("The animated property shown"));
    m_kindList = new QComboBox;
    m_kindList->setObjectName(QStringLiteral("graphKind"));
    m_kindList->addItems({tr("Value graph"), tr("Speed graph")});
    m_kindList->setToolTip(tr("The value over time, or how fast it changes"));
    m_easeList = new QComboBox;
    m_easeList->setObjectName(QStringLiteral("graphEase"));
    m_easeList->setToolTip(tr("Easing of the way from the selected keyframe to the next"));
    // The rows stand in the order of easePresets(), because applyEase and refreshControls use the
    // row number as an index into that list. The custom row has to stay last: its index equals the
    // number of presets.
    for (const EasePreset &p : easePresets())
        m_easeList->addItem(QCoreApplication::translate("Ease", p.name), QString::fromLatin1(p.key));
    m_easeList->addItem(tr("Custom (Bezier handles)"), QStringLiteral("custom"));
    m_everyKey = new QPushButton(tr("To every keyframe"));
    m_everyKey->setObjectName(QStringLiteral("graphEveryKey"));
    m_everyKey->setToolTip(tr("Give the chosen easing to every keyframe of this property"));
    m_loopList = new QComboBox;
    m_loopList->setObjectName(QStringLiteral("graphLoop"));
    // The row number is stored as the property's loop value, so reordering these rows would change
    // what saved loop values mean here.
    m_loopList->addItems({tr("After the last keyframe: hold"), tr("Loop (repeat)"), tr("Ping-pong (back and forth)"),
                          tr("Continue (keep going)")});
    m_loopList->setToolTip(tr("What the property does after its last keyframe, to the end of the clip"));
    row->addWidget(m_paramList);
    row->addWidget(m_kindList);
    row->addWidget(m_easeList);
    row->addWidget(m_everyKey);
    row->addWidget(m_loopList);
    v->addLayout(row);

    m_view = new GraphView(this);
    m_view->setObjectName(QStringLiteral("graphView"));
    m_view->setMinimumHeight(140);
    m_view->setMouseTracking(true);
    m_view->setFocusPolicy(Qt::StrongFocus);
    v->addWidget(m_view, 1);

    m_hint =
        new QLabel(tr("Drag keyframes in time and value (Shift: value only, Ctrl: time only). Drag the round "
                      "handles for a Bezier curve. Double-click the curve to add a keyframe, Delete removes one."));
    m_hint->setObjectName(QStringLiteral("graphHint"));
    m_hint->setWordWrap(true);
    m_hint->setStyleSheet(QStringLiteral("color: %1;").arg(LookColors::muted.name()));
    v->addWidget(m_hint);

    // A key index belongs to one property, so switching properties drops the selected key. While
    // rebuildParams refills the list the handler stands aside, or clear() would reset the property
    // and the key on its own.
    connect(m_paramList, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int index) {
        if (m_rebuilding)
            return;
        m_param = index < 0 ? -1 : m_paramList->itemData(index).toInt();
        m_selectedKey = -1;
        refreshControls();
        m_view->update();
    });
    connect(m_kindList, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int index) {
        m_graphKind = index == 1 ? 1 : 0;
        m_view->update();
    });
    // The easing and loop lists listen to activated, which Qt emits for a user's choice and not
    // for setCurrentIndex. That lets refreshControls set both lists without starting an edit.
    connect(m_easeList, qOverload<int>(&QComboBox::activated), this, [this] { applyEase(false); });
    connect(m_everyKey, &QPushButton::clicked, this, [this] { applyEase(true); });
    connect(m_loopList, qOverload<int>(&QComboBox::activated), this,
            [this](int i) { editParam([i](Param &p) { p.loop = i; }, tr("Loop")); });
    rebuildParams();
}

GraphEditor::~GraphEditor() = default;

const Param *GraphEditor::shownParam() const
{
    const Clip *c = shownClip();
    if (!c || m_param < 0)
        return nullptr;
    return m_param < ParamCount ? &c->fx->param(m_param) : &c->fx->extraParam(m_param);
}

// Takes over the project and picks the clip to show: a selected clip on a track of kind 0 if there
// is one, else a selected clip that exists in the project, else 0 for none. A QSet has no fixed
// order, so with several candidates the pick is arbitrary.
void GraphEditor::setProject(const Project &project, const QSet<int32_t> &selection)
{
    m_project = project;
    int32_t chosen = 0;
    for (int32_t id : selection) {
        const Clip *c = m_project.clip(id);
        const Track *t = c ? m_project.track(c->track) : nullptr;
        if (t && t->kind == 0) {
            chosen = id;
            break;
        }
    }
    if (!chosen)
        for (int32_t id : selection)
            if (m_project.clip(id)) {
                chosen = id;
                break;
            }
    // The same clip keeps its selected key across project updates, such as the one that follows an
    // edit made here.
    if (chosen != m_clip)
        m_selectedKey = -1;
    m_clip = chosen;
    rebuildParams();
    m_view->update();
}

void GraphEditor::setPlayhead(qint64 frame)
{
    m_playhead = frame;
    m_view->update();
}

void GraphEditor::selectParam(int id)
{
    const int index = m_paramList->findData(id);
    if (index >= 0)
        m_paramList->setCurrentIndex(index);
}

// The property has to be chosen first, since its change handler clears the selected key; setting
// keyIndex earlier would lose it.
void GraphEditor::showKey(int id, int keyIndex, int graphKind)
{
    selectParam(id);
    m_kindList->setCurrentIndex(graphKind == 1 ? 1 : 0);
    m_selectedKey = keyIndex;
    refreshControls();
    m_view->update();
}

void GraphEditor::showClip(int32_t clipId)
{
    if (clipId != m_clip)
        m_selectedKey = -1;
    m_clip = clipId;
    rebuildParams();
    m_view->update();
}

void GraphEditor::selectKeyframe(int index)
{
    m_selectedKey = index;
    refreshControls();
    m_view->update();
}

void GraphEditor::setView(int view)
{
    m_kindList->setCurrentIndex(view == 1 ? 1 : 0);
}

// Refills the list with the clip's properties that have keys and tries to stay on the one shown
// before. If that one is gone the first row takes its place, and with an empty list m_param
// becomes -1. The selected key survives only when the property stays the same.
void GraphEditor::rebuildParams()
{
    m_rebuilding = true;
    const int had = m_param;
    m_paramList->clear();
    if (const Clip *c = shownClip())
        for (int id = 0; id < ParamCount; ++id)
            if (!c->fx->param(id).keys.isEmpty())
                m_paramList->addItem(QCoreApplication::translate("editor::EffectControls", paramInfo(id).name), id);
    int index = m_paramList->findData(had);
    if (index < 0 && m_paramList->count() > 0)
        index = 0;
    m_paramList->setCurrentIndex(index);
    m_param = index < 0 ? -1 : m_paramList->itemData(index).toInt();
    if (m_param != had)
        m_selectedKey = -1;
    m_paramList->setEnabled(m_paramList->count() > 0);
    m_rebuilding = false;
    refreshControls();
}

// Brings the controls in line with the shown property and key. The key index may be older than the
// key list, so it is checked against the list's size before use.
void GraphEditor::refreshControls()
{
    const Param *p = shownParam();
    m_easeList->setEnabled(p && m_selectedKey >= 0);
    m_everyKey->setEnabled(p);
    m_loopList->setEnabled(p);
    if (!p)
        return;
    m_loopList->setCurrentIndex(std::clamp(p->loop, 0, 3));
    if (m_selectedKey < 0 || m_selectedKey >= p->keys.size())
        return;
    const Keyframe &k = p->keys.at(m_selectedKey);
    const QList<EasePreset> &presets = easePresets();
    // Starts at the custom row, one past the last preset, which stays chosen when no preset
    // matches the key. Control points are compared for EaseBezier alone, as applyEase writes them
    // for that easing alone.
    int shown = int(presets.size());
    for (int i = 0; i < presets.size(); ++i) {
        const EasePreset &e = presets.at(i);
        if (e.ease == k.ease
            && (k.ease != EaseBezier || (e.x1 == k.x1 && e.y1 == k.y1 && e.x2 == k.x2 && e.y2 == k.y2))) {
            shown = i;
            break;
        }
    }
    m_easeList->setCurrentIndex(shown);
    const Clip *c = shownClip();
    // The key's source frame is turned into the sequence's timecode, and the value gets the same
    // offset as the value graph's scale, so hint and graph agree.
    m_hint->setText(tr("Keyframe at %1: %2")
                        .arg(formatTimecode(c->sequenceFrameAt(double(k.frame)), m_project.fps))
                        .arg(k.value + m_view->displayOffset(m_param), 0, 'g', 6));
}

// Runs the change on a copy of the project and keeps the result before emitting changed, so the
// view already draws the new state. Without a clip or property nothing is changed or emitted.
void GraphEditor::editParam(const std::function<void(Param &)> &change, const QString &what)
{
    Project copy = m_project;
    Clip *c = copy.clip(m_clip);
    if (!c || m_param < 0)
        return;
    Param &p = m_param < ParamCount ? c->fx->params[m_param] : c->fx->extraParam(m_param);
    change(p);
    const bool empty = p.keys.isEmpty();
    m_project = copy;
    // The list holds keyed properties only, so one that has lost its last key must leave it.
    if (empty)
        rebuildParams();
    refreshControls();
    m_view->update();
    emit changed(copy, what, QString());
}

// Writes the chosen preset to the selected key or, with toEvery, to the whole property. The custom
// row has no curve of its own to give, so choosing it ends here.
void GraphEditor::applyEase(bool toEvery)
{
    const int i = m_easeList->currentIndex();
    const QList<EasePreset> &presets = easePresets();
    if (i < 0 || i >= presets.size())
        return;
    if (!toEvery && m_selectedKey < 0)
        return;
    const EasePreset preset = presets.at(i);
    const int only = toEvery ? -1 : m_selectedKey;
    editParam(
        [preset, only](Param &p) {
            for (int k = 0; k < p.keys.size(); ++k) {
                if (only >= 0 && k != only)
                    continue;
                Keyframe &key = p.keys[k];
                key.ease = preset.ease;
                if (preset.ease == EaseBezier) {
                    key.x1 = preset.x1;
                    key.y1 = preset.y1;
                    key.x2 = preset.x2;
                    key.y2 = preset.y2;
                }
            }
        },
        tr("Easing"));
}

void GraphEditor::addKey(int64_t frame, double value)
{
    editParam(
        [frame, value](Param &p) {
            // The search relies on keys sorted by frame. With keys at 0, 10 and 20, a new frame 12
            // finds the key at 20, goes in before it and copies the easing of the key at 10. A
            // frame that already has a key leaves the keys as they are.
            const auto at = std::lower_bound(p.keys.begin(), p.keys.end(), frame,
                                             [](const Keyframe &k, int64_t f) { return k.frame < f; });
            if (at != p.keys.end() && at->frame == frame)
                return;
            Keyframe key;
            key.frame = frame;
            key.value = value;
            if (at != p.keys.begin()) {
                // The way it splits keeps its easing.
                const Keyframe &before = *(at - 1);
                key.ease = before.ease;
                key.x1 = before.x1;
                key.y1 = before.y1;
                key.x2 = before.x2;
                key.y2 = before.y2;
            }
            p.keys.insert(at, key);
        },
        tr("Add keyframe"));
}

void GraphEditor::deleteKey(int index)
{
    editParam(
        [index](Param &p) {
            if (index < 0 || index >= p.keys.size())
                return;
            // The last key hands its value to the property before it goes, so the value isn't lost
            // with the keys.
            if (p.keys.size() == 1)
                p.value = p.keys.at(0).value;
            p.keys.removeAt(index);
        },
        tr("Delete keyframe"));
}

void GraphEditor::seekTo(double time)
{
    const Clip *c = shownClip();
    if (!c)
        return;
    const int64_t f = c->sequenceFrameAt(std::round(time));
    // Keeps the seek inside the clip: start 100 and length 50 allow frames 100 to 149. The inner
    // max keeps the upper bound from falling below the lower one, which std::clamp requires, when
    // the length is 0.
    emit seekRequested(std::clamp<int64_t>(f, c->start, std::max(c->start, c->start + c->length - 1)));
}

} // namespace editor
