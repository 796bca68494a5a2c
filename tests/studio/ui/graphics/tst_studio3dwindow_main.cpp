// The main window's services behind the 3D studio window, on a real database.
#include "common/logevent.h"
#include "studio/app/database.h"
#include "studio/engine/colorkey.h"
#include "studio/graphics/studio3d/modelcache.h"
#include "studio/graphics/studio3d/setup.h"
#include "studio/ui/graphics/studio3darea.h"
#include "studio/ui/graphics/studio3dwindow.h"
#include "studio/ui/shell/mainwindow.h"
#include "tests/studio/graphics/studio3d/gltffixture.h"
#include "tests/support/studiolayers.h"
#include "tests/support/tempdatadir.h"

#include <QListWidget>
#include <QMutex>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <memory>

namespace {

// Checks on a temporary database how the main window's studio services build, tie, find and
// picture 3D studio scenes. Most tests write scenes straight into the database, build a MainWindow
// on it, put one scene in Preview, call a service and then read the scenes, settings or log lines
// back. The row order set up here matters, because index 0 of a scene is its lowest layer, where
// the services put the studio. The window must be built after the rows it should show and
// destroyed before the database it points to.
Source layer(SourceKind kind, const QString &name, QRectF rect = QRectF(0, 0, 1, 1), const QString &text = QString())
{
    Source s;
    s.kind = int(kind);
    s.name = name;
    // The name doubles as the path, so a camera called "cam-a" also reads device "cam-a". Studio
    // layers that need a real model get their path overwritten by the test.
    s.path = name;
    s.rect = rect;
    s.text = text;
    return s;
}

// Flattens a scene to one string such as "21:3D studio:on 4:cam-a:off", so a single compare checks
// order, kind, name and visibility. Path and text are not in it, so tests that care about those
// check them separately.
QString names(const Scene &scene)
{
    QStringList out;
    for (const Source &s : scene.sources)
        out.append(QStringLiteral("%1:%2:%3").arg(s.kind).arg(s.name).arg(s.visible ? "on" : "off"));
    return out.join(QLatin1Char(' '));
}

// Keeps the log lines of the "studio3d" area while it lives. Entries of other areas are dropped,
// so a test can compare the whole list.
class LogLines : public LogSink
{
public:
    LogLines()
    {
        installLogSink(this);
        lines.clear(); // entries logged while no sink was installed are handed over at once
    }
    // Uninstalls itself before the mutex and the list are destroyed, so no later entry reaches a
    // dead sink.
    ~LogLines() override { installLogSink(nullptr); }
    void addEvent(const QDateTime &, LogLevel, const QString &area, const QString &text) override
    {
        QMutexLocker lock(&mutex);
        if (area == QLatin1String("studio3d"))
            lines.append(text);
    }
    QMutex mutex;
    QStringList lines;
};

// The ":/" prefix makes this a Qt resource built into the program, so it needs no file in the
// temporary folder.
const QString kNews = QStringLiteral(":/studios/JORV News Studio.glb");

// Members are destroyed in reverse order, so the database goes before the folder its file lies in.
// Tests declare this before the MainWindow for the same reason: the window holds a pointer to db.
struct Studio
{
    testsupport::TempDataDir dir;
    Database db;
    QString glb;
    Studio()
    {
        QVERIFY(db.open(dir.path(), nullptr));
        glb = dir.filePath(QStringLiteral("Talk.glb"));
        QFile file(glb);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The file is flushed and closed when it leaves scope at the end of the constructor, so
        // the model is complete on disk before a test uses it.
        file.write(GltfFixture::cube().glb());
    }
    // Puts a scene in Preview by its database id, since selectRow wants a row number. An unknown
    // id leaves the selection as it was.
    void select(MainWindow &w, qint64 id)
    {
        for (int i = 0; i < w.sceneState()->scenes().size(); ++i)
            if (w.sceneState()->scenes()[i].id == id)
                w.sceneState()->selectRow(i);
    }
};

} // namespace

