// The drawn-studio area on its own: a database, the scene list and Preview
// kept by the test, and the status line, notices and engine syncs written down.
#include "studio/ui/cameras/virtualstudioarea.h"

#include "studio/app/database.h"
#include "studio/engine/virtualset.h"
#include "studio/model/studioclock.h"
#include "studio/model/studiocontext.h"
#include "studio/ui/cameras/virtualstudiowindow.h"
#include "tests/support/studiolayers.h"
#include "tests/support/tempdatadir.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSqlQuery>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {

// Both handed to the area and compared with the presenter's stored text, so it has to come back
// from the database character for character.
const QString kKey = QStringLiteral("key:#00b140:40:40:100:0:0:0:0:0:0");

// Plays the area's owner: the callbacks read and write these members through a captured this, so a
// Stub must stay at one address. area is declared last and therefore destroyed first, while the
// scenes, database and window it reaches are still alive.
struct Stub
{
    // Declared before db, so the database is destroyed before its directory object.
    testsupport::TempDataDir dir;
    Database db;
    QWidget window;
    // Time for the area stands still until a test calls advance(); the context shares this same
    // clock.
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    QList<Scene> scenes;
    int preview = 0; // row
    int syncs = 0;
    QStringList statuses;
    QStringList told;
    std::unique_ptr<VirtualStudioArea> area;

    Stub()
    {
        QVERIFY(db.open(dir.path(), nullptr));
        // Row 0 is an ordinary scene that belongs to no set. Scenes made by the tests therefore
        // start at row 1.
        db.addSource(db.addScene(QStringLiteral("Desk")), testsupport::solidLayer(Qt::red));
        scenes = db.loadScenes();
        auto context = std::make_shared<StudioContext>();
        context->setClock(clock);
        VirtualStudioArea::Host host;
        // The written return types matter: without them the lambdas would return copies, and edits
        // made through editScenes would miss the list the tests look at.
        host.scenes = [this]() -> const QList<Scene> & { return scenes; };
        host.editScenes = [this]() -> QList<Scene> & { return scenes; };
        host.selectedScene = [this]() -> const Scene * { return preview < scenes.size() ? &scenes[preview] : nullptr; };
        host.reloadScenes = [this](qint64 keepId) {
            scenes = db.loadScenes();
            // Ids survive a reload but rows may not, so the kept scene is looked up by id. With no
            // match, preview keeps its old row number.
            for (int row = 0; row < scenes.size(); ++row)
                if (scenes[row].id == keepId)
                    preview = row;
        };
        host.selectRow = [this](int row) { preview = row; };
        // Counted rather than carried out; the tests compare the number to see whether an edit
        // reached the engine or was left out.
        host.syncEngineScenes = [this] { ++syncs; };
        host.refreshScenePanels = [](int) {};
        host.showStatus = [this](const QString &text, int) { statuses << text; };
        // Title and text are joined as "title: text", which lets a test match both with one
        // startsWith.
        host.tell = [this](bool, const QString &title, const QString &text) { told << title + ": " + text; };
        host.openToolWindow = [](QWidget *window) { window->show(); };
        area = std::make_unique<VirtualStudioArea>(VirtualStudioArea::Services{context, &db, nullptr, nullptr, &window},
                                                   std::move(host));
    }

    QStringList names() const
    {
        QStringList out;
        for (const Scene &scene : scenes)
            out << scene.name;
        return out;
    }
};

// The presenter layer of a scene, or null.
const Source *presenterOf(const Scene &scene)
{
    // The first camera in source order wins. The pointer leads into the scene's own list, so with
    // a temporary scene it may be used just within the same expression.
    for (const Source &s : scene.sources)
        if (s.kind == int(SourceKind::Camera))
            return &s;
    return nullptr;
}

} // namespace

class TestVirtualStudioArea : public QObject
{
    Q_OBJECT
private slots:
    void virtualStudioShots_data();
    void virtualStudioShots();
    void shotNames();
    void editorListsEveryShotOnce();
    void setMadeInTheEditorAndRefused();
    void editsOnAirAtOnceAndStoredAfterTheBurst();
};

