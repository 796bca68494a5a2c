/*
 * Keeps one HubInput per wanted capture id, takes in pictures and sound from whatever worker feeds
 * it, and gives callers the last converted picture. setWanted drives openInput and closeInput;
 * each opener wires its worker's handlers to deliver or deliverSound. Conversion to QImage runs on
 * a small thread pool, and only while sourcePicture has been called recently, so an unwatched
 * input costs no conversion. The hub's mutex guards the input map and the picture state, while
 * players, receivers and pages are opened, steered and closed on the hub's thread. Workers must be
 * stopped without that mutex, because their handlers take it.
 */
#include "studio/sources/capturehub.h"
#include "common/displayturn.h"
#include "common/hdrtosdr.h"
#include "common/picturemark.h"

#include "platform/processsound.h"
#include "platform/x11capture.h"
#include "studio/model/sourcekind.h"
#include "studio/model/studiocontext.h"
#include "studio/playout/mediafilecheck.h"
#include "studio/sources/fileplayer.h"
#include "studio/sources/frameconvert.h"
#include "studio/sources/frametiming.h"
#include "studio/sources/ndi.h"
#include "studio/sources/sourceids.h"
#include "studio/sources/sourcesound.h"

#ifdef JORV_HAVE_STUDIO_AUDIO
#include "studio/audio/audiocapture.h"
#endif

#include <QCamera>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QPointer>
#include <QSaveFile>
#include <QScreen>
#include <QThread>
#include <QVideoFrame>
#include <QVideoSink>

#include <array>
#include <chrono>
#include <thread>

namespace {

// One factory for the whole process, shared by all hubs. It is an empty function until one is
// registered, which openBrowser tests before calling it.
BrowserInputFactory &browserFactory()
{
    static BrowserInputFactory factory;
    return factory;
}

// Shared by the whole process like the page factory. Its start and attach stay empty until a link
// is set, and openGuest reports that as an error.
GuestLink &guestLink()
{
    static GuestLink link;
    return link;
}

#ifdef JORV_HAVE_STUDIO_AUDIO
// Adapts the hub's sound interface to the studio's audio engine. Sound is passed on as 2 channels
// at 48000 Hz, so 480 frames are 10 ms.
class AudioCaptureSound : public SourceSound
{
public:
    explicit AudioCaptureSound(AudioCapture *audio) : m_audio(audio) {}
    void feed(const QString &id, const float *stereo, int frames) override
    {
        m_audio->feedSource(id, stereo, frames, 2, 48000);
    }
    void feedLanes(const QString &id, const float *stereo, int frames, const float *lanes, bool ahead) override
    {
        // The last two arguments change places here: the engine takes the ahead flag before the
        // lanes.
        m_audio->feedSource(id, stereo, frames, 2, 48000, ahead, lanes);
    }
    void remove(const QString &id) override { m_audio->removeSource(id); }
    void drop(const QString &id) override { m_audio->dropQueued(id); }

private:
    // Not owned: the engine must outlive the hub that feeds it.
    AudioCapture *m_audio;
};
#endif

// Grabs an X11 screen area or window on its own thread at a steady pace.
class GrabThread
{
public:
    GrabThread(std::function<QImage(platform::X11Grabber &)> grab, std::function<void(const QImage &)> deliver)
    {
        m_thread = std::thread([this, grab = std::move(grab), deliver = std::move(deliver)] {
            // Created inside the thread, so the grabber is used by this thread alone.
            platform::X11Grabber grabber;
            while (!m_stop) {
                // The deadline is taken before the grab, so the time spent grabbing counts towards
                // the interval: at 40 ms, a grab of 15 ms leaves 25 ms of sleep. A grab longer
                // than the interval skips the sleep, and the next deadline counts from then, so
                // there is no burst to catch up.
                const auto next = std::chrono::steady_clock::now() + std::chrono::milliseconds(CaptureHub::kGrabIntervalMs);
                const QImage picture = grab(grabber);
                // A failed grab delivers nothing: the last picture stays and its age keeps
                // growing.
                if (!picture.isNull())
                    deliver(picture);
                std::this_thread::sleep_until(next);
            }
        });
    }
    // Blocks until the current turn has ended, including its sleep. It must not run with the hub's
    // mutex held, since deliver takes that mutex and the join would never return.
    ~GrabThread()
    {
        m_stop = true;
        m_thread.join();
    }

private:
    // Read by the grab thread each turn; the join in the destructor ends that thread before this
    // member goes.
    std::atomic<bool> m_stop {false};
    std::thread m_thread;
};

// Picks the ids that may sound through the shared page channel; setPageSoundSources drops the
// others.
bool isPageId(const QString &id)
{
    return id.startsWith(QLatin1String("browser:")) || id.startsWith(QLatin1String("browserclear:"));
}

} // namespace

// One open input. Everything but the owners is guarded by the hub's mutex.
struct HubInput
{
    // The key in the hub's map, set before the input is inserted and left alone afterwards, so
    // deliverSound can read it without the lock.
    QString id;
    // newest frame, in whichever form its source gives it
    av::SharedFrame pendingFrame;
    // Filled by cameras only; files and network streams fill pendingFrame, the other inputs
    // pendingImage. convertLoop looks for them in the order frame, video, image, so an input must
    // keep to one form.
    QVideoFrame pendingVideo;
    QImage pendingImage;
    // Goes up by one with each delivered picture. A value above convertedSerial means a picture is
    // waiting for conversion.
    quint64 frameSerial = 0;
    quint64 convertedSerial = 0;
    // True from scheduling until convertLoop gives up. It allows one conversion at a time per
    // input, which is what lets the converter be used without the lock.
    bool converting = false;
    // Counts finished conversions for the status, so it can stay far below the number of delivered
    // pictures.
    qint64 converted = 0;
    QImage picture;
    // Set on delivery, so the status knows the size of an input nobody has converted yet; a
    // conversion then overwrites it with the size of its result.
    QSize size;
    // Times come from the hub's clock in milliseconds; -1 means it has not happened yet.
    qint64 lastFrameMs = -1;
    qint64 lastSoundMs = -1;
    // Refreshed by sourcePicture. While it is -1 no conversion is started.
    qint64 lastAskedMs = -1;
    FrameTiming timing;
    bool hasStreamInfo = false;
    NetworkInput::StreamInfo info;
    QString framePixelFormat;
    QString frameColor;
    double frameRate = 0;
    // Assumed true until the source says otherwise. False makes the status measure the input's age
    // by its sound.
    bool hasVideoCodec = true;
    // Set under the lock once the input has left the map. Deliveries are dropped from then on and
    // a running convertLoop ends after its current picture.
    bool closed = false;
    bool remote = false; // its pictures come from a peer that may go away
    bool ended = false;  // that peer's call or stream ended since its last picture
    QString problem; // why it cannot open or play, for where the source is set up
    FrameConverter converter; // used by the one running conversion only
    // The newest pictures converted from 8-bit 4:2:0 frames (the kind the
    // encoders take instead), by their marks: as many as the converter keeps.
    std::array<std::pair<PictureMark, av::SharedFrame>, 3> decoded;
    // Slot of the ring above to overwrite next: 0, 1, 2, then 0 again.
    int decodedNext = 0;

