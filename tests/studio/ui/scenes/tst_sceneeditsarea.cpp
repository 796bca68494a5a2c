// The scene edits on their own, without the main window: a test database, the
// real scene state over a rundown list, the sources window and the monitors,
// and host callbacks that note what the area asked of the shell.
#include "studio/ui/scenes/sceneeditsarea.h"

#include "studio/app/database.h"
#include "studio/audio/audiocapture.h"
#include "studio/engine/kinds/builtinsourcekinds.h"
#include "studio/engine/livedestination.h"
#include "studio/engine/liveengine.h"
#include "studio/model/studiocontext.h"
#include "studio/sources/capturehub.h"
#include "studio/ui/content/sourceswindow.h"
#include "studio/ui/scenes/effectsdialog.h"
#include "studio/ui/scenes/scenestatearea.h"
#include "studio/ui/widgets/previewwidget.h"
#include "tests/support/englishforms.h"
#include "tests/support/quietscenestatehost.h"
#include "tests/support/tempdatadir.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QListWidget>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include <memory>

namespace {

// Runs the scene edits against a real database and scene state, with the shell replaced by
// callbacks that write down what they are asked. Each test builds a fresh stub holding three
// scenes, Desk, Guest and Wide, with layers A, B and C in Guest. An edit goes in through the edits
// object, and its result is read from the scene state, from the database or from the recorded
// calls. Scene state and scene edits call each other, so the order in which the stub builds and
// wires them matters.
struct Stub
{
    // Declared before the database, so it is destroyed after it: the folder outlives the open
    // database.
    testsupport::TempDataDir dir;
    Database db;
    std::shared_ptr<const StudioContext> context = std::make_shared<StudioContext>();
    BroadcastSettings settings;
    std::array<QString, 2> stingers{QStringLiteral("builtin:0"), QStringLiteral("builtin:2")};
    AudioCapture audio;
    CaptureHub hub{&audio, context};
    LiveEngine engine{&hub, nullptr};
    QListWidget rundown;
    SourcesWindow sources;
    EffectsDialog effects;
    PreviewWidget preview;
    PreviewWidget program;
    std::unique_ptr<SceneStateArea> state;
    // Declared after the scene state whose raw pointer it is given, so it is destroyed first,
    // while that pointer still holds.
    std::unique_ptr<SceneEditsArea> edits;
    QList<qint64> ids;
    QStringList calls;
    QList<QUrl> dropped;
    QList<qint64> family; // what the 3D studio adds to a delete
    // The reply to each question the area asks; false means the user cancelled.
    bool answer = true;

    Stub()
    {
        QVERIFY(db.open(dir.path(), nullptr));
        // Clears whatever scenes the opened database holds, so that the three added next are rows
        // 0, 1 and 2 and ids can be indexed by row.
        for (const Scene &s : db.loadScenes())
            db.deleteScene(s.id);
        ids = {db.addScene(QStringLiteral("Desk")), db.addScene(QStringLiteral("Guest")),
               db.addScene(QStringLiteral("Wide"))};
        // Only Guest, row 1, gets layers, at indexes 0 to 2. Desk stays empty, which the sound
        // track test relies on.
        for (const char *name : {"A", "B", "C"}) {
            Source s;
            s.kind = int(SourceKind::Image);
            s.name = QString::fromLatin1(name);
            s.visible = true;
            s.rect = QRectF(0, 0, 0.5, 0.5);
            db.addSource(ids[1], s);
        }
        state = std::make_unique<SceneStateArea>(SceneStateArea::Services{context, &db, &audio, &hub, &engine},
                                                 stateHost());
        state->setRundown(&rundown);
        // Built after the scene state because its services take that object's address.
        edits = std::make_unique<SceneEditsArea>(SceneEditsArea::Services{&db, &hub, &engine, state.get()}, host());
        edits->wire({&rundown, &sources, &effects, &preview, &program});
        // Loads last, so a flushEdits or refreshScenePanels callback made from here on finds the
        // edits built and wired.
        state->reloadScenes();
    }

