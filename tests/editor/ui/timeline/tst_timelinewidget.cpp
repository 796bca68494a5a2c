// The timeline widget: each mouse edit is one edit sent whole, drags are taken
// only where they may land, the track menu, zoom, follow and painting.
#include "tests/editor/ui/windowfixture.h"

#include "editor/model/editsupport.h"
#include "editor/ui/timeline/medialibrary.h"
#include "editor/ui/timeline/timelinewidget.h"
#include "tests/support/projectbuilder.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <QWheelEvent>

#include <functional>

using namespace editor;
using namespace testsupport;

namespace {

// Stands in for the window: an edit becomes the shown project at once.
struct Host {
    // The widget holds this address. Tests that write to the project directly have to call
    // setProject afterwards, as the widget is not told otherwise.
    Project project;
    // On V1, a covers [0, 50) and c [200, 240), leaving 150 free frames between them for moves and
    // trims; c also carries a 10-frame dissolve. The sound clip covers [0, 50) on A1.
    int32_t a = 0;
    int32_t c = 0;
    int32_t sound = 0;
    // Counts the edited signals. A gesture that sent an edit for each mouse move would show here
    // as more than one.
    int edits = 0;
    // The text of the latest edit, which the user would read as the name of the undo step.
    QString what;
    // Last member, first destroyed: the project and the counters outlive the widget and the
    // callback that writes to them.
    std::unique_ptr<TimelineWidget> w;

