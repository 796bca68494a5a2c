#include "editor/effects/afx.h"

#include "common/bands.h"

#include <QPainter>
#include <QThread>

#include <vector>

namespace editor::afx {

namespace {

constexpr int kMinRowsForPool = 64;
constexpr int kMaxBands = 16;

inline uint32_t *line(QImage &img, int y) { return reinterpret_cast<uint32_t *>(img.bits() + img.bytesPerLine() * y); }

// One running-box pass of the three-pass blur over a line of n words that
// are step words apart.
void boxLine(const uint32_t *src, uint32_t *dst, int n, qsizetype step, int box)
{
    if (n <= 0)
        return;
    auto at = [&](int j) { return src[qsizetype(std::clamp(j, 0, n - 1)) * step]; };
    int sa = 0, sr = 0, sg = 0, sb = 0;
    for (int j = -box; j <= box; ++j) {
        const uint32_t p = at(j);
        sa += p >> 24;
        sr += (p >> 16) & 255;
        sg += (p >> 8) & 255;
        sb += p & 255;
    }
    const int div = 2 * box + 1;
    for (int j = 0; j < n; ++j) {
        dst[qsizetype(j) * step] = (uint32_t(sa / div) << 24) | (uint32_t(sr / div) << 16) | (uint32_t(sg / div) << 8)
                                   | uint32_t(sb / div);
        const uint32_t in = at(j + box + 1);
        const uint32_t out = at(j - box);
        sa += int(in >> 24) - int(out >> 24);
        sr += int((in >> 16) & 255) - int((out >> 16) & 255);
        sg += int((in >> 8) & 255) - int((out >> 8) & 255);
        sb += int(in & 255) - int(out & 255);
    }
}

thread_local int t_fixedBands = 0;

} // namespace

int bandCount()
{
    if (t_fixedBands > 0)
        return t_fixedBands;
    return std::clamp(QThread::idealThreadCount(), 1, kMaxBands);
}

ScopedBandCount::ScopedBandCount(int count)
    : m_previous(t_fixedBands)
{
    t_fixedBands = std::clamp(count, 1, kMaxBands);
}

ScopedBandCount::~ScopedBandCount()
{
    t_fixedBands = m_previous;
}

void inBands(int count, const std::function<void(int, int)> &band)
{
    if (count < kMinRowsForPool) {
        band(0, std::max(count, 0));
        return;
    }
    bands::run(count, bandCount(), band);
}

uint32_t packPremultiplied(float r, float g, float b, float a)
{
    const float ca = clamp01(a);
    const uint32_t A = uint32_t(ca * 255.f + 0.5f);
    auto ch = [&](float c) {
        const uint32_t v = uint32_t(clamp01(c) * ca * 255.f + 0.5f);
        return v > A ? A : v;
    };
    return (A << 24) | (ch(r) << 16) | (ch(g) << 8) | ch(b);
}

uint32_t hash32(uint32_t u)
{
    u ^= u >> 16;
    u *= 0x7feb352du;
    u ^= u >> 15;
    u *= 0x846ca68bu;
    u ^= u >> 16;
    return u;
}

float hash01(uint32_t u)
{
    return float(hash32(u) & 0xFFFFFFu) * (1.f / 16777216.f);
}

float valueNoise(float x, float y)
{
    const float flx = std::floor(x), fly = std::floor(y);
    // Far-off or non-finite coordinates would overflow the int conversion.
    const int ix = std::isfinite(flx) && std::fabs(flx) < 2e9f ? int(flx) : 0;
    const int iy = std::isfinite(fly) && std::fabs(fly) < 2e9f ? int(fly) : 0;
    const float fx = std::isfinite(x) ? x - flx : 0.f, fy = std::isfinite(y) ? y - fly : 0.f;
    constexpr uint32_t P = 73856093u, Q = 19349663u;
    const uint32_t A = uint32_t(ix) * P, B = uint32_t(iy) * Q;
    const float c00 = hash01(A ^ B), c10 = hash01((A + P) ^ B);
    const float c01 = hash01(A ^ (B + Q)), c11 = hash01((A + P) ^ (B + Q));
    const float sx = fx * fx * (3.f - 2.f * fx), sy = fy * fy * (3.f - 2.f * fy);
    const float top = c00 + (c10 - c00) * sx;
    const float bottom = c01 + (c11 - c01) * sx;
    return top + (bottom - top) * sy;
}

float fbm(float x, float y, int octaves)
{
    float sum = 0, total = 0, amplitude = 0.5f;
    for (int o = 0; o < octaves; ++o) {
        sum += valueNoise(x, y) * amplitude;
        y = y * 2.03f + 9.7f;
        x = x * 2.03f + 17.1f;
        total += amplitude;
        amplitude *= 0.5f;
    }
    return total > 0 ? sum / total : 0.f;
}

void addBloom(QImage &picture, float amount, float threshold, double scale, unsigned tint)
{
    if (!(amount > 0) || picture.isNull())
        return;
    const int W = picture.width(), H = picture.height();
    QImage small = picture.scaled(std::max(1, W / 4), std::max(1, H / 4), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                       .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const float tr = float((tint >> 16) & 255) / 255.f, tg = float((tint >> 8) & 255) / 255.f,
                tb = float(tint & 255) / 255.f;
    const float span = std::max(1.f - threshold, 1e-4f);
    eachPixel(small, [&](int, int, float &r, float &g, float &b) {
        const float m = clamp01((luma(r, g, b) - threshold) / span);
        const float w = m * m * (3.f - 2.f * m);
        r *= w * tr, g *= w * tg, b *= w * tb;
    });
    small = blurred(small, std::max(2, int(10 * scale)));
    const QImage glow = small.scaled(W, H, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                            .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    picture.bits();
    inBands(H, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            uint32_t *row = line(picture, y);
            const auto *g = reinterpret_cast<const uint32_t *>(glow.constScanLine(y));
            for (int x = 0; x < W; ++x) {
                const uint32_t p = row[x];
                const uint32_t a = p >> 24;
                uint32_t out = a << 24;
                for (int sh = 0; sh <= 16; sh += 8) {
                    const uint32_t c = ((p >> sh) & 255) + uint32_t(float((g[x] >> sh) & 255) * amount * 1.6f);
                    out |= std::min(a, c) << sh;
                }
                row[x] = out;
            }
        }
    });
}

void addGrain(QImage &picture, float amount, double t)
{
    if (!(amount > 0) || !std::isfinite(t))
        return;
    const uint32_t seed = uint32_t(std::lround(t * 30));
    const float strength = amount * 0.18f;
    eachPixel(picture, [&](int x, int y, float &r, float &g, float &b) {
        const float n = hash01(uint32_t(y) * 9277u + seed * 26699u + uint32_t(x) * 1973u);
        const float delta = (1.f - std::fabs(luma(r, g, b) - 0.5f)) * (n - 0.5f) * strength;
        r += delta, g += delta, b += delta;
    });
}

void addVignette(QImage &picture, float amount)
{
    if (!(amount > 0))
        return;
    const float cx = picture.width() * 0.5f, cy = picture.height() * 0.5f;
    const float k = 1.f / std::max(std::sqrt(cx * cx + cy * cy), 1e-6f);
    eachPixel(picture, [&](int x, int y, float &r, float &g, float &b) {
        const float d = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy)) * k;
        const float t = clamp01((d - 0.35f) / 0.69999993f);
        const float f = 1.f - t * t * (3.f - 2.f * t) * amount;
        r *= f, g *= f, b *= f;
    });
}

