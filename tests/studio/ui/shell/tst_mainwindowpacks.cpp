// The main window's effect packs window and marketplace start, and the slide
// commands that step the slideshows on air, on a real MainWindow.
#include "studio/app/database.h"
#include "studio/app/sealedpack.h"
#include "studio/engine/colorkey.h"
#include "studio/graphics/studio3d/slides.h"
#include "studio/graphics/weatherwindow.h"
#include "studio/ui/content/contentarea.h"
#include "studio/ui/content/effectpackswindow.h"
#include "studio/ui/control/shortcutsarea.h"
#include "studio/ui/shell/mainwindow.h"
#include "studio/ui/workspace/toolwindowsarea.h"
#include "tests/support/tempdatadir.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonObject>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QTest>
#include <QTimer>

namespace {

// Runs a real MainWindow on a temporary database and follows effect packs from a file on disk to
// the scene in Preview, then the marketplace hook and the slideshow commands. writePack seals a
// JSON object into a pack file, and PackStudio puts one beside a scene with five kinds of layer.
// The tests add and apply that pack through the window, then compare the live scene with what the
// database holds. A failed write gives an empty path, which the first test checks before it goes
// on.
QString writePack(const QString &path, QJsonObject root)
{
    // The object is passed by value, so the format mark is added to a copy and the caller's object
    // stays as it was.
    root.insert(QStringLiteral("format"), QStringLiteral("jorv-effect-pack"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(SealedPack::seal(root)) < 0)
        return {};
    return path;
}

Source layer(int kind, bool visible = false)
{
    Source s;
    s.kind = kind;
    s.visible = visible; // hidden: no device or network is opened for it
    return s;
}

// A studio whose first scene holds one layer of each kind an effect pack may touch or must leave.
struct PackStudio
{
    // Declared first, so it is destroyed last: the folder must outlive the database that is open
    // inside it.
    testsupport::TempDataDir dir;
    Database db;
    qint64 scene = 0;
    QString outside;

    PackStudio()
    {
        // No editor packs of the machine's user in the list.
        qputenv("JORV_EDITOR_EFFECTS", dir.subdir(QStringLiteral("editor")).toUtf8());
        // The database has a subfolder of its own, apart from "downloads", so a pack copied beside
        // it can be told from the file it came from.
        QVERIFY(db.open(dir.subdir(QStringLiteral("data")), nullptr));
        scene = db.addScene(QStringLiteral("Studio"));
        // The order matters: the expected results in the first test are listed by these positions,
        // from Camera at 0 to Screen at 4.
        for (int kind : {int(SourceKind::Camera), int(SourceKind::Image), int(SourceKind::VideoFile),
                         int(SourceKind::Network), int(SourceKind::Screen)})
            db.addSource(scene, layer(kind));
        // The pack changes two things that land in different places: the key colour goes to single
        // layers and the brightness to the scene's effects.
        outside = writePack(QDir(dir.subdir(QStringLiteral("downloads"))).filePath(QStringLiteral("green.jvpxf")),
                            {{"name", "Green"}, {"fx", QJsonObject{{"key", "#00ff00"}, {"brightness", 20}}}});
    }
    // Loads the scenes afresh from the database, so a change that reached only the window's own
    // copy does not show here.
    QList<Source> stored() const
    {
        for (const Scene &s : db.loadScenes())
            if (s.id == scene)
                return s.sources;
        // An unknown scene gives an empty list, which the size check in the first test catches
        // before the layers are indexed.
        return {};
    }
};

bool keyed(const Source &s)
{
    // A layer's colour key is kept as text in the source itself, so it has to be parsed to see
    // whether it is on.
    return ColorKey::fromString(s.text).enabled;
}

} // namespace

class TestMainWindowPacks : public QObject
{
    Q_OBJECT
private slots:
    void keyOpensTheWindowAndAPackReachesPreview();
    void refusedWhileRecording();
    void weatherMarketplaceGoesThroughTheHook();
    void slideCommandsStepTheSlidesOnAir();
};

void TestMainWindowPacks::keyOpensTheWindowAndAPackReachesPreview()
{
    PackStudio studio;
    QVERIFY(!studio.outside.isEmpty());
    {
        // The inner block destroys this window before a second one is made on the same database,
        // as closing and starting the studio again would.
        MainWindow w(&studio.db);
        w.sceneState()->selectRow(0);
        w.findChild<QPushButton *>(QStringLiteral("effectPacksKey"))->click();
        EffectPacksWindow *packs = w.content()->effectPacksWindow();
        QVERIFY(packs->isVisible());
        QCOMPARE(packs->parent(), &w);
        QVERIFY(packs->addPackFile(studio.outside));
        QCOMPARE(packs->status(), QStringLiteral("Green is added."));
        // Kept in the studio's own folder beside its database, not where the file came from.
        const QString kept = QDir(studio.db.folder()).filePath(QStringLiteral("effects/green.jvpxf"));
        QVERIFY2(QFileInfo::exists(kept), qPrintable(kept));
        // Both paths are made canonical first, because a temporary folder may be reached through a
        // symbolic link and the plain strings could then differ.
        QCOMPARE(QFileInfo(packs->packs().at(packs->currentRow()).path).canonicalFilePath(),
                 QFileInfo(kept).canonicalFilePath());

        // Acts on the scene in Preview, which is why row 0 was selected before the window was
        // opened.
        QVERIFY(packs->applyRow(packs->currentRow()));
        QCOMPARE(packs->status(), QStringLiteral("Green is on the scene in Preview."));
        const Scene scene = w.sceneState()->scenes().first();
        QCOMPARE(scene.effects.brightness, 20);
        const QList<Source> sources = studio.stored();
        QCOMPARE(sources.size(), 5);
        const bool expected[] = {true, false, true, true, false}; // cameras, videos and IP cameras only
        // Each layer is checked twice, in the database and in the live scene, so a change that is
        // shown but not saved, or saved but not shown, fails.
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(keyed(sources[i]), expected[i]);
            QCOMPARE(keyed(scene.sources[i]), expected[i]);
        }
        // The pack's "#00ff00" arrives as full green, so the colour is carried over and not just
        // the switch.
        QCOMPARE(ColorKey::fromString(sources[0].text).color, QColor(0, 255, 0));
    }
    // A later start lists the kept pack and shows the scene as it was left.
    MainWindow again(&studio.db);
    // One pack and no more: the copy kept beside the database is listed, and the original in
    // "downloads" does not add a second entry.
    QCOMPARE(again.content()->effectPacksWindow()->packs().size(), 1);
    QCOMPARE(again.content()->effectPacksWindow()->packs().first().name, QStringLiteral("Green"));
    QCOMPARE(again.sceneState()->scenes().first().effects.brightness, 20);
    QVERIFY(keyed(again.sceneState()->scenes().first().sources[0]));
}

