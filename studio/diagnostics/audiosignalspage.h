#pragma once

#include "studio/diagnostics/soundsignalmeter.h"

#include <QJsonObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

class AudioCapture;
class ChannelMeters;
class PhaseScope;
class QAudioSource;
class QComboBox;
class QIODevice;
class QLabel;
class QPushButton;
class QTableWidget;
class QTimer;
class SpectrumView;

namespace SignalMonitor {
// folder/signal-monitor.json as an object; empty when missing or not an object.
QJsonObject loadSettings(const QString &folder);
} // namespace SignalMonitor

// Speaker j of a layout reads input channel order[j] (j when the order is
// shorter); an index outside 0..inputChannels-1 reads silence. Adds frames
// of `speakers` floats to `out` for every whole input frame of `in`.
void mapInputChannels(const float *in, int inputFrames, int inputChannels, const std::vector<int> &order,
                      int speakers, std::vector<float> *out);

// Takes the whole frames of `pending` (32-bit float or 16-bit samples of
// `channels` each) into `samples` as floats and leaves a partial frame in
// `pending` for the next read; returns the frames taken.
int decodeInputFrames(QByteArray *pending, bool isFloat, int channels, std::vector<float> *samples);
// "hh:mm:ss" of a fault's time.
QString soundFaultTime(qint64 ms);

// The "Sound signal" page: measures the broadcast mix or one sound input at
// 48 kHz and judges it against a loudness standard.
class AudioSignalsPage : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kMaxFaultRows = 300;
    static constexpr qint64 kAlertEveryMs = 60000;

    explicit AudioSignalsPage(const QString &folder, QWidget *parent = nullptr);
    ~AudioSignalsPage() override;

    // Code 0: the broadcast is off target; code 1: no sound in the broadcast.
    std::function<void(int code, const QString &text)> alertHook;

    void setAudioCapture(AudioCapture *audio);
    // Frames of the meter's channel count, straight to the meter (also while paused).
    void feed(const float *frames, int count);
    void saveSettings() const;
    QString writeSoundReport() const;
    bool measuring() const { return m_measuring; }
    void setMeasuring(bool on);
    void startAgain();

    const SoundSignalMeter &meter() const { return m_meter; }
    const std::vector<int> &channelOrder() const { return m_channelOrder; }
    void setChannelOrder(const std::vector<int> &order);
    int inputChannels() const { return m_inputChannels; }

    // One 50 ms refresh and one judgement of the loudness.
    void tick();
    void updateLoudness();

private:
    void openInput();
    void readInput();
    void chooseChannelOrder();
    void saveReport();
    bool mixChosen() const;

    QString m_folder;
    QPointer<AudioCapture> m_audio;
    int m_mixReader = -1;
    QAudioSource *m_source = nullptr;
    QIODevice *m_sourceDevice = nullptr;
    int m_inputChannels = 2;
    bool m_inputIsFloat = true;
    std::vector<int> m_channelOrder;
    SoundSignalMeter m_meter;
    bool m_measuring = true;
    QTimer *m_refresh = nullptr;
    qint64 m_lastOffTargetAlertMs = -1;
    std::vector<float> m_samples;
    std::vector<float> m_buffer;
    QByteArray m_pending; // a partial input frame carried to the next read

    QComboBox *m_sourceList = nullptr;
    QComboBox *m_layoutList = nullptr;
    QPushButton *m_orderButton = nullptr;
    QComboBox *m_standardList = nullptr;
    QPushButton *m_pauseButton = nullptr;
    ChannelMeters *m_meters = nullptr;
    PhaseScope *m_phase = nullptr;
    SpectrumView *m_spectrum = nullptr;
    QLabel *m_momentary = nullptr;
    QLabel *m_shortTerm = nullptr;
    QLabel *m_integrated = nullptr;
    QLabel *m_range = nullptr;
    QLabel *m_truePeak = nullptr;
    QLabel *m_samplePeak = nullptr;
    QLabel *m_targetLine = nullptr;
    QLabel *m_verdict = nullptr;
    QLabel *m_detail = nullptr;
    QTableWidget *m_faults = nullptr;
};
