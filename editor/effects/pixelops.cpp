#include "editor/effects/pixelops.h"

#include <algorithm>
#include <vector>

namespace editor::vfx {

namespace {

// One running-box pass over n words step apart, through a scratch copy.
void boxPass(uint32_t *line, int n, qsizetype step, int r, std::vector<uint32_t> &scratch)
{
    if (n <= 1)
        return;
    scratch.resize(size_t(n));
    for (int j = 0; j < n; ++j)
        scratch[size_t(j)] = line[qsizetype(j) * step];
    auto at = [&](int j) { return scratch[size_t(std::clamp(j, 0, n - 1))]; };
    int sa = 0, sr = 0, sg = 0, sb = 0;
    for (int j = -r; j <= r; ++j) {
        const uint32_t p = at(j);
        sa += p >> 24, sr += (p >> 16) & 255, sg += (p >> 8) & 255, sb += p & 255;
    }
    const int div = 2 * r + 1;
    for (int j = 0; j < n; ++j) {
        line[qsizetype(j) * step] = (uint32_t(sa / div) << 24) | (uint32_t(sr / div) << 16)
                                    | (uint32_t(sg / div) << 8) | uint32_t(sb / div);
        const uint32_t in = at(j + r + 1), out = at(j - r);
        sa += int(in >> 24) - int(out >> 24);
        sr += int((in >> 16) & 255) - int((out >> 16) & 255);
        sg += int((in >> 8) & 255) - int((out >> 8) & 255);
        sb += int(in & 255) - int(out & 255);
    }
}

inline uint8_t median9(uint8_t *v)
{
    std::nth_element(v, v + 4, v + 9);
    return v[4];
}

} // namespace

uint32_t pixelAt(const QImage &img, int i, int j, bool clamp)
{
    const int W = img.width(), H = img.height();
    if (W <= 0 || H <= 0)
        return 0;
    if (i < 0 || j < 0 || i >= W || j >= H) {
        if (!clamp)
            return 0;
        i = std::clamp(i, 0, W - 1);
        j = std::clamp(j, 0, H - 1);
    }
    return rowOf(img, j)[i];
}

uint32_t sampleBilinear(const QImage &img, double x, double y, bool clamp)
{
    const int W = img.width(), H = img.height();
    if (!std::isfinite(x) || !std::isfinite(y) || W <= 0 || H <= 0)
        return 0;
    if (clamp) {
        x = std::min(std::max(x, 0.0), double(W - 1));
        y = std::min(std::max(y, 0.0), double(H - 1));
    } else if (x < -1 || y < -1 || x > W || y > H) {
        return 0;
    }
    const double fi = std::floor(x), fj = std::floor(y);
    const int i0 = int(fi), j0 = int(fj);
    const double fx = x - fi, fy = y - fj;
    const uint32_t p00 = pixelAt(img, i0, j0, clamp), p10 = pixelAt(img, i0 + 1, j0, clamp);
    const uint32_t p01 = pixelAt(img, i0, j0 + 1, clamp), p11 = pixelAt(img, i0 + 1, j0 + 1, clamp);
    if (fx == 0 && fy == 0)
        return p00;
    const double w00 = (1 - fx) * (1 - fy), w10 = fx * (1 - fy), w01 = (1 - fx) * fy, w11 = fx * fy;
    uint32_t out = 0;
    for (int sh = 24; sh >= 0; sh -= 8) {
        const double m = ((p10 >> sh) & 255) * w10 + ((p00 >> sh) & 255) * w00 + ((p01 >> sh) & 255) * w01
                         + ((p11 >> sh) & 255) * w11;
        out |= uint32_t(std::clamp(int(m + 0.5), 0, 255)) << sh;
    }
    return out;
}

QImage boxBlur(const QImage &source, int rx, int ry, int passes)
{
    QImage out = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int W = out.width(), H = out.height();
    if (W == 0 || H == 0)
        return out;
    rx = std::clamp(rx, 0, W);
    ry = std::clamp(ry, 0, H);
    auto *bits = reinterpret_cast<uint32_t *>(out.bits());
    const qsizetype stride = out.bytesPerLine() / 4;
    for (int p = 0; p < passes; ++p) {
        if (rx > 0)
            afx::inBands(H, [&](int y0, int y1) {
                std::vector<uint32_t> scratch;
                for (int y = y0; y < y1; ++y)
                    boxPass(bits + stride * y, W, 1, rx, scratch);
            });
        if (ry > 0)
            afx::inBands(W, [&](int x0, int x1) {
                std::vector<uint32_t> scratch;
                for (int x = x0; x < x1; ++x)
                    boxPass(bits + x, H, stride, ry, scratch);
            });
    }
    return out;
}

QImage gaussBlur(const QImage &source, double sx, double sy)
{
    auto radius = [](double s) {
        if (!(s >= 0.3))
            return 0;
        const double r = (std::sqrt(4 * s * s + 1) - 1) * 0.5;
        return r > 1e6 ? 1000000 : std::max(1, int(std::lround(r)));
    };
    return boxBlur(source, radius(sx), radius(sy), 3);
}

void median(QImage &picture, int passes)
{
    const int W = picture.width(), H = picture.height();
    if (passes < 1 || W == 0 || H == 0)
        return;
    picture.bits();
    for (int p = 0; p < passes; ++p) {
        const QImage copy = picture.copy();
        afx::inBands(H, [&](int y0, int y1) {
            for (int y = y0; y < y1; ++y) {
                const uint32_t *rows[3] = {rowOf(copy, std::max(y - 1, 0)), rowOf(copy, y),
                                           rowOf(copy, std::min(y + 1, H - 1))};
                uint32_t *out = rowOf(picture, y);
                for (int x = 0; x < W; ++x) {
                    const int xs[3] = {std::max(x - 1, 0), x, std::min(x + 1, W - 1)};
                    uint32_t word = 0;
                    for (int sh = 24; sh >= 0; sh -= 8) {
                        uint8_t v[9];
                        int k = 0;
                        for (const uint32_t *r : rows)
                            for (int xi : xs)
                                v[k++] = uint8_t((r[xi] >> sh) & 255);
                        word |= uint32_t(median9(v)) << sh;
                    }
                    out[x] = word;
                }
            }
        });
    }
}

} // namespace editor::vfx
