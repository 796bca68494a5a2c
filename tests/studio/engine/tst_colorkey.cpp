/*
 * Pins down the colour key from its text form to the keyed pixels, then the cut-out used for
 * pictures that were not keyed. Keys are mostly written as text, parsed and applied to small
 * synthetic pictures whose results are known to the exact level, so a change in rounding or in the
 * order of the arithmetic fails here. Keying works in place and turns the picture into
 * premultiplied ARGB, which is why the expected colours are already multiplied by their alpha.
 */
#include "studio/engine/colorkey.h"
#include "studio/engine/compositor.h"

#include <QTest>

class TestColorKey : public QObject
{
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void roundTrip();
    void defaultKeyPixels_data();
    void defaultKeyPixels();
    void softEdgeAlpha_data();
    void softEdgeAlpha();
    void crop();
    void tone();
    void bandsCoverEveryRow_data();
    void bandsCoverEveryRow();
    void nullPictureIsLeftAlone();
    void opaqueKeyedAsConverted_data();
    void opaqueKeyedAsConverted();
    void cutOutOpaque();
    void cutOutLeavesKeyedPicture();
};

void TestColorKey::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QColor>("color");
    QTest::addColumn<QList<int>>("numbers"); // tol soft spill cl ct cr cb bright contrast

    // Fields that are left out take their defaults: tolerance 40, softness 40, spill 100 and zero
    // for the rest.
    QTest::newRow("colour only") << "key:#00ff00" << true << QColor(0, 255, 0)
                                 << QList<int>{40, 40, 100, 0, 0, 0, 0, 0, 0};
    // Damaged fields are repaired one by one and do not reject the key. An unreadable colour or
    // number takes its default; others are clamped: tolerance 0 to 1, softness 200 to 100, crop 60
    // to 45, brightness -70 to -50.
    QTest::newRow("damaged fields") << "key:nocolour:0:200:-5:60:-1:word:10:-70:80" << true << QColor(0, 177, 64)
                                    << QList<int>{1, 100, 0, 45, 0, 0, 10, -50, 50};
    // The prefix is case sensitive. Without it nothing is read, so the valid colour and numbers
    // after it are dropped as well.
    QTest::newRow("capital K") << "Key:#00ff00:10:10:10:0:0:0:0:0:0" << false << QColor(0, 177, 64)
                               << QList<int>{40, 40, 100, 0, 0, 0, 0, 0, 0};
    QTest::newRow("empty") << "" << false << QColor(0, 177, 64) << QList<int>{40, 40, 100, 0, 0, 0, 0, 0, 0};
    QTest::newRow("tolerance 2 stays") << "key:#0000ff:2:0:50:1:2:3:4:5:6" << true << QColor(0, 0, 255)
                                       << QList<int>{2, 0, 50, 1, 2, 3, 4, 5, 6};
    // Fields after the contrast are ignored.
    QTest::newRow("extra fields") << "key:#ff0000:120:40:100:0:0:0:0:0:0:99:x" << true << QColor(255, 0, 0)
                                  << QList<int>{100, 40, 100, 0, 0, 0, 0, 0, 0};
}

void TestColorKey::parse()
{
    QFETCH(QString, text);
    QFETCH(bool, enabled);
    QFETCH(QColor, color);
    QFETCH(QList<int>, numbers);
    const ColorKey k = ColorKey::fromString(text);
    QCOMPARE(k.enabled, enabled);
    QCOMPARE(k.color, color);
    const QList<int> got{k.tolerance, k.softness, k.spill, k.cropLeft, k.cropTop, k.cropRight, k.cropBottom,
                         k.brightness, k.contrast};
    QCOMPARE(got, numbers);
}

void TestColorKey::roundTrip()
{
    ColorKey k;
    k.enabled = true;
    QCOMPARE(ColorKey::toString(k), QStringLiteral("key:#00b140:40:40:100:0:0:0:0:0:0"));
    const ColorKey parsed = ColorKey::fromString(QStringLiteral("key:#123456:7:8:9:10:11:12:13:-14:15"));
    QCOMPARE(ColorKey::fromString(ColorKey::toString(parsed)), parsed);
    // A default key, which is disabled, is written as empty text, and empty text reads back as
    // that same key.
    QCOMPARE(ColorKey::toString(ColorKey()), QString());
}

void TestColorKey::defaultKeyPixels_data()
{
    QTest::addColumn<QColor>("in");
    QTest::addColumn<QRgb>("out"); // premultiplied
    QTest::newRow("key colour") << QColor(0, 177, 64) << QRgb(0);
    // The pixel stays fully opaque, yet its green falls from 220 to 200, the level of its red:
    // spill is removed from kept pixels too.
    QTest::newRow("opaque spill") << QColor(200, 220, 100) << qRgba(200, 200, 100, 255);
    // With alpha 55, red 90 * 55 / 255 = 19.4 is stored as 19 and blue 80 * 55 / 255 = 17.3 as 17.
    // Green would be 43 by alpha alone; removing the spill brings it to 18.
    QTest::newRow("soft edge") << QColor(90, 200, 80) << qRgba(19, 18, 17, 55);
    QTest::newRow("grey") << QColor(128, 128, 128) << qRgba(128, 128, 128, 255);
}

