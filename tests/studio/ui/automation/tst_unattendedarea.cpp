// The unattended area on its own: the studio check over stub settings and
// scenes, and a step of the run found through the run's window.
#include "studio/ui/automation/unattendedarea.h"

#include "studio/app/unattendedrun.h"
#include "studio/engine/livedestination.h"
#include "studio/model/scene.h"
#include "studio/model/studioclock.h"
#include "tests/support/englishforms.h"

#include <QCommandLineParser>
#include <QTest>
#include <QWidget>

namespace {

// The callbacks capture this and hand out references to the fields, so a test edits settings or
// scenes in place and the next studioChecks() reads the new state.
struct Stub
{
    BroadcastSettings settings;
    QList<Scene> scenes;
    // Declared after settings and scenes, so it is destroyed before them and takes the area with
    // it while both still exist.
    QWidget window;
    UnattendedArea *area = nullptr; // a child of the window, as in the studio
    QStringList takes;
    bool takesWork = true;

    Stub()
    {
        UnattendedArea::Host host;
        host.settings = [this]() -> const BroadcastSettings & { return settings; };
        host.scenes = [this]() -> const QList<Scene> & { return scenes; };
        // Notes the word and the length before answering, so a refused take leaves an entry as
        // well.
        host.takeByWord = [this](const QString &word, int ms) {
            takes << QStringLiteral("%1 %2").arg(word).arg(ms);
            return takesWork;
        };
        area = new UnattendedArea({}, std::move(host), &window);
    }
};

} // namespace

class TestUnattendedArea : public QObject
{
    Q_OBJECT
    testsupport::EnglishForms m_english; // as the studio starts in English
private slots:
    void checksReadTheSettingsAndScenes();
    void theTakeStepReachesTheAreaOfTheRunWindow();
};

void TestUnattendedArea::checksReadTheSettingsAndScenes()
{
    using Level = UnattendedArea::StudioCheck::Level;
    Stub s;
    QList<UnattendedArea::StudioCheck> checks = s.area->studioChecks();
    QCOMPARE(checks.size(), 3);
    QCOMPARE(checks[0].level, Level::Warning);
    QCOMPARE(checks[0].text, QStringLiteral("No destination is switched on."));
    QCOMPARE(checks[1].text, QStringLiteral("Off."));
    QCOMPARE(checks[2].level, Level::Problem); // no scenes at all

    s.settings.destinations[0].enabled = true;
    s.settings.destinations[0].key = QStringLiteral("abc");
    s.settings.micOn = true;
    // A default Scene has no sources and counts as empty. With the filled one that makes 2 scenes,
    // 1 of them empty, which is a Warning where no scenes at all is a Problem.
    s.scenes.append(Scene{});
    Scene filled;
    filled.sources.append(Source{});
    s.scenes.append(filled);
    checks = s.area->studioChecks();
    QCOMPARE(checks[0].level, Level::Good);
    QCOMPARE(checks[1].text, QStringLiteral("On, the system microphone."));
    QCOMPARE(checks[2].level, Level::Warning);
    QCOMPARE(checks[2].text, QStringLiteral("2 scenes, 1 of them empty."));
}

void TestUnattendedArea::theTakeStepReachesTheAreaOfTheRunWindow()
{
    UnattendedCommands commands;
    UnattendedArea::addCommands(commands);
    const UnattendedCommand *take = nullptr;
    QCommandLineParser parser;
    for (const UnattendedCommand &c : commands.commands()) {
        // The value name makes each option take a value, so fade is read as the value of
        // take-after and not as a loose argument.
        parser.addOption(QCommandLineOption(c.option, QString(), QStringLiteral("v")));
        if (c.option == QLatin1String("take-after"))
            take = &c;
    }
    // parse() returns false on an option it was not told of, so the length used by the take is
    // added too.
    parser.addOption(QCommandLineOption(QStringLiteral("transition-ms"), QString(), QStringLiteral("v")));
    QVERIFY(take && take->act);
    QVERIFY(parser.parse({QStringLiteral("studio"), QStringLiteral("--take-after"), QStringLiteral("fade"),
                          QStringLiteral("--transition-ms"), QStringLiteral("300")}));
    ManualClock clock;
    UnattendedRun run(commands, parser, clock);
    QString why;
    QVERIFY(take->act(run, &why)); // no window yet: nothing to do

    Stub s;
    // The run is given the window alone; the entries in takes show that the step found the area
    // from there.
    run.attach(&s.window);
    QVERIFY(take->act(run, &why));
    s.takesWork = false;
    QVERIFY(!take->act(run, &why));
    // Two entries from three calls: the one before attach() reached no area, and the refused one
    // was noted before it failed.
    QCOMPARE(s.takes, (QStringList{QStringLiteral("fade 300"), QStringLiteral("fade 300")}));
    QCOMPARE(why, QStringLiteral("No take with fade."));
}

QTEST_MAIN(TestUnattendedArea)
#include "tst_unattendedarea.moc"
