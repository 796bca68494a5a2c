// The effect engine installed on a program context: the renderer's effect and
// tool stages, the script tools' effects and the program's --render.

#include "editor/app/effectengine.h"
#include "editor/effects/videoeffects.h"
#include "editor/model/animationeffects.h"
#include "editor/model/editorcontext.h"
#include "editor/model/project.h"
#include "editor/render/renderer.h"
#include "editor/render/scripttools.h"
#include "tests/support/mediafixtures.h"
#include "tests/support/programrun.h"
#include "tests/support/tempdatadir.h"

#include <QProcess>
#include <QtTest>

#include <memory>

using namespace editor;

namespace {

// The tests work on this small size; its middle column is 80 and its middle row 45, the row
// scriptBlurInBlursThePicture samples.
const QSize kFrame(160, 90);

// Black left half, white right half: any blur softens the edge in the middle.
QImage edgePicture(QSize size)
{
    QImage p(size, QImage::Format_RGB32);
    p.fill(Qt::black);
    for (int y = 0; y < size.height(); ++y)
        for (int x = size.width() / 2; x < size.width(); ++x)
            p.setPixel(x, y, qRgb(255, 255, 255));
    return p;
}

// Starts from the effect's default parameters and overwrites them from the front, so values may be
// shorter than the list: {6} for gaussianBlur sets its first parameter and leaves the others at
// their defaults. Values past the last parameter are dropped. The id must be known to
// videoEffectIndex.
FxEffect effect(const QString &id, const QList<double> &values)
{
    FxEffect fx = defaultFxEffect(videoEffectIndex(id));
    for (qsizetype i = 0; i < values.size() && i < fx.params.size(); ++i)
        fx.params[i].value = values.at(i);
    return fx;
}

// The largest difference of red, green or blue over the pixels at least `margin` from every edge.
int largestDifference(const QImage &a, const QImage &b, int margin)
{
    // Stays 0 when the margin leaves no pixels, and b must be at least as large as a, so callers
    // check both sizes first.
    int worst = 0;
    for (int y = margin; y < a.height() - margin; ++y)
        for (int x = margin; x < a.width() - margin; ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            worst = std::max({worst, qAbs(qRed(p) - qRed(q)), qAbs(qGreen(p) - qGreen(q)), qAbs(qBlue(p) - qBlue(q))});
        }
    return worst;
}

} // namespace

class TestEffectEngine : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void rendererRunsTheClipsEffects_data();
    void rendererRunsTheClipsEffects();
    void projectsWithoutEffectsRenderAsBefore();
    void scriptBlurInBlursThePicture();
    void eachClipsEffectsReadItsOwnLength();
    void scriptEffectsEqualTheDirectCall();
    void renderModeMatchesFfmpegBoxblur();

private:
    // Builds a one-second project with a single still clip that carries the given effects.
    Project stillProject(const QString &name, const QImage &picture, const QList<FxEffect> &effects);

    testsupport::TempDataDir m_home;
    // Shared by the renderers and the direct script calls, so they all see the same installed
    // tools.
    std::shared_ptr<EditorContext> m_context;
};

// Runs before the other tests, which rely on the context and on the two probe tools made here.
void TestEffectEngine::initTestCase()
{
    QVERIFY(m_home.isValid());
    // A script effect that shows the clip length it was given, 20 levels of red a second.
    QVERIFY(QDir().mkpath(m_home.filePath(QStringLiteral("scripts"))));
    QFile probe(m_home.filePath(QStringLiteral("scripts/probe.js")));
    QVERIFY(probe.open(QIODevice::WriteOnly));
    // One file declares two tools. lenProbe turns the clip length into a colour, so 3 s gives red
    // 60 and 1 s gives red 20. blurProbe calls two built-in effects in a fixed order, which
    // scriptEffectsEqualTheDirectCall repeats from C++.
    probe.write("tool({ id: 'lenProbe', folder: 'Mine', name: 'Length', "
                "frame: function (pic, p, t) { pic.fill(rgba(t.len * 20, 0, 0, 1)); } });\n"
                "tool({ id: 'blurProbe', folder: 'Mine', name: 'Blur', "
                "frame: function (pic) { pic.effect('gaussianBlur', [6, 0]); pic.effect('posterize', [3]); } });\n");
    // Closed before the engine is installed, so the whole script is on disk by then.
    probe.close();
    m_context = std::make_shared<EditorContext>();
    m_context->setScriptEffectsFolder(m_home.filePath(QStringLiteral("effects")));
    installEffectEngine(*m_context);
    // Built-in effects go by their plain id and script tools by "js:" and their id. effect() looks
    // ids up without checking them, so a failed installation should stop the run here.
    QVERIFY(videoEffectIndex(QStringLiteral("boxBlur")) >= 0);
    QVERIFY(videoEffectIndex(QStringLiteral("js:blurIn")) >= 0);
}

