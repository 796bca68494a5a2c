/*
 * Checks the grading passes that work on whole pictures, gradeInput(), gradeFinish() and
 * legalize(), and the functions beneath them for curves, luma, display levels and composite range.
 * Fixed rows pin down single values and edge cases. Wider tests compare the vector forms byte for
 * byte with the one-pixel-at-a-time code in gradereference, on pictures chosen to cover the colour
 * cube and uneven widths. The last test runs the three passes in order and requires the same
 * result from one band as from sixteen.
 */
#include "editor/effects/afx.h"
#include "editor/effects/colourops.h"
#include "editor/effects/gradegamut.h"
#include "editor/effects/gradestages.h"

#include "effectfixtures.h"
#include "gradereference.h"

#include <QRandomGenerator>
#include <QtTest>

using namespace editor;

namespace {

QImage grey(int level, int w = 4, int h = 4)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(qRgb(level, level, level));
    return img;
}

// The seed is set anew in each call, so equal arguments give equal pictures. For RGB32 the top
// byte is forced to opaque; for the premultiplied format it serves as random alpha, and the colour
// is scaled down to match.
QImage noise(int w, int h, QImage::Format format = QImage::Format_RGB32)
{
    QRandomGenerator random(7);
    QImage img(w, h, format);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t v = random.generate();
            img.setPixel(x, y, format == QImage::Format_RGB32 ? (0xFF000000u | v) : qPremultiply(v));
        }
    return img;
}

// Sets a plain value without keys, so the frame number passed to the stages makes no difference.
Animation withParam(int id, double value)
{
    Animation fx;
    fx.params[id].value = value;
    return fx;
}

} // namespace

class TestGradeStages : public QObject
{
    Q_OBJECT

private slots:
    void inputStage_data()
    {
        QTest::addColumn<int>("space");
        QTest::addColumn<double>("exposure");
        QTest::addColumn<double>("tint");
        QTest::addColumn<int>("in");
        QTest::addColumn<QRgb>("out");
        // The two exposure rows fit a stop as a factor of 2^(1/2.2) = 1.370 on the stored level:
        // 128 * 1.370 = 175.4 and 128 / 1.370 = 93.4.
        QTest::newRow("exposure +1") << 0 << 1.0 << 0.0 << 128 << qRgb(175, 175, 175);
        QTest::newRow("exposure -1") << 0 << -1.0 << 0.0 << 128 << qRgb(93, 93, 93);
        // Exposure multiplies, so 0 stays 0 whatever the stops, and white is held at 255 in the
        // next row.
        QTest::newRow("exposure keeps black") << 0 << 2.0 << 0.0 << 0 << qRgb(0, 0, 0);
        QTest::newRow("exposure keeps white") << 0 << 1.0 << 0.0 << 255 << qRgb(255, 255, 255);
        // A positive tint raises red and blue by the same amount and lowers green.
        QTest::newRow("tint 100") << 0 << 0.0 << 100.0 << 128 << qRgb(143, 97, 143);
        // Space 5 stretches levels 16 to 235 over the full range, as (v - 16) * 255 / 219. Level
        // 10 would come out at -7 and 240 at 261, so the last two of these rows check the clipping
        // at both ends.
        QTest::newRow("video levels 16") << 5 << 0.0 << 0.0 << 16 << qRgb(0, 0, 0);
        QTest::newRow("video levels 235") << 5 << 0.0 << 0.0 << 235 << qRgb(255, 255, 255);
        QTest::newRow("video levels below") << 5 << 0.0 << 0.0 << 10 << qRgb(0, 0, 0);
        QTest::newRow("video levels above") << 5 << 0.0 << 0.0 << 240 << qRgb(255, 255, 255);
        QTest::newRow("S-Log3 0") << 1 << 0.0 << 0.0 << 0 << qRgb(0, 0, 0);
        QTest::newRow("S-Log3 60") << 1 << 0.0 << 0.0 << 60 << qRgb(31, 31, 31);
        // S-Log3 puts 18 % grey at code 420 of 1023, which is about 105 of 255. The display
        // transform takes 0.18 to 0.375, and 0.375 * 255 = 95.6 rounds to the 96 expected here.
        QTest::newRow("S-Log3 105") << 1 << 0.0 << 0.0 << 105 << qRgb(96, 96, 96);
        QTest::newRow("S-Log3 128") << 1 << 0.0 << 0.0 << 128 << qRgb(139, 139, 139);
        QTest::newRow("S-Log3 200") << 1 << 0.0 << 0.0 << 200 << qRgb(255, 255, 255);
    }

