// A renderer told it draws one frame reads each layer just before painting
// it; its pictures are the same, bit for bit, as those of one that keeps
// everything for the next frame.

#include "editor/model/editorcontext.h"
#include "editor/model/project.h"
#include "editor/render/renderer.h"
#include "tests/support/mediafixtures.h"

#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

using namespace editor;

namespace {

const QSize kFrame(192, 108);
// Tied to the 4 x 2 grid that project() lays out: more tracks would be placed below the frame.
constexpr int kTracks = 8;
constexpr int kClipsPerTrack = 3;
// Three clips of 10 frames, end to end, make a project of 30 frames, the range samePictures steps
// through.
constexpr int kClipLength = 10;

// A quarter-size picture of every track on its own place of a 4 x 2 grid,
// a few clips each; the cases add what changes which layers draw. Narrow:
// each track's picture where it falls, narrower than the one below (one
// file recorded narrower than it is, which then covers those below).
enum class Layout { Stacked, OpaqueBase, Matte, Transition, MissingFile, Narrow };

// Each track loses 16 pixels of width to the one below: track 0 has 192, track 3 has 144 and track
// 7 has 80. The height stays full, so only the sides of lower layers show.
QSize narrowSize(int track)
{
    return {kFrame.width() - 16 * track, kFrame.height()};
}

} // namespace

class TestSingleFrame : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void samePictures_data();
    void samePictures();
    void keepsNoReaders();

private:
    Project project(Layout layout) const;

    QTemporaryDir m_dir;
    // Shared by both renderers under comparison, so the transition registered in initTestCase is
    // the one each of them draws.
    std::shared_ptr<EditorContext> m_context = std::make_shared<EditorContext>();
};

void TestSingleFrame::initTestCase()
{
    QVERIFY(m_dir.isValid());
    for (int t = 0; t < kTracks; ++t) {
        QImage picture = testsupport::noisePicture(t + 1, kFrame.width(), kFrame.height());
        // Holds for tracks 1, 4 and 7. Their left half becomes translucent while the right half
        // keeps the noise.
        if (t % 3 == 1) { // some with alpha, drawn over what is below
            picture = picture.convertToFormat(QImage::Format_ARGB32);
            QPainter p(&picture);
            // Source mode replaces the pixels, alpha included. The default mode would blend the
            // colour over the noise and leave the picture opaque.
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.fillRect(0, 0, kFrame.width() / 2, kFrame.height(), QColor(200, 40, 90, 120));
        }
        QVERIFY(testsupport::makePicture(m_dir.filePath(QStringLiteral("still-%1.png").arg(t)), picture));
        // The narrow file is the left part of the same picture, so for track 7, at 80 pixels, it
        // lies wholly inside the translucent half of 96.
        QVERIFY(testsupport::makePicture(m_dir.filePath(QStringLiteral("narrow-%1.png").arg(t)),
                                         picture.copy(QRect(QPoint(0, 0), narrowSize(t)))));
    }
    // A transition drawn from both sides by their frame's progress.
    m_context->registerTransition([](const TransitionPass &pass) {
        QImage out = pass.incoming.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QPainter p(&out);
        // The incoming picture is the base and the outgoing one fades over it: at progress 0.25
        // the outgoing side is drawn at 0.75, at 1 it is gone.
        p.setOpacity(1.0 - pass.progress);
        p.drawImage(0, 0, pass.outgoing);
        return out;
    });
}

