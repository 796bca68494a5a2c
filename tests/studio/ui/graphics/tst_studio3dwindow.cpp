/*
 * Drives the 3D studio window against a small studio file built in memory and a fake main window
 * that is little more than a list of scenes. Fixture writes the file, opens a database and hands
 * the window the fake's callbacks; inPreview() then gives it a scene to edit. An edit changes the
 * working set-up first and stays pending, and flushPendingEdits() writes it as text into the
 * scene, where the tests read it back with readSetup(). Tests that need other callbacks set them
 * before they load a studio, refresh or show the window.
 */
#include "studio/ui/graphics/studio3dwindow.h"

#include "studio/app/database.h"
#include "studio/graphics/studio3d/blenderimport.h"
#include "studio/graphics/studio3d/modelcache.h"
#include "studio/graphics/studio3d/studiolibrary.h"
#include "studio/graphics/studio3d/view.h"
#include "studio/model/studioclock.h"
#include "tests/studio/graphics/studio3d/gltffixture.h"
#include "tests/support/tempdatadir.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QSemaphore>
#include <QSlider>
#include <QStandardPaths>
#include <QTest>
#include <QThread>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <cmath>

namespace {

// A studio: parts (two of them at the desk), a screen, two places, a camera
// at (0, 1.6, 6) and three courts.
QByteArray studioGlb(int extraParts = 0, int places = 2)
{
    // The cube brings mesh 0 and node 0, the floor. The other parts reuse that mesh, since the
    // tests care about names and places and not about shapes.
    GltfFixture f = GltfFixture::cube(QStringLiteral("Floor"));
    const int mesh = 0;
    QJsonArray roots{0};
    // Adds a node at the top of the scene and returns its index. Nodes that belong under another
    // node are made with f.node() directly, or they would be listed twice.
    const auto add = [&](const QString &name, QJsonObject node = {}) {
        node.insert("name", name);
        const int i = f.node(node);
        roots.append(i);
        return i;
    };
    for (const char *part :
         {"Lamp_L", "Lamp_R", "Chair_1", "Chair_2", "JORV_Court_Tennis.001", "JORV_Court_Padel", "JORV_Court_Padel.2"})
        add(QString::fromLatin1(part), QJsonObject{{"mesh", mesh}});
    for (int i = 0; i < extraParts; ++i)
        add(QStringLiteral("Box %1").arg(i), QJsonObject{{"mesh", mesh}});
    add(QStringLiteral("JORV_Screen_1"), QJsonObject{{"mesh", mesh}});
    // The two desk parts are children of JORV_Desk, not roots; that is how they come to stand
    // under "Desk" in the parts list.
    const int top = f.node(QJsonObject{{"name", "Desk_Top_L"}, {"mesh", mesh}});
    const int legs = f.node(QJsonObject{{"name", "Desk_Leg_2"}, {"mesh", mesh}});
    add(QStringLiteral("JORV_Desk"), QJsonObject{{"children", QJsonArray{top, legs}}});
    // The first place is at x = -1.5 and the others are at x = 1.5, so two places stand 3 m apart
    // and a third shares the spot of the second.
    for (int i = 0; i < places; ++i)
        add(QStringLiteral("JORV_Talent_%1").arg(i + 1),
            QJsonObject{{"translation", QJsonArray{i == 0 ? -1.5 : 1.5, 0.0, 0.0}}});
    // The field of view is in radians, as glTF has it. A glTF camera without rotation looks along
    // -Z, so from z = 6 this one faces the places at z = 0.
    f.append("cameras",
             QJsonObject{{"type", "perspective"}, {"perspective", QJsonObject{{"yfov", 0.6}, {"znear", 0.1}}}});
    add(QStringLiteral("Cam A"), QJsonObject{{"camera", 0}, {"translation", QJsonArray{0.0, 1.6, 6.0}}});
    f.roots(roots);
    return f.glb();
}

// An existing file is replaced, and the file is closed on return, so the code under test can read
// it straight away.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The main window as the 3D window sees it: scenes in memory, every call recorded.
struct FakeMain
{
    QList<Scene> scenes;
    // A row of scenes, not an id; -1 means that nothing is in Preview.
    int preview = -1;
    // The sources passed to saveSource, in order, also when no scene holds a source with that id.
    QList<Source> saved;
    QStringList calls;
    // Starts at 100 to stay clear of the ids the tests give their own scenes, such as 1, 7 and 50.
    qint64 nextScene = 100;

    // Points into the list, so the result is good only until a scene is added or removed. Null
    // when the id is unknown.
    Scene *scene(qint64 id)
    {
        for (Scene &s : scenes)
            if (s.id == id)
                return &s;
        return nullptr;
    }
    // The callbacks keep a pointer to this object, which must outlive the window that uses them. A
    // test can take the returned struct, replace single callbacks and pass it on.
    Studio3DServices services()
    {
        Studio3DServices s;
        s.listScenes = [this] {
            QList<Studio3DServices::SceneName> out;
            for (const Scene &scene : scenes)
                out.append({scene.id, scene.name});
            return out;
        };
        // Hands out a copy, so the window cannot change a scene except through the other
        // callbacks. A row out of range gives no scene.
        s.previewScene = [this]() -> std::optional<Scene> {
            if (preview < 0 || preview >= scenes.size())
                return std::nullopt;
            return scenes[preview];
        };
        s.saveSource = [this](const Source &source) {
            saved.append(source);
            for (Scene &scene : scenes)
                for (Source &old : scene.sources)
                    if (old.id == source.id)
                        old = source;
        };
        // A scene that already has a studio layer gets the new text only and keeps its path. One
        // without gets a studio layer at the front of its sources. The call is logged before the
        // scene is looked up, so a tie to an unknown id shows up too.
        s.tieSceneToCamera = [this](qint64 id, const QString &path, const QString &text, const QStringList &devices) {
            // Without devices the entry ends in a space, as in "tie 100 Studio.glb ", and a test
            // that compares the whole entry must include it.
            calls.append(QStringLiteral("tie %1 %2 %3").arg(id).arg(QFileInfo(path).fileName(), devices.join(',')));
            Scene *target = scene(id);
            if (!target)
                return;
            for (Source &old : target->sources)
                if (old.kind == int(SourceKind::Studio3D)) {
                    old.text = text;
                    return;
                }
            Source made;
            made.id = id * 10;
            made.kind = int(SourceKind::Studio3D);
            made.path = path;
            made.text = text;
            target->sources.prepend(made);
        };
        s.addMadeScene = [this](const QString &name) {
            calls.append(QStringLiteral("made %1").arg(name));
            scenes.append(Scene{nextScene, name, {}, {}});
            return nextScene++;
        };
        // Copies the Preview scene, gives the studio layers of the copy the new text and moves
        // Preview to the copy. It needs a scene in Preview, since the row is used unchecked.
        s.addViewScene = [this](const QString &text) {
            calls.append(QStringLiteral("view"));
            Scene copy = scenes[preview];
            copy.id = nextScene++;
            for (Source &src : copy.sources)
                if (src.kind == int(SourceKind::Studio3D))
                    src.text = text;
            scenes.append(copy);
            preview = int(scenes.size()) - 1;
            return copy.id;
        };
        s.videoInputs = [] { return QList<QPair<QString, QString>>(); };
        return s;
    }
    // The layer's id is ten times the scene's: scene 1 holds source 10. That keeps source ids
    // apart as long as the scene ids differ.
    void addStudioScene(qint64 id, const QString &name, const QString &path, const QString &text = QString())
    {
        Source s;
        s.id = id * 10;
        s.kind = int(SourceKind::Studio3D);
        s.name = QStringLiteral("3D studio");
        s.path = path;
        s.text = text;
        scenes.append(Scene{id, name, {s}, {}});
    }
};

// The order of the members matters: the window is declared last and so destroyed first. Its
// destructor can still write pending edits into main, which must exist then.
struct Fixture
{
    testsupport::TempDataDir data;
    Database db;
    FakeMain main;
    std::unique_ptr<Studio3DWindow> window;
    QString studio;

    explicit Fixture(int extraParts = 0, int places = 2)
    {
        QString why;
        db.open(data.path(), &why);
        studio = data.filePath(QStringLiteral("Studio.glb"));
        writeFile(studio, studioGlb(extraParts, places));
        // Drops a model that may be cached under this path, so the file just written is the one
        // that is read.
        Studio3D::forgetModel(studio);
        window = std::make_unique<Studio3DWindow>(&db);
        window->setServices(main.services());
    }
    // The name ends in "view 2" so that a test can see the base name "Talk" taken from it. The
    // window does not watch the list of scenes, hence the refresh. An empty text stands for a
    // studio with nothing set yet.
    void inPreview(const QString &text = QString())
    {
        main.addStudioScene(1, QStringLiteral("Talk - view 2"), studio, text);
        main.preview = 0;
        window->refresh();
    }
    // Finds a child of the window by type and object name; null when there is none or its type
    // differs.
    template <typename T>
    T *find(const QString &name)
    {
        return window->findChild<T *>(name);
    }
};

double distance(const QVector3D &a, const QVector3D &b)
{
    return double((a - b).length());
}

} // namespace

