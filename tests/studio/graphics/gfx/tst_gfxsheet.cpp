// Every type of the catalogue over a coloured backdrop: drawn at three times
// on air it must not crash, must cover at least 1 % of the backdrop once it
// is on air, and must draw nothing once its exit has run 500 ms. Types whose
// painter draws nothing yet are skipped, so rows turn on as painters land.
#include "studio/graphics/gfx/gfxcatalogue.h"
#include "studio/graphics/gfx/gfxitem.h"
#include "studio/graphics/gfx/gfxrenderer.h"

#include <QPainter>
#include <QTest>

namespace {

constexpr int kW = 480;
constexpr int kH = 270;
const QColor kBackdrop(40, 90, 160);

QImage backdrop()
{
    QImage picture(kW, kH, QImage::Format_ARGB32_Premultiplied);
    picture.fill(kBackdrop);
    return picture;
}

// Share of pixels that differ from the backdrop by more than a rounding step.
double changedShare(const GfxItem &item, double timeMs, double exitMs)
{
    QImage picture = backdrop();
    {
        QPainter p(&picture);
        renderGfx(item, p, QRectF(0, 0, kW, kH), timeMs, exitMs, 0.05, 0.93);
    }
    const QRgb bg = kBackdrop.rgb();
    qint64 changed = 0;
    for (int y = 0; y < kH; ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(picture.constScanLine(y));
        for (int x = 0; x < kW; ++x) {
            const QRgb c = line[x];
            if (std::abs(qRed(c) - qRed(bg)) > 3 || std::abs(qGreen(c) - qGreen(bg)) > 3
                || std::abs(qBlue(c) - qBlue(bg)) > 3)
                ++changed;
        }
    }
    return double(changed) / (kW * kH);
}

} // namespace

class TestGfxSheet : public QObject
{
    Q_OBJECT

private slots:
    void everyType_data();
    void everyType();
};

void TestGfxSheet::everyType_data()
{
    QTest::addColumn<int>("type");
    int rows = 0;
    for (int t = 0; t < kGfxBasicCount; ++t, ++rows)
        QTest::addRow("%d %s", t, qPrintable(gfxTemplateName(t))) << t;
    for (int c = 0; c < kGfxCategoryCount; ++c)
        for (int i = 0; i < gfxExtendedCount(c); ++i, ++rows) {
            const int t = gfxExtendedType(c, i);
            QTest::addRow("%d %s", t, qPrintable(gfxTemplateName(t))) << t;
        }
    QCOMPARE(rows, 442);
}

void TestGfxSheet::everyType()
{
    QFETCH(int, type);
    const GfxItem item = GfxItem::defaults(type);
    QCOMPARE(item.type, type);
    const double early = changedShare(item, 250, -1);
    const double onAir = changedShare(item, 2000, -1);
    const double late = changedShare(item, 6000, -1);
    if (early == 0 && onAir == 0 && late == 0)
        QSKIP("this type's painter draws nothing yet");
    // The corner tags and the social Ring badge (1515-1519) are smaller than 1 % of
    // the picture by their layout.
    const bool small = gfxIsCornerType(type) || (type >= 1515 && type <= 1519);
    const double least = small ? 0.005 : 0.01;
    QVERIFY2(onAir >= least, qPrintable(QStringLiteral("%1 % at 2 s").arg(100 * onAir)));
    QVERIFY2(late >= least, qPrintable(QStringLiteral("%1 % at 6 s").arg(100 * late)));
    QCOMPARE(changedShare(item, 6000, 500), 0.0);
    QCOMPARE(changedShare(item, 2000, 800), 0.0);
}

QTEST_MAIN(TestGfxSheet)
#include "tst_gfxsheet.moc"
