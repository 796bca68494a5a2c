// The main window's Screen 2 grid, effects looks and master control view.
#include "common/logevent.h"
#include "studio/app/database.h"
#include "studio/audience/audiencehub.h"
#include "studio/captions/captionhub.h"
#include "studio/captions/subtitlepainter.h"
#include "studio/engine/compositor.h"
#include "studio/engine/compositorhooks.h"
#include "studio/engine/liveengine.h"
#include "studio/engine/ui/livewindow.h"
#include "studio/graphics/subtitlespanel.h"
#include "studio/graphics/titleswindow.h"
#include "studio/model/studiocontext.h"
#include "studio/ui/automation/schedulewindow.h"
#include "studio/ui/graphics/captionsarea.h"
#include "studio/ui/graphics/graphicsarea.h"
#include "studio/ui/graphics/overlaysarea.h"
#include "studio/ui/onair/mastercontrolwindow.h"
#include "studio/ui/onair/onairarea.h"
#include "studio/ui/scenes/effectsdialog.h"
#include "studio/ui/scenes/rundownarea.h"
#include "studio/ui/scenes/scenegrid.h"
#include "studio/ui/shell/mainwindow.h"
#include "studio/ui/widgets/scenethumbnail.h"
#include "studio/ui/workspace/toolwindowsarea.h"
#include "studio/ui/workspace/workspacearea.h"
#include "tests/support/loadbound.h"
#include "tests/support/tempdatadir.h"

#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListWidget>
#include <QMutex>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QTimeZone>

#include <memory>

namespace {

// What the tests stand on: a temporary data directory, a database opened in it and the ids of its
// scenes. Windows hold a pointer to db, so a Studio must outlive each window made from it. The
// tests get this by declaring the Studio first, since locals are destroyed in reverse order.
struct Studio
{
    // Declared before db so that it is built first and destroyed last: the directory is still
    // there while the database goes.
    testsupport::TempDataDir dir;
    Database db;
    QList<qint64> ids;
    // Scenes are named from 1 but indexed from 0: Studio(3) adds S1, S2 and S3, and ids[2] is the
    // id of S3.
    explicit Studio(int scenes)
    {
        QVERIFY(db.open(dir.path(), nullptr));
        // Set before any window exists, so a MainWindow finds the value when it starts.
        db.setSetting(QStringLiteral("layout/bottom4"), QStringLiteral("AAAA"));
        for (int i = 1; i <= scenes; ++i)
            ids.append(db.addScene(QStringLiteral("S%1").arg(i)));
    }
    // Each call builds a new window on the same database. Tests that check what a restart keeps
    // destroy the first window and call this again.
    std::unique_ptr<MainWindow> window() { return std::make_unique<MainWindow>(&db); }
};

} // namespace

// Each slot builds its own Studio, so no scene or setting passes from one test to the next. Qt
// Test runs a slot once for each row of the slot with the same name and the ending _data.
class TestMainWindowScreens : public QObject
{
    Q_OBJECT
private slots:
    void gridFollowsScenesAndTakes_data();
    void gridFollowsScenesAndTakes();
    void effectsPresetReachesTheSceneAndProgram();
    void masterControlLogsTheAir();
    void masterControlCountsToTheNextEvent();
    void overlaySourcesListedMovedStored();
    void clockJoinsTheOverlay();
    void clockFlagsStoredAndShown();
    void liveWindowClockReachesTheOverlay();
    void subtitlesCaptionsAndAudienceJoinTheOverlay();
    void storedSubtitlesReachTheScenes();
    void overlayDialogMovesAndDeletes();
    void overlayDialogAddsAndEdits();
    void sceneTickerBecomesTheMainTicker();
    void scenesSubtitlesStandAboveTheBands();
    void autoCorrectionReachesProgram();
    void eachAutoClickCorrects();
    void extraScreensOpenAndClose();
    void extraScreensUnderWayland_data();
    void extraScreensUnderWayland();
    void layoutAndScreensReports();
};

void TestMainWindowScreens::gridFollowsScenesAndTakes_data()
{
    // "how" picks the route: "click" goes through the workspace's pressGridTile(), "cut" presses
    // the mouse on the tile's own button. "program" says whether the scene should land on Program
    // or only in Preview.
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("program");
    QTest::newRow("grid-click pgm") << "click" << true;
    QTest::newRow("grid-click pvw") << "click" << false;
    QTest::newRow("tile cut") << "cut" << true;
}

void TestMainWindowScreens::gridFollowsScenesAndTakes()
{
    QFETCH(QString, how);
    QFETCH(bool, program);
    Studio s(4);
    auto w = s.window();
    SceneGrid *grid = w->workspace()->sceneGrid();
    QVERIFY(grid);
    QCOMPARE(grid->tiles().size(), 4);
    // With nothing pressed yet, the first scene is the one on Program. The Preview branch below
    // relies on it when it expects ids[0] to stay there.
    QVERIFY(grid->tiles()[0]->onProgram());
    // Four tiles have the indexes 0 to 3, so 4 is one past the end and has to be refused with
    // false.
    QVERIFY(!w->workspace()->pressGridTile(4, true));
    if (how == QLatin1String("click")) {
        QVERIFY(w->workspace()->pressGridTile(2, program));
    } else {
        SceneThumbnail *tile = grid->tiles()[2];
        // The window is not shown in this test, so the tile gets a size by hand before its
        // button's rectangle is asked for.
        tile->resize(320, 180);
        QTest::mousePress(tile, Qt::LeftButton, {}, tile->cutButtonRect().center());
    }
    if (program) {
        QCOMPARE(w->sceneState()->programSceneId(), s.ids[2]);
        // The rundown's current row is the Preview choice. Sending scene 2 to Program must leave
        // it at row 0, while the other branch moves the row to 2 and leaves Program alone.
        QCOMPARE(w->rundown()->currentRow(), 0);
        QVERIFY(grid->tiles()[2]->onProgram());
    } else {
        QCOMPARE(w->sceneState()->programSceneId(), s.ids[0]);
        QCOMPARE(w->rundown()->currentRow(), 2);
        QVERIFY(grid->tiles()[2]->onPreview());
    }
}