    void inputStage()
    {
        QFETCH(int, space);
        QFETCH(double, exposure);
        QFETCH(double, tint);
        QFETCH(int, in);
        QFETCH(QRgb, out);
        Animation fx = withParam(Exposure, exposure);
        fx.params[Tint].value = tint;
        fx.inputSpace = space;
        QImage img = grey(in);
        gradeInput(img, fx, 0);
        QCOMPARE(img.pixel(2, 2), out);
    }

    void neutralStagesTouchNothing()
    {
        // Alpha bytes of an RGB32 picture other than 255 would be rewritten by any pass.
        QImage img = noise(40, 30);
        // Written through the raw scan line, because setPixel() on an RGB32 picture would store an
        // opaque alpha byte.
        reinterpret_cast<QRgb *>(img.scanLine(3))[3] = 0x12345678u;
        const QImage before = img.copy();
        gradeInput(img, Animation{}, 0);
        gradeFinish(img, Animation{}, 0);
        QCOMPARE(img, before);
        // QImage's comparison ignores the top byte of RGB32 pixels, so the planted word has to be
        // read back by itself.
        QCOMPARE(effecttest::word(img, 3, 3), 0x12345678u);
        QImage tinted = img.copy();
        // The counterpart: with a tint of only 1 the pass does run and rewrites the byte to 255,
        // which shows that the planted value really detects a pass.
        gradeInput(tinted, withParam(Tint, 1), 0);
        QCOMPARE(effecttest::word(tinted, 3, 3) >> 24, 255u);
    }

    // The curve is pinned at both ends: negative light gives 0, and four times white already
    // reaches 1, with anything beyond held there. White itself stays at 0.728, leaving room for
    // highlights.
    void displayTransform_data()
    {
        QTest::addColumn<double>("linear");
        QTest::addColumn<double>("display");
        QTest::newRow("0") << 0.0 << 0.0;
        QTest::newRow("negative") << -1.0 << 0.0;
        QTest::newRow("18 %") << 0.18 << 0.375;
        QTest::newRow("white") << 1.0 << 0.728;
        QTest::newRow("4x white") << 4.0 << 1.0;
        QTest::newRow("beyond") << 9.0 << 1.0;
    }

    void displayTransform()
    {
        QFETCH(double, linear);
        QFETCH(double, display);
        QVERIFY2(std::fabs(linearToDisplay(linear) - display) < 0.002,
                 qPrintable(QString::number(linearToDisplay(linear))));
    }

    void curves_data()
    {
        QTest::addColumn<QList<QPointF>>("points");
        QTest::addColumn<int>("at64");
        QTest::addColumn<int>("at128");
        QTest::addColumn<int>("at192");
        // Fewer than two points do not make a curve, so the table is the identity, even for a
        // single point well off the diagonal.
        QTest::newRow("no points") << QList<QPointF>{} << 64 << 128 << 192;
        QTest::newRow("one point") << QList<QPointF>{{0.5, 0.9}} << 64 << 128 << 192;
        QTest::newRow("identity ends") << QList<QPointF>{{0, 0}, {1, 1}} << 64 << 128 << 192;
        QTest::newRow("inverted") << QList<QPointF>{{0, 1}, {1, 0}} << 191 << 127 << 63;
        // Level 64 is 0.251, left of the first point, and takes its 0.2 * 255 = 51. Level 192 is
        // 0.753, right of the last, and takes 0.8 * 255 = 204. Level 128 is 0.502 and lies on the
        // straight line between them: 0.604 * 255 = 154.
        QTest::newRow("flat outside the points") << QList<QPointF>{{0.3, 0.2}, {0.6, 0.8}} << 51 << 154 << 204;
        // Points may come in any order; this list must give the same table as its sorted form.
        QTest::newRow("unsorted") << QList<QPointF>{{1, 1}, {0, 0}, {0.5, 0.5}} << 64 << 128 << 192;
    }

