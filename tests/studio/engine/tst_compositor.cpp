/*
 * Renders hand-built scenes through a Compositor with made-up timestamps and checks the result by
 * pixels, by buffer addresses and by the state tables the compositor keeps between frames. A test
 * builds sources, wraps them in a scene, hands that to setScene and calls render with a canvas
 * size and a time in milliseconds. Hooks and nested scenes come in through setTables, live
 * pictures through setPictureFeed or a CaptureHub. Entrances and exits are timed from the render
 * call that first sees a layer shown or hidden, so the order of setScene and render calls is part
 * of what is tested.
 */
#include "studio/engine/compositor.h"

#include "studio/engine/kinds/builtinsourcekinds.h"
#include "studio/sources/capturehub.h"
#include "studio/sources/sourceids.h"
#include "tests/studio/engine/testcardkind.h"
#include "tests/support/firstdifference.h"
#include "tests/support/mediafixtures.h"
#include "tests/support/onekeypictures.h"

#include <QCryptographicHash>
#include <QPainter>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The kind is the stored number, for example 4 for a camera or 9 for a ticker. Fields not set here
// keep their defaults, and the tests count on a fresh source being visible: they clear the flag
// when a layer should leave.
Source source(qint64 id, int kind, QRectF rect = QRectF(0, 0, 1, 1))
{
    Source s;
    s.id = id;
    s.kind = kind;
    s.rect = rect;
    return s;
}

// The order of the list is the painting order: a source later in it is drawn over the earlier
// ones, so backgrounds go first.
Scene sceneOf(qint64 id, const QList<Source> &sources)
{
    Scene scene;
    scene.id = id;
    scene.sources = sources;
    return scene;
}

// The format has no transparency, so pixel() gives values that can be compared directly with
// qRgb().
QImage solid(const QSize &size, QColor color)
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(color);
    return picture;
}

// Makes a copy, so changing the tables afterwards does not reach a compositor that already has
// them; they have to be published and set again. Lambdas inside the copied hooks still refer to
// the locals of the test that they captured.
std::shared_ptr<const CompositorTables> publish(const CompositorTables &tables)
{
    return std::make_shared<const CompositorTables>(tables);
}

// Puts a kind's built-in description back after a test replaced it.
struct KindGuard
{
    // Take the original description before replacing the kind. The registry is shared by the whole
    // process, so a replacement left in place would be used by the tests that run later, along
    // with any reference its lambdas hold to locals that are gone.
    explicit KindGuard(SourceKindInfo original) : m_original(std::move(original)) {}
    ~KindGuard() { SourceKinds::add(m_original); }
    SourceKindInfo m_original;
};

// Leftmost column of the ticker's white text in the rows below its top rule;
// -1 when the text shows nowhere.
int leftmostText(const QImage &picture, const QRect &layer)
{
    // Goes column by column from the left, so the first bright pixel found is the leftmost. An
    // eighth of the layer is left out at the top and at the bottom: a layer of 108 rows starting
    // at row 972 is searched from row 985 to row 1065. All three channels must exceed 200, which
    // the default red background (183, 28, 28) does not reach.
    for (int x = layer.left(); x <= layer.right(); ++x) {
        for (int y = layer.top() + layer.height() / 8; y < layer.bottom() - layer.height() / 8; ++y) {
            const QRgb p = picture.pixel(x, y);
            if (qRed(p) > 200 && qGreen(p) > 200 && qBlue(p) > 200)
                return x;
        }
    }
    return -1;
}

// A camera-like picture with noise: a green screen with a subject, every
// pixel a little off, so that keying and scaling show at every pixel.
QImage noisyPicture(const QSize &size, QColor base, quint32 seed)
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(base);
    // The painter is a temporary that ends with this statement, so it no longer holds the picture
    // when the loop below writes to its rows directly.
    QPainter(&picture).fillRect(QRect(size.width() / 3, size.height() / 4, size.width() / 3, size.height() / 2),
                                QColor(200, 150, 120));
    // A fixed seed gives the same noise on every run. The stored digests of the 2160p programme
    // depend on it, and on exactly one number being drawn per pixel.
    QRandomGenerator random(seed);
    for (int y = 0; y < size.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const quint32 v = random.generate();
            // Moves a channel by -20 to +20 and holds it within 0 to 255. For r = 40 the remainder
            // is 40 and the shift +20, so 250 becomes 270 and is held at 255. The three channels
            // use different shifts of the one random number, so they do not move together.
            const auto near = [](int c, quint32 r) { return std::clamp(c + int(r % 41) - 20, 0, 255); };
            row[x] = qRgb(near(qRed(row[x]), v), near(qGreen(row[x]), v >> 8), near(qBlue(row[x]), v >> 16));
        }
    }
    return picture;
}

// Hashes width * 4 bytes of each row, so the picture has to be in a 32-bit format. The fourth byte
// of each pixel counts too, which makes the digest of a keyed picture cover its transparency. A
// null picture has no rows and gives the digest of no data.
QByteArray digestOf(const QImage &picture)
{
    QCryptographicHash hash(QCryptographicHash::Md5);
    for (int y = 0; y < picture.height(); ++y)
        hash.addData(QByteArrayView(reinterpret_cast<const char *>(picture.constScanLine(y)), picture.width() * 4));
    return hash.result().toHex();
}

} // namespace

// Qt Test runs the private slots as tests in the order they are declared; a slot ending in _data
// first fills the table of rows for the slot of the same name. The tests build their own
// compositors, so layer state does not carry over, but the registry of source kinds and the cache
// of QR codes are shared by the whole process.
class TestCompositor : public QObject
{
    Q_OBJECT
private slots:
    void longTextStaysInItsBox_data();
    void longTextStaysInItsBox();
    // Scenes of live layers only draw the very pixels the painter draws,
    // whether their pictures sit at whole pixels in simple ratios or not.
    void liveLayersDrawAsThePainter_data()
    {
        QTest::addColumn<QSize>("canvas");
        QTest::addColumn<QList<QRectF>>("places");
        QTest::addColumn<QSize>("layerSize");
        QList<QRectF> eight;
        // Four layers along the top and four along the bottom; i = 5 lands at x = 0.25, y = 0.75.
        // On the 3840 x 2160 canvas each is 960 x 540, exactly half of its 1920 x 1080 picture,
        // and starts on a whole pixel.
        for (int i = 0; i < 8; ++i)
            eight << QRectF(0.25 * (i % 4), i < 4 ? 0.0 : 0.75, 0.25, 0.25);
        QTest::newRow("2160p, keyed camera and eight layers") << QSize(3840, 2160) << eight << QSize(1920, 1080);
        QList<QRectF> four;
        // These places do not fall on whole pixels: the second starts at 0.26 * 1920 = 499.2 and
        // is 422.4 wide, so edges and scaling take the uneven path.
        for (int i = 0; i < 4; ++i)
            four << QRectF(0.02 + 0.24 * i, 0.05, 0.22, 0.22);
        QTest::newRow("1080p, pictures in picture between pixels") << QSize(1920, 1080) << four << QSize(1920, 1080);
    }

    // The 2160p programme (a keyed full-frame camera under eight halved
    // layers), two frames with different camera pictures, gives the frames
    // and keyed pictures it gave when it was drawn layer by layer.
    void programmeAt2160pKeepsItsPixels()
    {
        const QSize canvas(3840, 2160);
        Compositor c(nullptr);
        Source back = source(1, 4);
        back.path = QStringLiteral("back");
        Source cam = source(2, 4);
        cam.path = QStringLiteral("cam");
        // The key colour #00b140 is (0, 177, 64), the base colour of the camera's first picture
        // below, so the noise around it lies close to the key.
        cam.text = QStringLiteral("key:#00b140:40:40:100:0:0:0:0:0:0");
        QList<Source> sources = {back, cam};
        QHash<QString, QList<QImage>> feed;
        feed.insert(sourceCaptureId(back), {noisyPicture(canvas, QColor(40, 60, 120), 1)});
        // The camera gets two pictures while the other layers get one. The second frame thus has
        // to key the camera again while the remaining pictures are the same as before.
        feed.insert(sourceCaptureId(cam),
                    {noisyPicture(canvas, QColor(0, 177, 64), 2), noisyPicture(canvas, QColor(20, 170, 70), 5)});
        for (int i = 0; i < 8; ++i) {
            Source s = source(10 + i, 4, QRectF(0.25 * (i % 4), i < 4 ? 0.0 : 0.75, 0.25, 0.25));
            s.path = QStringLiteral("layer%1").arg(i);
            sources << s;
            feed.insert(sourceCaptureId(s),
                        {noisyPicture(QSize(1920, 1080), QColor::fromHsv(i * 40, 160, 200), 3 + i)});
        }
        int frame = 0;
        // The frame counter is captured by reference, so the loop below picks the picture: in
        // frame 1 the camera gives 1 % 2 = 1, its second picture, and a layer with one picture
        // gives 1 % 1 = 0, the same one again. Each source in the scene needs a list with at least
        // one picture here, as the remainder is taken by its length.
        c.setPictureFeed([&](const QString &id) {
            const QList<QImage> &list = feed[id];
            return list.at(frame % list.size());
        });
        c.setScene(sceneOf(1, sources));
        QByteArrayList digests;
        for (frame = 0; frame < 2; ++frame) {
            digests << digestOf(c.render(canvas, 16 * frame));
            // Read after render, which is what fills keyedPictures for the frame. Looking at the
            // keyed picture by itself tells a change in keying from a change in drawing.
            digests << digestOf(c.keyedPictures.value(cam.id).keyed);
        }
        // In the order they were added: canvas and keyed picture of frame 0, then of frame 1. They
        // hold only for these seeds, base colours, places and layer order; changing any of those,
        // or noisyPicture, changes the digests without the compositor having changed.
        const QByteArrayList before = {"76814b8d1662d7f414e95a33fef926c3", "7dff068bfafc9264ae00e3a3250c5015",
                                       "7a1223228a7e8ba91fbbe23b9a254c7a", "67c2610da83001224d34d6a47c1d7f1a"};
        QCOMPARE(digests, before);
    }

