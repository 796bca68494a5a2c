/*
 * Draws textured triangles into 32-bit images on the CPU, using a depth buffer that holds 1/w, so
 * larger values are nearer and 0 is infinitely far. projectOne clips each triangle and turns it
 * into pixel coordinates, raster splits the picture into bands of rows, and rasterBand fills the
 * pixels. renderSoftware starts a fresh image and depth buffer for the model; drawPicture then
 * lays a picture over them, testing that depth without changing it. Both passes therefore need the
 * same matrix and picture size. personQuad and panelQuad build rectangles in the triangle form
 * that drawPicture takes.
 */
#include "studio/graphics/studio3d/software.h"

#include "common/bands.h"
#include "studio/graphics/studio3d/people.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace Studio3D {

namespace {

constexpr int kBandRows = 24;
constexpr QRgb kBackground = 0xFF04060Au;
// Corners with w at or below this lie at or behind the eye, where dividing by w would give huge or
// mirrored positions.
constexpr float kMinW = 1e-6f;
// Guards the division by the area in rasterBand; triangles seen edge-on fall below it and are
// skipped.
constexpr float kMinArea = 1e-6f;
constexpr float kPictureTolerance = 0.9995f; // a picture lying on a drawn surface still shows
// Just above 1/255, so a pixel with the faintest stored alpha is skipped as well.
constexpr float kMinAlpha = 0.004f;

// std::floor for |x| < 2^31, without the library call the baseline
// instruction set makes of it; larger values only need to stay safe, which the
// sampler's fallback sees to.
inline float floorOf(float x)
{
    // The conversion cuts towards zero, so negative fractions need one step down: -1.25 becomes
    // -1, then -2.
    const float t = float(int(x));
    return t > x ? t - 1.0f : t;
}

// Bilinear reads of one 32-bit picture, wrapping at every edge. The picture's
// lines and size are taken once: the per-pixel work is the four taps only.
class BilinearSampler
{
public:
    BilinearSampler() = default;
    explicit BilinearSampler(const QImage &image)
        : m_bits(image.constBits()), m_bpl(image.bytesPerLine()), m_w(image.width()), m_h(image.height())
    {
    }

    std::array<float, 4> at(float u, float v) const
    {
        if (m_w <= 0 || m_h <= 0)
            return {0.0f, 0.0f, 0.0f, 0.0f};
        if (!(std::abs(u) < 1e9f && std::abs(v) < 1e9f)) // not finite, or far beyond the picture
            return wrapped(u, v);
        // Pixel centres lie at half steps, hence the 0.5. In a picture 4 wide, u = 0.125 gives 0,
        // exactly column 0, while u = 0 gives -0.5, an even mix of columns 3 and 0.
        const float fu = (u - floorOf(u)) * float(m_w) - 0.5f;
        const float fv = (v - floorOf(v)) * float(m_h) - 0.5f;
        // fu and fv lie in [-0.5, size - 0.5]: one step outside wraps to the other edge.
        const int x0 = int(floorOf(fu));
        const int y0 = int(floorOf(fv));
        const int c0 = x0 < 0 ? m_w - 1 : x0;
        const int c1 = x0 + 1 >= m_w ? 0 : x0 + 1;
        const int r0 = y0 < 0 ? m_h - 1 : y0;
        const int r1 = y0 + 1 >= m_h ? 0 : y0 + 1;
        return mix(c0, c1, r0, r1, fu - float(x0), fv - float(y0));
    }

private:
    std::array<float, 4> wrapped(float u, float v) const
    {
        const float fu = (u - std::floor(u)) * float(m_w) - 0.5f;
        const float fv = (v - std::floor(v)) * float(m_h) - 0.5f;
        const int x0 = int(std::floor(fu));
        const int y0 = int(std::floor(fv));
        return mix(((m_w + x0) % m_w + m_w) % m_w, ((m_w + x0 + 1) % m_w + m_w) % m_w,
                   ((m_h + y0) % m_h + m_h) % m_h, ((m_h + y0 + 1) % m_h + m_h) % m_h, fu - float(x0),
                   fv - float(y0));
    }

