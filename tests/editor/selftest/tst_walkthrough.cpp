// The walk-through's window-driving functions, against a widget that notes
// every event it gets: the drags' steps and buttons, drops, the dock line,
// the picture probes' thresholds and the timeline's track menu.

#include "editor/selftest/walkthrough.h"

#include "editor/library/marketplacewindow.h"
#include "editor/model/editorcontext.h"
#include "editor/ui/monitors/framestrip.h"
#include "editor/ui/monitors/videoview.h"
#include "editor/ui/shell/undoarea.h"
#include "editor/ui/shell/undohistory.h"
#include "editor/ui/timeline/timelinewidget.h"
#include "tests/editor/ui/windowfixture.h"
#include "tests/support/projectbuilder.h"
#include "tests/support/tempdatadir.h"

#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QElapsedTimer>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

using namespace editor;
using namespace testsupport;

namespace {

// The fields are copied out because a Qt event is gone once its handler has returned. "button" is
// the one that caused the event, "buttons" the ones held after it.
struct Seen
{
    QEvent::Type type;
    QPointF pos;
    Qt::MouseButton button;
    Qt::MouseButtons buttons;
};

// Notes mouse events, and takes drags of one MIME type only.
class Recorder : public QWidget
{
public:
    // With no accepted type the recorder refuses every drag.
    explicit Recorder(const QString &accepted = {})
        : m_accepted(accepted)
    {
        // Qt passes drag events only to widgets that accept drops, so without this the drag
        // handlers below would not be called.
        setAcceptDrops(true);
        resize(200, 100);
    }
    QList<Seen> seen;
    QStringList drops;
    // A drag that ends in a drop must not also leave, and drops() checks this count for it.
    int leaves = 0;

    // Press and release are left out, so a click gives an empty list. The x values alone will do,
    // since the drags tested here are horizontal.
    QList<double> movesX() const
    {
        QList<double> xs;
        for (const Seen &s : seen)
            if (s.type == QEvent::MouseMove)
                xs.append(s.pos.x());
        return xs;
    }

protected:
    void mousePressEvent(QMouseEvent *e) override { note(e); }
    void mouseMoveEvent(QMouseEvent *e) override { note(e); }
    void mouseReleaseEvent(QMouseEvent *e) override { note(e); }
    void dragEnterEvent(QDragEnterEvent *e) override { take(e); }
    void dragMoveEvent(QDragMoveEvent *e) override { take(e); }
    void dragLeaveEvent(QDragLeaveEvent *) override { ++leaves; }
    void dropEvent(QDropEvent *e) override
    {
        drops.append(QString::fromUtf8(e->mimeData()->data(m_accepted)));
        e->acceptProposedAction();
    }

private:
    void note(QMouseEvent *e) { seen.append({e->type(), e->position(), e->button(), e->buttons()}); }
    // Enter and move events both derive from QDropEvent, so one function answers both. Refusing
    // has to be explicit, as it is the answer a refused drop is tested with.
    void take(QDropEvent *e)
    {
        if (!m_accepted.isEmpty() && e->mimeData()->hasFormat(m_accepted))
            e->acceptProposedAction();
        else
            e->ignore();
    }
    QString m_accepted;
};

// Whatever modal window a look missed is closed, so a failing look fails instead of hanging.
void guardModal()
{
    // The timer fires inside the modal window's own event loop, while the call that opened the
    // window is still waiting. It is not cancelled when a look succeeds: it then finds no modal
    // dialog, the cast gives null and nothing happens, unless another dialog is open at that
    // moment.
    QTimer::singleShot(5000, qApp, [] {
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            dialog->reject();
    });
}

// ARGB32 is not premultiplied, so a pixel such as red 255 at alpha 9 is stored exactly as given.
QImage filled(QRgb pixel)
{
    QImage picture(6, 6, QImage::Format_ARGB32);
    picture.fill(pixel);
    return picture;
}

} // namespace

// QtTest runs the private slots in the order declared here, and a slot ending in _data supplies
// the rows for the slot of the same name without it.
class TstWalkthrough : public QObject
{
    Q_OBJECT
private slots:
    void drags_data();
    void drags();
    void dockLine_data();
    void dockLine();
    void probes_data();
    void probes();
    void pictureChanges();
    void drops();
    void controls();
    void stroke();
    void missingPieces();
    void trackMenuWithoutRemoval();
    void projectReaders();
    void catalogueReaders();
    void comparisons();
    void marketplace();
    void windowLooks();
    void pumpingDeletesWhatWasLetGo();
};

