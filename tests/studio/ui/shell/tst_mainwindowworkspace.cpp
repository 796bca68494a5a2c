// The main window's services for the workspace window on a real MainWindow:
// sections taken into studio-window panels and given back, the pictures kept
// only while the workspace shows, the widget pages, the remote and the
// control window.
#include "studio/app/database.h"
#include "studio/audience/audiencehub.h"
#include "studio/audio/audiocapture.h"
#include "studio/ui/control/controlwindow.h"
#include "studio/control/remoteserver.h"
#include "studio/engine/liveengine.h"
#include "studio/model/studiocontext.h"
#include "studio/sources/sourceids.h"
#include "studio/ui/links/newsroomlinkarea.h"
#include "studio/ui/onair/headerarea.h"
#include "studio/ui/shell/mainwindow.h"
#include "studio/ui/workspace/restartarea.h"
#include "studio/ui/workspace/workspacearea.h"
#include "studio/workspace/studiowindowcontent.h"
#include "studio/workspace/workspacepanel.h"
#include "studio/workspace/workspacewindow.h"

#include "tests/support/soundfeed.h"
#include "tests/support/studiolayers.h"
#include "tests/support/tempdatadir.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

// Builds real main windows on temporary databases and checks what the workspace window can ask of
// them through its WorkspaceStudio table: sections, pictures, widget pages, remote, readings,
// inputs and dashboard tiles. Most tests go through that table as a panel would, then compare the
// answer with the main window's own state or with the stored settings. Sections are followed in
// both directions, since one widget moves between the main window, a panel and a frame, and the
// text under layout/places shows which moves were saved. Sound and load tests feed a known value
// first, refresh the desk or header, and read the result last. Time comes from a manual clock and
// machine load from an injected sampler where a test depends on them.
class TestMainWindowWorkspace : public QObject
{
    Q_OBJECT
private slots:
    void sectionsOfferedWithoutTheTicker();
    // Qt Test runs a slot ending in _data first and then calls its partner once per row, so the
    // column names here must match the QFETCH names there.
    void takeSection_data();
    void takeSection();
    void sectionComesHomeWhenPlacedElsewhere();
    void closingGivesSectionsBackUnsaved();
    void picturesOnlyWhileShown();
    void widgetPagesOfTheFolder();
    void remoteAndControlWindow();
    void soundValues_data();
    void soundValues();
    void inputsOfTheScenes();
    void dashboardTilesIdle();
    void dashboardLoads_data();
    void dashboardLoads();
    void dashboardSoundPeak_data();
    void dashboardSoundPeak();
};

namespace {

// Member order matters: main is declared last and so destroyed first, while the database and
// context it points to still exist. The temporary folder is declared first and outlives the open
// database.
struct Studio
{
    testsupport::TempDataDir dir;
    Database db;
    StudioContext context;
    std::unique_ptr<MainWindow> main;

