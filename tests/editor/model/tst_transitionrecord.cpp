/*
 * Checks how a Transition is read from JSON and written back, and which input falls back to a
 * default. Reading is tolerant: a wrong type, a fraction or an unknown colour gives the default,
 * while whole numbers out of range move to the nearest limit. A tested function with rows takes
 * them from the _data function of the same name, which Qt Test runs first. The last two tests
 * write a record and read it again, so both directions must agree on the fields they set.
 */
#include "editor/model/transition.h"

#include <QJsonDocument>
#include <QtTest>

using namespace editor;

class TestTransitionRecord : public QObject
{
    Q_OBJECT

private slots:
    void reading_data();
    void reading();
    void defaultWritesThreeKeys();
    void writing_data();
    void writing();
    void roundTrip_data();
    void roundTrip();
};

namespace {

// Text that fails to parse gives an empty object rather than an error, so a typing slip in a row
// would read like the row with {}.
QJsonObject object(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

} // namespace

void TestTransitionRecord::reading_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<qint64>("length");
    QTest::addColumn<int>("ease");
    QTest::addColumn<int>("direction");
    QTest::addColumn<int>("softness");
    QTest::addColumn<QColor>("color");
    QTest::addColumn<bool>("set");

    const QColor black(0, 0, 0);
    // The empty object shows the defaults the other rows build on: ease 3, direction 0, softness
    // 10, opaque black.
    QTest::newRow("empty") << "{}" << "" << qint64(0) << 3 << 0 << 10 << black << false;
    QTest::newRow("wipe 25 dir 3") << R"({"kind":"wipe","length":"25","direction":3})" << "wipe" << qint64(25) << 3 << 3
                                   << 10 << black << true;
    // A whole JSON number is the same length as its text.
    QTest::newRow("length number") << R"({"kind":"wipe","length":25})" << "wipe" << qint64(25) << 3 << 0 << 10 << black
                                   << true;
    QTest::newRow("length fraction") << R"({"kind":"wipe","length":2.5})" << "wipe" << qint64(0) << 3 << 0 << 10
                                     << black << false;
    QTest::newRow("length -5") << R"({"kind":"wipe","length":"-5"})" << "wipe" << qint64(0) << 3 << 0 << 10 << black
                               << false;
    QTest::newRow("length letters") << R"({"kind":"wipe","length":"abc"})" << "wipe" << qint64(0) << 3 << 0 << 10
                                    << black << false;
    // The length survives alone, yet the transition isn't set: that takes both a kind and a length
    // above 0.
    QTest::newRow("kind number") << R"({"kind":5,"length":"2"})" << "" << qint64(2) << 3 << 0 << 10 << black << false;
    // Ease is held to 0 to 7, so 9 becomes 7 and -2 becomes 0. A fraction or text isn't a whole
    // number and gives the default 3, not the nearest limit.
    QTest::newRow("ease 9") << R"({"ease":9})" << "" << qint64(0) << 7 << 0 << 10 << black << false;
    QTest::newRow("ease -2") << R"({"ease":-2})" << "" << qint64(0) << 0 << 0 << 10 << black << false;
    QTest::newRow("ease 2.5") << R"({"ease":2.5})" << "" << qint64(0) << 3 << 0 << 10 << black << false;
    QTest::newRow("ease text") << R"({"ease":"5"})" << "" << qint64(0) << 3 << 0 << 10 << black << false;
    QTest::newRow("softness 150") << R"({"softness":150})" << "" << qint64(0) << 3 << 0 << 100 << black << false;
    QTest::newRow("softness -1") << R"({"softness":-1})" << "" << qint64(0) << 3 << 0 << 0 << black << false;
    // Direction is raised to 0 but has no upper limit at 12, unlike ease and softness.
    QTest::newRow("direction -3") << R"({"direction":-3})" << "" << qint64(0) << 3 << 0 << 10 << black << false;
    QTest::newRow("direction 12") << R"({"direction":12})" << "" << qint64(0) << 3 << 12 << 10 << black << false;
    QTest::newRow("upper-case colour") << R"({"color":"#FF8800"})" << "" << qint64(0) << 3 << 0 << 10
                                       << QColor(255, 136, 0) << false;
    // The written alpha stays: a half-transparent dip.
    QTest::newRow("colour alpha") << R"({"color":"#80ffffff"})" << "" << qint64(0) << 3 << 0 << 10
                                  << QColor(255, 255, 255, 128) << false;
    // Text that names no colour reads as the default, which is what a write of it stores.
    QTest::newRow("colour no name") << R"({"color":"nothing"})"
                                    << "" << qint64(0) << 3 << 0 << 10 << black << false;
    QTest::newRow("colour empty") << R"({"color":""})"
                                  << "" << qint64(0) << 3 << 0 << 10 << black << false;
}

