// Text designs: the layer kind table, the clip's JSON form, the sealed file,
// the layer options, the built-in list and the My designs folder.
#include "common/effectpackcontainer.h"
#include "editor/library/effectpack.h"
#include "editor/library/mydesigns.h"
#include "editor/graphics/designs/textdesign.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace editor;

// Covers layered text styles from the table of layer kinds, through JSON and the sealed file, to
// the folder of the user's own designs. The table comes first because reading depends on it: it
// says which settings, defaults and colours a layer may have. The folder is tested both through an
// object with its own path and through static calls that share one folder and one revision number
// in the process. Tests that set the shared folder empty it again at the end, and those that check
// the revision compare it with a value read earlier.
class TestTextDesign : public QObject
{
    Q_OBJECT
private slots:
    void kinds();
    void newLayer_data();
    void newLayer();
    void jsonRoundTrip();
    void jsonReadLimits();
    void formulas_data();
    void formulas();
    void sealedFile();
    void fileSize_data();
    void fileSize();
    void readingCases();
    void choiceLists();
    void myDesigns();
    void myDesignsOfTheRun_data();
    void myDesignsOfTheRun();
    void myDesignsRevisionOnlyGrows();
    void myDesignsLimits();
};

void TestTextDesign::kinds()
{
    // The order is pinned along with the names, so a new kind must be added here at its place in
    // the table.
    QCOMPARE(TextDesign::layerKinds(),
             (QStringList{"fill", "gradient", "stroke", "shadow", "glow", "inner", "bevel", "extrude", "warp",
                          "letters", "motion"}));
    QCOMPARE(TextDesign::layerKindName(QStringLiteral("inner")), QStringLiteral("Inner shadow"));
    // An unknown kind is shown under its own key, while its hint is empty.
    QCOMPARE(TextDesign::layerKindName(QStringLiteral("nope")), QStringLiteral("nope"));
    QCOMPARE(TextDesign::layerKindHint(QStringLiteral("nope")), QString());
    QCOMPARE(TextDesign::layerOptionCount(QStringLiteral("bevel")), 2);
    QCOMPARE(TextDesign::layerOptionName(QStringLiteral("bevel"), 1), QStringLiteral("Shade"));
    // Bevel has two colours, at 0 and 1; an index past the last gives an empty text.
    QCOMPARE(TextDesign::layerOptionName(QStringLiteral("bevel"), 2), QString());
    QCOMPARE(TextDesign::layerOptionCount(QStringLiteral("warp")), 0);
    const QList<DesignField> motion = TextDesign::choices(QStringLiteral("motion"));
    QCOMPARE(motion.size(), 6);
    // Later checks rely on these positions too: 0 and 1 are the moves in and out, 2 is what moves
    // as one, 3 is the length.
    QCOMPARE(motion.at(0).choiceNames.size(), 10);
    QCOMPARE(motion.at(2).choiceNames, (QStringList{"Letters", "Words", "Whole line"}));
    QCOMPARE(motion.at(3).key, QStringLiteral("length"));
    QCOMPARE(motion.at(3).minimum, 0.1);
    QCOMPARE(motion.at(3).unit, QStringLiteral("s"));
    // Every opacity is labelled alike; only the listed settings have words.
    int worded = 0;
    // Walks the whole table, so a new kind or setting is covered without a row of its own.
    for (const QString &kind : TextDesign::layerKinds()) {
        for (const DesignField &f : TextDesign::choices(kind)) {
            if (f.key == QLatin1String("opacity"))
                QCOMPARE(f.label, QStringLiteral("Opacity"));
            worded += f.choiceNames.isEmpty() ? 0 : 1;
            // A default outside its own range would fail here.
            QVERIFY(f.minimum <= f.defaultValue && f.defaultValue <= f.maximum);
        }
    }
    // The four are motion's in, out and by, and the stroke's second setting.
    QCOMPARE(worded, 4);
}

