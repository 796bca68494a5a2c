/*
 * Runs the built-in video effects on small generated pictures and checks the pixels that come
 * back. Three kinds of check work together: settings that should do nothing must give back the
 * same picture, hand-computed pixels must match exactly, and extreme parameter values must still
 * give a well-formed picture that does not depend on how the work is split into bands. Most tests
 * go through run(), which builds a parameter list with entry() and applies the effect to its own
 * copy of the picture. The effect list is shared by all tests and read only. The checks are exact,
 * so a change in rounding inside an effect can fail them.
 */
#include "editor/effects/afx.h"
#include "editor/effects/pixelops.h"
#include "editor/effects/videoeffects.h"

#include "effectfixtures.h"

#include <QRandomGenerator>
#include <QtTest>

using namespace editor;
using effecttest::word;

namespace {

// Built on the first call and then shared by the data functions and the tests. Being local to the
// function, it does not depend on the order in which globals are initialised.
const VideoEffects &effects()
{
    static const VideoEffects list;
    return list;
}

// Walks the effect's own parameter specs, not the given values, so the entry has one parameter per
// spec: missing or NaN values take the default and surplus values are dropped. With {D, 0.9}, the
// first parameter and those from the third on keep their defaults. If no row is found, the entry
// keeps its id but has no parameters.
FxEffect entry(const QString &id, const QList<double> &values)
{
    FxEffect fx;
    fx.id = id;
    const E *row = effects().row(effects().index(id));
    for (qsizetype i = 0; row && i < row->params.size(); ++i) {
        Param p;
        p.value = i < values.size() && !std::isnan(values.at(i)) ? values.at(i) : row->params.at(i).def;
        fx.params.append(p);
    }
    return fx;
}

// Runs one effect; NaN in values means "the default".
QImage run(const QString &id, const QList<double> &values, QImage img, double scale = 1, double t = 0)
{
    // img is a by-value copy that the effect changes in place. QImage shares its data until it is
    // written to, so the caller's picture stays as it was and can serve as the reference
    // afterwards.
    effects().applyVideoEffect(img, entry(id, values), 0, t, scale, 5);
    return img;
}

// NaN serves as the marker because zero and negative numbers are real settings in the rows below.
// It has to be detected with isnan, since NaN never compares equal, even to itself.
constexpr double D = std::numeric_limits<double>::quiet_NaN(); // keep the default

QImage alphaRamp(int w, int h, QRgb straight)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Integer ramp from 40 in the first column to 255 in the last: at width 96, x = 7
            // gives 40 + 1505 / 95 = 55. The max() avoids a division by zero for a picture one
            // pixel wide.
            const int a = 40 + (x * 215) / std::max(1, w - 1);
            reinterpret_cast<uint32_t *>(img.scanLine(y))[x] =
                qPremultiply(qRgba(qRed(straight), qGreen(straight), qBlue(straight), a));
        }
    return img;
}

} // namespace

// Qt Test finds these private slots by name and pairs each test with the slot of the same name
// plus _data, which fills the table before the test runs once per row. Rename both together, or
// the test loses its rows and QFETCH has nothing to fetch.
class TestBuiltInEffects : public QObject
{
    Q_OBJECT

private slots:
    void neutralSettingsKeepEveryByte_data();
    void neutralSettingsKeepEveryByte();
    void pixelCases_data();
    void pixelCases();
    void glowAddsNoDarkHaloOverTransparency();
    void findEdgesWorksInStraightColor();
    void blursMatchTheirShapes();
    void anyValuesKeepPicturesValid_data();
    void anyValuesKeepPicturesValid();
};

