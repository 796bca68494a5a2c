// The editor link on its own: a database and the scene list kept by the test
// in place of the window, and the montage recording noted by the stubs.
#include "studio/ui/links/editorlinkarea.h"

#include "studio/app/database.h"
#include "studio/app/editorlink.h"
#include "tests/support/menuentries.h"
#include "tests/support/tempdatadir.h"

#include <QAction>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QMenu>
#include <QTest>
#include <QUrl>

#include <memory>

namespace {

// Wires a real EditorLinkArea to a real database in a temporary folder. Each host callback writes
// what it was asked into one of the lists or counters, and the tests compare those afterwards. The
// callbacks capture this, so the object has to stay where it was built.
struct Stub
{
    testsupport::TempDataDir dir;
    Database db;
    QWidget window;
    QList<Scene> scenes;
    QList<qint64> reloaded;
    QList<qint64> started;
    QStringList told;
    QStringList status;
    bool montage = false;
    int stops = 0;
    int panelRefreshes = 0;
    // Declared last so that it is destroyed first, while the database, the window and the lists
    // its callbacks write to still exist.
    std::unique_ptr<EditorLinkArea> area;

    Stub()
    {
        QVERIFY(db.open(dir.path(), nullptr));
        db.addScene(QStringLiteral("Studio"));
        scenes = db.loadScenes();
        EditorLinkArea::Host host;
        host.scenes = [this]() -> const QList<Scene> & { return scenes; };
        // Reads the list again before noting the id. A scene the area adds gets into this list
        // only here, so it must already be in the database when this is called.
        host.receiveScene = [this](qint64 keepId) {
            scenes = db.loadScenes();
            reloaded << keepId;
        };
        host.refreshScenePanels = [this] { ++panelRefreshes; };
        host.montageRecording = [this] { return montage; };
        host.startMontageRecording = [this](qint64 sceneId) { started << sceneId; };
        host.stopMontageAndEdit = [this] { ++stops; };
        host.showStatus = [this](const QString &text, int) { status << text; };
        // Title and text are joined by a bar, so one string comparison covers both.
        host.inform = [this](const QString &title, const QString &text) { told << title + '|' + text; };
        area = std::make_unique<EditorLinkArea>(EditorLinkArea::Services{&db, &window}, std::move(host));
    }
    const Scene *editorScene() const
    {
        // The area's scene is found by the id stored in the settings, not by its name. The pointer
        // returned points into scenes and is stale once that list is loaded again.
        const qint64 id = db.setting(QStringLiteral("editor/scene")).toLongLong();
        for (const Scene &scene : scenes)
            if (scene.id == id)
                return &scene;
        return nullptr;
    }
};

} // namespace

class TestEditorLinkArea : public QObject
{
    Q_OBJECT
private slots:
    void menuChoicesReachTheRecording_data();
    void menuChoicesReachTheRecording();
    void keyStopsARunningMontage();
    void filmReplacesTheOneInItsScene();
    void missingEditorIsNamed();
    void montageFolderIsTheLinksInbox();
};

// Stands in for the file browser: notes the addresses it is asked to open.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    // Has to be a slot: setUrlHandler is given the method's name as text and calls it through the
    // meta-object.
    void open(const QUrl &url) { opened << url; }
};

void TestEditorLinkArea::menuChoicesReachTheRecording_data()
{
    QTest::addColumn<QString>("choice");
    QTest::addColumn<bool>("scene");
    QTest::newRow("the air") << "The air (Program)" << false;
    QTest::newRow("a scene") << "Scene: Studio" << true;
}

void TestEditorLinkArea::menuChoicesReachTheRecording()
{
    QFETCH(QString, choice);
    QFETCH(bool, scene);
    Stub s;
    // The menu also has the window as its parent. Deleting it here takes it out of the window's
    // children, so it is not deleted twice.
    std::unique_ptr<QMenu> menu(s.area->montageMenu());
    QCOMPARE(menu->objectName(), QStringLiteral("montageMenu"));
    QCOMPARE(menu->parent(), &s.window);
    QAction *a = testsupport::menuEntry(menu.get(), choice);
    QVERIFY(a);
    a->trigger();
    // The row for the air expects id 0, the scene's row the database id of Studio.
    QCOMPARE(s.started, QList<qint64>{scene ? s.scenes.first().id : 0});
    QVERIFY(s.told.isEmpty());
}

