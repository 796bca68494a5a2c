/*
 * Draws a before-and-after picture of a sound setting. A synthetic two-second test signal is built
 * once and shared; each picture runs a copy of it through a fresh VoiceProcessor and draws both
 * waveforms over each other, so equal settings start from equal input.
 */
#include "editor/audio/soundpreview.h"

#include "common/look.h"

#include <QPainter>

#include <cmath>
#include <cstdint>

namespace editor {

namespace {

constexpr int kFrames = 96000;
constexpr int kBlock = 1024;

std::vector<float> buildSignal()
{
    std::vector<float> out(size_t(kFrames) * 2);
    const double starts[3] = {0.05, 0.38, 0.72};
    uint32_t state = 12345;
    for (int j = 0; j < kFrames; ++j) {
        const double t = j / 48000.0;
        double envelope = 0;
        for (double s : starts) {
            // Each start opens a half-sine swell 0.22 s long; outside the three swells the tone is
            // silent and only noise remains.
            const double x = (t - s) / 0.22;
            if (x > 0 && x < 1)
                envelope = std::max(envelope, std::sin(x * 3.14159));
        }
        const double w = (130 + 25 * std::sin(7 * t)) * 6.28318;
        double tone = 0;
        for (int k = 1; k <= 12; ++k)
            tone += std::sin(k * w * t) / k * ((k == 3 || k == 6) ? 1.6 : 1.0);
        // The fixed seed and unsigned wrap-around make the noise the same on every run. The top 23
        // bits are scaled to 0..1 and then centred on zero.
        state = state * 1664525u + 1013904223u;
        double noise = double(state >> 9) * std::ldexp(1.0, -23) - 0.5;
        noise *= (t > 0.88 && t < 0.98) ? 0.9 : 0.01;
        const float sample = float(tone * 0.18 * envelope + noise);
        out[size_t(2 * j)] = sample;
        out[size_t(2 * j + 1)] = sample;
    }
    return out;
}

void drawWave(QPainter &p, const std::vector<float> &samples, int width, double mid, const QColor &color)
{
    p.setPen(QPen(color, 1, Qt::SolidLine));
    for (int x = 0; x < width; ++x) {
        // At width 400 each column covers 240 frames; the 64-bit product keeps very wide pictures
        // from overflowing.
        const qint64 from = qint64(x) * kFrames / width;
        const qint64 to = qint64(x + 1) * kFrames / width;
        // Starting at 0 ties each stroke to the middle line.
        float lo = 0, hi = 0;
        for (qint64 f = from; f < to; ++f) {
            lo = std::min(lo, samples[size_t(2 * f)]);
            hi = std::max(hi, samples[size_t(2 * f)]);
        }
        p.drawLine(QPointF(x + 0.5, mid - hi * mid * 0.95), QPointF(x + 0.5, mid - lo * mid * 0.95));
    }
}

} // namespace

const std::vector<float> &soundPreviewSignal()
{
    static const std::vector<float> signal = buildSignal();
    return signal;
}

QImage soundPreviewPicture(const AudioFxSettings &settings, const QSize &size)
{
    const std::vector<float> &test = soundPreviewSignal();
    std::vector<float> processed = test;
    VoiceProcessor processor;
    processor.setup(settings, VoiceBuild::Editor);
    // 96000 frames make 93 full blocks and a last one of 768, hence the std::min.
    for (int at = 0; at < kFrames; at += kBlock)
        processor.process(processed.data() + 2 * size_t(at), std::min(kBlock, kFrames - at));

    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    if (picture.isNull())
        return picture;
    // Before any look is applied the dark look's colours hold.
    picture.fill(LookColors::deep.isValid() ? LookColors::deep : QColor(6, 7, 8));
    QPainter p(&picture);
    const int width = size.width();
    const double mid = size.height() * 0.5;
    p.setPen(QPen(LookColors::line.isValid() ? LookColors::line : QColor(42, 44, 50), 1, Qt::SolidLine));
    p.drawLine(QPointF(0, mid), QPointF(width, mid));
    // The untouched signal goes first, so the processed one lies on top.
    drawWave(p, test, width, mid, QColor(120, 120, 128, 150));
    drawWave(p, processed, width, mid, QColor(245, 166, 35));
    return picture;
}

} // namespace editor
