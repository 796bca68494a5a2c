/*
 * Checks the effect table and the drawing behind it, by looking up rows and by comparing pictures
 * drawn in two ways. VideoEffects joins three blocks of rows: the built-ins, then the script tools
 * it is given, then video:tool last. An effect entry names its row by id, and a chain passes each
 * entry through its on flag and the before or after masks stage to a built-in, a runner callback
 * or a file player. The parameter catalogue and the clip length live outside any one VideoEffects,
 * so the tests that read them set them first.
 */
#include "editor/effects/pixelops.h"
#include "editor/effects/videoeffects.h"
#include "editor/effects/videotoolplayer.h"

#include "effectfixtures.h"

#include <QMutex>
#include <QTemporaryDir>
#include <QtTest>

#include <thread>

using namespace editor;

namespace {

// With no values given, params stays empty and the effect has to fill in its own defaults. The
// texts list is left empty too, so video:tool, which needs a file path, starts from
// defaultEffect() instead.
FxEffect entry(const QString &id, QList<double> values = {}, bool on = true)
{
    FxEffect fx;
    fx.id = id;
    fx.on = on;
    for (double v : values) {
        Param p;
        p.value = v;
        fx.params.append(p);
    }
    return fx;
}

// Makes n tools that differ only by index. Folders run 0, 1, -1, 0, 1, -1 and so on, where -1
// means no folder, and only tool1 runs after the masks. Each has one parameter with a default of
// 4, which the runner in the chain test looks for.
QList<ScriptEffectSource> scripts(int n)
{
    QList<ScriptEffectSource> out;
    for (int i = 0; i < n; ++i) {
        ScriptEffectSource s;
        s.id = QStringLiteral("tool%1").arg(i);
        s.name = s.id;
        s.folder = i % 3 == 2 ? -1 : i % 3;
        s.afterMasks = i == 1;
        ScriptEffectSource::Param p;
        p.name = QStringLiteral("Amount");
        p.min = 0, p.max = 10, p.def = 4;
        s.params.append(p);
        out.append(s);
    }
    return out;
}

} // namespace

// QTest runs the private slots in this order, and a slot ending in _data first fills the rows for
// the slot it is named after. Q_OBJECT in a .cpp file also needs the .moc include at the very end,
// or the class has no meta-object to link with.
class TestVideoEffects : public QObject
{
    Q_OBJECT

private slots:
    void listHoldsTheBuiltInsInOrder();
    void scriptRowsStopInsideTheTable();
    void chainRunsEachStageWithItsSeeds();
    void chainByPixels();
    void parameterTableRows();
    void missingOverRangeAndNonFiniteValues();
    void unknownIdsAndNullPictures();
    void scriptEffectOnScriptRowDoesNothing();
    void clipSecondsPerThreadAndRestored();
    void pointOfCentreParameters();
    void samplerAtBetweenAndPastPixels();
    void samplerNonFiniteAndFarOff_data();
    void samplerNonFiniteAndFarOff();
    void warpIdentityKeepsBytes();
    void effectsTheScriptsCallExist_data();
    void effectsTheScriptsCallExist();
    void eightThreadsDrawWhatOneDoes();
    void groupsNamesAndScriptRows_data();
    void groupsNamesAndScriptRows();
    void textsDefaultsAndPreviews();
    void videoToolPlaysItsFile_data();
    void videoToolPlaysItsFile();
};

