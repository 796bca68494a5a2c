#pragma once

// Draws one frame of a transition from the outgoing picture A, the incoming
// picture B and the progress. Pictures it makes are ARGB32 premultiplied,
// but for a dissolve of two RGB32 pictures, which is opaque and RGB32.
// Every kind draws band by band through the effects' band runner, so the
// frame is the same bytes whatever the band count.

#include "editor/effects/afx.h"
#include "editor/model/transition.h"
#include "editor/render/layerblend.h"

#include <QImage>
#include <QPainter>
#include <QSize>
#include <QTransform>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

namespace editor {

QImage transitionRenderer(const Transition &t, const QImage &a, const QImage &b, double progress, uint32_t seed,
                          const QImage &window = QImage());

// The same frame drawn straight over canvas (premultiplied ARGB of the
// frame's size), the bytes blendLayerOver(canvas, transitionRenderer(...))
// makes, without the frame's picture: for kinds drawn row by row from
// pictures of the frame's size (a null one is clear). False, nothing drawn,
// for any other kind or pictures.
bool transitionOver(QImage &canvas, const Transition &t, const QImage &a, const QImage &b, double progress,
                    uint32_t seed, const QImage &window = QImage());

namespace transitions {

// The working values of one frame, made once per call and read by every kind.
struct Frame
{
    const Transition &t;
    QImage a; // A and B fitted to the working size
    QImage b;
    QSize size;
    double w = 0, h = 0;
    double p = 0; // linear progress in 0..1
    double e = 0; // eased; may leave 0..1
    double c = 0; // eased and clamped
    double s = 0; // softness / 100
    int d = 0;    // direction, 0 or more
    double fadeOut = 1;
    double fadeIn = 0;
    uint32_t seed = 0;
    const QImage &window;
    // A side that was missing, a blank picture standing for it: work on it
    // that can only draw nothing may be left out.
    bool clearA = false;
    bool clearB = false;
};

// The working values of one frame of t at progress, from A and B already fitted to size.
Frame frameOf(const Transition &t, QImage a, QImage b, QSize size, double progress, uint32_t seed,
              const QImage &window);

// Where a kind drawn row by row puts its pixels: into a picture of the
// frame, or (over) straight over a canvas as blendLayerOver draws a layer,
// made pixels then passing through a small buffer instead of a frame-sized
// picture written and read back.
struct RowTarget
{
    uchar *bits = nullptr;
    qsizetype stride = 0;
    bool over = false;

    static constexpr int kChunk = 512;