// Each test builds its own Studio and window, so no scene, setting or id carries over from one to
// the next.
class TestStudio3DWindowMain : public QObject
{
    Q_OBJECT
private slots:
    void putIntoPreviewHidesCoveringPictures();
    void whatCoversTheStudio_data();
    void whatCoversTheStudio();
    void viewScenesAreNumbered();
    void tiedSceneGetsItsStudio();
    void studioSceneIsMadeAndFound();
    void pendingEditSurvivesQuit();
    void keyOpensTheWindow();
    void firstSceneOfAModelIsTheParent();
    void sceneIsRecognisedByItsCamera();
    void findPrefersTheTopScene();
    void sceneFromAFile();
    void previewPictureOfASceneWithoutStudio();
    void tyingTwiceChangesNothing();
};

// The returned number counts the layers hidden. Only the wide unkeyed camera goes: the second
// camera carries an enabled key, the logo is a picture and the film covers just half the width.
void TestStudio3DWindowMain::putIntoPreviewHidesCoveringPictures()
{
    Studio st;
    const qint64 id = st.db.addScene(QStringLiteral("News"));
    ColorKey key;
    key.enabled = true;
    st.db.addSource(id, layer(SourceKind::Camera, "wide camera"));
    // A camera's colour key travels in the layer's text, which is what exempts this one from being
    // hidden.
    st.db.addSource(id, layer(SourceKind::Camera, "keyed camera", QRectF(0, 0, 1, 1), ColorKey::toString(key)));
    st.db.addSource(id, layer(SourceKind::Image, "logo"));
    st.db.addSource(id, layer(SourceKind::VideoFile, "small film", QRectF(0, 0, 0.5, 1)));
    MainWindow w(&st.db);
    st.select(w, id);
    QCOMPARE(w.studio3D()->putStudioInScene(st.glb), 1);
    // The reference below points into this local list, so it does not depend on what the window
    // does with its own scenes.
    const QList<Scene> scenes = w.sceneState()->scenes();
    const Scene &scene = scenes[0];
    QCOMPARE(names(scene),
             QStringLiteral("21:3D studio:on 4:wide camera:off 4:keyed camera:on 3:logo:on "
                            "6:small film:on"));
    QCOMPARE(scene.sources[0].path, st.glb);
    // Already there: nothing more is hidden, the path follows.
    QCOMPARE(w.studio3D()->putStudioInScene(st.dir.filePath("Other.glb")), 0);
    QCOMPARE(w.sceneState()->scenes()[0].sources[0].path, st.dir.filePath("Other.glb"));
}

// Each row is one layer over the studio with the answer to whether it must be hidden. Kind, width
// and key decide together.
void TestStudio3DWindowMain::whatCoversTheStudio_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<double>("width");
    QTest::addColumn<bool>("keyed");
    QTest::addColumn<bool>("hidden");
    QTest::newRow("unkeyed camera") << int(SourceKind::Camera) << 1.0 << false << true;
    QTest::newRow("keyed camera") << int(SourceKind::Camera) << 1.0 << true << false;
    // This row and the next pin the limit: at 0.89 of the width a camera stays, at exactly 0.9 it
    // already counts as covering.
    QTest::newRow("camera 0.89 wide") << int(SourceKind::Camera) << 0.89 << false << false;
    QTest::newRow("camera 0.9 wide") << int(SourceKind::Camera) << 0.9 << false << true;
    QTest::newRow("slideshow") << int(SourceKind::Slideshow) << 1.0 << false << true;
    // The layer's text holds a valid key here too, but for a slideshow it does not count, so the
    // layer is hidden like an unkeyed one.
    QTest::newRow("keyed slideshow is never keyed") << int(SourceKind::Slideshow) << 1.0 << true << true;
    QTest::newRow("keyed video") << int(SourceKind::VideoFile) << 1.0 << true << false;
    QTest::newRow("solid colour") << int(SourceKind::SolidColor) << 1.0 << false << true;
    // Full width and unkeyed, yet this row and the next stay visible: their kind alone exempts
    // them.
    QTest::newRow("text") << int(SourceKind::Text) << 1.0 << false << false;
    QTest::newRow("picture") << int(SourceKind::Image) << 1.0 << false << false;
}