void TestColorKey::defaultKeyPixels()
{
    QFETCH(QColor, in);
    QFETCH(QRgb, out);
    QImage picture(3, 2, QImage::Format_RGB32);
    picture.fill(in);
    ColorKey key;
    key.enabled = true;
    Compositor::applyKey(picture, key);
    QCOMPARE(picture.format(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            QCOMPARE(picture.pixel(x, y), out);
}

void TestColorKey::softEdgeAlpha_data()
{
    // Pixels whose edge alpha lands next to a rounding boundary, where the
    // order of the multiplication and the division decides the last level.
    QTest::addColumn<QString>("key");
    QTest::addColumn<QColor>("in");
    QTest::addColumn<int>("alpha");
    // The first two rows land on either side of 127.5, half of 255. Spill is 0, and the crop and
    // tone fields are left out, so only the edge is at work.
    QTest::newRow("tolerance 1, distance 25") << "key:#00b140:1:40:0" << QColor(0, 166, 57) << 128;
    QTest::newRow("tolerance 2, distance 36") << "key:#00b140:2:40:0" << QColor(0, 164, 55) << 127;
    QTest::newRow("tolerance 4, softness 50") << "key:#00b140:4:50:0" << QColor(0, 164, 55) << 60;
}

void TestColorKey::softEdgeAlpha()
{
    QFETCH(QString, key);
    QFETCH(QColor, in);
    QFETCH(int, alpha);
    QImage picture(1, 1, QImage::Format_RGB32);
    picture.fill(in);
    applyColorKey(picture, ColorKey::fromString(key));
    QCOMPARE(qAlpha(picture.pixel(0, 0)), alpha);
}

void TestColorKey::crop()
{
    QImage picture(10, 100, QImage::Format_RGB32);
    picture.fill(QColor(128, 128, 128));
    const ColorKey key = ColorKey::fromString(QStringLiteral("key:#00b140:40:40:100:20:45:10:0:0:0"));
    applyColorKey(picture, key);
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 10; ++x) {
            // The crop is in percent of each side: 20 % of 10 columns drops x = 0 and 1, 10 %
            // drops x = 9, and 45 % of 100 rows drops the rows above 45. The grey is far from the
            // key colour, so only the crop can clear a pixel.
            const bool kept = y >= 45 && x >= 2 && x < 9;
            QCOMPARE(qAlpha(picture.pixel(x, y)), kept ? 255 : 0);
        }
    }
}

void TestColorKey::tone()
{
    QImage picture(2, 1, QImage::Format_RGB32);
    picture.setPixel(0, 0, qRgb(128, 128, 128));
    picture.setPixel(1, 0, qRgb(200, 100, 60));
    applyColorKey(picture, ColorKey::fromString(QStringLiteral("key:#00b140:40:40:0:0:0:0:0:10:0")));
    QCOMPARE(picture.pixel(0, 0), qRgba(154, 154, 154, 255)); // 128 + 25.5, halves away from zero
    QImage contrast(1, 1, QImage::Format_RGB32);
    contrast.setPixel(0, 0, qRgb(200, 100, 140));
    // Blue with tolerance 1 and no softness keeps these pixels opaque, so the result shows the
    // contrast alone, which stretches values around 128.
    applyColorKey(contrast, ColorKey::fromString(QStringLiteral("key:#0000ff:1:0:0:0:0:0:0:0:50")));
    // k = 3: 200 -> 344 clamped, 100 -> 44, 140 -> 164
    QCOMPARE(contrast.pixel(0, 0), qRgba(255, 44, 164, 255));
    QImage soft(1, 1, QImage::Format_RGB32);
    soft.setPixel(0, 0, qRgb(100, 110, 120));
    applyColorKey(soft, ColorKey::fromString(QStringLiteral("key:#0000ff:1:0:0:0:0:0:0:0:-30")));
    // k = 0.5: 100 -> 114, 110 -> 119, 120 -> 124
    QCOMPARE(soft.pixel(0, 0), qRgba(114, 119, 124, 255));
}

void TestColorKey::bandsCoverEveryRow_data()
{
    QTest::addColumn<int>("rows");
    QTest::newRow("1 row") << 1;
    QTest::newRow("64 rows") << 64;
    // One row more than 64 checks that a short remainder is keyed as well.
    QTest::newRow("65 rows") << 65;
    QTest::newRow("1000 rows") << 1000;
}

void TestColorKey::bandsCoverEveryRow()
{
    QFETCH(int, rows);
    QImage picture(7, rows, QImage::Format_RGB32);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < 7; ++x)
            picture.setPixel(x, y, (x + y) % 2 ? qRgb(0, 177, 64) : qRgb(200, 220, 100));
    ColorKey key;
    key.enabled = true;
    applyColorKey(picture, key);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < 7; ++x)
            QCOMPARE(picture.pixel(x, y), (x + y) % 2 ? QRgb(0) : qRgba(200, 200, 100, 255));
}

