// Every intro style draws the very bytes it was recorded with at 1920 x 1080 over
// a red programme, at moments through the whole play (in phase, hold and out
// phase), each drawn twice with another style between; and the heavy styles drawn
// on eight threads at once as on one. Qt lays out large text a little differently
// after other text was drawn in the thread, so the digests hold for the whole
// table drawn in its order, and are compared only where the fonts they were
// recorded with are installed.
#include "studio/graphics/intro.h"
#include "studio/graphics/introitem.h"
#include "studio/graphics/introstyles.h"

#include "tests/support/framedigest.h"

#include <QHash>
#include <QPainter>
#include <QTest>

#include <thread>
#include <vector>

class TestIntroFrames : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void frames_data();
    void frames();
    void threadsDrawTheSameBytes();
    void bandsDrawAsOnePainter_data();
    void bandsDrawAsOnePainter();
    void placedBandsDrawAsOnePainter_data();
    void placedBandsDrawAsOnePainter();
};

namespace {

const QSize kCanvas(1920, 1080);
constexpr int kPlayMs = 6000;
// The digest of the sorted font families of the machine the digests were recorded on.
constexpr char kRecordedFonts[] = "ed027a6ea4b7c0f6";

const int kMoments[] = {100, 300, 500, 700, 900, 1500, 3000, 5300, 5500, 5700, 5900};

IntroPlay stylePlay(int style)
{
    IntroItem item;
    item.style = style;
    item.title = QStringLiteral("Evening News");
    item.subtitle = QStringLiteral("Live from the studio");
    item.ms = kPlayMs;
    IntroPlay play = IntroPlay::fromItem(item);
    play.logoPicture = QImage(600, 300, QImage::Format_ARGB32_Premultiplied);
    play.logoPicture.fill(QColor(242, 183, 5));
    return play;
}

// clipped: through a clip of the whole frame, which keeps the drawing from being shared out in bands of rows.
QImage drawnAt(int style, int ms, const QSize &canvas, const QRectF &target, bool clipped)
{
    QImage frame(canvas, QImage::Format_ARGB32_Premultiplied);
    frame.fill(QColor(200, 30, 30));
    QImage video;
    if (style == IntroPlay::kVideoKind) {
        video = QImage(1280, 720, QImage::Format_ARGB32_Premultiplied);
        video.fill(QColor(30, 120, 60));
    }
    QPainter p(&frame);
    if (clipped)
        p.setClipRect(frame.rect());
    paintIntro(p, target, stylePlay(style), ms, video, false);
    p.end();
    return frame;
}

QImage drawn(int style, int ms, bool clipped = false)
{
    return drawnAt(style, ms, kCanvas, QRectF(QPointF(0, 0), QSizeF(kCanvas)), clipped);
}

QByteArray caseName(int style, int ms)
{
    return QStringLiteral("%1 %2").arg(style, 2, 10, QLatin1Char('0')).arg(ms).toUtf8();
}

const QHash<QByteArray, QByteArray> &recorded();

bool sameFontsAsRecorded()
{
    static const bool same = framedigest::fonts() == kRecordedFonts;
    return same;
}

} // namespace

void TestIntroFrames::initTestCase()
{
    if (!sameFontsAsRecorded())
        qInfo("Other fonts than those the digests were recorded with (%s): the digests are not compared",
              framedigest::fonts().constData());
}

void TestIntroFrames::frames_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("ms");
    for (int style = 0; style < kIntroStyleCount; ++style)
        for (int ms : kMoments)
            QTest::newRow(caseName(style, ms).constData()) << style << ms;
}

void TestIntroFrames::frames()
{
    QFETCH(int, style);
    QFETCH(int, ms);
    const QByteArray first = framedigest::of(drawn(style, ms));
    // A neighbour in between, so that anything kept from the first drawing meets other input.
    drawn((style + 1) % kIntroStyleCount, (ms + 2400) % kPlayMs);
    const QByteArray digests = first + ' ' + framedigest::of(drawn(style, ms));
    if (sameFontsAsRecorded())
        QCOMPARE(digests, recorded().value(caseName(style, ms)));
}

void TestIntroFrames::threadsDrawTheSameBytes()
{
    const auto drawAll = [](std::vector<QImage> *out) {
        for (int style : {8, 9, 10, 12, 26, 30, 32, 33})
            for (int ms : {500, 1500, 5500})
                out->push_back(drawn(style, ms));
    };
    QVERIFY(framedigest::sameOnThreads(drawAll));
}

