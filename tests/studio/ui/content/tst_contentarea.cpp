// The content area on its own: an effect pack's grade on the scene in
// Preview, stored and handed to the engine, and refused without a scene or
// while the studio cannot change; dropped files as layers; ready-made
// sources by their preset word; stub scene state instead of the window.
#include "studio/ui/content/contentarea.h"

#include "studio/app/database.h"
#include "studio/model/studiocontext.h"
#include "studio/ui/content/effectpackswindow.h"
#include "studio/ui/content/sourceswindow.h"
#include "studio/ui/widgets/sourceformsection.h"
#include "tests/support/mediafixtures.h"
#include "tests/support/tempdatadir.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QTest>
#include <QUrl>
#include <QWidget>

#include <memory>

namespace {

// Every list question is answered with its last entry.
bool lastItem(const QString &, const QString &, const QStringList &items, int, QString *answer)
{
    *answer = items.last();
    // Reports the question as answered. The list must not be empty, since last() has no value to
    // give then.
    return true;
}

// A content area over a real database in a temporary folder, with one scene named Desk. The host
// callbacks read the members at the time of each call, so a test can change `selected` or
// `canChange` after construction. What the area asks of its host is logged in `calls` in the order
// it happens, status texts included, and most tests compare that whole list.
struct Fixture
{
    testsupport::TempDataDir dir;
    Database db;
    StudioContext context;
    QWidget parent;
    QList<Scene> scenes;
    int selected = 0;
    bool canChange = true;
    QStringList calls;
    // Declared last so that it is destroyed first, while the database, context and parent widget
    // it was given still exist.
    std::unique_ptr<ContentArea> area;

    Fixture()
    {
        QString why;
        // A failed check in a constructor would only return from it and let the test run on
        // without a database, so the run is stopped instead.
        if (!db.open(dir.path(), &why))
            qFatal("%s", qPrintable(why));
        Scene desk;
        // The scene in memory takes the id the database gave it, so that whatever is stored by
        // scene id belongs to the same scene in both.
        desk.id = db.addScene(QStringLiteral("Desk"));
        desk.name = QStringLiteral("Desk");
        scenes = {desk};
        ContentArea::Host host;
        // Handed out by reference: changes the area makes to a scene show up in the fixture's own
        // list.
        host.scenes = [this]() -> QList<Scene> & { return scenes; };
        // A negative index stands for an empty Preview and gives a null scene.
        host.selectedScene = [this] { return selected < 0 ? nullptr : &scenes.at(selected); };
        host.canChangeStudio = [this] { return canChange; };
        host.syncEngineScenes = [this] { calls << QStringLiteral("sync"); };
        host.requestSave = [this] { calls << QStringLiteral("save"); };
        // Only logged: the list in memory is not read again, so tests look for added layers with
        // db.loadScenes() and not in `scenes`.
        host.reloadScenes = [this](qint64) { calls << QStringLiteral("reload"); };
        host.receiveScene = [this](qint64) { calls << QStringLiteral("receive"); };
        host.refreshScenePanels = [this](int) { calls << QStringLiteral("panels"); };
        host.showStatus = [this](const QString &text, int) { calls << text; };
        host.showSourcesPage = [this](int page) { calls << QStringLiteral("page %1").arg(page); };
        host.microphoneOnMixer = [] { return true; };
        // One mixer input as id and label. The scene microphone preset is expected to turn "in2"
        // into the layer's path and "Guest mic" into its name.
        host.mixerInputLabels = [] { return QList<QPair<QString, QString>>{{QStringLiteral("in2"), "Guest mic"}}; };
        area = std::make_unique<ContentArea>(ContentArea::Services{&context, &db, &parent}, host);
        ContentArea::ContentDialogs dialogs;
        dialogs.item = lastItem;
        area->setContentDialogs(dialogs);
        // A fixed list keeps the tests independent of the devices connected to the machine.
        area->setVideoInputLister([] {
            return QList<ContentArea::VideoInputEntry>{{QStringLiteral("cam0"), QStringLiteral("Webcam"), true},
                                                       {QStringLiteral("dl1"), QStringLiteral("DeckLink Mini"), false}};
        });
    }
};

} // namespace

