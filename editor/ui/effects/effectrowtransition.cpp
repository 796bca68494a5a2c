/*
 * Builds the two transition rows, a chooser with edit and clear buttons and a length box, and
 * keeps them in step with the selected clip. One TransitionRows object is shared by the signal
 * handlers and the panel's refresh callback. User input goes through choose, setLength or
 * editTransition to the panel, which changes the clip; update brings the clip's transition back
 * into the widgets. The list is refilled when the revision it was built from no longer matches,
 * and its icons are drawn in slices by a timer.
 */
#include "editor/ui/effects/effectrow.h"

#include "common/look.h"
#include "editor/catalog/namedicons.h"
#include "editor/effects/mytransitions.h"
#include "editor/effects/transitionkinds.h"
#include "editor/model/editorcontext.h"
#include "editor/ui/effects/effectcontrols.h"
#include "editor/ui/effects/effectrowwidgets.h"
#include "editor/ui/effects/transitiondialog.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <memory>

namespace editor {

namespace {

constexpr QSize kIconSize{48, 27};
// Stills are drawn larger than they are shown, in nearly the same proportions, and scaled down by
// the icon.
constexpr QSize kStillSize{88, 50};
// Progress and seed are fixed, so each refill asks for the same picture; 0.45 is shortly before
// the middle, where both clips can take part.
constexpr double kStillProgress = 0.45;
constexpr uint32_t kStillSeed = 3;
constexpr int kVisibleItems = 18;
constexpr int kIconsPerTick = 16;
// These two stand in the item data where entries have their id, so no entry may use either word as
// its id.
const QString kHeading = QStringLiteral("heading");
const QString kCurrent = QStringLiteral("current");

QString trPanel(const char *text)
{
    return QCoreApplication::translate("editor::EffectControls", text);
}

// Length is left out on purpose: an entry set to another length must still be found in the list.
bool sameLook(const Transition &a, const Transition &b)
{
    return a.kind == b.kind && a.direction == b.direction && a.ease == b.ease && a.softness == b.softness
        && a.color == b.color && a.image == b.image && a.name == b.name;
}

// Half the clip, but at most one second and at least one frame. At 30 fps a clip of 100 frames
// gives 30, one of 20 gives 10, and one of 1 gives 1, as half of it rounds down to 0.
int64_t defaultLength(const Clip &c, int fps)
{
    return std::max<int64_t>(1, std::min<int64_t>(c.length / 2, fps));
}

// The rows' own state; the panel owns the widgets.
struct TransitionRows
{
    EffectControls *panel = nullptr;
    QComboBox *box = nullptr;
    QToolButton *edit = nullptr;
    QToolButton *clear = nullptr;
    QDoubleSpinBox *length = nullptr;
    // The store revision the list was built from, 0 without a store. Setting it to -1 asks for a
    // refill at the next update.
    qint64 listRevision = -1;
    QTimer *icons = nullptr;
    // Items still without their icon: (index, transition), in list order.
    QList<std::pair<int, Transition>> pending;
    // A position in pending, not in the box, which also holds headings and the cut.
    int nextIcon = 0;

    // Null without a context or a store. The plain pointer is for use within one call;
    // editTransition keeps a shared one while its dialog is open.
    MyTransitionsStore *mine() const { return panel->context() ? panel->context()->myTransitions().get() : nullptr; }

    // The item's index is noted for its icon, so nothing may be inserted or removed before it
    // while icons are pending. The extra item that update adds and removes is at the end and
    // shifts no other.
    void addEntry(const TransitionEntry &e)
    {
        box->addItem(Transitions::shownName(e), e.id);
        pending.append({box->count() - 1, e.transition});
    }

    // Icons of the items a user sees first are drawn now, the rest a few per event-loop turn.
    void drawIcons(int upTo)
    {
        // upTo is a position, not a count. With 60 entries the first call draws 18, and the timer
        // then goes on to 34, 50 and 60.
        for (; nextIcon < pending.size() && nextIcon < upTo; ++nextIcon) {
            const auto &[index, transition] = pending.at(nextIcon);
            const QImage still = transitionStill(transition, kStillSize, kStillProgress, kStillSeed);
            box->setItemIcon(index, QIcon(QPixmap::fromImage(still)));
        }
        if (nextIcon >= pending.size())
            icons->stop();
    }

