// The transform handles on a picture rectangle of half the frame's size,
// alone and inside the window, where a drag is one undo step.
#include "windowfixture.h"

#include "editor/ui/monitorpanel.h"
#include "editor/ui/monitortools.h"
#include "editor/ui/timelinewidget.h"
#include "editor/ui/videoview.h"
#include "tests/support/projectbuilder.h"

#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <functional>

using namespace editor;
using namespace testsupport;

namespace {

// 1920 × 1080 shown at 960 × 540: one view pixel is two frame pixels.
const QRectF kView(0, 0, 960, 540);

using Prep = std::function<void(Project &, int32_t clip)>;

// Puts one 50 frame clip on V1 and writes its id to the pointer given. With a generator name the
// clip uses generated media, and the file added first stays in the project without a clip.
Project oneClip(int32_t *clip, const QString &generator = QString())
{
    Project p;
    int32_t media = addFile(p, 500);
    if (!generator.isEmpty()) {
        Media m;
        m.generator = generator;
        m.hasVideo = true;
        media = p.addMedia(m);
    }
    *clip = put(p, media, V1, 0, 50);
    return p;
}

} // namespace

// Specialises a Qt template, so it has to stand outside the unnamed namespace above.
Q_DECLARE_METATYPE(Prep)

class TstMonitorTools : public QObject
{
    Q_OBJECT
private slots:
    void handleDrags_data();
    void handleDrags();
    void noTargetNoHandles_data();
    void noTargetNoHandles();
    void windowUndo_data();
    void windowUndo();
};

void TstMonitorTools::handleDrags_data()
{
    QTest::addColumn<QString>("generator");
    QTest::addColumn<Prep>("prep");
    // Press and target are in view pixels, while the expected values are in the units of each
    // parameter. Parameters and values are paired by their place in the lists, and kind is the
    // number of the drag the press must start.
    QTest::addColumn<QPointF>("press");
    QTest::addColumn<bool>("ctrl");
    QTest::addColumn<QPointF>("to");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QList<int>>("params");
    QTest::addColumn<QList<double>>("values");

    const Prep none = [](Project &, int32_t) {};
    // 30 right and 10 up in the view are 60 and -20 in the frame.
    QTest::newRow("move by view pixels times two") << QString() << none << QPointF(300, 200) << false
                                                   << QPointF(330, 190) << 1 << QList<int>{PosX, PosY}
                                                   << QList<double>{60, -20};
    // The centre is (480, 270). The corner starts (480, 270) away from it and ends (960, 540)
    // away, twice as far, so 100 becomes 200.
    QTest::newRow("a corner scales from the anchor")
        << QString() << none << QPointF(960, 540) << false << QPointF(1440, 810) << 2 << QList<int>{Scale}
        << QList<double>{200};
    // The clip starts turned by 90, so the handle that sits 296 above the centre when upright is
    // now 296 to its right, at x = 776. Dragging it to 296 below the centre adds another 90.
    QTest::newRow("a clockwise quarter turn adds 90")
        << QString() << Prep([](Project &p, int32_t c) { p.clip(c)->fx.params[Rotation].value = 90; })
        << QPointF(776, 270) << false << QPointF(480, 566) << 3 << QList<int>{Rotation} << QList<double>{180};
    // The target is 10 left of the centre and 430 below it, about 181.3 degrees clockwise from the
    // top. The expected value is the same direction reached the other way round, about -178.7.
    QTest::newRow("a turn past the half takes the short way")
        << QString() << none << QPointF(480, -26) << false << QPointF(470, 700) << 3 << QList<int>{Rotation}
        << QList<double>{-180 + std::atan2(10.0, 430.0) * 180 / M_PI};
    // The pointer at 900 of 960 asks for 93.75, but with 20 cropped on the right the left may go
    // no further than 95 - 20 = 75.
    QTest::newRow("crop left stops at 95 minus the right")
        << QString() << Prep([](Project &p, int32_t c) { p.clip(c)->fx.params[CropRight].value = 20; })
        << QPointF(0, 270) << false << QPointF(900, 270) << 4 << QList<int>{CropLeft, CropRight}
        << QList<double>{75, 20};
    // The pointer stops 135 above the bottom edge, and 135 of 540 is 25 percent.
    QTest::newRow("crop bottom from the pointer") << QString() << none << QPointF(480, 540) << false
                                                  << QPointF(480, 405) << 7 << QList<int>{CropBottom}
                                                  << QList<double>{25};
    // The corner moves by 10 and 20 view pixels, so its pin moves by 20 and 40. Scale is listed as
    // well to show that it stays at 100, since the same press without Ctrl would scale.
    QTest::newRow("ctrl on a corner pins it") << QString() << none << QPointF(960, 0) << true << QPointF(970, 20)
                                              << 8 << QList<int>{Pin2X, Pin2Y, Scale} << QList<double>{20, 40, 100};
    // The emitter is set in percent of the frame: 720 of 960 is 75 and 135 of 540 is 25.
    QTest::newRow("the emitter of a particle clip")
        << QStringLiteral("particles") << none << QPointF(480, 0) << false << QPointF(720, 135) << 9
        << QList<int>{PartEmitX, PartEmitY} << QList<double>{75, 25};
    // Keys at frame 0 (value 0) and frame 40 (value 400) give 100 at playhead 10. The drag adds 10
    // × 2 = 20, so the new key holds 120.
    QTest::newRow("a keyed position gets a key at the playhead")
        << QString() << Prep([](Project &p, int32_t c) {
               p.clip(c)->fx.params[PosX].setValueAt(0, 0);
               p.clip(c)->fx.params[PosX].setAnimated(true, 0);
               p.clip(c)->fx.params[PosX].setValueAt(40, 400);
           })
        << QPointF(300, 200) << false << QPointF(310, 200) << 1 << QList<int>{PosX} << QList<double>{120};
}

