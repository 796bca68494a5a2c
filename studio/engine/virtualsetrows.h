#pragma once

#include "common/bytemul.h"

#include <QRgb>

// Row kernels of the virtual set's frame: premultiplied 32-bit pixels, byte
// by byte in 16-bit steps. Each gives the same bytes on every processor; the
// AVX2 paths are picked at run time.
namespace setrows {

// a + (b - a) * f / 256 on the four channels at once.
inline QRgb lerp(QRgb a, QRgb b, uint f)
{
    const uint g = 256 - f;
    const uint rb = (((a & 0xff00ffu) * g + (b & 0xff00ffu) * f) >> 8) & 0xff00ffu;
    const uint ag = (((a >> 8) & 0xff00ffu) * g + ((b >> 8) & 0xff00ffu) * f) & 0xff00ff00u;
    return rb | ag;
}

// Premultiplied source over destination.
inline QRgb over(QRgb s, QRgb d)
{
    const uint a = 255 - qAlpha(s);
    return a == 0 ? s : s + bytemul::byteMul(d, a);
}

// out = a + (b - a) * f / 256 per channel (f 0..255), as lerp().
void mixRows(const QRgb *a, const QRgb *b, uint f, QRgb *out, int n);
// The Screen (s + u - s * u / 255 per channel, rounded) of the mix of a and b
// (as mixRows()) over u; u may be out.
void screenMix(const QRgb *a, const QRgb *b, uint f, const QRgb *u, QRgb *out, int n);
// mixRows() and then whiteOver() in one pass, the same bytes.
void mixRowsWhite(const QRgb *a, const QRgb *b, uint f, uchar w, QRgb *out, int n);
// d = white of alpha a (premultiplied) over d, as over().
void whiteOver(uchar a, QRgb *d, int n);
// d = s over d (premultiplied), as over().
void overRows(const QRgb *s, QRgb *d, int n);

// A row of width pixels stretched by tables: out[i] = lerp(in[from[i]],
// in[to[i]], weight[i]), with from and to within the row.
void gathered(const QRgb *in, int width, const int *from, const int *to, const uint *weight, QRgb *out, int n);
// The weights of a row stretched exactly four times (pixel centres matched):
// each four pixels from three neighbours u, u + 1, u + 2.
constexpr uint kFourfold[4] = {160, 224, 32, 96};
// For i = 0, 4, 8 ... below n: out[i + k] = lerp(in[u + k / 2], in[u + k / 2 + 1],
// kFourfold[k]) with u = from[i], which reads in[u] to in[u + 3].
void fourfold(const QRgb *in, const int *from, QRgb *out, int n);

} // namespace setrows