    // Mixes two columns and two rows by the fractions tx and ty. The four weights add up to 1, so
    // the result stays in 0 to 255, in the order red, green, blue, alpha; premultiplied colours
    // stay premultiplied.
    std::array<float, 4> mix(int c0, int c1, int r0, int r1, float tx, float ty) const
    {
        const auto *line0 = reinterpret_cast<const QRgb *>(m_bits + m_bpl * r0);
        const auto *line1 = reinterpret_cast<const QRgb *>(m_bits + m_bpl * r1);
        const QRgb p[4] = {line0[c0], line0[c1], line1[c0], line1[c1]};
        const float wt[4] = {(1 - ty) * (1 - tx), (1 - ty) * tx, ty * (1 - tx), ty * tx};
        std::array<float, 4> out{0.0f, 0.0f, 0.0f, 0.0f};
        for (int i = 0; i < 4; ++i) {
            out[0] += wt[i] * float(qRed(p[i]));
            out[1] += wt[i] * float(qGreen(p[i]));
            out[2] += wt[i] * float(qBlue(p[i]));
            out[3] += wt[i] * float(qAlpha(p[i]));
        }
        return out;
    }

    // Borrowed from the image given to the constructor, which must outlive the sampler and have 32
    // bits per pixel.
    const uchar *m_bits = nullptr;
    qsizetype m_bpl = 0;
    int m_w = 0;
    int m_h = 0;
};

// A corner before the division by w, the stage at which positions and texture coordinates can
// still be mixed linearly along an edge.
struct ClipVertex
{
    float x, y, z, w, u, v;
};

// The matrix is stored column by column, with the translation in m[12] to m[14]; the point's own w
// is taken as 1.
ClipVertex transform(const float *m, const QVector3D &p, const QVector2D &uv)
{
    const float x = p.x(), y = p.y(), z = p.z();
    return {m[0] * x + m[4] * y + m[8] * z + m[12], m[1] * x + m[5] * y + m[9] * z + m[13],
            m[2] * x + m[6] * y + m[10] * z + m[14], m[3] * x + m[7] * y + m[11] * z + m[15],
            uv.x(), uv.y()};
}

ClipVertex lerp(const ClipVertex &a, const ClipVertex &b, float t)
{
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
            a.w + (b.w - a.w) * t, a.u + (b.u - a.u) * t, a.v + (b.v - a.v) * t};
}

// Clips one triangle at the near plane, z = -w, and appends zero, one or two projected triangles.
// Without the clip, a triangle reaching behind the eye would be projected with some corners thrown
// to the wrong side.
void projectOne(const Triangle &t, const float *m, int width, int height, qint32 look, std::vector<Projected> &out)
{
    const ClipVertex c[3] = {transform(m, t.position[0], t.uv[0]), transform(m, t.position[1], t.uv[1]),
                             transform(m, t.position[2], t.uv[2])};
    // Cutting a triangle with one plane leaves at most four corners, which happens when just one
    // corner is behind it.
    ClipVertex poly[4];
    int count = 0;
    for (int i = 0; i < 3; ++i) {
        const ClipVertex &a = c[i];
        const ClipVertex &b = c[(i + 1) % 3];
        const float d0 = a.z + a.w;
        const float d1 = b.z + b.w;
        if (d0 >= 0.0f && count < 4)
            poly[count++] = a;
        // The edge crosses the plane, so the signs differ and the divisor cannot be zero. With d0
        // = 3 and d1 = -1 the new corner lies at t = 0.75 from a.
        if ((d0 >= 0.0f) != (d1 >= 0.0f) && count < 4)
            poly[count++] = lerp(a, b, d0 / (d0 - d1));
    }
    // Splits the clipped shape into a fan around its first corner; with fewer than three corners
    // nothing is added.
    for (int k = 2; k < count; ++k) {
        const ClipVertex *corner[3] = {&poly[0], &poly[k - 1], &poly[k]};
        // Passing the near plane does not by itself make w positive, so this is checked before
        // dividing.
        if (corner[0]->w <= kMinW || corner[1]->w <= kMinW || corner[2]->w <= kMinW)
            continue;
        Projected p;
        p.material = t.material;
        p.shade = t.shade;
        p.look = look;
        for (int i = 0; i < 3; ++i) {
            const float iw = 1.0f / corner[i]->w;
            p.invW[i] = iw;
            // Maps -1 to 1 onto the picture's width: at 640 wide, x/w = 0.5 gives 480. The y line
            // below is turned over because rows count downwards.
            p.x[i] = (corner[i]->x * iw * 0.5f + 0.5f) * float(width);
            p.y[i] = (0.5f - corner[i]->y * iw * 0.5f) * float(height);
            // u itself does not change linearly across the screen, but u/w and 1/w do; rasterBand
            // interpolates both and divides.
            p.uOverW[i] = corner[i]->u * iw;
            p.vOverW[i] = corner[i]->v * iw;
        }
        const float minY = std::min({p.y[0], p.y[1], p.y[2]});
        const float maxY = std::max({p.y[0], p.y[1], p.y[2]});
        const float minX = std::min({p.x[0], p.x[1], p.x[2]});
        const float maxX = std::max({p.x[0], p.x[1], p.x[2]});
        if (maxY < 0.0f || minY >= float(height) || maxX < 0.0f || minX >= float(width))
            continue;
        // Both rows are inclusive and inside the picture; rasterBand uses them to pass over
        // triangles that miss its band.
        p.firstRow = std::max(0, int(std::floor(minY)));
        p.lastRow = std::min(int(std::ceil(maxY)), height - 1);
        out.push_back(p);
    }
}