// A step is a fraction of the whole way, rounded to a pixel. For 10 pixels in eighths the raw
// values are 1.25, 2.5, 3.75, 5, 6.25, 7.5, 8.75 and 10, which give 1, 3, 4, 5, 6, 8, 9, 10. To
// the left, -2.5 must become -3 and not -2, so that both directions mirror each other.
void TstWalkthrough::drags_data()
{
    QTest::addColumn<QString>("drag");
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<QList<double>>("moves");
    QTest::newRow("dragMouse in sixths") << "sixths" << QPoint(60, 0) << QList<double>{10, 20, 30, 40, 50, 60};
    QTest::newRow("eighths rounded halves away from zero")
        << "eighths" << QPoint(10, 0) << QList<double>{1, 3, 4, 5, 6, 8, 9, 10};
    QTest::newRow("eighths to the left") << "eighths" << QPoint(-10, 0)
                                         << QList<double>{-1, -3, -4, -5, -6, -8, -9, -10};
    QTest::newRow("quarters") << "quarters" << QPoint(40, 0) << QList<double>{10, 20, 30, 40};
    QTest::newRow("a click does not move") << "click" << QPoint(0, 0) << QList<double>{};
}

void TstWalkthrough::drags()
{
    // The text chooses the function under test, and any text other than the three drag names ends
    // up as a click.
    QFETCH(QString, drag);
    QFETCH(QPoint, to);
    QFETCH(QList<double>, moves);
    Recorder r;
    const QPoint from(0, 0);
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
    if (drag == QLatin1String("sixths"))
        dragMouse(&r, from, to, shift);
    else if (drag == QLatin1String("eighths"))
        dragInEightSteps(&r, from, to, shift);
    else if (drag == QLatin1String("quarters"))
        dragInFourSteps(&r, from, to);
    else
        clickAtPoint(&r, from, shift);
    QCOMPARE(r.movesX(), moves);
    // The two extra events are the press and the release. This also proves that first() and last()
    // below have something to return.
    QCOMPARE(r.seen.size(), moves.size() + 2);
    const Seen &press = r.seen.first();
    QCOMPARE(press.type, QEvent::MouseButtonPress);
    QCOMPARE(press.pos, QPointF(from));
    QCOMPARE(press.button, Qt::LeftButton);
    QCOMPARE(press.buttons, Qt::MouseButtons(Qt::LeftButton));
    // One continuous drag: every move holds the left button and changes none.
    for (qsizetype i = 1; i + 1 < r.seen.size(); ++i) {
        // As in real Qt input, a move names no causing button and shows the held one in "buttons".
        // The loop bounds skip the press and the release.
        QCOMPARE(r.seen.at(i).button, Qt::NoButton);
        QCOMPARE(r.seen.at(i).buttons, Qt::MouseButtons(Qt::LeftButton));
    }
    const Seen &release = r.seen.last();
    QCOMPARE(release.type, QEvent::MouseButtonRelease);
    QCOMPARE(release.pos, QPointF(to));
    QCOMPARE(release.button, Qt::LeftButton);
    // The released button no longer counts as held, so the set is empty.
    QCOMPARE(release.buttons, Qt::MouseButtons(Qt::NoButton));
}

// An entry is the dock's name, v or h for visible or hidden, then x,y and width x height, with a
// space in front. In the last row the mixer is created first yet comes out second, and "other" is
// dropped. With no dock at all a single space is left.
void TstWalkthrough::dockLine_data()
{
    QTest::addColumn<QStringList>("docks");
    QTest::addColumn<bool>("hideMixer");
    QTest::addColumn<QString>("line");
    QTest::newRow("no dock") << QStringList{} << false << " ";
    QTest::newRow("one docked visible dock") << QStringList{"timeline"} << false << " timeline:v[0,600 1280x300]";
    QTest::newRow("fixed order, hidden, unknown names left out")
        << QStringList{"mixer", "other", "timeline"} << true << " timeline:v[0,600 1280x300] mixer:h[0,600 1280x300]";
}

void TstWalkthrough::dockLine()
{
    QFETCH(QStringList, docks);
    QFETCH(bool, hideMixer);
    QFETCH(QString, line);
    QWidget window;
    window.resize(1280, 900);
    for (const QString &name : docks) {
        auto *dock = new QDockWidget(name, &window);
        dock->setObjectName(name);
        // The parent is a plain QWidget and not a main window, so no dock layout moves the docks
        // and the numbers set here are the ones read back.
        dock->setGeometry(0, 600, 1280, 300);
        if (hideMixer && name == QLatin1String("mixer"))
            dock->hide();
    }
    // Showing the parent shows its children except those hidden explicitly, so the mixer hidden
    // above stays hidden.
    window.show();
    QCOMPARE(dockLayoutSummary(&window), line);
    QCOMPARE(dockLayoutText(&window), line);
    // A dock that is absent gives null, and the "no dock" row covers that.
    QCOMPARE(dockByName(&window, QStringLiteral("timeline")) != nullptr, docks.contains(QStringLiteral("timeline")));
}

