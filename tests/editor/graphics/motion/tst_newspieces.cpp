// News card pieces: the progress bars, the window, the rising lines, and
// the pieces that draw nothing at opacity 0.

#include "editor/graphics/motion/newspieces.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QtTest>

using namespace editor;

// Paints single pieces of a news card onto a transparent image of card size and probes pixels
// chosen from the piece's position. Where a piece should draw nothing, the image is compared with
// a fresh one from card(). Painters live in inner blocks or are ended by hand, so that painting is
// over before the image is read.
class TestNewsPieces : public QObject
{
    Q_OBJECT

private slots:
    void progress_data();
    void progress();
    void frameWithoutWindow();
    void risingLines();
    void nothingAtOpacityZero();
    void pillAndBar();
};

namespace {

QImage card()
{
    QImage image(1080, 1920, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds arbitrary memory, so without the fill the comparisons with a second card
    // would fail by chance.
    image.fill(Qt::transparent);
    return image;
}

} // namespace

void TestNewsPieces::progress_data()
{
    QTest::addColumn<double>("time");
    QTest::addColumn<bool>("first");
    QTest::addColumn<bool>("second");
    QTest::addColumn<bool>("third");
    QTest::newRow("start") << 0.0 << false << false << false;
    // The bars share the time up to half a second before the end, 2.5 s of 3, so each takes about
    // 0.83 s. At this moment the first is full and the second has yet to fill.
    QTest::newRow("a third") << 2.5 / 3 << true << false << false;
    QTest::newRow("half a second before the end") << 2.5 << true << true << true;
}

void TestNewsPieces::progress()
{
    QFETCH(double, time);
    QFETCH(bool, first);
    QFETCH(bool, second);
    QFETCH(bool, third);
    QImage image = card();
    {
        QPainter p(&image);
        drawStoryProgress(p, time, 3.0, Qt::red, Qt::blue);
    }
    // The end of each bar: red when filled, blue track otherwise.
    const double width = (1080.0 - 80 - 24) / 3;
    const bool filled[3] = {first, second, third};
    for (int i = 0; i < 3; ++i) {
        const QColor got = QColor::fromRgba(image.pixel(qRound(40 + (width + 12) * i + width - 5), 29));
        QCOMPARE(got, filled[i] ? QColor(Qt::red) : QColor(Qt::blue));
    }
}

void TestNewsPieces::frameWithoutWindow()
{
    QImage image = card();
    {
        QPainter p(&image);
        drawStoryFrame(p, {Qt::red, Qt::blue, true}, Qt::white, QRectF(100, 400, 880, 800), 30, 0, 0);
    }
    // With an opening of 0 the middle of the window is solid card. The second image, with an
    // opening of 1, must be fully transparent at the same pixel.
    QCOMPARE(QColor::fromRgba(image.pixel(540, 800)).alpha(), 255);
    QImage open = card();
    {
        QPainter p(&open);
        drawStoryFrame(p, {Qt::red, Qt::blue, true}, Qt::white, QRectF(100, 400, 880, 800), 30, 1, 0);
    }
    QCOMPARE(QColor::fromRgba(open.pixel(540, 800)).alpha(), 0);
    QCOMPARE(QColor::fromRgba(open.pixel(540, 100)), QColor(Qt::red));
}

void TestNewsPieces::risingLines()
{
    QImage image = card();
    QPainter p(&image);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(60);
    // Empty text takes up no height, so a caller can add the result to a position as it is.
    QCOMPARE(drawRisingLines(p, QString(), f, QPointF(60, 600), 900, Qt::white, 5, 0), 0.0);
    // The time is 0 and the lines start at 1, so nothing may be painted yet, although the text
    // wraps to several lines at this width.
    const double h = drawRisingLines(p, QStringLiteral("New library opens its doors with a hundred thousand books"), f,
                                     QPointF(60, 600), 500, Qt::white, 0, 1);
    QVERIFY(h > 2 * QFontMetricsF(f).height());
    p.end();
    QCOMPARE(image, card()); // before its start nothing shows, but the height counts every line
}

void TestNewsPieces::nothingAtOpacityZero()
{
    QImage image = card();
    {
        QPainter p(&image);
        drawBlinkDots(p, QPointF(100, 100), Qt::red, 1, 0);
        drawLiveBadge(p, QPointF(100, 200), 30, Qt::red, 1, 0);
        drawPillTag(p, QStringLiteral("BREAKING"), QPointF(100, 300), 30, Qt::red, Qt::white, 0);
        // An empty tag draws no pill, even at full opacity.
        drawPillTag(p, QString(), QPointF(100, 300), 30, Qt::red, Qt::white, 1);
    }
    QCOMPARE(image, card());
    {
        QPainter p(&image);
        drawLiveBadge(p, QPointF(100, 200), 30, Qt::red, 1, 1);
        drawBlinkDots(p, QPointF(100, 100), Qt::red, 1, 1);
    }
    QCOMPARE(QColor::fromRgba(image.pixel(103, 230)), QColor(Qt::red));
    // Asks only that something of the dots is there, not for a given colour or strength.
    QVERIFY(QColor::fromRgba(image.pixel(100, 100)).alpha() > 0);
}

void TestNewsPieces::pillAndBar()
{
    QImage image = card();
    {
        QPainter p(&image);
        drawAccentBar(p, QPointF(50, 100), 400, Qt::green, 1);
        drawPillTag(p, QStringLiteral("BREAKING NEWS"), QPointF(100, 300), 30, Qt::red, Qt::white, 1);
    }
    // The bar runs down from y 100 to 500, so this pixel near its lower end shows that it has its
    // full length.
    QCOMPARE(QColor::fromRgba(image.pixel(54, 480)), QColor(Qt::green));
    // Close to the pill's left edge, before the text starts, so the background colour is what is
    // read.
    QCOMPARE(QColor::fromRgba(image.pixel(104, 328)), QColor(Qt::red));
}

QTEST_MAIN(TestNewsPieces)
#include "tst_newspieces.moc"
