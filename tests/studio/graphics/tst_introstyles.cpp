// Every intro style over a red picture: nothing at the start, the card in the middle, nothing at the end,
// the same picture for the same moment, and each style's telling moments.
#include "studio/engine/gfx/easing.h"
#include "studio/graphics/intro.h"
#include "studio/graphics/introitem.h"
#include "studio/graphics/introstyles.h"

#include <QPainter>
#include <QSemaphore>
#include <QSet>
#include <QTest>
#include <QThread>
#include <QThreadPool>

#include <cmath>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace {

constexpr int kW = 320;
constexpr int kH = 180;
const QRectF kTarget(0, 0, kW, kH);

IntroPlay stylePlay(int style, int ms = 6000)
{
    IntroItem item;
    item.style = style;
    item.title = QStringLiteral("Morning");
    item.subtitle = QStringLiteral("with the team");
    item.bg = QColor(12, 20, 38);
    item.bg2 = QColor(20, 40, 70);
    item.accent = QColor(40, 200, 240);
    item.text = Qt::white;
    item.ms = ms;
    return IntroPlay::fromItem(item);
}

// A layer's target, and a frame a little smaller than it.
const QRectF kLayerTarget(0, 0, 320, 180);

// Sharp, varied light for kLayerTarget at scale: every rounding of the enlarging and the blend shows. Sparse:
// scattered lit pixels between clear stretches of every length, and clear rows.
QImage sharpLayer(double scale, bool sparse)
{
    QImage layer(int(std::ceil(kLayerTarget.width() * scale)), int(std::ceil(kLayerTarget.height() * scale)),
                 QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < layer.height(); ++y)
        for (int x = 0; x < layer.width(); ++x) {
            const bool lit = !sparse || (y % 5 != 2 && introHash(y * 1000 + x, 13) > 0.93);
            const int a = lit ? int(255 * introHash(y * 1000 + x, 11)) : 0;
            const int c = int(a * introHash(y * 1000 + x, 12));
            layer.setPixelColor(x, y, QColor::fromRgba(qRgba(c, c / 2, a - c / 3, a)));
        }
    return layer;
}

QImage patternedFrame()
{
    QImage frame(300, 170, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x)
            frame.setPixel(x, y, qRgba(x % 256, y % 256, (x + y) % 256, 255));
    return frame;
}

QImage redPicture(int w = kW, int h = kH)
{
    QImage picture(w, h, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::red);
    return picture;
}

QImage played(const IntroPlay &play, double timeMs)
{
    QImage picture = redPicture();
    QPainter p(&picture);
    paintIntro(p, kTarget, play, timeMs, QImage(), false);
    return picture;
}

// paintIntro over a red frame, under a clip that holds the whole frame where clipped: the styles then clip the
// card whole, as they do on a painter that is clipped already.
QImage introOnRed(const QSize &frame, const QRectF &target, const IntroPlay &play, double timeMs, bool clipped)
{
    QImage picture(frame, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::red);
    QPainter p(&picture);
    if (clipped)
        p.setClipRect(picture.rect());
    paintIntro(p, target, play, timeMs, QImage(), false);
    return picture;
}

// The style's own painter at a chosen cover, as paintIntro would call it.
QImage atCover(int style, double cover, bool leaving = false, double timeMs = 2000, int w = kW, int h = kH)
{
    IntroMoment m;
    m.timeMs = timeMs;
    m.cover = cover;
    m.leaving = leaving;
    m.inProgress = leaving ? 1 : cover;
    m.outProgress = leaving ? 1 - cover : 0;
    m.textOpacity = 1;
    QImage picture = redPicture(w, h);
    QPainter p(&picture);
    for (const IntroStyle &s : introStyles())
        if (s.style == style)
            s.paint(p, QRectF(0, 0, w, h), stylePlay(style), m);
    return picture;
}

bool isRed(const QColor &c)
{
    return c.red() > 215 && c.green() < 40 && c.blue() < 40;
}

bool redAt(const QImage &picture, double fx, double fy)
{
    return isRed(picture.pixelColor(std::min(picture.width() - 1, int(fx * picture.width())),
                                    std::min(picture.height() - 1, int(fy * picture.height()))));
}

int redCount(const QImage &picture)
{
    int n = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            n += isRed(picture.pixelColor(x, y));
    return n;
}

// The share of pixels that differ by more than the tolerance in some channel.
double differingShare(const QImage &a, const QImage &b, int tolerance)
{
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
            n += std::abs(p.red() - q.red()) > tolerance || std::abs(p.green() - q.green()) > tolerance
                || std::abs(p.blue() - q.blue()) > tolerance;
        }
    return double(n) / (a.width() * a.height());
}

QImage plainCard(const IntroPlay &play, double timeMs)
{
    QImage picture = redPicture();
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    paintIntroCard(p, kTarget, play, timeMs, 1);
    return picture;
}

// Opaque colours that change with every pixel, for pictures where each byte of a blend shows.
QImage patternPicture(const QSize &size)
{
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgba(x % 256, y % 256, (x + y) % 256, 255));
    return picture;
}

// A copy of ground painted by paint, on this thread or on one of Qt's pool.
QImage paintedCopy(const QImage &ground, bool fromPool, const std::function<void(QPainter &)> &paint)
{
    QImage out = ground.copy();
    const auto work = [&] {
        QPainter p(&out);
        paint(p);
    };
    if (fromPool)
        runOnPoolThread(work);
    else
        work();
    return out;
}

} // namespace

class TestIntroStyles : public QObject
{
    Q_OBJECT
private slots:
    void everyStyleCoversAndEnds_data();
    void everyStyleCoversAndEnds();
    void otherNumbersSweep();
    void painterStateKept();
    void tellingMoments_data();
    void tellingMoments();
    void barsBandsInTurn();
    void checkerboardWaves();
    void spiralHalfway();
    void turnCutOffs();
    void shatterHomeAtTheEndOfTheInPhase();
    void glitchBursts();
    void countdownDigits();
    void typewriterCaret();
    void layersBlendAsTheEngineDoes_data();
    void layersBlendAsTheEngineDoes();
    void lightOverTheBlendAsAfterIt_data();
    void lightOverTheBlendAsAfterIt();
    void turnedSunburstAsClipped_data();
    void turnedSunburstAsClipped();
    void keptPicturesMatchDrawing_data();
    void keptPicturesMatchDrawing();
    void standingSplitAsTwoClips_data();
    void standingSplitAsTwoClips();
    void movingSplitAsWholeHalves_data();
    void movingSplitAsWholeHalves();
    void clippedTextAsWholeClip_data();
    void clippedTextAsWholeClip();
    void clippedTextOverItsRows_data();
    void clippedTextOverItsRows();
    void rightToLeftClipsAlike_data();
    void rightToLeftClipsAlike();
    void bandsWaitForMeanwhile_data();
    void bandsWaitForMeanwhile();
    void bandsTakePoolThreadsFreedLater();
    void turnedTextAsThroughItsClip_data();
    void turnedTextAsThroughItsClip();
    void turnedGradientsAsTheEngine_data();
    void turnedGradientsAsTheEngine();
    void turnedImageAsTheEngine_data();
    void turnedImageAsTheEngine();
    void uprightGradientsAsTheEngine_data();
    void uprightGradientsAsTheEngine();
    void backgroundThroughClipAsTheEngine_data();
    void backgroundThroughClipAsTheEngine();
};

void TestIntroStyles::everyStyleCoversAndEnds_data()
{
    QTest::addColumn<int>("style");
    for (int style = 0; style < kIntroStyleCount; ++style)
        if (style != IntroPlay::kVideoKind)
            QTest::newRow(qPrintable(QString::number(style))) << style;
}

void TestIntroStyles::everyStyleCoversAndEnds()
{
    QFETCH(int, style);
    const IntroPlay play = stylePlay(style);
    QCOMPARE(played(play, 0), redPicture());
    QCOMPARE(redCount(played(play, 2500)), 0);
    QCOMPARE(played(play, play.length), redPicture());
    for (double t : {300.0, 700.0, 2500.0, 5500.0, 5800.0})
        QCOMPARE(played(play, t), played(play, t));
    QVERIFY(played(play, 300) != played(play, 2500));
}

void TestIntroStyles::otherNumbersSweep()
{
    for (double t : {500.0, 1700.0, 5600.0}) {
        const QImage sweep = played(stylePlay(5), t);
        QCOMPARE(played(stylePlay(40), t), sweep);
        QCOMPARE(played(stylePlay(-1), t), sweep);
    }
}

void TestIntroStyles::painterStateKept()
{
    QImage picture = redPicture();
    QPainter p(&picture);
    p.translate(3, 4);
    p.setOpacity(0.75);
    p.setClipRect(QRect(0, 0, 100, 100));
    const QTransform before = p.transform();
    for (int style = 0; style < kIntroStyleCount; ++style)
        paintIntro(p, kTarget, stylePlay(style), 600, QImage(), true);
    QCOMPARE(p.transform(), before);
    QCOMPARE(p.opacity(), 0.75);
    QCOMPARE(p.compositionMode(), QPainter::CompositionMode_SourceOver);
    QCOMPARE(p.clipBoundingRect(), QRectF(0, 0, 100, 100));
    QVERIFY(!p.testRenderHint(QPainter::Antialiasing));
}

