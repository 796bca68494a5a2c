/*
 * Renders text cards into 960 x 540 frames and compares the area they touch with positions worked
 * out as fractions of the picture; the counting and typing functions are also checked on their
 * own, without drawing. card() builds the item, frame() draws it at a given time, and changed()
 * reduces the picture to the rectangle that differs from the background. Slots ending in _data
 * supply the rows that the slot of the same name reads with QFETCH.
 */
#include "gfxdesigntesting.h"

#include "studio/engine/gfx/gfxdesignhelpers.h"

#include <QTest>

using namespace gfxtest;

namespace {

// Types step by five per design, so design 3, style 0 is 1615. Setting entrance and exit to 0
// leaves the design's own motion in place, which slidesFromTheRight() depends on.
GfxItem card(int design, int style, const QString &t1, const QString &t2, const QString &t3 = QString())
{
    GfxItem item = GfxItem::defaults(1600 + 5 * design + style);
    item.entrance = item.exit = 0;
    item.text1 = t1;
    item.text2 = t2;
    item.text3 = t3;
    return item;
}

} // namespace

class TestGfxTextDesigns : public QObject
{
    Q_OBJECT

private slots:
    void bigNumberCounts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("t");
        QTest::addColumn<QString>("shown");
        QTest::newRow("comma decimal at start") << "2,5 %" << 0.0 << "0,0 %";
        QTest::newRow("comma decimal at 200") << "2,5 %" << 200.0 << "0,0 %";
        // 850 ms is halfway between 200 and 1500, yet the value is well past 1,25: the count slows
        // towards its end. A cubic ease-out gives 0.875 * 2.5 = 2.19, shown as 2,2 because the
        // typed text has one decimal.
        QTest::newRow("comma decimal half way") << "2,5 %" << 850.0 << "2,2 %";
        QTest::newRow("comma decimal done") << "2,5 %" << 1500.0 << "2,5 %";
        QTest::newRow("whole number start") << "1500" << 0.0 << "0";
        QTest::newRow("whole number done") << "1500" << 5000.0 << "1500";
        QTest::newRow("prefix and point") << "$3.75m" << 1500.0 << "$3.75m";
        QTest::newRow("prefix at start") << "$3.75m" << 0.0 << "$0.00m";
        QTest::newRow("no digits") << "many" << 700.0 << "many";
        // The number ends before the second comma: 1,234 counts with three decimals, and ",567" is
        // plain text after it that stays as typed.
        QTest::newRow("first comma is decimal") << "1,234,567" << 0.0 << "0,000,567";
        QTest::newRow("first comma is decimal done") << "1,234,567" << 1500.0 << "1,234,567";
    }
    void bigNumberCounts()
    {
        QFETCH(QString, text);
        QFETCH(double, t);
        QFETCH(QString, shown);
        QCOMPARE(gfxBigNumberText(text, t), shown);
    }

    void typewriterTypes_data()
    {
        QTest::addColumn<double>("t");
        QTest::addColumn<int>("typed");
        QTest::newRow("before") << 0.0 << 0;
        // Typing starts at 600 ms and takes 32 ms a character, so the first one appears at 632 and
        // the twentieth at 600 + 640 = 1240.
        QTest::newRow("just before the first") << 631.0 << 0;
        QTest::newRow("first") << 632.0 << 1;
        QTest::newRow("all") << 600.0 + 32 * 20 << 20;
        QTest::newRow("capped") << 100000.0 << 20;
    }
    void typewriterTypes()
    {
        QFETCH(double, t);
        QFETCH(int, typed);
        QCOMPARE(gfxTypedCount(t, 20), typed);
    }

    // Every design's block stands at 0.945 W within the placement area, 0.31 W wide,
    // a block taller than the area shrinks to fit, and all are gone after the exit.
    void blockPlacement_data()
    {
        QTest::addColumn<int>("design");
        QTest::addColumn<bool>("tall");
        for (int d = 0; d < 7; ++d)
            for (bool tall : {false, true})
                QTest::addRow("d%d %s", d, tall ? "tall" : "short") << d << tall;
    }
    void blockPlacement()
    {
        QFETCH(int, design);
        QFETCH(bool, tall);
        QString body = QStringLiteral("A short text; with two points");
        if (tall)
            for (int i = 0; i < 60; ++i)
                body += QStringLiteral("; another line of words that wraps");
        const GfxItem item = card(design, 0, QStringLiteral("Heading"), body, QStringLiteral("Tag"));
        const QSize size(960, 540);
        const QRect drawn = changed(frame(item, 60000, -1, size));
        QVERIFY(!drawn.isEmpty());
        // Big number's outline straddles its box; Callout's pulse spreads 0.02 H past its anchor.
        const double spill = design == 5 ? 0.02 * 540 : 2;
        // QRect::right() is the last pixel inside, hence the + 1 to get the edge, expected at
        // 907.2.
        QVERIFY2(std::abs(drawn.right() + 1 - 0.945 * 960) <= 2, qPrintable(QString::number(drawn.right())));
        QVERIFY(drawn.top() >= 0.05 * 540 + 0.01 * 540 - 2);
        QVERIFY2(drawn.bottom() <= 0.93 * 540 - 0.01 * 540 + spill, qPrintable(QString::number(drawn.bottom())));
        QVERIFY2(drawn.width() <= 0.31 * 960 + spill + 1, qPrintable(QString::number(drawn.width())));
        // Shrinking a tall block to fit the height narrows it too, so the least width of 297.6
        // holds for the short text only.
        if (!tall)
            QVERIFY(drawn.width() >= 0.31 * 960 - 2);
        QVERIFY(changed(frame(item, 60000, 500, size)).isEmpty());
    }

    // Styles 0 and 4 slide in from beyond the right edge; at 0 ms nothing shows.
    void slidesFromTheRight()
    {
        const GfxItem item = card(0, 0, QStringLiteral("Heading"), QStringLiteral("Text"));
        const QSize size(960, 540);
        QVERIFY(changed(frame(item, 0, -1, size)).isEmpty());
        // The card is still on its way at 120 ms, so its left edge must be further right than when
        // settled.
        QVERIFY(changed(frame(item, 120, -1, size)).left() > changed(frame(item, 2000, -1, size)).left());
    }

    // The settled number comes from a kept picture and lands where the counting one was drawn.
    void settledNumberFromPicture()
    {
        const QSize size(960, 540);
        const GfxItem item = card(3, 0, QStringLiteral("1500"), QStringLiteral("Visitors"));
        // One millisecond before the count ends the number is still drawn live; at 1600 ms it has
        // settled. Comparing the two shows whether the switch makes the number jump.
        const QImage counting = frame(item, 1499, -1, size);
        const QImage settled = frame(item, 1600, -1, size);
        const QRect a = changed(counting), b = changed(settled);
        QVERIFY(std::abs(a.left() - b.left()) <= 1 && std::abs(a.right() - b.right()) <= 1);
        QVERIFY(std::abs(a.top() - b.top()) <= 1 && std::abs(a.bottom() - b.bottom()) <= 1);
        qint64 diff = 0;
        for (int y = a.top(); y <= a.bottom(); ++y)
            for (int x = a.left(); x <= a.right(); ++x)
                diff += std::abs(qGreen(counting.pixel(x, y)) - qGreen(settled.pixel(x, y)));
        // Allows a mean difference of 4 in 255 per pixel, as the two ways of drawing may smooth
        // edges differently.
        QVERIFY2(diff < qint64(a.width()) * a.height() * 4, qPrintable(QString::number(diff)));
        // Drawn a second time from the kept picture, the frame is the same.
        QCOMPARE(frame(item, 1600, -1, size), settled);
    }

    // A list of separators only has no points: the block is the header band and margins.
    void emptyList()
    {
        const QSize size(960, 540);
        const QRect drawn = changed(frame(card(2, 0, QStringLiteral("Heading"), QStringLiteral(" ; ;  ;")), 3000, -1,
                                          size));
        // 30.24 for the header and 16.63 for the margins make 46.87 px.
        QVERIFY(std::abs(drawn.height() - (0.056 + 0.022 * 1.4) * 540) <= 2);
    }
};

QTEST_MAIN(TestGfxTextDesigns)
#include "tst_gfxtextdesigns.moc"
