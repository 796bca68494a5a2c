#include "studio/sources/fileplayer.h"

#include "studio/audio/audiocapture.h"
#include "studio/sources/mediadecoder.h"
#include "studio/sources/pipeinput.h"

#include <QCoreApplication>

#include <deque>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
// A player that falls this far behind its clock restarts the clock rather than racing.
constexpr qint64 kMaxLateMs = 500;
// The mixer plays a fed source's sound this long after it is queued, so sound
// is handed over this much before its time.
constexpr qint64 kSoundLeadMs = qint64(AudioCapture::kFedLeadFrames) * 1000 / AudioCapture::kRate;
// How far one stream is read ahead while waiting for the other.
constexpr size_t kMaxPicturesAhead = 8;
constexpr qint64 kMaxSoundAheadMs = 2000;

qint64 steadyMs(Clock::time_point t = Clock::now())
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}

struct Item
{
    av::SharedFrame frame; // video when set
    std::vector<float> sound;
    std::vector<float> lanes; // the same frames' surround lanes, empty without
    qint64 pts = 0;

    qint64 endMs() const { return pts + qint64(sound.size() / 2) * 1000 / AudioCapture::kRate; }
};

} // namespace

FilePlayer::FilePlayer(const QString &path, bool loop, Handlers handlers)
    : m_path(path)
    , m_handlers(std::move(handlers))
    , m_loop(loop)
    , m_aliveAt(steadyMs())
{
    m_thread = std::thread([this] { run(); });
}

FilePlayer::~FilePlayer()
{
    m_stop = true;
    wake();
    if (m_thread.joinable())
        m_thread.join();
}

void FilePlayer::wake()
{
    {
        std::lock_guard g(m_lock);
        ++m_commands;
    }
    m_cv.notify_all();
}

void FilePlayer::play()
{
    {
        std::lock_guard g(m_lock);
        if (m_atEnd) {
            m_seekTo = 0;
            m_atEnd = false;
            m_ended = false;
        }
        m_rebase = true;
        m_aliveAt = steadyMs();
        m_playing = true;
        ++m_commands;
    }
    m_cv.notify_all();
}

void FilePlayer::pause()
{
    m_playing = false;
    wake();
}

void FilePlayer::stop()
{
    {
        std::lock_guard g(m_lock);
        m_playing = false;
        m_seekTo = 0;
        m_atEnd = false;
        m_ended = false;
        m_position = 0;
        m_aliveAt = steadyMs();
        ++m_commands;
    }
    m_cv.notify_all();
}

void FilePlayer::seek(qint64 ms)
{
    {
        std::lock_guard g(m_lock);
        m_seekTo = qMax<qint64>(0, ms);
        m_atEnd = false;
        m_ended = false;
        m_position = m_seekTo;
        m_aliveAt = steadyMs();
        ++m_commands;
    }
    m_cv.notify_all();
}

void FilePlayer::setLoop(bool loop)
{
    m_loop = loop;
    wake();
}

VideoEnd FilePlayer::end() const
{
    if (m_failed)
        return VideoEnd::Failed;
    if (m_ended) {
        const qint64 length = m_duration;
        return length > 0 && m_endedAt < length - kVideoCutMarginMs ? VideoEnd::Cut : VideoEnd::Whole;
    }
    if (m_playing && steadyMs() - m_aliveAt >= kVideoDeadAirMs)
        return VideoEnd::Stalled;
    return VideoEnd::None;
}

