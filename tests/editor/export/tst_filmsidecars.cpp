// What an export writes beside the film: subtitle files and a web film's
// page, poster, captions and player script.
#include "editor/export/exporter.h"
#include "editor/export/exportpreset.h"
#include "editor/export/filmsidecars.h"
#include "editor/export/subtitlestreams.h"
#include "tests/support/mediafixtures.h"

#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace editor;

// Exports small films and reads back what was written, so the subtitle text, the languages and the
// web page are judged from the files on disk. One project with three subtitle tracks is built
// before the tests run; the export tests use it as it is, or copy it and change the copy. A film
// then goes through exportRun and is read again with ffprobe, ffmpeg or plain file reads. Other
// tests call the text, language and place functions directly and write nothing. The export tests
// keep apart by folder or file name, because some of them check that no stray subtitle file lies
// in the folder.
class TestFilmSidecars : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once before the other tests and skips them all if a check here fails, so
    // they can rely on the clip and the project being there.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        testsupport::VideoSpec spec;
        spec.width = 320;
        spec.height = 180;
        spec.frames = 25;
        QVERIFY(testsupport::makeVideo(m_dir.filePath("clip.mkv"), spec));
        m_project.size = QSize(320, 180);
        m_project.fps = 25;
        Media m;
        m.path = m_dir.filePath("clip.mkv");
        m.hasVideo = true;
        m.size = QSize(320, 180);
        m.fps = 25;
        // One second, which is 25 frames at 25 fps. The overlap test stretches its clip to all 25
        // of them.
        m.durationUs = 1000000;
        const int media = m_project.addMedia(m);
        Clip c;
        c.id = m_project.takeId();
        c.media = media;
        c.track = m_project.trackIds(0).constFirst();
        // Ten frames are 400 ms of film. The cues below end at frame 10 at the latest, so none
        // runs past the end.
        c.length = 10;
        m_project.clips.append(c);
        // A cue is start frame, end frame, text and place, where -1 means the track's own place.
        // Frames 0 to 5 at 25 fps become 0 to 200 ms. The markup characters in the name and in the
        // cue are there to show the escaping in the web page and in WebVTT.
        SubtitleTrack hy;
        hy.id = 90;
        hy.name = QStringLiteral("Hayeren <b>");
        hy.language = QStringLiteral("hy");
        hy.cues = {{0, 5, QStringLiteral("a < b & c"), -1}};
        // A language that would lead out of the folder if it were put into a file name as it
        // stands. The tests expect "und" in its place.
        SubtitleTrack odd;
        odd.id = 91;
        odd.language = QStringLiteral("../x");
        odd.cues = {{5, 10, QStringLiteral("second"), -1}};
        // A burned-in track belongs to the picture. The tests expect no file and no stream for it,
        // which is why they count two tracks and not three.
        SubtitleTrack burned;
        burned.id = 92;
        burned.language = QStringLiteral("en");
        burned.burnIn = true;
        burned.cues = {{0, 10, QStringLiteral("burned"), -1}};
        m_project.subtitles = {hy, odd, burned};
    }

    // Letters with a hyphen pass unchanged up to 16 characters. A path, an empty string or 17
    // characters give "und", so the last two rows sit on either side of the length limit.
    void languages_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("name");
        QTest::newRow("hy") << "hy"
                            << "hy";
        QTest::newRow("region") << "en-GB"
                                << "en-GB";
        QTest::newRow("path") << "../x"
                              << "und";
        QTest::newRow("empty") << ""
                               << "und";
        QTest::newRow("long") << QString(17, 'a') << "und";
        QTest::newRow("sixteen") << QString(16, 'a') << QString(16, 'a');
    }

    void languages()
    {
        QFETCH(QString, language);
        // QTEST compares with the named column of the current row, so the expected value needs no
        // QFETCH.
        QTEST(subtitleFileLanguage(language), "name");
    }

    // Times are frames divided by the rate: 25 / 25 is 1 s and 3775 / 25 is 151 s, written
    // 00:02:31, which also proves the carry into minutes. SRT puts a comma before the milliseconds
    // and WebVTT a point.
    void cueTimes()
    {
        SubtitleTrack t;
        t.cues = {{25, 3775, QStringLiteral("x"), -1}};
        QCOMPARE(srtText(t, 25), QByteArray("1\n00:00:01,000 --> 00:02:31,000\nx\n\n"));
        QVERIFY(vttText(t, 25).startsWith("WEBVTT\n\n00:00:01.000 --> 00:02:31.000\n"));
    }

    // Places are 0 bottom, 1 top, 2 middle, and -1 in a cue for the track's. The first row sets a
    // bottom cue in a top track, so a 0 taken for "not set" would show up as a top mark.
    void placesBesideTheFilm_data()
    {
        QTest::addColumn<int>("cuePosition");
        QTest::addColumn<int>("trackPosition");
        QTest::addColumn<QByteArray>("srtMark");
        QTest::addColumn<QByteArray>("vttSettings");
        QTest::newRow("bottom") << 0 << 1 << QByteArray() << QByteArray();
        QTest::newRow("top") << 1 << 0 << QByteArray("{\\an8}") << QByteArray(" line:10%");
        // In an SRT file the middle gets no mark while WebVTT says line:50%. A subrip stream
        // inside a Matroska film does mark it, as the rows of placesInsideTheFilm_data show.
        QTest::newRow("middle") << 2 << 0 << QByteArray() << QByteArray(" line:50%");
        QTest::newRow("track's top") << -1 << 1 << QByteArray("{\\an8}") << QByteArray(" line:10%");
        QTest::newRow("track's middle") << -1 << 2 << QByteArray() << QByteArray(" line:50%");
        QTest::newRow("track's bottom") << -1 << 0 << QByteArray() << QByteArray();
    }

    void placesBesideTheFilm()
    {
        QFETCH(int, cuePosition);
        QFETCH(int, trackPosition);
        QFETCH(QByteArray, srtMark);
        QFETCH(QByteArray, vttSettings);
        SubtitleTrack t;
        t.style.position = trackPosition;
        t.cues = {{25, 50, QStringLiteral("x"), cuePosition}};
        // Whole texts are compared, so the spot counts too: the SRT mark stands directly before
        // the cue's text, the WebVTT setting on the time line after the end time.
        QCOMPARE(srtText(t, 25), "1\n00:00:01,000 --> 00:00:02,000\n" + srtMark + "x\n\n");
        QCOMPARE(vttText(t, 25), "WEBVTT\n\n00:00:01.000 --> 00:00:02.000" + vttSettings + "\nx\n\n");
    }

    // With an MXF film the tracks come out as SRT files named after the film and the language:
    // captions.mxf gives captions.hy.srt, and the track with the path as its language gives
    // captions.und.srt.
    void subtitlesBesideTheFilm()
    {
        EncodeSettings s;
        s.path = m_dir.filePath("captions.mxf");
        s.size = QSize(320, 180);
        s.codec = QStringLiteral("dnxhr");
        s.profile = QStringLiteral("hq");
        s.audioCodec = QStringLiteral("none");
        QString message;
        QVERIFY2(exportRun(m_project, s, nullptr, {}, &message), qPrintable(message));
        QVERIFY(QFile::exists(m_dir.filePath("captions.hy.srt")));
        QVERIFY(QFile::exists(m_dir.filePath("captions.und.srt")));
        QVERIFY(!QFile::exists(m_dir.filePath("captions.en.srt")));
        // No name in the folder may end with the rest of "../x".
        QVERIFY(QDir(m_dir.path()).entryList({"*x.srt"}).isEmpty());
    }

    void subtitlesInsideTheFilm_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("videoCodec");
        QTest::addColumn<QString>("streamCodec");
        // Expected tags in stream order. The second is Russian because the test changes that
        // track's language from the path to "ru".
        QTest::addColumn<QStringList>("languages");
        // ISO 639-2/T in MP4; QuickTime's own code in MOV, which ffprobe
        // names as its table does; ISO 639-2/B in Matroska and WebM.
        QTest::newRow("mp4") << "captions.mp4"
                             << "h264"
                             << "mov_text" << QStringList{"hye", "rus"};
        QTest::newRow("mov") << "captions.mov"
                             << "h264"
                             << "mov_text" << QStringList{"arm", "rus"};
        QTest::newRow("mkv") << "captions.mkv"
                             << "h264"
                             << "subrip" << QStringList{"arm", "rus"};
        QTest::newRow("webm") << "captions.webm"
                              << "vp9"
                              << "webvtt" << QStringList{"arm", "rus"};
    }

    void subtitlesInsideTheFilm()
    {
        QFETCH(QString, file);
        QFETCH(QString, videoCodec);
        QFETCH(QString, streamCodec);
        // A copy, since the project is shared with the other rows and tests.
        Project p = m_project;
        p.subtitles[1].language = QStringLiteral("ru");
        // The later cue, frames 7 to 9, is put first on purpose: the film must hold them in time
        // order. Its text has a line break, braces and backslash codes, each of which a subtitle
        // format could swallow or act on.
        p.subtitles[1].cues = {{7, 9, QStringLiteral("two\nlines {x} \\n {\\b}"), -1},
                               {5, 7, QStringLiteral("second"), -1}};
        const EncodeSettings s = silentFilm(QStringLiteral("inside"), file, videoCodec);
        QString message;
        QVERIFY2(exportRun(p, s, nullptr, {}, &message), qPrintable(message));
        // A film that carries its subtitles inside gets no SRT files beside it.
        QVERIFY(QDir(m_dir.filePath("inside")).entryList({"*.srt"}).isEmpty());

        QStringList codecs;
        QStringList languages;
        for (const QJsonValue &v : testsupport::probe(s.path).value("streams").toArray()) {
            const QJsonObject stream = v.toObject();
            if (stream.value("codec_type").toString() == QLatin1String("subtitle")) {
                codecs << stream.value("codec_name").toString();
                // Some containers leave the "und" tag out as their default.
                languages << stream.value("tags").toObject().value("language").toString("und");
            }
        }
        // Exactly two streams, both in the container's own subtitle codec; the burned-in track
        // must not add a third.
        QCOMPARE(codecs, QStringList({streamCodec, streamCodec}));
        QTEST(languages, "languages");

        // The cues read back as they were, times and text; WebVTT as stored,
        // since FFmpeg's reading of it escapes braces on the way to SRT.
        const bool vtt = streamCodec == QLatin1String("webvtt");
        // Gives one subtitle stream as text; 0:s:N picks the Nth subtitle stream of the film,
        // counted from 0. Carriage returns are dropped so that line endings do not decide the
        // comparison.
        const auto textOf = [&](int stream) {
            QProcess ffmpeg;
            QStringList args{"-v", "error", "-i", s.path, "-map", QStringLiteral("0:s:%1").arg(stream)};
            args << (vtt ? QStringList{"-c:s", "copy", "-f", "webvtt", "-"} : QStringList{"-f", "srt", "-"});
            ffmpeg.start(testsupport::findProgram("ffmpeg"), args);
            ffmpeg.waitForFinished(30000);
            return QString::fromUtf8(ffmpeg.readAllStandardOutput()).remove(QLatin1Char('\r'));
        };
        if (vtt) {
            QCOMPARE(textOf(0), QStringLiteral("WEBVTT\n\n00:00.000 --> 00:00.200\na &lt; b &amp; c\n"));
            // Frames 5 to 7 are 200 to 280 ms and frames 7 to 9 are 280 to 360 ms. The backslashes
            // come back as the full-width character U+FF3C, while the braces stay as they are.
            QCOMPARE(textOf(1),
                     QStringLiteral("WEBVTT\n\n00:00.200 --> 00:00.280\nsecond\n\n"
                                    "00:00.280 --> 00:00.360\ntwo\nlines {x} \uFF3Cn {\uFF3Cb}\n"));
            return;
        }
        QCOMPARE(textOf(0), QStringLiteral("1\n00:00:00,000 --> 00:00:00,200\na < b & c\n\n"));
        // Cues in time order; a backslash that ASS would read as a code stays visible.
        QCOMPARE(textOf(1),
                 QStringLiteral("1\n00:00:00,200 --> 00:00:00,280\nsecond\n\n"
                                "2\n00:00:00,280 --> 00:00:00,360\ntwo\nlines {x} \uFF3Cn {\uFF3Cb}\n\n"));
    }

    // How one place is found for a whole track: the place most cues have wins, a cue with -1
    // counts for the track's place, and a tie goes to the track's place too.
    void trackPlaces_data()
    {
        QTest::addColumn<int>("trackPosition");
        QTest::addColumn<QList<int>>("cuePositions");
        QTest::addColumn<int>("place");
        QTest::newRow("most at the top") << 0 << QList<int>{1, 1, 0} << int(CuePlace::Top);
        QTest::newRow("the track's own") << 2 << QList<int>{-1, 0, -1} << int(CuePlace::Middle);
        QTest::newRow("tie keeps the track's") << 1 << QList<int>{0, 1} << int(CuePlace::Top);
        QTest::newRow("no cues") << 2 << QList<int>{} << int(CuePlace::Middle);
        // Track place 7 is not known and is taken as the bottom. The cue with -1 then counts for
        // the bottom and the other for the middle, and the tie goes to the track's, so the bottom.
        QTest::newRow("unknown is the bottom") << 7 << QList<int>{-1, 2} << int(CuePlace::Bottom);
    }

    void trackPlaces()
    {
        QFETCH(int, trackPosition);
        QFETCH(QList<int>, cuePositions);
        SubtitleTrack t;
        t.style.position = trackPosition;
        for (int p : cuePositions)
            t.cues.append({0, 1, QStringLiteral("x"), p});
        QTEST(int(trackPlace(t)), "place");
    }

    void placesInsideTheFilm_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("videoCodec");
        QTest::addColumn<QString>("stored");
        // mov_text holds one place per track (its sample description): the
        // one most cues have, here the top; ASS names it by numpad, 8.
        QTest::newRow("mp4") << "places.mp4"
                             << "h264"
                             << "Alignment 8";
        QTest::newRow("mov") << "places.mov"
                             << "h264"
                             << "Alignment 8";
        // Matroska keeps a place for each cue: nothing for the bottom, 8 for the top, 5 for the
        // centre. Each cue lasts two frames, 80 ms, and the last one takes the top from its track.
        QTest::newRow("mkv") << "places.mkv"
                             << "h264"
                             << "1\n00:00:00,000 --> 00:00:00,080\nlow\n\n"
                                "2\n00:00:00,080 --> 00:00:00,160\n{\\an8}high\n\n"
                                "3\n00:00:00,160 --> 00:00:00,240\n{\\an5}centre\n\n"
                                "4\n00:00:00,240 --> 00:00:00,320\n{\\an8}track's\n\n";
        QTest::newRow("webm") << "places.webm"
                              << "vp9"
                              << "WEBVTT\n\n00:00.000 --> 00:00.080\nlow\n\n"
                                 "00:00.080 --> 00:00.160 line:10%\nhigh\n\n"
                                 "00:00.160 --> 00:00.240 line:50%\ncentre\n\n"
                                 "00:00.240 --> 00:00.320 line:10%\ntrack's\n";
    }

    void placesInsideTheFilm()
    {
        QFETCH(QString, file);
        QFETCH(QString, videoCodec);
        QFETCH(QString, stored);
        Project p = m_project;
        SubtitleTrack t;
        t.id = 95;
        t.language = QStringLiteral("en");
        t.style.position = 1;
        // One cue for each kind of place. With the last one following the track, the top has two
        // of four cues, which makes it the single place that MP4 and MOV keep.
        t.cues = {{0, 2, QStringLiteral("low"), 0},
                  {2, 4, QStringLiteral("high"), 1},
                  {4, 6, QStringLiteral("centre"), 2},
                  {6, 8, QStringLiteral("track's"), -1}};
        p.subtitles = {t};
        const EncodeSettings s = silentFilm(QStringLiteral("places"), file, videoCodec);
        QString message;
        QVERIFY2(exportRun(p, s, nullptr, {}, &message), qPrintable(message));

        const auto run = [](const QStringList &args) {
            QProcess ffmpeg;
            ffmpeg.start(testsupport::findProgram("ffmpeg"), args);
            ffmpeg.waitForFinished(30000);
            return QString::fromUtf8(ffmpeg.readAllStandardOutput()).remove(QLatin1Char('\r'));
        };
        // The expected text also chooses the way of checking: a value that starts with "Alignment
        // " is compared with one field of the ASS style, anything else with the whole stream.
        if (stored.startsWith(QLatin1String("Alignment "))) {
            // FFmpeg's reading of the sample description gives the style's
            // alignment; the style line's fields follow its Format line.
            const QString ass = run({"-v", "error", "-i", s.path, "-map", "0:s:0", "-f", "ass", "-"});
            const QStringList lines = ass.split(QLatin1Char('\n'));
            QStringList format;
            QStringList style;
            for (const QString &line : lines) {
                // ASS has a second Format line, for its events. Without the test for Alignment
                // that line would replace the style's field names, and the index found below would
                // be wrong.
                if (line.startsWith(QLatin1String("Format: ")) && line.contains(QLatin1String("Alignment")))
                    format = line.mid(8).split(QStringLiteral(", "));
                if (line.startsWith(QLatin1String("Style: ")))
                    style = line.mid(7).split(QLatin1Char(','));
            }
            // The position of the name in the Format line is the position of the value in the
            // Style line. indexOf gives -1 when there is no such name, so the range is checked
            // before at() is called.
            const int field = format.indexOf(QStringLiteral("Alignment"));
            QVERIFY2(field >= 0 && field < style.size(), qPrintable(ass));
            QCOMPARE(QStringLiteral("Alignment ") + style.at(field), stored);
            return;
        }
        // The stream's own bytes, copied out unread.
        const QString format = videoCodec == QLatin1String("vp9") ? QStringLiteral("webvtt") : QStringLiteral("srt");
        QCOMPARE(run({"-v", "error", "-i", s.path, "-map", "0:s:0", "-c:s", "copy", "-f", format, "-"}), stored);
    }

    void overlappingCuesInsideTheFilm_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("mp4") << "overlap.mp4";
        QTest::newRow("mov") << "overlap.mov";
    }

    void overlappingCuesInsideTheFilm()
    {
        // mov_text shows one sample at a time: read back, each stretch of the
        // film shows the cues of the project that are on then, at their own times.
        QFETCH(QString, file);
        Project p = m_project;
        // The film has to last until the third cue ends at frame 25; the shared clip stops at
        // frame 10.
        p.clips.begin()->length = 25;
        SubtitleTrack t;
        t.id = 96;
        t.language = QStringLiteral("en");
        // At 40 ms a frame the cues run 0 to 600, 200 to 800 and 480 to 1000 ms. Their starts and
        // ends cut the second into the five stretches expected below.
        t.cues = {{0, 15, QStringLiteral("first"), -1},
                  {5, 20, QStringLiteral("second"), -1},
                  {12, 25, QStringLiteral("third"), -1}};
        p.subtitles = {t};
        const EncodeSettings s = silentFilm(QStringLiteral("overlap"), file, QStringLiteral("h264"));
        QString message;
        QVERIFY2(exportRun(p, s, nullptr, {}, &message), qPrintable(message));

        QProcess ffmpeg;
        ffmpeg.start(testsupport::findProgram("ffmpeg"),
                     {"-v", "error", "-i", s.path, "-map", "0:s:0", "-f", "srt", "-"});
        QVERIFY(ffmpeg.waitForFinished(30000));
        const QString srt = QString::fromUtf8(ffmpeg.readAllStandardOutput()).remove(QLatin1Char('\r'));
        // One entry as read back, with its times in milliseconds.
        struct Shown
        {
            int from;
            int to;
            QString text;
        };
        QList<Shown> read;
        // Groups 1 to 4 are the start as hours, minutes, seconds and milliseconds, 5 to 8 the same
        // for the end, and 9 the text lines up to the first blank one. The entry's number is not
        // matched.
        static const QRegularExpression entry(
            QStringLiteral("(\\d+):(\\d+):(\\d+),(\\d+) --> (\\d+):(\\d+):(\\d+),(\\d+)\n((?:.+\n)*)"));
        for (auto it = entry.globalMatch(srt); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            // Takes the number of the group that holds the hours and reads the three after it, so
            // ms(1) is the start and ms(5) the end.
            const auto ms = [&m](int first) {
                return ((m.captured(first).toInt() * 60 + m.captured(first + 1).toInt()) * 60
                        + m.captured(first + 2).toInt())
                    * 1000
                    + m.captured(first + 3).toInt();
            };
            read.append({ms(1), ms(5), m.captured(9).trimmed()});
        }
        const QList<Shown> expected = {{0, 200, "first"},
                                       {200, 480, "first\nsecond"},
                                       {480, 600, "first\nsecond\nthird"},
                                       {600, 800, "second\nthird"},
                                       {800, 1000, "third"}};
        // The counts must agree before the loop, which indexes both lists with the same number.
        QVERIFY2(read.size() == expected.size(), qPrintable(srt));
        for (qsizetype i = 0; i < expected.size(); ++i) {
            // A time may be off by one millisecond either way. The text must match exactly,
            // including the order of cues that show together.
            QVERIFY2(qAbs(read[i].from - expected[i].from) <= 1 && qAbs(read[i].to - expected[i].to) <= 1,
                     qPrintable(srt));
            QCOMPARE(read[i].text, expected[i].text);
        }
    }

    // The tag depends on the muxer as well as the language. QuickTime follows neither ISO list
    // throughout: it has "fra" for French but "ger" for German, so its rows cannot be derived from
    // those of MP4 or Matroska.
    void streamLanguages_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("muxer");
        QTest::addColumn<QString>("tag");
        QTest::newRow("two letters, Matroska") << "hy"
                                               << "matroska"
                                               << "arm";
        QTest::newRow("two letters, MP4") << "hy"
                                          << "mp4"
                                          << "hye";
        QTest::newRow("two letters, QuickTime") << "hy"
                                                << "mov"
                                                << "arm";
        QTest::newRow("French, QuickTime") << "fr"
                                           << "mov"
                                           << "fra";
        QTest::newRow("German, QuickTime") << "de"
                                           << "mov"
                                           << "ger";
        QTest::newRow("Russian, MP4") << "ru"
                                      << "mp4"
                                      << "rus";
        // The region is dropped and only the language itself is tagged.
        QTest::newRow("region") << "en-GB"
                                << "matroska"
                                << "eng";
        // Three-letter codes are converted as well: "fra" becomes "fre" for Matroska, and the next
        // row goes the other way for MP4.
        QTest::newRow("three letters, Matroska") << "fra"
                                                 << "matroska"
                                                 << "fre";
        QTest::newRow("three letters, MP4") << "fre"
                                            << "mp4"
                                            << "fra";
        // A well-formed code of three letters that no table knows is kept, unlike a path or an
        // empty string, which become "und".
        QTest::newRow("unknown three") << "xqz"
                                       << "mp4"
                                       << "xqz";
        QTest::newRow("path") << "../x"
                              << "mp4"
                              << "und";
        QTest::newRow("empty") << ""
                               << "matroska"
                               << "und";
    }

    void streamLanguages()
    {
        QFETCH(QString, language);
        QFETCH(QString, muxer);
        QTEST(subtitleStreamLanguage(language, muxer), "tag");
    }

    // The two kinds of web film: one with controls and captions, and a muted background loop that
    // has no captions at all.
    void webFilm_data()
    {
        QTest::addColumn<QString>("preset");
        QTest::addColumn<bool>("loop");
        QTest::newRow("player") << "web-720" << false;
        QTest::newRow("loop") << "web-loop" << true;
    }

    void webFilm()
    {
        QFETCH(QString, preset);
        QFETCH(bool, loop);
        const QString folder = m_dir.filePath(preset);
        QDir().mkpath(folder);
        // The result of the lookup is dereferenced at once, so the names in the rows have to be
        // known presets.
        EncodeSettings s = presetSettings(*findExportPreset(preset), m_project);
        // Replaces the preset's size with the source's; the poster is expected to have the same
        // one.
        s.size = QSize(320, 180);
        // The space must be percent-encoded in the page's src but stay a plain space in the names
        // of the files beside the film.
        s.path = folder + "/web film.mp4";
        s.metadata.insert(QStringLiteral("title"), QStringLiteral("Films & <more>"));
        QString message;
        QVERIFY2(exportRun(m_project, s, nullptr, {}, &message), qPrintable(message));
        QFile page(folder + "/web film.html");
        QVERIFY(page.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(page.readAll());
        QVERIFY(html.contains("<jorv-video"));
        QVERIFY(html.contains("src=\"web%20film.mp4\""));
        QVERIFY(html.contains("<script src=\"jorv-player.js\"></script>"));
        QVERIFY(html.contains("Films &amp; &lt;more&gt;"));
        QVERIFY(!html.contains("<more>"));
        // An image that cannot be loaded has an empty size, so this comparison also fails when the
        // poster is not there.
        const QImage poster(folder + "/web film-poster.jpg");
        QCOMPARE(poster.size(), QSize(320, 180));
        QFile script(folder + "/jorv-player.js");
        QVERIFY(script.open(QIODevice::ReadOnly));
        QVERIFY(script.readAll().contains("customElements.define('jorv-video'"));
        // A loop ends here: neither a track element in the page nor a caption file in the folder
        // is allowed, so the caption checks below are for the player alone.
        if (loop) {
            QVERIFY(html.contains("<jorv-video background>"));
            QVERIFY(html.contains("muted autoplay loop playsinline"));
            QVERIFY(!html.contains("<track"));
            QVERIFY(QDir(folder).entryList({"*.vtt"}).isEmpty());
            return;
        }
        QVERIFY(html.contains("controls playsinline"));
        QVERIFY(html.contains("srclang=\"hy\""));
        // The label is the track's name, escaped for the attribute. The caption file further down
        // has its own escaping of the cue text.
        QVERIFY(html.contains("label=\"Hayeren &lt;b&gt;\""));
        QFile vtt(folder + "/web film.hy.vtt");
        QVERIFY(vtt.open(QIODevice::ReadOnly));
        QVERIFY(vtt.readAll().contains("a &lt; b &amp; c"));
        QVERIFY(QFile::exists(folder + "/web film.und.vtt"));
    }

private:
    // A 320 x 180 film without sound, written into its own folder.
    EncodeSettings silentFilm(const QString &folderName, const QString &file, const QString &videoCodec) const
    {
        const QString folder = m_dir.filePath(folderName);
        // mkpath also succeeds when the folder is there already, as it is from the second row of a
        // test on. The rows differ in file name and can share it.
        QDir().mkpath(folder);
        EncodeSettings s;
        s.path = folder + "/" + file;
        s.size = QSize(320, 180);
        s.codec = videoCodec;
        s.audioCodec = QStringLiteral("none");
        return s;
    }

    // Deletes the folder with all exported films when the test object goes.
    QTemporaryDir m_dir;
    // Filled once by initTestCase. Tests that need other cues or a longer clip change a copy, so
    // the order of the tests does not matter.
    Project m_project;
};

// Supplies main, which runs the private slots. The include after it brings in the code moc makes
// for a Q_OBJECT class declared in a .cpp file; without it the program does not link.
QTEST_MAIN(TestFilmSidecars)
#include "tst_filmsidecars.moc"
