/*
 * Widens each lattice triple to four floats with red and blue swapped; floats past the last whole
 * triple are dropped.
 */
#include "editor/effects/gradecube.h"

namespace editor::gradecube {

std::vector<float> padded(const std::vector<float> &rgb)
{
    const size_t n = rgb.size() / 3;
    std::vector<float> out(n * 4, 0.f);
    for (size_t i = 0; i < n; ++i) {
        out[4 * i] = rgb[3 * i + 2];
        out[4 * i + 1] = rgb[3 * i + 1];
        out[4 * i + 2] = rgb[3 * i];
    }
    return out;
}

} // namespace editor::gradecube
