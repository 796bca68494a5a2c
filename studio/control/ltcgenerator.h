#pragma once

#include "studio/control/ltcencoder.h"
#include "studio/control/timecode.h"

#include <QAudioDevice>
#include <QByteArray>
#include <QObject>

#include <memory>
#include <vector>

class QAudioSink;
class QIODevice;
class StudioClock;

// Plays linear timecode that follows the time of day on a sound output,
// 48 kHz 16-bit, with 200 ms queued in the sink.
class LtcGenerator : public QObject
{
    Q_OBJECT
public:
    explicit LtcGenerator(std::shared_ptr<const StudioClock> clock, QObject *parent = nullptr);
    ~LtcGenerator() override;

    // Starts on the output with that id (the default output when none has
    // it) at 25, 24, 29.97 (drop frame) or 30 frames a second.
    bool start(const QByteArray &deviceId, double fps, QString *error = nullptr);
    void stop();
    bool running() const { return m_sink != nullptr; }
    // The label last made; not valid while stopped.
    Timecode current() const { return m_current; }

    static void encodeFrame(LtcEncoder &encoder, const Timecode &timecode, std::vector<float> &samples,
                            float level)
    {
        encoder.encodeFrame(timecode, samples, level);
    }

private:
    class Pull;
    // Fills data with the next bytes of whole frames, made as needed.
    qint64 pull(char *data, qint64 maxSize);
    void makeFrame();

    std::shared_ptr<const StudioClock> m_clock;
    QAudioSink *m_sink = nullptr;
    std::unique_ptr<Pull> m_pull;
    QAudioDevice m_device;
    int m_channels = 1;
    LtcEncoder m_encoder;
    double m_fps = 25.0;
    qint64 m_nextFrame = 0;
    Timecode m_current;
    QByteArray m_pending; // bytes of the frame made last not yet taken
    std::vector<float> m_samples;
};