// Null for an index out of range or an empty image; the caller then uses white in its place.
const QImage *textureAt(const Model &model, qint32 index)
{
    if (index < 0 || index >= model.textures.size() || model.textures.at(index).isNull())
        return nullptr;
    return &model.textures.at(index);
}

// Clamping comes first, since a negative float converted to unsigned is undefined and values above
// 255 would spill into the next channel.
quint32 channel(float value)
{
    return quint32(std::clamp(value, 0.0f, 255.0f));
}

QRgb opaque(float r, float g, float b)
{
    return 0xFF000000u | (channel(r) << 16) | (channel(g) << 8) | channel(b);
}

// Narrows [first, last] to the columns of the row the triangle can cover, a
// column wider each side than the exact weights: a triangle near the eye can
// span the whole picture's box while touching few of its pixels. The per-pixel
// test below still decides every pixel.
bool rowSpan(const Projected &t, float k, float py, int &first, int &last)
{
    // Along a row each corner's weight is a straight line, a * px + c. Doubles keep the bounds
    // more exact than the float test they must enclose.
    const double a0 = double(k) * (double(t.y[1]) - t.y[2]);
    const double c0 = double(k) * (double(t.x[1]) * (double(t.y[2]) - py) - double(t.x[2]) * (double(t.y[1]) - py));
    const double a1 = double(k) * (double(t.y[2]) - t.y[0]);
    const double c1 = double(k) * ((double(t.y[0]) - py) * t.x[2] - double(t.x[0]) * (double(t.y[2]) - py));
    // The three weights add up to 1, so the third line follows from the other two.
    const double a[3] = {a0, a1, -a0 - a1};
    const double c[3] = {c0, c1, 1.0 - c0 - c1};
    double lo = first;
    double hi = last;
    for (int i = 0; i < 3; ++i) {
        // weight = a * (col + 0.5) + c must not be negative
        // The margin grows where the weight changes slowly along the row, so
        // the float rounding of the pixel test never falls outside the span.
        const double margin = 1.0 + 1e-4 / std::max(std::abs(a[i]), 1e-12);
        // A rising weight limits the left end, a falling one the right end, and a nearly level one
        // neither. With a = 0.5 and c = -5 the weight reaches zero at column 9.5; the margin of
        // about 1 lowers that to 8.4998, so the span starts at column 8.
        if (a[i] > 1e-12)
            lo = std::max(lo, -c[i] / a[i] - 0.5 - margin);
        else if (a[i] < -1e-12)
            hi = std::min(hi, -c[i] / a[i] - 0.5 + margin);
    }
    if (!(lo <= hi))
        return false;
    // lo and hi began at first and last and only moved inwards, so both fit an int here.
    first = std::max(first, int(std::floor(lo)));
    last = std::min(last, int(std::ceil(hi)));
    return first <= last;
}

