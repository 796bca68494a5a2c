// The 3D studio area on its own: a database, the scene list kept by the test
// and the studio's state given by flags, in place of the window.
#include "studio/ui/graphics/studio3darea.h"

#include "studio/app/database.h"
#include "studio/model/studiocontext.h"
#include "studio/ui/graphics/studio3dwindow.h"
#include "tests/support/studiolayers.h"
#include "tests/support/tempdatadir.h"

#include <QPointer>
#include <QTest>

#include <memory>

namespace {

// Holds what the area would get from the main window. The tests change mayChange, idle and preview
// directly, and the callbacks read them at the moment of the call.
struct Stub
{
    testsupport::TempDataDir dir;
    Database db;
    QWidget window;
    QList<Scene> scenes;
    int preview = 0; // row
    bool mayChange = true;
    bool idle = true;
    QList<qint64> reloads;
    std::unique_ptr<Studio3DArea> area;

    Stub()
    {
        QVERIFY(db.open(dir.path(), nullptr));
        Studio3DArea::Host host;
        host.scenes = [this]() -> const QList<Scene> & { return scenes; };
        // Null when the row is past the end, as it is while scenes is still empty.
        host.selectedScene = [this]() -> const Scene * { return preview < scenes.size() ? &scenes[preview] : nullptr; };
        // Replaces the whole list, so a pointer or reference to a scene taken before a reload must
        // not be used after it.
        host.reloadScenes = [this](qint64 keepId) {
            reloads << keepId;
            scenes = db.loadScenes();
        };
        host.selectRow = [this](int row) { preview = row; };
        host.canChangeStudio = [this] { return mayChange; };
        host.studioIdle = [this] { return idle; };
        host.compositorTables = [] { return std::shared_ptr<CompositorTables>(); };
        host.defaultVideoInput = [] { return QStringLiteral("cam-default"); };
        host.openToolWindow = [](QWidget *window) { window->show(); };
        area = std::make_unique<Studio3DArea>(Studio3DArea::Services{std::make_shared<StudioContext>(), &db, nullptr,
                                                                     &window},
                                              std::move(host));
        // The starting state of the tests: one scene, "News", with a red layer that covers the
        // picture.
        db.addSource(db.addScene(QStringLiteral("News")), testsupport::solidLayer(Qt::red));
        scenes = db.loadScenes();
    }
};

} // namespace

class TestStudio3DArea : public QObject
{
    Q_OBJECT
private slots:
    void madeScenesJoinThePreviewFamily();
    void studioGoesIntoPreviewOverItsCover();
    void oneWindowDeletedAtClose();
};

void TestStudio3DArea::madeScenesJoinThePreviewFamily()
{
    Stub s;
    s.mayChange = false;
    // A refusal gives 0 and no reload: the list of reloads checked below has a single entry, from
    // the scene that was made.
    QCOMPARE(s.area->addEmptyScene(QStringLiteral("Refused")), qint64(0));
    s.mayChange = true;
    const qint64 news = s.scenes.first().id;
    const qint64 id = s.area->addEmptyScene(QStringLiteral("Made"));
    QVERIFY(id > 0);
    QVERIFY(s.area->isStudio3DScene(id));
    QVERIFY(!s.area->isStudio3DScene(news));
    // The new scene counts as a child of the scene in Preview, here "News".
    QCOMPARE(s.area->studio3DChildren(news), QList<qint64>{id});
    QCOMPARE(s.reloads, QList<qint64>{0});
    QCOMPARE(s.area->scenesProvider().last(), (QPair<qint64, QString>{id, QStringLiteral("Made")}));
    // Nothing is warmed while the studio is busy.
    s.idle = false;
    QCOMPARE(s.area->prepare3DStudios(), 0);
}

void TestStudio3DArea::studioGoesIntoPreviewOverItsCover()
{
    Stub s;
    // The result is the number of layers that were hidden to let the studio be seen.
    QCOMPARE(s.area->putStudioInScene(QStringLiteral("/studios/A.glb")), 1); // the red cover is hidden
    const Scene &news = s.scenes.first();
    QCOMPARE(s.reloads, QList<qint64>{news.id});
    QCOMPARE(news.sources.size(), 2);
    // The studio goes in first, below the red layer, which stays in the scene but hidden.
    QCOMPARE(news.sources.first().kind, int(SourceKind::Studio3D));
    QCOMPARE(news.sources.first().path, QStringLiteral("/studios/A.glb"));
    QVERIFY(!news.sources.last().visible);
}

void TestStudio3DArea::oneWindowDeletedAtClose()
{
    Stub s;
    // QPointer turns null when its object is deleted. No event loop runs between the close and the
    // check, so the window must be gone before closeStudio3DWindow() returns.
    QPointer<Studio3DWindow> window = s.area->studio3DWindow();
    QCOMPARE(s.area->studio3DWindow(), window.data());
    QCOMPARE(window->parentWidget(), &s.window);
    s.area->closeStudio3DWindow();
    QVERIFY(!window);
}

QTEST_MAIN(TestStudio3DArea)
#include "tst_studio3darea.moc"
