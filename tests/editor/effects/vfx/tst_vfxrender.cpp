// The VFX tools, simulations and particle clips through the renderer as the
// program installs them, and the program's --render of the same project.
#include "editor/app/effectengine.h"
#include "editor/effects/particles/particles.h"
#include "editor/effects/toolcatalogue.h"
#include "editor/effects/tools.h"
#include "editor/graphics/motion/motiongraphics.h"
#include "editor/model/editorcontext.h"
#include "editor/render/renderer.h"
#include "tests/support/programrun.h"
#include "tests/support/tempdatadir.h"

#include <QFile>
#include <QPainter>
#include <QtTest>

using namespace editor;

// The tests build small projects at 25 frames a second, so frame 25 lies one second in, and judge
// the pixels rendered from them, in this process or by the program.
class TestVfxRender : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void keyedGreenShowsTheTrackBelow();
    void particleClipsStartEmpty();
    void simulationsRepeatAfterLaterFrames_data();
    void simulationsRepeatAfterLaterFrames();
    void hugeRateRendersAsItsRow();
    void cgiObjectOverTheTrackBelow();
    void programRendersTheKey();

private:
    // initTestCase() fills this once and the renderers of all tests share it, so two renderers
    // differ in their own state but not in the engine behind them.
    std::shared_ptr<EditorContext> m_context;
    // Holds the stills that the projects name by path, so it has to outlive the renders that read
    // them.
    testsupport::TempDataDir m_dir;
};

namespace {

const QSize kSize(320, 180);

// The media entry carries the path and size, not the pixels, so the picture has to be on disk
// before a render asks for it.
int32_t still(Project &p, const QString &path, const QImage &picture)
{
    picture.save(path);
    Media m;
    m.path = path;
    m.hasVideo = true;
    m.still = true;
    m.size = picture.size();
    return p.addMedia(m);
}

// Unlike still(), this sets no path: the name says what draws the picture, "vfx" for a clip whose
// tools make it and "particles" for a particle clip.
int32_t generator(Project &p, const QString &name)
{
    Media m;
    m.generator = name;
    m.hasVideo = true;
    m.still = true;
    return p.addMedia(m);
}

// Track index 1 lies above index 0, which the tests rely on to put an effect over its background.
// The reference points into the project, so callers finish with it before they place another clip.
Clip &place(Project &p, int32_t media, int track)
{
    const int32_t id = p.placeMedia(media, 0, 200, 0, p.trackIds(0)[track], 0, false).value(0);
    return *p.clip(id);
}

FxTool tool(const QString &id)
{
    return afx::defaultTool(afx::toolIndex(id));
}

} // namespace

void TestVfxRender::initTestCase()
{
    m_context = std::make_shared<EditorContext>();
    installEffectEngine(*m_context);
}

// Both key tests render this project and so can expect the same pixels. Red lies below a pure
// green screen with a 40 by 40 patch that covers x 140 to 179 and y 70 to 109. That puts (160, 90)
// inside the patch and (10, 10) on the green.
Project keyProject(const QString &folder)
{
    Project p;
    p.size = kSize;
    p.fps = 25;
    QImage red(kSize, QImage::Format_RGB32);
    red.fill(Qt::red);
    QImage screen(kSize, QImage::Format_RGB32);
    screen.fill(qRgb(0, 255, 0));
    // The painter is a temporary, so it has ended and the patch is finished before still() saves
    // the picture.
    QPainter(&screen).fillRect(QRect(140, 70, 40, 40), QColor(204, 179, 128));
    place(p, still(p, folder + QStringLiteral("/red.png"), red), 0);
    Clip &top = place(p, still(p, folder + QStringLiteral("/screen.png"), screen), 1);
    FxTool key = tool(QStringLiteral("greenScreen"));
    key.v[3] = key.v[4] = 0;
    top.fx->tools = {key};
    return p;
}

void TestVfxRender::keyedGreenShowsTheTrackBelow()
{
    Renderer r(kSize, m_context);
    r.setProject(keyProject(m_dir.path()));
    // In RGB32 pixel() reports full alpha, so the results compare directly with qRgb().
    const QImage frame = r.renderFrame(10).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(frame.pixel(10, 10), qRgb(255, 0, 0));
    // The patch is kept but not untouched: its green comes down from 179 to 174 while red 204 and
    // blue 128 stay.
    QCOMPARE(frame.pixel(160, 90), qRgb(204, 174, 128));
}

void TestVfxRender::particleClipsStartEmpty()
{
    Project p;
    p.size = kSize;
    p.fps = 25;
    QImage grey(kSize, QImage::Format_RGB32);
    grey.fill(qRgb(40, 40, 40));
    place(p, still(p, m_dir.path() + QStringLiteral("/grey.png"), grey), 0);
    // This renderer gets the project before the particle clip is placed, so it goes on giving the
    // bare grey to compare with.
    Renderer plain(kSize, m_context);
    plain.setProject(p);
    const QImage under = plain.renderFrame(0);
    Particles::applyPreset(*place(p, generator(p, QStringLiteral("particles")), 1).fx, 2);
    Renderer r(kSize, m_context);
    r.setProject(p);
    QCOMPARE(r.renderFrame(0), under);
    // Frame 60 is 2.4 seconds in. Without this check a particle clip that draws nothing at all
    // would pass.
    QVERIFY(r.renderFrame(60) != plain.renderFrame(60));
}

