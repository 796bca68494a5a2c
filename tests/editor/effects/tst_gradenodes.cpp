/*
 * Checks grading by a chain of colour nodes at three levels: single colours through
 * evalNodeChain(), whole cubes from bakeNodeCube(), and pictures through applyNodeGrade() and
 * applyNodeCube(). Chains are built either as JSON, which also exercises the reader, or directly
 * as ColorNode lists. Small cases use hand-worked numbers, while larger ones are compared exactly
 * with the evaluation in gradereference, under several band counts and vector forms. The cube
 * cache belongs to a thread, so tests that count cubes must allow for what earlier tests on that
 * thread left behind.
 */
#include "editor/effects/afx.h"
#include "editor/effects/gradenodes.h"

#include "effectfixtures.h"
#include "gradereference.h"

#include <QJsonArray>
#include <QRandomGenerator>
#include <QtTest>

#include <future>

using namespace editor;

namespace {

// 64 * 64 * 64 = 262144 colours fill the 512 x 512 pixels exactly, so no pixel stays
// uninitialised.
QImage everyLevel()
{
    // 64 x 64 x 64 colours: every fourth level of each channel, and the top.
    QImage img(512, 512, QImage::Format_RGB32);
    for (int b = 0; b < 64; ++b)
        for (int g = 0; g < 64; ++g)
            for (int r = 0; r < 64; ++r) {
                const int i = (b * 64 + g) * 64 + r;
                // Plain steps of four would end at 252; mapping 63 to 255 brings pure white and
                // the full primaries in.
                const auto level = [](int v) { return v == 63 ? 255 : v * 4; };
                img.setPixel(i % img.width(), i / img.width(), qRgb(level(r), level(g), level(b)));
            }
    return img;
}

QJsonObject chainWith(const QJsonObject &node)
{
    return QJsonObject{{QStringLiteral("nodes"), QJsonArray{node}}};
}

// Takes the colour by value, so the caller's copy is kept. A count of -1 evaluates the whole
// chain, and any other count only that many nodes from the start.
NodeColor run(const QList<ColorNode> &chain, NodeColor c, int count = -1)
{
    evalNodeChain(chain, c, count);
    return c;
}

// The tolerance is absolute and applies to each channel by itself.
bool near(const NodeColor &a, const NodeColor &b, double tolerance = 1e-5)
{
    for (size_t i = 0; i < 3; ++i)
        if (std::fabs(a[i] - b[i]) > tolerance)
            return false;
    return true;
}

} // namespace

// Lets QTest::addColumn and QFETCH carry these types in a QVariant. The macro has to stand outside
// any namespace.
Q_DECLARE_METATYPE(NodeColor)
Q_DECLARE_METATYPE(QList<ColorNode>)

class TestGradeNodes : public QObject
{
    Q_OBJECT

private slots:
    // Equality is exact over the whole colour grid, so a node with nothing set may not shift a
    // single level through rounding. A name alone does not make a node active.
    void defaultNodeIsIdentity()
    {
        const QImage source = everyLevel();
        QImage img = source;
        applyNodeGrade(img, chainWith(QJsonObject{{QStringLiteral("name"), QStringLiteral("a")}}));
        QCOMPARE(img, source);
        QCOMPARE(gradePreview(source, {ColorNode{}}, -1), source);
    }