void TestBuiltInEffects::neutralSettingsKeepEveryByte_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QList<double>>("values");
    QTest::addColumn<bool>("translucent");
    // Rows use the translucent scene unless they pass false. An effect that is neutral only over
    // opaque pixels, such as a shadow hidden behind the picture, needs that false.
    auto add = [](const char *name, const char *id, QList<double> v, bool translucent = true) {
        QTest::newRow(name) << QString::fromLatin1(id) << v << translucent;
    };
    add("levels", "levels", {});
    add("hueSaturation", "hueSaturation", {});
    add("colourBalance", "colourBalance", {});
    add("exposure", "exposure", {});
    add("vibrance 0", "vibrance", {0, 0});
    add("duotone 0", "duotone", {D, D, 0});
    add("photoFilter density 0", "photoFilter", {D, 0});
    add("blackWhite 0", "blackWhite", {0});
    add("channelMixer", "channelMixer", {});
    add("brightnessContrast", "brightnessContrast", {});
    add("twirl 0", "twirl", {0});
    add("spherize 0", "spherize", {0});
    add("waveWarp 0", "waveWarp", {0});
    add("ripple 0", "ripple", {0});
    add("lensDistortion 0", "lensDistortion", {0, 100});
    add("magnify 100", "magnify", {D, D, D, 100});
    add("offset 0", "offset", {0, 0, 40});
    // A shift by the full width and height wraps round to where it started, so this must equal no
    // shift at all.
    add("offset 100", "offset", {100, -100});
    add("turbulentDisplace tiny", "turbulentDisplace", {1}, true);
    add("gaussianBlur 0.5", "gaussianBlur", {0.5});
    add("directionalBlur 0.9", "directionalBlur", {D, 0.9});
    add("radialBlur 0", "radialBlur", {0});
    add("boxBlur 0.4", "boxBlur", {0.4});
    add("lensBlur 0.6", "lensBlur", {0.6});
    add("sharpen 0", "sharpen", {0});
    add("unsharpMask 255", "unsharpMask", {D, D, 255});
    add("glow threshold 100", "glow", {100}, false);
    add("glow intensity 0", "glow", {D, D, 0}, false);
    add("emboss blend 100", "emboss", {D, D, D, 100});
    add("strobe strength 0", "strobe", {D, D, D, D, 0});
    // The number of values matters here: the test recognises this row by its id and exactly four
    // values, and then runs it at 0.3, which lies after 0.08 and before 0.5. The strength row
    // above has five values and stays at time 0.
    add("strobe between flashes", "strobe", {D, D, 0.5, 0.08}, true);
    add("addNoise 0", "addNoise", {0});
    add("filmGrain 0", "filmGrain", {0});
    add("dustScratches 255", "dustScratches", {D, 255});
    add("gradientRamp blend 100", "gradientRamp", {D, D, D, D, D, D, D, D, 100});
    add("vignette 0", "vignette", {0});
    add("lensFlare 0", "lensFlare", {D, D, 0});
    add("grid opacity 0", "grid", {D, D, 0});
    add("fillColour 0", "fillColour", {D, D, D, 0});
    add("tilt3d 0", "tilt3d", {0, 0});
    add("dropShadow on opaque", "dropShadow", {}, false);
    add("bevelEdges 0", "bevelEdges", {D, D, 0});
    add("crop 0", "crop", {});
    add("flip off", "flip", {0, 0});
    add("invert blend 100", "invert", {D, 100});
    add("solarize 100", "solarize", {100});
    add("video tool unset", "video:tool", {});
}

void TestBuiltInEffects::neutralSettingsKeepEveryByte()
{
    QFETCH(QString, id);
    QFETCH(QList<double>, values);
    QFETCH(bool, translucent);
    const QImage base = translucent ? effecttest::translucentScene() : effecttest::opaqueScene();
    // Strobe "between flashes" runs at 0.3 s; the rest at 0.
    const double t = id == QLatin1String("strobe") && values.size() == 4 ? 0.3 : 0;
    // Compares whole pictures without tolerance, so a single channel off by one fails. The scale
    // of 0.25 is chosen by id and would apply to any further turbulentDisplace row too.
    QCOMPARE(run(id, values, base, id == QLatin1String("turbulentDisplace") ? 0.25 : 1, t), base);
}