// Builds the same stack for every layout and changes only what the case needs. Media paths are
// bare file names, so a renderer has to be given the media folder before it can find them.
Project TestSingleFrame::project(Layout layout) const
{
    Project p;
    p.size = kFrame;
    p.fps = 25;
    while (p.trackIds(0).size() < kTracks)
        p.addTrack(0);
    const QList<int32_t> tracks = p.trackIds(0);
    for (int t = 0; t < kTracks; ++t) {
        Media m;
        // In the missing-file case the even tracks name files that were never written, while the
        // odd ones still draw, so present and absent layers alternate.
        m.path = layout == Layout::MissingFile && t % 2 == 0 ? QStringLiteral("gone-%1.png").arg(t)
                                                             : QStringLiteral("still-%1.png").arg(t);
        m.hasVideo = true;
        m.still = true;
        m.size = kFrame;
        if (layout == Layout::Narrow) {
            m.size = narrowSize(t);
            if (t != 3) // 3: the whole frame's file, recorded narrow
                m.path = QStringLiteral("narrow-%1.png").arg(t);
        }
        const int32_t media = p.addMedia(m);
        for (int i = 0; i < kClipsPerTrack; ++i) {
            Clip c;
            c.id = p.takeId();
            c.media = media;
            c.track = tracks.at(t);
            c.start = int64_t(i) * kClipLength;
            c.length = kClipLength;
            // A full clip keeps the default placement and covers the frame. Track 2 is used as the
            // opaque base because its picture is not one of those given alpha.
            const bool full = (layout == Layout::OpaqueBase && t == 2) || layout == Layout::Narrow;
            if (!full) {
                // At 25 percent a picture is 48 x 27, one grid column wide. Positions are offsets
                // from the frame's centre: columns at -72, -24, 24 and 72, rows at -27 and 27. The
                // later clips, at 35 and 45 percent, overlap their neighbours.
                c.fx->params[Scale].value = 25 + 10 * i;
                c.fx->params[PosX].value = -72 + 48 * (t % 4);
                c.fx->params[PosY].value = -27 + 54 * (t / 4);
                c.fx->params[Opacity].value = 100 - 15 * (t % 3);
            }
            if (layout == Layout::Matte && t == 3)
                c.fx->matte = 1 + i % 3;
            // The first clip of a track has no clip before it to dissolve from, so only the second
            // and third get a transition.
            if (layout == Layout::Transition && t % 2 == 1 && i > 0) {
                c.transition.kind = QStringLiteral("dissolve");
                c.transition.length = 6;
            }
            p.clips.append(c);
        }
    }
    p.sortClips();
    return p;
}

void TestSingleFrame::samePictures_data()
{
    QTest::addColumn<int>("layout");
    QTest::addColumn<bool>("transparent");
    QTest::newRow("stacked") << int(Layout::Stacked) << false;
    QTest::newRow("stacked, transparent") << int(Layout::Stacked) << true;
    QTest::newRow("under an opaque full frame") << int(Layout::OpaqueBase) << false;
    QTest::newRow("mattes") << int(Layout::Matte) << false;
    QTest::newRow("mattes, transparent") << int(Layout::Matte) << true;
    QTest::newRow("transitions") << int(Layout::Transition) << false;
    QTest::newRow("missing files") << int(Layout::MissingFile) << false;
    QTest::newRow("narrower up the stack") << int(Layout::Narrow) << false;
    QTest::newRow("narrower up the stack, transparent") << int(Layout::Narrow) << true;
}

// Both renderers are made anew for each frame, so nothing carried over from an earlier frame can
// hide a difference. Apart from setSingleFrame they are set up alike.
void TestSingleFrame::samePictures()
{
    QFETCH(int, layout);
    QFETCH(bool, transparent);
    const Project p = project(Layout(layout));
    // A step of 3 draws frames 0, 3 and so on to 27. Any six consecutive frames contain two of
    // these, so the six-frame transitions are sampled as well.
    for (qint64 frame = 0; frame < kClipsPerTrack * kClipLength; frame += 3) {
        Renderer kept(kFrame, m_context);
        kept.setMediaFolder(m_dir.path());
        kept.setTransparent(transparent);
        kept.setProject(p);
        Renderer single(kFrame, m_context);
        single.setSingleFrame(true);
        single.setMediaFolder(m_dir.path());
        single.setTransparent(transparent);
        single.setProject(p);
        const QImage a = kept.renderFrame(frame);
        const QImage b = single.renderFrame(frame);
        // Two null pictures would compare equal, so a failed render has to be ruled out first.
        QVERIFY(!a.isNull());
        QCOMPARE(b.format(), a.format());
        QVERIFY2(b == a, qPrintable(QStringLiteral("frame %1").arg(frame)));
    }
}

// Checks every clip of the project after one frame, including those that start later. The second
// renderer is the counterpart: it does hold an entry for the clip at frame 0, which shows that
// hasVideoEntry can answer true and that the loop above is a real check.
void TestSingleFrame::keepsNoReaders()
{
    const Project p = project(Layout::Stacked);
    Renderer single(kFrame, m_context);
    single.setSingleFrame(true);
    single.setMediaFolder(m_dir.path());
    single.setProject(p);
    QVERIFY(!single.renderFrame(0).isNull());
    for (const Clip &c : p.clips)
        QVERIFY(!single.hasVideoEntry(c.id));

    Renderer kept(kFrame, m_context);
    kept.setMediaFolder(m_dir.path());
    kept.setProject(p);
    QVERIFY(!kept.renderFrame(0).isNull());
    QVERIFY(kept.hasVideoEntry(p.clipAt(p.trackIds(0).constFirst(), 0)->id));
}

QTEST_MAIN(TestSingleFrame)
#include "tst_singleframe.moc"
