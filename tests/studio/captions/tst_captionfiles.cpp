/*
 * Checks what the captions hub writes to and reads from disk: transcripts in three formats,
 * imported subtitles and the language audio as WAV files. Time comes from a manual clock, so each
 * test advances it and then calls tick() or pumpLanguageAudio() itself, which makes cue times and
 * audio lengths exact. The hubs have no settings store and start from the defaults. Two things
 * reach beyond a single test: the interface language set on the application and the static size
 * limit for language audio.
 */
#include "studio/captions/captionhub.h"

#include "studio/audio/audiocapture.h"
#include "studio/model/studioclock.h"
#include "tests/support/loglines.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

using testsupport::LogLines;

namespace {

// A file that cannot be opened reads as "<missing>", so it cannot pass for an empty file in a
// comparison.
QString readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<missing>");
}

QString write(const QTemporaryDir &dir, const QString &name, const QByteArray &body)
{
    QFile f(dir.filePath(name));
    if (f.open(QIODevice::WriteOnly))
        f.write(body);
    // The file closes as this function returns, so its content is on disk before the caller
    // imports it.
    return f.fileName();
}

// A hub and the clock it runs on. Both hold the same clock, so advance() moves the hub's time
// without waiting. Tests that pass an AudioCapture declare it first, so it outlives the hub that
// uses it.
struct Clocked
{
    explicit Clocked(AudioCapture *audio = nullptr)
        : hub(nullptr, audio)
    {
        hub.setClock(clock);
    }
    void advance(qint64 ms) { clock->advance(ms); }
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    CaptionHub hub;
};

} // namespace

// The interface language stays Armenian for the whole run. The default tracks are therefore 0 with
// the code hy and 1 named English, which the file names and log texts below depend on.
class TestCaptionFiles : public QObject
{
    Q_OBJECT
private slots:
    // The Armenian studio's tracks, those of an empty store.
    void initTestCase() { qApp->setProperty("uiLanguage", QStringLiteral("hy")); }

    void times()
    {
        // 3723456 ms is 3600000 for the hour, 120000 for two minutes, 3000 for three seconds and
        // 456 left over.
        QCOMPARE(CaptionHub::formatCaptionTime(3723456, QLatin1Char(',')), QStringLiteral("01:02:03,456"));
        // Hours are padded to two digits but not cut, so 100 hours takes three.
        QCOMPARE(CaptionHub::formatCaptionTime(360000000 + 5, QLatin1Char('.')), QStringLiteral("100:00:00.005"));
        // Only the last suffix goes: "show.1.mp4" keeps its ".1".
        QCOMPARE(CaptionHub::recordingBase(QStringLiteral("/rec/show.1.mp4")), QStringLiteral("/rec/show.1"));
        QCOMPARE(CaptionHub::recordingBase(QStringLiteral("/rec/show")), QStringLiteral("/rec/show"));
        // Outer spaces are trimmed and characters that file names cannot carry become underscores,
        // because the code becomes part of a file name.
        QCOMPARE(CaptionHub::cleanFileCode(QStringLiteral(" pt/br ")), QStringLiteral("pt_br"));
        QCOMPARE(CaptionHub::cleanFileCode(QStringLiteral("a\\b:c*d?e\"f<g>h|i")), QStringLiteral("a_b_c_d_e_f_g_h_i"));
    }

