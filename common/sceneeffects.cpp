/*
 * Stores a scene's colour settings as JSON and applies them to 32-bit pictures in integer
 * arithmetic. apply folds brightness, contrast, temperature and the grade into one 256-entry table
 * per channel, and turns saturation, hue and vignette into fixed-point factors where 256 is 1. It
 * then picks one of eight instantiations of correctRows and hands it to the bands, which share one
 * read-only Pass. Each pixel goes through saturation, hue, tables and vignette in that order.
 */
#include "common/sceneeffects.h"
#include "common/bands.h"

#include <QJsonArray>

#include <algorithm>
#include <cstring>
#include <cmath>
#include <vector>

namespace {

// Halves go away from zero on both sides: 2.5 gives 3 and -2.5 gives -3.
int roundHalfAway(double v)
{
    return int(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5));
}

QJsonArray tripleToJson(const std::array<double, 3> &t)
{
    return QJsonArray{t[0], t[1], t[2]};
}

std::array<double, 3> tripleFromJson(const QJsonValue &v, const std::array<double, 3> &fallback)
{
    // Any array of three is taken; an element that is no number reads as 0.
    const QJsonArray a = v.toArray();
    if (!v.isArray() || a.size() != 3)
        return fallback;
    return {a[0].toDouble(), a[1].toDouble(), a[2].toDouble()};
}

} // namespace

// Compared exactly, so a grade off neutral by the tiniest amount still runs the second table pass
// in apply.
bool SceneEffects::gradeIsNeutral() const
{
    return lift == std::array<double, 3>{0, 0, 0} && gamma == std::array<double, 3>{0, 0, 0}
        && gain == std::array<double, 3>{1, 1, 1};
}

bool SceneEffects::isNeutral() const
{
    return brightness == 0 && contrast == 0 && saturation == 0 && temperature == 0 && vignette == 0
        && hue == 0 && gradeIsNeutral();
}

QJsonObject SceneEffects::toJson() const
{
    return QJsonObject{{QStringLiteral("brightness"), brightness},
                       {QStringLiteral("contrast"), contrast},
                       {QStringLiteral("saturation"), saturation},
                       {QStringLiteral("temperature"), temperature},
                       {QStringLiteral("vignette"), vignette},
                       {QStringLiteral("hue"), hue},
                       {QStringLiteral("lift"), tripleToJson(lift)},
                       {QStringLiteral("gamma"), tripleToJson(gamma)},
                       {QStringLiteral("gain"), tripleToJson(gain)}};
}

SceneEffects SceneEffects::fromJson(const QJsonObject &json)
{
    SceneEffects e;
    // Integers are taken as stored, whatever their range; a number with a fraction reads as 0.
    e.brightness = json.value(QStringLiteral("brightness")).toInt();
    e.contrast = json.value(QStringLiteral("contrast")).toInt();
    e.saturation = json.value(QStringLiteral("saturation")).toInt();
    e.temperature = json.value(QStringLiteral("temperature")).toInt();
    e.vignette = json.value(QStringLiteral("vignette")).toInt();
    e.hue = json.value(QStringLiteral("hue")).toInt();
    // The fallback is the neutral default e starts with, so a missing gain stays 1, 1, 1 instead
    // of turning the picture black.
    e.lift = tripleFromJson(json.value(QStringLiteral("lift")), e.lift);
    e.gamma = tripleFromJson(json.value(QStringLiteral("gamma")), e.gamma);
    e.gain = tripleFromJson(json.value(QStringLiteral("gain")), e.gain);
    return e;
}