// The last column is how many settings a new layer of that kind starts with; key and value pick
// out one of them.
void TestTextDesign::newLayer_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QColor>("color");
    QTest::addColumn<QColor>("color2");
    QTest::addColumn<QString>("key");
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("settings");
    QTest::newRow("gradient") << "gradient" << QColor(255, 236, 150) << QColor(200, 120, 20) << "angle" << 90.0 << 2;
    // Shadow has one colour, so the invalid second colour in this row is not compared.
    QTest::newRow("shadow") << "shadow" << QColor(0, 0, 0) << QColor() << "opacity" << 60.0 << 4;
    QTest::newRow("extrude") << "extrude" << QColor(150, 95, 15) << QColor(60, 35, 5) << "angle" << 50.0 << 2;
    // Warp has no colour at all, so both must be invalid.
    QTest::newRow("warp") << "warp" << QColor() << QColor() << "waves" << 1.5 << 6;
    QTest::newRow("stroke") << "stroke" << QColor(20, 20, 24) << QColor(0, 0, 0) << "position" << 1.0 << 3;
}

// A new layer is switched on and carries a plain number for each setting of its kind, with no
// formula. The second colour is compared for kinds with two colours or with none.
void TestTextDesign::newLayer()
{
    QFETCH(QString, kind);
    QFETCH(QColor, color);
    QFETCH(QColor, color2);
    QFETCH(QString, key);
    QFETCH(double, value);
    QFETCH(int, settings);
    const DesignLayer l = TextDesign::newLayer(kind);
    QCOMPARE(l.kind, kind);
    QVERIFY(l.on);
    QCOMPARE(l.color, color);
    // Colours a kind does not have are invalid.
    if (TextDesign::layerOptionCount(kind) == 2 || !color.isValid())
        QCOMPARE(l.color2, color2);
    QCOMPARE(l.values.size(), settings);
    QCOMPARE(l.values.value(key).value, value);
    QVERIFY(l.values.value(key).formula.isEmpty());
}

// Changes a switch, a colour and a setting away from their defaults, so that a field lost on the
// way makes the compare fail.
void TestTextDesign::jsonRoundTrip()
{
    TextDesign d;
    d.id = QStringLiteral("my:x.jvbps");
    d.name = QStringLiteral("Mine");
    d.author = QStringLiteral("Ana");
    d.font = QStringLiteral("Georgia");
    d.layers = {TextDesign::newLayer(QStringLiteral("gradient")), TextDesign::newLayer(QStringLiteral("letters"))};
    d.layers[0].on = false;
    // Half transparent, so the alpha has to survive as well as the three colours.
    d.layers[0].color = QColor(1, 2, 3, 128);
    // A setting can hold a number and a formula together, and both must come back.
    d.layers[1].values[QStringLiteral("rotate")] = {12.5, QStringLiteral("i*10")};
    const QJsonObject o = TextDesign::toJson(d);
    // The id is not part of the written design, so it is put back by hand before the two are
    // compared.
    QVERIFY(!o.contains(QStringLiteral("id")));
    // In the written layer "v" holds the settings, and within a setting "f" is the formula's text.
    QCOMPARE(o.value(QStringLiteral("layers"))
                 .toArray()
                 .at(1)
                 .toObject()
                 .value(QStringLiteral("v"))
                 .toObject()
                 .value(QStringLiteral("rotate"))
                 .toObject()
                 .value(QStringLiteral("f"))
                 .toString(),
             QStringLiteral("i*10"));
    TextDesign back = TextDesign::fromJson(o);
    QVERIFY(back.id.isEmpty());
    back.id = d.id;
    QCOMPARE(back, d);
    QVERIFY(TextDesign::fromJson(QJsonObject()).isEmpty());
}

