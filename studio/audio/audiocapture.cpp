#include "studio/audio/audiocapture.h"

#include "common/voicepresets.h"
#include "studio/audio/wavwriter.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QAudioSource>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QIODevice>
#include <QMediaDevices>
#include <QMutexLocker>
#include <QSemaphore>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <vector>

int deviceChannels(const QAudioDevice &device)
{
    constexpr int kPreferredCap = 6;
    const int own = device.preferredFormat().channelCount();
    return own > 0 && own < kPreferredCap ? own : std::max(own, device.maximumChannelCount());
}

namespace {

constexpr int kBlock = 1024;          // longest stretch one mixing pass makes
constexpr int kSurroundMax = 8;
constexpr qint64 kInputSilentMs = 2500;
constexpr int kInputOpenTimeoutMs = 2000; // an input not open by then is reported as failed
constexpr int kTrackPendingFrames = 96000;
constexpr int kPumpMs = 10;
// A source hands its sound over on its own thread, a block at a time, and
// readers mix up to a picture ahead of the clock: hence the lead.
constexpr int kFedLeadFrames = AudioCapture::kFedLeadFrames;
constexpr int kTrackWriteMs = 20;
// The fade where a fed channel runs dry and where it goes on again (2.5 ms).
constexpr int kDeclickFrames = 120;
// The most a live channel holds back to ride out its source's late hand-overs.
constexpr int kLiveCushionMost = AudioCapture::kInputFifoFrames / 2;
constexpr int kLiveCushionStep = 960; // a sound server's part of 20 ms
// A live source's first second, and its first after a second without sound,
// may bring a backlog (a demuxer's probe, a server's cache, a stall's catch-up).
constexpr qint64 kLiveJoinFrames = AudioCapture::kRate;
// How fast a live source's best pace is forgotten, in parts of the clock: a
// source clock slower than ours by less than this does not count as late.
constexpr qint64 kLiveDriftShare = 1000;

const QString kMaster = QStringLiteral("master");
const QString kHeadphones = QStringLiteral("headphones");
const QString kMicrophone = QStringLiteral("microphone");

bool isMicrophoneChannel(const QString &id)
{
    return id == kMicrophone || id.startsWith(QLatin1String("input:"));
}

// "input:3:2" belongs to the input "input:3".
QString inputBase(const QString &id)
{
    if (!id.startsWith(QLatin1String("input:")))
        return id;
    const qsizetype second = id.indexOf(QLatin1Char(':'), 6);
    return second < 0 ? id : id.left(second);
}

// Not-a-number becomes silence; a plain clamp would pass it on.
float clampUnit(float v)
{
    return std::clamp(v == v ? v : 0.f, -1.f, 1.f);
}

// Runs of eight with a fixed count, so the compiler turns each run into
// vector operations even without loop vectorisation; the buffers never
// overlap.
void addInto(float *__restrict to, const float *__restrict from, size_t count)
{
    size_t i = 0;
    for (; i + 8 <= count; i += 8)
        for (size_t j = 0; j < 8; ++j)
            to[i + j] += from[i + j];
    for (; i < count; ++i)
        to[i] += from[i];
}

void scale(float *__restrict v, float gain, size_t count)
{
    size_t i = 0;
    for (; i + 8 <= count; i += 8)
        for (size_t j = 0; j < 8; ++j)
            v[i + j] *= gain;
    for (; i < count; ++i)
        v[i] *= gain;
}

double energy(const float *v, size_t count)
{
    double e = 0;
    for (size_t i = 0; i < count; ++i)
        e += double(v[i]) * v[i];
    return e;
}

// Processors work on a stereo pair; lanes beside it (a source's own surround
// channels, the surround mix) take the gain a processor gave the pair in a
// pass. Silence keeps the last gain, so the next sound does not jump.
float followedGain(double before, double after, float last)
{
    return before > 1e-12 ? float(std::sqrt(after / before)) : last;
}

// Scales frames of `width` lanes by a gain moving from `from` to `to` across
// the frames, so that it never steps, times `also`.
void glide(float *lanes, int width, int frames, float from, float to, float also)
{
    const float step = (to - from) / float(std::max(1, frames));
    for (int i = 0; i < frames; ++i) {
        const float g = also * (from + step * float(i + 1));
        for (int s = 0; s < width; ++s)
            lanes[size_t(i) * size_t(width) + size_t(s)] *= g;
    }
}

// The speaker of a layout that a source's lane plays on: in 5.1 the backs
// join the sides on the surround speakers.
int laneSpeaker(int lane, int layout)
{
    return layout == 8 || lane < 4 ? lane : 4 + lane % 2;
}

// A bounded stretch of one mix, addressed by the engine's absolute frame.
struct History
{
    int channels = 2;
    std::vector<float> data;

    explicit History(int ch = 2)
        : channels(ch), data(size_t(AudioCapture::kHistoryFrames) * size_t(ch), 0.f)
    {
    }

    void write(qint64 pos, const float *src, int frames)
    {
        while (frames > 0) {
            const int at = int(pos % AudioCapture::kHistoryFrames);
            const int n = std::min(frames, AudioCapture::kHistoryFrames - at);
            std::memcpy(&data[size_t(at) * size_t(channels)], src, size_t(n) * size_t(channels) * sizeof(float));
            src += size_t(n) * size_t(channels);
            pos += n;
            frames -= n;
        }
    }

    void read(qint64 pos, float *dst, int frames, int dstChannels) const
    {
        const int ch = std::min(channels, dstChannels);
        for (int i = 0; i < frames; ++i) {
            const size_t at = size_t((pos + i) % AudioCapture::kHistoryFrames) * size_t(channels);
            for (int c = 0; c < ch; ++c)
                dst[size_t(i) * size_t(dstChannels) + size_t(c)] = data[at + size_t(c)];
        }
    }

    void clear() { std::fill(data.begin(), data.end(), 0.f); }
};

// Pull-mode device for a sink: the render callback fills what it asks.
class PullDevice : public QIODevice
{
public:
    PullDevice(int channels, std::function<void(float *, int)> render)
        : m_channels(channels), m_render(std::move(render))
    {
        m_scratch.resize(size_t(kBlock) * size_t(channels));
    }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return qint64(kBlock) * m_channels * 4 + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char *data, qint64 maxlen) override
    {
        const qint64 frameBytes = qint64(m_channels) * 4;
        qint64 frames = std::min<qint64>(maxlen / frameBytes, kBlock * 4);
        qint64 done = 0;
        while (done < frames) {
            const int n = int(std::min<qint64>(frames - done, kBlock));
            m_render(m_scratch.data(), n);
            std::memcpy(data + done * frameBytes, m_scratch.data(), size_t(n) * size_t(frameBytes));
            done += n;
        }
        return done * frameBytes;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    int m_channels;
    std::function<void(float *, int)> m_render;
    std::vector<float> m_scratch;
};

QAudioFormat floatFormat(int channels)
{
    QAudioFormat f;
    f.setSampleRate(AudioCapture::kRate);
    f.setChannelCount(channels);
    f.setSampleFormat(QAudioFormat::Float);
    return f;
}

// Empty id: the default device; otherwise the one with that id, or a null
// device when none has it.
QAudioDevice findDevice(const QList<QAudioDevice> &devices, const QAudioDevice &fallback,
                        const QString &id, bool fallBackWhenMissing)
{
    if (!id.isEmpty()) {
        const QByteArray want = id.toUtf8();
        for (const QAudioDevice &d : devices)
            if (d.id() == want)
                return d;
        if (!fallBackWhenMissing)
            return QAudioDevice();
    }
    return fallback;
}

// Opens a pull-mode float sink; null when it cannot play.
std::unique_ptr<QAudioSink> openSink(const QAudioDevice &dev, int channels, QIODevice *io)
{
    auto sink = std::make_unique<QAudioSink>(dev, floatFormat(channels));
    sink->setBufferSize(AudioCapture::kRate / 10 * channels * 4); // 100 ms
    sink->start(io);
    if (sink->error() != QAudio::NoError)
        return nullptr;
    return sink;
}

// One playing output: its sink and the device the sink pulls from.
struct PlayOut
{
    std::unique_ptr<QAudioSink> sink;
    std::unique_ptr<PullDevice> io;

    // Starts a sink on the device; false, keeping nothing, when it cannot play.
    bool open(const QAudioDevice &dev, int channels, std::unique_ptr<PullDevice> device)
    {
        device->open(QIODevice::ReadOnly);
        auto started = openSink(dev, channels, device.get());
        if (!started)
            return false;
        io = std::move(device);
        sink = std::move(started);
        return true;
    }
    void close()
    {
        if (sink)
            sink->stop();
        sink.reset();
        io.reset();
    }
};

// The stereo output with that id (or the default one); null with the reason
// in *message when there is none or it cannot play 48 kHz stereo.
QAudioDevice stereoOutput(const QString &deviceId, QString *message)
{
    const QAudioDevice dev = findDevice(QMediaDevices::audioOutputs(), QMediaDevices::defaultAudioOutput(),
                                        deviceId, true);
    if (dev.isNull()) {
        *message = AudioCapture::tr("No headphones or speakers were found.");
        return QAudioDevice();
    }
    if (!dev.isFormatSupported(floatFormat(2))) {
        *message = AudioCapture::tr("The sound output does not support 48 kHz stereo.");
        return QAudioDevice();
    }
    return dev;
}

// A file name that stays inside the recording folder.
QString safeTrackName(const QString &name)
{
    QString out;
    for (const QChar c : name) {
        if (c.isLetterOrNumber() || c == QLatin1Char(' ') || c == QLatin1Char('-') || c == QLatin1Char('_')
            || c == QLatin1Char('(') || c == QLatin1Char(')'))
            out.append(c);
        else
            out.append(QLatin1Char('_'));
    }
    out = out.trimmed();
    if (out.isEmpty() || out.startsWith(QLatin1Char('.')))
        out.prepend(QLatin1String("Channel "));
    return out.left(100);
}

} // namespace

