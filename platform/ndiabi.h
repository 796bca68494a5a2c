#pragma once

// The NDI runtime's C interface, as far as the studio uses it: the records
// passed to and from the library that is loaded by name.
#include <cstdint>

struct NdiSource { const char *name; const char *url; };
struct NdiFindCreate { bool showLocal; const char *groups; const char *extraIps; };
struct NdiRecvCreate { NdiSource source; int colorFormat; int bandwidth; bool allowFields; const char *name; };
struct NdiSendCreate { const char *name; const char *groups; bool clockVideo; bool clockAudio; };
struct NdiVideoFrame {
    int xres, yres;
    uint32_t fourCC;
    int rateN, rateD;
    float aspect;
    int frameFormat;
    int64_t timecode;
    uint8_t *data;
    int lineStride;
    const char *metadata;
    int64_t timestamp;
};
struct NdiAudioFrame {
    int sampleRate, channels, samples;
    int64_t timecode;
    float *data;
    int channelStride;
    const char *metadata;
    int64_t timestamp;
};