void TestIntroStyles::tellingMoments_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<double>("cover");
    QTest::addColumn<bool>("leaving");
    QTest::addColumn<QList<QPointF>>("card");
    QTest::addColumn<QList<QPointF>>("red");
    using L = QList<QPointF>;
    QTest::newRow("curtain closes on the centre") << 0 << 0.5 << false << L{{0.1, 0.5}, {0.9, 0.5}} << L{{0.5, 0.5}};
    QTest::newRow("circle") << 2 << 0.5 << false << L{{0.5, 0.5}, {0.3, 0.5}} << L{{0.02, 0.03}, {0.98, 0.97}};
    QTest::newRow("opening lines") << 4 << 0.5 << false << L{{0.5, 0.5}, {0.1, 0.3}} << L{{0.5, 0.1}, {0.5, 0.9}};
    QTest::newRow("sweep leans forward") << 5 << 0.5 << false << L{{0.1, 0.5}, {0.6, 0.05}}
                                         << L{{0.6, 0.95}, {0.9, 0.5}};
    QTest::newRow("blinds open left first") << 13 << 0.5 << false << L{{0.5 / 14, 0.5}} << L{{13.5 / 14 - 0.02, 0.5}};
    QTest::newRow("corner split halves") << 14 << 0.8 << false << L{{0.2, 0.3}, {0.8, 0.7}}
                                         << L{{0.05, 0.95}, {0.95, 0.05}};
    QTest::newRow("clock quarter") << 15 << 0.24 << false << L{{0.7, 0.2}} << L{{0.3, 0.2}, {0.3, 0.8}, {0.7, 0.8}};
    QTest::newRow("clock three quarters")
        << 15 << 0.76 << false << L{{0.7, 0.2}, {0.7, 0.8}, {0.3, 0.8}} << L{{0.3, 0.2}};
    QTest::newRow("diamond") << 16 << 0.3 << false << L{{0.5, 0.5}, {0.5, 0.2}} << L{{0.2, 0.2}, {0.8, 0.8}};
    QTest::newRow("slide in from the right") << 19 << 0.5 << false << L{{0.75, 0.5}} << L{{0.25, 0.5}};
    QTest::newRow("slide out to the left") << 19 << 0.5 << true << L{{0.25, 0.5}} << L{{0.75, 0.5}};
    QTest::newRow("wave") << 23 << 0.5 << false << L{{0.1, 0.5}} << L{{0.9, 0.5}};
    QTest::newRow("star") << 24 << 0.3 << false << L{{0.5, 0.5}} << L{{0.02, 0.97}, {0.98, 0.97}};
    QTest::newRow("split slide") << 28 << 0.5 << false << L{{0.4, 0.25}, {0.6, 0.75}} << L{{0.6, 0.25}, {0.4, 0.75}};
    QTest::newRow("tile flip from the top left") << 29 << 0.5 << false << L{{1.0 / 16, 0.1}} << L{{15.0 / 16, 0.9}};
    QTest::newRow("torn paper") << 31 << 0.5 << false << L{{0.1, 0.5}} << L{{0.9, 0.5}};
    QTest::newRow("energy burst circle") << 12 << 0.3 << false << L{{0.5, 0.5}} << L{{0.02, 0.03}};
    QTest::newRow("ink from the lower left") << 11 << 0.3 << false << L{{0.18, 0.8}} << L{{0.95, 0.05}};
    QTest::newRow("particles whole near the end") << 7 << 0.999 << false << L{{0.01, 0.01}, {0.99, 0.99}} << L{};
}

void TestIntroStyles::tellingMoments()
{
    QFETCH(int, style);
    QFETCH(double, cover);
    QFETCH(bool, leaving);
    QFETCH(QList<QPointF>, card);
    QFETCH(QList<QPointF>, red);
    const QImage picture = atCover(style, cover, leaving);
    for (const QPointF &at : card)
        QVERIFY2(!redAt(picture, at.x(), at.y()), qPrintable(QStringLiteral("card at %1,%2").arg(at.x()).arg(at.y())));
    for (const QPointF &at : red)
        QVERIFY2(redAt(picture, at.x(), at.y()), qPrintable(QStringLiteral("red at %1,%2").arg(at.x()).arg(at.y())));
    QCOMPARE(redCount(atCover(style, 1)), 0);
}

void TestIntroStyles::barsBandsInTurn()
{
    const IntroPlay play = stylePlay(1);
    const auto band = [](int i) { return (i + 0.5) / 5; };
    // Band 0 (from the left) is whole at 1/1.48 of the in phase; band 4 has not moved before 0.48/1.48.
    const QImage early = played(play, 900 * 0.47 / 1.48);
    for (double x : {0.01, 0.5, 0.99})
        QVERIFY(redAt(early, x, band(4)));
    QVERIFY(!redAt(early, 0.01, band(0)) && redAt(early, 0.99, band(0)));
    QVERIFY(!redAt(early, 0.99, band(1)) && redAt(early, 0.01, band(1)));
    const QImage whole = played(play, 900 / 1.48 + 1);
    QVERIFY(!redAt(whole, 0.995, band(0)));
    QVERIFY(redAt(whole, 0.995, band(4)));
    QCOMPARE(redCount(played(play, 900)), 0);
    // Leaving, band 0 is anchored right: it uncovers from the left.
    const QImage leaving = played(play, play.length - 750 + 750 * 0.3 / 1.48);
    QVERIFY(redAt(leaving, 0.01, band(0)) && !redAt(leaving, 0.99, band(0)));
}

void TestIntroStyles::checkerboardWaves()
{
    const auto covered = [](const QImage &picture, bool odd) {
        int n = 0;
        for (int i = 0; i < 9; ++i)
            for (int j = 0; j < 16; ++j)
                if (((i + j) % 2 == 1) == odd)
                    n += !redAt(picture, (j + 0.5) / 16, (i + 0.5) / 9);
        return n;
    };
    const QImage first = atCover(17, 0.34);
    QCOMPARE(covered(first, true), 0);
    QVERIFY(covered(first, false) > 40);
    const QImage second = atCover(17, 0.5);
    QVERIFY(covered(second, true) > 0);
    QCOMPARE(covered(second, false), 72);
    QCOMPARE(redCount(atCover(17, 1)), 0);
}

void TestIntroStyles::spiralHalfway()
{
    const QList<QPoint> order = spiralCells(16, 9);
    QCOMPARE(order.size(), 144);
    QCOMPARE(QSet<QPoint>(order.begin(), order.end()).size(), 144);
    QCOMPARE(order[16], QPoint(15, 1)); // down the right column after the top row
    QCOMPARE(order[136], QPoint(4, 4)); // the innermost ring is the middle row, left to right
    QCOMPARE(order[143], QPoint(11, 4));
    const QImage half = atCover(22, 0.5, false, 2000, 640, 360);
    for (int k = 0; k < 144; ++k) {
        const QPoint cell = order[k];
        const bool covered = !redAt(half, (cell.x() + 0.5) / 16, (cell.y() + 0.5) / 9)
            && !redAt(half, (cell.x() + 0.1) / 16, (cell.y() + 0.1) / 9);
        QVERIFY2(covered == (k < 72), qPrintable(QString::number(k)));
    }
}

void TestIntroStyles::turnCutOffs()
{
    // Edge-on cards draw nothing: Flip below cover 0.0056, Cube turn below 0.005.
    QCOMPARE(atCover(20, 0.0055, false, 2000, 640, 360), redPicture(640, 360));
    QVERIFY(atCover(20, 0.02, false, 2000, 640, 360) != redPicture(640, 360));
    QCOMPARE(atCover(21, 0.0049, false, 2000, 640, 360), redPicture(640, 360));
    QVERIFY(atCover(21, 0.02, false, 2000, 640, 360) != redPicture(640, 360));
    // Half turned: the Flip's card is narrower than the target and centred.
    const QImage flip = atCover(20, 0.5, false, 2000, 640, 360);
    QVERIFY(!redAt(flip, 0.5, 0.5) && redAt(flip, 0.05, 0.5) && redAt(flip, 0.98, 0.5));
    // The cube rolls in from the right: its left part is still the picture.
    const QImage cube = atCover(21, 0.5, false, 2000, 640, 360);
    QVERIFY(redAt(cube, 0.2, 0.5) && !redAt(cube, 0.9, 0.5));
}

void TestIntroStyles::shatterHomeAtTheEndOfTheInPhase()
{
    const IntroPlay play = stylePlay(10);
    QVERIFY(differingShare(played(play, 899), plainCard(play, 899), 8) < 0.01);
    QCOMPARE(played(play, 900), plainCard(play, 900));
    QVERIFY(differingShare(played(play, 450), plainCard(play, 450), 8) > 0.2);
    // Leaving, the shards fall away and the picture shows again.
    QVERIFY(redCount(played(play, play.length - 200)) > kW * kH / 4);
}

