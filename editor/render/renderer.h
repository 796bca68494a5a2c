#pragma once

#include "editor/model/editorcontext.h"
#include "editor/model/project.h"
#include "editor/render/audiodecoder.h"
#include "editor/render/mediareader.h"
#include "editor/render/placement.h"
#include "editor/render/widepicture.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QSize>
#include <QString>

#include <algorithm>
#include <functional>
#include <future>
#include <memory>
#include <optional>

class QThreadPool;

namespace editor {

class NarrowedParts;
class SharedPictures;
class SdrToHdr;

// A picture of size in ARGB32 premultiplied, fully transparent.
QImage transparentPicture(QSize size);

// How a clip's blend value combines it with what lies below.
inline QPainter::CompositionMode compositionModeFor(int blend)
{
    return blendCompositionMode(blend);
}

// A media path as the renderer may open it: local files only, relative
// paths taken against folder. Empty for a path with a URL scheme or an
// FFmpeg protocol prefix.
QString localMediaPath(const QString &path, const QString &folder);

// Turns a project into pictures at one output size. Owned by one consumer
// and used by one thread at a time; it holds no lock.
class Renderer
{
public:
    struct Nested;
    struct KeptPicture
    {
        int32_t clip = 0;
        int64_t timeUs = 0;
        QSize size;
        QImage picture;
        QString path; // the file read: clips reading it at the same time share the picture
    };
    struct VideoEntry
    {
        int media = 0;
        std::unique_ptr<MediaReader> reader; // null when the file cannot be opened
        QString path;
    };
    struct AudioEntry
    {
        int media = 0;
        QString path; // the media's path when opened: a relinked file opens anew
        AudioDecoder decoder;
    };
    struct TitleEntry
    {
        QString key;
        QImage picture;
    };
    struct FramePicture
    {
        qint64 sourceFrame = 0;
        QImage picture;
    };
    struct Layer
    {
        const Clip *clip = nullptr;
        QImage picture;
        bool plain = false;
        bool matteSource = false;
        bool composited = false;
        bool deferred = false; // its picture is read when it is painted
    };

    // Without a context: the empty one (built-in generators, no picture stages).
    explicit Renderer(QSize outputSize, std::shared_ptr<const EditorContext> context = {});
    ~Renderer();
    Renderer(const Renderer &) = delete;
    Renderer &operator=(const Renderer &) = delete;

    // Output size of every picture; the owner may change it between frames.
    QSize size;