void TstWalkthrough::probes_data()
{
    // The number picks the probe: 0 is bright, 1 is visible, 2 is opaque. The rows sit in pairs on
    // both sides of each limit: grey 40 fails and 41 passes, alpha 8 fails and 9 passes, alpha 128
    // fails and 129 passes.
    QTest::addColumn<int>("probe");
    QTest::addColumn<uint>("pixel");
    QTest::addColumn<int>("count");
    // 6 x 6 pixels: every second one is 9 of them, every third 4.
    QTest::newRow("bright: black") << 0 << uint(qRgb(0, 0, 0)) << 0;
    QTest::newRow("bright: grey 40 is not above") << 0 << uint(qRgb(40, 40, 40)) << 0;
    // The brightness probe looks at every third pixel each way, so 2 x 2 = 4 are counted. The two
    // alpha probes take every second one, 3 x 3 = 9.
    QTest::newRow("bright: grey 41") << 0 << uint(qRgb(41, 41, 41)) << 4;
    QTest::newRow("visible: alpha 9") << 1 << uint(qRgba(255, 0, 0, 9)) << 9;
    QTest::newRow("visible: alpha 8") << 1 << uint(qRgba(255, 0, 0, 8)) << 0;
    QTest::newRow("opaque: alpha 129") << 2 << uint(qRgba(0, 0, 255, 129)) << 9;
    QTest::newRow("opaque: alpha 128") << 2 << uint(qRgba(0, 0, 255, 128)) << 0;
}

void TstWalkthrough::probes()
{
    QFETCH(int, probe);
    QFETCH(uint, pixel);
    QFETCH(int, count);
    const QImage picture = filled(QRgb(pixel));
    const int counted = probe == 0 ? brightCount(picture)
        : probe == 1               ? countVisibleIn(picture, picture.rect())
                                   : opaqueCount(picture);
    QCOMPARE(counted, count);
    // Premultiplied pictures read the same.
    const QImage premultiplied = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // The second call goes through the other function that answers the same question, so each pair
    // has to agree on the count as well. Premultiplying scales red 255 at alpha 9 down to 9 but
    // leaves the alpha alone, so the limits still hold.
    QCOMPARE(probe == 1       ? opaqueCountIn(premultiplied, premultiplied.rect())
                 : probe == 2 ? countOpaque(premultiplied)
                              : countBright(premultiplied),
             count);
}

