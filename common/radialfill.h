#pragma once

#include <QImage>
#include <QRadialGradient>
#include <QRect>
#include <QTransform>

#include <array>

// A radial gradient blended onto a premultiplied ARGB32 picture with the very
// bytes of QPainter::fillRect(rect, gradient) with no transform or clip: the
// same 1024-entry colour table, the same float steps along each row from its
// span's start, the same blend of each entry. It skips the pixels whose colour
// is clear and steps several rows at once, and any rows may be blended on
// their own (a row's pixels depend on nothing but the row), so it costs a
// fraction of the painter's fill. Gradients it cannot work out that way (more
// than two stops, coordinates other than the painter's or not finite) are not
// exact(), and blend() leaves the picture to the painter.
class RadialFill
{
public:
    enum class Mode {
        Plus,       // the saturating add of CompositionMode_Plus
        SourceOver, // s + d x (255 - alpha(s)) / 255
    };

    // `wide` lets it step eight lanes at once where the processor can; both
    // ways give the same bytes.
    RadialFill(const QRadialGradient &gradient, qreal opacity = 1, bool wide = true);

    bool exact() const { return m_exact; }
    // Blends the gradient onto the rect's pixels inside the picture, which
    // must be Format_ARGB32_Premultiplied, as a fill of that rect in mode.
    void blend(QImage &picture, const QRect &rect, Mode mode) const;

    // The colours the painter fetches for `count` pixels of device row y from
    // column x when its brush matrix (device to gradient coordinates) is the
    // affine `inverse` and a span's fetch starts there (every 2,048 pixels of
    // a run again): the same double set-up from that pixel and float steps.
    // out takes count rounded up to a multiple of four.
    void fetchRun(const QTransform &inverse, int x, int y, int count, quint32 *out) const;

private:
    template <Mode mode>
    void blendRows(QImage &picture, int y, int rows, int x0, int x1) const;

    std::array<quint32, 1024> m_table{};
    double m_focalX = 0, m_focalY = 0, m_focalRadius = 0;
    double m_dx = 0, m_dy = 0, m_dr = 0, m_sqrfr = 0, m_a = 0;
    QGradient::Spread m_spread = QGradient::PadSpread;
    bool m_extended = false;
    bool m_wide = true;
    bool m_exact = false;
    bool m_clear = true;
    // Past this determinant every pixel takes a clear entry (plain circles
    // with pad spread only, where the entry grows with it).
    bool m_skips = false;
    float m_skipFrom = 0;
};
