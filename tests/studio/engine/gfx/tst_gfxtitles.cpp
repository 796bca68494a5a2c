#include "gfxdesigntesting.h"

#include "studio/engine/gfx/gfxdesignhelpers.h"

#include <QTest>

using namespace gfxtest;

namespace {

GfxItem title(int design, int style, const QString &second = QStringLiteral("Correspondent in the field"),
              const QString &tag = QString())
{
    GfxItem item = GfxItem::defaults(1200 + 5 * design + style);
    item.entrance = item.exit = 0;
    item.text1 = QStringLiteral("Anna Petrosyan");
    item.text2 = second;
    item.text3 = tag;
    return item;
}

// The design's own painter on a context, for design numbers the catalogue has no type for.
QImage direct(const GfxItem &item, int design, double t)
{
    QImage picture(960, 540, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::red);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    GfxPaintContext ctx;
    ctx.painter = &p;
    ctx.item = &item;
    ctx.width = 960;
    ctx.height = 540;
    ctx.timeMs = t;
    ctx.top = 0.05 * 540;
    ctx.bottom = 0.93 * 540;
    ctx.design = design;
    ctx.paintTitleDesign();
    return picture;
}

} // namespace

class TestGfxTitles : public QObject
{
    Q_OBJECT

private slots:
    void initials_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initials");
        QTest::newRow("two names") << "anna petrosyan" << "AP";
        QTest::newRow("three names stop at two") << "Jean Luc Picard" << "JL";
        QTest::newRow("extra spaces") << "  maria   " << "M";
        QTest::newRow("blank") << "   " << QStringLiteral("•");
        QTest::newRow("empty") << "" << QStringLiteral("•");
    }
    void initials()
    {
        QFETCH(QString, name);
        QFETCH(QString, initials);
        QCOMPARE(gfxInitials(name), initials);
    }

    void mixesTowardWhiteKeepingAlpha()
    {
        const QColor c = mixWithWhite(QColor(0, 100, 200, 128), 0.5);
        QCOMPARE(c.alpha(), 128);
        QVERIFY(std::abs(c.red() - 128) <= 1 && std::abs(c.green() - 178) <= 1 && std::abs(c.blue() - 228) <= 1);
    }

    // Every design and style starts at the left margin line (within 2 % of the height)
    // and stands on the bottom line (the underlines and glows below it stay within 1.2 %),
    // with and without a second line, and is gone after its exit.
    void standsOnTheBottomLine_data()
    {
        QTest::addColumn<int>("design");
        QTest::addColumn<int>("style");
        QTest::addColumn<bool>("second");
        for (int d = 0; d < 11; ++d)
            for (int s = 0; s < 5; ++s)
                for (bool second : {true, false})
                    QTest::addRow("d%d s%d %s", d, s, second ? "two lines" : "one line") << d << s << second;
    }
    void standsOnTheBottomLine()
    {
        QFETCH(int, design);
        QFETCH(int, style);
        QFETCH(bool, second);
        const GfxItem item = title(design, style, second ? QStringLiteral("Correspondent in the field") : QString(),
                                   QStringLiteral("Live"));
        const QSize size(960, 540);
        const QRect drawn = changed(frame(item, 4000, -1, size));
        const double B = 0.93 * 540, x0 = 0.055 * 960;
        QVERIFY(!drawn.isEmpty());
        // Ribbon keeps its geometry and leaves the empty row's place free.
        const double lowest = design == 1 && !second ? B - 0.044 * 540 : B;
        QVERIFY2(drawn.bottom() >= lowest - 2 && drawn.bottom() <= B + 0.012 * 540 + 1,
                 qPrintable(QString::number(drawn.bottom())));
        // Kicker's backdrop reaches 0.02 H left of the margin.
        QVERIFY2(std::abs(drawn.left() - x0) <= 0.02 * 540 + 1, qPrintable(QString::number(drawn.left())));
        QVERIFY(changed(frame(item, 4000, 500, size)).isEmpty());
    }

    // A second line grows the block upwards where the design has a second row.
    void secondLineShrinks_data()
    {
        QTest::addColumn<int>("design");
        for (int d : {2, 6, 7, 8, 9, 10})
            QTest::addRow("d%d", d) << d;
    }
    void secondLineShrinks()
    {
        QFETCH(int, design);
        const QSize size(960, 540);
        const QRect two = changed(frame(title(design, 0), 4000, -1, size));
        const QRect one = changed(frame(title(design, 0, QString()), 4000, -1, size));
        QVERIFY2(one.top() > two.top(), qPrintable(QStringLiteral("%1 %2").arg(one.top()).arg(two.top())));
    }

    // Bars start at zero length: at 0 ms only the pieces that do not grow may show.
    void nothingGrownAtStart()
    {
        const QSize size(960, 540);
        for (int d : {0, 1, 2, 7, 8, 10})
            QVERIFY2(changed(frame(title(d, 1), 0, -1, size)).isEmpty(), qPrintable(QString::number(d)));
        // Capsule shows its body as a disc of diameter h only.
        const QRect disc = changed(frame(title(3, 0), 0, -1, size));
        const double h = 0.088 * 540;
        QVERIFY(disc.width() <= h + 2 && disc.height() <= h + 2);
    }

    void unknownDesignsDrawGlow()
    {
        const GfxItem item = title(6, 0);
        const QImage glow = direct(item, 6, 2500);
        QCOMPARE(direct(item, 11, 2500), glow);
        QCOMPARE(direct(item, 42, 2500), glow);
        QVERIFY(direct(item, 5, 2500) != glow);
    }
};

QTEST_MAIN(TestGfxTitles)
#include "tst_gfxtitles.moc"