void TstMonitorTools::handleDrags()
{
    QFETCH(QString, generator);
    QFETCH(Prep, prep);
    QFETCH(QPointF, press);
    QFETCH(bool, ctrl);
    QFETCH(QPointF, to);
    QFETCH(int, kind);
    QFETCH(QList<int>, params);
    QFETCH(QList<double>, values);

    int32_t id = 0;
    Project p = oneClip(&id, generator);
    prep(p, id);
    const int64_t playhead = 10;
    // Read before the drag, while it still tells a row that came with keys from one without.
    const bool keyed = !p.clip(id)->fx.params[PosX].keys.isEmpty();
    TransformHandles h;
    h.setClip(p, id, playhead);
    // The spy is set up after the clip, so it counts what the drag sends and nothing from the
    // setup.
    QSignalSpy changed(&h, &TransformHandles::changed);
    QVERIFY(h.mousePress(press, kView, Qt::LeftButton, ctrl ? Qt::ControlModifier : Qt::NoModifier));
    QCOMPARE(int(h.dragKind()), kind);
    // Halfway first, then the release at the target. The release must apply its own position, or
    // the values below would be those of the midpoint.
    QVERIFY(h.mouseMove((press + to) / 2, kView));
    QVERIFY(h.mouseRelease(to, kView));
    // After the release the drag is over, so a move is not taken. It stands before the count,
    // which also shows that it sent nothing.
    QVERIFY(!h.mouseMove(to, kView));
    QCOMPARE(changed.size(), 2);
    // Both signals carry the same key, made of the clip and the kind of drag, so the steps of one
    // drag can be recognised as belonging together.
    const QString key = QStringLiteral("handles:%1:%2").arg(id).arg(kind);
    for (const QList<QVariant> &step : changed) {
        QCOMPARE(step.at(1).toString(), TransformHandles::undoText(TransformHandles::Drag(kind)));
        QCOMPARE(step.at(2).toString(), key);
    }
    const Project last = changed.last().at(0).value<Project>();
    const Animation &a = last.clip(id)->fx;
    // Values are read at the playhead, where the drag was made, and allow for a small rounding
    // error.
    for (int i = 0; i < params.size(); ++i)
        QVERIFY2(std::abs(a.param(params[i]).valueAt(playhead) - values[i]) < 1e-6,
                 qPrintable(QStringLiteral("%1: %2").arg(params[i]).arg(a.param(params[i]).valueAt(playhead))));
    if (keyed) {
        // Frames 0, 10 and 40: the drag adds a key between the two and leaves both in place.
        QCOMPARE(a.param(PosX).keys.size(), 3);
        QCOMPARE(a.param(PosX).keys.at(1).frame, playhead);
    }
}

void TstMonitorTools::noTargetNoHandles_data()
{
    QTest::addColumn<Prep>("prep");
    QTest::addColumn<QString>("generator");
    QTest::addColumn<qint64>("playhead");
    QTest::newRow("locked track") << Prep([](Project &p, int32_t) { lock(p, V1); }) << QString() << qint64(5);
    QTest::newRow("muted track") << Prep([](Project &p, int32_t) { p.track(V1)->muted = true; }) << QString()
                                 << qint64(5);
    QTest::newRow("disabled clip") << Prep([](Project &p, int32_t c) { p.clip(c)->enabled = false; }) << QString()
                                   << qint64(5);
    QTest::newRow("audio track") << Prep([](Project &p, int32_t c) { p.clip(c)->track = A1; }) << QString()
                                 << qint64(5);
    // The clip covers frames 0 to 49, so 50 is the first frame without it.
    QTest::newRow("playhead past the clip") << Prep([](Project &, int32_t) {}) << QString() << qint64(50);
    QTest::newRow("3D camera") << Prep([](Project &, int32_t) {}) << QStringLiteral("camera") << qint64(5);
}

