#include "editor/effects/vfx/mattes.h"

#include "common/bands.h"
#include "common/coveredrect.h"
#include "editor/effects/afx.h"

#include <QColorSpace>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>

namespace editor::afx {

namespace {

int alphaByte(float m)
{
    return std::clamp(int(m * 255.f + 0.5f), 0, 255);
}

} // namespace

Matte alphaOf(const QImage &picture)
{
    const int w = picture.width(), h = picture.height();
    Matte out(size_t(w) * size_t(h));
    const uchar *bits = picture.constBits();
    const qsizetype stride = picture.bytesPerLine();
    inBands(h, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const auto *row = reinterpret_cast<const uint32_t *>(bits + stride * y);
            float *m = out.data() + size_t(y) * size_t(w);
            for (int x = 0; x < w; ++x)
                m[x] = float(row[x] >> 24) / 255.f;
        }
    });
    return out;
}

void setAlpha(QImage &picture, const Matte &matte)
{
    const int w = picture.width(), h = picture.height();
    if (matte.size() != size_t(w) * size_t(h) || !picture.bits())
        return;
    uchar *bits = picture.bits();
    const qsizetype stride = picture.bytesPerLine();
    inBands(h, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            auto *row = reinterpret_cast<uint32_t *>(bits + stride * y);
            const float *m = matte.data() + size_t(y) * size_t(w);
            for (int x = 0; x < w; ++x) {
                const uint32_t p = row[x];
                const uint32_t a = p >> 24;
                const uint32_t d = uint32_t(alphaByte(m[x]));
                if (d == a)
                    continue;
                // Scaled to alpha 0 every channel is 0 too.
                if (a == 0 || d == 0) {
                    row[x] = 0;
                    continue;
                }
                const float k = float(d) / float(a);
                const auto channel = [d, k](uint32_t c) { return std::min(d, uint32_t(float(c) * k + 0.5f)); };
                row[x] =
                    (d << 24) | (channel((p >> 16) & 255) << 16) | (channel((p >> 8) & 255) << 8) | channel(p & 255);
            }
        }
    });
}

namespace {

template <bool grow>
float pick(float a, float b)
{
    return grow ? std::max(a, b) : std::min(a, b);
}

// The filter with its kind fixed, so the passes' inner loops hold no choice.
template <bool grow>
void spreadBy(Matte &matte, int width, int height, int radius)
{
    // Every place of work is written before it is read; the calling thread
    // keeps it between frames.
    // The bands reach it through a reference, so they share the calling thread's.
    thread_local Matte kept;
    Matte &work = kept;
    work.resize(matte.size());
    const float start = grow ? 0.f : 1.f;
    inBands(height, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const float *in = matte.data() + size_t(y) * size_t(width);
            float *out = work.data() + size_t(y) * size_t(width);
            const auto clamped = [&](int x) {
                float v = start;
                for (int k = -radius; k <= radius; ++k)
                    v = pick<grow>(v, in[std::clamp(x + k, 0, width - 1)]);
                out[x] = v;
            };
            // Inside the edges each place takes its taps in the same order,
            // tap by tap across the row.
            const int first = std::min(radius, width), last = std::max(first, width - radius);
            for (int x = 0; x < first; ++x)
                clamped(x);
            std::fill(out + first, out + last, start);
            for (int k = -radius; k <= radius; ++k)
                for (int x = first; x < last; ++x)
                    out[x] = pick<grow>(out[x], in[x + k]);
            for (int x = last; x < width; ++x)
                clamped(x);
        }
    });
    // Row by row, so the column pass reads memory in order.
    inBands(height, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            float *out = matte.data() + size_t(y) * size_t(width);
            std::fill(out, out + width, start);
            for (int k = -radius; k <= radius; ++k) {
                const float *in = work.data() + size_t(std::clamp(y + k, 0, height - 1)) * size_t(width);
                for (int x = 0; x < width; ++x)
                    out[x] = pick<grow>(out[x], in[x]);
            }
        }
    });
}

} // namespace

void spread(Matte &matte, int width, int height, int radius, bool grow)
{
    if (radius < 1 || width <= 0 || height <= 0 || matte.size() != size_t(width) * size_t(height))
        return;
    if (grow)
        spreadBy<true>(matte, width, height, radius);
    else
        spreadBy<false>(matte, width, height, radius);
}