    // The callback captures this object, so a Host must not be moved. The fixed size matters as
    // well, since the tests click at plain pixel positions.
    Host()
    {
        const int32_t media = addFile(project, 1000);
        a = put(project, media, V1, 0, 50);
        c = put(project, media, V1, 200, 40);
        sound = put(project, media, A1, 0, 50);
        project.clip(c)->transition.kind = QStringLiteral("dissolve");
        project.clip(c)->transition.length = 10;
        w = std::make_unique<TimelineWidget>(&project);
        w->resize(1000, 400);
        // Stores the edit and shows it again at once. Later gestures in the same test therefore
        // start from the changed project, as they would in the window.
        QObject::connect(w.get(), &TimelineWidget::edited, w.get(), [this](const Project &p, const QString &text) {
            project = p;
            ++edits;
            what = text;
            w->setProject(&project);
        });
    }
    // For ids that exist, as the lookup is dereferenced unchecked. The reference is meant for the
    // expression it appears in; an edit replaces the project it points into.
    const Clip &clip(int32_t id) { return *project.clip(id); }
};

// button is the one that caused the event and held the buttons down during it: a move has no cause
// but a held left button, a release has a cause and nothing held. A wrong pair would make a drag
// look like mere hovering.
void mouse(QWidget *w, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons held,
           Qt::KeyboardModifiers mods = {})
{
    QMouseEvent e(type, QPointF(pos), w->mapToGlobal(QPointF(pos)), button, held, mods);
    QApplication::sendEvent(w, &e);
}

// Press and release at one point, with no move between, so a click cannot turn into a drag.
void click(QWidget *w, QPoint pos, Qt::KeyboardModifiers mods = {})
{
    mouse(w, QEvent::MouseButtonPress, pos, Qt::LeftButton, Qt::LeftButton, mods);
    mouse(w, QEvent::MouseButtonRelease, pos, Qt::LeftButton, Qt::NoButton, mods);
}

// Begins with a full click, as Qt does, so whatever one click does at that point happens before
// the double click.
void doubleClick(QWidget *w, QPoint pos)
{
    click(w, pos);
    mouse(w, QEvent::MouseButtonDblClick, pos, Qt::LeftButton, Qt::LeftButton);
    mouse(w, QEvent::MouseButtonRelease, pos, Qt::LeftButton, Qt::NoButton);
}

// A press, moves in steps that hold the button, and a release.
void drag(QWidget *w, QPoint from, QPoint to, Qt::KeyboardModifiers mods = {})
{
    // Four moves a quarter of the way apart: the widget sees the drag begin and grow, and the last
    // move is already at the target when the button is released. A 40-pixel drag moves at 10, 20,
    // 30 and 40.
    mouse(w, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton, mods);
    for (int i = 1; i <= 4; ++i)
        mouse(w, QEvent::MouseMove, from + (to - from) * i / 4, Qt::NoButton, Qt::LeftButton, mods);
    mouse(w, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton, mods);
}

// Prepares keys on clip a without a gesture. The first frame switches the parameter to animated,
// which makes its first key; each later frame sets a value of 0 there. Handing the project over at
// the end sends no edit, so the count still starts at 0.
void keyA(Host &h, int param, QList<int64_t> frames)
{
    for (int64_t f : frames) {
        Param &p = h.project.clip(h.a)->fx->params[param];
        if (p.keys.isEmpty())
            p.setAnimated(true, f);
        else
            p.setValueAt(f, 0);
    }
    h.w->setProject(&h.project);
}

// Keeps the order in which the parameter stores its keys, so the comparisons in the tests check
// the order as well as the frames.
QList<int64_t> keyFrames(const Clip &c, int param)
{
    QList<int64_t> out;
    for (const Keyframe &k : c.fx->param(param).keys)
        out.append(k.frame);
    return out;
}

using Act = std::function<void(Host &)>;

// Moves and drops reach the widget that took the drag's entry, which the
// application keeps until a drop or a leave: every drag here ends in one, or
// the next test's drop would reach a widget already gone.
void sendDragEnter(QWidget *w, QPoint pos, QMimeData *data)
{
    // Offers a copy with the left button held, which is what a drag from a media or effects list
    // looks like to the widget.
    QDragEnterEvent e(pos, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Whether a move over pos may drop there; the drag then leaves.
bool sendDragMove(QWidget *w, QPoint pos, QMimeData *data)
{
    sendDragEnter(w, pos, data);
    QDragMoveEvent e(pos, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    // Cleared first, so that a true answer can come only from the widget accepting this very move.
    e.setAccepted(false);
    QApplication::sendEvent(w, &e);
    // Ends the drag, as the rule above asks; the answer is read from the move event, which the
    // leave does not touch.
    QDragLeaveEvent leave;
    QApplication::sendEvent(w, &leave);
    return e.isAccepted();
}

// Enters first because the drop goes to the widget that took the entry. The drop itself ends the
// drag, so no leave follows.
void sendDrop(QWidget *w, QPoint pos, QMimeData *data)
{
    sendDragEnter(w, pos, data);
    QDropEvent e(QPointF(pos), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// The caller owns the result. No QDrag is involved that would take it over, which is why the tests
// put it in a unique_ptr.
QMimeData *mime(const QString &type, const QByteArray &bytes)
{
    auto *d = new QMimeData;
    d->setData(type, bytes);
    return d;
}

} // namespace

// Lets a test table carry functions as cells. It has to stand at global scope, outside the unnamed
// namespace, and before the first addColumn<Act>.
Q_DECLARE_METATYPE(Act)

class TestTimelineWidget : public QObject
{
    Q_OBJECT
private slots:
    // Each row is a gesture, the text of the edit it should send and a check of the outcome. The
    // gesture runs on a fresh Host, so rows do not depend on each other or on their order.
    void mouseEdits_data()
    {
        QTest::addColumn<Act>("act");
        QTest::addColumn<QString>("what");
        QTest::addColumn<Act>("check");
        // At two pixels a frame: a [0,50) spans x 124..224 on V1 (y 80..136), c [200,240) x 524..604.
        QTest::newRow("move") << Act([](Host &h) { drag(h.w.get(), QPoint(174, 108), QPoint(214, 108)); }) << "Move"
                              << Act([](Host &h) { QCOMPARE(h.clip(h.a).start, 20); });
        // y 50 lies in V2's row [24, 80). The x does not change, so the start must not either.
        QTest::newRow("move to another track")
            << Act([](Host &h) { drag(h.w.get(), QPoint(174, 108), QPoint(174, 50)); }) << "Move"
            << Act([](Host &h) {
                   QCOMPARE(h.clip(h.a).track, V2);
                   QCOMPARE(h.clip(h.a).start, 0);
               });
        // 296 pixels are 148 frames, which would end a at 198, two frames short of c. It snaps to
        // c's start at 200, so a starts at 150.
        QTest::newRow("move snaps to a clip's end")
            << Act([](Host &h) { drag(h.w.get(), QPoint(174, 108), QPoint(174 + 2 * 148, 108)); }) << "Move"
            << Act([](Host &h) { QCOMPARE(h.clip(h.a).start, 150); });
        // a ends at x 224, so 222 takes hold of the end and not of the body. 40 pixels add 20
        // frames to the 50.
        QTest::newRow("trim from two pixels inside the end")
            << Act([](Host &h) { drag(h.w.get(), QPoint(222, 108), QPoint(262, 108)); }) << "Trim"
            << Act([](Host &h) { QCOMPARE(h.clip(h.a).length, 70); });
        // x 900 would bring the end far past frame 200, where c begins. The trim stops there and
        // neither overlaps c nor pushes it.
        QTest::newRow("trim stops at the next clip")
            << Act([](Host &h) { drag(h.w.get(), QPoint(222, 108), QPoint(900, 108)); }) << "Trim"
            << Act([](Host &h) { QCOMPARE(edit::clipEnd(h.clip(h.a)), 200); });
        // The dissolve ends at frame 210, which is x 544. 20 pixels to the right are 10 frames, so
        // 10 become 20.
        QTest::newRow("head transition length")
            << Act([](Host &h) { drag(h.w.get(), QPoint(544, 108), QPoint(564, 108)); }) << "Transition"
            << Act([](Host &h) { QCOMPARE(h.clip(h.c).transition.length, 20); });
        // 46 pixels add 23 frames and give 33, still below c's 40 frames.
        QTest::newRow("head transition within the clip")
            << Act([](Host &h) { drag(h.w.get(), QPoint(544, 108), QPoint(590, 108)); }) << "Transition"
            << Act([](Host &h) { QCOMPARE(h.clip(h.c).transition.length, 33); });
        // The pointer ends far to the left of the clip's start. The length stops at 1, since 0
        // would leave a transition without a frame.
        QTest::newRow("head transition at least a frame")
            << Act([](Host &h) { drag(h.w.get(), QPoint(544, 108), QPoint(300, 108)); }) << "Transition"
            << Act([](Host &h) { QCOMPARE(h.clip(h.c).transition.length, 1); });
        // V1 starts at y 80 with a height of 56. Pulling its lower edge from 136 to 175 makes it
        // 95 high, and the row then ends where the mouse let go.
        QTest::newRow("row height")
            << Act([](Host &h) { drag(h.w.get(), QPoint(400, h.w->rowBottom(V1)), QPoint(400, 175)); })
            << "Track height" << Act([](Host &h) {
                   QCOMPARE(h.project.track(V1)->height, 95);
                   QCOMPARE(h.w->rowBottom(V1), 175);
               });
        // V2 is empty here, and V1 remains as a picture track.
        QTest::newRow("track cross") << Act([](Host &h) { click(h.w.get(), h.w->trackCrossPoint(V2)); })
                                     << "Remove track"
                                     << Act([](Host &h) { QVERIFY(!h.project.track(V2)); });
        // The button switches one track's patching off; V1 on the same side keeps its own.
        QTest::newRow("source patch") << Act([](Host &h) { click(h.w.get(), h.w->patchButtonPoint(V2)); })
                                      << "Source patching" << Act([](Host &h) {
                                             QVERIFY(!h.project.track(V2)->patched);
                                             QVERIFY(h.project.track(V1)->patched);
                                         });
        // x 164 is frame 20. The left piece keeps the id and has 20 frames, the piece from frame
        // 20 on gets a new id, so a selection or reference to a goes on meaning the left one.
        QTest::newRow("blade") << Act([](Host &h) {
            h.w->setTool(1);
            click(h.w.get(), QPoint(164, 108));
        }) << "Cut" << Act([](Host &h) {
            QCOMPARE(h.clip(h.a).length, 20);
            QVERIFY(h.project.clipAt(V1, 20) && h.project.clipAt(V1, 20)->id != h.a);
        });
        // Opening the lanes and moving the playhead must not count as edits: one edit is expected
        // for the whole row, the key itself. The key lands at the playhead's frame 10 and not at
        // the click's x, which is in the header.
        QTest::newRow("lanes: diamond keys at the playhead") << Act([](Host &h) {
            click(h.w.get(), h.w->keysButtonPoint(V1));
            QVERIFY(h.w->lanesOpen(V1));
            h.w->setPlayhead(10, false);
            click(h.w.get(), h.w->lanePoint(V1, 0, 0, 2));
        }) << "Key" << Act([](Host &h) { QCOMPARE(keyFrames(h.clip(h.a), PosX), QList<int64_t>({10})); });
        // The parameter has no keys before, so dragging its value makes one at the playhead.
        // Downwards lowers it, here below the default.
        QTest::newRow("lanes: value drag keys at the playhead") << Act([](Host &h) {
            h.w->setLanesOpen(V1);
            h.w->setPlayhead(10, false);
            const QPoint from = h.w->lanePoint(V1, 5, 0, 4);
            drag(h.w.get(), from, from + QPoint(0, 20));
        }) << "Key value" << Act([](Host &h) {
            const Param &p = h.clip(h.a).fx->param(Opacity);
            QCOMPARE(keyFrames(h.clip(h.a), Opacity), QList<int64_t>({10}));
            QVERIFY(p.keys.first().value < paramInfo(Opacity).defaultValue);
        });
        // The same control dragged sideways: right counts as up, and 60 pixels must bring more
        // than 30 units.
        QTest::newRow("lanes: a value drag to the right raises it") << Act([](Host &h) {
            h.w->setLanesOpen(V1);
            h.w->setPlayhead(10, false);
            const QPoint from = h.w->lanePoint(V1, 0, 0, 4);
            drag(h.w.get(), from, from + QPoint(60, 0));
        }) << "Key value" << Act([](Host &h) {
            QCOMPARE(keyFrames(h.clip(h.a), PosX), QList<int64_t>({10}));
            QVERIFY(h.clip(h.a).fx->param(PosX).keys.first().value > 30);
        });
        // Dragging from the key at 10 to frame 20 keeps the other key at 30 in place. The moved
        // key stays chosen at its new frame, so Delete would still mean it.
        QTest::newRow("lanes: a key moves in time") << Act([](Host &h) {
            keyA(h, PosX, {10, 30});
            h.w->setLanesOpen(V1);
            drag(h.w.get(), h.w->lanePoint(V1, 0, 10, 0), h.w->lanePoint(V1, 0, 20, 0));
        }) << "Move key" << Act([](Host &h) {
            QCOMPARE(keyFrames(h.clip(h.a), PosX), QList<int64_t>({20, 30}));
            QVERIFY(h.w->hasChosenKey());
        });
        // Six pixels sideways would be 3 frames, yet with Shift the key stays at frame 10 and only
        // its value changes. The pull is mostly upwards, so the value rises.
        QTest::newRow("lanes: Shift drags a key's value, upwards more") << Act([](Host &h) {
            keyA(h, PosX, {10, 30});
            h.w->setLanesOpen(V1);
            const QPoint from = h.w->lanePoint(V1, 0, 10, 0);
            drag(h.w.get(), from, from + QPoint(6, -10), Qt::ShiftModifier);
        }) << "Key value" << Act([](Host &h) {
            QCOMPARE(keyFrames(h.clip(h.a), PosX), QList<int64_t>({10, 30}));
            QVERIFY(h.clip(h.a).fx->param(PosX).keys.first().value > 0);
        });
        // The click that opens a double click lands in the lane as well, and still a single edit
        // must come out. Turning about Y needs depth, so the same edit also marks the clip as 3D.
        QTest::newRow("lanes: double-click keys the frame, Y rotation makes a 3D layer") << Act([](Host &h) {
            h.w->setLanesOpen(V1);
            doubleClick(h.w.get(), h.w->lanePoint(V1, 4, 20, 0));
        }) << "Key" << Act([](Host &h) {
            QCOMPARE(keyFrames(h.clip(h.a), RotY), QList<int64_t>({20}));
            QVERIFY(h.clip(h.a).fx->is3d);
        });
        // PosY has a key at the same frame 10, which must survive: the choice names a parameter
        // and a frame, not a frame alone.
        QTest::newRow("lanes: Delete on a chosen key removes that key only") << Act([](Host &h) {
            keyA(h, PosX, {10, 30});
            keyA(h, PosY, {10});
            h.w->setLanesOpen(V1);
            click(h.w.get(), h.w->lanePoint(V1, 0, 10, 0));
            QVERIFY(h.w->hasChosenKey());
            // Choosing a key is not an edit.
            QCOMPARE(h.edits, 0);
            // Qt asks with this event before it lets a shortcut have the key. By accepting it the
            // widget gets Delete as an ordinary key press; otherwise a Delete shortcut of the
            // window could take it.
            QKeyEvent override(QEvent::ShortcutOverride, Qt::Key_Delete, Qt::NoModifier);
            QApplication::sendEvent(h.w.get(), &override);
            QVERIFY(override.isAccepted());
            QTest::keyClick(h.w.get(), Qt::Key_Delete);
        }) << "Remove key" << Act([](Host &h) {
            QCOMPARE(keyFrames(h.clip(h.a), PosX), QList<int64_t>({30}));
            QCOMPARE(keyFrames(h.clip(h.a), PosY), QList<int64_t>({10}));
            // The choice goes with the key, or a second Delete would refer to one that no longer
            // exists.
            QVERIFY(!h.w->hasChosenKey());
        });
        // From 25 the back arrow finds the key at 10, and from there the forward arrow finds the
        // one at 30. A click on free lane space seeks to its own frame, 44. Each of the three asks
        // the window to seek, and none is an edit.
        QTest::newRow("lanes: arrows go to the keys around the playhead") << Act([](Host &h) {
            keyA(h, PosX, {10, 30});
            h.w->setLanesOpen(V1);
            h.w->setPlayhead(25, false);
            QSignalSpy seeks(h.w.get(), &TimelineWidget::seekRequested);
            click(h.w.get(), h.w->lanePoint(V1, 0, 0, 1));
            QCOMPARE(h.w->playhead(), 10);
            click(h.w.get(), h.w->lanePoint(V1, 0, 0, 3));
            QCOMPARE(h.w->playhead(), 30);
            // Frame 44 lies well away from both keys, so the click cannot choose one instead.
            click(h.w.get(), h.w->lanePoint(V1, 0, 44, 0));
            QCOMPARE(h.w->playhead(), 44);
            QCOMPARE(seeks.size(), 3);
        }) << "" << Act([](Host &) {});
        // By then the drag has moved a by 20 frames on screen. After Esc the release must not send
        // that move, although the button was still held when the key came.
        QTest::newRow("Esc gives up a drag") << Act([](Host &h) {
            mouse(h.w.get(), QEvent::MouseButtonPress, QPoint(174, 108), Qt::LeftButton, Qt::LeftButton);
            mouse(h.w.get(), QEvent::MouseMove, QPoint(214, 108), Qt::NoButton, Qt::LeftButton);
            QTest::keyClick(h.w.get(), Qt::Key_Escape);
            mouse(h.w.get(), QEvent::MouseButtonRelease, QPoint(214, 108), Qt::LeftButton, Qt::NoButton);
        }) << "" << Act([](Host &h) { QCOMPARE(h.clip(h.a).start, 0); });
        // The first band runs from the gap at x 400 to 540, past c's start at 524. It also reaches
        // into A1's row, but the sound clip ends at x 224 and stays out. The second band stays
        // within A1 and, with Shift, adds the sound clip to c.
        QTest::newRow("a band from an empty place selects what it touches") << Act([](Host &h) {
            drag(h.w.get(), QPoint(400, 90), QPoint(540, 150));
            QCOMPARE(h.w->selection(), QSet<int32_t>({h.c}));
            drag(h.w.get(), QPoint(250, 170), QPoint(160, 150), Qt::ShiftModifier);
        }) << "" << Act([](Host &h) { QCOMPARE(h.w->selection(), QSet<int32_t>({h.c, h.sound})); });
        // A press and release without a move must not send a "Move" by zero frames.
        QTest::newRow("a click only selects") << Act([](Host &h) { click(h.w.get(), QPoint(174, 108)); }) << ""
                                              << Act([](Host &h) {
                                                     QCOMPARE(h.w->selection(), QSet<int32_t>({h.a}));
                                                 });
    }
    // Checks that hold for each row stand here, the row's own check comes last. It sees the
    // project as the host stored it, after the whole gesture.
    void mouseEdits()
    {
        QFETCH(Act, act);
        QFETCH(QString, what);
        QFETCH(Act, check);
        Host h;
        // A copy, since the host overwrites its project when the edit arrives.
        const Project before = h.project;
        act(h);
        // A row whose text is empty expects no edit; otherwise exactly one, however many mouse
        // moves the gesture had.
        QCOMPARE(h.edits, what.isEmpty() ? 0 : 1);
        QCOMPARE(h.what, what);
        QString why;
        // An edit may look right for its clip and still leave the project broken elsewhere; why
        // then says where.
        QVERIFY2(h.project.checkConsistency(&why), qPrintable(why));
        if (!what.isEmpty())
            QVERIFY(h.project != before);
        check(h);
    }

    // Read-only, not one of the mouse edits reaches the window, and no drop is taken.
    void readOnlyMakesNoEdit_data()
    {
        // Gestures from mouseEdits at the same positions, where they are known to make an edit on
        // an open timeline, plus the double click on a transition's edge. That shows the positions
        // are good and the refusal comes from read-only.
        QTest::addColumn<Act>("act");
        QTest::newRow("move") << Act([](Host &h) { drag(h.w.get(), QPoint(174, 108), QPoint(214, 108)); });
        QTest::newRow("to another track") << Act([](Host &h) { drag(h.w.get(), QPoint(174, 108), QPoint(174, 50)); });
        QTest::newRow("trim") << Act([](Host &h) { drag(h.w.get(), QPoint(222, 108), QPoint(262, 108)); });
        QTest::newRow("transition length") << Act([](Host &h) { drag(h.w.get(), QPoint(544, 108), QPoint(564, 108)); });
        // x 544 is the edge of c's dissolve. Without read-only a double click there opens the
        // transition dialog.
        QTest::newRow("transition dialog") << Act([](Host &h) { doubleClick(h.w.get(), QPoint(544, 108)); });
        QTest::newRow("row height")
            << Act([](Host &h) { drag(h.w.get(), QPoint(400, h.w->rowBottom(V1)), QPoint(400, 175)); });
        QTest::newRow("track cross") << Act([](Host &h) { click(h.w.get(), h.w->trackCrossPoint(V2)); });
        QTest::newRow("blade") << Act([](Host &h) {
            h.w->setTool(1);
            click(h.w.get(), QPoint(164, 108));
        });
        QTest::newRow("lane key") << Act([](Host &h) {
            click(h.w.get(), h.w->keysButtonPoint(V1));
            h.w->setPlayhead(10, false);
            click(h.w.get(), h.w->lanePoint(V1, 0, 0, 2));
        });
    }
    void readOnlyMakesNoEdit()
    {
        QFETCH(Act, act);
        Host h;
        // Set before the gesture, so that the press already meets a read-only timeline.
        h.w->setReadOnly(true);
        const Project before = h.project;
        act(h);
        QCOMPARE(h.edits, 0);
        QVERIFY(h.project == before);
        // x 300 on V1 is frame 88, free space on an open track. Nothing about the place speaks
        // against a drop, so read-only must be what refuses it.
        std::unique_ptr<QMimeData> media(mime(QString::fromLatin1(kMediaMimeType), "1"));
        QVERIFY(!sendDragMove(h.w.get(), QPoint(300, 108), media.get()));
    }

    // Read-only blocks changes but not looking around: choosing a clip and seeking on the ruler go
    // on working.
    void readOnlySelectsAndSeeks()
    {
        Host h;
        h.w->setReadOnly(true);
        click(h.w.get(), QPoint(174, 108));
        QCOMPARE(h.w->selection(), QSet<int32_t>{h.a});
        // y 10 is on the ruler above the rows, and 124 + 240 is frame 120.
        click(h.w.get(), QPoint(124 + 2 * 120, 10));
        QCOMPARE(h.w->playhead(), qint64(120));
        // The state is not final. The drag that made no edit in the test above makes one again as
        // soon as it is switched off.
        h.w->setReadOnly(false);
        drag(h.w.get(), QPoint(174, 108), QPoint(214, 108));
        QCOMPARE(h.edits, 1);
    }

    // A click on a comment's mark names the comment and leaves the playhead.
    void commentMarks()
    {
        // The marks sit on the ruler, where a click would otherwise seek, so the test has to show
        // both who gets the click on a mark and who gets it beside one.
        Host h;
        h.w->setCommentMarks({{QStringLiteral("c-1"), 100, false}, {QStringLiteral("c-2"), 300, true}});
        // Both signals are watched from the start: a click on a mark must give the first and not
        // the second, a click next to it the other way round.
        QSignalSpy clicked(h.w.get(), &TimelineWidget::commentClicked);
        QSignalSpy seeks(h.w.get(), &TimelineWidget::seekRequested);
        click(h.w.get(), h.w->commentPoint(300));
        QCOMPARE(clicked.size(), 1);
        QCOMPARE(clicked.constFirst().constFirst().toString(), QStringLiteral("c-2"));
        QVERIFY(seeks.isEmpty());
        // Beside a mark, or lower on the ruler, the ruler seeks as before.
        click(h.w.get(), h.w->commentPoint(100) + QPoint(12, 0));
        // 12 pixels to the side and 14 pixels down are both outside the mark but still on the
        // ruler.
        click(h.w.get(), h.w->commentPoint(100) + QPoint(0, 14));
        QCOMPARE(clicked.size(), 1);
        QCOMPARE(seeks.size(), 2);
        QVERIFY(h.w->commentAt(h.w->commentPoint(100)) == QStringLiteral("c-1"));
        // Clearing the list must also clear what can be hit, not just what is painted; the same
        // point now names no comment.
        h.w->setCommentMarks({});
        QVERIFY(h.w->commentAt(h.w->commentPoint(100)).isEmpty());
        QVERIFY(!h.w->grab().isNull());
    }

    // The window makes each drag one undo step.
    void dragIsOneUndoStep()
    {
        // The real window with its undo area, because Host only counts signals and has no history.
        WindowFixture f;
        Project p;
        const int32_t media = addFile(p, 1000);
        const int32_t a = put(p, media, V1, 0, 50);
        f.w().undoArea()->commit(p, QStringLiteral("Place"));
        TimelineWidget *t = f.w().panels()->timeline();
        t->resize(1000, 400);
        // Sets the scale to exactly 2 whatever it was before, so the 40 pixels below are 20
        // frames.
        t->zoomBy(2.0 / t->scale());
        // Counted after the clips were placed, so that only the drag can add to it.
        const int steps = f.w().undoArea()->history().undoCount();
        // The clip's middle, away from the ends, where a drag would trim instead of move.
        const QPoint from = t->clipPoint(a, 25);
        drag(t, from, from + QPoint(40, 0));
        QCOMPARE(f.w().undoArea()->history().undoCount(), steps + 1);
        QCOMPARE(f.w().undoArea()->project().clip(a)->start, 20);
        f.w().undoArea()->undo();
        QCOMPARE(f.w().undoArea()->project().clip(a)->start, 0);
    }

    // A locked track looks locked on its clips and its header: hatched, with a
    // padlock, where an open track's clip is one flat colour.
    void lockedTracksLookLocked()
    {
        Host h;
        // At 4 pixels a frame clip a is 200 pixels wide, which leaves room for a sample away from
        // its edges and its padlock.
        h.w->zoomBy(4.0 / h.w->scale());
        // Counts distinct pixel colours in a rectangle. QRect's right and bottom are its last
        // column and row, hence <= in both loops. The rectangle must lie inside the image.
        const auto colours = [](const QImage &image, const QRect &r) {
            QSet<QRgb> seen;
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    seen.insert(image.pixel(x, y));
            return seen.size();
        };
        const QPoint middle = h.w->clipPoint(h.a, 25);
        // 24 by 8 pixels just below the clip's middle line: one colour when the clip is flat,
        // several when the hatching runs through.
        const QRect inside(middle.x() - 12, middle.y() + 2, 24, 8);
        const QPoint cross = h.w->trackCrossPoint(V1);
        // The strip to the left of the cross in V1's header, where the padlock appears.
        const QRect header(cross.x() - 22, cross.y() - 6, 16, 12);
        const QImage open = h.w->grab().toImage();
        // Checked before locking, so that the two colours found later can be put down to the lock.
        QCOMPARE(colours(open, inside), 1);
        lock(h.project, V1);
        h.w->setProject(&h.project);
        const QImage locked = h.w->grab().toImage();
        // Saves the picture for a look by eye when the variable names a folder. The checks do not
        // depend on it.
        if (const QString folder = qEnvironmentVariable("JORV_WINDOW_PICTURES"); !folder.isEmpty())
            locked.save(folder + QStringLiteral("/timeline-locked.png"));
        QVERIFY2(colours(locked, inside) >= 2, "the locked clip is drawn flat");
        // Compares the same spot before and after, as the test does not know how the padlock is
        // drawn.
        QVERIFY2(open.copy(header) != locked.copy(header), "no padlock on the locked track's header");
        // The clip's padlock at its top right corner.
        const QRect box(h.w->clipPoint(h.a, 0).x(), middle.y() - 40, h.w->clipPoint(h.a, 49).x() - h.w->clipPoint(h.a, 0).x(), 80);
        QVERIFY(open.copy(box) != locked.copy(box));
        // The sound track stays open and flat.
        const QPoint sound = h.w->clipPoint(h.sound, 25);
        // Read from the picture taken after V1 was locked: locking one track must not change how
        // another is drawn.
        QCOMPARE(colours(locked, QRect(sound.x() - 12, sound.y() + 2, 24, 8)), 1);
    }

    void transitionDrags()
    {
        Host h;
        // 500 frames is more than any clip here has, which puts the limit at the drop to the test.
        std::unique_ptr<QMimeData> data(mime(QStringLiteral("application/x-jorv-transition"), "wipe\n500"));
        // x 560 is frame 218, in c's left half, so c itself is the target.
        QVERIFY(sendDragMove(h.w.get(), QPoint(560, 108), data.get()));
        QVERIFY(!sendDragMove(h.w.get(), QPoint(150, 156), data.get())); // a sound clip
        QVERIFY(!sendDragMove(h.w.get(), QPoint(420, 108), data.get())); // a gap
        lock(h.project, V1);
        h.w->setProject(&h.project);
        // The same point that was taken a moment ago, so the lock alone makes the difference.
        QVERIFY(!sendDragMove(h.w.get(), QPoint(560, 108), data.get()));
        h.project.track(V1)->locked = false;
        h.w->setProject(&h.project);

        // Created after the refused moves; a move only answers whether a drop is possible and
        // changes nothing.
        QSignalSpy drops(h.w.get(), &TimelineWidget::dropTransition);
        sendDrop(h.w.get(), QPoint(560, 108), data.get());
        // An id without a frame count, which reads as 0 and is raised to 1 by the drop.
        std::unique_ptr<QMimeData> none(mime(QStringLiteral("application/x-jorv-transition"), "wipe"));
        sendDrop(h.w.get(), QPoint(150, 108), none.get());
        sendDrop(h.w.get(), QPoint(150, 156), data.get());
        // Three drops, two signals: the one on the sound clip is refused at the drop as well, not
        // only while hovering.
        QCOMPARE(drops.size(), 2);
        // Frames are kept within 1..the clip's length.
        QCOMPARE(drops.at(0), QVariantList({h.c, QStringLiteral("wipe"), 40}));
        QCOMPARE(drops.at(1), QVariantList({h.a, QStringLiteral("wipe"), 1}));
    }

    // A preset changes a clip and needs one under the pointer. A title makes a clip of its own, so
    // it wants free space or a picture clip's row, never a sound row. The clip column holds a
    // marker, because ids exist only once the Host is built.
    void effectDrags_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("clip"); // 1 for a, 0 for none
        QTest::newRow("preset on a picture clip") << "preset:warm" << QPoint(174, 108) << true << 1;
        QTest::newRow("preset on an empty place") << "preset:warm" << QPoint(420, 108) << false << 0;
        QTest::newRow("title on an empty place") << "title:2" << QPoint(420, 108) << true << 0;
        QTest::newRow("title on a sound clip") << "title:2" << QPoint(174, 156) << false << 0;
        QTest::newRow("title on an empty sound row") << "title:2" << QPoint(420, 156) << false << 0;
        QTest::newRow("unknown key") << "shell:run" << QPoint(174, 108) << false << 0;
        QTest::newRow("design on the header") << "design:x" << QPoint(60, 108) << false << 0;
    }
    // Moves and drops are checked at the same point: what hovering promises, the drop must keep.
    void effectDrags()
    {
        QFETCH(QString, key);
        QFETCH(QPoint, point);
        QFETCH(bool, accepted);
        QFETCH(int, clip);
        Host h;
        std::unique_ptr<QMimeData> data(mime(QStringLiteral("application/x-jorv-effect"), key.toUtf8()));
        QCOMPARE(sendDragMove(h.w.get(), point, data.get()), accepted);
        QSignalSpy drops(h.w.get(), &TimelineWidget::dropEffect);
        // Sent even where the move was refused, to show that the drop checks for itself.
        sendDrop(h.w.get(), point, data.get());
        QCOMPARE(drops.size(), accepted ? 1 : 0);
        if (accepted) {
            QCOMPARE(drops.first().at(0).toInt(), clip ? h.a : 0);
            QCOMPARE(drops.first().at(1).toString(), key);
            // The frame under the pointer: x 174 gives 25 and x 420 gives 148. It is sent for a
            // clip's effect as well as for a new clip.
            QCOMPARE(drops.first().at(2).toLongLong(), (point.x() - 124) / 2);
            QCOMPARE(drops.first().at(3).toInt(), V1);
        }
        // An effect never lands on a locked picture track.
        lock(h.project, V1);
        h.w->setProject(&h.project);
        QVERIFY(!sendDragMove(h.w.get(), point, data.get()));
    }

    // Only files on this machine can be dropped. Web addresses are left out one by one, so a mixed
    // drop still brings the local file.
    void fileDrops()
    {
        Host h;
        QSignalSpy files(h.w.get(), &TimelineWidget::dropFiles);
        QMimeData remote;
        remote.setUrls({QUrl(QStringLiteral("https://example.org/a.mp4"))});
        // Nothing local is left, so there is no signal at all and not one with an empty list.
        sendDrop(h.w.get(), QPoint(420, 108), &remote);
        QCOMPARE(files.size(), 0);
        QMimeData mixed;
        mixed.setUrls({QUrl(QStringLiteral("https://example.org/a.mp4")), QUrl::fromLocalFile(QStringLiteral("/tmp/b.mp4"))});
        sendDrop(h.w.get(), QPoint(420, 108), &mixed);
        QCOMPARE(files.size(), 1);
        QCOMPARE(files.first().at(0).toStringList(), QStringList({QStringLiteral("/tmp/b.mp4")}));
        // (420 - 124) / 2 = 148, the frame where the file should be placed.
        QCOMPARE(files.first().at(1).toLongLong(), 148);
        QCOMPARE(files.first().at(2).toInt(), V1);
    }

    // The hook hands the test the menu that was built, so its entries can be read and triggered
    // from code.
    void trackMenu()
    {
        Host h;
        QStringList texts;
        bool removable = false;
        bool trigger = false;
        // Works on the local variables by reference and runs each time a menu is made. An empty
        // texts after a right click therefore means that no menu was built, which is why the list
        // is cleared between the steps.
        h.w->setMenuHook([&](QMenu *menu) {
            texts.clear();
            for (QAction *action : menu->actions()) {
                if (!action->isSeparator())
                    texts.append(action->text());
                // Found by object name and not by its text, so the wording may change.
                if (action->objectName() == QLatin1String("removeTrack")) {
                    removable = action->isEnabled();
                    if (trigger && removable)
                        action->trigger();
                }
            }
        });
        // A context menu event sent as the right mouse button would cause it; the hook has already
        // run when the call returns.
        const auto menuAt = [&](QPoint pos) {
            QContextMenuEvent e(QContextMenuEvent::Mouse, pos, h.w->mapToGlobal(pos));
            QApplication::sendEvent(h.w.get(), &e);
        };
        QSignalSpy commands(h.w.get(), &TimelineWidget::command);
        menuAt(QPoint(20, 50)); // V2's header
        QVERIFY(texts.contains(QStringLiteral("Add video track")));
        QVERIFY(texts.contains(QStringLiteral("Add audio track")));
        QVERIFY(removable);
        // V1 holds clips, yet may go while another video track is left.
        texts.clear();
        menuAt(QPoint(420, 108));
        QVERIFY(!texts.isEmpty());
        QVERIFY(removable);
        texts.clear();
        menuAt(QPoint(174, 108)); // a clip has no track menu
        QVERIFY(texts.isEmpty());
        // From here the hook also triggers the entry, so the next menu removes V2.
        trigger = true;
        menuAt(QPoint(20, 50));
        QCOMPARE(h.edits, 1);
        QCOMPARE(h.what, QStringLiteral("Remove track"));
        QVERIFY(!h.project.track(V2));
        trigger = false;
        // With V2 gone V1 has moved up to y [24, 80), so the same point is now on V1's header. The
        // last video track may not be removed.
        menuAt(QPoint(20, 50)); // V1 is now the only video track
        QVERIFY(!removable);
        // Replaces the first hook. Adding a track leaves the widget as a command for the window,
        // while removing one was an edit of its own; the spy, running since the start, has seen
        // just this one.
        h.w->setMenuHook([](QMenu *menu) {
            for (QAction *action : menu->actions())
                if (action->text() == QLatin1String("Add audio track"))
                    action->trigger();
        });
        menuAt(QPoint(20, 50));
        QCOMPARE(commands.size(), 1);
        QCOMPARE(commands.first().first().toString(), QStringLiteral("audioTrack"));
    }

    void zoomAndFollow()
    {
        Host h;
        h.w->zoomToFit();
        // (1000 - 164) / max(240, 10 seconds at 25).
        QCOMPARE(h.w->scale(), 836.0 / 250.0);
        QCOMPARE(h.w->scrollX(), 0);
        // The playhead is in view, so it is the anchor of the next zoom: its x must be the same at
        // four times the scale.
        h.w->setPlayhead(100, false);
        const int x = h.w->clipPoint(h.a, 100).x();
        h.w->zoomBy(4);
        QCOMPARE(h.w->clipPoint(h.a, 100).x(), x);
        // Without following, the playhead may leave the view and the scroll stays as it is.
        h.w->setPlayhead(5000, false);
        const int scroll = h.w->scrollX();
        // The middle of the clip area, between the header's edge at 124 and the widget's at 1000,
        // not the middle of the whole widget.
        const int64_t middle = (124 + 1000) / 2;
        const int64_t middleFrame = int64_t((middle - 124 + scroll) / h.w->scale());
        h.w->zoomBy(1.25); // the playhead is out of view: the middle stays
        // One frame of slack, since scroll and frame are both whole numbers.
        QVERIFY(std::abs(int64_t((middle - 124 + h.w->scrollX()) / h.w->scale()) - middleFrame) <= 1);
        const int before = h.w->scrollX();
        h.w->setPlayhead(20000, false);
        QCOMPARE(h.w->scrollX(), before);
        // The same frame as before, now with follow. Only the flag differs, and the view must
        // scroll even though the playhead did not move.
        h.w->setPlayhead(20000, true);
        const int px = h.w->clipPoint(h.a, 20000).x();
        QVERIFY(px >= 124 && px <= 1000);
    }

    // The wheel over the track headers goes through the tracks, down to the
    // last and no further; over the clips it goes through time.
    void wheelOverHeadersScrollsTracks()
    {
        Host h;
        // The rows end at y 216, so at a height of 120 there is something to scroll.
        h.w->resize(1000, 120);
        // One wheel notch is 120 units of angle, negative towards the user, which scrolls down.
        // Several notches go into one event.
        const auto wheel = [&h](QPoint at, int steps) {
            QWheelEvent e(QPointF(at), h.w->mapToGlobal(QPointF(at)), QPoint(), QPoint(0, -120 * steps),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(h.w.get(), &e);
        };
        // Taken before any scrolling, to compare with at the end.
        const int rowX = h.w->clipPoint(h.sound, 10).x();
        // x 40 is over the headers: the tracks move and time does not.
        wheel(QPoint(40, 80), 1);
        QCOMPARE(h.w->scrollX(), 0);
        QVERIFY(h.w->scrollY() > 0);
        // Far more than the tracks need, so the scroll must stop at its limit.
        wheel(QPoint(40, 80), 50);
        const int last = h.w->scrollY();
        QVERIFY(last > 0);
        // One more notch at the limit changes nothing.
        wheel(QPoint(40, 80), 1);
        QCOMPARE(h.w->scrollY(), last);
        // The lowest track's row ends at the widget's foot.
        const int y = h.w->clipPoint(h.sound, 10).y();
        QVERIFY2(y > 0 && y < h.w->height(), qPrintable(QString::number(y)));
        // x 500 is over the clips, where the same wheel moves through time and leaves the tracks
        // where they are.
        wheel(QPoint(500, 80), 1);
        QCOMPARE(h.w->scrollY(), last);
        QVERIFY(h.w->scrollX() > 0);
        QVERIFY(h.w->clipPoint(h.sound, 10).x() < rowX);
    }

    // Reads single pixels, so each position is chosen where one thing alone is drawn.
    void painting()
    {
        Host h;
        h.w->setSelection({h.c});
        // Frame 400 is x 924, clear of all the clips.
        h.w->setPlayhead(400, false);
        QImage first(h.w->size(), QImage::Format_ARGB32_Premultiplied);
        h.w->render(&first);
        // x 450 is frame 163, in the gap between a and c; x 170 is inside a.
        const QColor background = first.pixelColor(450, 120);
        const QColor clipColour = first.pixelColor(170, 120);
        QVERIFY(clipColour != background);
        // x 560 lies beyond the dissolve's edge at 544, so the other colour comes from the
        // selection and not from the transition's shade.
        QVERIFY(first.pixelColor(560, 120) != clipColour); // selected
        const QColor playhead = first.pixelColor(924, 200);
        // Mostly red, with slack for blending at the line's edges.
        QVERIFY(playhead.red() > 200 && playhead.green() < 100);
        // Moving the playhead redraws it from the kept picture at its new place only.
        h.w->setPlayhead(420, false);
        QImage second(h.w->size(), QImage::Format_ARGB32_Premultiplied);
        h.w->render(&second);
        // The old place must look like the empty row next to it, with no trace of the line left.
        // Frame 420 is x 964, where the line now stands.
        QCOMPARE(second.pixelColor(924, 200), first.pixelColor(950, 200));
        QCOMPARE(second.pixelColor(964, 200), playhead);
        // An edit shows at once.
        h.project.clip(h.a)->start = 100;
        // The start was written directly, so the clips are put in order again before the widget
        // gets the project.
        h.project.sortClips();
        h.w->setProject(&h.project);
        QImage third(h.w->size(), QImage::Format_ARGB32_Premultiplied);
        h.w->render(&third);
        // a now spans x 324 to 424: its old place shows the background and 370 the clip's colour.
        // A picture kept from before the edit would fail both.
        QCOMPARE(third.pixelColor(170, 120), background);
        QCOMPARE(third.pixelColor(370, 120), clipColour);
    }

    // Ids can vanish through an undo or a removal elsewhere. The selection gives up the missing
    // one and keeps the other, so later commands do not work on a clip that is gone.
    void projectDropsMissingSelection()
    {
        Host h;
        h.w->setSelection({h.a, h.c});
        h.project.removeClips({h.c}, false);
        h.w->setProject(&h.project);
        QCOMPARE(h.w->selection(), QSet<int32_t>({h.a}));
    }
};

// Widgets need the full QApplication, so the variant without a GUI would not do here.
QTEST_MAIN(TestTimelineWidget)
#include "tst_timelinewidget.moc"
