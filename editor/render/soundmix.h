#pragma once

#include "common/voiceprocessor.h"
#include "editor/audio/vst3host.h"
#include "editor/model/animationsound.h"
#include "editor/render/renderer.h"

#include <QByteArray>
#include <QMap>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>

namespace editor {

// Volume in dB and a linear balance: pan > 0 takes the left side down, pan < 0
// the right. 0 dB at the centre changes nothing; -60 dB and below is silence.
void applyGainPan(float *samples, int count, double volumeDb, int pan);

// Sample frames of one sequence frame at 48 kHz (integer division).
inline int samplesPerFrame(int fps)
{
    return kSoundRate / std::max(fps, 1);
}

// Filter, dynamics and effect state of one clip, track, bus or master.
struct Renderer::SoundState
{
    VoiceProcessor processor;
    AudioFxSettings settings;
    int64_t nextPosition = -1;
};

// Pitch shifter of one clip: two taps read a delay ring at delays that sweep
// through 1920 samples half a sweep apart, each weighted by sin², so the
// pitch changes while the length stays. With a strength above 0 it also pulls
// the voice towards the nearest equal-tempered note (A = 440 Hz).
struct Renderer::PitchState
{
    static constexpr int kRingSize = 8192;
    static constexpr int kSweep = 1920;
    static constexpr int kAnalysisSize = 1024;

    std::array<float, kRingSize> bufferLeft{};
    std::array<float, kRingSize> bufferRight{};
    int writeIndex = 0;
    double phase = 0;
    double ratio = 1.0;
    int strength = 0;
    double correction = 1.0;
    std::array<float, kAnalysisSize> analysis{};
    int analysisIndex = 0;
    int analysisCounter = 0;
    float decimationSum = 0;
    int decimationCount = 0;
    int64_t position = 0;

    // In place, interleaved stereo; the owner sets ratio and strength before
    // and position after.
    void process(float *samples, int frames);
    // Cents (about -50..50) of the pitch heard, after the ratio, from the
    // nearest note; 0 when too quiet or without a clear pitch.
    double pitchDeviation() const;
};

// A plug-in slot as the mix last set it up: its own running instance, or
// failed, when the slot then passes its sound unchanged. Only libraries
// inside the plug-in folders are ever loaded; a project names a path but
// cannot make the mix run code from anywhere else.
struct Renderer::PluginRun
{
    QString path;
    QString cid;
    bool failed = true;
    QByteArray state;
    std::shared_ptr<QMap<uint32_t, double>> params = std::make_shared<QMap<uint32_t, double>>();
    std::unique_ptr<Vst3Instance> instance;
};

} // namespace editor