void TestColorKey::nullPictureIsLeftAlone()
{
    QImage none;
    ColorKey key;
    key.enabled = true;
    applyColorKey(none, key);
    QVERIFY(none.isNull());
    // Without a picture there is nothing to cut out, and the result says so with false.
    QVERIFY(!cutOutUnkeyed(none));
}

void TestColorKey::opaqueKeyedAsConverted_data()
{
    QTest::addColumn<QString>("keyText");
    QTest::newRow("default") << QStringLiteral("key:#00b140:40:40:100:0:0:0:0:0:0");
    QTest::newRow("cropped and toned") << QStringLiteral("key:#00b140:25:70:60:10:5:20:15:-20:30");
    QTest::newRow("blue, no spill removal") << QStringLiteral("key:#0030ff:60:0:0:0:0:0:0:10:0");
}

void TestColorKey::opaqueKeyedAsConverted()
{
    // An opaque picture keyed where it lies gives the picture converted first
    // and then keyed, and the picture it came from stays as it was.
    QFETCH(QString, keyText);
    // The pattern runs through many different colours, so kept, soft and removed pixels can all
    // occur, and the odd sizes leave no even split of the rows.
    QImage opaque(301, 203, QImage::Format_RGB32);
    for (int y = 0; y < opaque.height(); ++y)
        for (int x = 0; x < opaque.width(); ++x)
            opaque.setPixel(x, y, qRgb((x * 7 + y) % 256, (x * 3 + y * 5) % 256, (x ^ y) % 256));
    opaque.setDotsPerMeterX(5000);
    opaque.setText(QStringLiteral("source"), QStringLiteral("camera"));
    // copy() takes its own pixels; a plain assignment would share them with the picture under test
    // and could hide a write into it.
    const QImage before = opaque.copy();
    const ColorKey key = ColorKey::fromString(keyText);
    QImage converted = opaque.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    applyColorKey(converted, key);
    // At this point both images share one buffer, so keying must give the result its own memory or
    // the original would change with it.
    QImage keyed = opaque;
    applyColorKey(keyed, key);
    QCOMPARE(keyed.format(), QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(keyed, converted);
    // Resolution and text are checked apart, since comparing two images does not cover them. They
    // must survive the change of format.
    QCOMPARE(keyed.dotsPerMeterX(), 5000);
    QCOMPARE(keyed.text(QStringLiteral("source")), QStringLiteral("camera"));
    QCOMPARE(opaque, before);
}

void TestColorKey::cutOutOpaque()
{
    QImage person(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    person.fill(qRgba(100, 150, 200, 255));
    QVERIFY(cutOutUnkeyed(person));
    // The cut-out keeps the full height and a strip 0.55 times as wide: 1080 * 0.55 = 594.
    QCOMPARE(person.size(), QSize(594, 1080));
    QCOMPARE(person.pixel(0, 500), QRgb(0));
    QCOMPARE(person.pixel(593, 500), QRgb(0));
    // Each side fades over a sixth of the width, 594 / 6 = 99 columns, as 255 * x / 99: column 0
    // is clear, column 98 has 252 and column 99 is opaque. The right side mirrors this.
    QCOMPARE(qAlpha(person.pixel(98, 10)), 255 * 98 / 99);
    QCOMPARE(qAlpha(person.pixel(99, 10)), 255);
    QCOMPARE(qAlpha(person.pixel(594 - 1 - 98, 10)), 255 * 98 / 99);
    // The fade is only at the sides; the middle of the bottom row stays opaque.
    QCOMPARE(person.pixel(297, 1079), qRgba(100, 150, 200, 255));
    QImage opaqueRgb(10, 10, QImage::Format_RGB32);
    QVERIFY(!cutOutUnkeyed(opaqueRgb)); // no alpha channel
}

void TestColorKey::cutOutLeavesKeyedPicture()
{
    QImage person(200, 100, QImage::Format_RGB32);
    person.fill(QColor(0, 177, 64));
    for (int y = 20; y < 80; ++y)
        for (int x = 80; x < 120; ++x)
            person.setPixel(x, y, qRgb(200, 150, 120));
    ColorKey key;
    key.enabled = true;
    // Keying clears the green around the figure. A picture that already has transparent parts must
    // not be cut a second time, so false is expected and no pixel may change.
    applyColorKey(person, key);
    // This shares the pixels with person, but QImage copies on write, so it would keep the old
    // state if the cut-out changed anything.
    const QImage before = person;
    QVERIFY(!cutOutUnkeyed(person));
    QCOMPARE(person, before);
}

// QImage works without a GUI application, so the test can run where there is no display.
QTEST_GUILESS_MAIN(TestColorKey)
#include "tst_colorkey.moc"
