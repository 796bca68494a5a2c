// Design codes: reading the clip's recipe, the .jvcode file's checks and
// size limit, and writing it back with what the reader does not know.
#include "editor/graphics/designs/designcode.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

using namespace editor;

// Follows a design code from JSON or a file into an object and back, with the clamps, defaults and
// messages along the way. Two ways in are used: fromJson() takes any object and fills the gaps,
// while parse() and load() first demand the right format, version and size. The written form is
// held to be stable, so that reading and writing again changes nothing more. Most cases sit in a
// _data slot that feeds the slot of the same name, and files live in temporary folders, so the
// tests do not depend on one another.
class TestDesignCode : public QObject
{
    Q_OBJECT
private slots:
    void defaults();
    void parse_data();
    void parse();
    void lengthClamped_data();
    void lengthClamped();
    void wordsLimited();
    void sizeLimit_data();
    void sizeLimit();
    void saveKeepsTheRest();
    void readingClamps_data();
    void readingClamps();
    void layerReading();
    void writingRules();
    void limits();
    void bytesRoundTrip();
    void writtenOnceAndForAll_data();
    void writtenOnceAndForAll();
    void check_data();
    void check();
    void animated_data();
    void animated();
    void settingDefaults_data();
    void settingDefaults();
    void relativeImage();
    void kindNames_data();
    void kindNames();
};

// An empty object is enough for fromJson(): it asks for no format and leaves the name empty, where
// parse() gives a name of its own.
void TestDesignCode::defaults()
{
    const DesignCode c = DesignCode::fromJson(QJsonObject());
    QCOMPARE(c.name, QString());
    QCOMPARE(c.kind, QStringLiteral("title"));
    QCOMPARE(c.length, 5.0);
    QVERIFY(c.words.isEmpty());
}

// The last column has two uses: the name read when ok is true, the start of the message when it is
// false.
void TestDesignCode::parse_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("text");
    // No name in the file, so parse() supplies "Design".
    QTest::newRow("format alone") << QByteArray("{\"format\":\"jorv-design-code\"}") << true << "Design";
    // Versions below 1 are accepted as well; the version check refuses the newer one, as the row
    // for 2 shows.
    QTest::newRow("version 0") << QByteArray("{\"format\":\"jorv-design-code\",\"version\":0,\"name\":\"A\"}") << true
                               << "A";
    QTest::newRow("version -3") << QByteArray("{\"format\":\"jorv-design-code\",\"version\":-3,\"name\":\"B\"}") << true
                                << "B";
    QTest::newRow("version 2") << QByteArray("{\"format\":\"jorv-design-code\",\"version\":2}") << false
                               << "This design code was made by a newer JORV Editor; update the editor to open it.";
    QTest::newRow("array") << QByteArray("[]") << false << "This is not an JORV design code (.jvcode).";
    QTest::newRow("scene") << QByteArray("{\"format\":\"jorv-scene\"}") << false
                           << "This is not an JORV design code (.jvcode).";
    // The JSON reader's own words follow the colon. They are not pinned here, which is why the
    // test compares the start of the message.
    QTest::newRow("not JSON") << QByteArray("{\"format\":") << false << "This design code cannot be read: ";
}

// Besides the verdict this pins that a refused file leaves the caller's object as it was: the name
// set beforehand must survive.
void TestDesignCode::parse()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, ok);
    QFETCH(QString, text);
    DesignCode c;
    c.name = QStringLiteral("untouched");
    QString why;
    QCOMPARE(DesignCode::parse(bytes, &c, &why), ok);
    if (ok) {
        QCOMPARE(c.name, text);
    } else {
        QVERIFY2(why.startsWith(text), qPrintable(why));
        QCOMPARE(c.name, QStringLiteral("untouched"));
    }
}

// Lengths are pulled into 0.5 to 600 and not refused: 0.1 is read as 0.5 and 1000 as 600.
void TestDesignCode::lengthClamped_data()
{
    QTest::addColumn<double>("length");
    QTest::addColumn<double>("read");
    QTest::newRow("short") << 0.1 << 0.5;
    QTest::newRow("long") << 1000.0 << 600.0;
    QTest::newRow("inside") << 12.5 << 12.5;
}

