/*
 * Receives and sends NDI video through function pointers looked up by name in the runtime library.
 * A shared check resolves the finding and receiving functions once and keeps its verdict, and
 * finder, receiver and sender consult it before their first library call. The receiver polls on
 * its own thread and calls its handlers there, turning the library's frames into pictures it owns
 * and 48 kHz stereo. The sender looks up its own functions, opens an instance in its constructor
 * and passes each picture on in the caller's thread.
 */
#include "studio/sources/ndi.h"
#include "platform/ndiabi.h"
#include "platform/ndiruntime.h"

#include <QMutex>

#include <chrono>
#include <cstdint>
#include <vector>

namespace {

const char *const kDownloadPage = "https://ndi.video/tools/";
constexpr int kSoundRate = 48000;

constexpr int kFrameVideo = 1;
constexpr int kFrameAudio = 2;
constexpr int kColorBgrxBgra = 0;
constexpr int kBandwidthHighest = 100;
constexpr int kProgressive = 1;
constexpr int64_t kSynthesizeTimecode = INT64_MAX;
// Packs four characters with the first in the lowest byte: 'B','G','R','X' gives 0x58524742. The
// cast to uint8_t comes first so that a negative char cannot spread sign bits into the other
// bytes.
constexpr uint32_t fourCC(char a, char b, char c, char d)
{
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 | uint32_t(uint8_t(d)) << 24;
}

struct Runtime
{
    bool (*initialize)() = nullptr;
    void *(*findCreate)(const NdiFindCreate *) = nullptr;
    bool (*findWait)(void *, uint32_t) = nullptr;
    const NdiSource *(*findSources)(void *, uint32_t *) = nullptr;
    void (*findDestroy)(void *) = nullptr;
    void *(*recvCreate)(const NdiRecvCreate *) = nullptr;
    int (*recvCapture)(void *, NdiVideoFrame *, NdiAudioFrame *, void *, uint32_t) = nullptr;
    void (*recvFreeVideo)(void *, const NdiVideoFrame *) = nullptr;
    void (*recvFreeAudio)(void *, const NdiAudioFrame *) = nullptr;
    void (*recvDestroy)(void *) = nullptr;
    void *(*sendCreate)(const NdiSendCreate *) = nullptr;
    void (*sendVideo)(void *, const NdiVideoFrame *) = nullptr;
    void (*sendDestroy)(void *) = nullptr;
    bool usable = false;
    QString reason;
};

// F is deduced from the pointer passed in, so that pointer's declared signature must match the
// library function exactly; the compiler cannot check it. Callers test the result for null before
// using it.
template <class F>
void resolve(F &out, const char *name)
{
    out = reinterpret_cast<F>(platform::ndiFunction(name));
}

const Runtime &runtime()
{
    // The static initializer runs once, even when several threads arrive together. A failure is
    // kept as well, so a runtime installed later is noticed only after a restart.
    static Runtime rt = [] {
        Runtime r;
        if (!platform::ndiRuntime()) {
            r.reason = NdiSender::tr("The NDI Runtime is not installed. Install it from: %1")
                           .arg(QString::fromLatin1(kDownloadPage));
            return r;
        }
        resolve(r.initialize, "NDIlib_initialize");
        resolve(r.findCreate, "NDIlib_find_create_v2");
        resolve(r.findWait, "NDIlib_find_wait_for_sources");
        resolve(r.findSources, "NDIlib_find_get_current_sources");
        resolve(r.findDestroy, "NDIlib_find_destroy");
        resolve(r.recvCreate, "NDIlib_recv_create_v3");
        resolve(r.recvCapture, "NDIlib_recv_capture_v2");
        resolve(r.recvFreeVideo, "NDIlib_recv_free_video_v2");
        resolve(r.recvFreeAudio, "NDIlib_recv_free_audio_v2");
        resolve(r.recvDestroy, "NDIlib_recv_destroy");
        // The sending functions are not part of this test; the NdiSender constructor checks those
        // itself.
        if (!r.initialize || !r.findCreate || !r.findWait || !r.findSources || !r.findDestroy || !r.recvCreate
            || !r.recvCapture || !r.recvFreeVideo || !r.recvFreeAudio || !r.recvDestroy) {
            r.reason = NdiSender::tr("This NDI Runtime is too old. Install the current one: %1")
                           .arg(QString::fromLatin1(kDownloadPage));
            return r;
        }
        if (!r.initialize()) {
            r.reason = NdiSender::tr("NDI cannot run on this processor.");
            return r;
        }
        r.usable = true;
        return r;
    }();
    return rt;
}

} // namespace

