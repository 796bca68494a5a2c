/*
 * Builds the video effects section of the effect controls: a chooser that adds effects, then one
 * block per known effect on the clip, with its switch, order buttons and parameter rows. viewOf()
 * merges a catalogue entry with its built-in row, and effectWidget() turns the result into
 * widgets. The refresh registered by videoEffectRowGroup() runs VideoFxRows::update(), which
 * rebuilds the blocks only when their signature changes and otherwise refills the existing ones.
 * Edits to the effect list go back through the panel's editEffects(), while a picked choice goes
 * through setWholeParam().
 */
#include "editor/ui/effects/effectrow.h"

#include "common/look.h"
#include "editor/effects/videoeffects.h"
#include "editor/ui/effects/effectcontrols.h"
#include "editor/ui/effects/effectrowwidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

namespace editor {

namespace {

constexpr int kMaxText = 2000;
// The one effect whose title also shows the file named by its first text, see effectWidget().
const QString kVideoTool = QStringLiteral("video:tool");

// A name's position is the group number that effects carry, so the order here must match those
// numbers. With ten names the groups are 0 to 9, and addEffectItems() uses 10 for script rows.
const char *const kGroupNames[] = {
    QT_TRANSLATE_NOOP("editor::EffectControls", "Blur and sharpen"),
    QT_TRANSLATE_NOOP("editor::EffectControls", "Colour correction"),
    QT_TRANSLATE_NOOP("editor::EffectControls", "Distort"),
    QT_TRANSLATE_NOOP("editor::EffectControls", "Stylize"),
    QT_TRANSLATE_NOOP("editor::EffectControls", "Noise and grain"),
    QT_TRANSLATE_NOOP("editor::EffectControls", "Generate"),
    QT_TRANSLATE_NOOP("editor::EffectControls", "Perspective"),
    QT_TRANSLATE_NOOP("editor::EffectControls", "Keying"),
    QT_TRANSLATE_NOOP("editor::EffectControls", "Transform"),
    QT_TRANSLATE_NOOP("editor::EffectControls", "Tone and channel"),
};

QString trPanel(const char *text)
{
    return QCoreApplication::translate("editor::EffectControls", text);
}

// Effect titles, parameter names, units and choices have a translation context of their own, apart
// from the panel wording that trPanel() looks up.
QString trEffect(const char *text)
{
    return QCoreApplication::translate("editor::VideoEffects", text);
}

// What the rows show of one effect: the built-in row when there is one,
// else what the model's catalogue holds (script rows).
struct EffectView
{
    QString id;
    QString title;
    QString description;
    // Stays -1 when no built-in row matches; addEffectItems() then places the effect behind the
    // built-in groups.
    int group = -1;
    VideoEffectDef def;
    // Not owned: it points into what builtInEffects() gives, which has to outlive the view. Null
    // for script effects.
    const E *row = nullptr;

