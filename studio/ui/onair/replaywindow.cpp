/*
 * Runs the replay desk: it shows kept frames, lets the operator mark moments and choose a part,
 * and hands clips to the engine. Times are milliseconds on the stores' own scale, and -1 in
 * m_inTime, m_outTime or m_cueTime means unset. Buttons, shortcuts, timeline callbacks and command
 * words end in the same methods; these change that state and call showChoice, which copies it to
 * the timeline and the keys. A timer calls refresh, which drops what the program store no longer
 * holds and moves old highlights to files when memory runs short. A second timer drives the
 * preview, which stays in this window.
 */
#include "studio/ui/onair/replaywindow.h"
#include "common/unittexts.h"

#include "common/look.h"
#include "common/toolwindow.h"
#include "studio/app/database.h"
#include "studio/engine/liveengine.h"
#include "studio/model/studioclock.h"
#include "studio/sources/sourceids.h"
#include "studio/ui/onair/replaymonitor.h"
#include "studio/ui/onair/replaytimeline.h"
#include "studio/ui/onair/telestratorwindow.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QSlider>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTimer>
#include <QToolButton>
#include <QUuid>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// These must match the number of items buildLookPanel puts in its two lists: stored and commanded
// positions are clamped against them.
constexpr int kTransitions = 3;
constexpr int kCorners = 4;
const QColor kDefaultTag(198, 40, 40);
const QColor kPreviewColour(0x14, 0xc8, 0x5a);

QLabel *sectionLabel(const QString &text)
{
    auto *label = new QLabel(text);
    label->setFont(uiFont(10, 600, 1.4));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(LookColors::muted.name()));
    return label;
}

// The value doubles as the button's id in the group, so idClicked hands the percentage or the
// seconds straight to its handler. A stored value that is not among the presets, such as a speed
// of 60, leaves the row without a checked button.
QHBoxLayout *presetRow(QButtonGroup *group, const QList<int> &values, const QString &suffix, int stored)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(3);
    for (const int value : values) {
        auto *button = new QToolButton;
        button->setCheckable(true);
        button->setText(QStringLiteral("%1%2").arg(value).arg(suffix));
        button->setFixedHeight(28);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        button->setChecked(value == stored);
        group->addButton(button, value);
        row->addWidget(button);
    }
    return row;
}

QPushButton *actionButton(const QString &text, const QString &tip)
{
    auto *button = new QPushButton(text);
    button->setFixedHeight(30);
    // In a dialog a push button is auto-default unless told otherwise, and Enter would then press
    // it. Return is a shortcut for playChoice here, so the buttons must not claim it.
    button->setAutoDefault(false);
    button->setDefault(false);
    if (!tip.isEmpty())
        button->setToolTip(tip);
    return button;
}

// Reads an integer prefix the way the command words want it: 0 when not a number.
qint64 number(const QString &text)
{
    bool ok = false;
    // The whole trimmed text has to be a number: " -2500 " gives -2500, while "12a" fails and
    // gives 0.
    const qint64 v = text.trimmed().toLongLong(&ok);
    return ok ? v : 0;
}

} // namespace

