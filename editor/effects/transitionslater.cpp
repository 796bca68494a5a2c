// Remaps, smears, flashes, the linear-light dissolve and the other kinds
// that move pixels one by one or smear whole pictures.

#include "editor/effects/transitionrenderer.h"

#include "editor/effects/afx.h"
#include "editor/model/keyframe.h"

#include <QLinearGradient>
#include <QRadialGradient>

#include <array>
#include <cmath>
#include <vector>

namespace editor::transitions {

namespace {

// Half a sine wave over f.c: 0 at f.c = 0, 1 at 0.5, and 0 again at 1. An effect whose strength is
// scaled by it therefore starts and ends on the plain pictures.
double bump(const Frame &f)
{
    return std::sin(f.c * M_PI);
}

// Ramps from 0 at f.c = lo to 1 at lo + span and holds those values outside; span must not be 0.
// The callers below centre the ramp on 0.5, where bump peaks, so q(f, 0.4, 0.2) swaps the pictures
// between 0.4 and 0.6, under the strongest part of the effect.
double q(const Frame &f, double lo, double span)
{
    return smoothstep(clamp01((f.c - lo) / span));
}

QImage onCanvas(const Frame &f, const std::function<void(Canvas &)> &draw)
{
    QImage out = blankPicture(f.size);
    paintBands(out, draw);
    return out;
}

QImage pixelatePicture(const QImage &picture, int n)
{
    if (n <= 1)
        return picture.copy();
    // Integer division, so the blocks are only roughly n pixels: 1920 x 1080 with n = 96 shrinks
    // to 20 x 11, which makes blocks 96 wide and about 98 high. The floor of 1 keeps a picture
    // smaller than n from scaling to nothing.
    const QSize small(std::max(picture.width() / n, 1), std::max(picture.height() / n, 1));
    // The smooth step down averages the pixels of a block into one; the fast step up repeats that
    // pixel, which keeps the block edges hard.
    QImage out = picture.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                     .scaled(picture.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    // Scaling may hand back another format, while the pixel loops in this file read 32-bit
    // premultiplied words.
    return out.format() == QImage::Format_ARGB32_Premultiplied ? out
                                                               : out.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Takes red from n pixels to the left and blue from n to the right, so red moves right and blue
// left while green stays; a negative n swaps them. It writes to a new picture because the
// neighbours it reads must still be unshifted.
QImage rgbSplitPicture(const QImage &picture, int n)
{
    if (n == 0)
        return picture.copy();
    const int w = picture.width();
    QImage out(picture.size(), QImage::Format_ARGB32_Premultiplied);
    // Taken once before the bands start, since the non-const bits() may detach the image.
    uchar *bits = out.bits();
    const qsizetype stride = out.bytesPerLine();
    afx::inBands(picture.height(), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const auto *src = reinterpret_cast<const uint32_t *>(picture.constScanLine(y));
            auto *dst = reinterpret_cast<uint32_t *>(bits + stride * y);
            for (int j = 0; j < w; ++j) {
                // The clamps repeat the edge pixel where a neighbour would lie outside the row.
                const uint32_t pr = src[std::clamp(j - n, 0, w - 1)], pg = src[j], pb = src[std::clamp(j + n, 0, w - 1)];
                // The three channels can come from pixels of different alpha. The largest alpha
                // covers them all, and the min on each channel holds the premultiplied rule that
                // no channel exceeds alpha.
                const uint32_t a = std::max({pr >> 24, pg >> 24, pb >> 24});
                dst[j] = (a << 24) | (std::min((pr >> 16) & 255, a) << 16) | (std::min((pg >> 8) & 255, a) << 8)
                    | std::min(pb & 255, a);
            }
        }
    });
    return out;
}

// Averages nine copies spread evenly along the vector (vx, vy) and centred on the picture. Near
// the borders fewer copies overlap, so the result thins towards transparent there.
QImage motionBlur(const QImage &picture, double vx, double vy)
{
    if (std::hypot(vx, vy) < 1)
        return picture.copy();
    QImage out = blankPicture(picture.size());
    paintBands(out, [&](Canvas &c) {
        c.painter.setCompositionMode(QPainter::CompositionMode_Plus);
        // Nine copies at a ninth each add up to full strength under Plus, whatever the order they
        // are drawn in.
        c.painter.setOpacity(1.0 / 9);
        for (int k = 0; k < 9; ++k) {
            // t runs from -0.5 to 0.5 in steps of an eighth: a vector of (80, 0) puts the copies
            // at -40, -30 and so on up to 40.
            const double t = k * 0.125 - 0.5;
            c.painter.drawImage(QPointF(t * vx, t * vy), picture);
        }
    });
    return out;
}

// Works backwards: for each output pixel, map gives the source position to copy from, so no output
// pixel is left unfilled. The picture must hold 32-bit pixels, and no blending is done between
// neighbours.
template<typename Map>
QImage remapPicture(const QImage &picture, Map map)
{
    const int w = picture.width(), h = picture.height();
    QImage out(picture.size(), QImage::Format_ARGB32_Premultiplied);
    uchar *bits = out.bits();
    const qsizetype stride = out.bytesPerLine();
    const uchar *source = picture.constBits();
    const qsizetype sourceStride = picture.bytesPerLine();
    afx::inBands(h, [&](int y0, int y1) {
        for (int i = y0; i < y1; ++i) {
            auto *dst = reinterpret_cast<uint32_t *>(bits + stride * i);
            for (int j = 0; j < w; ++j) {
                const QPointF s = map(double(j), double(i));
                // Truncates to a whole pixel and clamps, so a map may point outside the picture
                // and gets the nearest edge pixel.
                const int sx = std::clamp(int(s.x()), 0, w - 1), sy = std::clamp(int(s.y()), 0, h - 1);
                dst[j] = reinterpret_cast<const uint32_t *>(source + sourceStride * sy)[sx];
            }
        }
    });
    return out;
}

// Where an odd map's offset is added: to the centre (the map turns or
// scales about it) or to the output pixel (the map pushes it).
enum class Anchor { Centre, Pixel };

struct Offset
{
    double x = 0, y = 0;
};

// remapPicture for maps that are odd in X and in Y: map(X, Y), with X and
// Y taken from the centre, gives the source's offset from its anchor, and
// the pixels mirrored about the axes have the offset negated in X, Y or
// both, which are the very doubles the map gives there (negation is
// exact). Each map so serves four pixels.
template <Anchor A, typename Map>
QImage remapOdd(const QImage &picture, Map map)
{
    const int w = picture.width(), h = picture.height();
    const double cx = w / 2.0, cy = h / 2.0;
    QImage out(picture.size(), QImage::Format_ARGB32_Premultiplied);
    uchar *bits = out.bits();
    const qsizetype stride = out.bytesPerLine();
    const uchar *source = picture.constBits();
    const qsizetype sourceStride = picture.bytesPerLine();
    // Writes one output pixel. With Anchor::Pixel the anchor is the pixel's own position, so a
    // mirrored pixel needs its own j and i here as well as the negated offset.
    auto put = [&](int j, int i, Offset u) {
        const double sx = (A == Anchor::Centre ? cx : double(j)) + u.x;
        const double sy = (A == Anchor::Centre ? cy : double(i)) + u.y;
        const int ix = std::clamp(int(sx), 0, w - 1), iy = std::clamp(int(sy), 0, h - 1);
        reinterpret_cast<uint32_t *>(bits + stride * i)[j] =
            reinterpret_cast<const uint32_t *>(source + sourceStride * iy)[ix];
    };
    auto at = [&](int j, int i) { return map(double(j) - cx, double(i) - cy); };
    // Rows 0..h/2; row i > 0 mirrors row h - i; row 0 (and the middle row of
    // an even height) stand alone. Columns likewise.
    afx::inBands(h / 2 + 1, [&](int r0, int r1) {
        // The bound on h matters for an empty picture, where h / 2 + 1 still gives one row.
        for (int i = r0; i < r1 && i < h; ++i) {
            const int mi = h - i;
            // With h = 6, rows 1 and 2 pair with 5 and 4, and row 3 is its own mirror; with h = 5,
            // rows 1 and 2 pair with 4 and 3. Row 0 would mirror to row h, outside the picture. A
            // pair is written by the band that holds its upper row, so no two bands write the same
            // row.
            const bool paired = i >= 1 && mi > i;
            for (int j = 0; j <= w / 2 && j < w; ++j) {
                const Offset u = at(j, i);
                const bool twin = j >= 1 && w - j > j;
                put(j, i, u);
                if (twin)
                    put(w - j, i, Offset{-u.x, u.y});
                if (paired) {
                    put(j, mi, Offset{u.x, -u.y});
                    if (twin)
                        put(w - j, mi, Offset{-u.x, -u.y});
                }
            }
        }
    });
    return out;
}

// A turn about the centre by an angle that depends on the distance alone:
// the four pixels at (±X, ±Y) share the cosine and sine of one angle, and
// each takes its own source (X c - Y s, X s + Y c) from them, the doubles
// of a map made at every pixel.
template <typename Angle>
QImage remapTurned(const QImage &picture, Angle angle)
{
    const int w = picture.width(), h = picture.height();
    const double cx = w / 2.0, cy = h / 2.0;
    QImage out(picture.size(), QImage::Format_ARGB32_Premultiplied);
    uchar *bits = out.bits();
    const qsizetype stride = out.bytesPerLine();
    const uchar *source = picture.constBits();
    const qsizetype sourceStride = picture.bytesPerLine();
    // Here X and Y are worked out anew for each of the four pixels. Mirroring X turns X c - Y s
    // into -X c - Y s, which is no plain negation, so the shortcut of remapOdd would give wrong
    // sources.
    auto put = [&](int j, int i, double c, double s) {
        const double X = double(j) - cx, Y = double(i) - cy;
        const int ix = std::clamp(int(X * c - Y * s + cx), 0, w - 1),
                  iy = std::clamp(int(X * s + Y * c + cy), 0, h - 1);
        reinterpret_cast<uint32_t *>(bits + stride * i)[j] =
            reinterpret_cast<const uint32_t *>(source + sourceStride * iy)[ix];
    };
    afx::inBands(h / 2 + 1, [&](int r0, int r1) {
        for (int i = r0; i < r1 && i < h; ++i) {
            const int mi = h - i;
            const bool paired = i >= 1 && mi > i;
            for (int j = 0; j <= w / 2 && j < w; ++j) {
                // Evaluated once for up to four pixels, so angle must give the same value for X
                // and -X and for Y and -Y.
                const double a = angle(double(j) - cx, double(i) - cy);
                const double c = std::cos(a), s = std::sin(a);
                const bool twin = j >= 1 && w - j > j;
                put(j, i, c, s);
                if (twin)
                    put(w - j, i, c, s);
                if (paired) {
                    put(j, mi, c, s);
                    if (twin)
                        put(w - j, mi, c, s);
                }
            }
        }
    });
    return out;
}

QImage pixelate(const Frame &f)
{
    // The block size follows bump: at a width of 1920 it grows from 1 to 96 pixels at the middle
    // and shrinks again. A size of 1 leaves the picture as it is.
    const int n = std::max(int(bump(f) * f.w / 20), 1);
    // A clear side stays clear in blocks.
    return crossfadeMade([&] { return f.clearA ? f.a : pixelatePicture(f.a, n); },
                         [&] { return f.clearB ? f.b : pixelatePicture(f.b, n); }, q(f, 0.4, 0.2));
}

QImage rgbSplit(const Frame &f)
{
    // The split is applied after the mix, so both pictures share one shift, which peaks at 4% of
    // the width: 76 pixels at 1920.
    return rgbSplitPicture(crossfade(f.a, f.b, q(f, 0.4, 0.2)), int(bump(f) * 0.04 * f.w));
}

QImage swirl(const Frame &f)
{
    const double r = std::hypot(f.w, f.h) / 2, sigma = f.d % 2 == 1 ? -1 : 1, b = bump(f);
    return remapTurned(crossfade(f.a, f.b, q(f, 0.35, 0.3)), [&](double X, double Y) {
        // Falls from 1 at the centre to 0 at half the diagonal, so the corners stay put. At f.c =
        // 0.5 the centre turns by 3 pi, one and a half turns; an odd f.d reverses the sense.
        const double k = std::pow(std::max(1 - std::hypot(X, Y) / r, 0.0), 2);
        return k * sigma * b * 3 * M_PI;
    });
}

QImage ripple(const Frame &f)
{
    const double m = bump(f) * 0.025 * f.w;
    return remapOdd<Anchor::Pixel>(crossfade(f.a, f.b, q(f, 0.35, 0.3)), [&](double X, double Y) {
        // The floor of 1 prevents 0 / 0 at the centre, where X and Y are both 0 and the offset
        // becomes 0.
        const double D = std::max(std::hypot(X, Y), 1.0);
        // The phase falls as f.c grows, so a crest has to sit at a larger D later on: the rings
        // run outwards. D is the same for mirrored pixels and X / D changes sign with X, which
        // makes the map odd as remapOdd requires.
        const double w = std::sin(D / f.w * 40 - 12 * f.c);
        return Offset{X / D * w * m, Y / D * w * m};
    });
}

QImage tvOff(const Frame &f)
{
    // S goes from 0 at either end to 1 at the middle, so the second half plays the first backwards
    // with the other picture.
    const double S = 2 * std::min(f.c, 1 - f.c);
    // The picture first collapses in height until S = 0.7, down to a line of 0.006 of the height;
    // then V shrinks that line's width to nothing at S = 1. The change from f.a to f.b at f.c =
    // 0.5 falls where the width is 0 and cannot be seen.
    const double U = clamp01(S / 0.7);
    const double V = S < 0.7 ? 1 : std::max(1 - (S - 0.7) / 0.3, 0.0);
    QImage out = filledPicture(f.size, Qt::black);
    paintBands(out, [&](Canvas &c) {
        QTransform t;
        t.translate(f.w / 2, f.h / 2);
        t.scale(V, std::max(1 - U, 0.006));
        t.translate(-f.w / 2, -f.h / 2);
        drawWithOpacity(c, f.c < 0.5 ? f.a : f.b, t, 1);
        if (S > 0.5) {
            // The glow lives from S = 0.5 to 1 and peaks at S = 0.75, around the moment the
            // picture has become a line.
            const double g = std::sin(clamp01((S - 0.5) * 2) * M_PI);
            QRadialGradient glow(QPointF(f.w / 2, f.h / 2), std::max(V * f.w / 2, 2.0));
            glow.setColorAt(0, QColor(255, 255, 255, int(g * 220)));
            glow.setColorAt(1, QColor(255, 255, 255, 0));
            // The glow is given in picture coordinates, so the squeezing transform must be gone
            // before it is filled.
            c.resetTransform();
            c.painter.setCompositionMode(QPainter::CompositionMode_Plus);
            c.painter.fillRect(QRectF(0, f.h / 2 - 3 - 0.01 * f.h, f.w, 0.02 * f.h + 6), glow);
        }
    });
    return out;
}

QImage flash(const Frame &f)
{
    QImage out = crossfade(f.a, f.b, q(f, 0.45, 0.1));
    QColor colour = f.t.color;
    // The cube narrows the peak: alpha is about 0.35 at f.c = 0.25 but above 0.96 from 0.45 to
    // 0.55, the stretch in which the pictures are mixed. The colour's own alpha is replaced.
    colour.setAlphaF(float(clamp01(std::pow(bump(f), 3))));
    paintBands(out, [&](Canvas &c) {
        c.painter.setCompositionMode(QPainter::CompositionMode_Plus);
        c.painter.fillRect(QRectF(0, 0, f.w, f.h), colour);
    });
    return out;
}

QColor withAlpha(QColor c, double a)
{
    c.setAlphaF(float(clamp01(a)));
    return c;
}

QImage flare(const Frame &f)
{
    QImage out = crossfade(f.a, f.b, q(f, 0.3, 0.4));
    // The light crosses from 0.2 of the width left of the picture to 0.2 right of it, and b takes
    // its strength to 0 at both ends.
    const double b = bump(f), X = (1.4 * f.c - 0.2) * f.w, Y = 0.42 * f.h;
    paintBands(out, [&](Canvas &c) {
        c.painter.setCompositionMode(QPainter::CompositionMode_Plus);
        QLinearGradient streak(QPointF(X - 0.6 * f.w, Y), QPointF(X + 0.6 * f.w, Y));
        // The outer stops keep the colour and drop its alpha alone, so the streak fades out
        // without drifting to another hue.
        streak.setColorAt(0, withAlpha(f.t.color, 0));
        streak.setColorAt(0.5, withAlpha(f.t.color.lighter(140), b * 0.9));
        streak.setColorAt(1, withAlpha(f.t.color, 0));
        c.painter.fillRect(QRectF(0, Y - 0.015 * f.h, f.w, 0.03 * f.h), streak);
        QRadialGradient glow(QPointF(X, Y), 0.35 * f.w);
        glow.setColorAt(0, withAlpha(f.t.color, b * 0.8));
        glow.setColorAt(1, withAlpha(f.t.color, 0));
        // Filling the whole picture adds nothing beyond the radius, because the gradient carries
        // on with its last stop, whose alpha is 0.
        c.painter.fillRect(QRectF(0, 0, f.w, f.h), glow);
        // The ghost sits opposite the light through the picture's centre and so moves the other
        // way.
        QRadialGradient ghost(QPointF(f.w - X, f.h - Y), 0.08 * f.w);
        ghost.setColorAt(0, withAlpha(f.t.color, b * 0.35));
        ghost.setColorAt(1, withAlpha(f.t.color, 0));
        c.painter.fillRect(QRectF(0, 0, f.w, f.h), ghost);
    });
    return out;
}

QImage stretch(const Frame &f)
{
    const bool odd = f.d % 2 == 1, vertical = f.d > 1;
    return onCanvas(f, [&](Canvas &c) {
        QTransform ta, tb;
        // The two pictures share one moving seam and together fill the frame. With f.e = 0.25 and
        // a width of 1920, f.a covers 0 to 1440 and f.b 1440 to 1920; an odd f.d puts f.b on the
        // left instead. The floor of 0.001 keeps the scales from reaching 0, where the transform
        // could not be inverted.
        if (!vertical) {
            ta.translate(odd ? f.e * f.w : 0, 0);
            ta.scale(std::max(1 - f.e, 0.001), 1);
            tb.translate(odd ? 0 : (1 - f.e) * f.w, 0);
            tb.scale(std::max(f.e, 0.001), 1);
        } else {
            ta.translate(0, odd ? f.e * f.h : 0);
            ta.scale(1, std::max(1 - f.e, 0.001));
            tb.translate(0, odd ? 0 : (1 - f.e) * f.h);
            tb.scale(1, std::max(f.e, 0.001));
        }
        drawWithOpacity(c, f.a, ta, 1);
        drawWithOpacity(c, f.b, tb, 1);
    });
}

QImage whip(const Frame &f)
{
    double dx, dy;
    direction(f.d, dx, dy);
    const double I = dx * f.w, J = dy * f.h;
    const QImage e = onCanvas(f, [&](Canvas &c) {
        drawWithOpacity(c, f.a, QTransform::fromTranslate(f.e * I, f.e * J), 1);
        // f.b follows exactly one picture length behind f.a, so they meet edge to edge. The blur
        // comes after both are drawn and so runs across the join.
        drawWithOpacity(c, f.b, QTransform::fromTranslate(-(1 - f.e) * I, -(1 - f.e) * J), 1);
    });
    const double L = std::max(f.w, f.h), b = bump(f);
    return motionBlur(e, dx * b * 0.25 * L, dy * b * 0.25 * L);
}

QImage slices(const Frame &f)
{
    const int n = f.d < 4 ? 6 : 12;
    double vx, vy;
    direction(f.d % 4, vx, vy);
    return onCanvas(f, [&](Canvas &c) {
        drawWithOpacity(c, f.a, QTransform(), f.fadeOut);
        c.resetTransform();
        for (int i = 0; i < n; ++i) {
            // Slice i starts at f.c = i / (2n) and takes half of the transition: with n = 6 the
            // first runs from 0 to 0.5 and the last from about 0.42 to 0.92, so all have landed
            // before the end.
            const double ti = ease(2, clamp01((f.c - double(i) / n * 0.5) * 2));
            if (std::abs(vx) > 0) {
                // Slices may have fractional heights; the extra pixel makes neighbours overlap so
                // that no seam shows between them.
                const QRectF source(0, i * f.h / n, f.w, f.h / n + 1);
                c.painter.drawImage(source.translated(-vx * f.w * (1 - ti), 0), f.b, source);
            } else {
                const QRectF source(i * f.w / n, 0, f.w / n + 1, f.h);
                c.painter.drawImage(source.translated(0, -vy * f.h * (1 - ti)), f.b, source);
            }
        }
    });
}

QImage quad(const Frame &f)
{
    const int W = f.size.width(), H = f.size.height();
    // The right and lower quarters take what the halves leave, so an odd size is covered in full:
    // a width of 1921 splits into 960 and 961.
    const QRect quads[4] = {QRect(0, 0, W / 2, H / 2), QRect(W / 2, 0, W - W / 2, H / 2),
                            QRect(0, H / 2, W / 2, H - H / 2), QRect(W / 2, H / 2, W - W / 2, H - H / 2)};
    const QPoint corners[4] = {QPoint(-1, -1), QPoint(1, -1), QPoint(-1, 1), QPoint(1, 1)};
    return onCanvas(f, [&](Canvas &c) {
        if (f.d == 1) {
            drawWithOpacity(c, f.a, QTransform(), f.fadeOut);
            for (int k = 0; k < 4; ++k) {
                const QImage part = f.b.copy(quads[k]);
                drawWithOpacity(c, part,
                                QTransform::fromTranslate(quads[k].x() + corners[k].x() * f.w / 2 * (1 - f.e),
                                                          quads[k].y() + corners[k].y() * f.h / 2 * (1 - f.e)),
                                1);
            }
            return;
        }
        drawWithOpacity(c, f.b, QTransform(), f.fadeIn);
        for (int k = 0; k < 4; ++k) {
            const QImage part = f.a.copy(quads[k]);
            QTransform t;
            if (f.d == 0) {
                t.translate(quads[k].x() + corners[k].x() * f.w / 2 * f.e, quads[k].y() + corners[k].y() * f.h / 2 * f.e);
            } else {
                // Taken as QRectF because QRect's centre is rounded to whole pixels, which would
                // make the quarter wobble as it spins.
                const QPointF centre = QRectF(quads[k]).center();
                t.translate(centre.x(), centre.y());
                t.rotate((k % 2 == 1 ? -1 : 1) * f.e * 180);
                t.scale(std::max(1 - f.e, 0.001), std::max(1 - f.e, 0.001));
                // The last call applies to the points first: the quarter is moved so its middle is
                // at the origin, then scaled, turned and put back at its centre.
                t.translate(-quads[k].width() / 2.0, -quads[k].height() / 2.0);
            }
            drawWithOpacity(c, part, t, 1);
        }
    });
}

QImage slideFade(const Frame &f)
{
    double dx, dy;
    direction(f.d, dx, dy);
    const double I = dx * f.w, J = dy * f.h;
    return onCanvas(f, [&](Canvas &c) {
        drawWithOpacity(c, f.a, QTransform::fromTranslate(0.15 * f.e * I, 0.15 * f.e * J), 1);
        // f.a stays opaque below while f.b fades in by f.c over it; the positions follow f.e, so
        // fade and movement can run at different paces.
        drawWithOpacity(c, f.b, QTransform::fromTranslate(-0.15 * (1 - f.e) * I, -0.15 * (1 - f.e) * J), f.c);
    });
}

QImage zoomSlide(const Frame &f)
{
    double dx, dy;
    direction(f.d, dx, dy);
    const double I = dx * f.w, J = dy * f.h;
    // Three stages by f.p: f.a shrinks to 0.75 until 0.3, both pictures move by one picture length
    // from 0.3 to 0.7, and f.b grows back to full size from 0.7. Since z1 is 1 and z2 is 0 during
    // the slide, both travel at the same size.
    const double z1 = smoothstep(clamp01(f.p / 0.3)), m = ease(3, clamp01((f.p - 0.3) / 0.4));
    const double z2 = smoothstep(clamp01((f.p - 0.7) / 0.3));
    QImage out = filledPicture(f.size, Qt::black);
    paintBands(out, [&](Canvas &c) {
        const QSizeF size(f.w, f.h);
        drawWithOpacity(c, f.a, centredTransform(size, 1 - 0.25 * z1, 0, QPointF(I * m, J * m)), 1);
        drawWithOpacity(c, f.b, centredTransform(size, 0.75 + 0.25 * z2, 0, QPointF(-I * (1 - m), -J * (1 - m))), 1);
    });
    return out;
}

QImage roll(const Frame &f)
{
    const double sigma = f.d % 2 == 1 ? -1 : 1;
    auto about = [&](double degrees) {
        QTransform t;
        // The pivot lies 1.2 picture heights below the bottom edge, so a turn of 40 degrees swings
        // the picture sideways along a wide arc. Both pictures turn the same way, f.b arriving as
        // f.a leaves.
        t.translate(f.w / 2, 2.2 * f.h);
        t.rotate(degrees);
        t.translate(-f.w / 2, -2.2 * f.h);
        return t;
    };
    return onCanvas(f, [&](Canvas &c) {
        drawWithOpacity(c, f.a, about(-sigma * f.e * 40), f.fadeOut);
        drawWithOpacity(c, f.b, about((1 - f.e) * sigma * 40), 1);
    });
}

QImage additive(const Frame &f)
{
    return onCanvas(f, [&](Canvas &c) {
        c.painter.setCompositionMode(QPainter::CompositionMode_Plus);
        // f.a holds full strength until f.c = 0.5 and f.b reaches it there, so at the middle the
        // two are summed in full and bright channels saturate.
        drawWithOpacity(c, f.a, QTransform(), std::min(2 * (1 - f.c), 1.0));
        drawWithOpacity(c, f.b, QTransform(), std::min(2 * f.c, 1.0));
    });
}

// std::lround of a float from 0 to a few thousand, inline: x + 0.5 may
// round up to the next whole number, which the exact comparison shows.
inline int roundedHalfUpF(float x)
{
    int r = int(x + 0.5f);
    // The float just below 0.5 plus 0.5 rounds to 1, which gives r = 1; as x is less than 0.5, r
    // drops back to 0. Because int() truncates, x must not be negative.
    if (x < float(r) - 0.5f)
        --r;
    return r;
}

QImage filmDissolve(const Frame &f)
{
    // Byte to linear light by a power of 2.2; the table of 4096 steps below goes back. Mixing
    // between them keeps the middle brighter: black and white at c = 0.5 give step 2048 and byte
    // 186, where a mix of the bytes gives about 128.
    static const std::array<float, 256> linear = [] {
        std::array<float, 256> t {};
        for (int i = 0; i < 256; ++i)
            t[size_t(i)] = float(std::pow(i / 255.0, 2.2));
        return t;
    }();
    static const std::array<uint8_t, 4096> bytes = [] {
        std::array<uint8_t, 4096> t {};
        for (int i = 0; i < 4096; ++i)
            t[size_t(i)] = uint8_t(std::lround(std::pow(i / 4095.0, 1 / 2.2) * 255));
        return t;
    }();
    const float c = float(f.c), ic = 1 - c;
    // A channel's mix depends on its two bytes alone: the frame's 256 x 256
    // answers, made in the same float steps as a pixel would take them.
    thread_local std::array<uint8_t, 65536> mixed;
    // The pointer is taken on the calling thread. A thread_local named inside the band function
    // would mean the array of whichever thread runs the band, not the one being filled here.
    uint8_t *table = mixed.data();
    afx::inBands(256, [&](int i0, int i1) {
        std::array<float, 256> fromB;
        for (int j = 0; j < 256; ++j)
            fromB[size_t(j)] = linear[size_t(j)] * c;
        for (int i = i0; i < i1; ++i) {
            const float fromA = linear[size_t(i)] * ic;
            // Row i is the byte of f.a and column j that of f.b, the order in which the pixel loop
            // builds its index. The whole table has to be ready before that loop starts.
            uint8_t *row = table + 256 * i;
            for (int j = 0; j < 256; ++j)
                row[j] = bytes[size_t(roundedHalfUpF((fromA + fromB[size_t(j)]) * 4095))];
        }
    });
    QImage out(f.size, QImage::Format_ARGB32_Premultiplied);
    uchar *bits = out.bits();
    const qsizetype stride = out.bytesPerLine();
    const int w = f.size.width();
    afx::inBands(f.size.height(), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const auto *pa = reinterpret_cast<const uint32_t *>(f.a.constScanLine(y));
            const auto *pb = reinterpret_cast<const uint32_t *>(f.b.constScanLine(y));
            auto *dst = reinterpret_cast<uint32_t *>(bits + stride * y);
            for (int x = 0; x < w; ++x) {
                const uint32_t a = pa[x], b = pb[x];
                // Two opaque pixels mix to an opaque one.
                const uint32_t alpha = (a & b) >> 24 == 255
                    ? 255u
                    : uint32_t(roundedHalfUpF(float(a >> 24) * ic + float(b >> 24) * c));
                // The shifts bring f.a's channel to bits 8 to 15 and f.b's to bits 0 to 7, which
                // is 256 * i + j without unpacking either byte first.
                const uint32_t r = table[((a >> 8) & 0xFF00u) | ((b >> 16) & 255)];
                const uint32_t g = table[(a & 0xFF00u) | ((b >> 8) & 255)];
                const uint32_t bl = table[((a << 8) & 0xFF00u) | (b & 255)];
                // Alpha is mixed evenly but the channels are not, so a channel can exceed it:
                // opaque white against a clear pixel at c = 0.5 gives 186 with alpha 128. The min
                // brings it back to a valid premultiplied pixel.
                dst[x] = (alpha << 24) | (std::min(r, alpha) << 16) | (std::min(g, alpha) << 8) | std::min(bl, alpha);
            }
        }
    });
    return out;
}