// Fills rows s up to but not including e, for every triangle in list order. A band touches the
// pixels and depths of its own rows only, so bands can run side by side without a lock.
void rasterBand(const std::vector<Projected> &list, const Model *model, const QImage *picture, bool blend,
                uchar *bits, qsizetype bytesPerLine, int width, float *depth, bool writeDepth,
                const std::vector<ColorMatrix> *tints, int s, int e)
{
    for (const Projected &t : list) {
        if (t.lastRow < s || t.firstRow >= e)
            continue;
        // Twice the area, with a sign that depends on the winding. Multiplying by k = 1/area
        // cancels that sign, so inside weights are positive for both windings and triangles show
        // from either side.
        const float area = (t.y[2] - t.y[0]) * (t.x[1] - t.x[0]) - (t.y[1] - t.y[0]) * (t.x[2] - t.x[0]);
        if (std::abs(area) < kMinArea)
            continue;
        const float k = 1.0f / area;
        const int col0 = std::max(0, int(std::floor(std::min({t.x[0], t.x[1], t.x[2]}))));
        const int col1 = std::min(int(std::ceil(std::max({t.x[0], t.x[1], t.x[2]}))), width - 1);
        const int row0 = std::max(s, t.firstRow);
        const int row1 = std::min(t.lastRow, e - 1);

        const Material *material = nullptr;
        const QImage *base = nullptr;
        const QImage *emissive = nullptr;
        // With a picture, the model's materials are not looked up at all.
        if (!picture && model) {
            if (t.material >= 0 && t.material < model->materials.size()) {
                material = &model->materials.at(t.material);
                base = textureAt(*model, material->baseColorTexture);
                emissive = textureAt(*model, material->emissiveTexture);
            }
        }
        const BilinearSampler pictureSampler = picture ? BilinearSampler(*picture) : BilinearSampler();
        const BilinearSampler baseSampler = base ? BilinearSampler(*base) : BilinearSampler();
        const BilinearSampler emissiveSampler = emissive ? BilinearSampler(*emissive) : BilinearSampler();
        // A look of -1 means no tint; any other index must fall inside the tint list to count.
        const ColorMatrix *tint = tints && t.look >= 0 && std::size_t(t.look) < tints->size() ? &tints->at(t.look)
                                                                                              : nullptr;

        for (int row = row0; row <= row1; ++row) {
            auto *line = reinterpret_cast<QRgb *>(bits + bytesPerLine * row);
            float *depthRow = depth + std::size_t(row) * width;
            const float py = float(row) + 0.5f;
            int first = col0;
            int last = col1;
            if (!rowSpan(t, k, py, first, last))
                continue;
            for (int col = first; col <= last; ++col) {
                const float px = float(col) + 0.5f;
                const float b0 = ((t.x[1] - px) * (t.y[2] - py) - (t.y[1] - py) * (t.x[2] - px)) * k;
                if (b0 < 0.0f)
                    continue;
                const float b1 = ((t.y[0] - py) * (t.x[2] - px) - (t.x[0] - px) * (t.y[2] - py)) * k;
                if (b1 < 0.0f)
                    continue;
                const float b2 = 1.0f - b0 - b1;
                if (b2 < 0.0f)
                    continue;
                // The interpolated 1/w serves both as the depth and as the divisor that recovers u
                // and v.
                const float h = b0 * t.invW[0] + b1 * t.invW[1] + b2 * t.invW[2];
                const float d = depthRow[col];
                // Model passes need a strictly nearer value, so on a tie the triangle drawn first
                // stays. Pictures may lie slightly behind: over a stored 0.5, anything from
                // 0.49975 up still shows.
                if (writeDepth ? !(h > d) : !(h >= d * kPictureTolerance))
                    continue;
                // Undoes the division by w. Halfway between a corner with w = 1, u = 0 and one
                // with w = 3, u = 1, this gives (1/6) / (2/3) = 0.25, not 0.5.
                const float u = (b0 * t.uOverW[0] + b1 * t.uOverW[1] + b2 * t.uOverW[2]) / h;
                const float v = (b0 * t.vOverW[0] + b1 * t.vOverW[1] + b2 * t.vOverW[2]) / h;
                float r, g, b;
                if (picture) {
                    // The sampler repeats pictures without end, so the clamp confines u and v to a
                    // single copy.
                    const auto c = pictureSampler.at(std::clamp(u, 0.0f, 0.9999f), std::clamp(v, 0.0f, 0.9999f));
                    if (blend) {
                        const float a = c[3] / 255.0f;
                        if (a <= kMinAlpha)
                            continue;
                        const QRgb old = line[col];
                        // The picture's colours already carry their alpha and are added unscaled:
                        // over 200, a colour of 60 with alpha 0.5 gives 100 + 60 = 160.
                        r = float(qRed(old)) * (1.0f - a) + c[0];
                        g = float(qGreen(old)) * (1.0f - a) + c[1];
                        b = float(qBlue(old)) * (1.0f - a) + c[2];
                    } else {
                        r = c[0];
                        g = c[1];
                        b = c[2];
                    }
                } else {
                    // White stands in for a missing texture and leaves the material's own factors
                    // as they are.
                    std::array<float, 4> bs{255.0f, 255.0f, 255.0f, 255.0f};
                    std::array<float, 4> es{255.0f, 255.0f, 255.0f, 255.0f};
                    if (base)
                        bs = baseSampler.at(u, v);
                    if (emissive)
                        es = emissiveSampler.at(u, v);
                    const float br = material ? material->baseColor[0] : 1.0f;
                    const float bg = material ? material->baseColor[1] : 1.0f;
                    const float bb = material ? material->baseColor[2] : 1.0f;
                    const float er = material ? material->emissive[0] : 0.0f;
                    const float eg = material ? material->emissive[1] : 0.0f;
                    const float eb = material ? material->emissive[2] : 0.0f;
                    // Only the base colour is shaded; the emissive part keeps its full strength on
                    // dark sides.
                    r = br * bs[0] * t.shade + er * es[0];
                    g = bg * bs[1] * t.shade + eg * es[1];
                    b = bb * bs[2] * t.shade + eb * es[2];
                    // The tint works on the lit colour and may push channels outside 0 to 255;
                    // opaque clamps them afterwards.
                    if (tint) {
                        const ColorMatrix &m = *tint;
                        const float r2 = m[0] * r + m[1] * g + m[2] * b;
                        const float g2 = m[3] * r + m[4] * g + m[5] * b;
                        const float b2c = m[6] * r + m[7] * g + m[8] * b;
                        r = r2;
                        g = g2;
                        b = b2c;
                    }
                }
                line[col] = opaque(r, g, b);
                if (writeDepth)
                    depthRow[col] = h;
            }
        }
    }
}