ReplayWindow::ReplayWindow(Database *database, LiveEngine *engine, QWidget *parent)
    : QDialog(parent),
      m_settings(database),
      m_database(database),
      m_engine(engine),
      m_budget(engine ? engine->replay().sharedBudget() : nullptr),
      m_clock(StudioClock::system())
{
    setObjectName(QStringLiteral("replaywindow"));
    setWindowTitle(tr("Replay"));
    resize(1180, 760);
    m_spillFolder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/replay");

    // Without a settings store the fallback stands in, so the window opens with its defaults.
    const auto setting = [this](const QString &key, const QVariant &fallback) {
        return m_settings ? m_settings->setting(key, fallback) : fallback;
    };
    // The angles are stored as a JSON array of strings. Text that does not parse gives an empty
    // array, and a missing or non-string entry gives an empty source, which means that angle is
    // not set.
    const QJsonArray stored =
        QJsonDocument::fromJson(setting(QStringLiteral("replay/angles"), {}).toByteArray()).array();
    bool clear = false;
    for (int i = 0; i < 4; ++i) {
        m_angleSources[i] = i < stored.size() && stored[i].isString() ? stored[i].toString() : QString();
        // An id that differs from its public form marks the stored list for rewriting. storeAngles
        // can run this early because it reads just m_angleSources and the settings; saveAngles
        // also refills the source lists, which do not exist yet.
        clear = clear || publicCaptureId(m_angleSources[i]) != m_angleSources[i];
    }
    // An older studio stored a camera's full address, key and passphrase included.
    if (clear)
        storeAngles();

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(10, 10, 10, 10);
    outer->setSpacing(6);

    // Monitor row.
    auto *monitorRow = new QHBoxLayout;
    m_monitor = new ReplayMonitor;
    monitorRow->addWidget(m_monitor, 1);
    auto *side = new QWidget;
    side->setFixedWidth(430);
    auto *column = new QVBoxLayout(side);
    column->setSpacing(4);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(sectionLabel(tr("ANGLE")));
    auto *grid = new QGridLayout;
    grid->setSpacing(3);
    m_angleButtons = new QButtonGroup(this);
    m_angleButtons->setExclusive(true);
    // Button ids are the angle numbers: 0 is the program, 1 to 4 are the cameras, whose sources
    // sit at index id - 1 in m_angleSources and m_angleLists.
    for (int i = 0; i <= 4; ++i) {
        auto *button = new QToolButton;
        button->setCheckable(true);
        button->setText(i == 0 ? tr("PGM") : tr("CAM %1").arg(i));
        button->setObjectName(QStringLiteral("angle:%1").arg(i));
        button->setFixedHeight(30);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        button->setStyleSheet(
            QStringLiteral("QToolButton:checked { background: %1; border-color: %1; color: %2; font-weight: bold; }")
                .arg(LookColors::brass.name(), LookColors::ink.name()));
        m_angleButtons->addButton(button, i);
        grid->addWidget(button, 0, i);
    }
    m_angleButtons->button(0)->setChecked(true);
    auto *programLabel = new QLabel(tr("Program"));
    programLabel->setAlignment(Qt::AlignCenter);
    programLabel->setStyleSheet(QStringLiteral("color: %1;").arg(LookColors::muted.name()));
    grid->addWidget(programLabel, 1, 0);
    for (int i = 1; i <= 4; ++i) {
        auto *list = new QComboBox;
        list->setObjectName(QStringLiteral("angleSource:%1").arg(i));
        list->setToolTip(tr("The camera or source kept as angle %1").arg(i));
        list->setMinimumContentsLength(4);
        list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        // activated comes from the user's own choice and not from code that sets the index.
        // showAngles clears and refills these lists on each save, and a signal that also fired
        // then would call setAngleSource from inside its own refresh.
        connect(list, &QComboBox::activated, this,
                [this, i, list](int index) { setAngleSource(i, list->itemData(index).toString()); });
        m_angleLists.append(list);
        grid->addWidget(list, 1, i);
    }
    column->addLayout(grid);
    column->addSpacing(4);
    column->addWidget(sectionLabel(tr("SPEED")));
    // The same limits as the slider and setSpeed, so a stored value outside 5 to 100 cannot put
    // them at odds.
    const int speed = std::clamp(setting(QStringLiteral("replay/speed"), 50).toInt(), 5, 100);
    m_speedButtons = new QButtonGroup(this);
    column->addLayout(presetRow(m_speedButtons, {100, 75, 50, 25, 10, 5}, QStringLiteral("%"), speed));
    auto *sliderRow = new QHBoxLayout;
    m_speedSlider = new QSlider(Qt::Horizontal);
    m_speedSlider->setRange(5, 100);
    m_speedSlider->setValue(speed);
    m_speedLabel = new QLabel;
    m_speedLabel->setFixedWidth(64);
    m_speedLabel->setFont(uiFont(12, 700));
    sliderRow->addWidget(m_speedSlider, 1);
    sliderRow->addWidget(m_speedLabel);
    column->addLayout(sliderRow);
    column->addSpacing(4);
    column->addWidget(sectionLabel(tr("LENGTH")));
    m_lengthButtons = new QButtonGroup(this);
    column->addLayout(
        presetRow(m_lengthButtons, {5, 10, 15, 30}, tr(" s"), setting(QStringLiteral("replay/length"), 10).toInt()));
    column->addWidget(sectionLabel(tr("KEEP")));
    auto *keepRow = new QHBoxLayout;
    m_keepBox = new QCheckBox(tr("Keep the last seconds"));
    m_keepBox->setChecked(setting(QStringLiteral("replay/enabled"), true).toBool());
    m_secondsBox = new QSpinBox;
    m_secondsBox->setRange(10, 300);
    m_secondsBox->setSingleStep(10);
    m_secondsBox->setSuffix(tr(" s"));
    m_secondsBox->setValue(setting(QStringLiteral("replay/seconds"), 60).toInt());
    m_smoothBox = new QCheckBox(tr("Smooth"));
    m_smoothBox->setToolTip(tr("Program is drawn and kept at 50 or 60 frames a second, so replays and slow motion move "
                               "smoothly. The broadcast itself keeps its own frame rate. Uses more of the computer."));
    m_smoothBox->setChecked(setting(QStringLiteral("replay/smooth"), true).toBool());
    keepRow->addWidget(m_keepBox);
    keepRow->addWidget(m_secondsBox);
    keepRow->addWidget(m_smoothBox);
    column->addLayout(keepRow);
    m_keepLabel = new QLabel;
    m_keepLabel->setObjectName(QStringLiteral("keepLabel"));
    m_keepLabel->setStyleSheet(QStringLiteral("color: %1;").arg(LookColors::muted.name()));
    column->addWidget(m_keepLabel);
    column->addStretch(1);
    m_onAirButton = new QPushButton;
    m_onAirButton->setFixedHeight(48);
    m_onAirButton->setAutoDefault(false);
    m_onAirButton->setStyleSheet(
        QStringLiteral("background-color: %1; color: white; font-weight: bold; font-size: 15px;")
            .arg(LookColors::red.name()));
    column->addWidget(m_onAirButton);
    auto *choiceRow = new QHBoxLayout;
    auto *choiceOnAir = new QPushButton(tr("On air: IN to OUT"));
    choiceOnAir->setFixedHeight(36);
    choiceOnAir->setAutoDefault(false);
    choiceOnAir->setToolTip(tr("Shows the chosen part on air (Enter)"));
    choiceOnAir->setStyleSheet(
        QStringLiteral("border: 2px solid %1; color: %1; font-weight: bold;").arg(LookColors::red.name()));
    m_previewButton = new QPushButton(tr("Preview"));
    m_previewButton->setFixedHeight(36);
    m_previewButton->setAutoDefault(false);
    m_previewButton->setToolTip(tr("Plays the chosen part here only, not on air (Space)"));
    choiceRow->addWidget(choiceOnAir, 3);
    choiceRow->addWidget(m_previewButton, 2);
    column->addLayout(choiceRow);
    m_liveButton = new QPushButton(tr("Back to live"));
    m_liveButton->setFixedHeight(36);
    m_liveButton->setAutoDefault(false);
    m_liveButton->setEnabled(false);
    column->addWidget(m_liveButton);
    monitorRow->addWidget(side);
    outer->addLayout(monitorRow, 5);

    m_timeline = new ReplayTimeline;
    outer->addWidget(m_timeline);

    auto *actions = new QHBoxLayout;
    actions->setSpacing(4);
    auto *markButton = actionButton(tr("Mark (M)"), tr("Marks this moment"));
    auto *inButton = actionButton(tr("IN (I)"), tr("The chosen part starts here"));
    auto *outButton = actionButton(tr("OUT (O)"), tr("The chosen part ends here"));
    auto *clearButton = actionButton(tr("Clear"), tr("Forget the chosen part"));
    auto *saveButton =
        actionButton(tr("Save as highlight"), tr("Keeps the chosen part, with its angle and speed, in the highlights"));
    m_choiceLabel = new QLabel;
    m_choiceLabel->setStyleSheet(QStringLiteral("color: %1;").arg(LookColors::brass.name()));
    auto *drawButton = actionButton(tr("Draw on the replay"),
                                    tr("Stop on a moment, draw arrows and rings that follow "
                                       "the players, and show it on air"));
    for (QPushButton *b : {markButton, inButton, outButton, clearButton, saveButton})
        actions->addWidget(b);
    actions->addWidget(m_choiceLabel, 1);
    actions->addWidget(drawButton);
    outer->addLayout(actions);

    auto *bottom = new QHBoxLayout;
    auto *markersColumn = new QVBoxLayout;
    markersColumn->addWidget(sectionLabel(tr("MARKERS")));
    m_markers = new QListWidget;
    m_markers->setObjectName(QStringLiteral("markers"));
    m_markers->setToolTip(tr("Click to look at a marked moment, double-click to show it on air"));
    markersColumn->addWidget(m_markers);
    bottom->addLayout(markersColumn, 2);
    auto *highlightsColumn = new QVBoxLayout;
    highlightsColumn->addWidget(sectionLabel(tr("HIGHLIGHTS")));
    m_highlightList = new QListWidget;
    m_highlightList->setObjectName(QStringLiteral("highlights"));
    m_highlightList->setToolTip(tr("Double-click a highlight to show it on air"));
    // A double-click is left out of the edit triggers because it puts the highlight on air; the
    // edit key, or a click on the selected row, opens the name for editing.
    m_highlightList->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    highlightsColumn->addWidget(m_highlightList);
    auto *reelRow = new QHBoxLayout;
    auto *reelButton = new QPushButton(tr("Play all as a reel"));
    reelButton->setAutoDefault(false);
    reelButton->setToolTip(tr("Every highlight on air, one after another, without going back to live between them"));
    reelButton->setStyleSheet(
        QStringLiteral("background-color: %1; color: white; font-weight: bold;").arg(LookColors::red.name()));
    auto *highlightOnAir = new QPushButton(tr("On air"));
    highlightOnAir->setAutoDefault(false);
    auto *removeButton = new QPushButton(tr("Remove"));
    removeButton->setAutoDefault(false);
    reelRow->addWidget(reelButton, 2);
    reelRow->addWidget(highlightOnAir, 1);
    reelRow->addWidget(removeButton, 1);
    highlightsColumn->addLayout(reelRow);
    bottom->addLayout(highlightsColumn, 3);
    bottom->addWidget(buildLookPanel());
    outer->addLayout(bottom, 3);

    // Wiring.
    connect(m_angleButtons, &QButtonGroup::idClicked, this, &ReplayWindow::chooseAngle);
    connect(m_speedButtons, &QButtonGroup::idClicked, this, &ReplayWindow::setSpeed);
    // The preset buttons and the slider share setSpeed. Moving a preset sets the slider, whose
    // change signal calls setSpeed a second time to do the rest of the work.
    connect(m_speedSlider, &QSlider::valueChanged, this, &ReplayWindow::setSpeed);
    connect(m_lengthButtons, &QButtonGroup::idClicked, this, [this](int id) {
        if (m_settings)
            m_settings->setSetting(QStringLiteral("replay/length"), id);
        updateLastButton();
    });
    // The moment is read when the key is pressed, so the clip ends at the newest frame of the
    // angle chosen then.
    connect(m_onAirButton, &QPushButton::clicked, this, [this] { playMoment(store().range().last); });
    connect(choiceOnAir, &QPushButton::clicked, this, &ReplayWindow::playChoice);
    connect(m_previewButton, &QPushButton::clicked, this, &ReplayWindow::togglePreview);
    if (m_engine) {
        connect(m_liveButton, &QPushButton::clicked, m_engine, &LiveEngine::stopReplay);
        // A replay not on air yet is dropped at once and never reports going off.
        connect(m_liveButton, &QPushButton::clicked, this, [this] { m_liveButton->setEnabled(false); });
        // Queued, so setReplayOnAir runs from this window's event loop and not inside the engine's
        // own emit.
        connect(m_engine, &LiveEngine::replayStateChanged, this, &ReplayWindow::setReplayOnAir, Qt::QueuedConnection);
    }
    // Keys that need kept frames to do anything. showKeys greys them together and gives the
    // reason, so a new key of this kind belongs in this list.
    m_keptKeys = {markButton, inButton, outButton, saveButton, choiceOnAir, m_previewButton};
    m_clearButton = clearButton;
    m_reelButton = reelButton;
    m_highlightKeys = {highlightOnAir, removeButton};
    connect(m_highlightList, &QListWidget::currentRowChanged, this, [this] { showKeys(store().range()); });
    connect(markButton, &QPushButton::clicked, this, &ReplayWindow::mark);
    connect(inButton, &QPushButton::clicked, this, &ReplayWindow::setIn);
    connect(outButton, &QPushButton::clicked, this, &ReplayWindow::setOut);
    connect(clearButton, &QPushButton::clicked, this, &ReplayWindow::clearChoice);
    connect(saveButton, &QPushButton::clicked, this, &ReplayWindow::saveHighlight);
    connect(drawButton, &QPushButton::clicked, this, &ReplayWindow::drawOnReplay);
    connect(m_markers, &QListWidget::itemClicked, this, &ReplayWindow::cueMark);
    connect(m_markers, &QListWidget::itemActivated, this, [this](QListWidgetItem *item) {
        if (item)
            playMoment(item->data(Qt::UserRole).toLongLong());
    });
    connect(m_highlightList, &QListWidget::itemActivated, this, [this] { playHighlight(); });
    connect(reelButton, &QPushButton::clicked, this, &ReplayWindow::playReel);
    connect(highlightOnAir, &QPushButton::clicked, this, &ReplayWindow::playHighlight);
    connect(removeButton, &QPushButton::clicked, this, &ReplayWindow::removeHighlight);
    connect(m_keepBox, &QCheckBox::toggled, this, &ReplayWindow::applyKeep);
    connect(m_secondsBox, &QSpinBox::valueChanged, this, &ReplayWindow::applyKeep);
    connect(m_smoothBox, &QCheckBox::toggled, this, &ReplayWindow::applyKeep);
    // stopPreview has to come first: it sets m_cueTime to where the preview stood, which would
    // overwrite the moment just pressed. Pressing at 30000 while a preview is at 12000 must end
    // with the cue at 30000.
    m_timeline->onCue = [this](qint64 t) {
        stopPreview();
        m_cueTime = t;
        showFrame(t, tr("CUE"));
    };
    // Comes repeatedly during a drag, already in time order. The timeline calls onCue straight
    // after it, so the monitor follows the moving end of the part.
    m_timeline->onChoose = [this](qint64 from, qint64 to) {
        m_inTime = from;
        m_outTime = to;
        showChoice();
    };
    const QList<QPair<QKeySequence, void (ReplayWindow::*)()>> keys{{Qt::Key_M, &ReplayWindow::mark},
                                                                    {Qt::Key_I, &ReplayWindow::setIn},
                                                                    {Qt::Key_O, &ReplayWindow::setOut},
                                                                    {Qt::Key_Return, &ReplayWindow::playChoice},
                                                                    {Qt::Key_Space, &ReplayWindow::togglePreview},
                                                                    {Qt::Key_L, &ReplayWindow::followLive}};
    for (const auto &[sequence, slot] : keys) {
        auto *shortcut = new QShortcut(sequence, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, slot);
    }
    m_refreshTimer = new QTimer(this);
    m_refreshTimer->setInterval(kRefreshMs);
    connect(m_refreshTimer, &QTimer::timeout, this, &ReplayWindow::refresh);
    m_refreshTimer->start();
    m_previewTimer = new QTimer(this);
    m_previewTimer->setInterval(kPreviewMs);
    // The preview position is worked out from the elapsed time, so a late tick does not change its
    // speed; the precise timer just keeps the steps even.
    m_previewTimer->setTimerType(Qt::PreciseTimer);
    connect(m_previewTimer, &QTimer::timeout, this, &ReplayWindow::previewTick);

    // The controls got their stored values before their signals were connected, so nothing has
    // reached the labels or the engine yet. These calls do that once, in place of the signals.
    // setSpeed finds the slider already at its value and goes straight on to the preset, label and
    // tooltip.
    setSpeed(m_speedSlider->value());
    updateLastButton();
    if (m_engine)
        m_engine->setReplayAngles(m_angleSources);
    applyKeep();
    applyLook();
    refresh();
}

