// The main window's Screen 2 grid, effects looks and master control view.
#include "studio/app/database.h"
#include "studio/engine/liveengine.h"
#include "studio/ui/effectsdialog.h"
#include "studio/ui/mainwindow.h"
#include "studio/ui/mastercontrolwindow.h"
#include "studio/ui/scenegrid.h"
#include "studio/ui/scenethumbnail.h"
#include "tests/support/tempdatadir.h"

#include <QComboBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <memory>

namespace {

struct Studio
{
    testsupport::TempDataDir dir;
    Database db;
    QList<qint64> ids;
    explicit Studio(int scenes)
    {
        QVERIFY(db.open(dir.path(), nullptr));
        db.setSetting(QStringLiteral("layout/bottom4"), QStringLiteral("AAAA"));
        for (int i = 1; i <= scenes; ++i)
            ids.append(db.addScene(QStringLiteral("S%1").arg(i)));
    }
    std::unique_ptr<MainWindow> window() { return std::make_unique<MainWindow>(&db); }
};

} // namespace

class TestMainWindowScreens : public QObject
{
    Q_OBJECT
private slots:
    void gridFollowsScenesAndTakes_data();
    void gridFollowsScenesAndTakes();
    void effectsPresetReachesTheSceneAndProgram();
    void masterControlLogsTheAir();
};

void TestMainWindowScreens::gridFollowsScenesAndTakes_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("program");
    QTest::newRow("grid-click pgm") << "click" << true;
    QTest::newRow("grid-click pvw") << "click" << false;
    QTest::newRow("tile cut") << "cut" << true;
}

void TestMainWindowScreens::gridFollowsScenesAndTakes()
{
    QFETCH(QString, how);
    QFETCH(bool, program);
    Studio s(4);
    auto w = s.window();
    SceneGrid *grid = w->sceneGrid();
    QVERIFY(grid);
    QCOMPARE(grid->tiles().size(), 4);
    QVERIFY(grid->tiles()[0]->onProgram());
    QVERIFY(!w->gridClick(4, true));
    if (how == QLatin1String("click")) {
        QVERIFY(w->gridClick(2, program));
    } else {
        SceneThumbnail *tile = grid->tiles()[2];
        tile->resize(320, 180);
        QTest::mousePress(tile, Qt::LeftButton, {}, tile->cutButtonRect().center());
    }
    if (program) {
        QCOMPARE(w->programSceneId(), s.ids[2]);
        QCOMPARE(w->rundown()->currentRow(), 0);
        QVERIFY(grid->tiles()[2]->onProgram());
    } else {
        QCOMPARE(w->programSceneId(), s.ids[0]);
        QCOMPARE(w->rundown()->currentRow(), 2);
        QVERIFY(grid->tiles()[2]->onPreview());
    }
}

void TestMainWindowScreens::effectsPresetReachesTheSceneAndProgram()
{
    Studio s(2);
    auto w = s.window();
    const SceneEffects sepia = effectPresets()[2].effects;
    w->chooseEffectsPreset(QStringLiteral("Sepia"));
    QCOMPARE(w->selectedScene()->effects, sepia);
    // Scene 1 is in Preview and on Program: the engine's Program scene has the look.
    QCOMPARE(w->engine()->programCompositor.scene().effects, sepia);
    w->saveDelayed();
    const QJsonObject stored =
        QJsonDocument::fromJson(s.db.setting(QStringLiteral("effects/%1").arg(s.ids[0])).toByteArray()).object();
    QCOMPARE(SceneEffects::fromJson(stored), sepia);
    // A reopened studio shows the look in the preset box.
    w.reset();
    auto again = s.window();
    QCOMPARE(again->findChild<QComboBox *>(QStringLiteral("preset"))->currentText(), QStringLiteral("Sepia"));
}

void TestMainWindowScreens::masterControlLogsTheAir()
{
    Studio s(3);
    auto w = s.window();
    MasterControlWindow *mc = w->masterControl();
    QVERIFY(mc);
    mc->refresh();
    QCOMPARE(mc->programButtons().size(), 3);
    w->cutToRow(2);
    QTRY_COMPARE_WITH_TIMEOUT(mc->log()->item(mc->log()->rowCount() - 1, 1)->text(), QStringLiteral("On air: S3"),
                              1000);
    mc->previewButtons()[1]->click();
    QCOMPARE(w->rundown()->currentRow(), 1);
    mc->programButtons()[0]->click();
    QCOMPARE(w->programSceneId(), s.ids[0]);
}

QTEST_MAIN(TestMainWindowScreens)
#include "tst_mainwindowscreens.moc"
