// The rows of the macros window's steps table: each edits one step in place.
#include "studio/ui/automation/macroswindow.h"

#include "studio/engine/gfx/gfxcatalogue.h"
#include "studio/engine/gfx/gfxsections.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTableWidget>

#include <cmath>

namespace {

// In seconds, the unit of the wait box. The step itself stores milliseconds, so the longest wait
// is kept as 600000.
constexpr int kMaxWaitSeconds = 600;
constexpr int kCategoryWidth = 104;
constexpr int kRowButtonWidth = 28;
constexpr int kTitlesCategory = 2;
// Stands in a step's value where a category number would be, so it must not equal any category in
// kGfxSectionTabOrder.
constexpr double kAllGfx = -1;
constexpr double kFaderDefaultDb = -20;
constexpr double kFaderDefaultSeconds = 2;
constexpr double kFaderMinDb = -60;
constexpr double kFaderMaxDb = 12;

// Indexed by the step's kind number, so the order must follow MacroStepKind, with one label for
// each kind from 0 to kMaxKind. The texts are only marked for translation here; tr() looks them up
// when a row is built.
const char *const kKindLabels[] = {
    QT_TRANSLATE_NOOP("MacrosWindow", "Scene to Preview"), QT_TRANSLATE_NOOP("MacrosWindow", "Scene on air"),
    QT_TRANSLATE_NOOP("MacrosWindow", "Press a key"),      QT_TRANSLATE_NOOP("MacrosWindow", "GFX on air"),
    QT_TRANSLATE_NOOP("MacrosWindow", "GFX off"),          QT_TRANSLATE_NOOP("MacrosWindow", "Fader to a level"),
    QT_TRANSLATE_NOOP("MacrosWindow", "Mute or unmute"),   QT_TRANSLATE_NOOP("MacrosWindow", "Mixer snapshot"),
};

// Puts two editors into one table cell. The layout hands both widgets to the host, so they are
// destroyed with it when the cell is replaced.
QWidget *pair(QWidget *first, QWidget *second, QWidget *parent)
{
    auto *host = new QWidget(parent);
    auto *row = new QHBoxLayout(host);
    row->setSpacing(4);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(first);
    row->addWidget(second, 1);
    return host;
}

// The range is in place before a caller sets the value, so a value outside it is shown at the
// nearest limit. Callers connect valueChanged after that, which keeps filling the box from
// counting as an edit.
QDoubleSpinBox *numberBox(double low, double high, int decimals, double step, QWidget *parent)
{
    auto *box = new QDoubleSpinBox(parent);
    box->setRange(low, high);
    box->setDecimals(decimals);
    box->setSingleStep(step);
    return box;
}

QComboBox *categoryList(QWidget *parent)
{
    auto *list = new QComboBox(parent);
    for (int category : kGfxSectionTabOrder)
        list->addItem(gfxCategoryName(category), category);
    return list;
}

} // namespace

// The pointer leads into the list's own storage and goes stale once steps or macros are added,
// moved or removed. The handlers therefore keep the two positions and ask again each time; nullptr
// means that the step is gone.
MacroStep *MacrosWindow::stepAt(int macro, int step)
{
    if (macro < 0 || macro >= m_macros.size() || step < 0 || step >= m_macros[macro].steps.size())
        return nullptr;
    return &m_macros[macro].steps[step];
}

