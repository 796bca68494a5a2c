// The MIDI and buttons page, the action catalogue and the binding logic.
#include "studio/ui/control/controlwindow.h"

#include "common/look.h"
#include "studio/app/database.h"
#include "studio/model/studiocommands.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTime>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A control that is neither a note nor bound to a continuous action fires when its value climbs
// past this mark: 63 then 64 fires, 64 then 100 does not, and it must drop below 64 before it can
// fire again.
constexpr int kFireThreshold = 64;
constexpr int kSceneActions = 9;
constexpr int kPtzPositions = 8;
constexpr int kMacros = 12;
constexpr int kActivityLines = 60;
constexpr int kRowHeight = 34;
const QString kLightsKey = QStringLiteral("control/midiLights");
const QLatin1String kPtzPositionPrefix("ptz.position.");

// A free function, because controlActions() is no member of the window; it puts its labels in the
// same translation context as the window's own strings.
QString tr(const char *text)
{
    return QCoreApplication::translate("ControlWindow", text);
}

} // namespace

// The id is what bindings are keyed by and what actionTriggered carries, so renaming one cuts a
// stored binding loose. The last value of each entry tells handleControl() whether to pass on
// every value or to fire once for each press.
QList<ControlAction> controlActions()
{
    QList<ControlAction> actions;
    // A hardware key never ends the studio: one stray press would end the show.
    for (const StudioCommand &c : studioCommands())
        if (qstrcmp(c.id, "settings") != 0 && qstrcmp(c.id, "quit") != 0)
            actions.append({QString::fromLatin1(c.id), QCoreApplication::translate("StudioCommand", c.label), false});
    actions.append({QStringLiteral("tbar"), tr("T-bar"), true});
    actions.append({QStringLiteral("fader.master"), tr("Master fader"), true});
    actions.append({QStringLiteral("fader.microphone"), tr("Microphone fader"), true});
    actions.append({QStringLiteral("vcam.zoom"), tr("Virtual camera zoom"), true});
    // Scene ids count from 1 while m_programIndex and m_previewIndex count from 0, so
    // "scene.preview.1" belongs to index 0.
    for (int n = 1; n <= kSceneActions; ++n)
        actions.append({QStringLiteral("scene.preview.%1").arg(n), tr("Scene %1 to Preview").arg(n), false});
    for (int n = 1; n <= kSceneActions; ++n)
        actions.append({QStringLiteral("scene.program.%1").arg(n), tr("Scene %1 on air").arg(n), false});
    // These ids are carried out inside the window by m_ptz and are not emitted; handleControl()
    // and handleCommand() both read the number after the prefix.
    for (int n = 1; n <= kPtzPositions; ++n)
        actions.append({QStringLiteral("ptz.position.%1").arg(n), tr("Camera position %1").arg(n), false});
    for (int n = 1; n <= kMacros; ++n)
        actions.append({QStringLiteral("macro.%1").arg(n), tr("Macro %1").arg(n), false});
    return actions;
}

