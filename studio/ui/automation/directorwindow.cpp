/*
 * Turns microphone levels into camera choices. The owner feeds takeLevels() with level readings;
 * each call updates how long every rule's microphone has been speaking and, unless the mode is
 * Off, runs decide(), which picks a candidate scene and passes it to take() once the shot-length
 * and pause limits allow. Scenes are read and switched through callbacks the owner installs, and
 * noteManualCut() tells the director that a person has cut. Times are milliseconds of one clock
 * counted from its start, and they move on only when levels arrive. Rules, wide scene, rhythm and
 * mode live in the database, while the sliders themselves hold the rhythm values that the
 * decisions read.
 */
#include "studio/ui/automation/directorwindow.h"
#include "common/unittexts.h"

#include "common/logevent.h"
#include "common/look.h"
#include "studio/app/database.h"
#include "studio/model/studioclock.h"
#include "studio/sources/sourceids.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr qint64 kTalkMs = 700; // a voice this long is a speaker
constexpr qint64 kGapMs = 400;  // a pause this long ends a run of speech
// Added to the time of a manual cut to get the end of the pause in Auto. The mode tooltip and the
// hint both spell out 8 seconds, so the three change together.
constexpr qint64 kManualPauseMs = 8000;
// Setting names in the database. The mode is written by setMode() alone; saveSettings() writes the
// other six together.
const QString kModeKey = QStringLiteral("director/mode");
const QString kWideKey = QStringLiteral("director/wide");
const QString kRulesKey = QStringLiteral("director/rules");
const QString kSensitivityKey = QStringLiteral("director/sensitivity");
const QString kMinKey = QStringLiteral("director/min");
const QString kMaxKey = QStringLiteral("director/max");
const QString kSilenceKey = QStringLiteral("director/silence");
const QColor kGreen(0x14, 0xc8, 0x5a);

QSlider *rhythmSlider(int minimum, int maximum, int value)
{
    auto *s = new QSlider(Qt::Horizontal);
    // The range comes before the value because a slider clamps to its current range: -35 would
    // become 0 under the default range of 0 to 99.
    s->setRange(minimum, maximum);
    s->setValue(value);
    return s;
}

} // namespace

