// The bars on their own: the undo, files, layouts, commands, help and
// sequences areas, a timeline and a level meter stand in for the window.
#include "editor/ui/help/helparea.h"
#include "editor/ui/panels/panelsarea.h"
#include "editor/ui/shell/barsarea.h"
#include "editor/ui/shell/commandsarea.h"
#include "editor/ui/shell/layoutsarea.h"
#include "editor/ui/shell/panelbar.h"
#include "editor/ui/sound/levelmeter.h"
#include "editor/ui/timeline/sequencesarea.h"
#include "editor/ui/timeline/timelinewidget.h"
#include "tests/editor/ui/areastubs.h"
#include "tests/support/loadbound.h"
#include "tests/support/projectbuilder.h"

#include <QAction>
#include <QElapsedTimer>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QTabBar>
#include <QTest>

#include <functional>

using namespace editor;
using namespace testsupport;

namespace {

// Wires the areas to each other through their host callbacks: a command or a sequence change calls
// back into the bars area. Those callbacks reach area, which is declared after the areas that hold
// them, so none may be called before the members are built.
struct Stubs : AreaStubs
{
    QStringList timelineCommands;
    QStringList proxySwitches;
    int deselected = 0;
    LayoutsArea layouts{LayoutsArea::Services{nullptr, &settings}, LayoutsArea::Host{}};
    CommandsArea commands{CommandsArea::Services{&window, &settings},
                          CommandsArea::Host{[this](const QString &id) { timelineCommands.append(id); },
                                             [this] { area.updateToolKeys(); },
                                             [this](const QString &text) { area.showStatus(text); }}};
    HelpArea help{HelpArea::Services{&window, context, &files, dir.path()}, HelpArea::Host{}};
    SequencesArea sequences{SequencesArea::Services{&undo},
                            SequencesArea::Host{{},
                                                {},
                                                [this](const QString &text) { area.showStatus(text); },
                                                [] { return QSet<int32_t>(); },
                                                [](const QSet<int32_t> &) {},
                                                [] {},
                                                [](qint64) {},
                                                [this] { area.showProject(); }}};
    PanelsArea panels{PanelsArea::Services{nullptr, context, &undo, &layouts}, PanelsArea::Host{}};
    // The host callbacks are filled by position, and empty braces leave a slot without one. A new
    // slot in the middle would shift those after it.
    BarsArea area{BarsArea::Services{&window, &settings, &undo, &files, nullptr, &layouts, &commands, nullptr, nullptr,
                                     &help, &sequences, &panels},
                  BarsArea::Host{{},
                                 {},
                                 {},
                                 {},
                                 {},
                                 [this](const QString &id) { timelineCommands.append(id); },
                                 {},
                                 {},
                                 [this](bool on, bool) { proxySwitches.append(on ? "on" : "off"); },
                                 [this] { ++deselected; }}};

    Stubs()
    {
        // The timeline and meter are in place before the bars are built; shortcuts and the project
        // follow once both bars exist.
        panels.made().timeline = new TimelineWidget(&undo.project());
        panels.made().levelMeter = new LevelMeter;
        header.reset(area.buildHeaderBar());
        timelineBar.reset(area.buildTimelineBar());
        area.buildShortcuts();
        area.showProject();
    }

    // Declared after area, so both bars are destroyed before the area that built them.
    std::unique_ptr<QWidget> header;
    std::unique_ptr<QWidget> timelineBar;
};

// Hears the events a widget gets for as long as it lives.
class EventWatch : public QObject
{
public:
    EventWatch(QObject *watched, std::function<void(QEvent *)> heard)
        : m_heard(std::move(heard))
    {
        // Nothing removes the filter by hand: Qt drops a filter object when it is destroyed.
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        m_heard(event);
        // False lets the event go on to the widget, so watching does not change what it does.
        return false;
    }

private:
    std::function<void(QEvent *)> m_heard;
};

} // namespace

class TstBarsArea : public QObject
{
    Q_OBJECT
private slots:
    void railKeysShowAndRunTheirCommands_data();
    void railKeysShowAndRunTheirCommands();
    void rebindingKeysPassesTheKeyTest();
    void menuEntriesShowTheirCommandsKeys();
    void sequenceTabsFollowTheProject();
    void statusLineClearsAfterItsTime();
    void headerFitsANarrowWindow();
    void headerTooWideForItsRoomComesToRest();
};