    // owners, touched on the hub's thread only
    std::unique_ptr<FilePlayer> player;
    std::unique_ptr<NetworkInput> network;
    std::unique_ptr<NdiReceiver> ndi;
    std::unique_ptr<GrabThread> grab;
    std::unique_ptr<QCamera> camera;
    std::unique_ptr<QMediaCaptureSession> session;
    std::unique_ptr<QVideoSink> sink;
    // Created with the hub as its Qt parent, so it can be deleted by another path; the pointer
    // then turns null instead of dangling.
    QPointer<BrowserInput> browser;
    std::shared_ptr<void> guest; // keeps the guest's handlers attached
    std::shared_ptr<void> owner; // what a registered kind's opener keeps
};

CaptureHub::CaptureHub(AudioCapture *audio, QObject *parent)
    : CaptureHub(audio, std::make_shared<const StudioContext>(), parent)
{
}

// A null context is replaced by a default one, so m_context can be used without a check.
CaptureHub::CaptureHub(AudioCapture *audio, std::shared_ptr<const StudioContext> context, QObject *parent)
    : QObject(parent)
    , m_audio(audio)
    , m_context(context ? std::move(context) : std::make_shared<const StudioContext>())
{
    m_clock.start();
    // A quarter of the machine's threads, but at least one: 16 give 4, while 2 give 0 and are
    // raised to 1.
    m_pool.setMaxThreadCount(qMax(1, QThread::idealThreadCount() / 4));
#ifdef JORV_HAVE_STUDIO_AUDIO
    if (audio) {
        m_audioSound = std::make_unique<AudioCaptureSound>(audio);
        m_sound = m_audioSound.get();
    }
#endif
    // The cameras present at start are the baseline, so rescanCameras announces changes only.
    const QList<QCameraDevice> cameras = QMediaDevices::videoInputs();
    for (const QCameraDevice &c : cameras)
        m_knownCameras.append(c.description());
}

// The order matters. The page sound's callback and the inputs' workers use the hub, so they stop
// first; then the pool is drained, because a conversion already running still takes the hub's
// mutex and clock.
CaptureHub::~CaptureHub()
{
    m_pageSound.reset();
    closeAll();
    m_pool.waitForDone();
}

// The sink is not owned and replaces the one made for the audio engine. Feeding code loads the
// pointer anew for each block and skips a null one, so null simply silences the hub.
void CaptureHub::setSoundSink(SourceSound *sound)
{
    m_sound = sound;
}

// Applies to pages opened from now on; a page already open keeps running as it is.
void CaptureHub::setBrowserInputFactory(BrowserInputFactory factory)
{
    browserFactory() = std::move(factory);
}

void CaptureHub::setGuestLink(GuestLink link)
{
    guestLink() = std::move(link);
}

// The returned pointer keeps the input alive after the lock is released; it is null when the id is
// not open.
CaptureHub::InputPtr CaptureHub::findInput(const QString &captureId) const
{
    QMutexLocker g(&m_mutex);
    return m_inputs.value(captureId);
}

// ---- pictures --------------------------------------------------------------

QImage CaptureHub::sourcePicture(const QString &captureId)
{
    QMutexLocker g(&m_mutex);
    const InputPtr in = m_inputs.value(captureId);
    if (!in)
        return {};
    const qint64 t = now();
    // Asking is what keeps conversion going: deliver and convertLoop stop converting once this
    // time is more than kWantedForMs old.
    in->lastAskedMs = t;
    // The conversion runs in the pool, so this call still returns the previous picture; the first
    // call after a pause may get an old or null one.
    if (in->frameSerial > in->convertedSerial && !in->converting)
        scheduleLocked(in);
    // A peer that went away must not leave its last picture standing. The picture is withheld at
    // once when the peer reported its end, or after kRemoteHoldMs without a new one; the next
    // delivery brings it back. Local inputs keep their last picture.
    if (in->remote && (in->ended || (in->lastFrameMs >= 0 && t - in->lastFrameMs > kRemoteHoldMs)))
        return {};
    return in->picture;
}

// Finds the decoded frame a converted picture was made from, by its mark, across all open inputs.
// Null when the picture was not made from a plain 4:2:0 frame, its input has closed, or three
// newer ones have pushed it out of the ring.
av::SharedFrame CaptureHub::decodedFrame(const QImage &picture) const
{
    if (picture.isNull())
        return {};
    const PictureMark mark = PictureMark::of(picture);
    QMutexLocker g(&m_mutex);
    for (const InputPtr &in : m_inputs)
        for (const auto &[converted, frame] : in->decoded)
            if (frame && converted == mark)
                return frame;
    return {};
}

// Call with the mutex held. The flag is set before the task starts, so a second caller cannot
// start another one.
void CaptureHub::scheduleLocked(const InputPtr &in)
{
    in->converting = true;
    // The task holds its own shared pointer: closing the input during a conversion does not free
    // it under the task.
    m_pool.start([this, in] { convertLoop(in); });
}

