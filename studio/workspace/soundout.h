#pragma once

#include <QIODevice>
#include <QMutex>

#include <deque>

class QAudioSink;

// Received stereo sound played on the default output: a queue of at most half
// a second, pulled by the sink, silence where sound is missing.
class SoundOut : public QIODevice
{
    Q_OBJECT
public:
    SoundOut();
    ~SoundOut() override;

    // Called on a receiver's thread.
    void append(const float *stereo, int frames);
    qint64 bytesAvailable() const override;
    qsizetype queued() const;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 maxSize) override;

private:
    mutable QMutex m_lock;
    std::deque<float> m_queue;
    QAudioSink *m_sink = nullptr;
};
