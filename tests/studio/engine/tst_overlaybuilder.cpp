// The programme overlay: lower-half stacking, the 900 ms keep and the clock.
#include "studio/engine/overlaybuilder.h"

#include "studio/engine/compositorhooks.h"

#include <QTest>

namespace {

Source layer(qint64 id, SourceKind kind, QRectF rect, bool visible = true)
{
    Source s;
    s.id = id;
    s.kind = int(kind);
    s.rect = rect;
    s.visible = visible;
    return s;
}

QList<qint64> ids(const Scene &scene)
{
    QList<qint64> out;
    for (const Source &s : scene.sources)
        out.append(s.id);
    return out;
}

const Source *byId(const Scene &scene, qint64 id)
{
    for (const Source &s : scene.sources)
        if (s.id == id)
            return &s;
    return nullptr;
}

} // namespace

class TestOverlayBuilder : public QObject
{
    Q_OBJECT
private slots:
    void nothingLowStaysAtTheBottom();
    void tickerLiftsTheBands();
    void pageBandStandsOnTheBands_data();
    void pageBandStandsOnTheBands();
    void orderOfContributors();
    void leavingLayerKeepsItsSpace();
    void clockBox_data();
    void clockBox();
    void clockPushesTheRightColumn();
    void cornerGraphicsTakeTheirColumn_data();
    void cornerGraphicsTakeTheirColumn();
    void bottomClockStandsOnTheBands_data();
    void bottomClockStandsOnTheBands();
    void tickerAndSocialBands_data();
    void tickerAndSocialBands();
    void subtitlesEndAboveTheBands_data();
    void subtitlesEndAboveTheBands();
};

void TestOverlayBuilder::nothingLowStaysAtTheBottom()
{
    OverlayInputs in;
    in.strap = layer(2, SourceKind::Text, QRectF(0, 0.8, 1, 0.15));
    in.gfx[2] = layer(20, SourceKind::Gfx, QRectF(0, 0, 1, 1));
    OverlayBuilder b;
    // The strap itself stands low: it sets the line only after its own placement.
    in.strap->visible = false;
    const OverlayBuilder::Result r = b.build(in, 0);
    QCOMPARE(byId(r.scene, 20)->text, QStringLiteral("0.05;0.93"));
    // The titles' own band counts for what comes after them.
    QVERIFY(qAbs(r.lowerLine - 0.78) < 1e-9);
    QCOMPARE(byId(r.scene, 2)->rect, QRectF(0, 0.8, 1, 0.15));
}

void TestOverlayBuilder::tickerLiftsTheBands()
{
    OverlayInputs in;
    in.ticker = layer(1, SourceKind::Ticker, QRectF(0, 0.9, 1, 0.1));
    in.strap = layer(2, SourceKind::Text, QRectF(0, 0.8, 1, 0.1)); // bottom 0.9
    in.gfx[3] = layer(30, SourceKind::Gfx, QRectF(0, 0, 1, 1));
    OverlayBuilder b;
    const OverlayBuilder::Result r = b.build(in, 0);
    const Source *strap = byId(r.scene, 2);
    QVERIFY(qAbs(strap->rect.bottom() - 0.885) < 1e-9);
    // The section 3 band stands on the strap, which now stands on the ticker.
    QCOMPARE(byId(r.scene, 30)->text, QStringLiteral("0.05;%1").arg(strap->rect.top() - 0.015, 0, 'g'));
    QVERIFY(qAbs(r.lowerLine - (strap->rect.top() - 0.015 - 0.075)) < 1e-9);
}

void TestOverlayBuilder::pageBandStandsOnTheBands_data()
{
    QTest::addColumn<QRectF>("band"); // where the page draws, in fractions of it
    QTest::addColumn<bool>("nameTitle");
    QTest::addColumn<double>("lift"); // how far the page moves up
    // The name title stands on the ticker: its top at 0.885 - 0.13.
    QTest::newRow("lower third over the name title") << QRectF(0.08, 0.76, 0.5, 0.14) << true << 0.9 - (0.755 - 0.015);
    QTest::newRow("lower third over the ticker") << QRectF(0.08, 0.76, 0.5, 0.14) << false << 0.9 - (0.9 - 0.015);
    QTest::newRow("page clear of the bands") << QRectF(0.08, 0.55, 0.5, 0.14) << true << 0.0;
    QTest::newRow("page in the upper half") << QRectF() << true << 0.0;
}

