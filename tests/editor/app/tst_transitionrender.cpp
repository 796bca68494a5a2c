// The program's --render with the transitions and the drawing painter
// installed: a dissolve and a dip between two clips, a drawing saved and
// reopened.

#include "editor/effects/mytransitions.h"
#include "editor/effects/transitioninstall.h"
#include "editor/model/editorcontext.h"
#include "editor/model/project.h"
#include "editor/render/framecache.h"
#include "tests/support/mediafixtures.h"
#include "tests/support/programrun.h"
#include "tests/support/tempdatadir.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QtTest>

using namespace editor;

// Two ways of checking are used. The picture cases save a project, run the program on it and read
// one pixel, while the frame key cases compare signatures worked out in this process.
class TestTransitionRender : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void transitions_data();
    void transitions();
    void drawing_data();
    void drawing();
    void frameKeysFollowTheLumaPicture();
    void frameKeysFollowMyTransitionsAlone();

private:
    int32_t stillMedia(Project &p, const QString &name, QColor colour);
    QRgb renderedAt(const Project &project, qint64 frame, QPoint at);

    testsupport::TempDataDir m_home;
};

namespace {

// Makes a clip with a fresh id but does not add it to the project, so a caller can still set a
// transition or a drawing before appending a copy. Start and length are in frames.
Clip clipOf(Project &p, int32_t media, int32_t track, qint64 start, qint64 length)
{
    Clip c;
    c.id = p.takeId();
    c.media = media;
    c.track = track;
    c.start = start;
    c.length = length;
    return c;
}

} // namespace

void TestTransitionRender::initTestCase()
{
    QVERIFY(m_home.isValid());
}

// Adds a still of one colour to the project. The file is written only once for each name, so a
// name must always go with the same colour: a second colour under it would show the first.
int32_t TestTransitionRender::stillMedia(Project &p, const QString &name, QColor colour)
{
    const QString path = m_home.filePath(name);
    QImage picture(160, 90, QImage::Format_RGB32);
    picture.fill(colour);
    if (!QFile::exists(path))
        testsupport::makePicture(path, picture);
    Media m;
    m.path = path;
    m.hasVideo = true;
    m.still = true;
    m.size = picture.size();
    return p.addMedia(m);
}

// Saves the project, has the program render one frame and returns the pixel at the given point.
// The file names are fixed, so each call replaces the files of the last.
QRgb TestTransitionRender::renderedAt(const Project &project, qint64 frame, QPoint at)
{
    const QString projectPath = m_home.filePath(QStringLiteral("render.jorvedit"));
    QFile f(projectPath);
    if (!f.open(QIODevice::WriteOnly))
        return 0;
    f.write(project.writeDocument());
    f.close();
    const QString out = m_home.filePath(QStringLiteral("out.png"));
    // A picture left by an earlier row could otherwise be read as this run's result if the program
    // wrote none.
    QFile::remove(out);
    const testsupport::ProgramRun run = testsupport::runProgram(
        QStringLiteral("JorvEditor"),
        {QStringLiteral("--render"), out, QStringLiteral("--at"), QString::number(frame), projectPath}, m_home);
    // This only logs the program's output; the caller's colour comparison decides whether the case
    // passes.
    if (run.out != QStringLiteral("OK render\n"))
        qWarning() << run.out << run.err;
    return QImage(out).pixel(at);
}

// The transition covers 25 frames from 50 and is taken at the middle of each frame. Frame 50 is
// 0.5 / 25 = 2% in, so red is still about 250. Frame 62 is 12.5 / 25 = half way, which gives 127
// of each. Frame 75 is the first one past the end and shows pure blue.
void TestTransitionRender::transitions_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("color");
    QTest::addColumn<int>("frame");
    QTest::addColumn<QColor>("expected");
    QTest::newRow("dissolve 50") << "dissolve" << "" << 50 << QColor(250, 0, 4);
    QTest::newRow("dissolve 62") << "dissolve" << "" << 62 << QColor(127, 0, 127);
    QTest::newRow("dissolve 75") << "dissolve" << "" << 75 << QColor(0, 0, 255);
    // Half way through a dip neither clip shows, only the dip colour.
    QTest::newRow("dip white 62") << "dip" << "#ffffff" << 62 << QColor(255, 255, 255);
}

void TestTransitionRender::transitions()
{
    QFETCH(QString, kind);
    QFETCH(QString, color);
    QFETCH(int, frame);
    QFETCH(QColor, expected);
    Project p;
    p.size = QSize(1920, 1080);
    p.fps = 25;
    const int32_t v1 = p.trackIds(0).constFirst();
    const int32_t red = stillMedia(p, QStringLiteral("red.png"), Qt::red);
    const int32_t blue = stillMedia(p, QStringLiteral("blue.png"), Qt::blue);
    // Red fills frames 0 to 49 and blue 50 to 99, so the clips meet at 50 without overlapping.
    p.clips.append(clipOf(p, red, v1, 0, 50));
    Clip b = clipOf(p, blue, v1, 50, 50);
    QJsonObject tr {{"kind", kind}, {"length", "25"}, {"ease", 0}};
    // The dissolve rows leave the member out entirely instead of writing an empty colour.
    if (!color.isEmpty())
        tr.insert("color", color);
    // The transition belongs to the incoming clip, and must be set before the append, which stores
    // a copy.
    b.transition = Transition::fromJson(tr);
    p.clips.append(b);
    p.sortClips();
    const QRgb got = renderedAt(p, frame, QPoint(960, 540));
    QCOMPARE(QColor(got), expected);
}