class TestStudio3DWindow : public QObject
{
    Q_OBJECT

private slots:
    void sizing_data();
    void sizing();
    void firstStart();
    void sliders_data();
    void sliders();
    void library();
    void openAndRead();
    void importKeepsOldStudio();
    void names_data();
    void names();
    void zoom_data();
    void zoom();
    void shots();
    void virtualCameras();
    void cameraStatusNamesTheCamera();
    void peopleRows_data();
    void peopleRows();
    void pendingEditsReachTheScene();
    void scenes();
    void studioScene();
    void parts();
    void greenScreenWarning();
    void screensAndPanels();
    void previewDrawnOffTheInterfaceThread();
    void partSettings();
    void mouse();
    void wheelOnPeople_data();
    void wheelOnPeople();
    void blender();
    void blenderInProgramFiles_data();
    void blenderInProgramFiles();
    void realBlender();
};

void TestStudio3DWindow::sizing_data()
{
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QSize>("preview");
    QTest::addColumn<QSize>("window");
    // The numbers fit one rule: the window is 780 wider and 440 higher than the preview, but stays
    // 20 inside the screen. Full HD gives 1040 + 780 = 1820 wide, while 585 + 440 = 1025 is cut to
    // 1040 - 20 = 1020 high. The preview is 16:9 with the height rounded down: 547 x 9 / 16 =
    // 307.7 becomes 307.
    QTest::newRow("full HD") << QRect(0, 0, 1920, 1040) << QSize(1040, 585) << QSize(1820, 1020);
    QTest::newRow("laptop") << QRect(0, 0, 1366, 728) << QSize(547, 307) << QSize(1327, 708);
    QTest::newRow("small offscreen") << QRect(0, 0, 800, 800) << QSize(482, 271) << QSize(780, 711);
    // An empty rectangle gets the full HD sizes, so a missing screen never leads to an empty
    // window.
    QTest::newRow("no screen") << QRect() << QSize(1040, 585) << QSize(1820, 1020);
}

void TestStudio3DWindow::sizing()
{
    QFETCH(QRect, screen);
    QFETCH(QSize, preview);
    QFETCH(QSize, window);
    const Studio3DWindow::Sizing s = Studio3DWindow::sizingFor(screen);
    QCOMPARE(s.preview, preview);
    QCOMPARE(s.window, window);
}

void TestStudio3DWindow::firstStart()
{
    Fixture f;
    QCOMPARE(f.window->studioPath(), QStringLiteral(":/studios/JORV News Studio.glb"));
    QCOMPARE(f.window->objectName(), QStringLiteral("studio3DWindow"));
    auto *more = f.find<QPushButton>(QStringLiteral("studio3DMore"));
    QCOMPARE(more->text(), QStringLiteral("More settings"));
    // The panel is reached from a slider inside it, two parents up. A change in how the rows are
    // nested breaks this line before it breaks the window.
    QWidget *panel = f.find<QWidget>(QStringLiteral("studio3DLens"))->parentWidget()->parentWidget();
    // The window is not shown in this test, so isVisible() would be false for everything.
    // isHidden() tells whether the widget itself was hidden.
    QVERIFY(panel->isHidden());
    // The box is found by the start of its text, and the search must succeed before the iterator
    // is used.
    const auto boxes = f.window->findChildren<QCheckBox *>();
    const auto bake = std::find_if(boxes.begin(), boxes.end(),
                                   [](QCheckBox *b) { return b->text().startsWith(QLatin1String("Finer light")); });
    QVERIFY(bake != boxes.end());
    QVERIFY((*bake)->isChecked());
    QVERIFY((*bake)->isHidden());

    more->toggle();
    QCOMPARE(more->text(), QStringLiteral("Fewer settings"));
    QVERIFY(!panel->isHidden());
    QCOMPARE(f.db.setting(QStringLiteral("studio3d/more")).toBool(), true);
    more->toggle();
    QVERIFY(panel->isHidden());
    QCOMPARE(f.db.setting(QStringLiteral("studio3d/more")).toBool(), false);
    // Opening and closing the panel changes a setting of the window, not the studio, so nothing is
    // left to apply.
    QVERIFY(!f.window->applyPending());
}

void TestStudio3DWindow::sliders_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("shown");
    QTest::addColumn<QString>("label");
    // Any value below 0 stands for automatic: the slider stays at -4 or -10 where it was put, but
    // the set-up gets -1 in both cases.
    QTest::newRow("shine below 0 is automatic") << "studio3DShine" << -4 << -4 << "Auto";
    QTest::newRow("shine -10") << "studio3DShine" << -10 << -10 << "Auto";
    QTest::newRow("shine 0") << "studio3DShine" << 0 << 0 << "0%";
    // The slider holds the value within 25 to 400, so 5 ends at 25 and 900 at 400; the set-up then
    // gets 0.25 and 4.0.
    QTest::newRow("brightness floor") << "studio3DExposure" << 5 << 25 << "25%";
    QTest::newRow("brightness ceiling") << "studio3DExposure" << 900 << 400 << "400%";
    QTest::newRow("glow") << "studio3DGlow" << 70 << 70 << "70%";
}

void TestStudio3DWindow::sliders()
{
    QFETCH(QString, name);
    QFETCH(int, value);
    QFETCH(int, shown);
    QFETCH(QString, label);
    Fixture f;
    f.inPreview();
    // The model's camera was taken over as a virtual camera: that change is pending.
    QVERIFY(f.window->applyPending());
    // Clears the pending camera change, so that applyPending() further down can only come from the
    // slider.
    f.window->flushPendingEdits();
    auto *slider = f.find<QSlider>(name);
    // A slider reports a change only when its value differs. If it already stands at the wanted
    // value it is moved one step away first, so the next line is always a real change.
    slider->setValue(value == slider->value() ? value + 1 : value);
    slider->setValue(value);
    QCOMPARE(slider->value(), shown);
    QVERIFY(f.window->applyPending());
    const Studio3D::Setup &s = f.window->workingSetup();
    if (name == QLatin1String("studio3DShine"))
        QCOMPARE(s.shine, shown < 0 ? -1.0 : shown / 100.0);
    else if (name == QLatin1String("studio3DExposure"))
        QCOMPARE(s.exposure, shown / 100.0);
    else
        QCOMPARE(s.glow, shown / 100.0);
    // The value label has no name to look for, so any label beside the slider with the expected
    // text will do.
    bool labelled = false;
    for (QLabel *l : slider->parentWidget()->findChildren<QLabel *>())
        labelled = labelled || l->text() == label;
    QVERIFY(labelled);
}

void TestStudio3DWindow::library()
{
    Fixture f;
    QElapsedTimer clock;
    clock.start();
    // Filled by hand, since the test times this call: drawing the icons here would hold up the
    // interface.
    f.window->fillLibrary();
    // The list shows at once; the icons are drawn on the pool and arrive within 2 s.
    QVERIFY(clock.elapsed() < 500);
    auto *list = f.find<QListWidget>(QStringLiteral("studio3DLibrary"));
    QCOMPARE(list->count(), 15);
    const auto allIcons = [list] {
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->icon().isNull())
                return false;
        return true;
    };
    QTRY_VERIFY_WITH_TIMEOUT(allIcons(), 2000);
    QCOMPARE(list->item(0)->text(), QStringLiteral("JORV News studio (ready-made)"));
    // The fifteen ready-made studios come first, in a fixed order, with their resource path as the
    // item's data.
    QCOMPARE(list->item(14)->data(Qt::UserRole).toString(), QStringLiteral(":/studios/JORV Tech Room.glb"));
    // A ready-made studio has no place on disk to show, so its tooltip is empty; a studio from the
    // folder shows its path there.
    QVERIFY(list->item(0)->toolTip().isEmpty());
    QCOMPARE(list->currentRow(), 0);

    const QString folder = f.window->studiosFolder();
    QCOMPARE(folder, f.data.filePath(QStringLiteral("studios")));
    writeFile(QDir(folder).filePath("b.glb"), studioGlb());
    writeFile(QDir(folder).filePath("A.glb"), studioGlb());
    // Not a studio file, so it must not be listed: the count below rises by two for three new
    // files.
    writeFile(QDir(folder).filePath("notes.txt"), "x");
    f.window->fillLibrary();
    QCOMPARE(list->count(), 17);
    QCOMPARE(list->item(15)->text(), QStringLiteral("A"));
    QCOMPARE(list->item(16)->text(), QStringLiteral("b"));
    QCOMPARE(list->item(16)->toolTip(), QDir::toNativeSeparators(QDir(folder).filePath("b.glb")));
    // Icons arrive from the pool.
    QTRY_VERIFY(!list->item(15)->icon().isNull());
    QCOMPARE(StudioLibrary::iconImage(QDir(folder).filePath("b.glb")).size(), QSize(224, 126));
}