// Oversized and unknown input is trimmed or dropped while the rest of the design is still read.
void TestTextDesign::jsonReadLimits()
{
    // Cut lengths to expect below: 200 characters of name become 120, and 400 of formula become
    // 300.
    const QJsonObject o{{QStringLiteral("name"), QString(200, QLatin1Char('n'))},
                        {QStringLiteral("layers"),
                         QJsonArray{QJsonObject{{QStringLiteral("kind"), QStringLiteral("fill")},
                                                {QStringLiteral("v"),
                                                 QJsonObject{{QStringLiteral("opacity"),
                                                              QJsonObject{{QStringLiteral("f"),
                                                                           QString(400, QLatin1Char('1'))},
                                                                          {QStringLiteral("v"), 3}}},
                                                             {QStringLiteral("bogus"), 5}}}}}}};
    const TextDesign d = TextDesign::fromJson(o);
    QCOMPARE(d.name.size(), 120);
    QCOMPARE(d.layers.size(), 1);
    // Keys the kind does not have are dropped; a missing colour is the kind's own.
    QCOMPARE(d.layers.at(0).values.keys(), QStringList{QStringLiteral("opacity")});
    QCOMPARE(d.layers.at(0).values.value(QStringLiteral("opacity")).formula.size(), 300);
    // White is the fill's own colour, as the input names none.
    QCOMPARE(d.layers.at(0).color, QColor(255, 255, 255));
    QVERIFY(d.layers.at(0).on);
    // Unknown kinds go, at most 64 layers stay, a colour that does not parse is not written back.
    QJsonArray many{QJsonObject{{QStringLiteral("kind"), QStringLiteral("Fill")}},
                    QJsonObject{{QStringLiteral("kind"), QStringLiteral("blur")}},
                    QJsonObject{{QStringLiteral("kind"), QStringLiteral("shadow")},
                                {QStringLiteral("c"), QStringLiteral("nonsense")}}};
    // The shadow and these 70 fills make 71 known layers, more than the limit; the two unknown
    // kinds above do not count.
    for (int i = 0; i < 70; ++i)
        many.append(QJsonObject{{QStringLiteral("kind"), QStringLiteral("fill")}});
    const TextDesign capped = TextDesign::fromJson(QJsonObject{{QStringLiteral("layers"), many}});
    QCOMPARE(capped.layers.size(), TextDesign::kMaxLayers);
    // "Fill" with a capital and "blur" are both unknown, so the third entry becomes the first
    // layer.
    QCOMPARE(capped.layers.at(0).kind, QStringLiteral("shadow"));
    // A colour that is there but cannot be read stays invalid; it does not become the kind's
    // default as a missing one does.
    QVERIFY(!capped.layers.at(0).color.isValid());
    // The input gave no settings, so this is the default from the table.
    QCOMPARE(capped.layers.at(0).values.value(QStringLiteral("dx")).value, 6.0);
    const QJsonObject shadow = TextDesign::toJson(capped).value(QStringLiteral("layers")).toArray().at(0).toObject();
    QVERIFY(!shadow.contains(QStringLiteral("c")));
    // A layer that is on is written without the flag, and on reading a missing flag means on.
    QVERIFY(!shadow.contains(QStringLiteral("on")));
}

// Covers the names, functions and signs a formula may use, then one row for each way of being
// refused.
void TestTextDesign::formulas_data()
{
    QTest::addColumn<QString>("formula");
    QTest::addColumn<bool>("valid");
    QTest::newRow("example") << "20*sin(t*4 + i*0.6)" << true;
    QTest::newRow("every name") << "t+f+p+i+n+pi" << true;
    QTest::newRow("functions") << "min(1,2)+max(1,2)+clamp(t,0,1)+pow(2,3)+rand(4)+abs(-1)+floor(1.5)" << true;
    // Shows the minus sign in front, the power, the remainder and a number with an exponent.
    QTest::newRow("power and rest") << "-2^2 % 3 / (1.5e2)" << true;
    // Blanks alone count as no formula and are an error.
    QTest::newRow("empty") << "  " << false;
    QTest::newRow("unknown name") << "x*2" << false;
    QTest::newRow("unknown function") << "foo(1)" << false;
    QTest::newRow("argument count") << "clamp(1, 2)" << false;
    QTest::newRow("open bracket") << "(1+2" << false;
    QTest::newRow("trailing") << "1 2" << false;
    QTest::newRow("bad number") << "1.2.3" << false;
    // The 301 digits would make a number of about 1.1e300, which a double can hold, so the length
    // is what refuses it. The reader cuts formulas to 300 to match.
    QTest::newRow("too long") << QString(301, QLatin1Char('1')) << false;
}