Project TestEffectEngine::stillProject(const QString &name, const QImage &picture, const QList<FxEffect> &effects)
{
    const QString path = m_home.filePath(name);
    // The picture is written only once per name, so tests that share a name must pass the same
    // picture. noise.png is always made from seed 7 and edge.png from edgePicture.
    if (!QFile::exists(path))
        testsupport::makePicture(path, picture);
    Project p;
    p.size = picture.size();
    p.fps = 25;
    Media m;
    m.path = path;
    m.hasVideo = true;
    m.still = true;
    m.size = picture.size();
    const int media = p.addMedia(m);
    Clip c;
    c.id = p.takeId();
    c.media = media;
    c.track = p.trackIds(0).constFirst();
    // 25 frames at 25 frames a second make one second.
    c.length = 25;
    c.fx->effects = effects;
    p.clips.append(c);
    p.sortClips();
    return p;
}

void TestEffectEngine::rendererRunsTheClipsEffects_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QList<double>>("values");
    // The two values are the radius and the number of passes, as in the comparison with FFmpeg
    // below.
    QTest::newRow("box blur") << "boxBlur" << QList<double>{4, 3};
    QTest::newRow("gaussian blur") << "gaussianBlur" << QList<double>{6};
    // An empty list leaves whatever defaults the effect has.
    QTest::newRow("invert") << "invert" << QList<double>{};
}

void TestEffectEngine::rendererRunsTheClipsEffects()
{
    QFETCH(QString, id);
    QFETCH(QList<double>, values);
    const QImage source = testsupport::noisePicture(7, kFrame.width(), kFrame.height());
    const FxEffect fx = effect(id, values);
    // The picture without effects also comes from a renderer, not from the source, so anything
    // decoding and drawing do to it is in both sides of the comparison and only the effect is left
    // to differ.
    Renderer plain(kFrame, m_context);
    plain.setProject(stillProject(QStringLiteral("noise.png"), source, {}));
    const QImage before = plain.renderFrame(3).convertToFormat(QImage::Format_RGB32);

    Renderer r(kFrame, m_context);
    const Project project = stillProject(QStringLiteral("noise.png"), source, {fx});
    r.setProject(project);
    const QImage after = r.renderFrame(3).convertToFormat(QImage::Format_RGB32);
    // Without this check an effect that changed nothing in either path would pass the comparison
    // below.
    QVERIFY(after != before);

    // The same effect called directly on the clip's picture: seed i + 31 clipId, frame 3, 3 / 25 s in.
    QImage expected = before;
    // The effect is the first in the clip's list, so i is 0 and the seed is 31 times the clip id.
    // The clip starts at 0, which makes frame 3 lie 0.12 s into it.
    VideoEffects().applyVideoEffect(expected, fx, 3, 3.0 / 25, 1, 31 * project.clips.constFirst().id);
    QCOMPARE(after, expected.convertToFormat(QImage::Format_RGB32));
}