void TstMonitorTools::noTargetNoHandles()
{
    QFETCH(Prep, prep);
    QFETCH(QString, generator);
    QFETCH(qint64, playhead);
    int32_t id = 0;
    Project p = oneClip(&id, generator);
    prep(p, id);
    TransformHandles h;
    h.setClip(p, id, playhead);
    QVERIFY(!h.isActive());
    // The same point starts a move in the drag test, so a refusal here comes from the clip's state
    // and not from where the pointer is.
    QCOMPARE(h.hover(QPointF(300, 200), kView), 0);
    QVERIFY(!h.mousePress(QPointF(300, 200), kView, Qt::LeftButton, Qt::NoModifier));
    QVERIFY(!h.keyPress());
    QImage picture(960, 540, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::black);
    // Shares the pixels until the painter writes, when Qt gives the painted image its own copy.
    // This one therefore keeps the plain black picture.
    const QImage before = picture;
    QPainter painter(&picture);
    h.paintOver(painter, kView);
    // Painting must be finished before the image is compared.
    painter.end();
    QCOMPARE(picture, before);
}

void TstMonitorTools::windowUndo_data()
{
    // Steps: 'p' press at (300,200), 'm' move 10 px right, 'w' the clock moves 2 s,
    // 'e' Escape, 'r' release, 'u' undo. Then the undo steps made and posX.
    QTest::addColumn<QString>("steps");
    QTest::addColumn<int>("stepsMade");
    QTest::addColumn<double>("posX");
    QTest::newRow("a drag is one step") << QStringLiteral("pmmmr") << 1 << 60.0;
    // Three moves of 10 pixels make 60, as in the row above. The clock jumps between them must not
    // split the drag.
    QTest::newRow("resting over the merge time stays one step") << QStringLiteral("pmwmwmwr") << 1 << 60.0;
    QTest::newRow("Esc leaves no step") << QStringLiteral("pmme") << 0 << 0.0;
    // The second press has changed nothing yet, so Escape has nothing to take back. It must not
    // undo the finished drag, which keeps its 20.
    QTest::newRow("Esc before a move leaves the last drag") << QStringLiteral("pmrpe") << 1 << 20.0;
    // Both drags have the same clip and kind and the clock stands still between them, yet the
    // release must keep them apart.
    QTest::newRow("two quick drags are two steps") << QStringLiteral("pmrpmr") << 2 << 40.0;
    // The first drag gives 20, and the second adds 40 in two moves with a pause. One undo takes
    // off all 40, leaving 20 and one step.
    QTest::newRow("the first undo takes the whole drag") << QStringLiteral("pmrpmwmru") << 1 << 20.0;
}

void TstMonitorTools::windowUndo()
{
    QFETCH(QString, steps);
    QFETCH(int, stepsMade);
    QFETCH(double, posX);

    WindowFixture f;
    int32_t id = 0;
    f.w().commit(oneClip(&id), QStringLiteral("Place"));
    // Taken after the clip is placed, so that step is left out of the result.
    const int before = f.w().history().undoCount();
    // The handles work on the selected clip, so without this the presses would find nothing to
    // drag.
    f.w().timeline()->setSelection({id});
    VideoView *view = f.w().programMonitor()->view();
    // The view has half the frame's size and the same shape, so the picture fills it without
    // borders and one view pixel is two frame pixels. The small test picture has that shape as
    // well.
    view->resize(960, 540);
    view->setFrameSize(QSize(1920, 1080));
    QImage picture(192, 108, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    view->setPicture(picture);
    // The expected positions rest on this rectangle. If it differed, the steps below would fail
    // for a reason that has nothing to do with undo.
    QCOMPARE(view->pictureRect(), kView);
    QVERIFY(view->handlesEnabled());
    QPoint at(300, 200);
    for (const QChar step : steps) {
        if (step == u'p') {
            // Each press starts again from the same point, while moves add up from there until the
            // release.
            at = QPoint(300, 200);
            QTest::mousePress(view, Qt::LeftButton, {}, at);
        } else if (step == u'm') {
            at += QPoint(10, 0);
            QTest::mouseMove(view, at);
        } else if (step == u'w') {
            // Moves the fixture's clock by hand, in milliseconds, so the test need not wait.
            f.now += 2000;
        } else if (step == u'r') {
            QTest::mouseRelease(view, Qt::LeftButton, {}, at);
        } else if (step == u'e') {
            QTest::keyClick(view, Qt::Key_Escape);
        } else if (step == u'u') {
            f.w().undo();
        }
    }
    QCOMPARE(f.w().history().undoCount() - before, stepsMade);
    // No keys were set in this test, so the plain value is the position.
    QCOMPARE(f.w().project().clip(id)->fx.param(PosX).value, posX);
}

QTEST_MAIN(TstMonitorTools)
#include "tst_monitortools.moc"