    void liveLayersDrawAsThePainter()
    {
        QFETCH(QSize, canvas);
        QFETCH(QList<QRectF>, places);
        QFETCH(QSize, layerSize);
        Compositor c(nullptr); // registers the kinds the capture ids come from
        QHash<QString, QImage> pictures;
        Source back = source(1, 4);
        back.path = QStringLiteral("back");
        Source cam = source(2, 4);
        cam.path = QStringLiteral("cam");
        cam.text = QStringLiteral("key:#00b140:40:40:100:0:0:0:0:0:0");
        QList<Source> sources = {back, cam};
        pictures.insert(sourceCaptureId(back), noisyPicture(canvas, QColor(40, 60, 120), 1));
        pictures.insert(sourceCaptureId(cam), noisyPicture(canvas, QColor(0, 177, 64), 2));
        for (int i = 0; i < places.size(); ++i) {
            Source s = source(10 + i, 4, places.at(i));
            s.path = QStringLiteral("layer%1").arg(i);
            sources << s;
            pictures.insert(sourceCaptureId(s), noisyPicture(layerSize, QColor::fromHsv(i * 40, 160, 200), 3 + i));
        }
        c.setPictureFeed([&](const QString &id) { return pictures.value(id); });
        c.setScene(sceneOf(1, sources));
        const QImage drawn = c.render(canvas, 0);

        // The reference is painted by hand over black, one layer after the other in scene order.
        // It has to start from black and use the same two render hints, since the hints decide how
        // edges between pixels are blended and how pictures are scaled.
        QImage expected(canvas, QImage::Format_RGB32);
        expected.fill(Qt::black);
        QPainter painter(&expected);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        for (const Source &s : std::as_const(sources)) {
            // The keyed picture is taken from the compositor itself, so this test compares only
            // how layers are placed and blended. Keying has its own tests.
            const QImage picture =
                s.id == cam.id ? c.keyedPictures.value(cam.id).keyed : pictures.value(sourceCaptureId(s));
            QVERIFY(!picture.isNull());
            drawFitted(painter, picture, layerRect(s.rect, canvas));
        }
        painter.end();
        QCOMPARE(drawn.format(), expected.format());
        // Compares whole pictures, without tolerance: one pixel off by one level fails.
        QVERIFY(drawn == expected);
    }

    void builtinKinds_data();
    void builtinKinds();
    void registeredKindIsOpenedAndDrawn();
    void emptySceneIsBlack();
    void turnedPhotoStandsUpright();
    void passThrough();
    void passThroughNeedsEveryCondition_data();
    void passThroughNeedsEveryCondition();
    void stillPassesThroughOnlyWhenExact_data();
    void stillPassesThroughOnlyWhenExact();
    void canvasPoolKeepsThreeSizes();
    void canvasPoolReusesDroppedCanvas();
    void emptySizeKeepsOneCanvas();
    void cachedImageKeepsMissingFile();
    void keyedPictureReused();
    void keyedPictureOfAnotherPictureOfOneKey();
    void keyedCameraDrawn();
    void keyedCameraScaledToItsLayer_data();
    void keyedCameraScaledToItsLayer();
    void tickerEntersAndLeaves();
    void tickerLookReadsKeys_data();
    void tickerLookReadsKeys();
    void tickerTextRunsAtItsSpeed_data();
    void tickerTextRunsAtItsSpeed();
    void tickerStripNeverTooWide();
    void tickerEntrances_data();
    void tickerEntrances();
    void tickerRemovedFromSceneIsForgotten();
    void nameTitleResumes();
    void titleAgesWhileLeaving_data();
    void titleAgesWhileLeaving();
    void layerCountFollowsExit();
    void gfxPositionAndRestart_data();
    void gfxPositionAndRestart();
    void qrEntersAndLeaves();
    void qrCacheBound();
    void qrDrawsCode();
    void parsePlaces_data();
    void parsePlaces();
    void nestedScenesStopAtDepth();
    void nestedSceneSkipsTheDrawnSceneOnly();
    void nestedPlacesFromThePath_data();
    void nestedPlacesFromThePath();
    void zoomKeepsGraphicsStill();
    void onlySetMovesKeepsKeyedPeople();
    void studio3DConsumesLaterLayers();
    void testPattern();
    void slideshowTimed();
    void donationsSize();
    void subtitlesRiseAboveGraphics();
    void adoptGraphicsState();
    void squeezeArea();
    void drawOverlaysKeepsBase();
};

// The numbers in the first column are the ones the tests pass to source(), so this table also
// helps in reading them. Some kinds used elsewhere, such as 1, 14 and 25, have no row here.
void TestCompositor::builtinKinds_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("id");
    QTest::addColumn<int>("flags");
    using F = SourceKindFlag;
    // The flags travel through the table as a plain int and are compared with int(kind->flags), so
    // a row fails on a flag too many as well as on one missing.
    const auto f = [](SourceKindFlags flags) { return int(flags); };
    QTest::newRow("test pattern") << 0 << "test-pattern" << 0;
    QTest::newRow("camera") << 4 << "camera" << f(F::Live);
    QTest::newRow("video file") << 6 << "video-file" << f(F::Live);
    QTest::newRow("web page") << 8 << "web-page" << 0;
    QTest::newRow("ticker") << 9 << "ticker" << f(F::Graphic | F::OutsideZoom);
    QTest::newRow("clock") << 10 << "clock" << f(F::OutsideZoom);
    QTest::newRow("program window") << 11 << "program-window" << f(F::Live);
    QTest::newRow("sound file") << 12 << "sound-file" << f(F::Sound);
    QTest::newRow("news strap") << 15 << "news-strap" << f(F::Graphic | F::OutsideZoom);
    QTest::newRow("subtitles") << 16 << "subtitles" << f(F::OutsideZoom);
    QTest::newRow("cg page") << 20 << "cg-page" << f(F::OutsideZoom);
    QTest::newRow("3d studio") << 21 << "studio-3d" << f(F::Composite);
    QTest::newRow("scene in scene") << 23 << "scene-in-scene" << 0;
    QTest::newRow("qr code") << 24 << "qr-code" << f(F::Graphic | F::OutsideZoom);
    QTest::newRow("scene microphone") << 26 << "scene-microphone" << f(F::Sound);
}

void TestCompositor::builtinKinds()
{
    QFETCH(int, stored);
    QFETCH(QString, id);
    QFETCH(int, flags);
    registerBuiltinSourceKinds();
    const SourceKindInfo *kind = SourceKinds::byStored(stored);
    QVERIFY(kind);
    QCOMPARE(kind->id, id);
    // Compares pointers: looking a kind up by its stored number and by its text id must lead to
    // the same entry, not to two equal ones.
    QCOMPARE(SourceKinds::byId(id), kind);
    QCOMPARE(int(kind->flags), flags);
    QVERIFY(!kind->displayName().isEmpty());
    // Every prefix a built-in kind writes is one the hub or the kind's own opener opens.
    for (const QString &prefix : {kind->capturePrefix, kind->clearCapturePrefix})
        QVERIFY2(prefix.isEmpty() || kind->open || CaptureHub::opensPrefix(prefix), qPrintable(prefix));
}

void TestCompositor::registeredKindIsOpenedAndDrawn()
{
    // From here on, stored number 900 is known to the registry, and sourceCaptureId can build an
    // id from the kind's prefix and the source's path.
    SourceKinds::add(testCardKind());
    Source card = source(1, 900);
    card.path = QStringLiteral("#ff0000");
    const QString id = sourceCaptureId(card);
    QCOMPARE(id, QStringLiteral("testcard:#ff0000"));

    CaptureHub hub(nullptr);
    hub.setWanted({id});
    // The picture may arrive later than setWanted returns, so this runs the event loop until it is
    // there or the wait times out. Rendering earlier could find no picture to draw.
    QTRY_VERIFY(!hub.sourcePicture(id).isNull());
    // The compositor reads its pictures from the hub here instead of a feed. It is declared after
    // the hub and so goes first, which keeps its pointer valid for as long as it lives.
    Compositor c(&hub);
    c.setScene(sceneOf(1, {card}));
    const QImage picture = c.render(QSize(64, 36), 0);
    QCOMPARE(picture.pixel(2, 2), qRgb(0, 0, 255));
    QCOMPARE(picture.pixel(32, 18), qRgb(255, 0, 0));
    hub.setWanted({});
}

// No scene is ever set: render still returns a picture of the asked size and format, filled with
// black, and not a null one.
void TestCompositor::emptySceneIsBlack()
{
    Compositor c(nullptr);
    const QImage picture = c.render(QSize(32, 18), 0);
    QCOMPARE(picture.size(), QSize(32, 18));
    QCOMPARE(picture.format(), QImage::Format_RGB32);
    QCOMPARE(picture.pixel(5, 5), qRgb(0, 0, 0));
}

// A photo a phone stored turned, with its orientation tag: the image source
// shows it upright, as the editor shows the same file.
void TestCompositor::turnedPhotoStandsUpright()
{
    QTemporaryDir dir;
    const QImage photo = testsupport::redLeftBlueRight(QSize(60, 30));
    Source image = source(1, int(SourceKind::Image));
    image.path = dir.filePath(QStringLiteral("turned.jpg"));
    QVERIFY(testsupport::makeTaggedJpeg(image.path, photo, 6));
    Compositor c(nullptr);
    const QImage shown = imageLayerPicture(c, image, 0);
    // The stored photo is 60 x 30 with red on the left. Orientation 6 asks for a quarter turn
    // clockwise, so the sides swap to 30 x 60 and the left edge becomes the top: red at row 10,
    // blue at row 50.
    QCOMPARE(shown.size(), QSize(30, 60));
    // Colours are checked with thresholds, as JPEG compression does not keep exact values.
    QVERIFY(QColor(shown.pixel(15, 10)).red() > 200 && QColor(shown.pixel(15, 10)).blue() < 60);
    QVERIFY(QColor(shown.pixel(15, 50)).blue() > 200 && QColor(shown.pixel(15, 50)).red() < 60);
}

void TestCompositor::passThrough()
{
    const QImage camera = solid(QSize(64, 36), Qt::red);
    Compositor c(nullptr);
    // Answers to one id only, so the test also fixes how a capture id is made: the prefix
    // "camera:" followed by the source's path.
    c.setPictureFeed([&](const QString &id) { return id == QLatin1String("camera:cam0") ? camera : QImage(); });
    Source cam = source(1, 4);
    cam.path = QStringLiteral("cam0");
    c.setScene(sceneOf(1, {cam}));
    // The camera has exactly the size of the canvas and nothing lies over it, so render may hand
    // out the camera's own picture. Equal addresses prove it; equal pixels would not.
    const QImage same = c.render(QSize(64, 36), 0);
    QCOMPARE(same.constBits(), camera.constBits()); // no copy
    // On a square canvas the 64 x 36 picture has to be fitted: it takes the rows from (64 - 36) /
    // 2 = 14 to 49, so row 5 is black and row 32 shows the camera.
    const QImage drawn = c.render(QSize(64, 64), 0);
    QVERIFY(drawn.constBits() != camera.constBits());
    QCOMPARE(drawn.pixel(32, 5), qRgb(0, 0, 0));   // letterboxed
    QCOMPARE(drawn.pixel(32, 32), qRgb(255, 0, 0));
}

