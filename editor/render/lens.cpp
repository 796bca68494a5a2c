/*
 * Undoes or adds radial lens distortion and shifts red and blue apart, by computing for each
 * output pixel where to sample the input. The three channels are sampled at different distances
 * along the same ray from the centre. Rows are written in bands while all reads come from a
 * separate copy, so the result does not depend on how the bands are split.
 */
#include "editor/render/keys.h"

#include "editor/render/lookrows.h"
#include "editor/render/looks.h"

#include <algorithm>
#include <cmath>

namespace editor {

void lensCorrect(QImage &picture, double distortion, double fringe, double scale)
{
    if (picture.format() != QImage::Format_RGB32)
        picture = picture.convertToFormat(QImage::Format_RGB32);
    const int w = picture.width(), h = picture.height();
    if (w < 2 || h < 2)
        return;
    // Sample positions lie in other rows and columns, which may already have been overwritten in
    // the picture itself.
    const QImage copy = picture.copy();
    const double cx = (w - 1) * 0.5, cy = (h - 1) * 0.5;
    const double rr = std::sqrt(cx * cx + cy * cy);
    // Kept inside its range so the denominator k + 1 stays away from 0.
    const double k = std::clamp(distortion, -100.0, 100.0) / 100 * 0.3;
    // The fringe grows with the square of the distance from the centre: with fringe 2 and scale 1,
    // red and blue each move 2 pixels at the corners and, without distortion, half a pixel halfway
    // there.
    const double c = scale * fringe / rr;
    // One channel (shift 16 red, 8 green, 0 blue) sampled bilinearly at (px, py).
    const auto sample = [&](double px, double py, int shift) {
        // Positions outside the picture repeat its edge. Clamping first also keeps the truncation
        // below equal to a floor.
        px = std::clamp(px, 0.0, double(w - 1));
        py = std::clamp(py, 0.0, double(h - 1));
        const int x0 = int(px), y0 = int(py);
        const int x1 = std::min(x0 + 1, w - 1), y1 = std::min(y0 + 1, h - 1);
        const double fx = px - x0, fy = py - y0;
        const auto *r0 = reinterpret_cast<const QRgb *>(copy.constScanLine(y0));
        const auto *r1 = reinterpret_cast<const QRgb *>(copy.constScanLine(y1));
        const auto ch = [shift](QRgb v) { return double((v >> shift) & 0xFF); };
        const double v = (1 - fy) * ((1 - fx) * ch(r0[x0]) + fx * ch(r0[x1])) + fy * ((1 - fx) * ch(r1[x0]) + fx * ch(r1[x1]));
        return std::clamp(int(std::lround(v)), 0, 255);
    };
    const PixelRows rows(picture);
    inBands(h, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            QRgb *o = rows[y];
            const double dy = y - cy;
            for (int x = 0; x < w; ++x) {
                const double dx = x - cx;
                const double q = (dx * dx + dy * dy) / (rr * rr);
                // Corners have q = 1 and so e = 1, and stay in place. Near the centre e is 1 / (1
                // + k): 0.77 at distortion 100, which enlarges the middle.
                const double e = (q * k + 1) / (k + 1);
                const double rho = std::sqrt(q);
                const double fb = (1 - rho * c) * e, fr = (1 + rho * c) * e;
                const int b = sample(cx + fb * dx, cy + fb * dy, 0);
                const int g = sample(cx + e * dx, cy + e * dy, 8);
                const int r = sample(cx + fr * dx, cy + fr * dy, 16);
                o[x] = qRgb(r, g, b);
            }
        }
    });
}

} // namespace editor
