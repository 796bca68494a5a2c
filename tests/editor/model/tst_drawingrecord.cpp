/*
 * Checks how a Drawing is read from JSON and written back: which strokes are kept, how their
 * values are limited and rounded, and which keys are left out. Tables of small JSON texts go
 * through read(), and the expected columns hold the values after clean-up, not those in the text.
 * Each kept stroke is then written and read once more, which must change nothing. The remaining
 * tests cover the older point arrays, the limits on list sizes and the keys written for default
 * values.
 */
#include "editor/model/animation.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using namespace editor;

class TestDrawingRecord : public QObject
{
    Q_OBJECT

private slots:
    void strokes_data();
    void strokes();
    void drawingKeys_data();
    void drawingKeys();
    void oldPointsWrittenAsTriples();
    void caps();
    void writesOnlyStrokesByDefault();
};

namespace {

// Text that does not parse gives an empty object and so a default Drawing, without an error. A
// slip in a test's JSON therefore shows up as default values.
Drawing read(const QByteArray &json)
{
    return Drawing::fromJson(QJsonDocument::fromJson(json).object());
}

} // namespace

void TestDrawingRecord::strokes_data()
{
    QTest::addColumn<QByteArray>("stroke");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QString>("colour");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("at");
    QTest::addColumn<QList<double>>("p");
    // A point is three numbers: x, y and time. Two numbers make no whole point, so the stroke is
    // dropped; the other columns of this row are not looked at.
    QTest::newRow("two numbers") << QByteArray(R"({"p":[0.1,0.2]})") << 0 << "" << "" << 0.0 << 0.0 << QList<double>();
    // The fourth number starts a point that is never finished and is cut off. The row also shows
    // the defaults for a missing tool, colour and width.
    QTest::newRow("four numbers") << QByteArray(R"({"p":[0.1,0.2,0.5,0.9]})") << 1 << "pen" << "#ff4646" << 8.0 << 0.0
                                  << QList<double> {0.1, 0.2, 0.5};
    // Times may not run backwards: the second point's 0.3 is raised to 0.5, the time of the point
    // before it.
    QTest::newRow("times raised") << QByteArray(R"({"p":[0.1,0.1,0.5,0.2,0.2,0.3]})") << 1 << "pen" << "#ff4646" << 8.0
                                  << 0.0 << QList<double> {0.1, 0.1, 0.5, 0.2, 0.2, 0.5};
    // A tool name that is not known turns into "pen" and the stroke stays. The next row gives
    // "Pen" with a capital and gets "pen" as well.
    QTest::newRow("eraser") << QByteArray(R"({"tool":"eraser","p":[0,0,0]})") << 1 << "pen" << "#ff4646" << 8.0 << 0.0
                            << QList<double> {0, 0, 0};
    QTest::newRow("Pen") << QByteArray(R"({"tool":"Pen","p":[0,0,0]})") << 1 << "pen" << "#ff4646" << 8.0 << 0.0
                         << QList<double> {0, 0, 0};
    // An eight-digit colour is kept as it is, leading alpha digits included.
    QTest::newRow("neon") << QByteArray(R"({"tool":"neon","colour":"#8000ff00","p":[0,0,0]})") << 1 << "neon"
                          << "#8000ff00" << 8.0 << 0.0 << QList<double> {0, 0, 0};
    // Both values are out of range and move to the nearest limit: width 1000 to 400, and the time
    // -2 to 0.
    QTest::newRow("wide") << QByteArray(R"({"width":1000,"at":-2,"p":[0,0,0]})") << 1 << "pen" << "#ff4646" << 400.0
                          << 0.0 << QList<double> {0, 0, 0};
    // The width is raised to its lower limit of 0.5. The numbers are rounded too: the start
    // 2.00049 becomes 2, and the coordinate 0.123456789 becomes 0.12346, five decimals.
    QTest::newRow("thin") << QByteArray(R"({"width":0.1,"at":2.00049,"p":[0.123456789,0,0]})") << 1 << "pen"
                          << "#ff4646" << 0.5 << 2.0 << QList<double> {0.12346, 0, 0};
    QTest::newRow("bad colour") << QByteArray(R"({"colour":"nope","p":[0,0,0]})") << 1 << "pen" << "#ff4646" << 8.0
                                << 0.0 << QList<double> {0, 0, 0};
}

void TestDrawingRecord::strokes()
{
    QFETCH(QByteArray, stroke);
    QFETCH(int, count);
    const Drawing d = read("{\"strokes\":[" + stroke + "]}");
    QCOMPARE(d.strokes.size(), count);
    // There is no first stroke to look at, and first() on an empty list is not allowed.
    if (count == 0)
        return;
    const QJsonObject s = d.strokes.first();
    QTEST(s.value("tool").toString(), "tool");
    QTEST(s.value("colour").toString(), "colour");
    QTEST(s.value("width").toDouble(), "width");
    QTEST(s.value("at").toDouble(), "at");
    QList<double> p;
    for (const QJsonValue &v : s.value("p").toArray())
        p.append(v.toDouble());
    QTEST(p, "p");
    // One form: what is read is written back as it is.
    QCOMPARE(Drawing::fromJson(Drawing::toJson(d)), d);
}

void TestDrawingRecord::drawingKeys_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<double>("speed");
    QTest::addColumn<double>("fadeOut");
    // Speed is held between 0.25 and 8 and fadeOut between 0 and 60. The key a row leaves out must
    // come back as its default, 1 for speed and 0 for fadeOut.
    QTest::newRow("slow") << QByteArray(R"({"speed":0.1})") << 0.25 << 0.0;
    QTest::newRow("fast") << QByteArray(R"({"speed":20})") << 8.0 << 0.0;
    QTest::newRow("fade -3") << QByteArray(R"({"fadeOut":-3})") << 1.0 << 0.0;
    QTest::newRow("fade 90") << QByteArray(R"({"fadeOut":90})") << 1.0 << 60.0;
}

