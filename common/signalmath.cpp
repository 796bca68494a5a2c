#include "common/signalmath.h"

#include <cmath>
#include <numbers>

double loudnessOfPower(double meanSquare)
{
    return meanSquare > 1e-12 ? -0.691 + 10.0 * std::log10(meanSquare) : -99.0;
}

double powerOfLoudness(double lufs)
{
    return std::pow(10.0, (lufs + 0.691) / 10.0);
}

void fftInPlace(std::vector<std::complex<double>> &values)
{
    const size_t n = values.size();
    if (n < 2)
        return;
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(values[i], values[j]);
    }
    for (size_t size = 2; size <= n; size <<= 1) {
        const std::complex<double> step = std::polar(1.0, -2 * std::numbers::pi / double(size));
        for (size_t start = 0; start < n; start += size) {
            std::complex<double> w(1, 0);
            for (size_t k = 0; k < size / 2; ++k) {
                const std::complex<double> a = values[start + k], b = values[start + k + size / 2] * w;
                values[start + k] = a + b;
                values[start + k + size / 2] = a - b;
                w *= step;
            }
        }
    }
}
