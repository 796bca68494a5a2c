/*
 * Checks scoreboard designs at two levels: the helpers that turn text and milliseconds into
 * strings, and the finished pictures of item types 1400 to 1404, 1410 and 1425. Qt Test runs a
 * slot that has a partner ending in _data once per row, and QFETCH finds the columns by name. The
 * picture tests draw an item with frame() at a chosen millisecond, then read single pixels or the
 * rectangle that changed() returns. The slots share no state, so they can run alone or in another
 * order.
 */
#include "gfxdesigntesting.h"

#include "studio/engine/gfx/gfxdesignhelpers.h"

#include <QTest>

using namespace gfxtest;

class TestGfxScoreboards : public QObject
{
    Q_OBJECT

private slots:
    void parsesScores_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("paired");
        QTest::addColumn<QString>("home");
        QTest::addColumn<QString>("away");
        QTest::newRow("colon") << "2:1" << true << "2" << "1";
        QTest::newRow("spaced hyphen") << "2 - 1" << true << "2" << "1";
        QTest::newRow("en dash") << QStringLiteral("2–1") << true << "2" << "1";
        // Text that does not split into exactly two sides without inner blanks comes back whole in
        // home, with away empty.
        QTest::newRow("three parts") << "2 : 1 : 0" << false << "2 : 1 : 0" << "";
        QTest::newRow("word after") << "2:1 (AET)" << false << "2:1 (AET)" << "";
        QTest::newRow("one word") << "  Final " << false << "Final" << "";
        // Blank input is shown as "0 : 0" but is still not a pair, so paired has to be tested
        // rather than guessed from home.
        QTest::newRow("blank") << "   " << false << "0 : 0" << "";
        QTest::newRow("empty") << "" << false << "0 : 0" << "";
        // The split falls on the last separator, which leaves "2:1" for home and "0" for away.
        QTest::newRow("longest first run") << "2:1:0" << true << "2:1" << "0";
        QTest::newRow("hyphenated word") << "semi-final" << true << "semi" << "final";
    }
    void parsesScores()
    {
        QFETCH(QString, text);
        QFETCH(bool, paired);
        QFETCH(QString, home);
        QFETCH(QString, away);
        const GfxScorePair s = parseGfxScore(text);
        QCOMPARE(s.paired, paired);
        QCOMPARE(s.home, home);
        QCOMPARE(s.away, away);
    }

    void onAirClock_data()
    {
        QTest::addColumn<double>("ms");
        QTest::addColumn<QString>("text");
        QTest::newRow("before air") << -5000.0 << "00:00";
        QTest::newRow("start") << 0.0 << "00:00";
        // 59,999 ms is cut to 59 s, not rounded up to 01:00. Minutes also run on past 59: 4503 s
        // gives 75:03, with no hour part.
        QTest::newRow("truncated") << 59999.0 << "00:59";
        QTest::newRow("one hour") << 3600000.0 << "60:00";
        QTest::newRow("past the hour") << (75 * 60 + 3) * 1000.0 << "75:03";
    }
    void onAirClock()
    {
        QFETCH(double, ms);
        QFETCH(QString, text);
        QCOMPARE(gfxOnAirClockText(ms), text);
    }

    void initials()
    {
        QCOMPARE(gfxInitial(QStringLiteral("  rovers")), QStringLiteral("R"));
        // A name of blanks only yields a bullet, so there is still something to draw.
        QCOMPARE(gfxInitial(QStringLiteral("   ")), QStringLiteral("•"));
    }

    // Slate in Ember at 1080p: the home stripe spans x 105.6-114.9 and y 54-112.3
    // once settled, and starts 158.1 px higher, wholly above the picture.
    void slateWorkedExample()
    {
        GfxItem item = GfxItem::defaults(1400);
        item.accent = QColor(255, 106, 61);
        item.entrance = 0;
        item.exit = 0;
        const QColor ember(255, 106, 61);

        const QImage settled = frame(item, 450);
        for (const QPoint pt : {QPoint(106, 55), QPoint(113, 55), QPoint(110, 83), QPoint(106, 111), QPoint(113, 111)})
            QVERIFY2(near(settled.pixelColor(pt), ember), qPrintable(QStringLiteral("%1,%2").arg(pt.x()).arg(pt.y())));
        // These points lie one or two pixels outside the stripe on each of its four sides, so a
        // stripe that is too large or shifted fails here.
        QVERIFY(!near(settled.pixelColor(104, 83), ember));
        QVERIFY(!near(settled.pixelColor(116, 83), ember));
        QVERIFY(!near(settled.pixelColor(110, 52), ember));
        QVERIFY(!near(settled.pixelColor(110, 114), ember));
        QVERIFY(near(frame(item, 3000).pixelColor(110, 83), ember));
        QCOMPARE(frame(item, 3000).pixelColor(960, 540), QColor(255, 0, 0));

        // Half way in (easeOutCubic 0.875) the board is 158.1 x 0.125 = 19.8 px high.
        const QImage half = frame(item, 225);
        // The stripe now spans about y 34.2 to 92.5, so y 36 is covered while y 95, inside the
        // settled stripe, is not yet reached.
        QVERIFY(near(half.pixelColor(110, 36), ember));
        QVERIFY(!near(half.pixelColor(110, 95), ember));

        QVERIFY(changed(frame(item, 0)).isEmpty());
        QVERIFY(changed(frame(item, 3000, 500)).isEmpty());
    }

    // Boards widen by their fitted names only up to their caps.
    void longNamesKeepTheCap_data()
    {
        QTest::addColumn<int>("type");
        // For a 1920 x 1080 frame the three caps come to about 634.5, 415.7 and 623.3 px.
        QTest::addColumn<double>("maxWidth");
        // Slate: 2 (0.13 W + stripe) + 2 score cells.
        QTest::newRow("slate") << 1400 << 2 * (0.13 * 1920 + 0.16 * 0.054 * 1080) + 2 * 0.054 * 1080;
        QTest::newRow("two rows") << 1410 << 0.2 * 0.04 * 1080 + 0.14 * 1920 + 1.25 * 0.04 * 1080 + 0.078 * 1080;
        QTest::newRow("duel") << 1425 << 2 * (0.11 * 1920 + 1.5 * 0.062 * 1080);
    }
    void longNamesKeepTheCap()
    {
        QFETCH(int, type);
        QFETCH(double, maxWidth);
        GfxItem item = GfxItem::defaults(type);
        item.entrance = item.exit = 0;
        item.text1 = QStringLiteral("A Very Long Home Team Name Football Club United Athletic");
        item.text2 = QStringLiteral("Another Extremely Long Away Team Name Rovers Wanderers");
        item.text3 = QStringLiteral("2:1");
        const QRect drawn = changed(frame(item, 3000));
        QVERIFY(!drawn.isEmpty());
        // The board starts at x 105.6, inside pixel column 105, and long names must not push that
        // edge to the left.
        QCOMPARE(drawn.left(), 105);
        QVERIFY2(drawn.width() <= maxWidth + 3, qPrintable(QString::number(drawn.width())));
    }

    // Style 2 is revealed through a clip, style 4 through scale and fade, others by a drop.
    void entranceByStyle()
    {
        for (int style = 0; style < 5; ++style) {
            GfxItem item = GfxItem::defaults(1400 + style);
            item.entrance = item.exit = 0;
            const QRect settled = changed(frame(item, 2000));
            const QRect mid = changed(frame(item, 150));
            QVERIFY(!settled.isEmpty());
            if (style == 2) {
                // At 150 ms the clip has opened only part of the width, while the top edge is
                // already in its final place.
                QCOMPARE(mid.top(), settled.top());
                QVERIFY(mid.width() < settled.width());
            } else if (style == 4) {
                // Scaling pulls the edges inwards, so the board is narrower and its top lies lower
                // than when settled.
                QVERIFY(mid.width() < settled.width());
                QVERIFY(mid.top() > settled.top());
            } else {
                // A dropping board still hangs too high, so its bottom edge is the one to compare.
                QVERIFY(mid.bottom() < settled.bottom());
            }
        }
    }
};

QTEST_MAIN(TestGfxScoreboards)
#include "tst_gfxscoreboards.moc"
