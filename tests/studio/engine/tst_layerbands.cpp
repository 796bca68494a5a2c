/*
 * Compares the drawing of layers pixel by pixel with QPainter, which serves as the reference: the
 * same noise goes through both, and a difference fails the case. Two paths are covered. Layers on
 * whole pixels at certain exact factors have to pass fits before draw puts them together, and a
 * single picture shrunk to a fractional rectangle goes through scaledDown, after which the caller
 * paints the result unscaled. The refusal tables mark where each path gives up, with false or a
 * null picture.
 */
#include "studio/engine/layerbands.h"
#include "tests/support/firstdifference.h"

#include <QPainter>
#include <QRandomGenerator>
#include <QTest>

namespace {

// Noise, so that every tap and weight shows; premultiplied pictures get
// alphas of every level, fully clear and opaque ones among them.
QImage noise(QSize size, QImage::Format format, quint32 seed)
{
    QImage picture(size, format);
    // A fixed seed gives the same picture on each run, so a failure can be repeated.
    QRandomGenerator random(seed);
    for (int y = 0; y < size.height(); ++y) {
        // Both formats used with this function hold 32 bits a pixel, which the cast relies on; a
        // smaller depth would be written past its row.
        auto *row = reinterpret_cast<quint32 *>(picture.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const quint32 v = random.generate();
            if (format == QImage::Format_RGB32) {
                // RGB32 has no alpha, and Qt expects its top byte to be 0xff.
                row[x] = v | 0xff000000u;
                continue;
            }
            // The top three bits choose: one value in eight gives a clear pixel, another an opaque
            // one, and the rest take the low byte as their alpha.
            const int pick = int(v >> 29);
            const int a = pick == 0 ? 0 : (pick == 1 ? 255 : int(v & 0xff));
            // The factor a / 255 keeps each colour at or below the alpha, as premultiplied pixels
            // must be: 200 at alpha 128 becomes 100. Blue has only five bits left, since the top
            // three chose the alpha, and is multiplied by 8 to reach up to 248.
            row[x] = qRgba(int((v >> 8) & 0xff) * a / 255, int((v >> 16) & 0xff) * a / 255,
                           int((v >> 24) & 0x1f) * 8 * a / 255, a);
        }
    }
    return picture;
}

// A layer as a data row describes it, before its picture is made. The scale factor is not stored:
// it follows from size and target, for each side apart.
struct Layer
{
    QSize size;
    bool alpha = false;
    QRect target;
};

// The canvas as the compositor's painter draws it: black, then each picture
// with smooth transforms and antialiasing.
QImage painted(QSize canvas, const std::vector<layerbands::Placed> &layers)
{
    QImage out(canvas, QImage::Format_RGB32);
    out.fill(Qt::black);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // The order is the depth: a later layer lies over the earlier ones, and draw has to keep to
    // that.
    for (const layerbands::Placed &p : layers)
        painter.drawImage(QRectF(p.target), p.picture);
    return out;
}

} // namespace

// The macro specialises a Qt template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Layer)

