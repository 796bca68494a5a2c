/*
 * Keys a green or blue screen out of a picture. Bands of rows build a matte from how far the key
 * colour exceeds the other two, and take the screen's tint out of the colours in the same pass.
 * The finished matte is then shrunk, blurred and either written as the picture's alpha or shown as
 * grey.
 */
#include "editor/effects/vfx/mattes.h"
#include "editor/effects/vfx/vfxtools.h"

#include "editor/effects/afx.h"

#include <algorithm>
#include <cmath>

namespace editor::afx {

void screenKey(Ctx &ctx, bool green)
{
    QImage &picture = *ctx.img;
    const auto &v = ctx.tool->v;
    const float s = float(v[0]) / 100.f, k = float(v[1]) / 100.f, p = float(v[2]) / 100.f;
    const int shrink = int(std::lround(v[3] * ctx.scale));
    const int feather = int(std::lround(v[4] * ctx.scale));
    const bool show = std::lround(v[5]) == 1;
    const float lo = (1.f - s) * 0.16f + 0.02f;
    const float hi = lo + 0.04f + k * 0.3f;
    const int w = picture.width(), h = picture.height();

    // As eachPixel, with the key's weight taken times the pixel's own
    // coverage in the same pass.
    // Every place is written below; the calling thread keeps the matte
    // between frames, and the bands reach it through the reference.
    thread_local Matte kept;
    Matte &matte = kept;
    matte.resize(size_t(w) * size_t(h));
    // Taken once before the bands start, so any detaching of the image data happens here and not
    // inside them.
    uchar *bits = picture.bits();
    const qsizetype stride = picture.bytesPerLine();
    inBands(h, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            auto *row = reinterpret_cast<uint32_t *>(bits + stride * y);
            float *m = matte.data() + size_t(y) * size_t(w);
            for (int x = 0; x < w; ++x) {
                const uint32_t px = row[x];
                const uint32_t a = px >> 24;
                if (a == 0) {
                    // The kept matte still holds an earlier frame's values, so transparent pixels
                    // must be written too.
                    m[x] = 0.f;
                    continue;
                }
                float r, g, b;
                unpremultiply(px, r, g, b);
                float &key = green ? g : b;
                const float other = green ? b : g;
                const float d = key - std::max(other, r);
                // Excess up to lo keeps the pixel whole, and from hi on removes it.
                const float t = clamp01((d - lo) / (hi - lo));
                const float weight = 1.f - t * t * (3.f - 2.f * t);
                m[x] = weight * (float(a) / 255.f);
                // With red 0.2, green 0.8 and blue 0.3 the limit for green is 0.27; p = 0.5 brings
                // green to 0.535.
                const float limit = (other + r) * 0.5f + 0.02f;
                if (key > limit)
                    key = key + (limit - key) * p;
                row[x] = packStraight(a, r, g, b);
            }
        }
    });
    spread(matte, w, h, shrink, false);
    blurMatte(matte, w, h, feather);
    if (show)
        showMatte(picture, matte);
    else
        setAlpha(picture, matte);
}

} // namespace editor::afx
