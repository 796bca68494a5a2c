// The fast forms of the film dissolve, the hyperspace jump and the portal
// against the straightforward code they replaced, kept here as reference.
#include "editor/effects/transitionrenderer.h"
#include "editor/model/keyframe.h"

#include <QtTest>

#include <array>
#include <cmath>

using namespace editor;

class TestTransitionFastPaths : public QObject
{
    Q_OBJECT

private slots:
    void filmDissolveAsBefore_data();
    void filmDissolveAsBefore();
    void kosmosWarpAsBefore_data();
    void kosmosWarpAsBefore();
};

namespace {

// Premultiplied pixels of every kind: opaque, clear and translucent.
QImage noisePicture(QSize size, uint32_t seed)
{
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y) {
        auto *row = reinterpret_cast<uint32_t *>(out.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            const uint32_t kind = (seed >> 28) & 3;
            const uint32_t alpha = kind == 0 ? 0 : kind == 1 ? (seed >> 20) & 255 : 255;
            uint32_t p = alpha << 24;
            for (int s = 0; s < 24; s += 8) {
                seed = seed * 1664525u + 1013904223u;
                p |= (alpha ? (seed >> 16) % (alpha + 1) : 0) << s;
            }
            row[x] = p;
        }
    }
    return out;
}

QImage formerFilmDissolve(const QImage &a, const QImage &b, double progress)
{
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
    const float c = float(transitions::clamp01(ease(0, progress))), ic = 1 - c;
    QImage out(a.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < a.height(); ++y) {
        const auto *pa = reinterpret_cast<const uint32_t *>(a.constScanLine(y));
        const auto *pb = reinterpret_cast<const uint32_t *>(b.constScanLine(y));
        auto *dst = reinterpret_cast<uint32_t *>(out.scanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const uint32_t pixelA = pa[x], pixelB = pb[x];
            const uint32_t alpha = uint32_t(std::lround(float(pixelA >> 24) * ic + float(pixelB >> 24) * c));
            uint32_t o = alpha << 24;
            for (int s = 0; s < 24; s += 8) {
                const float v = linear[(pixelA >> s) & 255] * ic + linear[(pixelB >> s) & 255] * c;
                o |= std::min<uint32_t>(bytes[size_t(std::lround(v * 4095))], alpha) << s;
            }
            dst[x] = o;
        }
    }
    return out;
}

// The hyperspace jump as it was: ten zoomed copies sampled pixel by pixel,
// star lines on a picture of their own, both added by the painter.
QImage formerZoomStreaks(const QImage &source, const double (&zooms)[10])
{
    struct Tap
    {
        int i0 = 0, i1 = 0;
        uint32_t f = 0;
        bool inside = false;
    };
    auto tap = [](double centre, int at, double zoom, int size) {
        const double s = centre + (at + 0.5 - centre) / zoom - 0.5;
        Tap t;
        t.inside = !(s < -0.5 || s > size - 0.5);
        const double c = std::clamp(s, 0.0, double(size - 1));
        t.i0 = int(c);
        t.i1 = std::min(t.i0 + 1, size - 1);
        t.f = uint32_t((c - t.i0) * 256);
        return t;
    };
    const int w = source.width(), h = source.height();
    QImage out(source.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y) {
        auto *dst = reinterpret_cast<uint32_t *>(out.scanLine(y));
        for (int x = 0; x < w; ++x) {
            uint32_t rb = 0, ag = 0;
            for (int i = 0; i < 10; ++i) {
                const Tap r = tap(h / 2.0, y, zooms[i], h), c = tap(w / 2.0, x, zooms[i], w);
                if (!r.inside || !c.inside)
                    continue;
                const auto *r0 = reinterpret_cast<const uint32_t *>(source.constScanLine(r.i0));
                const auto *r1 = reinterpret_cast<const uint32_t *>(source.constScanLine(r.i1));
                const uint32_t p = transitions::bilinear(r0[c.i0], r0[c.i1], r1[c.i0], r1[c.i1], c.f, r.f);
                rb += p & 0xFF00FFu;
                ag += (p >> 8) & 0xFF00FFu;
            }
            const uint32_t sum[4] = {rb & 0xFFFFu, ag & 0xFFFFu, rb >> 16, ag >> 16};
            uint32_t o = 0;
            for (int k = 0; k < 4; ++k)
                o |= std::min<uint32_t>((sum[k] + 5) / 10, 255) << (8 * k);
            dst[x] = o;
        }
    }
    return out;
}

double unitHash(uint32_t i, uint32_t key)
{
    return double(transitions::hashStep((i * 73856093u) ^ key) & 0xFFFFFFu) / 16777215.0;
}

