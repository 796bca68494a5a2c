/*
 * Cuts, blends and mattes layer pictures through 8-bit coverage masks. Masks that change the
 * picture run first, in list order: each gets a matte, a full-size altered copy is made, and the
 * two are mixed pixel by pixel. Cutting masks follow; their mattes are composed into one, which is
 * feathered and then fades the picture. Track mattes are a separate entry that scales pixels by
 * another picture's alpha or luma. The pixel arithmetic relies on premultiplied 32-bit pixels, so
 * each entry converts its picture before touching it.
 */
#include "editor/render/masks.h"

#include "common/bands.h"
#include "editor/render/lookblur.h"
#include "editor/render/lookrows.h"
#include "editor/render/looks.h"
#include "editor/render/maskpath.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPathStroker>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace editor {
namespace {

constexpr QImage::Format kPremultiplied = QImage::Format_ARGB32_Premultiplied;

QImage premultiplied(const QImage &picture)
{
    return picture.format() == kPremultiplied ? picture : picture.convertToFormat(kPremultiplied);
}

inline const QRgb *row(const QImage &image, int y)
{
    return reinterpret_cast<const QRgb *>(image.constScanLine(y));
}

// Scales alpha along with the colours, so the pixel stays validly premultiplied. The factor must
// lie in 0..255; 255 returns the pixel unchanged.
inline QRgb scaled(QRgb v, int factor)
{
    return qRgba(qRed(v) * factor / 255, qGreen(v) * factor / 255, qBlue(v) * factor / 255,
                 qAlpha(v) * factor / 255);
}

void colorMatte(QImage &matte, const QImage &source, const QColor &color, double range)
{
    const QImage src = premultiplied(source);
    const double t = range / 100 * 255 * 1.2;
    const double s = std::max(t * 0.5, 8.0);
    const double mr = color.red(), mg = color.green(), mb = color.blue();
    const int w = matte.width();
    const PixelRows out(matte);
    inBands(matte.height(), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const QRgb *p = row(src, y);
            QRgb *o = out[y];
            for (int x = 0; x < w; ++x) {
                const int a = qAlpha(p[x]);
                if (a == 0) {
                    o[x] = 0;
                    continue;
                }
                // Division by alpha recovers the straight colour, so a half-transparent red still
                // matches red. Alpha 0 was handled above because it would divide by zero.
                const double dr = qRed(p[x]) * 255.0 / a - mr, dg = qGreen(p[x]) * 255.0 / a - mg,
                             db = qBlue(p[x]) * 255.0 / a - mb;
                const double d = std::sqrt(0.3 * dr * dr + 0.59 * dg * dg + 0.11 * db * db);
                const int v = int(std::lround(std::clamp(1 - (1.6 * d - t) / s, 0.0, 1.0) * 255));
                o[x] = qRgba(v, v, v, v);
            }
        }
    });
}

} // namespace

namespace {

QImage softBlur(const QImage &picture, int radius, int channels)
{
    const QImage source = premultiplied(picture);
    // Without a blur the caller still gets the premultiplied form.
    if (radius <= 0 || source.isNull())
        return source;
    const int b = radius > 3 ? radius / 2 : 1;
    // Chunks of 32 lines keep the pool busy on tall and narrow pictures alike.
    return boxBlurRounds(source, b, channels, [](int lines, const std::function<void(int, int)> &body) {
        // Rounding up gives the last partial chunk its own band: 100 lines make 4.
        bands::run(lines, (lines + 31) / 32, body);
    });
}

// Mattes are premultiplied white (all four channels equal), and stay so
// through the blur and the composition modes, so one channel is enough.
QImage blurMatte(const QImage &matte, int radius)
{
    return softBlur(matte, radius, 1);
}

} // namespace

QImage blurTransparent(const QImage &picture, int radius)
{
    return softBlur(picture, radius, 4);
}

