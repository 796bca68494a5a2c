// The proxy maker: names, sizes, one job per media, and a real proxy.
#include "editor/export/exporter.h"
#include "editor/export/proxymaker.h"
#include "editor/render/mediareader.h"
#include "editor/render/renderer.h"
#include "tests/support/mediafixtures.h"
#include "tests/support/projectbuilder.h"

#include <QDir>
#include <QJsonArray>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace editor;

// The tests write small films with the testsupport helpers, hand them to a ProxyMaker, and read
// the result back with a probe or by decoding its pictures. A proxy is made in the background, so
// a QSignalSpy is connected before the request and a QTRY macro runs the event loop until done
// arrives. The tests read done's arguments by position: media id, path, success, error text. The
// two frame-time tests also drive exportRun and the player's Renderer, so that the same numbered
// film can be compared along each way.
class TestProxyMaker : public QObject
{
    Q_OBJECT

    // A 25 fps video of the given size and length, and the media that names it.
    static bool makeSource(const QString &path, QSize size, int frames, int32_t id, Media *m)
    {
        // No rate is set here, so the 25 fps recorded in the media below has to agree with the
        // default of VideoSpec.
        testsupport::VideoSpec spec;
        spec.width = size.width();
        spec.height = size.height();
        spec.frames = frames;
        if (!testsupport::makeVideo(path, spec))
            return false;
        m->id = id;
        m->path = path;
        m->hasVideo = true;
        m->size = size;
        m->fps = 25;
        // The cast makes the product 64-bit before the division: 75 frames give 75,000,000 / 25 =
        // 3,000,000 microseconds, and an int would overflow beyond 2147 frames.
        m->durationUs = qint64(frames) * 1000000 / 25;
        return true;
    }

    // The number a frame of testsupport::makeNumberedFilm shows in its eight
    // columns (bit 0 at the left), read at their centres; -1 where unsure.
    static int numberOf(const QImage &picture)
    {
        if (picture.isNull())
            return -1;
        int number = 0;
        for (int bit = 0; bit < 8; ++bit) {
            // Eight columns make sixteen half-columns, and the odd ones are the centres. In a
            // picture 320 wide the samples fall at x = 20, 60, up to 300, as far as possible from
            // the edges that compression blurs.
            const int v = qGray(picture.pixel((2 * bit + 1) * picture.width() / 16, picture.height() / 2));
            // Black and white bars lie well outside this band. A grey inside it is reported as
            // unreadable, so a blended frame counts as a mismatch rather than as a number that
            // happens to fit.
            if (v > 96 && v < 160)
                return -1;
            // Light columns set their bit: the first and third light with the others dark give 1 +
            // 4 = 5.
            if (v >= 160)
                number |= 1 << bit;
        }
        return number;
    }

private slots:
    void sizes_data()
    {
        QTest::addColumn<QSize>("source");
        QTest::addColumn<QSize>("proxy");
        QTest::newRow("1080p") << QSize(1920, 1080) << QSize(960, 540);
        QTest::newRow("4:3") << QSize(1440, 1080) << QSize(960, 720);
        // Already narrower than 960, so it keeps its size: proxies are not scaled up.
        QTest::newRow("pal") << QSize(720, 576) << QSize(720, 576);
        // The width goes to 960 here too, not the longer side. 1920 x 960 / 1080 is 1706.67, and
        // the height expected is the even 1706.
        QTest::newRow("portrait") << QSize(1080, 1920) << QSize(960, 1706);
        // A default QSize is invalid (-1 by -1) and falls back to 960 by 540.
        QTest::newRow("empty") << QSize() << QSize(960, 540);
        // A source too small to be scaled down still has its odd side taken to an even number, 3
        // to 2.
        QTest::newRow("narrow") << QSize(3, 100) << QSize(2, 100);
    }

    void sizes()
    {
        QFETCH(QSize, source);
        QTEST(ProxyMaker::proxySize(source), "proxy");
    }