    // The owner's services; nested renderers take it over.
    void setContext(std::shared_ptr<const EditorContext> context);
    const std::shared_ptr<const EditorContext> &context() const { return m_context; }
    void setProject(const Project &project);
    const Project &currentProject() const { return m_project; }
    // Folder that relative media paths of the project are read from
    // (the project file's folder). Nested renderers take it over.
    void setMediaFolder(const QString &folder);
    // HDR sources keep their own coding (for an HDR film) instead of being mapped to SDR.
    void setKeepHdr(bool keep) { m_keepHdr = keep; }
    // With keepHdr: every source brought to this HDR transfer (MediaReader::setHdrTransfer),
    // and the frame composed wide (widepicture.h); what is drawn in SDR takes the film's coding.
    void setHdrTransfer(int transfer) { m_hdrTransfer = transfer; }
    // Where a wide frame's part is drawn by a stage that knows only 8 bits
    // (converted to them and back), its clip's media is named here. Nested
    // renderers take it over.
    void setNarrowedParts(std::shared_ptr<NarrowedParts> parts) { m_narrowed = std::move(parts); }
    // Video files are read this long after the start of the frame drawn, for
    // an output frame whose time falls within a sequence frame (a film at
    // another rate than the sequence's): each shows the source frame of its
    // own time. Pictures kept or shared by frame are then not used.
    void setReadLaterUs(int64_t us) { m_readLaterUs = std::max<int64_t>(us, 0); }
    void setUseProxies(bool on);
    // Decoded pictures kept, the oldest dropped first, so that a frame drawn
    // again soon after (a player's queued frames after an edit) is not
    // decoded again from its key frame: perFile for each of up to kKeptFiles
    // clips drawn together. 0, the default, keeps none. Nested renderers
    // take it over.
    static constexpr int kKeptFiles = 4;
    void setKeptSourcePictures(int perFile);
    // With kept pictures: starts decoding, one worker thread per clip, the
    // video pictures drawing `frame` reads, and opens and positions the
    // readers of clips that begin within lookAhead frames after it, so that
    // drawing those frames waits on no file (prepareahead.cpp). Playback
    // calls it for the frame it draws next.
    void prepareFrames(qint64 frame, int lookAhead);
    // Waits for the pictures prepareFrames started for frames up to `frame`
    // (not the readers still being brought to later clips); they are kept.
    void waitForPrepared(qint64 frame);
    // With shared pictures: decodes there the picture each clip shows at
    // `frame`, so that renderers drawing a clip's first frames later find its
    // file open and at its place instead of all waiting on the seek. A file
    // opened for it decodes on frame threads when onThreads (see SharedPictures).
    void primeSharedPictures(qint64 frame, bool onThreads = false);
    // With shared pictures: tells them the reads of video files that drawing
    // `frame` makes, so that a picture read again later is held for it.
    void expectSharedReads(qint64 frame);
    // The live pose of the 3D panel in place of the camera clips; null: none.
    // Nested renderers see it while this one composes.
    void setCameraOverride(const CameraPose *pose);
    bool hasCameraOverride() const { return m_cameraOverride.has_value(); }
    // For a renderer that draws one frame and is done (the batch render):
    // each layer's picture is read just before it is painted and let go,
    // with its clip's reader, once it is, so that no more than the layer
    // painted next is held. Nested renderers take it over.
    void setSingleFrame(bool on);
    // Pictures of video files decoded once for several renderers drawing
    // nearby frames; plain reads take theirs from it. Null: each clip reads
    // its own.
    void setSharedPictures(std::shared_ptr<SharedPictures> pictures) { m_shared = std::move(pictures); }
    // Video files give the picture of their key frame nearest the time
    // asked, decoding only that frame (MediaReader::keyPicture): a quick
    // picture near the frame, for a playhead being dragged. Nested
    // renderers take it over.
    void setKeyFramesOnly(bool on) { m_keyFramesOnly = on; }
    // Asked by the readers between the packets they decode: when it says
    // so, the drawing under way gives up, and its picture is neither to be
    // shown nor kept. Nested renderers take it over.
    void setInterrupt(std::function<bool()> interrupt);
    bool interrupted() const { return m_interrupt && m_interrupt(); }
    void setTransparent(bool on) { m_transparent = on; }
    bool isTransparent() const { return m_transparent; }

    QImage renderFrame(qint64 frame);
    QImage compose(qint64 frame);
    void drawLayer(QPainter &painter, const Clip &clip, const QImage &picture, qint64 frame, bool applyBlend);
    QImage layerPicture(const Clip &clip, qint64 frame);
    Renderer *nestedRenderer(const Clip &clip, bool angleAware);

    // Clip pictures (clippicture.cpp).
    QImage clipPicture(const Clip &clip, qint64 frame);
    // frame: the frame being drawn, when known; a clip without a reader then
    // takes over one of its file that no clip reading at that frame holds and
    // that stands shortly before the clip's first picture (the clip two cuts
    // back on a track cut between two files), rather than seeking a new one.
    MediaReader *videoReader(const Clip &clip, qint64 frame = -1);
    QImage sourceFramePicture(const Clip &clip, MediaReader *reader, qint64 sourceFrame);

    // Lets go of what is kept for drawing clips again (their readers, recent
    // and title pictures, sound decoders) that read nothing from `behind`
    // frames before `frame` on, and of the pictures and readers of clips
    // that begin more than `ahead` frames after it: a long sequence played
    // or exported holds only the files read near the frame being drawn.
    void releaseClipsAway(qint64 frame, qint64 behind, qint64 ahead);
    // Lets go of all of it, its own and its nested renderers', once the
    // decodings ahead under way are done: for an owner that rests, whose
    // next drawing may be anywhere.
    void releaseAllClips();

    // For owners and checks: whether a clip has an open picture-reader entry.
    bool hasVideoEntry(int clipId) const { return m_video.contains(clipId); }
    int generation() const { return m_generation; }
    int depth() const { return m_depth; }

private:
    class ClipFrame;

