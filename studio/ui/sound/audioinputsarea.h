#pragma once

#include "studio/engine/livedestination.h"

#include <QHash>
#include <QJsonArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QString>

#include <functional>

class AudioCapture;
class ControlWindow;
class QMenu;
class QPoint;
class QTimer;
class QWidget;

// The sound desk's audio inputs: the control window's list of inputs opened
// in the audio engine and watched, the studio microphone, the add-input menu
// and a strip's menu. The mixer's channel list is rebuilt from what is open.
class AudioInputsArea : public QObject
{
    Q_OBJECT
public:
    // What the inputs use and do not own.
    struct Services
    {
        AudioCapture *audio = nullptr;
    };
    // What they need of the window and the sound desk.
    struct Host
    {
        std::function<const BroadcastSettings &()> settings;
        std::function<void(const QString &, int)> showStatus;
        std::function<void(QWidget *)> openToolWindow;
        // A channel just opened plays at its stored gain and mute.
        std::function<void(const QString &key)> playStoredGain;
        std::function<void()> rebuildMixer;
    };
    // An audio input the engine opened: its device, layout and mixer channels (key, label).
    struct OpenAudioInput
    {
        QString device;
        bool split = false;
        QList<QPair<QString, QString>> channels;
    };
    static constexpr int kInputCheckMs = 3000;
    static constexpr int kInputChangeMs = 700;

    AudioInputsArea(Services services, Host host, QObject *parent = nullptr);

    // The watchdog's timers, the device events and the control window's list;
    // the window is the strip menu's parent.
    void wire(ControlWindow *control, QWidget *window);
    // After the settings are loaded: the stored inputs, then the microphone.
    void openStored();

    // Brings the open inputs in line with the list of {"id", "device", "split"}.
    void applyAudioInputs(const QJsonArray &inputs);
    QJsonArray audioInputList() const { return m_audioInputList; }
    QHash<int, OpenAudioInput> openAudioInputs() const { return m_openAudioInputs; }
    void applyMicrophone();
    void fillAudioInputMenu(QMenu *menu);
    // Closes failed inputs and reopens those whose device is present again.
    void checkAudioInputs();
    // A mixer strip's menu: "Remove this microphone" for an audio input.
    QMenu *stripMenu(const QString &key);
    // That menu at a global position, modal; other strips get none.
    void showStripMenu(const QString &key, const QPoint &at);
    void setMicrophoneOnMixer(bool on) { m_microphoneOnMixer = on; }
    bool microphoneOnMixer() const { return m_microphoneOnMixer; }
    // The mixer's audio inputs (key, label) in the mixer's order.
    void setMixerInputLabels(const QList<QPair<QString, QString>> &inputs) { m_mixerInputLabels = inputs; }
    const QList<QPair<QString, QString>> &mixerInputLabels() const { return m_mixerInputLabels; }

signals:
    // The add-input menu's choice, for the control window's list of inputs.
    void audioInputRequested(const QString &deviceId, bool split);
    // The strip menu's choice, for the control window's list of inputs.
    void audioInputRemoveRequested(int inputId);

private:
    AudioCapture *m_audio = nullptr;
    Host m_host;
    ControlWindow *m_controlWindow = nullptr;
    QWidget *m_menuParent = nullptr;
    bool m_microphoneOnMixer = false;
    QList<QPair<QString, QString>> m_mixerInputLabels;
    QJsonArray m_audioInputList;
    QHash<int, OpenAudioInput> m_openAudioInputs;
    // Inputs ("id/device/split") whose failure to open is in the status bar
    // already: the watchdog's retries do not repeat it.
    QSet<QString> m_reportedInputFailures;
    QTimer *m_inputCheckTimer = nullptr;
    QTimer *m_inputChangeTimer = nullptr;
};