// Each test builds its own Fixture, so no database, log or selection carries over. The data-driven
// tests that add layers check the result in the database, and most of them also check the calls
// that reached the host.
class TestContentArea : public QObject
{
    Q_OBJECT
private slots:
    void gradeOnThePreviewScene();
    void refusedWithoutAChangeableScene_data();
    void refusedWithoutAChangeableScene();
    void packsWindowMadeOnce();
    void droppedFilesBecomeLayers();
    void droppedFormsComeInByWhatTheyHold_data();
    void droppedFormsComeInByWhatTheyHold();
    void chosenFilmsComeInByWhatTheyHold_data();
    void chosenFilmsComeInByWhatTheyHold();
    void widgetPageOverTheScene();
    void presetIntoTheSelectedScene_data();
    void presetIntoTheSelectedScene();
    void sourcesWindowKeysAdd_data();
    void sourcesWindowKeysAdd();
    void newSourceTakesItsKindsName_data();
    void newSourceTakesItsKindsName();
};

void TestContentArea::gradeOnThePreviewScene()
{
    Fixture f;
    EffectPacks::Pack pack;
    pack.name = QStringLiteral("Warm");
    pack.fx = QJsonObject{{"brightness", 20}};
    QString why;
    QVERIFY2(f.area->applyEffectPack(pack, &why), qPrintable(why));
    QCOMPARE(f.scenes.first().effects.brightness, 20);
    QCOMPARE(f.calls, QStringList({"sync", "save", "panels"})); // no key: nothing to read again
    // The grade is stored as JSON text under "effects/" plus the scene id. It is compared with the
    // scene's complete effects, not just with the brightness the pack names.
    const QJsonObject stored =
        QJsonDocument::fromJson(
            f.db.setting(QStringLiteral("effects/%1").arg(f.scenes.first().id), QString()).toByteArray())
            .object();
    QCOMPARE(stored, f.scenes.first().effects.toJson());
}

void TestContentArea::refusedWithoutAChangeableScene_data()
{
    QTest::addColumn<int>("selected");
    QTest::addColumn<bool>("canChange");
    QTest::addColumn<QString>("reason");
    QTest::newRow("no Preview") << -1 << true << "There is no scene in Preview.";
    QTest::newRow("busy studio") << 0 << false << "The scene cannot be changed now.";
}

void TestContentArea::refusedWithoutAChangeableScene()
{
    QFETCH(int, selected);
    QFETCH(bool, canChange);
    Fixture f;
    f.selected = selected;
    f.canChange = canChange;
    EffectPacks::Pack pack;
    // A grade that would show if applied: brightness going from 0 to 20. The zero checked at the
    // end proves that a refusal leaves the scene untouched.
    pack.fx = QJsonObject{{"brightness", 20}};
    QString why;
    QVERIFY(!f.area->applyEffectPack(pack, &why));
    // Compares with the "reason" column of the current data row, so that column needs no QFETCH.
    QTEST(why, "reason");
    QVERIFY(f.calls.isEmpty());
    QCOMPARE(f.scenes.first().effects.brightness, 0);
}

void TestContentArea::packsWindowMadeOnce()
{
    Fixture f;
    EffectPacksWindow *packs = f.area->effectPacksWindow();
    QCOMPARE(packs->parent(), &f.parent);
    // The second call must give back the same window, not a new one.
    QCOMPARE(f.area->effectPacksWindow(), packs);
    // Without a folder of its own the packs live beside the database.
    QCOMPARE(f.context.effectPacksFolder(), QDir(f.db.folder()).filePath(QStringLiteral("effects")));
    // Both callbacks have to be set by the time the window is handed out.
    QVERIFY(packs->applyPack && packs->openMarketplace);
}

