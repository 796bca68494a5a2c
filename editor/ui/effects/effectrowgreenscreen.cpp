/*
 * Builds the keying rows for media-file clips: a checkbox with a colour button, a combo box and
 * three parameter rows. A user's change goes from a widget signal through editPicture into the
 * clip's fx, and the refresh callbacks bring the clip's values back into the widgets. The checkbox
 * also signals changes made by code, so its handler stops while the panel is filling; clicked and
 * activated are not sent by setters and need no such test.
 */
#include "editor/ui/effects/effectrow.h"

#include "editor/ui/effects/effectcontrols.h"
#include "editor/ui/effects/effectrowwidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QToolButton>

namespace editor {

namespace {

// The position of an entry is the number stored in keyMode, so moving one would change what
// existing clips take out. "Dark background" is stored as 2.
const char *const kTakeOut[] = {
    QT_TRANSLATE_NOOP("editor::EffectControls", "Screen colour (green or blue)"),
    QT_TRANSLATE_NOOP("editor::EffectControls", "Plain background (colour from the edges)"),
    QT_TRANSLATE_NOOP("editor::EffectControls", "Dark background"),
    QT_TRANSLATE_NOOP("editor::EffectControls", "Bright background"),
};

QString trPanel(const char *text)
{
    // The context has to equal the one in the QT_TRANSLATE_NOOP marks; with another one the lookup
    // fails and Qt returns the source text.
    return QCoreApplication::translate("editor::EffectControls", text);
}

} // namespace

// Keying of media-file clips: what is taken out, then its three amounts.
EffectRowGroup greenScreenRowGroup()
{
    // The 29 is the sort key that EffectRowGroups::add goes by; a second group with the same
    // number would replace this one.
    return {29, QT_TRANSLATE_NOOP("editor::EffectControls", "Green screen and background removal"),
            EffectControls::kMediaBit, false, [](EffectControls &panel) {
                auto *screen = new QWidget;
                screen->setObjectName(QStringLiteral("greenScreenRow"));
                screen->setFixedHeight(30);
                auto *h = new QHBoxLayout(screen);
                h->setContentsMargins(24, 1, 0, 1);
                h->setSpacing(6);
                auto *on = new QCheckBox(trPanel("Take out the screen colour"));
                on->setObjectName(QStringLiteral("keyOn"));
                on->setFocusPolicy(Qt::TabFocus);
                auto *colour = new QToolButton;
                colour->setObjectName(QStringLiteral("keyColour"));
                colour->setFixedSize(46, 22);
                colour->setToolTip(trPanel("The colour of the screen"));
                colour->setFocusPolicy(Qt::TabFocus);
                h->addWidget(on, 1);
                h->addWidget(colour);
                panel.addRow(screen);
                QObject::connect(on, &QCheckBox::toggled, &panel, [&panel](bool checked) {
                    // setChecked in the refresh below sends toggled when the state changes;
                    // without this test, showing another clip could write an edit.
                    if (panel.isFilling())
                        return;
                    panel.editPicture(trPanel("Green screen"), QString(), [checked](Clip &c) {
                        c.fx->keyOn = checked;
                        return true;
                    });
                });
                QObject::connect(colour, &QToolButton::clicked, &panel, [&panel] {
                    const Clip *c = panel.pictureClip();
                    if (!c)
                        return;
                    const QColor picked = panel.askColor(c->fx->keyColor, trPanel("The colour of the screen"));
                    // An invalid colour ends the handler before any edit, so both the old colour
                    // and the on/off state stay.
                    if (!picked.isValid())
                        return;
                    panel.editPicture(trPanel("Green screen"), QString(), [picked](Clip &clip) {
                        clip.fx->keyColor = picked;
                        // Picking a colour also turns keying on, within the same edit, so the
                        // checkbox need not be ticked first.
                        clip.fx->keyOn = true;
                        return true;
                    });
                });
                // Uses pictureClip() without a null test, so refreshes may run only while there is
                // a picture clip.
                panel.addRefresh([&panel, on, colour] {
                    on->setChecked(panel.pictureClip()->fx->keyOn);
                    setStyleSheetIfChanged(colour, colorSwatchStyle(panel.pictureClip()->fx->keyColor));
                });

                auto *takeOut = new QComboBox;
                takeOut->setObjectName(QStringLiteral("takeOut"));
                for (const char *item : kTakeOut)
                    takeOut->addItem(trPanel(item));
                takeOut->setToolTip(trPanel("What is taken out. A plain background reads its colour from the edges "
                                            "of every frame; dark and bright go by the light"));
                panel.addRow(labelledRow(trPanel("Take out"), takeOut));
                QObject::connect(takeOut, &QComboBox::activated, &panel, [&panel](int index) {
                    panel.editPicture(trPanel("Background removal"), QString(), [index](Clip &c) {
                        c.fx->keyMode = index;
                        c.fx->keyOn = true;
                        return true;
                    });
                });
                // The stored mode is the combo index itself; setCurrentIndex does not send
                // activated, so this cannot start an edit.
                panel.addRefresh([&panel, takeOut] { takeOut->setCurrentIndex(panel.pictureClip()->fx->keyMode); });
                for (int id : {KeyTolerance, KeySoftness, KeySpill})
                    panel.addRow(panel.paramRow(id));
            }};
}

} // namespace editor