void TestBuiltInEffects::pixelCases_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QList<double>>("values");
    QTest::addColumn<QImage>("fixture");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<uint>("expected");
    // expected is the stored premultiplied word, 0xAARRGGBB. White at alpha 100 is therefore
    // 0x64646464, not 0x64FFFFFF.
    auto add = [](const char *name, const char *id, QList<double> v, QImage img, QPoint at, uint expected) {
        QTest::newRow(name) << QString::fromLatin1(id) << v << img << at << expected;
    };
    const QImage grey = effecttest::flat(80, 70, qRgb(128, 128, 128));
    // Red 64 * 255 / 128 = 127.5 rounds to 128 (0x80), green 200 would pass 255 and is clamped,
    // and 0 stays 0.
    add("levels white 128", "levels", {D, 128}, effecttest::flat(8, 8, qRgb(64, 200, 0)), {3, 3}, 0xFF80FF00u);
    // Gamma 2 is a square root on the 0 to 1 range: sqrt(64 / 255) * 255 = 127.7, which rounds to
    // 128.
    add("levels gamma 2", "levels", {D, D, 2}, effecttest::flat(8, 8, qRgb(64, 64, 64)), {1, 1}, 0xFF808080u);
    add("hue lightness -100", "hueSaturation", {D, D, -100}, effecttest::flat(8, 8, qRgba(200, 90, 30, 128)),
        {2, 2}, 0x80000000u);
    add("hue lightness 100", "hueSaturation", {D, D, 100}, effecttest::flat(8, 8, qRgb(200, 90, 30)), {2, 2},
        0xFFFFFFFFu);
    // The grey left without saturation is the largest channel, 200 (0xC8), not an average or a
    // luminance of 200, 90, 30.
    add("colourize sat -100", "hueSaturation", {D, -100, D, 1}, effecttest::flat(8, 8, qRgb(200, 90, 30)), {0, 0},
        0xFFC8C8C8u);
    add("colourBalance shadows red on black", "colourBalance", {100}, effecttest::flat(8, 8, qRgb(0, 0, 0)), {0, 0},
        0xFF590000u);
    add("colourBalance shadows red on white", "colourBalance", {100}, effecttest::flat(8, 8, qRgb(255, 255, 255)),
        {0, 0}, 0xFFFFFFFFu);
    // One stop doubles linear light, not the stored value: sRGB 128 is about 0.216 linear, doubled
    // 0.432, and encoded again 176 (0xB0). Doubling the byte itself would clip to 255.
    add("exposure +1", "exposure", {1}, effecttest::flat(8, 8, qRgb(128, 128, 128)), {0, 0}, 0xFFB0B0B0u);
    add("blackWhite contrast -100", "blackWhite", {100, -100}, effecttest::flat(8, 8, qRgb(10, 200, 90)), {0, 0},
        0xFF808080u);
    // Red takes 0 % of itself and 100 % of green, so it becomes 200 while green and blue stay.
    add("channelMixer green into red", "channelMixer", {0, 100}, effecttest::flat(8, 8, qRgb(10, 200, 90)), {0, 0},
        0xFFC8C85Au);
    add("threshold 0 half alpha", "threshold", {0}, effecttest::flat(8, 8, qRgba(10, 20, 30, 100)), {0, 0},
        0x64646464u);
    add("threshold transparent", "threshold", {0}, effecttest::flat(8, 8, qRgba(0, 0, 0, 0)), {0, 0}, 0u);
    add("posterize 2", "posterize", {2}, effecttest::flat(8, 8, qRgb(128, 127, 0)), {0, 0}, 0xFFFF0000u);
    // The limit of 50 % falls between 127 and 128: 153 turns into 102 (0x66), 127 stays, and 128
    // turns into 127.
    add("solarize 50", "solarize", {50}, effecttest::flat(8, 8, qRgb(153, 127, 128)), {0, 0}, 0xFF667F7Fu);
    add("invert white", "invert", {}, effecttest::flat(8, 8, qRgb(255, 255, 255)), {0, 0}, 0xFF000000u);
    add("invert brightness white", "invert", {4}, effecttest::flat(8, 8, qRgb(255, 255, 255)), {0, 0}, 0xFF000000u);
    add("invert red", "invert", {1}, effecttest::flat(8, 8, qRgb(55, 20, 30)), {0, 0}, 0xFFC8141Eu);
    add("brightness 150", "brightnessContrast", {150}, effecttest::flat(8, 8, qRgb(0, 0, 0)), {0, 0}, 0xFF969696u);
    add("contrast -100", "brightnessContrast", {D, -100}, effecttest::flat(8, 8, qRgb(10, 250, 0)), {0, 0},
        0xFF808080u);
    add("findEdges flat dark lines", "findEdges", {0}, grey, {5, 5}, 0xFFFFFFFFu);
    add("findEdges flat light lines", "findEdges", {1}, grey, {5, 5}, 0xFF000000u);
    add("emboss flat", "emboss", {}, grey, {40, 30}, 0xFF808080u);
    add("mosaic sharp 1x1", "mosaic", {1, 1, 1}, effecttest::opaqueScene(), {0, 0},
        word(effecttest::opaqueScene(), 48, 40));
    add("strobe white flash", "strobe", {}, effecttest::flat(8, 8, qRgba(0, 0, 0, 128)), {0, 0}, 0x80808080u);
    add("strobe black", "strobe", {1}, effecttest::flat(8, 8, qRgb(200, 100, 50)), {0, 0}, 0xFF000000u);
    add("chroma green out", "chromaKey", {1}, effecttest::flat(80, 70, qRgb(0, 255, 0)), {40, 30}, 0u);
    add("chroma keeps grey", "chromaKey", {1}, grey, {40, 30}, 0xFF808080u);
    add("chroma matte of grey", "chromaKey", {1, D, D, D, D, D, 1}, grey, {40, 30}, 0xFFFFFFFFu);
    // 26 / 255 is about 0.10 and 77 / 255 in the next row about 0.30, so the two rows hold the
    // default key range between these brightnesses.
    add("luma key dark 0.1", "lumaKey", {}, effecttest::flat(8, 8, qRgb(26, 26, 26)), {0, 0}, 0u);
    add("luma key dark 0.3", "lumaKey", {}, effecttest::flat(8, 8, qRgb(77, 77, 77)), {0, 0}, 0xFF4D4D4Du);
    add("luma key light", "lumaKey", {1}, effecttest::flat(8, 8, qRgb(255, 255, 255)), {0, 0}, 0u);
    // The fill replaces the colour but keeps the picture's alpha: full red at alpha 128 is stored
    // as red 128.
    add("fill opaque", "fillColour", {0, 100, 100, 100}, effecttest::flat(8, 8, qRgba(10, 20, 30, 128)), {0, 0},
        0x80800000u);
    add("shadow only silhouette", "dropShadow", {0, D, 0, D, 1}, effecttest::flat(8, 8, qRgb(200, 100, 50)), {3, 3},
        0x99000000u);
    add("crop left 50 cut", "crop", {50}, effecttest::flat(100, 8, qRgb(200, 100, 50)), {49, 3}, 0u);
    add("crop left 50 kept", "crop", {50}, effecttest::flat(100, 8, qRgb(200, 100, 50)), {50, 3}, 0xFFC86432u);
    add("bevel lit left", "bevelEdges", {4, 0, 100}, effecttest::flat(100, 50, qRgb(100, 100, 100)), {0, 25},
        0xFFFFFFFFu);
    add("bevel shaded right", "bevelEdges", {4, 0, 100}, effecttest::flat(100, 50, qRgb(100, 100, 100)), {99, 25},
        0xFF000000u);
    add("bevel top untouched", "bevelEdges", {4, 0, 100}, effecttest::flat(100, 50, qRgb(100, 100, 100)), {50, 0},
        0xFF646464u);
    // With x = 0 fully lit and x = 2 already back at 100 (0x64), the bevel may be at most two
    // pixels wide at this size.
    add("bevel middle", "bevelEdges", {4, 0, 100}, effecttest::flat(100, 50, qRgb(100, 100, 100)), {2, 25},
        0xFF646464u);
    // The ramp is sampled at pixel centres, so the top row is not pure black: 0.5 / 100 * 255 =
    // 1.3 gives 1, and row 50 gives 50.5 / 100 * 255 = 128.8, hence 129 (0x81).
    add("gradient top", "gradientRamp", {}, effecttest::flat(10, 100, qRgb(9, 9, 9)), {5, 0}, 0xFF010101u);
    add("gradient middle", "gradientRamp", {}, effecttest::flat(10, 100, qRgb(9, 9, 9)), {5, 50}, 0xFF818181u);
    add("vignette -100 corner", "vignette", {-100}, effecttest::flat(100, 100, qRgb(9, 9, 9)), {0, 0}, 0xFFFFFFFFu);
    add("halftone white centre", "halftone", {10, 0}, effecttest::flat(80, 70, qRgb(255, 255, 255)), {1, 1},
        0xFFFFFFFFu);
    add("halftone keeps alpha", "halftone", {}, effecttest::flat(80, 70, qRgba(0, 0, 0, 0)), {3, 3}, 0u);
    // Red flat, green 0 on the left and 255 on the right: only a green blur may touch the edge.
    QImage greenEdge = effecttest::flat(80, 70, qRgb(200, 0, 0));
    for (int y = 0; y < 70; ++y)
        for (int x = 40; x < 80; ++x)
            reinterpret_cast<uint32_t *>(greenEdge.scanLine(y))[x] = 0xFFC8FF00u;
    add("channelBlur red keeps green edge", "channelBlur", {10, 0, 0, 0}, greenEdge, {39, 35}, 0xFFC80000u);
    add("channelBlur blue keeps green edge", "channelBlur", {0, 0, 10, 0}, greenEdge, {40, 35}, 0xFFC8FF00u);
    add("channelBlur alpha keeps opaque", "channelBlur", {0, 0, 0, 10}, greenEdge, {39, 35}, 0xFFC80000u);
    // smoothstep(0.55) of 255, rounded, at 5.5 px inside a 10 px feather; beyond it the picture stays.
    add("edgeFeather inside", "edgeFeather", {10}, effecttest::flat(40, 40, qRgb(255, 255, 255)), {5, 20},
        0x93939393u);
    add("edgeFeather centre", "edgeFeather", {10}, effecttest::flat(40, 40, qRgb(255, 255, 255)), {20, 20},
        0xFFFFFFFFu);
}

