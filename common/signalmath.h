#pragma once

// The measuring math the editor's meters and scopes and the studio's signal
// monitor share: the K-weighting of loudness at 48 kHz, a radix-2 FFT and
// the BT.709 luma weights.

#include <complex>
#include <vector>

// One biquad in transposed direct form II, double precision.
struct SignalBiquad
{
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double z1 = 0, z2 = 0;

    double run(double x)
    {
        const double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
    void clear() { z1 = z2 = 0; }
};

// The K-weighting of one channel at 48 kHz: the pre-filter's high shelf,
// then the RLB high-pass.
struct KWeighting
{
    SignalBiquad shelf{1.53512485958697, -2.69169618940638, 1.19839281085285, -1.69065929318241, 0.73248077421585};
    SignalBiquad highPass{1.0, -2.0, 1.0, -1.99004745483398, 0.99007225036621};

    double run(double x) { return highPass.run(shelf.run(x)); }
    void clear()
    {
        shelf.clear();
        highPass.clear();
    }
};

// Loudness of a K-weighted mean-square power: -0.691 + 10 log10(p), -99 at
// or below 1e-12.
double loudnessOfPower(double meanSquare);
// The power of a loudness in LUFS, the inverse of loudnessOfPower.
double powerOfLoudness(double lufs);

// In-place forward DFT (no scaling) of a power-of-two length: bit reversal
// first, then radix-2 butterflies with the kernel e^(-2 pi i / len).
void fftInPlace(std::vector<std::complex<double>> &values);

// The same transform with its bit reversal and twiddles worked out once, for
// a meter that runs one of a fixed length every block.
class FftPlan
{
public:
    explicit FftPlan(size_t length);
    size_t length() const { return m_length; }
    // values holds length() entries.
    void forward(std::complex<double> *values) const;

private:
    size_t m_length = 0;
    std::vector<unsigned> m_swaps;              // pairs to exchange, flattened
    std::vector<std::complex<double>> m_twiddle; // e^(-2 pi i k / length), k < length / 2
};

// The transform of real samples through one of half the length: bins 0 to
// length / 2 of the full transform, as fftInPlace would give them.
class RealFftPlan
{
public:
    explicit RealFftPlan(size_t length);
    // in holds length() samples, out receives length() / 2 + 1 bins.
    void forward(const double *in, std::complex<double> *out);
    size_t length() const { return 2 * m_half.length(); }

private:
    FftPlan m_half;
    std::vector<std::complex<double>> m_twiddle; // e^(-2 pi i k / length), k < length / 2
    std::vector<std::complex<double>> m_work;
};

// BT.709 luma of 0..1 or 0..255 components.
constexpr double kLumaRed = 0.2126;
constexpr double kLumaGreen = 0.7152;
constexpr double kLumaBlue = 0.0722;
constexpr double luma709(double r, double g, double b)
{
    return kLumaRed * r + kLumaGreen * g + kLumaBlue * b;
}
