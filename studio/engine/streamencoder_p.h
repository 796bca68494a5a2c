#pragma once

// The parts of StreamEncoder that only its own files see.
#include "common/avholders.h"
#include "studio/engine/streamencoder.h"

// The FFmpeg objects of one run, freed together when it ends.
struct StreamEncoder::Codecs
{
    av::Codec video;
    av::Codec sound;
    av::Frame videoFrame;
    av::Frame soundFrame;
    av::Packet packet;
    av::Sws converter;
    // The converter's pictures are made by yuvconversion, found to give the same values.
    bool directYuv = false;
};