void TestCompositor::passThroughNeedsEveryCondition_data()
{
    QTest::addColumn<int>("variant");
    QTest::newRow("hidden title leaving") << 0;
    QTest::newRow("effects") << 1;
    QTest::newRow("rectangle") << 2;
    QTest::newRow("key") << 3;
    QTest::newRow("web page") << 4;
    QTest::newRow("zoom") << 5;
}

// Each variant breaks one condition for handing the camera on undrawn, while camera and canvas
// keep the same size. If a condition were dropped from the check, its row would get the camera's
// own buffer back.
void TestCompositor::passThroughNeedsEveryCondition()
{
    QFETCH(int, variant);
    CompositorTables tables;
    const QImage camera = solid(QSize(64, 36), Qt::red);
    Compositor c(nullptr);
    c.setTables(publish(tables));
    c.setPictureFeed([&](const QString &) { return camera; });
    Source cam = source(1, 4);
    cam.path = QStringLiteral("cam0");
    Scene scene = sceneOf(1, {cam});
    if (variant == 0) {
        // The title is hidden and was never drawn, yet its being in the scene is enough to make
        // the compositor draw in full.
        Source title = source(2, 14);
        title.visible = false;
        scene.sources.append(title);
    } else if (variant == 1) {
        scene.effects.brightness = 10;
    } else if (variant == 2) {
        // 0.999 of 36 rows is 35.964, which rounds to the full 36. The rectangle therefore has to
        // be tested as fractions; a test on whole pixels would take this layer for a full-frame
        // one.
        scene.sources[0].rect = QRectF(0, 0, 1, 0.999);
    } else if (variant == 3) {
        // The picture is red and the key colour blue, so keying is requested although the picture
        // has nothing of that colour. The request by itself rules out handing the picture on.
        scene.sources[0].text = QStringLiteral("key:#0000ff");
    } else if (variant == 4) {
        // A web page is not marked as live in the table of kinds. The feed would still deliver a
        // picture of the right size, so it is the kind that decides here.
        scene.sources[0].kind = 8;
    } else {
        // The tables were already published without a view, so they are changed and published once
        // more. The view enlarges the picture twofold around its centre.
        CompositorHooks &hooks = tables.hooks;
        hooks.currentView = [](qint64) { return CameraView{2, 0.5, 0.5}; };
        c.setTables(publish(tables));
    }
    c.setScene(scene);
    const QImage picture = c.render(QSize(64, 36), 0);
    QVERIFY(picture.constBits() != camera.constBits());
}

// The variant picks what is added to the scene: 1 an effect, 2 a key, 3 a zoom, 4 a rectangle just
// short of the frame, 5 a text layer above; 0 adds nothing. The last column says whether the
// cached picture itself must come back.
void TestCompositor::stillPassesThroughOnlyWhenExact_data()
{
    QTest::addColumn<QSize>("pictureSize");
    QTest::addColumn<bool>("alpha");
    QTest::addColumn<int>("variant");
    QTest::addColumn<bool>("shared");
    const QSize frame(96, 54);
    QTest::newRow("opaque, covering the frame") << frame << false << 0 << true;
    QTest::newRow("with alpha") << frame << true << 0 << false;
    QTest::newRow("smaller than the frame") << QSize(48, 27) << false << 0 << false;
    QTest::newRow("another shape") << QSize(96, 72) << false << 0 << false;
    QTest::newRow("scene effect") << frame << false << 1 << false;
    QTest::newRow("key") << frame << false << 2 << false;
    QTest::newRow("zoom") << frame << false << 3 << false;
    QTest::newRow("not the whole frame") << frame << false << 4 << false;
    QTest::newRow("a layer above") << frame << false << 5 << false;
}

// A still shown as it is must be the very picture the full drawing makes; the
// full drawing is forced by a layer above it that draws nothing (a missing file).
void TestCompositor::stillPassesThroughOnlyWhenExact()
{
    QFETCH(QSize, pictureSize);
    QFETCH(bool, alpha);
    QFETCH(int, variant);
    QFETCH(bool, shared);
    const QSize frame(96, 54);
    QTemporaryDir dir;
    QImage file = noisyPicture(pictureSize, QColor(30, 160, 60), 7);
    if (alpha) {
        // Converted first, as the opaque format could not hold the alpha values. Even columns get
        // an alpha rising from 0 to 94 * 255 / 96 = 249, odd ones stay opaque, so the picture has
        // transparent, half-transparent and full pixels side by side.
        file = file.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < file.height(); ++y)
            for (int x = 0; x < file.width(); x += 2)
                file.setPixel(x, y, qRgba(200, 40, 40, (x * 255) / file.width()));
    }
    const QString path = dir.filePath(QStringLiteral("still.png"));
    QVERIFY(file.save(path));

    CompositorTables tables;
    if (variant == 3)
        tables.hooks.currentView = [](qint64) { return CameraView{2, 0.5, 0.5}; };
    Source still = source(1, int(SourceKind::Image));
    still.path = path;
    // #1ea03c is (30, 160, 60), the base colour of the noisy file, so the key really does cut into
    // the picture.
    if (variant == 2)
        still.text = QStringLiteral("key:#1ea03c");
    if (variant == 4)
        still.rect = QRectF(0, 0, 1, 0.999);
    Scene scene = sceneOf(1, {still});
    if (variant == 1)
        scene.effects.brightness = 20;
    if (variant == 5) {
        Source above = source(3, int(SourceKind::Text), QRectF(0.1, 0.7, 0.5, 0.2));
        above.text = QStringLiteral("News");
        scene.sources.append(above);
    }
    // A copy made after the variant was applied. The two scenes differ in the missing-file layer
    // alone, so any difference between the pictures comes from the shortcut.
    Scene full = scene;
    Source nothing = source(2, int(SourceKind::Image), QRectF(0.5, 0.5, 0.1, 0.1));
    nothing.path = dir.filePath(QStringLiteral("missing.png"));
    full.sources.append(nothing);

    Compositor c(nullptr);
    c.setTables(publish(tables));
    c.setScene(scene);
    const QImage picture = c.render(frame, 0);
    // cachedImage gives the loaded still the compositor keeps. The same address means render
    // handed that very picture out; in the other rows the address must differ.
    QCOMPARE(picture.constBits() == c.cachedImage(path).constBits(), shared);
    // A deep copy made now. picture may share its pixels with the cache or a canvas, so it could
    // not show by itself whether a later drawing changed them.
    const QImage shown = picture.copy();

    // A second compositor makes the reference, so neither the image cache nor the canvases are
    // shared with the one being tested.
    Compositor reference(nullptr);
    reference.setTables(publish(tables));
    reference.setScene(full);
    const QImage drawn = reference.render(frame, 0);
    QCOMPARE(shown.size(), drawn.size());
    QCOMPARE(shown.format(), drawn.format());
    QCOMPARE(firstDifference(shown, drawn), QString());

    // Drawing on over the handed picture leaves it as it was.
    scene.effects.brightness = 40;
    c.setScene(scene);
    c.render(frame, 40);
    c.setScene(full);
    c.render(frame, 80);
    // picture has been held through two more renders of the same size. If either had painted on
    // the canvas or the cached still behind it, it would no longer match the copy.
    QCOMPARE(picture, shown);
}

// The pool holds canvases for three different sizes. A fourth size empties it before its own
// canvas is added, so the count goes 3, 1, and then 2 when the first size is asked for again. This
// keeps a window being resized from leaving a canvas behind for each size it passed through.
void TestCompositor::canvasPoolKeepsThreeSizes()
{
    Compositor c(nullptr);
    const QSize a(10, 10), b(20, 10), cc(30, 10), d(40, 10);
    c.scenePicture(a);
    c.scenePicture(b);
    c.scenePicture(cc);
    QCOMPARE(c.canvasPool.size(), 3);
    c.scenePicture(d);
    QCOMPARE(c.canvasPool.size(), 1);
    QCOMPARE(c.canvasPool.begin()->size(), 1);
    QCOMPARE(c.canvasPool.begin()->first().size(), d);
    c.scenePicture(a);
    QCOMPARE(c.canvasPool.size(), 2);
}

void TestCompositor::canvasPoolReusesDroppedCanvas()
{
    Compositor c(nullptr);
    QImage first = c.render(QSize(16, 9), 0);
    // Used for comparing addresses only. While first is held, the second render must not paint on
    // its memory and so has to take another canvas.
    const uchar *firstBits = first.constBits();
    QImage second = c.render(QSize(16, 9), 0);
    QVERIFY(second.constBits() != firstBits);
    // Letting go of the last outside reference frees the canvas for the next render. The pool then
    // still has two canvases for this size: the one second holds and the one third got.
    first = QImage();
    const QImage third = c.render(QSize(16, 9), 0);
    QCOMPARE(third.constBits(), firstBits);
    QCOMPARE(c.canvasPool.begin()->size(), 2);
}

void TestCompositor::emptySizeKeepsOneCanvas()
{
    // A window that has no size yet asks for pictures every frame: the pool
    // must not grow, and nothing is painted on the empty canvas.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    Compositor c(nullptr);
    // A ticker keeps state and prepares its text, and kind 1 fills an area, so both sorts of layer
    // meet the empty canvas. A painter started on a null picture would make Qt print a warning,
    // which fails the test.
    Source ticker = source(7, 9, QRectF(0, 0.9, 1, 0.1));
    ticker.text = QStringLiteral("Headline");
    c.setScene(sceneOf(1, {source(1, 1), ticker}));
    for (int i = 0; i < 50; ++i)
        QVERIFY(c.render(QSize(0, 0), i * 40).isNull());
    QCOMPARE(c.canvasPool.size(), 1);
    QCOMPARE(c.canvasPool.begin()->size(), 1);
    // After fifty empty frames the same compositor must still draw at a real size.
    QCOMPARE(c.render(QSize(16, 9), 2000).size(), QSize(16, 9));
}

void TestCompositor::cachedImageKeepsMissingFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("logo.png"));
    Compositor c(nullptr);
    QVERIFY(c.cachedImage(path).isNull());
    QVERIFY(solid(QSize(4, 4), Qt::blue).save(path));
    // The file exists by now, but the failed attempt is remembered, so a missing file is not
    // looked for on disk at every frame. The fresh compositor below finds it because the memory
    // belongs to one compositor.
    QVERIFY(c.cachedImage(path).isNull());
    Compositor fresh(nullptr);
    QCOMPARE(fresh.cachedImage(path).size(), QSize(4, 4));
}

