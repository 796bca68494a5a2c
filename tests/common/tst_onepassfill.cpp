// The one-pass fills and strokes give the painter's own pixels, byte for
// byte, over a patterned ground, and hand what they do not cover back to it.

#include "common/onepassfill.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtTest>

#include <cmath>
#include <functional>
#include <optional>
#include <vector>

using namespace editor;

using Drawing = std::function<void(QPainter &, bool onePass)>;
// Lets a Drawing be a column of a test table. The rows are run after the _data method has
// returned, so the closures stored in them capture by value; a reference to a local of that method
// would dangle by then.
Q_DECLARE_METATYPE(Drawing)

class TestOnePassFill : public QObject
{
    Q_OBJECT

private slots:
    // Each row's Drawing runs twice on equal pictures, first with onePass false and then true.
    // Both branches of a drawing must therefore set the same pen, brush, opacity and transform, or
    // the comparison says nothing about the fills.
    void samePicture_data();
    void samePicture();
    void windowed_data();
    void windowed();
};

namespace {

// Makes the ground that both runs start from. It mixes opaque and see-through pixels in short
// runs, so that a blend that is right over an opaque ground but wrong over a see-through one still
// shows.
QImage ground(QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const int a = (x * 7 + y * 3) % 256;
            // Every other group of three pixels takes the varying alpha. At x = 4, y = 0, x / 3 +
            // y is 1, so alpha is 28 and the colour (20, 0, 4); at x = 0 the sum is 0 and alpha is
            // 255. qPremultiply then brings the channels to at most the alpha, as the image format
            // requires.
            line[x] = qPremultiply(qRgba((x * 5) % 256, (y * 11) % 256, (x + y) % 256, (x / 3 + y) % 2 ? a : 255));
        }
    }
    return image;
}

// Counts the pixels whose 32-bit words differ, so a difference of one in a single channel, alpha
// included, counts. b is read with the width and height of a, so the two images must have the same
// size and a 32-bit format.
int differingPixels(const QImage &a, const QImage &b)
{
    int differ = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto *p = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *q = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            differ += p[x] != q[x];
    }
    return differ;
}

// Gives n + 1 points from 10% to 90% of the width, under a sine whose height slowly dies away. For
// a width of 1920 the ends are at x = 192 and x = 1728, which callers use when they close the
// shape below the wave.
QPolygonF wave(double y0, double amplitude, double phase, int n, double width)
{
    QPolygonF pts;
    for (int k = 0; k <= n; ++k)
        pts << QPointF(0.1 * width + 0.8 * width * k / n,
                       y0 - amplitude * std::sin(0.21 * k + phase) * std::exp(-0.001 * k));
    return pts;
}

// Slabs of letters under a face with a gradient and a thin light outline, as
// 3D titles draw them: turned in perspective, grown and faded. The last faces
// have a gradient laid on their own box, and an outline with a gradient.
Drawing outlinedFaces(double scale, double opacity)
{
    return Drawing([scale, opacity](QPainter &p, bool one) {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(140);
        font.setBold(true);
        QPainterPath path;
        path.addText(-320, 50, font, QStringLiteral("JORV 3D"));
        const double a = 24 * M_PI / 180;
        QTransform pose = QTransform::fromTranslate(p.device()->width() / 2.0, p.device()->height() * 0.46);
        pose.scale(scale, scale);
        // QTransform applies the left factor first, so a matrix put in front acts on the letters
        // before the scale and move. Its third column makes the divisor depend on x: at 24 degrees
        // a point at x = -320 is divided by about 1.13 and one at x = 320 by about 0.87, so the
        // right end looks nearer.
        pose = QTransform(std::cos(a), 0, -std::sin(a) / 1024, 0, 1, 0, 0, 0, 1) * pose;
        // The tilt about the level axis goes in front again, so it is applied before the turn
        // above.
        pose = QTransform(1, 0, 0, 0, std::cos(0.14), -std::sin(0.14) / 1024, 0, 0, 1) * pose;
        p.setTransform(pose);
        p.setOpacity(opacity);
        {
            // The batch lives until the end of this block. The slabs held in it have to be in the
            // picture by then, because the faces that follow are drawn outside it and lie on top
            // of them. When windowed() runs this drawing, the batch opens inside another one.
            const std::optional<OnePassBatch> batch = one ? std::make_optional<OnePassBatch>() : std::nullopt;
            p.setPen(Qt::NoPen);
            // The slab moved furthest, by (20.4, 13.2) at n = 12, is drawn first, so each nearer
            // one covers part of the one behind it.
            for (int n = 12; n >= 1; --n) {
                p.setBrush(QColor(224 - 4 * n, 72 + 3 * n, 62));
                const QPainterPath layer = path.translated(1.7 * n, 1.1 * n);
                one ? drawPathOnePass(p, layer) : p.drawPath(layer);
            }
        }
        const QRectF box = path.boundingRect();
        QLinearGradient face(box.topLeft(), box.bottomLeft());
        face.setColorAt(0, Qt::white);
        face.setColorAt(1, QColor(224, 72, 62));
        p.setBrush(face);
        p.setPen(QPen(QColor(255, 255, 255, 153), 1.2));
        one ? drawPathOnePass(p, path) : p.drawPath(path);
        QLinearGradient own(0, 0, 0, 1);
        // In this mode the gradient's 0 to 1 runs over the box of the shape being filled, so the
        // same gradient follows each path to its own place.
        own.setCoordinateMode(QGradient::ObjectBoundingMode);
        own.setColorAt(0, QColor(255, 255, 255, 90));
        own.setColorAt(1, QColor(0, 0, 255, 200));
        p.setBrush(own);
        const QPainterPath second = path.translated(-40, 150);
        one ? drawPathOnePass(p, second) : p.drawPath(second);
        p.setBrush(face);
        p.setPen(QPen(QBrush(own), 3));
        const QPainterPath third = path.translated(30, -160);
        one ? drawPathOnePass(p, third) : p.drawPath(third);
    });
}

// Puts pixels with channels over their alpha into the painter's picture.
void spoilChannels(QPainter &p)
{
    // The cast holds because the tests paint on QImage. The pixels are written straight into the
    // image, past the painter, so this has to happen before anything is drawn.
    auto *image = static_cast<QImage *>(p.device());
    for (int y = 0; y < image->height(); y += 3) {
        auto *line = reinterpret_cast<quint32 *>(image->scanLine(y));
        // Alpha is 0x20, which is 32, while red is 255, green 128 and blue 192. Such a pixel is
        // not a valid premultiplied one, and the sums of a blend may pass 255; both ways of
        // drawing must still end with the same bytes. In row 3 the pixels at x = 3, 10, 17 and so
        // on are set.
        for (int x = y % 5; x < image->width(); x += 7)
            line[x] = 0x20ff80c0u;
    }
}

// See-through grounds under wavy ridges, one over another, each down to the
// picture's foot: one-pass, the rows under the first k ridges take their k
// blends at once and each ground stops where those rows begin. `spoil` puts
// channels over their alpha into the picture first; `clip` keeps the
// painter to a box, where the rows are left to the fills.
Drawing stackedGrounds(QColor colour, double opacity, bool spoil, bool clip)
{
    return Drawing([=](QPainter &p, bool one) {
        const int W = p.device()->width(), H = p.device()->height();
        if (spoil)
            spoilChannels(p);
        if (clip)
            p.setClipRect(QRect(W / 5, H / 3, W / 2, H / 2));
        p.setOpacity(opacity);
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        constexpr int kGrounds = 9;
        std::vector<QPolygonF> ridges;
        std::vector<int> from;
        double below = 0;
        for (int j = 0; j < kGrounds; ++j) {
            QPolygonF pts;
            double lowest = 0;
            for (int k = 0; k <= 60; ++k) {
                pts << QPointF(double(W) * k / 60, (0.2 + 0.07 * j) * H - 0.15 * H * std::sin(0.3 * k + 1.3 * j));
                // y grows downwards, so the greatest y is the lowest point of the ridge.
                lowest = std::max(lowest, pts.back().y());
            }
            ridges.push_back(pts);
            // The first row that lies under this ridge and every earlier one, with one spare row
            // for the softened edge. A lowest point of 34.2 gives 36. Taking the maximum keeps the
            // rows from going back up when a later ridge ends higher than an earlier one.
            below = std::max(below, std::ceil(lowest) + 1);
            from.push_back(int(std::min(below, double(H))));
        }
        // Between from[k - 1] and from[k] the picture lies under exactly k grounds, so those rows
        // take k blends at once; the last band reaches the foot with all nine. The grounds share
        // one colour, so the order of the blends does not matter. A refusal ends the loop and
        // sends every ground to its full height, so it has to come before any band was blended.
        bool taken = one;
        for (int k = 1; k <= kGrounds && taken; ++k)
            taken = blendRowsOnePass(p, from[size_t(k) - 1], k < kGrounds ? from[size_t(k)] : H, k);
        for (int j = 0; j < kGrounds; ++j) {
            // When the bands were taken, this ground stops where they begin: the rows below
            // already hold its colour, and filling them again would blend it twice.
            const double bottom = taken ? from[size_t(j)] : H;
            QPolygonF fill = ridges[size_t(j)];
            // The ridge ends at x = W, so the outline goes down the right side first and back
            // along the bottom. In the other order its sides would cross.
            fill << QPointF(W, bottom) << QPointF(0, bottom);
            one ? drawPolygonOnePass(p, fill) : p.drawPolygon(fill);
        }
    });
}

