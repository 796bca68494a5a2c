#pragma once

#include "common/avholders.h"
#include "studio/model/videoend.h"
#include "studio/sources/sourcesound.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// Plays one video or sound file on its own thread at the file's own pace:
// play, pause, stop (pause at 0), seek, loop or play once. It starts playing
// as soon as it is made. Frames and sound are handed out on its thread:
// frames at their time, sound the mixer's lead (AudioCapture::kFedLeadFrames)
// before its time, since the mixer plays it that much after it is queued.
class FilePlayer
{
public:
    struct Handlers
    {
        std::function<void(const av::SharedFrame &frame, qint64 positionMs)> onFrame;
        SourceSoundHandler onSound;
        // Sound handed over early is not to be played (pause, stop, seek):
        // the receiver drops what it still holds. Called before any later onSound.
        std::function<void()> onSoundDropped;
        std::function<void(const QString &message)> onError;
        // The file is open (called once, before the first frame).
        std::function<void(double nominalRate, bool hasVideo)> onReady;
    };

    FilePlayer(const QString &path, bool loop, Handlers handlers);
    ~FilePlayer(); // stops the thread; no handler runs after it returns
    FilePlayer(const FilePlayer &) = delete;
    FilePlayer &operator=(const FilePlayer &) = delete;

    void play();
    void pause();
    void stop();
    void seek(qint64 ms);
    void setLoop(bool loop);

    bool isPlaying() const { return m_playing; }
    bool isReady() const { return m_ready; }
    bool hasVideo() const { return m_hasVideo; }
    bool loops() const { return m_loop; }
    qint64 position() const { return m_position; }
    qint64 duration() const { return m_duration; }
    double nominalRate() const { return m_rate; }
    QString path() const { return m_path; }
    // How a pass that plays once came to its end, None while it still plays
    // or is paused. A pipe (any file that is not a regular one) is read in
    // waits the player can cut short, so a stalled one is only quiet.
    VideoEnd end() const;

private:
    void run();
    void wake();

    const QString m_path;
    Handlers m_handlers;
    std::atomic<bool> m_stop {false};
    std::atomic<bool> m_playing {true};
    std::atomic<bool> m_loop;
    std::atomic<bool> m_ready {false};
    std::atomic<bool> m_hasVideo {false};
    std::atomic<qint64> m_position {0};
    std::atomic<qint64> m_duration {0};
    std::atomic<double> m_rate {0};
    std::atomic<bool> m_failed {false};   // it could not be opened
    std::atomic<bool> m_ended {false};    // a pass that plays once ran out
    std::atomic<qint64> m_endedAt {0};    // the end of what that pass handed out, in the file's time
    std::atomic<qint64> m_aliveAt {0};    // steady ms of the last picture or sound handed out, or due

    std::mutex m_lock;
    std::condition_variable m_cv;
    qint64 m_seekTo = -1;   // under m_lock
    bool m_rebase = false;  // under m_lock: the clock restarts from the position
    bool m_atEnd = false;   // under m_lock
    quint64 m_commands = 0; // under m_lock: wakes a wait for a frame's time
    std::thread m_thread;
};