void TestContentArea::droppedFilesBecomeLayers()
{
    Fixture f;
    const QString picture = f.dir.filePath(QStringLiteral("Logo.png"));
    // A real picture is written, because files are judged by what they hold and not only by their
    // ending.
    QVERIFY(QImage(8, 8, QImage::Format_RGB32).save(picture, "PNG"));
    const QString notes = f.dir.filePath(QStringLiteral("notes.pdf"));
    // Opening for writing creates the file, and the temporary QFile closes it at once, leaving it
    // empty.
    QFile(notes).open(QIODevice::WriteOnly);
    f.area->addDroppedFiles({QUrl::fromLocalFile(picture), QUrl::fromLocalFile(notes)});
    // One refused file does not hold up the other. The picture is added with a single reload, and
    // the refusal comes last, naming the file and the reason.
    QCOMPARE(f.calls,
             QStringList({"reload", "panels", "Only pictures and videos can be added: notes.pdf (the file is empty)"}));
    const QList<Source> layers = f.db.loadScenes().first().sources;
    QCOMPARE(layers.size(), 1);
    QCOMPARE(layers.first().kind, int(SourceKind::Image));
    QCOMPARE(layers.first().name, QStringLiteral("Logo"));
    QVERIFY(layers.first().path != picture); // copied into the media folder
}

void TestContentArea::droppedFormsComeInByWhatTheyHold_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("form"); // "text": words, not a film
    QTest::addColumn<int>("kind");     // -1: refused
    QTest::newRow("MPEG-2 program stream") << "News.mpg"
                                           << "mpg" << int(SourceKind::VideoFile);
    QTest::newRow("AVCHD .mts") << "00001.MTS"
                                << "mts" << int(SourceKind::VideoFile);
    QTest::newRow(".m2ts") << "00002.m2ts"
                           << "m2ts" << int(SourceKind::VideoFile);
    QTest::newRow("DVD .vob") << "VTS_01_1.VOB"
                              << "vob" << int(SourceKind::VideoFile);
    QTest::newRow("a film without an ending") << "take"
                                              << "mts" << int(SourceKind::VideoFile);
    QTest::newRow("sound under another ending") << "voice.snd"
                                                << "wav" << int(SourceKind::SoundFile);
    QTest::newRow("a picture under another ending") << "logo.pic"
                                                    << "png" << int(SourceKind::Image);
    QTest::newRow("words") << "running order.txt"
                           << "text" << -1;
}

// Whatever its name, a file the studio's reader reads becomes the layer it
// plays as; any other is named with the reason.
void TestContentArea::droppedFormsComeInByWhatTheyHold()
{
    // The name and the content are chosen separately, so a row can pair an ending with another
    // kind of file: "voice.snd" holding WAV data must come in as sound.
    QFETCH(QString, name);
    QFETCH(QString, form);
    QFETCH(int, kind);
    Fixture f;
    const QString path = f.dir.filePath(name);
    QVERIFY(testsupport::makeMediaForm(path, form));
    f.area->addDroppedFiles({QUrl::fromLocalFile(path)});
    const QList<Source> layers = f.db.loadScenes().first().sources;
    // A refusal adds nothing and makes a single call, the status text: neither reload nor panels
    // may appear.
    if (kind < 0) {
        QVERIFY(layers.isEmpty());
        QCOMPARE(f.calls.size(), 1);
        // The reason's wording is left open, but there must be one: being more than 5 characters
        // longer than the prefix, with the last a bracket, leaves at least 5 for the reason.
        const QString prefix = QStringLiteral("Only pictures and videos can be added: %1 (").arg(name);
        QVERIFY2(f.calls.first().startsWith(prefix) && f.calls.first().endsWith(')')
                     && f.calls.first().size() > prefix.size() + 5,
                 qPrintable(f.calls.first()));
        return;
    }
    QCOMPARE(layers.size(), 1);
    QCOMPARE(layers.first().kind, kind);
    QCOMPARE(f.calls, QStringList({"reload", "panels"}));
}