// A telestrator that has a parent is left for that parent to delete; one without a parent is
// deleted here. Highlights last as long as this window, so their files go with it. The held bytes
// are set back to 0 because the budget may outlast the highlights they stood for. The budget is
// reached through m_budget, taken in the constructor, and not through m_engine.
ReplayWindow::~ReplayWindow()
{
    if (m_telestrator && !m_telestrator->parent())
        delete m_telestrator;
    for (const ReplayHighlight &h : std::as_const(m_highlights))
        if (!h.spillFile.isEmpty())
            QFile::remove(h.spillFile);
    if (m_budget)
        m_budget->setHeldBytes(0);
}

// Builds the tag, transition and corner controls from the settings. The signals are connected at
// the end on purpose: applyLook reads every one of these controls, so a signal raised while the
// values are being restored would reach controls that are not made yet.
QWidget *ReplayWindow::buildLookPanel()
{
    const auto setting = [this](const QString &key, const QVariant &fallback) {
        return m_settings ? m_settings->setting(key, fallback) : fallback;
    };
    auto *panel = new QWidget;
    panel->setFixedWidth(330);
    auto *form = new QFormLayout(panel);
    form->setSpacing(4);
    form->setContentsMargins(0, 0, 0, 0);
    form->addRow(sectionLabel(tr("ON AIR")));
    auto *tagRow = new QHBoxLayout;
    m_tagBox = new QCheckBox(tr("Tag"));
    m_tagBox->setToolTip(tr("Show the replay tag on air"));
    m_tagBox->setChecked(setting(QStringLiteral("replay/tag"), true).toBool());
    m_tagText = new QLineEdit(setting(QStringLiteral("replay/tagText"), QStringLiteral("REPLAY")).toString());
    m_tagText->setMaxLength(24);
    m_colourButton = new QToolButton;
    m_colourButton->setFixedSize(28, 24);
    m_colourButton->setToolTip(tr("Colour of the tag and the wipe"));
    // Text that is not a colour gives an invalid QColor, which the next check replaces with the
    // default.
    m_tagColour = QColor(setting(QStringLiteral("replay/color"), kDefaultTag.name()).toString());
    if (!m_tagColour.isValid())
        m_tagColour = kDefaultTag;
    tagRow->addWidget(m_tagBox);
    tagRow->addWidget(m_tagText, 1);
    tagRow->addWidget(m_colourButton);
    form->addRow(tagRow);
    m_transition = new QComboBox;
    m_transition->setObjectName(QStringLiteral("transition"));
    m_transition->addItems({tr("Fade"), tr("Cut"), tr("Wipe")});
    m_transition->setCurrentIndex(
        std::clamp(setting(QStringLiteral("replay/transition"), 2).toInt(), 0, kTransitions - 1));
    form->addRow(tr("Transition"), m_transition);
    m_corner = new QComboBox;
    m_corner->setObjectName(QStringLiteral("corner"));
    m_corner->addItems({tr("Top left"), tr("Top right"), tr("Bottom left"), tr("Bottom right")});
    m_corner->setCurrentIndex(std::clamp(setting(QStringLiteral("replay/corner"), 0).toInt(), 0, kCorners - 1));
    form->addRow(tr("Corner"), m_corner);
    m_badgeBox = new QCheckBox(tr("SLOW MOTION under the tag"));
    m_badgeBox->setChecked(setting(QStringLiteral("replay/badge"), true).toBool());
    form->addRow(m_badgeBox);
    connect(m_tagBox, &QCheckBox::toggled, this, &ReplayWindow::applyLook);
    connect(m_badgeBox, &QCheckBox::toggled, this, &ReplayWindow::applyLook);
    // Applied when editing ends and not on each key, so a half-typed tag is neither sent to the
    // engine nor stored.
    connect(m_tagText, &QLineEdit::editingFinished, this, &ReplayWindow::applyLook);
    connect(m_transition, &QComboBox::currentIndexChanged, this, &ReplayWindow::applyLook);
    connect(m_corner, &QComboBox::currentIndexChanged, this, &ReplayWindow::applyLook);
    connect(m_colourButton, &QToolButton::clicked, this, &ReplayWindow::chooseTagColour);
    return panel;
}

