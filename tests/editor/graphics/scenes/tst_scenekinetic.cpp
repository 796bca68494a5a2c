// Kinetic scene elements: glyph runs, the face painter's culling, fog and
// order, step timing, word splitting and what each of the thirteen kinds emits.
#include "editor/graphics/scenes/scenekinetic.h"

#include <QJsonDocument>
#include <QPainter>
#include <QTest>

#include <cmath>

using namespace editor;

namespace {

// Turns a circumference into a radius in cylinder(), where R is the length of text round the ring
// divided by 2 * kPi.
constexpr double kPi = 3.14159265358979323846;

// The zoom is 360 / 1080, one third, so scene units laid out for a 1080-high frame fit this
// 360-high picture. The middle of the frame is pixel (320, 180), which the painter tests read
// back.
SceneCamera camera()
{
    SceneCamera c;
    c.size = QSizeF(640, 360);
    c.zoom = 360 / 1080.0;
    return c;
}

// The checks are for null, not for empty: a default QString() leaves the word out of the scene,
// which is how texts() gets a scene without a title, while an empty but non-null string would be
// stored. The font is pinned so that glyph measurements can be repeated with kineticFont() in the
// tests.
SceneDesign sceneWith(const QString &title, const QString &sub = QString())
{
    SceneDesign s = SceneDesign::fromJson(QJsonObject{});
    s.font = QStringLiteral("DejaVu Sans");
    if (!title.isNull())
        s.words.insert(QStringLiteral("title"), title);
    if (!sub.isNull())
        s.words.insert(QStringLiteral("sub"), sub);
    return s;
}

// Text that does not parse gives an empty object, so a typo in a test's JSON shows up as default
// settings and not as an error.
QJsonObject element(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

// Returns the faces before any painting, so tests can check counts, corners and colours directly.
// The time goes in twice, as the formula variable t and as the plain argument, and both must
// agree. The fog pointer is optional and receives the fog distance the kind settled on.
QList<KineticFace> facesOf(const char *kind, const char *json, const SceneDesign &scene, double t = 0,
                           double *fog = nullptr)
{
    FormulaVars vars;
    vars.t = t;
    return kineticFaces(QString::fromLatin1(kind), element(json), scene, vars, t, 1, camera(), fog);
}

// A new QImage has undefined pixels, so it must be filled before use. An untouched canvas also
// serves as the "nothing was drawn" reference in unknownKind() and allKindsDraw().
QImage canvas()
{
    QImage picture(640, 360, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    return picture;
}

// Takes the same inputs as facesOf() but goes through the painter, for tests that compare whole
// pictures instead of face lists.
QImage kineticPicture(const char *kind, const char *json, const SceneDesign &scene, double t = 0)
{
    QImage picture = canvas();
    FormulaVars vars;
    vars.t = t;
    SceneDesign::paintKinetic(picture, QString::fromLatin1(kind), element(json), scene, vars, t, 1, camera());
    return picture;
}

// A square face at a camera depth, facing the viewer.
KineticFace squareAt(double depth, QColor colour = Qt::white, double size = 200)
{
    // The rectangle is the face's own 10 by 10 area, and the corners say where it lands in space.
    KineticFace f;
    f.rect = QRectF(0, 0, 10, 10);
    f.fill = colour;
    f.opacity = 1;
    // World z 0 lies 1000 in front of the camera, so depth 450 becomes z -550.
    const double z = depth - 1000;
    // The corners run round the square in one direction. That winding tells front from back, and
    // culling() reverses it by swapping neighbours.
    f.corners[0] = {-size, -size, z};
    f.corners[1] = {size, -size, z};
    f.corners[2] = {size, size, z};
    f.corners[3] = {-size, size, z};
    return f;
}

// The list is taken by value because paintFaces() reorders the list it is given; the copy also
// lets callers pass a braced temporary. A fog of 0 means no fading.
int centreAlpha(QList<KineticFace> faces, double fog = 0)
{
    QImage picture = canvas();
    QPainter p(&picture);
    SceneDesign::paintFaces(p, faces, camera(), fog);
    // Painting has to be finished before the pixel is read.
    p.end();
    return qAlpha(picture.pixel(320, 180));
}

// Distance from the vertical axis, ignoring height, so a point on an upright cylinder gives its
// radius at whatever y it sits.
double radiusOf(const KineticPoint &p)
{
    return std::hypot(p.x, p.z);
}

} // namespace

class TestSceneKinetic : public QObject
{
    Q_OBJECT

private slots:
    // The rows use the default step settings. The two fractional turns fit the ease 3x² - 2x³: x =
    // 0.5 gives 0.5, and x = 0.2 gives 0.12 - 0.016 = 0.104.
    void steps_data()
    {
        QTest::addColumn<double>("t");
        QTest::addColumn<int>("step");
        QTest::addColumn<double>("turn");
        QTest::newRow("0.5") << 0.5 << 0 << 0.0;
        QTest::newRow("1.0") << 1.0 << 0 << 0.0;
        QTest::newRow("1.75") << 1.75 << 0 << 0.5;
        // A finished turn counts as the next step with turn 0, not as step 0 with turn 1.
        QTest::newRow("2.1") << 2.1 << 1 << 0.0;
        QTest::newRow("3.0") << 3.0 << 1 << 0.104;
    }
    void steps()
    {
        QFETCH(double, t);
        QFETCH(int, step);
        QFETCH(double, turn);
        const KineticStep s = kineticStep(QJsonObject{}, FormulaVars{}, t);
        QCOMPARE(s.step, step);
        QVERIFY(std::abs(s.turn - turn) < 1e-9);
    }

    // A bar anywhere switches the separator: "A|B C" keeps the blank inside "B C", while text
    // without bars splits at runs of blanks. Empty pieces are dropped, and if nothing is left the
    // list holds the placeholder, so it is not empty for these inputs.
    void words_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("words");
        QTest::newRow("bars") << "A|B C" << QStringList{"A", "B C"};
        QTest::newRow("blanks") << "   A    B  " << QStringList{"A", "B"};
        QTest::newRow("lone bar") << "|" << QStringList{"WORDS"};
        QTest::newRow("empty") << "" << QStringList{"WORDS"};
    }
    void words()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, words);
        QCOMPARE(kineticWords(text), words);
    }

    void helpers()
    {
        // Angles are in degrees. A quarter turn about y takes +x to -z, and one about x takes +y
        // to +z; the tolerance absorbs the rounding of sine and cosine.
        const KineticPoint p = rotate3d({1, 0, 0}, 0, 90, 0);
        QVERIFY(std::abs(p.x) < 1e-9 && std::abs(p.z + 1) < 1e-9);
        const KineticPoint q = rotate3d({0, 1, 0}, 90, 0, 0);
        QVERIFY(std::abs(q.y) < 1e-9 && std::abs(q.z - 1) < 1e-9);
        // A blend factor above 1 stops at the second colour.
        QCOMPARE(blendColour(QColor(0, 0, 0), QColor(255, 255, 255), 2), QColor(255, 255, 255));
        // 1e300 does not fit an int, and converting it directly would be undefined in C++. The
        // expected answer is the lower bound, not the upper one that an ordinary large value such
        // as 20 is held to.
        QCOMPARE(kineticInt(1e300, 1, 12), 1);
        QCOMPARE(kineticInt(20, 0, 16), 16);
        // Fractions are cut towards zero: -3.7 becomes -3, not -4.
        QCOMPARE(kineticInt(-3.7, -10, 10), -3);
        QCOMPARE(kineticFont(QString()).pixelSize(), 200);
        // 75 is Qt's condensed stretch, expected for this family name.
        QCOMPARE(kineticFont(QStringLiteral("Bahnschrift")).stretch(), 75);
        QVERIFY(!kineticFontFamily().isEmpty());
    }

    void glyphRuns()
    {
        const QFont font = kineticFont(QStringLiteral("DejaVu Sans"));
        // The emoji is one code point stored as two UTF-16 units, so the string has length 3 but
        // must shape into 2 glyphs. Walking it unit by unit would give 3.
        const GlyphRun emoji = shapeGlyphRun(QString::fromUtf8("A\xF0\x9F\x98\x80"), font, 10);
        QCOMPARE(emoji.glyphs.size(), 2);
        const GlyphRun ab = shapeGlyphRun(QStringLiteral("AB"), font, 10);
        // Spacing stands between letters and not after the last one, so two letters add it once.
        QVERIFY(std::abs(ab.width - (ab.glyphs.at(0).advance + 10 + ab.glyphs.at(1).advance)) < 1e-9);
        QCOMPARE(ab.glyphs.at(1).pen, ab.glyphs.at(0).advance + 10);
        QCOMPARE(shapeGlyphRun(QString(), font, 10).width, 0.0);
        QVERIFY(ab.capHeight > 0);
        QList<KineticFace> faces;
        // The callback maps a position along and across the line to a point in space. A flat
        // mapping is enough here, because the check is that each glyph yields one face.
        emitGlyphFaces(
            faces, emoji, 0,
            [](double u, double v) {
                return KineticPoint{u, v, 0};
            },
            KineticFace(), -1, ElementPose(), 0.6, 10);
        QCOMPARE(faces.size(), 2);
    }

    // With fog at 1000 a face is solid up to 450 and fades evenly to nothing at 1000. Halfway,
    // (1000 - 725) / 550 = 0.5, which is alpha 128. Beyond the fog distance the result stays at 0.
    void fog_data()
    {
        QTest::addColumn<double>("depth");
        QTest::addColumn<int>("alpha");
        QTest::newRow("450") << 450.0 << 255;
        QTest::newRow("725") << 725.0 << 128;
        QTest::newRow("1000") << 1000.0 << 0;
        QTest::newRow("1200") << 1200.0 << 0;
    }
    void fog()
    {
        QFETCH(double, depth);
        QFETCH(int, alpha);
        QVERIFY(std::abs(centreAlpha({squareAt(depth)}, 1000) - alpha) <= 1);
    }

    void culling()
    {
        QCOMPARE(centreAlpha({squareAt(1000)}), 255);
        // One corner past the near plane takes the whole face away.
        KineticFace near = squareAt(1000);
        // Depth 59 for one corner while the other three stay at 1000.
        near.corners[2].z = 59 - 1000;
        QCOMPARE(centreAlpha({near}), 0);
        // Seen from behind: the corners mirrored.
        for (int rule : {0, 1, 2}) {
            // Swapping both pairs mirrors the square left to right: it covers the same area but
            // winds the other way.
            KineticFace back = squareAt(1000);
            std::swap(back.corners[0], back.corners[1]);
            std::swap(back.corners[2], back.corners[3]);
            // Rule 0 hides a back face, rule 1 multiplies its opacity by backFactor (0.5 gives
            // about 128), and rule 2 draws it in full and ignores the factor.
            back.back = rule;
            back.backFactor = 0.5;
            QVERIFY(std::abs(centreAlpha({back}) - (rule == 0 ? 0 : (rule == 1 ? 128 : 255))) <= 1);
        }
        KineticFace faint = squareAt(1000);
        // 0.003 of 255 is about 0.77, which would round to 1, so alpha 0 shows that the face was
        // skipped and not merely painted faintly.
        faint.opacity = 0.003;
        QCOMPARE(centreAlpha({faint}), 0);
    }

    void order()
    {
        // Equal depths keep the emitted order; the far face goes first.
        QList<KineticFace> faces{squareAt(1000, Qt::red), squareAt(1000, Qt::blue)};
        QImage picture = canvas();
        QPainter p(&picture);
        SceneDesign::paintFaces(p, faces, camera(), 0);
        p.end();
        QCOMPARE(qBlue(picture.pixel(320, 180)), 255);
        // The near red face is listed first on purpose: without sorting, the blue one would cover
        // it.
        QList<KineticFace> depthFirst{squareAt(900, Qt::red), squareAt(1500, Qt::blue)};
        picture = canvas();
        p.begin(&picture);
        SceneDesign::paintFaces(p, depthFirst, camera(), 0);
        p.end();
        QCOMPARE(qRed(picture.pixel(320, 180)), 255);
        // paintFaces() fills in each depth and sorts the caller's own list, so the far face, z 500
        // plus 1000, has moved to the front.
        QCOMPARE(depthFirst.first().depth, 1500.0);
    }

    void faceLimit()
    {
        QList<KineticFace> faces;
        for (int i = 0; i < 2000; ++i)
            emitQuadFace(
                faces, QPainterPath(), QRectF(0, 0, 1, 1),
                [i](double x, double y) {
                    // The emission index is stored as z, so the survivors can be recognised
                    // afterwards.
                    return KineticPoint{x, y, double(i)};
                },
                KineticFace(), ElementPose());
        QCOMPARE(faces.size(), kMaxKineticFaces);
        // The last face kept is number 1399: the first 1400 stay and later ones are discarded.
        QCOMPARE(faces.last().corners[0].z, 1399.0);
        const SceneDesign longWords = sceneWith(QString(200, QLatin1Char('A')));
        // Even at 160 letters, 12 lines of 6 copies would need 11520 faces, so the limit has to
        // hold inside a kind as well.
        QCOMPARE(facesOf("cylinder", R"({"lines":12,"repeat":6})", longWords).size(), kMaxKineticFaces);
    }

    void texts()
    {
        // Missing words fall back to "title", then to WORDS.
        const SceneDesign none = sceneWith(QString());
        QCOMPARE(kineticPicture("word", "{}", none), kineticPicture("word", "{}", sceneWith(QStringLiteral("WORDS"))));
        // An unknown word key falls back to the title, and "Hi" matches "HI" because letters are
        // drawn in upper case unless "upper" is false.
        QCOMPARE(kineticPicture("word", R"({"say":"other"})", sceneWith(QStringLiteral("Hi"))),
                 kineticPicture("word", "{}", sceneWith(QStringLiteral("HI"))));
        QVERIFY(kineticPicture("word", R"({"upper":false})", sceneWith(QStringLiteral("Hi")))
                != kineticPicture("word", "{}", sceneWith(QStringLiteral("Hi"))));
        // 200 letters show their first 160.
        QCOMPARE(facesOf("wave", "{}", sceneWith(QString(200, QLatin1Char('A')))).size(), 160);
    }

    // Each row pairs an input with the value it should behave like. The pictures are compared, so
    // the test does not need to read the clamped number itself.
    void clamps_data()
    {
        QTest::addColumn<QByteArray>("given");
        QTest::addColumn<QByteArray>("same");
        QTest::newRow("size 1") << QByteArray(R"({"size":1})") << QByteArray(R"({"size":4})");
        QTest::newRow("size 9000") << QByteArray(R"({"size":9000})") << QByteArray(R"({"size":2000})");
        QTest::newRow("opacity 3") << QByteArray(R"({"opacity":3})") << QByteArray(R"({"opacity":1})");
        QTest::newRow("outline -2") << QByteArray(R"({"outline":-2})") << QByteArray(R"({"outline":0})");
        // A formula that does not parse acts as the default size of 120.
        QTest::newRow("bad formula") << QByteArray(R"({"size":"t*"})") << QByteArray(R"({"size":120})");
        // clamps() paints at t = 2, so t*100 is 200.
        QTest::newRow("formula") << QByteArray(R"({"size":"t*100"})") << QByteArray(R"({"size":200})");
    }
    void clamps()
    {
        QFETCH(QByteArray, given);
        QFETCH(QByteArray, same);
        const SceneDesign s = sceneWith(QStringLiteral("AB"));
        QCOMPARE(kineticPicture("word", given.constData(), s, 2), kineticPicture("word", same.constData(), s, 2));
    }

    void unknownKind()
    {
        // Kind names are case-sensitive: "Word" is not "word" and draws nothing.
        const QImage picture = kineticPicture("Word", "{}", sceneWith(QStringLiteral("AB")));
        QCOMPARE(picture, canvas());
        QVERIFY(facesOf("nothing", "{}", sceneWith(QStringLiteral("AB"))).isEmpty());
    }

    void cylinder()
    {
        const SceneDesign s = sceneWith(QStringLiteral("ABC"));
        const QList<KineticFace> faces = facesOf("cylinder", R"({"lines":1,"repeat":2,"spin":0})", s);
        QCOMPARE(faces.size(), 6);
        // Glyphs are shaped at 200 pixels and shown at size 120, a scale of 0.6. Dividing the
        // spacing by 0.6 beforehand makes it 4 scene units once scaled.
        const GlyphRun run = shapeGlyphRun(QStringLiteral("ABC"), kineticFont(QStringLiteral("DejaVu Sans")), 4 / 0.6);
        // One copy's share of the circumference: the run plus a gap of 66, in scene units. Two
        // copies then fill the circle, which gives R.
        const double P = (run.width + 66 / 0.6) * 0.6;
        const double R = 2 * P / (2 * kPi);
        // The baseline-to-top middle of the letters lies on the cylinder.
        for (const KineticFace &f : faces)
            QVERIFY(std::abs(radiusOf(f.corners[0]) - R) < 1e-6);
        // Too small a radius still shows one copy, squeezed.
        QCOMPARE(facesOf("cylinder", R"({"lines":1,"radius":10})", s).size(), 3);
        // A ring carries the subtitle, three copies, on one line.
        QCOMPARE(facesOf("ring", "{}", sceneWith(QStringLiteral("ABC"), QStringLiteral("XY"))).size(), 6);
    }

    void drum()
    {
        const SceneDesign s = sceneWith(QStringLiteral("ONE TWO THREE"));
        // Slots 6 and 7 count as -2 and -1, so there are eight, 45 degrees apart. Slots 2 and 6
        // stand at cosine 0, just inside the -0.05 limit, while slot 3 at 135 degrees has about
        // -0.71.
        const QList<KineticFace> faces = facesOf("drum", "{}", s, 0);
        // Slots 0, 1, 2, 6 and 7 face the viewer: cos θ of slot 3 is below -0.05.
        // Front slot word 0 (3 letters), 1 -> word 1, 2 -> word 2, 6 -> word 1 (rel -2), 7 -> word 2 (rel -1).
        QCOMPARE(faces.size(), 3 + 3 + 5 + 3 + 5);
        QCOMPARE(faces.first().back, 0);
        // A single word repeats on each of the five visible slots.
        const QList<KineticFace> one = facesOf("drum", "{}", sceneWith(QStringLiteral("SOLO")), 0);
        QCOMPARE(one.size(), 5 * 4);
    }

    void tunnel()
    {
        double fog = 0;
        const QList<KineticFace> faces = facesOf("tunnel", "{}", sceneWith(QStringLiteral("AB")), 0, &fog);
        // With no fog in the element, the tunnel supplies its own distance; a given value, as
        // below, replaces it.
        QCOMPARE(fog, 7390.0);
        QVERIFY(!faces.isEmpty());
        // The nearest ring at 1670 is not faded by the near rule.
        QCOMPARE(faces.first().corners[0].z + 1000, 1670.0);
        QCOMPARE(faces.first().opacity, 1.0);
        double given = 0;
        facesOf("tunnel", R"({"fog":500})", sceneWith(QStringLiteral("AB")), 0, &given);
        QCOMPARE(given, 500.0);
    }

    void corridor()
    {
        const SceneDesign s = sceneWith(QStringLiteral("AB"));
        const QList<KineticFace> two = facesOf("corridor", R"({"walls":2})", s, 1);
        // An odd wall count is expected to show the same as the even one below it, down to each
        // face's depth.
        const QList<KineticFace> three = facesOf("corridor", R"({"walls":3})", s, 1);
        QCOMPARE(three.size(), two.size());
        for (int i = 0; i < two.size(); ++i)
            QCOMPARE(three.at(i).corners[1].z, two.at(i).corners[1].z);
        QVERIFY(facesOf("corridor", "{}", s, 1).size() > two.size());
        double fog = 0;
        facesOf("corridor", "{}", s, 1, &fog);
        QCOMPARE(fog, 7500.0);
    }

    void sphere()
    {
        const QList<KineticFace> faces = facesOf("sphere", R"({"lines":1,"spin":0})", sceneWith(QStringLiteral("AB")));
        QVERIFY(!faces.isEmpty());
        // On the equator the letters' middle (v = 0) is at height 0.
        const GlyphRun run = shapeGlyphRun(QStringLiteral("AB"), kineticFont(QStringLiteral("DejaVu Sans")), 4 / 0.6);
        // The top of a glyph's cell measured from the middle of the capitals, in scene units; it
        // is negative, above the middle.
        const double top = (run.capHeight / 2 - run.ascent) * 0.6;
        // Text is wrapped along the surface, so that distance is an arc. Dividing by the radius
        // 380 gives the latitude, and its sine times 380 the height.
        QVERIFY(std::abs(faces.first().corners[0].y - std::sin(top / 380) * 380) < 1e-6);
        // Lines of a tiny sphere whose radius falls below 20 are dropped.
        QVERIFY(facesOf("sphere", R"({"radius":40,"lines":15})", sceneWith(QStringLiteral("AB"))).size()
                < facesOf("sphere", R"({"radius":400,"lines":15})", sceneWith(QStringLiteral("AB"))).size());
    }

    void ribbon()
    {
        const SceneDesign s = sceneWith(QStringLiteral("A B"));
        const QList<KineticFace> plain = facesOf("ribbon", R"({"band":0})", s);
        // The blank in "A B" emits no face without a band. With one it does, because the band's
        // background must run through the gap, hence 3 faces below.
        QCOMPARE(plain.size(), 2);
        QVERIFY(!plain.first().fill.isValid());
        const QList<KineticFace> band = facesOf("ribbon", "{}", s);
        QCOMPARE(band.size(), 3);
        // Face 1 is the blank. Band and letter swap the scene's colours: the plate takes the text
        // colour and the glyph the background colour.
        QCOMPARE(band.at(1).fill, s.colour(QStringLiteral("text")));
        QCOMPARE(band.at(1).colour, s.colour(QStringLiteral("bg")));
        QCOMPARE(band.first().backFactor, 0.6);
        // Three copies joined by three blanks each: 3 + 3 + 3 + 3 + 3 glyphs.
        QCOMPARE(facesOf("ribbon", R"({"repeat":3})", s).size(), 15);
    }

    void tiles()
    {
        const SceneDesign s = sceneWith(QStringLiteral("ABCD|X"));
        const QList<KineticFace> faces = facesOf("tiles", "{}", s, 0);
        // Four tiles, as many as the longest word has letters, with two faces each.
        QCOMPARE(faces.size(), 8);
        // Face 0 shows ABCD on all four tiles; face 1 shows X on the second tile only.
        for (int i = 0; i < 4; ++i) {
            // The faces of tile i sit at 2i and 2i + 1. X is centred over four places, (4 - 1) / 2
            // = 1, so it lands on the second tile; the others keep a face with an empty path.
            QVERIFY(!faces.at(2 * i).path.isEmpty());
            QCOMPARE(faces.at(2 * i + 1).path.isEmpty(), i != 1);
        }
        QCOMPARE(faces.first().fill, s.colour(QStringLiteral("text")));
    }

    void stacks()
    {
        const SceneDesign s = sceneWith(QStringLiteral("AB"));
        const QList<KineticFace> one = facesOf("stack", R"({"count":1})", s);
        // The whole word is one face, not one per letter. A single copy is the solid front one.
        QCOMPARE(one.size(), 1);
        QCOMPARE(one.first().outline, 0.0);
        const QList<KineticFace> two = facesOf("stack", R"({"count":2})", s);
        QCOMPARE(two.size(), 2);
        // The rear copy comes first, as a half-transparent outline. Its width is divided by the
        // 0.6 scale so that it measures 2.5 on screen units after scaling.
        QCOMPARE(two.at(0).outline, 2.5 / 0.6);
        QCOMPARE(two.at(0).opacity, 0.5);
        QCOMPARE(two.at(1).outline, 0.0);
        QCOMPARE(two.at(1).opacity, 1.0);
    }

    void cubes()
    {
        const SceneDesign s = sceneWith(QStringLiteral("ONE TWO"));
        const char *three = R"({"count":3,"axis":"x"})";
        const QList<KineticFace> early = facesOf("cube", three, s, 2.0);
        // Each block trails the one before by 0.12 s, so block 2 is 0.24 s behind block 0.
        const QList<KineticFace> late = facesOf("cube", three, s, 2.24);
        QCOMPARE(early.size(), 18);
        // Six faces a block put block 2 at index 12. The shift measured on one corner must also
        // hold for another face, which shows the block moved without turning differently.
        const double shift = late.at(12).corners[0].x - early.at(0).corners[0].x;
        // Block 2 at t + 0.24 stands as block 0 did at t, two block widths to the right.
        QVERIFY(std::abs(late.at(12).corners[0].z - early.at(0).corners[0].z) < 1e-6);
        QVERIFY(std::abs(late.at(13).corners[2].x - early.at(1).corners[2].x - shift) < 1e-6);
        // The middle block is centred.
        double sum = 0;
        // Faces 6 to 9 belong to the middle block; their corners cancel out in x if it is centred
        // on 0.
        for (int i = 6; i < 10; ++i)
            for (const KineticPoint &c : early.at(i).corners)
                sum += c.x;
        QVERIFY(std::abs(sum) < 1e-6);
        QCOMPARE(facesOf("pillar", "{}", s).size(), 6);
    }

    void depthLayers()
    {
        const SceneDesign s = sceneWith(QStringLiteral("AB"));
        const QList<KineticFace> faces = facesOf("word", R"({"depth":20})", s);
        // The front and 16 layers behind it, although 20 were asked for. They are emitted from the
        // back: the first stands at z 160, tinted 95% towards the background, and the last is the
        // front in plain text colour.
        QCOMPARE(faces.size(), 17);
        QCOMPARE(faces.last().colour, s.colour(QStringLiteral("text")));
        QCOMPARE(faces.first().corners[0].z, 160.0);
        QCOMPARE(faces.first().colour,
                 blendColour(s.colour(QStringLiteral("text")), s.colour(QStringLiteral("bg")), 0.95));
    }

    void allKindsDraw()
    {
        const SceneDesign s = sceneWith(QStringLiteral("JORV NEWS|TODAY"), QStringLiteral("LIVE"));
        // Goes through the published list of kinds, so a newly added kind is covered without
        // touching this test. It checks that something is drawn, not what.
        for (const QString &kind : SceneDesign::kineticKinds()) {
            const QImage picture = kineticPicture(kind.toLatin1().constData(), R"({"z":600})", s, 2.5);
            QVERIFY2(picture != canvas(), qPrintable(kind));
        }
    }
};

// The class with Q_OBJECT is defined in this source file, so its generated moc code has to be
// included after it.
QTEST_MAIN(TestSceneKinetic)
#include "tst_scenekinetic.moc"