void TestBuiltInEffects::pixelCases()
{
    QFETCH(QString, id);
    QFETCH(QList<double>, values);
    QFETCH(QImage, fixture);
    QFETCH(QPoint, at);
    QFETCH(uint, expected);
    const QImage out = run(id, values, fixture);
    // Compared as hex text so that a failure prints readable channel bytes instead of a large
    // decimal number.
    QCOMPARE(QString::number(word(out, at.x(), at.y()), 16), QString::number(expected, 16));
    QVERIFY(effecttest::colorWithinAlpha(out));
}

void TestBuiltInEffects::glowAddsNoDarkHaloOverTransparency()
{
    // A dark title over transparency: nothing is bright, so nothing may
    // spread into the transparent surroundings.
    QImage img = effecttest::flat(96, 80, qRgba(0, 0, 0, 0));
    for (int y = 30; y < 50; ++y)
        for (int x = 30; x < 66; ++x)
            reinterpret_cast<uint32_t *>(img.scanLine(y))[x] = 0xFF202020u;
    const QImage out = run(QStringLiteral("glow"), {}, img);
    // The title covers x 30 to 65 and y 30 to 49, so this probe lies four pixels to its left and
    // the next one three pixels above it.
    QCOMPARE(word(out, 26, 40), 0u);
    QCOMPARE(word(out, 40, 27), 0u);
    // A white title does glow out into the transparency, light, not dark.
    QImage white = img;
    for (int y = 30; y < 50; ++y)
        for (int x = 30; x < 66; ++x)
            reinterpret_cast<uint32_t *>(white.scanLine(y))[x] = 0xFFFFFFFFu;
    const QImage lit = run(QStringLiteral("glow"), {}, white);
    const uint32_t p = word(lit, 26, 40);
    QVERIFY((p >> 24) > 0);
    QCOMPARE(p & 255, p >> 24); // white at its own alpha
}