// Masks that lack what their kind needs, such as a fade with one point or an invalid colour, leave
// the matte empty, which inversion then turns into full coverage. Only shapes and brushes use
// expand; fades ignore softness too.
QImage maskMatte(const Mask &mask, const QImage &source, double frame, double scale, double expand)
{
    QImage matte(source.size(), kPremultiplied);
    matte.fill(Qt::transparent);
    if (matte.isNull())
        return matte;
    const QPointF centre(source.width() * 0.5, source.height() * 0.5);
    const double soft = (mask.softOut + mask.softIn) * 0.5 * scale;
    const QPolygonF points = mask.pointsAt(frame);
    const auto at = [&](int i) { return points[i] * scale + centre; };

    if (mask.shapeKind() == MaskKind::Shape || mask.shapeKind() == MaskKind::Brush) {
        QPainterPath path = maskPathAt(mask, frame, scale, centre);
        // The blur spreads evenly both ways, so unequal softness is met by moving the outline
        // first. With softOut 10, softIn 4 and scale 1, the edge moves 3 outwards and the blur
        // radius is 7, reaching nominally 10 out and 4 in.
        const double edge = (mask.softOut - mask.softIn) * 0.5 * scale + expand;
        if (std::abs(edge) >= 0.5 && !path.isEmpty()) {
            QPainterPathStroker stroker;
            // A stroke lies half on each side of the path, so twice the shift moves the outline by
            // exactly that shift when united or subtracted.
            stroker.setWidth(2 * std::abs(edge));
            stroker.setJoinStyle(Qt::RoundJoin);
            const QPainterPath stroke = stroker.createStroke(path);
            path = edge > 0 ? path.united(stroke) : path.subtracted(stroke);
        }
        {
            // The painter's scope ends before the blur reads and replaces the image it paints on.
            QPainter painter(&matte);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.fillPath(path, Qt::white);
        }
        if (soft >= 0.5)
            matte = blurMatte(matte, int(std::lround(soft)));
    } else if (mask.shapeKind() == MaskKind::StraightFade) {
        if (points.size() >= 2) {
            QLinearGradient g(at(0), at(1));
            g.setColorAt(0, Qt::white);
            g.setColorAt(1, Qt::transparent);
            QPainter painter(&matte);
            painter.fillRect(matte.rect(), g);
        }
    } else if (mask.shapeKind() == MaskKind::RoundFade) {
        if (points.size() >= 2) {
            const QPointF p0 = at(0);
            // At least one pixel, so the division by r below is defined even when both points
            // coincide.
            const double r = std::max(QLineF(p0, at(1)).length(), 1.0);
            const double inner = points.size() > 2 ? std::min(QLineF(p0, at(2)).length(), r) : 0;
            QRadialGradient g(p0, r);
            g.setColorAt(0, Qt::white);
            // Kept below 1 because a stop set at the same position replaces the earlier one: the
            // white plateau would be lost and the fade would start at the centre.
            g.setColorAt(std::clamp(inner / r, 0.0, 0.999), Qt::white);
            g.setColorAt(1, Qt::transparent);
            QPainter painter(&matte);
            painter.fillRect(matte.rect(), g);
        }
    } else if (mask.shapeKind() == MaskKind::Color) {
        if (mask.color.isValid()) {
            colorMatte(matte, source, mask.color, mask.range);
            if (soft >= 0.5)
                matte = blurMatte(matte, int(std::lround(soft)));
        }
    }

    const int m = int(std::lround(std::clamp(mask.opacity, 0.0, 100.0) * 2.55));
    if (mask.inv || m < 255) {
        const bool inv = mask.inv;
        // Inversion comes before opacity, so opacity limits the inverted coverage. At opacity 40,
        // m is 102: an uncovered pixel becomes 102 and a fully covered one 0.
        eachPixel(matte, [m, inv](QRgb v) {
            const int a = inv ? 255 - qAlpha(v) : qAlpha(v);
            const int o = m * a / 255;
            return qRgba(o, o, o, o);
        });
    }
    return matte;
}