void TestMainWindowScreens::effectsPresetReachesTheSceneAndProgram()
{
    Studio s(2);
    auto w = s.window();
    // The expected look is taken by position and the dialog's choice is made by name, so index 2
    // of the presets has to stay the one called Sepia.
    const SceneEffects sepia = effectPresets()[2].effects;
    w->rundownArea()->chooseEffectsPreset(QStringLiteral("Sepia"));
    QCOMPARE(w->sceneState()->selectedScene()->effects, sepia);
    // Scene 1 is in Preview and on Program: the engine's Program scene has the look.
    QCOMPARE(w->engine()->programCompositor.scene().effects, sepia);
    // Saves at once, so the setting can be read on the next line without waiting.
    w->settingsArea()->saveDelayed();
    const QJsonObject stored =
        QJsonDocument::fromJson(s.db.setting(QStringLiteral("effects/%1").arg(s.ids[0])).toByteArray()).object();
    // Compared as effects and not as text, so the order or spacing of the stored JSON doesn't
    // matter.
    QCOMPARE(SceneEffects::fromJson(stored), sepia);
    // A reopened studio shows the look in the preset box.
    w.reset();
    // The first window is already destroyed here, so the look has to come from what it stored.
    auto again = s.window();
    QCOMPARE(again->findChild<QComboBox *>(QStringLiteral("preset"))->currentText(), QStringLiteral("Sepia"));
}

void TestMainWindowScreens::masterControlLogsTheAir()
{
    Studio s(3);
    auto w = s.window();
    MasterControlWindow *mc = w->toolWindows()->made<MasterControlWindow>(QStringLiteral("masterControl"));
    QVERIFY(mc);
    // Called directly so that the buttons match the three scenes before they are counted.
    mc->refresh();
    QCOMPARE(mc->programButtons().size(), 3);
    w->sceneState()->cutToRow(2);
    // The newest entry is the last row, with its text in column 1. The check polls for up to a
    // second, so the entry need not be there the moment cutToRow() returns.
    QTRY_COMPARE_WITH_TIMEOUT(mc->log()->item(mc->log()->rowCount() - 1, 1)->text(), QStringLiteral("On air: S3"),
                              1000);
    // Both button lists follow the order of the scenes: Preview button 1 selects row 1, and
    // Program button 0 puts the first scene on air.
    mc->previewButtons()[1]->click();
    QCOMPARE(w->rundown()->currentRow(), 1);
    mc->programButtons()[0]->click();
    QCOMPARE(w->sceneState()->programSceneId(), s.ids[0]);
}

void TestMainWindowScreens::masterControlCountsToTheNextEvent()
{
    Studio s(2);
    // Declared before the window, which is given a pointer to it, so the context is destroyed
    // after the window.
    StudioContext context;
    const QDateTime start(QDate(2026, 3, 2), QTime(12, 0), QTimeZone::utc());
    // Starts at 12:00 UTC. The test keeps its own share of the clock so that it can move the time
    // while the window is using it.
    auto clock = std::make_shared<ManualClock>(0, start);
    // Set before the window is built, so the window works with this clock from its start.
    context.setClock(clock);
    MainWindow w(&s.db, &context);
    MasterControlWindow *mc = w.toolWindows()->made<MasterControlWindow>(QStringLiteral("masterControl"));
    QVERIFY(mc);
    mc->refresh();
    // With an empty calendar the countdown shows dashes rather than zeros, and the text says that
    // nothing is planned.
    QCOMPARE(mc->clock(2)->text(), QStringLiteral("--:--:--"));
    QCOMPARE(mc->nextEventText(), QStringLiteral("Nothing planned in the broadcast calendar."));
    ScheduleWindow *calendar = w.findChild<ScheduleWindow *>();
    QVERIFY(calendar);
    // 13:30 less the clock's 12:00 leaves the 01:30:00 expected below.
    calendar->addEvent(QDateTime(QDate(2026, 3, 2), QTime(13, 30), QTimeZone::utc()), 0, QString(), 0);
    mc->refresh();
    QCOMPARE(mc->clock(2)->text(), QStringLiteral("01:30:00"));
    // Only the day, month, time and dash are fixed here. What follows the dash is left open, and
    // the whole text is printed on failure.
    QVERIFY2(mc->nextEventText().startsWith(QStringLiteral("Next: 02.03 13:30 — ")), qPrintable(mc->nextEventText()));
    // 89 minutes and 55 seconds, or 5,395,000 ms, take the clock to 13:29:55, five seconds before
    // the event.
    clock->advance((60 + 29) * 60 * 1000 + 55 * 1000);
    mc->refresh();
    QCOMPARE(mc->clock(2)->text(), QStringLiteral("00:00:05"));
}