void TestIntroStyles::glitchBursts()
{
    IntroPlay play = stylePlay(9, 12000);
    play.bg = QColor(120, 120, 120);
    play.bg2 = QColor(160, 160, 160);
    // Standing, the card glitches only between 2350 and 2600 ms of each 2600 ms from 900 ms.
    for (double t : {2000.0, 3200.0, 5000.0})
        QCOMPARE(played(play, t), plainCard(play, t));
    for (double t : {900.0 + 2475, 900.0 + 2600 + 2475})
        QVERIFY(differingShare(played(play, t), plainCard(play, t), 12) > 0.2);
    // Coming in, some 45 ms slots show nothing at all.
    int empty = 0;
    for (double t = 0; t < 500; t += 45)
        empty += played(play, t) == redPicture();
    QVERIFY(empty > 0 && empty < 12);
}

void TestIntroStyles::countdownDigits()
{
    const IntroPlay play = stylePlay(25);
    // The pixels in the count's own colour inside the inner circle, away from the cross lines.
    const auto countMask = [&](double t) {
        const QImage picture = played(play, t);
        QSet<int> mask;
        for (int y = int(0.2 * kH); y < int(0.8 * kH); ++y)
            for (int x = int(0.35 * kW); x < int(0.65 * kW); ++x) {
                if (std::abs(x - kW / 2) <= 2 || std::abs(y - kH / 2) <= 2)
                    continue;
                const QColor c = picture.pixelColor(x, y);
                if (c.red() >= 240 && c.green() >= 234 && c.blue() >= 222 && c.blue() <= 236)
                    mask.insert(y * kW + x);
            }
        return mask;
    };
    // Pixels in one mask and not the other; the dust moves every 40 ms, the count every 600 ms.
    const auto apart = [](const QSet<int> &a, const QSet<int> &b) { return int((a - b).size() + (b - a).size()); };
    const QSet<int> three = countMask(200), two = countMask(800), one = countMask(1400);
    QVERIFY(three.size() > 200 && two.size() > 200 && one.size() > 100);
    QVERIFY(apart(three, countMask(550)) < 40);
    QVERIFY(apart(two, countMask(1150)) < 40);
    QVERIFY(apart(one, countMask(1750)) < 40);
    QVERIFY(apart(three, two) > 200);
    QVERIFY(apart(two, one) > 200);
    QVERIFY(one.size() < two.size() && one.size() < three.size());
    // At 1800 ms the card comes with a white flash.
    const QColor flash = played(play, 1800).pixelColor(5, 5);
    QVERIFY2(flash.red() > 170 && flash.green() > 170 && flash.blue() > 170, qPrintable(flash.name()));
}

void TestIntroStyles::typewriterCaret()
{
    IntroPlay play = stylePlay(27);
    play.title = QStringLiteral("AB");
    play.text = QColor(0, 255, 0);
    const auto textBox = [&](double t) {
        const QImage picture = played(play, t);
        QRect box;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const QColor c = picture.pixelColor(x, y);
                if (c.green() > 150 && c.red() < 100)
                    box |= QRect(x, y, 1, 1);
            }
        return box;
    };
    const QRect caret = textBox(519);
    QVERIFY(!caret.isEmpty());
    QVERIFY2(caret.width() < 0.02 * kW, qPrintable(QString::number(caret.width())));
    QVERIFY(std::abs(caret.center().x() - kW / 2) <= 3);
    const QRect one = textBox(550);
    QVERIFY(one.width() > caret.width());
    QVERIFY(one.height() < 1.5 * caret.height()); // no subtitle line yet
    // Typed through at 590 ms: no caret, and the subtitle stands below the title at once.
    const QRect done = textBox(590);
    QVERIFY(done.height() > 1.5 * caret.height());
    IntroPlay plain = play;
    plain.style = 5;
    QImage expected = redPicture();
    {
        QPainter p(&expected);
        p.setRenderHint(QPainter::Antialiasing);
        p.setOpacity(IntroMoment::at(590, play.length).cover);
        paintIntroBackground(p, kTarget, play, 590);
        paintIntroText(p, kTarget, play, 100000, 1);
    }
    QCOMPARE(played(play, 590), expected);
    play.title.clear();
    QVERIFY(textBox(519).height() < caret.height() / 1.5); // no caret: only the short subtitle line
}

void TestIntroStyles::layersBlendAsTheEngineDoes_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<QPointF>("shift");
    QTest::addColumn<int>("mode");
    QTest::addColumn<double>("opacity");
    QTest::addColumn<bool>("clipped");
    QTest::addColumn<bool>("sparse");
    const int screen = QPainter::CompositionMode_Screen;
    const int plus = QPainter::CompositionMode_Plus;
    QTest::newRow("screen, quarter") << 0.25 << QPointF(0, 0) << screen << 1.0 << false << false;
    QTest::newRow("screen, half, moved") << 0.5 << QPointF(37, -11) << screen << 1.0 << false << false;
    QTest::newRow("screen, half a pixel off") << 0.25 << QPointF(0.5, 0) << screen << 1.0 << false << false;
    QTest::newRow("screen, faded") << 0.25 << QPointF(0, 0) << screen << 0.5 << false << false;
    QTest::newRow("screen, clipped") << 0.25 << QPointF(0, 0) << screen << 1.0 << true << false;
    QTest::newRow("plus") << 0.25 << QPointF(5, 5) << plus << 1.0 << false << false;
    QTest::newRow("screen, not a power of two") << 0.3 << QPointF(0, 0) << screen << 1.0 << false << false;
    QTest::newRow("screen, sparse") << 0.25 << QPointF(0, 0) << screen << 1.0 << false << true;
    QTest::newRow("screen, sparse, half, moved") << 0.5 << QPointF(-3, 9) << screen << 1.0 << false << true;
    QTest::newRow("screen, sparse, not a power of two") << 0.3 << QPointF(0, 0) << screen << 1.0 << false << true;
    QTest::newRow("plus, sparse") << 0.25 << QPointF(5, 5) << plus << 1.0 << false << true;
}

void TestIntroStyles::layersBlendAsTheEngineDoes()
{
    QFETCH(double, scale);
    QFETCH(QPointF, shift);
    QFETCH(int, mode);
    QFETCH(double, opacity);
    QFETCH(bool, clipped);
    QFETCH(bool, sparse);
    const QRectF target = kLayerTarget;
    const QImage layer = sharpLayer(scale, sparse);
    const QImage frame = patternedFrame();
    const auto draw = [&](bool byEngine) {
        QImage out = frame.copy();
        QPainter p(&out);
        p.translate(shift);
        p.setOpacity(opacity);
        if (clipped)
            p.setClipRect(QRectF(10, 10, 200, 100));
        if (byEngine) {
            p.setCompositionMode(QPainter::CompositionMode(mode));
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(QRectF(target.topLeft(), QSizeF(layer.width() / scale, layer.height() / scale)), layer);
        } else {
            blendLayer(p, target, layer, scale, QPainter::CompositionMode(mode));
        }
        return out;
    };
    QCOMPARE(draw(false), draw(true));
}

void TestIntroStyles::lightOverTheBlendAsAfterIt_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<QPointF>("shift");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("clipped");
    const int screen = QPainter::CompositionMode_Screen;
    const int plus = QPainter::CompositionMode_Plus;
    // In the blend's bands where the layer covers every row; after the blend otherwise.
    QTest::newRow("screen, quarter") << 0.25 << QPointF(0, 0) << screen << false;
    QTest::newRow("screen, half, moved") << 0.5 << QPointF(37, -11) << screen << false;
    QTest::newRow("plus, quarter") << 0.25 << QPointF(-5, 0) << plus << false;
    QTest::newRow("screen, rows above uncovered") << 0.25 << QPointF(0, 20) << screen << false;
    QTest::newRow("screen, not a power of two") << 0.3 << QPointF(0, 0) << screen << false;
    QTest::newRow("screen, beside the frame") << 0.25 << QPointF(-330, 0) << screen << false;
    QTest::newRow("screen, clipped") << 0.25 << QPointF(0, 0) << screen << true;
}

void TestIntroStyles::lightOverTheBlendAsAfterIt()
{
    QFETCH(double, scale);
    QFETCH(QPointF, shift);
    QFETCH(int, mode);
    QFETCH(bool, clipped);
    const QRectF target = kLayerTarget;
    const QImage layer = sharpLayer(scale, false);
    const QImage frame = patternedFrame();
    // Shapes across the bands' edges, soft and sharp, in the painter's mode and then over it.
    const auto light = [](QPainter &band) {
        QRadialGradient g(QPointF(140.3, 95.7), 80);
        g.setColorAt(0, QColor(255, 240, 200, 220));
        g.setColorAt(1, QColor(60, 120, 255, 0));
        band.setRenderHint(QPainter::Antialiasing);
        band.setPen(Qt::NoPen);
        band.setBrush(g);
        band.drawEllipse(QPointF(140.3, 95.7), 80, 70.4);
        band.fillRect(QRectF(-20, 88.3, 400, 3.4), QColor(220, 240, 255, 200));
        band.setCompositionMode(QPainter::CompositionMode_SourceOver);
        band.fillRect(QRectF(0, 0, 300, 170), QColor(255, 250, 240, 40));
    };
    const auto draw = [&](bool inBands) {
        QImage out = frame.copy();
        QPainter p(&out);
        p.translate(shift);
        p.setCompositionMode(QPainter::CompositionMode(mode));
        if (clipped)
            p.setClipRect(QRectF(10, 10, 200, 100));
        if (inBands) {
            blendLayer(p, target, layer, scale, QPainter::CompositionMode(mode), {}, light);
        } else {
            blendLayer(p, target, layer, scale, QPainter::CompositionMode(mode));
            paintInBands(p, light);
        }
        return out;
    };
    const QImage after = draw(false);
    QVERIFY(after != frame);
    QCOMPARE(draw(true), after);
}

