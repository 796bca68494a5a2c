// Clip edits on their own: the panels they steer, the undo and monitors
// areas and stub host callbacks stand in for the window.
#include "editor/ui/clipeditsarea.h"
#include "editor/ui/colorpanel.h"
#include "editor/ui/effectcontrols.h"
#include "editor/ui/monitorpanel.h"
#include "editor/ui/monitorsarea.h"
#include "editor/ui/multicampanel.h"
#include "editor/ui/referencepanel.h"
#include "editor/ui/timelinewidget.h"
#include "tests/editor/ui/areastubs.h"

#include <QTest>

using namespace editor;

namespace {

// Members are built in the order they stand here, after the base that supplies the undo area,
// context, settings, files and folder. The panels come first, then the monitors area that points
// at two of them, then the area under test, which points at all of these. Moving a member below
// its user would hand out a pointer to something not built yet.
struct Stubs : AreaStubs
{
    TimelineWidget timeline{&undo.project()};
    EffectControls effectControls;
    ColorPanel colorPanel;
    ReferencePanel reference;
    MonitorPanel source{MonitorPanel::Source, context};
    MonitorPanel program{MonitorPanel::Program, context};
    MulticamPanel multicam;
    MonitorsArea monitors{MonitorsArea::Services{&source, &program, &settings}};
    // The host callbacks answer without a window: messages go to the notices, a picture request
    // gets an image of the asked size with its pixels unset, and the text question sets ok to
    // false, as if the user had cancelled.
    ClipEditsArea area{ClipEditsArea::Services{context, &undo, &monitors, &timeline, &effectControls, &colorPanel,
                                               &reference, &source, &program, &multicam, &files, dir.path()},
                       ClipEditsArea::Host{[this](const QString &text) { notices.append(text); }, [] {},
                                           [](quint8) { return 0; }, [](const QString &) {},
                                           [](const Project &, qint64, QSize size) {
                                               return QImage(size, QImage::Format_RGB32);
                                           },
                                           [] { return EditSpot(); },
                                           [](const QString &, const QString &, const QString &, bool *ok) {
                                               *ok = false;
                                               return QString();
                                           },
                                           [](int, qint64) {}}};
};

} // namespace

class TstClipEditsArea : public QObject
{
    Q_OBJECT
private slots:
    void refusalsSayWhy();
    void falseColourMarksTheProgram();
};

void TstClipEditsArea::refusalsSayWhy()
{
    // A fresh project with nothing selected and no file in the source monitor, so each command
    // below lacks what it needs.
    Stubs s;
    s.area.putTransitionOnClip(QStringLiteral("dissolve"));
    s.area.fourPointEdit(true);
    s.area.makeMulticamClip(0);
    s.area.breakApartSelected();
    s.area.autoWhiteBalance();
    s.area.changeSpeed();
    s.area.moveToTimecode();
    s.area.goToTimecode(); // the question cancelled: nothing
    // The whole list is compared, so order and number count too: seven refusals give seven
    // notices, and the cancelled timecode question adds none.
    QCOMPARE(s.notices,
             (QStringList{QStringLiteral("Select a clip on the timeline first"),
                          QStringLiteral("Open a file in the source monitor first"),
                          QStringLiteral("Select the clips of two or more cameras"),
                          QStringLiteral("Select a compound or nested clip"),
                          QStringLiteral("Select a clip for its colour first"), QStringLiteral("Select a clip first"),
                          QStringLiteral("Select the clips to move")}));
    // A refusal must not leave an empty step that the user would have to undo.
    QCOMPARE(s.undo.history().undoCount(), 0);
    s.area.cutAllAtPlayhead(); // nothing to cut: no step
    QCOMPARE(s.undo.history().undoCount(), 0);
    // Counted before the call, so the check does not depend on how many tracks a new project
    // starts with.
    const qsizetype tracks = s.undo.project().trackIds(1).size();
    s.area.addTrackCommand(1);
    QCOMPARE(s.undo.project().trackIds(1).size(), tracks + 1);
    QCOMPARE(s.notices.last(), QStringLiteral("Add track"));
    // Nothing is selected here either. For this library call the test looks at the quiet flag and
    // not at the notices.
    s.area.applyTransitionToSelection(QStringLiteral("dissolve"));
    QVERIFY(s.area.libraryUsedQuietly());
}

void TstClipEditsArea::falseColourMarksTheProgram()
{
    Stubs s;
    s.area.setFalseColour(true);
    // Guides are a set of bits, and false colour is the one worth 16. Testing that bit alone
    // leaves other guides free to be on or off.
    QVERIFY(s.program.guides() & 16);
    // The area was told, not the panel, so this shows that the panel's button is kept in step with
    // the monitor.
    QVERIFY(s.colorPanel.isFalseColourChecked());
    s.area.setFalseColour(false);
    QVERIFY(!(s.program.guides() & 16));
    QCOMPARE(s.notices.last(), QStringLiteral("False colour off"));
}

QTEST_MAIN(TstClipEditsArea)
#include "tst_clipeditsarea.moc"
