#include "editor/ui/effectrow.h"

#include "editor/ui/effectcontrols.h"

#include <QCoreApplication>

namespace editor {

// Position, scale, rotation and anchor; the motion path row joins below them.
EffectRowGroup motionRowGroup()
{
    return {13, QT_TRANSLATE_NOOP("editor::EffectControls", "Motion"), EffectControls::kCommonMask, false,
            [](EffectControls &panel) {
                for (int id : {PosX, PosY, Scale, Rotation, AnchorX, AnchorY})
                    panel.addRow(panel.paramRow(id));
            }};
}

} // namespace editor