QImage shake(const Frame &f)
{
    const QImage base = crossfade(f.a, f.b, smoothstep(clamp01((f.c - 0.42) / 0.16)));
    // The jitter is held for a thirtieth of the transition at a time. It comes from this step and
    // the seed, so drawing the same frame again gives the same shake.
    const int n = int(30 * f.p);
    const double k = f.s + 0.5, b = bump(f), m = k * b * 0.06 * f.w;
    const double ox = (hash3(n, 1, int(f.seed)) - 0.5) * 2 * m;
    // An odd f.d shakes sideways only; otherwise the vertical swing is 0.7 of the horizontal one.
    const double oy = f.d % 2 == 0 ? (hash3(n, 2, int(f.seed)) - 0.5) * 1.4 * m : 0;
    const double angle = (hash3(n, 3, int(f.seed)) - 0.5) * 6 * b * k;
    // The zoom grows with the same b and k as the shift, which gives spare picture at the borders
    // just when it moves most: at b = k = 1 it is 7% of the width on either side.
    const QImage e = onCanvas(
        f, [&](Canvas &c) { drawWithOpacity(c, base, centredTransform(QSizeF(f.w, f.h), 1 + b * 0.14 * k, angle, QPointF(ox, oy)), 1); });
    return motionBlur(e, ox / 2, oy / 2);
}