// The widgets are made before loadSettings() and showState() run, since those two write into the
// sliders, labels and mode buttons.
DirectorWindow::DirectorWindow(Database *database, QWidget *parent)
    : QDialog(parent),
      m_database(database),
      m_clock(StudioClock::system())
{
    // Times count from here, so the initial 0 in m_lastSwitch means the moment the window was
    // made.
    m_clockStart = m_clock->steadyMillis();
    setObjectName(QStringLiteral("directorWindow"));
    setWindowTitle(tr("JORV AI Director"));
    resize(860, 600);
    auto *box = new QVBoxLayout(this);

    auto *modeRow = new QHBoxLayout;
    m_modes = new QButtonGroup(this);
    m_modes->setExclusive(true);
    const QString texts[3] = {tr("Off"), tr("Suggest: into Preview"), tr("Auto: on air")};
    const QString tips[3] = {tr("The director does nothing"),
                             tr("The scene of whoever speaks goes into Preview; you put it on air with Cut"),
                             tr("The scene of whoever speaks goes on air by itself. A cut of yours pauses it for 8 "
                                "seconds.")};
    for (int i = 0; i < 3; ++i) {
        auto *b = new QPushButton(texts[i]);
        b->setToolTip(tips[i]);
        b->setObjectName(QStringLiteral("directorMode%1").arg(i));
        b->setCheckable(true);
        b->setMinimumHeight(44);
        b->setFont(uiFont(14, 600));
        // The button id equals the Mode value; setMode() receives it from the click and
        // showState() looks the button up by it.
        m_modes->addButton(b, i);
        modeRow->addWidget(b);
    }
    box->addLayout(modeRow);
    m_state = new QLabel;
    m_state->setObjectName(QStringLiteral("directorNow"));
    m_state->setFont(uiFont(15, 600));
    m_state->setWordWrap(true);
    box->addWidget(m_state);

    auto *micBox = new QGroupBox(tr("Each microphone and the scene of its camera"));
    auto *micLayout = new QVBoxLayout(micBox);
    m_rows = new QGridLayout;
    m_rows->setContentsMargins(0, 0, 0, 0);
    micLayout->addLayout(m_rows);
    micLayout->addStretch();
    auto *wideRow = new QHBoxLayout;
    wideRow->addWidget(new QLabel(tr("Wide shot (everyone)")));
    m_wide = new QComboBox;
    m_wide->setObjectName(QStringLiteral("directorWide"));
    m_wide->setToolTip(tr("When several people speak at once, or nobody speaks for a while"));
    wideRow->addWidget(m_wide, 1);
    auto *add = new QPushButton(tr("Add a microphone"));
    add->setObjectName(QStringLiteral("directorAdd"));
    wideRow->addWidget(add);
    micLayout->addLayout(wideRow);
    box->addWidget(micBox, 1);

    auto *rhythm = new QGroupBox(tr("Rhythm"));
    auto *grid = new QGridLayout(rhythm);
    // Sensitivity is in dB, the other three are in seconds. The longest shot can be 0, which turns
    // that rule off.
    m_sensitivity = rhythmSlider(-55, -15, -35);
    m_shortest = rhythmSlider(1, 15, 3);
    m_longest = rhythmSlider(0, 60, 20);
    m_silence = rhythmSlider(1, 20, 5);
    m_sensitivityLabel = new QLabel;
    m_shortestLabel = new QLabel;
    m_longestLabel = new QLabel;
    m_silenceLabel = new QLabel;
    const QList<std::tuple<QString, QSlider *, QLabel *>> sliders =
        {{tr("A voice counts from"), m_sensitivity, m_sensitivityLabel},
         {tr("Shortest shot"), m_shortest, m_shortestLabel},
         {tr("Longest shot, then the wide one"), m_longest, m_longestLabel},
         {tr("Silence, then the wide one"), m_silence, m_silenceLabel}};
    for (int row = 0; row < sliders.size(); ++row) {
        const auto &[label, slider, value] = sliders[row];
        grid->addWidget(new QLabel(label), row, 0);
        grid->addWidget(slider, row, 1);
        value->setMinimumWidth(70);
        grid->addWidget(value, row, 2);
        // A move is stored and its label rewritten at once. Nothing has to be passed on to the
        // decisions, because they read the sliders on every call.
        connect(slider, &QSlider::valueChanged, this, &DirectorWindow::saveSettings);
    }
    grid->setColumnStretch(1, 1);
    box->addWidget(rhythm);
    m_hint = new QLabel;
    m_hint->setWordWrap(true);
    m_hint->setStyleSheet(fillLookTokens(QStringLiteral("color: @muted;")));
    box->addWidget(m_hint);

    // idClicked comes from a click and not from setChecked(), so showState() can check a button
    // without calling setMode() again.
    connect(m_modes, &QButtonGroup::idClicked, this, &DirectorWindow::setMode);
    connect(m_wide, &QComboBox::activated, this, [this](int index) {
        m_wideScene = m_wide->itemData(index).toString().toLongLong();
        saveSettings();
    });
    // The new rule has no channel and scene 0, so decide() passes over it until the operator has
    // chosen a microphone.
    connect(add, &QPushButton::clicked, this, [this] {
        m_rules.append(DirectorRule());
        saveSettings();
        rebuildMicrophoneRows();
    });

    loadSettings();
    showState();
}

DirectorWindow::~DirectorWindow() = default;

// A null clock goes back to the system's. The origin restarts, so now() begins at 0 again, but
// times already kept are not moved to it; set the clock before the first levels arrive.
void DirectorWindow::setClock(std::shared_ptr<const StudioClock> clock)
{
    m_clock = clock ? std::move(clock) : StudioClock::system();
    m_clockStart = m_clock->steadyMillis();
}

