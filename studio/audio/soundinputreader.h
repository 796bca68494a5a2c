#pragma once

#include <QCoreApplication>
#include <QString>

#include <functional>
#include <memory>

// One input of the sound server read on a thread of its own, its sound handed
// to a feed as 48 kHz stereo float as it arrives: a microphone a scene carries
// without a strip of the mixer's own.
class SoundInputReader
{
    Q_DECLARE_TR_FUNCTIONS(SoundInputReader)
public:
    using Feed = std::function<void(const float *stereo, int frames)>;

    // Opens the input whose id is deviceId, waiting at most 2 s; null with
    // *error when it is missing or does not open. The feed runs on the
    // reader's thread until the reader is gone.
    static std::shared_ptr<SoundInputReader> open(const QString &deviceId, Feed feed, QString *error);
    ~SoundInputReader();
    SoundInputReader(const SoundInputReader &) = delete;
    SoundInputReader &operator=(const SoundInputReader &) = delete;

    struct Home;

private:
    explicit SoundInputReader(Home *home) : m_home(home) {}
    Home *m_home;
};
