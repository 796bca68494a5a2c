/*
 * Draws small projects through a Renderer and checks the resulting frames, pixel by pixel or as
 * whole images. A typical test builds a Project with the add helpers, hands it over with
 * setProject(), calls renderFrame() or clipPicture(), and repeats setProject() after a change to
 * the project. Hooks registered on a shared EditorContext stand in for transitions, titles,
 * generators and legalizing, and record what the renderer passed to them. Tests share just the
 * media files in one temporary folder, so a file name must keep meaning the same contents. Where
 * speed paths exist, the expected frame is painted separately with QPainter or taken from a second
 * renderer.
 */
#include "editor/render/renderer.h"
#include "editor/model/editorcontext.h"
#include "tests/support/firstdifference.h"
#include "tests/support/mediafixtures.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

using namespace editor;

namespace {

// Sample points across the tests are worked out for this size: (80, 45) is the centre, and
// positions given as offsets from the centre run from -80 to 80 and -45 to 45. Changing it means
// working out those coordinates again.
const QSize kFrame(160, 90);

// A new QImage holds uninitialised memory, so the fill is what makes the result the same on each
// run.
QImage solid(QSize size, QColor color)
{
    QImage p(size, QImage::Format_ARGB32);
    p.fill(color);
    return p;
}

// Left half opaque in the colour, right half fully transparent.
QImage halfTransparent(QSize size, QColor color)
{
    // With kFrame, columns 0 to 79 carry the colour and 80 to 159 stay clear, which is why the
    // tests sample x = 20 and x = 120: both are far from the border.
    QImage p(size, QImage::Format_ARGB32);
    p.fill(Qt::transparent);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width() / 2; ++x)
            p.setPixelColor(x, y, color);
    return p;
}

// Compares red, green and blue only. Alpha is ignored, so a test that cares about coverage has to
// check qAlpha() as well. The default tolerance of 3 absorbs rounding: half blue over red may come
// out as 127 or 128 in a channel.
bool near(QRgb a, QColor b, int tolerance = 3)
{
    return qAbs(qRed(a) - b.red()) <= tolerance && qAbs(qGreen(a) - b.green()) <= tolerance
           && qAbs(qBlue(a) - b.blue()) <= tolerance;
}

// Formats red, green, blue and alpha for a failure message, so a failed near() shows the pixel
// that was found.
QString describe(QRgb p)
{
    return QStringLiteral("(%1, %2, %3, %4)").arg(qRed(p)).arg(qGreen(p)).arg(qBlue(p)).arg(qAlpha(p));
}

} // namespace

// Qt Test runs initTestCase() first and then the slots in the order declared here. A slot whose
// name ends in _data is not a test: it fills the table of rows for the slot of the same name,
// which then runs once per row. Each test builds its own project and renderers, so what carries
// over from one to the next is the folder and the files in it.
class TestRenderer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void emptyProjectIsBlackOrTransparent();
    void plainFullFrameClipHandedOutAsDecoded();
    void topFullFrameClipStopsLowerTracks();
    void fittingAndCentring();
    void scaledClipIsCentred();
    void layerOrderAndOpacity_data();
    void layerOrderAndOpacity();
    void mutedTracksAndDisabledClips_data();
    void mutedTracksAndDisabledClips();
    void frameMapping_data();
    void frameMapping();
    void farInPointOfUnknownLengthShowsTheEnd();
    void framesBlendWhenSlowed();
    void blendedFramesFollowANewFile();
    void unreadableOrRefusedMediaDrawNothing();
    void relativePathsReadFromProjectFolder();
    void transparentPictureNeverHandedOutAsOpaque();
    void trackMatteFromTheLayerAbove();
    void matteOnTopLayerDrawsNormally();
    void transitionProgressAtTheHead();
    void stackedTransitionsAsPainted_data();
    void stackedTransitionsAsPainted();
    void sequenceNeverDrawsItself();
    void bindingReopensReaders();
    void proxiesWhenTheyExist();
    void keptPicturesServeFramesDrawnAgain_data();
    void keptPicturesServeFramesDrawnAgain();
    void framesPreparedAheadMatchFramesDrawnAlone_data();
    void framesPreparedAheadMatchFramesDrawnAlone();
    void generatedClipsStartTransparent();
    void chromaKeyShowsTheTrackBelow();
    void lookFileAndItsAmount_data();
    void lookFileAndItsAmount();
    void layersOverAnOpaquePictureAsPainted_data();
    void layersOverAnOpaquePictureAsPainted();
    void generatedLowestLayerAsPainted_data();
    void generatedLowestLayerAsPainted();
    void masksWithInversionAndOpacity_data();
    void masksWithInversionAndOpacity();
    void placementFollowsParents();
    void nestedSequenceWithInPoint();
    void nestingStopsAtDepthEight_data();
    void nestingStopsAtDepthEight();
    void portalSeesThroughItsMask();
    void motionBlurSmearsAMovingEdge();
    void titlesDrawnOncePerKey();
    void titleWordsWithPlaceholdersRedraw();
    void titlePictureGoesWithItsClip();
    void broadcastSafeLegalizes();
    void cameraOverrideBelongsToItsRenderer();

private:
    QString file(const QString &name) const { return m_dir.filePath(name); }
    // Returns the id of the new media entry, to be passed to addClip().
    int addPicture(Project &p, const QString &name, const QImage &picture);
    int addVideo(Project &p, const QString &path);
    // The reference points into p.clips, and adding another clip may move the list's elements.
    // Finish using it, or keep the id, before the next addClip(), as the tests with parents and
    // portals do.
    Clip &addClip(Project &p, int media, int track, qint64 start, qint64 length);
    // A title clip on V1, frames 0..19.
    Clip &addTitle(Project &p);
    // A full-frame red clip on V1 under a full-frame blue one on V2, frames 0..9; returns the blue one.
    Clip &blueOverRed(Project &p);
    // An empty project at kFrame and 25 fps, so one timeline frame equals one frame of the ramp.
    Project base() const;

    // The folder and its files are deleted when the test object is destroyed.
    QTemporaryDir m_dir;
    QString m_ramp; // 160 x 90, 25 fps, 25 frames
};

void TestRenderer::initTestCase()
{
    // A failure in initTestCase() makes Qt Test skip all the tests, so a folder or video that
    // could not be made shows up here and not as a long list of wrong pixels.
    QVERIFY(m_dir.isValid());
    testsupport::VideoSpec shape;
    // The video has the size of the project frame, so a decoded picture covers it without scaling.
    // Tests that expect the decoded picture itself depend on this.
    shape.width = kFrame.width();
    shape.height = kFrame.height();
    m_ramp = file(QStringLiteral("ramp.mkv"));
    QString error;
    QVERIFY2(testsupport::makeVideo(m_ramp, shape, &error), qPrintable(error));
}

Project TestRenderer::base() const
{
    Project p;
    p.size = kFrame;
    p.fps = 25;
    return p;
}

// Adds a still to the project, writing its file the first time the name is used.
int TestRenderer::addPicture(Project &p, const QString &name, const QImage &picture)
{
    const QString path = file(name);
    // An existing file is kept even when the picture passed in differs, while the size below comes
    // from that picture. Two tests must therefore not use one name for different pictures:
    // "blue43.png" is the 40 x 30 blue one wherever it appears.
    if (!QFile::exists(path))
        testsupport::makePicture(path, picture);
    Media m;
    m.path = path;
    m.hasVideo = true;
    m.still = true;
    m.size = picture.size();
    return p.addMedia(m);
}

// Opens the file to fill in the media entry. The duration matters most: 25 frames at 25 fps give
// one second, and that lets the renderer hold a source frame inside 0 to 24.
int TestRenderer::addVideo(Project &p, const QString &path)
{
    const MediaInfo info = openMediaFile(path);
    Media m;
    m.path = path;
    m.hasVideo = info.hasVideo;
    m.durationUs = info.durationUs;
    m.size = info.size;
    m.fps = info.fps;
    return p.addMedia(m);
}

// Builds the clip by hand with a fresh id and adds it to the open sequence's clips. It covers the
// frames start to start + length - 1.
Clip &TestRenderer::addClip(Project &p, int media, int track, qint64 start, qint64 length)
{
    Clip c;
    c.id = p.takeId();
    c.media = media;
    c.track = track;
    c.start = start;
    c.length = length;
    p.clips.append(c);
    p.sortClips();
    // Sorting may have moved the clip away from the end, so it is looked up again by id instead of
    // returning the last element.
    return *p.clip(c.id);
}

Clip &TestRenderer::addTitle(Project &p)
{
    // A title has no file: its media entry carries just the generator name, and the words are set
    // later on the clip's fx.
    Media text;
    text.generator = QStringLiteral("text");
    return addClip(p, p.addMedia(text), p.trackIds(0)[0], 0, 20);
}

Clip &TestRenderer::blueOverRed(Project &p)
{
    const int red = addPicture(p, QStringLiteral("red.png"), solid(kFrame, Qt::red));
    const int blue = addPicture(p, QStringLiteral("blue.png"), solid(kFrame, Qt::blue));
    // trackIds(0) lists the picture tracks from the bottom up, so the clip on tracks[1] is drawn
    // over the one on tracks[0]. A new project already has both.
    const QList<int32_t> tracks = p.trackIds(0);
    addClip(p, red, tracks[0], 0, 10);
    return addClip(p, blue, tracks[1], 0, 10);
}

void TestRenderer::emptyProjectIsBlackOrTransparent()
{
    // Rendering without any setProject() call must still give a frame of the requested size.
    Renderer r(kFrame);
    QImage black = r.renderFrame(0);
    QCOMPARE(black.size(), kFrame);
    QCOMPARE(black.format(), QImage::Format_RGB32);
    QCOMPARE(black.pixel(80, 45), qRgb(0, 0, 0));
    // Switching to transparent output changes the blank canvas from opaque black to clear pixels,
    // and the format from RGB32 to premultiplied ARGB32.
    r.setTransparent(true);
    r.setProject(base());
    const QImage clear = r.renderFrame(0);
    QCOMPARE(clear.format(), QImage::Format_ARGB32_Premultiplied);
    // Zero for the whole pixel means that colour and alpha are both 0.
    QCOMPARE(clear.pixel(80, 45), 0u);
}