// Converts the newest pending picture on a pool thread and repeats while newer ones keep arriving
// and someone still asks.
void CaptureHub::convertLoop(const InputPtr &in)
{
    for (;;) {
        av::SharedFrame frame;
        QVideoFrame video;
        QImage image;
        quint64 serial;
        {
            // Only the handles are copied under the lock. The conversion itself runs unlocked, so
            // it never holds up a delivery.
            QMutexLocker g(&m_mutex);
            frame = in->pendingFrame;
            video = in->pendingVideo;
            image = in->pendingImage;
            serial = in->frameSerial;
        }
        QImage out;
        if (frame)
            out = in->converter.convert(frame.get());
        else if (video.isValid())
            out = video.toImage();
        else
            out = image;
        // Brings other formats to one of the three 32-bit ones callers get: Format_RGBA8888
        // becomes premultiplied ARGB, Format_RGB888 becomes RGB32.
        if (!out.isNull() && out.format() != QImage::Format_RGB32 && out.format() != QImage::Format_ARGB32
            && out.format() != QImage::Format_ARGB32_Premultiplied)
            out = out.convertToFormat(out.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                            : QImage::Format_RGB32);
        QMutexLocker g(&m_mutex);
        // A failed conversion keeps the last good picture. Its serial still counts as done below,
        // so the same frame is not tried again and again.
        if (!out.isNull()) {
            in->picture = out;
            in->size = out.size();
            ++in->converted;
            // A turned or tone-mapped picture is no longer the decoded frame's own.
            if (frame && frame->format == AV_PIX_FMT_YUV420P && DisplayTurn::ofFrame(frame.get()).isNone()
                && !isHdrFrame(frame.get())) {
                // The picture's mark is stored with the frame it came from; decodedFrame looks the
                // pair up so that the frame can be used in place of the picture.
                in->decoded[size_t(in->decodedNext)] = {PictureMark::of(out), frame};
                in->decodedNext = (in->decodedNext + 1) % int(in->decoded.size());
            }
        }
        // The serial read before the conversion, not the current one. If 7 was taken and 8 and 9
        // arrived meanwhile, 9 > 7 runs the loop again with picture 9, and 8 is skipped.
        in->convertedSerial = serial;
        // Decided under the same lock in which converting is cleared. A picture delivered just
        // then is either seen here or finds the flag false and schedules its own task, so none is
        // left waiting.
        const bool again = !in->closed && in->frameSerial > serial && now() - in->lastAskedMs <= kWantedForMs;
        if (!again) {
            in->converting = false;
            return;
        }
    }
}

// The one way in for pictures, from any thread. The store callback runs with the mutex held, so it
// must be short and must not call back into methods that lock.
void CaptureHub::deliver(HubInput *in, const std::function<void(HubInput &)> &store)
{
    QMutexLocker g(&m_mutex);
    // Compares the object and not just the id: after a close and reopen the same id belongs to
    // another HubInput, and late pictures of the old one are dropped.
    const InputPtr ptr = m_inputs.value(in->id);
    if (ptr.get() != in || in->closed)
        return;
    store(*in);
    const qint64 t = now();
    in->lastFrameMs = t;
    // A new picture means the peer is back, so sourcePicture shows it again.
    in->ended = false;
    in->timing.onPicture(t);
    ++in->frameSerial;
    // The test for -1 is needed: just after the clock started, t + 1 would be within kWantedForMs
    // and an input nobody asked for would be converted.
    if (!in->converting && in->lastAskedMs >= 0 && t - in->lastAskedMs <= kWantedForMs)
        scheduleLocked(ptr);
}

void CaptureHub::deliverImage(HubInput *in, const QImage &picture)
{
    deliver(in, [&](HubInput &i) {
        i.pendingImage = picture;
        i.size = picture.size();
    });
}

void CaptureHub::deliverFrame(HubInput *in, const av::SharedFrame &frame)
{
    deliver(in, [&](HubInput &i) {
        i.pendingFrame = frame;
        // The size after the frame's display turn, as viewers see it, not the decoded width and
        // height.
        i.size = DisplayTurn::ofFrame(frame.get()).turned(QSize(frame->width, frame->height));
        i.framePixelFormat = pixelFormatName(frame.get());
        i.frameColor = frameColorText(frame.get());
    });
}

// An empty video codec marks a stream that carries sound only, which inputStatus then judges by
// its sound.
void CaptureHub::storeStreamInfo(HubInput *in, const NetworkInput::StreamInfo &info)
{
    QMutexLocker g(&m_mutex);
    in->info = info;
    in->hasStreamInfo = true;
    in->hasVideoCodec = !info.videoCodec.isEmpty();
}

// Only flags the end; the picture itself stays stored. The check against the map ignores a late
// call for an input already closed or replaced.
void CaptureHub::endPicture(HubInput *in)
{
    QMutexLocker g(&m_mutex);
    if (m_inputs.value(in->id).get() == in)
        in->ended = true;
}

// The lock covers just the time stamp. The sink is called after it is released, so a slow sink
// cannot block the hub and may itself call into it.
void CaptureHub::deliverSound(HubInput *in, const float *stereo, int frames, bool ahead, const float *lanes)
{
    {
        QMutexLocker g(&m_mutex);
        in->lastSoundMs = now();
    }
    if (SourceSound *s = m_sound.load())
        s->feedLanes(in->id, stereo, frames, lanes, ahead);
}

// The ahead flag is fixed per input: true for files, false for network, NDI, guest and registered
// inputs.
SourceSoundHandler CaptureHub::soundHandler(HubInput *in, bool ahead)
{
    return [this, in, ahead](const float *stereo, int frames, const float *lanes) {
        deliverSound(in, stereo, frames, ahead, lanes);
    };
}

// Gives -1 both when the id is not open and when it has not delivered a picture yet.
qint64 CaptureHub::msSinceLastFrame(const QString &captureId) const
{
    QMutexLocker g(&m_mutex);
    const InputPtr in = m_inputs.value(captureId);
    if (!in || in->lastFrameMs < 0)
        return -1;
    return now() - in->lastFrameMs;
}