void TestTextDesign::formulas()
{
    QFETCH(QString, formula);
    QFETCH(bool, valid);
    QCOMPARE(TextDesign::formulaError(formula).isEmpty(), valid);
    // The kept verdict is the same.
    QCOMPARE(TextDesign::formulaError(formula).isEmpty(), valid);
}

// Seals a built-in design and opens it, then tries one altered file after another and looks for a
// refusal.
void TestTextDesign::sealedFile()
{
    QTemporaryDir dir;
    TextDesign d = TextDesign::builtIns().first();
    const QByteArray bytes = TextDesign::toBytes(d);
    QJsonObject root;
    // Opens the container directly, which shows that the bytes carry the text design format.
    QVERIFY(openPackOfFormat(bytes, PackContainer::kTextDesignFormat, &root));
    TextDesign back;
    QString why;
    QVERIFY(TextDesign::open(bytes, &back, &why));
    QCOMPARE(back.layers, d.layers);
    QCOMPARE(back.name, d.name);
    // An effect pack, plain JSON and a changed byte are refused with a reason.
    QJsonObject pack = TextDesign::toJson(d);
    // Sealed correctly but under the other format, so the format alone is the reason to refuse it.
    pack.insert(QStringLiteral("format"), QLatin1String(PackContainer::kEffectPackFormat));
    QVERIFY(!TextDesign::open(sealPack(pack), &back, &why));
    QVERIFY(!why.isEmpty());
    // Plain JSON without the seal is not accepted, even though it is readable.
    QVERIFY(!TextDesign::open("{\"name\":\"x\"}", &back, &why));
    QByteArray changed = bytes;
    // Flips one bit of the last byte, the smallest change possible; the seal has to notice it.
    changed[changed.size() - 1] = char(changed.at(changed.size() - 1) ^ 1);
    QVERIFY(!TextDesign::open(changed, &back, &why));
    QJsonObject newer = TextDesign::toJson(d);
    newer.insert(QStringLiteral("format"), QLatin1String(PackContainer::kTextDesignFormat));
    // Version 2 in a proper seal gets past the seal and the format, so the message must speak of a
    // newer version.
    newer.insert(QStringLiteral("version"), 2);
    QVERIFY(!TextDesign::open(sealPack(newer), &back, &why));
    QVERIFY(why.contains(QStringLiteral("newer")));
    // A file without a name opens under a name of its own.
    TextDesign unnamed = d;
    unnamed.name.clear();
    // The empty name is sealed as it is; the default is filled in on opening.
    QVERIFY(TextDesign::open(TextDesign::toBytes(unnamed), &back, &why));
    QCOMPARE(back.name, QStringLiteral("Text design"));
    // A folder is no file.
    QVERIFY(!TextDesign::load(dir.path(), &back, &why));
}

// Both rows are refused, and the message tells at which check: 4194304 bytes is 4 MiB and is still
// read, one more is not.
void TestTextDesign::fileSize_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("error");
    // Bytes of that size that are no design: read, then refused as no design.
    QTest::newRow("4 MiB is read") << qint64(4194304)
                                   << "This is not an JORV text design (.jvbps), or it was changed after it was saved.";
    QTest::newRow("one byte more") << qint64(4194305) << "The file could not be read.";
}

void TestTextDesign::fileSize()
{
    QFETCH(qint64, size);
    QFETCH(QString, error);
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("big.jvbps")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(int(size), 'x'));
    f.close();
    TextDesign d;
    // A failed load must leave the caller's design alone, so this name has to be there afterwards.
    d.name = QStringLiteral("kept");
    QString why;
    QVERIFY(!TextDesign::load(f.fileName(), &d, &why));
    QCOMPARE(why, error);
    QCOMPARE(d.name, QStringLiteral("kept"));
}

