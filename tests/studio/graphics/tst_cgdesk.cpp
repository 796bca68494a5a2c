#include "studio/graphics/cgdesk.h"

#include "studio/engine/compositor.h"
#include "studio/engine/kinds/builtinsourcekinds.h"
#include "tests/support/memorysettings.h"
#include "studio/model/studioclock.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

namespace {

using testsupport::MemorySettings;

struct Fixture
{
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    MemorySettings settings;
    CgDesk desk{clock};

    Fixture() { desk.load(settings); }
    // Runs the window's 200 ms tick over a stretch of time.
    void run(qint64 ms)
    {
        for (qint64 t = 0; t < ms; t += CgDesk::kTickMs) {
            clock->advance(CgDesk::kTickMs);
            desk.tick();
        }
    }
};

CgPage boxes(int count, int entrance, int ms, bool cascade)
{
    CgPage p;
    p.name = QStringLiteral("Boxes");
    p.entrance = entrance;
    p.entranceMs = ms;
    p.cascade = cascade;
    for (int i = 0; i < count; ++i)
        p.objects.append(CgObject::ofKind(int(CgKind::Box)));
    return p;
}

} // namespace

class TestCgDesk : public QObject
{
    Q_OBJECT
private slots:
    void firstStartStorage();
    void storedDocumentsComeBack();
    void pageOperations();
    void objectOperations();
    void fieldOperations();
    void actions_data();
    void actions();
    void ownFieldBeatsLiveData();
    void refreshKeepsTheTake();
    void automaticLeaveAndStatus();
    void cutLeavesAtTheNextTick();
    void leavingState();
    void exitLength();
    void takeReplacesWithoutExit();
    void workedExampleOverProgram();
    void takeSwitches_data();
    void takeSwitches();
};

void TestCgDesk::firstStartStorage()
{
    Fixture f;
    QCOMPARE(f.desk.pages().size(), 3);
    QCOMPARE(f.desk.pages()[0].name, QStringLiteral("Name and role"));
    QCOMPARE(f.desk.pages()[1].name, QStringLiteral("Headline bar with crawl"));
    QCOMPARE(f.desk.pages()[2].name, QStringLiteral("Corner clock"));
    QCOMPARE(f.desk.current(), 0);
    QCOMPARE(f.desk.fields().keys(), (QStringList{"Category", "Headline", "Info1", "Info2", "Info3", "Name", "Role",
                                         "Subheadline"}));
    QCOMPARE(f.desk.fields().value("Name"), QStringLiteral("Name Surname"));
    QCOMPARE(cgFieldLabel("Info2"), QStringLiteral("Information 2"));
    QCOMPARE(cgFieldLabel("Score"), QStringLiteral("Score"));
    // Corrupt documents read as the defaults.
    f.settings.values.insert("cg/pages", QByteArray("{broken"));
    f.settings.values.insert("cg/fields", QByteArray("[]"));
    f.desk.load(f.settings);
    QCOMPARE(f.desk.pages().size(), 3);
    QCOMPARE(f.desk.fields().size(), 8);
}

void TestCgDesk::storedDocumentsComeBack()
{
    Fixture f;
    f.desk.newPage(14);
    f.desk.editField("Headline", "Stored");
    f.desk.save(f.settings);
    CgDesk again(f.clock);
    again.load(f.settings);
    QCOMPARE(again.pages().size(), 4);
    QCOMPARE(again.pages()[1].toJsonText(), f.desk.pages()[1].toJsonText());
    QCOMPARE(again.fields().value("Headline"), QStringLiteral("Stored"));
}

void TestCgDesk::pageOperations()
{
    Fixture f;
    f.desk.setCurrent(2);
    f.desk.newPage(99);
    QCOMPARE(f.desk.pages()[3].name, QStringLiteral("Page 4"));
    QCOMPARE(f.desk.current(), 3);
    f.desk.deletePage();
    QCOMPARE(f.desk.current(), 2); // the last page went: the one before it is shown
    f.desk.setCurrent(2);
    f.desk.take();
    f.desk.setCurrent(0);
    f.desk.duplicatePage();
    QCOMPARE(f.desk.onAirIndex(), 3);
    QCOMPARE(f.desk.pages()[3].name, QStringLiteral("Corner clock"));
    QCOMPARE(f.desk.pages()[1].name, QStringLiteral("Name and role (copy)"));
    f.desk.setCurrent(3);
    f.desk.deletePage();
    QCOMPARE(f.desk.onAirIndex(), -1);
    QVERIFY(f.desk.onAir()); // still on air until OFF
    f.desk.renamePage("   ");
    QCOMPARE(f.desk.pages()[f.desk.current()].name, QStringLiteral("Headline bar with crawl"));
}