    void curves()
    {
        QFETCH(QList<QPointF>, points);
        QFETCH(int, at64);
        QFETCH(int, at128);
        QFETCH(int, at192);
        const auto table = curveTable(points);
        QCOMPARE(int(table[64]), at64);
        QCOMPARE(int(table[128]), at128);
        QCOMPARE(int(table[192]), at192);
    }

    // Random rising curves must yield rising tables. An ordinary cubic spline can swing past its
    // points where a steep part meets a flat one, and the table would then fall in places.
    void monotonePointsNeverOvershoot()
    {
        QRandomGenerator random(3);
        for (int round = 0; round < 200; ++round) {
            QList<QPointF> points;
            double y = 0;
            // Between 2 and 7 points, so the division by n - 1 below is never by zero.
            const int n = 2 + int(random.bounded(6));
            for (int i = 0; i < n; ++i) {
                // Heights only grow and stop at 1, so several points in a row may share the top
                // and form a plateau.
                y = std::min(1.0, y + random.generateDouble() * (i == 0 ? 0.3 : 0.5));
                points.append({i / double(n - 1), y});
            }
            const auto table = curveTable(points);
            for (int i = 1; i < 256; ++i)
                QVERIFY(table[size_t(i)] >= table[size_t(i - 1)]);
        }
    }

    void finishingStage_data()
    {
        QTest::addColumn<bool>("matte");
        QTest::addColumn<double>("skin");
        QTest::addColumn<QRgb>("in");
        QTest::addColumn<QRgb>("out");
        // The qualifier at its defaults chooses greens (120 degrees, 40 wide).
        QTest::newRow("matte: green chosen") << true << 0.0 << qRgb(40, 200, 40) << qRgb(255, 255, 255);
        QTest::newRow("matte: red not chosen") << true << 0.0 << qRgb(200, 40, 40) << qRgb(0, 0, 0);
        QTest::newRow("matte: grey not chosen") << true << 0.0 << qRgb(90, 90, 90) << qRgb(0, 0, 0);
        // With the matte on, the pixel is replaced by its key value. Full skin strength would
        // otherwise act on this red, so black shows that the skin line is left out.
        QTest::newRow("matte ignores the skin line") << true << 100.0 << qRgb(200, 40, 40) << qRgb(0, 0, 0);
        // Grey has no hue to turn. The two rows after it hold colours that are too dark or too far
        // from the skin hue to be pulled.
        QTest::newRow("skin line leaves grey") << false << 100.0 << qRgb(120, 120, 120) << qRgb(120, 120, 120);
        QTest::newRow("skin line leaves dark") << false << 100.0 << qRgb(25, 15, 10) << qRgb(25, 15, 10);
        QTest::newRow("skin line leaves blue") << false << 100.0 << qRgb(40, 60, 200) << qRgb(40, 60, 200);
    }

    void finishingStage()
    {
        QFETCH(bool, matte);
        QFETCH(double, skin);
        QFETCH(QRgb, in);
        QFETCH(QRgb, out);
        Animation fx = withParam(SkinTone, skin);
        // The matte is a view of the qualifier, so the rows that want it switch on both.
        fx.secondary = matte;
        fx.secondaryMatte = matte;
        QImage img(4, 4, QImage::Format_RGB32);
        img.fill(in);
        gradeFinish(img, fx, 0);
        QCOMPARE(img.pixel(1, 1), out);
    }