    void nodes_data()
    {
        QTest::addColumn<QJsonObject>("node");
        QTest::addColumn<NodeColor>("in");
        QTest::addColumn<NodeColor>("out");
        const QJsonObject grey{{QStringLiteral("saturation"), -100}};
        // Rec. 709 luma: 0.2126 * 0.8 + 0.7152 * 0.2 + 0.0722 * 0.2 = 0.32756.
        QTest::newRow("saturation -100 gives luma")
            << grey << NodeColor{0.8, 0.2, 0.2} << NodeColor{0.32756, 0.32756, 0.32756};
        // With a key, the node acts only on colours near keyHue. Pure red tones have hue 0 and are
        // greyed, while blue at 240 lies far outside a range of 30.
        QJsonObject keyed = grey;
        keyed.insert(QStringLiteral("key"), true);
        keyed.insert(QStringLiteral("keyHue"), 0);
        keyed.insert(QStringLiteral("keyRange"), 30);
        QTest::newRow("qualified red is greyed")
            << keyed << NodeColor{0.8, 0.2, 0.2} << NodeColor{0.32756, 0.32756, 0.32756};
        QTest::newRow("qualified blue is kept") << keyed << NodeColor{0.2, 0.2, 0.8} << NodeColor{0.2, 0.2, 0.8};
        // This colour has hue 0, the very centre of the key, but a saturation of only 0.04. It
        // must be left alone on account of that saturation.
        QTest::newRow("grey is never qualified") << keyed << NodeColor{0.5, 0.48, 0.48} << NodeColor{0.5, 0.48, 0.48};
        QJsonObject wraps = keyed;
        wraps.insert(QStringLiteral("keyHue"), 350);
        // Without softness there is no partial key, so the pixel is greyed in full: 0.2126 * 0.8 +
        // 0.7152 * 0.3 + 0.0722 * 0.2 = 0.39908.
        wraps.insert(QStringLiteral("keySoftness"), 0);
        wraps.insert(QStringLiteral("keyRange"), 20);
        // Hue 10 lies 20 from 350 across 360: inside a hard band of 20.
        QTest::newRow("key hue wraps") << wraps << NodeColor{0.8, 0.3, 0.2} << NodeColor{0.39908, 0.39908, 0.39908};
        // Exposure is limited to 4 stops, a factor of 16: 0.05 becomes 0.8 and 0.01 becomes 0.16.
        QTest::newRow("exposure 10 acts as 4")
            << QJsonObject{{QStringLiteral("exposure"), 10}} << NodeColor{0.05, 0.01, 0.0} << NodeColor{0.8, 0.16, 0.0};
        QTest::newRow("off") << QJsonObject{{QStringLiteral("exposure"), 1}, {QStringLiteral("on"), false}}
                             << NodeColor{0.25, 0.25, 0.25} << NodeColor{0.25, 0.25, 0.25};
        // One stop gives 0.5; half of that and half of the input 0.25 make 0.375.
        QTest::newRow("mix 50") << QJsonObject{{QStringLiteral("exposure"), 1}, {QStringLiteral("mix"), 50}}
                                << NodeColor{0.25, 0.25, 0.25} << NodeColor{0.375, 0.375, 0.375};
    }

    void nodes()
    {
        QFETCH(QJsonObject, node);
        QFETCH(NodeColor, in);
        QFETCH(NodeColor, out);
        // Going through readNodeChain() ties the JSON names used in the rows to the node's fields
        // as well as to the arithmetic.
        const NodeColor got = run(readNodeChain(chainWith(node)), in);
        QVERIFY2(near(got, out, 1e-4), qPrintable(QStringLiteral("%1 %2 %3").arg(got[0]).arg(got[1]).arg(got[2])));
    }

    // A hue of 360 is not folded to 0. The two results must differ in their bits yet agree within
    // 0.002, so a hue of exactly 0 adds no rounding of a full turn.
    void keyHueZeroIsBitExact()
    {
        ColorNode n;
        n.contrast = 12;
        const NodeColor a = run({n}, {0.3, 0.6, 0.1});
        n.hue = 360;
        const NodeColor b = run({n}, {0.3, 0.6, 0.1});
        QVERIFY(a != b);
        QVERIFY(near(a, b, 0.002));
    }

    // A parallel node joins the run of the node before it: the members all start from the same
    // input and their results are averaged. Here 0.5 from up and 0.25 from plain give 0.375, where
    // nodes in series would give 0.5.
    void parallelRuns()
    {
        ColorNode up;
        up.exposure = 1;
        ColorNode plain;
        plain.parallel = true;
        ColorNode off = up;
        off.on = false;
        off.parallel = true;
        QVERIFY(near(run({up, plain}, {0.25, 0.25, 0.25}), {0.375, 0.375, 0.375}));
        // A node that is off does not count in the average. Were it counted as unchanged, the
        // result would be 0.375 and not 0.5.
        QVERIFY(near(run({up, off}, {0.25, 0.25, 0.25}), {0.5, 0.5, 0.5}));
        ColorNode first = up;
        first.on = false;
        // With all members off there is nothing to average, and the input must pass through.
        QVERIFY(near(run({first, off}, {0.25, 0.25, 0.25}), {0.25, 0.25, 0.25}));
        // A count that ends inside the run averages only the nodes before it.
        QVERIFY(near(run({up, plain}, {0.25, 0.25, 0.25}, 1), {0.5, 0.5, 0.5}));
        QVERIFY(near(run({up, plain}, {0.25, 0.25, 0.25}, 0), {0.25, 0.25, 0.25}));
    }

