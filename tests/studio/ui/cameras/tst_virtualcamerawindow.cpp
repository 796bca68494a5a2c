#include "studio/ui/cameras/virtualcamerawindow.h"

#include "tests/support/memorysettings.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <cmath>

Q_DECLARE_METATYPE(CameraView)

namespace {

struct Rig
{
    Rig()
        : clock(std::make_shared<ManualClock>(5000)),
          camera(std::make_shared<VirtualCamera>(clock)),
          window(std::make_unique<VirtualCameraWindow>(&settings, camera, clock))
    {
        window->setScenes(5, QStringLiteral("Studio"), 6, QStringLiteral("Desk"));
    }
    testsupport::MemorySettings settings;
    std::shared_ptr<ManualClock> clock;
    std::shared_ptr<VirtualCamera> camera;
    std::unique_ptr<VirtualCameraWindow> window;

    template <typename T>
    T *find(const char *name)
    {
        return window->findChild<T *>(QLatin1String(name));
    }
};

void compareView(const CameraView &got, const CameraView &want)
{
    QVERIFY2(std::abs(got.zoom - want.zoom) < 1e-9 && std::abs(got.x - want.x) < 1e-9
                 && std::abs(got.y - want.y) < 1e-9,
             qPrintable(got.toText() + QLatin1String(" != ") + want.toText()));
}

} // namespace

class TestVirtualCameraWindow : public QObject
{
    Q_OBJECT
private slots:
    void actions_data();
    void actions();
    void nothingMovesWithoutATarget();
    void dragBurstIsStoredOnce();
    void viewsAreRestoredWhenBuilt();
    void shotsAndTheirStore();
    void moveTimeOfTheWindow();
    void zoomButtonGlidesFromTheTarget();
    void cameraAddedToTheSet();
};

void TestVirtualCameraWindow::actions_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("value");
    QTest::addColumn<CameraView>("start");
    QTest::addColumn<CameraView>("target");
    QTest::addColumn<int>("ms"); // -1: nothing moves
    const CameraView two{2, 0.5, 0.5};
    QTest::newRow("zoom 0") << "vcam.zoom" << 0 << two << CameraView{1, 0.5, 0.5} << 80;
    QTest::newRow("zoom 64") << "vcam.zoom" << 64 << two << CameraView{std::exp(std::log(4.0) * 64 / 127), 0.5, 0.5}
                             << 80;
    QTest::newRow("zoom 127") << "vcam.zoom" << 127 << two << CameraView{4, 0.5, 0.5} << 80;
    QTest::newRow("zoom 200") << "vcam.zoom" << 200 << two << CameraView{4, 0.5, 0.5} << 80;
    QTest::newRow("zoom -5 keeps the centre, clamped")
        << "vcam.zoom" << -5 << CameraView{2, 0.3, 0.7} << CameraView{1, 0.5, 0.5} << 80;
    QTest::newRow("zoom in released") << "vcam.zoomin" << 0 << two << two << -1;
    QTest::newRow("zoom in") << "vcam.zoomin" << 1 << two << CameraView{2.3, 0.5, 0.5} << 250;
    QTest::newRow("zoom in at 4") << "vcam.zoomin" << 1 << CameraView{4, 0.5, 0.5} << CameraView{4, 0.5, 0.5} << 250;
    QTest::newRow("zoom out") << "vcam.zoomout" << 1 << two << CameraView{2 / 1.15, 0.5, 0.5} << 250;
    QTest::newRow("right at 2") << "vcam.right" << 1 << two << CameraView{2, 0.54, 0.5} << 250;
    QTest::newRow("right at 1 stays") << "vcam.right" << 1 << CameraView() << CameraView() << 250;
    QTest::newRow("left") << "vcam.left" << 1 << two << CameraView{2, 0.46, 0.5} << 250;
    QTest::newRow("up") << "vcam.up" << 1 << two << CameraView{2, 0.5, 0.46} << 250;
    QTest::newRow("down") << "vcam.down" << 7 << two << CameraView{2, 0.5, 0.54} << 250;
    QTest::newRow("wide") << "vcam.wide" << 1 << two << CameraView() << 2000;
    QTest::newRow("shot 3") << "vcam.preset.3" << 1 << two << CameraView{2.3, 0.5, 0.36} << 2000;
    QTest::newRow("shot 7") << "vcam.preset.7" << 1 << two << two << -1;
    QTest::newRow("shot 0") << "vcam.preset.0" << 1 << two << two << -1;
    QTest::newRow("shot letter") << "vcam.preset.x" << 1 << two << two << -1;
    QTest::newRow("case matters") << "vcam.Wide" << 1 << two << two << -1;
}

void TestVirtualCameraWindow::actions()
{
    QFETCH(QString, action);
    QFETCH(int, value);
    QFETCH(CameraView, start);
    QFETCH(CameraView, target);
    QFETCH(int, ms);
    Rig rig;
    rig.camera->moveTo(5, start, 0);
    rig.window->runAction(action, value);
    compareView(rig.camera->targetView(5), target);
    if (ms < 0) {
        compareView(rig.camera->currentView(5), start.clamped());
        return;
    }
    if (!(target == start.clamped())) {
        rig.clock->advance(ms - 1);
        QVERIFY(!(rig.camera->currentView(5) == target));
    }
    rig.clock->advance(1);
    compareView(rig.camera->currentView(5), target);
}