class TestLayerBands : public QObject
{
    Q_OBJECT

private slots:
    void drawsAsThePainter_data()
    {
        QTest::addColumn<QSize>("canvas");
        QTest::addColumn<QList<Layer>>("layers");
        const QSize hd(1920, 1080);
        QTest::newRow("opaque at its size") << QSize(640, 360) << QList<Layer>{{{640, 360}, false, {0, 0, 640, 360}}};
        // The factors may differ between the sides: 50x40 onto 200x80 is four times the width and
        // twice the height.
        QTest::newRow("halved and doubled, overlapping")
            << QSize(640, 360)
            << QList<Layer>{{{640, 360}, false, {0, 0, 640, 360}},   {{320, 180}, true, {0, 0, 640, 360}},
                            {{400, 200}, false, {17, 33, 200, 100}}, {{100, 50}, true, {150, 90, 200, 100}},
                            {{50, 40}, true, {400, 200, 200, 80}},   {{64, 64}, true, {600, 300, 32, 32}}};
        // The first picture keeps its 200 rows and doubles its width; the second keeps its width
        // and doubles its 50 rows.
        QTest::newRow("one side scaled") << QSize(300, 200)
                                         << QList<Layer>{{{150, 200}, false, {0, 0, 300, 200}},
                                                         {{100, 50}, true, {10, 10, 100, 100}}};
        // The two pictures 200 wide fill rows 0 to 99 together, though neither does so alone, and
        // the last fills rows 200 to 299. Only rows 100 to 199 show the keyed picture over the
        // first.
        QTest::newRow("rows hidden by opaque pictures") << QSize(400, 300)
                                                        << QList<Layer>{{{400, 300}, false, {0, 0, 400, 300}},
                                                                        {{200, 150}, true, {0, 0, 400, 300}},
                                                                        {{400, 200}, false, {0, 0, 200, 100}},
                                                                        {{400, 200}, false, {200, 0, 200, 100}},
                                                                        {{400, 200}, false, {0, 200, 400, 100}}};
        // Four windows of 960 make up the full 3840, so they hide rows 0 to 539 and 1620 to 2159.
        // The 1080 rows between show the doubled camera blended over the opaque picture.
        QTest::newRow("2160p keyed camera and eight layers")
            << QSize(3840, 2160) << QList<Layer>{{{3840, 2160}, false, {0, 0, 3840, 2160}},
                                                 {hd, true, {0, 0, 3840, 2160}},
                                                 {hd, false, {0, 0, 960, 540}},
                                                 {hd, false, {960, 0, 960, 540}},
                                                 {hd, false, {1920, 0, 960, 540}},
                                                 {hd, false, {2880, 0, 960, 540}},
                                                 {hd, false, {0, 1620, 960, 540}},
                                                 {hd, false, {960, 1620, 960, 540}},
                                                 {hd, false, {1920, 1620, 960, 540}},
                                                 {hd, false, {2880, 1620, 960, 540}}};
        // The window pictures: the painter's fetch weights runs of eight
        // pixels apart from the rest.
        QTest::newRow("preview, a third") << QSize(640, 360) << QList<Layer>{{hd, false, {0, 0, 640, 360}}};
        QTest::newRow("thumbnail, a sixth") << QSize(320, 180) << QList<Layer>{{hd, false, {0, 0, 320, 180}}};
        // Thirds and sixths also mix in one picture: 66x39 onto 11x13 is a sixth of the width and
        // a third of the height, and it ends exactly in the canvas corner. A width of 213 is 26
        // runs of eight with five pixels left over.
        QTest::newRow("thirds and sixths, placed and keyed")
            << QSize(640, 360)
            << QList<Layer>{{{1920, 1080}, false, {0, 0, 640, 360}},  {{1200, 600}, true, {17, 33, 400, 200}},
                            {{600, 300}, true, {300, 250, 200, 100}}, {{66, 39}, false, {629, 347, 11, 13}},
                            {{1278, 720}, true, {0, 0, 213, 120}},    {{60, 30}, true, {5, 300, 10, 5}}};
    }

