/*
 * Builds 16-bit PCM WAV headers and writes such a file piece by piece. open puts down a header for
 * zero frames, write converts floats and counts the frames, and close goes back to the start and
 * writes the header again with the final count. The second header must be as long as the first, or
 * it would overwrite sound, so the channel count and m_bext stay fixed while the file is open. The
 * first failure is kept in m_error and makes close return false.
 */
#include "studio/audio/wavwriter.h"

#include "common/openfailure.h"

extern "C" {
#include <libavutil/error.h>
}

#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <vector>

namespace {

// 12 bytes of RIFF head, 24 of format chunk and 8 of data chunk head make 44; the extensible
// format body has 40 bytes instead of 16, hence 68.
constexpr int kPlainHeader = 44;
constexpr int kExtensibleHeader = 68;

void put16(QByteArray &b, quint16 v) { char c[2]; qToLittleEndian(v, c); b.append(c, 2); }
void put32(QByteArray &b, quint32 v) { char c[4]; qToLittleEndian(v, c); b.append(c, 4); }

} // namespace

QByteArray bextChunk(qint64 timeReference, const QDateTime &origination, const QString &description)
{
    constexpr int kBextBytes = 602; // the fixed fields of version 1, no coding history
    // Cuts or zero-pads the text to exactly size bytes, because the chunk's fields are found by
    // their offset: a 7-byte name in a 32-byte field is followed by 25 zeros.
    const auto field = [](QByteArray &b, const QByteArray &text, int size) {
        b.append(text.left(size));
        b.append(QByteArray(size - int(std::min<qsizetype>(text.size(), size)), '\0'));
    };
    QByteArray b;
    b.append("bext");
    put32(b, kBextBytes);
    field(b, description.toUtf8(), 256);
    field(b, QByteArrayLiteral("Tremola"), 32);            // originator
    field(b, QByteArray(), 32);                             // originator reference
    field(b, origination.toString(QStringLiteral("yyyy-MM-dd")).toLatin1(), 10);
    field(b, origination.toString(QStringLiteral("HH:mm:ss")).toLatin1(), 8);
    // A negative reference becomes 0. The 64-bit count goes out as two words, the low one first:
    // 13 hours at 96000 Hz are 4492800000 samples, written as 197832704 and then 1.
    const quint64 reference = quint64(std::max<qint64>(0, timeReference));
    put32(b, quint32(reference & 0xFFFFFFFFu));
    put32(b, quint32(reference >> 32));
    put16(b, 1);                // version
    field(b, QByteArray(), 64); // no UMID
    field(b, QByteArray(), 190); // loudness fields unset and the reserved bytes
    return b;
}

QByteArray wavHeader(int channels, int rate, qint64 frames, const QByteArray &bext)
{
    const bool extensible = channels > 2;
    const qint64 headerBytes = (extensible ? kExtensibleHeader : kPlainHeader) + bext.size();
    // Past 4 GiB the 32-bit sizes cannot tell the truth: both stop at the
    // largest whole frame that still fits, so readers play that much.
    const qint64 block = qint64(channels) * 2;
    // The RIFF size leaves out the file's first 8 bytes but counts the rest of the header. For
    // plain stereo the limit is 4294967295 - 36 = 4294967259, cut to 4294967256 to end on a whole
    // 4-byte frame.
    qint64 limit = 0xFFFFFFFFLL - (headerBytes - 8);
    limit -= limit % block;
    const quint32 data = quint32(std::min<qint64>(frames * block, limit));
    QByteArray b;
    b.append("RIFF");
    put32(b, quint32(headerBytes - 8) + data);
    b.append("WAVE");
    b.append("fmt ");
    put32(b, extensible ? 40 : 16);
    // 0xFFFE says that the real format stands in the GUID further down.
    put16(b, extensible ? 0xFFFE : 1);
    put16(b, quint16(channels));
    put32(b, quint32(rate));
    put32(b, quint32(rate * channels * 2));
    put16(b, quint16(channels * 2));
    put16(b, 16);
    if (extensible) {
        // The extension holds 22 bytes: 2 for the valid bits, 4 for the speaker mask and 16 for
        // the GUID.
        put16(b, 22);
        put16(b, 16);
        // 5.1: FL FR FC LFE BL BR; 7.1 adds SL SR.
        put32(b, channels == 8 ? 0x63F : channels == 6 ? 0x3F : 0);
        // KSDATAFORMAT_SUBTYPE_PCM
        static const unsigned char guid[16] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                               0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
        b.append(reinterpret_cast<const char *>(guid), 16);
    }
    b.append(bext);
    b.append("data");
    put32(b, data);
    return b;
}

