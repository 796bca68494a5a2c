// The picture measures: black and still runs, and the names of aspects,
// formats, SDI links and capture cards.
#include "studio/diagnostics/picturemeasures.h"

#include <QTest>

// Two kinds of test stand side by side. The black and still runs carry one VideoState from picture
// to picture, so there the order of the calls and their times decide the result; the naming
// functions are plain tables of input and expected text. Each _data method fills the rows that the
// slot of the same name then reads one by one.
class TestPictureMeasures : public QObject
{
    Q_OBJECT
private slots:
    void blackAndStill();
    void seeThroughPictures_data();
    void seeThroughPictures();
    void aspect_data();
    void aspect();
    void format_data();
    void format();
    void sdi_data();
    void sdi();
    void captureCard_data();
    void captureCard();
};

// The steps build on each other: a run's start time is kept in the state, and 0 means that no run
// is going. The times therefore start at 1000, so that a started run cannot be taken for none.
void TestPictureMeasures::blackAndStill()
{
    VideoState s;
    QImage black(640, 360, QImage::Format_RGB32);
    black.fill(Qt::black);
    // A null picture must not become the previous one, or the next real picture would be compared
    // with nothing.
    analysePicture(s, QImage(), 10);
    QVERIFY(s.previous.isNull());
    analysePicture(s, black, 1000);
    QCOMPARE(s.mean, 0.0);
    QCOMPARE(s.deviation, 0.0);
    QCOMPARE(s.change, 255.0);
    QCOMPARE(s.blackSinceMs, qint64(1000));
    QCOMPARE(s.stillSinceMs, qint64(0)); // the first picture is never still
    // The same black again: the black run keeps its start at 1000, while the still run starts only
    // here at 2000, as it takes two equal pictures to see stillness.
    analysePicture(s, black, 2000);
    QCOMPARE(s.change, 0.0);
    QCOMPARE(s.blackSinceMs, qint64(1000));
    QCOMPARE(s.stillSinceMs, qint64(2000));

    QImage textured(64, 36, QImage::Format_RGB32); // dark but with texture
    // Blocks of 2 x 2 pixels alternate between 0 and 20, so the mean is only 10 but each pixel
    // lies 10 away from it. That spread is what ends the black run.
    for (int y = 0; y < 36; ++y)
        for (int x = 0; x < 64; ++x)
            textured.setPixel(x, y, (x / 2 + y / 2) % 2 ? qRgb(20, 20, 20) : qRgb(0, 0, 0));
    analysePicture(s, textured, 3000);
    QVERIFY(s.deviation >= 6);
    QCOMPARE(s.blackSinceMs, qint64(0));
    QCOMPARE(s.stillSinceMs, qint64(0));

    QImage grey(32, 18, QImage::Format_RGB32);
    grey.fill(qRgb(100, 100, 100));
    analysePicture(s, grey, 4000);
    QImage step = grey;
    step.fill(qRgb(101, 101, 101)); // one step up in every pixel
    analysePicture(s, step, 5000);
    QVERIFY(s.change > 0.9);
    QCOMPARE(s.stillSinceMs, qint64(0));
    // The three weights add up to 1, so an even grey of 101 has a mean of 101.
    QCOMPARE(s.mean, 0.2126 * 101 + 0.7152 * 101 + 0.0722 * 101);
}

void TestPictureMeasures::seeThroughPictures_data()
{
    QTest::addColumn<QImage>("picture");
    QTest::addColumn<bool>("black");
    // In this format a transparent pixel has the same zero colour bytes as black; only its alpha
    // tells the two apart.
    QImage empty(640, 360, QImage::Format_ARGB32_Premultiplied);
    empty.fill(Qt::transparent);
    // An empty comments widget lets the whole scene through: no black.
    QTest::newRow("empty widget") << empty << false;
    QImage dark = empty;
    dark.fill(QColor(0, 0, 0, 255));
    QTest::newRow("widget drawing black") << dark << true;
    QImage words = empty;
    for (int y = 120; y < 240; ++y)
        for (int x = 0; x < 640; ++x)
            words.setPixelColor(x, y, QColor(230, 230, 230));
    QTest::newRow("light words over nothing") << words << false;
    // Only what is drawn is judged: 320 of 640 columns are opaque black and the rest is left out,
    // so this counts as black.
    QImage barsOnNothing = empty;
    for (int y = 0; y < 360; ++y)
        for (int x = 0; x < 320; ++x)
            barsOnNothing.setPixelColor(x, y, Qt::black);
    QTest::newRow("black half over nothing") << barsOnNothing << true;
}