// The face's gradients: three opaque stops, see-through stops, many stops.
const QGradientStops kFaceStops[] = {
    {{0, Qt::white}, {0.55, QColor(255, 140, 120)}, {1, QColor(224, 72, 62)}},
    {{0, QColor(255, 255, 255, 40)}, {0.3, QColor(20, 200, 90)}, {1, QColor(0, 0, 255, 0)}},
    {{0, Qt::black}, {0.2, Qt::yellow}, {0.21, Qt::blue}, {0.5, Qt::white}, {1, QColor(0, 255, 255, 128)}},
};

// A face with a linear gradient (stops, along a line in units of its box)
// and a light outline, turned in perspective (yaw, pitch, distance in
// pixels), grown, at an opacity.
struct Shade
{
    const char *name;
    QSize size;
    // The distance divides the sine in the transform, so a smaller one gives a stronger
    // perspective.
    double yaw, pitch, distance, scale, opacity;
    // An index into kFaceStops, from 0 to 2.
    int stops;
    // {0, 0, 0, 1} runs from the top of the face's box to its foot and {0, 1, 0, 0} from its foot
    // to its top.
    QLineF along;
    QGradient::InterpolationMode mode = QGradient::ColorInterpolation;
};

Drawing shadedFace(const Shade &s)
{
    return Drawing([s](QPainter &p, bool one) {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(150);
        font.setBold(true);
        QPainterPath path;
        path.addText(-300, 55, font, QStringLiteral("SHADE"));
        // A turn about the upright axis shrinks x by the cosine and lets x change the divisor; the
        // other one does the same with y. With -28 degrees and a distance of 1024, a point at x =
        // 300 is divided by about 1.14 and so looks further away.
        const auto turned = [&s](double degrees, bool vertical) {
            const double c = std::cos(degrees * M_PI / 180), t = -std::sin(degrees * M_PI / 180) / s.distance;
            return vertical ? QTransform(c, 0, t, 0, 1, 0, 0, 0, 1) : QTransform(1, 0, 0, 0, c, t, 0, 0, 1);
        };
        QTransform pose = QTransform::fromTranslate(p.device()->width() * 0.47, p.device()->height() * 0.52);
        pose.scale(s.scale, s.scale);
        // Read from the left: pitch first, then yaw, then the scale and the move to the middle of
        // the picture.
        p.setTransform(turned(s.pitch, false) * turned(s.yaw, true) * pose);
        p.setOpacity(s.opacity);
        const QRectF box = path.boundingRect();
        // Maps the unit square onto the letters' box, (0, 0) to its top left and (1, 1) to its
        // bottom right. A line such as {0.2, 0.3, 0.6, 0.7} then starts and ends inside the box,
        // and the parts of the face past its ends take the end colours.
        const QTransform unit(box.width(), 0, 0, box.height(), box.left(), box.top());
        QLinearGradient face(unit.map(s.along.p1()), unit.map(s.along.p2()));
        face.setStops(kFaceStops[s.stops]);
        face.setInterpolationMode(s.mode);
        p.setBrush(face);
        p.setPen(QPen(QColor(255, 255, 255, 153), 1.2));
        one ? drawPathOnePass(p, path) : p.drawPath(path);
    });
}

} // namespace

