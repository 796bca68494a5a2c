#pragma once

namespace av {

// Surround folded to stereo: the largest sum of one output channel's
// coefficients (the resampler's rematrix_maxval). At one, each channel is
// scaled as ffmpeg -ac 2 folds, no louder than its inputs and never clipping;
// for float output the resampler would otherwise leave 5.1 summed to 2.41.
constexpr double kFoldMaxGain = 1.0;

} // namespace av