// A single opaque clip that fills the frame needs no composition, so the renderer can pass on the
// reader's own image. The RGB32 format and the shared pixel memory at the end show that nothing
// was painted or copied.
void TestRenderer::plainFullFrameClipHandedOutAsDecoded()
{
    Project p = base();
    const int v = addVideo(p, m_ramp);
    addClip(p, v, p.trackIds(0)[0], 0, 25);
    Renderer r(kFrame);
    r.setProject(p);
    // The order goes forward with gaps and ends with a step back from 7 to 4, so the reader has to
    // move both ways in the file.
    for (int f : {0, 3, 7, 4}) {
        const QImage frame = r.renderFrame(f);
        QCOMPARE(frame.size(), kFrame);
        QCOMPARE(frame.format(), QImage::Format_RGB32);
        QCOMPARE(testsupport::frameNumberOf(frame), f);
    }
    // Handed out without a copy: the same frame twice shares its pixels.
    QCOMPARE(r.renderFrame(4).constBits(), r.renderFrame(4).constBits());
}

void TestRenderer::topFullFrameClipStopsLowerTracks()
{
    Project p = base();
    const int v = addVideo(p, m_ramp);
    const int red = addPicture(p, QStringLiteral("red.png"), solid(kFrame, Qt::red));
    const QList<int32_t> tracks = p.trackIds(0);
    // The id is taken at once, because the next addClip() may move the clip.
    const int lower = addClip(p, v, tracks[0], 0, 25).id;
    addClip(p, red, tracks[1], 0, 25);
    Renderer r(kFrame);
    r.setProject(p);
    const QImage frame = r.renderFrame(2);
    QVERIFY(near(frame.pixel(80, 45), Qt::red));
    // The right pixels alone would not show that work was saved. Having no entry for the lower
    // clip shows that its file was not opened at all, since an opaque picture covers it.
    QVERIFY(!r.hasVideoEntry(lower));
}

void TestRenderer::fittingAndCentring()
{
    Project p = base();
    const int red = addPicture(p, QStringLiteral("red.png"), solid(kFrame, Qt::red));
    const int blue = addPicture(p, QStringLiteral("blue43.png"), solid(QSize(40, 30), Qt::blue));
    const QList<int32_t> tracks = p.trackIds(0);
    addClip(p, red, tracks[0], 0, 10);
    addClip(p, blue, tracks[1], 0, 10);
    Renderer r(kFrame);
    r.setProject(p);
    // 40 x 30 fits the 160 x 90 frame as 120 x 90, centred from x = 20.
    const QImage frame = r.renderFrame(0);
    // The samples sit two pixels either side of the edges at x = 20 and x = 140: 18 and 142 must
    // show the red clip, 22 and 138 the blue one. The sample at y = 2 shows that the picture
    // reaches up to the top.
    QVERIFY(near(frame.pixel(5, 45), Qt::red));
    QVERIFY(near(frame.pixel(18, 45), Qt::red));
    QVERIFY(near(frame.pixel(22, 45), Qt::blue));
    QVERIFY(near(frame.pixel(80, 2), Qt::blue));
    QVERIFY(near(frame.pixel(138, 45), Qt::blue));
    QVERIFY(near(frame.pixel(142, 45), Qt::red));
    // At half the output size everything halves.
    r.size = QSize(80, 46);
    const QImage half = r.renderFrame(0);
    QCOMPARE(half.size(), QSize(80, 46));
    // The side bands now run from x = 0 to 10 and from 70 to 80. The height is 46 and not 45, so
    // the width sets the scale: min(80/160, 46/90) = 0.5.
    QVERIFY(near(half.pixel(5, 23), Qt::red));
    QVERIFY(near(half.pixel(40, 23), Qt::blue));
}

void TestRenderer::scaledClipIsCentred()
{
    Project p = base();
    const int blue = addPicture(p, QStringLiteral("blue43.png"), solid(QSize(40, 30), Qt::blue));
    Clip &c = addClip(p, blue, p.trackIds(0)[0], 0, 10);
    // Scale is in percent of the fitted size, not of the file's 40 x 30 pixels.
    c.fx->params[Scale].value = 50;
    c.fx->params[PosX].value = 20; // project pixels to the right
    Renderer r(kFrame);
    r.setProject(p);
    // The natural 120 x 90 box at half size is 60 x 45, centred, moved 20 right: x 70..130, y 22.5..67.5.
    const QImage frame = r.renderFrame(0);
    // The centre moves from x = 80 to 100. The black samples at x = 66 and 134 lie four pixels
    // outside the box and the one at y = 19 is 3.5 above it, so smoothing at the edge does not
    // reach them.
    QVERIFY2(near(frame.pixel(100, 45), Qt::blue), qPrintable(describe(frame.pixel(100, 45))));
    QVERIFY(near(frame.pixel(66, 45), Qt::black));
    QVERIFY(near(frame.pixel(134, 45), Qt::black));
    QVERIFY(near(frame.pixel(100, 19), Qt::black));
    QVERIFY(near(frame.pixel(100, 25), Qt::blue));
}

// Each row changes the blue clip on V2 over the full red one on V1 and gives the colour expected
// in the middle of the frame.
void TestRenderer::layerOrderAndOpacity_data()
{
    QTest::addColumn<double>("opacity");
    QTest::addColumn<int>("blend");
    QTest::addColumn<double>("cropLeft");
    QTest::addColumn<double>("cropRight");
    QTest::addColumn<QColor>("expected");
    QTest::newRow("top covers") << 100.0 << 0 << 0.0 << 0.0 << QColor(0, 0, 255);
    // Half of each layer: red 255 x 0.5 and blue 255 x 0.5, rounded to 128 and 127.
    QTest::newRow("half opacity") << 50.0 << 0 << 0.0 << 0.0 << QColor(128, 0, 127);
    // Opacity above 100 is held at 100 and must not overflow the blend.
    QTest::newRow("opacity 150 is opaque") << 150.0 << 0 << 0.0 << 0.0 << QColor(0, 0, 255);
    QTest::newRow("opacity 0 draws nothing") << 0.0 << 0 << 0.0 << 0.0 << QColor(255, 0, 0);
    // Adding red (255, 0, 0) and blue (0, 0, 255) gives magenta. Multiplying them in the next row
    // gives black, as each channel is 0 in at least one of the two.
    QTest::newRow("add") << 100.0 << 1 << 0.0 << 0.0 << QColor(255, 0, 255);
    QTest::newRow("multiply") << 100.0 << 2 << 0.0 << 0.0 << QColor(0, 0, 0);
    // Crops are percentages of the width. 60 from the left and 50 from the right add up to 110, so
    // nothing is left and the red below shows. With 40 and 40 a strip from x = 64 to 96 remains,
    // and the sample at x = 80 falls inside it.
    QTest::newRow("crop that leaves nothing") << 100.0 << 0 << 60.0 << 50.0 << QColor(255, 0, 0);
    QTest::newRow("crop keeps the middle") << 100.0 << 0 << 40.0 << 40.0 << QColor(0, 0, 255);
}

void TestRenderer::layerOrderAndOpacity()
{
    QFETCH(double, opacity);
    QFETCH(int, blend);
    QFETCH(double, cropLeft);
    QFETCH(double, cropRight);
    QFETCH(QColor, expected);
    Project p = base();
    Clip &top = blueOverRed(p);
    top.fx->params[Opacity].value = opacity;
    top.fx->params[CropLeft].value = cropLeft;
    top.fx->params[CropRight].value = cropRight;
    top.fx->blend = blend;
    Renderer r(kFrame);
    r.setProject(p);
    const QImage frame = r.renderFrame(5);
    QVERIFY2(near(frame.pixel(80, 45), expected), qPrintable(describe(frame.pixel(80, 45))));
    // near() ignores alpha, so this checks separately that the frame stays opaque whatever the top
    // layer's opacity or blend mode.
    QCOMPARE(qAlpha(frame.pixel(80, 45)), 255);
}

void TestRenderer::mutedTracksAndDisabledClips_data()
{
    QTest::addColumn<bool>("mutedTop");
    QTest::addColumn<bool>("disabledTop");
    QTest::addColumn<bool>("mutedBottom");
    QTest::addColumn<QColor>("expected");
    QTest::newRow("both shown") << false << false << false << QColor(0, 0, 255);
    QTest::newRow("top track muted") << true << false << false << QColor(255, 0, 0);
    QTest::newRow("top clip disabled") << false << true << false << QColor(255, 0, 0);
    // Nothing is left to draw in this row, so the black canvas must show and not a picture from
    // another frame.
    QTest::newRow("both gone") << true << false << true << QColor(0, 0, 0);
}

void TestRenderer::mutedTracksAndDisabledClips()
{
    QFETCH(bool, mutedTop);
    QFETCH(bool, disabledTop);
    QFETCH(bool, mutedBottom);
    QFETCH(QColor, expected);
    Project p = base();
    // The returned reference is used up within this statement, before the tracks are changed.
    blueOverRed(p).enabled = !disabledTop;
    const QList<int32_t> tracks = p.trackIds(0);
    p.track(tracks[1])->muted = mutedTop;
    p.track(tracks[0])->muted = mutedBottom;
    Renderer r(kFrame);
    // The clips cover frames 0 to 9. Frame 10, checked below, is the first one past them, and this
    // catches an end that is counted as inside.
    r.setProject(p);
    QVERIFY(near(r.renderFrame(3).pixel(80, 45), expected));
    // Outside every clip only the background shows.
    QVERIFY(near(r.renderFrame(10).pixel(80, 45), Qt::black));
}

// Forward, the source frame is in + frame x speed, rounded down. In reverse it is in + length - 1
// - frame at normal speed. Either way the result stays within the frames the file has.
void TestRenderer::frameMapping_data()
{
    QTest::addColumn<qint64>("in");
    QTest::addColumn<double>("speed");
    QTest::addColumn<bool>("reverse");
    QTest::addColumn<qint64>("length");
    QTest::addColumn<qint64>("frame");
    QTest::addColumn<int>("source");
    // 5 + 3 = 8, and in the next row 4 x 2 = 8.
    QTest::newRow("in point") << qint64(5) << 1.0 << false << qint64(20) << qint64(3) << 8;
    QTest::newRow("double speed") << qint64(0) << 2.0 << false << qint64(10) << qint64(4) << 8;
    // 3 x 0.5 = 1.5, rounded down to source frame 1, so each source frame is shown twice.
    QTest::newRow("half speed repeats") << qint64(0) << 0.5 << false << qint64(40) << qint64(3) << 1;
    // 0 + 20 - 1 - 0 = 19: a reversed clip begins with its last frame. In the next row 2 + 20 - 1
    // - 5 = 16.
    QTest::newRow("reverse first frame") << qint64(0) << 1.0 << true << qint64(20) << qint64(0) << 19;
    QTest::newRow("reverse later") << qint64(2) << 1.0 << true << qint64(20) << qint64(5) << 16;
    // The ramp holds 25 frames: 0 to 24.
    QTest::newRow("clamped to the last frame") << qint64(0) << 1.0 << false << qint64(40) << qint64(30) << 24;
    // Even the clip's first frame would be source frame 30, so a picture from the file is shown
    // here only because of the clamp.
    QTest::newRow("in beyond the end") << qint64(30) << 1.0 << false << qint64(5) << qint64(1) << 24;
}

