#pragma once

#include "studio/control/ltcencoder.h"
#include "studio/control/timecode.h"

#include <QByteArray>
#include <QObject>
#include <QTimer>

#include <memory>
#include <vector>

class QAudioSink;
class QIODevice;
class StudioClock;

// Plays linear timecode that follows the time of day on a sound output,
// 48 kHz 16-bit, keeping 200 ms queued and writing whole frames only.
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

    static void encodeFrame(LtcEncoder &encoder, const Timecode &timecode, std::vector<float> &samples, float level)
    {
        encoder.encodeFrame(timecode, samples, level);
    }

private:
    // Tops the sink up with whole frames, every 10 ms.
    void fill();
    void makeFrame();

    std::shared_ptr<const StudioClock> m_clock;
    QAudioSink *m_sink = nullptr;
    QIODevice *m_sinkDevice = nullptr;
    QTimer m_fillTimer;
    int m_channels = 1;
    LtcEncoder m_encoder;
    double m_fps = 25.0;
    qint64 m_nextFrame = 0;
    Timecode m_current;
    QByteArray m_pending; // the frame made last, until there is room for it
    std::vector<float> m_samples;
};