qint64 DirectorWindow::now() const
{
    return m_clock->steadyMillis() - m_clockStart;
}

QString DirectorWindow::stateText() const
{
    return m_state->text();
}

QString DirectorWindow::hintText() const
{
    return m_hint->text();
}

// Takes the rules as given, their speech timing included, and rebuilds the rows because row i must
// stand for rule i.
void DirectorWindow::setRules(const QList<DirectorRule> &rules)
{
    m_rules = rules;
    saveSettings();
    rebuildMicrophoneRows();
}

// The wide-shot box picks the new choice up at the next refresh(); decisions use it straight away.
void DirectorWindow::setWideScene(qint64 scene)
{
    m_wideScene = scene;
    saveSettings();
}

// Each slider whose value changes triggers saveSettings(), so storing needs no call here. Values
// out of range are clamped: a shortest shot of 0 becomes 1.
void DirectorWindow::setRhythm(int sensitivityDb, int shortestS, int longestS, int silenceS)
{
    m_sensitivity->setValue(sensitivityDb);
    m_shortest->setValue(shortestS);
    m_longest->setValue(longestS);
    m_silence->setValue(silenceS);
}

// Speech is tracked for every rule on every call, even with the window hidden or the director off,
// so a decision can rest on a run of speech that began earlier.
void DirectorWindow::takeLevels(const QHash<QString, float> &levels)
{
    const qint64 t = now();
    // Levels are linear amplitudes, so the dB setting is converted once per call: -35 dB gives
    // 10^(-1.75), about 0.018.
    const float threshold = float(std::pow(10.0, m_sensitivity->value() / 20.0));
    const bool visible = isVisible();
    for (int i = 0; i < m_rules.size(); ++i) {
        DirectorRule &r = m_rules[i];
        // A channel missing from the readings counts as silent, so its run of speech ends like any
        // other.
        r.level = r.channel.isEmpty() ? 0.0f : levels.value(r.channel, 0.0f);
        if (r.level >= threshold) {
            r.lastLoud = t;
            // Set only at the start of a run. Later loud readings leave it alone, so t -
            // speakingSince is the length of the whole run.
            if (r.speakingSince == -1)
                r.speakingSince = t;
        } else if (t - r.lastLoud > kGapMs) {
            // Short pauses between words do not end a run. With the last loud reading at 1000, a
            // quiet one at 1400 keeps it and one at 1401 ends it, after which the speaker has to
            // earn the 700 ms again.
            r.speakingSince = -1;
        }
        // From here on it is drawing only. The meters can be fewer than the rules, because rows
        // may not have been built before the window is first shown.
        if (!visible || i >= m_meters.size())
            continue;
        QProgressBar *meter = m_meters[i];
        // The logarithm of 0 is not finite, so silence is given a value below the bottom of the
        // meter.
        const double db = r.level > 0 ? 20.0 * std::log10(r.level) : -90.0;
        // Maps -60 to 0 dB onto 0 to 100: -35 dB gives 41. Anything outside is clamped.
        meter->setValue(std::clamp(int((db + 60) * 100 / 60), 0, 100));
        // The same test decide() uses, so a green bar means this microphone counts as a speaker.
        const bool talks = r.speakingSince >= 0 && t - r.speakingSince >= kTalkMs;
        const int state = talks ? 2 : 1;
        // Restyling a widget is costly and levels arrive repeatedly, so it is done only when the
        // state changes. An unset property reads as 0, which is neither 1 nor 2, so a new meter is
        // styled on its first pass.
        if (meter->property("talking").toInt() != state) {
            meter->setProperty("talking", state);
            meter->setStyleSheet(fillLookTokens(QStringLiteral("QProgressBar { background: @raised; border: none; "
                                                               "border-radius: 2px; }QProgressBar::chunk { "
                                                               "background: %1; border-radius: 2px; }")
                                                    .arg(talks ? kGreen.name() : QStringLiteral("@muted"))));
        }
    }
    if (m_mode != Off)
        decide();
}

