/*
 * Runs the mixer tools window against an in-memory desk, a temporary database and a clock moved by
 * hand, so that glides, snapshots, scene recall and routing can be checked without real sound. The
 * window reads and writes gains, mutes and routes through hooks that Desk fills with lambdas, and
 * keeps snapshots and scene bindings in the database. A test sets Desk's tables, calls the window,
 * moves the clock where a glide runs, and then reads Desk, the database or the widgets.
 * transferCurve needs no window and calls the dynamics functions directly.
 */
#include "studio/app/database.h"
#include "studio/audio/mixglide.h"
#include "studio/model/studioclock.h"
#include "studio/ui/sound/mixertoolswindow.h"
#include "tests/support/tempdatadir.h"

#include <QComboBox>
#include <QJsonDocument>
#include <QTableWidget>
#include <QTest>

#include <cmath>

namespace {

// The main window's side of the hooks: a plain table of gains, mutes and routes.
struct Desk
{
    // A key missing from the tables reads as -6 dB, not muted and route bits 1; those defaults are
    // in the hooks below.
    QHash<QString, double> gains;
    QSet<QString> muted;
    QHash<QString, int> routes;
    // Logs each setMuted call in order, which the muted set alone cannot show.
    QList<std::pair<QString, bool>> muteCalls;
    qint64 program = 5;
    QStringList keys{QStringLiteral("master"), QStringLiteral("mic"), QStringLiteral("cam")};

    // The lambdas capture this, so the Desk must stay in place for as long as the window may call
    // them. Two windows can be filled from one Desk and then share its tables.
    void fill(MixerToolsWindow &w)
    {
        w.channels = [this] {
            QList<MixerToolsWindow::Named> out;
            for (const QString &k : std::as_const(keys))
                out.append({k, k.toUpper()});
            return out;
        };
        w.gainOf = [this](const QString &k) { return gains.value(k, -6.0); };
        w.isMuted = [this](const QString &k) { return muted.contains(k); };
        w.setGain = [this](const QString &k, double db) { gains.insert(k, db); };
        w.setMuted = [this](const QString &k, bool on) {
            muteCalls.append({k, on});
            if (on)
                muted.insert(k);
            else
                muted.remove(k);
        };
        w.routesOf = [this](const QString &k) { return routes.value(k, 1); };
        w.setRoutes = [this](const QString &k, int bits) { routes.insert(k, bits); };
        w.programSceneId = [this] { return program; };
    }
};

// The window is declared last and so destroyed first, while the database, clock and desk it uses
// still exist.
struct Fixture
{
    testsupport::TempDataDir dir;
    Database db;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(1000);
    Desk desk;
    std::unique_ptr<MixerToolsWindow> window;

    Fixture()
    {
        QString why;
        if (!db.open(dir.path(), &why))
            qFatal("%s", qPrintable(why));
        window = std::make_unique<MixerToolsWindow>(&db);
        window->setClock(clock);
        desk.fill(*window);
    }
};

} // namespace

class TestMixerTools : public QObject
{
    Q_OBJECT
private slots:
    void glideOnTheSteadyClock_data();
    void glideOnTheSteadyClock();
    void mutesAtTheEndUnmutesFirst();
    void snapshotsStoredAndDeletedWithBindings();
    void sceneFollowSkipsTheFirstReading();
    void snapshotsKeepNoPassphrase();
    void routingMatrixSendsBits();
    void transferCurve_data();
    void transferCurve();
    void curveDotFalls();
};

void TestMixerTools::glideOnTheSteadyClock_data()
{
    QTest::addColumn<int>("glideMs");
    QTest::addColumn<QList<int>>("after");
    QTest::addColumn<QList<double>>("gain");
    // The steps add up to 0, 375, 750, 1500 and 2500 ms. The gains fit the curve 3t² - 2t³: a
    // quarter of the way it gives 0.15625, and -20 + 20 × 0.15625 = -16.875. Past the end the gain
    // stays at the target.
    QTest::newRow("1500 ms") << 1500 << QList<int>{0, 375, 375, 750, 1000} << QList<double>{-20, -16.875, -10, 0, 0};
    // With no glide time the target must be reached by the first step, without the clock moving.
    QTest::newRow("0 ms") << 0 << QList<int>{0} << QList<double>{0};
}

