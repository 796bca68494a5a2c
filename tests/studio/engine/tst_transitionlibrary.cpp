#include "studio/engine/builtinstingers.h"
#include "studio/engine/transitionlibrary.h"

#include <QPainter>
#include <QTest>

namespace {

constexpr int kW = 160;
constexpr int kH = 90;
const QRgb kA = qRgb(220, 30, 30);
const QRgb kB = qRgb(30, 30, 220);
const QRgb kUnder = qRgb(255, 0, 255);

QImage solid(QRgb c, int w = kW, int h = kH)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(c);
    return img;
}

bool near(QRgb x, QRgb y, int tolerance = 6)
{
    return qAbs(qRed(x) - qRed(y)) <= tolerance && qAbs(qGreen(x) - qGreen(y)) <= tolerance
        && qAbs(qBlue(x) - qBlue(y)) <= tolerance;
}

double share(const QImage &img, QRgb c)
{
    int hits = 0;
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x)
            hits += near(img.pixel(x, y), c);
    }
    return double(hits) / (img.width() * img.height());
}

QImage render(int style, double t, const QImage &a = solid(kA), const QImage &b = solid(kB))
{
    QImage out(a.size(), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::green);
    TransitionLibrary::renderTransition(style, out, a, b, t);
    return out;
}

QImage stinger(int index, double p)
{
    QImage img = solid(kUnder, 320, 180);
    QPainter painter(&img);
    paintStinger(painter, img.size(), index, p);
    return img;
}

} // namespace

class TstTransitionLibrary : public QObject
{
    Q_OBJECT
private slots:
    void registryIsStoredOrder();
    void endsShowOutgoingThenIncoming_data();
    void endsShowOutgoingThenIncoming();
    void indexIsClamped();
    void wipeMovesWithDirection();
    void softWipeEnds();
    void dipThroughGold();
    void splitCentresOnIntegerHalf();
    void randomBlocksRepeat();
    void stingerTable();
    void stingersCoverTheCut_data();
    void stingersCoverTheCut();
    void ringDrawsNothingAtEnds();
    void stingerLeavesPainterState();
};

void TstTransitionLibrary::registryIsStoredOrder()
{
    const auto &reg = transitionRegistry();
    QCOMPARE(reg.size(), 126);
    int flat = 0;
    for (const TransitionStyle &s : reg) {
        QCOMPARE(s.is3D, s.kind >= 14);
        flat += s.is3D ? 0 : 1;
    }
    QCOMPARE(flat, 100);
    struct Expect { int index; const char *family; const char *name; int kind, p1, p2; };
    const Expect expected[] = {
        {0, "Wipe", "Left", 0, 0, 0},           {15, "Soft Wipe", "Down-Right", 1, 7, 0},
        {45, "Split", "Cross Close", 5, 5, 0},  {53, "Iris", "Star Out", 6, 3, 1},
        {61, "Clock", "Corner Bottom-Right", 7, 0, 1}, {76, "Blocks", "From Center", 9, 12, 5},
        {79, "Blocks", "Random Large", 9, 8, 6}, {95, "Dip", "Gold", 12, 3, 0},
        {99, "Strips", "Vertical 24", 13, 24, 1}, {100, "3D Cube", "Left", 14, 0, 0},
        {113, "3D Double Door", "Vertical", 17, 0, 0}, {119, "3D Carousel", "Right", 19, -1, 0},
        {124, "3D Tiles", "From the Centre", 18, 8, 2}, {125, "3D Tiles", "Scatter", 18, 8, 3},
    };
    for (const Expect &e : expected) {
        const TransitionStyle &s = reg.at(e.index);
        QCOMPARE(QByteArray(s.family), QByteArray(e.family));
        QCOMPARE(QByteArray(s.name), QByteArray(e.name));
        QCOMPARE(s.kind, e.kind);
        QCOMPARE(s.param1, e.p1);
        QCOMPARE(s.param2, e.p2);
    }
}

void TstTransitionLibrary::endsShowOutgoingThenIncoming_data()
{
    QTest::addColumn<int>("style");
    const auto &reg = transitionRegistry();
    for (int i = 0; i < reg.size(); ++i)
        QTest::newRow(qPrintable(QStringLiteral("%1 %2 %3").arg(i).arg(QLatin1String(reg[i].family), QLatin1String(reg[i].name)))) << i;
}

void TstTransitionLibrary::endsShowOutgoingThenIncoming()
{
    QFETCH(int, style);
    // The spins and corner zooms keep a 0.001-size picture, a negligible share.
    QVERIFY2(share(render(style, 0.0), kA) > 0.99, "progress 0 is not the outgoing picture");
    QVERIFY2(share(render(style, 1.0), kB) > 0.99, "progress 1 is not the incoming picture");
    const QImage mid = render(style, 0.5);
    QVERIFY2(share(mid, kA) < 0.99 && share(mid, kB) < 0.99, "progress 0.5 shows one picture only");
}

void TstTransitionLibrary::indexIsClamped()
{
    QCOMPARE(render(-5, 0.4), render(0, 0.4));
    QCOMPARE(render(500, 0.4), render(125, 0.4));
}