void TestContentArea::chosenFilmsComeInByWhatTheyHold_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("form");
    QTest::addColumn<bool>("taken");
    QTest::newRow("MPEG-2 program stream") << "News.mpg"
                                           << "mpg" << true;
    QTest::newRow("a film under another ending") << "take.bin"
                                                 << "m2ts" << true;
    QTest::newRow("sound is no film") << "voice.snd"
                                      << "wav" << false;
}

// The video file kind's chooser offers every file and takes what holds moving pictures.
void TestContentArea::chosenFilmsComeInByWhatTheyHold()
{
    QFETCH(QString, name);
    QFETCH(QString, form);
    QFETCH(bool, taken);
    Fixture f;
    const QString path = f.dir.filePath(name);
    QVERIFY(testsupport::makeMediaForm(path, form));
    QStringList filters;
    ContentArea::ContentDialogs dialogs;
    // Stands in for the file chooser, noting the filter it was offered and answering with the
    // prepared file.
    dialogs.openFile = [&](const QString &, const QString &filter) {
        filters << filter;
        return path;
    };
    f.area->setContentDialogs(dialogs);
    f.area->addSource(int(SourceKind::VideoFile));
    // The chooser must be opened exactly once, also when the chosen file is then refused.
    QCOMPARE(filters.size(), 1);
    QVERIFY2(filters.first().contains("*.mpg") && filters.first().contains("*.mts")
                 && filters.first().endsWith("All files (*)"),
             qPrintable(filters.first()));
    const QList<Source> layers = f.db.loadScenes().first().sources;
    QCOMPARE(layers.size(), taken ? 1 : 0);
    // Sound alone is readable but is no film, so "voice.snd" is turned down here although the same
    // content is accepted when dropped.
    if (!taken)
        QVERIFY2(f.calls.contains(QStringLiteral("%1 cannot be added: it holds no moving picture").arg(name)),
                 qPrintable(f.calls.join(" | ")));
}

void TestContentArea::widgetPageOverTheScene()
{
    Fixture f;
    f.selected = -1;
    f.area->addWidgetToScene(QStringLiteral("Chat column"),
                             QStringLiteral("http://127.0.0.1:8792/widgets/comments.html"));
    // With no scene in Preview the key says why nothing was added.
    QCOMPARE(f.calls, QStringList({"Chat column was not added: there is no scene in Preview."}));
    QVERIFY(f.db.loadScenes().first().sources.isEmpty());
    // Empties the log so that the next comparison sees only the second attempt, made with a scene
    // selected.
    f.calls.clear();
    f.selected = 0;
    f.area->addWidgetToScene(QStringLiteral("Chat column"),
                             QStringLiteral("http://127.0.0.1:8792/widgets/comments.html"));
    // Unlike the presets, a widget page refreshes no panels and shows no sources page; it confirms
    // with a status text naming the scene.
    QCOMPARE(f.calls, QStringList({"reload", "Chat column added to the scene Desk."}));
    const QList<Source> layers = f.db.loadScenes().first().sources;
    QCOMPARE(layers.size(), 1);
    const Source &page = layers.first();
    QCOMPARE(page.kind, int(SourceKind::WebPage));
    QCOMPARE(page.name, QStringLiteral("Chat column"));
    QCOMPARE(page.path, QStringLiteral("http://127.0.0.1:8792/widgets/comments.html"));
    // The layer's text field carries this word for a widget page.
    QCOMPARE(page.text, QStringLiteral("transparent"));
    QCOMPARE(page.rect, QRectF(0, 0, 1, 1));
    QVERIFY(page.visible);
    QCOMPARE(page.color, QColor(Qt::white));
    QCOMPARE(page.fontPct, 8.0);
}

