// The main window's scene bank, scene keys, rundown views and scene edits.
#include "studio/app/database.h"
#include "studio/engine/liveengine.h"
#include "studio/engine/streamencoder.h"
#include "studio/graphics/studio3d/studiolibrary.h"
#include "studio/model/studiocontext.h"
#include "studio/ui/automation/automationarea.h"
#include "studio/ui/automation/playlistwindow.h"
#include "studio/ui/graphics/layouteditor.h"
#include "studio/ui/graphics/studio3darea.h"
#include "studio/ui/graphics/videolayoutsarea.h"
#include "studio/ui/scenes/rundownarea.h"
#include "studio/ui/scenes/rundowndelegate.h"
#include "studio/ui/scenes/scenebuttonspanel.h"
#include "studio/ui/scenes/sceneeditsarea.h"
#include "studio/ui/scenes/scenekeysarea.h"
#include "studio/ui/scenes/thumbnailstrip.h"
#include "studio/ui/shell/mainwindow.h"
#include "studio/ui/widgets/previewwidget.h"
#include "studio/ui/widgets/scenethumbnail.h"
#include "studio/ui/widgets/videolayoutpanel.h"
#include "tests/support/englishforms.h"
#include "tests/support/mediafixtures.h"
#include "tests/support/offscreenscreen.h"
#include "tests/support/studiolayers.h"
#include "tests/support/tempdatadir.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <memory>