// Works in order: who speaks, how long it has been silent, which scene that asks for, then the
// limits that can hold the switch back. A candidate of 0 means no wish to change.
void DirectorWindow::decide()
{
    const qint64 t = now();
    QList<qint64> speakers;
    bool audible = false;
    for (const DirectorRule &r : std::as_const(m_rules)) {
        if (r.channel.isEmpty() || r.speakingSince < 0)
            continue;
        // Any voice breaks the silence, even one shorter than 700 ms or one whose rule has no
        // scene yet; only a long enough voice with a scene may ask for a camera.
        audible = true;
        if (r.scene > 0 && t - r.speakingSince >= kTalkMs)
            speakers.append(r.scene);
    }
    // 0 stands for no silence running; otherwise this holds the time the silence began.
    if (audible)
        m_silenceSince = 0;
    else if (m_silenceSince == 0)
        m_silenceSince = t;

    const qint64 programNow = programScene ? programScene() : 0;
    // In Auto the shot is what is really on air. In Suggest it is the last suggestion, which the
    // operator may not have taken yet; after a manual cut that is 0, so the program scene is used
    // instead.
    const qint64 current = m_mode == Auto ? programNow : (m_lastChoice != 0 ? m_lastChoice : programNow);

    qint64 candidate = 0;
    QString reason;
    // Several microphones on one camera count as one speaker: scenes 7 and 7 give 7, while 7 and 9
    // go to the wide shot.
    if (speakers.size() == 1 || (speakers.size() > 1 && std::all_of(speakers.begin(), speakers.end(), [&](qint64 s) {
                                     return s == speakers[0];
                                 }))) {
        candidate = speakers[0];
        reason = tr("speaks");
    } else if (speakers.size() > 1) {
        // Without a wide scene this is 0, and the shot stays as it is.
        candidate = m_wideScene;
        reason = tr("several speak");
    } else if (m_silenceSince > 0 && m_wideScene > 0 && t - m_silenceSince >= m_silence->value() * 1000LL) {
        candidate = m_wideScene;
        reason = tr("silence");
    }
    // Applies only when nothing else asks for a change, so a new speaker goes first. With the
    // defaults, a person talking without end is shown for 20 seconds, then the wide shot, and
    // after its 3 seconds the speaker returns.
    if ((candidate == 0 || candidate == current) && m_longest->value() > 0 && m_wideScene > 0 && current != m_wideScene
        && t - m_lastSwitch >= m_longest->value() * 1000LL) {
        candidate = m_wideScene;
        reason = tr("a long shot");
    }
    // The shortest shot holds for every reason, silence and the long shot included. Nothing is
    // queued: the next levels decide afresh.
    if (candidate == 0 || candidate == current || t - m_lastSwitch < m_shortest->value() * 1000LL)
        return;
    if (m_mode == Auto && t < m_pauseUntil)
        return;
    // The scene may already be in Preview, for example put there by the operator; suggesting it
    // again would only log it and restart the shot timer.
    if (m_mode == Suggest && previewScene && previewScene() == candidate)
        return;
    take(candidate, reason);
}