QWidget *ControlWindow::buildMidiPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(20, 14, 20, 14);

    auto *top = new QHBoxLayout;
    m_w.midiDevices = new QLabel;
    m_w.midiDevices->setWordWrap(true);
    auto *find = new QPushButton(tr("Find devices"));
    find->setFixedSize(150, 34);
    top->addWidget(m_w.midiDevices, 1);
    top->addWidget(find);
    layout->addLayout(top);
    connect(find, &QPushButton::clicked, this, &ControlWindow::findDevices);

    auto *lightsRow = new QHBoxLayout;
    m_w.lights = new QComboBox;
    m_w.lights->addItem(tr("Do not light the buttons"), 0);
    m_w.lights->addItem(tr("Light the buttons: one colour (X-Touch, Korg, most controllers)"), 1);
    m_w.lights->addItem(tr("Light the buttons: Akai APC mini, APC40 (red and green)"), 2);
    m_w.lights->addItem(tr("Light the buttons: Novation Launchpad (red and green)"), 3);
    // The mode is found by its item data, not by its row. A stored value that matches no entry
    // gives -1 from findData(), which std::max turns into row 0, no lights.
    const int storedMode = m_database ? m_database->setting(kLightsKey, 0).toInt() : 0;
    m_w.lights->setCurrentIndex(std::max(0, m_w.lights->findData(storedMode)));
    lightsRow->addWidget(m_w.lights);
    lightsRow->addStretch();
    layout->addLayout(lightsRow);
    connect(m_w.lights, &QComboBox::activated, this, [this] {
        if (m_database)
            m_database->setSetting(kLightsKey, m_w.lights->currentData().toInt());
        // The remembered lights belong to the mode just left, so they are forgotten before the
        // forced refresh works out the new ones.
        m_padLights.clear();
        midiNoteForScene(true);
    });

    m_w.lastEvent = new QLabel(tr("Press Learn, then move or press the control on your device."));
    m_w.lastEvent->setStyleSheet(QStringLiteral("color: %1;").arg(LookColors::muted.name()));
    layout->addWidget(m_w.lastEvent);

    // Table rows match m_actions index for index, and actionRow() is used directly as a table row.
    // Sorting the table or inserting rows would make bindings show beside the wrong action.
    auto *table = new QTableWidget(int(m_actions.size()), 4);
    // Set before the rows are filled: showBinding() returns at once while this pointer is null,
    // and the control column would stay blank.
    m_w.actionTable = table;
    table->setHorizontalHeaderLabels({tr("Action"), tr("Control"), QString(), QString()});
    table->verticalHeader()->hide();
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->verticalHeader()->setDefaultSectionSize(kRowHeight);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    table->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Fixed);
    table->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Fixed);
    table->setColumnWidth(2, 100);
    table->setColumnWidth(3, 80);
    for (int row = 0; row < m_actions.size(); ++row) {
        const QString id = m_actions[row].id;
        table->setItem(row, 0, new QTableWidgetItem(m_actions[row].label));
        // The empty item must exist, since showBinding() writes to it without a null check.
        table->setItem(row, 1, new QTableWidgetItem);
        auto *learn = new QPushButton(tr("Learn"));
        auto *clear = new QPushButton(tr("Clear"));
        table->setCellWidget(row, 2, learn);
        table->setCellWidget(row, 3, clear);
        connect(learn, &QPushButton::clicked, this, [this, id] { startLearning(id); });
        connect(clear, &QPushButton::clicked, this, [this, id] { clearBinding(id); });
        // Comes last in the loop because it fills the item of column 1 and sets the state of the
        // Clear button in column 3.
        showBinding(id);
    }
    layout->addWidget(table, 1);
    return page;
}

int ControlWindow::actionRow(const QString &action) const
{
    for (int i = 0; i < m_actions.size(); ++i)
        if (m_actions[i].id == action)
            return i;
    return -1;
}

// Redraws one row from m_learning and m_bindings as they stand, so callers change those first and
// call this afterwards. An id without a row is ignored.
void ControlWindow::showBinding(const QString &action)
{
    const int row = actionRow(action);
    if (row < 0 || !m_w.actionTable)
        return;
    m_w.actionTable->item(row, 1)->setText(action == m_learning ? tr("Waiting for the control...")
                                                                : m_bindings.value(action));
    if (auto *clear = qobject_cast<QPushButton *>(m_w.actionTable->cellWidget(row, 3))) {
        const bool bound = m_bindings.contains(action);
        clear->setEnabled(bound);
        clear->setToolTip(bound ? QString() : tr("No control is bound to this action"));
    }
}

void ControlWindow::clearBinding(const QString &action)
{
    m_bindings.remove(action);
    showBinding(action);
    saveMidi();
}

