// The sound desk: the mixer, console and equaliser handlers, the buses and
// headphones, the channel list, the meters, the ducking under intros, the
// surround window's hooks and the mixer tools' snapshots.
#include "studio/ui/sound/sounddeskarea.h"

#include "common/logevent.h"
#include "studio/app/database.h"
#include "studio/audio/audiocapture.h"
#include "studio/audio/surround.h"
#include "studio/model/studiocontext.h"
#include "studio/sources/capturehub.h"
#include "studio/ui/sound/consolemeter.h"
#include "studio/sources/sourceids.h"
#include "studio/ui/content/sourceswindow.h"
#include "studio/ui/sound/audioconsole.h"
#include "studio/ui/sound/audiomixerpanel.h"
#include "studio/ui/sound/equalizerdialog.h"
#include "studio/ui/sound/mixertoolswindow.h"
#include "studio/ui/sound/surroundwindow.h"

#include <QActionGroup>
#include <QAudioDevice>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QJsonDocument>
#include <QMediaDevices>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QTextStream>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <array>

namespace {

// How long each status message stays up, in milliseconds. The news that separate tracks started
// clears sooner than the messages about how the recording ended, which name a folder or an error.
constexpr int kTrackStartedMs = 10000;
constexpr int kTrackMessageMs = 15000;
constexpr int kEvenLevel = 100;
constexpr int kAudioMessageMs = 10000;
// The gain goes from full (1.0) to kDuckedGain in steps of kDuckStep, one per tick of the duck
// timer, so a larger step makes both the fall and the return faster.
constexpr float kDuckedGain = 0.12f;
constexpr float kDuckStep = 0.06f;
// Factor applied to the remote's level at each meter tick. After a peak of 1.0 followed by silence
// the remote reads 0.8, 0.64, 0.512 and so on; a louder new level replaces the falling value at
// once.
constexpr float kRemoteDecay = 0.8f;
// A fader at or below this level counts as silent just as a muted one does: -60 dB is silent, -59
// dB is not.
constexpr double kSilentDb = -59.5;
constexpr int kAiTextMargin = 16;
constexpr int kAiTextMinimum = 80;

// The kinds whose sources carry sound into the mixer.
bool carriesSound(const Source &s)
{
    // Web pages are left out because they share the one "pagesound" strip. The channel list and
    // the scene levels both use this test, so a kind added here gets a strip and also counts in
    // its scene's level.
    return s.visible
        && (s.kind == int(SourceKind::VideoFile) || s.kind == int(SourceKind::Network)
            || s.kind == int(SourceKind::SoundFile) || s.kind == int(SourceKind::SceneMicrophone));
}

QString deviceIdText(const QAudioDevice &device)
{
    // outputDescription turns a stored setting back into bytes with toUtf8 before comparing it
    // with a device's id, so both directions have to use the same encoding.
    return QString::fromUtf8(device.id());
}

float larger(const QPair<float, float> &level)
{
    return std::max(level.first, level.second);
}

QList<int> bandsOf(const AudioFxSettings &fx)
{
    // Held in a local so that begin and end below belong to the same container.
    const auto graphic = fx.graphic();
    return QList<int>(graphic.begin(), graphic.end());
}

// The name of a stored output setting: "" off, "default" or a device id.
QString outputDescription(const QString &setting)
{
    if (setting.isEmpty())
        return QString();
    // Neither "default" nor the id of a device that is no longer present matches an output here,
    // so both fall through to the name of the system's default output.
    const QByteArray id = setting.toUtf8();
    for (const QAudioDevice &d : QMediaDevices::audioOutputs())
        if (d.id() == id)
            return d.description();
    return QMediaDevices::defaultAudioOutput().description();
}

// Converts the desk's own channel records to the global MixerChannel that the mixer panel and the
// console take. A field added to one of the two types reaches the strips once it is copied here as
// well.
QList<::MixerChannel> shownChannels(const QList<SoundDeskArea::MixerChannel> &list)
{
    QList<::MixerChannel> out;
    out.reserve(list.size());
    for (const SoundDeskArea::MixerChannel &c : list) {
        ::MixerChannel m;
        m.key = c.key;
        m.name = c.name;
        m.shown = c.shown;
        m.gainDb = c.gain;
        m.muted = c.muted;
        m.onAir = c.onAir;
        m.cue = c.cue;
        m.fxOn = c.effectsOn;
        m.eqActive = c.equalizerOn;
        out.append(m);
    }
    return out;
}

AudioFxSettings defaultMasterStrip()
{
    // Used by loadChannelFx when no master strip is stored. The strip is on and autoLevel is above
    // zero, so the panel's even level key shows as on from the first start.
    AudioFxSettings master;
    master.on = true;
    master.limiter = true;
    master.autoLevel = 100;
    return master;
}

constexpr int kMaxSyncDelayMs = 1000;
constexpr int kGlideTickMs = 30;
constexpr double kDefaultGainDb = -6; // a channel without a stored state

// The console's commands with the number of parts after "=".
struct ConsoleCommand
{
    // Kept with its "=" because the lookup compares it with the command's text up to and including
    // that sign.
    const char *name;
    int parts;
};
// The number is how many comma-separated parts must follow: "route=microphone,PGM|A" has two,
// since "|" does not separate parts. A command added here also needs its own branch in
// runConsoleCommand, because the last branch there takes whatever is left and writes a report
// file.
constexpr ConsoleCommand kConsoleCommands[] = {
    {"route=", 2}, {"bus=", 2}, {"chlevel=", 2}, {"fxknob=", 3}, {"click=", 1}, {"console=", 1}, {"busreport=", 1},
};

} // namespace

// The widgets come later. makeMixerPanel and makeWindows have to run before wire, which connects
// the panel, the console and the equaliser without checking them, and wireDesk in turn needs the
// meter timer that wire creates.
SoundDeskArea::SoundDeskArea(Services services, Host host, QObject *parent)
    : QObject(parent),
      m_services(services),
      m_host(std::move(host)),
      m_database(services.database),
      m_audio(services.audio),
      m_hub(services.hub)
{
    // A source that cannot open says so on its strip.
    if (m_hub)
        connect(m_hub, &CaptureHub::captureError, this, &SoundDeskArea::rebuildMixer);
}