namespace EffectsEngine {

namespace {

// Everything one band needs, copied so the pixel loop reads it from
// registers rather than through pointers the picture stores could alias.
struct Pass
{
    uchar *bits;
    qsizetype stride;
    int width;
    int height;
    // Chroma factor: 0 gives grey, 256 no change, 512 twice the chroma.
    int sat;
    std::array<int, 9> hue;
    int vig;
    // Squared distance of each column from the centre, 512 at the left edge; filled only when vig
    // is above 0.
    const int *col;
    uint8_t table[3][256] = {};
};

// Pixels per correctChunk call. Its stack arrays have this length, so n must not exceed it.
constexpr int kChunk = 256;
// Keeps products within an int: the vignette's distance sum reaches 1024 at most, and 1024 * 2^20
// is 2^30.
constexpr qint64 kFactorLimit = 1 << 20;

// One chunk of a row in separate stages, so every stage but the table
// lookup is a plain loop the compiler turns into vector code.
template <bool Sat, bool Hue, bool Vig>
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
__attribute__((target_clones("avx2", "default")))
#endif
void correctChunk(const Pass &pass, quint32 *__restrict row, const int *__restrict col, int n, int rowTerm)
{
    alignas(32) int r[kChunk];
    alignas(32) int g[kChunk];
    alignas(32) int b[kChunk];
    for (int i = 0; i < n; ++i) {
        const quint32 word = row[i];
        r[i] = int((word >> 16) & 255);
        g[i] = int((word >> 8) & 255);
        b[i] = int(word & 255);
    }
    if constexpr (Sat) {
        const int sat = pass.sat;
        for (int i = 0; i < n; ++i) {
            // The weights add up to 256, so a grey pixel is its own luma and saturation leaves it
            // alone. Pure red has luma 76; at sat 512 its red becomes 76 + 358, clamped to 255,
            // and its green 76 - 152, clamped to 0.
            const int luma = (77 * r[i] + 150 * g[i] + 29 * b[i]) >> 8;
            r[i] = std::clamp(luma + (((r[i] - luma) * sat) >> 8), 0, 255);
            g[i] = std::clamp(luma + (((g[i] - luma) * sat) >> 8), 0, 255);
            b[i] = std::clamp(luma + (((b[i] - luma) * sat) >> 8), 0, 255);
        }
    }
    if constexpr (Hue) {
        const std::array<int, 9> m = pass.hue;
        for (int i = 0; i < n; ++i) {
            // All three sums are taken before any channel is stored, as each needs the old red,
            // green and blue.
            const int nr = (m[0] * r[i] + m[1] * g[i] + m[2] * b[i]) >> 8;
            const int ng = (m[3] * r[i] + m[4] * g[i] + m[5] * b[i]) >> 8;
            const int nb = (m[6] * r[i] + m[7] * g[i] + m[8] * b[i]) >> 8;
            // The clamps also keep the values valid as indices into the 256-entry tables.
            r[i] = std::clamp(nr, 0, 255);
            g[i] = std::clamp(ng, 0, 255);
            b[i] = std::clamp(nb, 0, 255);
        }
    }
    const uint8_t *tr = pass.table[0];
    const uint8_t *tg = pass.table[1];
    const uint8_t *tb = pass.table[2];
    for (int i = 0; i < n; ++i) {
        r[i] = tr[r[i]];
        g[i] = tg[g[i]];
        b[i] = tb[b[i]];
    }
    if constexpr (Vig) {
        const int vig = pass.vig;
        for (int i = 0; i < n; ++i) {
            // With vig 256 the top left corner (512 + 512) gets factor 0, and the middle of the
            // left edge (512 + 0) gets 128, half its brightness. The max matters for a larger vig,
            // whose factor would go negative. The factor never exceeds 256, so the products need
            // no clamp.
            const int f = std::max(0, 256 - (((col[i] + rowTerm) * vig) >> 10));
            r[i] = (r[i] * f) >> 8;
            g[i] = (g[i] * f) >> 8;
            b[i] = (b[i] * f) >> 8;
        }
    }
    // Each channel is within 0 to 255 here, so the shifts need no masks.
    for (int i = 0; i < n; ++i)
        row[i] = (255u << 24) | (quint32(r[i]) << 16) | (quint32(g[i]) << 8) | quint32(b[i]);
}

template <bool Sat, bool Hue, bool Vig>
void correctRows(const Pass &pass, int y0, int y1)
{
    for (int y = y0; y < y1; ++y) {
        auto *row = reinterpret_cast<quint32 *>(pass.bits + y * pass.stride);
        int rowTerm = 0;
        if constexpr (Vig) {
            // Runs from -1 at the top to 0 at the middle row: at height 1080, row 0 gives a
            // rowTerm of 512 and row 540 gives 0.
            const double d = (y - 0.5 * pass.height) / (0.5 * pass.height);
            rowTerm = int(d * d * 512.0);
        }
        // The last chunk takes what is left: a width of 1920 makes seven chunks of 256 and one of
        // 128.
        for (int x = 0; x < pass.width; x += kChunk)
            correctChunk<Sat, Hue, Vig>(pass, row + x, Vig ? pass.col + x : nullptr, std::min(kChunk, pass.width - x), rowTerm);
    }
}

} // namespace

std::array<int, 9> hueMatrix(int hue)
{
    if (hue == 0)
        return {256, 0, 0, 0, 256, 0, 0, 0, 256};
    const double a = hue * M_PI / 180.0;
    const double c = std::cos(a);
    const double s = std::sin(a);
    // Each row gives one output channel from red, green and blue. Its weights add up to about 1 at
    // any angle, which keeps greys nearly grey. At 90 degrees the first row is 0.467, 0.917,
    // -0.383, stored as 120, 235, -98.
    const double m[9] = {
        0.299 + 0.701 * c + 0.168 * s, 0.587 - 0.587 * c + 0.330 * s, 0.114 - 0.114 * c - 0.497 * s,
        0.299 - 0.299 * c - 0.328 * s, 0.587 + 0.413 * c + 0.035 * s, 0.114 - 0.114 * c + 0.292 * s,
        0.299 - 0.300 * c + 1.250 * s, 0.587 - 0.588 * c - 1.050 * s, 0.114 + 0.886 * c - 0.203 * s,
    };
    std::array<int, 9> out{};
    for (int i = 0; i < 9; ++i)
        out[i] = roundHalfAway(m[i] * 256.0);
    return out;
}

void apply(QImage &picture, const SceneEffects &fx)
{
    if (fx.isNeutral() || picture.isNull())
        return;
    // The row loops read and write whole 0xAARRGGBB words, so a picture in any other format is
    // left as it came.
    const QImage::Format f = picture.format();
    if (f != QImage::Format_RGB32 && f != QImage::Format_ARGB32 && f != QImage::Format_ARGB32_Premultiplied)
        return;

    // Per-call tables: all floating-point work happens here, once.
    uint8_t table[3][256];
    // The slope runs from 0 at -100 (all mid-grey) through 1 to 3 at 100. At contrast 50 it is 2,
    // so level 100 becomes -27.5 * 2 + 127.5 = 72.5, stored as 72.
    const double k = fx.contrast >= 0 ? 1.0 + fx.contrast / 50.0 : 1.0 + fx.contrast / 100.0;
    const double offsets[3] = {0.5 * fx.temperature, 0.0, -0.5 * fx.temperature};
    for (int c = 0; c < 3; ++c) {
        for (int i = 0; i < 256; ++i) {
            const double v = (i - 127.5) * k + 127.5 + fx.brightness * 1.28 + offsets[c];
            table[c][i] = uint8_t(std::clamp(v, 0.0, 255.0));
        }
    }
    // The grade works on the levels the first pass has already clamped and cut to whole numbers,
    // so it cannot bring back what was clipped there.
    if (!fx.gradeIsNeutral()) {
        for (int c = 0; c < 3; ++c) {
            // Gamma 0.5 gives the exponent 0.5, which lifts 0.25 to 0.5; gamma -0.5 gives 2, which
            // darkens.
            const double p = std::pow(2.0, -2.0 * fx.gamma[c]);
            for (int i = 0; i < 256; ++i) {
                double x = table[c][i] / 255.0;
                // Lift moves black most and white not at all: 0 becomes lift * gain, 1 becomes
                // gain.
                x = ((1.0 - x) * fx.lift[c] + x) * fx.gain[c];
                // Must come before pow, which gives NaN for a negative base with a fractional
                // exponent.
                x = std::clamp(x, 0.0, 1.0);
                table[c][i] = uint8_t(std::clamp(roundHalfAway(std::pow(x, p) * 255.0), 0, 255));
            }
        }
    }
    // Worked in 64 bits and held within +-2^20: any factor beyond that
    // already drives every channel to its limit, so the results are those of
    // unbounded arithmetic, and the pixel products cannot overflow.
    const int sat = int(std::clamp<qint64>(256 + (qint64(fx.saturation) * 256) / 100, -kFactorLimit, kFactorLimit));
    const std::array<int, 9> m = hueMatrix(fx.hue);
    const bool turnHue = fx.hue != 0;
    const int vig = int(std::clamp<qint64>((qint64(fx.vignette) * 256) / 100, -kFactorLimit, kFactorLimit));

    const int w = picture.width();
    const int h = picture.height();
    std::vector<int> col;
    // A vignette of zero or less counts as none: col stays empty and correctRows passes a null
    // pointer in its place.
    if (vig > 0) {
        col.resize(size_t(w));
        for (int x = 0; x < w; ++x) {
            const double d = (x - 0.5 * w) / (0.5 * w);
            col[size_t(x)] = int(d * d * 512.0);
        }
    }
    uchar *bits = picture.bits(); // detaches once, outside the bands
    Pass pass{bits, picture.bytesPerLine(), w, h, sat, m, vig, col.data()};
    std::memcpy(pass.table, table, sizeof table);
    using Rows = void (*)(const Pass &, int, int);
    static constexpr Rows kRows[8] = {correctRows<false, false, false>, correctRows<false, false, true>,
                                      correctRows<false, true, false>,  correctRows<false, true, true>,
                                      correctRows<true, false, false>,  correctRows<true, false, true>,
                                      correctRows<true, true, false>,   correctRows<true, true, true>};
    // The bits follow the order of the template arguments: saturation 4, hue 2, vignette 1.
    // Saturation with vignette gives 5, correctRows<true, false, true>.
    const Rows rows = kRows[(sat != 256 ? 4 : 0) | (turnHue ? 2 : 0) | (vig > 0 ? 1 : 0)];
    // pass and col live on this stack frame, so the bands must all be done before run returns.
    bands::run(h, bands::idealBandCount(), [&pass, rows](int y0, int y1) { rows(pass, y0, y1); });
}

} // namespace EffectsEngine
