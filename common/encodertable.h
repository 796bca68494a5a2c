#pragma once

#include <QString>

#include <vector>

// The video encoder backends and their FFmpeg encoder names. Hardware
// backends come first; the software row closes the list, so a machine
// without a usable graphics card still encodes.
struct EncoderBackend
{
    const char *name;
    const char *h264; // nullptr: no encoder for the codec
    const char *hevc;
};

enum EncoderCodec : int { CodecH264 = 0, CodecHevc = 1 };

extern const EncoderBackend encoderTable[5];

// FFmpeg encoder names to try for a preferred backend ("auto" or a table
// name, letter case significant; anything else behaves as "auto"): the chosen
// backend first, then the others in table order. VA-API (which takes the
// place of Media Foundation here) is tried only when chosen by name; "mf" in
// older settings names it too.
std::vector<const char *> encoderCandidates(const QString &backend, int codec);