    Studio()
    {
        QVERIFY(db.open(dir.path(), nullptr));
        // The clock goes in before the main window is built, so nothing the window does while
        // being constructed sees real time.
        context.setClock(std::make_shared<ManualClock>());
        main = std::make_unique<MainWindow>(&db, &context);
    }
    // As the program starts it: shown, then the places restored (they are saved from then on).
    void start()
    {
        main->show();
        main->restoreWorkspaceWindows();
    }
    // This refers into the workspace window and must not be used once main is gone. It works
    // without start(), because the services are in place as soon as the main window is
    // constructed.
    const WorkspaceStudio &services() const { return main->workspace()->workspaceWindow()->studio(); }
};

// A one-panel workspace whose studio-window panel holds the section, as a user chooses it.
StudioWindowContent *holdInPanel(WorkspaceWindow *workspace, const QString &name)
{
    // Loading replaces the panels, so a content pointer from an earlier call must not be used
    // after this one. The content exists even when the section is refused; then its held() is
    // null, which is what the callers test.
    const QJsonObject panel{{"kind", "studio-window"}, {"settings", QJsonObject{{"window", name}}}};
    workspace->loadWorkspace({{"grid", "1"}, {"panels", QJsonArray{panel}}});
    return qobject_cast<StudioWindowContent *>(workspace->panels().first()->content());
}

// Asks the panels themselves rather than the main window, so a test can compare both sides of a
// move. A panel keeps its chosen name in its settings even without a widget, hence the check on
// held(): a panel set to "scoreboard" adds nothing to the list.
QStringList heldSections(WorkspaceWindow *workspace)
{
    QStringList names;
    for (WorkspacePanel *p : workspace->panels())
        if (auto *c = qobject_cast<StudioWindowContent *>(p->content()); c && c->held())
            names.append(c->settings().value("window").toString());
    return names;
}

// Keeps the order of the tiles, which the dashboard tests compare as well as the labels.
QStringList labelsOf(const QList<WorkspaceStudio::Tile> &tiles)
{
    QStringList labels;
    for (const WorkspaceStudio::Tile &t : tiles)
        labels.append(t.label);
    return labels;
}

// A label that is not there yields state -1, outside the valid 0 to 3, and an empty value. A
// comparison with an expected tile then fails instead of passing on default values.
WorkspaceStudio::Tile tileOf(const QList<WorkspaceStudio::Tile> &tiles, const QString &label)
{
    for (const WorkspaceStudio::Tile &t : tiles)
        if (t.label == label)
            return t;
    return {QStringLiteral("missing"), QString(), -1};
}

// Gives an empty string when nothing was stored, which differs from "{}", the text saved when no
// section is away from home.
QString placesText(Database &db)
{
    return db.setting(QStringLiteral("layout/places"), QString()).toString();
}

} // namespace

void TestMainWindowWorkspace::sectionsOfferedWithoutTheTicker()
{
    Studio s;
    WorkspaceWindow *workspace = s.main->workspace()->workspaceWindow();
    QVERIFY(workspace);
    QVERIFY(!workspace->parent()); // a top-level window of its own
    QVERIFY(!workspace->isVisible());
    // Without this attribute the workspace window does not count when Qt decides whether the last
    // window has closed, so leaving it open does not keep the program running.
    QVERIFY(!workspace->testAttribute(Qt::WA_QuitOnClose));
    QCOMPARE(workspace->studio().dataFolder, s.db.folder());
    // Style sheets reach child widgets through their parent. This window has no parent, so it has
    // to carry its own copy of the main window's sheet.
    QCOMPARE(workspace->styleSheet(), s.main->styleSheet());
    const QList<QPair<QString, QString>> sections = s.services().windows();
    QStringList names;
    for (const auto &[name, title] : sections) {
        names.append(name);
        QVERIFY(!title.isEmpty());
    }
    // The comparison covers order too: adding, removing or moving a section in the main window's
    // list means changing this one.
    QCOMPARE(names, (QStringList{"bank", "monitors", "keys",     "rundown",  "mixer",   "system", "replay",
                                 "draw", "playlist", "schedule", "newsroom", "vcam",    "gfx",    "intro",
                                 "live", "video",    "logo",     "console",  "control", "sources"}));
    // Leaving the ticker out of the list is not enough, because a loaded workspace can name any
    // section in its settings. The request itself must be refused as well.
    QVERIFY(!s.services().takeWindow(QStringLiteral("ticker")));
}

void TestMainWindowWorkspace::takeSection_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("taken");
    QTest::newRow("mixer") << "mixer" << true;
    QTest::newRow("rundown") << "rundown" << true;
    QTest::newRow("tool window") << "replay" << true;
    QTest::newRow("ticker") << "ticker" << false;
    QTest::newRow("unknown") << "scoreboard" << false;
    QTest::newRow("empty") << "" << false;
}

