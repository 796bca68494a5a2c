#include "editor/effects/gradekernels.h"
#include "editor/effects/gradematch.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QMutex>

#include <cmath>
#include <memory>
#include <mutex>

namespace editor::afx {

namespace {

inline float frac(double v)
{
    return float(v / 100);
}

constexpr int kStatsWidth = 64;
constexpr int kStatsHeight = 36;
constexpr int kMaxKeptReferences = 64;
// Largest decoded reference picture, in megabytes.
constexpr int kReferenceAllocationLimitMb = 256;

struct Preset
{
    float a, b;
};
constexpr Preset kPresets[] = {{0, 0}, {0, 0}, {3, 14}, {-1, -9}};

struct ReferenceSlot
{
    std::once_flag once;
    LabStats stats;
    quint64 used = 0;
};

struct ReferenceCache
{
    QMutex mutex;
    QHash<QString, std::shared_ptr<ReferenceSlot>> entries;
    quint64 clock = 0;
};

ReferenceCache &references()
{
    static ReferenceCache c;
    return c;
}

LabStats failedReference()
{
    LabStats s;
    s.devL = -1;
    return s;
}

LabStats readReference(const QString &path)
{
    QImageReader reader(path);
    reader.setAllocationLimit(kReferenceAllocationLimitMb);
    const QImage picture = reader.read();
    return picture.isNull() ? failedReference() : labStats(picture);
}

inline float labF(float t)
{
    return t > 0.008856f ? std::cbrt(t) : 7.787f * t + 16.f / 116.f;
}

inline float labInverse(float f)
{
    return f > 0.206893f ? f * f * f : (f - 16.f / 116.f) / 7.787f;
}

} // namespace

void rgbToLab(float r, float g, float b, float &L, float &A, float &B)
{
    linearToLab(srgbDecode(r), srgbDecode(g), srgbDecode(b), L, A, B);
}

void linearToLab(float r, float g, float b, float &L, float &A, float &B)
{
    const float X = (0.4124f * r + 0.3576f * g + 0.1805f * b) / 0.95047f;
    const float Y = 0.2126f * r + 0.7152f * g + 0.0722f * b;
    const float Z = (0.0193f * r + 0.1192f * g + 0.9505f * b) / 1.08883f;
    const float fx = labF(X), fy = labF(Y), fz = labF(Z);
    L = 116.f * fy - 16.f;
    A = 500.f * (fx - fy);
    B = 200.f * (fy - fz);
}

LabStats labStats(const QImage &picture)
{
    if (picture.isNull())
        return {};
    const QImage small = picture.scaled(kStatsWidth, kStatsHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                             .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    double sum[3] = {0, 0, 0}, sq[3] = {0, 0, 0};
    int n = 0;
    for (int y = 0; y < small.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(small.constScanLine(y));
        for (int x = 0; x < small.width(); ++x) {
            const QRgb p = row[x];
            const int a = qAlpha(p);
            if (a < 128)
                continue;
            const float d = 1.f / float(a);
            float lab[3];
            rgbToLab(float(qRed(p)) * d, float(qGreen(p)) * d, float(qBlue(p)) * d, lab[0], lab[1], lab[2]);
            for (int c = 0; c < 3; ++c) {
                sum[c] += lab[c];
                sq[c] += double(lab[c]) * lab[c];
            }
            ++n;
        }
    }
    if (n == 0)
        return {};
    LabStats s;
    float mean[3], dev[3];
    for (int c = 0; c < 3; ++c) {
        const double m = sum[c] / n;
        mean[c] = float(m);
        dev[c] = float(std::sqrt(std::max(sq[c] / n - m * m, 0.0)));
    }
    s.meanL = mean[0], s.meanA = mean[1], s.meanB = mean[2];
    s.devL = dev[0], s.devA = dev[1], s.devB = dev[2];
    return s;
}

LabStats referenceStats(const QString &path)
{
    if (path.isEmpty())
        return failedReference();
    // Only a regular file: a pipe or device named as a picture would stall the renderer.
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    if (canonical.isEmpty() || !QFileInfo(canonical).isFile())
        return failedReference();
    const QString key = canonical + QLatin1Char('|') + QString::number(info.lastModified().toMSecsSinceEpoch())
        + QLatin1Char('|') + QString::number(info.size());
    ReferenceCache &c = references();
    std::shared_ptr<ReferenceSlot> slot;
    {
        QMutexLocker lock(&c.mutex);
        auto it = c.entries.find(key);
        if (it == c.entries.end()) {
            if (c.entries.size() >= kMaxKeptReferences) {
                auto oldest = c.entries.begin();
                for (auto i = c.entries.begin(); i != c.entries.end(); ++i)
                    if (i.value()->used < oldest.value()->used)
                        oldest = i;
                c.entries.erase(oldest);
            }
            it = c.entries.insert(key, std::make_shared<ReferenceSlot>());
        }
        slot = it.value();
        slot->used = ++c.clock;
    }
    std::call_once(slot->once, [&] { slot->stats = readReference(canonical); });
    const LabStats stats = slot->stats;
    if (stats.devL < 0) {
        QMutexLocker lock(&c.mutex);
        const auto it = c.entries.constFind(key);
        if (it != c.entries.cend() && it.value() == slot)
            c.entries.erase(it);
    }
    return stats;
}

void secondaryGrade(Ctx &ctx)
{
    const auto &v = ctx.tool->v;
    const float hue = float(v[0]), half = float(v[1]) / 2, soft = frac(v[2]) * float(v[1]), shift = float(v[3]),
                sat = frac(v[4]), light = frac(v[5]);
    eachPixel(*ctx.img, [&](int, int, float &r, float &g, float &b) {
        float h, s, val;
        rgbToHsv(clamp01(r), clamp01(g), clamp01(b), h, s, val);
        const float m = ss((s - 0.04f) / 0.1f) * hueWeight(h, hue, half, soft);
        if (m <= 0)
            return;
        hsvToRgb(h + m * shift, clamp01(s * (1 + m * sat)), clamp01(val * (1 + m * light)), r, g, b);
    });
}

void colorIsolation(Ctx &ctx)
{
    const auto &v = ctx.tool->v;
    const float hue = float(v[0]), half = float(v[1]) / 2, soft = frac(v[2]) * float(v[1]), grey = frac(v[3]),
                boost = frac(v[4]);
    const bool invert = choiceOf(v[5]) == 1;
    eachPixel(*ctx.img, [&](int, int, float &r, float &g, float &b) {
        float h, s, val;
        rgbToHsv(clamp01(r), clamp01(g), clamp01(b), h, s, val);
        float u = ss((s - 0.06f) / 0.12f) * hueWeight(h, hue, half, soft);
        if (invert)
            u = 1 - u;
        saturate(r, g, b, (1 - (1 - u) * grey) * (1 + u * boost));
    });
}

void selectiveColor(Ctx &ctx)
{
    const auto &v = ctx.tool->v;
    const int family = std::clamp(choiceOf(v[0]), 0, 8);
    const float k = frac(v[4]);
    const float amounts[3] = {frac(v[1]) + k, frac(v[2]) + k, frac(v[3]) + k};
    const bool absolute = choiceOf(v[5]) == 1;
    eachPixel(*ctx.img, [&](int, int, float &r, float &g, float &b) {
        const float cr = clamp01(r), cg = clamp01(g), cb = clamp01(b);
        float h, s, val;
        rgbToHsv(cr, cg, cb, h, s, val);
        float o;
        if (family <= 5)
            o = ss((s - 0.05f) * 4) * hueWeight(h, 60.f * float(family), 20.f, 25.f);
        else if (family == 6)
            o = ss((std::min({cr, cg, cb}) - 0.5f) / 0.45f);
        else if (family == 7)
            o = (1 - std::fabs(val - 0.5f) * 1.6f) * (1 - ss((s - 0.05f) / 0.35f));
        else
            o = 1 - ss((std::max({cr, cg, cb}) - 0.05f) / 0.45f);
        const float t = std::max(o, 0.f);
        if (t == 0)
            return;
        float *channel[3] = {&r, &g, &b};
        for (int c = 0; c < 3; ++c) {
            float &x = *channel[c];
            const float a = amounts[c];
            x -= absolute ? a * 0.5f * t : a * (a > 0 ? x : 1 - x) * t;
        }
    });
}

void skinTone(Ctx &ctx)
{
    const auto &v = ctx.tool->v;
    const float pull = frac(v[0]), warmth = frac(v[1]), skinSat = frac(v[2]), smoothing = frac(v[3]),
                brighten = frac(v[4]);
    const bool show = choiceOf(v[5]) == 1;
    QImage soft;
    if (smoothing > 0 && !show)
        soft = blurred(*ctx.img, std::max(2, int(std::floor(4 * ctx.scale + 1))));
    eachPixel(*ctx.img, [&](int x, int y, float &r, float &g, float &b) {
        const float w = skinWeight(r, g, b);
        if (show) {
            r = g = b = w;
            return;
        }
        if (w <= 0)
            return;
        if (smoothing > 0) {
            float br, bg, bb;
            straightAt(soft, x, y, br, bg, bb);
            const float k = w * smoothing * 0.8f;
            r += (br - r) * k, g += (bg - g) * k, b += (bb - b) * k;
        }
        float h, s, val;
        rgbToHsv(clamp01(r), clamp01(g), clamp01(b), h, s, val);
        h += hueToward(h, 22.f) * pull * w;
        s *= 1 + w * skinSat;
        val *= 1 + w * brighten * 0.5f;
        hsvToRgb(h, clamp01(s), clamp01(val), r, g, b);
        r *= 1 + warmth * 0.12f * w;
        b *= 1 - warmth * 0.12f * w;
    });
}

void colorMatch(Ctx &ctx)
{
    const auto &v = ctx.tool->v;
    const int reference = std::clamp(choiceOf(v[0]), 0, 3);
    const float strength = frac(v[1]), contrast = frac(v[3]);
    const bool keepBrightness = choiceOf(v[2]) == 1;
    const LabStats source = labStats(*ctx.img);
    LabStats target = source;
    if (reference == 0 && !ctx.tool->file.isEmpty()) {
        target = referenceStats(ctx.tool->file);
        if (target.devL < 0)
            return;
    } else if (reference == 0) {
        if (ctx.clipId >= 0)
            return;
        target.meanA = target.meanB = 0;
    } else {
        target.meanA = kPresets[reference].a;
        target.meanB = kPresets[reference].b;
    }
    const float dL = std::clamp((target.devL / std::max(source.devL, 0.5f) - 1) * contrast + 1, 0.3f, 3.f);
    const float da = std::clamp(target.devA / std::max(source.devA, 0.5f), 0.3f, 3.f);
    const float db = std::clamp(target.devB / std::max(source.devB, 0.5f), 0.3f, 3.f);
    const auto decode = [](float c) { return srgbDecode(c); };
    const LevelTable linear(decode);
    eachPixel(*ctx.img, [&](int, int, float &r, float &g, float &b) {
        const float in[3] = {r, g, b};
        float L, A, B;
        linearToLab(linear(r, decode), linear(g, decode), linear(b, decode), L, A, B);
        const float Ln = keepBrightness ? L : (L - source.meanL) * dL + target.meanL;
        const float An = (A - source.meanA) * da + target.meanA;
        const float Bn = (B - source.meanB) * db + target.meanB;
        const float fy = (Ln + 16.f) / 116.f, fx = fy + An / 500.f, fz = fy - Bn / 200.f;
        const float X = 0.95047f * labInverse(fx), Y = labInverse(fy), Z = 1.08883f * labInverse(fz);
        const float out[3] = {srgbEncode(3.2406f * X - 1.5372f * Y - 0.4986f * Z),
                              srgbEncode(-0.9689f * X + 1.8758f * Y + 0.0415f * Z),
                              srgbEncode(0.0557f * X - 0.2040f * Y + 1.0570f * Z)};
        r = in[0] + (out[0] - in[0]) * strength;
        g = in[1] + (out[1] - in[1]) * strength;
        b = in[2] + (out[2] - in[2]) * strength;
    });
}

} // namespace editor::afx
