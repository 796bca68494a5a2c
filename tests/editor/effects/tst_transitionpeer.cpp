// The dissolve beside FFmpeg's xfade fade on two testsrc2 pictures.

#include "editor/effects/transitionrenderer.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace editor;

// Three rows each render one moment of a dissolve with transitionRenderer and hold it, pixel by
// pixel, against the PNG that ffmpeg wrote for the same moment. Without an ffmpeg program the rows
// are skipped.
class TestTransitionPeer : public QObject
{
    Q_OBJECT

private slots:
    void dissolveMatchesXfade_data();
    void dissolveMatchesXfade();

private:
    bool ffmpeg(const QStringList &args);
    // Shared by the rows: the first one fills it with pictures and the later ones reuse them. The
    // directory is removed with the test object.
    QTemporaryDir m_dir;
};

bool TestTransitionPeer::ffmpeg(const QStringList &args)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (program.isEmpty())
        return false;
    QProcess p;
    p.setWorkingDirectory(m_dir.path());
    p.start(program, QStringList {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y")} + args);
    // Exit status and exit code mean something once the process has ended, so the wait of up to 60
    // seconds comes first. A program that fails to start also gives false here.
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

void TestTransitionPeer::dissolveMatchesXfade_data()
{
    QTest::addColumn<int>("frame");
    QTest::newRow("4") << 4;
    QTest::newRow("12") << 12;
    QTest::newRow("20") << 20;
}

void TestTransitionPeer::dissolveMatchesXfade()
{
    QFETCH(int, frame);
    if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty())
        QSKIP("no ffmpeg program");
    if (!QFile::exists(m_dir.filePath(QStringLiteral("b.png")))) {
        QVERIFY(ffmpeg({"-f", "lavfi", "-i", "testsrc2=s=320x180:r=25", "-frames:v", "1", "a.png"}));
        // The comma is escaped because a bare one would separate two filters. Frames count from 0,
        // so this is the 41st picture of the source.
        QVERIFY(ffmpeg({"-f", "lavfi", "-i", "testsrc2=s=320x180:r=25", "-vf", "select=eq(n\\,40)", "-frames:v", "1",
                        "b.png"}));
        // xfade's fade shows B by (frame / 25) of a one-second transition.
        QVERIFY(ffmpeg({"-loop", "1", "-i", "a.png", "-loop", "1", "-i", "b.png", "-filter_complex",
                        "[0]format=gbrp[x];[1]format=gbrp[y];[x][y]xfade=transition=fade:duration=1:offset=0,format=rgb24",
                        "-frames:v", "25", "x%02d.png"}));
    }
    const QImage a(m_dir.filePath(QStringLiteral("a.png")));
    const QImage b(m_dir.filePath(QStringLiteral("b.png")));
    // ffmpeg numbers its files from 01 while the rows count from 0: frame 4 is read from x05.png
    // and drawn below at progress 4 / 25 = 0.16.
    const QImage theirs = QImage(m_dir.filePath(QStringLiteral("x%1.png").arg(frame + 1, 2, 10, QLatin1Char('0'))))
                              .convertToFormat(QImage::Format_RGB32);
    QVERIFY(!a.isNull() && !b.isNull() && !theirs.isNull());
    Transition t;
    t.kind = QStringLiteral("dissolve");
    t.length = 25;
    t.ease = 0;
    const QImage ours = transitionRenderer(t, a, b, frame / 25.0, 0).convertToFormat(QImage::Format_RGB32);
    // The greatest difference in one channel of one pixel, not a sum over the picture.
    int worst = 0;
    for (int y = 0; y < ours.height(); ++y)
        for (int x = 0; x < ours.width(); ++x) {
            const QRgb p = ours.pixel(x, y), q = theirs.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q))});
        }
    QVERIFY2(worst <= 2, qPrintable(QString::number(worst)));
}

QTEST_GUILESS_MAIN(TestTransitionPeer)
#include "tst_transitionpeer.moc"
