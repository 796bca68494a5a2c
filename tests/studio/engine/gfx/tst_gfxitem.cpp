/*
 * Checks GfxItem as plain data: the defaults of each type, reading from JSON, writing back, and
 * the limits applied on the way in. Reading starts from the defaults of the type named by "style"
 * and then lets the keys that are present replace them. Values out of range are clamped or ignored
 * rather than refused, so fromJson() yields a usable item for any of the inputs here. Nothing is
 * drawn.
 */
#include "studio/engine/gfx/gfxitem.h"

#include <QJsonDocument>
#include <QTest>

class TestGfxItem : public QObject
{
    Q_OBJECT

private slots:
    void defaultsOfType_data();
    void defaultsOfType();
    void readsKeys_data();
    void readsKeys();
    void writesSevenKeysAndReadsBack();
    void writesOptionalKeysOnlyWhenSet();
    void capsTextsAtEntry();
};

void TestGfxItem::defaultsOfType_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text1");
    QTest::addColumn<QString>("text2");
    QTest::addColumn<QColor>("accent");
    QTest::addColumn<int>("durationMs");
    const QColor gold(242, 183, 5);
    // Numbers below the basic range become 0 and those above it 26. An extended number that names
    // no type, such as 1056, ends at 26 as well.
    QTest::newRow("below basic") << -5 << 0 << "" << "" << gold << 4000;
    QTest::newRow("above basic") << 27 << 26 << "EXCLUSIVE" << "Only on our channel" << gold << 4000;
    QTest::newRow("invalid extended") << 1056 << 26 << "EXCLUSIVE" << "Only on our channel" << gold << 4000;
    // The countdown has a longer duration of its own, which the "ms kept" row of readsKeys_data()
    // relies on.
    QTest::newRow("countdown") << 13 << 13 << "STARTING IN" << "" << gold << 5000;
    QTest::newRow("breaking") << 11 << 11 << "BREAKING NEWS" << "Details in a moment" << QColor(204, 24, 36) << 4000;
    QTest::newRow("lower bar") << 17 << 17 << "Name Surname" << "Position, organisation" << gold << 4000;
    QTest::newRow("royal title") << 1203 << 1203 << "Name Surname" << "Position, organisation"
                                 << QColor(150, 100, 255) << 4000;
    QTest::newRow("donation") << 2000 << 2000 << "Viewer name" << "$5.00" << QColor(255, 106, 61) << 8000;
    QTest::newRow("football") << 1800 << 1800 << "ARARAT | PYUNIK" << "2 | 1" << QColor(40, 200, 110) << 4000;
}

void TestGfxItem::defaultsOfType()
{
    QFETCH(int, number);
    QFETCH(int, type);
    QFETCH(QString, text1);
    QFETCH(QString, text2);
    QFETCH(QColor, accent);
    QFETCH(int, durationMs);
    const GfxItem item = GfxItem::defaults(number);
    QCOMPARE(item.type, type);
    QCOMPARE(item.text1, text1);
    QCOMPARE(item.text2, text2);
    QCOMPARE(item.accent, accent);
    QCOMPARE(item.durationMs, durationMs);
}

void TestGfxItem::readsKeys_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text2");
    QTest::addColumn<QColor>("accent");
    QTest::addColumn<int>("durationMs");
    QTest::addColumn<int>("entrance");
    QTest::addColumn<int>("exit");
    const QColor gold(242, 183, 5);
    const QColor red(204, 24, 36);
    // Text that holds no JSON object gives the defaults of type 17, the same as an object without
    // a usable "style".
    QTest::newRow("empty text") << "" << 17 << "Position, organisation" << gold << 4000 << 0 << 0;
    QTest::newRow("array") << "[1,2]" << 17 << "Position, organisation" << gold << 4000 << 0 << 0;
    // An empty "t2" is a choice and clears the text; a missing "t2" keeps the default of the type.
    // The two must not be confused, or a cleared line would come back.
    QTest::newRow("cleared second text") << R"({"style":11,"t2":""})" << 11 << "" << red << 4000 << 0 << 0;
    QTest::newRow("kept second text") << R"({"style":11})" << 11 << "Details in a moment" << red << 4000 << 0 << 0;
    QTest::newRow("ms kept") << R"({"style":13})" << 13 << "" << gold << 5000 << 0 << 0;
    // "ms" is limited to 1000..60000: 500 becomes 1000 and 90000 becomes 60000.
    QTest::newRow("ms read") << R"({"style":13,"ms":2000})" << 13 << "" << gold << 2000 << 0 << 0;
    QTest::newRow("ms low") << R"({"style":13,"ms":500})" << 13 << "" << gold << 1000 << 0 << 0;
    QTest::newRow("ms high") << R"({"style":13,"ms":90000})" << 13 << "" << gold << 60000 << 0 << 0;
    QTest::newRow("bad colour") << R"({"style":17,"accent":"nocolour"})" << 17 << "Position, organisation" << gold
                                << 4000 << 0 << 0;
    // In the eight-digit form alpha comes first, so 80 is an alpha of 128 and the colour is pure
    // red.
    QTest::newRow("translucent") << R"({"style":17,"accent":"#80ff0000"})" << 17 << "Position, organisation"
                                 << QColor(255, 0, 0, 128) << 4000 << 0 << 0;
    // Motion numbers are limited to 0..11, so 25 becomes 11 and -3 becomes 0.
    QTest::newRow("motions clamped") << R"({"ai":25,"ao":-3})" << 17 << "Position, organisation" << gold << 4000
                                     << 11 << 0;
    QTest::newRow("non-integer style") << R"({"style":"x"})" << 17 << "Position, organisation" << gold << 4000 << 0
                                       << 0;
}