void TestEditorLinkArea::keyStopsARunningMontage()
{
    Stub s;
    s.montage = true;
    s.area->startEditorRecording();
    QCOMPARE(s.stops, 1);
    // While a montage is recorded the key only stops it. The menu is looked for by name under the
    // window, so a menu opened by mistake would be found here.
    QVERIFY(!s.window.findChild<QMenu *>(QStringLiteral("montageMenu")));
    s.montage = false;
    s.area->startEditorRecording();
    QCOMPARE(s.stops, 1);
    QMenu *menu = s.window.findChild<QMenu *>(QStringLiteral("montageMenu"));
    QVERIFY(menu);
    menu->close();
    delete menu;
}

void TestEditorLinkArea::filmReplacesTheOneInItsScene()
{
    Stub s;
    EditorLink link(&s.db);
    s.area->attachEditorLink(&link);
    // The area reacts within the emit, so the results can be read straight after it. The path is
    // only compared as text.
    emit link.montageArrived(QStringLiteral("First cut"), QStringLiteral("/inbox/first.mp4"),
                             QDateTime::currentDateTime());
    const Scene *editor = s.editorScene();
    QVERIFY(editor);
    QCOMPARE(editor->name, QStringLiteral("JORV Editor"));
    QCOMPARE(editor->sources.size(), 1);
    QCOMPARE(editor->sources[0].path, QStringLiteral("/inbox/first.mp4"));
    QCOMPARE(s.reloaded, QList<qint64>{editor->id}); // Preview goes to it
    QCOMPARE(s.panelRefreshes, 1);
    QCOMPARE(s.status,
             QStringList{QStringLiteral("Montage \"First cut\" arrived from JORV Editor: it is in the JORV "
                                        "Editor scene, in Preview.")});

    // A layer of the operator's own in the scene stays; the film's layer is replaced.
    s.db.addSource(editor->id, [] {
        Source own;
        own.kind = int(SourceKind::SolidColor);
        own.name = QStringLiteral("Frame");
        return own;
    }());
    // The layer above was written straight to the database, past the area, so the list is reloaded
    // by hand.
    s.scenes = s.db.loadScenes();
    s.area->acceptMontage(QStringLiteral("Second cut"), QStringLiteral("/inbox/second.mp4"));
    // Accepting the montage reloaded the list, so the old pointer may no longer be used.
    editor = s.editorScene();
    // Studio and the editor's scene: the second film made no third one.
    QCOMPARE(s.scenes.size(), 2);
    QCOMPARE(editor->sources.size(), 2);
    // The new film takes the old one's place at index 0. Removing it and appending the new one
    // would have put Frame first.
    QCOMPARE(editor->sources[0].name, QStringLiteral("Second cut"));
    QCOMPARE(editor->sources[0].path, QStringLiteral("/inbox/second.mp4"));
    QCOMPARE(editor->sources[1].name, QStringLiteral("Frame"));
}

void TestEditorLinkArea::missingEditorIsNamed()
{
    Stub s;
    // The message names the folder of the program, not the program: for nowhere/JorvEditor it ends
    // in nowhere.
    s.area->setEditorProgram(s.dir.filePath(QStringLiteral("nowhere/JorvEditor")));
    QVERIFY(!s.area->openEditorProgram(QStringLiteral("/rec/a.jorvedit")));
    QCOMPARE(s.told,
             QStringList{QStringLiteral("JORV Editor|JORV Editor was not found in %1. Reinstall JORV "
                                        "Tremola to add it.")
                             .arg(s.dir.filePath(QStringLiteral("nowhere")))});
}

void TestEditorLinkArea::montageFolderIsTheLinksInbox()
{
    Stub s;
    UrlCatcher browser;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &browser, "open");
    QVERIFY(s.area->montageFolder().isEmpty());
    QVERIFY(!s.area->openMontageFolder()); // no link: nothing to open
    QVERIFY(browser.opened.isEmpty());

    EditorLink link(&s.db);
    const QString inbox = QDir(s.dir.path()).filePath(QStringLiteral("inbox"));
    link.attach(inbox);
    s.area->attachEditorLink(&link);
    QCOMPARE(s.area->montageFolder(), link.inbox());
    QVERIFY(s.area->openMontageFolder());
    QCOMPARE(browser.opened, QList<QUrl>{QUrl::fromLocalFile(link.inbox())});
    // The handler is registered for the whole process and points at the local browser, so it is
    // taken back before browser goes out of scope.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

QTEST_MAIN(TestEditorLinkArea)
#include "tst_editorlinkarea.moc"