void TestBuiltInEffects::findEdgesWorksInStraightColor()
{
    // Flat white whose alpha changes from column to column has no colour edge.
    const QImage ramp = alphaRamp(96, 70, qRgb(255, 255, 255));
    // Stored premultiplied, this white climbs with its alpha from 40 to 255, so an edge search on
    // the stored bytes would see a slope. Flat colour must come out as white in this mode, which
    // at any alpha means blue equals alpha.
    const QImage out = run(QStringLiteral("findEdges"), {0}, ramp);
    for (int x = 0; x < 96; x += 7) {
        const uint32_t p = word(out, x, 35);
        QCOMPARE(p >> 24, word(ramp, x, 35) >> 24);
        QCOMPARE(p & 255, p >> 24);
    }
}

void TestBuiltInEffects::blursMatchTheirShapes()
{
    const QImage base = effecttest::translucentScene();
    // At scale 0.5 the radius of 8 becomes 4, while the pass count of 3 is not scaled.
    QCOMPARE(run(QStringLiteral("boxBlur"), {8, 3}, base, 0.5), vfx::boxBlur(base, 4, 4, 3));
    QCOMPARE(run(QStringLiteral("gaussianBlur"), {12}, base), vfx::boxBlur(base, 6, 6, 3));
    QCOMPARE(vfx::gaussBlur(base, 0.5, 0.5), vfx::boxBlur(base, 1, 1, 3));
    // Across blurs rows only: a picture that changes only downwards stays.
    QImage rows(60, 70, QImage::Format_ARGB32_Premultiplied);
    // y * 3 reaches at most 207, so it stays inside the blue byte and does not carry into green.
    for (int y = 0; y < 70; ++y)
        rows.scanLine(y)[0] = 0, std::fill_n(reinterpret_cast<uint32_t *>(rows.scanLine(y)), 60, 0xFF000000u | (y * 3));
    QCOMPARE(run(QStringLiteral("gaussianBlur"), {20, 1}, rows), rows);
    // Shows that the blur really acts on this picture in the other direction; without it, a blur
    // that did nothing would also pass the check above.
    QVERIFY(run(QStringLiteral("gaussianBlur"), {20, 2}, rows) != rows);
    // One median pass takes out a lone bright pixel.
    QImage dot = effecttest::flat(70, 70, qRgb(10, 10, 10));
    reinterpret_cast<uint32_t *>(dot.scanLine(30))[30] = 0xFFFFFFFFu;
    QCOMPARE(run(QStringLiteral("median"), {2}, dot, 0.2), effecttest::flat(70, 70, qRgb(10, 10, 10)));
    // Radial zoom keeps the pixel whose centre is the picture's centre.
    const QImage odd = effecttest::opaqueScene(97, 81);
    // At 97 x 81 the middle is (48.5, 40.5), exactly the centre of pixel (48, 40). With even sizes
    // it would fall on a corner between four pixels.
    QCOMPARE(word(run(QStringLiteral("radialBlur"), {100, 1}, odd), 48, 40), word(odd, 48, 40));
    const QImage scene = effecttest::opaqueScene(96, 80);
    // Offset 25 % moves the picture right with wrap-around.
    const QImage moved = run(QStringLiteral("offset"), {25}, scene);
    // 25 % of 96 is 24 columns, so column 0 lands on 24, and column 0 is refilled from 96 - 24 =
    // 72.
    QCOMPARE(word(moved, 24, 10), word(scene, 0, 10));
    QCOMPARE(word(moved, 0, 10), word(scene, 72, 10));
    // Mirror at 0 degrees: the left half shows the right half reflected.
    const QImage mirrored = run(QStringLiteral("mirror"), {}, scene);
    // Reflection in a width of 96 maps x to 95 - x, so column 10 shows column 85.
    QCOMPARE(word(mirrored, 10, 5), word(scene, 85, 5));
    QCOMPARE(word(mirrored, 70, 5), word(scene, 70, 5));
    // Flip both ways turns the picture by 180 degrees.
    QCOMPARE(run(QStringLiteral("flip"), {1, 1}, scene), scene.mirrored(true, true));
}

