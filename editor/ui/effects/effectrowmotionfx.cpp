/*
 * Builds the Motion effects group: a chooser that adds a ready movement to the clip, and below it
 * one small row of settings for each effect the clip carries. Choosing or changing something ends
 * in panel.editPicture, whose callback hands a MotionFxUse to MotionFx::apply or an id to
 * MotionFx::remove. The refresh compares the clip with the signature kept in MotionFxRows, builds
 * the rows again if it differs, and then fills them in either case. Rows and their boxes are found
 * by object name, so the names given while building and those searched for while filling must stay
 * the same.
 */
#include "editor/ui/effects/effectrow.h"

#include "editor/catalog/namedicons.h"
#include "editor/model/project.h"
#include "editor/ui/effects/effectcontrols.h"
#include "editor/ui/effects/motionfxcatalogue.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>

namespace editor {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("editor::EffectControls", text);
}

const QColor kAccent(245, 166, 35);

// One line of the easing chooser: the source text, translated when a row is built, and the number
// that is stored in MotionFxUse::ease.
struct Ease
{
    const char *text;
    int ease;
};

// The order here is only the order on screen, as the number travels as item data: "Jump" stands
// last, at index 8, and stores 4. The first entry is also the one shown for a number that is not
// in the table.
const Ease kEases[] = {
    {QT_TRANSLATE_NOOP("editor::EffectControls", "Its own"), -1},
    {QT_TRANSLATE_NOOP("editor::EffectControls", "Even"), 0},
    {QT_TRANSLATE_NOOP("editor::EffectControls", "Speeds up"), 1},
    {QT_TRANSLATE_NOOP("editor::EffectControls", "Slows down"), 2},
    {QT_TRANSLATE_NOOP("editor::EffectControls", "Smooth"), 3},
    {QT_TRANSLATE_NOOP("editor::EffectControls", "Overshoot"), 5},
    {QT_TRANSLATE_NOOP("editor::EffectControls", "Bounce"), 6},
    {QT_TRANSLATE_NOOP("editor::EffectControls", "Elastic"), 7},
    {QT_TRANSLATE_NOOP("editor::EffectControls", "Jump"), 4},
};

// What the rows were last built from: the clip id, ":" and its effect ids.
struct MotionFxRows
{
    // Created in motionFxRow and owned by its Qt parent, not by this struct.
    QWidget *container = nullptr;
    // Starts empty. A built signature has at least a number and a colon, so the first refresh
    // always builds the rows.
    QString signature;
};

// Only the effects carry item data, their id. The prompt at index 0 and the group headings have
// none, and addMotionFx tells them apart by that.
QComboBox *addChooser()
{
    auto *add = new QComboBox;
    add->setObjectName(QStringLiteral("motionFxAdd"));
    add->setFocusPolicy(Qt::TabFocus);
    add->setMaxVisibleItems(30);
    add->setToolTip(tr("60 ready movements; each comes with its keyframes, which stay yours to change"));
    add->addItem(namedIcon(QStringLiteral("preset")), tr("Add a motion effect..."));
    // A single entry can be switched off only through the item model, which a QComboBox has by
    // default.
    auto *model = qobject_cast<QStandardItemModel *>(add->model());
    for (int group = 0; group < 3; ++group) {
        add->addItem(MotionFx::groupName(group).toUpper());
        if (model) {
            QStandardItem *heading = model->item(add->count() - 1);
            // Without flags the heading can be neither selected nor activated.
            heading->setFlags(Qt::NoItemFlags);
            heading->setForeground(kAccent);
        }
        for (const MotionFx::Entry &e : MotionFx::list())
            if (e.group == group)
                add->addItem(QStringLiteral("   ") + MotionFx::displayName(QString::fromLatin1(e.id)),
                             QString::fromLatin1(e.id));
    }
    return add;
}

void addMotionFx(EffectControls &panel, QComboBox *add, int index)
{
    const QString id = add->itemData(index).toString();
    // Back to the prompt, so that the same effect can be picked again. The chooser is connected to
    // activated, which a change from code does not emit, so this does not call the function a
    // second time.
    add->setCurrentIndex(0);
    if (id.isEmpty())
        return;
    panel.editPicture(tr("Motion effect") + QStringLiteral(": ") + MotionFx::displayName(id), QString(),
                      [&id, &panel](Clip &c) {
                          // Default settings, unless this clip already has the effect: then its
                          // own are used. Picking an effect again that was set to 2.5 seconds
                          // therefore applies it with 2.5 seconds and does not reset it.
                          MotionFxUse use;
                          use.id = id;
                          for (const MotionFxUse &had : c.fx->motionFx)
                              if (had.id == id)
                                  use = had;
                          MotionFx::apply(c, panel.project(), use);
                          return MotionFx::find(id) != nullptr;
                      });
}

