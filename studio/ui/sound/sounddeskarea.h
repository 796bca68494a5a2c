#pragma once

#include "studio/audio/audiofxsettings.h"
#include "studio/engine/livedestination.h"
#include "studio/model/scene.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

class AudioCapture;
class AudioConsole;
class AudioMixerPanel;
class CaptureHub;
class Database;
class EqualizerDialog;
class MixerToolsWindow;
class QMenu;
class QPushButton;
class QTimer;
class QWidget;
class SourcesWindow;
class StudioContext;
class SurroundWindow;
class UnattendedCommands;

// The studio's sound desk: channel gains, mutes, processing, routes and cue,
// the buses and their devices, the headphones, the channel lists of the mixer
// and the console, the meter tick and its level tables, ducking under intros,
// the page sound, AI audio and the channel WAV recording. The audio inputs
// and the microphone are an area of their own. The desk makes the console, the compact panel and the
// equaliser and owns their state; the window lays the panel out.
class SoundDeskArea : public QObject
{
    Q_OBJECT
public:
    // What the desk uses and does not own.
    struct Services
    {
        const StudioContext *context = nullptr;
        Database *database = nullptr;
        AudioCapture *audio = nullptr;
        CaptureHub *hub = nullptr;
    };
    // What it needs of the window.
    struct Host
    {
        std::function<const BroadcastSettings &()> settings;
        // The headphones' output chosen in the menu, into the settings record.
        std::function<void(const QString &)> setHeadphones;
        std::function<void()> saveSettings;
        std::function<void()> requestSave;
        std::function<void(const QString &, int)> showStatus;
        std::function<void(QWidget *)> openToolWindow;
        std::function<const QList<Scene> &()> scenes;
        std::function<qint64()> programSceneId;
        // The capture ids on air: Program's and the video layout's.
        std::function<QSet<QString>()> programInputs;
        std::function<bool()> takeRunning;
        // The scene thumbnails' and grid's meters from one tick's scene level.
        std::function<void(const std::function<float(const Scene &)> &)> showSceneLevels;
        // The broadcast, a job output or a guest consumes the mixed sound.
        std::function<bool()> outputsActive;
        // A job output runs or the main encoder is neither idle nor failed.
        std::function<bool()> outputsBusy;
        // A glide stops once the macros' generation moved on.
        std::function<int()> macroGeneration;
        // The inputs' part of the mixer: the studio microphone and the open inputs' channels.
        std::function<bool()> microphoneOnMixer;
        std::function<const QList<QPair<QString, QString>> &()> mixerInputLabels;
    };
    // The window's widgets the desk drives (the key may be missing).
    struct Desk
    {
        SourcesWindow *sources = nullptr;
        QPushButton *aiAudioKey = nullptr;
    };

    // The channel level of the mixer: gain in dB and the muted flag.
    struct ChannelState
    {
        double db = -6.0;
        bool muted = false;
        bool operator==(const ChannelState &) const = default;
    };
    // A channel of the mixer as the panel, console and tools show it.
    struct MixerChannel
    {
        QString key;
        QString name;
        QString shown; // the strip's word when not the whole name
        double gain = -6.0;
        bool muted = false;
        bool onAir = false;
        bool cue = false;
        bool effectsOn = false;
        bool equalizerOn = false;
        bool operator==(const MixerChannel &) const = default;
    };
    static constexpr int kMeterMs = 50;
    static constexpr int kDuckStepMs = 30;

    SoundDeskArea(Services services, Host host, QObject *parent = nullptr);
    // The unattended run's desk switches: mixer cue and fader, voice preset,
    // equaliser band and console knob, each on the run window's desk.
    static void addCommands(UnattendedCommands &commands);

    // The compact panel of the mixer card, parentless for the window's layout.
    AudioMixerPanel *makeMixerPanel();
    // The console and the equaliser, tool windows of the window.
    void makeWindows(QWidget *window);
    AudioConsole *console() const { return m_console; }
    AudioMixerPanel *mixerPanel() const { return m_mixerPanel; }
    EqualizerDialog *equalizer() const { return m_equalizer; }
    // The desk's handlers and timers; then the console's and panel's meters,
    // processing and bus outputs, the surround window and the mixer tools.
    void wire(Desk desk);
    void wireDesk(SurroundWindow *surround, MixerToolsWindow *tools);
    // After the settings are loaded: the headphones, then both buses.
    void openOutputs();

