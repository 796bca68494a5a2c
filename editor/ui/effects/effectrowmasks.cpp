/*
 * Builds the mask rows: the tool buttons that steer the monitor's mask editor, then the rows that
 * show and change the current mask. Tool clicks go to the MaskEditor, while value changes go
 * through editMask into the clip, with a merge key for the number boxes. Two refresh callbacks
 * bring the state back, one lighting the active tool and one loading the current mask's values.
 * The shared state is the panel's current mask index, which the second refresh clamps before
 * reading, so other handlers that index the mask list themselves test the range first.
 */
#include "editor/ui/effects/effectrow.h"

#include "editor/catalog/namedicons.h"
#include "editor/ui/effects/effectcontrols.h"
#include "editor/ui/effects/effectrowwidgets.h"
#include "editor/ui/monitors/maskeditor.h"
#include "editor/ui/shell/editorlook.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace editor {

namespace {

QString trPanel(const char *text)
{
    return QCoreApplication::translate("editor::EffectControls", text);
}

// Returns a row without a parent and hands its layout out through the pointer; the caller fills
// the layout and then gives the row to addRow. The vertical margin applies to top and bottom
// alike.
QWidget *maskRow(const char *name, int height, int spacing, QHBoxLayout **layout, int vertical = 1)
{
    auto *row = new QWidget;
    row->setObjectName(QString::fromLatin1(name));
    row->setFixedHeight(height);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(24, vertical, 0, vertical);
    h->setSpacing(spacing);
    *layout = h;
    return row;
}

QString drawHint()
{
    return trPanel("Draw the mask on the program monitor");
}

// The merge key of a value of the current mask: its base, the clip and the mask.
QString maskKey(const EffectControls &panel, const char *base)
{
    // Base "maskSoftIn" with clip id 7 and mask 0 gives "maskSoftIn:7:0". Another mask or clip
    // gives another key, so changes to different masks do not share one.
    return QStringLiteral("%1:%2:%3").arg(QLatin1String(base)).arg(panel.pictureClipId()).arg(panel.currentMask());
}

// The icon text serves twice, as the icon's name and as the end of the button's object name,
// "maskTool:pen" for the pen. The tip is source text, translated when the button is made.
struct ToolInfo
{
    MaskEditor::Tool tool;
    const char *icon;
    const char *tip;
};

// The order is fixed by two users in buildToolRow: the refresh takes the entry at index i to be
// the tool with enum value i + 1, and the segments are cut by position. The brush at index 4 thus
// has to be tool 5. A new entry needs both places checked.
const ToolInfo kTools[] = {
    {MaskEditor::Tool::Pen, "pen",
     QT_TRANSLATE_NOOP("editor::EffectControls",
                       "Pen: click to set points, drag to pull a curve out of a point; "
                       "click the first point to close (rotoscoping)")},
    {MaskEditor::Tool::Rectangle, "rect",
     QT_TRANSLATE_NOOP("editor::EffectControls", "Rectangle mask: drag over the program monitor")},
    {MaskEditor::Tool::Ellipse, "ellipse",
     QT_TRANSLATE_NOOP("editor::EffectControls", "Ellipse mask: drag over the program monitor")},
    {MaskEditor::Tool::Shapes, "shapes",
     QT_TRANSLATE_NOOP("editor::EffectControls", "Ready shapes: pick one, then drag over the program monitor")},
    {MaskEditor::Tool::Brush, "maskBrush",
     QT_TRANSLATE_NOOP("editor::EffectControls",
                       "Brush mask: paint the mask over the picture; with Alt it takes away")},
    {MaskEditor::Tool::FadeLinear, "fadeLinear",
     QT_TRANSLATE_NOOP("editor::EffectControls",
                       "Straight fade: drag from where the picture stays to where it fades away (a sky, a floor)")},
    {MaskEditor::Tool::FadeRadial, "fadeRadial",
     QT_TRANSLATE_NOOP("editor::EffectControls",
                       "Round fade: drag from the middle outwards; it fades away towards the "
                       "edge (a vignette, a spotlight)")},
    {MaskEditor::Tool::Picker, "picker",
     QT_TRANSLATE_NOOP("editor::EffectControls",
                       "Colour mask: click a colour in the picture; the parts of that colour are kept")},
};

// The index of an entry is cast straight to MaskEditor::Preset, so the order has to follow that
// enum.
const char *const kShapes[] = {
    QT_TRANSLATE_NOOP("editor::EffectControls", "Rounded rectangle"),
    QT_TRANSLATE_NOOP("editor::EffectControls", "Triangle"),
    QT_TRANSLATE_NOOP("editor::EffectControls", "Star"),
    QT_TRANSLATE_NOOP("editor::EffectControls", "Hexagon"),
    QT_TRANSLATE_NOOP("editor::EffectControls", "Heart"),
    QT_TRANSLATE_NOOP("editor::EffectControls", "Cross"),
};

// The index is what Mask::mode stores, so entries must keep their places: "Tracking only" is 3.
const char *const kModes[] = {
    QT_TRANSLATE_NOOP("editor::EffectControls", "Add"),
    QT_TRANSLATE_NOOP("editor::EffectControls", "Subtract"),
    QT_TRANSLATE_NOOP("editor::EffectControls", "Intersect"),
    QT_TRANSLATE_NOOP("editor::EffectControls", "Tracking only"),
    QT_TRANSLATE_NOOP("editor::EffectControls", "Difference"),
};

// The index becomes the item's data and is stored in Mask::use. The strength box is enabled for 1
// to 6, "Blur inside" to "Colour only inside"; cutting out (0) and the last two (7 and 8) do not
// use it. Inserting an entry would shift that range.
const char *const kUses[] = {
    QT_TRANSLATE_NOOP("editor::EffectControls", "Cut out"),
    QT_TRANSLATE_NOOP("editor::EffectControls", "Blur inside"),
    QT_TRANSLATE_NOOP("editor::EffectControls", "Pixelate inside"),
    QT_TRANSLATE_NOOP("editor::EffectControls", "Black and white inside"),
    QT_TRANSLATE_NOOP("editor::EffectControls", "Darken inside"),
    QT_TRANSLATE_NOOP("editor::EffectControls", "Brighten inside"),
    QT_TRANSLATE_NOOP("editor::EffectControls", "Colour only inside"),
    QT_TRANSLATE_NOOP("editor::EffectControls", "Path for Path pull (cuts nothing)"),
    QT_TRANSLATE_NOOP("editor::EffectControls", "Window for Through the window (cuts nothing)"),
};

// Takes the tip as untranslated source text, unlike pixelBox below, which is given translated
// text. Adding the box to the layout also settles its parent once the layout belongs to a row.
QSpinBox *percentBox(const char *name, int minimum, const char *tip, QBoxLayout *layout)
{
    auto *box = new QSpinBox;
    box->setObjectName(QString::fromLatin1(name));
    box->setRange(minimum, 100);
    box->setSuffix(QStringLiteral(" %"));
    box->setToolTip(trPanel(tip));
    layout->addWidget(box);
    return box;
}

// A number box writing one field of the current mask; refreshes write nothing.
void connectValue(EffectControls &panel, QSpinBox *box, const char *what, const char *base, double Mask::*field)
{
    // The lambda keeps the what and base pointers, not copies of the text, so callers must pass
    // string literals or other text that outlives the panel. The member pointer lets one handler
    // serve several fields of Mask.
    QObject::connect(box, &QSpinBox::valueChanged, &panel, [&panel, what, base, field](int value) {
        if (panel.isFilling())
            return;
        panel.editMask(trPanel(what), maskKey(panel, base), [field, value](Mask &m, int64_t) {
            m.*field = value;
            return true;
        });
    });
}

// The eight tool buttons; they mirror the mask editor's tool, never lead it.
void buildToolRow(EffectControls &panel)
{
    QHBoxLayout *h = nullptr;
    QWidget *row = maskRow("maskToolRow", 32, 0, &h, 2);
    QList<QToolButton *> buttons;
    // Set inside the loop when the Shapes entry comes by; the menu and its handlers below depend
    // on that entry being in kTools.
    QToolButton *shapes = nullptr;
    for (const ToolInfo &info : kTools) {
        auto *b = new QToolButton;
        b->setObjectName(QStringLiteral("maskTool:") + QLatin1String(info.icon));
        b->setIcon(namedIcon(QLatin1String(info.icon)));
        b->setIconSize(QSize(16, 16));
        b->setProperty("compact", true);
        b->setMinimumSize(28, 26);
        b->setCheckable(true);
        b->setFocusPolicy(Qt::TabFocus);
        b->setToolTip(trPanel(info.tip));
        h->addWidget(b);
        buttons.append(b);
        const MaskEditor::Tool tool = info.tool;
        // Shapes needs a choice from the menu before the tool can start, so it skips the common
        // handler and gets its own once the menu exists.
        if (tool == MaskEditor::Tool::Shapes) {
            shapes = b;
            continue;
        }
        // The checked argument is the state after the click, so clicking a lit button passes false
        // and puts the tool away.
        QObject::connect(b, &QToolButton::clicked, &panel, [&panel, b, tool](bool checked) {
            MaskEditor *editor = panel.maskEditor();
            if (!editor || !panel.pictureClip()) {
                // The click has already flipped the button; with no editor or no clip it is set
                // back, so it does not show a tool that is not active. setChecked does not send
                // clicked, so this does not call the handler again.
                b->setChecked(false);
                return;
            }
            editor->setTool(checked ? tool : MaskEditor::Tool::NoTool);
            if (checked)
                emit panel.message(drawHint());
        });
    }
    h->addStretch(1);
    // Joined as the tools are kinds: drawn shapes, brush, fades, colour.
    setSegments(buttons.mid(0, 4));
    setSegments(buttons.mid(4, 1));
    setSegments(buttons.mid(5, 2));
    setSegments(buttons.mid(7, 1));

    // Owned by the button, so the menu goes away together with it.
    auto *menu = new QMenu(shapes);
    menu->setObjectName(QStringLiteral("maskShapes"));
    for (int p = 0; p < int(std::size(kShapes)); ++p) {
        QAction *a = menu->addAction(trPanel(kShapes[p]));
        QObject::connect(a, &QAction::triggered, &panel, [&panel, shapes, p] {
            MaskEditor *editor = panel.maskEditor();
            if (!editor || !panel.pictureClip()) {
                shapes->setChecked(false);
                return;
            }
            // The preset is set before the tool is switched on, so the editor already has the
            // chosen shape when setTool runs.
            editor->preset = MaskEditor::Preset(p);
            // Off and on again: points in progress go and the tool is reported anew.
            editor->setTool(MaskEditor::Tool::NoTool);
            editor->setTool(MaskEditor::Tool::Shapes);
            emit panel.message(drawHint());
        });
    }
    // Clicking the lit button turns the tool off and opens no menu. Any other click opens the
    // menu, and the tool starts only when one of its entries is triggered.
    QObject::connect(shapes, &QToolButton::clicked, &panel, [&panel, shapes, menu](bool checked) {
        MaskEditor *editor = panel.maskEditor();
        if (!checked && editor) {
            editor->setTool(MaskEditor::Tool::NoTool);
            return;
        }
        // Undoes the flip made by the click: the button stays lit only if the Shapes tool is
        // really active, so closing the menu without a choice leaves the right state.
        shapes->setChecked(editor && editor->tool() == MaskEditor::Tool::Shapes);
        menu->popup(shapes->mapToGlobal(QPoint(0, shapes->height())));
    });
    panel.addRefresh([&panel, buttons] {
        const MaskEditor *editor = panel.maskEditor();
        // Without an editor the value 0 matches no button, since the comparison starts at 1, and
        // all of them go dark.
        const int tool = editor ? int(editor->tool()) : 0;
        for (int i = 0; i < buttons.size(); ++i) {
            const QSignalBlocker block(buttons.at(i));
            buttons.at(i)->setChecked(tool == i + 1);
        }
    });
    panel.addRow(row);
}

} // namespace