void TestMainWindowWorkspace::takeSection()
{
    QFETCH(QString, name);
    QFETCH(bool, taken);
    Studio s;
    s.start();
    WorkspaceWindow *workspace = s.main->workspace()->workspaceWindow();
    // Shown before the section is taken, since a widget counts as visible only when its ancestors
    // are shown, and that is checked below.
    workspace->show();
    QWidget *widget = holdInPanel(workspace, name)->held();
    QCOMPARE(widget != nullptr, taken);
    // A refused name must leave no trace in the panels, so the list is empty rather than holding
    // the name without a widget.
    QCOMPARE(heldSections(workspace), taken ? QStringList{name} : QStringList());
    if (!taken)
        return;
    QVERIFY(workspace->isAncestorOf(widget));
    QVERIFY(widget->isVisible());
    // Taking it again hands over the same widget and moves nothing.
    QCOMPARE(s.services().takeWindow(name), widget);
    QCOMPARE(heldSections(workspace).size(), 1);
    QVERIFY(workspace->isAncestorOf(widget));
}

void TestMainWindowWorkspace::sectionComesHomeWhenPlacedElsewhere()
{
    Studio s;
    s.start();
    WorkspaceWindow *workspace = s.main->workspace()->workspaceWindow();
    workspace->show();
    StudioWindowContent *panel = holdInPanel(workspace, QStringLiteral("mixer"));
    QWidget *mixer = panel->held();
    QVERIFY(mixer);
    QCOMPARE(s.main->workspace()->sectionPlace(QStringLiteral("mixer")), WorkspaceArea::SectionPlace::Workspace);

    // The panel's give-back while the studio runs stores the place.
    s.db.setSetting(QStringLiteral("layout/places"), QStringLiteral("{\"marker\":1}"));
    panel->giveBack();
    QVERIFY(heldSections(workspace).isEmpty());
    QVERIFY(!workspace->isAncestorOf(mixer));
    QVERIFY(s.main->isAncestorOf(mixer));
    QVERIFY(mixer->isVisible());
    QCOMPARE(s.main->workspace()->sectionPlace(QStringLiteral("mixer")), WorkspaceArea::SectionPlace::Home);
    // The marker stored before the give-back has been replaced, which proves that a save took
    // place. A section at home has no entry, so with the mixer back the object is empty.
    QCOMPARE(placesText(s.db), QStringLiteral("{}"));
    // A second give-back of a section at home does nothing.
    s.services().returnWindow(QStringLiteral("mixer"));
    QVERIFY(s.main->isAncestorOf(mixer));

    // Moved elsewhere by the main window itself, the panel lets it go first.
    QWidget *rundown = holdInPanel(workspace, QStringLiteral("rundown"))->held();
    QVERIFY(rundown);
    s.main->workspace()->placeSection(QStringLiteral("rundown"), WorkspaceArea::SectionPlace::Frame, true);
    // Nobody told the panel to give the section back here. The move made by the main window has to
    // clear the panel's hold, or the panel would go on claiming a widget that now lives in a
    // frame.
    QVERIFY(heldSections(workspace).isEmpty());
    QVERIFY(!workspace->isAncestorOf(rundown));
    // The frame is a top-level window of its own, so it is what window() returns for the section
    // inside it.
    QCOMPARE(s.main->workspace()->sectionFrame(QStringLiteral("rundown")), rundown->window());
    // Frame is stored as "window". The mixer went home earlier and has no entry, so rundown stands
    // alone.
    QCOMPARE(placesText(s.db), QStringLiteral("{\"rundown\":\"window\"}"));
}