void TestMainWindowScreens::overlaySourcesListedMovedStored()
{
    Studio s(1);
    auto w = s.window();
    QList<Source> sources;
    for (const char *name : {"A", "B", "C"}) {
        Source src;
        // The size is read before the append, so A, B and C get the ids 1, 2 and 3.
        src.id = sources.size() + 1;
        src.kind = int(SourceKind::Image);
        src.name = QString::fromLatin1(name);
        src.rect = QRectF(0.1, 0.1, 0.2, 0.2);
        sources.append(src);
    }
    w->overlays()->setOverlaySources(sources);
    QListWidget *list = w->overlays()->overlayList();
    QCOMPARE(list->count(), 3);
    // The list runs front to back, the reverse of the stored order: with three sources, row r
    // shows source 2 - r. Row 0 is C and row 2 is A.
    QCOMPARE(list->item(0)->text(), QStringLiteral("C"));
    QCOMPARE(list->item(2)->text(), QStringLiteral("A"));
    // Row 1 is the middle one, so it stands for source 1, B, in either direction.
    list->item(1)->setCheckState(Qt::Unchecked);
    QVERIFY(!w->overlays()->overlaySources()[1].visible);
    const Scene overlay = w->overlays()->overlayScene();
    // The overlay sources first, then the main ticker.
    QCOMPARE(overlay.sources.size(), 4);
    QVERIFY(!overlay.sources[1].visible);
    QCOMPARE(overlay.sources[3].kind, int(SourceKind::Ticker));
    // Reads the setting anew on each call, so it shows what is in the database at that moment.
    auto stored = [&] {
        return QJsonDocument::fromJson(s.db.setting(QStringLiteral("overlay/sources")).toString().toUtf8()).array();
    };
    // The default is true, so a missing "visible" key fails the check instead of passing as
    // hidden.
    QCOMPARE(stored()[1].toObject().value("visible").toBool(true), false);

    const QString before = s.db.setting(QStringLiteral("overlay/sources")).toString();
    // Index 3 is one past the last of the three overlay sources, though the overlay scene does
    // have a fourth layer, the ticker. Even as a finished move it must leave the setting as it
    // was.
    w->overlays()->moveOverlaySource(3, QRectF(0, 0, 0.5, 0.5), true);
    QCOMPARE(s.db.setting(QStringLiteral("overlay/sources")).toString(), before);
    // While dragging the air follows; the setting is written on release.
    w->overlays()->moveOverlaySource(2, QRectF(0.6, 0.6, 0.2, 0.2), false);
    QCOMPARE(w->overlays()->overlayScene().sources[2].rect, QRectF(0.6, 0.6, 0.2, 0.2));
    QCOMPARE(s.db.setting(QStringLiteral("overlay/sources")).toString(), before);
    // The width is now 0.3 instead of the 0.2 used in the drag, so the reopened window can show
    // that the released rectangle was the one stored.
    w->overlays()->moveOverlaySource(2, QRectF(0.6, 0.6, 0.3, 0.2), true);
    w.reset();
    auto again = s.window();
    QCOMPARE(again->overlays()->overlaySources()[2].rect, QRectF(0.6, 0.6, 0.3, 0.2));
    QCOMPARE(again->overlays()->overlayList()->item(1)->checkState(), Qt::Unchecked);
}

void TestMainWindowScreens::clockJoinsTheOverlay()
{
    Studio s(1);
    // Set before the window is made, so the clock's face has seconds from the start.
    s.db.setSetting(QStringLiteral("clock/seconds"), true);
    auto w = s.window();
    // The first flag puts the clock on air and the second adds the date to its face.
    w->overlays()->setClockFlags(true, false);
    const Scene overlay = w->overlays()->overlayScene();
    QCOMPARE(overlay.sources.size(), 2); // the ticker, then the clock
    QCOMPARE(overlay.sources[1].kind, int(SourceKind::Clock));
    QCOMPARE(overlay.sources[1].text, QStringLiteral("HH:mm:ss"));
    // The engine's overlay compositor must already hold the same two layers, with no wait in
    // between.
    QCOMPARE(w->engine()->overlayCompositor.scene().sources.size(), 2);
}

void TestMainWindowScreens::clockFlagsStoredAndShown()
{
    Studio s(1);
    {
        // Lives in an inner block, so this window is gone before the settings are read and the
        // second one is built.
        auto w = s.window();
        w->overlays()->setClockFlags(true, true);
        const Scene overlay = w->overlays()->overlayScene();
        QCOMPARE(overlay.sources.last().kind, int(SourceKind::Clock));
        // Without the clock/seconds setting the face stops at minutes. The date goes in front,
        // followed by two spaces.
        QCOMPARE(overlay.sources.last().text, QStringLiteral("dd.MM  HH:mm"));
        QCOMPARE(w->engine()->overlayCompositor.scene().sources.last().kind, int(SourceKind::Clock));
    }
    // Still true after the first window has closed, so the false found further down is the work of
    // the second window's start.
    QVERIFY(s.db.setting(QStringLiteral("clock/onAir")).toBool());
    QVERIFY(s.db.setting(QStringLiteral("clock/date")).toBool());
    // A start puts nothing on air by itself: the clock comes back off air, its face kept.
    auto again = s.window();
    // An off-air clock has no layer at all. The ticker differs: it keeps its layer and is only
    // marked as not visible.
    for (const Source &layer : again->overlays()->overlayScene().sources)
        QVERIFY(layer.kind != int(SourceKind::Clock));
    QVERIFY(!s.db.setting(QStringLiteral("clock/onAir")).toBool());
    QVERIFY(s.db.setting(QStringLiteral("clock/date")).toBool());
    again->overlays()->setClockFlags(true, true);
    QCOMPARE(again->overlays()->overlayScene().sources.last().kind, int(SourceKind::Clock));
    // The date flag stays on, yet the layer goes: the first flag alone decides whether the clock
    // is in the overlay.
    again->overlays()->setClockFlags(false, true);
    for (const Source &layer : again->overlays()->overlayScene().sources)
        QVERIFY(layer.kind != int(SourceKind::Clock));
    QVERIFY(!s.db.setting(QStringLiteral("clock/onAir")).toBool());
}

