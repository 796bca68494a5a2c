/*
 * Redraws a picture as a sheet of cloth moving in the wind. clothSim advances a grid of particles
 * to the context's time, turns each grid cell into two shaded triangles and paints the picture's
 * own copy onto them, in bands of rows that share one triangle list. Within the simulation, step
 * moves the free particles and then hold pulls neighbours back to their resting distances, all in
 * place on the row-major array that reset fills. The heldAt and height settings have to be in
 * place before reset, which takes the pinned particles and the grid's proportions from them.
 */
#include "editor/effects/vfx/cloth.h"

#include "editor/effects/afx.h"

#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

namespace editor::afx {

namespace {

// These are also the number of cells each way, 23 by 13, so they serve as divisors for spacing as
// well as the last valid indices.
constexpr int kLastColumn = Cloth::kColumns - 1, kLastRow = Cloth::kRows - 1;
// Two of these make up one step of 1/30 second; the loop of two in step depends on that.
constexpr float kSubStep = 1.f / 60.f;

// The order matches the numbers of heldAt, which is clamped to 0..2 before each cast.
enum class Held { LeftEdge, TopEdge, TopCorners };

float percent(double value)
{
    return float(value / 100.0);
}

// Moves two particles along the line between them until they are rest apart. Free ones share the
// correction; a pinned one passes its share to the other. With rest 1 and a distance of 1.2, two
// free particles move 0.1 each, while a free one beside a pinned one moves 0.2. The previous
// positions are left alone, so the correction also alters the speed the next sub-step derives.
void hold(ClothParticle &a, ClothParticle &b, float rest)
{
    if (a.pinned && b.pinned)
        return;
    const float wa = a.pinned ? 0.f : b.pinned ? 2.f : 1.f;
    const float wb = b.pinned ? 0.f : a.pinned ? 2.f : 1.f;
    const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    // The small addend keeps the division below defined when both particles are at the same place.
    const float len = std::sqrt(dx * dx + dy * dy + dz * dz) + 0.000001f;
    const float k = (len - rest) / len * 0.5f;
    a.x += dx * k * wa, a.y += dy * k * wa, a.z += dz * k * wa;
    b.x -= dx * k * wb, b.y -= dy * k * wb, b.z -= dz * k * wb;
}

} // namespace

void Cloth::reset()
{
    particles.clear();
    particles.reserve(size_t(kColumns * kRows));
    const auto held = Held(std::clamp(heldAt, 0, 2));
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) {
            ClothParticle p;
            // Equal current and previous positions mean the sheet starts at rest.
            p.x = p.px = float(c) / float(kLastColumn);
            p.y = p.py = float(r) * height / float(kLastRow);
            p.pinned = held == Held::LeftEdge ? c == 0
                : held == Held::TopEdge       ? r == 0
                                              : r == 0 && (c == 0 || c == kLastColumn);
            particles.push_back(p);
        }
}

void Cloth::step(int n)
{
    const float t = float(n) / 30.f;
    const auto held = Held(std::clamp(heldAt, 0, 2));
    const float across = 1.f / float(kLastColumn), down = height / float(kLastRow);
    const float diagonal = std::sqrt(down * down + across * across);
    // Works out as 3 plus ten times the stiffness: 3 passes at 0, 13 at 1. More passes bring the
    // distances closer to rest.
    const int passes = 3 - int(stiffness * -10.f);
    for (int sub = 0; sub < 2; ++sub) {
        const float gust = (2 * valueNoise(t * 0.8f, 3.3f) - 0.6f) * gusts + 1;
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kColumns; ++c) {
                ClothParticle &p = particles[size_t(r * kColumns + c)];
                if (p.pinned)
                    continue;
                // The noise pattern travels towards higher columns at 3.5 / 0.25 = 14 columns a
                // second, so ripples run across the sheet.
                const float flutter = valueNoise(float(c) * 0.25f - t * 3.5f, float(r) * 0.3f + t * 0.7f) - 0.5f;
                const float ax = held == Held::TopEdge ? wind * 0.8f * gust : wind * 4 * gust;
                // Positive y is down. The extra 0.5 keeps a sheet held at the top pulled downwards
                // even at zero gravity.
                const float ay = held == Held::LeftEdge ? gravity * 1.2f : gravity * 1.2f + 0.5f;
                const float az = wind * gust * flutter * 10;
                const auto move = [](float &now, float &before, float a) {
                    // The speed is implied by the last two positions, with 1.5% lost each
                    // sub-step.
                    const float next = now + (now - before) * 0.985f + a * kSubStep * kSubStep;
                    before = now;
                    now = next;
                };
                move(p.x, p.px, ax);
                move(p.y, p.py, ay);
                move(p.z, p.pz, az);
            }
        for (int pass = 0; pass < passes; ++pass)
            for (int r = 0; r < kRows; ++r)
                for (int c = 0; c < kColumns; ++c) {
                    // Each hold works on positions already corrected by the earlier ones, so
                    // changing the visiting order changes the result.
                    ClothParticle &p = particles[size_t(r * kColumns + c)];
                    if (c < kLastColumn)
                        hold(p, particles[size_t(r * kColumns + c + 1)], across);
                    if (r < kLastRow)
                        hold(p, particles[size_t((r + 1) * kColumns + c)], down);
                    // The diagonals resist cells skewing out of square; looser cloth goes without
                    // them.
                    if (c < kLastColumn && r < kLastRow && stiffness > 0.3f) {
                        hold(p, particles[size_t((r + 1) * kColumns + c + 1)], diagonal);
                        hold(particles[size_t(r * kColumns + c + 1)], particles[size_t((r + 1) * kColumns + c)],
                             diagonal);
                    }
                }
    }
}

