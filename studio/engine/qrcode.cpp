#include "studio/engine/qrcode.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <vector>

namespace {

constexpr int kEccPerBlock[41] = {-1, 10, 16, 26, 18, 24, 16, 18, 22, 22, 26, 30, 22, 22, 24, 24, 28, 28,
                                  26, 26, 26, 26, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28,
                                  28, 28, 28, 28, 28};
constexpr int kBlocks[41] = {-1, 1, 1, 1, 2, 2, 4, 4, 4, 5, 5, 5, 8, 9, 9, 10, 10, 11, 13, 14, 16, 17,
                             17, 18, 20, 21, 23, 25, 26, 28, 29, 31, 33, 35, 37, 38, 40, 43, 45, 47, 49};

int rawModules(int v)
{
    int result = (16 * v + 128) * v + 64;
    if (v >= 2) {
        const int a = v / 7 + 2;
        result -= (25 * a - 10) * a - 55;
        if (v >= 7)
            result -= 36;
    }
    return result;
}

void qrAppendBits(std::vector<bool> &bits, uint32_t value, int n)
{
    for (int i = n - 1; i >= 0; --i)
        bits.push_back(((value >> i) & 1) != 0);
}

uint8_t gfMultiply(uint8_t x, uint8_t y)
{
    int z = 0;
    for (int i = 7; i >= 0; --i) {
        z = (z << 1) ^ ((z >> 7) * 0x11D);
        z ^= ((y >> i) & 1) * x;
    }
    return uint8_t(z);
}

std::vector<uint8_t> generator(int degree)
{
    std::vector<uint8_t> g(size_t(degree), 0);
    g.back() = 1;
    uint8_t root = 1;
    for (int i = 0; i < degree; ++i) {
        for (size_t j = 0; j < g.size(); ++j) {
            g[j] = gfMultiply(g[j], root);
            if (j + 1 < g.size())
                g[j] ^= g[j + 1];
        }
        root = gfMultiply(root, 0x02);
    }
    return g;
}

std::vector<uint8_t> qrEccRemainder(const std::vector<uint8_t> &data, const std::vector<uint8_t> &gen)
{
    std::vector<uint8_t> rem(gen.size(), 0);
    for (uint8_t b : data) {
        const uint8_t factor = b ^ rem.front();
        rem.erase(rem.begin());
        rem.push_back(0);
        for (size_t i = 0; i < rem.size(); ++i)
            rem[i] ^= gfMultiply(gen[i], factor);
    }
    return rem;
}

struct Grid
{
    int n = 0;
    std::vector<uint8_t> dark;
    std::vector<uint8_t> function;