    int count() const { return int(def.params.size()); }
    // Built-in names are translated, script names are shown as the catalogue has them. An index
    // past the end gives an empty label, because value() falls back to a default entry.
    QString label(int i) const
    {
        return row && i < row->params.size() ? trEffect(row->params.at(i).name) : def.params.value(i).name;
    }
    QString unit(int i) const
    {
        return row && i < row->params.size() && *row->params.at(i).unit ? trEffect(row->params.at(i).unit) : QString();
    }
    // Splits the built-in choices at '|' and translates each word by itself. A word's position is
    // the parameter's value: with "A|B|C", value 1 is B. An empty list means the parameter is not
    // a choice.
    QStringList words(int i) const
    {
        if (!row || i >= row->params.size() || !row->params.at(i).choices)
            return {};
        QStringList out;
        for (const QString &w : QString::fromUtf8(row->params.at(i).choices).split(QLatin1Char('|')))
            out.append(trEffect(w.toUtf8().constData()));
        return out;
    }
    // The catalogue default decides the kind: only a parameter with a non-empty default text gets
    // a line edit.
    bool isText(int i) const { return !def.params.value(i).text.isEmpty(); }
    // An effect may hold fewer texts than it has parameters; those it lacks read as the catalogue
    // default.
    QString text(const FxEffect &fx, int i) const
    {
        return i < fx.texts.size() ? fx.texts.at(i) : def.params.value(i).text;
    }
};

// Takes a catalogue position. One out of range, such as the -1 of an unknown id, gives an empty
// view with no parameters instead of failing.
EffectView viewOf(int index)
{
    EffectView v;
    const QList<VideoEffectDef> all = videoEffectCatalogue();
    if (index < 0 || index >= all.size())
        return v;
    v.def = all.at(index);
    v.id = v.def.id;
    // The id serves as title until a built-in row supplies a translated one, so script effects are
    // listed under their id.
    v.title = v.id;
    for (const E &e : builtInEffects()) {
        if (v.id == QLatin1String(e.id)) {
            v.row = &e;
            v.title = trEffect(e.title);
            v.description = trEffect(e.description);
            v.group = e.group;
        }
    }
    return v;
}

QToolButton *effectButton(const QString &text, const QString &tip)
{
    auto *b = new QToolButton;
    b->setText(text);
    b->setToolTip(tip);
    b->setFixedSize(22, 20);
    b->setObjectName(QStringLiteral("flat"));
    b->setFocusPolicy(Qt::TabFocus);
    return b;
}

// State of the section that outlives single refreshes. The lists hold plain pointers to widgets
// owned by the Qt layout, so they must be emptied whenever those widgets are deleted.
struct VideoFxRows
{
    EffectControls *panel = nullptr;
    QComboBox *add = nullptr;
    QVBoxLayout *layout = nullptr;
    // Describes what the blocks were last built for: clip id, then each effect id with '+' for
    // open or '-' for folded. Clip 7 with an open effect a and a folded b gives "7|a+|b-".
    QString signature;
    QList<std::pair<int, QCheckBox *>> onBoxes;
    QList<std::pair<int, QComboBox *>> choiceBoxes;
    struct TextEdit
    {
        int slot;
        int param;
        QLineEdit *edit;
    };
    QList<TextEdit> textEdits;

    // Runs one change on the clip's effect list. The slot is checked inside the callback, against
    // the list being edited, since that list may have become shorter after the button was made;
    // returning false leaves it untouched.
    bool edit(int slot, const QString &what, const std::function<void(QList<FxEffect> &)> &change)
    {
        return panel->editEffects(
            [&](QList<FxEffect> &list) {
                if (slot < 0 || slot >= list.size())
                    return false;
                change(list);
                return true;
            },
            what);
    }