// The fade lasts 1 second, or 25 frames, up to the clip's end at 100. At frame 90 there are 10
// left, so the green drawing is at 10 / 25 = 40%, about 101, with red showing through at about
// 154. Frame 10 is before the fade and gives full green.
void TestTransitionRender::drawing_data()
{
    QTest::addColumn<int>("frame");
    QTest::addColumn<QColor>("expected");
    QTest::newRow("drawn") << 10 << QColor(0, 255, 0);
    QTest::newRow("fading") << 90 << QColor(154, 101, 0);
}

void TestTransitionRender::drawing()
{
    QFETCH(int, frame);
    QFETCH(QColor, expected);
    Project p;
    p.size = QSize(1920, 1080);
    p.fps = 25;
    // The still goes on the first picture track and the drawing on the second, which is laid over
    // it.
    const int32_t v1 = p.trackIds(0).at(0), v2 = p.trackIds(0).at(1);
    const int32_t red = stillMedia(p, QStringLiteral("red.png"), Qt::red);
    Media m;
    m.generator = QStringLiteral("drawing");
    m.hasVideo = true;
    const int32_t drawingMedia = p.addMedia(m);
    p.clips.append(clipOf(p, red, v1, 0, 100));
    Clip d = clipOf(p, drawingMedia, v2, 0, 100);
    d.fx->drawing =
        Drawing::fromJson(QJsonObject{{"strokes",
                                       QJsonArray{QJsonObject{{"tool", "rectangle"},
                                                              {"colour", "#00ff00"},
                                                              {"width", 20},
                                                              {"p", QJsonArray{0.25, 0.25, 0, 0.75, 0.75, 0}}}}},
                                      {"fadeOut", 1}});
    // Stops here if the stroke was not read, instead of failing later on a colour.
    QCOMPARE(d.fx->drawing.strokes.size(), 1);
    p.clips.append(d);
    p.sortClips();
    // The rectangle runs from 0.25 to 0.75 of the frame each way, so its left edge is at 0.25 *
    // 1920 = 480. The point is half way down that edge, on the 20-wide line.
    QCOMPARE(QColor(renderedAt(p, frame, QPoint(480, 540))), expected);
}

// The project stays the same between the two signatures; only the picture file behind its path
// changes. Cached frames would go stale if the key followed the path alone.
void TestTransitionRender::frameKeysFollowTheLumaPicture()
{
    Project p;
    p.size = QSize(320, 180);
    p.fps = 25;
    const int32_t v1 = p.trackIds(0).constFirst();
    const int32_t red = stillMedia(p, QStringLiteral("red.png"), Qt::red);
    p.clips.append(clipOf(p, red, v1, 0, 50));
    Clip b = clipOf(p, red, v1, 50, 50);
    const QString luma = m_home.filePath(QStringLiteral("luma.png"));
    QImage grey(8, 8, QImage::Format_RGB32);
    grey.fill(Qt::black);
    QVERIFY(grey.save(luma));
    b.transition = Transition::fromJson(QJsonObject {{"kind", "luma"}, {"length", "25"}, {"image", luma}});
    p.clips.append(b);
    p.sortClips();
    FrameSignature before, after;
    frameSignature(before, p);
    // The new picture differs in size as well as in colour.
    grey = QImage(16, 16, QImage::Format_RGB32);
    grey.fill(Qt::white);
    QVERIFY(grey.save(luma));
    frameSignature(after, p);
    // Only the segment of the clip that uses the picture may change, so the shared base has to
    // stay equal. The segment is looked up by clip id in each signature separately.
    QCOMPARE(after.base, before.base);
    QVERIFY(after.segments.at(after.index.value(b.id)).hash != before.segments.at(before.index.value(b.id)).hash);
}

// The project has no clips, so a change in the base can only come from the context's stored
// transitions.
void TestTransitionRender::frameKeysFollowMyTransitionsAlone()
{
    const QString folder = m_home.filePath(QStringLiteral("data"));
    QVERIFY(QDir().mkpath(folder));
    const QString file = QDir(folder).filePath(QStringLiteral("transitions.json"));
    EditorContext context;
    // The store's file sits in the same folder as the settings written below, so a key that
    // followed the whole folder would change too early.
    installTransitions(context, file);
    Project p;
    p.size = QSize(320, 180);
    FrameSignature first, second, third;
    frameSignature(first, p, {}, context);
    // Settings and autosaves beside it change no picture.
    QFile settings(QDir(folder).filePath(QStringLiteral("editor.ini")));
    QVERIFY(settings.open(QIODevice::WriteOnly));
    settings.write("[x]\na=1\n");
    settings.close();
    frameSignature(second, p, {}, context);
    QCOMPARE(second.base, first.base);
    MyTransitionsStore &mine = *context.myTransitions();
    const qint64 revision = mine.revision();
    Transition t;
    t.kind = QStringLiteral("wipe");
    t.length = 10;
    QVERIFY(mine.add(QStringLiteral("Mine"), t));
    // Adding one transition moves the revision by exactly one.
    QCOMPARE(mine.revision(), revision + 1);
    frameSignature(third, p, {}, context);
    // The base changes although the project doesn't use the new transition.
    QVERIFY(third.base != first.base);
}

QTEST_GUILESS_MAIN(TestTransitionRender)
#include "tst_transitionrender.moc"