void TestMainWindowWorkspace::closingGivesSectionsBackUnsaved()
{
    Studio s;
    s.main->restartArea()->setUnattended(true);
    s.start();
    WorkspaceWindow *workspace = s.main->workspace()->workspaceWindow();
    workspace->show();
    QWidget *mixer = holdInPanel(workspace, QStringLiteral("mixer"))->held();
    QVERIFY(mixer);
    const QString marker = QStringLiteral("{\"mixer\":\"kept\"}");
    // Stored after the section was taken, so it overwrites anything the taking saved. From here
    // on, a changed text can only come from the close; a save of the mixer at home would have left
    // "{}".
    s.db.setSetting(QStringLiteral("layout/places"), marker);
    QVERIFY(s.main->close());
    QVERIFY(heldSections(workspace).isEmpty());
    QVERIFY(s.main->isAncestorOf(mixer));
    QVERIFY(!workspace->isVisible());
    // The workspace window object still exists after the close, but its data folder has been
    // cleared. Code that runs this late must not count on the values it read earlier.
    QVERIFY(workspace->studio().dataFolder.isEmpty());
    // The workspace is already hidden at this point, yet the setting says open: it tells whether
    // the window was showing when the studio closed, and hiding it as part of the close must not
    // turn it to false. The default of false makes an unsaved setting fail here.
    QCOMPARE(s.db.setting(QStringLiteral("workspace/open"), false).toBool(), true);
    // The move home was not stored as the section's place.
    QCOMPARE(placesText(s.db), marker);

    // Destroyed without a close, the window also comes home unsaved.
    Studio t;
    t.start();
    // QPointer turns null when the widget is deleted, so it can be tested after the main window is
    // gone. A plain pointer would dangle.
    QPointer<QWidget> keys = holdInPanel(t.main->workspace()->workspaceWindow(), QStringLiteral("keys"))->held();
    QVERIFY(keys);
    t.db.setSetting(QStringLiteral("layout/places"), marker);
    // Destroying the main window sends no close event, so the destructor has to bring the section
    // home by itself, again without saving its place.
    t.main.reset();
    QVERIFY(!keys); // deleted with the main window, not left in a panel
    QCOMPARE(placesText(t.db), marker);
}

void TestMainWindowWorkspace::picturesOnlyWhileShown()
{
    Studio s;
    // The reference is kept across show and hide below, so these calls also check that the same
    // table goes on answering.
    const WorkspaceStudio &services = s.services();
    QImage red(64, 36, QImage::Format_ARGB32);
    red.fill(Qt::red);
    QImage blue(64, 36, QImage::Format_ARGB32);
    blue.fill(Qt::blue);
    // The engine's signals are emitted by hand, which stands in for rendered frames and needs no
    // running output.
    LiveEngine *engine = s.main->engine();
    // Hidden: nothing is kept.
    emit engine->programFrameReady(red);
    emit engine->previewFrameReady(blue);
    QVERIFY(services.picture(QStringLiteral("program")).isNull());
    QVERIFY(services.picture(QStringLiteral("preview")).isNull());

    // Connected before show(), so the first change is counted. One show and one hide must give
    // exactly two signals, with true and then false.
    QSignalSpy shown(s.main->workspace()->workspaceWindow(), &WorkspaceWindow::visibilityChanged);
    s.main->workspace()->workspaceWindow()->show();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.at(0).at(0).toBool(), true);
    emit engine->programFrameReady(red);
    emit engine->previewFrameReady(blue);
    // Two different colours make a mix-up of Program and Preview visible.
    QCOMPARE(services.picture(QStringLiteral("program")).pixelColor(5, 5), QColor(Qt::red));
    QCOMPARE(services.picture(QStringLiteral("preview")).pixelColor(5, 5), QColor(Qt::blue));
    // Another name is a capture id; one the hub does not have gives no picture.
    QVERIFY(services.picture(QStringLiteral("camera:none")).isNull());

    s.main->workspace()->workspaceWindow()->hide();
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown.at(1).at(0).toBool(), false);
    // No frame was sent after the hide, so a null picture here means that the kept ones were
    // dropped, not merely that new ones are ignored.
    QVERIFY(services.picture(QStringLiteral("program")).isNull());
    QVERIFY(services.picture(QStringLiteral("preview")).isNull());
}

