/*
 * Checks the designs that cover the picture with an opaque frame and leave a transparent window
 * for the programme. draw() renders a frame, and gfxNextVideoWindow() tells where the window is
 * for the same item, size and time. The tests then sample pixels inside the window, just outside
 * it and at the picture's corners. Both calls must get the same times, or the samples would miss
 * the hole.
 */
#include "studio/engine/gfx/gfxitem.h"
#include "studio/engine/gfx/gfxrenderer.h"

#include <QImage>
#include <QPainter>
#include <QTest>

namespace {

constexpr int kW = 1920;
constexpr int kH = 1080;
constexpr int kFirstNextVideo = 1900;

QImage draw(const GfxItem &item, double timeMs, double exitMs = -1)
{
    QImage picture(kW, kH, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    renderGfx(item, painter, QRectF(0, 0, kW, kH), timeMs, exitMs, 0.05, 0.93);
    painter.end();
    return picture;
}

} // namespace

class TestGfxNextVideo : public QObject
{
    Q_OBJECT

private slots:
    void framesTheWindow_data();
    void framesTheWindow();
    void lightAccentTakesDarkInk();
};

void TestGfxNextVideo::framesTheWindow_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("border");
    // 20 types, 1900 to 1919; in each design styles 2, 3 and 4 have a border around the window.
    for (int design = 0; design < 4; ++design)
        for (int style = 0; style < 5; ++style)
            QTest::addRow("design %d style %d", design, style) << kFirstNextVideo + 5 * design + style << (style >= 2);
}

void TestGfxNextVideo::framesTheWindow()
{
    QFETCH(int, type);
    QFETCH(bool, border);
    GfxItem item = GfxItem::defaults(type);
    item.entrance = 6; // generic motions never apply to this category
    item.exit = 3;
    QVERIFY(opaqueBounds(draw(item, 0)).isEmpty());

    const QImage on = draw(item, 1500);
    const QRectF window = gfxNextVideoWindow(item, kW, kH, 1500, -1);
    // The programme shows through the hole; the frame is opaque around it.
    QCOMPARE(qAlpha(on.pixel(window.center().toPoint())), 0);
    // About 32 px in from the window's top left corner, so the hole is also checked near a corner
    // and not just at its centre.
    QCOMPARE(qAlpha(on.pixel(int(window.left() + 0.03 * kH), int(window.top() + 0.03 * kH))), 0);
    QCOMPARE(qAlpha(on.pixel(2, 2)), 255);
    QCOMPARE(qAlpha(on.pixel(kW - 3, kH - 3)), 255);
    // 0.0045 x 1080 is about 5 px outside the window, where a border would run; 0.02 x 1080 is
    // about 22 px, beyond it on the plain frame. The two colours may differ only for the styles
    // with a border.
    const QRgb edge = on.pixel(int(window.left() - 0.0045 * kH), int(window.center().y()));
    const QRgb beside = on.pixel(int(window.left() - 0.02 * kH), int(window.center().y()));
    QCOMPARE(edge != beside, border);

    // The exit fades the frame while the window grows back to the whole picture.
    const QImage leaving = draw(item, 5000, 250);
    QVERIFY(qAlpha(leaving.pixel(2, 2)) < 255);
    // After 500 ms of exit nothing may be left, although the item's own exit motion was set to 3.
    QVERIFY(opaqueBounds(draw(item, 5000, 500)).isEmpty());
}

void TestGfxNextVideo::lightAccentTakesDarkInk()
{
    GfxItem item = GfxItem::defaults(kFirstNextVideo + 2);
    item.accent = QColor(250, 240, 200);
    const QImage on = draw(item, 1500);
    const QRectF window = gfxNextVideoWindow(item, kW, kH, 1500, -1);
    // The border must turn dark on a light accent to stay visible. The frame itself keeps the
    // accent unchanged, as the corner pixel shows.
    QCOMPARE(QColor(on.pixel(int(window.left() - 0.0045 * kH), int(window.center().y()))), QColor(16, 18, 24));
    QCOMPARE(QColor(on.pixel(2, 2)), item.accent);
}

QTEST_MAIN(TestGfxNextVideo)
#include "tst_gfxnextvideo.moc"