// Position is part of what is checked: parameter ids are computed from the row number, so moving a
// built-in would change the ids of its parameters.
void TestVideoEffects::listHoldsTheBuiltInsInOrder()
{
    const QList<E> &b = builtInEffects();
    QCOMPARE(b.size(), kBuiltInEffectCount);
    const char *order[] = {"gaussianBlur", "directionalBlur", "radialBlur", "boxBlur", "lensBlur", "channelBlur",
                           "sharpen", "unsharpMask", "brightnessContrast", "levels"};
    for (int i = 0; i < 10; ++i)
        QCOMPARE(QString::fromUtf8(b.at(i).id), QString::fromUtf8(order[i]));
    QCOMPARE(QString::fromUtf8(b.at(47).id), QStringLiteral("chromaKey"));
    QCOMPARE(QString::fromUtf8(b.last().id), QStringLiteral("solarize"));
    for (const E &e : b) {
        // The drop shadow is the one built-in in the after masks stage; a second one needs this
        // line changed.
        QCOMPARE(e.afterMasks, QByteArray(e.id) == "dropShadow");
        QVERIFY(e.run);
        // A parameter id leaves 16 places per row, so a 17th parameter would take the id of the
        // next row's first one.
        QVERIFY(e.params.size() <= 16);
        for (const ParamSpec &p : e.params) {
            QVERIFY2(p.min <= p.def && p.def <= p.max, e.id);
            if (p.choices) {
                QCOMPARE(p.min, 0.0);
                // Choices are one string split by bars and the value is an index into it. Three
                // choices have two bars, so the range is 0 to 2.
                QCOMPARE(p.max, double(QByteArray(p.choices).count('|')));
                QCOMPARE(p.decimals, 0);
            }
        }
    }
    const VideoEffects fx;
    // 54 built-ins and the video tool, with no scripts between them.
    QCOMPARE(fx.rows().size(), 55);
    QCOMPARE(QString::fromUtf8(fx.rows().last().id), QStringLiteral("video:tool"));
    QCOMPARE(fx.rows().last().group, -1);
    QCOMPARE(fx.rows().last().params.size(), 9);
    QVERIFY(fx.rows().last().params.first().text);
    QCOMPARE(fx.index(QStringLiteral("chromaKey")), 47);
    QCOMPARE(fx.index(QStringLiteral("nothing")), -1);
    QCOMPARE(fx.index(QString()), -1);
}

// One script more than fits: 54 built-ins, 458 scripts and the video tool would make 513 rows
// against a limit of 512. The last script, tool457, is dropped, and the video tool keeps the final
// row, 511.
void TestVideoEffects::scriptRowsStopInsideTheTable()
{
    const VideoEffects fx(scripts(458));
    QCOMPARE(fx.rows().size(), VideoEffects::kMaxRows);
    QCOMPARE(QString::fromUtf8(fx.rows().at(54).id), QStringLiteral("js:tool0"));
    QCOMPARE(QString::fromUtf8(fx.rows().at(510).id), QStringLiteral("js:tool456"));
    QCOMPARE(QString::fromUtf8(fx.rows().at(511).id), QStringLiteral("video:tool"));
    QCOMPARE(fx.index(QStringLiteral("js:tool457")), -1);
    // Groups 0 to 9 are the built-in kinds and script folders follow from 10. Folder 0 gives 10,
    // folder 1 gives 11, and a tool without a folder falls into the last kind, 9.
    QCOMPARE(fx.rows().at(54).group, 10);
    QCOMPARE(fx.rows().at(55).group, 11);
    QCOMPARE(fx.rows().at(56).group, 9);
    QCOMPARE(fx.catalogue().size(), VideoEffects::kMaxRows);
    // The model's parameter table holds every row, the video tool's included.
    setVideoEffectCatalogue(fx.catalogue());
    QCOMPARE(QString::fromUtf8(effectParamInfo(effectParamId(0, 511, 0)).name), QStringLiteral("Video file"));
    QCOMPARE(QString::fromUtf8(effectParamInfo(effectParamId(1, 510, 0)).name), QStringLiteral("Amount"));
    // The catalogue is shared by the whole process, so the table without scripts goes back in
    // before another test looks up a parameter.
    setVideoEffectCatalogue(VideoEffects().catalogue());
}

