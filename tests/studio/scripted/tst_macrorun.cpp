// Macros on a real studio window: a run from the web remote's macro key puts
// its scenes on air at their waits and lights the key while it runs, and the
// running marks stay on their macro when an earlier one is deleted.
#include "tests/studio/scripted/uiteststudio.h"

#include "studio/ui/automation/macroswindow.h"
#include "studio/ui/automation/macrosarea.h"
#include "studio/ui/links/remotearea.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QListWidget>
#include <QPushButton>

namespace {

// Builds a step that puts a scene on air. The scene is given by name, so the name has to match one
// the test's studio was created with; waitMs is in milliseconds.
MacroStep onAir(const QString &scene, int waitMs)
{
    MacroStep s;
    s.kind = int(MacroStepKind::SceneOnAir);
    s.text = scene;
    s.waitMs = waitMs;
    return s;
}

Macro macro(const QString &name, const QList<MacroStep> &steps)
{
    Macro m;
    m.name = name;
    m.steps = steps;
    return m;
}

// The name of the scene on air, or an empty string while there is none, so the polling checks can
// call it at any moment.
QString program(UiTestStudio &s)
{
    const Scene *scene = s.main->sceneState()->programScene();
    return scene ? scene->name : QString();
}

// The remote's macro keys as "id lit|dark".
QStringList remoteKeys(UiTestStudio &s)
{
    // Only the part with the id "macros" is read, key by key in the remote's order, giving entries
    // such as "m0 dark". If that part is absent the list stays empty and the comparison fails with
    // a readable difference.
    QStringList out;
    for (const QJsonValue &part : s.main->remote()->remoteState().value("parts").toArray())
        if (part.toObject().value("id").toString() == QLatin1String("macros"))
            for (const QJsonValue &key : part.toObject().value("items").toArray())
                out << QStringLiteral("%1 %2").arg(key.toObject().value("id").toString(),
                                                   key.toObject().value("lit").toBool() ? "lit" : "dark");
    return out;
}

// Presses a key the way the remote does and hands back the remote's answer; the tests take an
// empty string as a press that was accepted.
QString press(UiTestStudio &s, const QString &id)
{
    return s.main->remote()->runRemoteAction(QStringLiteral("part"),
                                             {{"section", "macros"}, {"id", id}, {"value", true}});
}

} // namespace

class TestMacroRun : public QObject
{
    Q_OBJECT
private slots:
    void remoteKeyRunsTheScenes()
    {
        UiTestStudio s({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
        MacrosWindow *window = s.main->macros()->macrosWindow();
        // B has no wait and C waits 400 ms, so the two scenes can be told apart in time.
        window->addMacro(macro(QStringLiteral("Opening"), {onAir("B", 0), onAir("C", 400)}));
        QCOMPARE(s.main->macros()->macros().size(), 1); // stored on the change
        QCOMPARE(remoteKeys(s), (QStringList{"m0 dark", "stop dark"}));
        // B must not be on air beforehand, or finding it there later would prove nothing about the
        // macro.
        QVERIFY(program(s) != QLatin1String("B"));
        QElapsedTimer since;
        // Started before the press, so the measured time covers the macro's whole wait.
        since.start();
        QCOMPARE(press(s, "m0"), QString());
        // The key and the window have to show the run right after the press, before the event loop
        // turns again.
        QCOMPARE(remoteKeys(s).value(0), QStringLiteral("m0 lit"));
        QVERIFY(window->running().contains(0));
        QTRY_COMPARE_WITH_TIMEOUT(program(s), QStringLiteral("B"), 2000);
        QTRY_COMPARE_WITH_TIMEOUT(program(s), QStringLiteral("C"), 3000);
        QVERIFY(since.elapsed() >= 350); // the second scene waited its time (a timer may round down a little)
        // The run ends in the event loop, so the key going dark is polled for; the window's mark
        // is then expected to be gone as well.
        QTRY_COMPARE_WITH_TIMEOUT(remoteKeys(s).value(0), QStringLiteral("m0 dark"), 3000);
        QVERIFY(window->running().isEmpty());
    }

    void marksFollowTheirMacroWhenAnEarlierOneGoes()
    {
        UiTestStudio s({QStringLiteral("A"), QStringLiteral("B")});
        MacrosWindow *window = s.main->macros()->macrosWindow();
        window->addMacro(macro(QStringLiteral("First"), {onAir("A", 0)}));
        // A minute's wait keeps this macro running for the whole test, so its mark can be followed
        // while the list changes.
        window->addMacro(macro(QStringLiteral("Long"), {onAir("B", 60000)}));
        QCOMPARE(press(s, "m1"), QString());
        QCOMPARE(remoteKeys(s), (QStringList{"m0 dark", "m1 lit", "stop dark"}));
        // Row 0 is "First", the macro that is not running. The deletion goes through the window's
        // own list and button.
        window->findChild<QListWidget *>()->setCurrentRow(0);
        // The button is found by its text: if the label changes, nothing is clicked and the size
        // check below fails.
        for (QPushButton *b : window->findChildren<QPushButton *>())
            if (b->text() == QStringLiteral("Delete"))
                b->click();
        QCOMPARE(s.main->macros()->macros().size(), 1);
        // Marks are kept by index. "Long" was running as 1 and is now at 0, so {1} must have
        // become {0} in the area, in the window and on the remote's key.
        QCOMPARE(s.main->macros()->runningMacros(), QSet<int>{0});
        QCOMPARE(window->running(), QSet<int>{0});
        QCOMPARE(remoteKeys(s), (QStringList{"m0 lit", "stop dark"}));
        QCOMPARE(press(s, "m0"), QString()); // already running: not twice
        QCOMPARE(s.main->macros()->runningMacros(), QSet<int>{0});
        // Ends the run long before its minute is over, so the marks must be empty at once.
        QCOMPARE(press(s, "stop"), QString());
        QVERIFY(s.main->macros()->runningMacros().isEmpty());
        QVERIFY(window->running().isEmpty());
    }
};

QTEST_MAIN(TestMacroRun)
#include "tst_macrorun.moc"