// ---------------------------------------------------------------------------

struct AudioCapture::State
{
    struct Channel
    {
        QString id;
        bool microphone = false;
        std::vector<float> fifo = std::vector<float>(size_t(kInputFifoFrames) * 2, 0.f);
        int fifoRead = 0;
        int fifoCount = 0;
        // Rate conversion of fed sound.
        double resamplePos = 0;
        float prev[2] = {0, 0};
        bool primed = false;
        std::vector<float> convert;
        std::vector<float> clean; // sound with its non-numbers silenced
        VoiceProcessor fx;
        bool hasFx = false;
        VoiceProcessor ai;
        std::vector<float> block = std::vector<float>(size_t(kBlock) * 2, 0.f);
        bool inProgramme = false;
        std::vector<float> trackPending;
        // Fed by a source (not a device): plays with a lead while the mix runs on the clock.
        bool paced = false;
        // Fed by a live source (a page, a stream, a guest) as its sound arrives.
        bool live = false;
        int cushion = 0;   // what a live channel waits for after running dry
        int fadeIn = 0;    // frames a live channel has played since it went on
        int fadeLeft = -1; // frames a live channel plays before it pauses; -1 none
        bool waiting = true; // holding its sound back until the lead is queued
        bool dried = false;  // ran dry while playing: fades in where it goes on
        qint64 fedAt = 0;    // the clock's frame of the last hand-over
        // A live source's arrivals against the clock, from the clock's frame
        // `joinedAt` of its stream's first hand-over (-1: none yet): the
        // frames handed over since, the most they were ahead of the clock
        // (at `bestAt`), and the furthest a hand-over came behind that.
        qint64 joinedAt = -1;
        qint64 arrived = 0;
        qint64 bestLead = 0;
        qint64 bestAt = 0;
        int late = 0;
        bool skipping = false; // fading out over a backlog let go

        // A source that hands over its own surround channels: laneFifo holds
        // the same frames as fifo as lanes, laneBlock the pass's block of them.
        std::vector<float> laneFifo, laneBlock, laneScratch;
        float fxFollow = 1.f; // the gain the channel's processor gave its stereo at the last pass

        bool hasLanes() const { return !laneFifo.empty(); }
        // Copies frames into or out of a ring of `width` floats a frame at frame `at`.
        static void ringCopy(std::vector<float> &ring, int width, int at, float *data, int frames, bool in)
        {
            while (frames > 0) {
                const int n = std::min(frames, kInputFifoFrames - at);
                float *slot = &ring[size_t(at) * size_t(width)];
                const size_t count = size_t(n) * size_t(width);
                if (in)
                    std::memcpy(slot, data, count * sizeof(float));
                else
                    std::memcpy(data, slot, count * sizeof(float));
                data += count;
                frames -= n;
                at = (at + n) % kInputFifoFrames;
            }
        }
        // Stereo as lanes: left on L, right on R.
        static void stereoLanes(const float *stereo, float *lanes, int frames)
        {
            std::fill(lanes, lanes + size_t(frames) * kSurroundLanes, 0.f);
            for (int i = 0; i < frames; ++i) {
                lanes[size_t(i) * kSurroundLanes] = stereo[2 * i];
                lanes[size_t(i) * kSurroundLanes + 1] = stereo[2 * i + 1];
            }
        }
        // Once a channel has lanes it keeps them: stereo handed over later,
        // and what it held before, takes L and R.
        void push(const float *stereo, const float *lanes, int frames)
        {
            if (lanes && !hasLanes()) {
                laneFifo.resize(size_t(kInputFifoFrames) * kSurroundLanes);
                stereoLanes(fifo.data(), laneFifo.data(), kInputFifoFrames);
                laneBlock.assign(size_t(kBlock) * kSurroundLanes, 0.f);
            }
            if (hasLanes() && !lanes) {
                laneScratch.resize(size_t(frames) * kSurroundLanes);
                stereoLanes(stereo, laneScratch.data(), frames);
                lanes = laneScratch.data();
            }
            if (frames >= kInputFifoFrames) { // only the newest fit
                stereo += size_t(frames - kInputFifoFrames) * 2;
                if (lanes)
                    lanes += size_t(frames - kInputFifoFrames) * kSurroundLanes;
                frames = kInputFifoFrames;
            }
            const int overflow = fifoCount + frames - kInputFifoFrames;
            if (overflow > 0) { // full: the oldest go
                fifoRead = (fifoRead + overflow) % kInputFifoFrames;
                fifoCount -= overflow;
            }
            const int w = (fifoRead + fifoCount) % kInputFifoFrames;
            fifoCount += frames;
            ringCopy(fifo, 2, w, const_cast<float *>(stereo), frames, true);
            if (hasLanes())
                ringCopy(laneFifo, kSurroundLanes, w, const_cast<float *>(lanes), frames, true);
        }
        // Fills block (and laneBlock) with frames from the queue, silence past what it holds.
        void pop(int frames)
        {
            const int take = std::min(frames, fifoCount);
            ringCopy(fifo, 2, fifoRead, block.data(), take, false);
            if (hasLanes())
                ringCopy(laneFifo, kSurroundLanes, fifoRead, laneBlock.data(), take, false);
            fifoRead = (fifoRead + take) % kInputFifoFrames;
            fifoCount -= take;
            silence(take, frames);
        }
        // Lets go of `drop` queued frames after the first `keep` (the fade out
        // of a playing channel), so the queue goes on from after them.
        void skip(int keep, int drop)
        {
            keep = std::min(keep, fifoCount);
            drop = std::min(drop, fifoCount - keep);
            for (int k = keep - 1; k >= 0; --k) {
                const size_t from = size_t((fifoRead + k) % kInputFifoFrames);
                const size_t to = size_t((fifoRead + k + drop) % kInputFifoFrames);
                std::copy_n(&fifo[from * 2], 2, &fifo[to * 2]);
                if (hasLanes())
                    std::copy_n(&laneFifo[from * kSurroundLanes], kSurroundLanes, &laneFifo[to * kSurroundLanes]);
            }
            fifoRead = (fifoRead + drop) % kInputFifoFrames;
            fifoCount -= drop;
        }
        void silence(int from, int to)
        {
            std::fill(block.begin() + 2 * from, block.begin() + 2 * to, 0.f);
            if (hasLanes())
                std::fill(laneBlock.begin() + ptrdiff_t(from) * kSurroundLanes,
                          laneBlock.begin() + ptrdiff_t(to) * kSurroundLanes, 0.f);
        }
        void scaleFrame(int k, float g)
        {
            block[2 * size_t(k)] *= g;
            block[2 * size_t(k) + 1] *= g;
            if (hasLanes())
                for (int s = 0; s < kSurroundLanes; ++s)
                    laneBlock[size_t(k) * kSurroundLanes + size_t(s)] *= g;
        }
        // Linear ramps over m frames from frame `at`, never reaching 0 or 1 inside.
        void rampUp(int at, int m)
        {
            for (int k = 0; k < m; ++k)
                scaleFrame(at + k, float(k + 1) / float(m + 1));
        }
        void rampDown(int at, int m)
        {
            for (int k = 0; k < m; ++k)
                scaleFrame(at + k, float(m - k) / float(m + 1));
        }
    };

    struct Reader
    {
        qint64 pos = 0;
        QString name;
        bool restricted = false;
        QSet<QString> channels;
        bool withMicrophones = false;
        std::unique_ptr<History> own;
    };

    struct NamedMix
    {
        History history;
        int readers = 0;
    };

    struct InputStatus
    {
        bool failed = false;
        qint64 lastAudioMs = 0;
        QStringList channelIds;
    };

    std::map<QString, std::unique_ptr<Channel>> channels;
    std::map<int, Reader> readers;
    std::map<QString, NamedMix> named;
    int nextKey = 1;
    qint64 mixPos = 0;

    QHash<QString, float> gains;
    QHash<QString, int> routes;
    QSet<QString> cue;
    QHash<QString, float> keyValues;
    QSet<QString> gated, gateOpen;
    QHash<QString, AudioFxSettings> fxSettings;
    QHash<QString, QString> channelNames;
    VoiceProcessor masterFx;
    bool hasMasterFx = false;
    float surroundFollow = 1.f; // the master processor's last gain, which the surround mix takes
    bool aiAudio = false;
    bool outputsActive = false;
    bool freeRunning = true; // the mix follows the clock (setFreeRunning)

    History programme{2}, busMix[2]{History(2), History(2)}, headphones{2}, surround{kSurroundMax};
    qint64 busPos[2] = {0, 0};
    qint64 monitorPos = 0, surroundPos = 0;
    bool captionTapOn[2] = {false, false};
    QVector<float> captionTap[2];

    int surroundLayout = 0;
    QHash<QString, SurroundPan> pans;
    QHash<QString, SurroundGains> panGains;
    float surroundPeak[kSurroundMax] = {};

    QHash<QString, QPair<float, float>> meters;
    QHash<QString, QPair<float, float>> levels;
    std::map<int, InputStatus> inputs;

