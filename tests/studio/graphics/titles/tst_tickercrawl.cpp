// The ticker's crawl on a real compositor at 1080p moves its text at the
// look's speed: the band a second later is the band shifted by the speed.
#include "studio/engine/compositor.h"
#include "studio/engine/kinds/builtinsourcekinds.h"

#include <QImage>
#include <QTest>

#include <vector>

namespace {

const QSize kCanvas(1920, 1080);
constexpr int kFrom = 400; // right of the label
constexpr int kTo = 1800;

// The brightness of each column of the ticker's band.
std::vector<double> columns(const QImage &frame)
{
    std::vector<double> out(size_t(frame.width()), 0);
    for (int y = int(0.89 * 1080); y < int(0.96 * 1080); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(frame.constScanLine(y));
        for (int x = 0; x < frame.width(); ++x)
            out[size_t(x)] += qGray(line[x]);
    }
    return out;
}

// The leftward shift in whole pixels that best lays the first band on the second.
int bestShift(const std::vector<double> &first, const std::vector<double> &second, int lo, int hi)
{
    int best = lo;
    double bestError = -1;
    for (int s = lo; s <= hi; ++s) {
        double error = 0;
        for (int x = kFrom + hi; x < kTo; ++x)
            error += std::abs(first[size_t(x)] - second[size_t(x - s)]);
        if (bestError < 0 || error < bestError) {
            bestError = error;
            best = s;
        }
    }
    return best;
}

} // namespace

class TestTickerCrawl : public QObject
{
    Q_OBJECT
private slots:
    void movesAtTheSpeed_data();
    void movesAtTheSpeed();
};

void TestTickerCrawl::movesAtTheSpeed_data()
{
    QTest::addColumn<int>("speed");
    QTest::newRow("180") << 180;
    QTest::newRow("120") << 120;
}

void TestTickerCrawl::movesAtTheSpeed()
{
    QFETCH(int, speed);
    registerBuiltinSourceKinds();
    Compositor c(nullptr);
    Source ticker;
    ticker.id = -1;
    ticker.kind = int(SourceKind::Ticker);
    ticker.rect = QRectF(0, 0.88, 1, 0.09);
    ticker.text = QStringLiteral("Polls close at eight in the evening, and the count begins at once");
    ticker.fontPct = 5;
    ticker.color = Qt::white;
    ticker.visible = true;
    ticker.path = QStringLiteral(R"({"label":"NEWS","design":0,"shine":false,"speed":%1})").arg(speed);
    Scene scene;
    scene.id = 1;
    scene.sources = {ticker};
    c.setScene(scene);
    c.render(kCanvas, 0);
    const std::vector<double> first = columns(c.render(kCanvas, 6000));
    const std::vector<double> second = columns(c.render(kCanvas, 7000));
    // Text in the band, not an empty strip.
    double ink = 0;
    for (int x = kFrom; x < kTo; ++x)
        ink += std::abs(first[size_t(x)] - first[size_t(x - 1)]);
    QVERIFY(ink > 1000);
    const int shift = bestShift(first, second, speed - 40, speed + 40);
    qInfo("shift %d px in 1 s", shift);
    QVERIFY2(std::abs(shift - speed) <= 6, qPrintable(QString::number(shift)));
}

QTEST_MAIN(TestTickerCrawl)
#include "tst_tickercrawl.moc"