void TstWalkthrough::pictureChanges()
{
    // Black with one green column at the left edge, so a shift shows up as a known number of
    // changed pixels.
    QImage a(10, 4, QImage::Format_ARGB32);
    a.fill(qRgb(0, 0, 0));
    for (int y = 0; y < 4; ++y)
        a.setPixel(0, y, qRgb(0, 90, 0));
    const QImage moved = shiftRight(a, 2);
    QCOMPARE(moved.size(), a.size());
    QCOMPARE(moved.pixel(2, 1), qRgb(0, 90, 0)); // the first column repeated into the gap
    QCOMPARE(moved.pixel(3, 1), qRgb(0, 0, 0));
    // After the shift columns 0, 1 and 2 are green. Column 0 was green before, so two columns of
    // four pixels have changed: 8.
    QCOMPARE(countChangedIn(a, moved, a.rect()), 8);
    // From column 3 on both pictures are black, which shows that the count keeps to the given
    // rectangle.
    QCOMPARE(differentPixelsIn(a, moved, QRect(3, 0, 7, 4)), 0);
    QCOMPARE(meanColourDifference(a, a), 0.0);
    QCOMPARE(pictureDistance(a, a), 0.0);
    // A picture that cannot be compared gives a huge distance and not 0, so a missing picture can
    // never pass for an equal one.
    QCOMPARE(pictureDistance(a, QImage()), 1e9);
    const QImage solid = solidPicture(QColor(10, 20, 30));
    QCOMPARE(solid.size(), QSize(200, 100));
    QCOMPARE(solid.format(), QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(alphaAt(solid, 5, 5), 255);
    QCOMPARE(shiftedPicture(solid, 3), solid); // the format kept, nothing rounded
    QImage greener = solid;
    greener.fill(QColor(10, 25, 30));
    // Green goes from 20 to 25, a step of 5 per pixel. The sum covers 160 x 60 pixels of the 200 x
    // 100 picture and comes to 48000; it is a total, not a mean.
    QCOMPARE(greenDifferenceInside(solid, greener), 160.0 * 60.0 * 5.0);
    // The points lie 0.4 and 0.3 apart on the two axes, which is close enough for 0.5, although
    // the two together make 0.7.
    QVERIFY(nearPoint(QPointF(1, 1), QPointF(1.4, 0.7), 0.5));
    // A distance of exactly the tolerance no longer counts as close.
    QVERIFY(!pointsClose(QPointF(1, 1), QPointF(1.5, 1), 0.5));
}

void TstWalkthrough::drops()
{
    const QString mime = QStringLiteral("application/x-jorv-effect");
    // It takes plain text only, while the library item travels under the effect type. The drag is
    // turned down at enter or move, so no drop may arrive and the function has to report false.
    Recorder refusing(QStringLiteral("text/plain"));
    QVERIFY(!dropLibraryItem(&refusing, QStringLiteral("transition:dissolve"), QPoint(20, 20)));
    QVERIFY(refusing.drops.isEmpty());

    Recorder taking(mime);
    QVERIFY(dropLibraryItem(&taking, QStringLiteral("transition:dissolve"), QPoint(20, 20)));
    // The item's key arrives unchanged as UTF-8 text under the effect type.
    QCOMPARE(taking.drops, QStringList{QStringLiteral("transition:dissolve")});
    QCOMPARE(taking.leaves, 0);
    QVERIFY(!dropLibraryItem(nullptr, QStringLiteral("transition:dissolve"), QPoint()));
}

void TstWalkthrough::controls()
{
    QWidget panel;
    auto *combo = new QComboBox(&panel);
    combo->addItem(QStringLiteral("One"), QStringLiteral("one"));
    combo->addItem(QStringLiteral("Two"), QStringLiteral("Two"));
    combo->addItem(QStringLiteral("Two again"), QStringLiteral("Two"));
    QSignalSpy activated(combo, &QComboBox::activated);
    // Nothing matches, so no signal goes out. A wrong key therefore passes silently, and callers
    // have to check the effect of a choice themselves.
    chooseComboData(combo, QStringLiteral("two")); // case counts
    QCOMPARE(activated.size(), 0);
    chooseComboData(combo, QStringLiteral("Two"));
    QCOMPARE(activated.size(), 1);
    // Entries 1 and 2 carry the same data and the first one wins.
    QCOMPARE(activated.first().first().toInt(), 1);
    // Only the activated signal is sent. The shown entry stays the one Qt selected when the first
    // item was added, so a caller must not read the choice back from the combo box.
    QCOMPARE(combo->currentIndex(), 0);
    chooseComboData(nullptr, QStringLiteral("Two"));

    auto *inner = new QWidget(&panel);
    auto *toggle = new QPushButton(QStringLiteral("Loop"), inner);
    toggle->setCheckable(true);
    auto *plain = new QPushButton(QStringLiteral("Apply"), inner);
    QSignalSpy applied(plain, &QPushButton::clicked);
    // The result is the button's checked state after the click, not whether a button was found:
    // the toggle goes on, then off, and "Apply" is clicked but cannot be checked, so it gives
    // false. The spy is what proves that its click took place. The buttons sit one level down, so
    // the search has to go below direct children.
    QVERIFY(clickButtonByText(&panel, QStringLiteral("Loop")));
    QVERIFY(!clickButtonByText(&panel, QStringLiteral("Loop")));
    QVERIFY(!clickButtonByText(&panel, QStringLiteral("Apply")));
    QCOMPARE(applied.size(), 1);
    // The text must match in case too. The result is false as it was for a real click, so the
    // unchanged count has to tell the two apart.
    QVERIFY(!clickButtonByText(&panel, QStringLiteral("apply")));
    QCOMPARE(applied.size(), 1);

    auto *pen = new QToolButton(inner);
    // The tool is found by its object name, the prefix maskTool: followed by the tool's own name.
    // There is no button for "box", and asking for it must do nothing.
    pen->setObjectName(QStringLiteral("maskTool:pen"));
    QSignalSpy penClicks(pen, &QToolButton::clicked);
    clickMaskTool(&panel, QStringLiteral("pen"));
    clickMaskTool(&panel, QStringLiteral("box"));
    QCOMPARE(penClicks.size(), 1);
}

// Notes the mouse events another widget gets.
class MouseNotes : public QObject
{
public:
    QList<Seen> seen;

protected:
    // Returning true stops the event here, so the view never acts on the stroke and only the sent
    // events are tested. Other events pass on to the view as usual.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove
            || event->type() == QEvent::MouseButtonRelease) {
            const auto *e = static_cast<QMouseEvent *>(event);
            seen.append({e->type(), e->position(), e->button(), e->buttons()});
            return true;
        }
        return false;
    }
};