void TestIntroStyles::turnedSunburstAsClipped_data()
{
    QTest::addColumn<double>("timeMs");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("subtitle");
    const QString title = QStringLiteral("Morning"), subtitle = QStringLiteral("with the team");
    // Coming in, nearly upright (the words' rows at their narrowest), going out.
    for (double ms : {350.0, 700.0, 800.0, 5450.0, 5600.0})
        QTest::addRow("%g ms", ms) << ms << title << subtitle;
    // Words of several lines, centred on their one-line boxes.
    QTest::newRow("subtitle of five lines") << 800.0 << title << QStringLiteral("with\nthe\nwhole\nteam\ntoday");
    QTest::newRow("two-line title") << 5450.0 << QStringLiteral("Good\nmorning") << subtitle;
}

// Sunburst's turned card, whose words are drawn on a pool thread while the rays' layer goes onto the rows they
// leave alone, against the card under a clip that holds the whole frame, drawn in order.
void TestIntroStyles::turnedSunburstAsClipped()
{
    QFETCH(double, timeMs);
    QFETCH(QString, title);
    QFETCH(QString, subtitle);
    IntroPlay play = stylePlay(30);
    play.title = title;
    play.subtitle = subtitle;
    const QSize frame(1920, 1080);
    const QRect target(QPoint(0, 0), frame);
    QCOMPARE(introOnRed(frame, target, play, timeMs, false), introOnRed(frame, target, play, timeMs, true));
}

void TestIntroStyles::keptPicturesMatchDrawing_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<double>("timeMs");
    QTest::newRow("neon standing") << 26 << 2000.0;
    QTest::newRow("neon flickering") << 26 << 300.0;
    QTest::newRow("neon leaving") << 26 << 5800.0;
    QTest::newRow("neon fading in") << 26 << 600.0;
    QTest::newRow("neon text rising") << 26 << 1000.0;
    QTest::newRow("neon fading out") << 26 << 5400.0;
    QTest::newRow("light leak") << 8 << 700.0;
    QTest::newRow("energy burst") << 12 << 400.0;
    QTest::newRow("bokeh") << 32 << 2500.0;
}

// Painted twice in a row (the second from what the first kept) and once under a clip that holds the whole
// frame, where everything is drawn by the engine itself: the same picture each time.
void TestIntroStyles::keptPicturesMatchDrawing()
{
    QFETCH(int, style);
    QFETCH(double, timeMs);
    const IntroPlay play = stylePlay(style);
    const QImage first = played(play, timeMs);
    QCOMPARE(played(play, timeMs), first);
    QImage drawn = redPicture();
    {
        QPainter p(&drawn);
        p.setClipRect(QRect(-1, -1, kW + 2, kH + 2));
        paintIntro(p, kTarget, play, timeMs, QImage(), false);
    }
    QCOMPARE(drawn, first);
}

void TestIntroStyles::standingSplitAsTwoClips_data()
{
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<QRect>("target");
    QTest::addColumn<double>("timeMs");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("subtitle");
    QTest::addColumn<int>("bgAlpha");
    const QString title = QStringLiteral("Morning"), subtitle = QStringLiteral("with the team");
    QTest::newRow("1280 x 720") << QSize(1280, 720) << QRect(0, 0, 1280, 720) << 3000.0 << title << subtitle << 255;
    QTest::newRow("1024 x 576 moved") << QSize(1100, 640) << QRect(37, 21, 1024, 576) << 3000.0 << title << subtitle
                                      << 255;
    QTest::newRow("640 x 360") << QSize(640, 360) << QRect(0, 0, 640, 360) << 3000.0 << title << subtitle << 255;
    QTest::newRow("750 x 1334 upright") << QSize(750, 1334) << QRect(0, 0, 750, 1334) << 3000.0 << title << subtitle
                                        << 255;
    QTest::newRow("1001 x 563") << QSize(1001, 563) << QRect(0, 0, 1001, 563) << 3000.0 << title << subtitle << 255;
    for (double ms : {1200.0, 3000.0, 4700.0})
        QTest::newRow(qPrintable(QStringLiteral("1080p %1").arg(ms)))
            << QSize(1920, 1080) << QRect(0, 0, 1920, 1080) << ms << title << subtitle << 255;
    QTest::newRow("1001 x 563 moved") << QSize(1100, 640) << QRect(37, 21, 1001, 563) << 2000.0 << title << subtitle
                                      << 255;
    QTest::newRow("translucent") << QSize(1280, 720) << QRect(0, 0, 1280, 720) << 3000.0 << title << subtitle << 140;
    QTest::newRow("two-line subtitle") << QSize(1280, 720) << QRect(0, 0, 1280, 720) << 3000.0 << title
                                       << QStringLiteral("with\nthe team") << 255;
    QTest::newRow("no text") << QSize(1280, 720) << QRect(0, 0, 1280, 720) << 3000.0 << QString() << QString() << 255;
}

// The standing corner split, whose halves' background is blended by hand through their clips' spans and whose
// text alone is clipped by the painter, against the halves each clipped whole (under a clip that holds the frame).
void TestIntroStyles::standingSplitAsTwoClips()
{
    QFETCH(QSize, frame);
    QFETCH(QRect, target);
    QFETCH(double, timeMs);
    QFETCH(QString, title);
    QFETCH(QString, subtitle);
    QFETCH(int, bgAlpha);
    IntroPlay play = stylePlay(14);
    play.title = title;
    play.subtitle = subtitle;
    play.bg.setAlpha(bgAlpha);
    play.bg2.setAlpha(bgAlpha);
    QCOMPARE(introOnRed(frame, target, play, timeMs, false), introOnRed(frame, target, play, timeMs, true));
}

void TestIntroStyles::movingSplitAsWholeHalves_data()
{
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<QRect>("target");
    QTest::addColumn<double>("timeMs");
    for (double ms : {150.0, 450.0, 633.0, 850.0, 5200.0, 5500.0})
        QTest::newRow(qPrintable(QStringLiteral("1080p %1").arg(ms)))
            << QSize(1920, 1080) << QRect(0, 0, 1920, 1080) << ms;
    QTest::newRow("720p moved") << QSize(1400, 800) << QRect(37, 21, 1280, 720) << 700.0;
    QTest::newRow("1001 x 563") << QSize(1001, 563) << QRect(0, 0, 1001, 563) << 700.0;
    QTest::newRow("750 x 1334 upright") << QSize(750, 1334) << QRect(0, 0, 750, 1334) << 600.0;
}

// The corner split's moving halves, clipped in pieces of rows where the sizes allow, against each half clipped
// whole (under a clip that holds the whole frame).
void TestIntroStyles::movingSplitAsWholeHalves()
{
    QFETCH(QSize, frame);
    QFETCH(QRect, target);
    QFETCH(double, timeMs);
    const IntroPlay play = stylePlay(14);
    QCOMPARE(introOnRed(frame, target, play, timeMs, false), introOnRed(frame, target, play, timeMs, true));
}