    // -- channel state, as stored in the settings --
    QHash<QString, AudioFxSettings> channelFx() const { return m_channelFx; }
    QHash<QString, int> audioRoutes() const { return m_audioRoutes; }
    QHash<QString, ChannelState> channelGains() const { return m_channelGains; }
    QSet<QString> cueChannels() const { return m_cueChannels; }
    std::array<QString, 2> busDevices() const { return m_busDevices; }
    // The stored processing ("audio/fx"), routes ("audio/routes"), bus devices and gains ("audio/channels").
    void loadChannelFx(const QJsonObject &stored);
    void loadRoutes(const QJsonObject &stored);
    void loadBusDevices(const std::array<QString, 2> &devices) { m_busDevices = devices; }
    void loadChannelGains(const QJsonObject &stored);
    // "audio/channels" as saved: every stored gain in key order.
    QJsonObject channelGainsJson() const;
    // A gain or mute from anywhere but the two desks: stored, played and shown on both.
    void setChannelGain(const QString &key, double db, bool muted);
    // The stored gain and mute of a channel to the audio engine.
    void playStoredGain(const QString &key);
    // Stores, applies and saves one channel's processing ("master" or a channel key).
    void setChannelFx(const QString &key, const AudioFxSettings &fx);
    // A lip-sync correction of a channel: its sync delay moves by deltaMs, held to 0..1000 ms.
    void nudgeSyncDelay(const QString &key, int deltaMs);
    // The gain moves to target over the duration on the studio's clock; a new macro generation stops it.
    void glideChannel(const QString &key, double target, double durationMs, int generation);
    // Records every channel to its own file in a new folder, or stops.
    void recordEveryChannel(bool on);

    // -- buses and headphones --
    void applyBusOutput(int bus);
    void applyHeadphones();
    // "headphones running=%1 played=%2" and a line feed.
    QString headphonesReportLine() const;
    // The headphone monitor plays on this output device; false with why when it cannot.
    bool setHeadphoneDevice(const QString &deviceId, QString *why = nullptr);
    // A bus's output device chosen ("" off, "default" or a device id): stored and played.
    void setBusDevice(int bus, const QString &deviceId);
    // Shows the console a bus's output as stored and whether it plays.
    void showBusOutput(int bus);
    void fillHeadphonesMenu(QMenu *menu);

    // -- the channel lists and the meters --
    // The mixer's channels from the inputs and the scenes; the console adds the buses.
    void rebuildMixer();
    QList<MixerChannel> mixerChannels() const { return m_mixerChannels; }
    QList<MixerChannel> consoleChannels() const { return m_consoleChannels; }
    QList<QPair<QString, QString>> recordingChannels() const { return m_recordingChannels; }
    // The channel lists to the panel and the console (after each rebuild of the mixer).
    void showSoundDeskChannels();
    // One meter tick: the engine's levels to the meters and the level tables.
    void refreshMeters();
    QHash<QString, float> currentLevels() const { return m_currentLevels; }
    QHash<QString, float> loudestLevels() const { return m_loudestLevels; }
    QHash<QString, float> remoteLevels() const { return m_remoteLevels; }

    // -- ducking under intros --
    // An intro on air: a quiet one lowers the programme's inputs under it.
    void setIntroState(bool playing, bool quiet, const QString &clipId);
    void stepDucking();
    float duckGain() const { return m_duckGain; }
    QSet<QString> duckedIds() const { return m_duckedIds; }
    bool duckingRuns() const;
    bool introPlaying() const { return m_introPlaying; }
    QString introClipId() const { return m_introClipId; }

    // -- page sound, routes, activity and the AI audio key --
    // Silences the web pages' own sound while "pagesound" or "master" is muted or at -59.5 dB or lower.
    void syncPageSound();
    // Writes "audio/routes", "audio/busA" and "audio/busB".
    void storeAudioRoutes();
    // Tells the audio engine whether anything consumes the mixed sound.
    void updateAudioActivity();
    // The AI audio key: voice processing on every microphone, kept in "aiaudio/on".
    void switchAiAudio(bool on);
    void updateAiAudioButton(const QStringList &speaking);
    QString aiAudioText() const { return m_aiAudioText; }

