// The grade as the program renders it (--render), and its look tables read
// against FFmpeg's lut3d on the same files.

#include "editor/effects/gradeexport.h"
#include "editor/effects/gradeinstall.h"
#include "editor/effects/gradenodes.h"
#include "editor/effects/toolcatalogue.h"
#include "editor/effects/tools.h"
#include "editor/model/animationeffects.h"
#include "editor/model/editorcontext.h"
#include "editor/model/project.h"
#include "tests/support/mediafixtures.h"
#include "tests/support/programrun.h"
#include "tests/support/tempdatadir.h"

#include <QFile>
#include <QProcess>
#include <QtTest>

#include <cmath>
#include <functional>

using namespace editor;

namespace {

// The flat pictures are sampled at 960, 540, the middle of this size.
const QSize kHd(1920, 1080);

// How far two pictures lie apart: the overall signal-to-noise ratio in decibels, where higher is
// closer, and the largest step in a single channel.
struct Difference
{
    double psnr = 0;
    int worst = 0;
};

// Both pictures are brought to RGB32 first, so their file formats and alpha do not count. The
// second must be at least as large as the first, whose size drives the loops.
Difference compare(const QImage &a, const QImage &b)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    int worst = 0;
    for (int j = 0; j < x.height(); ++j)
        for (int i = 0; i < x.width(); ++i) {
            const QRgb p = x.pixel(i, j), q = y.pixel(i, j);
            for (int d : {qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q)}) {
                sum += double(d) * d;
                worst = std::max(worst, std::abs(d));
            }
        }
    // The mean runs over all three channels of each pixel.
    const double mse = sum / (double(x.width()) * x.height() * 3);
    // Identical pictures would divide by zero, so they get a fixed 99 dB. A picture off by one
    // level everywhere has a mean square of 1 and scores 48.1 dB; off by two everywhere, the mean
    // is 4 and the score 42.1 dB.
    return {mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse), worst};
}

// Writes a .cube table by calling f on each lattice point, which f changes in place. n must be at
// least 2, because the coordinates are divided by n - 1.
QByteArray cubeText(int n, const std::function<void(double &, double &, double &)> &f)
{
    QByteArray text = "LUT_3D_SIZE " + QByteArray::number(n) + '\n';
    // Red has to be the innermost loop: the format lists its points with red changing fastest and
    // blue slowest, and another nesting would swap the axes.
    for (int b = 0; b < n; ++b)
        for (int g = 0; g < n; ++g)
            for (int r = 0; r < n; ++r) {
                double x = r / double(n - 1), y = g / double(n - 1), z = b / double(n - 1);
                f(x, y, z);
                text += QByteArray::number(x, 'f', 6) + ' ' + QByteArray::number(y, 'f', 6) + ' '
                    + QByteArray::number(z, 'f', 6) + '\n';
            }
    return text;
}

} // namespace

class TestGradeProgram : public QObject
{
    Q_OBJECT

    testsupport::TempDataDir m_home;
    // Empty when no ffmpeg program was found; the tests that need it skip themselves then.
    QString m_ffmpeg;
    EditorContext m_context;

    // Has FFmpeg draw its test pattern once and reuses the file afterwards, since several test
    // rows need it. Returns an empty string on failure, which the callers check.
    QString testsrc2()
    {
        const QString source = path(QStringLiteral("testsrc2.png"));
        if (!QFile::exists(source)) {
            QProcess g;
            g.start(m_ffmpeg,
                    {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                     QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("testsrc2=size=1920x1080"),
                     QStringLiteral("-frames:v"), QStringLiteral("1"), source});
            if (!g.waitForFinished(30000) || g.exitCode() != 0)
                return {};
        }
        return source;
    }

    QString path(const QString &name) const { return m_home.filePath(name); }

    // A project of one still clip of the picture's size.
    Project stillProject(const QString &picturePath, QSize size)
    {
        Project p;
        p.size = size;
        p.fps = 25;
        Media m;
        m.path = picturePath;
        m.hasVideo = true;
        m.still = true;
        m.size = size;
        const int media = p.addMedia(m);
        Clip c;
        c.id = p.takeId();
        c.media = media;
        c.track = p.trackIds(0).constFirst();
        c.length = 25;
        p.clips.append(c);
        p.sortClips();
        return p;
    }

    // Saves the project and has the program render it in its own process, so the grade goes
    // through the document format as well. Project and picture take their file names from name.
    QImage render(const Project &project, const QString &name)
    {
        const QString projectPath = path(name + QStringLiteral(".jorvedit"));
        QFile f(projectPath);
        if (!f.open(QIODevice::WriteOnly))
            return {};
        f.write(project.writeDocument());
        f.close();
        const QString out = path(name + QStringLiteral(".png"));
        const testsupport::ProgramRun run =
            testsupport::runProgram(QStringLiteral("JorvEditor"),
                                    {QStringLiteral("--render"), out, QStringLiteral("--at"), QStringLiteral("3"),
                                     projectPath},
                                    m_home);
        // A failed run only warns here. With no picture written, the returned image is null and
        // the caller's size or pixel check fails.
        if (run.out != QStringLiteral("OK render\n"))
            qWarning() << run.out << run.err;
        return QImage(out);
    }