void TestIntroFrames::bandsDrawAsOnePainter_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("ms");
    // Particles, Light leak, Glitch, Shatter, Ink spread, 3D Flip, Cube turn and Breaking news in their in
    // phase, hold and out phase.
    for (int style : {7, 8, 9, 10, 11, 20, 21, 33})
        for (int ms : {300, 600, 3350, 5450})
            QTest::newRow(caseName(style, ms).constData()) << style << ms;
    // Particles and Ink spread while their discs cover some rows of the card wholly and others not.
    for (int style : {7, 11})
        for (int ms : {400, 470, 5600, 5650})
            QTest::newRow(caseName(style, ms).constData()) << style << ms;
    // 3D Flip and Cube turn while the turned text, logo and bar are drawn, the title rising and the subtitle
    // spreading in, and while they fade out.
    for (int style : {20, 21})
        for (int ms : {450, 525, 675, 750, 825, 5250, 5350, 5550, 5650})
            QTest::newRow(caseName(style, ms).constData()) << style << ms;
    // The wipes that clip the card or stroke a frame-sized outline (Bars, Venetian blinds, Corner split, Clock
    // wipe, Diamond, Checkerboard, Spiral tiles, Star): from a sliver of a bar to the standing halves.
    for (int style : {1, 13, 14, 15, 16, 17, 22, 24})
        for (int ms : {100, 450, 800, 3000, 5450})
            QTest::newRow(caseName(style, ms).constData()) << style << ms;
    // Breaking news while its tunnel's faces fly in, stand and fly apart: each band draws only the faces that
    // reach its rows.
    for (int ms : {100, 200, 450, 900, 1800, 2700, 4200, 5100, 5600, 5800, 5950})
        QTest::newRow(caseName(33, ms).constData()) << 33 << ms;
    // Film countdown's leader and flash, and Neon sign's halo while the card fades.
    for (int style : {25, 26})
        for (int ms : {100, 500, 1900, 5500})
            QTest::newRow(caseName(style, ms).constData()) << style << ms;
}

void TestIntroFrames::bandsDrawAsOnePainter()
{
    QFETCH(int, style);
    QFETCH(int, ms);
    const QImage banded = drawn(style, ms);
    QVERIFY(drawn(style, ms, true) == banded);
}

void TestIntroFrames::placedBandsDrawAsOnePainter_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("ms");
    QTest::addColumn<QRectF>("target");
    // Shatter's thin edges and its shards' rims over a smaller card moved into a larger frame.
    QTest::newRow("10 400 moved") << 10 << 400 << QRectF(37, 21, 1001, 563);
    QTest::newRow("10 400 moved by a fraction") << 10 << 400 << QRectF(37.5, 21.25, 1001, 563);
    QTest::newRow("10 5500 moved") << 10 << 5500 << QRectF(37, 21, 1001, 563);
}

void TestIntroFrames::placedBandsDrawAsOnePainter()
{
    QFETCH(int, style);
    QFETCH(int, ms);
    QFETCH(QRectF, target);
    const QSize canvas(1280, 720);
    QVERIFY(drawnAt(style, ms, canvas, target, true) == drawnAt(style, ms, canvas, target, false));
}

