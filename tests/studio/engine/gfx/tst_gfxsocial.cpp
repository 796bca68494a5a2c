#include "gfxdesigntesting.h"

#include <QTest>

using namespace gfxtest;

namespace {

GfxItem social(int design, int style, const QString &t1, const QString &t2, const QString &t3)
{
    GfxItem item = GfxItem::defaults(1500 + 5 * design + style);
    item.entrance = item.exit = 0;
    item.text1 = t1;
    item.text2 = t2;
    item.text3 = t3;
    return item;
}

const QSize kSize(960, 540);

} // namespace

class TestGfxSocial : public QObject
{
    Q_OBJECT

private slots:
    // Every design stands on the bottom line from the left margin and is gone after its exit.
    void standsOnTheBottomLine_data()
    {
        QTest::addColumn<int>("design");
        QTest::addColumn<int>("style");
        for (int d = 0; d < 7; ++d)
            for (int s = 0; s < 5; ++s)
                QTest::addRow("d%d s%d", d, s) << d << s;
    }
    void standsOnTheBottomLine()
    {
        QFETCH(int, design);
        QFETCH(int, style);
        const GfxItem item = social(design, style, QStringLiteral("@jorvnews"), QStringLiteral("Follow us"),
                                    QStringLiteral("Subscribe"));
        const QRect drawn = changed(frame(item, 4000, -1, kSize));
        const double B = 0.93 * 540, x0 = 0.055 * 960;
        QVERIFY(!drawn.isEmpty());
        // The notification's shadow sits 0.004 H below its card.
        QVERIFY2(drawn.bottom() >= B - 2 && drawn.bottom() <= B + 0.004 * 540 + 1,
                 qPrintable(QString::number(drawn.bottom())));
        QVERIFY2(std::abs(drawn.left() - x0) <= 1, qPrintable(QString::number(drawn.left())));
        QVERIFY(changed(frame(item, 4000, 500, kSize)).isEmpty());
    }

    void notificationIsAtLeastThreeCardsWide()
    {
        const QRect drawn = changed(frame(social(6, 0, QStringLiteral("a"), QStringLiteral("b"), QString()), 3000, -1,
                                          kSize));
        QVERIFY2(drawn.width() >= 3.2 * 0.104 * 540 - 1, qPrintable(QString::number(drawn.width())));
    }

    // Without a button text Click draws neither pill nor pointer, and Profile card is narrower.
    void buttonTextWidens_data()
    {
        QTest::addColumn<int>("design");
        QTest::newRow("profile card") << 1;
        QTest::newRow("click") << 2;
        QTest::newRow("duo") << 4;
    }
    void buttonTextWidens()
    {
        QFETCH(int, design);
        const QRect with =
            changed(frame(social(design, 0, QStringLiteral("Jorv"), QStringLiteral("Watch the whole show tonight"), QStringLiteral("Join")), 4000,
                          -1, kSize));
        const QRect without =
            changed(frame(social(design, 0, QStringLiteral("Jorv"), QStringLiteral("Watch the whole show tonight"), QString()), 4000, -1, kSize));
        QVERIFY(without.width() < with.width());
    }

    // The pill turns light once clicked at 2000 ms; the pointer shows only between 1000 and 3400 ms.
    void clickSequence()
    {
        const GfxItem item = social(2, 0, QStringLiteral("Jorv"), QString(), QStringLiteral("Join"));
        const QRect before = changed(frame(item, 900, -1, kSize));
        const QRect pointed = changed(frame(item, 1500, -1, kSize));
        const QRect after = changed(frame(item, 3500, -1, kSize));
        // The pointer reaches below the button on its way in.
        QVERIFY(pointed.bottom() > before.bottom());
        QCOMPARE(after.bottom(), before.bottom());
        auto lightPixels = [](const QImage &img) {
            int n = 0;
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x)
                    n += img.pixelColor(x, y) == QColor(245, 245, 245);
            return n;
        };
        QCOMPARE(lightPixels(frame(item, 1990, -1, kSize)), 0);
        QVERIFY(lightPixels(frame(item, 3500, -1, kSize)) > 100);
    }

    // Ring types its account from 350 ms at 55 ms a character; with none, nothing beyond the disc.
    void ringTyping()
    {
        const GfxItem item = social(3, 1, QStringLiteral("@jorvnews"), QString(), QString());
        const int early = changed(frame(item, 420, -1, kSize)).width();
        const int later = changed(frame(item, 700, -1, kSize)).width();
        QVERIFY(later > early);
        const QRect empty = changed(frame(social(3, 1, QString(), QString(), QString()), 3000, -1, kSize));
        QVERIFY(empty.width() <= 0.075 * 540 + 2);
    }

    // A hashtag gets "#" unless it has "#" or "@": the two texts draw alike.
    void hashtagPrefix()
    {
        const QImage bare = frame(social(5, 0, QStringLiteral("  jorv "), QString(), QString()), 3000, -1, kSize);
        QCOMPARE(frame(social(5, 0, QStringLiteral("#jorv"), QString(), QString()), 3000, -1, kSize), bare);
        QVERIFY(frame(social(5, 0, QStringLiteral("@jorv"), QString(), QString()), 3000, -1, kSize) != bare);
    }
};

QTEST_MAIN(TestGfxSocial)
#include "tst_gfxsocial.moc"