// Asks the owner for the switch, then checks that it happened before recording it.
void DirectorWindow::take(qint64 scene, const QString &reason)
{
    // Used only in texts. It stays empty when the scene list is not installed or lacks this id.
    QString name;
    if (scenes)
        for (const auto &s : scenes())
            if (s.first == scene)
                name = s.second;
    const bool onAir = m_mode == Auto;
    // While this is set noteManualCut() does nothing, so a cut reported from inside putScene() is
    // not taken for the operator's and does not pause the director.
    m_switching = true;
    if (putScene)
        putScene(scene, onAir);
    m_switching = false;
    // Only a switch the main window made is a take: a cut refused during a
    // transition, or a scene gone from the rundown, is tried again later.
    if (onAir && programScene && programScene() != scene)
        return;
    if (!onAir && previewScene && previewScene() != scene)
        return;
    // Reached only after the check, so a switch that did not happen leaves the shot timer alone
    // and is tried again on a later call. Without the program or preview callback there is nothing
    // to check against and the switch counts as made.
    m_lastChoice = scene;
    m_hint->clear();
    m_lastSwitch = now();
    logEvent(LogLevel::Info, QStringLiteral("director"),
             QStringLiteral("%1: %2 (%3)")
                 .arg(onAir ? QStringLiteral("Air") : QStringLiteral("Preview"), name, reason));
    m_state->setText(onAir ? tr("On air: %1 (%2)").arg(name, reason) : tr("In Preview: %1 (%2)").arg(name, reason));
}

// A person's cut restarts the shot timer, so the shortest shot protects it in both active modes.
// Auto is also paused: a cut at 10000 holds it until 18000.
void DirectorWindow::noteManualCut()
{
    if (m_switching || m_mode == Off)
        return;
    m_lastSwitch = now();
    // Makes decide() compare with the program scene in Suggest, since the old suggestion no longer
    // describes the current shot.
    m_lastChoice = 0;
    if (m_mode == Auto) {
        m_pauseUntil = m_lastSwitch + kManualPauseMs;
        m_hint->setText(tr("You cut: the director waits 8 seconds, then goes on."));
    }
}

// Values outside the three modes are ignored, which keeps m_mode usable as an index in
// showState(). Choosing the current mode again still resets the timers and emits the signal.
void DirectorWindow::setMode(int mode)
{
    if (mode < Off || mode > Auto)
        return;
    m_mode = mode;
    // Keeps the last mode that was not Off, so lastMode() still knows it after the director is
    // switched off.
    if (mode != Off)
        m_lastMode = mode;
    if (m_database)
        m_database->setSetting(kModeKey, mode);
    // A fresh start: the first switch waits for the shortest shot from now, and neither an old
    // pause nor an old suggestion carries over.
    m_lastSwitch = now();
    m_pauseUntil = 0;
    m_lastChoice = 0;
    showState();
    emit modeChanged(mode);
}

void DirectorWindow::reload()
{
    loadSettings();
    refresh();
    showState();
}

// Also works without a database: the rules are emptied, the sliders keep their values and the
// labels are still filled in at the end.
void DirectorWindow::loadSettings()
{
    m_rules.clear();
    if (m_database) {
        // Missing or unreadable text parses to an empty array, which gives no rules.
        const QJsonArray array = QJsonDocument::fromJson(m_database->setting(kRulesKey).toString().toUtf8()).array();
        for (const QJsonValue &v : array) {
            DirectorRule r;
            const QJsonObject o = v.toObject();
            // An older rule named a camera's channel by its full address, key and passphrase
            // included: kept by the public id, and stored so below.
            r.channel = publicCaptureId(o.value(QLatin1String("c")).toString());
            // Written as a string; a number from elsewhere is read too.
            const QJsonValue s = o.value(QLatin1String("s"));
            // 0 means no scene. The text "12" gives 12, the text "abc" gives 0, the number 12
            // gives 12 and a missing value gives 0.
            bool ok = false;
            const qint64 id = s.isString() ? s.toString().toLongLong(&ok) : qint64(s.toDouble());
            r.scene = s.isString() ? (ok ? id : 0) : (s.isDouble() ? id : 0);
            m_rules.append(r);
        }
        m_wideScene = m_database->setting(kWideKey, 0).toLongLong();
        // A stored Auto starts as Suggest: nobody cuts on air before the operator says so.
        m_mode = m_database->setting(kModeKey, 1).toInt() != 0 ? Suggest : Off;
        // Without these, the first setValue() would run saveSettings() and write the other
        // sliders' old values over the stored ones before they are read.
        const QSignalBlocker b1(m_sensitivity), b2(m_shortest), b3(m_longest), b4(m_silence);
        m_sensitivity->setValue(m_database->setting(kSensitivityKey, -35).toInt());
        m_shortest->setValue(m_database->setting(kMinKey, 3).toInt());
        m_longest->setValue(m_database->setting(kMaxKey, 20).toInt());
        m_silence->setValue(m_database->setting(kSilenceKey, 5).toInt());
    }
    // Stores the converted channel ids and fills the value labels, which the blocked sliders did
    // not do.
    saveSettings();
}

