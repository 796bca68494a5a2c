/*
 * Encodes a list of pictures as an animated GIF. Each frame is brought to the first frame's size,
 * Palette picks up to 256 colours for it, indexFrame turns its pixels into palette indexes and
 * LzwWriter packs those. Palette, lookup table and code table start afresh with each frame, so
 * nothing carries over from one to the next. The bytes of a frame are written to the save file
 * before the next is encoded, and the file takes its final name only at the commit after the
 * trailer.
 */
#include "editor/export/gifwriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QSaveFile>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace editor {

namespace {

// The functions here belong to no QObject, so the translation context is given by hand.
QString tr(const char *text)
{
    return QCoreApplication::translate("GifWriter", text);
}

constexpr int kBins = 32768; // five bits a channel

// Keeps the top five bits of each channel, red highest: (255, 128, 8) gives 31, 16 and 1, so
// 32257. Channels must be within 0 to 255 for the result to stay below kBins.
int binOf(int r, int g, int b)
{
    return ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
}

struct Bin
{
    // The five-bit colour as binOf packs it, not a position in the bin list.
    int index;
    int count;
};

struct ColorBox
{
    // Begin is included and end is not. Together the boxes cover the bin list without overlapping.
    int begin; // into the bin list
    int end;
    // Pixels in the box, not bins.
    int count;
};

// Median cut over the frame's five-bit histogram: the box holding the most
// pixels is split across its widest channel at the pixel median until there
// are 256 boxes; each palette colour is the mean of the pixels in its box.
class Palette
{
public:
    explicit Palette(const QImage &frame)
    {
        // The sums keep the full eight-bit values, so palette colours are finer than the bins that
        // group them. They are 64-bit because a large frame's total would overflow 32 bits.
        std::vector<uint32_t> count(kBins, 0);
        std::vector<std::array<uint64_t, 3>> sum(kBins, {0, 0, 0});
        for (int y = 0; y < frame.height(); ++y) {
            const QRgb *line = reinterpret_cast<const QRgb *>(frame.constScanLine(y));
            for (int x = 0; x < frame.width(); ++x) {
                const int r = qRed(line[x]), g = qGreen(line[x]), b = qBlue(line[x]);
                const int bin = binOf(r, g, b);
                ++count[bin];
                sum[bin][0] += r;
                sum[bin][1] += g;
                sum[bin][2] += b;
            }
        }
        std::vector<Bin> bins;
        for (int i = 0; i < kBins; ++i)
            if (count[i])
                bins.push_back({i, int(count[i])});
        std::vector<ColorBox> boxes{{0, int(bins.size()), frame.width() * frame.height()}};
        while (boxes.size() < 256) {
            // The most crowded box that still holds more than one colour.
            int pick = -1;
            // On equal counts the earlier box wins. When every box is down to one bin nothing is
            // picked, so a frame with few colours ends with fewer than 256 boxes.
            for (int i = 0; i < int(boxes.size()); ++i)
                if (boxes[i].end - boxes[i].begin > 1 && (pick < 0 || boxes[i].count > boxes[pick].count))
                    pick = i;
            if (pick < 0)
                break;
            // A copy, because push_back below may move the vector's elements.
            ColorBox box = boxes[pick];
            int lo[3] = {31, 31, 31}, hi[3] = {0, 0, 0};
            for (int i = box.begin; i < box.end; ++i)
                for (int c = 0; c < 3; ++c) {
                    // Shifts of 10, 5 and 0 take out red, green and blue in turn.
                    const int v = (bins[i].index >> (10 - 5 * c)) & 31;
                    lo[c] = std::min(lo[c], v);
                    hi[c] = std::max(hi[c], v);
                }
            // On equal widths red goes before green and green before blue.
            int axis = 0;
            for (int c = 1; c < 3; ++c)
                if (hi[c] - lo[c] > hi[axis] - lo[axis])
                    axis = c;
            const int shift = 10 - 5 * axis;
            // Sorts only this box's stretch of the list, so the ranges of the other boxes stay
            // valid.
            std::sort(bins.begin() + box.begin, bins.begin() + box.end, [shift](const Bin &a, const Bin &b) {
                return ((a.index >> shift) & 31) < ((b.index >> shift) & 31);
            });
            int half = 0;
            int split = box.begin;
            // Bins go to the left while they fit in half the pixels, and the last bin always stays
            // on the right. Counts 3, 2, 2, 3 split after the second, at 5 of 10.
            while (split < box.end - 1 && half + bins[split].count <= box.count / 2)
                half += bins[split++].count;
            // A first bin heavier than half goes to the left alone: counts 5, 1, 1, 1 split into 5
            // and 3. Neither side is ever empty, so the loop always makes progress.
            if (split == box.begin)
                half += bins[split++].count;
            boxes[pick] = {box.begin, split, half};
            boxes.push_back({split, box.end, box.count - half});
        }
        // Entries past m_size stay zero, since the file holds 256 colours for each frame
        // regardless.
        m_colors.fill(0);
        m_size = int(boxes.size());
        for (int i = 0; i < m_size; ++i) {
            uint64_t s[3] = {0, 0, 0};
            uint64_t n = 0;
            for (int j = boxes[i].begin; j < boxes[i].end; ++j) {
                const int bin = bins[j].index;
                for (int c = 0; c < 3; ++c)
                    s[c] += sum[bin][c];
                n += count[bin];
            }
            if (n)
                m_colors[i] = qRgb(int(s[0] / n), int(s[1] / n), int(s[2] / n));
        }
        // -1 marks a five-bit colour that has not been looked up yet.
        m_lookup.assign(kBins, -1);
    }

