/*
 * Checks the JSON text form of a Setup in both directions, and the camera move that a Setup
 * describes. readSetup never fails: unreadable text gives the defaults, and single bad values are
 * replaced or brought into range. writeSetup leaves out much of what equals a default, so a
 * missing key has a meaning of its own when the text is read back. The round trip test ties both
 * together, and the last test calls cameraAt with chosen times instead of waiting for a clock.
 */
#include "studio/graphics/studio3d/setup.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <cmath>
#include <functional>

using namespace Studio3D;

namespace {

// Parses the text again so that the tests compare keys and values and do not depend on spacing or
// key order.
QJsonObject written(const Setup &s)
{
    const QJsonDocument doc = QJsonDocument::fromJson(writeSetup(s).toUtf8());
    return doc.object();
}

QStringList sortedKeys(const QJsonObject &o)
{
    QStringList keys = o.keys();
    keys.sort();
    return keys;
}

using Pick = std::function<double(const Setup &)>;

} // namespace

// Lets a QVariant carry a Pick, which QTest needs to store it in a data column. The macro
// specialises a Qt template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Pick)

class TestSetup : public QObject
{
    Q_OBJECT

private slots:
    void unreadableTextGivesDefaults_data();
    void unreadableTextGivesDefaults();
    void defaultIsWrittenWithFewKeys();
    void readingRules_data();
    void readingRules();
    void writingRules();
    void everyFieldSurvivesWriteAndRead();
    void moveEasesOnTheGivenClock_data();
    void moveEasesOnTheGivenClock();
};

void TestSetup::unreadableTextGivesDefaults_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    QTest::newRow("array") << QStringLiteral("[1,2]");
    QTest::newRow("null") << QStringLiteral("null");
    // The lens of 50 comes before the break, yet the test expects 35: a text that breaks off is
    // dropped whole, not read up to that point.
    QTest::newRow("cut") << QStringLiteral("{\"free\":{\"lens\":50},\"desk\":");
}

void TestSetup::unreadableTextGivesDefaults()
{
    QFETCH(QString, text);
    const Setup s = readSetup(text);
    QVERIFY(!s.free);
    QCOMPARE(s.lens, 35.0);
    // -1 means that the set-up makes no choice about the desk, unlike 0 and 1. It is also what a
    // text without the key gives.
    QCOMPARE(s.desk, -1);
    QCOMPARE(s.motion, 0);
    QCOMPARE(s.motionSize, 0.5);
    QCOMPARE(s.exposure, 1.0);
    QCOMPARE(s.shine, -1.0);
    QCOMPARE(s.blur, 0.35);
    QCOMPARE(s.glow, 0.4);
    QVERIFY(s.shadows);
}

void TestSetup::defaultIsWrittenWithFewKeys()
{
    const QJsonObject o = written(Setup());
    // These five keys are present even when they hold nothing of note. Others, such as free,
    // panels, motion and desk, appear once they differ from the default.
    QCOMPARE(sortedKeys(o), (QStringList{"camera", "lifts", "look", "screens", "sizes"}));
    QCOMPARE(o.value("camera").toString(), QString());
    QVERIFY(o.value("screens").isObject());
    QVERIFY(o.value("sizes").toArray().isEmpty());
    QCOMPARE(sortedKeys(o.value("look").toObject()), (QStringList{"blur", "exposure", "glow", "shadows", "shine"}));

    // A model camera with two people, the second from scene 17.
    Setup wide;
    wide.camera = "Wide";
    // One entry other than 0 is enough for the whole list to be written. The leading 0 has to
    // stay, as an entry belongs to a person by its index.
    wide.peopleScenes = {0, 17};
    const QJsonObject w = written(wide);
    QCOMPARE(sortedKeys(w), (QStringList{"camera", "lifts", "look", "peopleScenes", "screens", "sizes"}));
    QCOMPARE(w.value("peopleScenes").toArray(), (QJsonArray{"0", "17"}));
}

