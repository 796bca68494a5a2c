/*
 * Computes SHA-256 and HMAC-SHA-256. Hashing goes through Sha256Blocks::compress, which advances
 * an eight-word state by whole 64-byte blocks, with the CPU's SHA instructions or with Mbed TLS.
 * update buffers what does not fill a block, and finish pads the message through update and writes
 * the digest. An object serves one message, since finish leaves the state changed and does not
 * reset it.
 */
#include "common/sha256blocks.h"

#include <mbedtls/sha256.h>

#include <cpuid.h>
#include <immintrin.h>

#include <cstring>

namespace {

// Per thread, so forcing the portable path on one thread leaves the others as they were.
thread_local bool t_portable = false;

bool haveShaInstructions()
{
    static const bool have = [] {
        unsigned a = 0, b = 0, c = 0, d = 0;
        if (!__get_cpuid(1, &a, &b, &c, &d))
            return false;
        // Read now, because the next query overwrites c. compressSha needs all three extensions,
        // and without any one of them it would hit an illegal instruction.
        const bool ssse3 = c & (1u << 9), sse41 = c & (1u << 19);
        if (!__get_cpuid_count(7, 0, &a, &b, &c, &d))
            return false;
        return ssse3 && sse41 && (b & (1u << 29));
    }();
    return have;
}

// Aligned because compressSha reads it four words at a time with the aligned load.
alignas(16) const uint32_t kRound[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

// Call only when haveShaInstructions() is true. Neither state nor data needs alignment, and a
// count of 0 leaves state as it was.
__attribute__((target("sha,sse4.1,ssse3"))) void compressSha(uint32_t state[8], const unsigned char *data,
                                                             size_t count)
{
    // Reverses the bytes of each 32-bit word, as SHA-256 reads big-endian: 61 62 63 80 in memory
    // becomes 0x61626380.
    const __m128i order = _mm_set_epi64x(0x0c0d0e0f08090a0bULL, 0x0405060700010203ULL);
    __m128i tmp = _mm_loadu_si128(reinterpret_cast<const __m128i *>(state));
    __m128i s1 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(state + 4));
    // The round instruction takes the state as ABEF and CDGH, so the words are regrouped here and
    // put back in order after the last block.
    tmp = _mm_shuffle_epi32(tmp, 0xB1);          // CDAB
    s1 = _mm_shuffle_epi32(s1, 0x1B);            // EFGH
    __m128i s0 = _mm_alignr_epi8(tmp, s1, 8);    // ABEF
    s1 = _mm_blend_epi16(s1, tmp, 0xF0);         // CDGH
    for (size_t n = 0; n < count; ++n, data += 64) {
        const __m128i abef = s0, cdgh = s1;
        __m128i w[4];
        for (int i = 0; i < 4; ++i)
            w[i] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(data + 16 * i)), order);
#pragma GCC unroll 16
        // Four rounds a turn, 64 in all; w is a ring holding the latest sixteen schedule words.
        for (int g = 0; g < 16; ++g) {
            if (g >= 4) {
                // w[g % 4] holds words 4(g-4)..; it becomes words 4g..4g+3.
                const __m128i prev = w[(g + 3) % 4], before = w[(g + 2) % 4];
                __m128i next = _mm_sha256msg1_epu32(w[g % 4], w[(g + 1) % 4]);
                // Adds the words seven places back: for words 16 to 19 these are 9 to 12, which
                // straddle two vectors.
                next = _mm_add_epi32(next, _mm_alignr_epi8(prev, before, 4));
                w[g % 4] = _mm_sha256msg2_epu32(next, prev);
            }
            __m128i m = _mm_add_epi32(w[g % 4], _mm_load_si128(reinterpret_cast<const __m128i *>(kRound + 4 * g)));
            // Does two rounds with the low two words of m. The old ABEF is the new CDGH, so s0 and
            // s1 swap roles and the second call swaps them back.
            s1 = _mm_sha256rnds2_epu32(s1, s0, m);
            m = _mm_shuffle_epi32(m, 0x0E);
            s0 = _mm_sha256rnds2_epu32(s0, s1, m);
        }
        // SHA-256 adds the state from before the block to the result of its rounds.
        s0 = _mm_add_epi32(s0, abef);
        s1 = _mm_add_epi32(s1, cdgh);
    }
    tmp = _mm_shuffle_epi32(s0, 0x1B);           // FEBA
    s1 = _mm_shuffle_epi32(s1, 0xB1);            // DCHG
    s0 = _mm_blend_epi16(tmp, s1, 0xF0);         // DCBA
    s1 = _mm_alignr_epi8(s1, tmp, 8);            // HGFE
    _mm_storeu_si128(reinterpret_cast<__m128i *>(state), s0);
    _mm_storeu_si128(reinterpret_cast<__m128i *>(state + 4), s1);
}

