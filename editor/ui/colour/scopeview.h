#pragma once

#include <QImage>
#include <QSize>
#include <QWidget>

#include <array>
#include <vector>

class QPainter;

namespace editor {

// One scope display: draws the chosen scope of the latest picture, the recent
// sound or the loudness figures. The picture traces are kept until the
// picture, the mode or the drawing size changes.
class ScopeView : public QWidget
{
    Q_OBJECT
public:
    explicit ScopeView(QWidget *parent = nullptr);

    int mode() const { return m_mode; }
    void setMode(int mode);
    const QImage &picture() const { return m_picture; }
    // The picture to measure (already reduced by the panel).
    void setPicture(const QImage &picture);
    void setAudio(const std::vector<float> &samples, int rate);
    const std::vector<float> &samples() const { return m_samples; }
    int sampleRate() const { return m_rate; }
    double correlation() const { return m_correlation; }
    void setLoudness(double momentary, double shortTerm, double integrated, double truePeak);
    std::array<double, 4> loudness() const { return m_loudness; }
    // The trace kept for modes 0-2 (null until painted) and the size it was made for.
    const QImage &cache() const { return m_cache; }
    QSize cacheSize() const { return m_cacheSize; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void paintLevelScale(QPainter &p, const QRectF &area);
    void paintWaveform(QPainter &p, const QRectF &area);
    void paintVectorscope(QPainter &p, const QRectF &area);
    void paintHistogram(QPainter &p, const QRectF &area);
    void paintGoniometer(QPainter &p, const QRectF &area);
    void paintSpectrum(QPainter &p, const QRectF &area);
    void paintLoudness(QPainter &p, const QRectF &area);

    int m_mode = 0;
    QImage m_picture;
    QImage m_cache;
    QSize m_cacheSize;
    std::vector<float> m_samples;
    int m_rate = 48000;
    std::array<double, 4> m_loudness{-100, -100, -100, -100};
    double m_correlation = 0;
};

} // namespace editor
