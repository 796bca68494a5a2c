// The scene sender: format rules, slots following the scene list, the sent
// picture's transparency, and its restart under the same names.
#include "studio/engine/compositor.h"
#include "studio/engine/scenesender.h"

#include <QTest>

namespace {

Scene lowerThird(qint64 id)
{
    Source s;
    s.id = id * 10;
    s.kind = 1;
    s.color = QColor(20, 120, 220);
    s.rect = QRectF(0, 2.0 / 3, 1, 1.0 / 3);
    Scene scene;
    scene.id = id;
    scene.sources = {s};
    return scene;
}

} // namespace

class TestSceneSender : public QObject
{
    Q_OBJECT
private slots:
    void names();
    void formatRules_data();
    void formatRules();
    void slotsFollowTheSceneList();
    void offChangesNothingAndOnIsOnce();
    void restartMakesNewSlots();
    void pictureTransparentOutsideLayers();
    void missingNdiReported();
};

void TestSceneSender::names()
{
    QCOMPARE(sceneSenderName(1), QString("JORV Tremola Scene 1"));
    QCOMPARE(sceneSenderName(6), QString("JORV Tremola Scene 6"));
}

void TestSceneSender::formatRules_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("rate");
    QTest::addColumn<QSize>("expectedSize");
    QTest::addColumn<int>("expectedRate");
    QTest::newRow("rate 0 is 1") << QSize(1280, 720) << 0 << QSize(1280, 720) << 1;
    QTest::newRow("rate 60 is 30") << QSize(1920, 1080) << 60 << QSize(1920, 1080) << 30;
    // An invalid size leaves the old one in place, here the 1920x1080 a new sender starts with,
    // while the rate from the same call is still taken.
    QTest::newRow("invalid size kept") << QSize(-1, -1) << 25 << QSize(1920, 1080) << 25;
    // Zero by zero counts as valid for QSize, so it replaces the old size.
    QTest::newRow("empty size taken") << QSize(0, 0) << 30 << QSize(0, 0) << 30;
}

void TestSceneSender::formatRules()
{
    QFETCH(QSize, size);
    QFETCH(int, rate);
    QFETCH(QSize, expectedSize);
    QFETCH(int, expectedRate);
    SceneSender sender(nullptr);
    QCOMPARE(sender.size(), QSize(1920, 1080));
    QCOMPARE(sender.frameRate(), 30);
    sender.setFormat(size, rate);
    QCOMPARE(sender.size(), expectedSize);
    QCOMPARE(sender.frameRate(), expectedRate);
}

void TestSceneSender::slotsFollowTheSceneList()
{
    SceneSender sender(nullptr);
    sender.setFormat(QSize(192, 108), 30);
    sender.setEnabled(true);
    sender.setScenes({lowerThird(1), lowerThird(2)});
    // The counts rise while QTRY_VERIFY runs the event loop; more than two shows that a slot goes
    // on sending a scene that does not change.
    QTRY_VERIFY(sender.slotAt(0)->sent() > 2 && sender.slotAt(1)->sent() > 2);
    for (int i = 2; i < SceneSender::kSlots; ++i) {
        QVERIFY(!sender.slotAt(i)->isActive());
        QCOMPARE(sender.slotAt(i)->sent(), qint64(0));
    }
    sender.setScenes({lowerThird(1), lowerThird(2), lowerThird(3)});
    QTRY_VERIFY(sender.slotAt(2)->sent() > 0);
    QCOMPARE(sender.slotAt(2)->compositor()->scene().id, qint64(3));
    // A slot past the end of the list reports scene id 0.
    QCOMPARE(sender.slotAt(3)->compositor()->scene().id, qint64(0));
    QVERIFY(!sender.slotAt(2)->compositor()->useVirtualCamera);
    for (int i = 0; i < SceneSender::kSlots; ++i)
        QCOMPARE(sender.slotAt(i)->number(), i + 1);
}

void TestSceneSender::offChangesNothingAndOnIsOnce()
{
    SceneSender sender(nullptr);
    // A list given while the sender is off is not kept for later: after switching on, the slot
    // below is still idle, so the scenes must be given again.
    sender.setScenes({lowerThird(1)});
    QVERIFY(!sender.slotAt(0));
    sender.setEnabled(true);
    const SceneSender::Slot *first = sender.slotAt(0);
    sender.setEnabled(true);
    // The same pointer shows that a second switch-on does not rebuild the slots.
    QCOMPARE(sender.slotAt(0), first);
    QVERIFY(!first->isActive()); // idle until scenes are given
    sender.setEnabled(false);
    for (int i = 0; i < SceneSender::kSlots; ++i)
        QVERIFY(!sender.slotAt(i));
}

void TestSceneSender::restartMakesNewSlots()
{
    SceneSender sender(nullptr);
    sender.setFormat(QSize(64, 36), 30);
    sender.setEnabled(true);
    sender.setScenes({lowerThird(1)});
    QTRY_VERIFY(sender.slotAt(0)->sent() > 0);
    sender.setEnabled(false);
    sender.setEnabled(true);
    QVERIFY(sender.slotAt(0));
    QCOMPARE(sender.slotAt(0)->sent(), qint64(0));
    QCOMPARE(sender.slotAt(0)->number(), 1);
    // The new slot begins with a count of zero and without the old scenes, so the list is given
    // again before sending is expected.
    sender.setScenes({lowerThird(1)});
    QTRY_VERIFY(sender.slotAt(0)->sent() > 0);
}

void TestSceneSender::pictureTransparentOutsideLayers()
{
    SceneSender sender(nullptr);
    sender.setFormat(QSize(300, 180), 30);
    auto compositor = std::make_shared<Compositor>(nullptr);
    compositor->setScene(lowerThird(1));
    const SceneSender::Slot slot(1, compositor);
    const QImage picture = sender.drawSlot(slot, 0);
    QCOMPARE(picture.format(), QImage::Format_ARGB32);
    QCOMPARE(picture.size(), QSize(300, 180));
    for (int y : {0, 60, 119})
        QCOMPARE(picture.pixel(150, y), qRgba(0, 0, 0, 0));
    QCOMPARE(picture.pixel(150, 150), qRgba(20, 120, 220, 255));
    sender.setFormat(QSize(0, 0), 30);
    QVERIFY(sender.drawSlot(slot, 0).isNull()); // both senders refuse it
}

void TestSceneSender::missingNdiReported()
{
    SceneSender sender(nullptr);
    sender.setFormat(QSize(64, 36), 30);
    sender.setEnabled(true);
    // The error comes some time after switching on, so it is waited for.
    QTRY_VERIFY(!sender.lastError().isEmpty()); // no NDI runtime on this machine
    const QString error = sender.lastError();
    sender.setEnabled(false);
    QCOMPARE(sender.lastError(), error); // never cleared
}

QTEST_GUILESS_MAIN(TestSceneSender)
#include "tst_scenesender.moc"
