/*
 * Checks the scopes' figures and pixels: the broadcast gamut verdict, the throttled feed that
 * holds the latest picture and audio values, and the waveform, vectorscope, histogram and
 * spectrum. Most slots paint a small picture or synthesize a tone with the helpers below, call one
 * function and compare the result with a value worked out by hand. Two slots compare whole results
 * instead: one with the reference functions under several vector forms, the other between one band
 * and sixteen. The slots are independent of each other, apart from the application's uiLanguage
 * property, which one of them sets and puts back.
 */
#include "editor/effects/afx.h"
#include "editor/effects/scopes.h"

#include "effectfixtures.h"
#include "gradereference.h"

#include <QRandomGenerator>
#include <QtTest>

#include <cmath>

using namespace editor;

namespace {

// The default 20 x 10 size gives 200 pixels, a total histogramCounts relies on; the ARGB32 default
// lets a caller pass transparent colours.
QImage flat(QRgb color, int w = 20, int h = 10, QImage::Format format = QImage::Format_ARGB32)
{
    QImage img(w, h, format);
    img.fill(color);
    return img;
}

// A picture of which `outside` pixels of `total` are pure yellow, the rest grey.
QImage withYellow(int total, int outside)
{
    QImage img(total, 1, QImage::Format_RGB32);
    img.fill(qRgb(120, 120, 120));
    for (int i = 0; i < outside; ++i)
        img.setPixel(i, 0, qRgb(255, 255, 0));
    return img;
}

// Builds interleaved stereo: frame i puts left at 2i and right at 2i + 1, so the vector holds
// twice as many samples as frames. Both channels carry the same sine and differ just in gain; a
// negative gain mirrors one channel, which the correlation rows use.
std::vector<float> tone(double hz, int frames, double left, double right, int rate = 48000)
{
    std::vector<float> s(size_t(frames) * 2);
    for (int i = 0; i < frames; ++i) {
        const double v = std::sin(2 * M_PI * hz * i / rate);
        s[size_t(2 * i)] = float(v * left);
        s[size_t(2 * i + 1)] = float(v * right);
    }
    return s;
}

} // namespace

// Qt Test runs the private slots as tests, except that a slot ending in _data fills the table for
// its namesake, which then runs once per row.
class TestScopes : public QObject
{
    Q_OBJECT

private slots:
    void verdict_data()
    {
        QTest::addColumn<QImage>("picture");
        QTest::addColumn<bool>("safe");
        QTest::addColumn<QString>("share");
        QTest::newRow("transparent") << flat(qRgba(255, 255, 0, 0)) << true << QString();
        QTest::newRow("grey") << flat(qRgb(128, 128, 128)) << true << QString();
        QTest::newRow("75 % yellow") << flat(qRgb(191, 191, 0)) << true << QString();
        QTest::newRow("0.04 %") << withYellow(10000, 4) << true << QString();
        // The limit lies here: 4 pixels in 10000 still pass, 5 do not. A small share keeps two
        // decimals, while 2469 of 20000, 12.345 %, is shown with one.
        QTest::newRow("0.05 %") << withYellow(10000, 5) << false << QStringLiteral("0.05%");
        QTest::newRow("12.345 %") << withYellow(20000, 2469) << false << QStringLiteral("12.3%");
        QTest::newRow("blue") << flat(qRgb(0, 0, 255)) << false << QStringLiteral("100.0%");
    }

    void verdict()
    {
        QFETCH(QImage, picture);
        QFETCH(bool, safe);
        QFETCH(QString, share);
        const GamutVerdict v = broadcastVerdict(picture);
        QCOMPARE(v.safe, safe);
        if (safe) {
            QCOMPARE(v.text,
                     QStringLiteral("Broadcast safe: the picture stays inside the composite gamut (-20%..120%)."));
            QCOMPARE(v.color.name(), QStringLiteral("#5ad278"));
        } else {
            QCOMPARE(v.text,
                     QStringLiteral("Not broadcast safe: %1 of the picture is outside the composite gamut "
                                    "(-20%..120%). The monitor's guides menu can mark it.")
                         .arg(share));
            QCOMPARE(v.color.name(), QStringLiteral("#f5a623"));
        }
    }