// Writes all six settings whichever one changed. Only a rule's channel and scene are kept; its
// level and speech times belong to the running session.
void DirectorWindow::saveSettings()
{
    if (m_database) {
        QJsonArray array;
        for (const DirectorRule &r : std::as_const(m_rules))
            array.append(
                QJsonObject{{QStringLiteral("c"), r.channel}, {QStringLiteral("s"), QString::number(r.scene)}});
        m_database->setSetting(kRulesKey, QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact)));
        m_database->setSetting(kWideKey, m_wideScene);
        m_database->setSetting(kSensitivityKey, m_sensitivity->value());
        m_database->setSetting(kMinKey, m_shortest->value());
        m_database->setSetting(kMaxKey, m_longest->value());
        m_database->setSetting(kSilenceKey, m_silence->value());
    }
    m_sensitivityLabel->setText(tr("%1 dB").arg(m_sensitivity->value()));
    m_shortestLabel->setText(secondsText(m_shortest->value(), 0));
    m_silenceLabel->setText(secondsText(m_silence->value(), 0));
    // 0 matches the test in decide() that leaves the long-shot rule out.
    m_longestLabel->setText(m_longest->value() == 0 ? tr("never") : secondsText(m_longest->value(), 0));
}

void DirectorWindow::showEvent(QShowEvent *event)
{
    // Scenes and mixer channels may have changed while the window was hidden, so the boxes are
    // filled again on each show.
    QDialog::showEvent(event);
    refresh();
}

void DirectorWindow::refresh()
{
    rebuildMicrophoneRows();
    const QSignalBlocker block(m_wide);
    m_wide->clear();
    // Ids travel as text in the item data; "0" reads back as 0, no wide scene.
    m_wide->addItem(tr("None: stay on the shot"), QStringLiteral("0"));
    if (scenes)
        for (const auto &s : scenes())
            m_wide->addItem(s.second, QString::number(s.first));
    // findData() gives -1 for a scene no longer listed, and the box then shows the first entry.
    // The stored id is not changed by that.
    m_wide->setCurrentIndex(std::max(0, m_wide->findData(QString::number(m_wideScene))));
}

