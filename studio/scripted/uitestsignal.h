#pragma once

#include <vector>

// The test signal of the sound measurement commands: a 997 Hz sine at
// -20 dB full scale in both channels, in blocks of 100 ms at 48 kHz, with a
// clipped burst at the start of block 50 and a 10 ms drop-out in block 80.
constexpr int kUiTestSignalFrames = 4800;
// The blocks of that many seconds; none for 0 or less.
int uiTestSignalBlocks(int seconds);
// Block number block of the signal, interleaved stereo.
void uiTestSignalBlock(int block, std::vector<float> &samples);