void TestMixerTools::glideOnTheSteadyClock()
{
    QFETCH(int, glideMs);
    QFETCH(QList<int>, after);
    QFETCH(QList<double>, gain);
    Fixture f;
    f.window->setGlideMs(glideMs);
    f.desk.gains.insert(QStringLiteral("mic"), 0);
    // Despite its name this is no getter: it stores the desk as it stands under the given name.
    // The mic is then moved to -20 so that the recall has a distance to cover.
    f.window->currentMix(QStringLiteral("loud"));
    f.desk.gains.insert(QStringLiteral("mic"), -20);
    f.window->recallSnapshot(QStringLiteral("loud"));
    for (int i = 0; i < after.size(); ++i) {
        f.clock->advance(after[i]);
        // The computer's time jumping does not move a glide.
        f.clock->setLocalNow(f.clock->localNow().addSecs(3600));
        f.window->stepGlide();
        QCOMPARE(f.desk.gains.value(QStringLiteral("mic")), gain[i]);
    }
    QVERIFY(!f.window->gliding());
}

void TestMixerTools::mutesAtTheEndUnmutesFirst()
{
    Fixture f;
    f.window->setGlideMs(1000);
    f.desk.muted = {QStringLiteral("cam")};
    f.window->currentMix(QStringLiteral("a")); // cam muted, mic open
    f.desk.muted = {QStringLiteral("mic")};
    // The snapshot wants mic open and cam muted, the reverse of the desk now. Mic is opened at
    // once, so its fade can be heard; cam's mute waits for the end of the glide, which is why only
    // one call is logged.
    f.window->recallSnapshot(QStringLiteral("a"));
    QCOMPARE(f.desk.muteCalls, (QList<std::pair<QString, bool>>{{QStringLiteral("mic"), false}}));
    // One millisecond short of the 1000 ms glide the mute must still be waiting; the next
    // millisecond brings it.
    f.clock->advance(999);
    f.window->stepGlide();
    QVERIFY(!f.desk.muted.contains(QStringLiteral("cam")));
    f.clock->advance(1);
    f.window->stepGlide();
    QVERIFY(f.desk.muted.contains(QStringLiteral("cam")));

    // A second recall during a glide drops the first one's pending mutes.
    f.desk.muted.clear();
    f.window->recallSnapshot(QStringLiteral("a"));
    // Written straight into the table, so snapshot b is stored with mic muted and cam open while
    // the mute of cam from a is still pending.
    f.desk.muted = {QStringLiteral("mic")};
    f.window->currentMix(QStringLiteral("b"));
    f.desk.muted.clear();
    f.window->recallSnapshot(QStringLiteral("b"));
    f.clock->advance(1000);
    f.window->stepGlide();
    // Had the mute from a survived, cam would be in this set as well.
    QCOMPARE(f.desk.muted, (QSet<QString>{QStringLiteral("mic")}));
}

