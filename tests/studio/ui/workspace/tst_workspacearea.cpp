// The workspace area alone: section places, named layouts, the ticker and
// the tool windows on Screen 3 and the dashboard's tiles over stub panels.
#include "studio/ui/workspace/workspacearea.h"

#include "studio/app/database.h"
#include "studio/engine/kinds/builtinsourcekinds.h"
#include "studio/graphics/tickerwindow.h"
#include "studio/model/studiocontext.h"
#include "studio/sources/capturehub.h"
#include "studio/sources/sourceids.h"
#include "studio/ui/workspace/extrascreenwindow.h"
#include "tests/support/tempdatadir.h"

#include <QAction>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTest>

#include <memory>

namespace {

// A window with the shell's five sections in its splitters, and the area over them.
struct Shell
{
    // Declared first and so removed last, after the database in it has been destroyed.
    testsupport::TempDataDir dir;
    Database db;
    StudioContext context;
    CaptureHub hub{nullptr};
    QWidget window;
    QList<QSplitter *> splitters;
    // In the order bank, monitors, keys, rundown, mixer, system. The tests pick them by number, so
    // panels[4] is the mixer throughout.
    QWidget *panels[6] = {};
    TickerWindow *ticker = nullptr; // made by the tests that use it
    QList<Scene> scenes;
    int program = -1; // rows of scenes, -1 none
    int preview = -1;
    // Copied out each time the area asks, so a test only changes this field and asks again.
    WorkspaceArea::StudioFigures figures;
    QStringList opened; // the tool windows the area asked the shell to open
    QList<bool> sceneRows; // what the Parts menu asked of the Program and Preview rows
    std::unique_ptr<WorkspaceArea> area;

    // Builds the splitters, then the callbacks and the area, then the extra screens. The sections
    // are registered only when all of these exist, and the stored places are restored last.
    Shell()
    {
        QVERIFY(db.open(dir.path(), nullptr));
        context.setClock(std::make_shared<ManualClock>());
        // Only the outermost splitter gets a parent here; the others get theirs when they are
        // added to a splitter below.
        auto *sections = new QSplitter(Qt::Vertical, &window);
        auto *work = new QSplitter(Qt::Horizontal);
        auto *inner = new QSplitter(Qt::Vertical);
        auto *bottom = new QSplitter(Qt::Horizontal);
        // These object names are also what a named layout stores for its hidden sections.
        const char *names[] = {"bank", "monitors", "keys", "rundown", "mixer", "system"};
        for (int i = 0; i < 6; ++i) {
            panels[i] = new QWidget;
            panels[i]->setObjectName(QString::fromLatin1(names[i]));
        }
        sections->addWidget(panels[0]);
        inner->addWidget(panels[1]);
        inner->addWidget(panels[2]);
        bottom->addWidget(panels[3]);
        bottom->addWidget(panels[4]);
        inner->addWidget(bottom);
        work->addWidget(inner);
        work->addWidget(panels[5]);
        sections->addWidget(work);
        // The position in this list gives each splitter its name, so the bottom one is
        // "splitter0". Named layouts save under these names, and the tests take the bottom
        // splitter as splitters[0].
        splitters = {bottom, sections, work, inner};
        for (int i = 0; i < splitters.size(); ++i)
            splitters[i]->setObjectName(QStringLiteral("splitter%1").arg(i));

        WorkspaceArea::Host host;
        // The return type is written out because a lambda would otherwise return a copy, and the
        // reference handed on would point to a list already gone.
        host.splitters = [this]() -> const QList<QSplitter *> & { return splitters; };
        host.splitter = [](const QString &) { return nullptr; };
        host.rundownRisen = [] { return false; };
        host.sceneRowsPage = [] { return 0; };
        // Only noted, so the tests see what was asked of the rows without there being any.
        host.setSceneRows = [this](bool on) { sceneRows << on; };
        host.setSectionHidden = [](QWidget *section, bool hidden) { section->setHidden(hidden); };
        host.updateLowerSplitter = [] {};
        host.tickerWindow = [this] { return ticker; };
        host.scenes = [this]() -> const QList<Scene> & { return scenes; };
        // Looked up at each call, so a test can fill the scenes after the area is made. The row
        // must then exist in the list.
        host.programScene = [this] { return program < 0 ? nullptr : &scenes.at(program); };
        host.selectedScene = [this] { return preview < 0 ? nullptr : &scenes.at(preview); };
        host.figures = [this] { return figures; };
        host.audienceHub = [] { return nullptr; };
        host.remoteServer = [] { return nullptr; };
        // Notes the window's title and shows nothing, so every window a test opens needs a title
        // to be told apart.
        host.openToolWindow = [this](QWidget *w) { opened.append(w->windowTitle()); };
        host.windowClosing = [] { return false; };
        host.requestSave = [] {};
        area = std::make_unique<WorkspaceArea>(WorkspaceArea::Services{&window, &db, nullptr, &hub, &context},
                                               std::move(host));
        // Screen 2 comes first, so the key of Screen 3 is screenKeys().at(1). The screens have no
        // parent; the destructor has the area delete them.
        for (int number : {2, 3}) {
            auto *screen = new ExtraScreenWindow(number);
            screen->setWindowTitle(QStringLiteral("Screen %1").arg(number));
            auto *key = new QPushButton(&window);
            key->setCheckable(true);
            area->addExtraScreen(screen, key);
        }
        // Parts this small window does not have are passed as null, and the area has to cope with
        // that.
        area->registerSections({panels[0], panels[1], panels[2], panels[3], panels[4], panels[5], panels[2], nullptr,
                                nullptr, sections, work, inner, bottom, nullptr});
        window.show();
        area->restoreSectionPlaces(); // none stored: from here places are shown and saved
    }
    // Pages on Screen 3 are its child widgets, and deleting the screen would delete them too. They
    // are taken off first, while the panels and the area still exist.
    ~Shell()
    {
        area->releaseScreen3Pages();
        area->deleteExtraScreens();
    }
    // An empty string means that nothing was ever saved, "{}" that every section was saved as
    // being at home.
    QString storedPlaces() const { return db.setting(QStringLiteral("layout/places"), QString()).toString(); }
};

} // namespace

