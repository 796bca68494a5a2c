/*
 * Runs the path pull effect on computed pictures and checks the result in two ways. Some tests
 * state properties, such as untouched areas, colours within their alpha, or no change over time;
 * others compare a digest of all bytes with a recorded one. Run gathers the tool values, masks and
 * time, builds the effect's context from them and returns the changed picture. The digests depend
 * on the test picture, the defaults in Run and the straight-line path builder as much as on the
 * effect, so a change to any of these can invalidate them.
 */
#include "editor/effects/afx.h"
#include "editor/effects/pathpull.h"

#include <QCryptographicHash>
#include <QtTest>

#include <cmath>
#include <thread>

using namespace editor;

class TestPathPull : public QObject
{
    Q_OBJECT

private slots:
    void leftAlone_data();
    void leftAlone();
    void sCurveWithoutPathMask();
    void pathMasksOnly();
    void farSideUnchanged();
    void travelsAndLooksDiffer();
    void lightTrailsOnlyBrighten();
    void staysPremultiplied_data();
    void staysPremultiplied();
    void flowZeroHoldsStill();
    void sameBytesForAnyBandCount();
    void referenceBytes_data();
    void referenceBytes();
    void longStreaksReferenceBytes_data();
    void longStreaksReferenceBytes();
    void windingPathsReferenceBytes();
    void eachPictureItsOwnSource();
};

namespace {

// Straight pieces through the points: enough for the pull's geometry.
QPainterPath polyline(const QPolygonF &points, const QList<QPointF> &, bool)
{
    QPainterPath p;
    p.addPolygon(points);
    return p;
}

// A pattern computed from the coordinates, so each run gets the same bytes. Translucent alpha runs
// from 60 to 249, never fully clear or opaque.
QImage picture(QSize size, bool translucent = false)
{
    QImage p(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            const int a = translucent ? 60 + (x * 3 + y) % 190 : 255;
            // Colours are scaled by alpha here because the format is premultiplied. Translucent at
            // x 10, y 0: alpha is 60 + 30 = 90 and red is 50 * 90 / 255 = 17, which stays below
            // alpha.
            const int r = (x * 5) % 256 * a / 255, g = (y * 7) % 256 * a / 255, b = ((x ^ y) & 255) * a / 255;
            p.setPixel(x, y, qRgba(r, g, b, a));
        }
    return p;
}

struct Run
{
    FxTool tool;
    Animation anim;
    double t = 0.8;

    Run(double travel = 0, double look = 0, double length = 45, double reach = 35, double turbulence = 20,
        double flow = 30)
    {
        tool.id = QStringLiteral("pathPull");
        // The effect gets its values by position, so this order must match the one it reads.
        tool.v = {travel, look, length, reach, turbulence, flow};
    }

    // The picture comes in by value and the context points at that local copy, so the result is
    // returned and the caller's picture stays as it was. The context also points into this Run,
    // which therefore has to outlive the call.
    QImage on(QImage img)
    {
        afx::Ctx ctx;
        ctx.img = &img;
        ctx.tool = &tool;
        ctx.t = t;
        ctx.scale = 1;
        ctx.clipId = 7;
        ctx.anim = &anim;
        afx::pathPull(ctx, polyline);
        return img;
    }
};

// Use and kind are plain integers in Mask, so callers cast the enums. The mask gets a single shape
// key, so its path does not move over time.
Mask pathMask(int use, int kind, QPolygonF points)
{
    Mask m;
    m.use = use;
    m.kind = kind;
    ShapeKey k;
    k.points = points;
    m.shapes = {k};
    return m;
}

// The whole picture's bytes as a digest, so faster code must draw the same ones.
QByteArray digestOf(const QImage &out)
{
    // The view hashes the image memory without copying it. The pictures have 32 bits per pixel, so
    // rows carry no padding that could vary.
    return QCryptographicHash::hash(QByteArrayView(out.constBits(), out.sizeInBytes()), QCryptographicHash::Md5)
        .toHex();
}

} // namespace