QImage filmStrip(const Frame &f)
{
    double vx, vy;
    direction(f.d % 4, vx, vy);
    const bool across = vx != 0;
    // The pitch leaves a gap of 6% between the two pictures, where the film colour shows. When f.e
    // reaches 1, o equals the pitch and f.b lies exactly in place.
    const double along = across ? f.w : f.h, pitch = 1.06 * along, o = f.e * pitch;
    const QColor film(8, 8, 10, 255);
    QImage e = filledPicture(f.size, film);
    // The perforated borders fade in over the first 15% of f.p and out over the last 15%, so the
    // transition begins and ends without them.
    const double strength = (1 - smoothstep(clamp01((f.p - 0.85) / 0.15))) * smoothstep(clamp01(f.p / 0.15));
    paintBands(e, [&](Canvas &c) {
        drawWithOpacity(c, f.a, QTransform::fromTranslate(o * vx, o * vy), 1);
        drawWithOpacity(c, f.b, QTransform::fromTranslate((o - pitch) * vx, (o - pitch) * vy), 1);
        if (strength <= 0)
            return;
        c.resetTransform();
        c.painter.setOpacity(strength);
        const double T = 0.07 * (across ? f.h : f.w), Z = along * 0.05;
        const QRectF bars[2] = {across ? QRectF(0, 0, f.w, T) : QRectF(0, 0, T, f.h),
                                across ? QRectF(0, f.h - T, f.w, T) : QRectF(f.w - T, 0, T, f.h)};
        c.painter.setPen(Qt::NoPen);
        for (const QRectF &bar : bars) {
            c.painter.fillRect(bar, film);
            c.painter.setBrush(QColor(235, 230, 220));
            // The holes repeat every Z, so the remainder of the travel is enough to make them
            // appear to move with the strip. With the shift less than one spacing, the loop needs
            // just a few holes beyond the ends.
            const double shift = std::fmod(o, Z) * (across ? vx : vy);
            for (int j = -1; j <= int(along / Z) + 1; ++j) {
                const double pos = j * Z + shift + 0.25 * Z;
                const QRectF hole = across ? QRectF(pos, bar.y() + 0.3 * T, 0.5 * Z, 0.4 * T)
                                           : QRectF(bar.x() + 0.3 * T, pos, 0.4 * T, 0.5 * Z);
                c.painter.drawRoundedRect(hole, 0.08 * T, 0.08 * T);
            }
        }
    });
    const double b = bump(f);
    return motionBlur(e, vx * b * 0.25 * f.s * along, vy * b * 0.25 * f.s * along);
}

