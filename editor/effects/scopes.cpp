#include "editor/effects/scopes.h"

#include "common/unittexts.h"
#include "editor/effects/afx.h"
#include "editor/effects/gradegamut.h"

#include <QObject>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace editor {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kSpectrumFrames = 4096;

QImage asArgb(const QImage &picture)
{
    return picture.format() == QImage::Format_ARGB32 ? picture : picture.convertToFormat(QImage::Format_ARGB32);
}

// The picture's words as ARGB32 for the traces: RGB32 is read in place with
// *opaque set to the alpha byte its conversion would force; other formats
// are converted.
QImage argbWords(const QImage &picture, uint32_t *opaque)
{
    *opaque = picture.format() == QImage::Format_RGB32 ? 0xFF000000u : 0u;
    return *opaque != 0 ? picture : asArgb(picture);
}

inline const QRgb *line(const QImage &img, int y)
{
    return reinterpret_cast<const QRgb *>(img.constScanLine(y));
}

// Counts over rows in bands, each band into its own table, summed at the end.
template <typename F>
std::vector<int> countInBands(const QImage &img, size_t cells, F count)
{
    std::vector<int> total(cells, 0);
    std::mutex merge;
    afx::inBands(img.height(), [&](int y0, int y1) {
        std::vector<int> local(cells, 0);
        for (int y = y0; y < y1; ++y)
            count(line(img, y), local);
        std::lock_guard<std::mutex> lock(merge);
        for (size_t i = 0; i < cells; ++i)
            total[i] += local[i];
    });
    return total;
}

inline int brightness(int n, double normLog)
{
    return std::min(int(std::floor(std::log(1.0 + n) * 195 / normLog + 60)), 255);
}

inline int lumaRow(double v, int h)
{
    // Never negative for v in 0..255: halves rounded up as std::lround does.
    return std::clamp(int((1 - v / 255) * (h - 1) + 0.5), 0, h - 1);
}

// Rec. 709 luma of 8-bit levels scaled by 10 000 (weights 2126, 7152, 722): exact.
inline int lumaTimes10k(QRgb v)
{
    return 2126 * int(qRed(v)) + 7152 * int(qGreen(v)) + 722 * int(qBlue(v));
}

// Coordinates worked from that exact luma form in 24.40 fixed point: the
// scale's rounding moves them by less than 2^-19 of a cell.
constexpr int kFixedBits = 40;
constexpr int64_t kFixedOne = int64_t(1) << kFixedBits;
constexpr int64_t kFixedEdge = kFixedOne >> 16;

inline int64_t fixedScale(double scale)
{
    return std::llround(scale * double(kFixedOne));
}

// The whole part of a fixed-point coordinate; false below 2^-16 or within
// 2^-16 of a whole number, where rounding in the floating form could tip it,
// so the caller works it out that way instead.
inline bool cellOf(int64_t v, int cells, int *cell)
{
    const int64_t fraction = v & (kFixedOne - 1);
    if (v < kFixedEdge || uint64_t(fraction - kFixedEdge) >= uint64_t(kFixedOne - 2 * kFixedEdge))
        return false;
    *cell = std::min(int(v >> kFixedBits), cells - 1);
    return true;
}

} // namespace

QStringList scopeModeNames()
{
    return {QObject::tr("Waveform (luma)"), QObject::tr("RGB parade"),         QObject::tr("Vectorscope"),
            QObject::tr("Histogram"),       QObject::tr("Goniometer (phase)"), QObject::tr("Spectrum"),
            QObject::tr("Loudness")};
}