void TestStudio3DWindowMain::whatCoversTheStudio()
{
    QFETCH(int, kind);
    QFETCH(double, width);
    QFETCH(bool, keyed);
    QFETCH(bool, hidden);
    Studio st;
    const qint64 id = st.db.addScene(QStringLiteral("News"));
    ColorKey key;
    key.enabled = keyed;
    // Only the width varies, the height is full in every row. An unkeyed layer gets an empty text.
    st.db.addSource(id, layer(SourceKind(kind), "layer", QRectF(0, 0, width, 1), keyed ? ColorKey::toString(key) : ""));
    MainWindow w(&st.db);
    st.select(w, id);
    // Installed after the setup, so the list holds only what the call below logs.
    LogLines log;
    QCOMPARE(w.studio3D()->putStudioInScene(st.glb), hidden ? 1 : 0);
    const Scene scene = w.sceneState()->scenes()[0];
    QCOMPARE(scene.sources.size(), 2);
    QCOMPARE(scene.sources[0].kind, int(SourceKind::Studio3D));
    QCOMPARE(scene.sources[1].visible, !hidden);
    // When nothing was hidden no line may be logged at all, not even one with a count of 0.
    QCOMPARE(log.lines,
             hidden ? QStringList{QStringLiteral("1 sources covering the 3D studio were hidden")} : QStringList());
}

// A view scene is a copy of the Preview scene with all its layers, the given setup written into
// the studio layer's text and the new scene put in Preview.
void TestStudio3DWindowMain::viewScenesAreNumbered()
{
    Studio st;
    const qint64 id = st.db.addScene(QStringLiteral("News"));
    st.db.addSource(id, layer(SourceKind::Studio3D, "3D studio"));
    st.db.addSource(id, layer(SourceKind::Text, "title"));
    MainWindow w(&st.db);
    st.select(w, id);
    const qint64 first = w.studio3D()->addStudio3DViewScene(QStringLiteral("{\"camera\":\"A\"}"));
    QVERIFY(first > 0);
    QCOMPARE(w.sceneState()->selectedScene()->name, QStringLiteral("News - view 1"));
    QCOMPARE(w.sceneState()->selectedScene()->sources[0].text, QStringLiteral("{\"camera\":\"A\"}"));
    QCOMPARE(w.sceneState()->selectedScene()->sources.size(), 2);
    QVERIFY(w.studio3D()->isStudio3DScene(first));
    // By now "News - view 1" is in Preview, yet the next name counts on from "News" and does not
    // become "News - view 1 - view 1".
    QVERIFY(w.studio3D()->addStudio3DViewScene(QStringLiteral("{}")) > 0);
    QCOMPARE(w.sceneState()->selectedScene()->name, QStringLiteral("News - view 2"));
    // A made scene joins the family of the scene it came from.
    QCOMPARE(st.db.setting(QStringLiteral("studio3d/children/%1").arg(id)).toString(),
             QStringLiteral("%1,%2").arg(first).arg(first + 1));
}

// The tied scene starts empty and is not the one in Preview, so its layers can only come from
// tieScene. In the people list the empty first entry takes over Preview's camera, while "cam-b" in
// second place becomes "Person 2".
void TestStudio3DWindowMain::tiedSceneGetsItsStudio()
{
    Studio st;
    const qint64 preview = st.db.addScene(QStringLiteral("Talk"));
    st.db.addSource(preview, layer(SourceKind::Camera, "cam-a"));
    const qint64 tied = st.db.addScene(QStringLiteral("Talk - Camera 2"));
    MainWindow w(&st.db);
    st.select(w, preview);
    w.studio3D()->tieScene(tied, st.glb, QStringLiteral("{\"lens\":50}"), {QString(), QStringLiteral("cam-b")});
    const QList<Scene> scenes = w.sceneState()->scenes();
    // Searched by id, because the tied scene's row is not the selected one. The pointer stays null
    // if the scene is missing, which the QVERIFY after the loop catches before it is used.
    const Scene *scene = nullptr;
    for (const Scene &s : scenes)
        if (s.id == tied)
            scene = &s;
    QVERIFY(scene);
    // The studio first, the Preview row's camera copied, the second device added keyed.
    QCOMPARE(names(*scene), QStringLiteral("21:3D studio:on 4:cam-a:on 4:Person 2:on"));
    QCOMPARE(scene->sources[0].text, QStringLiteral("{\"lens\":50}"));
    QCOMPARE(scene->sources[2].path, QStringLiteral("cam-b"));
    QVERIFY(ColorKey::fromString(scene->sources[2].text).enabled);
}

