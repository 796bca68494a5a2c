/*
 * Holds two colour kernels to the exact bytes of plain per-pixel forms kept here as references.
 * One generated picture goes through both forms with the same tool values and scale, and the
 * kernel must match at a fixed band count under three vector settings. The fast power function is
 * also tested directly: its distance from powf in float steps, its results at 0 and 1, and the
 * inputs it reports as out of range.
 */
#include "editor/effects/afx.h"
#include "editor/effects/colourops.h"
#include "editor/effects/fastmath.h"
#include "editor/effects/gradekernels.h"
#include "editor/effects/toolcatalogue.h"

#include "effectfixtures.h"

#include <QRandomGenerator>
#include <QtTest>

#include <cstring>

using namespace editor;
using namespace editor::afx;

namespace {

// The two kernels as they were, one pixel at a time through libm's powf.
namespace former {

inline float frac(double v)
{
    return float(v / 100);
}

// The weight isn't limited to 0 to 1: a smoothing of 250 gives up to 2.5 × 0.7 = 1.75 and goes
// past the target, which the kernel must reproduce.
inline float mixTo(float x, float target, float w)
{
    return x + (target - x) * w;
}

template <typename F>
void perChannel(float &r, float &g, float &b, F f)
{
    r = f(r, 0);
    g = f(g, 1);
    b = f(b, 2);
}

void shadowRecovery(Ctx &ctx)
{
    const auto &v = ctx.tool->v;
    // The floor of 0.05 on upTo keeps the division by 2 * upTo below defined when the setting is
    // 0.
    const float amount = frac(v[0]), upTo = std::max(frac(v[1]), 0.05f), smoothing = frac(v[2]), keep = frac(v[3]);
    QImage soft;
    // The blur is taken before any pixel is written, so it sees the untouched picture. At scale 1
    // the size passed is 3, and it never drops below 2.
    if (smoothing > 0)
        soft = blurred(*ctx.img, std::max(2, int(std::floor(2 * ctx.scale + 1))));
    eachPixel(*ctx.img, [&](int x, int y, float &r, float &g, float &b) {
        // Measured before smoothing changes the pixel; both the lift weight and the black weight
        // below depend on this value.
        const float Y = luma(r, g, b);
        const float w = 1 - ss(Y / (2 * upTo));
        if (w <= 0)
            return;
        if (smoothing > 0) {
            float br, bg, bb;
            straightAt(soft, x, y, br, bg, bb);
            const float k = w * smoothing * 0.7f;
            r = mixTo(r, br, k), g = mixTo(g, bg, k), b = mixTo(b, bb, k);
        }
        // At full amount and w = 1 the exponent is 1 / 2.6, which brightens most; as w nears 0 it
        // nears 1 and the pixel stays as it is.
        const float power = 1 / (amount * 1.6f * w + 1);
        const float black = (1 - ss(Y / 0.05f)) * keep;
        perChannel(r, g, b, [&](float c, int) {
            // The power takes the clamped value, but the mix goes back towards the unclamped c, so
            // with a black weight of 1 the input returns unchanged.
            const float lifted = std::pow(clamp01(c), power);
            return lifted + (c - lifted) * black;
        });
    });
}

void nightToDay(Ctx &ctx)
{
    const auto &v = ctx.tool->v;
    // The first value counts in stops, so 4 gives a gain of 16; the others are percentages.
    const float gain = float(std::pow(2.0, v[0])), lift = frac(v[1]), warmth = frac(v[2]), smoothing = frac(v[3]),
                sat = frac(v[4]);
    const bool blueSky = int(std::lround(v[5])) == 1;
    // At least 1, so that dividing a row by the height stays defined for an empty picture.
    const float height = float(std::max(ctx.img->height(), 1));
    QImage soft;
    if (smoothing > 0)
        soft = blurred(*ctx.img, std::max(2, int(std::floor(3 * ctx.scale + 1))));
    eachPixel(*ctx.img, [&](int x, int y, float &r, float &g, float &b) {
        if (smoothing > 0) {
            float br, bg, bb;
            straightAt(soft, x, y, br, bg, bb);
            const float Yb = luma(br, bg, bb), Y = luma(r, g, b);
            // Brightness moves at most 40 percent of the way to the blurred one while smoothing is
            // within 0 to 100.
            const float Yn = Y + (Yb - Y) * smoothing * 0.4f;
            // The blurred pixel's offset from its own luma replaces the colour entirely, set on
            // the brightness Yn. Colour noise is smoothed fully, detail in brightness only in
            // part.
            r = br - Yb + Yn, g = bg - Yb + Yn, b = bb - Yb + Yn;
        }
        // The gain acts on linear light, so each channel is decoded, multiplied and encoded again.
        perChannel(r, g, b, [&](float c, int) { return srgbEncode(gain * srgbDecode(c)); });
        // Taken after the gain but before lift and warmth. The sky mask below uses the same value,
        // so measuring it later would change both.
        const float T = luma(r, g, b);
        const float up = (1 - ss(T / 0.45f)) * lift * 0.3f;
        r += up, g += up, b += up;
        r *= 1 + 0.12f * warmth;
        g *= 1 + 0.03f * warmth;
        b *= 1 - 0.12f * warmth;
        saturate(r, g, b, sat);
        if (blueSky) {
            const float yy = float(y) / height;
            // The two arguments run from 0 to 1 as T goes from 0.3 to 0.75 and yy from 0.2 to 0.5,
            // so the tint fades towards bright pixels and down the picture.
            const float q = (1 - ss((T - 0.3f) / 0.45f)) * (1 - ss((yy - 0.2f) / 0.3f));
            r = mixTo(r, 0.35f + 0.7f * yy, q);
            g = mixTo(g, 0.58f + 0.48f * yy, q);
            b = mixTo(b, 0.92f + 0.06f * yy, q);
        }
    });
}

} // namespace former

// Every level on three rows, dark and full-range opaque noise, a smooth dark
// ramp, then noise at every alpha; wide enough for runs of eight.
QImage fixture()
{
    // The fixed seed gives the same noise on each run and for each row.
    QRandomGenerator random(34);
    // The width is 128 × 8 + 3, so each row ends with three pixels that don't fill a run of eight.
    QImage source(1027, 161, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x) {
            const uint32_t n = random.generate() & 0xFFFFFFu;
            // Rows 0, 1 and 2 shift the level by 0, 8 and 16 bits, so they take blue, green and
            // red alone through 0 to 255.
            QRgb p;
            if (y < 3)
                p = 0xFF000000u | uint(x & 255) << (8 * y);
            else if (y < 40)
                p = 0xFF000000u | (n & 0x3F3F3Fu);
            else if (y < 80)
                p = 0xFF000000u | n;
            else if (y < 120)
                p = qRgb(x * 120 / 1027 + (n & 7), y - 80 + (n >> 8 & 7), x * 60 / 1027 + (n >> 16 & 7));
            else
                p = qPremultiply(n | uint(x & 255) << 24);
            // For this format setPixel stores the value as given, which is why the rows with
            // varying alpha are premultiplied above.
            source.setPixel(x, y, p);
        }
    return source;
}

// Starts from the catalogue's defaults and replaces the first values in order, so an empty list
// tests the defaults. The list may not be longer than the tool's value array.
FxTool tool(const QString &id, const QList<double> &values)
{
    FxTool t = defaultTool(toolIndex(id));
    for (qsizetype i = 0; i < values.size(); ++i)
        t.v[size_t(i)] = values.at(i);
    return t;
}

GRADE_WIDE int worstPowNearUlps(float y, uint32_t stride)
{
    int worst = 0;
    uint32_t lo, hi;
    std::memcpy(&lo, &wide::kPowNearMin, 4);
    std::memcpy(&hi, &wide::kPowNearMax, 4);
    for (uint32_t u = lo; u <= hi; u += 8 * stride) {
        wide::F8 x;
        for (int i = 0; i < 8; ++i) {
            const uint32_t v = std::min(u + uint32_t(i) * stride, hi);
            std::memcpy(&x[i], &v, 4);
        }
        // Cleared for each block, so a lane marked earlier can't carry over.
        wide::I8 outside{};
        const wide::F8 got = wide::powNear(x, y, outside);
        for (int i = 0; i < 8; ++i) {
            const float want = std::pow(x[i], y);
            int32_t a, b;
            std::memcpy(&a, &got[i], 4);
            std::memcpy(&b, &want, 4);
            // For floats of the same sign the difference of the bit patterns is the number of
            // representable steps between them. A lane reported as outside counts as 1000, so
            // refusing an input within the stated range fails too.
            worst = std::max(worst, outside[i] ? 1000 : std::abs(a - b));
        }
    }
    return worst;
}

// Lanes 0 to 3 are judged by value only: 0 and 1 must come out exactly. Lanes 4 to 7 are judged by
// the flag only: 1e-30 and 1e30 must be reported as outside, 0.5 and 2 must not.
GRADE_WIDE bool powNearEnds()
{
    wide::I8 outside{};
    const wide::F8 got = wide::powNear(wide::F8{0.f, 1.f, 0.f, 1.f, 1e-30f, 1e30f, 0.5f, 2.f}, 0.4f, outside);
    return got[0] == 0.f && got[1] == 1.f && got[2] == 0.f && got[3] == 1.f && outside[4] && outside[5] && !outside[6]
        && !outside[7];
}

} // namespace