    bool recording = false;
    int recordSurround = 0; // channels of the surround track, 0 without one
    bool surroundTrack = true; // the owner's choice for the next track recording
    QString trackFolder;
    std::vector<float> masterPending, surroundPending;

    // Scratch of one pass, made once.
    std::vector<float> prog = std::vector<float>(size_t(kBlock) * 2);
    std::vector<float> bus[2] = {std::vector<float>(size_t(kBlock) * 2), std::vector<float>(size_t(kBlock) * 2)};
    std::vector<float> cueMix = std::vector<float>(size_t(kBlock) * 2);
    std::vector<float> surr = std::vector<float>(size_t(kBlock) * kSurroundMax);
    std::vector<float> out = std::vector<float>(size_t(kBlock) * kSurroundMax);

    QElapsedTimer clock;
    qint64 clockBase = 0;

    float gainOf(const QString &key, float fallback) const { return gains.value(key, fallback); }

    qint64 oldest() const { return std::max<qint64>(0, mixPos - kHistoryFrames); }
    // The real-time position pump mixes to.
    qint64 clockFrames() const { return clockBase + clock.nsecsElapsed() * kRate / 1000000000LL; }

    // Fills the channel's block with n frames: a paced channel on the clock waits
    // for its lead, or plays what it has once its source has stopped handing over.
    void take(Channel &ch, int n, qint64 now)
    {
        if (ch.paced && freeRunning && ch.waiting) {
            const bool lead = mixPos + ch.fifoCount - now >= kFedLeadFrames;
            const bool handedWhole = ch.fifoCount > 0 && now - ch.fedAt >= kFedLeadFrames;
            ch.waiting = !lead && !handedWhole;
            if (ch.waiting) {
                ch.silence(0, n);
                return;
            }
        }
        if (ch.live && freeRunning) {
            takeLive(ch, n, now);
            return;
        }
        if (!(ch.paced && freeRunning)) {
            if (ch.fifoCount < n)
                ch.waiting = true;
            ch.pop(n);
            return;
        }
        // A paced channel that runs dry (its source handed over late) fades out
        // over the last of what it holds and fades in where its source goes
        // on, so a late hand-over is a short silence on air, not a click at
        // each end. Less than a fade left over is let go with the fade.
        const bool drying = ch.fifoCount < n + kDeclickFrames;
        const int have = std::min(n, ch.fifoCount);
        ch.pop(n);
        if (ch.dried)
            ch.rampUp(0, std::min(have, kDeclickFrames));
        ch.dried = drying;
        if (drying) {
            const int m = std::min(have, kDeclickFrames);
            ch.rampDown(have - m, m);
            ch.fifoRead = 0;
            ch.fifoCount = 0;
            ch.waiting = true;
        }
    }
    // A live source hands its sound over as it comes, in parts of its own
    // size and late on a busy machine, while readers mix up to a picture
    // ahead. It plays at once. Where what it holds runs low it fades out over
    // the last of it, whatever the size of the passes, pauses until it holds a
    // cushion that grows with each pause, and goes on faded in from the frame
    // after the last it played. So a part a little late follows on from the
    // one before, one later than the cushion is a short pause, never a cut,
    // and nothing it hands over is left out or played twice.
    void takeLive(Channel &ch, int n, qint64 now)
    {
        if (ch.waiting) {
            // A source that stopped handing over plays out what it holds.
            const bool stopped = now - ch.fedAt >= ch.cushion;
            ch.waiting = ch.fifoCount == 0 || (ch.fifoCount < ch.cushion && !stopped);
            if (ch.waiting) {
                ch.silence(0, n);
                return;
            }
            ch.fadeIn = 0;
            ch.fadeLeft = -1;
        }
        int take = std::min(n, ch.fifoCount);
        if (ch.fadeLeft >= 0)
            take = std::min(take, ch.fadeLeft);
        ch.pop(take);
        ch.silence(take, n);
        constexpr float kStep = 1.f / float(kDeclickFrames + 1);
        for (int k = 0; k < take; ++k) {
            const int left = ch.fifoCount + take - k; // this frame and those after it
            if (ch.fadeLeft < 0 && left <= kDeclickFrames)
                ch.fadeLeft = left;
            ch.fadeIn = std::min(ch.fadeIn + 1, kDeclickFrames + 1);
            float g = float(ch.fadeIn) * kStep;
            if (ch.fadeLeft >= 0)
                g = std::min(g, float(ch.fadeLeft--) * kStep);
            ch.scaleFrame(k, g);
        }
        if (ch.fadeLeft == 0 && ch.skipping) { // a backlog let go: goes on faded in
            ch.skipping = false;
            ch.fadeLeft = -1;
            ch.waiting = true;
            return;
        }
        if (take == 0 || ch.fadeLeft == 0) {
            ch.fadeLeft = -1;
            ch.waiting = true;
            ch.cushion = std::max(std::min(kLiveCushionMost, ch.cushion + kLiveCushionStep), wantedCushion(ch));
        }
    }
    // What rides out the source's arrivals as measured: the latest any of
    // its parts came and half that again, the mix's lead over the clock and
    // one pass.
    static int wantedCushion(const Channel &ch)
    {
        return std::min(kLiveCushionMost, kFedLeadFrames + kBlock + ch.late + ch.late / 2);
    }
    // A live hand-over of `frames` at the clock's frame t, before it is queued.
    void arrive(Channel &ch, int frames, qint64 t)
    {
        if (ch.joinedAt < 0 || t - ch.fedAt >= kLiveJoinFrames) {
            ch.joinedAt = t;
            ch.arrived = 0;
            ch.bestLead = 0;
            ch.bestAt = t;
        }
        const qint64 lead = ch.arrived - (t - ch.joinedAt);
        const qint64 best = ch.bestLead - (t - ch.bestAt) / kLiveDriftShare;
        ch.late = int(std::clamp<qint64>(best - lead, ch.late, kInputFifoFrames));
        ch.arrived += frames;
        if (lead + frames >= best) {
            ch.bestLead = lead + frames;
            ch.bestAt = t;
        }
    }
    // A stream's backlog, sound handed over far faster than it plays as the
    // stream starts, would hold the channel behind its picture for good, and
    // with the queue full each part a little early would cut the oldest. What
    // goes past twice the cushion is let go, a playing channel fading out first.
    void letBacklogGo(Channel &ch, qint64 t)
    {
        const int keep = std::max(ch.cushion, wantedCushion(ch));
        if (!freeRunning || t - ch.joinedAt >= kLiveJoinFrames || ch.fifoCount <= 2 * keep)
            return;
        if (ch.waiting) {
            ch.skip(0, ch.fifoCount - keep);
            return;
        }
        const int fade = ch.fadeLeft >= 0 ? ch.fadeLeft : std::min(kDeclickFrames, ch.fifoCount);
        ch.skip(fade, ch.fifoCount - keep - fade);
        ch.fadeLeft = fade;
        ch.skipping = true;
    }

    Channel &channel(const QString &id)
    {
        auto it = channels.find(id);
        if (it != channels.end())
            return *it->second;
        auto ch = std::make_unique<Channel>();
        ch->id = id;
        ch->microphone = isMicrophoneChannel(id);
        auto fx = fxSettings.constFind(id);
        if (fx != fxSettings.constEnd()) {
            ch->fx.setup(*fx, VoiceBuild::Studio);
            ch->hasFx = true;
        }
        setupAi(*ch);
        if (recording)
            ch->trackPending.reserve(size_t(kTrackPendingFrames) * 2);
        return *channels.emplace(id, std::move(ch)).first->second;
    }

    void setupAi(Channel &ch) const
    {
        ch.ai = VoiceProcessor();
        if (aiAudio && ch.microphone) {
            ch.ai.setup(aiVoiceSettings(), VoiceBuild::Studio);
            ch.ai.setSpeechDetection(true);
        }
    }

    static const VoiceSettings &aiVoiceSettings()
    {
        static const VoiceSettings s = [] {
            for (const SoundEffectPreset &p : soundEffectPresets())
                if (p.name == QLatin1String("Clean Voice"))
                    return p.settings;
            return soundFxOn();
        }();
        return s;
    }

    void recordPeak(QHash<QString, QPair<float, float>> &table, const QString &key, float l, float r)
    {
        auto &v = table[key];
        v.first = std::max(v.first, l);
        v.second = std::max(v.second, r);
    }

    // Queues stereo 48 kHz sound of a channel and notes its levels. A sample
    // that is not a number or beyond any real level (a damaged stream)
    // becomes silence: once inside a processor's filters it would silence that
    // channel, or the master, for good.
    static bool sound(float v) { return std::abs(v) <= kLargestSample; }
    void pushStereo(Channel &ch, const float *stereo, int frames, const float *lanes = nullptr)
    {
        float pl = 0, pr = 0;
        bool finite = true;
        for (int i = 0; i < frames; ++i) {
            const float l = stereo[2 * i], r = stereo[2 * i + 1];
            finite = finite && sound(l) && sound(r);
            pl = std::max(pl, std::abs(l));
            pr = std::max(pr, std::abs(r));
        }
        if (!finite) {
            ch.clean.assign(stereo, stereo + size_t(frames) * 2);
            pl = pr = 0;
            for (int i = 0; i < frames * 2; ++i) {
                float &v = ch.clean[size_t(i)];
                if (!sound(v))
                    v = 0.f;
                (i % 2 ? pr : pl) = std::max(i % 2 ? pr : pl, std::abs(v));
            }
            stereo = ch.clean.data();
        }
        const float g = gainOf(ch.id, kDefaultFaderGain);
        recordPeak(levels, ch.id, pl * g, pr * g);
        recordPeak(meters, ch.id, pl, pr);
        if (lanes && !finite) {
            ch.laneScratch.assign(lanes, lanes + size_t(frames) * kSurroundLanes);
            for (float &v : ch.laneScratch)
                if (!sound(v))
                    v = 0.f;
            lanes = ch.laneScratch.data();
        }
        const qint64 t = clockFrames();
        if (ch.live)
            arrive(ch, frames, t);
        ch.fedAt = t;
        ch.push(stereo, lanes, frames);
        if (ch.live)
            letBacklogGo(ch, t);
    }

