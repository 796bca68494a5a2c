#include "editor/effects/vfx/mattes.h"
#include "editor/effects/vfx/vfxtools.h"

#include "common/bands.h"
#include "editor/effects/afx.h"
#include "editor/effects/colourops.h"
#include "editor/effects/lanetypes.h"
#include "editor/effects/vfx/bandpainter.h"
#include "editor/graphics/motion/motiongraphics.h"
#include "editor/model/project.h"

#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <immintrin.h>
#include <vector>

namespace editor::afx {

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kBackWall = 2.f;
constexpr float kNoHit = 1e9f;

int rounded(double v)
{
    return int(std::lround(v));
}

// The motion-graphic category of turning 3D objects, and how many looks "Object" offers.
constexpr int kObjectCategory = 13;
constexpr int kObjectLooks = 20;
// Long enough that the painter's fade at a clip's end never shows.
constexpr int64_t kObjectFrames = 1080000;
constexpr int kObjectFps = 30;
constexpr double kObjectLead = 1.6;
constexpr double kObjectRefSize = 40;

enum class Shape { Room, FlatWall, GroundAndWall, Cylinder };

#define WRAP_WIDE __attribute__((target("avx2")))

// The light wrap's vectors pass only between functions inlined into its row
// loops.
#pragma GCC diagnostic ignored "-Wpsabi"

typedef float WrapF4 __attribute__((vector_size(16)));
typedef int32_t WrapI4 __attribute__((vector_size(16)));
typedef float WrapF8 __attribute__((vector_size(32)));
typedef int32_t WrapI8 __attribute__((vector_size(32)));

using vfx::fast::greaterOf;
using vfx::fast::unitOf;

// One channel of the light wrap on opaque pixels: the four-lane steps of one
// pixel, a channel to a register.
template <typename F, typename I>
[[gnu::always_inline]] inline I wrapChannel(F c, float air, F q)
{
    c = c + (greaterOf(c, F{} + air) - c) * q;
    c = unitOf(c);
    return __builtin_convertvector(255.f * c + 0.5f, I);
}

// The light wrap on a vector of opaque pixels of a row from x on.
template <typename F, typename I>
[[gnu::always_inline]] inline void wrapOpaque(uint32_t *row, const float *a0, const float *b0, int x,
                                              const float air[3], float w)
{
    I p;
    F A, B;
    std::memcpy(&p, row + x, sizeof p);
    std::memcpy(&A, a0 + x, sizeof A);
    std::memcpy(&B, b0 + x, sizeof B);
    const F edge = unitOf((A - 0.6f * B) * 2.2f);
    const F q = edge * unitOf(1.4f - B) * w;
    const auto level = [&](int shift) { return __builtin_convertvector((p >> shift) & 255, F) * 0.003921569f; };
    const I r = wrapChannel<F, I>(level(16), air[0], q);
    const I g = wrapChannel<F, I>(level(8), air[1], q);
    const I b = wrapChannel<F, I>(level(0), air[2], q);
    const I out = int32_t(0xff000000u) | r << 16 | g << 8 | b;
    std::memcpy(row + x, &out, sizeof out);
}

WRAP_WIDE void wrapOpaque8(uint32_t *row, const float *a0, const float *b0, int x, const float air[3], float w)
{
    wrapOpaque<WrapF8, WrapI8>(row, a0, b0, x, air, w);
}

void wrapOpaque4(uint32_t *row, const float *a0, const float *b0, int x, const float air[3], float w)
{
    wrapOpaque<WrapF4, WrapI4>(row, a0, b0, x, air, w);
}

} // namespace

void rotoscoping(Ctx &ctx)
{
    QImage &picture = *ctx.img;
    const auto &v = ctx.tool->v;
    const int w = picture.width(), h = picture.height();
    Matte matte = alphaOf(picture);
    const int choke = rounded(v[1] * ctx.scale);
    if (choke > 0)
        spread(matte, w, h, choke, false);
    else if (choke < 0)
        spread(matte, w, h, -choke, true);
    blurMatte(matte, w, h, rounded(v[0] * ctx.scale));
    if (rounded(v[2]) == 1)
        for (float &m : matte)
            m = 1.f - m;
    if (rounded(v[3]) == 1)
        showMatte(picture, matte);
    else
        setAlpha(picture, matte);
}

