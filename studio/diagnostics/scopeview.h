#pragma once

#include <QImage>
#include <QWidget>

// The luma waveform, RGB or YCbCr parade (`mode` 0, 1, 2) of a picture,
// (parts x column width) x 256, with the darkest and brightest luma and the
// share at 250 or more, in percent; null out-pointers are skipped.
QImage waveformImage(const QImage &picture, int mode, int width, double *darkestOut, double *brightestOut,
                     double *topOut);
// The 256 x 256 vectorscope trace and the mean saturation in percent.
QImage vectorscopeImage(const QImage &picture, int zoom, double *saturationOut);

// The studio's picture scope: a waveform (kind 0) or a vectorscope with the
// colour-bar targets. Every picture replaces the trace.
class ScopeView : public QWidget
{
    Q_OBJECT
public:
    explicit ScopeView(int kind, QWidget *parent = nullptr);

    void setPicture(const QImage &picture);
    void setWaveformMode(int mode);
    void setBars100(bool on);
    void setZoom(int zoom);

    double darkestPercent() const { return m_darkest; }
    double brightestPercent() const { return m_brightest; }
    double topPercent() const { return m_top; }
    double saturationPercent() const { return m_saturation; }
    const QImage &scopeImage() const { return m_scope; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void paintWaveform(QPainter &p, const QRectF &area);
    void paintVectorscope(QPainter &p, const QRectF &area);

    int m_kind = 0;
    int m_waveformMode = 0;
    bool m_bars100 = false;
    int m_zoom = 1;
    QImage m_scope;
    double m_darkest = 0;
    double m_brightest = 0;
    double m_top = 0;
    double m_saturation = 0;
    bool m_hasPicture = false;
};