void TestMainWindowScreens::liveWindowClockReachesTheOverlay()
{
    Studio s(1);
    auto w = s.window();
    QCOMPARE(w->overlays()->overlayScene().sources.size(), 1); // the ticker
    // Comes before liveWindow() is used below, so there is a window to search for the box.
    w->onAir()->showLiveWindow(0);
    QCheckBox *clock = nullptr;
    // The box is found by its label, so a change of that text has to be made here too.
    for (QCheckBox *box : w->onAir()->liveWindow()->findChildren<QCheckBox *>())
        if (box->text() == QStringLiteral("Show the time on air"))
            clock = box;
    QVERIFY(clock);
    clock->setChecked(true);
    QCOMPARE(w->overlays()->overlayScene().sources.last().kind, int(SourceKind::Clock));
    clock->setChecked(false);
    // Back to the ticker alone: unticking takes the clock's layer out rather than hiding it.
    QCOMPARE(w->overlays()->overlayScene().sources.size(), 1);
}

void TestMainWindowScreens::subtitlesCaptionsAndAudienceJoinTheOverlay()
{
    Studio s(1);
    auto w = s.window();
    w->overlays()->setClockFlags(true, false);
    auto line = [&] {
        const std::shared_ptr<const CompositorTables> tables = w->engine()->programCompositor.tables();
        return tables ? tables->subtitleLine : QStringLiteral("<none>");
    };
    // Reduces the overlay to its kinds in stacking order, so one comparison checks both which
    // layers are there and how they lie.
    auto kinds = [&] {
        QList<int> k;
        for (const Source &layer : w->overlays()->overlayScene().sources)
            k.append(layer.kind);
        return k;
    };
    SubtitlesPanel *panel = w->graphics()->titlesWindow()->subtitlesPanel();
    // The blank line parts two cues and is not a cue itself: from cue 0, next() goes straight to
    // "Second line".
    panel->load(QJsonObject{{"text", "First line\n\nSecond line"},
                            {"current", 0},
                            {"style", "sub|1|6|bottom|4|#ffff00"}});
    QPushButton *titlesKey = nullptr;
    for (QPushButton *key : w->findChildren<QPushButton *>())
        if (key->text() == QStringLiteral("Titles"))
            titlesKey = key;
    // An empty style sheet is the key's off state, checked first so that the red found below comes
    // from setOnAir().
    QVERIFY(titlesKey && titlesKey->styleSheet().isEmpty());
    panel->setOnAir(true);
    QVERIFY(titlesKey->styleSheet().contains(QStringLiteral("#c62828"))); // red while subtitles are on air
    QCOMPARE(line(), QStringLiteral("First line"));
    panel->next();
    QCOMPARE(line(), QStringLiteral("Second line"));
    // Empties the line but leaves the panel on air: its Subtitles layer is still in the order
    // expected below.
    panel->clear();
    QCOMPARE(line(), QString());

    auto *captions = w->findChild<CaptionHub *>();
    QVERIFY(captions);
    captions->addLine(QStringLiteral("captions"));
    Source page;
    page.kind = int(SourceKind::AudienceOverlay);
    // The hub's page of a comment on air.
    w->findChild<AudienceHub *>()->addComment(1, QStringLiteral("Ann"), QStringLiteral("Hello"));
    w->findChild<AudienceHub *>()->setOverlaySource(page, 1);
    // From the back to the front. The two Subtitles entries are the panel's layer and the caption
    // hub's. The clock was switched on first and still comes last, so the place depends on the
    // kind of layer and not on when it joined.
    const QList<int> order{int(SourceKind::Ticker), int(SourceKind::Subtitles), int(SourceKind::Subtitles),
                           int(SourceKind::AudienceOverlay), int(SourceKind::Clock)};
    QCOMPARE(kinds(), order);
    QCOMPARE(w->engine()->overlayCompositor.scene().sources.size(), order.size());

    // A band at the bottom raises the subtitles' margin to end above it; their look stays.
    Source ticker = w->overlays()->ticker();
    // The band covers 0.86 to 0.96 of the picture's height.
    ticker.rect = QRectF(0, 0.86, 1, 0.1);
    ticker.visible = true;
    w->overlays()->setTicker(ticker);
    // Layer 1 is the panel's, just after the ticker. A Subtitles layer carries its look as a style
    // string in path.
    const SubtitleLook look = SubtitleLook::parse(w->overlays()->overlayScene().sources[1].path);
    // The band's top leaves (1 - 0.86) * 100 = 14 percent below it, and a gap of 1.5 makes 15.5.
    // The tolerance allows for floating-point rounding.
    QVERIFY(qAbs(look.edgePercent - 15.5) < 1e-9);
    QCOMPARE(look.design, 1);
    QCOMPARE(look.sizePercent, 6.0);
    QCOMPARE(look.color, QColor(Qt::yellow));

    captions->clearAir();
    panel->setOnAir(false);
    // Both Subtitles layers are gone, one through each call, and the others keep their order.
    QCOMPARE(kinds(), (QList<int>{int(SourceKind::Ticker), int(SourceKind::AudienceOverlay), int(SourceKind::Clock)}));
}