void TstBarsArea::headerFitsANarrowWindow()
{
    Stubs s;
    const int full = s.header->sizeHint().width();
    // If the full header already fitted 1280 pixels, the rest of the test would show nothing.
    QVERIFY(full > 1280);
    // A 1280-pixel window: the keys give up their words, the bar fits.
    QVERIFY(s.area.fitHeaderTo(1280 - 16));
    // The room is 1264 pixels. fitHeaderTo returned true for the shortened header; with room for
    // every word it returns false.
    QVERIFY2(s.header->sizeHint().width() <= 1280 - 16, qPrintable(QString::number(s.header->sizeHint().width())));
    auto *send = s.header->findChild<QPushButton *>(QStringLiteral("sendKey"));
    QVERIFY(send->text().isEmpty());
    QVERIFY(!send->toolTip().isEmpty());
    // Room again: every word back, as wide as before.
    QVERIFY(!s.area.fitHeaderTo(full + 10));
    QCOMPARE(send->text(), QStringLiteral("Send to Tremola"));
    QCOMPARE(s.header->sizeHint().width(), full);
}

// A room narrower than even the barest header: the header is fitted once
// and then rests, rather than laid out and painted again without end (a
// whole core of an idle window).
void TstBarsArea::headerTooWideForItsRoomComesToRest()
{
    Stubs s;
    // As the window holds it: in a scroll area, fitted to its viewport.
    QScrollArea scroll;
    scroll.setWidgetResizable(true);
    scroll.setWidget(s.header.get());
    scroll.resize(400, 160);
    s.area.fitHeaderToWidget(scroll.viewport());
    scroll.show();
    QVERIFY(QTest::qWaitForWindowExposed(&scroll));
    QWidget *room = scroll.viewport();
    QElapsedTimer sinceLayout;
    sinceLayout.start();
    // Every layout request or paint of the header restarts the clock, so it measures how long the
    // header has been quiet. The lambda holds the clock by reference, and watch, declared later,
    // is destroyed first.
    EventWatch watch(s.header.get(), [&](QEvent *e) {
        if (e->type() == QEvent::LayoutRequest || e->type() == QEvent::Paint)
            sinceLayout.restart();
    });
    constexpr int kRestMs = 1000;
    QElapsedTimer waiting;
    waiting.start();
    // Ends once the header has been quiet for 1000 ms, or at the load-dependent bound if it never
    // rests. Each 50 ms wait runs the event loop, without which no layout or paint would come.
    while (!sinceLayout.hasExpired(kRestMs) && !waiting.hasExpired(boundUnderLoad(20000)))
        QTest::qWait(50);
    // Tells the two ends of the loop apart: at the bound the quiet time has not been reached.
    QVERIFY2(sinceLayout.hasExpired(kRestMs), "the header is laid out again and again");
    // Proves the case was the intended one: even without its words the header is wider than its
    // room.
    QVERIFY(s.header->sizeHint().width() > room->width());
    QVERIFY(s.header->findChild<QPushButton *>(QStringLiteral("sendKey"))->text().isEmpty());
    // A scroll area deletes the widget it holds, and the header is also owned by a unique_ptr, so
    // it has to be taken out before both are destroyed.
    scroll.takeWidget();
}

void TstBarsArea::railKeysShowAndRunTheirCommands_data()
{
    QTest::addColumn<QString>("id");
    // Both the position on the rail and the tool number of the timeline.
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("letter");
    QTest::newRow("select") << QStringLiteral("toolSelect") << 0 << QStringLiteral("V");
    QTest::newRow("blade") << QStringLiteral("toolBlade") << 1 << QStringLiteral("B");
    QTest::newRow("slide") << QStringLiteral("toolSlide") << 5 << QStringLiteral("U");
    QTest::newRow("track select") << QStringLiteral("toolTrackSelect") << 7 << QStringLiteral("A");
}

void TstBarsArea::railKeysShowAndRunTheirCommands()
{
    QFETCH(QString, id);
    QFETCH(int, key);
    QFETCH(QString, letter);
    Stubs s;
    QCOMPARE(s.area.railKeys().size(), 8);
    QCOMPARE(s.area.railKeys().at(key)->keyText, letter);
    // The command has to change the timeline's tool and the rail key together.
    s.commands.run(id);
    QCOMPARE(s.panels.timeline()->tool(), key);
    QVERIFY(s.area.railKeys().at(key)->isChecked());

    QCOMPARE(s.area.magnetKey()->keyText, QStringLiteral("S"));
    QVERIFY(s.panels.timeline()->snapping);
    // Snapping starts on, so one run turns it off, on the key and on the timeline alike.
    s.commands.run(QStringLiteral("snap"));
    QVERIFY(!s.area.magnetKey()->isChecked());
    QVERIFY(!s.panels.timeline()->snapping);

    // The montage list and Esc go to the shell.
    s.commands.run(QStringLiteral("rippleStart"));
    s.commands.run(QStringLiteral("deselect"));
    // Exactly one entry: the tool, snap and deselect commands were handled elsewhere and did not
    // reach the timeline callback.
    QCOMPARE(s.timelineCommands, QStringList{QStringLiteral("rippleStart")});
    QCOMPARE(s.deselected, 1);
}