void TestCompositor::keyedPictureReused()
{
    Compositor c(nullptr);
    Source cam = source(1, 4);
    cam.text = QStringLiteral("key:#00b140");
    const QImage raw = solid(QSize(3840, 2160), QColor(90, 200, 80));
    const QImage first = c.keyedPicture(cam, raw, QSize(3840, 2160));
    QCOMPARE(first.size(), QSize(1920, 1080)); // never keyed above 1080p
    // Equal cache keys mean the same stored picture came back without keying again. The same
    // source picture, key text and layer size are given as in the call before.
    QCOMPARE(c.keyedPicture(cam, raw, QSize(3840, 2160)).cacheKey(), first.cacheKey());
    // A changed key text must lead to new keying although the camera's picture is the same.
    cam.text = QStringLiteral("key:#00b140:30");
    QVERIFY(c.keyedPicture(cam, raw, QSize(3840, 2160)).cacheKey() != first.cacheKey());
    QVERIFY(c.keyedPicture(cam, QImage(), QSize(10, 10)).isNull());
    // hidden sources lose their keyed picture at the next drawing
    cam.visible = false;
    // Prunes without drawing: the source is still in the scene, but hidden, and that is enough for
    // its keyed picture to be dropped.
    c.pruneState(sceneOf(1, {cam}));
    QVERIFY(c.keyedPictures.isEmpty());
}

void TestCompositor::keyedPictureOfAnotherPictureOfOneKey()
{
    // A camera's pictures, written for days, come to carry one key: each is keyed afresh.
    const auto [grey, blue] = testsupport::picturesOfOneKey(QSize(64, 36), Qt::gray, Qt::blue);
    QCOMPARE(grey.cacheKey(), blue.cacheKey());
    Compositor c(nullptr);
    Source cam = source(1, 4);
    cam.text = QStringLiteral("key:#00b140");
    // Grey and blue are both far from the green key and pass through unchanged, so the colour
    // tells which picture was keyed. A store that trusted the cache key alone would answer the
    // second call with grey.
    QCOMPARE(QColor(c.keyedPicture(cam, grey, QSize(64, 36)).pixel(32, 18)), QColor(Qt::gray));
    QCOMPARE(QColor(c.keyedPicture(cam, blue, QSize(64, 36)).pixel(32, 18)), QColor(Qt::blue));
}

void TestCompositor::keyedCameraDrawn()
{
    Compositor c(nullptr);
    // The whole camera picture has exactly the key colour, so all of it should vanish and leave
    // the background layer.
    c.setPictureFeed([](const QString &) { return solid(QSize(8, 8), QColor(0, 177, 64)); });
    Source back = source(1, 1);
    back.color = QColor(10, 20, 30);
    Source cam = source(2, 4);
    cam.path = QStringLiteral("x");
    cam.text = QStringLiteral("key:#00b140");
    c.setScene(sceneOf(1, {back, cam}));
    const QImage picture = c.render(QSize(8, 8), 0);
    QCOMPARE(picture.pixel(4, 4), qRgb(10, 20, 30)); // the key colour is see-through
    QCOMPARE(c.keyedPictures.size(), 1);
}

void TestCompositor::keyedCameraScaledToItsLayer_data()
{
    QTest::addColumn<QSize>("camera");
    QTest::addColumn<QSize>("layer");
    QTest::newRow("1080p into a presenter box") << QSize(1920, 1080) << QSize(1690, 950);
    QTest::newRow("720p into three quarters") << QSize(1280, 720) << QSize(960, 540);
    QTest::newRow("4K into 1080p") << QSize(3840, 2160) << QSize(1920, 1080);
}

// A camera made smaller for its keyed layer looks as the smooth scaling of the
// whole picture: steep ramps land where they should in every row and column,
// and the key still cuts out its colour.
void TestCompositor::keyedCameraScaledToItsLayer()
{
    QFETCH(QSize, camera);
    QFETCH(QSize, layer);
    QImage raw(camera, QImage::Format_RGB32);
    // Red climbs with x and blue with y, in steps of 8 from 0 to 248, and both start again every
    // 32 pixels. A shift of one source pixel changes a channel by 8, well beyond the tolerance of
    // 3 below.
    for (int y = 0; y < raw.height(); ++y)
        for (int x = 0; x < raw.width(); ++x) // no green: the key leaves it alone
            raw.setPixel(x, y, qRgb((x % 32) * 8, 0, (y % 32) * 8));
    // The top left quarter in each direction is painted in the key colour, for the transparency
    // check at the end.
    QPainter(&raw).fillRect(QRect(QPoint(), camera / 4), QColor(0, 177, 64));
    Compositor c(nullptr);
    Source cam = source(1, 4);
    cam.text = QStringLiteral("key:#00b140");
    const QImage keyed = c.keyedPicture(cam, raw, layer);
    const QImage smooth = raw.scaled(keyed.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The keyed picture fits inside the layer and keeps the camera's shape. For 1920 x 1080 into
    // 1690 x 950 the height decides: 950 * 1920 / 1080 gives 1688, so the result is 1688 x 950.
    QCOMPARE(keyed.size(), camera.scaled(layer, Qt::KeepAspectRatio));
    const double sx = double(camera.width()) / keyed.width();
    const double sy = double(camera.height()) / keyed.height();
    int worst = 0;
    for (int y = 0; y < keyed.height(); ++y) {
        // The centre of the keyed row in source rows. At half size, row 272 maps to 545, which is
        // 1 past a multiple of 32 and so too near the jump from 248 back to 0; row 273 maps to
        // 547, 3 past it, and is compared.
        const double v = (y + 0.5) * sy;
        if (std::fmod(v, 32.0) < 3 || std::fmod(v, 32.0) > 29 || v < camera.height() / 4 + 3)
            continue; // away from the ramps' steps and the key colour
        for (int x = 0; x < keyed.width(); ++x) {
            const double u = (x + 0.5) * sx;
            if (std::fmod(u, 32.0) < 3 || std::fmod(u, 32.0) > 29)
                continue;
            const QRgb a = keyed.pixel(x, y);
            const QRgb b = smooth.pixel(x, y);
            // The missing opacity counts as an error too: the ramps have no green, so the key must
            // leave them opaque within the same tolerance of 3.
            worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qBlue(a) - qBlue(b)), 255 - qAlpha(a)});
        }
    }
    QVERIFY2(worst <= 3, qPrintable(QString::number(worst)));
    // The green patch reaches to a quarter of the width and height, so an eighth is its middle,
    // away from blended edges.
    QCOMPARE(qAlpha(keyed.pixel(keyed.width() / 8, keyed.height() / 8)), 0);
}

void TestCompositor::tickerEntersAndLeaves()
{
    Compositor c(nullptr);
    Source ticker = source(7, 9, QRectF(0, 0.9, 1, 0.1));
    ticker.text = QStringLiteral("Breaking news");
    ticker.path = QStringLiteral("{\"entranceMs\":700}");
    c.setScene(sceneOf(1, {ticker}));
    c.render(QSize(192, 108), 0);
    // shownAt is the time of the first render that sees the ticker, not of setScene, and that
    // render also prepares the strip with the text.
    QCOMPARE(c.tickerStates.value(7).shownAt, 0);
    QVERIFY(!c.tickerStates.value(7).strip.isNull());
    c.render(QSize(192, 108), 9000);
    ticker.visible = false;
    // The change takes effect at the next render: hiddenAt becomes 10000, the time given there.
    // The exit lasts as long as the entrance, 700 ms, so the state is there at 10699 and gone at
    // 10700.
    c.setScene(sceneOf(1, {ticker}));
    c.render(QSize(192, 108), 10000);
    QCOMPARE(c.tickerStates.value(7).hiddenAt, 10000);
    c.render(QSize(192, 108), 10699);
    QVERIFY(c.tickerStates.contains(7));
    c.render(QSize(192, 108), 10700);
    QVERIFY(!c.tickerStates.contains(7));
    c.render(QSize(192, 108), 10800);
    QVERIFY(!c.tickerStates.contains(7)); // a hidden ticker without state stays away

    // shown again during its exit: the entrance starts from the beginning
    Compositor again(nullptr);
    ticker.visible = true;
    again.setScene(sceneOf(1, {ticker}));
    again.render(QSize(192, 108), 0);
    ticker.visible = false;
    again.setScene(sceneOf(1, {ticker}));
    again.render(QSize(192, 108), 10000);
    ticker.visible = true;
    again.setScene(sceneOf(1, {ticker}));
    again.render(QSize(192, 108), 10300);
    QCOMPARE(again.tickerStates.value(7).shownAt, 10300);
    // -1 stands for not leaving. It has to be reset together with shownAt, or the ticker would
    // still end its old exit at 10700.
    QCOMPARE(again.tickerStates.value(7).hiddenAt, -1);
}

// The rows cover text that is no JSON, one bad value next to a good one, fractions and numbers too
// large. A bad value falls back by itself: the speed of 90 is kept although the colour beside it
// is refused.
void TestCompositor::tickerLookReadsKeys_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<int>("speed");
    QTest::addColumn<int>("entranceMs");
    QTest::addColumn<QColor>("background");
    QTest::newRow("no json") << "not json" << 180 << 700 << QColor(183, 28, 28);
    QTest::newRow("bad colour kept default") << R"({"background":"nocolour","speed":90})" << 90 << 700
                                             << QColor(183, 28, 28);
    QTest::newRow("fractions cut") << R"({"speed":240.9,"entranceMs":350.5,"background":"#102030"})" << 240 << 350
                                   << QColor(16, 32, 48);
    // Values outside the range of int are held at its ends; converting such a double to int
    // directly is undefined in C++.
    QTest::newRow("beyond int held") << R"({"speed":1e20,"entranceMs":-1e20})" << std::numeric_limits<int>::max()
                                     << std::numeric_limits<int>::min() << QColor(183, 28, 28);
}

void TestCompositor::tickerLookReadsKeys()
{
    QFETCH(QString, json);
    QFETCH(int, speed);
    QFETCH(int, entranceMs);
    QFETCH(QColor, background);
    const TickerLook look = TickerLook::fromJson(json);
    QCOMPARE(look.speed, speed);
    QCOMPARE(look.entranceMs, entranceMs);
    QCOMPARE(look.background, background);
    // No row names the second background or the shine, so both must keep their defaults whatever
    // else the text holds.
    QCOMPARE(look.background2, QColor(110, 12, 12));
    QVERIFY(look.shine);
}

void TestCompositor::tickerTextRunsAtItsSpeed_data()
{
    QTest::addColumn<QSize>("canvas");
    QTest::addColumn<int>("perSecond");
    QTest::newRow("1080 lines") << QSize(1920, 1080) << 180;
    // The speed of 180 is meant for a canvas 1080 lines high. Twice the lines give 180 * 2160 /
    // 1080 = 360 pixels per second, so the text takes the same time to cross the picture.
    QTest::newRow("2160 lines") << QSize(3840, 2160) << 360;
}