void TestCgDesk::objectOperations()
{
    Fixture f;
    while (!f.desk.pages().isEmpty()) {
        f.desk.setCurrent(0);
        f.desk.deletePage();
    }
    QCOMPARE(f.desk.current(), -1);
    f.desk.addObject(CgObject::ofKind(int(CgKind::Text)));
    QCOMPARE(f.desk.pages().size(), 1);
    QCOMPARE(f.desk.pages()[0].name, QStringLiteral("Empty page"));
    CgObject long_ = CgObject::ofKind(int(CgKind::Text));
    long_.text = QString(700, 'x');
    long_.name = QString(50, 'n');
    long_.locked = true;
    f.desk.addObject(long_);
    QCOMPARE(f.desk.pages()[0].objects[1].text.size(), kCgMaxText);
    QCOMPARE(cgLayerText(f.desk.pages()[0].objects[1]), QString(40, 'n') + QStringLiteral(" · Text"));
    f.desk.setSelected(0);
    f.desk.moveLayer(-1); // the bottom object cannot go lower
    QCOMPARE(f.desk.selected(), 0);
    f.desk.moveLayer(1);
    QCOMPARE(f.desk.selected(), 1);
    QCOMPARE(f.desk.pages()[0].objects[0].name, QString(50, 'n'));
    f.desk.duplicateObject();
    QCOMPARE(f.desk.selected(), 2);
    QCOMPARE(f.desk.pages()[0].objects[2].rect, f.desk.pages()[0].objects[1].rect.translated(20, 20));
    f.desk.deleteObject();
    QCOMPARE(f.desk.pages()[0].objects.size(), 2);
    QCOMPARE(f.desk.selected(), -1);
}

void TestCgDesk::fieldOperations()
{
    Fixture f;
    QVERIFY(f.desk.newField(" {Score} "));
    QVERIFY(f.desk.fields().contains("Score"));
    QVERIFY(!f.desk.newField("Headline"));
    QVERIFY(!f.desk.newField(" {} "));
    f.desk.deleteField("Score");
    QVERIFY(!f.desk.fields().contains("Score"));
}

void TestCgDesk::actions_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QJsonObject>("arguments");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("shown");
    QTest::newRow("take 2") << "cg.take" << QJsonObject{{"index", 2}} << "" << 2;
    QTest::newRow("take 3") << "cg.take" << QJsonObject{{"index", 3}} << "bad-page" << 0;
    QTest::newRow("take text") << "cg.take" << QJsonObject{{"index", "1"}} << "bad-page" << 0;
    QTest::newRow("take missing") << "cg.take" << QJsonObject{} << "bad-page" << 0;
    QTest::newRow("off") << "cg.off" << QJsonObject{} << "" << 0;
    QTest::newRow("field") << "cg.field" << QJsonObject{{"key", "Name"}, {"value", QString(600, 'v')}} << "" << 0;
    QTest::newRow("unknown field") << "cg.field" << QJsonObject{{"key", "Score"}, {"value", "1"}} << "bad-field" << 0;
    QTest::newRow("case matters") << "cg.TAKE" << QJsonObject{{"index", 0}} << "unknown-action" << 0;
}

void TestCgDesk::actions()
{
    QFETCH(QString, action);
    QFETCH(QJsonObject, arguments);
    Fixture f;
    f.desk.setLiveData({{"Score", "live"}});
    QTEST(f.desk.runAction(action, arguments), "answer");
    QTEST(f.desk.current(), "shown");
    if (action == "cg.take" && f.desk.onAir()) {
        QCOMPARE(f.desk.remoteState().value("onAir").toInt(), 2);
        QCOMPARE(f.desk.onAirPage().takenAt, f.desk.now());
    }
    if (action == "cg.field" && arguments.value("key") == "Name")
        QCOMPARE(f.desk.fields().value("Name").size(), kCgMaxText);
    f.desk.setField("Score", QString(900, 's'));
    QCOMPARE(f.desk.fields().value("Score").size(), kCgMaxText);
    QCOMPARE(f.desk.runAction("cg.field", {{"key", "Score"}, {"value", "2"}}), QString());
    const QJsonObject state = f.desk.remoteState();
    QCOMPARE(state.value("pages").toArray().size(), 3);
    QCOMPARE(state.value("fields").toArray().size(), 9);
    QCOMPARE(state.value("fields").toArray()[0].toObject().value("label").toString(), QStringLiteral("Category"));
}