// A null clock selects the system clock, so m_clock can be used without a check. An existing
// telestrator gets the same clock at once; one made later gets it in telestrator().
void ReplayWindow::setClock(std::shared_ptr<const StudioClock> clock)
{
    m_clock = clock ? std::move(clock) : StudioClock::system();
    if (m_telestrator)
        m_telestrator->setClock(m_clock);
}

// Made on first use and then reused. It takes this window's parent, not this window, as its
// parent, so the destructor has to look at the parent before deleting it.
TelestratorWindow *ReplayWindow::telestrator()
{
    if (!m_telestrator) {
        m_telestrator = new TelestratorWindow(m_database, m_engine, parentWidget());
        m_telestrator->setClock(m_clock);
    }
    return m_telestrator;
}

void ReplayWindow::drawOnReplay()
{
    QListWidgetItem *item = m_markers->currentItem();
    // Without a current marker the telestrator is given -1 in place of a time.
    const qint64 t = item ? item->data(Qt::UserRole).toLongLong() : -1;
    TelestratorWindow *window = telestrator();
    window->take(t);
    showToolWindow(window);
}

void ReplayWindow::setSpillFolder(const QString &folder)
{
    m_spillFolder = folder;
}

// Steady time, used for the preview and for how long a message stays, so a change of the
// computer's clock disturbs neither. Wall time is used just for the text of a marker.
qint64 ReplayWindow::nowMs() const
{
    return m_clock->steadyMillis();
}

// The store of the chosen angle: 0 is the program, and angles 1 to 4 map to angleStore(0) to
// angleStore(3). It uses m_engine without a check, so a caller needs an engine.
ReplayBuffer &ReplayWindow::store() const
{
    return m_angle == 0 ? m_engine->programReplayStore() : m_engine->angleStore(m_angle - 1);
}

// checkedId is -1 when no preset is checked, for example after a stored length of 20; the result
// is then 1 s, so a clip length is never zero or negative.
int ReplayWindow::lengthSeconds() const
{
    return std::max(1, m_lengthButtons->checkedId());
}

// The camera part is the text its source list shows now, so a name made earlier, such as in a
// marker's row, keeps the old text when the source changes.
QString ReplayWindow::angleName(int n) const
{
    if (n <= 0 || n > 4)
        return tr("PGM");
    return tr("CAM %1 \u00b7 %2").arg(n).arg(m_angleLists[n - 1]->currentText());
}

void ReplayWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Forgetting the last shown frame makes showFrame decode and draw again even if the newest
    // frame has not changed. refresh returns before drawing while the window is hidden, so the
    // monitor may be out of date here.
    m_lastShownFrame = -1;
    refresh();
}

// The flag also decides whether refresh labels the newest frame ON AIR or LIVE.
void ReplayWindow::setReplayOnAir(bool playing)
{
    m_replayOnAir = playing;
    m_liveButton->setEnabled(playing);
}

// A message stays a while before the kept figures come back: the refresh
// would replace it within a fifth of a second, before it can be read.
void ReplayWindow::setKeepMessage(const QString &text)
{
    m_messageUntilMs = nowMs() + kMessageMs;
    m_keepLabel->setText(text);
}

void ReplayWindow::showKept(const QString &text)
{
    if (nowMs() >= m_messageUntilMs)
        m_keepLabel->setText(text);
}

// -- chosen part --

void ReplayWindow::setIn()
{
    const ReplayBuffer::Range range = store().range();
    if (range.empty)
        return;
    // The cued moment wins over the newest frame. An IN at or after OUT drops OUT and leaves an
    // open part: with OUT at 5000, setting IN at 8000 gives a part from 8000 that runs to the
    // newest frame.
    m_inTime = m_cueTime >= 0 ? m_cueTime : range.last;
    if (m_outTime >= 0 && m_inTime >= m_outTime)
        m_outTime = -1;
    showChoice();
}

void ReplayWindow::setOut()
{
    const ReplayBuffer::Range range = store().range();
    if (range.empty)
        return;
    m_outTime = m_cueTime >= 0 ? m_cueTime : range.last;
    // OUT alone makes a whole part: IN is put the chosen length before it, but not before the
    // oldest frame. With 10 s chosen, OUT at 20000 gives IN at 10000, or 13000 if that is the
    // oldest frame kept.
    if (m_inTime < 0 || m_inTime >= m_outTime)
        m_inTime = std::max(range.first, m_outTime - lengthSeconds() * 1000LL);
    showChoice();
}

void ReplayWindow::clearChoice()
{
    m_inTime = m_outTime = m_cueTime = -1;
    stopPreview();
    showChoice();
}

// The cue is cleared after stopPreview, which would otherwise leave it at the preview's last
// position. With the cue at -1, refresh shows the newest frame again.
void ReplayWindow::followLive()
{
    stopPreview();
    m_cueTime = -1;
    showChoice();
}

void ReplayWindow::cueMark(QListWidgetItem *item)
{
    if (!item)
        return;
    // Stopped before the cue is set, since stopPreview writes its own position into m_cueTime.
    stopPreview();
    m_cueTime = item->data(Qt::UserRole).toLongLong();
    showFrame(m_cueTime, tr("CUE"));
    showChoice();
}