// Changes one setting of an effect. The settings are copied from the shown clip, edit alters the
// copy, and the callback applies the whole copy: a new strength also brings along the shown clip's
// length and easing. Nothing happens without a picture clip or when the effect is no longer on it.
void editMotionFx(EffectControls &panel, const QString &id, const std::function<void(MotionFxUse &)> &edit,
                  const QString &what)
{
    const Clip *shown = panel.pictureClip();
    if (!shown)
        return;
    const auto it = std::find_if(shown->fx->motionFx.begin(), shown->fx->motionFx.end(),
                                 [&id](const MotionFxUse &u) { return u.id == id; });
    if (it == shown->fx->motionFx.end())
        return;
    MotionFxUse use = *it;
    edit(use);
    // The key holds both the effect id and the kind of change, so length and strength of one
    // effect do not share a key. The callback refers to the local copy and must run before this
    // function returns.
    panel.editPicture(what, QStringLiteral("motionFx:") + id + what, [&use, &panel](Clip &c) {
        MotionFx::apply(c, panel.project(), use);
        return MotionFx::find(use.id) != nullptr;
    });
}

// Builds a row without values; updateMotionFx fills it right afterwards. The handlers keep the
// effect id and not a pointer to its settings, so they look the effect up afresh on each change.
QWidget *effectRow(EffectControls &panel, const QString &id)
{
    const QString name = MotionFx::displayName(id);
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("motionFx:") + id);
    auto *v = new QVBoxLayout(row);
    v->setContentsMargins(0, 0, 0, 2);
    v->setSpacing(1);
    auto *first = new QHBoxLayout;
    first->setSpacing(3);
    first->addWidget(new QLabel(name), 1);
    auto *off = new QToolButton;
    off->setObjectName(QStringLiteral("takeOff"));
    off->setIcon(namedIcon(QStringLiteral("close")));
    off->setAutoRaise(true);
    off->setFocusPolicy(Qt::TabFocus);
    off->setToolTip(tr("Take this motion effect off; the settings go back to how they were"));
    first->addWidget(off);
    v->addLayout(first);

    auto *second = new QHBoxLayout;
    second->setContentsMargins(12, 0, 0, 0);
    second->setSpacing(3);
    auto *seconds = new QDoubleSpinBox;
    seconds->setObjectName(QStringLiteral("seconds"));
    seconds->setRange(0.1, 20.0);
    seconds->setSingleStep(0.1);
    seconds->setDecimals(1);
    seconds->setSuffix(tr(" s"));
    seconds->setToolTip(tr("How long it lasts; for the ones that keep going, one round"));
    auto *strength = new QSpinBox;
    strength->setObjectName(QStringLiteral("strength"));
    strength->setRange(10, 300);
    strength->setSingleStep(10);
    strength->setSuffix(QStringLiteral(" %"));
    strength->setToolTip(tr("How strong: distance, size or turn"));
    auto *ease = new QComboBox;
    ease->setObjectName(QStringLiteral("ease"));
    ease->setFocusPolicy(Qt::TabFocus);
    ease->setToolTip(tr("How it speeds up and slows down"));
    for (const Ease &e : kEases)
        ease->addItem(tr(e.text), e.ease);
    second->addWidget(seconds);
    second->addWidget(strength);
    second->addWidget(ease, 1);
    v->addLayout(second);

    // Connected only after the ranges are set: both number boxes start at 0, below their minimum,
    // so setRange itself changes the value and would otherwise count as an edit.
    QObject::connect(seconds, qOverload<double>(&QDoubleSpinBox::valueChanged), &panel, [&panel, id](double value) {
        editMotionFx(
            panel, id, [value](MotionFxUse &u) { u.seconds = value; }, tr("Motion effect length"));
    });
    QObject::connect(strength, qOverload<int>(&QSpinBox::valueChanged), &panel, [&panel, id](int value) {
        editMotionFx(
            panel, id, [value](MotionFxUse &u) { u.strength = value; }, tr("Motion effect strength"));
    });
    QObject::connect(ease, qOverload<int>(&QComboBox::activated), &panel, [&panel, id, ease](int index) {
        // The stored number comes from the item data, not from the position: index 8 gives 4.
        const int chosen = ease->itemData(index).toInt();
        editMotionFx(
            panel, id, [chosen](MotionFxUse &u) { u.ease = chosen; }, tr("Motion effect easing"));
    });
    QObject::connect(off, &QToolButton::clicked, &panel, [&panel, id, name] {
        panel.editPicture(tr("Take off") + QStringLiteral(": ") + name, QString(), [&id, &panel](Clip &c) {
            // Asked before the removal, as afterwards the answer would be lost. A clip that did
            // not have the effect returns false.
            const bool carries = std::any_of(c.fx->motionFx.begin(), c.fx->motionFx.end(),
                                             [&id](const MotionFxUse &u) { return u.id == id; });
            MotionFx::remove(c, panel.project(), id);
            return carries;
        });
    });
    return row;
}