void TestCgDesk::ownFieldBeatsLiveData()
{
    Fixture f;
    f.desk.setLiveData({{"Name", "Live Name"}, {"Extra", QString(800, 'e')}});
    QCOMPARE(f.desk.mergedFields().value("Name"), QStringLiteral("Name Surname"));
    QCOMPARE(f.desk.mergedFields().value("Extra").size(), kCgMaxText);
    f.desk.take();
    QCOMPARE(f.desk.onAirPage().objects[2].text, QStringLiteral("Name Surname"));
}

void TestCgDesk::refreshKeepsTheTake()
{
    Fixture f;
    f.desk.take();
    const qint64 taken = f.desk.onAirPage().takenAt;
    QSignalSpy changed(&f.desk, &CgDesk::changed);
    f.clock->advance(1500);
    f.desk.setField("Name", "Other");
    QCOMPARE(changed.size(), 1);
    QCOMPARE(f.desk.onAirPage().takenAt, taken);
    QCOMPARE(f.desk.onAirPage().objects[2].text, QStringLiteral("Other"));
    QVERIFY(f.desk.overlaySource().path.contains("Other"));
    f.desk.setLiveData({});
    QCOMPARE(changed.size(), 1); // equal maps change nothing
}

void TestCgDesk::automaticLeaveAndStatus()
{
    Fixture f;
    CgPage page = boxes(1, int(CgEntrance::Fade), 500, false);
    page.autoOff = 5;
    f.settings.values.insert("cg/pages", cgPagesDocument({page}));
    f.desk.load(f.settings);
    f.desk.take();
    const qint64 taken = f.desk.onAirPage().takenAt;
    QStringList left;
    for (int i = 0; i < 25; ++i) {
        const QString s = f.desk.statusText();
        const qsizetype at = s.indexOf("leaves in ");
        if (at >= 0 && !left.contains(s.mid(at)))
            left.append(s.mid(at));
        f.run(200);
    }
    QCOMPARE(left, (QStringList{"leaves in 5 s", "leaves in 4 s", "leaves in 3 s", "leaves in 2 s", "leaves in 1 s"}));
    QCOMPARE(f.desk.onAirPage().offAt, taken + 5000);
    QVERIFY(f.desk.onAir()); // the leave plays for 500 ms
    f.run(400);
    QVERIFY(f.desk.onAir());
    f.run(200);
    QVERIFY(!f.desk.onAir());
    QVERIFY(!f.desk.overlaySource().visible);
    QVERIFY(f.desk.overlaySource().path.isEmpty());
    QCOMPARE(f.desk.statusText(), QStringLiteral("Nothing on air. TAKE puts the page shown here over Program."));
}

void TestCgDesk::cutLeavesAtTheNextTick()
{
    Fixture f;
    f.settings.values.insert("cg/pages", cgPagesDocument({boxes(3, int(CgEntrance::Cut), 500, true)}));
    f.desk.load(f.settings);
    f.desk.take();
    f.run(1000);
    f.desk.takeOff();
    QVERIFY(f.desk.onAir());
    f.run(200);
    QVERIFY(!f.desk.onAir());
}

void TestCgDesk::leavingState()
{
    Fixture f;
    f.desk.take();
    QVERIFY(f.desk.statusText().startsWith("ON AIR: Name and role  ·  00:00"));
    f.run(75 * 60 * 1000);
    QVERIFY2(f.desk.statusText().contains("75:00"), qPrintable(f.desk.statusText()));
    f.desk.takeOff();
    const qint64 off = f.desk.onAirPage().offAt;
    f.desk.takeOff(); // a second OFF during the leave does nothing
    QCOMPARE(f.desk.onAirPage().offAt, off);
    QCOMPARE(f.desk.remoteState().value("onAir").toInt(), -1);
    QVERIFY(!f.desk.showing());
    QVERIFY(f.desk.overlaySource().visible);
    QCOMPARE(f.desk.overlaySource().id, qint64(-40));
    QCOMPARE(f.desk.overlaySource().kind, 20);
    QVERIFY(f.desk.statusText().startsWith("Nothing on air"));
}

void TestCgDesk::exitLength()
{
    QCOMPARE(boxes(25, int(CgEntrance::Fade), 300, true).exitMs(), 900);
    CgPage together = boxes(25, int(CgEntrance::Fade), 300, true);
    together.together = true;
    QCOMPARE(together.exitMs(), 300);
    QCOMPARE(boxes(25, int(CgEntrance::Cut), 300, true).exitMs(), 0);
}

