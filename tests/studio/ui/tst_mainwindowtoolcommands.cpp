// The command keys of the tool windows, the outputs, the intros and the
// virtual camera: each id, fired as its key fires it, has its effect.
#include "studio/app/database.h"
#include "studio/model/studiocontext.h"
#include "studio/newsroom/newsroomwindow.h"
#include "studio/ui/mainwindow.h"
#include "studio/ui/playlistwindow.h"
#include "studio/ui/settingsdialog.h"
#include "studio/ui/virtualcamerawindow.h"
#include "tests/support/tempdatadir.h"

#include <QApplication>
#include <QShortcut>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

struct Studio
{
    testsupport::TempDataDir dir;
    Database db;
    StudioContext context;
    std::unique_ptr<MainWindow> w;
    Studio()
    {
        QVERIFY(db.open(dir.path(), nullptr));
        db.setSetting(QStringLiteral("output/height"), 360);
        db.addScene(QStringLiteral("S1"));
        db.addScene(QStringLiteral("S2"));
        context.setClock(std::make_shared<ManualClock>(1000));
        w = std::make_unique<MainWindow>(&db, &context);
    }
    void press(const char *id) { emit w->commandShortcut(QLatin1String(id))->activated(); }
};

} // namespace

class TestMainWindowToolCommands : public QObject
{
    Q_OBJECT
private slots:
    void virtualCameraKeys_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("action");
        const char *rows[][2] = {{"vcamZoomIn", "vcam.zoomin"}, {"vcamZoomOut", "vcam.zoomout"},
                                 {"vcamLeft", "vcam.left"},     {"vcamRight", "vcam.right"},
                                 {"vcamUp", "vcam.up"},         {"vcamDown", "vcam.down"},
                                 {"vcamWide", "vcam.wide"},     {"vcamShot1", "vcam.preset.1"},
                                 {"vcamShot6", "vcam.preset.6"}};
        for (const auto &[id, action] : rows)
            QTest::newRow(id) << id << action;
    }
    void virtualCameraKeys()
    {
        QFETCH(QString, id);
        QFETCH(QString, action);
        Studio s;
        QSignalSpy camera(s.w.get(), &MainWindow::virtualCameraAction);
        QVERIFY(s.w->runCommand(id));
        QCOMPARE(camera.size(), 1);
        QCOMPARE(camera[0][0].toString(), action);
        QCOMPARE(camera[0][1].toInt(), 127);
    }

    void windowKeys_data()
    {
        QTest::addColumn<QString>("id");
        QTest::newRow("newsroomWindow") << "newsroomWindow";
        QTest::newRow("breakingNews") << "breakingNews";
        QTest::newRow("vcamWindow") << "vcamWindow";
    }
    void windowKeys()
    {
        QFETCH(QString, id);
        Studio s;
        QWidget *window = id == QLatin1String("vcamWindow") ? static_cast<QWidget *>(s.w->virtualCameraWindow())
                                                            : s.w->newsroomWindow();
        QVERIFY(window && !window->isVisible());
        QVERIFY(s.w->runCommand(id));
        QVERIFY(window->isVisible());
    }

    void settingsKeyOpensTheDialog()
    {
        Studio s;
        bool seen = false;
        QTimer answer; // the dialog runs modally: close it from inside its loop
        connect(&answer, &QTimer::timeout, this, [&seen, &s] {
            if (auto *dialog = s.w->findChild<SettingsDialog *>(); dialog && dialog->isVisible()) {
                seen = true;
                dialog->reject();
            }
        });
        answer.start(20);
        s.press("settings");
        QVERIFY(seen);
    }

    void outputKeyStartsWhatIsSetUp()
    {
        Studio s;
        s.press("output"); // nothing set up: the operator is sent to the settings
        QVERIFY(!s.w->outputsRunning());
        QCOMPARE(s.w->statusBar()->currentMessage(),
                 QStringLiteral("Add an address or switch on the screen in Output settings."));
    }

    void playlistKeyStartsAndStops()
    {
        Studio s;
        PlaylistWindow *playlist = s.w->playlistWindow();
        QVERIFY(playlist);
        playlist->addItem(s.w->scenes().at(1).id, 10);
        playlist->addItem(s.w->scenes().at(0).id, 10);
        s.press("playlist");
        QCOMPARE(playlist->current(), 0); // from the first item
        s.press("playlist");
        QVERIFY(!playlist->running());
    }

    void introKeysPlayOnlyIntrosThatExist()
    {
        Studio s;
        s.press("intro1"); // no intros: nothing
        QVERIFY(!s.w->introPlaying());
        s.w->setIntroItems({MainWindow::defaultIntroItem()});
        s.press("intro2"); // one intro: the second key does nothing
        QTest::qWait(200);
        QVERIFY(!s.w->introPlaying());
        s.press("intro1");
        QTRY_VERIFY(s.w->introPlaying());
    }
};

QTEST_MAIN(TestMainWindowToolCommands)
#include "tst_mainwindowtoolcommands.moc"
