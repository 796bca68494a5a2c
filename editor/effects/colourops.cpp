#include "editor/effects/colourops.h"

#include "common/vectorforms.h"

#include <QColorSpace>

#include <immintrin.h>

#include <utility>

namespace editor::vfx::fast {

namespace {

thread_local int t_plain = 0;
thread_local int t_narrow = 0;

} // namespace

// JORV_VECTORS caps the passes as it caps every other loop with vector forms.
bool avx2Allowed()
{
    return vectorforms::ceiling() != vectorforms::Width::Baseline;
}

bool avx512Allowed()
{
    return vectorforms::ceiling() == vectorforms::Width::Avx512;
}

ScopedPlainVectors::ScopedPlainVectors()
{
    ++t_plain;
}

ScopedPlainVectors::~ScopedPlainVectors()
{
    --t_plain;
}

bool detail::wideRows()
{
    return vectorforms::avx2() && t_plain == 0;
}

ScopedNarrowVectors::ScopedNarrowVectors()
{
    ++t_narrow;
}

ScopedNarrowVectors::~ScopedNarrowVectors()
{
    --t_narrow;
}

bool detail::widestRows()
{
    return vectorforms::avx512() && t_plain == 0 && t_narrow == 0;
}

Passage::Passage(QImage &picture)
    : m_picture(picture)
{
    if (picture.isNull())
        return;
    m_stride = picture.bytesPerLine();
    if (picture.isDetached()) {
        m_dst = picture.bits();
        m_src = m_dst;
        return;
    }
    m_out = QImage(picture.size(), picture.format());
    if (m_out.isNull() || m_out.bytesPerLine() != m_stride)
        return;
    m_out.setDevicePixelRatio(picture.devicePixelRatio());
    m_out.setDotsPerMeterX(picture.dotsPerMeterX());
    m_out.setDotsPerMeterY(picture.dotsPerMeterY());
    m_out.setOffset(picture.offset());
    m_out.setColorSpace(picture.colorSpace());
    for (const QString &key : picture.textKeys())
        m_out.setText(key, picture.text(key));
    m_src = picture.constBits();
    m_dst = m_out.bits();
}

Passage::~Passage()
{
    if (m_dst && m_dst != m_src)
        m_picture = std::move(m_out);
}

void applyChannelTable(QImage &picture, const ChannelTable &table)
{
    applyChannelTables(picture, table, table, table);
}

namespace {

// The word eachPixel writes for any alpha through the tables' row of that alpha.
inline uint32_t tableWord(uint32_t p, const uint8_t *tr, const uint8_t *tg, const uint8_t *tb)
{
    const uint32_t a = p >> 24;
    const size_t at = size_t(a) * 256;
    // Alpha 0 keeps its word: its row of the tables is never built.
    const uint32_t q = (a << 24) | (uint32_t(tr[at + ((p >> 16) & 255)]) << 16)
        | (uint32_t(tg[at + ((p >> 8) & 255)]) << 8) | tb[at + (p & 255)];
    return a == 0 ? p : q;
}

// Four opaque words at a time from in to row through three 256-byte tables,
// up to the first group with any other alpha; the words done.
int opaqueRunPlain(const uint32_t *in, uint32_t *row, int n, const uint8_t *tr, const uint8_t *tg, const uint8_t *tb)
{
    int x = 0;
    for (; x + 4 <= n; x += 4) {
        if ((in[x] & in[x + 1] & in[x + 2] & in[x + 3]) < 0xFF000000u)
            break;
        for (int i = x; i < x + 4; ++i) {
            const uint32_t p = in[i];
            row[i] = 0xFF000000u | (uint32_t(tr[(p >> 16) & 255]) << 16) | (uint32_t(tg[(p >> 8) & 255]) << 8)
                | tb[p & 255];
        }
    }
    return x;
}

#define JORV_BYTE_PERMUTES __attribute__((target("avx512f,avx512bw,avx512vbmi")))

// One 256-byte table row in four registers: any byte's entry is two
// two-register permutes and a blend on the byte's top bit.
struct ByteTable {
    __m512i q0, q1, q2, q3;
};

JORV_BYTE_PERMUTES inline ByteTable byteTable(const uint8_t *t)
{
    return ByteTable{_mm512_loadu_si512(t), _mm512_loadu_si512(t + 64), _mm512_loadu_si512(t + 128),
                     _mm512_loadu_si512(t + 192)};
}

JORV_BYTE_PERMUTES inline __m512i lookUp(const ByteTable &t, __m512i v)
{
    const __m512i low = _mm512_permutex2var_epi8(t.q0, v, t.q1);
    const __m512i high = _mm512_permutex2var_epi8(t.q2, v, t.q3);
    return _mm512_mask_blend_epi8(_mm512_movepi8_mask(v), low, high);
}

// Sixteen opaque words at a time from in to row through three 256-byte
// tables, up to the first group with any other alpha; the words done.
JORV_BYTE_PERMUTES int opaqueRunPermuted(const uint32_t *in, uint32_t *row, int n, const uint8_t *tr, const uint8_t *tg,
                                         const uint8_t *tb)
{
    const bool one = tr == tg && tg == tb;
    const ByteTable red = byteTable(tr), green = byteTable(tg), blue = byteTable(tb);
    const __m512i alpha = _mm512_set1_epi32(int(0xFF000000u));
    // Byte lanes of each word: blue, green, red, alpha.
    const __mmask64 greenBytes = 0x2222222222222222ull, redBytes = 0x4444444444444444ull;
    int x = 0;
    for (; x + 16 <= n; x += 16) {
        const __m512i p = _mm512_loadu_si512(in + x);
        if (_mm512_cmpge_epu32_mask(p, alpha) != 0xFFFF)
            break;
        __m512i q = lookUp(blue, p);
        if (!one) {
            q = _mm512_mask_blend_epi8(greenBytes, q, lookUp(green, p));
            q = _mm512_mask_blend_epi8(redBytes, q, lookUp(red, p));
        }
        _mm512_storeu_si512(row + x, _mm512_or_si512(q, alpha));
    }
    return x;
}

#define JORV_BYTE_SHUFFLES __attribute__((target("avx2")))

// Each byte's entry of a 256-byte table with AVX2: the sixteen-byte part its
// low half picks in every sixteenth of the table, then the sixteenth its
// high half names, picked bit by bit.
JORV_BYTE_SHUFFLES __attribute__((always_inline)) inline __m256i shuffledLookUp(const uint8_t *t, __m256i v)
{
    const __m256i low = _mm256_and_si256(v, _mm256_set1_epi8(15));
    __m256i part[16];
    for (int k = 0; k < 16; ++k)
        part[k] = _mm256_shuffle_epi8(
            _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i *>(t + 16 * k))), low);
    // Bit b of each byte moved to its top bit, where the blend reads it.
    for (int b = 4, n = 16; b < 8; ++b, n /= 2) {
        const __m256i pick = _mm256_slli_epi16(v, 7 - b);
        for (int k = 0; k < n / 2; ++k)
            part[k] = _mm256_blendv_epi8(part[2 * k], part[2 * k + 1], pick);
    }
    return part[0];
}