// The panel's stored document makes a cue current; every Subtitles layer of
// the scenes draws it, the panel follows the scenes' video layers and the
// captions on the picture come from the hub.
void TestMainWindowScreens::storedSubtitlesReachTheScenes()
{
    Studio s(1);
    Source video;
    video.kind = int(SourceKind::VideoFile);
    video.name = QStringLiteral("Film");
    // The film need not exist, as the test only looks for the layer in the panel's list. The layer
    // is hidden, so the list has to include hidden videos too.
    video.path = QStringLiteral("/nowhere/film.mp4");
    video.visible = false;
    s.db.addSource(s.ids.at(0), video);
    // Single line breaks part the cues here, and "current" counts from 0, so 1 stands for "Two".
    const QJsonObject subtitles{{"text", "One\nTwo\nThree"}, {"current", 1}, {"style", "sub|2|6|bottom|7|#ffffff"}};
    // Stored before the window is made: the panel has to pick its document up at the start, with
    // no call to load().
    s.db.setSetting(QStringLiteral("titles/main"),
                    QJsonDocument(QJsonObject{{"subtitles", subtitles}}).toJson(QJsonDocument::Compact));
    auto w = s.window();
    SubtitlesPanel *panel = w->graphics()->titlesWindow()->subtitlesPanel();
    QCOMPARE(panel->current(), 1);
    const std::shared_ptr<const CompositorTables> tables = w->engine()->programCompositor.tables();
    QVERIFY(tables);
    // The cue reaches the compositor's tables without setOnAir(), which this test doesn't call.
    // Subtitles layers in the scenes can therefore draw it while the panel is off air.
    QCOMPARE(tables->subtitleLine, QStringLiteral("Two"));
    QVERIFY(tables->hooks.paintSubtitle);
    QCOMPARE(panel->look().design, 2);
    w->graphics()->titlesWindow()->showSubtitlesPage();
    w->graphics()->titlesWindow()->show(); // showing the panel lists the scenes' videos
    // Found by position, as the panel's second combo box. Another box placed ahead of it would
    // shift the index.
    auto *videoBox = panel->findChildren<QComboBox *>().at(1);
    QCOMPARE(videoBox->count(), 1);
    QCOMPARE(videoBox->itemText(0), QStringLiteral("S1 \u203A Film"));

    auto *captions = w->findChild<CaptionHub *>();
    QVERIFY(captions);
    captions->addLine(QStringLiteral("live caption"));
    bool shown = false;
    // The id is checked along with the text, so only the caption hub's own layer can satisfy this.
    for (const Source &layer : w->overlays()->overlayScene().sources)
        shown = shown || (layer.id == CaptionHub::kOverlayId && layer.text == QLatin1String("live caption"));
    QVERIFY(shown);
    QVERIFY(w->captions()->indicatorOn());
    // Its first drawing was made on the window's thread, before any frame asked for it.
    QVERIFY(subtitleDrawingKept(QRectF(QPointF(0, 0), w->engine()->canvas()), QStringLiteral("live caption"),
                                captions->style()));
    // The overlay's picture carries the caption's letters, drawn in the hub's look.
    const QImage overlay = w->engine()->overlayCompositor.render(QSize(960, 540), 0);
    int letters = 0;
    // Only the lower half, rows 270 to 539, is counted, where the caption stands. A pixel counts
    // only if it is pure white, so the softened edges of the letters are left out.
    for (int y = 270; y < 540; ++y)
        for (int x = 0; x < 960; ++x)
            letters += overlay.pixelColor(x, y) == QColor(Qt::white);
    QVERIFY2(letters > 200, qPrintable(QString::number(letters)));
}

void TestMainWindowScreens::overlayDialogMovesAndDeletes()
{
    Studio s(1);
    auto w = s.window();
    QList<Source> sources;
    for (const char *name : {"A", "B", "C"}) {
        Source src;
        src.kind = int(SourceKind::Image);
        src.name = QString::fromLatin1(name);
        sources.append(src);
    }
    w->overlays()->setOverlaySources(sources);
    auto *dialog = w->findChild<QWidget *>(QStringLiteral("overlaysDialog"));
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Logo / Overlays"));
    auto click = [&](const char *name) { dialog->findChild<QPushButton *>(QString::fromLatin1(name))->click(); };
    QListWidget *list = w->overlays()->overlayList();
    // Row 2 is the bottom of the list and the back of the stack, source 0.
    list->setCurrentRow(2); // A
    // A is already at the back, so Down has nowhere to move it and the order stays A, B, C.
    click("overlayDown");
    QCOMPARE(w->overlays()->overlaySources()[0].name, QStringLiteral("A"));
    // Two steps forward: A B C becomes B A C, then B C A. The second click works only because the
    // current row moved along with A.
    click("overlayUp");
    click("overlayUp");
    QCOMPARE(w->overlays()->overlaySources()[2].name, QStringLiteral("A"));
    QCOMPARE(list->currentRow(), 0);
    QCOMPARE(list->item(0)->text(), QStringLiteral("A"));
    for (int i = 0; i < 3; ++i) {
        // Selected anew in each round, so the test doesn't depend on which row is current after a
        // deletion.
        list->setCurrentRow(0);
        click("overlayDelete");
    }
    QVERIFY(w->overlays()->overlaySources().isEmpty());
    // An empty overlay is stored as an empty JSON array, not as an empty string.
    QCOMPARE(s.db.setting(QStringLiteral("overlay/sources")).toString(), QStringLiteral("[]"));
}