    static void appendBounded(std::vector<float> &pending, const float *src, size_t count, size_t cap)
    {
        if (pending.size() + count > cap)
            return; // the writer fell far behind: drop rather than grow
        pending.insert(pending.end(), src, src + count);
    }

    void mixBlock(int n);
    void mixTo(qint64 target)
    {
        while (mixPos < target)
            mixBlock(int(std::min<qint64>(kBlock, target - mixPos)));
    }
    // Copies frames of a history at *pos, mixing ahead as needed; a position
    // older than the kept history jumps forward. On the clock, nothing is mixed
    // past the sound fed sources have handed over (the lead): a reader that
    // asks for more, as one whose own reckoning ran ahead after a jump does,
    // gets silence for the rest and waits there, so it cannot draw the
    // programme ahead of its sources.
    void readFrom(const History &h, qint64 *pos, float *dst, int frames, int dstChannels)
    {
        const qint64 limit = freeRunning ? std::max(mixPos, clockFrames() + kFedLeadFrames)
                                         : std::numeric_limits<qint64>::max();
        while (frames > 0) {
            *pos = std::max(*pos, oldest());
            const int n = int(std::min<qint64>({frames, kHistoryFrames / 2, limit - *pos}));
            if (n <= 0) {
                std::fill(dst, dst + size_t(frames) * size_t(dstChannels), 0.f);
                return;
            }
            mixTo(*pos + n);
            h.read(*pos, dst, n, dstChannels);
            *pos += n;
            dst += size_t(n) * size_t(dstChannels);
            frames -= n;
        }
    }
};

void AudioCapture::State::mixBlock(int n)
{
    const size_t n2 = size_t(n) * 2;
    std::fill(prog.begin(), prog.begin() + ptrdiff_t(n2), 0.f);
    std::fill(bus[0].begin(), bus[0].begin() + ptrdiff_t(n2), 0.f);
    std::fill(bus[1].begin(), bus[1].begin() + ptrdiff_t(n2), 0.f);
    std::fill(cueMix.begin(), cueMix.begin() + ptrdiff_t(n2), 0.f);
    const bool surroundOn = surroundLayout == 6 || surroundLayout == 8;
    if (surroundOn)
        std::fill(surr.begin(), surr.begin() + ptrdiff_t(size_t(n) * kSurroundMax), 0.f);
    const SurroundGains defaultPan = surroundDefaultGains();
    const qint64 now = freeRunning ? clockFrames() : 0;

    for (auto &entry : channels) {
        Channel &ch = *entry.second;
        float *b = ch.block.data();
        take(ch, n, now);
        const QString base = inputBase(ch.id);
        float gain = gainOf(ch.id, kDefaultFaderGain);
        auto kv = keyValues.constFind(ch.id);
        if (kv == keyValues.constEnd() && base != ch.id)
            kv = keyValues.constFind(base);
        if (kv != keyValues.constEnd())
            gain *= *kv;
        float *lanes = ch.hasLanes() ? ch.laneBlock.data() : nullptr;
        if (ch.hasFx) {
            const double before = lanes ? energy(b, n2) : 0;
            ch.fx.process(b, n);
            if (lanes) {
                const float to = followedGain(before, energy(b, n2), ch.fxFollow);
                glide(lanes, kSurroundLanes, n, ch.fxFollow, to, 1.f);
                ch.fxFollow = to;
            }
        }
        if (aiAudio && ch.microphone)
            ch.ai.process(b, n);
        // Finite: what is queued and what the processors give is bounded.
        if (gain != 1.f) {
            scale(b, gain, n2);
            if (lanes)
                scale(lanes, gain, size_t(n) * kSurroundLanes);
        }

        const int r = routes.value(ch.id, 1);
        const bool isGated = gated.contains(ch.id) || gated.contains(base);
        const bool onAir = gateOpen.contains(ch.id) || gateOpen.contains(base);
        ch.inProgramme = (r & 1) && (!isGated || onAir);
        if (ch.inProgramme)
            addInto(prog.data(), b, n2);
        for (int k = 0; k < 2; ++k)
            if (r & (2 << k))
                addInto(bus[k].data(), b, n2);
        if (cue.contains(ch.id))
            addInto(cueMix.data(), b, n2);
        // A source's own surround channels, where the window leaves it as
        // placed by default, play on their own speakers.
        const auto pan = pans.constFind(ch.id);
        if (surroundOn && ch.inProgramme && lanes && (pan == pans.constEnd() || *pan == SurroundPan())) {
            int speaker[kSurroundLanes];
            for (int l = 0; l < kSurroundLanes; ++l)
                speaker[l] = laneSpeaker(l, surroundLayout);
            for (int i = 0; i < n; ++i)
                for (int l = 0; l < kSurroundLanes; ++l)
                    surr[size_t(i) * kSurroundMax + size_t(speaker[l])] += lanes[size_t(i) * kSurroundLanes + size_t(l)];
        } else if (surroundOn && ch.inProgramme) {
            auto pg = panGains.constFind(ch.id);
            const SurroundGains &g = pg != panGains.constEnd() ? *pg : defaultPan;
            // All eight lanes: gains past the layout are 0, and a fixed
            // width lets the loop vectorise.
            float *__restrict acc = surr.data();
            const float *__restrict src = b;
            float gl[kSurroundMax], gr[kSurroundMax];
            std::copy(std::begin(g.g[0]), std::end(g.g[0]), gl);
            std::copy(std::begin(g.g[1]), std::end(g.g[1]), gr);
            for (int i = 0; i < n; ++i, acc += kSurroundMax) {
                const float l = src[2 * i], r = src[2 * i + 1];
                for (int s = 0; s < kSurroundMax; ++s)
                    acc[s] += l * gl[s] + r * gr[s];
            }
        }
        if (recording)
            appendBounded(ch.trackPending, b, n2, size_t(kTrackPendingFrames) * 2);
    }

    const float master = gainOf(kMaster, 1.f);

    // Named mixes: the programme less the named source, before the master
    // processor so each guest hears the same balance.
    for (auto &entry : named) {
        auto src = channels.find(entry.first);
        const float *minus = src != channels.end() && src->second->inProgramme ? src->second->block.data() : nullptr;
        for (size_t i = 0; i < n2; ++i)
            out[i] = clampUnit(((prog[i] - (minus ? minus[i] : 0.f)) * master));
        entry.second.history.write(mixPos, out.data(), n);
    }
    for (auto &entry : readers) {
        Reader &rd = entry.second;
        if (!rd.restricted || !rd.own)
            continue;
        std::fill(out.begin(), out.begin() + ptrdiff_t(n2), 0.f);
        for (auto &c : channels) {
            const Channel &ch = *c.second;
            if (!rd.channels.contains(ch.id) && !(rd.withMicrophones && ch.microphone))
                continue;
            for (size_t i = 0; i < n2; ++i)
                out[i] += ch.block[i];
        }
        for (size_t i = 0; i < n2; ++i)
            out[i] = clampUnit(out[i] * master);
        rd.own->write(mixPos, out.data(), n);
    }

    // Programme: master gain, master processor, then the hard bounds.
    for (size_t i = 0; i < n2; ++i)
        prog[i] *= master;
    float followTo = 1.f;
    if (hasMasterFx) {
        const double before = surroundOn ? energy(prog.data(), n2) : 0;
        masterFx.process(prog.data(), n);
        if (surroundOn)
            followTo = followedGain(before, energy(prog.data(), n2), surroundFollow);
    }
    float ml = 0, mr = 0;
    for (int i = 0; i < n; ++i) {
        prog[2 * size_t(i)] = clampUnit(prog[2 * size_t(i)]);
        prog[2 * size_t(i) + 1] = clampUnit(prog[2 * size_t(i) + 1]);
        ml = std::max(ml, std::abs(prog[2 * size_t(i)]));
        mr = std::max(mr, std::abs(prog[2 * size_t(i) + 1]));
    }
    recordPeak(meters, kMaster, ml, mr);
    programme.write(mixPos, prog.data(), n);

    // The bus meters show what each bus plays, whether or not a device pulls it.
    static const QString busKeys[2] = {busId(0), busId(1)};
    for (int k = 0; k < 2; ++k) {
        const float g = gainOf(busKeys[k], kDefaultFaderGain);
        float bl = 0, br = 0;
        for (int i = 0; i < n; ++i) {
            float &l = bus[k][2 * size_t(i)];
            float &r = bus[k][2 * size_t(i) + 1];
            l = clampUnit(l * g);
            r = clampUnit(r * g);
            bl = std::max(bl, std::abs(l));
            br = std::max(br, std::abs(r));
        }
        recordPeak(meters, busKeys[k], bl, br);
        busMix[k].write(mixPos, bus[k].data(), n);
    }

    const float hp = gainOf(kHeadphones, 1.f);
    const float *heard = cue.isEmpty() ? prog.data() : cueMix.data();
    for (size_t i = 0; i < n2; ++i)
        out[i] = clampUnit(heard[i] * hp);
    headphones.write(mixPos, out.data(), n);

    if (surroundOn) {
        // The surround mix at the level the stereo programme has after the
        // master's processor (its automatic level above all).
        glide(surr.data(), kSurroundMax, n, surroundFollow, followTo, master);
        surroundFollow = followTo;
        for (size_t i = 0; i < size_t(n) * kSurroundMax; ++i) {
            float &v = surr[i];
            v = clampUnit(v);
            surroundPeak[i % kSurroundMax] = std::max(surroundPeak[i % kSurroundMax], std::abs(v));
        }
        surround.write(mixPos, surr.data(), n);
    }

    if (recording) {
        appendBounded(masterPending, prog.data(), n2, size_t(kTrackPendingFrames) * 2);
        // The track keeps the channel count it was opened with; while the
        // layout differs it records silence, so it stays in step with the rest.
        if (recordSurround > 0) {
            static const float kSilence[kSurroundMax] = {};
            const bool same = surroundOn && surroundLayout == recordSurround;
            for (int i = 0; i < n; ++i)
                appendBounded(surroundPending, same ? &surr[size_t(i) * kSurroundMax] : kSilence,
                              size_t(recordSurround), size_t(kTrackPendingFrames) * kSurroundMax);
        }
    }
    mixPos += n;
}