    // Builds the block for one effect. slot is its position on the clip, index its position in the
    // catalogue; both are captured by value in the handlers. The handlers use w as context object,
    // so they are disconnected when the block is deleted.
    QWidget *effectWidget(const Clip &clip, int slot, int index)
    {
        const EffectView view = viewOf(index);
        const FxEffect &fx = clip.fx->effects.at(slot);
        const int count = int(clip.fx->effects.size());
        const bool folded = panel->isEffectFolded(clip.id, slot);
        auto *w = new QWidget;
        w->setObjectName(QStringLiteral("videoEffect%1").arg(slot));
        auto *v = new QVBoxLayout(w);
        v->setContentsMargins(0, 2, 0, 2);
        v->setSpacing(1);
        auto *header = new QHBoxLayout;
        header->setSpacing(2);
        QToolButton *fold = effectButton(folded ? QStringLiteral("\u25B8") : QStringLiteral("\u25BE"),
                                         trPanel("Show or hide its settings"));
        QString title = view.title;
        // Tells several video tools apart by their file: with "dir/glow.v2.py" as first text the
        // title ends in "glow.v2", since only the last extension is cut.
        if (view.id == kVideoTool && !view.text(fx, 0).isEmpty())
            title += QStringLiteral(" \u00B7 ") + QFileInfo(view.text(fx, 0)).completeBaseName();
        auto *on = new QCheckBox(title);
        on->setFont(uiFont(12, 600));
        on->setToolTip(view.description);
        on->setFocusPolicy(Qt::TabFocus);
        QToolButton *up =
            effectButton(QStringLiteral("\u25B2"), trPanel("Earlier: worked out before the effects below it"));
        QToolButton *down = effectButton(QStringLiteral("\u25BC"), trPanel("Later"));
        QToolButton *copy =
            effectButton(QStringLiteral("+"), trPanel("Duplicate this effect with its settings and keyframes"));
        QToolButton *reset =
            effectButton(QStringLiteral("\u21BA"), trPanel("Back to its own settings, without keyframes"));
        QToolButton *remove = effectButton(QStringLiteral("\u2715"), trPanel("Remove this effect"));
        up->setEnabled(slot > 0);
        down->setEnabled(slot + 1 < count);
        header->addWidget(fold);
        header->addWidget(on, 1);
        for (QToolButton *b : {up, down, copy, reset, remove})
            header->addWidget(b);
        v->addLayout(header);
        // Registered before the folded check below, so update() keeps the switch of a folded
        // effect current as well.
        onBoxes.append({slot, on});

        const int32_t clipId = clip.id;
        const QString shownTitle = view.title;
        // The fold mark is part of the signature, so the refresh finds a new one and rebuilds the
        // blocks.
        QObject::connect(fold, &QToolButton::clicked, w, [this, clipId, slot] {
            panel->setEffectFolded(clipId, slot, !panel->isEffectFolded(clipId, slot));
            panel->refresh();
        });
        QObject::connect(on, &QCheckBox::toggled, w, [this, slot](bool checked) {
            // update() calls setChecked(), which emits toggled just like a click. Without this
            // check, filling the rows could be taken for an edit by the user.
            if (panel->isFilling())
                return;
            edit(slot, checked ? trPanel("Effect on") : trPanel("Effect off"),
                 [slot, checked](QList<FxEffect> &list) { list[slot].on = checked; });
        });
        QObject::connect(up, &QToolButton::clicked, w, [this, slot] {
            // edit() checks only the slot it is given, so the first effect has to be stopped here
            // from moving to position -1.
            if (slot >= 1)
                edit(slot, trPanel("Effect order"), [slot](QList<FxEffect> &list) { list.move(slot, slot - 1); });
        });
        QObject::connect(down, &QToolButton::clicked, w, [this, slot] {
            // Passing slot + 1 makes edit() check the target position too. With three effects,
            // slot 2 would need position 3 and is refused, while slot 1 moves to 2.
            edit(slot + 1, trPanel("Effect order"), [slot](QList<FxEffect> &list) { list.move(slot, slot + 1); });
        });
        QObject::connect(copy, &QToolButton::clicked, w, [this, slot, shownTitle] {
            edit(slot, trPanel("Duplicated: %1").arg(shownTitle),
                 [slot](QList<FxEffect> &list) { list.insert(slot + 1, list.at(slot)); });
        });
        QObject::connect(reset, &QToolButton::clicked, w, [this, slot, index, shownTitle] {
            edit(slot, trPanel("Reset: %1").arg(shownTitle), [slot, index](QList<FxEffect> &list) {
                FxEffect fresh = defaultFxEffect(index);
                // A reset replaces texts and parameters but must not switch the effect on or off.
                fresh.on = list.at(slot).on;
                list[slot] = fresh;
            });
        });
        QObject::connect(remove, &QToolButton::clicked, w, [this, slot, shownTitle] {
            edit(slot, trPanel("Removed: %1").arg(shownTitle), [slot](QList<FxEffect> &list) { list.removeAt(slot); });
        });
        // A folded block ends at its header: it adds no parameter rows and enters nothing in
        // choiceBoxes or textEdits.
        if (folded)
            return w;

        for (int i = 0; i < view.count(); ++i) {
            // Encodes slot, catalogue position and parameter in one id, by which the panel and the
            // clip's extraParam() find the value.
            const int id = effectParamId(slot, index, i);
            if (view.isText(i)) {
                auto *row = new QWidget;
                auto *tv = new QVBoxLayout(row);
                tv->setContentsMargins(24, 2, 0, 2);
                tv->setSpacing(2);
                auto *label = new QLabel(view.label(i));
                label->setFont(uiFont(12, 600));
                auto *line = new QLineEdit(view.text(fx, i));
                line->setObjectName(QStringLiteral("videoEffect%1Text%2").arg(slot).arg(i));
                line->setMaxLength(kMaxText);
                tv->addWidget(label);
                tv->addWidget(line);
                v->addWidget(row);
                textEdits.append({slot, i, line});
                // editingFinished also comes when the field merely loses focus, so the handler
                // compares the text first and returns false if it is unchanged.
                QObject::connect(line, &QLineEdit::editingFinished, w, [this, slot, i, index, line] {
                    const QString typed = line->text();
                    const EffectView now = viewOf(index);
                    panel->editEffects(
                        [&](QList<FxEffect> &list) {
                            if (slot < 0 || slot >= list.size() || now.text(list.at(slot), i) == typed)
                                return false;
                            FxEffect &e = list[slot];
                            // Fills the gap up to the parameter count with defaults so that
                            // texts[i] exists. With three parameters and one stored text, entries
                            // 1 and 2 are appended before entry i is overwritten.
                            while (e.texts.size() < now.count())
                                e.texts.append(now.text(e, int(e.texts.size())));
                            e.texts[i] = typed;
                            return true;
                        },
                        now.label(i));
                });
            } else if (const QStringList words = view.words(i); !words.isEmpty()) {
                auto *row = new QWidget;
                row->setFixedHeight(26);
                auto *ch = new QHBoxLayout(row);
                ch->setContentsMargins(24, 1, 0, 1);
                ch->setSpacing(4);
                auto *label = new QLabel(view.label(i));
                label->setFont(uiFont(12, 600));
                auto *choice = new QComboBox;
                choice->setObjectName(QStringLiteral("videoEffect%1Choice%2").arg(slot).arg(i));
                choice->setFocusPolicy(Qt::TabFocus);
                choice->addItems(words);
                ch->addWidget(label, 1);
                ch->addWidget(choice);
                v->addWidget(row);
                choiceBoxes.append({id, choice});
                // activated comes only from the user, not from the setCurrentIndex() in update(),
                // so no isFilling() check is needed.
                QObject::connect(choice, &QComboBox::activated, w, [this, id](int n) { panel->setWholeParam(id, n); });
            } else {
                // Everything that is neither text nor choice uses the panel's own number row; only
                // the unit is added here, if the row has a spin box.
                QWidget *row = panel->paramRow(id);
                if (auto *box = row->findChild<QDoubleSpinBox *>())
                    box->setSuffix(view.unit(i));
                v->addWidget(row);
            }
        }
        return w;
    }