// Thirty-two opaque words at a time through three tables: the words' bytes
// are sorted channel by channel first (within each 128-bit lane, where the
// shuffles and unpacks work), so that every lookup fills a register with one
// channel's bytes instead of picking a third of them, and sorted back after.
// Up to the first group of 32 with any other alpha; the words done.
JORV_BYTE_SHUFFLES int opaqueRunSorted(const uint32_t *in, uint32_t *row, int n, const uint8_t *tr, const uint8_t *tg,
                                       const uint8_t *tb)
{
    const __m256i alpha = _mm256_set1_epi32(int(0xFF000000u));
    // Each word's four bytes to the four dwords of its lane: blue, green, red, alpha; its own inverse.
    const __m256i sort = _mm256_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 0, 4, 8, 12, 1, 5, 9,
                                          13, 2, 6, 10, 14, 3, 7, 11, 15);
    int x = 0;
    for (; x + 32 <= n; x += 32) {
        const auto *from = reinterpret_cast<const __m256i *>(in + x);
        const __m256i p0 = _mm256_loadu_si256(from), p1 = _mm256_loadu_si256(from + 1),
                      p2 = _mm256_loadu_si256(from + 2), p3 = _mm256_loadu_si256(from + 3);
        const __m256i all = _mm256_and_si256(_mm256_and_si256(p0, p1), _mm256_and_si256(p2, p3));
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_and_si256(all, alpha), alpha)) != -1)
            break;
        const __m256i s0 = _mm256_shuffle_epi8(p0, sort), s1 = _mm256_shuffle_epi8(p1, sort),
                      s2 = _mm256_shuffle_epi8(p2, sort), s3 = _mm256_shuffle_epi8(p3, sort);
        // Per lane: (blue, blue, green, green) and (red, red, alpha, alpha) of s0 and s1, likewise s2 and s3.
        const __m256i bg01 = _mm256_unpacklo_epi32(s0, s1), ra01 = _mm256_unpackhi_epi32(s0, s1);
        const __m256i bg23 = _mm256_unpacklo_epi32(s2, s3), ra23 = _mm256_unpackhi_epi32(s2, s3);
        const __m256i b = shuffledLookUp(tb, _mm256_unpacklo_epi64(bg01, bg23));
        const __m256i g = shuffledLookUp(tg, _mm256_unpackhi_epi64(bg01, bg23));
        const __m256i r = shuffledLookUp(tr, _mm256_unpacklo_epi64(ra01, ra23));
        const __m256i a = _mm256_set1_epi8(-1);
        // Back: (blue, green) and (red, alpha) pairs of each source register, then its dwords in order.
        const __m256i bgLow = _mm256_unpacklo_epi64(b, g), bgHigh = _mm256_unpackhi_epi64(b, g);
        const __m256i raLow = _mm256_unpacklo_epi64(r, a), raHigh = _mm256_unpackhi_epi64(r, a);
        const __m256i br01 = _mm256_unpacklo_epi32(bgLow, raLow), ga01 = _mm256_unpackhi_epi32(bgLow, raLow);
        const __m256i br23 = _mm256_unpacklo_epi32(bgHigh, raHigh), ga23 = _mm256_unpackhi_epi32(bgHigh, raHigh);
        auto *to = reinterpret_cast<__m256i *>(row + x);
        _mm256_storeu_si256(to, _mm256_shuffle_epi8(_mm256_unpacklo_epi32(br01, ga01), sort));
        _mm256_storeu_si256(to + 1, _mm256_shuffle_epi8(_mm256_unpackhi_epi32(br01, ga01), sort));
        _mm256_storeu_si256(to + 2, _mm256_shuffle_epi8(_mm256_unpacklo_epi32(br23, ga23), sort));
        _mm256_storeu_si256(to + 3, _mm256_shuffle_epi8(_mm256_unpackhi_epi32(br23, ga23), sort));
    }
    return x;
}