void TestGfxItem::readsKeys()
{
    QFETCH(QString, json);
    QFETCH(int, type);
    QFETCH(QString, text2);
    QFETCH(QColor, accent);
    QFETCH(int, durationMs);
    QFETCH(int, entrance);
    QFETCH(int, exit);
    const GfxItem item = GfxItem::fromJson(json);
    QCOMPARE(item.type, type);
    QCOMPARE(item.text2, text2);
    QCOMPARE(item.accent, accent);
    QCOMPARE(item.durationMs, durationMs);
    QCOMPARE(item.entrance, entrance);
    QCOMPARE(item.exit, exit);
}

void TestGfxItem::writesSevenKeysAndReadsBack()
{
    GfxItem item = GfxItem::defaults(1305);
    item.text1 = QStringLiteral("One | Two");
    const QString json = item.toJson();
    // Indented JSON puts a space after the colon of each key, compact JSON does not; the item's
    // texts contain no such sequence.
    QVERIFY(!json.contains(QLatin1String("\": "))); // compact
    const QJsonObject o = QJsonDocument::fromJson(json.toUtf8()).object();
    // QJsonObject returns its keys sorted, so the expected list is in alphabetical order. Keys for
    // motions, clock and pictures are absent because this item leaves them unset.
    QCOMPARE(o.keys(), QStringList({"accent", "color2", "ms", "style", "t1", "t2", "t3"}));
    QCOMPARE(o.value("accent").toString(), item.accent.name());
    // The item can only come back equal if its accent is opaque, since the colour is written
    // without alpha.
    QCOMPARE(GfxItem::fromJson(json), item);
}

void TestGfxItem::writesOptionalKeysOnlyWhenSet()
{
    GfxItem item = GfxItem::fromJson(R"({"ai":25,"ao":-3,"accent":"#80ff0000","cs":1700000000123.75,"cb":90,"l1":"a.png"})");
    // The fraction is cut off, not rounded, which would give ...124. A double holds whole numbers
    // of this size exactly, so the milliseconds survive JSON in both directions.
    QCOMPARE(item.clockStartMs, qint64(1700000000123));
    const QJsonObject o = item.toJsonObject();
    QCOMPARE(o.value("ai").toInt(), 11);
    // -3 was clamped to 0 while reading, and a motion of 0 counts as unset and is not written.
    QVERIFY(!o.contains("ao"));
    QVERIFY(!o.contains("l2"));
    QCOMPARE(o.value("l1").toString(), QStringLiteral("a.png"));
    QCOMPARE(o.value("cb").toInt(), 90);
    QCOMPARE(o.value("accent").toString(), QStringLiteral("#ff0000")); // alpha is not written
    QCOMPARE(qint64(o.value("cs").toDouble()), qint64(1700000000123));
}

void TestGfxItem::capsTextsAtEntry()
{
    // 9000 characters must be longer than both limits, otherwise the sizes compared below would be
    // those of the input.
    const QString longText(9000, QLatin1Char('x'));
    QJsonObject o{{"style", 17}, {"t1", longText}, {"t2", longText}};
    QCOMPARE(GfxItem::fromJsonObject(o).text1.size(), GfxItem::kMaxText);
    QCOMPARE(GfxItem::fromJsonObject(o).text2.size(), GfxItem::kMaxText);
    o.insert("style", 1300); // a ticker's running text may be longer
    // Only the first text of a ticker gets the higher limit; its second text is still cut at
    // kMaxText.
    QCOMPARE(GfxItem::fromJsonObject(o).text1.size(), GfxItem::kMaxRunningText);
    QCOMPARE(GfxItem::fromJsonObject(o).text2.size(), GfxItem::kMaxText);
}

// Runs without a GUI application, which is enough for colours and JSON. A test that needs fonts or
// widgets cannot be added here without changing this macro.
QTEST_GUILESS_MAIN(TestGfxItem)
#include "tst_gfxitem.moc"
