// The audio desk of the main window: the mixer, console and equaliser
// handlers, the audio inputs, buses, headphones and microphone, the channel
// list, the meters, the input watchdog and the ducking under intros.
#include "studio/ui/mainwindow.h"

#include "studio/graphics/introwindow.h"

#include "common/logevent.h"
#include "studio/app/database.h"
#include "studio/audio/audiocapture.h"
#include "studio/control/controlwindow.h"
#include "studio/engine/liveengine.h"
#include "studio/graphics/introwindow.h"
#include "studio/model/studiocontext.h"
#include "studio/sources/capturehub.h"
#include "studio/sources/sourceids.h"
#include "studio/ui/audioconsole.h"
#include "studio/ui/audiomixerpanel.h"
#include "studio/ui/equalizerdialog.h"
#include "studio/ui/extrascreenwindow.h"
#include "studio/ui/scenegrid.h"
#include "studio/ui/scenethumbnail.h"
#include "studio/ui/sourceswindow.h"
#include "studio/ui/workspacearea.h"

#include <QActionGroup>
#include <QAudioDevice>
#include <QDateTime>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMediaDevices>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

namespace {

constexpr int kTrackStartedMs = 10000;
constexpr int kTrackMessageMs = 15000;
constexpr int kEvenLevel = 100;
constexpr int kAudioMessageMs = 10000;
constexpr int kConnectedAgainMs = 8000;
constexpr int kMaxSplitChannels = 16;
constexpr int kControlAudioInputsPage = 3;
constexpr float kDuckedGain = 0.12f;
constexpr float kDuckStep = 0.06f;
// Factor per meter tick for the remote's levels: after a peak of 1.0, silence gives 0.8, then
// 0.64, so a slower reader still sees the peak.
constexpr float kRemoteDecay = 0.8f;
constexpr double kSilentDb = -59.5;
constexpr int kAiTextMargin = 16;
constexpr int kAiTextMinimum = 80;

// The kinds whose sources carry sound into the mixer.
bool carriesSound(const Source &s)
{
    // Hidden sources get no strip and no part in a scene's level. Web pages are left out too:
    // rebuildMixer gives them one shared strip.
    return s.visible
        && (s.kind == int(SourceKind::VideoFile) || s.kind == int(SourceKind::Network)
            || s.kind == int(SourceKind::SoundFile) || s.kind == int(SourceKind::SceneMicrophone));
}

QString deviceIdText(const QAudioDevice &device)
{
    // Settings and input lists hold device ids in this form, so comparisons with a device go
    // through it.
    return QString::fromUtf8(device.id());
}

// The description of the output the setting names, else the system default's.
QString outputName(const QString &setting)
{
    QString name = QMediaDevices::defaultAudioOutput().description();
    for (const QAudioDevice &d : QMediaDevices::audioOutputs())
        if (deviceIdText(d) == setting)
            name = d.description();
    return name;
}

float larger(const QPair<float, float> &level)
{
    return std::max(level.first, level.second);
}

QList<int> bandsOf(const AudioFxSettings &fx)
{
    const auto graphic = fx.graphic();
    return QList<int>(graphic.begin(), graphic.end());
}

} // namespace