// Reading resets the frame and missed counters, so both mean "since the last call". A second
// caller would take counts away from the first.
QList<InputStatus> CaptureHub::inputStatus()
{
    QMutexLocker g(&m_mutex);
    QList<InputStatus> out;
    QStringList ids = m_inputs.keys();
    ids.sort();
    const qint64 t = now();
    for (const QString &id : std::as_const(ids)) {
        HubInput &in = *m_inputs.value(id);
        InputStatus s;
        s.id = id;
        if (in.lastFrameMs >= 0)
            s.msSinceLastPicture = t - in.lastFrameMs;
        else if (!in.hasVideoCodec && in.lastSoundMs >= 0)
            s.msSinceLastPicture = t - in.lastSoundMs;
        s.frames = in.timing.frames;
        s.size = in.size;
        s.measuredRate = in.timing.measuredRate();
        // The rate named by the stream wins; without one it is the rate the file or camera
        // reported, and 0 means unknown.
        s.nominalRate = in.hasStreamInfo && in.info.frameRate > 0 ? in.info.frameRate : in.frameRate;
        s.jitterMs = in.timing.jitterMs;
        s.missedSinceLast = in.timing.missed;
        in.timing.frames = 0;
        in.timing.missed = 0;
        if (in.hasStreamInfo) {
            s.brokenTotal = in.info.broken;
            s.kbps = in.info.kbps;
            // Just these two protocol families are shown as link text; any other leaves it empty.
            s.linkText = in.info.protocol.startsWith(QLatin1String("ST 2110"))
                    || in.info.protocol.startsWith(QLatin1String("AES67"))
                ? in.info.protocol : QString();
            s.codec = in.info.videoCodec;
            s.sound = in.info.audio;
            s.interlaced = in.info.interlaced;
        }
        // Prefers what the stream says of itself and falls back to what was read from the
        // delivered pictures; the colour follows the same rule.
        s.pixelFormat = in.hasStreamInfo && !in.info.pixelFormat.isEmpty() ? in.info.pixelFormat : in.framePixelFormat;
        s.color = in.hasStreamInfo && !in.info.color.isEmpty() ? in.info.color : in.frameColor;
        s.converted = in.converted;
        out.append(s);
    }
    return out;
}

// An empty or negative size is ignored, so the last usable one stays. Pages read the size when
// they open; this does not resize open ones.
void CaptureHub::setCanvasSize(const QSize &size)
{
    if (size.width() > 0 && size.height() > 0) {
        m_canvasWidth = size.width();
        m_canvasHeight = size.height();
    }
}

QSize CaptureHub::canvasSize() const
{
    return QSize(m_canvasWidth, m_canvasHeight);
}

// ---- opening and closing -----------------------------------------------------

void CaptureHub::setWanted(const QSet<QString> &ids)
{
    // Closing comes before opening, so inputs no longer wanted have let go of their devices and
    // ports first. Ids that stay wanted are not touched and keep running.
    const QStringList open = openIds();
    for (const QString &id : open)
        if (!ids.contains(id))
            closeInput(id);
    for (const QString &id : ids) {
        // These ids may be in the wanted set but are not opened by the hub.
        if (id.isEmpty() || id.startsWith(QLatin1String("input:")) || id == QLatin1String("microphone"))
            continue;
        if (!findInput(id))
            openInput(id);
    }
}

QStringList CaptureHub::openIds() const
{
    QMutexLocker g(&m_mutex);
    return m_inputs.keys();
}

// Works on a copy of the ids, because closeInput changes the map.
void CaptureHub::closeAll()
{
    const QStringList open = openIds();
    for (const QString &id : open)
        closeInput(id);
}

void CaptureHub::closeInput(const QString &captureId)
{
    InputPtr in;
    {
        QMutexLocker g(&m_mutex);
        in = m_inputs.take(captureId);
        if (!in)
            return;
        // From here deliver refuses pictures, although the workers run on until they are stopped
        // below. The local pointer keeps the input alive for their handlers during that time.
        in->closed = true;
    }
    // Stop the workers without the hub's lock: their handlers take it.
    in->player.reset();
    in->network.reset();
    if (in->ndi)
        in->ndi->stop();
    in->ndi.reset();
    in->grab.reset();
    in->guest.reset();
    in->owner.reset();
    if (in->camera)
        in->camera->stop();
    // The session refers to both the sink and the camera, so it goes before them.
    in->session.reset();
    in->sink.reset();
    in->camera.reset();
    // Deleting null does nothing, which covers inputs without a page and pages already gone.
    delete in->browser.data();
    // Comes last, when the workers have been stopped: a late block of sound would otherwise feed
    // the channel again after its removal.
    if (SourceSound *s = m_sound.load())
        s->remove(captureId);
}

// The hub's own inputs by the prefix of their capture id; an id without one
// of these prefixes (nor one of a registered kind's opener) is a file path.
const CaptureHub::Opener CaptureHub::kOpeners[] = {
    {QLatin1String("camera:"), [](CaptureHub &h, const InputPtr &in, const QString &rest) { h.openCamera(in, rest); }},
    {QLatin1String("screen:"), [](CaptureHub &h, const InputPtr &in, const QString &rest) { h.openScreen(in, rest); }},
    {QLatin1String("window:"), [](CaptureHub &h, const InputPtr &in, const QString &rest) { h.openWindow(in, rest); }},
    {QLatin1String("network:"), [](CaptureHub &h, const InputPtr &in, const QString &rest) { h.openNetwork(in, rest); }},
    {QLatin1String("browserclear:"),
     [](CaptureHub &h, const InputPtr &in, const QString &rest) { h.openBrowser(in, rest, true); }},
    {QLatin1String("browser:"), [](CaptureHub &h, const InputPtr &in, const QString &rest) { h.openBrowser(in, rest, false); }},
    {QLatin1String("video:"), [](CaptureHub &h, const InputPtr &in, const QString &rest) { h.openFile(in, rest); }},
    {QLatin1String("stinger:"), [](CaptureHub &h, const InputPtr &in, const QString &rest) { h.openFile(in, rest); }},
    {QLatin1String("ndi:"), [](CaptureHub &h, const InputPtr &in, const QString &) { h.openNetwork(in, in->id); }},
    {QLatin1String("spout:"), [](CaptureHub &h, const InputPtr &in, const QString &) { h.openNetwork(in, in->id); }},
};