// The one place that copies the window's state to the timeline, so call it after changing the cue,
// the part, the markers or the angle. It reads the range of the chosen angle's store each time, as
// the span moves on while frames arrive.
void ReplayWindow::showChoice()
{
    const ReplayBuffer::Range range = store().range();
    m_timeline->start = range.first;
    m_timeline->end = range.last;
    m_timeline->empty = range.empty;
    QList<qint64> marks;
    for (int i = 0; i < m_markers->count(); ++i)
        marks.append(m_markers->item(i)->data(Qt::UserRole).toLongLong());
    m_timeline->marks = marks;
    m_timeline->inTime = m_inTime;
    m_timeline->outTime = m_outTime;
    // During a preview the playhead belongs to previewTick; writing the cue here would make it
    // jump back at each refresh.
    if (!m_previewing)
        m_timeline->playhead = m_cueTime;
    m_timeline->update();
    showKeys(range);
    if (m_inTime < 0) {
        m_choiceLabel->setText(tr("Drag on the timeline, or use IN and OUT, to choose a part"));
        return;
    }
    // A part without a valid OUT is open and is measured to the newest frame, so its figure grows
    // with each refresh. With IN 4000, OUT 9000 and the newest frame at 12000, the text says 5 s,
    // from 8 s to 3 s before the newest.
    const bool closed = m_inTime < m_outTime;
    const qint64 end = closed ? m_outTime : range.last;
    m_choiceLabel->setText(tr("Chosen: %1 s, from %2 to %3")
                               .arg(figureText((end - m_inTime) / 1000.0, 1),
                                    relativeTimeText(m_inTime - range.last),
                                    closed ? relativeTimeText(m_outTime - range.last) : tr("now")));
}

// Keys that would do nothing now are greyed: nothing kept, nothing chosen, no highlight.
// With the programme's store empty, the next refresh drops marks and parts made on an angle.
void ReplayWindow::showKeys(const ReplayBuffer::Range &range)
{
    const bool kept = !range.empty && (!m_engine || !m_engine->programReplayStore().range().empty);
    const QString why = kept     ? QString()
        : m_keepBox->isChecked() ? tr("Nothing has been kept yet.")
                                 : tr("Nothing is being kept. Switch on \u201cKeep the last seconds\u201d.");
    // While a preview runs its key gets no reason, whatever the store holds, because the same key
    // stops the preview.
    for (QPushButton *key : std::as_const(m_keptKeys))
        setKeyReason(key, key == m_previewButton && m_previewing ? QString() : why);
    m_clearButton->setEnabled(m_inTime >= 0 || m_outTime >= 0 || m_cueTime >= 0 || m_previewing);
    m_reelButton->setEnabled(!m_highlights.isEmpty());
    const int row = m_highlightList->currentRow();
    // The list and m_highlights run in step by row; checking both ends covers no selection (-1)
    // and a moment when one of them is already shorter.
    for (QPushButton *key : std::as_const(m_highlightKeys))
        key->setEnabled(row >= 0 && row < m_highlights.size());
}

// Marks the cued moment, or the newest frame when none is cued. The wall time in the row is taken
// back from now by the distance to the newest frame: a mark 7500 ms before it shows a time 7.5 s
// ago. The exact time sits in the item's user data, which the timeline, playing and pruning read.
// New marks go on top.
void ReplayWindow::mark()
{
    const ReplayBuffer::Range range = store().range();
    if (range.empty)
        return;
    const qint64 t = m_cueTime >= 0 ? m_cueTime : range.last;
    const QString clock = m_clock->localNow().addMSecs(t - range.last).toString(QStringLiteral("HH:mm:ss"));
    auto *item =
        new QListWidgetItem(QStringLiteral("M%1   %2   %3").arg(m_markers->count() + 1).arg(clock, angleName(m_angle)));
    item->setData(Qt::UserRole, t);
    m_markers->insertItem(0, item);
    m_markers->setCurrentItem(item);
    showChoice();
}

// -- highlights --

void ReplayWindow::saveHighlight()
{
    const ReplayBuffer::Range range = store().range();
    if (range.empty)
        return;
    qint64 from, to;
    // A closed part is taken as it is. Otherwise the clip ends at the newest frame and starts at
    // IN, or the chosen length earlier without a usable IN. The start is then lifted to the oldest
    // frame, so h.from names a time that is still kept.
    if (m_inTime >= 0 && m_outTime > m_inTime) {
        from = m_inTime;
        to = m_outTime;
    } else {
        to = range.last;
        from = m_inTime >= 0 && m_inTime < range.last ? m_inTime : range.last - lengthSeconds() * 1000LL;
    }
    from = std::max(range.first, from);
    QList<ReplayBuffer::Frame> frames = store().frames(from, to);
    // One frame or none makes no clip, so nothing is added.
    if (frames.size() <= 1)
        return;
    ReplayHighlight h;
    h.name = tr("Highlight %1").arg(m_highlights.size() + 1);
    h.angle = m_angle;
    h.from = from;
    h.to = to;
    // Speed and angle are fixed at saving; moving the slider later does not change a saved
    // highlight.
    h.speed = m_speedSlider->value() / 100.0;
    // Counted before the list is moved into the highlight, as frames must not be read after that.
    // The figure stays in h.bytes once the frames go to a file, so nothing has to be counted
    // again.
    for (const ReplayBuffer::Frame &f : std::as_const(frames))
        h.bytes += f.jpeg.size();
    h.frames = std::move(frames);
    m_highlights.append(h);
    // Rounded, since 0.29 * 100 comes out just under 29 in floating point and cutting it off would
    // show 28%.
    auto *item = new QListWidgetItem(QStringLiteral("%1   %2   %3 s   %4%")
                                         .arg(h.name, angleName(h.angle), figureText((to - from) / 1000.0, 1))
                                         .arg(std::lround(h.speed * 100)));
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    // Appended to both lists, which keeps row i of the list widget and m_highlights[i] the same
    // highlight. Playing, removing and showKeys rely on that, so do not sort or move rows in one
    // list alone.
    m_highlightList->addItem(item);
    m_highlightList->setCurrentItem(item);
    keepWithinBudget();
}

// The file goes first, while its path is still known. The entry leaves m_highlights before its row
// leaves the list, so a row change raised by takeItem already sees the shorter list. takeItem
// gives up ownership of the item, hence the delete. Memory is freed at the end, so the budget is
// worked out again.
void ReplayWindow::removeHighlight()
{
    const int row = m_highlightList->currentRow();
    if (row < 0 || row >= m_highlights.size())
        return;
    if (!m_highlights[row].spillFile.isEmpty())
        QFile::remove(m_highlights[row].spillFile);
    m_highlights.removeAt(row);
    delete m_highlightList->takeItem(row);
    keepWithinBudget();
}

// A highlight with a spill file counts as 0 here, although its h.bytes still holds its size.
qint64 ReplayWindow::highlightBytesInMemory() const
{
    qint64 bytes = 0;
    for (const ReplayHighlight &h : m_highlights)
        if (h.spillFile.isEmpty())
            bytes += h.bytes;
    return bytes;
}

