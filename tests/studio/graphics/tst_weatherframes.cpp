// The weather board draws the very bytes it was recorded with at 1920 x 1080: the
// whole board in each sky and the map layout with ten cities, at moments from the
// entrance on, each drawn twice with another board between. Qt lays out large text
// a little differently after other text was drawn in the thread, so the digests
// hold for the whole table drawn in its order, and are compared only where the
// fonts they were recorded with are installed.
#include "studio/graphics/weatherboard.h"

#include "tests/support/framedigest.h"

#include <QHash>
#include <QPainter>
#include <QTest>

// Rows are named by caseName, and the same string is the key into recorded(). A row added in
// frames_data therefore needs an entry there, and one placed in the middle also changes what was
// drawn before the rows after it.
class TestWeatherFrames : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void frames_data();
    void frames();
};

namespace {

const QSize kCanvas(1920, 1080);
// Counts the conditions by the last enumerator, which gives 10, numbers 0 to 9. A condition added
// after ClearNight is not drawn until this names it instead.
constexpr int kConditions = int(WeatherCondition::ClearNight) + 1;
// The digest of the sorted font families of the machine the digests were recorded on.
constexpr char kRecordedFonts[] = "ed027a6ea4b7c0f6";

// Builds the sample board with one condition throughout, so the picture depends on nothing but the
// arguments. The map variant swaps the three sample cities for ten new ones.
WeatherBoard board(int condition, bool map)
{
    WeatherBoard b = WeatherBoard::makeDefault();
    if (map) {
        b.layout = int(WeatherLayout::Map);
        b.cities.clear();
        for (const char *name :
             {"Yerevan", "Gyumri", "Vanadzor", "Ijevan", "Sevan", "Jermuk", "Goris", "Kapan", "Meghri", "Armavir"})
            b.cities.append(WeatherBoard::newCity(QString::fromLatin1(name)));
    }
    // Named days and a set date, so that the frames do not follow the calendar.
    b.date = QStringLiteral("Thursday, 2 July");
    for (WeatherBoard::City &city : b.cities) {
        city.condition = condition;
        // A day without a name would take its label from today's date, and the digest would then
        // change from day to day.
        for (WeatherBoard::Day &day : city.forecast)
            day.name = QStringLiteral("Mon");
    }
    return b;
}

QImage drawn(int condition, bool map, qint64 ms)
{
    QImage frame(kCanvas, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so without the fill the digest could differ between
    // runs.
    frame.fill(Qt::black);
    QPainter p(&frame);
    // The board goes through its JSON text first, so a value lost in writing or reading would
    // change the picture as well.
    WeatherBoard::fromJson(board(condition, map).toJson()).paint(p, QRectF(QPointF(0, 0), kCanvas), ms, 0);
    // Painting ends before the frame is returned, so that no painter is still active on it.
    p.end();
    return frame;
}

QByteArray caseName(int condition, bool map, qint64 ms)
{
    return QStringLiteral("%1 %2 %3").arg(map ? "map" : "board").arg(condition).arg(ms).toUtf8();
}

// Declared ahead because frames() uses the table, which stands at the end of the file.
const QHash<QByteArray, QByteArray> &recorded();

bool sameFontsAsRecorded()
{
    // The font digest is compared once and the answer kept, as each row asks for it.
    static const bool same = framedigest::fonts() == kRecordedFonts;
    return same;
}

} // namespace

void TestWeatherFrames::initTestCase()
{
    // Other fonts do not skip the case: the frames are still drawn, so a crash in painting would
    // show, but no digest is checked.
    if (!sameFontsAsRecorded())
        qInfo("Other fonts than those the digests were recorded with (%s): the digests are not compared",
              framedigest::fonts().constData());
}

void TestWeatherFrames::frames_data()
{
    QTest::addColumn<int>("condition");
    QTest::addColumn<bool>("map");
    QTest::addColumn<qint64>("ms");
    // Ten conditions at five moments make 50 rows, and the map adds five more, 55 in all, matching
    // the entries in recorded().
    for (int condition = 0; condition < kConditions; ++condition)
        for (qint64 ms : {0, 350, 1040, 4000, 8600})
            QTest::newRow(caseName(condition, false, ms).constData()) << condition << false << ms;
    for (qint64 ms : {0, 150, 300, 1040, 8600})
        QTest::newRow(caseName(int(WeatherCondition::Rain), true, ms).constData())
            << int(WeatherCondition::Rain) << true << ms;
}

void TestWeatherFrames::frames()
{
    QFETCH(int, condition);
    QFETCH(bool, map);
    QFETCH(qint64, ms);
    const QByteArray first = framedigest::of(drawn(condition, map, ms));
    // The picture in between differs in condition, layout and moment, and its result is dropped.
    // The remainder turns condition 9 into 0. Anything that painting keeps from one call to the
    // next would then show in the second digest.
    drawn((condition + 1) % kConditions, !map, ms + 1000);
    const QByteArray digests = first + ' ' + framedigest::of(drawn(condition, map, ms));
    // An unknown key gives an empty array, so a row without a recorded entry fails here rather
    // than passing unnoticed.
    if (sameFontsAsRecorded())
        QCOMPARE(digests, recorded().value(caseName(condition, map, ms)));
}

namespace {

const QHash<QByteArray, QByteArray> &recorded()
{
    // Each value holds the digests of the first and second drawing with one space between, as
    // frames() joins them. The two halves are equal throughout, so a failure whose halves differ
    // points to state left behind by the drawing in between, while equal halves that do not match
    // point to a changed picture.
    static const QHash<QByteArray, QByteArray> digests = {
        {"board 0 0", "2e372f23bc2b3c09 2e372f23bc2b3c09"},    {"board 0 350", "f11f9310b6b82e26 f11f9310b6b82e26"},
        {"board 0 1040", "4b7b972b38ddf77f 4b7b972b38ddf77f"}, {"board 0 4000", "13045586989e6d8e 13045586989e6d8e"},
        {"board 0 8600", "c8efe10d08901cd1 c8efe10d08901cd1"}, {"board 1 0", "824be3ca9e48e533 824be3ca9e48e533"},
        {"board 1 350", "a12551b9d67621a5 a12551b9d67621a5"},  {"board 1 1040", "d26606bac3114c17 d26606bac3114c17"},
        {"board 1 4000", "884d7dac76e12c70 884d7dac76e12c70"}, {"board 1 8600", "4757f48603320f38 4757f48603320f38"},
        {"board 2 0", "282401a5537a1c81 282401a5537a1c81"},    {"board 2 350", "6b3cb8be2f41dbc5 6b3cb8be2f41dbc5"},
        {"board 2 1040", "3e8a77556d3eb00c 3e8a77556d3eb00c"}, {"board 2 4000", "2ffae25f62b80f2a 2ffae25f62b80f2a"},
        {"board 2 8600", "5b9d1bbba2201509 5b9d1bbba2201509"}, {"board 3 0", "d99b07b5fc6be3f9 d99b07b5fc6be3f9"},
        {"board 3 350", "7e55d78a1e3db60c 7e55d78a1e3db60c"},  {"board 3 1040", "f0c7af8cd97c0e9a f0c7af8cd97c0e9a"},
        {"board 3 4000", "83d5b4f0695abc6c 83d5b4f0695abc6c"}, {"board 3 8600", "9631ce60c264938f 9631ce60c264938f"},
        {"board 4 0", "088f146374b1316c 088f146374b1316c"},    {"board 4 350", "b087b86accef6b76 b087b86accef6b76"},
        {"board 4 1040", "c20670cc74f45f06 c20670cc74f45f06"}, {"board 4 4000", "dac0622038172f05 dac0622038172f05"},
        {"board 4 8600", "254a9ffaa41a6e7d 254a9ffaa41a6e7d"}, {"board 5 0", "9b72b13675e6f1c5 9b72b13675e6f1c5"},
        {"board 5 350", "2e1e6aa7ced2644e 2e1e6aa7ced2644e"},  {"board 5 1040", "d970ea9dc9430652 d970ea9dc9430652"},
        {"board 5 4000", "6559b5a1f123036a 6559b5a1f123036a"}, {"board 5 8600", "728bb8ad7978a909 728bb8ad7978a909"},
        {"board 6 0", "45d44fe2dc36c253 45d44fe2dc36c253"},    {"board 6 350", "7b9e1c9abf88b8c7 7b9e1c9abf88b8c7"},
        {"board 6 1040", "b8f5ca83153bbe56 b8f5ca83153bbe56"}, {"board 6 4000", "89e22cbf20cb604e 89e22cbf20cb604e"},
        {"board 6 8600", "500ff8cc34e32e68 500ff8cc34e32e68"}, {"board 7 0", "090bfaf9219773ef 090bfaf9219773ef"},
        {"board 7 350", "a83a4db03d21f936 a83a4db03d21f936"},  {"board 7 1040", "61c7178dac67ed1a 61c7178dac67ed1a"},
        {"board 7 4000", "e66b80efb2c6a80b e66b80efb2c6a80b"}, {"board 7 8600", "8bef0ed0ff31ab70 8bef0ed0ff31ab70"},
        {"board 8 0", "f00239f7884552fa f00239f7884552fa"},    {"board 8 350", "dc2dddea906c2094 dc2dddea906c2094"},
        {"board 8 1040", "979249f13284f4f9 979249f13284f4f9"}, {"board 8 4000", "3e8d80876d0fd67a 3e8d80876d0fd67a"},
        {"board 8 8600", "7ce247d929fce8f0 7ce247d929fce8f0"}, {"board 9 0", "5b73827a8f4c780a 5b73827a8f4c780a"},
        {"board 9 350", "407b3c45140ebac2 407b3c45140ebac2"},  {"board 9 1040", "53a478244d4869fe 53a478244d4869fe"},
        {"board 9 4000", "88e50c6efe1046ec 88e50c6efe1046ec"}, {"board 9 8600", "e15c95775ba64038 e15c95775ba64038"},
        {"map 3 0", "91847c6961274e69 91847c6961274e69"},      {"map 3 150", "77f7db09a86a30cc 77f7db09a86a30cc"},
        {"map 3 300", "5f9e08259f9469a9 5f9e08259f9469a9"},    {"map 3 1040", "18c9f9493a55a11a 18c9f9493a55a11a"},
        {"map 3 8600", "e9d6e2966a89a999 e9d6e2966a89a999"},
    };
    return digests;
}

} // namespace

QTEST_MAIN(TestWeatherFrames)
#include "tst_weatherframes.moc"