// ---------------------------------------------------------------------------

struct AudioCapture::Devices
{
    struct Input
    {
        std::unique_ptr<QAudioSource> source;
        QIODevice *io = nullptr;
        int channels = 2;
        bool split = false;
        QStringList ids;
        std::vector<float> raw, stereo;
    };
    PlayOut bus[2], monitor, surround;
    QTimer *pump = nullptr;
    QTimer *trackTimer = nullptr;
    std::vector<std::pair<QString, std::unique_ptr<WavWriter>>> tracks; // channel key or "" for master
    std::unique_ptr<WavWriter> surroundTrack;
    std::unique_ptr<WavWriter> masterTrack;
};

AudioCapture::AudioCapture(QObject *parent)
    : QObject(parent), m_state(std::make_unique<State>()), m_devices(std::make_unique<Devices>())
{
    m_state->clock.start();
    m_thread = new QThread(this);
    m_thread->setObjectName(QStringLiteral("AudioCapture"));
    m_context = new QObject;
    m_context->moveToThread(m_thread);
    connect(m_thread, &QThread::finished, m_context, &QObject::deleteLater);
    m_thread->start();
    onEngineThread([this] {
        m_devices->pump = new QTimer(m_context);
        m_devices->pump->setTimerType(Qt::PreciseTimer);
        connect(m_devices->pump, &QTimer::timeout, m_context, [this] { pump(); });
        m_devices->pump->start(kPumpMs);
        m_devices->trackTimer = new QTimer(m_context);
        connect(m_devices->trackTimer, &QTimer::timeout, m_context, [this] { writeTracks(); });
        return true;
    });
}

AudioCapture::~AudioCapture()
{
    stopThreads();
}

void AudioCapture::stopThreads()
{
    if (!m_thread || m_thread->isFinished())
        return;
    stopTrackRecording();
    while (!m_inputHomes.empty())
        stopInput(m_inputHomes.begin()->first);
    stopMicrophone();
    onEngineThread([this] {
        for (PlayOut &out : m_devices->bus)
            out.close();
        m_devices->monitor.close();
        m_devices->surround.close();
        delete m_devices->pump;
        delete m_devices->trackTimer;
        return true;
    });
    m_thread->quit();
    m_thread->wait();
}

bool AudioCapture::startOnEngine(std::atomic<bool> &running, QString *error,
                                 const std::function<bool(QString &message)> &work)
{
    QString message;
    const bool ok = onEngineThread([&] { return work(message); });
    if (!ok && error)
        *error = message;
    running.store(ok);
    return ok;
}

void AudioCapture::stopOnEngine(std::atomic<bool> &running, const std::function<void()> &work)
{
    onEngineThread([&] {
        work();
        return true;
    });
    running.store(false);
}

bool AudioCapture::onEngineThread(const std::function<bool()> &work)
{
    if (QThread::currentThread() == m_thread)
        return work();
    bool result = false;
    QMetaObject::invokeMethod(m_context, [&] { result = work(); }, Qt::BlockingQueuedConnection);
    return result;
}

void AudioCapture::pump()
{
    QMutexLocker lock(&m_mutex);
    State &s = *m_state;
    const qint64 now = s.clock.nsecsElapsed() * kRate / 1000000000LL;
    if (!s.freeRunning) {
        s.clockBase = s.mixPos - now; // real time resumes from here
        return;
    }
    if (s.clockBase + now - s.mixPos > kHistoryFrames) // a long stall: skip rather than catch up
        s.clockBase = s.mixPos + kHistoryFrames / 4 - now;
    s.mixTo(s.clockBase + now);
}

void AudioCapture::setFreeRunning(bool on)
{
    QMutexLocker lock(&m_mutex);
    m_state->freeRunning = on;
}

qint64 AudioCapture::mixPosition() const
{
    QMutexLocker lock(&m_mutex);
    return m_state->mixPos;
}

// --- Sources ------------------------------------------------------------------

void AudioCapture::feedSource(const QString &captureId, const float *interleaved, int frames,
                              int channels, int rate, bool ahead, const float *lanes)
{
    if (captureId.isEmpty() || !interleaved || frames <= 0 || channels <= 0 || rate < 1000 || rate > 768000)
        return;
    QMutexLocker lock(&m_mutex);
    State &s = *m_state;
    State::Channel &ch = s.channel(captureId);
    ch.paced = ahead && !ch.microphone;
    ch.live = !ahead && !ch.microphone;
    auto sample = [&](int frame, int side) {
        return interleaved[size_t(frame) * size_t(channels) + size_t(channels > 1 ? side : 0)];
    };
    if (rate == kRate && channels == 2) {
        s.pushStereo(ch, interleaved, frames, lanes);
        return;
    }
    // Linear rate conversion that carries its phase from block to block.
    const double step = double(rate) / kRate;
    const size_t most = size_t(double(frames) / step) + 2;
    if (ch.convert.size() < most * 2)
        ch.convert.resize(most * 2);
    if (!ch.primed) {
        ch.prev[0] = sample(0, 0);
        ch.prev[1] = sample(0, 1);
        ch.primed = true;
        ch.resamplePos = 0;
    }
    int made = 0;
    double pos = ch.resamplePos; // -1 .. 0 points between prev and the first sample
    while (pos < frames - 1 + 1e-9 && size_t(made) < most) {
        const int i = int(std::floor(pos));
        const double t = pos - i;
        for (int side = 0; side < 2; ++side) {
            const float a = i < 0 ? ch.prev[side] : sample(i, side);
            const float b = sample(std::min(i + 1, frames - 1), side);
            ch.convert[size_t(made) * 2 + size_t(side)] = float(a + (b - a) * t);
        }
        ++made;
        pos += step;
    }
    ch.resamplePos = pos - frames;
    ch.prev[0] = sample(frames - 1, 0);
    ch.prev[1] = sample(frames - 1, 1);
    s.pushStereo(ch, ch.convert.data(), made);
}

void AudioCapture::removeSource(const QString &captureId)
{
    QMutexLocker lock(&m_mutex);
    m_state->channels.erase(captureId);
}

void AudioCapture::dropQueued(const QString &captureId)
{
    QMutexLocker lock(&m_mutex);
    auto it = m_state->channels.find(captureId);
    if (it == m_state->channels.end())
        return;
    State::Channel &ch = *it->second;
    ch.fifoRead = 0;
    ch.fifoCount = 0;
    ch.primed = false;
    ch.waiting = true;
    ch.dried = false;
    ch.skipping = false;
    ch.fadeLeft = -1;
    ch.joinedAt = -1;
}

// --- Readers ------------------------------------------------------------------

int AudioCapture::openMix()
{
    QMutexLocker lock(&m_mutex);
    State &s = *m_state;
    const int key = s.nextKey++;
    s.readers[key].pos = s.mixPos;
    return key;
}

int AudioCapture::openNamedMix(const QString &name)
{
    QMutexLocker lock(&m_mutex);
    State &s = *m_state;
    const int key = s.nextKey++;
    State::Reader &r = s.readers[key];
    r.pos = s.mixPos;
    r.name = name;
    s.named[name].readers++;
    return key;
}

void AudioCapture::readMix(int key, float *out, int frames)
{
    if (!out || frames <= 0)
        return;
    QMutexLocker lock(&m_mutex);
    State &s = *m_state;
    auto it = s.readers.find(key);
    if (it == s.readers.end()) {
        std::fill(out, out + size_t(frames) * 2, 0.f);
        return;
    }
    State::Reader &r = it->second;
    const History *h = &s.programme;
    if (r.restricted && r.own)
        h = r.own.get();
    else if (!r.name.isEmpty())
        h = &s.named[r.name].history;
    s.readFrom(*h, &r.pos, out, frames, 2);
}

qint64 AudioCapture::framesDue(int key) const
{
    QMutexLocker lock(&m_mutex);
    const State &s = *m_state;
    const auto it = s.readers.find(key);
    if (it == s.readers.end())
        return 0;
    return std::max<qint64>(0, s.clockFrames() - std::max(it->second.pos, s.oldest()));
}