// Because it uses floor, the result lies between 0 and 1 for negative z as well: -0.25 gives 0.75,
// where fmod would give -0.25.
double frac(double z)
{
    return z - std::floor(z);
}

QImage glass(const Frame &f)
{
    const QImage base = crossfade(f.a, f.b, q(f, 0.3, 0.4));
    const double b = bump(f), m = b * 0.035 * f.w * (f.s + 0.5), z = std::max(f.w / 24, 4.0);
    const int mode = f.d % 3;
    // The wave of mode 0 depends on the column alone.
    std::vector<double> wave(mode == 0 ? size_t(f.size.width()) : 0);
    for (size_t j = 0; j < wave.size(); ++j) {
        const double x = double(j);
        wave[j] = x + std::sin(x / z * 2 * M_PI) * m;
    }
    const QImage g = remapPicture(base, [&](double x, double y) {
        // x is a whole column number from remapPicture, so it indexes the table directly; base
        // must be as wide as f.size.
        if (mode == 0)
            return QPointF(wave[size_t(x)], y);
        // Within a cell of z pixels the offset runs from -m to m and jumps back at the next cell,
        // which looks like separate tiles of glass.
        if (mode == 1)
            return QPointF(x + (frac(x / z) - 0.5) * 2 * m, y + (frac(y / z) - 0.5) * 2 * m);
        // The grain depends on the pixel alone, with 7 and 8 giving the two axes different values.
        // It stays still from frame to frame and just its strength follows b.
        return QPointF(x + (hash3(int(x), int(y), 7) - 0.5) * 2 * m, y + (hash3(int(x), int(y), 8) - 0.5) * 2 * m);
    });
    return b > 0.05 ? blurPicture(g, b * f.w * 0.004) : g;
}

