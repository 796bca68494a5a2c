#pragma once

#include "editor/model/animation.h"
#include "editor/model/animationsound.h"
#include "editor/model/chunkedlist.h"
#include "editor/model/hdrmastering.h"
#include "editor/model/sharedvalue.h"
#include "editor/model/transition.h"

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QList>
#include <QMap>
#include <QPointF>
#include <QSet>
#include <QSize>
#include <QString>

#include <cstdint>

namespace editor {

// Length that stands for "unbounded" (a still lasts as long as its clip).
constexpr int64_t UnboundedFrames = 2305843009213693951LL; // 2^61 - 1

// Frame format limits kept by every reader, so that frame arithmetic never
// divides by zero or overflows 64 bits.
constexpr int kMinFrameSide = 16;
constexpr int kMaxFrameSide = 16384;
constexpr int kMinFps = 1;
constexpr int kMaxFps = 1000;

// One plug-in of a chain. `path` is only a reference kept for the plug-in
// host; nothing in the model loads code from it.
struct PluginSlot {
    QString path;
    QString cid;
    QString name;
    bool on = true;
    QByteArray state;
    QByteArray controllerState;
    QMap<uint32_t, double> params;

    bool operator==(const PluginSlot& o) const = default;
};

struct Bus {
    int32_t id = 0;
    QString name;
    double volume = 0; // dB, -60..12
    int32_t pan = 0;   // -100..100
    bool muted = false;
    AudioFxSettings fx;
    QString fxLook;
    QList<PluginSlot> plugins;

    bool operator==(const Bus& o) const = default;
};

struct Media {
    int32_t id = 0;
    QString path;
    bool hasVideo = false;
    bool hasAudio = false;
    bool still = false;
    int64_t durationUs = 0;
    QSize size; // invalid (-1 x -1) by default
    double fps = 0;
    QString generator;
    int32_t sequence = 0; // for generator "sequence"
    QString title;
    QString proxy;
    QString timecode;
    QString camera;
    QString reel;

    QString displayName() const;

    bool operator==(const Media& o) const = default;
};

struct Track {
    int32_t id = 0;
    int32_t kind = 0; // 0 video, 1 audio
    bool muted = false;
    bool locked = false;
    double volume = 0; // dB
    int32_t pan = 0;
    bool solo = false;
    int32_t bus = 0; // 0 = the master
    bool dialogue = false;
    int32_t duck = 0; // dB, 0..30
    AudioFxSettings fx;
    QString fxLook;
    QList<PluginSlot> plugins;
    bool sync = true;
    // Whether source edits (insert, overwrite) put their picture or sound here.
    bool patched = true;
    int32_t height = 0;
    int32_t group = 0;

    bool operator==(const Track& o) const = default;
};

struct Marker {
    int64_t frame = 0;
    QString name;

    bool operator==(const Marker& o) const = default;
};

struct Clip {
    int32_t id = 0;
    int32_t media = 0;
    int32_t track = 0;
    int32_t link = 0;
    int64_t start = 0;
    int64_t length = 0;
    int64_t in = 0;
    // Most clips keep the default look, and many share one (a whole track's
    // place of a picture): the record is shared until a clip changes it.
    SharedValue<Animation> fx;
    int32_t parent = 0;
    int32_t interp = 0;
    double speed = 1.0;
    QList<QPointF> ramp; // (t, speed), sorted by t
    Transition transition;
    QList<Marker> markers; // source frames, ascending
    int32_t angle = 0;
    int32_t label = 0;
    bool reverse = false;
    bool enabled = true;