void composite3d(Ctx &ctx)
{
    QImage &picture = *ctx.img;
    const auto &v = ctx.tool->v;
    const int W = picture.width(), H = picture.height();
    const float e = float(v[0]) / 100.f, f = float(v[2]) / 100.f, g = float(v[3]) / 100.f, w = float(v[5]) / 100.f;
    static const QRgb airs[] = {qRgb(150, 185, 225), qRgb(240, 170, 120), qRgb(170, 170, 175), qRgb(40, 60, 110)};
    const QRgb airWord = airs[std::clamp(rounded(v[1]), 0, 3)];
    const float air[3] = {float(qRed(airWord)) / 255.f, float(qGreen(airWord)) / 255.f, float(qBlue(airWord)) / 255.f};

    // A shot with no see-through pixel stays opaque through the haze, the
    // blur and the wrap: its matte and the matte's blur are 1 everywhere, and
    // a shadow drawn behind it never shows, so the copy of it they read is
    // not made.
    const bool opaque = allOpaque(picture);
    const QImage src = opaque ? QImage() : copiedInBands(picture);
    // The ground shadow reads only the untouched copy, so it is made beside
    // the haze, blur and wrap rather than after them: its transformed draw is
    // one painter on one thread.
    const bool shadowed = g > 0 && !opaque;
    QImage shadow;
    const auto makeShadow = [&] {
        const QRectF box = opaqueBounds(src);
        const double cx = box.center().x(), bottom = box.top() + box.height();
        // Drawn whole and filled, pixel by pixel: band by band.
        QImage silhouette = bands::clearedPicture(src.size());
        paintInBands(silhouette, [&](QPainter &p) {
            p.drawImage(0, 0, src);
            p.setCompositionMode(QPainter::CompositionMode_SourceIn);
            p.fillRect(silhouette.rect(), QColor(0, 0, 0, int(g * 200)));
        });
        silhouette = blurredAroundCover(silhouette, std::max(2, int(ctx.scale * 6)));
        shadow = bands::clearedPicture(src.size());
        {
            QPainter p(&shadow);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            QTransform m;
            m.translate(cx, bottom);
            m.shear(std::tan(v[4] * double(kPi) / 180), 0);
            m.scale(1, -0.32);
            m.translate(-cx, -bottom);
            p.setTransform(m);
            p.drawImage(0, 0, silhouette);
        }
    };
    const auto treat = [&] {
        QImage &work = picture;
        if (e > 0)
            eachLevel(work, [&](int channel, float c) { return c + (air[channel] - c) * (e * 0.55f); });
        if (f > 0 && e > 0) {
            // The haze leaves clear pixels clear, so a cut-out blurs round its figure alone.
            const int radius = std::max(1, int(f * e * 10 * float(ctx.scale)));
            work = opaque ? blurred(work, radius) : blurredAroundCover(work, radius);
        }
        if (w > 0) {
            Matte A, B;
            if (opaque) {
                A.assign(size_t(W), 1.f);
            } else {
                A = alphaOf(src);
                B = A;
                blurMatte(B, W, H, std::max(2, int(ctx.scale * 12)));
            }
            // Row y of a matte: the one row of ones serves every row of an opaque shot.
            const size_t matteRow = opaque ? 0 : size_t(W);
            const float *blurredAlpha = opaque ? A.data() : B.data();
            // As eachPixel, the three channels side by side in the lanes of one
            // register, each taking the same float steps as alone.
            const __m128 airLanes = _mm_set_ps(0.f, air[0], air[1], air[2]);
            uchar *bits = work.bits();
            const qsizetype stride = work.bytesPerLine();
            const bool wide = vfx::fast::detail::wideRows();
            inBands(H, [&](int y0, int y1) {
                const __m128i zero = _mm_setzero_si128();
                for (int y = y0; y < y1; ++y) {
                    auto *row = reinterpret_cast<uint32_t *>(bits + stride * y);
                    const float *a0 = A.data() + size_t(y) * matteRow, *b0 = blurredAlpha + size_t(y) * matteRow;
                    const auto one = [&](int x) {
                        const uint32_t p = row[x], a = p >> 24;
                        if (a == 0)
                            return;
                        const float inv = a < 255 ? 1.f / float(a) : 0.003921569f;
                        const float q = clamp01((a0[x] - 0.6f * b0[x]) * 2.2f) * clamp01(1.4f - b0[x]) * w;
                        const __m128i bytes =
                            _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(int(p)), zero), zero);
                        __m128 c = _mm_mul_ps(_mm_cvtepi32_ps(bytes), _mm_set1_ps(inv));
                        // max(air, c) as std::max gives it, then clamp01 as packStraight does.
                        c = _mm_add_ps(c, _mm_mul_ps(_mm_sub_ps(_mm_max_ps(c, airLanes), c), _mm_set1_ps(q)));
                        c = _mm_min_ps(_mm_max_ps(c, _mm_setzero_ps()), _mm_set1_ps(1.f));
                        c = _mm_add_ps(_mm_mul_ps(_mm_set1_ps(float(a)), c), _mm_set1_ps(0.5f));
                        __m128i v = _mm_packs_epi32(_mm_cvttps_epi32(c), zero);
                        v = _mm_min_epi16(v, _mm_set1_epi16(short(a)));
                        row[x] = (a << 24) | (uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(v, zero))) & 0xffffffu);
                    };
                    int x = 0;
                    const int n = wide ? 8 : 4;
                    for (; x + n <= W; x += n) {
                        bool opaque = true;
                        for (int j = x; j < x + n; ++j)
                            opaque &= (row[j] >> 24) == 255;
                        if (opaque) {
                            (wide ? wrapOpaque8 : wrapOpaque4)(row, a0, b0, x, air, w);
                            continue;
                        }
                        for (int j = x; j < x + n; ++j)
                            one(j);
                    }
                    for (; x < W; ++x)
                        one(x);
                }
            });
        }
    };
    if (shadowed) {
        // The bands of each side's own steps are counted as the caller's are.
        const int count = bandCount();
        bands::run(2, 2, [&](int first, int) {
            const ScopedBandCount same(count);
            if (first == 0)
                makeShadow();
            else
                treat();
        });
        paintInBands(picture, [&](QPainter &p) {
            p.setCompositionMode(QPainter::CompositionMode_DestinationOver);
            p.drawImage(0, 0, shadow);
        });
    } else {
        treat();
    }
}

