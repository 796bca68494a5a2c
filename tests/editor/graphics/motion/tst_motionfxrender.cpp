// A project saved after "Slide in from the left" on a still, read back and
// rendered by the program: nothing of the picture at the first frame, the
// picture in place at the end of the entrance.

#include "editor/graphics/motion/motionfx.h"
#include "editor/model/document.h"
#include "editor/model/project.h"
#include "tests/support/mediafixtures.h"
#include "tests/support/programrun.h"
#include "tests/support/tempdatadir.h"

#include <QFile>
#include <QtTest>

using namespace editor;

// Takes one effect the whole way from MotionFx::apply to finished pixels. A red still gets a
// slide-in, the project is written to disk and read back, and the program itself is then run on
// that file to render frame 0 and frame 18. The keys are checked before saving and after loading,
// so a wrong picture at the end points to the rendering. The still, the project and the rendered
// image all live in the one temporary folder.
class TestMotionFxRender : public QObject
{
    Q_OBJECT

private slots:
    void slideInFromTheLeft();

private:
    QImage rendered(const QString &projectPath, qint64 frame);

    testsupport::TempDataDir m_home;
};

QImage TestMotionFxRender::rendered(const QString &projectPath, qint64 frame)
{
    const QString out = m_home.filePath(QStringLiteral("out.png"));
    // Both renders write to the same name. Without this, a second run that failed would leave the
    // first picture to be read as its own.
    QFile::remove(out);
    const testsupport::ProgramRun run =
        testsupport::runProgram(QStringLiteral("JorvEditor"),
                                {QStringLiteral("--render"), out, QStringLiteral("--at"), QString::number(frame),
                                 projectPath},
                                m_home);
    // Just prints the program's output; a failed render shows up in the caller's checks of size
    // and colour.
    if (run.out != QStringLiteral("OK render\n"))
        qWarning() << run.out << run.err;
    return QImage(out).convertToFormat(QImage::Format_RGB32);
}

void TestMotionFxRender::slideInFromTheLeft()
{
    QVERIFY(m_home.isValid());
    Project p;
    p.size = QSize(320, 180);
    p.fps = 25;
    const QString path = m_home.filePath(QStringLiteral("red.png"));
    QImage picture(160, 90, QImage::Format_RGB32);
    picture.fill(Qt::red);
    testsupport::makePicture(path, picture);
    Media still;
    still.path = path;
    still.hasVideo = true;
    still.still = true;
    still.size = QSize(160, 90);
    Clip c;
    c.id = p.takeId();
    c.media = p.addMedia(still);
    c.track = p.trackIds(0).at(0);
    c.length = 100;
    MotionFxUse use;
    use.id = QStringLiteral("slideInLeft");
    MotionFx::apply(c, p, use);
    QCOMPARE(c.fx->param(PosX).keys.size(), 2);
    // One project width to the left, 320, puts the picture fully outside the frame. The entrance
    // ends at 0.7 × 25 = 17.5, written as 18.
    QCOMPARE(c.fx->param(PosX).keys.at(0).value, -320.0);
    QCOMPARE(c.fx->param(PosX).keys.at(1).frame, 18);
    p.clips.append(c);
    p.sortClips();

    const QString projectPath = m_home.filePath(QStringLiteral("slide.jorvedit"));
    QFile f(projectPath);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(p.writeDocument());
    f.close();
    QVERIFY(f.open(QIODevice::ReadOnly));
    Project back;
    QString error;
    QVERIFY2(readProjectDocument(f.readAll(), back, error), qPrintable(error));
    QCOMPARE(back.clips.first().fx->motionFx, c.fx->motionFx);
    QCOMPARE(back.clips.first().fx->param(PosX), c.fx->param(PosX));

    const QImage first = rendered(projectPath, 0);
    QCOMPARE(first.size(), QSize(320, 180));
    int red = 0;
    for (int y = 0; y < first.height(); y += 4)
        for (int x = 0; x < first.width(); x += 4)
            red += qRed(first.pixel(x, y)) > 200 && qGreen(first.pixel(x, y)) < 60;
    QCOMPARE(red, 0);
    const QImage end = rendered(projectPath, 18);
    // The 160 × 90 still has the frame's proportions, so once in place it must reach opposite
    // corners as well as the centre.
    for (const QPoint at : {QPoint(2, 2), QPoint(160, 90), QPoint(317, 177)})
        QCOMPARE(QColor(end.pixel(at)), QColor(Qt::red));
}

QTEST_MAIN(TestMotionFxRender)
#include "tst_motionfxrender.moc"