    // Timing: which source frame a sequence frame shows.
    double sourceFrameAt(double frame) const;
    int64_t sourceLength() const;
    double speedAt(double t) const;
    double rampIntegral(double t) const;
    bool isRetimed() const;
    // The inverse of sourceFrameAt: the sequence frame showing that source
    // frame, rounded to the nearest frame and not clamped into the clip.
    int64_t sequenceFrameAt(double sourceFrame) const;
    int64_t sequenceFrameOf(double sourceFrame) const { return sequenceFrameAt(sourceFrame); }
    int64_t frameOfSource(double sourceFrame) const { return sequenceFrameAt(sourceFrame); }

    bool operator==(const Clip& o) const = default;
};

// The clips of a sequence: copies share the unchanged chunks, so an edit of
// one clip copies only a few hundred of them, wherever it is.
using ClipList = ChunkedList<Clip>;

struct SubtitleStyle {
    QString font = QStringLiteral("Segoe UI");
    int32_t size = 55;
    QColor color {255, 255, 255};
    bool outline = true;
    bool box = false;
    QColor boxColor {0, 0, 0, 170};
    int32_t position = 0;
    int32_t margin = 80;
    int32_t align = 0;
    bool teletext = false;
    int32_t appear = 0;
    int32_t appearMs = 400;

    bool operator==(const SubtitleStyle& o) const = default;
};

struct SubtitleCue {
    int64_t start = 0;
    int64_t end = 0;
    QString text;
    int32_t position = -1; // -1 = the track's
    int32_t place = -1;    // 0..1000: its first row's height down the picture as its file put it; -1 by position

    bool operator==(const SubtitleCue& o) const = default;
};

struct SubtitleTrack {
    int32_t id = 0;
    QString name;
    QString language = QStringLiteral("hy");
    bool burnIn = false;
    SubtitleStyle style;
    QList<SubtitleCue> cues;

    // Stable sort by start frame.
    void sortCues();

    bool operator==(const SubtitleTrack& o) const = default;
};

struct RundownItem {
    QString slug;
    QString kind;
    int64_t planned = 0;
    QString notes;
    int32_t sequence = 0;

    bool operator==(const RundownItem& o) const = default;
};

struct Rundown {
    QString title;
    QString onAir;
    int64_t target = 0;
    QList<RundownItem> items;

    bool operator==(const Rundown& o) const = default;
};

// What a sequence owns. The project keeps the open sequence's body as its
// base, each stored sequence keeps its own; opening one swaps the two bodies.
struct SequenceBody {
    bool multicam = false;
    QList<Track> tracks;
    ClipList clips;
    QList<Marker> markers;
    QList<Bus> buses;
    Bus master;
    int64_t markIn = -1;
    int64_t markOut = -1;
    QList<SubtitleTrack> subtitles;

    // Clips by track, then start. Stable, so that writing what was read gives
    // the same bytes.
    void sortClips();
    bool clipsInOrder() const;

    bool operator==(const SequenceBody& o) const = default;
};

// A stored (not open) sequence.
struct Sequence : SequenceBody {
    int32_t id = 0;
    QString name;

    bool operator==(const Sequence& o) const = default;
};

struct SequenceInfo {
    int32_t id = 0;
    QString name;
    bool multicam = false;

    bool operator==(const SequenceInfo& o) const = default;
};

// The frame rates and sizes the inspector offers.
const QList<int>& offeredFrameRates();
const QList<QSize>& offeredFrameSizes();

// Magic at the start of an effect pack file.
inline constexpr char EffectPackMagic[] = "JVPXF";

// JSON-schema objects of a number and of a string, for tool lists.
const QJsonObject& numberSchema();
const QJsonObject& stringSchema();

// Seconds of a timecode text ("hh:mm:ss:ff", ";" for drop frame); -1 when not one.
double timecodeSeconds(const QString& text, double fps);

// The editor's whole document as a plain value. Edits change it in place and
// report nothing; the caller takes the undo snapshot around each call.
class Project : public SequenceBody {
public:
    Project();