void TestRenderer::frameMapping()
{
    QFETCH(qint64, in);
    QFETCH(double, speed);
    QFETCH(bool, reverse);
    QFETCH(qint64, length);
    QFETCH(qint64, frame);
    QFETCH(int, source);
    Project p = base();
    const int v = addVideo(p, m_ramp);
    Clip &c = addClip(p, v, p.trackIds(0)[0], 0, length);
    c.in = in;
    c.speed = speed;
    c.reverse = reverse;
    Renderer r(kFrame);
    r.setProject(p);
    // The ramp encodes its frame number in the picture, so the test reads back which source frame
    // was drawn instead of comparing colours.
    QCOMPARE(testsupport::frameNumberOf(r.renderFrame(frame)), source);
}

void TestRenderer::farInPointOfUnknownLengthShowsTheEnd()
{
    // Without a known duration the source frame is not clamped; a time far
    // past any file still means its end, not a time that wrapped round.
    Project p = base();
    // This entry is made by hand and not with addVideo(), because that would fill in the duration
    // and the clamp would hide the case.
    Media m;
    m.path = m_ramp;
    m.hasVideo = true;
    m.size = kFrame;
    const int v = p.addMedia(m);
    // The in point used below is 25 x 2^58 frames, or 2^58 seconds. In microseconds that is 2^58 x
    // 10^6 = 2^64 x 15625, a multiple of 2^64, so 64-bit arithmetic that wraps would give time 0
    // and show the first frame instead of the last.
    Clip &c = addClip(p, v, p.trackIds(0)[0], 0, 10);
    // At 25 fps this many seconds times a million wraps round to exactly 0.
    c.in = qint64(25) << 58;
    Renderer r(kFrame);
    r.setProject(p);
    QCOMPARE(testsupport::frameNumberOf(r.renderFrame(2)), 24);
}

// Frame 1 at half speed falls between two source frames, so the renderer makes a blended picture
// that it may keep. Clip id, frame and timing stay the same when the media changes; the file is
// the one thing that tells the old picture from the new.
void TestRenderer::blendedFramesFollowANewFile()
{
    Project p = base();
    const int v = addVideo(p, m_ramp);
    testsupport::VideoSpec redSpec;
    redSpec.width = kFrame.width();
    redSpec.height = kFrame.height();
    // The painter ignores the frame number, so any blend of this file's frames is red too.
    redSpec.painter = [](int) { return solid(kFrame, Qt::red); };
    const QString redPath = file(QStringLiteral("red.mkv"));
    QVERIFY(testsupport::makeVideo(redPath, redSpec));
    const int red = addVideo(p, redPath);
    Clip &c = addClip(p, v, p.trackIds(0)[0], 0, 40);
    c.speed = 0.5;
    c.interp = 1;
    const int id = c.id;
    Renderer r(kFrame);
    r.setProject(p);
    // The wide tolerance of 40 allows for colour changes from video coding. It is used here as
    // well, to make sure that the ramp could not pass for red in the check that follows.
    QVERIFY(!near(r.renderFrame(1).pixel(80, 45), Qt::red, 40));
    // The same clip now shows another file: the frames blended before are not reused.
    p.clip(id)->media = red;
    r.setProject(p);
    const QRgb now = r.renderFrame(1).pixel(80, 45);
    QVERIFY2(near(now, Qt::red, 40), qPrintable(describe(now)));
}

void TestRenderer::framesBlendWhenSlowed()
{
    Project p = base();
    const int v = addVideo(p, m_ramp);
    Clip &c = addClip(p, v, p.trackIds(0)[0], 0, 40);
    // At half speed timeline frame n lies at source position n / 2: odd frames fall between two
    // pictures and even ones exactly on a picture. Interp 1 asks for a blend in the first case.
    c.speed = 0.5;
    c.interp = 1;
    Renderer r(kFrame);
    r.setProject(p);
    // The two neighbours are decoded outside the renderer, at 0 and at 40000 microseconds, which
    // is one frame at 25 fps.
    const QImage a = decodeVideoFrame(m_ramp, 0, kFrame);
    const QImage b = decodeVideoFrame(m_ramp, 40000, kFrame);
    // Frame 1 lies half-way between source frames 0 and 1.
    const QImage mixed = r.clipPicture(*r.currentProject().clip(c.id), 1);
    QCOMPARE(mixed.size(), kFrame);
    const int expected = (qGreen(a.pixel(5, 80)) + qGreen(b.pixel(5, 80))) / 2;
    // The mean is an integer division, and a blend that rounds the other way differs by one.
    QVERIFY2(qAbs(qGreen(mixed.pixel(5, 80)) - expected) <= 1,
             qPrintable(QStringLiteral("%1 vs %2").arg(qGreen(mixed.pixel(5, 80))).arg(expected)));
    // Whole source frames are not blended.
    QCOMPARE(testsupport::frameNumberOf(r.renderFrame(2)), 1);
    // With interp 0 the half frame repeats source frame 0.
    Project q = p;
    q.clip(c.id)->interp = 0;
    r.setProject(q);
    QCOMPARE(testsupport::frameNumberOf(r.renderFrame(1)), 0);
}

// Clips that cannot be drawn lie over a red one in each frame from 0 to 9: the garbage file on V2
// throughout, and on the added track the remote address for five frames and the protocol path for
// the other five. Red must show through in all of them.
void TestRenderer::unreadableOrRefusedMediaDrawNothing()
{
    Project p = base();
    const QString garbage = file(QStringLiteral("garbage.mkv"));
    QFile g(garbage);
    QVERIFY(g.open(QIODevice::WriteOnly));
    g.write(QByteArray(5000, 'x'));
    // Closing flushes the bytes, so the renderer finds the whole file on disk.
    g.close();
    const int red = addPicture(p, QStringLiteral("red.png"), solid(kFrame, Qt::red));
    Media bad;
    bad.path = garbage;
    bad.hasVideo = true;
    // The entry claims one second of video, so nothing in the project gives the file away; the
    // failure comes when it is opened.
    bad.durationUs = 1000000;
    bad.size = kFrame;
    const int badId = p.addMedia(bad);
    Media remote;
    remote.path = QStringLiteral("http://127.0.0.1:9/clip.mp4");
    remote.hasVideo = true;
    const int remoteId = p.addMedia(remote);
    Media protocol;
    protocol.path = QStringLiteral("concat:") + m_ramp + QLatin1Char('|') + m_ramp;
    const int protocolId = p.addMedia(protocol);
    // The third track has to exist before its id can be used. It lies above V1 and V2.
    const int track = p.addTrack(0);
    const QList<int32_t> tracks = p.trackIds(0);
    addClip(p, red, tracks[0], 0, 10);
    const int badClip = addClip(p, badId, tracks[1], 0, 10).id;
    addClip(p, remoteId, track, 0, 5);
    addClip(p, protocolId, track, 5, 5);
    Renderer r(kFrame);
    r.setProject(p);
    for (int f = 0; f < 10; ++f)
        QVERIFY(near(r.renderFrame(f).pixel(80, 45), Qt::red));
    // The entry exists but its reader is null: the failed attempt leaves a record for this clip.
    QVERIFY(r.hasVideoEntry(badClip));
    QVERIFY(!r.videoReader(*r.currentProject().clip(badClip)));
    // A clip whose media entry went away shows nothing.
    Clip orphan;
    // This clip is never added to the project. Its media id has no entry, and clipPicture() must
    // answer with a null image.
    orphan.id = 999;
    orphan.media = 12345;
    orphan.length = 10;
    QVERIFY(r.clipPicture(orphan, 0).isNull());
}

void TestRenderer::relativePathsReadFromProjectFolder()
{
    Project p = base();
    QDir(m_dir.path()).mkpath(QStringLiteral("media"));
    QVERIFY(testsupport::makePicture(file(QStringLiteral("media/green.png")), solid(kFrame, Qt::green)));
    Media m;
    m.path = QStringLiteral("media/green.png");
    m.still = true;
    m.size = kFrame;
    const int green = p.addMedia(m);
    addClip(p, green, p.trackIds(0)[0], 0, 10);
    Renderer r(kFrame);
    r.setProject(p);
    // The folder is set after the project but before the first frame is drawn, which is when the
    // relative path has to resolve.
    r.setMediaFolder(m_dir.path());
    QVERIFY(near(r.renderFrame(0).pixel(80, 45), Qt::green));
    QCOMPARE(localMediaPath(QStringLiteral("media/green.png"), m_dir.path()), file(QStringLiteral("media/green.png")));
    // A path with a protocol is not a local file. The result is an empty string, not a path joined
    // to the folder.
    QCOMPARE(localMediaPath(QStringLiteral("rtmp://host/live"), m_dir.path()), QString());
}

void TestRenderer::transparentPictureNeverHandedOutAsOpaque()
{
    Project p = base();
    const int red = addPicture(p, QStringLiteral("red.png"), solid(kFrame, Qt::red));
    const int half = addPicture(p, QStringLiteral("halfwhite.png"), halfTransparent(kFrame, Qt::white));
    const QList<int32_t> tracks = p.trackIds(0);
    // The copy holds the same media entries, so the half-clear picture can be tried first with
    // nothing under it, while p stays free of clips for the second part.
    Project single = p;
    addClip(single, half, tracks[1], 0, 10);
    Renderer r(kFrame);
    r.setProject(single);
    const QImage opaque = r.renderFrame(0);
    QCOMPARE(opaque.format(), QImage::Format_RGB32);
    // The picture fills the frame, but it has alpha, so it must be laid over black and not passed
    // on as it is. An RGB32 view of its clear pixels would otherwise carry whatever colour they
    // hold.
    QCOMPARE(opaque.pixel(120, 45), qRgb(0, 0, 0));
    QCOMPARE(opaque.pixel(20, 45), qRgb(255, 255, 255));
    r.setTransparent(true);
    const QImage clear = r.renderFrame(0);
    // With transparent output the same clip keeps its alpha: 0 on the clear side and 255 on the
    // white side.
    QCOMPARE(qAlpha(clear.pixel(120, 45)), 0);
    QCOMPARE(qAlpha(clear.pixel(20, 45)), 255);

    // The lower track shows through the transparent half.
    addClip(p, red, tracks[0], 0, 10);
    addClip(p, half, tracks[1], 0, 10);
    // A new renderer, so that neither the transparent setting nor anything kept from the first
    // project plays a part.
    Renderer both(kFrame);
    both.setProject(p);
    const QImage frame = both.renderFrame(0);
    QVERIFY(near(frame.pixel(120, 45), Qt::red));
    QVERIFY(near(frame.pixel(20, 45), Qt::white));
}