// Draws only inside band, whose rows span the painter's whole width, so each
// row's spans start where they would on the whole picture.
void drawTexturedTriangle(QPainter &painter, const QImage &texture, const QPointF source[3],
                          const QPointF destination[3], int shade, const QRect &band)
{
    const QPointF s0 = source[0], s1 = source[1], s2 = source[2];
    const double a = s1.x() - s0.x(), b = s2.x() - s0.x(), c = s1.y() - s0.y(), d = s2.y() - s0.y();
    // Zero when the source corners lie on one line, where no affine map exists. Otherwise the
    // terms below solve for the map that takes each source corner exactly to its destination.
    const double det = (s2.y() - s0.y()) * (s1.x() - s0.x()) - (s2.x() - s0.x()) * (s1.y() - s0.y());
    if (std::fabs(det) < 0.000000001)
        return;
    const QPointF d0 = destination[0], d1 = destination[1], d2 = destination[2];
    const double e = d1.x() - d0.x(), f = d2.x() - d0.x(), g = d1.y() - d0.y(), h = d2.y() - d0.y();
    const double m00 = (e * d - f * c) / det, m01 = (f * a - e * b) / det;
    const double m10 = (g * d - h * c) / det, m11 = (h * a - g * b) / det;
    const double tx = d0.x() - (m00 * s0.x() + m01 * s0.y()), ty = d0.y() - (m10 * s0.x() + m11 * s0.y());

    // Grown a little from the centroid, so neighbouring triangles leave no seam.
    const QPointF centroid = (d0 + d1 + d2) / 3;
    QPolygonF grown;
    for (const QPointF &corner : {d0, d1, d2}) {
        const QPointF out = corner - centroid;
        const double len = std::max(std::hypot(out.x(), out.y()), 0.000001);
        grown.append(corner + out / len * 0.7);
    }
    QPainterPath clip;
    clip.addPolygon(grown);
    clip.closeSubpath();
    painter.setClipRect(band);
    // Set before the transform, because the path is in destination pixels.
    painter.setClipPath(clip, Qt::IntersectClip);
    painter.setTransform(QTransform(m00, m10, m01, m11, tx, ty));
    // A pixel of margin gives the grown clip some texture to show at its edges.
    const QRectF box = QPolygonF({s0, s1, s2}).boundingRect().adjusted(-1, -1, 1, 1);
    painter.drawImage(box, texture, box);
    // The shade reuses the same destination path, so the texture's transform has to be gone first.
    painter.resetTransform();
    if (shade > 0)
        painter.fillPath(clip, QColor(0, 0, 0, std::min(shade, 255)));
    painter.setClipping(false);
}

