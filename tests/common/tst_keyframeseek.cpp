/*
 * Encodes short films with ffmpeg, seeks in them through KeyFrameSeek and checks which packets a
 * player would be told to decode. Each test first reads the whole film plainly to learn where its
 * key frames are, so the expected landing comes from the file itself. It then attaches a
 * KeyFrameSeek to the same format context, seeks, and hands every packet it reads to admit(). A
 * verdict of Moved means reading simply goes on from wherever the demuxer now stands. Without
 * ffmpeg the tests are skipped.
 */
#include "common/keyframeseek.h"

#include "common/avholders.h"
#include "tests/support/mediafixtures.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct Opened
{
    av::Format format;
    // Negative while there is no video stream; av_find_best_stream() also reports failure with a
    // negative number, so callers test for >= 0 after checking the format.
    int video = -1;
};

Opened openFilm(const QString &path)
{
    Opened o;
    AVFormatContext *raw = nullptr;
    if (avformat_open_input(&raw, path.toUtf8().constData(), nullptr, nullptr) < 0)
        return o;
    // Handed over only now because avformat_open_input() frees the context itself when it fails.
    // The raw pointer stays usable as an alias while the holder lives.
    o.format.reset(raw);
    if (avformat_find_stream_info(raw, nullptr) < 0)
        return {};
    o.video = av_find_best_stream(raw, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    return o;
}

struct Landing
{
    // Stays AV_NOPTS_VALUE when reading ended without a video packet to decode, which the caller's
    // checks then report.
    int64_t pts = AV_NOPTS_VALUE; // of the first video packet decoded
    bool key = false;
    int moves = 0;
};

// Reads on after a seek as a player does, up to the first video packet to decode.
Landing readOn(AVFormatContext *format, int video, KeyFrameSeek &seek)
{
    Landing l;
    av::Packet packet(av_packet_alloc());
    // The bound ends a seek that would keep moving for ever; the landing then stays empty and the
    // test fails instead of hanging.
    for (int i = 0; i < 100000; ++i) {
        if (av_read_frame(format, packet.get()) < 0) {
            // The end of the file need not end the search: the seek may step back from here too,
            // and reading goes on if it did. A failed av_read_frame() leaves the packet blank, so
            // skipping the unref below loses nothing.
            if (seek.atEnd() != KeyFrameSeek::Packet::Moved)
                break;
            ++l.moves;
            continue;
        }
        const KeyFrameSeek::Packet verdict = seek.admit(*packet);
        if (verdict == KeyFrameSeek::Packet::Moved)
            ++l.moves;
        // Sound packets may be for decoding as well; they are passed over, since only the first
        // picture decides the landing.
        if (verdict == KeyFrameSeek::Packet::Decode) {
            if (packet->stream_index == video) {
                l.pts = packet->pts;
                l.key = packet->flags & AV_PKT_FLAG_KEY;
                break;
            }
        }
        av_packet_unref(packet.get());
    }
    return l;
}

} // namespace

class TestKeyFrameSeek : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void landsOnTheKeyFrameBefore_data();
    void landsOnTheKeyFrameBefore();
    void longGroupsStepBackWithTheirSound_data();
    void longGroupsStepBackWithTheirSound();
};