// Builds the five cells of one step; r is both the table row and the step's position. Handlers
// capture m and r by value, so adding, deleting or moving steps must be followed by fillSteps(),
// which binds them anew. Each editor gets its value before it is connected, so showing a step
// emits no change.
void MacrosWindow::buildStepRow(int r)
{
    const int m = selected();
    MacroStep *s = stepAt(m, r);
    if (!s)
        return;
    const int count = int(m_macros[m].steps.size());
    QWidget *table = m_steps->viewport();

    QDoubleSpinBox *wait = numberBox(0, kMaxWaitSeconds, 1, 0.5, table);
    wait->setSuffix(tr(" s"));
    // Shown with one decimal: 1500 ms reads 1.5. A stored 1250 ms is rounded on screen only, and
    // the step keeps 1250 until the box is edited.
    wait->setValue(s->waitMs / 1000.0);
    connect(wait, &QDoubleSpinBox::valueChanged, this, [this, m, r](double seconds) {
        if (MacroStep *step = stepAt(m, r)) {
            // Rounded rather than cut off, because a decimal such as 0.3 has no exact binary form
            // and could otherwise lose a millisecond.
            step->waitMs = int(std::lround(seconds * 1000));
            stepChanged(r);
        }
    });
    m_steps->setCellWidget(r, 0, wait);

    auto *kind = new QComboBox(table);
    for (int k = 0; k <= MacroStep::kMaxKind; ++k)
        kind->addItem(tr(kKindLabels[k]), k);
    kind->setCurrentIndex(kind->findData(s->kind));
    connect(kind, &QComboBox::currentIndexChanged, this,
            [this, kind, r](int) { setStepKind(r, kind->currentData().toInt()); });
    m_steps->setCellWidget(r, 1, kind);

    // Either may stay null for a kind that has nothing to set in that column.
    QWidget *what = nullptr;
    QWidget *level = nullptr;
    switch (MacroStepKind(s->kind)) {
    case MacroStepKind::SceneToPreview:
    case MacroStepKind::SceneOnAir:
        what = choiceCombo(m_choices.scenes, r);
        break;
    case MacroStepKind::PressKey:
        what = choiceCombo(m_choices.keys, r);
        break;
    case MacroStepKind::GfxOnAir: {
        QComboBox *categories = categoryList(table);
        categories->setFixedWidth(kCategoryWidth);
        auto *templates = new QComboBox(table);
        templates->setToolTip(tr("The graphic goes on air with the words and colours saved for it in the GFX window"));
        const int type = int(s->value);
        // The step stores only the template's type; its category is worked out from that. A type
        // whose section is not in the list opens on the first category.
        const int at = categories->findData(gfxSectionOf(type));
        categories->setCurrentIndex(at >= 0 ? at : 0);
        fillGfxTemplates(templates, categories->currentData().toInt(), type);
        connect(categories, &QComboBox::currentIndexChanged, this, [this, categories, templates, m, r](int) {
            // With -1 as the type wanted, the first template of the new category is normally
            // chosen. The refill is silent, so the templates' own handler does not run and the new
            // type has to be stored here.
            fillGfxTemplates(templates, categories->currentData().toInt(), -1);
            if (MacroStep *step = stepAt(m, r)) {
                step->value = templates->currentData().toInt();
                stepChanged(r);
            }
        });
        connect(templates, &QComboBox::currentIndexChanged, this, [this, templates, m, r](int) {
            if (MacroStep *step = stepAt(m, r)) {
                step->value = templates->currentData().toInt();
                stepChanged(r);
            }
        });
        what = pair(categories, templates, table);
        break;
    }
    case MacroStepKind::GfxOff: {
        auto *list = new QComboBox(table);
        // Held as an int, like the categories below it, so that findData(int(s->value)) can match
        // it.
        list->addItem(tr("All GFX"), int(kAllGfx));
        for (int category : kGfxSectionTabOrder)
            list->addItem(gfxCategoryName(category), category);
        const int at = list->findData(int(s->value));
        list->setCurrentIndex(at >= 0 ? at : 0);
        connect(list, &QComboBox::currentIndexChanged, this, [this, list, m, r](int) {
            if (MacroStep *step = stepAt(m, r)) {
                step->value = list->currentData().toInt();
                stepChanged(r);
            }
        });
        what = list;
        break;
    }
    // A fader step uses three fields: text for the channel, value for the level in dB and seconds
    // for the length of the move.
    case MacroStepKind::Fader: {
        what = choiceCombo(m_choices.channels, r);
        QDoubleSpinBox *db = numberBox(kFaderMinDb, kFaderMaxDb, 0, 1, table);
        db->setSuffix(QStringLiteral(" dB"));
        db->setValue(s->value);
        QDoubleSpinBox *time = numberBox(0, MacroStep::kMaxSeconds, 1, 0.5, table);
        time->setPrefix(tr("in "));
        time->setSuffix(tr(" s"));
        time->setToolTip(tr("How long the fader takes to get there; 0 is at once"));
        time->setValue(s->seconds);
        connect(db, &QDoubleSpinBox::valueChanged, this, [this, m, r](double value) {
            if (MacroStep *step = stepAt(m, r)) {
                step->value = value;
                stepChanged(r);
            }
        });
        connect(time, &QDoubleSpinBox::valueChanged, this, [this, m, r](double seconds) {
            if (MacroStep *step = stepAt(m, r)) {
                step->seconds = seconds;
                stepChanged(r);
            }
        });
        level = pair(db, time, table);
        break;
    }
    case MacroStepKind::Mute: {
        what = choiceCombo(m_choices.channels, r);
        auto *mute = new QComboBox(table);
        mute->addItem(tr("Mute"), 1);
        mute->addItem(tr("Unmute"), 0);
        // Index 0 is Mute and index 1 Unmute, while the stored values are the reverse: 1 mutes and
        // 0 unmutes.
        mute->setCurrentIndex(s->value > 0 ? 0 : 1);
        connect(mute, &QComboBox::currentIndexChanged, this, [this, mute, m, r](int) {
            if (MacroStep *step = stepAt(m, r)) {
                step->value = mute->currentData().toInt();
                stepChanged(r);
            }
        });
        level = mute;
        break;
    }
    case MacroStepKind::Snapshot:
        what = choiceCombo(m_choices.snapshots, r);
        break;
    }
    // An empty widget is set even when there is nothing to edit. It replaces what the cell held
    // before, for example the dB and time boxes after a Fader step becomes a Snapshot step.
    m_steps->setCellWidget(r, 2, what ? what : new QWidget(table));
    m_steps->setCellWidget(r, 3, level ? level : new QWidget(table));

    auto *buttons = new QWidget(table);
    auto *row = new QHBoxLayout(buttons);
    row->setSpacing(2);
    row->setContentsMargins(0, 0, 0, 0);
    // The target is the position to move to, and a negative one deletes the step. On row 0 the
    // Earlier button's target is -1 too, so it has to stay disabled there.
    const auto rowButton = [this, buttons, row, m, r](const QString &text, const QString &tip, int target,
                                                      bool enabled) {
        auto *b = new QPushButton(text, buttons);
        b->setFixedWidth(kRowButtonWidth);
        b->setAutoDefault(false);
        b->setToolTip(tip);
        b->setEnabled(enabled);
        // The move destroys the row whose button was pressed, so it waits for the click to end.
        connect(b, &QPushButton::clicked, this, [this, m, r, target] {
            QMetaObject::invokeMethod(
                this, [this, m, r, target] { moveStep(m, r, target); }, Qt::QueuedConnection);
        });
        row->addWidget(b);
    };
    rowButton(QStringLiteral("\u2191"), tr("Earlier"), r - 1, r > 0);
    // With three steps, row 2 gives 3 < 3, so the last step cannot go later.
    rowButton(QStringLiteral("\u2193"), tr("Later"), r + 1, r + 1 < count);
    rowButton(QStringLiteral("\u00d7"), tr("Delete this step"), -1, true);
    m_steps->setCellWidget(r, 4, buttons);
}