// The picture is measured twice, four seconds apart, so a black run has to last through an
// unchanged picture and a see-through one must not start it late.
void TestPictureMeasures::seeThroughPictures()
{
    QFETCH(QImage, picture);
    QFETCH(bool, black);
    VideoState s;
    analysePicture(s, picture, 1000);
    analysePicture(s, picture, 5000);
    QCOMPARE(s.blackSinceMs != 0, black);
}

void TestPictureMeasures::aspect_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("name");
    // Names come from the pixel counts alone, not from the shape of the pixels: 720 x 576 divided
    // by 144 is 5:4. DCI 4K is the exception, as 4096 x 2160 would reduce to 256:135.
    QTest::newRow("1080p") << QSize(1920, 1080) << "16:9";
    QTest::newRow("DCI 4K") << QSize(4096, 2160) << "17:9 (DCI)";
    QTest::newRow("PAL") << QSize(720, 576) << "5:4";
    QTest::newRow("NTSC") << QSize(720, 480) << "3:2";
    QTest::newRow("ultra wide") << QSize(2560, 1080) << "64:27";
    QTest::newRow("upright") << QSize(1080, 1920) << "9:16";
    QTest::newRow("none") << QSize() << "—";
}

void TestPictureMeasures::aspect()
{
    QFETCH(QSize, size);
    QFETCH(QString, name);
    QCOMPARE(aspectName(size), name);
}

void TestPictureMeasures::format_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<double>("rate");
    QTest::addColumn<bool>("interlaced");
    QTest::addColumn<QString>("name");
    QTest::newRow("1080p50") << QSize(1920, 1080) << 50.0 << false << "1080p50";
    // For interlaced pictures the rate given is in frames and the name counts fields, so 25
    // becomes 50.
    QTest::newRow("1080i50") << QSize(1920, 1080) << 25.0 << true << "1080i50";
    QTest::newRow("720p59.94") << QSize(1280, 720) << 59.94 << false << "720p59.94";
    QTest::newRow("no rate") << QSize(1920, 1080) << 0.0 << false << "1080p";
    // Twice 29.97 is 59.94, which the interlaced name rounds to 60, while the progressive 59.94
    // above keeps its decimals.
    QTest::newRow("1080i at 29.97") << QSize(1920, 1080) << 29.97 << true << "1080i60";
    QTest::newRow("none") << QSize() << 25.0 << false << "—";
}

void TestPictureMeasures::format()
{
    QFETCH(QSize, size);
    QFETCH(double, rate);
    QFETCH(bool, interlaced);
    QFETCH(QString, name);
    QCOMPARE(videoFormatName(size, rate, interlaced), name);
}

void TestPictureMeasures::sdi_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<double>("rate");
    QTest::addColumn<bool>("interlaced");
    QTest::addColumn<QString>("link");
    QTest::newRow("1080p30") << QSize(1920, 1080) << 30.0 << false << "HD-SDI";
    QTest::newRow("1080p50") << QSize(1920, 1080) << 50.0 << false << "3G-SDI";
    QTest::newRow("2160p25") << QSize(3840, 2160) << 25.0 << false << "6G-SDI";
    QTest::newRow("2160p50") << QSize(3840, 2160) << 50.0 << false << "12G-SDI";
    QTest::newRow("no rate counts 25") << QSize(1920, 1080) << 0.0 << false << "HD-SDI";
    // Progressive pictures at the same size and rate need 3G-SDI.
    QTest::newRow("1080i50 is half the load") << QSize(1920, 1080) << 50.0 << true << "HD-SDI";
    QTest::newRow("PAL") << QSize(720, 576) << 100.0 << false << "SD-SDI";
    // No size gives an empty text here, not the dash of the other names.
    QTest::newRow("none") << QSize() << 25.0 << false << "";
}

void TestPictureMeasures::sdi()
{
    QFETCH(QSize, size);
    QFETCH(double, rate);
    QFETCH(bool, interlaced);
    QFETCH(QString, link);
    QCOMPARE(sdiLinkName(size, rate, interlaced), link);
}

void TestPictureMeasures::captureCard_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("card");
    QTest::newRow("DeckLink") << "DeckLink Mini Recorder 4K" << true;
    // The match is not tied to whole words, so a known name within a longer one is enough.
    QTest::newRow("inside a word, any case") << "KAJAX video" << true;
    QTest::newRow("USB Capture") << "Magewell USB Capture HDMI" << true;
    QTest::newRow("a webcam") << "Integrated Camera" << false;
}

void TestPictureMeasures::captureCard()
{
    QFETCH(QString, name);
    QFETCH(bool, card);
    QCOMPARE(isCaptureCard(name), card);
}

QTEST_GUILESS_MAIN(TestPictureMeasures)
#include "tst_picturemeasures.moc"
