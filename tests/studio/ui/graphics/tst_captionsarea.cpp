/*
 * Checks the object that joins a caption hub to recordings, audio levels, the live data table and
 * the captions window. Lines and settings go in through the hub, and the results are read from the
 * files beside a recording, the data hub's values or the on-air indicator. The area takes both
 * hubs as pointers, and either may be null. File times come from a manual clock, so the test
 * decides how long a recording lasts. The language property is set before the tests run, because
 * subtitle names and data keys depend on the tracks it selects.
 */
#include "studio/ui/graphics/captionsarea.h"

#include "studio/audience/datahub.h"
#include "studio/audio/audiocapture.h"
#include "studio/captions/captionhub.h"
#include "studio/captions/captionswindow.h"
#include "studio/model/studioclock.h"
#include "studio/ui/toolwindows/builtintoolwindows.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestCaptionsArea : public QObject
{
    Q_OBJECT
private slots:
    // The Armenian studio's tracks, those of an empty store.
    void initTestCase() { qApp->setProperty("uiLanguage", QStringLiteral("hy")); }

    void recordingHooks()
    {
        QTemporaryDir dir;
        AudioCapture audio;
        auto clock = std::make_shared<ManualClock>();
        CaptionHub hub(nullptr, &audio);
        hub.setClock(clock);
        hub.editSettings().busLanguages = {QStringLiteral("es"), QString()};
        CaptionsArea area({&hub, nullptr}, {});
        // Spoken before the start, so it must not reach the subtitle file, where the later line is
        // number 1.
        hub.addLine(QStringLiteral("before the recording"));
        // Moves the clock off the hub's first moment: times in the files count from the start of
        // the recording, and otherwise the line would begin at 1,500 ms and not at 500.
        clock->advance(1000);
        const QString file = dir.filePath(QStringLiteral("Recording 1.mp4"));
        area.recordingStarted(file);
        QVERIFY(hub.recordingLanguages());
        clock->advance(500);
        hub.addLine(QStringLiteral("during it"));
        clock->advance(1000);
        hub.pumpLanguageAudio(); // at most a second a pump: the rest on the next
        hub.pumpLanguageAudio();
        area.recordingStopped(file);
        QVERIFY(!hub.recordingLanguages());
        QFile srt(dir.filePath(QStringLiteral("Recording 1.hy.srt")));
        QVERIFY(srt.open(QIODevice::ReadOnly));
        // The recording stops at 1,500 ms, yet the line ends at 2,000: its end is not cut to the
        // recording's length.
        QCOMPARE(QString::fromUtf8(srt.readAll()), QStringLiteral("1\n00:00:00,500 --> 00:00:02,000\nduring it\n\n"));
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("Recording 1.transcript.txt"))));
        QFile wav(dir.filePath(QStringLiteral("Recording 1.audio-es.wav")));
        QVERIFY(wav.open(QIODevice::ReadOnly));
        // A header of 44 bytes, then 1500 ms of 48 frames of 4 bytes each: 288,044 bytes.
        QCOMPARE(wav.size(), 44 + 1500 * 48 * 4);                                    // the recording's length
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("Recording 1.en.srt")))); // no English lines
    }

    void levelsAndIndicator()
    {
        AudioCapture audio;
        CaptionHub hub(nullptr, &audio);
        hub.editSettings().address = QStringLiteral("http://127.0.0.1:9/v1/audio/transcriptions");
        hub.editSettings().speakers = {{"input:2", "Ben"}};
        CaptionsArea area({&hub, nullptr}, {});
        QVERIFY(!area.indicatorOn());
        // The indicator goes on with start() itself, before any answer from the address.
        hub.start();
        QVERIFY(area.indicatorOn());
        // Levels arrive by channel id; the speakers setting turns the loud channel into a name.
        area.takeLevels({{"input:2", 0.5f}});
        QCOMPARE(hub.currentSpeaker(), QStringLiteral("Ben"));
        hub.stop();
        QVERIFY(!area.indicatorOn());
        // The hub is stopped here, so the line on air is what lights the indicator: either cause
        // is enough.
        hub.addLine(QStringLiteral("on the picture"));
        QVERIFY(area.indicatorOn());
        // The captions key's lamp tells the same.
        registerBuiltinToolWindows();
        const ToolWindowInfo *info = ToolWindows::byName(QStringLiteral("captions"));
        QVERIFY(info && info->lamp.onAir);
        QCOMPARE(QString::fromLatin1(info->lamp.keyName), QStringLiteral("captionsKey"));
        CaptionsWindow window(&hub);
        QVERIFY(info->lamp.onAir(&window));
        hub.clearAir();
        QVERIFY(!info->lamp.onAir(&window));
        // Without a hub the same calls must do nothing, and the indicator stays off.
        CaptionsArea none({nullptr, nullptr}, {});
        none.recordingStarted(QStringLiteral("/x.mp4"));
        none.takeLevels({});
        QVERIFY(!none.indicatorOn());
    }

    void liveData()
    {
        DataHub data(nullptr);
        CaptionHub hub(nullptr, nullptr);
        CaptionsArea area({&hub, &data}, {});
        hub.addLine(QStringLiteral("barev"), QStringLiteral("Anna"));
        // The key ends in the track's own name, and the value puts the speaker before the text.
        QCOMPARE(data.values().value(QStringLiteral("captions.Հայերեն")), QStringLiteral("Anna: barev"));
        QCOMPARE(data.values().value(QStringLiteral("captions.speaker")), QStringLiteral("Anna"));
        QCOMPARE(data.values().value(QStringLiteral("captions.English")), QString());
        // Track 1 is the English one; once it is gone, its key must not keep a value.
        hub.removeTrack(1);
        QVERIFY(data.values().value(QStringLiteral("captions.English")).isEmpty());
    }

    void channels()
    {
        const QList<QPair<QString, QString>> mixer{{"input:3", "Guest"},
                                                   {"video:1", "Film"},
                                                   {"microphone", "Mic"},
                                                   {"input:1", "Host"}};
        const QList<QPair<QString, QString>> shown{{"microphone", "Microphone"},
                                                   {"input:3", "Guest"},
                                                   {"input:1", "Host"}};
        // The film's channel is dropped, the microphone moves to the front under a fixed label in
        // place of the mixer's, and the inputs keep the mixer's order, 3 before 1.
        QCOMPARE(CaptionsArea::captionChannels(mixer), shown);
        CaptionHub hub(nullptr, nullptr);
        CaptionsWindow window(&hub);
        CaptionsArea area({&hub, nullptr}, {[mixer] { return mixer; }});
        // Gives the window a channels function that asks the area's mixer callback and applies the
        // same selection.
        area.wireWindow(&window);
        QVERIFY(window.channels);
        QCOMPARE(window.channels(), shown);
    }
};

QTEST_MAIN(TestCaptionsArea)
#include "tst_captionsarea.moc"
