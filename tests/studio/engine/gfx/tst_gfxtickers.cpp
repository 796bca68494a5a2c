/*
 * Checks moving tickers on two levels: the functions for crawl position, page turns, clock text
 * and glyphs are called directly, and whole bands are rendered and compared as pictures. ticker()
 * builds an item with fixed label and clock texts, frame() draws it at a given time, and changed()
 * finds the area that was touched. The last tests cover what drawing keeps between frames:
 * parallel threads must give the same pictures as one thread, and a long text must not be measured
 * again.
 */
#include "gfxdesigntesting.h"

#include "studio/engine/gfx/gfxdesignhelpers.h"
#include "studio/engine/gfx/gfxdrawing.h"
#include "studio/engine/gfx/gfxtextmeasure.h"

#include <QTest>

#include <thread>
#include <QTime>

using namespace gfxtest;

namespace {

// The fixed third text takes the place of the time of day, as clockText() shows. Without it two
// frames could differ merely because a minute had passed between them.
GfxItem ticker(int type, const QString &running)
{
    GfxItem item = GfxItem::defaults(type);
    item.entrance = item.exit = 0;
    item.text1 = running;
    item.text2 = QStringLiteral("News");
    item.text3 = QStringLiteral("Mon");
    return item;
}

} // namespace

class TestGfxTickers : public QObject
{
    Q_OBJECT

private slots:
    // 0.115 picture heights per second from a fifth into the rectangle, wrapped by the cycle.
    void crawlSpeed_data()
    {
        QTest::addColumn<double>("t");
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("cycle");
        QTest::addColumn<double>("x");
        QTest::newRow("start") << 0.0 << 1080.0 << 5000.0 << 100.0 + 0.2 * 1000;
        QTest::newRow("one second at 1080") << 1000.0 << 1080.0 << 5000.0 << 300.0 - 124.2;
        QTest::newRow("one second at 720") << 1000.0 << 720.0 << 5000.0 << 300.0 - 82.8;
        // Ten seconds at 115 px move the start from 200 to -950 within the rectangle. std::fmod
        // keeps the sign, giving -450, so x = 100 - 450 = -350.
        QTest::newRow("wrapped") << 10000.0 << 1000.0 << 500.0 << 100.0 + std::fmod(200.0 - 1150.0, 500.0);
    }
    void crawlSpeed()
    {
        QFETCH(double, t);
        QFETCH(double, height);
        QFETCH(double, cycle);
        QFETCH(double, x);
        const double got = gfxCrawlStart(t, height, 100, 1000, cycle);
        QVERIFY2(std::abs(got - x) < 1e-9, qPrintable(QString::number(got)));
        // The start is less than one cycle left of the rectangle, so copies laid a cycle apart
        // from there leave no gap at its left edge.
        QVERIFY(got > 100 - cycle);
    }

    // A page stands for 4500 ms, and the first 420 of them are its turn: at 4710 ms the turn is
    // 210 / 420 = 0.5. The very first page starts with its turn complete, as nothing was shown
    // before it; when it comes round again at 13500 ms it turns like the others.
    void pages_data()
    {
        QTest::addColumn<double>("t");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("previous");
        QTest::addColumn<double>("turn");
        QTest::addColumn<double>("progress");
        QTest::newRow("first page stands") << 0.0 << 3 << 0 << 2 << 1.0 << 0.0;
        QTest::newRow("first page half") << 2250.0 << 3 << 0 << 2 << 1.0 << 0.5;
        QTest::newRow("second page starts") << 4500.0 << 3 << 1 << 0 << 0.0 << 0.0;
        QTest::newRow("turn half") << 4710.0 << 3 << 1 << 0 << 0.5 << 210.0 / 4500;
        QTest::newRow("turn done") << 4920.0 << 3 << 1 << 0 << 1.0 << 420.0 / 4500;
        QTest::newRow("wraps") << 13500.0 << 3 << 0 << 2 << 0.0 << 0.0;
        QTest::newRow("one entry turns onto itself") << 9000.0 << 1 << 0 << 0 << 0.0 << 0.0;
    }
    void pages()
    {
        QFETCH(double, t);
        QFETCH(int, count);
        QFETCH(int, page);
        QFETCH(int, previous);
        QFETCH(double, turn);
        QFETCH(double, progress);
        const GfxTickerPage p = gfxTickerPage(t, count);
        QCOMPARE(p.page, page);
        QCOMPARE(p.previous, previous);
        QVERIFY(std::abs(p.turn - turn) < 1e-9);
        QVERIFY(std::abs(p.progress - progress) < 1e-9);
    }

