// What the tool windows ask of the main window: the studio check's three
// lines, the lip-sync corrections and the actions the key panels offer.
#include "studio/app/database.h"
#include "studio/diagnostics/diagnosticswindow.h"
#include "studio/diagnostics/videosignalspage.h"
#include "studio/sources/sourceids.h"
#include "studio/ui/control/quickkeysarea.h"
#include "studio/ui/automation/unattendedarea.h"
#include "studio/ui/shell/mainwindow.h"
#include "studio/ui/sound/audioconsole.h"
#include "tests/support/englishforms.h"
#include "tests/support/studiolayers.h"
#include "tests/support/tempdatadir.h"

#include <QMenu>
#include <QPushButton>
#include <QStringList>
#include <QTest>

#include <memory>

namespace {

// Asks a main window for what it gives to others: the studio check, the sound delay of a channel,
// the functions set in the diagnostics window and the chooser of the quick keys. Each test first
// fills a temporary database with scenes of a chosen number of layers and then builds the window
// on it. Tests that need other settings read the whole set, change a few fields and hand it back
// before they ask. The diagnostics test repeats some of the same questions through the diagnostics
// window, to show that both ways give the same answers.
struct Studio
{
    testsupport::TempDataDir dir;
    Database db;
    // Scenes: one per entry, with that many layers.
    explicit Studio(const QList<int> &layers)
    {
        QVERIFY(db.open(dir.path(), nullptr));
        db.setSetting(QStringLiteral("output/height"), 360);
        for (qsizetype i = 0; i < layers.size(); ++i) {
            const qint64 scene = db.addScene(QStringLiteral("S%1").arg(i + 1));
            // An entry of 0 leaves the scene empty: {1, 0, 2} gives S1 with L0, S2 with nothing
            // and S3 with L0 and L1.
            for (int l = 0; l < layers[i]; ++l)
                db.addSource(scene, testsupport::namedLayer(SourceKind::SolidColor, QStringLiteral("L%1").arg(l), {}));
        }
    }
};

using Destinations = QList<QPair<int, QString>>; // switched on: platform, key
using Level = UnattendedArea::StudioCheck::Level;

} // namespace

class TestMainWindowProviders : public QObject
{
    Q_OBJECT
    testsupport::EnglishForms m_english; // as the studio starts in English
private slots:
    void destinations_data()
    {
        QTest::addColumn<Destinations>("on");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("advice");
        QTest::newRow("none on") << Destinations{} << "No destination is switched on." << int(Level::Warning)
                                 << "Switch one on in Live settings before going live.";
        // One key is empty and one is all blanks, yet just one destination is counted as keyless,
        // so the count is not simply the number of keys that look empty.
        QTest::newRow("one of three keyless")
            << Destinations{{1, ""}, {2, "  "}, {3, "abc"}} << "1 of 3 destinations have no stream key."
            << int(Level::Warning) << "Paste the stream key in Live settings.";
        QTest::newRow("two ready") << Destinations{{2, "k1"}, {0, "k2"}} << "2 destinations ready."
                                   << int(Level::Good) << "";
    }
    void destinations()
    {
        QFETCH(Destinations, on);
        QFETCH(QString, text);
        QFETCH(int, level);
        QFETCH(QString, advice);
        Studio s({1});
        MainWindow w(&s.db);
        BroadcastSettings settings = w.settingsArea()->settings();
        // All are switched off first, so the count in the text rests on the row's own entries and
        // not on the settings a new studio starts with.
        for (LiveDestination &d : settings.destinations)
            d.enabled = false;
        // Entry i of the row goes into slot i, so a row may not have more entries than there are
        // destinations in the settings.
        for (qsizetype i = 0; i < on.size(); ++i) {
            settings.destinations[size_t(i)].enabled = true;
            settings.destinations[size_t(i)].platform = on[i].first;
            settings.destinations[size_t(i)].key = on[i].second;
        }
        w.settingsArea()->setSettings(settings);
        const QList<UnattendedArea::StudioCheck> checks = w.unattended()->studioChecks();
        // The order is fixed as well as the number: 0 is the destinations, 1 the microphone and 2
        // the scenes. The tests below pick their line by that index.
        QCOMPARE(checks.size(), 3);
        QCOMPARE(checks[0].name, QStringLiteral("Live destinations"));
        QCOMPARE(checks[0].text, text);
        QCOMPARE(int(checks[0].level), level);
        QCOMPARE(checks[0].advice, advice);
    }

