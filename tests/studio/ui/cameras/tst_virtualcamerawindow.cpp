#include "studio/ui/cameras/virtualcamerawindow.h"

#include "tests/support/keywalk.h"
#include "tests/support/memorysettings.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>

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
    QPushButton *key(const QString &text) { return testsupport::pushButtonReading(window.get(), text); }
    QList<QPushButton *> keys()
    {
        QList<QPushButton *> out{key("+"), key(QStringLiteral("\u2212")), key("Whole studio")};
        for (int i = 1; i <= VirtualCameraWindow::kShots; ++i)
            out << window->findChild<QPushButton *>(QStringLiteral("vcamPreset%1").arg(i));
        return out;
    }
};

// Pixels of the lit frame's red in a key as drawn.
int litPixels(QWidget *key)
{
    const QImage picture = key->grab().toImage();
    int n = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            n += c.red() > 200 && c.green() < 70 && c.blue() < 80;
        }
    return n;
}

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
    void keysGreyWithoutATarget_data();
    void keysGreyWithoutATarget();
    void shotKeysLightTheShotChosen_data();
    void shotKeysLightTheShotChosen();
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

void TestVirtualCameraWindow::keysGreyWithoutATarget_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<QString>("why");
    QTest::newRow("nothing on air") << 0 << "No scene is on air: the camera has nothing to aim at.";
    QTest::newRow("nothing in Preview") << 1 << "No scene is in Preview: the camera has nothing to aim at.";
}

// With no scene to aim at, the keys that move the camera are greyed and say
// why; a greyed shot still offers its menu, to rename it.
void TestVirtualCameraWindow::keysGreyWithoutATarget()
{
    QFETCH(int, which);
    QFETCH(QString, why);
    Rig rig;
    rig.window->resize(900, 600);
    rig.window->show();
    rig.find<QComboBox>("vcamWhich")->setCurrentIndex(which);
    rig.window->setScenes(which == 0 ? 0 : 5, "Studio", which == 0 ? 6 : 0, "Desk");
    for (QPushButton *key : rig.keys()) {
        QVERIFY2(!key->isEnabled(), qPrintable(key->text()));
        QCOMPARE(key->toolTip(), why);
    }

    QPushButton *shot = rig.find<QPushButton>("vcamPreset3");
    QStringList offered;
    QTimer::singleShot(0, rig.window.get(), [&offered] {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            for (const QAction *a : menu->actions())
                offered << a->text();
            menu->close();
        }
    });
    const QPoint at = shot->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, shot->mapToGlobal(at));
    QApplication::sendEvent(shot, &event);
    QCOMPARE(offered, (QStringList{"Keep the current view here", "Rename..."}));

    rig.window->setScenes(5, "Studio", 6, "Desk");
    QStringList tips;
    for (QPushButton *key : rig.keys())
        tips << (key->isEnabled() ? QStringLiteral("on ") : QStringLiteral("off ")) + key->toolTip();
    const QString shotTip =
        QStringLiteral("on Moves the camera to this shot. Right-click to keep the camera's view here or rename it.");
    QCOMPARE(tips,
             (QStringList{"on Zoom in: hold to push in", "off The camera shows the whole picture already.",
                          "off The camera shows the whole picture already.",
                          shotTip, shotTip, shotTip, shotTip, shotTip, shotTip}));
}

void TestVirtualCameraWindow::shotKeysLightTheShotChosen_data()
{
    QTest::addColumn<double>("zoom"); // where the camera starts, centred
    QTest::addColumn<QStringList>("pressed");
    QTest::addColumn<QString>("lit");      // the six shot keys
    QTest::addColumn<QString>("zoomKeys"); // "+", "−" and "Whole studio": 1 on, 0 greyed
    QTest::newRow("whole picture: the wide shot") << 1.0 << QStringList{} << QString("100000") << QString("100");
    QTest::newRow("+ leaves it") << 1.0 << QStringList{"+"} << QString("000000") << QString("111");
    QTest::newRow("\u2212 comes back to it") << 1.0 << QStringList{"+", "\u2212"} << QString("100000") << QString("100");
    QTest::newRow("a shot lights alone") << 1.0 << QStringList{"3  Close-up"} << QString("001000") << QString("111");
    QTest::newRow("the lit shot pressed again")
        << 1.0 << QStringList{"2  Medium", "2  Medium"} << QString("010000") << QString("111");
    QTest::newRow("whole studio") << 1.0 << QStringList{"5  Right", "Whole studio"} << QString("100000")
                                  << QString("100");
    QTest::newRow("+ to the closest") << 3.95 << QStringList{"+"} << QString("000000") << QString("011");
}

// Each press lights the shot the camera goes to, at once, as drawn; the zoom
// keys grey at the ends of the zoom.
void TestVirtualCameraWindow::shotKeysLightTheShotChosen()
{
    QFETCH(double, zoom);
    QFETCH(QStringList, pressed);
    QFETCH(QString, lit);
    QFETCH(QString, zoomKeys);
    Rig rig;
    rig.window->resize(900, 600);
    rig.window->show();
    rig.camera->moveTo(5, CameraView{zoom, 0.5, 0.5}, 0);
    rig.window->setScenes(5, "Studio", 6, "Desk");
    for (const QString &text : pressed) {
        QVERIFY2(rig.key(text) && rig.key(text)->isEnabled(), qPrintable(text));
        rig.key(text)->click();
    }
    QString seen, drawn;
    for (int i = 1; i <= VirtualCameraWindow::kShots; ++i) {
        auto *shot = rig.window->findChild<QPushButton *>(QStringLiteral("vcamPreset%1").arg(i));
        seen += shot->isChecked() && shot->property("lit").toBool() ? QLatin1Char('1') : QLatin1Char('0');
        drawn += litPixels(shot) > 0 ? QLatin1Char('1') : QLatin1Char('0');
    }
    QCOMPARE(seen, lit);
    QCOMPARE(drawn, lit);
    const QString zoomSeen = QString(rig.key("+")->isEnabled() ? QLatin1Char('1') : QLatin1Char('0'))
        + (rig.key(QStringLiteral("\u2212"))->isEnabled() ? QLatin1Char('1') : QLatin1Char('0'))
        + (rig.key(QStringLiteral("Whole studio"))->isEnabled() ? QLatin1Char('1') : QLatin1Char('0'));
    QCOMPARE(zoomSeen, zoomKeys);
    if (!rig.key("+")->isEnabled())
        QCOMPARE(rig.key("+")->toolTip(), QStringLiteral("The camera is as close as it goes."));
}

QTEST_MAIN(TestVirtualCameraWindow)
#include "tst_virtualcamerawindow.moc"
