// The main window's virtual camera: restored at start, drawn through by the
// compositor's tables and moved by the studio's commands.
#include "studio/app/database.h"
#include "studio/engine/receiver.h"
#include "studio/engine/virtualcamera.h"
#include "studio/engine/virtualset.h"
#include "studio/model/studiocontext.h"
#include "studio/ui/cameras/camerasarea.h"
#include "studio/ui/cameras/receiverform.h"
#include "studio/ui/cameras/serverwindow.h"
#include "studio/ui/cameras/virtualcamerawindow.h"
#include "studio/ui/cameras/virtualstudioarea.h"
#include "studio/ui/cameras/virtualstudiowindow.h"
#include "studio/ui/content/sourceswindow.h"
#include "studio/ui/links/remotearea.h"
#include "studio/ui/control/shortcutsarea.h"
#include "studio/ui/graphics/layouteditor.h"
#include "studio/ui/graphics/videolayoutsarea.h"
#include "studio/ui/scenes/scenekeysarea.h"
#include "studio/ui/shell/mainwindow.h"
#include "studio/ui/widgets/videolayoutpanel.h"

#include "tests/support/freeport.h"
#include "tests/support/tempdatadir.h"
#include <QJsonDocument>
#include <QJsonObject>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QUdpSocket>
#include <QSlider>
#include <QTableWidget>
#include <QTest>

class TestMainWindowCameras : public QObject
{
    Q_OBJECT
private slots:
    void storedViewsAndCommands();
    void layoutShapesSavedAndRemoved();
    void serverWindowAddsToPreview();
    void studioEditsStoredOnceAfterABurst();
    void receiverMadeInTheForm();
};

// A receiver turned into SRT in the sources window's form: the engine listens
// on the probed port, the QR code names the LAN address, and studio.db never
// holds the passphrase in clear.
void TestMainWindowCameras::receiverMadeInTheForm()
{
    testsupport::TempDataDir dir;
    qputenv("JORV_SECRET_KEY_FILE", dir.filePath("secret.key").toUtf8());
    Database db;
    QVERIFY(db.open(dir.path(), nullptr));
    // Free, not the first of the receivers' range, which another studio may take.
    const int rtmpPort = testsupport::freeTcpPort();
    QVERIFY(rtmpPort > 0);
    const qint64 scene = db.addScene(QStringLiteral("Cameras"));
    Source phone;
    phone.kind = int(SourceKind::Network);
    phone.name = QStringLiteral("Phone");
    phone.path = receiver::listenerUrl(false, rtmpPort, QStringLiteral("cam1"), QString());
    db.addSource(scene, phone);
    int port = 0;
    {
        MainWindow window(&db);
        QTRY_VERIFY(window.sceneState()->selectedScene() != nullptr);
        SourcesWindow *sources = window.sourcesWindow();
        sources->showPage(SourcesWindow::General);
        ReceiverForm *form = sources->receiverForm();
        QTRY_VERIFY(form->isVisible());
        auto *protocol = form->findChild<QComboBox *>("receiverProtocol");
        protocol->setCurrentIndex(1);
        emit protocol->activated(1);
        QTRY_VERIFY(window.sceneState()->selectedScene()->sources.first().path.startsWith(QLatin1String("srt://")));
        const QString address = window.sceneState()->selectedScene()->sources.first().path;
        port = QUrl(address).port();
        const QString passphrase = receiver::srtPassphrase(address);
        QVERIFY(port > 0);
        QCOMPARE(passphrase.size(), 16);
        // The engine's listener holds the port.
        QTRY_VERIFY_WITH_TIMEOUT(!QUdpSocket().bind(QHostAddress::AnyIPv4, quint16(port)), 10000);
        QProcess ss; // and it is this program's socket, as ss sees it
        ss.start(QStringLiteral("ss"), {QStringLiteral("-Hulnp"), QStringLiteral("sport = :%1").arg(port)});
        QVERIFY(ss.waitForFinished(5000));
        const QString sockets = QString::fromLocal8Bit(ss.readAllStandardOutput());
        QVERIFY2(sockets.contains(QStringLiteral("pid=%1,").arg(QCoreApplication::applicationPid())),
                 qPrintable(sockets));
        const QString code = form->findChild<QLabel *>("receiverQr")->property("code").toString();
        QCOMPARE(code, receiver::receiverLink(address, receiver::lanAddresses()));
        QVERIFY(code.contains(receiver::lanAddresses() + QStringLiteral(":%1").arg(port)));
        // Stored after the burst, readable through the database.
        QTRY_COMPARE_WITH_TIMEOUT(db.loadScenes().first().sources.first().path, address, 5000);
        window.close();
        QStringList files = QDir(dir.path()).entryList({QStringLiteral("studio.db*")}, QDir::Files);
        QVERIFY(files.contains(QStringLiteral("studio.db")));
        for (const QString &name : std::as_const(files)) {
            QFile file(QDir(dir.path()).filePath(name));
            QVERIFY(file.open(QIODevice::ReadOnly));
            QVERIFY2(!file.readAll().contains(passphrase.toLatin1()), qPrintable(name));
        }
    }
    // With the window gone the listener lets the port go: it was the engine's.
    QTRY_VERIFY_WITH_TIMEOUT(QUdpSocket().bind(QHostAddress::AnyIPv4, quint16(port)), 10000);
    qunsetenv("JORV_SECRET_KEY_FILE");
}