// Compares the whole prefix with its colon, so "camera:" matches and "camera" does not. Registered
// kinds are not looked at.
bool CaptureHub::opensPrefix(const QString &prefix)
{
    for (const Opener &o : kOpeners)
        if (prefix == o.prefix)
            return true;
    return false;
}

// Opens one input. A failure does not take it out of the map, so its problem text stays readable
// and setWanted does not try again until the id has been closed.
void CaptureHub::openInput(const QString &id)
{
    auto in = std::make_shared<HubInput>();
    in->id = id;
    {
        // Inserted before it is opened, because deliver drops pictures of an input it cannot find
        // in the map.
        QMutexLocker g(&m_mutex);
        m_inputs.insert(id, in);
    }
    QString rest;
    bool clear = false;
    const SourceKindInfo *kind = SourceKinds::byCaptureId(id, &rest, &clear);
    // A registered kind with an opener of its own comes before the built-in prefixes.
    if (kind && kind->open) {
        CaptureOpening opening(*this, in, rest, clear);
        kind->open(opening);
        return;
    }
    for (const Opener &o : kOpeners) {
        if (id.startsWith(o.prefix)) {
            // The opener gets the id without its prefix: "camera:desk" gives "desk". The ndi: and
            // spout: entries pass the full id instead, since openNetwork tests those prefixes
            // itself, so "ndi:Cam" and "network:ndi:Cam" take the same path.
            o.open(*this, in, id.mid(o.prefix.size()));
            return;
        }
    }
    openFile(in, id); // a video file's id is its path
}

// ---- registered kinds' inputs ------------------------------------------------

CaptureOpening::CaptureOpening(CaptureHub &hub, std::shared_ptr<HubInput> input, const QString &address, bool clear)
    : m_hub(hub)
    , m_input(std::move(input))
    , m_id(m_input->id)
    , m_address(address)
    , m_clear(clear)
{
}

QSize CaptureOpening::canvasSize() const
{
    return m_hub.canvasSize();
}

// Captures the hub and the input, not this object, which is a local of openInput and soon gone.
// The feed may be called until the kept owner is released, and the owner must have stopped calling
// it by then.
CaptureOpening::PictureFeed CaptureOpening::pictureFeed() const
{
    return [hub = &m_hub, raw = m_input.get()](const QImage &picture) { hub->deliverImage(raw, picture); };
}

CaptureOpening::SoundFeed CaptureOpening::soundFeed() const
{
    return m_hub.soundHandler(m_input.get(), false);
}

// The owner is released in closeInput, which is the sign for the kind to stop its work. A second
// call replaces the first owner.
void CaptureOpening::keep(std::shared_ptr<void> owner)
{
    m_input->owner = std::move(owner);
}

void CaptureOpening::fail(const QString &message)
{
    m_hub.failInput(m_input.get(), message);
}

// Queued, so the signal is emitted from the hub's own thread whichever thread reports.
void CaptureHub::reportError(const QString &message)
{
    QMetaObject::invokeMethod(this, [this, message] { emit captureError(message); }, Qt::QueuedConnection);
}

// The problem is stored before the signal, so a listener that asks inputProblem at once finds it.
// The lock is released first, because that question takes it again.
void CaptureHub::failInput(HubInput *in, const QString &message)
{
    {
        QMutexLocker g(&m_mutex);
        in->problem = message;
    }
    if (QThread::currentThread() == thread())
        emit captureError(message);
    else
        reportError(message);
}

QString CaptureHub::inputProblem(const QString &captureId) const
{
    QMutexLocker g(&m_mutex);
    // The page sound channel is not an input, so its problem is kept apart from the map.
    if (captureId == QLatin1String(kPageSoundChannel))
        return m_pageSoundNotice;
    const auto it = m_inputs.constFind(captureId);
    return it == m_inputs.cend() ? QString() : (*it)->problem;
}

void CaptureHub::openFile(const InputPtr &in, const QString &path)
{
    // The handlers hold a raw pointer: the input owns the player, and a shared pointer in the
    // handlers would make the input keep itself alive for good. It stays valid because closeInput
    // destroys the player before it lets go of the input.
    HubInput *raw = in.get();
    FilePlayer::Handlers h;
    h.onReady = [this, raw](double rate, bool hasVideo) {
        QMutexLocker g(&m_mutex);
        raw->frameRate = rate;
        raw->hasVideoCodec = hasVideo;
    };
    h.onFrame = [this, raw, path](const av::SharedFrame &f, qint64) {
        // Reached for each HDR frame; noticeHdrFile tells the user once per file.
        if (f && isHdrFrame(f.get()))
            noticeHdrFile(path, f.get());
        deliverFrame(raw, f);
    };
    h.onSound = soundHandler(raw, true);
    h.onSoundDropped = [this, raw] {
        if (SourceSound *s = m_sound.load())
            s->drop(raw->id);
    };
    h.onError = [this, raw, path](const QString &why) {
        failInput(raw, MediaFiles::notPlayedText(path, why));
    };
    // Files loop unless their capture id is in the play-once set. The key is the id, which for
    // "video:" and "stinger:" inputs includes the prefix.
    const bool loop = !m_playOnce.contains(in->id);
    in->player = std::make_unique<FilePlayer>(path, loop, std::move(h));
}

void CaptureHub::noticeHdrFile(const QString &path, const AVFrame *frame)
{
    {
        QMutexLocker g(&m_mutex);
        if (m_hdrFilesTold.contains(path))
            return;
        m_hdrFilesTold.insert(path);
    }
    // The text is made here and not in the queued call, because the frame is only lent for the
    // duration of this method.
    const QString message =
        tr("The video file %1 is %2; it is shown mapped to SDR.").arg(path, streamColorText(frame));
    QMetaObject::invokeMethod(this, [this, message] { emit inputNotice(message); }, Qt::QueuedConnection);
}