// A stage runs only the entries that are on and belong to it, yet an entry's seed comes from its
// place in the full list: index + 31 * clip. With clip 7, the entry at index 1 gets 218 and the
// one at index 2 gets 219. Entries that are off still count, so switching one off leaves the
// random pattern of the others unchanged.
void TestVideoEffects::chainRunsEachStageWithItsSeeds()
{
    QMutex mutex;
    QList<QPair<int, int>> calls; // (tool, seed)
    ScriptToolRunner runner = [&](int tool, QImage &, const double *v, int count, double, double, double, int seed,
                                  const QStringList *) {
        QMutexLocker lock(&mutex);
        calls.append({tool, seed});
        // Answers true only when the default of 4 from scripts() arrives, as the entries
        // themselves carry no values.
        return count == 1 && v[0] == 4;
    };
    const VideoEffects fx(scripts(2), runner);
    Animation anim;
    anim.effects = {entry(QStringLiteral("js:tool0"), {}, false), entry(QStringLiteral("js:tool0")),
                    entry(QStringLiteral("js:tool1"))};
    QImage img = effecttest::opaqueScene(16, 16);
    const int clip = 7;
    fx.applyVideoEffects(img, anim, false, 0, 0, 1, clip);
    QCOMPARE(calls, (QList<QPair<int, int>> {{0, 1 + 31 * clip}}));
    calls.clear();
    fx.applyVideoEffects(img, anim, true, 0, 0, 1, clip);
    QCOMPARE(calls, (QList<QPair<int, int>> {{1, 2 + 31 * clip}}));
}

// The same rules as above, seen in the pixels of built-ins. Each stage must equal its one active
// effect applied alone with the seed the chain would give it: 1 + 93 = 94 for the vignette and 2 +
// 93 = 95 for the shadow. Had the blur that is off run, the first comparison would fail.
void TestVideoEffects::chainByPixels()
{
    const VideoEffects fx;
    Animation anim;
    anim.effects = {entry(QStringLiteral("boxBlur"), {}, false), entry(QStringLiteral("vignette")),
                    entry(QStringLiteral("dropShadow"))};
    const QImage base = effecttest::translucentScene();
    QImage before = base, vignetteOnly = base, shadowOnly = base;
    fx.applyVideoEffects(before, anim, false, 0, 0, 1, 3);
    fx.applyVideoEffect(vignetteOnly, entry(QStringLiteral("vignette")), 0, 0, 1, 1 + 31 * 3);
    QCOMPARE(before, vignetteOnly);
    QImage after = base;
    fx.applyVideoEffects(after, anim, true, 0, 0, 1, 3);
    fx.applyVideoEffect(shadowOnly, entry(QStringLiteral("dropShadow")), 0, 0, 1, 2 + 31 * 3);
    QCOMPARE(after, shadowOnly);
    // Without these two checks the comparisons would also pass if neither path drew anything.
    QVERIFY(after != base);
    QVERIFY(before != base);
}

void TestVideoEffects::parameterTableRows()
{
    const VideoEffects fx;
    setVideoEffectCatalogue(fx.catalogue());
    // The id is 100000 + slot * 8192 + row * 16 + parameter, here 100000 + 752 + 2 = 100754. A
    // slot spans 8192 ids because 512 rows of 16 fill it exactly.
    const int id = 100000 + 0 * 8192 + 47 * 16 + 2;
    QCOMPARE(id, effectParamId(0, 47, 2));
    const ParamInfo &info = effectParamInfo(id);
    QCOMPARE(QString::fromUtf8(info.name), QStringLiteral("Tolerance"));
    QCOMPARE(info.minimum, 0.0);
    QCOMPARE(info.maximum, 100.0);
    QCOMPARE(info.defaultValue, 35.0);
    QCOMPARE(info.step, 1.0);
    // A choice parameter steps by one; one decimal steps by a tenth.
    QCOMPARE(effectParamInfo(effectParamId(2, 47, 0)).step, 1.0);
    QCOMPARE(effectParamInfo(effectParamId(0, 47, 5)).step, 0.1);
    // Rows no parameter fills are blank, and slots wrap onto the same rows.
    QCOMPARE(QString::fromUtf8(effectParamInfo(effectParamId(0, 47, 15)).name), QString());
    // Compares addresses, not values: slot 3 has to give the same ParamInfo object as slot 0.
    QCOMPARE(&effectParamInfo(effectParamId(3, 47, 2)), &info);
}

