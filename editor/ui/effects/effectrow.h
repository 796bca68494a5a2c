#pragma once

// The groups of the effect controls, as registered descriptions: a group is
// one entry (place, title, clip kinds, what builds its rows). A new group is
// one file with its builder plus one registration line in effectrowgroups.cpp.
#include <QList>

#include <functional>
#include <initializer_list>

namespace editor {

class EffectControls;

struct EffectRowGroup
{
    // Place in the column; groups are added in ascending order.
    int order = 0;
    // Untranslated; shown translated in the context "editor::EffectControls".
    const char *title = "";
    // Kind bits of the picture clips it applies to (EffectControls::kindBit).
    int mask = 0;
    // Sound groups show whenever a sound clip is shown; the mask is not read.
    bool sound = false;
    // Adds the group's rows after its heading (EffectControls::addRow and the
    // row builders), and their refresh (EffectControls::addRefresh).
    std::function<void(EffectControls &)> build;
};

class EffectRowGroups
{
public:
    // Keeps the table ordered; a group of the same order replaces the old one.
    void add(EffectRowGroup group);
    const QList<EffectRowGroup> &groups() const { return m_groups; }

    static const EffectRowGroups &builtIn();

private:
    QList<EffectRowGroup> m_groups;
};

// A group of keyframe rows only.
EffectRowGroup paramRowGroup(int order, const char *title, int mask, std::initializer_list<int> ids,
                             bool sound = false);

// The groups with rows of their own, one file each.
EffectRowGroup motionRowGroup();
// Ready motion effects on the clip (effectrowmotionfx.cpp).
EffectRowGroup motionFxRowGroup();
// Title text and graphic words rows (effectrowcontent.cpp).
EffectRowGroup titleTextRowGroup();
EffectRowGroup motionGraphicRowGroup();
EffectRowGroup broadcastGraphicRowGroup();
EffectRowGroup overlayRowGroup();
EffectRowGroup particlesRowGroup();
// Text design rows of a title (effectrowtextdesign.cpp).
EffectRowGroup textDesignRowGroup();
// Design code and scene rows (effectrowdesign.cpp).
EffectRowGroup designCodeRowGroup();
EffectRowGroup sceneRowGroup();
// Audio effects of the sound clip (effectrowsound.cpp).
EffectRowGroup soundFxRowGroup();
EffectRowGroup threeDLayerRowGroup();
EffectRowGroup masksRowGroup();
EffectRowGroup flexRowGroup();
EffectRowGroup drawingRowGroup();
EffectRowGroup trackingRowGroup();
EffectRowGroup colorWheelsRowGroup();
EffectRowGroup lookRowGroup();
EffectRowGroup compositingRowGroup();
EffectRowGroup greenScreenRowGroup();
EffectRowGroup transitionRowGroup();
EffectRowGroup toolRowGroup();
EffectRowGroup videoEffectRowGroup();

} // namespace editor