void CaptureHub::openNetwork(const InputPtr &in, const QString &address)
{
    HubInput *raw = in.get();
    {
        QMutexLocker g(&m_mutex);
        // Set before any branch, so NDI and guest inputs opened through here also lose their
        // picture when the peer goes away.
        in->remote = true;
    }
    if (address.startsWith(QLatin1String("spout:"))) {
        emit inputNotice(tr("Spout is not available on this system; %1 shows no picture.").arg(address.mid(6)));
        return;
    }
    if (address.startsWith(QLatin1String("ndi:"))) {
        openNdi(in, address.mid(4));
        return;
    }
    if (address.startsWith(QLatin1String("guest:"))) {
        bool ok = false;
        const int slot = address.mid(6).toInt(&ok);
        // Slots count from 1: "guest:1" is accepted, while "guest:0" and "guest:abc" are refused
        // like an unsupported address.
        if (ok && slot >= 1 && slot <= kGuestSlots)
            openGuest(in, slot);
        else
            failInput(in.get(), tr("The address %1 is not a stream the studio can receive.").arg(maskedNetworkAddress(address)));
        return;
    }
    if (!isSupportedNetworkAddress(address, m_context->nmosFolder)) {
        failInput(in.get(), tr("The address %1 is not a stream the studio can receive.").arg(maskedNetworkAddress(address)));
        return;
    }
    // The input is handed the session file itself: the hub knows the NMOS folder.
    const QString target = isSdpAddress(address) ? nmosReceiverSdp(address, m_context->nmosFolder) : address;
    NetworkInput::Handlers h;
    h.onFrame = [this, raw](const av::SharedFrame &f) { deliverFrame(raw, f); };
    h.onStreamInfo = [this, raw](const NetworkInput::StreamInfo &info) { storeStreamInfo(raw, info); };
    h.onSound = soundHandler(raw, false);
    // A lost connection withholds the picture at once instead of after kRemoteHoldMs; the first
    // new picture undoes it.
    h.onConnection = [this, raw](bool present) {
        if (!present)
            endPicture(raw);
    };
    h.onRefused = [this](const QString &reason) { emit inputNotice(tr("Camera receiver, %1.").arg(reason)); };
    in->network = startNetworkInput(target, std::move(h));
}

void CaptureHub::openGuest(const InputPtr &in, int slot)
{
    const GuestLink &link = guestLink();
    QString error;
    // Leaves a text in error for each way to fail: no link registered, a start that explains
    // itself, and a start that returns false without a word. An empty text afterwards is what
    // counts as success.
    if (!link.start || !link.attach)
        error = tr("the guest-call server is not part of this studio");
    else if (!link.start(&error) && error.isEmpty())
        error = tr("the guest-call server did not start");
    if (!error.isEmpty()) {
        failInput(in.get(), tr("Video call: the studio could not open its port (%1).").arg(error));
        return;
    }
    // These run on the guest's decoding thread: they copy what they keep and return.
    HubInput *raw = in.get();
    NetworkInput::Handlers h;
    h.onPicture = [this, raw](const QImage &p) { deliverImage(raw, p); };
    h.onStreamInfo = [this, raw](const NetworkInput::StreamInfo &info) { storeStreamInfo(raw, info); };
    h.onSound = soundHandler(raw, false);
    // The guest-call server tells the event log why (joined, back, left,
    // dropped): only it knows which.
    h.onConnection = [this, raw](bool joined) {
        if (!joined)
            endPicture(raw);
    };
    in->guest.reset(); // a reopened source lets go of its earlier slot first
    in->guest = link.attach(slot, std::move(h));
}

void CaptureHub::openNdi(const InputPtr &in, const QString &name)
{
    QString reason;
    // Checked before the receiver is made, so the reason becomes the input's problem text.
    if (!ndiAvailable(&reason)) {
        failInput(in.get(), reason);
        return;
    }
    HubInput *raw = in.get();
    NdiReceiver::Handlers h;
    h.onPicture = [this, raw](const QImage &p) { deliverImage(raw, p); };
    h.onSound = soundHandler(raw, false);
    h.onState = [this, raw](bool present) {
        if (!present)
            endPicture(raw);
    };
    in->ndi = std::make_unique<NdiReceiver>(name, std::move(h));
}

void CaptureHub::openCamera(const InputPtr &in, const QString &device)
{
    const QList<QCameraDevice> cameras = QMediaDevices::videoInputs();
    QCameraDevice found;
    // The device may be given by its id or by its description. If several match, the last in the
    // list is used.
    for (const QCameraDevice &c : cameras)
        if (QString::fromUtf8(c.id()) == device || c.description() == device)
            found = c;
    if (found.isNull()) {
        failInput(in.get(), tr("The camera %1 is not connected.").arg(device));
        return;
    }
    HubInput *raw = in.get();
    in->camera = std::make_unique<QCamera>(found);
    in->session = std::make_unique<QMediaCaptureSession>();
    in->sink = std::make_unique<QVideoSink>();
    in->session->setCamera(in->camera.get());
    in->session->setVideoSink(in->sink.get());
    // A direct connection stores the frame on the thread that emits it, without waiting for the
    // hub's event loop. Just the frame handle is kept; toImage runs later in the pool, if the
    // picture is wanted.
    connect(in->sink.get(), &QVideoSink::videoFrameChanged, this, [this, raw](const QVideoFrame &frame) {
        deliver(raw, [&](HubInput &i) {
            i.pendingVideo = frame;
            i.size = frame.size();
            i.frameRate = frame.surfaceFormat().frameRate();
            i.framePixelFormat = QVideoFrameFormat::pixelFormatToString(frame.pixelFormat());
        });
    }, Qt::DirectConnection);
    connect(in->camera.get(), &QCamera::errorOccurred, this, [this, raw, device](QCamera::Error, const QString &why) {
        failInput(raw, tr("The camera %1 cannot be opened: %2").arg(device, why));
    });
    // Started after both connections are made, so neither the first frame nor an early error is
    // missed.
    in->camera->start();
}

// Given once per hub, whichever screen or window asked first, since the cause is the same for all
// of them.
void CaptureHub::noticeNoGrabbing(const QString &captureId)
{
    if (m_grabNoticeGiven)
        return;
    m_grabNoticeGiven = true;
    emit inputNotice(tr("Screen and window capture needs an X11 desktop; %1 shows no picture.").arg(captureId));
}

