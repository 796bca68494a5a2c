// The monitors' shared state on its own: two monitors and a settings file
// stand in for the window.
#include "editor/model/editorcontext.h"
#include "editor/ui/monitorpanel.h"
#include "editor/ui/monitorsarea.h"
#include "tests/support/tempdatadir.h"

#include <QSettings>
#include <QTest>

using namespace editor;
using namespace testsupport;

namespace {

struct Stubs
{
    TempDataDir dir;
    QSettings settings{dir.filePath(QStringLiteral("editor.ini")), QSettings::IniFormat};
    MonitorPanel source{MonitorPanel::Source, EditorContext::empty()};
    MonitorPanel program{MonitorPanel::Program, EditorContext::empty()};
    MonitorsArea area{MonitorsArea::Services{&source, &program, &settings}};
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
}

QTEST_MAIN(TstMonitorsArea)
#include "tst_monitorsarea.moc"
