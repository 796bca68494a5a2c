// The sound desk's windows on a real main window: the channel list and the
// meters in the console and the compact panel, the console's processing kept.
#include "studio/app/database.h"
#include "studio/audio/audiocapture.h"
#include "studio/audio/stripprocessing.h"
#include "studio/sources/sourceids.h"
#include "studio/ui/audioconsole.h"
#include "studio/ui/audiomixerpanel.h"
#include "studio/ui/consolemeter.h"
#include "studio/ui/mainwindow.h"
#include "tests/support/tempdatadir.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QToolButton>

namespace {

Source sound(SourceKind kind, const QString &name, const QString &path)
{
    Source s;
    s.kind = int(kind);
    s.name = name;
    s.path = path;
    s.visible = true;
    return s;
}

void feed(AudioCapture *audio, const QString &id, float amplitude)
{
    std::vector<float> block(2 * 480, amplitude);
    audio->feedSource(id, block.data(), 480, 2, 48000);
}

} // namespace

class TestMainWindowSoundDesk : public QObject
{
    Q_OBJECT
private slots:
    void channelsAndMeters();
    void consoleProcessingStored_data();
    void consoleProcessingStored();
};

void TestMainWindowSoundDesk::channelsAndMeters()
{
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.subdir(QStringLiteral("data")), nullptr));
    const QString clip = dir.filePath(QStringLiteral("clip.mp4"));
    db.addSource(db.addScene(QStringLiteral("News")), sound(SourceKind::VideoFile, QStringLiteral("Clip"), clip));
    MainWindow w(&db);
    const QString id = sourceCaptureId(int(SourceKind::VideoFile), clip);
    w.setChannelGain(id, -3.5, false);
    w.rebuildMixer();

    AudioMixerPanel *panel = w.mixerPanel();
    AudioConsole *console = w.console();
    QVERIFY(panel->meter(id));
    QCOMPARE(panel->channel(id).first, -3.5);
    QVERIFY(panel->stripName(id));
    QCOMPARE(console->scrollingKeys(), QStringList{id});
    QCOMPARE(console->fixedKeys(), (QStringList{"headphones", "bus:1", "bus:2", "master"}));
    QCOMPARE(console->channel(id).first, -3.5);

    // One tick of the window's meter timer lights both meters of the channel;
    // silence afterwards holds the peak on the ballistics.
    w.setChannelGain(id, 0, false);
    feed(w.audio(), id, 1.0f);
    w.refreshMeters();
    for (const LevelMeter *meter : {panel->meter(id), console->strip(id)->meter}) {
        QVERIFY(meter->litSegments(0) > 0);
        QVERIFY(meter->side(0).clipLit());
    }
    w.refreshMeters();
    for (const LevelMeter *meter : {panel->meter(id), console->strip(id)->meter}) {
        QCOMPARE(meter->side(1).level, 0.8f);
        QCOMPARE(meter->side(1).peak, 1.0f);
    }
    // The buses' levels reach the console's bus strips only.
    QVERIFY(console->strip("bus:1")->meter);
    QVERIFY(!panel->meter("bus:1"));
}

void TestMainWindowSoundDesk::consoleProcessingStored_data()
{
    QTest::addColumn<QString>("knob");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("on");
    QTest::newRow("gate") << "gate" << -50 << true;
    QTest::newRow("trim") << "trim" << 4 << false;
}

void TestMainWindowSoundDesk::consoleProcessingStored()
{
    QFETCH(QString, knob);
    QFETCH(int, value);
    QFETCH(bool, on);
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.subdir(QStringLiteral("data")), nullptr));
    const QString clip = dir.filePath(QStringLiteral("clip.mp4"));
    db.addSource(db.addScene(QStringLiteral("News")), sound(SourceKind::VideoFile, QStringLiteral("Clip"), clip));
    const QString id = sourceCaptureId(int(SourceKind::VideoFile), clip);
    {
        MainWindow w(&db);
        w.rebuildMixer();
        const QString plain = w.mixerPanel()->fxButton(id)->styleSheet();
        w.console()->setKnob(id, knob, value);
        const AudioFxSettings fx = w.channelFx().value(id);
        QCOMPARE(fx.*stripKnob(knob)->field, value);
        QCOMPARE(fx.on, on);
        QCOMPARE(w.mixerPanel()->fxButton(id)->styleSheet() != plain, on);
        w.closeWithoutQuestions();
    }
    // Stored: a new window hands the console the same processing.
    const QJsonObject stored =
        QJsonDocument::fromJson(db.setting(QStringLiteral("audio/fx")).toString().toUtf8()).object();
    QVERIFY(stored.contains(id));
    MainWindow again(&db);
    again.rebuildMixer();
    QCOMPARE(again.console()->fx(id).*stripKnob(knob)->field, value);
}

QTEST_MAIN(TestMainWindowSoundDesk)
#include "tst_mainwindowsounddesk.moc"