void applyMaskEffect(QImage &picture, const Mask &mask, const QImage &matte, double scale)
{
    picture = premultiplied(picture);
    const double c = std::clamp(mask.amount, 0.0, 100.0) / 100;
    QImage e;
    switch (mask.useKind()) {
    case MaskUse::Blur:
        // Amount 0 still blurs, with a radius of 2 at scale 1; amount 50 gives 31 and 100 gives
        // 60.
        e = blurTransparent(picture, std::max(int(std::lround((c * 58 + 2) * scale)), 1));
        break;
    case MaskUse::Pixelate: {
        const int block = std::max(int(std::lround((c * 56 + 4) * scale)), 2);
        // Smooth shrinking averages each block into one pixel and fast enlarging repeats it as a
        // flat square. The minimum of 1 keeps pictures smaller than a block from scaling to
        // nothing.
        const QImage small = picture.scaled(std::max(picture.width() / block, 1),
                                            std::max(picture.height() / block, 1), Qt::IgnoreAspectRatio,
                                            Qt::SmoothTransformation);
        e = premultiplied(small.scaled(picture.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation));
        break;
    }
    case MaskUse::BlackAndWhite:
    case MaskUse::ColorOnly: {
        // ColorOnly builds a fully grey copy because its amount is applied later, in the mixing
        // weight; using it here as well would count it twice.
        const double l = mask.useKind() == MaskUse::ColorOnly ? 1.0 : c;
        e = picture.copy();
        eachPixel(e, [l](QRgb v) {
            // The weights add up to 256, so the shift keeps white at 255, and grey cannot exceed
            // alpha.
            const int grey = (77 * qRed(v) + 151 * qGreen(v) + 28 * qBlue(v)) >> 8;
            const auto move = [&](int ch) { return ch + int((grey - ch) * l); };
            return qRgba(move(qRed(v)), move(qGreen(v)), move(qBlue(v)), qAlpha(v));
        });
        break;
    }
    case MaskUse::Darken: {
        const double f = 1 - 0.85 * c;
        e = picture.copy();
        eachPixel(e, [f](QRgb v) {
            return qRgba(int(qRed(v) * f), int(qGreen(v) * f), int(qBlue(v) * f), qAlpha(v));
        });
        break;
    }
    case MaskUse::Brighten: {
        const double l = 0.8 * c;
        e = picture.copy();
        eachPixel(e, [l](QRgb v) {
            const int a = qAlpha(v);
            // Moves towards alpha, which is white in premultiplied form. At amount 100, a channel
            // of 100 under alpha 255 becomes 224.
            const auto move = [&](int ch) { return ch + int((a - ch) * l); };
            return qRgba(move(qRed(v)), move(qGreen(v)), move(qBlue(v)), a);
        });
        break;
    }
    default:
        return;
    }
    const QImage m = premultiplied(matte);
    const int w = std::min(picture.width(), m.width());
    const bool outside = mask.useKind() == MaskUse::ColorOnly;
    const PixelRows out(picture);
    inBands(std::min(picture.height(), m.height()), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            QRgb *p = out[y];
            const QRgb *q = row(e, y);
            const QRgb *g = row(m, y);
            for (int x = 0; x < w; ++x) {
                int k = qAlpha(g[x]);
                // ColorOnly changes what the mask does not cover: coverage 55 at amount 50 gives a
                // weight of 100.
                if (outside)
                    k = int((255 - k) * c);
                if (k <= 0)
                    continue;
                const QRgb o = p[x], v = q[x];
                const auto mix = [k](int a, int b) { return a + k * (b - a) / 255; };
                p[x] = qRgba(mix(qRed(o), qRed(v)), mix(qGreen(o), qGreen(v)), mix(qBlue(o), qBlue(v)),
                             mix(qAlpha(o), qAlpha(v)));
            }
        }
    });
}