void TestMainWindowPacks::refusedWhileRecording()
{
    PackStudio studio;
    MainWindow w(&studio.db);
    w.sceneState()->selectRow(0);
    EffectPacksWindow *packs = w.content()->effectPacksWindow();
    QVERIFY(packs->addPackFile(studio.outside));
    w.recordings()->configureTestRecording(studio.dir.subdir(QStringLiteral("rec")), QStringLiteral("ts"), 240, 800);
    // From here the studio counts as busy. The pack was added before this, so what gets refused
    // below is applying it.
    QVERIFY(w.recordings()->startRecording());
    QString told;
    // The message box blocks inside applyRow, so the timer must be set before that call. It fires
    // in the box's own event loop, notes the text and closes the box, without which the test would
    // hang.
    QTimer::singleShot(200, [&told] {
        // If no box is open, the text stays empty and the check after applyRow fails.
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            told = box->text();
            box->accept();
        }
    });
    // True here does not mean the scene was changed. The refusal shows in the status text and its
    // colour, and in the layers checked below.
    QVERIFY(packs->applyRow(0));
    QVERIFY(told.startsWith(QStringLiteral("The studio cannot be changed while you are live")));
    QCOMPARE(packs->status(), QStringLiteral("The scene cannot be changed now."));
    QVERIFY(packs->findChild<QLabel *>(QStringLiteral("effectPacksStatus"))->styleSheet().contains("#e8202e"));
    w.recordings()->stopRecording();
    // Neither the database nor the live scene may carry any part of the pack, so a refusal must
    // come before the first change.
    for (const Source &s : studio.stored())
        QVERIFY(!keyed(s));
    QCOMPARE(w.sceneState()->scenes().first().effects.brightness, 0);
}

