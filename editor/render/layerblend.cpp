/*
 * Composites premultiplied pixels in source-over, either onto a canvas or, for flattenOnto(), onto
 * one plain colour in place. The public functions check formats and take the writable pointer,
 * blendRows() spreads rows over bands, and overRow() picks the AVX2 or the narrow path for each
 * row. Both paths decide run by run whether to skip, copy or blend, and their blend arithmetic is
 * the same. The Plain template flag replaces the canvas pixel with the colour under.
 */
#include "editor/render/layerblend.h"

#include "common/bands.h"
#include "common/vectorforms.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace editor {

namespace {

// The raster painter works on runs of eight pixels from the start of each
// (aligned) row, with AVX2, or four without: a run whose alphas are all 0 is
// left as it is, one whose alphas are all 255 is copied, any other takes
// s + d * (255 - alpha) with its rounded division by 255, byte by byte.
bool wide()
{
#if defined(__x86_64__)
    return vectorforms::avx2();
#else
    return false;
#endif
}

// Multiplies four bytes by a / 255, rounded, two at a time in 16-bit lanes. For 200 and 128: 25600
// + 100 + 128 = 25828, and the high byte is 100. The largest case, 255 by 255, reaches 65407, so
// no lane spills into its neighbour.
inline uint32_t byteMul(uint32_t x, uint32_t a)
{
    uint32_t t = (x & 0xff00ffu) * a;
    t = ((t + ((t >> 8) & 0xff00ffu) + 0x800080u) >> 8) & 0xff00ffu;
    x = ((x >> 8) & 0xff00ffu) * a;
    x = (x + ((x >> 8) & 0xff00ffu) + 0x800080u) & 0xff00ff00u;
    return x | t;
}

// Adds alternate bytes separately and masks off the carries. With valid premultiplied input a
// byte's sum stays within 255, because each source channel is at most its alpha.
inline uint32_t addBytes(uint32_t p, uint32_t q)
{
    return (((p & 0xff00ffu) + (q & 0xff00ffu)) & 0xff00ffu) | (((p & 0xff00ff00u) + (q & 0xff00ff00u)) & 0xff00ff00u);
}

// One run of n pixels of src over dst: over dst itself, or (Plain) over
// the colour under, dst then being free to write (or src itself).
template <bool Plain>
void overRun(uint32_t *dst, const uint32_t *src, int n, uint32_t under)
{
    // One AND and one OR over the alphas tell both special cases: OR 0 means all clear, AND 0xff
    // means all opaque.
    uint32_t all = 0xffu, any = 0;
    for (int i = 0; i < n; ++i) {
        all &= src[i] >> 24;
        any |= src[i] >> 24;
    }
    if (any == 0) {
        if (Plain)
            for (int i = 0; i < n; ++i)
                dst[i] = under;
        return;
    }
    if (all == 0xffu) {
        if (dst != src)
            std::memcpy(dst, src, size_t(n) * 4);
        return;
    }
    for (int i = 0; i < n; ++i) {
        // In the Plain case dst may be src, which works because each pixel is read in full before
        // it is overwritten.
        const uint32_t d = Plain ? under : dst[i];
        dst[i] = addBytes(src[i], byteMul(d, 255 - (src[i] >> 24)));
    }
}

template <bool Plain>
void overRowNarrow(uint32_t *dst, const uint32_t *src, int w, uint32_t under)
{
    constexpr int kRun = 4;
    for (int x = 0; x < w; x += kRun)
        overRun<Plain>(dst + x, src + x, std::min(kRun, w - x), under);
}

#if defined(__x86_64__)
// The vector form of byteMul() and addBytes() for eight pixels. It is compiled for AVX2 whatever
// the build's target, so it must be reached only after wide() has said yes.
__attribute__((target("avx2"))) inline __m256i overWide(__m256i s, __m256i d)
{
    const __m256i colorMask = _mm256_set1_epi32(0x00ff00ff), half = _mm256_set1_epi16(0x80),
                  one = _mm256_set1_epi16(0xff);
    __m256i ia = _mm256_srli_epi32(s, 24);
    // Copies each alpha into both 16-bit halves of its pixel, then takes 255 minus it, so all four
    // channels are multiplied by the same factor.
    ia = _mm256_sub_epi16(one, _mm256_or_si256(ia, _mm256_slli_epi32(ia, 16)));
    __m256i ag = _mm256_mullo_epi16(_mm256_srli_epi16(d, 8), ia);
    __m256i rb = _mm256_mullo_epi16(_mm256_and_si256(d, colorMask), ia);
    rb = _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(rb, _mm256_srli_epi16(rb, 8)), half), 8);
    ag = _mm256_andnot_si256(colorMask, _mm256_add_epi16(_mm256_add_epi16(ag, _mm256_srli_epi16(ag, 8)), half));
    return _mm256_add_epi8(s, _mm256_or_si256(ag, rb));
}

