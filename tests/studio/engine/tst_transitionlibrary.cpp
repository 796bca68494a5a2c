/*
 * Checks the transition renderer and the stingers by painting flat-coloured pictures and measuring
 * the pixels that come out. Transition tests send a red outgoing and a blue incoming picture
 * through render(), then ask share() or near() how much of each is left; stinger tests paint over
 * magenta and look for magenta that still shows. Styles are addressed by their position in
 * transitionRegistry(), so the bare numbers in the tests (8, 40, 77, 95) rely on the order that
 * registryMatchesStoredTable() pins down. Each test builds its own images, and no state passes
 * from one to the next.
 */
#include "studio/engine/builtinstingers.h"
#include "studio/engine/transitionlibrary.h"

#include <QPainter>
#include <QTest>

namespace {

constexpr int kW = 160;
constexpr int kH = 90;
// The two pictures differ by 190 in red and in blue, so with near()'s default tolerance of 6 no
// pixel can count as both.
const QRgb kA = qRgb(220, 30, 30);
const QRgb kB = qRgb(30, 30, 220);
const QRgb kUnder = qRgb(255, 0, 255);

QImage solid(QRgb c, int w = kW, int h = kH)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(c);
    return img;
}

// Compares channel by channel and ignores alpha. Callers tighten the tolerance where two expected
// colours lie close together, as in dipThroughGold().
bool near(QRgb x, QRgb y, int tolerance = 6)
{
    return qAbs(qRed(x) - qRed(y)) <= tolerance && qAbs(qGreen(x) - qGreen(y)) <= tolerance
        && qAbs(qBlue(x) - qBlue(y)) <= tolerance;
}

// Returns the part of the picture, 0 to 1, that near() accepts as c. The picture must not be
// empty, since the result is divided by its pixel count.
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
    // Green is neither picture's colour, so a pixel the transition leaves unpainted counts for
    // neither side and lowers both shares.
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
    void registryMatchesStoredTable();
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

void TstTransitionLibrary::registryMatchesStoredTable()
{
    // The whole table as settings store it: a changed or moved entry would
    // change every stored transition after it.
    struct Entry { const char *name; int p1, p2; };
    struct Run { const char *family; int kind; QList<Entry> entries; };
    const QList<Entry> eight = {{"Left", 0, 0}, {"Right", 1, 0}, {"Up", 2, 0}, {"Down", 3, 0},
                                {"Up-Left", 4, 0}, {"Up-Right", 5, 0}, {"Down-Left", 6, 0}, {"Down-Right", 7, 0}};
    const QList<Entry> four = {{"Left", 0, 0}, {"Right", 1, 0}, {"Up", 2, 0}, {"Down", 3, 0}};
    // Positions are counted through this list: the five runs of eight fill 0 to 39, Split starts
    // at 40, Random Small is 77 and Gold is 95. Kind 18 appears twice: its last two entries sit at
    // 124 and 125, because placing them beside the first four (114 to 117) would shift the six
    // entries that follow those.
    const QList<Run> runs = {
        {"Wipe", 0, eight}, {"Soft Wipe", 1, eight}, {"Slide In", 2, eight}, {"Slide Out", 3, eight}, {"Push", 4, eight},
        {"Split", 5, {{"Horizontal Open", 0, 0}, {"Horizontal Close", 1, 0}, {"Vertical Open", 2, 0},
                      {"Vertical Close", 3, 0}, {"Cross Open", 4, 0}, {"Cross Close", 5, 0}}},
        {"Iris", 6, {{"Circle In", 0, 0}, {"Circle Out", 0, 1}, {"Box In", 1, 0}, {"Box Out", 1, 1},
                     {"Diamond In", 2, 0}, {"Diamond Out", 2, 1}, {"Star In", 3, 0}, {"Star Out", 3, 1}}},
        {"Clock", 7, {{"Clockwise", 1, 1}, {"Counter-Clockwise", 1, -1}, {"Double Clockwise", 2, 1},
                      {"Double Counter-Clockwise", 2, -1}, {"Fan 4", 4, 1}, {"Fan 8", 8, 1},
                      {"Corner Top-Left", 0, 0}, {"Corner Bottom-Right", 0, 1}}},
        {"Blinds", 8, {{"Horizontal 6", 6, 0}, {"Horizontal 14", 14, 0}, {"Vertical 8", 8, 1}, {"Vertical 20", 20, 1},
                       {"Diagonal", 10, 2}, {"Diagonal Reverse", 10, 3}, {"Horizontal Reverse", 6, 4},
                       {"Vertical Reverse", 8, 5}}},
        {"Blocks", 9, {{"Checker Small", 16, 0}, {"Checker Large", 8, 0}, {"Across", 12, 1}, {"Down", 12, 2},
                       {"Diagonal", 12, 3}, {"Diagonal Reverse", 12, 4}, {"From Center", 12, 5},
                       {"Random Small", 24, 6}, {"Random Medium", 14, 6}, {"Random Large", 8, 6}}},
        {"Zoom", 10, {{"In", 0, 0}, {"Out", 1, 0}, {"Crash In", 2, 0}, {"Crash Out", 3, 0}, {"Top-Left", 4, 0},
                      {"Top-Right", 5, 0}, {"Bottom-Left", 6, 0}, {"Bottom-Right", 7, 0}}},
        {"Spin", 11, {{"In Clockwise", 0, 1}, {"In Counter-Clockwise", 0, -1}, {"Out Clockwise", 1, 1},
                      {"Out Counter-Clockwise", 1, -1}}},
        {"Dip", 12, {{"White", 0, 0}, {"Black", 1, 0}, {"Flash", 2, 0}, {"Gold", 3, 0}}},
        {"Strips", 13, {{"Horizontal 8", 8, 0}, {"Horizontal 16", 16, 0}, {"Vertical 12", 12, 1}, {"Vertical 24", 24, 1}}},
        {"3D Cube", 14, four},
        {"3D Flip", 15, {{"Horizontal", 1, 1}, {"Horizontal Reverse", 1, -1}, {"Vertical", 0, 1}, {"Vertical Reverse", 0, -1}}},
        {"3D Door", 16, four},
        {"3D Double Door", 17, {{"Horizontal", 1, 0}, {"Vertical", 0, 0}}},
        {"3D Tiles", 18, {{"Small Horizontal", 8, 1}, {"Small Vertical", 8, 0}, {"Large Horizontal", 4, 1},
                          {"Large Vertical", 4, 0}}},
        {"3D Carousel", 19, {{"Left", 1, 0}, {"Right", -1, 0}}},
        {"3D Tilt", 20, four},
        {"3D Tiles", 18, {{"From the Centre", 8, 2}, {"Scatter", 8, 3}}},
    };
    const auto &reg = transitionRegistry();
    int index = 0;
    for (const Run &run : runs) {
        for (const Entry &e : run.entries) {
            // Must come before reg.at(index): QVERIFY2 returns from the test on failure, so a
            // short registry is not indexed past its end.
            QVERIFY2(index < reg.size(), "registry too short");
            const TransitionStyle &s = reg.at(index);
            const QByteArray where = QByteArray::number(index);
            // Wrapping one side in QByteArray makes == compare the text; two const char pointers
            // would compare addresses.
            QVERIFY2(QByteArray(s.family) == run.family, where.constData());
            QVERIFY2(QByteArray(s.name) == e.name, where.constData());
            QVERIFY2(s.kind == run.kind && s.param1 == e.p1 && s.param2 == e.p2, where.constData());
            QVERIFY2(s.is3D == (run.kind >= 14), where.constData());
            ++index;
        }
    }
    // The loop notices a short or differing registry but not surplus entries at its end, which the
    // second comparison catches.
    QCOMPARE(index, 126);
    QCOMPARE(reg.size(), 126);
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
    // A render has 160 x 90 = 14400 pixels, so at either end fewer than 144 may differ from the
    // expected picture.
    QVERIFY2(share(render(style, 1.0), kB) > 0.99, "progress 1 is not the incoming picture");
    const QImage mid = render(style, 0.5);
    // Low shares of both pictures pass too, which the dips need: Gold at 0.5 shows neither.
    QVERIFY2(share(mid, kA) < 0.99 && share(mid, kB) < 0.99, "progress 0.5 shows one picture only");
}