void AudioCapture::readSurroundMix(int key, float *out, int frames)
{
    if (!out || frames <= 0)
        return;
    const int channels = surroundChannels.load();
    std::fill(out, out + size_t(frames) * size_t(std::max(2, channels)), 0.f);
    if (!isSurroundChannelCount(channels))
        return;
    QMutexLocker lock(&m_mutex);
    State &s = *m_state;
    auto it = s.readers.find(key);
    if (it == s.readers.end() || s.surroundLayout != channels)
        return;
    s.readFrom(s.surround, &it->second.pos, out, frames, channels);
}

void AudioCapture::closeMix(int key)
{
    QMutexLocker lock(&m_mutex);
    State &s = *m_state;
    auto it = s.readers.find(key);
    if (it == s.readers.end())
        return;
    if (!it->second.name.isEmpty()) {
        auto n = s.named.find(it->second.name);
        if (n != s.named.end() && --n->second.readers <= 0)
            s.named.erase(n);
    }
    s.readers.erase(it);
}

void AudioCapture::setMixChannels(int key, const QSet<QString> &channels, bool withMicrophones)
{
    QMutexLocker lock(&m_mutex);
    auto it = m_state->readers.find(key);
    if (it == m_state->readers.end())
        return;
    State::Reader &r = it->second;
    r.restricted = true;
    r.channels = channels;
    r.withMicrophones = withMicrophones;
    if (!r.own)
        r.own = std::make_unique<History>(2);
}

void AudioCapture::updateMixChannels(int key, const QSet<QString> &channels, bool withMicrophones)
{
    QMutexLocker lock(&m_mutex);
    auto it = m_state->readers.find(key);
    if (it == m_state->readers.end() || !it->second.restricted)
        return;
    it->second.channels = channels;
    it->second.withMicrophones = withMicrophones;
}

// --- Mixer settings ---------------------------------------------------------------

void AudioCapture::setGain(const QString &key, double db, bool muted)
{
    const float g = (muted || db <= -60.0) ? 0.f : float(std::pow(10.0, db / 20.0));
    QMutexLocker lock(&m_mutex);
    m_state->gains.insert(key, g);
}

void AudioCapture::setRoute(const QString &key, int routes)
{
    QMutexLocker lock(&m_mutex);
    if (routes == 1)
        m_state->routes.remove(key);
    else
        m_state->routes.insert(key, routes);
}

int AudioCapture::route(const QString &key) const
{
    QMutexLocker lock(&m_mutex);
    return m_state->routes.value(key, 1);
}

void AudioCapture::setCue(const QString &key, bool on)
{
    QMutexLocker lock(&m_mutex);
    if (on)
        m_state->cue.insert(key);
    else
        m_state->cue.remove(key);
}

void AudioCapture::setKeyValue(const QString &captureId, float level)
{
    QMutexLocker lock(&m_mutex);
    m_state->keyValues.insert(captureId, std::clamp(level, 0.f, 1.f));
}

float AudioCapture::keyValue(const QString &captureId) const
{
    QMutexLocker lock(&m_mutex);
    return m_state->keyValues.value(captureId, 1.f);
}

void AudioCapture::clearKeyValues()
{
    QMutexLocker lock(&m_mutex);
    m_state->keyValues.clear();
}

void AudioCapture::setProgramGate(const QSet<QString> &opened, const QSet<QString> &onAir)
{
    QMutexLocker lock(&m_mutex);
    m_state->gated = opened;
    m_state->gateOpen = onAir;
}

void AudioCapture::setVoiceSettings(const QString &key, const AudioFxSettings &fx)
{
    QMutexLocker lock(&m_mutex);
    State &s = *m_state;
    s.fxSettings.insert(key, fx);
    if (key == kMaster) {
        s.masterFx.setup(fx, VoiceBuild::Studio);
        s.hasMasterFx = true;
    }
    auto it = s.channels.find(key);
    if (it != s.channels.end()) {
        it->second->fx.setup(fx, VoiceBuild::Studio);
        it->second->hasFx = true;
    }
}

void AudioCapture::setChannelNames(const QHash<QString, QString> &names)
{
    QMutexLocker lock(&m_mutex);
    m_state->channelNames = names;
}

void AudioCapture::setOutputsActive(bool on)
{
    QMutexLocker lock(&m_mutex);
    State &s = *m_state;
    s.outputsActive = on;
    outputsActive.store(on);
    if (!on)
        for (auto &r : s.readers)
            if (r.second.own)
                r.second.own->clear();
}

void AudioCapture::setAiAudio(bool on)
{
    QMutexLocker lock(&m_mutex);
    State &s = *m_state;
    s.aiAudio = on;
    for (auto &c : s.channels)
        s.setupAi(*c.second);
}

QStringList AudioCapture::speakingChannels() const
{
    QMutexLocker lock(&m_mutex);
    QStringList out;
    if (!m_state->aiAudio)
        return out;
    for (const auto &c : m_state->channels)
        if (c.second->microphone && c.second->ai.hearsSpeech())
            out.append(c.first);
    return out;
}

QStringList AudioCapture::channelIds() const
{
    QMutexLocker lock(&m_mutex);
    QStringList out;
    for (const auto &c : m_state->channels)
        out.append(c.first);
    return out;
}

// --- Devices ---------------------------------------------------------------------

// A device with the thread it opens and runs on. The opening job fills the
// result and sets finished under lock; an owner that gives up on a pending
// open sets abandoned instead, and the job then closes the device itself
// when the open finally returns, touching nothing of the engine.
struct AudioCapture::InputHome
{
    QThread thread;
    QObject *context = nullptr; // lives on thread
    Devices::Input in;          // home thread only
    QSemaphore done;
    QMutex lock;
    bool finished = false;  // under lock
    bool abandoned = false; // under lock
    bool opened = false;    // under lock, with finished
    QString message;
    QList<QPair<QString, int>> result;
};

void AudioCapture::closeInputHome(InputHome *home)
{
    QMetaObject::invokeMethod(
        home->context,
        [home] {
            if (home->in.source) {
                home->in.io->disconnect(home->context);
                home->in.source->disconnect(home->context);
                home->in.source->stop();
            }
            home->in.source.reset();
        },
        Qt::BlockingQueuedConnection);
    home->thread.quit();
    home->thread.wait();
    delete home;
}

AudioCapture::InputHome *AudioCapture::openInHome(const std::function<bool(InputHome &home)> &open,
                                                  const std::function<void(InputHome &home)> &attach)
{
    auto *home = new InputHome;
    home->thread.setObjectName(QStringLiteral("AudioInput"));
    home->context = new QObject;
    home->context->moveToThread(&home->thread);
    connect(&home->thread, &QThread::finished, home->context, &QObject::deleteLater);
    home->thread.start();
    QMetaObject::invokeMethod(home->context, [home, open, attach] {
        const bool ok = open(*home); // can wait for good on a suspended source
        QMutexLocker homeLock(&home->lock);
        if (home->abandoned) {
            // The owner is gone or stopped this device meanwhile.
            if (home->in.source)
                home->in.source->stop();
            home->in.source.reset();
            homeLock.unlock();
            home->thread.quit();
            return; // home is left behind on purpose: its thread is still running
        }
        if (ok)
            attach(*home);
        home->opened = ok;
        home->finished = true;
        home->done.release();
    });
    return home;
}

bool AudioCapture::homePending(InputHome *home)
{
    QMutexLocker homeLock(&home->lock);
    return !home->finished;
}

void AudioCapture::dropHome(InputHome *home)
{
    QMutexLocker homeLock(&home->lock);
    if (home->finished) {
        homeLock.unlock();
        closeInputHome(home);
    } else {
        home->abandoned = true; // the job closes it when the open returns
    }
}

bool AudioCapture::startMicrophone(const QString &deviceId, QString *error)
{
    if (m_micHome && homePending(m_micHome)) {
        // The last open has not come back: never start a second one.
        if (error)
            *error = tr("The microphone could not be opened.");
        return false;
    }
    stopMicrophone();
    InputHome *home = openInHome(
        [deviceId](InputHome &home) {
            const QAudioDevice dev = findDevice(QMediaDevices::audioInputs(), QMediaDevices::defaultAudioInput(),
                                                deviceId, true);
            if (dev.isNull()) {
                home.message = tr("No microphone was found.");
                return false;
            }
            const QAudioFormat fmt = floatFormat(2);
            if (!dev.isFormatSupported(fmt)) {
                home.message = tr("The microphone does not support 48 kHz stereo capture.");
                return false;
            }
            auto src = std::make_unique<QAudioSource>(dev, fmt);
            src->setBufferSize(kRate / 10 * 8);
            QIODevice *io = src->start();
            if (!io || src->error() != QAudio::NoError) {
                home.message = tr("The microphone could not be opened.");
                return false;
            }
            home.in.source = std::move(src);
            home.in.io = io;
            return true;
        },
        [this](InputHome &home) {
            // Also when the open returns after the limit: the microphone then works.
            microphoneRunning.store(true);
            QIODevice *io = home.in.io;
            connect(io, &QIODevice::readyRead, home.context, [this, io] {
                const QByteArray bytes = io->readAll();
                const int frames = int(bytes.size() / 8);
                if (frames <= 0)
                    return;
                QMutexLocker lock(&m_mutex);
                State &s = *m_state;
                s.pushStereo(s.channel(kMicrophone), reinterpret_cast<const float *>(bytes.constData()), frames);
            });
        });
    m_micHome = home;
    if (!home->done.tryAcquire(1, kInputOpenTimeoutMs)) {
        // Still opening: reported as failed; asking again while it is pending
        // fails at once, and once it returns a new start opens afresh.
        if (error)
            *error = tr("The microphone could not be opened.");
        return false;
    }
    if (!home->opened) {
        if (error)
            *error = home->message;
        m_micHome = nullptr;
        closeInputHome(home);
        return false;
    }
    return true;
}

