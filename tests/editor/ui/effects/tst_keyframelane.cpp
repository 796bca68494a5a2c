// The keyframe lane beside the effect controls: its geometry, hits, the
// key menu, scrubbing and dragging keys.
#include "editor/ui/effects/effectcontrols.h"
#include "editor/ui/effects/keyframelane.h"
#include "tests/support/projectbuilder.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace editor;
using namespace testsupport;

namespace {

// Drives an effect controls panel with synthetic mouse events and checks how its keyframe lane
// maps frames to pixels, finds keys, opens the key menu and turns drags into edits. Lane builds
// the project, shows the panel and settles its width before a test reads a coordinate. Tests get
// positions from frameX and bandY, pass them to send, and read the outcome from signal spies on
// the panel. Key frames count from the clip's own start while the lane speaks timeline frames, so
// key 50 of a clip starting at 100 is at frame 150.
struct Lane
{
    std::unique_ptr<EffectControls> panel = std::make_unique<EffectControls>();
    Project project;
    int32_t clip = 0;

    // A clip from `start` for `length` frames with opacity keys at the given source frames.
    Lane(int64_t start, int64_t length, const QList<Keyframe> &keys, int width = 500)
    {
        const int32_t m = addFile(project, 1000);
        clip = put(project, m, V1, start, length);
        project.clip(clip)->fx->params[Opacity].keys = keys;
        panel->resize(292 + width, 900);
        panel->show();
        panel->setProject(project, {clip});
        // The layout has to run before the lane's width is read below; without this pass the
        // correction would be computed from a width that is not yet final.
        QApplication::processEvents();
        // The names' column takes what its longest name needs; the lane gets the width asked for.
        panel->resize(panel->width() + width - lane()->width(), 900);
        QApplication::processEvents();
    }
    KeyframeLane *lane() const { return panel->lane(); }
    // The centre of the band of a parameter's row, in lane coordinates.
    int bandY(int id) const
    {
        QWidget *row = panel->findChild<QWidget *>(QStringLiteral("param%1").arg(id));
        return row->mapTo(lane()->parentWidget(), QPoint(0, 0)).y() - lane()->y() + row->height() / 2;
    }
    // sendEvent delivers synchronously, so spies and menu handlers can be checked as soon as it
    // returns. `button` is the one that changed and `held` the state afterwards: a move passes
    // NoButton with the left button held, a release passes the button with nothing held.
    void send(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) const
    {
        QMouseEvent e(type, QPointF(at), lane()->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
        QApplication::sendEvent(lane(), &e);
    }
};

} // namespace

class TstKeyframeLane : public QObject
{
    Q_OBJECT

private slots:
    void frameXAndFrameAtRoundTrip_data();
    void frameXAndFrameAtRoundTrip();
    void keyAtWithinSixPixels_data();
    void keyAtWithinSixPixels();
    void keyMenu_data();
    void keyMenu();
    void scrubAndDrag();
};

void TstKeyframeLane::frameXAndFrameAtRoundTrip_data()
{
    QTest::addColumn<qint64>("start");
    QTest::addColumn<qint64>("length");
    QTest::addColumn<int>("width");
    QTest::newRow("100 frames on 500 px") << qint64(100) << qint64(100) << 500;
    QTest::newRow("1 frame") << qint64(7) << qint64(1) << 300;
    // 5000 frames share 400 - 16 = 384 pixels, about 13 frames to a pixel, so an exact round trip
    // is impossible here.
    QTest::newRow("more frames than pixels") << qint64(0) << qint64(5000) << 400;
}

void TstKeyframeLane::frameXAndFrameAtRoundTrip()
{
    QFETCH(qint64, start);
    QFETCH(qint64, length);
    QFETCH(int, width);
    Lane l(start, length, {}, width);
    const KeyframeLane *lane = l.lane();
    // The frames span the width less 8 px at either end; the end frame, one past the last, lands
    // on the right inset.
    QCOMPARE(lane->frameX(start), 8.0);
    QCOMPARE(lane->frameX(start + length), lane->width() - 8.0);
    // Samples about 50 frames of a long clip; the lower bound of 1 keeps the loop moving when
    // length / 50 is 0, as for the 1-frame clip.
    const qint64 step = std::max<qint64>(1, length / 50);
    const bool everyFrameHasAPixel = lane->width() - 16 >= length;
    for (qint64 f = start; f < start + length; f += step) {
        if (everyFrameHasAPixel)
            QCOMPARE(lane->frameAt(lane->frameX(f)), f);
        else
            QVERIFY(std::abs(lane->frameAt(lane->frameX(f)) - f) <= length / (lane->width() - 16) + 1);
    }
    // Clamped into the shown range, the end excluded.
    QCOMPARE(lane->frameAt(-100), start);
    // For frames 100 to 199 this is 199; for the single frame 7 both ends clamp to 7.
    QCOMPARE(lane->frameAt(lane->width() + 100), std::max(start, start + length - 1));
}

void TstKeyframeLane::keyAtWithinSixPixels_data()
{
    QTest::addColumn<int>("dx");
    QTest::addColumn<int>("dy");
    QTest::addColumn<bool>("hit");
    QTest::newRow("on the key") << 0 << 0 << true;
    QTest::newRow("6 px right") << 6 << 0 << true;
    QTest::newRow("6 px left") << -6 << 0 << true;
    // The reach is inclusive at 6 px and ends before 7. At 500 px the key's x is 8 + 50 * 4.84 =
    // 250, a whole pixel, so rounding does not blur these distances.
    QTest::newRow("7 px right") << 7 << 0 << false;
    QTest::newRow("another band") << 0 << 26 << false;
}

void TstKeyframeLane::keyAtWithinSixPixels()
{
    QFETCH(int, dx);
    QFETCH(int, dy);
    QFETCH(bool, hit);
    Lane l(100, 100, {Keyframe{50, 10}, Keyframe{90, 20}});
    // Checked first because bandY needs the opacity row to be there.
    QVERIFY(l.panel->laneHasRow(Opacity));
    const int x = int(std::lround(l.lane()->frameX(150)));
    const auto found = l.lane()->keyAt(QPoint(x + dx, l.bandY(Opacity) + dy));
    // A hit gives the parameter id and the key's source frame, 50, not timeline frame 150. A miss
    // gives -1 and 0, so the id has to be tested before the frame is used.
    QCOMPARE(found.first, hit ? int(Opacity) : -1);
    QCOMPARE(found.second, hit ? qint64(50) : qint64(0));
}

void TstKeyframeLane::keyMenu_data()
{
    QTest::addColumn<int>("ease");
    QTest::addColumn<int>("choose");
    // Both numbers are positions in the menu and also ease values: 4 is "Hold", 6 is "Bounce". The
    // first eight entries must therefore stay in the order of the ease values.
    QTest::newRow("hold key, choose bounce") << 4 << 6;
    QTest::newRow("linear key, choose in and out") << 0 << 3;
}

void TstKeyframeLane::keyMenu()
{
    QFETCH(int, ease);
    QFETCH(int, choose);
    Lane l(100, 100, {Keyframe{50, 10, ease}});
    QSignalSpy edits(l.panel.get(), &EffectControls::changed);
    QStringList texts;
    QString checked;
    // The handler receives the filled menu and triggers the chosen action itself, standing in for
    // a user's click.
    l.lane()->setMenuHandler([&](QMenu &menu) {
        for (QAction *a : menu.actions()) {
            texts.append(a->isSeparator() ? QStringLiteral("-") : a->text());
            if (a->isChecked())
                checked = a->text();
        }
        menu.actions().at(choose)->trigger();
    });
    const QPoint onKey(int(std::lround(l.lane()->frameX(150))), l.bandY(Opacity));
    // 40 px is about 8 frames at 4.84 px per frame, well past the 6 px reach but still in the same
    // band.
    l.send(QEvent::MouseButtonPress, QPoint(onKey.x() + 40, onKey.y()), Qt::RightButton, Qt::RightButton);
    QVERIFY(texts.isEmpty()); // empty space: no menu
    l.send(QEvent::MouseButtonPress, onKey, Qt::RightButton, Qt::RightButton);
    QCOMPARE(texts,
             (QStringList{"Linear", "Ease in", "Ease out", "Ease in and out", "Hold", "Overshoot", "Bounce", "Elastic",
                          "-", "Open in the graph editor", "Delete keyframe"}));
    QCOMPARE(checked, texts.at(ease));
    QCOMPARE(edits.size(), 1);
    QCOMPARE(edits.last().at(1).toString(), QStringLiteral("Keyframe"));
    // The edited project travels in the signal's first argument, so the new ease is read from
    // there and not from the fixture's own project.
    QCOMPARE(edits.last().at(0).value<Project>().clip(l.clip)->fx->params[Opacity].keys.first().ease, choose);

    // An effect parameter's key has no graph editor entry.
    texts.clear();
    // Replaces the first handler with one that just records, so opening this menu makes no further
    // edit.
    l.lane()->setMenuHandler([&](QMenu &menu) {
        for (QAction *a : menu.actions())
            texts.append(a->text());
    });
    l.lane()->showKeyMenu(kEffectParamBase + 3, 50, QPoint());
    QVERIFY(!texts.contains(QStringLiteral("Open in the graph editor")));
    QCOMPARE(texts.last(), QStringLiteral("Delete keyframe"));
}

void TstKeyframeLane::scrubAndDrag()
{
    Lane l(100, 100, {Keyframe{50, 10}, Keyframe{90, 20}});
    QSignalSpy seeks(l.panel.get(), &EffectControls::seekRequested);
    QSignalSpy edits(l.panel.get(), &EffectControls::changed);
    const int y = l.bandY(Opacity);
    // Empty space: the playhead follows, clamped into the clip.
    l.send(QEvent::MouseButtonPress, QPoint(int(std::lround(l.lane()->frameX(120))), y), Qt::LeftButton,
           Qt::LeftButton);
    QCOMPARE(seeks.last().at(0).toLongLong(), qint64(120));
    // 50 px beyond the right edge still seeks to the last frame, 100 + 100 - 1 = 199.
    l.send(QEvent::MouseMove, QPoint(l.lane()->width() + 50, y), Qt::NoButton, Qt::LeftButton);
    QCOMPARE(seeks.last().at(0).toLongLong(), qint64(199));
    l.send(QEvent::MouseButtonRelease, QPoint(0, y), Qt::LeftButton, Qt::NoButton);

    // A key released on its own frame makes no edit.
    const QPoint key(int(std::lround(l.lane()->frameX(150))), y);
    l.send(QEvent::MouseButtonPress, key, Qt::LeftButton, Qt::LeftButton);
    // One pixel is about a fifth of a frame here, so the pointer is still on frame 150 and the key
    // has not moved.
    l.send(QEvent::MouseMove, key + QPoint(1, 0), Qt::NoButton, Qt::LeftButton);
    l.send(QEvent::MouseButtonRelease, key, Qt::LeftButton, Qt::NoButton);
    QCOMPARE(edits.size(), 0);

    // Dragged to frame 170: one "Move keyframe" step, the playhead following.
    l.send(QEvent::MouseButtonPress, key, Qt::LeftButton, Qt::LeftButton);
    l.send(QEvent::MouseMove, QPoint(int(std::lround(l.lane()->frameX(170))), y), Qt::NoButton, Qt::LeftButton);
    QCOMPARE(seeks.last().at(0).toLongLong(), qint64(170));
    // The release is sent at the key's old place, yet the key ends on frame 170: the last move
    // decides the target, not the release position.
    l.send(QEvent::MouseButtonRelease, key, Qt::LeftButton, Qt::NoButton);
    QCOMPARE(edits.size(), 1);
    QCOMPARE(edits.last().at(1).toString(), QStringLiteral("Move keyframe"));
    const QList<Keyframe> keys = edits.last().at(0).value<Project>().clip(l.clip)->fx->params[Opacity].keys;
    QCOMPARE(keys.size(), 2);
    // Timeline frame 170 less the clip's start of 100 gives source frame 70; the other key stays
    // at 90.
    QCOMPARE(keys.at(0).frame, qint64(70));
    QCOMPARE(keys.at(1).frame, qint64(90));
}

// Supplies main with a QApplication, which widgets need. The moc include that follows is required
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TstKeyframeLane)
#include "tst_keyframelane.moc"
