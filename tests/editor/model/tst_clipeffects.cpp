/*
 * Checks that an Animation survives being written to JSON and read back, and that damaged JSON is
 * brought into range or dropped in a settled way. The test catalogue is installed before the first
 * test, because the sample record and the effect tests look effects up in it. One record with its
 * members set away from their defaults feeds the round trip, the checks on the written form and
 * the damage tests. For damaged input the measure is that a second read and write changes nothing
 * more. The remaining tests read small pieces of JSON and compare the result with exact values.
 */
#include "editor/model/clipeffects.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QTest>

#include <cmath>

using namespace editor;

namespace {

// A point with NaN coordinates marks a break in a mask's outline and is written as an empty array.
const double NaN = qQNaN();

// The numbers after a name are the default, the minimum and the maximum. Wave comes first and has
// index 0. Label's second parameter carries a text, which lands in the effect's texts at the same
// index, 1.
void installTestEffects()
{
    VideoEffectDef wave;
    wave.id = QStringLiteral("wave");
    wave.params = {{QStringLiteral("Height"), 20, 0, 200, 1, false, {}},
                   {QStringLiteral("Kind"), 1, 0, 3, 0, true, {}},
                   {QStringLiteral("Speed"), 0.5, -4, 4, 2, false, {}}};
    VideoEffectDef label;
    label.id = QStringLiteral("label");
    label.params = {{QStringLiteral("Size"), 12, 1, 99, 0, false, {}},
                    {QStringLiteral("Words"), 0, 0, 1, 0, false, QStringLiteral("Hello")}};
    setVideoEffectCatalogue({wave, label});
}

// QJsonObject keeps its keys sorted, so equal objects give equal bytes whatever order the keys
// were inserted in.
QByteArray bytes(const QJsonObject& o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }

// Text that does not parse gives an empty object, which reads as a default Animation. A slip in a
// JSON literal therefore shows up as default values, not as a parse error.
QJsonObject parse(const QByteArray& text) { return QJsonDocument::fromJson(text).object(); }

// Keys with every ease in turn; values inside the parameter's range.
QList<Keyframe> keysFor(int id, int seed)
{
    const ParamInfo& info = paramInfo(id);
    QList<Keyframe> keys;
    for (int i = 0; i < 3; ++i) {
        Keyframe k;
        // Frames ascend in steps of 12, for instance -5, 7 and 19 for seed 0. The reader sorts
        // keys by frame, so keys out of order would not compare equal afterwards.
        k.frame = int64_t(i) * 12 - 5 + seed;
        // The keys sit at 0.125, 0.375 and 0.625 of the range: 25, 75 and 125 for a range of 0 to
        // 200. Staying inside the range keeps the reader from clamping them.
        k.value = info.minimum + (info.maximum - info.minimum) * (0.125 + 0.25 * i);
        k.ease = (seed + i) % 9;
        // A stored key has room for control points with this ease alone, so setting them on
        // another ease would be lost in the round trip. The x values stay within 0 to 1 and the y
        // values within -2 to 3, the limits the reader clamps to.
        if (k.ease == EaseBezier) {
            k.x1 = 0.25;
            k.y1 = -1.5;
            k.x2 = 0.75;
            k.y2 = 2.5;
        }
        keys.append(k);
    }
    return keys;
}

// Handles go by index with the points. A shape without handles is written without the "h" key, and
// handles whose count differs from that of the points are dropped on reading.
ShapeKey shape(int64_t frame, const QList<QPointF>& pts, int ease, const QList<QPointF>& handles = {})
{
    ShapeKey k;
    k.frame = frame;
    k.points = pts;
    k.ease = ease;
    k.handles = handles;
    return k;
}

// Every member of the record away from its default, within what the format holds.
Animation fullAnimation()
{
    Animation a;
    for (int id = 0; id < ParamCount; ++id) {
        const ParamInfo& info = paramInfo(id);
        Param& p = a.params[id];
        // Three tenths of the way up the range keeps the value within its limits and away from the
        // default, so each parameter gets written.
        p.value = info.minimum + (info.maximum - info.minimum) * 0.3;
        // Ids 2, 5, 8 and so on stay without keys, which covers both a fixed and an animated
        // parameter. Using the id as the seed spreads the eases over the parameters.
        if (id % 3 != 2)
            p.keys = keysFor(id, id);
        // A loop on a parameter without keys is not written and would come back as none, so it is
        // set just where there are keys.
        p.loop = p.keys.isEmpty() ? LoopNone : id % 4;
    }
    // This needs Rotation to be among the parameters that got keys, as last() must not be called
    // on an empty list. Changing the last key keeps the frames ascending.
    a.params[Rotation].keys.last().frame = 9000000000LL; // beyond 32 bits
    a.lut = QStringLiteral("looks/film.cube");
    a.keyOn = true;
    a.keyColor = QColor(12, 34, 56);
    // Curve points are stored with four decimals, so the values here have no more than that. A
    // fifth decimal would be rounded away and the round trip would fail.
    a.curves[0] = {QPointF(0, 0), QPointF(0.25, 0.3125), QPointF(1, 1)};
    a.curves[3] = {QPointF(0.5, 0.1234)};
    a.secondary = true;
    a.secondaryMatte = true;
    a.inputSpace = 4;
    a.keyMode = 3;
    a.is3d = true;
    a.blend = 12;
    a.matte = 4;

    Mask m;
    // Mode 4 and use 8 are the highest values the reader keeps; readMasks shows 9 and 20 coming
    // down to them.
    m.mode = 4;
    m.kind = 1;
    m.use = 8;
    m.inv = true;
    m.smooth = false;
    m.keyed = true;
    m.softIn = 12.5;
    m.softOut = 500;
    m.opacity = 0;
    m.amount = 99.5;
    m.brush = 1;
    m.color = QColor(255, 0, 128);
    m.range = 0;
    // The first shape has a break at the same index in its points and its handles. The second has
    // no handles, so both forms are written within one mask.
    m.shapes = {shape(-4, {QPointF(1.5, -2), QPointF(NaN, NaN), QPointF(3, 4)}, EaseBounce,
                      {QPointF(0.5, 0), QPointF(NaN, NaN), QPointF(0, -1)}),
                shape(30, {QPointF(2, 2), QPointF(NaN, NaN), QPointF(5, 6)}, EaseBezier)};
    // Apart from its shape this mask keeps its defaults, so writerForms can check which keys are
    // written regardless.
    Mask plain;
    plain.shapes = {shape(0, {QPointF(0, 0), QPointF(1, 0), QPointF(1, 1)}, 0)};
    a.masks = {m, plain};

    a.flex.on = true;
    a.flex.cols = 2;
    a.flex.rows = 3;
    a.flex.cage = true;
    a.flex.smooth = false;
    a.flex.soft = 250.5;
    a.flex.box = QRectF(-10, 5, 200, 100.5);
    a.flex.lattice.keyed = true;
    QList<QPointF> lattice;
    // A lattice shape needs columns times rows points, here 2 * 3 = 6. With another count the
    // reader would drop the shape.
    for (int i = 0; i < 6; ++i)
        lattice.append(QPointF(i * 3.5, i * -1.25));
    a.flex.lattice.shapes = {shape(2, lattice, EaseElastic), shape(20, lattice, EaseHold)};

    a.text = QStringLiteral("Hello \u0531\u0532 world");
    a.font = QStringLiteral("Noto Sans");
    a.bold = false;
    a.italic = true;
    a.style = 149;
    a.design = QJsonObject {{"motion", "rise"}, {"zoom", 1.5}};
    a.particles = 7;
    a.overlay = 26;
    a.overlayColor = QColor(1, 2, 3);
    a.overlayColor2 = QColor(250, 251, 252);
    a.drawing.strokes = {QJsonObject {{"tool", "arrow"}, {"colour", "#80102030"}, {"width", 3}, {"at", 1.5},
                                      {"p", QJsonArray {0.1, 0.2, 0, 0.3, 0.4, 0.25}}}};
    a.drawing.asDrawn = false;
    a.drawing.speed = 2.5;
    a.drawing.fadeOut = 4;
    a.designCode = QJsonObject {{"code", "draw()"}};
    a.scene = QJsonObject {{"objects", QJsonArray {QJsonObject {{"kind", "cube"}}}}};
    MotionFxUse mfx;
    mfx.id = QStringLiteral("spin-in");
    mfx.seconds = 1.5;
    mfx.strength = 250;
    mfx.ease = 3;
    mfx.base = QJsonObject {{"opacity", QJsonObject {{"v", 50}}}};
    // 0 and 81 are the ends of the range the reader keeps; readEffectsAndTools shows -1 and 82
    // being left out.
    mfx.props = {0, 1, 81};
    mfx.made3d = true;
    a.motionFx = {mfx};
    a.sound.on = true;
    a.sound.highPass = true;
    a.sound.limiter = true;
    a.sound.gate = -30;
    a.sound.expanderRatio = 8;
    a.sound.g16k = -12;
    a.sound.modRate = 20000;
    a.sound.autoLevel = 100;
    a.soundLook = QStringLiteral("Radio Host");
    a.pitch = -1200;
    a.pitchCorrect = 100;
    a.keepPitch = true;
    a.curvedPath = true;
    a.motionBlur = 720;
    a.blurSamples = 32;
    FxTool tool;
    tool.id = QStringLiteral("sky");
    // These values too are stored with four decimals, so -0.0001 is the smallest step that
    // survives.
    tool.v = {0.1235, -2, 3.5, 0, 1e6, -0.0001};
    tool.file = QStringLiteral("sky.png");
    tool.on = false;
    // Just the id is set, which lets writerForms check that "on" and "file" are left out at their
    // defaults.
    FxTool tool2;
    tool2.id = QStringLiteral("stabilise");
    a.tools = {tool, tool2};
    // The effect is looked up by name, so this depends on installTestEffects having run.
    FxEffect wave = defaultFxEffect(videoEffectIndex(QStringLiteral("wave")));
    wave.on = false;
    wave.params[0].value = 150;
    // Seed 8 gives the frames 3, 15 and 27 and the eases 8, 0 and 1.
    wave.params[0].keys = keysFor(effectParamId(0, 0, 0), 8);
    wave.params[0].loop = LoopPingPong;
    wave.params[2].value = -3.25;
    FxEffect label = defaultFxEffect(videoEffectIndex(QStringLiteral("label")));
    // Index 1 belongs to "Words", the parameter whose default text is "Hello".
    label.texts[1] = QStringLiteral("Bye");
    a.effects = {wave, label};
    a.nodes = QJsonObject {{"nodes", QJsonArray {QJsonObject {{"lift", 0.1}}}}};
    return a;
}

// A whole document with each top-level key's value replaced by the given one.
QList<QJsonObject> eachKeyReplaced(const QJsonObject& doc, const QJsonValue& v)
{
    QList<QJsonObject> out;
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        // The change goes into a copy, so each result differs from doc in a single key and the
        // iterator over doc stays valid.
        QJsonObject d = doc;
        d.insert(it.key(), v);
        out.append(d);
    }
    return out;
}

