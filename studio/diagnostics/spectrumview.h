#pragma once

#include "studio/diagnostics/soundsignalmeter.h"

#include <QWidget>

#include <array>

// Thirty-one third-octave bars from 20 Hz to 20 kHz, 0 to -90 dB.
class SpectrumView : public QWidget
{
    Q_OBJECT
public:
    explicit SpectrumView(QWidget *parent = nullptr);
    ~SpectrumView() override;

    void setBands(const std::array<float, SoundSignalMeter::kBands> &bands) { m_bands = bands; }
    // "20", "80", ... "1.3k", "20k": the label of a band's centre.
    static QString bandLabel(int band);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::array<float, SoundSignalMeter::kBands> m_bands{};
};