void TestBuiltInEffects::anyValuesKeepPicturesValid_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<int>("kind");
    const QStringList kinds = {QStringLiteral("random"), QStringLiteral("over"), QStringLiteral("under"),
                               QStringLiteral("nan"), QStringLiteral("inf")};
    // Rows come from the effect list itself, so a newly added effect is covered without a change
    // here. The position in kinds is passed as a number and must match the cases of the switch in
    // the test.
    for (const E &e : effects().rows())
        for (int k = 0; k < kinds.size(); ++k)
            QTest::newRow(qPrintable(QString::fromUtf8(e.id) + QLatin1Char(' ') + kinds.at(k)))
                << QString::fromUtf8(e.id) << k;
}

void TestBuiltInEffects::anyValuesKeepPicturesValid()
{
    QFETCH(QString, id);
    QFETCH(int, kind);
    const E *row = effects().row(effects().index(id));
    QVERIFY(row);
    // The seed depends only on the id and the kind, as qHash without a seed argument uses 0, so a
    // failing random row can be run again with the same values.
    QRandomGenerator rng(uint(qHash(id)) + uint(kind));
    QList<double> values;
    for (const ParamSpec &p : row->params) {
        switch (kind) {
        case 0: values.append(p.min + (p.max - p.min) * rng.generateDouble()); break;
        case 1: values.append(1e12); break;
        case 2: values.append(-1e12); break;
        case 3: values.append(std::numeric_limits<double>::signaling_NaN()); break;
        default: values.append(std::numeric_limits<double>::infinity()); break;
        }
    }
    // Filled by hand instead of through entry(), which would replace the NaN values with defaults
    // and leave the nan rows testing nothing special.
    FxEffect fx;
    fx.id = id;
    for (double v : values) {
        Param p;
        p.value = v;
        fx.params.append(p);
    }
    const QImage base = effecttest::translucentScene(96, 80);
    // Random rows also vary scale from 0.5 to 1.5 and time from 0 to 3. These draws follow the
    // parameter draws, so reordering them changes the cases being tested.
    const double scale = kind == 0 ? 0.5 + rng.generateDouble() : 1;
    const double t = kind == 0 ? rng.generateDouble() * 3 : 0.02;
    auto once = [&](int bands) {
        // Needs a name: an unnamed temporary would be destroyed at the end of this statement,
        // before the effect runs.
        afx::ScopedBandCount fixed(bands);
        QImage img = base;
        effects().applyVideoEffect(img, fx, 0, t, scale, 9);
        return img;
    };
    const QImage a = once(16);
    QCOMPARE(a.size(), base.size());
    QCOMPARE(a.format(), QImage::Format_ARGB32_Premultiplied);
    QVERIFY(effecttest::colorWithinAlpha(a));
    // The repeated run catches results that depend on leftover state or thread timing. The
    // single-band run after it catches effects whose pixels depend on where the bands are cut.
    QCOMPARE(once(16), a);
    QCOMPARE(once(1), a);
}

// Starts without a GUI application, which QImage work does not need. An effect or fixture that
// used QPixmap would need a different main.
QTEST_GUILESS_MAIN(TestBuiltInEffects)
#include "tst_builtineffects.moc"