void TestStudio3DWindowMain::studioSceneIsMadeAndFound()
{
    Studio st;
    const qint64 other = st.db.addScene(QStringLiteral("Weather"));
    MainWindow w(&st.db);
    const QString news = QStringLiteral(":/studios/JORV News Studio.glb");
    // With no studio scene in the database the search answers 0, which is never a scene id here.
    QCOMPARE(w.studio3D()->findStudio3DScene(news), qint64(0));
    // Of the three people only the device "cam-1" becomes a layer: "none" and "scene:4" add none.
    // The layer is still "Person 2", since the number is the place in this list and not the count
    // of layers.
    const qint64 id =
        w.studio3D()->addStudio3DScene(news, QStringLiteral("Wide"),
                                       {QStringLiteral("none"), QStringLiteral("cam-1"), QStringLiteral("scene:4")});
    QVERIFY(id > 0);
    QCOMPARE(w.sceneState()->selectedScene()->id, id);
    // Named by the studio's display name, as the library shows it.
    QCOMPARE(w.sceneState()->selectedScene()->name, QStringLiteral("JORV News studio (ready-made) - Wide"));
    QCOMPARE(names(*w.sceneState()->selectedScene()), QStringLiteral("21:3D studio:on 4:Person 2:on"));
    QCOMPARE(Studio3D::readSetup(w.sceneState()->selectedScene()->sources[0].text).camera, QStringLiteral("Wide"));
    QVERIFY(w.studio3D()->isStudio3DScene(id));

    // Moves Preview away first, so the check after the search proves that finding a scene also
    // selects it.
    st.select(w, other);
    QCOMPARE(w.studio3D()->findStudio3DScene(news), id);
    QCOMPARE(w.sceneState()->selectedScene()->id, id); // found and put in Preview
    // A scene with another model does not match, so the answer is 0 although a studio scene
    // exists.
    QCOMPARE(w.studio3D()->findStudio3DScene(QStringLiteral(":/studios/JORV Tech Room.glb")), qint64(0));
}

// An edit in the studio window has to reach the database. The inner block destroys the main window
// before the row is read, so the value cannot come from its memory.
void TestStudio3DWindowMain::pendingEditSurvivesQuit()
{
    Studio st;
    const qint64 id = st.db.addScene(QStringLiteral("Studio"));
    Source studio = layer(SourceKind::Studio3D, "3D studio");
    studio.path = st.glb;
    st.db.addSource(id, studio);
    {
        MainWindow w(&st.db);
        st.select(w, id);
        Studio3DWindow *window = w.studio3D()->studio3DWindow();
        // Asking twice gives the same window, so an edit waiting in it is not lost to a new one.
        QCOMPARE(w.studio3D()->studio3DWindow(), window);
        window->refresh();
        // Flushed before the slider moves, so the blur set next is the change that applyPending
        // finds waiting.
        window->flushPendingEdits();
        window->findChild<QSlider *>(QStringLiteral("studio3DBlur"))->setValue(80);
        QVERIFY(window->applyPending());
    }
    const Studio3D::Setup stored = Studio3D::readSetup(st.db.loadScenes()[0].sources[0].text);
    // The slider's 80 is stored as 0.8. QCOMPARE compares doubles with a tolerance, so rounding in
    // the stored text does no harm.
    QCOMPARE(stored.blur, 0.8);
}