void AudioCapture::stopMicrophone()
{
    if (m_micHome) {
        dropHome(m_micHome);
        m_micHome = nullptr;
    }
    microphoneRunning.store(false);
    QMutexLocker lock(&m_mutex);
    m_state->channels.erase(kMicrophone);
}

QList<QPair<QString, int>> AudioCapture::startInput(int inputId, const QString &deviceId, bool split, QString *error)
{
    auto pending = m_inputHomes.find(inputId);
    if (pending != m_inputHomes.end() && homePending(pending->second)) {
        // The last open has not come back: never start a second one.
        if (error)
            *error = tr("The audio input could not be opened.");
        QMutexLocker lock(&m_mutex);
        m_state->inputs[inputId].failed = true;
        return {};
    }
    stopInput(inputId);
    InputHome *home = openInHome(
        [deviceId, split](InputHome &home) {
            const QAudioDevice dev = findDevice(QMediaDevices::audioInputs(), QAudioDevice(), deviceId, false);
            if (dev.isNull()) {
                home.message = tr("The audio input is not connected.");
                return false;
            }
            const int channels = split ? std::clamp(deviceChannels(dev), 1, 16) : 2;
            const QAudioFormat fmt = floatFormat(channels);
            if (!dev.isFormatSupported(fmt)) {
                home.message = tr("The audio input does not support 48 kHz capture.");
                return false;
            }
            auto src = std::make_unique<QAudioSource>(dev, fmt);
            QIODevice *io = src->start();
            if (!io || src->error() != QAudio::NoError) {
                home.message = tr("The audio input could not be opened.");
                return false;
            }
            home.in.source = std::move(src);
            home.in.io = io;
            home.in.channels = channels;
            return true;
        },
        [this, inputId, split](InputHome &home) {
            Devices::Input *input = &home.in;
            input->split = split && input->channels > 1;
            if (input->split)
                for (int c = 1; c <= input->channels; ++c) {
                    input->ids.append(QStringLiteral("input:%1:%2").arg(inputId).arg(c));
                    home.result.append({input->ids.last(), c});
                }
            else {
                input->ids.append(QStringLiteral("input:%1").arg(inputId));
                home.result.append({input->ids.last(), 0});
            }
            QIODevice *io = input->io;
            QAudioSource *raw = input->source.get();
            connect(io, &QIODevice::readyRead, home.context, [this, io, input, inputId] {
                const QByteArray bytes = io->readAll();
                Devices::Input &in = *input;
                const int frames = int(bytes.size() / (4 * in.channels));
                if (frames <= 0)
                    return;
                const float *samples = reinterpret_cast<const float *>(bytes.constData());
                QMutexLocker lock(&m_mutex);
                State &s = *m_state;
                s.inputs[inputId].lastAudioMs = m_clock->steadyMillis();
                if (!in.split) {
                    if (in.channels == 2) {
                        s.pushStereo(s.channel(in.ids.first()), samples, frames);
                        return;
                    }
                }
                in.stereo.resize(size_t(frames) * 2);
                for (int c = 0; c < in.ids.size(); ++c) {
                    for (int i = 0; i < frames; ++i)
                        in.stereo[size_t(i) * 2] = in.stereo[size_t(i) * 2 + 1] =
                            samples[size_t(i) * size_t(in.channels) + size_t(c)];
                    s.pushStereo(s.channel(in.ids.at(c)), in.stereo.data(), frames);
                }
            });
            connect(raw, &QAudioSource::stateChanged, home.context, [this, raw, inputId](QAudio::State st) {
                QMutexLocker lock(&m_mutex);
                m_state->inputs[inputId].failed = raw->error() != QAudio::NoError || st == QAudio::StoppedState;
            });
            QMutexLocker lock(&m_mutex);
            State::InputStatus &st = m_state->inputs[inputId];
            st.failed = false;
            st.lastAudioMs = m_clock->steadyMillis();
            st.channelIds = input->ids;
        });
    m_inputHomes.emplace(inputId, home);
    if (!home->done.tryAcquire(1, kInputOpenTimeoutMs)) {
        // Still opening: reported as failed; the reconnect check asks again
        // later and finds it pending, or open if the device came back.
        if (error)
            *error = tr("The audio input could not be opened.");
        QMutexLocker lock(&m_mutex);
        m_state->inputs[inputId].failed = true;
        return {};
    }
    const QList<QPair<QString, int>> result = home->result;
    if (result.isEmpty()) {
        if (error)
            *error = home->message;
        m_inputHomes.erase(inputId);
        closeInputHome(home);
    }
    return result;
}

void AudioCapture::stopInput(int inputId)
{
    auto it = m_inputHomes.find(inputId);
    if (it != m_inputHomes.end()) {
        InputHome *home = it->second;
        m_inputHomes.erase(it);
        dropHome(home);
    }
    QMutexLocker lock(&m_mutex);
    State &s = *m_state;
    auto st = s.inputs.find(inputId);
    if (st == s.inputs.end())
        return;
    for (const QString &id : st->second.channelIds)
        s.channels.erase(id);
    s.inputs.erase(st);
}

bool AudioCapture::inputFailed(int inputId) const
{
    QMutexLocker lock(&m_mutex);
    auto it = m_state->inputs.find(inputId);
    if (it == m_state->inputs.end())
        return true;
    return it->second.failed || m_clock->steadyMillis() - it->second.lastAudioMs > kInputSilentMs;
}

void AudioCapture::setClock(std::shared_ptr<const StudioClock> clock)
{
    QMutexLocker lock(&m_mutex);
    m_clock = clock ? std::move(clock) : StudioClock::system();
}

bool AudioCapture::startBus(int bus, const QString &deviceId, QString *error)
{
    if (bus < 0 || bus > 1)
        return false;
    stopBus(bus);
    return startOnEngine(buses[bus].started, error, [&](QString &message) {
        const QAudioDevice dev = stereoOutput(deviceId, &message);
        if (dev.isNull())
            return false;
        {
            QMutexLocker lock(&m_mutex);
            m_state->busPos[bus] = m_state->mixPos;
        }
        auto io = std::make_unique<PullDevice>(2, [this, bus](float *out, int frames) { renderBus(bus, out, frames); });
        if (!m_devices->bus[bus].open(dev, 2, std::move(io))) {
            message = tr("The sound output does not support 48 kHz stereo.");
            return false;
        }
        return true;
    });
}

void AudioCapture::stopBus(int bus)
{
    if (bus < 0 || bus > 1)
        return;
    stopOnEngine(buses[bus].started, [this, bus] { m_devices->bus[bus].close(); });
}

bool AudioCapture::busPlaying(int bus) const
{
    return bus >= 0 && bus <= 1 && buses[bus].started.load();
}

quint64 AudioCapture::busFrames(int bus) const
{
    return bus >= 0 && bus <= 1 ? buses[bus].frames.load() : 0;
}

void AudioCapture::renderBus(int bus, float *out, int frames)
{
    if (!out || frames <= 0)
        return;
    if (bus < 0 || bus > 1) {
        std::fill(out, out + size_t(frames) * 2, 0.f);
        return;
    }
    QMutexLocker lock(&m_mutex);
    State &s = *m_state;
    s.readFrom(s.busMix[bus], &s.busPos[bus], out, frames, 2);
    buses[bus].frames.fetch_add(quint64(frames));
    QVector<float> &tap = s.captionTap[bus];
    if (s.captionTapOn[bus] && tap.size() < kCaptionTapSamples) {
        const qsizetype room = kCaptionTapSamples - tap.size();
        const qsizetype n = std::min<qsizetype>(room, qsizetype(frames) * 2);
        const qsizetype at = tap.size();
        tap.resize(at + n);
        std::copy(out, out + n, tap.begin() + at);
    }
}

void AudioCapture::setCaptionTap(int bus, bool on)
{
    if (bus < 0 || bus > 1)
        return;
    QMutexLocker lock(&m_mutex);
    m_state->captionTapOn[bus] = on;
    m_state->captionTap[bus].clear();
}

QVector<float> AudioCapture::takeCaptionTap(int bus)
{
    if (bus < 0 || bus > 1)
        return {};
    QMutexLocker lock(&m_mutex);
    QVector<float> out;
    out.swap(m_state->captionTap[bus]);
    return out;
}

bool AudioCapture::startMonitor(const QString &deviceId, QString *error)
{
    stopMonitor();
    return startOnEngine(monitorRunning, error, [&](QString &message) {
        const QAudioDevice dev = stereoOutput(deviceId, &message);
        if (dev.isNull())
            return false;
        {
            QMutexLocker lock(&m_mutex);
            m_state->monitorPos = m_state->mixPos;
        }
        auto io = std::make_unique<PullDevice>(2, [this](float *out, int frames) {
            QMutexLocker lock(&m_mutex);
            m_state->readFrom(m_state->headphones, &m_state->monitorPos, out, frames, 2);
            monitorPlayed.fetch_add(quint64(frames));
        });
        if (!m_devices->monitor.open(dev, 2, std::move(io))) {
            message = tr("The sound output does not support 48 kHz stereo.");
            return false;
        }
        return true;
    });
}

void AudioCapture::stopMonitor()
{
    stopOnEngine(monitorRunning, [this] { m_devices->monitor.close(); });
}

// --- Surround ------------------------------------------------------------------------