AudioMixerPanel *SoundDeskArea::makeMixerPanel()
{
    // Made without a parent: it belongs to no widget tree until the caller places it in one, while
    // the desk keeps the pointer to update its strips.
    m_mixerPanel = new AudioMixerPanel;
    return m_mixerPanel;
}

void SoundDeskArea::makeWindows(QWidget *window)
{
    // Both windows are children of the given window and are destroyed with it.
    m_console = new AudioConsole(window);
    m_equalizer = new EqualizerDialog(window);
}

void SoundDeskArea::wire(Desk desk)
{
    m_sourcesWindow = desk.sources;
    m_audio->setClock(m_services.context->sharedClock()); // before any input opens
    // The control that was moved is not written back to. onChannelChanged stores and plays the
    // value, then the other displays are told. setChannelGain is for changes from elsewhere and
    // updates all of them.
    connect(m_mixerPanel, &AudioMixerPanel::channelChanged, this, [this](const QString &key, double db, bool muted) {
        onChannelChanged(key, db, muted);
        m_console->setChannel(key, db, muted);
        m_sourcesWindow->showChannelGain(key, db);
    });
    connect(m_console, &AudioConsole::channelChanged, this, [this](const QString &key, double db, bool muted) {
        onChannelChanged(key, db, muted);
        m_mixerPanel->setChannel(key, db, muted);
        m_sourcesWindow->showChannelGain(key, db);
    });
    connect(this, &SoundDeskArea::channelLevel, m_sourcesWindow, &SourcesWindow::showChannelLevel);
    // The sources window sends a level without a mute state, so the stored mute is passed along;
    // otherwise moving the level there would unmute the channel.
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
        // Sent for route 1 too. Dropping the key from the table changes what is stored, but the
        // mixer still has to be told to leave the route it played before.
        m_audio->setRoute(key, routes);
        storeAudioRoutes();
    });
    connect(m_console, &AudioConsole::multitrackToggled, this, &SoundDeskArea::recordEveryChannel);

    // One handler for three places that can ask for the equaliser. The dialog is loaded with the
    // channel's stored bands before it opens, so it shows the right channel from the start.
    auto requestEqualizer = [this](const QString &key, const QString &name) {
        m_equalizer->showChannel(key, name, bandsOf(m_channelFx.value(key)));
        m_host.openToolWindow(m_equalizer);
    };
    connect(m_mixerPanel, &AudioMixerPanel::equalizerRequested, this, requestEqualizer);
    connect(m_console, &AudioConsole::equalizerRequested, this, requestEqualizer);
    connect(m_sourcesWindow, &SourcesWindow::equalizerRequested, this, requestEqualizer);
    connect(m_equalizer, &EqualizerDialog::bandsChanged, this, [this](const QString &key, const QList<int> &bands) {
        // Starts from the channel's stored settings, so the limiter, the sync delay and whatever
        // else the strip holds survive a change of the bands.
        AudioFxSettings fx = m_channelFx.value(key);
        int32_t gains[10] = {};
        // Bands beyond the tenth are ignored and missing ones stay at zero: a list of 3, -2 gives
        // those two gains followed by eight zeros.
        std::copy_n(bands.begin(), std::min<qsizetype>(bands.size(), 10), gains);
        fx.setGraphic(gains);
        // A band off zero switches the strip on so that it can be heard. Flattening the bands does
        // not switch the strip off, as other processing on it may still be wanted.
        fx.on = fx.on || std::any_of(std::begin(gains), std::end(gains), [](int32_t g) { return g != 0; });
        storeChannelFx(key, fx);
        m_console->setFx(key, fx);
    });

    connect(m_mixerPanel, &AudioMixerPanel::masterLevelChanged, this, [this](bool on) {
        const QString master = QStringLiteral("master");
        AudioFxSettings fx = m_channelFx.value(master);
        // Switching on also forces the strip and its limiter on. Switching off clears the
        // levelling alone and leaves both of those as they are, so the master can still be limited
        // without even level.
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
    connect(m_console, &AudioConsole::busDeviceChosen, this, &SoundDeskArea::setBusDevice);

    m_meterTimer = new QTimer(this);
    m_meterTimer->setInterval(kMeterMs);
    connect(m_meterTimer, &QTimer::timeout, this, &SoundDeskArea::refreshMeters);
    m_meterTimer->start();
    // Created here but not started: setIntroState starts it when an intro begins or ends, and
    // stepDucking stops it. setIntroState uses the timer unchecked, so wire has to come first.
    m_duckTimer = new QTimer(this);
    m_duckTimer->setInterval(kDuckStepMs);
    connect(m_duckTimer, &QTimer::timeout, this, &SoundDeskArea::stepDucking);

    m_aiAudioButton = desk.aiAudioKey;
    if (m_aiAudioButton) {
        // Saved before the first update, because updateAiAudioButton puts the list of speakers in
        // front of this text when the list has to be shortened.
        m_aiAudioToolTip = m_aiAudioButton->toolTip();
        // The key's own states always stand whole, in either face.
        QFont bold = m_aiAudioButton->font();
        bold.setWeight(QFont::DemiBold);
        const QFontMetrics metrics(bold);
        m_aiAudioButton->setMinimumWidth(
            std::max(metrics.horizontalAdvance(tr("AI Audio: off")), metrics.horizontalAdvance(tr("AI Audio: on")))
            + kAiTextMargin);
        connect(m_aiAudioButton, &QPushButton::toggled, this, &SoundDeskArea::switchAiAudio);
        const bool on = m_database->setting(QStringLiteral("aiaudio/on"), false).toBool();
        // Without the block, restoring the stored state would run switchAiAudio, which writes the
        // setting again and logs a switch nobody made. The two calls after it do the part that is
        // needed at start-up.
        const QSignalBlocker block(m_aiAudioButton);
        m_aiAudioButton->setChecked(on);
        m_audio->setAiAudio(on);
        updateAiAudioButton({});
    }
}

void SoundDeskArea::openOutputs()
{
    // Each call reads its setting afresh, so the headphones and bus choices have to be loaded
    // before this runs. An empty choice stops that output instead of opening it.
    applyHeadphones();
    applyBusOutput(0);
    applyBusOutput(1);
}

void SoundDeskArea::onChannelChanged(const QString &key, double db, bool muted)
{
    playChannel(key, db, muted);
}

void SoundDeskArea::onCueChanged(const QString &key, bool on)
{
    // The set outlives the strips: rebuildMixer reads it to mark the cue on channels it lists
    // again.
    if (on)
        m_cueChannels.insert(key);
    else
        m_cueChannels.remove(key);
    m_audio->setCue(key, on);
}

void SoundDeskArea::storeChannelFx(const QString &key, const AudioFxSettings &fx)
{
    setChannelFx(key, fx);
}

void SoundDeskArea::recordEveryChannel(bool on)
{
    if (on) {
        // The time down to the second gives recordings started at different moments their own
        // folders. Hyphens stand in for colons, which Windows does not allow in file names.
        const QString folder =
            QDir(m_host.settings().recordFolder)
                .filePath(
                    tr("Audio %1").arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH-mm-ss"))));
        QString why;
        if (m_audio->startTrackRecording(folder, &why))
            m_host.showStatus(tr("Recording every channel to %1").arg(QDir::toNativeSeparators(folder)),
                              kTrackStartedMs);
        else
            m_host.showStatus(tr("Separate audio tracks could not start: %1").arg(why), kTrackMessageMs);
    } else {
        // Read before the stop, so the message can name the folder whatever state
        // stopTrackRecording leaves behind.
        const QString folder = m_audio->trackFolder();
        QString why;
        if (m_audio->stopTrackRecording(&why))
            m_host.showStatus(tr("Separate audio tracks saved in %1").arg(QDir::toNativeSeparators(folder)),
                              kTrackMessageMs);
        else
            m_host.showStatus(tr("Separate audio tracks not saved whole: %1").arg(why), kTrackMessageMs);
    }
    // The key shows what the audio side reports and not what was asked for, so a start that failed
    // turns it off again.
    m_console->showMultitrack(m_audio->recordingTracks());
    // The recording counts as a use of the outputs, so the activity has to be worked out again
    // after a start and after a stop.
    updateAudioActivity();
}

// -- buses and headphones --

void SoundDeskArea::applyBusOutput(int bus)
{
    if (bus < 0 || bus >= int(m_busDevices.size()))
        return;
    // Three cases: an empty setting stops the bus, "default" is passed on as an empty id, and
    // anything else is passed as the device's id. Because empty means off here but the default
    // device in startBus, the off case has to return first.
    const QString setting = m_busDevices[size_t(bus)];
    if (setting.isEmpty()) {
        m_audio->stopBus(bus);
        return;
    }
    QString error;
    if (!m_audio->startBus(bus, setting == QLatin1String("default") ? QString() : setting, &error))
        m_host.showStatus(tr("Bus %1: %2").arg(bus == 0 ? QStringLiteral("A") : QStringLiteral("B"), error),
                          kAudioMessageMs);
}

void SoundDeskArea::setBusDevice(int bus, const QString &deviceId)
{
    if (bus < 0 || bus >= int(m_busDevices.size()))
        return;
    // The choice is kept and stored before the device is opened. If it cannot start, a message
    // says so and the choice still stands for the next attempt.
    m_busDevices[size_t(bus)] = deviceId;
    m_database->setSetting(bus == 0 ? QStringLiteral("audio/busA") : QStringLiteral("audio/busB"), deviceId);
    applyBusOutput(bus);
}

void SoundDeskArea::applyHeadphones()
{
    // Follows the same three cases as applyBusOutput: empty is off, "default" becomes an empty id,
    // and another text is a device id.
    const QString setting = m_host.settings().headphones;
    if (setting.isEmpty()) {
        m_audio->stopMonitor();
        return;
    }
    QString error;
    if (!m_audio->startMonitor(setting == QLatin1String("default") ? QString() : setting, &error))
        m_host.showStatus(tr("Headphones: %1").arg(error), kAudioMessageMs);
}

void SoundDeskArea::setChannelFx(const QString &key, const AudioFxSettings &fx)
{
    // The common path for a change of processing: it updates the table, the audio and the panel's
    // master key, then stores. It does not touch the console, because the console's own changes
    // arrive here too; callers from elsewhere call setFx on it themselves.
    m_channelFx.insert(key, fx);
    m_audio->setVoiceSettings(key, fx);
    if (key == QLatin1String("master"))
        m_mixerPanel->setMasterLevel(fx.on && fx.autoLevel > 0);
    saveChannelFx();
}

void SoundDeskArea::saveChannelFx()
{
    // One setting holds the processing of all channels, so each save replaces the whole table and
    // has to start from the complete m_channelFx.
    QJsonObject all;
    for (auto it = m_channelFx.cbegin(); it != m_channelFx.cend(); ++it)
        all.insert(it.key(), audioFxToJson(it.value()));
    m_database->setSetting(QStringLiteral("audio/fx"),
                           QString::fromUtf8(QJsonDocument(byPublicIds(all)).toJson(QJsonDocument::Compact)));
}

void SoundDeskArea::fillHeadphonesMenu(QMenu *menu)
{
    menu->clear();
    auto *group = new QActionGroup(menu);
    group->setExclusive(true);
    QList<QPair<QString, QString>> choices{{tr("Off"), QString()}, {tr("System default"), QStringLiteral("default")}};
    for (const QAudioDevice &d : QMediaDevices::audioOutputs())
        choices.append({d.description(), deviceIdText(d)});
    for (const auto &[label, id] : std::as_const(choices)) {
        QAction *action = menu->addAction(label);
        action->setCheckable(true);
        // With a stored device that is not connected no entry matches, and none is checked.
        action->setChecked(id == m_host.settings().headphones);
        action->setData(id);
        group->addAction(action);
        connect(action, &QAction::triggered, this, [this, id] {
            // The host gets the choice first, because applyHeadphones takes no argument and reads
            // the device back from the host's settings.
            m_host.setHeadphones(id);
            applyHeadphones();
            m_host.saveSettings();
        });
    }
}

// -- the channel list --

void SoundDeskArea::rebuildMixer()
{
    // Builds the list afresh from the host's inputs and scenes, and takes gain, mute, cue and
    // effects from the desk's own tables by key. A strip that disappears and comes back therefore
    // finds its old state. The order is master, headphones, microphone, mixer inputs, scene
    // sources, then the browser.
    const QSet<QString> onAir = m_host.programInputs();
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
    if (m_host.microphoneOnMixer())
        list.append(channel(QStringLiteral("microphone"), tr("Microphone"), true));
    for (const auto &[key, name] : m_host.mixerInputLabels())
        list.append(channel(key, name, true));
    // A source used in several scenes has one capture id and gets one strip, named after the first
    // scene that holds it: a clip in "Opening" and then in "News" shows under "Opening".
    QSet<QString> seen;
    bool pages = false;
    for (const Scene &scene : m_host.scenes())
        for (const Source &s : scene.sources) {
            // Checked before the sound filter, which turns web pages away; after it, the flag
            // would never be set.
            pages = pages || (s.visible && s.kind == int(SourceKind::WebPage));
            if (!carriesSound(s))
                continue;
            const QString id = sourceCaptureId(s);
            if (id.isEmpty() || seen.contains(id))
                continue;
            seen.insert(id);
            // The strip has room for the layer's own name; the scene is in its tip and the recording's track.
            MixerChannel c = channel(id, QStringLiteral("%1: %2").arg(scene.name, s.name), onAir.contains(id));
            c.shown = s.name;
            list.append(c);
        }
    if (pages) {
        // The strip stands for all pages together, so its key is no capture id. It is on air as
        // soon as one programme input has an id that begins with "browser".
        const bool pageOnAir = std::any_of(onAir.cbegin(), onAir.cend(),
                                           [](const QString &id) { return id.startsWith(QLatin1String("browser")); });
        list.append(channel(QStringLiteral("pagesound"), tr("Browser"), pageOnAir));
    }
    m_mixerChannels = list;
    // The console gets two bus strips that the mixer panel does not have. They stay out of
    // m_mixerChannels, which is why refreshMeters reads the bus meters in a loop of its own.
    m_consoleChannels = list;
    for (int bus = 0; bus < 2; ++bus) {
        MixerChannel b = channel(busId(bus), bus == 0 ? tr("Bus A") : tr("Bus B"), false);
        b.cue = b.effectsOn = b.equalizerOn = false;
        m_consoleChannels.append(b);
    }
    // The headphones are a listening output and are left out of the recordable channels and of the
    // names given to the audio side. The master stays in both.
    m_recordingChannels.clear();
    QHash<QString, QString> names;
    for (const MixerChannel &c : std::as_const(list))
        if (c.key != QLatin1String("headphones")) {
            m_recordingChannels.append({c.key, c.name});
            names.insert(c.key, c.name);
        }
    // The names go out with each rebuild, so a renamed scene or source is passed on without a
    // separate call.
    m_audio->setChannelNames(names);
    showSoundDeskChannels();
}

// -- meters --

void SoundDeskArea::refreshMeters()
{
    // Fetched once per tick and used for the strips as well as for the scene levels below, so both
    // come from the same reading.
    const QHash<QString, QPair<float, float>> sources = m_audio->takeLevels();
    for (const MixerChannel &c : std::as_const(m_mixerChannels)) {
        const QPair<float, float> meter = m_audio->takeChannelMeter(c.key);
        const QPair<float, float> source = sources.value(c.key, {0.0f, 0.0f});
        // A channel can be measured at its source, in the mixer or in both places. The larger
        // value is shown, and a source without an entry counts as zero.
        const float left = std::max(source.first, meter.first);
        const float right = std::max(source.second, meter.second);
        const float level = std::max(left, right);
        emit channelLevel(c.key, left, right);
        m_currentLevels.insert(c.key, level);
        // The first use of a key creates it at zero. This value only rises here, and busReport
        // prints it as the channel's peak. The reference stays valid because nothing else is
        // inserted into this table while it is in use.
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
    // Asks who is speaking only while the key is on. With it off, an empty list is enough, since
    // the text then names nobody.
    if (m_aiAudioButton)
        updateAiAudioButton(m_aiAudioButton->isChecked() ? m_audio->speakingChannels() : QStringList());
    // Captures the local table of levels by reference, so the host has to finish with this
    // function before showSceneLevels returns and must not keep it.
    auto sceneLevel = [&sources](const Scene &scene) {
        float level = 0;
        for (const Source &s : scene.sources)
            if (carriesSound(s))
                level = std::max(level, larger(sources.value(sourceCaptureId(s), {0.0f, 0.0f})));
        return level;
    };
    m_host.showSceneLevels(sceneLevel);
}

// -- ducking under intros --

void SoundDeskArea::setIntroState(bool playing, bool quiet, const QString &clipId)
{
    // The timer starts for the end of an intro as well, since it also brings the gain back up.
    // Quiet counts only while the intro plays, and clearing the clip's id at the end lets that
    // clip be treated like any other input.
    m_introPlaying = playing;
    m_introQuiet = playing && quiet;
    m_introClipId = playing ? clipId : QString();
    m_duckTimer->start();
}

bool SoundDeskArea::duckingRuns() const
{
    // Stays true after the intro has ended until the gain is back at full and the key values are
    // cleared.
    return m_duckTimer->isActive();
}

void SoundDeskArea::stepDucking()
{
    const float target = m_introPlaying && m_introQuiet ? kDuckedGain : 1.0f;
    // Moves one step towards the target without passing it. From 1.0 the gain reaches 0.16 after
    // 14 ticks, and the 15th would give 0.10 but is held at 0.12. The last step returns the target
    // itself, so the equality test further down works on floats.
    m_duckGain =
        target > m_duckGain ? std::min(target, m_duckGain + kDuckStep) : std::max(target, m_duckGain - kDuckStep);
    // A take's sound cross-fade writes the same table meanwhile.
    if (!m_host.takeRunning()) {
        // The intro's own clip is taken out, so it stays at its level while the other programme
        // inputs sink under it.
        QSet<QString> inputs = m_host.programInputs();
        inputs.remove(m_introClipId);
        // An input that has left the programme since the last tick gets its full gain back;
        // otherwise it would still be lowered when next used.
        for (const QString &id : std::as_const(m_duckedIds))
            if (!inputs.contains(id))
                m_audio->setKeyValue(id, 1.0f);
        for (const QString &id : std::as_const(inputs))
            m_audio->setKeyValue(id, m_duckGain);
        m_duckedIds = inputs;
    }
    // Reaching the target is not enough to stop while the intro plays: the ticks go on so that an
    // input joining the programme midway is lowered too. The table is left alone if a take is
    // still writing to it.
    if (m_duckGain == target && !m_introPlaying) {
        if (!m_host.takeRunning())
            m_audio->clearKeyValues();
        m_duckedIds.clear();
        m_duckTimer->stop();
    }
}

// -- page sound, routes, activity and the AI audio key --

bool isChannelSilent(const QHash<QString, SoundDeskArea::ChannelState> &gains, const QString &key)
{
    // A channel without a stored state is not silent, so a key that was never touched keeps its
    // sound.
    const auto it = gains.constFind(key);
    return it != gains.cend() && (it->muted || it->db <= kSilentDb);
}

void SoundDeskArea::syncPageSound()
{
    // Pages are silenced at the hub when either strip is silent, so the page sound alone is not
    // enough to bring them back while the master is muted. Runs after each gain change and once
    // after loading.
    m_hub->setPageSoundSilent(isChannelSilent(m_channelGains, QStringLiteral("pagesound"))
                              || isChannelSilent(m_channelGains, QStringLiteral("master")));
}

void SoundDeskArea::storeAudioRoutes()
{
    // Channels at the default route are missing from the table, and readers have to take a missing
    // key as 1, as routesOf does.
    QJsonObject routes;
    for (auto it = m_audioRoutes.cbegin(); it != m_audioRoutes.cend(); ++it)
        routes.insert(it.key(), it.value());
    m_database->setSetting(QStringLiteral("audio/routes"),
                           QString::fromUtf8(QJsonDocument(byPublicIds(routes)).toJson(QJsonDocument::Compact)));
    m_database->setSetting(QStringLiteral("audio/busA"), m_busDevices[0]);
    m_database->setSetting(QStringLiteral("audio/busB"), m_busDevices[1]);
}

void SoundDeskArea::updateAudioActivity()
{
    // True while the host's outputs run or the separate tracks are recorded, so stopping one does
    // not cut off the other.
    m_audio->setOutputsActive(m_host.outputsActive() || m_audio->recordingTracks());
}

void SoundDeskArea::switchAiAudio(bool on)
{
    m_audio->setAiAudio(on);
    m_database->setSetting(QStringLiteral("aiaudio/on"), on);
    logEvent(LogLevel::Info, QStringLiteral("audio"),
             on ? QStringLiteral("JORV AI Audio on") : QStringLiteral("JORV AI Audio off"));
    // A text the key never shows. It defeats the check for an unchanged text in
    // updateAiAudioButton, so the label is laid out again after a switch.
    m_aiAudioText = QStringLiteral("-");
    updateAiAudioButton({});
}

void SoundDeskArea::updateAiAudioButton(const QStringList &speaking)
{
    if (!m_aiAudioButton)
        return;
    const bool on = m_aiAudioButton->isChecked();
    // The keys are turned into strip names through the current channel list. A key without a strip
    // is dropped, and if none is left the key simply says that it is on.
    QStringList labels;
    for (const QString &key : speaking)
        for (const MixerChannel &c : std::as_const(m_mixerChannels))
            if (c.key == key)
                labels.append(c.name);
    const QString text = !on ? tr("AI Audio: off")
        : labels.isEmpty()   ? tr("AI Audio: on")
                             : tr("AI Audio · speaks: %1").arg(labels.join(QStringLiteral(", ")));
    const QString style = on ? QStringLiteral("QPushButton { background: %1; color: black; font-weight: 600; }")
                                   .arg(labels.isEmpty() ? QStringLiteral("#f5a623") : QStringLiteral("#14c85a"))
                             : QString();
    // This runs on each meter tick, and setting a style sheet makes Qt style the widget again, so
    // it is done when the look really changes: off, on, or on with someone speaking.
    if (style != m_aiAudioButton->styleSheet()) {
        m_aiAudioButton->setStyleSheet(style);
        m_aiAudioButton->ensurePolished(); // the bold face is measured below
    }
    // The key is laid out after its first text and resized with the window:
    // the same text is laid out again only when the key's width has changed.
    // Only the list of speakers is ever shortened, with the whole text as the tool tip.
    const int width = std::max(m_aiAudioButton->width() - kAiTextMargin, kAiTextMinimum);
    if (text == m_aiAudioText && width == m_aiAudioWidth)
        return;
    m_aiAudioText = text;
    m_aiAudioWidth = width;
    const QString shown = m_aiAudioButton->fontMetrics().elidedText(text, Qt::ElideRight, width);
    m_aiAudioButton->setText(shown);
    // A text that fits leaves the original tip alone. A shortened one puts the whole list first,
    // then a blank line and the original tip.
    m_aiAudioButton->setToolTip(shown == text ? m_aiAudioToolTip : text + QStringLiteral("\n\n") + m_aiAudioToolTip);
}

// -- the console and panel wired to the desk, the surround window and the mixer tools --

void SoundDeskArea::wireDesk(SurroundWindow *surround, MixerToolsWindow *tools)
{
    // The meter tick's levels feed the ballistics of both desks' meters.
    connect(this, &SoundDeskArea::channelLevel, m_mixerPanel, &AudioMixerPanel::showLevel);
    connect(this, &SoundDeskArea::channelLevel, m_console, &AudioConsole::showLevel);
    // The console already shows its own change, so it is stored, played and passed to the panel's
    // two lamps without being sent back.
    connect(m_console, &AudioConsole::fxChanged, this, [this](const QString &key, const AudioFxSettings &fx) {
        setChannelFx(key, fx);
        m_mixerPanel->showFxActive(key, fx.on);
        m_mixerPanel->showEqualizerActive(key, eqActive(fx));
    });
    // After the one that stores and plays the choice.
    connect(m_console, &AudioConsole::busDeviceChosen, this, [this](int bus, const QString &) { showBusOutput(bus); });
    // After the start-up's own bus outputs.
    QTimer::singleShot(0, this, [this] {
        showBusOutput(0);
        showBusOutput(1);
    });
    // Either window may be null: each wiring function returns at once then, so the pointer has to
    // be set before the call.
    m_surround = surround;
    wireSurround();
    m_mixerTools = tools;
    wireMixerTools();
    // After the desk's own meter tick.
    connect(m_meterTimer, &QTimer::timeout, this, &SoundDeskArea::surroundTick);
}

void SoundDeskArea::surroundTick()
{
    // While the window is hidden no surround levels are fetched. The signal at the end goes out
    // regardless, so the mixer tools do not depend on this window.
    if (m_surround && m_surround->isVisible()) {
        std::array<float, 8> levels{};
        const QVector<float> peaks = m_audio->surroundLevels();
        // The array starts at zero and the copy stops at eight: six peaks fill the first six
        // places and leave the last two silent.
        std::copy_n(peaks.cbegin(), std::min<qsizetype>(peaks.size(), 8), levels.begin());
        m_surround->takeLevels(levels.data());
    }
    emit toolsTicked();
}

void SoundDeskArea::showBusOutput(int bus)
{
    if (bus < 0 || bus >= int(m_busDevices.size()))
        return;
    const QString setting = m_busDevices[size_t(bus)];
    // The console gets the chosen device and whether the bus really plays, so a device that failed
    // to start shows as chosen but not running.
    m_console->showBusDevice(bus, setting, outputDescription(setting), m_audio->busPlaying(bus));
}

void SoundDeskArea::wireSurround()
{
    if (!m_surround)
        return;
    // Reads the list at each call and so follows every rebuild without being set again. Like the
    // other hooks it captures the desk, so it must not be called after the desk is gone.
    m_surround->channels = [this] {
        QList<QPair<QString, QString>> list;
        for (const MixerChannel &c : std::as_const(m_mixerChannels))
            if (c.key != QLatin1String("master") && c.key != QLatin1String("headphones"))
                list.append({c.key, c.name});
        return list;
    };
    // The format changes nothing on air or while recording.
    m_surround->isBusy = [this] { return m_host.outputsBusy(); };
    m_surround->outputsChanged = [this] { updateAudioActivity(); };
    // The multitrack surround file follows "Record in surround", as the programme recording does.
    const auto followRecording = [this] { m_audio->setSurroundTrack(m_surround->recordsSurround()); };
    connect(m_surround, &SurroundWindow::recordChanged, this, followRecording);
    connect(m_surround, &SurroundWindow::formatChanged, this, followRecording);
    // Applies the present state once, because the two signals above report later changes alone.
    followRecording();
}

void SoundDeskArea::wireMixerTools()
{
    if (!m_mixerTools)
        return;
    MixerToolsWindow &tools = *m_mixerTools;
    tools.channels = [this] {
        QList<MixerToolsWindow::Named> list;
        list.reserve(m_mixerChannels.size());
        for (const MixerChannel &c : std::as_const(m_mixerChannels))
            list.append({c.key, c.name});
        return list;
    };
    tools.gainOf = [this](const QString &key) { return m_channelGains.value(key).db; };
    tools.isMuted = [this](const QString &key) { return m_channelGains.value(key).muted; };
    // setChannelGain takes level and mute together, so each of these two hooks reads the other
    // value back from the table to leave it unchanged. Going through it also moves the faders on
    // both desks.
    tools.setGain = [this](const QString &key, double db) { setChannelGain(key, db, m_channelGains.value(key).muted); };
    tools.setMuted = [this](const QString &key, bool on) { setChannelGain(key, m_channelGains.value(key).db, on); };
    tools.routesOf = [this](const QString &key) { return m_audioRoutes.value(key, 1); };
    tools.setRoutes = [this](const QString &key, int routes) {
        // 1 (the programme alone) is every channel's default: not kept.
        if (routes == 1)
            m_audioRoutes.remove(key);
        else
            m_audioRoutes.insert(key, routes);
        // Unlike a route changed on the console itself, this one comes from the matrix, so the
        // console has to be told to show it.
        m_console->showRoutes(key, routes);
        m_audio->setRoute(key, routes);
        storeAudioRoutes();
    };
    tools.fxOf = [this](const QString &key) { return m_channelFx.value(key); };
    tools.levelOf = [this](const QString &key) { return m_currentLevels.value(key); };
    tools.scenes = [this] {
        const QList<Scene> &scenes = m_host.scenes();
        QList<MixerToolsWindow::SceneItem> list;
        list.reserve(scenes.size());
        for (const Scene &scene : scenes)
            list.append({scene.id, scene.name});
        return list;
    };
    tools.programSceneId = [this] { return m_host.programSceneId(); };
}

QString SoundDeskArea::runSnapshotAction(const QJsonObject &request)
{
    const QString name = request.value(QLatin1String("name")).toString();
    // An empty answer means the snapshot was recalled. An unknown name, or having no mixer tools
    // at all, gives the same error word and changes nothing.
    if (!m_mixerTools || !m_mixerTools->snapshotNames().contains(name))
        return QStringLiteral("unknown-snapshot");
    m_mixerTools->recallSnapshot(name);
    return {};
}

QJsonArray SoundDeskArea::snapshotList() const
{
    return m_mixerTools ? QJsonArray::fromStringList(m_mixerTools->snapshotNames()) : QJsonArray{};
}

int SoundDeskArea::recordingSoundChannels() const
{
    // Loaded once into a local, so the count that is checked is the one returned even if the audio
    // side changes it meanwhile. Without surround recording or with a count that is not a surround
    // one, the answer is stereo.
    const int channels = m_audio ? m_audio->surroundChannels.load() : 0;
    return m_surround && m_surround->recordsSurround() && isSurroundChannelCount(channels) ? channels : 2;
}

void SoundDeskArea::showSoundDeskChannels()
{
    // The list can be rebuilt before both desks exist. Nothing is shown then and channelsShown is
    // not sent, but the lists already stored are used by the next call.
    if (!m_mixerPanel || !m_console)
        return;
    m_mixerPanel->setChannels(shownChannels(m_mixerChannels));
    m_console->setChannels(shownChannels(m_consoleChannels), m_channelFx);
    // The strip of a source that cannot open says so, and why; any other tells its name whole.
    for (const MixerChannel &c : std::as_const(m_mixerChannels))
        if (StripName *name = m_mixerPanel->stripName(c.key)) {
            const QString problem = m_hub ? m_hub->inputProblem(c.key) : QString();
            name->setToolTip(problem.isEmpty() ? c.name
                                               : tr("%1 (cannot open)").arg(c.name) + QLatin1Char('\n') + problem);
        }
    // The same keys keep the strips: their states still follow the stored ones.
    for (const MixerChannel &c : std::as_const(m_mixerChannels)) {
        m_mixerPanel->setChannel(c.key, c.gain, c.muted);
        m_mixerPanel->showCue(c.key, c.cue);
        m_mixerPanel->showFxActive(c.key, c.effectsOn);
        m_mixerPanel->showEqualizerActive(c.key, c.equalizerOn);
    }
    for (const MixerChannel &c : std::as_const(m_consoleChannels)) {
        m_console->setChannel(c.key, c.gain, c.muted);
        m_console->showCue(c.key, c.cue);
    }
    // Hidden too: a window opened later lists every source with sound as it is now.
    if (m_surround)
        m_surround->setChannels();
    // Sent last, when the panel, the console and the surround window all hold the new list.
    emit channelsShown();
}

// -- the switches of an unattended run --

void SoundDeskArea::cueChannel(const QString &key)
{
    // Finds the key by its object name and presses it as a user would, so the usual cue handlers
    // run. It only switches cue on: a key already checked is left alone, and a missing strip is
    // ignored.
    auto *button = m_mixerPanel->findChild<QToolButton *>(QStringLiteral("cue:") + key);
    if (button && !button->isChecked())
        button->click();
}

void SoundDeskArea::setFaderByName(const QString &key, int value)
{
    if (auto *slider = m_mixerPanel->findChild<QSlider *>(QStringLiteral("fader:") + key))
        slider->setValue(value);
}

void SoundDeskArea::applyVoicePresetByName(const QString &key, const QString &preset)
{
    for (const VoicePreset &p : voicePresets())
        if (p.name == preset) {
            // The preset replaces the channel's whole settings, including its equaliser and sync
            // delay. A name that matches no preset changes nothing.
            setChannelFx(key, p.settings);
            m_console->setFx(key, p.settings);
        }
}

void SoundDeskArea::showEqualizerBand(const QString &key, int band, int value)
{
    const AudioFxSettings fx = m_channelFx.value(key);
    const auto graphic = fx.graphic();
    // The dialog has to show this channel before the slider moves, because the bands it reports
    // are stored under the channel it holds.
    m_equalizer->showChannel(key, key, QList<int>(graphic.begin(), graphic.end()));
    if (QSlider *slider = m_equalizer->bandSlider(band))
        slider->setValue(value);
}

void SoundDeskArea::turnConsoleKnob(const QString &key, const QString &knob, int value)
{
    m_console->setKnob(key, knob, value);
}

// -- the interface test's console commands --

bool SoundDeskArea::runConsoleCommand(const QString &command)
{
    // False means the command is not one of these and another handler may try it. For
    // "chlevel=microphone,-12" the name is "chlevel=" and the parts are "microphone" and "-12".
    const qsizetype equals = command.indexOf(QLatin1Char('='));
    if (equals < 0)
        return false;
    const QString name = command.left(equals + 1);
    const auto known = std::find_if(std::begin(kConsoleCommands), std::end(kConsoleCommands),
                                    [&name](const ConsoleCommand &c) { return name == QLatin1String(c.name); });
    if (known == std::end(kConsoleCommands))
        return false;
    const QStringList parts = command.mid(equals + 1).split(QLatin1Char(','));
    // A wrong count still counts as handled, so the interpreter looks no further.
    if (parts.size() != known->parts || !m_console)
        return true;

    if (name == QLatin1String("route=")) {
        // The list is the complete new route: "PGM|A" checks those two keys and unchecks B.
        // Setting a key to the state it already has sends no toggle.
        const QStringList buses = parts[1].split(QLatin1Char('|'));
        for (const char *bus : {"PGM", "A", "B"})
            if (auto *button = m_console->findChild<QToolButton *>(
                    QStringLiteral("route:%1:%2").arg(parts[0], QLatin1String(bus))))
                button->setChecked(buses.contains(QLatin1String(bus)));
    } else if (name == QLatin1String("bus=")) {
        // Sends the console's own signal, so the choice is stored, applied and shown through the
        // same handlers as one made by hand. "off" becomes the empty setting that stops a bus.
        emit m_console->busDeviceChosen(parts[0].toInt(), parts[1] == QLatin1String("off") ? QString() : parts[1]);
    } else if (name == QLatin1String("chlevel=")) {
        const double db = parts[1].toDouble();
        // Setting a level this way also unmutes the channel, whatever its state was.
        setChannelGain(parts[0], db, false);
    } else if (name == QLatin1String("fxknob=")) {
        m_console->setKnob(parts[0], parts[1], parts[2].toInt());
    } else if (name == QLatin1String("click=")) {
        if (auto *button = m_console->findChild<QToolButton *>(parts[0]))
            button->toggle();
    } else if (name == QLatin1String("console=")) {
        m_console->show();
        m_console->grab().save(parts[0]);
    } else {
        // What remains is "busreport=", whose single part is the path of the file to write.
        QFile file(parts[0]);
        if (file.open(QIODevice::WriteOnly | QIODevice::Text))
            file.write(busReport().toUtf8());
    }
    return true;
}

QString SoundDeskArea::busReport() const
{
    QString report;
    QTextStream out(&report);
    for (int bus = 0; bus < 2; ++bus)
        out << busId(bus) << " running=" << (m_audio->busPlaying(bus) ? 1 : 0) << " played=" << m_audio->busFrames(bus)
            << '\n';
    // The peaks in key order, so two reports of one run compare line by line.
    QStringList keys = m_loudestLevels.keys();
    keys.sort();
    for (const QString &key : std::as_const(keys))
        out << "peak " << key << " = " << m_loudestLevels.value(key) << '\n';
    return report;
}

// -- gains, lip sync, glides and the headphone monitor --

void SoundDeskArea::playStoredGain(const QString &key)
{
    // Sends the stored state to the audio again without changing the table or asking for a save.
    const ChannelState state = m_channelGains.value(key);
    m_audio->setGain(key, state.db, state.muted);
}

void SoundDeskArea::loadChannelFx(const QJsonObject &stored)
{
    // Loading fills the table first and sends it to the audio afterwards, so a master added by
    // default is sent as well. Nothing is saved here, unlike in setChannelFx.
    for (auto it = stored.begin(); it != stored.end(); ++it)
        m_channelFx.insert(it.key(), audioFxFromJson(it.value().toObject()));
    if (!m_channelFx.contains(QStringLiteral("master")))
        m_channelFx.insert(QStringLiteral("master"), defaultMasterStrip());
    for (auto it = m_channelFx.cbegin(); it != m_channelFx.cend(); ++it)
        m_audio->setVoiceSettings(it.key(), it.value());
    const AudioFxSettings &master = m_channelFx[QStringLiteral("master")];
    m_mixerPanel->setMasterLevel(master.on && master.autoLevel > 0);
}

void SoundDeskArea::loadRoutes(const QJsonObject &stored)
{
    for (auto it = stored.begin(); it != stored.end(); ++it) {
        // A stored value that is not a number falls back to 1, the programme alone.
        const int bits = it.value().isDouble() ? it.value().toInt() : 1;
        m_audioRoutes.insert(it.key(), bits);
        m_audio->setRoute(it.key(), bits);
    }
}

void SoundDeskArea::loadChannelGains(const QJsonObject &stored)
{
    for (auto it = stored.begin(); it != stored.end(); ++it) {
        const QJsonObject c = it.value().toObject();
        // Missing fields read as 0 dB and not muted. The state goes straight into the table and
        // the audio, because playChannel would ask for a save for each channel just loaded.
        const ChannelState state{c.value(QLatin1String("gain")).toDouble(0),
                                 c.value(QLatin1String("muted")).toBool(false)};
        m_channelGains.insert(it.key(), state);
        m_audio->setGain(it.key(), state.db, state.muted);
    }
    // A page sound or master muted before the restart keeps the pages' sound off.
    syncPageSound();
}

QJsonObject SoundDeskArea::channelGainsJson() const
{
    QStringList keys = m_channelGains.keys();
    std::sort(keys.begin(), keys.end());
    QJsonObject channels;
    for (const QString &k : std::as_const(keys))
        channels.insert(k, QJsonObject{{"gain", m_channelGains[k].db}, {"muted", m_channelGains[k].muted}});
    return channels;
}

void SoundDeskArea::setChannelGain(const QString &key, double db, bool muted)
{
    // The entry for changes that did not start at a fader. The three widgets are checked because a
    // value can be set before they exist; it is stored and played all the same.
    playChannel(key, db, muted);
    // Set from elsewhere (a remote, a control text, a macro, a tool): both desks
    // and the sources window's level show it.
    if (m_mixerPanel)
        m_mixerPanel->setChannel(key, db, muted);
    if (m_console)
        m_console->setChannel(key, db, muted);
    if (m_sourcesWindow)
        m_sourcesWindow->showChannelGain(key, db);
}

void SoundDeskArea::playChannel(const QString &key, double db, bool muted)
{
    // The table is updated first because syncPageSound reads the mute and level from it. A glide
    // comes through here at each of its ticks, so the save is requested from the host and not
    // written here.
    m_channelGains.insert(key, {db, muted});
    m_audio->setGain(key, db, muted);
    syncPageSound();
    m_host.requestSave();
}

void SoundDeskArea::nudgeSyncDelay(const QString &key, int deltaMs)
{
    AudioFxSettings fx = m_channelFx.value(key);
    // Held between 0 and 1000 ms: 980 plus 50 gives 1000, and 20 minus 50 gives 0.
    fx.syncDelay = std::clamp(fx.syncDelay + deltaMs, 0, kMaxSyncDelayMs);
    setChannelFx(key, fx);
    m_console->setFx(key, fx);
}

void SoundDeskArea::glideChannel(const QString &key, double target, double durationMs, int generation)
{
    // The starting level is read once, so each tick works from a fixed line and not from the last
    // value set. The timer belongs to the desk and goes with it if the glide has not ended.
    const double start = m_channelGains.value(key, ChannelState{kDefaultGainDb, false}).db;
    auto *timer = new QTimer(this);
    // The studio's steady clock, so a glide keeps the pace of every other studio duration.
    const qint64 startedMs = m_services.context->clock().steadyMillis();
    timer->setInterval(kGlideTickMs);
    connect(timer, &QTimer::timeout, this, [this, timer, startedMs, key, start, target, durationMs, generation] {
        // A changed generation means the macros were stopped or started anew since this glide
        // began. The check comes before the gain is set, so an outdated glide makes no further
        // move.
        if (generation != m_host.macroGeneration()) {
            timer->stop(); // stopped: the gain stays where it had got to
            timer->deleteLater();
            return;
        }
        const double elapsed = double(m_services.context->clock().steadyMillis() - startedMs);
        // The position comes from elapsed time and not from counted ticks, so late ticks do not
        // stretch the glide. From -6 to -18 dB over 1000 ms, a tick at 250 ms gives t = 0.25 and
        // sets -9 dB.
        const double t = std::clamp(elapsed / durationMs, 0.0, 1.0);
        // The last tick sets the target itself, free of rounding. The mute is read again each
        // time, so muting the channel during a glide holds.
        setChannelGain(key, t >= 1 ? target : start + (target - start) * t, m_channelGains.value(key).muted);
        if (t >= 1) {
            timer->stop();
            // The timer is deleted later because this code runs inside its own timeout signal.
            timer->deleteLater();
        }
    });
    timer->start();
}

QString SoundDeskArea::headphonesReportLine() const
{
    return QStringLiteral("headphones running=%1 played=%2\n")
        .arg(m_audio->monitorRunning.load() ? 1 : 0)
        .arg(m_audio->monitorPlayed.load());
}

bool SoundDeskArea::setHeadphoneDevice(const QString &deviceId, QString *why)
{
    // Starts the monitor on the given id without storing the choice, unlike the headphones menu.
    // The reason for a failure goes to the caller and not to the status line, and why may be null.
    QString error;
    if (m_audio->startMonitor(deviceId, &error))
        return true;
    if (why)
        *why = tr("The headphones could not start: %1").arg(error);
    return false;
}