void TestRenderer::trackMatteFromTheLayerAbove()
{
    Project p = base();
    const int red = addPicture(p, QStringLiteral("red.png"), solid(kFrame, Qt::red));
    const int half = addPicture(p, QStringLiteral("halfwhite.png"), halfTransparent(kFrame, Qt::white));
    const int top = p.addTrack(0);
    const QList<int32_t> tracks = p.trackIds(0);
    // The new track is last in the list, so it is the top one. With V2 left empty, this tests that
    // the search for a matte goes past a track without a clip at this frame.
    QCOMPARE(tracks.last(), top);
    addClip(p, red, tracks[0], 0, 10).fx->matte = 1;
    // V2 is empty at the frame: the matte comes from V3.
    addClip(p, half, top, 0, 10);
    Renderer r(kFrame);
    r.setProject(p);
    QImage frame = r.renderFrame(0);
    // Red and not white at x = 20 shows two things: the matte let the red through, and the layer
    // used as a matte is not drawn itself.
    QVERIFY2(near(frame.pixel(20, 45), Qt::red), qPrintable(describe(frame.pixel(20, 45))));
    QVERIFY(near(frame.pixel(120, 45), Qt::black));
    // Inverted alpha matte.
    p.clip(p.clipAt(tracks[0], 0)->id)->fx->matte = 2;
    // The inverted matte swaps the two sides: where the upper layer is opaque nothing of the red
    // is left, and where it is clear the red is full.
    r.setProject(p);
    frame = r.renderFrame(0);
    QVERIFY(near(frame.pixel(20, 45), Qt::black));
    QVERIFY(near(frame.pixel(120, 45), Qt::red));
    // Luma matte: white gives full strength, transparent (luma 0) none.
    p.clip(p.clipAt(tracks[0], 0)->id)->fx->matte = 3;
    r.setProject(p);
    frame = r.renderFrame(0);
    // The tolerance is 4 here because the strength now comes from a brightness value worked out
    // from the colour, which can round slightly below full.
    QVERIFY(near(frame.pixel(20, 45), Qt::red, 4));
    QVERIFY(near(frame.pixel(120, 45), Qt::black));
}

void TestRenderer::matteOnTopLayerDrawsNormally()
{
    Project p = base();
    const int red = addPicture(p, QStringLiteral("red.png"), solid(kFrame, Qt::red));
    // The clip asks for a matte, but no track lies above it. It is drawn as if the matte were off
    // instead of vanishing.
    addClip(p, red, p.trackIds(0)[1], 0, 10).fx->matte = 1;
    Renderer r(kFrame);
    r.setProject(p);
    QVERIFY(near(r.renderFrame(0).pixel(80, 45), Qt::red));
}

// The stage is called for each frame of the transition with the position inside it, the picture of
// the clip that ends where this one starts, and the incoming picture. The hook records what it
// receives and returns the incoming one, so the output stays blue.
void TestRenderer::transitionProgressAtTheHead()
{
    Project p = base();
    const int red = addPicture(p, QStringLiteral("red.png"), solid(kFrame, Qt::red));
    const int blue = addPicture(p, QStringLiteral("blue.png"), solid(kFrame, Qt::blue));
    const int track = p.trackIds(0)[0];
    addClip(p, red, track, 0, 10);
    Clip &in = addClip(p, blue, track, 10, 20);
    in.transition.kind = QStringLiteral("dissolve");
    in.transition.length = 10;
    const int inId = in.id;

    QList<double> progress;
    QList<bool> hadOutgoing;
    // The context is shared between renderers, which lets the second half register another hook on
    // it. The hooks hold references to the local lists, so the lists have to outlive the
    // rendering.
    auto context = std::make_shared<EditorContext>();
    context->registerTransition([&](const TransitionPass &pass) {
        progress.append(pass.progress);
        hadOutgoing.append(!pass.outgoing.isNull() && near(pass.outgoing.pixel(80, 45), Qt::red));
        return pass.incoming;
    });
    Renderer r(kFrame, context);
    r.setProject(p);
    // Frame 20 is drawn as well, one past the transition. The count of 10 below shows that the
    // stage is not called for it.
    for (int f = 10; f <= 20; ++f)
        QVERIFY(near(r.renderFrame(f).pixel(80, 45), Qt::blue));
    QCOMPARE(progress.size(), 10);
    for (int i = 0; i < 10; ++i) {
        // Progress is taken at the middle of each frame: frame 10 gives 0.05 and frame 19 gives
        // 0.95, so neither 0 nor 1 is ever passed.
        QVERIFY(qAbs(progress[i] - (i + 0.5) / 10.0) < 1e-9);
        QVERIFY(hadOutgoing[i]);
    }

    // Longer than its clip: the clip's length bounds it; after a gap A is null.
    Project gap = base();
    const int t2 = gap.trackIds(0)[0];
    const int blue2 = addPicture(gap, QStringLiteral("blue.png"), solid(kFrame, Qt::blue));
    // The clip covers frames 5 to 8 and nothing ends at frame 5, so there is no outgoing picture.
    // The length of 10 is cut to the clip's 4 frames.
    Clip &lone = addClip(gap, blue2, t2, 5, 4);
    lone.transition.kind = QStringLiteral("dissolve");
    lone.transition.length = 10;
    progress.clear();
    hadOutgoing.clear();
    // This registration takes the place of the first one. If both hooks ran, the lists would hold
    // eight entries and not four.
    context->registerTransition([&](const TransitionPass &pass) {
        progress.append(pass.progress);
        hadOutgoing.append(!pass.outgoing.isNull());
        return pass.incoming;
    });
    Renderer g(kFrame, context);
    g.setProject(gap);
    for (int f = 5; f < 9; ++f)
        g.renderFrame(f);
    QCOMPARE(progress.size(), 4);
    // The first of four frames: 0.5 / 4 = 0.125. With the uncut length it would be 0.05.
    QVERIFY(qAbs(progress[0] - 0.5 / 4) < 1e-9);
    QVERIFY(!hadOutgoing.contains(true));
    Q_UNUSED(inId);
}

void TestRenderer::stackedTransitionsAsPainted_data()
{
    // 0 faded copy, 1 the incoming picture itself, 2 opaque RGB32, 3 the faded copy drawn by the stage over the frame
    QTest::addColumn<int>("result");
    // plainBottom puts a clip without a transition on V1, transparent selects the output canvas,
    // and singleFrame is passed to setSingleFrame(). The expected picture does not depend on
    // singleFrame: the setting must not change what is drawn.
    QTest::addColumn<bool>("plainBottom");
    QTest::addColumn<bool>("transparent");
    QTest::addColumn<bool>("singleFrame");
    QTest::newRow("faded, over black") << 0 << false << false << false;
    QTest::newRow("faded, over nothing") << 0 << false << true << false;
    QTest::newRow("faded, over a plain clip") << 0 << true << false << false;
    QTest::newRow("faded, one frame") << 0 << false << false << true;
    QTest::newRow("the incoming itself, one frame") << 1 << false << false << true;
    QTest::newRow("opaque, over black") << 2 << false << false << false;
    QTest::newRow("drawn over, over black") << 3 << false << false << false;
    QTest::newRow("drawn over, over nothing") << 3 << false << true << false;
    QTest::newRow("drawn over, over a plain clip") << 3 << true << false << false;
    QTest::newRow("drawn over, one frame") << 3 << false << false << true;
}

// Clips stacked on three tracks, each opening with a transition from
// nothing (over a plain clip on V1, or not): the frame is the one painted
// from the stage's pictures, bottom up, onto black or nothing.
void TestRenderer::stackedTransitionsAsPainted()
{
    QFETCH(int, result);
    QFETCH(bool, plainBottom);
    QFETCH(bool, transparent);
    QFETCH(bool, singleFrame);
    // Counts the calls that received a canvas. Three frames are drawn. Over a plain clip three
    // layers draw over the frame in each, which makes 9; without it the lowest transition layer
    // does not count, which makes 6.
    int drawnOver = 0;
    auto stage = [result, &drawnOver](const TransitionPass &pass) -> QImage {
        if (result == 1)
            return pass.incoming;
        if (result == 2)
            return pass.incoming.convertToFormat(QImage::Format_RGB32);
        // The stage paints on its own image; sharing is broken at the first stroke, so the
        // incoming picture is left as it was.
        QImage out = pass.incoming.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QPainter p(&out);
        // DestinationIn multiplies the picture's alpha by that of the fill. At progress 0.05 the
        // fill has alpha int(12.75) = 12, so the layer is nearly clear.
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        p.fillRect(out.rect(), QColor(0, 0, 0, int(255 * pass.progress)));
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        // Clears the left third, 53 columns at this width. The layers below must show there
        // unchanged, which catches a renderer that treats the result as opaque.
        p.fillRect(0, 0, out.width() / 3, out.height(), Qt::black);
        // A painter must be closed before its image is drawn or returned.
        p.end();
        // Given a canvas, the stage draws on it directly and returns a null image, meaning that
        // nothing is left to compose. The calls made for the expected frame set no canvas, so they
        // get the picture back and do not raise the count.
        if (result == 3 && pass.canvas) {
            QPainter over(pass.canvas);
            over.drawImage(0, 0, out);
            ++drawnOver;
            return QImage();
        }
        return out;
    };
    auto context = std::make_shared<EditorContext>();
    context->registerTransition(stage);
    Project p = base();
    while (p.trackIds(0).size() < 4)
        p.addTrack(0);
    const QList<int32_t> tracks = p.trackIds(0);
    QList<QImage> stills;
    for (int t = 0; t < 4; ++t) {
        // Noise with another seed for each track: a layer that is missing, swapped or shifted
        // changes nearly all pixels.
        QImage still = testsupport::noisePicture(40 + t, kFrame.width(), kFrame.height());
        if (t == 2) { // one with alpha
            still = still.convertToFormat(QImage::Format_ARGB32);
            QPainter painter(&still);
            // Source mode replaces the pixels along with their alpha. The default mode would blend
            // the colour over the noise and leave the picture opaque.
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.fillRect(0, 0, kFrame.width(), kFrame.height() / 2, QColor(30, 200, 90, 100));
        }
        stills.append(still);
        if (t == 0 && !plainBottom)
            continue;
        // Each clip covers frames 0 to 19 from the very start of the timeline, so no transition
        // has an outgoing picture.
        Clip &c = addClip(p, addPicture(p, QStringLiteral("stacked-%1.png").arg(t), still), tracks[t], 0, 20);
        if (t > 0) {
            c.transition.kind = QStringLiteral("any");
            c.transition.length = 10;
        }
    }
    // A separate renderer without hooks supplies the clips' plain pictures, so the expected frame
    // does not come from the code path being tested.
    Renderer pictures(kFrame);
    pictures.setProject(p);
    Renderer r(kFrame, context);
    r.setTransparent(transparent);
    r.setSingleFrame(singleFrame);
    r.setProject(p);
    const Transition kind = p.clips.constLast().transition;
    // The first, a middle and the last frame of the transition, with progress 0.05, 0.45 and 0.95.
    for (qint64 f : {0, 4, 9}) {
        QImage expected(kFrame, QImage::Format_ARGB32_Premultiplied);
        expected.fill(transparent ? Qt::transparent : Qt::black);
        {
            QPainter painter(&expected);
            for (int t = 0; t < 4; ++t) {
                const Clip *c = p.clipAt(tracks[t], f);
                if (!c)
                    continue;
                const QImage still = pictures.clipPicture(*c, f);
                // The V1 clip has no transition, so its picture goes in without passing through
                // the stage.
                if (t == 0) {
                    painter.drawImage(0, 0, still);
                    continue;
                }
                const QImage none;
                painter.drawImage(0, 0,
                                  stage({.transition = kind,
                                         .outgoing = none,
                                         .incoming = still,
                                         .progress = (f + 0.5) / 10,
                                         .seed = 0,
                                         .portal = none}));
            }
        }
        // Both sides are brought to one format first, since the renderer may hand out RGB32 or
        // premultiplied ARGB32 depending on the row.
        const QImage frame = r.renderFrame(f).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const QString difference = firstDifference(frame, expected);
        QVERIFY2(difference.isEmpty(), qPrintable(QStringLiteral("frame %1: %2").arg(f).arg(difference)));
    }
    // Every layer above the lowest is handed the frame to draw over.
    if (result == 3)
        QCOMPARE(drawnOver, 3 * (plainBottom ? 3 : 2));
}