void TestCompositor::tickerTextRunsAtItsSpeed()
{
    QFETCH(QSize, canvas);
    QFETCH(int, perSecond);
    Compositor c(nullptr);
    Source ticker = source(7, 9, QRectF(0, 0.9, 1, 0.1));
    ticker.text = QStringLiteral("HHHH");
    // The shine is turned off so that the text is the only thing bright enough for leftmostText to
    // find.
    ticker.path = QStringLiteral("{\"entranceMs\":700,\"speed\":180,\"shine\":false}");
    c.setScene(sceneOf(1, {ticker}));
    const QRect layer(0, qRound(canvas.height() * 0.9), canvas.width(), qRound(canvas.height() * 0.1));
    // Halfway through the entrance the text is about to start at the lane's right edge.
    QCOMPARE(leftmostText(c.render(canvas, 0), layer), -1);
    QCOMPARE(leftmostText(c.render(canvas, 350), layer), -1);
    // It then runs at the speed scaled to the canvas height.
    const int at700 = leftmostText(c.render(canvas, 700), layer);
    // The text starts at 350 ms, so by 700 ms it has run for 350 ms: 63 pixels at 180 per second,
    // 126 at 360. On the smaller canvas it is expected between 1857 and 1877; the 20 pixels leave
    // room for the blank space before the first letter.
    const int shift700 = 350 * perSecond / 1000;
    QVERIFY2(at700 >= canvas.width() - shift700 && at700 <= canvas.width() - shift700 + 20, qPrintable(QString::number(at700)));
    const int at1700 = leftmostText(c.render(canvas, 1700), layer);
    // Over exactly one second the distance equals the speed, and the blank before the letter
    // cancels out. Two pixels are allowed for rounding.
    QVERIFY2(std::abs(at700 - at1700 - perSecond) <= 2, qPrintable(QStringLiteral("%1 %2").arg(at700).arg(at1700)));
}

void TestCompositor::tickerEntrances_data()
{
    // Half way through a 1000 ms entrance the ticker is 87.5 % in.
    QTest::addColumn<int>("entrance");
    // The missing eighth of the 200 x 100 canvas is 25 columns or 12.5 rows. A ticker from the
    // left covers the columns up to 175, so 190 is still empty; one sliding up leaves the top 12
    // rows empty, so row 5 is.
    QTest::addColumn<QPoint>("empty"); // (-1, -1): nothing left empty
    QTest::addColumn<QPoint>("drawn");
    QTest::newRow("slide up") << 0 << QPoint(100, 5) << QPoint(100, 60);
    QTest::newRow("from the left") << 1 << QPoint(190, 50) << QPoint(10, 50);
    QTest::newRow("from the right") << 2 << QPoint(10, 50) << QPoint(190, 50);
    QTest::newRow("open") << 3 << QPoint(100, 97) << QPoint(100, 50);
    QTest::newRow("fade") << 4 << QPoint(-1, -1) << QPoint(100, 2);
    QTest::newRow("wipe") << 5 << QPoint(190, 50) << QPoint(10, 50);
    QTest::newRow("unknown slides up") << 9 << QPoint(100, 5) << QPoint(100, 60);
}

void TestCompositor::tickerEntrances()
{
    QFETCH(int, entrance);
    QFETCH(QPoint, empty);
    QFETCH(QPoint, drawn);
    Compositor c(nullptr);
    Source ticker = source(1, 9);
    ticker.path = QStringLiteral("{\"entrance\":%1,\"entranceMs\":1000,\"shine\":false}").arg(entrance);
    c.setScene(sceneOf(1, {ticker}));
    // Starts the entrance: shownAt becomes 0, so the render at 500 is half way. Rendering at 500
    // alone would show the ticker at age 0.
    c.render(QSize(200, 100), 0);
    const QImage picture = c.render(QSize(200, 100), 500);
    if (empty.x() >= 0)
        QCOMPARE(picture.pixel(empty), qRgb(0, 0, 0));
    // There is no text, so this sees the red background. The low limit lets the faded ticker pass
    // as well.
    QVERIFY(qRed(picture.pixel(drawn)) > 40);
}

void TestCompositor::tickerStripNeverTooWide()
{
    Compositor c(nullptr);
    Source ticker = source(7, 9, QRectF(0, 0.8, 1, 0.2));
    // 5000 wide letters make a text longer than one strip may be. It is drawn smaller into a strip
    // that fits, and stripScale records by how much; stripAdvance keeps the full length, beyond
    // the limit, for the running text.
    ticker.text = QString(5000, QLatin1Char('W'));
    c.setScene(sceneOf(1, {ticker}));
    c.render(QSize(1920, 1080), 100);
    const TickerState st = c.tickerStates.value(7);
    QVERIFY(st.stripScale < 1);
    QVERIFY(st.strip.width() <= Compositor::kMaxStripWidth + 2);
    QVERIFY(st.stripAdvance > Compositor::kMaxStripWidth);
    // null and empty paths parse the same look
    Source other = ticker;
    other.id = 8;
    other.path = QStringLiteral("");
    c.setScene(sceneOf(1, {ticker, other}));
    c.render(QSize(192, 108), 200);
    QCOMPARE(c.tickerStates.value(8).lookText, c.tickerStates.value(7).lookText);
    QVERIFY(!c.tickerStates.value(7).lookText.isNull());
}

void TestCompositor::tickerRemovedFromSceneIsForgotten()
{
    Compositor c(nullptr);
    Source ticker = source(7, 9);
    ticker.visible = true;
    c.setScene(sceneOf(1, {ticker}));
    c.render(QSize(64, 36), 0);
    ticker.visible = false;
    c.setScene(sceneOf(1, {ticker}));
    c.render(QSize(64, 36), 100);
    QVERIFY(c.tickerStates.contains(7)); // hidden: keeps running its exit
    // Taking the source out of the scene ends it at once. The exit begun at 100 is not played to
    // its end, unlike that of a source which is hidden but still in the scene.
    c.setScene(sceneOf(1, {}));
    c.render(QSize(64, 36), 200);
    QVERIFY(c.tickerStates.isEmpty());
}

void TestCompositor::nameTitleResumes()
{
    Compositor c(nullptr);
    Source title = source(3, 14);
    c.setScene(sceneOf(1, {title}));
    c.render(QSize(64, 36), 0);
    title.visible = false;
    c.setScene(sceneOf(1, {title}));
    c.render(QSize(64, 36), 3000);
    title.visible = true;
    c.setScene(sceneOf(1, {title}));
    c.render(QSize(64, 36), 3200);
    // The title comes back 200 ms into its exit. A ticker would begin its entrance anew; the title
    // is given an age of 692 ms at once, with shownAt at 2508, so it carries on from a partly
    // shown state without a jump.
    QCOMPARE(c.titleStates.value(3).shownAt, 3200 - 692);
    QCOMPARE(c.titleStates.value(3).hiddenAt, -1);
}

// The two kinds differ in what happens to their age once hidden: the name title's stops at the
// moment of hiding, the news strap's goes on. Their exits also differ in length.
void TestCompositor::titleAgesWhileLeaving_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("frozen");
    QTest::addColumn<int>("exitMs");
    QTest::newRow("name title") << 14 << true << 650;
    QTest::newRow("news strap") << 15 << false << 700;
}

void TestCompositor::titleAgesWhileLeaving()
{
    QFETCH(int, kind);
    QFETCH(bool, frozen);
    QFETCH(int, exitMs);
    CompositorTables tables;
    QList<QPair<qint64, qint64>> drawn; // age, exit
    CompositorHooks &hooks = tables.hooks;
    // The compositor holds the looks behind untyped pointers and passes them back to the paint
    // hooks, so any shared object will do. The hooks below ignore it and record the times.
    const auto look = std::make_shared<int>(1);
    hooks.makeNameTitle = [look](const QString &, const QString &, const QColor &) { return look; };
    hooks.makeNewsStrap = [look](const QString &, const QColor &) { return look; };
    hooks.paintNameTitle = [&](const void *, QPainter &, const QRectF &, qint64 age, qint64 exit) { drawn.append({age, exit}); };
    hooks.paintNewsStrap = [&](const void *, QPainter &, const QRectF &, qint64 age, qint64 exit, const QImage &) {
        drawn.append({age, exit});
    };

    Compositor c(nullptr);
    c.setTables(publish(tables));
    Source title = source(3, kind);
    c.setScene(sceneOf(1, {title}));
    c.render(QSize(64, 36), 0);
    c.render(QSize(64, 36), 1000);
    // An exit of -1 means the title is not leaving. The extra parentheses keep the macro from
    // taking the comma in the template arguments as its own.
    QCOMPARE(drawn.last(), (QPair<qint64, qint64>(1000, -1)));
    title.visible = false;
    c.setScene(sceneOf(1, {title}));
    c.render(QSize(64, 36), 3000);
    QCOMPARE(drawn.last(), (QPair<qint64, qint64>(3000, 0)));
    c.render(QSize(64, 36), 3400);
    // 400 ms after hiding at 3000: the name title still reports the age of 3000, the news strap
    // 3400.
    QCOMPARE(drawn.last(), (QPair<qint64, qint64>(frozen ? 3000 : 3400, 400)));
    c.render(QSize(64, 36), 3000 + exitMs - 1);
    // The last millisecond of the exit is still painted. At exactly exitMs no paint call comes and
    // the state is removed, so the end of the exit is not part of it.
    QCOMPARE(drawn.last().second, qint64(exitMs - 1));
    const qsizetype count = drawn.size();
    c.render(QSize(64, 36), 3000 + exitMs);
    QCOMPARE(drawn.size(), count); // gone for good
    QVERIFY(!c.titleStates.contains(3));
}

// A title hidden in the scene still counts as a layer while it leaves. layerCount takes no time,
// so it relies on render dropping the state: hidden at 3000 with an exit of 650 ms, it counts at
// 3649 and no longer at 3650.
void TestCompositor::layerCountFollowsExit()
{
    Compositor c(nullptr);
    QCOMPARE(c.layerCount(), 0);
    Source title = source(3, 14);
    c.setScene(sceneOf(1, {title}));
    QCOMPARE(c.layerCount(), 1);
    c.render(QSize(64, 36), 0);
    title.visible = false;
    c.setScene(sceneOf(1, {title}));
    c.render(QSize(64, 36), 3000);
    QCOMPARE(c.layerCount(), 1);
    c.render(QSize(64, 36), 3649);
    QCOMPARE(c.layerCount(), 1);
    c.render(QSize(64, 36), 3650);
    QCOMPARE(c.layerCount(), 0);
}

