// Exports of a small edit through every container and codec, each file
// checked with ffprobe.
#include "editor/export/containerformat.h"
#include "editor/export/exporter.h"
#include "editor/export/exportpreset.h"
#include "common/translator.h"
#include "editor/model/picturestages.h"
#include "tests/support/loadbound.h"
#include "tests/support/mediafixtures.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace editor;

namespace {

// Exports a 12-frame edit through many settings and reads the results back with ffprobe, as
// pictures or as raw bytes. initTestCase() makes the source film and the project once; the cases
// fill an EncodeSettings and hand both to exportRun(), which returns when the export has ended, or
// to an Exporter, which works in its own thread and reports through progress and finished. They
// share one temporary folder, so each output needs a file name of its own. Expected frame counts
// and durations are mostly worked out from this constant, the length of both clips.
constexpr int kFrames = 12;

// Gives the first stream of the type. With none it gives an empty object, and callers use
// isEmpty() on that to prove that a film has no picture or no sound.
QJsonObject streamOf(const QJsonObject &probe, const QString &type)
{
    for (const QJsonValue &v : probe.value("streams").toArray())
        if (v.toObject().value("codec_type").toString() == type)
            return v.toObject();
    return {};
}

// The names ffprobe gives the codecs of the export keys, where they differ.
const QHash<QString, QString> kProbedVideo = {{"dnxhr", "dnxhd"}, {"mpeg2", "mpeg2video"}, {"jpeg", "mjpeg"}};
// Keys missing from these tables go by the same name in ffprobe, so lookups pass the key itself as
// the fallback: "pcm24" gives "pcm_s24le", while "flac" stays "flac".
const QHash<QString, QString> kProbedAudio = {{"pcm16", "pcm_s16le"}, {"pcm24", "pcm_s24le"}, {"pcm32f", "pcm_f32le"}};
// The profile key of a ProRes or DNxHR stream from ffprobe's name for it
// ("DNXHR HQX" is "hqx", "XQ" is "4444xq").
QString probedProfile(const QJsonObject &stream)
{
    // Lowering comes first because remove() minds case: "DNXHR HQX" becomes "dnxhr hqx", then
    // "dnxhrhqx", then "hqx". A ProRes name such as "HQ" only loses its capitals.
    const QString name = stream.value("profile").toString().toLower().remove(' ').remove("dnxhr");
    return name == QLatin1String("xq") ? QStringLiteral("4444xq") : name;
}

// Whether the index ("moov") comes before the media data ("mdat").
bool indexFirst(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // Only the first MiB is searched. An "mdat" beyond it counts as coming later, but a "moov"
    // beyond it counts as missing: moov at 36 with no mdat found is true, mdat at 40 with no moov
    // found is false.
    const QByteArray head = f.read(1 << 20);
    const int moov = head.indexOf("moov");
    const int mdat = head.indexOf("mdat");
    return moov >= 0 && (mdat < 0 || moov < mdat);
}

} // namespace