    QRgb color(int i) const { return m_colors[i]; }

    // The nearest palette colour, found once per five-bit colour.
    int nearest(int r, int g, int b)
    {
        const int bin = binOf(r, g, b);
        int &cached = m_lookup[bin];
        if (cached >= 0)
            return cached;
        int best = 0;
        int bestDistance = INT32_MAX;
        // Measures from the middle of the bin, so the cached answer does not depend on which pixel
        // asked first: reds 200 to 207 all count as 204.
        const int cr = ((bin >> 10) & 31) * 8 + 4, cg = ((bin >> 5) & 31) * 8 + 4, cb = (bin & 31) * 8 + 4;
        for (int i = 0; i < std::max(1, m_size); ++i) {
            const int dr = qRed(m_colors[i]) - cr, dg = qGreen(m_colors[i]) - cg, db = qBlue(m_colors[i]) - cb;
            // A weighted squared distance in which green counts most and red least. On a tie the
            // lower index is kept.
            const int d = 2 * dr * dr + 4 * dg * dg + 3 * db * db;
            if (d < bestDistance) {
                bestDistance = d;
                best = i;
            }
        }
        cached = best;
        return best;
    }

private:
    std::array<QRgb, 256> m_colors;
    int m_size = 0;
    std::vector<int> m_lookup;
};

// Palette indexes of a frame, with Floyd-Steinberg error diffusion when asked.
std::vector<uint8_t> indexFrame(const QImage &frame, Palette &palette, bool dither)
{
    const int w = frame.width(), h = frame.height();
    std::vector<uint8_t> out(size_t(w) * size_t(h));
    // Two rows of errors, each with a spare column at both ends. Pixel x is kept at column x + 1,
    // so spreading to the left or right of an edge pixel needs no check.
    std::vector<int> errors(size_t(w + 2) * 3 * 2, 0);
    int *current = errors.data();
    int *next = errors.data() + size_t(w + 2) * 3;
    for (int y = 0; y < h; ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(frame.constScanLine(y));
        // After the swap this row still holds errors already used, so it is cleared first.
        std::fill(next, next + size_t(w + 2) * 3, 0);
        for (int x = 0; x < w; ++x) {
            int c[3] = {qRed(line[x]), qGreen(line[x]), qBlue(line[x])};
            // Errors are stored times 16 and divided only here. The clamp keeps the channels in
            // the range binOf needs.
            if (dither)
                for (int k = 0; k < 3; ++k)
                    c[k] = std::clamp(c[k] + current[(x + 1) * 3 + k] / 16, 0, 255);
            const int index = palette.nearest(c[0], c[1], c[2]);
            out[size_t(y) * size_t(w) + size_t(x)] = uint8_t(index);
            if (!dither)
                continue;
            const QRgb chosen = palette.color(index);
            const int e[3] = {c[0] - qRed(chosen), c[1] - qGreen(chosen), c[2] - qBlue(chosen)};
            // The right neighbour gets 7 sixteenths, then below left 3, below 5 and below right 1.
            // An error of 16 adds 112 to the right-hand entry, which is read back as 7.
            for (int k = 0; k < 3; ++k) {
                current[(x + 2) * 3 + k] += e[k] * 7;
                next[x * 3 + k] += e[k] * 3;
                next[(x + 1) * 3 + k] += e[k] * 5;
                next[(x + 2) * 3 + k] += e[k];
            }
        }
        std::swap(current, next);
    }
    return out;
}

// GIF's variable-width LZW over 8-bit indexes, written in sub-blocks.
class LzwWriter
{
public:
    explicit LzwWriter(QByteArray &out) : m_out(out) {}