void applyMasks(QImage &picture, const Animation &fx, double frame, double scale)
{
    QList<const Mask *> cutting, changing;
    for (const Mask &mask : fx.masks) {
        // A colour mask also needs an entry in shapes to act, although its matte uses no points.
        if (mask.modeKind() == MaskMode::TrackingOnly || mask.useKind() == MaskUse::Path
            || mask.useKind() == MaskUse::Window || mask.shapes.isEmpty())
            continue;
        (mask.useKind() == MaskUse::CutOut ? cutting : changing).append(&mask);
    }
    if ((cutting.isEmpty() && changing.isEmpty()) || picture.isNull())
        return;
    picture = premultiplied(picture);

    if (!changing.isEmpty()) {
        // Colour mattes are taken from this untouched copy, so one mask's effect does not alter
        // what the next one selects.
        const QImage source = picture.copy();
        for (const Mask *mask : changing)
            applyMaskEffect(picture, *mask, maskMatte(*mask, source, frame, scale, 0), scale);
    }
    if (cutting.isEmpty())
        return;

    QImage matte(picture.size(), kPremultiplied);
    // The first mode sets the starting coverage: Subtract and Intersect need a full matte to take
    // from, while Add and Difference build up from an empty one.
    const int firstMode = cutting.first()->mode;
    matte.fill(MaskMode(firstMode) == MaskMode::Add || MaskMode(firstMode) == MaskMode::Difference ? Qt::transparent
                                                                                      : Qt::white);
    const double expand = fx.param(MaskExpand).valueAt(frame) * scale;
    {
        QPainter painter(&matte);
        for (const Mask *mask : cutting) {
            // Such a shape encloses no area; with Intersect, its empty matte would erase all
            // coverage gathered so far.
            if (mask->shapeKind() == MaskKind::Shape && mask->pointsAt(frame).size() < 3)
                continue;
            switch (mask->modeKind()) {
            case MaskMode::Subtract:
                painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
                break;
            case MaskMode::Intersect:
                painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
                break;
            case MaskMode::Difference:
                // Overlapping full coverages cancel out, leaving the parts covered by just one of
                // them.
                painter.setCompositionMode(QPainter::CompositionMode_Xor);
                break;
            default:
                painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
                break;
            }
            // The picture already carries the changing masks' effects here, so a cutting colour
            // mask selects by the altered colours.
            painter.drawImage(0, 0, maskMatte(*mask, picture, frame, scale, expand));
        }
    }
    const long f = std::lround(fx.param(MaskFeather).valueAt(frame) * scale);
    if (f > 0)
        matte = blurMatte(matte, int(f));

    const int v = int(std::lround(std::clamp(fx.param(MaskOpacity).valueAt(frame), 0.0, 100.0) * 2.55));
    const int w = picture.width();
    const PixelRows out(picture);
    inBands(picture.height(), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            QRgb *p = out[y];
            const QRgb *m = row(std::as_const(matte), y);
            for (int x = 0; x < w; ++x) {
                // Opacity sets how much of the uncovered part is removed. At opacity 40, v is 102,
                // so a pixel without coverage keeps 153/255 of itself; at 0 nothing is cut.
                const int k = (255 - qAlpha(m[x])) * v / 255;
                if (k > 0)
                    p[x] = scaled(p[x], 255 - k);
            }
        }
    });
}

void applyTrackMatte(QImage &picture, const QImage &matte, int type)
{
    if (type == 0 || picture.isNull())
        return;
    picture = premultiplied(picture);
    // A null matte has height 0, so every row counts as below it and the picture is cleared.
    const QImage m = premultiplied(matte);
    const int w = picture.width();
    const PixelRows out(picture);
    inBands(picture.height(), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            QRgb *p = out[y];
            // Rows below a shorter matte have nothing to show through; columns
            // beyond a narrower one are left as they are.
            if (y >= m.height()) {
                std::fill(p, p + w, 0u);
                continue;
            }
            const QRgb *q = row(m, y);
            const int mw = std::min(w, m.width());
            for (int x = 0; x < mw; ++x) {
                const int a = qAlpha(q[x]);
                // Luma is taken from premultiplied channels, so transparent matte pixels count as
                // black: type 3 hides the layer there and type 4 shows it.
                const int l = (54 * qRed(q[x]) + 183 * qGreen(q[x]) + 19 * qBlue(q[x])) >> 8;
                const int f = type == 1 ? a : type == 2 ? 255 - a : type == 4 ? 255 - l : l;
                p[x] = scaled(p[x], f);
            }
        }
    });
}

} // namespace editor
