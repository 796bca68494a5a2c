// The scene renderer: camera, depth layers, the 2D kinds, glow, fade and
// clip timing, as pictures that repeat exactly whatever the order or thread.
#include "editor/graphics/scenes/scenedesign.h"

#include "editor/model/project.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QTest>

#include <cmath>
#include <optional>
#include <thread>
#include <vector>

using namespace editor;

namespace {

// A third of 1920 by 1080, with its centre at pixel (320, 180), which the title test samples.
const QSize kSize(640, 360);

// Builds a scene with a still camera, no blur and no fades, so that a picture depends on the
// elements under test. The text in more lands inside the outer object after the elements, so it
// must start with a comma.
SceneDesign sceneOf(const char *elements, const char *more = "")
{
    const QByteArray bytes =
        QByteArray("{\"format\":\"jorv-scene\",\"font\":\"DejaVu Sans\",\"words\":{\"title\":\"I\"},"
                   "\"camera\":{\"from\":0,\"to\":0,\"drift\":0,\"blur\":0},"
                   "\"fade\":{\"in\":0,\"out\":0},\"elements\":")
        + elements + more + "}";
    SceneDesign s;
    // A typing mistake in a test's JSON stops the whole run here, rather than giving an empty
    // scene that could pass a blank check.
    if (!SceneDesign::parse(bytes, &s))
        qFatal("scene does not parse: %s", bytes.constData());
    return s;
}

// The fill is needed because a new QImage holds undefined pixels. Starting from transparent also
// lets the tests read coverage from the alpha alone.
QImage drawn(const SceneDesign &s, double t, double length = 8, QSize size = kSize)
{
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    SceneDesign::paint(picture, s, t, length);
    return picture;
}

// Only alpha counts, so opaque black is not blank.
bool blank(const QImage &picture)
{
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (qAlpha(picture.pixel(x, y)) != 0)
                return false;
    return true;
}

// Eleven kinds in one scene, for the tests that compare whole pictures rather than one kind.
const char *kAll = R"([{"kind":"background"},{"kind":"grid"},{"kind":"bokeh"},{"kind":"flares"},{"kind":"streaks"},
{"kind":"echoes"},{"kind":"hud"},{"kind":"title","size":120},{"kind":"tagline","at":0},{"kind":"glitch"},
{"kind":"scanlines"}])";

} // namespace

// Most tests draw two scenes that should look alike and compare the images pixel for pixel. That
// works only while the renderer depends on nothing but the scene, the time, the length and the
// size.
class TestSceneRender : public QObject
{
    Q_OBJECT

private slots:
    void randomAndSeeds()
    {
        // h = 12345 for seed, item and channel 0.
        quint32 h = 12345u;
        h ^= h >> 16;
        h *= 0x7FEB352Du;
        h ^= h >> 15;
        h *= 0x846CA68Bu;
        h ^= h >> 16;
        // The low 24 bits divided by 2^24 give a value from 0 up to but not including 1.
        QCOMPARE(sceneRandom(0, 0, 0), double(h & 0xFFFFFFu) / 16777216.0);
        QCOMPARE(sceneSeed(11.9), quint32(11));
        // Seeds drop the fraction and wrap to 32 bits: -1 becomes the largest value and 2^32 + 1
        // becomes 1. The huge values fit a clamp to the signed 64-bit range first, whose top ends
        // in 32 one bits and whose bottom ends in 32 zero bits.
        QCOMPARE(sceneSeed(-1), quint32(0xFFFFFFFFu));
        QCOMPARE(sceneSeed(4294967297.0), quint32(1));
        QCOMPARE(sceneSeed(1e300), quint32(0xFFFFFFFFu));
        QCOMPARE(sceneSeed(-1e300), quint32(0));
        // Counts are limited to the range instead of wrapping, and a fraction is dropped, not
        // rounded.
        QCOMPARE(sceneCount(1e300, 0, 160), 160);
        QCOMPARE(sceneCount(-3, 0, 160), 0);
        QCOMPARE(sceneCount(7.9, 0, 160), 7);
    }

