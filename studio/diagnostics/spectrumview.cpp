/*
 * Draws the levels in m_bands as one bar per third-octave band, over a scale from 0 to -90 dB.
 * Bars and scale lines share one mapping from level to height, and bandLabel names every sixth
 * band.
 */
#include "studio/diagnostics/spectrumview.h"
#include "common/unittexts.h"

#include "common/look.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

SpectrumView::SpectrumView(QWidget *parent)
    : QWidget(parent)
{
    setMinimumHeight(120);
}

SpectrumView::~SpectrumView() = default;

QString SpectrumView::bandLabel(int band)
{
    // Must agree with the band centres SoundSignalMeter uses. Band 18 is 1280 Hz and shows one
    // decimal, band 30 is 20480 Hz and shows none.
    const double f = 20.0 * std::pow(2.0, band / 3.0);
    if (f < 1000)
        return QString::number(std::lround(f));
    return QStringLiteral("%1k").arg(figureText(f / 1000.0, f < 10000 ? 1 : 0));
}

void SpectrumView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), LookColors::deep);
    QFont f = font();
    f.setPixelSize(10);
    p.setFont(f);
    const double h = height() - 22;
    // 0 dB lies at y = 6 and -90 dB at height() - 16, where the bars stand; levels outside are
    // held at these ends.
    const auto yOf = [h](double d) { return h * std::clamp(d / -90.0, 0.0, 1.0) + 6; };
    for (int mark : {0, -30, -60, -90}) {
        const double y = yOf(mark);
        p.setPen(QColor(255, 255, 255, 18));
        p.drawLine(QPointF(30, y), QPointF(width(), y));
        p.setPen(LookColors::muted);
        p.drawText(QRectF(0, y - 6, 26, 12), Qt::AlignRight | Qt::AlignVCenter, QString::number(mark));
    }
    const double cw = (width() - 34.0) / SoundSignalMeter::kBands;
    const double bw = std::max(cw - 2, 2.0);
    for (int i = 0; i < SoundSignalMeter::kBands; ++i)
        p.fillRect(QRectF(QPointF(31 + i * cw, yOf(m_bands[size_t(i)])), QPointF(31 + i * cw + bw, height() - 16)),
                   QColor(70, 140, 255, 200));
    p.setPen(LookColors::muted);
    for (int i : {0, 6, 12, 18, 24, 30})
        p.drawText(QRectF(30 + i * cw - 10, height() - 14, cw + 20, 12), Qt::AlignCenter, bandLabel(i));
}