void TestStudio3DWindow::openAndRead()
{
    Fixture f;
    // The dot inside the name checks that only the last suffix is cut off: the short name is
    // "My.Talk", not "My".
    const QString elsewhere = f.data.filePath(QStringLiteral("My.Talk.glb"));
    writeFile(elsewhere, studioGlb());
    // A file from outside is copied into the studios folder first, and the copy is what gets
    // opened, remembered in the settings and selected in the library.
    f.window->openStudioFile(elsewhere);
    const QString copied = QDir(f.window->studiosFolder()).filePath(QStringLiteral("My.Talk.glb"));
    QVERIFY(QFileInfo::exists(copied));
    QCOMPARE(f.window->studioPath(), copied);
    QCOMPARE(f.db.setting(QStringLiteral("studio3d/file")).toString(), copied);
    QCOMPARE(f.window->statusText(), QStringLiteral("1 cameras, 1 live screens, 2 places for people."));
    QCOMPARE(studioShortName(copied), QStringLiteral("My.Talk"));
    // The ready-made file is "JORV News Studio.glb"; its short name also loses the word "Studio".
    QCOMPARE(studioShortName(StudioLibrary::firstStudioPath()), QStringLiteral("JORV News"));
    auto *list = f.find<QListWidget>(QStringLiteral("studio3DLibrary"));
    QCOMPARE(list->currentItem()->data(Qt::UserRole).toString(), copied);

    // Already in the folder: read where it lies.
    const QStringList before = QDir(f.window->studiosFolder()).entryList(QDir::Files);
    // Opening the copy again must not make a copy of the copy, so the folder's listing stays the
    // same.
    f.window->openStudioFile(copied);
    QCOMPARE(QDir(f.window->studiosFolder()).entryList(QDir::Files), before);

    const QString broken = f.data.filePath(QStringLiteral("broken.glb"));
    writeFile(broken, "glTF but not really");
    // A file that cannot be read is reported, but the studio opened before stays the current one.
    QVERIFY(!f.window->loadStudio(broken));
    QVERIFY(f.window->statusText().startsWith(QLatin1String("The studio could not be read: ")));
    QCOMPARE(f.window->studioPath(), copied);
}

void TestStudio3DWindow::importKeepsOldStudio()
{
    testsupport::TempDataDir data;
    const QString folder = data.subdir(QStringLiteral("studios"));
    writeFile(QDir(folder).filePath("Same.glb"), "old studio");
    QString target, why;
    // The source file is missing while the folder already has a studio of that name. The import
    // must fail with a reason, leave the old file as it was and leave no .part file behind.
    QVERIFY(!StudioLibrary::importFile(data.filePath("missing/Same.glb"), folder, &target, &why));
    QVERIFY(!why.isEmpty());
    QFile old(QDir(folder).filePath("Same.glb"));
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("old studio"));
    QVERIFY(!QFileInfo::exists(QDir(folder).filePath("Same.glb.part")));

    writeFile(data.filePath("Same.glb"), "new studio");
    QVERIFY(StudioLibrary::importFile(data.filePath("Same.glb"), folder, &target, &why));
    QFile fresh(target);
    QVERIFY(fresh.open(QIODevice::ReadOnly));
    QCOMPARE(fresh.readAll(), QByteArray("new studio"));
    // The listing is compared whole, so a leftover from either import would fail here.
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{"Same.glb"});
}

void TestStudio3DWindow::names_data()
{
    QTest::addColumn<bool>("court");
    QTest::addColumn<QString>("node");
    QTest::addColumn<QString>("name");
    // For tennis the copy number behind the dot is dropped, and a name in capitals is shown in
    // normal case. A sport of the "other" kind keeps its text as it is, dot included.
    QTest::newRow("court with a copy number") << true << "JORV_Court_Tennis.001"
                                              << "Tennis";
    QTest::newRow("court in capitals") << true << "JORV_Court_BASKETBALL"
                                       << "Basketball";
    QTest::newRow("other sport") << true << "JORV_Court_Padel"
                                 << "Padel";
    QTest::newRow("other sport keeps its dot") << true << "JORV_Court_Padel.2"
                                               << "Padel.2";
    // In part names underscores become spaces, a capital L or R at the end becomes "left" or
    // "right", and a number at the end is dropped.
    QTest::newRow("side left") << false << "Desk_Top_L"
                               << "Desk Top left";
    QTest::newRow("side right") << false << "Lamp_R"
                                << "Lamp right";
    QTest::newRow("number dropped") << false << "Chair_2"
                                    << "Chair";
    QTest::newRow("x dropped") << false << "Wall x 3.5"
                               << "Wall";
    // Without the number and the side letter no name would remain, so the node's own name is
    // returned unchanged.
    QTest::newRow("nothing left") << false << "L_2"
                                  << "L_2";
    QTest::newRow("lower case side kept") << false << "Wall_l"
                                          << "Wall l";
}

void TestStudio3DWindow::names()
{
    QFETCH(bool, court);
    QFETCH(QString, node);
    QFETCH(QString, name);
    QCOMPARE(court ? courtDisplayName(node) : partLabel(node), name);
}

void TestStudio3DWindow::zoom_data()
{
    QTest::addColumn<double>("from");
    QTest::addColumn<double>("steps");
    QTest::addColumn<double>("to");
    // One step in multiplies the distance by 0.88: 10 m becomes 8.8 m. A step out divides by it,
    // which gives 11.36 m.
    QTest::newRow("one step in at 10 m") << 10.0 << 1.0 << 8.8;
    QTest::newRow("one step out") << 10.0 << -1.0 << 10.0 / 0.88;
    // Unlimited, 20 steps from 1 m would end at about 0.08 m, and 5 steps out from 50 m at about
    // 95 m; both are stopped at their limit.
    QTest::newRow("never nearer than 0.6 m") << 1.0 << 20.0 << 0.6;
    QTest::newRow("never farther than 60 m") << 50.0 << -5.0 << 60.0;
}

void TestStudio3DWindow::zoom()
{
    QFETCH(double, from);
    QFETCH(double, steps);
    QFETCH(double, to);
    Fixture f;
    f.inPreview();
    f.window->flushPendingEdits();
    QVERIFY(f.window->ensureFreeCamera());
    const QVector3D target = f.window->workingSetup().target;
    const QVector3D direction = (f.window->workingSetup().position - target).normalized();
    Studio3D::Setup s = f.window->workingSetup();
    s.position = target + direction * float(from);
    // The start distance is written into the scene's text and read back by refresh(), the way a
    // set-up reaches the window in use.
    f.main.scenes[0].sources[0].text = Studio3D::writeSetup(s);
    f.window->refresh();
    // Makes sure the new position was taken over; otherwise the zoom below would be measured from
    // another distance.
    QCOMPARE(f.window->workingSetup().position, s.position);
    f.window->zoomView(steps);
    QVERIFY(std::abs(distance(f.window->workingSetup().position, target) - to) < 1e-3);
    QVERIFY(f.window->applyPending());
}

void TestStudio3DWindow::shots()
{
    Fixture f;
    // With a clock that moves only when told to, the start time of a camera move can be compared
    // exactly.
    auto clock = std::make_shared<ManualClock>();
    f.window->setClock(clock);
    f.inPreview();
    QVERIFY(f.window->ensureFreeCamera());
    const Studio3D::Setup start = f.window->workingSetup();

    // A close-up of person 1 (picture 2.4 m, so the body is 1.92 m).
    QVector3D position, target;
    // Person 0 is the first and -1, used further down, is everyone; the second argument is the
    // size of the shot, 2 for the close-up and 0 for the wide one. Position and target are only
    // computed here, and the working set-up is not moved.
    QVERIFY(f.window->frameShot(0, 2, start.position, start.target, 35, &position, &target));
    // Half the vertical angle of a 35 mm lens: half the height of the picture divided by its
    // tangent is the distance needed.
    const double v = qDegreesToRadians(Studio3D::lensToFieldOfView(35)) / 2;
    // The close-up aims at 0.86 of the body's height, 1.65 m here, and the check after the next
    // one wants the camera at the same height, so it looks straight ahead.
    QVERIFY(std::abs(target.y() - 0.86 * 1.92) < 1e-4);
    // The picture takes in 0.42 of the body: 1.92 x 0.42 = 0.81 m, so half of it, 0.40 m, divided
    // by the tangent gives the distance.
    QVERIFY(std::abs(distance(position, target) - 1.92 * 0.42 * 0.5 / std::tan(v)) < 1e-3);
    QVERIFY(std::abs(position.y() - target.y()) < 1e-5);

    // Everyone in a wide shot: both places, 3 m apart side by side.
    QVERIFY(f.window->frameShot(-1, 0, start.position, start.target, 35, &position, &target));
    // The horizontal half angle that belongs to the vertical one in a 16:9 picture.
    const double h = std::atan(std::tan(v) * 16 / 9);
    // The width to show is the 3 m between the two plus 0.6 of a body: 3 + 1.15 = 4.15 m. The
    // camera may stand farther back than that asks for, since the height must fit as well, so this
    // is a lower limit.
    QVERIFY(distance(position, target) >= (3 + 0.6 * 1.92) * 0.5 / std::tan(h) - 1e-3);
    // The aim is the middle between x = -1.5 and x = 1.5.
    QVERIFY(std::abs(target.x()) < 1e-5);

    // Push in, then pull out: 0.55 x 1.8 = 0.99 of the first distance.
    const double first = distance(start.position, start.target);
    f.window->takeShot(Studio3DWindow::Shot::PushIn);
    const Studio3D::Setup pushed = f.window->workingSetup();
    QCOMPARE(pushed.moveMs, 3500);
    // The move starts 550 ms after the shot is taken, not at once.
    QCOMPARE(pushed.moveStart, clock->localNow().toMSecsSinceEpoch() + 550);
    // The push-in is over after 550 + 3500 = 4050 ms, so 5000 ms later the pull-out starts from a
    // camera at rest.
    clock->advance(5000);
    f.window->takeShot(Studio3DWindow::Shot::PullOut);
    QVERIFY(std::abs(distance(f.window->workingSetup().position, start.target) - 0.99 * first) < 1e-3);
    f.window->takeShot(Studio3DWindow::Shot::Wide);
    QCOMPARE(f.window->workingSetup().moveMs, 1800);
}