    // The curves, the qualifier and the skin line in each vector form against
    // the former pass, one pixel at a time, on a width that leaves a tail.
    void finishEveryFormEqualsOnePixelAtATime_data()
    {
        QTest::addColumn<bool>("qualifier");
        QTest::addColumn<bool>("matte");
        QTest::addColumn<double>("skin");
        QTest::addColumn<bool>("curves");
        QTest::addColumn<QList<double>>("settings"); // hue, range, softness, sat min, shift, saturation, lightness
        QTest::addColumn<effecttest::VectorForm>("form");
        struct Row
        {
            const char *name;
            bool qualifier, matte;
            double skin;
            bool curves;
            // Either empty, which leaves the qualifier at its defaults, or seven values in the
            // order of the ids array in the test.
            QList<double> settings;
        };
        // The rows take the stages alone and together. Hue 5 with range 90 and hue 330 with range
        // 120 reach across 0 degrees, and a centre of 400 has to be handled like 40.
        const Row rows[] = {
            {"curves alone", false, false, 0, true, {}},
            {"skin line", false, false, 60, false, {}},
            {"qualifier and skin, curves", true, false, 40, true, {200, 40, 50, 10, 20, 30, 0}},
            {"qualifier round zero, strong", true, false, 0, false, {5, 90, 100, 0, -170, 100, -60}},
            {"qualifier wide shift, skin", true, false, 100, false, {330, 120, 20, 30, 180, -50, 80}},
            {"qualifier centre past a turn", true, false, 30, true, {400, 60, 40, 5, 25, 20, 10}},
            {"matte", true, true, 50, true, {60, 50, 30, 20, 0, 0, 0}},
        };
        for (const Row &row : rows)
            for (const auto form :
                 {effecttest::VectorForm::Widest, effecttest::VectorForm::Avx2, effecttest::VectorForm::Baseline})
                QTest::addRow("%s, %s", row.name, qPrintable(effecttest::formName(form)))
                    << row.qualifier << row.matte << row.skin << row.curves << row.settings << form;
    }

    void finishEveryFormEqualsOnePixelAtATime()
    {
        QFETCH(bool, qualifier);
        QFETCH(bool, matte);
        QFETCH(double, skin);
        QFETCH(bool, curves);
        QFETCH(QList<double>, settings);
        QFETCH(effecttest::VectorForm, form);
        Animation fx = withParam(SkinTone, skin);
        fx.secondary = qualifier;
        fx.secondaryMatte = matte;
        // The order must match the settings column; the values are assigned by position alone.
        const int ids[] = {SecHue, SecRange, SecSoftness, SecSatMin, SecHueShift, SecSaturation, SecLightness};
        for (qsizetype i = 0; i < settings.size(); ++i)
            fx.params[ids[i]].value = settings.at(i);
        // Channels 0 and 2 get a curve and the others stay empty, so tables that do something are
        // mixed with ones that do not.
        if (curves) {
            fx.curves[0] = {{0, 0.05}, {0.5, 0.55}, {1, 0.95}};
            fx.curves[2] = {{0, 0}, {0.4, 0.5}, {1, 1}};
        }
        // Every fourth level of each channel, then noise, on a width that
        // leaves a tail; a few words of an RGB32 picture carry another alpha
        // byte, which the pass writes as opaque.
        QImage source(517, 540, QImage::Format_RGB32);
        QRandomGenerator random(9);
        // 517 * 540 = 279180 pixels: the first 262144 hold the colour grid and the remaining 17036
        // noise. As 517 = 64 * 8 + 5, a row ends with five pixels left over after groups of eight.
        for (int i = 0; i < source.width() * source.height(); ++i) {
            const int c = i % (64 * 64 * 64);
            const auto level = [](int v) { return v == 63 ? 255 : v * 4; };
            const QRgb p = i < 64 * 64 * 64 ? qRgb(level(c % 64), level(c / 64 % 64), level(c / 4096))
                                            : 0xFF000000u | random.generate();
            // Raw words are written because setPixel() would make the alpha byte opaque. The step
            // of 997 shares no factor with the width, so the altered pixels fall in changing
            // columns.
            reinterpret_cast<QRgb *>(source.scanLine(i / source.width()))[i % source.width()] =
                i % 997 == 5 ? p & 0x00FFFFFFu : p;
        }
        QImage expected = source.copy();
        gradereference::finish::gradeFinish(expected, fx, 0);
        // A pass that did nothing on either side would otherwise count as agreement.
        QVERIFY(expected != source);
        // Set only after the reference has run, so the chosen form applies to the code under test
        // alone.
        const effecttest::ScopedVectorForm scope(form);
        QImage got = source.copy();
        gradeFinish(got, fx, 0);
        QCOMPARE(got, expected);
    }