    void names()
    {
        // Both files are called "take 1.mov" and differ only in their folder, so the eight hex
        // digits are all that can keep their proxies apart in one shared data folder.
        Media a;
        a.path = QStringLiteral("/one/take 1.mov");
        Media b;
        b.path = QStringLiteral("/two/take 1.mov");
        const QString pa = ProxyMaker::proxyPath(a, QString(), QStringLiteral("/data"));
        // The anchored pattern fixes the whole path for an unsaved project: the data folder,
        // "proxies", the base name with its space kept, the digits and the ending.
        QVERIFY(
            QRegularExpression(QStringLiteral("^/data/proxies/take 1_[0-9a-f]{8}_proxy\\.mp4$")).match(pa).hasMatch());
        QVERIFY(pa != ProxyMaker::proxyPath(b, QString(), QStringLiteral("/data")));
        // Once the project has a file, its proxies go beside it in "Proxies" and the data folder
        // is not used. The capital matters on file systems that tell case apart.
        QVERIFY(ProxyMaker::proxyPath(a, QStringLiteral("/films/cut.jorvedit"), QStringLiteral("/data"))
                    .startsWith("/films/Proxies/"));
    }

    void makesOneProxyPerMedia()
    {
        QTemporaryDir dir;
        Media m;
        QVERIFY(makeSource(dir.filePath("wide.mkv"), QSize(1280, 720), 25, 7, &m));
        // This file is never written, so its job has to fail at opening. A failed job must still
        // report done, or whoever waits for it would wait for ever.
        Media none;
        none.id = 8;
        none.path = dir.filePath("missing.wav");
        none.hasAudio = true;
        none.durationUs = 1000000;

        ProxyMaker maker;
        QSignalSpy started(&maker, &ProxyMaker::started);
        QSignalSpy done(&maker, &ProxyMaker::done);
        QCOMPARE(maker.pendingCount(), 0);
        // The new temporary directory has no "proxies" folder yet, so success here also needs the
        // maker to create it.
        const QString target = dir.filePath("proxies/wide_proxy.mp4");
        maker.request(m, 25, target);
        // The same media id with another rate and another target. Requests are told apart by id
        // alone, so this one is dropped and the first rate and path stand; the missing other.mp4
        // confirms it below.
        maker.request(m, 50, dir.filePath("other.mp4"));
        maker.request(none, 25, dir.filePath("none.mp4"));
        // Three requests give two results. The jobs finish in the order they were asked for, so
        // the checks below can rely on id 7 coming first and id 8 second.
        QTRY_COMPARE_WITH_TIMEOUT(done.size(), 2, 60000);
        // A job that fails on its source is also announced as started, so each started has its
        // done.
        QCOMPARE(started.size(), 2);
        QCOMPARE(done.at(0).at(0).toInt(), 7);
        QVERIFY2(done.at(0).at(2).toBool(), qPrintable(done.at(0).at(3).toString()));
        QCOMPARE(done.at(0).at(1).toString(), target);
        QCOMPARE(done.at(1).at(0).toInt(), 8);
        QVERIFY(!done.at(1).at(2).toBool());
        QCOMPARE(done.at(1).at(3).toString(), QStringLiteral("The file could not be read"));
        QVERIFY(!QFile::exists(dir.filePath("other.mp4")));
        // The film is written under the ".part" name and has its final name by the time done
        // arrives, so a file at the target path is a finished one.
        QVERIFY(!QFile::exists(target + ".part"));
        QCOMPARE(maker.pendingCount(), 0);

        // With -count_frames ffprobe decodes the stream to count its frames instead of trusting
        // the header. It reports that count as text, hence toString() before toInt() below.
        const QJsonObject probe = testsupport::probe(target, {"-count_frames"});
        const QJsonObject v = probe.value("streams").toArray().first().toObject();
        QCOMPARE(v.value("codec_name").toString(), QStringLiteral("h264"));
        QCOMPARE(v.value("width").toInt(), 960);
        // 720 x 960 / 1280 = 540.
        QCOMPARE(v.value("height").toInt(), 540);
        QCOMPARE(v.value("nb_read_frames").toString().toInt(), 25);
        // The media was not marked as having sound, so the proxy carries its video stream alone.
        QCOMPARE(probe.value("streams").toArray().size(), 1);
    }

