#pragma once

#include <QImage>
#include <QList>
#include <QObject>
#include <QSet>
#include <QSize>
#include <QString>

#include "common/avholders.h"
#include "common/redaction.h"
#include "studio/engine/picturelosswatch.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

struct AVCodecContext;
struct AVDictionary;
class AudioCapture;
class DestinationSender;
class StudioContext;

// Milliseconds of the steady clock shared by the engine and the encoders.
qint64 monotonicMs();

// Where an encoder run takes its sound from: the studio's sound engine in the
// programme, a synthetic tone in tests. Every member may be empty (silence).
struct MixSource
{
    std::function<int()> open;                                  // reader key, never negative
    std::function<void(int key, float *out, int frames)> read;  // interleaved stereo, 48 kHz
    std::function<void(int key, float *out, int frames)> readSurround; // frames x surround channels
    std::function<void(int key)> close;
    std::function<void(int key, const QSet<QString> &, bool withMicrophones)> setChannels;
    std::function<void(int key, const QSet<QString> &, bool withMicrophones)> updateChannels;
    std::function<int()> surroundChannels;                      // 6, 8, or 0 when off
};

// The programme mix of the studio's sound engine (audiomixsource.cpp).
MixSource mixSourceFor(AudioCapture *audio);

struct EncoderSettings
{
    struct Destination
    {
        QString name;
        QString url;
        QString key;
    };

    QList<Destination> destinations;
    QSize size{1920, 1080};
    int fps = 30;
    int videoKbps = 6000;
    int audioKbps = 160;
    int audioChannels = 2;
    bool adaptive = false;
    QString encoder = QStringLiteral("auto");
    qint64 startMs = 0;
    QString timecode;
    QString title; // the recording's title tag: the scene or show it holds
    bool ownSound = false;
    QList<QString> soundSources;
    bool withMicrophones = false;
};

// Output address of a destination (server and key), and the muxer it needs.
QString destinationAddress(const EncoderSettings::Destination &destination);
QString muxerForAddress(const QString &address);
// The adaptive video bit rate: lowers by a quarter (to at most two fifths of
// the ceiling) when a network destination falls behind, and rises by a tenth
// after eight calm checks in a row.
struct AdaptiveRate
{
    int ceiling = 0;
    int current = 0;
    qint64 nextCheckMs = 0;
    int calmChecks = 0;
    // Checks at most once a second; false when it was not yet time.
    bool check(qint64 now, int backlog, int fps);
};

// Adds the family options of an FFmpeg video encoder.
void encoderOptions(const QString &encoderName, bool fastPreset, AVDictionary **options);
QString avErrorText(int error);

// Encodes pushed programme pictures and the programme sound to H.264/HEVC and
// AAC on a thread of its own, and feeds the packets to every destination of
// the run (a PacketSink each; it knows nothing of their muxers or networks).
class StreamEncoder : public QObject
{
    Q_OBJECT
public:
    enum State { Idle, Connecting, Live, Stopping, Failed };
    Q_ENUM(State)

    struct Stats
    {
        qint64 frames = 0;
        qint64 dropped = 0;
        qint64 bytes = 0;
        int kbps = 0;
        qint64 refused = 0; // pictures of the wrong size
        qint64 pictures = 0; // encoded pictures handed to the destinations
        qint64 repeated = 0; // the last picture encoded again for a lost one
    };
    struct QueuedFrame
    {
        QImage picture;
        qint64 ms = 0;
        av::SharedFrame decoded; // what the picture was converted from, when known
    };

    // A picture queue this long drops the newest picture.
    static constexpr int kQueueLimit = 6;
    // Lost frame times up to this long are filled with the last picture;
    // a longer silence of the engine (pictures refused for their size) stays a hole.
    static constexpr int kRepeatLimitSeconds = 10;
    // Pictures closer than this share of a frame time to the last one are
    // not due (a jitter of a few ms still gives each frame its picture).
    static constexpr double kSameFrameShare = 0.75;
    // A picture whose frame is taken takes the next one from this far past it
    // (in frames); nearer, it is left out.
    static constexpr double kNextFrameFrom = 0.25;
    // Longest wait for a run to end in stop() before it is logged as stuck.
    static constexpr int kStopLimitMs = 8000;

    explicit StreamEncoder(AudioCapture *audio, QObject *parent = nullptr);
    explicit StreamEncoder(MixSource sound, QObject *parent = nullptr);
    ~StreamEncoder() override;