    void jsonRoundTrip()
    {
        ColorNode a;
        a.name = QStringLiteral("Warm");
        a.exposure = 10;
        a.parallel = true; // cleared on reading: the first node starts a run
        ColorNode b;
        b.parallel = true;
        b.on = false;
        b.key = true;
        b.keyHue = 200;
        const QJsonObject written = writeNodeChain({a, b});
        const QList<ColorNode> read = readNodeChain(written);
        QCOMPARE(read.size(), 2);
        QCOMPARE(read[0].name, QStringLiteral("Warm"));
        // Reading keeps the 10 as written. The limit of 4 seen in the nodes test is applied on
        // evaluation, so it does not alter stored data.
        QCOMPARE(read[0].exposure, 10.0);
        QVERIFY(!read[0].parallel);
        QVERIFY(read[1].parallel && !read[1].on && read[1].key);
        QCOMPARE(read[1].keyHue, 200.0);
        // Writing leaves out switches that are off, which keeps "parallel" and "key" out of the
        // first node.
        const QJsonObject first = writeNodeChain(read).value(QStringLiteral("nodes")).toArray().at(0).toObject();
        QVERIFY(!first.contains(QStringLiteral("parallel")));
        QVERIFY(!first.contains(QStringLiteral("key")));
        // An empty chain writes an empty object, and a "nodes" value that is not an array reads as
        // an empty chain.
        QVERIFY(writeNodeChain({}).isEmpty());
        QVERIFY(readNodeChain(QJsonObject{{QStringLiteral("nodes"), 3}}).isEmpty());
    }

    void nothingToDoAddsNoCube()
    {
        // Earlier tests may have left cubes on this thread, so the count is compared with its
        // starting value and not with zero.
        const int kept = nodeCubesKept();
        QImage img(8, 8, QImage::Format_RGB32);
        img.fill(qRgb(10, 20, 30));
        const QImage before = img;
        applyNodeGrade(img, {});
        applyNodeGrade(img, QJsonObject{{QStringLiteral("nodes"), QStringLiteral("x")}});
        // The gain of 2 would show if it were used; since the node is off, the chain must neither
        // touch the picture nor bake.
        applyNodeGrade(img, chainWith(QJsonObject{{QStringLiteral("on"), false}, {QStringLiteral("gain"), 2}}));
        // The chain itself is active here, so it is the null picture that must stop the bake.
        QImage null;
        applyNodeGrade(null, chainWith(QJsonObject{{QStringLiteral("gain"), 2}}));
        QCOMPARE(img, before);
        QCOMPARE(nodeCubesKept(), kept);
    }

    void cubesAreKeptMostRecentFirst()
    {
        // Runs on a thread of its own, so the cache starts empty.
        auto result = std::async(std::launch::async, [] {
            QImage img(4, 4, QImage::Format_RGB32);
            // The gain differs for each index, so each chain needs its own cube. Index 0 has gain
            // 1 and is still expected to bake: a node that is on counts even when its settings are
            // neutral.
            const auto chain = [](int i) { return chainWith(QJsonObject{{QStringLiteral("gain"), 1 + i / 1000.0}}); };
            // Faults are gathered as text because the QVERIFY and QCOMPARE macros leave with a
            // plain return, which a lambda returning a string cannot do.
            QStringList faults;
            for (int i = 0; i < kNodeCubesPerThread; ++i)
                applyNodeGrade(img, chain(i));
            if (nodeCubeBakes() != kNodeCubesPerThread)
                faults << QStringLiteral("bakes %1").arg(nodeCubeBakes());
            // Thirty chains in turn, again and again: no bake.
            for (int round = 0; round < 3; ++round)
                for (int i = 0; i < 30; ++i)
                    applyNodeGrade(img, chain(i));
            if (nodeCubeBakes() != kNodeCubesPerThread)
                faults << QStringLiteral("re-baked");
            // One more drops the least recently used (chain 30), not the whole set.
            applyNodeGrade(img, chain(1000));
            // After the rounds, chains 0 to 29 are the most recent, so chain 0 must still be a hit
            // and only chain 1000 adds a bake. This relies on kNodeCubesPerThread being above 30.
            applyNodeGrade(img, chain(0));
            if (nodeCubeBakes() != kNodeCubesPerThread + 1 || nodeCubesKept() != kNodeCubesPerThread)
                faults << QStringLiteral("eviction");
            // Chain 30 was the one dropped, so asking for it again must cost the second extra
            // bake.
            applyNodeGrade(img, chain(30));
            if (nodeCubeBakes() != kNodeCubesPerThread + 2)
                faults << QStringLiteral("oldest kept");
            return faults.join(QLatin1Char(','));
        });
        QCOMPARE(result.get(), QString());
    }