namespace {

// Up to this box the sums across are taken place by place, eight at a time.
constexpr int kMaxDirectBox = 8;

// One pass of the shared box blur on one channel of bytes: each row boxed
// across, then the rows boxed down, edge places repeated, each box's sum
// floored over its size. The picture blur takes the same steps on each
// channel of a word, so a matte's grey bytes come out as its red ones. Where
// the box allows, eight places at a time in 16-bit lanes.
void boxPass(uint8_t *plane, uint8_t *across, int w, int h, int box)
{
    const uint32_t d = uint32_t(2 * box + 1);
    const uint16_t m16 = boxMeanMultiplier(d);
    // n / d floored by a multiply and shift where that is exact (as the
    // shared blur's divider has it), else by division.
    const bool shifted = d <= 256;
    const uint32_t m = (uint32_t(1) << 24) / d + 1;
    const auto mean = [&](uint32_t n) { return uint8_t(shifted ? (n * m) >> 24 : n / d); };
    const __m128i zero = _mm_setzero_si128(), M = _mm_set1_epi16(short(m16));
    const auto bytesOf = [&](const uint8_t *p) {
        return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(p)), zero);
    };
    const auto storeMeans = [&](uint8_t *p, __m128i sums) {
        const __m128i q = _mm_mulhi_epu16(sums, M);
        _mm_storel_epi64(reinterpret_cast<__m128i *>(p), _mm_packus_epi16(q, q));
    };
    inBands(h, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const uint8_t *s = plane + size_t(y) * size_t(w);
            uint8_t *o = across + size_t(y) * size_t(w);
            const auto at = [&](int j) { return uint32_t(s[std::clamp(j, 0, w - 1)]); };
            if (m16 && box <= kMaxDirectBox) {
                const auto one = [&](int j) {
                    uint32_t sum = 0;
                    for (int k = j - box; k <= j + box; ++k)
                        sum += at(k);
                    o[j] = mean(sum);
                };
                int j = 0;
                for (; j < std::min(box, w); ++j)
                    one(j);
                for (; j + 8 + box <= w; j += 8) {
                    __m128i sums = zero;
                    for (int k = -box; k <= box; ++k)
                        sums = _mm_add_epi16(sums, bytesOf(s + j + k));
                    storeMeans(o + j, sums);
                }
                for (; j < w; ++j)
                    one(j);
                continue;
            }
            uint32_t sum = 0;
            for (int j = -box; j <= box; ++j)
                sum += at(j);
            const int first = std::min(box, w), last = std::max(first, w - box - 1);
            int j = 0;
            for (; j < first; ++j, sum += at(j + box) - at(j - box - 1))
                o[j] = mean(sum);
            for (; j < last; ++j, sum += uint32_t(s[j + box]) - uint32_t(s[j - box - 1]))
                o[j] = mean(sum);
            for (; j < w; ++j, sum += at(j + box) - at(j - box - 1))
                o[j] = mean(sum);
        }
    });
    inBands(h, [&](int y0, int y1) {
        // A box's sum stays below 2^16 wherever the 16-bit means are exact.
        std::vector<uint32_t> sums(size_t(w), 0u);
        std::vector<uint16_t> narrow(m16 ? size_t(w) : 0, 0);
        const auto row = [&](int j) { return across + size_t(std::clamp(j, 0, h - 1)) * size_t(w); };
        for (int j = y0 - box; j <= y0 + box; ++j) {
            const uint8_t *r = row(j);
            for (int x = 0; x < w; ++x)
                sums[size_t(x)] += r[x];
        }
        const int wide = m16 ? w / 8 * 8 : 0;
        for (int x = 0; x < wide; ++x)
            narrow[size_t(x)] = uint16_t(sums[size_t(x)]);
        for (int y = y0; y < y1; ++y) {
            uint8_t *o = plane + size_t(y) * size_t(w);
            const uint8_t *in = row(y + box + 1), *out = row(y - box);
            for (int x = 0; x < wide; x += 8) {
                auto *lanes = reinterpret_cast<__m128i *>(narrow.data() + x);
                const __m128i now = _mm_loadu_si128(lanes);
                storeMeans(o + x, now);
                _mm_storeu_si128(lanes, _mm_sub_epi16(_mm_add_epi16(now, bytesOf(in + x)), bytesOf(out + x)));
            }
            for (int x = wide; x < w; ++x) {
                o[x] = mean(sums[size_t(x)]);
                sums[size_t(x)] += uint32_t(in[x]) - uint32_t(out[x]);
            }
        }
    });
}

} // namespace

