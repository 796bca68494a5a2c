/*
 * Queues float samples arriving on one thread and feeds them to an audio sink that pulls them
 * through readData(). The lock guards the queue, which both sides change. A gap in the sound does
 * not end the stream: missing samples are read as zeros, and bytesAvailable() stays above zero
 * even when the queue is empty.
 */
#include "studio/workspace/soundout.h"

#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>

#include <cstring>

namespace {

constexpr int kRate = 48000;
constexpr size_t kMaxQueued = 48000; // half a second of stereo
// 48000 frames × 0.2 s × 2 channels × 4 bytes = 76800.
constexpr int kBufferBytes = 76800;  // 200 ms
constexpr qint64 kAlwaysMore = 4096;

} // namespace

SoundOut::SoundOut()
{
    open(QIODevice::ReadOnly);
    QAudioFormat format;
    format.setSampleRate(kRate);
    format.setChannelCount(2);
    format.setSampleFormat(QAudioFormat::Float);
    m_sink = new QAudioSink(QMediaDevices::defaultAudioOutput(), format);
    m_sink->setBufferSize(kBufferBytes);
    m_sink->start(this);
}

SoundOut::~SoundOut()
{
    // The sink pulls from this object, so it stops before the device closes.
    m_sink->stop();
    close();
    delete m_sink;
}

void SoundOut::append(const float *stereo, int frames)
{
    const QMutexLocker locker(&m_lock);
    m_queue.insert(m_queue.end(), stereo, stereo + size_t(frames) * 2);
    // The oldest samples go first, which bounds the delay: 47960 queued plus 480 stereo frames
    // make 48920, so 920 are dropped.
    if (m_queue.size() > kMaxQueued)
        m_queue.erase(m_queue.begin(), m_queue.begin() + std::ptrdiff_t(m_queue.size() - kMaxQueued));
}

qsizetype SoundOut::queued() const
{
    const QMutexLocker locker(&m_lock);
    return qsizetype(m_queue.size());
}

qint64 SoundOut::bytesAvailable() const
{
    return QIODevice::bytesAvailable() + kAlwaysMore;
}

qint64 SoundOut::readData(char *data, qint64 maxSize)
{
    const QMutexLocker locker(&m_lock);
    const qint64 n = maxSize / qint64(sizeof(float));
    auto *out = reinterpret_cast<float *>(data);
    qint64 i = 0;
    for (; i < n && !m_queue.empty(); ++i) {
        out[i] = m_queue.front();
        m_queue.pop_front();
    }
    if (i < n)
        std::memset(out + i, 0, size_t(n - i) * sizeof(float));
    return n * qint64(sizeof(float));
}

qint64 SoundOut::writeData(const char *, qint64)
{
    return -1;
}