// One action waits at a time. Pressing Learn on a second row moves the wait there, and as
// m_learning has already changed, the first row goes back to showing its binding.
void ControlWindow::startLearning(const QString &action)
{
    const QString before = m_learning;
    m_learning = action;
    if (!before.isEmpty())
        showBinding(before);
    showBinding(action);
    // The row may be scrolled far from the line the next control's event is told in.
    const int row = actionRow(action);
    if (row >= 0)
        m_w.lastEvent->setText(
            tr("Waiting for the control of \"%1\": move or press it on your device.").arg(m_actions[row].label));
}

void ControlWindow::findDevices()
{
    m_midiIn.openAll();
    m_midiOut.openAll();
    // The ports have just been opened again, so what was last sent no longer counts; the forced
    // call works the lights out from an empty record.
    m_padLights.clear();
    midiNoteForScene(true);
    if (m_hid.enabled())
        m_hid.setEnabled(true);
    updateMidiStatus();
    m_w.midiDevices->setText(lookedAgain(m_w.midiDevices->text()));
}

// Takes an event from any kind of control, named by an id such as "tsl:program:2". While an action
// is being learned the event becomes its binding; otherwise the binding is looked up and its
// action carried out.
void ControlWindow::handleControl(const QString &id, int value)
{
    m_w.lastEvent->setText(tr("Last: %1 = %2").arg(id).arg(value));
    if (!m_learning.isEmpty()) {
        const QString action = m_learning;
        // Cleared before the rows are redrawn, or showBinding() would still write the waiting text
        // in the row just learned.
        m_learning.clear();
        // A control drives one action at most: any action already holding this id loses it before
        // the new one gets it. erase() returns the next iterator, so the loop steps forward only
        // when nothing was removed.
        for (auto it = m_bindings.begin(); it != m_bindings.end();) {
            if (it.value() == id) {
                const QString old = it.key();
                it = m_bindings.erase(it);
                showBinding(old);
            } else {
                ++it;
            }
        }
        m_bindings.insert(action, id);
        showBinding(action);
        saveMidi();
        midiNoteForScene(false);
        // The event that teaches a binding does not also fire the action.
        return;
    }
    QString action;
    // The map is keyed by action, so the control is searched for among the values. Learning keeps
    // an id from appearing twice, so the first hit is enough.
    for (auto it = m_bindings.cbegin(); it != m_bindings.cend(); ++it) {
        if (it.value() == id) {
            action = it.key();
            break;
        }
    }
    if (action.isEmpty())
        return;
    // A control not heard before counts as 0, so a first value of 127 fires. The new value is
    // stored before the test below can return, as releases must be remembered too: 127, 0, 127
    // fires twice.
    const int previous = m_lastValues.value(id, 0);
    m_lastValues.insert(id, value);
    const int row = actionRow(action);
    const bool continuous = row >= 0 && m_actions[row].continuous;
    // Notes skip the threshold, so a soft press of value 20 still fires. An action missing from
    // m_actions is treated as not continuous.
    if (!continuous && !id.startsWith(QLatin1String("note:"))
        && !(previous < kFireThreshold && value >= kFireThreshold))
        return;
    if (action.startsWith(kPtzPositionPrefix)) {
        m_ptz.recallPosition(action.mid(kPtzPositionPrefix.size()).toInt());
        return;
    }
    emit actionTriggered(action, value);
}

