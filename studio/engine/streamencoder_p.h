#pragma once

// The parts of StreamEncoder that only its own files see.
#include "common/avholders.h"
#include "studio/engine/streamencoder.h"

#include <atomic>
#include <thread>

// The FFmpeg objects of one run, freed together when it ends.
struct StreamEncoder::Codecs
{
    av::Codec video;
    av::Codec sound;
    av::Frame videoFrame;
    av::Frame soundFrame;
    av::Packet packet;
    av::Sws converter;
    // The converter's pictures are made by yuvconversion once it is found to
    // give the same values; the check runs beside the first pictures.
    std::atomic<bool> directYuv{false};
    std::atomic<bool> closing{false};
    std::thread directCheck;

    Codecs() = default;
    Codecs(const Codecs &) = delete;
    Codecs &operator=(const Codecs &) = delete;
    ~Codecs();
};