void TestMainWindowWorkspace::widgetPagesOfTheFolder()
{
    Studio s;
    QDir folder(s.dir.filePath(QStringLiteral("widgets")));
    QVERIFY(folder.mkpath(QStringLiteral(".")));
    // Written out of order on purpose of the check: the result is sorted. "lower.third.html" must
    // lose only its last suffix and become "lower.third", "notes.txt" is no page, and "poll.html"
    // shares its name with a built-in page.
    for (const char *name : {"scores.html", "Clock.html", "lower.third.html", "notes.txt", "poll.html"}) {
        QFile f(folder.filePath(QString::fromLatin1(name)));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("<html></html>");
    }
    QVERIFY(folder.mkdir(QStringLiteral("folder.html"))); // a folder is no page
    // The built-in pages first, a page of the same name listed once.
    const QList<QString> pages{"Clock", "lower.third", "scores"};
    QCOMPARE(s.services().widgetNames(), AudienceHub::builtInWidgets() + pages);
    // Guards the test itself: if poll were no longer built in, the case of the page listed once
    // would check nothing.
    QVERIFY(AudienceHub::builtInWidgets().contains(QStringLiteral("poll")));
    QVERIFY(s.services().widgetAddress); // the audience page serves them
}

void TestMainWindowWorkspace::remoteAndControlWindow()
{
    Studio s;
    QVERIFY(s.main->controlWindow());
    // The remote does not listen, so there is no address even with the control window made.
    QCOMPARE(s.services().remoteAddress(), QString());
    QCOMPARE(s.services().remotePin(), s.main->controlWindow()->remotePin()); // handed over at start, even off
    // The PIN is the server's own; the address waits for the server to listen, and so does the tile.
    RemoteServer *remote = s.main->controlWindow()->remoteServer();
    QVERIFY(remote);
    // Setting a port and a PIN does not start the server. The PIN can be read at once, while the
    // address stays empty and the tile stays away.
    remote->setPort(8090);
    remote->setPin(QStringLiteral("4821"));
    QCOMPARE(s.services().remotePin(), QStringLiteral("4821"));
    QCOMPARE(s.services().remoteAddress(), QString());
    QVERIFY(!labelsOf(s.services().tiles()).contains(QStringLiteral("Remote")));
    QVERIFY(!s.main->controlWindow()->isVisible());
    s.services().openControl();
    QVERIFY(s.main->controlWindow()->isVisible());
    // The chart values are the main window's own.
    QCOMPARE(s.services().readings(), s.main->workspace()->chartReadings());
    QCOMPARE(s.main->workspace()->chartReadings(), s.main->workspace()->studioValues());
    // This database has no scenes, so there is nothing to list.
    QVERIFY(s.services().inputs().isEmpty());
    // The newsroom panel reads the studio's own newsroom.
    QVERIFY(s.main->newsroomLink()->newsroom());
    QCOMPARE(s.services().newsroom, s.main->newsroomLink()->newsroom());
}

void TestMainWindowWorkspace::soundValues_data()
{
    QTest::addColumn<float>("level");
    QTest::addColumn<double>("dbfs");
    // The expected value is 20 * log10(level), held at a floor of -90. So 0.5 gives about -6.02,
    // while 0.00001 would give -100 and 0.000001 would give -120, and both read -90. For silence
    // the logarithm is minus infinity, which must not reach a chart either.
    QTest::newRow("full scale") << 1.0f << 0.0;
    QTest::newRow("0.8") << 0.8f << 20.0 * std::log10(0.8);
    QTest::newRow("half") << 0.5f << 20.0 * std::log10(0.5);
    QTest::newRow("below the floor") << 0.00001f << -90.0;
    QTest::newRow("at the threshold") << 0.000001f << -90.0;
    QTest::newRow("silence") << 0.0f << -90.0;
}

