// The web remote's side of the main window: its actions, the studio's state
// and the Program and Preview pictures.
#include "studio/app/database.h"
#include "studio/audio/audiocapture.h"
#include "studio/ui/mainwindow.h"
#include "tests/support/tempdatadir.h"

#include <QAbstractButton>
#include <QImage>
#include <QJsonArray>
#include <QListWidget>
#include <QSignalSpy>
#include <QSlider>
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
        for (int i = 1; i <= scenes; ++i)
            ids.append(db.addScene(QStringLiteral("S%1").arg(i)));
        db.setSetting(QStringLiteral("output/height"), 360);
    }
    std::unique_ptr<MainWindow> window() { return std::make_unique<MainWindow>(&db); }
};

} // namespace

class TestMainWindowRemote : public QObject
{
    Q_OBJECT
private slots:
    void refusals_data();
    void refusals();
    void scenesAndKeys();
    void tbar();
    void stateOfAnEmptyStudio();
    void pictures();
};

void TestMainWindowRemote::refusals_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QJsonObject>("request");
    QTest::addColumn<QString>("answer");
    QTest::newRow("preview without index") << "preview" << QJsonObject{} << "bad-scene";
    QTest::newRow("program past the end") << "program" << QJsonObject{{"index", 2}} << "bad-scene";
    QTest::newRow("a window key") << "key" << QJsonObject{{"id", "settings"}} << "unknown-key";
    QTest::newRow("no such key") << "key" << QJsonObject{{"id", "nothing"}} << "unknown-key";
    QTest::newRow("not a channel") << "fader" << QJsonObject{{"key", "nobody"}, {"db", 3}} << "unknown-channel";
    QTest::newRow("mute not a channel") << "mute" << QJsonObject{{"key", "nobody"}} << "unknown-channel";
    QTest::newRow("CG page 99") << "cg.take" << QJsonObject{{"index", 99}} << "bad-page";
    QTest::newRow("playout pad 12") << "po.pad" << QJsonObject{{"index", 12}} << "bad-pad";
    QTest::newRow("case differs") << "Preview" << QJsonObject{{"index", 0}} << "unknown-action";
    QTest::newRow("no such snapshot") << "snapshot" << QJsonObject{{"name", "a"}} << "unknown-snapshot";
}

void TestMainWindowRemote::refusals()
{
    QFETCH(QString, action);
    QFETCH(QJsonObject, request);
    QFETCH(QString, answer);
    Studio s(2);
    auto w = s.window();
    const qint64 program = w->programSceneId();
    const int preview = w->rundown()->currentRow();
    QCOMPARE(w->runRemoteAction(action, request), answer);
    QCOMPARE(w->programSceneId(), program); // a refusal changes nothing
    QCOMPARE(w->rundown()->currentRow(), preview);
}

void TestMainWindowRemote::scenesAndKeys()
{
    Studio s(3);
    auto w = s.window();
    QCOMPARE(w->runRemoteAction(QStringLiteral("preview"), {{QStringLiteral("index"), 2}}), QString());
    QCOMPARE(w->rundown()->currentRow(), 2);
    QCOMPARE(w->runRemoteAction(QStringLiteral("program"), {{QStringLiteral("index"), 1}}), QString());
    QCOMPARE(w->programSceneId(), s.ids[1]);
    QSignalSpy live(w->commandButtons().value(QStringLiteral("live")), &QAbstractButton::clicked);
    QCOMPARE(w->runRemoteAction(QStringLiteral("key"), {{QStringLiteral("id"), QStringLiteral("live")}}), QString());
    QCOMPARE(live.size(), 1);
    QCOMPARE(w->runRemoteAction(QStringLiteral("key"), {{QStringLiteral("id"), QStringLiteral("clockOnAir")}}),
             QString());
    QVERIFY(w->settings().clockOnAir);
    QCOMPARE(w->runRemoteAction(QStringLiteral("po.bank"), {{QStringLiteral("bank"), 3}}), QString());
    QCOMPARE(w->remoteState().value("playout").toObject().value("bank").toInt(), 3);

    const QString channel = QStringLiteral("master");
    QCOMPARE(w->runRemoteAction(QStringLiteral("fader"), {{QStringLiteral("key"), channel}, {QStringLiteral("db"), 30}}),
             QString());
    QCOMPARE(w->channelGains().value(channel).db, 12.0); // held to +12 dB
    QCOMPARE(w->runRemoteAction(QStringLiteral("mute"), {{QStringLiteral("key"), channel}, {QStringLiteral("on"), true}}),
             QString());
    QVERIFY(w->channelGains().value(channel).muted);
    QCOMPARE(w->runRemoteAction(QStringLiteral("mute"), {{QStringLiteral("key"), channel}}), QString());
    QVERIFY(!w->channelGains().value(channel).muted); // without "on": unmuted
}