// Each test has a Shell of its own, so places and layouts stored by one are not seen by the next.
class TestWorkspaceArea : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before the tests. The scenes with video and text layers below rely on these kinds.
    void initTestCase() { registerBuiltinSourceKinds(); }
    void placementGoesAndComesHome_data();
    void placementGoesAndComesHome();
    void namedLayoutsKeepHiddenSections();
    void tickerPageMovesToScreen3AndBack();
    void toolWindowSectionOnScreen3();
    void partsKeyLitWhileAPartIsHidden();
    void partsMenuHidesAndShowsTheSections();
    void chartValuesFromTheFigures();
    void dashboardTilesOnAir();
    void inputsOfTheScenesOnce();
};

void TestWorkspaceArea::placementGoesAndComesHome_data()
{
    QTest::addColumn<WorkspaceArea::SectionPlace>("place");
    QTest::addColumn<QString>("stored");
    // The place Frame is stored under the word "window". Stored settings depend on these words, so
    // they cannot follow a renamed value.
    QTest::newRow("frame") << WorkspaceArea::SectionPlace::Frame << R"({"mixer":"window"})";
    QTest::newRow("screen 3") << WorkspaceArea::SectionPlace::Screen3 << R"({"mixer":"screen3"})";
}

// Sends the mixer away and back, and checks the splitter, the stored place and the window that
// received it.
void TestWorkspaceArea::placementGoesAndComesHome()
{
    QFETCH(WorkspaceArea::SectionPlace, place);
    QFETCH(QString, stored);
    Shell shell;
    WorkspaceArea &area = *shell.area;
    QWidget *mixer = shell.panels[4];
    QSplitter *bottom = shell.splitters[0];
    QCOMPARE(area.sections().size(), 6);
    QVERIFY(area.sectionAtHome(mixer));

    area.placeSection(QStringLiteral("mixer"), place, true);
    QCOMPARE(area.sectionPlace(QStringLiteral("mixer")), place);
    // -1 means that the panel has really left the splitter and is not merely hidden in it.
    QCOMPARE(bottom->indexOf(mixer), -1);
    QCOMPARE(shell.storedPlaces(), stored);
    if (place == WorkspaceArea::SectionPlace::Frame) {
        QWidget *frame = area.sectionFrame(QStringLiteral("mixer"));
        QVERIFY(frame && frame->isAncestorOf(mixer));
        QCOMPARE(frame->windowTitle(), QStringLiteral("JORV Tremola - Audio mixer"));
    } else {
        QVERIFY(area.screen3()->hasPage(mixer));
        // The key of Screen 3 lights up along with the placement, without a click.
        QVERIFY(area.screenKeys().at(1)->isChecked());
        QCOMPARE(shell.opened, QStringList{QStringLiteral("Screen 3")});
    }

    // Home again at its place after the rundown, and nothing left stored.
    area.bringSectionHome(mixer);
    QVERIFY(area.sectionAtHome(mixer));
    // The rundown has index 0. Adding the mixer at the wrong end would still bring it home, so the
    // index is checked as well.
    QCOMPARE(bottom->indexOf(mixer), 1);
    QCOMPARE(shell.storedPlaces(), QStringLiteral("{}"));
}