// Stored values may be short, out of range or not numbers, and the effect must still run with
// something inside its range. For posterize the range is 2 to 32 with a default of 5.
void TestVideoEffects::missingOverRangeAndNonFiniteValues()
{
    const VideoEffects fx;
    const QImage base = effecttest::opaqueScene();
    // Posterize: fewer values than parameters runs with the default of 5 levels.
    QImage a = base, b = base;
    fx.applyVideoEffect(a, entry(QStringLiteral("posterize")), 0, 0, 1, 0);
    fx.applyVideoEffect(b, entry(QStringLiteral("posterize"), {5}), 0, 0, 1, 0);
    QCOMPARE(a, b);
    // Above the range runs with the maximum, NaN with the minimum.
    QImage over = base, top = base, nan = base, low = base;
    fx.applyVideoEffect(over, entry(QStringLiteral("posterize"), {1e9}), 0, 0, 1, 0);
    fx.applyVideoEffect(top, entry(QStringLiteral("posterize"), {32}), 0, 0, 1, 0);
    QCOMPARE(over, top);
    fx.applyVideoEffect(nan, entry(QStringLiteral("posterize"), {std::nan("")}), 0, 0, 1, 0);
    fx.applyVideoEffect(low, entry(QStringLiteral("posterize"), {2}), 0, 0, 1, 0);
    QCOMPARE(nan, low);
    // Shows that the two ends of the range draw differently, so the matches above mean something.
    QVERIFY(low != top);
    // Another format is converted; the result is premultiplied ARGB32.
    QImage rgb = base.convertToFormat(QImage::Format_RGB32);
    fx.applyVideoEffect(rgb, entry(QStringLiteral("posterize"), {2}), 0, 0, 1, 0);
    QCOMPARE(rgb.format(), QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(rgb, low);
}

// An unknown id must return before the format conversion that a known effect makes, so the picture
// keeps RGB32 as well as its pixels. A null picture stays null.
void TestVideoEffects::unknownIdsAndNullPictures()
{
    const VideoEffects fx;
    QImage img = effecttest::opaqueScene().convertToFormat(QImage::Format_RGB32);
    const QImage before = img;
    fx.applyVideoEffect(img, entry(QStringLiteral("noSuchEffect")), 0, 0, 1, 0);
    QCOMPARE(img.format(), QImage::Format_RGB32);
    QCOMPARE(img, before);
    QImage null;
    fx.applyVideoEffect(null, entry(QStringLiteral("invert")), 0, 0, 1, 0);
    QVERIFY(null.isNull());
}

// runForScript() is the way in for effects called by scripts. It leaves script rows alone, so one
// script tool can't start another or itself; the counter shows the runner wasn't reached.
void TestVideoEffects::scriptEffectOnScriptRowDoesNothing()
{
    int runs = 0;
    const VideoEffects fx(scripts(1), [&](int, QImage &, const double *, int, double, double, double, int,
                                          const QStringList *) { return ++runs > 0; });
    QImage img = effecttest::opaqueScene();
    const QImage before = img;
    fx.runForScript(img, entry(QStringLiteral("js:tool0")), 0, 0, 1, 0);
    QCOMPARE(runs, 0);
    QCOMPARE(img, before);
    // A built-in through the script path equals the direct call.
    QImage direct = before;
    fx.runForScript(img, entry(QStringLiteral("invert")), 0, 0, 1, 0);
    fx.applyVideoEffect(direct, entry(QStringLiteral("invert")), 0, 0, 1, 0);
    QCOMPARE(img, direct);
}

// The clip length is kept per thread, is 5 seconds until set, and reaches a script tool as the
// runner's length argument.
void TestVideoEffects::clipSecondsPerThreadAndRestored()
{
    double seen = 0;
    const VideoEffects fx(scripts(1), [&](int, QImage &, const double *, int, double, double length, double, int,
                                          const QStringList *) {
        seen = length;
        return true;
    });
    QImage img = effecttest::opaqueScene(8, 8);
    {
        EffectClipSeconds clip(12.5);
        fx.applyVideoEffect(img, entry(QStringLiteral("js:tool0")), 0, 0, 1, 0);
        QCOMPARE(seen, 12.5);
        double other = 0;
        // A new thread doesn't inherit the 12.5 of the thread that started it. The join has to
        // come before the comparison, as it is what makes other readable here.
        std::thread([&] { other = effectClipSeconds(); }).join();
        QCOMPARE(other, 5.0);
    }
    // The guard has left its scope, so the length is 5 again.
    fx.applyVideoEffect(img, entry(QStringLiteral("js:tool0")), 0, 0, 1, 0);
    QCOMPARE(seen, 5.0);
    // Neither a negative length nor NaN may reach an effect; the length reads 5 after both.
    setEffectClipSeconds(-2);
    QCOMPARE(effectClipSeconds(), 5.0);
    setEffectClipSeconds(std::nan(""));
    QCOMPARE(effectClipSeconds(), 5.0);
}

// Centre parameters are percentages of the picture's size measured from its middle. At -50 the x
// is 100 - 0.5 * 200 = 0 and the y is 50 - 0.5 * 100 = 0. Only the size is used, so the pixels are
// never filled.
void TestVideoEffects::pointOfCentreParameters()
{
    QImage img(200, 100, QImage::Format_ARGB32_Premultiplied);
    EffectCtx c;
    c.img = &img;
    QCOMPARE(c.point(0, 1), QPointF(100, 50));
    c.v[0] = -50, c.v[1] = -50;
    QCOMPARE(c.point(0, 1), QPointF(0, 0));
    QCOMPARE(c.point(-1, 99), QPointF(100, 50)); // slots outside the table read 0
}

// Whole coordinates lie on pixels, so sampling there gives the stored word back. Between pixels,
// each byte is weighted by distance and rounded. Without clamp, positions outside count as
// transparent black; with clamp, they take the nearest edge pixel.
void TestVideoEffects::samplerAtBetweenAndPastPixels()
{
    QImage img = effecttest::opaqueScene(10, 6);
    const uint32_t p = effecttest::word(img, 9, 3);
    QCOMPARE(vfx::sampleBilinear(img, 4, 2, false), effecttest::word(img, 4, 2));
    QCOMPARE(vfx::sampleBilinear(img, 9, 3, false), p);
    // Half a pixel past the last column without clamp: half of it, rounded.
    const uint32_t half = vfx::sampleBilinear(img, 9.5, 3, false);
    // Column 9 and the empty column 10 each weigh one half here. A byte of 255 gives 127.5 + 0.5 =
    // 128. Each of the four bytes is checked by itself, so a carry from one into the next would
    // show.
    for (int sh = 0; sh <= 24; sh += 8)
        QCOMPARE((half >> sh) & 255, uint32_t(((p >> sh) & 255) * 0.5 + 0.5));
    // Columns 10 and 11 are both outside, so nothing is left to blend.
    QCOMPARE(vfx::sampleBilinear(img, 10.01, 3, false), 0u);
    QCOMPARE(vfx::sampleBilinear(img, 14, 3, true), p);
    // Between two pixels: their mean per byte.
    const uint32_t a = effecttest::word(img, 2, 1), b = effecttest::word(img, 3, 1);
    const uint32_t m = vfx::sampleBilinear(img, 2.5, 1, true);
    for (int sh = 0; sh <= 24; sh += 8)
        QCOMPARE((m >> sh) & 255, uint32_t((((a >> sh) & 255) + ((b >> sh) & 255)) * 0.5 + 0.5));
    QCOMPARE(vfx::pixelAt(img, -1, 0, false), 0u);
    QCOMPARE(vfx::pixelAt(img, -1, 0, true), effecttest::word(img, 0, 0));
}

// Infinity, NaN and 1e300 have no int value, and converting them is undefined in C++, so the
// sampler has to test a coordinate before it casts. -3e9 is finite but already below the smallest
// 32-bit int.
void TestVideoEffects::samplerNonFiniteAndFarOff_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<bool>("clamp");
    const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
    QTest::newRow("nan") << nan << 2.0 << false;
    QTest::newRow("nan clamped") << 1.0 << nan << true;
    QTest::newRow("inf") << inf << 1.0 << true;
    QTest::newRow("-inf") << 1.0 << -inf << false;
    QTest::newRow("far off") << 1e300 << 1.0 << false;
    QTest::newRow("far negative") << -3e9 << -3e9 << false;
}