void TestVirtualStudioArea::virtualStudioShots_data()
{
    // count is the back of the set plus the camera, and one more for shots that get a layer in
    // front. Style 0 wide gives 3, style 1 close-up gives 2.
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("shot");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("name");
    QTest::newRow("news desk, wide") << 0 << 0 << 3 << "Set - Wide";
    QTest::newRow("weather wall, close-up") << 1 << 2 << 2 << "Set - Close-up";
    QTest::newRow("talk show, medium") << 2 << 1 << 3 << "Set - Medium";
    QTest::newRow("interview desk, angle") << 3 << 3 << 3 << "Set - Angle";
    QTest::newRow("open studio") << 4 << 0 << 2 << "Set - Wide";
}

void TestVirtualStudioArea::virtualStudioShots()
{
    QFETCH(int, style);
    QFETCH(int, shot);
    Stub s;
    const VirtualSet set = VirtualSet::preset(style);
    const qint64 id = s.area->addVirtualStudioShot(QStringLiteral("Set"), set, QStringLiteral("cam0"), kKey, shot);
    // Read back from the database, so the checks below see what was stored and not a copy in
    // memory.
    s.scenes = s.db.loadScenes();
    const Scene &scene = s.scenes.last();
    QCOMPARE(scene.id, id);
    QTEST(scene.name, "name");
    QTEST(int(scene.sources.size()), "count");
    // Source order carries the picture: layer 0 of the set first, the camera over it, and layer 1
    // last where the shot has one.
    const Source &back = scene.sources[0];
    QCOMPARE(back.kind, int(SourceKind::VirtualStudio));
    QCOMPARE(VirtualSet::fromJson(back.path).layer, 0);
    QCOMPARE(VirtualSet::fromJson(back.path).shot, shot);
    const Source &presenter = scene.sources[1];
    QCOMPARE(presenter.kind, int(SourceKind::Camera));
    QCOMPARE(presenter.path, QStringLiteral("cam0"));
    QCOMPARE(presenter.text, kKey);
    // The presenter's place depends on the shot, so the expected rectangle is asked from the same
    // set with the same shot number.
    QCOMPARE(presenter.rect, set.presenterRect(shot));
    if (scene.sources.size() == 3)
        QCOMPARE(VirtualSet::fromJson(scene.sources[2].path).layer, 1);
    // A scene is tied to its set by the studio value inside the layer's JSON, not by the scene's
    // name; a scene without such a layer gives an empty string.
    QCOMPARE(VirtualStudioArea::setNameOf(scene), set.studio);
    QVERIFY(VirtualStudioArea::setNameOf(s.scenes.first()).isEmpty());
}

void TestVirtualStudioArea::shotNames()
{
    Stub s;
    // Kept in a variable because the second shot must belong to the same set. Calling preset(1)
    // again, as done further down, counts as a different set despite the equal style.
    VirtualSet set = VirtualSet::preset(1);
    const qint64 first = s.area->onAddShotRequested(set, QStringLiteral("cam0"), QString(), 0);
    // No reload is done by the test here: the area itself refreshes the list through the host and
    // moves Preview to the new scene.
    QCOMPARE(s.scenes.at(s.preview).id, first);
    QCOMPARE(s.scenes.at(s.preview).name, QStringLiteral("Studio - Wide"));
    // The set's first scene renamed with two separators: new shots take the name up to the last one.
    s.db.renameScene(first, QStringLiteral("Morning - Weather - Wide"));
    // The rename went to the database alone, so the list has to be reloaded before the area can
    // see the new name.
    s.scenes = s.db.loadScenes();
    s.area->onAddShotRequested(set, QStringLiteral("cam0"), QString(), 2);
    QCOMPARE(s.scenes.at(s.preview).name, QStringLiteral("Morning - Weather - Close-up"));
    // Another set starts from "Studio" again.
    s.area->onAddShotRequested(VirtualSet::preset(1), QStringLiteral("cam0"), QString(), 1);
    QCOMPARE(s.scenes.at(s.preview).name, QStringLiteral("Studio - Medium"));
    // No scene shows this set, so there is no name to take over and the given fallback comes back.
    QCOMPARE(shotBaseName(s.scenes, VirtualSet::preset(2), QStringLiteral("None")), QStringLiteral("None"));
}