bool ndiAvailable(QString *reason)
{
    const Runtime &rt = runtime();
    if (reason)
        *reason = rt.usable ? QString() : rt.reason;
    return rt.usable;
}

QStringList findNdiSources(int timeMs)
{
    QStringList out;
    if (!ndiAvailable())
        return out;
    const Runtime &rt = runtime();
    NdiFindCreate create {true, nullptr, nullptr};
    void *finder = rt.findCreate(&create);
    if (!finder)
        return out;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeMs);
    // The body runs at least once, so a timeMs of 0 still waits. Each wait is clamped to 50..500
    // ms: with 1200, full waits end after the third, at about 1500 ms.
    do {
        rt.findWait(finder, uint32_t(qMax(50, qMin(timeMs, 500))));
    } while (std::chrono::steady_clock::now() < end);
    uint32_t n = 0;
    // The array belongs to the finder, so the names are copied into QStrings before findDestroy.
    const NdiSource *sources = rt.findSources(finder, &n);
    for (uint32_t i = 0; i < n; ++i)
        out.append(QString::fromUtf8(sources[i].name));
    rt.findDestroy(finder);
    std::sort(out.begin(), out.end(), [](const QString &a, const QString &b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    return out;
}

NdiReceiver::NdiReceiver(const QString &sourceName, Handlers handlers)
    : m_name(sourceName.toUtf8())
    , m_handlers(std::move(handlers))
{
    // Started in the body, when the members that run() reads are already initialized.
    m_thread = std::thread([this] { run(); });
}

NdiReceiver::~NdiReceiver()
{
    stop();
}

void NdiReceiver::stop()
{
    // The flag must be set before joining, or run() would never leave its loop. The joinable test
    // lets the destructor call this again after an explicit stop.
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
}

void NdiReceiver::run()
{
    const auto state = [this](bool on) {
        if (m_handlers.onState)
            m_handlers.onState(on);
    };
    if (!ndiAvailable()) {
        state(false);
        return;
    }
    const Runtime &rt = runtime();
    // The struct only points at the name; m_name is a const member that outlives the thread.
    NdiRecvCreate create {{m_name.constData(), nullptr}, kColorBgrxBgra, kBandwidthHighest, false, "JORV Tremola"};
    void *recv = rt.recvCreate(&create);
    // Reports "absent" up front, also when no receiver could be made, so the handler has a state
    // before the first frame.
    state(false);
    if (!recv)
        return;
    bool present = false;
    auto lastFrame = std::chrono::steady_clock::now();
    std::vector<float> stereo;
    while (!m_stop) {
        NdiVideoFrame video {};
        NdiAudioFrame audio {};
        // Waits at most 100 ms, which sets how soon a stop request or a lost signal is noticed
        // while nothing arrives.
        const int type = rt.recvCapture(recv, &video, &audio, nullptr, 100);
        const auto now = std::chrono::steady_clock::now();
        if (type == kFrameVideo) {
            // Only video refreshes this time, so a source that sends sound alone is never reported
            // as present.
            lastFrame = now;
            if (video.data && video.xres > 0 && video.yres > 0 && m_handlers.onPicture) {
                // BGRX leaves its fourth byte undefined: the picture is opaque.
                const QImage::Format format = video.fourCC == fourCC('B', 'G', 'R', 'X') ? QImage::Format_RGB32
                                                                                        : QImage::Format_ARGB32;
                const QImage view(video.data, video.xres, video.yres, video.lineStride, format);
                // The view borrows the library's buffer, which is freed just below; the deep copy
                // lets the handler keep the picture.
                m_handlers.onPicture(view.copy());
            }
            rt.recvFreeVideo(recv, &video);
            if (!present) {
                present = true;
                state(true);
            }
        } else if (type == kFrameAudio) {
            if (audio.data && audio.samples > 0 && audio.channels > 0 && audio.sampleRate > 0 && m_handlers.onSound) {
                // Linear interpolation to 48 kHz; one channel is heard on both sides.
                const int outFrames = int(qint64(audio.samples) * kSoundRate / audio.sampleRate);
                // The frame count is rounded down: 1024 samples at 44100 Hz become 1114 frames.
                // The buffer lives outside the loop so its memory is reused.
                stereo.resize(size_t(outFrames) * 2);
                // Channels lie one after another, and the stride is in bytes: 4096 bytes are 1024
                // floats. Channels after the second are not used.
                const int stride = audio.channelStride / int(sizeof(float));
                const float *left = audio.data;
                const float *right = audio.channels > 1 ? audio.data + stride : audio.data;
                for (int i = 0; i < outFrames; ++i) {
                    // At 44100 Hz, output frame 1 falls at 0.91875, so it mixes about 8% of sample
                    // 0 with 92% of sample 1.
                    const double pos = double(i) * audio.sampleRate / kSoundRate;
                    const int a = qMin(int(pos), audio.samples - 1);
                    // At the block's end both indexes meet on the last sample, which is then held
                    // instead of reading past it.
                    const int b = qMin(a + 1, audio.samples - 1);
                    const float t = float(pos - a);
                    stereo[size_t(i) * 2] = left[a] + (left[b] - left[a]) * t;
                    stereo[size_t(i) * 2 + 1] = right[a] + (right[b] - right[a]) * t;
                }
                // A very short block can round down to nothing, such as one sample at 96 kHz.
                if (outFrames > 0)
                    m_handlers.onSound(stereo.data(), outFrames, nullptr);
            }
            rt.recvFreeAudio(recv, &audio);
        }
        // Runs after every capture, whatever its type, and reports the loss once; the next video
        // frame reports the source present again.
        if (present && now - lastFrame > std::chrono::milliseconds(kSignalTimeoutMs)) {
            present = false;
            state(false);
        }
    }
    rt.recvDestroy(recv);
}

NdiSender::NdiSender(const QString &name)
{
    if (!ndiAvailable(&m_error))
        return;
    static QMutex lock;
    static bool resolved = false;
    static void *(*create)(const NdiSendCreate *) = nullptr;
    static void (*sendVideo)(void *, const NdiVideoFrame *) = nullptr;
    static void (*destroy)(void *) = nullptr;
    {
        // Guards the one-time lookup shared by all senders. After it the pointers are only read.
        QMutexLocker g(&lock);
        if (!resolved) {
            resolved = true;
            resolve(create, "NDIlib_send_create");
            resolve(sendVideo, "NDIlib_send_send_video_v2");
            resolve(destroy, "NDIlib_send_destroy");
        }
    }
    if (!create || !sendVideo || !destroy) {
        m_error = tr("This NDI Runtime is too old. Install the current one: %1").arg(QString::fromLatin1(kDownloadPage));
        return;
    }
    const QByteArray utf8 = name.toUtf8();
    NdiSendCreate c {utf8.constData(), nullptr, false, false};
    m_instance = create(&c);
    if (!m_instance)
        m_error = tr("The NDI source %1 cannot be made.").arg(name);
}

NdiSender::~NdiSender()
{
    if (m_instance)
        reinterpret_cast<void (*)(void *)>(platform::ndiFunction("NDIlib_send_destroy"))(m_instance);
}

bool NdiSender::isOpen(QString *error) const
{
    if (error)
        *error = m_error;
    return m_instance != nullptr;
}

bool NdiSender::send(const QImage &picture, int rate)
{
    if (!m_instance || picture.isNull())
        return false;
    // On little-endian machines Format_ARGB32 lies in memory as B, G, R, A, the order announced in
    // fourCC below.
    const QImage argb = picture.format() == QImage::Format_ARGB32 ? picture : picture.convertToFormat(QImage::Format_ARGB32);
    NdiVideoFrame f {};
    f.xres = argb.width();
    f.yres = argb.height();
    f.fourCC = fourCC('B', 'G', 'R', 'A');
    // The rate is a fraction: 25 becomes 25000/1000, and anything below 1 falls back to
    // 30000/1000.
    f.rateN = (rate < 1 ? 30 : rate) * 1000;
    f.rateD = 1000;
    f.aspect = float(argb.width()) / float(argb.height());
    f.frameFormat = kProgressive;
    f.timecode = kSynthesizeTimecode;
    // constBits avoids the deep copy that bits() would make of shared pixels. This send call is
    // synchronous, so argb need only live until it returns.
    f.data = const_cast<uint8_t *>(argb.constBits());
    f.lineStride = int(argb.bytesPerLine());
    reinterpret_cast<void (*)(void *, const NdiVideoFrame *)>(platform::ndiFunction("NDIlib_send_send_video_v2"))(m_instance, &f);
    return true;
}