QImage bulge(const Frame &f)
{
    const double r = std::hypot(f.w, f.h) / 2;
    const double g = (f.t.softness / 200.0 + 0.5) * bump(f) * (f.d % 2 == 1 ? -0.7 : 0.7);
    return remapOdd<Anchor::Centre>(crossfade(f.a, f.b, q(f, 0.4, 0.2)), [&](double X, double Y) {
        // k scales the distance to the source. With softness 100 at the middle, g is 0.7 and k at
        // the centre 0.3, so the centre is enlarged; an odd f.d makes g negative and k above 1,
        // which shrinks it. At the corners k is 1 and nothing moves.
        const double k = 1 - std::pow(1 - std::min(std::hypot(X, Y) / r, 1.0), 2) * g;
        return Offset{k * X, k * Y};
    });
}

QImage kaleido(const Frame &f)
{
    const QImage base = crossfade(f.a, f.b, q(f, 0.4, 0.2));
    const int n = f.d % 3 == 1 ? 8 : f.d % 3 == 2 ? 4 : 6;
    const double rho = f.c * M_PI * 0.5, b = bump(f);
    // The folded picture is fully in once b reaches 0.35, at about f.c = 0.11, and stays until
    // about 0.89. The crossfade inside base, from 0.4 to 0.6, is therefore seen only through the
    // folds.
    const QImage mix = crossfadeMade([&] { return base; }, [&] { return kaleidoPicture(base, n, rho); },
                                     smoothstep(clamp01(b / 0.35)));
    return rgbSplitPicture(mix, int((f.s + 0.4) * b * 0.025 * f.w));
}

} // namespace