void TestPathPull::leftAlone_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<double>("length");
    // Three pixels in either direction is too small for the effect, and a length of zero leaves
    // nothing to streak; in each case the picture must come back unchanged.
    QTest::newRow("narrow") << QSize(3, 40) << 45.0;
    QTest::newRow("low") << QSize(40, 3) << 45.0;
    QTest::newRow("no streak") << QSize(160, 90) << 0.0;
}

void TestPathPull::leftAlone()
{
    QFETCH(QSize, size);
    QFETCH(double, length);
    const QImage before = picture(size);
    QCOMPARE(Run(0, 0, length).on(before), before);
}

void TestPathPull::sCurveWithoutPathMask()
{
    QImage img = picture(QSize(200, 100));
    Run r;
    afx::Ctx ctx;
    ctx.img = &img;
    ctx.tool = &r.tool;
    ctx.anim = &r.anim;
    const QList<QPolygonF> paths = afx::pullPaths(ctx, polyline);
    QCOMPARE(paths.size(), 1);
    // Without a path mask one built-in curve is used, placed by the picture's size: for 200 by 100
    // it starts at 8% of the width and 72% of the height and ends at 92% and 28%.
    QCOMPARE(paths.first().first(), QPointF(16, 72));
    QCOMPARE(paths.first().last(), QPointF(184, 28));
}

void TestPathPull::pathMasksOnly()
{
    QImage img = picture(QSize(200, 100));
    Run r;
    // Only the third mask may give a path: the first has another use, and the second is a brush
    // even though its use is Path.
    r.anim.masks = {pathMask(int(MaskUse::CutOut), 0, {QPointF(0, 0), QPointF(50, 0)}),
                    pathMask(int(MaskUse::Path), int(MaskKind::Brush), {QPointF(0, 0), QPointF(50, 0)}),
                    pathMask(int(MaskUse::Path), 0, {QPointF(-50, 10), QPointF(50, 10)})};
    afx::Ctx ctx;
    ctx.img = &img;
    ctx.tool = &r.tool;
    ctx.anim = &r.anim;
    ctx.scale = 1;
    const QList<QPolygonF> paths = afx::pullPaths(ctx, polyline);
    QCOMPARE(paths.size(), 1);
    // Mask points count from the picture's centre, here (100, 50), so (-50, 10) becomes (50, 60).
    QCOMPARE(paths.first().first(), QPointF(50, 60));
}

void TestPathPull::farSideUnchanged()
{
    const QImage before = picture(QSize(400, 200));
    Run r(0, 0, 45, 5);
    // In picture coordinates this path runs from (0, 10) to (100, 10). The block checked below
    // begins at (200, 120), about 148 pixels from its nearer end, and the reach is set to only 5.
    r.anim.masks = {pathMask(int(MaskUse::Path), 0, {QPointF(-200, -90), QPointF(-100, -90)})};
    const QImage after = r.on(before);
    // Guards against passing for the wrong reason: an effect that did nothing would leave the far
    // side alone too.
    QVERIFY(after != before);
    for (int y = 120; y < 200; ++y)
        for (int x = 200; x < 400; ++x)
            QCOMPARE(after.pixel(x, y), before.pixel(x, y));
}

void TestPathPull::travelsAndLooksDiffer()
{
    const QImage before = picture(QSize(160, 90));
    QList<QImage> seen;
    for (int travel = 0; travel < 4; ++travel)
        seen.append(Run(travel, 0).on(before));
    // Starts at 1 because travel 0 with look 0 is already in the list. That makes seven pictures;
    // in a failure message the numbers are list positions, so 4 to 6 stand for looks 1 to 3.
    for (int look = 1; look < 4; ++look)
        seen.append(Run(0, look).on(before));
    for (int i = 0; i < seen.size(); ++i)
        for (int j = i + 1; j < seen.size(); ++j)
            QVERIFY2(seen.at(i) != seen.at(j), qPrintable(QStringLiteral("%1 %2").arg(i).arg(j)));
}

void TestPathPull::lightTrailsOnlyBrighten()
{
    const QImage before = picture(QSize(160, 90), true);
    const QImage after = Run(0, 1).on(before);
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 160; ++x) {
            const QRgb a = before.pixel(x, y), b = after.pixel(x, y);
            QVERIFY(qRed(b) >= qRed(a) && qGreen(b) >= qGreen(a) && qBlue(b) >= qBlue(a));
            // The light may raise the colours but must leave the alpha exactly as it was.
            QCOMPARE(qAlpha(b), qAlpha(a));
        }
}