WavWriter::~WavWriter()
{
    close();
}

bool WavWriter::open(const QString &path, int channels, int rate, qint64 timeReference, const QDateTime &origination)
{
    if (!open(path, channels, rate))
        return false;
    // This must follow the plain open, which clears m_bext. The longer header then replaces the
    // plain one from the start, before there is any sound it could overwrite.
    m_bext = bextChunk(timeReference, origination, QString());
    const QByteArray h = wavHeader(channels, rate, 0, m_bext);
    return m_file.seek(0) && m_file.write(h) == h.size();
}

bool WavWriter::open(const QString &path, int channels, int rate)
{
    // Completes the header of a file still open, while m_channels, m_rate and m_frames still
    // describe it.
    close();
    m_bext.clear();
    if (channels < 1 || channels > 8 || rate <= 0)
        return false;
    m_channels = channels;
    m_rate = rate;
    m_frames = 0;
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray h = wavHeader(channels, rate, 0);
    return m_file.write(h) == h.size();
}

bool WavWriter::write(const float *interleaved, int frames)
{
    // An empty piece is no failure while the file is open.
    if (!m_file.isOpen() || frames <= 0)
        return m_file.isOpen();
    std::vector<qint16> pcm(size_t(frames) * size_t(m_channels));
    for (size_t i = 0; i < pcm.size(); ++i) {
        // Scaling by 32767 keeps both ends in range: 1 becomes 32767 and -1 becomes -32767.
        const float v = std::clamp(interleaved[i], -1.f, 1.f);
        pcm[i] = qToLittleEndian(qint16(std::lround(v * 32767.f)));
    }
    const qint64 bytes = qint64(pcm.size() * sizeof(qint16));
    if (m_file.write(reinterpret_cast<const char *>(pcm.data()), bytes) != bytes) {
        if (m_error.isEmpty())
            m_error = qt_error_string(errno);
        return false;
    }
    // Counted only once all the bytes were accepted, since close derives the header's sizes from
    // this.
    m_frames += frames;
    return true;
}

bool WavWriter::close()
{
    if (!m_file.isOpen())
        return true;
    // QFile's own words for a failed flush are "Unknown error": the system's
    // reason (a full disk) is taken where a step fails.
    int failure = 0;
    // Reads errno straight after the failing step, before a later call can change it, and keeps
    // the first reason only.
    const auto step = [&failure](bool done) {
        if (!done && failure == 0)
            failure = errno;
        return done;
    };
    bool ok = step(m_file.seek(0));
    const QByteArray h = wavHeader(m_channels, m_rate, m_frames, m_bext);
    ok = ok && step(m_file.write(h) == h.size());
    // step stands before the && so that the flush runs even after a failed seek or header write.
    ok = step(m_file.flush()) && ok;
    // A buffered write that failed earlier leaves its error behind.
    ok = ok && m_file.error() == QFileDevice::NoError;
    if (!ok && m_error.isEmpty())
        m_error = failure != 0 ? OpenFailure::reason(AVERROR(failure), OpenFailure::Way::Write)
                                : OpenFailure::reason(m_file, OpenFailure::Way::Write);
    m_file.close();
    return ok && m_error.isEmpty();
}
