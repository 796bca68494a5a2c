#pragma once

#include "studio/model/videoend.h"
#include "studio/sources/browserinput.h"
#include "studio/sources/networkinput.h"

#include <QElapsedTimer>
#include <QHash>
#include <QJsonObject>
#include <QImage>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QSize>
#include <QThreadPool>

#include <atomic>
#include <memory>

class AudioCapture;
namespace platform {
class ProcessSoundCapture;
}
class CaptureHub;
class SourceSound;
class StudioContext;
struct HubInput;

struct VideoPlayState
{
    bool present = false;
    bool playing = false;
    bool loop = false;
    qint64 position = 0; // ms
    qint64 duration = 0; // ms
    VideoEnd end = VideoEnd::None; // how a file that plays once came to its end
};

// One open input as the diagnostics window shows it.
struct InputStatus
{
    QString id;
    qint64 msSinceLastPicture = -1;
    int frames = 0;          // since the previous call
    QSize size;
    double measuredRate = 0;
    double nominalRate = 0;
    double jitterMs = 0;
    int missedSinceLast = 0;
    int brokenTotal = 0;
    qint64 kbps = 0;
    QString linkText;
    QString codec;
    QString pixelFormat;
    QString color;
    QString sound;
    bool interlaced = false;
    qint64 converted = 0;    // pictures made since the input opened
};

// How the guest-call server feeds a guest's picture and sound into a hub
// source: start the server (false with the reason), then attach the
// handlers to a guest slot; the returned handle keeps them attached.
struct GuestLink
{
    std::function<bool(QString *error)> start;
    std::function<std::shared_ptr<void>(int slot, NetworkInput::Handlers handlers)> attach;
};

// One input of a registered kind being opened by the kind's own opener: the
// address after the kind's prefix and the feeds into the hub. The feeds may be
// called from any thread until the input closes, which first lets go of what
// the opener gave keep().
class CaptureOpening
{
public:
    using PictureFeed = std::function<void(const QImage &picture)>;
    using SoundFeed = SourceSoundHandler;

    QString captureId() const { return m_id; }
    QString address() const { return m_address; }
    bool clearPage() const { return m_clear; }
    QSize canvasSize() const;
    PictureFeed pictureFeed() const;
    SoundFeed soundFeed() const;
    // Kept until the input closes (a thread, a connection, a timer).
    void keep(std::shared_ptr<void> owner);
    void fail(const QString &message);

private:
    friend class CaptureHub;
    CaptureOpening(CaptureHub &hub, std::shared_ptr<HubInput> input, const QString &address, bool clear);

    CaptureHub &m_hub;
    std::shared_ptr<HubInput> m_input;
    QString m_id;
    QString m_address;
    bool m_clear = false;
};

// The studio's hub of live video inputs. Each input keeps only its newest
// frame; the frame becomes a 32-bit picture on the hub's pool, and only for
// inputs asked for within the last second. Pictures are read from any thread
// without waiting; inputs are opened and closed on the hub's own thread.
class CaptureHub : public QObject
{
    Q_OBJECT
public:
    // A picture asked for within this time is kept converted as frames come.
    static constexpr qint64 kWantedForMs = 1000;
    static constexpr int kFastDrawMs = 33;
    static constexpr int kSlowDrawMs = 1000;
    static constexpr int kGrabIntervalMs = 33;
    static constexpr int kGuestSlots = 8;
    // A remote input (a stream, a guest, NDI) keeps showing its last picture
    // through a drop this short; after it, or once its call or stream has
    // ended, it shows none and the layers under it are seen.
    static constexpr qint64 kRemoteHoldMs = 3000;
    static constexpr const char *kPageSoundChannel = "pagesound";

    explicit CaptureHub(AudioCapture *audio, QObject *parent = nullptr);
    // The context gives the folders the hub reads (the NMOS receivers').
    CaptureHub(AudioCapture *audio, std::shared_ptr<const StudioContext> context, QObject *parent = nullptr);
    ~CaptureHub() override;

    // Where source sound goes instead of (or without) the audio engine.
    void setSoundSink(SourceSound *sound);
    // The module that draws web pages registers itself here.
    static void setBrowserInputFactory(BrowserInputFactory factory);
    // The guest-call server registers itself here; without it guests cannot join.
    static void setGuestLink(GuestLink link);
    // True when the hub opens capture ids that begin with the prefix by itself.
    static bool opensPrefix(const QString &prefix);

    QImage sourcePicture(const QString &captureId);
    // The decoded frame a picture the hub gave out was converted from, while
    // the picture is unchanged and recent; empty for any other picture.
    av::SharedFrame decodedFrame(const QImage &picture) const;
    qint64 msSinceLastFrame(const QString &captureId) const;
    QList<InputStatus> inputStatus();
    void setCanvasSize(const QSize &size);
    QSize canvasSize() const;