void TestMainWindowScreens::overlayDialogAddsAndEdits()
{
    Studio s(1);
    auto w = s.window();
    auto *dialog = w->findChild<QWidget *>(QStringLiteral("overlaysDialog"));
    auto click = [&](const char *name) { dialog->findChild<QPushButton *>(QString::fromLatin1(name))->click(); };
    QImage logo(200, 100, QImage::Format_ARGB32);
    logo.fill(Qt::yellow);
    const QString logoFile = s.dir.path() + QStringLiteral("/channel.png");
    QVERIFY(logo.save(logoFile));
    QStringList asked;
    bool answer = false;
    ContentArea::ContentDialogs dialogs;
    // Takes the place of the real file dialog, which would wait for a user. It notes the title and
    // filter it was asked with; an empty path means cancelled.
    dialogs.openFile = [&](const QString &title, const QString &filter) {
        asked.append(title + QLatin1Char('|') + filter);
        return answer ? logoFile : QString();
    };
    w->content()->setContentDialogs(dialogs);
    QList<Source> edited;
    // Notes the source as it arrives, then changes it even when it is about to return false. A
    // cancelled edit therefore has something to discard, and the list must still be empty
    // afterwards.
    w->overlays()->setOverlayEditor([&](Source *source) {
        edited.append(*source);
        source->text = QStringLiteral("Breaking");
        return answer;
    });

    click("overlayAddLogo");  // cancelled
    click("overlayAddOther"); // cancelled
    QVERIFY(w->overlays()->overlaySources().isEmpty());
    // One entry after two clicks: only the logo button asks for a file, the other goes straight to
    // the editor.
    QCOMPARE(asked,
             QStringList{"Choose logo|Images and animations (*.png *.jpg *.jpeg *.bmp *.gif *.apng *.mov *.webm)"});
    // The new text layer as the dialog is given it.
    QCOMPARE(edited.size(), 1);
    QCOMPARE(edited[0].kind, int(SourceKind::Text));
    QCOMPARE(edited[0].name, QStringLiteral("New source"));
    QCOMPARE(edited[0].rect, QRectF(0.1, 0.8, 0.8, 0.12));
    QVERIFY(edited[0].visible);
    QCOMPARE(edited[0].fontPct, 8.0);

    answer = true;
    click("overlayAddLogo");
    click("overlayAddOther");
    QCOMPARE(w->overlays()->overlaySources().size(), 2);
    // The name is the file's without folder or extension: channel.png gives "channel".
    QCOMPARE(w->overlays()->overlaySources()[0].name, QStringLiteral("channel"));
    QCOMPARE(w->overlays()->overlaySources()[1].text, QStringLiteral("Breaking"));
    QCOMPARE(w->overlays()->overlayList()->currentRow(), 0); // the new one, in front
    // Edit works on the current row's copy and keeps the row.
    w->overlays()->setOverlayEditor([](Source *source) {
        source->name = QStringLiteral("Logo");
        return true;
    });
    // Of two sources, row 1 is source 0, the logo.
    w->overlays()->overlayList()->setCurrentRow(1);
    click("overlayEdit");
    QCOMPARE(w->overlays()->overlaySources()[0].name, QStringLiteral("Logo"));
    QCOMPARE(w->overlays()->overlayList()->currentRow(), 1);
    QCOMPARE(w->overlays()->overlayList()->item(1)->text(), QStringLiteral("Logo"));
    const QJsonArray stored =
        QJsonDocument::fromJson(s.db.setting(QStringLiteral("overlay/sources")).toString().toUtf8()).array();
    QCOMPARE(stored.size(), 2);
    QCOMPARE(stored[0].toObject().value("name").toString(), QStringLiteral("Logo"));
    // Row -1 means that no row is current in a QListWidget, so Edit has no source to work on.
    w->overlays()->overlayList()->setCurrentRow(-1);
    click("overlayEdit"); // nothing without a row
    QCOMPARE(w->overlays()->overlaySources()[0].name, QStringLiteral("Logo"));
}