void TestPathPull::staysPremultiplied_data()
{
    QTest::addColumn<int>("look");
    for (int look = 0; look < 4; ++look)
        QTest::newRow(QByteArray::number(look).constData()) << look;
}

// Every look, the glitch included, leaves colours within their alpha.
void TestPathPull::staysPremultiplied()
{
    QFETCH(int, look);
    const QImage after = Run(0, look, 80, 60).on(picture(QSize(160, 90), true));
    for (int y = 0; y < 90; ++y) {
        // Reads the stored premultiplied values straight from the row, since the rule concerns the
        // bytes as they lie in memory.
        const auto *row = reinterpret_cast<const QRgb *>(after.constScanLine(y));
        for (int x = 0; x < 160; ++x) {
            const QRgb p = row[x];
            QVERIFY(qRed(p) <= qAlpha(p) && qGreen(p) <= qAlpha(p) && qBlue(p) <= qAlpha(p));
        }
    }
}

void TestPathPull::flowZeroHoldsStill()
{
    const QImage before = picture(QSize(160, 90));
    // With flow at zero, time must make no difference to these two looks, however far apart the
    // moments are.
    for (int look : {0, 1}) {
        Run early(0, look, 45, 35, 20, 0), late(0, look, 45, 35, 20, 0);
        early.t = 0.2;
        late.t = 3.7;
        QCOMPARE(early.on(before), late.on(before));
    }
    // Look 2 is the exception: it goes on changing with time even when the flow is zero.
    Run a(0, 2, 45, 35, 20, 0), b(0, 2, 45, 35, 20, 0);
    a.t = 0.2; // phase 0
    b.t = 0.6; // phase 1
    QVERIFY(a.on(before) != b.on(before));
}

void TestPathPull::sameBytesForAnyBandCount()
{
    const QImage before = picture(QSize(1280, 720), true);
    for (int look = 0; look < 4; ++look) {
        QImage one, many;
        {
            afx::ScopedBandCount bands(1);
            one = Run(3, look).on(before);
        }
        {
            afx::ScopedBandCount bands(16);
            many = Run(3, look).on(before);
        }
        // Bands only divide the work. A difference here would mean that a pixel depends on where a
        // band begins or ends.
        QVERIFY(one == many);
    }
}

void TestPathPull::referenceBytes_data()
{
    QTest::addColumn<int>("travel");
    QTest::addColumn<int>("look");
    QTest::addColumn<QByteArray>("digest");
    // Digests of the whole picture, so faster code must draw the same bytes.
    QTest::newRow("along, plain") << 0 << 0 << QByteArray("6ef9986490d6ba52983713bd914a4530");
    QTest::newRow("inwards, light") << 1 << 1 << QByteArray("1251c9ba74f7ecb82684fe0dd530b05d");
    QTest::newRow("outwards, glitch") << 2 << 2 << QByteArray("d2ef22941e88b1f70562cd4d77a1f1d5");
    QTest::newRow("across, hue") << 3 << 3 << QByteArray("d1c4b4f42b2076ba91699096cd30a30b");
}

void TestPathPull::referenceBytes()
{
    QFETCH(int, travel);
    QFETCH(int, look);
    QFETCH(QByteArray, digest);
    QCOMPARE(digestOf(Run(travel, look).on(picture(QSize(400, 240), true))), digest);
}

void TestPathPull::longStreaksReferenceBytes_data()
{
    QTest::addColumn<int>("travel");
    QTest::addColumn<int>("look");
    QTest::addColumn<double>("turbulence");
    QTest::addColumn<bool>("level");
    QTest::addColumn<QByteArray>("digest");
    // Streaks of up to 28 taps over 460 pixels, where a tap's position must
    // come out as the one-by-one division makes it; "level" pulls along a
    // level path without turbulence, so the way back has no vertical part.
    QTest::newRow("along, plain") << 0 << 0 << 40.0 << false << QByteArray("fa6cddd6a352dc01da89f17427351e89");
    QTest::newRow("across, hue") << 3 << 3 << 40.0 << false << QByteArray("51233e36e8786297b3f55c0c3144ff66");
    QTest::newRow("inwards, plain") << 1 << 0 << 40.0 << false << QByteArray("14fd1431cc9d68babbf622f5c7920de3");
    QTest::newRow("level") << 0 << 0 << 0.0 << true << QByteArray("001d97f3c01dfb067ac6812c661f1633");
}