    // The device counts only while the microphone is on: "hw:1" with the microphone off still
    // reads "Off.", and an empty device means the system microphone. The level stays Good in all
    // three rows.
    void microphoneNeverWarns_data()
    {
        QTest::addColumn<bool>("on");
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("text");
        QTest::newRow("off") << false << "hw:1"
                             << "Off.";
        QTest::newRow("system") << true << ""
                                << "On, the system microphone.";
        QTest::newRow("named") << true << "hw:1"
                               << "On.";
    }
    void microphoneNeverWarns()
    {
        QFETCH(bool, on);
        QFETCH(QString, device);
        QFETCH(QString, text);
        Studio s({1});
        MainWindow w(&s.db);
        BroadcastSettings settings = w.settingsArea()->settings();
        settings.micOn = on;
        settings.micDevice = device;
        w.settingsArea()->setSettings(settings);
        const UnattendedArea::StudioCheck mic = w.unattended()->studioChecks().at(1);
        QCOMPARE(mic.name, QStringLiteral("Microphone"));
        QCOMPARE(mic.text, text);
        QCOMPARE(mic.level, Level::Good);
    }

    void scenes_data()
    {
        QTest::addColumn<QList<int>>("layers");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("advice");
        // No scenes also means no empty ones, so the count of empty scenes alone would give Good;
        // the total of zero has to decide first.
        QTest::newRow("no scenes") << QList<int>{} << "0 scenes, 0 of them empty." << int(Level::Problem) << "";
        // The second and fourth entries are 0, which makes 2 empty scenes out of 5.
        QTest::newRow("two of five empty") << QList<int>{1, 0, 2, 0, 1} << "5 scenes, 2 of them empty."
                                           << int(Level::Warning) << "An empty scene shows black on air.";
        QTest::newRow("all filled") << QList<int>{1, 1} << "2 scenes, 0 of them empty." << int(Level::Good) << "";
        QTest::newRow("one") << QList<int>{1} << "1 scene, 0 of them empty." << int(Level::Good) << "";
    }
    void scenes()
    {
        QFETCH(QList<int>, layers);
        QFETCH(QString, text);
        QFETCH(int, level);
        QFETCH(QString, advice);
        Studio s(layers);
        MainWindow w(&s.db);
        const UnattendedArea::StudioCheck scenes = w.unattended()->studioChecks().at(2);
        QCOMPARE(scenes.name, QStringLiteral("Scenes"));
        QCOMPARE(scenes.text, text);
        QCOMPARE(int(scenes.level), level);
        QCOMPARE(scenes.advice, advice);
    }

    // The sum is held between 0 and 1000: 800 + 300 = 1100 becomes 1000, 200 - 500 = -300 becomes
    // 0, and 100 + 40 = 140 stays as it is.
    void lipSyncNudgesHeldToOneSecond_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("delta");
        QTest::addColumn<int>("to");
        QTest::newRow("+300 on 800") << 800 << 300 << 1000;
        QTest::newRow("-500 on 200") << 200 << -500 << 0;
        QTest::newRow("+40 on 100") << 100 << 40 << 140;
    }
    void lipSyncNudgesHeldToOneSecond()
    {
        QFETCH(int, from);
        QFETCH(int, delta);
        QFETCH(int, to);
        Studio s({1});
        MainWindow w(&s.db);
        const QString key = QStringLiteral("master");
        // The channel's settings are read first and one field is changed, so the rest goes back as
        // it was.
        AudioFxSettings fx = w.soundDesk()->channelFx().value(key);
        fx.syncDelay = from;
        w.soundDesk()->setChannelFx(key, fx);
        w.soundDesk()->nudgeSyncDelay(key, delta);
        QCOMPARE(int(w.soundDesk()->channelFx().value(key).syncDelay), to);
        QCOMPARE(int(w.soundDesk()->console()->fx(key).syncDelay), to); // the console shows the same
    }

    void keyPanelActions();
    void diagnosticsProviders();
};