QImage gamutOverlay(const QImage &frame, QSize size)
{
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    if (frame.isNull() || size.isEmpty())
        return out;
    const QImage scaled = asArgb(frame.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    for (int y = 0; y < out.height(); ++y) {
        const QRgb *in = line(scaled, y);
        auto *o = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            if (qAlpha(in[x]) != 0 && outOfGamut(in[x]))
                o[x] = 0xFFFFFFFFu;
    }
    return out;
}

QImage waveformImage(const QImage &picture, QSize size, bool parade)
{
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    if (picture.isNull() || size.isEmpty())
        return out;
    uint32_t opaque;
    const QImage img = argbWords(picture, &opaque);
    const int w = size.width(), h = size.height(), sw = img.width();
    const int parts = parade ? 3 : 1, cw = w / parts;
    if (cw <= 0)
        return out;
    // Source columns of each output column: bands over output columns write
    // disjoint cells, so no band's counts need merging.
    std::vector<int> firstSource(static_cast<size_t>(cw) + 1, sw);
    for (int x = sw - 1; x >= 0; --x)
        firstSource[size_t(std::clamp(int(qint64(x) * cw / sw), 0, cw - 1))] = x;
    for (int c = cw - 1; c >= 0; --c)
        firstSource[size_t(c)] = std::min(firstSource[size_t(c)], firstSource[size_t(c) + 1]);
    // Row of each component value, worked out once; luma parts by channel keep the sum's order.
    std::array<int, 256> rowOf;
    std::array<double, 256> lr, lg, lb;
    for (int v = 0; v < 256; ++v) {
        rowOf[size_t(v)] = lumaRow(v, h);
        lr[size_t(v)] = kLumaRed * v;
        lg[size_t(v)] = kLumaGreen * v;
        lb[size_t(v)] = kLumaBlue * v;
    }
    // lumaRow's (1 - l / 255) (h - 1) + 0.5 with l = Y / 10 000.
    const int64_t rowScale = fixedScale(double(h - 1) / 2550000);
    std::vector<int> count(size_t(w) * size_t(h), 0);
    const int rows = img.height();
    // Output column of each source column (those of a band of columns are contiguous).
    std::vector<int> columnOf(static_cast<size_t>(sw), cw - 1);
    for (int c = 0; c < cw; ++c)
        for (int x = firstSource[size_t(c)]; x < firstSource[size_t(c) + 1]; ++x)
            columnOf[size_t(x)] = c;
    int *const cells = count.data();
    const int *const columns = columnOf.data();
    const size_t stride = size_t(w);
    afx::inBands(cw, [&](int c0, int c1) {
        const int x0 = firstSource[size_t(c0)], x1 = firstSource[size_t(c1)];
        for (int y = 0; y < rows; ++y) {
            const QRgb *p = line(img, y);
            if (!parade) {
                for (int x = x0; x < x1; ++x) {
                    const QRgb v = p[x] | opaque;
                    if (qAlpha(v) == 0)
                        continue;
                    int row;
                    if (!cellOf((2550000 - lumaTimes10k(v)) * rowScale + kFixedOne / 2, h, &row))
                        row = lumaRow(lr[size_t(qRed(v))] + lg[size_t(qGreen(v))] + lb[size_t(qBlue(v))], h);
                    ++cells[size_t(row) * stride + size_t(columns[x])];
                }
            } else {
                for (int x = x0; x < x1; ++x) {
                    const QRgb v = p[x] | opaque;
                    if (qAlpha(v) == 0)
                        continue;
                    const size_t col = size_t(columns[x]);
                    ++cells[size_t(rowOf[size_t(qRed(v))]) * stride + col];
                    ++cells[size_t(rowOf[size_t(qGreen(v))]) * stride + size_t(cw) + col];
                    ++cells[size_t(rowOf[size_t(qBlue(v))]) * stride + size_t(2 * cw) + col];
                }
            }
        }
    });
    const int peak = std::max(1, *std::max_element(count.begin(), count.end()));
    const int norm = std::max(4, peak / 3);
    const double normLog = std::log(1.0 + norm);
    for (int y = 0; y < h; ++y) {
        auto *o = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int n = count[size_t(y) * size_t(w) + size_t(x)];
            if (n <= 0)
                continue;
            const uint32_t b = uint32_t(brightness(n, normLog));
            if (b == 0)
                continue;
            uint32_t r, g, bl;
            if (!parade) {
                r = 150 * b / 255, g = b, bl = 170 * b / 255;
            } else {
                const int part = std::min(x / std::max(cw, 1), 2);
                if (part == 0)
                    r = b, g = 70 * b / 255, bl = 60 * b / 255;
                else if (part == 1)
                    r = 70 * b / 255, g = b, bl = 80 * b / 255;
                else
                    r = 80 * b / 255, g = 120 * b / 255, bl = b;
            }
            o[x] = (b << 24) | (r << 16) | (g << 8) | bl;
        }
    }
    return out;
}