void TestPathPull::longStreaksReferenceBytes()
{
    QFETCH(int, travel);
    QFETCH(int, look);
    QFETCH(double, turbulence);
    QFETCH(bool, level);
    QFETCH(QByteArray, digest);
    Run r(travel, look, 90, 60, turbulence, 30);
    r.t = 1.3;
    if (level)
        r.anim.masks = {pathMask(int(MaskUse::Path), 0, {QPointF(-500, 20), QPointF(500, 20)})};
    QCOMPARE(digestOf(r.on(picture(QSize(1280, 720), true))), digest);
}

// Two winding paths of many segments each, one crossing the picture and one
// leaving it, so the nearest segment is found among many fours of them.
void TestPathPull::windingPathsReferenceBytes()
{
    QPolygonF wave, hook;
    // 61 points make 60 segments. With the centre at (320, 180), x runs from -10 to 650, just past
    // both sides, and y stays between 100 and 220.
    for (int i = 0; i <= 60; ++i)
        wave << QPointF(-330 + 11 * i, 60 * std::sin(i * 0.37) - 20);
    // Most of a circle of radius 150 around (420, 140), stopping at 6 radians and so not closed.
    // Its top reaches y -10, which is above the picture.
    for (int i = 0; i <= 30; ++i)
        hook << QPointF(100 + 150 * std::cos(i * 0.2), -40 + 150 * std::sin(i * 0.2));
    // Digests of the whole picture, recorded before the search was narrowed.
    const struct
    {
        int travel, look;
        const char *digest;
    } cases[] = {{0, 0, "ef480aa5217197caa122ca6b71a83090"},
                 {3, 0, "44e5a6f22adbbba8e0d45930e286b61e"},
                 {1, 3, "57943f5ee65ebe6fb6f3297a9bec845b"},
                 {2, 1, "e2826479eb22cae51b7e48de94cde9ef"}};
    for (const auto &c : cases) {
        Run r(c.travel, c.look, 60, 20);
        r.anim.masks = {pathMask(int(MaskUse::Path), int(MaskKind::Shape), wave),
                        pathMask(int(MaskUse::Path), int(MaskKind::Shape), hook)};
        QCOMPARE(digestOf(r.on(picture(QSize(640, 360), true))), QByteArray(c.digest));
    }
}

// A picture of its own is pulled from a copy the thread keeps between
// pictures: no earlier picture, of the same size or another, shows in it.
void TestPathPull::eachPictureItsOwnSource()
{
    // Both have the same size but different content, so leftovers of the first would show in the
    // second.
    const QImage first = picture(QSize(400, 240), true), second = picture(QSize(400, 240)).mirrored(true, false);
    QImage alone;
    // A new thread has no copy from earlier pictures, so its result is the one to compare with.
    // The join has to come before alone is read.
    std::thread fresh([&] { alone = Run(0, 0).on(second.copy()); });
    fresh.join();
    QVERIFY(alone != second);
    // The result is dropped; the run is there only to leave another picture in this thread's copy.
    Run(0, 0).on(first.copy());
    QCOMPARE(Run(0, 0).on(second.copy()), alone);
    // The same again after a smaller picture, so the kept copy has to change its size and change
    // it back.
    Run(0, 0).on(picture(QSize(200, 120)));
    QCOMPARE(Run(0, 0).on(second.copy()), alone);
    // A shared picture is left as it was.
    const QImage kept = second.copy();
    // Earlier calls passed a deep copy of their own; here kept shares its pixels with the
    // argument, so the effect must not write through to it.
    QCOMPARE(Run(0, 0).on(kept), alone);
    QCOMPARE(kept, second);
}

// Images and painter paths work without a GUI application, so this test needs no display either.
QTEST_GUILESS_MAIN(TestPathPull)
#include "tst_pathpull.moc"