void TstBarsArea::rebindingKeysPassesTheKeyTest()
{
    Stubs s;
    // Each string is a failure, so an empty list is a pass.
    QCOMPARE(s.area.runKeyTest(), QStringList());
    // The rebinding is taken back, and the rail shows the default letter again.
    QVERIFY(!s.settings.contains(CommandsArea::settingsKey(QStringLiteral("toolBlade"))));
    QCOMPARE(s.area.railKeys().at(1)->keyText, QStringLiteral("B"));
    // Only the binding is taken back; the timeline is left on the blade, tool 1.
    QCOMPARE(s.panels.timeline()->tool(), 1);
}

void TstBarsArea::menuEntriesShowTheirCommandsKeys()
{
    Stubs s;
    QMenu menu;
    QAction *undo = s.area.addCommandAction(&menu, QStringLiteral("undo"), QStringLiteral("Undo"));
    // Qt shows what follows the tab in the shortcut column of the menu.
    QCOMPARE(undo->text(), QStringLiteral("Undo\tCtrl+Z"));
    QCOMPARE(undo->objectName(), QStringLiteral("menu:undo"));
    QAction *plain = s.area.addCommandAction(&menu, QStringLiteral("noSuchCommand"), QStringLiteral("Nothing"));
    QCOMPARE(plain->text(), QStringLiteral("Nothing"));

    // A new key takes three steps in this order: store it, bind it, then rewrite the texts of
    // entries that already exist.
    s.settings.setValue(CommandsArea::settingsKey(QStringLiteral("undo")), QStringLiteral("F9"));
    s.commands.applyShortcuts();
    s.area.refreshActionTexts(&menu);
    QCOMPARE(undo->text(), QStringLiteral("Undo\tF9"));

    QCOMPARE(BarsArea::commandMenuGroup(QStringLiteral("rippleStart")), 0);
    QCOMPARE(BarsArea::commandMenuGroup(QStringLiteral("voiceOver")), 3);
    QCOMPARE(BarsArea::commandMenuGroup(QStringLiteral("unknown")), 7);
}

void TstBarsArea::sequenceTabsFollowTheProject()
{
    Stubs s;
    QCOMPARE(s.area.sequenceTabs()->count(), 1);
    Project p;
    const int32_t m = addFile(p, 100);
    put(p, m, V1, 0, 50);
    p.sequenceName = QStringLiteral("Main");
    const int32_t main = p.sequenceId;
    p.duplicateSequence(main, QStringLiteral("Other"));
    s.undo.commit(p, QStringLiteral("Place"));
    s.area.showProject();
    QTabBar *tabs = s.area.sequenceTabs();
    QCOMPARE(tabs->count(), 2);
    QCOMPARE(tabs->tabData(tabs->currentIndex()).toInt(), main);
    QCOMPARE(tabs->tabText(tabs->currentIndex()), QStringLiteral("Main"));

    // A tab opens its sequence; the tabs follow without a second refresh.
    tabs->setCurrentIndex(1 - tabs->currentIndex());
    // With two tabs, 1 minus the index is the other one. The sequences area opens it and reports
    // back through its callbacks, which set the status line and show the project again.
    QVERIFY(s.undo.project().sequenceId != main);
    QCOMPARE(s.area.statusText(), QStringLiteral("Sequence: Other"));
    QCOMPARE(tabs->tabText(tabs->currentIndex()), QStringLiteral("Other"));
}

void TstBarsArea::statusLineClearsAfterItsTime()
{
    Stubs s;
    s.area.showStatus(QStringLiteral("Saved"));
    QCOMPARE(s.area.statusText(), QStringLiteral("Saved"));
    // Checked one second before the time is up, then given 3 seconds more: 1 for the rest and 2
    // for a slow timer.
    QTest::qWait(BarsArea::kStatusMs - 1000);
    QCOMPARE(s.area.statusText(), QStringLiteral("Saved"));
    QTRY_VERIFY_WITH_TIMEOUT(s.area.statusText().isEmpty(), 3000);
}

QTEST_MAIN(TstBarsArea)
#include "tst_barsarea.moc"