void TestVideoEffects::samplerNonFiniteAndFarOff()
{
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(bool, clamp);
    const QImage img = effecttest::opaqueScene(10, 6);
    // Clamp makes no difference here: a coordinate that isn't finite gives 0 rather than an edge
    // pixel.
    QCOMPARE(vfx::sampleBilinear(img, x, y, clamp), 0u);
}

void TestVideoEffects::warpIdentityKeepsBytes()
{
    QImage img = effecttest::translucentScene();
    const QImage before = img;
    // The callback changes nothing, so sx and sy must already hold the pixel's own position when
    // it is called.
    vfx::warp(img, [](double, double, double &, double &) {}, false);
    QCOMPARE(img, before);
    // Source positions that can't be sampled give empty pixels, and the picture keeps its size.
    vfx::warp(img, [](double, double, double &sx, double &sy) { sx = std::nan(""), sy = 1e308; }, true);
    QCOMPARE(img.size(), before.size());
    QCOMPARE(effecttest::word(img, 5, 5), 0u);
}

// Ids and parameter counts that script tools rely on. The count is a minimum: a row may gain
// parameters, but renaming an effect or removing parameters below the count fails here.
void TestVideoEffects::effectsTheScriptsCallExist_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<int>("params");
    const QList<QPair<const char *, int>> calls = {
        {"addNoise", 3}, {"blackWhite", 2}, {"brightnessContrast", 2}, {"channelBlur", 4}, {"directionalBlur", 2},
        {"dropShadow", 0}, {"exposure", 3}, {"filmGrain", 2}, {"findEdges", 2}, {"gaussianBlur", 2}, {"glow", 5},
        {"halftone", 3}, {"hueSaturation", 3}, {"mosaic", 2}, {"photoFilter", 3}, {"posterize", 1},
        {"radialBlur", 4}, {"spherize", 4}, {"threshold", 1}, {"turbulentDisplace", 4}, {"twirl", 4},
        {"vignette", 4}, {"waveWarp", 5}};
    for (const auto &c : calls)
        QTest::newRow(c.first) << QString::fromLatin1(c.first) << c.second;
}

