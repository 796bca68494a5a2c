// The panels' area on its own: the panels it is handed, the colour notes it
// gives the scopes, and the frames it draws for the panels' workers.
#include "editor/ui/panelsarea.h"
#include "editor/ui/scopespanel.h"
#include "editor/ui/timelinewidget.h"
#include "tests/editor/ui/areastubs.h"

#include <QMainWindow>
#include <QTest>

using namespace editor;

namespace {

// The context and the undo area come from the base and so exist before the members that use them.
// The timeline holds a pointer to the undo area's project and is destroyed before both the area
// and the base.
struct Stubs : AreaStubs
{
    QMainWindow main;
    ScopesPanel scopes;
    PanelsArea area{PanelsArea::Services{&main, context, &undo, nullptr}, PanelsArea::Host{}};
    TimelineWidget timeline{&undo.project()};

    Stubs()
    {
        // The panels are entered in the area's own record of made panels, which is where scopes()
        // and timeline() find them.
        area.made().scopes = &scopes;
        area.made().timeline = &timeline;
    }
};

} // namespace

class TstPanelsArea : public QObject
{
    Q_OBJECT
private slots:
    void scopesShowTheProjectsColour_data();
    void scopesShowTheProjectsColour();
    void framesAreDrawnAtTheAskedSize();
};

void TstPanelsArea::scopesShowTheProjectsColour_data()
{
    QTest::addColumn<bool>("broadcastSafe");
    QTest::addColumn<QString>("format");
    QTest::newRow("plain") << false << QStringLiteral("Rec.709, 8-bit, legal range out");
    QTest::newRow("broadcast-safe") << true
                                    << QStringLiteral("Rec.709, 8-bit, legal range out, broadcast-safe limiter");
}

void TstPanelsArea::scopesShowTheProjectsColour()
{
    QFETCH(bool, broadcastSafe);
    QFETCH(QString, format);
    Stubs s;
    QCOMPARE(s.area.scopes(), &s.scopes);
    QCOMPARE(s.area.timeline(), &s.timeline);
    Project p = s.undo.project();
    p.broadcastSafe = broadcastSafe;
    // The area reads the project from the undo area, so the changed copy has to be committed
    // before updateColourInfo() can show it.
    s.undo.commit(p, QStringLiteral("Format"));
    s.area.updateColourInfo();
    QCOMPARE(s.scopes.formatText(), format);
    // The limiter appears only in the format text. The colour notes are the same for both rows.
    QCOMPARE(s.scopes.colourInfo(), QStringList({QStringLiteral("Sequence: Rec.709, 8-bit"), QString()}));
}

void TstPanelsArea::framesAreDrawnAtTheAskedSize()
{
    Stubs s;
    // The call is static and needs no panel, only the context and a project. Nothing has been
    // placed in this project, and frame 0 must still come back as an image of exactly 64 by 36.
    const QImage frame = PanelsArea::renderFrame(s.context, s.undo.project(), 0, QSize(64, 36));
    QCOMPARE(frame.size(), QSize(64, 36));
}

QTEST_MAIN(TstPanelsArea)
#include "tst_panelsarea.moc"