    void set(int x, int y, bool on)
    {
        dark[size_t(y * n + x)] = on;
        function[size_t(y * n + x)] = 1;
    }
    bool isFunction(int x, int y) const { return function[size_t(y * n + x)] != 0; }
};

void qrFinderPattern(Grid &g, int cx, int cy)
{
    for (int dy = -4; dy <= 4; ++dy) {
        for (int dx = -4; dx <= 4; ++dx) {
            const int dist = std::max(std::abs(dx), std::abs(dy));
            const int x = cx + dx, y = cy + dy;
            if (x >= 0 && x < g.n && y >= 0 && y < g.n)
                g.set(x, y, dist != 2 && dist != 4);
        }
    }
}

void qrFormatBits(Grid &g, int mask)
{
    const int data = (0 << 3) | mask; // level M is 00
    int rem = data;
    for (int i = 0; i < 10; ++i)
        rem = (rem << 1) ^ ((rem >> 9) * 0x537);
    const int bits = ((data << 10) | rem) ^ 0x5412;
    auto bit = [bits](int i) { return ((bits >> i) & 1) != 0; };
    const int n = g.n;
    for (int i = 0; i <= 5; ++i)
        g.set(8, i, bit(i));
    g.set(8, 7, bit(6));
    g.set(8, 8, bit(7));
    g.set(7, 8, bit(8));
    for (int i = 9; i < 15; ++i)
        g.set(14 - i, 8, bit(i));
    for (int i = 0; i < 8; ++i)
        g.set(n - 1 - i, 8, bit(i));
    for (int i = 8; i < 15; ++i)
        g.set(8, n - 15 + i, bit(i));
    g.set(8, n - 8, true);
}

std::vector<int> alignmentPositions(int v)
{
    if (v == 1)
        return {};
    const int count = v / 7 + 2;
    const int step = v == 32 ? 26 : (v * 4 + count * 2 + 1) / (count * 2 - 2) * 2;
    std::vector<int> pos(static_cast<size_t>(count), 0);
    pos[0] = 6;
    for (int i = count - 1, p = v * 4 + 10; i >= 1; --i, p -= step)
        pos[size_t(i)] = p;
    return pos;
}

void qrFunctionPatterns(Grid &g, int v)
{
    const int n = g.n;
    for (int i = 0; i < n; ++i) {
        g.set(6, i, i % 2 == 0);
        g.set(i, 6, i % 2 == 0);
    }
    qrFinderPattern(g, 3, 3);
    qrFinderPattern(g, n - 4, 3);
    qrFinderPattern(g, 3, n - 4);
    const std::vector<int> align = alignmentPositions(v);
    const int last = int(align.size()) - 1;
    for (int i = 0; i <= last; ++i) {
        for (int j = 0; j <= last; ++j) {
            if ((i == 0 && j == 0) || (i == 0 && j == last) || (i == last && j == 0))
                continue;
            for (int dy = -2; dy <= 2; ++dy) {
                for (int dx = -2; dx <= 2; ++dx)
                    g.set(align[size_t(i)] + dx, align[size_t(j)] + dy, std::max(std::abs(dx), std::abs(dy)) != 1);
            }
        }
    }
    qrFormatBits(g, 0);
    if (v >= 7) {
        int rem = v;
        for (int i = 0; i < 12; ++i)
            rem = (rem << 1) ^ ((rem >> 11) * 0x1F25);
        const long bits = (long(v) << 12) | rem;
        for (int i = 0; i < 18; ++i) {
            const bool b = ((bits >> i) & 1) != 0;
            const int a = n - 11 + i % 3;
            const int c = i / 3;
            g.set(a, c, b);
            g.set(c, a, b);
        }
    }
}

// The eight mask patterns, by the number the format bits carry.
using MaskRule = bool (*)(int y, int x);
constexpr MaskRule kMaskRules[] = {
    [](int y, int x) { return (y + x) % 2 == 0; },
    [](int y, int) { return y % 2 == 0; },
    [](int, int x) { return x % 3 == 0; },
    [](int y, int x) { return (y + x) % 3 == 0; },
    [](int y, int x) { return (y / 2 + x / 3) % 2 == 0; },
    [](int y, int x) { return (y * x) % 2 + (y * x) % 3 == 0; },
    [](int y, int x) { return ((y * x) % 2 + (y * x) % 3) % 2 == 0; },
    [](int y, int x) { return ((y + x) % 2 + (y * x) % 3) % 2 == 0; },
};
constexpr int kMaskCount = int(std::size(kMaskRules));

bool maskHolds(int mask, int y, int x)
{
    return kMaskRules[mask >= 0 && mask < kMaskCount ? mask : kMaskCount - 1](y, x);
}

long qrPenalty(const Grid &g)
{
    const int n = g.n;
    long score = 0;
    auto at = [&g, n](int x, int y) { return g.dark[size_t(y * n + x)] != 0; };
    auto runScore = [](int run) { return run >= 5 ? 3 + (run - 5) : 0; };
    for (int pass = 0; pass < 2; ++pass) {
        for (int a = 0; a < n; ++a) {
            int run = 0;
            bool color = false;
            for (int b = 0; b < n; ++b) {
                const bool d = pass == 0 ? at(b, a) : at(a, b);
                if (b > 0 && d == color) {
                    ++run;
                } else {
                    score += runScore(run);
                    color = d;
                    run = 1;
                }
            }
            score += runScore(run);
        }
    }
    for (int y = 0; y + 1 < n; ++y) {
        for (int x = 0; x + 1 < n; ++x) {
            const bool d = at(x, y);
            if (d == at(x + 1, y) && d == at(x, y + 1) && d == at(x + 1, y + 1))
                score += 3;
        }
    }
    long darkCount = 0;
    for (uint8_t d : g.dark)
        darkCount += d;
    const long total = long(n) * n;
    const long k = std::max(0L, (std::abs(20 * darkCount - 10 * total) + total - 1) / total - 1);
    score += 10 * k;
    return score;
}

} // namespace

int qrDataCodewords(int version)
{
    if (version < 1 || version > 40)
        return 0;
    return rawModules(version) / 8 - kBlocks[version] * kEccPerBlock[version];
}

