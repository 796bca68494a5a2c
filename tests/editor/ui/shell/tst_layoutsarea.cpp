// The docks and layouts on a bare main window, with stub host callbacks.
#include "editor/ui/shell/layoutsarea.h"
#include "tests/support/tempdatadir.h"

#include <QDockWidget>
#include <QLabel>
#include <QMainWindow>
#include <QSettings>
#include <QTest>

using namespace editor;
using namespace testsupport;

namespace {

// A main window filled with labels in docks, and a host whose callbacks write what LayoutsArea
// tells them into plain lists. Members are built in the order they stand here: dir before
// settings, which opens a file in it, and both window and settings before area, which gets
// pointers to them. They are destroyed the other way round, so area goes while what it points to
// still lives.
struct Stubs
{
    TempDataDir dir;
    QMainWindow window;
    QSettings settings{dir.filePath(QStringLiteral("editor.ini")), QSettings::IniFormat};
    // Read and written through the host's page callbacks, so a test can see which page the area
    // asked for.
    int page = 0;
    QList<bool> mixerModes;
    QList<bool> consoleLooks;
    QStringList notices;
    // The callbacks are matched by position. The first and the last have the same shape, so
    // swapping them would still compile and would mix up mixerModes and consoleLooks.
    LayoutsArea area{LayoutsArea::Services{&window, &settings},
                     LayoutsArea::Host{[this](bool on) { mixerModes.append(on); }, [] {}, [] {},
                                       [this](const QString &text) { notices.append(text); }, [this] { return page; },
                                       [this](int p) { page = p; }, [this](bool on) { consoleLooks.append(on); }}};
    LayoutsArea::Docks docks;

    // One name serves as the label's text and as both strings of makeDock, so shown() and dock()
    // can speak of docks by the names in the table below.
    QDockWidget *make(const char *name)
    {
        return area.makeDock(new QLabel(QLatin1String(name)), QLatin1String(name), QLatin1String(name));
    }

    Stubs()
    {
        window.resize(1600, 940);
        // Each pair carries the address of a field of docks, so the loop fills the struct while it
        // makes the docks.
        for (auto [slot, name] : std::initializer_list<std::pair<QDockWidget **, const char *>>{
                 {&docks.media, "media"},         {&docks.transitions, "transitions"}, {&docks.source, "source"},
                 {&docks.effects, "effects"},     {&docks.presets, "presets"},         {&docks.threeD, "threed"},
                 {&docks.colour, "colour"},       {&docks.colourNodes, "nodes"},       {&docks.flex, "flex"},
                 {&docks.mixer, "mixer"},         {&docks.multicam, "multicam"},       {&docks.program, "program"},
                 {&docks.inspector, "inspector"}, {&docks.review, "review"},           {&docks.rundown, "rundown"},
                 {&docks.graph, "graph"},         {&docks.scopes, "scopes"},           {&docks.reference, "reference"},
                 {&docks.quality, "quality"},     {&docks.subtitles, "subtitles"},     {&docks.assistant, "assistant"},
                 {&docks.timeline, "timeline"}})
            *slot = make(name);
        // Out of dockList() from here on, though dock() still finds it by name.
        area.leaveOut(docks.presets);
        // The three docks in the list share one fold group: opening one folds the other two.
        area.setDocks(docks, {docks.inspector, docks.review, docks.rundown});
        area.editingLayout();
        window.show();
    }

    // Names come in the order of dockList(), so expected lists must keep that order. The presets
    // dock is not in that list and has to be checked apart.
    QStringList shown() const
    {
        QStringList names;
        for (QDockWidget *d : area.dockList())
            if (d->isVisibleTo(&window))
                names.append(d->objectName());
        return names;
    }
};

} // namespace

class TstLayoutsArea : public QObject
{
    Q_OBJECT
private slots:
    void closingEveryWindowLeavesProgramAndTimeline();
    void presetsModeComesBackToTheLayoutBefore();
    void theOpenFoldPanelTakesTheRoom();
    void thePageTakesThePlaceOfTheDecks();
    void onlyTheSoundLayoutShowsTheConsole();
};

void TstLayoutsArea::closingEveryWindowLeavesProgramAndTimeline()
{
    Stubs s;
    // The constructor makes 22 docks and leaves one out.
    QCOMPARE(s.area.dockList().size(), 21);
    QCOMPARE(s.area.dock(QStringLiteral("presets")), s.docks.presets);
    // The single false was sent during construction, as nothing but lookups has run since.
    QCOMPARE(s.mixerModes, QList<bool>({false}));
    s.area.closeEveryWindow();
    QCOMPARE(s.shown(), QStringList({QStringLiteral("program"), QStringLiteral("timeline")}));
}

