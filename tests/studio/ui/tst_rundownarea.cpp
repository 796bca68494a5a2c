// The rundown area on its own: a bare engine, a manual clock, a scene list
// and the takes and scene recordings written down.
#include "studio/ui/rundownarea.h"

#include "studio/app/database.h"
#include "studio/engine/liveengine.h"
#include "studio/model/scene.h"
#include "studio/model/studioclock.h"
#include "studio/model/studiocontext.h"
#include "studio/ui/rundowndelegate.h"
#include "studio/ui/scenethumbnail.h"
#include "studio/ui/thumbnailstrip.h"
#include "tests/support/tempdatadir.h"

#include <QListWidget>
#include <QTabBar>
#include <QTest>

#include <memory>

namespace {

// Sets up a RundownArea with a real database, a bare LiveEngine, a manual clock and three scenes,
// and lets tests act on it by emitting thumbnail or engine signals. The host callbacks write down
// what the area asks for and answer from the lists held here. Program is fixed to the first scene
// and Preview to the second. The area and its bank are declared last, so they are destroyed before
// the engine, database and list they work with.
struct Stub
{
    testsupport::TempDataDir dir;
    Database db;
    // Shared with the context, so advancing it in a test moves the time the area sees.
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(1000);
    LiveEngine engine{nullptr, nullptr};
    QListWidget rundown;
    QList<Scene> scenes;
    QSet<qint64> recording;
    QStringList calls; // "preview 1", "cut 2", "record 0", "camera 11"
    std::unique_ptr<RundownArea> area;
    std::unique_ptr<ThumbnailStrip> bank;

    Stub()
    {
        QVERIFY(db.open(dir.path(), nullptr));
        // Ids run from 11 to 13 and rows from 0 to 2, so a callback given an id where a row
        // belongs would show in the written calls.
        for (int i = 0; i < 3; ++i) {
            Scene scene;
            scene.id = 11 + i;
            scene.name = QStringLiteral("Scene %1").arg(i + 1);
            scenes.append(scene);
            rundown.addItem(scene.name);
        }
        auto context = std::make_shared<StudioContext>();
        context->setClock(clock);
        RundownArea::Host host;
        host.scenes = [this]() -> const QList<Scene> & { return scenes; };
        host.programSceneId = [this] { return scenes[0].id; };
        host.selectedScene = [this] { return &scenes[1]; };
        host.previewRow = [this](int row) { calls << QStringLiteral("preview %1").arg(row); };
        host.cutToRow = [this](int row) { calls << QStringLiteral("cut %1").arg(row); };
        // Also marks the scene as recording, because the area asks sceneRecording for the state
        // afterwards.
        host.startSceneRecording = [this](int row) {
            calls << QStringLiteral("record %1").arg(row);
            recording.insert(scenes[row].id);
        };
        host.anySceneRecording = [this] { return !recording.isEmpty(); };
        host.sceneRecording = [this](qint64 id) { return recording.contains(id); };
        host.showCameraPicture = [this](qint64 id, const QImage &) { calls << QStringLiteral("camera %1").arg(id); };
        host.reloadScenes = [this](qint64 keepId) { calls << QStringLiteral("reload %1").arg(keepId); };
        host.confirmDelete = [](const QString &, const QString &) { return false; };
        area = std::make_unique<RundownArea>(RundownArea::Services{context, &engine, &db}, std::move(host));
        // Eight places for three scenes, so the bank also has thumbnails without a scene.
        bank.reset(area->buildSceneBank(8));
        area->setRundown(&rundown);
    }
};

// A 16:9 picture larger than a tile: 320 by 180 scaled by 0.6 is exactly 192 by 108.
QImage filled(Qt::GlobalColor color)
{
    QImage picture(320, 180, QImage::Format_RGB32);
    picture.fill(color);
    return picture;
}

} // namespace

class TestRundownArea : public QObject
{
    Q_OBJECT
private slots:
    void thumbnailsTakeAndRecordTheirScenes();
    void tilesKeepOnePictureASecond();
    void tabsCountAndHideTheirScenes();
    void newAndRenameAskForANameFirst();
};

void TestRundownArea::thumbnailsTakeAndRecordTheirScenes()
{
    Stub s;
    s.area->showSceneTallies(0, 1);
    const QList<SceneThumbnail *> thumbs = s.area->sceneThumbnails();
    QCOMPARE(thumbs.size(), 8);
    QCOMPARE(thumbs[1]->name(), QStringLiteral("Scene 2"));
    QCOMPARE(s.bank->objectName(), QStringLiteral("bank"));

    // The signals stand in for mouse clicks. A thumbnail's position is its row, so thumbs[2] asks
    // for row 2, the scene with id 13.
    emit thumbs[2]->clicked();
    emit thumbs[1]->cutClicked();
    emit thumbs[2]->recordClicked();
    QCOMPARE(s.calls, (QStringList{QStringLiteral("preview 2"), QStringLiteral("cut 1"), QStringLiteral("record 2")}));
    QVERIFY(thumbs[2]->recording());
    QCOMPARE(thumbs[2]->recordingText(), QStringLiteral("00:00:00"));
    QVERIFY(!thumbs[1]->recording());

    // 65 * 1000 milliseconds are 65 seconds, shown as 00:01:05 once the clocks are refreshed.
    s.clock->advance(65 * 1000);
    s.area->refreshRecordingClocks();
    QCOMPARE(thumbs[2]->recordingText(), QStringLiteral("00:01:05"));
    // The recording ends on the host's side without a signal to the area, so the next refresh has
    // to notice it and clear the mark.
    s.recording.clear();
    s.area->refreshRecordingClocks();
    QVERIFY(!thumbs[2]->recording());
}