void TstTransitionLibrary::wipeMovesWithDirection()
{
    // "Left": the band grows from the right edge towards the left.
    const QImage left = render(0, 0.5);
    QVERIFY(near(left.pixel(kW - 2, kH / 2), kB));
    QVERIFY(near(left.pixel(1, kH / 2), kA));
    // "Down": from the top edge downwards.
    const QImage down = render(3, 0.5);
    QVERIFY(near(down.pixel(kW / 2, 1), kB));
    QVERIFY(near(down.pixel(kW / 2, kH - 2), kA));
}

void TstTransitionLibrary::softWipeEnds()
{
    QCOMPARE(share(render(8, 1.0), kB), 1.0);
    QCOMPARE(share(render(8, 0.0), kA), 1.0);
    // Mid-way the soft edge holds mixed pixels between the two pictures.
    const QImage mid = render(8, 0.5);
    bool mixed = false;
    for (int x = 0; x < kW && !mixed; ++x) {
        const QRgb p = mid.pixel(x, kH / 2);
        mixed = !near(p, kA) && !near(p, kB);
    }
    QVERIFY(mixed);
}

void TstTransitionLibrary::dipThroughGold()
{
    const QRgb gold = qRgb(217, 164, 65);
    auto expect = [&](QRgb under, double m) {
        return qRgb(qRound(qRed(gold) * m + qRed(under) * (1 - m)), qRound(qGreen(gold) * m + qGreen(under) * (1 - m)),
                    qRound(qBlue(gold) * m + qBlue(under) * (1 - m)));
    };
    QVERIFY(near(render(95, 0.49).pixel(5, 5), expect(kA, 0.98), 3));
    QVERIFY(near(render(95, 0.5).pixel(5, 5), gold, 2));
    QVERIFY(near(render(95, 0.51).pixel(5, 5), expect(kB, 0.98), 3));
}

void TstTransitionLibrary::splitCentresOnIntegerHalf()
{
    const QImage a = solid(kA, 101, 40), b = solid(kB, 101, 40);
    // e = 0.5 -> hw = nearest(0.5 * 101 * 0.5) = 25; column from 50 - 25 = 25 to 75.
    const QImage out = render(40, 0.5, a, b);
    QVERIFY(near(out.pixel(24, 20), kA));
    QVERIFY(near(out.pixel(25, 20), kB));
    QVERIFY(near(out.pixel(74, 20), kB));
    QVERIFY(near(out.pixel(75, 20), kA));
}

void TstTransitionLibrary::randomBlocksRepeat()
{
    QCOMPARE(render(77, 0.42), render(77, 0.42));
    QVERIFY(render(77, 0.42) != render(78, 0.42));
}

void TstTransitionLibrary::stingerTable()
{
    QCOMPARE(stingerCount(), 5);
    QCOMPARE(stingerDuration(-1), 1200);
    QCOMPARE(stingerDuration(9), 1100);
    QCOMPARE(stingerDuration(3), 1000);
    QCOMPARE(QByteArray(stingerName(7)), QByteArray("Light sweep"));
    QCOMPARE(QByteArray(stingerName(1)), QByteArray("Rising panels"));
}

void TstTransitionLibrary::stingersCoverTheCut_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<double>("progress");
    for (double p : {0.46, 0.5, 0.54}) {
        for (int i : {2, 3, 4})
            QTest::newRow(qPrintable(QStringLiteral("%1@%2").arg(QLatin1String(stingerName(i))).arg(p))) << i << p;
    }
    QTest::newRow("Rising panels@0.5") << 1 << 0.5;
    QTest::newRow("Rising panels@0.54") << 1 << 0.54;
    QTest::newRow("Brass bands@0.5") << 0 << 0.5;
}

void TstTransitionLibrary::stingersCoverTheCut()
{
    QFETCH(int, index);
    QFETCH(double, progress);
    QCOMPARE(share(stinger(index, progress), kUnder), 0.0);
}

void TstTransitionLibrary::ringDrawsNothingAtEnds()
{
    QCOMPARE(share(stinger(2, 0.0), kUnder), 1.0);
    QCOMPARE(share(stinger(2, 1.0), kUnder), 1.0);
    QVERIFY(share(stinger(2, 0.25), kUnder) < 1.0);
}

void TstTransitionLibrary::stingerLeavesPainterState()
{
    QImage img = solid(kUnder, 64, 36);
    QPainter p(&img);
    const QPen pen(Qt::red, 3);
    p.setPen(pen);
    p.setBrush(Qt::yellow);
    p.setRenderHint(QPainter::Antialiasing, false);
    paintStinger(p, img.size(), 0, 0.3);
    QCOMPARE(p.pen(), pen);
    QCOMPARE(p.brush().color(), QColor(Qt::yellow));
    QVERIFY(!p.testRenderHint(QPainter::Antialiasing));
}

QTEST_GUILESS_MAIN(TstTransitionLibrary)
#include "tst_transitionlibrary.moc"
