/*
 * Runs small projects through a Renderer to show that what a generator paints depends on the
 * EditorContext the renderer was given. Most of the rendering tests share one project, a red still
 * with a generated wipe above it, and read single pixels to tell which layer shows. The rest query
 * the table of built-in kinds and the media records directly. Registration has to come before
 * rendering and touches only the context it is made on, so each test builds its own context and
 * the built-in table stays the same throughout.
 */
#include "editor/model/editorcontext.h"
#include "editor/model/generators.h"
#include "editor/render/renderer.h"
#include "tests/support/mediafixtures.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace editor;

namespace editor {
// Declared in namespace editor because the namespace is part of the function's identity; in the
// unnamed namespace below it would be another function, local to this source.
GeneratorKind wipeGenerator();
}

namespace {

const QSize kFrame(160, 90);

// Compares red, green and blue only. Alpha is ignored, so a test of transparency has to read
// qAlpha itself.
bool near(QRgb a, QColor b, int tolerance = 3)
{
    return qAbs(qRed(a) - b.red()) <= tolerance && qAbs(qGreen(a) - b.green()) <= tolerance
           && qAbs(qBlue(a) - b.blue()) <= tolerance;
}

} // namespace

class TestGenerators : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void registeredGeneratorIsPainted_data();
    void registeredGeneratorIsPainted();
    void unknownToAnotherContext();
    void builtInNames_data();
    void builtInNames();
    void registrationReplacesBuiltIn();
    void sequencePredicate();

private:
    // A red picture on the lower track and a "testwipe" clip above it from frame 0.
    Project wipeOverRed(int *wipeClip);

    QTemporaryDir m_dir;
};

void TestGenerators::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

// Writes the upper clip's id through wipeClip, which must not be null; tests use that id to find
// the clip again in copies of the project. The project needs at least two video tracks, as the
// clips go on the first and second.
Project TestGenerators::wipeOverRed(int *wipeClip)
{
    Project p;
    p.size = kFrame;
    p.fps = 25;
    QImage red(kFrame, QImage::Format_ARGB32);
    red.fill(Qt::red);
    const QString path = m_dir.filePath(QStringLiteral("red.png"));
    // The picture is made by the first test that needs it and reused by later ones, since m_dir
    // lives as long as the test object.
    if (!QFile::exists(path))
        testsupport::makePicture(path, red);
    Media picture;
    picture.path = path;
    picture.hasVideo = true;
    picture.still = true;
    picture.size = kFrame;
    Media wipe;
    wipe.generator = QStringLiteral("testwipe");
    const QList<int32_t> tracks = p.trackIds(0);
    Clip below;
    below.id = p.takeId();
    below.media = p.addMedia(picture);
    below.track = tracks.at(0);
    below.length = 20;
    Clip above;
    above.id = p.takeId();
    above.media = p.addMedia(wipe);
    above.track = tracks.at(1);
    above.length = 20;
    p.clips = {below, above};
    // The clips were assigned to the list directly, so the list is put in order by hand before a
    // renderer gets it.
    p.sortClips();
    *wipeClip = above.id;
    return p;
}

void TestGenerators::registeredGeneratorIsPainted_data()
{
    QTest::addColumn<qint64>("frame");
    QTest::addColumn<int>("edge"); // first column the wipe leaves uncovered
    // The wipe advances ten columns a frame: frame 3 covers columns 0 to 29, so 30 is the first
    // red one, and frame 12 covers up to 119 of the 160.
    QTest::newRow("start") << qint64(0) << 0;
    QTest::newRow("frame 3") << qint64(3) << 30;
    QTest::newRow("frame 12") << qint64(12) << 120;
}

void TestGenerators::registeredGeneratorIsPainted()
{
    QFETCH(qint64, frame);
    QFETCH(int, edge);
    auto context = std::make_shared<EditorContext>();
    context->registerGenerator(wipeGenerator());
    int wipe = 0;
    const Project p = wipeOverRed(&wipe);
    Renderer r(kFrame, context);
    r.setProject(p);
    const QImage picture = r.renderFrame(frame);
    // At frame 0 nothing is covered and edge - 1 would be column -1, outside the picture.
    if (edge > 0)
        QVERIFY(near(picture.pixel(edge - 1, 45), Qt::green));
    QVERIFY(near(picture.pixel(edge, 45), Qt::red));
    QVERIFY(near(picture.pixel(159, 45), Qt::red));

    // The clip's own picture chain runs on the generated picture and keeps
    // what is transparent transparent.
    Project dimmed = p;
    dimmed.clip(wipe)->fx->params[Opacity].value = 50;
    // The same renderer takes the second project, so this also shows that a changed clip parameter
    // reaches the next render instead of the picture made before.
    r.setProject(dimmed);
    const QImage half = r.renderFrame(frame);
    if (edge > 0) {
        const QRgb mixed = half.pixel(edge - 1, 45);
        // Green at half opacity over red leaves about 127 in both channels; the wide range allows
        // for rounding but rules out both full green and plain red.
        QVERIFY(qRed(mixed) > 100 && qRed(mixed) < 155);
        QVERIFY(qGreen(mixed) > 100 && qGreen(mixed) < 155);
    }
    QVERIFY(near(half.pixel(edge, 45), Qt::red));
}