void TestStudio3DWindow::virtualCameras()
{
    Fixture f;
    Studio3D::Setup s;
    // Marks the cameras as already made, so the one in the model is not added to these two.
    s.camsMade = true;
    s.cams = {Studio3D::SetupCamera{"Camera 1", {}, {}, 35, 0, {}},
              Studio3D::SetupCamera{"Camera 3", {}, {}, 35, 0, {}}};
    f.inPreview(Studio3D::writeSetup(s));
    f.window->addVirtualCamera();
    QCOMPARE(f.window->workingSetup().cams.size(), 3);
    // Number 2 is unused, yet the new camera is "Camera 4": a gap in the numbers is not filled.
    QCOMPARE(f.window->workingSetup().cams.last().name, QStringLiteral("Camera 4"));
    // The key counts from 0, so the third camera is cam:2. Adding a camera also chooses it.
    QCOMPARE(f.window->currentPartKey(), QStringLiteral("cam:2"));

    // A new scene for a camera is named after the Preview scene's base.
    f.window->tieCamera(2, -1);
    QCOMPARE(f.main.calls.last(), QStringLiteral("made Talk - Camera 4"));
    // 100 is the first id that the fake main window gives out.
    QCOMPARE(f.window->workingSetup().cams[2].scene, qint64(100));
    // The tied scene gets the studio seen from its camera on the next apply.
    f.window->flushPendingEdits();
    QVERIFY(f.main.calls.contains(QStringLiteral("tie 100 Studio.glb ")));
    const Studio3D::Setup tied = Studio3D::readSetup(f.main.scene(100)->sources[0].text);
    // The tied scene gets the camera's view as a free camera, so it does not depend on a camera in
    // the model.
    QVERIFY(tied.free);
    QCOMPARE(tied.position, f.window->workingSetup().cams[2].position);
    // A camera tied to the Preview scene itself is not rewritten: it follows the free camera.
    f.window->tieCamera(0, 1);
    f.window->zoomView(1);
    // Forgets the calls made so far, so that what is checked below comes from this flush alone.
    f.main.calls.clear();
    f.window->flushPendingEdits();
    QCOMPARE(f.window->workingSetup().cams[0].position, f.window->workingSetup().position);
    QVERIFY(!f.main.calls.join(' ').contains(QLatin1String("tie 1 ")));
    // The stored cameras were already made: the model's camera is not added again.
    QCOMPARE(Studio3D::readSetup(f.main.scenes[0].sources[0].text).cams.size(), 3);
}

void TestStudio3DWindow::cameraStatusNamesTheCamera()
{
    Fixture f;
    f.inPreview();
    auto *status = f.find<QLabel>(QStringLiteral("studio3DCameraStatus"));
    QVERIFY(status);
    // No camera chosen yet: the model's first is the one seen from.
    QCOMPARE(status->text(), QStringLiteral("Studio camera: Cam A"));
    QVERIFY(f.window->ensureFreeCamera());
    QCOMPARE(status->text(), QStringLiteral("Free camera: placed here"));
    auto *camera = f.find<QComboBox>(QStringLiteral("studio3DCamera"));
    // QComboBox sends activated() only for a choice made by the user, so the test has to emit it.
    // The status then follows the handler, not the box.
    emit camera->activated(camera->findText(QStringLiteral("Cam A")));
    QCOMPARE(status->text(), QStringLiteral("Studio camera: Cam A"));
    // Choosing a camera of the model ends the free camera.
    QVERIFY(!f.window->workingSetup().free);
}

void TestStudio3DWindow::peopleRows_data()
{
    QTest::addColumn<int>("places");
    QTest::addColumn<int>("cameras");
    QTest::addColumn<QStringList>("choices"); // data chosen per row, empty to keep
    QTest::addColumn<QStringList>("shown");   // the rows' data afterwards
    QTest::addColumn<QList<qint64>>("peopleScenes");
    // In the rows "" is a camera still to be chosen, "none" is nobody, "cam0" is a camera's id and
    // "scene:7" a scene. In the set-up 0 is a camera, -1 nobody and a larger number the scene's
    // id.
    QTest::newRow("two places, six rows, the rest nobody")
        << 2 << 0 << QStringList() << QStringList{"", "", "none", "none", "none", "none"} << QList<qint64>{0, 0};
    // With one camera and three places the same camera is offered for all three.
    QTest::newRow("one camera for three places")
        << 3 << 1 << QStringList() << QStringList{"cam0", "cam0", "cam0", "none", "none", "none"}
        << QList<qint64>{0, 0, 0};
    // Rows of nobody beyond the studio's two places are not stored, so six rows shrink to {7, -1}.
    QTest::newRow("trailing beyond the places dropped")
        << 2 << 0 << QStringList{"scene:7", "none", "none", "none", "none", "none"}
        << QStringList{"scene:7", "none", "none", "none", "none", "none"} << QList<qint64>{7, -1};
    // The last row is in use, so the rows before it must be stored as well: an entry's position is
    // what says which person it is.
    QTest::newRow("a scene in the last row keeps all")
        << 2 << 0 << QStringList{"none", "none", "none", "none", "none", "scene:9"}
        << QStringList{"none", "none", "none", "none", "none", "scene:9"} << QList<qint64>{-1, -1, -1, -1, -1, 9};
}

void TestStudio3DWindow::peopleRows()
{
    QFETCH(int, places);
    QFETCH(int, cameras);
    QFETCH(QStringList, choices);
    QFETCH(QStringList, shown);
    QFETCH(QList<qint64>, peopleScenes);
    Fixture f(0, places);
    Studio3DServices services = f.main.services();
    services.videoInputs = [cameras] {
        QList<QPair<QString, QString>> out;
        for (int i = 0; i < cameras; ++i)
            out.append({QStringLiteral("cam%1").arg(i), QStringLiteral("Webcam %1").arg(i)});
        return out;
    };
    // The services go in before the studio is loaded, so the rows are filled from this list of
    // cameras.
    f.window->setServices(services);
    f.main.scenes.append(Scene{7, QStringLiteral("Guest"), {}, {}});
    f.main.scenes.append(Scene{9, QStringLiteral("Remote"), {}, {}});
    f.window->loadStudio(f.studio);
    // Without a studio in Preview the rows start from the settings (none here).
    for (int i = 0; i < choices.size(); ++i)
        f.window->choosePersonSource(i, choices[i]);
    QCOMPARE(f.window->peopleChoices(), shown);
    auto *row = f.find<QComboBox>(QStringLiteral("studio3DWho_1"));
    QCOMPARE(row->itemText(0), QStringLiteral("Nobody"));
    // Without a camera the second entry is a hint in its place; the scenes follow, in the order of
    // the main window's list, so "Remote" is last.
    if (cameras == 0)
        QCOMPARE(row->itemText(1), QStringLiteral("No camera on this computer: choose it later in Sources"));
    QCOMPARE(row->itemText(row->count() - 1), QStringLiteral("Scene: Remote"));

    // With the studio in Preview the choices go into its set-up.
    f.main.addStudioScene(1, QStringLiteral("Studio"), f.studio);
    f.main.preview = int(f.main.scenes.size()) - 1;
    f.window->refresh();
    // The choices are made again because the first round had no scene to go into. This time they
    // end in the set-up and, through a tie, in scene 1.
    for (int i = 0; i < shown.size(); ++i)
        f.window->choosePersonSource(i, shown[i]);
    QCOMPARE(f.window->workingSetup().peopleScenes, peopleScenes);
    QCOMPARE(f.window->statusText(), QStringLiteral("The people are in the studio scene in Preview."));
    QVERIFY(f.main.calls.last().startsWith(QLatin1String("tie 1 Studio.glb")));
}

void TestStudio3DWindow::pendingEditsReachTheScene()
{
    // Closing the window and destroying it are two ways to lose an edit, and each must write it
    // first.
    for (const bool close : {true, false}) {
        Fixture f;
        f.inPreview();
        f.main.saved.clear();
        f.window->flushPendingEdits();
        // The first flush may save the camera taken over from the model. That is cleared away, so
        // the one save counted below is the slider's.
        f.main.saved.clear();
        f.find<QSlider>(QStringLiteral("studio3DExposure"))->setValue(250);
        QVERIFY(f.window->applyPending());
        // Moving the slider only marks the edit as pending; nothing is written while the user may
        // still be dragging.
        QVERIFY(f.main.saved.isEmpty());
        if (close)
            f.window->close();
        else
            f.window.reset();
        // Exactly one save, so the edit is neither lost nor written twice; 250 percent is stored
        // as 2.5.
        QCOMPARE(f.main.saved.size(), 1);
        QCOMPARE(Studio3D::readSetup(f.main.saved.last().text).exposure, 2.5);
    }
}