namespace {

const QHash<QByteArray, QByteArray> &recorded()
{
    static const QHash<QByteArray, QByteArray> digests = {
        {"00 100", "8424b7daa7bf5c8f 8424b7daa7bf5c8f"},  {"00 300", "b67896c2c6bea674 b67896c2c6bea674"},
        {"00 500", "d74bf5af811d375e d74bf5af811d375e"},  {"00 700", "893086a0fd796f98 893086a0fd796f98"},
        {"00 900", "827910aac9331401 827910aac9331401"},  {"00 1500", "a40069e95a287f25 a40069e95a287f25"},
        {"00 3000", "8800e85f9efd4378 8800e85f9efd4378"}, {"00 5300", "db17c7c02bbdb8d9 db17c7c02bbdb8d9"},
        {"00 5500", "9eb8c9372d65f6d1 9eb8c9372d65f6d1"}, {"00 5700", "8e6f13f87915fe1c 8e6f13f87915fe1c"},
        {"00 5900", "357b5cf132a7845e 357b5cf132a7845e"}, {"01 100", "064776524aa24c3d 064776524aa24c3d"},
        {"01 300", "22245bc754f622ed 22245bc754f622ed"},  {"01 500", "6ea269c7ccd70492 6ea269c7ccd70492"},
        {"01 700", "de4f9fa1b1726edd de4f9fa1b1726edd"},  {"01 900", "827910aac9331401 827910aac9331401"},
        {"01 1500", "a40069e95a287f25 a40069e95a287f25"}, {"01 3000", "8800e85f9efd4378 8800e85f9efd4378"},
        {"01 5300", "4394c89f919bc219 4394c89f919bc219"}, {"01 5500", "4fbaab72b1f9e09f 4fbaab72b1f9e09f"},
        {"01 5700", "13c7a1ce5d392ec4 13c7a1ce5d392ec4"}, {"01 5900", "355b21414d680fc6 355b21414d680fc6"},
        {"02 100", "d8ac1c02611b5da9 d8ac1c02611b5da9"},  {"02 300", "210360999db54e09 210360999db54e09"},
        {"02 500", "4e51789446ab9505 4e51789446ab9505"},  {"02 700", "b2b386bd50928dc3 b2b386bd50928dc3"},
        {"02 900", "827910aac9331401 827910aac9331401"},  {"02 1500", "a40069e95a287f25 a40069e95a287f25"},
        {"02 3000", "8800e85f9efd4378 8800e85f9efd4378"}, {"02 5300", "4ecc384d1bd6e131 4ecc384d1bd6e131"},
        {"02 5500", "91214fa53e708211 91214fa53e708211"}, {"02 5700", "9946e60a406d45a9 9946e60a406d45a9"},
        {"02 5900", "31be6bcb77db3702 31be6bcb77db3702"}, {"03 100", "3e9848f05ebb9050 3e9848f05ebb9050"},
        {"03 300", "c2d20998b2654008 c2d20998b2654008"},  {"03 500", "633af5fec2e887b0 633af5fec2e887b0"},
        {"03 700", "4929969864f6a461 4929969864f6a461"},  {"03 900", "827910aac9331401 827910aac9331401"},
        {"03 1500", "a40069e95a287f25 a40069e95a287f25"}, {"03 3000", "8800e85f9efd4378 8800e85f9efd4378"},
        {"03 5300", "7d072bc279f04390 7d072bc279f04390"}, {"03 5500", "58963ec469197a10 58963ec469197a10"},
        {"03 5700", "24edb46e5679f0ae 24edb46e5679f0ae"}, {"03 5900", "cb55427ba7e25faa cb55427ba7e25faa"},
        {"04 100", "b9656702264ce833 b9656702264ce833"},  {"04 300", "9e3e679e343eb895 9e3e679e343eb895"},
        {"04 500", "84dd1a10c21629e5 84dd1a10c21629e5"},  {"04 700", "09001bec5b8bcebb 09001bec5b8bcebb"},
        {"04 900", "827910aac9331401 827910aac9331401"},  {"04 1500", "a40069e95a287f25 a40069e95a287f25"},
        {"04 3000", "8800e85f9efd4378 8800e85f9efd4378"}, {"04 5300", "2bda0f9634de3128 2bda0f9634de3128"},
        {"04 5500", "300d64da8c7da74e 300d64da8c7da74e"}, {"04 5700", "dbcb5cd31392f62c dbcb5cd31392f62c"},
        {"04 5900", "990879818ec2d983 990879818ec2d983"}, {"05 100", "07bac176dda15377 07bac176dda15377"},
        {"05 300", "140a2abb83a9d4d9 140a2abb83a9d4d9"},  {"05 500", "cb9250f58b6f943e cb9250f58b6f943e"},
        {"05 700", "a62a6656599dfbef a62a6656599dfbef"},  {"05 900", "827910aac9331401 827910aac9331401"},
        {"05 1500", "3caba605f9e99c8b 3caba605f9e99c8b"}, {"05 3000", "8800e85f9efd4378 8800e85f9efd4378"},
        {"05 5300", "1b10884c4c431f21 1b10884c4c431f21"}, {"05 5500", "71970b10917cd802 71970b10917cd802"},
        {"05 5700", "f95ff05f546a28e6 f95ff05f546a28e6"}, {"05 5900", "879c170e9015817e 879c170e9015817e"},
        {"06 100", "7f4d2a20114646c9 7f4d2a20114646c9"},  {"06 300", "f51426dd0b69ed9a f51426dd0b69ed9a"},
        {"06 500", "f51426dd0b69ed9a f51426dd0b69ed9a"},  {"06 700", "f51426dd0b69ed9a f51426dd0b69ed9a"},
        {"06 900", "f51426dd0b69ed9a f51426dd0b69ed9a"},  {"06 1500", "f51426dd0b69ed9a f51426dd0b69ed9a"},
        {"06 3000", "f51426dd0b69ed9a f51426dd0b69ed9a"}, {"06 5300", "f51426dd0b69ed9a f51426dd0b69ed9a"},
        {"06 5500", "f51426dd0b69ed9a f51426dd0b69ed9a"}, {"06 5700", "f51426dd0b69ed9a f51426dd0b69ed9a"},
        {"06 5900", "f51426dd0b69ed9a f51426dd0b69ed9a"}, {"07 100", "e6d8d65f281a08ee e6d8d65f281a08ee"},
        {"07 300", "071aa5a0defd8e14 071aa5a0defd8e14"},  {"07 500", "b3145880de290dbe b3145880de290dbe"},
        {"07 700", "1d986f6b02ba330c 1d986f6b02ba330c"},  {"07 900", "405b3a9b462e2756 405b3a9b462e2756"},
        {"07 1500", "8d81c257d3522ba7 8d81c257d3522ba7"}, {"07 3000", "9a8a1cf231c164cd 9a8a1cf231c164cd"},
        {"07 5300", "526f50b5966b084f 526f50b5966b084f"}, {"07 5500", "90037fc5b075b49a 90037fc5b075b49a"},
        {"07 5700", "9dea5cfdbcbd2a13 9dea5cfdbcbd2a13"}, {"07 5900", "9b11e379440bffc3 9b11e379440bffc3"},
        {"08 100", "76bcc52fc327451f 76bcc52fc327451f"},  {"08 300", "8d1d2492833f0b9d 8d1d2492833f0b9d"},
        {"08 500", "11c09e44975f49fd 11c09e44975f49fd"},  {"08 700", "dbdd38bc5e050e41 dbdd38bc5e050e41"},
        {"08 900", "a83fd8f7a1d24847 a83fd8f7a1d24847"},  {"08 1500", "6f70818ed6df9446 6f70818ed6df9446"},
        {"08 3000", "8e75192b37c2fe6e 8e75192b37c2fe6e"}, {"08 5300", "0bfd63f36ebea34a 0bfd63f36ebea34a"},
        {"08 5500", "3df6cbb6235ded07 3df6cbb6235ded07"}, {"08 5700", "b80921e3142441db b80921e3142441db"},
        {"08 5900", "227161c68ec11027 227161c68ec11027"}, {"09 100", "f241f68a39dbfa7e f241f68a39dbfa7e"},
        {"09 300", "dd5c2e76b3fadaad dd5c2e76b3fadaad"},  {"09 500", "4b8a9b888b1b4372 4b8a9b888b1b4372"},
        {"09 700", "4dd0fe6fd66e3006 4dd0fe6fd66e3006"},  {"09 900", "827910aac9331401 827910aac9331401"},
        {"09 1500", "a40069e95a287f25 a40069e95a287f25"}, {"09 3000", "8800e85f9efd4378 8800e85f9efd4378"},
        {"09 5300", "e72ac81d9b901f28 e72ac81d9b901f28"}, {"09 5500", "794d8aa5816259f2 794d8aa5816259f2"},
        {"09 5700", "53b439f37e037968 53b439f37e037968"}, {"09 5900", "f241f68a39dbfa7e f241f68a39dbfa7e"},
        {"10 100", "3f2f21d0eb783aac 3f2f21d0eb783aac"},  {"10 300", "d6b06f3f0a3dc42a d6b06f3f0a3dc42a"},
        {"10 500", "97dc2aeb8eabfa99 97dc2aeb8eabfa99"},  {"10 700", "701003440674f676 701003440674f676"},
        {"10 900", "827910aac9331401 827910aac9331401"},  {"10 1500", "a40069e95a287f25 a40069e95a287f25"},
        {"10 3000", "8800e85f9efd4378 8800e85f9efd4378"}, {"10 5300", "c018b6e5d8937c94 c018b6e5d8937c94"},
        {"10 5500", "801a0836c0072f28 801a0836c0072f28"}, {"10 5700", "5cf8993726990a39 5cf8993726990a39"},
        {"10 5900", "f241f68a39dbfa7e f241f68a39dbfa7e"}, {"11 100", "f241f68a39dbfa7e f241f68a39dbfa7e"},
        {"11 300", "bcd20cb1d3fa1cd9 bcd20cb1d3fa1cd9"},  {"11 500", "4c355c1ac4b7d72a 4c355c1ac4b7d72a"},
        {"11 700", "0b2aea3803131f58 0b2aea3803131f58"},  {"11 900", "827910aac9331401 827910aac9331401"},
        {"11 1500", "a40069e95a287f25 a40069e95a287f25"}, {"11 3000", "8800e85f9efd4378 8800e85f9efd4378"},
        {"11 5300", "4ecc384d1bd6e131 4ecc384d1bd6e131"}, {"11 5500", "9d75eadbb3f8b5f5 9d75eadbb3f8b5f5"},
        {"11 5700", "0ae541714e85e319 0ae541714e85e319"}, {"11 5900", "f241f68a39dbfa7e f241f68a39dbfa7e"},
        {"12 100", "4713ba50aa4b034a 4713ba50aa4b034a"},  {"12 300", "6b08f32d30a67b29 6b08f32d30a67b29"},
        {"12 500", "1180a68ef254a172 1180a68ef254a172"},  {"12 700", "04c2129ce44de0b2 04c2129ce44de0b2"},
        {"12 900", "0817206d6c519cc0 0817206d6c519cc0"},  {"12 1500", "b2fad2c8678001e3 b2fad2c8678001e3"},
        {"12 3000", "2a819c4f264afc3a 2a819c4f264afc3a"}, {"12 5300", "7a53bfbbd1442fb5 7a53bfbbd1442fb5"},
        {"12 5500", "f9affba683746adf f9affba683746adf"}, {"12 5700", "c7af05bc7c2de8ad c7af05bc7c2de8ad"},
        {"12 5900", "2ba7e395742c456a 2ba7e395742c456a"}, {"13 100", "259df2c8e137e0b4 259df2c8e137e0b4"},
        {"13 300", "030657e6ac2502f8 030657e6ac2502f8"},  {"13 500", "6254f3e86a4087e9 6254f3e86a4087e9"},
        {"13 700", "0b2aea3803131f58 0b2aea3803131f58"},  {"13 900", "827910aac9331401 827910aac9331401"},
        {"13 1500", "a40069e95a287f25 a40069e95a287f25"}, {"13 3000", "8800e85f9efd4378 8800e85f9efd4378"},
        {"13 5300", "4ecc384d1bd6e131 4ecc384d1bd6e131"}, {"13 5500", "54df9352b4f33367 54df9352b4f33367"},
        {"13 5700", "41b3b444953614ee 41b3b444953614ee"}, {"13 5900", "d745298df92559fb d745298df92559fb"},
        {"14 100", "f241f68a39dbfa7e f241f68a39dbfa7e"},  {"14 300", "f241f68a39dbfa7e f241f68a39dbfa7e"},
        {"14 500", "2f1942a5286b73e4 2f1942a5286b73e4"},  {"14 700", "fa699d68511f7724 fa699d68511f7724"},
        {"14 900", "cf75d8dbcc958f3b cf75d8dbcc958f3b"},  {"14 1500", "4263f8d1d1a4bef8 4263f8d1d1a4bef8"},
        {"14 3000", "9270124414ed6a42 9270124414ed6a42"}, {"14 5300", "6b757c13196b798b 6b757c13196b798b"},
        {"14 5500", "6053e3fc117eca2f 6053e3fc117eca2f"}, {"14 5700", "f241f68a39dbfa7e f241f68a39dbfa7e"},
        {"14 5900", "f241f68a39dbfa7e f241f68a39dbfa7e"}, {"15 100", "0cefd9548a4dc35c 0cefd9548a4dc35c"},
        {"15 300", "f57807036b8ed664 f57807036b8ed664"},  {"15 500", "0a7d7324f4f66b63 0a7d7324f4f66b63"},
        {"15 700", "7a25e425de5aeefb 7a25e425de5aeefb"},  {"15 900", "827910aac9331401 827910aac9331401"},
        {"15 1500", "a40069e95a287f25 a40069e95a287f25"}, {"15 3000", "8800e85f9efd4378 8800e85f9efd4378"},
        {"15 5300", "a5a9e7b20b710263 a5a9e7b20b710263"}, {"15 5500", "bff0fc56c5d54db0 bff0fc56c5d54db0"},
        {"15 5700", "ff40f5c80fc28867 ff40f5c80fc28867"}, {"15 5900", "a2cc7d68243952e8 a2cc7d68243952e8"},
        {"16 100", "8b6f83800df62dfc 8b6f83800df62dfc"},  {"16 300", "5f86981c5c4daf0c 5f86981c5c4daf0c"},
        {"16 500", "ba8265480eabe7aa ba8265480eabe7aa"},  {"16 700", "0b2aea3803131f58 0b2aea3803131f58"},
        {"16 900", "827910aac9331401 827910aac9331401"},  {"16 1500", "a40069e95a287f25 a40069e95a287f25"},
        {"16 3000", "8800e85f9efd4378 8800e85f9efd4378"}, {"16 5300", "4ecc384d1bd6e131 4ecc384d1bd6e131"},
        {"16 5500", "76164068d73bfb39 76164068d73bfb39"}, {"16 5700", "d13022996e6539e3 d13022996e6539e3"},
        {"16 5900", "b9dc3001ad8bc21f b9dc3001ad8bc21f"}, {"17 100", "f241f68a39dbfa7e f241f68a39dbfa7e"},
        {"17 300", "37b736c8f12398bd 37b736c8f12398bd"},  {"17 500", "202f17d7ea41f0ca 202f17d7ea41f0ca"},
        {"17 700", "0b2aea3803131f58 0b2aea3803131f58"},  {"17 900", "827910aac9331401 827910aac9331401"},
        {"17 1500", "a40069e95a287f25 a40069e95a287f25"}, {"17 3000", "8800e85f9efd4378 8800e85f9efd4378"},
        {"17 5300", "4ecc384d1bd6e131 4ecc384d1bd6e131"}, {"17 5500", "765149468cc1e6d4 765149468cc1e6d4"},
        {"17 5700", "d4f774c66947758c d4f774c66947758c"}, {"17 5900", "f241f68a39dbfa7e f241f68a39dbfa7e"},
        {"18 100", "1006a8ea28a5da65 1006a8ea28a5da65"},  {"18 300", "b3a5ede219b49202 b3a5ede219b49202"},
        {"18 500", "aaa931fda7a93cb6 aaa931fda7a93cb6"},  {"18 700", "a745927fd4b7c675 a745927fd4b7c675"},
        {"18 900", "827910aac9331401 827910aac9331401"},  {"18 1500", "a40069e95a287f25 a40069e95a287f25"},
        {"18 3000", "8800e85f9efd4378 8800e85f9efd4378"}, {"18 5300", "4ecc384d1bd6e131 4ecc384d1bd6e131"},
        {"18 5500", "a53a39b7e60235c7 a53a39b7e60235c7"}, {"18 5700", "7ea18520ed235b2a 7ea18520ed235b2a"},
        {"18 5900", "0290353f03d158fe 0290353f03d158fe"}, {"19 100", "72036ec3f33b492c 72036ec3f33b492c"},
        {"19 300", "1b46dd0b287f9fd1 1b46dd0b287f9fd1"},  {"19 500", "b4ff1a1274b7a4c5 b4ff1a1274b7a4c5"},
        {"19 700", "82fecf5f7e572f19 82fecf5f7e572f19"},  {"19 900", "827910aac9331401 827910aac9331401"},
        {"19 1500", "a40069e95a287f25 a40069e95a287f25"}, {"19 3000", "8800e85f9efd4378 8800e85f9efd4378"},
        {"19 5300", "8aa4eac85efc44de 8aa4eac85efc44de"}, {"19 5500", "985d2b16715fcf88 985d2b16715fcf88"},
        {"19 5700", "17044001b00d6511 17044001b00d6511"}, {"19 5900", "23479f807f8f933c 23479f807f8f933c"},
        {"20 100", "f241f68a39dbfa7e f241f68a39dbfa7e"},  {"20 300", "d53087297b30dbb8 d53087297b30dbb8"},
        {"20 500", "8ffe6eab102770c8 8ffe6eab102770c8"},  {"20 700", "83a4a0dd822e1767 83a4a0dd822e1767"},
        {"20 900", "827910aac9331401 827910aac9331401"},  {"20 1500", "a40069e95a287f25 a40069e95a287f25"},
        {"20 3000", "8800e85f9efd4378 8800e85f9efd4378"}, {"20 5300", "0b4e864c0f0d2a4f 0b4e864c0f0d2a4f"},
        {"20 5500", "d64387279b19ffe9 d64387279b19ffe9"}, {"20 5700", "6dcea0190fbd5f9d 6dcea0190fbd5f9d"},
        {"20 5900", "995dc55566cb6d49 995dc55566cb6d49"}, {"21 100", "010f3fa3301ec0c8 010f3fa3301ec0c8"},
        {"21 300", "6be608f2982eb486 6be608f2982eb486"},  {"21 500", "3237b9c85eaf046c 3237b9c85eaf046c"},
        {"21 700", "e772e78d2e4c9d15 e772e78d2e4c9d15"},  {"21 900", "827910aac9331401 827910aac9331401"},
        {"21 1500", "a40069e95a287f25 a40069e95a287f25"}, {"21 3000", "8800e85f9efd4378 8800e85f9efd4378"},
        {"21 5300", "6596b812c0eb239e 6596b812c0eb239e"}, {"21 5500", "49f93824cf11d717 49f93824cf11d717"},
        {"21 5700", "596110cc2ab5cde5 596110cc2ab5cde5"}, {"21 5900", "eae7165029dc2a9e eae7165029dc2a9e"},
        {"22 100", "53ecba44fc11917d 53ecba44fc11917d"},  {"22 300", "3a60f373882bd597 3a60f373882bd597"},
        {"22 500", "e01265658dbf61b5 e01265658dbf61b5"},  {"22 700", "062bcfc9ec0d74cf 062bcfc9ec0d74cf"},
        {"22 900", "827910aac9331401 827910aac9331401"},  {"22 1500", "a40069e95a287f25 a40069e95a287f25"},
        {"22 3000", "8800e85f9efd4378 8800e85f9efd4378"}, {"22 5300", "9207bf423abec23d 9207bf423abec23d"},
        {"22 5500", "1c9056c7306a0952 1c9056c7306a0952"}, {"22 5700", "f1db19fa3c504153 f1db19fa3c504153"},
        {"22 5900", "b49ce305ec8850be b49ce305ec8850be"}, {"23 100", "f241f68a39dbfa7e f241f68a39dbfa7e"},
        {"23 300", "1f11081f798a2d17 1f11081f798a2d17"},  {"23 500", "02946f1f1ebd0226 02946f1f1ebd0226"},
        {"23 700", "0b2aea3803131f58 0b2aea3803131f58"},  {"23 900", "827910aac9331401 827910aac9331401"},
        {"23 1500", "a40069e95a287f25 a40069e95a287f25"}, {"23 3000", "8800e85f9efd4378 8800e85f9efd4378"},
        {"23 5300", "4ecc384d1bd6e131 4ecc384d1bd6e131"}, {"23 5500", "95d2cab0da94455f 95d2cab0da94455f"},
        {"23 5700", "4a3824ad5dce3a73 4a3824ad5dce3a73"}, {"23 5900", "f241f68a39dbfa7e f241f68a39dbfa7e"},
        {"24 100", "11f66332ffcf488e 11f66332ffcf488e"},  {"24 300", "8add55223c82ffbf 8add55223c82ffbf"},
        {"24 500", "39690630b747c094 39690630b747c094"},  {"24 700", "0b2aea3803131f58 0b2aea3803131f58"},
        {"24 900", "827910aac9331401 827910aac9331401"},  {"24 1500", "a40069e95a287f25 a40069e95a287f25"},
        {"24 3000", "8800e85f9efd4378 8800e85f9efd4378"}, {"24 5300", "4ecc384d1bd6e131 4ecc384d1bd6e131"},
        {"24 5500", "9d75eadbb3f8b5f5 9d75eadbb3f8b5f5"}, {"24 5700", "45335df8510188c8 45335df8510188c8"},
        {"24 5900", "8787e324fe660a3b 8787e324fe660a3b"}, {"25 100", "d62f126f24bd270a d62f126f24bd270a"},
        {"25 300", "4e9d8fb5462b3ed1 4e9d8fb5462b3ed1"},  {"25 500", "50ed19164abfdc9b 50ed19164abfdc9b"},
        {"25 700", "193938d2db7657c3 193938d2db7657c3"},  {"25 900", "ec2169e94814a1fe ec2169e94814a1fe"},
        {"25 1500", "afd9af9d9c73ddad afd9af9d9c73ddad"}, {"25 3000", "d23f5297a95e2da9 d23f5297a95e2da9"},
        {"25 5300", "b2fb8e879d258e6b b2fb8e879d258e6b"}, {"25 5500", "5011d33c199eff67 5011d33c199eff67"},
        {"25 5700", "17cfa92e6cd209d6 17cfa92e6cd209d6"}, {"25 5900", "3e9848f05ebb9050 3e9848f05ebb9050"},
        {"26 100", "3e9848f05ebb9050 3e9848f05ebb9050"},  {"26 300", "8b44c31154359ff4 8b44c31154359ff4"},
        {"26 500", "cdd204c9f0014a35 cdd204c9f0014a35"},  {"26 700", "25cfa7cc55bceb35 25cfa7cc55bceb35"},
        {"26 900", "3f499bbdc577a2b0 3f499bbdc577a2b0"},  {"26 1500", "9d6f48112a00d214 9d6f48112a00d214"},
        {"26 3000", "20dd701b7f769cb1 20dd701b7f769cb1"}, {"26 5300", "4668a4b6fad61960 4668a4b6fad61960"},
        {"26 5500", "c9bb1a18a03af884 c9bb1a18a03af884"}, {"26 5700", "d8553ba098044256 d8553ba098044256"},
        {"26 5900", "72f6622fcc34bc2c 72f6622fcc34bc2c"}, {"27 100", "86a79e4a58534bed 86a79e4a58534bed"},
        {"27 300", "5ccdf914680b15a8 5ccdf914680b15a8"},  {"27 500", "15c2796a6c2fad4f 15c2796a6c2fad4f"},
        {"27 700", "e5b37e8ae406d759 e5b37e8ae406d759"},  {"27 900", "28f4ca3298d5fd74 28f4ca3298d5fd74"},
        {"27 1500", "a40069e95a287f25 a40069e95a287f25"}, {"27 3000", "8800e85f9efd4378 8800e85f9efd4378"},
        {"27 5300", "b2fb8e879d258e6b b2fb8e879d258e6b"}, {"27 5500", "5011d33c199eff67 5011d33c199eff67"},
        {"27 5700", "17cfa92e6cd209d6 17cfa92e6cd209d6"}, {"27 5900", "3e9848f05ebb9050 3e9848f05ebb9050"},
        {"28 100", "93022302ce2e354c 93022302ce2e354c"},  {"28 300", "0a7897650a1c02a8 0a7897650a1c02a8"},
        {"28 500", "c6896d0cd7071d91 c6896d0cd7071d91"},  {"28 700", "ce4a12ca4106be82 ce4a12ca4106be82"},
        {"28 900", "827910aac9331401 827910aac9331401"},  {"28 1500", "a40069e95a287f25 a40069e95a287f25"},
        {"28 3000", "8800e85f9efd4378 8800e85f9efd4378"}, {"28 5300", "ac257a3c95e00d05 ac257a3c95e00d05"},
        {"28 5500", "10cd4ff4fe9374b4 10cd4ff4fe9374b4"}, {"28 5700", "cfa518b94da5eea0 cfa518b94da5eea0"},
        {"28 5900", "955bf98c8328a63a 955bf98c8328a63a"}, {"29 100", "3a391f289d8e6f12 3a391f289d8e6f12"},
        {"29 300", "283ef6abd0968bbc 283ef6abd0968bbc"},  {"29 500", "bcc44dda03a1f42d bcc44dda03a1f42d"},
        {"29 700", "cdbcb39c53f88a80 cdbcb39c53f88a80"},  {"29 900", "827910aac9331401 827910aac9331401"},
        {"29 1500", "a40069e95a287f25 a40069e95a287f25"}, {"29 3000", "8800e85f9efd4378 8800e85f9efd4378"},
        {"29 5300", "4ecc384d1bd6e131 4ecc384d1bd6e131"}, {"29 5500", "ce401366c686c383 ce401366c686c383"},
        {"29 5700", "42465f4f70c930c8 42465f4f70c930c8"}, {"29 5900", "54f6444a5605bc00 54f6444a5605bc00"},
        {"30 100", "582e64980857fc07 582e64980857fc07"},  {"30 300", "532b91d17b6d3106 532b91d17b6d3106"},
        {"30 500", "6a84ce61219d630e 6a84ce61219d630e"},  {"30 700", "df9b538a59ef5e28 df9b538a59ef5e28"},
        {"30 900", "a17109f4aac55685 a17109f4aac55685"},  {"30 1500", "8199e25c92109be0 8199e25c92109be0"},
        {"30 3000", "527d66a5dc33e671 527d66a5dc33e671"}, {"30 5300", "ff8105da01e4ce75 ff8105da01e4ce75"},
        {"30 5500", "6f8cfd65980808cd 6f8cfd65980808cd"}, {"30 5700", "20fd4ba11f32e4b5 20fd4ba11f32e4b5"},
        {"30 5900", "042189a569c4251d 042189a569c4251d"}, {"31 100", "f241f68a39dbfa7e f241f68a39dbfa7e"},
        {"31 300", "dba692cd787e8a33 dba692cd787e8a33"},  {"31 500", "1dba40b65a065490 1dba40b65a065490"},
        {"31 700", "390ee3a01d67c79a 390ee3a01d67c79a"},  {"31 900", "827910aac9331401 827910aac9331401"},
        {"31 1500", "a40069e95a287f25 a40069e95a287f25"}, {"31 3000", "8800e85f9efd4378 8800e85f9efd4378"},
        {"31 5300", "4ecc384d1bd6e131 4ecc384d1bd6e131"}, {"31 5500", "ac61c61c643b968f ac61c61c643b968f"},
        {"31 5700", "4449b612112edfba 4449b612112edfba"}, {"31 5900", "f241f68a39dbfa7e f241f68a39dbfa7e"},
        {"32 100", "ee7e3eaeb751117a ee7e3eaeb751117a"},  {"32 300", "acc8090b4740e7da acc8090b4740e7da"},
        {"32 500", "3c2290d478fc2ed0 3c2290d478fc2ed0"},  {"32 700", "323541ebdf295fd8 323541ebdf295fd8"},
        {"32 900", "7a050902551241d8 7a050902551241d8"},  {"32 1500", "b322057f0a577245 b322057f0a577245"},
        {"32 3000", "2a6aced160c3473d 2a6aced160c3473d"}, {"32 5300", "eb294fdd511c898e eb294fdd511c898e"},
        {"32 5500", "4bb53e4741b09854 4bb53e4741b09854"}, {"32 5700", "1f99eacb7c282c3b 1f99eacb7c282c3b"},
        {"32 5900", "eeb10b3ed3d30457 eeb10b3ed3d30457"}, {"33 100", "07b0e6fd50db0e04 07b0e6fd50db0e04"},
        {"33 300", "1129ef6d6429a482 1129ef6d6429a482"},  {"33 500", "70a1a20070ad14e5 70a1a20070ad14e5"},
        {"33 700", "e24c7e22f5aac2d3 e24c7e22f5aac2d3"},  {"33 900", "6f210da1bd841a38 6f210da1bd841a38"},
        {"33 1500", "ebf88664e41d08be ebf88664e41d08be"}, {"33 3000", "1f33be76e8670c69 1f33be76e8670c69"},
        {"33 5300", "bc33d85c0fab2cb8 bc33d85c0fab2cb8"}, {"33 5500", "1bcd0a61a58b6be9 1bcd0a61a58b6be9"},
        {"33 5700", "1ac6dc47e9c89b53 1ac6dc47e9c89b53"}, {"33 5900", "3e9848f05ebb9050 3e9848f05ebb9050"},
    };
    return digests;
}

} // namespace

QTEST_MAIN(TestIntroFrames)
#include "tst_introframes.moc"
