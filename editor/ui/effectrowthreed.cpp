/*
 * Defines the 3D layer group, whose builder adds the parameter rows RotX, RotY and PosZ, in that
 * order, to its panel.
 */
#include "editor/ui/effectrow.h"

#include "editor/ui/effectcontrols.h"

#include <QCoreApplication>

namespace editor {

EffectRowGroup threeDLayerRowGroup()
{
    return {14, QT_TRANSLATE_NOOP("editor::EffectControls", "3D layer"), EffectControls::kCommonMask, false,
            [](EffectControls &panel) {
                for (int id : {RotX, RotY, PosZ})
                    panel.addRow(panel.paramRow(id));
            }};
}

} // namespace editor