void TestVirtualCameraWindow::nothingMovesWithoutATarget()
{
    Rig rig;
    rig.window->setScenes(0, QString(), 6, QStringLiteral("Desk"));
    for (const char *action : {"vcam.zoom", "vcam.zoomin", "vcam.wide", "vcam.preset.2"})
        rig.window->runAction(QLatin1String(action), 90);
    rig.window->goToShot(2);
    QVERIFY(rig.camera->views().isEmpty());
    QVERIFY(!rig.find<QCheckBox>("vcamSetOnly")->isEnabled());
    QVERIFY(!rig.find<QPushButton>("vcamAddCamera")->isEnabled());
}

void TestVirtualCameraWindow::dragBurstIsStoredOnce()
{
    Rig rig;
    rig.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(rig.window.get()));
    auto *pad = dynamic_cast<ViewPad *>(rig.window->findChild<QWidget *>("vcamPad"));
    QVERIFY(pad);
    rig.camera->moveTo(5, CameraView{2, 0.5, 0.5}, 0);
    QTest::qWait(50); // a refresh hands the pad the view
    const QPoint centre = pad->frameRect().center().toPoint();
    QTest::mousePress(pad, Qt::LeftButton, {}, centre);
    for (int step = 1; step <= 40; ++step) {
        const QPointF at = centre - QPoint(step, step / 2);
        QMouseEvent move(QEvent::MouseMove, at, pad->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, {});
        rig.clock->advance(10);
        QApplication::sendEvent(pad, &move);
        QTest::qWait(1);
    }
    QTest::mouseRelease(pad, Qt::LeftButton, {}, centre - QPoint(40, 20));
    QTest::qWait(80);
    QCOMPARE(rig.settings.writes.value("vcam/scenes"), 0);
    QVERIFY(rig.camera->targetView(5).x < 0.5); // the frame followed the mouse
    rig.clock->advance(VirtualCameraWindow::kSaveDelayMs - 1);
    QTest::qWait(80);
    QCOMPARE(rig.settings.writes.value("vcam/scenes"), 0);
    rig.clock->advance(1);
    QTRY_COMPARE(rig.settings.writes.value("vcam/scenes"), 1);
    QTest::qWait(80);
    QCOMPARE(rig.settings.writes.value("vcam/scenes"), 1);
    QCOMPARE(rig.settings.values.value("vcam/scenes").toString(), rig.camera->savedText());
}

void TestVirtualCameraWindow::viewsAreRestoredWhenBuilt()
{
    testsupport::MemorySettings settings;
    settings.values.insert("vcam/scenes", R"({"12":{"view":"1.500,0.5000,0.4200","set":true},"3":{"view":"9,0,0"}})");
    auto clock = std::make_shared<ManualClock>();
    auto camera = std::make_shared<VirtualCamera>(clock);
    VirtualCameraWindow window(&settings, camera, clock);
    compareView(camera->currentView(12), CameraView{1.5, 0.5, 0.42});
    QVERIFY(camera->onlySetMoves(12));
    compareView(camera->currentView(3), CameraView{4, 0.125, 0.125});
    clock->advance(2000);
    QTest::qWait(80);
    QCOMPARE(settings.writes.value("vcam/scenes"), 0); // restoring stores nothing
}

void TestVirtualCameraWindow::shotsAndTheirStore()
{
    Rig rig;
    rig.settings.values.insert("vcam/presets", R"([{"name":"Two","view":"2,0.5,0.5"},{"view":"bad"}])");
    VirtualCameraWindow window(&rig.settings, rig.camera, rig.clock);
    window.setScenes(5, "Studio", 0, QString());
    const QList<VirtualCameraWindow::Shot> builtIn = VirtualCameraWindow::defaultShots();
    QCOMPARE(window.shots().at(0).name, QStringLiteral("Two"));
    compareView(window.shots().at(0).view, CameraView{2, 0.5, 0.5});
    QCOMPARE(window.shots().at(1).name, builtIn.at(1).name);
    compareView(window.shots().at(1).view, builtIn.at(1).view);
    for (int i = 2; i < 6; ++i)
        compareView(window.shots().at(i).view, builtIn.at(i).view);
    QCOMPARE(builtIn.at(2).name, QStringLiteral("Close-up"));

    // Lit only while the target matches within the tolerance.
    auto *two = window.findChild<QPushButton *>("vcamPreset1");
    window.goToShot(0);
    QVERIFY(two->property("lit").toBool());
    QCOMPARE(two->text(), QStringLiteral("1  Two"));
    rig.camera->moveTo(5, CameraView{2, 0.504, 0.5}, 0);
    window.setScenes(5, "Studio", 0, QString());
    QVERIFY(two->property("lit").toBool());
    rig.camera->moveTo(5, CameraView{2, 0.505, 0.5}, 0);
    window.setScenes(5, "Studio", 0, QString());
    QVERIFY(!two->property("lit").toBool());

    // Keeping the view during a move stores the move's target.
    rig.camera->moveTo(5, CameraView{3, 0.4, 0.6}, 1000);
    rig.clock->advance(300);
    window.keepViewInShot(4);
    compareView(window.shots().at(4).view, CameraView{3, 0.4, 0.6});
    window.renameShot(4, QStringLiteral("   "));
    QCOMPARE(window.shots().at(4).name, builtIn.at(4).name);
    window.renameShot(4, QStringLiteral(" Guest "));
    const QJsonArray stored =
        QJsonDocument::fromJson(rig.settings.values.value("vcam/presets").toString().toUtf8()).array();
    QCOMPARE(stored.size(), 6);
    QCOMPARE(stored.at(4).toObject(), (QJsonObject{{"name", "Guest"}, {"view", "3.000,0.4000,0.6000"}}));
    VirtualCameraWindow again(&rig.settings, rig.camera, rig.clock);
    QCOMPARE(again.shots().at(4).name, QStringLiteral("Guest"));
}

