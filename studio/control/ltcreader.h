#pragma once

#include "studio/control/ltcdecoder.h"
#include "studio/control/timecode.h"

#include <QByteArray>
#include <QObject>

#include <atomic>
#include <limits>
#include <memory>
#include <vector>

class QAudioSource;
class QIODevice;
class StudioClock;

// Reads linear timecode from a sound input, 48 kHz 16-bit, one channel of
// one or two. The last frame is kept in atomics so that any thread may ask
// for the current timecode, which runs on between frames on the steady
// clock and turns invalid one second after the last frame.
class LtcReader : public QObject
{
    Q_OBJECT
public:
    explicit LtcReader(std::shared_ptr<const StudioClock> clock, QObject *parent = nullptr);
    ~LtcReader() override;

    // Starts on the input with that id (the default input when none has it),
    // reading the channel given (limited to the input's channels).
    bool start(const QByteArray &deviceId, int channel, QString *error = nullptr);
    void stop();
    bool running() const { return m_source != nullptr; }

    // The sound layout read: channels limited to 1..2, the channel to 0..channels - 1.
    void setLayout(int channels, int channel);
    int channels() const { return m_channels; }
    int channel() const { return m_channel; }
    // Bytes of interleaved 16-bit sound as the input hands them over; a
    // sample frame cut at the end waits for the rest in the next hand-over.
    void takeSound(const QByteArray &bytes);
    // Decodes a block of samples and publishes its last frame.
    void decode(const float *samples, int count);

    // The last frame advanced by the steady time since it arrived; invalid
    // when none arrived in the last 1000 ms.
    Timecode current() const;
    Timecode currentTimecode() const { return current(); }
    // The frame rate of the last frame; 0 until it is known.
    int lastRate() const { return m_lastRate.load(std::memory_order_relaxed); }

    static bool decodeSamples(LtcDecoder &decoder, const float *samples, int count)
    {
        return decoder.feed(samples, count);
    }

signals:
    void timecode(const QString &text);

private:
    void readAudio();

    static constexpr qint64 kNoArrival = std::numeric_limits<qint64>::min();

    std::shared_ptr<const StudioClock> m_clock;
    QAudioSource *m_source = nullptr;
    QIODevice *m_sourceDevice = nullptr;
    int m_channels = 1;
    int m_channel = 0;
    LtcDecoder m_decoder;
    QByteArray m_carry;           // bytes of a sample frame not yet whole
    std::vector<float> m_samples; // reused for every block
    std::atomic<qint64> m_lastCount{0};
    std::atomic<qint64> m_lastArrival{kNoArrival}; // steady milliseconds
    std::atomic<int> m_lastRate{0};
    std::atomic<bool> m_lastDrop{false};
};