void TestOverlayBuilder::pageBandStandsOnTheBands()
{
    QFETCH(QRectF, band);
    QFETCH(bool, nameTitle);
    QFETCH(double, lift);
    OverlayInputs in;
    in.ticker = layer(1, SourceKind::Ticker, QRectF(0, 0.9, 1, 0.1));
    if (nameTitle)
        in.nameTitle = layer(3, SourceKind::NameTitle, QRectF(0.05, 0.79, 0.9, 0.13));
    in.pages = {layer(300, SourceKind::AudienceOverlay, QRectF(0, 0, 1, 1))};
    in.pageBands.insert(300, band);
    OverlayBuilder b;
    const OverlayBuilder::Result r = b.build(in, 0);
    const Source *page = byId(r.scene, 300);
    QVERIFY2(qAbs(page->rect.top() + lift) < 1e-9, qPrintable(QString::number(page->rect.top())));
    QCOMPARE(page->rect.size(), QSizeF(1, 1));
    if (lift > 0)
        QVERIFY(qAbs(r.lowerLine - (band.top() - lift)) < 1e-9);
}

void TestOverlayBuilder::orderOfContributors()
{
    OverlayInputs in;
    in.base.sources = {layer(100, SourceKind::Image, QRectF(0.8, 0.05, 0.1, 0.1))};
    in.ticker = layer(1, SourceKind::Ticker, QRectF(0, 0.92, 1, 0.08));
    in.strap = layer(2, SourceKind::Text, QRectF(0, 0.7, 1, 0.1));
    in.nameTitle = layer(3, SourceKind::NameTitle, QRectF(0, 0.7, 0.5, 0.1));
    in.qrCode = layer(4, SourceKind::QrCode, QRectF(0.8, 0.1, 0.1, 0.1));
    for (int section = 0; section < OverlayInputs::kGfxSections; ++section)
        in.gfx[size_t(section)] = layer(200 + section, SourceKind::Gfx, QRectF(0, 0, 1, 1));
    in.pages = {layer(300, SourceKind::AudienceOverlay, QRectF(0, 0, 1, 1))};
    in.playout = {layer(400, SourceKind::Image, QRectF()), layer(401, SourceKind::Image, QRectF())};
    in.clock.onAir = true;
    OverlayBuilder b;
    const OverlayBuilder::Result r = b.build(in, 0);
    QCOMPARE(ids(r.scene), (QList<qint64>{200, 209, 400, 401, 100, 1, 2, 203, 3, 202, 205, 204, 208, 207, 206, 210, 4,
                                          300, -2, 201}));
}

void TestOverlayBuilder::leavingLayerKeepsItsSpace()
{
    OverlayInputs in;
    in.nameTitle = layer(3, SourceKind::NameTitle, QRectF(0, 0.8, 1, 0.1));
    in.gfx[2] = layer(20, SourceKind::Gfx, QRectF(0, 0, 1, 1));
    OverlayBuilder b;
    OverlayBuilder::Result r = b.build(in, 1000);
    QCOMPARE(byId(r.scene, 20)->text, QStringLiteral("0.05;0.785"));
    QVERIFY(!r.rebuildLater);
    in.nameTitle->visible = false;
    r = b.build(in, 2000);
    QVERIFY(r.rebuildLater);
    QCOMPARE(byId(r.scene, 20)->text, QStringLiteral("0.05;0.785"));
    r = b.build(in, 2000 + 899);
    QCOMPARE(byId(r.scene, 20)->text, QStringLiteral("0.05;0.785"));
    // The rebuild 920 ms later gives the space back.
    r = b.build(in, 2000 + OverlayBuilder::kRebuildMs);
    QCOMPARE(byId(r.scene, 20)->text, QStringLiteral("0.05;0.93"));
    QVERIFY(!r.rebuildLater);
    // An image that leaves the air keeps no space.
    OverlayInputs plain;
    plain.strap = layer(5, SourceKind::Image, QRectF(0, 0.8, 1, 0.1));
    OverlayBuilder c;
    c.build(plain, 0);
    plain.strap->visible = false;
    QCOMPARE(c.build(plain, 10).lowerLine, 1.0);
}

void TestOverlayBuilder::clockBox_data()
{
    QTest::addColumn<int>("corner");
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("seconds");
    QTest::addColumn<bool>("date");
    QTest::addColumn<QRectF>("rect");
    const double w6 = 2.9 * 0.06 * 9 / 16;
    QTest::newRow("top right, seconds") << 1 << 6 << true << false << QRectF(0.9775 - w6, 0.04, w6, 0.06);
    const double w2 = 2.0 * 0.02 * 9 / 16;
    QTest::newRow("size 0 acts as 2") << 0 << 0 << false << false << QRectF(0.0225, 0.04, w2, 0.02);
    const double w20 = (2.3 + 2.0) * 0.2 * 9 / 16;
    QTest::newRow("size 30 acts as 20, date") << 3 << 30 << false << true << QRectF(0.9775 - w20, 0.76, w20, 0.2);
    const double wb = 2.0 * 0.06 * 9 / 16;
    QTest::newRow("bottom left") << 2 << 6 << false << false << QRectF(0.0225, 0.9, wb, 0.06);
}

