// The real program's --render with the title painters installed: a text
// clip in a text design (its words read back by tesseract), its exit ending
// with the clip, and design-code clips retimed by speed and drawn at the
// project's size.
#include "editor/graphics/designs/designcode.h"
#include "editor/graphics/designs/textdesign.h"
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

// Runs the program itself as a separate process. Each test builds a project with one clip,
// rendered() saves it and asks for one frame, and the test measures the PNG that comes back, so
// the project format, the command line and the painters are exercised together.
class TestTitleRender : public QObject
{
    Q_OBJECT
private slots:
    void textDesignWords();
    void textExitEndsWithTheClip_data();
    void textExitEndsWithTheClip();
    void designCodeClip_data();
    void designCodeClip();

private:
    QImage rendered(const Project &project, qint64 frame);

    // One folder serves the whole run. rendered() reuses the same two file names in it, and
    // textDesignWords() reads out.png again after its call, so no other render may come in
    // between.
    testsupport::TempDataDir m_home;
};

namespace {

// The frame numbers in the tests count at this 25 fps: a clip of 125 frames lasts 5 seconds and
// its last frame is 124.
Project projectOf(QSize size)
{
    Project p;
    p.size = size;
    p.fps = 25;
    return p;
}

// Returns a reference into p.clips, good only until that list changes. Sorting may move the new
// clip, so last() is sure to be it just when the project had no clips before, as in these tests.
Clip &addGenerated(Project &p, const QString &generator, qint64 length, double speed = 1)
{
    Media m;
    m.generator = generator;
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
    p.clips.append(c);
    p.sortClips();
    return p.clips.last();
}

TextDesign redDesign(bool exits)
{
    TextDesign d;
    d.name = QStringLiteral("Red");
    d.layers = {TextDesign::readLayers(QStringLiteral("fill"))};
    d.layers[0].color = QColor(255, 40, 40);
    if (exits) {
        TextDesign::Layer motion = TextDesign::readLayers(QStringLiteral("motion"));
        motion.values[QStringLiteral("in")].value = 0;
        motion.values[QStringLiteral("out")].value = 1;
        motion.values[QStringLiteral("by")].value = 2;
        d.layers.append(motion);
    }
    return d;
}

// Samples one pixel in four, so 2000 hits stand for about 8000 red pixels. The limits take in the
// design's 255, 40, 40 and edges blended down to about four fifths of it over black, while black
// and white miss. A null image gives 0.
int redPixels(const QImage &image)
{
    int n = 0;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2) {
            const QColor c = image.pixelColor(x, y);
            n += c.red() > 200 && c.green() < 80 ? 1 : 0;
        }
    return n;
}

} // namespace

QImage TestTitleRender::rendered(const Project &project, qint64 frame)
{
    const QString projectPath = m_home.filePath(QStringLiteral("titles.jorvedit"));
    QFile f(projectPath);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write(project.writeDocument());
    // The other process opens this file, so the buffered bytes have to be on disk first.
    f.close();
    const QString out = m_home.filePath(QStringLiteral("out.png"));
    // Without this a run that writes nothing would hand back the picture of an earlier call.
    QFile::remove(out);
    const testsupport::ProgramRun run =
        testsupport::runProgram(QStringLiteral("JorvEditor"),
                                {QStringLiteral("--render"), out, QStringLiteral("--at"), QString::number(frame),
                                 projectPath},
                                m_home);
    // Warns instead of failing, as QVERIFY leaves with a plain return and cannot stand in a
    // function that returns an image.
    if (run.out != QStringLiteral("OK render\n"))
        qWarning() << run.out << run.err;
    return QImage(out);
}

void TestTitleRender::textDesignWords()
{
    Project p = projectOf(QSize(1280, 720));
    Clip &c = addGenerated(p, QStringLiteral("text"), 125);
    c.fx->text = QStringLiteral("HELLO");
    c.fx->font = QStringLiteral("DejaVu Sans");
    c.fx->params[TextSize].value = 200;
    c.fx->design = TextDesign::toJson(redDesign(false));
    const QImage image = rendered(p, 10);
    QCOMPARE(image.size(), QSize(1280, 720));
    QVERIFY(redPixels(image) > 2000);
    QCOMPARE(image.pixelColor(5, 5), QColor(0, 0, 0));
    // The project keeps the design byte for byte.
    Project back;
    QString why;
    QVERIFY(readProjectDocument(p.writeDocument(), back, why));
    QCOMPARE(QJsonDocument(back.clips.last().fx->design).toJson(), QJsonDocument(c.fx->design).toJson());
    if (QStandardPaths::findExecutable(QStringLiteral("tesseract")).isEmpty())
        QSKIP("tesseract is not installed");
    // The pixel and project checks are done by now, so a machine without tesseract skips just the
    // reading. The output name stdout makes tesseract print the words instead of writing a file.
    QProcess ocr;
    ocr.start(QStringLiteral("tesseract"), {m_home.filePath(QStringLiteral("out.png")), QStringLiteral("stdout")});
    QVERIFY(ocr.waitForFinished(60000));
    const QString words = QString::fromUtf8(ocr.readAllStandardOutput()).simplified();
    QVERIFY2(words.contains(QStringLiteral("HELLO")), qPrintable(words));
}