// A clip can refer to the sequence it lies in. Drawing it would never end, so the renderer gives
// no nested renderer for it and the layer counts as empty.
void TestRenderer::sequenceNeverDrawsItself()
{
    Project p = base();
    const int red = addPicture(p, QStringLiteral("red.png"), solid(kFrame, Qt::red));
    Media self;
    self.generator = QStringLiteral("sequence");
    self.sequence = p.sequenceId;
    const int selfId = p.addMedia(self);
    const QList<int32_t> tracks = p.trackIds(0);
    addClip(p, red, tracks[0], 0, 10);
    const int nestedClip = addClip(p, selfId, tracks[1], 0, 10).id;
    Renderer r(kFrame);
    r.setProject(p);
    QVERIFY(near(r.renderFrame(0).pixel(80, 45), Qt::red));
    QVERIFY(!r.nestedRenderer(*r.currentProject().clip(nestedClip), true));

    // A sequence the file no longer holds is not the open one either.
    Media gone;
    gone.generator = QStringLiteral("sequence");
    // An id that no sequence has. It must be treated as missing and not taken for the open
    // sequence.
    gone.sequence = p.sequenceId + 1000;
    const int goneId = p.addMedia(gone);
    const int goneClip = addClip(p, goneId, tracks[1], 0, 10).id;
    r.setProject(p);
    QVERIFY(!r.nestedRenderer(*r.currentProject().clip(goneClip), true));
    QVERIFY(near(r.renderFrame(0).pixel(80, 45), Qt::red));
}

void TestRenderer::bindingReopensReaders()
{
    Project p = base();
    const int red = addPicture(p, QStringLiteral("red.png"), solid(kFrame, Qt::red));
    const int blue = addPicture(p, QStringLiteral("blue.png"), solid(kFrame, Qt::blue));
    const int clip = addClip(p, red, p.trackIds(0)[0], 0, 10).id;
    Renderer r(kFrame);
    r.setProject(p);
    QVERIFY(near(r.renderFrame(0).pixel(80, 45), Qt::red));
    // The address alone is compared later. The same address after setting an unchanged project
    // means the reader was kept and the file was not opened again.
    const MediaReader *before = r.videoReader(*r.currentProject().clip(clip));
    r.setProject(p);
    QCOMPARE(r.videoReader(*r.currentProject().clip(clip)), before);
    const int generation = r.generation();
    p.clip(clip)->media = blue;
    r.setProject(p);
    // One change of project raises the generation by exactly one.
    QCOMPARE(r.generation(), generation + 1);
    // The old reader goes during setProject() and not at the next frame, so the entry is already
    // missing before anything is drawn.
    QVERIFY(!r.hasVideoEntry(clip));
    QVERIFY(near(r.renderFrame(0).pixel(80, 45), Qt::blue));
    p.clips.clear();
    r.setProject(p);
    // Removing a clip from the project also lets go of its entry.
    QVERIFY(!r.hasVideoEntry(clip));
}

void TestRenderer::keptPicturesServeFramesDrawnAgain_data()
{
    QTest::addColumn<int>("perFile");
    QTest::addColumn<int>("later");
    QTest::addColumn<bool>("same");
    QTest::newRow("none kept") << 0 << 2 << false;
    // With one picture kept per file, frame 10 is still there after two more frames but gone after
    // four, as the next row shows.
    QTest::newRow("one per file, two drawn since") << 1 << 2 << true;
    QTest::newRow("one per file, four drawn since: dropped") << 1 << 4 << false;
    QTest::newRow("five per file, twelve drawn since") << 5 << 12 << true;
}

// Frame 10 drawn again after later frames comes from the kept pictures or
// from the file; the file is emptied in between, so only a kept one is
// still right.
void TestRenderer::keptPicturesServeFramesDrawnAgain()
{
    QFETCH(int, perFile);
    QFETCH(int, later);
    QFETCH(bool, same);
    // The test empties its video at the end, so each row needs a file of its own. The two numbers
    // in the name keep them apart.
    const QString path = file(QStringLiteral("kept-%1-%2.mkv").arg(perFile).arg(later));
    testsupport::VideoSpec spec;
    spec.width = kFrame.width();
    spec.height = kFrame.height();
    // The highest frame drawn is 10 + 12 = 22, well inside the file.
    spec.frames = 30;
    spec.bitRate = 4000000;
    // The texture moves, so no two frames are alike and the file becomes large. The lambda reads
    // the size from spec by reference, which holds because makeVideo() runs while spec is in
    // scope.
    spec.painter = [&spec](int i) { return testsupport::movingTexturePicture(spec.width, spec.height, i); };
    QString error;
    QVERIFY2(testsupport::makeVideo(path, spec, &error), qPrintable(error));
    QVERIFY(QFileInfo(path).size() > 256 * 1024); // beyond what the reader buffers
    Project p = base();
    addClip(p, addVideo(p, path), p.trackIds(0)[0], 0, 30);
    Renderer r(kFrame);
    r.setKeptSourcePictures(perFile);
    r.setProject(p);
    const QImage first = r.renderFrame(10);
    QVERIFY(!first.isNull());
    for (int f = 11; f <= 10 + later; ++f)
        QVERIFY(r.renderFrame(f) != first);
    // From here on a new read cannot give frame 10 again. If the picture still matches, it came
    // from memory.
    QVERIFY(QFile::resize(path, 0));
    QCOMPARE(r.renderFrame(10) == first, same);
}

void TestRenderer::framesPreparedAheadMatchFramesDrawnAlone_data()
{
    QTest::addColumn<bool>("transitions");
    QTest::newRow("plain cuts") << false;
    QTest::newRow("a transition at every cut") << true;
}

// V1 cuts between two files every 10 frames (each clip reading its file at
// the timeline's time), V2 shows the second file at half size all along.
// Drawn as playback draws them (decoded ahead, shared between clips reading
// one picture, readers handed on at the cuts), every frame is the frame a
// renderer reading each clip on its own gives, a frame drawn again after a
// jump back included; the clips reading what V2 reads open no reader, and
// the clip two cuts back gives its reader to the clip after the next cut.
void TestRenderer::framesPreparedAheadMatchFramesDrawnAlone()
{
    QFETCH(bool, transitions);
    const QString a = file(QStringLiteral("ahead-a.mkv"));
    // Both rows use the same two files, so they are made once and found again by the second row.
    const QString b = file(QStringLiteral("ahead-b.mkv"));
    testsupport::VideoSpec spec;
    spec.width = kFrame.width();
    spec.height = kFrame.height();
    // Ten frames more than the 60 of the timeline, so reading ahead near the end still finds
    // pictures.
    spec.frames = 70;
    QString error;
    if (!QFile::exists(a))
        QVERIFY2(testsupport::makeVideo(a, spec, &error), qPrintable(error));
    // Set after the first file was made: that one gets the default pictures and the second a
    // moving texture, so the two files cannot be mistaken for each other.
    spec.painter = [&spec](int i) { return testsupport::movingTexturePicture(spec.width, spec.height, i); };
    if (!QFile::exists(b))
        QVERIFY2(testsupport::makeVideo(b, spec, &error), qPrintable(error));
    Project p = base();
    const int media[2] = {addVideo(p, a), addVideo(p, b)};
    const QList<int32_t> tracks = p.trackIds(0);
    QList<int32_t> cuts;
    for (int n = 0; n < 6; ++n) {
        Clip &c = addClip(p, media[n % 2], tracks[0], n * 10, 10);
        // With in equal to start, the clip's source frame is the timeline frame. At frame 15 the
        // second V1 clip and the V2 clip both want picture 15 of the same file, which is what lets
        // them share it.
        c.in = c.start;
        // The first clip has nothing before it to change from, so it starts with a plain cut.
        if (transitions && n > 0) {
            c.transition.kind = QStringLiteral("dissolve");
            c.transition.length = 10;
        }
        cuts.append(c.id);
    }
    Clip &over = addClip(p, media[1], tracks[1], 0, 60);
    over.fx->params[Scale].value = 50;
    // Both sides of a transition show: the outgoing picture on the left.
    auto context = std::make_shared<EditorContext>();
    context->registerTransition([](const TransitionPass &pass) {
        // A deep copy, because the incoming picture may be shared with other clips or kept for
        // later frames.
        QImage out = pass.incoming.copy();
        if (!pass.outgoing.isNull()) {
            QPainter painter(&out);
            painter.drawImage(QPoint(0, 0), pass.outgoing, QRect(0, 0, out.width() / 2, out.height()));
        }
        return out;
    });
    Renderer alone(kFrame, context);
    alone.setProject(p);
    Renderer ahead(kFrame, context);
    ahead.setKeptSourcePictures(5);
    ahead.setProject(p);
    for (int f = 0; f < 60; ++f) {
        // The order follows playback: ask for this frame and those after it, wait until this one
        // is ready, then ask from the next frame on while this one is drawn. The second request
        // must not take away the picture that is about to be used.
        ahead.prepareFrames(f, 12);
        ahead.waitForPrepared(f);
        ahead.prepareFrames(f + 1, 12);
        // An exact comparison: preparing ahead, sharing and handing on readers may save time but
        // must not change a single pixel.
        QVERIFY2(ahead.renderFrame(f) == alone.renderFrame(f), qPrintable(QString::number(f)));
    }
    for (int n = 1; n < 6; n += 2)
        QVERIFY(!ahead.hasVideoEntry(cuts[n])); // the second file's clips read what V2 reads
    QVERIFY(!ahead.hasVideoEntry(cuts[0]));     // handed on at frame 20
    // The clips at 0 and 2 have let go of their places along the chain, while the last clip of the
    // first file still has its entry.
    QVERIFY(ahead.hasVideoEntry(cuts[4]));
    // A fresh renderer gives the reference for frame 5, as nothing it has drawn before can affect
    // it. For the other one this is a jump back from frame 59.
    Renderer again(kFrame, context);
    again.setProject(p);
    QCOMPARE(ahead.renderFrame(5), again.renderFrame(5));
}