namespace {

// The Program colour, compared exactly against the key tallies and against pixels of the drawn
// rundown. A change of shade in the interface has to be made here too.
const QColor kRed(232, 32, 46);
// The Preview colour, compared exactly with the tally of the Preview key whose scene is selected.
const QColor kGreen(20, 200, 90);

// A studio of numbered scenes in a temporary database, with a clock that the test moves by hand.
// Members are destroyed in reverse order, so the database goes before the directory that holds it.
// A window made by window() keeps pointers into this object, so the tests declare it after the
// Studio and it is destroyed first.
struct Studio
{
    testsupport::TempDataDir dir;
    Database db;
    // Database ids in the order the scenes were added: ids[0] belongs to S1, on rundown row 0.
    // After a deletion the rows move up but these entries stay, so they still name the original
    // scenes.
    QList<qint64> ids;
    StudioContext context;
    // Milliseconds, starting at 10 000. The time stands still until a test calls advance(), which
    // is what makes limits such as 999 against 1000 ms exact. The context shares this same object.
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(10'000);
    explicit Studio(int scenes)
    {
        QVERIFY(db.open(dir.path(), nullptr));
        for (int i = 1; i <= scenes; ++i)
            ids.append(db.addScene(QStringLiteral("S%1").arg(i)));
        // A divider state stored: no first-start Standard arrives 300 ms later.
        db.setSetting(QStringLiteral("layout/bottom4"), QStringLiteral("AAAA"));
        context.setClock(clock);
    }
    // Builds a new window over the same database and context on each call, so calling it again
    // after destroying the first window acts as a restart. Whatever the window has to find at its
    // start, such as settings, sources or new names, must be stored before this call.
    std::unique_ptr<MainWindow> window() { return std::make_unique<MainWindow>(&db, &context); }
};

// Scene names in the order the window's state holds them, not read from the database. A test that
// also cares about what was stored has to check loadScenes() itself.
QStringList names(const MainWindow &w)
{
    QStringList out;
    for (const Scene &s : w.sceneState()->scenes())
        out.append(s.name);
    return out;
}

// Selects several rows and makes the first of them current. The current row is set first because
// that step may replace the selection; the loop then adds to it. With {0, 1} row 0 is current and
// both rows are selected. The list must not be empty, since first() needs an element.
void selectRows(MainWindow &w, const QList<int> &rows)
{
    QListWidget *list = w.rundown();
    list->setCurrentRow(rows.first());
    for (int row : rows)
        list->item(row)->setSelected(true);
}

} // namespace

// Each test builds its own database and window, so the tests share no scenes or settings. A test
// with a _data function beside it runs once per row of that table. Rows and indexes count from 0
// and scene names from 1, so row 2 is S3.
class TestMainWindowBank : public QObject
{
    Q_OBJECT
    testsupport::EnglishForms m_english; // as the studio starts in English
private slots:
    void bankAndKeysFollowTally();
    void bankButtonsActOnTheirRow();
    void monitorsNameTheirScenes();
    void paintingReleasesTheEngine();
    void tilesKeepOnePictureASecond();
    void deleting_data();
    void deleting();
    void deletingDuringATakeDoesNothing();
    void deleteQuestionCancelled();
    void renaming_data();
    void renaming();
    void sceneMenu();
    void sceneMenuMakesA3DScene();
    void rundownListAndTiles();
    void rowsOffLetTheRundownRise();
    void rowsOffWaitsForTheWindow();
    void keptRowsDrawnAtStart_data();
    void keptRowsDrawnAtStart();
    void rowsStayWhileTheMixerIsHidden();
    void shapesKeyOpensTheEditor();
    void recordingClockOnTheThumbnail();
    void recKeyRecordsTheSceneAlone();
    void filterTabsCountAndHide();
    void storedPageIsClamped_data();
    void storedPageIsClamped();
};

void TestMainWindowBank::bankAndKeysFollowTally()
{
    Studio s(3);
    auto w = s.window();
    const QList<SceneThumbnail *> thumbs = w->rundownArea()->sceneThumbnails();
    // The bank has eight thumbnails whatever the number of scenes, so with three scenes the
    // indexes 3 to 7 are empty places. Other tests rely on this when they use thumbnail 5 as one
    // without a scene.
    QCOMPARE(thumbs.size(), 8);
    QCOMPARE(w->rundownArea()->bankStrip()->objectName(), QStringLiteral("bank"));
    // At the start the first scene stands on Program and on Preview at once. Selecting a row
    // afterwards moves Preview only, which is why thumbnail 0 keeps its Program mark below.
    QVERIFY(thumbs[0]->onProgram() && thumbs[0]->onPreview());
    for (int i = 3; i < 8; ++i)
        QVERIFY(!thumbs[i]->hasScene());
    w->sceneState()->selectRow(1);
    QVERIFY(thumbs[0]->onProgram() && !thumbs[0]->onPreview());
    QVERIFY(thumbs[1]->onPreview() && !thumbs[1]->onProgram());
    QCOMPARE(thumbs[2]->name(), QStringLiteral("S3"));
    SceneButtonsPanel *keys = w->sceneKeys()->sceneKeysPanel();
    QCOMPARE(keys->objectName(), QStringLiteral("keys"));
    QCOMPARE(keys->programKeys().size(), 3);
    QCOMPARE(keys->programKeys()[0]->tally(), kRed);
    QCOMPARE(keys->previewKeys()[1]->tally(), kGreen);
    // A default QColor is invalid and stands for no tally here: Preview has moved to row 1, so the
    // Preview key of row 0 must have gone dark.
    QCOMPARE(keys->previewKeys()[0]->tally(), QColor());
    // The rundown row on Program is marked for its delegate.
    QVERIFY(w->rundown()->item(0)->data(RundownDelegate::kOnAirRole).toBool());
    QVERIFY(!w->rundown()->item(1)->data(RundownDelegate::kOnAirRole).toBool());
}

void TestMainWindowBank::bankButtonsActOnTheirRow()
{
    Studio s(3);
    auto w = s.window();
    const QList<SceneThumbnail *> thumbs = w->rundownArea()->sceneThumbnails();
    // The signals are emitted directly, so this checks what the window does with them and not how
    // the thumbnail or the key recognises a click. The empty thumbnail below gets a real mouse
    // press instead.
    emit thumbs[2]->clicked();
    QCOMPARE(w->rundown()->currentRow(), 2);
    // The window is not shown in this test, so the thumbnail gets a definite size first; the press
    // at (20, 20) then lies inside it.
    thumbs[5]->resize(160, 100);
    QTest::mousePress(thumbs[5], Qt::LeftButton, {}, QPoint(20, 20)); // no sixth scene: Preview stays
    QCOMPARE(w->rundown()->currentRow(), 2);
    // A cut from the thumbnail changes Program at once, without selecting the row first. The keys
    // panel below does the same by index: programClicked(2) cuts to S3, while previewClicked(0)
    // only selects row 0.
    emit thumbs[1]->cutClicked();
    QCOMPARE(w->sceneState()->programSceneId(), s.ids[1]);
    QVERIFY(thumbs[1]->onProgram());
    emit w->sceneKeys()->sceneKeysPanel()->programClicked(2);
    QCOMPARE(w->sceneState()->programSceneId(), s.ids[2]);
    emit w->sceneKeys()->sceneKeysPanel()->previewClicked(0);
    QCOMPARE(w->rundown()->currentRow(), 0);
}

void TestMainWindowBank::monitorsNameTheirScenes()
{
    Studio s(3);
    s.db.renameScene(s.ids[1], QStringLiteral("Interview"));
    auto w = s.window();
    // The caption is the scene name in capitals, three spaces, then the height and frame rate.
    // "S1" looks the same in capitals, so the renamed scene "Interview" is what shows the
    // conversion.
    QCOMPARE(w->programMonitor()->subCaption(), QStringLiteral("S1   1080p30"));
    QCOMPARE(w->previewMonitor()->subCaption(), QStringLiteral("S1   1080p30"));
    w->sceneState()->selectRow(1);
    QCOMPARE(w->previewMonitor()->subCaption(), QStringLiteral("INTERVIEW   1080p30"));
    BroadcastSettings settings = w->settingsArea()->settings();
    settings.height = 720;
    settings.fps = 25;
    w->settingsArea()->setSettings(settings);
    // The cut moves Program to S3 and leaves Preview on row 1. Both captions are read only after
    // it, and both must show the new 720p25 format.
    w->sceneState()->cutToRow(2);
    QCOMPARE(w->programMonitor()->subCaption(), QStringLiteral("S3   720p25"));
    QCOMPARE(w->previewMonitor()->subCaption(), QStringLiteral("INTERVIEW   720p25"));
    w->rundown()->setCurrentRow(-1); // nothing in Preview: the format alone
    QCOMPARE(w->previewMonitor()->subCaption(), QStringLiteral("720p25"));
}

void TestMainWindowBank::paintingReleasesTheEngine()
{
    Studio s(2);
    auto w = s.window();
    SceneThumbnail *t = w->rundownArea()->sceneThumbnails()[1];
    t->resize(160, 100);
    // One busy flag per thumbnail index. Two are set and only thumbnail 1 is painted, so the test
    // shows both that painting clears a flag and that it clears no other than its own.
    w->engine()->thumbnailBusy[1] = true;
    w->engine()->thumbnailBusy[2] = true;
    QImage image(t->size(), QImage::Format_ARGB32);
    // render() runs the paint code within the call, without a shown window or an event loop, so
    // the flags can be read on the next line.
    t->render(&image);
    QVERIFY(!w->engine()->thumbnailBusy[1]);
    QVERIFY(w->engine()->thumbnailBusy[2]);
    // Thumbnail 2 is not painted by this test, so its flag is put back by hand.
    w->engine()->thumbnailBusy[2] = false;
}

// A scene's rundown tile takes a new picture at most once per 1000 ms of the studio clock. The
// pictures are sent by emitting the engine's own signals, so their timing depends on the manual
// clock alone.
void TestMainWindowBank::tilesKeepOnePictureASecond()
{
    Studio s(1);
    auto w = s.window();
    QImage red(320, 180, QImage::Format_RGB32);
    red.fill(Qt::red);
    QImage blue = red;
    blue.fill(Qt::blue);
    // Thumbnail 2 has no scene: its picture reaches the thumbnail only.
    emit w->engine()->thumbnailReady(1, red);
    QCOMPARE(w->rundownArea()->sceneThumbnails()[1]->picture().pixelColor(0, 0), QColor(Qt::red));
    QVERIFY(w->rundownArea()->sceneTile(s.ids[0]).isNull());
    emit w->engine()->thumbnailReady(0, red);
    const QPixmap tile = w->rundownArea()->sceneTile(s.ids[0]);
    // The 320 by 180 picture is scaled to 192 by 108, both 16:9, so nothing is cropped or
    // stretched.
    QCOMPARE(tile.size(), QSize(192, 108));
    QCOMPARE(w->rundown()->item(0)->data(RundownDelegate::kPictureRole).value<QPixmap>().toImage().pixelColor(5, 5),
             QColor(Qt::red));
    // 999 ms after the red picture the blue one is refused, and one more millisecond reaches the
    // limit. The clock stands still between the steps, so the edge is met exactly.
    s.clock->advance(999);
    emit w->engine()->thumbnailReady(0, blue);
    QCOMPARE(w->rundownArea()->sceneTile(s.ids[0]).toImage().pixelColor(5, 5), QColor(Qt::red));
    s.clock->advance(1);
    // The Program picture also serves as a source for the tile of the scene on air, here S1. The
    // thumbnail signal is not repeated, so the blue tile must come from this frame.
    emit w->engine()->programFrameReady(blue);
    QCOMPARE(w->rundownArea()->sceneTile(s.ids[0]).toImage().pixelColor(5, 5), QColor(Qt::blue));
}

// An empty question or refusal means that this dialog must not appear at all. "selected" and
// "programRow" are rows before the deletion, and "remaining" lists the names afterwards.
void TestMainWindowBank::deleting_data()
{
    QTest::addColumn<int>("scenes");
    QTest::addColumn<int>("programRow");
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<QString>("children"); // "parent:child" rows
    QTest::addColumn<bool>("ask");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QStringList>("remaining");
    const QString onAir = QStringLiteral("This scene is on air. Take another scene first.");
    QTest::newRow("one scene") << 2 << 0 << QList<int>{1} << QString() << true << true
                               << QStringLiteral("Delete \"S2\" and its sources?") << QString()
                               << QStringList{"S1"};
    QTest::newRow("cancelled") << 2 << 0 << QList<int>{1} << QString() << true << false
                               << QStringLiteral("Delete \"S2\" and its sources?") << QString()
                               << QStringList{"S1", "S2"};
    // The answer is set to false on purpose: with "ask" off nobody is asked, so S3 goes although a
    // question would have been declined.
    QTest::newRow("without asking") << 3 << 0 << QList<int>{2} << QString() << false << false << QString()
                                    << QString() << QStringList{"S1", "S2"};
    // The only scene is also the one on air. The refusal expected is the one about the last scene,
    // so that rule must win over the on-air rule.
    QTest::newRow("the only scene") << 1 << 0 << QList<int>{0} << QString() << false << true << QString()
                                    << QStringLiteral("At least one scene is required.") << QStringList{"S1"};
    // A lone selected scene that is on air is refused with a message and no question. In a larger
    // selection, as in the next rows, it is left out silently and the question says that it stays.
    QTest::newRow("on air") << 2 << 1 << QList<int>{1} << QString() << true << true << QString() << onAir
                            << QStringList{"S1", "S2"};
    QTest::newRow("two with the one on air")
        << 3 << 0 << QList<int>{0, 1} << QString() << true << true
        << QStringLiteral("Delete 1 scene and its sources?\nThe scene on air stays.") << QString()
        << QStringList{"S1", "S3"};
    // Three scenes are selected and S2 is on Program, so the question counts 2 and S2 survives.
    // Keeping the scene on air also ensures that at least one scene is left.
    QTest::newRow("every scene keeps Program")
        << 3 << 1 << QList<int>{0, 1, 2} << QString() << true << true
        << QStringLiteral("Delete 2 scenes and their sources?\nThe scene on air stays.") << QString()
        << QStringList{"S2"};
    // The children form a chain: S1 made S3, and S3 made S4. Deleting S1 follows it to the end, so
    // the question counts 2 scenes made from it and only S2 on Program remains.
    QTest::newRow("3D children go along")
        << 4 << 1 << QList<int>{0} << QStringLiteral("0:2,2:3") << true << true
        << QStringLiteral("Delete \"S1\" and the 2 scenes made from it in the 3D studio?") << QString()
        << QStringList{"S2"};
    // The child S3 is on Program, so it is neither deleted nor counted. The question therefore
    // reads as for a scene without children.
    QTest::newRow("a child on air stays")
        << 3 << 2 << QList<int>{0} << QStringLiteral("0:2") << true << true
        << QStringLiteral("Delete \"S1\" and its sources?") << QString() << QStringList{"S2", "S3"};
}

void TestMainWindowBank::deleting()
{
    QFETCH(int, scenes);
    QFETCH(int, programRow);
    QFETCH(QList<int>, selected);
    QFETCH(QString, children);
    QFETCH(bool, ask);
    QFETCH(bool, answer);
    QFETCH(QString, question);
    QFETCH(QString, refusal);
    QFETCH(QStringList, remaining);
    Studio s(scenes);
    // Turns "0:2,2:3" into one setting per parent, with database ids in place of rows. An empty
    // string gives no pairs, because empty parts are skipped. A parent named twice would overwrite
    // its first entry, so the table names each parent once.
    for (const QString &pair : children.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList rows = pair.split(QLatin1Char(':'));
        s.db.setSetting(QStringLiteral("studio3d/children/%1").arg(s.ids[rows[0].toInt()]),
                        QString::number(s.ids[rows[1].toInt()]));
    }
    // Gives the last scene an effect, so that the check further down can tell cleared effects from
    // effects that were never there.
    s.db.setSetting(QStringLiteral("effects/%1").arg(s.ids.last()), QStringLiteral("{\"brightness\":20}"));
    auto w = s.window();
    w->sceneState()->cutToRow(programRow);
    QStringList asked;
    QStringList told;
    // The three callbacks stand in for the yes/no question, the message and the text entry. They
    // record title and text joined by "|", and comparing whole lists below also catches a dialog
    // shown twice.
    w->rundownArea()->setSceneDialogs(
        [&](const QString &title, const QString &text) {
            asked.append(title + QLatin1Char('|') + text);
            return answer;
        },
        [&](const QString &title, const QString &text) { told.append(title + QLatin1Char('|') + text); },
        [](const QString &, QString *) { return false; });
    selectRows(*w, selected);
    w->sceneEdits()->deleteScenes(ask);
    QCOMPARE(asked, question.isEmpty() ? QStringList() : QStringList{QStringLiteral("Delete scene|") + question});
    QCOMPARE(told, refusal.isEmpty() ? QStringList() : QStringList{QStringLiteral("Delete scene|") + refusal});
    QCOMPARE(names(*w), remaining);
    QCOMPARE(s.db.loadScenes().size(), remaining.size());
    // Program must hold its scene in every row of the table, deleted or not. The id is looked up
    // by the original row, as rows above it may have gone.
    QCOMPARE(w->sceneState()->programSceneId(), s.ids[programRow]);
    // After a real deletion the selection returns to the first row. The refused and cancelled rows
    // of the table skip this check.
    if (remaining.size() < scenes)
        QCOMPARE(w->rundown()->currentRow(), 0);
    // A deleted scene's effects and 3D marks are cleared.
    if (!remaining.contains(QStringLiteral("S%1").arg(scenes)))
        QCOMPARE(s.db.setting(QStringLiteral("effects/%1").arg(s.ids.last())).toString(), QStringLiteral("{}"));
    // The mark on the parent S1 must read back as empty once S1 is gone, or its id would still
    // point at a deleted child.
    if (!children.isEmpty() && !remaining.contains(QStringLiteral("S1")))
        QCOMPARE(s.db.setting(QStringLiteral("studio3d/children/%1").arg(s.ids[0])).toString(), QString());
}

void TestMainWindowBank::deletingDuringATakeDoesNothing()
{
    Studio s(3);
    auto w = s.window();
    // S2 is not on air and two other scenes exist, so outside a take this selection could be
    // deleted. The refusal can then only come from the take.
    w->sceneState()->selectRow(1);
    // More than a question: the take is in progress from here until endTake(false) at the end, and
    // the deletes between them must do nothing.
    QVERIFY(w->sceneState()->canTake(QStringLiteral("fade")));
    int dialogs = 0;
    // The comma expressions count the call and then answer yes, so a dialog that did appear would
    // be counted and would also let the deletion through.
    w->rundownArea()->setSceneDialogs([&](const QString &, const QString &) { return ++dialogs, true; },
                       [&](const QString &, const QString &) { ++dialogs; },
                       [&](const QString &, QString *) { return ++dialogs, true; });
    // Tried without and with the question. In both cases neither a question nor a refusal may
    // appear.
    w->sceneEdits()->deleteScenes(false);
    w->sceneEdits()->deleteScenes(true);
    QCOMPARE(dialogs, 0);
    QCOMPARE(w->sceneState()->scenes().size(), 3);
    w->sceneState()->endTake(false);
}

void TestMainWindowBank::deleteQuestionCancelled()
{
    Studio s(2);
    auto w = s.window();
    w->sceneState()->selectRow(1);
    QString shown;
    // The window's own question: answered by pressing its Cancel key.
    QTimer::singleShot(0, this, [&shown] {
        // Runs inside the dialog's own event loop: the timer is set before deleteScenes(), which
        // does not return until the question is answered.
        QWidget *question = QApplication::activeModalWidget();
        QVERIFY(question && question->objectName() == QStringLiteral("deleteQuestion"));
        const auto labels = question->findChildren<QLabel *>(QStringLiteral("deleteText"));
        shown = labels.isEmpty() ? QString() : labels.first()->text();
        // This click is what ends the question and lets deleteScenes() return. The text has to be
        // read before it, while the label still exists.
        question->findChild<QPushButton *>(QStringLiteral("deleteNo"))->click();
    });
    w->sceneEdits()->deleteScenes(true);
    QCOMPARE(shown, QStringLiteral("Delete \"S2\" and its sources?"));
    QCOMPARE(w->sceneState()->scenes().size(), 2);
    QCOMPARE(s.db.loadScenes().size(), 2);
}

// Surrounding blanks are cut off, and a name that is empty after that keeps the old one, just as a
// cancelled dialog does.
void TestMainWindowBank::renaming_data()
{
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::newRow("trimmed") << true << "  Interview  " << "Interview";
    QTest::newRow("blanks only") << true << "   " << "S2";
    QTest::newRow("cancelled") << false << "Other" << "S2";
}

void TestMainWindowBank::renaming()
{
    QFETCH(bool, accepted);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    Studio s(3);
    auto w = s.window();
    w->sceneState()->selectRow(1);
    QString offered;
    // The text pointer works both ways: it arrives with the current name, which is recorded as the
    // offer, and leaves with the typed one. The question and message callbacks stay empty because
    // renaming uses neither.
    w->rundownArea()->setSceneDialogs({}, {}, [&](const QString &title, QString *text) {
        offered = title + QLatin1Char('|') + *text;
        *text = typed;
        return accepted;
    });
    w->rundownArea()->renameScene();
    QCOMPARE(offered, QStringLiteral("Rename scene|S2"));
    // The new name is followed through the database, the window's scene list and the scene keys,
    // with row 1 still current: a rename must not move the selection.
    QCOMPARE(s.db.loadScenes()[1].name, stored);
    QCOMPARE(w->sceneState()->scenes()[1].name, stored);
    QCOMPARE(w->rundown()->currentRow(), 1);
    QCOMPARE(w->sceneKeys()->sceneKeysPanel()->programKeys()[1]->name(), stored);
}

void TestMainWindowBank::sceneMenu()
{
    Studio s(3);
    auto w = s.window();
    // Finds the menu by its object name and lists its entries without the separators. Each menu
    // has to be deleted before the next is opened, or the search could return the old one.
    auto menuTexts = [&] {
        QMenu *menu = w->findChild<QMenu *>(QStringLiteral("sceneMenu"));
        QStringList texts;
        if (menu)
            for (QAction *a : menu->actions())
                if (!a->isSeparator())
                    texts.append(a->text());
        return std::make_pair(menu, texts);
    };
    // Row -1 stands for a click below the last row, where there is no scene to act on.
    w->rundownArea()->showSceneMenu(-1, QPoint(10, 10));
    auto [empty, emptyTexts] = menuTexts();
    QVERIFY(empty);
    // Below the last row: only the entries that make new scenes.
    QCOMPARE(emptyTexts, (QStringList{"New scene", "New weather scene...", "Virtual studio...", "3D scene"}));
    QMenu *scenes3D = empty->findChild<QMenu *>(QStringLiteral("scene3DMenu"));
    QVERIFY(scenes3D);
    QCOMPARE(scenes3D->actions().last()->text(), QStringLiteral("All 3D studios..."));
    // The attribute deletes the menu when it closes. Nothing closes it here, so the test deletes
    // it itself.
    QVERIFY(empty->testAttribute(Qt::WA_DeleteOnClose));
    delete empty;

    // The question is answered yes, for "Delete" further down. The text entry returns " Extra "
    // with blanks around it, and the new scene must come out as "Extra".
    w->rundownArea()->setSceneDialogs([](const QString &, const QString &) { return true; }, {},
                       [](const QString &, QString *text) { return *text = QStringLiteral(" Extra "), true; });
    w->rundownArea()->showSceneMenu(2, QPoint(10, 10));
    auto [menu, texts] = menuTexts();
    // The first entry is a disabled heading that carries the name of the clicked scene, so the
    // usable entries begin at index 1.
    QCOMPARE(texts.first(), QStringLiteral("S3"));
    QVERIFY(!menu->actions().first()->isEnabled());
    QVERIFY(texts.contains(QStringLiteral("Cut to Program")));
    QVERIFY(texts.contains(QStringLiteral("Rename...")));
    QCOMPARE(texts.mid(1, 4),
             (QStringList{"Put in Preview", "Cut to Program", "Add to the playlist", "Open the playlist"}));
    QCOMPARE(texts.mid(texts.size() - 4),
             (QStringList{"New scene", "New weather scene...", "Virtual studio...", "3D scene"}));
    // The playlist takes the clicked scene for ten seconds.
    for (QAction *a : menu->actions())
        if (a->text() == QStringLiteral("Add to the playlist"))
            a->trigger();
    QCOMPARE(w->automation()->playlistWindow()->items().size(), 1);
    QCOMPARE(w->automation()->playlistWindow()->items().first().sceneId, s.ids[2]);
    QCOMPARE(w->automation()->playlistWindow()->items().first().seconds, 10);
    // "Delete" acts on the clicked row though row 0 is current.
    for (QAction *a : menu->actions())
        if (a->text() == QStringLiteral("Delete"))
            a->trigger();
    delete menu;
    // S3 was on the clicked row and is gone. Had "Delete" used the current row, it would have met
    // S1 on Program instead.
    QCOMPARE(names(*w), (QStringList{"S1", "S2"}));

    w->rundownArea()->showSceneMenu(-1, QPoint(10, 10));
    auto [again, againTexts] = menuTexts();
    for (QAction *a : again->actions())
        if (a->text() == QStringLiteral("New scene"))
            a->trigger();
    delete again;
    QCOMPARE(names(*w), (QStringList{"S1", "S2", "Extra"}));
    // A new scene is added at the end and becomes the selected one.
    QCOMPARE(w->sceneState()->selectedScene()->name, QStringLiteral("Extra"));
    // The panel's "New" key asks the same way; blanks make no scene.
    w->rundownArea()->setSceneDialogs({}, {}, [](const QString &title, QString *text) {
        return *text = title == QStringLiteral("New scene") ? QStringLiteral("   ") : QString(), true;
    });
    w->findChild<QPushButton *>(QStringLiteral("newScene"))->click();
    QCOMPARE(w->sceneState()->scenes().size(), 3);
}

void TestMainWindowBank::sceneMenuMakesA3DScene()
{
    Studio s(1);
    auto w = s.window();
    w->rundownArea()->showSceneMenu(-1, QPoint(10, 10));
    QMenu *menu = w->findChild<QMenu *>(QStringLiteral("sceneMenu"));
    QVERIFY(menu);
    QMenu *studios = menu->findChild<QMenu *>(QStringLiteral("scene3DMenu"));
    QVERIFY(studios);
    const QList<StudioLibrary::BuiltIn> &builtIns = StudioLibrary::builtIns();
    QVERIFY(!builtIns.isEmpty());
    const QList<QAction *> entries = studios->actions();
    // The built-in studios come first in the submenu, in library order, so the separator stands at
    // index builtIns.size() and the entry for all studios comes last.
    QCOMPARE(entries.size(), builtIns.size() + 2); // the studios, a separator, "All 3D studios..."
    const QString path = StudioLibrary::builtInPath(builtIns.first());
    QCOMPARE(entries.first()->text(), StudioLibrary::displayName(path));
    QVERIFY(entries[builtIns.size()]->isSeparator());
    // One click makes the whole scene: it is added at the end, named after the studio with " - "
    // and more text behind it, and already filled with sources.
    entries.first()->trigger();
    delete menu;
    QCOMPARE(w->sceneState()->scenes().size(), 2);
    const Scene made = w->sceneState()->scenes().last();
    QVERIFY2(made.name.startsWith(StudioLibrary::displayName(path) + QStringLiteral(" - ")), qPrintable(made.name));
    QVERIFY(!made.sources.isEmpty());
    bool hasStudio = false;
    // The scene may hold several sources. At least one must be the 3D studio itself, with the path
    // of the chosen menu entry.
    for (const Source &src : made.sources)
        hasStudio = hasStudio || (src.kind == int(SourceKind::Studio3D) && src.path == path);
    QVERIFY(hasStudio);
    QVERIFY(w->studio3D()->isStudio3DScene(made.id));
}

void TestMainWindowBank::rundownListAndTiles()
{
    Studio s(2);
    auto w = s.window();
    auto *toggle = w->findChild<QToolButton *>(QStringLiteral("rundownView"));
    QVERIFY(toggle);
    // Tiles by default.
    QVERIFY(w->rundownArea()->rundownDelegate()->tiles);
    QCOMPARE(toggle->text(), QStringLiteral("List"));
    QCOMPARE(w->rundown()->flow(), QListView::LeftToRight);
    toggle->click();
    QVERIFY(!w->rundownArea()->rundownDelegate()->tiles);
    QCOMPARE(toggle->text(), QStringLiteral("Tiles"));
    QCOMPARE(w->rundown()->flow(), QListView::TopToBottom);
    QCOMPARE(s.db.setting(QStringLiteral("layout/rundownGrid")).toBool(), false);
    // The first window is destroyed before the second is made, so the second one can know of the
    // list view only through the stored setting.
    w.reset();
    auto again = s.window();
    QVERIFY(!again->rundownArea()->rundownDelegate()->tiles);

    // Both views drawn through the real list: the Program row's red mark.
    again->show();
    QVERIFY(QTest::qWaitForWindowExposed(again.get()));
    again->sceneState()->selectRow(1);
    // Grabs the viewport and not the whole list, because visualItemRect() gives viewport
    // coordinates and the pixel positions below rely on both matching. The rectangle is read anew
    // each time, as the two views place the row differently.
    auto probe = [&] {
        QListWidget *list = again->rundown();
        const QRect r = list->visualItemRect(list->item(0));
        const QImage image = list->viewport()->grab().toImage();
        return std::make_pair(r, image);
    };
    {
        // Row 0 is still on Program although row 1 is selected, so the red drawn there marks the
        // scene on air and not the selection.
        auto [r, image] = probe();
        QCOMPARE(image.pixelColor(r.left() + 1, r.center().y()), kRed); // accent bar
    }
    again->rundownArea()->setRundownGrid(true);
    {
        auto [r, image] = probe();
        QCOMPARE(image.pixelColor(r.left() + 4, r.center().y()), kRed); // 3 px border
    }
}

void TestMainWindowBank::rowsOffLetTheRundownRise()
{
    Studio s(3);
    auto w = s.window();
    w->resize(1600, 1000);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    // The rows are off by default, so they are switched on first to give the band a height that
    // can be measured and later restored.
    w->sceneKeys()->setSceneRows(true);
    QWidget *keys = w->splitter(QStringLiteral("inner1"))->widget(1);
    QTRY_VERIFY(keys->height() >= 20);
    QWidget *mixer = w->findChild<QWidget *>(QStringLiteral("mixer"));
    QSplitter *inner = w->splitter(QStringLiteral("inner1"));
    QSplitter *keysRow = w->splitter(QStringLiteral("keysRow"));
    // An uneven split is set on purpose, so that the comparison at the end shows the user's own
    // division coming back and not a default one.
    keysRow->setSizes({1000, 300});
    const QList<int> rowSizes = keysRow->sizes();
    const QList<int> before = inner->sizes();
    // Measured while the rows are shown. The layout keys must keep this height inside the mixer,
    // and the band must return to it.
    const int keysHeight = keys->height();

    w->sceneKeys()->setSceneRows(false);
    QVERIFY(w->sceneKeys()->rundownRisen());
    QCOMPARE(s.db.setting(QStringLiteral("layout/sceneRows")).toBool(), false);
    QVERIFY(keys->isHidden());
    // The layout keys panel changes its parent: it moves into the mixer when the rundown rises and
    // back into the band when the rows return. Code that reaches it through either parent must
    // allow for this.
    QVERIFY(mixer->isAncestorOf(w->sceneKeys()->layoutKeysPanel()));
    QCOMPARE(w->sceneKeys()->layoutKeysPanel()->parentWidget()->height(), keysHeight);
    QCOMPARE(inner->sizes()[1], 0);

    w->sceneKeys()->setSceneRows(true);
    QVERIFY(!w->sceneKeys()->rundownRisen());
    QVERIFY(!keys->isHidden());
    QVERIFY(keys->isAncestorOf(w->sceneKeys()->layoutKeysPanel()));
    QCOMPARE(keysRow->sizes(), rowSizes);
    QCOMPARE(inner->sizes()[1], keysHeight);
    QCOMPARE(inner->sizes()[0], before[0]);
}

// Switching the rows off before the window is shown must not raise the rundown yet. The request is
// kept, and the rise follows by itself once the window is on screen.
void TestMainWindowBank::rowsOffWaitsForTheWindow()
{
    Studio s(2);
    auto w = s.window();
    w->sceneKeys()->setSceneRows(false);
    QVERIFY(!w->sceneKeys()->rundownRisen());
    w->resize(1600, 1000);
    w->show();
    QTRY_VERIFY(w->sceneKeys()->rundownRisen());
}

void TestMainWindowBank::keptRowsDrawnAtStart_data()
{
    QTest::addColumn<bool>("rows");
    QTest::newRow("rows kept off") << false;
    QTest::newRow("rows kept on") << true;
}

// A restart with the scene keys shown: either the rows stand in their band,
// or the rundown has risen into it; never an empty band.
void TestMainWindowBank::keptRowsDrawnAtStart()
{
    QFETCH(bool, rows);
    Studio s(2);
    // Stored before the window is built, so this is read as a kept setting and not as a switch
    // made while the window runs.
    s.db.setSetting(QStringLiteral("layout/sceneRows"), rows);
    auto w = s.window();
    w->resize(1280, 800);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QSplitter *inner = w->splitter(QStringLiteral("inner1"));
    QWidget *band = inner->widget(1);
    QWidget *sceneKeys = w->findChild<QWidget *>(QStringLiteral("keys"));
    QVERIFY(sceneKeys);
    if (rows) {
        // A fixed wait, since a check for something that must not happen cannot end early: a
        // rundown that rose late would show up within this time.
        QTest::qWait(300);
        QVERIFY(!w->sceneKeys()->rundownRisen());
        QVERIFY(sceneKeys->isVisible());
        QVERIFY(sceneKeys->height() >= 76);
    } else {
        QTRY_VERIFY(w->sceneKeys()->rundownRisen());
        QVERIFY(band->isHidden());
        QCOMPARE(inner->sizes()[1], 0);
        QVERIFY(w->sceneKeys()->layoutKeysPanel()->isVisible());
    }
}

// While the rundown is risen the layout keys sit inside the mixer, so hiding the mixer would hide
// them too. That is why the rows have to come back, and why a later switch-off must not raise the
// rundown again.
void TestMainWindowBank::rowsStayWhileTheMixerIsHidden()
{
    Studio s(2);
    auto w = s.window();
    w->resize(1600, 1000);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    w->sceneKeys()->setSceneRows(false);
    QTRY_VERIFY(w->sceneKeys()->rundownRisen());
    QWidget *mixer = w->findChild<QWidget *>(QStringLiteral("mixer"));
    // Hiding the mixer brings the rows back first; with it hidden they stay.
    w->setSectionHidden(mixer, true);
    QVERIFY(!w->sceneKeys()->rundownRisen());
    QVERIFY(mixer->isHidden());
    w->sceneKeys()->setSceneRows(false);
    // Gives a delayed rise time to happen before the test concludes that there is none.
    QTest::qWait(250);
    QVERIFY(!w->sceneKeys()->rundownRisen());
}

void TestMainWindowBank::shapesKeyOpensTheEditor()
{
    Studio s(1);
    auto w = s.window();
    // Two buttons share this object name: the first switches the scene rows and the second opens
    // the layout editor. The indexes below depend on that order.
    const QList<QPushButton *> keys = w->findChildren<QPushButton *>(QStringLiteral("rowsKey"));
    QCOMPARE(keys.size(), 2);
    QVERIFY(keys[0]->isCheckable() && !keys[0]->isChecked()); // rows off by default
    QCOMPARE(keys[1]->text(), QString(QChar(0x2699)));
    keys[1]->click();
    QVERIFY(w->videoLayouts()->layoutEditor());
    QCOMPARE(w->videoLayouts()->layoutEditor()->layout(), 1); // layout 0 opens the editor on layout 1
    QVERIFY(w->videoLayouts()->layoutEditor()->isVisible());
}

void TestMainWindowBank::recordingClockOnTheThumbnail()
{
    Studio s(3);
    auto w = s.window();
    // A scene's own recording adopted as its job; its encoder never starts here.
    auto *encoder = new StreamEncoder(w->audio(), w.get());
    OutputConfig output;
    output.kind = OutputConfig::OwnScene;
    output.encoder = encoder;
    // Ties the job to S3, so only thumbnail 2 may show a clock. The start is the manual clock's
    // present time, hence 00:00:00.
    w->recordings()->adoptJob(RecordingsArea::OutputJob::SceneRecording, {output}, s.ids[2]);
    w->rundownArea()->refreshRecordingClocks();
    SceneThumbnail *t = w->rundownArea()->sceneThumbnails()[2];
    QVERIFY(t->recording());
    QCOMPARE(t->recordingText(), QStringLiteral("00:00:00"));
    QVERIFY(!w->rundownArea()->sceneThumbnails()[1]->recording());
    // 3600 + 120 + 5 seconds make 3725 s, shown as 01:02:05. The refresh is not called by hand
    // this time, so the window has to renew the text by itself, which is why the check waits.
    s.clock->advance((3600 + 2 * 60 + 5) * 1000);
    QTRY_COMPARE(t->recordingText(), QStringLiteral("01:02:05"));
    w->recordings()->stopSceneRecording(s.ids[2]);
    w->rundownArea()->refreshRecordingClocks();
    QVERIFY(!t->recording());
    QCOMPARE(t->recordingText(), QString());
}

void TestMainWindowBank::recKeyRecordsTheSceneAlone()
{
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.path(), nullptr));
    db.setSetting(QStringLiteral("layout/bottom4"), QStringLiteral("AAAA"));
    db.addSource(db.addScene(QStringLiteral("Red")), testsupport::solidLayer(Qt::red));
    const qint64 blue = db.addScene(QStringLiteral("Blue"));
    db.addSource(blue, testsupport::solidLayer(Qt::blue));
    // This window gets no context and so no manual clock, because a real recording needs real time
    // to pass.
    MainWindow w(&db);
    BroadcastSettings settings = w.settingsArea()->settings();
    settings.height = 240;
    settings.sceneRecFolder = dir.subdir(QStringLiteral("scenes"));
    settings.sceneRecHeight = 240;
    settings.sceneRecFormat = QStringLiteral("mkv");
    settings.sceneRecKbps = 800;
    w.settingsArea()->setSettings(settings);
    // Blue is the second scene and Red, the first, is on Program. Recording Blue therefore shows
    // that a scene is recorded without being on air.
    SceneThumbnail *key = w.rundownArea()->sceneThumbnails()[1];
    emit w.rundownArea()->sceneThumbnails()[5]->recordClicked(); // no sixth scene: nothing records
    for (SceneThumbnail *t : w.rundownArea()->sceneThumbnails())
        QVERIFY(!t->recording());
    emit key->recordClicked();
    // The path exists from the moment recording starts. It lies in the folder from the settings
    // and ends with the scene name and the chosen format.
    const QString path = w.recordings()->sceneRecordingPath(blue);
    QVERIFY2(path.startsWith(QDir(settings.sceneRecFolder).absolutePath())
                 && path.endsWith(QStringLiteral(" Blue.mkv")),
             qPrintable(path));
    QVERIFY(key->recording());
    QCOMPARE(key->recordingText(), QStringLiteral("00:00:00"));
    QVERIFY(!w.rundownArea()->sceneThumbnails()[0]->recording());
    QTest::qWait(1200);
    emit key->recordClicked(); // the second press stops and saves it
    QVERIFY(!key->recording());
    QCOMPARE(w.recordings()->sceneRecordingTime(blue), QString());
    QVERIFY(QFileInfo(path).size() > 0);
    // Checked only after the steps that need no decoder, so the recording state and the file size
    // are still tested on a machine without ffmpeg.
    if (testsupport::findProgram(QStringLiteral("ffmpeg")).isEmpty())
        QSKIP("ffmpeg is needed to read the file back");
    // The file holds the scene itself, not Program's red.
    const QList<QColor> track = testsupport::pixelTrack(path, QPoint(20, 20));
    QVERIFY(track.size() >= 10);
    // Encoding shifts colours slightly, so the blue is compared with a tolerance of 40. The last
    // picture is used, when the recording has long settled.
    QVERIFY2(testsupport::colorsNear(track.last(), Qt::blue, 40), qPrintable(track.last().name()));
}