void clothSim(Ctx &ctx)
{
    QImage &picture = *ctx.img;
    const auto &v = ctx.tool->v;
    const double W = picture.width(), H = picture.height();
    const float shading = percent(v[5]);
    const auto cloth = cachedSim<Cloth>(ctx);
    // Held until return, covering the settings, the advance and the reading of particles.
    const std::lock_guard<QMutex> locked(cloth->mutex);
    if (cloth->frame < 0) {
        cloth->heldAt = std::clamp(int(std::lround(v[0])), 0, 2);
        cloth->wind = percent(v[1]);
        cloth->gusts = percent(v[2]);
        cloth->stiffness = percent(v[3]);
        cloth->gravity = percent(v[4]);
        cloth->height = float(H / std::max(W, 1.0));
    }
    cloth->advanceTo(ctx.t);

    struct Triangle
    {
        QPointF from[3], to[3];
        int shade;
        double top, bottom;
    };
    // Every band paints this list in the same order, so overlapping folds agree across band edges.
    std::vector<Triangle> triangles;
    triangles.reserve(size_t(kLastRow * kLastColumn * 2));
    const auto project = [&](const ClothParticle &q) {
        // Nearer points are drawn larger: a z of 0.4 gives 1.1. At z 0 the sheet fills 82% of the
        // picture with 9% margins; for a width of 1000, x runs from 90 to 910.
        const double depth = q.z * 0.25 + 1;
        return QPointF(q.x * 0.82 * W * depth + 0.09 * W, q.y * 0.82 * W * depth + 0.09 * H);
    };
    const auto add = [&triangles](QPointF a, QPointF b, QPointF c, QPointF pa, QPointF pb, QPointF pc, int shade) {
        // The clip grows each corner by under a pixel; two keeps every touched row.
        const double top = std::min({pa.y(), pb.y(), pc.y()}) - 2, bottom = std::max({pa.y(), pb.y(), pc.y()}) + 2;
        triangles.push_back({{a, b, c}, {pa, pb, pc}, shade, top, bottom});
    };
    const double cw = W / kLastColumn, ch = H / kLastRow;
    for (int r = 1; r <= kLastRow; ++r)
        for (int c = 1; c <= kLastColumn; ++c) {
            const ClothParticle &A = cloth->particles[size_t((r - 1) * Cloth::kColumns + c - 1)];
            const ClothParticle &B = cloth->particles[size_t((r - 1) * Cloth::kColumns + c)];
            const ClothParticle &C = cloth->particles[size_t(r * Cloth::kColumns + c - 1)];
            const ClothParticle &D = cloth->particles[size_t(r * Cloth::kColumns + c)];
            int shade = 0;
            if (shading > 0) {
                const float ux = B.x - A.x, uy = B.y - A.y, uz = B.z - A.z;
                const float wx = C.x - A.x, wy = C.y - A.y, wz = C.z - A.z;
                float nx = uy * wz - uz * wy, ny = uz * wx - ux * wz, nz = ux * wy - uy * wx;
                const float len = std::sqrt(nx * nx + ny * ny + nz * nz) + 0.000001f;
                nx /= len, ny /= len, nz /= len;
                // The absolute value shades both sides of the sheet alike. A flat cell facing the
                // viewer gives (0.9 - 0.86) * 1.6 = 0.064, a shade of 12 at full shading.
                const float light =
                    std::clamp((0.9f - std::fabs(-0.4f * nx - 0.3f * ny + 0.86f * nz)) * 1.6f, 0.f, 1.f);
                shade = int(light * 200 * shading);
            }
            const QPointF tl((c - 1) * cw, (r - 1) * ch), tr(c * cw, (r - 1) * ch), bl((c - 1) * cw, r * ch),
                br(c * cw, r * ch);
            const QPointF pa = project(A), pb = project(B), pc = project(C), pd = project(D);
            add(tl, tr, br, pa, pb, pd, shade);
            add(tl, br, bl, pa, pd, pc, shade);
        }

    // Taken before the fill, which wipes the pixels the triangles are painted from.
    const QImage texture = picture.copy();
    picture.fill(Qt::transparent);
    // Fetched once before the bands start, since bits() may detach the image.
    uchar *bits = picture.bits();
    const qsizetype stride = picture.bytesPerLine();
    const int width = picture.width();
    // Each band paints the triangles that reach it through its own painter on
    // the rows above its end, so device coordinates stay those of the picture.
    inBands(picture.height(), [&](int y0, int y1) {
        QImage rows(bits, width, y1, stride, QImage::Format_ARGB32_Premultiplied);
        QPainter p(&rows);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRect band(0, y0, width, y1 - y0);
        for (const Triangle &t : triangles)
            if (t.bottom >= y0 && t.top <= y1)
                drawTexturedTriangle(p, texture, t.from, t.to, t.shade, band);
    });
}

} // namespace editor::afx