    // The scene state's panels are the scene edits' once those exist.
    SceneStateArea::Host stateHost()
    {
        SceneStateArea::Host h = testsupport::quietSceneStateHost(&settings, &stingers);
        // The scene state exists before the edits do, so both callbacks look at edits when they
        // are called and do nothing while it is null.
        h.flushEdits = [this] {
            if (edits)
                edits->flushEdits();
        };
        h.refreshScenePanels = [this](int row) {
            if (edits)
                edits->refreshScenePanels(row);
        };
        return h;
    }

    SceneEditsArea::Host host()
    {
        SceneEditsArea::Host h;
        h.videoHeight = [] { return 1080; };
        h.overlaySources = [] { return QList<Source>(); };
        // Works on its own copy of the list and appends the ids in family, skipping the excluded
        // one and those already there. With Guest in the list and Wide in family it returns both,
        // so no scene is listed twice.
        h.studio3DFamily = [this](QList<qint64> list, qint64 excluded) {
            for (qint64 id : std::as_const(family))
                if (id != excluded && !list.contains(id))
                    list.append(id);
            return list;
        };
        // Notes the scene's row in place of its database id, so the tests can expect fixed text:
        // deleting Guest gives "forget 1".
        h.forgetStudio3DLinks = [this](qint64 id) { calls << QStringLiteral("forget %1").arg(ids.indexOf(id)); };
        h.informScene = [this](const QString &title, const QString &text) { calls << title + QLatin1Char('|') + text; };
        // The question is noted before the reply is given, so a cancelled one shows up in calls
        // too.
        h.askSceneQuestion = [this](const QString &title, const QString &question) {
            calls << title + QLatin1Char('|') + question;
            return answer;
        };
        h.saveDueSettings = [this] { calls << QStringLiteral("save"); };
        h.openVirtualStudioSet = [this](const QString &studio) { calls << QStringLiteral("set ") + studio; };
        h.openStudio3DWindow = [this] { calls << QStringLiteral("3d"); };
        h.openWeatherSettings = [this](qint64) { calls << QStringLiteral("weather"); };
        h.addDroppedFiles = [this](const QList<QUrl> &urls) { dropped += urls; };
        return h;
    }

    // Reads from the database, not from the scene state, so it shows what was stored. A scene that
    // is no longer there gives an empty list.
    QStringList layerNames(int row) const
    {
        QStringList names;
        for (const Scene &scene : db.loadScenes())
            if (scene.id == ids[row])
                for (const Source &s : scene.sources)
                    names << s.name;
        return names;
    }
    QStringList sceneNames() const
    {
        QStringList names;
        for (const Scene &scene : db.loadScenes())
            names << scene.name;
        return names;
    }
};

} // namespace

class TestSceneEditsArea : public QObject
{
    Q_OBJECT
    testsupport::EnglishForms m_english; // as the studio starts in English
private slots:
    // Runs once before all the tests, so the built-in kinds are registered when the first stub
    // adds its image layers.
    void initTestCase() { registerBuiltinSourceKinds(); }
    void movedLayerStaysSelected_data();
    void movedLayerStaysSelected();
    void deleteKeepsTheSceneOnAir_data();
    void deleteKeepsTheSceneOnAir();
    void soundTrackAddedReplacedAndCleared();
    void monitorDragIsStoredWhenItEnds();
    void droppedFilesGoToTheHost();
};

void TestSceneEditsArea::movedLayerStaysSelected_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("delta");
    QTest::addColumn<QStringList>("order");
    QTest::addColumn<int>("selected");
    // A goes from index 0 to 1 and changes places with B, and the selection follows it to 1.
    QTest::newRow("up") << 0 << 1 << QStringList{"B", "A", "C"} << 1;
    // B would land on 1 + 5 = 6; the move stops at the last index, 2.
    QTest::newRow("kept in range") << 1 << 5 << QStringList{"A", "C", "B"} << 2;
    // C goes from 2 to 2 - 2 = 0, and A and B each shift one place up.
    QTest::newRow("down") << 2 << -2 << QStringList{"C", "A", "B"} << 0;
}