// An exact comparison is enough because lookColorMatrix writes the exact identity for a neutral
// look.
bool isIdentity(const ColorMatrix &m)
{
    return m == ColorMatrix{1, 0, 0, 0, 1, 0, 0, 0, 1};
}

} // namespace

// Builds one row-by-row matrix that turns the hue by degrees, then scales saturation, then
// brightness. Each row of the hue and saturation matrices adds up to 1, so greys stay grey. With
// saturation 0, hue 0 and brightness 1, pure red 255 becomes about 54 in all three channels.
ColorMatrix lookColorMatrix(const PartLook &look)
{
    const double a = look.hue * M_PI / 180.0;
    const double c = std::cos(a);
    const double sn = std::sin(a);
    const double hue[9] = {0.213 + c * 0.787 - sn * 0.213, 0.715 - c * 0.715 - sn * 0.715, 0.072 - c * 0.072 + sn * 0.928,
                           0.213 - c * 0.213 + sn * 0.143, 0.715 + c * 0.285 + sn * 0.140, 0.072 - c * 0.072 - sn * 0.283,
                           0.213 - c * 0.213 - sn * 0.787, 0.715 - c * 0.715 + sn * 0.715, 0.072 + c * 0.928 + sn * 0.072};
    const double s = look.sat;
    const double sat[9] = {0.213 + 0.787 * s, 0.715 - 0.715 * s, 0.072 - 0.072 * s,
                           0.213 - 0.213 * s, 0.715 + 0.285 * s, 0.072 - 0.072 * s,
                           0.213 - 0.213 * s, 0.715 - 0.715 * s, 0.072 + 0.928 * s};
    ColorMatrix m{};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            double sum = 0.0;
            for (int k = 0; k < 3; ++k)
                sum += sat[i * 3 + k] * hue[k * 3 + j];
            m[std::size_t(i * 3 + j)] = float(look.bright * sum);
        }
    }
    // Sums of rounded products might miss the identity by a hair, and renderSoftware would then
    // tint every pixel of the part for nothing.
    if (look.bright == 1.0 && look.hue == 0.0 && look.sat == 1.0)
        m = ColorMatrix{1, 0, 0, 0, 1, 0, 0, 0, 1};
    return m;
}

