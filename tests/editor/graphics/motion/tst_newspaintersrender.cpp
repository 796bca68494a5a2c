// The program's --render with story cards, compositing looks and a map over a
// red still: the footage stays where the looks leave it open; and its
// --playtest of a story card and a bar race over an H.264 video.

#include "editor/graphics/motion/motiongraphics.h"
#include "editor/model/project.h"
#include "tests/support/mediafixtures.h"
#include "tests/support/programrun.h"
#include "tests/support/renderoverstill.h"
#include "tests/support/tempdatadir.h"

#include <QFile>
#include <QtTest>

using namespace editor;

// Lets the program itself render single frames of projects that put a generated overlay on a red
// still, and probes the result: a red pixel means the still shows through. The helper project
// builds such a document and rendered runs the program on it for one frame. The last test builds
// its project by hand instead, saves it and starts the program in play mode. All of them work in
// the one directory m_home, which initTestCase checks first.
class TestNewsPaintersRender : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void wideStoryCard();
    void uprightStoryCard();
    void circleWindow();
    void mapCoversTheStill();
    void playsOverVideo();

private:
    Project project(QSize size, int kind, const QString &text);
    QImage rendered(const Project &project, qint64 frame);

    testsupport::TempDataDir m_home;
};

namespace {

// Length of the generated clips in frames; the frames asked for below, 50 and 75, have to stay
// inside it.
constexpr qint64 kLength = 200;
const QString kStory = QStringLiteral("BREAKING\nA headline of a few words\nMonday\nCity desk\nRead on\nJORV World");

// Gives -1 if kindsIn sets no first kind. Later looks of a category are reached by adding to the
// result.
int firstOf(int category)
{
    int first = -1;
    MotionGraphics::kindsIn(category, &first);
    return first;
}

bool isRed(QRgb p)
{
    // An exact match, so red blended with an overlay does not count. QColor made from a QRgb
    // ignores alpha, so only the colour is compared.
    return QColor(p) == QColor(Qt::red);
}

} // namespace

void TestNewsPaintersRender::initTestCase()
{
    // When this fails, Qt Test skips the other tests instead of running each without a directory.
    QVERIFY(m_home.isValid());
}

Project TestNewsPaintersRender::project(QSize size, int kind, const QString &text)
{
    return testsupport::generatedOverRedStill(m_home, size, QStringLiteral("motion"), kind, text, kLength);
}

QImage TestNewsPaintersRender::rendered(const Project &project, qint64 frame)
{
    return testsupport::renderedByProgram(m_home, project, frame, QStringLiteral("story.jorvedit"));
}

void TestNewsPaintersRender::wideStoryCard()
{
    const QImage image = rendered(project(QSize(1920, 1080), firstOf(19), kStory), 75);
    QCOMPARE(image.size(), QSize(1920, 1080));
    // The card stands at the right: everything left of it is the still.
    for (int y = 0; y < 1080; y += 4) {
        // On this frame the card starts at about x 1141, so the scan ends a few pixels before its
        // edge.
        for (int x = 0; x < 1136; x += 4)
            QVERIFY(isRed(image.pixel(x, y)));
    }
    QVERIFY(!isRed(image.pixel(1200, 100)));
    // The middle of the picture window shows the still.
    QVERIFY(isRed(image.pixel(1420, 587)));
}

void TestNewsPaintersRender::uprightStoryCard()
{
    const QImage image = rendered(project(QSize(540, 960), firstOf(19), kStory), 75);
    QCOMPARE(image.size(), QSize(540, 960));
    QVERIFY(!isRed(image.pixel(0, 0)));
    QVERIFY(!isRed(image.pixel(539, 959)));
    // The window (60, 640, 960, 820) of the card's 1080 x 1920 units, at half size.
    QVERIFY(isRed(image.pixel(270, 525)));
}

void TestNewsPaintersRender::circleWindow()
{
    const QImage image = rendered(project(QSize(640, 360), firstOf(14) + 3, QString()), 50);
    QVERIFY(isRed(image.pixel(320, 180)));
    // Still open 150 pixels from the centre, where half the frame's height is 180, so a much
    // smaller circle fails.
    QVERIFY(isRed(image.pixel(320 + 150, 180)));
    QVERIFY(!isRed(image.pixel(5, 5)));
}

void TestNewsPaintersRender::mapCoversTheStill()
{
    const QImage image = rendered(project(QSize(640, 360), firstOf(18), QString()), 75);
    int red = 0;
    for (int y = 0; y < 360; y += 6) {
        // Adds 1 for each red sample among 107 x 60 points, so a failure reports how many showed
        // through.
        for (int x = 0; x < 640; x += 6)
            red += isRed(image.pixel(x, y));
    }
    QCOMPARE(red, 0);
}

void TestNewsPaintersRender::playsOverVideo()
{
    constexpr int kFrames = 50;
    const QString video = m_home.filePath(QStringLiteral("ground.mp4"));
    testsupport::VideoSpec spec;
    spec.width = 320;
    spec.height = 180;
    spec.frames = kFrames;
    QString error;
    QVERIFY2(testsupport::makeVideo(video, spec, &error), qPrintable(error));
    Project p;
    p.size = QSize(320, 180);
    p.fps = 25;
    // Three tracks are needed, one for the video and one for each overlay. The ids are read after
    // the loop so that added tracks are included.
    while (p.trackIds(0).size() < 3)
        p.addTrack(0);
    const QList<int32_t> tracks = p.trackIds(0);
    Media ground;
    ground.path = video;
    ground.hasVideo = true;
    ground.size = p.size;
    ground.fps = 25;
    // A frame lasts 40000 microseconds at 25 frames a second, so 50 frames make 2 seconds.
    ground.durationUs = kFrames * 40000LL;
    const int32_t groundId = p.addMedia(ground);
    Media motion;
    motion.generator = QStringLiteral("motion");
    motion.hasVideo = true;
    const int32_t motionId = p.addMedia(motion);
    Clip under;
    under.id = p.takeId();
    under.media = groundId;
    under.track = tracks.at(0);
    under.length = kFrames;
    p.clips.append(under);
    int n = 1;
    // Both clips share one generated medium, and the kind in each clip's effects tells them apart.
    // They take tracks 1 and 2, as the video has track 0.
    for (const int kind : {firstOf(19), firstOf(11)}) {
        Clip over;
        over.id = p.takeId();
        over.media = motionId;
        over.track = tracks.at(n++);
        over.length = kFrames;
        over.fx->overlay = kind;
        p.clips.append(over);
    }
    // The clips were appended straight to the list, so they are put in order before the document
    // is written.
    p.sortClips();
    const QString path = m_home.filePath(QStringLiteral("play.jorvedit"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(p.writeDocument());
    // Closing writes out what is still buffered; the program started next reads the file from
    // disk.
    f.close();
    const testsupport::ProgramRun run =
        testsupport::runProgram(QStringLiteral("JorvEditor"), {QStringLiteral("--playtest"), path}, m_home);
    QCOMPARE(run.code, 0);
    // How far three seconds of play get depends on the machine's load; that it plays does not.
    static const QRegularExpression played(QStringLiteral("^played to frame [1-9][0-9]* of 50, "));
    QVERIFY2(played.match(run.out).hasMatch(), qPrintable(run.out + run.err));
}

// This process only reads pixels and needs no gui application; the overlays are drawn by the
// program it starts.
QTEST_GUILESS_MAIN(TestNewsPaintersRender)
#include "tst_newspaintersrender.moc"