    void setWanted(const QSet<QString> &ids);
    QStringList openIds() const;
    void closeAll();

    VideoPlayState videoState(const QString &captureId) const;
    qint64 videoDuration(const QString &captureId) const;
    void playVideo(const QString &captureId);
    void pauseVideo(const QString &captureId);
    void stopVideo(const QString &captureId);
    void seekVideo(const QString &captureId, qint64 ms);
    void setVideoLoop(const QString &captureId, bool loop);
    QSet<QString> playOnceIds() const;
    void setPlayOnceIds(const QSet<QString> &ids);

    BrowserInput *browserInput(const QString &captureId) const;
    void setBrowserFolder(const QString &path);
    void pageCommand(const QString &captureId, const QString &address);
    // Pages wanted and those also drawn fast (Preview, recordings).
    void setPageDemand(const QSet<QString> &wanted, const QSet<QString> &previewAndRecordings);
    void setPageSoundSilent(bool silent);
    bool pageSoundSilent() const { return m_pageSoundSilent; }
    // The sources on air: their pages alone sound, into the page-sound channel.
    void setPageSoundSources(const QSet<QString> &ids);

    void rescanCameras();
    // Why the open input cannot open or play, empty while it works; said again
    // by captureError when it changes.
    QString inputProblem(const QString &captureId) const;

signals:
    void captureError(const QString &message);
    void inputNotice(const QString &message);
    void videoLoopChanged();

private:
    friend class CaptureOpening;
    using InputPtr = std::shared_ptr<HubInput>;
    struct Opener
    {
        QLatin1String prefix;
        void (*open)(CaptureHub &hub, const InputPtr &in, const QString &rest);
    };
    static const Opener kOpeners[];

    InputPtr findInput(const QString &captureId) const;
    void openInput(const QString &captureId);
    void closeInput(const QString &captureId);
    void openFile(const InputPtr &in, const QString &path);
    void openNetwork(const InputPtr &in, const QString &address);
    void openGuest(const InputPtr &in, int slot);
    void openNdi(const InputPtr &in, const QString &name);
    void openCamera(const InputPtr &in, const QString &device);
    void openScreen(const InputPtr &in, const QString &screen);
    void openWindow(const InputPtr &in, const QString &title);
    void openBrowser(const InputPtr &in, const QString &address, bool clear);
    void applyPageDemand(HubInput &in);
    void applyPageDemandToAll();
    void loadPageStates();
    void savePageStates() const;
    void noticeNoGrabbing(const QString &captureId);

    // From the inputs' threads.
    void deliver(HubInput *in, const std::function<void(HubInput &)> &store);
    // lanes: its surround lanes, as SourceSound::feedLanes takes them.
    void deliverSound(HubInput *in, const float *stereo, int frames, bool ahead, const float *lanes);
    // The one way any input's sound, with its lanes, reaches the mixer.
    SourceSoundHandler soundHandler(HubInput *in, bool ahead);
    void deliverImage(HubInput *in, const QImage &picture);
    void deliverFrame(HubInput *in, const av::SharedFrame &frame);
    void storeStreamInfo(HubInput *in, const NetworkInput::StreamInfo &info);
    // The input's call or stream ended: its picture is no longer shown.
    void endPicture(HubInput *in);
    void scheduleLocked(const InputPtr &in);
    void convertLoop(const InputPtr &in);
    void reportError(const QString &message);
    void failInput(HubInput *in, const QString &message);
    // Says once per file that an HDR film is shown mapped to SDR.
    void noticeHdrFile(const QString &path, const AVFrame *frame);
    qint64 now() const { return m_clock.elapsed(); }

    mutable QMutex m_mutex;
    QHash<QString, InputPtr> m_inputs; // under m_mutex
    QSet<QString> m_hdrFilesTold;      // under m_mutex
    QElapsedTimer m_clock;
    QThreadPool m_pool;
    AudioCapture *m_audio = nullptr;
    std::shared_ptr<const StudioContext> m_context;
    std::unique_ptr<SourceSound> m_audioSound;
    std::atomic<SourceSound *> m_sound {nullptr};
    std::atomic<int> m_canvasWidth {1920};
    std::atomic<int> m_canvasHeight {1080};

    QSet<QString> m_playOnce;
    QString m_browserFolder;
    QJsonObject m_pageStates;
    QSet<QString> m_pageWanted, m_pagePreview, m_pageSoundSources;
    bool m_pageSoundSilent = false;
    std::unique_ptr<platform::ProcessSoundCapture> m_pageSound;
    QString m_pageSoundNotice; // the failure to record it told last
    QStringList m_knownCameras;
    bool m_grabNoticeGiven = false;
};