void TestDesignCode::lengthClamped()
{
    QFETCH(double, length);
    QFETCH(double, read);
    QCOMPARE(DesignCode::fromJson({{QStringLiteral("length"), length}}).length, read);
}

// Gives 20 words of 300 characters each. The first 16 by key are kept, w00 to w15, and each text
// is cut to 200 characters.
void TestDesignCode::wordsLimited()
{
    QJsonObject words;
    // Two digits with a leading zero make the order of the keys the order of the numbers; without
    // it "w10" would sort before "w2".
    for (int i = 0; i < 20; ++i)
        words.insert(QStringLiteral("w%1").arg(i, 2, 10, QLatin1Char('0')), QString(300, QLatin1Char('x')));
    const DesignCode c = DesignCode::fromJson({{QStringLiteral("words"), words}});
    QCOMPARE(c.words.size(), 16);
    QCOMPARE(c.words.firstKey(), QStringLiteral("w00"));
    QCOMPARE(c.words.lastKey(), QStringLiteral("w15"));
    QCOMPARE(c.words.first().size(), 200);
}

void TestDesignCode::sizeLimit_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("ok");
    // The limit itself still loads: 2 * 1024 * 1024 is 2097152 bytes, and one more is refused.
    QTest::newRow("exactly 2 MiB") << qint64(2 * 1024 * 1024) << true;
    QTest::newRow("one byte more") << qint64(2 * 1024 * 1024 + 1) << false;
}