// The diagnostics window learns the studio only through what the main window installs.
void TestMainWindowProviders::diagnosticsProviders()
{
    Studio s({1, 0});
    const qint64 first = s.db.loadScenes().first().id;
    // The camera joins the colour in the first scene before the window is built; the second scene
    // stays empty for the check further down.
    s.db.addSource(first, testsupport::namedLayer(SourceKind::Camera, QStringLiteral("Cam A"), QStringLiteral("cam1")));
    MainWindow w(&s.db);
    // The camera's scene has to be the selected one for its input to be reported as on Preview.
    w.sceneState()->selectRow(0);
    auto *d = w.findChild<DiagnosticsWindow *>();
    QVERIFY(d);
    // Each function is checked before the first is called, so a missing one fails here and not in
    // a call further down.
    QVERIFY(d->inputs && d->inputSignals && d->recordingFolder && d->recordingKbps && d->isOnAir && d->isRecording
            && d->extraChecks && d->openMultiview && d->videoPage()->pictureSource && d->videoPage()->soundLevel
            && d->videoPage()->addSoundDelay);

    const QList<DiagnosticsWindow::Check> checks = d->extraChecks();
    QCOMPARE(checks.size(), 3);
    QCOMPARE(checks[0].state, 1); // no destination on
    QCOMPARE(checks[2].name, QStringLiteral("Scenes"));
    // An empty scene is a warning in the studio check, and the warning arrives here as state 1,
    // the same as for the destinations.
    QCOMPARE(checks[2].state, 1);
    QCOMPARE(checks[2].result, QStringLiteral("2 scenes, 1 of them empty."));

    const QList<DiagnosticsWindow::Input> inputs = d->inputs();
    QCOMPARE(inputs.size(), 1); // the colour has no input
    QCOMPARE(inputs[0].id, sourceCaptureId(int(SourceKind::Camera), QStringLiteral("cam1")));
    QVERIFY(inputs[0].onPreview);
    QCOMPARE(d->recordingKbps(), 15000);
    QVERIFY(!d->isOnAir());
    QVERIFY(!d->isRecording());
    // An id that no source has gives silence.
    QCOMPARE(d->videoPage()->soundLevel(QStringLiteral("nothing")), 0.0F);

    d->videoPage()->addSoundDelay(QStringLiteral("master"), 1300);
    // The delay added from the video page ends at the same limit of 1000 as a nudge in the sound
    // desk.
    QCOMPARE(int(w.soundDesk()->channelFx().value(QStringLiteral("master")).syncDelay), 1000);

    QPushButton *screen2 = nullptr;
    for (QPushButton *b : w.findChildren<QPushButton *>())
        if (b->text() == QLatin1String("Screen 2"))
            screen2 = b;
    // The button has to start unchecked, or the check after openMultiview would prove nothing.
    QVERIFY(screen2 && !screen2->isChecked());
    d->openMultiview();
    QVERIFY(screen2->isChecked());
}

// The key panels and the quick keys offer one list; the chooser shows it by group.
void TestMainWindowProviders::keyPanelActions()
{
    Studio s({1, 1, 1});
    MainWindow w(&s.db);
    // The chooser belongs to the caller, so the pointer deletes it at the end of the test.
    std::unique_ptr<QMenu> chooser(w.quickKeys()->quickKeyChooser(0));
    QMenu *commands = nullptr;
    for (QAction *a : chooser->actions())
        if (a->text() == QLatin1String("Commands"))
            commands = a->menu();
    QVERIFY(commands);
    int count = 0;
    QHash<QString, QStringList> groups;
    // The hash keeps no order, so the sequence of the groups is recorded on its own.
    QStringList order;
    for (QAction *group : commands->actions()) {
        order << group->text();
        // The loop counts on each entry of Commands being a group with a submenu of its own.
        for (QAction *entry : group->menu()->actions()) {
            groups[group->text()] << entry->text();
            ++count;
        }
    }
    // 70 + 3 * 2 + 1 = 77, so a new command or another number of scenes in the Studio above
    // changes this figure.
    QCOMPARE(count, 77); // the 70 commands, three scenes twice, the recording for montage
    QCOMPARE(order.first(), QStringLiteral("Transitions"));
    // The scenes come in rundown order twice, first all for Preview and then all for on air, not
    // in pairs.
    QCOMPARE(groups.value(QStringLiteral("Scenes")),
             (QStringList{"S1 into Preview", "S2 into Preview", "S3 into Preview", "S1 on air", "S2 on air",
                          "S3 on air"}));
    QCOMPARE(groups.value(QStringLiteral("On air")).last(), QStringLiteral("Record for montage"));
}

QTEST_MAIN(TestMainWindowProviders)
#include "tst_mainwindowproviders.moc"
