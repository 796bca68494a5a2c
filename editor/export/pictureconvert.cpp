#include "editor/export/pictureconvert.h"
#include "common/vectorforms.h"

extern "C" {
#include <libavutil/frame.h>
}

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

namespace editor {

namespace {

// BT.709 in 16-bit fixed point, scaled to 219 and 224 levels (studio range):
// luma per pixel, chroma from the sum of four pixels (hence 18 bits).
constexpr int kYr = 11966, kYg = 40254, kYb = 4064;
constexpr int kUr = -6596, kUg = -22189, kUb = 28785;
constexpr int kVr = 28785, kVg = -26145, kVb = -2640;

// One pair of rows from column x0 (even) on. Plain loops the compiler
// vectorises; an AVX2 copy is chosen where the processor has it.
__attribute__((target_clones("avx2", "default"))) void plainPair(const uint8_t *a, const uint8_t *b, uint8_t *ya,
                                                                 uint8_t *yb, uint8_t *u, uint8_t *v, int x0, int w)
{
    for (int x = x0; x < w; ++x) {
        ya[x] = uint8_t((kYr * a[4 * x + 2] + kYg * a[4 * x + 1] + kYb * a[4 * x] + (16 << 16) + 32768) >> 16);
        yb[x] = uint8_t((kYr * b[4 * x + 2] + kYg * b[4 * x + 1] + kYb * b[4 * x] + (16 << 16) + 32768) >> 16);
    }
    for (int x = x0 / 2; x < w / 2; ++x) {
        const int bs = a[8 * x] + a[8 * x + 4] + b[8 * x] + b[8 * x + 4];
        const int gs = a[8 * x + 1] + a[8 * x + 5] + b[8 * x + 1] + b[8 * x + 5];
        const int rs = a[8 * x + 2] + a[8 * x + 6] + b[8 * x + 2] + b[8 * x + 6];
        u[x] = uint8_t((kUr * rs + kUg * gs + kUb * bs + (128 << 18) + (1 << 17)) >> 18);
        v[x] = uint8_t((kVr * rs + kVg * gs + kVb * bs + (128 << 18) + (1 << 17)) >> 18);
    }
}

// The same sums in 16-bit multiply-adds, 16 pixels of both rows at a time:
// green's luma weight (over 16 bits) is taken as two halves, and every
// partial sum fits 32 bits, so each value is the plain loops' to the bit.
constexpr int kYg2 = kYg / 2;
static_assert(kYg2 * 2 == kYg && kYg2 < 32768);

#define JORV_AVX2 __attribute__((target("avx2"), always_inline)) inline

// Luma of eight pixels in order (four in each half).
JORV_AVX2 __m256i luma8(__m256i p)
{
    constexpr char z = char(0x80);
    // (b, g, r, g) of the first two, and of the last two, pixels of each half.
    const __m256i first = _mm256_setr_epi8(0, z, 1, z, 2, z, 1, z, 4, z, 5, z, 6, z, 5, z, 0, z, 1, z, 2, z, 1, z, 4, z,
                                           5, z, 6, z, 5, z);
    const __m256i last = _mm256_setr_epi8(8, z, 9, z, 10, z, 9, z, 12, z, 13, z, 14, z, 13, z, 8, z, 9, z, 10, z, 9, z,
                                          12, z, 13, z, 14, z, 13, z);
    const __m256i weights =
        _mm256_setr_epi16(kYb, kYg2, kYr, kYg2, kYb, kYg2, kYr, kYg2, kYb, kYg2, kYr, kYg2, kYb, kYg2, kYr, kYg2);
    const __m256i s0 = _mm256_madd_epi16(_mm256_shuffle_epi8(p, first), weights);
    const __m256i s1 = _mm256_madd_epi16(_mm256_shuffle_epi8(p, last), weights);
    return _mm256_srai_epi32(_mm256_add_epi32(_mm256_hadd_epi32(s0, s1), _mm256_set1_epi32((16 << 16) + 32768)), 16);
}

// u of blocks 0, 1 then v of blocks 0, 1 in the low half, blocks 2, 3 in the
// high half, of the 2 x 2 blocks of eight columns of rows p and q.
JORV_AVX2 __m256i chroma4(__m256i p, __m256i q)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i lo = _mm256_add_epi16(_mm256_unpacklo_epi8(p, zero), _mm256_unpacklo_epi8(q, zero));
    const __m256i hi = _mm256_add_epi16(_mm256_unpackhi_epi8(p, zero), _mm256_unpackhi_epi8(q, zero));
    const __m256i sums = _mm256_unpacklo_epi64(_mm256_add_epi16(lo, _mm256_srli_si256(lo, 8)),
                                               _mm256_add_epi16(hi, _mm256_srli_si256(hi, 8)));
    const __m256i uWeights = _mm256_setr_epi16(kUb, kUg, kUr, 0, kUb, kUg, kUr, 0, kUb, kUg, kUr, 0, kUb, kUg, kUr, 0);
    const __m256i vWeights = _mm256_setr_epi16(kVb, kVg, kVr, 0, kVb, kVg, kVr, 0, kVb, kVg, kVr, 0, kVb, kVg, kVr, 0);
    const __m256i uv = _mm256_hadd_epi32(_mm256_madd_epi16(sums, uWeights), _mm256_madd_epi16(sums, vWeights));
    return _mm256_srai_epi32(_mm256_add_epi32(uv, _mm256_set1_epi32((128 << 18) + (1 << 17))), 18);
}

JORV_AVX2 __m256i load8(const uint8_t *row)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(row));
}

