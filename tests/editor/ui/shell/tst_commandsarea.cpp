// The command table on a bare widget, with stub host callbacks.
#include "editor/ui/shell/commandsarea.h"
#include "tests/support/tempdatadir.h"

#include <QSettings>
#include <QTest>
#include <QWidget>

using namespace editor;
using namespace testsupport;

namespace {

struct Stubs
{
    // Declared first, so the folder outlives the settings, which may still write their file when
    // they are destroyed.
    TempDataDir dir;
    QWidget window;
    QSettings settings{dir.filePath(QStringLiteral("editor.ini")), QSettings::IniFormat};
    QStringList timeline;
    QStringList notices;
    int keysChanged = 0;
    int blades = 0;
    CommandsArea area{CommandsArea::Services{&window, &settings},
                      CommandsArea::Host{[this](const QString &id) { timeline.append(id); }, [this] { ++keysChanged; },
                                         [this](const QString &text) { notices.append(text); }}};

    Stubs()
    {
        area.addCommand(
            QStringLiteral("toolBlade"), QStringLiteral("Blade"), QStringLiteral("Tools"),
            {QKeySequence(QStringLiteral("B"))}, [this] { ++blades; }, nullptr);
        // A second registration of an id is dropped.
        area.addCommand(QStringLiteral("toolBlade"), QStringLiteral("Other"), QStringLiteral("Tools"), {}, {}, nullptr);
        // Binds the keys and counts as one key change, the first of the three that the second test
        // expects.
        area.applyShortcuts();
    }
};

} // namespace

class TstCommandsArea : public QObject
{
    Q_OBJECT
private slots:
    void commandsRunByIdElseOnTheTimeline();
    void storedKeysRebindAndDefaultsRemoveTheSetting();
};

void TstCommandsArea::commandsRunByIdElseOnTheTimeline()
{
    Stubs s;
    // One command, not two: the second toolBlade was dropped whole, its text and empty keys with
    // it.
    QCOMPARE(s.area.commands().size(), 1);
    QCOMPARE(s.area.command(QStringLiteral("toolBlade"))->text, QStringLiteral("Blade"));
    s.area.run(QStringLiteral("toolBlade"));
    QCOMPARE(s.blades, 1);
    s.area.run(QStringLiteral("rippleStart"));
    // An id that the table lacks is passed on to the timeline callback.
    QCOMPARE(s.timeline, QStringList({QStringLiteral("rippleStart")}));
    // videoTrack is known without an entry in the table. For rippleStart the answer is false
    // although run passes it on, so hasCommand does not tell whether run has an effect.
    QVERIFY(s.area.hasCommand(QStringLiteral("videoTrack")));
    QVERIFY(!s.area.hasCommand(QStringLiteral("rippleStart")));
}

void TstCommandsArea::storedKeysRebindAndDefaultsRemoveTheSetting()
{
    Stubs s;
    QVERIFY(s.area.commandHasKey(QStringLiteral("toolBlade"), QKeySequence(QStringLiteral("B"))));
    s.area.storeKeyboardShortcuts({{QStringLiteral("toolBlade"), {QKeySequence(QStringLiteral("Q"))}}});
    QVERIFY(s.area.commandHasKey(QStringLiteral("toolBlade"), QKeySequence(QStringLiteral("Q"))));
    // Storing replaces the keys of the command; Q does not come on top of B.
    QVERIFY(!s.area.commandHasKey(QStringLiteral("toolBlade"), QKeySequence(QStringLiteral("B"))));
    QCOMPARE(s.settings.value(CommandsArea::settingsKey(QStringLiteral("toolBlade"))).toString(), QStringLiteral("Q"));
    QCOMPARE(s.notices.last(), QStringLiteral("Keyboard shortcuts saved"));

    s.area.storeKeyboardShortcuts({{QStringLiteral("toolBlade"), {QKeySequence(QStringLiteral("B"))}}});
    // A choice equal to the default removes the setting instead of storing B.
    QVERIFY(!s.settings.contains(CommandsArea::settingsKey(QStringLiteral("toolBlade"))));
    QCOMPARE(s.area.keysFor(QStringLiteral("toolBlade")), QList<QKeySequence>({QKeySequence(QStringLiteral("B"))}));
    // One from applyShortcuts in the constructor and one from each of the two stores.
    QCOMPARE(s.keysChanged, 3);
}

QTEST_MAIN(TstCommandsArea)
#include "tst_commandsarea.moc"