void TestDesignCode::sizeLimit()
{
    QFETCH(qint64, size);
    QFETCH(bool, ok);
    QTemporaryDir dir;
    QByteArray bytes("{\"format\":\"jorv-design-code\"}");
    // Blanks after the closing brace are legal JSON, so the padded file stays a valid design and
    // its size alone decides.
    bytes.append(QByteArray(size - bytes.size(), ' '));
    QFile f(dir.filePath(QStringLiteral("big.jvcode")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    // Closing writes out what is buffered, so load() sees the file at its full size.
    f.close();
    DesignCode c;
    QString why;
    QCOMPARE(DesignCode::load(f.fileName(), &c, &why), ok);
    if (!ok)
        QCOMPARE(why, QStringLiteral("The file could not be read."));
    // A folder's path is refused in the same way as a file that cannot be read.
    QVERIFY(!DesignCode::load(dir.path(), &c, &why));
}

// Saves a design with a palette, layers and a word, looks at the raw JSON, then loads it and
// writes it once more.
void TestDesignCode::saveKeepsTheRest()
{
    QTemporaryDir dir;
    const QJsonArray layers{QJsonObject{{QStringLiteral("tool"), QStringLiteral("ring")}, {QStringLiteral("r"), 90}}};
    DesignCode c = DesignCode::fromJson(
        {{QStringLiteral("name"), QStringLiteral("Ring")},
         {QStringLiteral("palette"), QJsonObject{{QStringLiteral("accent"), QStringLiteral("#ff8800")}}},
         {QStringLiteral("layers"), layers}});
    c.words.insert(QStringLiteral("title"), QStringLiteral("Hi"));
    const QString path = dir.filePath(QStringLiteral("ring.jvcode"));
    QString why;
    QVERIFY2(DesignCode::save(c, path, &why), qPrintable(why));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QJsonObject written = QJsonDocument::fromJson(f.readAll()).object();
    QCOMPARE(written.value(QStringLiteral("format")).toString(), QStringLiteral("jorv-design-code"));
    QCOMPARE(written.value(QStringLiteral("version")).toInt(), 1);
    // The layer came in without a colour. The reader gave it "accent", and that is written out
    // with the rest.
    QCOMPARE(written.value(QStringLiteral("layers")).toArray(),
             (QJsonArray{QJsonObject{{QStringLiteral("tool"), QStringLiteral("ring")},
                                     {QStringLiteral("colour"), QStringLiteral("accent")},
                                     {QStringLiteral("r"), 90}}}));
    QCOMPARE(written.value(QStringLiteral("palette")).toObject().value(QStringLiteral("accent")).toString(),
             QStringLiteral("#ff8800"));
    DesignCode back;
    QVERIFY(DesignCode::load(path, &back, &why));
    QCOMPARE(back.words.value(QStringLiteral("title")), QStringLiteral("Hi"));
    // Writing what was loaded gives the very object that is in the file, so a load and a save add
    // and lose nothing.
    QCOMPARE(DesignCode::toJson(back), written);
    // The parent folder does not exist and is not made; the save fails with a reason.
    QVERIFY(!DesignCode::save(c, dir.filePath(QStringLiteral("missing/ring.jvcode")), &why));
    QVERIFY(why.startsWith(QStringLiteral("The file could not be written: ")));
}

namespace {

// Wraps one layer in the smallest design fromJson() will read.
QJsonObject oneLayer(const QJsonObject &layer)
{
    return QJsonObject{{QStringLiteral("layers"), QJsonArray{layer}}};
}

// Text that is no JSON object comes out as an empty object here, so a slip in a literal shows up
// as missing fields and not as a parse error.
QJsonObject parseObject(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

} // namespace

// Each row sets one number outside its range, or none at all, and names the field to look at as
// "in.dur" or "loop.speed".
void TestDesignCode::readingClamps_data()
{
    QTest::addColumn<QByteArray>("layer");
    QTest::addColumn<QString>("what");
    QTest::addColumn<double>("value");
    // A duration of 0 is raised to 0.01, so a move never has a length of zero.
    QTest::newRow("dur 0") << QByteArray(R"({"tool":"rect","in":{"move":"fade","dur":0}})") << "in.dur" << 0.01;
    QTest::newRow("stagger 20") << QByteArray(R"({"tool":"rect","in":{"move":"fade","stagger":20}})") << "in.stagger"
                                << 10.0;
    // Even 1e300 comes down to 600, the same bound as the design's own length.
    QTest::newRow("at far") << QByteArray(R"({"tool":"rect","out":{"move":"fade","at":1e300}})") << "out.at" << 600.0;
    // Distance may be negative, so it is bounded below at -4000 and not at 0.
    QTest::newRow("distance") << QByteArray(R"({"tool":"rect","in":{"move":"slide","distance":-9000}})")
                              << "in.distance" << -4000.0;
    QTest::newRow("loop speed -1") << QByteArray(R"({"tool":"rect","loop":{"move":"pulse","speed":-1}})")
                                   << "loop.speed" << 0.0;
    QTest::newRow("loop amount") << QByteArray(R"({"tool":"rect","loop":{"move":"pulse","amount":1e9}})")
                                 << "loop.amount" << 10000.0;
    // A move given as an empty object still gets the default duration of 0.6.
    QTest::newRow("move defaults") << QByteArray(R"({"tool":"rect","in":{}})") << "in.dur" << 0.6;
}

void TestDesignCode::readingClamps()
{
    QFETCH(QByteArray, layer);
    QFETCH(QString, what);
    QFETCH(double, value);
    // value(0) gives a default layer if none was read, so a failure shows as a wrong number and
    // not as a crash.
    const DesignCode::Layer l = DesignCode::fromJson(oneLayer(QJsonDocument::fromJson(layer).object())).layers.value(0);
    // Turns the row's field name into the number read. A name that is not listed here reads as
    // 0.0, so a row for another field needs an entry as well.
    const QMap<QString, double> read = {{"in.dur", l.in.dur},         {"in.stagger", l.in.stagger},
                                        {"out.at", l.out.at},         {"in.distance", l.in.distance},
                                        {"loop.speed", l.loop.speed}, {"loop.amount", l.loop.amount}};
    QCOMPARE(read.value(what), value);
}

void TestDesignCode::layerReading()
{
    const DesignCode empty = DesignCode::fromJson(QJsonObject());
    QCOMPARE(empty.font, QStringLiteral("Segoe UI"));
    QVERIFY(empty.layers.isEmpty() && empty.palette.isEmpty() && empty.recipe.isEmpty());
    // Four elements: a text, a rect with settings of several types, a frame with a formula, and a
    // bare number in place of a layer.
    const DesignCode c = DesignCode::fromJson(parseObject(R"({"layers":[
        {"tool":"text","text":"{title}"},
        {"tool":"rect","x":"0.5+t","flag":true,"zz":3,"opacity":0.4},
        {"tool":"frame","w":"t*100"},
        7]})"));
    QCOMPARE(c.layers.size(), 4);
    // The colour a layer falls back to depends on its tool: "text" for text, "accent" for the rect
    // below.
    QCOMPARE(c.layers.at(0).colour, QStringLiteral("text"));
    QCOMPARE(c.layers.at(1).colour, QStringLiteral("accent"));
    // A formula is kept as text beside a plain number, here 0.5, which is also the default
    // settingDefaults() expects for x.
    QCOMPARE(c.layers.at(1).settings.value(QStringLiteral("x")), (DesignCode::Setting{0.5, QStringLiteral("0.5+t")}));
    // A setting is a number or a formula text; true is neither and is dropped.
    QVERIFY(!c.layers.at(1).settings.contains(QStringLiteral("flag")));
    // A number under an unknown name is kept on reading; check() is what reports such names.
    QCOMPARE(c.layers.at(1).settings.value(QStringLiteral("zz")).value, 3.0);
    // The number beside a formula is the tool's default, not the formula's result: "t*100" at t =
    // 0 would be 0, while a frame's width defaults to 900.
    QCOMPARE(c.layers.at(2).settings.value(QStringLiteral("w")).value, 900.0);
    // A non-object element is a layer of defaults.
    QCOMPARE(c.layers.at(3), DesignCode::Layer());
    QCOMPARE(c.layers.at(3).colour, QStringLiteral("accent"));
}

// Builds layers by hand with fields that do not suit their tool or move, and checks that the
// writer leaves those out.
void TestDesignCode::writingRules()
{
    DesignCode c;
    DesignCode::Layer text;
    text.tool = QStringLiteral("text");
    text.colour.clear();
    DesignCode::Layer rect;
    rect.tool = QStringLiteral("rect");
    // Text and font belong to the text tool; on a rect they are set here only to be left out.
    rect.text = QStringLiteral("ignored");
    rect.font = QStringLiteral("Serif");
    rect.in.move = QStringLiteral("slide");
    rect.out.move = QStringLiteral("fade");
    // A fade does not travel, so this distance must not appear in the written "out".
    rect.out.distance = 300;
    // A loop named "none" counts as no loop and is not written.
    rect.loop.move = QStringLiteral("none");
    c.layers = {text, rect};
    c.palette.insert(QStringLiteral("bg"), QColor(1, 2, 3));
    c.palette.insert(QStringLiteral("glass"), QColor(255, 255, 255, 64));
    const QJsonObject o = DesignCode::toJson(c);
    const QJsonArray layers = o.value(QStringLiteral("layers")).toArray();
    const QJsonObject t = layers.at(0).toObject();
    // The bold flag was left at its default and the colour was emptied, so neither is written.
    QVERIFY(!t.contains(QStringLiteral("bold")) && !t.contains(QStringLiteral("colour")));
    QCOMPARE(t.value(QStringLiteral("align")).toString(), QStringLiteral("center"));
    const QJsonObject r = layers.at(1).toObject();
    QVERIFY(!r.contains(QStringLiteral("text")) && !r.contains(QStringLiteral("font"))
            && !r.contains(QStringLiteral("align")) && !r.contains(QStringLiteral("loop")));
    // A slide writes the side it comes from even at its default, while the fade below writes just
    // its move and duration.
    QCOMPARE(r.value(QStringLiteral("in")).toObject(),
             (QJsonObject{{"move", "slide"}, {"dur", 0.6}, {"from", "left"}}));
    QCOMPARE(r.value(QStringLiteral("out")).toObject(), (QJsonObject{{"move", "fade"}, {"dur", 0.6}}));
    // An opaque colour is written as #rrggbb. With transparency the alpha comes first: 64 is 0x40,
    // so the white becomes #40ffffff.
    QCOMPARE(o.value(QStringLiteral("palette")).toObject(), (QJsonObject{{"bg", "#010203"}, {"glass", "#40ffffff"}}));
    QVERIFY(!o.contains(QStringLiteral("mood")) && !o.contains(QStringLiteral("recipe")));
    // An emptied colour reads back as the tool's default.
    QCOMPARE(DesignCode::fromJson(o).layers.at(0).colour, QStringLiteral("text"));
}

// Goes past three limits: 70 layers are cut to 64, the palette holds 16 colours and a layer holds
// 40 of its 50 settings.
void TestDesignCode::limits()
{
    QJsonArray many;
    for (int i = 0; i < 70; ++i)
        many.append(QJsonObject{{QStringLiteral("tool"), QStringLiteral("rect")}});
    // This key sorts before c00 to c15. If an unreadable colour took up a place, just 15 of the
    // good ones would fit and the count of 16 would fail.
    QJsonObject palette{{QStringLiteral("a"), QStringLiteral("not a colour")}};
    for (int i = 0; i < 16; ++i)
        palette.insert(QStringLiteral("c%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("#123456"));
    QJsonObject settings{{QStringLiteral("tool"), QStringLiteral("rect")}};
    for (int i = 0; i < 50; ++i)
        settings.insert(QStringLiteral("s%1").arg(i, 2, 10, QLatin1Char('0')), i);
    const DesignCode c = DesignCode::fromJson({{QStringLiteral("layers"), many}, {QStringLiteral("palette"), palette}});
    QCOMPARE(c.layers.size(), 64);
    QCOMPARE(c.palette.size(), 16);
    QVERIFY(!c.palette.contains(QStringLiteral("a")));
    // The 50 are the s00 to s49 entries; "tool" is a field of the layer and not one of its
    // settings.
    QCOMPARE(DesignCode::fromJson(oneLayer(settings)).layers.at(0).settings.size(), 40);
}

// Gives many fields a value other than the default, since the writer leaves defaults out and a
// lost field would otherwise go unnoticed.
void TestDesignCode::bytesRoundTrip()
{
    const DesignCode c = DesignCode::fromJson(parseObject(R"({"name":"Show","kind":"lower","mood":"calm",
        "length":7.5,"words":{"title":"Hello","sub":"World"},
        "palette":{"accent":"#ff8800","glass":"#80ffffff"},"recipe":{"layout":"bar"},
        "layers":[{"tool":"text","text":"{title}","italic":true,"upper":true,"bold":false,"size":"90+t",
                   "in":{"move":"letters","stagger":0.05,"distance":40,"ease":"back"},
                   "out":{"move":"wipe","from":"center","at":6},
                   "loop":{"move":"float","amount":8,"speed":2}},
                  {"tool":"image","image":"/tmp/p.png","colour2":"accent2","shape":"radial","w":300}]})"));
    const QByteArray bytes = DesignCode::toBytes(c);
    DesignCode back;
    QString why;
    QVERIFY2(DesignCode::parse(bytes, back, &why), qPrintable(why));
    QCOMPARE(back, c);
    // Equal objects are not enough: the bytes must match too, which also holds the order and the
    // form of the numbers steady.
    QCOMPARE(DesignCode::toBytes(back), bytes);
}

// Each row names a seed file and the problems reported on the first reading alone, beyond the one
// reported every time.
void TestDesignCode::writtenOnceAndForAll_data()
{
    QTest::addColumn<QString>("seed");
    QTest::addColumn<QStringList>("said");
    // The first found by fuzzing: a text layer's colour left empty.
    QTest::newRow("an empty colour") << "empty-colour.json" << QStringList();
    QTest::newRow("an unreadable palette colour")
        << "unreadable-palette-colour.json"
        << QStringList{"Palette: the colour \"#ff00/0\" of \"accent\" cannot be read; it is left out."};
}

// Whatever the reader takes, the writer writes the same bytes every time
// after the first; what it cannot read is said, then left out for good.
void TestDesignCode::writtenOnceAndForAll()
{
    QFETCH(QString, seed);
    QFETCH(QStringList, said);
    // The source folder has to be a string literal set by the build, because it is joined to the
    // path while compiling.
    QFile f(QStringLiteral(JORV_SOURCE_DIR "/fuzz/designs/corpus/designcode/") + seed);
    QVERIFY(f.open(QIODevice::ReadOnly));
    DesignCode first;
    QString why;
    QVERIFY2(DesignCode::parse(f.readAll(), first, &why), qPrintable(why));
    // The fuzzer's setting stays what it is, and is said each time.
    const QStringList always{QStringLiteral("Layer 2: the setting \"length\" is not known.")};
    // The order counts: palette problems are reported before those of the layers.
    QCOMPARE(DesignCode::check(first), said + always);
    const QByteArray written = DesignCode::toBytes(first);
    DesignCode second;
    QVERIFY2(DesignCode::parse(written, second, &why), qPrintable(why));
    QCOMPARE(DesignCode::toBytes(second), written);
    // The unreadable colour was not written, so its message is gone on the second reading; the
    // unknown setting was written and is reported again.
    QCOMPARE(DesignCode::check(second), always);
    QVERIFY(!written.contains("#ff00/0"));
    // The empty colour is the text tool's own, on the first reading as on every later one.
    QCOMPARE(first.layers.at(1).colour, QStringLiteral("text"));
    QCOMPARE(second.layers.at(1).colour, QStringLiteral("text"));
    QVERIFY(!second.palette.contains(QStringLiteral("accent")));
}

// Problems are compared as a whole list, so their wording, their number and their order are all
// fixed here.
void TestDesignCode::check_data()
{
    QTest::addColumn<QByteArray>("design");
    QTest::addColumn<QStringList>("problems");
    // The name "ink2" passes although this design has no palette of its own.
    QTest::newRow("clean") << QByteArray(R"({"layers":[{"tool":"text","colour":"ink2","x":"0.5+t*0.1"}]})")
                           << QStringList();
    QTest::newRow("hex colour") << QByteArray(R"({"layers":[{"tool":"rect","colour":"#a0b0c0"}]})") << QStringList();
    // One layer with many faults fixes the order: moves with their eases, the loop, the two
    // colours, then the settings. Layers are counted from 1. "#12" is too short for a hex colour,
    // so it is reported like an unknown palette name.
    QTest::newRow("everything") << QByteArray(
        R"({"layers":[{"tool":"ok"},{"tool":"rect","in":{"move":"hop","ease":"odd"},
             "out":{"move":"fade","ease":"soft"},"loop":{"move":"wobble"},"colour":"#12","colour2":"nope",
             "bogus":1,"x":"2+"}]})")
                                << QStringList{"Layer 1: the tool \"ok\" is not known.",
                                               "Layer 2: the move \"hop\" is not known.",
                                               "Layer 2: the ease \"odd\" is not known.",
                                               "Layer 2: the ease \"soft\" is not known.",
                                               "Layer 2: the loop \"wobble\" is not known.",
                                               "Layer 2: the colour \"#12\" is not in the palette.",
                                               "Layer 2: the colour \"nope\" is not in the palette.",
                                               "Layer 2: the setting \"bogus\" is not known.",
                                               "Layer 2: x: The formula ends too early."};
    // With the move "none" the ease has no effect, so even an unknown one is not reported.
    QTest::newRow("none moves") << QByteArray(R"({"layers":[{"tool":"dots","in":{"move":"none","ease":"x"}}]})")
                                << QStringList();
}

// Reads through fromJson(), so the rows need no format entry.
void TestDesignCode::check()
{
    QFETCH(QByteArray, design);
    QFETCH(QStringList, problems);
    QCOMPARE(DesignCode::check(DesignCode::fromJson(QJsonDocument::fromJson(design).object())), problems);
}

// A design is animated if a move, a loop, the dots tool or a formula that uses t changes the
// picture over time.
void TestDesignCode::animated_data()
{
    QTest::addColumn<QByteArray>("design");
    QTest::addColumn<bool>("animated");
    // A formula alone is not enough: "i*2" does not use t, so the picture stands still.
    QTest::newRow("still") << QByteArray(R"({"layers":[{"tool":"rect","x":"i*2"}]})") << false;
    QTest::newRow("move") << QByteArray(R"({"layers":[{"tool":"rect","in":{"move":"fade"}}]})") << true;
    QTest::newRow("none") << QByteArray(R"({"layers":[{"tool":"rect","in":{"move":"none"}}]})") << false;
    QTest::newRow("loop") << QByteArray(R"({"layers":[{"tool":"rect","loop":{"move":"pulse"}}]})") << true;
    // Dots move by themselves, without any move, loop or formula.
    QTest::newRow("dots") << QByteArray(R"({"layers":[{"tool":"dots"}]})") << true;
    QTest::newRow("time formula") << QByteArray(R"({"layers":[{"tool":"rect","x":"0.5+t"}]})") << true;
    // The formula names t but cannot be read, so it does not count.
    QTest::newRow("broken formula") << QByteArray(R"({"layers":[{"tool":"rect","x":"t+"}]})") << false;
}

void TestDesignCode::animated()
{
    QFETCH(QByteArray, design);
    QFETCH(bool, animated);
    QCOMPARE(DesignCode::fromJson(QJsonDocument::fromJson(design).object()).isAnimated(), animated);
}

// The same key can have a different default for each tool: "size" is 96 for text and 6 for dots,
// "width" is 6 for a line, 10 for a ring and 0 for a rect.
void TestDesignCode::settingDefaults_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QString>("key");
    QTest::addColumn<double>("value");
    QTest::newRow("x") << "rect"
                       << "x" << 0.5;
    QTest::newRow("repeat") << "text"
                            << "repeat" << 1.0;
    QTest::newRow("dots size") << "dots"
                               << "size" << 6.0;
    QTest::newRow("size") << "text"
                          << "size" << 96.0;
    QTest::newRow("frame w") << "frame"
                             << "w" << 900.0;
    QTest::newRow("h") << "rect"
                       << "h" << 80.0;
    QTest::newRow("frame h") << "frame"
                             << "h" << 360.0;
    QTest::newRow("line width") << "line"
                                << "width" << 6.0;
    QTest::newRow("ring width") << "ring"
                                << "width" << 10.0;
    QTest::newRow("rect width") << "rect"
                                << "width" << 0.0;
    QTest::newRow("count") << "dots"
                           << "count" << 60.0;
    QTest::newRow("speed") << "dots"
                           << "speed" << 30.0;
    // A key the table does not know gives 0, not an error.
    QTest::newRow("other") << "rect"
                           << "skew" << 0.0;
}

void TestDesignCode::settingDefaults()
{
    QFETCH(QString, tool);
    QFETCH(QString, key);
    QFETCH(double, value);
    QCOMPARE(DesignCode::settingDefault(tool, key), value);
}

void TestDesignCode::relativeImage()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("card.jvcode"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // One picture beside the design file and one with a full path, to show which of them load()
    // changes.
    f.write(R"({"format":"jorv-design-code","layers":[{"tool":"image","image":"logo.png"},
              {"tool":"image","image":"/abs/pic.png"}]})");
    f.close();
    DesignCode c;
    QString why;
    QVERIFY2(DesignCode::load(path, c, &why), qPrintable(why));
    // A bare file name is resolved against the folder of the design file, so the two can be moved
    // together; the full path below stays as it is.
    QCOMPARE(c.layers.at(0).image, QDir(dir.path()).absoluteFilePath(QStringLiteral("logo.png")));
    QCOMPARE(c.layers.at(1).image, QStringLiteral("/abs/pic.png"));
    // An empty name gives an invalid colour.
    QCOMPARE(c.colour(QStringLiteral("")), QColor());
    c.palette.insert(QStringLiteral("accent"), QColor(1, 2, 3));
    QCOMPARE(c.colour(QStringLiteral("accent")), QColor(1, 2, 3));
    // A hex colour needs no palette entry: 0x10, 0x20 and 0x30 are 16, 32 and 48.
    QCOMPARE(c.colour(QStringLiteral("#102030")), QColor(16, 32, 48));
    // Qt knows "red", but colour names are not taken here; a name has to be in the palette.
    QVERIFY(!c.colour(QStringLiteral("red")).isValid());
    // These four counts have to be changed along with the lists when a tool, move, loop or setting
    // is added.
    QCOMPARE(DesignCode::tools().size(), 9);
    QCOMPARE(DesignCode::moves().size(), 13);
    QCOMPARE(DesignCode::loops().size(), 7);
    QCOMPARE(DesignCode::settingNames().size(), 24);
}

void TestDesignCode::kindNames_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("name");
    QTest::newRow("intro") << "intro"
                           << "Intro";
    QTest::newRow("lower") << "lower"
                           << "Lower third";
    QTest::newRow("outro") << "outro"
                           << "Ending";
    QTest::newRow("title") << "title"
                           << "Title";
    // The lookup is case-sensitive, so "Intro" with a capital is an unknown kind and falls back to
    // "Title".
    QTest::newRow("other") << "Intro"
                           << "Title";
}

void TestDesignCode::kindNames()
{
    QFETCH(QString, kind);
    QFETCH(QString, name);
    QCOMPARE(DesignCode::kindName(kind), name);
}

QTEST_GUILESS_MAIN(TestDesignCode)
#include "tst_designcode.moc"