void TestSceneEditsArea::movedLayerStaysSelected()
{
    QFETCH(int, index);
    QFETCH(int, delta);
    QFETCH(QStringList, order);
    QFETCH(int, selected);
    Stub s;
    s.state->selectRow(1);
    s.edits->moveSource(index, delta);
    // Checked in the database first, then in the scene state: a move must reach both without
    // losing a layer.
    QCOMPARE(s.layerNames(1), order);
    QCOMPARE(s.state->selectedScene()->sources.size(), 3);
    QCOMPARE(s.sources.selectedLayer(), selected);
    // Already at the edge: nothing is stored.
    s.edits->moveSource(0, -1);
    QCOMPARE(s.layerNames(1), order);
}

void TestSceneEditsArea::deleteKeepsTheSceneOnAir_data()
{
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<QList<int>>("family");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QStringList>("remaining");
    QTest::newRow("one") << QList<int>{1} << QList<int>{} << QStringLiteral("Delete \"Guest\" and its sources?")
                         << QStringList{"Desk", "Wide"};
    // Only Guest is selected, but the family adds Wide, so two scenes go and the question counts
    // the extra one.
    QTest::newRow("with its 3D views") << QList<int>{1} << QList<int>{2}
                                       << QStringLiteral(
                                              "Delete \"Guest\" and the 1 scene made from it in the 3D studio?")
                                       << QStringList{"Desk"};
    // Row 0 is on Program and is left out, so two selected rows become one scene in the question.
    QTest::newRow("several, Program among them")
        << QList<int>{0, 2} << QList<int>{}
        << QStringLiteral("Delete 1 scene and its sources?\nThe scene on air stays.")
        << QStringList{"Desk", "Guest"};
}

void TestSceneEditsArea::deleteKeepsTheSceneOnAir()
{
    QFETCH(QList<int>, rows);
    QFETCH(QList<int>, family);
    QFETCH(QString, question);
    QFETCH(QStringList, remaining);
    Stub s;
    // The remaining steps count on Desk being on Program right after loading, without the test
    // putting it there.
    QCOMPARE(s.state->programSceneId(), s.ids[0]);
    for (int row : std::as_const(family))
        s.family << s.ids[row];
    // In a list widget's default single selection, selecting row 2 would drop row 0 again.
    s.rundown.setSelectionMode(QAbstractItemView::ExtendedSelection);
    s.rundown.setCurrentRow(rows.first());
    for (int row : std::as_const(rows))
        s.rundown.item(row)->setSelected(true);
    // Effects stored for Wide, so that the last check can see whether deleting the scene clears
    // them.
    s.db.setSetting(QStringLiteral("effects/%1").arg(s.ids[2]), QStringLiteral("{\"brightness\":20}"));

    // Cancelled: nothing goes.
    s.answer = false;
    s.edits->deleteScenes(true);
    // The question is the sole entry, so cancelling leads to no save and no forgotten links.
    QCOMPARE(s.calls, QStringList{QStringLiteral("Delete scene|") + question});
    QCOMPARE(s.sceneNames().size(), 3);

    s.calls.clear();
    // The answer is still false here: with this argument the scenes are deleted without a
    // question.
    s.edits->deleteScenes(false);
    QCOMPARE(s.sceneNames(), remaining);
    QCOMPARE(s.state->scenes().size(), remaining.size());
    QCOMPARE(s.state->programSceneId(), s.ids[0]);
    // The save is the first call noted, ahead of any "forget" entry, so due settings are stored
    // before the scenes go.
    QCOMPARE(s.calls.first(), QStringLiteral("save"));
    // Each deleted scene's 3D links are forgotten, no other's.
    const QStringList names{QStringLiteral("Desk"), QStringLiteral("Guest"), QStringLiteral("Wide")};
    // Checks both directions: a deleted scene must have its entry and a kept one must not. In the
    // first case "forget 1" is there, "forget 0" and "forget 2" are not.
    for (int row = 0; row < names.size(); ++row)
        QCOMPARE(s.calls.contains(QStringLiteral("forget %1").arg(row)), !remaining.contains(names[row]));
    // The setting is emptied to a bare JSON object, not left with the old brightness.
    if (!remaining.contains(QStringLiteral("Wide")))
        QCOMPARE(s.db.setting(QStringLiteral("effects/%1").arg(s.ids[2])).toString(), QStringLiteral("{}"));
}