void TestMainWindowScreens::sceneTickerBecomesTheMainTicker()
{
    Studio s(2);
    // Both scenes get a ticker of their own before the window is made, so the start has two to
    // deal with.
    for (int i = 0; i < 2; ++i) {
        Source t;
        t.kind = int(SourceKind::Ticker);
        t.text = QStringLiteral("Headline %1").arg(i + 1);
        t.rect = QRectF(0, 0.9, 1, 0.08);
        s.db.addSource(s.ids[i], t);
    }
    {
        auto w = s.window();
        QCOMPARE(w->overlays()->ticker().text, QStringLiteral("Headline 1"));
        // The main ticker has the id -1, not that of the scene's source it was taken from.
        QCOMPARE(w->overlays()->ticker().id, qint64(-1));
        QVERIFY(!w->overlays()->ticker().visible);
        // Both scenes have lost their tickers in the database, although only the first one's text
        // lives on as the main ticker.
        for (const Scene &scene : s.db.loadScenes())
            QVERIFY(scene.sources.isEmpty());
        // The ticker is the overlay's first band.
        QCOMPARE(w->overlays()->overlayScene().sources.first().kind, int(SourceKind::Ticker));
        auto *key = w->findChild<QPushButton *>(QStringLiteral("tickerKey"));
        QVERIFY(key);
        QVERIFY(key->styleSheet().isEmpty());
        // setTicker() takes a whole source, so a copy is changed and handed back to keep the text
        // and the rectangle.
        Source on = w->overlays()->ticker();
        on.visible = true;
        w->overlays()->setTicker(on);
        QVERIFY(w->overlays()->overlayScene().sources.first().visible);
        QVERIFY(key->styleSheet().contains(QStringLiteral("#c62828"))); // red while on air
    }
    // After a restart the ticker keeps its text and look, off air, as every on-air graphic does.
    auto again = s.window();
    QVERIFY(!again->overlays()->ticker().visible);
    QVERIFY(
        !again->findChild<QPushButton *>(QStringLiteral("tickerKey"))->styleSheet().contains(QStringLiteral("#c62828")));
    // The scenes no longer hold this text, so it has to come from the main ticker's own stored
    // copy.
    QCOMPARE(again->overlays()->ticker().text, QStringLiteral("Headline 1"));
}

void TestMainWindowScreens::scenesSubtitlesStandAboveTheBands()
{
    Studio s(1);
    auto w = s.window();
    // The answer for missing tables is -1.0, which can't be mistaken for a height between 0 and 1.
    auto top = [&] {
        const std::shared_ptr<const CompositorTables> tables = w->engine()->programCompositor.tables();
        return tables ? tables->graphicsTop : -1.0;
    };
    // 1.0 is the bottom edge of the picture: with no band on air, the scenes' subtitles have its
    // whole height.
    QCOMPARE(top(), 1.0);
    Source ticker = w->overlays()->ticker();
    ticker.rect = QRectF(0, 0.86, 1, 0.1);
    ticker.visible = true;
    w->overlays()->setTicker(ticker);
    QCOMPARE(w->overlays()->overlayLowerLine(), 0.86);
    QCOMPARE(top(), 0.86); // the line reaches every compositor's tables
    ticker.visible = false;
    w->overlays()->setTicker(ticker);
    QCOMPARE(top(), 0.86); // kept while the ticker leaves
    // The line goes back to the bottom only after the ticker has left, so this polls. The 3000 ms
    // limit goes through boundUnderLoad().
    QTRY_COMPARE_WITH_TIMEOUT(top(), 1.0, testsupport::boundUnderLoad(3000));
}

void TestMainWindowScreens::autoCorrectionReachesProgram()
{
    Studio s(2);
    auto w = s.window();
    auto *dialog = w->findChild<EffectsDialog *>();
    QImage white(320, 180, QImage::Format_RGB32);
    white.fill(Qt::white);
    dialog->autoCorrect(white);
    // Worked out with the same function the dialog's result is checked against, starting from
    // default effects. The test is thus about the look's way to the scene, Program and the
    // database, not about the formula.
    const SceneEffects expected = autoCorrectEffects(white, SceneEffects());
    QCOMPARE(w->sceneState()->selectedScene()->effects, expected);
    QCOMPARE(w->engine()->programCompositor.scene().effects, expected);
    // Fixes one number for an all-white picture, so the expected look can't be a neutral one that
    // would match an unchanged scene.
    QCOMPARE(expected.lift[0], -0.5);
    w->settingsArea()->saveDelayed();
    const QJsonObject stored =
        QJsonDocument::fromJson(s.db.setting(QStringLiteral("effects/%1").arg(s.ids[0])).toByteArray()).object();
    QCOMPARE(SceneEffects::fromJson(stored), expected);
}

void TestMainWindowScreens::eachAutoClickCorrects()
{
    Studio s(2);
    auto w = s.window();
    auto *dialog = w->findChild<EffectsDialog *>();
    auto *key = dialog->findChild<QPushButton *>(QStringLiteral("autoCorrect"));
    QVERIFY(key);
    // Set up before the clicks, so it counts the signals of both.
    QSignalSpy changed(dialog, &EffectsDialog::effectsChanged);
    // Two clicks with no turn of the event loop between them: well within the wait.
    key->click();
    key->click();
    QCOMPARE(changed.count(), 2); // each click's own reset
    // Then one correction from Preview for each click, not one for both.
    QTRY_COMPARE(changed.count(), 4);
    // The check above stops as soon as it sees 4, that is two resets and two corrections. The
    // extra wait shows that no fifth signal follows.
    QTest::qWait(700);
    QCOMPARE(changed.count(), 4);
}

