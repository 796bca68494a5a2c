// Exports as other programs read them: a JPEG's colours as ffmpeg decodes
// it against the PNG of the same picture, a sound's length as ffmpeg
// decodes it against ffmpeg's own encode of the same sound, where its beeps
// begin, and a normalised film's true peak as ebur128 reads it.
#include "editor/audio/loudnessmeter.h"
#include "editor/render/soundanalysis/measureloudness.h"
#include "editor/export/containerformat.h"
#include "editor/export/encodesettings.h"
#include "editor/export/exporter.h"
#include "editor/export/exportpreset.h"
#include "editor/export/filmsidecars.h"
#include "editor/render/rendermode.h"
#include "tests/support/mediafixtures.h"
#include "tests/support/peaksignals.h"
#include "tests/support/projectbuilder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

using namespace editor;
using testsupport::PeakSignal;

Q_DECLARE_METATYPE(PeakSignal)

namespace {

constexpr int kSoundFrames = 50; // 2.000 s at 25 a second
constexpr int kBeepFrames = 150;

constexpr int kBarCount = 11;
constexpr int kGreyBar = 10; // 40 % grey

// Saturated bars, greys and a ramp: where BT.601 and BT.709 weights part.
QImage colourBars(QSize size)
{
    QImage picture(size, QImage::Format_RGB32);
    QPainter p(&picture);
    const QColor bars[kBarCount] = {QColor(255, 255, 255), QColor(255, 255, 0), QColor(0, 255, 255),  QColor(0, 255, 0),
                                    QColor(255, 0, 255),   QColor(255, 0, 0),   QColor(0, 0, 255),    QColor(0, 215, 0),
                                    QColor(255, 23, 0),    QColor(40, 40, 40),  QColor(102, 102, 102)};
    const int n = int(std::size(bars));
    for (int i = 0; i < n; ++i)
        p.fillRect(QRect(i * size.width() / n, 0, size.width() / n + 1, size.height() * 2 / 3), bars[i]);
    QLinearGradient ramp(0, 0, size.width(), 0);
    ramp.setColorAt(0, Qt::black);
    ramp.setColorAt(0.5, QColor(200, 60, 20));
    ramp.setColorAt(1, Qt::white);
    p.fillRect(QRect(0, size.height() * 2 / 3, size.width(), size.height()), ramp);
    return picture;
}

// The sound of a file as ffmpeg decodes it (trimming what the file says
// to trim): samples of one channel.
qint64 decodedSamples(const QString &path)
{
    QProcess ffmpeg;
    ffmpeg.start(testsupport::findProgram("ffmpeg"),
                 {"-v", "error", "-i", path, "-map", "0:a:0", "-ac", "1", "-f", "s16le", "-"});
    if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitCode() != 0)
        return -1;
    return ffmpeg.readAllStandardOutput().size() / 2;
}

// ffmpeg's encoder for an export's sound key.
QString ffmpegEncoder(const QString &key, const QString &container)
{
    if (key == QLatin1String("mp3"))
        return QStringLiteral("libmp3lame");
    if (key == QLatin1String("opus"))
        return QStringLiteral("libopus");
    const bool big = container == QLatin1String("aiff");
    if (key == QLatin1String("pcm16"))
        return big ? QStringLiteral("pcm_s16be") : QStringLiteral("pcm_s16le");
    if (key == QLatin1String("pcm24"))
        return big ? QStringLiteral("pcm_s24be") : QStringLiteral("pcm_s24le");
    if (key == QLatin1String("pcm32f"))
        return QStringLiteral("pcm_f32le");
    return key;
}

// The time ffprobe gives a stream's first decoded frame (after what the
// file says to skip), seconds; NaN without one.
double firstFrameSeconds(const QString &path, const QString &stream)
{
    const QJsonArray frames = testsupport::probe(path,
                                                 {"-select_streams", stream, "-show_entries",
                                                  "frame=best_effort_timestamp_time", "-read_intervals", "%+#4"})
                                  .value("frames")
                                  .toArray();
    bool ok = false;
    const double at =
        frames.isEmpty() ? 0.0 : frames.first().toObject().value("best_effort_timestamp_time").toString().toDouble(&ok);
    return ok ? at : std::nan("");
}