void TestStudio3DWindow::scenes()
{
    Fixture f;
    f.inPreview();
    f.window->flushPendingEdits();
    // A change just before a view scene goes into the new scene, not the old one.
    f.find<QSlider>(QStringLiteral("studio3DGlow"))->setValue(90);
    // Taken after the slider moved, so the comparison below shows that the edit did not slip into
    // the old scene.
    const QString before = f.main.scenes[0].sources[0].text;
    f.window->makeViewScene();
    // The new scene already holds the edit; if it were still pending, it would be applied a second
    // time.
    QVERIFY(!f.window->applyPending());
    QCOMPARE(f.main.scenes[0].sources[0].text, before);
    QCOMPARE(Studio3D::readSetup(f.main.scenes.last().sources[0].text).glow, 0.9);
    QCOMPARE(f.window->statusText(), QStringLiteral("The view is a scene of the rundown now: put it on air."));

    // Switching the studio keeps screens the new one has, sizes, and resets places.
    Studio3D::Setup s;
    // The test studio has JORV_Screen_1 but no JORV_Screen_2, so only the first entry can survive
    // the switch.
    s.screens = {{"JORV_Screen_1", 5}, {"JORV_Screen_2", 6}};
    s.sizes = {3.0};
    s.places = {QVector3D(1, 0, 1)};
    s.camera = QStringLiteral("Cam A");
    f.main.scenes[0].sources[0].text = Studio3D::writeSetup(s);
    f.main.scenes[0].sources[0].path = f.data.filePath(QStringLiteral("Old.glb"));
    // Making the view scene moved Preview to the copy, so it is set back to the first scene.
    f.main.preview = 0;
    f.window->refresh();
    f.window->switchPreviewStudio(f.studio);
    const Source &switched = f.main.scenes[0].sources[0];
    QCOMPARE(switched.path, f.studio);
    const Studio3D::Setup fresh = Studio3D::readSetup(switched.text);
    QCOMPARE(fresh.screens, (QHash<QString, qint64>{{"JORV_Screen_1", 5}}));
    QCOMPARE(fresh.sizes, QList<double>{3.0});
    // Places and the camera belong to the old studio's layout and are dropped; the sizes belong to
    // the people and stay.
    QVERIFY(fresh.places.isEmpty());
    QVERIFY(fresh.camera.isEmpty());
}

void TestStudio3DWindow::studioScene()
{
    Fixture f;
    // The id that findStudioScene reports, 0 while the studio has no scene yet. The callback reads
    // it at each call, so changing it later changes the answer.
    qint64 existing = 0;
    Studio3DServices services = f.main.services();
    services.findStudioScene = [&](const QString &) {
        if (existing > 0)
            f.main.preview = 0;
        return existing;
    };
    // Records the call with the file, the camera and the people, then adds the scene and puts it
    // into Preview, as a real main window would leave it for the status that follows.
    services.addStudioScene = [&](const QString &path, const QString &camera, const QStringList &people) {
        f.main.calls.append(
            QStringLiteral("studio %1 %2 %3").arg(QFileInfo(path).fileName(), camera, people.join(',')));
        f.main.addStudioScene(50, QStringLiteral("Studio - %1").arg(camera), path);
        f.main.preview = int(f.main.scenes.size()) - 1;
        return qint64(50);
    };
    f.window->setServices(services);
    f.window->loadStudio(f.studio);
    for (int i = 0; i < 6; ++i)
        f.window->choosePersonSource(i, QStringLiteral("none"));
    f.window->makeStudioScene();
    // No camera was chosen, so the first one of the model is passed; six rows of nobody give six
    // entries.
    QCOMPARE(f.main.calls.last(), QStringLiteral("studio Studio.glb Cam A none,none,none,none,none,none"));
    QVERIFY(f.window->statusText().startsWith(QLatin1String("The studio scene has nobody in it")));
    QCOMPARE(f.main.scenes.size(), 1);

    // Made already: that scene takes the people, no second one is made.
    existing = 50;
    f.window->choosePersonSource(0, QStringLiteral("scene:50"));
    f.main.calls.clear();
    f.window->makeStudioScene();
    QCOMPARE(f.main.scenes.size(), 1);
    // One call and no more: a tie to the scene that was found, with no "studio" entry for a second
    // scene.
    QVERIFY(f.main.calls.size() == 1 && f.main.calls[0].startsWith(QLatin1String("tie 50 Studio.glb")));
    QVERIFY(f.window->statusText().startsWith(QLatin1String("This studio already has its scene")));
}

void TestStudio3DWindow::parts()
{
    // Without extra boxes the set has 8 parts: the floor, two lamps, two chairs and three courts.
    // Six boxes bring it to 14.
    for (const int extra : {0, 6}) {
        Fixture f(extra);
        f.inPreview();
        auto *tree = f.find<QTreeWidget>(QStringLiteral("studio3DParts"));
        QStringList tops;
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            tops.append(tree->topLevelItem(i)->text(0));
        QCOMPARE(tops, (QStringList{"Screens", "People", "Virtual cameras", "Desk", "The set"}));
        QTreeWidgetItem *set = tree->topLevelItem(4);
        QStringList names;
        for (int i = 0; i < 4; ++i)
            names.append(set->child(i)->text(0));
        // partLabel() alone gives "Chair" for Chair_1 and Chair_2 alike; in the tree, where both
        // are listed, the first reads "Chair 1".
        QCOMPARE(names, (QStringList{"Floor", "Lamp left", "Lamp right", "Chair 1"}));
        QCOMPARE(tree->topLevelItem(3)->child(0)->text(0), QStringLiteral("Desk Top left"));
        // 8 set parts, or 14 with the extra boxes: then "The set" starts folded.
        QCOMPARE(set->isExpanded(), extra == 0);
    }
    Fixture f;
    f.inPreview();
    f.window->setShown(QStringLiteral("person:1"), false);
    // Hidden twice and shown once: had the second call stored the person again, one entry would be
    // left over.
    f.window->setShown(QStringLiteral("person:1"), false);
    f.window->setShown(QStringLiteral("person:1"), true);
    QVERIFY(f.window->workingSetup().hiddenPeople.isEmpty());
    // An entry in parts exists only while something differs from the default. Showing the lamp
    // again removes its entry, and so does setting the chair's brightness back to 1.
    f.window->setShown(QStringLiteral("part:Lamp_L"), false);
    QVERIFY(f.window->workingSetup().parts.contains("Lamp_L"));
    f.window->setShown(QStringLiteral("part:Lamp_L"), true);
    QVERIFY(!f.window->workingSetup().parts.contains("Lamp_L"));
    f.window->editPartLook(QStringLiteral("Chair_1"), [](Studio3D::PartLook &l) { l.bright = 2; });
    QCOMPARE(f.window->workingSetup().parts.value("Chair_1").bright, 2.0);
    f.window->editPartLook(QStringLiteral("Chair_1"), [](Studio3D::PartLook &l) { l.bright = 1; });
    QVERIFY(f.window->workingSetup().parts.isEmpty());
    f.window->setShown(QStringLiteral("desk"), false);
    QCOMPARE(f.window->workingSetup().desk, 0);
}

void TestStudio3DWindow::greenScreenWarning()
{
    Fixture f;
    f.inPreview();
    const QString before = f.window->statusText();
    // Bit 0 stands for person 1 and bit 2 for person 3, so 0b101 names the two. Twelve equal
    // readings are still too few for a warning.
    for (int i = 0; i < 12; ++i)
        f.window->readGreenMask(0b101);
    QCOMPARE(f.window->statusText(), before);
    f.window->readGreenMask(0b100); // a change starts the count again
    // Twelve more after the break make 24 such readings in all; that there is still no warning
    // shows that only readings in a row count.
    for (int i = 0; i < 12; ++i)
        f.window->readGreenMask(0b101);
    QCOMPARE(f.window->statusText(), before);
    f.window->readGreenMask(0b101); // the 13th equal reading
    QCOMPARE(f.window->statusText(),
             QStringLiteral("Person 1, 3: no green screen behind them, only the middle of the "
                            "picture is used. Hang a green cloth behind them."));
    QTRY_VERIFY(f.find<QTreeWidget>(QStringLiteral("studio3DParts"))
                    ->findItems(QStringLiteral("Person 1 - camera (no green screen)"), Qt::MatchRecursive)
                    .size()
                == 1);
    // Thirteen readings without a problem do not wipe the warning from the status line.
    for (int i = 0; i < 13; ++i)
        f.window->readGreenMask(0);
    QVERIFY(f.window->statusText().startsWith(QLatin1String("Person 1, 3")));
}

