// The real program's --render of scene clips: the layered title read back by
// tesseract once solid, an empty scene drawing nothing, double speed, and
// the project keeping the scene byte for byte.
#include "editor/graphics/scenes/scenedesign.h"
#include "editor/model/document.h"
#include "editor/model/project.h"
#include "tests/support/programrun.h"
#include "tests/support/tempdatadir.h"

#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

using namespace editor;

namespace {

// At 25 frames a second the frame numbers in the tests turn into seconds: frame 163 is 6.52 s.
Project projectOf(QSize size)
{
    Project p;
    p.size = size;
    p.fps = 25;
    return p;
}

// Puts one clip that plays the scene on the second listed track, starting at frame 0; length
// counts time-line frames. The reference points into p.clips, so it holds only until that list
// changes. last() is the new clip because the tests begin with an empty project.
Clip &addScene(Project &p, const QJsonObject &scene, qint64 length, double speed = 1)
{
    Media m;
    m.generator = QStringLiteral("jvscene");
    m.hasVideo = true;
    m.still = true;
    const int32_t media = p.addMedia(m);
    Clip c;
    c.id = p.takeId();
    c.media = media;
    c.track = p.trackIds(0).at(1);
    c.start = 0;
    c.length = length;
    c.speed = speed;
    c.fx->scene = scene;
    p.clips.append(c);
    p.sortClips();
    return p.clips.last();
}

// Looks at every second pixel both ways, so the result is about a quarter of the lit area: a
// 1280x720 picture has 230400 samples.
int litPixels(const QImage &image)
{
    int lit = 0;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            lit += qGray(image.pixel(x, y)) > 40;
    return lit;
}

} // namespace

// The tests reuse the same file names in one directory, so they rely on running one after another.
class TestSceneRenderProgram : public QObject
{
    Q_OBJECT

private slots:
    void solidTitleReads()
    {
        // The result of find is dereferenced at once, so the built-in table must hold this name.
        SceneDesign scene = *SceneDesign::find(QStringLiteral("scene-network"));
        scene.font = QStringLiteral("DejaVu Sans");
        Project p = projectOf(QSize(1280, 720));
        addScene(p, scene.toJson(), 200);
        // 6.52 s: after "solid_full" and before the fade-out.
        const QImage image = rendered(p, 163);
        QCOMPARE(image.size(), QSize(1280, 720));
        QVERIFY(litPixels(image) > 2000);
        Project back;
        QString why;
        QVERIFY(readProjectDocument(p.writeDocument(), back, why));
        // Compared as JSON text, where objects keep their keys sorted, so the order of insertion
        // cannot cause a difference.
        QCOMPARE(QJsonDocument(back.clips.last().fx->scene).toJson(), QJsonDocument(scene.toJson()).toJson());
        // The skip comes after the picture and project checks, which therefore count even without
        // tesseract.
        if (QStandardPaths::findExecutable(QStringLiteral("tesseract")).isEmpty())
            QSKIP("tesseract is not installed");
        // Light words on a dark scene are read best inverted.
        QImage inverted = image.convertToFormat(QImage::Format_RGB32);
        inverted.invertPixels();
        inverted = inverted.convertToFormat(QImage::Format_Grayscale8);
        const QString ink = m_home.filePath(QStringLiteral("inverted.png"));
        QVERIFY(inverted.save(ink));
        QProcess ocr;
        // The output name "stdout" makes tesseract write the words to its standard output.
        ocr.start(QStringLiteral("tesseract"), {ink, QStringLiteral("stdout")});
        QVERIFY(ocr.waitForFinished(60000));
        const QString words = QString::fromUtf8(ocr.readAllStandardOutput()).simplified();
        QVERIFY2(words.contains(QStringLiteral("LOGO")), qPrintable(words));
    }

    void emptySceneDrawsNothing()
    {
        Project p = projectOf(QSize(640, 360));
        addScene(p, QJsonObject(), 100);
        const QImage image = rendered(p, 10);
        // A failed run gives a null picture, which has no lit pixels either; the size check tells
        // the two apart.
        QCOMPARE(image.size(), QSize(640, 360));
        QCOMPARE(litPixels(image), 0);
    }

    void doubleSpeed()
    {
        // A background only: at double speed the fade-out ends with the clip.
        const QByteArray doc = R"({"format":"jorv-scene","elements":[{"kind":"background","vignette":0}],
            "palette":{"bg":"#ffffff"},"fade":{"in":0,"out":0.4}})";
        SceneDesign scene;
        QVERIFY(SceneDesign::parse(doc, &scene));
        Project p = projectOf(QSize(320, 180));
        addScene(p, scene.toJson(), 100, 2);
        // Frame 50 shows source frame 100, 4 s into the 8 s scene and far from its fade.
        QCOMPARE(qGray(rendered(p, 50).pixel(5, 5)), 255);
        // Frame 95 shows source frame 190 of 200, where the 0.4 s fade-out begins.
        QCOMPARE(qGray(rendered(p, 95).pixel(5, 5)), 255);
        // Frame 98 shows 7.84 s of 8: smoothstep(0.6) faded, about 35 % left.
        const int late = qGray(rendered(p, 98).pixel(5, 5));
        // 35 % of 255 is about 90. A fade timed on the time line instead would have frame 98 at
        // 3.92 s of 4, leaving about 27, well below the range.
        QVERIFY2(late > 70 && late < 110, qPrintable(QString::number(late)));
    }

private:
    // Writes the project, runs the program on it and reads back the picture; a failure gives a
    // null picture for the caller's checks to catch.
    QImage rendered(const Project &project, qint64 frame)
    {
        const QString projectPath = m_home.filePath(QStringLiteral("scene.jorvedit"));
        QFile f(projectPath);
        if (!f.open(QIODevice::WriteOnly))
            return {};
        f.write(project.writeDocument());
        // Closed before the run, so that the program finds the whole document on disk.
        f.close();
        const QString out = m_home.filePath(QStringLiteral("out.png"));
        // Without this, a run that writes nothing would hand back the picture of an earlier call.
        QFile::remove(out);
        const testsupport::ProgramRun run =
            testsupport::runProgram(QStringLiteral("JorvEditor"),
                                    {QStringLiteral("--render"), out, QStringLiteral("--at"), QString::number(frame),
                                     projectPath},
                                    m_home);
        // Only warns, so the program's output stands in the log beside the check that fails
        // afterwards.
        if (run.out != QStringLiteral("OK render\n"))
            qWarning() << run.out << run.err;
        return QImage(out);
    }

    testsupport::TempDataDir m_home;
};

QTEST_GUILESS_MAIN(TestSceneRenderProgram)
#include "tst_scenerenderprogram.moc"