    const PictureStages &stages() const { return m_context->pictureStages(); }
    // Whether frames are composed wide: an HDR film's.
    bool wide() const { return m_keepHdr && m_hdrTransfer != 0; }
    // A transparent layer of the output size in the form frames are composed in.
    QImage blankLayer() const;
    // A part of the frame a stage drew in 8 bits: named by its clip's media.
    void noteNarrowed(const Clip &clip) const;
    void noteNarrowed(const QString &part) const;
    // A stage that knows only 8 bits run over a wide picture: converted
    // to them and back, and named (a clip by its media, or a part by its
    // name); an 8-bit picture as it is.
    template <typename Part, typename Stage>
    void narrowFor(QImage &picture, const Part &part, Stage stage)
    {
        if (!isWidePicture(picture)) {
            stage(picture);
            return;
        }
        noteNarrowed(part);
        picture = narrowed(picture);
        stage(picture);
        picture = widened(picture);
    }
    // Lets go of what is kept for the clips `away` names (by id, and whether
    // for its pictures or its sound); readers decoding ahead stay.
    void releaseClipsIf(const std::function<bool(int32_t id, bool picture)> &away);
    // The file a clip's media is read from now: its proxy when proxies are
    // on and the proxy exists, else the media file; empty when refused.
    QString pathFor(const Media &media) const;
    double scaleFactor() const;
    QImage titlePicture(const Clip &clip, qint64 frame, double t, double scale);
    QImage nestedPicture(const Clip &clip, qint64 frame, double t);
    QImage mediaPicture(const Clip &clip, const Media &media, qint64 frame, double t);
    void pictureChain(const Clip &clip, bool generated, double t, double scale, QImage &picture);
    // The chain's stages, each as it knows pictures.
    void narrowChain(const Clip &clip, bool generated, double t, double scale, QImage &picture);
    // With a canvas, a kind that can is drawn straight over it (a null picture back).
    QImage transitionLayer(const Clip &clip, qint64 frame, QImage *canvas = nullptr);
    // The media picture a clip shows at a frame is read from its file at
    // this time; false when it is not a plain read of a video file.
    bool plainVideoTime(const Clip &clip, qint64 frame, int64_t *timeUs, int64_t *sourceFrame = nullptr) const;
    // Whether a clip beside this one, with a reader already, reads the same
    // picture of path at the frame (so this one shares it).
    bool readBesideAt(const Clip &clip, const QString &path, qint64 frame, int64_t timeUs) const;
    // now: the frame being prepared; a later frame is the clip's first.
    void prepareClip(const Clip &clip, qint64 frame, qint64 now);
    // Waits for the clip's decoding started ahead; its picture is kept.
    void settlePrepared(int32_t clipId);
    void settleAllPrepared();
    // Drops what is kept for drawing a clip again (its reader, recent and
    // title pictures); single-frame renders only.
    void releaseClip(int32_t clipId);
    // Paints layers[i] (with the one above it for a matte) over what is below.
    void paintLayer(QPainter &painter, const QList<Layer> &layers, qsizetype i, qint64 frame);
    // Reads a deferred layer's picture; null when it draws nothing.
    void readLayer(Layer &layer, qint64 frame);
    // Whether a plain picture of the media, as its record gives its size,
    // could cover the whole frame (and so hide the tracks below it).
    bool mayFillFrame(const Media &media) const;
    void keepPicture(int32_t clipId, const QString &path, int64_t timeUs, const QImage &picture);
    // The kept picture of path at timeUs in the output size, once what is
    // being decoded of it ahead is done; null when none is kept.
    const QImage *keptPicture(const QString &path, int64_t timeUs);
    // The frame after the last one at which the clip reads its file: its end,
    // or that of the next clip's transition, which reads it as the outgoing side.
    qint64 readingEnd(const Clip &clip) const;
    // The clip a transition of clip fades from at frame, which it reads past
    // its end; null when none.
    const Clip *outgoingAt(const Clip &clip, qint64 frame) const;
    // Whether there is a reader of path standing at most kHandOverUs (plus
    // slackUs) before timeUs whose clip reads nothing from frame `from` on;
    // with take, it is moved out of its entry into *take.
    bool idleReader(const QString &path, qint64 from, int64_t timeUs, int64_t slackUs = 0,
                    std::unique_ptr<MediaReader> *take = nullptr);
    // Key pictures ask nothing of where a reader stands: one open file
    // serves every clip that reads it. Moves a reader of path out of its
    // entry into *take, when there is one.
    void takeFileReader(const QString &path, std::unique_ptr<MediaReader> *take);
    // How far before its first picture a handed-over reader may stand.
    static constexpr int64_t kHandOverUs = 2000000;
    bool drawTransformed(QPainter &painter, const Clip &clip, const QImage &picture, const QRectF &source,
                         double frame, double opacity, bool applyBlend);
    // Whether drawLayer would draw a picture of the output size whole onto a
    // canvas of that size, in place, fully opaque and drawn normally: an
    // opaque picture is then the canvas byte for byte, a premultiplied one
    // what flattenOnto makes of it, so the picture itself can stand for it.
    bool drawsInPlace(const Clip &clip, const QImage &picture, qint64 frame) const;
    // The smallest rectangle outside which every pixel of a premultiplied
    // picture is zero (drawn over anything, such pixels change nothing);
    // kept by the picture's cache key. For stills, drawn unchanged on every
    // frame: a moving picture would be searched anew each time.
    QRect shownRect(const QImage &picture);