void TestStudio3DWindow::screensAndPanels()
{
    Fixture f;
    int made = 0;
    Studio3DServices services = f.main.services();
    services.videoInputs = [] { return QList<QPair<QString, QString>>{{"v0", "Desk cam"}}; };
    // The first call is answered with 0, which stands for a scene that was not made, and later
    // ones with scene 70, so one test covers both outcomes.
    services.addScreenScene = [&made, &f](int kind, const QString &path, const QString &name) {
        f.main.calls.append(QStringLiteral("screen %1 %2 %3").arg(kind).arg(path, name));
        return qint64(++made == 1 ? 0 : 70);
    };
    f.window->setServices(services);
    f.main.scenes.append(Scene{5, QStringLiteral("Weather"), {}, {}});
    Studio3D::Setup s;
    s.camsMade = true;
    // No scene has this id, so the box falls back to "Its own picture", but the entry stays stored
    // until something else is chosen.
    s.screens = {{"JORV_Screen_1", 99}}; // a scene deleted since
    s.free = true;
    s.position = QVector3D(0, 1.6f, 10);
    s.target = QVector3D(0, 1.6f, 0);
    f.inPreview(Studio3D::writeSetup(s));
    // "Weather" was added first, so the studio scene sits in row 1 while Preview is row 0. The
    // swap puts the studio into Preview.
    std::swap(f.main.scenes[0], f.main.scenes[1]);
    f.main.preview = 0;
    f.window->refresh();

    auto *combo = f.find<QComboBox>(QStringLiteral("studio3DScreen_1"));
    QVERIFY(combo);
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items.append(combo->itemText(i));
    // The empty entries between the groups count as items, which puts "Live: Desk cam" at index 4.
    // The studio scene itself is not offered, as a screen in it cannot show it.
    QCOMPARE(items,
             (QStringList{"Its own picture", "", "A video file...", "A picture file...", "Live: Desk cam",
                          "A live stream (address)...", "", "Scene: Weather"}));
    QCOMPARE(combo->currentIndex(), 0);

    // A camera: refused first (the screen keeps its content), then made.
    combo->setCurrentIndex(4);
    f.window->screenChosen(QStringLiteral("JORV_Screen_1"), combo);
    QCOMPARE(f.main.calls.last(), QStringLiteral("screen 4 v0 Desk cam"));
    // A refused choice must leave the old entry in the scene, here still 99.
    QCOMPARE(Studio3D::readSetup(f.main.scenes[0].sources[0].text).screens.value("JORV_Screen_1"), qint64(99));
    // The box is looked up again after each choice, since the rows may have been built anew and
    // the old pointer would then be dangling.
    combo = f.find<QComboBox>(QStringLiteral("studio3DScreen_1"));
    combo->setCurrentIndex(4);
    f.window->screenChosen(QStringLiteral("JORV_Screen_1"), combo);
    QCOMPARE(Studio3D::readSetup(f.main.scenes[0].sources[0].text).screens.value("JORV_Screen_1"), qint64(70));

    // Its own picture drops the entry, in the scene and the working set-up.
    combo = f.find<QComboBox>(QStringLiteral("studio3DScreen_1"));
    combo->setCurrentIndex(0);
    f.window->screenChosen(QStringLiteral("JORV_Screen_1"), combo);
    QVERIFY(Studio3D::readSetup(f.main.scenes[0].sources[0].text).screens.isEmpty());
    QVERIFY(f.window->workingSetup().screens.isEmpty());

    // Panels stand before the target, toward the camera 10 m away, 0.5 m further aside each.
    const float floor = Studio3D::loadModel(f.studio, nullptr)->floorY;
    f.window->addPanel(5);
    f.window->addPanel(5);
    const QList<Studio3D::Panel> panels = f.window->workingSetup().panels;
    QCOMPARE(panels.size(), 2);
    // From a target at x = 0 the first panel stands 1.4 m aside, 0.9 m above the floor and 0.8 m
    // toward the camera; the second is at 1.4 + 0.5 = 1.9 m.
    QVERIFY((panels[0].at - QVector3D(1.4f, floor + 0.9f, 0.8f)).length() < 1e-4f);
    QVERIFY((panels[1].at - QVector3D(1.9f, floor + 0.9f, 0.8f)).length() < 1e-4f);
    QCOMPARE(panels[0].width, 1.6);
    // The camera looks straight along Z, so a panel that faces it needs no turn.
    QCOMPARE(panels[0].turn, 0.0);
    QVERIFY(f.window->applyPending());

    // Put in by its key, the new screen is chosen as a click on it chooses it:
    // the hint names it, the parts list has it current, its key shows.
    auto *chooser = f.find<QComboBox>(QStringLiteral("studio3DPanelScene"));
    QVERIFY(chooser && chooser->count() > 0);
    chooser->setCurrentIndex(chooser->count() - 1);
    const QString name = chooser->currentText();
    f.find<QPushButton>(QStringLiteral("studio3DAddPanel"))->click();
    QCOMPARE(f.window->workingSetup().panels.size(), 3);
    // Several labels share the name "hint", so their texts are collected and the expected one has
    // to be among them.
    QStringList hints;
    for (const QLabel *hint : f.window->findChildren<QLabel *>(QStringLiteral("hint")))
        hints.append(hint->text());
    QVERIFY2(hints.contains(QStringLiteral("Chosen: scene %1. Drag to move, wheel: bigger or smaller, Shift and wheel: "
                                           "turn, Ctrl and drag: up or down.")
                                .arg(name)),
             qPrintable(hints.join('|')));
    // The third panel, counted from 0 like the other keys.
    QCOMPARE(f.window->currentPartKey(), QStringLiteral("panel:2"));
    const QTreeWidgetItem *part = f.find<QTreeWidget>(QStringLiteral("studio3DParts"))->currentItem();
    QVERIFY(part);
    QVERIFY2(part->text(0).contains(name), qPrintable(part->text(0)));
    QVERIFY(!f.find<QPushButton>(QStringLiteral("studio3DRemovePanel"))->isHidden());
}

void TestStudio3DWindow::previewDrawnOffTheInterfaceThread()
{
    Fixture f;
    // Holds every drawing back until the test gives out permits, so the first one is certain to be
    // unfinished while more are asked for.
    QSemaphore hold;
    std::atomic<int> prepared{0};
    // Starts true and is only ever cleared, so one drawing on the interface thread is enough to
    // fail the check at the end.
    std::atomic<bool> offThread{true};
    QThread *gui = QThread::currentThread();
    Studio3DServices services = f.main.services();
    // The call itself counts as prepared, and the function it returns does the drawing. The size
    // is captured by value, because the reference is not good once this call has returned.
    services.renderPreviewScene = [&](const QSize &size, const QString &, qint64) -> std::function<QImage()> {
        ++prepared;
        return [&, size] {
            offThread = offThread && QThread::currentThread() != gui;
            hold.acquire();
            QImage picture(size, QImage::Format_RGB32);
            picture.fill(QColor(200, 30, 30));
            return picture;
        };
    };
    f.window->setServices(services);
    f.main.addStudioScene(1, QStringLiteral("Studio"), f.studio);
    f.main.preview = 0;
    f.window->show();
    // Showing the window starts the first drawing at once, without waiting for a timer.
    QCOMPARE(prepared.load(), 1);
    // Asked again while the first is drawn: nothing waits, one more follows.
    f.window->renderPreview();
    f.window->renderPreview();
    QCOMPARE(prepared.load(), 1);
    // More permits than the test will use, so the drawings after this one no longer wait.
    hold.release(100);
    QTRY_VERIFY(prepared.load() >= 2);
    auto *view = f.find<QLabel>(QStringLiteral("studio3DView"));
    QTRY_VERIFY(!view->pixmap().isNull());
    // The picture has a single colour, so any pixel proves that it came from the callback.
    QCOMPARE(view->pixmap().toImage().pixelColor(5, 5), QColor(200, 30, 30));
    QVERIFY(offThread.load());
    f.window->hide();
    const int afterHide = prepared.load();
    // 300 ms covers more than two of the 120 ms periods, so a timer left running would show in the
    // count.
    QTest::qWait(300);
    QCOMPARE(prepared.load(), afterHide); // the 120 ms renders stop with the window
    // Frees a drawing that may still wait for a permit, so that no thread is left blocked when the
    // test ends.
    hold.release(100);
}

void TestStudio3DWindow::partSettings()
{
    Fixture f;
    Studio3DServices services = f.main.services();
    services.videoInputs = [] { return QList<QPair<QString, QString>>{{"v0", "Desk cam"}}; };
    f.window->setServices(services);
    f.inPreview();
    f.main.scenes.append(Scene{7, QStringLiteral("Guest"), {}, {}});
    f.window->flushPendingEdits();
    auto *tree = f.find<QTreeWidget>(QStringLiteral("studio3DParts"));
    // Makes the tree item with this key current, as a click would, which brings up the settings of
    // that part. An unknown key changes nothing.
    const auto choose = [tree](const QString &key) {
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if ((*it)->data(0, Qt::UserRole).toString() == key)
                tree->setCurrentItem(*it);
    };

    choose(QStringLiteral("person:1"));
    QCOMPARE(f.window->picked().kind, Studio3DWindow::Picked::Person);
    auto *from = f.find<QComboBox>(QStringLiteral("studio3DPersonFrom"));
    QVERIFY(from);
    QCOMPARE(from->count(), 3); // camera, nobody, the other scene
    // setCurrentIndex() does not send activated(), the signal for a user's choice, so it is
    // emitted by hand here and for the boxes below.
    from->setCurrentIndex(1);
    emit from->activated(1);
    // Person 2 becomes nobody, and person 1 gets an entry too, with 0 for the camera, since the
    // list goes by position.
    QCOMPARE(f.window->workingSetup().peopleScenes, (QList<qint64>{0, -1}));
    QVERIFY(f.window->applyPending());

    choose(QStringLiteral("cam:0"));
    auto *real = f.find<QComboBox>(QStringLiteral("studio3DCameraReal_2"));
    QVERIFY(real);
    real->setCurrentIndex(1);
    emit real->activated(1);
    // The device was chosen in the second row, so an empty entry holds the place of the first.
    QCOMPARE(f.window->workingSetup().cams[0].devices, (QStringList{QString(), "v0"}));
    real->setCurrentIndex(0);
    emit real->activated(0);
    QVERIFY(f.window->workingSetup().cams[0].devices.isEmpty()); // trailing empty entries go
    auto *scene = f.find<QComboBox>(QStringLiteral("studio3DCameraScene"));
    QCOMPARE(scene->itemText(2), QStringLiteral("Guest"));

    // A screen's row offers what it shows, the Preview scene left out.
    choose(QStringLiteral("screen:JORV_Screen_1"));
    auto *shows = f.find<QComboBox>(QStringLiteral("studio3DPartScreen"));
    QVERIFY(shows);
    QCOMPARE(shows->itemText(shows->count() - 1), QStringLiteral("Scene: Guest"));
    QCOMPARE(shows->findText(QStringLiteral("Scene: Talk - view 2")), -1);
    shows->setCurrentIndex(shows->count() - 1);
    emit shows->activated(shows->count() - 1);
    // The choice reaches the scene a little later, so the check is repeated until it is there or
    // time runs out.
    QTRY_COMPARE(Studio3D::readSetup(f.main.scenes[0].sources[0].text).screens.value("JORV_Screen_1"), qint64(7));
    QCOMPARE(f.window->workingSetup().screens.value("JORV_Screen_1"), qint64(7));
}