    // A line 1500 ms after the base lasting 2100 ms, in the three formats.
    void formats_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("track");
        QTest::addColumn<QString>("text");
        // The times fit 70 ms a character with a floor of 1500 ms. "first" would get 350 ms and is
        // raised to 1500; the second line has 30 characters, so it runs from 1500 to 1500 + 2100 =
        // 3600.
        QTest::newRow("srt") << "srt" << 0
                             << "1\n00:00:00,000 --> 00:00:01,500\nAnna: first\n\n"
                                "2\n00:00:01,500 --> 00:00:03,600\nsecond line with thirty chars!\n\n";
        QTest::newRow("vtt") << "vtt" << 0
                             << "WEBVTT\n\n00:00:00.000 --> 00:00:01.500\nAnna: first\n\n"
                                "00:00:01.500 --> 00:00:03.600\nsecond line with thirty chars!\n\n";
        // The text format cuts times to whole seconds, so 1500 ms shows as 00:00:01.
        QTest::newRow("text") << "txt" << 0 << "[00:00:00] Anna: first\n[00:00:01] second line with thirty chars!\n";
        // The second line has no text on track 1 and is left out there. The speaker is written
        // only with the spoken track.
        QTest::newRow("other track, no speaker") << "srt" << 1 << "1\n00:00:00,000 --> 00:00:01,500\nerste\n\n";
    }
    void formats()
    {
        QFETCH(QString, format);
        QFETCH(int, track);
        QFETCH(QString, text);
        Clocked c;
        c.hub.addLine(QStringLiteral("first"), QStringLiteral("Anna"));
        c.hub.addTrackLine(1, QStringLiteral("erste"));
        c.advance(1500);
        c.hub.addLine(QStringLiteral("second line with thirty chars!"));
        QCOMPARE(c.hub.transcript(track, format), text);
    }

    // A VTT file without cues still needs its header, while SRT has none and comes out empty.
    void empty()
    {
        Clocked c;
        QCOMPARE(c.hub.transcript(0, QStringLiteral("vtt")), QStringLiteral("WEBVTT\n\n"));
        QVERIFY(c.hub.transcript(0, QStringLiteral("srt")).isEmpty());
    }

    // The next line starts after 200 ms and cuts the first one short. The transcript still gives a
    // cue at least 800 ms, even though it then overlaps the cue that follows.
    void minimumLength()
    {
        Clocked c;
        c.hub.addLine(QStringLiteral("cut"));
        c.advance(200);
        c.hub.addLine(QStringLiteral("next"));
        QVERIFY(c.hub.transcript(0, QStringLiteral("srt"))
                    .startsWith(QStringLiteral("1\n00:00:00,000 --> 00:00:00,800\ncut\n\n")));
    }

    // Recording from 10 s with lines at 9 s and 12 s.
    void recording()
    {
        QTemporaryDir dir;
        LogLines log;
        Clocked c;
        // The slash in the code must become an underscore, or the track's file name would point
        // into another folder.
        c.hub.setTrackInfo(1, QStringLiteral("Português"), QStringLiteral("pt/br"), true);
        c.advance(9000);
        c.hub.addLine(QStringLiteral("before"));
        c.advance(1000);
        // The mark at 10 s becomes time zero of the transcript. The line from 9 s is left out, and
        // the one from 12 s appears at 2 s.
        c.hub.markRecordingStart();
        c.advance(2000);
        c.hub.addLine(QStringLiteral("during"), QStringLiteral("Ben"));
        c.hub.addTrackLine(1, QStringLiteral("durante"));
        QCOMPARE(c.hub.transcript(0, QStringLiteral("srt")),
                 QStringLiteral("1\n00:00:02,000 --> 00:00:03,500\nBen: during\n\n"));
        const QString video = dir.filePath(QStringLiteral("show.mp4"));
        // Reading the log empties it, so the check further down sees only what writing the
        // transcripts logged.
        log.taken();
        c.hub.writeTranscripts(video);
        QCOMPARE(readAll(dir.filePath("show.hy.srt")),
                 QStringLiteral("1\n00:00:02,000 --> 00:00:03,500\nBen: during\n\n"));
        QCOMPARE(readAll(dir.filePath("show.transcript.txt")), QStringLiteral("[00:00:02] Ben: during\n"));
        QCOMPARE(readAll(dir.filePath("show.pt_br.srt")),
                 QStringLiteral("1\n00:00:02,000 --> 00:00:03,500\ndurante\n\n"));
        // One SRT for each of the two tracks, and one plain transcript of the spoken track.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 3);
        // Writing uses up the start mark; -1 means there is none. That is why the second call
        // below leaves the removed file absent.
        QCOMPARE(c.hub.transcriptStart(), -1);
        QVERIFY(log.taken().isEmpty());
        // Without a start mark nothing is written.
        QFile::remove(dir.filePath("show.hy.srt"));
        c.hub.writeTranscripts(video);
        QVERIFY(!QFile::exists(dir.filePath("show.hy.srt")));
    }

    // The folder does not exist, so both files of the spoken track fail, the SRT and the plain
    // transcript, each with its own log line. Track 1 has no text and adds none.
    void unwritableTranscriptIsLogged()
    {
        QTemporaryDir dir;
        LogLines log(LogLines::Levels::Shown);
        Clocked c;
        c.hub.markRecordingStart();
        c.hub.addLine(QStringLiteral("lost?"));
        log.taken();
        c.hub.writeTranscripts(dir.filePath(QStringLiteral("missing-folder/show.mp4")));
        const QStringList lines = log.taken();
        QCOMPARE(lines.size(), 2);
        for (const QString &line : lines)
            QVERIFY2(line.startsWith(QStringLiteral("1 Captions: ")), qPrintable(line));
    }

    void saveByName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("start");
        // The suffix chooses the format whatever its case, and an unknown one such as ".doc" falls
        // back to plain text.
        QTest::newRow("x.SRT") << "x.SRT"
                               << "1\n00:00:00,000";
        QTest::newRow("x.vtt") << "x.vtt"
                               << "WEBVTT\n\n00:00:00.000";
        QTest::newRow("x.txt") << "x.txt"
                               << "[00:00:00] hello";
        QTest::newRow("x.doc") << "x.doc"
                               << "[00:00:00] hello";
    }
    void saveByName()
    {
        QFETCH(QString, name);
        QFETCH(QString, start);
        QTemporaryDir dir;
        Clocked c;
        c.hub.addLine(QStringLiteral("hello"));
        QString error;
        QVERIFY(c.hub.saveTranscript(0, dir.filePath(name), &error));
        QVERIFY(readAll(dir.filePath(name)).startsWith(start));
        QVERIFY(!c.hub.saveTranscript(0, dir.filePath(QStringLiteral("no/such/") + name), &error));
        QVERIFY(!error.isEmpty());
        // The error text is optional: a failed save with a null pointer must still just return
        // false.
        QVERIFY(!c.hub.saveTranscript(0, dir.filePath(QStringLiteral("no/such/") + name), nullptr));
    }

    void import()
    {
        QTemporaryDir dir;
        LogLines log;
        Clocked c;
        // A marker value: an index beyond the tracks is refused without touching the error text,
        // while a file that cannot be opened replaces it.
        QString error = QStringLiteral("untouched");
        QVERIFY(!c.hub.importSubtitles(5, dir.filePath("a.srt"), &error));
        QCOMPARE(error, QStringLiteral("untouched"));
        QVERIFY(!c.hub.importSubtitles(1, dir.filePath("missing.srt"), &error));
        QVERIFY(error != QLatin1String("untouched"));
        // This file opens but holds only white space, which is a failure with a message of its
        // own.
        const QString blank = write(dir, "blank.txt", "  \n\n ");
        QVERIFY(!c.hub.importSubtitles(1, blank, &error));
        QCOMPARE(error, QStringLiteral("There are no subtitles in this file."));
        const QString srt = write(dir, "ten.srt",
                                  "1\n00:00:01,000 --> 00:00:03,000\nOne\n\n2\n00:00:04,000 --> 00:00:06,000\nTwo\n\n"
                                  "3\n00:00:08,000 --> 00:00:10,000\nThree\n");
        log.taken();
        QVERIFY(c.hub.importSubtitles(1, srt, &error));
        QCOMPARE(log.taken(), QStringList{QStringLiteral("Captions: Imported 3 lines for English")});
        QCOMPARE(c.hub.tracks().at(1).cues.size(), 3);
        QVERIFY(c.hub.tracks().at(1).text.isEmpty()); // nothing on air at import
        // The hold leaves an imported track alone.
        c.hub.stepImported(1);
        QCOMPARE(c.hub.tracks().at(1).text, QStringLiteral("One"));
        // The spoken line lands on track 0. Seven seconds exceed the default hold of 6 s, so
        // tick() clears that track, while track 1 keeps its cue until it is stepped or cleared.
        c.hub.addLine(QStringLiteral("spoken"));
        c.advance(7000);
        c.hub.tick();
        QVERIFY(c.hub.tracks().at(0).text.isEmpty());
        QCOMPARE(c.hub.tracks().at(1).text, QStringLiteral("One"));
        // Clearing drops the cues and also takes the cue shown from them off air.
        c.hub.clearImported(1);
        QVERIFY(c.hub.tracks().at(1).cues.isEmpty());
        QVERIFY(c.hub.tracks().at(1).text.isEmpty());
    }

    void stepping()
    {
        QTemporaryDir dir;
        Clocked c;
        // This track never gets cues, so stepping the others must leave it blank.
        c.hub.addTrack(QStringLiteral("Third"), QStringLiteral("th"));
        c.hub.stepImported(1); // no cues: nothing
        // The index is -1 until a first cue has been stepped to.
        QCOMPARE(c.hub.cueIndex(), -1);
        // In a plain text file each line becomes one cue without times.
        QVERIFY(c.hub.importSubtitles(0, write(dir, "a.txt", "a1\na2"), nullptr));
        QVERIFY(c.hub.importSubtitles(1, write(dir, "b.txt", "b1\nb2\nb3"), nullptr));
        c.hub.stepImported(1);
        QCOMPARE(c.hub.cueIndex(), 0);
        QCOMPARE(c.hub.tracks().at(0).text, QStringLiteral("a1"));
        QCOMPARE(c.hub.tracks().at(1).text, QStringLiteral("b1"));
        c.hub.stepImported(1);
        // One index serves all tracks: it goes 0, 1, 2 and then stays at 2. Track 0 has only two
        // cues, so at index 2 it shows nothing while track 1 shows its third.
        c.hub.stepImported(1);
        c.hub.stepImported(1);
        QCOMPARE(c.hub.cueIndex(), 2); // stays on the last of the longest
        QVERIFY(c.hub.tracks().at(0).text.isEmpty());
        QCOMPARE(c.hub.tracks().at(1).text, QStringLiteral("b3"));
        QVERIFY(c.hub.tracks().at(2).text.isEmpty());
        // Five steps back from 2 stop at 0 and do not return to -1.
        for (int i = 0; i < 5; ++i)
            c.hub.stepImported(-1);
        QCOMPARE(c.hub.cueIndex(), 0);
        QCOMPARE(c.hub.tracks().at(0).text, QStringLiteral("a1"));
        QCOMPARE(c.hub.playPosition(), 0); // untimed cues put the position at 0
    }

    // The 10 s example: play by time, a pause after 4 s, on again.
    void playByTime()
    {
        QTemporaryDir dir;
        Clocked c;
        const QString srt = write(dir, "ten.srt",
                                  "1\n00:00:01,000 --> 00:00:03,000\nOne\n\n2\n00:00:04,000 --> 00:00:06,000\nTwo\n\n"
                                  "3\n00:00:08,000 --> 00:00:10,000\nThree\n");
        QVERIFY(c.hub.importSubtitles(0, srt, nullptr));
        QVERIFY(c.hub.importSubtitles(1, srt, nullptr));
        QSignalSpy status(&c.hub, &CaptionHub::statusChanged);
        c.hub.setPlaying(true);
        // Setting the state it already has must not signal again.
        c.hub.setPlaying(true);
        QCOMPARE(status.count(), 1);
        // Moves the clock, lets the hub catch up and returns what track 1 shows. The steps add up:
        // 500, 1000 and 2500 give play positions of 500, 1500 and 4000 ms.
        auto at = [&](qint64 step) {
            c.advance(step);
            c.hub.tick();
            return c.hub.tracks().at(1).text;
        };
        QCOMPARE(at(500), QString());
        QCOMPARE(at(1000), QStringLiteral("One"));
        QCOMPARE(at(2500), QStringLiteral("Two")); // 4 s
        c.hub.setPlaying(false);
        QCOMPARE(at(10000), QStringLiteral("Two")); // paused: no change, and no hold while paused? the cue stays
        c.hub.setPlaying(true);
        // The 10 s spent paused do not count: play goes on from 4000, not from 14000.
        QCOMPARE(c.hub.playPosition(), 4000);
        // A cue's end is not part of it: "Two" ends at 6000 and is already gone at 6000.
        QCOMPARE(at(2000), QString()); // 6 s: the gap
        QCOMPARE(at(2500), QStringLiteral("Three"));
        // 11500 ms is past the end of the last cue, so the track goes blank.
        QCOMPARE(at(3000), QString());
        // Stepping moves the play position to the line stepped to.
        c.hub.stepImported(1);
        // Playing by time did not move the cue index, so the first step lands on cue "One", which
        // starts at 1000 ms.
        QCOMPARE(c.hub.playPosition(), 1000);
        // Play continues from the new position: 1000 + 3100 = 4100 ms, inside "Two".
        QCOMPARE(at(3100), QStringLiteral("Two"));
    }

    void languageAudio()
    {
        QTemporaryDir dir;
        LogLines log;
        AudioCapture audio;
        Clocked c(&audio);
        CaptionHub &hub = c.hub;
        // Each entry belongs to one bus by its place in the list. A blank entry gets no file, and
        // the code is cleaned for the file name, here to ru_ua.
        hub.editSettings().busLanguages = {QStringLiteral(" ru/ua "), QString()};
        audio.setGain(QStringLiteral("input:1"), 0, false);
        audio.setRoute(QStringLiteral("input:1"), 3);
        log.taken();
        hub.recordLanguageAudio(dir.filePath(QStringLiteral("show.mp4")));
        QVERIFY(hub.recordingLanguages());
        QCOMPARE(log.taken(), QStringList{QStringLiteral("Captions: Recording the language audio")});
        // 4800 frames of two channels are 100 ms at 48 kHz, the same step the clock takes, so 30
        // rounds make 3 s.
        std::vector<float> block(4800 * 2, 0.25f);
        for (int i = 0; i < 30; ++i) {
            audio.feedSource(QStringLiteral("input:1"), block.data(), 4800, 2, 48000);
            c.advance(100);
            hub.pumpLanguageAudio();
        }
        // Recording must end before the file is read, because the checks below compare its header
        // with its final size.
        hub.stopLanguageAudio();
        QVERIFY(!hub.recordingLanguages());
        QFile wav(dir.filePath(QStringLiteral("show.audio-ru_ua.wav")));
        QVERIFY(wav.open(QIODevice::ReadOnly));
        const QByteArray bytes = wav.readAll();
        // In a plain WAV file the header takes 44 bytes. The data size stands at byte 40, and the
        // RIFF size at byte 4 counts all but the first eight bytes, so it is the data size plus
        // 36.
        const quint32 data = qFromLittleEndian<quint32>(bytes.constData() + 40);
        QCOMPARE(qint64(data), bytes.size() - 44);
        QCOMPARE(qFromLittleEndian<quint32>(bytes.constData() + 4), data + 36);
        // A frame is two channels of 16 bits, 4 bytes, and the data must end on a whole frame.
        QCOMPARE(data % 4, 0u);
        // 3000 ms at 48 frames each and 4 bytes a frame give 576000 bytes.
        QCOMPARE(qint64(data), 3000LL * 48 * 4); // 3 s rendered by the hub itself
        QCOMPARE(qFromLittleEndian<quint32>(bytes.constData() + 24), 48000u);
        QCOMPARE(qFromLittleEndian<quint16>(bytes.constData() + 22), quint16(2));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 1);
        // ffprobe reads it as 3 s of 48 kHz stereo.
        QProcess probe;
        probe.start(QStringLiteral("ffprobe"),
                    {"-v", "error", "-show_entries", "stream=sample_rate,channels,duration", "-of", "default=nw=1",
                     wav.fileName()});
        // ffprobe is an extra check: where it is not installed or returns an error, the test
        // passes without it.
        if (probe.waitForFinished(20000) && probe.exitCode() == 0) {
            const QString out = QString::fromUtf8(probe.readAllStandardOutput());
            QVERIFY2(out.contains(QStringLiteral("sample_rate=48000")) && out.contains(QStringLiteral("channels=2"))
                         && out.contains(QStringLiteral("duration=3.000000")),
                     qPrintable(out));
        }
    }

    // Three reasons not to record: the setting is off, the file cannot be created, or the hub has
    // no audio capture. Only the second is a failure, and it is logged once because a single bus
    // has a language.
    void languageAudioSkips()
    {
        QTemporaryDir dir;
        LogLines log(LogLines::Levels::Shown);
        AudioCapture audio;
        Clocked c(&audio);
        c.hub.editSettings().busLanguages = {QString(), QStringLiteral("en")};
        c.hub.editSettings().recordLanguages = false;
        c.hub.recordLanguageAudio(dir.filePath(QStringLiteral("show.mp4")));
        QVERIFY(!c.hub.recordingLanguages());
        c.hub.editSettings().recordLanguages = true;
        log.taken();
        c.hub.recordLanguageAudio(dir.filePath(QStringLiteral("no/folder/show.mp4")));
        QVERIFY(!c.hub.recordingLanguages());
        const QStringList lines = log.taken();
        QCOMPARE(lines.size(), 1);
        QVERIFY(lines.first().startsWith(QStringLiteral("2 Captions: Language audio: ")));
        CaptionHub none(nullptr, nullptr);
        none.editSettings().busLanguages = {QStringLiteral("en"), QString()};
        none.recordLanguageAudio(dir.filePath(QStringLiteral("show.mp4")));
        QVERIFY(!none.recordingLanguages());
        // None of the refused attempts may leave even an empty file behind.
        QVERIFY(QDir(dir.path()).isEmpty());
    }

    // At the WAV size limit a language file stops growing, keeps a true header and says so once.
    void sizeLimit()
    {
        QTemporaryDir dir;
        LogLines log(LogLines::Levels::Shown);
        AudioCapture audio;
        Clocked c(&audio);
        // The limit is static and applies to every hub in the process, so it has to be put back.
        // No check stands between here and the reset, because a failing check returns at once and
        // would leave the small limit in force.
        CaptionHub::setLanguageDataLimitForTests(10000);
        c.hub.editSettings().busLanguages = {QStringLiteral("hy"), QString()};
        c.hub.recordLanguageAudio(dir.filePath(QStringLiteral("long.mp4")));
        log.taken();
        // Each 100 ms adds 19200 bytes, so the first round already passes the limit of 10000; the
        // other four must add neither data nor log lines. No source is fed: the clock alone makes
        // the file grow.
        for (int i = 0; i < 5; ++i) {
            c.advance(100);
            c.hub.pumpLanguageAudio();
        }
        c.hub.stopLanguageAudio();
        // Zero brings back the normal limit, which the last two checks read.
        CaptionHub::setLanguageDataLimitForTests(0);
        QFile wav(dir.filePath(QStringLiteral("long.audio-hy.wav")));
        QVERIFY(wav.open(QIODevice::ReadOnly));
        const QByteArray bytes = wav.readAll();
        QCOMPARE(bytes.size(), 44 + 10000);
        QCOMPARE(qFromLittleEndian<quint32>(bytes.constData() + 40), 10000u);
        QCOMPARE(qFromLittleEndian<quint32>(bytes.constData() + 4), 10036u);
        const QStringList lines = log.taken();
        QCOMPARE(lines.size(), 1);
        QVERIFY(lines.first().startsWith(QStringLiteral("1 Captions: ")));
        QVERIFY(CaptionHub::languageDataLimit() > 4000000000LL);
        // The RIFF size field has 32 bits and holds the data size plus 36, so the limit must leave
        // room for those 36 bytes.
        QCOMPARE((CaptionHub::languageDataLimit() + 36) <= 0xFFFFFFFFLL, true);
    }
};

QTEST_GUILESS_MAIN(TestCaptionFiles)
#include "tst_captionfiles.moc"