    // With t at 2 the formula gives 4. The fallback of 9 is expected for a formula that does not
    // parse, a value of the wrong type and an absent key.
    void numbers_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<double>("result");
        QTest::newRow("number") << QJsonValue(3.5) << 3.5;
        QTest::newRow("formula") << QJsonValue(QStringLiteral("t*2")) << 4.0;
        QTest::newRow("bad formula") << QJsonValue(QStringLiteral("t*")) << 9.0;
        QTest::newRow("bool") << QJsonValue(true) << 9.0;
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << 9.0;
    }
    void numbers()
    {
        QFETCH(QJsonValue, value);
        QFETCH(double, result);
        QJsonObject o;
        // The undefined row stands for a key that is not in the object, so nothing is inserted.
        if (!value.isUndefined())
            o.insert(QStringLiteral("v"), value);
        FormulaVars vars;
        vars.t = 2;
        QCOMPARE(sceneNumber(o, QStringLiteral("v"), 9, vars), result);
    }

    void helpers()
    {
        SceneCamera c;
        c.size = QSizeF(1920, 1080);
        c.zoom = 1;
        c.z = 0;
        // The view centre is (960, 540). At depth 1000 an offset of 100 shrinks to 50, which puts
        // the point at x = 1010.
        QCOMPARE(SceneDesign::project(c, 100, 0, 1000), QPointF(1010, 540));
        QCOMPARE(SceneDesign::layerOf(c, 0), 0);
        QCOMPARE(SceneDesign::layerOf(c, 500), 1);
        // Layers run from 0 to 3 here, and a very distant depth still lands in layer 3.
        QCOMPARE(SceneDesign::layerOf(c, 100000), 3);
        // A ramp whose start and end coincide is a step: 0 before that moment and 1 from it on,
        // with no division by zero.
        QCOMPARE(sceneRamp(1, 2, 2), 0.0);
        QCOMPARE(sceneRamp(2, 2, 2), 1.0);
        QCOMPARE(sceneRamp(1.5, 1, 2), 0.5);
        QCOMPARE(sceneSmoothstep(0.5), 0.5);
        QCOMPARE(sceneTowardWhite(QColor(0, 0, 0, 100), 0.5).alpha(), 100);
        // Halfway from 0 to 255 is 127.5, which rounds up to 128.
        QCOMPARE(sceneTowardWhite(QColor(0, 0, 0), 0.5).red(), 128);
        QCOMPARE(sceneWithAlpha(QColor(0, 0, 0), 5).alpha(), 255);
        // The image is left unfilled, so only the size of the result can be checked.
        QCOMPARE(sceneLayerBlur(QImage(9, 9, QImage::Format_ARGB32_Premultiplied), 4).size(), QSize(9, 9));
        const QString digits = sceneDataText(11, 3, 7);
        const QStringList groups = digits.split(QLatin1Char(' '));
        QVERIFY(groups.size() >= 2 && groups.size() <= 4);
        for (const QString &g : groups)
            QVERIFY(g.size() >= 2 && g.size() <= 7);
        QCOMPARE(sceneDataText(11, 3, 7), digits);
    }

    // Draws four times in order, repeats two of them out of order, then draws them all again on
    // threads. State carried over from one drawing to the next would show up as a difference.
    void repeatable()
    {
        const SceneDesign s = sceneOf(kAll);
        const QList<double> times{0.5, 3.6, 5.2, 7.1};
        QList<QImage> inOrder;
        for (double t : times)
            inOrder << drawn(s, t);
        QCOMPARE(drawn(s, 5.2), inOrder.at(2));
        QCOMPARE(drawn(s, 0.5), inOrder.at(0));
        // The vector gets its full size before the threads start, so each thread writes its own
        // slot and nothing is reallocated under it.
        std::vector<QImage> threaded(8);
        std::vector<std::thread> threads;
        // i is captured by value because the loop changes it while threads run. Eight threads over
        // four times draw each time twice, possibly at once.
        for (int i = 0; i < 8; ++i)
            threads.emplace_back([&, i] { threaded[i] = drawn(s, times.at(i % 4)); });
        for (std::thread &t : threads)
            t.join();
        for (int i = 0; i < 8; ++i)
            QCOMPARE(threaded[i], inOrder.at(i % 4));
        // Guards against the comparisons above passing on empty pictures.
        QVERIFY(!blank(inOrder.at(1)));
    }

    void titlePhases_data()
    {
        QTest::addColumn<double>("t");
        QTest::addColumn<QString>("phase");
        QTest::newRow("wire") << 1.0 << "wire";
        QTest::newRow("grid") << 4.5 << "grid";
        QTest::newRow("solid") << 6.5 << "solid";
    }
    void titlePhases()
    {
        QFETCH(double, t);
        QFETCH(QString, phase);
        const SceneDesign s = sceneOf(R"([{"kind":"title","size":700,"flicker":0,"glow":0}])");
        const QImage p = drawn(s, t);
        const QRgb centre = p.pixel(320, 180);
        if (phase == QLatin1String("wire")) {
            // In the wire phase the letter is hollow, so the centre stays transparent and only the
            // outline leaves pixels on the middle row.
            QCOMPARE(qAlpha(centre), 0);
            // The outline is drawn somewhere across the middle row.
            bool edge = false;
            for (int x = 0; x < kSize.width(); ++x)
                edge = edge || qAlpha(p.pixel(x, 180)) > 100;
            QVERIFY(edge);
        } else if (phase == QLatin1String("grid")) {
            QVERIFY(qAlpha(centre) > 0);
            QVERIFY(qBlue(centre) > qRed(centre));
        } else {
            QCOMPARE(centre, qRgba(255, 255, 255, 255));
        }
    }

    void fades_data()
    {
        QTest::addColumn<QByteArray>("fade");
        QTest::addColumn<double>("t");
        QTest::addColumn<int>("alpha");
        QTest::newRow("in 0 at 0") << QByteArray(R"({"in":0,"out":0.6})") << 0.0 << 255;
        QTest::newRow("in 0.4 at 0") << QByteArray(R"({"in":0.4,"out":0.6})") << 0.0 << 0;
        QTest::newRow("out 0 before end") << QByteArray(R"({"in":0,"out":0})") << 7.99 << 255;
        QTest::newRow("out 0 at end") << QByteArray(R"({"in":0,"out":0})") << 8.0 << 0;
        // With no out value the default applies. An alpha of 127 at 7.7 s fits 0.6 s: (8 - 7.7) /
        // 0.6 = 0.5, half of 255.
        QTest::newRow("default out near end") << QByteArray(R"({"in":0})") << 7.7 << 127;
    }
    void fades()
    {
        QFETCH(QByteArray, fade);
        QFETCH(double, t);
        QFETCH(int, alpha);
        // The background has from set to 5, yet the rows at 0 s with no fade in expect it opaque,
        // so a start time must not hide it.
        SceneDesign s = sceneOf(R"([{"kind":"background","from":5}])");
        // Replaces the whole fade object. Otherwise the out of 0 set by sceneOf would remain and
        // the default row would not test the default.
        s.fade = QJsonDocument::fromJson(fade).object();
        const QImage p = drawn(s, t);
        // Two steps of tolerance absorb rounding, and the message prints the alpha actually found.
        QVERIFY2(std::abs(qAlpha(p.pixel(10, 10)) - alpha) <= 2, qPrintable(QString::number(qAlpha(p.pixel(10, 10)))));
    }

    void counts()
    {
        const char *many = R"([{"kind":"bokeh","count":1000,"opacity":1}])";
        const char *max = R"([{"kind":"bokeh","count":160,"opacity":1}])";
        const char *none = R"([{"kind":"bokeh","count":-3}])";
        QCOMPARE(drawn(sceneOf(many), 3), drawn(sceneOf(max), 3));
        // 159 lights must look different from the capped picture, which shows that the limit is
        // not below 160.
        QVERIFY(drawn(sceneOf(many), 3) != drawn(sceneOf(R"([{"kind":"bokeh","count":159,"opacity":1}])"), 3));
        QVERIFY(blank(drawn(sceneOf(none, R"(,"camera":{"blur":0})"), 3)));
        QCOMPARE(drawn(sceneOf(R"([{"kind":"flares","count":1000}])"), 3),
                 drawn(sceneOf(R"([{"kind":"flares","count":24}])"), 3));
        // A seed of 1e300 must act as 4294967295, the same result randomAndSeeds expects, and the
        // count must be limited to 160.
        QCOMPARE(drawn(sceneOf(R"([{"kind":"bokeh","count":1e300,"seed":1e300}])"), 3),
                 drawn(sceneOf(R"([{"kind":"bokeh","count":160,"seed":4294967295}])"), 3));
    }

    void logoFallback()
    {
        const char *title = R"([{"kind":"title","size":200,"flicker":0}])";
        SceneDesign withLogo = sceneOf(title);
        // A logo that cannot be loaded must leave the title drawn as words.
        withLogo.logo = QStringLiteral("/no/such/logo.png");
        QCOMPARE(drawn(withLogo, 6.5), drawn(sceneOf(title), 6.5));
        SceneDesign empty = sceneOf(title);
        // An empty title is drawn as the word LOGO, so the two pictures must match.
        empty.words.insert(QStringLiteral("title"), QString());
        SceneDesign logoWords = sceneOf(title);
        logoWords.words.insert(QStringLiteral("title"), QStringLiteral("LOGO"));
        QCOMPARE(drawn(empty, 6.5), drawn(logoWords, 6.5));
    }

    // The glow comes from the last title in the list, even one that has not started: from is 100
    // and the picture is taken at 6.5 s. With the glowing title first the picture stays plain;
    // with it last the picture changes.
    void lastTitleGlow()
    {
        const QImage plain = drawn(sceneOf(R"([{"kind":"title","flicker":0,"glow":0}])"), 6.5);
        QCOMPARE(drawn(sceneOf(R"([{"kind":"title","glow":2,"from":100},{"kind":"title","flicker":0,"glow":0}])"), 6.5),
                 plain);
        QVERIFY(drawn(sceneOf(R"([{"kind":"title","flicker":0,"glow":0},{"kind":"title","glow":2,"from":100}])"), 6.5)
                != plain);
    }

    void clipTiming()
    {
        const SceneDesign s = sceneOf(kAll);
        Clip clip;
        clip.length = 100;
        clip.speed = 2;
        clip.fx->scene = s.toJson();
        QImage viaClip(kSize, QImage::Format_ARGB32_Premultiplied);
        viaClip.fill(Qt::transparent);
        SceneDesign::paintClip(viaClip, clip, 25, 25);
        QImage direct(kSize, QImage::Format_ARGB32_Premultiplied);
        direct.fill(Qt::transparent);
        // Frame 25 at double speed is source frame 50, or 2 s at 25 frames a second. The 100
        // frames of the clip cover 200 source frames, so the scene length is 8 s.
        SceneDesign::paintJson(direct, s.toJson(), clip.sourceFrameAt(25) / 25.0, 200 / 25.0);
        QCOMPARE(viaClip, direct);
        QCOMPARE(clip.sourceFrameAt(25), 50.0);
        Clip empty;
        empty.length = 100;
        QImage none(kSize, QImage::Format_ARGB32_Premultiplied);
        none.fill(Qt::transparent);
        // A clip without a scene must leave the picture untouched.
        SceneDesign::paintClip(none, empty, 10, 25);
        QVERIFY(blank(none));
    }

    void previews()
    {
        const QImage black = SceneDesign::preview(SceneDesign(), QSize(32, 18), 1, 0);
        QCOMPARE(black.size(), QSize(32, 18));
        // qRgb gives full alpha, so a preview of an empty scene is opaque black, unlike the
        // transparent start used by drawn().
        QCOMPARE(black.pixel(5, 5), qRgb(0, 0, 0));
        const QImage card = SceneDesign::preview(sceneOf(kAll), QSize(320, 180), 6.5, 0);
        QCOMPARE(card.format(), QImage::Format_ARGB32_Premultiplied);
        QVERIFY(card.pixel(160, 90) != qRgb(0, 0, 0));
    }

    void emptyLayersGiveTheSamePicture_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<double>("t");
        // Five scenes at three times make 15 rows, tagged with both values so that a failure names
        // its scene and moment.
        for (const char *id : {"scene-clean", "scene-gold", "kinetic-tiles", "kinetic-cubes", "kinetic-tunnel"})
            for (double t : {0.6, 3.0, 6.0})
                QTest::addRow("%s at %g s", id, t) << QString::fromLatin1(id) << t;
    }

    // A scene drawn with its depth layers as they come is the picture of the
    // same scene with every layer drawn on by invisible lights.
    void emptyLayersGiveTheSamePicture()
    {
        QFETCH(QString, id);
        QFETCH(double, t);
        const std::optional<SceneDesign> found = SceneDesign::find(id);
        // Stops the slot before the optional is dereferenced if an id is no longer known.
        QVERIFY(found.has_value());
        SceneDesign everyLayer = *found;
        // Opacity 0 makes the lights invisible, while the count of 400, limited to 160 when drawn,
        // spreads them over the depth layers.
        everyLayer.elements.append(QJsonObject{{"kind", "bokeh"}, {"opacity", 0}, {"count", 400}});
        const QImage plain = drawn(*found, t, found->length);
        QCOMPARE(drawn(everyLayer, t, found->length), plain);
        // Two blank pictures would also be equal, so the plain one has to show something.
        QVERIFY(!blank(plain));
    }
};

QTEST_MAIN(TestSceneRender)
#include "tst_scenerender.moc"