    // The owner's services (the timecode of recordings); set before start().
    void setContext(std::shared_ptr<const StudioContext> context);
    void start(const EncoderSettings &settings);
    // The title its files are to carry, in place of the settings': those not
    // yet begun (a file begins with its first picture) take it.
    void retitle(const QString &title);
    void stop();
    // decoded, when given, is the frame the picture was converted from
    // unchanged: the encoder may take it instead of converting the picture.
    void pushFrame(const QImage &picture, qint64 ms, int drawRate, av::SharedFrame decoded = {});
    // A picture due at ms that never came (its drawing was still busy with
    // the one before): counted and told as lost, like one the queue refused.
    void missPicture(qint64 ms, int drawRate);
    int addDestination(const EncoderSettings::Destination &destination);
    void dropDestination(int index);
    void setSoundSources(const QList<QString> &sources, bool withMicrophones);
    QString encoderName() const;
    Stats stats() const;
    // Why a destination of the last run ended, also when it ended at the
    // stop (a file whose end could not be written); empty when none failed.
    QString firstError() const;
    State state() const { return State(m_state.load()); }
    // Times a destination's queue overflowed and was emptied in this run.
    int destinationOverflows(int index);
    // What the run is called where its lost pictures are told.
    QString outputName() const;
    // Test seam: runs on the encoding thread before each picture is encoded;
    // a test holds it to make the encoder fall behind. Set before start().
    void setBeforeEncode(std::function<void()> hook);

signals:
    void stateChanged(StreamEncoder::State state, const QString &detail);
    void destinationChanged(int index, StreamEncoder::State state, const QString &detail);

private:
    struct Codecs;

    void encodeLoop();
    void endRun(bool good, const QString &message);
    void applySoundSources();
    void closeSound();

    bool setupVideo(QString *why);
    bool setupAudio(QString *why);
    // Gives the picture its frame time (pts) and encodes it, after the last
    // picture again for each frame time lost since; pts -1: left out, its
    // frame time already had its picture.
    bool encodeVideo(const QueuedFrame &frame, qint64 &pts, QString *why);
    bool sendPicture(const QueuedFrame &frame, qint64 pts, QString *why);
    bool encodeAudio(qint64 pts, QString *why);
    bool flush(AVCodecContext *codec, QString *why);
    void freeCodecs();

    // Makes and starts the sender of a destination (senders mutex held).
    void startSender(int index, const EncoderSettings::Destination &destination);
    void adaptBitrate();
    // Whether a picture at ms is one the run takes at its own rate (m_stateMutex held).
    bool pictureDue(qint64 ms, int drawRate);

    MixSource m_sound;
    EncoderSettings m_settings;
    QSize m_codedSize; // m_settings.size rounded down to even sides
    std::thread m_thread;

    std::mutex m_sendersMutex;
    QString m_lateTitle; // retitle's, for senders started after it
    std::vector<std::unique_ptr<DestinationSender>> m_senders;
    bool m_acceptingSenders = false;

    mutable std::mutex m_stateMutex;
    std::condition_variable m_wake;
    int m_expectedSenders = 0;
    std::deque<QueuedFrame> m_frames;
    QString m_encoderInUse;
    int m_connectedCount = 0;
    int m_finishedCount = 0;
    QString m_firstError;
    bool m_runEnded = true;
    std::condition_variable m_runEndedWake;

    std::atomic<int> m_state{Idle};
    std::atomic<bool> m_stopRequested{false};
    std::atomic<qint64> m_stopTime{0};
    std::atomic<qint64> m_framesEncoded{0};
    std::atomic<qint64> m_framesDropped{0};
    std::atomic<qint64> m_framesRepeated{0};
    std::atomic<qint64> m_framesRefused{0};
    std::atomic<qint64> m_picturesOut{0};
    std::atomic<qint64> m_bytesOut{0};
    std::atomic<int> m_currentKbps{0};
    std::atomic<bool> m_refusalLogged{false};
    AdaptiveRate m_rate;
    PictureLossWatch m_losses;
    QString m_outputName;
    std::function<void()> m_beforeEncode;

    std::unique_ptr<Codecs> m_codecs; // the FFmpeg objects of a run
    std::shared_ptr<const StudioContext> m_context;

    double m_nextDueMs = 0;
    qint64 m_lastDueMs = -1; // the last picture taken (or missed) at its frame time
    std::atomic<int> m_mixKey{-1};
    std::mutex m_soundMutex;
    int m_channelsInUse = 2;
    qint64 m_baseMs = 0;
    qint64 m_lastPts = -1;
    qint64 m_firstMs = 0; // the run's first picture, and its frame
    qint64 m_firstPts = 0;
    std::optional<QueuedFrame> m_previous; // the last picture encoded, which stands in for lost ones
    qint64 m_samplesRead = 0;
    qint64 m_samplesEncoded = 0;
    std::vector<float> m_soundBuffer;
};

Q_DECLARE_METATYPE(StreamEncoder::State)
