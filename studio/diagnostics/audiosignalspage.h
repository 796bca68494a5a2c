#pragma once

#include <QWidget>

// The sound measurement page of the diagnostics window. Until the signal
// monitor fills it, it keeps what it was fed: the frames and the peak.
class AudioSignalsPage : public QWidget
{
    Q_OBJECT
public:
    explicit AudioSignalsPage(QWidget *parent = nullptr);

    // Interleaved stereo samples measured as if they came from the engine.
    void feed(const float *samples, int frames);
    qint64 framesFed() const { return m_frames; }
    float peak() const { return m_peak; }

private:
    qint64 m_frames = 0;
    float m_peak = 0;
};
