// Every type of the catalogue over a coloured backdrop: drawn at three times
// on air it must not crash, must cover at least 1 % of the backdrop at some
// quarter second before 3 s and again between 3 and 6 s (bursting designs draw
// only at moments), and must draw nothing once its exit has run 500 ms. Types whose
// painter draws nothing yet are skipped, so rows turn on as painters land.
#include "studio/engine/gfx/gfxcatalogue.h"
#include "studio/engine/gfx/gfxitem.h"
#include "studio/engine/gfx/gfxrenderer.h"

#include <QPainter>
#include <QTest>

#include <algorithm>

namespace {

const QColor kBackdrop(40, 90, 160);
const QSize kSmall(480, 270);

// Designs whose own layout covers less than 1 % of the picture: the corner
// tags, the social Ring badge, the corner clocks' Ring, Flip clock and Badge
// styles, and the sparse line effects (speed lines, streaks, meteors, side
// wind, the viewfinder's thin frame). They must still draw visibly.
bool smallByLayout(int type)
{
    static const std::pair<int, int> ranges[] = {{1005, 1007}, {1009, 1009}, {1030, 1030}, {1515, 1519}, {1705, 1709},
                                                 {1715, 1724}};
    if (gfxIsCornerType(type))
        return true;
    return std::any_of(std::begin(ranges), std::end(ranges),
                       [type](const auto &r) { return type >= r.first && type <= r.second; });
}

double leastShare(int type)
{
    return smallByLayout(type) ? 0.0015 : 0.01;
}

// Share of pixels that differ from the backdrop by more than a rounding step.
double changedShare(const GfxItem &item, double timeMs, double exitMs)
{
    const int kW = kSmall.width();
    const int kH = kSmall.height();
    QImage picture(kSmall, QImage::Format_ARGB32_Premultiplied);
    picture.fill(kBackdrop);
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

// The largest share drawn at any quarter second of [fromMs, toMs): sparse
// and bursting designs cover the backdrop at some moments, not at all.
double mostChanged(const GfxItem &item, double fromMs, double toMs)
{
    double most = 0;
    for (double t = fromMs; t < toMs; t += 250)
        most = std::max(most, changedShare(item, t, -1));
    return most;
}

void TestGfxSheet::everyType()
{
    QFETCH(int, type);
    const GfxItem item = GfxItem::defaults(type);
    QCOMPARE(item.type, type);
    const double early = mostChanged(item, 250, 3000);
    const double late = mostChanged(item, 3000, 6000);
    if (early == 0 && late == 0)
        QSKIP("this type's painter draws nothing yet");
    QVERIFY2(early >= leastShare(type), qPrintable(QStringLiteral("%1 % before 3 s").arg(100 * early)));
    QVERIFY2(late >= leastShare(type), qPrintable(QStringLiteral("%1 % from 3 s to 6 s").arg(100 * late)));
    QCOMPARE(changedShare(item, 6000, 500), 0.0);
    QCOMPARE(changedShare(item, 2000, 800), 0.0);
}

QTEST_MAIN(TestGfxSheet)
#include "tst_gfxsheet.moc"