    void drawsAsThePainter()
    {
        QFETCH(QSize, canvas);
        QFETCH(QList<Layer>, layers);
        std::vector<layerbands::Placed> placed;
        for (int i = 0; i < layers.size(); ++i) {
            const Layer &l = layers.at(i);
            // Each layer gets its own seed, so a picture drawn in the place of another shows up.
            const QImage picture =
                noise(l.size, l.alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32, quint32(i + 1));
            // draw is given only placements that fits accepts, so a refusal here stops the row
            // before anything is drawn.
            QVERIFY(layerbands::fits(picture, QRectF(l.target), canvas));
            placed.push_back({picture, l.target});
        }
        QImage drawn(canvas, QImage::Format_RGB32);
        // Red, while the painter's canvas starts black: a pixel that draw neither clears nor
        // covers is then seen.
        drawn.fill(Qt::red);
        layerbands::draw(drawn, placed);
        const QImage expected = painted(canvas, placed);
        const QString difference = firstDifference(drawn, painted(canvas, placed));
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    // The monitor's placement: a painter without antialiasing, moved by
    // whole pixels (a widget's place in its window), on a filled canvas.
    void scaledDownAsThePainter_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<bool>("alpha");
        QTest::addColumn<QRectF>("target");
        QTest::addColumn<QPoint>("moved");
        QTest::addColumn<int>("canvas");
        const int premultiplied = int(QImage::Format_ARGB32_Premultiplied);
        const int rgb = int(QImage::Format_RGB32);
        const QSize hd(1920, 1080);
        // The factor is about 2.92 on both sides (1920 / 657.7778 and 1080 / 370), and the left
        // and right edges fall between pixels.
        QTest::newRow("monitor") << hd << false << QRectF(38.1111, 0, 657.7778, 370) << QPoint(0, 0) << rgb;
        QTest::newRow("monitor in a window")
            << hd << false << QRectF(38.1111, 0, 657.7778, 370) << QPoint(13, 41) << premultiplied;
        QTest::newRow("both sides between")
            << hd << true << QRectF(5.37, 7.81, 612.4, 344.6) << QPoint(3, 2) << premultiplied;
        // 1283 / 640.9 is about 2.002, just beyond the factor of two that scaledDownRefuses
        // expects to be turned away.
        QTest::newRow("just over halved")
            << QSize(1283, 722) << true << QRectF(0.3, 0.7, 640.9, 360.2) << QPoint(0, 0) << rgb;
        QTest::newRow("small") << QSize(401, 97) << false << QRectF(2.6, 3.4, 19.3, 11.45) << QPoint(7, 5) << rgb;
        QTest::newRow("a sixth, whole") << hd << true << QRectF(10, 20, 320, 180) << QPoint(0, 0) << premultiplied;
    }

    void scaledDownAsThePainter()
    {
        QFETCH(QSize, picture);
        QFETCH(bool, alpha);
        QFETCH(QRectF, target);
        QFETCH(QPoint, moved);
        QFETCH(int, canvas);
        const QImage image = noise(picture, alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32, 5);
        // The canvas holds the widest row with its move: 38.1 + 657.8 + 13 is about 709 of 720.
        QImage expected(QSize(720, 440), QImage::Format(canvas));
        expected.fill(QColor(40, 90, 160));
        // Copied while there is only the fill, so that pictures with alpha blend with the same
        // colour on both sides. Qt separates the two when one is painted on.
        QImage drawn = expected;
        {
            // The block ends this painter before its picture is compared.
            QPainter painter(&expected);
            painter.translate(moved);
            painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
            painter.drawImage(target, image);
        }
        QRect covered;
        // The move is added to the target here, because the weights depend on where the edges fall
        // on the final canvas. The whole pixels that the result fills come back in covered.
        const QImage scaled = layerbands::scaledDown(image, target.translated(moved), &covered);
        QVERIFY(!scaled.isNull());
        // Size and place are whole pixels now, so nothing is scaled a second time. The temporary
        // painter ends with this statement, before the comparison.
        QPainter(&drawn).drawImage(covered.topLeft(), scaled);
        const QString difference = firstDifference(drawn, expected);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    void scaledDownRefuses_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QRectF>("target");
        const QSize hd(1920, 1080);
        // The rows differ in what rules them out: a factor of exactly two, a left edge on a
        // pixel's centre, a span from 3.6 to 3.9 with no pixel centre in it, and a left edge below
        // zero.
        QTest::newRow("halved") << hd << QRectF(0.25, 0, 960, 540);
        QTest::newRow("edge at a half") << hd << QRectF(38.5, 0, 657.7, 370);
        QTest::newRow("nothing covered") << hd << QRectF(3.6, 0, 0.3, 370);
        QTest::newRow("left of the canvas") << hd << QRectF(-0.7, 0, 657.7, 370);
    }