void cameraProjection(Ctx &ctx)
{
    QImage &picture = *ctx.img;
    const auto &v = ctx.tool->v;
    const QImage src = copiedInBands(picture);
    const PictureTaps srcTaps(src);
    const float W = float(picture.width()), H = float(picture.height());
    const float fl = (W * 0.5f) / std::tan((float(v[5]) * kPi / 180.f) * 0.5f);
    const float a = (W / fl) * 0.55f, b = (H / fl) * 0.55f;
    const float p = float(ctx.t) / 5.f;
    const float camX = (float(v[2]) / 100.f) * p * a;
    const float camY = (float(v[3]) / -100.f) * p * b;
    const float camZ = (float(v[1]) / 100.f) * p * 2.f * 0.6f;
    const float phi = (float(v[4]) * kPi / 180.f) * p;
    const float cphi = std::cos(phi), sphi = std::sin(phi);
    const int shapeValue = rounded(v[0]);
    const Shape shape = shapeValue >= 0 && shapeValue <= 3 ? Shape(shapeValue) : Shape::FlatWall;
    const int width = picture.width();
    uchar *bits = picture.bits();
    const qsizetype stride = picture.bytesPerLine();

    // The ray's direction and every hit but the floor's and ceiling's depend
    // on the column alone; the nearest hit is the same whatever order the
    // surfaces are tried in.
    struct Column
    {
        float dx, dz, t;
        bool misses; // the cylinder
    };
    std::vector<Column> columns(size_t(std::max(width, 0)));
    for (int x = 0; x < width; ++x) {
        const float tx = (float(x) + 0.5f - W * 0.5f) / fl;
        const float dx = cphi * tx + sphi, dz = cphi - sphi * tx;
        float t = kNoHit;
        if (shape == Shape::Cylinder) {
            const float D = 2 * (camX * dx + camZ * dz), E = dx * dx + dz * dz;
            const float disc = D * D - 4 * E * (camX * camX + camZ * camZ - kBackWall * kBackWall);
            if (disc >= 0)
                t = (std::sqrt(disc) - D) / (2 * E);
            columns[size_t(x)] = {dx, dz, t, disc < 0};
            continue;
        }
        const auto take = [&](float u) {
            if (u > 1e-4f && u < t && camZ + dz * u >= -0.5f)
                t = u;
        };
        if (std::fabs(dz) >= 1e-6f)
            take((kBackWall - camZ) / dz);
        if (shape == Shape::Room && std::fabs(dx) >= 1e-6f) {
            take((-a - camX) / dx);
            take((a - camX) / dx);
        }
        columns[size_t(x)] = {dx, dz, t, false};
    }
    const bool floorToo = shape == Shape::Room || shape == Shape::GroundAndWall;

    inBands(picture.height(), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            auto *row = reinterpret_cast<uint32_t *>(bits + stride * y);
            const float dy = (float(y) + 0.5f - H * 0.5f) / fl;
            // The floor's and ceiling's distances hang on the row alone.
            const bool flatToo = floorToo && std::fabs(dy) >= 1e-6f;
            const float floorAt = flatToo ? (b - camY) / dy : 0.f;
            const float ceilingAt = flatToo ? (-b - camY) / dy : 0.f;
            for (int x = 0; x < width; ++x) {
                const Column &column = columns[size_t(x)];
                const float dx = column.dx, dz = column.dz;
                float t = column.t;
                if (column.misses) {
                    row[x] = 0;
                    continue;
                }
                if (flatToo) {
                    const auto take = [&](float u) {
                        if (u > 1e-4f && u < t && camZ + dz * u >= -0.5f)
                            t = u;
                    };
                    take(floorAt);
                    if (shape == Shape::Room)
                        take(ceilingAt);
                }
                if (!(t < 1e8f)) {
                    row[x] = 0;
                    continue;
                }
                const float px = camX + t * dx, py = camY + t * dy, pz = std::max(camZ + t * dz, 0.05f);
                const float sx = std::clamp(px * fl / pz + W * 0.5f, 0.5f, W - 0.5f);
                const float sy = std::clamp(py * fl / pz + H * 0.5f, 0.5f, H - 0.5f);
                row[x] = sampleBilinearAll(srcTaps, sx, sy);
            }
        }
    });
}