// Small cases of what a setting may look like in the file, and of looking up kinds that do not
// exist.
void TestTextDesign::readingCases()
{
    // Builds a design with a single layer of the given kind around the settings under test.
    const auto layerWith = [](const char *kind, const QJsonObject &values) {
        return QJsonObject{
            {QStringLiteral("layers"),
             QJsonArray{QJsonObject{{QStringLiteral("kind"), QLatin1String(kind)}, {QStringLiteral("v"), values}}}}};
    };
    // A formula without a number gets 0.0 beside it, not the default of 100.
    TextDesign d = TextDesign::fromJson(
        layerWith("fill",
                  QJsonObject{{QStringLiteral("opacity"), QJsonObject{{QStringLiteral("f"), "85+15*sin(t*6)"}}}}));
    QCOMPARE(d.layers.at(0).values.value(QStringLiteral("opacity")),
             (TextDesign::FieldValue{0.0, QStringLiteral("85+15*sin(t*6)")}));
    // A bare text is neither a number nor an object with a formula, so "80" is not turned into 80
    // but gives 0.0.
    d = TextDesign::fromJson(layerWith("fill", QJsonObject{{QStringLiteral("opacity"), "80"}}));
    QCOMPARE(d.layers.at(0).values.value(QStringLiteral("opacity")), (TextDesign::FieldValue{0.0, QString()}));
    // A fill has no "size", so that key is dropped; the missing opacity takes its default of 100.
    d = TextDesign::fromJson(layerWith("fill", QJsonObject{{QStringLiteral("size"), 5}}));
    QCOMPARE(d.layers.at(0).values.value(QStringLiteral("opacity")).value, 100.0);
    QVERIFY(!d.layers.at(0).values.contains(QStringLiteral("size")));
    // A formula written out is an object of text and number; a plain number stays bare.
    d.layers[0].values[QStringLiteral("opacity")] = TextDesign::formulaField("50+t");
    const QJsonObject v = TextDesign::toJson(d)
                              .value(QStringLiteral("layers"))
                              .toArray()
                              .at(0)
                              .toObject()
                              .value(QStringLiteral("v"))
                              .toObject();
    // The written number beside the text: 52 is what "50+t" gives at t = 2.
    QCOMPARE(v.value(QStringLiteral("opacity")).toObject().value(QStringLiteral("v")).toDouble(), 52.0);
    // Kinds are looked up case-sensitively, and an unknown one gives a null pointer that callers
    // have to check.
    QCOMPARE(TextDesign::layerKind(QStringLiteral("Fill")), nullptr);
    // Wrapped on both sides so that the texts are compared and not two pointers.
    QCOMPARE(QLatin1String(TextDesign::layerKind(QStringLiteral("fill"))->key), QLatin1String("fill"));
    // The same eleven kinds that kinds() lists by name.
    QCOMPARE(TextDesign::layerCatalogue().size(), size_t(11));
    const TextDesign::Layer unknown = TextDesign::readLayers(QStringLiteral("blur"));
    QCOMPARE(unknown.kind, QStringLiteral("blur"));
    QVERIFY(unknown.on && !unknown.color.isValid() && unknown.values.isEmpty());
    QCOMPARE(TextDesign::builtInFolder(), presetsFolder() + QStringLiteral("/designs"));
}