SoftwareLooks softwareLooks(const Model &model, const Setup &setup)
{
    return SoftwareLooks{partLooks(setup, model), deskDrawn(model, setup)};
}

// Replaces whatever out held; the look of -1 leaves these triangles untinted.
void projectTriangles(const std::vector<Triangle> &triangles, const float *viewProjection, QSize size,
                      std::vector<Projected> &out)
{
    out.clear();
    for (const Triangle &t : triangles)
        projectOne(t, viewProjection, size.width(), size.height(), -1, out);
}

// The depth buffer must hold width times height floats, row after row, as this is not checked
// here.
void raster(const std::vector<Projected> &triangles, const Model *model, const QImage *picture, bool blend,
            QImage &target, float *depth, bool writeDepth, const std::vector<ColorMatrix> *tints)
{
    const int height = target.height();
    if (height <= 0 || target.width() <= 0)
        return;
    // Detach here, once: the target is often a copy sharing its pixels with a
    // kept picture, and bands reaching for scan lines would each detach it.
    uchar *bits = target.bits();
    const qsizetype bytesPerLine = target.bytesPerLine();
    const int width = target.width();
    // Rounds up so that a short last band counts: 50 rows make 3 bands.
    const int count = (height + kBandRows - 1) / kBandRows;
    bands::run(height, count, [&](int first, int end) {
        rasterBand(triangles, model, picture, blend, bits, bytesPerLine, width, depth, writeDepth, tints, first, end);
    });
}

void renderSoftware(const Model &model, const float *viewProjection, QSize size, const QStringList &pictureScreens,
                    QImage &out, std::vector<float> &depth, const SoftwareLooks *looks)
{
    out = QImage(size, QImage::Format_RGB32);
    out.fill(kBackground);
    // Zero stands for infinitely far, so the first surface drawn at a pixel always wins. Negative
    // sizes count as zero here.
    depth.assign(std::size_t(std::max(size.width(), 0)) * std::size_t(std::max(size.height(), 0)), 0.0f);
    if (out.isNull())
        return;

    // Per part index: hidden, or which colour matrix.
    std::vector<qint32> partLook(std::size_t(model.partNames.size()), -1);
    // partLook holds indexes into this list; neutral looks get no entry and keep -1, which spares
    // their pixels the matrix.
    std::vector<ColorMatrix> tints;
    // Must differ from -1, which means drawn without a tint.
    constexpr qint32 kHidden = -2;
    if (looks) {
        for (qsizetype i = 0; i < model.partNames.size(); ++i) {
            const auto it = looks->parts.constFind(model.partNames.at(i));
            if (it == looks->parts.constEnd())
                continue;
            if (!it->shown) {
                partLook[std::size_t(i)] = kHidden;
                continue;
            }
            const ColorMatrix m = lookColorMatrix(*it);
            if (!isIdentity(m)) {
                partLook[std::size_t(i)] = qint32(tints.size());
                tints.push_back(m);
            }
        }
    } else {
        // Without looks, only the first court is drawn; parts named by the later entries are
        // hidden.
        for (qsizetype c = 1; c < model.courts.size(); ++c) {
            const qsizetype i = model.partNames.indexOf(model.courts.at(c));
            if (i >= 0)
                partLook[std::size_t(i)] = kHidden;
        }
    }
    const bool deskShown = looks ? looks->desk : true;

    std::vector<Projected> projected;
    projected.reserve(model.triangles.size());
    // Hidden parts are dropped before projection. A triangle whose part index is out of range is
    // drawn untinted.
    auto add = [&](const Triangle &t) {
        qint32 look = -1;
        if (t.part >= 0 && std::size_t(t.part) < partLook.size())
            look = partLook[std::size_t(t.part)];
        if (look == kHidden || (!deskShown && t.desk))
            return;
        projectOne(t, viewProjection, size.width(), size.height(), look, projected);
    };
    for (const Triangle &t : model.triangles)
        add(t);
    // In name order, so depth ties between screens settle the same way every time.
    for (const QString &name : model.screenNames()) {
        // Screens listed in pictureScreens leave neither colour nor depth here, so the model does
        // not cover a picture drawn there later.
        if (pictureScreens.contains(name) || (!deskShown && model.deskScreens.contains(name)))
            continue;
        for (const Triangle &t : model.screens.value(name))
            add(t);
    }
    raster(projected, &model, nullptr, false, out, depth.data(), true, &tints);
}

