#pragma once

#include "common/avholders.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace editor {

// The sound of one file as 48 kHz interleaved stereo float, readable at any
// sample position. Positions are 48 kHz sample frames from the stream's start.
// Used by one thread at a time.
struct AudioDecoder
{
    AudioDecoder() = default;
    ~AudioDecoder();
    AudioDecoder(const AudioDecoder &) = delete;
    AudioDecoder &operator=(const AudioDecoder &) = delete;

    // Frees everything in the order frame, packet, decoder, demuxer, resampler, samples.
    void release();

    av::Format format;
    av::Codec codec;
    av::Packet packet;
    av::Frame frame;
    av::Swr resampler;
    // What the resampler was made for; a frame that differs (a stream that
    // changes its channels or rate mid-way) gets a new one.
    struct Input
    {
        int format = -1;
        int rate = 0;
        int channels = 0;
        int order = 0;
        uint64_t mask = 0;
        bool operator==(const Input &) const = default;
    };
    Input resamplerInput;
    int streamIndex = -1;
    int64_t startTime = 0;
    double timeBase = 0;
    std::vector<float> samples;
    int64_t bufferStart = 0;
    bool started = false;
    bool endOfFile = false;
    bool broken = false; // the decoder failed, rather than the stream ending
};

constexpr int kSoundRate = 48000;

bool openAudioDecoder(AudioDecoder &decoder, const QString &path);
// Decodes the next frame of the stream into decoder.frame, as the file has it;
// false at the end or on failure.
bool nextAudioFrame(AudioDecoder &decoder);
// Decodes one frame and appends it resampled; false at the end or on failure.
bool decodeAudio(AudioDecoder &decoder);
// count stereo frames from position into out (2 * count floats); silence where there is no sound.
void readAudio(AudioDecoder &decoder, int64_t position, float *out, int count);
// One peak in 0..1 per 10 ms of the file; empty without sound.
std::vector<float> waveformPeaks(const QString &path);

} // namespace editor