// Saves a layout with two sections hidden, changes one of them and restores it.
void TestWorkspaceArea::namedLayoutsKeepHiddenSections()
{
    Shell shell;
    WorkspaceArea &area = *shell.area;
    shell.panels[0]->hide(); // the scene pictures
    shell.panels[4]->hide(); // the mixer
    area.saveWorkspace(QStringLiteral("Talk"));
    const QJsonObject saved = area.loadWorkspaces().value(QLatin1String("Talk")).toObject();
    QCOMPARE(saved.value(QLatin1String("hidden")).toArray(),
             (QJsonArray{QStringLiteral("bank"), QStringLiteral("mixer")}));
    // One entry for each extra screen, 2 and 3, though neither was opened.
    QCOMPARE(saved.value(QLatin1String("screens")).toArray().size(), 2);
    QVERIFY(saved.contains(QLatin1String("splitter0")));

    // Only the pictures are shown again: restoring has to hide them anew and leave the mixer
    // hidden as it is.
    shell.panels[0]->show();
    area.restoreWorkspace(saved);
    QVERIFY(shell.panels[0]->isHidden());
    QVERIFY(shell.panels[4]->isHidden());
    QVERIFY(!shell.panels[3]->isHidden());

    area.deleteWorkspace(QStringLiteral("Talk"));
    QVERIFY(area.loadWorkspaces().isEmpty());
}

// The section here is the ticker window's inner panel, which moves to Screen 3 while the window
// itself stays behind.
void TestWorkspaceArea::tickerPageMovesToScreen3AndBack()
{
    Shell shell;
    WorkspaceArea &area = *shell.area;
    // Owned by the shell's window, which deletes it.
    shell.ticker = new TickerWindow(&shell.window);
    shell.ticker->setWindowTitle(QStringLiteral("Ticker window"));
    QWidget *page = shell.ticker->panel();
    area.addToolWindowSection(QStringLiteral("ticker"), QStringLiteral("Ticker"), page);
    QString title;
    // Returns null because the page is not on Screen 3, but fills in the title all the same.
    QVERIFY(!area.screen3PageOf(shell.ticker, &title));
    QCOMPARE(title, QStringLiteral("Ticker"));

    area.setTickerOnScreen3(true);
    QVERIFY(area.tickerOnScreen3());
    QVERIFY(area.screen3()->hasPage(page));
    QCOMPARE(area.sectionPlace(QStringLiteral("ticker")), WorkspaceArea::SectionPlace::Screen3);
    QCOMPARE(area.screen3PageOf(shell.ticker, &title), page);
    QCOMPARE(shell.storedPlaces(), QStringLiteral(R"({"ticker":"screen3"})"));
    QCOMPARE(shell.opened, QStringList{QStringLiteral("Screen 3")}); // its page brought forward there
    area.openSection(QStringLiteral("ticker"));
    // The second entry: the first came from placing the page, this one from openSection().
    QCOMPARE(shell.opened.size(), 2);
    QCOMPARE(shell.opened.last(), QStringLiteral("Screen 3"));

    // The page's return key on Screen 3 gives it back to its window.
    area.wireScreen3(area.screen3());
    emit area.screen3()->pageReturnRequested(page);
    QVERIFY(!area.tickerOnScreen3());
    QVERIFY(!area.screen3()->hasPage(page));
    QVERIFY(shell.ticker->isAncestorOf(page));
    QCOMPARE(shell.storedPlaces(), QStringLiteral("{}"));
    QCOMPARE(shell.opened.last(), QStringLiteral("Ticker window"));
}

