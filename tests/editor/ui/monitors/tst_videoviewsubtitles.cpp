// The program monitor paints the captions it is given over the picture.
#include "editor/ui/monitors/videoview.h"

#include <QImage>
#include <QtTest>

using namespace editor;

namespace {

// Rows of the grabbed view holding a bright pixel.
QPair<int, int> litRows(const QImage &image)
{
    // Both stay -1 when no pixel is brighter than 200, which the tests read as nothing painted.
    int first = -1, last = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) > 200) {
                first = first < 0 ? y : first;
                last = y;
                break;
            }
        }
    }
    return {first, last};
}

} // namespace

// Captions are found by brightness: over a black picture, lit rows can come from the text alone.
// The view keeps its size and picture while the cue is changed and handed over again, so each grab
// shows the effect of the last cue set.
class TestVideoViewSubtitles : public QObject
{
    Q_OBJECT

private slots:
    void paintsCues_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<bool>("low"); // in the lower half
        QTest::newRow("bottom") << 0 << true;
        QTest::newRow("top") << 1 << false;
    }
    void paintsCues()
    {
        QFETCH(int, position);
        QFETCH(bool, low);
        VideoView view;
        view.setFrameSize(QSize(640, 360));
        view.resize(640, 360);
        QImage black(640, 360, QImage::Format_RGB32);
        black.fill(Qt::black);
        view.setPicture(black);
        // The baseline: without a cue the black picture has no lit row, so later ones belong to
        // the caption.
        QCOMPARE(litRows(view.grab().toImage()).first, -1);
        ViewCue cue;
        cue.text = QStringLiteral("HELLO");
        cue.position = position;
        cue.elapsed = -1;
        view.setSubtitles({cue});
        const QRectF picture = view.pictureRect();
        const auto rows = litRows(view.grab().toImage());
        QVERIFY(rows.first >= 0);
        // The first lit row is the top of the text. For the bottom position it must lie under the
        // centre at 180, so the whole caption is in the lower half.
        QCOMPARE(rows.first > picture.center().y(), low);
        // A fade at its start shows nothing yet.
        cue.style.appear = 1;
        // With an appear style set, time 0 is the first moment of the fade, where the text is
        // still invisible; the -1 used before showed it in full.
        cue.elapsed = 0;
        cue.remaining = 2;
        view.setSubtitles({cue});
        QCOMPARE(litRows(view.grab().toImage()).first, -1);
    }
};

QTEST_MAIN(TestVideoViewSubtitles)
#include "tst_videoviewsubtitles.moc"