void TestVfxRender::simulationsRepeatAfterLaterFrames_data()
{
    QTest::addColumn<QString>("id");
    for (const char *id :
         {"smokeSim", "fireSim", "explosionSim", "hairSim", "crowdSim", "particleSim", "weatherSim", "mattePainting"})
        QTest::newRow(id) << QString::fromLatin1(id);
}

// A simulation builds on earlier moments, so frames asked for out of order could leak state into
// one another. The order 30, 0, 60, 30 jumps back and forward in time, and the last frame 30 has
// to match the first pixel for pixel.
void TestVfxRender::simulationsRepeatAfterLaterFrames()
{
    QFETCH(QString, id);
    Project p;
    p.size = kSize;
    p.fps = 25;
    place(p, generator(p, QStringLiteral("vfx")), 1).fx->tools = {tool(id)};
    Renderer r(kSize, m_context);
    r.setProject(p);
    const QImage at30 = r.renderFrame(30);
    // mattePainting is excused from changing over time, but its frame 0 is still rendered, because
    // the left side is evaluated first.
    QVERIFY(at30 != r.renderFrame(0) || id == QLatin1String("mattePainting"));
    r.renderFrame(60);
    QCOMPARE(r.renderFrame(30), at30);
    // A renderer with no frames behind it must arrive at the same frame 30, so the result cannot
    // hang on what was drawn earlier.
    Renderer other(kSize, m_context);
    other.setProject(p);
    QCOMPARE(other.renderFrame(30), at30);
}

// Slot 1 is the particle rate, which is held to at most 400. A rate of 1e9 has to be brought down
// to that on its way to the simulation, so both renders must be identical.
void TestVfxRender::hugeRateRendersAsItsRow()
{
    Project p;
    p.size = kSize;
    p.fps = 25;
    Clip &c = place(p, generator(p, QStringLiteral("vfx")), 1);
    FxTool sim = tool(QStringLiteral("particleSim"));
    sim.v[1] = 1e9;
    c.fx->tools = {sim};
    Renderer r(kSize, m_context);
    r.setProject(p);
    const QImage huge = r.renderFrame(25);
    p.clips.last().fx->tools.first().v[1] = 400;
    r.setProject(p);
    QCOMPARE(huge, r.renderFrame(25));
}

void TestVfxRender::cgiObjectOverTheTrackBelow()
{
    int first = 0;
    // Only the first index of group 13 is wanted, so the returned value is dropped. If that kind
    // and its neighbour preview alike, there is no object to look for and the test is skipped.
    MotionGraphics::kindsIn(13, &first);
    if (MotionGraphics::preview(first, kSize, 1.6) == MotionGraphics::preview(first + 1, kSize, 1.6))
        QSKIP("the motion-graphic painter draws no 3D objects in this build");
    Project p;
    p.size = kSize;
    p.fps = 25;
    QImage grey(kSize, QImage::Format_RGB32);
    grey.fill(qRgb(40, 40, 40));
    place(p, still(p, m_dir.path() + QStringLiteral("/under.png"), grey), 0);
    place(p, generator(p, QStringLiteral("vfx")), 1).fx->tools = {tool(QStringLiteral("cgi"))};
    Renderer r(kSize, m_context);
    r.setProject(p);
    const QImage frame = r.renderFrame(25).convertToFormat(QImage::Format_RGB32);
    // The object sits a little below the centre (Y 5 %) and leaves the corners to the track below.
    QCOMPARE(frame.pixel(2, 2), qRgb(40, 40, 40));
    QCOMPARE(frame.pixel(kSize.width() - 3, kSize.height() - 3), qRgb(40, 40, 40));
    // The loop covers the middle half each way, x 80 to 239 and y 45 to 134, which is 14400
    // pixels. More than 100 must differ from the grey, which shows an object without fixing its
    // shape.
    int changed = 0;
    for (int y = kSize.height() / 4; y < kSize.height() * 3 / 4; ++y)
        for (int x = kSize.width() / 4; x < kSize.width() * 3 / 4; ++x)
            changed += frame.pixel(x, y) != qRgb(40, 40, 40);
    QVERIFY(changed > 100);
    // It turns with the clip time.
    QVERIFY(r.renderFrame(50) != r.renderFrame(25));
}

void TestVfxRender::programRendersTheKey()
{
    const Project p = keyProject(m_dir.path());
    const QString file = m_dir.path() + QStringLiteral("/key.jorvedit");
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(p.writeDocument());
    // Closing flushes the document to disk before the program, a separate process, opens it.
    out.close();
    const QString png = m_dir.path() + QStringLiteral("/out.png");
    const testsupport::ProgramRun run =
        testsupport::runProgram(QStringLiteral("JorvEditor"),
                                {QStringLiteral("--render"), png, QStringLiteral("--at"), QStringLiteral("10"), file},
                                m_dir);
    QCOMPARE(run.out, QStringLiteral("OK render\n"));
    const QImage shot = QImage(png).convertToFormat(QImage::Format_RGB32);
    // The frame and the two points are those of keyedGreenShowsTheTrackBelow(), so the program and
    // the renderer in this process cannot drift apart on the key.
    QCOMPARE(shot.pixel(10, 10), qRgb(255, 0, 0));
    QCOMPARE(shot.pixel(160, 90), qRgb(204, 174, 128));
}

QTEST_MAIN(TestVfxRender)
#include "tst_vfxrender.moc"
