/*
 * Builds the look file row, with a choose button, the file's name and a clear button, and the
 * LutAmount parameter row below it. Choosing runs through askOpenFile and checkLookFile, and only
 * a path that passes both reaches the clip's fx->lut. The clip stores the path as text, and an
 * empty one stands for no look, which the refresh uses for both the label and the clear button.
 */
#include "editor/ui/effects/effectrow.h"

#include "editor/catalog/namedicons.h"
#include "editor/ui/effects/effectcontrols.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace editor {

namespace {

QString trPanel(const char *text)
{
    return QCoreApplication::translate("editor::EffectControls", text);
}

} // namespace

// The look file is checked once, when chosen, by the renderer's own reader;
// the refresh only shows its name, so a stalled file never stops the panel.
EffectRowGroup lookRowGroup()
{
    return {23, QT_TRANSLATE_NOOP("editor::EffectControls", "Look (LUT)"), EffectControls::kCommonMask, false,
            [](EffectControls &panel) {
                auto *row = new QWidget;
                row->setObjectName(QStringLiteral("lookRow"));
                row->setFixedHeight(30);
                auto *h = new QHBoxLayout(row);
                h->setContentsMargins(24, 1, 0, 1);
                h->setSpacing(4);
                auto *choose = new QToolButton;
                choose->setObjectName(QStringLiteral("lookChoose"));
                choose->setIcon(namedIcon(QStringLiteral("folder")));
                choose->setText(trPanel("Look file..."));
                choose->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
                choose->setToolTip(trPanel("Choose a .cube look file (LUT)"));
                choose->setFocusPolicy(Qt::TabFocus);
                auto *label = new QLabel;
                label->setObjectName(QStringLiteral("status"));
                auto *clear = new QToolButton;
                // The delete button of the mask rows has this object name too, so the name alone
                // does not identify the clear button.
                clear->setObjectName(QStringLiteral("flat"));
                clear->setIcon(namedIcon(QStringLiteral("close")));
                clear->setProperty("compact", true);
                clear->setFixedSize(22, 22);
                clear->setToolTip(trPanel("No look file"));
                h->addWidget(choose);
                h->addWidget(label, 1);
                h->addWidget(clear);
                QObject::connect(choose, &QToolButton::clicked, &panel, [&panel] {
                    const QString path =
                        panel.askOpenFile(trPanel("Look file"), trPanel("Look files (*.cube);;All files (*)"));
                    // An empty path leaves the clip's present look as it was; removing a look is
                    // left to the clear button.
                    if (path.isEmpty())
                        return;
                    QString why;
                    // A refused file is reported with the text put into why, and the handler
                    // returns before the edit, so the previous look stays in place.
                    if (!panel.checkLookFile(path, &why)) {
                        panel.warn(trPanel("Look file"), why);
                        return;
                    }
                    // The callback holds path by reference, so it must be run before editPicture
                    // returns; keeping it for later would need a copy.
                    panel.editPicture(trPanel("Look (LUT)"), QString(), [&path](Clip &c) {
                        c.fx->lut = path;
                        return true;
                    });
                });
                QObject::connect(clear, &QToolButton::clicked, &panel, [&panel] {
                    panel.editPicture(trPanel("Look (LUT)"), QString(), [](Clip &c) {
                        c.fx->lut.clear();
                        return true;
                    });
                });
                panel.addRefresh([&panel, label, clear] {
                    const QString &lut = panel.pictureClip()->fx->lut;
                    // fileName() only cuts the text and does not touch the disk:
                    // "/looks/warm.cube" shows as "warm.cube", and the tooltip keeps the full
                    // path.
                    label->setText(lut.isEmpty() ? trPanel("None") : QFileInfo(lut).fileName());
                    label->setToolTip(lut);
                    clear->setEnabled(!lut.isEmpty());
                });
                panel.addRow(row);
                panel.addRow(panel.paramRow(LutAmount));
            }};
}

} // namespace editor
