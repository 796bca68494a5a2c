#include "editor/render/packedpicture.h"

#include "editor/render/picturepool.h"

#include <QColorSpace>

#include <algorithm>
#include <cstring>

namespace editor {

namespace {

// A token's top two bits say what it is, the rest how many pixels it covers.
constexpr quint32 kLiteral = 0u << 30; // that many pixels follow
constexpr quint32 kRun = 1u << 30;     // one pixel follows, repeated
constexpr quint32 kAbove = 2u << 30;   // the pixels one row up, again
constexpr quint32 kKindMask = 3u << 30;
constexpr quint32 kLongest = (1u << 30) - 1;
// Shorter spans cost more as tokens than as literal pixels.
constexpr qsizetype kShortestSpan = 4;
// How often the packing looks whether it still keeps to half the pixels it
// has read, so that footage that does not shrink is given up at once.
constexpr qsizetype kPaceEvery = 4096;

qsizetype sameRun(const quint32 *w, qsizetype i, qsizetype n)
{
    const qsizetype end = std::min(n, i + qsizetype(kLongest));
    qsizetype j = i + 1;
    while (j < end && w[j] == w[i])
        ++j;
    return j - i;
}

qsizetype sameAbove(const quint32 *w, qsizetype i, qsizetype n, qsizetype width)
{
    if (i < width)
        return 0;
    const qsizetype end = std::min(n, i + qsizetype(kLongest));
    qsizetype j = i;
    while (j < end && w[j] == w[j - width])
        ++j;
    return j - i;
}

// The tokens of the pixels, or nothing when they would take more than limit words.
bool pack(const quint32 *w, qsizetype n, qsizetype width, qsizetype limit, std::vector<quint32> &out)
{
    qsizetype literalFrom = -1;
    const auto closeLiteral = [&](qsizetype to) {
        if (literalFrom < 0)
            return;
        // A literal never outgrows the picture it comes from, far below kLongest words.
        out.push_back(kLiteral | quint32(to - literalFrom));
        out.insert(out.end(), w + literalFrom, w + to);
        literalFrom = -1;
    };
    qsizetype i = 0;
    qsizetype nextPace = kPaceEvery;
    while (i < n) {
        if (i >= nextPace) {
            const qsizetype pending = literalFrom < 0 ? 0 : i - literalFrom;
            if (qsizetype(out.size()) + pending > i / 2 + kPaceEvery)
                return false;
            nextPace = i + kPaceEvery;
        }
        const qsizetype run = sameRun(w, i, n);
        const qsizetype above = run >= width ? 0 : sameAbove(w, i, n, width);
        const qsizetype span = std::max(run, above);
        if (span < kShortestSpan) {
            if (literalFrom < 0)
                literalFrom = i;
            ++i;
            if (qsizetype(out.size()) + (i - literalFrom) > limit)
                return false;
            continue;
        }
        closeLiteral(i);
        if (run >= above) {
            out.push_back(kRun | quint32(run));
            out.push_back(w[i]);
        } else {
            out.push_back(kAbove | quint32(above));
        }
        i += span;
        if (qsizetype(out.size()) > limit)
            return false;
    }
    closeLiteral(n);
    return qsizetype(out.size()) <= limit;
}

void unpack(const std::vector<quint32> &tokens, quint32 *w, qsizetype width)
{
    qsizetype i = 0;
    for (size_t p = 0; p < tokens.size();) {
        const quint32 token = tokens[p++];
        const qsizetype count = qsizetype(token & ~kKindMask);
        switch (token & kKindMask) {
        case kLiteral:
            std::memcpy(w + i, tokens.data() + p, size_t(count) * sizeof(quint32));
            p += size_t(count);
            break;
        case kRun:
            std::fill_n(w + i, count, tokens[p++]);
            break;
        default:
            // Copied a row at a time, so that every source pixel is already written.
            for (qsizetype done = 0; done < count;) {
                const qsizetype part = std::min(count - done, width);
                std::memcpy(w + i + done, w + i + done - width, size_t(part) * sizeof(quint32));
                done += part;
            }
            break;
        }
        i += count;
    }
}

} // namespace

PackedPicture::PackedPicture(const QImage &picture)
    : m_size(picture.size()),
      m_format(picture.format()),
      m_ratio(picture.devicePixelRatio()),
      m_dotsX(picture.dotsPerMeterX()),
      m_dotsY(picture.dotsPerMeterY())
{
    const qsizetype width = picture.width();
    const qsizetype n = width * picture.height();
    // Only whole-word pixels in rows without padding, and nothing beside the pixels.
    const bool plainWords = picture.depth() == 32 && picture.bytesPerLine() == width * 4 && n > 0
        && picture.textKeys().isEmpty() && !picture.colorSpace().isValid() && picture.offset().isNull();
    if (plainWords) {
        auto words = std::make_shared<std::vector<quint32>>();
        if (pack(reinterpret_cast<const quint32 *>(picture.constBits()), n, width, n / 2, *words)) {
            words->shrink_to_fit();
            m_words = std::move(words);
            return;
        }
    }
    m_plain = picture;
}

QImage PackedPicture::picture() const
{
    if (!m_words)
        return m_plain;
    QImage out = reusedPicture(m_size, m_format);
    if (out.isNull())
        return out;
    unpack(*m_words, reinterpret_cast<quint32 *>(out.bits()), m_size.width());
    out.setDevicePixelRatio(m_ratio);
    out.setDotsPerMeterX(m_dotsX);
    out.setDotsPerMeterY(m_dotsY);
    return out;
}

qsizetype PackedPicture::heldBytes() const
{
    return m_words ? qsizetype(m_words->size() * sizeof(quint32)) : m_plain.sizeInBytes();
}

} // namespace editor
