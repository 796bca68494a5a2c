#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <cstddef>
#include <cstdint>
#include <initializer_list>

// SHA-256 and HMAC-SHA-256 over whole buffers, with the processor's SHA
// instructions where it has them (several times quicker than the portable
// rounds, which serve elsewhere). Results equal any SHA-256.
class Sha256Blocks
{
public:
    Sha256Blocks();
    void update(const void *data, size_t size);
    // The digest (32 bytes); the object is spent afterwards.
    void finish(unsigned char out[32]);

    // One compression of a 64-byte block into state.
    static void compress(uint32_t state[8], const unsigned char *blocks, size_t count);
    static const uint32_t kInitial[8];
    // Whether compress uses the SHA instructions; false forces the portable
    // rounds on this thread (for tests comparing the two).
    static bool usesShaInstructions();
    static void setPortableOnThisThread(bool portable);

private:
    uint32_t m_state[8];
    unsigned char m_buffer[64];
    size_t m_buffered = 0;
    uint64_t m_length = 0;
};

QByteArray sha256Of(const QByteArray &data);
// HMAC-SHA-256 of data under key (32 bytes out).
void hmacSha256(const QByteArray &key, const char *data, size_t size, unsigned char out[32]);
// The same over the parts one after another, as if joined.
void hmacSha256(const QByteArray &key, std::initializer_list<QByteArrayView> parts, unsigned char out[32]);