QrMatrix encodeQr(const QByteArray &data)
{
    int v = 1;
    for (; v <= 40; ++v) {
        const long needed = 8L * data.size() + 4 + (v <= 9 ? 8 : 16);
        if (needed <= 8L * qrDataCodewords(v))
            break;
    }
    if (v > 40)
        return {};

    const int capacityBits = 8 * qrDataCodewords(v);
    std::vector<bool> bits;
    bits.reserve(size_t(capacityBits));
    qrAppendBits(bits, 0x4, 4);
    qrAppendBits(bits, uint32_t(data.size()), v <= 9 ? 8 : 16);
    for (char c : data)
        qrAppendBits(bits, uint8_t(c), 8);
    qrAppendBits(bits, 0, std::min(4, capacityBits - int(bits.size())));
    qrAppendBits(bits, 0, (8 - int(bits.size() % 8)) % 8);
    for (uint8_t pad = 0xEC; int(bits.size()) < capacityBits; pad ^= 0xEC ^ 0x11)
        qrAppendBits(bits, pad, 8);
    std::vector<uint8_t> codewords(bits.size() / 8, 0);
    for (size_t i = 0; i < bits.size(); ++i)
        codewords[i >> 3] |= uint8_t(bits[i] ? 1 << (7 - (i & 7)) : 0);

    const int blocks = kBlocks[v];
    const int ecc = kEccPerBlock[v];
    const int raw = rawModules(v) / 8;
    const int shortBlocks = blocks - raw % blocks;
    const int shortLen = raw / blocks;
    const std::vector<uint8_t> gen = generator(ecc);
    std::vector<std::vector<uint8_t>> blockList;
    for (int i = 0, k = 0; i < blocks; ++i) {
        const int len = shortLen - ecc + (i < shortBlocks ? 0 : 1);
        std::vector<uint8_t> block(codewords.begin() + k, codewords.begin() + k + len);
        k += len;
        const std::vector<uint8_t> rem = qrEccRemainder(block, gen);
        if (i < shortBlocks)
            block.push_back(0); // place holder: a short block has no codeword here
        block.insert(block.end(), rem.begin(), rem.end());
        blockList.push_back(std::move(block));
    }
    std::vector<uint8_t> stream;
    stream.reserve(size_t(raw));
    for (size_t i = 0; i < blockList.front().size(); ++i) {
        for (int j = 0; j < blocks; ++j) {
            if (int(i) != shortLen - ecc || j >= shortBlocks)
                stream.push_back(blockList[size_t(j)][i]);
        }
    }

    Grid g;
    g.n = 4 * v + 17;
    g.dark.assign(size_t(g.n * g.n), 0);
    g.function.assign(size_t(g.n * g.n), 0);
    qrFunctionPatterns(g, v);

    size_t bit = 0;
    const size_t totalBits = stream.size() * 8;
    for (int right = g.n - 1; right >= 1; right -= 2) {
        if (right == 6)
            right = 5;
        const bool upward = ((right + 1) & 2) == 0;
        for (int vert = 0; vert < g.n; ++vert) {
            for (int j = 0; j < 2; ++j) {
                const int x = right - j;
                const int y = upward ? g.n - 1 - vert : vert;
                if (!g.isFunction(x, y) && bit < totalBits) {
                    g.dark[size_t(y * g.n + x)] = ((stream[bit >> 3] >> (7 - (bit & 7))) & 1) != 0;
                    ++bit;
                }
            }
        }
    }

    Grid best;
    long bestScore = -1;
    for (int mask = 0; mask < 8; ++mask) {
        Grid copy = g;
        for (int y = 0; y < g.n; ++y) {
            for (int x = 0; x < g.n; ++x) {
                if (!copy.isFunction(x, y) && maskHolds(mask, y, x))
                    copy.dark[size_t(y * g.n + x)] ^= 1;
            }
        }
        qrFormatBits(copy, mask);
        const long score = qrPenalty(copy);
        if (bestScore < 0 || score < bestScore) {
            bestScore = score;
            best = std::move(copy);
        }
    }

    QrMatrix m;
    m.size = g.n;
    m.modules.resize(qsizetype(g.n) * g.n);
    for (qsizetype i = 0; i < m.modules.size(); ++i)
        m.modules[i] = best.dark[size_t(i)] != 0;
    return m;
}

void QrMatrix::paintQr(QPainter *painter, const QRectF &rect, const QColor &darkColor, const QColor &light) const
{
    if (size == 0 || !painter)
        return;
    const double side = std::min(rect.width(), rect.height());
    const QPointF centre = rect.center();
    const QRectF square(centre.x() - side / 2, centre.y() - side / 2, side, side);
    const int q = size + 8;
    const double s = std::max(1e-6, std::sqrt(std::abs(painter->deviceTransform().determinant())));

    painter->save();
    painter->setPen(Qt::NoPen);
    if (s * side / q >= 2) {
        const double module = std::floor(s * side / q) / s;
        painter->fillRect(square, light);
        painter->setRenderHint(QPainter::Antialiasing, false);
        const double x0 = centre.x() - q * module / 2;
        const double y0 = centre.y() - q * module / 2;
        for (int row = 0; row < size; ++row) {
            for (int col = 0; col < size; ++col) {
                if (dark(row, col))
                    painter->fillRect(QRectF(x0 + (col + 4) * module, y0 + (row + 4) * module, module, module), darkColor);
            }
        }
    } else {
        QImage img(q, q, QImage::Format_ARGB32_Premultiplied);
        img.fill(light);
        for (int row = 0; row < size; ++row) {
            for (int col = 0; col < size; ++col) {
                if (dark(row, col))
                    img.setPixelColor(col + 4, row + 4, darkColor);
            }
        }
        const int l = std::max(1, int(std::ceil(s * side)));
        painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter->drawImage(square, img.scaled(l, l, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
    painter->restore();
}