void AudioCapture::setSurroundLayout(int channels)
{
    const int layout = isSurroundChannelCount(channels) ? channels : 0;
    QMutexLocker lock(&m_mutex);
    State &s = *m_state;
    if (s.surroundLayout != layout) {
        s.surroundLayout = layout;
        for (auto it = s.pans.cbegin(); it != s.pans.cend(); ++it)
            s.panGains.insert(it.key(), surroundGains(it.value(), layout));
        s.surround.clear();
        std::fill(std::begin(s.surroundPeak), std::end(s.surroundPeak), 0.f);
    }
    surroundChannels.store(layout);
}

void AudioCapture::setSurroundPan(const QString &channelId, const SurroundPan &pan)
{
    QMutexLocker lock(&m_mutex);
    m_state->pans.insert(channelId, pan);
    m_state->panGains.insert(channelId, surroundGains(pan, m_state->surroundLayout));
}

bool AudioCapture::startSurroundMonitor(const QString &deviceId, QString *error)
{
    stopSurroundMonitor();
    const int channels = surroundChannels.load();
    return startOnEngine(surroundMonitorRunning, error, [&](QString &message) {
        if (!isSurroundChannelCount(channels)) {
            message = tr("Choose 5.1 or 7.1 first.");
            return false;
        }
        const QAudioDevice dev = findDevice(QMediaDevices::audioOutputs(), QMediaDevices::defaultAudioOutput(),
                                            deviceId, false);
        const QString layout = channels == 8 ? QStringLiteral("7.1") : QStringLiteral("5.1");
        if (dev.isNull()) {
            message = tr("The sound card is not connected.");
            return false;
        }
        // The message names the system's sound settings of this platform.
        const QString refused = tr("This sound card does not play %1 at 48 kHz. Choose a card with %2 outputs, "
                                   "or set it to %1 in the system sound settings.")
                                    .arg(layout)
                                    .arg(channels);
        // PulseAudio offers any channel count by remixing; the sink's own
        // layout shows in its preferred format (which Qt caps at 6), so a
        // stereo sink is refused.
        if (!dev.isFormatSupported(floatFormat(channels)) || dev.maximumChannelCount() < channels ||
            dev.preferredFormat().channelCount() < std::min(channels, 6)) {
            message = refused;
            return false;
        }
        {
            QMutexLocker lock(&m_mutex);
            m_state->surroundPos = m_state->mixPos;
        }
        auto io = std::make_unique<PullDevice>(channels, [this, channels](float *out, int frames) {
            QMutexLocker lock(&m_mutex);
            if (m_state->surroundLayout == channels)
                m_state->readFrom(m_state->surround, &m_state->surroundPos, out, frames, channels);
            else
                std::fill(out, out + size_t(frames) * size_t(channels), 0.f);
        });
        if (!m_devices->surround.open(dev, channels, std::move(io))) {
            message = refused;
            return false;
        }
        return true;
    });
}

void AudioCapture::stopSurroundMonitor()
{
    stopOnEngine(surroundMonitorRunning, [this] { m_devices->surround.close(); });
}

QVector<float> AudioCapture::surroundLevels()
{
    QMutexLocker lock(&m_mutex);
    QVector<float> out(kSurroundMax, 0.f);
    for (int i = 0; i < m_state->surroundLayout && i < kSurroundMax; ++i)
        out[i] = m_state->surroundPeak[i];
    std::fill(std::begin(m_state->surroundPeak), std::end(m_state->surroundPeak), 0.f);
    return out;
}

// --- Tracks and meters -------------------------------------------------------------------

void AudioCapture::setSurroundTrack(bool on)
{
    QMutexLocker lock(&m_mutex);
    m_state->surroundTrack = on;
}

bool AudioCapture::startTrackRecording(const QString &folder, QString *error, qint64 timeReference)
{
    stopTrackRecording();
    QDateTime began;
    {
        QMutexLocker lock(&m_mutex);
        began = m_clock->localNow();
    }
    if (timeReference < 0)
        timeReference = qint64(began.time().msecsSinceStartOfDay()) * kRate / 1000;
    return startOnEngine(m_recordingTracks, error, [&](QString &message) {
        if (folder.isEmpty() || !QDir().mkpath(folder)) {
            message = tr("The folder %1 could not be created.").arg(folder);
            return false;
        }
        const QDir dir(folder);
        QStringList keys;
        QHash<QString, QString> names;
        int surround = 0;
        {
            QMutexLocker lock(&m_mutex);
            for (const auto &c : m_state->channels)
                keys.append(c.first);
            // The microphone names its file first: "Microphone" is always its.
            if (keys.removeOne(kMicrophone))
                keys.prepend(kMicrophone);
            names = m_state->channelNames;
            surround = m_state->surroundTrack ? m_state->surroundLayout : 0;
        }
        auto openOne = [&](const QString &fileName, int channels) -> std::unique_ptr<WavWriter> {
            auto w = std::make_unique<WavWriter>();
            const QString path = dir.filePath(fileName);
            if (!w->open(path, channels, kRate, timeReference, began)) {
                message = tr("The file %1 could not be written.").arg(path);
                return nullptr;
            }
            return w;
        };
        auto master = openOne(QStringLiteral("Master.wav"), 2);
        if (!master)
            return false;
        std::vector<std::pair<QString, std::unique_ptr<WavWriter>>> tracks;
        // No channel's file may take the name of the master or surround track.
        QSet<QString> used{QStringLiteral("master"), QStringLiteral("surround")};
        for (const QString &key : keys) {
            QString base = key == kMicrophone ? QStringLiteral("Microphone")
                                              : safeTrackName(names.value(key, key));
            QString name = base;
            for (int n = 2; used.contains(name.toLower()); ++n)
                name = QStringLiteral("%1 %2").arg(base).arg(n);
            used.insert(name.toLower());
            auto w = openOne(name + QStringLiteral(".wav"), 2);
            if (!w)
                return false;
            tracks.emplace_back(key, std::move(w));
        }
        std::unique_ptr<WavWriter> surroundTrack;
        if (isSurroundChannelCount(surround)) {
            surroundTrack = openOne(QStringLiteral("Surround.wav"), surround);
            if (!surroundTrack)
                return false;
        }
        {
            QMutexLocker lock(&m_mutex);
            State &s = *m_state;
            s.recording = true;
            s.recordSurround = surroundTrack ? surround : 0;
            s.trackFolder = folder;
            s.masterPending.clear();
            s.surroundPending.clear();
            for (auto &c : s.channels)
                c.second->trackPending.clear();
        }
        m_devices->masterTrack = std::move(master);
        m_devices->tracks = std::move(tracks);
        m_devices->surroundTrack = std::move(surroundTrack);
        m_devices->trackTimer->start(kTrackWriteMs);
        return true;
    });
}

void AudioCapture::writeTracks()
{
    // Swapped out under the lock, written outside it.
    std::vector<float> master, surround;
    std::vector<std::pair<WavWriter *, std::vector<float>>> pending;
    int surroundWidth = 0;
    {
        QMutexLocker lock(&m_mutex);
        State &s = *m_state;
        surroundWidth = s.recordSurround;
        master.swap(s.masterPending);
        surround.swap(s.surroundPending);
        s.masterPending.reserve(master.capacity());
        s.surroundPending.reserve(surround.capacity());
        for (auto &t : m_devices->tracks) {
            auto it = s.channels.find(t.first);
            if (it == s.channels.end())
                continue;
            std::vector<float> data;
            data.swap(it->second->trackPending);
            it->second->trackPending.reserve(data.capacity());
            pending.emplace_back(t.second.get(), std::move(data));
        }
    }
    if (m_devices->masterTrack)
        m_devices->masterTrack->write(master.data(), int(master.size() / 2));
    if (m_devices->surroundTrack && surroundWidth > 0)
        m_devices->surroundTrack->write(surround.data(), int(surround.size() / size_t(surroundWidth)));
    for (auto &p : pending)
        p.first->write(p.second.data(), int(p.second.size() / 2));
}

bool AudioCapture::stopTrackRecording(QString *why)
{
    QStringList failed;
    onEngineThread([this, &failed] {
        if (!m_devices->masterTrack)
            return true;
        m_devices->trackTimer->stop();
        pump();
        writeTracks();
        {
            QMutexLocker lock(&m_mutex);
            m_state->recording = false;
            m_state->recordSurround = 0;
        }
        const auto close = [&failed](WavWriter &w) {
            if (!w.close())
                failed.append(QStringLiteral("%1: %2").arg(QFileInfo(w.path()).fileName(), w.error()));
        };
        close(*m_devices->masterTrack);
        m_devices->masterTrack.reset();
        if (m_devices->surroundTrack)
            close(*m_devices->surroundTrack);
        m_devices->surroundTrack.reset();
        for (auto &t : m_devices->tracks)
            close(*t.second);
        m_devices->tracks.clear();
        return true;
    });
    m_recordingTracks.store(false);
    if (why)
        *why = failed.join(QStringLiteral("; "));
    return failed.isEmpty();
}

QString AudioCapture::trackFolder() const
{
    QMutexLocker lock(&m_mutex);
    return m_state->trackFolder;
}

QPair<float, float> AudioCapture::takeChannelMeter(const QString &key)
{
    QMutexLocker lock(&m_mutex);
    return m_state->meters.take(key);
}

QHash<QString, QPair<float, float>> AudioCapture::takeLevels()
{
    QMutexLocker lock(&m_mutex);
    QHash<QString, QPair<float, float>> out;
    out.swap(m_state->levels);
    return out;
}