void TstLayoutsArea::presetsModeComesBackToTheLayoutBefore()
{
    Stubs s;
    // Starting from a layout other than the editing one shows that leaving goes back to what was
    // there, not to a default.
    s.area.closeEveryWindow();
    s.area.showLibraryPage(true, 1);
    QVERIFY(s.area.isPresetsMode());
    QCOMPARE(s.page, 1);
    QCOMPARE(s.shown(), QStringList({QStringLiteral("program"), QStringLiteral("timeline")}));
    QVERIFY(s.docks.presets->isVisibleTo(&s.window));
    // Page 1 gives the dock its title; make() had named it "presets".
    QCOMPARE(s.docks.presets->windowTitle(), QStringLiteral("Transitions"));
    s.area.leavePresetsMode();
    QVERIFY(!s.area.isPresetsMode());
    QVERIFY(!s.docks.presets->isVisibleTo(&s.window));
    QCOMPARE(s.shown(), QStringList({QStringLiteral("program"), QStringLiteral("timeline")}));
}

void TstLayoutsArea::theOpenFoldPanelTakesTheRoom()
{
    Stubs s;
    s.area.showPanel(s.docks.review);
    QVERIFY(!s.docks.review->property("folded").toBool());
    QVERIFY(s.docks.inspector->property("folded").toBool());
    QVERIFY(s.docks.rundown->property("folded").toBool());
    s.area.saveLayout();
    QVERIFY(s.settings.contains(QStringLiteral("window/panels")));
}

void TstLayoutsArea::thePageTakesThePlaceOfTheDecks()
{
    Stubs s;
    // The editing layout's sizes land a turn after it.
    QTest::qWait(50);
    // Taken after the wait, or the comparison at the end would hold sizes that were still about to
    // change. The version number is part of the saved bytes, so both calls must pass the same one.
    const QByteArray before = s.window.saveState(LayoutsArea::kStateVersion);
    const int programWidth = s.docks.program->width();
    const int inspectorWidth = s.docks.inspector->width();
    s.area.showLibraryPage(true, 0);
    QTest::qWait(50);
    const QStringList shown = s.shown();
    for (const char *gone : {"media", "source", "effects", "transitions", "colour", "mixer"})
        QVERIFY2(!shown.contains(QLatin1String(gone)), gone);
    for (const char *stays : {"program", "inspector", "timeline"})
        QVERIFY2(shown.contains(QLatin1String(stays)), stays);
    // The three docks sit in the same window, so their rectangles share one origin and their edges
    // can be compared directly.
    const QRect page = s.docks.presets->geometry();
    const QRect program = s.docks.program->geometry();
    const QRect timeline = s.docks.timeline->geometry();
    // The 8 pixels allow for the separators between docks and for QRect::right() being left +
    // width - 1: a page at 0 that is 420 wide has its right edge at 419.
    QVERIFY(page.right() < program.left() + 8);
    QVERIFY(page.top() <= program.top() + 8);
    // The page runs down past the program to the foot of the timeline, which therefore starts to
    // the right of it.
    QVERIFY(page.bottom() >= timeline.bottom() - 8);
    QVERIFY(timeline.left() >= page.right() - 8);
    QVERIFY(page.width() >= 400);
    // The room comes from the decks that went away, so the program and the inspector keep their
    // widths to within 4 pixels.
    QVERIFY(std::abs(s.docks.program->width() - programWidth) <= 4);
    QVERIFY(std::abs(s.docks.inspector->width() - inspectorWidth) <= 4);
    // Closing gives back exactly the layout it found.
    s.area.showLibraryPage(false, 0);
    QTest::qWait(50);
    QVERIFY(!s.docks.presets->isVisibleTo(&s.window));
    QCOMPARE(s.window.saveState(LayoutsArea::kStateVersion), before);
}

void TstLayoutsArea::onlyTheSoundLayoutShowsTheConsole()
{
    Stubs s;
    // Drops whatever construction recorded, so the list below holds one value for each of the four
    // layouts.
    s.consoleLooks.clear();
    s.area.soundLayout();
    s.area.colourLayout();
    s.area.soundLayout();
    s.area.editingLayout();
    QCOMPARE(s.consoleLooks, QList<bool>({true, false, true, false}));
}

QTEST_MAIN(TstLayoutsArea)
#include "tst_layoutsarea.moc"
