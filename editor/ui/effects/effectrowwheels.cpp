/*
 * Adds the three colour wheel rows for lift, gamma and gain, each bound to its red parameter id
 * and a wheel number from 0 to 2.
 */
#include "editor/ui/effects/effectrow.h"

#include "editor/ui/effects/effectcontrols.h"

#include <QCoreApplication>

namespace editor {

EffectRowGroup colorWheelsRowGroup()
{
    return {22, QT_TRANSLATE_NOOP("editor::EffectControls", "Color wheels"), EffectControls::kCommonMask, false,
            [](EffectControls &panel) {
                // Must use the context in which the title above is marked for translation.
                const auto tr = [](const char *text) {
                    return QCoreApplication::translate("editor::EffectControls", text);
                };
                panel.addRow(panel.wheelRow(LiftR, tr("Shadows (lift)"), 0));
                panel.addRow(panel.wheelRow(GammaR, tr("Midtones (gamma)"), 1));
                panel.addRow(panel.wheelRow(GainR, tr("Highlights (gain)"), 2));
            }};
}

} // namespace editor