void blurMatte(Matte &matte, int width, int height, int radius)
{
    if (radius <= 0 || width <= 0 || height <= 0 || matte.size() != size_t(width) * size_t(height))
        return;
    // The matte's bytes, as a grey picture of it holds them in each channel.
    // The calling thread keeps the planes between frames, and the bands
    // reach them through the references.
    thread_local std::vector<uint8_t> keptBytes, keptAcross;
    std::vector<uint8_t> &bytes = keptBytes, &across = keptAcross;
    bytes.resize(matte.size());
    across.resize(matte.size());
    // Every box of one byte means that byte, so a matte of one value comes
    // back as that value's byte over 255 (often the whole frame is opaque).
    const float first = matte.front();
    std::atomic<bool> uniform{true};
    inBands(height, [&](int y0, int y1) {
        bool same = true;
        for (size_t i = size_t(y0) * size_t(width); i < size_t(y1) * size_t(width); ++i) {
            same &= matte[i] == first;
            bytes[i] = uchar(std::clamp(matte[i] * 255.f + 0.5f, 0.f, 255.f));
        }
        if (!same)
            uniform.store(false, std::memory_order_relaxed);
    });
    if (uniform.load()) {
        const float level = float(uchar(std::clamp(first * 255.f + 0.5f, 0.f, 255.f))) / 255.f;
        inBands(height, [&](int y0, int y1) {
            std::fill(matte.begin() + ptrdiff_t(y0) * width, matte.begin() + ptrdiff_t(y1) * width, level);
        });
        return;
    }
    // The shared blur's three passes of its box.
    const int box = std::max(1, radius / 2);
    // Boxes of clear places are clear (sums floored), so a cut-out's matte is
    // blurred only over its figure's box and the passes' reach round it: with
    // this margin the part's edges stay clear through every pass, and
    // repeating them reads as the clear places beyond would.
    const QRect covered = coveredRect(bytes.data(), width, height, width);
    const int margin = 3 * box + 2;
    const QRect part = covered.adjusted(-margin, -margin, margin, margin) & QRect(0, 0, width, height);
    if (part.width() == width && part.height() == height) {
        for (int pass = 0; pass < 3; ++pass)
            boxPass(bytes.data(), across.data(), width, height, box);
        inBands(height, [&](int y0, int y1) {
            for (size_t i = size_t(y0) * size_t(width); i < size_t(y1) * size_t(width); ++i)
                matte[i] = float(bytes[i]) / 255.f;
        });
        return;
    }
    const int pw = part.width(), ph = part.height();
    thread_local std::vector<uint8_t> keptPart;
    std::vector<uint8_t> &inPart = keptPart;
    inPart.resize(size_t(pw) * size_t(ph));
    inBands(ph, [&](int r0, int r1) {
        for (int r = r0; r < r1; ++r)
            std::memcpy(inPart.data() + size_t(r) * size_t(pw),
                        bytes.data() + size_t(part.y() + r) * size_t(width) + size_t(part.x()), size_t(pw));
    });
    for (int pass = 0; pass < 3; ++pass)
        boxPass(inPart.data(), across.data(), pw, ph, box);
    inBands(height, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            float *row = matte.data() + size_t(y) * size_t(width);
            if (y < part.y() || y >= part.y() + ph) {
                std::fill(row, row + width, 0.f);
                continue;
            }
            const uint8_t *from = inPart.data() + size_t(y - part.y()) * size_t(pw);
            std::fill(row, row + part.x(), 0.f);
            for (int x = 0; x < pw; ++x)
                row[part.x() + x] = float(from[x]) / 255.f;
            std::fill(row + part.x() + pw, row + width, 0.f);
        }
    });
}

bool allOpaque(const QImage &picture)
{
    if (picture.depth() != 32)
        return false;
    const int w = picture.width();
    const uchar *bits = picture.constBits();
    const qsizetype stride = picture.bytesPerLine();
    std::atomic<bool> seeThrough{false};
    inBands(picture.height(), [&](int y0, int y1) {
        for (int y = y0; y < y1 && !seeThrough.load(std::memory_order_relaxed); ++y) {
            const auto *row = reinterpret_cast<const uint32_t *>(bits + stride * y);
            uint32_t all = ~0u;
            for (int x = 0; x < w; ++x)
                all &= row[x];
            if ((all >> 24) != 255)
                seeThrough.store(true, std::memory_order_relaxed);
        }
    });
    return !seeThrough.load();
}

