/*
 * Checks that painting a picture in horizontal bands gives exactly the pixels that one painter
 * gives for the whole of it. Each data row carries a size, a band count and a paint function; the
 * test runs the function once on a plain QPainter and once through afx::paintInBands(), on copies
 * of the same noise. The paint functions set up any painter state they need themselves, because a
 * band's painter starts from the defaults.
 */
#include "editor/effects/vfx/bandpainter.h"

#include "editor/effects/afx.h"

#include <QPainter>
#include <QRandomGenerator>
#include <QtTest>

#include <functional>

using namespace editor;

using Paint = std::function<void(QPainter &, const QImage &)>;
// Lets QTest store a Paint in a data column; it must stand outside any namespace and before the
// first use.
Q_DECLARE_METATYPE(Paint)

class TestBandPainter : public QObject
{
    Q_OBJECT

private slots:
    void bandsPaintAsOnePainter_data();
    void bandsPaintAsOnePainter();
};

namespace {

// The fixed seed gives the same picture on every run, so a mismatch can be repeated.
QImage noise(QSize size, uint seed)
{
    QRandomGenerator random(seed);
    QImage p(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            const QRgb n = random.generate();
            // Blocks of 5 by 3 pixels are made opaque where the block sum is a multiple of 4; the
            // others keep random alpha. setPixel stores the word as it is, so it must be
            // premultiplied first.
            p.setPixel(x, y, qPremultiply((x / 5 + y / 3) % 4 == 0 ? (n | 0xff000000u) : n));
        }
    return p;
}

} // namespace

void TestBandPainter::bandsPaintAsOnePainter_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("bands");
    QTest::addColumn<Paint>("paint");
    const Paint darkAndHaze = [](QPainter &p, const QImage &other) {
        p.setCompositionMode(QPainter::CompositionMode_SourceAtop);
        p.fillRect(QRect(QPoint(0, 0), other.size()), QColor(20, 25, 35, 84));
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.setRenderHint(QPainter::Antialiasing);
        p.drawImage(QRect(QPoint(0, 0), other.size()), other);
    };
    const Paint behindAndPlus = [](QPainter &p, const QImage &other) {
        p.setCompositionMode(QPainter::CompositionMode_DestinationOver);
        p.drawImage(0, 0, other);
        p.setCompositionMode(QPainter::CompositionMode_Plus);
        p.drawImage(QPointF(0, 0), other);
        // SourceIn leaves black with the alpha that was there scaled by 100/255, so an opaque
        // pixel ends at alpha 100.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(QRect(QPoint(0, 0), other.size()), QColor(0, 0, 0, 100));
    };
    const Paint scaledUpright = [](QPainter &p, const QImage &other) {
        const QSizeF size = other.size();
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRect(QPoint(0, 0), other.size()), other.scaled(other.size() / 8));
        p.setOpacity(0.5);
        for (int n = 6; n >= 1; --n) {
            // From 1.456 down to 0.826 times the picture's size, so the larger boxes run over its
            // edges. At 333 wide the first one starts near x = -99. Each band has to pick the same
            // source pixels for these fractional boxes as the whole picture does.
            QRectF box(QPointF(0, 0), size * 0.7 * (1 + 0.18 * n));
            box.moveCenter(QPointF(size.width() * 0.43, size.height() * 0.61));
            p.drawImage(box, other);
        }
        p.setOpacity(1);
        p.drawImage(QRectF(-13.3, 7.6, size.width() * 0.37, size.height() * 0.41), other.mirrored(true, true));
    };
    const Paint placedOff = [](QPainter &p, const QImage &other) {
        p.drawImage(QPointF(17.4, 9.6),
                    other.scaled(other.size() * 0.7, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    };
    QTest::newRow("darker sky and haze") << QSize(333, 187) << 3 << darkAndHaze;
    QTest::newRow("darker sky and haze, 16 bands") << QSize(480, 270) << 16 << darkAndHaze;
    QTest::newRow("behind, plus and cut") << QSize(333, 187) << 5 << behindAndPlus;
    QTest::newRow("scaled upright") << QSize(333, 187) << 3 << scaledUpright;
    QTest::newRow("scaled upright, 16 bands") << QSize(480, 270) << 16 << scaledUpright;
    QTest::newRow("scaled upright, tall") << QSize(97, 301) << 7 << scaledUpright;
    QTest::newRow("placed between pixels") << QSize(333, 187) << 16 << placedOff;
    // 40 rows for 16 bands, fewer than three rows each if all were used.
    QTest::newRow("under 64 rows") << QSize(200, 40) << 16 << scaledUpright;
}

void TestBandPainter::bandsPaintAsOnePainter()
{
    QFETCH(QSize, size);
    QFETCH(int, bands);
    QFETCH(Paint, paint);
    const QImage under = noise(size, 1), other = noise(size, 2);
    QImage expected = under.copy();
    {
        QPainter p(&expected);
        paint(p, other);
    }
    QImage got = under.copy();
    // Holds the band count until the test returns, so it has to be created before the call below.
    afx::ScopedBandCount fixed(bands);
    afx::paintInBands(got, [&](QPainter &p) { paint(p, other); });
    QCOMPARE(got, expected);
    // Rules out a match in which neither way painted anything.
    QVERIFY(got != under);
}

QTEST_MAIN(TestBandPainter)
#include "tst_bandpainter.moc"
