// Tools on their own: the undo area, a timeline and stub host callbacks
// stand in for the window.
#include "editor/ui/panels/toolsarea.h"
#include "editor/ui/timeline/timelinewidget.h"
#include "tests/editor/ui/areastubs.h"

#include <QTest>

using namespace editor;

namespace {

// Members are built in the order they are declared, so the timeline finds the undo area of the
// base ready, and the tools area, which is handed pointers to both, comes last and is destroyed
// before the timeline.
struct Stubs : AreaStubs
{
    TimelineWidget timeline{&undo.project()};
    QStringList commands;
    ToolsArea area{ToolsArea::Services{&window, context, &settings, &undo, &files, nullptr, nullptr, &timeline},
                   ToolsArea::Host{[this](const QString &id) { commands.append(id); },
                                   [this](const QString &text) { notices.append(text); }, [] {},
                                   [](quint8) { return 0; }}};
};

} // namespace

class TstToolsArea : public QObject
{
    Q_OBJECT
private slots:
    void keysRunCommandsOrSayWhatIsMissing();
    void providersReachTheProjectThroughTheUndoArea();
};

void TstToolsArea::keysRunCommandsOrSayWhatIsMissing()
{
    Stubs s;
    s.area.runTool(QStringLiteral("cmd:freeze"));
    QCOMPARE(s.commands, QStringList{QStringLiteral("freeze")});
    s.area.runTool(QStringLiteral("fx:Sound"));
    QCOMPARE(s.notices.last(),
             QStringLiteral("Put a sound clip on the timeline and select it (or move the playhead "
                            "onto it), then choose the tool"));
    s.area.openClipTool(QStringLiteral("speedRamp"), 42); // no such clip: nothing
    // Still the one notice from the sound tool: neither the command nor the unknown clip added
    // any.
    QCOMPARE(s.notices.size(), 1);
}

void TstToolsArea::providersReachTheProjectThroughTheUndoArea()
{
    Stubs s;
    // The callback is fetched and then called. next is a separate project, so the marker reaches
    // the undo area only through edit.
    Project next = s.area.currentProjectCallback()();
    next.addMarker(5, QStringLiteral("cue"));
    const auto edit = s.area.mergedEditCallback(QStringLiteral("tool:"));
    edit(next, QStringLiteral("Marker"));
    // The same label gives the same merge key, prefix plus label, so the second edit joins the
    // first undo step. Both hand over the whole project, which holds one marker, so the markers do
    // not double.
    edit(next, QStringLiteral("Marker"));
    QCOMPARE(s.undo.history().undoCount(), 1);
    QCOMPARE(s.undo.mergeKey(), QStringLiteral("tool:Marker"));
    QCOMPARE(s.area.currentProjectCallback()().markers.size(), 1);

    s.area.addVst3FolderCallback()(QStringLiteral("/opt/vst3"));
    s.area.addVst3FolderCallback()(QStringLiteral("/opt/vst3"));
    // Adding a folder already in the list leaves one entry.
    QCOMPARE(s.area.vst3FoldersCallback()(), QStringList{QStringLiteral("/opt/vst3")});
}

QTEST_MAIN(TstToolsArea)
#include "tst_toolsarea.moc"