void TestMainWindowWorkspace::soundValues()
{
    QFETCH(float, level);
    QFETCH(double, dbfs);
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.subdir(QStringLiteral("data")), nullptr));
    const QString clip = dir.filePath(QStringLiteral("clip.mp4"));
    db.addSource(db.addScene(QStringLiteral("News")),
                 testsupport::namedLayer(SourceKind::VideoFile, QStringLiteral("Clip"), clip));
    StudioContext context;
    context.setClock(std::make_shared<ManualClock>());
    MainWindow w(&db, &context);
    w.soundDesk()->rebuildMixer();
    const QString id = sourceCaptureId(int(SourceKind::VideoFile), clip);
    // With this setting the channel passes the level unchanged: 0.5 fed in reads -6.02, the value
    // in the table.
    w.soundDesk()->setChannelGain(id, 0, false);
    // Before any sound arrives the channel has no reading at all. That differs from silence, which
    // is fed as level 0 and reads -90.
    QVERIFY(!w.workspace()->workspaceWindow()->studio().readings().contains(QStringLiteral("Sound.News: Clip dBFS")));
    testsupport::feedSound(w.audio(), id, level);
    w.soundDesk()->refreshMeters();
    const QMap<QString, double> values = w.workspace()->workspaceWindow()->studio().readings();
    // Named as the mixer names the channel.
    QVERIFY2(values.contains(QStringLiteral("Sound.News: Clip dBFS")), qPrintable(values.keys().join(", ")));
    // The level is a float and the expectation a double, so 0.8 differs slightly between them. A
    // hundredth of a decibel absorbs that.
    QVERIFY(qAbs(values.value(QStringLiteral("Sound.News: Clip dBFS")) - dbfs) < 0.01);
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        if (it.key().startsWith(QLatin1String("Sound.")))
            QVERIFY2(it.value() >= -90.0 && it.value() <= 0.0, qPrintable(it.key()));
    // Off air there are no stream values.
    for (const QString &name : values.keys())
        QVERIFY(!name.startsWith(QLatin1String("Studio.Stream")));
}

void TestMainWindowWorkspace::inputsOfTheScenes()
{
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.subdir(QStringLiteral("data")), nullptr));
    const QString clip = dir.filePath(QStringLiteral("clip.mp4"));
    const QString other = dir.filePath(QStringLiteral("other.mp4"));
    const qint64 news = db.addScene(QStringLiteral("News"));
    db.addSource(news, testsupport::namedLayer(SourceKind::Camera, QStringLiteral("Cam A"), QStringLiteral("cam1")));
    // The hidden clip checks two rules at once: a layer that is not shown still counts as an input
    // of its scene, and an empty name falls back to the path.
    db.addSource(news, testsupport::namedLayer(SourceKind::VideoFile, QString(), clip, false)); // hidden, unnamed
    db.addSource(news, testsupport::namedLayer(SourceKind::SolidColor, QStringLiteral("Back"), QStringLiteral("#000")));
    const qint64 talk = db.addScene(QStringLiteral("Talk"));
    db.addSource(talk,
                 testsupport::namedLayer(SourceKind::Camera, QStringLiteral("Cam A again"), QStringLiteral("cam1")));
    db.addSource(talk, testsupport::namedLayer(SourceKind::VideoFile, QStringLiteral("Other"), other));
    StudioContext context;
    context.setClock(std::make_shared<ManualClock>());
    MainWindow w(&db, &context);
    w.sceneState()->selectRow(0); // News on air and in Preview
    w.sceneState()->selectRow(1); // Talk in Preview
    const QList<WorkspaceStudio::Input> inputs = w.workspace()->workspaceWindow()->studio().inputs();
    QCOMPARE(inputs.size(), 3); // the colour has no input; the camera is listed once
    const QString cam = sourceCaptureId(int(SourceKind::Camera), QStringLiteral("cam1"));
    QCOMPARE(inputs[0].captureId, cam);
    QCOMPARE(inputs[0].name, QStringLiteral("Cam A"));
    // Both scenes use camera cam1, so its two layers merge into one entry by capture id. The entry
    // carries both flags, from News on Program and Talk in Preview, and keeps the name of the
    // first layer, not "Cam A again".
    QVERIFY(inputs[0].onProgram && inputs[0].onPreview);
    QCOMPARE(inputs[1].captureId, sourceCaptureId(int(SourceKind::VideoFile), clip));
    QCOMPARE(inputs[1].name, clip); // no name: its path
    QVERIFY(inputs[1].onProgram && !inputs[1].onPreview);
    QCOMPARE(inputs[2].name, QStringLiteral("Other"));
    QVERIFY(!inputs[2].onProgram && inputs[2].onPreview);
}