// Text that names an action runs it directly, with no binding needed. Other text becomes a control
// id that can be learned and bound. A value of -1 stands for a command that came without one.
void ControlWindow::handleCommand(const QString &kind, const QString &text, int value)
{
    QString line = text.trimmed();
    if (kind == QLatin1String("text")) {
        // "tbar 90" becomes the name "tbar" with value 90, and "tbar 300" is held to 127. Text of
        // any other shape, such as "next scene", stays whole and keeps the value passed in.
        const QStringList parts = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        bool number = false;
        const int given = parts.size() == 2 ? parts[1].toInt(&number) : 0;
        if (number) {
            line = parts[0];
            value = std::clamp(given, 0, 127);
        }
    }
    QString name = line.toLower();
    // Slashed addresses and dotted ids meet in one form: "/jorv/scene/program/3" loses its leading
    // slash, becomes "jorv.scene.program.3" and ends as "scene.program.3".
    while (name.startsWith(QLatin1Char('/')))
        name.remove(0, 1);
    name.replace(QLatin1Char('/'), QLatin1Char('.'));
    if (name.startsWith(QLatin1String("jorv.")))
        name.remove(0, 5);
    const auto entry = std::find_if(m_actions.cbegin(), m_actions.cend(),
                                    [&name](const ControlAction &a) { return a.id.toLower() == name; });
    // While learning, even a text that names an action goes on to handleControl(), so it can be
    // bound to a different one.
    if (entry != m_actions.cend() && m_learning.isEmpty()) {
        if (entry->continuous) {
            // A continuous action has no position to move to without a value, so -1 does nothing
            // here. For the others -1 fires like any value but 0, which is taken as a release.
            if (value >= 0)
                emit actionTriggered(entry->id, value);
        } else if (value != 0) {
            if (entry->id.startsWith(kPtzPositionPrefix))
                m_ptz.recallPosition(entry->id.mid(kPtzPositionPrefix.size()).toInt());
            else
                emit actionTriggered(entry->id, 127);
        }
        return;
    }
    const QString control = kind + QLatin1Char(':') + line;
    if (value == -1) {
        // A bare command is played as a press and a release. Without the closing 0 the last value
        // would stay at 127, and the same command sent again would not cross the threshold.
        handleControl(control, 127);
        handleControl(control, 0);
    } else {
        handleControl(control, value);
    }
}

// With the follow box ticked, a program tally that turns on puts the scene of that number on air.
// Other tallies go to handleControl() and can be learned like a button.
void ControlWindow::followTsl(const QString &id, int value)
{
    static const QLatin1String program("tsl:program:");
    if (id.startsWith(program) && value > 0 && m_w.tslFollow && m_w.tslFollow->isChecked()) {
        // The third part of "tsl:program:4" is 4. A part that is not a number gives 0 and fails
        // the range test.
        const int n = id.section(QLatin1Char(':'), 2, 2).toInt();
        if (n >= 1 && n <= kSceneActions && n != m_programIndex + 1)
            emit actionTriggered(QStringLiteral("scene.program.%1").arg(n), 127);
        return;
    }
    handleControl(id, value);
}

void ControlWindow::followSwitcher(int input, bool toProgram, int mode)
{
    // Mode 1 is not followed, and neither is an input without a scene action, that is outside 1 to
    // 9. An input already in place is skipped below: with m_programIndex at 2, input 3 sends
    // nothing.
    if (mode == 1 || input < 1 || input > kSceneActions)
        return;
    if (toProgram && input != m_programIndex + 1)
        emit actionTriggered(QStringLiteral("scene.program.%1").arg(input), 127);
    else if (!toProgram && input != m_previewIndex + 1)
        emit actionTriggered(QStringLiteral("scene.preview.%1").arg(input), 127);
}

// midiPadLights() works out what to light from the bindings and the scenes on air and in preview,
// with m_padLights as its record between calls. Before the page is built there is no list, and
// mode 0 is used.
void ControlWindow::midiNoteForScene(bool force)
{
    const int mode = m_w.lights ? m_w.lights->currentData().toInt() : 0;
    for (const MidiPadLight &light :
         midiPadLights(m_bindings, mode, m_programIndex, m_previewIndex, &m_padLights, force))
        m_midiOut.send(light.status, light.number, light.value);
}

void ControlWindow::addActivity(const QString &text)
{
    if (!m_w.activity)
        return;
    m_w.activity->insertItem(0, QTime::currentTime().toString(QStringLiteral("HH:mm:ss  ")) + text);
    // takeItem() hands the row over to the caller, so it has to be deleted here. The newest line
    // is at the top, so the oldest go first.
    while (m_w.activity->count() > kActivityLines)
        delete m_w.activity->takeItem(m_w.activity->count() - 1);
}
