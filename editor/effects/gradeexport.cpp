/*
 * Turns a clip's grade into a colour cube file, and measures or recolours whole pictures. The
 * export runs the look pass over a small picture that holds each lattice colour, then writes the
 * resulting pixels as text. White balance and statistics walk a sparse pixel grid with the same
 * step rule, and the colour match derives lift and gain from two such statistics. The functions
 * share no state and leave the pictures they are given unchanged.
 */
#include "editor/effects/gradeexport.h"

#include "editor/effects/gradegamut.h"
#include "editor/render/looks.h"

#include <QCoreApplication>
#include <QSaveFile>

#include <algorithm>
#include <cmath>

namespace editor {

namespace {

constexpr int kMinCubeSize = 2;
constexpr int kMaxCubeSize = 65;
constexpr int kSamplesTarget = 90000;

struct Band
{
    double below; // percent of luma
    QRgb color;
};

constexpr Band kFalseColorBands[] = {
    {2.5, 0xFF8000AAu}, {10, 0xFF1E46E6u}, {20, 0xFF28AAE6u}, {38, 0xFF464646u}, {48, 0xFF3CBE46u},   {58, 0xFF8C8C8Cu},
    {70, 0xFFEB78AFu},  {85, 0xFFC8C8C8u}, {95, 0xFFF5E128u}, {99, 0xFFFA8C1Eu}, {1000, 0xFFEB1E1Eu},
};

QString writeFailed()
{
    return QCoreApplication::translate("editor::ColorTools", "The look file could not be written.");
}

// The step in both directions that leaves roughly kSamplesTarget samples: 1920x1080 gives
// sqrt(23.04) = 4.8, so 4 and 480x270 samples. The product is taken in double so that large sizes
// cannot overflow, and the result is never 0, which would stall the sampling loops.
int sampleStep(const QImage &picture)
{
    const int s = int(std::floor(std::sqrt(double(picture.width()) * picture.height() / kSamplesTarget)));
    return s < 2 ? 1 : s;
}

void resetParam(Animation &look, int id)
{
    Param &p = look.params[id];
    p = Param{};
    p.value = paramInfo(id).defaultValue;
}

} // namespace

bool exportCubeLook(const Animation &look, double frame, const QString &path, int size, QString *why)
{
    const int n = std::clamp(size, kMinCubeSize, kMaxCubeSize);
    // Works on a copy, since effects that read neighbouring pixels, positions or noise would make
    // a lattice colour depend on where it sits in the picture.
    Animation copy = look;
    for (int id : {int(Blur), int(Sharpen), int(Glow), int(Grain), int(Mosaic), int(Glitch), int(Vignette),
                   int(LensDistort), int(LensChroma)})
        resetParam(copy, id);
    copy.keyOn = false;
    copy.secondaryMatte = false;

    QImage lattice(n * n, n, QImage::Format_RGB32);
    for (int b = 0; b < n; ++b) {
        auto *row = reinterpret_cast<QRgb *>(lattice.scanLine(b));
        for (int g = 0; g < n; ++g)
            for (int r = 0; r < n; ++r) {
                // Red runs fastest along x, green in blocks of n, blue by row, so n = 65 makes a
                // 4225x65 picture. Levels are whole bytes: with n = 33, index 1 is 255 / 32 =
                // 7.97, stored as 8.
                const auto level = [n](int i) { return int(std::lround(255.0 * i / (n - 1))); };
                row[r + n * g] = qRgb(level(r), level(g), level(b));
            }
    }
    applyLooks(lattice, copy, frame, 1);
    lattice = lattice.convertToFormat(QImage::Format_RGB32);

    QSaveFile file(path);
    // Binary mode: the file has LF line ends on every system.
    if (!file.open(QIODevice::WriteOnly)) {
        if (why)
            *why = writeFailed();
        return false;
    }
    QByteArray text;
    text.reserve(64 + n * n * n * 27);
    text += "TITLE \"JORV Editor grade\"\n";
    text += "# Made by JorvEditor from a clip's colour grade\n";
    text += "LUT_3D_SIZE " + QByteArray::number(n) + '\n';
    char line[64];
    for (int b = 0; b < n; ++b) {
        const auto *row = reinterpret_cast<const QRgb *>(lattice.constScanLine(b));
        for (int g = 0; g < n; ++g)
            for (int r = 0; r < n; ++r) {
                const QRgb p = row[r + n * g];
                const int len = std::snprintf(line, sizeof line, "%.6f %.6f %.6f\n", qRed(p) / 255.0, qGreen(p) / 255.0,
                                              qBlue(p) / 255.0);
                text.append(line, len);
            }
    }
    // commit() moves the finished temporary file over path; returning before it lets the
    // destructor drop the partial file.
    if (file.write(text) != text.size() || !file.commit()) {
        if (why)
            *why = writeFailed();
        return false;
    }
    return true;
}

std::array<double, 3> measureWhiteBalance(const QImage &picture)
{
    const QImage img = picture.convertToFormat(QImage::Format_RGB32);
    const int s = sampleStep(img);
    qint64 count = 0, neutral = 0;
    double sum[3] = {0, 0, 0}, neutralSum[3] = {0, 0, 0};
    for (int y = 0; y < img.height(); y += s) {
        const auto *row = reinterpret_cast<const QRgb *>(img.constScanLine(y));
        for (int x = 0; x < img.width(); x += s) {
            const int r = qRed(row[x]), g = qGreen(row[x]), b = qBlue(row[x]);
            const int hi = std::max({r, g, b}), lo = std::min({r, g, b});
            if (hi < 20 || hi > 250)
                continue;
            ++count;
            sum[0] += r, sum[1] += g, sum[2] += b;
            // Near neutral means a spread under a quarter of the largest channel: at 200 the
            // smallest must exceed 150.
            if (0.25 * hi > hi - lo) {
                ++neutral;
                neutralSum[0] += r, neutralSum[1] += g, neutralSum[2] += b;
            }
        }
    }
    if (count == 0)
        return {1, 1, 1};
    // The neutral samples are used only if they exceed both 20 and one percent of the usable ones.
    const double *use = neutral > count / 100 && neutral > 20 ? neutralSum : sum;
    const double m = (use[0] + use[1] + use[2]) / 3;
    std::array<double, 3> out;
    // Channel sums of 120, 100 and 80 have mean 100 and give factors 0.83, 1 and 1.25.
    for (int c = 0; c < 3; ++c)
        out[size_t(c)] = std::clamp(use[c] > 0 ? m / use[c] : 1.0, 0.5, 2.0);
    return out;
}

PictureStats pictureStats(const QImage &picture)
{
    PictureStats stats;
    const QImage img = picture.convertToFormat(QImage::Format_RGB32);
    if (img.isNull())
        return stats;
    const int s = sampleStep(img);
    double sum[3] = {0, 0, 0}, sq[3] = {0, 0, 0};
    qint64 n = 0;
    for (int y = 0; y < img.height(); y += s) {
        const auto *row = reinterpret_cast<const QRgb *>(img.constScanLine(y));
        for (int x = 0; x < img.width(); x += s) {
            const double v[3] = {qRed(row[x]) / 255.0, qGreen(row[x]) / 255.0, qBlue(row[x]) / 255.0};
            for (int c = 0; c < 3; ++c) {
                sum[c] += v[c];
                sq[c] += v[c] * v[c];
            }
            ++n;
        }
    }
    if (n == 0)
        return stats;
    for (int c = 0; c < 3; ++c) {
        const double mean = sum[c] / double(n);
        stats.mean[size_t(c)] = mean;
        stats.deviation[size_t(c)] = std::sqrt(std::max(sq[c] / double(n) - mean * mean, 0.0));
    }
    return stats;
}

ColorMatch matchColors(const QImage &picture, const QImage &reference, const std::array<double, 3> &lift,
                       const std::array<double, 3> &gain)
{
    const PictureStats p = pictureStats(picture), r = pictureStats(reference);
    ColorMatch out;
    for (size_t c = 0; c < 3; ++c) {
        // A nearly flat picture has no spread to scale, so only its mean is matched.
        double k = p.deviation[c] > 1e-4 ? r.deviation[c] / p.deviation[c] : 1;
        k = std::clamp(k, 0.4, 2.5);
        const double off = r.mean[c] - k * p.mean[c];
        // Gain is the line's output at input 1 and gain times lift its output at 0; both ends go
        // through k * y + off. With k = 1, off = 0.1, gain 1 and lift 0 this gives gain 1.1 and
        // lift 0.1 / 1.1 = 0.09. The gain's floor of 0.05 keeps the division finite.
        out.gain[c] = std::clamp(k * gain[c] + off, 0.05, 2.0);
        out.lift[c] = std::clamp((k * gain[c] * lift[c] + off) / out.gain[c], -0.5, 0.5);
    }
    return out;
}

QImage falseColor(const QImage &picture, QSize size)
{
    if (picture.isNull() || size.isEmpty())
        return {};
    const QImage scaled =
        picture.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation).convertToFormat(QImage::Format_RGB32);
    QImage out(scaled.size(), QImage::Format_RGB32);
    for (int y = 0; y < scaled.height(); ++y) {
        const auto *in = reinterpret_cast<const QRgb *>(scaled.constScanLine(y));
        auto *o = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < scaled.width(); ++x) {
            const double level = 100 * luma709(in[x]);
            // The first upper bound above the level wins, so the table must stay ascending; the
            // last bound of 1000 catches full white.
            for (const Band &band : kFalseColorBands)
                if (band.below > level) {
                    o[x] = band.color;
                    break;
                }
        }
    }
    return out;
}

} // namespace editor