// Unlike the ticker, this section is the whole tool window, which becomes a page on Screen 3 and
// must turn into a window again afterwards.
void TestWorkspaceArea::toolWindowSectionOnScreen3()
{
    Shell shell;
    WorkspaceArea &area = *shell.area;
    auto *board = new QWidget(&shell.window, Qt::Tool);
    board->setWindowTitle(QStringLiteral("Board window"));
    area.addToolWindowSection(QStringLiteral("board"), QStringLiteral("Board"), board);
    QCOMPARE(area.sectionWidget(QStringLiteral("board")), board);
    // A name that was never added gives null.
    QVERIFY(!area.sectionWidget(QStringLiteral("nothing")));
    area.openSection(QStringLiteral("board"));
    QCOMPARE(shell.opened, QStringList{QStringLiteral("Board window")});

    area.placeSection(QStringLiteral("board"), WorkspaceArea::SectionPlace::Screen3, true);
    QVERIFY(area.screen3()->hasPage(board));
    QString title;
    QCOMPARE(area.screen3PageOf(board, &title), board);
    QCOMPARE(title, QStringLiteral("Board"));
    // A section on Screen 3 counts as shown exactly when that screen is visible, whatever the
    // section's own state.
    QCOMPARE(area.isSectionShown(board), area.screen3()->isVisible());
    area.openSection(QStringLiteral("board")); // brought forward on Screen 3, not in a window
    QCOMPARE(shell.opened.last(), QStringLiteral("Screen 3"));

    // Home again: a window of its own with the flags it had.
    area.placeSection(QStringLiteral("board"), WorkspaceArea::SectionPlace::Home, true);
    QVERIFY(!area.screen3()->hasPage(board));
    QVERIFY(!area.screen3PageOf(board, &title));
    // Becoming a page makes the widget a plain child without its window type, so Qt::Tool has to
    // be put back on the way home.
    QCOMPARE(board->windowType(), Qt::Tool);
}

void TestWorkspaceArea::partsKeyLitWhileAPartIsHidden()
{
    Shell shell;
    WorkspaceArea &area = *shell.area;
    auto *parts = new QPushButton(&shell.window);
    // The area finds the key in the window by this name.
    parts->setObjectName(QStringLiteral("partsButton"));
    area.refreshSectionsLight();
    QVERIFY(!parts->property("lit").toBool());
    // Null counts as shown, so a part that a window lacks does not light the key.
    QVERIFY(area.isSectionShown(nullptr));

    shell.panels[4]->hide(); // the mixer
    QVERIFY(!area.isSectionShown(shell.panels[4]));
    // From here on the area watches the sections by itself. The light follows a little later, so
    // the checks wait for it.
    area.startSectionsLight();
    QTRY_VERIFY(parts->property("lit").toBool());
    QCOMPARE(parts->toolTip(), QStringLiteral("Some part of the main window is hidden. Open to bring it back."));

    shell.panels[4]->show();
    QTRY_VERIFY(!parts->property("lit").toBool());
}