QImage vectorscopeImage(const QImage &picture, int side)
{
    const int t = std::max(side, 1);
    QImage out(t, t, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    if (picture.isNull())
        return out;
    uint32_t opaque;
    const QImage img = argbWords(picture, &opaque);
    const int sw = img.width();
    const int64_t xScale = fixedScale(0.9 * t / (1.8556 * 2550000)), yScale = fixedScale(0.9 * t / (1.5748 * 2550000));
    const int64_t half = int64_t(t / 2) << kFixedBits;
    const std::vector<int> count = countInBands(img, size_t(t) * size_t(t), [&](const QRgb *p, std::vector<int> &c) {
        for (int x = 0; x < sw; ++x) {
            const QRgb v = p[x] | opaque;
            if (qAlpha(v) == 0)
                continue;
            // B - Y and R - Y times 2 550 000, exact.
            const int luma = lumaTimes10k(v);
            const int bMinusY = 10000 * int(qBlue(v)) - luma, rMinusY = 10000 * int(qRed(v)) - luma;
            int cx, cy;
            if (!cellOf(bMinusY * xScale + half, t, &cx) || !cellOf(half - rMinusY * yScale, t, &cy)) {
                const double r = qRed(v) / 255.0, g = qGreen(v) / 255.0, b = qBlue(v) / 255.0;
                const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
                cx = std::clamp(int((b - y) / 1.8556 * 0.9 * t + t / 2), 0, t - 1);
                cy = std::clamp(int(t / 2 - (r - y) / 1.5748 * 0.9 * t), 0, t - 1);
            }
            ++c[size_t(cy) * size_t(t) + size_t(cx)];
        }
    });
    const int peak = std::max(1, *std::max_element(count.begin(), count.end()));
    const double normLog = std::log(1.0 + std::max(4, peak / 4));
    for (int y = 0; y < t; ++y) {
        auto *o = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < t; ++x) {
            const int n = count[size_t(y) * size_t(t) + size_t(x)];
            if (n <= 0)
                continue;
            const uint32_t b = uint32_t(brightness(n, normLog));
            if (b != 0)
                o[x] = (b << 24) | ((170 * b / 255) << 16) | (b << 8) | (190 * b / 255);
        }
    }
    return out;
}

Histogram histogram(const QImage &picture)
{
    Histogram out;
    if (picture.isNull())
        return out;
    uint32_t opaque;
    const QImage img = argbWords(picture, &opaque);
    const int sw = img.width();
    std::array<double, 256> lr, lg, lb;
    for (int v = 0; v < 256; ++v) {
        lr[size_t(v)] = 0.2126 * v;
        lg[size_t(v)] = 0.7152 * v;
        lb[size_t(v)] = 0.0722 * v;
    }
    std::array<int, 256> greyLuma;
    for (size_t v = 0; v < 256; ++v)
        greyLuma[v] = std::clamp(int((lr[v] + lg[v] + lb[v]) / 255 * 255), 0, 255);
    // Four sets of tables, neighbouring pixels in different sets, so runs of
    // one level do not wait on one counter; summed at the end.
    constexpr size_t kSets = 4, kSet = 4 * 256;
    const std::vector<int> count = countInBands(img, kSets * kSet, [&](const QRgb *p, std::vector<int> &cells) {
        for (int x = 0; x < sw; ++x) {
            int *const c = cells.data() + size_t(x & 3) * kSet;
            const QRgb v = p[x] | opaque;
            if (qAlpha(v) == 0)
                continue;
            ++c[size_t(qRed(v))];
            ++c[256 + size_t(qGreen(v))];
            ++c[512 + size_t(qBlue(v))];
            // Y / 10 000 truncated; a whole Y / 10 000 is worked out the floating way,
            // whose rounding can land just below it (greys from a table).
            const int luma = lumaTimes10k(v);
            int l = luma / 10000;
            if (l * 10000 == luma) {
                if (qRed(v) == qGreen(v) && qGreen(v) == qBlue(v))
                    l = greyLuma[size_t(qRed(v))];
                else
                    l = std::clamp(int((lr[size_t(qRed(v))] + lg[size_t(qGreen(v))] + lb[size_t(qBlue(v))]) / 255
                                       * 255),
                                   0, 255);
            }
            ++c[768 + size_t(l)];
        }
    });
    int peak = 1;
    for (size_t t = 0; t < 4; ++t)
        for (size_t i = 0; i < 256; ++i) {
            for (size_t set = 0; set < kSets; ++set)
                out.counts[t][i] += count[set * kSet + t * 256 + i];
            if (i >= 1 && i <= 254)
                peak = std::max(peak, out.counts[t][i]);
        }
    out.peak = peak;
    return out;
}

