/*
 * Defines the LUT look group, whose builder adds a single row, LutAmount, to the panel it gets.
 */
#include "editor/ui/effectrow.h"

#include "editor/ui/effectcontrols.h"

#include <QCoreApplication>

namespace editor {

EffectRowGroup lookRowGroup()
{
    return {23, QT_TRANSLATE_NOOP("editor::EffectControls", "Look (LUT)"), EffectControls::kCommonMask, false,
            [](EffectControls &panel) { panel.addRow(panel.paramRow(LutAmount)); }};
}

} // namespace editor
