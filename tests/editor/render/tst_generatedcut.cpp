// A cut through a generated clip, or a trim of its head, leaves every frame
// of what remains as the whole clip showed it: the animation goes on from the
// source position instead of starting again.
#include "editor/graphics/broadcast/broadcastinstall.h"
#include "editor/graphics/motion/motioninstall.h"
#include "editor/graphics/overlays/overlayinstall.h"
#include "editor/model/editorcontext.h"
#include "editor/render/renderer.h"

#include <QtTest>

#include <memory>

using namespace editor;

namespace {

const QSize kFrame(320, 180);
constexpr int kFps = 25;
constexpr qint64 kStart = 10;
constexpr qint64 kLength = 150;
constexpr qint64 kCut = 85; // 3 s into the clip

// The largest difference of one channel between two pictures of one size, and
// how many pixels differ at all.
struct Difference
{
    int largest = 0;
    int pixels = 0;
};

Difference differenceOf(const QImage &a, const QImage &b)
{
    Difference d;
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    for (int row = 0; row < x.height(); ++row) {
        const QRgb *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
        const QRgb *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            const int most = std::max({qAbs(qRed(p[col]) - qRed(q[col])), qAbs(qGreen(p[col]) - qGreen(q[col])),
                                       qAbs(qBlue(p[col]) - qBlue(q[col])), qAbs(qAlpha(p[col]) - qAlpha(q[col]))});
            d.largest = std::max(d.largest, most);
            d.pixels += most > 0 ? 1 : 0;
        }
    }
    return d;
}

} // namespace

class TestGeneratedCut : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cutKeepsTheAnimation_data();
    void cutKeepsTheAnimation();

private:
    std::shared_ptr<EditorContext> m_context;
};

void TestGeneratedCut::initTestCase()
{
    m_context = std::make_shared<EditorContext>();
    installBroadcast(*m_context);
    installOverlays(*m_context);
    installMotionGraphics(*m_context);
}

void TestGeneratedCut::cutKeepsTheAnimation_data()
{
    QTest::addColumn<QString>("generator");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("blade"); // else the head is trimmed to the cut
    const struct
    {
        const char *name;
        const char *generator;
        int kind;
    } kinds[] = {
        // Broadcast graphics are not here: each piece is timed from its own
        // start on the timeline, with its entrance (tst_broadcastdraw).
        {"overlay", "overlay", 0},
        {"motion graphic", "motion", 0},
    };
    for (const auto &k : kinds) {
        QTest::addRow("%s, blade", k.name) << QString::fromLatin1(k.generator) << k.kind << true;
        QTest::addRow("%s, head trimmed", k.name) << QString::fromLatin1(k.generator) << k.kind << false;
    }
}

void TestGeneratedCut::cutKeepsTheAnimation()
{
    QFETCH(QString, generator);
    QFETCH(int, kind);
    QFETCH(bool, blade);
    Project whole;
    whole.size = kFrame;
    whole.fps = kFps;
    Media media;
    media.hasVideo = true;
    media.still = true;
    media.generator = generator;
    const int32_t mediaId = whole.addMedia(media);
    const QList<int32_t> ids = whole.placeMedia(mediaId, 0, kLength, kStart, whole.trackIds(0).at(0), 0, false);
    QCOMPARE(ids.size(), 1);
    const int32_t id = ids.first();
    whole.clip(id)->fx->overlay = kind;

    Project cut = whole;
    if (blade) {
        QVERIFY(cut.splitClip(id, kCut));
    } else {
        cut.trimStart(id, kCut - kStart, false);
        QCOMPARE(cut.clip(id)->start, kCut);
    }
    const Clip *after = nullptr;
    for (const Clip *c : cut.clipsOnTrack(cut.trackIds(0).at(0)))
        after = c->start == kCut ? c : after;
    QVERIFY(after);
    QCOMPARE(after->in, kCut - kStart);

    Renderer wholeRenderer(kFrame, m_context);
    wholeRenderer.setProject(whole);
    Renderer cutRenderer(kFrame, m_context);
    cutRenderer.setProject(cut);

    // The frames that would show the animation's start again differ from it.
    const QImage first = wholeRenderer.renderFrame(kStart + 1);
    QVERIFY(differenceOf(first, wholeRenderer.renderFrame(kCut + 1)).pixels > 100);

    // Before the cut (away from where the first piece now ends) and after it.
    QList<qint64> frames = {kCut, kCut + 1, kCut + 12, kCut + 40, kStart + kLength - 3};
    if (blade)
        frames += {kStart + 1, kStart + 12, kStart + 40};
    for (qint64 frame : frames) {
        const Difference d = differenceOf(wholeRenderer.renderFrame(frame), cutRenderer.renderFrame(frame));
        QVERIFY2(
            d.pixels == 0,
            qPrintable(
                QStringLiteral("frame %1: %2 pixels differ, by up to %3").arg(frame).arg(d.pixels).arg(d.largest)));
    }
}

QTEST_MAIN(TestGeneratedCut)
#include "tst_generatedcut.moc"