void CaptureHub::openScreen(const InputPtr &in, const QString &screen)
{
    QRect area;
    const QList<QScreen *> screens = QGuiApplication::screens();
    // The size is scaled to device pixels, which is what the grabber works in: 1920x1080 at a
    // ratio of 1.5 gives 2880x1620. The corner is taken as Qt reports it.
    for (QScreen *s : screens)
        if (screenId(s) == screen || s->name() == screen)
            area = QRect(s->geometry().topLeft(), s->geometry().size() * s->devicePixelRatio());
    // A temporary grabber probes the connection. This comes before the area check, so a desktop
    // without X11 is not reported as a missing screen.
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !platform::X11Grabber().isConnected()) {
        noticeNoGrabbing(in->id);
        return;
    }
    if (area.isEmpty()) {
        failInput(in.get(), tr("The screen %1 is not connected.").arg(screen));
        return;
    }
    HubInput *raw = in.get();
    // The area is copied into the thread, so a later change of the screen's geometry takes effect
    // when the input is opened again.
    in->grab = std::make_unique<GrabThread>(
        [area](platform::X11Grabber &g) { return g.grabArea(area); },
        [this, raw](const QImage &p) { deliverImage(raw, p); });
}

// A missing window is not an error: the thread looks for the title on each turn until it appears.
void CaptureHub::openWindow(const InputPtr &in, const QString &title)
{
    if (!platform::X11Grabber().isConnected()) {
        noticeNoGrabbing(in->id);
        return;
    }
    HubInput *raw = in.get();
    in->grab = std::make_unique<GrabThread>(
        [title, window = quint32(0)](platform::X11Grabber &g) mutable {
            // The window found is remembered between turns, with 0 for none, so the search by
            // title is repeated only after a failed grab.
            if (!window)
                window = g.findWindow(title);
            QImage p = g.grabWindow(window);
            if (p.isNull())
                window = 0; // closed or replaced: look it up again
            return p;
        },
        [this, raw](const QImage &p) { deliverImage(raw, p); });
}

// ---- video files -------------------------------------------------------------

VideoPlayState CaptureHub::videoState(const QString &captureId) const
{
    VideoPlayState s;
    // Valid even when the file is not open, because the loop choice is kept by id; the other
    // fields then keep their defaults.
    s.loop = !m_playOnce.contains(captureId);
    const InputPtr in = findInput(captureId);
    if (!in || !in->player)
        return s;
    s.present = true;
    s.playing = in->player->isPlaying();
    s.position = in->player->position();
    s.duration = in->player->duration();
    s.end = in->player->end();
    return s;
}

qint64 CaptureHub::videoDuration(const QString &captureId) const
{
    const InputPtr in = findInput(captureId);
    return in && in->player ? in->player->duration() : 0;
}

void CaptureHub::playVideo(const QString &captureId)
{
    // Does nothing for an id that is not open or has no player, as do the other playback commands
    // below.
    if (const InputPtr in = findInput(captureId); in && in->player)
        in->player->play();
}

void CaptureHub::pauseVideo(const QString &captureId)
{
    if (const InputPtr in = findInput(captureId); in && in->player)
        in->player->pause();
}

void CaptureHub::stopVideo(const QString &captureId)
{
    if (const InputPtr in = findInput(captureId); in && in->player)
        in->player->stop();
}

void CaptureHub::seekVideo(const QString &captureId, qint64 ms)
{
    if (const InputPtr in = findInput(captureId); in && in->player)
        in->player->seek(ms);
}

// The choice is stored whether or not the file is open, and openFile applies it later; an open
// player gets it at once.
void CaptureHub::setVideoLoop(const QString &captureId, bool loop)
{
    if (loop)
        m_playOnce.remove(captureId);
    else
        m_playOnce.insert(captureId);
    if (const InputPtr in = findInput(captureId); in && in->player)
        in->player->setLoop(loop);
    emit videoLoopChanged();
}

QSet<QString> CaptureHub::playOnceIds() const
{
    return m_playOnce;
}

// Replaces the whole set and updates the open players, but does not emit videoLoopChanged as
// setVideoLoop does.
void CaptureHub::setPlayOnceIds(const QSet<QString> &ids)
{
    m_playOnce = ids;
    const QStringList open = openIds();
    for (const QString &id : open)
        if (const InputPtr in = findInput(id); in && in->player)
            in->player->setLoop(!ids.contains(id));
}

// ---- web pages ---------------------------------------------------------------

void CaptureHub::openBrowser(const InputPtr &in, const QString &address, bool clear)
{
    if (!browserFactory()) {
        failInput(in.get(), tr("Web pages cannot be shown in this build: %1").arg(address));
        return;
    }
    HubInput *raw = in.get();
    BrowserInputSetup setup;
    setup.captureId = in->id;
    // The address the page last moved to wins over the one in the capture id, so a reopened page
    // continues where it was. pageCommand clears it.
    const QString stored = m_pageStates.value(in->id).toObject().value(QStringLiteral("address")).toString();
    setup.address = stored.isEmpty() ? address : stored;
    setup.clearBackground = clear;
    setup.storageFolder = m_browserFolder;
    setup.size = canvasSize();
    setup.onPicture = [this, raw](const QImage &p) { deliverImage(raw, p); };
    BrowserInput *page = browserFactory()(setup, this);
    // Without a page the input stays open and shows no picture.
    if (!page)
        return;
    in->browser = page;
    const QString id = in->id;
    // Each move replaces the page's stored state and writes the file at once. The id is captured
    // by value because it is the key of that state.
    connect(page, &BrowserInput::addressChanged, this, [this, id](const QString &now) {
        QJsonObject state;
        state.insert(QStringLiteral("address"), now);
        m_pageStates.insert(id, state);
        savePageStates();
    });
    connect(page, &BrowserInput::failed, this, [this, raw, address](const QString &why) {
        failInput(raw, tr("The web page %1 cannot be shown: %2").arg(address, why));
    });
    // Gives the new page its draw pace and mute state now; otherwise it would run on the factory's
    // defaults until the demand next changes.
    applyPageDemand(*in);
}

