// Perspective: 3D tilt, drop shadow, bevel edges.

#include "editor/effects/builtinrows.h"

#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <vector>

namespace editor::vfx {

namespace {

void tilt3d(EffectCtx &c)
{
    if (c.v[0] == 0 && c.v[1] == 0)
        return;
    const double d = c.v[2] / 100 * 1024 * c.scale;
    const double W = c.img->width(), H = c.img->height();
    QTransform t;
    // QTransform's 3D turns project from a fixed 1024; a projection from d is
    // the same one on a picture scaled by 1024 / d, scaled back.
    const double k = d / 1024;
    t.translate(W * 0.5, H * 0.5);
    t.scale(k, k);
    t.rotate(c.v[1], Qt::XAxis);
    t.rotate(c.v[0], Qt::YAxis);
    t.scale(1 / k, 1 / k);
    t.translate(-W * 0.5, -H * 0.5);
    const QImage &copy = copyInBands(*c.img);
    // Each band paints its own rows through a picture over them, the turn
    // moved up by the band's first row.
    const int width = c.img->width();
    const qsizetype bpl = c.img->bytesPerLine();
    uchar *bits = c.img->bits();
    afx::inBands(c.img->height(), [&](int y0, int y1) {
        QImage rows(bits + bpl * y0, width, y1 - y0, bpl, QImage::Format_ARGB32_Premultiplied);
        rows.fill(Qt::transparent);
        QPainter p(&rows);
        p.setRenderHints(QPainter::SmoothPixmapTransform | QPainter::Antialiasing);
        p.setTransform(t * QTransform::fromTranslate(0, -y0));
        p.drawImage(0, 0, copy);
    });
}

void dropShadow(EffectCtx &c)
{
    const float op = float(c.v[3] / 100);
    const int W = c.img->width(), H = c.img->height();
    if (W == 0 || H == 0)
        return;
    // The shadow is the picture's alpha times the opacity, blurred: one
    // plane kept by the thread, as the shadow's colour bytes are all 0.
    thread_local std::vector<uint8_t> t_shadow;
    std::vector<uint8_t> &shadowPlane = t_shadow; // the caller's, also inside the bands
    shadowPlane.resize(size_t(W) * size_t(H));
    uint8_t *shadow = shadowPlane.data();
    const QImage &own = *c.img;
    afx::inBands(H, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const uint32_t *in = rowOf(own, y);
            uint8_t *out = shadow + qsizetype(W) * y;
            for (int x = 0; x < W; ++x)
                out[x] = uint8_t(uint32_t(float(in[x] >> 24) * op + 0.5f));
        }
    });
    const double s = c.scale * c.v[2] * 0.5;
    gaussBlurPlane(shadow, W, W, H, s, s);
    const double th = radians(c.v[1]), dist = c.scale * c.v[0];
    const bool only = choice(c.v[4]) == 1;
    // A shift by whole pixels, rounded as the raster painter rounds it (half
    // away from 0, the half added in doubles).
    const double limit = double(W) + double(H) + 2;
    const auto whole = [limit](double v) {
        if (!(std::fabs(v) < limit)) // (past the picture, or not a number: no shadow on it)
            v = v < 0 ? -limit : limit;
        return v >= 0 ? int(v + 0.5) : int(v - 0.5);
    };
    const int ox = whole(std::cos(th) * dist), oy = whole(std::sin(th) * dist);
    const int x0 = std::clamp(ox, 0, W), x1 = std::clamp(W + ox, 0, W);
    uchar *bits = c.img->bits();
    const qsizetype bpl = c.img->bytesPerLine();
    afx::inBands(H, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            auto *out = reinterpret_cast<uint32_t *>(bits + bpl * y);
            const int sy = y - oy;
            const bool covered = sy >= 0 && sy < H && x0 < x1;
            const uint8_t *in = covered ? shadow + qsizetype(W) * sy - ox : nullptr;
            if (only) {
                // The shadow alone, on a clear picture.
                if (!covered) {
                    std::fill_n(out, W, 0u);
                    continue;
                }
                std::fill_n(out, x0, 0u);
                for (int x = x0; x < x1; ++x)
                    out[x] = uint32_t(in[x]) << 24;
                std::fill_n(out + x1, W - x1, 0u);
                continue;
            }
            if (!covered)
                continue;
            // The shadow under the picture: only the alpha gains, by the
            // shadow times what the picture lets through, over 255 rounded.
            for (int x = x0; x < x1; ++x) {
                const uint32_t d = out[x], a = d >> 24;
                if (a == 255)
                    continue;
                const uint32_t t = uint32_t(in[x]) * (255 - a);
                out[x] = d + (((t + (t >> 8) + 0x80) >> 8) << 24);
            }
        }
    });
}

void bevelEdges(EffectCtx &c)
{
    const int W = c.img->width(), H = c.img->height();
    const float th = std::max(float(std::min(W, H)) * float(c.v[0] / 100), 1.f);
    const float a = float(radians(c.v[1])), lx = -std::cos(a), ly = std::sin(a), I = float(c.v[2] / 100);
    afx::eachPixel(*c.img, [&](int x, int y, float &r, float &g, float &b) {
        const int dl = x, dr = W - 1 - x, dt = y, db = H - 1 - y;
        const int d = std::min({dl, dr, dt, db});
        if (float(d) >= th)
            return;
        float nx = 0, ny = 1;
        if (d == dl)
            nx = -1, ny = 0;
        else if (d == dr)
            nx = 1, ny = 0;
        else if (d == dt)
            nx = 0, ny = -1;
        const float k = (nx * lx + ny * ly) * I;
        if (k > 0)
            r += (1 - r) * k, g += (1 - g) * k, b += (1 - b) * k;
        else
            r *= 1 + k, g *= 1 + k, b *= 1 + k;
    });
}

} // namespace

QList<E> perspectiveEffects()
{
    constexpr int kGroup = 6;
    return {
        row("tilt3d", kGroup, "3D tilt", "Turns the picture in depth",
            {param("Swivel", -85, 85, 25, 0, " °"), param("Tilt", -85, 85, 0, 0, " °"),
             param("Distance", 20, 500, 120, 0, " %")},
            tilt3d),
        row("dropShadow", kGroup, "Drop shadow", "A soft shadow behind what is not see-through",
            {param("Distance", 0, 300, 18, 0, " px"), param("Direction", 0, 360, 135, 0, " °"),
             param("Softness", 0, 200, 20, 0, " px"), param("Opacity", 0, 100, 60, 0, " %"),
             onOff("Shadow only", 0)},
            dropShadow, true),
        row("bevelEdges", kGroup, "Bevel edges", "Raised edges lit from one side",
            {param("Thickness", 0, 30, 4, 1, " %"), param("Light angle", 0, 360, 135, 0, " °"),
             param("Intensity", 0, 100, 45, 0, " %")},
            bevelEdges),
    };
}

} // namespace editor::vfx
