// A stroke drawn with the program monitor's drawing tool, saved and reopened
// by the program's --render, paints the same pixels as before saving.
#include "tests/editor/ui/windowfixture.h"

#include "editor/app/effectengine.h"
#include "editor/effects/transitioninstall.h"
#include "editor/render/renderer.h"
#include "editor/ui/monitors/drawingtool.h"
#include "editor/ui/monitors/monitorpanel.h"
#include "editor/ui/monitors/videoview.h"
#include "editor/ui/timeline/timelinewidget.h"
#include "tests/support/programrun.h"

#include <QFile>
#include <QTest>

using namespace editor;

// Each data row runs the same path: mouse events on the program monitor's view make strokes in the
// window's project, a Renderer in this process paints one frame of it, and the saved document goes
// to the separate JorvEditor program for the same frame. The two pictures must match pixel for
// pixel, so whatever writeDocument() loses of a stroke shows up as a difference.
class TstDrawingToolRender : public QObject
{
    Q_OBJECT
private slots:
    void roundTrip_data();
    void roundTrip();
};

void TstDrawingToolRender::roundTrip_data()
{
    QTest::addColumn<int>("tool");
    QTest::addColumn<int>("frame");
    QTest::addColumn<bool>("middleDrawn");
    QTest::addColumn<int>("later"); // playhead of a second stroke along y 300; -1 none
    // A rectangle is an outline: its centre stays black even when it is drawn whole, so
    // middleDrawn is false here for another reason than in the begun stroke below.
    QTest::newRow("a rectangle, drawn whole") << 6 << 20 << false << -1;
    QTest::newRow("a pen stroke, drawn whole") << 0 << 30 << true << -1;
    // Frame 1 is 0.04 s into the clip at 25 frames a second, while the mouse needs at least 60 ms
    // to reach the middle.
    QTest::newRow("a pen stroke, begun") << 0 << 1 << false << -1;
    QTest::newRow("a second stroke begins at the clip's clock") << 0 << 51 << true << 50;
}

void TstDrawingToolRender::roundTrip()
{
    QFETCH(int, tool);
    QFETCH(int, frame);
    QFETCH(bool, middleDrawn);
    QFETCH(int, later);
    WindowFixture f;
    // As the program installs its engines.
    installEffectEngine(*f.context);
    installTransitions(*f.context, f.dir.filePath(QStringLiteral("transitions.json")));
    Project start;
    start.size = QSize(640, 360);
    f.w().undoArea()->commit(start, QStringLiteral("Size"));
    DrawingEditor *drawing = f.w().panels()->programMonitor()->drawingEditor();
    VideoView *view = f.w().panels()->programMonitor()->view();
    // View and frame have the same size, so a mouse position in the view is the same pixel in the
    // rendered picture. The pixel checks below rely on that.
    view->resize(640, 360);
    view->setFrameSize(start.size);
    drawing->setActive(true);
    drawing->setTool(tool);
    drawing->setSize(24);
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(100, 80));
    // The waits give the stroke a duration of at least 120 ms, which the rows with a partly drawn
    // stroke need. Step 4 lands on (300, 180), the pixel tested as the middle.
    for (int i = 1; i <= 8; ++i) {
        QTest::qWait(15);
        QTest::mouseMove(view, QPoint(100 + 50 * i, 80 + 25 * i));
    }
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(500, 280));
    if (later >= 0) {
        f.w().panels()->timeline()->setPlayhead(later, false);
        QTest::mousePress(view, Qt::LeftButton, {}, QPoint(100, 300));
        for (int i = 1; i <= 8; ++i) {
            QTest::qWait(15);
            QTest::mouseMove(view, QPoint(100 + 50 * i, 300));
        }
        QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(500, 300));
    }
    const Project drawn = f.w().undoArea()->project();
    // The project began with a size and no clips, so this clip came from drawing. A second stroke
    // joins it instead of making another clip.
    QCOMPARE(drawn.clips.size(), 1);
    const QList<DrawStroke> &strokes = drawn.clips.first().fx->drawing.strokes;
    QCOMPARE(strokes.size(), later >= 0 ? 2 : 1);
    // The playhead counts frames and the stroke's start is in seconds: 50 / 25 = 2.0.
    if (later >= 0)
        QCOMPARE(strokes.at(1).value(QStringLiteral("at")).toDouble(), later / 25.0);

    Renderer renderer(drawn.size, f.context);
    renderer.setProject(drawn);
    // RGB32 leaves alpha out of the comparison and gives both pictures the same format.
    const QImage before = renderer.renderFrame(frame).convertToFormat(QImage::Format_RGB32);
    // Must come before the pixel checks: pixelColor() of a null image is an invalid colour, which
    // also differs from black.
    QVERIFY(!before.isNull());

    // The stroke really is on the picture, as far as it is drawn.
    QVERIFY(before.pixelColor(100, 80) != QColor(Qt::black));
    QCOMPARE(before.pixelColor(300, 180) != QColor(Qt::black), middleDrawn);
    if (later >= 0) {
        QVERIFY(before.pixelColor(100, 300) != QColor(Qt::black));
        QCOMPARE(before.pixelColor(400, 300), QColor(Qt::black));
    }

    const QString file = f.dir.filePath(QStringLiteral("drawn.jorvedit"));
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(drawn.writeDocument());
    // The other process reads this file, so the buffered bytes have to be on disk first.
    out.close();
    const QString png = f.dir.filePath(QStringLiteral("out.png"));
    const testsupport::ProgramRun run =
        testsupport::runProgram(QStringLiteral("JorvEditor"),
                                {QStringLiteral("--render"), png, QStringLiteral("--at"), QString::number(frame), file},
                                f.dir);
    QCOMPARE(run.out, QStringLiteral("OK render\n"));
    const QImage after = QImage(png).convertToFormat(QImage::Format_RGB32);
    // A missing or unreadable PNG gives a null image, which fails here on its size.
    QCOMPARE(after.size(), before.size());
    QCOMPARE(after, before);
}

QTEST_MAIN(TstDrawingToolRender)
#include "tst_drawingtoolrender.moc"
