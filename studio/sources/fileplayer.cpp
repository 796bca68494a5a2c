#include "studio/sources/fileplayer.h"

#include "studio/sources/mediadecoder.h"

#include <deque>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
// A player that falls this far behind its clock restarts the clock rather than racing.
constexpr qint64 kMaxLateMs = 500;

struct Item
{
    av::SharedFrame frame; // video when set
    std::vector<float> sound;
    qint64 pts = 0;
};

} // namespace

FilePlayer::FilePlayer(const QString &path, bool loop, Handlers handlers)
    : m_path(path)
    , m_handlers(std::move(handlers))
    , m_loop(loop)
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
        }
        m_rebase = true;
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
        m_position = 0;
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
        m_position = m_seekTo;
        ++m_commands;
    }
    m_cv.notify_all();
}

void FilePlayer::setLoop(bool loop)
{
    m_loop = loop;
    wake();
}

void FilePlayer::run()
{
    MediaDecoder decoder;
    QString error;
    if (!decoder.open(m_path, MediaDecoder::localFileOptions(), [this] { return m_stop.load(); }, &error)) {
        m_playing = false;
        if (m_handlers.onError && !m_stop)
            m_handlers.onError(error);
        return;
    }
    m_duration = decoder.durationMs();
    m_rate = decoder.nominalRate();
    m_hasVideo = decoder.hasVideo();
    m_ready = true;
    if (m_handlers.onReady)
        m_handlers.onReady(m_rate, m_hasVideo);

    std::deque<Item> queue;
    bool decodedAll = false;
    bool showNext = true; // hand out the next picture even while paused
    qint64 dropBefore = 0;
    qint64 mediaBase = 0;
    Clock::time_point wallBase = Clock::now();
    qint64 lastPts = 0;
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
            queue.push_back(std::move(it));
    };
    const auto onSound = [&](const float *s, int frames, qint64 pts) {
        if (pts >= 0 && pts + 1 < dropBefore)
            return;
        Item it;
        it.sound.assign(s, s + size_t(frames) * 2);
        it.pts = pts < 0 ? lastPts : pts;
        queue.push_back(std::move(it));
    };

    while (!m_stop) {
        quint64 commandsSeen;
        {
            std::unique_lock g(m_lock);
            if (m_seekTo >= 0) {
                const qint64 target = m_seekTo;
                m_seekTo = -1;
                decoder.seek(target);
                queue.clear();
                decodedAll = false;
                dropBefore = target;
                passFromStart = false;
                mediaBase = target;
                wallBase = Clock::now();
                showNext = decoder.hasVideo();
            }
            if (m_rebase) {
                m_rebase = false;
                mediaBase = m_position;
                wallBase = Clock::now();
            }
            if (!m_playing && !showNext) {
                m_cv.wait_for(g, std::chrono::milliseconds(50));
                continue;
            }
            commandsSeen = m_commands;
        }

        if (queue.empty()) {
            if (decodedAll) {
                std::lock_guard g(m_lock);
                showNext = false;
                const bool empty = passFromStart && !handedOut;
                if (m_loop && m_seekTo < 0 && !empty) {
                    decoder.seek(0);
                    decodedAll = false;
                    passFromStart = true;
                    handedOut = false;
                    dropBefore = 0;
                    mediaBase = 0;
                    wallBase = Clock::now();
                } else if (!m_loop || empty) {
                    m_playing = false;
                    m_atEnd = true;
                }
                continue;
            }
            if (decoder.step(onVideo, onSound) != MediaDecoder::Step::Ok)
                decodedAll = true;
            continue;
        }

        Item &item = queue.front();
        const bool isVideo = bool(item.frame);
        if (!m_playing) {
            // Paused after a seek: show the picture there, keep the sound back.
            if (!isVideo) {
                queue.pop_front();
                continue;
            }
        } else {
            const auto due = wallBase + std::chrono::milliseconds(item.pts - mediaBase);
            const auto now = Clock::now();
            if (now - due > std::chrono::milliseconds(kMaxLateMs)) {
                mediaBase = item.pts;
                wallBase = now;
            } else if (due > now) {
                std::unique_lock g(m_lock);
                m_cv.wait_until(g, due, [&] { return m_commands != commandsSeen || m_stop; });
                if (m_commands != commandsSeen)
                    continue; // a command came: look at it before handing this out
            }
        }
        {
            // A command that came meanwhile (stop, seek) wins over this item.
            std::lock_guard g(m_lock);
            if (m_commands != commandsSeen || m_stop)
                continue;
            if (isVideo || !m_hasVideo)
                m_position = item.pts;
        }
        Item out = std::move(queue.front());
        queue.pop_front();
        handedOut = true;
        if (out.frame) {
            showNext = false;
            if (m_handlers.onFrame)
                m_handlers.onFrame(out.frame, out.pts);
        } else if (m_handlers.onSound) {
            m_handlers.onSound(out.sound.data(), int(out.sound.size() / 2));
        }
    }
}