void TstWalkthrough::stroke()
{
    VideoView view;
    view.resize(200, 100);
    MouseNotes notes;
    view.installEventFilter(&notes);
    QVERIFY(isVideoView(&view));
    QVERIFY(!isVideoView(nullptr));
    // Stroke points are fractions of the picture and not of the widget, so the expected positions
    // come from the picture's own rectangle: (0, 0) is its top left corner, (0.5, 0.5) its centre,
    // (1, 1) its bottom right corner.
    const QRectF r = view.pictureRect();
    drawStroke(&view, {QPointF(0, 0), QPointF(0.5, 0.5), QPointF(1, 1)});
    // The first point is the press, the other two are moves, and the release repeats the last
    // point: 4 events for 3 points.
    QCOMPARE(notes.seen.size(), 4);
    QCOMPARE(notes.seen.at(0).type, QEvent::MouseButtonPress);
    QCOMPARE(notes.seen.at(0).pos, r.topLeft());
    QCOMPARE(notes.seen.at(1).pos, r.center());
    QCOMPARE(notes.seen.at(1).buttons, Qt::MouseButtons(Qt::LeftButton));
    QCOMPARE(notes.seen.at(2).pos, r.bottomRight());
    QCOMPARE(notes.seen.at(3).type, QEvent::MouseButtonRelease);
    QCOMPARE(notes.seen.at(3).pos, r.bottomRight());
    QCOMPARE(notes.seen.at(3).buttons, Qt::MouseButtons(Qt::NoButton));
}

void TstWalkthrough::missingPieces()
{
    // The functions answer null with a plain "no", an empty list or a zero point, so a
    // walk-through that lacks a widget records a failed check instead of crashing.
    QVERIFY(!allStripFramesShown(nullptr));
    QVERIFY(!stripPicturesReady(nullptr));
    QCOMPARE(flexPointOnScreen(nullptr, 0), QPointF());
    QVERIFY(!childOf<QDockWidget>(nullptr));
    QVERIFY(childrenOf<QWidget>(nullptr).isEmpty());
    // Without a titles stage a title draws nothing; without a tools stage the picture stays.
    const auto context = EditorContext::empty();
    QCOMPARE(titleOpaqueCount(*context, Animation(), 1.0), 0);
    QCOMPARE(renderHalfOpaqueCount(*context, Animation(), 1.0, true), 0);
    const QImage solid = solidPicture(Qt::red);
    QCOMPARE(toolPicture(*context, solid, Animation(), 0.5), solid);
    // Only the size is compared, so this states nothing about which pixels a default mask keeps.
    QCOMPARE(maskedPicture(Mask(), solid).size(), solid.size());
}

void TstWalkthrough::trackMenuWithoutRemoval()
{
    Project project;
    const int32_t media = addFile(project, 1000);
    put(project, media, V1, 0, 50);
    QVERIFY(project.removeTrack(V2, true)); // V1 is the only video track left
    TimelineWidget timeline(&project);
    timeline.resize(1000, 400);
    QSignalSpy edits(&timeline, &TimelineWidget::edited);
    // A full copy, so the comparison below notices any change to the project and not just a
    // missing track.
    const Project before = project;

    // The menu is read while it is open and the answer is handed back as a record, since the menu
    // itself is gone by the time the checks run.
    const TrackMenuLook look = contextMenuAt(&timeline, timeline.trackCrossPoint(V1), true);
    QVERIFY(look.entries.contains(QStringLiteral("Add video track")));
    QVERIFY(look.entries.contains(QStringLiteral("Remove track")));
    // An empty text would come from a separator, so those must not be listed as entries.
    QVERIFY(!look.entries.contains(QString()));
    QVERIFY(!look.removeEnabled);
    // A disabled entry must not be triggered: no edit is announced and the project stays equal to
    // the copy.
    QCOMPARE(edits.size(), 0);
    QVERIFY(project == before);

    // The same menu on a track that may go: it goes, as one edit.
    Project two;
    addFile(two, 1000);
    TimelineWidget both(&two);
    both.resize(1000, 400);
    QSignalSpy removed(&both, &TimelineWidget::edited);
    const TrackMenuLook removable = openContextMenuAt(&both, both.trackCrossPoint(V2), true);
    QVERIFY(removable.removeEnabled);
    // One signal means one undoable step for the user, and its second argument carries the step's
    // name.
    QCOMPARE(removed.size(), 1);
    QCOMPARE(removed.first().at(1).toString(), QStringLiteral("Remove track"));
}