void TestRenderer::proxiesWhenTheyExist()
{
    Project p = base();
    const int red = addPicture(p, QStringLiteral("red.png"), solid(kFrame, Qt::red));
    testsupport::makePicture(file(QStringLiteral("proxy-green.png")), solid(QSize(80, 45), Qt::green));
    // The entry added last is the red picture, so last() is the one to change. This proxy file
    // does not exist, and the original must be drawn instead.
    p.media.last().proxy = file(QStringLiteral("missing-proxy.png"));
    addClip(p, red, p.trackIds(0)[0], 0, 10);
    Renderer r(kFrame);
    r.setProject(p);
    r.setUseProxies(true);
    QVERIFY(near(r.renderFrame(0).pixel(80, 45), Qt::red));
    // The proxy is green where the original is red, so the colour shows which file was read. At 80
    // x 45 it is half the size and must still fill the frame.
    p.media.last().proxy = file(QStringLiteral("proxy-green.png"));
    r.setProject(p);
    QVERIFY(near(r.renderFrame(0).pixel(80, 45), Qt::green));
    // Takes effect at the next frame without another setProject().
    r.setUseProxies(false);
    QVERIFY(near(r.renderFrame(0).pixel(80, 45), Qt::red));
}

// A "vfx" clip without a painter gives a clear canvas of the frame's size, while an unknown
// generator gives a null image. Both leave the red clip below visible, but only the first can
// carry effects.
void TestRenderer::generatedClipsStartTransparent()
{
    Project p = base();
    const int red = addPicture(p, QStringLiteral("red.png"), solid(kFrame, Qt::red));
    Media vfx;
    vfx.generator = QStringLiteral("vfx");
    const int vfxId = p.addMedia(vfx);
    Media unknown;
    unknown.generator = QStringLiteral("no-such-generator");
    const int unknownId = p.addMedia(unknown);
    const QList<int32_t> tracks = p.trackIds(0);
    addClip(p, red, tracks[0], 0, 10);
    const int vfxClip = addClip(p, vfxId, tracks[1], 0, 10).id;
    Renderer r(kFrame);
    r.setProject(p);
    const QImage canvas = r.clipPicture(*r.currentProject().clip(vfxClip), 0);
    QCOMPARE(canvas.size(), kFrame);
    QCOMPARE(canvas.format(), QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(canvas.pixel(80, 45), 0u);
    QVERIFY(near(r.renderFrame(0).pixel(80, 45), Qt::red));
    // A copy that is not in the project. clipPicture() works from the clip it is given and looks
    // up its media id in the renderer's project.
    Clip c = *r.currentProject().clip(vfxClip);
    c.media = unknownId;
    QVERIFY(r.clipPicture(c, 0).isNull());

    // A painter hook draws on the canvas; grading never touches transparency.
    auto context = std::make_shared<EditorContext>();
    context->registerGenerator(
        canvasGenerator(QStringLiteral("particles"), "Particles", [](QImage &canvas, const Clip &, double, int, double) {
            QPainter(&canvas).fillRect(0, 0, 10, 10, Qt::white);
        }));
    // The hooks can be exchanged on a renderer that has already drawn.
    r.setContext(context);
    Media particles;
    particles.generator = QStringLiteral("particles");
    Project q = r.currentProject();
    const int partId = q.addMedia(particles);
    Clip pc = *q.clip(vfxClip);
    pc.media = partId;
    // Brightness is raised to see that grading leaves clear pixels clear: at (80, 45), outside the
    // painted 10 x 10 square, alpha must stay 0.
    pc.fx->params[Brightness].value = 40;
    // The new media id exists only in q until this call, so it has to come before clipPicture().
    r.setProject(q);
    const QImage painted = r.clipPicture(pc, 0);
    QCOMPARE(qAlpha(painted.pixel(5, 5)), 255);
    QCOMPARE(qAlpha(painted.pixel(80, 45)), 0);
}

void TestRenderer::chromaKeyShowsTheTrackBelow()
{
    Project p = base();
    const int red = addPicture(p, QStringLiteral("red.png"), solid(kFrame, Qt::red));
    const int green = addPicture(p, QStringLiteral("keygreen.png"), solid(kFrame, QColor(0, 177, 64)));
    const QList<int32_t> tracks = p.trackIds(0);
    addClip(p, red, tracks[0], 0, 10);
    Clip &top = addClip(p, green, tracks[1], 0, 10);
    Renderer r(kFrame);
    r.setProject(p);
    // With the key off the green covers the red, which shows that the later change comes from the
    // key. No key colour is set in this test, so the default has to match this green.
    QVERIFY(near(r.renderFrame(0).pixel(80, 45), QColor(0, 177, 64)));
    top.fx->keyOn = true;
    r.setProject(p);
    const QImage keyed = r.renderFrame(0);
    // The wider tolerance of 8 leaves room for a trace of the keyed colour at the centre.
    QVERIFY2(near(keyed.pixel(80, 45), Qt::red, 8), qPrintable(describe(keyed.pixel(80, 45))));
}

void TestRenderer::lookFileAndItsAmount_data()
{
    QTest::addColumn<double>("amount");
    QTest::addColumn<QColor>("expected");
    QTest::newRow("full") << 100.0 << QColor(0, 0, 255);
    // Halfway between the red source and the table's blue: 255 x 0.5 in each of the two channels.
    QTest::newRow("half") << 50.0 << QColor(128, 0, 128);
    QTest::newRow("none") << 0.0 << QColor(255, 0, 0);
}

void TestRenderer::lookFileAndItsAmount()
{
    QFETCH(double, amount);
    QFETCH(QColor, expected);
    // A two-point table that turns every colour blue, beside the project.
    QDir(m_dir.path()).mkpath(QStringLiteral("looks"));
    QFile cube(file(QStringLiteral("looks/blue.cube")));
    QVERIFY(cube.open(QIODevice::WriteOnly));
    // A table of size 2 has 2 x 2 x 2 = 8 entries, one for each corner of the colour cube. All are
    // blue, so values between them come out blue too.
    cube.write("LUT_3D_SIZE 2\n");
    for (int i = 0; i < 8; ++i)
        cube.write("0 0 1\n");
    cube.close();
    Project p = base();
    const int red = addPicture(p, QStringLiteral("red.png"), solid(kFrame, Qt::red));
    Clip &c = addClip(p, red, p.trackIds(0)[0], 0, 10);
    // A path relative to the project folder: it is found through setMediaFolder(), as relative
    // media paths are.
    c.fx->lut = QStringLiteral("looks/blue.cube");
    c.fx->params[LutAmount].value = amount;
    Renderer r(kFrame);
    r.setMediaFolder(m_dir.path());
    r.setProject(p);
    const QImage frame = r.renderFrame(0);
    QVERIFY2(near(frame.pixel(80, 45), expected, 2), qPrintable(describe(frame.pixel(80, 45))));
}

void TestRenderer::layersOverAnOpaquePictureAsPainted_data()
{
    QTest::addColumn<bool>("graded");
    QTest::addColumn<bool>("still");
    QTest::newRow("graded, a still over it") << true << true;
    QTest::newRow("plain, a still over it") << false << true;
    QTest::newRow("graded alone") << true << false;
}

// The lowest picture, drawn whole and opaque, becomes the canvas; the frame
// is the one painted onto black from the layers' own pictures.
void TestRenderer::layersOverAnOpaquePictureAsPainted()
{
    QFETCH(bool, graded);
    QFETCH(bool, still);
    Project p = base();
    Clip &bottom = addClip(p, addVideo(p, m_ramp), p.trackIds(0)[0], 0, 10);
    // The grade changes colours but not coverage, so the graded picture is still opaque and may
    // still serve as the canvas.
    if (graded)
        bottom.fx->params[Contrast].value = 30;
    if (still) {
        // Translucent and opaque pixels in one corner, the rest clear.
        QImage band(kFrame, QImage::Format_ARGB32);
        band.fill(Qt::transparent);
        for (int y = 50; y < 80; ++y)
            for (int x = 20; x < 130; ++x)
                band.setPixelColor(x, y, QColor(x * 2, 255 - y, 90, x < 40 ? 255 : 40 + y));
        addClip(p, addPicture(p, QStringLiteral("band.png"), band), p.trackIds(0)[1], 0, 10);
    }
    Renderer r(kFrame);
    r.setProject(p);
    // A second renderer gives the single layers, so asking for them cannot disturb what the tested
    // renderer keeps between frames.
    Renderer layers(kFrame);
    layers.setProject(p);
    for (qint64 f : {0, 3}) {
        QImage expected(kFrame, QImage::Format_ARGB32_Premultiplied);
        expected.fill(Qt::black);
        {
            QPainter painter(&expected);
            // Paints the clips in their stored order. This relies on sortClips() putting V1 before
            // V2 when both start at frame 0.
            for (const Clip &c : std::as_const(p.clips))
                painter.drawImage(0, 0, layers.clipPicture(c, f));
        }
        // The canvas began opaque and stays so, and with alpha 255 both formats hold the same
        // bytes. Renaming the format changes no pixel and allows the exact comparison below.
        expected.reinterpretAsFormat(QImage::Format_RGB32);
        const QImage frame = r.renderFrame(f);
        QCOMPARE(frame.format(), QImage::Format_RGB32);
        QVERIFY(frame == expected);
    }
}

void TestRenderer::generatedLowestLayerAsPainted_data()
{
    QTest::addColumn<bool>("transparent");
    QTest::addColumn<double>("opacity");
    QTest::addColumn<bool>("above"); // a second generated layer over it
    QTest::newRow("alone") << false << 100.0 << false;
    QTest::newRow("alone, transparent output") << true << 100.0 << false;
    QTest::newRow("at 60 % opacity") << false << 60.0 << false;
    QTest::newRow("under another") << false << 100.0 << true;
}

// A generated picture at the bottom, drawn whole, becomes the frame itself;
// the frame is the one painted onto the blank canvas from the generator's own
// pictures, frame after frame in canvases of a size whose memory is reused
// (what one frame painted never shows in the next).
void TestRenderer::generatedLowestLayerAsPainted()
{
    QFETCH(bool, transparent);
    QFETCH(double, opacity);
    QFETCH(bool, above);
    // Much larger than kFrame, so that the canvases are big enough for their memory to be used
    // again from frame to frame.
    const QSize size(1280, 720);
    // Anti-aliased translucent and opaque shapes, somewhere else each frame.
    const CanvasPainter shapes = [](QImage &canvas, const Clip &clip, double frame, int, double) {
        QPainter g(&canvas);
        g.setRenderHint(QPainter::Antialiasing);
        g.setPen(Qt::NoPen);
        // The shapes move 90 pixels a frame, and by the track id so that two layers do not
        // coincide. Leftovers of one frame would therefore show up beside the shapes of the next.
        const double x = 90 * frame + 40 * clip.track;
        g.setBrush(QColor(40, 200, 90, 150));
        g.drawEllipse(QPointF(200 + x, 300), 420 - 45 * frame, 190.5);
        g.setBrush(QColor(250, 240, 10));
        g.drawPolygon(QPolygonF({QPointF(x + 30.5, 40), QPointF(x + 500, 90.25), QPointF(x + 120, 650)}));
    };
    auto context = std::make_shared<EditorContext>();
    context->registerGenerator(canvasGenerator(QStringLiteral("particles"), "Particles", shapes));
    Project p;
    p.size = size;
    p.fps = 25;
    Media generated;
    generated.generator = QStringLiteral("particles");
    const int media = p.addMedia(generated);
    // The opacity belongs to the lowest clip alone. At 60 its picture cannot simply become the
    // frame, because it has to be blended with the black canvas.
    addClip(p, media, p.trackIds(0)[0], 0, 10).fx->params[Opacity].value = opacity;
    if (above)
        addClip(p, media, p.trackIds(0)[1], 0, 10);
    Renderer r(size, context);
    r.setTransparent(transparent);
    r.setProject(p);
    // Out of order, so that frame 3 follows a frame with its shapes farther to the right.
    for (qint64 f : {0, 7, 3}) {
        QImage expected(size, QImage::Format_ARGB32_Premultiplied);
        expected.fill(transparent ? Qt::transparent : Qt::black);
        {
            QPainter painter(&expected);
            for (const Clip &c : std::as_const(p.clips)) {
                QImage own(size, QImage::Format_ARGB32_Premultiplied);
                own.fill(Qt::transparent);
                // The same function the renderer calls, run on a canvas that is known to be clear.
                // The last two arguments are not used by these shapes.
                shapes(own, c, double(f), 25, 1);
                // Set for each clip, since a painter keeps its opacity until the next change: with
                // two layers the second must go back to 1.
                painter.setOpacity(c.fx->params[Opacity].value / 100);
                painter.drawImage(0, 0, own);
            }
        }
        if (!transparent)
            expected.reinterpretAsFormat(QImage::Format_RGB32);
        const QImage frame = r.renderFrame(f);
        QCOMPARE(frame.format(), expected.format());
        const QString difference = firstDifference(frame, expected);
        QVERIFY2(difference.isEmpty(), qPrintable(QStringLiteral("frame %1: ").arg(f) + difference));
    }
}

void TestRenderer::masksWithInversionAndOpacity_data()
{
    QTest::addColumn<bool>("inverted");
    QTest::addColumn<double>("opacity");
    QTest::addColumn<QColor>("left");
    QTest::addColumn<QColor>("right");
    QTest::newRow("left half kept") << false << 100.0 << QColor(0, 0, 255) << QColor(255, 0, 0);
    QTest::newRow("inverted") << true << 100.0 << QColor(255, 0, 0) << QColor(0, 0, 255);
    // Inside the mask the blue is at half strength over red, which gives (128, 0, 127). Outside it
    // there is no blue at all: the opacity acts on the masked area and not on the rest.
    QTest::newRow("half opacity") << false << 50.0 << QColor(128, 0, 127) << QColor(255, 0, 0);
}

void TestRenderer::masksWithInversionAndOpacity()
{
    QFETCH(bool, inverted);
    QFETCH(double, opacity);
    QFETCH(QColor, left);
    QFETCH(QColor, right);
    Project p = base();
    Clip &top = blueOverRed(p);
    Mask m;
    m.inv = inverted;
    m.opacity = opacity;
    // The outline runs from -90 to 0 and from -50 to 50, past the picture's own edges at -80 and
    // 45, so the one edge that falls inside the picture is the vertical line through the centre.
    ShapeKey k;
    // Mask points are measured from the picture's centre: this is the left half.
    k.points = {QPointF(-90, -50), QPointF(0, -50), QPointF(0, 50), QPointF(-90, 50)};
    m.shapes.append(k);
    top.fx->masks.append(m);
    Renderer r(kFrame);
    r.setProject(p);
    const QImage frame = r.renderFrame(0);
    // x = 30 is 50 left of the centre and inside the mask, x = 130 is 50 right of it and outside.
    QVERIFY2(near(frame.pixel(30, 45), left, 3), qPrintable(describe(frame.pixel(30, 45))));
    QVERIFY2(near(frame.pixel(130, 45), right, 3), qPrintable(describe(frame.pixel(130, 45))));
}

void TestRenderer::placementFollowsParents()
{
    Project p = base();
    const int red = addPicture(p, QStringLiteral("red.png"), solid(kFrame, Qt::red));
    const int blue = addPicture(p, QStringLiteral("blue43.png"), solid(QSize(40, 30), Qt::blue));
    const QList<int32_t> tracks = p.trackIds(0);
    Clip &parent = addClip(p, red, tracks[0], 0, 10);
    parent.fx->params[PosX].value = 30;
    // Kept before the child is added, since that may move the parent within the list.
    const int parentId = parent.id;
    Clip &child = addClip(p, blue, tracks[1], 0, 10);
    child.fx->params[Scale].value = 50;
    child.parent = parentId;
    Renderer r(kFrame);
    r.setProject(p);
    // The parent moved 30 right (black shows at its left edge); the 60 x 45
    // child, centred, moves with it to x 80..140.
    const QImage frame = r.renderFrame(0);
    // The child alone would span x = 50 to 110, and the parent's 30 shifts it to 80 to 140. The
    // samples at 75, 84, 136 and 144 bracket both edges; a child that ignored its parent would be
    // blue at 75 and red at 136.
    QVERIFY(near(frame.pixel(10, 45), Qt::black));
    QVERIFY(near(frame.pixel(75, 45), Qt::red));
    QVERIFY2(near(frame.pixel(84, 45), Qt::blue), qPrintable(describe(frame.pixel(84, 45))));
    QVERIFY(near(frame.pixel(136, 45), Qt::blue));
    QVERIFY(near(frame.pixel(144, 45), Qt::red));
}

void TestRenderer::nestedSequenceWithInPoint()
{
    Project p = base();
    const int v = addVideo(p, m_ramp);
    const int inner = p.addSequence(QStringLiteral("Inner"), false);
    Sequence &s = p.sequences.last();
    QCOMPARE(s.id, inner);
    // addClip() writes to the open sequence, so a clip inside another sequence is built by hand
    // and added to that sequence's own list.
    Clip c;
    c.id = p.takeId();
    c.media = v;
    c.track = s.tracks.first().id;
    c.length = 25;
    s.clips.append(c);
    Clip &nested = addClip(p, p.sequenceMedia(inner), p.trackIds(0)[0], 0, 20);
    nested.in = 5;
    Renderer r(kFrame);
    r.setProject(p);
    // The nested clip's in point is added to the frame: 2 + 5 = 7, and below 10 + 5 = 15 inside
    // the inner sequence, which shows the ramp from its start.
    QCOMPARE(testsupport::frameNumberOf(r.renderFrame(2)), 7);
    QCOMPARE(testsupport::frameNumberOf(r.renderFrame(10)), 15);
    Renderer *sub = r.nestedRenderer(*r.currentProject().clip(nested.id), true);
    QVERIFY(sub);
    QCOMPARE(sub->depth(), 1);
    // A nested sequence is drawn on a clear canvas, so that the tracks under it can show where it
    // is empty.
    QVERIFY(sub->isTransparent());
}

void TestRenderer::nestingStopsAtDepthEight_data()
{
    QTest::addColumn<int>("levels");
    QTest::addColumn<bool>("shown");
    QTest::newRow("eight deep") << 8 << true;
    QTest::newRow("nine deep") << 9 << false;
}

void TestRenderer::nestingStopsAtDepthEight()
{
    QFETCH(int, levels);
    QFETCH(bool, shown);
    Project p = base();
    const int red = addPicture(p, QStringLiteral("red.png"), solid(kFrame, Qt::red));
    QList<int> ids;
    for (int i = 0; i < levels; ++i)
        ids.append(p.addSequence(QStringLiteral("Level %1").arg(i + 1), false));
    // Level i holds level i + 1; the deepest holds the picture.
    for (int i = 0; i < levels; ++i) {
        const int media = i + 1 < levels ? p.sequenceMedia(ids[i + 1]) : red;
        // The new sequences are the last ones in the list. If it held one before and eight were
        // added, 9 - 8 + 0 = 1 is the index of the first level. The media id is fetched before
        // this reference is taken.
        Sequence &s = p.sequences[p.sequences.size() - levels + i];
        QCOMPARE(s.id, ids[i]);
        Clip c;
        c.id = p.takeId();
        c.media = media;
        c.track = s.tracks.first().id;
        c.length = 10;
        s.clips.append(c);
    }
    addClip(p, p.sequenceMedia(ids[0]), p.trackIds(0)[0], 0, 10);
    Renderer r(kFrame);
    r.setProject(p);
    // At nine levels the deepest one is not drawn. The frame then stays black instead of red, with
    // no error.
    QCOMPARE(near(r.renderFrame(0).pixel(80, 45), Qt::red), shown);
}

void TestRenderer::portalSeesThroughItsMask()
{
    Project p = base();
    const int red = addPicture(p, QStringLiteral("red.png"), solid(kFrame, Qt::red));
    const int blue = addPicture(p, QStringLiteral("blue.png"), solid(kFrame, Qt::blue));
    const int track = p.trackIds(0)[0];
    Clip &out = addClip(p, red, track, 0, 10);
    Mask window;
    // Kind 8 marks the mask as a window: it selects the part of the outgoing clip that is passed
    // to the stage as the portal picture.
    window.kind = 8;
    ShapeKey k;
    // Around the centre this is the area from x = 60 to 100 and y = 25 to 65, so (80, 45) lies
    // inside it and (10, 10) outside.
    k.points = {QPointF(-20, -20), QPointF(20, -20), QPointF(20, 20), QPointF(-20, 20)};
    window.shapes.append(k);
    out.fx->masks.append(window);
    const int outId = out.id;
    Clip &in = addClip(p, blue, track, 10, 10);
    in.transition.kind = QStringLiteral("portal");
    in.transition.length = 4;

    QImage portal;
    auto context = std::make_shared<EditorContext>();
    context->registerTransition([&](const TransitionPass &pass) {
        portal = pass.portal;
        return pass.incoming;
    });
    Renderer r(kFrame, context);
    r.setProject(p);
    // The transition covers frames 10 to 13, so 11 is inside it.
    r.renderFrame(11);
    QVERIFY(!portal.isNull());
    QCOMPARE(portal.size(), kFrame);
    QVERIFY(near(portal.pixel(80, 45), Qt::red));
    QCOMPARE(qAlpha(portal.pixel(80, 45)), 255);
    QCOMPARE(qAlpha(portal.pixel(10, 10)), 0);

    // Without a window mask there is no portal picture.
    p.clip(outId)->fx->masks.clear();
    r.setProject(p);
    // A picture that is not null is put here first. If the hook were not called, it would still be
    // there and the check below would fail.
    portal = QImage(1, 1, QImage::Format_RGB32);
    r.renderFrame(11);
    QVERIFY(portal.isNull());
}

void TestRenderer::motionBlurSmearsAMovingEdge()
{
    Project p = base();
    const int blue = addPicture(p, QStringLiteral("blue43.png"), solid(QSize(40, 30), Qt::blue));
    Clip &c = addClip(p, blue, p.trackIds(0)[0], 0, 20);
    c.fx->params[Scale].value = 50;
    // Ten project pixels a frame to the right: at frame 5 the 60 x 45 box spans x 100..160.
    c.fx->params[PosX].keys = {Keyframe{0, 0}, Keyframe{10, 100}};
    const int id = c.id;
    Renderer r(kFrame);
    r.setProject(p);
    // Without blur the left edge is sharp at x = 100: 98 is black and 102 is blue.
    const QImage sharp = r.renderFrame(5);
    QVERIFY(near(sharp.pixel(98, 45), Qt::black));
    QVERIFY(near(sharp.pixel(102, 45), Qt::blue));
    // 360 degrees keep the shutter open for a whole frame, from 4.5 to 5.5, and at ten pixels a
    // frame the left edge moves from 95 to 105.
    p.clip(id)->fx->motionBlur = 360;
    p.clip(id)->fx->blurSamples = 1; // counts as 2: the shutter's two ends, x 95 and x 105
    r.setProject(p);
    const QImage blurred = r.renderFrame(5);
    // x = 98 is covered by the first of the two samples and not by the second, so about half of
    // the blue is expected. The range is wide because the exact weight is not the point. x = 92
    // lies outside both and x = 120 inside both.
    const int b = qBlue(blurred.pixel(98, 45));
    QVERIFY2(b > 60 && b < 200, qPrintable(describe(blurred.pixel(98, 45))));
    QVERIFY(near(blurred.pixel(92, 45), Qt::black));
    QVERIFY2(near(blurred.pixel(120, 45), Qt::blue, 4), qPrintable(describe(blurred.pixel(120, 45))));
}

void TestRenderer::titlesDrawnOncePerKey()
{
    Project p = base();
    Clip &c = addTitle(p);
    c.fx->text = QStringLiteral("Hello");
    const int id = c.id;
    // The hook counts its own calls. Within frames 0 to 4 the title looks the same, so one drawing
    // has to serve them all.
    int drawn = 0;
    bool animated = false;
    auto context = std::make_shared<EditorContext>();
    context->registerTitles([&](const TitleRequest &request) {
        ++drawn;
        QImage canvas(request.size, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::white);
        return request.view ? QImage() : canvas;
    });
    // The hook reads the variable each time it is asked, so setting it to true later works without
    // registering again.
    context->registerDesignAnimated([&](const QJsonObject &) { return animated; });
    Renderer r(kFrame, context);
    r.setProject(p);
    for (int f = 0; f < 5; ++f)
        QVERIFY(near(r.renderFrame(f).pixel(80, 45), Qt::white));
    QCOMPARE(drawn, 1);
    r.size = QSize(80, 46);
    r.renderFrame(5);
    // The output size is part of what makes a title picture fit for use again, so the change of
    // size costs one more drawing.
    QCOMPARE(drawn, 2);
    // An animated design is drawn again at every frame.
    p.clip(id)->fx->design = QJsonObject{{QStringLiteral("motion"), 1}};
    animated = true;
    r.setProject(p);
    for (int f = 0; f < 3; ++f)
        r.renderFrame(f);
    // Two drawings from before and one for each of the three frames now.
    QCOMPARE(drawn, 5);
}

void TestRenderer::titleWordsWithPlaceholdersRedraw()
{
    Project p = base();
    Clip &c = addTitle(p);
    // Words that look like the key's own placeholders, then the words those
    // placeholders would have been filled with: two different titles.
    c.fx->text = QStringLiteral("%9");
    // The clip's own reveal value written as text. A key put together by filling placeholders one
    // after another would replace the "%9" in the words with a value such as this, and the two
    // titles would end up with the same key.
    const QString reveal = QStringLiteral("%1").arg(c.fx->param(TextReveal).valueAt(0));
    const int id = c.id;
    QStringList drawnWords;
    auto context = std::make_shared<EditorContext>();
    context->registerTitles([&](const TitleRequest &request) {
        drawnWords.append(request.fx.text);
        QImage canvas(request.size, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::white);
        return canvas;
    });
    Renderer r(kFrame, context);
    r.setProject(p);
    r.renderFrame(0);
    p.clip(id)->fx->text = reveal;
    r.setProject(p);
    r.renderFrame(1);
    // Two entries show that the second title was drawn and not taken from the first one's picture.
    QCOMPARE(drawnWords, QStringList({QStringLiteral("%9"), reveal}));
}

void TestRenderer::titlePictureGoesWithItsClip()
{
    Project p = base();
    Clip &c = addTitle(p);
    c.fx->text = QStringLiteral("Hello");
    const int id = c.id;
    QImage drawn;
    auto context = std::make_shared<EditorContext>();
    context->registerTitles([&](const TitleRequest &request) {
        // Keeps a second handle on the image that is handed to the renderer. QImage shares its
        // data, so isDetached() tells whether anyone else still holds the picture.
        drawn = QImage(request.size, QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::white);
        return drawn;
    });
    Renderer r(kFrame, context);
    r.setProject(p);
    r.renderFrame(0);
    // The renderer keeps the title's picture for the next frame...
    QVERIFY(!drawn.isNull());
    QVERIFY(!drawn.isDetached());
    // Setting the same project again must not throw the picture away.
    r.setProject(p);
    QVERIFY(!drawn.isDetached());
    // ...and lets it go with the clip.
    p.clips.removeIf([id](const Clip &clip) { return clip.id == id; });
    r.setProject(p);
    // The test's own handle is now the last one left.
    QVERIFY(drawn.isDetached());
}

void TestRenderer::broadcastSafeLegalizes()
{
    Project p = base();
    const int red = addPicture(p, QStringLiteral("red.png"), solid(kFrame, Qt::red));
    const int inner = p.addSequence(QStringLiteral("Inner"), false);
    Sequence &s = p.sequences.last();
    Clip c;
    c.id = p.takeId();
    c.media = red;
    c.track = s.tracks.first().id;
    c.length = 10;
    s.clips.append(c);
    addClip(p, p.sequenceMedia(inner), p.trackIds(0)[0], 0, 10);
    int calls = 0;
    auto context = std::make_shared<EditorContext>();
    // The hook paints the whole picture gray, so its effect cannot be missed, and counts how often
    // it runs.
    context->registerLegalize([&](QImage &picture) {
        ++calls;
        picture.fill(Qt::gray);
    });
    Renderer r(kFrame, context);
    r.setProject(p);
    QVERIFY(near(r.renderFrame(0).pixel(80, 45), Qt::red));
    // With broadcastSafe off the hook is not called, neither for the nested sequence nor for the
    // frame.
    QCOMPARE(calls, 0);
    p.broadcastSafe = true;
    r.setProject(p);
    const QImage frame = r.renderFrame(0);
    // Once for the nested sequence's picture, once for the whole frame.
    QCOMPARE(calls, 2);
    QVERIFY(near(frame.pixel(80, 45), Qt::gray));
}

void TestRenderer::cameraOverrideBelongsToItsRenderer()
{
    Project p = base();
    const int blue = addPicture(p, QStringLiteral("blue43.png"), solid(QSize(40, 30), Qt::blue));
    Clip &layer = addClip(p, blue, p.trackIds(0)[0], 0, 10);
    layer.fx->is3d = true;
    Media camera;
    camera.generator = QStringLiteral("camera");
    // A clip whose generator is "camera" shows no picture of its own but sets the view for layers
    // with is3d set, here with its default values.
    addClip(p, p.addMedia(camera), p.trackIds(0)[1], 0, 10);
    Renderer plain(kFrame);
    plain.setProject(p);
    const QImage before = plain.renderFrame(3);
    QVERIFY(near(before.pixel(80, 45), Qt::blue));

    // Declared before the renderer that receives its address, so it is destroyed after that
    // renderer.
    CameraPose pose;
    pose.x = 60; // the camera moves right: the layer leaves the centre
    Renderer moved(kFrame);
    moved.setProject(p);
    moved.setCameraOverride(&pose);
    QVERIFY(moved.hasCameraOverride());
    const QImage shifted = moved.renderFrame(3);
    QVERIFY2(near(shifted.pixel(80, 45), Qt::black), qPrintable(describe(shifted.pixel(80, 45))));
    // The override is in force only while its own renderer draws. If it were still active here,
    // the frame drawn next by the other renderer would be shifted too.
    QVERIFY(!cameraOverrideActive());
    // Another renderer on the same thread keeps the camera clips.
    QCOMPARE(plain.renderFrame(3), before);
    // A null pointer removes the override, and the frame must then equal the first one exactly.
    moved.setCameraOverride(nullptr);
    QCOMPARE(moved.renderFrame(3), before);
}

// Runs the tests with a core application and no window system, so they work on machines without a
// display. Pictures have to stay QImage here, since QPixmap needs a GUI application. The include
// below it brings in the code moc generates for the Q_OBJECT class defined in this source file.
QTEST_GUILESS_MAIN(TestRenderer)
#include "tst_renderer.moc"