    // The cut comes first, and has to: update selects it as index 0, and choose knows it by its
    // empty id. The user's own transitions follow, then the catalogue by group.
    void fillList()
    {
        MyTransitionsStore *store = mine();
        listRevision = store ? store->revision() : 0;
        box->clear();
        // The noted indexes belong to the old items and must go with them.
        pending.clear();
        box->addItem(trPanel("None (cut)"), QString());
        const QList<TransitionEntry> own = store ? store->entries() : QList<TransitionEntry>();
        if (!own.isEmpty()) {
            chooserHeading(box, trPanel("My transitions"));
            for (const TransitionEntry &e : own)
                addEntry(e);
        }
        const QList<TransitionEntry> &all = Transitions::catalogue();
        // Groups keep the order of their first appearance, and entries of a group are brought
        // together even when the catalogue scatters them: A, B, A is listed as A, A, B.
        QStringList groups;
        for (const TransitionEntry &e : all) {
            if (!groups.contains(e.group))
                groups.append(e.group);
        }
        for (const QString &g : std::as_const(groups)) {
            bool first = true;
            for (const TransitionEntry &e : all) {
                if (e.group != g)
                    continue;
                if (first) {
                    const QString label = Transitions::shownGroup(e);
                    chooserHeading(box,
                                   e.pack.isEmpty() ? label
                                                    : Transitions::shownPack(e) + QStringLiteral(" \u00B7 ") + label);
                    first = false;
                }
                addEntry(e);
            }
        }
        nextIcon = 0;
        drawIcons(kVisibleItems);
        // Started even if all icons are already drawn; the first tick then stops it.
        icons->start();
    }

    // Brings the widgets in line with the clip: refills the list if needed, selects the matching
    // entry, and sets the length.
    void update(const Clip &clip)
    {
        const QSignalBlocker block(box);
        MyTransitionsStore *store = mine();
        if ((store ? store->revision() : 0) != listRevision || box->count() == 0)
            fillList();
        // Drops the extra item of the previous clip before a new one may be added, so there is at
        // most one.
        if (const int at = box->findData(kCurrent); at >= 0)
            box->removeItem(at);
        const Transition &t = clip.transition;
        const bool set = !t.kind.isEmpty() && t.length >= 1;
        // Used as a divisor below, so it must not be 0.
        const int fps = std::max(1, panel->project().fps);
        if (!set) {
            box->setCurrentIndex(0);
        } else {
            QString found;
            if (store) {
                // Own transitions are searched first and win over a catalogue entry of the same
                // look. Among them the last match counts, in the catalogue the first.
                for (const TransitionEntry &e : store->entries()) {
                    if (sameLook(e.transition, t))
                        found = e.id;
                }
            }
            if (found.isEmpty()) {
                for (const TransitionEntry &e : Transitions::catalogue()) {
                    if (sameLook(e.transition, t)) {
                        found = e.id;
                        break;
                    }
                }
            }
            const int at = found.isEmpty() ? -1 : box->findData(found);
            if (at >= 0) {
                box->setCurrentIndex(at);
            } else {
                // A transition that matches no listed entry gets an item of its own at the end, so
                // the box can still name it.
                box->addItem(Transitions::displayName(t), kCurrent);
                box->setCurrentIndex(box->count() - 1);
            }
        }
        clear->setEnabled(set);
        length->setEnabled(set);
        // The blocker covers the box alone, so this can reach setLength, which returns while the
        // panel is filling. A cut shows the length a new transition would start with.
        length->setValue(double(set ? t.length : defaultLength(clip, fps)) / fps);
    }

    // An empty id means the cut. The item for the clip's present transition and the headings
    // change nothing.
    void choose(int index)
    {
        const QString id = box->itemData(index).toString();
        if (id.isEmpty())
            panel->setTransition(Transition(), trPanel("No transition"));
        else if (id != kCurrent && id != kHeading)
            panel->applyTransition(id, 0);
    }

    void setLength(double seconds)
    {
        const Clip *c = panel->pictureClip();
        // Values set by a refresh, and a clip without a transition, must not lead to an edit.
        if (panel->isFilling() || !c || !c->transition.isSet())
            return;
        // Rounded to the nearest frame, because the box holds two decimals: 10 frames at 30 fps
        // show as 0.33, and 0.33 * 30 = 9.9 gives 10 again.
        const int64_t frames = std::llround(seconds * panel->project().fps);
        // Kept from 1 frame to the clip's own length: 5 s at 30 fps are 150 frames, cut to 100 on
        // a clip of 100.
        const int64_t limited = frames > c->length ? c->length : frames > 0 ? frames : 1;
        panel->editPicture(trPanel("Transition length"), QStringLiteral("transitionLength"), [limited](Clip &clip) {
            clip.transition.length = limited;
            return true;
        });
    }

