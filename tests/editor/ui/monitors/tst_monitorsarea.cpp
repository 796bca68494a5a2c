// The monitors' shared state on its own: two monitors and a settings file
// stand in for the window.
#include "editor/ui/monitors/monitorpanel.h"
#include "editor/ui/monitors/monitorsarea.h"
#include "editor/ui/monitors/programoutputwindow.h"
#include "tests/editor/ui/areastubs.h"

#include <QTest>

using namespace editor;

namespace {

struct Stubs : AreaStubs
{
    MonitorPanel source{MonitorPanel::Source, context};
    MonitorPanel program{MonitorPanel::Program, context};
    MonitorsArea area{MonitorsArea::Services{&source, &program, &settings, &window, &undo}};
};

} // namespace

class TstMonitorsArea : public QObject
{
    Q_OBJECT
private slots:
    void guidesAreStoredAndShownAgain();
    void transportFollowsTheMonitorUsedLast();
};

void TstMonitorsArea::guidesAreStoredAndShownAgain()
{
    Stubs s;
    s.settings.setValue(QStringLiteral("monitor/programGuides"), 1);
    s.area.connectMonitors();
    QCOMPARE(s.program.guides(), 1);
    QCOMPARE(s.source.guides(), 0);
    emit s.source.guidesChanged(5);
    QCOMPARE(s.settings.value(QStringLiteral("monitor/sourceGuides")).toInt(), 5);
    s.area.setFrameStripChecked(true);
    QVERIFY(s.settings.value(QStringLiteral("monitor/frameStrip")).toBool());
}

void TstMonitorsArea::transportFollowsTheMonitorUsedLast()
{
    Stubs s;
    s.area.connectMonitors();
    QCOMPARE(s.area.activeMonitor(), &s.program);
    emit s.source.activated();
    QVERIFY(s.area.isSourceActive());
    // An empty source monitor leaves transport on the program.
    QCOMPARE(s.area.activeMonitor(), &s.program);
    emit s.program.activated();
    QVERIFY(!s.area.isSourceActive());

    // Nothing to step through: the shuttle stops at its first tick.
    s.area.shuttle(2);
    QCOMPARE(s.area.shuttleRate(), 2);
    QVERIFY(s.area.isShuttling());
    QTRY_VERIFY(!s.area.isShuttling());
    QCOMPARE(s.area.shuttleRate(), 0);

    // The program full screen is made once and kept.
    QVERIFY(!s.area.outputWindow());
    s.area.showOutput(false);
    OutputWindow *out = s.area.outputWindow();
    QVERIFY(out && out->isVisible());
    QCOMPARE(out->parent(), &s.window);
    QCOMPARE(out->timecode(), QStringLiteral("00:00:00:00"));
    out->close();
    s.area.showOutput(true);
    QCOMPARE(s.area.outputWindow(), out);
}

QTEST_MAIN(TstMonitorsArea)
#include "tst_monitorsarea.moc"