    // Project-wide.
    QSize size {1920, 1080};
    int32_t fps = 25;
    bool broadcastSafe = false;
    HdrMastering mastering;
    QList<Media> media;
    // Project-wide id counter.
    int32_t nextId = 1;
    // The open sequence: its id and name here, its body is the base.
    int32_t sequenceId = 0;
    QString sequenceName;
    // Project-wide.
    QList<Sequence> sequences;
    Rundown rundown;
    // Transient, filled and emptied by a running edit; never saved or compared.
    QSet<int32_t> rippleTracks;

    SequenceBody& openBody() { return *this; }
    const SequenceBody& openBody() const { return *this; }

    // Gives out the next id. The counter stops at the top of its range rather
    // than wrapping (only a damaged file can bring it there).
    int32_t takeId() { return nextId < INT32_MAX ? nextId++ : nextId; }

    // Additions.
    int32_t addMedia(Media m);
    int32_t addTrack(int32_t kind);
    void addMarker(int64_t frame, const QString& name);
    int32_t addSubtitleTrack(const QString& name, const QString& language);
    bool addClipMarker(int32_t clipId, int64_t frame, const QString& name);

    // Lookups: the first record with the id, or null. Changing forms detach first.
    // (`sequenceName` and `media` are members, so their lookups carry a suffix.)
    Clip* clip(int32_t id);
    const Clip* clip(int32_t id) const;
    // Every clip whose id is one of ids, in list order.
    QList<const Clip *> clipsWithIds(const QSet<int32_t> &ids) const;
    Track* track(int32_t id);
    const Track* track(int32_t id) const;
    Bus* bus(int32_t id);
    const Bus* bus(int32_t id) const;
    SubtitleTrack* subtitleTrack(int32_t id);
    const Media* mediaById(int32_t id) const;

    // Queries.
    const Clip* clipAt(int32_t trackId, int64_t frame) const;
    int64_t endFrame() const;
    QList<const Clip*> clipsOnTrack(int32_t trackId) const;
    QList<int32_t> trackIds(int32_t kind) const;
    QString trackLabel(int32_t trackId) const;
    int64_t sequenceLength(int32_t sequenceId) const;
    int64_t mediaFrames(const Media& m) const;
    int32_t freeTrack(int32_t kind, int64_t from, int64_t to) const;
    bool sameCut(const Project& other) const;

    // Sequences and nesting.
    Sequence sequenceRecord() const;
    QList<SequenceInfo> sequenceList() const;
    QString sequenceNameOf(int32_t id) const;
    int32_t sequenceMedia(int32_t sequenceId);
    int32_t addSequence(const QString& name, bool multicam);
    bool openSequence(int32_t id);
    int32_t duplicateSequence(int32_t id, const QString& name);
    bool renameSequence(int32_t id, const QString& name);
    bool removeSequence(int32_t id);
    bool removeTrack(int32_t trackId, bool force);
    bool nests(int32_t a, int32_t b) const;
    int32_t angleCount(int32_t mediaId) const;

    // Document form (.jorvedit). Never fails; equal projects give equal bytes.
    QByteArray writeDocument() const;

    // Edit machinery shared by every edit.
    QSet<int32_t> withLinked(const QSet<int32_t>& ids) const;
    void setRippleTracks(const QSet<int32_t>& ids);
    void rippleShift(int64_t frame, int64_t delta);
    int64_t rippleRoom(int64_t frame) const;
    void insertSpace(int64_t frame, int64_t length);
    void splitClipAtIndex(qsizetype index, int64_t frame, int32_t secondId,
                          QHash<int32_t, int32_t>& linkMap, int32_t& counter);
    void clearTrackRange(int32_t trackId, int64_t from, int64_t to,
                         const QSet<int32_t>& keep = {});