    void editTransition()
    {
        const Clip *c = panel->pictureClip();
        if (!c)
            return;
        const int fps = panel->project().fps;
        // Copied before the dialog opens: the project may change while it is up, so the clip
        // pointer is not used afterwards.
        const int32_t clipId = c->id;
        const int64_t clipLength = c->length;
        Transition start = c->transition;
        // A clip with a cut starts from a dissolve of default length, so that the dialog has
        // something to work on.
        if (!start.isSet()) {
            start = Transition();
            start.kind = QStringLiteral("dissolve");
            start.length = defaultLength(*c, fps);
        }
        std::shared_ptr<MyTransitionsStore> store =
            panel->context() ? panel->context()->myTransitions() : std::shared_ptr<MyTransitionsStore>();
        TransitionDialog dialog(start, fps, panel, store);
        const bool accepted = panel->runTransitionDialog(dialog);
        // The dialog was given the store, so the list is rebuilt at the next update, even after a
        // cancel.
        listRevision = -1;
        // The result belongs to the clip the dialog was opened for. If another one is selected by
        // now it is dropped, and the refresh restores the rows.
        if (!accepted || panel->pictureClipId() != clipId) {
            panel->refresh();
            return;
        }
        Transition made = dialog.result();
        // The inner max keeps the upper bound from falling below 1, as std::clamp needs its bounds
        // in order.
        made.length = std::clamp<int64_t>(made.length, 1, std::max<int64_t>(clipLength, 1));
        panel->setTransition(made, trPanel("Transition") + QStringLiteral(": ") + Transitions::displayName(made));
    }
};

} // namespace

EffectRowGroup transitionRowGroup()
{
    return {11, QT_TRANSLATE_NOOP("editor::EffectControls", "Transition"), EffectControls::kCommonMask, false,
            [](EffectControls &panel) {
                // Held by the lambdas below, so the object lives as long as the last of the
                // connections and the refresh callback.
                auto rows = std::make_shared<TransitionRows>();
                rows->panel = &panel;

                auto *style = new QWidget;
                style->setObjectName(QStringLiteral("transitionRow"));
                style->setFixedHeight(30);
                auto *h = new QHBoxLayout(style);
                h->setContentsMargins(24, 1, 0, 1);
                h->setSpacing(4);
                rows->box = new QComboBox;
                rows->box->setObjectName(QStringLiteral("transitionStyle"));
                rows->box->setFocusPolicy(Qt::TabFocus);
                rows->box->setMaxVisibleItems(kVisibleItems);
                rows->box->setIconSize(kIconSize);
                // The list gives way to its keys in a narrow panel.
                rows->box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
                rows->box->setMinimumContentsLength(6);
                rows->box->setToolTip(trPanel("How the clip before it on the track turns into this clip"));
                h->addWidget(rows->box, 1);
                rows->edit = new QToolButton;
                rows->edit->setObjectName(QStringLiteral("transitionEdit"));
                rows->edit->setText(QStringLiteral("..."));
                rows->edit->setToolTip(trPanel("Make your own: kind, direction, easing, soft edge, colour"));
                h->addWidget(rows->edit, 0);
                rows->clear = new QToolButton;
                rows->clear->setObjectName(QStringLiteral("transitionClear"));
                rows->clear->setIcon(namedIcon(QStringLiteral("close")));
                rows->clear->setToolTip(trPanel("No transition: a cut"));
                h->addWidget(rows->clear, 0);

                auto *lengthRow = new QWidget;
                lengthRow->setObjectName(QStringLiteral("transitionLengthRow"));
                lengthRow->setMinimumHeight(28);
                auto *l = new QHBoxLayout(lengthRow);
                l->setContentsMargins(24, 1, 0, 1);
                auto *label = new QLabel(trPanel("Transition length"));
                label->setFont(uiFont(12, 600));
                label->setWordWrap(true);
                l->addWidget(label, 1);
                rows->length = new QDoubleSpinBox;
                rows->length->setObjectName(QStringLiteral("transitionLength"));
                rows->length->setRange(0.04, 10);
                rows->length->setDecimals(2);
                rows->length->setSingleStep(0.1);
                rows->length->setSuffix(trPanel(" s"));
                rows->length->setFixedWidth(84);
                l->addWidget(rows->length, 0);

                rows->icons = new QTimer(style);
                // An interval of 0 fires once per turn of the event loop, so input is handled
                // between two slices of icons.
                rows->icons->setInterval(0);
                QObject::connect(rows->icons, &QTimer::timeout, style,
                                 [rows] { rows->drawIcons(rows->nextIcon + kIconsPerTick); });
                // activated comes from the user's choice only, so the selections made by update
                // and fillList never end up in choose.
                QObject::connect(rows->box, &QComboBox::activated, style, [rows](int i) { rows->choose(i); });
                QObject::connect(rows->edit, &QToolButton::clicked, style, [rows] { rows->editTransition(); });
                QObject::connect(rows->clear, &QToolButton::clicked, style,
                                 [rows] { rows->panel->setTransition(Transition(), trPanel("No transition")); });
                // Connected after the range was set: setRange moves the value from 0 to 0.04,
                // which must not count as user input.
                QObject::connect(rows->length, &QDoubleSpinBox::valueChanged, style,
                                 [rows](double v) { rows->setLength(v); });
                panel.addRow(style);
                panel.addRow(lengthRow);
                // The clip is fetched anew at each refresh, as a kept pointer could outlive it.
                panel.addRefresh([rows] { rows->update(*rows->panel->pictureClip()); });
            }};
}

} // namespace editor