void TestSetup::readingRules_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Pick>("pick");
    QTest::addColumn<double>("expected");

    // Each pick turns one field into a double, so that a single table can test fields of different
    // types.
    const Pick free = [](const Setup &s) { return double(s.free); };
    const Pick lens = [](const Setup &s) { return s.lens; };
    const Pick moveMs = [](const Setup &s) { return double(s.moveMs); };
    const Pick start = [](const Setup &s) { return double(s.moveStart); };
    const Pick desk = [](const Setup &s) { return double(s.desk); };
    const Pick motion = [](const Setup &s) { return double(s.motion); };
    // The -9 is returned when the list is too short. No row expects it, so a dropped entry cannot
    // pass for a value that was read.
    const Pick size0 = [](const Setup &s) { return s.sizes.value(0, -9); };
    const Pick size1 = [](const Setup &s) { return s.sizes.value(1, -9); };
    const Pick turn0 = [](const Setup &s) { return s.turns.value(0, -9); };
    const Pick turn1 = [](const Setup &s) { return s.turns.value(1, -9); };
    const Pick turn2 = [](const Setup &s) { return s.turns.value(2, -9); };
    const Pick width = [](const Setup &s) { return s.panels.value(0).width; };
    const Pick bright = [](const Setup &s) { return s.parts.value("a").bright; };
    const Pick hue = [](const Setup &s) { return s.parts.value("a").hue; };
    const Pick sat = [](const Setup &s) { return s.parts.value("a").sat; };
    const Pick exposure = [](const Setup &s) { return s.exposure; };
    const Pick shine = [](const Setup &s) { return s.shine; };
    const Pick glow = [](const Setup &s) { return s.glow; };
    const Pick scene0 = [](const Setup &s) { return double(s.peopleScenes.value(0, -9)); };
    const Pick scene1 = [](const Setup &s) { return double(s.peopleScenes.value(1, -9)); };
    const Pick screen = [](const Setup &s) { return double(s.screens.value("S", -9)); };
    // Takes the last digit while the id is still a 64-bit integer. As a double, 9007199254740993
    // would become 9007199254740992 and the row could not tell the two apart.
    const Pick lastDigit = [](const Setup &s) { return double(s.screens.value("S", 0) % 10); };
    const Pick posX = [](const Setup &s) { return double(s.position.x()); };
    const Pick posZ = [](const Setup &s) { return double(s.position.z()); };
    const double nan = std::nan("");

    // An empty object does not switch the free camera on; a lens alone does, as the row after next
    // shows.
    QTest::newRow("free empty") << "{\"free\":{}}" << free << 0.0;
    // The lens is kept between 8 and 300, so 400 becomes 300 and 2 becomes 8. A lens given as text
    // is not converted but gives the default 35.
    QTest::newRow("free lens 400") << "{\"free\":{\"lens\":400}}" << lens << 300.0;
    QTest::newRow("free lens 400 is free") << "{\"free\":{\"lens\":400}}" << free << 1.0;
    QTest::newRow("lens 2") << "{\"free\":{\"lens\":2}}" << lens << 8.0;
    QTest::newRow("lens text") << "{\"free\":{\"lens\":\"50\"}}" << lens << 35.0;
    QTest::newRow("vector short") << "{\"free\":{\"position\":[4]}}" << posX << 4.0;
    QTest::newRow("vector text element") << "{\"free\":{\"position\":[1,2,\"z\"]}}" << posZ << 0.0;
    // The duration is kept between 0 and 60000. A fraction is not rounded but counts as no number,
    // so 1.5 gives 0.
    QTest::newRow("ms over") << "{\"free\":{\"move\":{\"ms\":90000}}}" << moveMs << 60000.0;
    QTest::newRow("ms negative") << "{\"free\":{\"move\":{\"ms\":-5}}}" << moveMs << 0.0;
    QTest::newRow("ms fraction") << "{\"free\":{\"move\":{\"ms\":1.5}}}" << moveMs << 0.0;
    // The start time may be a string of digits or a number. Digits followed by letters are not
    // read in part: "12ab" gives 0, not 12.
    QTest::newRow("start digits") << "{\"free\":{\"move\":{\"start\":\"1700000000123\"}}}" << start << 1700000000123.0;
    QTest::newRow("start number") << "{\"free\":{\"move\":{\"start\":1700000000123}}}" << start << 1700000000123.0;
    QTest::newRow("start letters") << "{\"free\":{\"move\":{\"start\":\"12ab\"}}}" << start << 0.0;
    QTest::newRow("desk false") << "{\"desk\":false}" << desk << 0.0;
    QTest::newRow("desk true") << "{\"desk\":true}" << desk << 1.0;
    // A key that is present with null counts as a desk, while a missing key leaves the choice
    // open.
    QTest::newRow("desk null") << "{\"desk\":null}" << desk << 1.0;
    QTest::newRow("desk missing") << "{}" << desk << -1.0;
    // Whole numbers are held between 0 and 4, while a fraction such as 2.5 gives 0, as with the
    // duration.
    QTest::newRow("motion 9") << "{\"motion\":9}" << motion << 4.0;
    QTest::newRow("motion -1") << "{\"motion\":-1}" << motion << 0.0;
    QTest::newRow("motion fraction") << "{\"motion\":2.5}" << motion << 0.0;
    // The text entry becomes 2.4 instead of being skipped, so 1.8 stays at index 1 and with its
    // person.
    QTest::newRow("sizes text") << "{\"sizes\":[\"x\",1.8]}" << size0 << 2.4;
    QTest::newRow("sizes number") << "{\"sizes\":[\"x\",1.8]}" << size1 << 1.8;
    QTest::newRow("turns number") << "{\"turns\":[10,null,\"x\"]}" << turn0 << 10.0;
    // NaN stands for a turn that is not set. Null and text both lead to it, so 0 remains a real
    // angle.
    QTest::newRow("turns null") << "{\"turns\":[10,null,\"x\"]}" << turn1 << nan;
    QTest::newRow("turns text") << "{\"turns\":[10,null,\"x\"]}" << turn2 << nan;
    QTest::newRow("panel wide") << "{\"panels\":[{\"width\":100}]}" << width << 30.0;
    QTest::newRow("panel narrow") << "{\"panels\":[{\"width\":0}]}" << width << 0.2;
    QTest::newRow("panel not object") << "{\"panels\":[7]}" << width << 1.6;
    QTest::newRow("look bright") << "{\"parts\":{\"a\":{\"bright\":5,\"hue\":-200,\"sat\":-1}}}" << bright << 3.0;
    // The hue is cut off at the limit and not wrapped round: -200 gives -180, not 160.
    QTest::newRow("look hue") << "{\"parts\":{\"a\":{\"bright\":5,\"hue\":-200,\"sat\":-1}}}" << hue << -180.0;
    QTest::newRow("look sat") << "{\"parts\":{\"a\":{\"bright\":5,\"hue\":-200,\"sat\":-1}}}" << sat << 0.0;
    QTest::newRow("exposure 0") << "{\"look\":{\"exposure\":0}}" << exposure << 0.25;
    QTest::newRow("shine -3") << "{\"look\":{\"shine\":-3}}" << shine << -1.0;
    QTest::newRow("glow 2") << "{\"look\":{\"glow\":2}}" << glow << 1.0;
    QTest::newRow("scene string") << "{\"peopleScenes\":[\"0\",\"17\"]}" << scene1 << 17.0;
    QTest::newRow("scene number") << "{\"peopleScenes\":[0,17]}" << scene1 << 17.0;
    // Ids are read leniently: true counts as 1 and false as 0, and a fraction is rounded, so 16.6
    // gives 17. That differs from motion and duration, where a fraction gives 0.
    QTest::newRow("scene true") << "{\"peopleScenes\":[true]}" << scene0 << 1.0;
    QTest::newRow("scene false") << "{\"peopleScenes\":[false,null,{}]}" << scene0 << 0.0;
    QTest::newRow("scene minus") << "{\"peopleScenes\":[\"-1\"]}" << scene0 << -1.0;
    QTest::newRow("scene rounded") << "{\"peopleScenes\":[16.6]}" << scene0 << 17.0;
    QTest::newRow("screen id") << "{\"screens\":{\"S\":\"42\"}}" << screen << 42.0;
    // Beyond a double's 53 bits: the string keeps the last digit.
    QTest::newRow("screen big id") << "{\"screens\":{\"S\":\"9007199254740993\"}}" << lastDigit << 3.0;
}