void TestOverlayBuilder::clockBox()
{
    QFETCH(int, corner);
    QFETCH(int, size);
    QFETCH(bool, seconds);
    QFETCH(bool, date);
    QFETCH(QRectF, rect);
    OverlayInputs in;
    in.clock = {true, corner, seconds, date, size};
    OverlayBuilder b;
    const Source *clock = byId(b.build(in, 0).scene, -2);
    QVERIFY(clock);
    QVERIFY(qAbs(clock->rect.x() - rect.x()) < 1e-9 && qAbs(clock->rect.y() - rect.y()) < 1e-9);
    QVERIFY(qAbs(clock->rect.width() - rect.width()) < 1e-9 && qAbs(clock->rect.height() - rect.height()) < 1e-9);
    QCOMPARE(clock->kind, int(SourceKind::Clock));
    QCOMPARE(clock->color, QColor(0, 0, 0, 170));
    QCOMPARE(clock->text, QString(date ? "dd.MM  " : "") + (seconds ? "HH:mm:ss" : "HH:mm"));
}

void TestOverlayBuilder::clockPushesTheRightColumn()
{
    OverlayInputs in;
    in.clock = {true, 1, true, false, 6};
    in.gfx[7] = layer(27, SourceKind::Gfx, QRectF(0, 0, 1, 1));
    in.gfx[6] = layer(26, SourceKind::Gfx, QRectF(0, 0, 1, 1));
    in.gfx[4] = layer(24, SourceKind::Gfx, QRectF(0, 0, 1, 1));
    OverlayBuilder b;
    const Scene scene = b.build(in, 0).scene;
    QCOMPARE(byId(scene, 27)->text, QStringLiteral("0.115;1"));
    // The timer takes its band; the text section starts below it.
    QCOMPARE(byId(scene, 26)->text, QStringLiteral("%1;0.93").arg(0.115 + 0.125 + 0.015, 0, 'g'));
    QCOMPARE(byId(scene, 24)->text, QStringLiteral("0.05;1"));
}

void TestOverlayBuilder::cornerGraphicsTakeTheirColumn_data()
{
    QTest::addColumn<int>("type");      // the titles section's item
    QTest::addColumn<bool>("visible");
    QTest::addColumn<bool>("clock");    // on air top right
    QTest::addColumn<int>("section");   // the graphic that shares its column
    QTest::addColumn<QString>("title"); // the placements read back
    QTest::addColumn<QString>("other");
    const auto g = [](double v) { return QString::number(v, 'g'); };
    QTest::newRow("LIVE tag over the timer") << 25 << true << false << 7 << "0.05;0.93" << g(0.05 + 0.07) + ";1";
    QTest::newRow("LIVE tag under the clock, timer below")
        << 25 << true << true << 7 << "0.115;0.93" << g(0.115 + 0.07) + ";1";
    QTest::newRow("LIVE tag over the text section")
        << 25 << true << false << 6 << "0.05;0.93" << g(0.12) + ";0.93";
    QTest::newRow("LIVE tag off air keeps no place") << 25 << false << false << 7 << "0.05;0.93" << "0.05;1";
    QTest::newRow("score over the scoreboard") << 24 << true << false << 4 << "0.05;0.93" << g(0.05 + 0.115) + ";1";
    QTest::newRow("corner label over the sport graphic")
        << 26 << true << false << 8 << "0.05;0.93" << g(0.05 + 0.115) + ";0.93";
    QTest::newRow("corner label beside the clock's column")
        << 26 << true << true << 7 << "0.05;0.93" << "0.115;1";
    QTest::newRow("a name strap stands under the clock's column")
        << 17 << true << true << 7 << "0.115;0.93" << "0.115;1";
}

void TestOverlayBuilder::cornerGraphicsTakeTheirColumn()
{
    QFETCH(int, type);
    QFETCH(bool, visible);
    QFETCH(bool, clock);
    QFETCH(int, section);
    QFETCH(QString, title);
    QFETCH(QString, other);
    OverlayInputs in;
    in.clock = {clock, 1, true, false, 6};
    in.gfx[2] = layer(22, SourceKind::Gfx, QRectF(0, 0, 1, 1), visible);
    in.gfx[2]->path = QStringLiteral("{\"style\":%1}").arg(type);
    in.gfx[size_t(section)] = layer(100 + section, SourceKind::Gfx, QRectF(0, 0, 1, 1));
    OverlayBuilder b;
    const Scene scene = b.build(in, 0).scene;
    QCOMPARE(byId(scene, 22)->text, title);
    QCOMPARE(byId(scene, 100 + section)->text, other);
}