void TestMainWindowRemote::tbar()
{
    Studio s(2);
    auto w = s.window();
    auto *bar = w->findChild<QSlider *>(QStringLiteral("tBar"));
    QVERIFY(bar);
    w->selectRow(1);
    QCOMPARE(w->runRemoteAction(QStringLiteral("tbar"), {{QStringLiteral("value"), 400}}), QString());
    QCOMPARE(bar->value(), 400);
    QVERIFY(w->takeRunning());
    bar->setEnabled(false);
    QCOMPARE(w->runRemoteAction(QStringLiteral("tbar"), {{QStringLiteral("value"), 600}}), QStringLiteral("busy"));
    QCOMPARE(bar->value(), 400);
}

void TestMainWindowRemote::stateOfAnEmptyStudio()
{
    Studio s(0);
    auto w = s.window();
    const QJsonObject state = w->remoteState();
    QCOMPARE(state.size(), 19);
    QCOMPARE(state.value("app").toString(), QStringLiteral("JORV Tremola"));
    QCOMPARE(state.value("scenes").toArray().size(), 0);
    QCOMPARE(state.value("program").toInt(), -1);
    QCOMPARE(state.value("preview").toInt(), -1);
    const QJsonArray keys = state.value("keys").toArray();
    QCOMPARE(keys.size(), 50);
    QCOMPARE(keys[0].toObject().value("id").toString(), QStringLiteral("cut"));
    QCOMPARE(keys[0].toObject().value("group").toString(), QStringLiteral("Transitions"));
    QVERIFY(state.value("cg").isObject());
    QCOMPARE(state.value("playout").toObject().value("onAir").toBool(), false);
    const QJsonObject master = state.value("channels").toArray().first().toObject();
    QCOMPARE(master.value("name").toString(), QStringLiteral("Master"));
    QCOMPARE(master.value("db").toDouble(), -6.0);
}

void TestMainWindowRemote::pictures()
{
    Studio s(1);
    auto w = s.window();
    QTest::qWait(300);
    QVERIFY(w->remotePicture(QStringLiteral("program")).isEmpty()); // no device: nothing kept
    w->setRemoteDeviceCount(1);
    QTRY_VERIFY(!w->remotePicture(QStringLiteral("program")).isEmpty());
    const QByteArray first = w->remotePicture(QStringLiteral("program"));
    QTest::qWait(50);
    QCOMPARE(w->remotePicture(QStringLiteral("program")), first); // made once per 120 ms
    const QImage decoded = QImage::fromData(first, "JPG");
    QVERIFY(!decoded.isNull());
    QVERIFY(decoded.width() <= 640);
    QVERIFY(w->remotePicture(QStringLiteral("other")).isEmpty());
    w->setRemoteDeviceCount(0);
    QVERIFY(w->remotePicture(QStringLiteral("program")).isEmpty());
}

QTEST_MAIN(TestMainWindowRemote)
#include "tst_mainwindowremote.moc"