void TestIntroStyles::clippedTextAsWholeClip_data()
{
    QTest::addColumn<int>("style"); // one that clips the card, or -1 for tiles
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QSize>("grid");  // columns and rows of tiles over the card
    QTest::addColumn<int>("rows");    // the rows of the grid laid, from the top
    QTest::addColumn<double>("tile"); // each tile's side as a share of its cell's
    QTest::addColumn<double>("timeMs");
    QTest::addColumn<QString>("subtitle");
    const QString sub = QStringLiteral("with the team");
    const QSize size(1001, 563), none;
    // Checkerboard and Spiral tiles where the whole clip is one span a row and the tiles by the text are not, Corner
    // split's halves.
    QTest::newRow("checkerboard") << 17 << size << QPoint() << none << 0 << 0.0 << 650.0 << sub;
    QTest::newRow("spiral") << 22 << size << QPoint() << none << 0 << 0.0 << 875.0 << sub;
    // Checkerboard at 1080p with the text's rows one span each, the whole clip shown none by a row away from them:
    // a gap between tiles, a tile's edge in the picture's top or bottom row.
    for (double ms : {633.0, 5467.0})
        QTest::newRow(qPrintable(QStringLiteral("checkerboard %1").arg(ms)))
            << 17 << QSize(1920, 1080) << QPoint() << none << 0 << 0.0 << ms << sub;
    QTest::newRow("checkerboard 633, 1001") << 17 << size << QPoint() << none << 0 << 0.0 << 633.0 << sub;
    QTest::newRow("split 1080p") << 14 << QSize(1920, 1080) << QPoint() << none << 0 << 0.0 << 1500.0 << sub;
    QTest::newRow("split, fading") << 14 << size << QPoint() << none << 0 << 0.0 << 5300.0 << sub;
    // Diagonal sweep's edge in pieces of rows.
    for (double ms : {250.0, 600.0, 5450.0})
        QTest::newRow(qPrintable(QStringLiteral("sweep %1").arg(ms)))
            << 5 << QSize(1920, 1080) << QPoint() << none << 0 << 0.0 << ms << sub;
    QTest::newRow("sweep, moved") << 5 << QSize(1317, 720) << QPoint(37, 0) << none << 0 << 0.0 << 700.0 << sub;
    QTest::newRow("sweep 1001") << 5 << size << QPoint() << none << 0 << 0.0 << 400.0 << sub;
    // Diamond's shape and its outline in strips of rows, coming and going; Star's.
    for (double ms : {300.0, 467.0, 567.0, 633.0, 5500.0, 5600.0})
        QTest::newRow(qPrintable(QStringLiteral("diamond %1").arg(ms)))
            << 16 << QSize(1920, 1080) << QPoint() << none << 0 << 0.0 << ms << sub;
    QTest::newRow("diamond 1001") << 16 << size << QPoint() << none << 0 << 0.0 << 567.0 << sub;
    QTest::newRow("diamond, moved") << 16 << QSize(1317, 720) << QPoint(37, 0) << none << 0 << 0.0 << 5533.0 << sub;
    // Spiral tiles at 1080p, its tiles cut to the text's rows.
    for (double ms : {800.0, 833.0})
        QTest::newRow(qPrintable(QStringLiteral("spiral %1").arg(ms)))
            << 22 << QSize(1920, 1080) << QPoint() << none << 0 << 0.0 << ms << sub;
    QTest::newRow("spiral, moved") << 22 << QSize(1317, 720) << QPoint(37, 0) << none << 0 << 0.0 << 867.0 << sub;
    QTest::newRow("star") << 24 << QSize(1920, 1080) << QPoint() << none << 0 << 0.0 << 400.0 << sub;
    QTest::newRow("whole tiles") << -1 << size << QPoint() << QSize(16, 9) << 9 << 1.0 << 650.0 << sub;
    QTest::newRow("tiles apart") << -1 << QSize(1280, 720) << QPoint() << QSize(16, 9) << 9 << 0.6 << 3000.0 << sub;
    QTest::newRow("logo growing") << -1 << QSize(1280, 720) << QPoint() << QSize(16, 9) << 9 << 0.73 << 700.0 << sub;
    QTest::newRow("above the text") << -1 << QSize(640, 360) << QPoint() << QSize(16, 9) << 2 << 0.9 << 3000.0 << sub;
    QTest::newRow("down to the title") << -1 << QSize(640, 360) << QPoint() << QSize(16, 9) << 5 << 0.9 << 900.0 << sub;
    QTest::newRow("one band") << -1 << QSize(640, 360) << QPoint() << QSize(1, 1) << 1 << 0.98 << 3000.0 << sub;
    QTest::newRow("bands") << -1 << QSize(640, 360) << QPoint() << QSize(14, 1) << 1 << 0.5 << 3000.0 << sub;
    QTest::newRow("moved, fading") << -1 << QSize(1100, 563) << QPoint(37, 0) << QSize(16, 9) << 9 << 0.8 << 5450.0
                                   << sub;
    // Strips a few rows high, the nearest just past the text's rows.
    QTest::newRow("strips") << -1 << QSize(640, 360) << QPoint() << QSize(2, 120) << 120 << 0.75 << 3000.0 << sub;
    QTest::newRow("strips, title rising")
        << -1 << QSize(640, 360) << QPoint() << QSize(2, 120) << 120 << 0.75 << 650.0 << sub;
}

// The card through a clip to many pieces, its text clipped only to those by its rows, against the card under the
// whole clip (an outer clip keeps the card off its bands).
void TestIntroStyles::clippedTextAsWholeClip()
{
    QFETCH(int, style);
    QFETCH(QSize, frame);
    QFETCH(QPoint, at);
    QFETCH(QSize, grid);
    QFETCH(int, rows);
    QFETCH(double, tile);
    QFETCH(double, timeMs);
    QFETCH(QString, subtitle);
    IntroPlay play = stylePlay(std::max(0, style));
    play.subtitle = subtitle;
    play.logoPicture = QImage(60, 30, QImage::Format_ARGB32_Premultiplied);
    play.logoPicture.fill(QColor(242, 183, 5));
    const QRectF target(at, QSizeF(frame.width() - at.x(), frame.height()));
    QPainterPath pieces;
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < grid.width(); ++column) {
            const double cw = target.width() / grid.width(), ch = target.height() / grid.height();
            pieces.addRect(QRectF(target.left() + (column + (1 - tile) / 2) * cw,
                                  target.top() + (row + (1 - tile) / 2) * ch, tile * cw, tile * ch));
        }
    if (style >= 0) {
        QCOMPARE(introOnRed(frame, target, play, timeMs, false), introOnRed(frame, target, play, timeMs, true));
        return;
    }
    const auto draw = [&](bool clipped) {
        QImage picture(frame, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::red);
        QPainter p(&picture);
        if (clipped)
            p.setClipRect(picture.rect());
        paintClippedCard(p, target, play, timeMs, IntroMoment::at(timeMs, play.length).textOpacity, pieces);
        return picture;
    };
    QCOMPARE(draw(false), draw(true));
}

void TestIntroStyles::clippedTextOverItsRows_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<QRectF>("target");
    QTest::addColumn<double>("timeMs");
    QTest::addColumn<bool>("logo");
    QTest::addColumn<QString>("title");
    const QSize hd(1920, 1080), odd(1001, 563);
    const QString title = QStringLiteral("Evening News");
    // The text's rows on a view of their own (the logo's on one from the top, apart from the words' or not), coming in
    // and going out.
    QTest::newRow("diamond in") << 16 << hd << QRectF(0, 0, 1920, 1080) << 620.0 << false << title;
    QTest::newRow("diamond out") << 16 << hd << QRectF(0, 0, 1920, 1080) << 5500.0 << false << title;
    QTest::newRow("diamond, logo") << 16 << hd << QRectF(0, 0, 1920, 1080) << 5520.0 << true << title;
    QTest::newRow("star, logo") << 24 << hd << QRectF(0, 0, 1920, 1080) << 5560.0 << true << title;
    QTest::newRow("blinds, logo, no title") << 13 << hd << QRectF(0, 0, 1920, 1080) << 5600.0 << true << QString();
    QTest::newRow("diamond, no title") << 16 << odd << QRectF(0, 0, 1001, 563) << 5500.0 << false << QString();
    QTest::newRow("star") << 24 << hd << QRectF(0, 0, 1920, 1080) << 5560.0 << false << title;
    QTest::newRow("blinds") << 13 << hd << QRectF(0, 0, 1920, 1080) << 5600.0 << false << title;
    QTest::newRow("circle, moved") << 2 << QSize(1100, 563) << QRectF(37, 0, 1063, 563) << 600.0 << false << title;
    QTest::newRow("checkerboard") << 17 << odd << QRectF(0, 0, 1001, 563) << 5450.0 << false << title;
    QTest::newRow("spiral") << 22 << odd << QRectF(0, 0, 1001, 563) << 5400.0 << false << title;
    // Tiles whose text rows look like one rectangle, shown none by a row of the view away from the text.
    QTest::newRow("checkerboard in") << 17 << hd << QRectF(0, 0, 1920, 1080) << 633.0 << false << title;
    QTest::newRow("checkerboard out") << 17 << hd << QRectF(0, 0, 1920, 1080) << 5467.0 << false << title;
    QTest::newRow("spiral in") << 22 << hd << QRectF(0, 0, 1920, 1080) << 833.0 << false << title;
    // Rows of the clip one span each with the same ends (the whole clip is taken instead), and a card whose text
    // runs past the picture's bottom.
    QTest::newRow("bars") << 1 << hd << QRectF(0, 0, 1920, 1080) << 5450.0 << false << title;
    QTest::newRow("curtain") << 0 << odd << QRectF(0, 0, 1001, 563) << 5400.0 << false << title;
    QTest::newRow("below the picture") << 16 << odd << QRectF(0, 250, 1001, 563) << 5520.0 << false << title;
}

// The clipped card's text drawn over its own rows against the card under the whole clip (under a clip that holds
// the frame).
void TestIntroStyles::clippedTextOverItsRows()
{
    QFETCH(int, style);
    QFETCH(QSize, frame);
    QFETCH(QRectF, target);
    QFETCH(double, timeMs);
    QFETCH(bool, logo);
    QFETCH(QString, title);
    IntroPlay play = stylePlay(style);
    play.title = title;
    if (logo) {
        play.logoPicture = QImage(60, 30, QImage::Format_ARGB32_Premultiplied);
        play.logoPicture.fill(QColor(242, 183, 5));
    }
    QCOMPARE(introOnRed(frame, target, play, timeMs, false), introOnRed(frame, target, play, timeMs, true));
}

