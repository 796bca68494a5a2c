/*
 * Compares the project's own blending of premultiplied pixels with what QPainter draws from the
 * same pictures, byte for byte. Test pictures come from seeded random generators, so a run can be
 * repeated, and their contents range from noise to blocks that are wholly opaque or clear. Whole
 * layers, pictures flattened onto a plain canvas and rows drawn in pieces are each checked.
 * Further tests cover what must be left alone: shared pixel data and pictures of an unsupported
 * format or size.
 */
#include "editor/render/layerblend.h"
#include "tests/support/firstdifference.h"

#include <QPainter>
#include <QRandomGenerator>
#include <QtTest>

using namespace editor;

namespace {

enum class Content { Noise, Runs, Opaque, Clear };

// Premultiplied pixels: random alpha and colours within it (Noise); blocks
// of eight that are all opaque, all clear or mixed, shifted by row so that
// runs also straddle the blocks (Runs); all opaque; all clear.
QImage layerPicture(QSize size, Content content, quint32 seed)
{
    QImage p(size, QImage::Format_ARGB32_Premultiplied);
    QRandomGenerator rng(seed);
    for (int y = 0; y < size.height(); ++y) {
        auto *row = reinterpret_cast<uint32_t *>(p.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            uint32_t a = rng.bounded(256u);
            if (content == Content::Opaque)
                a = 255;
            else if (content == Content::Clear)
                a = 0;
            else if (content == Content::Runs) {
                // In row 3 the shift makes the first opaque run only five pixels long (x 0 to 4)
                // and puts the clear one at x 5 to 12, across a multiple of eight.
                const int block = ((x + y % 5) / 8) % 3;
                a = block == 0 ? 255 : block == 1 ? 0 : a;
            }
            // No channel may exceed alpha, or the pixel would not be valid premultiplied colour;
            // bounded(a + 1) gives 0 to a.
            const auto channel = [&] { return a == 0 ? 0u : rng.bounded(a + 1); };
            row[x] = (a << 24) | (channel() << 16) | (channel() << 8) | channel();
        }
    }
    return p;
}

// Gives the reference result. The canvas is taken by value, so opening a painter on it detaches it
// and the caller's picture stays as it was.
QImage painted(QImage canvas, const QImage &layer)
{
    QPainter painter(&canvas);
    painter.drawImage(0, 0, layer);
    // The painter must let go of the canvas before it is returned.
    painter.end();
    return canvas;
}

} // namespace

class TestLayerBlend : public QObject
{
    Q_OBJECT

private slots:
    void overACanvasAsPainted_data();
    void overACanvasAsPainted();
    void ontoAPlainCanvasAsPainted_data();
    void ontoAPlainCanvasAsPainted();
    void sharedPictureFlattenedAlone();
    void otherFormatsAndSizesRefused();
    void rowsInPartsAsWhole_data();
    void rowsInPartsAsWhole();
};

void TestLayerBlend::overACanvasAsPainted_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("content");
    QTest::addColumn<bool>("rgb32");
    QTest::newRow("noise, 1080p") << QSize(1920, 1080) << int(Content::Noise) << false;
    QTest::newRow("runs, width not a multiple of eight") << QSize(203, 61) << int(Content::Runs) << false;
    QTest::newRow("all opaque") << QSize(96, 40) << int(Content::Opaque) << false;
    QTest::newRow("all clear") << QSize(96, 40) << int(Content::Clear) << false;
    // RGB32 carries no alpha, so only the all-opaque content survives the conversion with the same
    // meaning.
    QTest::newRow("opaque RGB32 layer") << QSize(203, 61) << int(Content::Opaque) << true;
}

// The canvas is whatever the painter makes of the layer drawn over it.
void TestLayerBlend::overACanvasAsPainted()
{
    QFETCH(QSize, size);
    QFETCH(int, content);
    QFETCH(bool, rgb32);
    QImage layer = layerPicture(size, Content(content), 7);
    if (rgb32)
        layer = layer.convertToFormat(QImage::Format_RGB32);
    for (const Content under : {Content::Noise, Content::Opaque}) {
        // Another seed than the layer's, so that canvas and layer do not hold the same pixels.
        const QImage canvas = layerPicture(size, under, 11);
        const QImage expected = painted(canvas, layer);
        QImage ours = canvas.copy();
        QVERIFY(blendLayerOver(ours, layer));
        const QString difference = firstDifference(ours, expected);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }
}