void TestMainWindowBank::filterTabsCountAndHide()
{
    Studio s(4);
    // Stores a source straight in the database. The calls have to come before window(), so that
    // the tabs are counted from these sources.
    auto add = [&](int scene, SourceKind kind, const QString &path) {
        Source src;
        src.kind = int(kind);
        src.path = path;
        s.db.addSource(s.ids[scene], src);
    };
    add(1, SourceKind::Weather, QStringLiteral("board.json"));
    add(1, SourceKind::ProgramWindow, QStringLiteral("Zoom Meeting"));
    add(2, SourceKind::ProgramWindow, QStringLiteral("ZOOM meeting"));
    add(3, SourceKind::Network, QStringLiteral("rtmp://127.0.0.1/live/zoom"));
    auto w = s.window();
    QCOMPARE(w->rundownArea()->sceneCategory(w->sceneState()->scenes()[0]), RundownArea::kCategoryScenes);
    QCOMPARE(w->rundownArea()->sceneCategory(w->sceneState()->scenes()[1]),
             RundownArea::kCategoryWeather); // weather wins over the call
    // The call is recognised by "zoom" in the source's path, in capitals or not, and in a network
    // address as well as in a window title.
    QCOMPARE(w->rundownArea()->sceneCategory(w->sceneState()->scenes()[2]), RundownArea::kCategoryVideoCall);
    QCOMPARE(w->rundownArea()->sceneCategory(w->sceneState()->scenes()[3]), RundownArea::kCategoryVideoCall);
    QTabBar *tabs = w->rundownArea()->rundownPages();
    QStringList texts;
    for (int i = 0; i < tabs->count(); ++i)
        texts.append(tabs->tabText(i));
    // Each scene counts in one category: 1 + 1 + 2 makes the 4 of "All". A tab without scenes
    // shows its name without a number.
    QCOMPARE(texts, (QStringList{"All 4", "Scenes 1", "Weather 1", "Studio", "Zoom 2", "3D"}));
    tabs->setCurrentIndex(4);
    QCOMPARE(s.db.setting(QStringLiteral("layout/rundownPage")).toInt(), 4);
    QList<bool> hidden;
    for (int row = 0; row < 4; ++row)
        hidden.append(w->rundown()->isRowHidden(row));
    // Tab 4 is the one for calls, so S1 and S2 are hidden and S3 and S4 stay. The rows are only
    // hidden, not removed, so row numbers still match the scenes.
    QCOMPARE(hidden, (QList<bool>{true, true, false, false}));
    tabs->setCurrentIndex(0);
    QVERIFY(!w->rundown()->isRowHidden(0));
}

// There are six tabs, numbered 0 to 5. A stored 9 becomes 5 and -2 becomes 0, while 3 is in range
// and stays.
void TestMainWindowBank::storedPageIsClamped_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("page");
    QTest::newRow("9") << 9 << 5;
    QTest::newRow("-2") << -2 << 0;
    QTest::newRow("3") << 3 << 3;
}

void TestMainWindowBank::storedPageIsClamped()
{
    QFETCH(int, stored);
    QFETCH(int, page);
    Studio s(1);
    s.db.setSetting(QStringLiteral("layout/rundownPage"), stored);
    auto w = s.window();
    QCOMPARE(w->rundownArea()->rundownPages()->currentIndex(), page);
}

// A screen that holds the window at its usual size, which it keeps within the work area.
JORV_TEST_MAIN_ON_SCREEN(TestMainWindowBank, 1920, 1080)
#include "tst_mainwindowbank.moc"