void TestSetup::readingRules()
{
    QFETCH(QString, text);
    QFETCH(Pick, pick);
    QFETCH(double, expected);
    const double got = pick(readSetup(text));
    // NaN is not equal even to itself, so rows that expect it are checked with isnan.
    if (std::isnan(expected))
        QVERIFY2(std::isnan(got), qPrintable(QString::number(got)));
    else
        QCOMPARE(got, expected);
}

void TestSetup::writingRules()
{
    Setup s;
    // JSON has no form for NaN or infinity, so both are written as null. Read back, both are NaN
    // and the infinity is gone.
    s.turns = {std::nan(""), 5.0, INFINITY};
    // A list of nothing but zeros says the same as no list and is left out. The -1 further down is
    // not 0, so that list is written.
    s.peopleScenes = {0, 0};
    s.free = true;
    s.moveMs = 0;
    // The first panel is shown, which is the default and is not written. The second is hidden and
    // carries scene 3, which must come out as the string "3".
    s.panels = {Panel{}, Panel{false, 3, {}, 2.0, 0.0}};
    // A look equal to the default adds nothing, and with no other entry the whole parts key is
    // left out.
    s.parts.insert("same", PartLook{});
    s.motion = 0;
    // Without a motion the size is dropped too, so 0.8 does not survive and reading gives the
    // default 0.5.
    s.motionSize = 0.8;
    QJsonObject o = written(s);
    QCOMPARE(o.value("turns").toArray(), (QJsonArray{QJsonValue::Null, 5.0, QJsonValue::Null}));
    QVERIFY(!o.contains("peopleScenes"));
    QVERIFY(!o.contains("desk"));
    QVERIFY(o.value("free").isObject());
    QVERIFY(!o.value("free").toObject().contains("move"));
    QVERIFY(!o.value("panels").toArray().at(0).toObject().contains("shown"));
    QCOMPARE(o.value("panels").toArray().at(1).toObject().value("shown"), QJsonValue(false));
    QCOMPARE(o.value("panels").toArray().at(1).toObject().value("scene"), QJsonValue("3"));
    QVERIFY(!o.contains("parts"));
    QVERIFY(!o.contains("motion"));
    QVERIFY(!o.contains("motionSize"));
    QCOMPARE(readSetup(writeSetup(s)).motionSize, 0.5);

    s.peopleScenes = {-1};
    s.desk = 0;
    o = written(s);
    QCOMPARE(o.value("peopleScenes").toArray(), (QJsonArray{"-1"}));
    QCOMPARE(o.value("desk"), QJsonValue(false));
}