QImage copiedInBands(const QImage &picture)
{
    if (picture.isNull() || picture.depth() != 32)
        return picture.copy();
    QImage out(picture.size(), picture.format());
    uchar *to = out.bits();
    if (!to)
        return out;
    out.setColorSpace(picture.colorSpace());
    out.setDevicePixelRatio(picture.devicePixelRatio());
    out.setDotsPerMeterX(picture.dotsPerMeterX());
    out.setDotsPerMeterY(picture.dotsPerMeterY());
    out.setOffset(picture.offset());
    for (const QString &key : picture.textKeys())
        out.setText(key, picture.text(key));
    const uchar *from = picture.constBits();
    const qsizetype toLine = out.bytesPerLine(), fromLine = picture.bytesPerLine();
    const size_t rowBytes = size_t(picture.width()) * 4;
    inBands(picture.height(), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y)
            std::memcpy(to + toLine * y, from + fromLine * y, rowBytes);
    });
    return out;
}

void showMatte(QImage &picture, const Matte &matte)
{
    const int w = picture.width(), h = picture.height();
    if (matte.size() != size_t(w) * size_t(h) || !picture.bits())
        return;
    for (int y = 0; y < h; ++y) {
        auto *row = reinterpret_cast<uint32_t *>(picture.scanLine(y));
        const float *m = matte.data() + size_t(y) * size_t(w);
        for (int x = 0; x < w; ++x) {
            const uint32_t v = uint32_t(alphaByte(m[x]));
            row[x] = 0xff000000u | (v << 16) | (v << 8) | v;
        }
    }
}

QRectF opaqueBounds(const QImage &picture)
{
    const int w = picture.width(), h = picture.height();
    // Every second row in bands, each band's box joined to the others': the
    // smallest and largest places are the same in any order.
    int x0 = w, y0 = h, x1 = -1, y1 = -1;
    std::mutex joining;
    inBands((h + 1) / 2, [&](int r0, int r1) {
        int bx0 = w, by0 = h, bx1 = -1, by1 = -1;
        for (int y = 2 * r0; y < 2 * r1; y += 2) {
            const auto *row = reinterpret_cast<const uint32_t *>(picture.constScanLine(y));
            for (int x = 0; x < w; x += 2)
                if ((row[x] >> 24) >= 129) {
                    bx0 = std::min(bx0, x), bx1 = std::max(bx1, x);
                    by0 = std::min(by0, y), by1 = std::max(by1, y);
                }
        }
        const std::lock_guard<std::mutex> lock(joining);
        x0 = std::min(x0, bx0), x1 = std::max(x1, bx1);
        y0 = std::min(y0, by0), y1 = std::max(y1, by1);
    });
    if (x1 < 0)
        return QRectF(0, 0, w, h);
    return QRectF(x0, y0, x1 - x0 + 1, y1 - y0 + 1);
}

QImage blurredAroundCover(const QImage &picture, int radius)
{
    const int w = picture.width(), h = picture.height();
    if (picture.format() != QImage::Format_ARGB32_Premultiplied || w == 0 || h == 0)
        return blurred(picture, radius);
    const QRect covered = coveredRect(picture);
    if (covered.isEmpty())
        return picture.copy();
    // Each of the blur's passes spreads a pixel by at most its radius a side;
    // with this margin the box's edges stay transparent through every pass,
    // so repeating them reads as the transparent pixels beyond would.
    const int margin = 3 * std::max(1, radius) + 2;
    const QRect part = covered.adjusted(-margin, -margin, margin, margin) & picture.rect();
    if (part == picture.rect())
        return blurred(picture, radius);
    const qsizetype stride = picture.bytesPerLine();
    const QImage view(picture.constBits() + stride * part.y() + 4 * part.x(), part.width(), part.height(), stride,
                      QImage::Format_ARGB32_Premultiplied);
    const QImage done = blurred(view, radius);
    QImage out = bands::clearedPicture(picture.size());
    uchar *bits = out.bits();
    const qsizetype outStride = out.bytesPerLine();
    inBands(part.height(), [&](int r0, int r1) {
        for (int r = r0; r < r1; ++r)
            std::memcpy(bits + outStride * (part.y() + r) + 4 * part.x(), done.constScanLine(r),
                        size_t(part.width()) * 4);
    });
    return out;
}

uint32_t sampleBilinear(const QImage &picture, float x, float y)
{
    return sampleBilinear(PictureTaps(picture), x, y);
}

} // namespace editor::afx