// One picture has to reach several places: the tile kept by scene id, the list item's picture
// role, the thumbnail and the camera callback.
void TestRundownArea::tilesKeepOnePictureASecond()
{
    Stub s;
    QVERIFY(s.area->sceneTile(12).isNull());
    // A preview frame belongs to the selected scene, id 12 at row 1; a program frame goes to id
    // 11.
    emit s.engine.previewFrameReady(filled(Qt::red));
    const QPixmap tile = s.area->sceneTile(12);
    QCOMPARE(tile.size(), QSize(192, 108));
    QCOMPARE(s.rundown.item(1)->data(RundownDelegate::kPictureRole).value<QPixmap>().toImage().pixelColor(5, 5),
             QColor(Qt::red));
    QCOMPARE(s.calls, QStringList{QStringLiteral("camera 12")});

    // Within the second the tile stays; after it the next picture takes its place.
    emit s.engine.previewFrameReady(filled(Qt::blue));
    QCOMPARE(s.area->sceneTile(12).toImage().pixelColor(5, 5), QColor(Qt::red));
    // Exactly 1000 milliseconds after the first picture is already enough for a new one.
    s.clock->advance(1000);
    // Here the engine names the scene by its row: 1 leads to id 12.
    emit s.engine.thumbnailReady(1, filled(Qt::blue));
    QCOMPARE(s.area->sceneTile(12).toImage().pixelColor(5, 5), QColor(Qt::blue));
    QCOMPARE(s.area->sceneThumbnails()[1]->picture().pixelColor(0, 0), QColor(Qt::blue));
    emit s.engine.programFrameReady(filled(Qt::green));
    QCOMPARE(s.area->sceneTile(11).toImage().pixelColor(5, 5), QColor(Qt::green));
}

void TestRundownArea::tabsCountAndHideTheirScenes()
{
    Stub s;
    Source weather;
    weather.kind = int(SourceKind::Weather);
    weather.id = 5;
    // One weather layer is enough to move Scene 2 into the weather category; the scenes without
    // layers stay in the plain one.
    s.scenes[1].sources.append(weather);
    QCOMPARE(s.area->sceneCategory(s.scenes[0]), RundownArea::kCategoryScenes);
    QCOMPARE(s.area->sceneCategory(s.scenes[1]), RundownArea::kCategoryWeather);

    QWidget card;
    QTabBar *tabs = s.area->buildRundownPages(&card);
    QCOMPARE(tabs, s.area->rundownPages());
    s.area->filterRundown();
    // The first tab counts all three scenes, and the others split them into two and one. A
    // category without scenes shows its title with no number.
    QCOMPARE(tabs->tabText(0), QStringLiteral("All 3"));
    QCOMPARE(tabs->tabText(1), QStringLiteral("Scenes 2"));
    QCOMPARE(tabs->tabText(2), QStringLiteral("Weather 1"));
    QCOMPARE(tabs->tabText(3), QStringLiteral("Studio"));
    // Changing the tab stores its index and filters the list at once: the weather page leaves only
    // row 1 visible.
    tabs->setCurrentIndex(2);
    QCOMPARE(s.db.setting(QStringLiteral("layout/rundownPage"), 0).toInt(), 2);
    QVERIFY(s.rundown.isRowHidden(0));
    QVERIFY(!s.rundown.isRowHidden(1));
    QVERIFY(s.rundown.isRowHidden(2));
}

void TestRundownArea::newAndRenameAskForANameFirst()
{
    Stub s;
    QStringList titles;
    QString answer = QStringLiteral("   ");
    // Takes the place of the name dialog: it notes the title and the text offered, puts in the
    // prepared answer and reports acceptance. The captures are references, so a test can change
    // answer between calls.
    s.area->setSceneDialogs({}, {}, [&](const QString &title, QString *text) {
        titles << title + QLatin1Char(':') + *text;
        *text = answer;
        return true;
    });
    s.area->newScene(); // a blank name adds nothing
    QVERIFY(s.calls.isEmpty());
    // The spaces around the name must be trimmed before it is stored.
    answer = QStringLiteral("  Studio B ");
    s.area->newScene();
    const QList<Scene> stored = s.db.loadScenes();
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored[0].name, QStringLiteral("Studio B"));
    QCOMPARE(s.calls, QStringList{QStringLiteral("reload %1").arg(stored[0].id)});

    // Rename starts from the Preview scene's name.
    s.scenes[1].id = stored[0].id;
    answer = QStringLiteral("Interview");
    s.area->renameScene();
    QCOMPARE(titles.last(), QStringLiteral("Rename scene:Scene 2"));
    QCOMPARE(s.db.loadScenes()[0].name, QStringLiteral("Interview"));
    QCOMPARE(s.calls.last(), QStringLiteral("reload %1").arg(stored[0].id));
}

QTEST_MAIN(TestRundownArea)
#include "tst_rundownarea.moc"