// Pins the colours and settings each kind offers, including what is answered for a kind or an
// index that does not exist.
void TestTextDesign::choiceLists()
{
    const QStringList oneColour = {"fill", "stroke", "shadow", "glow", "inner"};
    const QStringList twoColours = {"gradient", "bevel", "extrude"};
    for (const QString &kind : TextDesign::layerKinds()) {
        // Kinds in neither list have no colour: warp, letters and motion.
        const int expected = oneColour.contains(kind) ? 1 : twoColours.contains(kind) ? 2 : 0;
        QCOMPARE(TextDesign::layerOptionCount(kind), expected);
    }
    QCOMPARE(TextDesign::layerOptionName(QStringLiteral("gradient"), 0), QStringLiteral("From"));
    QCOMPARE(TextDesign::layerOptionName(QStringLiteral("gradient"), 1), QStringLiteral("To"));
    // A negative index is answered with an empty text, just like one past the end.
    QCOMPARE(TextDesign::layerOptionName(QStringLiteral("gradient"), -1), QString());
    QCOMPARE(TextDesign::layerOptionName(QStringLiteral("fill"), 0), QStringLiteral("Colour"));
    QCOMPARE(TextDesign::layerOptionName(QStringLiteral("fill"), 1), QString());
    QCOMPARE(TextDesign::layerOptionCount(QStringLiteral("blur")), 0);
    QVERIFY(TextDesign::choices(QStringLiteral("blur")).isEmpty());
    // A capital letter makes the kind unknown, so the list is empty.
    QVERIFY(TextDesign::choices(QStringLiteral("Motion")).isEmpty());
    const QList<TextDesign::FieldInfo> motion = TextDesign::choices(QStringLiteral("motion"));
    QStringList keys;
    for (const TextDesign::FieldInfo &f : motion)
        keys.append(f.key);
    // The order is pinned because the checks below pick settings by position.
    QCOMPARE(keys, (QStringList{"in", "out", "by", "length", "stagger", "zoom"}));
    QCOMPARE(motion.at(1).choiceNames,
             (QStringList{"None", "Fade", "Type on", "Rise", "Drop", "Pop", "Slide", "Spin", "Zoom", "Soft wipe"}));
    QCOMPARE(motion.at(3).maximum, 5.0);
    QCOMPARE(motion.at(3).defaultValue, 0.6);
    const QList<TextDesign::FieldInfo> stroke = TextDesign::choices(QStringLiteral("stroke"));
    QCOMPARE(stroke.size(), 3);
    QVERIFY(stroke.at(0).choiceNames.isEmpty() && stroke.at(2).choiceNames.isEmpty());
    QCOMPARE(stroke.at(1).choiceNames, (QStringList{"Centred", "Outside (behind)", "Inside"}));
    // The unit is the degree sign, written as an escape so the source's encoding does not matter.
    QCOMPARE(TextDesign::choices(QStringLiteral("gradient")).at(0).unit, QStringLiteral("\u00b0"));
}

// Takes a folder object through saving, importing, refusing and removing. The revision goes up by
// one for each real change and stays put otherwise.
void TestTextDesign::myDesigns()
{
    QTemporaryDir dir;
    // The folder does not exist yet; listing it gives nothing and is no error.
    MyDesigns mine(dir.filePath(QStringLiteral("designs")));
    QVERIFY(mine.designs().isEmpty());
    QCOMPARE(mine.revision(), 0);
    TextDesign d = TextDesign::builtIns().at(1);
    // A colon and a slash cannot go into a file name as they are, which the id check below relies
    // on.
    d.name = QStringLiteral("Gold: bar/1");
    const QString outside = dir.filePath(QStringLiteral("Own look.jvbps"));
    QString why;
    // One call writes both the file the user chose and a copy in the folder, and counts as a
    // single change.
    QVERIFY2(mine.saveToMyDesigns(d, outside, &why), qPrintable(why));
    QVERIFY(QFile::exists(outside));
    QCOMPARE(mine.revision(), 1);
    QList<TextDesign> listed = mine.designs();
    QCOMPARE(listed.size(), 1);
    QCOMPARE(listed.first().name, d.name);
    // The id is the name with ":" and "/" turned into "_", then a dash and eight hex digits. The
    // name inside the design keeps its signs.
    QVERIFY2(QRegularExpression(QStringLiteral("^Gold_ bar_1-[0-9a-f]{8}$")).match(listed.first().id).hasMatch(),
             qPrintable(listed.first().id));
    QCOMPARE(mine.find(listed.first().id)->name, d.name);
    // Built-in designs are found through the same call as the user's own.
    QCOMPARE(mine.find(TextDesign::defaultId())->name, TextDesign::builtIns().first().name);
    // An unknown id gives an empty result, with the built-in prefix or without it.
    QVERIFY(!mine.find(QStringLiteral("jorv:missing")));
    QVERIFY(!mine.find(QStringLiteral("design-00")));
    // The same bytes again: the same id, nothing written, no new revision.
    QString id;
    QString name;
    QVERIFY(mine.importFile(outside, &id, &name, &why));
    QCOMPARE(id, listed.first().id);
    QCOMPARE(name, d.name);
    QCOMPARE(mine.revision(), 1);
    QCOMPARE(QDir(mine.folder()).entryList(QDir::Files).size(), 1);
    // Another design goes in sorted by name.
    d.name = QStringLiteral("apple");
    QVERIFY(mine.saveToMyDesigns(d, dir.filePath(QStringLiteral("zzz.jvbps")), &why));
    listed = mine.designs();
    QCOMPARE(listed.size(), 2);
    // Sorting ignores case: by character code "G" (71) would come before "a" (97) and "apple"
    // would be last.
    QCOMPARE(listed.first().name, QStringLiteral("apple"));
    // Not a design: refused, nothing written.
    QFile plain(dir.filePath(QStringLiteral("plain.jvbps")));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.write("{}");
    plain.close();
    // The id and name pointers may be null when the caller does not need them.
    QVERIFY(!mine.importFile(plain.fileName(), nullptr, nullptr, &why));
    QVERIFY(why.startsWith(QStringLiteral("This is not an JORV text design")));
    // Two saves so far; the refused file has not counted.
    QCOMPARE(mine.revision(), 2);
    // Built-in and path-like ids are never removed; an own one is.
    mine.remove(TextDesign::defaultId());
    // This id would lead out of the folder if it were used as a file name.
    mine.remove(QStringLiteral("../x"));
    QCOMPARE(mine.revision(), 2);
    // Removes "apple", the first in the list, so the other design is the one left.
    mine.remove(listed.first().id);
    QCOMPARE(mine.revision(), 3);
    QCOMPARE(mine.designs().size(), 1);
    // Without a folder nothing is kept.
    MyDesigns none{QString()};
    // An empty folder path is refused with a message, although the file itself is a good design.
    QVERIFY(!none.importFile(outside, nullptr, nullptr, &why));
    QCOMPARE(why, QStringLiteral("My designs could not be kept: the data folder cannot be written."));
}

