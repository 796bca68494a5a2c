/*
 * Checks reading and writing a NewsStrap as text, and paints it at chosen moments to compare
 * pictures. Painting takes the elapsed time as an argument, so a test can step to either side of a
 * change without waiting. Most comparisons use the cut-out from bar(), which keeps the tag row and
 * the running band out of the result.
 */
#include "studio/graphics/titles/newsstrap.h"

#include <QPainter>
#include <QTest>

namespace {

const QRectF kRect(0, 300, 1280, 200); // tag row 48, bar 348..440, band 440..492

// The black ground makes unpainted pixels recognisable. A leave of -1 means the strap is not on
// its way out; from 0 up it is the time since it began to leave.
QImage paintAt(const NewsStrap &strap, double elapsed, double leave = -1, const QRectF &rect = kRect)
{
    QImage picture(1280, 560, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::black);
    QPainter p(&picture);
    paintNewsStrap(strap, p, rect, elapsed, leave, QImage());
    return picture;
}

// Rows 352 to 431 lie within the bar at 348 to 440, clear of the tag row above and the crawl
// below.
QImage bar(const QImage &picture)
{
    return picture.copy(QRect(200, 352, 1000, 80));
}

NewsStrap threeHeadlines()
{
    NewsStrap s;
    s.lines = {QStringLiteral("First headline"), QStringLiteral("Second one"), QStringLiteral("Third")};
    s.clock = false;
    return s;
}

} // namespace

class TestNewsStrap : public QObject
{
    Q_OBJECT

private slots:
    void readsAndClamps();
    void roundTrip();
    void headlinesChangeEachCycle();
    void singleHeadlineNeverChanges();
    void barReachesTheEdgeWithoutClock();
    void crawlFillsTheBand();
    void nothingToDraw();
};

void TestNewsStrap::readsAndClamps()
{
    // Numbers out of range are pulled to the nearest limit, not refused: 12 becomes 7, 1 becomes 2
    // and 1000 becomes 400. Headlines are trimmed and blank ones dropped.
    const QString object = QStringLiteral(R"({"s":12,"cycle":1,"speed":1000,"lines":["  one  ","","two"]})");
    const NewsStrap s = NewsStrap::fromJson(QStringLiteral("ns|") + object, QColor(1, 2, 3));
    QCOMPARE(s.design, 7);
    QCOMPARE(s.cycle, 2);
    QCOMPARE(s.speed, 400);
    QCOMPARE(s.lines, QStringList({"one", "two"}));
    QCOMPARE(s.accent, QColor(1, 2, 3));
    QCOMPARE(s.label, QStringLiteral("BREAKING NEWS"));
    // Without the "ns|" in front, the same object is not read at all and the defaults come back.
    const NewsStrap plain = NewsStrap::fromJson(object, QColor());
    QCOMPARE(plain, NewsStrap());
    const NewsStrap huge = NewsStrap::fromJson(
        QStringLiteral("ns|{\"ticker\":\"%1\",\"label\":\"%1\"}").arg(QString(9000, QLatin1Char('x'))), QColor());
    QCOMPARE(huge.ticker.size(), NewsStrap::kMaxRunningText);
    QCOMPARE(huge.label.size(), NewsStrap::kMaxText);
}

void TestNewsStrap::roundTrip()
{
    NewsStrap s = threeHeadlines();
    s.design = 3;
    s.ticker = QStringLiteral("Run");
    s.channel = QStringLiteral("");
    s.date = true;
    s.cycle = 12;
    s.speed = 150;
    s.logo = QStringLiteral("/tmp/logo.png");
    QVERIFY(s.toJson().startsWith(QLatin1String("ns|{")));
    // The accent is handed to fromJson separately, so the strap's own must be passed for the two
    // to be equal.
    QCOMPARE(NewsStrap::fromJson(s.toJson(), s.accent), s);
}

void TestNewsStrap::headlinesChangeEachCycle()
{
    const NewsStrap s = threeHeadlines();
    // The bar's sheens run until 1400 ms and in the last second of every 9 s
    // from 1200 ms; compare frames outside them.
    const QImage first = bar(paintAt(s, 1400));
    // Headlines change at 1200 ms plus whole cycles of 8 s: 9200, 17200 and 25200. This is the
    // last millisecond of the first one.
    QCOMPARE(bar(paintAt(s, 9199)), first);
    QVERIFY(bar(paintAt(s, 9200 + 225)) != first); // the change under way
    const QImage second = bar(paintAt(s, 10500));
    QVERIFY(second != first);
    QCOMPARE(bar(paintAt(s, 17199)), second);
    QVERIFY(bar(paintAt(s, 25199)) != first); // still the third
    // The third change wraps round to the first headline, and after 450 ms it is complete.
    QCOMPARE(bar(paintAt(s, 25200 + 450)), first);
}

void TestNewsStrap::singleHeadlineNeverChanges()
{
    NewsStrap s = threeHeadlines();
    s.lines = {QStringLiteral("Only one")};
    const QImage first = bar(paintAt(s, 1400));
    QCOMPARE(bar(paintAt(s, 9199)), first);
    QCOMPARE(bar(paintAt(s, 10500)), first);
    // With three headlines 25400 would fall within a change; with one there must be none.
    QCOMPARE(bar(paintAt(s, 25400)), first);
}

void TestNewsStrap::barReachesTheEdgeWithoutClock()
{
    NewsStrap s = threeHeadlines();
    const QImage without = paintAt(s, 3000);
    // The pixel is 10 from the right edge at mid-bar, where the clock box sits when it is on.
    QVERIFY(qRed(without.pixel(1270, 400)) > 200); // the near-white bar of design 0
    s.clock = true;
    const QImage with = paintAt(s, 3000);
    QVERIFY(qRed(with.pixel(1270, 400)) < 100); // the dark clock box
}

void TestNewsStrap::crawlFillsTheBand()
{
    NewsStrap s;
    s.ticker = QStringLiteral("A running line of the news");
    s.clock = false;
    auto textIn = [](const QImage &picture, int from, int to) {
        for (int x = from; x < to; ++x) {
            for (int y = 452; y < 482; ++y) {
                const QRgb c = picture.pixel(x, y);
                if (qRed(c) > 240 && qGreen(c) > 240) // white text on the red band
                    return true;
            }
        }
        return false;
    };
    const QImage early = paintAt(s, 1500);
    QVERIFY(textIn(early, 1000, 1280));
    // After 1.5 s the text has only just come in from the right, so the left part of the band is
    // still empty.
    QVERIFY(!textIn(early, 200, 900));
    const QImage later = paintAt(s, 60000);
    QVERIFY(textIn(later, 200, 500));
    // After a minute there is text at both ends, though the line itself is short: it is repeated
    // along the band.
    QVERIFY(textIn(later, 900, 1280));
}

void TestNewsStrap::nothingToDraw()
{
    QImage black(1280, 560, QImage::Format_ARGB32_Premultiplied);
    black.fill(Qt::black);
    const NewsStrap s = threeHeadlines();
    QCOMPARE(paintAt(s, 3000, -1, QRectF(0, 300, 19, 200)), black);
    QCOMPARE(paintAt(s, 3000, -1, QRectF(0, 300, 600, 9)), black);
    // The exit is over at exactly 700 ms, while at 699 something is still painted.
    QCOMPARE(paintAt(s, 3000, 700), black);
    QVERIFY(paintAt(s, 3000, 699) != black);
}

QTEST_MAIN(TestNewsStrap)
#include "tst_newsstrap.moc"