// The database holds no scene at all, so the window has to fall back on a ready-made studio of its
// own choice.
void TestStudio3DWindowMain::keyOpensTheWindow()
{
    Studio st;
    MainWindow w(&st.db);
    auto *key = w.findChild<QPushButton *>(QStringLiteral("studio3DKey"));
    QVERIFY(key);
    QCOMPARE(key->text(), QStringLiteral("3D studio"));
    key->click();
    Studio3DWindow *window = w.studio3D()->studio3DWindow();
    QVERIFY(window->isVisible());
    // The ready-made studio is read, and the library lists every built-in one.
    QCOMPARE(window->studioPath(), QStringLiteral(":/studios/JORV News Studio.glb"));
    // A lower limit, not an exact count, so adding a built-in studio does not break the test.
    QVERIFY(window->findChild<QListWidget *>(QStringLiteral("studio3DLibrary"))->count() >= 15);
    window->hide();
}

// A family follows the model and not the scene in Preview: "Weather" is selected when the first
// scene is made, but gets no children.
void TestStudio3DWindowMain::firstSceneOfAModelIsTheParent()
{
    Studio st;
    const qint64 weather = st.db.addScene(QStringLiteral("Weather"));
    MainWindow w(&st.db);
    // A fixed list replaces the machine's own cameras. The last field marks the default, so an
    // empty choice must give /dev/video2 although /dev/video4 comes first.
    w.content()->setVideoInputLister([] {
        return QList<ContentArea::VideoInputEntry>{{QStringLiteral("/dev/video4"), QStringLiteral("USB"), false},
                                                  {QStringLiteral("/dev/video2"), QStringLiteral("Desk"), true}};
    });
    st.select(w, weather);
    LogLines log;
    const qint64 first =
        w.studio3D()->addStudio3DScene(kNews, QStringLiteral("Wide"), {QString(), QStringLiteral("none")});
    QVERIFY(first > 0);
    // An empty choice stands on the system's default camera.
    QCOMPARE(names(*w.sceneState()->selectedScene()), QStringLiteral("21:3D studio:on 4:Person 1:on"));
    QCOMPARE(w.sceneState()->selectedScene()->sources[1].path, QStringLiteral("/dev/video2"));
    // A person given as "scene:" and an id is kept in the setup's peopleScenes, as checked below.
    const qint64 second = w.studio3D()->addStudio3DScene(kNews, QStringLiteral("Close"), {QStringLiteral("scene:%1").arg(weather)});
    QVERIFY(second > 0);
    // The first scene of a model is its own parent, the next one of the same model becomes its
    // child.
    QCOMPARE(w.studio3D()->studio3DParent(first), first);
    QCOMPARE(w.studio3D()->studio3DChildren(first), QList<qint64>{second});
    QVERIFY(w.studio3D()->studio3DChildren(weather).isEmpty());
    QCOMPARE(Studio3D::readSetup(w.sceneState()->selectedScene()->sources[0].text).peopleScenes,
             QList<qint64>{weather});
    // A later model of its own starts a family of its own.
    const qint64 other = w.studio3D()->addStudio3DScene(st.glb, QStringLiteral("Top"), {});
    QCOMPARE(w.studio3D()->studio3DParent(other), other);
    QCOMPARE(w.studio3D()->studio3DChildren(first), QList<qint64>{second});
    // A resource model is logged by its display name, a file by its base name: Talk.glb gives
    // "Talk".
    QCOMPARE(log.lines,
             (QStringList{QStringLiteral("A scene of the 3D studio JORV News studio (ready-made) from Wide"),
                          QStringLiteral("A scene of the 3D studio JORV News studio (ready-made) from Close"),
                          QStringLiteral("A scene of the 3D studio Talk from Top")}));
}