// Highlights share the stores' memory budget: while the stores and the kept
// highlights together pass it, the oldest highlights go to files. What stays
// in memory is held against the budget, so the stores trim to make room.
void ReplayWindow::keepWithinBudget()
{
    if (!m_engine)
        return;
    ReplayBudget &budget = m_engine->replay().budget();
    qint64 inMemory = highlightBytesInMemory();
    // Highlights are appended as they are saved, so this runs from the oldest. With a limit of 500
    // MB, stores at 460 and highlights of 30 and 25, the sum is 515: the first goes to a file, the
    // sum falls to 485 and the loop stops with 25 held.
    for (ReplayHighlight &h : m_highlights) {
        if (budget.totalBytes() + inMemory <= budget.limit())
            break;
        if (!h.spillFile.isEmpty())
            continue;
        // A fresh UUID for each file keeps highlights apart, also between windows that share the
        // folder.
        QDir().mkpath(m_spillFolder);
        const QString path = m_spillFolder
            + QStringLiteral("/highlight-%1.frames").arg(QUuid::createUuid().toString(QUuid::WithoutBraces));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            break; // kept in memory when the cache folder cannot be written
        QDataStream out(&file);
        // The file holds a qint32 count, then time and JPEG bytes for each frame. highlightFrames
        // reads the same order and types, so change both together.
        out << qint32(h.frames.size());
        for (const ReplayBuffer::Frame &f : std::as_const(h.frames))
            out << f.ms << f.jpeg;
        // The path is recorded and the frames are cleared after this check, so when the stream
        // reports a failed write, the highlight stays whole in memory. The loop ends too, since
        // the next one would go to the same folder.
        if (out.status() != QDataStream::Ok) {
            file.remove();
            break;
        }
        h.spillFile = path;
        h.frames.clear();
        inMemory -= h.bytes;
    }
    // Set on each path out of the loop, also after a failure, so the budget knows what really
    // remains in memory.
    budget.setHeldBytes(inMemory);
}

// Returns the frames from memory or from the spill file without changing the highlight, so one on
// disk is read again each time it plays. A bad index, a file that does not open and a damaged file
// give an empty list.
QList<ReplayBuffer::Frame> ReplayWindow::highlightFrames(int i) const
{
    if (i < 0 || i >= m_highlights.size())
        return {};
    const ReplayHighlight &h = m_highlights[i];
    if (h.spillFile.isEmpty())
        return h.frames;
    QFile file(h.spillFile);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QDataStream in(&file);
    qint32 n = 0;
    in >> n;
    QList<ReplayBuffer::Frame> frames;
    // The stream status is tested on each pass, so a count larger than the file's contents ends at
    // the first failed read.
    for (qint32 k = 0; k < n && in.status() == QDataStream::Ok; ++k) {
        ReplayBuffer::Frame f;
        in >> f.ms >> f.jpeg;
        frames.append(f);
    }
    // A file that ends early gives nothing rather than a shortened clip.
    return in.status() == QDataStream::Ok ? frames : QList<ReplayBuffer::Frame>();
}

// -- preview --

void ReplayWindow::startPreview()
{
    const ReplayBuffer::Range range = store().range();
    if (range.empty)
        return;
    // Starts at IN, or the chosen length before the newest frame, and not before the oldest frame.
    // OUT plays no part here; previewTick looks for the end. Called during a preview, this starts
    // again from the beginning.
    const qint64 start = m_inTime >= 0 ? m_inTime : range.last - lengthSeconds() * 1000LL;
    m_previewPos = double(std::max(range.first, start));
    m_previewClock = nowMs();
    m_previewing = true;
    m_previewButton->setText(tr("Stop preview"));
    m_previewTimer->start();
}

void ReplayWindow::previewTick()
{
    if (!m_previewing)
        return;
    const qint64 now = nowMs();
    // Advances by real time passed times the slider's present value, so a speed change takes
    // effect within the running preview. The position is a double because slow steps have
    // fractions: 33 ms at 5% adds 1.65 ms, and whole numbers would lose the rest at each tick.
    m_previewPos += double(now - m_previewClock) * m_speedSlider->value() / 100.0;
    m_previewClock = now;
    const ReplayBuffer::Range range = store().range();
    // Read anew on each tick: OUT for a closed part, otherwise whatever frame is newest now.
    const qint64 end = m_inTime >= 0 && m_inTime < m_outTime ? m_outTime : range.last;
    if (range.empty || m_previewPos >= end) {
        // Put exactly on the end before stopping, because stopPreview turns this position into the
        // cue and the last step may have gone past it.
        m_previewPos = double(std::min(end, range.last));
        stopPreview();
        return;
    }
    showFrame(qint64(m_previewPos), tr("PREVIEW"));
    m_timeline->playhead = qint64(m_previewPos);
    m_timeline->update();
}

// Does nothing when no preview runs, so other methods call it freely before they set a cue or go
// on air. When one does run, the cue is left where it stopped, so Mark, IN and OUT use the picture
// the operator sees. The flag is cleared before showChoice, which then moves the playhead to that
// cue.
void ReplayWindow::stopPreview()
{
    if (!m_previewing)
        return;
    m_previewing = false;
    m_previewTimer->stop();
    m_previewButton->setText(tr("Preview"));
    m_cueTime = qint64(m_previewPos);
    showChoice();
}

void ReplayWindow::togglePreview()
{
    if (m_previewing)
        stopPreview();
    else
        startPreview();
}

// -- on air --

void ReplayWindow::playMoment(qint64 t)
{
    const ReplayBuffer::Range range = store().range();
    // The clip ends at t and reaches back the chosen length, cut at the oldest frame: with 10 s
    // chosen, t at 12000 and the oldest at 5000, it runs from 5000 to 12000. If less than
    // kMinClipMs is left, for instance because the moment has dropped out of the store, nothing is
    // handed to the engine and the message appears.
    const qint64 from = std::max(range.first, t - lengthSeconds() * 1000LL);
    if (!range.empty && t - from >= kMinClipMs) {
        stopPreview();
        handedOver(m_engine->playReplay(from, t, m_speedSlider->value() / 100.0, m_angle));
    } else {
        handedOver(false);
    }
}

// Taken, the replay is on air from the engine's next tick: "Back to live" is
// on from now, not from its report. Nothing taken says so.
void ReplayWindow::handedOver(bool taken)
{
    if (taken)
        m_liveButton->setEnabled(true);
    else
        setKeepMessage(tr("Nothing has been kept for this moment."));
}

// Without an IN this falls back to the last seconds, the same as the large button. An IN without a
// later OUT plays up to the newest frame. The length is tested before stopping the preview, so a
// part that is too short leaves the preview running.
void ReplayWindow::playChoice()
{
    const ReplayBuffer::Range range = store().range();
    if (range.empty)
        return;
    if (m_inTime < 0) {
        playMoment(range.last);
        return;
    }
    const qint64 end = m_inTime < m_outTime ? m_outTime : range.last;
    if (end - m_inTime >= kMinClipMs) {
        stopPreview();
        handedOver(m_engine->playReplay(std::max(range.first, m_inTime), end, m_speedSlider->value() / 100.0, m_angle));
    } else {
        setKeepMessage(tr("The chosen part is too short."));
    }
}

// Takes its length and speed from the caller and leaves the window's own choices alone; the angle
// is still the chosen one. 8 s at 50 percent plays the newest 8000 ms at 0.5.
void ReplayWindow::playLast(int seconds, int percent)
{
    const qint64 newest = store().range().last;
    m_engine->playReplay(newest - seconds * 1000LL, newest, percent / 100.0, m_angle);
}

void ReplayWindow::backToLive()
{
    if (m_engine)
        m_engine->stopReplay();
}

// Hands the engine the highlight's own frames and not a span of time, so it plays after the stores
// have dropped those moments. The speed is the one saved with it.
void ReplayWindow::playHighlight()
{
    const int row = m_highlightList->currentRow();
    if (row < 0 || row >= m_highlights.size())
        return;
    stopPreview();
    handedOver(m_engine->startReplayClip(highlightFrames(row), m_highlights[row].speed, nullptr, -1, 0));
}