QImage formerKosmosWarp(const QImage &a, const QImage &b, int d, double progress, const QColor &tint)
{
    using namespace transitions;
    const double c = clamp01(ease(0, progress)), W = a.width(), H = a.height();
    const double k = c < 0.5 ? smoothstep(clamp01(2 * c)) : 1 - smoothstep(clamp01(2 * c - 1));
    const QImage &source = c < 0.5 ? a : b;
    if (k < 0.0001)
        return source.copy();
    const QColor colour = tint.isValid() ? tint : QColor(Qt::white);
    const double R = std::hypot(W, H) / 2, Lk = R * k;
    double zooms[10];
    for (int i = 0; i < 10; ++i)
        zooms[i] = d % 2 == 0 ? 1 + k * 0.55 * i / 10 : 1 - k * 0.35 * i / 10;
    QImage out = formerZoomStreaks(source, zooms);
    QImage lines = blankPicture(a.size());
    {
        QPainter painter(&lines);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setCompositionMode(QPainter::CompositionMode_Plus);
        const double width = std::max(W / 900, 1.0);
        for (uint32_t i = 0; i < 140; ++i) {
            const double phi = unitHash(i, 0x1629DC39u) * 2 * M_PI;
            QColor line = colour;
            line.setAlphaF(float(clamp01((unitHash(i, 0x2B3E3726u) * 0.6 + 0.4) * k)));
            const double s0 = (unitHash(i, 0xF5743B6Du) * 0.9 + 0.08) * R;
            const double s1 = s0 + (unitHash(i, 0xAEA438EDu) * 0.5 + 0.15) * Lk;
            painter.setPen(QPen(QBrush(line), width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
            painter.drawLine(QPointF(W / 2 + std::cos(phi) * s0, H / 2 + std::sin(phi) * s0),
                             QPointF(W / 2 + std::cos(phi) * s1, H / 2 + std::sin(phi) * s1));
        }
    }
    QColor flash = colour;
    flash.setAlphaF(float(clamp01(std::pow(std::sin(c * M_PI), 8))));
    QPainter painter(&out);
    painter.setCompositionMode(QPainter::CompositionMode_Plus);
    painter.drawImage(0, 0, lines);
    painter.fillRect(QRectF(0, 0, W, H), flash);
    return out;
}

Transition record(const QString &kind, int direction)
{
    Transition t;
    t.kind = kind;
    t.length = 25;
    t.direction = direction;
    t.ease = 0;
    return t;
}

} // namespace

void TestTransitionFastPaths::filmDissolveAsBefore_data()
{
    QTest::addColumn<double>("progress");
    for (double p : {0.013, 0.25, 0.5, 0.61, 0.777, 0.999})
        QTest::newRow(qPrintable(QString::number(p))) << p;
}

void TestTransitionFastPaths::filmDissolveAsBefore()
{
    QFETCH(double, progress);
    const QSize size(333, 187);
    const QImage a = noisePicture(size, 7), b = noisePicture(size, 99);
    const QImage fast = transitionRenderer(record("filmDissolve", 0), a, b, progress, 1);
    const QImage former = formerFilmDissolve(a, b, progress);
    QCOMPARE(fast.size(), size);
    QVERIFY(fast == former);
}

void TestTransitionFastPaths::kosmosWarpAsBefore_data()
{
    QTest::addColumn<int>("direction");
    QTest::addColumn<double>("progress");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<QSize>("size");
    const QSize odd(333, 187), wide(1280, 720);
    QTest::newRow("growing early") << 0 << 0.15 << QColor() << odd;
    QTest::newRow("growing mid") << 0 << 0.49 << QColor(232, 170, 60) << odd;
    QTest::newRow("growing late") << 2 << 0.7 << QColor(20, 200, 255) << odd;
    QTest::newRow("shrinking early") << 1 << 0.2 << QColor(232, 170, 60) << odd;
    QTest::newRow("shrinking mid") << 3 << 0.5 << QColor() << odd;
    QTest::newRow("wide mid") << 0 << 0.45 << QColor(232, 170, 60) << wide;
    QTest::newRow("wide shrinking") << 1 << 0.6 << QColor(232, 170, 60) << wide;
}

void TestTransitionFastPaths::kosmosWarpAsBefore()
{
    QFETCH(int, direction);
    QFETCH(double, progress);
    QFETCH(QColor, colour);
    QFETCH(QSize, size);
    const QImage a = noisePicture(size, 3), b = noisePicture(size, 4);
    Transition t = record("kosmosWarp", direction);
    t.color = colour;
    // Twice: the second frame finds the first one's kept pictures.
    for (int run = 0; run < 2; ++run) {
        const QImage fast = transitionRenderer(t, a, b, progress - 0.1 * (1 - run), 1);
        QVERIFY2(fast == formerKosmosWarp(a, b, direction, progress - 0.1 * (1 - run), colour),
                 qPrintable(QStringLiteral("run %1").arg(run)));
    }
}

QTEST_GUILESS_MAIN(TestTransitionFastPaths)
#include "tst_transitionfastpaths.moc"