void TestTransitionRecord::reading()
{
    QFETCH(QString, json);
    const Transition t = Transition::fromJson(object(json.toUtf8().constData()));
    // QTEST compares with the column of the current row and needs the same type on both sides,
    // hence the casts.
    QTEST(t.kind, "kind");
    QTEST(qint64(t.length), "length");
    QTEST(int(t.ease), "ease");
    QTEST(int(t.direction), "direction");
    QTEST(int(t.softness), "softness");
    QTEST(t.color, "color");
    QTEST(t.isSet(), "set");
}

void TestTransitionRecord::defaultWritesThreeKeys()
{
    const QJsonObject o = Transition::toJson(Transition());
    // QJsonObject returns its keys sorted, so this order says nothing about the order of writing.
    QCOMPARE(o.keys(), (QStringList {"ease", "kind", "length"}));
    QCOMPARE(o.value("kind").toString(), QString());
    QCOMPARE(o.value("length").toString(), QStringLiteral("0"));
    QCOMPARE(o.value("ease").toInt(), 3);
    QVERIFY(!Transition().isSet());
    QCOMPARE(Transition::fromJson(QJsonObject()), Transition());
}

void TestTransitionRecord::writing_data()
{
    QTest::addColumn<QColor>("color");
    QTest::addColumn<QString>("written");
    QTest::newRow("upper-case read") << QColor(255, 136, 0) << "#ff8800";
    // Colours with any transparency are written with the alpha first, as Qt names them; 128 is 80
    // in hex. Opaque black is the default and reads back from no text at all.
    QTest::newRow("half white") << QColor(255, 255, 255, 128) << "#80ffffff";
    QTest::newRow("transparent black") << QColor(0, 0, 0, 0) << "#00000000";
    QTest::newRow("opaque black") << QColor(0, 0, 0) << "";
}

void TestTransitionRecord::writing()
{
    QFETCH(QColor, color);
    QFETCH(QString, written);
    Transition t;
    t.kind = "dip";
    t.length = 4;
    t.color = color;
    const QJsonObject o = Transition::toJson(t);
    QCOMPARE(o.value("color").toString(), written);
    QCOMPARE(Transition::fromJson(o).color, color);
}

void TestTransitionRecord::roundTrip_data()
{
    QTest::addColumn<int>("direction");
    QTest::addColumn<int>("ease");
    QTest::addColumn<int>("softness");
    QTest::addColumn<qint64>("length");
    QTest::addColumn<QString>("image");
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << 0 << 3 << 10 << qint64(25) << "" << "";
    QTest::newRow("all") << 7 << 0 << 0 << qint64(1) << "/x/luma.png" << "Mine";
    // Upper limits of ease and softness, with a length that doesn't fit in 32 bits.
    QTest::newRow("far") << 40 << 7 << 100 << qint64(123456789012) << "" << "n";
}

void TestTransitionRecord::roundTrip()
{
    Transition t;
    t.kind = "kosmosRings";
    QFETCH(int, direction);
    QFETCH(int, ease);
    QFETCH(int, softness);
    QFETCH(qint64, length);
    QFETCH(QString, image);
    QFETCH(QString, name);
    t.direction = direction;
    t.ease = ease;
    t.softness = softness;
    t.length = length;
    t.image = image;
    t.name = name;
    t.color = QColor(30, 185, 160);
    QCOMPARE(Transition::fromJson(Transition::toJson(t)), t);
}

QTEST_GUILESS_MAIN(TestTransitionRecord)
#include "tst_transitionrecord.moc"
