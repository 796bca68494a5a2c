// libFuzzer target for the RTMP receiver's reading of a peer: the input is
// what one connection sends (handshake, chunks, commands, media), fed to a
// session at once and again in pieces of changing sizes, as TCP may cut it.
// fuzz/run builds and runs it; by hand: ninja -C build-fuzz fuzz_rtmpsession, then
//   build-fuzz/fuzz-bin/fuzz_rtmpsession -dict=fuzz/rtmp/rtmp.dict fuzz/rtmp/corpus fuzz/rtmp/refused
// How the bytes are cut changes nothing of the FLV stream nor the outcome;
// the FLV stream is whole tags; what a session holds stays within its bounds;
// only the stream key publishes.
#include "studio/sources/rtmpsession.h"

#include <QByteArray>
#include <QtEndian>

#include <cstdio>
#include <cstdlib>

namespace {

const QString kKey = QStringLiteral("cam1key");
const QString kUnknownKey = QStringLiteral("cam1key-7Hq2vXw9LpZc4tRb");
// A session's unread bytes may hold one chunk's header beyond its bound,
// its output a handshake answer.
constexpr qsizetype kSlack = 18 + 2 * 1536 + 1 + 4096;

[[noreturn]] void fault(const char *what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

struct Outcome
{
    RtmpSession::State state = RtmpSession::State::Handshake;
    bool ended = false;
    QByteArray flv;
};

// Pieces of 1 to a few thousand bytes, their sizes following the input's length.
qsizetype pieceSize(quint32 *seed)
{
    static constexpr qsizetype kSizes[] = {1, 2, 3, 5, 11, 12, 13, 128, 129, 1536, 1537, 4096, 7};
    *seed = *seed * 1103515245u + 12345u;
    return kSizes[(*seed >> 16) % (sizeof kSizes / sizeof kSizes[0])];
}

Outcome run(const char *data, qsizetype size, bool cut, const QString &key = kKey)
{
    RtmpSession session(key);
    Outcome out;
    quint32 seed = quint32(size);
    qsizetype at = 0;
    bool open = true;
    while (open && at < size) {
        const qsizetype n = cut ? qMin(pieceSize(&seed), size - at) : size;
        open = session.feed(data + at, n);
        at += n;
        (void)session.takeOutput();
        out.flv += session.takeFlv();
        const qsizetype bound = session.published() ? 2 * RtmpSession::kPublishingBytes : 2 * RtmpSession::kUnprovenBytes;
        // A closing session is dropped with all it holds.
        if (open && session.heldBytes() > bound + kSlack)
            fault("a session holds more than its bound");
    }
    if (open != (session.state() != RtmpSession::State::Refused && session.state() != RtmpSession::State::Failed))
        fault("a session goes on in a closing state, or closes in another");
    out.state = session.state();
    out.ended = session.ended();
    out.flv += session.takeFlv();
    return out;
}

// The file header, then tags each followed by its own size, to the end.
void checkFlv(const QByteArray &flv)
{
    if (flv.isEmpty())
        return;
    if (flv.size() < 13 || !flv.startsWith("FLV\x01") || (quint8(flv.at(4)) & ~5u) != 0)
        fault("an FLV stream without its header");
    const auto *p = reinterpret_cast<const unsigned char *>(flv.constData());
    qsizetype at = 13;
    while (at < flv.size()) {
        if (flv.size() - at < 15)
            fault("an FLV tag cut short");
        const quint8 type = p[at];
        const qsizetype length = (qsizetype(p[at + 1]) << 16) | (p[at + 2] << 8) | p[at + 3];
        if (type != 8 && type != 9 && type != 18)
            fault("an FLV tag of another type");
        if (flv.size() - at < 11 + length + 4)
            fault("an FLV tag longer than the stream");
        if (qFromBigEndian<quint32>(p + at + 11 + length) != quint32(11 + length))
            fault("an FLV tag followed by another size");
        at += 11 + length + 4;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto *bytes = reinterpret_cast<const char *>(data);
    const Outcome whole = run(bytes, qsizetype(size), false);
    const Outcome pieces = run(bytes, qsizetype(size), true);
    if (whole.state != pieces.state || whole.ended != pieces.ended)
        fault("the outcome depends on how the bytes were cut");
    if (whole.flv != pieces.flv)
        fault("the FLV stream depends on how the bytes were cut");
    checkFlv(whole.flv);
    // Only a publish naming the key lets a camera in: talk that publishes
    // under the key never publishes under one it cannot know.
    if (whole.state == RtmpSession::State::Publishing && run(bytes, qsizetype(size), false, kUnknownKey).state
        == RtmpSession::State::Publishing)
        fault("published under another stream key");
    if (!whole.flv.isEmpty()
        && (whole.state == RtmpSession::State::Handshake || whole.state == RtmpSession::State::Talking))
        fault("FLV from a camera that did not publish");
    return 0;
}