// Connects directly to the audio engine, the frame engine, the panels and the windows, so they
// must be made before this runs. Faders, cues and effects pass from the widgets through the window
// to m_audio. The meter and input check timers start here; the device change and ducking timers
// are only prepared and wait for an event.
void MainWindow::wireAudio()
{
    m_audio->setClock(m_context->sharedClock()); // before any input opens
    // The mixer and the console show the same channel, so a change made in one is applied and then
    // shown in the other alone.
    connect(m_mixerPanel, &AudioMixerPanel::channelChanged, this, [this](const QString &key, double db, bool muted) {
        onChannelChanged(key, db, muted);
        m_console->setChannel(key, db, muted);
    });
    connect(m_console, &AudioConsole::channelChanged, this, [this](const QString &key, double db, bool muted) {
        onChannelChanged(key, db, muted);
        m_mixerPanel->setChannel(key, db, muted);
    });
    // This window sends only a level, so the mute already stored is handed back unchanged; moving
    // the fader does not unmute.
    connect(m_sourcesWindow, &SourcesWindow::volumeChanged, this,
            [this](const QString &key, double db) { setChannelGain(key, db, m_channelGains.value(key).muted); });

    connect(m_mixerPanel, &AudioMixerPanel::cueChanged, this, [this](const QString &key, bool on) {
        onCueChanged(key, on);
        m_console->showCue(key, on);
    });
    connect(m_console, &AudioConsole::cueChanged, this, [this](const QString &key, bool on) {
        onCueChanged(key, on);
        m_mixerPanel->showCue(key, on);
    });

    connect(m_console, &AudioConsole::routeChanged, this, [this](const QString &key, int routes) {
        // 1 (the programme alone) is every channel's default: not kept.
        if (routes == 1)
            m_audioRoutes.remove(key);
        else
            m_audioRoutes.insert(key, routes);
        // The engine is told even about the default route; dropping it from the map only affects
        // what is saved.
        m_audio->setRoute(key, routes);
        storeAudioRoutes();
    });
    connect(m_console, &AudioConsole::multitrackToggled, this, &MainWindow::recordEveryChannel);

    // Serves three senders, so the equaliser opens with the channel's stored bands whichever of
    // them asked.
    auto requestEqualizer = [this](const QString &key, const QString &name) {
        m_equalizer->showChannel(key, name, bandsOf(m_channelFx.value(key)));
        openToolWindow(m_equalizer);
    };
    connect(m_mixerPanel, &AudioMixerPanel::equalizerRequested, this, requestEqualizer);
    connect(m_console, &AudioConsole::equalizerRequested, this, requestEqualizer);
    connect(m_sourcesWindow, &SourcesWindow::equalizerRequested, this, requestEqualizer);
    connect(m_equalizer, &EqualizerDialog::bandsChanged, this, [this](const QString &key, const QList<int> &bands) {
        AudioFxSettings fx = m_channelFx.value(key);
        int32_t gains[10] = {};
        std::copy_n(bands.begin(), std::min<qsizetype>(bands.size(), 10), gains);
        fx.setGraphic(gains);
        // A band off zero switches the channel's effects on, but flattening the bands does not
        // switch them off, since the same switch covers the other effects.
        fx.on = fx.on || std::any_of(std::begin(gains), std::end(gains), [](int32_t g) { return g != 0; });
        storeChannelFx(key, fx);
        m_console->setFx(key, fx);
    });

    connect(m_mixerPanel, &AudioMixerPanel::masterLevelChanged, this, [this](bool on) {
        const QString master = QStringLiteral("master");
        AudioFxSettings fx = m_channelFx.value(master);
        // Switching on also turns on the effects and the limiter; switching off clears only
        // autoLevel and leaves those two as they are.
        fx.autoLevel = on ? kEvenLevel : 0;
        if (on) {
            fx.on = true;
            fx.limiter = true;
        }
        storeChannelFx(master, fx);
        logEvent(LogLevel::Info, QStringLiteral("audio"),
                 on ? QStringLiteral("Master even level on") : QStringLiteral("Master even level off"));
    });
    connect(m_mixerPanel, &AudioMixerPanel::fxRequested, this,
            [this](const QString &key, const QString &) { m_console->openChannel(key); });
    connect(m_sourcesWindow, &SourcesWindow::consoleRequested, m_console, &AudioConsole::openChannel);
    connect(m_console, &AudioConsole::busDeviceChosen, this, &MainWindow::setBusDevice);

    m_meterTimer = new QTimer(this);
    m_meterTimer->setInterval(kMeterMs);
    connect(m_meterTimer, &QTimer::timeout, this, &MainWindow::refreshMeters);
    m_meterTimer->start();
    m_inputCheckTimer = new QTimer(this);
    m_inputCheckTimer->setInterval(kInputCheckMs);
    connect(m_inputCheckTimer, &QTimer::timeout, this, &MainWindow::checkAudioInputs);
    m_inputCheckTimer->start();
    // The sound server's device events: a check shortly after, once the list settled.
    m_inputChangeTimer = new QTimer(this);
    m_inputChangeTimer->setSingleShot(true);
    m_inputChangeTimer->setInterval(kInputChangeMs);
    connect(m_inputChangeTimer, &QTimer::timeout, this, &MainWindow::checkAudioInputs);
    auto *devices = new QMediaDevices(this);
    // Each event restarts the single-shot timer, so a burst of device changes ends in one check,
    // kInputChangeMs after the last. start is overloaded, hence qOverload.
    connect(devices, &QMediaDevices::audioInputsChanged, m_inputChangeTimer, qOverload<>(&QTimer::start));
    m_duckTimer = new QTimer(this);
    m_duckTimer->setInterval(kDuckStepMs);
    connect(m_duckTimer, &QTimer::timeout, this, &MainWindow::stepDucking);
    connect(m_engine, &LiveEngine::introStateChanged, this, &MainWindow::onIntroStateChanged);

    m_aiAudioButton = findChild<QPushButton *>(QStringLiteral("aiAudioKey"));
    if (m_aiAudioButton) {
        connect(m_aiAudioButton, &QPushButton::toggled, this, &MainWindow::switchAiAudio);
        const bool on = m_database->setting(QStringLiteral("aiaudio/on"), false).toBool();
        // Blocked so that restoring the stored state does not run switchAiAudio, which would write
        // the setting and log it again; the engine and the key's look are set directly below
        // instead.
        const QSignalBlocker block(m_aiAudioButton);
        m_aiAudioButton->setChecked(on);
        m_audio->setAiAudio(on);
        updateAiAudioButton({});
    }
    // The control window owns the input list; the window only applies it.
    connect(this, &MainWindow::audioInputRequested, m_controlWindow, &ControlWindow::addAudioInput);
    connect(this, &MainWindow::audioInputRemoveRequested, m_controlWindow, &ControlWindow::removeAudioInput);
    connect(m_controlWindow, &ControlWindow::audioInputsChanged, this, &MainWindow::applyAudioInputs);
    // After the settings are loaded: the inputs, the microphone, the headphones and the buses.
    QTimer::singleShot(0, this, [this] {
        // An empty list is skipped; applyMicrophone rebuilds the mixer in either case, so the
        // strips appear even without inputs.
        if (const QJsonArray inputs = m_controlWindow->audioInputList(); !inputs.isEmpty())
            applyAudioInputs(inputs);
        applyMicrophone();
        applyHeadphones();
        applyBusOutput(0);
        applyBusOutput(1);
    });
}

