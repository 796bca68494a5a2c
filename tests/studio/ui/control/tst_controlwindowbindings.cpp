// The control window's bindings: the action list, when a control fires,
// learning, the command-port grammar, TSL and switcher follow, and the pad
// lights and learnt notes through the socket MIDI stand-in.
#include "studio/app/database.h"
#include "studio/ui/control/controlwindow.h"
#include "tests/studio/control/midisocketpeer.h"
#include "tests/support/tempdatadir.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

#include <memory>

using Bindings = QHash<QString, QString>;

namespace {

// Seeds the settings, builds the window on them and records what it fires. Members are destroyed
// backwards, so the spy and the window go before the database they depend on, and the directory
// goes last.
struct Control
{
    testsupport::TempDataDir dir;
    Database db;
    std::unique_ptr<ControlWindow> window;
    std::unique_ptr<QSignalSpy> fired;
    // The bindings are written even when empty, as an empty JSON object, while empty panels and
    // negative lights leave their settings missing so that the window falls back to its own
    // defaults.
    explicit Control(const Bindings &bindings = {}, const QJsonObject &panels = {}, int lights = -1)
    {
        QVERIFY(db.open(dir.path(), nullptr));
        QJsonObject table;
        for (auto it = bindings.cbegin(); it != bindings.cend(); ++it)
            table.insert(it.key(), it.value());
        db.setSetting(QStringLiteral("control/midi"), QJsonDocument(table).toJson(QJsonDocument::Compact));
        if (!panels.isEmpty())
            db.setSetting(QStringLiteral("control/panels"), QJsonDocument(panels).toJson(QJsonDocument::Compact));
        if (lights >= 0)
            db.setSetting(QStringLiteral("control/midiLights"), lights);
        window = std::make_unique<ControlWindow>(&db);
        // The spy can't exist before the window does, so anything fired during construction would
        // not be recorded.
        fired = std::make_unique<QSignalSpy>(window.get(), &ControlWindow::actionTriggered);
    }
    // What fired since the last look, as "action=value".
    QStringList take()
    {
        QStringList out;
        for (const QList<QVariant> &args : std::as_const(*fired))
            out.append(args[0].toString() + '=' + QString::number(args[1].toInt()));
        // Without the clear, a second take() in the same test would report the earlier actions
        // again.
        fired->clear();
        return out;
    }
    // Relies on table row n belonging to actions()[n], with the binding's text in column 1. An
    // action without a row gives "(no row)", which differs from the empty text of an unbound one.
    QString cell(const QString &action) const
    {
        const auto *table = window->findChild<QTableWidget *>();
        for (int row = 0; row < table->rowCount(); ++row)
            if (window->actions()[row].id == action)
                return table->item(row, 1)->text();
        return QStringLiteral("(no row)");
    }
    // Finds the label by how its text starts, so a change of the "Last: " wording in the window
    // has to be made here too. Gives an empty string when no label matches.
    QString lastEvent() const
    {
        for (const QLabel *l : window->findChildren<QLabel *>())
            if (l->text().startsWith("Last: "))
                return l->text();
        return {};
    }
    // Reads the table back from the database, so it shows what was saved and not what the window
    // holds in memory.
    QJsonObject stored() const
    {
        return QJsonDocument::fromJson(db.setting(QStringLiteral("control/midi")).toByteArray()).object();
    }
};

} // namespace