// The editor opened on a set ticks every shot its scenes show behind the
// presenter, each once: not only each scene's first layer, and never a layer
// of the desk in front alone.
void TestVirtualStudioArea::editorListsEveryShotOnce()
{
    Stub s;
    const VirtualSet set = VirtualSet::preset(0);
    // Builds one layer of the set: part 0 is the back, part 1 the desk in front.
    const auto layer = [&set](int shot, int part) {
        Source studio;
        studio.kind = int(SourceKind::VirtualStudio);
        studio.path = set.forLayer(part, shot).toJson();
        return studio;
    };
    const qint64 wide = s.db.addScene(QStringLiteral("Set - Wide"));
    s.db.addSource(wide, layer(0, 0));
    // The empty path stands for a presenter whose device has not been chosen; the camera after it
    // has one and must not take its place.
    s.db.addSource(wide, testsupport::namedLayer(SourceKind::Camera, QStringLiteral("Presenter"), QString()));
    s.db.addSource(wide, testsupport::namedLayer(SourceKind::Camera, QStringLiteral("Second"), QStringLiteral("cam2")));
    s.db.addSource(wide, layer(0, 1));
    // Two backs in one scene: shot 2 is found only by looking past the first layer.
    const qint64 two = s.db.addScene(QStringLiteral("Set - Two"));
    s.db.addSource(two, layer(1, 0));
    s.db.addSource(two, layer(2, 0));
    // Shot 3 appears just as a front part, so its box must stay unticked, while the repeated shot
    // 0 below must not count twice.
    s.db.addSource(s.db.addScene(QStringLiteral("Set - Desk")), layer(3, 1));
    s.db.addSource(s.db.addScene(QStringLiteral("Set - Wide again")), layer(0, 0));
    s.scenes = s.db.loadScenes();
    VirtualStudioWindow *editor = s.area->openVirtualStudio(wide);
    QVERIFY(!editor->creating());
    QList<int> ticked;
    for (QCheckBox *box : editor->findChildren<QCheckBox *>()) {
        if (!box->objectName().startsWith(QLatin1String("studioShotBox")))
            continue;
        // 13 is the length of "studioShotBox", so "studioShotBox2" gives 2.
        const int shot = box->objectName().mid(13).toInt();
        QCOMPARE(box->isEnabled(), !box->isChecked()); // a shot in the rundown is not added again
        if (box->isChecked())
            ticked << shot;
    }
    // The order in which child widgets are found is not the point here, so the numbers are sorted
    // before comparing.
    std::sort(ticked.begin(), ticked.end());
    QCOMPARE(ticked, (QList<int>{0, 1, 2}));
    // The first camera met is the presenter, even one with no device chosen yet.
    auto *camera = editor->findChild<QComboBox *>(QStringLiteral("studioCamera"));
    QVERIFY(camera);
    QCOMPARE(camera->findData(QStringLiteral("cam2")), -1);
}

