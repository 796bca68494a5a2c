// The macros area on its own: a bare window, a real database for the stored
// macros and stub host callbacks that record what the area asks of the studio.
#include "studio/ui/automation/macrosarea.h"

#include "studio/app/database.h"
#include "tests/support/tempdatadir.h"

#include <QJsonObject>
#include <QShortcut>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <memory>

namespace {

// The callbacks capture this and record into calls what the area asks for. The area is the last
// member, so it is destroyed before the window, the database and the lists it was given.
struct Area
{
    testsupport::TempDataDir dir;
    Database db;
    QWidget window;
    QList<Scene> scenes;
    QHash<QString, QShortcut *> shortcuts;
    QHash<QString, QAbstractButton *> buttons;
    QStringList calls;
    std::unique_ptr<MacrosArea> area;

    Area()
    {
        QVERIFY(db.open(dir.path(), nullptr));
        // The ids follow the length of the list, so "Studio" is id 1 in row 0 and "Street" is id 2
        // in row 1. The callbacks below receive rows and not ids.
        for (const char *name : {"Studio", "Street"})
            scenes.append(Scene{.id = scenes.size() + 1, .name = QLatin1String(name)});
        MacrosArea::Host host;
        host.scenes = [this]() -> const QList<Scene> & { return scenes; };
        host.setPreviewRow = [this](int row) { calls << QStringLiteral("preview %1").arg(row); };
        host.cutToRow = [this](int row) { calls << QStringLiteral("air %1").arg(row); };
        host.commandShortcuts = [this]() -> const QHash<QString, QShortcut *> & { return shortcuts; };
        host.commandButtons = [this]() -> const QHash<QString, QAbstractButton *> & { return buttons; };
        host.tbar = [] { return nullptr; };
        host.moveTbar = [](int) {};
        host.gfxWindow = [] { return nullptr; };
        // Joins the action and the name in its request, so a snapshot step for "loud" is recorded
        // as "snapshot loud".
        host.runRemoteAction = [this](const QString &action, const QJsonObject &request) {
            calls << action + QLatin1Char(' ') + request.value(QLatin1String("name")).toString();
            return QString();
        };
        host.openToolWindow = [this](QWidget *) { calls << QStringLiteral("open"); };
        area = std::make_unique<MacrosArea>(MacrosArea::Services{&db, nullptr, &window}, std::move(host));
        area->build();
    }
};

MacroStep step(MacroStepKind kind, const QString &text, int waitMs = 0)
{
    MacroStep s;
    s.kind = int(kind);
    s.text = text;
    s.waitMs = waitMs;
    return s;
}

} // namespace

class TestMacrosArea : public QObject
{
    Q_OBJECT
private slots:
    void storedMacroRunsItsStepsThroughTheHost();
    void controlActionsReachScenesMacrosAndTheCamera();
};

// Step 1 finds "Street" in row 1 and gives "preview 1"; step 2 gives "snapshot loud". No scene is
// called "Nowhere", so step 3 calls nothing, and the macro still comes to its end.
void TestMacrosArea::storedMacroRunsItsStepsThroughTheHost()
{
    Area a;
    a.area->saveMacros({{QStringLiteral("Open"),
                         QString(),
                         {step(MacroStepKind::SceneToPreview, QStringLiteral("Street")),
                          step(MacroStepKind::Snapshot, QStringLiteral("loud"), 10),
                          step(MacroStepKind::SceneOnAir, QStringLiteral("Nowhere"), 10)}}});
    QCOMPARE(a.area->macros().size(), 1);
    QSignalSpy running(a.area.get(), &MacrosArea::macroRunning);
    a.area->runMacro(0);
    // The later steps wait 10 ms each, so the macro must still be running when runMacro() returns;
    // the loop below then lets the timers fire.
    QVERIFY(a.area->runningMacros().contains(0));
    QTRY_VERIFY(a.area->runningMacros().isEmpty());
    QCOMPARE(a.calls, (QStringList{QStringLiteral("preview 1"), QStringLiteral("snapshot loud")}));
    // One signal when the macro starts and one when it ends. The stopped run below adds two more,
    // and its last one carries false.
    QCOMPARE(running.size(), 2);

    // Stopping moves the generation on, so the steps still due do nothing.
    const int generation = a.area->macroGeneration();
    a.area->runMacro(0);
    a.area->stopMacros();
    QCOMPARE(a.area->macroGeneration(), generation + 1);
    QVERIFY(a.area->runningMacros().isEmpty());
    QCOMPARE(running.size(), 4);
    QCOMPARE(running.last().at(1).toBool(), false);
}

// Scene actions count from 1 and rows from 0, so "scene.preview.2" asks for row 1 and
// "scene.program.1" for row 0.
void TestMacrosArea::controlActionsReachScenesMacrosAndTheCamera()
{
    Area a;
    a.area->runControlAction(QStringLiteral("scene.preview.2"), 127);
    a.area->runControlAction(QStringLiteral("scene.preview.3"), 127); // beyond the scenes: nothing
    a.area->runControlAction(QStringLiteral("scene.program.1"), 127);
    QCOMPARE(a.calls, (QStringList{QStringLiteral("preview 1"), QStringLiteral("air 0")}));
    QSignalSpy camera(a.area.get(), &MacrosArea::virtualCameraAction);
    a.area->runControlAction(QStringLiteral("vcam.zoomin"), 64);
    QCOMPARE(camera.size(), 1);
    // The control's value travels on unchanged as the second argument of the signal.
    QCOMPARE(camera.first().at(1).toInt(), 64);
    // The stub has no shortcuts and no buttons, so the key cannot be found, and the command
    // answers with the reason as text.
    QCOMPARE(a.area->runControlCommand(step(MacroStepKind::PressKey, QStringLiteral("cut")), 0),
             QStringLiteral("unknown key cut"));
}

QTEST_MAIN(TestMacrosArea)
#include "tst_macrosarea.moc"