void TestCompositor::gfxPositionAndRestart_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    // The text holds x and y with a semicolon between them. A missing y falls back to 0.93, while
    // an x that is missing or no number becomes 0.
    QTest::newRow("both") << "0.5;0.1" << 0.5 << 0.1;
    QTest::newRow("x only") << "0.3" << 0.3 << 0.93;
    QTest::newRow("empty") << "" << 0.0 << 0.93;
    QTest::newRow("top no number") << "top;0.5" << 0.0 << 0.5;
}

void TestCompositor::gfxPositionAndRestart()
{
    QFETCH(QString, text);
    QFETCH(double, x);
    QFETCH(double, y);
    CompositorTables tables;
    QPointF seen(-1, -1);
    CompositorHooks &hooks = tables.hooks;
    hooks.renderGfx = [&](const GfxItem &, QPainter &, const QRectF &, qint64, qint64, const QPointF &pos) { seen = pos; };
    // Puts style 1700 in section 7 and other styles in section 2. The section decides what
    // restarts a graphic: for section 7 a change of the second text, t2, does.
    hooks.gfxSectionOf = [](int type) { return type == 1700 ? 7 : 2; };

    Compositor c(nullptr);
    c.setTables(publish(tables));
    Source gfx = source(4, 17);
    gfx.text = text;
    gfx.path = QStringLiteral("{\"style\":1700,\"t2\":\"1:00\"}");
    c.setScene(sceneOf(1, {gfx}));
    c.render(QSize(64, 36), 0);
    QCOMPARE(seen, QPointF(x, y));
    gfx.path = QStringLiteral("{\"style\":1700,\"t2\":\"0:59\"}"); // timers restart on their second text
    c.setScene(sceneOf(1, {gfx}));
    c.render(QSize(64, 36), 1000);
    QCOMPARE(c.titleStates.value(4).shownAt, 1000);
    // Adding t1 makes the path a different text, so comparing whole paths would restart the timer.
    // Style and t2 are the same, and shownAt stays at 1000.
    gfx.path = QStringLiteral("{\"style\":1700,\"t2\":\"0:59\",\"t1\":\"x\"}"); // same type and text: no restart
    c.setScene(sceneOf(1, {gfx}));
    c.render(QSize(64, 36), 2000);
    QCOMPARE(c.titleStates.value(4).shownAt, 1000);
    gfx.visible = false;
    c.setScene(sceneOf(1, {gfx}));
    c.render(QSize(64, 36), 3000);
    // Hidden at 3000, the graphic has an exit of 500 ms: its state is there at 3499 and gone at
    // 3500.
    c.render(QSize(64, 36), 3499);
    QVERIFY(c.titleStates.contains(4));
    c.render(QSize(64, 36), 3500);
    QVERIFY(!c.titleStates.contains(4));
}

void TestCompositor::qrEntersAndLeaves()
{
    Compositor c(nullptr);
    Source qr = source(5, 24);
    qr.text = QStringLiteral("https://example.org");
    c.setScene(sceneOf(1, {qr}));
    const QImage atStart = c.render(QSize(64, 64), 0);
    QCOMPARE(atStart.pixel(32, 32), qRgb(0, 0, 0)); // fade 0: nothing yet
    // At 350 ms the code is fully shown. Its white margin reaches the corner of the layer, so
    // pixel (2, 2) tells shown from gone without depending on the pattern of the code.
    const QImage full = c.render(QSize(64, 64), 350);
    QCOMPARE(full.pixel(2, 2), qRgb(255, 255, 255)); // quiet zone
    qr.visible = false;
    c.setScene(sceneOf(1, {qr}));
    c.render(QSize(64, 64), 1000);
    // The exit takes 300 ms from the render at 1000, so 1299 is the last millisecond that still
    // has state.
    c.render(QSize(64, 64), 1299);
    QVERIFY(c.qrShowHide.contains(5));
    const QImage gone = c.render(QSize(64, 64), 1300);
    QVERIFY(!c.qrShowHide.contains(5));
    QCOMPARE(gone.pixel(2, 2), qRgb(0, 0, 0));
}

void TestCompositor::qrCacheBound()
{
    Compositor c(nullptr);
    // The cache is shared by all compositors, so tests that ran before may have left codes in it.
    // Counting starts from whatever is there.
    int previous = Compositor::qrCacheCount();
    int highest = previous;
    bool emptied = false;
    for (int i = 0; i < 40; ++i) {
        Source qr = source(100 + i, 24);
        qr.text = QStringLiteral("bound text %1").arg(i);
        c.setScene(sceneOf(1, {qr}));
        c.render(QSize(32, 32), 1000 * i);
        // The first render of a text has a fade of 0 and draws nothing, so a second one is needed
        // for the code to be made and stored.
        c.render(QSize(32, 32), 1000 * i + 400); // drawn (and encoded) once it has begun to show
        const int now = Compositor::qrCacheCount();
        highest = std::max(highest, now);
        // The cache grows to 33 codes; the next new text empties it and is stored as the only one,
        // so the count falls from 33 to 1. Forty new texts reach that point from any starting
        // count up to 33.
        if (now < previous) {
            QCOMPARE(previous, 33);
            QCOMPARE(now, 1);
            emptied = true;
        }
        previous = now;
    }
    QVERIFY(emptied);
    QCOMPARE(highest, 33);
}

void TestCompositor::qrDrawsCode()
{
    Compositor c(nullptr);
    Source qr = source(6, 24, QRectF(0, 0, 1, 1));
    qr.text = QStringLiteral("  hello  ");
    qr.path = QStringLiteral("Scan me");
    c.setScene(sceneOf(1, {qr}));
    c.render(QSize(200, 120), 0);
    const QImage picture = c.render(QSize(200, 120), 500);
    // card of 100 x 120 centred: white on both sides of the code, black beside it
    QCOMPARE(picture.pixel(52, 3), qRgb(255, 255, 255));
    QCOMPARE(picture.pixel(45, 60), qRgb(0, 0, 0));
    QCOMPARE(picture.pixel(155, 60), qRgb(0, 0, 0));
}

void TestCompositor::parsePlaces_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<qint64>>("ids");
    QTest::addColumn<QList<QRectF>>("rects");
    // The width of a cell with two columns and a gap of 0.006: 0.994 / 2 = 0.497. Canvas and layer
    // have the same shape, so the height is the same fraction, and the cell is centred from 0.5 -
    // 0.2485 = 0.2515. The second one starts at 0.497 + 0.006 = 0.503.
    const double cw = (1 - 0.006) / 2;
    const double a = 16.0 / 9;
    QTest::newRow("one") << "5" << QList<qint64>{5} << QList<QRectF>{QRectF(0, 0, 1, 1)};
    QTest::newRow("two side by side") << "5,6" << QList<qint64>{5, 6}
                                      << QList<QRectF>{QRectF(0, 0.5 - cw / 2, cw, cw),
                                                       QRectF(cw + 0.006, 0.5 - cw / 2, cw, cw)};
    QTest::newRow("own rectangle and grid")
        << "5@0.7:0.7:0.25:0.25,6" << QList<qint64>{5, 6}
        << QList<QRectF>{QRectF(0.7, 0.7, 0.25, 0.25), QRectF(cw + 0.006, 0.5 - cw / 2, cw, cw)};
    // Entries without a valid positive id are dropped before the grid is laid out, so the single
    // one left fills the whole layer. The two rows after it keep the id but drop a rectangle that
    // is empty or incomplete, and the scene gets its grid cell.
    QTest::newRow("bad ids") << "0,-3,abc,4" << QList<qint64>{4} << QList<QRectF>{QRectF(0, 0, 1, 1)};
    QTest::newRow("zero width") << "5@0.1:0.1:0:0.5" << QList<qint64>{5} << QList<QRectF>{QRectF(0, 0, 1, 1)};
    QTest::newRow("three numbers") << "5@0.1:0.1:0.5" << QList<qint64>{5} << QList<QRectF>{QRectF(0, 0, 1, 1)};
    Q_UNUSED(a);
}

void TestCompositor::parsePlaces()
{
    QFETCH(QString, text);
    QFETCH(QList<qint64>, ids);
    QFETCH(QList<QRectF>, rects);
    // The leading colons are needed: inside the class the plain name means the test slot, which
    // hides the free function.
    const QList<ScenePlace> places = ::parsePlaces(text, 16.0 / 9, 16.0 / 9);
    QCOMPARE(places.size(), ids.size());
    for (int i = 0; i < places.size(); ++i) {
        QCOMPARE(places[i].sceneId, ids[i]);
        const QRectF r = places[i].rect;
        // Compared with a tolerance, as the fractions are computed in another order here than in
        // the function and may differ in the last digits.
        QVERIFY2(std::abs(r.x() - rects[i].x()) < 1e-9 && std::abs(r.y() - rects[i].y()) < 1e-9
                     && std::abs(r.width() - rects[i].width()) < 1e-9 && std::abs(r.height() - rects[i].height()) < 1e-9,
                 qPrintable(QStringLiteral("place %1: %2 %3 %4 %5").arg(i).arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height())));
    }
    // five bare ids: three columns, two rows
    const QList<ScenePlace> five = ::parsePlaces(QStringLiteral("5,6,7,8,9"), 16.0 / 9, 16.0 / 9);
    QCOMPARE(five.size(), 5);
    // The fourth place opens the second row. It starts at the left edge although that row has two
    // places for three columns, so an unfilled row is not centred.
    QVERIFY(five[3].rect.y() > 0.5 && five[3].rect.x() < 0.1);
    // At most nine places are kept; the tenth id is dropped.
    QCOMPARE(::parsePlaces(QStringLiteral("1,2,3,4,5,6,7,8,9,10"), 1.0, 1.0).size(), 9);
    // Only a place with its own rectangle is written with one, with four decimals. A place from
    // the grid is written as a bare id, so it is laid out anew when the text is read again.
    QCOMPARE(placesToString(::parsePlaces(QStringLiteral("5@0.7:0.7:0.25:0.25,6"), 1, 1)),
             QStringLiteral("5@0.7000:0.7000:0.2500:0.2500,6"));
}

void TestCompositor::nestedScenesStopAtDepth()
{
    Source back = source(10, 1);
    back.color = Qt::green;
    Source inA = source(11, 23);
    inA.text = QStringLiteral("2");
    Source self = source(12, 23, QRectF(0, 0, 0.5, 0.5));
    self.text = QStringLiteral("1");
    Source inB = source(21, 23);
    inB.text = QStringLiteral("1");
    // Scene 1 shows scene 2 and itself, and scene 2 shows scene 1, so following the references
    // without a limit would never end.
    const Scene a = sceneOf(1, {back, inA, self});
    const Scene b = sceneOf(2, {inB});
    CompositorTables tables;
    tables.setScenes({a, b, sceneOf(3, {})});

    Compositor c(nullptr);
    c.setTables(publish(tables));
    c.setScene(a);
    const QImage picture = c.render(QSize(64, 36), 0);
    QCOMPARE(c.childCompositors.size(), 1); // the scene itself is not nested in itself
    // A child is stored under the negated id of the scene it draws. The chain here is scene 1 at
    // depth 0, scene 2 under -2 at depth 1, and scene 1 again under -1 at depth 2, where nesting
    // stops.
    const auto childB = c.childCompositors.value(-2);
    QVERIFY(childB);
    QCOMPARE(childB->nestingDepth, 1);
    const auto childA = childB->childCompositors.value(-1);
    QVERIFY(childA);
    QCOMPARE(childA->nestingDepth, 2);
    QVERIFY(childA->childCompositors.isEmpty()); // depth 2 draws no nested scenes
    QCOMPARE(picture.pixel(32, 18), qRgb(0, 255, 0)); // A inside B inside A shows A's background
}