void TestOnePassFill::samePicture_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<Drawing>("draw");
    const auto polyline = [](QPen pen, double opacity, double scale = 1) {
        return Drawing([pen, opacity, scale](QPainter &p, bool one) {
            p.scale(scale, scale);
            p.setOpacity(opacity);
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            // The waves are 70 apart but up to 139 high, so neighbouring lines cross and
            // see-through strokes are blended over one another.
            for (int j = 0; j < 12; ++j) {
                const QPolygonF pts = wave(100 + 70 * j, 40 + 9 * j, 0.7 * j, 120, 1920);
                one ? drawPolylineOnePass(p, pts) : p.drawPolyline(pts);
            }
        });
    };
    QTest::newRow("bevelled lines") << QSize(1920, 1080)
                                    << polyline(QPen(QColor(255, 255, 255, 204), 2, Qt::SolidLine, Qt::SquareCap,
                                                     Qt::BevelJoin),
                                                1);
    QTest::newRow("stacked grounds") << QSize(1920, 1080) << stackedGrounds(QColor(10, 10, 14, 140), 1, false, false);
    QTest::newRow("stacked grounds, faded")
        << QSize(176, 99) << stackedGrounds(QColor(200, 40, 90, 230), 0.55, false, false);
    QTest::newRow("stacked grounds, opaque")
        << QSize(1080, 1920) << stackedGrounds(QColor(10, 10, 14), 1, false, false);
    QTest::newRow("stacked grounds, channels over alpha")
        << QSize(643, 360) << stackedGrounds(QColor(30, 220, 140, 100), 0.8, true, false);
    QTest::newRow("stacked grounds, clipped")
        << QSize(640, 360) << stackedGrounds(QColor(10, 10, 14, 140), 1, false, true);
    QTest::newRow("round lines, faded") << QSize(1920, 1080)
                                        << polyline(QPen(QColor(58, 160, 255), 5.5, Qt::SolidLine, Qt::RoundCap,
                                                         Qt::RoundJoin),
                                                    0.6);
    // The points made for a width of 1920 are halved to fit the 960 picture, and the pen of 3
    // becomes 1.5 pixels wide.
    QTest::newRow("mitred lines, half size")
        << QSize(960, 540)
        << polyline(QPen(QColor(217, 154, 43), 3, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin), 1, 0.5);
    // The pen of 0.7 is under one pixel. The call then has to leave the stroke to the painter,
    // with the same picture as the result.
    QTest::newRow("hairline falls back") << QSize(320, 200) << polyline(QPen(QColor(200, 0, 0), 0.7), 1);
    QTest::newRow("covers") << QSize(1920, 1080) << Drawing([](QPainter &p, bool one) {
        p.setPen(Qt::NoPen);
        for (int j = 0; j < 12; ++j) {
            // The wave runs from x = 192 to x = 1728, and the two points added below close it
            // along a straight foot, right end first.
            QPolygonF hide = wave(100 + 70 * j, 60, 0.4 * j, 120, 1920);
            hide << QPointF(1728, 102 + 70 * j) << QPointF(192, 102 + 70 * j);
            p.setBrush(j % 2 ? QColor(10, 10, 14) : QColor(90, 30, 200, 140));
            one ? drawPolygonOnePass(p, hide) : p.drawPolygon(hide);
        }
    });
    QTest::newRow("winding star") << QSize(640, 480) << Drawing([](QPainter &p, bool one) {
        QPolygonF star;
        // Each point is two sevenths of a turn after the last, so the outline goes round twice and
        // crosses itself. The middle is wound twice: the winding rule fills it and the odd-even
        // rule leaves it empty. The radius of 300 also takes some points past the picture's top
        // and foot.
        for (int k = 0; k < 7; ++k)
            star << QPointF(320 + 300 * std::cos(k * 4 * M_PI / 7), 240 + 300 * std::sin(k * 4 * M_PI / 7));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 200, 120, 180));
        one ? drawPolygonOnePass(p, star, Qt::WindingFill) : p.drawPolygon(star, Qt::WindingFill);
        p.translate(13.3, -7.6);
        // No rule is given here, so this also checks that the default is the painter's own,
        // odd-even. The star is moved by a fraction of a pixel to give its edges other partial
        // covers than the first.
        one ? drawPolygonOnePass(p, star) : p.drawPolygon(star);
    });
    // Small outlines blended from their own cells as each is drawn, one over
    // another: odd-even and winding stars of under a pixel to a few dozen,
    // at fractional places, over the picture's edges, see-through and opaque.
    QTest::newRow("small stars one by one") << QSize(643, 360) << Drawing([](QPainter &p, bool one) {
        p.setPen(Qt::NoPen);
        for (int i = 0; i < 900; ++i) {
            const double u = std::fmod(i * 0.618034, 1.0), v = std::fmod(i * 0.414214, 1.0);
            // u and v are the fractions of multiples of two fixed numbers, which spreads the stars
            // without chance, so every run draws the same ones. Star 1 has its centre at about
            // (402.1, 145.7) and a radius of 1.78. The range goes 20 pixels past each edge.
            const QPointF centre(-20 + 683 * u, -20 + 400 * v);
            const double r = 0.3 + std::fmod(i * 0.37, 1.0) * (i % 3 ? 4 : 17);
            QPolygonF star;
            for (int k = 0; k < 7; ++k)
                star << centre + r * QPointF(std::cos(k * 4 * M_PI / 7 + i), std::sin(k * 4 * M_PI / 7 + i));
            // Every fourth star is opaque; the others have an alpha from 120 to 249.
            p.setBrush(QColor::fromHsv(i % 360, 220, 240, i % 4 ? 120 + i % 130 : 255));
            const Qt::FillRule rule = i % 2 ? Qt::OddEvenFill : Qt::WindingFill;
            one ? drawPolygonOnePass(p, star, rule) : p.drawPolygon(star, rule);
        }
    });
    // Rings about two centres, drawn one by one or held and blended together.
    const auto rings = [](int count, std::function<double(int)> radius, QPen second, bool held) {
        return Drawing([count, radius, second, held](QPainter &p, bool one) {
            // The batch lasts until the drawing returns. The callers end their painter after that,
            // so held rings are still put down by a live one.
            const std::optional<OnePassBatch> batch = one && held ? std::make_optional<OnePassBatch>() : std::nullopt;
            p.setBrush(Qt::NoBrush);
            for (int m = 1; m <= count; ++m) {
                const double r = radius(m);
                p.setPen(QPen(QColor(155, 92, 255, 204), 2.2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
                one ? drawEllipseOnePass(p, QPointF(1010.5, 540), r, r) : p.drawEllipse(QPointF(1010.5, 540), r, r);
                p.setPen(second);
                one ? drawEllipseOnePass(p, QPointF(900, 500.25), r, 0.8 * r)
                    : p.drawEllipse(QPointF(900, 500.25), r, 0.8 * r);
            }
        });
    };
    // The radii grow by about 31.1 pixels, so the last one is about 1213: more than the distance
    // from either centre to any edge of the picture.
    QTest::newRow("rings, some past the picture")
        << QSize(1920, 1080)
        << rings(
               39, [](int m) { return 0.018 * m * 1920 * 0.9; },
               QPen(QColor(255, 200, 60, 204), 2.2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin), false);
    // Held fills cross one another, go past the cells held at once, and
    // meet a fill the painter draws itself in their midst.
    QTest::newRow("crossing rings held together")
        << QSize(1920, 1080)
        << rings(
               60, [](int m) { return 23.5 * m; },
               QPen(QColor(255, 200, 60, 150), 3.1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin), true);
    // Thin see-through strokes are mostly one-pixel cells at partial cover.
    QTest::newRow("thin see-through rings over channels above alpha")
        << QSize(643, 360) << Drawing([](QPainter &p, bool one) {
               // The pixels are changed before the batch opens, so no held fill can be waiting for
               // the ground it will be blended onto.
               spoilChannels(p);
               const std::optional<OnePassBatch> batch = one ? std::make_optional<OnePassBatch>() : std::nullopt;
               p.setBrush(Qt::NoBrush);
               for (int m = 1; m <= 14; ++m) {
                   // Alpha goes from 52 to 247 and the width from 1.25 to 3.2, so none of the
                   // rings is opaque.
                   p.setPen(QPen(QColor(40, 200, 90, 37 + 15 * m), 1.1 + 0.15 * m, Qt::SolidLine, Qt::SquareCap,
                                 Qt::BevelJoin));
                   one ? drawEllipseOnePass(p, QPointF(321.3, 180.6), 14.5 * m, 12.1 * m)
                       : p.drawEllipse(QPointF(321.3, 180.6), 14.5 * m, 12.1 * m);
               }
           });
    QTest::newRow("held fills around the painter's own") << QSize(800, 600) << Drawing([](QPainter &p, bool one) {
        const std::optional<OnePassBatch> batch = one ? std::make_optional<OnePassBatch>() : std::nullopt;
        p.setPen(QPen(QColor(255, 255, 255, 120), 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        for (int j = 0; j < 8; ++j) {
            // The gradient fill comes in the middle, after four held shapes. Those four have to be
            // in the picture before it and the three later ones after it, because the see-through
            // shapes overlap and another order would change the pixels.
            if (j == 4) {
                QLinearGradient shade(0, 0, 800, 600);
                shade.setColorAt(0, QColor(255, 0, 0, 128));
                shade.setColorAt(1, QColor(0, 0, 255, 200));
                p.setBrush(shade);
            } else {
                p.setBrush(QColor(40 * j, 200 - 20 * j, 90, 100 + 15 * j));
            }
            // The wave spans x = 80 to 720. The added point gives the shape a far tip, which rises
            // by 40 for each j while the wave sinks by 50, so the shapes cross.
            const QPolygonF shape = wave(120 + 50 * j, 90, 0.9 * j, 40, 800) << QPointF(700, 590 - 40 * j);
            one ? drawPolygonOnePass(p, shape) : p.drawPolygon(shape);
        }
    });
    QTest::newRow("outlined shapes past the picture") << QSize(1920, 1080) << Drawing([](QPainter &p, bool one) {
        for (int i = 0; i < 6; ++i) {
            QPolygonF shape;
            const int n = i % 2 ? 4 : 10;
            for (int k = 0; k < n; ++k) {
                // Even i gives a star of five points by halving every other radius; odd i gives a
                // square. The last square has a radius of 2200, so its sides are about 1556 from
                // the centre. The picture's corners are about 1101 away, so that outline encloses
                // the picture without touching it and must leave it unchanged.
                const double r = (i % 2 ? 1 : (k % 2 ? 0.5 : 1)) * (300 + 380 * i), a = 2 * M_PI * k / n + 0.3 * i;
                shape << QPointF(960 + r * std::cos(a), 540 + r * std::sin(a));
            }
            p.setPen(QPen(QColor(224, 72, 62, 40 + 40 * i), 9 - i, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.setBrush(i == 0 ? QBrush(QColor(255, 255, 255, 90)) : QBrush(Qt::NoBrush));
            one ? drawPolygonOnePass(p, shape) : p.drawPolygon(shape);
        }
    });
    QTest::newRow("rays and discs") << QSize(1920, 1080) << Drawing([](QPainter &p, bool one) {
        const QPointF c(960, 540);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(242, 178, 48, 140));
        // Twelve rays of 15 degrees with equal gaps between them, all meeting at the centre. Their
        // length of 2200 is about twice the distance to a corner, so the far ends lie off the
        // picture.
        for (int i = 0; i < 24; i += 2) {
            const double a = 2 * M_PI * i / 24 + 0.3, b = 2 * M_PI * (i + 1) / 24 + 0.3;
            const QPolygonF ray{c, c + 2200 * QPointF(std::cos(a), std::sin(a)),
                                c + 2200 * QPointF(std::cos(b), std::sin(b))};
            one ? drawPolygonOnePass(p, ray) : p.drawPolygon(ray);
        }
        p.setPen(QPen(QColor(20, 20, 20), 4));
        p.setBrush(QColor(58, 160, 255));
        one ? drawEllipseOnePass(p, c, 150.3, 120) : p.drawEllipse(c, 150.3, 120);
        p.setPen(Qt::NoPen);
        // The disc reaches x = 2100 and y = -300, so it is cut by the right and the top edge. It
        // keeps the blue brush set above but has no pen.
        one ? drawEllipseOnePass(p, QPointF(1700, 100), 400, 400) : p.drawEllipse(QPointF(1700, 100), 400, 400);
    });
    QTest::newRow("paths turned") << QSize(800, 600) << Drawing([](QPainter &p, bool one) {
        QPainterPath path;
        for (int i = 0; i < 40; ++i) {
            path.moveTo(40 + 17 * i, 80);
            for (int k = 1; k < 22; ++k)
                path.lineTo(40 + 17 * i + 9 * std::cos(0.3 * k * i), 80 + 20 * k + 5 * std::sin(0.7 * k));
        }
        // The three calls act on the path from the last to the first: its middle goes to the
        // origin, it is turned there, and it is moved back. The turn is therefore about the middle
        // of the picture.
        p.translate(400, 300);
        p.rotate(23);
        p.translate(-400, -300);
        p.setPen(QPen(QColor(255, 255, 255, 128), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        p.setBrush(Qt::NoBrush);
        one ? drawPathOnePass(p, path) : p.drawPath(path);
    });
    QTest::newRow("letters filled and outlined") << QSize(1280, 720) << Drawing([](QPainter &p, bool one) {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(260);
        font.setBold(true);
        QPainterPath path;
        path.addText(60, 450, font, QStringLiteral("GRID Ջ"));
        p.setPen(QPen(QColor(47, 224, 160), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(QColor(255, 122, 47, 200));
        one ? drawPathOnePass(p, path) : p.drawPath(path);
        // The same path object is drawn again at half the size, over the first. Its pen of 4 is
        // now 2 pixels wide, so nothing worked out in pixels for the first drawing fits the
        // second.
        p.scale(0.5, 0.5);
        one ? drawPathOnePass(p, path) : p.drawPath(path);
    });
    // Paths of a few elements: boxes, a corner and a curve are drawn here;
    // moves and lines in turn stay the painter's, which strokes them as
    // separate lines for flat and square caps.
    QTest::newRow("short paths") << QSize(640, 360) << Drawing([](QPainter &p, bool one) {
        const Qt::PenCapStyle caps[] = {Qt::FlatCap, Qt::SquareCap, Qt::RoundCap};
        const Qt::PenJoinStyle joins[] = {Qt::MiterJoin, Qt::BevelJoin, Qt::RoundJoin};
        for (int i = 0; i < 60; ++i) {
            // The shapes stand in a grid of ten columns and six rows. Shape 23 is at x = 199.6, y
            // = 130.
            const double x = 10.3 + (i % 10) * 63.1, y = 12.6 + (i / 10) * 58.7;
            QPainterPath path;
            if (i % 5 == 0) {
                path.addRect(x, y, 30.5, 19.25);
            } else if (i % 5 == 1) {
                path.moveTo(x, y);
                path.lineTo(x + 40.2, y);
                path.lineTo(x + 40.2, y + 33.7);
                path.lineTo(x, y + 33.7);
                path.closeSubpath();
            } else if (i % 5 == 2) {
                path.moveTo(x, y);
                path.lineTo(x + 37, y + 9.5);
                path.lineTo(x + 6.5, y + 41);
            } else if (i % 5 == 3) {
                path.moveTo(x, y + 30);
                path.cubicTo(x + 10, y - 20, x + 40, y + 60, x + 45, y + 5);
            } else {
                path.moveTo(x, y);
                path.lineTo(x + 44.5, y + 31.25);
                path.moveTo(x + 3, y + 40);
                path.lineTo(x + 41, y + 2.5);
            }
            // The cap changes with each shape and the join with every third, so the nine pairs
            // come round every nine shapes, while the kind of shape repeats every five. Over the
            // 60 shapes, each of the five kinds meets each pair. Widths go from 1.5 to 9.3.
            p.setPen(QPen(QColor::fromHsv(i * 6 % 360, 200, 230, i % 3 ? 160 : 255), 1.5 + (i % 7) * 1.3, Qt::SolidLine,
                          caps[i % 3], joins[(i / 3) % 3]));
            p.setBrush(i % 4 ? QBrush(QColor(255, 122, 47, 120 + i)) : QBrush(Qt::NoBrush));
            one ? drawPathOnePass(p, path) : p.drawPath(path);
        }
    });
    QTest::newRow("one outline stroked again, moved and with other pens")
        << QSize(1280, 720) << Drawing([](QPainter &p, bool one) {
               QFont font(QStringLiteral("DejaVu Sans"));
               font.setPixelSize(120);
               font.setBold(true);
               QPainterPath path;
               path.addText(0, 0, font, QStringLiteral("GRID"));
               p.setBrush(Qt::NoBrush);
               const QPen pens[] = {
                   QPen(QColor(47, 224, 160, 200), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin),
                   QPen(QColor(255, 122, 47), 4, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin),
                   QPen(QColor(255, 255, 255, 150), 4.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin),
                   QPen(QColor(90, 30, 200), 4, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin),
               };
               for (int i = 0; i < 12; ++i) {
                   // Saving and restoring keeps the moves from adding up; each copy is placed from
                   // the origin.
                   p.save();
                   p.translate(40 + 97.3 * (i % 4), 150 + 190 * (i / 4));
                   // The later pens each differ from the first in one property of the stroke
                   // besides the colour: the join, the width or the cap. A stroke outline kept
                   // from an earlier copy may serve again just when all of these match. The same
                   // pen comes back four copies later, one row of letters lower.
                   p.setPen(pens[i % 4]);
                   one ? drawPathOnePass(p, path) : p.drawPath(path);
                   p.restore();
               }
           });
    const auto dashed = [](QPainterPath path, double fraction, double turn) {
        return Drawing([path, fraction, turn](QPainter &p, bool one) {
            p.translate(960, 540);
            p.rotate(turn);
            p.translate(-960, -540);
            QPen pen(QColor(155, 92, 255), 2, Qt::CustomDashLine, Qt::RoundCap, Qt::RoundJoin);
            // Qt counts dash patterns in pen widths, and the pen is 2 wide. Half the length times
            // the fraction therefore gives a dash of that fraction of the path, followed by a gap
            // as long as the whole path. On the single line of spiro, 0.63 draws one dash over its
            // first 63%.
            pen.setDashPattern({path.length() * fraction / 2, path.length() / 2});
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            one ? drawPathOnePass(p, path) : p.drawPath(path);
        });
    };
    QPainterPath spiro;
    // 1401 points make one long line that crosses itself many times. It stays within 405 of the
    // centre, so before any move it lies wholly inside a picture of 1920 by 1080.
    for (int m = 0; m <= 1400; ++m) {
        const double th = 0.05 * m, phi = 63 * th / 37;
        const QPointF at(960 + 324 * (0.62 * std::cos(phi) + 0.63 * std::cos(th)),
                         540 + 324 * (0.63 * std::sin(th) - 0.62 * std::sin(phi)));
        m == 0 ? spiro.moveTo(at) : spiro.lineTo(at);
    }
    QPainterPath loops;
    loops.addEllipse(QPointF(960, 540), 400, 300);
    loops.addEllipse(QPointF(900, 500), 200, 350);
    QTest::newRow("a dash along a crossing line, turned") << QSize(1920, 1080) << dashed(spiro, 0.63, 17);
    QTest::newRow("a dash along curves") << QSize(1920, 1080) << dashed(loops, 0.4, 0);
    QTest::newRow("dashes leaving the picture fall back")
        << QSize(1920, 1080) << Drawing([spiro](QPainter &p, bool one) {
               // The line starts at x = 1365, so the move takes its first point to 2065, past the
               // right edge at 1920.
               p.translate(700, 0);
               QPen pen(QColor(155, 92, 255), 3, Qt::CustomDashLine, Qt::FlatCap, Qt::BevelJoin);
               // With a pen of 3 this is a dash of 27 pixels and a gap of 12.
               pen.setDashPattern({9, 4});
               p.setPen(pen);
               one ? drawPathOnePass(p, spiro) : p.drawPath(spiro);
           });
    QTest::newRow("rounded boxes, turned and faded") << QSize(1280, 720) << Drawing([](QPainter &p, bool one) {
        p.translate(640, 360);
        p.rotate(-9);
        p.scale(1.7, 1.7);
        p.translate(-640, -360);
        p.setPen(Qt::NoPen);
        for (int i = 0; i < 14; ++i) {
            for (int k = 0; k < 8; ++k) {
                // Radii past half the side and boxes reaching off the picture.
                const QRectF box(-80 + 97.3 * i, -60 + 88.1 * k, 20 + 7.7 * i, 5 + 9.3 * k);
                // In row 3 the box is 32.9 high, so a radius of 40 is more than half its side. Row
                // 5 gets a vertical radius of 2.5 that differs from the horizontal one, so its
                // corners are not round.
                const double r = k == 3 ? 40 : 4 + 0.5 * i;
                p.setOpacity(k % 2 ? 0.55 : 1);
                p.setBrush((i + k) % 3 ? QColor(26, 35, 64) : QColor(22, 50, 46, 200));
                one ? drawRoundedRectOnePass(p, box, r, k == 5 ? 2.5 : r) : p.drawRoundedRect(box, r, k == 5 ? 2.5 : r);
            }
        }
        // The loop ends on an odd k and leaves the opacity at 0.55, so it is set back for the last
        // box, the one with an outline.
        p.setOpacity(1);
        p.setPen(QPen(QColor(255, 255, 255, 90), 3));
        p.setBrush(QColor(12, 16, 26, 225));
        one ? drawRoundedRectOnePass(p, QRectF(300, 200, 400, 150), 21, 21)
            : p.drawRoundedRect(QRectF(300, 200, 400, 150), 21, 21);
    });
    // Crossing lines over and off the picture, turned, faded and opaque, a
    // point, a diagonal, flat and square caps, and pens too thin for the scan
    // converter.
    const auto streets = [](double turn, double zoom) {
        return Drawing([turn, zoom](QPainter &p, bool one) {
            p.translate(800, 500);
            p.rotate(turn);
            p.scale(zoom, zoom);
            p.translate(-800, -500);
            // One width for each pass, before the zoom. At 0.62 they become 3.1, 5.58, 0.43 and
            // 1.43 pixels; at 0.073 even the widest is under one pixel.
            const double widths[] = {5, 9, 0.7, 2.3};
            for (int pass = 0; pass < 4; ++pass) {
                p.setOpacity(pass == 2 ? 1 : 0.55 - 0.1 * pass);
                p.setPen(QPen(QColor(42 + 40 * pass, 72, 112, pass == 3 ? 150 : 255), widths[pass], Qt::SolidLine,
                              pass == 1 ? Qt::FlatCap : Qt::SquareCap, Qt::BevelJoin));
                QList<QLineF> lines;
                for (int i = 0; i < 31; ++i)
                    lines.append(QLineF(-400 + 83.7 * i + 3.1 * pass, -400, -400 + 83.7 * i + 3.1 * pass, 1400));
                for (int j = 0; j < 23; ++j)
                    lines.append(QLineF(-400, -200 + 71.3 * j + 2.7 * pass, 2000, -200 + 71.3 * j + 2.7 * pass));
                lines.append(QLineF(100, 100, 1500, 900 + 10 * pass));
                // Both ends are the same point, so what shows, if anything, comes from the caps
                // alone. The second pass draws it with flat caps and the others with square ones.
                lines.append(QLineF(700.25, 300.5, 700.25, 300.5));
                if (one) {
                    // The whole list goes in at once, while the painter strokes line by line. Most
                    // passes are see-through, so a crossing must be blended once for each line
                    // that covers it; joining the lines into one shape would cover it once.
                    drawLinesOnePass(p, lines);
                } else {
                    for (const QLineF &line : lines)
                        p.drawLine(line);
                }
            }
        });
    };
    // Tall bars with rounded or cut tops, each drawn with glows, a line and a
    // fill: over and past every edge of the picture, one leaning, one under
    // a gradient (drawn by the painter), some in see-through pens and some
    // over a second bar in either fill rule.
    // Drawn again (`passes` times, over what the passes before left), the
    // same bars take the same pixels; the fourth pass changes a pen's colour
    // and the fifth the glows' opacity. `laid` lays the bars out for a
    // picture of that size instead of the one drawn on. The first passes
    // fade every layer by `fades` in turn.
    const auto bars = [](double step, double shift, bool held = false, int passes = 1, QSize laid = {},
                         QList<double> fades = {}) {
        return Drawing([step, shift, held, passes, laid, fades](QPainter &p, bool one) {
            const std::optional<OnePassBatch> batch = one && held ? std::make_optional<OnePassBatch>() : std::nullopt;
            // A default QSize is invalid, so without `laid` the bars are laid out for the picture
            // that is drawn on.
            const double w = laid.isValid() ? laid.width() : p.device()->width();
            const double h = laid.isValid() ? laid.height() : p.device()->height();
            // A shift of zero makes no call, which leaves the painter's transform as it was.
            if (shift != 0)
                p.translate(shift, 0);
            for (int pass = 0; pass < passes; ++pass)
                for (int j = 0; j * step < w + 20; ++j) {
                    // With a step of 23.7, bar 3 has its left side at 64.8, a width of 14.694 and
                    // a top at -30.5, above the picture. With a step of 1.6131 a bar is 1 to 1.74
                    // pixels wide, so many bars lie under the glow of any one of them.
                    const double left = -6.3 + j * step, width = 0.62 * step + 0.37 * (j % 3);
                    const double top = j % 7 == 3 ? -30.5 : h * (0.1 + 0.07 * (j % 11)) + 0.29 * j;
                    const double bottom = j % 5 == 2 ? h + 12 : h * 0.93 - 0.17 * j;
                    // At most half the width, so that the two rounded corners meet without
                    // overlapping in a narrow bar.
                    const double r = j % 4 == 1 ? 0 : std::min(width / 2, 3.0);
                    QPainterPath path;
                    path.moveTo(left, bottom);
                    // Bar 9 leans: its left side ends 6 to the right of where it starts.
                    path.lineTo(j == 9 ? left + 6 : left, top + r);
                    // Qt's angles grow against the clock, so this quarter runs from the left side
                    // up to the top, and the next from the top down to the right. With r = 0 the
                    // rectangle is null and arcTo adds nothing, which leaves a square corner.
                    path.arcTo(QRectF(left, top, 2 * r, 2 * r), 180, -90);
                    path.lineTo(left + width - r, top);
                    path.arcTo(QRectF(left + width - 2 * r, top, 2 * r, 2 * r), 90, -90);
                    path.lineTo(left + width, bottom);
                    path.closeSubpath();
                    if (j % 8 == 6) {
                        // A second bar over the first: a hole where they meet, or not.
                        path.addRect(QRectF(left + 0.4 * width, top + 7.5, 1.7 * width, bottom - top - 15));
                        // The bar and the rectangle run the same way round, so their overlap is
                        // wound twice: the winding rule fills it and odd-even leaves a hole. Bars
                        // 6 and 22 take the first rule, bars 14 and 30 the second.
                        path.setFillRule(j % 16 == 6 ? Qt::WindingFill : Qt::OddEvenFill);
                    }
                    // In the fourth pass the brightness falls from 255 to 254, the smallest change
                    // there is. Pixels remembered for the old colour would show up as a
                    // difference.
                    const QColor colour =
                        QColor::fromHsv((37 * j) % 360, 200, pass == 3 ? 254 : 255, j % 6 == 4 ? 140 : 255);
                    const double fade = pass < fades.size() ? fades[pass] : 1;
                    QList<PathLayer> layers;
                    // The widest stroke goes first and the 2.2 line last, on top. Widths grow with
                    // steps above 8: at 23.7 the factor is about 2.96 and the widest pen about 26.
                    for (double pen : {8.8, 6.6, 4.4, 2.2})
                        layers.append(
                            {QPen(colour, pen * std::max(step / 8, 1.0), Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin),
                             Qt::NoBrush, (pen > 3 ? (pass == 4 ? 0.25 : 0.2) : 0.9) * fade});
                    // The gradient is made for every bar but used for bar 12 alone, so a layer
                    // that the painter draws itself falls between bars that are not drawn that
                    // way.
                    QLinearGradient g(0, top, 0, bottom);
                    g.setColorAt(0, Qt::white);
                    g.setColorAt(1, colour);
                    layers.append(
                        {Qt::NoPen, j == 12 ? QBrush(g) : QBrush(QColor(colour.red(), 40, 90, 31)), 1 * fade});
                    // This pen is wholly transparent but is not Qt::NoPen. Its stroke must add
                    // nothing, while the brush still fills.
                    layers.append({QPen(QColor(0, 0, 0, 0), 3), QBrush(colour), 0.35 * fade});
                    if (one) {
                        // One call takes the whole stack of layers. The painter's own way below
                        // sets pen, brush and opacity for each layer in turn, and the order of the
                        // list is the order of the blends.
                        drawPathLayersOnePass(p, path, layers);
                        continue;
                    }
                    for (const PathLayer &layer : layers) {
                        p.setPen(layer.pen);
                        p.setBrush(layer.brush);
                        p.setOpacity(layer.opacity);
                        p.drawPath(path);
                    }
                }
        });
    };
    QTest::newRow("tall bars in layers") << QSize(1920, 1080) << bars(1.6131, 0);
    QTest::newRow("tall bars in layers, wide apart") << QSize(1080, 1920) << bars(23.7, 0);
    QTest::newRow("tall bars in layers, small") << QSize(176, 99) << bars(2.9, 0);
    // The picture is 3 pixels wide, but the loop runs to w + 20 and draws 18 bars. Most of them
    // lie past the right edge, and just parts of their glows can reach the picture.
    QTest::newRow("tall bars in layers, narrow picture") << QSize(3, 200) << bars(1.3, 0);
    QTest::newRow("tall bars in layers, moved") << QSize(640, 360) << bars(4.1, 0.5);
    QTest::newRow("tall bars in layers, held") << QSize(1280, 720) << bars(3.7, 0, true);
    // Five passes are needed to reach both changes: the colour in the fourth and the glows'
    // opacity in the fifth.
    QTest::newRow("tall bars in layers, drawn again") << QSize(1920, 1080) << bars(1.6131, 0, false, 5);
    QTest::newRow("tall bars in layers, drawn again, held") << QSize(1280, 720) << bars(3.7, 0, true, 3);
    // The bars are laid out for a height of 1080, so those that run off the foot there, to y =
    // 1092, now end inside the picture.
    QTest::newRow("tall bars in layers, drawn again on a taller picture")
        << QSize(1920, 1300) << bars(1.6131, 0, false, 3, QSize(1920, 1080));
    QTest::newRow("tall bars in layers, drawn again, narrow picture") << QSize(3, 200) << bars(1.3, 0, false, 3);
    // Fading out, in other colours on the way, then back from nothing; and
    // fading in from nothing.
    const QList<double> fades = {1, 1, 0.999, 0.5, 0.01, 0, 0, 0.5};
    // The eight passes take the eight fades in turn. The fourth joins a fade of 0.5 with the
    // changed colour, and the fifth joins 0.01 with the other glow opacity, 0.25, which leaves
    // 0.0025. Two passes at 0 must then change nothing, and the last comes back at 0.5.
    QTest::newRow("tall bars in layers, fading out") << QSize(1920, 1080) << bars(1.6131, 0, false, 8, QSize(), fades);
    QTest::newRow("tall bars in layers, fading out, small") << QSize(176, 99) << bars(2.9, 0, false, 8, QSize(), fades);
    QTest::newRow("tall bars in layers, fading out, narrow picture")
        << QSize(3, 200) << bars(1.3, 0, false, 8, QSize(), fades);
    QTest::newRow("tall bars in layers, fading in")
        << QSize(1280, 720) << bars(2.3, 0, false, 5, QSize(), {0, 0, 0.5, 0.999, 1});
    // Labels along a chart in a brush layer, drawn again three times over
    // what the passes before left (the last in another colour), some off
    // the picture's edges, then again faded by `fades` in turn.
    const auto labels = [](const char *family, int pixels, QList<double> fades = {}) {
        return Drawing([family, pixels, fades](QPainter &p, bool one) {
            QFont font(QString::fromLatin1(family));
            font.setPixelSize(pixels);
            const double w = p.device()->width(), h = p.device()->height();
            // Four passes at full strength, then one for each fade: pass 4 takes fades[0].
            for (int pass = 0; pass < 4 + fades.size(); ++pass) {
                const double fade = pass >= 4 ? fades[pass - 4] : 1;
                for (int j = 0; j < 40; ++j) {
                    QPainterPath path;
                    // On a picture 1920 wide the first label starts at x = -30.3 and the last at
                    // about 1988, past the right edge. Label 5 reads "R185 5.2".
                    path.addText(-30.3 + j * w / 37.1, h * (0.05 + 0.023 * j), font,
                                 QStringLiteral("R%1 %2.%3").arg(j * 37).arg(j % 17).arg(j % 3));
                    // Green falls from 238 to 229 in pass 3 alone. A later faded pass goes back to
                    // the first colour.
                    const QColor colour(236, 238 - (pass == 3 ? 9 : 0), 244, j % 4 == 1 ? 120 : 255);
                    if (one) {
                        drawPathLayersOnePass(p, path, {PathLayer{Qt::NoPen, colour, (j % 5 == 2 ? 0.5 : 1.0) * fade}});
                        continue;
                    }
                    p.setPen(Qt::NoPen);
                    p.setBrush(colour);
                    p.setOpacity((j % 5 == 2 ? 0.5 : 1.0) * fade);
                    p.drawPath(path);
                }
            }
        });
    };
    QTest::newRow("labels drawn again") << QSize(1920, 1080) << labels("DejaVu Sans", 26);
    QTest::newRow("labels drawn again, small") << QSize(176, 99) << labels("Liberation Serif", 9);
    QTest::newRow("labels fading out") << QSize(1920, 1080) << labels("DejaVu Sans", 26, fades);
    QTest::newRow("streets, turned and faded") << QSize(1920, 1080) << streets(-9, 0.62);
    QTest::newRow("streets, small and steep") << QSize(176, 99) << streets(33.5, 0.073);
    QTest::newRow("streets, upright and near") << QSize(1080, 1920) << streets(0, 1.9);
    // Short round-capped lines at every angle and many widths, some leaving
    // the picture, some of no length, with other pens between them.
    const auto capped = [](QTransform turn, double opacity, bool held, bool others) {
        return Drawing([turn, opacity, held, others](QPainter &p, bool one) {
            p.setTransform(turn);
            p.setOpacity(opacity);
            std::optional<OnePassBatch> batch;
            if (one && held)
                batch.emplace();
            // The viewport is in the picture's own pixels and does not follow the painter's
            // transform, so a turn or a move carries the lines further off or onto the picture.
            const QRect area = p.viewport();
            for (int i = 0; i < 2400; ++i) {
                const double u = std::fmod(i * 0.618034, 1.0), v = std::fmod(i * 0.414214, 1.0);
                const QPointF from(-40 + (area.width() + 80) * u, -40 + (area.height() + 80) * v);
                // Every fifth line has no length and is a dot made by its round cap. Of the
                // others, those with i divisible by 7 may reach 90 and the rest stay under 3.
                const double angle = 0.37 * i, length = i % 5 == 0 ? 0 : std::fmod(i * 0.731, 1.0) * (i % 7 ? 3 : 90);
                const QLineF line(from, from + length * QPointF(std::cos(angle), std::sin(angle)));
                QPen pen(QColor::fromHsv(i % 360, 200, 230, i % 3 ? 200 : 255), 1.05 + (i % 11) * 0.97, Qt::SolidLine,
                         Qt::RoundCap, i % 2 ? Qt::BevelJoin : Qt::RoundJoin);
                // Flat caps and a pen of 0.9 come between the round-capped lines. The lines
                // overlap and many are see-through, so when the others are held, these must still
                // land in their place in the order.
                if (others && i % 4 == 1)
                    pen.setCapStyle(Qt::FlatCap);
                if (others && i % 4 == 3)
                    pen.setWidthF(0.9);
                p.setPen(pen);
                // The arguments are the lines, the index of each line's pen, and the pens: here
                // one line that uses pen 0.
                one ? drawLinesOnePass(p, {line}, {0}, {pen}) : p.drawLine(line);
            }
        });
    };
    QTest::newRow("capped lines") << QSize(1920, 1080) << capped(QTransform(), 1, false, false);
    QTest::newRow("capped lines held, faded") << QSize(1920, 1080) << capped(QTransform(), 0.55, true, false);
    QTest::newRow("capped lines held among others")
        << QSize(1080, 1920) << capped(QTransform::fromTranslate(0.37, -12.8), 1, true, true);
    QTest::newRow("capped lines moved, small")
        << QSize(176, 99) << capped(QTransform::fromTranslate(3.5, 0.25), 1, true, false);
    // The scale differs between x and y, so a round cap becomes an oval and cannot be drawn as a
    // circle of the pen's width.
    QTest::newRow("capped lines turned and scaled")
        << QSize(1280, 720) << capped(QTransform().rotate(17).scale(1.3, 0.8), 0.8, true, true);
    // Lines each with one of a few pens, as a fern draws its branches.
    const auto penned = [](double opacity, bool held) {
        return Drawing([opacity, held](QPainter &p, bool one) {
            p.setOpacity(opacity);
            // The pens cover different cases in one list: thin and opaque, wide and see-through,
            // under one pixel, flat-capped, and wholly transparent.
            const QList<QPen> pens = {QPen(QColor(120, 230, 140), 1.2, Qt::SolidLine, Qt::RoundCap, Qt::BevelJoin),
                                      QPen(QColor(20, 90, 240, 170), 6.5, Qt::SolidLine, Qt::RoundCap),
                                      QPen(QColor(250, 250, 250), 0.8, Qt::SolidLine, Qt::RoundCap),
                                      QPen(QColor(240, 60, 30, 200), 3, Qt::SolidLine, Qt::FlatCap),
                                      QPen(QColor(0, 0, 0, 0), 4, Qt::SolidLine, Qt::RoundCap)};
            QList<QLineF> lines;
            QList<int> penOf;
            for (int i = 0; i < 3000; ++i) {
                const QPointF from(20 + std::fmod(i * 37.1, 1880.0), 15 + std::fmod(i * 23.7, 1050.0));
                const double angle = 0.91 * i, length = std::fmod(i * 0.377, 1.0) * (i % 9 ? 2.5 : 60);
                lines.append(QLineF(from, from + length * QPointF(std::cos(angle), std::sin(angle))));
                // The indices begin 0, 2, 4, 2, 4, so neighbouring lines use different pens. Lines
                // may not be gathered by pen, as the see-through ones would then be blended in
                // another order.
                penOf.append((i * 7 + i / 3) % 5);
            }
            if (one) {
                // With held set, this outer batch is open around the whole call and ends when the
                // drawing returns.
                std::optional<OnePassBatch> batch;
                if (held)
                    batch.emplace();
                drawLinesOnePass(p, lines, penOf, pens);
                return;
            }
            for (qsizetype i = 0; i < lines.size(); ++i) {
                p.setPen(pens[penOf[i]]);
                p.drawLine(lines[i]);
            }
        });
    };
    QTest::newRow("penned lines") << QSize(1920, 1080) << penned(1, false);
    QTest::newRow("penned lines held, faded") << QSize(1920, 1080) << penned(0.7, true);
    // Round caps on pens of 0.5 to 12 at the upright, level and diagonal
    // directions and between them, from whole, half and odd fractional
    // ends, of no length, barely any length (both sides of 2^-10), crossing
    // the picture's edges, and far out where the picture is moved back.
    const auto rounded = [](QPointF shift, double opacity, bool held) {
        return Drawing([shift, opacity, held](QPainter &p, bool one) {
            p.setTransform(QTransform::fromTranslate(shift.x(), shift.y()));
            p.setOpacity(opacity);
            std::optional<OnePassBatch> batch;
            if (one && held)
                batch.emplace();
            const QRect area = p.viewport();
            const double widths[] = {0.5, 1.0, 1.01, 1.2, 2.4, 3.6, 4.75, 6, 8.4, 10.8, 12};
            // 2^-10 is about 0.000977, so 0.0009 lies just under it and 0.001 just over.
            const double lengths[] = {0, 1e-4, 0.0009, 0.001, 0.35, 1, 2.5, 17.3, 260};
            const double fractions[] = {0, 0.5, 0.25, 0.1, 0.713};
            int i = 0;
            for (int direction = 0; direction < 16; ++direction) {
                // Eight exact directions, then eight in between.
                const double dx[] = {1, 0, -1, 0, 1, -1, -1, 1}, dy[] = {0, 1, 0, -1, 1, 1, -1, -1};
                const double angle = 0.41 + direction * 0.77;
                // The diagonal directions are not brought to length 1: (1, 1) with a length of 260
                // gives a line of about 368. The eight directions in between do have length 1.
                const QPointF unit =
                    direction < 8 ? QPointF(dx[direction], dy[direction]) : QPointF(std::cos(angle), std::sin(angle));
                for (const double length : lengths) {
                    for (const double width : widths) {
                        const double f = fractions[i % 5];
                        const double u = std::fmod(i * 0.618034, 1.0), v = std::fmod(i * 0.414214, 1.0);
                        // The floor and an added fraction give ends at exactly whole, half or odd
                        // places, which a spread of plain fractions would hardly ever hit.
                        QPointF from(std::floor(-30 + (area.width() + 60) * u) + f,
                                     std::floor(-30 + (area.height() + 60) * v) + fractions[(i + 2) % 5]);
                        // Takes the painter's move off again, so the lines land on the picture
                        // whatever the shift. With a shift of about a million the coordinates
                        // given are far out, and precision lost on the way would move the edges.
                        from -= shift;
                        const QLineF line(from, from + length * unit);
                        const QPen pen(QColor::fromHsv(i * 7 % 360, 210, 240, i % 3 ? 190 : 255), width, Qt::SolidLine,
                                       Qt::RoundCap, i % 2 ? Qt::BevelJoin : Qt::MiterJoin);
                        p.setPen(pen);
                        one ? drawLinesOnePass(p, {line}, {0}, {pen}) : p.drawLine(line);
                        // i counts the lines, 1584 in all, and picks the place, the fraction, the
                        // colour and the join, so these do not run in step with width or length.
                        ++i;
                    }
                }
            }
        });
    };
    QTest::newRow("round caps") << QSize(1920, 1080) << rounded(QPointF(), 1, false);
    QTest::newRow("round caps held, faded") << QSize(1080, 1920) << rounded(QPointF(), 0.6, true);
    QTest::newRow("round caps held, small") << QSize(176, 99) << rounded(QPointF(0.375, -0.5), 1, true);
    QTest::newRow("round caps far out") << QSize(640, 360) << rounded(QPointF(1048000.25, -1048100), 1, true);
    QTest::newRow("letters on a tilted plane") << QSize(1920, 1080) << Drawing([](QPainter &p, bool one) {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(110);
        font.setBold(true);
        QPainterPath path;
        for (int row = 0; row < 12; ++row)
            path.addText(-300 + 37 * row, 100 * row, font, QStringLiteral("LEAN IN  LEAN IN  LEAN IN"));
        QTransform plane;
        // Maps the picture's rectangle to a shape 960 wide at the top and 2880 wide at the foot.
        // The lower rows of letters are therefore enlarged and run past both sides and the foot.
        QTransform::quadToQuad(QPolygonF({QPointF(0, 0), QPointF(1920, 0), QPointF(1920, 1080), QPointF(0, 1080)}),
                               QPolygonF(
                                   {QPointF(480, 65), QPointF(1440, 65), QPointF(2400, 1100), QPointF(-480, 1100)}),
                               plane);
        p.setTransform(plane);
        p.setPen(QPen(QColor(255, 197, 49, 230), 3.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(QColor(255, 255, 255, 160));
        one ? drawPathOnePass(p, path) : p.drawPath(path);
    });
    QTest::newRow("outlined faces") << QSize(1280, 720) << outlinedFaces(1, 1);
    QTest::newRow("outlined faces, grown and faded") << QSize(1280, 720) << outlinedFaces(2.2, 0.55);
    QTest::newRow("outlined faces, small") << QSize(176, 99) << outlinedFaces(0.12, 0.8);
    // Gradient faces in perspective: opaque at full opacity (the pixels
    // replaced), faded, near full opacity (left to the painter), grown past
    // every edge, seen from near, across and see-through, past the gradient's
    // ends, turned about one axis, and small.
    constexpr auto kComponents = QGradient::ComponentInterpolation;
    // After name and size come yaw, pitch, distance, scale, opacity, the index of the stops and
    // the line of the gradient. The first row turns by -28 and 18 degrees seen from 1024, at scale
    // 1 and full opacity, with stops 0 from top to foot. Rows that give no mode use the default of
    // the struct.
    const Shade shades[] = {
        {"shaded face", {1920, 1080}, -28, 18, 1024, 1, 1, 0, {0, 0, 0, 1}},
        {"shaded face, faded", {1920, 1080}, -28, 18, 1024, 1, 0.6, 0, {0, 0, 0, 1}},
        {"shaded face, nearly opaque", {1920, 1080}, 20, -8, 1024, 1, 0.999, 0, {0, 0, 0, 1}},
        {"shaded face, grown past the edges", {1920, 1080}, 35, 10, 1024, 2.6, 0.3, 0, {0, 0, 0, 1}},
        {"shaded face, near the eye", {1280, 720}, 45, -25, 900, 1.2, 1, 0, {0, 1, 0, 0}},
        {"shaded across, see-through", {1280, 720}, -50, 5, 1024, 1, 1, 1, {0, 0, 1, 0.3}, kComponents},
        {"shaded face, past the ends", {1080, 1920}, 15, 40, 1024, 1.1, 0.85, 2, {0.2, 0.3, 0.6, 0.7}},
        {"shaded face, one pitch", {1920, 1080}, 0, 30, 1024, 1, 1, 2, {0, 0, 0, 1}},
        {"shaded face, small", {176, 99}, -28, 18, 1024, 0.3, 1, 0, {0, 0, 0, 1}},
    };
    for (const Shade &shade : shades)
        QTest::newRow(shade.name) << shade.size << shadedFace(shade);
    // Turned about an axis seen from near: wholly before the eye, then partly
    // behind it, then an outline of repeated and almost equal points.
    QTest::newRow("slabs turned in perspective") << QSize(1280, 720) << Drawing([](QPainter &p, bool one) {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(150);
        font.setBold(true);
        QPainterPath path;
        path.addText(-330, 50, font, QStringLiteral("DEPTH 3D"));
        const auto turned = [](double degrees, double distance, bool vertical) {
            const double c = std::cos(degrees * M_PI / 180), s = -std::sin(degrees * M_PI / 180) / distance;
            return vertical ? QTransform(c, 0, s, 0, 1, 0, 0, 0, 1) : QTransform(1, 0, 0, 0, c, s, 0, 0, 1);
        };
        p.setPen(Qt::NoPen);
        const QTransform base = QTransform::fromTranslate(640, 360);
        const struct
        {
            double yaw, pitch, distance;
            QColor colour;
        } poses[] = {{-28, 18, 1024, QColor(224, 72, 62)}};
        for (const auto &pose : poses) {
            // Pitch first, then yaw, then the move to the middle of the picture.
            p.setTransform(turned(pose.pitch, pose.distance, false) * turned(pose.yaw, pose.distance, true) * base);
            p.setBrush(pose.colour);
            // From the slab moved by (54, 30) to the one at (0, 0), so the nearest is drawn last.
            for (int n = 6; n >= 0; --n) {
                const QPainterPath layer = path.translated(9 * n, 5 * n);
                one ? drawPathOnePass(p, layer) : p.drawPath(layer);
            }
        }
        QPainterPath repeats;
        repeats.moveTo(-200, -200);
        repeats.lineTo(-200, -200);
        repeats.lineTo(150, -180);
        // Doubles near 150 are about 2.8e-14 apart, so this is a different number from 150
        // although the points all but coincide. The edge between them has almost no length, and
        // working out a direction from it would be unreliable.
        repeats.lineTo(150 + 1e-13, -180);
        repeats.lineTo(180, 120);
        repeats.lineTo(-200 + 1e-13, -200);
        // Two moves in a row: the first starts a subpath without any line, which must add nothing
        // to the fill.
        repeats.moveTo(300, 0);
        repeats.moveTo(320, 10);
        repeats.lineTo(400, 200);
        repeats.lineTo(260, 190);
        p.setTransform(turned(40, 900, true) * base);
        p.setBrush(QColor(47, 199, 164, 180));
        one ? drawPathOnePass(p, repeats) : p.drawPath(repeats);
    });
}

void TestOnePassFill::samePicture()
{
    QFETCH(QSize, size);
    QFETCH(Drawing, draw);
    // Both images start from the same ground. QImage shares its pixels until one copy is painted
    // on, so the first run does not reach the second image.
    QImage plain = ground(size), one = plain;
    {
        // The braces end each painter before the images are compared.
        QPainter p(&plain);
        p.setRenderHint(QPainter::Antialiasing);
        draw(p, false);
    }
    {
        QPainter p(&one);
        p.setRenderHint(QPainter::Antialiasing);
        draw(p, true);
    }
    QCOMPARE(differingPixels(plain, one), 0);
}

namespace {

// A picture-sized card turned about a vertical axis through pivot, seen from
// 1.6 times its larger side, then moved along by dx: a turned intro card.
QTransform turnedCard(QSize size, double degrees, QPointF pivot, double dx)
{
    // For a card of 1920 by 1080 the eye is 3072 away.
    const double d = 1.6 * std::max(size.width(), size.height());
    const double a = degrees * M_PI / 180;
    // The pivot is moved to the origin, the card turned there, then moved back and along by dx, so
    // points on the axis keep their x but for dx. At 35 degrees about x = 960, the card's left
    // edge is divided by about 1.18 and lands near x = 293; its right edge is divided by about
    // 0.82 and lands near x = 1918.
    return QTransform::fromTranslate(-pivot.x(), -pivot.y())
        * QTransform(std::cos(a), 0, -std::sin(a) / d, 0, 1, 0, 0, 0, 1)
        * QTransform::fromTranslate(pivot.x() + dx, pivot.y());
}

Drawing cardFill(QRectF rect, QBrush brush, QTransform turn, double opacity = 1)
{
    return Drawing([=](QPainter &p, bool one) {
        p.setTransform(turn);
        p.setOpacity(opacity);
        // fillRectOnePass() says whether it took the fill. If not, the painter fills the
        // rectangle, so nothing is drawn twice and nothing is left out.
        if (!one || !fillRectOnePass(p, rect, brush))
            p.fillRect(rect, brush);
    });
}

QBrush cardBase(QRectF rect, QColor from, QColor to)
{
    QLinearGradient base(rect.topLeft(), rect.bottomRight());
    base.setColorAt(0, from);
    base.setColorAt(1, to);
    return base;
}

QBrush cardGlow(QPointF centre, double radius, QColor colour, int alpha)
{
    QRadialGradient glow(centre, radius);
    colour.setAlpha(alpha);
    glow.setColorAt(0, colour);
    // The colour was passed by value, so its alpha can be changed here. The outer stop keeps the
    // same red, green and blue, and the glow fades to nothing without changing its tint; past the
    // radius it stays transparent.
    colour.setAlpha(0);
    glow.setColorAt(1, colour);
    return glow;
}

// Letters turned with the card and filled through a clip rectangle set under
// the card's transform, the letters themselves moved by `at` after it.
Drawing throughClip(QRectF clip, QColor colour, double degrees, QPointF at)
{
    return Drawing([=](QPainter &p, bool one) {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(103);
        font.setBold(true);
        QPainterPath letters;
        letters.addText(0, 0, font, QStringLiteral("Evening News"));
        const QSize hd(1920, 1080);
        p.setTransform(turnedCard(hd, degrees, QPointF(960, 540), 0));
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        // Taken before the move by `at`. The clip belongs to the card, while the letters alone are
        // moved, so a transform read after translate() would move the clip with them.
        const QTransform card = p.combinedTransform();
        if (one) {
            p.translate(at);
            if (!fillPathThroughOnePass(p, letters, clip, card))
                p.drawPath(letters);
            return;
        }
        // The clip is set before the move for the same reason. It has to intersect: windowed() has
        // already clipped this painter to its window, and the default would replace that clip.
        p.setClipRect(clip, Qt::IntersectClip);
        p.translate(at);
        p.drawPath(letters);
    });
}

} // namespace

// Held fills kept to a window give the pixels of the painter clipped to it,
// there and (untouched) everywhere else, including what is handed back.
void TestOnePassFill::windowed_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("window");
    QTest::addColumn<Drawing>("draw");
    // Letters moved by fractions of a pixel, over one another, see-through
    // and opaque, as an extrusion draws them.
    const auto copies = [](const char *family, int pixels, const char *words, QTransform base, int count, QPointF step,
                           int alpha) {
        return Drawing([=](QPainter &p, bool one) {
            QFont font(QString::fromLatin1(family));
            font.setPixelSize(pixels);
            QPainterPath path;
            path.addText(0, 0, font, QString::fromUtf8(words));
            p.setTransform(base);
            p.setPen(Qt::NoPen);
            // The copy moved furthest is drawn first. Two of three copies take the given alpha and
            // every third is opaque.
            for (int j = count; j >= 1; --j) {
                p.setBrush(QColor(40 + 2 * j, 200 - j, 90 + j, j % 3 ? alpha : 255));
                const QPainterPath moved = path.translated(step * j);
                one ? drawPathOnePass(p, moved) : p.drawPath(moved);
            }
        });
    };
    const QTransform at = QTransform::fromTranslate(80.37, 300.81);
    // The step has a length of 1 and points about 50 degrees down from level, so each copy falls
    // on other fractions of a pixel.
    const QPointF slant(0.6427876, 0.7660444);
    QTest::newRow("columns through letters") << QSize(1280, 720) << QRect(301, 0, 257, 720)
                                             << copies("DejaVu Sans", 160, "JORV TITLES!", at, 60, slant, 140);
    QTest::newRow("rows through letters") << QSize(1280, 720) << QRect(0, 233, 1280, 61)
                                          << copies("Liberation Serif", 130, "Agsw&Ql 8%", at, 40, slant, 200);
    QTest::newRow("box, opaque") << QSize(960, 540) << QRect(123, 211, 190, 77)
                                 << copies("DejaVu Sans Mono", 97, "I-l W", at, 30, QPointF(1, 0), 255);
    // The window starts outside the picture. What is left of it inside is 110 columns and 280 rows
    // from the top left corner.
    QTest::newRow("past the picture's edges")
        << QSize(640, 360) << QRect(-50, -20, 160, 300)
        << copies("DejaVu Sans", 200, "Q8", QTransform::fromTranslate(-20.5, 150.25), 25, QPointF(-0.4, 0.9), 120);
    // Three columns are kept, so nearly every shape crosses both sides of the window.
    QTest::newRow("scaled and turned") << QSize(800, 600) << QRect(390, 0, 3, 600)
                                       << copies("DejaVu Serif", 120, "Ring", QTransform(0.9, 0.3, -0.3, 0.9, 200, 250),
                                                 20, QPointF(0.33, 0.5), 160);
    // A window without width must leave the whole picture as it was, just as the painter's empty
    // clip does.
    QTest::newRow("empty window") << QSize(640, 360) << QRect(300, 100, 0, 50)
                                  << copies("DejaVu Sans", 120, "O", at, 10, slant, 255);
    // The faces open a batch of their own while the one of windowed() is open, so an inner batch
    // has to work within an outer one and keep to the same window.
    QTest::newRow("outlined faces") << QSize(1280, 720) << QRect(211, 0, 301, 720) << outlinedFaces(1.3, 1);
    QTest::newRow("handed back: rectangles, a gradient")
        << QSize(640, 360) << QRect(100, 50, 260, 200) << Drawing([](QPainter &p, bool one) {
               p.setPen(Qt::NoPen);
               QPainterPath box;
               box.addRect(QRectF(30.5, 20.25, 400, 150));
               QLinearGradient shade(0, 0, 640, 0);
               shade.setColorAt(0, QColor(255, 0, 0, 128));
               shade.setColorAt(1, QColor(0, 0, 255, 200));
               for (int j = 0; j < 6; ++j) {
                   p.setBrush(j % 2 ? QBrush(shade) : QBrush(QColor(20, 200, 90, 150)));
                   const QPainterPath moved = box.translated(17.3 * j, 9.1 * j);
                   one ? drawPathOnePass(p, moved) : p.drawPath(moved);
               }
           });
    // Rectangles turned in perspective, each filled in one walk over a band
    // of rows (nothing handed back, or the pixels outside it would differ):
    // a linear gradient with opaque and see-through stops, a radial one (its
    // focal point the centre) at its edge, faded, seen nearly edge on and
    // small, and a solid shade.
    const QSize hd(1920, 1080);
    const QRectF card(0, 0, 1920, 1080);
    const QPointF middle = card.center();
    QTest::newRow("turned card, opaque gradient")
        << hd << QRect(0, 270, 1920, 135)
        << cardFill(card, cardBase(card, QColor(12, 20, 38), QColor(60, 24, 80)), turnedCard(hd, 35, middle, 0));
    QTest::newRow("turned card, see-through gradient")
        << hd << QRect(0, 0, 1920, 90)
        << cardFill(card, cardBase(card, QColor(12, 20, 38, 200), QColor(255, 240, 80, 40)),
                    turnedCard(hd, -62, middle, 0));
    QTest::newRow("turned card, glow") << hd << QRect(0, 405, 1920, 136)
                                       << cardFill(card, cardGlow(QPointF(700, 410), 1026, QColor(242, 183, 5), 58),
                                                   turnedCard(hd, 28, middle, 0));
    // The glow ends 600 from its centre, so part of the card lies past the last stop and must stay
    // as it was. The opacity of 0.6 comes on top of the colour's own alpha.
    QTest::newRow("turned card, glow past its edge, faded")
        << hd << QRect(0, 900, 1920, 180)
        << cardFill(card, cardGlow(QPointF(1500, 410), 600, QColor(40, 160, 255), 255), turnedCard(hd, -45, middle, 0),
                    0.6);
    // At 86 degrees the card, 1920 wide, covers about 148 pixels, from near x = 909 to near x =
    // 1057. From one pixel to the next the place in the gradient therefore moves a long way.
    QTest::newRow("turned card, opaque glow nearly edge on")
        << hd << QRect(0, 500, 1920, 60)
        << cardFill(card, cardGlow(QPointF(960, 540), 800, QColor(200, 30, 30), 255), turnedCard(hd, 86, middle, 0));
    // The pivot is the card's left edge, which lands at x = 430.6 after the move. Column 430 is
    // therefore partly covered, and the window begins at 431, just to its right.
    QTest::newRow("cube side, glow, moved by a fraction")
        << hd << QRect(431, 135, 1489, 135)
        << cardFill(card, cardGlow(QPointF(1100, 410), 1026, QColor(242, 183, 5), 58),
                    turnedCard(hd, -50, QPointF(0, 540), 430.6));
    // Here the pivot is the right edge, which lands at x = 1489.4. The window's last column is
    // 1488, so the partly covered column is left out.
    QTest::newRow("cube side, shade") << hd << QRect(0, 810, 1489, 135)
                                      << cardFill(card, QColor(0, 0, 0, 123),
                                                  turnedCard(hd, 40, QPointF(1920, 540), -430.6));
    // Letters through a clip turned with them: cut by its lower edge, by
    // its upper edge and see-through, and wholly inside it.
    QTest::newRow("letters through a turned clip")
        << hd << QRect(0, 540, 1920, 135)
        << throughClip(QRectF(0, 520, 1920, 110), QColor(255, 255, 255), 40, QPointF(620, 640));
    QTest::newRow("see-through letters through a turned clip")
        << hd << QRect(0, 500, 1920, 190)
        << throughClip(QRectF(0, 585, 1920, 140), QColor(0, 0, 0, 90), -35, QPointF(623.2, 644.3));
    QTest::newRow("letters wholly inside a turned clip")
        << hd << QRect(0, 520, 1920, 160)
        << throughClip(QRectF(0, 480, 1920, 220), QColor(240, 200, 40, 230), 62, QPointF(600, 640));
    QTest::newRow("small turned card, glow")
        << QSize(176, 99) << QRect(0, 30, 176, 17)
        << cardFill(QRectF(0, 0, 176, 99), cardGlow(QPointF(60, 37), 94, QColor(242, 183, 5), 58),
                    turnedCard(QSize(176, 99), 30, QPointF(88, 49.5), 0));
}

void TestOnePassFill::windowed()
{
    QFETCH(QSize, size);
    QFETCH(QRect, window);
    QFETCH(Drawing, draw);
    QImage clipped = ground(size), one = clipped;
    {
        QPainter p(&clipped);
        p.setRenderHint(QPainter::Antialiasing);
        // The reference is the painter's own clip; the other run sets none and relies on the
        // window alone, so a pixel drawn outside it shows as a difference.
        p.setClipRect(window);
        draw(p, false);
    }
    {
        QPainter p(&one);
        p.setRenderHint(QPainter::Antialiasing);
        // The window has to be made before the batch. Locals are destroyed in reverse order, so
        // the batch ends first and puts down what it holds while the window still stands, and both
        // end before the painter.
        const OnePassWindow kept(window);
        const OnePassBatch batch;
        draw(p, true);
    }
    // The whole pictures are compared, not just the window, so the untouched ground around it is
    // checked too.
    QCOMPARE(differingPixels(clipped, one), 0);
}

// The letters need Qt's fonts, which need a GUI application, so the main function without one
// would not do here.
QTEST_MAIN(TestOnePassFill)
#include "tst_onepassfill.moc"
