#include "editor/audio/soundpreview.h"

#include <QTest>

using namespace editor;

namespace {

// Height of the accent (or grey) bars: the rows of one column in that colour.
int barHeight(const QImage &img, int x, QRgb color)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        n += (img.pixel(x, y) & 0xffffff) == (color & 0xffffff);
    return n;
}

} // namespace

class TstSoundPreview : public QObject
{
    Q_OBJECT

private slots:
    void signal()
    {
        const std::vector<float> &s = soundPreviewSignal();
        QCOMPARE(s.size(), size_t(192000));
        QCOMPARE(&s, &soundPreviewSignal());
        float before = 0, syllable = 0, burst = 0;
        for (int j = 0; j < 96000; ++j) {
            const float v = std::fabs(s[size_t(2 * j)]);
            QCOMPARE(s[size_t(2 * j)], s[size_t(2 * j + 1)]);
            const double t = j / 48000.0;
            if (t < 0.05)
                before = std::max(before, v);
            else if (t > 0.1 && t < 0.27)
                syllable = std::max(syllable, v);
            else if (t > 0.945 && t < 0.975)
                burst = std::max(burst, v);
        }
        QVERIFY(before < 0.006f); // the faint background alone
        QVERIFY(syllable > 0.2f);
        QVERIFY(burst > 0.4f && burst <= 0.45f);
    }

    void identicalWaves()
    {
        const QImage img = soundPreviewPicture(AudioFxSettings(), QSize(200, 80));
        QCOMPARE(img.size(), QSize(200, 80));
        QCOMPARE(img.format(), QImage::Format_ARGB32_Premultiplied);
        // The accent wave covers the grey one exactly: no grey pixel is left.
        const QRgb accent = qRgb(245, 166, 35);
        int accentPixels = 0;
        for (int x = 0; x < img.width(); ++x)
            accentPixels += barHeight(img, x, accent);
        QVERIFY(accentPixels > 200);
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QColor c = img.pixelColor(x, y);
                QVERIFY(!(c.red() > 60 && c.red() < 120 && c.blue() > c.red() - 10));
            }
        QCOMPARE(soundPreviewPicture(AudioFxSettings(), QSize(200, 80)), img);
    }

    void trimmedWave()
    {
        // −24 dB with the switch off still acts: the accent bars shrink to about 0.063.
        AudioFxSettings s;
        s.trim = -24;
        const QImage img = soundPreviewPicture(s, QSize(100, 2000));
        const QImage plain = soundPreviewPicture(AudioFxSettings(), QSize(100, 2000));
        const QRgb accent = qRgb(245, 166, 35);
        int trimmed = 0, full = 0;
        for (int x = 0; x < 100; ++x) {
            trimmed = std::max(trimmed, barHeight(img, x, accent));
            full = std::max(full, barHeight(plain, x, accent));
        }
        const double ratio = double(trimmed) / full;
        QVERIFY2(std::fabs(ratio - 0.063) < 0.01, qPrintable(QString::number(ratio)));
    }

    void widths()
    {
        // One column draws one bar over every frame; 96,000 columns one frame each.
        QCOMPARE(soundPreviewPicture(AudioFxSettings(), QSize(1, 50)).width(), 1);
        const QImage wide = soundPreviewPicture(AudioFxSettings(), QSize(96000, 4));
        QCOMPARE(wide.width(), 96000);
    }
};

QTEST_GUILESS_MAIN(TstSoundPreview)
#include "tst_soundpreview.moc"