// Where a beep begins in a file's sound as ffmpeg decodes it, in seconds of
// the film: the first sample above a quarter of the loudest, from `from`
// seconds of the sound on, timed from the film's first picture (or without
// one from the sound's first sample). NaN when unread.
double onsetSeconds(const QString &path, double from)
{
    const double sound = firstFrameSeconds(path, "a:0");
    const double picture = firstFrameSeconds(path, "v:0");
    if (std::isnan(sound))
        return std::nan("");
    QProcess ffmpeg;
    ffmpeg.start(testsupport::findProgram("ffmpeg"),
                 {"-v", "error", "-i", path, "-map", "0:a:0", "-ac", "1", "-ar", "48000", "-f", "f32le", "-"});
    if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitCode() != 0)
        return std::nan("");
    const QByteArray bytes = ffmpeg.readAllStandardOutput();
    const auto *x = reinterpret_cast<const float *>(bytes.constData());
    const qsizetype n = bytes.size() / qsizetype(sizeof(float));
    float loudest = 0;
    for (qsizetype i = 0; i < n; ++i)
        loudest = std::max(loudest, std::fabs(x[i]));
    for (qsizetype i = qsizetype(from * 48000); i < n; ++i)
        if (loudest > 0 && std::fabs(x[i]) > 0.25F * loudest)
            return sound - (std::isnan(picture) ? sound : picture) + double(i) / 48000.0;
    return std::nan("");
}

// ImageMagick's reading of a JPEG: its quality estimate and its components'
// sampling factors ("2x2,1x1,1x1" where the colour is halved).
QStringList magickJpeg(const QString &path)
{
    QProcess identify;
    identify.start(testsupport::findProgram("identify"), {"-format", "%Q|%[jpeg:sampling-factor]", path});
    if (!identify.waitForFinished(60000) || identify.exitCode() != 0)
        return {};
    return QString::fromLatin1(identify.readAllStandardOutput()).trimmed().split(QLatin1Char('|'));
}

// ImageMagick's PSNR of two picture files, dB; NaN when unread.
double magickPsnr(const QString &a, const QString &b)
{
    QProcess compare;
    compare.start(testsupport::findProgram("compare"), {"-metric", "PSNR", a, b, "null:"});
    if (!compare.waitForFinished(60000))
        return std::nan("");
    bool ok = false;
    const double db =
        QString::fromLatin1(compare.readAllStandardError()).trimmed().section(QLatin1Char(' '), 0, 0).toDouble(&ok);
    return ok ? db : std::nan("");
}

// How a film's pictures and sound lie in its file, read in file order as a
// progressive download brings them: the most either stream's time runs
// ahead of the other's read so far (seconds), and how many pictures come
// before the first sound.
struct FileOrder
{
    double picturesAhead = 0;
    double soundAhead = 0;
    int picturesBeforeSound = 0;
    int packets = 0;
};

FileOrder fileOrder(const QString &path)
{
    const QJsonArray read = testsupport::probe(path,
                                               {"-show_packets", "-show_entries",
                                                "packet=codec_type,pts_time,duration_time,pos"},
                                               120000)
                                .value("packets")
                                .toArray();
    struct Entry
    {
        qint64 pos;
        bool picture;
        double from;
        double to;
    };
    std::vector<Entry> packets;
    for (const QJsonValue &v : read) {
        const QJsonObject o = v.toObject();
        const QString type = o.value("codec_type").toString();
        bool hasPos = false, hasPts = false;
        const qint64 pos = o.value("pos").toString().toLongLong(&hasPos);
        const double pts = o.value("pts_time").toString().toDouble(&hasPts);
        if (!hasPos || !hasPts || (type != QLatin1String("video") && type != QLatin1String("audio")))
            continue;
        packets.push_back({pos, type == QLatin1String("video"), pts,
                           pts + o.value("duration_time").toString().toDouble()});
    }
    std::stable_sort(packets.begin(), packets.end(), [](const Entry &a, const Entry &b) { return a.pos < b.pos; });
    FileOrder order;
    order.packets = int(packets.size());
    // Each stream's time read so far: from its first packet's time on.
    double start[2] = {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
    for (const Entry &e : packets)
        start[e.picture] = std::min(start[e.picture], e.from);
    double readTo[2] = {start[0], start[1]};
    bool soundSeen = false;
    for (const Entry &e : packets) {
        const double ahead = e.from - readTo[!e.picture];
        (e.picture ? order.picturesAhead : order.soundAhead) =
            std::max(e.picture ? order.picturesAhead : order.soundAhead, ahead);
        readTo[e.picture] = std::max(readTo[e.picture], e.to);
        soundSeen = soundSeen || !e.picture;
        if (e.picture && !soundSeen)
            ++order.picturesBeforeSound;
    }
    return order;
}

} // namespace