    // Placement, removal and moves.
    QList<int32_t> placeMedia(int32_t mediaId, int64_t sourceIn, int64_t length, int64_t start,
                              int32_t videoTrack, int32_t audioTrack, bool insert);
    void removeClips(const QSet<int32_t>& ids, bool ripple);
    void removeClipsOfMedia(int32_t mediaId);
    void moveClips(const QSet<int32_t>& ids, int64_t delta, int32_t anchor, int32_t trackDelta);
    QList<int32_t> duplicateClips(const QSet<int32_t>& ids);
    void setClipsEnabled(const QSet<int32_t>& ids, bool enabled);
    void linkClips(const QSet<int32_t>& ids);
    void unlinkClips(const QSet<int32_t>& ids);
    QSet<int32_t> selectForward(int64_t frame, int32_t trackId) const;
    int closeGaps();
    void removeRange(int64_t from, int64_t to);
    void removeMarkersNear(int64_t frame, int64_t distance);

    // Trims, splits and joins.
    int64_t startRoom(const Clip& c) const;
    int64_t endRoom(const Clip& c) const;
    void trimStart(int32_t clipId, int64_t delta, bool withLinked);
    void trimEnd(int32_t clipId, int64_t delta, bool withLinked);
    void trimEdge(int32_t clipId, bool endEdge, int64_t delta);
    void rippleTrimStart(int32_t clipId, int64_t delta, bool withLinked);
    void rippleTrimEnd(int32_t clipId, int64_t delta, bool withLinked);
    bool rollEdit(int32_t clipId, int64_t delta);
    bool extendEdit(int32_t clipId, int64_t frame);
    // The cut a Q (previous) or W trim at the playhead goes to, and in clipId
    // a clip whose edge it is; -1 when the trim does nothing.
    int64_t playheadCut(int64_t playhead, bool previous, int32_t* clipId = nullptr) const;
    int64_t trimToPlayhead(int64_t playhead, bool previous);
    bool splitClip(int32_t clipId, int64_t frame);
    int splitClipAt(int32_t clipId, const QList<int64_t>& offsets);
    int cutAll(int64_t frame);
    bool joinClips(int32_t clipId);

    // Retiming.
    void setClipSpeed(const QSet<int32_t>& ids, double speed, bool reverse, bool ripple);
    void setClipRamp(int32_t clipId, const QList<QPointF>& ramp, bool ripple);
    void rateStretch(int32_t clipId, int64_t length, bool withLinked);
    QList<int32_t> insertFreezeFrame(int32_t clipId, int64_t frame, int32_t stillMedia,
                                     int64_t length);

    // Slips, slides, split edits and replace.
    void slipClip(int32_t clipId, int64_t delta);
    bool slideClip(int32_t clipId, int64_t delta);
    int64_t makeSplitEdit(const QSet<int32_t>& ids, int64_t frame, bool jCut);
    bool replaceEdit(int32_t clipId, int32_t mediaId, int64_t sourceIn);

    // Multicam.
    int32_t makeMulticam(const QList<int32_t>& clipIds, const QList<int64_t>& syncPositions,
                         const QString& name, const QList<int32_t>& cameraLabels);
    bool switchAngle(int32_t clipId, int64_t frame, int32_t angle);
    bool alignByTimecode(const QList<int32_t>& clipIds, QList<int64_t>& positions,
                         int& unplaced) const;

    // Compound clips.
    int32_t nestClips(const QSet<int32_t>& ids, const QString& name);
    QList<int32_t> breakApart(int32_t clipId, QString* refusal = nullptr);

    // True when the project holds together: ids unique and below the counter,
    // clip lengths positive, no two clips of a track sharing a frame, every
    // reference resolving. Otherwise false with the first fault in `why`.
    bool checkConsistency(QString* why = nullptr) const;

    // Everything but `rippleTracks`.
    bool operator==(const Project& o) const;
    bool operator!=(const Project& o) const { return !(*this == o); }
};

// A copy of the project with that sequence open; with angle >= 0 only that
// video track stays unmuted.
Project projectForSequence(const Project& project, int32_t sequenceId, int angle);

} // namespace editor