namespace {

// The studio seen from 8 m in front, the two people 3 m apart.
Studio3D::Setup frontView()
{
    Studio3D::Setup s;
    s.camsMade = true;
    s.free = true;
    s.position = QVector3D(0, 1.6f, 8);
    s.target = QVector3D(0, 1.0f, 0);
    s.lens = 35;
    return s;
}

// The pixel at which a point of the studio appears, to aim the mouse at it. Dividing by w gives -1
// to 1 across the picture, so x = 0 lands at half the width. Height is turned over, since pixels
// count downward. The point must lie in front of the camera.
QPointF onScreen(Studio3DWindow &w, const QVector3D &p)
{
    const QVector4D c = w.previewView().viewProjection * QVector4D(p, 1);
    const QSize size = w.pictureSize();
    return QPointF(size.width() * (c.x() / c.w() + 1) * 0.5, size.height() * (1 - c.y() / c.w()) * 0.5);
}

} // namespace

void TestStudio3DWindow::mouse()
{
    Fixture f;
    f.inPreview(Studio3D::writeSetup(frontView()));
    // 0.9 m above each place is about the middle of a standing person, clear of the edges.
    const QPointF person1 = onScreen(*f.window, QVector3D(-1.5f, 0.9f, 0));
    const QPointF person2 = onScreen(*f.window, QVector3D(1.5f, 0.9f, 0));
    QCOMPARE(f.window->pickAt(person1).kind, Studio3DWindow::Picked::Person);
    QCOMPARE(f.window->pickAt(person1).index, 0);
    QCOMPARE(f.window->pickAt(person2).index, 1);
    QCOMPARE(f.window->pickAt(QPointF(5, 5)).kind, Studio3DWindow::Picked::None);

    // A drag that starts on a person moves them over the floor; the camera stays.
    f.window->pressAt(person1, false);
    QCOMPARE(f.window->currentPartKey(), QStringLiteral("person:0"));
    QCOMPARE(f.find<QLabel>(QStringLiteral("hint"))->text().isEmpty(), false);
    // Forty pixels to the right move the person along X. The view is straight from the front, so
    // the depth must stay the same.
    f.window->dragTo(person1 + QPointF(40, 0));
    f.window->releaseDrag();
    const Studio3D::Setup moved = f.window->workingSetup();
    // Moving one person stores the places of both; the second entry repeats the place given by the
    // studio file.
    QCOMPARE(moved.places.size(), 2);
    QVERIFY(moved.places[0].x() > -1.4f);
    QVERIFY(std::abs(moved.places[0].z()) < 0.05f);
    QCOMPARE(moved.places[1], QVector3D(1.5f, 0, 0));
    QCOMPARE(moved.position, frontView().position);

    // One that starts on empty studio turns the camera around its target.
    f.window->pressAt(QPointF(5, 5), false);
    QCOMPARE(f.window->picked().kind, Studio3DWindow::Picked::None);
    // Fifty pixels turn the camera by 15 degrees. At 8 m from the target that brings x to about 8
    // x sin(-15 degrees) = -2.07, while target and distance stay the same.
    f.window->dragTo(QPointF(55, 5));
    f.window->releaseDrag();
    const Studio3D::Setup turned = f.window->workingSetup();
    QCOMPARE(turned.target, frontView().target);
    QVERIFY(std::abs(distance(turned.position, turned.target) - distance(frontView().position, frontView().target))
            < 1e-3);
    QVERIFY(turned.position.x() < -1); // turned by -15 degrees about the vertical

    // Panning moves both by one step.
    const QVector3D before = turned.target;
    // Position and target must move by the same step, or panning would also turn the view.
    f.window->panView(10, 0);
    QVERIFY(
        ((f.window->workingSetup().position - turned.position) - (f.window->workingSetup().target - before)).length()
        < 1e-5f);
    QVERIFY(f.window->workingSetup().target != before);

    // Shift and click: the nearest person stands there; a click in the sky does nothing.
    f.window->pressAt(QPointF(5, 5), false);
    // Pressing on empty studio leaves nobody chosen, which the check after placing the person
    // relies on.
    f.window->releaseDrag();
    const QList<QVector3D> places = f.window->workingSetup().places;
    f.window->placePersonAt(QPointF(5, 5));
    QCOMPARE(f.window->workingSetup().places, places);
    const auto model = Studio3D::loadModel(f.studio, nullptr);
    const float floor = model->hasFloor ? model->floorY : 0.0f;
    // A point on the floor 1.4 m from person 2 and much farther from person 1, so it is person 2
    // who must move, without being chosen.
    f.window->placePersonAt(onScreen(*f.window, QVector3D(2.5f, floor, 1)));
    QVERIFY((f.window->workingSetup().places[1] - QVector3D(2.5f, floor, 1)).length() < 0.01f);
    QCOMPARE(f.window->picked().kind, Studio3DWindow::Picked::None);

    // Lifting stops at 5 m and at -3 m.
    f.window->pressAt(onScreen(*f.window,
                               QVector3D(-1.5f, 0.9f, 0)
                                   + (f.window->workingSetup().places[0] - QVector3D(-1.5f, 0, 0))),
                      true);
    QCOMPARE(f.window->picked().kind, Studio3DWindow::Picked::Person);
    f.window->moveChosen(QVector3D(0, 10, 0));
    QCOMPARE(f.window->workingSetup().lifts.value(0), 5.0);
    // The 20 m count from the capped 5 m, not from 10: 5 - 20 = -15, which is stopped at -3.
    f.window->moveChosen(QVector3D(0, -20, 0));
    QCOMPARE(f.window->workingSetup().lifts.value(0), -3.0);
    f.window->releaseDrag();
}

void TestStudio3DWindow::wheelOnPeople_data()
{
    QTest::addColumn<bool>("turn");
    QTest::addColumn<double>("start");
    QTest::addColumn<double>("steps");
    QTest::addColumn<double>("expected");
    // One step makes the person 1.08 times as big: 2.4 m becomes 2.59 m. Three steps from 7.9 m
    // would give 9.95 m and stop at 8; four steps down from 0.55 m would give 0.40 m and stop at
    // 0.5.
    QTest::newRow("bigger") << false << 2.4 << 1.0 << 2.4 * 1.08;
    QTest::newRow("never above 8 m") << false << 7.9 << 3.0 << 8.0;
    QTest::newRow("never below 0.5 m") << false << 0.55 << -4.0 << 0.5;
    // One step turns by 5 degrees, and the angle is kept within half a turn to either side: 178 +
    // 5 = 183 becomes -177.
    QTest::newRow("turn wraps at 180") << true << 178.0 << 1.0 << -177.0;
    QTest::newRow("turn back") << true << -178.0 << -1.0 << 177.0;
}

void TestStudio3DWindow::wheelOnPeople()
{
    QFETCH(bool, turn);
    QFETCH(double, start);
    QFETCH(double, steps);
    QFETCH(double, expected);
    Fixture f;
    Studio3D::Setup s = frontView();
    if (turn)
        s.turns = {start};
    else
        s.sizes = {start};
    f.inPreview(Studio3D::writeSetup(s));
    // Aims 0.15 m above the floor, low enough to hit the smallest person as well: a picture of
    // 0.55 m has a body of about 0.44 m.
    f.window->scaleAt(onScreen(*f.window, QVector3D(-1.5f, 0.15f, 0)), steps, turn);
    QCOMPARE(f.window->picked().index, 0);
    const Studio3D::Setup after = f.window->workingSetup();
    QVERIFY(std::abs((turn ? after.turns.value(0) : after.sizes.value(0)) - expected) < 1e-9);
    // The wheel on the studio walks the camera instead.
    f.window->scaleAt(QPointF(5, 5), 1, false);
    // The same wheel step on empty studio brings the camera nearer by the factor 0.88 and leaves
    // the target where it was.
    QVERIFY(std::abs(distance(f.window->workingSetup().position, s.target) - distance(s.position, s.target) * 0.88)
            < 1e-3);
}