void TestCompositor::nestedSceneSkipsTheDrawnSceneOnly()
{
    // The operator switches the compositor to scene 2 while scene 1, which
    // shows scene 2 inside it, is being drawn: the frame under way still
    // draws scene 2 in its place.
    CompositorTables tables;
    Source back = source(20, 1);
    back.color = Qt::green;
    registerBuiltinSourceKinds();
    // Declared before the compositor, so it puts the weather kind back after the compositor is
    // gone. The replacement's draw function refers to that compositor and must not stay
    // registered.
    KindGuard weatherBack(weatherKind());
    const Scene b = sceneOf(2, {back});
    Source weather = source(10, 18, QRectF(0, 0, 0.1, 0.1));
    Source inner = source(11, 23);
    inner.text = QStringLiteral("2");
    // The weather layer comes first, so its draw function switches the scene before the nested
    // layer is reached.
    const Scene a = sceneOf(1, {weather, inner});
    tables.setScenes({a, b});
    Compositor c(nullptr);
    c.setTables(publish(tables));
    SourceKindInfo weatherDrawn = weatherKind();
    weatherDrawn.draw = [&](Compositor &, QPainter &, const Source &, const QRect &, const QSize &, qint64) {
        c.setScene(b);
    };
    SourceKinds::add(weatherDrawn);
    c.setScene(a);
    const QImage picture = c.render(QSize(64, 36), 0);
    // A scene is left out when it would be drawn inside itself. That has to be judged by the scene
    // being drawn, 1; judged by the scene just set, 2, the nested layer would be skipped and the
    // green missing.
    QCOMPARE(picture.pixel(40, 20), qRgb(0, 255, 0));
}

// The path takes precedence and the text is used when the path is empty or blank. Equal colours on
// both sides mean a single place filling the layer.
void TestCompositor::nestedPlacesFromThePath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QRgb>("left");
    QTest::addColumn<QRgb>("right");
    const QRgb red = qRgb(255, 0, 0), blue = qRgb(0, 0, 255), black = qRgb(0, 0, 0);
    QTest::newRow("the path, as the studio writes it") << "2,3" << "" << red << blue;
    QTest::newRow("the path wins over the text") << "3" << "2" << blue << blue;
    QTest::newRow("an older layer with only the text") << "" << "2,3" << red << blue;
    QTest::newRow("a blank path counts as none") << "  " << "3,2" << blue << red;
    QTest::newRow("neither") << "" << "" << black << black;
}

void TestCompositor::nestedPlacesFromThePath()
{
    QFETCH(QString, path);
    QFETCH(QString, text);
    Source red = source(20, 1);
    red.color = Qt::red;
    Source blue = source(30, 1);
    blue.color = Qt::blue;
    Source nested = source(10, 23);
    nested.path = path;
    nested.text = text;
    const Scene outer = sceneOf(1, {nested});
    CompositorTables tables;
    tables.setScenes({outer, sceneOf(2, {red}), sceneOf(3, {blue})});
    Compositor c(nullptr);
    c.setTables(publish(tables));
    c.setScene(outer);
    // Two places side by side, each a 16:9 picture in its half; one place fills the layer.
    const QImage picture = c.render(QSize(320, 180), 0);
    // Columns 80 and 240 are near the middle of the left and right halves, and row 90 is the
    // middle of the picture, so the samples lie inside the places even though two side by side
    // leave space above and below.
    QTEST(picture.pixel(80, 90), "left");
    QTEST(picture.pixel(240, 90), "right");
}

void TestCompositor::zoomKeepsGraphicsStill()
{
    CompositorTables tables;
    CompositorHooks &hooks = tables.hooks;
    // Twofold around the centre: a layer from 50 to 75 on the 100-pixel canvas is seen from 50 to
    // 100. Pixel 90 is therefore coloured only when the layer zooms, while pixel 60 is covered
    // either way.
    hooks.currentView = [](qint64) { return CameraView{2, 0.5, 0.5}; };
    Source color = source(1, 1, QRectF(0.5, 0.5, 0.25, 0.25));
    color.color = Qt::red;
    Source panel = source(2, 25, QRectF(0.5, 0.5, 0.25, 0.25));
    Compositor c(nullptr);
    c.setTables(publish(tables));
    c.setScene(sceneOf(1, {color}));
    QCOMPARE(c.render(QSize(100, 100), 0).pixel(90, 90), qRgb(255, 0, 0)); // zoomed
    c.setScene(sceneOf(1, {panel}));
    QCOMPARE(c.render(QSize(100, 100), 0).pixel(90, 90), qRgb(0, 0, 0)); // stays put
    // Shows that the panel is drawn at all; without this, a panel that draws nothing would also
    // pass the check before.
    QVERIFY(c.render(QSize(100, 100), 0).pixel(60, 60) != qRgb(0, 0, 0));
    c.setScene(sceneOf(1, {source(3, 21), color}));
    QCOMPARE(c.render(QSize(100, 100), 0).pixel(90, 90), qRgb(0, 0, 0)); // a 3D studio turns the zoom off
    c.useVirtualCamera = false;
    c.setScene(sceneOf(1, {color}));
    QCOMPARE(c.render(QSize(100, 100), 0).pixel(90, 90), qRgb(0, 0, 0));
}

void TestCompositor::onlySetMovesKeepsKeyedPeople()
{
    CompositorTables tables;
    CompositorHooks &hooks = tables.hooks;
    hooks.currentView = [](qint64) { return CameraView{2, 0.5, 0.5}; };
    // With this hook the view moves the set but leaves keyed people standing. The first render,
    // without a key, still zooms.
    hooks.onlySetMoves = [](qint64) { return true; };
    Compositor c(nullptr);
    c.setTables(publish(tables));
    c.setPictureFeed([](const QString &) { return solid(QSize(25, 25), Qt::red); });
    Source cam = source(1, 4, QRectF(0.5, 0.5, 0.25, 0.25));
    cam.path = QStringLiteral("person");
    c.setScene(sceneOf(1, {cam}));
    QCOMPARE(c.render(QSize(100, 100), 0).pixel(90, 90), qRgb(255, 0, 0)); // unkeyed: zooms with the set
    // The key colour is blue and the picture red, so the person stays fully visible, and what
    // changes is the place.
    cam.text = QStringLiteral("key:#0000ff");
    c.setScene(sceneOf(1, {cam}));
    const QImage keyed = c.render(QSize(100, 100), 0);
    QCOMPARE(keyed.pixel(90, 90), qRgb(0, 0, 0)); // keyed person stays where it is
    QCOMPARE(keyed.pixel(60, 60), qRgb(255, 0, 0));
}

void TestCompositor::studio3DConsumesLaterLayers()
{
    CompositorTables tables;
    CompositorHooks &hooks = tables.hooks;
    hooks.studio3D = [](Compositor &, const Source &, const QSize &, qint64, QList<qint64> *consumed) {
        // The studio reports both neighbours as used up. Layer 5 lies below it and is already
        // painted, so it stays; layer 6 comes later and is skipped. The null picture returned adds
        // nothing of its own, which leaves the right half black.
        consumed->append(5);
        consumed->append(6);
        return QImage();
    };
    Source before = source(5, 1, QRectF(0, 0, 0.5, 1));
    before.color = Qt::red;
    Source after = source(6, 1, QRectF(0.5, 0, 0.5, 1));
    after.color = Qt::blue;
    Compositor c(nullptr);
    c.setTables(publish(tables));
    c.setScene(sceneOf(1, {before, source(3, 21), after}));
    const QImage picture = c.render(QSize(40, 20), 0);
    QCOMPARE(picture.pixel(5, 10), qRgb(255, 0, 0));
    QCOMPARE(picture.pixel(35, 10), qRgb(0, 0, 0));
}

void TestCompositor::testPattern()
{
    QImage picture(1920, 100, QImage::Format_RGB32);
    picture.fill(Qt::black);
    {
        // The inner block ends the painter before the picture is read.
        QPainter p(&picture);
        paintTestPattern(p, QRect(0, 0, 1920, 100), 2000);
    }
    // At 2000 ms a white bar 24 pixels wide covers columns 948 to 971, the middle of 1920. The
    // pixels just outside it show the green colour bar behind, which pins both edges.
    QCOMPARE(picture.pixel(948, 5), qRgb(255, 255, 255));
    QCOMPARE(picture.pixel(971, 5), qRgb(255, 255, 255));
    QCOMPARE(picture.pixel(947, 5), qRgb(0, 192, 0));
    QCOMPARE(picture.pixel(972, 5), qRgb(0, 192, 0));
    QCOMPARE(picture.pixel(10, 5), qRgb(192, 192, 192));
    QCOMPARE(picture.pixel(1915, 5), qRgb(0, 0, 192));
    QVERIFY(qRed(picture.pixel(10, 41)) < 40); // the dark title band
    // A picture only 23 rows high gets no title band, so row 11 still shows the colour bars. The
    // moving bar is at the left edge at time 0 and is 4 pixels wide here.
    QImage low(140, 23, QImage::Format_RGB32);
    {
        QPainter p(&low);
        paintTestPattern(p, QRect(0, 0, 140, 23), 0);
    }
    QCOMPARE(low.pixel(2, 11), qRgb(255, 255, 255)); // 4-pixel bar at the left edge
    QCOMPARE(low.pixel(30, 11), qRgb(192, 192, 0));  // no title band
}