void TestEffectEngine::projectsWithoutEffectsRenderAsBefore()
{
    const Project project =
        stillProject(QStringLiteral("noise.png"), testsupport::noisePicture(7, kFrame.width(), kFrame.height()), {});
    Renderer installed(kFrame, m_context);
    installed.setProject(project);
    // This renderer gets no context, so it has no installed engine; a clip with an empty effect
    // list must come out the same either way.
    Renderer bare(kFrame);
    bare.setProject(project);
    QCOMPARE(installed.renderFrame(2), bare.renderFrame(2));
}

void TestEffectEngine::scriptBlurInBlursThePicture()
{
    // The tool is looked up by its bare id here, while the effect list further down needs the
    // "js:" form.
    const int tool = scriptToolIndex(*m_context, QStringLiteral("blurIn"));
    QVERIFY(tool >= 0);
    QList<double> v;
    // The tool's own declared values are passed in their order, so the test follows the script if
    // its defaults change.
    for (const ScriptParam &p : scriptTools(*m_context).tools.at(tool).params)
        v.append(p.value);
    const QImage source = edgePicture(kFrame);

    // At the in point the picture is at its most blurred: the edge spreads over both halves.
    QImage start = source;
    QVERIFY(runScriptTool(*m_context, tool, start, v.constData(), int(v.size()), 0, 5, 1.0, 3, nullptr));
    // The middle is column 80. Column 77 was black and column 82 white before the blur, so red
    // above 20 on the left and below 235 on the right shows that light crossed the edge both ways.
    // Red alone is enough because the picture is grey.
    const int mid = kFrame.width() / 2;
    QVERIFY2(qRed(start.pixel(mid - 3, 45)) > 20, qPrintable(QString::number(qRed(start.pixel(mid - 3, 45)))));
    QVERIFY2(qRed(start.pixel(mid + 2, 45)) < 235, qPrintable(QString::number(qRed(start.pixel(mid + 2, 45)))));

    // After its length the tool leaves the picture sharp.
    QImage end = source;
    // Only the time differs from the first call: 4 s instead of 0, in a clip of 5 s.
    QVERIFY(runScriptTool(*m_context, tool, end, v.constData(), int(v.size()), 4, 5, 1.0, 3, nullptr));
    QCOMPARE(end.convertToFormat(QImage::Format_RGB32), source);

    // The tool's row in the effect list runs the same script on a clip.
    Renderer r(kFrame, m_context);
    r.setProject(stillProject(QStringLiteral("edge.png"), source, {effect(QStringLiteral("js:blurIn"), v)}));
    const QImage rendered = r.renderFrame(0);
    QVERIFY(qRed(rendered.pixel(mid - 3, 45)) > 20);
}

void TestEffectEngine::eachClipsEffectsReadItsOwnLength()
{
    const FxEffect probe = effect(QStringLiteral("js:lenProbe"), {});
    // Makes sure the probe itself was found, since the colours below mean nothing with another
    // effect.
    QCOMPARE(probe.id, QStringLiteral("js:lenProbe"));
    // Two clips back to back, 3 s then 1 s, each with the probe.
    Project project = stillProject(QStringLiteral("edge.png"), edgePicture(kFrame), {probe});
    // Copied before the first clip is lengthened, so it carries the same media and the same probe;
    // only the id, start and length need changing.
    Clip second = project.clips.constFirst();
    project.clips.first().length = 75;
    second.id = project.takeId();
    // The first clip covers frames 0 to 74, so frame 80 falls in the second.
    second.start = 75;
    second.length = 25;
    project.clips.append(second);
    project.sortClips();

    // A default unlike either clip's length: a probe that read it would give red 100 instead of 60
    // or 20.
    setEffectClipSeconds(5);
    Renderer r(kFrame, m_context);
    r.setProject(project);
    // The order matters: going back to the first clip after the second shows that a length does
    // not stick from one clip to the next.
    QCOMPARE(qRed(r.renderFrame(10).pixel(20, 20)), 60);
    QCOMPARE(qRed(r.renderFrame(80).pixel(20, 20)), 20);
    QCOMPARE(qRed(r.renderFrame(5).pixel(20, 20)), 60);
    // Effects run outside a clip afterwards (previews, samples) read the default length again.
    QCOMPARE(effectClipSeconds(), 5.0);
}