void TestVideoEffects::effectsTheScriptsCallExist()
{
    QFETCH(QString, id);
    QFETCH(int, params);
    const VideoEffects fx;
    const E *row = fx.row(fx.index(id));
    // The index is -1 for a missing id and the row is then null; QVERIFY leaves the test here,
    // before the row is read.
    QVERIFY(row);
    QVERIFY(row->params.size() >= params);
}

// One const VideoEffects is shared by eight threads, so any scratch state kept between calls would
// show up as different pixels. The noise can be compared because every run passes the same seed.
void TestVideoEffects::eightThreadsDrawWhatOneDoes()
{
    const VideoEffects fx;
    const QImage base = effecttest::translucentScene(160, 120);
    const QList<FxEffect> chain = {entry(QStringLiteral("gaussianBlur"), {8}), entry(QStringLiteral("addNoise")),
                                   entry(QStringLiteral("twirl")), entry(QStringLiteral("chromaKey"), {1, 0, 35, 25, 70, 2}),
                                   entry(QStringLiteral("median"))};
    auto draw = [&] {
        QImage img = base;
        for (const FxEffect &e : chain)
            fx.applyVideoEffect(img, e, 0, 1.5, 1, 3);
        return img;
    };
    const QImage one = draw();
    QImage results[8];
    std::vector<std::thread> threads;
    // Each thread writes its own element of results, and nothing reads them until all have been
    // joined.
    for (QImage &r : results)
        threads.emplace_back([&r, &draw] { r = draw(); });
    for (std::thread &t : threads)
        t.join();
    for (const QImage &r : results)
        QCOMPARE(r, one);
}