void ReplayWindow::playReel()
{
    QList<QList<ReplayBuffer::Frame>> clips;
    QList<double> speeds;
    // Clips and speeds must stay equal in length and order. A highlight whose file cannot be read
    // still adds an empty clip, so the speeds after it do not shift.
    for (int i = 0; i < m_highlights.size(); ++i) {
        clips.append(highlightFrames(i));
        speeds.append(m_highlights[i].speed);
    }
    stopPreview();
    if (!clips.isEmpty())
        handedOver(m_engine->playReplaySequence(clips, speeds));
}

// -- angles --

void ReplayWindow::chooseAngle(int n)
{
    // An angle out of range or without a source falls back to the program, so store() gets a valid
    // index and the checked button shows what is really in use.
    m_angle = n >= 1 && n <= 4 && !m_angleSources[n - 1].isEmpty() ? n : 0;
    // Another store may hold a frame with the same time, which showFrame would take for the
    // picture already on the monitor.
    m_lastShownFrame = -1;
    m_angleButtons->button(m_angle)->setChecked(true);
    // A running preview leaves its position as the cue, so the same moment is shown next from the
    // new angle. showChoice then gives the timeline the new store's span.
    stopPreview();
    if (m_cueTime >= 0)
        showFrame(m_cueTime, tr("CUE"));
    showChoice();
}

void ReplayWindow::setAngleSource(int angle, const QString &source)
{
    if (angle < 1 || angle > 4)
        return;
    m_angleSources[angle - 1] = source;
    // Saved before choosing: chooseAngle tests the new source, and saveAngles enables the angle's
    // button. Picking "None" empties the source, so chooseAngle goes to the program.
    saveAngles();
    chooseAngle(angle);
}

// Stored by public id: a camera's address without its key or passphrase.
void ReplayWindow::storeAngles()
{
    QJsonArray array;
    for (const QString &s : std::as_const(m_angleSources))
        array.append(publicCaptureId(s));
    if (m_settings)
        m_settings->setSetting(QStringLiteral("replay/angles"),
                               QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact)));
}

// The engine and the listeners to anglesChanged get the ids as held here, while the settings get
// the public form. The lists are refilled from the choices last given to showAngles.
void ReplayWindow::saveAngles()
{
    storeAngles();
    if (m_engine)
        m_engine->setReplayAngles(m_angleSources);
    showAngles(m_angleChoices);
    emit anglesChanged(m_angleSources);
}

void ReplayWindow::showAngles(const QList<QPair<QString, QString>> &choices)
{
    m_angleChoices = choices;
    // A stored public id stands for the camera it names.
    bool named = false;
    // After a restart m_angleSources holds public ids. When a choice has that public form, its
    // full id takes the place here, and the engine is told again because the constructor could
    // give it just the public one. The settings need no rewrite, as the public form is the same.
    for (QString &source : m_angleSources)
        for (const auto &choice : choices)
            if (source != choice.first && publicCaptureId(choice.first) == source) {
                source = choice.first;
                named = true;
            }
    if (named && m_engine)
        m_engine->setReplayAngles(m_angleSources);
    for (int i = 1; i <= 4; ++i) {
        QComboBox *list = m_angleLists[i - 1];
        const QString source = m_angleSources[i - 1];
        list->clear();
        // "None" carries an empty string, so an angle without a source matches row 0 in the search
        // below.
        list->addItem(tr("None"), QString());
        for (const auto &[id, label] : choices)
            list->addItem(label, id);
        int found = -1;
        for (int k = 0; k < list->count(); ++k)
            if (list->itemData(k).toString() == source) {
                found = k;
                break;
            }
        // A source missing from the choices gets a row of its own and stays selected, so the list
        // does not show "None" for an angle that still has a source.
        if (found < 0 && !source.isEmpty()) {
            list->addItem(tr("(not in any scene)"), source);
            found = list->count() - 1;
        }
        list->setCurrentIndex(std::max(0, found));
        QAbstractButton *button = m_angleButtons->button(i);
        button->setEnabled(!source.isEmpty());
        button->setToolTip(source.isEmpty() ? tr("Choose a camera for this angle first") : list->currentText());
    }
}

// -- speed, length, keep --

void ReplayWindow::setSpeed(int percent)
{
    const int p = std::clamp(percent, 5, 100);
    // The slider holds the speed the rest of the code reads. If it differs, setting it is enough:
    // the change signal calls back with the same value, which passes this test and does the work
    // below once.
    if (m_speedSlider->value() != p) {
        m_speedSlider->setValue(p); // its change signal comes back here
        return;
    }
    if (QAbstractButton *button = m_speedButtons->button(p)) {
        button->setChecked(true);
    } else if (QAbstractButton *checked = m_speedButtons->checkedButton()) {
        // An exclusive group does not let its checked button be unchecked, so exclusivity is
        // lifted for a moment. A speed of 60 then leaves no preset lit, where 50 would otherwise
        // stay on.
        m_speedButtons->setExclusive(false);
        checked->setChecked(false);
        m_speedButtons->setExclusive(true);
    }
    m_speedLabel->setText(QStringLiteral("%1%").arg(p));
    m_speedLabel->setStyleSheet(
        QStringLiteral("color: %1;").arg((p <= 20 ? LookColors::brass : LookColors::text).name()));
    m_speedLabel->setToolTip(p <= 20 ? tr("Super slow motion") : p < 100 ? tr("Slow motion") : tr("Full speed"));
    if (m_settings)
        m_settings->setSetting(QStringLiteral("replay/speed"), p);
}

void ReplayWindow::updateLastButton()
{
    m_onAirButton->setText(tr("ON AIR: the last %1 s").arg(lengthSeconds()));
}

// Called for a change of any of the three keep controls and once from the constructor. Smooth
// drawing is asked for just while keeping is on, yet its own box is stored as set, so it comes
// back when keeping does.
void ReplayWindow::applyKeep()
{
    if (m_settings) {
        m_settings->setSetting(QStringLiteral("replay/enabled"), m_keepBox->isChecked());
        m_settings->setSetting(QStringLiteral("replay/seconds"), m_secondsBox->value());
        m_settings->setSetting(QStringLiteral("replay/smooth"), m_smoothBox->isChecked());
    }
    if (m_engine) {
        m_engine->setReplayKeep(m_keepBox->isChecked(), m_secondsBox->value());
        m_engine->setSmoothSlowMotion(m_keepBox->isChecked() && m_smoothBox->isChecked());
    }
    // Switched off, the stores are empty now: their keys and the keep label say so at once.
    m_messageUntilMs = -1;
    refresh();
}

// -- refresh and the monitor --