void TestDrawingRecord::drawingKeys()
{
    QFETCH(QByteArray, json);
    const Drawing d = read(json);
    QTEST(d.speed, "speed");
    QTEST(d.fadeOut, "fadeOut");
}

// Strokes saved with "points" pairs are kept, and saved again as triples.
void TestDrawingRecord::oldPointsWrittenAsTriples()
{
    const Drawing d = read(R"({"strokes":[{"tool":"arrow","points":[0.1,0.2,0.3,0.4],"times":[0,1.5]}]})");
    QCOMPARE(d.strokes.size(), 1);
    const QJsonObject s = Drawing::toJson(d).value("strokes").toArray().at(0).toObject();
    QVERIFY(!s.contains("points"));
    QCOMPARE(s.value("tool").toString(), QStringLiteral("arrow"));
    // Each pair is joined with the time at the same index: (0.1, 0.2) with 0 and (0.3, 0.4) with
    // 1.5.
    QCOMPARE(s.value("p").toArray(), (QJsonArray {0.1, 0.2, 0, 0.3, 0.4, 1.5}));
    // "p" wins over an old array in the same stroke.
    const Drawing both = read(R"({"strokes":[{"p":[0.5,0.5,0],"points":[0.1,0.2,0.3,0.4]}]})");
    // Three numbers are the one point from "p"; the two old pairs would have made six.
    QCOMPARE(both.strokes.first().value("p").toArray().size(), 3);
}

void TestDrawingRecord::caps()
{
    QJsonArray many;
    // Five strokes more than the limit, each valid by itself, so that the limit alone can explain
    // the missing ones.
    for (int i = 0; i < 10005; ++i)
        many.append(QJsonObject {{"p", QJsonArray {0.5, 0.5, 0}}});
    QCOMPARE(Drawing::fromJson(QJsonObject {{"strokes", many}}).strokes.size(), 10000);
    QJsonArray points;
    // Four points more than the limit of 65536. The times rise steadily, so none of them needs
    // raising.
    for (int i = 0; i < 65540; ++i) {
        points.append(0.5);
        points.append(0.5);
        points.append(i * 0.001);
    }
    const Drawing d = Drawing::fromJson(QJsonObject {{"strokes", QJsonArray {QJsonObject {{"p", points}}}}});
    // The limit counts points while the array holds three numbers for each, which makes 196608.
    QCOMPARE(d.strokes.first().value("p").toArray().size(), 65536 * 3);
}

void TestDrawingRecord::writesOnlyStrokesByDefault()
{
    Drawing d = read(R"({"strokes":[{"p":[0.5,0.5,0]}]})");
    // Speed and fadeOut still have their defaults here, so neither is written.
    QCOMPARE(Drawing::toJson(d).keys(), QStringList {"strokes"});
    d.speed = 2;
    QCOMPARE(Drawing::toJson(d).value("speed").toDouble(), 2.0);
    // QJsonObject gives its keys in sorted order, so "speed" comes before "strokes" however they
    // were inserted.
    QCOMPARE(Drawing::toJson(d).keys(), (QStringList {"speed", "strokes"}));
}

QTEST_GUILESS_MAIN(TestDrawingRecord)
#include "tst_drawingrecord.moc"