void TestLayerBlend::ontoAPlainCanvasAsPainted_data()
{
    QTest::addColumn<int>("content");
    QTest::addColumn<bool>("transparent");
    QTest::newRow("noise over black") << int(Content::Noise) << false;
    QTest::newRow("noise over nothing") << int(Content::Noise) << true;
    QTest::newRow("runs over black") << int(Content::Runs) << false;
    QTest::newRow("runs over nothing") << int(Content::Runs) << true;
    QTest::newRow("clear over black") << int(Content::Clear) << false;
}

// The picture itself becomes the canvas it would have been drawn on.
void TestLayerBlend::ontoAPlainCanvasAsPainted()
{
    QFETCH(int, content);
    QFETCH(bool, transparent);
    const QSize size(203, 61);
    const QImage layer = layerPicture(size, Content(content), 3);
    QImage canvas(size, QImage::Format_ARGB32_Premultiplied);
    // Over nothing the expected picture is the layer itself. Over black the premultiplied colours
    // stay and only alpha fills up: 100 becomes 100 + 155 = 255.
    canvas.fill(transparent ? Qt::transparent : Qt::black);
    const QImage expected = painted(canvas, layer);
    // A deep copy, so the picture is the sole holder of its pixels here; the shared case has its
    // own test.
    QImage ours = layer.copy();
    QVERIFY(flattenOnto(ours, transparent));
    const QString difference = firstDifference(ours, expected);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

// A picture another holder shares is left to it as it was.
void TestLayerBlend::sharedPictureFlattenedAlone()
{
    const QImage layer = layerPicture(QSize(64, 16), Content::Noise, 5);
    const QImage before = layer.copy();
    // Plain assignment shares the pixels between ours and layer, so flattenOnto has to detach
    // before it writes. The deep copy in before is what can reveal a write into the shared data.
    QImage ours = layer;
    QVERIFY(flattenOnto(ours, false));
    QVERIFY(layer == before);
    QVERIFY(ours != before);
    for (int y = 0; y < ours.height(); ++y)
        for (int x = 0; x < ours.width(); ++x)
            QCOMPARE(qAlpha(ours.pixel(x, y)), 255);
}

void TestLayerBlend::otherFormatsAndSizesRefused()
{
    const QImage layer = layerPicture(QSize(32, 8), Content::Noise, 1);
    QImage canvas = layerPicture(QSize(32, 8), Content::Opaque, 2);
    const QImage before = canvas.copy();
    QVERIFY(!blendLayerOver(canvas, layer.convertToFormat(QImage::Format_ARGB32)));
    // One column narrower than the canvas: sizes must match exactly, and nothing is clipped to
    // fit.
    QVERIFY(!blendLayerOver(canvas, layer.copy(0, 0, 31, 8)));
    QImage straight = canvas.convertToFormat(QImage::Format_ARGB32);
    QVERIFY(!blendLayerOver(straight, layer));
    // A refusal must come before any pixel is written, so the canvas still equals its copy after
    // the failed calls.
    QVERIFY(canvas == before);
    QImage rgb = layer.convertToFormat(QImage::Format_RGB32);
    // flattenOnto refuses RGB32, though blendLayerOver accepts a layer in that format.
    QVERIFY(!flattenOnto(rgb, false));
}

void TestLayerBlend::rowsInPartsAsWhole_data()
{
    QTest::addColumn<int>("content");
    QTest::newRow("noise") << int(Content::Noise);
    QTest::newRow("runs") << int(Content::Runs);
    QTest::newRow("opaque") << int(Content::Opaque);
}

// Rows drawn a part at a time, parts starting anywhere (off the runs of
// eight), make the bytes of the whole layer drawn at once.
void TestLayerBlend::rowsInPartsAsWhole()
{
    QFETCH(int, content);
    const QSize size(203, 61);
    const QImage layer = layerPicture(size, Content(content), 9);
    const QImage canvas = layerPicture(size, Content::Noise, 13);
    QImage expected = canvas.copy();
    QVERIFY(blendLayerOver(expected, layer));
    QImage ours = canvas.copy();
    QRandomGenerator rng(17);
    for (int y = 0; y < size.height(); ++y) {
        auto *dst = reinterpret_cast<uint32_t *>(ours.scanLine(y));
        const auto *src = reinterpret_cast<const uint32_t *>(layer.constScanLine(y));
        for (int x = 0; x < size.width();) {
            // The upper bound is exclusive, so a part is 1 to 19 pixels, cut short at the row's
            // end: at x 198 a draw of 12 becomes 5. At least one pixel is taken each time, so the
            // loop ends.
            const int n = std::min(int(rng.bounded(1u, 20u)), size.width() - x);
            blendRowOver(dst + x, src + x, n);
            x += n;
        }
    }
    const QString difference = firstDifference(ours, expected);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

QTEST_GUILESS_MAIN(TestLayerBlend)
#include "tst_layerblend.moc"