void TestSetup::everyFieldSurvivesWriteAndRead()
{
    // The values lie inside the limits that reading enforces, such as a lens of 50 or a duration
    // of 4000, because one outside them would come back changed. A new field needs a value here
    // that differs from its default, or its loss would go unnoticed.
    Setup s;
    s.camera = "Wide";
    // The largest 64-bit value comes back exactly only if the id never passes through a double.
    s.screens = {{"Wall", 7}, {"Big", Q_INT64_C(9223372036854775807)}};
    s.sizes = {1.8, 2.0};
    s.lifts = {0.0, 0.25};
    s.turns = {std::nan(""), -30.0};
    s.hiddenPeople = {1, 4};
    s.parts = {{"Floor", PartLook{false, 2.0, -45.0, 0.5}}};
    // Position, target, lens and move are read from inside the free object, so the free camera is
    // on here.
    s.free = true;
    s.position = {0.1f, 1.6f, 10.0f};
    s.target = {0.0f, 1.3f, -0.7f};
    s.lens = 50.0;
    s.moveFrom = {3.0f, 2.0f, 1.0f};
    s.moveFromTarget = {0.3f, 0.2f, 0.1f};
    s.moveStart = Q_INT64_C(1798372800123);
    s.moveMs = 4000;
    s.panels = {Panel{false, 12, {1.0f, 0.0f, -2.0f}, 3.5, 15.0}};
    // The empty second device has to survive, as the list is compared with its length and order.
    s.cams = {SetupCamera{"Camera 1", {1, 2, 3}, {4, 5, 6}, 24.0, 99, {"cam0", ""}}};
    s.camsMade = true;
    s.peopleScenes = {-1, 0, 31};
    s.desk = 1;
    s.court = "JORV_Court_Tennis";
    s.places = {{-1.0f, 0.1f, 2.0f}};
    // The motion must not be 0 here, or its size would not be written either.
    s.motion = int(Motion::Rails);
    s.motionSize = 0.75;
    s.exposure = 1.5;
    s.shine = 0.2;
    s.blur = 0.0;
    s.glow = 0.9;
    s.shadows = false;

    const Setup r = readSetup(writeSetup(s));
    QCOMPARE(r.camera, s.camera);
    QCOMPARE(r.screens, s.screens);
    QCOMPARE(r.sizes, s.sizes);
    QCOMPARE(r.lifts, s.lifts);
    // The list holds a NaN, so it cannot be compared as a whole like the sizes and lifts.
    QVERIFY(std::isnan(r.turns.at(0)));
    QCOMPARE(r.turns.at(1), -30.0);
    QCOMPARE(r.hiddenPeople, s.hiddenPeople);
    QCOMPARE(r.parts.size(), 1);
    const PartLook floor = r.parts.value("Floor");
    QVERIFY(!floor.shown);
    QCOMPARE(floor.bright, 2.0);
    QCOMPARE(floor.hue, -45.0);
    QCOMPARE(floor.sat, 0.5);
    QVERIFY(r.free);
    // Vectors are floats both ways, so no digit is lost or added.
    QCOMPARE(r.position, s.position);
    QCOMPARE(r.target, s.target);
    QCOMPARE(r.lens, 50.0);
    QCOMPARE(r.moveFrom, s.moveFrom);
    QCOMPARE(r.moveFromTarget, s.moveFromTarget);
    QCOMPARE(r.moveStart, s.moveStart);
    QCOMPARE(r.moveMs, 4000);
    QCOMPARE(r.panels.size(), 1);
    QCOMPARE(r.panels.at(0).shown, false);
    QCOMPARE(r.panels.at(0).scene, 12);
    QCOMPARE(r.panels.at(0).at, s.panels.at(0).at);
    QCOMPARE(r.panels.at(0).width, 3.5);
    QCOMPARE(r.panels.at(0).turn, 15.0);
    QCOMPARE(r.cams.size(), 1);
    QCOMPARE(r.cams.at(0).name, "Camera 1");
    QCOMPARE(r.cams.at(0).position, QVector3D(1, 2, 3));
    QCOMPARE(r.cams.at(0).target, QVector3D(4, 5, 6));
    QCOMPARE(r.cams.at(0).lens, 24.0);
    QCOMPARE(r.cams.at(0).scene, 99);
    QCOMPARE(r.cams.at(0).devices, (QStringList{"cam0", ""}));
    QVERIFY(r.camsMade);
    QCOMPARE(r.peopleScenes, s.peopleScenes);
    QCOMPARE(r.desk, 1);
    QCOMPARE(r.court, s.court);
    QCOMPARE(r.places, s.places);
    QCOMPARE(r.motion, s.motion);
    QCOMPARE(r.motionSize, 0.75);
    QCOMPARE(r.exposure, 1.5);
    QCOMPARE(r.shine, 0.2);
    QCOMPARE(r.blur, 0.0);
    QCOMPARE(r.glow, 0.9);
    QVERIFY(!r.shadows);
}