void TstWalkthrough::projectReaders()
{
    Project project;
    // Captures the project by reference, because each call adds the media to it and returns the
    // new id for put.
    const auto generated = [&project](const char *generator) {
        Media m;
        m.generator = QString::fromLatin1(generator);
        return project.addMedia(m);
    };
    // The last two numbers are start and length. On V1 the texts cover frames 0 to 50 and 60 to
    // 70, on V2 the camera covers 0 to 50.
    const int32_t text = put(project, generated("text"), V1, 0, 50);
    const int32_t camera = put(project, generated("camera"), V2, 0, 50);
    const int32_t secondText = put(project, generated("text"), V1, 60, 10);
    project.clip(camera)->fx->params[PosX].value = 42;
    Keyframe key;
    key.frame = 5;
    key.value = 2;
    project.clip(text)->fx->params[Opacity].keys = {key};
    Mask first;
    first.opacity = 30;
    Mask last;
    last.opacity = 60;
    project.clip(text)->fx->masks = {first, last};

    // The camera clip has to be left out, and the two texts come in their order on the track.
    QCOMPARE(textClipIds(project), (QList<int>{text, secondText}));
    QCOMPARE(clipsOfKind(project, QStringLiteral("camera")).size(), 1);
    QVERIFY(codeClipIds(project).isEmpty());
    QCOMPARE(clipKeys(project, text, Opacity).size(), 1);
    QCOMPARE(clipParam(project, text, Opacity).keys.first().value, 2.0);
    // An unknown clip id gives an empty list, not an error.
    QVERIFY(clipKeys(project, 999, Opacity).isEmpty());
    QCOMPARE(clipAnimation(project, text).masks.size(), 2);
    // The two masks differ in opacity, 30 and 60, so this tells the last from the first.
    QCOMPARE(lastMaskOf(project, text).opacity, 60.0);
    // Without masks: the default record.
    const Mask none = lastMask(project, secondText);
    // These are the values a new Mask starts with, so changing a default in the model means
    // changing them here as well.
    QVERIFY(none.smooth);
    QCOMPARE(none.opacity, 100.0);
    QCOMPARE(none.amount, 50.0);
    QCOMPARE(none.brush, 40.0);
    QCOMPARE(none.range, 25.0);
    QVERIFY(none.shapes.isEmpty());
    // Frame 10 lies in the camera clip, which carries 42. Frame 55 is past its end at 50, and the
    // reader then falls back to 0.
    QCOMPARE(cameraValueAt(project, PosX, 10), 42.0);
    QCOMPARE(cameraParamAt(project, PosX, 55), 0.0); // no camera clip there
    const Project before = project;
    // The single gap is frames 50 to 60 on V1. Counting works on a project that must come out
    // unchanged, hence the copy taken just before.
    QCOMPARE(gapsIn(project), 1);
    QVERIFY(project == before);
}

void TstWalkthrough::catalogueReaders()
{
    // The folder defaults to none, so just the last entry below lies inside another one.
    const auto entry = [](const char *id, const char *collection, const char *folder = "") {
        CatalogueEntry e;
        e.id = QString::fromLatin1(id);
        e.collection = QString::fromLatin1(collection);
        e.folder = QString::fromLatin1(folder);
        return e;
    };
    const QList<CatalogueEntry> good = {entry("jorv-a", "Corvale"), entry("jorv-b", "Brennick"), entry("other", "Mine"),
                                        entry("jorv-c", "Corvale", "jorv-a")};
    // The entry in "Mine" does not spoil the result, so the rule binds only some entries, here
    // those whose id starts with jorv-. An empty list passes because nothing in it breaks the
    // rule.
    QVERIFY(packsInCollections(good));
    QVERIFY(makerEntriesInCollections({}));
    // Collection names are compared with case.
    QVERIFY(!packsInCollections({entry("jorv-x", "corvale")}));
    QCOMPARE(countInCollection(good), 2);
    QCOMPARE(cityCollectionEntries(good), 2);

    QCOMPARE(countMakerKeys({QStringLiteral("jorv:glow"), QStringLiteral("pack:jorv:x"), QStringLiteral("jorv:")}), 2);
    QVERIFY(onlyTransitionKeys({QStringLiteral("transition"), QStringLiteral("tgroup:news")}));
    // This key begins with the accepted "transition" but is still refused, so a simple prefix test
    // would not do.
    QVERIFY(!onlyTransitionKeys({QStringLiteral("transition:dissolve")}));

    TransitionEntry portal;
    portal.name = QStringLiteral("Door");
    portal.transition.kind = QStringLiteral("portal");
    TransitionEntry dissolve;
    dissolve.name = QStringLiteral("Door");
    dissolve.transition.kind = QStringLiteral("dissolve");
    // Two of the three are portals. All of them share the name "Door", so this count must go by
    // kind, while the next one goes by name and ignores the kind.
    QCOMPARE(countTransitionsOfKind({portal, dissolve, portal}), 2);
    QCOMPARE(countTransitionsNamed({portal, dissolve}, QStringLiteral("Door")), 2);
    QCOMPARE(countTransitionsNamed({portal}, QStringLiteral("door")), 0);

    Preset camera;
    camera.category = 9;
    Preset other;
    // Only presets of category 9 count; one with the default category does not.
    QCOMPARE(countCameraPresets({camera, other, camera}), 2);

    DesignLayer motion;
    motion.kind = QStringLiteral("motion");
    DesignLayer glow;
    glow.kind = QStringLiteral("glow");
    QVERIFY(hasMotionLayer({glow, motion}));
    QVERIFY(!hasMotionLayer({glow}));
    QObject named;
    named.setObjectName(QStringLiteral("here"));
    // A null pointer in the list is skipped, not followed.
    QVERIFY(hasObjectNamed({nullptr, &named}, QStringLiteral("here")));
    QVERIFY(!hasObjectNamed({&named}, QStringLiteral("Here")));
}