void TestMainWindowCameras::studioEditsStoredOnceAfterABurst()
{
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.path(), nullptr));
    auto clock = std::make_shared<ManualClock>();
    StudioContext context;
    context.setClock(clock);
    MainWindow window(&db, &context);
    VirtualStudioWindow *studio = window.virtualStudio()->openVirtualStudio(0);
    QVERIFY(studio->creating());
    studio->createNamed(QStringLiteral("Evening"));
    QList<Scene> stored = db.loadScenes();
    QCOMPARE(stored.size(), 3); // Wide, Medium and Close-up
    QCOMPARE(stored.first().name, QStringLiteral("Evening - Wide"));
    QCOMPARE(stored.first().sources.size(), 3); // set, presenter, desk
    QCOMPARE(stored.first().sources.at(1).kind, int(SourceKind::Camera));

    window.virtualStudio()->openVirtualStudio(stored.at(1).id);
    QVERIFY(!studio->creating());
    auto *across = studio->findChild<QSlider *>("studioAcross");
    const int batchesBefore = db.sourceBatches();
    for (int v = 10; v < 50; ++v) {
        across->setValue(v);
        clock->advance(10);
    }
    across->setValue(30);
    const auto presenterX = [](const Scene &scene) { return scene.sources.at(1).rect.center().x(); };
    const double expected =
        VirtualSet::fromJson(window.sceneState()->scenes().at(0).sources.at(0).path).presenterRect(0).center().x();
    QVERIFY(std::abs(presenterX(window.sceneState()->scenes().at(0)) - expected) < 1e-9); // in the studio at once
    QVERIFY(std::abs(presenterX(window.sceneState()->scenes().at(0)) - presenterX(stored.at(0))) > 0.01);
    QTest::qWait(120);
    QCOMPARE(db.sourceBatches(), batchesBefore);
    clock->advance(299);
    QTest::qWait(120);
    QCOMPARE(db.sourceBatches(), batchesBefore);
    clock->advance(1);
    QTRY_COMPARE(db.sourceBatches(), batchesBefore + 1);
    QTest::qWait(120);
    QCOMPARE(db.sourceBatches(), batchesBefore + 1); // the whole burst in one transaction
    stored = db.loadScenes();
    for (int i = 0; i < 3; ++i)
        QVERIFY(std::abs(presenterX(stored.at(i)) - presenterX(window.sceneState()->scenes().at(i))) < 1e-9);
    QCOMPARE(VirtualSet::fromJson(stored.at(2).sources.at(0).path).px, 0.3);
}

void TestMainWindowCameras::serverWindowAddsToPreview()
{
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.path(), nullptr));
    {
        MainWindow empty(&db);
        QVERIFY(!empty.cameras()->serverWindow()->addIpCamera("RTSP", "10.0.0.9", 554, "s", "u", "p", "Door"));
        QVERIFY(empty.cameras()->serverWindow()->findChild<QLabel *>("serverStatus")->text().contains("no scene is in Preview"));
    }
    const qint64 scene = db.addScene(QStringLiteral("Studio"));
    MainWindow window(&db);
    ServerWindow *server = window.cameras()->serverWindow();
    window.findChild<QPushButton *>("serverButton")->click(); // the header's Server key opens it
    QVERIFY(server->isVisible());
    QVERIFY(server->addIpCamera("RTSP", "10.0.0.9", 554, "s", "u", "pw!", "Door"));
    server->findChild<QPushButton *>("serverAddReceiver")->click();
    const QList<Scene> scenes = db.loadScenes();
    QCOMPARE(scenes.first().id, scene);
    QCOMPARE(scenes.first().sources.size(), 2);
    QCOMPARE(scenes.first().sources.at(0).path, QStringLiteral("rtsp://u:pw!@10.0.0.9:554/s"));
    QVERIFY(scenes.first().sources.at(1).path.startsWith(QLatin1String("rtmp://0.0.0.0:")));
    // A key of its own, not one a sender could guess from the layer's place.
    QCOMPARE(receiver::listenerStreamKey(scenes.first().sources.at(1).path).size(), receiver::kPassphraseLength);
    server->refresh();
    auto *table = server->findChild<QTableWidget *>("serverCameras");
    QCOMPARE(table->rowCount(), 2);
    QCOMPARE(table->item(0, 3)->text(), QStringLiteral("rtsp://u:****@10.0.0.9:554/s"));
    QVERIFY(table->item(1, 2)->text().startsWith(QLatin1String("Sends to this studio (RTMP, port ")));
}