void MainWindow::onChannelChanged(const QString &key, double db, bool muted)
{
    setChannelGain(key, db, muted);
}

void MainWindow::onCueChanged(const QString &key, bool on)
{
    if (on)
        m_cueChannels.insert(key);
    else
        m_cueChannels.remove(key);
    m_audio->setCue(key, on);
}

void MainWindow::storeChannelFx(const QString &key, const AudioFxSettings &fx)
{
    setChannelFx(key, fx);
}

void MainWindow::recordEveryChannel(bool on)
{
    if (on) {
        const QString folder =
            QDir(m_settings.recordFolder)
                .filePath(
                    tr("Audio %1").arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH-mm-ss"))));
        QString why;
        if (m_audio->startTrackRecording(folder, &why))
            showStatus(tr("Recording every channel to %1").arg(QDir::toNativeSeparators(folder)), kTrackStartedMs);
        else
            showStatus(tr("Separate audio tracks could not start: %1").arg(why), kTrackMessageMs);
    } else {
        const QString folder = m_audio->trackFolder();
        m_audio->stopTrackRecording();
        showStatus(tr("Separate audio tracks saved in %1").arg(QDir::toNativeSeparators(folder)), kTrackMessageMs);
    }
    // Reads the real state back, so a failed start leaves the console's key off. Recorded tracks
    // count as an active output, hence the update after it.
    m_console->showMultitrack(m_audio->recordingTracks());
    updateAudioActivity();
}

// -- inputs, microphone, buses and headphones --

void MainWindow::applyAudioInputs(const QJsonArray &inputs)
{
    // Brings the open inputs in line with the list: entries that are gone or changed are stopped,
    // unchanged ones run on without a break, and the rest are opened. checkAudioInputs also calls
    // it as its retry, with the same list, and relies on running inputs being left untouched.
    m_audioInputList = inputs;
    QHash<int, QJsonObject> wanted;
    for (const QJsonValue &v : inputs)
        wanted.insert(v.toObject().value(QLatin1String("id")).toInt(), v.toObject());
    for (auto it = m_openAudioInputs.begin(); it != m_openAudioInputs.end();) {
        const auto w = wanted.constFind(it.key());
        // Device and split decide together; going from one stereo channel to separate inputs needs
        // the device opened afresh.
        if (w != wanted.cend() && w->value(QLatin1String("device")).toString() == it->device
            && w->value(QLatin1String("split")).toBool() == it->split) {
            ++it;
            continue;
        }
        m_audio->stopInput(it.key());
        it = m_openAudioInputs.erase(it);
    }
    QList<QPair<QString, QString>> channels;
    const QList<QAudioDevice> devices = QMediaDevices::audioInputs();
    for (int k = 0; k < inputs.size(); ++k) {
        const QJsonObject input = inputs[k].toObject();
        const int id = input.value(QLatin1String("id")).toInt();
        if (const auto open = m_openAudioInputs.constFind(id); open != m_openAudioInputs.cend()) {
            channels += open->channels;
            continue;
        }
        const QString device = input.value(QLatin1String("device")).toString();
        const bool split = input.value(QLatin1String("split")).toBool();
        // The fallback name uses the position in the list: the second entry is "Audio input 2"
        // when its device is not found.
        QString label = tr("Audio input %1").arg(k + 1);
        for (const QAudioDevice &d : devices)
            if (deviceIdText(d) == device)
                label = d.description();
        QString error;
        const QList<QPair<QString, int>> opened = m_audio->startInput(id, device, split, &error);
        // checkAudioInputs retries a failing input again and again; this key makes the failure
        // show once until the input opens. Another device or split makes another key and so a new
        // message.
        const QString failureKey = QStringLiteral("%1/%2/%3").arg(id).arg(device).arg(split);
        if (opened.isEmpty()) {
            if (!m_reportedInputFailures.contains(failureKey)) {
                m_reportedInputFailures.insert(failureKey);
                showStatus(QStringLiteral("%1: %2").arg(label, error), kAudioMessageMs);
            }
            continue;
        }
        m_reportedInputFailures.remove(failureKey);
        OpenAudioInput entry{device, split, {}};
        // Number 0 is an input taken as a whole and keeps the bare label; separate ones become
        // "label 1", "label 2" and so on.
        for (const auto &[channelId, number] : opened)
            entry.channels.append({channelId, number == 0 ? label : QStringLiteral("%1 %2").arg(label).arg(number)});
        channels += entry.channels;
        m_openAudioInputs.insert(id, entry);
    }
    // The stored gains go to the listed channels, newly opened ones included, so a channel muted
    // earlier comes back muted after its device reconnects.
    for (const auto &[key, label] : std::as_const(channels)) {
        const ChannelState state = m_channelGains.value(key);
        m_audio->setGain(key, state.db, state.muted);
    }
    m_mixerInputLabels = channels;
    rebuildMixer();
}

void MainWindow::applyMicrophone()
{
    if (!m_settings.micOn) {
        m_audio->stopMicrophone();
        m_microphoneOnMixer = false;
        rebuildMixer();
        return;
    }
    QString error;
    // The flag decides whether rebuildMixer lists a microphone strip; a failed start clears it, so
    // no strip appears for a microphone that is not running.
    m_microphoneOnMixer = m_audio->startMicrophone(m_settings.micDevice, &error);
    if (!m_microphoneOnMixer)
        showStatus(tr("Microphone: %1").arg(error), kAudioMessageMs);
    rebuildMixer();
}

void MainWindow::applyBusOutput(int bus)
{
    if (bus < 0 || bus >= int(m_busDevices.size()))
        return;
    // The setting has three forms: empty for off, "default" for the system's output, passed on as
    // an empty id, or a device id. applyHeadphones reads the same forms.
    const QString setting = m_busDevices[size_t(bus)];
    if (setting.isEmpty()) {
        m_audio->stopBus(bus);
        return;
    }
    QString error;
    if (!m_audio->startBus(bus, setting == QLatin1String("default") ? QString() : setting, &error))
        showStatus(tr("Bus %1: %2").arg(bus == 0 ? QStringLiteral("A") : QStringLiteral("B"), error), kAudioMessageMs);
}

// The choice is stored before the bus is opened, so it is kept even when the device fails to
// start. 0 is bus A and 1 is bus B; a number out of range is dropped unsaved.
void MainWindow::setBusDevice(int bus, const QString &deviceId)
{
    if (bus < 0 || bus >= int(m_busDevices.size()))
        return;
    m_busDevices[size_t(bus)] = deviceId;
    m_database->setSetting(bus == 0 ? QStringLiteral("audio/busA") : QStringLiteral("audio/busB"), deviceId);
    applyBusOutput(bus);
}

void MainWindow::applyHeadphones()
{
    const QString setting = m_settings.headphones;
    if (setting.isEmpty()) {
        m_audio->stopMonitor();
        return;
    }
    QString error;
    if (!m_audio->startMonitor(setting == QLatin1String("default") ? QString() : setting, &error))
        showStatus(tr("Headphones: %1").arg(error), kAudioMessageMs);
}

// Keeps the map, the engine and the database in step. The Master's level key shows as on only when
// autoLevel is set and the effects are on as well.
void MainWindow::setChannelFx(const QString &key, const AudioFxSettings &fx)
{
    m_channelFx.insert(key, fx);
    m_audio->setVoiceSettings(key, fx);
    if (key == QLatin1String("master"))
        m_mixerPanel->setMasterLevel(fx.on && fx.autoLevel > 0);
    saveChannelFx();
}

void MainWindow::saveChannelFx()
{
    QJsonObject all;
    for (auto it = m_channelFx.cbegin(); it != m_channelFx.cend(); ++it)
        all.insert(it.key(), audioFxToJson(it.value()));
    m_database->setSetting(QStringLiteral("audio/fx"),
                           QString::fromUtf8(QJsonDocument(all).toJson(QJsonDocument::Compact)));
}

void MainWindow::fillHeadphonesMenu(QMenu *menu)
{
    menu->clear();
    auto *group = new QActionGroup(menu);
    group->setExclusive(true);
    QList<QPair<QString, QString>> choices{{tr("Off"), QString()}, {tr("System default"), QStringLiteral("default")}};
    for (const QAudioDevice &d : QMediaDevices::audioOutputs())
        choices.append({d.description(), deviceIdText(d)});
    // The ids take the forms applyHeadphones reads, so comparing them with the setting ticks the
    // current choice. A saved device that is not connected leaves nothing ticked.
    for (const auto &[label, id] : std::as_const(choices)) {
        QAction *action = menu->addAction(label);
        action->setCheckable(true);
        action->setChecked(id == m_settings.headphones);
        action->setData(id);
        group->addAction(action);
        connect(action, &QAction::triggered, this, [this, id] {
            m_settings.headphones = id;
            applyHeadphones();
            saveSettings();
        });
    }
}

void MainWindow::fillAudioInputMenu(QMenu *menu)
{
    menu->clear();
    // Devices in the input list or used by the microphone are greyed out, so this menu cannot add
    // one of them a second time. A microphone without a device of its own stands for the system
    // default, whose id is looked up here.
    QSet<QString> inUse;
    for (const QJsonValue &v : std::as_const(m_audioInputList))
        inUse.insert(v.toObject().value(QLatin1String("device")).toString());
    if (m_settings.micOn)
        inUse.insert(m_settings.micDevice.isEmpty() ? deviceIdText(QMediaDevices::defaultAudioInput())
                                                    : m_settings.micDevice);
    const QList<QAudioDevice> devices = QMediaDevices::audioInputs();
    for (const QAudioDevice &d : devices) {
        const QString id = deviceIdText(d);
        const bool used = inUse.contains(id);
        // Devices with fewer than 3 channels get one plain entry; from 3 on, a submenu offers one
        // stereo channel or each input by itself, so an 8-channel device shows "Every input
        // separately (8)".
        if (d.maximumChannelCount() < 3) {
            QAction *action = menu->addAction(d.description());
            action->setEnabled(!used);
            // Only a request: the control window takes it into its list, and its
            // audioInputsChanged signal then leads to applyAudioInputs.
            connect(action, &QAction::triggered, this, [this, id] { emit audioInputRequested(id, false); });
            continue;
        }
        QMenu *sub = menu->addMenu(d.description());
        sub->setEnabled(!used);
        connect(sub->addAction(tr("One stereo channel")), &QAction::triggered, this,
                [this, id] { emit audioInputRequested(id, false); });
        connect(sub->addAction(tr("Every input separately (%1)").arg(d.maximumChannelCount())), &QAction::triggered,
                this, [this, id] { emit audioInputRequested(id, true); });
    }
    if (devices.isEmpty())
        menu->addAction(tr("No microphone is connected"))->setEnabled(false);
    menu->addSeparator();
    connect(menu->addAction(tr("Audio inputs...")), &QAction::triggered, this, [this] {
        m_controlWindow->showPage(kControlAudioInputsPage);
        openToolWindow(m_controlWindow);
    });
}

// Closes inputs that failed or whose device is gone, then reopens what can be opened. It runs on a
// steady timer and shortly after device changes; when no closed input has its device present, it
// returns without rebuilding the mixer.
void MainWindow::checkAudioInputs()
{
    QSet<QString> present;
    for (const QAudioDevice &d : QMediaDevices::audioInputs())
        present.insert(deviceIdText(d));
    bool reopen = false;
    for (auto it = m_openAudioInputs.begin(); it != m_openAudioInputs.end();) {
        // The sound server moves the stream of a vanished device to another
        // one, which keeps it "healthy": an absent device counts as failed.
        if (!m_audio->inputFailed(it.key()) && present.contains(it->device)) {
            ++it;
            continue;
        }
        // A failed input whose device is still there is retried at once; one whose device is gone
        // waits until the device shows up again.
        reopen = reopen || present.contains(it->device);
        m_audio->stopInput(it.key());
        it = m_openAudioInputs.erase(it);
    }
    for (const QJsonValue &v : std::as_const(m_audioInputList)) {
        const QJsonObject input = v.toObject();
        if (!m_openAudioInputs.contains(input.value(QLatin1String("id")).toInt(0))
            && present.contains(input.value(QLatin1String("device")).toString()))
            reopen = true;
    }
    if (!reopen)
        return;
    // Taken after the failed inputs were removed, so an id that is open afterwards but not in here
    // has just been brought back. Each of its channels is announced.
    const QList<int> before = m_openAudioInputs.keys();
    applyAudioInputs(m_audioInputList);
    for (const QJsonValue &v : std::as_const(m_audioInputList)) {
        const int id = v.toObject().value(QLatin1String("id")).toInt();
        if (before.contains(id) || !m_openAudioInputs.contains(id))
            continue;
        for (const auto &[key, name] : std::as_const(m_openAudioInputs[id].channels)) {
            const QString text = tr("Audio input connected again: %1").arg(name);
            logEvent(LogLevel::Info, QStringLiteral("audio"), text);
            showStatus(text, kConnectedAgainMs);
        }
    }
}

// -- the channel list --

void MainWindow::rebuildMixer()
{
    // Builds the strip lists from scratch. Gains, mutes, cues and effects are looked up by key in
    // the stored state, so strips can be thrown away and remade without losing their settings.
    QSet<QString> onAir = sceneCaptureIds(programScene());
    onAir.unite(layoutCaptureIds());
    auto channel = [this](const QString &key, const QString &name, bool air) {
        MixerChannel c;
        c.key = key;
        c.name = name;
        const ChannelState state = m_channelGains.value(key);
        c.gain = state.db;
        c.muted = state.muted;
        c.onAir = air;
        c.cue = m_cueChannels.contains(key);
        const AudioFxSettings fx = m_channelFx.value(key);
        c.effectsOn = fx.on;
        c.equalizerOn = eqActive(fx);
        return c;
    };
    QList<MixerChannel> list{channel(QStringLiteral("master"), tr("Master"), false),
                             channel(QStringLiteral("headphones"), tr("Headphones"), false)};
    // The microphone and the audio inputs belong to no scene, so they are marked on air whichever
    // scene is in Program.
    if (m_microphoneOnMixer)
        list.append(channel(QStringLiteral("microphone"), tr("Microphone"), true));
    for (const auto &[key, name] : std::as_const(m_mixerInputLabels))
        list.append(channel(key, name, true));
    QSet<QString> seen;
    bool pages = false;
    for (const Scene &scene : std::as_const(m_scenes))
        for (const Source &s : scene.sources) {
            pages = pages || (s.visible && s.kind == int(SourceKind::WebPage));
            if (!carriesSound(s))
                continue;
            // Sources with the same capture id in several scenes get a single strip, named after
            // the first scene that holds one.
            const QString id = sourceCaptureId(s);
            if (id.isEmpty() || seen.contains(id))
                continue;
            seen.insert(id);
            list.append(channel(id, QStringLiteral("%1: %2").arg(scene.name, s.name), onAir.contains(id)));
        }
    // Pages share one strip, since syncPageSound silences them together; it is marked on air while
    // at least one browser id is.
    if (pages) {
        const bool pageOnAir = std::any_of(onAir.cbegin(), onAir.cend(),
                                           [](const QString &id) { return id.startsWith(QLatin1String("browser")); });
        list.append(channel(QStringLiteral("pagesound"), tr("Browser"), pageOnAir));
    }
    m_mixerChannels = list;
    m_consoleChannels = list;
    // Added after the copy, so the buses appear in the console but not in the mixer; cue and
    // effect marks are cleared for them.
    for (int bus = 0; bus < 2; ++bus) {
        MixerChannel b = channel(busId(bus), bus == 0 ? tr("Bus A") : tr("Bus B"), false);
        b.cue = b.effectsOn = b.equalizerOn = false;
        m_consoleChannels.append(b);
    }
    m_recordingChannels.clear();
    QHash<QString, QString> names;
    for (const MixerChannel &c : std::as_const(list))
        if (c.key != QLatin1String("headphones")) {
            m_recordingChannels.append({c.key, c.name});
            names.insert(c.key, c.name);
        }
    m_audio->setChannelNames(names);
    showSoundDeskChannels();
}

// -- meters --

void MainWindow::refreshMeters()
{
    const QHash<QString, QPair<float, float>> sources = m_audio->takeLevels();
    for (const MixerChannel &c : std::as_const(m_mixerChannels)) {
        const QPair<float, float> meter = m_audio->takeChannelMeter(c.key);
        const QPair<float, float> source = sources.value(c.key, {0.0f, 0.0f});
        // A strip can have a source level, a channel meter or both; the louder of the two is shown
        // per side, with 0 for a key that has no source.
        const float left = std::max(source.first, meter.first);
        const float right = std::max(source.second, meter.second);
        const float level = std::max(left, right);
        emit channelLevel(c.key, left, right);
        m_currentLevels.insert(c.key, level);
        float &loudest = m_loudestLevels[c.key];
        loudest = std::max(loudest, level);
        float &remote = m_remoteLevels[c.key];
        remote = std::max(remote * kRemoteDecay, level);
    }
    for (int bus = 0; bus < 2; ++bus) {
        const QString key = busId(bus);
        const QPair<float, float> meter = m_audio->takeChannelMeter(key);
        emit channelLevel(key, meter.first, meter.second);
        float &loudest = m_loudestLevels[key];
        loudest = std::max(loudest, larger(meter));
    }
    if (m_aiAudioButton)
        updateAiAudioButton(m_aiAudioButton->isChecked() ? m_audio->speakingChannels() : QStringList());
    auto sceneLevel = [&sources](const Scene &scene) {
        float level = 0;
        for (const Source &s : scene.sources)
            if (carriesSound(s))
                level = std::max(level, larger(sources.value(sourceCaptureId(s), {0.0f, 0.0f})));
        return level;
    };
    const qsizetype thumbnails = std::min(m_scenes.size(), m_sceneThumbnails.size());
    for (qsizetype i = 0; i < thumbnails; ++i)
        m_sceneThumbnails[i]->setLevel(sceneLevel(m_scenes[i]));
    const bool gridOpen = !m_workspace->screenKeys().isEmpty() && m_workspace->screenKeys().first()->isChecked();
    if (gridOpen && m_workspace->sceneGrid())
        for (qsizetype i = 0; i < m_scenes.size(); ++i)
            m_workspace->sceneGrid()->setLevel(int(i), sceneLevel(m_scenes[i]));
}

// -- ducking under intros --

void MainWindow::setIntroState(bool playing, bool quiet, const QString &clipId)
{
    // The clip id and the quiet flag hold only while an intro plays. The timer is started at the
    // end of an intro too: stepDucking leads the gain to its new target and stops the timer once
    // nothing plays and 1.0 is reached.
    m_introPlaying = playing;
    m_introQuiet = playing && quiet;
    m_introClipId = playing ? clipId : QString();
    m_duckTimer->start();
}

bool MainWindow::duckingRuns() const
{
    return m_duckTimer->isActive();
}

void MainWindow::stepDucking()
{
    const float target = m_introPlaying && m_introQuiet ? kDuckedGain : 1.0f;
    // min and max make the last step land exactly on the target, so the equality test below is met
    // despite the rounding of float steps.
    m_duckGain =
        target > m_duckGain ? std::min(target, m_duckGain + kDuckStep) : std::max(target, m_duckGain - kDuckStep);
    // A take's sound cross-fade writes the same table meanwhile.
    if (!m_transitionRunning) {
        // Worked out on each step, so a take during the intro is followed: ids now on air get the
        // ducked gain and those that left go back to 1.0. The intro's own clip is taken out, or it
        // would be ducked as well.
        QSet<QString> inputs = sceneCaptureIds(programScene());
        inputs.unite(layoutCaptureIds());
        inputs.remove(m_introClipId);
        for (const QString &id : std::as_const(m_duckedIds))
            if (!inputs.contains(id))
                m_audio->setKeyValue(id, 1.0f);
        for (const QString &id : std::as_const(inputs))
            m_audio->setKeyValue(id, m_duckGain);
        m_duckedIds = inputs;
    }
    // While an intro plays the timer runs on even at the target, so that scene changes are still
    // caught. At the end the key values are cleared, unless a take is using them for its
    // cross-fade.
    if (m_duckGain == target && !m_introPlaying) {
        if (!m_transitionRunning)
            m_audio->clearKeyValues();
        m_duckedIds.clear();
        m_duckTimer->stop();
    }
}

// -- page sound, routes, activity, the AI audio key and the strip menu --

bool isChannelSilent(const QHash<QString, MainWindow::ChannelState> &gains, const QString &key)
{
    // A channel with no stored state counts as audible; -60 dB is silent, -59 dB is not.
    const auto it = gains.constFind(key);
    return it != gains.cend() && (it->muted || it->db <= kSilentDb);
}

void MainWindow::syncPageSound()
{
    // Page sound is silenced at the hub when either the shared page strip or the Master is muted
    // or turned right down.
    m_hub->setPageSoundSilent(isChannelSilent(m_channelGains, QStringLiteral("pagesound"))
                              || isChannelSilent(m_channelGains, QStringLiteral("master")));
}

void MainWindow::storeAudioRoutes()
{
    QJsonObject routes;
    for (auto it = m_audioRoutes.cbegin(); it != m_audioRoutes.cend(); ++it)
        routes.insert(it.key(), it.value());
    m_database->setSetting(QStringLiteral("audio/routes"),
                           QString::fromUtf8(QJsonDocument(routes).toJson(QJsonDocument::Compact)));
    m_database->setSetting(QStringLiteral("audio/busA"), m_busDevices[0]);
    m_database->setSetting(QStringLiteral("audio/busB"), m_busDevices[1]);
}

void MainWindow::updateAudioActivity()
{
    const bool jobs = m_recordings->anyJobRunning();
    // Worked out anew from all the users of sound, so the end of one of them does not switch it
    // off for the rest.
    m_audio->setOutputsActive(m_mainEncoder->state() == StreamEncoder::Live || jobs || m_audio->recordingTracks()
                              || m_guestActive);
}

void MainWindow::switchAiAudio(bool on)
{
    m_audio->setAiAudio(on);
    m_database->setSetting(QStringLiteral("aiaudio/on"), on);
    logEvent(LogLevel::Info, QStringLiteral("audio"),
             on ? QStringLiteral("JORV AI Audio on") : QStringLiteral("JORV AI Audio off"));
    // A text that no state produces, so the comparison in updateAiAudioButton fails and the key is
    // redrawn.
    m_aiAudioText = QStringLiteral("-");
    updateAiAudioButton({});
}

void MainWindow::updateAiAudioButton(const QStringList &speaking)
{
    if (!m_aiAudioButton)
        return;
    const bool on = m_aiAudioButton->isChecked();
    QStringList labels;
    // A speaking key that has no strip adds no name; if none of them has one, the text is the same
    // as when nobody speaks.
    for (const QString &key : speaking)
        for (const MixerChannel &c : std::as_const(m_mixerChannels))
            if (c.key == key)
                labels.append(c.name);
    const QString text = !on ? tr("AI Audio: off")
        : labels.isEmpty()   ? tr("AI Audio: on")
                             : tr("AI Audio · speaks: %1").arg(labels.join(QStringLiteral(", ")));
    // refreshMeters calls this on each tick, so an unchanged text returns before the style sheet
    // is set again. The full text is compared, not the shortened one on the key.
    if (text == m_aiAudioText)
        return;
    m_aiAudioText = text;
    const int width = std::max(m_aiAudioButton->width() - kAiTextMargin, kAiTextMinimum);
    m_aiAudioButton->setText(m_aiAudioButton->fontMetrics().elidedText(text, Qt::ElideRight, width));
    m_aiAudioButton->setStyleSheet(
        on ? QStringLiteral("QPushButton { background: %1; color: black; font-weight: 600; }")
                 .arg(labels.isEmpty() ? QStringLiteral("#f5a623") : QStringLiteral("#14c85a"))
           : QString());
}

// Gives a menu for input strips and null for other channels, which the caller must expect. The
// menu deletes itself when closed, so the pointer must not be kept.
QMenu *MainWindow::stripMenu(const QString &key)
{
    if (!key.startsWith(QLatin1String("input:")))
        return nullptr;
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The second part of the key is the input's id: a key that begins "input:3:" gives 3.
    const int input = key.section(QLatin1Char(':'), 1, 1).toInt();
    connect(menu->addAction(tr("Remove this microphone")), &QAction::triggered, this, [this, input] {
        // After the menu has closed, never inside its own handler.
        QMetaObject::invokeMethod(
            this, [this, input] { emit audioInputRemoveRequested(input); }, Qt::QueuedConnection);
    });
    return menu;
}

void MainWindow::onIntroStateChanged(bool playing)
{
    if (m_introKey)
        m_introKey->setStyleSheet(
            playing ? QStringLiteral("background-color: #c62828; color: white; font-weight: bold;") : QString());
    if (playing)
        return;
    // Must come before setIntroState, which empties m_introClipId.
    if (!m_introClipId.isEmpty())
        m_hub->stopVideo(m_introClipId);
    m_playingIntro = -1;
    if (m_introWindow)
        m_introWindow->setPlayingIndex(-1);
    setIntroState(false, false, QString());
    refreshInputs();
    // The waiting action is cleared before it runs, so if it starts another intro, the end of that
    // one does not repeat it.
    const int action = std::exchange(m_afterIntroAction, 0);
    runAfterIntro(action);
}