// Reads the tiles twice: with a stream falling short, and with one in order. In state, 3 marks
// what is on air or recording, 2 a shortfall, 1 all well and 0 nothing to judge.
void TestWorkspaceArea::dashboardTilesOnAir()
{
    Shell shell;
    // A reference, so the changes further down reach the area's next reading.
    WorkspaceArea::StudioFigures &f = shell.figures;
    f.live = true;
    f.airClockRunning = true;
    f.airTime = QStringLiteral("00:12:05");
    // 22 frames sent of the 25 wanted is 3 short and gives state 2. The later 24 is 1 short and
    // gives state 1.
    f.sentFps = 22;
    f.sentKbps = 4500;
    f.droppedFrames = 3;
    f.fps = 25;
    f.recording = true;
    f.recordingMs = 65000;
    f.outputScreenShown = true;
    // The peak is the loudest channel in decibels: 20 * log10(0.5) is about -6.0, while 0.1 would
    // be -20.
    f.levels = {{QStringLiteral("mic"), 0.5f}, {QStringLiteral("clip"), 0.1f}};
    QHash<QString, WorkspaceStudio::Tile> tiles;
    QStringList labels;
    for (const WorkspaceStudio::Tile &t : shell.area->dashboardTiles()) {
        // Kept by label, so the second reading replaces the tiles of the first.
        tiles.insert(t.label, t);
        if (t.label != QLatin1String("Free for recording")) // only where the folder's volume is known
            labels << t.label;
    }
    QCOMPARE(labels,
             (QStringList{"Broadcast", "Recording", "Output", "Stream", "Dropped frames", "Processor", "Graphics card",
                          "Inputs", "Sound peak", "Time"}));
    // Holds the tiles by reference and so also sees the second reading. A missing label gives an
    // empty tile, which fails the comparison without a crash.
    const auto tile = [&tiles](const char *label) { return tiles.value(QLatin1String(label)); };
    QCOMPARE(tile("Broadcast").value, QStringLiteral("ON AIR 00:12:05"));
    QCOMPARE(tile("Broadcast").state, 3);
    QCOMPARE(tile("Recording").state, 3);
    QCOMPARE(tile("Output").value, QStringLiteral("On"));
    QCOMPARE(tile("Stream").value, QStringLiteral("22 fps \u00b7 4500 kbps"));
    QCOMPARE(tile("Stream").state, 2); // more than two frames a second short
    QCOMPARE(tile("Dropped frames").value, QStringLiteral("3"));
    QCOMPARE(tile("Dropped frames").state, 2);
    QCOMPARE(tile("Inputs").value, QStringLiteral("0 working"));
    QCOMPARE(tile("Inputs").state, 0);
    QCOMPARE(tile("Sound peak").value, QStringLiteral("-6.0 dBFS")); // the loudest channel
    QCOMPARE(tile("Time").value, QStringLiteral("12:00:00"));

    // Without a listening remote there is nothing to show of it.
    QVERIFY(shell.area->workspaceRemoteAddress().isEmpty());
    QVERIFY(shell.area->workspaceRemotePin().isEmpty());

    // Still live, but the clock on air does not run, so the tile drops the time.
    f.airClockRunning = false;
    f.sentFps = 24;
    f.droppedFrames = 0;
    for (const WorkspaceStudio::Tile &t : shell.area->dashboardTiles())
        tiles.insert(t.label, t);
    QCOMPARE(tile("Broadcast").value, QStringLiteral("ON AIR"));
    QCOMPARE(tile("Stream").state, 1);
    QCOMPARE(tile("Dropped frames").state, 1);
}

// A file used in both scenes must appear as one input that carries both marks.
void TestWorkspaceArea::inputsOfTheScenesOnce()
{
    Shell shell;
    // An empty name or path is allowed; the first layer below uses this to test the name shown.
    const auto layer = [](SourceKind kind, const QString &name, const QString &path) {
        Source s;
        s.kind = int(kind);
        s.name = name;
        s.path = path;
        return s;
    };
    const QString clip = shell.dir.filePath(QStringLiteral("clip.mp4"));
    const QString other = shell.dir.filePath(QStringLiteral("other.mp4"));
    Scene news;
    news.sources = {layer(SourceKind::VideoFile, QString(), clip),
                    layer(SourceKind::Text, QStringLiteral("Title"), {})};
    Scene desk;
    desk.sources = {layer(SourceKind::VideoFile, QStringLiteral("Again"), clip),
                    layer(SourceKind::VideoFile, QStringLiteral("Other"), other)};
    shell.scenes = {news, desk};
    shell.program = 0;
    shell.preview = 1;
    const QList<WorkspaceStudio::Input> inputs = shell.area->workspaceInputs();
    // Four layers make two inputs: the text is none, and clip.mp4 counts once although the second
    // scene names it "Again".
    QCOMPARE(inputs.size(), 2);
    QCOMPARE(inputs[0].captureId, sourceCaptureId(int(SourceKind::VideoFile), clip));
    QCOMPARE(inputs[0].name, clip); // no name: its path
    // The entry comes from the scene on Program, and the same file in the other scene only adds
    // the Preview mark.
    QVERIFY(inputs[0].onProgram && inputs[0].onPreview);
    QCOMPARE(inputs[1].name, QStringLiteral("Other"));
    QVERIFY(!inputs[1].onProgram && inputs[1].onPreview);
}

