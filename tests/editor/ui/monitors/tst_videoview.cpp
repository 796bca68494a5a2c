// The video view: where the picture lands, what it draws over it, and which
// changes repaint.
#include "editor/ui/monitors/videoview.h"

#include "common/look.h"

#include <QApplication>
#include <QTest>

using namespace editor;

namespace {

// Supplies one-colour pictures for tests that read the video view back as pixels. The view is
// sized, given a frame size or picture, grabbed and probed at chosen points, so bars, lettering
// and guides are found by brightness. Repaints are checked apart from that, through the view's own
// paint counter, and need a window that is really on screen.
QImage solid(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

} // namespace

class TstVideoView : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { applyLook(qApp, false, false); }
    void pictureRect_data();
    void pictureRect();
    void aNullReferenceComparesNothing();
    void placeholderOnlyWithoutPicture();
    void changesThatRepaint();
    void guidesDarkenOutsideTheAspect();
};

void TstVideoView::pictureRect_data()
{
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<QSize>("widget");
    QTest::addColumn<QRectF>("rect");
    // At 300 high a 4:3 picture is 400 wide, which leaves 400 of the 800 columns, 200 on each
    // side.
    QTest::newRow("4:3 in a wide view: bars left and right")
        << QSize(1440, 1080) << QSize(800, 300) << QRectF(200, 0, 400, 300);
    // 320 wide gives 320 * 9 / 16 = 180 rows, and half of the remaining 220 is the offset of 110.
    QTest::newRow("16:9 in a tall view") << QSize(1920, 1080) << QSize(320, 400) << QRectF(0, 110, 320, 180);
}

void TstVideoView::pictureRect()
{
    QFETCH(QSize, frame);
    QFETCH(QSize, widget);
    QFETCH(QRectF, rect);
    VideoView view;
    view.resize(widget);
    // No picture is set: the frame size alone must decide the rectangle.
    view.setFrameSize(frame);
    QCOMPARE(view.pictureRect(), rect);
}

void TstVideoView::aNullReferenceComparesNothing()
{
    VideoView view;
    // The mode asked for is 1, but without an image to compare with it has to stay 0.
    view.setReference(QImage(), 1);
    QCOMPARE(view.compareMode(), 0);
    view.setReference(solid(QSize(16, 9), Qt::blue), 2);
    QCOMPARE(view.compareMode(), 2);
}

void TstVideoView::placeholderOnlyWithoutPicture()
{
    VideoView view;
    view.resize(320, 180);
    view.setFrameSize(QSize(1920, 1080));
    // A long run of wide letters, so the single row scanned below is sure to cross some strokes.
    view.setPlaceholder(QStringLiteral("WWWWWWWWWWWWWWWW"));
    const QImage empty = view.grab().toImage();
    bool lettered = false;
    for (int x = 0; x < 320 && !lettered; ++x)
        lettered = empty.pixelColor(x, 90).lightness() > 60;
    QVERIFY(lettered);
    view.setPicture(solid(QSize(16, 9), Qt::black));
    const QImage shown = view.grab().toImage();
    // The 16x9 picture has the view's shape and is scaled up to fill it, so any bright pixel on
    // this row would be left-over lettering.
    for (int x = 0; x < 320; ++x)
        QVERIFY(shown.pixelColor(x, 90).lightness() < 20);
}

void TstVideoView::changesThatRepaint()
{
    VideoView view;
    view.resize(160, 90);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // Uses up the paints that showing the window caused, which would otherwise count for the first
    // change.
    QCoreApplication::processEvents();
    // Call it directly after a change: it runs the pending events and tells whether a paint came.
    // That also clears the queue for the next check.
    const auto repaints = [&view] {
        const int before = view.paintCount();
        QCoreApplication::processEvents();
        return view.paintCount() > before;
    };
    ViewCue cue;
    cue.text = QStringLiteral("Hello");
    cue.elapsed = 1;
    view.setSubtitles({cue});
    QVERIFY(repaints());
    view.setSubtitles({cue});
    QVERIFY(!repaints());
    // The text is the same and just the time moves on, which is still a change to draw.
    cue.elapsed = 1.5;
    view.setSubtitles({cue});
    QVERIFY(repaints());
    view.setBadge(QStringLiteral("3 frame(s) dropped"));
    QVERIFY(repaints());
    view.setBadge(QStringLiteral("3 frame(s) dropped"));
    QVERIFY(!repaints());
}

void TstVideoView::guidesDarkenOutsideTheAspect()
{
    VideoView view;
    // The same shape as the frame, so the picture has no bars and row 3 belongs to the picture.
    view.resize(400, 225);
    view.setFrameSize(QSize(1920, 1080));
    view.setPicture(solid(QSize(1920, 1080), Qt::white));
    const QImage plain = view.grab().toImage();
    // 1.85:1 across 400 columns is about 216 rows high, leaving bands of a little over 4 rows; row
    // 3 is just inside the upper one.
    view.guides = 0x300 | 0x8; // 1.85:1 and the broadcast-safe marks
    const QImage guided = view.grab().toImage();
    // The bands above and below 1.85:1 are darkened; the middle is not.
    QVERIFY(guided.pixelColor(200, 3).lightness() < plain.pixelColor(200, 3).lightness() - 30);
    QCOMPARE(guided.pixelColor(200, 112), plain.pixelColor(200, 112));
    view.guides = 0xF00; // past the last aspect guide: none
    QCOMPARE(view.grab().toImage().pixelColor(200, 3), plain.pixelColor(200, 3));
}

QTEST_MAIN(TstVideoView)
#include "tst_videoview.moc"