// Reading what was read and written again gives the same bytes.
bool stable(const QJsonObject& input)
{
    // The first pass may change damaged input, so its output is the reference and not the input
    // itself. A posX key value of 50000, for instance, becomes 20000 in the first pass and must
    // stay 20000 in the second.
    const QJsonObject once = writeAnimation(readAnimation(input));
    return bytes(writeAnimation(readAnimation(once))) == bytes(once);
}

} // namespace

class TestClipEffects : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this slot once before the first test, early enough for the tests that look
    // effects up.
    void initTestCase() { installTestEffects(); }

    // An untouched record and an empty object stand for each other in both directions, so a clip
    // without changes needs nothing stored.
    void defaultIsEmpty()
    {
        QVERIFY(writeAnimation(Animation()).isEmpty());
        QVERIFY(readAnimation(QJsonObject()) == Animation());
    }

    void fullRoundTrip()
    {
        const Animation a = fullAnimation();
        QVERIFY(!a.isDefault());
        const QJsonObject doc = writeAnimation(a);
        int dropped = 0;
        // The reader counts in dropped the effects it could not take over. A record made from the
        // installed catalogue must lose none.
        const Animation back = readAnimation(doc, &dropped);
        QCOMPARE(dropped, 0);
        // The parameters are compared one by one before the whole record, so that a failure names
        // the key that differs.
        for (int id = 0; id < ParamCount; ++id)
            QVERIFY2(back.params[id] == a.params[id], paramInfo(id).key);
        // NaN is not equal to itself, yet these masks contain breaks, so the comparison of shapes
        // has to treat two breaks as equal.
        QVERIFY(back.masks == a.masks);
        QVERIFY(back.flex == a.flex);
        QVERIFY(back.effects == a.effects);
        QVERIFY(back.tools == a.tools);
        QVERIFY(back.sound == a.sound);
        QVERIFY(back == a);
        // Deterministic: same bytes on every write, and after a second read.
        QCOMPARE(bytes(writeAnimation(a)), bytes(doc));
        QCOMPARE(bytes(writeAnimation(back)), bytes(doc));
        // This pass goes through text as well, so the numbers must also survive being printed and
        // parsed.
        QCOMPARE(bytes(writeAnimation(readAnimation(parse(bytes(doc))))), bytes(doc));
    }

    void everyEaseAndLoopStored()
    {
        const QJsonObject doc = writeAnimation(fullAnimation());
        QSet<QString> eases;
        QSet<QString> loops;
        for (int id = 0; id < ParamCount; ++id) {
            const QJsonObject p = doc.value(QLatin1String(paramInfo(id).key)).toObject();
            QVERIFY2(p.contains("v"), paramInfo(id).key);
            for (const QJsonValue& k : p.value("k").toArray()) {
                const QJsonArray e = k.toArray();
                // The frame is a string. The reader takes a frame given as a plain number as 0, so
                // writing one that way would lose it.
                QVERIFY(e.at(0).isString());
                eases.insert(e.at(2).toString());
                // An entry holds frame, value and ease. Bezier adds the four control coordinates,
                // making 7.
                QCOMPARE(e.size(), e.at(2).toString() == "bezier" ? 7 : 3);
            }
            // A parameter that does not loop has no "loop" key, which is why three names are
            // expected below although there are four loop values.
            if (p.contains("loop"))
                loops.insert(p.value("loop").toString());
        }
        // The ids with keys reach all nine eases early on: ids 0, 3 and 6 give 0 to 2, 3 to 5 and
        // 6 to 8.
        QCOMPARE(eases.size(), 9);
        QCOMPARE(loops, QSet<QString>({"cycle", "pingpong", "continue"}));
        QCOMPARE(doc.value("rotation").toObject().value("k").toArray().last().toArray().at(0).toString(),
                 QStringLiteral("9000000000"));
    }

    void writerForms()
    {
        const QJsonObject doc = writeAnimation(fullAnimation());
        // 12, 34 and 56 are 0c, 22 and 38 in hexadecimal.
        QCOMPARE(doc.value("key").toString(), QStringLiteral("#0c2238"));
        QCOMPARE(doc.value("3d").toBool(), true);
        const QJsonObject mask = doc.value("masks").toArray().at(0).toObject();
        // The break at index 1 takes up an empty array, so the points behind it keep their index.
        QCOMPARE(mask.value("shapes").toArray().at(0).toObject().value("p").toArray().at(1).toArray().size(), 0);
        QCOMPARE(mask.value("colour").toString(), QStringLiteral("#ff0080"));
        const QJsonObject plainMask = doc.value("masks").toArray().at(1).toObject();
        // The keys are compared as a set, because their order does not matter here. These five are
        // written even for a mask at its defaults, while the other members appear when changed.
        const QStringList plainKeys = plainMask.keys();
        QCOMPARE(QSet<QString>(plainKeys.cbegin(), plainKeys.cend()),
                 QSet<QString>({"mode", "inv", "smooth", "keyed", "shapes"}));
        QVERIFY(!plainMask.value("shapes").toArray().at(0).toObject().contains("h"));
        const QJsonObject tool2 = doc.value("tools").toArray().at(1).toObject();
        // All six numbers are written even when they are zero.
        QCOMPARE(tool2.value("v").toArray().size(), 6);
        QVERIFY(!tool2.contains("on") && !tool2.contains("file"));
        const QJsonObject label = doc.value("effects").toArray().at(1).toObject();
        QCOMPARE(label.value("p").toArray().size(), 2);
        // Effect parameters are stored by position, so "Size" is written with its value although
        // it still has the default 12.
        QVERIFY(label.value("p").toArray().at(0).toObject().contains("v"));
        QCOMPARE(label.value("texts").toArray().at(1).toString(), QStringLiteral("Bye"));
        QVERIFY(!label.contains("on"));
        QCOMPARE(doc.value("flex").toObject().value("box").toArray().size(), 4);
    }

    void roundedValues()
    {
        Animation a;
        FxTool t;
        t.id = QStringLiteral("t");
        // Rounding goes to four decimals with halves away from zero: 0.123456 becomes 0.1235, and
        // 0.00005 and -0.00005 become 0.0001 and -0.0001.
        t.v = {0.123456, 0.00005, -0.00005, 2, 0, 0};
        a.tools = {t};
        a.curves[1] = {QPointF(0.33333, 0.66666)};
        const QJsonObject doc = writeAnimation(a);
        const QJsonArray v = doc.value("tools").toArray().at(0).toObject().value("v").toArray();
        QCOMPARE(v.at(0).toDouble(), 0.1235);
        QCOMPARE(v.at(1).toDouble(), 0.0001);
        QCOMPARE(v.at(2).toDouble(), -0.0001);
        QCOMPARE(doc.value("curves").toArray().at(1).toArray().at(0).toDouble(), 0.3333);
        // Curves are told apart by their place, so the three empty ones are written along with the
        // one that is set.
        QCOMPARE(doc.value("curves").toArray().size(), 4);
    }

    void isDefaultMatchesWriter_data()
    {
        QTest::addColumn<int>("change");
        // The count must match the cases in the test below. A row without a case would test an
        // untouched Animation and pass without checking anything.
        for (int i = 0; i < 40; ++i)
            QTest::newRow(qPrintable(QString::number(i))) << i;
    }
    void isDefaultMatchesWriter()
    {
        QFETCH(int, change);
        Animation a;
        switch (change) {
        case 0: a.curves[2] = {QPointF(0, 1)}; break;
        case 1: a.secondary = true; break;
        case 2: a.inputSpace = 1; break;
        case 3: a.tools = {FxTool {QStringLiteral("x"), {}, {}, true}}; break;
        case 4: a.effects = {defaultFxEffect(0)}; break;
        case 5: a.nodes = QJsonObject {{"nodes", 1}}; break;
        case 6: a.flex.on = true; break;
        case 7: a.lut = QStringLiteral("a.cube"); break;
        case 8: a.keyOn = true; break;
        case 9: a.is3d = true; break;
        case 10: a.blend = 1; break;
        case 11: a.matte = 3; break;
        case 12: a.masks = {Mask()}; break;
        case 13: a.text = QStringLiteral("t"); break;
        case 14: a.particles = 2; break;
        case 15: a.overlay = 2; break;
        case 16: a.overlayColor = Qt::red; break;
        case 17: a.overlayColor2 = Qt::red; break;
        case 18: a.drawing.strokes = {QJsonObject {{"points", QJsonArray {1}}}}; break;
        case 19: a.designCode = QJsonObject {{"a", 1}}; break;
        case 20: a.scene = QJsonObject {{"a", 1}}; break;
        case 21: a.motionFx = {MotionFxUse()}; break;
        case 22: a.sound.trim = 2; break;
        case 23: a.pitch = 5; break;
        case 24: a.pitchCorrect = 5; break;
        case 25: a.keepPitch = true; break;
        case 26: a.params[Hue].value = 1; break;
        case 27: a.params[Hue].keys = {Keyframe()}; break;
        case 28: a.keyMode = 1; break;
        case 29: a.secondaryMatte = true; break;
        case 30: a.curvedPath = true; break;
        case 31: a.motionBlur = 90; break;
        case 32: a.design = QJsonObject {{"zoom", 2}}; break;
        // The warp is off here, but a stored lattice shape alone still counts as a change.
        case 33: a.flex.lattice.shapes = {ShapeKey()}; break;
        // Qualifiers the writer drops on their own: the clip may be left out.
        case 34: a.keyColor = Qt::blue; break;
        case 35: a.font = QStringLiteral("Serif"); break;
        case 36: a.soundLook = QStringLiteral("Voice"); break;
        case 37: a.blurSamples = 3; break;
        // A loop has no effect without keys, so it does not make the clip worth storing.
        case 38: a.params[Glow].loop = LoopCycle; break;
        case 39: a.drawing.speed = 3; break;
        }
        // If isDefault and the writer disagreed, a clip with changes could be left out, or an
        // empty object kept.
        QCOMPARE(a.isDefault(), writeAnimation(a).isEmpty());
        // Changes 0 to 33 must be stored by themselves, while 34 to 39 matter just together with
        // another member. A new case has to go on the right side of 34.
        QCOMPARE(a.isDefault(), change >= 34);
    }

    void readEdgeCases()
    {
        auto read = [](const char* json) { return readAnimation(parse(json)); };
        // A number outside the range is clamped to the nearest limit.
        QCOMPARE(read(R"({"opacity":{"v":150}})").params[Opacity].value, 100.0);
        // A string is not turned into a number, so "7" leaves the default of 100. The same holds
        // when the parameter is no object or has no "v".
        QCOMPARE(read(R"({"scale":{"v":"7"}})").params[Scale].value, 100.0);
        QCOMPARE(read(R"({"scale":3})").params[Scale].value, 100.0);
        QCOMPARE(read(R"({"scale":{}})").params[Scale].value, 100.0);
        // Keys do not set the fixed value, which stays at its default when "v" is missing.
        QCOMPARE(read(R"({"scale":{"k":[["5",1]]}})").params[Scale].value, 100.0);

        // A frame given as a number is read as 0, but the key is kept with its value and ease.
        // "1.5" is no whole number and gives frame 0 as well.
        const Param numberFrame = read(R"({"posX":{"k":[[12,5,"in"]]}})").params[PosX];
        QCOMPARE(numberFrame.keys.size(), 1);
        QCOMPARE(numberFrame.keys[0].frame, int64_t(0));
        QCOMPARE(numberFrame.keys[0].ease, int(EaseIn));
        QCOMPARE(read(R"({"posX":{"k":[["1.5",5]]}})").params[PosX].keys[0].frame, int64_t(0));
        const Param two = read(R"({"posX":{"k":[["40",5]]}})").params[PosX];
        QCOMPARE(two.keys[0].frame, int64_t(40));
        QCOMPARE(two.keys[0].ease, int(EaseLinear));
        // A key needs at least a frame and a value. Entries without both are dropped rather than
        // filled in.
        QCOMPARE(read(R"({"posX":{"k":[["40"],[],7]}})").params[PosX].keys.size(), 0);

        const Keyframe shortBezier = read(R"({"posX":{"k":[["1",5,"bezier"]]}})").params[PosX].keys[0];
        QCOMPARE(shortBezier.ease, int(EaseBezier));
        // Missing control points take these defaults.
        QVERIFY(shortBezier.x1 == 0.42 && shortBezier.y1 == 0 && shortBezier.x2 == 0.58 && shortBezier.y2 == 1);
        const Keyframe wild = read(R"({"posX":{"k":[["1",5,"bezier",1.5,4,-1,-3]]}})").params[PosX].keys[0];
        // Control points are clamped by axis, x to 0 to 1 and y to -2 to 3. So 1.5, 4, -1 and -3
        // become 1, 3, 0 and -2.
        QVERIFY(wild.x1 == 1 && wild.y1 == 3 && wild.x2 == 0 && wild.y2 == -2);
        QCOMPARE(read(R"({"posX":{"k":[["1",50000]]}})").params[PosX].keys[0].value, 20000.0);
        // A key whose value is no number is kept and gets a usable value instead, unlike a key
        // that is too short.
        QCOMPARE(read(R"({"keyTolerance":{"k":[["1","x"]]}})").params[KeyTolerance].keys[0].value, 1.0);

        // Loop names must match in case too; an unknown one means no loop.
        QCOMPARE(read(R"({"posX":{"v":1,"loop":"Cycle"}})").params[PosX].loop, 0);
        QCOMPARE(read(R"({"posX":{"v":1,"loop":"pingpong"}})").params[PosX].loop, 2);
        // The reader sorts keys by frame, so code that uses them can rely on ascending order even
        // if the input was shuffled.
        const Param sorted = read(R"({"posX":{"k":[["30",3],["-10",1],["20",2]]}})").params[PosX];
        QCOMPARE(sorted.keys[0].frame, int64_t(-10));
        QCOMPARE(sorted.keys[1].frame, int64_t(20));
        QCOMPARE(sorted.keys[2].frame, int64_t(30));

        QCOMPARE(read(R"({"keyMode":7})").keyMode, 3);
        QCOMPARE(read(R"({"blend":-1})").blend, 0);
        // A whole-number setting must really be whole: 2.5 falls back to 0, while 3.0 is the same
        // JSON number as 3 and is accepted.
        QCOMPARE(read(R"({"blend":2.5})").blend, 0);
        QCOMPARE(read(R"({"blend":3.0})").blend, 3);
        // A number too large for an int falls back to the default and is not clamped to the
        // highest value, unlike 7 for keyMode above.
        QCOMPARE(read(R"({"blend":1e12})").blend, 0);
        QCOMPARE(read(R"({"pitch":5000})").pitch, 1200);
        const Animation blur = read(R"({"motionBlur":90})");
        QCOMPARE(blur.motionBlur, 90);
        // The sample count takes its default of 8 when the blur is stored without one.
        QCOMPARE(blur.blurSamples, 8);
        QCOMPARE(read(R"({"particles":-4,"overlay":-1})").particles, 0);
        QCOMPARE(read(R"({"inputSpace":9})").inputSpace, 5);

        const Animation key = read("{\"key\":\"#00ff00\"}");
        // There is no separate switch in the format: a readable colour under "key" turns the key
        // on. An unreadable one leaves it off with the default colour.
        QVERIFY(key.keyOn);
        QCOMPARE(key.keyColor, QColor(0, 255, 0));
        const Animation badKey = read(R"({"key":"nonsense"})");
        QVERIFY(!badKey.keyOn);
        QCOMPARE(badKey.keyColor, QColor(0, 177, 64));
        // Colour names that QColor knows are accepted besides the hexadecimal form.
        QVERIFY(read(R"({"key":"steelblue"})").keyOn);

        const Animation overlay = read("{\"overlayColor\":\"no colour\",\"overlayColor2\":\"#abc\"}");
        // An unreadable overlay colour stays invalid, meaning that none is set, and the writer
        // then leaves its key out. The short form #abc doubles each digit.
        QVERIFY(!overlay.overlayColor.isValid());
        QCOMPARE(overlay.overlayColor2, QColor(0xaa, 0xbb, 0xcc));
        QVERIFY(!writeAnimation(overlay).contains("overlayColor"));
    }

    void readCurves()
    {
        // Each curve is a flat run of x and y. In the first, 0.5 and 2 give the point (0.5, 1)
        // after clamping and the odd 1 at the end is dropped. A lone 0.1 makes no point, -1
        // becomes 0, and the fifth curve is ignored.
        const Animation a = readAnimation(parse(R"({"curves":[[0,0,0.5,2,1],[0.1],[-1,0.5],[],[0,0]]})"));
        QCOMPARE(a.curves[0], QList<QPointF>({QPointF(0, 0), QPointF(0.5, 1)}));
        QVERIFY(a.curves[1].isEmpty());
        QCOMPARE(a.curves[2], QList<QPointF>({QPointF(0, 0.5)}));
        QVERIFY(a.curves[3].isEmpty());
    }

    void readMasks()
    {
        const Animation a = readAnimation(parse(R"({"masks":[
            {"mode":3,"shapes":[]},
            {"mode":1},
            {"mode":9,"use":20,"brush":0,"opacity":"x","shapes":[
                {"f":"20","e":"hold","p":[[1,2],[3,4],[5,6],[7,8]],"h":[[1,1],[1,1],[1,1]]},
                {"f":"5","e":"Bogus","p":[[],[1],[2,3,9],"x"],"h":[[0,0],[],[0,0],[0,0]]}]}]})"));
        // A mask without shapes is dropped, whether the list is empty or missing, so the third one
        // in the input ends up at index 0.
        QCOMPARE(a.masks.size(), 1);
        const Mask& m = a.masks[0];
        QCOMPARE(m.mode, 4);
        QCOMPARE(m.use, 8);
        // A brush of 0 is raised to the minimum of 1, while an opacity that is no number takes the
        // default of 100.
        QCOMPARE(m.brush, 1.0);
        QCOMPARE(m.opacity, 100.0);
        QCOMPARE(m.shapes.size(), 2);
        // Shapes are sorted by frame, so the one for frame 5 comes first although it stands second
        // in the input.
        QCOMPARE(m.shapes[0].frame, int64_t(5));
        QCOMPARE(m.shapes[0].ease, 0);
        // Points that cannot be read turn into breaks and keep their place. The count stays at
        // four, which the four handles have to match. A third number, as in [2,3,9], is ignored.
        QVERIFY(std::isnan(m.shapes[0].points[0].x()));
        QVERIFY(std::isnan(m.shapes[0].points[1].x()));
        QCOMPARE(m.shapes[0].points[2], QPointF(2, 3));
        QVERIFY(std::isnan(m.shapes[0].points[3].x()));
        QCOMPARE(m.shapes[0].handles.size(), 4);
        QCOMPARE(m.shapes[1].ease, int(EaseHold));
        QVERIFY(m.shapes[1].handles.isEmpty()); // 3 handles for 4 points
        const QJsonArray written
            = writeAnimation(a).value("masks").toArray().at(0).toObject().value("shapes").toArray();
        // The damaged [1] is written back as a proper break, an empty array.
        QCOMPARE(written.at(0).toObject().value("p").toArray().at(1).toArray().size(), 0);
    }

    void readFlex()
    {
        const Animation a = readAnimation(parse(R"({"flex":{"on":true,"cols":1,"rows":20,"box":[0,0,-10,50],
            "shapes":[{"f":"3","p":[[1,2]]},{"f":"4","e":"in","p":[]}]}})"));
        // The grid is clamped to 2 by 12 before the shapes are checked, so they would need 24
        // points each. With one point and none, both are dropped.
        QCOMPARE(a.flex.cols, 2);
        QCOMPARE(a.flex.rows, 12);
        // A negative width becomes 0 while the rest of the box is kept.
        QCOMPARE(a.flex.box, QRectF(0, 0, 0, 50));
        QVERIFY(a.flex.lattice.shapes.isEmpty());

        // 2 columns by 12 rows make the 24 points a shape needs here, one of them unreadable. The
        // copy loses its last point and is dropped for having 23.
        QJsonArray pts;
        for (int i = 0; i < 24; ++i)
            pts.append(i == 3 ? QJsonValue(QJsonArray {"x"}) : QJsonValue(QJsonArray {i, -i}));
        QJsonArray shortPts = pts;
        shortPts.removeLast();
        QJsonObject flex {{"on", false}, {"cols", 2}, {"rows", 12}, {"box", QJsonArray {1, 2, 3}},
                          {"shapes", QJsonArray {QJsonObject {{"f", "9"}, {"p", pts}},
                                                 QJsonObject {{"f", "1"}, {"p", shortPts}}}}};
        const Animation b = readAnimation(QJsonObject {{"flex", flex}});
        QCOMPARE(b.flex.lattice.shapes.size(), 1);
        // An unreadable lattice point becomes (0, 0) and not a break as in a mask.
        QCOMPARE(b.flex.lattice.shapes[0].points[3], QPointF(0, 0));
        QCOMPARE(b.flex.lattice.shapes[0].points[5], QPointF(5, -5));
        // A box needs four numbers; with three it is left out as a whole.
        QVERIFY(b.flex.box.isNull());
        // A switched-off lattice with moved points still counts as a change.
        QVERIFY(!b.isDefault());
        QVERIFY(writeAnimation(b).contains("flex"));
        QVERIFY(readAnimation(QJsonObject {{"flex", QJsonObject()}}).flex == FlexWarp());
    }

    void readEffectsAndTools()
    {
        // Five values for an effect with three parameters: the two at the end have nowhere to go
        // and are ignored. 1000 lies above each maximum.
        QJsonArray five;
        for (int i = 0; i < 5; ++i)
            five.append(QJsonObject {{"v", 1000}});
        const QString longText(2500, QChar('w'));
        const QJsonObject doc {
            {"effects",
             QJsonArray {QJsonObject {{"id", "nosuch"}, {"p", QJsonArray {QJsonObject {{"k", QJsonArray {}}}}}},
                         QJsonObject {{"id", "wave"}, {"p", five}, {"on", false}},
                         QJsonObject {{"id", "label"}, {"texts", QJsonArray {"a", longText, "extra"}},
                                      {"p", QJsonArray {QJsonObject()}}},
                         QJsonObject {{"id", 5}}, QJsonValue("wave")}},
            {"tools", QJsonArray {QJsonObject {{"id", "t"}, {"v", QJsonArray {1.5, "x", 2}}},
                                  QJsonObject {{"v", QJsonArray {1}}}, QJsonObject {{"id", ""}}}},
            {"motionFx", QJsonArray {QJsonObject {{"id", "m"}, {"props", QJsonArray {3, 82, -1, 2.5, "x", 81}},
                                                  {"strength", 0}, {"seconds", 100}},
                                     QJsonObject {{"seconds", 3}}}}};
        int dropped = 0;
        const Animation a = readAnimation(doc, &dropped);
        // The unknown id, the id that is a number and the entry that is a plain string make three.
        // The tools and motion entries that are dropped do not count.
        QCOMPARE(dropped, 3);
        QCOMPARE(a.effects.size(), 2);
        QCOMPARE(a.effects[0].id, QStringLiteral("wave"));
        QVERIFY(!a.effects[0].on);
        QCOMPARE(a.effects[0].params.size(), 3);
        // Each value is clamped to the limit of its own parameter: 200 for Height, 3 for Kind and
        // 4 for Speed.
        QCOMPARE(a.effects[0].params[0].value, 200.0);
        QCOMPARE(a.effects[0].params[1].value, 3.0);
        QCOMPARE(a.effects[0].params[2].value, 4.0);
        // The texts are cut to the number of parameters, and a long one to 2000 characters.
        QCOMPARE(a.effects[1].texts.size(), 2);
        QCOMPARE(a.effects[1].texts[0], QStringLiteral("a"));
        QCOMPARE(a.effects[1].texts[1].size(), 2000);
        // An empty parameter object takes the default from the catalogue.
        QCOMPARE(a.effects[1].params[0].value, 12.0);

        // A tool without an id, or with an empty one, is dropped.
        QCOMPARE(a.tools.size(), 1);
        // An unreadable number becomes 0 and keeps its place, so the 2 stays third, and missing
        // numbers are filled up with 0.
        QCOMPARE(a.tools[0].v, (std::array<double, 6> {1.5, 0, 2, 0, 0, 0}));
        QVERIFY(a.tools[0].on);
        QCOMPARE(writeAnimation(a).value("tools").toArray().at(0).toObject().value("v").toArray().size(), 6);

        QCOMPARE(a.motionFx.size(), 1);
        // Entries that are out of range, not whole or not numbers are left out, and the rest keep
        // their order.
        QCOMPARE(a.motionFx[0].props, QList<int32_t>({3, 81}));
        QCOMPARE(a.motionFx[0].strength, 1.0);
        QCOMPARE(a.motionFx[0].seconds, 60.0);
        // A missing ease reads as -1, which keeps it apart from ease 0.
        QCOMPARE(a.motionFx[0].ease, -1);
    }

    void writerLeavesOutQualifiedMembers()
    {
        Animation a;
        a.soundLook = QStringLiteral("Voice");
        a.sound.gate = -20; // off, no gain or pan: neutral, but kept for when it is switched on
        const QJsonObject doc = writeAnimation(a);
        // The look is written here because the sound settings are stored too. Alone it would be
        // left out, as case 36 above shows.
        QVERIFY(doc.contains("sound") && doc.contains("soundLook"));
        QCOMPARE(readAnimation(doc).sound, a.sound);
        a.sound.pan = 10;
        const QJsonObject doc2 = writeAnimation(a);
        QVERIFY(doc2.contains("sound") && doc2.contains("soundLook"));
        QCOMPARE(readAnimation(doc2).sound, a.sound);

        Animation d;
        d.drawing.speed = 4;
        // Without strokes the speed has nothing to act on, so the whole drawing is left out.
        QVERIFY(!writeAnimation(d).contains("drawing"));
        const Animation strokes = readAnimation(parse(
            R"({"drawing":{"strokes":[{"points":[]},{"points":[1,2]},5],"speed":100,"fadeOut":-1}})"));
        // A stroke with no points and an entry that is no object are dropped. The speed is clamped
        // to 8 and the fade to 0.
        QCOMPARE(strokes.drawing.strokes.size(), 1);
        QCOMPARE(strokes.drawing.speed, 8.0);
        QCOMPARE(strokes.drawing.fadeOut, 0.0);
        QVERIFY(readAnimation(parse(R"({"drawing":7})")).drawing == Drawing());

        const Animation text = readAnimation(parse(R"({"text":{"t":"Hi","style":-3,"b":"no"}})"));
        QCOMPARE(text.text, QStringLiteral("Hi"));
        QCOMPARE(text.style, 0);
        // "no" is a string and not a boolean, so the default, bold, stays.
        QVERIFY(text.bold);
    }

    void damagedValuesNeverCrash_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::newRow("null") << QJsonValue(QJsonValue::Null);
        QTest::newRow("true") << QJsonValue(true);
        QTest::newRow("zero") << QJsonValue(0);
        QTest::newRow("fraction") << QJsonValue(0.5);
        QTest::newRow("huge") << QJsonValue(1e308);
        QTest::newRow("minus huge") << QJsonValue(-1e308);
        // These digits exceed what a 64-bit integer holds, which matters where a string is read as
        // a frame.
        QTest::newRow("string") << QJsonValue("9999999999999999999999");
        QTest::newRow("empty array") << QJsonValue(QJsonArray());
        QTest::newRow("array of junk") << QJsonValue(QJsonArray {QJsonValue(), 1, "x", QJsonArray {QJsonArray {}}});
        QTest::newRow("empty object") << QJsonValue(QJsonObject());
        // The names are ones the reader looks for, but with values of the wrong type, so the
        // damage gets past the check for an object and into the members.
        QTest::newRow("object of junk") << QJsonValue(QJsonObject {{"v", "x"}, {"k", 3}, {"shapes", 1}, {"p", 2}});
    }
    void damagedValuesNeverCrash()
    {
        QFETCH(QJsonValue, value);
        const QJsonObject full = writeAnimation(fullAnimation());
        // The test passes when the reader returns and its result settles. Which values it settles
        // on is checked by the tests above.
        for (const QJsonObject& doc : eachKeyReplaced(full, value))
            QVERIFY(stable(doc));
        // The same one level down, inside the first mask, the flex warp, a parameter and an effect.
        auto nested = [&](const QString& key, auto&& at) {
            QJsonObject d = full;
            QJsonValue v = d.value(key);
            const QJsonObject inner = at(v);
            // The document holds just the one key, so a failure points at the part that was
            // damaged.
            for (const QJsonObject& changed : eachKeyReplaced(inner, value))
                QVERIFY(stable(QJsonObject {{key, at.wrap(changed)}}));
        };
        // The call takes the inner object out and wrap puts it back into the same shape, as an
        // array with one entry. The other entries of the original array are left out.
        struct FirstOfArray {
            QJsonObject operator()(const QJsonValue& v) const { return v.toArray().at(0).toObject(); }
            QJsonValue wrap(const QJsonObject& o) const { return QJsonArray {o}; }
        };
        struct Object {
            QJsonObject operator()(const QJsonValue& v) const { return v.toObject(); }
            QJsonValue wrap(const QJsonObject& o) const { return o; }
        };
        nested(QStringLiteral("masks"), FirstOfArray());
        nested(QStringLiteral("effects"), FirstOfArray());
        nested(QStringLiteral("tools"), FirstOfArray());
        nested(QStringLiteral("flex"), Object());
        nested(QStringLiteral("text"), Object());
        nested(QStringLiteral("posX"), Object());
    }

    void corruptedTextNeverCrashes()
    {
        const QByteArray good = bytes(writeAnimation(fullAnimation()));
        // The fixed seed gives the same damage on every run.
        QRandomGenerator rng(7);
        int objects = 0;
        for (int round = 0; round < 400; ++round) {
            QByteArray text = good;
            const int edits = 1 + int(rng.bounded(6));
            for (int e = 0; e < edits; ++e) {
                // The upper bound is exclusive, so the place is valid as long as some text is
                // left. Six edits remove at most 6 * 19 = 114 bytes, far less than the full record
                // has.
                const int at = int(rng.bounded(text.size()));
                switch (rng.bounded(3)) {
                case 0: text[at] = char(rng.bounded(32, 127)); break;
                case 1: text.remove(at, int(rng.bounded(1, 20))); break;
                // What goes in looks like keys with an unfinished bezier, so that it may hit the
                // reader's own handling and not just the JSON parser.
                default: text.insert(at, "[{\"k\":[[\"1\",2,\"bezier\",9]]}]"); break;
                }
            }
            const QJsonDocument doc = QJsonDocument::fromJson(text);
            // Many edits break the syntax, and such text does not reach the reader.
            if (!doc.isObject())
                continue;
            ++objects;
            QVERIFY(stable(doc.object()));
        }
        // Without this the test would pass even if no damaged text had parsed and stable had not
        // run once.
        QVERIFY(objects > 0);
        // Truncated text is not an object: the caller hands over an empty one.
        QVERIFY(!QJsonDocument::fromJson(good.left(good.size() / 2)).isObject());
    }

    void unknownKeysIgnored()
    {
        const Animation a = readAnimation(parse(R"({"future":{"x":1},"posX":{"v":5,"extra":true}})"));
        QCOMPARE(a.params[PosX].value, 5.0);
        // Unknown keys are not carried along, neither at the top nor inside a parameter, so
        // writing the record again loses them.
        QCOMPARE(bytes(writeAnimation(a)), QByteArray(R"({"posX":{"v":5}})"));
    }
};

QTEST_GUILESS_MAIN(TestClipEffects)
#include "tst_clipeffects.moc"