    void update(const Clip &clip);
};

// Declared ahead because update() calls it before its definition.
void addEffectItems(QComboBox *add);

// Brings the section in line with the clip, first its structure, then its values. The clip must
// have its fx set, as it is read without a check.
void VideoFxRows::update(const Clip &clip)
{
    {
        // A single item is just the prompt, meaning the catalogue was empty when the chooser was
        // filled; it is tried again on each refresh until effects appear.
        if (add->count() <= 1)
            addEffectItems(add);
        QString sig = QString::number(clip.id);
        for (int j = 0; j < clip.fx->effects.size(); ++j)
            sig += QLatin1Char('|') + clip.fx->effects.at(j).id
                + (panel->isEffectFolded(clip.id, j) ? QLatin1Char('-') : QLatin1Char('+'));
        if (sig != signature) {
            signature = sig;
            // The lists are emptied before the widgets go, or the loops below would reach deleted
            // ones.
            onBoxes.clear();
            choiceBoxes.clear();
            textEdits.clear();
            panel->dropEffectKeyframeRows();
            // takeAt() hands over the layout item but not its widget, so each is disposed of
            // separately. The widget is hidden at once and deleted later, because the rebuild can
            // be started by a button inside that very block.
            while (QLayoutItem *item = layout->takeAt(0)) {
                if (QWidget *w = item->widget()) {
                    w->hide();
                    w->deleteLater();
                }
                delete item;
            }
            for (int j = 0; j < int(clip.fx->effects.size()); ++j) {
                const int index = videoEffectIndex(clip.fx->effects.at(j).id);
                // An effect unknown to the catalogue gets no block. Its position still counts, so
                // the slots of later blocks keep matching the clip's list.
                if (index >= 0)
                    layout->addWidget(effectWidget(clip, j, index));
            }
        }
        for (const auto &[slot, box] : std::as_const(onBoxes)) {
            if (slot < clip.fx->effects.size())
                box->setChecked(clip.fx->effects.at(slot).on);
        }
        // Parameter values may be fractional, and a choice needs a whole position: 1.6 selects
        // item 2.
        for (const auto &[id, box] : std::as_const(choiceBoxes))
            box->setCurrentIndex(int(std::lround(clip.fx->extraParam(id).value)));
        for (const TextEdit &t : std::as_const(textEdits)) {
            // A field being typed in is left alone, otherwise a refresh would overwrite unfinished
            // text.
            if (t.slot >= clip.fx->effects.size() || t.edit->hasFocus())
                continue;
            const FxEffect &fx = clip.fx->effects.at(t.slot);
            const QString text = viewOf(videoEffectIndex(fx.id)).text(fx, t.param);
            // setText() would move the cursor and clear the field's undo history, so equal text is
            // not set again.
            if (t.edit->text() != text)
                t.edit->setText(text);
        }
    }
}

// Goes through the catalogue once per group, which keeps catalogue order inside each group and
// writes a heading only for groups that have effects.
void addEffectItems(QComboBox *add)
{
    add->clear();
    add->addItem(trPanel("Add a video effect..."), QString());
    const QList<VideoEffectDef> all = videoEffectCatalogue();
    QList<EffectView> views;
    int groups = int(std::size(kGroupNames));
    for (int k = 0; k < all.size(); ++k) {
        views.append(viewOf(k));
        if (views.last().group < 0)
            views.last().group = groups; // script rows after the built-in groups
    }
    // The bound is inclusive: the extra last pass lists the script rows numbered above.
    for (int g = 0; g <= groups; ++g) {
        bool headed = false;
        for (const EffectView &v : std::as_const(views)) {
            if (v.group != g)
                continue;
            if (!headed) {
                chooserHeading(add, g < groups ? trPanel(kGroupNames[g]) : trPanel("Scripts and video tools"));
                // Replaces the marker set by chooserHeading() with an empty id, which the
                // chooser's handler ignores, as it does for the prompt.
                add->setItemData(add->count() - 1, QString());
                headed = true;
            }
            add->addItem(QStringLiteral("    ") + v.title, v.id);
        }
    }
}

} // namespace

EffectRowGroup videoEffectRowGroup()
{
    return {26, QT_TRANSLATE_NOOP("editor::EffectControls", "Video effects"), EffectControls::kCommonMask, false,
            [](EffectControls &panel) {
                // Both handlers below hold a copy of this pointer, which keeps the state alive
                // after this builder returns.
                auto rows = std::make_shared<VideoFxRows>();
                rows->panel = &panel;
                auto *body = new QWidget;
                body->setObjectName(QStringLiteral("videoEffectRows"));
                auto *v = new QVBoxLayout(body);
                v->setContentsMargins(0, 2, 0, 4);
                v->setSpacing(2);
                auto *addRow = new QHBoxLayout;
                addRow->setContentsMargins(24, 0, 0, 0);
                rows->add = new QComboBox;
                rows->add->setObjectName(QStringLiteral("addVideoEffect"));
                rows->add->setFocusPolicy(Qt::TabFocus);
                rows->add->setMaxVisibleItems(30);
                rows->add->setToolTip(trPanel(
                    "Puts a video effect on the clip; they can also be dragged here from Effects › Video effects"));
                addRow->addWidget(rows->add);
                v->addLayout(addRow);
                auto *container = new QWidget;
                rows->layout = new QVBoxLayout(container);
                rows->layout->setContentsMargins(0, 0, 0, 0);
                rows->layout->setSpacing(1);
                v->addWidget(container);
                QObject::connect(rows->add, &QComboBox::activated, body, [rows](int i) {
                    const QString id = rows->add->itemData(i).toString();
                    // The chooser acts as a menu and returns to its prompt after each pick. The id
                    // has to be read before that.
                    rows->add->setCurrentIndex(0);
                    if (!id.isEmpty())
                        rows->panel->applyVideoEffect(id);
                });
                // The catalogue is installed by the effect engine before any window is made.
                addEffectItems(rows->add);
                panel.addRow(body);
                // The refresh dereferences pictureClip(), so it relies on running only while the
                // panel has such a clip.
                panel.addRefresh([rows] { rows->update(*rows->panel->pictureClip()); });
            }};
}

} // namespace editor