void TestSetup::moveEasesOnTheGivenClock_data()
{
    QTest::addColumn<qint64>("wallMs");
    QTest::addColumn<double>("x");
    // Must equal moveStart in the test below, as the rows are offsets from it.
    const qint64 start = Q_INT64_C(1798372800000);
    QTest::newRow("before start holds the start") << start - 1000 << 0.0;
    QTest::newRow("at start") << start << 0.0;
    QTest::newRow("half way eases to half") << start + 2000 << 5.0;
    // The move follows half a cosine wave, slow at both ends. After 1000 of 4000 ms x is 10 × (0.5
    // - 0.5 × 0.7071), about 1.46, where an even speed would give 2.5.
    QTest::newRow("quarter") << start + 1000 << 10.0 * (0.5 - 0.5 * std::cos(M_PI * 0.25));
    QTest::newRow("at end") << start + 4000 << 10.0;
    // After the end the camera stays at its goal; the move neither runs on nor starts again.
    QTest::newRow("long after") << start + 400000 << 10.0;
}

void TestSetup::moveEasesOnTheGivenClock()
{
    QFETCH(qint64, wallMs);
    QFETCH(double, x);
    Setup s;
    s.free = true;
    s.position = {10.0f, 0.0f, 0.0f};
    // The target moves along x just as the position does, while its z is the same at both ends and
    // must stay exactly -4.
    s.target = {10.0f, 0.0f, -4.0f};
    s.moveFrom = {0.0f, 0.0f, 0.0f};
    s.moveFromTarget = {0.0f, 0.0f, -4.0f};
    s.moveStart = Q_INT64_C(1798372800000);
    s.moveMs = 4000;
    QVector3D position;
    QVector3D target;
    s.cameraAt(wallMs, position, target);
    // The vectors hold floats while the expected x is a double, so a small difference is allowed.
    QVERIFY2(std::abs(position.x() - x) < 1e-4, qPrintable(QString::number(position.x())));
    QVERIFY(std::abs(target.x() - x) < 1e-4);
    QCOMPARE(target.z(), -4.0f);
}

QTEST_GUILESS_MAIN(TestSetup)
#include "tst_setup.moc"