    void scaledDownRefuses()
    {
        QFETCH(QSize, picture);
        QFETCH(QRectF, target);
        QImage image(picture, QImage::Format_RGB32);
        image.fill(0);
        // The refusal is a null picture, and it has to come without a rectangle to report to.
        QVERIFY(layerbands::scaledDown(image, target, nullptr).isNull());
    }

    void withoutLayersOnlyClears_data()
    {
        QTest::addColumn<QSize>("canvas");
        QTest::newRow("a thumbnail") << QSize(320, 180);
        QTest::newRow("one row") << QSize(7, 1);
        QTest::newRow("1080p") << QSize(1920, 1080);
    }
    void withoutLayersOnlyClears()
    {
        QFETCH(QSize, canvas);
        QImage drawn(canvas, QImage::Format_RGB32);
        // Red first, so that black can only come from draw.
        drawn.fill(Qt::red);
        layerbands::draw(drawn, {});
        QImage black(canvas, QImage::Format_RGB32);
        black.fill(Qt::black);
        QCOMPARE(drawn, black);
        // As a scene of one layer drawn under another leaves the rows it does not cover.
        QImage cleared(canvas, QImage::Format_RGB32);
        cleared.fill(Qt::red);
        // One opaque pixel in the top left corner. The loop leaves out just that one by starting
        // row 0 at x = 1; the others have to match the cleared canvas.
        const QImage one = noise(QSize(1, 1), QImage::Format_RGB32, 3);
        layerbands::draw(cleared, {{one, QRect(0, 0, 1, 1)}});
        for (int y = 0; y < canvas.height(); ++y)
            for (int x = y == 0 ? 1 : 0; x < canvas.width(); ++x)
                QCOMPARE(cleared.pixel(x, y), drawn.pixel(x, y));
    }

    void fitsOnlyExactPlacements_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<int>("format");
        QTest::addColumn<QRectF>("target");
        QTest::addColumn<bool>("fits");
        const QSize hd(1920, 1080);
        // On the 1920x1080 canvas 960 + 960 and 540 + 540 end exactly on the edges, which still
        // fits.
        QTest::newRow("halved") << hd << int(QImage::Format_RGB32) << QRectF(960, 540, 960, 540) << true;
        QTest::newRow("four times") << QSize(480, 270) << int(QImage::Format_ARGB32_Premultiplied)
                                    << QRectF(0, 0, 1920, 1080) << true;
        // Four times larger is accepted above, but four times smaller is not.
        QTest::newRow("a quarter") << hd << int(QImage::Format_RGB32) << QRectF(0, 0, 480, 270) << false;
        QTest::newRow("another ratio") << hd << int(QImage::Format_RGB32) << QRectF(38, 54, 422, 237) << false;
        QTest::newRow("between pixels") << hd << int(QImage::Format_RGB32) << QRectF(38.5, 54, 960, 540) << false;
        // 1000 + 960 is 1960, 40 past the right edge: a picture that would have to be clipped is
        // refused.
        QTest::newRow("past the canvas") << hd << int(QImage::Format_RGB32) << QRectF(1000, 0, 960, 540) << false;
        QTest::newRow("off the canvas") << hd << int(QImage::Format_RGB32) << QRectF(-1, 0, 960, 540) << false;
        // The same halving that fits as RGB32 is refused for its pixel format alone.
        QTest::newRow("straight alpha") << hd << int(QImage::Format_ARGB32) << QRectF(0, 0, 960, 540) << false;
        QTest::newRow("other depth") << hd << int(QImage::Format_RGB888) << QRectF(0, 0, 960, 540) << false;
    }

    void fitsOnlyExactPlacements()
    {
        QFETCH(QSize, picture);
        QFETCH(int, format);
        QFETCH(QRectF, target);
        QFETCH(bool, fits);
        QImage image(picture, QImage::Format(format));
        image.fill(0);
        QCOMPARE(layerbands::fits(image, target, QSize(1920, 1080)), fits);
    }
};

QTEST_MAIN(TestLayerBands)
#include "tst_layerbands.moc"
