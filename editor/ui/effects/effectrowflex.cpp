/*
 * Builds the controls of a lattice warp in two places: a short row with its state and a button
 * among the effects, and a full column of controls on the widget from panel.flexPanel(). Handlers
 * that change the warp go through editFlex(), which works on a copy of the project and commits it.
 * A single update function brings the clip's values back into both places and hands the current
 * clip to the monitor's FlexEditor. The box the lattice lies on comes from fitFlexBox(), which
 * renders the clip unbent, or else from the whole picture.
 */
#include "editor/ui/effects/effectrow.h"

#include "common/look.h"
#include "editor/effects/flexwarp.h"
#include "editor/render/placement.h"
#include "editor/render/renderer.h"
#include "editor/ui/effects/effectcontrols.h"
#include "editor/ui/effects/effectrowwidgets.h"
#include "editor/ui/monitors/flexeditor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace editor {

namespace {

QString trPanel(const char *text)
{
    return QCoreApplication::translate("editor::EffectControls", text);
}

// The origin is the picture's centre: a size of 1920 by 1080 gives a rectangle from -960, -540 to
// 960, 540.
QRectF wholePicture(QSizeF size)
{
    return QRectF(-size.width() / 2, -size.height() / 2, size.width(), size.height());
}

// On a copy: the change runs on the shown clip's warp, which always gets a box.
void editFlex(EffectControls &panel, const QString &what, const QString &mergeKey,
              const std::function<void(FlexWarp &)> &change)
{
    // A full copy of the project, so the panel's own project stays as it was until the commit.
    Project next = panel.project();
    Clip *clip = next.clip(panel.pictureClipId());
    // Without a shown clip nothing is committed, which lets the handlers call this without their
    // own test.
    if (!clip)
        return;
    // Runs before the box test, so a box set by the change is kept and the whole picture is just
    // the fallback.
    change(clip->fx->flex);
    if (clip->fx->flex.box.isEmpty())
        clip->fx->flex.box = wholePicture(clipSourceSize(next, *clip));
    panel.commitEdit(next, what, mergeKey);
}

// Adds an empty row to the column, which owns it from then on; callers just fill it.
QHBoxLayout *panelRow(QVBoxLayout *column)
{
    auto *h = new QHBoxLayout;
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(6);
    column->addLayout(h);
    return h;
}

// The column takes the label over, so a caller can ignore the returned pointer.
QLabel *mutedText(const QString &text, QVBoxLayout *column)
{
    auto *label = new QLabel(text);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(LookColors::muted.name()));
    column->addWidget(label);
    return label;
}

// Hands the same widget back with its own type, so it can be created, set up and stored in one
// expression. Since tip arrives as a variable, its text must be marked with QT_TRANSLATE_NOOP at
// the call for the translation tools to find it.
template <class T>
T *tabFocus(T *w, const char *name, const char *tip)
{
    w->setObjectName(QString::fromLatin1(name));
    w->setFocusPolicy(Qt::TabFocus);
    w->setToolTip(trPanel(tip));
    return w;
}

} // namespace