    // Saturation -100 visibly changes the coloured pixels, so alpha has to survive a pass that
    // really ran. The half-transparent pixel must also come out with three equal channels after
    // being premultiplied again.
    void premultipliedKeepsAlpha()
    {
        QImage img(3, 1, QImage::Format_ARGB32_Premultiplied);
        auto *row = reinterpret_cast<QRgb *>(img.scanLine(0));
        row[0] = 0x00000000u;
        row[1] = qPremultiply(qRgba(200, 100, 50, 100));
        row[2] = qRgba(200, 100, 50, 255);
        applyNodeGrade(img, chainWith(QJsonObject{{QStringLiteral("saturation"), -100}}));
        const QRgb *out = reinterpret_cast<const QRgb *>(img.constScanLine(0));
        QCOMPARE(out[0], 0u);
        QCOMPARE(qAlpha(out[1]), 100);
        QCOMPARE(qAlpha(out[2]), 255);
        QVERIFY(qRed(out[1]) == qGreen(out[1]) && qGreen(out[1]) == qBlue(out[1]));
    }

    void bandsGiveTheSameBytes()
    {
        // The fixed seed makes the picture the same on each run, so a failure can be repeated.
        QRandomGenerator random(5);
        // 149 rows do not divide evenly by 16, so the bands differ in height and their borders
        // fall at odd places.
        QImage source(173, 149, QImage::Format_RGB32);
        for (int y = 0; y < source.height(); ++y)
            for (int x = 0; x < source.width(); ++x)
                source.setPixel(x, y, 0xFF000000u | random.generate());
        ColorNode n;
        n.hue = 40;
        n.gamma = 0.2;
        n.key = true;
        const auto cube = bakeNodeCube({n}, -1);
        QImage results[2];
        for (int i = 0; i < 2; ++i) {
            // The band count is set for one turn of the loop and covers both the apply and the
            // second bake, whose data must match the cube baked before the loop.
            afx::ScopedBandCount bands(i == 0 ? 1 : 16);
            results[i] = source.copy();
            applyNodeCube(results[i], *cube);
            QCOMPARE(bakeNodeCube({n}, -1)->data, cube->data);
        }
        QCOMPARE(results[0], results[1]);
        // Guards against both results being equal merely because nothing was changed.
        QVERIFY(results[0] != source);
    }

