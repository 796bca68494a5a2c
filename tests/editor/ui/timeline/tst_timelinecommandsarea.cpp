// The timeline commands on their own: the undo area, the settings and stub
// host callbacks stand in for the editor's window.
#include "editor/ui/timeline/timelinecommandsarea.h"
#include "tests/editor/ui/areastubs.h"

#include <QTest>

using namespace editor;

namespace {

struct Stubs : AreaStubs
{
    TimelineCommandsArea area{TimelineCommandsArea::Services{&window, context, &settings, &undo},
                              TimelineCommandsArea::Host{[this](const QString &text) { notices.append(text); }}};
};

} // namespace

class TstTimelineCommandsArea : public QObject
{
    Q_OBJECT
private slots:
    void commandsChangeTheProjectAsOneStep();
    void magneticIsStoredAndReported();
    void unknownIdsDoNothing();
};

void TstTimelineCommandsArea::commandsChangeTheProjectAsOneStep()
{
    Stubs s;
    QVERIFY(s.area.table().contains(QStringLiteral("broadcastSafe")));
    QVERIFY(!s.undo.project().broadcastSafe);
    s.area.run(QStringLiteral("broadcastSafe"));
    QVERIFY(s.undo.project().broadcastSafe);
    s.undo.undo();
    QVERIFY(!s.undo.project().broadcastSafe);
}

void TstTimelineCommandsArea::magneticIsStoredAndReported()
{
    Stubs s;
    s.area.run(QStringLiteral("magnetic"));
    QVERIFY(s.undo.isMagnetic());
    QCOMPARE(s.settings.value(QStringLiteral("timeline/magnetic")).toBool(), true);
    QVERIFY(s.notices.last().startsWith(QStringLiteral("Magnetic timeline:")));
    s.area.run(QStringLiteral("lockTimeline"));
    QVERIFY(s.undo.isTimelineLocked());
}

void TstTimelineCommandsArea::unknownIdsDoNothing()
{
    Stubs s;
    // Source patching is a command of its own now, no longer a notice.
    QVERIFY(s.area.table().contains(QStringLiteral("patchVideo")));
    QVERIFY(s.area.table().contains(QStringLiteral("patchAudio")));
    s.area.run(QStringLiteral("noSuchId"));
    QVERIFY(s.notices.isEmpty());
    QCOMPARE(s.undo.history().undoCount(), 0);
}

QTEST_MAIN(TstTimelineCommandsArea)
#include "tst_timelinecommandsarea.moc"