void TstTransitionLibrary::indexIsClamped()
{
    // Progress 0.4 lies between the ends, where styles differ from one another; at 0 or 1 they
    // show the same picture and equality would prove little. Index 500 falls back to 125, the last
    // of 126.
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
    // Exactly 1.0 at both ends means that the soft edge has to lie wholly outside the picture
    // there.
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
    // Mixes gold over the picture beneath with weight m. Close to the middle m is twice the
    // distance from the nearer end: 2 x 0.49 = 0.98 and 2 x (1 - 0.51) = 0.98. Over red that gives
    // (217, 161, 64), over blue (213, 161, 68). These differ by 4, so a tolerance of 3 tells which
    // picture lies beneath, while the default 6 would not.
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
    // The odd width matters: 101 / 2 is 50 as an integer but 50.5 exactly, and an even width would
    // hide the difference. The band fills columns 25 to 74; 75 is its exclusive end.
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
    // The scattered order must come out the same on each call: a transition is drawn frame by
    // frame, and blocks would otherwise flicker between the two pictures.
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
    // Stingers 2, 3 and 4 must hide the picture at 0.46, 0.5 and 0.54, stinger 1 at 0.5 and 0.54,
    // and stinger 0 at 0.5. A change to their timing has to keep these moments covered.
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
    // Without this check a stinger that paints nothing at all would pass.
    QVERIFY(share(stinger(2, 0.25), kUnder) < 1.0);
}

void TstTransitionLibrary::stingerLeavesPainterState()
{
    QImage img = solid(kUnder, 64, 36);
    QPainter p(&img);
    const QPen pen(Qt::red, 3);
    p.setPen(pen);
    p.setBrush(Qt::yellow);
    // A distinctive pen and brush, and antialiasing switched off, make settings that the stinger
    // leaves behind visible.
    p.setRenderHint(QPainter::Antialiasing, false);
    paintStinger(p, img.size(), 0, 0.3);
    QCOMPARE(p.pen(), pen);
    QCOMPARE(p.brush().color(), QColor(Qt::yellow));
    QVERIFY(!p.testRenderHint(QPainter::Antialiasing));
}

// Creates a QCoreApplication, so the tests need no display. The .moc include below is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TstTransitionLibrary)
#include "tst_transitionlibrary.moc"
