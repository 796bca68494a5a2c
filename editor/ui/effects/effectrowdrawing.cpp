/*
 * Builds the rows that set how a clip's drawing plays back: whether it draws itself, how fast, and
 * how it fades, plus a button that removes its strokes. Changes travel from a widget's signal
 * through editDrawing() or panel.editPicture() into the clip, and the refresh callback carries the
 * clip's values back into the widgets. The handlers' isFilling() tests and the refresh's signal
 * blockers keep that second path from being taken for user edits.
 */
#include "editor/ui/effects/effectrow.h"

#include "editor/catalog/namedicons.h"
#include "editor/ui/effects/effectcontrols.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace editor {

namespace {

// A count in n fills %n and picks the plural form; the default of -1 is for texts without a count.
QString trPanel(const char *text, int n = -1)
{
    return QCoreApplication::translate("editor::EffectControls", text, nullptr, n);
}

constexpr int kDrawingMask = 256;

// Two decimals show the quarter steps exactly. The range also clamps values set by code, so a
// speed of 10 in a box that ends at 8 shows as 8.
QDoubleSpinBox *timeBox(double minimum, double maximum, const QString &suffix, const QString &tip)
{
    auto *box = new QDoubleSpinBox;
    box->setRange(minimum, maximum);
    box->setSingleStep(0.25);
    box->setDecimals(2);
    box->setSuffix(suffix);
    box->setToolTip(tip);
    return box;
}

// A playing setting of the drawing; quick steps of one control fold into one undo step.
void editDrawing(EffectControls &panel, const QString &what, const std::function<void(Drawing &)> &change)
{
    // The label is also the merge key, so two controls must not share one or their steps could
    // fold together. The callback holds change by reference and has to run before this function
    // returns.
    panel.editPicture(what, QStringLiteral("drawing:") + what, [&](Clip &c) {
        change(c.fx->drawing);
        return true;
    });
}

} // namespace

EffectRowGroup drawingRowGroup()
{
    return {7, QT_TRANSLATE_NOOP("editor::EffectControls", "Drawing"), kDrawingMask, false, [](EffectControls &panel) {
                auto *body = new QWidget;
                body->setObjectName(QStringLiteral("drawingRows"));
                auto *v = new QVBoxLayout(body);
                v->setContentsMargins(24, 1, 4, 1);
                v->setSpacing(2);
                auto *status = new QLabel;
                status->setObjectName(QStringLiteral("status"));
                status->setWordWrap(true);
                v->addWidget(status);

                auto *line = new QHBoxLayout;
                auto *asDrawn = new QCheckBox(trPanel("Appear as drawn"));
                asDrawn->setObjectName(QStringLiteral("drawingAsDrawn"));
                asDrawn->setFocusPolicy(Qt::TabFocus);
                asDrawn->setToolTip(trPanel("Each stroke draws itself at the moment it was drawn, at the speed it "
                                            "was drawn; off, it appears whole"));
                line->addWidget(asDrawn);
                line->addStretch(1);
                v->addLayout(line);

                // The pointer is reused for the next row; the finished row already belongs to the
                // column layout.
                line = new QHBoxLayout;
                line->addWidget(new QLabel(trPanel("Speed")));
                // The lower end is above zero, so playback can be slowed to a quarter but not
                // stopped from here.
                QDoubleSpinBox *speed =
                    timeBox(0.25, 8, QString(QChar(0x00D7)), trPanel("How fast the strokes draw themselves again"));
                speed->setObjectName(QStringLiteral("drawingSpeed"));
                line->addWidget(speed);
                line->addStretch(1);
                v->addLayout(line);

                line = new QHBoxLayout;
                line->addWidget(new QLabel(trPanel("Fade away")));
                // Zero is allowed and means no fading at the end.
                QDoubleSpinBox *fade = timeBox(0, 60, trPanel(" s"),
                                               trPanel("Seconds at the clip's end over which the drawing fades away"));
                fade->setObjectName(QStringLiteral("drawingFade"));
                line->addWidget(fade);
                line->addStretch(1);
                auto *clear = new QToolButton;
                clear->setObjectName(QStringLiteral("drawingClear"));
                clear->setIcon(namedIcon(QStringLiteral("trash")));
                clear->setText(trPanel("Clear"));
                clear->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
                clear->setToolTip(trPanel("Takes every stroke away; Undo brings them back"));
                clear->setFocusPolicy(Qt::TabFocus);
                line->addWidget(clear);
                v->addLayout(line);

                // toggled also fires when code sets the box, so isFilling() tells a user's click
                // from the panel loading values.
                QObject::connect(asDrawn, &QCheckBox::toggled, &panel, [&panel](bool on) {
                    if (!panel.isFilling())
                        editDrawing(panel, trPanel("Appear as drawn"), [on](Drawing &d) { d.asDrawn = on; });
                });
                // valueChanged fires for each step of the arrows, which is why these edits rely on
                // the merge key in editDrawing().
                QObject::connect(speed, &QDoubleSpinBox::valueChanged, &panel, [&panel](double value) {
                    if (!panel.isFilling())
                        editDrawing(panel, trPanel("Drawing speed"), [value](Drawing &d) { d.speed = value; });
                });
                QObject::connect(fade, &QDoubleSpinBox::valueChanged, &panel, [&panel](double value) {
                    if (!panel.isFilling())
                        editDrawing(panel, trPanel("Fade away"), [value](Drawing &d) { d.fadeOut = value; });
                });
                // Goes to editPicture() directly, because editDrawing() reports a change each time
                // and this button must be able to report none.
                QObject::connect(clear, &QToolButton::clicked, &panel, [&panel] {
                    panel.editPicture(trPanel("Clear the drawing"), QString(), [](Clip &c) {
                        // With no strokes there is nothing to clear, and false says the clip is
                        // unchanged.
                        if (c.fx->drawing.strokes.isEmpty())
                            return false;
                        c.fx->drawing.strokes.clear();
                        return true;
                    });
                });
                // The clip pointer is used without a test, so this callback needs a shown clip.
                panel.addRefresh([&panel, status, asDrawn, speed, fade] {
                    const Drawing &d = panel.pictureClip()->fx->drawing;
                    // The blockers last to the end of the callback. Without them a stored speed of
                    // 0.333, shown as 0.33, could be sent back through valueChanged and overwrite
                    // the exact value.
                    const QSignalBlocker b1(asDrawn), b2(speed), b3(fade);
                    asDrawn->setChecked(d.asDrawn);
                    speed->setValue(d.speed);
                    // Speed affects strokes that draw themselves, so the box is disabled while the
                    // drawing appears whole.
                    speed->setEnabled(d.asDrawn);
                    fade->setValue(d.fadeOut);
                    // The count goes to the translation as n, so three strokes read as "3" with
                    // the plural form that the language needs.
                    const int n = int(d.strokes.size());
                    status->setText(n > 0 ? trPanel("%n stroke(s)", n)
                                          : trPanel("Nothing drawn yet: turn on Draw on the program monitor and draw "
                                                    "on the picture"));
                });
                panel.addRow(body);
            }};
}

} // namespace editor