// Eight opaque words at a time from in to row through three 256-byte
// tables (thirty-two where three tables differ), up to the first group with
// any other alpha; the words done.
JORV_BYTE_SHUFFLES int opaqueRunShuffled(const uint32_t *in, uint32_t *row, int n, const uint8_t *tr,
                                         const uint8_t *tg, const uint8_t *tb)
{
    const bool one = tr == tg && tg == tb;
    const __m256i alpha = _mm256_set1_epi32(int(0xFF000000u));
    // Byte lanes of each word: blue, green, red, alpha.
    const __m256i greenBytes = _mm256_set1_epi32(0x0000FF00), redBytes = _mm256_set1_epi32(0x00FF0000);
    int x = one ? 0 : opaqueRunSorted(in, row, n, tr, tg, tb);
    for (; x + 8 <= n; x += 8) {
        const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(in + x));
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_and_si256(p, alpha), alpha)) != -1)
            break;
        __m256i q = shuffledLookUp(tb, p);
        if (!one) {
            q = _mm256_blendv_epi8(q, shuffledLookUp(tg, p), greenBytes);
            q = _mm256_blendv_epi8(q, shuffledLookUp(tr, p), redBytes);
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(row + x), _mm256_or_si256(q, alpha));
    }
    return x;
}

using OpaqueRun = ChannelRun;

// A row's opaque groups of `group` words through the tables' opaque rows by
// run; groups with any other alpha go word by word.
void tableRow(const uint32_t *in, uint32_t *row, int w, const uint8_t *tr, const uint8_t *tg, const uint8_t *tb,
              OpaqueRun run, int group)
{
    const size_t opaque = 255 * 256;
    int x = 0;
    while (x + group <= w) {
        x += run(in + x, row + x, w - x, tr + opaque, tg + opaque, tb + opaque);
        if (x + group > w)
            break;
        for (const int end = x + group; x < end; ++x)
            row[x] = tableWord(in[x], tr, tg, tb);
    }
    for (; x < w; ++x)
        row[x] = tableWord(in[x], tr, tg, tb);
}

bool bytePermutes()
{
    static const bool vbmi = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw")
                             && __builtin_cpu_supports("avx512vbmi");
    return vbmi;
}

// The opaque run this thread's passes take, and the words of its groups.
std::pair<OpaqueRun, int> opaqueRun()
{
    if (bytePermutes() && detail::widestRows())
        return {opaqueRunPermuted, 16};
    if (detail::wideRows())
        return {opaqueRunShuffled, 8};
    return {opaqueRunPlain, 4};
}

} // namespace

ChannelRun opaqueChannelRunHere()
{
    return opaqueRun().first;
}

void applyChannelTables(QImage &picture, const ChannelTable &red, const ChannelTable &green, const ChannelTable &blue)
{
    const Passage passage(picture);
    if (!passage.ok())
        return;
    const uint8_t *tr = red.data(), *tg = green.data(), *tb = blue.data();
    const int w = picture.width();
    const auto [run, group] = opaqueRun();
    afx::inBands(picture.height(), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y)
            tableRow(passage.from(y), passage.to(y), w, tr, tg, tb, run, group);
    });
}

} // namespace editor::vfx::fast
