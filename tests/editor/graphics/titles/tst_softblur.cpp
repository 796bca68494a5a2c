// The title blur that skips empty margins gives the shared blur's bytes.
#include "editor/graphics/titles/softblur.h"
#include "editor/render/masks.h"

#include <QPainter>
#include <QtTest>

#include <thread>
#include <vector>

using namespace editor;

class TestSoftBlur : public QObject
{
    Q_OBJECT
private slots:
    void sameBytes_data();
    void sameBytes();
    void partsApart_data();
    void partsApart();
};

namespace {

QImage shapes(QSize size, QRectF area, QColor colour)
{
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour.darker(), 3));
    p.setBrush(colour);
    p.drawEllipse(area);
    p.drawRect(area.adjusted(area.width() * 0.3, -4, -area.width() * 0.4, 6));
    return picture;
}

} // namespace

void TestSoftBlur::sameBytes_data()
{
    QTest::addColumn<QImage>("picture");
    QTest::addColumn<int>("radius");
    const QColor pink(255, 40, 200, 170);
    const QImage middle = shapes(QSize(300, 120), QRectF(90.3, 40.6, 100, 35), pink);
    const QImage edges = shapes(QSize(200, 90), QRectF(-20, -15, 240, 60), Qt::white);
    QImage empty(64, 48, QImage::Format_ARGB32_Premultiplied);
    empty.fill(Qt::transparent);
    QImage full(150, 70, QImage::Format_ARGB32_Premultiplied);
    full.fill(QColor(20, 200, 90, 230));
    {
        QPainter p(&full);
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        p.fillRect(QRectF(30.5, 10.25, 60, 40), Qt::black);
    }
    QImage straight = middle.convertToFormat(QImage::Format_ARGB32);
    for (const int r : {0, 1, 3, 4, 9, 16, 41, 400}) {
        QTest::addRow("middle r%d", r) << middle << r;
        QTest::addRow("touching edges r%d", r) << edges << r;
    }
    QTest::newRow("empty") << empty << 12;
    QTest::newRow("cleared hole") << full << 14;
    QTest::newRow("not premultiplied") << straight << 8;
    // A window past 4000 pixels takes the plain division.
    QTest::newRow("wide window") << shapes(QSize(4100, 3), QRectF(1000, 0, 900, 3), pink) << 9000;
    QTest::newRow("one pixel") << shapes(QSize(1, 1), QRectF(0, 0, 1, 1), pink) << 5;
    // Short windows are blurred band by band through all passes; pictures fewer rows high than the reach.
    for (const int r : {2, 4}) {
        QTest::addRow("four rows r%d", r) << shapes(QSize(300, 4), QRectF(10.5, -3, 200, 9), pink) << r;
        QTest::addRow("one pixel r%d", r) << shapes(QSize(1, 1), QRectF(0, 0, 1, 1), pink) << r;
    }
    // Shapes far apart down a tall picture: its box is found band by band, and
    // short windows are blurred in short bands of rows.
    QImage tall = shapes(QSize(260, 700), QRectF(150.5, 90.25, 80, 30), pink);
    {
        QPainter p(&tall);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(20.75, 600.5, 50, 70));
    }
    for (const int r : {2, 5, 11, 30})
        QTest::addRow("tall r%d", r) << tall << r;
    // Rows are blurred two at a time and columns two at a time: an odd box leaves one over.
    QImage odd = middle;
    {
        QPainter p(&odd);
        p.fillRect(QRect(3, 2, 33, 21), QColor(250, 180, 30, 200));
    }
    for (const int r : {2, 3, 7, 40})
        QTest::addRow("odd box r%d", r) << odd << r;
}

void TestSoftBlur::sameBytes()
{
    QFETCH(QImage, picture);
    QFETCH(int, radius);
    const QImage expected = blurTransparent(picture, radius);
    const QImage got = softBlurred(picture, radius);
    QCOMPARE(got.format(), expected.format());
    QCOMPARE(got.size(), expected.size());
    for (int y = 0; y < got.height(); ++y)
        QVERIFY2(memcmp(got.constScanLine(y), expected.constScanLine(y), size_t(got.width()) * 4) == 0,
                 qPrintable(QStringLiteral("row %1").arg(y)));
}

void TestSoftBlur::partsApart_data()
{
    QTest::addColumn<int>("radius");
    QTest::addColumn<int>("gap");
    // Gaps of just over twice the reach (3 x the half window) between the parts' boxes.
    QTest::newRow("r1, 7 apart") << 1 << 7;
    QTest::newRow("r3, 7 apart") << 3 << 7;
    QTest::newRow("r5, 13 apart") << 5 << 13;
    QTest::newRow("r9, 25 apart") << 9 << 25;
    QTest::newRow("r9, far apart") << 9 << 60;
}

void TestSoftBlur::partsApart()
{
    QFETCH(int, radius);
    QFETCH(int, gap);
    // Shapes in boxes side by side, the first and last at the picture's edges.
    const int width = 40;
    QImage picture(4 * width + 3 * gap, 90, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    std::vector<QRect> parts;
    {
        QPainter p(&picture);
        p.setRenderHint(QPainter::Antialiasing);
        for (int k = 0; k < 4; ++k) {
            const QRect box(k * (width + gap), k == 2 ? 0 : 10 + 5 * k, width, k == 2 ? 90 : 50);
            p.setClipRect(box);
            p.setPen(QPen(QColor(255, 40 * k, 200, 170 + 20 * k), 3));
            p.setBrush(QColor(30 * k, 220, 90, 250));
            p.drawEllipse(QRectF(box).adjusted(-3.3, 2.6, 4.1, -1.7));
            parts.push_back(box);
        }
    }
    const QImage expected = softBlurred(picture, radius);
    PartBlur blur(picture, radius);
    QCOMPARE(2 * blur.reach() < gap, true);
    std::vector<std::thread> threads;
    for (const QRect &box : parts)
        threads.emplace_back([&blur, box] { blur.blur(box); });
    for (std::thread &t : threads)
        t.join();
    const QImage got = blur.result();
    QCOMPARE(got.size(), expected.size());
    for (int y = 0; y < got.height(); ++y)
        QVERIFY2(memcmp(got.constScanLine(y), expected.constScanLine(y), size_t(got.width()) * 4) == 0,
                 qPrintable(QStringLiteral("row %1").arg(y)));
}

QTEST_MAIN(TestSoftBlur)
#include "tst_softblur.moc"
