#pragma once

#include <QString>

#include <functional>
#include <memory>

namespace platform {

// Records the sound this process and its helper processes play through
// PulseAudio, each playback stream from the monitor of its own sink, mixed
// into one stereo float stream at 48 kHz; the process's own Qt Multimedia
// outputs are left out. Handlers run on the sound server's client thread.
class ProcessSoundCapture
{
public:
    using Handler = std::function<void(const float *stereo48k, int frames)>;

    explicit ProcessSoundCapture(Handler handler);
    ~ProcessSoundCapture(); // stops; no handler runs after it returns
    ProcessSoundCapture(const ProcessSoundCapture &) = delete;
    ProcessSoundCapture &operator=(const ProcessSoundCapture &) = delete;

    // Connects to the sound server; false with the reason when there is none.
    bool start(QString *why = nullptr);
    // The address of the sound server start() connects to.
    static QString serverAddress();
    void stop();
    bool isRunning() const;
    // How many of this process's playback streams are being recorded.
    int recordedStreams() const;

    struct Private;

private:
    std::unique_ptr<Private> d;
};

} // namespace platform