void TestVirtualCameraWindow::moveTimeOfTheWindow()
{
    Rig rig;
    auto *speed = rig.find<QSlider>("vcamSpeed");
    speed->setValue(35);
    QCOMPARE(rig.window->moveTime(), 3500);
    QCOMPARE(rig.settings.values.value("vcam/speed").toInt(), 35);
    bool labelled = false;
    for (QLabel *l : rig.window->findChildren<QLabel *>())
        labelled = labelled || l->text() == QStringLiteral("3.5 s");
    QVERIFY(labelled);
    rig.window->goToShot(1);
    rig.clock->advance(3499);
    QVERIFY(!(rig.camera->currentView(5) == rig.camera->targetView(5)));
    rig.clock->advance(1);
    QVERIFY(rig.camera->currentView(5) == rig.camera->targetView(5));

    QCheckBox *smooth = nullptr;
    for (QCheckBox *c : rig.window->findChildren<QCheckBox *>())
        if (c->text() == QStringLiteral("Smooth moves"))
            smooth = c;
    QVERIFY(smooth);
    smooth->setChecked(false);
    QVERIFY(!speed->isEnabled());
    QCOMPARE(rig.settings.values.value("vcam/smooth").toBool(), false);
    rig.window->goToShot(2); // a cut
    compareView(rig.camera->currentView(5), CameraView{2.3, 0.5, 0.36});
    rig.window->runAction("vcam.wide", 1);
    compareView(rig.camera->currentView(5), CameraView());
    rig.window->runAction("vcam.zoomin", 1); // actions keep their own glide
    QVERIFY(!(rig.camera->currentView(5) == rig.camera->targetView(5)));
}

void TestVirtualCameraWindow::zoomButtonGlidesFromTheTarget()
{
    Rig rig;
    rig.camera->moveTo(5, CameraView{1.5, 0.5, 0.5}, 0);
    QPushButton *plus = nullptr;
    for (QPushButton *b : rig.window->findChildren<QPushButton *>())
        if (b->text() == QStringLiteral("+"))
            plus = b;
    QVERIFY(plus);
    for (int i = 0; i < 25; ++i) {
        plus->click();
        rig.clock->advance(40);
    }
    QCOMPARE(rig.camera->targetView(5).zoom, 1.5 * std::pow(1.02, 25));
    rig.clock->advance(20);
    compareView(rig.camera->currentView(5), rig.camera->targetView(5));
}

void TestVirtualCameraWindow::cameraAddedToTheSet()
{
    Rig rig;
    rig.camera->moveTo(5, CameraView{1.7, 0.33, 0.45}, 0);
    QList<QStringList> asked;
    rig.window->makeCameraScene = [&](qint64 scene, const QString &device, const QString &description) {
        asked.append({QString::number(scene), device, description});
        return asked.size() == 1 ? qint64(0) : qint64(9);
    };
    rig.window->addCameraToSet(5, "/dev/video7", "Side camera");
    QVERIFY(!rig.camera->onlySetMoves(5)); // refused: nothing changes
    QCOMPARE(rig.find<QComboBox>("vcamWhich")->currentIndex(), 0);
    rig.window->addCameraToSet(5, "/dev/video7", "Side camera");
    QCOMPARE(asked.last(), (QStringList{"5", "/dev/video7", "Side camera"}));
    QVERIFY(rig.camera->onlySetMoves(5));
    QVERIFY(rig.camera->onlySetMoves(9));
    compareView(rig.camera->currentView(9), CameraView{1.7, 0.33, 0.45});
    QCOMPARE(rig.find<QComboBox>("vcamWhich")->currentIndex(), 1);
    QCOMPARE(rig.settings.values.value("vcam/preview").toBool(), true);
}

QTEST_MAIN(TestVirtualCameraWindow)
#include "tst_virtualcamerawindow.moc"