#undef JORV_AVX2

__attribute__((target("avx2"))) void avx2Pair(const uint8_t *a, const uint8_t *b, uint8_t *ya, uint8_t *yb, uint8_t *u,
                                              uint8_t *v, int w)
{
    const __m256i inOrder = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    int x = 0;
    for (; x + 16 <= w; x += 16) {
        const __m256i a0 = load8(a + 4 * x), a1 = load8(a + 4 * x + 32);
        const __m256i b0 = load8(b + 4 * x), b1 = load8(b + 4 * x + 32);
        // Bytes a 0-3, 8-11, b 0-3, 8-11 | a 4-7, 12-15, b 4-7, 12-15.
        const __m256i ys =
            _mm256_packus_epi16(_mm256_packs_epi32(luma8(a0), luma8(a1)), _mm256_packs_epi32(luma8(b0), luma8(b1)));
        const __m256i yOut = _mm256_permutevar8x32_epi32(ys, inOrder);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(ya + x), _mm256_castsi256_si128(yOut));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(yb + x), _mm256_extracti128_si256(yOut, 1));
        // Words: u01 v01 u45 v45 | u23 v23 u67 v67.
        const __m256i uvWords =
            _mm256_packus_epi16(_mm256_packs_epi32(chroma4(a0, b0), chroma4(a1, b1)), _mm256_setzero_si256());
        const __m128i mixed = _mm_unpacklo_epi16(_mm256_castsi256_si128(uvWords), _mm256_extracti128_si256(uvWords, 1));
        const __m128i uv = _mm_shuffle_epi32(mixed, _MM_SHUFFLE(3, 1, 2, 0));
        _mm_storel_epi64(reinterpret_cast<__m128i *>(u + x / 2), uv);
        _mm_storel_epi64(reinterpret_cast<__m128i *>(v + x / 2), _mm_srli_si128(uv, 8));
    }
    if (x < w)
        plainPair(a, b, ya, yb, u, v, x, w);
}

void convertRows(const uint8_t *src, ptrdiff_t srcStride, int w, int h, uint8_t *const dst[3], const int dstStride[3])
{
    static const bool avx2 = vectorforms::avx2();
    for (int y = 0; y < h; y += 2) {
        const uint8_t *a = src + ptrdiff_t(y) * srcStride;
        const uint8_t *b = a + srcStride;
        uint8_t *ya = dst[0] + ptrdiff_t(y) * dstStride[0];
        uint8_t *yb = ya + dstStride[0];
        uint8_t *u = dst[1] + ptrdiff_t(y / 2) * dstStride[1];
        uint8_t *v = dst[2] + ptrdiff_t(y / 2) * dstStride[2];
        if (avx2)
            avx2Pair(a, b, ya, yb, u, v, w);
        else
            plainPair(a, b, ya, yb, u, v, 0, w);
    }
}

} // namespace

bool bgraToYuv420(const QImage &picture, AVFrame *frame)
{
    const QImage::Format f = picture.format();
    if (!frame || frame->format != AV_PIX_FMT_YUV420P
        || (f != QImage::Format_RGB32 && f != QImage::Format_ARGB32_Premultiplied))
        return false;
    const int w = picture.width();
    const int h = picture.height();
    if (w < 2 || h < 2 || w % 2 || h % 2 || frame->width != w || frame->height != h)
        return false;
    // QImage keeps 32-bit pixels as B, G, R, A bytes on this little-endian system.
    static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN);
    convertRows(picture.constBits(), picture.bytesPerLine(), w, h, frame->data, frame->linesize);
    return true;
}

} // namespace editor