void TestMainWindowPacks::weatherMarketplaceGoesThroughTheHook()
{
    PackStudio studio;
    MainWindow w(&studio.db);
    // The weather window is looked up only after this call, which opens its settings.
    w.toolWindows()->openWeatherSettings(0);
    auto *weather = w.findChild<WeatherWindow *>();
    QVERIFY(weather);
    int calls = 0;
    // The hook is replaced on the effect packs window but called through the weather window, so
    // the count shows that the two share one way in.
    w.content()->effectPacksWindow()->openMarketplace = [&calls](QString *why) {
        ++calls;
        *why = QStringLiteral("not here");
        return false;
    };
    QString why;
    QVERIFY(!weather->openMarketplace(&why));
    QCOMPARE(calls, 1);
    QCOMPARE(why, QStringLiteral("not here"));
    // Swapped after the weather window has already used the first hook. The second result shows
    // that the hook is looked up at each call and not kept from before.
    w.content()->effectPacksWindow()->openMarketplace = [&calls](QString *) {
        ++calls;
        return true;
    };
    QVERIFY(weather->openMarketplace(&why));
    QCOMPARE(calls, 2);
}

void TestMainWindowPacks::slideCommandsStepTheSlidesOnAir()
{
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.subdir(QStringLiteral("data")), nullptr));
    const QString folder = dir.subdir(QStringLiteral("pictures"));
    // Three pictures are enough to tell a step back that wraps round from one that stops at the
    // first picture.
    for (int i = 1; i <= 3; ++i) {
        QImage picture(32, 18, QImage::Format_RGB32);
        picture.fill(QColor(i * 60, 0, 0));
        QVERIFY(picture.save(QDir(folder).filePath(QStringLiteral("slide%1.png").arg(i))));
    }
    // A first scene without slides, so Preview can be moved off the slideshow while it stays on
    // air.
    db.addScene(QStringLiteral("Other"));
    const qint64 scene = db.addScene(QStringLiteral("Slides"));
    Source show = layer(int(SourceKind::Slideshow), true);
    show.path = folder;
    show.text = QStringLiteral("0"); // by hand
    // The source's id is the key under which Slides keeps the position, so the test reads the
    // slideshow without going through the window.
    const qint64 id = db.addSource(scene, show);
    MainWindow w(&db);
    w.sceneState()->selectRow(1);
    QVERIFY(w.sceneState()->cutToProgram());
    w.sceneState()->selectRow(0); // Preview elsewhere: the commands step what is on air
    QCOMPARE(Slides::position(id).index, 0);
    // Stepping back from the first picture wraps to the last, 0 to 2. The two steps forward then
    // go 2 to 0 to 1.
    QVERIFY(w.shortcuts()->runCommand(QStringLiteral("slidePrev")));
    QCOMPARE(Slides::position(id).index, 2);
    QVERIFY(w.shortcuts()->runCommand(QStringLiteral("slideNext")));
    QVERIFY(w.shortcuts()->runCommand(QStringLiteral("slideNext")));
    QCOMPARE(Slides::position(id).index, 1);
    // Their keys are the table's.
    QShortcut *next = nullptr;
    QShortcut *previous = nullptr;
    // The shortcuts are found by their key, so a command bound to another key leaves a null
    // pointer and fails the check after the loop.
    for (QShortcut *s : w.findChildren<QShortcut *>()) {
        if (s->key() == QKeySequence(QStringLiteral("]")))
            next = s;
        if (s->key() == QKeySequence(QStringLiteral("[")))
            previous = s;
    }
    QVERIFY(next && previous);
    // Sending the signal directly needs no window focus, which a real key press would. The
    // positions go from 1 to 2 and back to 1.
    emit next->activated();
    QCOMPARE(Slides::position(id).index, 2);
    emit previous->activated();
    QCOMPARE(Slides::position(id).index, 1);
}

QTEST_MAIN(TestMainWindowPacks)
#include "tst_mainwindowpacks.moc"