void TestCompositor::slideshowTimed()
{
    CompositorTables tables;
    const QList<QColor> colors{Qt::red, Qt::green, Qt::blue, Qt::white};
    CompositorHooks &hooks = tables.hooks;
    // The paths are simply indexes into the list of colours, so the colour of a pixel names the
    // slide.
    hooks.slidesList = [](const QString &) { return QStringList{"0", "1", "2", "3"}; };
    hooks.slidesImage = [&](const QString &path) { return solid(QSize(16, 9), colors.at(path.toInt())); };
    Source show = source(9, 13);
    // Seconds per slide: the slides begin at 0, 2500, 5000 and 7500 ms, and the round starts again
    // at 10000.
    show.text = QStringLiteral("2.5");
    Compositor c(nullptr);
    c.setTables(publish(tables));
    c.setScene(sceneOf(1, {show}));
    QCOMPARE(c.render(QSize(16, 9), 0).pixel(8, 4), qRgb(0, 0, 0));      // fading in from nothing
    QCOMPARE(c.render(QSize(16, 9), 1000).pixel(8, 4), qRgb(255, 0, 0)); // slide 0
    QCOMPARE(c.render(QSize(16, 9), 2500).pixel(8, 4), qRgb(255, 0, 0)); // slide 1 starts over slide 0
    // 300 ms into a fade that is over by 600 ms. Smoothstep at 0.5 is 0.25 * (3 - 1) = 0.5, so red
    // and green are mixed about equally, near 127 each.
    const QRgb mid = c.render(QSize(16, 9), 2800).pixel(8, 4);           // half way: smoothstep 0.5
    QVERIFY(qRed(mid) > 100 && qRed(mid) < 155 && qGreen(mid) > 100 && qGreen(mid) < 155);
    QCOMPARE(c.render(QSize(16, 9), 3100).pixel(8, 4), qRgb(0, 255, 0));
    QCOMPARE(c.render(QSize(16, 9), 10000).pixel(8, 4), qRgb(255, 255, 255)); // slide 0 fading in over slide 3
    QCOMPARE(c.render(QSize(16, 9), 10600).pixel(8, 4), qRgb(255, 0, 0));
}

void TestCompositor::donationsSize()
{
    DonationsSnapshot snap;
    snap.raised = 250;
    snap.goal = 1000;
    CompositorTables tables;
    tables.donations = snap;
    Compositor c(nullptr);
    c.setTables(publish(tables));
    // 0.08 of 100 is 8 pixels, which is still drawn. The panel below is 7 pixels wide and draws
    // nothing, however tall it is.
    c.setScene(sceneOf(1, {source(1, 25, QRectF(0, 0, 0.08, 0.08))}));
    QVERIFY(c.render(QSize(100, 100), 0).pixel(4, 4) != qRgb(0, 0, 0));
    c.setScene(sceneOf(1, {source(1, 25, QRectF(0, 0, 0.07, 1))}));
    QCOMPARE(c.render(QSize(100, 100), 0).pixel(3, 50), qRgb(0, 0, 0));
}

void TestCompositor::subtitlesRiseAboveGraphics()
{
    CompositorTables tables;
    SubtitleLook seen;
    QString text;
    CompositorHooks &hooks = tables.hooks;
    hooks.paintSubtitle = [&](QPainter &, const QRectF &, const QString &t, const SubtitleLook &look) {
        seen = look;
        text = t;
    };
    tables.subtitleLine = QStringLiteral("on air");
    tables.graphicsTop = 0.8;
    Compositor c(nullptr);
    c.setTables(publish(tables));
    c.setScene(sceneOf(1, {source(1, 16)}));
    c.render(QSize(1920, 1080), 0);
    QCOMPARE(text, QStringLiteral("on air"));
    // Graphics begin at 0.8 of the height, and the subtitle is to end a little above, at 0.785 *
    // 1080 = 847.8. From the last row, 1079, that is 231.2 pixels, or about 21.4 percent of the
    // height.
    QVERIFY(std::abs(seen.edgePercent * 1080 / 100 - (1079 - 1080 * 0.785)) < 1e-6);
    // This source has a negative id and a text of its own. It shows that text instead of the line
    // on air and is not lifted above the graphics, so its edge distance stays at 7 percent.
    Source preview = source(-4, 16);
    preview.text = QStringLiteral("own");
    c.setScene(sceneOf(1, {preview}));
    c.render(QSize(1920, 1080), 0);
    QCOMPARE(text, QStringLiteral("own"));
    QCOMPARE(seen.edgePercent, 7.0);
}

void TestCompositor::adoptGraphicsState()
{
    Compositor incoming(nullptr);
    Compositor programme(nullptr);
    Source ticker = source(7, 9);
    incoming.setScene(sceneOf(1, {ticker}));
    incoming.render(QSize(64, 36), 500);
    // State the programme had before. Adopting replaces the table instead of merging it, so this
    // entry must be gone and ticker 7 the only one left.
    programme.tickerStates.insert(99, TickerState{});
    programme.adoptGraphicsState(incoming);
    QVERIFY(incoming.tickerStates.isEmpty());
    QCOMPARE(programme.tickerStates.size(), 1);
    // The start time comes along unchanged, so the ticker runs on in the programme without
    // entering again.
    QCOMPARE(programme.tickerStates.value(7).shownAt, 500);
    incoming.studio3DJobs.insert(3, Studio3DJob());
    programme.adoptStudio3DJobs(incoming);
    QVERIFY(incoming.studio3DJobs.isEmpty());
    QVERIFY(programme.studio3DJobs.contains(3));
    QVERIFY(programme.studio3DJobs.value(3).job.isCanceled());
    // A compositor handed its own state keeps it.
    programme.adoptGraphicsState(programme);
    programme.adoptStudio3DJobs(programme);
    // Taking the state over empties the giver, as checked above, so a compositor adopting from
    // itself has to be recognised or it would lose everything.
    QCOMPARE(programme.tickerStates.value(7).shownAt, 500);
    QVERIFY(programme.studio3DJobs.contains(3));
}

void TestCompositor::squeezeArea()
{
    Compositor c(nullptr);
    Source gfx = source(4, 17);
    gfx.path = QStringLiteral("{\"style\":1900}");
    QRectF area;
    c.setScene(sceneOf(1, {gfx}));
    QVERIFY(c.squeezeArea(QSize(1000, 1000), 0, area)); // visible: squeezes even before its first drawing
    // A visible graphic not drawn yet is taken to be at age 0, where the picture still has its
    // full size.
    QCOMPARE(area, QRectF(0, 0, 1000, 1000));
    c.render(QSize(100, 100), 0);
    QVERIFY(c.squeezeArea(QSize(1000, 1000), 700, area));
    // The area is given in pixels of the size passed in, not of the size last rendered: the render
    // used 100 x 100, the answer is for 1000 x 1000.
    QVERIFY(std::abs(area.x() - 68) < 1e-9 && std::abs(area.width() - 447) < 1e-9);
    gfx.visible = false;
    c.setScene(sceneOf(1, {gfx}));
    c.render(QSize(100, 100), 1000);
    // Hidden at 1000, the graphic gives the picture its room back over 500 ms. At 1499 there is
    // still an area; at 1500 the answer is false.
    QVERIFY(c.squeezeArea(QSize(1000, 1000), 1499, area));
    QVERIFY(!c.squeezeArea(QSize(1000, 1000), 1500, area));
    Compositor none(nullptr);
    none.setScene(sceneOf(1, {gfx}));
    QVERIFY(!none.squeezeArea(QSize(1000, 1000), 0, area)); // hidden without state
    gfx.path = QStringLiteral("{\"style\":12}");
    gfx.visible = true;
    none.setScene(sceneOf(1, {gfx}));
    QVERIFY(!none.squeezeArea(QSize(1000, 1000), 0, area)); // not a squeeze-back template
}

void TestCompositor::drawOverlaysKeepsBase()
{
    Compositor c(nullptr);
    Source logo = source(1, 1, QRectF(0, 0, 0.5, 0.5));
    logo.color = Qt::yellow;
    c.setScene(sceneOf(1, {logo}));
    QImage picture(40, 40, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    QPainter p(&picture);
    // The overlays are drawn into a picture belonging to the caller, through a painter that is
    // already moved. They must follow this shift and leave the transform as they found it.
    p.translate(20, 20);
    c.drawOverlays(p, QSize(20, 20), 0);
    QCOMPARE(p.transform(), QTransform::fromTranslate(20, 20));
    p.end();
    QCOMPARE(picture.pixel(5, 5), qRgb(0, 0, 255)); // nothing cleared, no black fill
    QCOMPARE(picture.pixel(25, 25), qRgb(255, 255, 0));
    // Inside the 20 x 20 overlay area but beyond the logo, which takes half of it, columns and
    // rows 20 to 29. It must still show the base.
    QCOMPARE(picture.pixel(35, 35), qRgb(0, 0, 255));
}

// The rows cover the three ways a text can fit: as it is, broken into lines, and a single word too
// long for the box with no space to break at.
void TestCompositor::longTextStaysInItsBox_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QRectF>("box");
    QTest::newRow("short, at its own size") << QStringLiteral("News") << QRectF(0.1, 0.4, 0.5, 0.2);
    QTest::newRow("Russian, wrapped") << QStringLiteral("Добрый вечер, дорогие друзья и зрители нашего канала")
                                      << QRectF(0.1, 0.4, 0.3, 0.15);
    QTest::newRow("Armenian, one long word")
        << QStringLiteral("Բարիերեկոսիրելիհեռուստադիտողներ") << QRectF(0.3, 0.1, 0.25, 0.1);
}

// A text layer's words stand inside the operator's box, however long they are.
void TestCompositor::longTextStaysInItsBox()
{
    QFETCH(QString, text);
    QFETCH(QRectF, box);
    Source words = source(1, int(SourceKind::Text), box);
    words.text = text;
    words.color = Qt::white;
    words.fontPct = 8;
    Compositor c(nullptr);
    c.setScene(sceneOf(1, {words}));
    const QSize frame(640, 360);
    const QImage picture = c.render(frame, 0).convertToFormat(QImage::Format_ARGB32);
    // The box in pixels; the first row gives 64, 144, 320 x 72 on the 640 x 360 frame. One pixel
    // is then taken off each side, so ink on the box's outermost rows and columns already counts
    // as touching the edge.
    const QRect inside = QRectF(box.x() * frame.width(), box.y() * frame.height(), box.width() * frame.width(),
                                box.height() * frame.height())
                             .toRect();
    // Letters cut by the box would reach its edges: the ink stands clear of them.
    const QRect clear = inside.adjusted(1, 1, -1, -1);
    int in = 0;
    // Despite its name this counts bright pixels anywhere outside the inner area, so text running
    // far beyond the box is found as well.
    int atEdges = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (qGray(picture.pixel(x, y)) > 128)
                (clear.contains(x, y) ? in : atEdges) += 1;
    // Some ink must be there, or a layer that draws no text at all would pass.
    QVERIFY(in > 50);
    QCOMPARE(atEdges, 0);
}

// The include after it brings in the generated meta-object code, needed because a class with
// Q_OBJECT is defined in a source file rather than a header.
QTEST_MAIN(TestCompositor) // text needs the font database of a GUI application
#include "tst_compositor.moc"
