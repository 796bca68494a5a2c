/*
 * Sets up the rows for removing a background from a media clip. The group's builder runs once for
 * a panel and leaves behind two links to it: a choice in the list becomes an edit of the picture
 * clip, and a refresher puts the clip's stored mode back into the list.
 */
#include "editor/ui/effectrow.h"

#include "editor/ui/effectcontrols.h"
#include "editor/ui/effectrowwidgets.h"

#include <QComboBox>
#include <QCoreApplication>

namespace editor {

namespace {

// The position in this list is the number stored as keyMode, so reordering or inserting entries
// changes the meaning of modes already stored.
const char *const kTakeOut[] = {
    QT_TRANSLATE_NOOP("editor::EffectControls", "Screen colour (green or blue)"),
    QT_TRANSLATE_NOOP("editor::EffectControls", "Plain background (colour from the edges)"),
    QT_TRANSLATE_NOOP("editor::EffectControls", "Dark background"),
    QT_TRANSLATE_NOOP("editor::EffectControls", "Bright background"),
};

QString trPanel(const char *text)
{
    return QCoreApplication::translate("editor::EffectControls", text);
}

} // namespace

// Keying of media-file clips: what is taken out, then its three amounts.
EffectRowGroup greenScreenRowGroup()
{
    return {29, QT_TRANSLATE_NOOP("editor::EffectControls", "Green screen and background removal"),
            EffectControls::kMediaBit, false, [](EffectControls &panel) {
                auto *takeOut = new QComboBox;
                takeOut->setObjectName(QStringLiteral("takeOut"));
                for (const char *item : kTakeOut)
                    takeOut->addItem(trPanel(item));
                takeOut->setToolTip(trPanel("What is taken out. A plain background reads its colour from the edges "
                                            "of every frame; dark and bright go by the light"));
                panel.addRow(labelledRow(trPanel("Take out"), takeOut));
                // The activated signal comes only from the user's choice, so the refresher's
                // setCurrentIndex() below does not start an edit. Choosing a mode also switches
                // keying on.
                QObject::connect(takeOut, &QComboBox::activated, &panel, [&panel](int index) {
                    panel.editPicture(trPanel("Background removal"), QString(), [index](Clip &c) {
                        c.fx.keyMode = index;
                        c.fx.keyOn = true;
                        return true;
                    });
                });
                // Reads the clip directly, so it may run only while a picture clip is shown.
                panel.addRefresh([&panel, takeOut] { takeOut->setCurrentIndex(panel.pictureClip()->fx.keyMode); });
                for (int id : {KeyTolerance, KeySoftness, KeySpill})
                    panel.addRow(panel.paramRow(id));
            }};
}

} // namespace editor