void TestCgDesk::takeReplacesWithoutExit()
{
    Fixture f;
    f.desk.take();
    f.run(1000);
    f.desk.setCurrent(1);
    f.desk.take();
    QCOMPARE(f.desk.onAirIndex(), 1);
    QCOMPARE(f.desk.onAirPage().offAt, qint64(0));
    QCOMPARE(f.desk.onAirPage().takenAt, f.desk.now());
    QCOMPARE(f.desk.onAirPage().name, QStringLiteral("Headline bar with crawl"));
}

// Over a full red scene template 3 is taken at 1 s and taken off 3 s later:
// the probe under its white bar turns white once, stays white about three
// seconds and goes back to red.
void TestCgDesk::workedExampleOverProgram()
{
    registerBuiltinSourceKinds();
    Fixture f;
    registerCgPageKind(f.clock);
    f.desk.newPage(3);
    Source red;
    red.id = 1;
    red.kind = int(SourceKind::SolidColor);
    red.color = Qt::red;
    Compositor compositor(nullptr);
    const QSize size(960, 540);
    const QPoint probe(750, 450); // (1500, 900) of a 1080p picture
    const qint64 frameMs = 40;
    QList<bool> white;
    int red_ = 0;
    for (qint64 t = 0; t < 8000; t += frameMs) {
        if (t == 1000)
            f.desk.take();
        if (t == 4000)
            f.desk.takeOff();
        if (t % CgDesk::kTickMs == 0)
            f.desk.tick();
        Scene scene;
        scene.id = 1;
        scene.sources = {red, f.desk.overlaySource()};
        compositor.setScene(scene);
        const QColor c(compositor.render(size, t).pixel(probe));
        white.append(c.red() >= 235 && c.green() >= 235 && c.blue() >= 235);
        red_ += c.red() >= 235 && c.green() <= 20 && c.blue() <= 20;
        f.clock->advance(frameMs);
    }
    int turns = 0;
    for (qsizetype i = 1; i < white.size(); ++i)
        turns += white[i] && !white[i - 1];
    QCOMPARE(turns, 1);
    const qint64 whiteMs = white.count(true) * frameMs;
    QVERIFY2(std::abs(whiteMs - 3000) <= 300, qPrintable(QString::number(whiteMs)));
    QVERIFY(!white.first() && !white.last());
    QVERIFY2(red_ + white.count(true) >= white.size() - 2, qPrintable(QString::number(red_))); // red otherwise
    QVERIFY(!f.desk.onAir());
}

void TestCgDesk::takeSwitches_data()
{
    QTest::addColumn<QString>("take");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("templateNumber");
    QTest::addColumn<double>("at");
    QTest::newRow("with time") << "3@1" << true << 3 << 1.0;
    QTest::newRow("alone") << "14" << true << 14 << 0.0;
    QTest::newRow("fraction") << "2@0.5" << true << 2 << 0.5;
    QTest::newRow("no such template") << "21" << false << -1 << 0.0;
    QTest::newRow("negative time") << "3@-1" << false << -1 << 0.0;
    QTest::newRow("words") << "three" << false << -1 << 0.0;
    QTest::newRow("two times") << "3@1@2" << false << -1 << 0.0;
}

void TestCgDesk::takeSwitches()
{
    QFETCH(QString, take);
    CgTakePlan plan;
    QString why;
    QTEST(parseCgTake(take, &plan, &why), "ok");
    QTEST(plan.templateNumber, "templateNumber");
    QTEST(plan.takeAtSeconds, "at");
    QCOMPARE(why.isEmpty(), plan.templateNumber >= 0);
    QVERIFY(!parseCgOffAfter(QStringLiteral("-2"), &plan, &why));
    QVERIFY(parseCgOffAfter(QStringLiteral("3"), &plan, &why));
    QCOMPARE(plan.offAfterSeconds, 3.0);
    if (plan.templateNumber < 0)
        return;
    // Followed frame by frame the plan takes once and leaves three seconds later.
    Fixture f;
    const int pages = int(f.desk.pages().size());
    QSignalSpy changed(&f.desk, &CgDesk::changed);
    for (qint64 ms = 0; ms < qint64(plan.takeAtSeconds * 1000) + 5000; ms += 40) {
        f.desk.follow(plan, ms);
        f.clock->advance(40);
    }
    QCOMPARE(f.desk.pages().size(), pages + 1);
    QVERIFY(!f.desk.onAir());
    QCOMPARE(f.desk.onAirPage().offAt - f.desk.onAirPage().takenAt, qint64(3000));
    QCOMPARE(changed.size(), 3); // take, off, end of the leave
}

QTEST_MAIN(TestCgDesk)
#include "tst_cgdesk.moc"