void TestStudio3DWindow::blender()
{
    Fixture f;
    const QString bin = f.data.subdir(QStringLiteral("bin"));
    const QString fake = QDir(bin).filePath(QStringLiteral("blender"));
    const QString glb = f.data.filePath(QStringLiteral("made.glb"));
    writeFile(glb, studioGlb());
    // Speaks the script's protocol; writes the studio after the last "--"
    // argument when told to, and records its arguments.
    writeFile(fake,
              QStringLiteral("#!/bin/sh\n"
                             "echo \"$@\" > \"%1/args\"\n"
                             "echo \"TMPDIR=$TMPDIR\" >> \"%1/args\"\n"
                             "out=\"\"; seen=0; for a in \"$@\"; do if [ $seen = 1 ] && [ -z \"$out\" ]; then "
                             "out=\"$a\"; fi; [ \"$a\" = \"--\" ] && seen=1; done\n"
                             "echo \"STEPS 5\"; echo \"BAKED Floor 512 1.0\"; echo \"BAKED Wall 1024 2.0\"\n"
                             "read line\n"
                             "[ \"$line\" = hang ] && sleep 30\n"
                             "[ \"$line\" = fail ] && exit 3\n"
                             "cp \"%2\" \"$out\"\n")
                  .arg(f.data.path(), glb)
                  .toUtf8());
    // Without the right to execute it the script would not be found as a program.
    QFile::setPermissions(fake, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray oldPath = qgetenv("PATH");
    // The folder goes in front of the old search path, so the script is found before an installed
    // Blender, while sh, cp and sleep remain reachable.
    qputenv("PATH", QFile::encodeName(bin) + ":" + oldPath);
    const QString folder = f.window->studiosFolder();
    // A studio with the name the conversion will use. The failed runs must leave it alone.
    writeFile(QDir(folder).filePath("Set.glb"), "the old studio");

    // The successful answer comes last, since it replaces the old studio that the two failures are
    // checked against.
    for (const QByteArray &answer : {QByteArray("fail"), QByteArray("hang"), QByteArray("ok")}) {
        // The script sleeps for 30 s on "hang", so the 500 ms limit has to end that run; the
        // others get plenty of time.
        f.window->setConversionLimit(answer == "hang" ? 500 : 20000);
        // The suffix is in capitals to check that the case of .blend does not matter.
        f.window->openStudioFile(f.data.filePath(QStringLiteral("Set.BLEND")));
        QVERIFY(f.window->converting());
        // The script has reported five steps and two baked parts and now waits for a line, so the
        // status stands still at "2 of 5".
        QTRY_COMPARE(f.window->statusText(), QStringLiteral("Baking the light: 2 of 5..."));
        f.window->convertBlendFile(f.data.filePath(QStringLiteral("Other.blend"))); // ignored while running
        // The process is a child of the window, which lets the test write the answer to its input
        // and so decide how the run ends.
        QProcess *process = f.window->findChild<QProcess *>();
        QVERIFY(process);
        process->write(answer + "\n");
        QTRY_VERIFY_WITH_TIMEOUT(!f.window->converting(), 10000);
        QFile placed(QDir(folder).filePath("Set.glb"));
        QVERIFY(placed.open(QIODevice::ReadOnly));
        if (answer == "ok") {
            QCOMPARE(f.window->statusText(), QStringLiteral("1 cameras, 1 live screens, 2 places for people."));
            QCOMPARE(placed.readAll(), studioGlb());
        } else {
            QCOMPARE(f.window->statusText(),
                     QStringLiteral("The studio could not be prepared from this file: save it as .glb and choose "
                                    "that file."));
            QCOMPARE(placed.readAll(), QByteArray("the old studio"));
        }
    }
    // The script starts the file afresh in each run, so it holds the arguments of the last one,
    // the run that succeeded.
    QFile args(f.data.filePath("args"));
    QVERIFY(args.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(args.readAll()).split(QLatin1Char('\n'));
    QVERIFY(
        lines[0].startsWith(QStringLiteral("-b --disable-autoexec %1 --python ").arg(f.data.filePath("Set.BLEND"))));
    QVERIFY(lines[0].endsWith(QLatin1String(".glb bake")));
    // Skips the seven characters of "TMPDIR=".
    const QString tmp = lines[1].mid(7);
    QVERIFY(!tmp.isEmpty());
    QVERIFY(!QFileInfo::exists(tmp)); // the private folder goes with the run

    // Without Blender on the search path.
    qputenv("PATH", "/nonexistent");
    // The search path now leads nowhere, so the file is refused with a message and no conversion
    // starts.
    f.window->openStudioFile(f.data.filePath(QStringLiteral("Set.blend")));
    QCOMPARE(f.window->statusText(),
             QStringLiteral("This .blend file cannot be opened on this computer: save the "
                            "studio as .glb and choose that file."));
    qputenv("PATH", oldPath);
}

void TestStudio3DWindow::blenderInProgramFiles_data()
{
    QTest::addColumn<QStringList>("installed"); // under ProgramFiles, then "|" and under ProgramW6432
    QTest::addColumn<QString>("chosen");
    QTest::newRow("newest version") << QStringList{"Blender 3.6", "Blender 4.2"} << "Blender 4.2";
    // Compared as text, "4.9" would come after "4.10"; compared by number, 10 is more than 9.
    QTest::newRow("by number, not by name") << QStringList{"Blender 4.10", "Blender 4.9"} << "Blender 4.10";
    QTest::newRow("no version counts 0") << QStringList{"Daily", "Blender 2.93"} << "Blender 2.93";
    // Both folders are searched before the choice is made, so the newer version in the second one
    // wins.
    QTest::newRow("both folders") << QStringList{"Blender 3.0", "|", "Blender 3.1"} << "Blender 3.1";
    // A name that ends in "-" gets a folder but no blender.exe, so version 5.0 must be passed over
    // despite its number.
    QTest::newRow("a folder without the program") << QStringList{"Blender 5.0-", "Blender 3.3"} << "Blender 3.3";
    QTest::newRow("none") << QStringList{} << "";
}

void TestStudio3DWindow::blenderInProgramFiles()
{
    QFETCH(QStringList, installed);
    QFETCH(QString, chosen);
    testsupport::TempDataDir data;
    const QByteArray oldPath = qgetenv("PATH");
    // Keeps an installed Blender on the search path from being found first, so the result comes
    // from the two folders.
    qputenv("PATH", "/nonexistent");
    const QString roots[] = {data.subdir(QStringLiteral("pf")), data.subdir(QStringLiteral("pf64"))};
    qputenv("ProgramFiles", QFile::encodeName(roots[0]));
    qputenv("ProgramW6432", QFile::encodeName(roots[1]));
    int root = 0;
    for (const QString &name : installed) {
        if (name == QLatin1String("|")) {
            root = 1;
            continue;
        }
        const QString folder = QDir(roots[root]).filePath(QStringLiteral("Blender Foundation/") + name);
        QVERIFY(QDir().mkpath(folder));
        if (!name.endsWith(QLatin1Char('-')))
            writeFile(QDir(folder).filePath(QStringLiteral("blender.exe")), "MZ");
    }
    const QString found = BlenderImport::findBlender();
    // The environment is put back before the comparison, because a failed QCOMPARE leaves the
    // function at once and would pass the changes on to the next tests.
    qputenv("PATH", oldPath);
    qunsetenv("ProgramFiles");
    qunsetenv("ProgramW6432");
    // The version folder is the one that holds the program. When nothing is found the path is
    // empty, and the directory of an empty path is ".".
    QCOMPARE(QFileInfo(found).dir().dirName(), chosen.isEmpty() ? QStringLiteral(".") : chosen);
}

// Only where Blender is installed: a small .blend made by Blender itself is
// converted with baking at one sample and read back.
void TestStudio3DWindow::realBlender()
{
    const QString blender = QStandardPaths::findExecutable(QStringLiteral("blender"));
    if (blender.isEmpty())
        QSKIP("Blender is not installed");
    Fixture f;
    const QString blend = f.data.filePath(QStringLiteral("Small.blend"));
    QProcess make;
    // Makes a scene with one floor, one screen, one place and one camera, the counts the status
    // line must report after the conversion. The factory settings keep the user's own start-up
    // file out of it.
    make.start(blender,
               {QStringLiteral("-b"), QStringLiteral("--factory-startup"), QStringLiteral("--python-expr"),
                QStringLiteral(
                    "import bpy\n"
                    "bpy.ops.wm.read_factory_settings(use_empty=True)\n"
                    "bpy.ops.mesh.primitive_plane_add(size=8)\n"
                    "bpy.context.object.name='Floor'\n"
                    "bpy.ops.mesh.primitive_plane_add(size=2, location=(0, 1.5, -3), rotation=(1.5708, 0, 0))\n"
                    "bpy.context.object.name='JORV_Screen_1'\n"
                    "bpy.ops.object.empty_add(location=(0, 0, 0))\n"
                    "bpy.context.object.name='JORV_Talent_1'\n"
                    "bpy.ops.object.camera_add(location=(0, -6, 1.6), rotation=(1.5708, 0, 0))\n"
                    "bpy.context.object.name='Front'\n"
                    "bpy.ops.wm.save_as_mainfile(filepath=r'%1')\n")
                    .arg(blend)});
    QVERIFY(make.waitForFinished(120000));
    // Blender's output is the failure message, since a script that failed shows itself only by the
    // missing file.
    QVERIFY2(QFileInfo::exists(blend), make.readAll().constData());
    // Set in this process's environment, which the started Blender inherits, so it must be in
    // place before the file is opened.
    qputenv("JORV_BAKE_SAMPLES", "1");
    // Shorter than the 290 s the test waits below, so a run that takes too long is ended by the
    // window's own limit and reported in its status.
    f.window->setConversionLimit(280000);
    f.window->openStudioFile(blend);
    QVERIFY(f.window->converting());
    QTRY_VERIFY_WITH_TIMEOUT(!f.window->converting(), 290000);
    qunsetenv("JORV_BAKE_SAMPLES");
    QCOMPARE(f.window->statusText(), QStringLiteral("1 cameras, 1 live screens, 1 places for people."));
    QVERIFY(QFileInfo::exists(QDir(f.window->studiosFolder()).filePath(QStringLiteral("Small.glb"))));
}

QTEST_MAIN(TestStudio3DWindow)
#include "tst_studio3dwindow.moc"