void TstWalkthrough::marketplace()
{
    qputenv("JORV_MARKETPLACE_URL", QByteArray());
    testsupport::TempDataDir dir;
    MarketplaceWindow market(dir.path());
    QVERIFY(market.isTestMode());
    const QList<CatalogueEntry> &entries = market.entries();
    QVERIFY(!entries.isEmpty());
    // The programs are bits, 1 for editing and 2 for live, so an entry may belong to both. An id
    // that is not in the catalogue gives 0, no program at all.
    QCOMPARE(programsOf(market, entries.first().id), catalogueEntryPrograms(entries.first()));
    QCOMPARE(entryPrograms(market, QStringLiteral("no such entry")), 0);
    int editing = 0;
    int live = 0;
    for (const CatalogueEntry &e : entries) {
        // The window's counts cover top entries only, so those inside a folder are skipped here
        // too. An entry with both bits adds one to each sum, and the two may add up to more than
        // the number of entries.
        if (!e.folder.isEmpty())
            continue;
        editing += catalogueEntryPrograms(e) & 1 ? 1 : 0;
        live += catalogueEntryPrograms(e) & 2 ? 1 : 0;
    }
    QCOMPARE(countForPrograms(market, 1), editing);
    QCOMPARE(topEntriesFor(market, 2), live);
    QVERIFY(packsInCollections(entries));
}

void TstWalkthrough::comparisons()
{
    FlexWarp a;
    a.box = QRectF(0.1, 0.2, 0.5, 0.5);
    FlexWarp b = a;
    // The added 1e-15 really changes the stored number, so this needs a box comparison that
    // forgives rounding. A bitwise one would fail.
    b.box = QRectF(0.1 + 1e-15, 0.2, 0.5, 0.5);
    QVERIFY(flexWarpsEqual(a, b));
    b.soft = 3;
    QVERIFY(!flexWarpsEqual(a, b));
    b = a;
    // The box and the other fields are equal again, so only the lattice can make the difference.
    b.lattice.setShapeAt(0, QPolygonF({QPointF(1, 1)}), true, nullptr);
    QVERIFY(!flexWarpsEqual(a, b));

    const std::array<double, 6> v{1, 2, 3, 4, 5, 6};
    QVERIFY(toolValuesEqual(v, v));
    std::array<double, 6> nan = v;
    // NaN is not equal to itself, so even the same array compares as different, and a tool with a
    // broken value never passes for unchanged.
    nan[2] = std::nan("");
    QVERIFY(!toolValuesEqual(nan, nan));
    FxTool tool;
    tool.id = QStringLiteral("glow");
    FxTool off = tool;
    // Same id and same values: the on flag alone has to make the lists differ.
    off.on = false;
    QVERIFY(toolListsEqual({tool}, {tool}));
    QVERIFY(!toolListsEqual({tool}, {off}));
    FxEffect effect;
    effect.id = QStringLiteral("blur");
    QVERIFY(effectListsEqual({effect}, {effect}));
    QVERIFY(!effectListsEqual({effect}, {}));
    QVERIFY(rectsEqual(QRectF(0, 0, 1, 1), QRectF(0, 0, 1, 1)));
    QVERIFY(!rectsEqual(QRectF(0, 0, 1, 1), QRectF(0, 0, 1, 1.001)));
}