// Qt Test calls the private slots in the order written. A slot ending in _data fills the table for
// the slot of the same name, which then runs once for each row.
class TestExporter : public QObject
{
    Q_OBJECT

private slots:
    // A failed check here makes Qt Test skip all the cases, so a machine without ffprobe gives one
    // clear message instead of a failure per row.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY2(!testsupport::findProgram("ffprobe").isEmpty(), "ffprobe is needed");
        testsupport::VideoSpec spec;
        spec.width = 320;
        spec.height = 180;
        // One second of film, longer than the 12 frames the shared clips use. longCutsStayRight()
        // needs the surplus: it expects source frames up to number 19.
        spec.frames = 25;
        spec.withTone = true;
        QVERIFY(testsupport::makeVideo(m_dir.filePath("source.mkv"), spec));
        m_project.size = QSize(320, 180);
        m_project.fps = 25;
        Media m;
        m.path = m_dir.filePath("source.mkv");
        m.hasVideo = true;
        m.hasAudio = true;
        m.size = QSize(320, 180);
        m.fps = 25;
        // In microseconds: 25 frames at 25 a second are 1,000,000.
        m.durationUs = 1000000;
        const int media = m_project.addMedia(m);
        // One clip goes on the first track of each of the two kinds, both taken from the same
        // media, so the edit has picture and sound. constFirst() needs a non-empty list, so a new
        // Project must already hold a track of each kind.
        for (int kind : {0, 1}) {
            Clip c;
            c.id = m_project.takeId();
            c.media = media;
            c.track = m_project.trackIds(kind).constFirst();
            c.length = kFrames;
            m_project.clips.append(c);
        }
    }

    // The columns up to "hdr" are what is asked for, and the "want" columns are what ffprobe must
    // answer. An empty wantVideo or wantAudio means the stream must not be there at all. pairs()
    // sets no container, so the suffix of the file name is all that tells it.
    void pairs_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("codec");
        QTest::addColumn<QString>("profile");
        QTest::addColumn<QString>("audio");
        QTest::addColumn<bool>("alpha");
        QTest::addColumn<QString>("hdr");
        QTest::addColumn<QString>("wantVideo");
        QTest::addColumn<QString>("wantPixFmt");
        QTest::addColumn<QString>("wantAudio");
        QTest::newRow("mp4 h264 aac") << "a.mp4"
                                      << "h264"
                                      << ""
                                      << "aac" << false << ""
                                      << "h264"
                                      << "yuv420p"
                                      << "aac";
        // Asking for a transfer curve, "pq" here and "hlg" in the next row, also raises the
        // expected depth from 8 to 10 bits.
        QTest::newRow("mp4 hevc hdr10") << "b.mp4"
                                        << "hevc"
                                        << ""
                                        << "aac" << false << "pq"
                                        << "hevc"
                                        << "yuv420p10le"
                                        << "aac";
        QTest::newRow("mp4 av1 hlg") << "c.mp4"
                                     << "av1"
                                     << ""
                                     << "aac" << false << "hlg"
                                     << "av1"
                                     << "yuv420p10le"
                                     << "aac";
        QTest::newRow("mp4 h264 alac") << "d.mp4"
                                       << "h264"
                                       << ""
                                       << "alac" << false << ""
                                       << "h264"
                                       << "yuv420p"
                                       << "alac";
        QTest::newRow("mov prores hq") << "e.mov"
                                       << "prores"
                                       << "hq"
                                       << "pcm24" << false << ""
                                       << "prores"
                                       << "yuv422p10le"
                                       << "pcm_s24le";
        // With alpha the 4444 profile has to come back with a fourth plane, yuva444p12le; the 4444
        // XQ row asks for no alpha and expects yuv444p12le.
        QTest::newRow("mov prores 4444 alpha") << "f.mov"
                                               << "prores"
                                               << "4444"
                                               << "pcm16" << true << ""
                                               << "prores"
                                               << "yuva444p12le"
                                               << "pcm_s16le";
        QTest::newRow("mov prores lt") << "e2.mov"
                                       << "prores"
                                       << "lt"
                                       << "pcm24" << false << ""
                                       << "prores"
                                       << "yuv422p10le"
                                       << "pcm_s24le";
        QTest::newRow("mov prores 4444 xq") << "f2.mov"
                                            << "prores"
                                            << "4444xq"
                                            << "pcm24" << false << ""
                                            << "prores"
                                            << "yuv444p12le"
                                            << "pcm_s24le";
        // The one row with a picture and no sound. Its argb pictures are not YUV, so the BT.709
        // checks in pairs() pass it by.
        QTest::newRow("mov qtrle alpha") << "g.mov"
                                         << "qtrle"
                                         << ""
                                         << "none" << true << ""
                                         << "qtrle"
                                         << "argb"
                                         << "";
        QTest::newRow("mov dnxhr 444") << "h.mov"
                                       << "dnxhr"
                                       << "444"
                                       << "pcm24" << false << ""
                                       << "dnxhd"
                                       << "yuv444p10le"
                                       << "pcm_s24le";
        QTest::newRow("mov cfhd") << "i.mov"
                                  << "cfhd"
                                  << ""
                                  << "pcm24" << false << ""
                                  << "cfhd"
                                  << "yuv422p10le"
                                  << "pcm_s24le";
        // The same codec as in the MOV row above, but HQ holds 8 bits where the 444 profile holds
        // 10.
        QTest::newRow("mxf dnxhr hq") << "j.mxf"
                                      << "dnxhr"
                                      << "hq"
                                      << "pcm24" << false << ""
                                      << "dnxhd"
                                      << "yuv422p"
                                      << "pcm_s24le";
        QTest::newRow("mxf mpeg2 422") << "k.mxf"
                                       << "mpeg2"
                                       << "422"
                                       << "pcm24" << false << ""
                                       << "mpeg2video"
                                       << "yuv422p"
                                       << "pcm_s24le";
        QTest::newRow("mxf jpeg2000") << "l.mxf"
                                      << "jpeg2000"
                                      << ""
                                      << "pcm16" << false << ""
                                      << "jpeg2000"
                                      << "yuv422p"
                                      << "pcm_s16le";
        QTest::newRow("mkv ffv1 flac") << "m.mkv"
                                       << "ffv1"
                                       << ""
                                       << "flac" << false << ""
                                       << "ffv1"
                                       << "yuv420p"
                                       << "flac";
        QTest::newRow("ts mpeg2 mp2") << "n.ts"
                                      << "mpeg2"
                                      << "420"
                                      << "mp2" << false << ""
                                      << "mpeg2video"
                                      << "yuv420p"
                                      << "mp2";
        // The pixel format reads yuv420p in spite of the alpha: WebM keeps the alpha of VP9 beside
        // the main picture and marks it with the alpha_mode tag, which pairs() checks instead.
        QTest::newRow("webm vp9 alpha opus") << "o.webm"
                                             << "vp9"
                                             << ""
                                             << "opus" << true << ""
                                             << "vp9"
                                             << "yuv420p"
                                             << "opus";
        // From here on a codec of "none" asks for sound alone, and the empty picture columns
        // demand that no video stream slips in.
        QTest::newRow("wav pcm24") << "p.wav"
                                   << "none"
                                   << ""
                                   << "pcm24" << false << ""
                                   << ""
                                   << ""
                                   << "pcm_s24le";
        // AIFF stores its samples with the high byte first, so the pcm16 that is pcm_s16le in MOV
        // reads pcm_s16be here.
        QTest::newRow("aiff pcm16") << "q.aiff"
                                    << "none"
                                    << ""
                                    << "pcm16" << false << ""
                                    << ""
                                    << ""
                                    << "pcm_s16be";
        QTest::newRow("mp3") << "r.mp3"
                             << "none"
                             << ""
                             << "mp3" << false << ""
                             << ""
                             << ""
                             << "mp3";
        QTest::newRow("flac") << "s.flac"
                              << "none"
                              << ""
                              << "flac" << false << ""
                              << ""
                              << ""
                              << "flac";
        QTest::newRow("m4a aac") << "t.m4a"
                                 << "none"
                                 << ""
                                 << "aac" << false << ""
                                 << ""
                                 << ""
                                 << "aac";
        QTest::newRow("ac3") << "u.ac3"
                             << "none"
                             << ""
                             << "ac3" << false << ""
                             << ""
                             << ""
                             << "ac3";
        QTest::newRow("mkv eac3") << "v.mkv"
                                  << "h264"
                                  << ""
                                  << "eac3" << false << ""
                                  << "h264"
                                  << "yuv420p"
                                  << "eac3";
    }

    void pairs()
    {
        QFETCH(QString, file);
        QFETCH(QString, codec);
        QFETCH(QString, wantVideo);
        QFETCH(QString, wantAudio);
        EncodeSettings s;
        s.path = m_dir.filePath(file);
        s.size = QSize(320, 180);
        s.fps = 25;
        s.codec = codec;
        QFETCH(QString, profile);
        s.profile = profile;
        QFETCH(QString, audio);
        s.audioCodec = audio;
        QFETCH(bool, alpha);
        s.alpha = alpha;
        QFETCH(QString, hdr);
        s.hdr = hdr;
        s.videoKbps = 2000;
        QString message;
        // The reason for a failure comes back in message, so a failing row prints it along with
        // its name.
        QVERIFY2(exportRun(m_project, s, nullptr, {}, &message), qPrintable(message));
        // The film is written under the ".part" name and must have left it by the time the export
        // returns with success.
        QVERIFY(!QFile::exists(s.path + ".part"));
        // With -count_frames ffprobe decodes the whole stream and fills nb_read_frames. Without it
        // that field would be missing and read as 0 below.
        const QJsonObject probe = testsupport::probe(s.path, {"-count_frames"});
        const QJsonObject v = streamOf(probe, "video");
        const QJsonObject a = streamOf(probe, "audio");
        if (wantVideo.isEmpty()) {
            QVERIFY(v.isEmpty());
        } else {
            QCOMPARE(v.value("codec_name").toString(), wantVideo);
            // QTEST looks up the expected value in the named column of the current row, which is
            // why wantPixFmt is not fetched above.
            QTEST(v.value("pix_fmt").toString(), "wantPixFmt");
            QCOMPARE(v.value("width").toInt(), 320);
            QCOMPARE(v.value("height").toInt(), 180);
            // JPEG 2000 in MXF carries its rate only as the stream's base rate.
            QCOMPARE(v.value(codec == QLatin1String("jpeg2000") ? "r_frame_rate" : "avg_frame_rate").toString(),
                     QStringLiteral("25/1"));
            // ffprobe writes this count as a string in its JSON; toInt() straight on the JSON
            // value would give 0.
            QCOMPARE(v.value("nb_read_frames").toString().toInt(), kFrames);
            // The tag is the sign of alpha only for VP9; for the other alpha rows the pixel format
            // above has already shown it.
            if (alpha && wantVideo == QLatin1String("vp9"))
                QCOMPARE(v.value("tags").toObject().value("alpha_mode").toString(), QStringLiteral("1"));
            if (hdr == QLatin1String("pq"))
                QCOMPARE(v.value("color_transfer").toString(), QStringLiteral("smpte2084"));
            if (hdr == QLatin1String("hlg"))
                QCOMPARE(v.value("color_transfer").toString(), QStringLiteral("arib-std-b67"));
            if (!hdr.isEmpty())
                QCOMPARE(v.value("color_primaries").toString(), QStringLiteral("bt2020"));
            // Every SDR film in a YUV format says it is BT.709, as it is encoded.
            const QString pixFmt = v.value("pix_fmt").toString();
            // HDR rows are left out because they carry BT.2020. The prefix also takes in yuva
            // formats, so the 4444 row with alpha is checked as well.
            if (hdr.isEmpty() && pixFmt.startsWith(QLatin1String("yuv"))) {
                QCOMPARE(v.value("color_primaries").toString(), QStringLiteral("bt709"));
                QCOMPARE(v.value("color_transfer").toString(), QStringLiteral("bt709"));
                QCOMPARE(v.value("color_space").toString(), QStringLiteral("bt709"));
            }
            if (codec == QLatin1String("prores") || codec == QLatin1String("dnxhr"))
                QCOMPARE(probedProfile(v), profile);
        }
        if (wantAudio.isEmpty()) {
            QVERIFY(a.isEmpty());
        } else {
            QCOMPARE(a.value("codec_name").toString(), wantAudio);
            QCOMPARE(a.value("channels").toInt(), 2);
            QCOMPARE(a.value("sample_rate").toString(), QStringLiteral("48000"));
            const double seconds = probe.value("format").toObject().value("duration").toString().toDouble();
            // 12 frames at 25 a second last 0.48 s, and anything between 0.38 and 0.68 s passes.
            // The room is needed because compressed sound comes in packets of a fixed length that
            // rarely end just where the picture does.
            QVERIFY2(seconds > kFrames / 25.0 - 0.1 && seconds < kFrames / 25.0 + 0.2,
                     qPrintable(QString::number(seconds)));
        }
        // Only these three of the containers tested are built from the boxes that indexFirst()
        // looks for. With the index in front, a player can begin before it has the whole file.
        const QString c = containerForPath(file);
        if (c == QLatin1String("mp4") || c == QLatin1String("mov") || c == QLatin1String("m4a"))
            QVERIFY(indexFirst(s.path));
    }

    void everyPreset_data()
    {
        QTest::addColumn<QString>("id");
        // The rows come from the preset list itself, so a preset added there is tested without a
        // change here. The id is the row's name too, so a failure says which preset broke.
        for (const ExportPreset &p : exportPresets())
            QTest::newRow(qPrintable(p.id)) << p.id;
    }

    // Every ready-made preset on a small sequence: a file ffprobe reads with
    // the preset's codecs, or a clean failure without any file.
    void everyPreset()
    {
        QFETCH(QString, id);
        // Looked up again by id because the table carries only strings; the check for null must
        // stand before the first use of the pointer.
        const ExportPreset *p = findExportPreset(id);
        QVERIFY(p);
        Project small = m_project;
        EncodeSettings s = presetSettings(*p, small);
        // Small pictures keep the run short; the preset's codecs are what is checked.
        s.size = QSize(s.size.width() * 180 / std::max(s.size.height(), 1) / 2 * 2, 180);
        s.container = p->container;
        // The suffix depends on the codec as well as on the container, so the path is put together
        // after both are settled.
        s.path = m_dir.filePath("preset-" + id + "." + outputSuffix(p->container, s.videoCodec()));
        QString message;
        const bool ok = exportRun(small, s, nullptr, {}, &message);
        // A preset for this codec is expected to fail, with the encoder library named in the
        // message and nothing left on disk. All the later checks need a file, so the row ends
        // here.
        if (s.videoCodec() == QLatin1String("vvc")) {
            QVERIFY(!ok);
            QVERIFY2(message.contains("libvvenc"), qPrintable(message));
            QVERIFY(!QFile::exists(s.path));
            QVERIFY(!QFile::exists(s.path + ".part"));
            return;
        }
        QVERIFY2(ok, qPrintable(message));
        QString probed = s.path;
        // A sequence has no single film to probe. The name holds the pattern %06d, filled in by
        // hand: the first picture is 000000 and, with 12 frames counted from 0, the last is
        // 000011.
        if (p->container == QLatin1String("sequence")) {
            probed = pictureSequenceName(s).replace("%06d", "000000");
            QVERIFY(QFile::exists(
                pictureSequenceName(s).replace("%06d", QString("%1").arg(kFrames - 1, 6, 10, QChar('0')))));
            // The sound of a sequence goes into a WAV beside the pictures, named like the path
            // without its last suffix.
            QVERIFY(QFile::exists(QFileInfo(s.path).path() + "/" + QFileInfo(s.path).completeBaseName() + ".wav"));
        }
        QVERIFY(!QFile::exists(s.path + ".part"));
        const bool sequence = p->container == QLatin1String("sequence");
        // For a sequence one still picture is probed, so there are no frames worth counting.
        const QJsonObject probe = testsupport::probe(probed, sequence ? QStringList() : QStringList{"-count_frames"});
        const QJsonObject v = streamOf(probe, "video");
        const QJsonObject a = streamOf(probe, "audio");
        QCOMPARE(v.isEmpty(), !s.hasPicture());
        // The picture probed for a sequence never holds the sound, whatever audio codec the preset
        // has, so only the other containers can be compared.
        if (!sequence)
            QCOMPARE(a.isEmpty(), s.audioCodec == QLatin1String("none"));
        if (!a.isEmpty()) {
            QString want = kProbedAudio.value(s.audioCodec, s.audioCodec);
            // The table lists the low-byte-first names, and AIFF turns the order round: pcm_s24le
            // becomes pcm_s24be.
            if (p->container == QLatin1String("aiff"))
                want.replace(QLatin1String("le"), QLatin1String("be"));
            QCOMPARE(a.value("codec_name").toString(), want);
            QCOMPARE(a.value("channels").toInt(), s.channels);
            QCOMPARE(a.value("sample_rate").toString().toInt(), s.sampleRate);
        }
        if (!v.isEmpty()) {
            QCOMPARE(v.value("codec_name").toString(), kProbedVideo.value(s.videoCodec(), s.videoCodec()));
            // The width comes from the scaling above, cut to an even number because formats with
            // halved colour need one. 1920x1080 gives 1920 * 180 / 1080 = 320; 1080x1920 gives
            // 101, cut to 100.
            QCOMPARE(v.value("width").toInt(), s.size.width());
            QCOMPARE(v.value("height").toInt(), 180);
            const QString pixFmt = v.value("pix_fmt").toString();
            if (!sequence) {
                // JPEG 2000 in MXF carries its rate only as the stream's base rate.
                const char *rate = s.videoCodec() == QLatin1String("jpeg2000") ? "r_frame_rate" : "avg_frame_rate";
                // The rate is compared as a fraction over one, so 25 must read "25/1".
                QCOMPARE(v.value(rate).toString(), QStringLiteral("%1/1").arg(s.fps));
                QCOMPARE(v.value("nb_read_frames").toString().toInt(), kFrames);
            }
            if (s.videoCodec() == QLatin1String("prores") || s.videoCodec() == QLatin1String("dnxhr"))
                QCOMPARE(probedProfile(v), s.profile);
            if (!s.hdr.isEmpty()) {
                QCOMPARE(v.value("color_transfer").toString(),
                         s.hdr == QLatin1String("pq") ? QStringLiteral("smpte2084") : QStringLiteral("arib-std-b67"));
                QCOMPARE(v.value("color_primaries").toString(), QStringLiteral("bt2020"));
                // Both HDR curves need more than 8 bits; the "10" is looked for anywhere in the
                // name, as in yuv420p10le.
                QVERIFY2(pixFmt.contains("10"), qPrintable(pixFmt));
            }
            if (s.alpha) {
                // VP9 shows its alpha by the tag, as in pairs(). The conditional binds more
                // loosely than ||, so the whole chain of format names belongs to the other codecs:
                // yuva444p12le passes, yuv444p12le does not.
                const bool carried = s.videoCodec() == QLatin1String("vp9")
                    ? v.value("tags").toObject().value("alpha_mode").toString() == QLatin1String("1")
                    : pixFmt.startsWith("yuva") || pixFmt.contains("rgba") || pixFmt.startsWith("argb")
                        || pixFmt.startsWith("gbrap") || pixFmt.startsWith("ya");
                QVERIFY2(carried, qPrintable(pixFmt));
            }
        }
        if (p->container == QLatin1String("mp4") || p->container == QLatin1String("mov")
            || p->container == QLatin1String("m4a"))
            QVERIFY(indexFirst(s.path));
    }

    void missingEncoderMakesNoFile()
    {
        EncodeSettings s;
        s.path = m_dir.filePath("vvc.mp4");
        s.codec = QStringLiteral("vvc");
        QString message;
        QVERIFY(!exportRun(m_project, s, nullptr, {}, &message));
        // The message names the codec as a user knows it, not by the key "vvc" set above.
        QVERIFY(message.contains("H.266"));
        QVERIFY(!QFile::exists(s.path) && !QFile::exists(s.path + ".part"));
    }

    void emptyTimeline()
    {
        EncodeSettings s;
        s.path = m_dir.filePath("empty.mp4");
        QString message;
        // A new Project has no clips. It must be turned down with this exact line and without a
        // file, not exported as a film of no length.
        QVERIFY(!exportRun(Project(), s, nullptr, {}, &message));
        QCOMPARE(message, QStringLiteral("The timeline is empty."));
        QVERIFY(!QFile::exists(s.path));
    }

    void partIsMadeExclusively()
    {
        EncodeSettings s;
        s.path = m_dir.filePath("taken.mp4");
        s.size = QSize(160, 90);
        // A file that already holds the part name stands for another export at work on the same
        // film. The export has to fail rather than write over it.
        QFile other(s.path + ".part");
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.write("someone else's");
        // Closing flushes the text to disk, so the export meets the full file, and the same object
        // can be opened again for reading below.
        other.close();
        QString message;
        QVERIFY(!exportRun(m_project, s, nullptr, {}, &message));
        QVERIFY(!QFile::exists(s.path));
        QVERIFY(other.open(QIODevice::ReadOnly));
        QCOMPARE(other.readAll(), QByteArray("someone else's"));
    }

    void surroundAndRates()
    {
        EncodeSettings s;
        s.path = m_dir.filePath("surround.mkv");
        s.size = QSize(160, 90);
        s.audioCodec = QStringLiteral("aac");
        // pairs() sets neither value and expects 2 channels at 48000 Hz, so both settings here
        // differ from the defaults and cannot pass by being ignored.
        s.channels = 8;
        s.sampleRate = 44100;
        QString message;
        QVERIFY2(exportRun(m_project, s, nullptr, {}, &message), qPrintable(message));
        const QJsonObject a = streamOf(testsupport::probe(s.path), "audio");
        QCOMPARE(a.value("channels").toInt(), 8);
        QCOMPARE(a.value("sample_rate").toString(), QStringLiteral("44100"));
    }

    // Settings past what a codec or container carries are changed by the
    // exporter itself, whoever made them, and the message names each change.
    void limitsNamed_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("video");
        QTest::addColumn<QString>("audio");
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("sampleRate");
        QTest::addColumn<QString>("wantAudio");
        QTest::addColumn<int>("wantChannels");
        QTest::addColumn<QString>("wantRate");
        // A piece of text the export's message has to contain; empty means that nothing was
        // changed and nothing may be said.
        QTest::addColumn<QString>("said");
        QTest::newRow("within limits") << "fine.mp4"
                                       << "h264"
                                       << "aac" << 2 << 48000 << "aac" << 2 << "48000"
                                       << "";
        QTest::newRow("flac in mp4") << "flac.mp4"
                                     << "h264"
                                     << "flac" << 2 << 48000 << "alac" << 2 << "48000"
                                     << "Apple Lossless";
        // AC-3 goes no further than 5.1, so 7.1 is brought down from 8 channels to 6.
        QTest::newRow("ac3 7.1") << "wide.ac3"
                                 << "none"
                                 << "ac3" << 8 << 48000 << "ac3" << 6 << "48000"
                                 << "8 channels become 6";
        // Channels and rate are both past what MP3 carries. The text looked for covers only the
        // rate; the change from 6 channels to 2 is checked on the file.
        QTest::newRow("mp3 96k 5.1") << "high.mp3"
                                     << "none"
                                     << "mp3" << 6 << 96000 << "mp3" << 2 << "48000"
                                     << "96000 Hz; 48000 Hz";
    }

    void limitsNamed()
    {
        QFETCH(QString, file);
        QFETCH(QString, said);
        EncodeSettings s;
        s.path = m_dir.filePath(file);
        s.size = QSize(160, 90);
        QFETCH(QString, video);
        s.codec = video;
        QFETCH(QString, audio);
        s.audioCodec = audio;
        QFETCH(int, channels);
        s.channels = channels;
        QFETCH(int, sampleRate);
        s.sampleRate = sampleRate;
        QString message;
        QVERIFY2(exportRun(m_project, s, nullptr, {}, &message), qPrintable(message));
        // Compared whole, so a needless note about a change would fail the row. It also ties the
        // row to a machine where H.264 is encoded with libx264 by default.
        if (said.isEmpty())
            QCOMPARE(message, QStringLiteral("Exported with libx264."));
        else
            QVERIFY2(message.contains(said), qPrintable(message));
        const QJsonObject a = streamOf(testsupport::probe(s.path), "audio");
        QTEST(a.value("codec_name").toString(), "wantAudio");
        QTEST(a.value("channels").toInt(), "wantChannels");
        QTEST(a.value("sample_rate").toString(), "wantRate");
    }

    // libx265 takes as many threads as the cores this thread may run on,
    // not the machine's count; x265 writes its settings into the film.
    void hevcTakesTheAffinityMask()
    {
        // Keeps the mask this thread came with, so that it can be put back after the export.
        cpu_set_t all;
        CPU_ZERO(&all);
        QCOMPARE(sched_getaffinity(0, sizeof all, &all), 0);
        cpu_set_t three;
        CPU_ZERO(&three);
        // Takes the first three cores that are allowed, not simply cores 0 to 2: where only 4 to 7
        // are allowed, it picks 4, 5 and 6.
        for (int cpu = 0, n = 0; cpu < CPU_SETSIZE && n < 3; ++cpu)
            if (CPU_ISSET(cpu, &all)) {
                CPU_SET(cpu, &three);
                ++n;
            }
        if (CPU_COUNT(&three) < 3)
            QSKIP("fewer than three cores here");
        // A pid of 0 means the calling thread. Threads started afterwards inherit its mask, so the
        // export's own threads are held to the three cores as well.
        QCOMPARE(sched_setaffinity(0, sizeof three, &three), 0);
        EncodeSettings s;
        s.path = m_dir.filePath("pools.mp4");
        s.size = QSize(160, 90);
        s.codec = QStringLiteral("hevc");
        // Asks for the software encoder, because a hardware one would not leave the x265 settings
        // that are read below.
        s.encoder = QStringLiteral("software");
        QString message;
        const bool ok = exportRun(m_project, s, nullptr, {}, &message);
        // Put back before the checks: a failing check returns from the function at once, and every
        // later case would then run on three cores.
        sched_setaffinity(0, sizeof all, &all);
        QVERIFY2(ok, qPrintable(message));
        QFile film(s.path);
        QVERIFY(film.open(QIODevice::ReadOnly));
        const QByteArray bytes = film.readAll();
        const int at = bytes.indexOf("pools=");
        QVERIFY(at >= 0);
        // Eight bytes take in the blank after the number, so "pools=30" or "pools=32" does not
        // pass for 3.
        QCOMPARE(bytes.mid(at, 8), QByteArray("pools=3 "));
    }

    void otherOutputRate()
    {
        EncodeSettings s;
        s.path = m_dir.filePath("fifty.mp4");
        s.size = QSize(160, 90);
        s.fps = 50;
        QString message;
        QVERIFY2(exportRun(m_project, s, nullptr, {}, &message), qPrintable(message));
        const QJsonObject v = streamOf(testsupport::probe(s.path, {"-count_frames"}), "video");
        // The film has to last as long at twice the rate, so each of the 12 frames of the edit
        // fills two: 24 in all.
        QCOMPARE(v.value("nb_read_frames").toString().toInt(), kFrames * 2);
    }

    // Frames rendered on several workers reach the file in order.
    void framesInOrder()
    {
        EncodeSettings s;
        // The "order" folder is not made here; the export has to create it before the first
        // picture.
        s.path = m_dir.filePath("order/frame.png");
        s.size = QSize(320, 180);
        s.codec = QStringLiteral("png");
        s.audioCodec = QStringLiteral("none");
        QString message;
        QVERIFY2(exportRun(m_project, s, nullptr, {}, &message), qPrintable(message));
        for (int i = 0; i < kFrames; ++i) {
            const QImage picture(pictureSequenceName(s).replace("%06d", QString("%1").arg(i, 6, 10, QChar('0'))));
            QVERIFY(!picture.isNull());
            // The source pictures carry their own frame number, and the clip plays from the start
            // of the source, so picture i has to show i. A swapped, lost or repeated frame shows
            // at once.
            QCOMPARE(testsupport::frameNumberOf(picture), i);
        }
    }

    // A long run of cuts with transitions: clips long past leave the workers,
    // yet every frame, and every transition from the clip before, is right.
    void longCutsStayRight()
    {
        Project p;
        p.size = QSize(320, 180);
        p.fps = 25;
        // The media entry is copied from the shared project, but the id belongs to this project
        // and is the one its clips must use.
        const int media = p.addMedia(m_project.media.first());
        constexpr int kClips = 12;
        constexpr int kLength = 8;
        for (int k = 0; k < kClips; ++k) {
            Clip c;
            c.id = p.takeId();
            c.media = media;
            c.track = p.trackIds(0).constFirst();
            c.start = k * kLength;
            c.length = kLength;
            // Starting points go 0, 10, 0, 10, so neighbouring clips never show the same source
            // frames: clip 0 shows 0 to 7 and clip 1 shows 10 to 17. A picture from the wrong clip
            // is then told by its number.
            c.in = (k % 2) * 10;
            // The first clip has no clip before it to come from.
            if (k > 0) {
                c.transition.kind = QStringLiteral("cut in the middle");
                c.transition.length = 4;
            }
            p.clips.append(c);
        }
        auto context = std::make_shared<EditorContext>();
        // Gives back one of the two pictures untouched. A blend of them would leave no frame
        // number to read.
        context->registerTransition(
            [](const TransitionPass &pass) { return pass.progress < 0.5 ? pass.outgoing : pass.incoming; });
        ExportServices services;
        // The context reaches the export only through these services, and it is where the
        // transition was registered.
        services.context = context;
        EncodeSettings s;
        s.path = m_dir.filePath("cuts/frame.png");
        s.size = QSize(320, 180);
        s.codec = QStringLiteral("png");
        s.audioCodec = QStringLiteral("none");
        QString message;
        QVERIFY2(exportRun(p, s, nullptr, {}, &message, services), qPrintable(message));
        for (int f = 0; f < kClips * kLength; ++f) {
            const int k = f / kLength;
            const int into = f - k * kLength;
            // Of the 4 frames of transition, the first 2 have a progress below one half and so
            // show the clip before.
            const bool outgoing = k > 0 && into < 2;
            // The outgoing clip plays on past its own end, hence the added kLength. Frame 8 is
            // clip 1 at 0 and shows 0 + 0 + 8 = 8; frame 10 is clip 1 at 2, past the middle, and
            // shows 10 + 2 = 12; frame 16 shows clip 1 again, 10 + 0 + 8 = 18.
            const int expected = outgoing ? ((k - 1) % 2) * 10 + into + kLength : (k % 2) * 10 + into;
            const QImage picture(pictureSequenceName(s).replace("%06d", QString("%1").arg(f, 6, 10, QChar('0'))));
            QVERIFY(!picture.isNull());
            QCOMPARE(testsupport::frameNumberOf(picture), expected);
        }
    }

    // A background export runs at nice 10, and so do the threads it starts
    // (render workers, the encoder's own threads).
    void backgroundIsNiceTen()
    {
        // Linux keeps a nice value for each thread, so the call is given a thread id in place of a
        // process id.
        const int before = getpriority(PRIO_PROCESS, id_t(gettid()));
        // The threads alive before the export, left out later so that only those it brought along
        // are judged.
        const QStringList earlier =
            QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        Exporter exporter;
        // Outside the range of nice values, -20 to 19, so the comparison below fails if no
        // progress was ever reported.
        int nice = -100;
        // Filled in the export's thread and read here only after finished has arrived, so the two
        // never touch it at once.
        QList<int> newThreadNice;
        // The direct connection makes this run in the thread that reports the progress. A queued
        // one would run in the test's thread and measure the wrong nice value.
        connect(
            &exporter, &Exporter::progress, &exporter,
            [&](qint64 done) {
                nice = getpriority(PRIO_PROCESS, id_t(gettid()));
                // The threads are listed once, at frame 6 of 12, when the workers and the encoder
                // are sure to be running.
                if (done != kFrames / 2)
                    return;
                for (const QString &tid :
                     QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
                    if (earlier.contains(tid))
                        continue;
                    QFile stat(QStringLiteral("/proc/self/task/%1/stat").arg(tid));
                    // A thread may end between the listing and this open; it is passed over, not
                    // counted as a failure.
                    if (!stat.open(QIODevice::ReadOnly))
                        continue;
                    // Field 19 is the nice value; the name before it may hold blanks.
                    const QByteArray line = stat.readAll();
                    // The text is cut after the last ")", since the name itself may contain one.
                    // What is left begins with field 3 at index 0, which puts field 19 at index
                    // 16.
                    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
                    if (fields.size() > 16)
                        newThreadNice << fields.at(16).toInt();
                }
            },
            Qt::DirectConnection);
        QSignalSpy finished(&exporter, &Exporter::finished);
        EncodeSettings s;
        s.path = m_dir.filePath("nice.mp4");
        s.size = QSize(160, 90);
        s.background = true;
        exporter.start(m_project, s);
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 30000);
        QVERIFY(finished.at(0).at(0).toBool());
        // An export only ever becomes nicer: started at 0 it runs at 10, but a test run already at
        // 15 stays at 15.
        QCOMPARE(nice, std::max(10, before));
        // With an empty list the loop below would pass without checking anything.
        QVERIFY2(newThreadNice.size() >= 2, qPrintable(QString::number(newThreadNice.size())));
        for (int n : std::as_const(newThreadNice))
            QCOMPARE(n, std::max(10, before));
        // The caller's own thread keeps its priority.
        QCOMPARE(getpriority(PRIO_PROCESS, id_t(gettid())), before);
    }

    void exporterStopsAndReports()
    {
        Project longer = m_project;
        // 2000 frames are 80 seconds of film, so the export is still far from its end when it is
        // cancelled.
        for (Clip &c : longer.clips)
            c.length = 2000;
        Exporter exporter;
        QSignalSpy finished(&exporter, &Exporter::finished);
        QSignalSpy progress(&exporter, &Exporter::progress);
        EncodeSettings s;
        s.path = m_dir.filePath("stopped.mp4");
        s.size = QSize(160, 90);
        s.background = true;
        exporter.start(longer, s);
        QVERIFY(exporter.isRunning());
        // Waiting for a few frames makes sure the stop falls in the middle of encoding, not before
        // the work has begun.
        QTRY_VERIFY_WITH_TIMEOUT(progress.size() > 3, 20000);
        // Counted just before the stop, so that the frames finished after it can be told apart.
        const qsizetype frames = progress.size();
        exporter.cancel();
        // cancel() only asks for the stop; finished says that it has happened. The time allowed is
        // stretched with the load on the machine.
        QVERIFY(QTest::qWaitFor([&] { return finished.size() == 1; }, testsupport::boundUnderLoad(30000)));
        // Stopped where it stood: the frame under way at the stop, at most,
        // was finished after it. (A bound in time would measure the machine:
        // a background export under load takes seconds for that frame.)
        QVERIFY2(progress.size() - frames <= 1, qPrintable(QString::number(progress.size() - frames)));
        QCOMPARE(finished.at(0).at(0).toBool(), false);
        QCOMPARE(finished.at(0).at(1).toString(), QStringLiteral("Export was stopped."));
        QVERIFY(!exporter.isRunning());
        QVERIFY(!QFile::exists(s.path) && !QFile::exists(s.path + ".part"));

        // The next export on the same exporter runs to its end.
        s.path = m_dir.filePath("after.mp4");
        exporter.start(m_project, s);
        // The spy still holds the stopped run, so the second result is entry 1 and the count to
        // wait for is 2.
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 2, 30000);
        QVERIFY2(finished.at(1).at(0).toBool(), qPrintable(finished.at(1).at(1).toString()));
        // The last progress names all 12 frames, so the count began afresh and kept nothing of the
        // stopped run.
        QCOMPARE(progress.last().at(0).toLongLong(), qint64(kFrames));
    }

    // What a user meets when the export cannot go on reads whole in their
    // language: the lead and the reason, with no English left in ru or hy.
    void failuresInUsersLanguage_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("target");
        // The lead says what went wrong and the next column says why; a row passes only with both
        // in the one message.
        QTest::addColumn<QString>("lead");
        QTest::addColumn<QString>("why");
        // A plain file where the film's folder should be; a special file (as
        // a device is) in the film's place.
        const QString throughFile = QStringLiteral("plain/film.mp4");
        const QString special = QStringLiteral("fifo");
        QTest::newRow("en no folder") << "en" << throughFile << "could not be made" << "its folder cannot be found";
        QTest::newRow("ru no folder") << "ru" << throughFile << "Не удалось создать файл" << "его папка не найдена";
        QTest::newRow("hy no folder") << "hy" << throughFile << "հնարավոր չեղավ ստեղծել" << "դրա թղթապանակը չի գտնվել";
        QTest::newRow("en special") << "en" << special << "is a folder or a device, not a file" << "left as it is";
        QTest::newRow("ru special") << "ru" << special << "это папка или устройство" << "остаётся как есть";
        QTest::newRow("hy special") << "hy" << special << "թղթապանակ կամ սարք է" << "մնում է անփոփոխ";
    }

    void failuresInUsersLanguage()
    {
        QFETCH(QString, lang);
        QFETCH(QString, target);
        QFETCH(QString, lead);
        QFETCH(QString, why);
        // Only the first part of the target is made here: for "plain/film.mp4" in Russian it is
        // "ru-plain", and the film's path below is then "ru-plain/film.mp4". The language in front
        // keeps the rows apart in the shared folder.
        const QString place = m_dir.filePath(lang + "-" + target.section('/', 0, 0));
        if (target.contains('/')) {
            // Opening for writing creates an empty file, which is closed at the end of this block.
            // A file in that place means no folder of the same name can exist there.
            QFile plain(place);
            QVERIFY(plain.open(QIODevice::WriteOnly));
        } else if (target == QLatin1String("fifo")) {
            // A named pipe is a special file that can be made without root rights, which a device
            // node cannot.
            QCOMPARE(mkfifo(QFile::encodeName(place).constData(), 0600), 0);
        }
        Translator words;
        const bool translated = lang != QLatin1String("en");
        // English is the language of the source texts, so its rows run with no translator
        // installed.
        if (translated) {
            QVERIFY(words.load(lang));
            QCoreApplication::installTranslator(&words);
        }
        Exporter exporter;
        QSignalSpy finished(&exporter, &Exporter::finished);
        EncodeSettings s;
        s.path = m_dir.filePath(lang + "-" + target);
        s.size = QSize(160, 90);
        exporter.start(m_project, s);
        QVERIFY(QTest::qWaitFor([&] { return finished.size() == 1; }, testsupport::boundUnderLoad(30000)));
        // Taken out before the texts are compared, so a failing comparison cannot leave the
        // translation in place for cases that expect English.
        if (translated)
            QCoreApplication::removeTranslator(&words);
        QCOMPARE(finished.at(0).at(0).toBool(), false);
        const QString line = finished.at(0).at(1).toString();
        QVERIFY2(line.contains(lead) && line.contains(why), qPrintable(line));
        if (!translated)
            return;
        // Past the file's name, no English word is left.
        QString rest = line;
        // The longer name has to go first. Removing the plain path first would leave ".part"
        // behind, and its letters would be taken for an English word.
        rest.remove(QDir::toNativeSeparators(s.path + ".part")).remove(QDir::toNativeSeparators(s.path));
        // Two Latin letters in a row count as a word; a single one is let through.
        QVERIFY2(!rest.contains(QRegularExpression("[A-Za-z]{2,}")), qPrintable(line));
    }

private:
    // Deleted with everything in it when the test object goes, so the cases do not clean up after
    // themselves.
    QTemporaryDir m_dir;
    // Set up once and then only read. A case that needs other clips works on a copy or builds its
    // own project, so the order of the cases does not matter.
    Project m_project;
};

// Supplies main() with an application object, whose event loop carries the signals from the
// export's thread. The moc include below is needed because the class with Q_OBJECT is declared in
// a source file.
QTEST_MAIN(TestExporter)
#include "tst_exporter.moc"