BrowserInput *CaptureHub::browserInput(const QString &captureId) const
{
    const InputPtr in = findInput(captureId);
    return in ? in->browser.data() : nullptr;
}

void CaptureHub::setBrowserFolder(const QString &path)
{
    m_browserFolder = path;
    QDir().mkpath(path);
    loadPageStates();
}

void CaptureHub::loadPageStates()
{
    // Cleared first, so a missing, oversized or unreadable file leaves no stored addresses rather
    // than those of the previous folder.
    m_pageStates = {};
    QFile f(QDir(m_browserFolder).filePath(QStringLiteral("pages.json")));
    constexpr qint64 kMaxStateBytes = 4 * 1024 * 1024;
    // A file of more than 4194304 bytes is ignored, which bounds what readAll takes into memory.
    if (f.size() > kMaxStateBytes || !f.open(QIODevice::ReadOnly))
        return;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll());
    m_pageStates = doc.object();
}

void CaptureHub::savePageStates() const
{
    if (m_browserFolder.isEmpty())
        return;
    // QSaveFile writes beside the old file and replaces it on commit, so an interrupted write
    // leaves the old states intact.
    QSaveFile f(QDir(m_browserFolder).filePath(QStringLiteral("pages.json")));
    if (!f.open(QIODevice::WriteOnly))
        return;
    f.write(QJsonDocument(m_pageStates).toJson(QJsonDocument::Compact));
    f.commit();
}

void CaptureHub::pageCommand(const QString &captureId, const QString &address)
{
    // Forgotten before the load, so that the page opens at the address of its capture id next
    // time; a later move reported by the page is stored again.
    m_pageStates.remove(captureId);
    savePageStates();
    if (BrowserInput *page = browserInput(captureId))
        page->load(address);
}

void CaptureHub::applyPageDemand(HubInput &in)
{
    if (!in.browser)
        return;
    // Being in either set is enough for the fast pace; a page in neither goes on drawing slowly,
    // so it has a picture when it is needed.
    const bool fast = m_pageWanted.contains(in.id) || m_pagePreview.contains(in.id);
    in.browser->setDrawInterval(fast ? kFastDrawMs : kSlowDrawMs);
    // All pages play into one page-sound channel, which is on the programme:
    // only a page on air may sound, never one kept running off air.
    in.browser->setMuted(m_pageSoundSilent || !m_pageSoundSources.contains(in.id));
}

void CaptureHub::applyPageDemandToAll()
{
    const QStringList open = openIds();
    for (const QString &id : open)
        if (const InputPtr in = findInput(id))
            applyPageDemand(*in);
}

void CaptureHub::setPageDemand(const QSet<QString> &wanted, const QSet<QString> &previewAndRecordings)
{
    m_pageWanted = wanted;
    m_pagePreview = previewAndRecordings;
    applyPageDemandToAll();
}

// Mutes all pages without touching the set of sounding ones, so turning it off brings back the
// same pages.
void CaptureHub::setPageSoundSilent(bool silent)
{
    if (silent == m_pageSoundSilent)
        return;
    m_pageSoundSilent = silent;
    applyPageDemandToAll();
}

// Decides which pages are heard, and runs the sound capture only while there is at least one.
void CaptureHub::setPageSoundSources(const QSet<QString> &ids)
{
    QSet<QString> pages;
    for (const QString &id : ids)
        if (isPageId(id))
            pages.insert(id);
    if (pages != m_pageSoundSources) {
        m_pageSoundSources = pages;
        applyPageDemandToAll();
    }
    // Pages play inside this process: their sound is what the process plays.
    if (pages.isEmpty()) {
        if (m_pageSound) {
            // The capture stops before its channel is removed, so no late block can feed the
            // channel again.
            m_pageSound.reset();
            if (SourceSound *s = m_sound.load())
                s->remove(QString::fromLatin1(kPageSoundChannel));
        }
        return;
    }
    // One capture serves all pages; a change from one page to another only changes which are
    // muted.
    if (m_pageSound)
        return;
    m_pageSound = std::make_unique<platform::ProcessSoundCapture>([this](const float *stereo, int frames) {
        if (SourceSound *s = m_sound.load())
            s->feed(QString::fromLatin1(kPageSoundChannel), stereo, frames);
    });
    QString error;
    if (!m_pageSound->start(&error)) {
        // Dropped so that the next call makes a new one and tries again.
        m_pageSound.reset();
        // Tried again with each change of what is on air: told once until it works.
        const QString notice =
            tr("The sound of web pages cannot be recorded: the sound server at %1 does not answer (%2). Start the "
               "sound server (PulseAudio, or PipeWire with its PulseAudio service); the studio tries again when "
               "the scene on air changes.")
                .arg(platform::ProcessSoundCapture::serverAddress(), error);
        // Repeated attempts with the same error stay quiet, while a different error text is told.
        if (notice == m_pageSoundNotice)
            return;
        {
            // Locked because inputProblem reads the text under this mutex; released before the
            // signal, as a listener may ask for it.
            QMutexLocker g(&m_mutex);
            m_pageSoundNotice = notice;
        }
        // As an input that cannot open: said on the Browser strip too.
        emit captureError(notice);
        return;
    }
    QMutexLocker g(&m_mutex);
    // Clearing it after a success removes the problem shown and lets a later failure be told
    // again.
    m_pageSoundNotice.clear();
}

// ---- cameras -------------------------------------------------------------------

void CaptureHub::rescanCameras()
{
    QStringList now;
    const QList<QCameraDevice> cameras = QMediaDevices::videoInputs();
    for (const QCameraDevice &c : cameras)
        now.append(c.description());
    // Compares by description: with A and B known and B and C present, C is announced as connected
    // and A as disconnected. Open inputs are not touched.
    for (const QString &c : std::as_const(now))
        if (!m_knownCameras.contains(c))
            emit inputNotice(tr("Camera connected: %1").arg(c));
    for (const QString &c : std::as_const(m_knownCameras))
        if (!now.contains(c))
            emit inputNotice(tr("Camera disconnected: %1").arg(c));
    m_knownCameras = now;
}
