/*
 * Checks the particle effect mostly by rendering single frames onto small transparent canvases and
 * judging the pixels, and also pins the preset table, the random numbers and the sprites. A
 * typical case builds a clip carrying one preset, draws a frame of it into a fresh image, then
 * tests that image for emptiness, for equality with another, or for its alpha-weighted centre and
 * mass. Cases that vary a setting write straight into the clip's parameters between draws. Slots
 * ending in _data supply the rows on which Qt Test runs the slot of the same name.
 */
#include "editor/effects/particles/particles.h"
#include "editor/model/animation.h"
#include "editor/model/project.h"

#include <QtTest>

using namespace editor;

class TestParticles : public QObject
{
    Q_OBJECT

private slots:
    void eighteenKinds();
    void namesClampTheIndex_data();
    void namesClampTheIndex();
    void applyPresetSetsDefaultsUnkeyed();
    void randomNumbers_data();
    void randomNumbers();
    void firstFrameIsEmpty_data();
    void firstFrameIsEmpty();
    void laterFramesDraw_data();
    void laterFramesDraw();
    void burstEndsAfterItsLife();
    void rateZeroAndRateFull();
    void storedIndexClamps();
    void sameFrameSamePicture();
    void halfScaleIsHalfSize();
    void lowFrameRateAndShortLife();
    void spritesShareAcrossAlpha();
};

namespace {

Clip particleClip(int kind, int64_t in = 0)
{
    Clip c;
    c.start = 0;
    c.length = 1000;
    c.in = in;
    Particles::applyPreset(*c.fx, kind);
    return c;
}

QImage canvas(QSize size = QSize(320, 180))
{
    QImage p(size, QImage::Format_ARGB32_Premultiplied);
    p.fill(Qt::transparent);
    return p;
}

// The default scale of 320/1920 fits a 1920-wide picture onto the 320-wide canvas, so a caller
// that changes size has to change scale with it. Frame is a double because some cases ask for a
// point between two frames.
QImage draw(const Clip &clip, double frame, int fps = 25, double scale = 320.0 / 1920.0, QSize size = QSize(320, 180))
{
    QImage p = canvas(size);
    drawParticles(p, clip, frame, fps, scale);
    return p;
}

bool empty(const QImage &p)
{
    for (int y = 0; y < p.height(); ++y) {
        // Rows are read as 32-bit ARGB, so the shift by 24 leaves only alpha. This holds only for
        // the format that canvas() creates.
        const auto *row = reinterpret_cast<const uint32_t *>(p.constScanLine(y));
        for (int x = 0; x < p.width(); ++x)
            if (row[x] >> 24)
                return false;
    }
    return true;
}

// Alpha-weighted centre and the sum of alpha.
QPointF centre(const QImage &p, double *mass)
{
    double sx = 0, sy = 0, m = 0;
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x) {
            const double a = qAlpha(p.pixel(x, y));
            // The 0.5 measures from pixel centres, so positions scale cleanly: a dot over pixels
            // 10 and 11 centres on 11, and at half size it fills pixel 5, centred on 5.5.
            sx += a * (x + 0.5), sy += a * (y + 0.5), m += a;
        }
    *mass = m;
    // A blank image has no mass, and dividing by it would give NaN.
    return m > 0 ? QPointF(sx / m, sy / m) : QPointF();
}

} // namespace

void TestParticles::eighteenKinds()
{
    QCOMPARE(particleKindCount(), 18);
    QCOMPARE(particlePresets().size(), 18);
    // Other cases rely on index 16 being the burst.
    QCOMPARE(particlePresets().at(16).burst, true);
    QCOMPARE(particlePresets().at(15).opacity, 0.22);
    for (const ParticleKind &k : particlePresets()) {
        QVERIFY(!k.colours.isEmpty());
        for (QRgb c : k.colours)
            QCOMPARE(qAlpha(c), 255);
    }
}

void TestParticles::namesClampTheIndex_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("name");
    QTest::newRow("first") << 0 << "Snow";
    QTest::newRow("fire") << 4 << "Fire";
    QTest::newRow("last") << 17 << "Fountain";
    QTest::newRow("above") << 99 << "Fountain";
    QTest::newRow("below") << -3 << "Snow";
}

void TestParticles::namesClampTheIndex()
{
    QFETCH(int, kind);
    QFETCH(QString, name);
    QCOMPARE(particleKindName(kind), name);
}

void TestParticles::applyPresetSetsDefaultsUnkeyed()
{
    Animation a;
    // Keys and a loop are planted first, so the checks below prove that the preset clears them.
    a.params[PartRate].setValueAt(10, 5);
    a.params[PartRate].setValueAt(20, 7);
    a.params[PartLife].loop = 1;
    Particles::applyPreset(a, 1);
    QCOMPARE(a.particles, 1);
    // Listed in parameter order from PartRate; reordering those ids breaks this comparison.
    const std::array<double, 12> rain{300, 2, 1400, 300, 0, 3, 1.2, 0, 50, -5, 120, 0};
    for (int j = 0; j < 12; ++j) {
        QCOMPARE(a.params[PartRate + j].value, rain[size_t(j)]);
        QVERIFY(a.params[PartRate + j].keys.isEmpty());
        QCOMPARE(a.params[PartRate + j].loop, 0);
    }
    Particles::applyPreset(a, 40);
    QCOMPARE(a.particles, 17);
}

void TestParticles::randomNumbers_data()
{
    QTest::addColumn<uint>("slot");
    QTest::addColumn<uint>("stream");
    QTest::addColumn<uint>("bits");
    QTest::newRow("0, birth") << 0u << 0u << 4344549u;
    QTest::newRow("1, birth") << 1u << 0u << 12779109u;
    QTest::newRow("123456, colour") << 123456u << 10u << 7704104u;
    QTest::newRow("wraps round") << 0xffffffffu << 13u << 1398292u;
}