void TestVideoEffects::groupsNamesAndScriptRows_data()
{
    QTest::addColumn<int>("group");
    QTest::addColumn<QString>("name");
    QTest::newRow("below 0") << -3 << "Blur and sharpen";
    QTest::newRow("first kind") << 0 << "Blur and sharpen";
    QTest::newRow("last kind") << 9 << "Channel";
    QTest::newRow("first folder") << 10 << "Motion";
    QTest::newRow("second folder") << 11 << "Shapes";
    QTest::newRow("past the folders") << 12 << "";
}

void TestVideoEffects::groupsNamesAndScriptRows()
{
    QFETCH(int, group);
    QFETCH(QString, name);
    // Four scripts take folders 0, 1, none and 0. The runner and the player are left empty because
    // this test draws nothing.
    const VideoEffects fx(scripts(4), {}, {}, {QStringLiteral("Motion"), QStringLiteral("Shapes")},
                          {QStringLiteral("bad.js: no tool")});
    QCOMPARE(fx.groupName(group), name);
    // Ten built-in kinds and two folders. A group below 0 is named like the first, while one past
    // the end has an empty name.
    QCOMPARE(fx.groupCount(), 12);
    QCOMPARE(VideoEffects().groupCount(), 10);
    QCOMPARE(fx.scriptToolProblems(), QStringList{"bad.js: no tool"});
    QVERIFY(!fx.isScriptTool(0));
    QVERIFY(fx.isScriptTool(kBuiltInEffectCount));
    QCOMPARE(fx.group(kBuiltInEffectCount), 10);
    QCOMPARE(fx.group(kBuiltInEffectCount + 2), 9); // no folder of its own
    QVERIFY(!fx.isScriptTool(fx.index(QStringLiteral("video:tool"))));
    QCOMPARE(fx.title(kBuiltInEffectCount), QString("tool0"));
    QVERIFY(!fx.description(0).isEmpty());
    QVERIFY(fx.title(-1).isEmpty());
}

void TestVideoEffects::textsDefaultsAndPreviews()
{
    const VideoEffects fx;
    const int tool = fx.index(QStringLiteral("video:tool"));
    QVERIFY(fx.paramIsText(tool, 0));
    QVERIFY(!fx.paramIsText(tool, 1));
    QVERIFY(!fx.paramIsText(tool, 99));
    FxEffect own = fx.defaultEffect(tool);
    QCOMPARE(own.id, QString("video:tool"));
    QCOMPARE(own.params.size(), fx.paramCount(tool));
    // Both lists are filled to the full parameter count, so texts[0] can be assigned without
    // growing the list.
    QCOMPARE(own.texts.size(), fx.paramCount(tool));
    own.texts[0] = QStringLiteral("/clips/flare.mov");
    QCOMPARE(fx.paramText(own, 0), QString("/clips/flare.mov"));
    // A fresh default is still empty, so the path set above changed only that one entry.
    QVERIFY(fx.paramText(fx.defaultEffect(tool), 0).isEmpty());
    // A preview is the effect on the sample scene; one parameter can be set.
    const int bc = fx.index(QStringLiteral("brightnessContrast"));
    const QImage a = fx.preview(bc, QSize(320, 180), 0, 0, 0);
    const QImage b = fx.preview(bc, QSize(320, 180), 0, 0, 80);
    QCOMPARE(a.size(), QSize(320, 180));
    QVERIFY(a != b);
    QVERIFY(fx.preview(-1, QSize(320, 180), 0).isNull());
    // A default QSize is -1 by -1, which gives a null image, as does a row that doesn't exist.
    QVERIFY(fx.preview(bc, QSize(), 0).isNull());
}