template <bool Plain>
__attribute__((target("avx2"))) void overRowWide(uint32_t *dst, const uint32_t *src, int w, uint32_t under)
{
    const __m256i alphaMask = _mm256_set1_epi32(int(0xff000000u)), plain = _mm256_set1_epi32(int(under));
    int x = 0;
    for (; x + 8 <= w; x += 8) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(src + x));
        auto *out = reinterpret_cast<__m256i *>(dst + x);
        // testz is true when no alpha bit is set in the eight pixels, testc when all of them are.
        // Unaligned loads and stores let a row begin at any pixel.
        if (_mm256_testz_si256(s, alphaMask)) {
            if (Plain)
                _mm256_storeu_si256(out, plain);
        } else if (_mm256_testc_si256(s, alphaMask)) {
            if (dst != src)
                _mm256_storeu_si256(out, s);
        } else {
            _mm256_storeu_si256(out, overWide(s, Plain ? plain : _mm256_loadu_si256(out)));
        }
    }
    // The fewer than eight pixels left over form one run of their own.
    if (x < w)
        overRun<Plain>(dst + x, src + x, w - x, under);
}
#endif

template <bool Plain>
void overRow(uint32_t *dst, const uint32_t *src, int w, uint32_t under)
{
#if defined(__x86_64__)
    if (wide()) {
        overRowWide<Plain>(dst, src, w, under);
        return;
    }
#endif
    overRowNarrow<Plain>(dst, src, w, under);
}

template <bool Plain>
void blendRows(uchar *bits, qsizetype stride, const QImage &layer, uint32_t under)
{
    const int w = layer.width();
    const bool opaque = layer.format() == QImage::Format_RGB32;
    bands::run(layer.height(), 0, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            auto *dst = reinterpret_cast<uint32_t *>(bits + stride * y);
            const auto *src = reinterpret_cast<const uint32_t *>(layer.constScanLine(y));
            if (!opaque)
                overRow<Plain>(dst, src, w, under);
            else if (dst != src)
                std::memcpy(dst, src, size_t(w) * 4);
        }
    });
}

} // namespace

bool blendLayerOver(QImage &canvas, const QImage &layer)
{
    if (canvas.format() != QImage::Format_ARGB32_Premultiplied || canvas.size() != layer.size()
        || (layer.format() != QImage::Format_ARGB32_Premultiplied && layer.format() != QImage::Format_RGB32))
        return false;
    // bits() detaches the canvas once, before the bands start; other holders of the same image
    // keep their pixels.
    uchar *bits = canvas.bits();
    if (!bits)
        return false;
    blendRows<false>(bits, canvas.bytesPerLine(), layer, 0);
    return true;
}

void blendRowOver(uint32_t *dst, const uint32_t *src, int n)
{
    if (n > 0)
        overRow<false>(dst, src, n, 0);
}

bool flattenOnto(QImage &picture, bool transparent)
{
    if (picture.format() != QImage::Format_ARGB32_Premultiplied)
        return false;
    // A picture shared with another holder is copied here first.
    uchar *bits = picture.bits();
    if (!bits)
        return false;
    // The picture is both source and destination. Over black, 0x80400000 becomes 0xff400000: alpha
    // 128 plus the 127 that shows through from below.
    blendRows<true>(bits, picture.bytesPerLine(), picture, transparent ? 0u : 0xff000000u);
    return true;
}

} // namespace editor