void TestMainWindowWorkspace::dashboardTilesIdle()
{
    Studio s;
    // An empty sample keeps the load of the machine running the test out of the tiles, which then
    // show "-" with state 0 instead of 0 %.
    s.main->header()->setResourceSampler([] { return ResourceUsage{}; });
    const QList<WorkspaceStudio::Tile> tiles = s.services().tiles();
    QStringList labels = labelsOf(tiles);
    labels.removeAll(QStringLiteral("Free for recording")); // present only where the folder's volume is known
    // Off air: no stream tiles; memory only once its total is known; no remote without its server.
    QCOMPARE(labels,
             (QStringList{"Broadcast", "Recording", "Output", "Processor", "Graphics card", "Inputs", "Sound peak",
                          "Time"}));
    QCOMPARE(tileOf(tiles, "Broadcast").value, QStringLiteral("Off air"));
    QCOMPARE(tileOf(tiles, "Broadcast").state, 0);
    QCOMPARE(tileOf(tiles, "Recording").value, QStringLiteral("No"));
    QCOMPARE(tileOf(tiles, "Output").value, QStringLiteral("Off"));
    QCOMPARE(tileOf(tiles, "Processor").value, QStringLiteral("-"));
    QCOMPARE(tileOf(tiles, "Processor").state, 0);
    QCOMPARE(tileOf(tiles, "Graphics card").value, QStringLiteral("-"));
    QCOMPARE(tileOf(tiles, "Sound peak").value, QStringLiteral("Silence"));
    QCOMPARE(tileOf(tiles, "Sound peak").state, 0);
    // The studio's own clock: the manual clock starts at noon.
    QCOMPARE(tileOf(tiles, "Time").value, QStringLiteral("12:00:00"));
    QCOMPARE(tileOf(tiles, "Time").state, 0);
    // Also covers tiles not compared one by one above, such as the free space one when it is
    // present.
    for (const WorkspaceStudio::Tile &t : tiles)
        QVERIFY(t.state >= 0 && t.state <= 3);
}

void TestMainWindowWorkspace::dashboardLoads_data()
{
    QTest::addColumn<double>("percent");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("state");
    // The rows sit around the limits: 90 is still state 2 and 95 is state 3, while 75 is still
    // state 1 and 80 is state 2. The text is rounded to whole percent, so 12.4 shows as "12 %".
    QTest::newRow("95") << 95.0 << "95 %" << 3;
    QTest::newRow("90") << 90.0 << "90 %" << 2;
    QTest::newRow("80") << 80.0 << "80 %" << 2;
    QTest::newRow("75") << 75.0 << "75 %" << 1;
    QTest::newRow("12.4") << 12.4 << "12 %" << 1;
}

