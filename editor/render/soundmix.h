#pragma once

#include "common/voiceprocessor.h"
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

// Pitch shifter of one clip: two crossfaded read taps that slide through a
// delay ring, so the pitch changes while the length stays.
struct Renderer::PitchState
{
    static constexpr int kRingSize = 8192;
    static constexpr int kWindow = 2048;

    std::array<float, kRingSize> left {};
    std::array<float, kRingSize> right {};
    int writeIndex = 0;
    double readPhase = 0;
    std::array<float, 1024> analysis {};
    int analysisIndex = 0;
    double ratio = 1.0;
    int correction = 0;
    int64_t nextPosition = -1;
    // Pull towards the nearest equal-tempered note found by the last analysis.
    double correctionFactor = 1.0;

    void process(float *samples, int count);
    // Autocorrelation over the analysis ring: the period in samples, 0 when unsure.
    double detectPeriod() const;
};

// A plug-in slot as the mix last set it up. The plug-in host is not part of
// this build, so every run stays failed and its slot passes sound unchanged;
// the slot's module path is only compared, never loaded.
struct Renderer::PluginRun
{
    QString path;
    bool failed = true;
    QByteArray state;
    std::shared_ptr<QMap<uint32_t, double>> params = std::make_shared<QMap<uint32_t, double>>();
};

} // namespace editor