// The clip drawn alone, unbent, on a picture at most 640 wide; its visible
// pixels give the box.
QRectF fitFlexBox(const EffectControls &panel, const Clip &clip)
{
    const QSizeF size = clipSourceSize(panel.project(), clip);
    // A copy to draw from: clearing the warp on it leaves the panel's project and the undo history
    // alone.
    Project unbent = panel.project();
    Clip *copy = unbent.clip(clip.id);
    if (!copy)
        return wholePicture(size);
    // A bent picture would give the bounds of the bent content, while the lattice has to lie on
    // the content at rest.
    copy->fx->flex = FlexWarp();
    // A project without a valid size is measured on a 1920 by 1080 frame.
    const QSize frame = unbent.size.isValid() ? unbent.size : QSize(1920, 1080);
    // A frame 1920 wide gives a scale of 1/3 and a picture of 640 by 360; one 320 wide keeps its
    // size. The inner max avoids a division by zero, since a QSize of width 0 still counts as
    // valid.
    const double s = std::min(1.0, 640.0 / std::max(1, frame.width()));
    // Each side is kept at one pixel or more, as rounding could bring a very flat frame down to
    // zero.
    Renderer renderer(QSize(std::max(1, int(std::lround(frame.width() * s))),
                            std::max(1, int(std::lround(frame.height() * s)))),
                      panel.context());
    renderer.setMediaFolder(panel.mediaFolder());
    renderer.setProject(unbent);
    // The playhead may stand outside the clip, so it is moved to the nearest frame inside. For a
    // start of 100 and a length of 50, 30 becomes 100 and 400 becomes 149. A length of 0 counts as
    // 1, which keeps the upper bound from falling below the lower one that clamp needs.
    const qint64 at =
        std::clamp<qint64>(panel.playhead(), copy->start, copy->start + std::max<int64_t>(1, copy->length) - 1);
    // The picture is the reduced one, but the size passed along is the full source size.
    return contentBounds(renderer.clipPicture(*copy, at), size);
}

