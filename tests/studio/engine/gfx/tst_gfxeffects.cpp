/*
 * Draws the full-picture effects, types 1000 to 1054, through renderGfx() onto a transparent image
 * and judges them by the alpha and colour of single pixels. One data-driven test puts every effect
 * through the same life: empty at the start, visible later, gone after the exit. The other tests
 * pin the geometry and timing of three effects whose numbers can be worked out by hand. All of
 * them go through draw(), which builds a fresh item and image on each call.
 */
#include "studio/engine/gfx/gfxitem.h"
#include "studio/engine/gfx/gfxrenderer.h"

#include <QImage>
#include <QPainter>
#include <QTest>

namespace {

constexpr int kW = 640;
constexpr int kH = 360;
constexpr int kFirstEffect = 1000;
constexpr int kEffects = 55;
// A moment when every effect shows: inside a glitch burst and half way through a light sweep.
constexpr double kShowingMs = 35700;

// An exitMs of -1 means that the item has not begun to leave; from 0 on it is the time since the
// exit began.
QImage draw(int type, double timeMs, double exitMs = -1, QSize size = QSize(kW, kH))
{
    const GfxItem item = GfxItem::defaults(type);
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    renderGfx(item, painter, QRectF(QPointF(0, 0), QSizeF(size)), timeMs, exitMs, 0.05, 0.93);
    painter.end();
    return picture;
}

int visiblePixels(const QImage &picture)
{
    int n = 0;
    for (int y = 0; y < picture.height(); ++y) {
        // The image format stores 32 bits per pixel with alpha in the top byte, so a row can be
        // read as QRgb. Premultiplying changes the colour bytes but not alpha.
        const QRgb *line = reinterpret_cast<const QRgb *>(picture.constScanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            n += qAlpha(line[x]) > 0;
    }
    return n;
}

} // namespace

class TestGfxEffects : public QObject
{
    Q_OBJECT

private slots:
    void envelope_data();
    void envelope();
    void lightningStrikes();
    void cinemaBars_data();
    void cinemaBars();
    void interlaceRowsSwap();
};

void TestGfxEffects::envelope_data()
{
    QTest::addColumn<int>("type");
    for (int i = 0; i < kEffects; ++i)
        QTest::newRow(qPrintable(QString::number(kFirstEffect + i))) << kFirstEffect + i;
}

void TestGfxEffects::envelope()
{
    QFETCH(int, type);
    // At time 0 an effect must not show at all, otherwise it would pop in with its first frame.
    QCOMPARE(visiblePixels(draw(type, 0)), 0);
    const QImage on = draw(type, kShowingMs);
    QVERIFY(visiblePixels(on) > 0);
    // Drawn from the time alone: the same picture again after another frame.
    draw(type, 90000);
    QCOMPARE(draw(type, kShowingMs), on);
    // 500 ms after the exit began the picture must be empty, even at a moment when the effect
    // would otherwise show.
    QCOMPARE(visiblePixels(draw(type, kShowingMs, 500)), 0);
}

void TestGfxEffects::lightningStrikes()
{
    constexpr int thunderstorm = kFirstEffect + 35;
    const QImage strike = draw(thunderstorm, 4500, -1, QSize(1280, 720));
    const QImage after = draw(thunderstorm, 4900, -1, QSize(1280, 720));
    // The flash lights every corner; the white core of the bolt runs from the top down to 0.63 of the height.
    QVERIFY(qAlpha(strike.pixel(2, 700)) > qAlpha(after.pixel(2, 700)) + 60);
    // Both start outside the range they search for, so if no pure white pixel is found, top stays
    // 720 and the comparison with 0 fails.
    int top = 720;
    int bottom = -1;
    for (int y = 0; y < 720; ++y)
        for (int x = 0; x < 1280; ++x) {
            const QRgb p = strike.pixel(x, y);
            if (qAlpha(p) == 255 && qRed(p) == 255 && qGreen(p) == 255 && qBlue(p) == 255) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    QCOMPARE(top, 0);
    // 0.63 x 720 = 453.6, so the lowest white row may lie from 451 to 456.
    QVERIFY2(std::abs(bottom - 0.63 * 720) <= 3, qPrintable(QString::number(bottom)));
    QCOMPARE(qAlpha(after.pixel(640, 5)) < 150, true);
}

void TestGfxEffects::cinemaBars_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("bar");
    QTest::newRow("16:9") << QSize(1920, 1080) << 138; // (1080 - 1920 / 2.39) / 2 = 138.3
    // 2560 / 2.39 is about 1071, more than the height of 1000. The bar height would be negative,
    // so nothing may be drawn.
    QTest::newRow("wider than 2.39") << QSize(2560, 1000) << 0;
}

void TestGfxEffects::cinemaBars()
{
    QFETCH(QSize, size);
    QFETCH(int, bar);
    constexpr int cinemaBars = kFirstEffect + 33;
    const QImage picture = draw(cinemaBars, 2000, -1, size);
    const int h = size.height();
    if (bar == 0) {
        QCOMPARE(visiblePixels(picture), 0);
        return;
    }
    // With bars of 138.3 px, row 137 is fully covered and row 139 is clear. Row 138 is covered
    // only in part and is left out; at the bottom the same goes for row 941.
    QCOMPARE(QColor(picture.pixel(10, bar - 1)), QColor(Qt::black));
    QCOMPARE(QColor(picture.pixel(10, h - bar)), QColor(Qt::black));
    QCOMPARE(qAlpha(picture.pixel(10, bar + 1)), 0);
    QCOMPARE(qAlpha(picture.pixel(10, h - bar - 2)), 0);
    // Half way through the exit the bars are half drawn back.
    const QImage leaving = draw(cinemaBars, 2000, 250, size);
    // Half of 138.3 is about 69, so row 71 is already clear while row 67 is still solid.
    QCOMPARE(qAlpha(leaving.pixel(10, bar / 2 + 2)), 0);
    QCOMPARE(qAlpha(leaving.pixel(10, bar / 2 - 2)), 255);
}

void TestGfxEffects::interlaceRowsSwap()
{
    constexpr int interlace = kFirstEffect + 19;
    // f = max(360 / 360, 2) = 2 px rows; at 1000 ms the step is even (rows from 0), at 1050 ms odd (rows from f).
    const QImage even = draw(interlace, 1000);
    const QImage odd = draw(interlace, 1050);
    // Rows 0 and 1 belong to a line on the even step, rows 2 and 3 on the odd one.
    QCOMPARE(qAlpha(even.pixel(5, 1)), 38);
    QCOMPARE(qAlpha(even.pixel(5, 2)), 0);
    QCOMPARE(qAlpha(odd.pixel(5, 1)), 8);
    // On the odd step the rows between the lines still hold an alpha of 8, so the line rows are
    // checked against a lower bound instead of an exact value.
    QVERIFY(qAlpha(odd.pixel(5, 2)) > 38);
}

QTEST_MAIN(TestGfxEffects)
#include "tst_gfxeffects.moc"