// A scene counts as a studio scene when it has a studio layer and its name ends in one of the
// model's cameras. The three scenes have both, only the layer, and only the name.
void TestStudio3DWindowMain::sceneIsRecognisedByItsCamera()
{
    // The camera name is read from the model itself, so the test still holds if the model's
    // cameras are renamed.
    const std::shared_ptr<const Studio3D::Model> model = Studio3D::loadModel(kNews, nullptr);
    QVERIFY(model && !model->cameras.isEmpty());
    Studio st;
    Source studio = layer(SourceKind::Studio3D, "3D studio");
    studio.path = kNews;
    const qint64 named = st.db.addScene(QStringLiteral("Morning - ") + model->cameras.last().name);
    st.db.addSource(named, studio);
    const qint64 plain = st.db.addScene(QStringLiteral("Morning"));
    st.db.addSource(plain, studio);
    const qint64 flat = st.db.addScene(QStringLiteral("Evening - ") + model->cameras.last().name);
    st.db.addSource(flat, layer(SourceKind::Image, "picture"));
    MainWindow w(&st.db);
    QVERIFY(w.studio3D()->isStudio3DScene(w.sceneState()->scenes()[0]));
    // The recognition is also stored under the scene's id, and the picture-only scene must not get
    // such a mark.
    QVERIFY(st.db.setting(QStringLiteral("studio3d/made/%1").arg(named)).toBool());
    QVERIFY(!w.studio3D()->isStudio3DScene(w.sceneState()->scenes()[1]));
    QVERIFY(!w.studio3D()->isStudio3DScene(w.sceneState()->scenes()[2]));
    QVERIFY(!st.db.setting(QStringLiteral("studio3d/made/%1").arg(flat), false).toBool());
}

// The view is added before its parent, so a search that took the first match would return the
// wrong scene.
void TestStudio3DWindowMain::findPrefersTheTopScene()
{
    Studio st;
    Source studio = layer(SourceKind::Studio3D, "3D studio");
    studio.path = st.glb;
    const qint64 view = st.db.addScene(QStringLiteral("Talk - view 1"));
    st.db.addSource(view, studio);
    const qint64 top = st.db.addScene(QStringLiteral("Talk - Wide"));
    st.db.addSource(top, studio);
    st.db.setSetting(QStringLiteral("studio3d/children/%1").arg(top), QString::number(view));
    const qint64 plain = st.db.addScene(QStringLiteral("Plain"));
    MainWindow w(&st.db);
    st.select(w, plain);
    // The path reduces to the Talk.glb of the studio layers. No folder "sub" is made here, so the
    // paths must be compared as cleaned text and not by following them on disk.
    const QString dotted = st.dir.path() + QStringLiteral("/./sub/../Talk.glb");
    QCOMPARE(w.studio3D()->findStudio3DScene(dotted), top);
    QCOMPARE(w.sceneState()->selectedScene()->id, top);
    // Without a top scene the child is found.
    st.db.setSetting(QStringLiteral("studio3d/children/%1").arg(top), QString());
    st.db.setSetting(QStringLiteral("studio3d/children/%1").arg(view), QString::number(top));
    st.select(w, plain);
    QCOMPARE(w.studio3D()->findStudio3DScene(st.glb), view);
}

// Covers a failed load and then a good one. The missing file must give 0 and leave no scene
// behind.
void TestStudio3DWindowMain::sceneFromAFile()
{
    const std::shared_ptr<const Studio3D::Model> model = Studio3D::loadModel(kNews, nullptr);
    QVERIFY(model && !model->cameras.isEmpty());
    Studio st;
    MainWindow w(&st.db);
    w.content()->setVideoInputLister([] {
        return QList<ContentArea::VideoInputEntry>{{QStringLiteral("/dev/video0"), QStringLiteral("Cam"), true}};
    });
    QCOMPARE(w.studio3D()->addStudio3DSceneFromFile(st.dir.filePath(QStringLiteral("Missing.glb"))), qint64(0));
    QVERIFY(w.sceneState()->scenes().isEmpty());
    const qint64 id = w.studio3D()->addStudio3DSceneFromFile(kNews);
    QVERIFY(id > 0);
    QCOMPARE(w.sceneState()->selectedScene()->name, QStringLiteral("JORV News studio (ready-made) - ") + model->cameras.first().name);
    // One studio layer plus one layer for each of the model's talents, all on the default camera
    // from the lister above. A model with two talents would give three layers.
    QCOMPARE(w.sceneState()->selectedScene()->sources.size(), 1 + int(model->talents.size()));
    for (int i = 1; i < w.sceneState()->selectedScene()->sources.size(); ++i)
        QCOMPARE(w.sceneState()->selectedScene()->sources[i].path, QStringLiteral("/dev/video0"));
    QVERIFY(w.studio3D()->studio3DWindow()->isVisible());
    QCOMPARE(w.studio3D()->studio3DWindow()->studioPath(), kNews);
    w.studio3D()->studio3DWindow()->hide();
}

