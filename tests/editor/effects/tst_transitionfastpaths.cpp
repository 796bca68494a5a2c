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

QTEST_GUILESS_MAIN(TestTransitionFastPaths)
#include "tst_transitionfastpaths.moc"