class TestGradeBlurredKernels : public QObject
{
    Q_OBJECT

private slots:
    void kernelsEqualTheirFormerPasses_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("bands");
        QTest::newRow("shadowRecovery") << "shadowRecovery" << QList<double>{} << 1.0 << 16;
        QTest::newRow("shadowRecovery strong, one band")
            << "shadowRecovery" << QList<double>{100, 50, 100, 0} << 1.0 << 1;
        // The values are amount, upper limit, smoothing and kept black. No smoothing skips the
        // blur, and a keep of 100 gives the black weight its full effect.
        QTest::newRow("shadowRecovery unsmoothed, black kept")
            << "shadowRecovery" << QList<double>{40, 20, 0, 100} << 1.0 << 16;
        QTest::newRow("nightToDay") << "nightToDay" << QList<double>{} << 1.0 << 16;
        QTest::newRow("nightToDay at scale 2.5") << "nightToDay" << QList<double>{} << 2.5 << 5;
        QTest::newRow("nightToDay four stops, blue sky")
            << "nightToDay" << QList<double>{4, 80, 100, 60, 100, 1} << 1.0 << 16;
        QTest::newRow("nightToDay most saturated, blue sky")
            << "nightToDay" << QList<double>{3, 60, 80, 50, 200, 1} << 1.0 << 16;
        QTest::newRow("nightToDay unsmoothed, grey") << "nightToDay" << QList<double>{1, 0, 0, 0, 0, 0} << 1.0 << 16;
        // Settings past the catalogue's ranges, as a hand-edited project could hold.
        QTest::newRow("shadowRecovery past its ranges")
            << "shadowRecovery" << QList<double>{400, 50, 250, 900} << 1.0 << 16;
        // Seven stops make a gain of 128, and the lift becomes 3 and the saturation 9, so values
        // in between go far outside 0 to 1. Both forms must still agree.
        QTest::newRow("nightToDay past its ranges")
            << "nightToDay" << QList<double>{7, 300, -80, 200, 900, 1} << 1.0 << 16;
    }

    void kernelsEqualTheirFormerPasses()
    {
        QFETCH(QString, id);
        QFETCH(QList<double>, values);
        QFETCH(double, scale);
        QFETCH(int, bands);
        const QImage source = fixture();
        const FxTool t = tool(id, values);
        // Each run works in place on its own deep copy, so all of them start from the same pixels.
        const auto run = [&](void (*kernel)(Ctx &)) {
            QImage img = source.copy();
            Ctx c;
            c.img = &img;
            c.tool = &t;
            c.t = 1.5;
            c.scale = scale;
            c.clipId = 1;
            kernel(c);
            return img;
        };
        const QImage expected = run(id == "nightToDay" ? &former::nightToDay : &former::shadowRecovery);
        // A reference that changed nothing would let an idle kernel pass.
        QVERIFY(expected != source);
        // Lives to the end of the function, so all three kernel runs below use this band count.
        ScopedBandCount fixed(bands);
        const auto kernel = id == "nightToDay" ? &afx::nightToDay : &afx::shadowRecovery;
        QCOMPARE(run(kernel), expected);
        // The AVX2 form where a wider one exists, then the baseline's four lanes.
        {
            // Ends with its block, so the narrow setting is gone before the plain one begins.
            const vfx::fast::ScopedNarrowVectors narrow;
            QCOMPARE(run(kernel), expected);
        }
        const vfx::fast::ScopedPlainVectors plain;
        QCOMPARE(run(kernel), expected);
    }

    void powNearWithinOneStepOfPowf_data()
    {
        QTest::addColumn<float>("y");
        QTest::newRow("sRGB decode") << 2.4f;
        QTest::newRow("sRGB encode") << 1.f / 2.4f;
        QTest::newRow("strongest lift") << 1.f / 2.6f;
        QTest::newRow("mild lift") << 0.83f;
    }

    void powNearWithinOneStepOfPowf()
    {
        // Comes first because the measuring function runs AVX2 code itself.
        if (!wide::powNearAvailable())
            QSKIP("no AVX2");
        QFETCH(float, y);
        // A float in every 1021 across 2^-20..2^20: at most one step from powf.
        QVERIFY(worstPowNearUlps(y, 1021) <= 1);
    }

    void powNearEnds()
    {
        if (!wide::powNearAvailable())
            QSKIP("no AVX2");
        // The leading :: reaches the free function; without it the name would mean this slot,
        // which returns nothing.
        QVERIFY(::powNearEnds());
    }
};

QTEST_GUILESS_MAIN(TestGradeBlurredKernels)
#include "tst_gradeblurredkernels.moc"