void TestIntroStyles::rightToLeftClipsAlike_data()
{
    QTest::addColumn<double>("grow");
    QTest::addColumn<double>("shift");
    // Tiles apart, touching, overlapping, and at fractions of a pixel.
    QTest::newRow("apart") << 0.5 << 0.0;
    QTest::newRow("overlapping") << 1.0 << 0.0;
    QTest::newRow("fractional") << 0.73 << 0.37;
    QTest::newRow("one pixel") << 0.01 << 0.25;
}

// A clip to many rectangles and curves side by side lets the same coverage through with its pieces from right to
// left.
void TestIntroStyles::rightToLeftClipsAlike()
{
    QFETCH(double, grow);
    QFETCH(double, shift);
    QPainterPath pieces;
    pieces.setFillRule(Qt::WindingFill);
    for (int row = 0; row < 9; ++row)
        for (int column = 0; column < 16; ++column) {
            const double s = grow * (0.4 + 0.6 * introHash(16 * row + column, 7)) * 40 + 1;
            const QPointF centre(shift + (column + 0.5) * 40, shift + (row + 0.5) * 40);
            if ((row + column) % 5 == 0)
                pieces.addEllipse(centre, s / 2, s / 3);
            else
                pieces.addRect(QRectF(centre.x() - s / 2, centre.y() - s / 2, s, s));
        }
    const auto clipped = [](const QPainterPath &path) {
        QImage picture = redPicture(640, 360);
        QPainter p(&picture);
        p.setRenderHint(QPainter::Antialiasing);
        p.setClipPath(path);
        p.fillRect(picture.rect(), QColor(20, 200, 90, 170));
        return picture;
    };
    const QPainterPath sorted = rightToLeft(pieces);
    QCOMPARE(sorted.elementCount(), pieces.elementCount());
    QVERIFY(sorted.elementAt(0).x > pieces.elementAt(0).x);
    QCOMPARE(clipped(sorted), clipped(pieces));
}

void TestIntroStyles::bandsWaitForMeanwhile_data()
{
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("fromPool");
    QTest::newRow("small picture") << 40 << false;
    QTest::newRow("1080 rows") << 1080 << false;
    QTest::newRow("1080 rows from a pool thread") << 1080 << true;
}

// meanwhile runs once, on the calling thread, before it takes a band; bands that wait for it on other threads
// are let through, and every row is filled.
void TestIntroStyles::bandsWaitForMeanwhile()
{
    QFETCH(int, height);
    QFETCH(bool, fromPool);
    QImage picture = redPicture(64, height);
    std::mutex mutex;
    std::condition_variable done;
    bool ran = false;
    int runs = 0;
    bool bandBefore = false, onCaller = true;
    const auto paint = [&] {
        const QThread *caller = QThread::currentThread();
        QPainter p(&picture);
        const QList<CostlyRows> costly{{height / 3, height / 2, 40, true}};
        paintInBandsOf(
            p, costly,
            [&](QPainter &q) {
                {
                    std::unique_lock lock(mutex);
                    bandBefore = bandBefore || (!ran && QThread::currentThread() == caller);
                    done.wait(lock, [&] { return ran; });
                }
                q.fillRect(QRect(0, 0, 64, height), Qt::blue);
            },
            [&] {
                const std::lock_guard lock(mutex);
                ++runs;
                onCaller = onCaller && QThread::currentThread() == caller;
                ran = true;
                done.notify_all();
            });
    };
    if (fromPool)
        runOnPoolThread(paint);
    else
        paint();
    QCOMPARE(runs, 1);
    QVERIFY(onCaller);
    QVERIFY(!bandBefore);
    QImage blue(64, height, QImage::Format_ARGB32_Premultiplied);
    blue.fill(Qt::blue);
    QCOMPARE(picture, blue);
}

// Bands started while other work holds every thread of the pool are taken up by its threads once they are
// free, not all drawn by the caller; every row is filled.
void TestIntroStyles::bandsTakePoolThreadsFreedLater()
{
    QThreadPool *pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    if (threads < 2)
        QSKIP("One thread in the pool");
    QSemaphore holding, release;
    for (int k = 0; k < threads; ++k)
        pool->start([&] {
            holding.release();
            release.acquire();
        });
    holding.acquire(threads);
    constexpr int kHeight = 1800;
    QImage picture = redPicture(64, kHeight);
    std::mutex mutex;
    QSet<const QThread *> drawers;
    bool freed = false;
    {
        QPainter p(&picture);
        paintInBands(p, [&](QPainter &q) {
            {
                const std::lock_guard lock(mutex);
                drawers.insert(QThread::currentThread());
                if (!freed) {
                    freed = true;
                    release.release(threads);
                    pool->waitForDone();
                }
            }
            q.fillRect(QRect(0, 0, 64, kHeight), Qt::blue);
            QThread::msleep(5);
        });
    }
    QVERIFY(drawers.size() > 1);
    QImage blue(64, kHeight, QImage::Format_ARGB32_Premultiplied);
    blue.fill(Qt::blue);
    QCOMPARE(picture, blue);
}

void TestIntroStyles::turnedTextAsThroughItsClip_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<double>("timeMs");
    QTest::addColumn<double>("angle");
    // The title below its clip, rising through its lower edge, all but risen, and risen; seen near and far.
    QTest::newRow("below the clip") << QSize(1920, 1080) << 500.0 << 40.0;
    QTest::newRow("rising, far side") << QSize(1920, 1080) << 575.0 << -35.0;
    QTest::newRow("rising, near side") << QSize(1920, 1080) << 700.0 << 55.0;
    QTest::newRow("all but risen") << QSize(1920, 1080) << 875.0 << 20.0;
    QTest::newRow("risen") << QSize(1920, 1080) << 5450.0 << -60.0;
    QTest::newRow("risen, near") << QSize(1920, 1080) << 5450.0 << 30.0;
    QTest::newRow("small, rising") << QSize(1001, 563) << 600.0 << 45.0;
    QTest::newRow("small, risen") << QSize(1001, 563) << 2000.0 << -25.0;
}

// The turned card's text drawn in each of eight bands with a window of its pixels (the bar, subtitle and title in
// one walk, the title through its clip's own coverage or without it where it changes nothing) is the painter's
// own through every clip.
void TestIntroStyles::turnedTextAsThroughItsClip()
{
    QFETCH(QSize, size);
    QFETCH(double, timeMs);
    QFETCH(double, angle);
    IntroPlay play = stylePlay(20);
    play.title = QStringLiteral("Evening News");
    play.subtitle = QStringLiteral("Live from the studio");
    play.logoPicture = QImage(60, 30, QImage::Format_ARGB32_Premultiplied);
    play.logoPicture.fill(QColor(242, 183, 5));
    const QRectF r(QPointF(0, 0), QSizeF(size));
    const double d = 1.6 * std::max(r.width(), r.height());
    const double a = angle * M_PI / 180;
    const QTransform turn = QTransform::fromTranslate(-r.center().x(), -r.center().y())
        * QTransform(std::cos(a), 0, -std::sin(a) / d, 0, 1, 0, 0, 0, 1)
        * QTransform::fromTranslate(r.center().x(), r.center().y());
    const QImage red = redPicture(size.width(), size.height());
    QImage own = red, windowed = red;
    for (int band = 0; band < 8; ++band) {
        const QRect window(0, band * size.height() / 8, size.width(),
                           (band + 1) * size.height() / 8 - band * size.height() / 8);
        for (QImage *picture : {&own, &windowed}) {
            QPainter p(picture);
            p.setRenderHint(QPainter::Antialiasing);
            IntroTextLayout text = layoutIntroText(p, r, play, timeMs, 1);
            keepIntroTextOutlines(p, play, text);
            QVERIFY(text.outlinesKept);
            p.setClipRect(window);
            p.setClipRect(r, Qt::IntersectClip);
            p.setTransform(turn, true);
            drawIntroText(p, play, text, &window, picture == &windowed ? &window : nullptr);
        }
    }
    QVERIFY(own != red);
    QCOMPARE(windowed, own);
}