void TestTitleRender::textExitEndsWithTheClip_data()
{
    QTest::addColumn<int>("frame");
    QTest::addColumn<bool>("drawn");
    QTest::newRow("before the exit") << 100 << true;
    // 124 is the clip's last frame, so the exit must be complete on it and not one frame later.
    QTest::newRow("gone at the clip's end") << 124 << false;
}

void TestTitleRender::textExitEndsWithTheClip()
{
    QFETCH(int, frame);
    QFETCH(bool, drawn);
    Project p = projectOf(QSize(640, 360));
    Clip &c = addGenerated(p, QStringLiteral("text"), 125);
    c.fx->text = QStringLiteral("BYE");
    c.fx->font = QStringLiteral("DejaVu Sans");
    c.fx->params[TextSize].value = 120;
    c.fx->design = TextDesign::toJson(redDesign(true));
    const int red = redPixels(rendered(p, frame));
    QVERIFY2(drawn ? red > 500 : red < 20, qPrintable(QString::number(red)));
}

void TestTitleRender::designCodeClip_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<double>("speed");
    QTest::addColumn<qint64>("length");
    QTest::addColumn<int>("frame");
    QTest::addColumn<int>("width");
    QTest::newRow("1080p") << QSize(1920, 1080) << 1.0 << qint64(125) << 10 << 200;
    // The rectangle is 200 wide in the design. Twice the project height gives 400 pixels, so the
    // shape keeps its share of the picture.
    QTest::newRow("2160p twice the size") << QSize(3840, 2160) << 1.0 << qint64(125) << 10 << 400;
    // The design names a length of 20, yet its exit has to end with the clip, on frame 124 of 125.
    QTest::newRow("gone at its end") << QSize(1920, 1080) << 1.0 << qint64(125) << 124 << 0;
    // At double speed 125 frames shrink to 62, so the last frame is 61; frame 40 in the next row
    // must still have the full width.
    QTest::newRow("double speed retimed") << QSize(1920, 1080) << 2.0 << qint64(62) << 61 << 0;
    QTest::newRow("double speed before its exit") << QSize(1920, 1080) << 2.0 << qint64(62) << 40 << 200;
}

void TestTitleRender::designCodeClip()
{
    QFETCH(QSize, size);
    QFETCH(double, speed);
    QFETCH(qint64, length);
    QFETCH(int, frame);
    QFETCH(int, width);
    Project p = projectOf(size);
    Clip &c = addGenerated(p, QStringLiteral("jvcode"), length, speed);
    DesignCode code = DesignCode::fromJson(QJsonDocument::fromJson(R"({"length":20,
        "palette":{"accent":"#ffffff"},
        "layers":[{"tool":"rect","w":200,"h":100,"out":{"move":"fade","dur":0.6}}]})")
                                               .object());
    c.fx->designCode = DesignCode::toJson(code);
    const QImage image = rendered(p, frame);
    QCOMPARE(image.size(), size);
    int drawn = 0;
    // The design gives no position, so the test counts on the rectangle crossing the middle row.
    // The bright pixels along that row are its width, with 2 pixels of slack for soft side edges.
    const int y = size.height() / 2;
    for (int x = 0; x < image.width(); ++x)
        drawn += image.pixelColor(x, y).red() > 200 ? 1 : 0;
    QVERIFY2(qAbs(drawn - width) <= 2, qPrintable(QString::number(drawn)));
    // The project keeps the design code byte for byte.
    Project back;
    QString why;
    QVERIFY(readProjectDocument(p.writeDocument(), back, why));
    QCOMPARE(QJsonDocument(back.clips.last().fx->designCode).toJson(), QJsonDocument(c.fx->designCode).toJson());
}

QTEST_MAIN(TestTitleRender)
#include "tst_titlerender.moc"