// The rows of the current mask, then the shape's keys and the mask parameters.
EffectRowGroup masksRowGroup()
{
    return {20, QT_TRANSLATE_NOOP("editor::EffectControls", "Masks"), EffectControls::kCommonMask, false,
            [](EffectControls &panel) {
                buildToolRow(panel);

                // This one pointer is reused: each maskRow call points it at the newest row's
                // layout, so widgets must be added to a row before the next one is made.
                QHBoxLayout *h = nullptr;
                QWidget *listRow = maskRow("maskListRow", 30, 4, &h);
                auto *chooser = new QComboBox;
                chooser->setObjectName(QStringLiteral("maskChooser"));
                chooser->setFocusPolicy(Qt::TabFocus);
                auto *mode = new QComboBox;
                mode->setObjectName(QStringLiteral("maskMode"));
                mode->setFocusPolicy(Qt::TabFocus);
                for (const char *m : kModes)
                    mode->addItem(trPanel(m));
                mode->setToolTip(trPanel("How the mask joins the ones before it; \"Tracking only\" marks what is "
                                         "followed and cuts nothing; \"Difference\" keeps where only one of them is"));
                auto *remove = new QToolButton;
                remove->setObjectName(QStringLiteral("flat"));
                remove->setIcon(namedIcon(QStringLiteral("trash")));
                remove->setProperty("compact", true);
                remove->setFixedSize(24, 24);
                remove->setFocusPolicy(Qt::TabFocus);
                remove->setToolTip(trPanel("Delete this mask"));
                h->addWidget(chooser, 2);
                h->addWidget(mode, 3);
                h->addWidget(remove);
                panel.addRow(listRow);

                QWidget *useRow = maskRow("maskUseRow", 28, 4, &h);
                auto *use = new QComboBox;
                use->setObjectName(QStringLiteral("maskUse"));
                use->setFocusPolicy(Qt::TabFocus);
                use->setToolTip(trPanel("What the mask does: cut the picture out, or change only what is inside it"));
                // Each item carries its number as data, and the handler and the refresh go by that
                // data, not by the position in the list.
                for (int u = 0; u < int(std::size(kUses)); ++u)
                    use->addItem(trPanel(kUses[u]), u);
                h->addWidget(use, 1);
                QSpinBox *amount =
                    percentBox("maskAmount", 0,
                               QT_TRANSLATE_NOOP("editor::EffectControls", "How strong the change inside the mask is"),
                               h);
                panel.addRow(useRow);

                QWidget *softRow = maskRow("maskSoftRow", 28, 4, &h);
                h->addWidget(new QLabel(trPanel("Soft edge")));
                QSpinBox *softIn = pixelBox(QStringLiteral("maskSoftIn"), trPanel("in "),
                                            trPanel("How far the edge softens towards the inside of the mask"), h);
                QSpinBox *softOut = pixelBox(QStringLiteral("maskSoftOut"), trPanel("out "),
                                             trPanel("How far the edge softens towards the outside of the mask"), h);
                h->addStretch(1);
                panel.addRow(softRow);

                QWidget *moreRow = maskRow("maskMoreRow", 30, 4, &h);
                QSpinBox *opacity =
                    percentBox("maskOwnOpacity", 0,
                               QT_TRANSLATE_NOOP("editor::EffectControls", "How much this mask counts"), h);
                // labelledSpinBox hands the number box out through its last argument and returns
                // the widget around it. The refresh shows or hides that outer widget, so the label
                // and the box come and go together.
                QSpinBox *brush = nullptr;
                QWidget *brushPair =
                    labelledSpinBox(QStringLiteral("maskBrush"), trPanel("Brush"), 1000, trPanel(" px"),
                                    trPanel("How wide the brush paints, in pixels of the frame"), h, &brush);
                QSpinBox *range = nullptr;
                QWidget *rangePair =
                    labelledSpinBox(QStringLiteral("maskRange"), trPanel("Range"), 100, QStringLiteral(" %"),
                                    trPanel("How far from the picked colour still counts"), h, &range);
                h->addStretch(1);
                panel.addRow(moreRow);

                QWidget *trackRow = maskRow("maskTrackRow", 30, 6, &h);
                auto *invert = new QCheckBox(trPanel("Invert"));
                invert->setObjectName(QStringLiteral("maskInvert"));
                invert->setFocusPolicy(Qt::TabFocus);
                auto *curved = new QCheckBox(trPanel("Curved"));
                curved->setObjectName(QStringLiteral("maskCurved"));
                curved->setFocusPolicy(Qt::TabFocus);
                h->addWidget(invert);
                h->addWidget(curved);
                h->addStretch(1);
                QToolButton *back = rowButton(QStringLiteral("keyPrev"), QString(),
                                              trPanel("Track the mask backwards to the start of the clip"), h);
                back->setObjectName(QStringLiteral("maskTrackBack"));
                QToolButton *forward =
                    rowButton(QStringLiteral("track"), trPanel("Track"),
                              trPanel("Track the mask forwards to the end of the clip: it follows what is inside it"),
                              h);
                forward->setObjectName(QStringLiteral("maskTrackForward"));
                setSegments({back, forward});
                panel.addRow(trackRow);

                // Choosing a mask edits nothing in the clip, it only moves the panel's index; the
                // explicit refresh is what loads the other mask's values into the rows.
                QObject::connect(chooser, &QComboBox::activated, &panel, [&panel](int index) {
                    panel.setCurrentMask(index);
                    panel.refresh();
                });
                QObject::connect(mode, &QComboBox::activated, &panel, [&panel](int index) {
                    panel.editMask(trPanel("Mask mode"), QString(), [index](Mask &m, int64_t) {
                        m.mode = index;
                        return true;
                    });
                });
                QObject::connect(use, &QComboBox::activated, &panel, [&panel, use](int index) {
                    const int value = use->itemData(index).toInt();
                    panel.editMask(trPanel("What the mask does"), QString(), [value](Mask &m, int64_t) {
                        m.use = value;
                        return true;
                    });
                });
                QObject::connect(remove, &QToolButton::clicked, &panel, [&panel] {
                    const int index = panel.currentMask();
                    const Clip *shown = panel.pictureClip();
                    // Covers a missing clip, an empty mask list and an index that no longer fits,
                    // since the refresh leaves the index alone when there are no masks.
                    if (!shown || index < 0 || index >= shown->fx->masks.size())
                        return;
                    // The mask is removed from a copy of the project, and commitEdit then takes
                    // that copy as the new state; the shown clip is only read.
                    Project next = panel.project();
                    next.clip(panel.pictureClipId())->fx->masks.removeAt(index);
                    // Moved before the commit, so that whatever reads the index during it finds
                    // one that fits the shorter list. Deleting mask 2 of 0 to 2 selects 1, and
                    // deleting mask 0 keeps 0.
                    panel.setCurrentMask(std::max(0, index - 1));
                    panel.commitEdit(next, trPanel("Delete mask"), QString());
                });
                connectValue(panel, amount, QT_TRANSLATE_NOOP("editor::EffectControls", "Mask strength"), "maskAmount",
                             &Mask::amount);
                // Both soft edge boxes use the same edit title but different key bases, so a
                // change to one is not merged with a change to the other.
                connectValue(panel, softIn, QT_TRANSLATE_NOOP("editor::EffectControls", "Mask soft edge"), "maskSoftIn",
                             &Mask::softIn);
                connectValue(panel, softOut, QT_TRANSLATE_NOOP("editor::EffectControls", "Mask soft edge"),
                             "maskSoftOut", &Mask::softOut);
                connectValue(panel, opacity, QT_TRANSLATE_NOOP("editor::EffectControls", "Mask opacity"),
                             "maskOwnOpacity", &Mask::opacity);
                connectValue(panel, range, QT_TRANSLATE_NOOP("editor::EffectControls", "Colour range"), "maskRange",
                             &Mask::range);
                // The brush width is the editor's own; only a brush mask keeps it too.
                QObject::connect(brush, &QSpinBox::valueChanged, &panel, [&panel](int value) {
                    if (panel.isFilling())
                        return;
                    // Comes before the mask test, so the width can be set for the brush tool even
                    // when the clip has no mask yet.
                    if (MaskEditor *editor = panel.maskEditor())
                        editor->brushSize = value;
                    const Clip *shown = panel.pictureClip();
                    const int index = panel.currentMask();
                    // The range tests have to stand before masks.at(index), which must not be
                    // called with an index outside the list. Kind 1 is the brush mask.
                    if (!shown || index < 0 || index >= shown->fx->masks.size() || shown->fx->masks.at(index).kind != 1)
                        return;
                    panel.editMask(trPanel("Brush size"), maskKey(panel, "maskBrush"), [value](Mask &m, int64_t) {
                        m.brush = value;
                        return true;
                    });
                });
                QObject::connect(invert, &QCheckBox::toggled, &panel, [&panel](bool on) {
                    // The refresh sets this box without blocking its signals, so this test alone
                    // keeps a refresh from writing an edit; the same holds for the curved box.
                    if (panel.isFilling())
                        return;
                    panel.editMask(trPanel("Invert mask"), QString(), [on](Mask &m, int64_t) {
                        m.inv = on;
                        return true;
                    });
                });
                QObject::connect(curved, &QCheckBox::toggled, &panel, [&panel](bool on) {
                    if (panel.isFilling())
                        return;
                    panel.editMask(trPanel("Mask shape"), QString(), [on](Mask &m, int64_t) {
                        m.smooth = on;
                        return true;
                    });
                });
                // The step gives the direction, -1 for backwards and 1 for forwards. It is
                // captured as step = step because C++17 does not let a lambda capture a structured
                // binding by its plain name.
                for (const auto &[button, step] : {std::pair{back, -1}, std::pair{forward, 1}}) {
                    QObject::connect(button, &QToolButton::clicked, &panel,
                                     [&panel, step = step] { panel.trackSelectedMask(step); });
                }

                // The widget pointers are captured by value, as these local variables are gone by
                // the time the refresh runs; only the panel is held by reference.
                panel.addRefresh([=, &panel] {
                    const Clip *shown = panel.pictureClip();
                    const QList<Mask> &masks = shown->fx->masks;
                    const int n = int(masks.size());
                    // Without masks the index is left as it is: nothing reads it then.
                    if (n > 0)
                        panel.setCurrentMask(std::clamp(panel.currentMask(), 0, n - 1));
                    // Read after the clamp, so with at least one mask it is a valid index: index 3
                    // with two masks left becomes 1.
                    const int current = panel.currentMask();
                    // The list is rebuilt each time because the number of masks may have changed.
                    // Clearing and filling move the combo's current index, so it is set
                    // afterwards; none of this sends activated. Labels count from 1, so index 0
                    // shows as "Mask 1".
                    chooser->clear();
                    for (int i = 1; i <= n; ++i)
                        chooser->addItem(trPanel("Mask %1").arg(i));
                    chooser->setCurrentIndex(n == 0 ? -1 : current);
                    const bool any = n > 0;
                    // The brush box is left out on purpose of this list, as it also sets the
                    // editor's width when there is no mask. The loop must run before the lines
                    // below that switch amount and curved off again for certain masks.
                    for (QWidget *w : std::initializer_list<QWidget *>{chooser, mode, invert, curved, remove, use,
                                                                       amount, softIn, softOut, opacity, range})
                        w->setEnabled(any);
                    const MaskEditor *editor = panel.maskEditor();
                    const bool brushTool = editor && editor->tool() == MaskEditor::Tool::Brush;
                    // The boxes show whole numbers while the mask keeps doubles: 12.5 shows as 13,
                    // and the stored 12.5 stays until the user changes the box.
                    const auto rounded = [](double v) { return int(std::lround(v)); };
                    // The blockers last to the end of the callback, so they also cover the brush
                    // value set in its last lines. Ending them earlier would leave isFilling() as
                    // the only guard.
                    const QSignalBlocker b1(amount), b2(softIn), b3(softOut), b4(opacity), b5(range), b6(brush);
                    if (any) {
                        const Mask &m = masks.at(current);
                        mode->setCurrentIndex(m.mode);
                        invert->setChecked(m.inv);
                        curved->setChecked(m.smooth);
                        // findData gives -1 for a number that no item carries; the combo then
                        // shows the first entry, and the mask keeps its own value.
                        const int item = use->findData(m.use);
                        use->setCurrentIndex(item < 0 ? 0 : item);
                        amount->setValue(rounded(m.amount));
                        amount->setEnabled(m.use >= 1 && m.use <= 6);
                        softIn->setValue(rounded(m.softIn));
                        softOut->setValue(rounded(m.softOut));
                        opacity->setValue(rounded(m.opacity));
                        range->setValue(rounded(m.range));
                        // Narrows the loop's setting: the curved box can be used only on masks of
                        // kind 0.
                        curved->setEnabled(m.kind == 0);
                        if (m.kind == 1)
                            brush->setValue(rounded(m.brush));
                        // The width shows for a brush mask and also while the brush tool is
                        // active, whatever kind the current mask is.
                        brushPair->setVisible(m.kind == 1 || brushTool);
                        rangePair->setVisible(m.kind == 4);
                    } else {
                        brushPair->setVisible(brushTool);
                        rangePair->setVisible(false);
                    }
                    // The any test has to come first, since masks.at(current) is not valid on an
                    // empty list. When the current mask is not a brush mask the box shows the
                    // editor's width, or 40 without an editor.
                    if (!any || masks.at(current).kind != 1)
                        brush->setValue(editor ? rounded(editor->brushSize) : 40);
                });

                // These rows come after the mask's own values, so the panel shows the shape's keys
                // first and then feather, expand and opacity.
                panel.addRow(panel.maskPathRow());
                for (int id : {MaskFeather, MaskExpand, MaskOpacity})
                    panel.addRow(panel.paramRow(id));
            }};
}

} // namespace editor