class TestExportReadBack : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY2(!testsupport::findProgram("ffmpeg").isEmpty(), "ffmpeg is needed");
        QVERIFY(testsupport::makePicture(m_dir.filePath("bars.png"), colourBars(QSize(320, 180))));
        QVERIFY(testsupport::makeToneWav(m_dir.filePath("tone.wav"), 440, kSoundFrames / 25.0, 0.4));
        testsupport::VideoSpec spec;
        spec.width = 320;
        spec.height = 180;
        spec.frames = kSoundFrames;
        QVERIFY(testsupport::makeVideo(m_dir.filePath("pictures.mkv"), spec));
        spec.frames = kBeepFrames;
        QVERIFY(testsupport::makeVideo(m_dir.filePath("longer.mkv"), spec));
        // 50 ms of 1 kHz from the first sample, and again at 5 s.
        QVERIFY(testsupport::runFfmpeg(
            {"-f", "lavfi", "-i",
             "aevalsrc='0.5*sin(2*PI*1000*t)*(lt(t\\,0.05)+between(t\\,5\\,5.05))':s=48000:c=stereo:d=6", "-c:a",
             "pcm_s16le", m_dir.filePath("beeps.wav")}));
        QVERIFY(testsupport::runFfmpeg(
            {"-i", m_dir.filePath("beeps.wav"), "-ar", "44100", "-c:a", "pcm_s16le", m_dir.filePath("beeps-44k.wav")}));
        // As a camera records: pictures and AAC sound that starts with them.
        QVERIFY(testsupport::runFfmpeg({"-i", m_dir.filePath("longer.mkv"), "-i", m_dir.filePath("beeps.wav"), "-map",
                                        "0:v", "-map", "1:a", "-c:v", "copy", "-c:a", "aac", "-b:a", "192k",
                                        m_dir.filePath("camera.mp4")}));
    }

    // Every sound codec of the presets in each container they come in.
    void soundStartsWithItsFirstSample_data()
    {
        QTest::addColumn<QString>("preset");
        QTest::addColumn<bool>("film");
        QTest::addColumn<QString>("source");
        QSet<QString> seen;
        for (const ExportPreset &p : exportPresets()) {
            const QString form = p.container + QLatin1Char('/') + p.settings.audioCodec + QLatin1Char('/')
                + QString::number(p.settings.channels) + (p.settings.codec == QLatin1String("none") ? "" : "+picture");
            if (p.settings.audioCodec == QLatin1String("none") || p.container == QLatin1String("sequence")
                || seen.contains(form))
                continue;
            seen.insert(form);
            for (const char *source : {"beeps.wav", "beeps-44k.wav", "camera.mp4"})
                QTest::newRow(qPrintable(p.id + QStringLiteral(" (") + form + QStringLiteral(") from ") + source))
                    << p.id << (p.settings.codec != QLatin1String("none")) << QString::fromLatin1(source);
        }
    }

    // A beep at the source's first sample begins at the film's start, and
    // one at 5 s at 5 s, as ffmpeg decodes the film (the encoder's priming
    // declared by the container, not heard).
    void soundStartsWithItsFirstSample()
    {
        QFETCH(QString, preset);
        QFETCH(bool, film);
        QFETCH(QString, source);
        const ExportPreset *p = findExportPreset(preset);
        QVERIFY(p);
        Project project = testsupport::pictureAndToneProject(m_dir.filePath("longer.mkv"), m_dir.filePath(source));
        for (Media &m : project.media)
            m.durationUs = 6000000;
        for (Clip &c : project.clips)
            c.length = kBeepFrames;
        if (!film)
            project.clips.removeIf([&](const Clip &c) { return project.trackIds(0).contains(c.track); });
        EncodeSettings s = presetSettings(*p, project);
        s.container = p->container;
        if (film)
            s.size = QSize(320, 180);
        s.path = m_dir.filePath("beeps-" + preset + "." + outputSuffix(p->container, s.videoCodec()));
        QString message;
        QVERIFY2(exportRun(project, s, nullptr, {}, &message), qPrintable(message));
        const double first = onsetSeconds(s.path, 0);
        const double later = onsetSeconds(s.path, 4.5);
        const QString both =
            QStringLiteral("beeps at %1 ms and %2 ms").arg(first * 1000, 0, 'f', 2).arg(later * 1000, 0, 'f', 2);
        qInfo().noquote() << preset << both;
        if (p->container == QLatin1String("ac3"))
            QEXPECT_FAIL("", "a bare AC-3 stream has no field for the encoder's 256 samples of priming", Abort);
        QVERIFY2(std::fabs(first) <= 0.001, qPrintable(both));
        QVERIFY2(std::fabs(later - 5) <= 0.001, qPrintable(both));
    }

    void jpegLooksAsItsPngTwin_data()
    {
        QTest::addColumn<QString>("writer");
        QTest::newRow("picture sequence") << "sequence";
        QTest::newRow("web film poster") << "poster";
        QTest::newRow("still of --render") << "still";
    }

    // Each JPEG the editor writes, decoded by ffmpeg and read by
    // ImageMagick, against the PNG the editor writes of the same frame: the
    // quality of the JPEG sequences, their colour at full resolution.
    void jpegLooksAsItsPngTwin()
    {
        QFETCH(QString, writer);
        const QSize size(320, 180);
        const Project project = testsupport::stillsOnTracks(size, {{m_dir.filePath("bars.png"), size}}, 3);
        const QString folder = m_dir.filePath(writer);
        QVERIFY(QDir().mkpath(folder));
        EncodeSettings png = presetSettings(*findExportPreset("seq-png"), project);
        png.container = QStringLiteral("sequence");
        png.audioCodec = QStringLiteral("none");
        png.path = folder + "/twin.png";
        QString message;
        QVERIFY2(exportRun(project, png, nullptr, {}, &message), qPrintable(message));
        const QImage twin = testsupport::frameDecodedAt(pictureSequenceName(png).replace("%06d", "000000"), 0);
        QCOMPARE(twin.size(), size);
        QVERIFY2(testsupport::psnr(twin, colourBars(size)) > 45, "the PNG is the picture");
        QString jpeg;
        if (writer == QLatin1String("sequence")) {
            EncodeSettings s = presetSettings(*findExportPreset("seq-jpeg"), project);
            s.container = QStringLiteral("sequence");
            s.audioCodec = QStringLiteral("none");
            s.path = folder + "/film.jpg";
            QVERIFY2(exportRun(project, s, nullptr, {}, &message), qPrintable(message));
            jpeg = pictureSequenceName(s).replace("%06d", "000000");
        } else if (writer == QLatin1String("still")) {
            const QString projectPath = folder + "/still.jorvedit";
            QFile file(projectPath);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(project.writeDocument()) > 0);
            file.close();
            jpeg = folder + "/still.jpg";
            QCOMPARE(renderMode({}, projectPath, jpeg, QStringLiteral("0")), 0);
        } else {
            EncodeSettings s = presetSettings(*findExportPreset("web-720"), project);
            s.size = size;
            QVERIFY2(writeWebFiles(folder + "/film.mp4", project, s,
                                   QImage(pictureSequenceName(png).replace("%06d", "000000")), &message),
                     qPrintable(message));
            jpeg = folder + "/film-poster.jpg";
        }
        const QImage read = testsupport::frameDecodedAt(jpeg, 0);
        QCOMPARE(read.size(), size);
        const double db = testsupport::psnr(read, twin);
        const QStringList magick = magickJpeg(jpeg);
        const double magickDb = magickPsnr(pictureSequenceName(png).replace("%06d", "000000"), jpeg);
        const QString figures = QStringLiteral("%1 dB by ffmpeg, %2 dB by ImageMagick, quality %3, sampling %4")
                                    .arg(db, 0, 'f', 1)
                                    .arg(magickDb, 0, 'f', 1)
                                    .arg(magick.value(0), magick.value(1));
        qInfo().noquote() << writer << figures;
        QVERIFY2(db >= 50, qPrintable(figures));
        QVERIFY2(magickDb >= 50, qPrintable(figures));
        // The JPEG sequences' quality 90, as ImageMagick estimates it from the tables.
        QVERIFY2(magick.value(0).toInt() >= 90, qPrintable(figures));
        const QStringList sampling = magick.value(1).split(QLatin1Char(','));
        QVERIFY2(sampling.size() == 3 && sampling.count(sampling.constFirst()) == 3, qPrintable(figures));
    }

    void pictureFilesSayWhatTheyHold_data()
    {
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("OpenEXR") << "seq-exr"
                                 << "exr";
        QTest::newRow("DPX") << "seq-dpx"
                             << "dpx";
    }

    // Colour bars as picture files, read by ImageMagick and by ffmpeg: an
    // EXR holds the light of the 40 % grey (0.4 on the display's curve is
    // 0.133) with BT.709 chromaticities; a DPX holds the display's codes and
    // names them BT.709 (transfer and colorimetric code 6), not linear.
    void pictureFilesSayWhatTheyHold()
    {
        QFETCH(QString, preset);
        QFETCH(QString, suffix);
        const QSize size(320, 180);
        const Project project = testsupport::stillsOnTracks(size, {{m_dir.filePath("bars.png"), size}}, 1);
        const QString folder = m_dir.filePath(preset);
        QVERIFY(QDir().mkpath(folder));
        EncodeSettings s = presetSettings(*findExportPreset(preset), project);
        s.audioCodec = QStringLiteral("none");
        s.path = folder + "/bars." + suffix;
        QString message;
        QVERIFY2(exportRun(project, s, nullptr, {}, &message), qPrintable(message));
        const QString file = pictureSequenceName(s).replace("%06d", "000000");
        const QPoint grey((kGreyBar * 2 + 1) * size.width() / (2 * kBarCount), size.height() / 3);

        // ffmpeg's reading of the grey, as floats of each channel.
        QProcess ffmpeg;
        ffmpeg.start(testsupport::findProgram("ffmpeg"),
                     {"-v", "error", "-i", file, "-vf", QStringLiteral("crop=1:1:%1:%2").arg(grey.x()).arg(grey.y()),
                      "-pix_fmt", "gbrpf32le", "-f", "rawvideo", "-"});
        QVERIFY(ffmpeg.waitForFinished(30000));
        const QByteArray floats = ffmpeg.readAllStandardOutput();
        QCOMPARE(floats.size(), qsizetype(3 * sizeof(float)));
        float byFfmpeg[3];
        std::memcpy(byFfmpeg, floats.constData(), sizeof byFfmpeg);
        // ImageMagick's, of the picture as the file holds it.
        QProcess magick;
        magick.start("convert",
                     {file, "-crop", QStringLiteral("1x1+%1+%2").arg(grey.x()).arg(grey.y()), "-format",
                      "%[fx:r] %[fx:g] %[fx:b]", "info:"});
        QVERIFY(magick.waitForFinished(30000));
        const QStringList byMagick = QString::fromUtf8(magick.readAllStandardOutput()).split(QLatin1Char(' '));
        QCOMPARE(byMagick.size(), 3);
        QProcess identify;
        identify.start("identify", {"-verbose", file});
        QVERIFY(identify.waitForFinished(30000));
        const QString described = QString::fromUtf8(identify.readAllStandardOutput());

        const double held = suffix == QLatin1String("exr") ? 0.133 : 0.4;
        for (int c = 0; c < 3; ++c) {
            const QString both = QStringLiteral("%1 by ffmpeg, %2 by ImageMagick").arg(byFfmpeg[c]).arg(byMagick.at(c));
            QVERIFY2(std::fabs(byFfmpeg[c] - held) <= 0.01 * held, qPrintable(both));
            QVERIFY2(std::fabs(byMagick.at(c).toDouble() - held) <= 0.01 * held, qPrintable(both));
        }
        QFile read(file);
        QVERIFY(read.open(QIODevice::ReadOnly));
        if (suffix == QLatin1String("exr")) {
            // The header's attributes as OpenEXR lays them out: name, type,
            // size, value, up to an empty name.
            const QByteArray header = read.read(4096);
            QMap<QByteArray, QByteArray> attributes;
            for (qsizetype at = 8; at < header.size() && header.at(at) != 0;) {
                const QByteArray name = header.mid(at).left(header.indexOf('\0', at) - at);
                const qsizetype typeAt = at + name.size() + 1;
                const qsizetype sizeAt = header.indexOf('\0', typeAt) + 1;
                quint32 length = 0;
                std::memcpy(&length, header.constData() + sizeAt, 4);
                attributes.insert(name, header.mid(sizeAt + 4, length));
                at = sizeAt + 4 + length;
            }
            const QByteArray chromaticities = attributes.value("chromaticities");
            QCOMPARE(chromaticities.size(), 32);
            float xy[8];
            std::memcpy(xy, chromaticities.constData(), sizeof xy);
            const float bt709[8] = {0.64f, 0.33f, 0.30f, 0.60f, 0.15f, 0.06f, 0.3127f, 0.3290f};
            for (int i = 0; i < 8; ++i)
                QCOMPARE(xy[i], bt709[i]);
            return;
        }
        const QByteArray header = read.read(804);
        QCOMPARE(int(header.at(801)), 6); // transfer: ITU-R 709-4
        QCOMPARE(int(header.at(802)), 6); // colorimetric: ITU-R 709-4
        QVERIFY2(described.contains(QStringLiteral("transfer-characteristic: ITU-R709")), qPrintable(described));
    }

    void soundEndsWithTheFilm_data()
    {
        QTest::addColumn<QString>("preset");
        QTest::addColumn<bool>("film");
        for (const ExportPreset &p : exportPresets())
            if (p.settings.codec == QLatin1String("none") && p.settings.audioCodec != QLatin1String("none"))
                QTest::newRow(qPrintable(p.id)) << p.id << false;
        // A film's own sound track, in the containers that trim it.
        for (const char *id : {"yt-1080", "prores-hq", "ffv1-mkv", "vp9", "h264-ts"})
            if (findExportPreset(id))
                QTest::newRow(id) << QString::fromLatin1(id) << true;
    }

    // The export's sound is as long as ffmpeg's own encode of the same
    // sound with the same encoder into the same container.
    void soundEndsWithTheFilm()
    {
        QFETCH(QString, preset);
        QFETCH(bool, film);
        const ExportPreset *p = findExportPreset(preset);
        QVERIFY(p);
        Project project =
            testsupport::pictureAndToneProject(m_dir.filePath("pictures.mkv"), m_dir.filePath("tone.wav"));
        if (!film)
            project.clips.removeIf([&](const Clip &c) { return project.trackIds(0).contains(c.track); });
        EncodeSettings s = presetSettings(*p, project);
        s.container = p->container;
        s.size = QSize(320, 180);
        const QString suffix = outputSuffix(p->container, s.videoCodec());
        s.path = m_dir.filePath("sound-" + preset + "." + suffix);
        QString message;
        QVERIFY2(exportRun(project, s, nullptr, {}, &message), qPrintable(message));
        QStringList args{"-i",  m_dir.filePath("tone.wav"),    "-c:a", ffmpegEncoder(s.audioCodec, p->container),
                         "-ar", QString::number(s.sampleRate), "-ac",  QString::number(s.channels)};
        if (s.audioKbps > 0 && !s.audioCodec.startsWith(QLatin1String("pcm")))
            args << "-b:a" << QString::number(s.audioKbps) + "k";
        const QString reference = m_dir.filePath("ffmpeg-" + preset + "." + suffix);
        args << reference;
        QVERIFY(testsupport::runFfmpeg(args));
        const qint64 want = decodedSamples(reference);
        QVERIFY(want > 0);
        const qint64 got = decodedSamples(s.path);
        QVERIFY2(got == want, qPrintable(QStringLiteral("%1 samples, ffmpeg's own encode %2").arg(got).arg(want)));
    }

    // Each lossy sound codec of the presets, in a film of sound alone or
    // with pictures, at 44.1 and 48 kHz sources of full-band bursts.
    void normalisedLossyFilmKeepsTheCeiling_data()
    {
        QTest::addColumn<QString>("preset");
        QTest::addColumn<PeakSignal>("signal");
        QTest::addColumn<bool>("abrupt");
        for (const char *id : {"m4a", "yt-1080", "mp3", "vp9", "ac3-51", "mpeg2-ts"})
            for (const PeakSignal &s : testsupport::fullBandPeakSignals())
                for (const bool abrupt : {false, true})
                    if (!s.name.startsWith(QLatin1String("square")))
                        QTest::newRow(qPrintable(QString::fromLatin1(id) + (abrupt ? ": abrupt " : ": ") + s.name))
                            << QString::fromLatin1(id) << s << abrupt;
    }

    // Normalised to -14 LUFS under the -1 dBTP ceiling, the film delivered
    // through a lossy encoder keeps the ceiling as ebur128 reads its true
    // peak, or the export says why it could not.
    void normalisedLossyFilmKeepsTheCeiling()
    {
        QFETCH(QString, preset);
        QFETCH(PeakSignal, signal);
        QFETCH(bool, abrupt);
        const ExportPreset *p = findExportPreset(preset);
        QVERIFY(p);
        QTemporaryDir dir;
        const QString bursts = dir.filePath("bursts.wav");
        QVERIFY(
            testsupport::writeFloatWav(bursts, testsupport::peakBursts(signal, abrupt), signal.channels, signal.rate));
        Project project = testsupport::pictureAndToneProject(m_dir.filePath("longer.mkv"), bursts);
        for (Media &m : project.media)
            m.durationUs = 4000000;
        for (Clip &c : project.clips)
            c.length = 100;
        if (p->settings.codec == QLatin1String("none"))
            project.clips.removeIf([&](const Clip &c) { return project.trackIds(0).contains(c.track); });
        const LoudnessReport mix = measureLoudness(project, {});
        project.master.volume += mix.normaliseGain(-14, kDeliveryCeilingDbtp);
        EncodeSettings s = presetSettings(*p, project);
        s.container = p->container;
        s.size = QSize(320, 180);
        s.path = dir.filePath("film." + outputSuffix(p->container, s.videoCodec()));
        QString message;
        QVERIFY2(exportRun(project, s, nullptr, {}, &message), qPrintable(message));
        const double peak = testsupport::ebur128TruePeak(s.path);
        const QString both = QStringLiteral("master %1 dB, film %2 dBTP (%3)")
                                 .arg(project.master.volume, 0, 'f', 2)
                                 .arg(peak, 0, 'f', 1)
                                 .arg(message);
        qInfo().noquote() << both;
        QVERIFY2(std::isfinite(peak), qPrintable(both));
        QVERIFY2(peak <= kDeliveryCeilingDbtp || message.contains(QLatin1String("over the")), qPrintable(both));
        // Lowered for the encoder by what it needs: no more than half a dB
        // of loudness given away (a lowering under that gives away less).
        static const QRegularExpression lowered(QStringLiteral("The sound is ([0-9.]+) dB lower"));
        if (const QRegularExpressionMatch m = lowered.match(message); m.hasMatch() && m.captured(1).toDouble() > 0.5)
            QVERIFY2(peak >= kDeliveryCeilingDbtp - 0.5, qPrintable(both));
    }

    void picturesBeginBeforeTheSoundIsChecked_data()
    {
        QTest::addColumn<QString>("preset");
        for (const char *id : {"yt-1080", "vp9", "mpeg2-ts"})
            if (findExportPreset(id))
                QTest::newRow(id) << QString::fromLatin1(id);
    }

    // A lossy film's sound is encoded once on its own to keep its true peak
    // under the ceiling; the film does not wait for that check: its pictures
    // come while the check is still going, and stopped then, the export
    // leaves neither the film nor any part of it behind.
    void picturesBeginBeforeTheSoundIsChecked()
    {
        QFETCH(QString, preset);
        const ExportPreset *p = findExportPreset(preset);
        QVERIFY(p);
        constexpr int kSeconds = 300;
        Project project;
        QVERIFY(longToneProject(kSeconds, &project));
        EncodeSettings s = presetSettings(*p, project);
        s.container = p->container;
        s.size = QSize(320, 180);
        QTemporaryDir dir;
        s.path = dir.filePath("film." + outputSuffix(p->container, s.videoCodec()));
        const QString trial = s.path + QStringLiteral(".sound.part");
        std::atomic<bool> cancel{false};
        qint64 checkedAt = 0;
        const auto progress = [&](qint64 done, qint64) {
            if (!cancel && QFile::exists(trial)) {
                checkedAt = done;
                cancel = true;
            }
        };
        QString message;
        QVERIFY(!exportRun(project, s, &cancel, progress, &message));
        QCOMPARE(message, QStringLiteral("Export was stopped."));
        QVERIFY2(checkedAt > 0, "the pictures waited for the sound's check");
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    void picturesAndSoundLieTogetherInTheFile_data()
    {
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QString>("container");
        QTest::addColumn<bool>("captions");
        QTest::newRow("mp4") << "yt-1080" << QString() << false;
        QTest::newRow("mp4 with captions") << "yt-1080" << QString() << true;
        QTest::newRow("mkv") << "yt-1080" << "mkv" << false;
        QTest::newRow("mkv with captions") << "yt-1080" << "mkv" << true;
        QTest::newRow("mov") << "yt-1080" << "mov" << false;
        QTest::newRow("ts") << "h264-ts" << QString() << false;
        QTest::newRow("mpeg2 ts") << "mpeg2-ts" << QString() << false;
        QTest::newRow("webm") << "vp9" << QString() << false;
    }

    // While a lossy film's sound is still being checked its pictures are
    // encoded; in the film they still lie beside their sound from its start,
    // so a film played as it downloads has both from the first second.
    void picturesAndSoundLieTogetherInTheFile()
    {
        QFETCH(QString, preset);
        QFETCH(QString, container);
        QFETCH(bool, captions);
        const ExportPreset *p = findExportPreset(preset);
        if (!p)
            QSKIP("no such preset here");
        constexpr int kSeconds = 40;
        Project project;
        QVERIFY(longToneProject(kSeconds, &project));
        if (captions) {
            // A caption track in the film that ends in its first seconds.
            SubtitleTrack track;
            track.id = 90;
            track.cues = {{0, 50, QStringLiteral("first words"), -1}, {60, 75, QStringLiteral("last words"), -1}};
            project.subtitles = {track};
        }
        EncodeSettings s = presetSettings(*p, project);
        s.container = container.isEmpty() ? p->container : container;
        s.size = QSize(320, 180);
        QTemporaryDir dir;
        s.path = dir.filePath("film." + outputSuffix(s.container, s.videoCodec()));
        QString message;
        QVERIFY2(exportRun(project, s, nullptr, {}, &message), qPrintable(message));
        const FileOrder order = fileOrder(s.path);
        const QString figures = QStringLiteral("%1 packets; pictures up to %2 s ahead of the sound, sound up to %3 s "
                                               "ahead of the pictures; %4 pictures before the first sound")
                                    .arg(order.packets)
                                    .arg(order.picturesAhead, 0, 'f', 2)
                                    .arg(order.soundAhead, 0, 'f', 2)
                                    .arg(order.picturesBeforeSound);
        qInfo("%s", qPrintable(figures));
        QVERIFY2(order.packets > kSeconds * 25, qPrintable(figures));
        if (captions)
            QCOMPARE(testsupport::probe(s.path, {"-select_streams", "s"}).value("streams").toArray().size(), 1);
        QVERIFY2(order.picturesAhead <= 1.0, qPrintable(figures));
        QVERIFY2(order.soundAhead <= 1.0, qPrintable(figures));
    }

private:
    // Two seconds of pictures over a tone of this many seconds; the tone is
    // made once.
    bool longToneProject(int seconds, Project *project)
    {
        const QString tone = m_dir.filePath(QStringLiteral("tone-%1s.wav").arg(seconds));
        if (!QFile::exists(tone) && !testsupport::makeToneWav(tone, 440, seconds, 0.4))
            return false;
        *project = testsupport::pictureAndToneProject(m_dir.filePath("pictures.mkv"), tone);
        for (Media &m : project->media)
            if (m.hasAudio)
                m.durationUs = int64_t(seconds) * 1000000;
        for (Clip &c : project->clips)
            if (project->trackIds(1).contains(c.track))
                c.length = seconds * 25;
        return true;
    }

    QTemporaryDir m_dir;
};

QTEST_GUILESS_MAIN(TestExportReadBack)
#include "tst_exportreadback.moc"