void TestOverlayBuilder::bottomClockStandsOnTheBands_data()
{
    QTest::addColumn<int>("corner");
    QTest::addColumn<bool>("ticker");
    QTest::addColumn<double>("bottom"); // the clock's
    QTest::newRow("bottom right over the ticker") << 3 << true << 0.88 - 0.015;
    QTest::newRow("bottom left over the ticker") << 2 << true << 0.88 - 0.015;
    QTest::newRow("bottom right, nothing low") << 3 << false << 0.96;
    QTest::newRow("top right beside the ticker") << 1 << true << 0.1;
}

void TestOverlayBuilder::bottomClockStandsOnTheBands()
{
    QFETCH(int, corner);
    QFETCH(bool, ticker);
    QFETCH(double, bottom);
    OverlayInputs in;
    in.clock = {true, corner, true, true, 6};
    if (ticker)
        in.ticker = layer(1, SourceKind::Ticker, QRectF(0, 0.88, 1, 0.09));
    OverlayBuilder b;
    const Source *clock = byId(b.build(in, 0).scene, -2);
    QVERIFY(clock);
    QVERIFY2(qAbs(clock->rect.bottom() - bottom) < 1e-9, qPrintable(QString::number(clock->rect.bottom())));
    QVERIFY(qAbs(clock->rect.height() - 0.06) < 1e-9);
}

void TestOverlayBuilder::tickerAndSocialBands_data()
{
    QTest::addColumn<QRectF>("ticker");
    QTest::addColumn<bool>("tickerSection");
    QTest::addColumn<QRectF>("logo");
    QTest::addColumn<QString>("tickers");
    QTest::addColumn<QString>("social");
    const QRectF none;
    QTest::newRow("nothing low") << none << false << none << "" << "0.05;0.93";
    QTest::newRow("only the tickers band") << none << true << none << "0.05;0.975" << "0.05;0.885";
    QTest::newRow("ticker 0.85 to 0.95") << QRectF(0, 0.85, 1, 0.1) << true << none << "0.05;0.835"
                                         << QStringLiteral("0.05;%1").arg(0.835 - 0.075 - 0.015, 0, 'g');
    QTest::newRow("centre exactly at half") << QRectF(0, 0.4, 1, 0.2) << false << none << "" << "0.05;0.93";
    QTest::newRow("an operator's logo low") << none << false << QRectF(0, 0.85, 0.2, 0.1) << "" << "0.05;0.93";
}

void TestOverlayBuilder::tickerAndSocialBands()
{
    QFETCH(QRectF, ticker);
    QFETCH(bool, tickerSection);
    QFETCH(QRectF, logo);
    QFETCH(QString, tickers);
    QFETCH(QString, social);
    OverlayInputs in;
    if (!ticker.isNull())
        in.ticker = layer(1, SourceKind::Ticker, ticker);
    if (!logo.isNull())
        in.base.sources = {layer(50, SourceKind::Image, logo)};
    if (tickerSection)
        in.gfx[3] = layer(30, SourceKind::Gfx, QRectF(0, 0, 1, 1));
    in.gfx[5] = layer(50 + 5, SourceKind::Gfx, QRectF(0, 0, 1, 1));
    OverlayBuilder b;
    const Scene scene = b.build(in, 0).scene;
    if (tickerSection)
        QCOMPARE(byId(scene, 30)->text, tickers);
    QCOMPARE(byId(scene, 55)->text, social);
}

void TestOverlayBuilder::subtitlesEndAboveTheBands_data()
{
    QTest::addColumn<QString>("look");
    QTest::addColumn<bool>("ticker");
    QTest::addColumn<double>("distance");
    QTest::newRow("nothing low keeps the margin") << "sub|0|5|bottom|7|#ffffff" << false << 7.0;
    QTest::newRow("ticker at 0.9 raises it") << "sub|0|5|bottom|7|#ffffff" << true << 11.5;
    QTest::newRow("a larger margin stays") << "sub|0|5|bottom|20|#ffffff" << true << 20.0;
    QTest::newRow("subtitles at the top stay") << "sub|0|5|top|7|#ffffff" << true << 7.0;
}

void TestOverlayBuilder::subtitlesEndAboveTheBands()
{
    QFETCH(QString, look);
    QFETCH(bool, ticker);
    QFETCH(double, distance);
    OverlayInputs in;
    in.ticker = layer(1, SourceKind::Ticker, QRectF(0, 0.9, 1, 0.08), ticker);
    in.subtitles = layer(16, SourceKind::Subtitles, QRectF(0, 0, 1, 1));
    in.subtitles->path = look;
    OverlayBuilder b;
    const SubtitleLook placed = SubtitleLook::parse(byId(b.build(in, 0).scene, 16)->path);
    QVERIFY2(qAbs(placed.edgePercent - distance) < 1e-9, qPrintable(QString::number(placed.edgePercent)));
    QCOMPARE(placed.top, look.split('|').at(3) == QLatin1String("top"));
}

QTEST_MAIN(TestOverlayBuilder)
#include "tst_overlaybuilder.moc"
