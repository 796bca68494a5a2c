// Frame blending through the renderer with the installed blend stage, on an
// FFV1 video whose frames alternate black and white.

#include "editor/effects/frameblend.h"
#include "editor/effects/transitioninstall.h"
#include "editor/model/editorcontext.h"
#include "editor/model/project.h"
#include "editor/render/renderer.h"
#include "tests/support/mediafixtures.h"
#include "tests/support/projectbuilder.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace editor;

class TestFrameBlendVideo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void slowedClip_data();
    void slowedClip();

private:
    // Deletes the directory and the video in it when the test object goes, so the file lasts for
    // all rows.
    QTemporaryDir m_dir;
    // Set once by initTestCase() before the first row runs, then only read.
    QString m_video;
};

namespace {

// Video, project and renderer all use this size, so no scaling can alter the levels compared.
const QSize kFrame(64, 36);

} // namespace

void TestFrameBlendVideo::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_video = m_dir.filePath(QStringLiteral("alternate.mkv"));
    testsupport::VideoSpec spec;
    spec.width = kFrame.width();
    spec.height = kFrame.height();
    spec.frames = 8;
    // FFV1 is lossless, so black and white come back as exact levels, which the comparisons need.
    spec.codec = QStringLiteral("ffv1");
    spec.painter = [](int i) {
        QImage p(kFrame, QImage::Format_ARGB32);
        p.fill(i % 2 ? Qt::white : Qt::black);
        return p;
    };
    QString error;
    QVERIFY2(testsupport::makeVideo(m_video, spec, &error), qPrintable(error));
}

void TestFrameBlendVideo::slowedClip_data()
{
    QTest::addColumn<int>("interp");
    QTest::addColumn<int>("frame");
    // At quarter speed timeline frame n shows source time n / 4, so frame 3 lies at 0.75.
    QTest::addColumn<double>("fraction"); // between source frames 0 and 1; 0: source frame 0 alone
    QTest::newRow("blend a quarter") << 1 << 1 << 0.25;
    QTest::newRow("blend half") << 1 << 2 << 0.5;
    QTest::newRow("flow a quarter") << 2 << 1 << 0.25;
    QTest::newRow("flow three quarters") << 2 << 3 << 0.75;
    QTest::newRow("no blending") << 0 << 2 << 0.0;
}

void TestFrameBlendVideo::slowedClip()
{
    QFETCH(int, interp);
    QFETCH(int, frame);
    QFETCH(double, fraction);
    auto context = std::make_shared<EditorContext>();
    // Puts the blend stage into the context that the renderer is then given.
    installTransitions(*context);
    // The file's eight frames slowed to a quarter: 32 frames on V1.
    Project p = testsupport::filmProject(m_video, kFrame, 8, false);
    Clip &c = p.clips.first();
    c.length = 32;
    c.speed = 0.25;
    c.interp = interp;
    p.sortClips();
    Renderer r(kFrame, context);
    r.setProject(p);
    const Clip &clip = *r.currentProject().clip(c.id);
    // Timeline frames 0 and 4 fall on source frames 0 and 1 exactly, so these two come out
    // unblended and serve as input for the expected mix.
    const QImage black = r.clipPicture(clip, 0);
    const QImage white = r.clipPicture(clip, 4);
    QCOMPARE(black.pixel(10, 10), qRgb(0, 0, 0));
    QCOMPARE(white.pixel(10, 10), qRgb(255, 255, 255));
    // Both sides are brought to one format first, since images of different formats don't compare
    // equal.
    const QImage got = r.clipPicture(clip, frame).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Calls blendFrames directly, so this shows that the renderer passed the right frames,
    // fraction and mode, not that the mix itself is right.
    const QImage expected = (fraction == 0 ? black : blendFrames(black, white, fraction, interp == 2))
                                .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(got.size(), kFrame);
    QCOMPARE(got, expected);
    // The mix lies strictly between the two pictures by the fraction's weight.
    const int level = qGreen(got.pixel(32, 18));
    // Checks the level apart from blendFrames: at 0.25 it should be near 63.75, and the tolerance
    // leaves room for the rounding of weight and result.
    QVERIFY2(qAbs(level - 255 * fraction) <= 1.5, qPrintable(QString::number(level)));
}

QTEST_GUILESS_MAIN(TestFrameBlendVideo)
#include "tst_frameblendvideo.moc"