// Text, value and seconds mean something else for each kind, so the old ones are dropped and the
// new kind starts from its own defaults. Without this a fader's -20 dB would be read as a
// graphic's type.
void MacrosWindow::setStepKind(int r, int kind)
{
    const int m = selected();
    MacroStep *s = stepAt(m, r);
    if (!s)
        return;
    s->kind = std::clamp(kind, 0, MacroStep::kMaxKind);
    s->text.clear();
    s->value = 0;
    s->seconds = 0;
    switch (MacroStepKind(s->kind)) {
    case MacroStepKind::GfxOnAir:
        // The first type of that section, or 0 if the section has none.
        s->value = gfxTypesOfSection(kTitlesCategory).value(0, 0);
        break;
    case MacroStepKind::GfxOff:
        s->value = kAllGfx;
        break;
    case MacroStepKind::Fader:
        s->value = kFaderDefaultDb;
        s->seconds = kFaderDefaultSeconds;
        break;
    case MacroStepKind::Mute:
        s->value = 1;
        break;
    default:
        break;
    }
    // The kind list that asked is one of the row's widgets.
    QMetaObject::invokeMethod(
        this,
        [this, m, r] {
            // This runs from the event loop, when another macro may be selected or the step
            // deleted; the row is then left alone.
            if (selected() == m && stepAt(m, r))
                buildStepRow(r);
        },
        Qt::QueuedConnection);
    stepChanged(r);
}

// Fills a list from (id, label) pairs and selects the id in the step's text. An id that is no
// longer offered is kept as a "not found" entry, so merely showing the macro does not change it.
// An empty text takes the first choice.
QComboBox *MacrosWindow::choiceCombo(const QList<QPair<QString, QString>> &choices, int r)
{
    const int m = selected();
    auto *list = new QComboBox(m_steps->viewport());
    MacroStep *s = stepAt(m, r);
    const QString target = s ? s->text : QString();
    for (const auto &[id, label] : choices)
        list->addItem(label, id);
    const int at = list->findData(target);
    if (at >= 0) {
        list->setCurrentIndex(at);
    } else if (!target.isEmpty()) {
        list->insertItem(0, tr("%1 (not found)").arg(target), target);
        list->setCurrentIndex(0);
    } else if (list->count() > 0) {
        list->setCurrentIndex(0);
        if (s)
            s->text = list->currentData().toString(); // stored with the next change
    } else {
        // This entry carries no id, which the handler below checks for, so it never ends up in a
        // step.
        list->addItem(tr("Nothing to choose yet"));
    }
    connect(list, &QComboBox::currentIndexChanged, this, [this, list, m, r](int) {
        const QVariant id = list->currentData();
        MacroStep *step = stepAt(m, r);
        if (!id.isValid() || !step)
            return;
        step->text = id.toString();
        stepChanged(r);
    });
    return list;
}

// Signals are blocked because clearing and refilling would move the current index and store
// passing values in the step. A type not found in the category selects the first entry.
void MacrosWindow::fillGfxTemplates(QComboBox *list, int category, int type)
{
    const QSignalBlocker quiet(list);
    list->clear();
    for (int t : gfxTypesOfSection(category))
        list->addItem(gfxTemplateName(t), t);
    const int at = list->findData(type);
    list->setCurrentIndex(at >= 0 ? at : 0);
}

// Arrives through the event loop, so the step is looked up again first. With steps A, B, C, moving
// 2 to 1 gives A, C, B. All rows are then rebuilt, since the handlers of the shifted ones hold old
// positions.
void MacrosWindow::moveStep(int m, int r, int t)
{
    if (!stepAt(m, r))
        return;
    QList<MacroStep> &steps = m_macros[m].steps;
    if (t < 0)
        steps.removeAt(r);
    else if (t < steps.size() && t != r)
        steps.move(r, t);
    fillSteps();
    emit changed();
}