    // Every colour through each vector form: the wide forms' divisions by a
    // constant are corrected products, which must round as the divisions
    // do, and every form first tells apart the pixels the pass leaves alone.
    void qualifierEveryColourEqualsFormerPass_data()
    {
        QTest::addColumn<QList<double>>("settings"); // hue, range, softness, sat min, shift, saturation, lightness
        QTest::addColumn<double>("skin");
        QTest::addColumn<effecttest::VectorForm>("form");
        const std::pair<const char *, std::pair<QList<double>, double>> rows[] = {
            {"soft qualifier, skin", {{200, 40, 50, 10, 20, 30, 10}, 40.0}},
            {"wide qualifier, strong skin", {{17, 130, 73, 3, -35, 80, -20}, 100.0}},
            {"hard qualifier, no least saturation", {{120, 4, 0, 0, 60, -40, 30}, 0.0}},
        };
        for (const auto &[name, row] : rows)
            for (const auto form :
                 {effecttest::VectorForm::Widest, effecttest::VectorForm::Avx2, effecttest::VectorForm::Baseline})
                QTest::addRow("%s, %s", name, qPrintable(effecttest::formName(form)))
                    << row.first << row.second << form;
    }

    void qualifierEveryColourEqualsFormerPass()
    {
        QFETCH(QList<double>, settings);
        QFETCH(double, skin);
        QFETCH(effecttest::VectorForm, form);
        Animation fx = withParam(SkinTone, skin);
        fx.secondary = true;
        const int ids[] = {SecHue, SecRange, SecSoftness, SecSatMin, SecHueShift, SecSaturation, SecLightness};
        for (qsizetype i = 0; i < settings.size(); ++i)
            fx.params[ids[i]].value = settings.at(i);
        // 4096 * 4096 = 2^24 pixels, one for each RGB colour: the row number supplies the upper 12
        // bits and the column the lower 12.
        QImage source(4096, 4096, QImage::Format_RGB32);
        for (int y = 0; y < source.height(); ++y) {
            auto *row = reinterpret_cast<QRgb *>(source.scanLine(y));
            for (int x = 0; x < source.width(); ++x)
                row[x] = 0xFF000000u | uint(y) << 12 | uint(x);
        }
        // The former pass once for the forms of a row, which follow each other.
        static std::pair<QString, QImage> former;
        // The key is built from the skin strength and all settings, the values that decide the
        // reference result. The form is left out, so the three forms of a row share one slow
        // reference run.
        QString key = QString::number(skin);
        for (const double v : settings)
            key += QLatin1Char(' ') + QString::number(v);
        if (former.first != key) {
            // Only the latest reference is kept, which suffices because rows with equal settings
            // are added one after another. Each of these pictures takes 64 MiB.
            former = {key, source.copy()};
            gradereference::finish::gradeFinish(former.second, fx, 0);
        }
        const QImage &expected = former.second;
        // Has to come before the call below, which grades source in place and leaves no untouched
        // copy.
        QVERIFY(expected != source);
        const effecttest::ScopedVectorForm scope(form);
        gradeFinish(source, fx, 0);
        QVERIFY(source == expected);
    }

    void skinLinePullsTowardsTheSkinHue()
    {
        QImage img(2, 2, QImage::Format_RGB32);
        // (200 - 120) / 200 = 0.4, saturated and bright enough for the skin line to act on.
        img.fill(qRgb(200, 120, 120)); // hue 0, saturation 0.4
        gradeFinish(img, withParam(SkinTone, 100), 0);
        const QColor c = QColor::fromRgb(img.pixel(0, 0));
        // The hue has to land between 20 and 24 degrees and not just move that way. A small window
        // is needed since channels of whole bytes cannot hold an exact hue.
        QVERIFY2(c.hue() >= 20 && c.hue() <= 24, qPrintable(QString::number(c.hue())));
    }

