// The timeline commands on their own: the undo area, the settings and stub
// host callbacks stand in for the editor's window.
#include "editor/ui/timelinecommandsarea.h"
#include "tests/editor/ui/areastubs.h"

#include <QTest>

using namespace editor;

namespace {

// Both callbacks append to one list, so notices and the names of placeholder commands can be
// checked together, in the order they came.
struct Stubs : AreaStubs
{
    TimelineCommandsArea area{TimelineCommandsArea::Services{&window, context, &settings, &undo},
                              TimelineCommandsArea::Host{[this](const QString &text) { notices.append(text); },
                                                         [this](const QString &what) { notices.append(what); }}};
};

} // namespace

class TstTimelineCommandsArea : public QObject
{
    Q_OBJECT
private slots:
    void commandsChangeTheProjectAsOneStep();
    void magneticIsStoredAndReported();
    void placeholdersAndUnknownIds();
};

void TstTimelineCommandsArea::commandsChangeTheProjectAsOneStep()
{
    Stubs s;
    QVERIFY(s.area.table().contains(QStringLiteral("broadcastSafe")));
    QVERIFY(!s.undo.project().broadcastSafe);
    s.area.run(QStringLiteral("broadcastSafe"));
    QVERIFY(s.undo.project().broadcastSafe);
    // A single undo has to bring the old value back, which shows that the command was committed as
    // one step.
    s.undo.undo();
    QVERIFY(!s.undo.project().broadcastSafe);
}

void TstTimelineCommandsArea::magneticIsStoredAndReported()
{
    Stubs s;
    s.area.run(QStringLiteral("magnetic"));
    QVERIFY(s.undo.isMagnetic());
    // The switch is kept in two places, the undo area that edits go through and the settings, and
    // the command has to change both.
    QCOMPARE(s.settings.value(QStringLiteral("timeline/magnetic")).toBool(), true);
    QVERIFY(s.notices.last().startsWith(QStringLiteral("Magnetic timeline:")));
    s.area.run(QStringLiteral("lockTimeline"));
    QVERIFY(s.undo.isTimelineLocked());
}

void TstTimelineCommandsArea::placeholdersAndUnknownIds()
{
    Stubs s;
    // The whole list is compared, so the placeholder must report its name once and say nothing
    // else.
    s.area.run(QStringLiteral("patchVideo"));
    QCOMPARE(s.notices, QStringList({QStringLiteral("Source patching")}));
    // An unknown id is passed over silently: the list keeps the one entry from the command before.
    s.area.run(QStringLiteral("noSuchId"));
    QCOMPARE(s.notices.size(), 1);
}

QTEST_MAIN(TstTimelineCommandsArea)
#include "tst_timelinecommandsarea.moc"