void TestMainWindowWorkspace::dashboardLoads()
{
    QFETCH(double, percent);
    QFETCH(QString, text);
    QFETCH(int, state);
    Studio s;
    const int cores = QThread::idealThreadCount();
    // The values are captured by copy because the header keeps the sampler and may call it later
    // than this statement. On 8 cores the row 95 reports 760 percent of one core, which the tile
    // divides back to 95. Memory is 950 of 1000 MB, also 95 %, so one expected text and state
    // serve both tiles.
    s.main->header()->setResourceSampler([percent, cores] {
        ResourceUsage u;
        u.processCpu = percent * std::max(1, cores); // percent of one core, shown over all cores
        u.processMemoryMb = percent * 10.0;
        u.systemMemoryTotalMb = 1000.0;
        return u;
    });
    s.main->header()->sampleResources();
    // The sample may arrive after sampleResources() returns, so this waits with the event loop
    // running. A total above zero shows that it is in; reading the tiles earlier could still find
    // the empty state.
    QTRY_VERIFY(s.main->header()->lastResourceSample().systemMemoryTotalMb > 0);
    const QList<WorkspaceStudio::Tile> tiles = s.services().tiles();
    QCOMPARE(tileOf(tiles, "Processor").value, text);
    QCOMPARE(tileOf(tiles, "Processor").state, state);
    QCOMPARE(tileOf(tiles, "Memory").value, text);
    QCOMPARE(tileOf(tiles, "Memory").state, state);
    // The memory tile comes and goes with its total, so its place is checked here: directly after
    // the graphics card.
    QCOMPARE(labelsOf(tiles).indexOf("Memory"), labelsOf(tiles).indexOf("Graphics card") + 1);
}

void TestMainWindowWorkspace::dashboardSoundPeak_data()
{
    QTest::addColumn<float>("level");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("state");
    // The text has one decimal: 0.8 is -1.94 and shows as "-1.9 dBFS", 0.5 is -6.02 and shows as
    // "-6.0 dBFS". Full scale is state 3, -1.9 is state 2, and -6.0 and below are state 1. Silence
    // gets a word and state 0 instead of the floor value.
    QTest::newRow("full scale") << 1.0f << "0.0 dBFS" << 3;
    QTest::newRow("0.8") << 0.8f << "-1.9 dBFS" << 2;
    QTest::newRow("half") << 0.5f << "-6.0 dBFS" << 1;
    QTest::newRow("quiet") << 0.001f << "-60.0 dBFS" << 1;
    QTest::newRow("silence") << 0.0f << "Silence" << 0;
}

void TestMainWindowWorkspace::dashboardSoundPeak()
{
    QFETCH(float, level);
    QFETCH(QString, text);
    QFETCH(int, state);
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.subdir(QStringLiteral("data")), nullptr));
    const QString clip = dir.filePath(QStringLiteral("clip.mp4"));
    db.addSource(db.addScene(QStringLiteral("News")),
                 testsupport::namedLayer(SourceKind::VideoFile, QStringLiteral("Clip"), clip));
    StudioContext context;
    context.setClock(std::make_shared<ManualClock>());
    MainWindow w(&db, &context);
    w.soundDesk()->rebuildMixer();
    const QString id = sourceCaptureId(int(SourceKind::VideoFile), clip);
    w.soundDesk()->setChannelGain(id, 0, false);
    // The order counts: the mixer has its channel, then the level is fed, then the meters are
    // refreshed, and the tile is read last.
    testsupport::feedSound(w.audio(), id, level);
    w.soundDesk()->refreshMeters();
    // The clip is the one source in this database, so its level is the peak.
    const WorkspaceStudio::Tile peak = tileOf(w.workspace()->dashboardTiles(), QStringLiteral("Sound peak"));
    QCOMPARE(peak.value, text);
    QCOMPARE(peak.state, state);
}

// Supplies main() with the application object that the widgets need. The moc file is included
// because the Q_OBJECT class is defined in a .cpp file, where its generated code needs to see the
// class.
QTEST_MAIN(TestMainWindowWorkspace)
#include "tst_mainwindowworkspace.moc"