void cgi(Ctx &ctx)
{
    QImage &picture = *ctx.img;
    const auto &v = ctx.tool->v;
    const int W = picture.width(), H = picture.height();
    int first = 0;
    MotionGraphics::kindsIn(kObjectCategory, &first);
    Clip clip;
    clip.fx->overlay = first + std::clamp(rounded(v[0]), 0, kObjectLooks - 1);
    clip.fx->text = QStringLiteral(" ");
    clip.length = kObjectFrames;

    QImage obj(picture.size(), QImage::Format_ARGB32_Premultiplied);
    obj.fill(Qt::transparent);
    MotionGraphics::paint(obj, clip, (v[4] / 100 * ctx.t + kObjectLead) * kObjectFps, kObjectFps, ctx.scale);

    const float k = float(v[5]) / 100.f;
    if (k != 0.f)
        eachLevel(obj, [k](int, float c) { return std::clamp(c * (1.f + k), 0.f, 1.f); });

    QPainter painter(&picture);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.translate((v[1] / 100 + 0.5) * W, (v[2] / 100 + 0.5) * H);
    painter.scale(v[3] / kObjectRefSize, v[3] / kObjectRefSize);
    painter.translate(-W * 0.5, -H * 0.5);
    painter.drawImage(0, 0, obj);
}

} // namespace editor::afx
