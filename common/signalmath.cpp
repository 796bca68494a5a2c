/*
 * Converts between mean-square power and loudness, and computes Fourier transforms of power-of-two
 * length. A complex plan works out its exchanges and twiddles when built, then reorders the values
 * and combines them in place. The real plan packs its samples into a complex transform of half the
 * length and separates the result afterwards.
 */
#include "common/signalmath.h"

#include <cmath>
#include <numbers>

double loudnessOfPower(double meanSquare)
{
    // The floor keeps zero away from log10; a NaN fails the comparison too and gives -99.
    return meanSquare > 1e-12 ? -0.691 + 10.0 * std::log10(meanSquare) : -99.0;
}

double powerOfLoudness(double lufs)
{
    return std::pow(10.0, (lufs + 0.691) / 10.0);
}

FftPlan::FftPlan(size_t length)
    : m_length(length)
{
    // j follows i with its bits reversed by adding one from the top bit downwards: for length 8 it
    // runs 4, 2, 6, 1, 5, 3, 7, leaving the swaps (1, 4) and (3, 6).
    for (size_t i = 1, j = 0; i < length; ++i) {
        size_t bit = length >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        // Takes each pair once; a second exchange would undo the first.
        if (i < j) {
            m_swaps.push_back(unsigned(i));
            m_swaps.push_back(unsigned(j));
        }
    }
    m_twiddle.resize(length / 2);
    for (size_t k = 0; k < length / 2; ++k)
        m_twiddle[k] = std::polar(1.0, -2 * std::numbers::pi * double(k) / double(length));
}

void FftPlan::forward(std::complex<double> *values) const
{
    const size_t n = m_length;
    if (n < 2)
        return;
    for (size_t s = 0; s < m_swaps.size(); s += 2)
        std::swap(values[m_swaps[s]], values[m_swaps[s + 1]]);
    std::complex<double> *__restrict v = values;
    const std::complex<double> *__restrict twiddle = m_twiddle.data();
    // The first stage multiplies by 1 only.
    for (size_t start = 0; start < n; start += 2) {
        const std::complex<double> a = v[start], b = v[start + 1];
        v[start] = {a.real() + b.real(), a.imag() + b.imag()};
        v[start + 1] = {a.real() - b.real(), a.imag() - b.imag()};
    }
    // One table serves every stage: with n = 8 and size 4 the stride is 2, so k = 1 reads
    // twiddle[2], which is -i.
    for (size_t size = 4, stride = n / 4; size <= n; size <<= 1, stride >>= 1) {
        const size_t half = size / 2;
        for (size_t k = 0; k < half; ++k) {
            // Written out: the library's complex product checks for infinities on every call.
            const double wr = twiddle[k * stride].real(), wi = twiddle[k * stride].imag();
            for (size_t start = k; start < n; start += size) {
                const std::complex<double> a = v[start], b = v[start + half];
                const double br = b.real() * wr - b.imag() * wi;
                const double bi = b.real() * wi + b.imag() * wr;
                v[start] = {a.real() + br, a.imag() + bi};
                v[start + half] = {a.real() - br, a.imag() - bi};
            }
        }
    }
}

RealFftPlan::RealFftPlan(size_t length)
    : m_half(length / 2), m_twiddle(length / 2), m_work(length / 2)
{
    for (size_t k = 0; k < length / 2; ++k)
        m_twiddle[k] = std::polar(1.0, -2 * std::numbers::pi * double(k) / double(length));
}

// Overwrites m_work, so one plan must not run on two threads at once.
void RealFftPlan::forward(const double *in, std::complex<double> *out)
{
    const size_t half = m_half.length();
    if (half == 0)
        return;
    // Even samples as the real part, odd ones as the imaginary part.
    for (size_t k = 0; k < half; ++k)
        m_work[k] = {in[2 * k], in[2 * k + 1]};
    m_half.forward(m_work.data());
    // Bins 0 and half both read entry 0, as the half-length spectrum repeats.
    for (size_t k = 0; k <= half; ++k) {
        const std::complex<double> z = m_work[k % half];
        const std::complex<double> zc = std::conj(m_work[(half - k) % half]);
        // The even samples' spectrum; the odd samples' follows.
        const double er = 0.5 * (z.real() + zc.real()), ei = 0.5 * (z.imag() + zc.imag());
        // (z - zc) / 2i
        const double orr = 0.5 * (z.imag() - zc.imag()), oi = -0.5 * (z.real() - zc.real());
        // The table stops before k = half, where the factor is -1: samples a, b give a + b and a -
        // b.
        const std::complex<double> w = k < half ? m_twiddle[k] : std::complex<double>(-1, 0);
        out[k] = {er + orr * w.real() - oi * w.imag(), ei + orr * w.imag() + oi * w.real()};
    }
}

void fftInPlace(std::vector<std::complex<double>> &values)
{
    FftPlan(values.size()).forward(values.data());
}