    void curvesThroughTables()
    {
        Animation fx;
        // The order shows in the result. Black is inverted to 255 and red is then halved to 127.5,
        // stored as 128. With red first, 0 would stay 0 and be inverted to 255.
        fx.curves[0] = {{0, 1}, {1, 0}};   // master inverts
        fx.curves[1] = {{0, 0}, {1, 0.5}}; // then red is halved
        QImage img(3, 1, QImage::Format_RGB32);
        img.setPixel(0, 0, qRgb(0, 0, 0));
        img.setPixel(1, 0, qRgb(255, 100, 30));
        // A word with alpha byte 0, to check that an active curve pass writes RGB32 pixels as
        // opaque.
        reinterpret_cast<QRgb *>(img.scanLine(0))[2] = 0x00101010u;
        gradeFinish(img, fx, 0);
        QCOMPARE(img.pixel(0, 0), qRgb(128, 255, 255));
        QCOMPARE(img.pixel(1, 0), qRgb(0, 155, 225));
        QCOMPARE(effecttest::word(img, 2, 0) >> 24, 255u);
    }

    void limiter_data()
    {
        QTest::addColumn<QRgb>("in");
        QTest::addColumn<QRgb>("out");
        // Yellow has luma Y = 0.9278 and a composite peak of 1.3886, so an amplitude of 0.4608.
        // The colour is scaled by (1.198 - 0.9278) / 0.4608 = 0.586 about Y: red and green become
        // 247.4, blue 97.9.
        QTest::newRow("yellow") << qRgb(255, 255, 0) << qRgb(247, 247, 98);
        QTest::newRow("blue") << qRgb(0, 0, 255) << qRgb(8, 8, 157);
        QTest::newRow("grey") << qRgb(128, 128, 128) << qRgb(128, 128, 128);
        // Peaks at 1.04, inside the limit, so the pixel must be kept bit for bit.
        QTest::newRow("75 % yellow") << qRgb(191, 191, 0) << qRgb(191, 191, 0);
        QTest::newRow("white") << qRgb(255, 255, 255) << qRgb(255, 255, 255);
    }

    void limiter()
    {
        QFETCH(QRgb, in);
        QFETCH(QRgb, out);
        QImage img(2, 2, QImage::Format_RGB32);
        img.fill(in);
        legalize(img);
        QCOMPARE(img.format(), QImage::Format_RGB32);
        QCOMPARE(img.pixel(0, 0), out);
    }

    void limiterAgreesWithTheCompositeWindow()
    {
        // Every pixel against the window measured by compositeRange and the limiting formula.
        const QImage source = noise(1024, 512);
        QImage img = source.copy();
        legalize(img);
        int changed = 0;
        for (int y = 0; y < source.height(); ++y)
            for (int x = 0; x < source.width(); ++x) {
                const QRgb in = effecttest::word(source, x, y), out = effecttest::word(img, x, y);
                double low, high;
                compositeRange(in, &low, &high);
                QRgb expected = in;
                // Pixels within -0.2 to 1.2 are expected back unchanged. Outside it, the formula
                // aims at -0.198 and 1.198, which leaves 0.002 for rounding to bytes.
                if (low < -0.2 || high > 1.2) {
                    const double Y = luma709(in), a = std::max(high - Y, 1e-9);
                    // The two quotients are the largest factors that keep the lower and the upper
                    // swing inside, and the smaller one satisfies both. The floor of 1e-9 on the
                    // amplitude keeps the division defined.
                    const double k = std::clamp(std::min((Y + 0.198) / a, (1.198 - Y) / a), 0.0, 1.0);
                    // Scales the distance from the grey of equal luma, so brightness stays while
                    // the colour weakens.
                    const auto c = [&](int v) {
                        return std::clamp(int(std::lround((v - 255 * Y) * k + 255 * Y)), 0, 255);
                    };
                    expected = qRgb(c(qRed(in)), c(qGreen(in)), c(qBlue(in)));
                    ++changed;
                }
                QCOMPARE(out, expected);
            }
        // Makes sure the noise held enough illegal colours for the formula to be tested, and not
        // just the pass-through case.
        QVERIFY(changed > 1000);
    }

