#include "studio/diagnostics/audiosignalspage.h"

#include <algorithm>
#include <cmath>

AudioSignalsPage::AudioSignalsPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("audioSignals"));
}

void AudioSignalsPage::feed(const float *samples, int frames)
{
    if (!samples || frames <= 0)
        return;
    for (int i = 0; i < frames * 2; ++i)
        m_peak = std::max(m_peak, std::abs(samples[i]));
    m_frames += frames;
}