EffectRowGroup flexRowGroup()
{
    return {18, QT_TRANSLATE_NOOP("editor::EffectControls", "Flex warp"), EffectControls::kCommonMask, false,
            [](EffectControls &panel) {
                auto *row = new QWidget;
                row->setObjectName(QStringLiteral("flexOpenRow"));
                row->setFixedHeight(30);
                auto *h = new QHBoxLayout(row);
                h->setContentsMargins(24, 2, 0, 2);
                h->setSpacing(6);
                auto *state = new QLabel;
                state->setObjectName(QStringLiteral("flexState"));
                h->addWidget(state, 1);
                auto *open = tabFocus(new QPushButton(trPanel("Open panel")), "flexOpen",
                                     QT_TRANSLATE_NOOP("editor::EffectControls",
                                                       "Flex warp has its own panel: the "
                                                       "lattice, its points and the soft radius"));
                h->addWidget(open);
                // The row opens nothing itself; it passes the click on to the panel.
                QObject::connect(open, &QPushButton::clicked, &panel, &EffectControls::flexPanelRequested);
                panel.addRow(row);

                QWidget *fp = panel.flexPanel();
                fp->setObjectName(QStringLiteral("flexPanel"));
                fp->setMinimumWidth(260);
                // A widget holds one layout, so the builder relies on this one having none yet and
                // must not run twice for the same panel.
                auto *column = new QVBoxLayout(fp);
                column->setContentsMargins(14, 12, 14, 12);
                column->setSpacing(8);
                auto *title = new QLabel(trPanel("FLEX WARP"));
                title->setFont(uiFont(15, 600, 2));
                title->setStyleSheet(QStringLiteral("color: %1;").arg(kRowAccent.name()));
                column->addWidget(title);
                mutedText(trPanel(
                              "A lattice of points laid on the layer's content bends its picture smoothly. Drag the "
                              "points on the program monitor; draw a box on empty space to take several."),
                          column);
                auto *clipLabel = new QLabel;
                clipLabel->setObjectName(QStringLiteral("flexClip"));
                clipLabel->setWordWrap(true);
                clipLabel->setFont(uiFont(12, 600));
                column->addWidget(clipLabel);
                subHeading(trPanel("LATTICE"), column);

                // Reused for each row in turn; the earlier rows already belong to the column.
                QHBoxLayout *r = panelRow(column);
                auto *on = tabFocus(new QCheckBox(trPanel("Bend")), "flexOn",
                                   QT_TRANSLATE_NOOP("editor::EffectControls",
                                                     "Flex warp: lays a lattice of points on the layer's content; drag "
                                                     "them on the program monitor and the picture bends with them"));
                auto *mode = tabFocus(new QComboBox, "flexMode",
                                     QT_TRANSLATE_NOOP("editor::EffectControls",
                                                       "Grid: every point moves. Cage: only the points on the border "
                                                       "move and the inside follows evenly"));
                // The order is relied on elsewhere: index 1 means cage both in the activated
                // handler and in the update.
                mode->addItems({trPanel("Grid"), trPanel("Cage")});
                auto *smooth = tabFocus(new QCheckBox(trPanel("Smooth")), "flexSmooth",
                                       QT_TRANSLATE_NOOP("editor::EffectControls",
                                                         "Smooth curves through the points; off: straight lines "
                                                         "between them"));
                r->addWidget(on);
                r->addWidget(mode);
                r->addWidget(smooth);
                r->addStretch(1);

                r = panelRow(column);
                r->addWidget(new QLabel(trPanel("Points")));
                auto *cols = new QSpinBox;
                cols->setObjectName(QStringLiteral("flexColumns"));
                // Two points across are the least that give the lattice a left and a right edge.
                // With 12 each way it has up to 144 points.
                cols->setRange(2, 12);
                cols->setToolTip(trPanel("Points across; changing it puts every point back"));
                auto *rows = new QSpinBox;
                rows->setObjectName(QStringLiteral("flexRows"));
                rows->setRange(2, 12);
                rows->setToolTip(trPanel("Points down; changing it puts every point back"));
                r->addWidget(cols);
                r->addWidget(new QLabel(QString(QChar(0x00D7))));
                r->addWidget(rows);
                r->addStretch(1);

                r = panelRow(column);
                auto *edit =
                    tabFocus(new QToolButton, "flexEdit",
                            QT_TRANSLATE_NOOP("editor::EffectControls",
                                              "Shows the lattice on the program monitor: drag a point, drag on "
                                              "empty space to take several (Shift adds), double-click a point "
                                              "to put it back, Esc lets go"));
                edit->setText(trPanel("Edit points"));
                // Checkable because it switches a state on and off; its handler follows toggled,
                // not clicked.
                edit->setCheckable(true);
                edit->setMinimumHeight(28);
                edit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
                r->addWidget(edit, 1);

                subHeading(trPanel("MOVING THE POINTS"), column);
                r = panelRow(column);
                r->addWidget(new QLabel(trPanel("Soft radius")));
                auto *soft = new QSpinBox;
                soft->setObjectName(QStringLiteral("flexSoft"));
                soft->setRange(0, 4000);
                soft->setSingleStep(10);
                soft->setSuffix(trPanel(" px"));
                soft->setToolTip(trPanel("Points this near a moved one follow it, less the further they are; 0: only "
                                         "the points taken move"));
                auto *keyed = tabFocus(new QCheckBox(trPanel("Animate")), "flexKeyed",
                                      QT_TRANSLATE_NOOP("editor::EffectControls",
                                                        "Each change of the points is kept at the playhead, and the "
                                                        "bend moves between them"));
                r->addWidget(soft);
                r->addWidget(keyed);
                r->addStretch(1);

                r = panelRow(column);
                auto *fit = tabFocus(new QPushButton(trPanel("Fit to content")), "flexFit",
                                    QT_TRANSLATE_NOOP("editor::EffectControls",
                                                      "Lays the lattice round what the layer shows (a title's letters, "
                                                      "a logo), not the whole frame"));
                auto *reset =
                    tabFocus(new QPushButton(trPanel("Reset points")), "flexReset",
                            QT_TRANSLATE_NOOP("editor::EffectControls", "Puts every point back where it was"));
                r->addWidget(fit);
                r->addWidget(reset);
                r->addStretch(1);
                mutedText(trPanel("Drag a point: it moves, with its neighbours within the soft radius.\nShift: adds "
                                  "points to the ones taken.\nDouble-click a point: puts it back.\nEsc: lets go of the "
                                  "points."),
                          column);
                column->addStretch(1);

                QObject::connect(on, &QCheckBox::toggled, &panel, [&panel](bool checked) {
                    if (panel.isFilling())
                        return;
                    const Clip *clip = panel.pictureClip();
                    // Stays empty unless the warp is turned on for a clip without a box. Then the
                    // content is measured, which costs a render, so it is not repeated when a box
                    // exists.
                    QRectF box;
                    if (checked && clip && clip->fx->flex.box.isEmpty())
                        box = fitFlexBox(panel, *clip);
                    editFlex(panel, checked ? trPanel("Flex warp on") : trPanel("Flex warp off"), QString(),
                             [checked, box](FlexWarp &f) {
                                 f.on = checked;
                                 // An existing box is left in place, so turning the warp off and
                                 // on again keeps the lattice where it was. If the fit found
                                 // nothing, editFlex() falls back to the whole picture.
                                 if (!box.isEmpty())
                                     f.box = box;
                             });
                    // The checkbox also starts or ends point editing on the monitor. There may be
                    // no editor, so the pointer is tested here and at its other uses.
                    if (FlexEditor *editor = panel.flexEditor())
                        editor->setEditing(checked);
                });
                // activated fires for a user's choice and not for setCurrentIndex(), so this
                // handler needs no isFilling() test.
                QObject::connect(mode, &QComboBox::activated, &panel, [&panel](int n) {
                    editFlex(panel, trPanel("Flex warp mode"), QString(), [n](FlexWarp &f) { f.cage = n == 1; });
                });
                QObject::connect(smooth, &QCheckBox::toggled, &panel, [&panel](bool checked) {
                    if (!panel.isFilling())
                        editFlex(panel, trPanel("Flex warp smooth"), QString(),
                                 [checked](FlexWarp &f) { f.smooth = checked; });
                });
                // One handler for both spin boxes: it reads the two values together and uses one
                // merge key, so going from 4 by 4 to 6 by 5 counts as one kind of edit.
                const auto count = [&panel, cols, rows] {
                    if (panel.isFilling())
                        return;
                    editFlex(panel, trPanel("Flex warp points"), QStringLiteral("flexCount"),
                             [c = cols->value(), r = rows->value()](FlexWarp &f) {
                                 f.cols = c;
                                 f.rows = r;
                                 // The stored shapes were made for the old number of points: 4 by
                                 // 3 has 12 points and 5 by 3 has 15. They are dropped together
                                 // with the count change, in the same edit.
                                 f.lattice.shapes.clear();
                             });
                };
                QObject::connect(cols, &QSpinBox::valueChanged, &panel, count);
                QObject::connect(rows, &QSpinBox::valueChanged, &panel, count);
                // A named merge key, as with the point count, because the value changes in many
                // small steps while the arrow is held.
                QObject::connect(soft, &QSpinBox::valueChanged, &panel, [&panel](int value) {
                    if (!panel.isFilling())
                        editFlex(panel, trPanel("Flex warp soft radius"), QStringLiteral("flexSoft"),
                                 [value](FlexWarp &f) { f.soft = value; });
                });
                // Changes just the flag; shapes already stored stay in the lattice.
                QObject::connect(keyed, &QCheckBox::toggled, &panel, [&panel](bool checked) {
                    if (!panel.isFilling())
                        editFlex(panel, checked ? trPanel("Animate Flex warp") : trPanel("Flex warp still"), QString(),
                                 [checked](FlexWarp &f) { f.lattice.keyed = checked; });
                });
                QObject::connect(fit, &QPushButton::clicked, &panel, [&panel] {
                    const Clip *clip = panel.pictureClip();
                    if (!clip)
                        return;
                    // Measured before the edit, from the clip as it stands. Unlike the checkbox,
                    // this replaces a box that already exists.
                    const QRectF box = fitFlexBox(panel, *clip);
                    editFlex(panel, trPanel("Fit Flex warp"), QString(), [box](FlexWarp &f) {
                        f.on = true;
                        f.box = box;
                        // The shapes belong to the old box, so the newly placed lattice starts
                        // unbent.
                        f.lattice.shapes.clear();
                    });
                });
                QObject::connect(reset, &QPushButton::clicked, &panel, [&panel] {
                    // Drops the shapes alone; the box, the point counts, the mode and the switch
                    // keep their values.
                    editFlex(panel, trPanel("Reset Flex warp"), QString(),
                             [](FlexWarp &f) { f.lattice.shapes.clear(); });
                });
                // Editing is a state of the monitor's editor and not of the project, so no edit is
                // committed here.
                QObject::connect(edit, &QToolButton::toggled, &panel, [&panel](bool checked) {
                    if (FlexEditor *editor = panel.flexEditor())
                        editor->setEditing(checked);
                });

                // The Bend checkbox is left out on purpose of use: these are disabled while the
                // warp is off, and it has to stay available to turn the warp on.
                const QList<QWidget *> controls{mode, smooth, cols, rows, edit, soft, keyed, fit, reset};
                // The widget pointers are captured by value, since the local variables are gone by
                // the time a refresh runs.
                const auto update = [=, &panel] {
                    const Clip *clip = panel.pictureClip();
                    // Comes before the early return, so the editor is also told when no clip is
                    // shown, with an id of 0.
                    if (FlexEditor *editor = panel.flexEditor())
                        editor->setClip(panel.project(), clip ? clip->id : 0, panel.playhead());
                    on->setEnabled(clip != nullptr);
                    // Everything below reads the clip, so this branch clears the texts, disables
                    // the controls and leaves.
                    if (!clip) {
                        clipLabel->setText(trPanel("Select a clip with a picture on the timeline."));
                        state->clear();
                        for (QWidget *w : controls)
                            w->setEnabled(false);
                        return;
                    }
                    // The media may not be found, in which case the name is left blank.
                    const Media *media = panel.project().mediaById(clip->media);
                    clipLabel->setText(media ? media->displayName() : QString());
                    const FlexWarp &f = clip->fx->flex;
                    // Three states: off, on with a bend at the current frame, and on without one.
                    // An animated warp can therefore change its text as the playhead moves.
                    state->setText(!f.on                                              ? trPanel("Off")
                                       : f.isActiveAt(double(panel.clipFrame(*clip))) ? trPanel("Bending")
                                                                                      : trPanel("On, not bent yet"));
                    {
                        // Without the blockers, setting cols could reach the count handler while
                        // rows still shows the previous clip's value, and that handler also clears
                        // the shapes. The inner scope releases the signals as soon as the values
                        // are in.
                        const QSignalBlocker b1(on), b2(mode), b3(smooth), b4(cols), b5(rows), b6(soft), b7(keyed);
                        on->setChecked(f.on);
                        mode->setCurrentIndex(f.cage ? 1 : 0);
                        smooth->setChecked(f.smooth);
                        cols->setValue(f.cols);
                        rows->setValue(f.rows);
                        // Rounded for display, so a radius of 12.6 shows as 13; with the signals
                        // blocked, the stored value keeps its fraction.
                        soft->setValue(int(std::lround(f.soft)));
                        keyed->setChecked(f.lattice.keyed);
                    }
                    for (QWidget *w : controls)
                        w->setEnabled(f.on);
                    FlexEditor *editor = panel.flexEditor();
                    // The warp can be off without the checkbox being clicked, for instance when
                    // another clip is selected, so editing is ended here as well.
                    if (!f.on && editor && editor->isEditing())
                        editor->setEditing(false);
                };
                // The same function is registered for both cases, with and without a clip, which
                // is why it tests the clip pointer itself.
                panel.addRefresh(update);
                panel.addRefreshWithoutClip(update);
            }};
}

} // namespace editor