    // Every colour once, opaque, and translucent noise through the premultiplied
    // path, in each vector form of the test.
    void limiterGivesTheFloatingPathsBytes_data()
    {
        QTest::addColumn<QImage>("picture");
        QTest::addColumn<effecttest::VectorForm>("form");
        QImage every(4096, 4096, QImage::Format_RGB32);
        for (int y = 0; y < 4096; ++y) {
            auto *row = reinterpret_cast<QRgb *>(every.scanLine(y));
            for (int x = 0; x < 4096; ++x)
                row[x] = 0xFF000000u | uint32_t(y * 4096 + x);
        }
        // Colours spread over the cube, each over sixteen pixels, so no neighbour
        // of another colour sends a run to the exact test.
        QImage runs(4096, 1024, QImage::Format_RGB32);
        // 4096 * 1024 / 16 gives 262144 different colours. The multiplier is odd, so the product
        // modulo 2^24 does not map two indices to one colour, and wrapping at 32 bits does no
        // harm. Runs of sixteen divide the width, so none crosses a row end.
        for (int y = 0; y < runs.height(); ++y) {
            auto *row = reinterpret_cast<QRgb *>(runs.scanLine(y));
            for (int x = 0; x < runs.width(); ++x)
                row[x] = 0xFF000000u | (uint32_t((y * runs.width() + x) / 16) * 64189u & 0xFFFFFFu);
        }
        // The odd width of 777 leaves pixels over after groups of 4, 8 or 16.
        const QImage translucent = noise(777, 555, QImage::Format_ARGB32_Premultiplied);
        for (const auto form : {effecttest::VectorForm::Widest, effecttest::VectorForm::Avx2,
                                effecttest::VectorForm::Baseline}) {
            // Kept in a variable so that the pointer given to the three addRow calls stays valid.
            const QByteArray name = effecttest::formName(form).toLatin1();
            QTest::addRow("every colour, %s", name.constData()) << every << form;
            QTest::addRow("colours in runs of sixteen, %s", name.constData()) << runs << form;
            QTest::addRow("translucent noise, %s", name.constData()) << translucent << form;
        }
    }

    void limiterGivesTheFloatingPathsBytes()
    {
        QFETCH(QImage, picture);
        QFETCH(effecttest::VectorForm, form);
        QImage expected = picture.copy();
        gradereference::legalize(expected);
        // The picture must hold something to limit, or equal bytes would prove nothing.
        QVERIFY(expected != picture);
        const effecttest::ScopedVectorForm scope(form);
        QImage got = picture.copy();
        legalize(got);
        QVERIFY(got == expected);
    }

    void limiterJudgesTranslucentPixelsByColour()
    {
        QImage img(3, 1, QImage::Format_ARGB32_Premultiplied);
        auto *row = reinterpret_cast<QRgb *>(img.scanLine(0));
        // As stored, the peak would be about 1.3886 * 128 / 255 = 0.70 and pass. The colour has to
        // be divided by alpha first, limited to (247, 247, 98) like opaque yellow, and
        // premultiplied again.
        row[0] = qPremultiply(qRgba(255, 255, 0, 128)); // stored (128, 128, 0): legal as stored, not as colour
        // With alpha 0 there is no colour to recover by division, so the word must stay 0.
        row[1] = 0u;                                    // transparent
        row[2] = qPremultiply(qRgba(90, 90, 90, 60));
        // Copied before the call, because row points into the picture that legalize() changes.
        const QRgb grey = row[2];
        legalize(img);
        const QRgb *out = reinterpret_cast<const QRgb *>(img.constScanLine(0));
        QCOMPARE(out[0], qPremultiply(qRgba(247, 247, 98, 128)));
        QCOMPARE(out[1], 0u);
        QCOMPARE(out[2], grey);
    }