void FilePlayer::run()
{
    const auto stopped = [this] { return m_stop.load(); };
    std::unique_ptr<PipeInput> pipe; // outlives the decoder that reads through it
    MediaDecoder decoder;
    decoder.setWeaveFields(true);
    QString error;
    bool opened = false;
    if (PipeInput::isPipe(m_path)) {
        pipe = std::make_unique<PipeInput>(m_path, stopped);
        if (pipe->io()) {
            decoder.setCustomInput(pipe->io());
            opened = decoder.open(m_path, MediaDecoder::localFileOptions(), stopped, &error);
        } else {
            error = QCoreApplication::translate("FilePlayer", "the pipe cannot be opened");
        }
    } else {
        opened = decoder.open(m_path, MediaDecoder::localFileOptions(), stopped, &error);
    }
    if (!opened) {
        m_playing = false;
        m_failed = true;
        if (m_handlers.onError && !m_stop)
            m_handlers.onError(error);
        return;
    }
    m_duration = decoder.durationMs();
    m_rate = decoder.nominalRate();
    m_hasVideo = decoder.hasVideo();
    m_aliveAt = steadyMs();
    m_ready = true;
    if (m_handlers.onReady)
        m_handlers.onReady(m_rate, m_hasVideo);

    std::deque<Item> pictures, sounds;
    // Sound handed over early whose time has not passed: on pause it is taken
    // back, since the receiver drops it.
    std::deque<Item> handedSound;
    bool decodedAll = false;
    bool showNext = true; // hand out the next picture even while paused
    bool wasPlaying = true;
    qint64 dropBefore = 0;
    qint64 mediaBase = 0;
    Clock::time_point wallBase = Clock::now();
    qint64 lastPts = 0;
    qint64 passEnd = 0; // the end of what this pass handed out, in the file's time
    // A file read from its start to its end without a single frame to show
    // would otherwise loop round as fast as it can be read, for ever.
    bool passFromStart = true;
    bool handedOut = false;

    const auto onVideo = [&](const AVFrame *f, qint64 pts) {
        if (pts < 0)
            pts = lastPts;
        lastPts = pts;
        if (pts + 1 < dropBefore)
            return;
        Item it;
        it.frame = av::shareFrame(f);
        it.pts = pts;
        if (it.frame)
            pictures.push_back(std::move(it));
    };
    const auto onSound = [&](const float *s, int frames, qint64 pts) {
        if (pts >= 0 && pts + 1 < dropBefore)
            return;
        Item it;
        it.sound.assign(s, s + size_t(frames) * 2);
        if (const float *lanes = decoder.soundLanes())
            it.lanes.assign(lanes, lanes + size_t(frames) * kSurroundLanes);
        it.pts = pts < 0 ? lastPts : pts;
        sounds.push_back(std::move(it));
    };
    const auto mediaAt = [&](Clock::time_point t) {
        return mediaBase + std::chrono::duration_cast<std::chrono::milliseconds>(t - wallBase).count();
    };
    const auto dueOf = [&](const Item &it, bool sound) {
        return wallBase + std::chrono::milliseconds(it.pts - mediaBase - (sound ? kSoundLeadMs : 0));
    };

    while (!m_stop) {
        quint64 commandsSeen;
        bool dropSound = false;
        // Sought outside the lock: a seek may read on and seek again, and
        // the commands of the interface's thread must not wait for it.
        qint64 seekTo = -1;
        {
            std::unique_lock g(m_lock);
            if (wasPlaying && !m_playing) {
                // Paused or stopped: what was handed over past now is dropped
                // downstream, so it goes back to be handed over again.
                dropSound = true;
                if (m_seekTo < 0) {
                    const qint64 cut = mediaAt(Clock::now());
                    while (!handedSound.empty() && handedSound.back().endMs() > cut) {
                        Item back = std::move(handedSound.back());
                        handedSound.pop_back();
                        if (back.pts < cut) {
                            const size_t gone = size_t(cut - back.pts) * AudioCapture::kRate / 1000;
                            back.sound.erase(back.sound.begin(),
                                             back.sound.begin() + ptrdiff_t(std::min(gone * 2, back.sound.size())));
                            if (!back.lanes.empty())
                                back.lanes.erase(back.lanes.begin(),
                                                 back.lanes.begin()
                                                     + ptrdiff_t(std::min(gone * kSurroundLanes, back.lanes.size())));
                            back.pts = cut;
                        }
                        sounds.push_front(std::move(back));
                    }
                    if (!m_hasVideo)
                        m_position = qMax<qint64>(0, cut);
                }
                handedSound.clear();
            }
            wasPlaying = m_playing;
            if (m_seekTo >= 0) {
                const qint64 target = m_seekTo;
                m_seekTo = -1;
                seekTo = target;
                pictures.clear();
                sounds.clear();
                handedSound.clear();
                dropSound = true;
                decodedAll = false;
                dropBefore = target;
                passFromStart = false;
                passEnd = target;
                mediaBase = target;
                wallBase = Clock::now();
                showNext = decoder.hasVideo();
            }
            if (m_rebase) {
                m_rebase = false;
                mediaBase = m_position;
                wallBase = Clock::now();
            }
            if (!dropSound && !m_playing && !showNext) {
                m_cv.wait_for(g, std::chrono::milliseconds(50));
                continue;
            }
            commandsSeen = m_commands;
        }
        if (seekTo >= 0)
            decoder.seek(seekTo);
        if (dropSound) {
            if (m_handlers.onSoundDropped)
                m_handlers.onSoundDropped();
            continue;
        }

        // Read on until the next picture and the next sound are at hand.
        const qint64 soundSpan = sounds.empty() ? 0 : sounds.back().endMs() - sounds.front().pts;
        const bool wantPicture = decoder.hasVideo() && pictures.empty() && soundSpan < kMaxSoundAheadMs;
        const bool wantSound = m_playing && decoder.hasSound() && sounds.empty() && pictures.size() < kMaxPicturesAhead;
        if (!decodedAll && (wantPicture || wantSound)) {
            if (decoder.step(onVideo, onSound) != MediaDecoder::Step::Ok)
                decodedAll = true;
            continue;
        }

        if (pictures.empty() && sounds.empty()) {
            if (decodedAll) {
                std::unique_lock g(m_lock);
                showNext = false;
                const bool empty = passFromStart && !handedOut;
                if (m_loop && m_seekTo < 0 && !empty) {
                    // The next pass starts where this one's sound ends.
                    const auto endAt = wallBase + std::chrono::milliseconds(passEnd - mediaBase);
                    decodedAll = false;
                    passFromStart = true;
                    handedOut = false;
                    handedSound.clear();
                    dropBefore = 0;
                    passEnd = 0;
                    mediaBase = 0;
                    wallBase = std::max(Clock::now(), endAt);
                    g.unlock();
                    decoder.seek(0);
                } else if (!m_loop || empty) {
                    m_playing = false;
                    wasPlaying = false; // the sound plays out
                    m_atEnd = true;
                    // A picture lasts its frame: the last one's time is not the end.
                    m_endedAt = passEnd + (m_hasVideo && m_rate > 0 ? qint64(1000 / m_rate) : 0);
                    m_ended = true;
                }
            }
            continue;
        }

        bool isSound = false;
        if (!m_playing) {
            // Paused after a seek: show the picture there, keep the sound for later.
            if (pictures.empty()) {
                showNext = false;
                continue;
            }
        } else {
            isSound =
                pictures.empty() || (!sounds.empty() && dueOf(sounds.front(), true) < dueOf(pictures.front(), false));
            const Item &item = isSound ? sounds.front() : pictures.front();
            const auto due = dueOf(item, isSound);
            const auto now = Clock::now();
            if (now - due > std::chrono::milliseconds(kMaxLateMs)) {
                mediaBase = item.pts - (isSound ? kSoundLeadMs : 0);
                wallBase = now;
            } else if (due > now) {
                // Waiting for an item's time is not dead air: it is due then.
                m_aliveAt = steadyMs(due);
                std::unique_lock g(m_lock);
                m_cv.wait_until(g, due, [&] { return m_commands != commandsSeen || m_stop; });
                if (m_commands != commandsSeen)
                    continue; // a command came: look at it before handing this out
            }
        }
        std::deque<Item> &from = isSound ? sounds : pictures;
        {
            // A command that came meanwhile (stop, seek) wins over this item.
            std::lock_guard g(m_lock);
            if (m_commands != commandsSeen || m_stop)
                continue;
            if (!isSound)
                m_position = from.front().pts;
            else if (!m_hasVideo)
                m_position = qMax<qint64>(0, from.front().pts - kSoundLeadMs);
        }
        Item out = std::move(from.front());
        from.pop_front();
        handedOut = true;
        m_aliveAt = steadyMs();
        if (!isSound) {
            showNext = false;
            passEnd = std::max(passEnd, out.pts);
            if (m_handlers.onFrame)
                m_handlers.onFrame(out.frame, out.pts);
            continue;
        }
        passEnd = std::max(passEnd, out.endMs());
        if (m_handlers.onSound)
            m_handlers.onSound(out.sound.data(), int(out.sound.size() / 2), out.lanes.empty() ? nullptr : out.lanes.data());
        const qint64 heard = mediaAt(Clock::now());
        while (!handedSound.empty() && handedSound.front().endMs() <= heard)
            handedSound.pop_front();
        handedSound.push_back(std::move(out));
    }
}