// Turns each point by rho, folds its angle into half a wedge and reads the picture there, so n
// wedges show one mirrored piece. Folded points may fall outside the picture, where remapPicture
// repeats the edge.
QImage kaleidoPicture(const QImage &picture, int n, double rho)
{
    // An odd n goes up to the next even one, so that half a circle is a whole number of wedges and
    // the half turn below keeps the pattern. The limit of 16 is the size of the tables.
    n = std::clamp(n + n % 2, 2, 16);
    const double omega = 2 * M_PI / n, cx = picture.width() / 2.0, cy = picture.height() / 2.0;
    std::array<double, 16> cosK{}, sinK{};
    for (int k = 0; k < n; ++k) {
        cosK[size_t(k)] = std::cos(k * omega);
        sinK[size_t(k)] = std::sin(k * omega);
    }
    const double cr = std::cos(rho), sr = std::sin(rho), ch = std::cos(omega / 2), sh = std::sin(omega / 2);
    const int half = n / 2;
    return remapPicture(picture, [&](double x, double y) {
        const double X = x - cx, Y = y - cy;
        double u = X * cr - Y * sr, v = X * sr + Y * cr;
        // Into the upper half turn by half a circle, then back by the wedges below.
        if (v < 0) {
            u = -u;
            v = -v;
        }
        int m = 1;
        // The expression has the sign of the sine of the point's angle less m wedges, so the loop
        // counts the edges passed without an atan2. With n = 6 a point at 100 degrees passes 60
        // but not 120, ends with m = 2 and is turned back by 60 to 40 degrees.
        while (m < half && v * cosK[size_t(m)] - u * sinK[size_t(m)] >= 0)
            ++m;
        const double c = cosK[size_t(m - 1)], s = sinK[size_t(m - 1)];
        const double wu = u * c + v * s, wv = v * c - u * s;
        u = wu;
        v = wv;
        // The far half of the wedge is mirrored onto the near one, and a point
        // just below the first edge (rounding) onto the wedge as well.
        if (v * ch - u * sh > 0) {
            // Mirrors about the middle of the wedge, taking an angle to omega less that angle: the
            // 40 degrees above become 20. ru is held back because the next line still needs the
            // old u.
            const double ru = u * cosK[1] + v * sinK[1];
            v = u * sinK[1] - v * cosK[1];
            u = ru;
        }
        return QPointF(u + cx, std::abs(v) + cy);
    });
}

// The functions above have internal linkage, so this table is how they leave the file; a new kind
// needs a row here to be reached from outside.
std::vector<Style> laterStyles()
{
    return {{"pixelate", pixelate},   {"rgbSplit", rgbSplit},     {"swirl", swirl},     {"ripple", ripple},
            {"tvOff", tvOff},         {"flash", flash},           {"flare", flare},     {"stretch", stretch},
            {"whip", whip},           {"slices", slices},         {"quad", quad},       {"slideFade", slideFade},
            {"zoomSlide", zoomSlide}, {"roll", roll},             {"additive", additive}, {"filmDissolve", filmDissolve},
            {"shake", shake},         {"filmStrip", filmStrip},   {"glass", glass},     {"bulge", bulge},
            {"kaleido", kaleido}};
}

} // namespace editor::transitions