void TestKeyFrameSeek::landsOnTheKeyFrameBefore_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QStringList>("encode");
    QTest::addColumn<bool>("cutShort");
    const QStringList h264{"-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p", "-c:a", "aac"};
    // At 25 pictures a second, a group of 25 puts a key frame at every full second.
    const QStringList second{"-g", "25"};
    QTest::newRow("H.264 .ts, key frame every second") << "ts" << h264 + second << false;
    // x264's default group of 250 pictures is longer than the 100 of this film, so every seek has
    // to come back to its beginning.
    QTest::newRow("H.264 .ts, one key frame") << "ts" << h264 << false;
    QTest::newRow("H.264 .m2ts") << "m2ts" << h264 + second + QStringList{"-f", "mpegts", "-mpegts_m2ts_mode", "1"}
                                 << false;
    QTest::newRow("HEVC .ts, key frame every second")
        << "ts"
        << QStringList{"-c:v", "libx265", "-preset", "veryfast", "-x265-params", "log-level=error", "-c:a", "aac"}
            + second
        << false;
    QTest::newRow("MPEG-2 .ts") << "ts" << QStringList{"-c:v", "mpeg2video", "-q:v", "3", "-g", "12", "-c:a", "mp2"}
                                << false;
    QTest::newRow("H.264 .mp4") << "mp4" << h264 + second << false;
    QTest::newRow("VP9 .webm") << "webm"
                               << QStringList{"-c:v", "libvpx-vp9", "-deadline", "realtime", "-cpu-used", "8"} + second
                               << false;
    // Broken off in the middle of a packet, as a recording that was still being written.
    QTest::newRow("H.264 .ts, cut short") << "ts" << h264 + second << true;
}

// After a seek the first video packet decoded is the key frame at or before
// the time (the latest such), and nothing of the file is decoded before it;
// at 0 it is the file's own first picture.
void TestKeyFrameSeek::landsOnTheKeyFrameBefore()
{
    QFETCH(QString, suffix);
    QFETCH(QStringList, encode);
    QFETCH(bool, cutShort);
    if (testsupport::findProgram(QStringLiteral("ffmpeg")).isEmpty())
        QSKIP("ffmpeg is not installed");
    const QString film = m_dir.filePath(QStringLiteral("film.") + suffix);
    QVERIFY(testsupport::runFfmpeg(QStringList{"-f", "lavfi", "-i", "testsrc2=size=160x90:rate=25:duration=4", "-f",
                                               "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=4"}
                                   + encode + QStringList{film}));
    if (cutShort) {
        QFile file(film);
        // A transport stream consists of 188-byte packets, so three quarters of n packets is 141n
        // bytes. Adding 77 never gives a multiple of 188, whatever n is, and the cut falls inside
        // a packet.
        QVERIFY(file.resize(file.size() * 3 / 4 + 77));
    }
    Opened o = openFilm(film);
    QVERIFY(o.format && o.video >= 0);
    const AVStream *st = o.format->streams[o.video];
    // Streams need not start at 0, in transport streams least of all, so film times are counted
    // from here.
    const int64_t start = st->start_time;
    // Every key frame's time, and the first video packet, as a plain read gives them.
    QList<int64_t> keys;
    // The first in file order, which is what a seek to 0 must return to.
    int64_t first = AV_NOPTS_VALUE;
    {
        av::Packet packet(av_packet_alloc());
        while (av_read_frame(o.format.get(), packet.get()) >= 0) {
            if (packet->stream_index == o.video) {
                if (first == AV_NOPTS_VALUE)
                    first = packet->pts;
                if (packet->flags & AV_PKT_FLAG_KEY)
                    keys.append(packet->pts);
            }
            av_packet_unref(packet.get());
        }
    }
    QVERIFY(!keys.isEmpty());
    KeyFrameSeek seek;
    seek.attach(o.format.get(), o.video);
    // The times jump forwards and backwards on one KeyFrameSeek, so state left over from an
    // earlier seek would show. 0 comes twice, the second time straight after a seek close to the
    // end.
    for (const int64_t ms : {2520, 520, 3000, 0, 1500, 3960, 0}) {
        QVERIFY(seek.seek(ms * 1000, 1000));
        const Landing l = readOn(o.format.get(), o.video, seek);
        const QString where = QStringLiteral("%1 ms").arg(ms);
        if (ms == 0) {
            QVERIFY2(l.pts == first, qPrintable(where));
            continue;
        }
        const auto keyBefore = [&](int64_t timeMs) {
            // The extra millisecond keeps a key frame that lies exactly on the time from being
            // missed through rounding to the stream's time base.
            const int64_t at = start + av_rescale_q(timeMs + 1, AVRational{1, 1000}, st->time_base);
            // The fallback when no key frame is early enough, as for 520 - 1000 = -480 ms.
            int64_t key = keys.first();
            for (const int64_t k : std::as_const(keys))
                if (k <= at)
                    key = std::max(key, k);
            return key;
        };
        // The latest key frame at or before the time; or, when the demuxer
        // landed past that one, the one a step back of a second reaches.
        const int64_t wanted = keyBefore(ms);
        // For 2520 ms with a key frame every second, the wanted one is at 2000 and the earliest
        // allowed at 1000, found from 1520. Any key frame between the two passes.
        const int64_t earliest = keyBefore(ms - 1000);
        QVERIFY2(l.key, qPrintable(where));
        QVERIFY2(l.pts <= wanted && l.pts >= earliest,
                 qPrintable(QStringLiteral("%1: at %2, the key frame before at %3")
                                .arg(where)
                                .arg(l.pts == AV_NOPTS_VALUE ? -1 : l.pts - start)
                                .arg(wanted - start)));
    }
}