    // prefix is the code of the longest known string that ends at the current pixel. Four pixels
    // of value 7 give the codes 256, 7, 258, 7, 257: the pair 7 7 is entered as 258 after the
    // first 7 is written and used at once.
    void encode(const std::vector<uint8_t> &pixels)
    {
        m_out.append(char(8)); // minimum code size
        reset();
        writeCode(kClear);
        int prefix = -1;
        for (uint8_t p : pixels) {
            if (prefix < 0) {
                prefix = p;
                continue;
            }
            // Codes stay below 4096, so prefix and pixel together fit in 20 bits and no two pairs
            // share a key.
            const int key = (prefix << 8) | p;
            const int found = lookup(key);
            if (found >= 0) {
                prefix = found;
                continue;
            }
            writeCode(prefix);
            if (m_next < 4096) {
                insert(key, m_next++);
                // A decoder adds its entries one code later than this side, so the width grows
                // only once code 512 has been entered and m_next is 513, not when 511 is.
                if (m_next > (1 << m_width) && m_width < 12)
                    ++m_width;
            } else {
                // The table is full at 4096 codes. The clear code must go out at the old width,
                // before reset() returns to 9 bits.
                writeCode(kClear);
                reset();
            }
            prefix = p;
        }
        if (prefix >= 0)
            writeCode(prefix);
        writeCode(kEnd);
        // Left-over bits go out in a last byte, filled up with zeros.
        if (m_bits > 0)
            pushByte(uint8_t(m_acc & 0xff));
        flushBlock();
        // A block of length zero ends the picture's data.
        m_out.append(char(0));
    }

private:
    static constexpr int kClear = 256;
    static constexpr int kEnd = 257;
    // At most 3838 codes are entered between resets, so there is always a free slot; both probing
    // loops rely on that to end.
    static constexpr int kTable = 8192; // open addressing, twice the codes

    void reset()
    {
        m_keys.assign(kTable, -1);
        m_codes.assign(kTable, 0);
        m_next = 258;
        m_width = 9;
    }

    int lookup(int key) const
    {
        // The unsigned product wraps, and the shift leaves its top 13 bits, a slot from 0 to 8191.
        // Taken slots are passed one by one until the key or a free slot turns up.
        for (int h = (key * 2654435761u) >> 19 & (kTable - 1);; h = (h + 1) & (kTable - 1)) {
            if (m_keys[h] < 0)
                return -1;
            if (m_keys[h] == key)
                return m_codes[h];
        }
    }

    void insert(int key, int code)
    {
        // Does not look for the key itself; encode() comes here only after lookup() has missed.
        int h = (key * 2654435761u) >> 19 & (kTable - 1);
        while (m_keys[h] >= 0)
            h = (h + 1) & (kTable - 1);
        m_keys[h] = key;
        m_codes[h] = code;
    }

    void writeCode(int code)
    {
        // Codes are packed from the lowest bit up. Fewer than 8 bits are waiting here, so with a
        // 12-bit code at most 19 are in use.
        m_acc |= uint32_t(code) << m_bits;
        m_bits += m_width;
        while (m_bits >= 8) {
            pushByte(uint8_t(m_acc & 0xff));
            m_acc >>= 8;
            m_bits -= 8;
        }
    }