void TestIntroStyles::turnedGradientsAsTheEngine_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("clip");
    QTest::addColumn<double>("scale");
    QTest::addColumn<double>("angle");
    QTest::addColumn<double>("opacity");
    QTest::addColumn<int>("alpha");
    QTest::addColumn<bool>("fromPool");
    QTest::addColumn<bool>("uneven");
    QTest::addColumn<bool>("past");
    const QSize hd(1920, 1080);
    const QRect whole(0, 0, 1920, 1080);
    // Full opacity with opaque colours replaces the pixels (and the engine joins a row's spans differently);
    // anything else goes over them. Big pictures hand the engine's batches to Qt's pool in segments.
    QTest::newRow("opaque, slightly turned") << hd << whole << 0.8 << -3.0 << 1.0 << 255 << false << false << false;
    QTest::newRow("opaque, nearly upright") << hd << whole << 0.999 << -0.05 << 1.0 << 255 << false << false << false;
    QTest::newRow("opaque, small") << hd << whole << 0.4 << -20.0 << 1.0 << 255 << false << false << false;
    QTest::newRow("faded") << hd << whole << 0.8 << -3.0 << 0.5 << 255 << false << false << false;
    QTest::newRow("nearly whole opacity") << hd << whole << 0.7 << -14.0 << 0.9 << 255 << false << false << false;
    QTest::newRow("see-through colours") << hd << whole << 0.6 << -10.0 << 1.0 << 200 << false << false << false;
    QTest::newRow("clipped to a part") << QSize(1300, 740) << QRect(13, 9, 1280, 720) << 0.9 << -5.0 << 1.0 << 255
                                       << false << false << false;
    QTest::newRow("odd size") << QSize(1001, 563) << QRect(0, 0, 1001, 563) << 0.85 << -4.0 << 0.7 << 255 << false
                              << false << false;
    QTest::newRow("from a pool thread") << hd << whole << 0.8 << -3.0 << 1.0 << 255 << true << false << false;
    QTest::newRow("turned the other way") << hd << whole << 0.75 << 12.0 << 1.0 << 255 << false << false << false;
    QTest::newRow("scaled unevenly: left to the painter")
        << hd << whole << 0.8 << -3.0 << 1.0 << 255 << false << true << false;
    // A white card reaching past the clip on every side and furthest at its right, nearly upright: the engine
    // cuts the wide line at the clip's sides and leaves out the empty part of a row above a corner.
    QTest::newRow("past the clip, nearly upright")
        << QSize(1001, 563) << QRect(0, 0, 1001, 563) << 1.0 << -0.0143 << 1.0 << 255 << false << false << true;
    QTest::newRow("past the clip, all but upright")
        << QSize(1001, 563) << QRect(0, 0, 1001, 563) << 1.0 << 0.00092 << 1.0 << 255 << false << false << true;
    QTest::newRow("past the clip, a little turned")
        << hd << whole << 0.9 << -0.06 << 1.0 << 255 << false << false << true;
}

void TestIntroStyles::turnedGradientsAsTheEngine()
{
    QFETCH(QSize, size);
    QFETCH(QRect, clip);
    QFETCH(double, scale);
    QFETCH(double, angle);
    QFETCH(double, opacity);
    QFETCH(int, alpha);
    QFETCH(bool, fromPool);
    QFETCH(bool, uneven);
    QFETCH(bool, past);
    const QImage ground = patternPicture(size);
    QRectF card(clip);
    if (past) {
        // What the turned clip shows, as a layer made at a quarter of the scale covers it (its last pixel
        // reaching further right and down), turned about its own centre.
        QTransform turn;
        turn.translate(card.center().x(), card.center().y());
        turn.scale(scale, scale);
        turn.rotate(angle);
        turn.translate(-card.center().x(), -card.center().y());
        const QRectF shown = turn.inverted().mapRect(card);
        const double quarter = 0.25 * scale;
        card =
            QRectF(shown.topLeft(),
                   QSizeF(std::ceil(shown.width() * quarter) / quarter, std::ceil(shown.height() * quarter) / quarter));
    }
    QLinearGradient white(card.topLeft(), card.bottomRight());
    white.setColorAt(0, Qt::white);
    white.setColorAt(1, Qt::white);
    QLinearGradient base(card.topLeft(), card.bottomRight());
    base.setColorAt(0, QColor(12, 20, 38, alpha));
    base.setColorAt(1, QColor(200, 40, 90, alpha));
    QRadialGradient glow(QPointF(card.left() + 0.3 * card.width(), card.top() + 0.38 * card.height()),
                         0.95 * card.height());
    glow.setColorAt(0, QColor(242, 183, 5, 58));
    glow.setColorAt(1, QColor(242, 183, 5, 0));
    QRadialGradient focal(card.center(), 0.4 * card.height(), card.center() + QPointF(40, -30));
    focal.setSpread(QGradient::ReflectSpread);
    focal.setColorAt(0, QColor(0, 90, 250, 120));
    focal.setColorAt(1, QColor(250, 250, 250, 30));
    const auto draw = [&](bool ours, bool *filled) {
        return paintedCopy(ground, fromPool, [&](QPainter &p) {
            p.setRenderHint(QPainter::Antialiasing);
            p.setOpacity(opacity);
            p.setClipRect(clip, Qt::IntersectClip);
            p.translate(card.center());
            p.scale(scale, uneven ? 0.9 * scale : scale);
            p.rotate(angle);
            p.translate(-card.center());
            if (ours) {
                *filled = fillTurnedGradients(p, clip, card,
                                              past ? std::vector<const QGradient *>{&white}
                                                   : std::vector<const QGradient *>{&base, &glow, &focal});
                return;
            }
            if (past) {
                p.fillRect(card, white);
                return;
            }
            p.fillRect(card, base);
            p.fillRect(card, glow);
            p.fillRect(card, focal);
        });
    };
    bool filled = false;
    const QImage ours = draw(true, &filled);
    QCOMPARE(filled, !uneven);
    QCOMPARE(ours, filled ? draw(false, nullptr) : ground);
}

void TestIntroStyles::turnedImageAsTheEngine_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("clip");
    QTest::addColumn<QSize>("layer");
    QTest::addColumn<double>("enlarged");
    QTest::addColumn<double>("scale");
    QTest::addColumn<double>("angle");
    QTest::addColumn<double>("opacity");
    QTest::addColumn<bool>("fromPool");
    QTest::addColumn<bool>("past");
    QTest::addColumn<bool>("drawn");
    const QSize hd(1920, 1080);
    const QRect whole(0, 0, 1920, 1080);
    // The layer covers the clip turned back (and reaches past it where past is set); its first, middle and last
    // samples of a run take different weights, so its pixels change at every one.
    QTest::newRow("slightly turned") << hd << whole << QSize(600, 340) << 4.0 << 0.8 << -3.0 << 1.0 << false << true
                                     << true;
    QTest::newRow("nearly upright") << hd << whole << QSize(481, 271) << 4.0 << 0.999 << -0.05 << 1.0 << false << true
                                    << true;
    QTest::newRow("past the clip, all but upright") << QSize(1001, 563) << QRect(0, 0, 1001, 563) << QSize(252, 142)
                                                    << 4.0 << 1.0 << -0.0143 << 1.0 << false << true << true;
    QTest::newRow("upright to the fetch: left to the painter")
        << hd << whole << QSize(481, 271) << 4.0 << 1.0 << -0.0005 << 1.0 << false << true << false;
    QTest::newRow("faded, turned far") << hd << whole << QSize(700, 500) << 4.0 << 0.5 << -25.0 << 0.6 << false << true
                                       << true;
    QTest::newRow("near a right angle") << QSize(640, 360) << QRect(0, 0, 640, 360) << QSize(300, 500) << 1.2 << 0.9
                                        << 80.0 << 1.0 << false << false << true;
    QTest::newRow("at a right angle: left to the painter")
        << QSize(640, 360) << QRect(0, 0, 640, 360) << QSize(300, 500) << 1.2 << 0.9 << 90.0 << 1.0 << false << false
        << false;
    QTest::newRow("near a half turn") << QSize(1001, 563) << QRect(0, 0, 1001, 563) << QSize(263, 151) << 4.0 << 0.95
                                      << 178.0 << 0.9 << false << true << true;
    QTest::newRow("made smaller") << QSize(640, 360) << QRect(0, 0, 640, 360) << QSize(900, 520) << 0.7 << 0.9 << 7.0
                                  << 1.0 << false << true << true;
    QTest::newRow("enlarged eight times: left to the painter")
        << QSize(640, 360) << QRect(0, 0, 640, 360) << QSize(90, 50) << 9.0 << 0.9 << 7.0 << 1.0 << false << true
        << false;
    QTest::newRow("clipped to a part") << QSize(1300, 740) << QRect(13, 9, 1280, 720) << QSize(333, 191) << 4.0 << 0.9
                                       << -5.0 << 1.0 << false << true << true;
    QTest::newRow("from a pool thread") << hd << whole << QSize(600, 340) << 4.0 << 0.7 << -12.0 << 1.0 << true << true
                                        << true;
    QTest::newRow("odd size, inside the clip") << QSize(1001, 563) << QRect(0, 0, 1001, 563) << QSize(201, 113) << 3.3
                                               << 0.85 << -4.0 << 0.7 << false << false << true;
}