    // The figures take the interface language's decimal sign.
    void figuresInTheLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("loudness");
        QTest::addColumn<QString>("share");
        QTest::newRow("en") << "en" << "-23.0 LUFS" << "12.3%";
        QTest::newRow("ru") << "ru" << "-23,0 LUFS" << "12,3%";
        QTest::newRow("hy") << "hy" << "-23,0 LUFS" << "12,3%";
    }

    void figuresInTheLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, loudness);
        QFETCH(QString, share);
        // The language is a property of the application object, which outlives this row, so the
        // old value is kept to be put back.
        const QVariant before = qApp->property("uiLanguage");
        qApp->setProperty("uiLanguage", language);
        QCOMPARE(loudnessText(-23.04, QStringLiteral("LUFS")), loudness);
        const GamutVerdict v = broadcastVerdict(withYellow(20000, 2469));
        // The verdict's text was built while the language was set, so the property can go back
        // before the check. If it was unset before, the invalid QVariant removes it again.
        qApp->setProperty("uiLanguage", before);
        QVERIFY2(v.text.contains(share), qPrintable(v.text));
    }

    void feedScalesAndThrottles()
    {
        ScopeFeed feed;
        QImage big(1920, 1080, QImage::Format_RGB32);
        big.fill(qRgb(255, 255, 0));
        QVERIFY(feed.takeFrame(big));
        // The feed shrinks the picture to 360 columns and keeps its shape: 1080 * 360 / 1920 =
        // 202.5, rounded up to 203 rows.
        QCOMPARE(feed.picture().size(), QSize(360, 203));
        QVERIFY(!feed.verdict().safe);
        // This frame comes within the interval after the accepted one, so it is refused and the
        // yellow frame's verdict stands, although the new picture is inside the gamut.
        QVERIFY(!feed.takeFrame(flat(qRgb(10, 10, 10))));
        QVERIFY(!feed.verdict().safe);
        QTest::qWait(kScopeIntervalMs + 10);
        QVERIFY(feed.takeFrame(flat(qRgb(10, 10, 10))));
        QVERIFY(feed.verdict().safe);
        QVERIFY(!feed.takeFrame(QImage()));
    }

    void overlay()
    {
        QImage frame(4, 2, QImage::Format_ARGB32);
        frame.fill(qRgb(128, 128, 128));
        frame.setPixel(0, 0, qRgb(255, 255, 0));
        frame.setPixel(1, 0, qRgba(255, 255, 0, 0));
        const QImage o = gamutOverlay(frame, QSize(4, 2));
        QCOMPARE(o.format(), QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(o.pixel(0, 0), 0xFFFFFFFFu);
        QCOMPARE(o.pixel(1, 0), 0u);
        QCOMPARE(o.pixel(2, 1), 0u);
        // At twice the size the marks scale along: overlay pixel (1, 1) falls on source pixel (1 *
        // 4 / 8, 1 * 2 / 4) = (0, 0), the yellow one.
        QCOMPARE(gamutOverlay(frame, QSize(8, 4)).pixel(1, 1), 0xFFFFFFFFu);
    }

    void waveformTraces()
    {
        // White in the left half, black in the right: two single rows lit in their columns.
        QImage img(100, 50, QImage::Format_RGB32);
        img.fill(Qt::black);
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 50; ++x)
                img.setPixel(x, y, qRgb(255, 255, 255));
        const QImage w = waveformImage(img, QSize(60, 40), false);
        QCOMPARE(w.size(), QSize(60, 40));
        // 100 source columns into 60: column 10 gets 2 columns x 50 rows.
        const int b = int(std::floor(std::log(1.0 + 100) * 195 / std::log(1.0 + 33) + 60));
        // Source columns 17 and 18 land in column 10 (17 * 60 / 100 = 10.2), which makes the 100
        // hits. log(101) * 195 / log(34) + 60 is about 315, so b is clamped to 255 and the pixel
        // is 150, 255, 170 with full alpha. White belongs in row 0, black in the last row.
        QCOMPARE(w.pixel(10, 0),
                 qRgba(150 * std::min(b, 255) / 255, std::min(b, 255), 170 * std::min(b, 255) / 255, std::min(b, 255)));
        QCOMPARE(qAlpha(w.pixel(10, 39)), 0);
        QVERIFY(qAlpha(w.pixel(50, 39)) > 0);
        QCOMPARE(qAlpha(w.pixel(50, 0)), 0);
        // Parade mode splits the 90 columns into parts of 30 for red, green and blue, so columns
        // 5, 35 and 65 each look into a different part.
        const QImage p = waveformImage(flat(qRgb(255, 0, 0), 30, 30), QSize(90, 51), true);
        QVERIFY(qAlpha(p.pixel(5, 0)) > 0);   // red part: full
        QVERIFY(qAlpha(p.pixel(35, 50)) > 0); // green part: empty
        QVERIFY(qAlpha(p.pixel(65, 50)) > 0); // blue part: empty
        QCOMPARE(qAlpha(p.pixel(35, 0)), 0);
        QCOMPARE(waveformImage(QImage(), QSize(10, 10), false).pixel(3, 3), 0u);
        const QImage clear = waveformImage(flat(qRgba(255, 255, 255, 0)), QSize(30, 30), false);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 30; ++x)
                QCOMPARE(clear.pixel(x, y), 0u);
    }

    void vectorscopeTraces()
    {
        const int t = 100;
        const QImage grey = vectorscopeImage(flat(qRgb(90, 90, 90)), t);
        QVERIFY(qAlpha(grey.pixel(50, 50)) > 0);
        // Red: x = (0 - 0.2126) / 1.8556 * 90 + 50, y = 50 - (1 - 0.2126) / 1.5748 * 90.
        const QImage red = vectorscopeImage(flat(qRgb(255, 0, 0)), t);
        // The formula gives x = 39.69, which falls in column 39, and y = 50 - 0.5 * 90 = 5.
        QVERIFY(qAlpha(red.pixel(39, 5)) > 0);
        QCOMPARE(qAlpha(red.pixel(50, 50)), 0);
    }

    void histogramCounts()
    {
        const Histogram black = histogram(flat(qRgb(0, 0, 0)));
        // All 200 pixels sit in bin 0, yet the peak is 1: a full black bin does not raise it.
        QCOMPARE(black.peak, 1);
        QCOMPARE(black.counts[3][0], 200);
        QImage img = flat(qRgb(10, 200, 30), 10, 10);
        // The one transparent pixel of the 100 is left out of the counts, so 99 remain.
        img.setPixel(0, 0, qRgba(255, 255, 255, 0));
        const Histogram h = histogram(img);
        QCOMPARE(h.counts[0][10], 99);
        QCOMPARE(h.counts[1][200], 99);
        QCOMPARE(h.counts[2][30], 99);
        // Channel 3 is luma, rounded down to a bin: 2.126 + 143.04 + 2.166 = 147.332, so bin 147.
        QCOMPARE(h.counts[3][int(std::floor(0.2126 * 10 + 0.7152 * 200 + 0.0722 * 30))], 99);
        QCOMPARE(h.peak, 99);
    }

    void tracesGiveTheFloatingPathsBytes_data()
    {
        QTest::addColumn<QImage>("picture");
        QTest::addColumn<QSize>("wave");
        QTest::addColumn<int>("side");
        // Every colour once (greys, whole lumas and edge cases included), then random pixels and alphas.
        QImage every(4096, 4096, QImage::Format_RGB32);
        for (int y = 0; y < 4096; ++y) {
            auto *row = reinterpret_cast<QRgb *>(every.scanLine(y));
            for (int x = 0; x < 4096; ++x)
                row[x] = 0xFF000000u | uint32_t(y * 4096 + x);
        }
        QRandomGenerator random(11);
        QImage noise(641, 359, QImage::Format_ARGB32);
        for (int y = 0; y < noise.height(); ++y)
            for (int x = 0; x < noise.width(); ++x)
                noise.setPixel(x, y, random.generate());
        // RGB32 words whose alpha bytes were left unset are still opaque pixels.
        QImage unsetAlpha(333, 177, QImage::Format_RGB32);
        // Odd columns get an alpha byte of zero, even ones a random byte. Code that took these
        // bytes for real alpha would lose pixels and differ from the reference.
        for (int y = 0; y < unsetAlpha.height(); ++y) {
            auto *row = reinterpret_cast<QRgb *>(unsetAlpha.scanLine(y));
            for (int x = 0; x < unsetAlpha.width(); ++x)
                row[x] = random.generate() & (x % 2 ? 0x00FFFFFFu : 0xFFFFFFFFu);
        }
        QTest::newRow("RGB32 words without alpha") << unsetAlpha << QSize(120, 64) << 64;
        QTest::newRow("every colour, 720 x 256, 256") << every << QSize(720, 256) << 256;
        QTest::newRow("every colour, 199 x 101, 101") << every << QSize(199, 101) << 101;
        QTest::newRow("every colour, 300 x 255, 255") << every << QSize(300, 255) << 255;
        QTest::newRow("noise, 400 x 200, 200") << noise << QSize(400, 200) << 200;
        QTest::newRow("noise, 91 x 2, 3") << noise << QSize(91, 2) << 3;
        // As tall as the rows worked out in single precision, and taller.
        QTest::newRow("noise, 93 x 4096, 7") << noise << QSize(93, 4096) << 7;
        QTest::newRow("noise, 37 x 4099, 5") << noise << QSize(37, 4099) << 5;
    }

    void tracesGiveTheFloatingPathsBytes()
    {
        QFETCH(QImage, picture);
        QFETCH(QSize, wave);
        QFETCH(int, side);
        const QImage luma = gradereference::waveformImage(picture, wave, false),
                     parade = gradereference::waveformImage(picture, wave, true);
        for (const auto form : {effecttest::VectorForm::Widest, effecttest::VectorForm::Avx2,
                                effecttest::VectorForm::Baseline}) {
            // Forces one vector form until the end of the iteration. The images must be equal, not
            // just close, so a single rounding difference in one form fails the row.
            const effecttest::ScopedVectorForm scope(form);
            QVERIFY2(waveformImage(picture, wave, false) == luma, qPrintable(effecttest::formName(form)));
            QVERIFY2(waveformImage(picture, wave, true) == parade, qPrintable(effecttest::formName(form)));
        }
        QVERIFY(vectorscopeImage(picture, side) == gradereference::vectorscopeImage(picture, side));
        const Histogram ours = histogram(picture), reference = gradereference::histogram(picture);
        QVERIFY(ours.counts == reference.counts);
        QCOMPARE(ours.peak, reference.peak);
    }

    void bandsGiveTheSameTraces()
    {
        QRandomGenerator random(9);
        QImage img(300, 200, QImage::Format_ARGB32);
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 300; ++x)
                img.setPixel(x, y, random.generate());
        QImage w[2], v[2];
        Histogram h[2];
        for (int i = 0; i < 2; ++i) {
            // The same work runs undivided and then in 16 bands; how the picture is shared out
            // must not show in the result.
            afx::ScopedBandCount bands(i == 0 ? 1 : 16);
            w[i] = waveformImage(img, QSize(200, 120), true);
            v[i] = vectorscopeImage(img, 150);
            h[i] = histogram(img);
        }
        QCOMPARE(w[0], w[1]);
        QCOMPARE(v[0], v[1]);
        QVERIFY(h[0].counts == h[1].counts);
    }

    void fftOfATone()
    {
        std::vector<std::complex<double>> x(64);
        // Five whole periods in 64 samples put the energy in bins 5 and 64 - 5 = 59, each 64 / 2 =
        // 32, since the transform is not divided by its length.
        for (int i = 0; i < 64; ++i)
            x[size_t(i)] = std::cos(2 * M_PI * 5 * i / 64.0);
        fftInPlace(x);
        QVERIFY(std::fabs(std::abs(x[5]) - 32) < 1e-9);
        QVERIFY(std::fabs(std::abs(x[59]) - 32) < 1e-9);
        QVERIFY(std::abs(x[6]) < 1e-9);
    }

    void correlation_data()
    {
        QTest::addColumn<double>("left");
        QTest::addColumn<double>("right");
        QTest::addColumn<double>("correlation");
        QTest::newRow("mono") << 0.5 << 0.5 << 1.0;
        QTest::newRow("opposite") << 0.5 << -0.5 << -1.0;
        // A silent channel has no energy to divide by; the correlation is then defined as 0, as it
        // is for full silence.
        QTest::newRow("left only") << 0.5 << 0.0 << 0.0;
        QTest::newRow("silent") << 0.0 << 0.0 << 0.0;
    }

    void correlation()
    {
        QFETCH(double, left);
        QFETCH(double, right);
        QFETCH(double, correlation);
        ScopeFeed feed;
        feed.setAudio(tone(440, 4096, left, right), 48000);
        QVERIFY(std::fabs(feed.correlation() - correlation) < 1e-6);
        QCOMPARE(stereoCorrelation({0.5f}), 0.0);
    }

    void spectrum()
    {
        QVERIFY(spectrumLevels(tone(1000, 4095, 1, 1), 48000, 100).empty());
        const std::vector<double> levels = spectrumLevels(tone(1000, 4096, 1, 1), 48000, 100);
        QCOMPARE(levels.size(), size_t(101));
        // 1 kHz lies at 100 * log10(50) / 3 = 56.6 on the log axis from 20 Hz: the point whose bins hold it is near 0
        // dB.
        const double nearest = std::min({levels[55], levels[56], levels[57]});
        QVERIFY2(nearest < 0.05, qPrintable(QString::number(nearest)));
        QVERIFY(levels[10] > 0.5);
    }

    void loudnessTexts()
    {
        // -100 stands for "no value yet": it gives a dash here, an invalid colour further down,
        // and is what a new feed starts with.
        QCOMPARE(loudnessText(-100, QStringLiteral("LUFS")), QStringLiteral("\u2014"));
        QCOMPARE(loudnessText(-23.04, QStringLiteral("LUFS")), QStringLiteral("-23.0 LUFS"));
        // As a double, -0.95 lies slightly nearer to zero than written, so one decimal gives -0.9
        // and not -1.0.
        QCOMPARE(loudnessText(-0.95, QStringLiteral("dBTP")), QStringLiteral("-0.9 dBTP"));
        // Both ends of the green range, -24 and -22, belong to it; -24.1 is already amber.
        QCOMPARE(integratedColor(-22.0), QColor(90, 210, 120));
        QCOMPARE(integratedColor(-24.0), QColor(90, 210, 120));
        QCOMPARE(integratedColor(-24.1), QColor(245, 166, 35));
        QVERIFY(!integratedColor(-100).isValid());
        QCOMPARE(truePeakColor(-1.0), QColor(90, 210, 120));
        QCOMPARE(truePeakColor(-0.9), QColor(240, 80, 70));
        ScopeFeed feed;
        QCOMPARE(feed.loudness()[2], -100.0);
        feed.setLoudness(-20, -21, -22, -3);
        QCOMPARE(feed.loudness()[3], -3.0);
        QCOMPARE(scopeModeNames().size(), 7);
    }
};

// Creates a QCoreApplication, which qApp and qWait need, without asking for a display. The moc
// include follows because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestScopes)
#include "tst_scopes.moc"