    // The cube of a chain, and single colours through it, against the former
    // evaluation that worked every node's settings out for each colour.
    void bakeEqualsFormerPointByPoint_data()
    {
        QTest::addColumn<QList<ColorNode>>("chain");
        QTest::addColumn<int>("count");
        QList<ColorNode> five(5);
        five[0].exposure = 0.3;
        five[1].temperature = 20;
        five[1].tint = -5;
        five[2].lift = 0.02;
        five[2].gamma = 0.1;
        five[2].gain = 0.95;
        five[3].hue = 10;
        five[3].saturation = 15;
        five[4].key = true;
        five[4].keyHue = 30;
        five[4].saturation = -20;
        five[4].contrast = 10;
        QTest::newRow("five nodes") << five << -1;
        QTest::newRow("first three") << five << 3;
        QList<ColorNode> strong(3);
        strong[0].exposure = -9; // clamped
        strong[0].gamma = -0.7;
        strong[0].lift = -0.2;
        strong[0].gain = 1.7;
        strong[1].hue = -150;
        strong[1].contrast = 250;
        strong[1].mix = 40;
        strong[2].key = true;
        strong[2].keyHue = 350;
        strong[2].keyRange = 0.5;
        strong[2].keySoftness = 130;
        strong[2].tint = 80;
        strong[2].gamma = 0.35;
        QTest::newRow("clamped, wrapped key") << strong << -1;
        QList<ColorNode> runs(4);
        runs[0].exposure = 1;
        runs[1].parallel = true;
        runs[1].gamma = 0.2;
        runs[2].parallel = true;
        runs[2].on = false;
        runs[2].saturation = 90;
        runs[3].temperature = -60;
        runs[3].lift = 0.1;
        QTest::newRow("parallel run, a node off") << runs << -1;
        // A count of 2 averages nodes 0 and 1 and stops. With -1, node 2 is off and drops out of
        // the average, and node 3 then works on the averaged colour.
        QTest::newRow("count inside the run") << runs << 2;
    }

    void bakeEqualsFormerPointByPoint()
    {
        QFETCH(QList<ColorNode>, chain);
        QFETCH(int, count);
        const std::vector<float> expected = gradereference::nodes::bakeNodeCube(chain, count);
        for (int bands : {1, 16}) {
            afx::ScopedBandCount scoped(bands);
            const std::vector<float> got = bakeNodeCube(chain, count)->data;
            // The sizes must agree first, since std::mismatch walks the second range for the
            // length of the first. It then names the first entry that differs, with no tolerance.
            QCOMPARE(got.size(), expected.size());
            const auto miss = std::mismatch(got.cbegin(), got.cend(), expected.cbegin());
            QVERIFY2(miss.first == got.cend(), qPrintable(QStringLiteral("entry %1").arg(miss.first - got.cbegin())));
        }
        QRandomGenerator random(17);
        for (int i = 0; i < 2000; ++i) {
            // Braced values are evaluated from left to right, so the three draws have a fixed
            // order. These colours go straight through the chain and fall between the grid points
            // of the cube.
            const NodeColor in = {random.generateDouble(), random.generateDouble(), random.generateDouble()};
            NodeColor expectedColour = in;
            gradereference::nodes::evalNodeChain(chain, expectedColour, count);
            QCOMPARE(run(chain, in, count), expectedColour);
        }
    }

    void fourWideApplyEqualsChannelByChannel()
    {
        // Every fourth level, noise, and premultiplied pixels of every alpha.
        QRandomGenerator random(11);
        // The width of 256 gives each column its own alpha, from 0 at the left to 255 at the
        // right.
        QImage noise(256, 64, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < noise.height(); ++y)
            for (int x = 0; x < noise.width(); ++x)
                noise.setPixel(x, y, qPremultiply((random.generate() & 0xFFFFFFu) | uint(x) << 24));
        const QImage pictures[] = {everyLevel(), noise};
        QList<ColorNode> chain(3);
        chain[0].exposure = 0.7;
        chain[1].hue = 40;
        chain[1].gamma = 0.2;
        chain[2].key = true;
        chain[2].contrast = 30;
        const auto cube = bakeNodeCube(chain, -1);
        // Both cubes hold the same data, so applying the bare one must give the same bytes without
        // the prepared entries.
        NodeCube bare; // no four-wide entries of its own
        bare.data = cube->data;
        for (const QImage &source : pictures) {
            QImage expected = source.copy();
            gradereference::applyNodeCube(expected, *cube);
            QVERIFY(expected != source);
            // In the AVX2 form (pairs of pixels) and the baseline one.
            for (const auto form : {effecttest::VectorForm::Avx2, effecttest::VectorForm::Baseline}) {
                const effecttest::ScopedVectorForm scope(form);
                // The cast gives both list entries one type, which the braced list needs for its
                // type to be deduced.
                for (const NodeCube *c : {cube.get(), static_cast<const NodeCube *>(&bare)}) {
                    QImage got = source.copy();
                    applyNodeCube(got, *c);
                    QVERIFY2(got == expected, qPrintable(effecttest::formName(form)));
                }
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestGradeNodes)
#include "tst_gradenodes.moc"