// Each row gives a design name and the pattern its id must match.
void TestTextDesign::myDesignsOfTheRun_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("pattern");
    QTest::newRow("path-like") << "Gold: bar/1"
                               << "^Gold_ bar_1-[0-9a-f]{8}$";
    QTest::newRow("two colons") << "::"
                                << "^__-[0-9a-f]{8}$";
    // Three blanks are a name when the file is opened, but leave nothing to build an id from, so
    // the id starts with "design".
    QTest::newRow("spaces") << "   "
                            << "^design-[0-9a-f]{8}$";
    // An empty name is replaced by "Text design" on opening, before the id is made, so it differs
    // from the row of blanks.
    QTest::newRow("empty") << ""
                           << "^Text design-[0-9a-f]{8}$";
}

void TestTextDesign::myDesignsOfTheRun()
{
    QFETCH(QString, name);
    QFETCH(QString, pattern);
    QTemporaryDir dir;
    // The revision is shared by the whole process and other tests move it, so the checks count
    // from here and not from 0.
    const int before = TextDesign::myDesignsRevision();
    TextDesign::setDataFolder(dir.filePath(QStringLiteral("designs")));
    // Choosing a folder counts as a change, since the list it leads to may be another one.
    QCOMPARE(TextDesign::myDesignsRevision(), before + 1);
    QCOMPARE(TextDesign::myDesignsFolder(), dir.filePath(QStringLiteral("designs")));
    TextDesign d = TextDesign::builtInTable().at(2);
    d.name = name;
    const QString source = dir.filePath(QStringLiteral("source.jvbps"));
    QVERIFY(TextDesign::write(d, source, nullptr));
    QString id;
    QString why;
    QVERIFY2(TextDesign::importFile(source, &id, nullptr, &why), qPrintable(why));
    QVERIFY2(QRegularExpression(pattern).match(id).hasMatch(), qPrintable(id));
    QCOMPARE(TextDesign::myDesignsRevision(), before + 2);
    QString again;
    QVERIFY(TextDesign::importFile(source, &again, nullptr, &why));
    QCOMPARE(again, id);
    // Importing the same file again gives the same id and no new revision.
    QCOMPARE(TextDesign::myDesignsRevision(), before + 2);
    QCOMPARE(TextDesign::myDesigns().size(), 1);
    QCOMPARE(TextDesign::find(id)->layers, d.layers);
    QVERIFY(!TextDesign::find(QStringLiteral("design-00")));
    // The built-in prefix and the backslash in the next id are both turned away, so the revision
    // stays.
    TextDesign::remove(QStringLiteral("jorv:design-00"));
    TextDesign::remove(QStringLiteral("a\\b"));
    QCOMPARE(TextDesign::myDesignsRevision(), before + 2);
    TextDesign::remove(QStringLiteral("not-there"));
    // An acceptable id raises the revision even when no such design is there.
    QCOMPARE(TextDesign::myDesignsRevision(), before + 3);
    TextDesign::remove(id);
    QVERIFY(TextDesign::myDesigns().isEmpty());
    // Lets go of the folder before the temporary directory is deleted at the end of the slot.
    TextDesign::setDataFolder(QString());
}