// The bounds are for a pixel under the file's opaque half. Normal replaces the picture's 20, 40,
// 200 with 255, 40, 60. Screen lifts blue to about 200 + 60 - 200 * 60 / 255 = 213, so blue is
// left open. Channels run from 0 to 255, so -1 and 256 are bounds that always hold.
void TestVideoEffects::videoToolPlaysItsFile_data()
{
    QTest::addColumn<int>("blend");
    QTest::addColumn<double>("opacity");
    QTest::addColumn<int>("leftRedAbove");
    QTest::addColumn<int>("leftBlueBelow");
    QTest::newRow("normal") << 0 << 100.0 << 180 << 120;
    QTest::newRow("screen") << 2 << 100.0 << 180 << 256;
    QTest::newRow("no opacity") << 0 << 0.0 << -1 << 256;
}

void TestVideoEffects::videoToolPlaysItsFile()
{
    QFETCH(int, blend);
    QFETCH(double, opacity);
    QFETCH(int, leftRedAbove);
    QFETCH(int, leftBlueBelow);
    QTemporaryDir dir;
    QImage half(160, 90, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so the right half has to be cleared before it can serve
    // as the transparent one.
    half.fill(Qt::transparent);
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 80; ++x)
            half.setPixelColor(x, y, QColor(255, 40, 60));
    QVERIFY(half.save(dir.filePath("half.png")));
    const VideoEffects fx({}, {}, playVideoTool);
    FxEffect tool = fx.defaultEffect(fx.index(QStringLiteral("video:tool")));
    // Parameter 0 is the file and is read from texts; the numbers for opacity and blend sit at 1
    // and 5 in params.
    tool.texts[0] = dir.filePath("half.png");
    tool.params[1].value = opacity;
    tool.params[5].value = blend;
    QImage picture(320, 180, QImage::Format_ARGB32_Premultiplied);
    picture.fill(QColor(20, 40, 200));
    fx.applyVideoEffect(picture, tool, 0, 0.5, 1.0 / 6, 1);
    // The file has the picture's shape at half its size. Stretched over the picture, column 60
    // comes from file column 30, which is opaque, and column 260 from column 130, which is
    // transparent.
    const QColor left = picture.pixelColor(60, 90);
    const QColor right = picture.pixelColor(260, 90);
    QVERIFY2(left.red() > leftRedAbove && left.blue() < leftBlueBelow, qPrintable(left.name()));
    QCOMPARE(right, QColor(20, 40, 200)); // the see-through half lets the picture show
    // A missing file leaves the picture alone.
    tool.texts[0] = dir.filePath("gone.png");
    QImage untouched(320, 180, QImage::Format_ARGB32_Premultiplied);
    untouched.fill(QColor(20, 40, 200));
    const QImage before = untouched;
    fx.applyVideoEffect(untouched, tool, 0, 0.5, 1.0 / 6, 1);
    QCOMPARE(untouched, before);
}

// Starts only a QCoreApplication. QImage and QColor work with that, but QPixmap or a widget would
// not.
QTEST_GUILESS_MAIN(TestVideoEffects)
#include "tst_videoeffects.moc"
