#include "editor/ui/effects/effectrow.h"

#include "editor/ui/effects/effectcontrols.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QHBoxLayout>

namespace editor {

EffectRowGroup threeDLayerRowGroup()
{
    return {14, QT_TRANSLATE_NOOP("editor::EffectControls", "3D layer"), EffectControls::kCommonMask, false,
            [](EffectControls &panel) {
                auto *row = new QWidget;
                row->setObjectName(QStringLiteral("threeDRow"));
                row->setFixedHeight(28);
                auto *h = new QHBoxLayout(row);
                h->setContentsMargins(24, 1, 0, 1);
                auto *on = new QCheckBox(QCoreApplication::translate("editor::EffectControls", "3D layer"));
                on->setObjectName(QStringLiteral("threeDLayer"));
                on->setToolTip(QCoreApplication::translate("editor::EffectControls",
                                                           "3D layer: turns in depth and is seen by the 3D camera"));
                on->setFocusPolicy(Qt::TabFocus);
                h->addWidget(on);
                QObject::connect(on, &QCheckBox::toggled, &panel, [&panel](bool checked) {
                    if (panel.isFilling())
                        return;
                    panel.editPicture(QCoreApplication::translate("editor::EffectControls", "3D layer"), QString(),
                                      [checked](Clip &c) {
                                          c.fx->is3d = checked;
                                          return true;
                                      });
                });
                panel.addRefresh([&panel, on] { on->setChecked(panel.pictureClip()->fx->is3d); });
                panel.addRow(row);
                for (int id : {RotX, RotY, PosZ})
                    panel.addRow(panel.paramRow(id));
            }};
}

} // namespace editor