// scenePicture returns a function that draws later, or an empty one when no scene is selected. The
// second pair of brackets in the calls below runs it.
void TestStudio3DWindowMain::previewPictureOfASceneWithoutStudio()
{
    Studio st;
    const qint64 red = st.db.addScene(QStringLiteral("Red"));
    st.db.addSource(red, testsupport::solidLayer(Qt::red));
    const qint64 covered = st.db.addScene(QStringLiteral("Covered studio"));
    Source studio = layer(SourceKind::Studio3D, "3D studio");
    studio.path = kNews;
    st.db.addSource(covered, studio);
    st.db.addSource(covered, testsupport::solidLayer(Qt::red));
    MainWindow w(&st.db);
    // Row -1 clears the selection, which stands for an empty Preview.
    w.sceneState()->selectRow(-1);
    QVERIFY(!w.sceneState()->selectedScene());
    QVERIFY(!w.studio3D()->scenePicture(QSize(64, 36), QString(), 0));
    st.select(w, red);
    // The studio alone: the scene's full red picture does not cover it.
    const QImage alone = w.studio3D()->scenePicture(QSize(64, 36), QStringLiteral("{}"), 0)();
    QCOMPARE(alone.size(), QSize(64, 36));
    // Only the absence of red is checked, at the middle of the 64 x 36 picture, so the look of the
    // studio itself may change.
    QVERIFY(alone.pixelColor(32, 18) != QColor(Qt::red));
    // With a studio in the scene, the scene is drawn as it is, red over the studio.
    st.select(w, covered);
    QCOMPARE(w.studio3D()->scenePicture(QSize(64, 36), QStringLiteral("{}"), 0)().pixelColor(32, 18), QColor(Qt::red));
}

// Tying the same scene again with the same arguments must add no layer and log nothing.
void TestStudio3DWindowMain::tyingTwiceChangesNothing()
{
    Studio st;
    const qint64 talk = st.db.addScene(QStringLiteral("Talk"));
    st.db.addSource(talk, layer(SourceKind::Camera, "cam-old"));
    MainWindow w(&st.db);
    st.select(w, talk);
    LogLines log;
    // The first device takes over the existing camera layer, which keeps its name "cam-old" and
    // gets the path "cam-a". The "none" is skipped but still counts, so "cam-b" is called "Person
    // 3".
    const QStringList people{QStringLiteral("cam-a"), QStringLiteral("none"), QStringLiteral("cam-b")};
    w.studio3D()->tieScene(talk, st.glb, QStringLiteral("{\"lens\":50}"), people);
    QCOMPARE(names(w.sceneState()->scenes()[0]), QStringLiteral("21:3D studio:on 4:cam-old:on 4:Person 3:on"));
    QCOMPARE(w.sceneState()->scenes()[0].sources[1].path, QStringLiteral("cam-a"));
    QCOMPARE(w.sceneState()->scenes()[0].sources[2].path, QStringLiteral("cam-b"));
    QCOMPARE(log.lines, QStringList{QStringLiteral("A virtual camera of the 3D studio tied to a scene")});
    const QString before = names(w.sceneState()->scenes()[0]);
    w.studio3D()->tieScene(talk, st.glb, QStringLiteral("{\"lens\":50}"), people);
    QCOMPARE(names(w.sceneState()->scenes()[0]), before);
    // Still the one line of the first call, so an unchanged tie is not reported again.
    QCOMPARE(log.lines.size(), 1);
}

// Supplies main() with a QApplication. The moc file is included after it because the Q_OBJECT
// class is defined in this source file.
QTEST_MAIN(TestStudio3DWindowMain)
#include "tst_studio3dwindow_main.moc"