void TestMixerTools::snapshotsStoredAndDeletedWithBindings()
{
    Fixture f;
    // A gain with three decimals shows that the stored JSON does not round it.
    f.desk.gains.insert(QStringLiteral("mic"), -23.716);
    f.desk.routes.insert(QStringLiteral("mic"), 6);
    f.window->currentMix(QStringLiteral("show"));
    f.window->currentMix(QStringLiteral("break"));
    f.window->bindScene(3, QStringLiteral("show"));
    f.window->bindScene(4, QStringLiteral("show"));
    f.window->bindScene(7, QStringLiteral("break"));
    const QJsonObject stored =
        QJsonDocument::fromJson(f.db.setting(QStringLiteral("audio/snapshots")).toString().toUtf8()).object();
    const QJsonObject show = stored.value(QStringLiteral("show")).toObject();
    QCOMPARE(snapshotGains(show).value(QStringLiteral("mic")).gainDb, -23.716);
    QCOMPARE(snapshotRoutes(show).value(QStringLiteral("mic")), 6);
    // The bindings are one JSON object from scene id to snapshot name. QJsonObject keeps its keys
    // sorted, so the text can be compared as a whole.
    QCOMPARE(f.db.setting(QStringLiteral("audio/sceneSnapshots")).toString(),
             QStringLiteral("{\"3\":\"show\",\"4\":\"show\",\"7\":\"break\"}"));

    // Both scenes bound to the deleted snapshot lose their binding; scene 7, bound to another,
    // keeps its own.
    f.window->deleteSnapshot(QStringLiteral("show"));
    QCOMPARE(f.window->snapshotNames(), QStringList{QStringLiteral("break")});
    QVERIFY(f.window->sceneBinding(3).isEmpty() && f.window->sceneBinding(4).isEmpty());
    QCOMPARE(f.window->sceneBinding(7), QStringLiteral("break"));

    // A new window reads what was stored.
    MixerToolsWindow again(&f.db);
    QCOMPARE(again.snapshotNames(), QStringList{QStringLiteral("break")});
    QCOMPARE(again.sceneBinding(7), QStringLiteral("break"));
}

void TestMixerTools::snapshotsKeepNoPassphrase()
{
    Fixture f;
    const QString field = QStringLiteral("network:srt://0.0.0.0:9000?mode=listener&passphrase=Hq8sOh3De4Vo3Eu5");
    // The passphrase is part of the channel key, so a snapshot that wrote keys as they are would
    // put it in the database.
    f.desk.keys << field;
    f.desk.gains.insert(field, -17.5);
    f.window->currentMix(QStringLiteral("show"));
    QVERIFY(!f.db.setting(QStringLiteral("audio/snapshots")).toString().contains(QStringLiteral("Hq8sOh3De4Vo3Eu5")));
    // Recalled, the camera's own channel gets its level back.
    f.desk.gains.insert(field, 0.0);
    MixerToolsWindow again(&f.db);
    again.setClock(f.clock);
    f.desk.fill(again);
    // This window knows the snapshot only from the database, so the stored form of the key must
    // still lead back to the right channel.
    again.recallSnapshot(QStringLiteral("show"));
    // No glide time is set and stepGlide is not called: 5000 ms must cover the window's initial
    // glide time, and QTRY_COMPARE runs the event loop until the window steps by itself.
    f.clock->advance(5000);
    QTRY_COMPARE(f.desk.gains.value(field), -17.5);
}

void TestMixerTools::sceneFollowSkipsTheFirstReading()
{
    Fixture f;
    // With no glide, a recall made by tick lands within that tick.
    f.window->setGlideMs(0);
    f.desk.gains.insert(QStringLiteral("mic"), 6);
    f.window->currentMix(QStringLiteral("five"));
    f.window->bindScene(5, QStringLiteral("five"));
    f.desk.gains.insert(QStringLiteral("mic"), -30);
    f.window->tick(); // scene 5 on air at start: no recall
    QCOMPARE(f.desk.gains.value(QStringLiteral("mic")), -30.0);
    f.desk.program = 6; // no binding
    f.window->tick();
    QCOMPARE(f.desk.gains.value(QStringLiteral("mic")), -30.0);
    // Scene 5 comes on air again after scene 6, and this change, unlike the first reading, recalls
    // its snapshot.
    f.desk.program = 5;
    f.window->tick();
    QCOMPARE(f.desk.gains.value(QStringLiteral("mic")), 6.0);
}

