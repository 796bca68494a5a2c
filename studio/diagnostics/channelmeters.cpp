/*
 * Draws one level bar per channel, with a line for the RMS and a held mark for the true peak.
 * setValues() turns each set of readings into displayed values that rise at once and fall
 * gradually, then asks for a repaint. paintEvent() only draws that stored state, so extra repaints
 * do not make the bars fall faster.
 */
#include "studio/diagnostics/channelmeters.h"

#include "common/look.h"
#include "studio/diagnostics/monitorcolors.h"
#include "studio/model/studioclock.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Factor per setValues() call, about 1.4 dB down each time: 1.0, 0.85, 0.7225.
constexpr float kFall = 0.85F;
const QColor &kGreen = monitorcolors::good;
const QColor &kAmber = monitorcolors::warning;
const QColor &kRed = monitorcolors::problem;

double dbOf(float v)
{
    // The floor meets the curve, as 1e-7 is -140 dB, and keeps zero out of the logarithm.
    return v > 1e-7F ? 20.0 * std::log10(double(v)) : -140.0;
}

} // namespace

ChannelMeters::ChannelMeters(QWidget *parent)
    : QWidget(parent)
{
    setMinimumSize(200, 220);
}

ChannelMeters::~ChannelMeters() = default;

void ChannelMeters::setValues(const QStringList &names, const std::vector<SoundSignalMeter::Reading> &readings)
{
    const qint64 now = m_now ? m_now() : StudioClock::system()->steadyMillis();
    m_names = names;
    m_shown.resize(readings.size());
    m_held.resize(readings.size(), 0);
    m_heldAt.resize(readings.size(), 0);
    for (size_t j = 0; j < readings.size(); ++j) {
        SoundSignalMeter::Reading &s = m_shown[j];
        s.peak = std::max(s.peak * kFall, readings[j].peak);
        s.rms = std::max(s.rms * kFall, readings[j].rms);
        s.truePeak = readings[j].truePeak;
        // A peak of 0.9 held at 1000 ms stays over lower readings until the time passes 3000, then
        // the current reading replaces it.
        if (readings[j].truePeak >= m_held[j] || now - m_heldAt[j] > kHoldMs) {
            m_held[j] = readings[j].truePeak;
            m_heldAt[j] = now;
        }
    }
    update();
}

void ChannelMeters::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), LookColors::deep);
    QFont f = font();
    f.setPixelSize(10);
    p.setFont(f);
    const double h = height() - 30;
    // 0 dB lies at y = 8 and -60 dB at h + 8; levels beyond either end stick to it.
    const auto yOf = [h](double d) { return h * std::clamp(d / -60.0, 0.0, 1.0) + 8; };
    for (int mark : {0, -6, -12, -18, -24, -36, -48, -60}) {
        const double y = yOf(mark);
        p.setPen(LookColors::muted);
        p.drawText(QRectF(0, y - 6, 26, 12), Qt::AlignRight | Qt::AlignVCenter, QString::number(mark));
        p.setPen(QColor(255, 255, 255, 18));
        p.drawLine(QPointF(30, y), QPointF(width(), y));
    }
    // At least 1, so the division below works before any readings arrive.
    const int n = std::max<int>(1, int(m_shown.size()));
    const double cw = (width() - 34.0) / n;
    const double bw = std::max(cw - 6, 4.0);
    for (size_t j = 0; j < m_shown.size(); ++j) {
        const double x = 36 + double(j) * cw;
        p.fillRect(QRectF(x, 8, bw, h), QColor(255, 255, 255, 10));
        const double peak = dbOf(m_shown[j].peak);
        // At a peak of -10 dB the green part is full, amber reaches from -18 to -10 and red is not
        // drawn.
        const auto segment = [&](double from, double to, const QColor &c) {
            if (peak > from)
                p.fillRect(QRectF(QPointF(x, yOf(std::min(peak, to))), QPointF(x + bw, yOf(from))), c);
        };
        segment(-60, -18, kGreen);
        segment(-18, -6, kAmber);
        segment(-6, 0, kRed);
        p.fillRect(QRectF(x, yOf(dbOf(m_shown[j].rms)) - 1, bw, 2), LookColors::text);
        const double held = dbOf(m_held[j]);
        p.fillRect(QRectF(x, yOf(held) - 1, bw, 2), held > -1 ? kRed : QColor(255, 255, 255, 160));
        if (qsizetype(j) < m_names.size()) {
            p.setPen(LookColors::text);
            p.drawText(QRectF(x - 4, height() - 18, bw + 8, 14), Qt::AlignCenter, m_names[qsizetype(j)]);
        }
    }
}