void TestEffectEngine::scriptEffectsEqualTheDirectCall()
{
    const int tool = scriptToolIndex(*m_context, QStringLiteral("blurProbe"));
    QVERIFY(tool >= 0);
    // Both paths start from the same pixels in the same format, so the results can be compared
    // exactly.
    const QImage source = testsupport::noisePicture(5, kFrame.width(), kFrame.height())
                              .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage scripted = source;
    QVERIFY(runScriptTool(*m_context, tool, scripted, nullptr, 0, 0.5, 5, 1.0, 3, nullptr));
    QImage direct = source;
    const VideoEffects fx;
    // Same order, time 0.5 and seed 3 as in the script call. The blur has to come first, because
    // posterizing before it would give other levels.
    fx.applyVideoEffect(direct, effect(QStringLiteral("gaussianBlur"), {6, 0}), 0, 0.5, 1, 3);
    fx.applyVideoEffect(direct, effect(QStringLiteral("posterize"), {3}), 0, 0.5, 1, 3);
    QVERIFY(direct != source);
    QCOMPARE(scripted, direct);
}

void TestEffectEngine::renderModeMatchesFfmpegBoxblur()
{
    const QString ffmpeg = testsupport::findProgram(QStringLiteral("ffmpeg"));
    if (ffmpeg.isEmpty())
        QSKIP("no ffmpeg program");
    constexpr int kRadius = 4;
    constexpr int kPasses = 3;
    const QImage source = testsupport::noisePicture(11, kFrame.width(), kFrame.height());
    const Project project = stillProject(QStringLiteral("still.png"), source,
                                         {effect(QStringLiteral("boxBlur"), {double(kRadius), double(kPasses)})});
    const QString projectPath = m_home.filePath(QStringLiteral("still.jorvedit"));
    QFile f(projectPath);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(project.writeDocument());
    f.close();

    const QString ours = m_home.filePath(QStringLiteral("ours.png"));
    const testsupport::ProgramRun run =
        testsupport::runProgram(QStringLiteral("JorvEditor"), {QStringLiteral("--render"), ours, projectPath}, m_home);
    // The exact line is compared, so a failed render stops the test before any picture is read.
    QCOMPARE(run.out, QStringLiteral("OK render\n"));

    // FFmpeg's box blur on the planar RGB planes, every plane with the same radius and passes.
    const QString theirs = m_home.filePath(QStringLiteral("theirs.png"));
    QProcess p;
    p.start(ffmpeg,
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-i"),
             m_home.filePath(QStringLiteral("still.png")), QStringLiteral("-vf"),
             QStringLiteral("format=gbrp,boxblur=%1:%2,format=rgb24").arg(kRadius).arg(kPasses),
             QStringLiteral("-frames:v"), QStringLiteral("1"), theirs});
    QVERIFY(p.waitForFinished(30000));
    QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());

    const QImage a = QImage(ours).convertToFormat(QImage::Format_RGB32);
    const QImage b = QImage(theirs).convertToFormat(QImage::Format_RGB32);
    // A picture that could not be loaded has no size and fails here, before its pixels are read.
    QCOMPARE(a.size(), kFrame);
    QCOMPARE(b.size(), kFrame);
    // The blur must have visibly changed the noise, or two untouched pictures would agree as well.
    QVERIFY(largestDifference(a, source.convertToFormat(QImage::Format_RGB32), kRadius * kPasses) > 40);
    // FFmpeg mirrors the picture at its borders where this blur repeats the border pixel, and it rounds
    // each pass where this one truncates: the pixels the borders cannot reach agree within a few levels.
    const int worst = largestDifference(a, b, kRadius * kPasses + 1);
    QVERIFY2(worst <= 4, qPrintable(QString::number(worst)));
}

// No window system is needed, as the tests use only QImage and files.
QTEST_GUILESS_MAIN(TestEffectEngine)
#include "tst_effectengine.moc"