// Rows are built again only when the clip or its effect ids change, so a box
// keeps the focus while the user types in it.
void updateMotionFx(EffectControls &panel, MotionFxRows &rows, const Clip &clip)
{
    QStringList ids;
    for (const MotionFxUse &u : clip.fx->motionFx)
        ids.append(u.id);
    // Clip 7 with the effects a and b gives "7:a,b". A new length or strength leaves it as it is,
    // while adding, removing or reordering effects changes it.
    const QString signature = QString::number(clip.id) + QLatin1Char(':') + ids.join(QLatin1Char(','));
    QLayout *layout = rows.container->layout();
    if (signature != rows.signature) {
        rows.signature = signature;
        // Later: the refresh may run inside a click on one of these rows.
        while (QLayoutItem *item = layout->takeAt(0)) {
            if (QWidget *w = item->widget()) {
                w->hide();
                // The old row remains a child of the container until it is really deleted. With
                // its name kept, findChild below could return it instead of the new row for the
                // same effect.
                w->setObjectName(QString());
                w->deleteLater();
            }
            // The item only wraps the widget for the layout, and takeAt passed it to the caller;
            // deleting it leaves the widget alone.
            delete item;
        }
        for (const QString &id : ids)
            layout->addWidget(effectRow(panel, id));
    }
    for (const MotionFxUse &u : clip.fx->motionFx) {
        QWidget *row =
            rows.container->findChild<QWidget *>(QStringLiteral("motionFx:") + u.id, Qt::FindDirectChildrenOnly);
        if (!row)
            continue;
        auto *seconds = row->findChild<QDoubleSpinBox *>(QStringLiteral("seconds"));
        auto *strength = row->findChild<QSpinBox *>(QStringLiteral("strength"));
        auto *ease = row->findChild<QComboBox *>(QStringLiteral("ease"));
        // The handlers of these boxes do not ask isFilling(), so the signals are held back here.
        // Otherwise a length of 2.34, which the box rounds to 2.3, would be written back to the
        // clip just by showing it.
        const QSignalBlocker b1(seconds), b2(strength), b3(ease);
        const MotionFx::Entry *entry = MotionFx::find(u.id);
        // A length of zero or less counts as not set: the catalogue's length is shown, or 1.0 for
        // an id the catalogue does not know.
        seconds->setValue(u.seconds > 0 ? u.seconds : entry ? entry->seconds : 1.0);
        strength->setValue(int(std::lround(u.strength)));
        // findData gives -1 for an unknown number, which is raised to 0, the first entry.
        ease->setCurrentIndex(std::max(0, ease->findData(u.ease)));
    }
    rows.container->setVisible(!clip.fx->motionFx.isEmpty());
}

QWidget *motionFxRow(EffectControls &panel)
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("motionFxRow"));
    auto *v = new QVBoxLayout(row);
    v->setContentsMargins(24, 1, 4, 3);
    v->setSpacing(3);
    QComboBox *add = addChooser();
    v->addWidget(add);
    // Shared with the refresh below, so the signature lasts from one refresh to the next after
    // this function has returned.
    auto rows = std::make_shared<MotionFxRows>();
    rows->container = new QWidget;
    rows->container->setObjectName(QStringLiteral("motionFxList"));
    auto *list = new QVBoxLayout(rows->container);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(2);
    rows->container->hide();
    v->addWidget(rows->container);

    QObject::connect(add, qOverload<int>(&QComboBox::activated), &panel,
                     [&panel, add](int index) { addMotionFx(panel, add, index); });
    // Needs a picture clip, as the pointer is used without a test.
    panel.addRefresh([&panel, rows] { updateMotionFx(panel, *rows, *panel.pictureClip()); });
    return row;
}

} // namespace

// Ready movements put on the clip, each with its length, strength and easing.
EffectRowGroup motionFxRowGroup()
{
    return {12, QT_TRANSLATE_NOOP("editor::EffectControls", "Motion effects"), EffectControls::kCommonMask, false,
            [](EffectControls &panel) { panel.addRow(motionFxRow(panel)); }};
}

} // namespace editor