void TestMixerTools::routingMatrixSendsBits()
{
    Fixture f;
    // Column 0 stands for bit 1, column 1 for bit 2 and column 2 for bit 4, so 3 ticks the first
    // two and adding the third gives 7.
    f.desk.routes.insert(QStringLiteral("cam"), 3);
    f.window->show();
    QTableWidget *m = f.window->routingMatrix();
    QCOMPARE(m->rowCount(), 2); // no master row
    QCOMPARE(m->verticalHeaderItem(1)->text(), QStringLiteral("CAM"));
    QCOMPARE(m->item(1, 0)->checkState(), Qt::Checked);
    QCOMPARE(m->item(1, 1)->checkState(), Qt::Checked);
    QCOMPARE(m->item(1, 2)->checkState(), Qt::Unchecked);
    m->item(1, 2)->setCheckState(Qt::Checked);
    QCOMPARE(f.desk.routes.value(QStringLiteral("cam")), 7);
    for (int c = 0; c < 3; ++c)
        m->item(1, c)->setCheckState(Qt::Unchecked);
    // No route at all must be written as 0; routesOf would read a missing key as 1.
    QCOMPARE(f.desk.routes.value(QStringLiteral("cam")), 0);
}

void TestMixerTools::transferCurve_data()
{
    QTest::addColumn<bool>("on");
    QTest::addColumn<int>("makeup");
    QTest::addColumn<double>("input");
    QTest::addColumn<double>("output");
    QTest::newRow("off passes") << false << 0 << -4.0 << -4.0;
    // The threshold is -20 and the ratio 4: an input of -4 is 16 dB over, 16 / 4 = 4 dB remain,
    // and -20 + 4 = -16. Full scale is 20 dB over, which leaves 5 and gives -15.
    QTest::newRow("compressed") << true << 0 << -4.0 << -16.0;
    QTest::newRow("full scale") << true << 0 << 0.0 << -15.0;
    QTest::newRow("below threshold") << true << 0 << -30.0 << -30.0;
    // Compression gives -16 and makeup lifts that to +4; the limiter then holds it at -1.
    QTest::newRow("makeup held by limiter") << true << 20 << -4.0 << -1.0;
}

void TestMixerTools::transferCurve()
{
    QFETCH(bool, on);
    QFETCH(int, makeup);
    QFETCH(double, input);
    QFETCH(double, output);
    AudioFxSettings fx;
    fx.on = on;
    fx.comp = -20;
    fx.ratio = 4;
    fx.makeup = makeup;
    fx.limiter = true;
    QCOMPARE(dynamicsTransfer(fx, input), output);
    if (!on)
        QCOMPARE(channelResponseDb(fx, 1000), 0.0);
}

void TestMixerTools::curveDotFalls()
{
    Fixture f;
    // Linear, so 1.0 is 0 dB. The hooks capture level and fx by reference, and a new value is seen
    // at the next tick.
    float level = 1.0f;
    AudioFxSettings fx;
    fx.on = true;
    fx.comp = -20;
    f.window->fxOf = [&](const QString &) { return fx; };
    f.window->levelOf = [&](const QString &) { return level; };
    f.window->show();
    f.window->showTab(2);
    QCOMPARE(f.window->curveChannel()->count(), 3); // master included
    QCOMPARE(f.window->curveView()->settings(), fx);
    QCOMPARE(f.window->curveView()->shownLevel(), 0.0);
    level = 0;
    f.window->tick();
    // In silence the dot falls 1.5 dB per tick and does not drop to the new level at once.
    QCOMPARE(f.window->curveView()->shownLevel(), -1.5);
    f.window->tick();
    QCOMPARE(f.window->curveView()->shownLevel(), -3.0);
    level = 0.5f; // -6 dB: below the falling dot, which goes on falling
    f.window->tick();
    QCOMPARE(f.window->curveView()->shownLevel(), -4.5);
    level = 0.9f; // louder: the dot rises at once
    f.window->tick();
    // 0.9 is about -0.92 dB, above the dot at -4.5. The tolerance is needed because the level
    // passes through a float.
    QVERIFY(std::abs(f.window->curveView()->shownLevel() - 20 * std::log10(0.9)) < 1e-4);
}

QTEST_MAIN(TestMixerTools)
#include "tst_mixertools.moc"