void TestIntroStyles::turnedImageAsTheEngine()
{
    QFETCH(QSize, size);
    QFETCH(QRect, clip);
    QFETCH(QSize, layer);
    QFETCH(double, enlarged);
    QFETCH(double, scale);
    QFETCH(double, angle);
    QFETCH(double, opacity);
    QFETCH(bool, fromPool);
    QFETCH(bool, past);
    QFETCH(bool, drawn);
    const QImage ground = patternPicture(size);
    // See-through colours of every level, clear at the layer's own edge.
    QImage picture(layer, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < layer.height(); ++y)
        for (int x = 0; x < layer.width(); ++x) {
            const int a = (x * 37 + y * 11) % 256;
            picture.setPixel(x, y, qPremultiply(qRgba((x * 7) % 256, (y * 5) % 256, (x * y) % 256, a)));
        }
    const QRectF card(clip);
    QTransform turn;
    turn.translate(card.center().x(), card.center().y());
    turn.scale(scale, scale);
    turn.rotate(angle);
    turn.translate(-card.center().x(), -card.center().y());
    const QPointF corner = past ? turn.inverted().mapRect(card).topLeft() : card.center() - QPointF(60, 40);
    const QRectF target(corner, QSizeF(layer) * enlarged);
    const auto draw = [&](bool ours, bool *done) {
        QImage out = ground.copy();
        const auto work = [&] {
            QPainter p(&out);
            p.setRenderHint(QPainter::Antialiasing);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.setOpacity(opacity);
            p.setClipRect(clip, Qt::IntersectClip);
            p.setTransform(turn);
            if (ours)
                *done = drawTurnedImage(p, clip, target, picture);
            else
                p.drawImage(target, picture);
        };
        if (fromPool)
            runOnPoolThread(work);
        else
            work();
        return out;
    };
    bool done = false;
    const QImage ours = draw(true, &done);
    QCOMPARE(done, drawn);
    QCOMPARE(ours, done ? draw(false, nullptr) : ground);
}

void TestIntroStyles::uprightGradientsAsTheEngine_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRectF>("card");
    QTest::addColumn<QPointF>("moved");
    QTest::addColumn<bool>("antialiased");
    QTest::addColumn<double>("opacity");
    QTest::addColumn<bool>("fromPool");
    QTest::addColumn<bool>("clipped");
    const QSize hd(1920, 1080);
    const QRectF whole(0, 0, 1920, 1080);
    const QPointF still;
    // Fractional edges give a row three spans, which the engine's segments may part from this thread.
    QTest::newRow("whole picture") << hd << whole << still << true << 1.0 << false << false;
    QTest::newRow("fractional edges") << hd << QRectF(10.3, 7.6, 1500.2, 900.45) << still << true << 1.0 << false
                                      << false;
    QTest::newRow("moved by a fraction") << QSize(1280, 720) << QRectF(0, 0, 1001, 563) << QPointF(37.5, 21.25) << true
                                         << 1.0 << false << false;
    QTest::newRow("past the picture") << QSize(1001, 563) << QRectF(-50.5, -20.25, 1100.7, 640.1) << still << true
                                      << 1.0 << false << false;
    QTest::newRow("within one column") << hd << QRectF(100.3, 10.5, 0.5, 700) << still << true << 1.0 << false << false;
    QTest::newRow("faded") << hd << QRectF(3.5, 2.5, 1800, 1000) << still << true << 0.5 << false << false;
    QTest::newRow("aliased") << hd << QRectF(10.3, 7.6, 1500.2, 900.45) << QPointF(0.4, 0.6) << false << 1.0 << false
                             << false;
    QTest::newRow("from a pool thread") << hd << QRectF(10.3, 7.6, 1500.2, 900.45) << still << true << 1.0 << true
                                        << false;
    QTest::newRow("clipped: left to the painter") << hd << whole << still << true << 1.0 << false << true;
}

void TestIntroStyles::uprightGradientsAsTheEngine()
{
    QFETCH(QSize, size);
    QFETCH(QRectF, card);
    QFETCH(QPointF, moved);
    QFETCH(bool, antialiased);
    QFETCH(double, opacity);
    QFETCH(bool, fromPool);
    QFETCH(bool, clipped);
    const QImage ground = patternPicture(size);
    QLinearGradient base(card.topLeft(), card.bottomRight());
    base.setColorAt(0, QColor(12, 20, 38));
    base.setColorAt(1, QColor(200, 40, 90));
    QRadialGradient glow(QPointF(card.left() + 0.3 * card.width(), card.top() + 0.38 * card.height()),
                         0.95 * card.height());
    glow.setColorAt(0, QColor(242, 183, 5, 58));
    glow.setColorAt(1, QColor(242, 183, 5, 0));
    // A narrow see-through ramp across, clear on both sides.
    QLinearGradient shine(QPointF(card.left() + 0.4 * card.width(), 0), QPointF(card.left() + 0.6 * card.width(), 0));
    shine.setColorAt(0, QColor(255, 255, 255, 0));
    shine.setColorAt(0.5, QColor(255, 255, 255, 46));
    shine.setColorAt(1, QColor(255, 255, 255, 0));
    const std::vector<const QGradient *> gradients{&base, &glow, &shine};
    const auto draw = [&](bool ours, bool *filled) {
        return paintedCopy(ground, fromPool, [&](QPainter &p) {
            p.setRenderHint(QPainter::Antialiasing, antialiased);
            p.setOpacity(opacity);
            if (clipped)
                p.setClipRect(QRect(5, 5, 900, 700));
            p.translate(moved);
            if (ours) {
                *filled = fillUprightGradients(p, card, gradients);
                return;
            }
            for (const QGradient *g : gradients)
                p.fillRect(card, *g);
        });
    };
    bool filled = false;
    const QImage ours = draw(true, &filled);
    QCOMPARE(filled, !clipped);
    QCOMPARE(ours, filled ? draw(false, nullptr) : ground);
}

void TestIntroStyles::backgroundThroughClipAsTheEngine_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRectF>("target");
    QTest::addColumn<QPointF>("moved");
    QTest::addColumn<QList<QPolygonF>>("clip");
    QTest::addColumn<int>("alpha");
    QTest::addColumn<bool>("fromPool");
    const QSize hd(1920, 1080);
    const QRectF whole(0, 0, 1920, 1080);
    const QPolygonF lower({{1920 + 123.37, 69.4}, {1920 + 123.37, 1080 + 69.4}, {123.37, 1080 + 69.4}});
    const QPolygonF upper({{-200.6, -112.7}, {800.4, -112.7}, {-200.6, 450.3}});
    const QRectF inner(37.5, 21.25, 1001, 563);
    const QPolygonF innerHalf({inner.topLeft(), inner.topRight(), inner.bottomLeft()});
    QPolygonF zigzag;
    for (int i = 0; i <= 12; ++i)
        zigzag << QPointF(100 + 140 * i, i % 2 ? 80 : 900.5);
    zigzag << QPointF(1780, 1000) << QPointF(100, 1000);
    // Rows of many spans, of three rect spans (fractional sides) and past the picture each cut the engine's
    // batches of spans elsewhere; the base replaces the pixels unless see-through.
    QTest::newRow("lower half moved") << hd << whole << QPointF(123.37, 69.4) << QList<QPolygonF>{lower} << 255
                                      << false;
    QTest::newRow("upper half, odd size") << QSize(1001, 563) << QRectF(0, 0, 1001, 563) << QPointF(-200.6, -112.7)
                                          << QList<QPolygonF>{upper} << 255 << false;
    QTest::newRow("fractional target") << QSize(1280, 720) << inner << QPointF() << QList<QPolygonF>{innerHalf} << 255
                                       << false;
    QTest::newRow("zigzag") << hd << whole << QPointF(0.3, 0.7) << QList<QPolygonF>{zigzag} << 255 << false;
    QTest::newRow("two pieces") << hd << whole << QPointF(-11.5, 3.25)
                                << QList<QPolygonF>{QPolygonF(QRectF(40.5, 30.25, 900, 700)), lower} << 255 << false;
    QTest::newRow("see-through base") << hd << whole << QPointF(123.37, 69.4) << QList<QPolygonF>{lower} << 180
                                      << false;
    QTest::newRow("from a pool thread") << hd << whole << QPointF(123.37, 69.4) << QList<QPolygonF>{lower} << 255
                                        << true;
}

void TestIntroStyles::backgroundThroughClipAsTheEngine()
{
    QFETCH(QSize, size);
    QFETCH(QRectF, target);
    QFETCH(QPointF, moved);
    QFETCH(QList<QPolygonF>, clip);
    QFETCH(int, alpha);
    QFETCH(bool, fromPool);
    IntroPlay play = stylePlay(14);
    play.bg.setAlpha(alpha);
    QPainterPath path;
    for (const QPolygonF &piece : clip) {
        path.addPolygon(piece);
        path.closeSubpath();
    }
    const QImage ground = patternPicture(size);
    const auto draw = [&](bool ours) {
        return paintedCopy(ground, fromPool, [&](QPainter &p) {
            p.setRenderHint(QPainter::Antialiasing);
            if (!ours) {
                p.setClipPath(path);
                p.translate(moved);
                paintIntroBackground(p, target, play, 1700);
                return;
            }
            std::vector<CoverSpan> spans;
            QVERIFY(engineClipSpans(p, path, spans));
            p.translate(moved);
            QVERIFY(fillIntroBackgroundThrough(p, target, play, 1700, spans));
        });
    };
    QCOMPARE(draw(true), draw(false));
}

QTEST_MAIN(TestIntroStyles)
#include "tst_introstyles.moc"