// The tests pick entries by position, so the order of the menu checked first is what the later
// steps rely on.
void TestWorkspaceArea::partsMenuHidesAndShowsTheSections()
{
    Shell s;
    QMenu menu;
    s.area->fillPartsMenu(&menu);
    QStringList titles;
    // Turns each entry into text, "--" for a separator and a "*" for a tick, so one comparison
    // covers order, names and ticks.
    for (QAction *a : menu.actions())
        titles << (a->isSeparator() ? QStringLiteral("--") : a->text() + (a->isChecked() ? "*" : ""));
    QCOMPARE(titles, (QStringList{"Scene pictures*", "Scene keys*", "Scene list*", "Audio mixer*",
                                  "Program and Preview rows*", "--", "Show all"}));
    menu.actions()[3]->toggle(); // the mixer
    QVERIFY(s.panels[4]->isHidden());
    menu.actions()[4]->toggle();
    // The rows are not a section: the menu asks the shell to hide them and does nothing to them
    // itself.
    QCOMPARE(s.sceneRows, QList<bool>{false});
    // Filling replaces the old entries, so position 3 is still the mixer, now without its tick.
    s.area->fillPartsMenu(&menu); // refilled as it opens
    QVERIFY(!menu.actions()[3]->isChecked());
    menu.actions().last()->trigger();
    QVERIFY(!s.panels[4]->isHidden());
    QCOMPARE(s.sceneRows, (QList<bool>{false, true})); // "Show all" brings the rows back too
}

// Checks which values exist as well as their size: a figure that was not measured has no entry,
// not a 0.
void TestWorkspaceArea::chartValuesFromTheFigures()
{
    Shell s;
    QVERIFY(s.area->studioValues().isEmpty()); // nothing measured, off air
    WorkspaceArea::StudioFigures &f = s.figures;
    f.resources.processCpu = 12.5;
    // Full level is 20 * log10(1.0) = 0 dBFS. The logarithm of 0 has no finite value, so silence
    // is given as -90.
    f.levels = {{QStringLiteral("mic1"), 1.0f}, {QStringLiteral("aux"), 0.0f}};
    // A channel with a name is listed under it; "aux" has none and keeps its identifier.
    f.channelNames = {{QStringLiteral("mic1"), QStringLiteral("Host")}};
    QMap<QString, double> values = s.area->studioValues();
    // The map sorts by character code, where capitals come before small letters, so "Host"
    // precedes "aux".
    QCOMPARE(values.keys(), (QStringList{"Sound.Host dBFS", "Sound.aux dBFS", "Studio.Processor %"}));
    QCOMPARE(values.value(QStringLiteral("Sound.Host dBFS")), 0.0);
    QCOMPARE(values.value(QStringLiteral("Sound.aux dBFS")), -90.0); // the silent floor
    // Stream values appear only while live, so the list above was without them.
    f.live = true;
    f.sentKbps = 2500;
    values = s.area->studioValues();
    QCOMPARE(values.value(QStringLiteral("Studio.Stream kbps")), 2500.0);
    QVERIFY(values.contains(QStringLiteral("Studio.Dropped frames")));
}

QTEST_MAIN(TestWorkspaceArea)
#include "tst_workspacearea.moc"