    void pushByte(uint8_t b)
    {
        m_block[m_blockSize++] = b;
        // A sub-block's length is one byte, so 255 is the most it can hold.
        if (m_blockSize == 255)
            flushBlock();
    }

    void flushBlock()
    {
        // Writing an empty block here would end the picture's data early.
        if (!m_blockSize)
            return;
        m_out.append(char(m_blockSize));
        m_out.append(reinterpret_cast<const char *>(m_block.data()), m_blockSize);
        m_blockSize = 0;
    }

    QByteArray &m_out;
    std::vector<int> m_keys;
    std::vector<int> m_codes;
    int m_next = 258;
    int m_width = 9;
    uint32_t m_acc = 0;
    int m_bits = 0;
    std::array<uint8_t, 255> m_block{};
    int m_blockSize = 0;
};

// GIF numbers have the low byte first: 480 is written as E0 01.
void put16(QByteArray &out, int v)
{
    out.append(char(v & 0xff));
    out.append(char((v >> 8) & 0xff));
}

} // namespace

bool writeGif(const QString &path, const QList<QImage> &frames, const GifSettings &settings, QString *error,
              const GifProgress &progress)
{
    auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    if (frames.isEmpty() || frames.first().isNull())
        return fail(tr("There are no frames"));
    const QSize size = frames.first().size();
    // Width and height are stored in 16 bits each.
    if (size.width() > 65535 || size.height() > 65535)
        return fail(tr("The picture is too large for a GIF"));
    // Returning without a commit discards the temporary file, which covers the failure paths
    // below.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(tr("Could not write %1").arg(QDir::toNativeSeparators(path)));

    QByteArray out("GIF89a");
    put16(out, size.width());
    put16(out, size.height());
    out.append(char(0)); // no global colour table: each frame carries its own
    out.append(char(0));
    out.append(char(0));
    if (settings.loop) {
        // The application block that makes players repeat: after the name comes a sub-block of 3
        // bytes, a 1 and the 16-bit repeat count, then the closing zero.
        out.append("\x21\xFF\x0BNETSCAPE2.0\x03\x01", 16);
        put16(out, 0); // for ever
        out.append(char(0));
    }
    const int delay = std::clamp(settings.delay, 2, 65535);
    for (int i = 0; i < frames.size(); ++i) {
        // The palette and index code read scan lines as 32-bit QRgb values, so the format has to
        // be fixed first.
        QImage frame = frames.at(i).convertToFormat(QImage::Format_RGB32);
        if (frame.size() != size)
            frame = frame.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        Palette palette(frame);
        const std::vector<uint8_t> pixels = indexFrame(frame, palette, settings.dither);
        out.append("\x21\xF9\x04\x04", 4); // graphic control: leave the frame in place
        put16(out, delay);
        // The transparent index, which the flags above leave unused, and the block's end.
        out.append(char(0));
        out.append(char(0));
        out.append(char(0x2C));
        put16(out, 0);
        put16(out, 0);
        put16(out, size.width());
        put16(out, size.height());
        out.append(char(0x87)); // a local table of 256 colours
        // The flag byte promises 256 colours, so all are written even when the palette has fewer.
        for (int c = 0; c < 256; ++c) {
            const QRgb rgb = palette.color(c);
            out.append(char(qRed(rgb)));
            out.append(char(qGreen(rgb)));
            out.append(char(qBlue(rgb)));
        }
        LzwWriter(out).encode(pixels);
        if (file.write(out) != out.size())
            return fail(tr("Could not write %1").arg(QDir::toNativeSeparators(path)));
        // The header went out with the first frame; from here the buffer holds one frame at a
        // time.
        out.clear();
        // Asked after the last frame too, so a stop there still leaves no new file.
        if (progress && !progress(i + 1, int(frames.size()))) {
            file.cancelWriting();
            return fail(tr("Stopped"));
        }
    }
    out.append(char(0x3B));
    if (file.write(out) != out.size() || !file.commit())
        return fail(tr("Could not write %1").arg(QDir::toNativeSeparators(path)));
    return true;
}

} // namespace editor