void TestKeyFrameSeek::longGroupsStepBackWithTheirSound_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QStringList>("encode");
    QTest::addColumn<int>("ms");
    const QStringList tenSeconds{"-g", "250"}; // x264's default group at 25 a second
    const QStringList second{"-g", "25"};
    // Each fragment's sound before its pictures, as cameras write.
    const QStringList soundFirst = testsupport::soundFirstFragments();
    // Key frames lie at 0, 10 and 20 s, so the first three rows must all land on the one at 10 s,
    // from further away each time.
    QTest::newRow(".ts, 10 s groups, 2 s in") << "ts" << tenSeconds << 12000;
    QTest::newRow(".ts, 10 s groups, 5 s in") << "ts" << tenSeconds << 14960;
    QTest::newRow(".ts, 10 s groups, 9 s in") << "ts" << tenSeconds << 19000;
    QTest::newRow(".ts, 1 s groups") << "ts" << second << 12520;
    QTest::newRow(".ts, 1 s groups, at a key frame") << "ts" << second << 12000;
    QTest::newRow(".mp4, 10 s groups") << "mp4" << tenSeconds << 12000;
    QTest::newRow(".mp4, 1 s groups") << "mp4" << second << 12520;
    QTest::newRow(".mp4, 1 s groups, at a key frame") << "mp4" << second << 12000;
    QTest::newRow(".mp4, sound first, at a key frame") << "mp4" << second + soundFirst << 12000;
    QTest::newRow(".mp4, sound first") << "mp4" << second + soundFirst << 12520;
}