void TestMainWindowScreens::extraScreensOpenAndClose()
{
    Studio s(3);
    auto w = s.window();
    w->show();
    const QList<QWidget *> screens = w->workspace()->extraScreens();
    // Screen 2 is opened by itself first, then through its key, then together with the other.
    // Opening what is already open must leave both visible.
    screens[0]->show();
    for (QPushButton *b : w->findChildren<QPushButton *>())
        if (b->text() == QStringLiteral("Screen 2"))
            b->setChecked(true);
    w->workspace()->setExtraScreens(true);
    QVERIFY(screens[0]->isVisible() && screens[1]->isVisible());
    QCOMPARE(screens[0]->windowTitle(), QStringLiteral("JORV Tremola - Screen 2"));
    // Screen 2 open: the engine draws every scene for the grid.
    QCOMPARE(w->workspace()->sceneGrid()->tiles().size(), 3);
    // The engine draws the tiles at the tiles' own picture size.
    screens[0]->resize(1600, 900);
    SceneThumbnail *tile = w->workspace()->sceneGrid()->tiles().first();
    // The new size reaches the tiles through the layout, so the width is polled before the picture
    // sizes are compared.
    QTRY_VERIFY(tile->width() > 400);
    QCOMPARE(w->workspace()->gridPictureSize(), tile->pictureSize());
    QCOMPARE(w->engine()->gridPictureSize(), tile->pictureSize());
    w->workspace()->setExtraScreens(false);
    QVERIFY(!screens[0]->isVisible() && !screens[1]->isVisible());
}

void TestMainWindowScreens::extraScreensUnderWayland_data()
{
    QTest::addColumn<QString>("system");
    QTest::addColumn<bool>("fullScreen");
    QTest::newRow("X11: placed by its geometry") << "xcb" << false;
    QTest::newRow("Wayland: full screen, said once") << "wayland" << true;
    // Longer than plain "wayland", so this row fails if the name is matched only as a whole.
    QTest::newRow("Wayland with a decoration plugin") << "wayland-egl" << true;
}

void TestMainWindowScreens::extraScreensUnderWayland()
{
    QFETCH(QString, system);
    QFETCH(bool, fullScreen);
    // Collects only the messages that start with "Wayland", so other events don't disturb the
    // count. The mutex is there because events may be logged from other threads.
    struct Lines : LogSink
    {
        QStringList lines;
        QMutex mutex;
        void addEvent(const QDateTime &, LogLevel, const QString &, const QString &text) override
        {
            QMutexLocker lock(&mutex);
            if (text.startsWith(QLatin1String("Wayland")))
                lines << text;
        }
    } log;
    Studio s(2);
    auto w = s.window();
    // Told by hand, so both systems can be tried on whichever platform the test runs. It has to
    // come before the screens open, as that is when they choose between geometry and full screen.
    w->workspace()->setWindowSystemName(system);
    // The sink is declared before the Studio and the window, so it is still alive while they work.
    installLogSink(&log);
    const QList<QWidget *> screens = w->workspace()->extraScreens();
    // The second round opens the screens again, to show that the message is not repeated.
    for (int round = 0; round < 2; ++round) {
        w->workspace()->setExtraScreens(true);
        for (QWidget *screen : screens) {
            QVERIFY(screen->isVisible());
            QCOMPARE(screen->isFullScreen(), fullScreen);
        }
        w->workspace()->setExtraScreens(false);
    }
    installLogSink(nullptr);
    QMutexLocker lock(&log.mutex);
    QCOMPARE(log.lines.size(), fullScreen ? 1 : 0); // once for the window's life
}

void TestMainWindowScreens::layoutAndScreensReports()
{
    Studio s(3);
    auto w = s.window();
    w->resize(1400, 900);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    // Selecting a row changes Preview alone: S3 goes there while S1 stays on Program, as the
    // report shows.
    w->sceneState()->selectRow(2);
    QCOMPARE(w->workspace()->writeLayoutReport(),
             QStringLiteral("JORV Tremola - Screen 2 visible=0\n"
                            "JORV Tremola - Screen 3 visible=0\n"
                            "program=S1 preview=S3\n"));
    w->workspace()->setExtraScreens(true);
    // The opposite case: a cut changes Program to S2 and leaves S3 in Preview.
    w->sceneState()->cutToRow(1);
    QCOMPARE(w->workspace()->writeLayoutReport(),
             QStringLiteral("JORV Tremola - Screen 2 visible=1\n"
                            "JORV Tremola - Screen 3 visible=1\n"
                            "program=S2 preview=S3\n"));
    QVERIFY(!w->workspace()->firstScreenPicture().isNull());
    w->workspace()->setExtraScreens(false);
    // Saved as Talk, then Music, but the report expects "Music,Talk": the names come out sorted,
    // not in the order of saving.
    w->workspace()->saveWorkspace(QStringLiteral("Talk"));
    w->workspace()->saveWorkspace(QStringLiteral("Music"));
    const QStringList lines = w->workspace()->writeScreensReport().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 6);
    // Only the start of these lines is compared, as what follows is not fixed by this test.
    QVERIFY(lines[0].startsWith(QStringLiteral("bank visible=1 ")));
    QVERIFY(lines[1].startsWith(QStringLiteral("keys ")));
    QVERIFY(lines[2].startsWith(QStringLiteral("scenes visible=1 ")));
    QVERIFY(lines[3].startsWith(QStringLiteral("mixer visible=1 ")));
    QVERIFY(lines[4].startsWith(QStringLiteral("program ")));
    QVERIFY(lines[5].startsWith(QStringLiteral("saved=Music,Talk live=")));
    // The last number is the width the window was given above.
    QVERIFY(lines[5].endsWith(QStringLiteral(",1400")));
}

QTEST_MAIN(TestMainWindowScreens)
#include "tst_mainwindowscreens.moc"