// Switches between folders and back. If each folder had a count of its own, a number could come up
// twice and a change would go unseen.
void TestTextDesign::myDesignsRevisionOnlyGrows()
{
    QTemporaryDir dir;
    TextDesign::setDataFolder(dir.filePath(QStringLiteral("a")));
    const QString source = dir.filePath(QStringLiteral("source.jvbps"));
    QVERIFY(TextDesign::write(TextDesign::builtInTable().at(2), source, nullptr));
    QString id;
    QVERIFY(TextDesign::importFile(source, &id, nullptr, nullptr));
    TextDesign::remove(id);
    const int reached = TextDesign::myDesignsRevision();
    // A view that listed at `reached` must see every later folder as a change.
    TextDesign::setDataFolder(dir.filePath(QStringLiteral("b")));
    QCOMPARE(TextDesign::myDesignsRevision(), reached + 1);
    TextDesign::setDataFolder(dir.filePath(QStringLiteral("a")));
    // Going back to the first folder gives a new number, not the one it had before.
    QCOMPARE(TextDesign::myDesignsRevision(), reached + 2);
    TextDesign::setDataFolder(QString());
    QCOMPARE(TextDesign::myDesignsRevision(), reached + 3);
}

// Tries the static calls without a folder first, then with files that are too large.
void TestTextDesign::myDesignsLimits()
{
    QTemporaryDir dir;
    TextDesign::setDataFolder(QString());
    QString why;
    const QString source = dir.filePath(QStringLiteral("one.jvbps"));
    QVERIFY(TextDesign::write(TextDesign::builtInTable().at(1), source, nullptr));
    QVERIFY(!TextDesign::importFile(source, nullptr, nullptr, &why));
    QCOMPARE(why, QStringLiteral("My designs could not be kept: the data folder cannot be written."));
    QVERIFY(TextDesign::myDesigns().isEmpty());
    const QString folder = dir.filePath(QStringLiteral("designs"));
    TextDesign::setDataFolder(folder);
    // Files past 4 MiB are neither imported nor listed.
    QFile big(dir.filePath(QStringLiteral("big.jvbps")));
    QVERIFY(big.open(QIODevice::WriteOnly));
    // 5 MiB is 5242880 bytes, above the limit of 4194304.
    big.write(QByteArray(5 * 1024 * 1024, 'x'));
    big.close();
    QVERIFY(!TextDesign::importFile(big.fileName(), nullptr, nullptr, &why));
    QCOMPARE(why, QStringLiteral("The file could not be read."));
    // Made by hand because copying a file does not create the folder it goes to.
    QVERIFY(QDir().mkpath(folder));
    // Copied straight in, past the import, to show that listing checks the size for itself.
    QVERIFY(QFile::copy(big.fileName(), folder + QStringLiteral("/big.jvbps")));
    QVERIFY(QFile::copy(source, folder + QStringLiteral("/one.jvbps")));
    QCOMPARE(TextDesign::myDesigns().size(), 1);
    // The id is the file's name without its ending, so a file put there by hand needs no hex
    // digits.
    QCOMPARE(TextDesign::myDesigns().first().id, QStringLiteral("one"));
    TextDesign::setDataFolder(QString());
}

// Creates a GUI application, unlike the guiless mains of the other tests, so this one needs a Qt
// platform plugin to run.
QTEST_MAIN(TestTextDesign)
#include "tst_textdesign.moc"