class TestControlWindowBindings : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls init() before each test and each data row, so a socket name left in the
    // environment by one run can't reach the next window.
    void init() { qunsetenv("JORV_MIDI_SOCKET"); }

    void actionList()
    {
        Control c;
        const QList<ControlAction> &actions = c.window->actions();
        // The positions checked below add up to this total: 68 up to donationsWindow, 4 continuous
        // ones, 9 Preview scenes, 9 program scenes, 8 camera positions and 12 macros. Adding an
        // action shifts the indexes after it.
        QCOMPARE(actions.size(), 110);
        QStringList ids;
        for (const ControlAction &a : actions)
            ids.append(a.id);
        QVERIFY(!ids.contains("settings"));
        QVERIFY(!ids.contains("quit"));
        QCOMPARE(ids.mid(0, 3), (QStringList{"cut", "fade", "move"}));
        QCOMPARE(ids.mid(67, 5),
                 (QStringList{"donationsWindow", "tbar", "fader.master", "fader.microphone", "vcam.zoom"}));
        QCOMPARE(ids.mid(72, 1), QStringList{"scene.preview.1"});
        QCOMPARE(ids.mid(81, 1), QStringList{"scene.program.1"});
        QCOMPARE(ids.mid(90, 1), QStringList{"ptz.position.1"});
        QCOMPARE(ids.mid(98, 1), QStringList{"macro.1"});
        QCOMPARE(ids.last(), "macro.12");
        // Labels count from 1 as the ids do: index 72 is scene 1, and index 89 is 81 + 8, so scene
        // 9.
        QCOMPARE(actions[72].label, "Scene 1 to Preview");
        QCOMPARE(actions[89].label, "Scene 9 on air");
        int continuous = 0;
        for (const ControlAction &a : actions)
            continuous += a.continuous ? 1 : 0;
        QCOMPARE(continuous, 4);
        // Index 68 is tbar, the first of the four.
        QVERIFY(actions[68].continuous && !actions[0].continuous);
    }

    void firing_data()
    {
        QTest::addColumn<Bindings>("bindings");
        QTest::addColumn<QStringList>("events"); // id=value
        QTest::addColumn<QStringList>("fired");
        // Traced: 0 and 63 are below the threshold, 64 crosses it and fires, 127 and 70 stay above
        // it, 0 drops back, and 80 crosses again. Without this rule a moving fader would fire a
        // button many times.
        QTest::newRow("fader on a button fires on crossing 64")
            << Bindings{{"cut", "cc:0:7"}}
            << QStringList{"cc:0:7=0", "cc:0:7=63", "cc:0:7=64", "cc:0:7=127", "cc:0:7=70", "cc:0:7=0", "cc:0:7=80"}
            << QStringList{"cut=64", "cut=80"};
        // Notes skip the crossing rule: the second press fires at 5, with no release in between.
        QTest::newRow("a note fires on every press")
            << Bindings{{"cut", "note:0:36"}} << QStringList{"note:0:36=100", "note:0:36=5"}
            << QStringList{"cut=100", "cut=5"};
        QTest::newRow("a note on a continuous action")
            << Bindings{{"tbar", "note:0:36"}} << QStringList{"note:0:36=90"} << QStringList{"tbar=90"};
        // Continuous actions have no threshold either: a repeated 10 and a 0 both go through, so a
        // fader can reach its bottom.
        QTest::newRow("a continuous fader takes every value")
            << Bindings{{"fader.master", "cc:0:1"}} << QStringList{"cc:0:1=10", "cc:0:1=10", "cc:0:1=0"}
            << QStringList{"fader.master=10", "fader.master=10", "fader.master=0"};
        // Each program change arrives as 127 followed by 0. The 0 arms the button again, so
        // choosing the same program twice fires twice.
        QTest::newRow("a program change pulse fires each time")
            << Bindings{{"macro.2", "pc:0:3"}} << QStringList{"pc:0:3=127", "pc:0:3=0", "pc:0:3=127", "pc:0:3=0"}
            << QStringList{"macro.2=127", "macro.2=127"};
        QTest::newRow("an unbound control fires nothing")
            << Bindings{{"cut", "cc:0:7"}} << QStringList{"cc:0:8=127"} << QStringList{};
        QTest::newRow("ids are case-sensitive")
            << Bindings{{"cut", "text:Go"}} << QStringList{"text:go=127"} << QStringList{};
        // The second 127 comes without a 0 in between, so it crosses nothing and one firing
        // remains.
        QTest::newRow("an action the list lacks fires as a button")
            << Bindings{{"record.start", "gpi:2"}} << QStringList{"gpi:2=127", "gpi:2=127"}
            << QStringList{"record.start=127"};
        // The binding matches, but a camera position is not announced through actionTriggered, so
        // the spy stays empty.
        QTest::newRow("a camera position emits nothing")
            << Bindings{{"ptz.position.3", "cc:0:9"}} << QStringList{"cc:0:9=127"} << QStringList{};
    }
    void firing()
    {
        QFETCH(Bindings, bindings);
        QFETCH(QStringList, events);
        QFETCH(QStringList, fired);
        Control c(bindings);
        // Splitting at "=" is possible because the ids themselves use colons.
        for (const QString &e : events)
            c.window->handleControl(e.section('=', 0, 0), e.section('=', 1).toInt());
        QCOMPARE(c.take(), fired);
        // Bound or not, the last event is shown.
        const QString last = events.last();
        QCOMPARE(c.lastEvent(), QStringLiteral("Last: %1 = %2").arg(last.section('=', 0, 0), last.section('=', 1)));
    }

    void learning()
    {
        Control c({{"cut", "cc:0:7"}, {"macro.1", "note:0:1"}});
        c.window->startLearning("fade");
        QCOMPARE(c.cell("fade"), "Waiting for the control...");
        c.window->startLearning("tbar"); // another Learn takes over
        // At most one action waits at a time; the one given up goes back to its previous cell
        // text, here empty.
        QCOMPARE(c.cell("fade"), "");
        QCOMPARE(c.cell("tbar"), "Waiting for the control...");
        // The value 100 would have fired cut under the old binding and moved tbar under the new
        // one. The event that teaches a binding is consumed and does neither.
        c.window->handleControl("cc:0:7", 100); // cut's fader, moved up: only binds
        QCOMPARE(c.take(), QStringList{});
        QVERIFY(c.window->learningAction().isEmpty());
        QCOMPARE(c.cell("tbar"), "cc:0:7");
        QCOMPARE(c.cell("cut"), ""); // one control, one action
        // The binding that lost its control is removed from the saved table, not kept with an
        // empty value, and the unrelated macro.1 is untouched.
        QCOMPARE(c.stored(), (QJsonObject{{"tbar", "cc:0:7"}, {"macro.1", "note:0:1"}}));
        c.window->handleControl("cc:0:7", 101);
        QCOMPARE(c.take(), QStringList{"tbar=101"});

        // A button learnt at 100 fires at the next 64 or more: no earlier value was kept.
        c.window->startLearning("cut");
        c.window->handleControl("cc:0:20", 100);
        c.window->handleControl("cc:0:20", 100);
        // 110 follows 100 without a drop below 64, so it fires nothing, but the label still shows
        // it.
        c.window->handleControl("cc:0:20", 110);
        QCOMPARE(c.take(), QStringList{"cut=100"});
        QCOMPARE(c.lastEvent(), "Last: cc:0:20 = 110");
    }

    void commands_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value");
        QTest::addColumn<QStringList>("fired");
        // A value of -1 means that none came with the command; a button then fires as fully
        // pressed, 127.
        QTest::newRow("a name") << "text"
                                << "cut" << -1 << QStringList{"cut=127"};
        QTest::newRow("blanks and case") << "text"
                                         << "  CUT  " << -1 << QStringList{"cut=127"};
        // Slashes are read as dots, case is ignored and one leading "jorv" is dropped, which
        // leaves "cut".
        QTest::newRow("slashes") << "text"
                                 << "/JORV/CUT" << -1 << QStringList{"cut=127"};
        QTest::newRow("a scene") << "text"
                                 << "Scene.Program.3" << -1 << QStringList{"scene.program.3=127"};
        // A number after the name becomes the value.
        QTest::newRow("a value") << "text"
                                 << "fader.master 100" << -1 << QStringList{"fader.master=100"};
        // Unlike a button, a fader gets no default: a bare name must not throw it to 127.
        QTest::newRow("a fader without a value") << "text"
                                                 << "fader.master" << -1 << QStringList{};
        // A button command obeys the threshold as well, and 0 is below 64.
        QTest::newRow("a button at 0") << "text"
                                       << "scene.program.3 0" << -1 << QStringList{};
        // Values are limited to the MIDI range, 0 to 127, instead of being refused.
        QTest::newRow("clamped up") << "text"
                                    << "fader.master 300" << -1 << QStringList{"fader.master=127"};
        QTest::newRow("clamped down") << "text"
                                      << "fader.master -5" << -1 << QStringList{"fader.master=0"};
        // Text that names no action is looked up in the bindings as "text:hello". It counts as a
        // press and a release, so the control is left ready for the next time.
        QTest::newRow("a free line presses and releases") << "text"
                                                          << "hello" << -1 << QStringList{"macro.1=127"};
        // Nothing is bound to the whole line, and 5 is too low to press a button.
        QTest::newRow("a free line with a low value") << "text"
                                                      << "hello 5" << -1 << QStringList{};
        // Dropping one prefix leaves "jorv.cut", which is no action. The line then goes to the
        // bindings as it was sent, both prefixes included, and finds macro.3.
        QTest::newRow("the prefix goes once") << "text"
                                              << "jorv.jorv.cut" << -1 << QStringList{"macro.3=127"};
        // "abc" is no number, so this isn't fader.master with a value. The complete line is looked
        // up as free text and finds macro.4.
        QTest::newRow("a word after a name") << "text"
                                             << "fader.master abc" << -1 << QStringList{"macro.4=127"};
        QTest::newRow("an OSC address") << "osc"
                                        << "/jorv/scene/program/2" << -1 << QStringList{"scene.program.2=127"};
        // For OSC the value arrives as its own argument; the address is reduced to an action name
        // in the same way as text.
        QTest::newRow("an OSC float") << "osc"
                                      << "/fader/master" << 64 << QStringList{"fader.master=64"};
        QTest::newRow("a free OSC address") << "osc"
                                            << "/cue/go" << -1 << QStringList{"macro.2=127"};
        // A number inside the address isn't split off as it is for text, so "cut 5" matches
        // neither an action nor a binding.
        QTest::newRow("OSC keeps no value from the text") << "osc"
                                                          << "cut 5" << -1 << QStringList{};
    }
    void commands()
    {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        QFETCH(int, value);
        QFETCH(QStringList, fired);
        // Each binding waits for one free line that must not be taken for an action name, so the
        // macro that fires tells which id was looked up.
        Control c({{"macro.1", "text:hello"},
                   {"macro.2", "osc:/cue/go"},
                   {"macro.3", "text:jorv.jorv.cut"},
                   {"macro.4", "text:fader.master abc"}});
        c.window->handleCommand(kind, text, value);
        QCOMPARE(c.take(), fired);
    }

    void commandWhileLearningIsLearnt()
    {
        Control c;
        c.window->startLearning("macro.5");
        c.window->handleCommand("text", "cut", -1);
        QCOMPARE(c.take(), QStringList{});
        // While learning, even the name of a real action is bound instead of carried out: cut did
        // not fire above.
        QCOMPARE(c.window->bindings().value("macro.5"), "text:cut");
        c.window->handleCommand("text", "cut", -1); // a name again: the action itself
        // Once learning is over, the action name goes before the bindings, so "text:cut" on
        // macro.5 is not reached by this line.
        QCOMPARE(c.take(), QStringList{"cut=127"});
    }

    void tslFollow_data()
    {
        QTest::addColumn<bool>("follow");
        QTest::addColumn<int>("program"); // 0-based
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("value");
        QTest::addColumn<QStringList>("fired");
        // Index 2 is scene 3, which is on air already. The tally is still used up by the follow:
        // macro.1, bound to the same id, stays silent.
        QTest::newRow("already on air") << true << 2 << "tsl:program:3" << 127 << QStringList{};
        // The follow replaces the binding, so the scene fires and macro.1 does not fire with it.
        QTest::newRow("puts the scene on air")
            << true << 0 << "tsl:program:3" << 127 << QStringList{"scene.program.3=127"};
        // Scene actions end at 9, so the tally for 12 has nothing to fire, and no binding catches
        // it.
        QTest::newRow("beyond nine") << true << 0 << "tsl:program:12" << 127 << QStringList{};
        // The follow deals with program tallies; a preview tally is handled like any other
        // control.
        QTest::newRow("preview goes to the bindings")
            << true << 0 << "tsl:preview:3" << 127 << QStringList{"macro.2=127"};
        QTest::newRow("follow off goes to the bindings")
            << false << 0 << "tsl:program:3" << 127 << QStringList{"macro.1=127"};
    }
    void tslFollow()
    {
        QFETCH(bool, follow);
        QFETCH(int, program);
        QFETCH(QString, id);
        QFETCH(int, value);
        QFETCH(QStringList, fired);
        Control c({{"macro.1", "tsl:program:3"}, {"macro.2", "tsl:preview:3"}}, {{"tslFollow", follow}});
        // The scene indexes count from 0 while the TSL ids count from 1. Preview is -1, so it
        // matches no scene.
        c.window->followScenes({"A", "B", "C"}, program, -1);
        c.window->followTsl(id, value);
        QCOMPARE(c.take(), fired);
    }

    void switcherFollow_data()
    {
        // Switcher inputs count from 1: input 4 stands for the scene at index 3.
        QTest::addColumn<int>("input");
        QTest::addColumn<bool>("toProgram");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("fired");
        // Scene 2 on air, scene 3 in Preview.
        QTest::newRow("program") << 4 << true << 0 << QStringList{"scene.program.4=127"};
        QTest::newRow("both ways") << 4 << true << 2 << QStringList{"scene.program.4=127"};
        // Mode 1 ignores what the switcher reports, while modes 0 and 2 act on it.
        QTest::newRow("the switcher follows") << 4 << true << 1 << QStringList{};
        // Input 2 is index 1, the scene on air. Firing again would repeat a change that has
        // already happened.
        QTest::newRow("already on air") << 2 << true << 0 << QStringList{};
        QTest::newRow("preview") << 2 << false << 0 << QStringList{"scene.preview.2=127"};
        QTest::newRow("already in preview") << 3 << false << 0 << QStringList{};
        // Inputs outside 1 to 9 have no scene action and are dropped, as with 0 in the next row.
        QTest::newRow("input 10") << 10 << true << 0 << QStringList{};
        QTest::newRow("input 0") << 0 << true << 0 << QStringList{};
    }
    void switcherFollow()
    {
        QFETCH(int, input);
        QFETCH(bool, toProgram);
        QFETCH(int, mode);
        QFETCH(QStringList, fired);
        Control c;
        c.window->followSwitcher(1, true, 0); // before any scenes: nothing matches
        // Also empties the spy, so the check at the end sees the second call alone.
        QCOMPARE(c.take(), QStringList{"scene.program.1=127"});
        c.window->followScenes({"A", "B", "C", "D"}, 1, 2);
        c.window->followSwitcher(input, toProgram, mode);
        QCOMPARE(c.take(), fired);
    }

    void padLightsAndLearntNotesThroughTheSocket()
    {
        // Declared before the window, so the peer is there when the window opens its MIDI ports
        // and is destroyed after it.
        MidiSocketPeer peer;
        Control c({{"scene.program.1", "note:0:56"}, {"scene.program.2", "note:0:57"}}, {}, 2);
        // The order of the two calls matters: the first connection carries pad presses to the
        // window, the second carries the lights from it.
        QLocalSocket *input = peer.accept();
        QLocalSocket *output = peer.accept();
        QVERIFY(input && output);
        // Collects the lights as note to velocity. It waits up to two seconds for count messages
        // of three bytes each; after a timeout the missing notes fail the comparison.
        const auto lights = [output](int count) {
            QMap<int, int> got;
            QTest::qWaitFor([&] { return output->bytesAvailable() >= count * 3; }, 2000);
            const QByteArray bytes = output->readAll();
            for (int i = 0; i + 2 < bytes.size(); i += 3) {
                // The cast is needed because char may be signed, and 0x90 would then compare as
                // negative. Any other status byte is returned under the key -1, so the failure
                // message shows it.
                if (quint8(bytes[i]) != 0x90)
                    return QMap<int, int>{{-1, quint8(bytes[i])}};
                got.insert(bytes[i + 1], bytes[i + 2]);
            }
            return got;
        };
        c.window->followScenes({"A", "B"}, 0, 1);
        // Note 56 belongs to scene 1, on air, and gets 3; note 57 belongs to scene 2, in Preview,
        // and gets 1. The cut below swaps the two values.
        QCOMPARE(lights(2), (QMap<int, int>{{56, 3}, {57, 1}}));
        c.window->followScenes({"A", "B"}, 1, 0); // a cut
        QCOMPARE(lights(2), (QMap<int, int>{{56, 1}, {57, 3}}));
        c.window->followScenes({"A", "B"}, 1, 0);
        // Nothing has changed, so nothing may be sent. Silence can't be waited for as an event,
        // hence the fixed pause before looking.
        QTest::qWait(100);
        QCOMPARE(output->bytesAvailable(), 0);
        c.window->testCommand("lights 3"); // forced in the new colours
        // The scenes are the same as before, but both pads are sent again: scene 2 on air is now 5
        // and scene 1 in Preview 21.
        QCOMPARE(lights(2), (QMap<int, int>{{56, 21}, {57, 5}}));

        // The peer's pad, learnt and then firing; running status carries the second press.
        c.window->testCommand("learn cut");
        // A note-on for channel 0: 0x24 is note 36 and 0x64 velocity 100, which is learnt as
        // "note:0:36".
        input->write(QByteArray::fromHex("902464"));
        input->flush();
        // The next presses must wait until the binding exists, or the first of them could be taken
        // as the one to learn.
        QTRY_COMPARE(c.window->bindings().value("cut"), "note:0:36");
        // The second press, 24 10, has no status byte of its own and reuses 0x90. It fires at 16,
        // below 64, because notes have no threshold.
        input->write(QByteArray::fromHex("90247f"
                                         "2410"));
        input->flush();
        // The bytes may arrive in more than one read, so both firings are waited for before take()
        // empties the spy.
        QTRY_COMPARE(c.fired->size(), 2);
        QCOMPARE(c.take(), (QStringList{"cut=127", "cut=16"}));
    }
};

QTEST_MAIN(TestControlWindowBindings)
#include "tst_controlwindowbindings.moc"