// In a 30 s film whose key frames are far apart, a seek reaches the key
// frame before the time by stepping back, not from the file's start; the
// sound is handed out from the time on, once and in order.
void TestKeyFrameSeek::longGroupsStepBackWithTheirSound()
{
    QFETCH(QString, suffix);
    QFETCH(QStringList, encode);
    QFETCH(int, ms);
    if (testsupport::findProgram(QStringLiteral("ffmpeg")).isEmpty())
        QSKIP("ffmpeg is not installed");
    const QString film = testsupport::seekFilm(m_dir.path(), suffix, 30, encode);
    QVERIFY(!film.isEmpty());
    Opened o = openFilm(film);
    QVERIFY(o.format && o.video >= 0);
    const int sound = av_find_best_stream(o.format.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    QVERIFY(sound >= 0);
    const AVStream *st = o.format->streams[o.video];
    const AVStream *ss = o.format->streams[sound];
    // No allowance for rounding here: in the rows at a key frame, the one exactly on the time has
    // to count.
    const int64_t at = st->start_time + av_rescale_q(ms, AVRational{1, 1000}, st->time_base);
    int64_t wanted = AV_NOPTS_VALUE;
    {
        av::Packet packet(av_packet_alloc());
        while (av_read_frame(o.format.get(), packet.get()) >= 0) {
            if (packet->stream_index == o.video && (packet->flags & AV_PKT_FLAG_KEY) && packet->pts <= at)
                wanted = std::max(wanted, packet->pts);
            av_packet_unref(packet.get());
        }
    }
    // If the wanted key frame were the film's first, a seek that merely started over would pass as
    // well.
    QVERIFY(wanted != AV_NOPTS_VALUE && wanted > st->start_time);

    KeyFrameSeek seek;
    seek.attach(o.format.get(), o.video);
    QVERIFY(seek.seek(int64_t(ms) * 1000, 1000));
    // Read on as a player does, until the picture and two seconds of sound are at hand.
    const int64_t soundAt = ss->start_time + av_rescale_q(ms, AVRational{1, 1000}, ss->time_base);
    const int64_t soundUntil = soundAt + av_rescale_q(2000, AVRational{1, 1000}, ss->time_base);
    int64_t picture = AV_NOPTS_VALUE;
    bool key = false;
    QList<QPair<int64_t, int64_t>> sounds; // pts, duration
    av::Packet packet(av_packet_alloc());
    int moves = 0;
    // Picture and sound may arrive in either order, so both conditions must be met. The latest
    // time, 19 s, needs sound up to 21 s of the 30.
    while (picture == AV_NOPTS_VALUE || sounds.isEmpty() || sounds.last().first < soundUntil) {
        // The end of the file counts as a failure here: it is reached only if the picture or the
        // sound was never handed out.
        QVERIFY(av_read_frame(o.format.get(), packet.get()) >= 0);
        const KeyFrameSeek::Packet verdict = seek.admit(*packet);
        moves += verdict == KeyFrameSeek::Packet::Moved;
        if (verdict == KeyFrameSeek::Packet::Decode) {
            // Just the first decoded picture is kept; later ones arrive while sound is still being
            // gathered.
            if (packet->stream_index == o.video && picture == AV_NOPTS_VALUE) {
                picture = packet->pts;
                key = packet->flags & AV_PKT_FLAG_KEY;
            }
            // What ends before the time is the caller's to cut.
            if (packet->stream_index == sound && packet->pts + packet->duration > soundAt)
                sounds.append({packet->pts, packet->duration});
        }
        av_packet_unref(packet.get());
    }
    QVERIFY(key);
    QVERIFY2(picture == wanted, qPrintable(QStringLiteral("first picture at %1 ms, the key frame before at %2 ms")
                                               .arg(av_rescale_q(picture - st->start_time, st->time_base, {1, 1000}))
                                               .arg(av_rescale_q(wanted - st->start_time, st->time_base, {1, 1000}))));
    // Going back a fixed second at a time from 19 s to the key frame at 10 s would take about nine
    // moves, so the bound demands longer steps.
    QVERIFY2(moves <= 5, qPrintable(QString::number(moves)));
    // The list holds only packets that end after the time, so a first one starting at or before it
    // spans the time and no sound is missing there.
    QVERIFY2(sounds.first().first <= soundAt,
             qPrintable(QStringLiteral("sound from %1 ms")
                            .arg(av_rescale_q(sounds.first().first - ss->start_time, ss->time_base, {1, 1000}))));
    // Each packet must start exactly where the last one ended. A packet handed out again after a
    // step back breaks this, and so does a gap or a wrong order.
    for (qsizetype i = 1; i < sounds.size(); ++i)
        QVERIFY2(sounds[i].first == sounds[i - 1].first + sounds[i - 1].second,
                 qPrintable(QStringLiteral("sound packet %1 at %2 after one at %3")
                                .arg(i)
                                .arg(sounds[i].first)
                                .arg(sounds[i - 1].first)));
}

QTEST_GUILESS_MAIN(TestKeyFrameSeek)
#include "tst_keyframeseek.moc"