    // RGB32 keeps its format in the tests above, whereas this 8-bit grey picture comes back as
    // premultiplied ARGB with its level unchanged.
    void limiterConvertsOtherFormats()
    {
        QImage img(4, 4, QImage::Format_Grayscale8);
        img.fill(100);
        legalize(img);
        QCOMPARE(img.format(), QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(img.pixel(1, 1), qRgb(100, 100, 100));
    }

    void gamut_data()
    {
        QTest::addColumn<QRgb>("pixel");
        QTest::addColumn<double>("low");
        QTest::addColumn<double>("high");
        QTest::addColumn<bool>("out");
        QTest::newRow("white") << qRgb(255, 255, 255) << 1.0 << 1.0 << false;
        QTest::newRow("black") << qRgb(0, 0, 0) << 0.0 << 0.0 << false;
        QTest::newRow("grey") << qRgb(77, 77, 77) << 77 / 255.0 << 77 / 255.0 << false;
        // Low and high lie evenly about the luma: (0.4669 + 1.3886) / 2 = 0.9278. Yellow breaks
        // the upper limit of 1.2, and blue, centred on 0.0722, the lower one of -0.2.
        QTest::newRow("yellow") << qRgb(255, 255, 0) << 0.4669 << 1.3886 << true;
        QTest::newRow("blue") << qRgb(0, 0, 255) << -0.3886 << 0.5330 << true;
        QTest::newRow("75 % yellow") << qRgb(191, 191, 0) << 0.350 << 1.040 << false;
    }

    void gamut()
    {
        QFETCH(QRgb, pixel);
        QFETCH(double, low);
        QFETCH(double, high);
        QFETCH(bool, out);
        // Neither 9 is a possible result, so an output that is not written fails the check.
        double lo = 9, hi = 9;
        compositeRange(pixel, &lo, &hi);
        QVERIFY2(std::fabs(lo - low) < 0.001 && std::fabs(hi - high) < 0.001,
                 qPrintable(QStringLiteral("%1 .. %2").arg(lo).arg(hi)));
        QCOMPARE(outOfGamut(pixel), out);
    }

    void lumaIgnoresAlpha()
    {
        // White with alpha 0 must still measure 1, so luma is taken from the stored channels
        // without weighting by alpha.
        QCOMPARE(luma709(qRgba(255, 255, 255, 0)), 1.0);
        QCOMPARE(luma709(qRgba(0, 0, 0, 255)), 0.0);
    }

    void oneAndSixteenBandsAgree()
    {
        // Exposure wakes the input stage; the skin line, the qualifier and a curve wake the
        // finishing stage, so neither is skipped as neutral.
        Animation fx = withParam(Exposure, 0.7);
        fx.params[Shadows].value = 30;
        fx.params[SkinTone].value = 60;
        fx.secondary = true;
        fx.params[SecHueShift].value = 40;
        fx.curves[2] = {{0, 0.1}, {0.5, 0.6}, {1, 0.9}};
        // 211 rows cannot be split evenly into 16 bands, which puts band borders at uneven places.
        const QImage source = noise(150, 211);
        QImage results[2];
        const int counts[2] = {1, 16};
        for (int i = 0; i < 2; ++i) {
            afx::ScopedBandCount bands(counts[i]);
            QImage img = source.copy();
            gradeInput(img, fx, 0);
            gradeFinish(img, fx, 0);
            legalize(img);
            // The fixed seed in noise() gives both turns the same translucent picture.
            QImage premultiplied = noise(150, 211, QImage::Format_ARGB32_Premultiplied);
            legalize(premultiplied);
            results[i] = img;
            // In premultiplied form no channel may exceed alpha, and limiting followed by rounding
            // must keep to that.
            QVERIFY(effecttest::colorWithinAlpha(premultiplied));
        }
        QCOMPARE(results[0], results[1]);
        QVERIFY(results[0] != source);
    }
};

QTEST_GUILESS_MAIN(TestGradeStages)
#include "tst_gradestages.moc"