void TstWalkthrough::windowLooks()
{
    WindowFixture f;
    EditorWindow &w = f.w();
    w.resize(1280, 800);
    w.show();
    // Lets the pending show and layout events run, so that the dock positions read next are
    // settled.
    pumpEvents();
    const QString line = dockLayoutSummary(&w);
    QVERIFY2(line.startsWith(QLatin1Char(' ')), qPrintable(line));
    // The v asks for a visible timeline dock, and the digits alone would not match a negative
    // position.
    QVERIFY2(line.contains(QRegularExpression(QStringLiteral(" timeline:v\\[\\d+,\\d+ \\d+x\\d+\\]"))),
             qPrintable(line));
    QCOMPARE(childOf<TimelineWidget>(&w), w.panels()->timeline());
    QCOMPARE(widgetsNamed(&w, QRegularExpression(QStringLiteral("^(timeline|program)$"))).size(), 2);

    SettingsWatch settings;
    // The watch must be set before the command, because runCommand does not return while the modal
    // window is open. The look happens inside that window's event loop and leaves its findings in
    // the record, so the record has to outlive the command.
    watchSettingsWindow(w, settings);
    guardModal();
    w.runCommand(QStringLiteral("settings"));
    QVERIFY(settings.shown);
    QVERIFY(!settings.pages.isEmpty());
    QVERIFY(settings.boxFound);
    QVERIFY(settings.stripFollowsBox);
    QVERIFY(!w.openSettingsWindow());

    ToolsWatch tools;
    watchToolsPage(w, tools);
    guardModal();
    w.runCommand(QStringLiteral("tools"));
    QVERIFY(tools.found);
    QVERIFY(tools.groups > 0);
    // The linked tools are part of all tools, and so are the matches, so neither may be the larger
    // number. The exact counts are left open so that adding a tool does not break the test.
    QVERIFY(tools.tools >= tools.linked);
    QVERIFY(tools.matches <= tools.tools);
    QVERIFY(!tools.missed);
    QVERIFY(!settings.missed);

    // A look that fires before its window opens leaves the guard to close it.
    ToolsWatch early;
    // No guardModal is set for this look, as the watch's own guard is what is being tested.
    // Turning the events once lets the look run while no window is open, so it finds nothing.
    watchToolsPage(w, early, 200);
    pumpEvents();
    QVERIFY(!early.found);
    QElapsedTimer clock;
    clock.start();
    w.runCommand(QStringLiteral("tools"));
    QVERIFY(early.missed);
    // The command returns when its window has closed, so the time passed is how long the window
    // stood open. The limit lies below the 5000 ms of guardModal.
    QVERIFY(clock.elapsed() < 4000);
    QVERIFY(!QApplication::activeModalWidget());

    // A project made current through the window is one step that reads back.
    Project next = windowProject(w);
    const int32_t media = addFile(next, 100);
    const int32_t clip = put(next, media, V1, 10, 20);
    const int steps = int(w.undoArea()->history().undoCount());
    commitProject(w, next, QStringLiteral("Walk"));
    // Exactly one more undo step, whatever the fixture had put in the history before.
    QCOMPARE(int(w.undoArea()->history().undoCount()), steps + 1);
    QVERIFY(windowProject(w).clip(clip));
    // The only clip starts at frame 10, so the empty stretch from 0 to 10 in front of it counts as
    // a gap too.
    QCOMPARE(gapsIn(windowProject(w)), 1);
    QCOMPARE(gapCount(windowProject(w)), 1);
    QVERIFY(windowProject(w).clip(clip)->start == 10); // counting closed nothing
}

// Widgets need the full QApplication that this macro sets up. The test defined below still runs,
// since QtTest finds it through its declaration in the class.
QTEST_MAIN(TstWalkthrough)
// Nothing runs an event loop in a walk-through: its turns delete what was let go.
void TstWalkthrough::pumpingDeletesWhatWasLetGo()
{
    // A QPointer turns null when its object is destroyed, so the deletion can be checked without
    // touching freed memory.
    QPointer<QWidget> closed = new QWidget;
    closed->setAttribute(Qt::WA_DeleteOnClose);
    closed->show();
    closed->close();
    QPointer<QObject> dropped = new QObject;
    dropped->deleteLater();
    // Closing and deleteLater only queue the deletion. Without this check the test would also pass
    // if the objects were already gone before the events are turned.
    QVERIFY(closed && dropped);
    // Qt's processEvents alone leaves queued deletions waiting when no event loop is running, so
    // pumpEvents has to deliver them itself. If it did not, closed windows would pile up during a
    // walk-through.
    pumpEvents();
    QVERIFY(!closed);
    QVERIFY(!dropped);
}

#include "tst_walkthrough.moc"