    uint32_t *row(int y) const { return reinterpret_cast<uint32_t *>(bits + stride * y); }
    // Pixels [x, x + n) of row y as src holds them; nullptr is clear.
    void copy(int y, int x, int n, const uint32_t *src) const
    {
        uint32_t *dst = row(y) + x;
        if (over) {
            if (src)
                blendRowOver(dst, src, n);
        } else if (src)
            std::memcpy(dst, src, size_t(n) * 4);
        else
            std::memset(dst, 0, size_t(n) * 4);
    }
    // Pixels [x, x + n) of row y as make(out, x, n) writes them.
    template <typename Make>
    void make(int y, int x, int n, const Make &make) const
    {
        if (!over) {
            make(row(y) + x, x, n);
            return;
        }
        uint32_t buffer[kChunk];
        for (int i = 0; i < n; i += kChunk) {
            const int m = std::min(kChunk, n - i);
            make(buffer, x + i, m);
            blendRowOver(row(y) + x + i, buffer, m);
        }
    }
};

using StyleDraw = QImage (*)(const Frame &);
// Draws the frame's rows into the target, from A and B as given: of the
// frame's size, premultiplied or RGB32, either of them possibly null (clear).
using StyleRows = void (*)(const Frame &, const RowTarget &);

// One kind and what draws it (and, for some, its rows); each family lists its own.
struct Style
{
    const char *kind;
    StyleDraw draw;
    StyleRows rows = nullptr;
};

std::vector<Style> motionStyles(); // slides, pushes, zooms, spins, morph, blur, glitch, light leak
std::vector<Style> matteStyles();  // wipes, luma, drawn mattes, pattern fields, edge bands
std::vector<Style> laterStyles();
std::vector<Style> kosmosStyles(); // echo bands and the hyperspace jump
std::vector<Style> spaceStyles();  // faces turned in space  // remaps, smears, flashes, the linear-light dissolve

// A painter over the whole canvas, clipped to the rows [y0, y1) of one band.
struct Canvas
{
    QPainter &painter;
    int y0 = 0;
    int y1 = 0;
    void setTransform(const QTransform &t) { painter.setTransform(t); }
    void resetTransform() { painter.resetTransform(); }
};

// Runs draw over the rows of out band by band, each with its own painter on
// its own view of the same pixels. Every painter sees the whole frame with
// the same transform and is clipped to its rows, so a band's pixels are the
// ones a single painter would make.
void paintBands(QImage &out, const std::function<void(Canvas &)> &draw, bool smooth = true);

// 0..1, NaN to 0.
inline double clamp01(double x)
{
    return !(x >= 0) ? 0 : x > 1 ? 1 : x;
}

inline double smoothstep(double x)
{
    x = clamp01(x);
    return x * x * (3 - 2 * x);
}

// std::lround of a value from 0 to a few thousand without the library
// call: the sum x + 0.5 can round up to the next whole number r, which the
// exact comparison with r - 0.5 shows.
inline int roundedHalfUp(double x)
{
    int r = int(x + 0.5);
    if (x < double(r) - 0.5)
        --r;
    return r;
}

// std::floor without the library call (the build's baseline has no rounding
// instruction), for |x| below 2^52.
inline double floorOf(double x)
{
    const double t = double(int64_t(x));
    return t > x ? t - 1 : t;
}
void direction(int d, double &dx, double &dy);
// direction(d) divided by its hypot, made once for the eight directions.
void unitDirection(int d, double &ux, double &uy);

uint32_t hashStep(uint32_t x);
double keyedHash(uint32_t key, uint32_t b, uint32_t a);
double hash3(int a, int b, int c);

using afx::byteMul;

inline uint32_t addSaturated(uint32_t p, uint32_t q)
{
    uint32_t out = 0;
    for (int s = 0; s < 32; s += 8) {
        const uint32_t v = ((p >> s) & 255) + ((q >> s) & 255);
        out |= (v > 255 ? 255 : v) << s;
    }
    return out;
}

// Bilinear mix of four premultiplied pixels with 8-bit fractions, two channels at a time.
inline uint32_t bilinear(uint32_t p00, uint32_t p10, uint32_t p01, uint32_t p11, uint32_t fx, uint32_t fy)
{
    const uint32_t ifx = 256 - fx, ify = 256 - fy;
    auto lane = [&](uint32_t mask, int shift) {
        const uint32_t top = ((((p00 >> shift) & mask) * ifx + ((p10 >> shift) & mask) * fx) >> 8) & mask;
        const uint32_t bottom = ((((p01 >> shift) & mask) * ifx + ((p11 >> shift) & mask) * fx) >> 8) & mask;
        return (((top * ify + bottom * fy) >> 8) & mask) << shift;
    };
    return lane(0xff00ffu, 0) | lane(0xff00ffu, 8);
}

// a through 255 - m plus b through m: the matte join of one pixel.
inline uint32_t joined(uint32_t a, uint32_t b, uint32_t m)
{
    return m == 0 ? a : m == 255 ? b : addSaturated(byteMul(a, 255 - m), byteMul(b, m));
}

QImage fitPicture(const QImage &picture, QSize size);
QImage blankPicture(QSize size);
QImage filledPicture(QSize size, const QColor &color);
QImage crossfade(const QImage &a, const QImage &b, double t);
// n pixels of pa at 256 - w plus pb at w, crossfade's bytes; a null side is clear.
void mixRow(uint32_t *out, const uint32_t *pa, const uint32_t *pb, int n, uint32_t w);
// crossfade(a(), b(), t), making only the pictures that show: at a weight
// of 0 or 256 the mix is the one picture byte for byte.
QImage crossfadeMade(const std::function<QImage()> &a, const std::function<QImage()> &b, double t);
QImage composeWithMatte(const QImage &a, const QImage &b, const QImage &matte);
QImage blurPicture(const QImage &picture, double radius);
// Box-averaged smaller copy and bilinear larger copy, premultiplied, band by band.
QImage shrinkPicture(const QImage &picture, QSize small);
QImage growPicture(const QImage &small, QSize size);
// The size blurPicture shrinks to; the picture's own where it keeps every byte.
QSize blurredSize(QSize size, double radius);

// growPicture's rows one at a time, for work that needs each grown row once.
class GrownRows
{
public:
    GrownRows(const QImage &small, QSize size);
    // Row y, size.width() pixels, into dst; blended is the caller's scratch.
    void row(int y, uint32_t *dst, std::vector<uint32_t> &blended) const;

private:
    QImage m_small;
    QSize m_size;
    std::vector<int> m_x0s, m_x1s;
    std::vector<uint32_t> m_fxs;
};
// The kaleidoscope's mirror: each pixel takes the source at its distance
// from the centre and its angle, turned by rho, folded into the first half
// wedge of n (even); found by turns and reflections rather than the angle.
QImage kaleidoPicture(const QImage &picture, int n, double rho);
void drawWithOpacity(Canvas &canvas, const QImage &picture, const QTransform &transform, double opacity);
QTransform centredTransform(QSizeF size, double scale, double angle, QPointF offset);

} // namespace transitions

} // namespace editor