void TestMainWindowCameras::layoutShapesSavedAndRemoved()
{
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.path(), nullptr));
    db.addScene(QStringLiteral("Studio"));
    VideoLayout::Frame own = VideoLayout::builtinFrame(2);
    own.entrance = 3;
    const QJsonObject stored{{"2", VideoLayout::shapesToJson(own)}};
    db.setSetting(QStringLiteral("layout/shapes"),
                  QString::fromUtf8(QJsonDocument(stored).toJson(QJsonDocument::Compact)));
    MainWindow window(&db);
    const auto shapes = [&db] {
        return QJsonDocument::fromJson(db.setting(QStringLiteral("layout/shapes")).toString().toUtf8()).object();
    };
    QCOMPARE(videoLayoutFrames(2, window.videoLayouts()->layoutShapes()).entrance, 3); // read at start
    emit window.sceneKeys()->layoutKeysPanel()->shapeEditWanted(2);
    LayoutEditor *editor = window.videoLayouts()->layoutEditor();
    QVERIFY(editor);
    QCOMPARE(editor->layout(), 2);
    QVERIFY(editor->listTexts().at(1).contains(QStringLiteral("own shape")));
    editor->originalShape();
    editor->selectLayout(3);
    editor->setEntrance(6);
    editor->save();
    QVERIFY(!shapes().contains("2"));
    QVERIFY(!window.videoLayouts()->layoutShapes().shapes[2].has_value());
    QCOMPARE(shapes().value("3").toObject().value("entrance").toInt(), 6);
    QCOMPARE(videoLayoutFrames(3, window.videoLayouts()->layoutShapes()).entrance, 6);
    QStringList expected = editor->listTexts();
    QVERIFY(expected.at(2).contains(QStringLiteral("own shape")));
    QVERIFY(!expected.at(1).contains(QStringLiteral("own shape")));
}

void TestMainWindowCameras::storedViewsAndCommands()
{
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.path(), nullptr));
    const qint64 first = db.addScene(QStringLiteral("Studio"));
    db.addScene(QStringLiteral("Desk"));
    db.setSetting(QStringLiteral("vcam/scenes"),
                  QStringLiteral(R"({"%1":{"view":"2.000,0.2000,0.5000","set":true}})").arg(first));
    db.setSetting(QStringLiteral("vcam/preview"), true);
    auto clock = std::make_shared<ManualClock>();
    StudioContext context;
    context.setClock(clock);
    MainWindow window(&db, &context);

    QVERIFY(context.virtualCamera);
    const CameraView restored = context.virtualCamera->currentView(first);
    QCOMPARE(restored.toText(), QStringLiteral("2.000,0.2500,0.5000"));
    QVERIFY(context.virtualCamera->onlySetMoves(first));
    QVERIFY(window.cameras()->virtualCameraWindow());
    QCOMPARE(window.cameras()->virtualCameraWindow()->targetScene(), first); // the first scene is in Preview

    QVERIFY(window.shortcuts()->runCommand(QStringLiteral("vcamShot3")));
    QCOMPARE(context.virtualCamera->targetView(first).toText(), QStringLiteral("2.300,0.5000,0.3600"));
    QVERIFY(window.shortcuts()->runCommand(QStringLiteral("vcamWide")));
    QCOMPARE(context.virtualCamera->targetView(first).toText(), QStringLiteral("1.000,0.5000,0.5000"));
    QVERIFY(window.shortcuts()->runCommand(QStringLiteral("vcamZoomIn")));
    QCOMPARE(context.virtualCamera->targetView(first).toText(), QStringLiteral("1.150,0.5000,0.5000"));

    // Control links reach the same actions.
    QCOMPARE(window.remote()->runRemoteAction(QStringLiteral("vcam.preset.2"), QJsonObject{{"value", 1}}), QString());
    QCOMPARE(context.virtualCamera->targetView(first).toText(), QStringLiteral("1.500,0.5000,0.4200"));
    QCOMPARE(window.remote()->runRemoteAction(QStringLiteral("vcam.zoom"), QJsonObject{{"value", 127}}), QString());
    QCOMPARE(context.virtualCamera->targetView(first).zoom, 4.0);

    // A second camera on the same set: a new scene, both with only the set moving, the same view.
    window.cameras()->virtualCameraWindow()->addCameraToSet(first, QStringLiteral("/dev/video5"), QStringLiteral("Side"));
    const QList<Scene> scenes = db.loadScenes();
    QCOMPARE(scenes.size(), 3);
    const Scene &made = scenes.last();
    QCOMPARE(made.name, QStringLiteral("Studio - Side"));
    QVERIFY(context.virtualCamera->onlySetMoves(made.id));
    QCOMPARE(context.virtualCamera->currentView(made.id).toText(), context.virtualCamera->targetView(first).toText());
}

QTEST_MAIN(TestMainWindowCameras)
#include "tst_mainwindowcameras.moc"