void TestParticles::randomNumbers()
{
    QFETCH(uint, slot);
    QFETCH(uint, stream);
    // The expected value is a 24-bit integer over 2^24, which a float holds exactly: 4344549 gives
    // about 0.259.
    QFETCH(uint, bits);
    QCOMPARE(particleRandom(slot, stream), float(bits) / 16777216.f);
}

void TestParticles::firstFrameIsEmpty_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<qint64>("in");
    for (int k = 0; k < 18; ++k) {
        QTest::addRow("%s from 0", qPrintable(particleKindName(k))) << k << qint64(0);
        // With in at 60, frame 0 must still be blank, so a trimmed start doesn't count as elapsed
        // time.
        QTest::addRow("%s from 60", qPrintable(particleKindName(k))) << k << qint64(60);
    }
}

void TestParticles::firstFrameIsEmpty()
{
    QFETCH(int, kind);
    QFETCH(qint64, in);
    QVERIFY(empty(draw(particleClip(kind, in), 0)));
}

void TestParticles::laterFramesDraw_data()
{
    QTest::addColumn<int>("kind");
    for (int k = 0; k < 18; ++k)
        QTest::addRow("%s", qPrintable(particleKindName(k))) << k;
}

void TestParticles::laterFramesDraw()
{
    // The effects library's previews: 25 fps from frame 60.
    QFETCH(int, kind);
    const Clip clip = particleClip(kind);
    // Frame 60 is 2.4 s, when the burst is already over, so kind 16 is looked at after 0.2 s.
    const double frame = kind == 16 ? 5 : 60;
    QVERIFY(!empty(draw(clip, frame)));
}

void TestParticles::burstEndsAfterItsLife()
{
    const Clip clip = particleClip(16);
    QVERIFY(!empty(draw(clip, 25 * 1.0)));
    // Born within 0.25 s, living at most 1.6 s.
    QVERIFY(empty(draw(clip, 25 * 1.9)));
    // Long afterwards the burst must not have started again.
    QVERIFY(empty(draw(clip, 25 * 10.0)));
}

void TestParticles::rateZeroAndRateFull()
{
    Clip clip = particleClip(8);
    clip.fx->params[PartRate].value = 0;
    QVERIFY(empty(draw(clip, 100)));
    clip.fx->params[PartRate].value = 400;
    const QImage full = draw(clip, 100);
    // Rates above 400 must draw the same as 400. The draw at 200 then shows that rate does alter
    // the picture.
    clip.fx->params[PartRate].value = 4000;
    QCOMPARE(draw(clip, 100), full);
    clip.fx->params[PartRate].value = 200;
    QVERIFY(draw(clip, 100) != full);
}

void TestParticles::storedIndexClamps()
{
    Clip fountain = particleClip(17), above = fountain;
    // Writing the field directly bypasses the clamp in applyPreset, so drawing has to clamp the
    // index itself.
    above.fx->particles = 40;
    QCOMPARE(draw(above, 40), draw(fountain, 40));
    Clip snow = particleClip(0), below = snow;
    below.fx->particles = -2;
    QCOMPARE(draw(below, 80), draw(snow, 80));
}

void TestParticles::sameFrameSamePicture()
{
    const Clip clip = particleClip(3);
    const QImage first = draw(clip, 75);
    // Another frame and another kind are drawn in between, so any state carried from one draw to
    // the next would show up.
    draw(clip, 10);
    draw(particleClip(9), 75);
    QCOMPARE(draw(clip, 75), first);
}

void TestParticles::halfScaleIsHalfSize()
{
    const Clip clip = particleClip(15);
    double fullMass = 0, halfMass = 0;
    const QPointF full = centre(draw(clip, 100, 25, 0.5, QSize(960, 540)), &fullMass);
    const QPointF half = centre(draw(clip, 100, 25, 0.25, QSize(480, 270)), &halfMass);
    QVERIFY(fullMass > 0);
    QVERIFY2(std::abs(half.x() - full.x() / 2) < 1 && std::abs(half.y() - full.y() / 2) < 1,
             qPrintable(QStringLiteral("%1,%2 against %3,%4").arg(half.x()).arg(half.y()).arg(full.x()).arg(full.y())));
    // Half the width and half the height leave a quarter of the area, so the alpha sum should fall
    // to between 0.22 and 0.28 of the full one.
    QVERIFY(std::abs(halfMass / fullMass - 0.25) < 0.03);
}

void TestParticles::lowFrameRateAndShortLife()
{
    // At 0 or 1 frames a second a frame counts as a second.
    Clip clip = particleClip(8);
    QCOMPARE(draw(clip, 3, 0), draw(clip, 3, 1));
    clip.fx->params[PartLife].value = 0.001;
    Clip floor = clip;
    // A life of 0.001 has to draw like 0.05, so very short lives are raised to a minimum.
    floor.fx->params[PartLife].value = 0.05;
    QCOMPARE(draw(clip, 100), draw(floor, 100));
}

void TestParticles::spritesShareAcrossAlpha()
{
    const QImage a = particleSprite(0xff336699u), b = particleSprite(0x10336699u);
    // Equal cache keys mean both calls return the same shared image data, not just matching
    // pixels, although the colours differ in alpha.
    QCOMPARE(a.cacheKey(), b.cacheKey());
    QCOMPARE(a.size(), QSize(64, 64));
    QVERIFY(qAlpha(a.pixel(32, 32)) > 240);
    QCOMPARE(qAlpha(a.pixel(0, 0)), 0);
}

QTEST_MAIN(TestParticles)
#include "tst_particles.moc"