GamutVerdict broadcastVerdict(const QImage &picture)
{
    GamutVerdict v;
    qint64 counted = 0, out = 0;
    if (!picture.isNull()) {
        const QImage img = asArgb(picture);
        for (int y = 0; y < img.height(); ++y) {
            const QRgb *p = line(img, y);
            for (int x = 0; x < img.width(); ++x) {
                if (qAlpha(p[x]) == 0)
                    continue;
                ++counted;
                out += outOfGamut(p[x]);
            }
        }
    }
    v.share = counted > 0 ? 100.0 * double(out) / double(counted) : 0;
    v.safe = v.share < kUnsafeShare;
    if (v.safe) {
        v.text = QObject::tr("Broadcast safe: the picture stays inside the composite gamut (-20%..120%).");
        v.color = QColor(90, 210, 120);
    } else {
        const QString share = figureText(v.share, v.share < 1 ? 2 : 1);
        v.text = QObject::tr("Not broadcast safe: %1% of the picture is outside the composite gamut (-20%..120%). "
                             "The monitor's guides menu can mark it.")
                     .arg(share);
        v.color = QColor(245, 166, 35);
    }
    return v;
}

double stereoCorrelation(const std::vector<float> &samples)
{
    double lr = 0, ll = 0, rr = 0;
    for (size_t i = 0; i + 1 < samples.size(); i += 2) {
        const double l = samples[i], r = samples[i + 1];
        lr += l * r, ll += l * l, rr += r * r;
    }
    if (samples.size() < 2 || !(ll > 1e-9) || !(rr > 1e-9))
        return 0;
    return lr / std::sqrt(ll * rr);
}

std::vector<double> spectrumLevels(const std::vector<float> &samples, int sampleRate, int points)
{
    if (samples.size() < size_t(2 * kSpectrumFrames) || sampleRate <= 0)
        return {};
    std::vector<std::complex<double>> x(kSpectrumFrames);
    const size_t first = (samples.size() / 2 - kSpectrumFrames) * 2;
    for (int i = 0; i < kSpectrumFrames; ++i) {
        const double window = 0.5 - 0.5 * std::cos(2 * kPi * i / (kSpectrumFrames - 1));
        x[size_t(i)] = window * (samples[first + 2 * size_t(i)] + samples[first + 2 * size_t(i) + 1]) / 2;
    }
    fftInPlace(x);
    const int n = std::max(10, points);
    std::vector<double> levels(size_t(n) + 1);
    const auto freq = [n](int i) { return 20 * std::pow(1000.0, double(i) / n); };
    for (int i = 0; i <= n; ++i) {
        const int k0 = int(std::floor(freq(i) * kSpectrumFrames / sampleRate));
        const int k1 = int(std::floor(freq(i + 1) * kSpectrumFrames / sampleRate));
        double m = 0;
        for (int k = k0; k < std::max(k0 + 1, k1) && k <= kSpectrumFrames / 2 - 1; ++k)
            m = std::max(m, std::abs(x[size_t(k)]));
        const double level = std::max(m * 4 / kSpectrumFrames, 1e-9);
        levels[size_t(i)] = std::clamp(-20 * std::log10(level) / 90, 0.0, 1.0);
    }
    return levels;
}

QString loudnessText(double value, const QString &unit)
{
    if (value <= -99)
        return QStringLiteral("\u2014");
    return QStringLiteral("%1 %2").arg(figureText(value, 1), unit);
}

QColor integratedColor(double lufs)
{
    if (lufs <= -99)
        return {};
    return std::fabs(lufs + 23) <= 1 ? QColor(90, 210, 120) : QColor(245, 166, 35);
}

QColor truePeakColor(double dbtp)
{
    if (dbtp <= -99)
        return {};
    return dbtp > -1 ? QColor(240, 80, 70) : QColor(90, 210, 120);
}

bool ScopeFeed::takeFrame(const QImage &frame)
{
    if (frame.isNull() || (m_throttle.isValid() && m_throttle.elapsed() < kScopeIntervalMs))
        return false;
    m_throttle.restart();
    const int width = std::min(frame.width(), kScopeWidth);
    m_picture = width == frame.width() ? frame : frame.scaledToWidth(width, Qt::FastTransformation);
    m_verdict = broadcastVerdict(m_picture);
    return true;
}

void ScopeFeed::setAudio(const std::vector<float> &samples, int rate)
{
    m_samples = samples;
    m_rate = rate;
    m_correlation = stereoCorrelation(m_samples);
}

void ScopeFeed::setLoudness(double momentary, double shortTerm, double integrated, double truePeak)
{
    m_loudness = {momentary, shortTerm, integrated, truePeak};
}

} // namespace editor