    // Runs one FFmpeg filter over a picture and loads the result, the reference for what render()
    // gives. Like render(), it only warns on failure.
    QImage ffmpegFilter(const QString &input, const QString &filter, const QString &name)
    {
        const QString out = path(name);
        QProcess p;
        p.start(m_ffmpeg,
                {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-i"), input,
                 QStringLiteral("-vf"), filter, QStringLiteral("-frames:v"), QStringLiteral("1"), out});
        if (!p.waitForFinished(60000) || p.exitCode() != 0)
            qWarning() << p.readAllStandardError();
        return QImage(out);
    }

    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        QFile f(path(name));
        if (!f.open(QIODevice::WriteOnly))
            return {};
        f.write(bytes);
        // The file is closed as f goes out of scope, so its content is complete before another
        // program opens the returned path.
        return f.fileName();
    }

    // Builds a lut3d tool for a table file. Its second value picks the interpolation: 0 is
    // compared with FFmpeg's tetrahedral and 1 with its trilinear.
    static FxTool lutTool(const QString &file, int interpolation)
    {
        FxTool t = afx::defaultTool(afx::toolIndex(QStringLiteral("lut3d")));
        t.v[1] = interpolation;
        t.file = file;
        return t;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        m_ffmpeg = testsupport::findProgram(QStringLiteral("ffmpeg"));
        installGrading(m_context);
    }

    void gradeOfAStill_data()
    {
        QTest::addColumn<int>("param");
        QTest::addColumn<double>("value");
        QTest::addColumn<QRgb>("expected");
        // One stop up matches 128 * 2^(1/2.2), about 175.4, and one stop down 128 / 2^(1/2.2),
        // about 93.4, rather than a doubling or halving of the stored value.
        QTest::newRow("exposure +1") << int(Exposure) << 1.0 << qRgb(175, 175, 175);
        QTest::newRow("exposure -1") << int(Exposure) << -1.0 << qRgb(93, 93, 93);
        // Full tint moves grey towards magenta: red and blue gain 15 levels while green loses 31.
        QTest::newRow("tint 100") << int(Tint) << 100.0 << qRgb(143, 97, 143);
    }

    void gradeOfAStill()
    {
        QFETCH(int, param);
        QFETCH(double, value);
        QFETCH(QRgb, expected);
        const QString grey = path(QStringLiteral("grey.png"));
        // The rows share one grey picture, so only the first to run writes it.
        if (!QFile::exists(grey)) {
            QImage g(kHd, QImage::Format_RGB32);
            g.fill(qRgb(128, 128, 128));
            QVERIFY(testsupport::makePicture(grey, g));
        }
        Project p = stillProject(grey, kHd);
        // The row's number is the parameter's index in the clip's list, taken from the same enum
        // the look uses.
        p.clips.first().fx->params[param].value = value;
        const QImage out = render(p, QStringLiteral("grade%1").arg(param));
        QCOMPARE(out.size(), kHd);
        // The picture is one flat grey, so a single pixel in the middle stands for the whole
        // frame.
        QCOMPARE(QColor(out.pixel(960, 540)), QColor(expected));
    }

    void lut3dAgreesWithFfmpeg_data()
    {
        QTest::addColumn<int>("interpolation");
        QTest::addColumn<int>("points"); // of the curve cube per axis
        QTest::newRow("tetrahedral") << 0 << 17;
        QTest::newRow("trilinear") << 1 << 17;
        // Lattices larger than 33 points take the shared red planes.
        QTest::newRow("tetrahedral 65") << 0 << 65;
        QTest::newRow("trilinear 65") << 1 << 65;
    }

    void lut3dAgreesWithFfmpeg()
    {
        QFETCH(int, interpolation);
        QFETCH(int, points);
        if (m_ffmpeg.isEmpty())
            QSKIP("no ffmpeg program");
        // The row's number goes to the program as the tool's value and to FFmpeg as this name, so
        // both must mean the same method.
        const QString interp = interpolation == 0 ? QStringLiteral("tetrahedral") : QStringLiteral("trilinear");

        // An inverting two-point cube turns red into cyan in both.
        const QString red = path(QStringLiteral("red.png"));
        QImage r(kHd, QImage::Format_RGB32);
        r.fill(qRgb(255, 0, 0));
        QVERIFY(testsupport::makePicture(red, r));
        // With two points per axis the table holds just the cube's corners. Red sits exactly on
        // the corner (1, 0, 0), which maps to (0, 1, 1), so either interpolation must give exact
        // cyan. Swapped axes would show here as another colour.
        const QString invert =
            writeFile(QStringLiteral("invert.cube"),
                      cubeText(2, [](double &x, double &y, double &z) { x = 1 - x, y = 1 - y, z = 1 - z; }));
        Project p = stillProject(red, kHd);
        p.clips.first().fx->tools = {lutTool(invert, interpolation)};
        const QImage ours = render(p, QStringLiteral("invert%1").arg(interpolation));
        const QImage theirs = ffmpegFilter(red, QStringLiteral("lut3d=file=%1:interp=%2").arg(invert, interp),
                                           QStringLiteral("invert-ff%1.png").arg(interpolation));
        QCOMPARE(QColor(ours.pixel(960, 540)), QColor(0, 255, 255));
        QCOMPARE(QColor(theirs.pixel(960, 540)), QColor(0, 255, 255));

        // A curve cube with crosstalk on a testsrc2 frame.
        const QString source = testsrc2();
        QVERIFY(!source.isEmpty());
        // The weights of each output add up to 1 (0.9 + 0.1, 0.95 + 0.05, 0.8 + 0.2), so inputs
        // from 0 to 1 stay in that range and clipping cannot hide a difference.
        const QString curve =
            writeFile(QStringLiteral("curve%1.cube").arg(points), cubeText(points, [](double &x, double &y, double &z) {
                                            // The inputs are kept aside because x, y and z are
                                            // overwritten one after the other while later lines
                                            // still need the old values.
                                            const double r = x, g = y, b = z;
                                            x = std::pow(r, 0.7) * 0.9 + 0.1 * g;
                                            y = g * g * (3 - 2 * g) * 0.95 + 0.05 * b;
                                            z = std::sqrt(b) * 0.8 + 0.2 * r * g;
                                        }));
        p = stillProject(source, kHd);
        p.clips.first().fx->tools = {lutTool(curve, interpolation)};
        const QImage graded = render(p, QStringLiteral("curve%1-%2").arg(interpolation).arg(points));
        const QImage reference = ffmpegFilter(source, QStringLiteral("lut3d=file=%1:interp=%2").arg(curve, interp),
                                              QStringLiteral("curve-ff%1-%2.png").arg(interpolation).arg(points));
        QCOMPARE(graded.size(), kHd);
        QCOMPARE(reference.size(), kHd);
        const Difference d = compare(graded, reference);
        qInfo("lut3d %s against FFmpeg: PSNR %.2f dB, worst %d", qPrintable(interp), d.psnr, d.worst);
        // Two limits work together: being two levels off everywhere would pass the worst-case
        // check but score only 42.1 dB.
        QVERIFY2(d.psnr >= 45 && d.worst <= 2,
                 qPrintable(QStringLiteral("PSNR %1 dB, worst %2").arg(d.psnr).arg(d.worst)));
        // The graded frame must be far from its source, which shows that the curve really took
        // effect.
        QVERIFY(compare(graded, QImage(source)).psnr < 30);
    }

    // Renders a look directly and also through its exported table, then compares the two. A table
    // maps colour to colour, so the look may use only settings that treat a pixel by its colour
    // alone.
    void exportedLookMatchesTheRender()
    {
        if (m_ffmpeg.isEmpty())
            QSKIP("no ffmpeg program");
        const QString source = testsrc2();
        QVERIFY(!source.isEmpty());
        Project p = stillProject(source, kHd);
        // A reference into the project, so the settings below are the ones render() saves and
        // exportCubeLook reads.
        Animation &look = *p.clips.first().fx;
        look.params[Exposure].value = 0.4;
        look.params[Tint].value = 20;
        look.params[Saturation].value = 25;
        look.params[Blur].value = 0; // a spatial effect would not be in a table
        // Lifts black to 0.05 and lowers white to 0.95, with the middle raised slightly.
        look.curves[0] = {{0, 0.05}, {0.5, 0.55}, {1, 0.95}};
        ColorNode warm;
        warm.temperature = 30;
        warm.gamma = 0.1;
        ColorNode qualified;
        // This node works on a keyed range of hues, so the table must also carry an adjustment
        // that leaves other colours alone.
        qualified.key = true;
        qualified.keyHue = 200;
        qualified.hue = 30;
        look.nodes = writeNodeChain({warm, qualified});
        const QImage rendered = render(p, QStringLiteral("graded"));
        const QString cube = path(QStringLiteral("export33.cube"));
        QString why;
        // The 3 matches the position render() passes with --at, so both sides take the look at the
        // same point.
        QVERIFY2(exportCubeLook(look, 3, cube, 33, &why), qPrintable(why));
        const QImage applied =
            ffmpegFilter(source, QStringLiteral("lut3d=file=%1").arg(cube), QStringLiteral("export-ff.png"));
        QCOMPARE(rendered.size(), kHd);
        QCOMPARE(applied.size(), kHd);
        const Difference d = compare(rendered, applied);
        qInfo("33-point export through FFmpeg's lut3d against the render: PSNR %.2f dB", d.psnr);
        // The limit is lower than for a shared table because the export samples the look at only
        // 33 points per axis, about every 8 levels, and FFmpeg interpolates between them. 40 dB
        // allows a root mean square error of 2.55 levels.
        QVERIFY2(d.psnr >= 40, qPrintable(QStringLiteral("PSNR %1 dB").arg(d.psnr)));
        QVERIFY(compare(rendered, QImage(source)).psnr < 30);
    }
};

QTEST_GUILESS_MAIN(TestGradeProgram)
#include "tst_gradeprogram.moc"
