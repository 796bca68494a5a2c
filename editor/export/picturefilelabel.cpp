/*
 * Makes the picture files of a sequence state the colours they hold. The constructor's codec key
 * picks the kind; for a key other than "exr" or "dpx" both steps succeed and change nothing. An
 * EXR picture needs the two steps in order: prepare() turns the frame's values linear in place
 * before encoding, then label() writes the chromaticities into the encoded file's header. A DPX
 * picture passes prepare() untouched, and label() overwrites two code bytes in it.
 */
#include "editor/export/picturefilelabel.h"

#include "common/bands.h"
#include "common/srgbcurve.h"

extern "C" {
#include <libavcodec/packet.h>
#include <libavutil/frame.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>

namespace editor {

namespace {

// A power of two, so scaling a float by it is exact and a value below 1 lands below the last step.
constexpr int kGridSteps = 4096;
// Where DPX keeps the first image element's transfer and colorimetric codes.
constexpr int kDpxTransferAt = 801;
constexpr int kDpxColorimetricAt = 802;
constexpr quint8 kDpxItu709 = 6;
// One OpenEXR scan-line chunk holds this many lines, by compression code.
constexpr int kExrLinesPerChunk[] = {1, 1, 1, 16, 32, 16, 32, 32, 32, 256};
// x, y of red, green, blue and white.
constexpr float kBt709Chromaticities[] = {0.64f, 0.33f, 0.30f, 0.60f, 0.15f, 0.06f, 0.3127f, 0.3290f};

quint32 readLe32(const uint8_t *p)
{
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

// Inserts the chromaticities attribute at the end of a scan-line EXR
// header and moves the chunk offsets that follow by its size.
bool labelExr(AVPacket *packet, const float (&chromaticities)[8])
{
    const uint8_t *d = packet->data;
    const int size = packet->size;
    if (size < 8 || readLe32(d) != 20000630u)
        return false;
    int at = 8;
    int compression = -1;
    qint64 lines = -1;
    // Walks the attributes: name, zero, type, zero, four size bytes, value; an empty name ends the
    // header. Without a closing zero strnlen() returns the whole rest, so the next position falls
    // past the end and the walk gives up before strcmp() can overrun.
    while (at < size && d[at] != 0) {
        const auto *name = reinterpret_cast<const char *>(d + at);
        const int nameLength = int(strnlen(name, size_t(size - at)));
        const int typeAt = at + nameLength + 1;
        if (typeAt >= size)
            return false;
        const int typeLength = int(strnlen(reinterpret_cast<const char *>(d + typeAt), size_t(size - typeAt)));
        const int sizeAt = typeAt + typeLength + 1;
        if (sizeAt + 4 > size)
            return false;
        // Held in 64 bits so that a huge size fails the check below instead of wrapping round.
        const qint64 valueSize = readLe32(d + sizeAt);
        const int valueAt = sizeAt + 4;
        if (valueAt + valueSize > size)
            return false;
        if (std::strcmp(name, "chromaticities") == 0)
            return true;
        if (std::strcmp(name, "compression") == 0 && valueSize == 1)
            compression = d[valueAt];
        // Last row minus first row plus one: rows 0 to 1079 make 1080 lines.
        if (std::strcmp(name, "dataWindow") == 0 && valueSize == 16)
            lines = qint64(qint32(readLe32(d + valueAt + 12))) - qint32(readLe32(d + valueAt + 4)) + 1;
        at = valueAt + int(valueSize);
    }
    if (at >= size || compression < 0 || compression >= int(std::size(kExrLinesPerChunk)) || lines <= 0)
        return false;
    // Rounded up, as the last chunk may be partly filled: 1080 lines at 16 per chunk give 1095 /
    // 16 = 68 chunks, each with an 8-byte offset after the header.
    const qint64 chunks = (lines + kExrLinesPerChunk[compression] - 1) / kExrLinesPerChunk[compression];
    if (at + 1 + chunks * 8 > size)
        return false;

    static const char kName[] = "chromaticities";
    // Name and type are the same word, 15 bytes each with the closing zero; with 4 size bytes and
    // 32 bytes of floats that makes 66.
    const int insert = int(2 * sizeof kName + 4 + sizeof chromaticities);
    if (av_packet_make_writable(packet) < 0 || av_grow_packet(packet, insert) < 0)
        return false;
    // Growing may move the buffer, so d must not be used from here on.
    uint8_t *w = packet->data;
    std::memmove(w + at + insert, w + at, size_t(size - at));
    uint8_t *p = w + at;
    std::memcpy(p, kName, sizeof kName);
    std::memcpy(p + sizeof kName, kName, sizeof kName);
    p += 2 * sizeof kName;
    const quint32 valueSize = sizeof chromaticities;
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(valueSize >> (8 * i));
    std::memcpy(p + 4, chromaticities, sizeof chromaticities); // little-endian, as EXR stores floats
    // Skips the header's closing zero, which moved along with the rest. The offsets count from the
    // start of the file, so each grows by the bytes put in before the chunks.
    uint8_t *offsets = w + at + insert + 1;
    for (qint64 i = 0; i < chunks; ++i) {
        quint64 offset = 0;
        for (int b = 0; b < 8; ++b)
            offset |= quint64(offsets[i * 8 + b]) << (8 * b);
        offset += quint64(insert);
        for (int b = 0; b < 8; ++b)
            offsets[i * 8 + b] = uint8_t(offset >> (8 * b));
    }
    return true;
}

bool labelDpx(AVPacket *packet, quint8 code)
{
    // The length test comes first: it covers both the four compared bytes and the two written
    // below.
    if (packet->size <= kDpxColorimetricAt
        || (std::memcmp(packet->data, "SDPX", 4) != 0 && std::memcmp(packet->data, "XPDS", 4) != 0))
        return false;
    if (av_packet_make_writable(packet) < 0)
        return false;
    packet->data[kDpxTransferAt] = code;
    packet->data[kDpxColorimetricAt] = code;
    return true;
}

} // namespace

PictureFileLabel::PictureFileLabel(const QString &codecKey)
{
    if (codecKey == QLatin1String("exr")) {
        m_kind = Kind::Exr;
        // One entry more than there are steps, so that grid[i + 1] exists for the last step too.
        m_linear = std::make_unique<float[]>(kGridSteps + 1);
        for (int i = 0; i <= kGridSteps; ++i)
            m_linear[i] = float(srgb::toLinear(double(i) / kGridSteps));
    } else if (codecKey == QLatin1String("dpx")) {
        m_kind = Kind::Dpx;
    }
}

PictureFileLabel::~PictureFileLabel() = default;

bool PictureFileLabel::prepare(AVFrame *frame)
{
    if (m_kind != Kind::Exr)
        return true;
    if (frame->format != AV_PIX_FMT_GBRPF32LE && frame->format != AV_PIX_FMT_GBRAPF32LE)
        return false;
    // The rows are rewritten in place, so the frame must have its own data before the bands start
    // on it.
    if (av_frame_make_writable(frame) < 0)
        return false;
    const float *grid = m_linear.get();
    bands::run(frame->height, 0, [frame, grid](int first, int end) {
        for (int plane = 0; plane < 3; ++plane) { // G, B, R; alpha stays as it is
            for (int y = first; y < end; ++y) {
                auto *row = reinterpret_cast<float *>(frame->data[plane] + qint64(y) * frame->linesize[plane]);
                for (int x = 0; x < frame->width; ++x) {
                    const float v = row[x];
                    if (v > 0 && v < 1) {
                        // Linear between two grid points: 0.30005 gives 1229.0048, so entry 1229
                        // plus about 0.005 of the way to 1230. Values of 1 and above lie off the
                        // grid and are computed directly; negative ones become 0.
                        const float at = v * kGridSteps;
                        const int i = int(at);
                        row[x] = grid[i] + (grid[i + 1] - grid[i]) * (at - float(i));
                    } else {
                        row[x] = v <= 0 ? 0.0f : float(srgb::toLinear(double(v)));
                    }
                }
            }
        }
    });
    return true;
}

bool PictureFileLabel::label(AVPacket *packet)
{
    switch (m_kind) {
    case Kind::Exr:
        return labelExr(packet, kBt709Chromaticities);
    case Kind::Dpx:
        return labelDpx(packet, kDpxItu709);
    case Kind::None:
        break;
    }
    return true;
}

} // namespace editor