void ReplayWindow::refresh()
{
    if (!m_engine)
        return;
    // Marks and the chosen part are measured against the program store whichever angle is chosen.
    const ReplayBuffer::Range program = m_engine->programReplayStore().range();
    // Backwards, because taking a row moves the later ones up by one and a forward loop would skip
    // its neighbour.
    for (int i = m_markers->count() - 1; i >= 0; --i)
        if (program.empty || m_markers->item(i)->data(Qt::UserRole).toLongLong() < program.first)
            delete m_markers->takeItem(i);
    // When IN has dropped out of the store the whole part goes, OUT included, rather than
    // shrinking at its start. A part that is kept can therefore be relied on to begin at a stored
    // time.
    if (m_inTime >= 0 && (program.empty || m_inTime < program.first))
        m_inTime = m_outTime = -1;
    if (m_cueTime >= 0 && (program.empty || m_cueTime < program.first))
        m_cueTime = -1;
    // Comes before the visibility test: the stores keep filling while the window is hidden, so
    // highlights must still make room. The drawing below can wait for showEvent.
    keepWithinBudget();
    if (!isVisible())
        return;
    // The newest frame is shown only when neither a preview nor a cue owns the monitor.
    if (!m_previewing && m_cueTime < 0)
        showFrame(store().range().last, m_replayOnAir ? tr("ON AIR") : tr("LIVE", "badge"));
    showChoice();
    if (!m_keepBox->isChecked()) {
        showKept(tr("Nothing is being kept."));
        return;
    }
    const ReplayBudget &budget = m_engine->replay().budget();
    // Whole numbers, cut off: a span of 60500 ms reads 60 s. One MB is 1048576 bytes here.
    QString text =
        tr("Kept: %1 s, %2 MB").arg((program.last - program.first) / 1000).arg(budget.totalBytes() / 1048576);
    if (!m_highlights.isEmpty())
        text += tr(", highlights %1 MB of %2 MB").arg(highlightBytesInMemory() / 1048576).arg(budget.limit() / 1048576);
    showKept(text);
}

// Shows the stored frame for t from the chosen angle. With no frame there, the monitor is cleared
// except for the angle's name. When the frame is the one shown last, it is neither decoded nor
// drawn again, which spares the work when refresh meets the same newest frame.
void ReplayWindow::showFrame(qint64 t, const QString &label)
{
    const ReplayBuffer::Frame frame = store().frameAt(t);
    const ReplayBuffer::Range range = store().range();
    QImage picture;
    if (!frame.jpeg.isEmpty() && frame.ms != m_lastShownFrame) {
        picture = QImage::fromData(frame.jpeg, "JPG");
        // Remembered even when decoding fails, so a damaged frame is not tried again at each
        // refresh.
        m_lastShownFrame = frame.ms;
    }
    // The label comes translated, as the badge shows it.
    const QColor badge = label == tr("ON AIR") ? QColor(0xe8, 0x20, 0x2e)
        : label == tr("PREVIEW")               ? kPreviewColour
                                               : QColor(0xf5, 0xa6, 0x23);
    if (frame.jpeg.isEmpty()) {
        m_monitor->image = QImage();
        m_monitor->angleText = angleName(m_angle);
        m_monitor->timeText.clear();
        m_monitor->badgeText.clear();
        m_monitor->badgeColour = badge;
        m_monitor->update();
    } else if (!picture.isNull()) {
        m_monitor->image = picture;
        m_monitor->angleText = angleName(m_angle);
        m_monitor->timeText = relativeTimeText(t - range.last);
        m_monitor->badgeText = label;
        m_monitor->badgeColour = badge;
        m_monitor->update();
    }
}

// -- commands and look --

void ReplayWindow::runCommand(const QString &word)
{
    // The figure is an offset in milliseconds from the newest frame, normally negative: with the
    // newest at 60000, "in=-5000" puts IN at 55000. It goes in through m_cueTime, since setIn and
    // setOut take the cue first, and the cue is cleared afterwards so the monitor follows live
    // again. Text that is no number counts as 0, the newest frame.
    const auto cueRelative = [this](const QString &rest, void (ReplayWindow::*then)()) {
        const ReplayBuffer::Range range = store().range();
        if (range.empty)
            return;
        m_cueTime = range.last + number(rest);
        (this->*then)();
        m_cueTime = -1;
    };
    if (word.startsWith(QLatin1String("angle="))) {
        const QString rest = word.mid(6);
        // Just the first comma splits, so a source id may contain commas. "angle=0" selects the
        // program and leaves the sources as they are.
        const int comma = rest.indexOf(QLatin1Char(','));
        const int n = int(number(comma < 0 ? rest : rest.left(comma)));
        if (n >= 1 && n <= 4) {
            m_angleSources[n - 1] = comma < 0 ? QString() : rest.mid(comma + 1);
            saveAngles();
        }
        chooseAngle(n);
    } else if (word.startsWith(QLatin1String("speed="))) {
        // Clamped as 64 bits before the cast, so a very large number becomes 100 and does not
        // wrap. Text that is no number gives 0 and so 5.
        setSpeed(int(std::clamp<qint64>(number(word.mid(6)), 5, 100)));
    } else if (word == QLatin1String("mark")) {
        mark();
    } else if (word.startsWith(QLatin1String("in="))) {
        cueRelative(word.mid(3), &ReplayWindow::setIn);
    } else if (word.startsWith(QLatin1String("out="))) {
        cueRelative(word.mid(4), &ReplayWindow::setOut);
    } else if (word == QLatin1String("highlight")) {
        saveHighlight();
    } else if (word == QLatin1String("reel")) {
        playReel();
    } else if (word == QLatin1String("onair")) {
        playChoice();
    } else if (word == QLatin1String("preview")) {
        startPreview(); // from its beginning again while one runs
    } else if (word.startsWith(QLatin1String("look="))) {
        const QStringList parts = word.mid(5).split(QLatin1Char(','));
        // Positions outside the lists are clamped, so the look never carries -1.
        const int t = int(std::clamp<qint64>(number(parts.value(0)), 0, kTransitions - 1));
        // Missing or unreadable parts count as 0: "look=2,9" gives transition 2 and corner 3, and
        // "look=1" gives transition 1 and corner 0. An index that changes calls applyLook through
        // its signal.
        const int c = int(std::clamp<qint64>(parts.size() > 1 ? number(parts.value(1)) : 0, 0, kCorners - 1));
        m_transition->setCurrentIndex(t);
        m_corner->setCurrentIndex(c);
    }
}

// Reads the whole look from the controls, gives it to the engine and then stores it, so any one
// change sends the full set. The settings are written last, and without them the engine has still
// got the look.
void ReplayWindow::applyLook()
{
    ReplayLook look;
    look.tagText = m_tagText->text().trimmed();
    look.color = m_tagColour;
    // The list position is cast straight to the enum, so the order Fade, Cut, Wipe in
    // buildLookPanel must follow its values. max turns -1, no selection, into the first entry.
    look.transition = ReplayLook::Transition(std::max(0, m_transition->currentIndex()));
    look.badge = m_badgeBox->isChecked();
    look.corner = std::max(0, m_corner->currentIndex());
    if (m_engine) {
        m_engine->setReplayLook(look);
        m_engine->setReplayTag(m_tagBox->isChecked());
    }
    m_colourButton->setStyleSheet(
        QStringLiteral("background: %1; border: 1px solid %2;").arg(m_tagColour.name(), LookColors::line.name()));
    if (!m_settings)
        return;
    m_settings->setSetting(QStringLiteral("replay/tag"), m_tagBox->isChecked());
    m_settings->setSetting(QStringLiteral("replay/tagText"), look.tagText);
    m_settings->setSetting(QStringLiteral("replay/color"), m_tagColour.name());
    m_settings->setSetting(QStringLiteral("replay/transition"), int(look.transition));
    m_settings->setSetting(QStringLiteral("replay/corner"), look.corner);
    m_settings->setSetting(QStringLiteral("replay/badge"), look.badge);
}

void ReplayWindow::chooseTagColour()
{
    // A cancelled dialog returns an invalid colour, and the old one stays.
    const QColor chosen = QColorDialog::getColor(m_tagColour, this, tr("Replay colour"));
    if (!chosen.isValid())
        return;
    m_tagColour = chosen;
    applyLook();
}