    std::shared_ptr<const EditorContext> m_context;
    Project m_project;
    ClipIndex m_clipIndex; // of m_project, rebuilt with it
    QHash<QString, std::shared_ptr<Nested>> m_nested;
    int m_depth = 0;
    int m_generation = 0;
    bool m_useProxies = false;
    QHash<int, std::shared_ptr<VideoEntry>> m_video;
    QHash<int, std::shared_ptr<AudioEntry>> m_audioEntries;
    QHash<int, TitleEntry> m_titles;
    QHash<qint64, QRect> m_shownRects;
    QHash<int, QList<FramePicture>> m_recentFrames;
    int m_keptSourcePictures = 0;      // per file
    QList<KeptPicture> m_keptPictures; // newest last
    struct Prepared
    {
        qint64 frame = 0; // the frame it is read for
        QString path;
        int64_t timeUs = 0;
        QSize size;
        std::future<QImage> picture;
    };
    QHash<int32_t, std::shared_ptr<Prepared>> m_prepared; // by clip, at most one each
    std::unique_ptr<QThreadPool> m_decoders;
    std::shared_ptr<SharedPictures> m_shared;
    bool m_transparent = false;
    bool m_singleFrame = false;
    QString m_mediaFolder;
    bool m_keepHdr = false;
    int m_hdrTransfer = 0;
    std::unique_ptr<SdrToHdr> m_sdrToHdr;
    std::shared_ptr<NarrowedParts> m_narrowed;
    int64_t m_readLaterUs = 0;
    std::optional<CameraPose> m_cameraOverride;
    bool m_keyFramesOnly = false;
    std::function<bool()> m_interrupt;

    // ---- Sound mix (renderersound.cpp, soundmix.h) ----
public:
    struct SoundState;
    struct PitchState;
    struct PluginRun;

    // count stereo frames (2 * count floats, 48 kHz) of the open sequence from
    // sample position start, every value within -1..1. Consecutive ranges keep
    // effect, pitch and ducking states running.
    void mixSound(int64_t start, float *out, int count);
    // The clip's own decoder (never a proxy); null when its sound cannot be read.
    AudioDecoder *audioDecoder(const Clip &clip);
    void applyAudioFx(std::shared_ptr<SoundState> &slot, const AudioFxSettings &settings, float *samples,
                      int count, int64_t position);
    void runPlugins(const QList<PluginSlot> &chain, const QString &owner, float *samples, int count);
    // The folders whose libraries plug-in slots may load; empty, the plug-in
    // standards' own and the context's plug-in folders.
    void setPluginFolders(const QStringList &folders) { m_pluginFolders = folders; }

private:
    // The clip's source sound at a source sample position.
    void clipSound(const Clip &clip, Renderer *nested, int64_t position, float *out, int count);
    // Fractional source sample position of output sample j of a re-timed clip.
    double sourceSampleAt(const Clip &clip, int64_t from, int64_t clipStart, int j) const;
    bool mixClip(const Clip &clip, int64_t start, int count, float *track);

    QHash<int, std::shared_ptr<SoundState>> m_clipSoundStates;
    QHash<int, std::shared_ptr<SoundState>> m_trackSoundStates;
    QHash<int, std::shared_ptr<SoundState>> m_busSoundStates;
    std::shared_ptr<SoundState> m_masterSoundState;
    QHash<int, std::shared_ptr<PitchState>> m_pitchStates;
    QHash<QString, std::shared_ptr<PluginRun>> m_pluginRuns;
    QStringList m_pluginFolders;
    std::vector<float> m_mixScratch;
    std::vector<float> m_sourceScratch;
    std::vector<std::vector<float>> m_trackBuffers;
    std::vector<std::vector<float>> m_busBuffers;
    std::vector<float> m_duckEnvelope;
    double m_duckLevel = 0;
    int64_t m_duckEnd = -1;
};

struct Renderer::Nested
{
    std::unique_ptr<Renderer> renderer;
    int generation = -1;
};

} // namespace editor