void TestSceneEditsArea::soundTrackAddedReplacedAndCleared()
{
    Stub s;
    // Finds the layer for track 2 by its text. The pointer leads into the scene's own list, so it
    // is looked up again after each change and not kept.
    auto track = [&s]() -> const Source * {
        for (const Source &source : s.state->selectedScene()->sources)
            if (source.text == QLatin1String("track:2"))
                return &source;
        return nullptr;
    };
    // No row is selected in this test, so the layer goes to the scene selected after loading,
    // Desk.
    s.edits->onSceneAudioChosen(2, int(SourceKind::SoundFile), QStringLiteral("/music/bed.wav"), QStringLiteral("Bed"));
    QVERIFY(track());
    QCOMPARE(track()->name, QStringLiteral("Bed"));
    QCOMPARE(track()->rect, QRectF(0, 0, 1, 1));
    // Copied by value, to compare after the next call may have changed the list. The same id then
    // shows that the layer was updated in place, not added anew.
    const qint64 id = track()->id;
    s.edits->onSceneAudioChosen(2, int(SourceKind::SoundFile), QStringLiteral("/music/other.wav"),
                                QStringLiteral("Other"));
    QCOMPARE(track()->id, id);
    QCOMPARE(track()->path, QStringLiteral("/music/other.wav"));
    // Choosing kind 0 removes the track's layer instead of storing one without a file.
    s.edits->onSceneAudioChosen(2, 0, QString(), QString());
    QVERIFY(!track());
    QVERIFY(s.db.loadScenes().first().sources.isEmpty());
}

void TestSceneEditsArea::monitorDragIsStoredWhenItEnds()
{
    Stub s;
    s.state->selectRow(1);
    const QRectF to(0.25, 0.25, 0.5, 0.5);
    // The last argument tells whether the drag has ended. While it is false only the scene state
    // follows the mouse, and the database keeps the old rectangle.
    s.edits->onPreviewItemMoved(0, to, false);
    QCOMPARE(s.state->selectedScene()->sources[0].rect, to);
    QCOMPARE(s.db.loadScenes()[1].sources[0].rect, QRectF(0, 0, 0.5, 0.5));
    s.edits->onPreviewItemMoved(0, to, true);
    QCOMPARE(s.db.loadScenes()[1].sources[0].rect, to);
    // A click on an item selects its layer in the sources window.
    s.edits->refreshScenePanels(-1); // what the shell does when Preview changes
    s.edits->onMonitorItemSelected(2);
    QCOMPARE(s.sources.selectedLayer(), 2);
}

void TestSceneEditsArea::droppedFilesGoToTheHost()
{
    Stub s;
    QMimeData text;
    text.setText(QStringLiteral("not a file"));
    QDragEnterEvent refused(QPoint(1, 1), Qt::CopyAction, &text, Qt::NoButton, Qt::NoModifier);
    // Set by hand so that the state before the call is known: dragEnter must leave plain text
    // refused and, further down, turn the file drag from refused to accepted.
    refused.setAccepted(false);
    s.edits->dragEnter(&refused);
    QVERIFY(!refused.isAccepted());

    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(QStringLiteral("/media/clip.mp4"))});
    QDragEnterEvent enter(QPoint(1, 1), Qt::CopyAction, &files, Qt::NoButton, Qt::NoModifier);
    enter.setAccepted(false);
    s.edits->dragEnter(&enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(1, 1), Qt::CopyAction, &files, Qt::NoButton, Qt::NoModifier);
    s.edits->drop(&drop);
    // The host callback appends, so a single entry also shows that the files were handed over
    // once.
    QCOMPARE(s.dropped, QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/media/clip.mp4"))});
}

QTEST_MAIN(TestSceneEditsArea)
#include "tst_sceneeditsarea.moc"