void compressPortable(uint32_t state[8], const unsigned char *data, size_t count)
{
    mbedtls_sha256_context ctx;
    mbedtls_sha256_init(&ctx);
    // The caller's state replaces the initial values, so the context needs no start call.
    std::memcpy(ctx.state, state, sizeof ctx.state);
    for (size_t n = 0; n < count; ++n)
        mbedtls_internal_sha256_process(&ctx, data + 64 * n);
    std::memcpy(state, ctx.state, sizeof ctx.state);
    mbedtls_sha256_free(&ctx);
}

} // namespace

const uint32_t Sha256Blocks::kInitial[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                            0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

bool Sha256Blocks::usesShaInstructions()
{
    return haveShaInstructions() && !t_portable;
}

void Sha256Blocks::setPortableOnThisThread(bool portable)
{
    t_portable = portable;
}

void Sha256Blocks::compress(uint32_t state[8], const unsigned char *blocks, size_t count)
{
    // Asked on each call, so a switch may even fall within a message; both paths keep the state in
    // the same form.
    if (usesShaInstructions())
        compressSha(state, blocks, count);
    else
        compressPortable(state, blocks, count);
}

Sha256Blocks::Sha256Blocks()
{
    std::memcpy(m_state, kInitial, sizeof m_state);
}

void Sha256Blocks::update(const void *data, size_t size)
{
    const auto *at = static_cast<const unsigned char *>(data);
    m_length += size;
    if (m_buffered > 0) {
        // With 60 bytes buffered and 10 arriving, 4 complete the block and 6 end up in the buffer.
        const size_t take = std::min(size, 64 - m_buffered);
        std::memcpy(m_buffer + m_buffered, at, take);
        m_buffered += take, at += take, size -= take;
        if (m_buffered < 64)
            return;
        compress(m_state, m_buffer, 1);
        m_buffered = 0;
    }
    if (size >= 64) {
        // Whole blocks are compressed straight from the caller's memory, without a copy.
        compress(m_state, at, size / 64);
        at += size / 64 * 64;
        size %= 64;
    }
    std::memcpy(m_buffer, at, size);
    // Below 64 on every return, which finish relies on for its padding.
    m_buffered = size;
}

void Sha256Blocks::finish(unsigned char out[32])
{
    // Taken before the padding goes through update, which adds to m_length.
    const uint64_t bits = m_length * 8;
    unsigned char tail[72] = {0x80};
    // Leaves exactly 8 bytes for the length at the end of a block. With 3 bytes buffered pad is 53
    // (3 + 53 + 8 = 64); with 60 it is 60, filling two blocks. It is at least 1, so the 0x80
    // always fits, and at most 64, hence the 72 bytes of tail.
    const size_t pad = (m_buffered < 56 ? 56 : 120) - m_buffered;
    for (int i = 0; i < 8; ++i)
        tail[pad + size_t(i)] = static_cast<unsigned char>(bits >> (56 - 8 * i));
    update(tail, pad + 8);
    for (int i = 0; i < 8; ++i) {
        out[4 * i] = static_cast<unsigned char>(m_state[i] >> 24);
        out[4 * i + 1] = static_cast<unsigned char>(m_state[i] >> 16);
        out[4 * i + 2] = static_cast<unsigned char>(m_state[i] >> 8);
        out[4 * i + 3] = static_cast<unsigned char>(m_state[i]);
    }
}

QByteArray sha256Of(const QByteArray &data)
{
    QByteArray out(32, Qt::Uninitialized);
    Sha256Blocks h;
    h.update(data.constData(), size_t(data.size()));
    h.finish(reinterpret_cast<unsigned char *>(out.data()));
    return out;
}

void hmacSha256(const QByteArray &key, const char *data, size_t size, unsigned char out[32])
{
    hmacSha256(key, {QByteArrayView(data, qsizetype(size))}, out);
}

void hmacSha256(const QByteArray &key, std::initializer_list<QByteArrayView> parts, unsigned char out[32])
{
    // Zeros pad a short key to the block size; a key over 64 bytes is replaced by its 32-byte
    // digest, and one of exactly 64 is used as it is.
    unsigned char k[64] = {};
    if (key.size() > 64) {
        Sha256Blocks h;
        h.update(key.constData(), size_t(key.size()));
        h.finish(k);
    } else {
        std::memcpy(k, key.constData(), size_t(key.size()));
    }
    unsigned char pad[64];
    for (int i = 0; i < 64; ++i)
        pad[i] = k[i] ^ 0x36;
    Sha256Blocks inner;
    inner.update(pad, 64);
    // The parts are hashed back to back, so "ab" and "c" give the same result as "abc".
    for (const QByteArrayView part : parts)
        inner.update(part.data(), size_t(part.size()));
    unsigned char innerDigest[32];
    inner.finish(innerDigest);
    // pad can be reused, as inner has already taken in its first contents.
    for (int i = 0; i < 64; ++i)
        pad[i] = k[i] ^ 0x5c;
    Sha256Blocks outer;
    outer.update(pad, 64);
    outer.update(innerDigest, 32);
    outer.finish(out);
}