void TestVirtualStudioArea::setMadeInTheEditorAndRefused()
{
    Stub s;
    // 0 matches no scene, so the editor opens on a new set, ready for createNamed.
    VirtualStudioWindow *editor = s.area->openVirtualStudio(0);
    QCOMPARE(editor->parentWidget(), &s.window);
    QVERIFY(editor->isVisible());
    editor->createNamed(QStringLiteral("Evening"));
    QCOMPARE(s.names(), (QStringList{"Desk", "Evening - Wide", "Evening - Medium", "Evening - Close-up"}));
    // Preview lands on the first of the three new scenes, right after Desk, not on the last one
    // added.
    QCOMPARE(s.preview, 1);
    QCOMPARE(s.statuses, QStringList{QStringLiteral("The studio is in the rundown: 3 shots.")});
    QCOMPARE(s.area->openVirtualStudio(s.scenes.at(2).id), editor); // made once

    // Opened on its set from another scene, Preview goes to the editor's shot.
    s.preview = 0;
    // Preview stands on Desk, which has no set, so the right shot can come only from the area
    // moving it.
    s.area->openVirtualStudioSet(VirtualStudioArea::setNameOf(s.scenes.at(1)));
    QCOMPARE(VirtualSet::fromJson(s.scenes.at(s.preview).sources.first().path).shot, editor->currentShot());

    QSqlQuery q(s.db.connection());
    // From here on each insert into scenes fails while reading still works, which makes the area's
    // refusal path run against a real database.
    QVERIFY(
        q.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON scenes BEGIN SELECT RAISE(ABORT, 'no'); END")));
    // Leaves Evening first, so that Night is asked for as a new set.
    editor->newSet();
    editor->createNamed(QStringLiteral("Night"));
    // Desk and the three Evening scenes: nothing of Night is left in the list, one message is
    // told, and no second success line is shown.
    QCOMPARE(s.scenes.size(), 4);
    QCOMPARE(s.told.size(), 1);
    QVERIFY2(s.told.first().startsWith(QStringLiteral("Virtual studio: The scene for Night")),
             qPrintable(s.told.first()));
    QCOMPARE(s.statuses.size(), 1);
}

void TestVirtualStudioArea::editsOnAirAtOnceAndStoredAfterTheBurst()
{
    Stub s;
    const VirtualSet set = VirtualSet::preset(0);
    for (int shot : {0, 1})
        s.area->addVirtualStudioShot(QStringLiteral("Set"), set, QStringLiteral("cam0"), kKey, shot);
    s.scenes = s.db.loadScenes();
    s.area->openVirtualStudio(0); // the editor's store timer

    VirtualSet brighter = set;
    brighter.light = 130;
    // Two edits in quick succession: each is synced to the engine by itself, but they share one
    // later store. The second one's key is what the database must hold in the end.
    s.area->changeVirtualStudio(brighter, QStringLiteral("cam9"), QString());
    s.area->changeVirtualStudio(brighter, QStringLiteral("cam9"), kKey);
    QCOMPARE(s.syncs, 2);
    QVERIFY(s.area->studioEditsPending());
    for (int row : {1, 2}) {
        QCOMPARE(presenterOf(s.scenes[row])->path, QStringLiteral("cam9"));
        QCOMPARE(VirtualSet::fromJson(s.scenes[row].sources.first().path).light, 130);
    }
    QCOMPARE(presenterOf(s.db.loadScenes().at(1))->path, QStringLiteral("cam0")); // not yet stored

    // Real time passes and events run, yet the area measures the pause on the manual clock, so the
    // edits must still be waiting.
    QTest::qWait(150);
    QVERIFY(s.area->studioEditsPending()); // the clock has not moved
    s.clock->advance(300);
    // Advancing the clock is not enough by itself; the event loop has to run before the store
    // happens, hence the wait of up to 2000 ms.
    QTRY_VERIFY_WITH_TIMEOUT(!s.area->studioEditsPending(), 2000);
    const QList<Scene> stored = s.db.loadScenes();
    for (int row : {1, 2}) {
        QCOMPARE(presenterOf(stored[row])->path, QStringLiteral("cam9"));
        QCOMPARE(presenterOf(stored[row])->text, kKey);
        QCOMPARE(VirtualSet::fromJson(stored[row].sources.first().path).light, 130);
    }
    // Another set's edit touches nothing.
    s.area->changeVirtualStudio(VirtualSet::preset(0), QStringLiteral("cam5"), QString());
    // A fresh preset(0) has the same style but is another set, so the count stays at 2 and nothing
    // waits to be stored.
    QCOMPARE(s.syncs, 2);
    QVERIFY(!s.area->studioEditsPending());
}

QTEST_MAIN(TestVirtualStudioArea)
#include "tst_virtualstudioarea.moc"