void drawPicture(const std::vector<Triangle> &triangles, const QImage &picture, const float *viewProjection,
                 QImage &target, std::vector<float> &depth, bool blend)
{
    if (picture.isNull() || triangles.empty() || target.isNull())
        return;
    // raster indexes the depth by the target's size, so a smaller buffer would be read past its
    // end.
    if (depth.size() < std::size_t(target.width()) * std::size_t(target.height()))
        return;
    const std::vector<Triangle> *list = &triangles;
    std::vector<Triangle> flipped;
    // An unblended picture seen from behind would appear mirrored. The first triangle decides for
    // the whole list: if its winding on the screen is opposite to its winding in the texture,
    // every u becomes 1 - u, for example 0.2 becomes 0.8.
    if (!blend) {
        const Triangle &t = triangles.front();
        double X[3], Y[3];
        bool ok = true;
        for (int i = 0; i < 3; ++i) {
            const ClipVertex c = transform(viewProjection, t.position[i], t.uv[i]);
            // A corner at or behind the eye has no usable screen position, so the winding is
            // unknown and the picture is left unflipped.
            if (c.w <= kMinW) {
                ok = false;
                break;
            }
            X[i] = double(c.x) / c.w;
            // Negated so that y grows downwards like v; otherwise the signs of the two areas could
            // not be compared.
            Y[i] = -double(c.y) / c.w;
        }
        if (ok) {
            const double uvArea = (double(t.uv[1].x()) - t.uv[0].x()) * (double(t.uv[2].y()) - t.uv[0].y())
                                  - (double(t.uv[2].x()) - t.uv[0].x()) * (double(t.uv[1].y()) - t.uv[0].y());
            const double screenArea = (X[1] - X[0]) * (Y[2] - Y[0]) - (X[2] - X[0]) * (Y[1] - Y[0]);
            if (uvArea * screenArea < 0.0) {
                flipped = triangles;
                for (Triangle &f : flipped) {
                    for (QVector2D &uv : f.uv)
                        uv.setX(1.0f - uv.x());
                }
                list = &flipped;
            }
        }
    }
    QImage converted;
    const QImage *source = &picture;
    // The sampler reads 32-bit pixels and the blending expects premultiplied colour, so other
    // formats are converted to one that has both.
    if (picture.format() != QImage::Format_ARGB32_Premultiplied && picture.format() != QImage::Format_RGB32) {
        converted = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        source = &converted;
    }
    std::vector<Projected> projected;
    projectTriangles(*list, viewProjection, target.size(), projected);
    // Depth is tested but not written, so this picture does not hide one drawn after it.
    raster(projected, nullptr, source, blend, target, depth.data(), false);
}

