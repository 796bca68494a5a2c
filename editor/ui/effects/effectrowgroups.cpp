/*
 * Holds the table of row groups that the effect panel is built from, kept sorted by each group's
 * order number. The first call of builtIn() fills the table through add(), and later calls return
 * the same constant object. Plain groups come from paramRowGroup, which turns a list of parameter
 * ids into a callback that adds one row for each id.
 */
#include "editor/ui/effects/effectrow.h"

#include "editor/ui/effects/effectcontrols.h"

#include <QCoreApplication>

#include <vector>

namespace editor {

namespace {

constexpr int kCameraMask = 8;
constexpr int kAll = EffectControls::kCommonMask;

// The sequence of calls does not set the sequence of groups, since add() sorts by order. It
// matters only for equal orders, where the later call wins.
EffectRowGroups makeBuiltIn()
{
    EffectRowGroups t;
    t.add(titleTextRowGroup());
    t.add(textDesignRowGroup());
    t.add(drawingRowGroup());
    t.add(motionGraphicRowGroup());
    t.add(broadcastGraphicRowGroup());
    t.add(overlayRowGroup());
    t.add(designCodeRowGroup());
    t.add(sceneRowGroup());
    t.add(particlesRowGroup());
    t.add(paramRowGroup(10, QT_TRANSLATE_NOOP("editor::EffectControls", "3D camera"), kCameraMask,
                        {PosX, PosY, PosZ, RotX, RotY, Rotation, CamZoom}));
    t.add(transitionRowGroup());
    t.add(motionFxRowGroup());
    t.add(motionRowGroup());
    t.add(threeDLayerRowGroup());
    t.add(paramRowGroup(15, QT_TRANSLATE_NOOP("editor::EffectControls", "Opacity"), kAll, {Opacity}));
    t.add(paramRowGroup(16, QT_TRANSLATE_NOOP("editor::EffectControls", "Crop"), kAll,
                        {CropLeft, CropTop, CropRight, CropBottom}));
    t.add(paramRowGroup(17, QT_TRANSLATE_NOOP("editor::EffectControls", "Corner pin"), kAll,
                        {Pin1X, Pin1Y, Pin2X, Pin2Y, Pin3X, Pin3Y, Pin4X, Pin4Y}));
    t.add(flexRowGroup());
    t.add(compositingRowGroup());
    t.add(masksRowGroup());
    t.add(paramRowGroup(21, QT_TRANSLATE_NOOP("editor::EffectControls", "Color"), kAll,
                        {Brightness, Contrast, Saturation, Temperature, Hue, Vignette}));
    t.add(colorWheelsRowGroup());
    t.add(lookRowGroup());
    t.add(paramRowGroup(24, QT_TRANSLATE_NOOP("editor::EffectControls", "Effects"), kAll,
                        {Blur, Sharpen, Glow, Grain, Mosaic, Glitch}));
    t.add(paramRowGroup(25, QT_TRANSLATE_NOOP("editor::EffectControls", "Lens correction"), kAll,
                        {LensDistort, LensChroma}));
    t.add(videoEffectRowGroup());
    t.add(toolRowGroup());
    t.add(trackingRowGroup());
    t.add(greenScreenRowGroup());
    t.add(paramRowGroup(30, QT_TRANSLATE_NOOP("editor::EffectControls", "Sound"), 0, {Volume}, true));
    t.add(soundFxRowGroup());
    return t;
}

} // namespace

// Keeps m_groups sorted with no order twice. With 10, 15 and 20 present, adding 16 stops at index
// 2 and inserts before 20, while adding 15 stops at index 1 and replaces that group.
void EffectRowGroups::add(EffectRowGroup group)
{
    qsizetype at = 0;
    while (at < m_groups.size() && m_groups.at(at).order < group.order)
        ++at;
    if (at < m_groups.size() && m_groups.at(at).order == group.order)
        m_groups[at] = std::move(group);
    else
        m_groups.insert(at, std::move(group));
}

const EffectRowGroups &EffectRowGroups::builtIn()
{
    static const EffectRowGroups table = makeBuiltIn();
    return table;
}

EffectRowGroup paramRowGroup(int order, const char *title, int mask, std::initializer_list<int> ids, bool sound)
{
    // The array behind an initializer_list lives only as long as the call's expression, while the
    // callback runs later, so the ids are copied into a vector that the callback owns.
    std::vector<int> list(ids);
    return {order, title, mask, sound, [list](EffectControls &panel) {
                for (int id : list)
                    panel.addRow(panel.paramRow(id));
            }};
}

} // namespace editor