// Row i, m_meters[i] and m_rules[i] belong together by position, so the rows are rebuilt whenever
// a rule is added or removed.
void DirectorWindow::rebuildMicrophoneRows()
{
    // A layout item does not own its widget, so both are deleted.
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // These lists hold pointers to the widgets just deleted, and takeLevels() reads the meters on
    // its next call.
    m_channelBoxes.clear();
    m_sceneBoxes.clear();
    m_meters.clear();
    if (m_rules.isEmpty()) {
        m_rows->addWidget(
            new QLabel(tr("Press Add a microphone, then choose for each one the scene of the camera that films that "
                          "person.")),
            0, 0, 1, 4);
        return;
    }
    const auto channelList = channels ? channels() : QList<QPair<QString, QString>>();
    const auto sceneList = scenes ? scenes() : QList<QPair<qint64, QString>>();
    for (int i = 0; i < m_rules.size(); ++i) {
        const DirectorRule &r = m_rules[i];
        auto *channel = new QComboBox;
        channel->setObjectName(QStringLiteral("directorChannel%1").arg(i));
        channel->addItem(tr("Choose the microphone"), QString());
        for (const auto &c : channelList)
            channel->addItem(c.second, c.first);
        // A microphone that is absent now gets an entry of its own, so the rule still shows as set
        // and keeps its channel.
        if (!r.channel.isEmpty() && channel->findData(r.channel) < 0)
            channel->addItem(tr("A microphone not in the mixer now"), r.channel);
        channel->setCurrentIndex(std::max(0, channel->findData(r.channel)));
        auto *scene = new QComboBox;
        scene->setObjectName(QStringLiteral("directorScene%1").arg(i));
        scene->addItem(tr("Choose the scene"), QStringLiteral("0"));
        for (const auto &s : sceneList)
            scene->addItem(s.second, QString::number(s.first));
        scene->setCurrentIndex(std::max(0, scene->findData(QString::number(r.scene))));
        auto *meter = new QProgressBar;
        meter->setRange(0, 100);
        meter->setTextVisible(false);
        meter->setFixedHeight(10);
        auto *remove = new QPushButton(QStringLiteral("×"));
        remove->setFixedWidth(30);
        remove->setToolTip(tr("Remove this microphone from the director"));
        m_rows->addWidget(channel, i, 0);
        m_rows->addWidget(new QLabel(QStringLiteral("→")), i, 1);
        m_rows->addWidget(scene, i, 2);
        m_rows->addWidget(meter, i, 3);
        m_rows->addWidget(remove, i, 4);
        m_channelBoxes.append(channel);
        m_sceneBoxes.append(scene);
        m_meters.append(meter);
        connect(channel, &QComboBox::activated, this, [this, i, channel](int index) {
            // After a removal the old rows live on until the rebuild, so a row's index may already
            // be past the end of the rules.
            if (i < m_rules.size()) {
                m_rules[i].channel = channel->itemData(index).toString();
                saveSettings();
            }
        });
        connect(scene, &QComboBox::activated, this, [this, i, scene](int index) {
            if (i < m_rules.size()) {
                m_rules[i].scene = scene->itemData(index).toString().toLongLong();
                saveSettings();
            }
        });
        connect(remove, &QPushButton::clicked, this, [this, i] {
            if (i < m_rules.size())
                m_rules.removeAt(i);
            saveSettings();
            // The rebuild deletes this very button, so it waits until the click has been handled
            // and control is back in the event loop.
            QTimer::singleShot(0, this, &DirectorWindow::rebuildMicrophoneRows);
        });
    }
    m_rows->setColumnStretch(0, 2);
    m_rows->setColumnStretch(2, 2);
    m_rows->setColumnStretch(3, 1);
}

// Brings the buttons and the state line in step with m_mode. The line replaces whatever take()
// last wrote there.
void DirectorWindow::showState()
{
    if (QAbstractButton *b = m_modes->button(m_mode))
        b->setChecked(true);
    for (int i = 0; i < 3; ++i) {
        QAbstractButton *b = m_modes->button(i);
        if (i != m_mode) {
            // Clears the colour a button kept from being the active mode.
            b->setStyleSheet(QString());
            continue;
        }
        const QString bg = i == Off ? QStringLiteral("@raised")
            : i == Suggest          ? QStringLiteral("@brass")
                                    : QStringLiteral("@red");
        const QString fg = i == Off ? QStringLiteral("@text") : QStringLiteral("black");
        b->setStyleSheet(fillLookTokens(
            QStringLiteral("QPushButton { background: %1; color: %2; border-radius: 4px; }").arg(bg, fg)));
    }
    const QString texts[3] = {tr("The director is off."),
                              tr("Listening: the scene of whoever speaks goes into Preview."),
                              tr("Listening: the scene of whoever speaks goes on air.")};
    const QString colours[3] = {QStringLiteral("@muted"), QStringLiteral("@brass"), QStringLiteral("@red")};
    m_state->setText(texts[m_mode]);
    m_state->setStyleSheet(fillLookTokens(QStringLiteral("color: %1;").arg(colours[m_mode])));
}