QImage blurred(const QImage &source, int radius)
{
    QImage out = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int W = out.width(), H = out.height();
    if (W == 0 || H == 0)
        return out;
    const int box = std::max(1, std::max(1, radius) / 2);
    QImage scratch(W, H, QImage::Format_ARGB32_Premultiplied);
    out.bits();
    const qsizetype so = out.bytesPerLine() / 4, ss = scratch.bytesPerLine() / 4;
    for (int pass = 0; pass < 3; ++pass) {
        inBands(H, [&](int y0, int y1) {
            for (int y = y0; y < y1; ++y)
                boxLine(line(out, y), line(scratch, y), W, 1, box);
        });
        auto *src = reinterpret_cast<uint32_t *>(scratch.bits());
        auto *dst = reinterpret_cast<uint32_t *>(out.bits());
        inBands(W, [&](int x0, int x1) {
            std::vector<uint32_t> col(static_cast<size_t>(H)), res(static_cast<size_t>(H));
            for (int x = x0; x < x1; ++x) {
                for (int y = 0; y < H; ++y)
                    col[size_t(y)] = src[qsizetype(y) * ss + x];
                boxLine(col.data(), res.data(), H, 1, box);
                for (int y = 0; y < H; ++y)
                    dst[qsizetype(y) * so + x] = res[size_t(y)];
            }
        });
    }
    return out;
}

void drawBehind(QImage &picture, const QImage &background)
{
    QPainter p(&picture);
    p.setCompositionMode(QPainter::CompositionMode_DestinationOver);
    p.drawImage(0, 0, background);
}

} // namespace editor::afx
