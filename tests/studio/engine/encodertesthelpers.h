#pragma once

#include "studio/engine/streamencoder.h"
#include "tests/support/mediafixtures.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QMutex>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <cmath>

namespace enctest {

// A 440 Hz tone on every channel; the surround count is what the test sets.
inline MixSource toneSource(int surroundChannels = 0)
{
    MixSource s;
    auto phase = std::make_shared<qint64>(0);
    s.open = [] { return 1; };
    auto fill = [phase](float *out, int frames, int channels) {
        for (int i = 0; i < frames; ++i) {
            const float v = 0.25f * float(std::sin(2 * M_PI * 440.0 * double(*phase + i) / 48000.0));
            for (int c = 0; c < channels; ++c)
                out[i * channels + c] = v;
        }
        *phase += frames;
    };
    s.read = [fill](int, float *out, int frames) { fill(out, frames, 2); };
    s.readSurround = [fill, surroundChannels](int, float *out, int frames) {
        fill(out, frames, std::max(2, surroundChannels));
    };
    s.surroundChannels = [surroundChannels] { return surroundChannels; };
    return s;
}

// Records an encoder's signals. Unlike QSignalSpy it may be fed by several
// sender threads at once.
class SignalLog
{
public:
    enum Kind { States, Destinations };
    SignalLog(StreamEncoder *enc, Kind kind)
    {
        if (kind == States)
            QObject::connect(enc, &StreamEncoder::stateChanged, &m_context,
                             [this](StreamEncoder::State st, const QString &detail) {
                                 append({QVariant::fromValue(st), detail});
                             }, Qt::DirectConnection);
        else
            QObject::connect(enc, &StreamEncoder::destinationChanged, &m_context,
                             [this](int index, StreamEncoder::State st, const QString &detail) {
                                 append({index, QVariant::fromValue(st), detail});
                             }, Qt::DirectConnection);
    }
    QList<QList<QVariant>> all() const
    {
        QMutexLocker l(&m_mutex);
        return m_rows;
    }
    qsizetype size() const { return all().size(); }
    QList<QVariant> at(qsizetype i) const { return all().value(i); }
    QList<QVariant> last() const { return all().value(size() - 1); }
    bool any(const std::function<bool(const QList<QVariant> &)> &test) const
    {
        const auto rows = all();
        return std::any_of(rows.begin(), rows.end(), test);
    }

private:
    void append(const QList<QVariant> &row)
    {
        QMutexLocker l(&m_mutex);
        m_rows.append(row);
    }
    QObject m_context;
    mutable QMutex m_mutex;
    QList<QList<QVariant>> m_rows;
};

// Settings of a run with one destination and the other fields at their defaults.
inline EncoderSettings oneDestination(const QString &name, const QString &url, QSize size,
                                      const QString &key = QString())
{
    EncoderSettings s;
    s.size = size;
    s.destinations = {{name, url, key}};
    return s;
}

inline bool waitForState(StreamEncoder &enc, StreamEncoder::State state, int ms = 20000)
{
    QElapsedTimer t;
    t.start();
    while (enc.state() != state && t.elapsed() < ms)
        QThread::msleep(5);
    return enc.state() == state;
}

// Pushes frames as fast as the encoder takes them, with times 1/fps apart.
inline void pushFrames(StreamEncoder &enc, int count, QSize size, int fps, qint64 *t0 = nullptr,
                       int first = 0)
{
    static qint64 base = 0;
    if (first == 0)
        base = monotonicMs();
    if (t0)
        *t0 = base;
    QImage picture(size, QImage::Format_RGB32);
    for (int i = first; i < first + count; ++i) {
        while (enc.stats().frames < i - StreamEncoder::kQueueLimit + 2 && enc.state() == StreamEncoder::Live)
            QThread::usleep(500);
        picture.fill(QColor::fromHsv((i * 7) % 360, 200, 200));
        enc.pushFrame(picture, base + qint64(i) * 1000 / fps, fps);
    }
}

inline QJsonObject streamOf(const QJsonObject &probe, const QString &type)
{
    for (const QJsonValue &v : probe.value("streams").toArray())
        if (v.toObject().value("codec_type").toString() == type)
            return v.toObject();
    return {};
}

// Video packet times and key-frame flags, via ffprobe.
struct PacketInfo
{
    QList<double> times;
    QList<int> keyIndexes;
};
inline PacketInfo videoPackets(const QString &path)
{
    QProcess p;
    p.start(testsupport::findProgram("ffprobe"),
            {"-v", "error", "-select_streams", "v:0", "-show_entries", "packet=pts_time,flags",
             "-of", "csv=p=0", path});
    p.waitForFinished(60000);
    PacketInfo info;
    const QList<QByteArray> lines = p.readAllStandardOutput().split('\n');
    for (const QByteArray &line : lines) {
        const QList<QByteArray> parts = line.trimmed().split(',');
        if (parts.size() < 2)
            continue;
        if (parts[1].contains('K'))
            info.keyIndexes << int(info.times.size());
        info.times << parts[0].toDouble();
    }
    return info;
}

// Frames with no picture of their own between a recording's first and last
// picture: each step between packet times longer than one frame counts the
// frames it leaves out.
inline int framesLeftOut(const PacketInfo &packets, int fps)
{
    QList<double> times = packets.times;
    std::sort(times.begin(), times.end());
    int left = 0;
    for (int i = 1; i < times.size(); ++i)
        left += std::max(0, int(std::lround((times[i] - times[i - 1]) * fps)) - 1);
    return left;
}

// The video frames a decoder reads from the file (ffprobe -count_frames); -1 when unread.
inline int decodedFrameCount(const QString &path)
{
    QProcess count;
    count.start(testsupport::findProgram("ffprobe"),
                {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries", "stream=nb_read_frames",
                 "-of", "csv=p=0", path});
    if (!count.waitForFinished(60000) || count.exitCode() != 0)
        return -1;
    // A transport stream's frames are told once for its programme and once for the stream.
    bool ok = false;
    const int n = count.readAllStandardOutput().trimmed().split('\n').constFirst().trimmed().toInt(&ok);
    return ok ? n : -1;
}

// Sound packet times and durations, via ffprobe.
struct SoundPackets
{
    QList<double> times;
    QList<double> durations;
    double end() const { return times.isEmpty() ? 0.0 : times.last() + durations.last(); }
    // The longest step between one packet's end and the next one's start.
    double largestJump() const
    {
        double jump = 0;
        for (int i = 1; i < times.size(); ++i)
            jump = std::max(jump, std::abs(times[i] - (times[i - 1] + durations[i - 1])));
        return jump;
    }
};
inline SoundPackets soundPackets(const QString &path)
{
    QProcess p;
    p.start(testsupport::findProgram("ffprobe"),
            {"-v", "error", "-select_streams", "a:0", "-show_entries", "packet=pts_time,duration_time",
             "-of", "csv=p=0", path});
    p.waitForFinished(60000);
    SoundPackets info;
    const QList<QByteArray> lines = p.readAllStandardOutput().split('\n');
    for (const QByteArray &line : lines) {
        const QList<QByteArray> parts = line.trimmed().split(',');
        if (parts.size() < 2)
            continue;
        info.times << parts[0].toDouble();
        info.durations << parts[1].toDouble();
    }
    return info;
}

} // namespace enctest