    // The drawn crawl moves 115 px a second in a 1000-line picture, so two frames a
    // second apart match with that shift.
    void drawnCrawlMoves()
    {
        const GfxItem item = ticker(1300, QStringLiteral("First story of the hour | Second story • Third"));
        const QSize size(1920, 1000);
        const QImage a = frame(item, 2000, -1, size);
        const QImage b = frame(item, 3000, -1, size);
        // The band ends at 0.93 * 1000 = 930 and the rows stay 4 px inside its edges. The text
        // moves left, so column x of the first frame is found at x - 115 in the second.
        const int y0 = 930 - 54 + 4, y1 = 930 - 4;
        qint64 diff = 0, ink = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 700; x < 1400; ++x) {
                diff += std::abs(qRed(a.pixel(x, y)) - qRed(b.pixel(x - 115, y)));
                // Sums how far the pixels differ from one corner of the sampled area. This proves
                // there is text to compare, as two blank stretches would match at any speed, and
                // gives the scale for the 2 % limit below.
                ink += std::abs(qRed(a.pixel(x, y)) - qRed(a.pixel(700, y0)));
            }
        QVERIFY(ink > 0);
        QVERIFY2(diff * 50 < ink, qPrintable(QStringLiteral("%1 %2").arg(diff).arg(ink)));
    }

    // The band rises from below the picture over 450 ms and leaves the same way.
    void riseFromBelow()
    {
        for (int type : {1300, 1305, 1315, 1320, 1325, 1330}) {
            const GfxItem item = ticker(type, QStringLiteral("A | B"));
            QVERIFY2(changed(frame(item, 0)).isEmpty(), qPrintable(QString::number(type)));
            const QRect settled = changed(frame(item, 2000));
            QVERIFY(!settled.isEmpty());
            QVERIFY2(settled.bottom() <= int(0.93 * 1080) + 1, qPrintable(QString::number(settled.bottom())));
            // At 200 of 450 ms the band is still rising, so its top edge must be lower than when
            // settled.
            QVERIFY(changed(frame(item, 200)).top() > settled.top());
            QVERIFY(changed(frame(item, 3000, 500)).isEmpty());
        }
    }

    // An empty running text leaves band, label and clock; the flip shows no counter.
    void emptyRunningText()
    {
        // Both items share label, clock text and time, so a difference between the frames comes
        // from the running text alone.
        const QImage with = frame(ticker(1315, QStringLiteral("One | Two")), 2000);
        const QImage without = frame(ticker(1315, QString()), 2000);
        QVERIFY(!changed(without).isEmpty());
        QVERIFY(with != without);
    }

    void clockText()
    {
        GfxItem item = ticker(1300, QString());
        GfxPaintContext ctx;
        ctx.item = &item;
        QCOMPARE(tickerClockText(ctx, QTime(9, 5)), QStringLiteral("Mon"));
        // The context points to the item, so clearing the text here is enough for the next call to
        // show the time passed in, as HH:mm with leading zeros.
        item.text3.clear();
        QCOMPARE(tickerClockText(ctx, QTime(9, 5)), QStringLiteral("09:05"));
    }

    // Glyph kinds wrap at six; a negative remainder draws nothing; the arrow's colour follows the seed.
    void glyphs()
    {
        auto draw = [](int kind, int seed) {
            QImage img(40, 40, QImage::Format_ARGB32_Premultiplied);
            img.fill(Qt::transparent);
            QPainter p(&img);
            drawTickerGlyph(p, kind, QPointF(20, 20), 40, Qt::blue, seed);
            return img;
        };
        // 7 % 6 is 1, while -1 % 6 stays -1 in C++ and so matches no glyph.
        QCOMPARE(draw(7, 0), draw(1, 0));
        QVERIFY(changed(draw(-1, 0), Qt::transparent).isEmpty());
        // Searches for one seed on each side of 0.4, the limit that decides the arrow's direction
        // and colour, so the test does not depend on what a particular seed yields.
        int seedUp = -1, seedDown = -1;
        for (int s = 0; s < 50 && (seedUp < 0 || seedDown < 0); ++s)
            (gfxRandom(s, 77) > 0.4 ? seedUp : seedDown) = s;
        QCOMPARE(draw(3, seedUp).pixelColor(20, 22), QColor(46, 204, 113));
        QCOMPARE(draw(3, seedDown).pixelColor(20, 18), QColor(235, 77, 75));
    }

    // Threads keep their own measures and pictures: drawing on two at once gives the
    // pictures one thread draws.
    void sameOnParallelThreads()
    {
        const GfxItem crawl = ticker(1300, QStringLiteral("One story | Another story | A third"));
        GfxItem number = GfxItem::defaults(1615);
        number.entrance = number.exit = 0;
        number.text1 = QStringLiteral("2,5 %");
        const QSize size(960, 540);
        // Drawn on this thread first, as the reference. Odd frames show the number at 1250, 1750
        // and 2250 ms, so both its counting and its settled form are covered.
        std::vector<QImage> expected;
        for (int i = 0; i < 6; ++i)
            expected.push_back(frame(i % 2 ? number : crawl, 1000 + 250 * i, -1, size));
        // Each thread appends to its own vector, so no lock is needed, and the results are read
        // only after both have been joined.
        std::vector<QImage> got[2];
        auto run = [&](int k) {
            for (int round = 0; round < 3; ++round)
                for (int i = 0; i < 6; ++i)
                    got[k].push_back(frame(i % 2 ? number : crawl, 1000 + 250 * i, -1, size));
        };
        std::thread a(run, 0), b(run, 1);
        a.join();
        b.join();
        for (int k = 0; k < 2; ++k)
            for (size_t i = 0; i < got[k].size(); ++i)
                QVERIFY2(got[k][i] == expected[i % 6], qPrintable(QStringLiteral("thread %1 frame %2").arg(k).arg(i)));
    }

    // A long crawl is split and measured once: later frames add nothing to the kept measures.
    void crawlMeasuredOnce()
    {
        QString running;
        for (int i = 0; i < 200; ++i)
            running += QStringLiteral("Story number %1 | ").arg(i);
        const GfxItem item = ticker(1300, running);
        frame(item, 1000);
        // Read after the first frame, which has filled the store. Label and clock text are fixed,
        // so the later frames bring no new text to measure and any growth would come from the
        // crawl.
        const int kept = gfxTextMeasureCount();
        for (int i = 0; i < 5; ++i)
            frame(item, 2000 + 40 * i);
        QCOMPARE(gfxTextMeasureCount(), kept);
    }
};

QTEST_MAIN(TestGfxTickers)
#include "tst_gfxtickers.moc"