void TestGenerators::unknownToAnotherContext()
{
    // Registered on one context only: a renderer with another draws nothing for it.
    auto context = std::make_shared<EditorContext>();
    context->registerGenerator(wipeGenerator());
    int wipe = 0;
    const Project p = wipeOverRed(&wipe);
    Renderer plain(kFrame);
    plain.setProject(p);
    // A generator the context does not know gives a null picture, unlike a built-in one without a
    // painter, which gives a transparent canvas of the frame's size.
    QVERIFY(plain.clipPicture(*p.clip(wipe), 5).isNull());
    // At frame 5 the wipe would reach column 49, so red at column 10 means it was not drawn at
    // all; the registered renderer below shows green at the same spot.
    QVERIFY(near(plain.renderFrame(5).pixel(10, 45), Qt::red));
    Renderer registered(kFrame, context);
    registered.setProject(p);
    QVERIFY(!registered.clipPicture(*p.clip(wipe), 5).isNull());
    QVERIFY(near(registered.renderFrame(5).pixel(10, 45), Qt::green));
    QVERIFY(!GeneratorTable::builtIn().find(u"testwipe"));
}

void TestGenerators::builtInNames_data()
{
    QTest::addColumn<QString>("generator");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("paints");
    QTest::newRow("file") << QString() << QString() << true;
    QTest::newRow("title") << "text" << "3D title" << true;
    QTest::newRow("sequence") << "sequence" << QString() << true;
    // The camera is the one row here whose kind exists in the table without a paint function.
    QTest::newRow("camera") << "camera" << "3D camera" << false;
    QTest::newRow("particles") << "particles" << "Particles" << true;
    QTest::newRow("overlay") << "overlay" << "Animated overlay" << true;
    QTest::newRow("broadcast") << "broadcast" << "Broadcast graphic" << true;
    QTest::newRow("motion") << "motion" << "Motion graphic" << true;
    QTest::newRow("vfx") << "vfx" << "Visual effect" << true;
    QTest::newRow("drawing") << "drawing" << "Drawing" << true;
    QTest::newRow("design") << "jvcode" << "Design" << true;
    QTest::newRow("scene") << "jvscene" << "3D scene" << true;
}

void TestGenerators::builtInNames()
{
    QFETCH(QString, generator);
    QFETCH(QString, shown);
    QFETCH(bool, paints);
    const GeneratorKind *kind = GeneratorTable::builtIn().find(generator);
    QVERIFY(kind);
    QCOMPARE(bool(kind->paint), paints);
    // Only the kind found under the empty generator name is backed by a media file.
    QCOMPARE(kind->hasMedia, generator.isEmpty());
    Media m;
    m.generator = generator;
    // Every row gets a path, so a generator with a shown name proves that the name wins over the
    // file name. Rows with none, such as the sequence, must fall back to "clip.mov".
    m.path = QStringLiteral("/media/clip.mov");
    QCOMPARE(m.displayName(), shown.isEmpty() ? QStringLiteral("clip.mov") : shown);
}

void TestGenerators::registrationReplacesBuiltIn()
{
    // A module that registers its painter under a built-in name takes its place;
    // until then that generator's canvas is transparent.
    int wipe = 0;
    Project p = wipeOverRed(&wipe);
    Media particles;
    particles.generator = QStringLiteral("particles");
    // Only the clip's media changes; it keeps its id, track and length, so the id in wipe still
    // finds it.
    p.clip(wipe)->media = p.addMedia(particles);
    Renderer before(kFrame);
    before.setProject(p);
    const QImage transparent = before.clipPicture(*p.clip(wipe), 3);
    QCOMPARE(transparent.size(), kFrame);
    QCOMPARE(qAlpha(transparent.pixel(5, 45)), 0);

    auto context = std::make_shared<EditorContext>();
    int calls = 0;
    context->registerGenerator(canvasGenerator(QStringLiteral("particles"), "Particles",
                                               [&calls](QImage &canvas, const Clip &, double frame, int fps, double) {
                                                   ++calls;
                                                   // A failing QCOMPARE returns from this lambda only,
                                                   // before the fill. The test function runs on, and
                                                   // its check for white then fails as well.
                                                   QCOMPARE(frame, 3.0);
                                                   QCOMPARE(fps, 25);
                                                   canvas.fill(Qt::white);
                                               }));
    // An equal count means the new painter took the place of the built-in entry instead of being
    // added beside it.
    QCOMPARE(context->generators().kinds().size(), GeneratorTable::builtIn().kinds().size());
    Renderer after(kFrame, context);
    after.setProject(p);
    QVERIFY(near(after.renderFrame(3).pixel(80, 45), Qt::white));
    // One rendered frame may call the painter just once; a second call would mean the canvas was
    // painted twice for the same picture.
    QCOMPARE(calls, 1);
}

void TestGenerators::sequencePredicate()
{
    Media m;
    QVERIFY(!isSequenceMedia(m));
    m.generator = QStringLiteral("sequence");
    QVERIFY(isSequenceMedia(m));
    // The generator name is matched with its case, so a capital letter makes it an unknown name.
    m.generator = QStringLiteral("Sequence");
    QVERIFY(!isSequenceMedia(m));
    Project p;
    const int32_t inner = p.addSequence(QStringLiteral("Inner"), false);
    // addSequence returns the sequence's id, not a media id, so sequenceMedia has to translate it
    // before the record can be looked up.
    QVERIFY(isSequenceMedia(*p.mediaById(p.sequenceMedia(inner))));
}

QTEST_MAIN(TestGenerators)
#include "tst_generators.moc"