void TestContentArea::presetIntoTheSelectedScene_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("path");
    QTest::newRow("donation goal") << "donationgoal" << int(SourceKind::Donations) << "Donation goal"
                                   << "goal";
    // The layer takes the listed input's label as its name and its id as its path.
    QTest::newRow("capture card") << "sdi" << int(SourceKind::Camera) << "DeckLink Mini"
                                  << "dl1";
    QTest::newRow("mixer input as scene microphone") << "scenemic" << int(SourceKind::SceneMicrophone) << "Guest mic"
                                                     << "in2";
}

void TestContentArea::presetIntoTheSelectedScene()
{
    QFETCH(QString, word);
    Fixture f;
    f.area->addSourcePreset(word);
    // The order matters: the scenes are read again before the panels are refreshed, and the
    // sources page is shown last.
    QCOMPARE(f.calls, QStringList({"reload", "panels", "page 0"}));
    const QList<Source> layers = f.db.loadScenes().first().sources;
    QCOMPARE(layers.size(), 1);
    QTEST(layers.first().kind, "kind");
    QTEST(layers.first().name, "name");
    QTEST(layers.first().path, "path");
}

void TestContentArea::sourcesWindowKeysAdd_data()
{
    // An empty preset means that the row goes by its kind, through the window's other signal.
    QTest::addColumn<QString>("preset");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("page");
    QTest::newRow("a preset entry") << "donationgoal" << int(SourceKind::Donations) << "page 0";
    QTest::newRow("a camera key") << "" << int(SourceKind::Camera) << "page 0";
    // A video is followed by page 5, where the camera and the preset lead to page 0.
    QTest::newRow("a video key") << "" << int(SourceKind::VideoFile) << "page 5";
}

void TestContentArea::sourcesWindowKeysAdd()
{
    QFETCH(QString, preset);
    QFETCH(int, kind);
    QFETCH(QString, page);
    Fixture f;
    ContentArea::ContentDialogs dialogs;
    // The test makes no file at this path, and the layer is still expected.
    dialogs.openFile = [](const QString &, const QString &) { return QStringLiteral("/media/clip.mp4"); };
    // setContentDialogs() was already called by the fixture; the list answer is given again here
    // so that this new set has it too.
    dialogs.item = lastItem;
    f.area->setContentDialogs(dialogs);
    SourcesWindow sources;
    f.area->wireSourcesWindow(&sources);
    // The window is never shown: emitting its signals stands for pressing its keys, and the layer
    // is looked up straight afterwards without waiting.
    if (preset.isEmpty())
        emit sources.addRequested(kind);
    else
        emit sources.addPresetRequested(preset);
    QCOMPARE(f.calls, QStringList({"reload", "panels", page}));
    const QList<Source> layers = f.db.loadScenes().first().sources;
    QCOMPARE(layers.size(), 1);
    QCOMPARE(layers.first().kind, kind);
}

void TestContentArea::newSourceTakesItsKindsName_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("name");
    QTest::newRow("test pattern") << int(SourceKind::TestPattern) << "New source";
    QTest::newRow("colour") << int(SourceKind::SolidColor) << "New source";
    QTest::newRow("text") << int(SourceKind::Text) << "New source";
    // The clock and the IP camera are the rows with a name of their own; the other three kinds
    // share the general one.
    QTest::newRow("clock") << int(SourceKind::Clock) << "Clock";
    QTest::newRow("IP camera") << int(SourceKind::Network) << "IP camera";
}

// A source just added is a "New source" until the user names it, unless its
// kind has a name of its own.
void TestContentArea::newSourceTakesItsKindsName()
{
    QFETCH(int, kind);
    QFETCH(QString, name);
    Fixture f;
    SourcesWindow sources;
    f.area->wireSourcesWindow(&sources);
    // No file chooser is set in this fixture, so the kinds in the table have to be ones that can
    // be added without a file.
    emit sources.addRequested(kind);
    const QList<Source> layers = f.db.loadScenes().first().sources;
    QCOMPARE(layers.size(), 1);
    QCOMPARE(layers.first().name, name);
}

QTEST_MAIN(TestContentArea)
#include "tst_contentarea.moc"