// Builds an upright rectangle turned towards the eye, as wide as the picture's proportions ask:
// 300 x 600 pixels at height 1.8 gives 0.9. The anchors are fractions of the picture, from its
// left and top, that land on the position raised by lift; 0.5 and 1 put the middle of the bottom
// edge there.
std::vector<Triangle> personQuad(const QVector3D &position, QSize pictureSize, double height, double lift,
                                 const View &view, float anchorX, float anchorY, double turn)
{
    const float h = float(height);
    const float width = float(pictureSize.width()) * h / float(std::max(pictureSize.height(), 1));
    // The height difference is left out so that the rectangle turns about the vertical only and
    // never leans.
    QVector3D f(view.eye.x() - position.x(), 0.0f, view.eye.z() - position.z());
    // With the eye straight above or below there is no direction to face, so +z is used.
    if (f.x() * f.x() + f.z() * f.z() < 1e-6f)
        f = QVector3D(0.0f, 0.0f, 1.0f);
    auto unit = [](const QVector3D &v) {
        const float len = v.length();
        if (len <= 1e-5f)
            return QVector3D();
        return std::abs(len - 1.0f) <= 1e-5f ? v : v / len;
    };
    f = unit(f);
    // A finite turn fixes the facing until the eye is more than 80 degrees off it; beyond that the
    // rectangle follows, staying 80 degrees from the eye. With turn 0, an eye at 30 degrees leaves
    // it at 0, and an eye at 120 brings it to 40. A turn that is not finite makes it face the eye.
    if (std::isfinite(turn)) {
        double alpha = std::atan2(double(f.x()), double(f.z())) * 180.0 / M_PI;
        // The remainder brings the difference into -180 to 180, so angles on both sides of the
        // half turn compare properly.
        const double m = std::remainder(alpha - turn, 360.0);
        alpha -= std::clamp(m, -80.0, 80.0);
        const double r = alpha * M_PI / 180.0;
        f = unit(QVector3D(float(std::sin(r)), 0.0f, float(std::cos(r))));
    }
    const QVector3D right = unit(QVector3D(f.z(), 0.0f, -f.x()));
    const QVector3D bl = position + QVector3D(0.0f, float(lift), 0.0f) - right * (width * anchorX)
                         - QVector3D(0.0f, (1.0f - anchorY) * h, 0.0f);
    const QVector3D br = bl + right * width;
    const QVector3D tl = bl + QVector3D(0.0f, h, 0.0f);
    const QVector3D tr = br + QVector3D(0.0f, h, 0.0f);
    Triangle a;
    a.position = {tl, tr, br};
    a.uv = {QVector2D(0, 0), QVector2D(1, 0), QVector2D(1, 1)};
    a.normal = {QVector3D(), QVector3D(), QVector3D()};
    Triangle b = a;
    b.position = {tl, br, bl};
    b.uv = {QVector2D(0, 0), QVector2D(1, 1), QVector2D(0, 1)};
    return {a, b};
}

// Stands the panel upright with panel.at in the middle of its bottom edge; a turn of 0 faces +z.
// The aspect is width over height, so width 3.2 with aspect 1.6 gives height 2. Both have a floor
// of 0.1, which keeps the division away from zero.
std::vector<Triangle> panelQuad(const Panel &panel, double aspect)
{
    const float width = float(std::max(panel.width, 0.1));
    const float height = width / float(std::max(aspect, 0.1));
    const float theta = float(panel.turn) * float(M_PI) / 180.0f;
    const QVector3D n(std::sin(theta), 0.0f, std::cos(theta));
    const QVector3D right = QVector3D(std::cos(theta), 0.0f, -std::sin(theta)).normalized();
    const QVector3D bl = panel.at - right * (width / 2.0f);
    const QVector3D br = bl + right * width;
    const QVector3D tl = bl + QVector3D(0.0f, height, 0.0f);
    const QVector3D tr = br + QVector3D(0.0f, height, 0.0f);
    Triangle a;
    a.position = {tl, tr, br};
    a.uv = {QVector2D(0, 0), QVector2D(1, 0), QVector2D(1, 1)};
    a.normal = {n, n, n};
    Triangle b = a;
    b.position = {tl, br, bl};
    b.uv = {QVector2D(0, 0), QVector2D(1, 1), QVector2D(0, 1)};
    return {a, b};
}

// The image must have 32 bits per pixel; an empty one gives four zeros.
std::array<float, 4> sampleBilinear(const QImage &image, float u, float v)
{
    return BilinearSampler(image).at(u, v);
}

} // namespace Studio3D