    // -- the switches of an unattended run --
    // The mixer panel's cue key of the channel switched on as a click would; no such key does nothing.
    void cueChannel(const QString &key);
    // The mixer panel's fader of the channel takes value on its own scale, as a move would.
    void setFaderByName(const QString &key, int value);
    // Every voice preset of that name, in order, becomes the channel's processing.
    void applyVoicePresetByName(const QString &key, const QString &preset);
    // The equaliser shows the channel, then one band's slider takes value; a band outside 0..9 moves nothing.
    void showEqualizerBand(const QString &key, int band, int value);
    // A knob of the channel's console strip turned; an unknown channel or knob does nothing.
    void turnConsoleKnob(const QString &key, const QString &knob, int value);
    // The interface test's audio console commands ("route=", "bus=", "chlevel=",
    // "fxknob=", "click=", "console=", "busreport="); false for any other.
    bool runConsoleCommand(const QString &command);
    // The lines "busreport=" writes: both buses, then the loudest level of every channel.
    QString busReport() const;

    // -- the surround window and the mixer tools --
    // The programme recording's sound channels: the surround layout while the
    // surround window records it, else stereo.
    int recordingSoundChannels() const;
    SurroundWindow *surroundWindow() const { return m_surround; }
    MixerToolsWindow *mixerTools() const { return m_mixerTools; }
    // The remote's "snapshot" action: recalls the named mixer snapshot.
    QString runSnapshotAction(const QJsonObject &request);
    QJsonArray snapshotList() const;

signals:
    // One meter tick's levels of a mixer or console channel, for the panels' bars.
    void channelLevel(const QString &key, float left, float right);
    // The channel lists went to the panel and the console.
    void channelsShown();
    // One meter tick of the tool windows, after the desk's own and the surround speakers'.
    void toolsTicked();

private:
    void onChannelChanged(const QString &key, double db, bool muted);
    // Stored, played and saved; the desk that moved shows it already.
    void playChannel(const QString &key, double db, bool muted);
    void onCueChanged(const QString &key, bool on);
    void storeChannelFx(const QString &key, const AudioFxSettings &fx);
    void saveChannelFx();
    void wireSurround();
    void wireMixerTools();
    // The surround speaker levels while its window shows.
    void surroundTick();

    Services m_services;
    Host m_host;
    Database *m_database = nullptr;
    AudioCapture *m_audio = nullptr;
    CaptureHub *m_hub = nullptr;
    AudioConsole *m_console = nullptr;
    AudioMixerPanel *m_mixerPanel = nullptr;
    EqualizerDialog *m_equalizer = nullptr;
    SourcesWindow *m_sourcesWindow = nullptr;
    SurroundWindow *m_surround = nullptr;
    MixerToolsWindow *m_mixerTools = nullptr;

    QHash<QString, ChannelState> m_channelGains;
    QHash<QString, AudioFxSettings> m_channelFx;
    QHash<QString, int> m_audioRoutes;
    std::array<QString, 2> m_busDevices;
    QSet<QString> m_cueChannels;
    QList<MixerChannel> m_mixerChannels;
    QList<MixerChannel> m_consoleChannels;
    QList<QPair<QString, QString>> m_recordingChannels;
    QHash<QString, float> m_currentLevels;
    QHash<QString, float> m_loudestLevels;
    QHash<QString, float> m_remoteLevels;
    QTimer *m_meterTimer = nullptr;
    QTimer *m_duckTimer = nullptr;
    bool m_introPlaying = false;
    bool m_introQuiet = false;
    QString m_introClipId;
    float m_duckGain = 1.0f;
    QSet<QString> m_duckedIds;
    QPushButton *m_aiAudioButton = nullptr;
    QString m_aiAudioToolTip;
    int m_aiAudioWidth = -1; // the text's room when it was last laid out
    QString m_aiAudioText = QStringLiteral("-");
};

// A channel with a stored state that is muted or at -59.5 dB or lower; none stored: not silent.
bool isChannelSilent(const QHash<QString, SoundDeskArea::ChannelState> &gains, const QString &key);