    // "Make a proxy" as the media panel asks for it: at the source's own
    // rate and shape whatever the sequence's, into the data folder of an
    // unsaved project, and taken as it is when asked for again.
    void atTheSourcesRateAndShape_data()
    {
        QTest::addColumn<QString>("lavfi");
        QTest::addColumn<int>("rotate");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QSize>("shown");
        QTest::newRow("29.97") << "testsrc=size=320x240:rate=30000/1001:duration=2" << 0 << "30000/1001"
                               << QSize(320, 240);
        QTest::newRow("50") << "testsrc=size=320x180:rate=50:duration=1" << 0 << "50/1" << QSize(320, 180);
        QTest::newRow("23.976") << "testsrc=size=256x144:rate=24000/1001:duration=2" << 0 << "24000/1001"
                                << QSize(256, 144);
        // Stored as 320 by 180 with a quarter turn, and so shown as 180 by 320. The proxy has to
        // follow the shown shape, not the stored one.
        QTest::newRow("portrait phone film")
            << "testsrc=size=320x180:rate=30:duration=1" << 90 << "30/1" << QSize(180, 320);
    }
    void atTheSourcesRateAndShape()
    {
        QFETCH(QString, lavfi);
        QFETCH(int, rotate);
        QFETCH(QString, rate);
        QFETCH(QSize, shown);
        QTemporaryDir dir;
        const QString source = dir.filePath("take.mp4");
        if (rotate != 0)
            QVERIFY(testsupport::makeTurnedFilm(source, lavfi, rotate, 0));
        else
            QVERIFY(
                testsupport::runFfmpeg({"-f", "lavfi", "-i", lavfi, "-c:v", "libx264", "-pix_fmt", "yuv420p", source}));
        const MediaInfo info = openMediaFile(source);
        QVERIFY2(info.ok, qPrintable(info.error));
        Media m = mediaFromInfo(source, info);
        m.id = 3;
        // The source's own frames are counted, not worked out from rate and length, so the proxy
        // is held to what the encoder really wrote.
        const QJsonObject wanted =
            testsupport::probe(source, {"-count_frames"}).value("streams").toArray().first().toObject();

        const QString data = dir.filePath("data");
        ProxyMaker maker;
        QSignalSpy done(&maker, &ProxyMaker::done);
        // The empty project path stands for an unsaved project. The sequence rate of 25 matches
        // none of the rows, so a proxy that took it over would fail the rate check below.
        maker.make({m}, 25, QString(), data);
        QTRY_COMPARE_WITH_TIMEOUT(done.size(), 1, 60000);
        QVERIFY2(done.at(0).at(2).toBool(), qPrintable(done.at(0).at(3).toString()));
        const QString proxy = done.at(0).at(1).toString();
        // proxyPath foretells where make() puts the file. Finding a proxy again later depends on
        // the two agreeing.
        QCOMPARE(proxy, ProxyMaker::proxyPath(m, QString(), data));
        QVERIFY(proxy.startsWith(data + "/proxies/"));
        const QJsonObject v =
            testsupport::probe(proxy, {"-count_frames"}).value("streams").toArray().first().toObject();
        // Compared as a fraction in text, so 30000/1001 cannot pass for a rounded 29.97.
        QCOMPARE(v.value("r_frame_rate").toString(), rate);
        QCOMPARE(v.value("nb_read_frames").toString().toInt(), wanted.value("nb_read_frames").toString().toInt());
        QCOMPARE(QSize(v.value("width").toInt(), v.value("height").toInt()), ProxyMaker::proxySize(shown));
        // The picture fills the proxy as the source shows it: no bars, not turned.
        const QImage first = testsupport::frameDecodedAt(proxy, 0);
        const QImage original = testsupport::frameDecodedAt(source, 0);
        QVERIFY(!first.isNull() && !original.isNull());
        // The source is stretched to the proxy's size with its shape ignored, so black bars or a
        // turned picture in the proxy would not line up with it and the ratio would drop.
        const double db =
            testsupport::psnr(first, original.scaled(first.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        // The limit leaves room for what a second lossy encode takes away, so it judges the layout
        // of the picture and not its fine quality.
        QVERIFY2(db > 22, qPrintable(QString::number(db, 'f', 1) + " dB"));

        // Asked for again (a restart, a second editor) it is found, not made again.
        const QDateTime madeAt = QFileInfo(proxy).lastModified();
        // A new maker shares no memory with the first, so the file on disk is all it can recognise
        // the proxy by.
        ProxyMaker again;
        QSignalSpy doneAgain(&again, &ProxyMaker::done);
        again.make({m}, 25, QString(), data);
        QTRY_COMPARE_WITH_TIMEOUT(doneAgain.size(), 1, 60000);
        // A proxy that was found reports done like one that was made, so callers need no second
        // path for it.
        QVERIFY(doneAgain.at(0).at(2).toBool());
        QCOMPARE(doneAgain.at(0).at(1).toString(), proxy);
        // An unchanged time of writing shows that the file was left alone and not replaced by an
        // equal one.
        QCOMPARE(QFileInfo(proxy).lastModified(), madeAt);
    }

    // Every rate proxies and films are made at: each frame made shows the
    // source frame ffmpeg shows at its time (the latest begun by then),
    // frame by frame, also where the output's rate is 1000/1001 of the
    // sequence's and for a phone's uneven steps. "export" rows go through
    // the export routine itself, a sequence at `sequence` frames a second.
    void framesByTheirTimes_data()
    {
        QTest::addColumn<QString>("rate");
        QTest::addColumn<bool>("jittered");
        QTest::addColumn<int>("sequence"); // 0: the proxy maker
        QTest::addColumn<int>("fps");
        QTest::addColumn<bool>("slowed");
        for (const char *rate : {"24000/1001", "24", "25", "30000/1001", "30", "50", "60000/1001", "60"})
            QTest::newRow(qPrintable(QStringLiteral("proxy %1").arg(rate))) << rate << false << 0 << 0 << false;
        QTest::newRow("proxy of a phone's uneven 30") << "30" << true << 0 << 0 << false;
        // With `slowed` set, 30 becomes 30 x 1000 / 1001 = 29.97, so output frame i stands at i x
        // 1001 / 30000 seconds while the sequence counts in thirtieths.
        QTest::newRow("export 29.97 of a 30 sequence") << "30000/1001" << false << 30 << 30 << true;
        QTest::newRow("export 23.976 of a 24 sequence") << "24000/1001" << false << 24 << 24 << true;
        QTest::newRow("export 59.94 of a 60 sequence") << "60000/1001" << false << 60 << 60 << true;
        // Twice the source's rate, so each source frame is due twice.
        QTest::newRow("export 50 of a 25 sequence") << "25" << false << 25 << 50 << false;
        // Six output frames cover five source frames. Output frames 0 and 1, at 0 and 0.033 s,
        // both show source frame 0, and output frame 6, at 0.2 s, shows source frame 5.
        QTest::newRow("export 30 of a 25 sequence") << "25" << false << 25 << 30 << false;
    }
    void framesByTheirTimes()
    {
        QFETCH(QString, rate);
        QFETCH(bool, jittered);
        QFETCH(int, sequence);
        QFETCH(int, fps);
        QFETCH(bool, slowed);
        QTemporaryDir dir;
        const QString source = dir.filePath("numbered.mp4");
        QVERIFY(testsupport::makeNumberedFilm(source, QSize(320, 240), rate, 4, jittered));
        const MediaInfo info = openMediaFile(source);
        QVERIFY2(info.ok, qPrintable(info.error));
        Media m = mediaFromInfo(source, info);
        m.id = 3;
        QString made = dir.filePath("made.mp4");
        if (sequence == 0) {
            ProxyMaker maker;
            QSignalSpy done(&maker, &ProxyMaker::done);
            maker.make({m}, 25, QString(), dir.filePath("data"));
            QTRY_COMPARE_WITH_TIMEOUT(done.size(), 1, 60000);
            QVERIFY2(done.at(0).at(2).toBool(), qPrintable(done.at(0).at(3).toString()));
            made = done.at(0).at(1).toString();
        } else {
            Project p;
            p.size = QSize(320, 240);
            p.fps = sequence;
            p.media.append(m);
            // The media is added by hand with id 3, so the next free id is moved past it to keep
            // ids handed out later from clashing.
            p.nextId = m.id + 1;
            // One clip from frame 0 over the media's whole length, so the last output frame can be
            // held against the last source frame at the end.
            testsupport::put(p, m.id, testsupport::V1, 0, p.mediaFrames(m));
            EncodeSettings s;
            s.path = made;
            s.container = QStringLiteral("mp4");
            s.size = p.size;
            s.fps = fps;
            s.ntsc = slowed;
            s.codec = QStringLiteral("h264");
            s.rateMode = QStringLiteral("quality");
            s.quality = 80;
            s.audioCodec = QStringLiteral("none");
            QString why;
            // The export runs to its end inside this call, so no spy is needed and the file can be
            // read straight after it.
            QVERIFY2(exportRun(p, s, nullptr, {}, &why), qPrintable(why));
        }
        const QList<testsupport::NumberedFrame> shown = testsupport::numberedFrames(source);
        const QList<testsupport::NumberedFrame> out = testsupport::numberedFrames(made);
        // Without these floors an empty list would skip the loop below and the test would pass
        // having compared nothing.
        QVERIFY(shown.size() >= 90);
        QVERIFY(out.size() >= 90);
        int differ = 0;
        QString first;
        for (qsizetype i = 0; i < out.size(); ++i) {
            qsizetype j = 0;
            // Walks to the last source frame begun by the output frame's time. For 30 from 25,
            // output frame 5 is at 0.1667 s; source frame 4 began at 0.16 and frame 5 begins at
            // 0.20, so 4 is expected. The half millisecond absorbs rounding in the times and is
            // far below the 16.7 ms between frames at 60 fps.
            while (j + 1 < shown.size() && shown.at(j + 1).seconds <= out.at(i).seconds + 0.0005)
                ++j;
            // The && raises `differ` at mismatches only, and the old value of 0 lets just the
            // first one write its text. The count covers all of them.
            if (out.at(i).number != shown.at(j).number && differ++ == 0)
                first = QStringLiteral("frame %1 at %2 s shows %3, ffmpeg shows %4 there")
                            .arg(i)
                            .arg(out.at(i).seconds, 0, 'f', 4)
                            .arg(out.at(i).number)
                            .arg(shown.at(j).number);
        }
        QVERIFY2(differ == 0,
                 qPrintable(QStringLiteral("%1 of %2 frames differ; %3").arg(differ).arg(out.size()).arg(first)));
        // A film of the whole source ends on its last frame, not on the one before it again.
        if (sequence != 0)
            QCOMPARE(out.constLast().number, shown.constLast().number);
    }

    // A clip whose rate is near the film's (1000/1001 of it, or a phone's
    // uneven steps) shows each source frame from its own time on, the same
    // way in the export, through a nested sequence, in the player's
    // renderer and from the clip's proxy: every frame's number
    // read back against the frame ffmpeg shows at that frame's time.
    void nearRatesTakenAtTheirTimes_data()
    {
        QTest::addColumn<QString>("rate");
        QTest::addColumn<bool>("jittered");
        QTest::addColumn<int>("fps");
        QTest::addColumn<QString>("way");
        const QList<QPair<const char *, bool>> sources{{"24000/1001", false},
                                                       {"30000/1001", false},
                                                       {"60000/1001", false},
                                                       {"30", true}};
        // Each of the four sources is exported at five rates, which gives 20 rows. The other ways
        // run at 25 and 30 only: six rows for each even source and four for the phone's, 42 rows
        // in all.
        for (const auto &[rate, jittered] : sources) {
            const QString name = jittered ? QStringLiteral("phone 30") : QString::fromLatin1(rate);
            for (int fps : {24, 25, 30, 50, 60})
                QTest::newRow(qPrintable(QStringLiteral("export %1 in %2").arg(name).arg(fps)))
                    << rate << jittered << fps << "export";
            // A proxy runs at an even rate, so a phone's uneven steps are
            // not kept in one.
            for (int fps : {25, 30})
                for (const char *way : {"nested", "player", "proxy"})
                    if (!jittered || QLatin1String(way) != QLatin1String("proxy"))
                        QTest::newRow(qPrintable(QStringLiteral("%1 %2 in %3").arg(way, name).arg(fps)))
                            << rate << jittered << fps << way;
        }
    }
    void nearRatesTakenAtTheirTimes()
    {
        QFETCH(QString, rate);
        QFETCH(bool, jittered);
        QFETCH(int, fps);
        QFETCH(QString, way);
        QTemporaryDir dir;
        const QString source = dir.filePath("numbered.mp4");
        QVERIFY(testsupport::makeNumberedFilm(source, QSize(320, 240), rate, 4, jittered));
        const MediaInfo info = openMediaFile(source);
        QVERIFY2(info.ok, qPrintable(info.error));
        Media m = mediaFromInfo(source, info);
        m.id = 3;
        ExportServices services;
        if (way == QLatin1String("proxy")) {
            // The film made from the clip's proxy.
            ProxyMaker maker;
            QSignalSpy done(&maker, &ProxyMaker::done);
            // Made the way the media panel asks, so the proxy keeps the source's rate and `fps`
            // does not become its own.
            maker.make({m}, fps, QString(), dir.filePath("data"));
            QTRY_COMPARE_WITH_TIMEOUT(done.size(), 1, 60000);
            QVERIFY2(done.at(0).at(2).toBool(), qPrintable(done.at(0).at(3).toString()));
            // The path has to be in `m` before `m` is added to the project below. The export then
            // also needs useProxies to read it in place of the source.
            m.proxy = done.at(0).at(1).toString();
            services.useProxies = true;
        }
        Project p;
        p.size = QSize(320, 240);
        p.fps = fps;
        p.media.append(m);
        p.nextId = m.id + 1;
        // The length in project frames, the unit in which the player loop steps and the clip is
        // placed.
        const int64_t frames = p.mediaFrames(m);
        testsupport::put(p, m.id, testsupport::V1, 0, frames);
        if (way == QLatin1String("nested")) {
            // The clip already sits in the first sequence. That sequence is wrapped as a media and
            // placed in a second one, which is opened before the clip is put there, so the project
            // that gets exported reaches the numbers only through the nesting.
            const int32_t inner = p.sequenceId;
            const int32_t outer = p.addSequence(QStringLiteral("outer"), false);
            const int32_t nested = p.sequenceMedia(inner);
            QVERIFY(p.openSequence(outer));
            // The new sequence has tracks with ids of their own, so the first one is looked up and
            // V1 is not used.
            testsupport::put(p, nested, p.trackIds(0).constFirst(), 0, frames);
        }
        QList<testsupport::NumberedFrame> made;
        if (way == QLatin1String("player")) {
            Renderer renderer(p.size);
            renderer.setProject(p);
            // The player's pictures are read straight from the renderer with no encoding between,
            // so their times are computed from the frame index and not probed.
            for (int64_t i = 0; i < frames; ++i)
                made.append({numberOf(renderer.renderFrame(i)), double(i) / fps});
        } else {
            EncodeSettings s;
            s.path = dir.filePath("made.mp4");
            s.container = QStringLiteral("mp4");
            s.size = p.size;
            s.fps = fps;
            s.codec = QStringLiteral("h264");
            s.rateMode = QStringLiteral("quality");
            s.quality = 80;
            s.audioCodec = QStringLiteral("none");
            QString why;
            QVERIFY2(exportRun(p, s, nullptr, {}, &why, services), qPrintable(why));
            made = testsupport::numberedFrames(s.path);
        }
        const QList<testsupport::NumberedFrame> shown = testsupport::numberedFrames(source);
        QVERIFY(shown.size() >= 90);
        // The made film may be one frame short of the clip's length, but no more.
        QVERIFY(made.size() >= frames - 1);
        int differ = 0;
        QString first;
        for (qsizetype i = 0; i < made.size(); ++i) {
            // ffprobe gives times to the microsecond.
            qsizetype j = 0;
            // The tolerance must stay tiny here. In a 24 fps film, frame 1 at 0.041667 s comes 42
            // microseconds before frame 1 of a 24000/1001 source at 0.041708 s, so source frame 0
            // is still due. The half millisecond used in framesByTheirTimes would expect frame 1
            // instead.
            while (j + 1 < shown.size() && shown.at(j + 1).seconds <= made.at(i).seconds + 2e-6)
                ++j;
            if (made.at(i).number != shown.at(j).number && differ++ == 0)
                first = QStringLiteral("frame %1 at %2 s shows %3, ffmpeg shows %4 there")
                            .arg(i)
                            .arg(made.at(i).seconds, 0, 'f', 6)
                            .arg(made.at(i).number)
                            .arg(shown.at(j).number);
        }
        // Printed for passing rows as well, where the count is 0 and the text after it is empty.
        qInfo().noquote() << QStringLiteral("%1 of %2 frames differ").arg(differ).arg(made.size()) << first;
        QVERIFY2(differ == 0,
                 qPrintable(QStringLiteral("%1 of %2 frames differ; %3").arg(differ).arg(made.size()).arg(first)));
    }

    // At a project rate of 0 the proxy runs at one frame a second and lasts
    // as long as its source.
    void rateZeroIsOneFrameASecond()
    {
        QTemporaryDir dir;
        Media m;
        QVERIFY(makeSource(dir.filePath("three.mkv"), QSize(320, 180), 75, 4, &m));
        ProxyMaker maker;
        QSignalSpy done(&maker, &ProxyMaker::done);
        const QString target = dir.filePath("three_proxy.mp4");
        // request() takes the rate it is given, unlike make(), which goes by the source. A rate of
        // 0 therefore reaches the maker as it is and has to be raised to 1.
        maker.request(m, 0, target);
        QTRY_COMPARE_WITH_TIMEOUT(done.size(), 1, 60000);
        QVERIFY2(done.at(0).at(2).toBool(), qPrintable(done.at(0).at(3).toString()));
        const QJsonObject v =
            testsupport::probe(target, {"-count_frames"}).value("streams").toArray().first().toObject();
        QCOMPARE(v.value("r_frame_rate").toString(), QStringLiteral("1/1"));
        // 75 frames at 25 fps last three seconds, so three frames at one a second.
        QCOMPARE(v.value("nb_read_frames").toString().toInt(), 3);
    }

    // While a proxy is being made it counts as pending, and asking for the
    // same media again adds nothing.
    void requestWhileBeingMadeDoesNothing()
    {
        QTemporaryDir dir;
        Media m;
        // Ten seconds of film keep the job busy long enough for the second request to arrive while
        // it runs.
        QVERIFY(makeSource(dir.filePath("long.mkv"), QSize(640, 360), 250, 5, &m));
        ProxyMaker maker;
        QSignalSpy started(&maker, &ProxyMaker::started);
        QSignalSpy done(&maker, &ProxyMaker::done);
        const QString target = dir.filePath("long_proxy.mp4");
        maker.request(m, 25, target);
        // The ".part" file is the sign that encoding has begun. Without this wait the second
        // request could meet a job that was still queued, which makesOneProxyPerMedia already
        // covers.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(target + ".part"), 20000);
        QCOMPARE(maker.pendingCount(), 1);
        maker.request(m, 25, dir.filePath("again.mp4"));
        QCOMPARE(maker.pendingCount(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(done.size(), 1, 60000);
        QVERIFY2(done.at(0).at(2).toBool(), qPrintable(done.at(0).at(3).toString()));
        QCOMPARE(maker.pendingCount(), 0);
        // A wrongly accepted second job would report a little later than the first, so the event
        // loop is given time before the counts are checked again.
        QTest::qWait(300);
        QCOMPARE(done.size(), 1);
        QCOMPARE(started.size(), 1);
        QVERIFY(!QFile::exists(dir.filePath("again.mp4")));
        const QJsonObject v =
            testsupport::probe(target, {"-count_frames"}).value("streams").toArray().first().toObject();
        QCOMPARE(v.value("nb_read_frames").toString().toInt(), 250);
    }

    void destroyingStopsPromptly()
    {
        QTemporaryDir dir;
        Media m;
        QVERIFY(makeSource(dir.filePath("long.mkv"), QSize(640, 360), 250, 3, &m));
        const QString target = dir.filePath("long_proxy.mp4");
        QElapsedTimer clock;
        {
            // The inner braces end the maker's life at a known point, between starting the clock
            // and reading it, so the time measured is that of its destructor.
            ProxyMaker maker;
            maker.request(m, 25, target);
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(target + ".part"), 20000);
            clock.start();
        }
        // The destructor has to break off the running encode, not wait for the film to be
        // finished.
        QVERIFY(clock.elapsed() < 2000);
        // An abandoned job takes its partial file with it, and nothing may be left under the final
        // name, where a later make() would take it for a finished proxy.
        QVERIFY(!QFile::exists(target + ".part"));
        QVERIFY(!QFile::exists(target));
    }
};

// Supplies main() with an application object and runs the private slots, each once per row of its
// _data slot. The .moc include is needed because a Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestProxyMaker)
#include "tst_proxymaker.moc"
