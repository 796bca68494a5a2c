#include "editor/ui/effectrow.h"

#include "editor/ui/effectcontrols.h"

#include <QCoreApplication>

namespace editor {

// The mask tools, list and settings rows come first when they join; the
// shape's keys and the mask parameters close the group.
EffectRowGroup masksRowGroup()
{
    return {20, QT_TRANSLATE_NOOP("editor::EffectControls", "Masks"), EffectControls::kCommonMask, false,
            [](EffectControls &panel) {
                panel.addRow(panel.maskPathRow());
                for (int id : {MaskFeather, MaskExpand, MaskOpacity})
                    panel.addRow(panel.paramRow(id));
            }};
}

} // namespace editor
